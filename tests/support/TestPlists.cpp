#include "support/TestPlists.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>

namespace TestPlists {
namespace {

plist_t dictionary(const Strings& strings)
{
    plist_t dict = plist_new_dict();
    for (const auto& [key, value] : strings) {
        plist_dict_set_item(dict, key.c_str(), plist_new_string(value.c_str()));
    }
    return dict;
}

} // namespace

std::string xml(const Strings& strings)
{
    plist_t dict = dictionary(strings);
    char* text = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(dict, &text, &length);
    std::string result(text, length);
    std::free(text);
    plist_free(dict);
    return result;
}

std::string binary(const Strings& strings)
{
    plist_t dict = dictionary(strings);
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(dict, &bytes, &length);
    std::string result(bytes, length);
    std::free(bytes);
    plist_free(dict);
    return result;
}

} // namespace TestPlists

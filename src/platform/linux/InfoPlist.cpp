#include "platform/linux/InfoPlist.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

namespace platform {
namespace {

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPointer = std::unique_ptr<void, PlistDeleter>;

} // namespace

InfoPlist InfoPlist::fromBytes(std::string_view bytes)
{
    InfoPlist info;
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        return info;
    }
    plist_t parsed = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &parsed);
    const PlistPointer root(parsed);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) {
        return info;
    }
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(root.get(), &iterator);
    if (!iterator) {
        return info;
    }
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(root.get(), iterator, &key, &value);
        if (!key) {
            break;
        }
        if (value && plist_get_node_type(value) == PLIST_STRING) {
            std::uint64_t length = 0;
            const char* text = plist_get_string_ptr(value, &length);
            if (text) {
                info.strings_.emplace(key, std::string(text, length));
            }
        }
        std::free(key);
    }
    std::free(iterator);
    return info;
}

std::optional<std::string> InfoPlist::string(const std::string& key) const
{
    const auto found = strings_.find(key);
    if (found == strings_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<std::string> InfoPlist::executableName() const
{
    for (const char* key : {"CFBundleExecutable", "NSExecutable"}) {
        if (auto name = string(key); name && !name->empty()) {
            return name;
        }
    }
    return std::nullopt;
}

} // namespace platform

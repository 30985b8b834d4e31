#include "platform/linux/HiddenFileRules.h"

namespace platform::HiddenFileRules {
namespace {

bool isListed(std::string_view name, std::string_view hiddenList)
{
    while (!hiddenList.empty()) {
        const auto newline = hiddenList.find('\n');
        if (hiddenList.substr(0, newline) == name) {
            return true;
        }
        if (newline == std::string_view::npos) {
            break;
        }
        hiddenList.remove_prefix(newline + 1);
    }
    return false;
}

} // namespace

bool hides(std::string_view name, std::string_view hiddenList, bool isRegularFile)
{
    if (name.empty()) {
        return false;
    }
    if (name.front() == '.') {
        return true;
    }
    if (isRegularFile && name.back() == '~') {
        return true;
    }
    return isListed(name, hiddenList);
}

} // namespace platform::HiddenFileRules

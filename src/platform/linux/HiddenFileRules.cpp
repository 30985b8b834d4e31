/*
 * Judges names as text alone, without asking the file system, so a caller of mayBeBackup still has
 * to check that the item is a regular file.
 */
#include "platform/linux/HiddenFileRules.h"

namespace platform::HiddenFileRules {

bool hidesByName(std::string_view name)
{
    return !name.empty() && name.front() == '.';
}

bool mayBeBackup(std::string_view name)
{
    return !name.empty() && name.back() == '~';
}

bool isListed(std::string_view name, std::string_view hiddenList)
{
    // Otherwise an empty name would match a blank line.
    if (name.empty()) {
        return false;
    }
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

} // namespace platform::HiddenFileRules

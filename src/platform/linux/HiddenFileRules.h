#pragma once

#include <string_view>

// What the desktop's file browser hides: a name that starts with ".", a backup
// copy (a regular file whose name ends in "~"), or a name listed on a line of
// its directory's ".hidden" file. The rules are split so a caller asks the
// file system only what the name leaves open.
namespace platform::HiddenFileRules {

bool hidesByName(std::string_view name);
bool mayBeBackup(std::string_view name);
bool isListed(std::string_view name, std::string_view hiddenList);


} // namespace platform::HiddenFileRules

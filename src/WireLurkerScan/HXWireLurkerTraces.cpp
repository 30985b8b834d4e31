// SPDX-License-Identifier: Apache-2.0
#include "WireLurkerScan/HXWireLurkerTraces.h"

#include "platform/FileSystem.h"
#include "platform/Service.h"

#include <algorithm>

// Checks a fixed list of leftover paths against the file system in effect, and tells which of them
// concern an iPhone.
const std::array<std::string_view, 8> HXWireLurkerTraces::paths = {
    "/tmp/machook.log",
    "/tmp/t.lock",
    "/tmp/up/update.zip",
    "/tmp/sfbase.dylib",
    "/tmp/sms.db",
    "/tmp/AddressBook.sqlitedb",
    "/usr/local/Resources/start.sh",
    "/usr/local/Resources/FontMap1.cfg",
};

namespace {
// Each entry repeats one in paths letter for letter; a spelling changed in only one list would no
// longer match.
constexpr std::array<std::string_view, 3> iPhoneTraces = {"/tmp/sfbase.dylib", "/tmp/sms.db",
                                                          "/tmp/AddressBook.sqlitedb"};
} // namespace

std::vector<std::string> HXWireLurkerTraces::scan()
{
    const platform::FileSystem& fileSystem = platform::Service<platform::FileSystem>::current();
    std::vector<std::string> found;
    for (const std::string_view path : paths) {
        if (fileSystem.exists(std::string(path))) {
            found.emplace_back(path);
        }
    }
    return found;
}

bool HXWireLurkerTraces::concernsAnIPhone(std::string_view path)
{
    // Whole strings are compared: "/tmp/sms.db" matches, "/tmp/sms.db/" does not.
    return std::find(iPhoneTraces.begin(), iPhoneTraces.end(), path) != iPhoneTraces.end();
}

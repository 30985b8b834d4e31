// SPDX-License-Identifier: Apache-2.0
// Prints the executable name our reader finds in each file named on the
// command line, one line each: the name's bytes in hex, or "-" for none. The
// differential test compares them with another reader's.

#include "formats/InfoPlist.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
        const auto name = formats::InfoPlist::executableName(bytes);
        if (!name) {
            std::fputs("-", stdout);
        }
        for (const char c : name.value_or("")) {
            std::printf("%02x", static_cast<unsigned char>(c));
        }
        std::fputc('\n', stdout);
    }
    return 0;
}

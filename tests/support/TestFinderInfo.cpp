// SPDX-License-Identifier: Apache-2.0
#include "support/TestFinderInfo.h"

#include <sys/xattr.h>

#include <cstdint>
#include <vector>

namespace TestFinderInfo {
namespace {

void put32(std::string& out, std::uint32_t value)
{
    // 0x00051607 goes out as 00 05 16 07.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

void put16(std::string& out, std::uint16_t value)
{
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value & 0xFF);
}

} // namespace

std::string record(bool invisible)
{
    std::string info(32, '\0');
    info.replace(0, 8, "APPLaplt"); // type and creator, as a real record has
    if (invisible) {
        info[8] = 0x40; // flags 0x4000, big-endian
    }
    return info;
}

std::string appleDouble(const std::string& finderInfo, bool finderInfoFirst)
{
    const std::string resourceFork = "resource fork";
    struct Entry {
        std::uint32_t id;
        const std::string* data;
    };
    // The entries only point at the two strings, which both outlive the list.
    const std::vector<Entry> entries =
        finderInfoFirst ? std::vector<Entry>{{9, &finderInfo}, {2, &resourceFork}}
                        : std::vector<Entry>{{2, &resourceFork}, {9, &finderInfo}};
    std::string out;
    put32(out, 0x00051607);
    put32(out, 0x00020000);
    out.append(16, '\0');
    put16(out, static_cast<std::uint16_t>(entries.size()));
    // out holds 4 + 4 + 16 + 2 = 26 bytes here and two 12-byte entries follow, so the data starts
    // at 50. With the 13-byte resource fork first, the record lies at 63.
    std::uint32_t offset = static_cast<std::uint32_t>(out.size() + entries.size() * 12);
    for (const Entry& entry : entries) {
        put32(out, entry.id);
        put32(out, offset);
        put32(out, static_cast<std::uint32_t>(entry.data->size()));
        offset += static_cast<std::uint32_t>(entry.data->size());
    }
    // The data must follow in the order of the entries, or the offsets above would be wrong.
    for (const Entry& entry : entries) {
        out += *entry.data;
    }
    return out;
}

bool setAttribute(const std::string& path, const std::string& finderInfo)
{
    // Flags of 0 create the attribute or replace it. The result is false where the file system
    // takes no user attributes.
    return setxattr(path.c_str(), "user.com.apple.FinderInfo", finderInfo.data(), finderInfo.size(),
                    0) == 0;
}

} // namespace TestFinderInfo

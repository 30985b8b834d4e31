// SPDX-License-Identifier: Apache-2.0
// A system volume's firmlinks file: the plain lines kept, everything else set aside.

#include "formats/Firmlinks.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs pairsOf(const formats::Firmlinks& firmlinks)
{
    Pairs pairs;
    for (const auto& link : firmlinks.links()) {
        pairs.emplace_back(link.source, link.target);
    }
    return pairs;
}

} // namespace

TEST(Firmlinks, KeepsTheMacsOwnLinesInTheirOrder)
{
    const auto firmlinks = formats::Firmlinks::parse(
        "/Applications\tApplications\n/Users\tUsers\n\n/usr/local\tusr/local\n"
        "/System/Library/Caches\tSystem/Library/Caches");
    EXPECT_EQ(pairsOf(firmlinks), (Pairs{{"/Applications", "Applications"},
                                         {"/Users", "Users"},
                                         {"/usr/local", "usr/local"},
                                         {"/System/Library/Caches", "System/Library/Caches"}}));
    EXPECT_EQ(firmlinks.linesSetAside(), 0u);
    EXPECT_FALSE(firmlinks.cutShort());
}

TEST(Firmlinks, SetsAsideEveryLineThatCouldMeanAnotherFolder)
{
    const char* lines[] = {
        "/Users",                    // no target
        "\tUsers",                   // no source
        "/Users\t",                  // empty target
        "Users\tUsers",              // relative source
        "/Users\t/Users",            // absolute target
        "/Users\t../Users",          // out of the data volume
        "/Users\tUsers/../..",       // the same, later on
        "/../Users\tUsers",          // out of the system volume
        "/Users/.\tUsers",           // "." component
        "//Users\tUsers",            // empty component
        "/Users/\tUsers",            // trailing slash
        "/Users\tUsers\tmore",       // a second tab
        "/Users\tUsers\r",           // carriage return
        "/\tUsers",                  // the root
        "/System/Volumes/Data\tx",   // the data volume's mount point
        "/System/Volumes/Data/a\ta", // inside it
        "/System/Volumes\tv",        // around it
        "/System\tSystem",           // around it too
    };
    for (const char* line : lines) {
        const auto firmlinks = formats::Firmlinks::parse(line);
        EXPECT_TRUE(firmlinks.links().empty()) << line;
        EXPECT_EQ(firmlinks.linesSetAside(), 1u) << line;
    }
}

TEST(Firmlinks, TheFirstLineForASourceOrATargetStands)
{
    const auto firmlinks = formats::Firmlinks::parse(
        "/Users\tUsers\n/Users\tOther\n/Homes\tUsers\n/Library\tLibrary\n");
    EXPECT_EQ(pairsOf(firmlinks), (Pairs{{"/Users", "Users"}, {"/Library", "Library"}}));
    EXPECT_EQ(firmlinks.linesSetAside(), 2u);
}

TEST(Firmlinks, ReadsNothingPastItsBounds)
{
    std::string many;
    for (std::size_t i = 0; i <= formats::Firmlinks::maximumLines; ++i) {
        many += "/f" + std::to_string(i) + "\tf" + std::to_string(i) + "\n";
    }
    const auto lines = formats::Firmlinks::parse(many);
    EXPECT_TRUE(lines.cutShort());
    EXPECT_EQ(lines.links().size(), formats::Firmlinks::maximumLines);

    const std::string longPath(formats::Firmlinks::maximumPathLength + 1, 'a');
    const auto tooLong =
        formats::Firmlinks::parse("/Users\t" + longPath + "\n/" + longPath + "\tb");
    EXPECT_TRUE(tooLong.links().empty());
    EXPECT_EQ(tooLong.linesSetAside(), 2u);

    // The line the size bound cuts is not read at all: "/Users\tUse" would
    // name another folder.
    std::string large(formats::Firmlinks::maximumSize - 10, '\n');
    large += "/Users\tUsers\n/Library\tLibrary\n";
    const auto cut = formats::Firmlinks::parse(large);
    EXPECT_TRUE(cut.cutShort());
    EXPECT_TRUE(cut.links().empty());
    EXPECT_EQ(cut.linesSetAside(), 0u);
}

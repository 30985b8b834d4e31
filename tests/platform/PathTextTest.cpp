// SPDX-License-Identifier: Apache-2.0
// The string-only helpers: path operations, tilde expansion, file URLs and UTF-8.

#include "formats/Utf8.h"
#include "platform/LaunchServices.h"
#include "platform/PathString.h"
#include "platform/TildeExpansion.h"

#include <gtest/gtest.h>

#include <map>

namespace PathString = platform::PathString;

// Compares text functions with literal results for fixed inputs. Home directories come from
// lookups that the tests supply, so no result depends on the account running them. The file URL
// test chains three functions: a path becomes a URL, copyPath takes the still escaped path out of
// it, and replacingPercentEscapes decodes that. Input that cannot be handled comes back unchanged
// from tilde expansion, but as an empty result from the URL and escape functions.
TEST(PathString, JoinsAndSplitsAsThePlatformDoes)
{
    EXPECT_EQ(PathString::appendingPathComponent("/a/b", "c"), "/a/b/c");
    EXPECT_EQ(PathString::appendingPathComponent("/a/b/", "c"), "/a/b/c");
    EXPECT_EQ(PathString::appendingPathComponent("/", "c"), "/c");
    EXPECT_EQ(PathString::appendingPathComponent("", "c"), "c");

    EXPECT_EQ(PathString::deletingLastPathComponent("/a/b/MacOS/Foo"), "/a/b/MacOS");
    // A trailing slash is not a component of its own: "/a/" loses "a" and leaves the root, which
    // cannot be shortened further.
    EXPECT_EQ(PathString::deletingLastPathComponent("/a/"), "/");
    EXPECT_EQ(PathString::deletingLastPathComponent("/"), "/");
    // A bare name has no parent, so the result is empty rather than ".".
    EXPECT_EQ(PathString::deletingLastPathComponent("Foo"), "");

    EXPECT_EQ(PathString::lastPathComponent("/Applications/Foo.app/"), "Foo.app");
    EXPECT_EQ(PathString::deletingPathExtension("Foo.app"), "Foo");
    EXPECT_EQ(PathString::deletingPathExtension("Foo.bar.app"), "Foo.bar");
    // A name that is nothing but a leading dot and letters has no extension to take off.
    EXPECT_EQ(PathString::deletingPathExtension(".app"), ".app");

    using Names = std::deque<std::string>;
    // Doubled and trailing slashes yield no empty names, and ".." below stays a name, as nothing
    // is resolved.
    EXPECT_EQ(PathString::pathComponents("/a//b/"), (Names{"a", "b"}));
    EXPECT_EQ(PathString::pathComponents("../x"), (Names{"..", "x"}));
    EXPECT_EQ(PathString::pathComponents("/"), Names{});
    EXPECT_EQ(PathString::pathComponents(""), Names{});
}

TEST(TildeExpansion, UsesTheRunningUsersOrTheNamedUsersHome)
{
    const std::map<std::string, std::string> users{{"alice", "/home/alice"}, {"root", "/"}};
    // This home ends in a slash on purpose: "~" must give "/home/me", and "~/Library" must not get
    // a doubled slash.
    const platform::HomeLookup homes{[] { return std::optional<std::string>("/home/me/"); },
                                     [&](const std::string& user) -> std::optional<std::string> {
                                         const auto found = users.find(user);
                                         return found == users.end() ? std::nullopt
                                                                     : std::optional(found->second);
                                     }};
    // Root's home "/" joins to "/etc", not "//etc". An unknown user leaves the path as it was, and
    // a tilde past the start is an ordinary character.
    const std::pair<const char*, const char*> cases[] = {
        {"~", "/home/me"},         {"~/Library/Caches/x/", "/home/me/Library/Caches/x/"},
        {"~alice", "/home/alice"}, {"~alice/Library", "/home/alice/Library"},
        {"~root/etc", "/etc"},     {"~nobody-here/Library", "~nobody-here/Library"},
        {"/usr/~/x", "/usr/~/x"},  {"", ""},
    };
    for (const auto& [path, expanded] : cases) {
        EXPECT_EQ(platform::expandTildeInPath(path, homes), expanded) << path;
    }
}

TEST(TildeExpansion, LeavesThePathWhenNoHomeIsKnown)
{
    const platform::HomeLookup none{
        [] { return std::optional<std::string>(); },
        [](const std::string&) { return std::optional<std::string>(); }};
    EXPECT_EQ(platform::expandTildeInPath("~/x", none), "~/x");
}

TEST(FileURL, EscapesWhatAPathMayNotHoldAndDecodesItBack)
{
    const std::string path = "/Applications/My App #1/\xE5\xBE\xAE\xE4\xBF\xA1.app";
    // The path has no slash at its end; passing true makes the URL end in one, which is why the
    // decoded path is compared with path + "/".
    const std::string url = platform::fileURLWithPath(path, true);
    EXPECT_EQ(url, "file:///Applications/My%20App%20%231/%E5%BE%AE%E4%BF%A1.app/");
    const auto escaped = platform::copyPath(url);
    ASSERT_TRUE(escaped);
    EXPECT_EQ(*escaped, "/Applications/My%20App%20%231/%E5%BE%AE%E4%BF%A1.app/");
    EXPECT_EQ(platform::replacingPercentEscapes(*escaped), path + "/");
}

TEST(FileURL, RejectsEscapesThatDoNotDecode)
{
    // In order: digits that are not hexadecimal, one digit missing, both missing, an escaped NUL,
    // a byte UTF-8 never uses, and a lead byte without its continuation byte.
    for (const std::string bad : {"/a%zz", "/a%4", "/a%", "/a%00b", "/a%FF.app", "/a%C3%28"}) {
        EXPECT_FALSE(platform::replacingPercentEscapes(bad)) << bad;
    }
    // The length is given because a string built from the bare literal would end at the NUL and
    // hold only "/a".
    EXPECT_FALSE(platform::replacingPercentEscapes(std::string("/a\0b", 4)));
    // The host is dropped from the result, and a URL with a host but no path gives nothing.
    EXPECT_EQ(platform::copyPath("file://host/a/b/"), "/a/b/");
    EXPECT_FALSE(platform::copyPath("not a url"));
    EXPECT_FALSE(platform::copyPath("file://host-only"));
}

TEST(Utf8, AcceptsOnlyWellFormedText)
{
    EXPECT_TRUE(formats::isValidUtf8("plain"));
    EXPECT_TRUE(formats::isValidUtf8("\xE5\xBE\xAE\xF0\x9F\x98\x80"));
    // In order: a byte never used in UTF-8, two overlong forms of "/", a surrogate, a value above
    // U+10FFFF, and a sequence cut off after two of its three bytes.
    for (const char* bad :
         {"\xFF", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE5\xBE"}) {
        EXPECT_FALSE(formats::isValidUtf8(bad)) << bad;
    }
}

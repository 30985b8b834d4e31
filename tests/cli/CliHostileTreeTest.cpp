// SPDX-License-Identifier: Apache-2.0
// Trees an attacker wrote: one bundle holds a hostile file, and beside it an
// infected bundle waits to be found. Whatever the hostile file is, the scan
// ends in time, exits as a scan does, opens no FIFO or device, and still
// reports the infected neighbour. Each case runs on a Mac volume (--root)
// and, where it means something there, on this machine (a temporary HOME).

#include "EitherSide.h"
#include "support/OpenWatch.h"
#include "support/RunProgram.h"
#include "support/TempTree.h"
#include "support/TestFinderInfo.h"
#include "support/TestPlists.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace {

using namespace EitherSide;

// Plants the hostile bundle; gives the files that must never be opened, or
// none when this case cannot be made here.
using Watched = std::optional<std::vector<std::string>>;
using Plant = std::function<Watched(const TempTree&, const std::string& bundle, Where)>;

const Watched nothingWatched = std::vector<std::string>();

// A FIFO at the path, to be watched.
Watched fifoAt(const TempTree& tree, const std::string& path)
{
    tree.makeFifo(path);
    return std::vector{path};
}

// A null device of the tree's own at the path, to be watched; only root may
// make one.
Watched deviceAt(const TempTree& tree, const std::string& path)
{
    tree.makeDirectory(path.substr(0, path.rfind('/')));
    if (mknod(tree.path(path).c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
        return std::nullopt;
    }
    return std::vector{path};
}

// A bundle with this Info.plist, whose executable (the one it names, or the
// bundle's own name when it names none) is infected.
Watched infectedWithPlist(const TempTree& tree, const std::string& bundle, std::string_view plist,
                          const std::string& executable, Where where)
{
    tree.writeFile(infoPlist(bundle), plist);
    infect(tree, bundle, executable, where);
    return nothingWatched;
}

// A clean bundle whose executable is Game; gives its MacOS folder.
std::string cleanBundle(const TempTree& tree, const std::string& bundle)
{
    tree.writeFile(infoPlist(bundle), TestPlists::xml({{"CFBundleExecutable", "Game"}}));
    tree.writeFile(bundle + "/Contents/MacOS/Game");
    return bundle + "/Contents/MacOS";
}

struct HostileCase {
    const char* name;
    Plant plant;
    bool hostileReported; // whether the hostile bundle is itself found infected
    std::vector<Where> where{Where::Volume, Where::ThisMachine};
};

const HostileCase cases[] = {
    {"BinaryPlistNestedAHundredThousandDeep",
     [](const TempTree& tree, const std::string& bundle, Where where) {
         return infectedWithPlist(
             tree, bundle, TestPlists::nestedBinary({{"CFBundleExecutable", "Game"}}, 100'000),
             "Game", where);
     },
     true},
    {"XmlPlistNestedAHundredThousandDeep",
     [](const TempTree& tree, const std::string& bundle, Where where) {
         return infectedWithPlist(tree, bundle,
                                  TestPlists::nestedXml({{"CFBundleExecutable", "Game"}}, 100'000),
                                  "Game", where);
     },
     true},
    // A dictionary key of UTF-16 text holding NUL: it names no executable, so
    // the bundle's own name stands in.
    {"PlistWithANulInAUtf16Key",
     [](const TempTree& tree, const std::string& bundle, Where where) {
         return infectedWithPlist(tree, bundle, TestPlists::nulInUtf16Key(), "Hostile", where);
     },
     true},
    {"PlistPaddedPastAMebibyte",
     [](const TempTree& tree, const std::string& bundle, Where where) {
         return infectedWithPlist(tree, bundle,
                                  TestPlists::xml({{"CFBundleExecutable", "Game"},
                                                   {"Padding", std::string(3 * 1024 * 1024, 'x')}}),
                                  "Game", where);
     },
     true},
    // A hole after the dictionary makes the file large at no cost; the
    // reading ends with the dictionary, so the name it gives counts.
    {"PlistMadeLargeByAHole",
     [](const TempTree& tree, const std::string& bundle, Where where) {
         infectedWithPlist(tree, bundle, TestPlists::xml({{"CFBundleExecutable", "Game"}}), "Game",
                           where);
         return truncate(tree.path(infoPlist(bundle)).c_str(), std::int64_t{1} << 36) == 0
                    ? nothingWatched
                    : Watched();
     },
     true},
    {"ExecutableNamedInItsFolder",
     [](const TempTree& tree, const std::string& bundle, Where where) {
         return infectedWithPlist(
             tree, bundle, TestPlists::binary({{"CFBundleExecutable", "./Game"}}), "Game", where);
     },
     true},
    // The name reaches the infected neighbour's executable, which the Mac
    // runs as this bundle's own: it is infected too.
    {"ExecutableNamedOutsideItsFolder",
     [](const TempTree& tree, const std::string& bundle, Where) {
         tree.writeFile(infoPlist(bundle),
                        TestPlists::xml(
                            {{"CFBundleExecutable", "../../../Infected.app/Contents/MacOS/Game"}}));
         tree.makeDirectory(bundle + "/Contents/MacOS");
         return nothingWatched;
     },
     true},
    {"InfoPlistIsAFifo",
     [](const TempTree& tree, const std::string& bundle, Where where) {
         infect(tree, bundle, "Hostile", where);
         return fifoAt(tree, infoPlist(bundle));
     },
     true},
    {"InfoPlistIsADevice",
     [](const TempTree& tree, const std::string& bundle, Where where) {
         infect(tree, bundle, "Hostile", where);
         return deviceAt(tree, infoPlist(bundle));
     },
     true},
    {"InfoPlistLinksToTheEndlessZeroDevice",
     [](const TempTree& tree, const std::string& bundle, Where where) {
         tree.symlink(infoPlist(bundle), "/dev/zero");
         infect(tree, bundle, "Hostile", where);
         return nothingWatched;
     },
     true,
     {Where::ThisMachine}},
    {"AppleDoubleFileIsAFifo",
     [](const TempTree& tree, const std::string& bundle, Where) {
         return fifoAt(tree, cleanBundle(tree, bundle) + "/._Game");
     },
     false,
     {Where::Volume}},
    {"AppleDoubleFileIsADevice",
     [](const TempTree& tree, const std::string& bundle, Where) {
         return deviceAt(tree, cleanBundle(tree, bundle) + "/._Game");
     },
     false,
     {Where::Volume}},
    {"HiddenListIsAFifo",
     [](const TempTree& tree, const std::string& bundle, Where) {
         return fifoAt(tree, cleanBundle(tree, bundle) + "/.hidden");
     },
     false,
     {Where::ThisMachine}},
    {"HiddenListLinksToTheEndlessZeroDevice",
     [](const TempTree& tree, const std::string& bundle, Where) {
         const std::string macOS = cleanBundle(tree, bundle);
         tree.writeFile(macOS + "/Game_");
         tree.symlink(macOS + "/.hidden", "/dev/zero");
         return nothingWatched;
     },
     false,
     {Where::ThisMachine}},
};

class HostileTree : public testing::TestWithParam<Run<HostileCase>> {};

} // namespace

TEST_P(HostileTree, TheScanEndsInTimeAndFindsTheInfectedNeighbour)
{
    const auto [hostile, where] = GetParam();
    TempTree tree;
    const bool onVolume = where == Where::Volume;
    const std::string applications = onVolume ? "/Applications" : "/home/Applications";
    const std::string infected = applications + "/Infected.app";
    const std::string bundle = applications + "/Hostile.app";
    tree.writeFile(infoPlist(infected), TestPlists::binary({{"CFBundleExecutable", "Game"}}));
    infect(tree, infected, "Game", where);
    const auto watched = hostile->plant(tree, bundle, where);
    if (!watched) {
        GTEST_SKIP() << "this case cannot be made here (device nodes need root)";
    }
    std::vector<std::string> watchedPaths;
    for (const std::string& path : *watched) {
        watchedPaths.push_back(tree.path(path));
    }
    const OpenWatch watch(watchedPaths);
    ASSERT_TRUE(watch.watching());

    std::vector<std::string> arguments{"-s", "KILL", "30", WIRELURKER_CLI_PATH, "scan", "--json"};
    if (onVolume) {
        arguments.insert(arguments.end(), {"--root", tree.root()});
    }
    const ProgramRun run =
        runProgram("/usr/bin/timeout", arguments, {"HOME=" + tree.path("/home")});
    const auto reported = [&](const std::string& path) {
        const std::string shown = onVolume ? path : tree.path(path);
        return run.standardOutput.find("\"" + shown + "\"") != std::string::npos;
    };
    EXPECT_EQ(run.exitStatus, 1) << run.standardError;
    EXPECT_TRUE(reported(infected)) << run.standardOutput;
    EXPECT_EQ(reported(bundle), hostile->hostileReported) << run.standardOutput;
    EXPECT_FALSE(watch.sawAnOpen());
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileTree, testing::ValuesIn(everyRun(cases)),
                         runName<HostileCase>);

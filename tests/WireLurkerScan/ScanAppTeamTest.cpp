// SPDX-License-Identifier: Apache-2.0
// The registry's applications tested on a team of threads: the report is the
// one a single thread makes, in the registry's order, on a volume and on this
// machine's file system; a file system that serves one thread at a time is
// asked from the calling thread alone.

#include "WireLurkerScan/HXWireLurkerScan.h"
#include "support/ForwardingFileSystem.h"
#include "support/InfectedBundle.h"
#include "support/RootedTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace {

using platform::FileSystem;
using platform::Service;

// Enough applications for a full team, several for each of its threads.
constexpr std::size_t bundleCount = 240;
constexpr unsigned teamThreads = 8;

struct Shape {
    const char* name;
    std::function<bool(std::size_t index)> infected;
};

void PrintTo(const Shape& shape, std::ostream* out)
{
    *out << shape.name;
}

// Which signs the infected show: the second needs the Finder's flags, which
// only a Mac volume reads from AppleDouble files.
enum class Signs { SecondAndThird, Third };

// Bundles over the folders the registry lists, some nested in a folder of
// their own, in the registry's order. The infected show the second or the
// third sign, and a clean one in three carries half of the third as a decoy.
std::set<std::string> plantBundles(const RootedTree& tree, const Shape& shape, Signs signs,
                                   const std::function<std::string(const std::string&)>& seenAs)
{
    std::set<std::string> infected;
    for (std::size_t index = 0; index < bundleCount; ++index) {
        const std::string number = std::to_string(1000 + index);
        const std::string bundle = index < 150   ? "/Applications/B" + number + ".app"
                                   : index < 190 ? "/Applications/Suite/S" + number + ".app"
                                                 : "/Users/alice/Applications/A" + number + ".app";
        const std::string resources = bundle + "/Contents/Resources/";
        if (!shape.infected(index)) {
            tree.makeApplication(bundle, "Main");
            if (index % 3 == 0) {
                tree.writeFile(resources + "infoplistab");
            }
            continue;
        }
        if (signs == Signs::SecondAndThird && index % 2 == 1) {
            InfectedBundle::plant(tree, bundle);
        } else {
            tree.makeApplication(bundle, "Main");
            tree.writeFile(resources + "infoplistab");
            tree.writeFile(bundle + "/Contents/MacOS/appinstaller");
        }
        infected.insert(seenAs(bundle));
    }
    return infected;
}

// The registry's applications that were planted infected, in its order.
std::vector<std::string> plantedInRegistryOrder(const std::set<std::string>& infected)
{
    std::vector<std::string> expected;
    for (const std::string& path :
         HXWireLurkerScan::appPaths().value_or(std::vector<std::string>())) {
        if (infected.count(path) > 0) {
            expected.push_back(path);
        }
    }
    return expected;
}

const auto macPath = [](const std::string& path) { return path; };

class TeamOfThreads : public testing::TestWithParam<Shape> {};

} // namespace

TEST_P(TeamOfThreads, ReportsWhatOneThreadDoesInTheRegistrysOrderOnAVolume)
{
    RootedTree tree;
    const std::set<std::string> infected =
        plantBundles(tree, GetParam(), Signs::SecondAndThird, macPath);
    const std::vector<std::string> expected = plantedInRegistryOrder(infected);
    ASSERT_EQ(expected.size(), infected.size()) << "every planted bundle is registered";

    EXPECT_EQ(HXWireLurkerScan::scanApp(1), expected);
    EXPECT_EQ(HXWireLurkerScan::scanApp(teamThreads), expected);
    EXPECT_EQ(HXWireLurkerScan::scanApp(), expected);
}

// This machine's registry lists the home's Applications folder, here the tree's.
TEST_P(TeamOfThreads, ReportsWhatOneThreadDoesOnThisMachinesFileSystem)
{
    RootedTree tree;
    const Service<FileSystem>::Scoped onThisMachine(FileSystem::machine());
    const char* home = std::getenv("HOME");
    const std::optional<std::string> savedHome =
        home ? std::optional<std::string>(home) : std::nullopt;
    ::setenv("HOME", tree.path("/Users/alice").c_str(), 1);
    const std::set<std::string> infected =
        plantBundles(tree, GetParam(), Signs::Third,
                     [&](const std::string& bundle) { return tree.path(bundle); });
    std::set<std::string> inHome;
    for (const std::string& path : infected) {
        if (path.starts_with(tree.path("/Users/alice/"))) {
            inHome.insert(path);
        }
    }
    const std::vector<std::string> expected = plantedInRegistryOrder(inHome);

    const std::vector<std::string> alone = HXWireLurkerScan::scanApp(1);
    const std::vector<std::string> team = HXWireLurkerScan::scanApp(teamThreads);
    savedHome ? ::setenv("HOME", savedHome->c_str(), 1) : ::unsetenv("HOME");
    EXPECT_EQ(expected.size(), inHome.size()) << "every planted bundle is registered";
    EXPECT_EQ(alone, expected);
    EXPECT_EQ(team, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TeamOfThreads,
    testing::Values(Shape{"Scattered", [](std::size_t index) { return index % 11 == 4; }},
                    Shape{"FirstAndLast",
                          [](std::size_t index) { return index == 0 || index + 1 == bundleCount; }},
                    Shape{"All", [](std::size_t) { return true; }}),
    [](const testing::TestParamInfo<Shape>& shape) { return std::string(shape.param.name); });

namespace {

// Stands a listed application for itself and a twin beside it, as a "~"
// entry stands for one path in each home.
class TwinningFileSystem final : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;

    std::vector<std::string> expandTilde(const std::string& path) const override
    {
        if (path.ends_with("0.app")) {
            return {path, twinOf(path)};
        }
        return inner().expandTilde(path);
    }
    static std::string twinOf(const std::string& path) { return "/Twins" + path; }
};

// A file system read through a library that serves one thread at a time:
// it has no folder of this machine for a walk to start from.
class OneThreadAtATime final : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;

    bool exists(const std::string& path) const override
    {
        note();
        return inner().exists(path);
    }
    std::optional<std::string> spelledPath(const std::string& path) const override
    {
        note();
        return inner().spelledPath(path);
    }
    std::set<std::thread::id> askedFrom() const
    {
        const std::lock_guard hold(lock_);
        return threads_;
    }

protected:
    int openWalkRoot() const override { return -1; }

private:
    void note() const
    {
        const std::lock_guard hold(lock_);
        threads_.insert(std::this_thread::get_id());
    }
    mutable std::mutex lock_;
    mutable std::set<std::thread::id> threads_;
};

} // namespace

TEST(TeamOfThreads, KeepsTheOrderOfWhatAnApplicationStandsFor)
{
    RootedTree tree;
    TwinningFileSystem twinning(tree.fileSystem());
    const Service<FileSystem>::Scoped useTwins(twinning);
    const Shape everyThird{"EveryThird", [](std::size_t index) { return index % 3 == 0; }};
    const std::set<std::string> infected =
        plantBundles(tree, everyThird, Signs::SecondAndThird, macPath);
    std::vector<std::string> expected;
    for (const std::string& path : plantedInRegistryOrder(infected)) {
        expected.push_back(path);
        if (path.ends_with("0.app")) {
            const std::string twin = TwinningFileSystem::twinOf(path);
            tree.makeApplication(twin, "Main");
            tree.writeFile(twin + "/Contents/Resources/infoplistab");
            tree.writeFile(twin + "/Contents/MacOS/appinstaller");
            expected.push_back(twin);
        }
    }
    ASSERT_GT(expected.size(), infected.size());

    EXPECT_EQ(HXWireLurkerScan::scanApp(1), expected);
    EXPECT_EQ(HXWireLurkerScan::scanApp(teamThreads), expected);
}

TEST(TeamOfThreads, LeavesAFileSystemThatServesOneThreadToTheCallingThread)
{
    RootedTree tree;
    OneThreadAtATime oneThread(tree.fileSystem());
    const Service<FileSystem>::Scoped useIt(oneThread);
    const Shape none{"None", [](std::size_t) { return false; }};
    plantBundles(tree, none, Signs::Third, macPath);

    EXPECT_TRUE(HXWireLurkerScan::scanApp(teamThreads).empty());
    EXPECT_EQ(oneThread.askedFrom(), std::set<std::thread::id>{std::this_thread::get_id()});
}

// SPDX-License-Identifier: Apache-2.0
// The application registry stand-in: which bundles it lists, in which order,
// and the URLs it hands over.

#include "platform/LaunchServices.h"
#include "platform/linux/ApplicationFolders.h"
#include "support/RootedTree.h"

#include <gtest/gtest.h>

#include <memory>

// Builds small folder trees and checks the bundle paths found in them, then the same search
// through the C entry point that returns URLs. That function takes no file system, yet its result
// must match the tree the test has just made, so the RootedTree has to be alive during the call.
// It returns 0 on success and passes an array that the caller must delete.
extern "C" int _LSCopyAllApplicationURLs(platform::ApplicationURLArray** urls);

using platform::ApplicationFolders;

TEST(ApplicationRegistry, WalksTheApplicationFoldersInNameOrder)
{
    RootedTree tree;
    tree.makeDirectory("/Applications/Zed.app");
    tree.makeDirectory("/Applications/Alpha.app/Contents/Plugins/Inner.app"); // not entered
    tree.makeDirectory("/Applications/Utilities/Tool.app");
    tree.makeDirectory("/Applications/Mid.app");
    tree.writeFile("/Applications/File.app"); // not a directory
    tree.makeDirectory("/Elsewhere/Linked.app");
    tree.symlink("/Applications/Link.app", "/Elsewhere/Linked.app"); // links are not followed
    tree.symlink("/Applications/LinkedFolder", "/Elsewhere");
    tree.makeDirectory("/System/Applications/Calculator.app");
    tree.makeDirectory("/Users/bob/Applications/Bob.app");
    tree.makeDirectory("/Users/alice/Applications/Alice.app");
    tree.makeDirectory("/Users/Shared/Applications/Shared.app");

    // A plain folder is entered at its own place in the name order, so Utilities/Tool.app comes
    // between Mid.app and Zed.app. Users' folders come last, alice before bob although bob's was
    // made first, and Shared is left out.
    EXPECT_EQ(ApplicationFolders::bundlePaths(tree.fileSystem()),
              (std::vector<std::string>{"/Applications/Alpha.app", "/Applications/Mid.app",
                                        "/Applications/Utilities/Tool.app", "/Applications/Zed.app",
                                        "/System/Applications/Calculator.app",
                                        "/Users/alice/Applications/Alice.app",
                                        "/Users/bob/Applications/Bob.app"}));
}

TEST(ApplicationRegistry, GoesEightFoldersDeepAndNoDeeper)
{
    RootedTree tree;
    std::string folder = "/Applications";
    // Adds one folder fewer than the limit because /Applications itself counts as the first. With
    // a limit of 8 that is seven "/d", so Deepest.app lies in the eighth folder and TooDeep.app in
    // the ninth.
    for (int depth = 1; depth < ApplicationFolders::maximumDepth; ++depth) {
        folder += "/d";
    }
    tree.makeDirectory(folder + "/Deepest.app");
    tree.makeDirectory(folder + "/d/TooDeep.app");
    EXPECT_EQ(ApplicationFolders::bundlePaths(tree.fileSystem()),
              std::vector<std::string>{folder + "/Deepest.app"});
}

TEST(ApplicationRegistry, HandsOverEscapedDirectoryURLs)
{
    RootedTree tree;
    tree.makeDirectory("/Applications/My App.app");
    tree.makeDirectory("/Applications/\xE5\xBE\xAE\xE4\xBF\xA1.app");
    platform::ApplicationURLArray* handedOver = nullptr;
    ASSERT_EQ(_LSCopyAllApplicationURLs(&handedOver), 0);
    const std::unique_ptr<platform::ApplicationURLArray> urls(handedOver);
    ASSERT_TRUE(urls);
    // Names are escaped byte by byte in their UTF-8 form, with capital hex digits, and the closing
    // slash marks a directory.
    EXPECT_EQ(urls->urls,
              (std::vector<std::string>{"file:///Applications/My%20App.app/",
                                        "file:///Applications/%E5%BE%AE%E4%BF%A1.app/"}));
}

// SPDX-License-Identifier: Apache-2.0
// The traces the malware leaves behind, looked for on a Mac volume whose /tmp
// is, as on every Mac, a link to private/tmp.

#include "WireLurkerScan/HXWireLurkerTraces.h"
#include "support/RootedTree.h"

#include <gtest/gtest.h>

TEST(Traces, AreFoundThroughTheVolumesOwnTmpLinkInListOrder)
{
    RootedTree tree;
    tree.makeDirectory("/private/tmp/up");
    // The target is relative, so it leads from the volume's top to /private/tmp. Findings are
    // still expected under /tmp, the listed spelling.
    tree.symlink("/tmp", "private/tmp");
    // Written before machook.log but expected after it, which tells list order from creation
    // order.
    tree.writeFile("/private/tmp/sms.db");
    tree.writeFile("/private/tmp/machook.log");
    tree.writeFile("/private/tmp/up/update.zip");
    tree.writeFile("/usr/local/Resources/FontMap1.cfg");
    tree.writeFile("/private/tmp/unrelated.log");
    EXPECT_EQ(HXWireLurkerTraces::scan(),
              (std::vector<std::string>{"/tmp/machook.log", "/tmp/up/update.zip", "/tmp/sms.db",
                                        "/usr/local/Resources/FontMap1.cfg"}));
}

TEST(Traces, AnAbsoluteTmpLinkStaysOnTheVolume)
{
    RootedTree tree;
    TempTree outside;
    outside.writeFile("/tmp/machook.log");
    // The target exists on this machine and holds a listed name. Followed from the volume's top
    // instead, it leads nowhere, so nothing is found.
    tree.symlink("/tmp", outside.path("/tmp"));
    EXPECT_TRUE(HXWireLurkerTraces::scan().empty());
}

TEST(Traces, OnlyThePayloadAndTheCopiedDataConcernAnIPhone)
{
    for (const char* path : {"/tmp/sfbase.dylib", "/tmp/sms.db", "/tmp/AddressBook.sqlitedb"}) {
        EXPECT_TRUE(HXWireLurkerTraces::concernsAnIPhone(path)) << path;
    }
    // The last path is the real place of /tmp/sms.db, but only the listed spelling counts.
    for (const char* path : {"/tmp/machook.log", "/tmp/up/update.zip", "/private/tmp/sms.db"}) {
        EXPECT_FALSE(HXWireLurkerTraces::concernsAnIPhone(path)) << path;
    }
}

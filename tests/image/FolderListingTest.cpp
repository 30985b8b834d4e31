// SPDX-License-Identifier: Apache-2.0
// A folder's entries found by the volume's rule, and the few listings kept.
#include "image/FolderListing.h"
#include "image/ListingCache.h"

#include <gtest/gtest.h>

namespace {

using image::FolderListing;
using image::ListingCache;
using image::NameRule;
using EntryType = platform::FileSystem::EntryType;

std::shared_ptr<const FolderListing> folderOf(std::vector<std::string> names,
                                              NameRule rule = NameRule::CaseInsensitive)
{
    std::vector<FolderListing::Entry> entries;
    TSK_INUM_T address = 100;
    for (std::string& name : names) {
        entries.push_back({std::move(name), {address++, EntryType::Directory, false}});
    }
    return std::make_shared<const FolderListing>(std::move(entries), rule);
}

TEST(FolderListing, FindsTheFirstEntryTheVolumeTakesForTheName)
{
    // A damaged folder can hold two names a volume takes for one: the first
    // is the one found, as when the entries are compared in turn.
    const auto folder = folderOf({"Contents", "MacOS", "macos", "Re\u0301sume\u0301"});
    ASSERT_TRUE(folder->find("MACOS"));
    EXPECT_EQ(folder->find("MACOS")->item.address, 101u);
    EXPECT_EQ(folder->find("macos")->item.address, 101u);
    ASSERT_TRUE(folder->find("R\u00e9sum\u00e9"));
    EXPECT_EQ(folder->find("R\u00e9sum\u00e9")->name, "Re\u0301sume\u0301");
    EXPECT_FALSE(folder->find("Content"));
    EXPECT_EQ(folder->entries().size(), 4u);

    const auto sensitive = folderOf({"MacOS", "macos"}, NameRule::CaseSensitive);
    EXPECT_EQ(sensitive->find("macos")->item.address, 101u);
    EXPECT_FALSE(sensitive->find("MACOS"));
}

TEST(ListingCache, KeepsOnlyTheMostRecentlyUsed)
{
    ListingCache cache(2);
    const auto root = folderOf({"Applications"});
    cache.keep(1, root);
    cache.keep(2, folderOf({"A.app"}));
    EXPECT_EQ(cache.find(1), root); // 1 is now the more recent
    cache.keep(3, folderOf({"B.app"}));
    EXPECT_EQ(cache.find(1), root);
    EXPECT_FALSE(cache.find(2));
    EXPECT_TRUE(cache.find(3));

    ListingCache none(0);
    none.keep(1, root);
    EXPECT_FALSE(none.find(1));
}

} // namespace

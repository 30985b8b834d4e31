// SPDX-License-Identifier: Apache-2.0
#include "support/ForwardingFileSystem.h"

#include <gtest/gtest.h>

namespace {

// Counts the scopes opened on it, and forwards the rest to the machine's.
class ScopeCounter : public ForwardingFileSystem {
public:
    ScopeCounter()
        : ForwardingFileSystem(platform::FileSystem::machine())
    {
    }
    mutable int begun = 0;
    mutable int ended = 0;

protected:
    void beginLookupScope() const override { ++begun; }
    void endLookupScope() const override { ++ended; }
};

} // namespace

TEST(ForwardingFileSystemTest, OpensItsLookupScopesOnTheFileSystemItForwardsTo)
{
    const ScopeCounter counter;
    // As a file system: as a ForwardingFileSystem it would be copied instead.
    const ForwardingFileSystem forwarding(static_cast<const platform::FileSystem&>(counter));
    {
        const platform::FileSystem::LookupScope scope(forwarding);
        EXPECT_EQ(counter.begun, 1);
        EXPECT_EQ(counter.ended, 0);
    }
    EXPECT_EQ(counter.ended, 1);
}

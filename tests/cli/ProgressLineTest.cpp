// SPDX-License-Identifier: Apache-2.0
// The progress line of a long walk: drawn on a terminal only, wiped after.

#include "cli/ProgressLine.h"
#include "platform/linux/UniqueFd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>

using platform::UniqueFd;

namespace {

// A pseudo-terminal: what is written to its terminal side is read from the
// other.
struct Terminal {
    UniqueFd reader{::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)};
    UniqueFd terminal;

    Terminal()
    {
        if (reader && ::grantpt(reader.get()) == 0 && ::unlockpt(reader.get()) == 0) {
            terminal = UniqueFd(::open(::ptsname(reader.get()), O_RDWR | O_NOCTTY | O_CLOEXEC));
        }
    }

    // What was written, read until it holds the wanted text or, at worst,
    // until a read waits for long.
    std::string readUntil(const std::string& wanted) const
    {
        std::string got;
        pollfd ready{reader.get(), POLLIN, 0};
        while (got.find(wanted) == std::string::npos && ::poll(&ready, 1, 10000) == 1) {
            char buffer[256];
            const ssize_t n = ::read(reader.get(), buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

    bool nothingWritten() const
    {
        pollfd ready{reader.get(), POLLIN, 0};
        return ::poll(&ready, 1, 0) == 0;
    }
};

} // namespace

TEST(ProgressLine, SaysHowFarTheWalkHasComeOnATerminalAndWipesItselfAfter)
{
    const Terminal terminal;
    ASSERT_TRUE(terminal.terminal) << "no pseudo-terminal";
    platform::BundleWalk::Progress progress;
    progress.foldersWalked = 1234;
    progress.bundlesFound = 56;
    progress.bundlesTested = 7;
    const std::string line = "wirelurker-cli: 1234 folders walked, 56 bundles found, 7 tested";
    {
        const ProgressLine shown(progress, terminal.terminal.get(), std::chrono::milliseconds(0));
        EXPECT_NE(terminal.readUntil(line + "\x1b[K").find("\r" + line + "\x1b[K"),
                  std::string::npos);
    }
    const std::string after = terminal.readUntil(ProgressLine::wipe);
    EXPECT_EQ(after.substr(after.size() - ProgressLine::wipe.size()), ProgressLine::wipe);
}

TEST(ProgressLine, NeverAppearsForAShortWalkNorAnywhereButOnATerminal)
{
    platform::BundleWalk::Progress progress;
    const Terminal terminal;
    ASSERT_TRUE(terminal.terminal) << "no pseudo-terminal";
    {
        const ProgressLine shortWalk(progress, terminal.terminal.get(), std::chrono::hours(1));
    }
    EXPECT_TRUE(terminal.nothingWritten());

    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    const UniqueFd reader(pipeFds[0]), writer(pipeFds[1]);
    {
        const ProgressLine toAPipe(progress, writer.get(), std::chrono::milliseconds(0));
        // A terminal would have its line by now; a pipe gets none.
        const Terminal probe;
        const ProgressLine onATerminal(progress, probe.terminal.get(),
                                       std::chrono::milliseconds(0));
        probe.readUntil("tested");
    }
    pollfd ready{reader.get(), POLLIN, 0};
    EXPECT_EQ(::poll(&ready, 1, 0), 0);
}

// SPDX-License-Identifier: Apache-2.0
#include "support/CheckInChild.h"
#include "support/PrivateMounts.h"
#include "support/Unprivileged.h"
#include "support/WithinTime.h"

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <thread>

using namespace std::chrono_literals;

namespace {

// From here on this process starts no other: clone() fails with EAGAIN, as it
// does at the process limit. For a child of the test's own only.
bool denyForks()
{
    // Loads the system call number and compares it twice. A match on clone skips two instructions
    // and a match on clone3 skips one, so both land on the last, which returns EAGAIN; any other
    // call falls through to the allowing one.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    // Without this flag a process lacking privileges may not install a filter, so it has to come
    // first.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

bool passes()
{
    return true;
}

} // namespace

TEST(CheckInChildTest, TellsHowTheChildEnded)
{
    struct Case {
        const char* what;
        std::function<bool()> setUp;
        std::function<bool()> check;
        std::optional<std::chrono::milliseconds> limit;
        ChildOutcome outcome;
    };
    // The two limits lie far from what their checks need: 60 s for one that returns at once, 100
    // ms for one that sleeps a minute and is killed early.
    const Case cases[] = {
        {"the check passes", nullptr, passes, std::nullopt, ChildOutcome::passed},
        {"the check passes in time", nullptr, passes, 60s, ChildOutcome::passed},
        {"the check fails", nullptr, [] { return false; }, std::nullopt, ChildOutcome::failed},
        {"the check dies", nullptr, [] { return kill(getpid(), SIGKILL) == 0; }, std::nullopt,
         ChildOutcome::failed},
        {"the set-up fails", [] { return false; }, passes, std::nullopt, ChildOutcome::notSetUp},
        {"the check outlives its limit", nullptr,
         [] {
             std::this_thread::sleep_for(60s);
             return true;
         },
         100ms, ChildOutcome::timedOut},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkInChild(c.setUp, c.check, c.limit), c.outcome) << c.what;
    }
}

// A child that never started must not read as a check that passed.
TEST(CheckInChildTest, AFailedForkPassesNoCheck)
{
    // The filter is installed as the set-up step, in a first child, so the test process can still
    // fork. If it could not be installed the outcome would be notSetUp, and the expectations on
    // passed would fail.
    const auto withoutForks = [](const std::function<bool()>& check) {
        return checkInChild(denyForks, check);
    };
    EXPECT_EQ(withoutForks([] { return checkInChild(nullptr, passes) == ChildOutcome::noChild; }),
              ChildOutcome::passed);
    EXPECT_EQ(withoutForks([] { return !withinSeconds(10, passes); }), ChildOutcome::passed);
    if (geteuid() != 0) {
        GTEST_SKIP() << "a private mount namespace and another user need root";
    }
    // False and not an empty optional: the inner fork gives noChild, which
    // inPrivateMountNamespace() turns into false, while an empty one would make callers skip.
    EXPECT_EQ(withoutForks([] { return inPrivateMountNamespace(passes) == std::optional(false); }),
              ChildOutcome::passed);
    EXPECT_EQ(withoutForks([] { return !asUnprivilegedUser(passes); }), ChildOutcome::passed);
}

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>

namespace platform {

// A fixed team of threads that share one piece of work and end together: the
// walk of a volume, the tests of the registry's applications. The calling
// thread is the first member, so a team of one starts no thread at all. How
// the members share the work (a shared list, a counter) is the caller's.
class ThreadTeam {
public:
    // More threads than this gain nothing on the lookups of one volume: they
    // wait on the same directories' locks in the kernel.
    static constexpr unsigned maximumSize = 16;

    // One member for each processor this process may run on, up to maximumSize.
    static unsigned fullSize();
    // Calls work(member) on each member of a team of this many (at least
    // one), member 0 on the calling thread, and returns once every call has.
    // The other members run on any of the process's processors but the one
    // the calling thread was on when the team started, if it has others.
    // What the first member to fail threw is thrown here, after all have ended.
    static void run(unsigned size, const std::function<void(unsigned member)>& work);
};

} // namespace platform

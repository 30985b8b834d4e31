// SPDX-License-Identifier: Apache-2.0
#include "platform/linux/ExtendedAttributes.h"

#include "platform/linux/OwnDescriptors.h"

#include <linux/types.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace platform::ExtendedAttributes {
namespace {

// The same numbers on every architecture; the C library's headers may be older.
constexpr long getxattratCall = 464;
constexpr long listxattratCall = 465;

// getxattrat's argument block.
struct AttributeArguments {
    // The kernel reads this block by its layout, so the order and widths must stay: the pointer
    // travels as a 64-bit integer, on 32-bit machines too.
    __aligned_u64 value;
    __u32 size;
    __u32 flags;
};

// Whether the kernel answered ENOSYS once: it will again.
std::atomic<bool> withoutAtCalls{false};

// Must directly follow the system call, as it reads errno. Relaxed order is enough, since the flag
// guards no other data: a thread that sees it late only makes one more call that fails.
bool answeredNoSuchCall(long result)
{
    if (result < 0 && errno == ENOSYS) {
        withoutAtCalls.store(true, std::memory_order_relaxed);
        return true;
    }
    return false;
}

} // namespace

ssize_t list(int pathFd, char* names, std::size_t size)
{
    if (!withoutAtCalls.load(std::memory_order_relaxed)) {
        const std::string entry = OwnDescriptors::nameOf(pathFd);
        // The 0U leaves out AT_SYMLINK_NOFOLLOW, so the descriptor's entry, itself a link, is
        // followed to the file.
        const long listed =
            syscall(listxattratCall, OwnDescriptors::folder(), entry.c_str(), 0U, names, size);
        // Only ENOSYS leads to the path call below; other failures, such as ERANGE, are the answer
        // itself and go back to the caller.
        if (!answeredNoSuchCall(listed)) {
            return static_cast<ssize_t>(listed);
        }
    }
    return ::listxattr(OwnDescriptors::pathOf(pathFd).c_str(), names, size);
}

ssize_t get(int pathFd, const char* name, void* value, std::size_t size)
{
    if (!withoutAtCalls.load(std::memory_order_relaxed)) {
        const std::string entry = OwnDescriptors::nameOf(pathFd);
        // The last field, flags, has to be 0 when reading; the kernel refuses other values.
        AttributeArguments arguments{reinterpret_cast<__u64>(value), static_cast<__u32>(size), 0};
        const long got = syscall(getxattratCall, OwnDescriptors::folder(), entry.c_str(), 0U, name,
                                 &arguments, sizeof arguments);
        if (!answeredNoSuchCall(got)) {
            return static_cast<ssize_t>(got);
        }
    }
    // getxattr and not lgetxattr, which would ask the link in the descriptor folder instead of the
    // file.
    return ::getxattr(OwnDescriptors::pathOf(pathFd).c_str(), name, value, size);
}

} // namespace platform::ExtendedAttributes

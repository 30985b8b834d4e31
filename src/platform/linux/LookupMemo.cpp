#include "platform/linux/LookupMemo.h"

namespace platform {
namespace {

struct ThreadMemo {
    const void* owner = nullptr;
    int depth = 0;
    std::optional<LookupMemo> memo;
};

thread_local ThreadMemo threadMemo;

} // namespace

LookupMemo* LookupMemo::current(const void* owner)
{
    return threadMemo.owner == owner && threadMemo.memo ? &*threadMemo.memo : nullptr;
}

void LookupMemo::begin(const void* owner)
{
    // A scope for another file system on the same thread nests inside, unremembered.
    if (threadMemo.depth++ == 0) {
        threadMemo.owner = owner;
        threadMemo.memo.emplace();
    }
}

void LookupMemo::end(const void*)
{
    if (--threadMemo.depth == 0) {
        threadMemo.memo.reset();
        threadMemo.owner = nullptr;
    }
}

LookupMemo::Entry* LookupMemo::find(const std::string& path)
{
    const auto found = entries_.find(path);
    return found == entries_.end() ? nullptr : &found->second;
}

LookupMemo::Entry& LookupMemo::keep(const std::string& path, UniqueFd fd,
                                    std::optional<bool> isDirectory)
{
    Entry& entry = entries_[path];
    entry.fd = std::move(fd);
    entry.isDirectory = isDirectory;
    return entry;
}

} // namespace platform

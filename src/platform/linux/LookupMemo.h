#pragma once

#include "platform/linux/UniqueFd.h"

#include <optional>
#include <string>
#include <unordered_map>

namespace platform {

// What a rooted file system found while a lookup scope is open on this thread:
// a descriptor for each path it found there, and whether that is a folder
// once known. Only what exists is kept; a failed lookup costs one call anyway.
class LookupMemo {
public:
    struct Entry {
        UniqueFd fd; // O_PATH, the final link followed inside the root
        std::optional<bool> isDirectory;
    };

    // The memo this thread keeps for the owner, when a scope is open for it.
    static LookupMemo* current(const void* owner);
    static void begin(const void* owner);
    static void end(const void* owner);

    Entry* find(const std::string& path);
    Entry& keep(const std::string& path, UniqueFd fd, std::optional<bool> isDirectory);

private:
    std::unordered_map<std::string, Entry> entries_;
};

} // namespace platform

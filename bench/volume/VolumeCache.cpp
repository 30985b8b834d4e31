// SPDX-License-Identifier: Apache-2.0
#include "VolumeCache.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* completeMark = "complete";

std::string defaultFolder()
{
    // A variable that is set but empty counts as unset.
    const char* fromEnvironment = std::getenv("WIRELURKER_BENCH_CACHE");
    return fromEnvironment && *fromEnvironment ? fromEnvironment : "/tmp/wirelurker-bench";
}

} // namespace

// What a run that was killed while making the volume left behind.
void VolumeCache::removeAbandoned(const std::string& key) const
{
    // Matches both ".KEY.partial.PID" and ".KEY.old.PID". The dot after the key keeps a key ending
    // in "-v1" from matching the folders of one ending in "-v10".
    const std::string prefix = "." + key + ".";
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) {
            continue;
        }
        // The process id follows the last dot: ".apps-5-s1-v1.partial.4321" gives 4321. Text that
        // is no number gives 0, which the next test turns away.
        const pid_t maker = static_cast<pid_t>(std::atol(name.substr(name.rfind('.') + 1).c_str()));
        // Signal 0 delivers nothing and only asks whether the process exists. Any error but ESRCH,
        // such as EPERM, means it does, so its folder stays.
        if (maker > 0 && ::kill(maker, 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            fs::remove_all(entry.path(), ignored);
        }
    }
}

VolumeCache::VolumeCache(std::string folder)
    : folder_(folder.empty() ? defaultFolder() : std::move(folder))
{
}

std::string VolumeCache::volume(const std::string& key, bool fresh,
                                const std::function<void(const std::string& folder)>& make) const
{
    const fs::path done = fs::path(folder_) / key;
    if (!fresh && fs::exists(done / completeMark)) {
        return done.string();
    }
    fs::create_directories(folder_);
    removeAbandoned(key);
    const fs::path partial =
        fs::path(folder_) / ("." + key + ".partial." + std::to_string(::getpid()));
    // An earlier process may have had this same id; removeAbandoned spares its folder, because
    // that id is now alive.
    fs::remove_all(partial);
    fs::create_directory(partial);
    try {
        make(partial.string());
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(partial, ignored);
        throw;
    }
    // Written only after make has returned, as the lookup above takes this file as proof of a
    // whole volume.
    std::FILE* mark = std::fopen((partial / completeMark).c_str(), "w");
    if (!mark) {
        throw std::runtime_error("cannot mark " + partial.string() + " complete");
    }
    std::fclose(mark);
    // The old one is moved aside first: a rename cannot replace a folder that holds files.
    const fs::path old = fs::path(folder_) / ("." + key + ".old." + std::to_string(::getpid()));
    if (fs::exists(done)) {
        fs::rename(done, old);
    }
    fs::rename(partial, done);
    fs::remove_all(old);
    return done.string();
}

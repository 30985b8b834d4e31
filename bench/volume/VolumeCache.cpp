#include "volume/VolumeCache.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* completeMark = "complete";

std::string defaultFolder()
{
    const char* fromEnvironment = std::getenv("WIRELURKER_BENCH_CACHE");
    return fromEnvironment && *fromEnvironment ? fromEnvironment : "/tmp/wirelurker-bench";
}

} // namespace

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
    const fs::path partial =
        fs::path(folder_) / ("." + key + ".partial." + std::to_string(::getpid()));
    fs::remove_all(partial);
    fs::create_directory(partial);
    try {
        make(partial.string());
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(partial, ignored);
        throw;
    }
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

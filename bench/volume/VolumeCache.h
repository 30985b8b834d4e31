// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <string>

// Generated volumes, kept by what they were made from, so that each is made
// once: CACHE/KEY/ holds the volume in root/ beside what was written about it.
// A volume is made in a folder of its own and renamed into place when
// complete, so an interrupted run leaves no half volume behind that a later
// run would take.
class VolumeCache {
public:
    // The cache folder: the one given, else $WIRELURKER_BENCH_CACHE, else
    // /tmp/wirelurker-bench.
    explicit VolumeCache(std::string folder);

    // The folder of the volume with that key, made by make(folder) first
    // when it is not there yet (or when fresh is set).
    std::string volume(const std::string& key, bool fresh,
                       const std::function<void(const std::string& folder)>& make) const;

private:
    void removeAbandoned(const std::string& key) const;

    std::string folder_;
};

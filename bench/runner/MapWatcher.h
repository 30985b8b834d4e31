// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

struct xcb_connection_t;

// Watches a display's root window for the mapping of a new top-level window
// (SubstructureNotify), as the first moment a program's window is on screen.
class MapWatcher {
public:
    struct Mapped {
        double at; // ProcessRun::now() when the server told
        unsigned width;
        unsigned height;
    };

    explicit MapWatcher(const std::string& display);
    ~MapWatcher();
    MapWatcher(const MapWatcher&) = delete;
    MapWatcher& operator=(const MapWatcher&) = delete;

    // Forgets what happened before, such as the last program's windows going away.
    void drain();
    // The first top-level window mapped from now on; none when the child
    // ends first or nothing is mapped in time.
    std::optional<Mapped> waitForMap(pid_t child, double timeoutSeconds);

private:
    xcb_connection_t* connection_;
    unsigned root_;
};

// SPDX-License-Identifier: Apache-2.0
#include "MapWatcher.h"

#include "ProcessRun.h"

#include <poll.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

// Holds its own connection to the X server and turns the root window's SubstructureNotify events
// into the time and size of the first mapped window. The constructor either leaves the connection
// subscribed or throws. Call drain() before starting the program, then waitForMap() with its pid:
// events stay queued on the connection in between, so a map that comes early is still found.
MapWatcher::MapWatcher(const std::string& display)
{
    int screenNumber = 0;
    connection_ = xcb_connect(display.c_str(), &screenNumber);
    if (xcb_connection_has_error(connection_)) {
        // XCB returns an object even when connecting fails, and the destructor does not run after
        // a throw, so it is released here.
        xcb_disconnect(connection_);
        throw std::runtime_error("cannot connect to the X server at " + display);
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber; ++i) {
        xcb_screen_next(&screens);
    }
    root_ = screens.data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The checked form waits for the server's answer, so the subscription is in force before any
    // program starts.
    xcb_generic_error_t* error = xcb_request_check(
        connection_,
        xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &mask));
    if (error) {
        std::free(error);
        xcb_disconnect(connection_);
        throw std::runtime_error("cannot watch the root window of " + display);
    }
}

MapWatcher::~MapWatcher()
{
    xcb_disconnect(connection_);
}

void MapWatcher::drain()
{
    // A round trip, so that every event already sent has arrived.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        std::free(event);
    }
}

std::optional<MapWatcher::Mapped> MapWatcher::waitForMap(pid_t child, double timeoutSeconds)
{
    const double deadline = ProcessRun::now() + timeoutSeconds;
    pollfd server{xcb_get_file_descriptor(connection_), POLLIN, 0};
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            // The top bit of response_type only marks events sent by another client, so it is
            // masked off.
            const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY &&
                                reinterpret_cast<xcb_map_notify_event_t*>(event)->event == root_;
            const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
            std::free(event);
            if (!mapped) {
                continue;
            }
            // Read before the geometry round trip, which would otherwise count as start-up time.
            const double at = ProcessRun::now();
            Mapped result{at, 0, 0};
            // A window already destroyed gives no reply; the size then stays 0x0 but the map still
            // counts.
            if (xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(
                    connection_, xcb_get_geometry(connection_, window), nullptr)) {
                result.width = geometry->width;
                result.height = geometry->height;
                std::free(geometry);
            }
            return result;
        }
        if (xcb_connection_has_error(connection_)) {
            return std::nullopt;
        }
        siginfo_t ended{};
        // WNOWAIT leaves an ended child unreaped, so that ProcessRun::finish() can still collect
        // its status and usage.
        if (::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            ended.si_pid == child) {
            return std::nullopt;
        }
        const double left = deadline - ProcessRun::now();
        if (left <= 0) {
            return std::nullopt;
        }
        // Short slices, so that a child that dies without a window is noticed.
        ::poll(&server, 1, static_cast<int>(std::min(left * 1000, 50.0)) + 1);
    }
}

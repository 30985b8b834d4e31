// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QRectF>

namespace kit {

// A region of a button that tells the button when the pointer enters and
// leaves it (NSTrackingArea). The notices go to the button that holds the
// area (AppKit's owner, which is always the view itself in this program);
// there is no user information.
//
// Options are numbered as AppKit numbers them; these are the ones honoured.
// An area needs MouseEnteredAndExited to send anything, and one of the
// Active... options says when it is live: MouseEnteredAndExited |
// ActiveAlways (0x81) is live whether or not the window or the application
// is active.
class TrackingArea {
public:
    enum Option : unsigned {
        MouseEnteredAndExited = 0x01,
        ActiveWhenFirstResponder = 0x10,
        ActiveInKeyWindow = 0x20,
        ActiveInActiveApp = 0x40,
        ActiveAlways = 0x80,
    };

    TrackingArea(const QRectF& rect, unsigned options)
        : rect_(rect)
        , options_(options)
    {
    }

    // In the button's own coordinates.
    QRectF rect() const { return rect_; }
    unsigned options() const { return options_; }

    friend bool operator==(const TrackingArea&, const TrackingArea&) = default;

private:
    QRectF rect_;
    unsigned options_;
};

} // namespace kit

// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace kit {

// The main thread's implicit transaction (Core Animation's CATransaction
// without begin and commit). A setting made here holds for every layer
// change on the main thread until the end of the current event-loop turn
// (the moment the loop is about to wait for new events, as Core Animation
// commits before its run loop sleeps) or until flush(); then both settings
// return to their defaults. Code that runs outside an event loop keeps its
// settings until the loop's next turn ends or flush() is called.
//
// Main thread only.
class Transaction {
public:
    static constexpr double defaultAnimationDuration = 0.25;

    // How long an implicit animation started in this transaction lasts, in
    // seconds.
    static double animationDuration();
    static void setAnimationDuration(double seconds);

    // True when property changes in this transaction take effect at once,
    // without an implicit animation.
    static bool disableActions();
    static void setDisableActions(bool disable);

    // Ends the implicit transaction now.
    static void flush();

    Transaction() = delete;
};

} // namespace kit

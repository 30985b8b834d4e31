// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/linux/UniqueFd.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;

// One copy of the window for each user and display. The first copy listens
// on a local socket named after the display, in a folder only its user can
// enter (XDG_RUNTIME_DIR, else a private folder of the user's under the
// temporary folder); a later copy connects, asks it to bring its window to
// the front, and ends once it has answered.
//
// A socket left behind by a copy that was killed refuses the connection: it
// is removed and the new copy takes its place. A copy that does not answer in
// time (stopped, or stuck) keeps its place: the new copy does not run beside
// it, since two copies could remove the same findings at once, and is told so
// (NotAnswering).
//
// The socket is a plain Unix one watched by the event loop: QtNetwork's local
// socket would bring a library and its own (Kerberos, proxy) into every
// start of the window.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        // This is the only copy: it now listens for the next ones.
        First,
        // Another copy has the display and has brought its window forward.
        RaisedOther,
        // Another copy has the display but did not answer in time.
        NotAnswering,
    };

    // How long a later copy waits for the first one's answer.
    static constexpr std::chrono::milliseconds answerTime{3000};

    // The socket for this user on that display, in the runtime folder given
    // (or, when it is empty or not private, a private folder made under the
    // temporary folder). None when no private folder can be had.
    static std::optional<QString> socketPath(const QString& display,
                                             const QString& runtimeDirectory);
    // The display the platform opened, as a name that is the same for every
    // way of writing it (":0.0" and ":0" are one display); none where the
    // platform has no display to share (offscreen, say).
    static std::optional<QString> displayOfPlatform(const QString& platformName,
                                                    const QString& displayOption);

    // onRaise runs on the main thread each time a later copy asks.
    SingleInstance(QString socketPath, std::function<void()> onRaise);
    // Takes the socket away, when this copy listens on it.
    ~SingleInstance() override;

    // Main thread, with the application object made.
    Claim claim(std::chrono::milliseconds timeout = answerTime);

private:
    enum class Asked { Raised, NotAnswering, NoneListening, Stale };
    struct Caller;

    Asked askToRaise(std::chrono::milliseconds timeout) const;
    bool listen();
    void acceptCallers();
    void answer(Caller& caller);

    QString socketPath_;
    std::function<void()> onRaise_;
    platform::UniqueFd listening_;
    std::unique_ptr<QSocketNotifier> callersWaiting_;
    std::vector<std::unique_ptr<Caller>> callers_;
};

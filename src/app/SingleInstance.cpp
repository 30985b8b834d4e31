// SPDX-License-Identifier: Apache-2.0
#include "app/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view raiseRequest = "raise\n";
constexpr std::string_view raisedAnswer = "raised\n";
constexpr int waitingCallers = 8;

// A folder nobody but this user can reach: it is ours, a folder (not a
// link to one) and closed to group and others.
bool isPrivateFolder(const QString& path)
{
    struct stat status {};
    return lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == geteuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

std::optional<QString> privateFolder(const QString& runtimeDirectory)
{
    if (!runtimeDirectory.isEmpty() && isPrivateFolder(runtimeDirectory))
        return runtimeDirectory;
    const QString ours = QDir::tempPath() + QStringLiteral("/wirelurker-scanner-%1").arg(geteuid());
    // Made closed; one that was there already counts only if it is private.
    mkdir(QFile::encodeName(ours).constData(), S_IRWXU);
    if (isPrivateFolder(ours))
        return ours;
    return std::nullopt;
}

// None when the path does not fit a socket address.
std::optional<sockaddr_un> addressOf(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    sockaddr_un address{};
    if (bytes.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return address;
}

platform::UniqueFd unixSocket()
{
    return platform::UniqueFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
}

// Waits for `events` on the socket until the deadline; whether they came.
bool await(int fd, short events, const QDeadlineTimer& deadline)
{
    pollfd watched{fd, events, 0};
    int ready = 0;
    do {
        ready = poll(&watched, 1, static_cast<int>(deadline.remainingTime()));
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (watched.revents & events);
}

bool sendAll(int fd, std::string_view bytes)
{
    return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

} // namespace

// A later copy connected to this one: what it sent so far.
struct SingleInstance::Caller {
    platform::UniqueFd socket;
    std::unique_ptr<QSocketNotifier> readable;
    std::string received;
};

std::optional<QString> SingleInstance::socketPath(const QString& display,
                                                  const QString& runtimeDirectory)
{
    const std::optional<QString> folder = privateFolder(runtimeDirectory);
    if (!folder)
        return std::nullopt;
    // One file name, whatever the display's name holds.
    QString name = display;
    for (QChar& c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && !QStringView(u":._-").contains(c))
            c = u'_';
    }
    return *folder + QStringLiteral("/wirelurker-scanner.") + name;
}

std::optional<QString> SingleInstance::displayOfPlatform(const QString& platformName,
                                                         const QString& displayOption)
{
    if (platformName == u"xcb") {
        QString display = displayOption.isEmpty() ? qEnvironmentVariable("DISPLAY") : displayOption;
        // host:number.screen: every screen of a display is one session.
        const qsizetype colon = display.lastIndexOf(u':');
        const qsizetype dot = display.indexOf(u'.', colon + 1);
        if (colon >= 0 && dot > colon)
            display.truncate(dot);
        return QStringLiteral("x11-") + display;
    }
    if (platformName == u"wayland") {
        const QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
        return QStringLiteral("wayland-") +
               (display.isEmpty() ? QStringLiteral("wayland-0") : display);
    }
    return std::nullopt;
}

SingleInstance::SingleInstance(QString socketPath, std::function<void()> onRaise)
    : socketPath_(std::move(socketPath))
    , onRaise_(std::move(onRaise))
{
}

SingleInstance::~SingleInstance()
{
    if (listening_)
        unlink(QFile::encodeName(socketPath_).constData());
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds timeout)
{
    // Twice: a copy that starts at the same moment may take the name between
    // the first look and the listen.
    for (int attempt = 0; attempt < 2; ++attempt) {
        switch (askToRaise(timeout)) {
        case Asked::Raised:
            return Claim::RaisedOther;
        case Asked::NotAnswering:
            return Claim::NotAnswering;
        case Asked::Stale:
            // Left by a copy that ended without taking it away: nobody listens.
            unlink(QFile::encodeName(socketPath_).constData());
            break;
        case Asked::NoneListening:
            break;
        }
        if (listen())
            return Claim::First;
    }
    return Claim::NotAnswering;
}

SingleInstance::Asked SingleInstance::askToRaise(std::chrono::milliseconds timeout) const
{
    const std::optional<sockaddr_un> address = addressOf(socketPath_);
    const platform::UniqueFd socket = unixSocket();
    if (!address || !socket)
        return Asked::NoneListening;
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) !=
        0) {
        // Refused: a socket file nobody listens on. Would block: a copy that
        // has not taken its callers for a while.
        if (errno == ECONNREFUSED)
            return Asked::Stale;
        return errno == EAGAIN ? Asked::NotAnswering : Asked::NoneListening;
    }
    const QDeadlineTimer deadline(timeout);
    if (!sendAll(socket.get(), raiseRequest))
        return Asked::NotAnswering;
    std::string answer;
    while (answer.size() < raisedAnswer.size() && await(socket.get(), POLLIN, deadline)) {
        char bytes[16];
        const ssize_t got = recv(socket.get(), bytes, sizeof bytes, 0);
        if (got <= 0)
            break;
        answer.append(bytes, static_cast<std::size_t>(got));
    }
    return answer == raisedAnswer ? Asked::Raised : Asked::NotAnswering;
}

bool SingleInstance::listen()
{
    const std::optional<sockaddr_un> address = addressOf(socketPath_);
    platform::UniqueFd socket = unixSocket();
    if (!address || !socket ||
        bind(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0)
        return false;
    if (::listen(socket.get(), waitingCallers) != 0) {
        unlink(address->sun_path);
        return false;
    }
    listening_ = std::move(socket);
    callersWaiting_ = std::make_unique<QSocketNotifier>(listening_.get(), QSocketNotifier::Read);
    connect(callersWaiting_.get(), &QSocketNotifier::activated, this,
            &SingleInstance::acceptCallers);
    return true;
}

void SingleInstance::acceptCallers()
{
    for (;;) {
        platform::UniqueFd socket(
            accept4(listening_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!socket)
            return;
        auto caller = std::make_unique<Caller>();
        caller->readable = std::make_unique<QSocketNotifier>(socket.get(), QSocketNotifier::Read);
        caller->socket = std::move(socket);
        Caller* raw = caller.get();
        connect(caller->readable.get(), &QSocketNotifier::activated, this,
                [this, raw] { answer(*raw); });
        callers_.push_back(std::move(caller));
    }
}

// Reads what the caller sent; once it is a whole request, or anything else,
// answers and lets it go.
void SingleInstance::answer(Caller& caller)
{
    char bytes[16];
    const ssize_t got = recv(caller.socket.get(), bytes, sizeof bytes, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (got > 0)
        caller.received.append(bytes, static_cast<std::size_t>(got));
    const bool whole = caller.received.size() >= raiseRequest.size();
    if (got > 0 && !whole)
        return;
    if (caller.received == raiseRequest) {
        onRaise_();
        sendAll(caller.socket.get(), raisedAnswer);
    }
    // Later, off the notifier's own signal.
    caller.readable->setEnabled(false);
    QMetaObject::invokeMethod(
        this,
        [this, raw = &caller] {
            std::erase_if(callers_, [raw](const auto& held) { return held.get() == raw; });
        },
        Qt::QueuedConnection);
}

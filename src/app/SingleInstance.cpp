#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray raiseRequest = "raise\n";
const QByteArray raisedAnswer = "raised\n";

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

} // namespace

std::optional<QString> SingleInstance::socketPath(const QString& display,
                                                  const QString& runtimeDirectory)
{
    const std::optional<QString> folder = privateFolder(runtimeDirectory);
    if (!folder)
        return std::nullopt;
    QString name = display;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9:._-]")), QStringLiteral("_"));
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
    delete server_.data();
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
            // Left by a copy that ended without closing it: nobody listens.
            QLocalServer::removeServer(socketPath_);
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
    const QDeadlineTimer deadline(timeout);
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
        return socket.error() == QLocalSocket::ConnectionRefusedError ? Asked::Stale
                                                                      : Asked::NoneListening;
    }
    socket.write(raiseRequest);
    QByteArray answer;
    while (!answer.endsWith('\n') && answer.size() <= raisedAnswer.size() &&
           socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
        answer += socket.readAll();
    return answer == raisedAnswer ? Asked::Raised : Asked::NotAnswering;
}

bool SingleInstance::listen()
{
    auto* server = new QLocalServer(QCoreApplication::instance());
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath_)) {
        delete server;
        return false;
    }
    server_ = server;
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::answerNewConnections);
    return true;
}

void SingleInstance::answerNewConnections()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            if (socket->readLine() == raiseRequest) {
                onRaise_();
                socket->write(raisedAnswer);
            }
            socket->disconnectFromServer();
        });
    }
}

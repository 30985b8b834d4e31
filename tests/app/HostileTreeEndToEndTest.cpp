// SPDX-License-Identifier: Apache-2.0
// The real program on a real X server, scanning a home whose applications an
// attacker wrote: beside an infected one, bundles whose ".hidden" is a FIFO
// or leads to the endless zero device, whose Info.plist nests a hundred
// thousand levels deep or holds a key no C string can. The window must still
// reach its result and show what it found.

#include "support/TempTree.h"
#include "support/TestPlists.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <optional>

namespace {

// In window coordinates: the progress view's picture, and the operate button.
const QRect pictureArea(130, 94, 140, 140);
const QPoint buttonCentre(200, 361);

QGuiApplication& screenshots()
{
    static int argc = 1;
    static char name[] = "hostile-tree-e2e";
    static char* argv[] = {name, nullptr};
    static auto* application = new QGuiApplication(argc, argv);
    return *application;
}

// What xdotool printed, or none when it failed.
std::optional<QString> xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// Where the program's window lies once it shows.
std::optional<QRect> windowFrame()
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < 15000) {
        const QString id =
            xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--classname"), QStringLiteral("^wirelurker-scanner$")})
                .value_or(QString())
                .section('\n', 0, 0);
        const QString shell =
            id.isEmpty()
                ? QString()
                : xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id})
                      .value_or(QString());
        const auto value = [&](const char* key) {
            return QRegularExpression(QStringLiteral("^%1=(-?\\d+)$").arg(QLatin1String(key)),
                                      QRegularExpression::MultilineOption)
                .match(shell)
                .captured(1)
                .toInt();
        };
        const QRect frame(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
        if (frame.width() >= 400 && frame.height() >= 400) {
            return frame;
        }
        QThread::msleep(100);
    }
    return std::nullopt;
}

// The warning shield is the only orange-to-red picture the view shows.
bool showsTheWarning(const QRect& frame)
{
    const QImage shot =
        QGuiApplication::primaryScreen()
            ->grabWindow(0, frame.x() + pictureArea.x(), frame.y() + pictureArea.y(),
                         pictureArea.width(), pictureArea.height())
            .toImage();
    int warm = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb p = shot.pixel(x, y);
            warm += qRed(p) > qGreen(p) + 40 && qRed(p) > qBlue(p) + 60 ? 1 : 0;
        }
    }
    return warm > 3000;
}

void plantHostileApplications(const TempTree& tree, const std::string& applications)
{
    const std::string fifo = applications + "/Fifo.app/Contents";
    tree.writeFile(fifo + "/Info.plist", TestPlists::xml({{"CFBundleExecutable", "Fifo"}}));
    tree.writeFile(fifo + "/MacOS/Fifo");
    tree.makeFifo(fifo + "/MacOS/.hidden");
    const std::string zero = applications + "/Zero.app/Contents";
    tree.writeFile(zero + "/Info.plist", TestPlists::xml({{"CFBundleExecutable", "Zero"}}));
    tree.writeFile(zero + "/MacOS/Zero");
    tree.symlink(zero + "/MacOS/.hidden", "/dev/zero");
    tree.writeFile(applications + "/Deep.app/Contents/Info.plist",
                   TestPlists::nestedBinary({{"CFBundleExecutable", "Deep"}}, 100'000));
    tree.writeFile(applications + "/NulKey.app/Contents/Info.plist", TestPlists::nulInUtf16Key());

    const std::string infected = applications + "/Infected.app/Contents";
    tree.writeFile(infected + "/Info.plist", TestPlists::binary({{"CFBundleExecutable", "Game"}}));
    tree.writeFile(infected + "/MacOS/Game");
    tree.writeFile(infected + "/MacOS/Game_");
    tree.writeFile(infected + "/MacOS/.hidden", "Game\nGame_\n");
}

} // namespace

TEST(HostileTreeEndToEnd, TheWindowReachesItsResultPastHostileBundles)
{
    screenshots();
    if (!QGuiApplication::primaryScreen()) {
        GTEST_SKIP() << "no X display";
    }
    TempTree tree;
    plantHostileApplications(tree, "/home/Applications");

    QProcess scanner;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(tree.path("/home")));
    const QTemporaryDir runtime; // for the socket that keeps one copy per display
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    scanner.setProcessEnvironment(environment);
    scanner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    scanner.start(QStringLiteral(WIRELURKER_SCANNER));
    const std::optional<QRect> frame = windowFrame();
    ASSERT_TRUE(frame) << "the window never showed";

    const QPoint at = frame->topLeft() + buttonCentre;
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(at.x()),
                         QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1"),
                         QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")}));
    QElapsedTimer elapsed;
    elapsed.start();
    bool warned = false;
    while (!warned && elapsed.elapsed() < 30000) {
        QThread::msleep(100);
        warned = showsTheWarning(*frame);
    }
    EXPECT_TRUE(warned) << "the scan did not reach its result";
    scanner.kill();
    scanner.waitForFinished();
}

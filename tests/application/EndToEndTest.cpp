// The real program on a real X server: it is started with a temporary home,
// its operate button is clicked with xdotool, and the window is read back
// from screenshots. The scan is this machine's own (it only looks), with
// the findings planted in the temporary home; as root, once more in a
// private mount namespace with a finding in a system folder.

#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>

namespace {

// Where the parts of the window lie, in window coordinates: below the
// 40-point title bar come the content's progress view (100, 24, 200, 200),
// result text (16, 246, 368, 30) and operate button (130, 300, 140, 42).
const QRect pictureArea(130, 94, 140, 140);
const QRect textArea(16, 286, 368, 30);
const QRect buttonArea(130, 340, 140, 42);
const QString windowTitle = QStringLiteral("WireLurker Scanner");

// The one display connection of the test program, for screenshots.
QGuiApplication& display()
{
    static int argc = 1;
    static char name[] = "application-e2e-tests";
    static char* argv[] = {name, nullptr};
    static auto* application = new QGuiApplication(argc, argv);
    return *application;
}

struct Run {
    int exitCode = -1;
    QString output;
};

Run run(const QString& program, const QStringList& arguments, int timeoutMs = 15000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

enum class Picture { Defaults, Good, Warn, Unknown };

const char* nameOf(Picture picture)
{
    switch (picture) {
    case Picture::Defaults:
        return "defaults";
    case Picture::Good:
        return "good";
    case Picture::Warn:
        return "warn";
    case Picture::Unknown:
        break;
    }
    return "unknown";
}

// The three shields differ in colour: grey (with a green magnifier), green,
// and orange to red.
Picture pictureIn(const QImage& window)
{
    int green = 0, warm = 0, grey = 0;
    const QImage area = window.copy(pictureArea);
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            const QRgb p = area.pixel(x, y);
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            if (g > r + 50 && g > b + 30)
                ++green;
            else if (r > g + 40 && r > b + 60)
                ++warm;
            else if (r < 240 && std::abs(r - g) < 16 && std::abs(g - b) < 16 && r > 180)
                ++grey;
        }
    }
    if (warm > 3000)
        return Picture::Warn;
    if (green > 4000)
        return Picture::Good;
    if (grey > 3000 && warm < 100)
        return Picture::Defaults;
    return Picture::Unknown;
}

// The program, started for the test and stopped when the test ends.
class Scanner {
public:
    Scanner(const QString& home, const QStringList& command)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(command.front(), command.mid(1));
    }
    ~Scanner()
    {
        process_.kill();
        process_.waitForFinished();
    }
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    // Waits for the window; false when it never shows.
    bool windowShown()
    {
        if (!process_.waitForStarted())
            return false;
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < 15000) {
            const Run search =
                run(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--name"), QStringLiteral("^%1$").arg(windowTitle)});
            const QString id = search.output.split('\n', Qt::SkipEmptyParts).value(0);
            if (search.exitCode == 0 && !id.isEmpty() && readGeometry(id))
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    QImage screenshot() const
    {
        display();
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, frame_.x(), frame_.y(), frame_.width(), frame_.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    bool clickOperateButton() const
    {
        const QPoint at = frame_.topLeft() + buttonArea.center();
        return run(QStringLiteral("xdotool"),
                   // (--sync would wait for ever when the pointer is already there.)
                   // The pointer leaves afterwards, so that no hover look is read back.
                   {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                    QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("mousemove"),
                    QStringLiteral("0"), QStringLiteral("0")})
                   .exitCode == 0;
    }

    // Screenshots until the progress view shows the picture; the last one.
    std::optional<QImage> waitForPicture(Picture picture, int timeoutMs = 20000) const
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < timeoutMs) {
            QImage shot = screenshot();
            if (pictureIn(shot) == picture) {
                // The rest of the window follows in the same turn of its
                // event loop; one more frame makes sure it is drawn.
                QThread::msleep(200);
                return screenshot();
            }
            QThread::msleep(100);
        }
        return std::nullopt;
    }

    QRect frame() const { return frame_; }

private:
    bool readGeometry(const QString& id)
    {
        const Run geometry = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                                             QStringLiteral("--shell"), id});
        const auto value = [&](const char* key) {
            const QRegularExpression line(QStringLiteral("^%1=(-?\\d+)$").arg(QLatin1String(key)),
                                          QRegularExpression::MultilineOption);
            return line.match(geometry.output).captured(1).toInt();
        };
        frame_ = QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
        return geometry.exitCode == 0 && frame_.width() >= 400 && frame_.height() >= 400;
    }

    QProcess process_;
    QRect frame_;
};

QString scannerProgram()
{
    return QStringLiteral(WIRELURKER_SCANNER);
}

class EndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        display();
        if (!QGuiApplication::primaryScreen())
            GTEST_SKIP() << "no X display";
    }

    // HOME for the program: a folder of the temporary tree.
    QString homeIn(const TempTree& tree, const std::string& macPath = "/home") const
    {
        tree.makeDirectory(macPath);
        return QString::fromStdString(tree.path(macPath));
    }
};

bool sameArea(const QImage& a, const QImage& b, QRect area)
{
    return a.copy(area) == b.copy(area);
}

} // namespace

TEST_F(EndToEnd, AnEmptyHomeScansToTheGoodPicture)
{
    TempTree tree;
    Scanner scanner(homeIn(tree), {scannerProgram()});
    ASSERT_TRUE(scanner.windowShown());
    ASSERT_TRUE(scanner.waitForPicture(Picture::Defaults, 5000)) << "not ready at start";

    ASSERT_TRUE(scanner.clickOperateButton());
    const auto done = scanner.waitForPicture(Picture::Good);
    ASSERT_TRUE(done) << "ended on " << nameOf(pictureIn(scanner.screenshot()));
}

TEST_F(EndToEnd, APlantedCacheFolderScansToWarnAndASecondClickRemovesIt)
{
    TempTree tree;
    const QString home = homeIn(tree);
    tree.makeDirectory("/home/Library/Caches/com.maiyadi.appinstaller");
    tree.writeFile("/home/Library/Caches/com.maiyadi.appinstaller/cache.db", "x");

    Scanner scanner(home, {scannerProgram()});
    ASSERT_TRUE(scanner.windowShown());
    const auto start = scanner.waitForPicture(Picture::Defaults, 5000);
    ASSERT_TRUE(start);

    ASSERT_TRUE(scanner.clickOperateButton());
    const auto found = scanner.waitForPicture(Picture::Warn);
    ASSERT_TRUE(found) << "ended on " << nameOf(pictureIn(scanner.screenshot()));
    EXPECT_FALSE(sameArea(*start, *found, buttonArea)) << "the button still asks to scan";
    EXPECT_TRUE(tree.exists("/home/Library/Caches/com.maiyadi.appinstaller"));

    ASSERT_TRUE(scanner.clickOperateButton());
    const auto ready = scanner.waitForPicture(Picture::Defaults);
    ASSERT_TRUE(ready) << "ended on " << nameOf(pictureIn(scanner.screenshot()));
    EXPECT_FALSE(tree.exists("/home/Library/Caches/com.maiyadi.appinstaller"));
    EXPECT_TRUE(tree.exists("/home/Library/Caches"));
    // Ready again: the button and the picture as at the start, and the text
    // is the success message, not the start's.
    EXPECT_TRUE(sameArea(*start, *ready, buttonArea));
    EXPECT_TRUE(sameArea(*start, *ready, pictureArea));
    EXPECT_FALSE(sameArea(*start, *ready, textArea));
}

TEST_F(EndToEnd, AsRootAFindingInASystemFolderIsRemovedInAPrivateMountNamespace)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root";
    if (run(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}).exitCode !=
        0)
        GTEST_SKIP() << "private mount namespaces are not permitted here";

    TempTree tree;
    const QString home = homeIn(tree);
    tree.makeDirectory("/usr-local/machook");
    tree.writeFile("/usr-local/machook/machook", "x");
    const QString usrLocal = QString::fromStdString(tree.path("/usr-local"));
    const bool machineHasIt = std::filesystem::exists("/usr/local/machook");

    // The bind mount lives and dies with the namespace: this machine's own
    // /usr/local never sees it.
    Scanner scanner(home, {QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("--"),
                           QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                           QStringLiteral("mount --bind \"$1\" /usr/local && exec \"$2\""),
                           QStringLiteral("sh"), usrLocal, scannerProgram()});
    ASSERT_TRUE(scanner.windowShown());
    ASSERT_TRUE(scanner.waitForPicture(Picture::Defaults, 5000));

    ASSERT_TRUE(scanner.clickOperateButton());
    ASSERT_TRUE(scanner.waitForPicture(Picture::Warn))
        << "ended on " << nameOf(pictureIn(scanner.screenshot()));
    ASSERT_TRUE(scanner.clickOperateButton());
    ASSERT_TRUE(scanner.waitForPicture(Picture::Defaults))
        << "ended on " << nameOf(pictureIn(scanner.screenshot()));
    EXPECT_FALSE(tree.exists("/usr-local/machook"));
    EXPECT_EQ(std::filesystem::exists("/usr/local/machook"), machineHasIt);
}

// SPDX-License-Identifier: Apache-2.0
// The real program on a real X server: it is started with a temporary home,
// its operate button is clicked with xdotool, and the window is read back
// from screenshots. The scan is this machine's own (it only looks), with
// the findings planted in the temporary home; as root, once more in a
// private mount namespace with a finding in a system folder. Then the window
// as a desktop treats it, bare and under a window manager (openbox): its one
// size, drags, keys, corners and where it opens at twice the pixel density.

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
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Where the parts of the window lie, in window coordinates: below the
// 40-point title bar come the content's progress view (100, 24, 200, 200),
// result text (16, 246, 368, 30) and operate button (130, 300, 140, 42).
const QRect pictureArea(130, 94, 140, 140);
const QRect textArea(16, 286, 368, 30);
const QRect buttonArea(130, 340, 140, 42);
// The window's class, whatever language its title is in.
const QString windowClass = QStringLiteral("^wirelurker-scanner$");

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
    Scanner(const QString& home, const QStringList& command,
            const QStringList& extraEnvironment = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        // The socket that keeps one copy per display goes in a folder of the
        // test's own, unless the test gives one.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        for (const QString& setting : extraEnvironment)
            environment.insert(setting.section('=', 0, 0), setting.section('=', 1));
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
        while (elapsed.elapsed() < 15000 && process_.state() == QProcess::Running) {
            const Run search = run(QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--classname"), windowClass});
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
    QString windowId() const { return id_; }
    // Where the window is now.
    QRect frameNow()
    {
        readGeometry(id_);
        return frame_;
    }
    qint64 processId() const { return process_.processId(); }
    bool isRunning() const { return process_.state() == QProcess::Running; }
    // Ends it at once, as a crash would: nothing of its own runs on the way.
    void killNow()
    {
        process_.kill();
        process_.waitForFinished();
    }
    // Waits for the program to end; its exit status, or none.
    std::optional<int> exitStatusWithin(int timeoutMs)
    {
        if (!process_.waitForFinished(timeoutMs) || process_.exitStatus() != QProcess::NormalExit)
            return std::nullopt;
        return process_.exitCode();
    }

private:
    bool readGeometry(const QString& id)
    {
        id_ = id;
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

    QTemporaryDir runtime_; // closed to others, as a runtime folder is
    QProcess process_;
    QRect frame_;
    QString id_;
};

QString scannerProgram()
{
    return QStringLiteral(WIRELURKER_SCANNER);
}

bool xdotool(const QStringList& arguments)
{
    return run(QStringLiteral("xdotool"), arguments).exitCode == 0;
}

QStringList at(QPoint p)
{
    return {QString::number(p.x()), QString::number(p.y())};
}

// The press, a few steps of the pointer and the release, as a hand drags.
bool dragBy(QPoint from, QPoint by)
{
    QStringList steps = QStringList{QStringLiteral("mousemove")} + at(from);
    steps << QStringLiteral("mousedown") << QStringLiteral("1");
    for (int i = 1; i <= 4; ++i) {
        steps << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove")
              << at(from + by * i / 4);
    }
    steps << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mouseup")
          << QStringLiteral("1") << QStringLiteral("sleep") << QStringLiteral("0.2");
    return xdotool(steps);
}

xcb_connection_t* x11()
{
    display();
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t atom(const char* name)
{
    xcb_connection_t* c = x11();
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return found;
}

// The atoms of a window's property, by name.
std::vector<std::string> atomNames(xcb_window_t window, const char* property)
{
    xcb_connection_t* c = x11();
    std::vector<std::string> names;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom(property), XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (!reply)
        return names;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    const int count = xcb_get_property_value_length(reply) / 4;
    for (int i = 0; i < count; ++i) {
        xcb_get_atom_name_reply_t* name =
            xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr);
        if (name) {
            names.emplace_back(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name));
            std::free(name);
        }
    }
    std::free(reply);
    return names;
}

xcb_window_t rootWindow()
{
    return xcb_setup_roots_iterator(xcb_get_setup(x11())).data->root;
}

// What a pager or a key binding sends the window manager.
void askForFullscreen(xcb_window_t window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("_NET_WM_STATE");
    message.data.data32[0] = 1; // add
    message.data.data32[1] = atom("_NET_WM_STATE_FULLSCREEN");
    message.data.data32[3] = 1; // from an application
    xcb_send_event(x11(), 0, rootWindow(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(x11());
}

// The sizes the X server gives a window, as it gives them: a connection of
// the test's own receives the window's configure events, which the test's Qt
// connection would take for itself.
class SizeWatch {
public:
    explicit SizeWatch(xcb_window_t window)
        : connection_(xcb_connect(nullptr, nullptr))
    {
        const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &events);
        // A round trip: the events are selected before anything is asked of
        // the window.
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    ~SizeWatch() { xcb_disconnect(connection_); }
    SizeWatch(const SizeWatch&) = delete;
    SizeWatch& operator=(const SizeWatch&) = delete;

    // Waits for the answer to what was asked of the window since the watch
    // began: the first size it is given that is its size again, whether the
    // window manager kept it or the program put it back. False when none came.
    bool givenAgain(QSize size, int timeoutMs = 5000)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < timeoutMs) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const bool again =
                    (event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY &&
                    sizeOf(*reinterpret_cast<xcb_configure_notify_event_t*>(event)) == size;
                std::free(event);
                if (again)
                    return true;
            }
            pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
            poll(&readable, 1,
                 static_cast<int>(std::max<qint64>(0, timeoutMs - elapsed.elapsed())));
        }
        return false;
    }

private:
    static QSize sizeOf(const xcb_configure_notify_event_t& configured)
    {
        return QSize(configured.width, configured.height);
    }

    xcb_connection_t* connection_;
};

// openbox on the test's display for as long as it lives, with its settings
// and cache in a folder of its own.
class WindowManager {
public:
    explicit WindowManager(const TempTree& tree)
    {
        tree.makeDirectory("/openbox");
        const QString home = QString::fromStdString(tree.path("/openbox"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            environment.insert(QString::fromLatin1(name), home);
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    }
    ~WindowManager()
    {
        process_.terminate();
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Waits until it manages the screen: it names itself on the root window.
    bool running()
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < 10000 && process_.state() != QProcess::NotRunning) {
            if (!atomNames(rootWindow(), "_NET_SUPPORTED").empty())
                return true;
            QThread::msleep(50);
        }
        return false;
    }

private:
    QProcess process_;
};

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

// One size, whatever a window manager or a tool asks: bare, the server does
// as it is told and the program puts its size back; under openbox, the
// window manager offers no resizing at all.
TEST_F(EndToEnd, TheWindowKeepsItsOneSizeBareAndUnderAWindowManager)
{
    for (const bool managed : {false, true}) {
        TempTree tree;
        std::optional<WindowManager> manager;
        if (managed) {
            manager.emplace(tree);
            ASSERT_TRUE(manager->running()) << "openbox did not start";
        }
        Scanner scanner(homeIn(tree), {scannerProgram()});
        ASSERT_TRUE(scanner.windowShown()) << managed;
        const QSize size = scanner.frame().size();
        EXPECT_EQ(size, QSize(400, 420)) << managed;
        if (managed) {
            const std::vector<std::string> actions =
                atomNames(scanner.windowId().toUInt(), "_NET_WM_ALLOWED_ACTIONS");
            EXPECT_FALSE(actions.empty());
            for (const char* offered : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                        "_NET_WM_ACTION_MAXIMIZE_VERT"})
                EXPECT_EQ(std::count(actions.begin(), actions.end(), offered), 0) << offered;
            // openbox offers fullscreen to every window, sized or not: asked
            // for, the window goes back to its size.
            SizeWatch fullscreen(scanner.windowId().toUInt());
            askForFullscreen(scanner.windowId().toUInt());
            EXPECT_TRUE(fullscreen.givenAgain(size)) << "fullscreen";
            EXPECT_EQ(scanner.frameNow().size(), size) << "fullscreen";
        }
        SizeWatch resized(scanner.windowId().toUInt());
        ASSERT_TRUE(xdotool({QStringLiteral("windowsize"), scanner.windowId(),
                             QStringLiteral("700"), QStringLiteral("600")}));
        EXPECT_TRUE(resized.givenAgain(size)) << (managed ? "under openbox" : "bare");
        EXPECT_EQ(scanner.frameNow().size(), size) << (managed ? "under openbox" : "bare");
    }
}

// A press on the operate button stays the button's: dragged off, it neither
// moves the window nor presses the button. From the background it moves it.
TEST_F(EndToEnd, UnderAWindowManagerADragFromTheButtonLeavesTheWindowWhereItIs)
{
    TempTree tree;
    WindowManager manager(tree);
    ASSERT_TRUE(manager.running());
    Scanner scanner(homeIn(tree), {scannerProgram()});
    ASSERT_TRUE(scanner.windowShown());
    ASSERT_TRUE(scanner.waitForPicture(Picture::Defaults, 5000));
    const QRect start = scanner.frameNow();

    ASSERT_TRUE(dragBy(start.topLeft() + buttonArea.center(), QPoint(160, 90)));
    EXPECT_EQ(scanner.frameNow(), start);
    EXPECT_EQ(pictureIn(scanner.screenshot()), Picture::Defaults)
        << "the release off it pressed it";

    // The window follows the pointer from the drag's first step on: three
    // of its four steps.
    const QPoint by(-40, 60);
    ASSERT_TRUE(dragBy(start.topLeft() + QPoint(40, 200), by));
    const QPoint moved = scanner.frameNow().topLeft() - start.topLeft();
    EXPECT_LE((moved - by * 3 / 4).manhattanLength(), 3) << moved.x() << "," << moved.y();
}

// Return presses the operate button; Ctrl+W closes the window and with it the
// program, Ctrl+Q quits it.
TEST_F(EndToEnd, UnderAWindowManagerReturnScansAndTheCloseAndQuitKeysEndTheProgram)
{
    TempTree tree;
    WindowManager manager(tree);
    ASSERT_TRUE(manager.running());
    for (const char* ending : {"ctrl+w", "ctrl+q"}) {
        Scanner scanner(homeIn(tree), {scannerProgram()});
        ASSERT_TRUE(scanner.windowShown());
        ASSERT_TRUE(scanner.waitForPicture(Picture::Defaults, 5000));
        ASSERT_TRUE(xdotool(
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), scanner.windowId()}));
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        ASSERT_TRUE(scanner.waitForPicture(Picture::Good)) << "Return scanned nothing";

        ASSERT_TRUE(xdotool({QStringLiteral("key"), QString::fromLatin1(ending)}));
        EXPECT_EQ(scanner.exitStatusWithin(5000), 0) << ending;
    }
}

// Without a compositor the window is shaped: the corners outside its rounded
// top show the desktop, not black; its hairline edge shows against a white
// desktop.
TEST_F(EndToEnd, WithoutACompositorTheCornersShowTheDesktopAndTheEdgeShows)
{
    TempTree tree;
    // A white desktop: the root window's own background.
    xcb_connection_t* c = x11();
    const std::uint32_t white = xcb_setup_roots_iterator(xcb_get_setup(c)).data->white_pixel;
    xcb_change_window_attributes(c, rootWindow(), XCB_CW_BACK_PIXEL, &white);
    xcb_clear_area(c, 0, rootWindow(), 0, 0, 0, 0);
    xcb_flush(c);

    Scanner scanner(homeIn(tree), {scannerProgram()});
    ASSERT_TRUE(scanner.windowShown());
    ASSERT_TRUE(scanner.waitForPicture(Picture::Defaults, 5000));
    const QImage shot = scanner.screenshot();
    EXPECT_EQ(shot.pixel(0, 0), qRgb(255, 255, 255)) << "a black corner";
    EXPECT_EQ(shot.pixel(399, 0), qRgb(255, 255, 255));
    // The edge, darker than the near-white title bar and background inside it.
    for (const QPoint p : {QPoint(200, 0), QPoint(0, 200), QPoint(399, 200), QPoint(200, 419)}) {
        EXPECT_LT(qGray(shot.pixel(p)), 225) << p.x() << "," << p.y();
        EXPECT_GT(qGray(shot.pixel(p)), 150) << p.x() << "," << p.y();
    }
    EXPECT_GT(qGray(shot.pixel(200, 2)), 245);
    EXPECT_GT(qGray(shot.pixel(2, 200)), 245);
}

// At twice the pixel density a 400 x 420 window is taller than these screens'
// 400 points: it opens at their top, title bar and all, bare and managed.
TEST_F(EndToEnd, AtScaleTwoTheWindowOpensWithItsTitleBarOnScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const bool managed : {false, true}) {
        TempTree tree;
        std::optional<WindowManager> manager;
        if (managed) {
            manager.emplace(tree);
            ASSERT_TRUE(manager->running());
        }
        Scanner scanner(homeIn(tree), {scannerProgram()}, {QStringLiteral("QT_SCALE_FACTOR=2")});
        ASSERT_TRUE(scanner.windowShown());
        const QRect frame = scanner.frame();
        EXPECT_EQ(frame.size(), QSize(800, 840));
        EXPECT_EQ(frame.top(), screen.top()) << (managed ? "under openbox" : "bare");
        EXPECT_GE(frame.left(), screen.left());
        EXPECT_LE(frame.right(), screen.right());
    }
}

// The visible windows of the program, by id.
QStringList visibleScannerWindows()
{
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                QStringLiteral("--classname"), windowClass})
        .output.split('\n', Qt::SkipEmptyParts);
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// One copy for each user and display, as reopening the application does on
// the Mac: under openbox, a second launch brings the first copy's window back
// from miniaturised and to the front, and ends; a copy that was killed does
// not keep the next from starting; one that is stopped keeps its window and
// the second neither hangs nor runs beside it.
TEST_F(EndToEnd, ASecondLaunchBringsTheFirstWindowForwardAndEnds)
{
    TempTree tree;
    WindowManager manager(tree);
    ASSERT_TRUE(manager.running()) << "openbox did not start";
    tree.makeDirectory("/runtime");
    const std::string runtime = tree.path("/runtime");
    ASSERT_EQ(chmod(runtime.c_str(), S_IRWXU), 0);
    const QStringList environment{QStringLiteral("XDG_RUNTIME_DIR=") +
                                  QString::fromStdString(runtime)};
    const QString home = homeIn(tree);

    {
        Scanner first(home, {scannerProgram()}, environment);
        ASSERT_TRUE(first.windowShown());
        ASSERT_TRUE(xdotool({QStringLiteral("windowminimize"), first.windowId()}));
        ASSERT_TRUE(waitUntil([] { return visibleScannerWindows().isEmpty(); }))
            << "the window was not miniaturised";

        Scanner second(home, {scannerProgram()}, environment);
        EXPECT_EQ(second.exitStatusWithin(10000), 0);
        EXPECT_TRUE(waitUntil([] { return visibleScannerWindows().size() == 1; }))
            << visibleScannerWindows().join(u' ').toStdString();
        EXPECT_EQ(visibleScannerWindows().value(0), first.windowId());
        EXPECT_TRUE(waitUntil([&] {
            return run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")})
                       .output.trimmed() == first.windowId();
        })) << "the first window is not the active one";

        // Stopped, it cannot answer: the second copy says so within its wait
        // and ends, and the first window is still there once it goes on.
        ASSERT_EQ(kill(static_cast<pid_t>(first.processId()), SIGSTOP), 0);
        QElapsedTimer waited;
        waited.start();
        Scanner third(home, {scannerProgram()}, environment);
        EXPECT_EQ(third.exitStatusWithin(10000), 2);
        // Its wait for the answer, and no more.
        EXPECT_GE(waited.elapsed(), 3000);
        EXPECT_LT(waited.elapsed(), 8000);
        ASSERT_EQ(kill(static_cast<pid_t>(first.processId()), SIGCONT), 0);
        EXPECT_EQ(first.exitStatusWithin(200), std::nullopt);
        EXPECT_TRUE(first.isRunning()) << "the first copy ended";
        EXPECT_EQ(visibleScannerWindows(), QStringList{first.windowId()});

        // Killed, it leaves its socket behind.
        first.killNow();
    }
    ASSERT_FALSE(QDir(QString::fromStdString(runtime)).isEmpty(QDir::System))
        << "the killed copy left no socket: nothing stale to test";
    Scanner next(home, {scannerProgram()}, environment);
    ASSERT_TRUE(next.windowShown()) << "a stale socket kept the next copy from starting";
    EXPECT_EQ(next.exitStatusWithin(500), std::nullopt);
}

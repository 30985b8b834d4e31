// SPDX-License-Identifier: Apache-2.0
// The window's removal of a root-owned finding, as a plain user meets it: the
// real program, run by polkit-sandbox as that user against a real polkit, on
// a real X server, clicked with xdotool; pkttyagent stands for the user at the
// administrator dialog. The finding lies in a folder of the test's own, bound
// over /usr/local in the sandbox.

#include "support/TempTree.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>

#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <utility>

namespace {

constexpr int skipped = 77;
const QString password = QStringLiteral("s3cret-admin");
// In window coordinates, below the 40-point title bar: the progress view's
// picture and the operate button.
const QRect pictureArea(130, 94, 140, 140);
const QRect buttonArea(130, 340, 140, 42);

QGuiApplication& display()
{
    static int argc = 1;
    static char name[] = "application-polkit-e2e-tests";
    static char* argv[] = {name, nullptr};
    static auto* application = new QGuiApplication(argc, argv);
    return *application;
}

QString output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return process.exitCode() == 0 ? QString::fromLocal8Bit(process.readAllStandardOutput())
                                   : QString();
}

bool waitFor(const std::function<bool()>& done, int timeoutMs = 30000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < timeoutMs) {
        if (done()) {
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

// The shield of found findings is orange to red; the start's is grey.
bool showsWarning(const QImage& window)
{
    int warm = 0;
    const QImage area = window.copy(pictureArea);
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            const QRgb p = area.pixel(x, y);
            warm += qRed(p) > qGreen(p) + 40 && qRed(p) > qBlue(p) + 60;
        }
    }
    return warm > 3000;
}

class PolkitEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        if (!isTheMachinesRoot()) {
            GTEST_SKIP() << "needs the machine's root to make a machine of its own";
        }
        display();
        if (!QGuiApplication::primaryScreen()) {
            GTEST_SKIP() << "no X display";
        }
        machine.writeFile("/usr/local/machook/machook", "payload");
    }
    void TearDown() override
    {
        sandbox.terminate();
        if (!sandbox.waitForFinished(10000)) {
            sandbox.kill();
            sandbox.waitForFinished();
        }
    }

    // The program as the plain user; false when its window never shows.
    bool start(const QString& answer)
    {
        sandbox.setProcessChannelMode(QProcess::ForwardedChannels);
        sandbox.start(QStringLiteral(WIRELURKER_POLKIT_SANDBOX),
                      {QStringLiteral("--policy"), QStringLiteral(WIRELURKER_BUILD_TREE_POLICY),
                       QStringLiteral("--password"), password, QStringLiteral("--answer"), answer,
                       QStringLiteral("--transcript"), QString::fromStdString(transcriptPath),
                       QStringLiteral("--bind"),
                       QString::fromStdString(machine.path("/usr/local")) + ":/usr/local",
                       QStringLiteral("--"), QStringLiteral(WIRELURKER_SCANNER)});
        return waitFor([&] {
                   if (sandbox.state() == QProcess::NotRunning) {
                       return true;
                   }
                   const QString id =
                       output(QStringLiteral("xdotool"),
                              {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--classname"),
                               QStringLiteral("^wirelurker-scanner$")})
                           .section('\n', 0, 0);
                   return !id.isEmpty() && readGeometry(id);
               }) &&
               sandbox.state() != QProcess::NotRunning;
    }
    bool sandboxSkipped() const
    {
        return sandbox.state() == QProcess::NotRunning && sandbox.exitCode() == skipped;
    }

    QImage screenshot() const
    {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // Clicks the operate button; the pointer leaves afterwards, so that no
    // hover look is read back.
    void click() const
    {
        const QPoint at = frame.topLeft() + buttonArea.center();
        output(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("mousemove"),
                QStringLiteral("0"), QStringLiteral("0")});
    }
    std::string transcript() const
    {
        std::ifstream in(transcriptPath);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    int dialogs() const
    {
        const std::string shown = transcript();
        int count = 0;
        for (auto at = shown.find("AUTHENTICATING FOR"); at != std::string::npos;
             at = shown.find("AUTHENTICATING FOR", at + 1)) {
            ++count;
        }
        return count;
    }
    // Scans, and waits for the found state; its look, or a null image.
    QImage scanToFound()
    {
        click();
        // The button follows the picture in the same turn of the event loop:
        // found is when a shot with the warning is drawn again unchanged.
        QImage found;
        QImage before;
        waitFor([&] {
            before = std::exchange(found, screenshot());
            return showsWarning(found) && found == before;
        });
        return showsWarning(found) && found == before ? found : QImage();
    }

    TempTree machine;
    TempTree work;
    const std::string transcriptPath = work.path("/transcript");
    QProcess sandbox;
    QRect frame;

private:
    bool readGeometry(const QString& id)
    {
        const QString geometry =
            output(QStringLiteral("xdotool"),
                   {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
        const auto value = [&](const char* key) {
            const QRegularExpression line(QStringLiteral("^%1=(-?\\d+)$").arg(QLatin1String(key)),
                                          QRegularExpression::MultilineOption);
            return line.match(geometry).captured(1).toInt();
        };
        frame = QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
        return frame.width() >= 400 && frame.height() >= 400;
    }
};

} // namespace

// And the dialog granted once serves the next removal of the same run too.
TEST_F(PolkitEndToEnd, TheRightPasswordRemovesTheFindingAndTheNextRemovalAsksNoMore)
{
    const bool shown = start(password);
    if (sandboxSkipped()) {
        GTEST_SKIP() << "no namespaces here";
    }
    ASSERT_TRUE(shown);
    ASSERT_FALSE(scanToFound().isNull());
    click();
    ASSERT_TRUE(waitFor([&] { return !machine.exists("/usr/local/machook"); }));
    ASSERT_TRUE(waitFor([&] { return !showsWarning(screenshot()); }));
    EXPECT_EQ(dialogs(), 1) << transcript();

    machine.writeFile("/usr/local/machook/machook", "again");
    ASSERT_FALSE(scanToFound().isNull());
    click();
    EXPECT_TRUE(waitFor([&] { return !machine.exists("/usr/local/machook"); }));
    EXPECT_TRUE(waitFor([&] { return !showsWarning(screenshot()); }));
    EXPECT_EQ(dialogs(), 1) << transcript();
}

// A refused dialog ends the removal: the window stays found, its button
// ready for another try, and the finding is where it was.
TEST_F(PolkitEndToEnd, AWrongPasswordLeavesTheWindowFoundAndTheFindingWhereItWas)
{
    const bool shown = start(QStringLiteral("not-the-password"));
    if (sandboxSkipped()) {
        GTEST_SKIP() << "no namespaces here";
    }
    ASSERT_TRUE(shown);
    const QImage found = scanToFound();
    ASSERT_FALSE(found.isNull());
    click();
    ASSERT_TRUE(waitFor([&] {
        return transcript().find("AUTHENTICATION FAILED") != std::string::npos;
    })) << transcript();
    // Back to the found state's very look once the removal has given up.
    EXPECT_TRUE(waitFor([&] {
        const QImage now = screenshot();
        return now.copy(buttonArea) == found.copy(buttonArea) &&
               now.copy(pictureArea) == found.copy(pictureArea);
    }));
    EXPECT_TRUE(machine.exists("/usr/local/machook/machook"));
    EXPECT_EQ(dialogs(), 1);
}

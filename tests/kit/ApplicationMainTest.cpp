// SPDX-License-Identifier: Apache-2.0
// The application main function: it loads the interface, wakes every object
// that asks for it, shows the window, runs the loop and returns its status;
// and reopening the application.

#include "kit/ApplicationMain.h"
#include "kit/Application.h"
#include "kit/ApplicationDelegate.h"
#include "kit/GlobalQueue.h"
#include "kit/Interface.h"
#include "kit/NibObject.h"
#include "kit/Window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Runs the real application main function on Qt's offscreen platform and judges it by the order in
// which things happen. run() passes a loader that builds the objects; the test classes write their
// events into this shared journal, which each test clears first and reads after the loop has
// returned. Steps that need a running loop are queued in the loader with a zero timer, and
// QCoreApplication::exit() ends the loop with a chosen status.
std::vector<std::string> journal;

class AwakeView : public QWidget, public kit::NibObject {
public:
    explicit AwakeView(QWidget* parent)
        : QWidget(parent)
    {
    }
    void awakeFromNib() override { journal.push_back("view awake"); }
};

class AwakeWindow : public QWidget, public kit::NibObject {
public:
    void awakeFromNib() override { journal.push_back("window awake"); }
    ~AwakeWindow() override { journal.push_back("window destroyed"); }
};

// Not a QObject: woken because it was handed to the interface.
class Delegate : public kit::ApplicationDelegate, public kit::NibObject {
public:
    void awakeFromNib() override { journal.push_back("delegate awake"); }
    void applicationDidFinishLaunching(QApplication&) override
    {
        // Only the first test sets window. In the others it stays null and this records "hidden",
        // which they do not look at.
        journal.push_back(window && window->isVisible() ? "launched, window shown"
                                                        : "launched, window hidden");
    }
    void applicationWillTerminate(QApplication&) override { journal.push_back("terminating"); }
    bool applicationShouldHandleReopen(QApplication&, bool hasVisibleWindows) override
    {
        journal.push_back(hasVisibleWindows ? "reopen, visible" : "reopen, none visible");
        return agreeToReopen;
    }
    ~Delegate() override
    {
        // The flag is read at the moment of destruction, so the entry tells whether the background
        // task was waited for.
        journal.push_back(backgroundTaskFinished ? "delegate destroyed after its task"
                                                 : "delegate destroyed before its task");
    }

    QWidget* window = nullptr;
    bool agreeToReopen = true;
    // Atomic because the background task writes it while the object belongs to the main thread.
    std::atomic<bool> backgroundTaskFinished = false;
};

int run(const kit::InterfaceLoader& loader)
{
    // Writable arrays, because argv takes char* and Qt removes the options it consumes from the
    // list. The count of 3 leaves out the closing null.
    static char name[] = "wirelurker-scanner";
    static char platform[] = "-platform";
    static char offscreen[] = "offscreen";
    char* argv[] = {name, platform, offscreen, nullptr};
    return kit::applicationMain(3, argv, loader);
}

} // namespace

TEST(ApplicationMain, LoadsWakesShowsRunsAndReturnsTheLoopStatus)
{
    journal.clear();
    QStringList arguments;
    bool aPlainObjectWasWoken = false;
    const int status = run([&](kit::Interface& nib) {
        arguments = QCoreApplication::arguments();
        auto* window = nib.add(std::make_unique<AwakeWindow>());
        // Never handed to the interface itself, so it is woken only if the window's children are
        // searched at every depth. The widget between them is a plain one.
        new AwakeView(new QWidget(window)); // a view inside a view inside the window
        nib.add(std::make_unique<QObject>());
        auto* delegate = nib.add(std::make_unique<Delegate>());
        delegate->window = window;
        nib.setMainWindow(window);
        nib.setApplicationDelegate(delegate);
        // Three objects can be woken: the window, the nested view and the delegate. The plain
        // QObject and the plain QWidget are no NibObjects, so any other count is wrong.
        aPlainObjectWasWoken = nib.nibObjects().size() != 3;

        // Still running when the loop ends: the objects must wait for it.
        kit::GlobalQueue::async([delegate] {
            // Much longer than the loop lasts, as the timer below ends it on its first turn.
            QThread::msleep(100);
            delegate->backgroundTaskFinished = true;
        });
        QTimer::singleShot(0, [] {
            journal.push_back(kit::Application::mainWindow() ? "running" : "no main window");
            // A status that is neither success nor a common error, so that finding it again shows
            // it was passed through.
            QCoreApplication::exit(7);
        });
    });

    EXPECT_EQ(status, 7);
    EXPECT_EQ(arguments, (QStringList{"wirelurker-scanner"})); // Qt took its own option
    EXPECT_FALSE(aPlainObjectWasWoken);
    // The delegate goes before the window, the reverse of the order in which they were added, and
    // both go after "terminating".
    const std::vector<std::string> expected{
        "window awake",
        "view awake",
        "delegate awake",
        "launched, window shown",
        "running",
        "terminating",
        "delegate destroyed after its task",
        "window destroyed",
    };
    EXPECT_EQ(journal, expected);
    // The interface can be reached globally only during the run; afterwards nothing may point to
    // the destroyed objects.
    EXPECT_EQ(kit::Application::mainInterface(), nullptr);
}

TEST(ApplicationMain, ReopenAsksTheDelegateAndShowsTheWindowWhenItAgrees)
{
    journal.clear();
    // Both start with the value that the checks below reject, so a callback that never ran fails
    // the test.
    bool shownAfterReopen = false, shownAfterRefusal = true;
    run([&](kit::Interface& nib) {
        auto* window = nib.add(std::make_unique<QWidget>());
        auto* delegate = nib.add(std::make_unique<Delegate>());
        nib.setMainWindow(window);
        nib.setApplicationDelegate(delegate);
        // window and delegate are copied because the loader has returned by the time the timer
        // fires. The references are to the test's own variables, which outlast run().
        QTimer::singleShot(0, [&, window, delegate] {
            kit::Application::reopen(); // visible
            window->hide();
            // The window is hidden and the delegate refuses, so this reopen must leave it hidden.
            // The next one, with consent, must show it.
            delegate->agreeToReopen = false;
            kit::Application::reopen();
            shownAfterRefusal = window->isVisible();
            delegate->agreeToReopen = true;
            kit::Application::reopen();
            shownAfterReopen = window->isVisible();
            QCoreApplication::exit(0);
        });
    });
    EXPECT_FALSE(shownAfterRefusal);
    EXPECT_TRUE(shownAfterReopen);
    std::vector<std::string> asked;
    // The journal also holds the launch and the ending, which do not matter here.
    std::copy_if(journal.begin(), journal.end(), std::back_inserter(asked),
                 [](const std::string& entry) { return entry.starts_with("reopen"); });
    // Three calls, three questions: the delegate is asked even when a window is visible, and again
    // after it has refused.
    EXPECT_EQ(asked, (std::vector<std::string>{"reopen, visible", "reopen, none visible",
                                               "reopen, none visible"}));
}

TEST(ApplicationMain, TheQuitKeysEndTheApplicationAndTheCloseKeysOnlyTheWindow)
{
    // Still running half a second after the keys: that status.
    constexpr int stillRunning = 5;
    struct Case {
        QKeySequence keys;
        int status;
    };
    // Ctrl+Q has to end the loop itself, with 0. Ctrl+W leaves it running until the timer below
    // ends it with 5.
    for (const Case& c : {Case{QKeySequence(Qt::CTRL | Qt::Key_Q), 0},
                          Case{QKeySequence(Qt::CTRL | Qt::Key_W), stillRunning}}) {
        const std::string keys = c.keys.toString().toStdString();
        journal.clear();
        bool windowOpen = true;
        const int status = run([&](kit::Interface& nib) {
            auto* window = nib.add(std::make_unique<kit::Window>(
                QRect(100, 100, 300, 200), kit::TitledWindowMask | kit::ClosableWindowMask,
                kit::BackingStoreType::Buffered, false));
            // Another window, so that closing the main one alone does not quit.
            auto* other = nib.add(std::make_unique<QWidget>());
            other->show();
            auto* delegate = nib.add(std::make_unique<Delegate>());
            nib.setMainWindow(window);
            nib.setApplicationDelegate(delegate);
            QTimer::singleShot(0, [&, window] {
                // Active for the widgets too, which is what key equivalents go by.
                if (!QTest::qWaitFor([window] { return window->isActiveWindow(); }))
                    QCoreApplication::exit(3);
                QTest::keySequence(window, c.keys);
                windowOpen = window->isVisible();
                // Acts only if the keys did not quit: a loop that has ended no longer fires this
                // timer, so the status stays 0.
                QTimer::singleShot(500, [] { QCoreApplication::exit(stillRunning); });
            });
        });
        EXPECT_EQ(status, c.status) << keys;
        EXPECT_FALSE(windowOpen) << keys; // quitting closes the windows too
        // The delegate hears of the end in both cases, also when exit() rather than the quit keys
        // stopped the loop.
        EXPECT_NE(std::find(journal.begin(), journal.end(), "terminating"), journal.end()) << keys;
    }
}

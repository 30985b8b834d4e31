// SPDX-License-Identifier: Apache-2.0
// The controller's states and events, with the real engine on a Mac-like
// test tree: what the window says and shows, the button's tag and enabled
// flag while a scan or a removal runs, and the progress values in order.

#include "ControllerDoubles.h"
#include "qtsupport/TestApplication.h"

#include "AppDelegate.h"
#include "Controller/DuplicateView/HXDuplicateDropView.h"
#include "kit/Button.h"
#include "kit/GlobalQueue.h"
#include "kit/Layer.h"
#include "kit/NamedImage.h"
#include "kit/Transaction.h"
#include "kit/Window.h"
#include "support/RootedTree.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <functional>
#include <string>
#include <vector>

namespace {

// The window's texts. Full-width commas and exclamation marks spelt out, so
// that an ASCII one slipping into the program shows here.
const QString scanningText = QStringLiteral("正在扫描WireLurker病毒...");
// Expected both while a removal waits to be started and while it runs: the found and removing
// states share this text.
const QString foundText = QStringLiteral("发现了WireLurker病毒\uFF0C请立即清除\uFF01");
const QString removeTitle = QStringLiteral("立即清除");
const QString safeText = QStringLiteral("你的电脑是安全的\u0021");
const QString doneTitle = QStringLiteral("完成");
const QString scanTitle = QStringLiteral("开始扫描");
const QString removedText = QStringLiteral("已成功清除WireLurker病毒\uFF01");
const QString readyText = QStringLiteral("WireLurker病毒爆发\uFF0C一键查杀\uFF01");

const std::string home = "/Users/alice";
const std::string cacheFolder = home + "/Library/Caches/com.maiyadi.appinstaller";

// Records every call the controller makes, with the button as it was then.
class RecordingDropView : public HXDuplicateDropView {
public:
    using HXDuplicateDropView::HXDuplicateDropView;

    // The overrides note the call before passing it on, so the journal holds the button as the
    // controller left it when calling. The base class still does the work, which shows() relies on
    // when it reads the picture.
    void showDefatulsState() override
    {
        note("defaults");
        HXDuplicateDropView::showDefatulsState();
    }
    void startScanAnimation(const Completion& completion) override
    {
        // Keeps a start that hands over a callback apart from a plain one. aScan() expects the
        // plain form, so passing a completion would fail the journal comparisons.
        note(completion ? "start with a callback" : "start");
        HXDuplicateDropView::startScanAnimation(completion);
    }
    void stopScanAnimation(bool found) override
    {
        note(found ? "stop, found" : "stop, nothing found");
        HXDuplicateDropView::stopScanAnimation(found);
    }
    void setProgressValue(double value) override
    {
        // QString::number writes up to six significant digits, so 0.2 is noted as "0.2" and the
        // expected strings need no rounding.
        note("progress " + QString::number(value).toStdString());
        HXDuplicateDropView::setProgressValue(value);
    }

    // note() dereferences this without a check, so it must be set before the first recorded call.
    kit::Button* button = nullptr;
    std::vector<std::string> journal;

private:
    void note(const std::string& call)
    {
        journal.push_back(call + " | " + (button->isEnabled() ? "enabled" : "disabled") + " | " +
                          button->title().toStdString());
    }
};

// What a user can tell of the window at one moment. Comparing it whole makes a test fail when the
// text, title, tag or enabled flag changes out of step with the others.
struct WindowState {
    QString text;
    QString title;
    std::int64_t tag;
    bool enabled;
    bool operator==(const WindowState&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WindowState. Without it a failed comparison would not print the fields readably.
void PrintTo(const WindowState& state, std::ostream* out)
{
    *out << '"' << state.text.toStdString() << "\", \"" << state.title.toStdString() << "\", tag "
         << state.tag << (state.enabled ? ", enabled" : ", disabled");
}

// The tag goes with the title: 0 for scan, 1 for remove, 2 for done. While a task runs, title and
// tag stay as they were and the button is merely disabled.
const WindowState scanning{scanningText, scanTitle, 0, false};
const WindowState found{foundText, removeTitle, 1, true};
const WindowState removing{foundText, removeTitle, 1, false};
const WindowState safe{safeText, doneTitle, 2, true};
const WindowState ready{readyText, scanTitle, 0, true};
// Differs from the ready state in its text alone; with the scan title and tag 0, the next press
// starts a scan.
const WindowState removed{removedText, scanTitle, 0, true};

// The five journal entries of one scan, ending in the given call. With "stop, found" the last is
// "stop, found | disabled | 开始扫描": the view is stopped before the button gets its new title and is
// enabled again.
std::vector<std::string> aScan(const std::string& end)
{
    return {
        "start | disabled | 开始扫描",        "progress 0.2 | disabled | 开始扫描",
        "progress 0.4 | disabled | 开始扫描", "progress 0.8 | disabled | 开始扫描",
        end + " | disabled | 开始扫描",
    };
}

// Wires a real AppDelegate to widgets built by hand instead of loaded from the interface, so that
// the recording view can take the place of the usual one.
class ScanController : public testing::Test {
protected:
    ScanController()
    {
        // The view, button and label are children of content, which deletes them; the raw pointers
        // in the fixture own nothing.
        view = new RecordingDropView(&content);
        view->resize(200, 200);
        view->awakeFromNib();
        button = new kit::Button(scanTitle, &content);
        text = new QLabel(readyText, &content);
        view->button = button;

        delegate.operateButton = button;
        delegate.animationView = view;
        delegate.resultTextField = text;
        button->setAction(&delegate, &AppDelegate::operateAction);
    }
    // The body runs before any member is destroyed, so background tasks and pending transactions
    // finish while the tree, the widgets and the delegate still exist.
    ~ScanController() override
    {
        kit::GlobalQueue::waitForDone();
        kit::Transaction::flush();
    }

    void press() { button->click(); }
    // Runs the event loop until the task under way has come back.
    bool finishes()
    {
        // An enabled button serves as the sign of the end. This works because the controller has
        // already disabled it when press() returns; false means that the time ran out.
        return runEventLoopUntil([this] { return button->isEnabled(); }, 10000);
    }

    WindowState state() const
    {
        return {text->text(), button->title(), button->tag(), button->isEnabled()};
    }
    bool shows(const char* picture) const
    {
        return view->imageLayer()->contents() == kit::NamedImage::imageNamed(picture);
    }
    // Skips the given number of calls: 5 passes over one scan, 6 over a scan and the reset after
    // it. The journal must hold at least that many, or the range is invalid.
    std::vector<std::string> journalAfter(std::size_t calls) const
    {
        return {view->journal.begin() + static_cast<std::ptrdiff_t>(calls), view->journal.end()};
    }

    // Three paths but two findings: the folder with the file inside it counts once, and the cache
    // folder is the other.
    void plantFindings() const
    {
        tree.makeDirectory("/usr/local/machook");
        tree.writeFile("/usr/local/machook/machook");
        tree.makeDirectory(cacheFolder);
    }

    QApplication& application = testApplication(); // before any widget
    RootedTree tree;
    QWidget content;
    RecordingDropView* view;
    kit::Button* button;
    QLabel* text;
    AppDelegate delegate; // goes first: it waits for its tasks
};

} // namespace

// Follows the button through its whole clean cycle: scan, done, reset, scan again. Results are
// absent before the first scan and present but empty after it, so "not scanned" and "nothing
// found" stay distinct.
TEST_F(ScanController, ACleanScanEndsSafeThenAPressOnlyResetsAndTheNextScansAgain)
{
    tree.makeDirectory(home + "/Library/Caches");
    ASSERT_TRUE(shows("defaults"));
    EXPECT_FALSE(delegate.results.has_value());

    press();
    EXPECT_EQ(state(), scanning); // at once, before any task has run
    ASSERT_TRUE(finishes());
    EXPECT_EQ(state(), safe);
    EXPECT_EQ(view->journal, aScan("stop, nothing found"));
    EXPECT_TRUE(shows("good"));
    ASSERT_TRUE(delegate.results.has_value());
    EXPECT_TRUE(delegate.results->empty());
    // A scan leaves two pauses on the tree. The count staying at 2 after the reset below shows
    // that no second scan ran.
    EXPECT_EQ(tree.pauses(), (std::vector<unsigned>{1, 1}));

    // The sender makes no difference: the controller acts on its button.
    delegate.operateAction(nullptr);
    EXPECT_EQ(state(), ready);
    EXPECT_TRUE(shows("defaults"));
    // Gives a scan posted by mistake the chance to show up in the journal before it is compared.
    runEventLoopTurn();
    EXPECT_EQ(journalAfter(5), (std::vector<std::string>{"defaults | enabled | 完成"}));
    EXPECT_EQ(tree.pauses().size(), 2u); // no scan

    delegate.operateAction(&content);
    EXPECT_EQ(state(), scanning);
    ASSERT_TRUE(finishes());
    EXPECT_EQ(state(), safe);
    EXPECT_EQ(journalAfter(6), aScan("stop, nothing found"));
}

// After the first scan ends, the queue is drained and the event loop turned once more, so a second
// scan that had been queued would add to the five journal entries and the two pauses.
TEST_F(ScanController, APressWhileAScanRunsStartsNothing)
{
    press();
    press();
    ASSERT_TRUE(finishes());
    kit::GlobalQueue::waitForDone();
    runEventLoopTurn();
    EXPECT_EQ(view->journal, aScan("stop, nothing found"));
    EXPECT_EQ(tree.pauses().size(), 2u);
}

// The name becomes the last part of the test's name, so it must be made of characters GoogleTest
// accepts there.
struct Planted {
    const char* name;
    std::function<void(const RootedTree&)> plant;
};

// WithParamInterface adds the parameter to a fixture that already derives from testing::Test;
// TestWithParam would bring in a second such base.
class ScanControllerFinding : public ScanController, public testing::WithParamInterface<Planted> {};

TEST_P(ScanControllerFinding, AnyOneCategoryEndsInStateFound)
{
    GetParam().plant(tree);
    press();
    ASSERT_TRUE(finishes());
    EXPECT_EQ(state(), found);
    EXPECT_EQ(view->journal, aScan("stop, found"));
    EXPECT_TRUE(shows("warn"));
    ASSERT_TRUE(delegate.results.has_value());
    EXPECT_EQ(delegate.results->size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    EachCategory, ScanControllerFinding,
    testing::Values(
        Planted{"malicious",
                [](const RootedTree& tree) { tree.writeFile("/usr/bin/globalupdate"); }},
        Planted{"suspicious", [](const RootedTree& tree) { tree.makeDirectory(cacheFolder); }},
        Planted{"apps",
                [](const RootedTree& tree) {
                    // These three calls build one infected bundle, and the test expects one result
                    // for it, not one for each file.
                    tree.makeApplication("/Applications/Infected.app", "Infected");
                    tree.writeFile("/Applications/Infected.app/Contents/Resources/infoplistab");
                    tree.writeFile("/Applications/Infected.app/Contents/MacOS/appinstaller");
                }}),
    [](const testing::TestParamInfo<Planted>& planted) { return planted.param.name; });

// Holds the removal midway to look at the window while it runs, then releases it and checks the
// end state and the scan that follows.
TEST_F(ScanController, ASuccessfulRemovalChangesNothingUntilItEndsThenGoesStraightToReady)
{
    plantFindings();
    press();
    ASSERT_TRUE(finishes());
    ASSERT_EQ(state(), found);

    TreeAsThisMachine machine(tree, tree.fileSystem());
    // Declared after the machine it installs, so it is undone first and the service does not
    // outlast the object it refers to.
    platform::Service<platform::FileSystem>::Scoped useMachine(machine);
    RemovalStandIns standIns(std::nullopt);
    machine.holdRemovals();

    press();
    EXPECT_EQ(state(), removing);
    // Waiting for the removal to have begun makes the next checks look at a running removal, not
    // at one still queued.
    ASSERT_TRUE(runEventLoopUntil([&] { return machine.removalStarted(); }));
    runEventLoopUntil([] { return false; }, 100); // whatever is posted meanwhile runs
    EXPECT_EQ(state(), removing);
    EXPECT_TRUE(shows("warn"));
    machine.release();

    ASSERT_TRUE(finishes());
    EXPECT_EQ(state(), removed);
    EXPECT_TRUE(shows("defaults"));
    // The view gets a single call for the whole removal, made while the button still has the
    // remove title and is already enabled.
    EXPECT_EQ(journalAfter(5), (std::vector<std::string>{"defaults | enabled | 立即清除"}));
    EXPECT_FALSE(tree.exists("/usr/local/machook"));
    EXPECT_FALSE(tree.exists(cacheFolder));
    // Both findings could be removed directly, so nothing was handed to the privileged launcher.
    EXPECT_TRUE(standIns.privileged.commands().empty());
    // The findings stay until the next scan replaces them.
    ASSERT_TRUE(delegate.results.has_value());
    EXPECT_EQ(delegate.results->size(), 2u);

    press();
    EXPECT_EQ(state(), scanning);
    ASSERT_TRUE(finishes());
    EXPECT_EQ(state(), safe);
    EXPECT_TRUE(delegate.results->empty());
}

// Direct removals are refused, which sends the controller to the privileged launcher, and that
// reports NotAuthorized. The command count grows by one per attempt although two findings are
// planted: 1 after the first press, 2 after the second.
TEST_F(ScanController, ARefusedRemovalLeavesTheWindowFoundForAnotherTry)
{
    plantFindings();
    press();
    ASSERT_TRUE(finishes());

    TreeAsThisMachine machine(tree, tree.fileSystem());
    machine.refuseRemovals = true;
    platform::Service<platform::FileSystem>::Scoped useMachine(machine);
    RemovalStandIns standIns(platform::PrivilegedLauncher::Failure::NotAuthorized);

    for (std::size_t attempt = 1; attempt <= 2; ++attempt) {
        press();
        EXPECT_EQ(state(), removing);
        ASSERT_TRUE(finishes());
        EXPECT_EQ(state(), found);
        EXPECT_TRUE(shows("warn"));
        // A refused dialog stops the pass at its first privileged removal.
        EXPECT_EQ(standIns.privileged.commands().size(), attempt);
    }
    EXPECT_EQ(view->journal, aScan("stop, found")); // nothing more was asked of the view
    EXPECT_TRUE(tree.exists("/usr/local/machook"));
}

// No TreeAsThisMachine is installed here, so the removal meets the tree as it was scanned. It
// still passes through the removing state before returning to found.
TEST_F(ScanController, ARemovalThatCannotRunOnAMacVolumeLeavesTheWindowFound)
{
    plantFindings();
    press();
    ASSERT_TRUE(finishes());
    press();
    EXPECT_EQ(state(), removing);
    ASSERT_TRUE(finishes());
    EXPECT_EQ(state(), found);
    EXPECT_TRUE(tree.exists(cacheFolder));
}

TEST_F(ScanController, ReopeningBringsTheWindowForwardEvenWhenOneIsVisible)
{
    // The test does not show the window itself, so its being visible at the end is the work of the
    // reopen handler, even though it was told that a window is visible already.
    kit::Window window(QRect(50, 50, 200, 100), kit::TitledWindowMask,
                       kit::BackingStoreType::Buffered, false);
    delegate.setWindow(&window);
    EXPECT_EQ(delegate.window(), &window);
    EXPECT_TRUE(delegate.applicationShouldHandleReopen(application, true));
    EXPECT_TRUE(window.isVisible());
}

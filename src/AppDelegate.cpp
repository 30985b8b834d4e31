// SPDX-License-Identifier: Apache-2.0
#include "AppDelegate.h"

#include "Controller/DuplicateView/HXDuplicateDropView.h"
#include "WireLurkerScan/HXWireLurkerScan.h"
#include "kit/Button.h"
#include "kit/GlobalQueue.h"
#include "kit/MainQueue.h"
#include "kit/Window.h"

#include <QLabel>

namespace {

// The window's texts, translated as they are shown (tr). The commas and
// exclamation marks are full-width, except in the safe text, which ends in an
// ASCII one.
const char* const scanningText = QT_TRANSLATE_NOOP("AppDelegate", "正在扫描WireLurker病毒...");
const char* const foundText =
    QT_TRANSLATE_NOOP("AppDelegate", "发现了WireLurker病毒，请立即清除！");
const char* const removeTitle = QT_TRANSLATE_NOOP("AppDelegate", "立即清除");
const char* const safeText = QT_TRANSLATE_NOOP("AppDelegate", "你的电脑是安全的!");
const char* const doneTitle = QT_TRANSLATE_NOOP("AppDelegate", "完成");
const char* const scanTitle = QT_TRANSLATE_NOOP("AppDelegate", "开始扫描");
const char* const removedText = QT_TRANSLATE_NOOP("AppDelegate", "已成功清除WireLurker病毒！");
const char* const readyText = QT_TRANSLATE_NOOP("AppDelegate", "WireLurker病毒爆发，一键查杀！");

} // namespace

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate()
{
    // Queued jobs call members through a plain this pointer and use the stored results, so they
    // must end before the members are destroyed.
    kit::GlobalQueue::waitForDone();
}

void AppDelegate::awakeFromNib() {}

void AppDelegate::applicationDidFinishLaunching(QApplication&) {}

void AppDelegate::applicationWillTerminate(QApplication&) {}

bool AppDelegate::applicationShouldHandleReopen(QApplication&, bool)
{
    if (_window)
        _window->makeKeyAndOrderFront();
    return true;
}

kit::Window* AppDelegate::window() const
{
    return _window;
}

// Not owned: the window belongs to the interface.
void AppDelegate::setWindow(kit::Window* window)
{
    _window = window;
}

bool AppDelegate::isConnected() const
{
    // The click handler and both finish steps check this before touching the widgets.
    return operateButton && animationView && resultTextField;
}

void AppDelegate::operateAction(QObject*)
{
    if (!isConnected())
        return;
    // The tag decides what a click means, so every change of title has to set the matching tag as
    // well.
    switch (operateButton->tag()) {
    case Ready:
        startScan();
        break;
    case Found:
        startRemoval();
        break;
    // Covers the state after a scan that found nothing: the click only restores the ready screen,
    // and a further click scans again.
    default:
        resetToReady();
        break;
    }
}

// The result also describes the operate button, which has the focus: a
// screen reader that follows the focus hears it change.
void AppDelegate::showResult(const QString& text)
{
    resultTextField->setText(text);
    operateButton->setAccessibleDescription(text);
}

void AppDelegate::startScan()
{
    operateButton->setEnabled(false);
    animationView->startScanAnimation(nullptr);
    showResult(tr(scanningText));
    kit::GlobalQueue::async([this, self = QPointer<AppDelegate>(this)] { runScan(self); });
}

// On the global queue. The tasks posted from here reach the controller
// through a guard made on the main thread: they do nothing once it is gone.
void AppDelegate::runScan(const QPointer<AppDelegate>& self)
{
    // The assignment completes before the finishing task is posted, so that task reads finished
    // results. The handler captures only the guard and the fraction, by value, because its tasks
    // may run after it has returned.
    results = HXWireLurkerScan::scanWithHandler([self](double fraction, const std::string&) {
        kit::MainQueue::async([self, fraction] {
            if (self && self->animationView)
                self->animationView->setProgressValue(fraction);
        });
    });
    kit::MainQueue::async([self] {
        if (self)
            self->finishScan();
    });
}

void AppDelegate::finishScan()
{
    if (!isConnected())
        return;
    const bool found = results && !results->empty();
    animationView->stopScanAnimation(found);
    operateButton->setEnabled(true);
    if (found) {
        showResult(tr(foundText));
        operateButton->setTitle(tr(removeTitle));
        operateButton->setTag(Found);
    } else {
        showResult(tr(safeText));
        operateButton->setTitle(tr(doneTitle));
        operateButton->setTag(Safe);
    }
}

void AppDelegate::startRemoval()
{
    operateButton->setEnabled(false);
    kit::GlobalQueue::async([this, self = QPointer<AppDelegate>(this)] { runRemoval(self); });
}

// On the global queue.
void AppDelegate::runRemoval(const QPointer<AppDelegate>& self)
{
    // Passes a pointer to the stored results, not a copy, or null when no scan has set them. They
    // must stay unchanged until the call returns.
    const bool succeeded = HXWireLurkerScan::cleanFiles(results ? &*results : nullptr);
    kit::MainQueue::async([self, succeeded] {
        if (self)
            self->finishRemoval(succeeded);
    });
}

void AppDelegate::finishRemoval(bool succeeded)
{
    if (!isConnected())
        return;
    operateButton->setEnabled(true);
    if (!succeeded)
        return;
    animationView->showDefatulsState();
    operateButton->setTitle(tr(scanTitle));
    operateButton->setTag(Ready);
    showResult(tr(removedText));
}

void AppDelegate::resetToReady()
{
    animationView->showDefatulsState();
    operateButton->setTitle(tr(scanTitle));
    operateButton->setTag(Ready);
    showResult(tr(readyText));
}

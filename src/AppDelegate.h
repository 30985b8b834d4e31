// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "WireLurkerScan/ScanResult.h"
#include "kit/ApplicationDelegate.h"
#include "kit/NibObject.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <optional>

class HXDuplicateDropView;
class QLabel;

namespace kit {
class Button;
class Window;
} // namespace kit

// The application's one controller. Every press of the operate button comes
// to operateAction, which reads the state from the button's tag: ready (0)
// scans, found (1) removes what the last scan found, safe (2) returns the
// window to ready. A scan or a removal runs as one task on the global queue
// while the button is disabled; progress and outcome come back through the
// main queue, which is the only place widgets are touched.
//
// The interface file makes the controller and connects its four fields.
class AppDelegate : public QObject, public kit::ApplicationDelegate, public kit::NibObject {
    Q_OBJECT
public:
    enum State : std::int64_t { Ready = 0, Found = 1, Safe = 2 };

    AppDelegate();
    // Waits for a scan or removal still running: they use the controller.
    ~AppDelegate() override;

    void awakeFromNib() override;
    void applicationDidFinishLaunching(QApplication& application) override;
    void applicationWillTerminate(QApplication& application) override;
    // Brings the main window to the front, whatever is visible, and lets the
    // application go on with its own handling.
    bool applicationShouldHandleReopen(QApplication& application, bool hasVisibleWindows) override;

    // The operate button's action; the sender makes no difference. Returns
    // at once: the work it starts finishes on other queues.
    void operateAction(QObject* sender);

    kit::Window* window() const;
    void setWindow(kit::Window* window);

    // Connected by the interface file; owned by the window they are in.
    QPointer<kit::Button> operateButton;
    QPointer<HXDuplicateDropView> animationView;
    QPointer<QLabel> resultTextField;
    // The findings of the last scan that finished; none before the first.
    // Written by the scan task before it posts its completion, read after.
    std::optional<ScanResult> results;

private:
    bool isConnected() const;

    void startScan();
    void runScan(const QPointer<AppDelegate>& self);
    void finishScan();

    void startRemoval();
    void runRemoval(const QPointer<AppDelegate>& self);
    void finishRemoval(bool succeeded);

    void resetToReady();
    void showResult(const QString& text);

    QPointer<kit::Window> _window;
};

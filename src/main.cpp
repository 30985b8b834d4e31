// SPDX-License-Identifier: Apache-2.0
#include "app/DisplayRequired.h"
#include "app/MainMenu.h"
#include "app/SingleInstance.h"
#include "app/WindowLanguage.h"
#include "app/WindowOptions.h"
#include "kit/Application.h"
#include "kit/ApplicationMain.h"

#include <QGuiApplication>
#include <QMetaObject>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int usageError = 2;
constexpr int anotherCopyStuck = 2;

// Help, the version and bad usage, answered before Qt starts, so they work
// where there is no display. The options when the window is to open.
std::optional<int> answeredWithoutWindow(const WindowOptions::Parsed& parsed)
{
    if (!parsed.options) {
        std::fprintf(stderr, "wirelurker-scanner: %s\n%s\n", parsed.error.c_str(),
                     WindowOptions::tryHelp);
        return usageError;
    }
    switch (parsed.options->action) {
    case WindowOptions::Action::Help:
        std::fputs(WindowOptions::usage(), stdout);
        return 0;
    case WindowOptions::Action::Version:
        std::fputs(WindowOptions::version().c_str(), stdout);
        return 0;
    case WindowOptions::Action::OpenWindow:
        break;
    }
    return std::nullopt;
}

// Claims this user's display for this copy, or leaves the window to the copy
// that has it: then the status this one ends with. A platform with no shared
// display, or no private folder for the socket, lets every copy run.
std::optional<int> leftToAnotherCopy(const WindowOptions& options,
                                     std::unique_ptr<SingleInstance>& instance)
{
    const std::optional<QString> display = SingleInstance::displayOfPlatform(
        QGuiApplication::platformName(), QString::fromStdString(options.display));
    if (!display)
        return std::nullopt;
    const std::optional<QString> socket =
        SingleInstance::socketPath(*display, qEnvironmentVariable("XDG_RUNTIME_DIR"));
    if (!socket)
        return std::nullopt;
    instance = std::make_unique<SingleInstance>(*socket, &kit::Application::reopen);
    switch (instance->claim()) {
    case SingleInstance::Claim::First:
        // Its socket watched while the event loop runs, and gone with it.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                         [&instance] { instance.reset(); });
        return std::nullopt;
    case SingleInstance::Claim::RaisedOther:
        return 0;
    case SingleInstance::Claim::NotAnswering:
        std::fputs("wirelurker-scanner: another copy has the window on this display but does not "
                   "answer; end it, then start again\n",
                   stderr);
        return anotherCopyStuck;
    }
    return std::nullopt;
}

// Ends the event loop as soon as it starts, with that status; nothing is
// loaded, so no window shows meanwhile.
void quitOnStart(int status)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [status] { QCoreApplication::exit(status); },
        Qt::QueuedConnection);
}

} // namespace

int main(int argc, char* argv[])
{
    const WindowOptions::Parsed parsed =
        WindowOptions::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (const std::optional<int> status = answeredWithoutWindow(parsed))
        return *status;
    DisplayRequired display;
    std::unique_ptr<SingleInstance> instance;
    return kit::applicationMain(argc, argv, [&](kit::Interface& nib) {
        display.opened();
        if (const std::optional<int> status = leftToAnotherCopy(*parsed.options, instance)) {
            quitOnStart(*status);
            return;
        }
        WindowLanguage::install(*QCoreApplication::instance());
        loadMainMenu(nib);
    });
}

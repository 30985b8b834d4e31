#include "Version.h"
#include "app/MainMenu.h"
#include "app/WindowLanguage.h"
#include "kit/ApplicationMain.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {

const char* const usage = R"(Usage: wirelurker-scanner [--help | --version]

Opens the window that scans this machine for the WireLurker malware. Its one
button starts the scan; when something is found, a second press removes it,
asking for administrator rights through the system's own dialog where a
finding needs them. For scripts, and for Mac volumes examined offline, see
wirelurker-cli(1).

The window speaks Chinese, or English when the locale (LC_ALL, LC_MESSAGES or
LANG, and LANGUAGE) asks for another language. It needs a display; Qt's own
options, such as -platform NAME or -display DISPLAY, are taken as by any Qt
program.

  -h, --help   show this help
  --version    show the version
)";

// Answered before Qt starts, so they work where there is no display. Returns
// whether one was asked for, and answered.
bool answeredWithoutWindow(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(usage, stdout);
            return true;
        }
        if (!std::strcmp(argv[i], "--version")) {
            std::printf("wirelurker-scanner %s\n", wirelurkerVersion);
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    if (answeredWithoutWindow(argc, argv))
        return 0;
    return kit::applicationMain(argc, argv, [](kit::Interface& nib) {
        WindowLanguage::install(*QCoreApplication::instance());
        loadMainMenu(nib);
    });
}

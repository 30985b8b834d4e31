// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QtGlobal>

// While it lives, a failure of Qt to open its platform (no display to reach:
// ssh, cron, a console) ends the program with one line on standard error,
// pointing to wirelurker-cli, and exit status 2, in place of Qt's abort and
// its advice to reinstall. Qt's messages of the while are held back, since
// they only lead up to that failure; opened() hands them on as usual when
// the platform did open. Made before the QApplication, once.
class DisplayRequired {
public:
    static constexpr int exitStatus = 2;
    static constexpr const char* notice =
        "wirelurker-scanner: no display to open the window on; to scan from the command line, "
        "use wirelurker-cli (see wirelurker-cli --help)\n";

    DisplayRequired();
    ~DisplayRequired();
    DisplayRequired(const DisplayRequired&) = delete;
    DisplayRequired& operator=(const DisplayRequired&) = delete;

    // The platform is open: Qt's messages go their usual way again, the ones
    // held back first.
    void opened();

private:
    QtMessageHandler previous_;
    bool holding_ = true;
};

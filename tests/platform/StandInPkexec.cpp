// SPDX-License-Identifier: Apache-2.0
#include "StandInPkexec.h"

#include <fstream>
#include <iterator>

StandInPkexec::StandInPkexec()
    : path_(tree_.path("/pkexec"))
{
    const std::string calls = tree_.path("/calls");
    const std::string answer = tree_.path("/answer");
    const std::string errors = tree_.path("/errors");
    tree_.writeFile("/pkexec", "#!/bin/sh\n"
                               "echo asked >> '" +
                                   calls +
                                   "'\n"
                                   "answer=$(cat '" +
                                   answer +
                                   "')\n"
                                   "if [ \"$answer\" = grant ]; then\n"
                                   "  PKEXEC_UID=$(id -u) exec \"$@\"\n"
                                   "fi\n"
                                   "cat '" +
                                   errors +
                                   "' >&2\n"
                                   "exit \"$answer\"\n");
    tree_.chmod("/pkexec", 0755);
    grant();
}

void StandInPkexec::grant() const
{
    tree_.writeFile("/answer", "grant\n");
}

void StandInPkexec::refuseWith(const std::string& errors, int exitCode) const
{
    // The text goes first, so that a script that reads the refusal finds its errors in place.
    tree_.writeFile("/errors", errors);
    tree_.writeFile("/answer", std::to_string(exitCode) + "\n");
}

int StandInPkexec::dialogs() const
{
    // Before the first call there is no such file; the stream then reads as empty and the count is
    // 0.
    std::ifstream in(tree_.path("/calls"));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int count = 0;
    for (const char c : text) {
        // The comparison adds 1 for each line end, so "asked\nasked\n" gives 2.
        count += c == '\n';
    }
    return count;
}

std::unique_ptr<platform::PkexecLauncher> StandInPkexec::launcher() const
{
    // The final false keeps the launcher on the way through pkexec even when the tests run as
    // root.
    return std::make_unique<platform::PkexecLauncher>(
        platform::PkexecLauncher::Configuration{path_, WIRELURKER_HELPER_PATH, false});
}

#include "StandInPkexec.h"

#include <fstream>
#include <iterator>

StandInPkexec::StandInPkexec()
    : path_(tree_.path("/pkexec"))
{
    const std::string calls = tree_.path("/calls");
    const std::string answer = tree_.path("/answer");
    tree_.writeFile("/pkexec", "#!/bin/sh\n"
                               "echo asked >> '" +
                                   calls +
                                   "'\n"
                                   "answer=$(cat '" +
                                   answer +
                                   "')\n"
                                   "if [ \"$answer\" = grant ]; then exec \"$@\"; fi\n"
                                   "exit \"$answer\"\n");
    tree_.chmod("/pkexec", 0755);
    grant();
}

void StandInPkexec::setAnswer(const std::string& answer) const
{
    tree_.writeFile("/answer", answer + "\n");
}

void StandInPkexec::grant() const
{
    setAnswer("grant");
}

void StandInPkexec::exitWith(int code) const
{
    setAnswer(std::to_string(code));
}

int StandInPkexec::dialogs() const
{
    std::ifstream in(tree_.path("/calls"));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int count = 0;
    for (const char c : text) {
        count += c == '\n';
    }
    return count;
}

std::unique_ptr<platform::PkexecLauncher> StandInPkexec::launcher() const
{
    return std::make_unique<platform::PkexecLauncher>(
        platform::PkexecLauncher::Configuration{path_, WIRELURKER_HELPER_PATH, false});
}

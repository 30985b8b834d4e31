// SPDX-License-Identifier: Apache-2.0
#include "app/WindowOptions.h"

#include "Version.h"

#include <algorithm>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// Qt's documented options of QGuiApplication, QApplication and the X11
// platform, as Qt reads them: each with one dash or two, those of the first
// list followed by their value.
constexpr std::string_view qtOptionsWithValue[] = {
    "platform"sv,    "platformpluginpath"sv, "platformtheme"sv, "plugin"sv, "qwindowgeometry"sv,
    "qwindowicon"sv, "qwindowtitle"sv,       "session"sv,       "style"sv,  "stylesheet"sv,
    "display"sv,     "geometry"sv,           "name"sv,
};
// These take no value, so parse passes over them without touching the argument that follows.
constexpr std::string_view qtFlags[] = {
    "reverse"sv,
    "widgetcount"sv,
    "nograb"sv,
    "dograb"sv,
};
// Taken with their value after '=' only.
constexpr std::string_view qtOptionsWithJoinedValue[] = {"style="sv, "stylesheet="sv,
                                                         "qmljsdebugger="sv};

// "-platform" and "--platform" are both "platform"; none for what is no option.
std::optional<std::string_view> qtSpelling(std::string_view argument)
{
    // Two dashes are tried first, since "--style" also starts with one. "-" and "--" come out
    // empty, which parse refuses. The result points into the caller's string and must not outlive
    // it.
    if (argument.starts_with("--"))
        argument.remove_prefix(2);
    else if (argument.starts_with('-'))
        argument.remove_prefix(1);
    else
        return std::nullopt;
    return argument;
}

bool contains(const auto& names, std::string_view name)
{
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// The '=' is part of the prefix: "style=fusion" matches here, while a bare "style" is left to
// qtOptionsWithValue and takes the next argument. "platform=xcb" matches neither and ends as an
// unknown option.
bool hasJoinedValue(std::string_view name)
{
    return std::any_of(std::begin(qtOptionsWithJoinedValue), std::end(qtOptionsWithJoinedValue),
                       [name](std::string_view prefix) { return name.starts_with(prefix); });
}

} // namespace

WindowOptions::Parsed WindowOptions::parse(const std::vector<std::string>& arguments)
{
    WindowOptions options;
    // Asked for anywhere, help and the version are all that is done.
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            options.action = Action::Help;
            return {options, {}};
        }
        if (argument == "--version") {
            options.action = Action::Version;
            return {options, {}};
        }
    }
    // The first argument that fits no list ends the parse, and no options are returned with the
    // error.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const std::optional<std::string_view> name = qtSpelling(argument);
        if (!name || name->empty())
            return {std::nullopt, "unexpected argument '" + argument + "'"};
        if (contains(qtFlags, *name) || hasJoinedValue(*name))
            continue;
        if (!contains(qtOptionsWithValue, *name))
            return {std::nullopt, "unknown option '" + argument + "'"};
        // Steps onto the value so that the loop does not read it as an option: for "-display :1
        // -reverse", i goes from 0 to 1 here and to 2 by the loop. Whatever comes next is taken,
        // even with a leading dash. argument still refers to the option, so the error names it.
        if (++i == arguments.size())
            return {std::nullopt, "option '" + argument + "' needs a value"};
        // The other values are checked for presence only. Given twice, the last display wins.
        if (*name == "display")
            options.display = arguments[i];
    }
    return {options, {}};
}

std::string WindowOptions::version()
{
    return std::string("wirelurker-scanner ") + wirelurkerVersion + "\n";
}

const char* WindowOptions::usage()
{
    // The text begins right after the parenthesis, so no blank line is printed first, and it ends
    // with its own newline. It is a literal, so the pointer stays valid for the whole run.
    return R"(Usage: wirelurker-scanner [--help | --version]

Opens the window that scans this machine for the WireLurker malware. Its one
button starts the scan; when something is found, a second press removes it,
asking for administrator rights through the system's own dialog where a
finding needs them. For scripts, and for Mac volumes examined offline, see
wirelurker-cli(1).

One copy runs for each user and display: started again, it brings the window
that is open to the front and exits.

The window speaks Chinese, or English when the locale (LC_ALL, LC_MESSAGES or
LANG, and LANGUAGE) asks for another language. It needs a display, and says
so and exits with status 2 where there is none. Qt's own options, such as
-platform NAME or -display DISPLAY, are taken as by any Qt program; any other
option is refused, with status 2.

  -h, --help   show this help
  --version    show the version
)";
}

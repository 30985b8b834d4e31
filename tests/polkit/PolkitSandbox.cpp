// SPDX-License-Identifier: Apache-2.0
// polkit-sandbox: runs one command as an unprivileged user against a real
// polkit, in a machine of its own that lives and dies with the run.
//
//   polkit-sandbox [--password TEXT [--answer TEXT]] [--no-polkitd] [--policy FILE]
//                  [--away] [--bind FROM:TO]... [--root-process PATH]...
//                  [--transcript FILE] -- COMMAND [ARGUMENT...]
//
// As root, in new mount and process namespaces: an overlay of this machine's
// root (so folders such as /Library can be made; nothing reaches the real
// one), a tmpfs on /run/dbus, edited copies of /etc/passwd, /etc/shadow and
// /etc/group bound over them (an administrator "wladmin", in group sudo, whose
// password is the one given, and a plain user "wluser" with a runtime folder
// under /run/user, XDG_RUNTIME_DIR in its environment), the project's policy
// beside the system's actions, a system bus of its own (dbus-daemon --system,
// nothing activated on it) and polkitd on it. The directories of --bind are
// the test's own, so what the command does to them is seen outside.
//
// The sandbox has no logind to tell polkitd which session a process is in, so
// polkitd would judge every request by the policy's allow_any. Unless --away,
// a polkit rule has polkitd answer wluser as its allow_active says instead,
// as logind would have it for a user at the machine's active session; with
// --away, wluser is at none (a remote login, say), and allow_any applies.
//
// COMMAND runs as wluser. With --password, pkttyagent answers for it in a
// pseudo-terminal, registered for COMMAND's own process (pkexec's subject is
// its parent) before COMMAND may run: it starts stopped and is continued once
// the agent is registered. The agent answers each prompt with the password,
// or with --answer when given. The transcript gets what the agent showed, and a
// line "killed: PATH" when a --root-process (started as root, as PATH 600)
// dies of SIGKILL. The exit code is COMMAND's; 77 when not run as root.
// SIGTERM ends the run and all it started.

#include <crypt.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int skipped = 77;
constexpr int failedSetUp = 70;
constexpr uid_t administratorId = 4101;
constexpr uid_t userId = 4102;

std::string userRuntimeFolder()
{
    return "/run/user/" + std::to_string(userId);
}
constexpr int sudoGroup = 27;
constexpr auto runLimit = std::chrono::seconds(90);

struct Options {
    std::optional<std::string> password;
    std::optional<std::string> answer;
    bool polkitd = true;
    std::optional<std::string> policy;
    bool away = false;
    std::vector<std::pair<std::string, std::string>> binds;
    std::vector<std::string> rootProcesses;
    std::optional<std::string> transcript;
    std::vector<std::string> command;
};

[[noreturn]] void fail(const std::string& what)
{
    std::cerr << "polkit-sandbox: " << what << ": " << std::strerror(errno) << '\n';
    _exit(failedSetUp);
}

void check(bool done, const std::string& what)
{
    if (!done) {
        fail(what);
    }
}

std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--no-polkitd") {
            options.polkitd = false;
        } else if (option == "--password" && hasValue) {
            options.password = argv[++i];
        } else if (option == "--answer" && hasValue) {
            options.answer = argv[++i];
        } else if (option == "--policy" && hasValue) {
            options.policy = argv[++i];
        } else if (option == "--away") {
            options.away = true;
        } else if (option == "--transcript" && hasValue) {
            options.transcript = argv[++i];
        } else if (option == "--root-process" && hasValue) {
            options.rootProcesses.emplace_back(argv[++i]);
        } else if (option == "--bind" && hasValue) {
            const std::string bind = argv[++i];
            const auto colon = bind.find(':');
            if (colon == std::string::npos) {
                return std::nullopt;
            }
            options.binds.emplace_back(bind.substr(0, colon), bind.substr(colon + 1));
        } else {
            return std::nullopt;
        }
    }
    for (++i; i < argc; ++i) {
        options.command.emplace_back(argv[i]);
    }
    if (options.command.empty()) {
        return std::nullopt;
    }
    return options;
}

std::string readAll(const fs::path& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const fs::path& path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
    check(static_cast<bool>(out), "write " + path.string());
}

// (Not "bind": std::bind, found through the strings, would take the call.)
void bindOver(const std::string& from, const std::string& to, bool recursive = false)
{
    check(mount(from.c_str(), to.c_str(), nullptr, MS_BIND | (recursive ? MS_REC : 0), nullptr) ==
              0,
          "bind " + from + " on " + to);
}

void tmpfs(const std::string& on)
{
    check(mount("tmpfs", on.c_str(), "tmpfs", 0, "mode=0755") == 0, "tmpfs on " + on);
}

// This machine's root as an overlay whose writes go to a tmpfs, with the
// system's own mounts and the test's /tmp bound into it; then it is the root.
void enterOverlay(const std::string& work)
{
    tmpfs(work);
    for (const char* folder : {"/upper", "/work", "/root"}) {
        fs::create_directory(work + folder);
    }
    const std::string layers = "lowerdir=/,upperdir=" + work + "/upper,workdir=" + work + "/work";
    check(mount("overlay", (work + "/root").c_str(), "overlay", 0, layers.c_str()) == 0,
          "overlay of /");
    const std::string root = work + "/root";
    bindOver("/dev", root + "/dev", true);
    bindOver("/sys", root + "/sys", true);
    bindOver("/tmp", root + "/tmp", true);
    check(mount("proc", (root + "/proc").c_str(), "proc", 0, nullptr) == 0, "proc");
    tmpfs(root + "/run");
    check(chroot(root.c_str()) == 0 && chdir("/") == 0, "chroot");
}

void addAccounts(const std::string& password)
{
    const fs::path copies = "/run/polkit-sandbox";
    fs::create_directories(copies);
    std::string passwd = readAll("/etc/passwd");
    std::string shadow = readAll("/etc/shadow");
    std::string group = readAll("/etc/group");
    const auto hashed = [&] {
        const std::string salt = "$6$wlsandbox$";
        const char* hash = crypt(password.c_str(), salt.c_str());
        return std::string(hash ? hash : "!");
    }();
    passwd += "wladmin:x:4101:4101::/home/wladmin:/bin/sh\n"
              "wluser:x:4102:4102::/home/wluser:/bin/sh\n";
    shadow += "wladmin:" + hashed + ":19000:0:99999:7:::\nwluser:!:19000:0:99999:7:::\n";
    // wladmin joins sudo, the group Debian's polkit takes for administrators.
    std::istringstream lines(group);
    std::string edited;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("sudo:", 0) == 0) {
            line += line.back() == ':' ? "wladmin" : ",wladmin";
        }
        edited += line + '\n';
    }
    edited += "wladmin:x:4101:\nwluser:x:4102:\n";
    for (const auto& [name, text] :
         {std::pair{"passwd", passwd}, std::pair{"shadow", shadow}, std::pair{"group", edited}}) {
        writeAll(copies / name, text);
        bindOver(copies / name, std::string("/etc/") + name);
    }
    chmod((copies / "shadow").c_str(), 0640);
    for (const auto& [home, id] :
         {std::pair{"/home/wladmin", administratorId}, std::pair{"/home/wluser", userId}}) {
        fs::create_directories(home);
        check(chown(home, id, id) == 0, "chown home");
    }
    // wluser's runtime folder, as a login would make it: what the window
    // keeps there (its one-copy socket) stays in the sandbox.
    const std::string runtime = userRuntimeFolder();
    fs::create_directories(runtime);
    check(chown(runtime.c_str(), userId, userId) == 0 && chmod(runtime.c_str(), 0700) == 0,
          "wluser's runtime folder");
}

void addPolicy(const std::optional<std::string>& policy)
{
    const fs::path actions = "/run/polkit-sandbox/actions";
    fs::create_directories(actions);
    for (const auto& entry : fs::directory_iterator("/usr/share/polkit-1/actions")) {
        fs::copy_file(entry.path(), actions / entry.path().filename());
    }
    if (policy) {
        fs::copy_file(*policy, actions / fs::path(*policy).filename());
    }
    bindOver(actions, "/usr/share/polkit-1/actions");
}

// The first capture of pattern in text; the policy is the project's own.
std::string firstMatch(const std::string& text, const std::string& pattern)
{
    std::smatch match;
    if (!std::regex_search(text, match, std::regex(pattern))) {
        errno = EINVAL;
        fail("the policy has no " + pattern);
    }
    return match[1];
}

// wluser at the machine's active session, for the policy's action.
void placeAtActiveSession(const std::string& policy)
{
    const std::string text = readAll(policy);
    const std::string action = firstMatch(text, R"re(<action id="([^"]+)">)re");
    const std::string answer = firstMatch(text, R"re(<allow_active>([a-z_]+)</allow_active>)re");
    std::ostringstream rule;
    rule << "polkit.addRule(function(action, subject) {\n"
         << "    if (action.id == \"" << action << "\" && subject.user == \"wluser\")\n"
         << "        return \"" << answer << "\";\n"
         << "});\n";
    const fs::path rules = "/etc/polkit-1/rules.d";
    fs::create_directories(rules);
    writeAll(rules / "10-polkit-sandbox.rules", rule.str());
}

std::vector<char*> pointersTo(const std::vector<std::string>& words)
{
    std::vector<char*> pointers;
    for (const std::string& word : words) {
        pointers.push_back(const_cast<char*>(word.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

// The command in a child, after inChild; with the environment given, or ours.
pid_t spawn(const std::vector<std::string>& command, const std::function<void()>& inChild = {},
            const std::optional<std::vector<std::string>>& environment = std::nullopt)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (inChild) {
            inChild();
        }
        std::vector<char*> argv = pointersTo(command);
        if (environment) {
            std::vector<char*> envp = pointersTo(*environment);
            execvpe(argv[0], argv.data(), envp.data());
        } else {
            execvp(argv[0], argv.data());
        }
        _exit(127);
    }
    return pid;
}

void becomeUser()
{
    if (setgroups(0, nullptr) != 0 || setgid(userId) != 0 || setuid(userId) != 0) {
        _exit(126);
    }
}

// The daemons' own words are not the command's.
void quiet()
{
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
}

// dbus-daemon says its address once it listens; polkitd is up once pkaction
// gets an answer from it.
void startBus(bool withPolkitd)
{
    // Nothing is started on demand: the only polkitd is the one started here.
    tmpfs("/usr/share/dbus-1/system-services");
    fs::create_directories("/run/dbus");
    tmpfs("/run/dbus");
    int address[2];
    check(pipe(address) == 0, "pipe");
    spawn({"dbus-daemon", "--system", "--nofork", "--nopidfile",
           "--print-address=" + std::to_string(address[1])},
          [&] {
              close(address[0]);
              quiet();
          });
    close(address[1]);
    char line[256];
    check(read(address[0], line, sizeof line) > 0, "dbus-daemon");
    close(address[0]);
    if (!withPolkitd) {
        return;
    }
    spawn({"/usr/lib/polkit-1/polkitd", "--no-debug"}, quiet);
    for (int i = 0; i < 200; ++i) {
        const pid_t asked = spawn({"pkaction"}, quiet);
        int status = 0;
        waitpid(asked, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    fail("polkitd did not come up");
}

std::vector<std::string> userEnvironment()
{
    std::vector<std::string> environment{
        "HOME=/home/wluser", "USER=wluser",
        "LOGNAME=wluser",    "PATH=/usr/local/bin:/usr/bin:/bin",
        "LANG=C.UTF-8",      "XDG_RUNTIME_DIR=" + userRuntimeFolder()};
    for (const char* kept : {"DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS"}) {
        if (const char* value = std::getenv(kept)) {
            environment.push_back(std::string(kept) + "=" + value);
        }
    }
    return environment;
}

// The agent on the slave side of a pseudo-terminal, as wluser; it has
// registered for the subject when this returns.
pid_t startAgent(pid_t subject, int& terminal)
{
    int slave = -1;
    check(openpty(&terminal, &slave, nullptr, nullptr, nullptr) == 0, "openpty");
    int registered[2];
    check(pipe(registered) == 0, "pipe");
    const pid_t agent = spawn({"pkttyagent", "--notify-fd", std::to_string(registered[1]),
                               "--process", std::to_string(subject)},
                              [&] {
                                  close(registered[0]);
                                  close(terminal);
                                  setsid();
                                  ioctl(slave, TIOCSCTTY, 0);
                                  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
                                      dup2(slave, fd);
                                  }
                                  becomeUser();
                                  setenv("LANG", "C.UTF-8", 1);
                              });
    close(slave);
    close(registered[1]);
    char ignored;
    check(read(registered[0], &ignored, 1) == 0, "pkttyagent registration");
    close(registered[0]);
    return agent;
}

// Whether the agent's terminal echoes what is typed (a pty's master and its
// slave share their settings).
bool echoing(int terminal)
{
    termios settings{};
    return tcgetattr(terminal, &settings) != 0 || (settings.c_lflag & ECHO) != 0;
}

int exitCodeOf(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int runInside(const Options& options, const std::string& work)
{
    check(unshare(CLONE_NEWNS) == 0, "a mount namespace");
    check(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0, "private mounts");
    enterOverlay(work);
    addAccounts(options.password.value_or(""));
    addPolicy(options.policy);
    if (options.policy && !options.away) {
        placeAtActiveSession(*options.policy);
    }
    for (const auto& [from, to] : options.binds) {
        fs::create_directories(to);
        bindOver(from, to);
    }
    startBus(options.polkitd);

    std::ofstream transcript(options.transcript.value_or("/dev/null"));
    std::vector<std::pair<pid_t, std::string>> rootProcesses;
    for (const std::string& path : options.rootProcesses) {
        const pid_t pid = spawn({path, "600"});
        rootProcesses.emplace_back(pid, path);
        // Running from its file before the command may look for it.
        const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
        for (int i = 0; i < 2500; ++i) {
            std::error_code error;
            const std::string cmdline = readAll("/proc/" + std::to_string(pid) + "/cmdline");
            if (fs::read_symlink(exe, error) == path && cmdline.rfind(path, 0) == 0) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    const pid_t command = spawn(
        options.command,
        [] {
            becomeUser();
            raise(SIGSTOP);
        },
        userEnvironment());
    int status = 0;
    check(waitpid(command, &status, WUNTRACED) == command && WIFSTOPPED(status), "stopped command");
    int terminal = -1;
    if (options.password) {
        startAgent(command, terminal);
    }
    kill(command, SIGCONT);

    std::string shown;
    std::size_t answered = 0;
    const auto deadline = std::chrono::steady_clock::now() + runLimit;
    for (;;) {
        if (waitpid(command, &status, WNOHANG) == command) {
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(command, SIGKILL);
        }
        for (auto it = rootProcesses.begin(); it != rootProcesses.end();) {
            int rootStatus = 0;
            if (waitpid(it->first, &rootStatus, WNOHANG) == it->first) {
                if (WIFSIGNALED(rootStatus) && WTERMSIG(rootStatus) == SIGKILL) {
                    transcript << "killed: " << it->second << '\n' << std::flush;
                }
                it = rootProcesses.erase(it);
            } else {
                ++it;
            }
        }
        pollfd agent{terminal, POLLIN, 0};
        if (terminal >= 0 && poll(&agent, 1, 20) == 1) {
            char chunk[1024];
            const ssize_t got = read(terminal, chunk, sizeof chunk);
            if (got > 0) {
                shown.append(chunk, static_cast<std::size_t>(got));
                transcript.write(chunk, got);
                transcript.flush();
            } else {
                close(terminal);
                terminal = -1;
            }
        } else if (terminal < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (terminal >= 0) {
            std::size_t prompts = 0;
            for (std::size_t at = shown.find("Password:"); at != std::string::npos;
                 at = shown.find("Password:", at + 1)) {
                ++prompts;
            }
            // pkttyagent prints its prompt before it turns echo off, which
            // flushes what was typed: an answer written in between is lost.
            for (; answered < prompts && !echoing(terminal); ++answered) {
                const std::string line = options.answer.value_or(*options.password) + "\n";
                static_cast<void>(write(terminal, line.data(), line.size()));
            }
        }
    }
    // Whatever killed a root process a moment before the command ended.
    for (const auto& [pid, path] : rootProcesses) {
        int rootStatus = 0;
        if (waitpid(pid, &rootStatus, WNOHANG) == pid && WIFSIGNALED(rootStatus) &&
            WTERMSIG(rootStatus) == SIGKILL) {
            transcript << "killed: " << path << '\n';
        }
    }
    return exitCodeOf(status);
}

} // namespace

int main(int argc, char** argv)
{
    const auto options = parse(argc, argv);
    if (!options) {
        std::cerr << "usage: polkit-sandbox [--password TEXT [--answer TEXT]] [--no-polkitd] "
                     "[--policy FILE] [--away] "
                     "[--bind FROM:TO]... [--root-process PATH]... [--transcript FILE] -- "
                     "COMMAND...\n";
        return 2;
    }
    if (geteuid() != 0) {
        std::cerr << "polkit-sandbox: needs root; skipped\n";
        return skipped;
    }
    char work[] = "/tmp/polkit-sandbox.XXXXXX";
    if (!mkdtemp(work)) {
        fail("mkdtemp");
    }
    // The namespaces are a child's: a process that has unshared its process
    // namespace can start no more threads, as a sanitizer's leak check must.
    const pid_t inside = fork();
    if (inside == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (unshare(CLONE_NEWPID) != 0) {
            std::cerr << "polkit-sandbox: no namespaces here; skipped\n";
            _exit(skipped);
        }
        // The first process of the new namespace: when it goes, so does every
        // process in it, and it goes when we do.
        const pid_t first = fork();
        if (first == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            _exit(runInside(*options, work));
        }
        int status = 0;
        while (waitpid(first, &status, 0) < 0 && errno == EINTR) {
        }
        _exit(exitCodeOf(status));
    }
    // Told to stop (SIGTERM), it ends the machine first, so nothing is left.
    struct sigaction stop {};
    stop.sa_handler = [](int) {};
    sigaction(SIGTERM, &stop, nullptr);
    int status = 0;
    while (waitpid(inside, &status, 0) < 0) {
        if (errno != EINTR) {
            break;
        }
        kill(inside, SIGKILL);
    }
    rmdir(work);
    return exitCodeOf(status);
}

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/PrivilegedLauncher.h"
#include "platform/linux/UniqueFd.h"

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace HelperProtocol {
struct Request;
}

namespace platform {

// The launcher of the helper on Linux: our root helper, started at the first step of
// a removal that needs it and ended with the removal. Running as root, the
// launcher starts the helper directly. Otherwise it starts it through pkexec,
// so polkit's own dialog asks for an administrator, under our own polkit
// action. pkexec's standard error never reaches the user: while the dialog is
// open the launcher reads it, and if pkexec ends before the helper is up, it
// becomes one of our failures (failureOf).
class PkexecLauncher final : public PrivilegedLauncher {
public:
    struct Configuration {
        std::string pkexecPath;
        std::string helperPath;
        // Off only in tests: takes the path of a user without rights, root or not.
        bool asRootRunDirectly = true;
    };

    // The system's pkexec, and our helper at ../libexec/wirelurker-scanner/
    // from the running executable's directory.
    static Configuration systemConfiguration();
    static std::string helperBesideExecutable();

    // What pkexec's standard error and exit code say went wrong.
    static Failure failureOf(std::string_view pkexecErrors, int pkexecExitCode);

    // The machine's launcher uses systemConfiguration(); tests point one of their
    // own at a stand-in pkexec.
    explicit PkexecLauncher(Configuration configuration);
    ~PkexecLauncher() override;
    PkexecLauncher(const PkexecLauncher&) = delete;
    PkexecLauncher& operator=(const PkexecLauncher&) = delete;

    Result<Unload> unload(const std::string& launchDaemon) override;
    Result<FileSystem::Removal> remove(const std::string& finding) override;
    Result<FileSystem::Removal> removeFromVolume(const std::string& volume,
                                                 const std::string& finding) override;
    Result<Sweep> killProcessesUnder(const std::vector<std::string>& findings) override;
    bool isServing() override;
    void endRemoval() override;

private:
    struct Helper {
        pid_t pid = -1;
        UniqueFd channel;
    };

    std::variant<std::int32_t, Failure> ask(const HelperProtocol::Request& request);
    std::optional<Failure> startHelper();
    pid_t spawnHelper(int channelEnd, int errorEnd, bool direct) const;
    bool helperAlive();
    void dropHelper();

    std::mutex mutex_;
    const Configuration configuration_;
    std::optional<Helper> helper_;
};

} // namespace platform

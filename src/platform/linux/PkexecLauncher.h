#pragma once

#include "platform/PrivilegedLauncher.h"
#include "platform/linux/UniqueFd.h"

#include <sys/types.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The privileged launcher on Linux. Running as root, it runs each program
// directly. Otherwise the first launch starts our root helper through pkexec,
// so polkit's own dialog asks for an administrator; the helper stays up for the
// life of the process and runs every later program for us, and the
// authorization is kept as long as it runs. pkexec ending before the helper is
// ready (126: dialog dismissed, 127: not authorized or no agent) keeps nothing,
// and the next launch asks again; so does the launch after the helper has died.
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

    // The native launcher uses systemConfiguration(); tests point one of their
    // own at a stand-in pkexec.
    explicit PkexecLauncher(Configuration configuration);
    ~PkexecLauncher() override;
    PkexecLauncher(const PkexecLauncher&) = delete;
    PkexecLauncher& operator=(const PkexecLauncher&) = delete;

    int launchAndWait(const std::string& program,
                      const std::vector<std::string>& arguments) override;

    // Whether a helper started through pkexec is up (an authorization is held).
    bool holdsAuthorization();

private:
    struct Helper {
        pid_t pid = -1;
        UniqueFd channel;
    };

    bool runsDirectly() const;
    int startHelper();
    std::optional<int> askHelper(const std::vector<std::string>& command);
    bool helperAlive();
    void dropHelper();

    std::mutex mutex_;
    const Configuration configuration_;
    std::optional<Helper> helper_;
};

} // namespace platform

#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Whether a path is one a scan of the file system in effect could have
// reported, judged afresh: a path of the two fixed lists (a "~" entry standing
// for each home of the file system), a trace, or an application bundle that
// shows one of the three signs now: on this machine one of the registry's, on
// a Mac volume any outside /Volumes. This is what the privileged
// side asks before it takes a step for the unprivileged one, so nothing here
// trusts the caller: only the shape of the path and what is on disk count.
class HXFindingCheck {
public:
    // A launch-daemon property list of the malicious list.
    static bool isListedLaunchDaemon(std::string_view path);
    // key names the file system in effect, so that what is learnt of one is
    // never taken for another's.
    bool isFinding(const std::string& path, const std::string& key);

private:
    static bool isListed(std::string_view path);
    bool isInfectedApplication(const std::string& path, const std::string& key);
    bool couldBeScanned(const std::string& bundle, const std::string& key);

    // The registry as it was first read for each file system: read once.
    std::map<std::string, std::vector<std::string>> registries_;
    // Bundles found infected: once removed they are still findings, so the
    // processes running from them may still be killed.
    std::map<std::string, std::vector<std::string>> infected_;
};

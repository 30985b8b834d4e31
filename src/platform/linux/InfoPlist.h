#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The top-level string values of a bundle's Info.plist, XML or binary.
// Anything that does not parse as a dictionary reads as an empty one.
class InfoPlist {
public:
    static InfoPlist fromBytes(std::string_view bytes);

    std::optional<std::string> string(const std::string& key) const;
    // The name of the main executable as the bundle declares it:
    // CFBundleExecutable when it is a non-empty string, else NSExecutable.
    std::optional<std::string> executableName() const;

private:
    std::map<std::string, std::string> strings_;
};

} // namespace platform

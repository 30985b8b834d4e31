// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

class Rng;

// The Info.plist of a Mac application as Xcode writes it (the keys a real one
// carries, sorted, about 2 KiB in XML), in XML or binary form.
namespace InfoPlistMaker {

enum class Format { Xml, Binary };

struct Application {
    std::string name;       // CFBundleName
    std::string executable; // CFBundleExecutable
    std::string identifier; // CFBundleIdentifier
};

std::string make(const Application& application, Format format, Rng& rng);

} // namespace InfoPlistMaker

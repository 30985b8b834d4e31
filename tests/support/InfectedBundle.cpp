// SPDX-License-Identifier: Apache-2.0
#include "support/InfectedBundle.h"

#include "support/TestFinderInfo.h"
#include "support/TestPlists.h"

namespace InfectedBundle {

// Writes small application bundles into a temporary tree. plant() starts from the bundle of
// plantClean() and adds its files on top, so the two differ in nothing but those.
void plantClean(const TempTree& mac, const std::string& bundle)
{
    mac.writeFile(bundle + "/Contents/Info.plist",
                  TestPlists::xml({{"CFBundleExecutable", "Game"}}));
    mac.writeFile(bundle + "/Contents/MacOS/Game");
    mac.makeDirectory(bundle + "/Contents/Resources");
}

void plant(const TempTree& mac, const std::string& bundle)
{
    plantClean(mac, bundle);
    for (const char* name : {"start.sh", "FontMap1.cfg"}) {
        mac.writeFile(bundle + "/Contents/Resources/" + name);
        // The flag sits in a companion named after the file, such as ._start.sh beside start.sh.
        mac.writeFile(bundle + "/Contents/Resources/._" + name,
                      TestFinderInfo::appleDouble(TestFinderInfo::record(true)));
    }
}

} // namespace InfectedBundle

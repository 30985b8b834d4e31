// SPDX-License-Identifier: Apache-2.0
#include "ApplicationVolume.h"

#include "InfoPlistMaker.h"
#include "Rng.h"
#include "VolumeWriter.h"
#include "WorkerPool.h"

#include <algorithm>
#include <map>
#include <vector>

namespace ApplicationVolume {
namespace {

// How a bundle is built. The infected kinds show one sign each; the near
// misses show part of one, which must not count.
enum class Kind {
    Clean,
    HiddenByAttributes,    // sign 1: E and E_ hidden by their FinderInfo attributes
    HiddenByAppleDouble,   // sign 1: ... by AppleDouble files beside them
    HiddenByDotNames,      // sign 1: the executable's name starts with a dot
    ResourcesAppleDouble,  // sign 2: start.sh and FontMap1.cfg hidden by AppleDouble files
    ResourcesAttributes,   // sign 2: ... by attributes
    InstallerPair,         // sign 3: Resources/infoplistab and MacOS/appinstaller
    HiddenWithoutCopy,     // E hidden, no E_
    HiddenWithVisibleCopy, // E hidden, E_ visible
    OneResourceHidden,     // start.sh hidden, FontMap1.cfg visible
    InfoplistabAlone,      // infoplistab without appinstaller
    AppinstallerAlone,     // appinstaller without infoplistab
    VisibleAttributeWins,  // E and E_ have invisible AppleDouble files, but E a visible attribute
};

// plan() hands the kinds out in this order, so a small volume gets only the first ones: 8 bundles
// give the six infected kinds and two near misses. A kind that is not listed here is never
// written.
constexpr Kind specialKinds[] = {
    Kind::HiddenByAttributes,   Kind::HiddenByAppleDouble,   Kind::HiddenByDotNames,
    Kind::ResourcesAppleDouble, Kind::ResourcesAttributes,   Kind::InstallerPair,
    Kind::HiddenWithoutCopy,    Kind::HiddenWithVisibleCopy, Kind::OneResourceHidden,
    Kind::InfoplistabAlone,     Kind::AppinstallerAlone,     Kind::VisibleAttributeWins,
};

// Decides which bundles write() puts in the expected report, so it must agree with what infect()
// writes. A new infected kind needs a case here, because the default counts it as not infected.
bool isInfected(Kind kind)
{
    switch (kind) {
    case Kind::HiddenByAttributes:
    case Kind::HiddenByAppleDouble:
    case Kind::HiddenByDotNames:
    case Kind::ResourcesAppleDouble:
    case Kind::ResourcesAttributes:
    case Kind::InstallerPair:
        return true;
    default:
        return false;
    }
}

// Old and odd shapes real volumes still hold.
enum class Shape {
    Modern,            // Contents/Info.plist, Contents/MacOS/EXE
    NoInfoPlist,       // the executable is named after the bundle
    Flat,              // Info.plist and the executable at the top, no Contents
    MissingExecutable, // Info.plist names an executable that is not there
};

// All that writeBundle() needs to know about one bundle. Plans are settled on one thread before
// any bundle is written, and the workers only read them.
struct Plan {
    std::string folder; // the Mac path of the folder that holds it
    std::string name;   // without ".app"
    // Goes into Info.plist and names the file in the bundle, except for NoInfoPlist, where the
    // file takes the bundle's name. For HiddenByDotNames it already carries the leading dot.
    std::string executable;
    Kind kind = Kind::Clean;
    Shape shape = Shape::Modern;
    InfoPlistMaker::Format format = InfoPlistMaker::Format::Xml;
    // Starts the bundle's own random stream, so its contents do not depend on which thread writes
    // it or when.
    std::uint64_t seed = 0;

    std::string path() const { return folder + "/" + name + ".app"; }
};

const std::vector<std::string> words = {
    "Photo", "Note",   "Mail",   "Code",  "Sync",   "Cloud", "Player", "Studio", "Pro",
    "Lite",  "Writer", "Chat",   "Map",   "Clip",   "Draw",  "Scan",   "Tune",   "Book",
    "Cast",  "Vault",  "Sketch", "Board", "Signal", "Pixel", "Folder", "Word",   "Data"};
// Names a Mac user meets: accents, Chinese, lower case that sorts after upper.
const std::vector<std::string> unusualNames = {"Caf\xC3\xA9",
                                               "\xE5\xBE\xAE\xE4\xBF\xA1",
                                               "\xC3\x9C"
                                               "ber",
                                               "iTerm",
                                               "zoom.us",
                                               "1Password"};

// Guest comes first because plan() skips index 0: that home exists but gets no bundles. The list
// needs at least two names, or the modulus in plan() becomes zero.
const std::vector<std::string> homes = {"Guest", "admin", "jane", "wei"};

// The index at the end keeps every name different, so two bundles can share a folder without
// clashing. Index 7 may give "PhotoNote 7" or "Photo Note 7".
std::string bundleName(Rng& rng, std::size_t index)
{
    std::string base = rng.percent(6)
                           ? rng.pick(unusualNames)
                           : rng.pick(words) + (rng.percent(50) ? " " : "") + rng.pick(words);
    return base + " " + std::to_string(index);
}

// Seven names in ten are kept as they are; the others become lower case with hyphens, so "Photo
// Note 7" turns into "photo-note-7". A scan therefore cannot rely on the executable being named
// like its bundle. writeBundle() also uses this for the end of the bundle identifier.
std::string executableFor(const std::string& name, Rng& rng)
{
    if (rng.percent(70)) {
        return name;
    }
    std::string plain;
    for (const char c : name) {
        // Only ASCII capitals change. The bytes of accented and Chinese letters lie outside A to Z
        // and pass through whole.
        plain += c == ' ' ? '-' : static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return plain;
}

// Where the bundles go, in the proportions of a lived-in Mac.
std::vector<Plan> plan(std::size_t bundles, Rng& rng)
{
    // The divisions round down. 1000 bundles give 50 system, 150 user and 150 grouped ones, and
    // the other 650 go straight into /Applications. The cap of 60 is reached at 1200 bundles.
    const std::size_t system = std::min<std::size_t>(bundles * 5 / 100, 60);
    const std::size_t user = bundles * 15 / 100;
    const std::size_t grouped = bundles * 15 / 100;
    // About fifty bundles to a suite folder. The added one keeps the modulus below from being zero
    // when fewer than fifty are grouped; 150 grouped bundles use 4 folders.
    const std::size_t groups = grouped / 50 + 1;

    std::vector<Plan> plans(bundles);
    for (std::size_t i = 0; i < bundles; ++i) {
        Plan& p = plans[i];
        if (i < system) {
            p.folder = "/System/Applications";
        } else if (i < system + user) {
            // Cycles through the homes after Guest: i = 50 gives 1 + 50 % 3 = 3, which is wei.
            p.folder = "/Users/" + homes[1 + i % (homes.size() - 1)] + "/Applications";
            if (rng.percent(30)) {
                p.folder += "/Chrome Apps.localized";
            }
        } else if (i < system + user + grouped) {
            p.folder = "/Applications/Suite " + std::to_string(i % groups);
            if (rng.percent(10)) {
                p.folder += "/Extras";
            }
        } else {
            p.folder = "/Applications";
        }
        p.name = bundleName(rng, i);
        p.executable = executableFor(p.name, rng);
        p.format = rng.percent(30) ? InfoPlistMaker::Format::Binary : InfoPlistMaker::Format::Xml;
        // One draw settles the shape: 0 to 9 is NoInfoPlist (1%), 10 to 14 Flat and 15 to 19
        // MissingExecutable (0.5% each), and the rest are Modern.
        const std::size_t odd = rng.below(1000);
        p.shape = odd < 10   ? Shape::NoInfoPlist
                  : odd < 15 ? Shape::Flat
                  : odd < 20 ? Shape::MissingExecutable
                             : Shape::Modern;
        // Drawn here, in index order, and not in the workers, so the same seed plans the same
        // bundles for any number of threads.
        p.seed = rng.fork();
    }

    // About one of each special kind in a thousand bundles, at least one each,
    // spread over every folder; never on a bundle with an odd shape.
    std::vector<std::size_t> order(bundles);
    for (std::size_t i = 0; i < bundles; ++i) {
        order[i] = i;
    }
    // A Fisher-Yates shuffle. Each index stays in the list exactly once, so no bundle is given two
    // special kinds.
    for (std::size_t i = bundles; i > 1; --i) {
        std::swap(order[i - 1], order[rng.below(i)]);
    }
    const std::size_t each = std::max<std::size_t>(1, bundles / 1000);
    std::size_t next = 0;
    for (const Kind kind : specialKinds) {
        // The second condition ends the handing out when there are fewer bundles than special
        // kinds to place.
        for (std::size_t n = 0; n < each && next < bundles; ++n) {
            Plan& p = plans[order[next++]];
            p.kind = kind;
            // infect() writes into Contents/MacOS and Contents/Resources and marks an executable
            // that must be there, so an odd shape drawn earlier is overridden.
            p.shape = Shape::Modern;
            // The dot has to be added before writing, since the same name goes into Info.plist and
            // onto the file. infect() then adds only the copy.
            if (kind == Kind::HiddenByDotNames) {
                p.executable = "." + p.executable;
            }
        }
    }
    return plans;
}

std::string machO(Rng& rng)
{
    // The length is given because the literal holds zero bytes; without it the string would end at
    // the first of them.
    std::string bytes("\xCF\xFA\xED\xFE\x07\x00\x00\x01", 8);
    // Pads with zeros to a total of 96 to 255 bytes.
    bytes.resize(96 + rng.below(160), '\0');
    return bytes;
}

// Writes a new file and marks it hidden in one of two ways: by a FinderInfo attribute on the file
// itself, or by an AppleDouble file next to it. For a file that already exists, infect() calls the
// marking methods directly.
void writeHidden(VolumeWriter& w, const std::string& path, bool byAttribute, Rng& rng)
{
    w.file(path, machO(rng));
    if (byAttribute) {
        w.finderInfoAttribute(path, true);
    } else {
        w.appleDoubleBeside(path, true);
    }
}

// The signs and near misses on a written modern bundle.
void infect(VolumeWriter& w, const Plan& p, Rng& rng)
{
    const std::string macOS = p.path() + "/Contents/MacOS/";
    const std::string resources = p.path() + "/Contents/Resources/";
    // writeBundle() has already written this file, so the cases below only mark it; the copy E_ is
    // new and has to be written.
    const std::string e = macOS + p.executable;
    switch (p.kind) {
    case Kind::Clean:
        break;
    case Kind::HiddenByAttributes:
        w.finderInfoAttribute(e, true);
        writeHidden(w, e + "_", true, rng);
        break;
    case Kind::HiddenByAppleDouble:
        w.appleDoubleBeside(e, true);
        writeHidden(w, e + "_", false, rng);
        break;
    // Nothing is marked here. The copy's name is built from E, so it starts with a dot as well:
    // ".photo-note-7" gets ".photo-note-7_".
    case Kind::HiddenByDotNames:
        w.file(e + "_", machO(rng));
        break;
    case Kind::ResourcesAppleDouble:
        writeHidden(w, resources + "start.sh", false, rng);
        writeHidden(w, resources + "FontMap1.cfg", false, rng);
        break;
    case Kind::ResourcesAttributes:
        writeHidden(w, resources + "start.sh", true, rng);
        writeHidden(w, resources + "FontMap1.cfg", true, rng);
        break;
    case Kind::InstallerPair:
        w.file(resources + "infoplistab", "bplist00");
        w.file(macOS + "appinstaller", machO(rng));
        break;
    case Kind::HiddenWithoutCopy:
        w.finderInfoAttribute(e, true);
        break;
    // The copy carries a FinderInfo attribute that says visible, so the scan meets a record on it
    // and must read its flag, not just note that it exists.
    case Kind::HiddenWithVisibleCopy:
        w.appleDoubleBeside(e, true);
        w.file(e + "_", machO(rng));
        w.finderInfoAttribute(e + "_", false);
        break;
    case Kind::OneResourceHidden:
        writeHidden(w, resources + "start.sh", true, rng);
        w.file(resources + "FontMap1.cfg", "font map");
        break;
    case Kind::InfoplistabAlone:
        w.file(resources + "infoplistab", "bplist00");
        break;
    case Kind::AppinstallerAlone:
        w.file(macOS + "appinstaller", machO(rng));
        break;
    // The two records on E contradict each other. isInfected() returns false for this kind, so the
    // expected report holds only if the scan lets the attribute win over the AppleDouble file.
    case Kind::VisibleAttributeWins:
        w.finderInfoAttribute(e, false);
        w.appleDoubleBeside(e, true);
        writeHidden(w, e + "_", false, rng);
        break;
    }
}

// Runs on a worker thread and touches only its own bundle. The folder that holds the bundle must
// exist already; write() sees to that. The order of the random draws is part of the result: one
// more draw in the middle changes everything that follows it in the bundle.
void writeBundle(VolumeWriter& w, const Plan& p)
{
    Rng rng(p.seed);
    const std::string bundle = p.path();
    w.folder(bundle);
    const InfoPlistMaker::Application app{p.name, p.executable,
                                          "com.example." + executableFor(p.name, rng)};
    // A flat bundle ends here and never reaches infect(). No sign is lost, because plan() makes
    // every special bundle Modern.
    if (p.shape == Shape::Flat) {
        w.file(bundle + "/Info.plist", InfoPlistMaker::make(app, p.format, rng));
        w.file(bundle + "/" + p.executable, machO(rng));
        return;
    }
    const std::string contents = bundle + "/Contents";
    w.folder(contents);
    w.folder(contents + "/MacOS");
    w.folder(contents + "/Resources");
    w.folder(contents + "/Resources/en.lproj");
    if (p.shape != Shape::NoInfoPlist) {
        w.file(contents + "/Info.plist", InfoPlistMaker::make(app, p.format, rng));
    }
    w.file(contents + "/PkgInfo", "APPL????");
    // Without an Info.plist only the bundle's name can lead to the executable, so p.executable,
    // which may be the lower-case form, is not used for that shape.
    const std::string executable =
        contents + "/MacOS/" + (p.shape == Shape::NoInfoPlist ? p.name : p.executable);
    if (p.shape != Shape::MissingExecutable) {
        w.file(executable, machO(rng));
    }
    w.file(contents + "/Resources/AppIcon.icns", std::string(64 + rng.below(512), 'i'));
    w.file(contents + "/Resources/en.lproj/InfoPlist.strings", "\"CFBundleName\" = \"App\";\n");
    if (rng.percent(40)) {
        w.folder(contents + "/Resources/Base.lproj");
        w.file(contents + "/Resources/Base.lproj/MainMenu.nib", std::string(300, 'n'));
        w.file(contents + "/Resources/Assets.car", std::string(200, 'a'));
    }
    if (rng.percent(50)) {
        w.folder(contents + "/_CodeSignature");
        w.file(contents + "/_CodeSignature/CodeResources", std::string(400, 'c'));
    }
    if (rng.percent(20)) {
        w.folder(contents + "/Frameworks");
        w.file(contents + "/Frameworks/libswiftCore.dylib", std::string(128, 'd'));
    }
    // What downloads and copies leave on an executable: quarantine, a visible
    // Finder record, an AppleDouble file from a Mac tool's copy.
    if (p.shape != Shape::MissingExecutable && p.kind == Kind::Clean) {
        // Only clean bundles get these extras. On a special one, a visible attribute could cancel
        // the hidden mark that its sign depends on, and the expected report would be wrong.
        if (rng.percent(15)) {
            w.attribute(executable, "user.com.apple.quarantine", "0083;64a1f2c3;Safari;");
        }
        // An executable gets at most one of the two visible records, as the second draw is made
        // only when the first fails.
        if (rng.percent(5)) {
            w.finderInfoAttribute(executable, false);
        } else if (rng.percent(5)) {
            w.appleDoubleBeside(executable, false);
        }
    }
    // Comes last because it marks the executable and adds files to folders written above. For a
    // clean bundle it does nothing.
    infect(w, p, rng);
}

void writeSkeleton(VolumeWriter& w, const std::vector<std::string>& users)
{
    // Each folder is listed after its parent; keep that order when adding one.
    for (const char* folder : {"/Applications",
                               "/System",
                               "/System/Applications",
                               "/System/Library",
                               "/System/Library/LaunchDaemons",
                               "/Library",
                               "/Library/LaunchDaemons",
                               "/Library/Application Support",
                               "/Library/Caches",
                               "/usr",
                               "/usr/bin",
                               "/usr/local",
                               "/usr/local/bin",
                               "/private",
                               "/private/etc",
                               "/private/tmp",
                               "/private/var",
                               "/Volumes",
                               "/Users",
                               "/Users/Shared"}) {
        w.folder(folder);
    }
    // The targets are relative, so the links lead to folders inside this volume wherever it lies,
    // not to the host's own.
    w.link("/etc", "private/etc");
    w.link("/tmp", "private/tmp");
    w.link("/var", "private/var");
    w.file("/Users/.localized", "");
    w.file("/Users/Shared/.localized", "");
    w.file("/Library/LaunchDaemons/com.example.updater.plist", "<plist/>");
    w.file("/usr/bin/ls", "ls");
    w.file("/private/etc/hosts", "127.0.0.1 localhost\n");
    for (const std::string& user : users) {
        const std::string home = "/Users/" + user;
        // The empty entry stands for the home folder itself and must come first.
        for (const char* folder :
             {"", "/Applications", "/Desktop", "/Documents", "/Downloads", "/Library",
              "/Library/Caches", "/Library/Preferences", "/Library/Saved Application State"}) {
            w.folder(home + folder);
        }
        w.file(home + "/.zshrc", "export PATH\n");
    }
}

// The fixed paths the scan tests that exist on a volume with bundles, in the
// order it reports them, and one that does not count: a file where the list
// names a folder.
std::string writeFixedFindings(VolumeWriter& w)
{
    w.file("/Users/Shared/start.sh", "#!/bin/sh\n");
    w.file("/Library/LaunchDaemons/com.apple.machook_damon.plist", "<plist/>");
    w.file("/usr/bin/WatchProc", "watch");
    // Deliberately missing from the returned text, since the scan should find no folder here.
    w.file("/usr/local/machook", "not a folder");
    w.folders("/Users/jane/Library/Caches/com.maiyadi.appinstaller");
    // Each line is a verdict, a tab and the path, and a folder's path ends with a slash. A finding
    // added above needs its line here, at the place where the scan reports it.
    return "malicious\t/Users/Shared/start.sh\n"
           "malicious\t/Library/LaunchDaemons/com.apple.machook_damon.plist\n"
           "malicious\t/usr/bin/WatchProc\n"
           "suspicious\t/Users/jane/Library/Caches/com.maiyadi.appinstaller/\n";
}

// The scan's order: the application folders in turn (the homes' in name
// order), each walked in name order, folder by folder.
std::vector<std::string> inScanOrder(std::vector<std::string> paths,
                                     const std::vector<std::string>& users)
{
    // A folder's position here is its rank in the report. The homes follow in the order of users,
    // which write() has sorted.
    std::vector<std::string> folders = {"/Applications", "/System/Applications"};
    for (const std::string& user : users) {
        folders.push_back("/Users/" + user + "/Applications");
    }
    // Sorts by folder rank first, then name by name along the path. Whole strings would sort
    // wrongly: a space comes before a slash, so "Suite 1 B.app" would precede "Suite 1/Z.app",
    // though a walk meets the folder "Suite 1" first.
    const auto key = [&](const std::string& path) {
        std::size_t rank = 0;
        // There is no end check, so each path must lie below one of the folders; the folders
        // chosen in plan() do.
        while (path.compare(0, folders[rank].size() + 1, folders[rank] + "/") != 0) {
            ++rank;
        }
        std::vector<std::string> components;
        std::size_t at = folders[rank].size() + 1;
        // Cuts the rest of the path at its slashes; the last name is added after the loop.
        // "/Users/jane/Applications/Chrome Apps.localized/Code 7.app" gives rank 4 with "Chrome
        // Apps.localized" and "Code 7.app", as Guest and admin hold ranks 2 and 3.
        for (std::size_t slash; (slash = path.find('/', at)) != std::string::npos; at = slash + 1) {
            components.push_back(path.substr(at, slash - at));
        }
        components.push_back(path.substr(at));
        return std::make_pair(rank, components);
    };
    // The map does the sorting. It would drop a repeated key, but bundle names are unique, so no
    // path is lost.
    std::map<std::pair<std::size_t, std::vector<std::string>>, std::string> sorted;
    for (std::string& path : paths) {
        sorted.emplace(key(path), std::move(path));
    }
    std::vector<std::string> result;
    for (auto& [unused, path] : sorted) {
        result.push_back(std::move(path));
    }
    return result;
}

} // namespace

std::string write(VolumeWriter& writer, std::size_t bundles, std::uint64_t seed, unsigned threads)
{
    Rng rng(seed);
    // With no bundles there is a single home, no fixed findings and an empty report.
    std::vector<std::string> users = bundles == 0 ? std::vector<std::string>{"admin"} : homes;
    std::sort(users.begin(), users.end());
    writeSkeleton(writer, users);
    std::string expected = bundles == 0 ? std::string() : writeFixedFindings(writer);

    const std::vector<Plan> plans = plan(bundles, rng);
    std::vector<std::string> infected;
    for (const Plan& p : plans) {
        // Made before the workers start, because writeBundle() creates nothing above the bundle's
        // own folder.
        writer.folders(p.folder);
        if (isInfected(p.kind)) {
            infected.push_back(p.path());
        }
    }
    // All the workers share one writer, so its methods must bear calls from several threads at
    // once.
    WorkerPool::forEach(plans.size(), threads,
                        [&](std::size_t index) { writeBundle(writer, plans[index]); });
    // The application lines come after the fixed findings, and their order comes from
    // inScanOrder(), not from the order in which the workers finish.
    for (const std::string& path : inScanOrder(std::move(infected), users)) {
        expected += "apps\t" + path + "\n";
    }
    return expected;
}

} // namespace ApplicationVolume

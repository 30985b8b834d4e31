// SPDX-License-Identifier: Apache-2.0
#include "DiskVolume.h"

#include "InfoPlistMaker.h"
#include "Rng.h"
#include "VolumeWriter.h"
#include "WorkerPool.h"

#include <algorithm>
#include <vector>

namespace DiskVolume {
namespace {

// Chooses how folderName() and fileName() build names. Packages matters only for folders; its
// files are named as with Words.
enum class Naming { Words, Hashes, Packages };

// How a tree of small folders looks: files per folder and subfolders per
// folder, each on average.
struct Style {
    // Both averages must be at least 1, because writeTree() draws from 1 to twice the average less
    // one. An average of 8 files gives 1 to 15 in a folder.
    std::size_t files;
    std::size_t subfolders;
    Naming naming;
};

constexpr Style resources{8, 3, Naming::Words};
constexpr Style documents{5, 4, Naming::Words};
constexpr Style packages{3, 3, Naming::Packages};
constexpr Style caches{12, 6, Naming::Hashes};
constexpr Style photos{30, 16, Naming::Hashes};
constexpr Style system{10, 4, Naming::Words};
constexpr Style libraries{40, 3, Naming::Words};

const std::vector<std::string> words = {
    "core",    "render", "Assets",   "en.lproj", "Base.lproj", "images", "icons",  "data",
    "config",  "lib",    "include",  "shared",   "Support",    "Cache",  "Models", "Scripts",
    "Plugins", "Themes", "Fonts",    "sounds",   "locale",     "docs",   "tmp",    "store",
    "v2",      "build",  "Previews", "Metadata", "Index",      "src",    "Web",    "Sync"};
const std::vector<std::string> extensions = {".png", ".plist", ".json",  ".strings", ".nib",
                                             ".js",  ".txt",   ".dylib", ".car",     ""};
const std::vector<std::string> packageNames = {
    "lodash", "react", "chalk",  "debug", "semver", "yargs",    "glob",      "ms",
    "uuid",   "axios", "moment", "tslib", "rxjs",   "minimist", "commander", "acorn"};
// write() puts its odd entries at the end into these same three homes, by name.
const std::vector<std::string> users = {"admin", "jane", "wei"};

std::string hex(Rng& rng, std::size_t digits)
{
    static const char digitsOf[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < digits; ++i) {
        out += digitsOf[rng.below(16)];
    }
    return out;
}

// The index keeps the folders of one parent apart. The first has no number, so Words gives "lib"
// and then "icons 1", and Packages puts one "node_modules" first in each parent that has
// subfolders.
std::string folderName(Naming naming, Rng& rng, std::size_t index)
{
    switch (naming) {
    case Naming::Hashes:
        return hex(rng, 2) + std::to_string(index);
    case Naming::Packages:
        return index == 0 ? "node_modules" : rng.pick(packageNames) + std::to_string(index);
    case Naming::Words:
        break;
    }
    return rng.pick(words) + (index == 0 ? "" : " " + std::to_string(index));
}

// The index keeps names in a folder unique even when the same word is drawn twice, as in
// "core-0.png" and "core-1.png".
std::string fileName(Naming naming, Rng& rng, std::size_t index)
{
    if (naming == Naming::Hashes) {
        return hex(rng, 24) + std::to_string(index);
    }
    return rng.pick(words) + "-" + std::to_string(index) + rng.pick(extensions);
}

// A tree of small folders holding exactly `files` files, the top one included.
void writeTree(VolumeWriter& w, const std::string& top, std::size_t files, const Style& style,
               Rng& rng)
{
    struct Pending {
        std::string path;
        std::size_t files;
    };
    // A stack of folders still to write takes the place of recursion, so the depth of the tree
    // does not burden the call stack. A folder is pushed only after its parent was made.
    std::vector<Pending> pending{{top, files}};
    while (!pending.empty()) {
        Pending folder = std::move(pending.back());
        pending.pop_back();
        w.folder(folder.path);
        // Each folder keeps at least one file of its share and passes on the rest, so the shares
        // shrink and the loop ends.
        const std::size_t here = std::min(folder.files, rng.between(1, 2 * style.files - 1));
        for (std::size_t i = 0; i < here; ++i) {
            w.file(folder.path + "/" + fileName(style.naming, rng, i),
                   rng.percent(10) ? std::string(rng.between(1, 400), 'x') : std::string());
        }
        std::size_t rest = folder.files - here;
        // No more children than files left, so that each can hold at least one.
        const std::size_t children = std::min(rest, rng.between(1, 2 * style.subfolders - 1));
        for (std::size_t i = 0; i < children && rest > 0; ++i) {
            // The last child takes all that is left, which keeps the total exact. The others draw
            // up to twice an even share: with 10 files for 4 children the first gets 1 to 5. The
            // inner max guards the range when 2 * rest / left rounds down to 0, as with 1 file for
            // 3 children. An earlier child may take everything, and then the loop stops.
            const std::size_t left = children - i;
            const std::size_t share =
                left == 1
                    ? rest
                    : std::min(rest, rng.between(1, std::max<std::size_t>(1, 2 * rest / left)));
            rest -= share;
            pending.push_back({folder.path + "/" + folderName(style.naming, rng, i), share});
        }
    }
}

// A framework as the system's are laid out: versioned, with links at the top.
void writeFramework(VolumeWriter& w, const std::string& path, std::size_t files, Rng& rng)
{
    // The part between the last slash and the last dot, so "en.lproj0_1.framework" gives
    // "en.lproj0_1".
    const std::string name =
        path.substr(path.rfind('/') + 1, path.rfind('.') - path.rfind('/') - 1);
    w.folder(path);
    w.folder(path + "/Versions");
    w.folder(path + "/Versions/A");
    // The framework's binary counts as one of its files, which is why the tree below gets files -
    // 1.
    w.file(path + "/Versions/A/" + name, "");
    w.link(path + "/Versions/Current", "A");
    w.link(path + "/" + name, "Versions/Current/" + name);
    w.link(path + "/Resources", "Versions/Current/Resources");
    if (files > 1) {
        writeTree(w, path + "/Versions/A/Resources", files - 1, resources, rng);
    }
}

struct BundlePlan {
    std::string path;
    std::size_t files; // the bundle's own, nested bundles apart
    // Their paths are full paths too, not relative to this bundle.
    std::vector<BundlePlan> nested;
};

constexpr std::size_t filesOfAnEmptyBundle = 3; // Info.plist, PkgInfo, the executable

// Counts the nested bundles at every depth. The result becomes the task's size, which finish()
// uses both for the total and for sorting.
std::size_t totalFiles(const BundlePlan& plan)
{
    std::size_t total = plan.files;
    for (const BundlePlan& inner : plan.nested) {
        total += totalFiles(inner);
    }
    return total;
}

// Writes the bundle and then, on the same thread and from the same random stream, the bundles
// nested in it. plan.files must be at least filesOfAnEmptyBundle.
void writeBundle(VolumeWriter& w, const BundlePlan& plan, Rng& rng)
{
    // Takes off the slash and the four characters of ".app", five in all:
    // "/Applications/Application 0.app" gives "Application 0".
    const std::string name =
        plan.path.substr(plan.path.rfind('/') + 1, plan.path.size() - plan.path.rfind('/') - 5);
    const std::string contents = plan.path + "/Contents";
    w.folder(plan.path);
    w.folder(contents);
    w.folder(contents + "/MacOS");
    w.file(contents + "/Info.plist",
           InfoPlistMaker::make({name, name, "com.example.app"},
                                rng.percent(30) ? InfoPlistMaker::Format::Binary
                                                : InfoPlistMaker::Format::Xml,
                                rng));
    w.file(contents + "/PkgInfo", "APPL????");
    w.file(contents + "/MacOS/" + name, "\xCF\xFA\xED\xFE");
    // Unsigned, so a smaller plan.files would wrap to a huge count. Planner::bundles() plans at
    // least one file more.
    std::size_t rest = plan.files - filesOfAnEmptyBundle;
    // A bigger bundle gives a third of its remaining files to a framework: 63 files leave 60, of
    // which 20 go to the framework and 40 to Resources.
    if (rest > 40) {
        const std::size_t framework = rest / 3;
        w.folder(contents + "/Frameworks");
        writeFramework(w, contents + "/Frameworks/" + name + " Framework.framework", framework,
                       rng);
        rest -= framework;
    }
    if (rest > 0) {
        writeTree(w, contents + "/Resources", rest, resources, rng);
    }
    // The folders between the two bundles may not exist yet, so they are made first. The GPU
    // helper's path runs through the framework above when there is one, so some of them may also
    // be there already.
    for (const BundlePlan& inner : plan.nested) {
        w.folders(inner.path.substr(0, inner.path.rfind('/')));
        writeBundle(w, inner, rng);
    }
}

// One piece of the volume that one thread writes.
struct Task {
    // Decides which other fields count: style for Tree, bundle for Bundle, and part for the names
    // in Frameworks.
    enum class What { Tree, Frameworks, Bundle } what;
    // For a Tree this is the top folder itself; for the other two it is the folder that holds what
    // is written.
    std::string path;
    std::size_t files;
    Style style{};
    BundlePlan bundle{};
    // Each task has its own random stream, so the volume does not depend on how tasks fall to
    // threads.
    std::uint64_t seed = 0;
    std::size_t part = 0; // names stay apart when several tasks share a folder
};

constexpr std::size_t filesPerTask = 10000;

// About as many bundles as write() makes by itself, nested ones included;
// asked for another number, it plans that many times as many in each folder.
constexpr double bundlesMade = 380;

// Turns fractions of the volume into a list of tasks without writing anything. Each call draws
// from the shared generator, so the order of the calls is part of the result for a given seed.
// finish() comes last, because it fills up the total and hands the list over.
class Planner {
public:
    Planner(std::size_t files, double bundleScale, Rng& rng)
        : files_(files)
        , bundleScale_(bundleScale)
        , rng_(rng)
    {
    }

    std::size_t share(double fraction) const
    {
        return static_cast<std::size_t>(static_cast<double>(files_) * fraction);
    }

    void tree(const std::string& path, double fraction, const Style& style)
    {
        treeOf(path, std::max<std::size_t>(1, share(fraction)), style);
    }

    void frameworks(const std::string& path, double fraction)
    {
        const std::size_t files = std::max<std::size_t>(1, share(fraction));
        // Cuts the files into tasks: 25000 become 10000, 10000 and 5000. They all write into the
        // same folder, so the part number goes into the frameworks' names.
        for (std::size_t part = 0; part * filesPerTask < files; ++part) {
            tasks_.push_back({Task::What::Frameworks,
                              path,
                              std::min(filesPerTask, files - part * filesPerTask),
                              {},
                              {},
                              rng_.fork(),
                              part});
        }
    }

    // `count` bundles in a folder sharing a fraction of the volume's files;
    // some with helpers nested inside.
    void bundles(const std::string& folder, std::size_t count, double fraction,
                 const std::string& prefix, unsigned nestedPercent)
    {
        // Adding 0.5 rounds to the nearest number: 5 bundles at a scale of 0.5 give 3. At least
        // one is made, however small the scale.
        count = std::max<std::size_t>(
            1, static_cast<std::size_t>(static_cast<double>(count) * bundleScale_ + 0.5));
        // 3000 files over 150 bundles give 20 each, and every bundle then draws from 4 to 40, so
        // the average stays close to the share. More bundles for the same fraction means smaller
        // ones.
        const std::size_t each = std::max<std::size_t>(
            filesOfAnEmptyBundle + 1, share(fraction) / std::max<std::size_t>(1, count));
        for (std::size_t i = 0; i < count; ++i) {
            const std::string name = prefix + " " + std::to_string(i);
            BundlePlan plan{
                folder + "/" + name + ".app", rng_.between(filesOfAnEmptyBundle + 1, 2 * each), {}};
            // The three draws are independent, so one bundle can have all the helpers or none. At
            // 25 percent the third is drawn at 8, as the division rounds down. The helpers' files
            // come on top of the bundle's share.
            if (rng_.percent(nestedPercent)) {
                plan.nested.push_back(
                    {plan.path + "/Contents/Library/LoginItems/" + name + " Launcher.app", 12, {}});
            }
            if (rng_.percent(nestedPercent)) {
                plan.nested.push_back(
                    {plan.path + "/Contents/Helpers/" + name + " Helper.app", 20, {}});
            }
            if (rng_.percent(nestedPercent / 3)) {
                // The path lies inside the framework that writeBundle() makes for a big enough
                // bundle, so both must build its name in the same way.
                plan.nested.push_back({plan.path + "/Contents/Frameworks/" + name +
                                           " Framework.framework/Versions/A/Helpers/" + name +
                                           " Helper (GPU).app",
                                       15,
                                       {}});
            }
            tasks_.push_back(
                {Task::What::Bundle, folder, totalFiles(plan), {}, plan, rng_.fork(), 0});
        }
    }

    // The last tree takes whatever the others leave, so the total is exact.
    std::vector<Task> finish(const std::string& path, const Style& style)
    {
        // Bundles draw their sizes at random and helpers add to them, so only the finished tasks
        // tell how many files are planned.
        std::size_t planned = 0;
        for (const Task& task : tasks_) {
            planned += task.files;
        }
        // On a small volume the minimum sizes can use up more than files_. The subtraction would
        // then wrap around, so one file is planned instead.
        treeOf(path, planned < files_ ? files_ - planned : 1, style);
        // The biggest first, so that no thread is left with a long one at the end.
        std::stable_sort(tasks_.begin(), tasks_.end(),
                         [](const Task& a, const Task& b) { return a.files > b.files; });
        // Moves the list out of the planner, which has no tasks left afterwards.
        return std::move(tasks_);
    }

private:
    // A big tree is written as several below one folder, so that threads share it.
    void treeOf(const std::string& path, std::size_t files, const Style& style)
    {
        // Rounds up, so 25000 files make 3 parts and the last one gets 5000.
        const std::size_t parts = (files + filesPerTask - 1) / filesPerTask;
        for (std::size_t part = 0; part < parts; ++part) {
            // The words repeat when there are more parts than words, but the number keeps the
            // folders apart: "core 0", "render 1".
            const std::string top =
                parts == 1 ? path
                           : path + "/" + words[part % words.size()] + " " + std::to_string(part);
            tasks_.push_back({Task::What::Tree,
                              top,
                              std::min(filesPerTask, files - part * filesPerTask),
                              style,
                              {},
                              rng_.fork(),
                              part});
        }
    }

    std::size_t files_;
    double bundleScale_; // how many times the bundles of each folder
    // Belongs to the caller and must outlive the planner.
    Rng& rng_;
    std::vector<Task> tasks_;
};

// Adds the outer bundle before the ones nested in it, at every depth.
void collect(const BundlePlan& plan, std::vector<std::string>& out)
{
    out.push_back(plan.path);
    for (const BundlePlan& inner : plan.nested) {
        collect(inner, out);
    }
}

// Runs on a worker thread. Several tasks can share a folder, such as a home's Desktop with both a
// tree and bundles, and may run in any order. Each one therefore makes the folders it needs, and
// the writer must accept folders that exist.
void runTask(VolumeWriter& w, const Task& task)
{
    Rng rng(task.seed);
    switch (task.what) {
    case Task::What::Tree:
        // Only the parents are made here; writeTree() makes the top folder itself.
        w.folders(task.path.substr(0, task.path.rfind('/')));
        writeTree(w, task.path, task.files, task.style, rng);
        break;
    case Task::What::Frameworks: {
        w.folders(task.path);
        std::size_t rest = task.files;
        for (std::size_t i = 0; rest > 0; ++i) {
            // The last framework gets what is left, which may be fewer than 5 files. A single file
            // is enough, as it becomes the binary.
            const std::size_t files = std::min(rest, rng.between(5, 120));
            writeFramework(w,
                           task.path + "/" + rng.pick(words) + std::to_string(task.part) + "_" +
                               std::to_string(i) + ".framework",
                           files, rng);
            rest -= files;
        }
        break;
    }
    case Task::What::Bundle:
        w.folders(task.path);
        writeBundle(w, task.bundle, rng);
        break;
    }
}

void writeSkeleton(VolumeWriter& w)
{
    for (const char* folder :
         {"/Applications", "/System", "/System/Library", "/Library", "/private", "/private/etc",
          "/private/tmp", "/Volumes", "/Users", "/Users/Shared", "/usr"}) {
        w.folder(folder);
    }
    w.link("/etc", "private/etc");
    w.link("/tmp", "private/tmp");
    // The folder behind this link is made later, by the tree under /private/var/folders.
    w.link("/var", "private/var");
    // The one skeleton file that write() takes off the total.
    w.file("/Users/.localized", "");
}

} // namespace

Written write(VolumeWriter& writer, std::size_t files, std::size_t bundles, std::uint64_t seed,
              unsigned threads)
{
    Rng rng(seed);
    writeSkeleton(writer);
    // Less the one file of the skeleton and the one file named like a bundle.
    Planner planner(files > 2 ? files - 2 : 1,
                    bundles ? static_cast<double>(bundles) / bundlesMade : 1.0, rng);
    // The calls below ask for 276 bundles, 255 in shared folders and 7 in each of three homes, and
    // nesting adds about 105, which makes the 380 of bundlesMade. Change a count or a percentage
    // here and that number must follow. The fractions add up to about 0.97, which leaves room for
    // the helpers' files and the last tree.
    planner.bundles("/Applications", 150, 0.12, "Application", 25);
    planner.bundles("/System/Applications", 40, 0.03, "System Application", 0);
    planner.bundles("/System/Library/CoreServices", 60, 0.03, "Core Service", 10);
    planner.frameworks("/System/Library/Frameworks", 0.14);
    planner.frameworks("/System/Library/PrivateFrameworks", 0.08);
    planner.tree("/System/Library/Extensions", 0.04, system);
    planner.tree("/usr/share", 0.06, system);
    planner.tree("/usr/lib", 0.02, libraries);
    planner.tree("/Library/Application Support", 0.05, documents);
    planner.bundles("/Library/Application Support/Vendor Tools", 5, 0.01, "Vendor Agent", 0);
    planner.tree("/private/var/folders", 0.05, caches);
    for (const std::string& user : users) {
        const std::string home = "/Users/" + user;
        planner.tree(home + "/Library/Caches", 0.025, caches);
        planner.tree(home + "/Library/Containers", 0.02, documents);
        planner.tree(home + "/Library/Application Support", 0.02, documents);
        planner.tree(home + "/Pictures/Photos Library.photoslibrary", 0.01, photos);
        planner.tree(home + "/Desktop", 0.006, documents);
        planner.bundles(home + "/Desktop", 2, 0.001, "Desktop Tool", 0);
        planner.bundles(home + "/Desktop/Old Stuff", 1, 0.001, "Forgotten Tool", 0);
        planner.tree(home + "/Downloads", 0.006, documents);
        planner.bundles(home + "/Downloads", 3, 0.003, "Downloaded App", 20);
        planner.bundles(home + "/Downloads/Extracted", 1, 0.001, "Unzipped App", 0);
        planner.tree(home + "/Documents/Projects", 0.02, packages);
    }
    const std::vector<Task> tasks = planner.finish("/Users/wei/Documents/Archive", documents);

    Written written;
    // The list comes from the plan, not from the disk, so it can serve to check what a walk finds.
    for (const Task& task : tasks) {
        if (task.what == Task::What::Bundle) {
            collect(task.bundle, written.bundles);
        }
    }
    WorkerPool::forEach(tasks.size(), threads,
                        [&](std::size_t index) { runTask(writer, tasks[index]); });

    // What a walk must not take for bundles: a link to one, a folder named
    // like one without Contents, a file named like one.
    writer.link("/Users/admin/Desktop/Shortcut.app", "/Applications/Application 0.app");
    writer.folders("/Users/jane/Downloads/Broken.app/Resources");
    // The second file taken off the total at the start.
    writer.file("/Users/wei/Downloads/Notes.app", "");

    // The tasks were sorted by size, so the paths need an order of their own.
    std::sort(written.bundles.begin(), written.bundles.end());
    // Read after the last file is written, so that Notes.app is counted too.
    written.files = writer.filesWritten();
    return written;
}

} // namespace DiskVolume

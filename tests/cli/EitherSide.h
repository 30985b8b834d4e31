// SPDX-License-Identifier: Apache-2.0
#pragma once

// What the tables of infected and hostile bundles share: each case is planted
// on a Mac volume (--root) and, where it means something there, on this
// machine (a temporary HOME), and hidden as that side's scan sees files hidden.

#include "support/TempTree.h"
#include "support/TestFinderInfo.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace EitherSide {

enum class Where { Volume, ThisMachine };

// Hides the files as the scan's side sees them hidden: the Finder's flag in
// AppleDouble files on a Mac volume, the folder's ".hidden" on this machine.
inline void hide(const TempTree& tree, const std::string& folder,
                 const std::vector<std::string>& names, Where where)
{
    std::string list;
    for (const std::string& name : names) {
        if (where == Where::Volume) {
            tree.writeFile(folder + "/._" + name,
                           TestFinderInfo::appleDouble(TestFinderInfo::record(true)));
        }
        list += name + "\n";
    }
    if (where == Where::ThisMachine) {
        tree.writeFile(folder + "/.hidden", list);
    }
}

// The first sign in the folder: the executable and its companion, hidden.
inline void infectIn(const TempTree& tree, const std::string& folder, const std::string& executable,
                     const std::string& companion, Where where)
{
    tree.writeFile(folder + "/" + executable);
    tree.writeFile(folder + "/" + companion);
    hide(tree, folder, {executable, companion}, where);
}

// The first sign: the executable and its "_" companion, both hidden.
inline void infect(const TempTree& tree, const std::string& bundle, const std::string& executable,
                   Where where)
{
    infectIn(tree, bundle + "/Contents/MacOS", executable, executable + "_", where);
}

inline std::string infoPlist(const std::string& bundle)
{
    return bundle + "/Contents/Info.plist";
}

// One case of a table on one side.
template <class Case>
struct Run {
    const Case* form;
    Where where;

    friend void PrintTo(const Run& run, std::ostream* out) { *out << run.form->name; }
};

// Every case of the table on each side it names.
template <class Case, std::size_t size>
std::vector<Run<Case>> everyRun(const Case (&cases)[size])
{
    std::vector<Run<Case>> runs;
    for (const Case& form : cases) {
        for (const Where where : form.where) {
            runs.push_back({&form, where});
        }
    }
    return runs;
}

// The test's name: the case's and its side's.
template <class Case>
std::string runName(const testing::TestParamInfo<Run<Case>>& info)
{
    return std::string(info.param.form->name) +
           (info.param.where == Where::Volume ? "OnAVolume" : "OnThisMachine");
}

} // namespace EitherSide

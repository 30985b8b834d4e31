// SPDX-License-Identifier: Apache-2.0
#include "InfoPlistMaker.h"

#include "Rng.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace InfoPlistMaker {
namespace {

// The generator writes from several threads; libplist promises nothing about that.
std::mutex libplistMutex;

// Builds a new array node holding the values in the order given. The caller owns it until it is
// put into a dictionary, which then takes it over.
plist_t strings(std::initializer_list<const char*> values)
{
    plist_t array = plist_new_array();
    for (const char* value : values) {
        plist_array_append_item(array, plist_new_string(value));
    }
    return array;
}

// Returns an array with a single dictionary in it, the shape that CFBundleDocumentTypes has. For
// the name "Notes" the type is called "Notes Document".
plist_t documentTypes(const std::string& name)
{
    plist_t type = plist_new_dict();
    plist_dict_set_item(type, "CFBundleTypeExtensions", strings({"doc", "docx"}));
    plist_dict_set_item(type, "CFBundleTypeName", plist_new_string((name + " Document").c_str()));
    plist_dict_set_item(type, "CFBundleTypeRole", plist_new_string("Editor"));
    plist_dict_set_item(type, "LSHandlerRank", plist_new_string("Owner"));
    plist_t types = plist_new_array();
    plist_array_append_item(types, type);
    return types;
}

} // namespace

std::string make(const Application& application, Format format, Rng& rng)
{
    // Two draws joined by a dot, from "1.0" to "12.9". Together with the draws for the documents
    // and for CFBundleVersion, a call takes four from rng, whatever the format and whether or not
    // documents are declared, so neither shifts what a seed yields afterwards.
    const std::string version =
        std::to_string(rng.between(1, 12)) + "." + std::to_string(rng.below(10));
    const bool documents = rng.percent(30);

    // Held until the return, since building, serialising and freeing the tree are all libplist's
    // work.
    const std::lock_guard<std::mutex> lock(libplistMutex);
    plist_t dict = plist_new_dict();
    // The calls below go in alphabetical order of key, the optional document types included; a new
    // key belongs at its place in that order.
    const auto set = [&](const char* key, const std::string& value) {
        plist_dict_set_item(dict, key, plist_new_string(value.c_str()));
    };
    set("BuildMachineOSBuild", "22G91");
    set("CFBundleDevelopmentRegion", "en");
    set("CFBundleDisplayName", application.name);
    if (documents) {
        plist_dict_set_item(dict, "CFBundleDocumentTypes", documentTypes(application.name));
    }
    set("CFBundleExecutable", application.executable);
    set("CFBundleIconFile", "AppIcon");
    set("CFBundleIconName", "AppIcon");
    set("CFBundleIdentifier", application.identifier);
    set("CFBundleInfoDictionaryVersion", "6.0");
    set("CFBundleName", application.name);
    set("CFBundlePackageType", "APPL");
    set("CFBundleShortVersionString", version);
    plist_dict_set_item(dict, "CFBundleSupportedPlatforms", strings({"MacOSX"}));
    set("CFBundleVersion", std::to_string(rng.between(100, 9999)));
    set("DTCompiler", "com.apple.compilers.llvm.clang.1_0");
    set("DTPlatformBuild", "");
    set("DTPlatformName", "macosx");
    set("DTPlatformVersion", "13.3");
    set("DTSDKBuild", "22E245");
    set("DTSDKName", "macosx13.3");
    set("DTXcode", "1431");
    set("DTXcodeBuild", "14E300c");
    set("LSApplicationCategoryType", "public.app-category.productivity");
    set("LSMinimumSystemVersion", "11.0");
    plist_dict_set_item(dict, "NSHighResolutionCapable", plist_new_bool(1));
    set("NSHumanReadableCopyright",
        "Copyright \xC2\xA9 2023 " + application.name + ". All rights reserved.");
    set("NSMainStoryboardFile", "Main");
    set("NSPrincipalClass", "NSApplication");

    // These stay null and 0 if the conversion yields nothing, and the result is then an empty
    // string.
    char* bytes = nullptr;
    std::uint32_t length = 0;
    if (format == Format::Xml) {
        plist_to_xml(dict, &bytes, &length);
    } else {
        plist_to_bin(dict, &bytes, &length);
    }
    // The length is passed explicitly because a binary plist contains zero bytes, at which a plain
    // C string would end.
    std::string result(bytes ? bytes : "", bytes ? length : 0);
    std::free(bytes);
    // Frees the whole tree, with the arrays and strings attached to it.
    plist_free(dict);
    return result;
}

} // namespace InfoPlistMaker

// SPDX-License-Identifier: Apache-2.0
#include "formats/LazyIcu.h"

#include <unicode/uvernum.h>

#include <dlfcn.h>

#include <optional>

namespace formats {
namespace {

// ICU's headers rename every function after its version (ucnv_open is
// ucnv_open_72): the name as a string is the renamed one.
#define WIRELURKER_ICU_NAME(function) WIRELURKER_ICU_STRING(function)
#define WIRELURKER_ICU_STRING(name) #name
#define WIRELURKER_ICU_LIBRARY_STRING(major) "libicuuc.so." #major
// The extra step lets U_ICU_VERSION_MAJOR_NUM expand before # makes it text: 72 gives
// "libicuuc.so.72", where a single macro would give the version macro's own name.
#define WIRELURKER_ICU_LIBRARY(major) WIRELURKER_ICU_LIBRARY_STRING(major)

// Function is deduced from the member passed in, so the cast takes the type ICU's headers declare.
// Nothing checks at run time that the symbol has that type.
template <class Function>
bool found(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

std::optional<LazyIcu> load()
{
    // Kept loaded for the life of the process.
    void* library = dlopen(WIRELURKER_ICU_LIBRARY(U_ICU_VERSION_MAJOR_NUM), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        return std::nullopt;
    }
    LazyIcu icu{};
    // The chain ends at the first symbol not found, leaving the members after it null.
    const bool complete =
        found(library, WIRELURKER_ICU_NAME(ucnv_open), icu.open) &&
        found(library, WIRELURKER_ICU_NAME(ucnv_close), icu.close) &&
        found(library, WIRELURKER_ICU_NAME(ucnv_setToUCallBack), icu.setToUCallBack) &&
        found(library, WIRELURKER_ICU_NAME(ucnv_setFromUCallBack), icu.setFromUCallBack) &&
        found(library, WIRELURKER_ICU_NAME(ucnv_convertEx), icu.convertEx) &&
        found(library, WIRELURKER_ICU_NAME(UCNV_TO_U_CALLBACK_STOP), icu.toUStop) &&
        found(library, WIRELURKER_ICU_NAME(UCNV_FROM_U_CALLBACK_STOP), icu.fromUStop) &&
        found(library, WIRELURKER_ICU_NAME(u_strFromUTF8), icu.strFromUtf8) &&
        found(library, WIRELURKER_ICU_NAME(u_strToUTF8), icu.strToUtf8) &&
        found(library, WIRELURKER_ICU_NAME(u_strFoldCase), icu.strFoldCase) &&
        found(library, WIRELURKER_ICU_NAME(unorm2_getNFDInstance), icu.nfdInstance) &&
        found(library, WIRELURKER_ICU_NAME(unorm2_normalize), icu.normalize);
    // All or nothing: a caller holding a table may use each member without testing it for null.
    if (!complete) {
        return std::nullopt;
    }
    return icu;
}

} // namespace

const LazyIcu* LazyIcu::get()
{
    // Loaded once, on the first call, even when threads race to make it. A failure is remembered
    // too, so later calls return null without trying again.
    static const std::optional<LazyIcu> icu = load();
    return icu ? &*icu : nullptr;
}

} // namespace formats

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <unicode/ucnv.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

// The few ICU functions the readers use, loaded the first time one is
// needed. Most Info.plist files are UTF-8 and most names ASCII, which the
// readers handle themselves: a process that meets nothing else (the command
// line on most volumes) does not pay for loading ICU and the C++ library it
// brings, which would more than double its start-up.
namespace formats {

struct LazyIcu {
    decltype(&ucnv_open) open;
    decltype(&ucnv_close) close;
    decltype(&ucnv_setToUCallBack) setToUCallBack;
    decltype(&ucnv_setFromUCallBack) setFromUCallBack;
    decltype(&ucnv_convertEx) convertEx;
    UConverterToUCallback toUStop;
    UConverterFromUCallback fromUStop;
    decltype(&u_strFromUTF8) strFromUtf8;
    decltype(&u_strToUTF8) strToUtf8;
    decltype(&u_strFoldCase) strFoldCase;
    decltype(&unorm2_getNFDInstance) nfdInstance;
    decltype(&unorm2_normalize) normalize;

    // ICU's functions, or null when this machine's ICU cannot be loaded.
    static const LazyIcu* get();
};

} // namespace formats

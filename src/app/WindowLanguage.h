// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

class QCoreApplication;

// The language of the window's texts. They are written in Chinese, and
// Chinese is what the window shows unless the user's locale asks for another
// language: then it shows their English translation, the one there is.
//
// The messages locale is LC_ALL, else LC_MESSAGES, else LANG, the first that
// is set. None, "C" or "POSIX" keeps the texts as written. Otherwise the
// languages of LANGUAGE (a colon-separated list, most wanted first) and then
// the messages locale's own are read in turn, and the first that is Chinese
// or English decides; a locale that names neither reads English more
// likely than Chinese.
class WindowLanguage {
public:
    enum class Language { Chinese, English };

    static Language forLocale(const QString& messagesLocale, const QString& languageList);
    // forLocale of this process's environment.
    static Language ofEnvironment();

    // Gives the application the translation its environment asks for: none
    // at all for Chinese, which costs the window's start-up nothing. Before
    // the interface is loaded, since texts are translated as they are set.
    static void install(QCoreApplication& application);
};

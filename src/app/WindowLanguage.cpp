// SPDX-License-Identifier: Apache-2.0
#include "app/WindowLanguage.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTranslator>

namespace {

// Decides between the Chinese texts as written and their English translation from the process's
// locale variables, and loads the translation when English wins. install asks ofEnvironment, which
// reads the variables and leaves the choice to forLocale, whose result depends on its two
// arguments alone.
const QString englishTranslation = QStringLiteral(":/i18n/wirelurker-scanner_en.qm");

// "en_US.UTF-8@euro" is "en".
QString languageOf(const QString& locale)
{
    qsizetype end = 0;
    while (end < locale.size() && !QStringView(u"_.@").contains(locale[end]))
        ++end;
    return locale.left(end);
}

} // namespace

WindowLanguage::Language WindowLanguage::forLocale(const QString& messagesLocale,
                                                   const QString& languageList)
{
    const QString messagesLanguage = languageOf(messagesLocale);
    // Tested before LANGUAGE is read: LANG=C.UTF-8 is cut to "C" and gives Chinese even with
    // LANGUAGE=en.
    if (messagesLanguage.isEmpty() || messagesLanguage == u"C" || messagesLanguage == u"POSIX")
        return Language::Chinese;
    QStringList wanted = languageList.split(u':', Qt::SkipEmptyParts);
    // Last, so LANGUAGE "de:zh_CN" with LANG en_US.UTF-8 gives Chinese: "de" is passed over and
    // "zh" decides.
    wanted.append(messagesLocale);
    for (const QString& locale : wanted) {
        const QString language = languageOf(locale);
        if (language == u"zh")
            return Language::Chinese;
        if (language == u"en")
            return Language::English;
    }
    return Language::English;
}

WindowLanguage::Language WindowLanguage::ofEnvironment()
{
    QString messagesLocale;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        messagesLocale = qEnvironmentVariable(variable);
        if (!messagesLocale.isEmpty())
            break;
    }
    return forLocale(messagesLocale, qEnvironmentVariable("LANGUAGE"));
}

void WindowLanguage::install(QCoreApplication& application)
{
    if (ofEnvironment() != Language::English)
        return;
    auto* translator = new QTranslator(&application);
    // On failure nothing is installed and the texts stay Chinese.
    if (translator->load(englishTranslation))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

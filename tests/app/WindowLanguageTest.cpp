// SPDX-License-Identifier: Apache-2.0
// The window in the user's language: which language a locale asks for, and
// every text the window shows, through a whole scan and removal, under an
// English, a Chinese and the C locale.

#include "ControllerDoubles.h"
#include "qtsupport/TestApplication.h"

#include "AppDelegate.h"
#include "app/MainMenu.h"
#include "app/WindowLanguage.h"
#include "kit/Button.h"
#include "kit/GlobalQueue.h"
#include "kit/Interface.h"
#include "kit/TitleBarWindow.h"
#include "support/RootedTree.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QTranslator>

#include <map>
#include <optional>

namespace {

using Language = WindowLanguage::Language;

// Sets the locale variables for as long as it lives; an absent value unsets one.
class LocaleEnvironment {
public:
    explicit LocaleEnvironment(const std::map<const char*, std::optional<QByteArray>>& values)
    {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
            saved_[name] =
                qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
            const auto value = values.find(name);
            set(name, value == values.end() ? std::nullopt : value->second);
        }
    }
    ~LocaleEnvironment()
    {
        for (const auto& [name, value] : saved_)
            set(name, value);
    }

private:
    static void set(const char* name, const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    std::map<const char*, std::optional<QByteArray>> saved_;
};

TEST(WindowLanguage, ChineseUnlessTheLocaleAsksForAnotherLanguage)
{
    const struct {
        const char* messagesLocale;
        const char* languageList;
        Language language;
    } cases[] = {
        {"", "", Language::Chinese},
        {"C", "", Language::Chinese},
        {"C.UTF-8", "", Language::Chinese},
        {"POSIX", "", Language::Chinese},
        {"C", "en_US", Language::Chinese}, // as gettext: LANGUAGE is not read under C
        {"zh_CN.UTF-8", "", Language::Chinese},
        {"zh_TW.Big5", "", Language::Chinese},
        {"en_US.UTF-8", "", Language::English},
        {"en_GB@euro", "", Language::English},
        {"de_DE.UTF-8", "", Language::English},
        {"en_US.UTF-8", "zh_CN:en", Language::Chinese}, // the first wanted language decides
        {"zh_CN.UTF-8", "fr:en_GB", Language::English},
        {"de_DE.UTF-8", "fr:zh", Language::Chinese},
        {"fr_FR.UTF-8", "fr:de", Language::English},
    };
    for (const auto& [messagesLocale, languageList, language] : cases) {
        EXPECT_EQ(WindowLanguage::forLocale(QString::fromUtf8(messagesLocale),
                                            QString::fromUtf8(languageList)),
                  language)
            << messagesLocale << " with LANGUAGE=" << languageList;
    }
}

TEST(WindowLanguage, TheMessagesLocaleIsLcAllThenLcMessagesThenLang)
{
    const struct {
        std::map<const char*, std::optional<QByteArray>> environment;
        Language language;
    } cases[] = {
        {{}, Language::Chinese},
        {{{"LANG", "en_US.UTF-8"}}, Language::English},
        {{{"LANG", "zh_CN.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}}, Language::English},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "zh_CN.UTF-8"}}, Language::Chinese},
        {{{"LC_ALL", "C"}, {"LC_MESSAGES", "en_US.UTF-8"}, {"LANGUAGE", "en"}}, Language::Chinese},
        {{{"LC_ALL", ""}, {"LANG", "en_US.UTF-8"}}, Language::English}, // empty is unset
    };
    for (const auto& [environment, language] : cases) {
        const LocaleEnvironment locale(environment);
        EXPECT_EQ(WindowLanguage::ofEnvironment(), language) << environment.size() << " set";
    }
}

// What the window says in each of its states: the text under the progress
// view and the operate button's title; and its name, in the title bar and
// the task bar, and what a screen reader calls its title-bar buttons. The
// name is the desktop entry's under `nameKey`.
struct Texts {
    QString ready, scanTitle, scanning, safe, doneTitle, found, removeTitle, removed;
    QString windowTitle, close, minimize, zoom;
    const char* nameKey;
};

// Full-width commas and exclamation marks spelt out, so that an ASCII one
// slipping into the program shows here.
const Texts chinese{
    QStringLiteral("WireLurker病毒爆发\uFF0C一键查杀\uFF01"),
    QStringLiteral("开始扫描"),
    QStringLiteral("正在扫描WireLurker病毒..."),
    QStringLiteral("你的电脑是安全的\u0021"),
    QStringLiteral("完成"),
    QStringLiteral("发现了WireLurker病毒\uFF0C请立即清除\uFF01"),
    QStringLiteral("立即清除"),
    QStringLiteral("已成功清除WireLurker病毒\uFF01"),
    QStringLiteral("WireLurker 病毒查杀"),
    QStringLiteral("关闭"),
    QStringLiteral("最小化"),
    QStringLiteral("缩放"),
    "Name[zh_CN]",
};
const Texts english{
    QStringLiteral("Stop WireLurker in one click!"),
    QStringLiteral("Start Scan"),
    QStringLiteral("Scanning for WireLurker..."),
    QStringLiteral("Your computer is safe!"),
    QStringLiteral("Done"),
    QStringLiteral("WireLurker found. Remove it now!"),
    QStringLiteral("Remove Now"),
    QStringLiteral("WireLurker has been removed!"),
    QStringLiteral("WireLurker Scanner"),
    QStringLiteral("Close"),
    QStringLiteral("Minimize"),
    QStringLiteral("Zoom"),
    "Name",
};

// The value of `key` in the desktop entry's main group.
QString desktopEntryValue(const char* key)
{
    QFile entry(QStringLiteral(WIRELURKER_DESKTOP_ENTRY));
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QByteArray prefix = QByteArray(key) + '=';
    while (!entry.atEnd()) {
        const QByteArray line = entry.readLine().trimmed();
        if (line.startsWith(prefix))
            return QString::fromUtf8(line.mid(prefix.size()));
    }
    return {};
}

struct Locale {
    const char* name; // LANG; none at all when empty
    const Texts* texts;
};

void PrintTo(const Locale& locale, std::ostream* out)
{
    *out << (*locale.name ? locale.name : "(LANG unset)");
}

// The main interface loaded as the program loads it, after the translation
// the locale asks for is installed; the translation goes with the fixture.
class WindowTexts : public testing::TestWithParam<Locale> {
protected:
    WindowTexts()
    {
        const std::map<const char*, std::optional<QByteArray>> lang{{"LANG", GetParam().name}};
        const LocaleEnvironment locale(*GetParam().name ? lang : decltype(lang){});
        WindowLanguage::install(application);
        loadMainMenu(nib);
        nib.awakeFromNib();
        delegate = dynamic_cast<AppDelegate*>(nib.applicationDelegate());
    }
    ~WindowTexts() override
    {
        kit::GlobalQueue::waitForDone();
        qDeleteAll(application.findChildren<QTranslator*>(Qt::FindDirectChildrenOnly));
    }

    // Presses the operate button and waits for what it started to end.
    bool pressAndFinish()
    {
        delegate->operateButton->click();
        return runEventLoopUntil([this] { return delegate->operateButton->isEnabled(); }, 10000);
    }
    QString text() const { return delegate->resultTextField->text(); }
    QString title() const { return delegate->operateButton->title(); }

    QApplication& application = testApplication();
    RootedTree tree;
    kit::Interface nib;
    AppDelegate* delegate = nullptr;
};

TEST_P(WindowTexts, EveryTextIsInTheLocalesLanguageAndFitsItsPlace)
{
    const Texts& expected = *GetParam().texts;
    ASSERT_NE(delegate, nullptr);
    auto* window = qobject_cast<kit::TitleBarWindow*>(delegate->window());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), expected.windowTitle);
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), expected.windowTitle);
    EXPECT_EQ(desktopEntryValue(expected.nameKey), expected.windowTitle);
    using Kind = kit::TitleBarWindow::WindowButtonKind;
    const std::pair<Kind, QString> buttons[] = {{Kind::Close, expected.close},
                                                {Kind::Miniaturize, expected.minimize},
                                                {Kind::Zoom, expected.zoom}};
    for (const auto& [kind, name] : buttons) {
        EXPECT_EQ(window->standardWindowButton(kind)->accessibleName(), name);
        // The window's own pictures stand in for the close and minimise buttons.
        if (kit::WindowButton* custom = kind == Kind::Close         ? window->closeButton()
                                        : kind == Kind::Miniaturize ? window->minimizeButton()
                                                                    : window->zoomButton()) {
            EXPECT_EQ(custom->accessibleName(), name);
        }
    }
    EXPECT_EQ(text(), expected.ready);
    EXPECT_EQ(title(), expected.scanTitle);

    delegate->operateButton->click();
    EXPECT_EQ(text(), expected.scanning);
    ASSERT_TRUE(runEventLoopUntil([this] { return delegate->operateButton->isEnabled(); }, 10000));
    EXPECT_EQ(text(), expected.safe);
    EXPECT_EQ(title(), expected.doneTitle);

    tree.makeDirectory("/usr/local/machook");
    ASSERT_TRUE(pressAndFinish()); // back to ready
    ASSERT_TRUE(pressAndFinish());
    EXPECT_EQ(text(), expected.found);
    EXPECT_EQ(title(), expected.removeTitle);

    TreeAsThisMachine machine(tree, tree.fileSystem());
    platform::Service<platform::FileSystem>::Scoped useMachine(machine);
    RemovalStandIns standIns(std::nullopt);
    ASSERT_TRUE(pressAndFinish());
    EXPECT_EQ(text(), expected.removed);
    EXPECT_EQ(title(), expected.scanTitle);

    // Each text fits the field whole, and each title the button with room
    // around it, in the fonts the interface sets.
    const QLabel& field = *delegate->resultTextField;
    for (const QString& shown :
         {expected.ready, expected.scanning, expected.safe, expected.found, expected.removed})
        EXPECT_LE(QFontMetrics(field.font()).horizontalAdvance(shown), field.width())
            << shown.toStdString();
    const kit::Button& button = *delegate->operateButton;
    for (const QString& shown : {expected.scanTitle, expected.doneTitle, expected.removeTitle})
        EXPECT_LT(QFontMetrics(button.font()).horizontalAdvance(shown), button.width() - 20)
            << shown.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Locales, WindowTexts,
                         testing::Values(Locale{"en_US.UTF-8", &english},
                                         Locale{"zh_CN.UTF-8", &chinese}, Locale{"C", &chinese},
                                         Locale{"", &chinese}),
                         [](const testing::TestParamInfo<Locale>& locale) {
                             const std::string name = locale.param.name;
                             return name.empty() ? std::string("unset")
                                                 : name.substr(0, name.find('.'));
                         });

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/settings/AppSettings.h"
#include "services/localization/UIText.h"
#include "services/platform/BlockingWork.h"
#include "services/platform/Keychain.h"
#include "services/platform/Preferences.h"
#include "ui/design/Button.h"
#include "ui/home/LanguageMenu.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include <QtCore/QCoreApplication>
#include <QtCore/QThreadPool>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace language_menu_tests {

using namespace wexly;

namespace {

// The settings are no member here: each test first stores a language in defaults and only then
// builds its AppSettings, which takes the launch language from there.
class LanguageMenuTest : public ::testing::Test {
protected:
    // Replaces the store before the test body builds any settings, and keeps the old one so
    // TearDown can put it back.
    void SetUp() override { previousSecrets = Keychain::setStore(&secrets); }
    void TearDown() override
    {
        // Lets the settings' key check finish before its store goes.
        BlockingWork::pool().waitForDone();
        QCoreApplication::processEvents();
        Keychain::setStore(previousSecrets);
    }

    // The menu holds one action for each language in the order of allAppLanguages, so the
    // language's index there is also its index in the menu. A separator or a changed order in the
    // menu would make this pick the wrong action.
    QAction* item(LanguageMenu& menu, AppLanguage language)
    {
        return menu.menu()->actions().at(int(allAppLanguages().indexOf(language)));
    }

    MemorySecretStore secrets;
    SecretStore* previousSecrets = nullptr;
    MemoryPreferences defaults;
};

} // namespace

TEST_F(LanguageMenuTest, ChoosingStoresAtOnceAndOffersARestartWhileItDiffers)
{
    // One choice in the menu, with the title it leads to and whether a restart is then offered.
    struct Step {
        AppLanguage choice;
        const char* title;
        bool restart;
    };
    struct Case {
        AppLanguage atLaunch;
        QList<Step> steps;
    };
    for (const Case& c : {
             Case{AppLanguage::japanese, {{AppLanguage::english, "English", true}, {AppLanguage::japanese, "日本語", false}}},
             // Only the settings are compared: Japanese is shown, and choosing it still offers the restart.
             Case{AppLanguage::system,
                  {{AppLanguage::japanese, "日本語", true},
                   {AppLanguage::english, "English", true},
                   {AppLanguage::system, "言語", false}}},
         }) {
        SCOPED_TRACE(toString(c.atLaunch).toStdString());
        // Stored before the settings are built, because they fix the language at launch when they
        // are constructed.
        store(c.atLaunch, defaults);
        AppSettings settings(defaults);
        int relaunches = 0;
        LanguageMenu menu(settings, [&] { ++relaunches; });
        // At start no restart, whatever is stored.
        EXPECT_TRUE(menu.restartButton()->isHidden());
        const QString running = UIText::language();
        // The expected texts below are Japanese, so the test stops here if the process runs in
        // another language.
        ASSERT_EQ(running, QStringLiteral("ja"));
        const QString you = UIText::l(QStringLiteral("あなた"));
        // The steps share one menu, and each choice is compared with the language at launch, not
        // with the step before. Launched in Japanese, English offers the restart, and going back
        // to Japanese withdraws it.
        for (const Step& step : c.steps) {
            SCOPED_TRACE(toString(step.choice).toStdString());
            item(menu, step.choice)->trigger();
            // The running process keeps its language until the next start.
            EXPECT_EQ(UIText::language(), running);
            EXPECT_EQ(UIText::l(QStringLiteral("あなた")), you);
            EXPECT_EQ(settings.language(), step.choice);
            EXPECT_EQ(storedAppLanguage(defaults), step.choice);
            EXPECT_EQ(menu.title(), QString::fromUtf8(step.title));
            EXPECT_EQ(menu.menuButton()->text(), QString::fromUtf8(step.title));
            // The menu is never shown, so the button's own hidden flag is read in place of its
            // visibility.
            EXPECT_EQ(menu.restartButton()->isHidden(), !step.restart);
            for (const AppLanguage language : allAppLanguages())
                EXPECT_EQ(item(menu, language)->isChecked(), language == step.choice);
        }
        // Choosing only offers the restart; the relauncher runs on a click of the button and not
        // before.
        EXPECT_EQ(relaunches, 0);
    }
}

TEST_F(LanguageMenuTest, ItemsReadTheirNamesAndTheRestartButtonRelaunches)
{
    store(AppLanguage::english, defaults);
    AppSettings settings(defaults);
    int relaunches = 0;
    LanguageMenu menu(settings, [&] { ++relaunches; });
    QStringList texts;
    for (const QAction* action : menu.menu()->actions())
        texts << action->text();
    // English is stored, yet the first item reads in Japanese: building the settings does not
    // switch the running interface. The two language names are each written in their own language.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("システムに合わせる"), QStringLiteral("日本語"), "English"}));
    EXPECT_EQ(menu.menuButton()->symbol(), "globe");
    EXPECT_EQ(menu.menuButton()->toolTip(), QStringLiteral("表示する言語"));
    EXPECT_EQ(menu.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);

    // Launched as English, so Japanese differs and the restart button has a reason to be offered
    // before it is clicked.
    item(menu, AppLanguage::japanese)->trigger();
    EXPECT_EQ(menu.restartButton()->text(), QStringLiteral("再起動して切り替える"));
    menu.restartButton()->click();
    EXPECT_EQ(relaunches, 1);
    // The choice stays stored for the next start.
    EXPECT_EQ(storedAppLanguage(defaults), AppLanguage::japanese);
}

} // namespace language_menu_tests

// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/lsp/LanguageAddonStore.h"
#include "models/settings/AppSettings.h"
#include "services/platform/AppSupport.h"
#include "services/platform/Preferences.h"
#include "services/lsp/LanguageRuntime.h"
#include "ui/settings/LanguagesSettingsSection.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSection.h"
#include "support/EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace wexly::LanguagesSettingsSectionTests {

LanguageAddon addon(const char* id, bool automatic, std::optional<QString> missingTool = std::nullopt)
{
    LanguageAddon a;
    a.id = QString::fromUtf8(id);
    a.name = a.id.toUpper();
    a.summary = a.publisher = QStringLiteral("x");
    a.automatic = automatic;
    LanguageAddon::Server server;
    server.id = QStringLiteral("s");
    server.label = QStringLiteral("S");
    server.languages = {a.id};
    if (missingTool)
        server.executable = LanguageAddon::Executable{QStringLiteral("no-such-tool-%1").arg(a.id), *missingTool};
    else
        server.npm = LanguageAddon::NPM{"p", "1", "p/main.js", std::nullopt};
    a.servers = QList<LanguageAddon::Server>{server};
    return a;
}

// A private application folder and a runtime whose node waits, so a download stays under way.
class LanguagesSectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(support.isValid() && resources.isValid());
        AppSupport::setOverride(support.path());
        const QString runtime = resources.path() + QStringLiteral("/node-runtime");
        QDir().mkpath(runtime + QStringLiteral("/npm/bin"));
        QDir().mkpath(runtime + QStringLiteral("/servers"));
        QFile cli(runtime + QStringLiteral("/npm/bin/npm-cli.js"));
        ASSERT_TRUE(cli.open(QIODevice::WriteOnly));
        cli.close();
        QFile node(runtime + QStringLiteral("/node"));
        ASSERT_TRUE(node.open(QIODevice::WriteOnly));
        node.write("#!/bin/sh\nexec sleep 30\n");
        node.close();
        node.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        LanguageRuntime::setResourceFolderForTesting(resources.path());
        settings = std::make_unique<AppSettings>(preferences);
        store = std::make_unique<LanguageAddonStore>(
            QList<LanguageAddon>{addon("bash", true), addon("php", false), addon("go", true, QStringLiteral("sudo apt install gopls"))});
    }
    void TearDown() override
    {
        for (const LanguageAddon& a : store->catalog())
            store->cancel(a.id);
        store.reset();
        LanguageRuntime::setResourceFolderForTesting(std::nullopt);
        AppSupport::setOverride(std::nullopt);
    }
    // The rows of the section now shown, old rows gone.
    static QStringList rowNames(LanguagesSettingsSection& section)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList names;
        for (const SettingsRow* row : section.section()->findChildren<SettingsRow*>())
            if (row->objectName().startsWith(QStringLiteral("languages.row.")))
                names.append(row->objectName().mid(14));
        return names;
    }
    static SettingsRow* lastRow(LanguagesSettingsSection& section)
    {
        const QList<SettingsRow*> rows = section.section()->findChildren<SettingsRow*>();
        return rows.isEmpty() ? nullptr : rows.last();
    }
    static QPushButton* buttonIn(QWidget* root, const QString& text)
    {
        for (QPushButton* b : root->findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    static QStringList labelsIn(QWidget* root)
    {
        QStringList texts;
        for (const QLabel* l : root->findChildren<QLabel*>())
            texts.append(l->text());
        return texts;
    }
    static QWidget* row(LanguagesSettingsSection& section, const char* id)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return section.section()->findChild<QWidget*>(QStringLiteral("languages.row.") + QString::fromUtf8(id));
    }

    QTemporaryDir support, resources;
    MemoryPreferences preferences;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<LanguageAddonStore> store;
};

TEST_F(LanguagesSectionTest, TheCollapsedListShowsOnlyAddOnsInUseAndExpandsToTheCatalogue)
{
    LanguagesSettingsSection section(*settings, store.get());
    EXPECT_EQ(section.section()->titleLabel()->text(), QStringLiteral("言語サポート"));
    EXPECT_TRUE(rowNames(section).isEmpty());
    SettingsRow* more = lastRow(section);
    ASSERT_TRUE(more);
    EXPECT_EQ(more->titleLabel()->text(), QStringLiteral("ほか 3 件"));
    ASSERT_TRUE(buttonIn(more, QStringLiteral("すべて表示")));
    buttonIn(more, QStringLiteral("すべて表示"))->click();
    EXPECT_EQ(rowNames(section), (QStringList{"bash", "php", "go"}));
    more = lastRow(section);
    EXPECT_EQ(more->titleLabel()->text(), QStringLiteral("インストール済みだけ表示"));
    ASSERT_TRUE(buttonIn(more, QStringLiteral("折りたたむ")));

    // The note of an add-on that is not automatic; the install line of a missing program, copied.
    auto* php = qobject_cast<SettingsRow*>(row(section, "php"));
    ASSERT_TRUE(php);
    EXPECT_EQ(php->detailLabel()->text(), QStringLiteral("自動ではダウンロードしません"));
    QWidget* go = row(section, "go");
    ASSERT_TRUE(go);
    EXPECT_TRUE(labelsIn(go).contains(QStringLiteral("sudo apt install gopls")));
    ASSERT_TRUE(buttonIn(go, QStringLiteral("コピー")));
    buttonIn(go, QStringLiteral("コピー"))->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("sudo apt install gopls"));

    // An automatic add-on downloads at once; it then stays in the collapsed list.
    ASSERT_TRUE(buttonIn(row(section, "bash"), QStringLiteral("ダウンロード")));
    buttonIn(row(section, "bash"), QStringLiteral("ダウンロード"))->click();
    EXPECT_FALSE(section.consentAlert());
    EXPECT_TRUE(store->fetching().contains(QStringLiteral("bash")));
    QWidget* bash = row(section, "bash");
    ASSERT_TRUE(bash);
    EXPECT_TRUE(labelsIn(bash).contains(QStringLiteral("ダウンロード中…")));
    buttonIn(lastRow(section), QStringLiteral("折りたたむ"))->click();
    EXPECT_EQ(rowNames(section), QStringList{"bash"});
    EXPECT_EQ(lastRow(section)->titleLabel()->text(), QStringLiteral("ほか 2 件"));

    // Its cancel ends the download and the row leaves the collapsed list.
    ASSERT_TRUE(buttonIn(row(section, "bash"), QStringLiteral("キャンセル")));
    buttonIn(row(section, "bash"), QStringLiteral("キャンセル"))->click();
    QElapsedTimer waited;
    waited.start();
    while (!store->fetching().isEmpty() && waited.elapsed() < 5000)
        wexly::test::awaitEvents(10);
    EXPECT_TRUE(store->fetching().isEmpty());
    EXPECT_FALSE(row(section, "bash") && store->failures().isEmpty());
}

TEST_F(LanguagesSectionTest, AnAddOnThatIsNotAutomaticDownloadsOnlyAfterConsent)
{
    LanguagesSettingsSection section(*settings, store.get());
    buttonIn(lastRow(section), QStringLiteral("すべて表示"))->click();
    const auto download = [&] {
        QPushButton* b = buttonIn(row(section, "php"), QStringLiteral("ダウンロード"));
        ASSERT_TRUE(b);
        b->click();
    };
    download();
    QMessageBox* alert = section.consentAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("PHP をダウンロードしますか？"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("オープンソースではありません（-）。利用規約：-"));
    ASSERT_TRUE(buttonIn(alert, QStringLiteral("キャンセル")));
    buttonIn(alert, QStringLiteral("キャンセル"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(store->fetching().isEmpty());
    EXPECT_FALSE(section.consentAlert());

    download();
    alert = section.consentAlert();
    ASSERT_TRUE(alert);
    ASSERT_TRUE(buttonIn(alert, QStringLiteral("同意してダウンロード")));
    buttonIn(alert, QStringLiteral("同意してダウンロード"))->click();
    EXPECT_EQ(store->fetching(), QSet<QString>{"php"});
    QWidget* php = row(section, "php");
    ASSERT_TRUE(php);
    EXPECT_TRUE(labelsIn(php).contains(QStringLiteral("ダウンロード中…")));
    EXPECT_TRUE(buttonIn(php, QStringLiteral("キャンセル")));
}

TEST_F(LanguagesSectionTest, TheSwitchFollowsTheSettingBothWays)
{
    LanguagesSettingsSection section(*settings, store.get());
    auto* toggle = section.section()->findChild<QCheckBox*>(QStringLiteral("settings.languages.automatic"));
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->isChecked(), settings->languagesFetchAutomatically());
    const bool before = settings->languagesFetchAutomatically();
    toggle->click();
    EXPECT_EQ(settings->languagesFetchAutomatically(), !before);
    settings->setLanguagesFetchAutomatically(before);
    EXPECT_EQ(toggle->isChecked(), before);
}

} // namespace wexly::LanguagesSettingsSectionTests

// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/settings/AppSettings.h"
#include "services/account/FakeWexlyAccount.h"
#include "services/localization/UIText.h"
#include "services/platform/AppInfo.h"
#include "services/platform/AppUpdater.h"
#include "services/platform/BlockingWork.h"
#include "services/platform/FakeClock.h"
#include "services/platform/Keychain.h"
#include "services/platform/Preferences.h"
#include "ui/UiTestSupport.h"
#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"
#include "ui/settings/AIPage.h"
#include "ui/settings/AboutPage.h"
#include "ui/settings/AccountPage.h"
#include "ui/settings/EditorPage.h"
#include "ui/settings/GeneralPage.h"
#include "ui/settings/IntegrationsPage.h"
#include "ui/settings/KeysPage.h"
#include "ui/settings/LanguagesSettingsSection.h"
#include "ui/settings/SnippetsSettingsSection.h"
#include "ui/settings/SettingAnchor.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsPageView.h"
#include "ui/settings/SettingsPopUp.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/SettingsTextEditor.h"
#include "ui/settings/UpdateRow.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtGui/QAccessible>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace settings_pages_tests {

using namespace wexly;

namespace {

class PagesTest : public ::testing::Test {
protected:
    PagesTest()
    {
        Preferences::setStandard(&preferences);
        previousSecrets = Keychain::setStore(&secrets);
        settings = std::make_unique<AppSettings>(preferences);
        settle();
    }
    ~PagesTest() override
    {
        settle();
        settings.reset();
        WexlyAccount::setShared(nullptr);
        Keychain::setStore(previousSecrets);
        Preferences::setStandard(nullptr);
    }
    // Lets secret-store work on the pool answer.
    static void settle()
    {
        BlockingWork::pool().waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // The titles of a section's shown rows in order (an update row by its inner row).
    static QStringList rowTitles(const SettingsSection* section)
    {
        QStringList out;
        QLayout* rows = section->card()->layout();
        for (int i = 0; i < rows->count(); ++i) {
            QWidget* w = rows->itemAt(i)->widget();
            if (!w || w->isHidden())
                continue;
            if (auto* update = qobject_cast<UpdateRow*>(w))
                w = update->row();
            if (auto* row = qobject_cast<SettingsRow*>(w))
                out << row->titleLabel()->text();
        }
        return out;
    }
    static QAbstractButton* alertButton(QMessageBox* alert, const QString& text)
    {
        for (QAbstractButton* b : alert->buttons())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    MemoryPreferences preferences;
    MemorySecretStore secrets;
    SecretStore* previousSecrets = nullptr;
    std::unique_ptr<AppSettings> settings;
};

// ---- the page view

TEST_F(PagesTest, EachSwitchMakesAFreshPageAndTheModelIsShared)
{
    SettingsPageView view(SettingsPage::ai, *settings, nullptr);
    auto* ai = qobject_cast<AIPage*>(view.pageWidget());
    ASSERT_TRUE(ai);
    EXPECT_EQ(ai->keyDraft(), QString());
    ai->keyField()->setText(QStringLiteral("sk-ant-typed"));
    view.setPage(SettingsPage::general);
    EXPECT_TRUE(qobject_cast<GeneralPage*>(view.pageWidget()));
    view.setPage(SettingsPage::ai);
    ai = qobject_cast<AIPage*>(view.pageWidget());
    ASSERT_TRUE(ai);
    EXPECT_EQ(ai->keyDraft(), QString()) << "a typed key does not survive a page switch";
    const struct {
        SettingsPage page;
        const char* type;
    } kinds[] = {{SettingsPage::account, "wexly::AccountPage"}, {SettingsPage::integrations, "wexly::IntegrationsPage"},
                 {SettingsPage::editor, "wexly::EditorPage"}, {SettingsPage::keys, "wexly::KeysPage"},
                 {SettingsPage::about, "wexly::AboutPage"}};
    for (const auto& k : kinds) {
        view.setPage(k.page);
        EXPECT_STREQ(view.pageWidget()->metaObject()->className(), k.type);
    }
    // Two pages over one model: a change on one shows on the other at once.
    EditorPage one(*settings), two(*settings);
    one.fontSlider()->setValue(30);
    EXPECT_EQ(settings->editorFontSize(), 15.0);
    EXPECT_EQ(two.fontSizeLabel()->text(), QStringLiteral("15.0"));
}

// ---- account

TEST_F(PagesTest, AccountWithoutCloudServiceShowsOnlyTheDisplayName)
{
    AccountPage none(*settings);
    EXPECT_EQ(none.accountSection(), nullptr);
    FakeWexlyAccount account; // no server: not available
    WexlyAccount::setShared(&account);
    AccountPage unavailable(*settings);
    EXPECT_EQ(unavailable.accountSection(), nullptr);
    ASSERT_TRUE(unavailable.nameField());

    unavailable.nameField()->clear();
    QTest::keyClicks(unavailable.nameField(), QStringLiteral("Ann"));
    EXPECT_EQ(preferences.stringValue(QStringLiteral("humanName")), QStringLiteral("Ann"));
    unavailable.nameField()->selectAll();
    QTest::keyClick(unavailable.nameField(), Qt::Key_Backspace);
    EXPECT_EQ(preferences.stringValue(QStringLiteral("humanName")), QString()) << "an emptied field stores an empty name";
}

TEST_F(PagesTest, AccountBranchesThroughTheFake)
{
    FakeWexlyAccount account;
    account.setServer(WexlyServer{QUrl(QStringLiteral("https://example.invalid/f"))});
    WexlyAccount::setShared(&account);
    AccountPage page(*settings);
    ASSERT_TRUE(page.accountSection());
    const auto titles = [&] { return rowTitles(page.accountSection()); };
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Wexly アカウント")});
    auto* signIn = page.findChild<QPushButton*>(QStringLiteral("settings.signIn"));
    ASSERT_TRUE(signIn);
    EXPECT_TRUE(signIn->isDefault());

    // Cancelled: no footer. Failed: the failure's words, cleared by the next press.
    signIn->click();
    ASSERT_TRUE(page.findChild<QWidget*>(QStringLiteral("account.signInWaiting")));
    page.findChild<QPushButton*>(QStringLiteral("account.cancelSignIn"))->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(page.error());
    page.findChild<QPushButton*>(QStringLiteral("settings.signIn"))->click();
    account.finishSignIn(AccountError{QStringLiteral("ブラウザに届きませんでした")});
    QCoreApplication::processEvents();
    EXPECT_EQ(page.error(), QStringLiteral("ブラウザに届きませんでした"));
    EXPECT_EQ(page.accountSection()->footerLabel()->text(), QStringLiteral("ブラウザに届きませんでした"));
    page.findChild<QPushButton*>(QStringLiteral("settings.signIn"))->click();
    EXPECT_FALSE(page.error());
    account.finishSignIn();
    QCoreApplication::processEvents();

    // Signed in: the address, else the display name, else the id.
    const struct {
        WexlyAccount::User user;
        const char* title;
    } users[] = {
        {{QStringLiteral("u1"), QStringLiteral("a@example.com"), QStringLiteral("Ann")}, "a@example.com"},
        {{QStringLiteral("u2"), std::nullopt, QStringLiteral("Ann")}, "Ann"},
        {{QStringLiteral("u3"), std::nullopt, std::nullopt}, "u3"},
    };
    for (const auto& u : users) {
        account.setUser(u.user);
        QCoreApplication::processEvents();
        EXPECT_EQ(titles(), (QStringList{QString::fromUtf8(u.title), QStringLiteral("アカウントを削除")}));
    }
    ASSERT_TRUE(SettingAnchor::find(&page, QStringLiteral("アカウントを削除")));

    // The alert's cancel deletes nothing; a failed deletion keeps the user and says why.
    page.findChild<QPushButton*>(QStringLiteral("settings.deleteAccount"))->click();
    ASSERT_TRUE(page.confirmingDelete());
    EXPECT_EQ(page.deleteAlert()->text(), QStringLiteral("アカウントを削除しますか？"));
    EXPECT_EQ(page.deleteAlert()->informativeText(), UIText::l(QStringLiteral("ボードとファイルはこの Mac に残ります。")));
    alertButton(page.deleteAlert(), QStringLiteral("キャンセル"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(account.deletions(), 0);
    account.setDeleteResult(AccountError{QStringLiteral("削除できませんでした")});
    page.findChild<QPushButton*>(QStringLiteral("settings.deleteAccount"))->click();
    ASSERT_TRUE(page.deleteAlert());
    alertButton(page.deleteAlert(), QStringLiteral("削除"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(account.deletions(), 1);
    EXPECT_TRUE(account.isSignedIn());
    EXPECT_EQ(page.error(), QStringLiteral("削除できませんでした"));
    account.setDeleteResult(std::nullopt);
    page.findChild<QPushButton*>(QStringLiteral("settings.deleteAccount"))->click();
    alertButton(page.deleteAlert(), QStringLiteral("削除"))->click();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(account.isSignedIn());
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Wexly アカウント")});

    // Sign-out needs no confirmation and keeps the footer as it was.
    account.setSignedIn(true);
    page.findChild<QPushButton*>(QStringLiteral("settings.signOut"))->click();
    EXPECT_EQ(account.signOuts(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Wexly アカウント")});
}

// ---- general

TEST_F(PagesTest, GeneralRowsInOrderAndWhatTheyWrite)
{
    int relaunches = 0;
    GeneralPage page(*settings, [&relaunches] { ++relaunches; });
    EXPECT_EQ(rowTitles(page.section()),
              (QStringList{QStringLiteral("言語"), QStringLiteral("見た目"), QStringLiteral("透け方"), QStringLiteral("通知"),
                           QStringLiteral("トラックパッドの手応え"), QStringLiteral("クラッシュ報告"), QStringLiteral("アップデート")}));
    // Fresh preferences: no relaunch offered. Any other choice than the launch's offers it,
    // Japanese too, though Japanese is shown.
    EXPECT_TRUE(page.languageRow()->detailLabel()->isHidden());
    EXPECT_TRUE(page.relaunchButton()->isHidden());
    ASSERT_EQ(UIText::language(), QStringLiteral("ja"));
    for (const int choice : {1, 2}) { // 日本語, English
        SCOPED_TRACE(choice);
        emit page.languagePicker()->activated(choice);
        EXPECT_FALSE(page.languageRow()->detailLabel()->isHidden());
        EXPECT_EQ(page.languageRow()->detailLabel()->text(), QStringLiteral("再起動すると反映されます"));
        EXPECT_FALSE(page.relaunchButton()->isHidden());
    }
    page.relaunchButton()->click();
    EXPECT_EQ(relaunches, 1);
    emit page.languagePicker()->activated(0); // the launch language again
    EXPECT_TRUE(page.languageRow()->detailLabel()->isHidden());
    EXPECT_TRUE(page.relaunchButton()->isHidden());
    EXPECT_EQ(relaunches, 1);

    emit page.glassPicker()->button(0)->click();
    EXPECT_EQ(preferences.stringValue(QStringLiteral("glassStyle")), QStringLiteral("solid"));
    page.notificationsSwitch()->click();
    EXPECT_EQ(preferences.storedBool(QStringLiteral("notifications.enabled")), false);
}

TEST_F(PagesTest, AppearanceShowsDarkWhateverIsStored)
{
    for (const char* stored : {"light", "system", "dark", "purple"}) {
        preferences.setString(QStringLiteral("appearance"), QString::fromUtf8(stored));
        AppSettings fresh(preferences);
        GeneralPage page(fresh, {});
        SettingsPopUp* popUp = page.appearancePopUp();
        EXPECT_EQ(popUp->currentText(), QStringLiteral("ダーク")) << stored;
        EXPECT_EQ(SettingsPopUp::options(popUp),
                  (QList<SettingsPopUp::Option>{{QStringLiteral("システムに合わせる"), false},
                                                {QStringLiteral("ライト"), false},
                                                {QStringLiteral("ダーク"), true}}));
        auto* row = qobject_cast<SettingsRow*>(SettingAnchor::find(&page, QStringLiteral("見た目")));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->detailLabel()->text(), QStringLiteral("ライトモードは調整中です"));
        EXPECT_EQ(popUp->accessibleName(), QStringLiteral("見た目"));
    }
}

TEST_F(PagesTest, HapticsAndCrashReportsFollowTheirOwners)
{
    const QString haptics = QStringLiteral("haptics.enabled");
    const QString crash = QStringLiteral("crash.reporting");
    preferences.setString(crash, QStringLiteral("whenever"));
    {
        GeneralPage page(*settings, {});
        EXPECT_TRUE(page.hapticsSwitch()->isChecked());
        EXPECT_EQ(page.crashPicker()->currentText(), QStringLiteral("毎回聞く"));
    }
    EXPECT_FALSE(preferences.persistentObject(haptics)) << "opening and closing the page writes nothing";
    GeneralPage page(*settings, {});
    page.hapticsSwitch()->click();
    EXPECT_EQ(preferences.storedBool(haptics), false);
    emit page.crashPicker()->activated(2);
    EXPECT_EQ(preferences.stringValue(crash), QStringLiteral("never"));
    EXPECT_EQ(page.crashPicker()->currentText(), QStringLiteral("送らない"));
    // Preferences of the wrong type read as defaults.
    preferences.setObject(haptics, JSONValue(QStringLiteral("no")));
    preferences.setObject(crash, JSONValue(3.0));
    GeneralPage again(*settings, {});
    EXPECT_TRUE(again.hapticsSwitch()->isChecked());
    EXPECT_EQ(again.crashPicker()->currentText(), QStringLiteral("毎回聞く"));
}

TEST_F(PagesTest, UpdateRowFollowsTheUpdater)
{
    test::ClockScope time;
    AppUpdater& updater = AppUpdater::shared();
    // The application's default, larger than the page's texts as on a desktop that sets it so.
    const QFont appFont = QApplication::font();
    QFont large = appFont;
    large.setPointSizeF(20);
    QApplication::setFont(large);
    UpdateRow row(updater);
    QApplication::setFont(appFont);
    // The switches' texts read at the size of the page's controls (its segments, its values),
    // not at the larger default of the application.
    for (const QCheckBox* box : {row.checksSwitch(), row.downloadsSwitch()})
        EXPECT_EQ(box->font().pointSizeF(), Theme::font(12).pointSizeF()) << box->objectName().toStdString();
    EXPECT_TRUE(SettingAnchor::of(&row));
    EXPECT_EQ(SettingAnchor::of(&row)->key(), QStringLiteral("アップデート"));
    const struct {
        bool checks, downloads;
        const char* detail;
    } details[] = {
        {false, true, "自動確認はオフです。「今すぐ確認」から更新を確認できます"},
        {false, false, "自動確認はオフです。「今すぐ確認」から更新を確認できます"},
        {true, true, "新しいバージョンを自動でダウンロードし、次に終了したときにインストールします"},
        {true, false, "新しいバージョンが出たら知らせます。入れる前に確認します"},
    };
    for (const auto& d : details) {
        updater.setAutomaticallyChecks(d.checks);
        updater.setAutomaticallyDownloads(d.downloads);
        EXPECT_EQ(row.row()->detailLabel()->text(), QString::fromUtf8(d.detail));
        EXPECT_EQ(row.checksSwitch()->isChecked(), d.checks);
        EXPECT_EQ(row.downloadsSwitch()->isChecked(), d.downloads);
    }
    // Inert backend: no check can start, no automatic download; the switch keeps its value.
    EXPECT_EQ(row.actionButton()->text(), QStringLiteral("今すぐ確認"));
    EXPECT_FALSE(row.actionButton()->isEnabled());
    EXPECT_FALSE(row.downloadsSwitch()->isEnabled());
    EXPECT_FALSE(row.downloadsSwitch()->isChecked());
    row.checksSwitch()->click();
    EXPECT_EQ(preferences.storedBool(QStringLiteral("update.automaticallyChecks")), false);

    // Nothing recorded: no status lines at all; only a date: only the date line.
    EXPECT_TRUE(row.statusLines()->isHidden());
    updater.setCheckState(AppUpdater::CheckState::upToDate);
    updater.setCheckState(AppUpdater::CheckState::idle);
    EXPECT_FALSE(row.statusLines()->isHidden());
    EXPECT_TRUE(row.statusLines()->statusLabel()->isHidden());
    EXPECT_TRUE(row.statusLines()->dateLabel()->text().startsWith(QStringLiteral("最終確認：")));
    updater.setCheckState(AppUpdater::CheckState::checking);
    EXPECT_EQ(row.statusLines()->statusLabel()->text(), QStringLiteral("更新を確認中…"));

    // A ready update: the restart button, enabled though no check can start.
    updater.setPending(AppUpdater::Pending::ready(QStringLiteral("9.9")));
    EXPECT_EQ(row.actionButton()->text(), QStringLiteral("再起動して更新"));
    EXPECT_TRUE(row.actionButton()->isEnabled());
    updater.setPending(std::nullopt);
    EXPECT_EQ(row.actionButton()->text(), QStringLiteral("今すぐ確認"));
    updater.setCheckState(AppUpdater::CheckState::idle);
}

// ---- AI

TEST_F(PagesTest, AIRowsFollowTheProviderModeAndInstructions)
{
    preferences.setString(QStringLiteral("model"), QStringLiteral("claude-unknown"));
    AppSettings fresh(preferences);
    AIPage page(fresh);
    EXPECT_EQ(rowTitles(page.section()),
              (QStringList{QStringLiteral("デフォルトのモデル"), QStringLiteral("確認してから実行"),
                           QStringLiteral("ツールの実行内容をすべて表示"), QStringLiteral("コミットメッセージを提案"),
                           QStringLiteral("API キー")}));
    EXPECT_EQ(page.modelPopUp()->currentText(), QStringLiteral("Sonnet 5"));
    EXPECT_EQ(page.modelPopUp()->count(), 3);
    fresh.setProvider(AppSettings::Provider::mock);
    EXPECT_EQ(rowTitles(page.section()).first(), QStringLiteral("確認してから実行"));
    EXPECT_EQ(page.section()->hairlineCount(), 3);

    page.permissionPicker()->button(2)->click();
    EXPECT_EQ(fresh.permissionMode(), PermissionMode::auto_);
    EXPECT_EQ(page.permissionRow()->detailLabel()->text(),
              QStringLiteral("編集を確認せずに進めます。Wexly AIのシェル実行は毎回確認します。ボードの編集は取り消せます"));

    page.instructions()->editor()->insertPlainText(QStringLiteral("短く"));
    EXPECT_EQ(preferences.stringValue(QStringLiteral("ai.globalInstructions")), QStringLiteral("短く"));
    page.instructions()->editor()->clear();
    EXPECT_EQ(preferences.stringValue(QStringLiteral("ai.globalInstructions")), QString());
    EXPECT_TRUE(page.instructions()->showsPlaceholder());
    // The whole block is the search's target, not the section title.
    QWidget* target = SettingAnchor::find(&page, QStringLiteral("カスタム指示"));
    ASSERT_TRUE(qobject_cast<SettingsBlock*>(target));
}

TEST_F(PagesTest, MegabyteInstructionsOpen)
{
    const QString big = QString(1024 * 1024, QChar(u'あ'));
    settings->setGlobalInstructions(big);
    AIPage page(*settings);
    EXPECT_EQ(page.instructions()->text().size(), big.size());
}

// A long message under the key wraps within the key's own line: it never widens the control
// column until the row's description is squeezed to a few characters a line.
TEST_F(PagesTest, TheKeyMessageWrapsWithinTheKeyLine)
{
    AIPage page(*settings);
    page.resize(820, 600);
    page.show();
    QCoreApplication::processEvents();
    const QLabel* description = nullptr;
    for (const QLabel* label : page.findChildren<QLabel*>())
        if (label->text().startsWith(QStringLiteral("Anthropic の API キー")))
            description = label;
    ASSERT_TRUE(description);
    const int before = description->width();
    page.keyField()->setText(QStringLiteral("sk-ant-\u3042"));
    page.saveKeyButton()->click();
    settle();
    QCoreApplication::processEvents();
    const QLabel* message = page.keyMessageLabel();
    ASSERT_TRUE(message->isVisible());
    EXPECT_EQ(description->width(), before) << "the row's description keeps its column";
    const int line = page.removeKeyButton()->geometry().right() - page.keyField()->geometry().left() + 1;
    EXPECT_LE(message->width(), line) << "the message is " << message->width() << " wide, the key line " << line;
}

TEST_F(PagesTest, TheKeyGoesToTheSecretStoreOnlyAndIsNeverShown)
{
    AIPage page(*settings);
    EXPECT_EQ(page.keyField()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(page.saveKeyButton()->isEnabled());
    EXPECT_FALSE(page.removeKeyButton()->isEnabled());
    page.keyField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(page.saveKeyButton()->isEnabled()) << "a blank draft is nothing to save";
    page.keyField()->setText(QStringLiteral("  sk-ant-fake-1\n"));
    EXPECT_TRUE(page.saveKeyButton()->isEnabled());
    page.saveKeyButton()->click();
    settle();
    EXPECT_EQ(Keychain::read(AppSettings::apiKeyAccount), QStringLiteral("sk-ant-fake-1")) << "stored trimmed";
    EXPECT_TRUE(settings->hasAPIKey());
    EXPECT_EQ(page.keyMessage(), QStringLiteral("保存しました"));
    EXPECT_EQ(page.keyDraft(), QString()) << "the field gives the key up once it is kept";
    EXPECT_TRUE(page.removeKeyButton()->isEnabled());
    EXPECT_FALSE(JSONValue(preferences.dictionaryRepresentation()).encodedString().contains(QStringLiteral("sk-ant-fake")));

    // A new page never shows the stored key; it says one is there.
    AIPage fresh(*settings);
    EXPECT_EQ(fresh.keyDraft(), QString());
    EXPECT_EQ(fresh.keyMessageLabel()->text(), QStringLiteral("保存済みのキーがあります"));

    page.removeKeyButton()->click();
    settle();
    EXPECT_FALSE(Keychain::exists(AppSettings::apiKeyAccount));
    EXPECT_FALSE(settings->hasAPIKey());
    EXPECT_EQ(page.keyMessage(), QStringLiteral("削除しました"));

    // A store that cannot be reached: the failure, nothing marked as stored.
    secrets.setFailure(KeychainStatus::notAvailable);
    page.keyField()->setText(QStringLiteral("sk-ant-fake-2"));
    page.saveKeyButton()->click();
    settle();
    EXPECT_EQ(page.keyMessage(), QStringLiteral("鍵束に保存できませんでした"));
    EXPECT_FALSE(settings->hasAPIKey());
    EXPECT_EQ(page.keyDraft(), QStringLiteral("sk-ant-fake-2")) << "nothing typed is lost";
}

// A key pasted with a line break (or anything else outside printable ASCII) is refused with
// its reason and kept in the field; nothing reaches the secret store.
TEST_F(PagesTest, AKeyWithALineBreakOrOtherStrayCharactersIsRefused)
{
    AIPage page(*settings);
    const QString refused = QStringLiteral("API キーに使えない文字（改行など）が含まれています。キーだけを貼り付けてください");
    for (const QString& key : {QStringLiteral("sk-ant-x\r\nX-Pasted: 1"), QStringLiteral("sk-ant-x\tb"),
                               QStringLiteral("sk-ant-\u00e9"), QStringLiteral("sk-ant-\uff58"), QStringLiteral("sk-ant-\x7f")}) {
        SCOPED_TRACE(key.toStdString());
        page.keyField()->clear();
        QGuiApplication::clipboard()->setText(key);
        page.keyField()->paste();
        ASSERT_FALSE(page.keyDraft().isEmpty());
        page.saveKeyButton()->click();
        settle();
        EXPECT_EQ(page.keyMessage(), refused);
        EXPECT_FALSE(Keychain::exists(AppSettings::apiKeyAccount));
        EXPECT_FALSE(settings->hasAPIKey());
        EXPECT_EQ(page.keyDraft(), page.keyField()->text()) << "nothing typed is lost";
    }
    page.keyField()->setText(QStringLiteral("sk-ant-ok_~!"));
    page.saveKeyButton()->click();
    settle();
    EXPECT_EQ(page.keyMessage(), QStringLiteral("保存しました"));
    EXPECT_EQ(Keychain::read(AppSettings::apiKeyAccount), QStringLiteral("sk-ant-ok_~!"));
}

// Buttons and pop-ups of every page draw in the page's text size, never the platform's
// larger one, also those a page makes later.
TEST_F(PagesTest, ButtonsAndPopUpsUseThePageTextSize)
{
    const double page = Theme::font(12).pointSizeF();
    // A desktop whose platform font is larger than the page's, as many are.
    const QFont platform = QApplication::font();
    QFont large = platform;
    large.setPointSizeF(13);
    QApplication::setFont(large);
    QApplication::setFont(large, "QPushButton");
    QApplication::setFont(large, "QComboBox");
    const auto restore = qScopeGuard([&] {
        QApplication::setFont(platform, "QPushButton");
        QApplication::setFont(platform, "QComboBox");
        QApplication::setFont(platform);
    });
    QWidget host;
    auto* general = new GeneralPage(*settings, {}, &host);
    auto* ai = new AIPage(*settings, &host);
    auto* editor = new EditorPage(*settings, &host);
    host.ensurePolished();
    int seen = 0;
    for (QWidget* each : {static_cast<QWidget*>(general), static_cast<QWidget*>(ai), static_cast<QWidget*>(editor)}) {
        QList<QWidget*> controls;
        for (QPushButton* button : each->findChildren<QPushButton*>())
            controls.append(button);
        for (QComboBox* popUp : each->findChildren<QComboBox*>())
            controls.append(popUp);
        for (QWidget* control : controls) {
            ++seen;
            EXPECT_LE(control->font().pointSizeF(), page + 0.01)
                << control->metaObject()->className() << " " << control->objectName().toStdString();
        }
    }
    EXPECT_GT(seen, 8);
}

// A page's pop-up takes the page's size without building its hidden list at polish, measures
// as a pop-up given that font, and its list, once opened, shows it too.
TEST_F(PagesTest, PopUpsTakeThePageSizeWhenTheirListIsBuiltLater)
{
    QWidget host;
    auto* general = new GeneralPage(*settings, {}, &host);
    host.ensurePolished();
    auto* crash = general->findChild<QComboBox*>(QStringLiteral("settings.general.crash"));
    ASSERT_NE(crash, nullptr);
    EXPECT_TRUE(crash->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
    const QFont page = Theme::font(12);
    EXPECT_EQ(crash->font(), page);
    QComboBox reference;
    for (int i = 0; i < crash->count(); ++i)
        reference.addItem(crash->itemText(i));
    reference.setFont(page);
    EXPECT_EQ(crash->sizeHint(), reference.sizeHint());
    EXPECT_EQ(crash->minimumSizeHint(), reference.minimumSizeHint());
    EXPECT_EQ(crash->view()->font(), page);
}

// A reader hears a picker as radio buttons in a group named by its row, the chosen one
// checked; the arrows move the choice as they do among radio buttons.
TEST_F(PagesTest, APickerIsAGroupOfRadioButtonsNamedByItsRowAndTheArrowsMoveItsChoice)
{
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    auto* picker = new SegmentedPicker({QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8")});
    picker->setSelected(1);
    column->addWidget(anchoredSettingsRow(QStringLiteral("インデントの幅"), std::nullopt, picker));
    QList<int> chosen;
    QObject::connect(picker, &SegmentedPicker::chosen, [&chosen](int index) { chosen.append(index); });
    host.show();
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(picker);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name), UIText::l(QStringLiteral("インデントの幅")));
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* segment = QAccessible::queryAccessibleInterface(picker->button(i));
        ASSERT_NE(segment, nullptr);
        EXPECT_EQ(segment->role(), QAccessible::RadioButton) << i;
        EXPECT_EQ(segment->state().checked, i == 1) << i;
        EXPECT_EQ(segment->text(QAccessible::Name), QStringList({"2", "4", "8"}).at(i)) << i;
    }
    // Laid out side by side, in the active window: the arrows find their neighbour by place.
    host.adjustSize();
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(&host);
    picker->button(1)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(picker->button(1), Qt::Key_Right);
    EXPECT_EQ(picker->selected(), 2);
    EXPECT_TRUE(picker->button(2)->hasFocus());
    QTest::keyClick(picker->button(2), Qt::Key_Left);
    QTest::keyClick(picker->button(1), Qt::Key_Left);
    EXPECT_EQ(picker->selected(), 0);
    EXPECT_EQ(chosen, QList<int>({2, 1, 0}));
}

// The chosen segment stands out from the others in both schemes, at a place without text.
TEST_F(PagesTest, TheChosenSegmentIsPlainlyVisible)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QWidget host;
        Appearance::set(&host, dark);
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, Theme::resolve(Theme::canvas(), dark));
        host.setPalette(palette);
        host.setAutoFillBackground(true);
        auto* picker = new SegmentedPicker({QStringLiteral("スペース"), QStringLiteral("タブ")}, &host);
        picker->setSelected(1);
        picker->adjustSize();
        host.resize(picker->size());
        const QImage shot = test::grabImage(&host);
        const QAbstractButton* chosen = picker->button(1);
        const QAbstractButton* other = picker->button(0);
        const QPoint inChosen = chosen->geometry().topLeft() + QPoint(4, chosen->height() / 2);
        const QPoint inOther = other->geometry().topLeft() + QPoint(4, other->height() / 2);
        const QColor a = shot.pixelColor(inChosen);
        const QColor b = shot.pixelColor(inOther);
        const int difference = std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        EXPECT_GE(difference, 240) << a.name().toStdString() << " against " << b.name().toStdString();
    }
}

// ---- integrations and editor

TEST_F(PagesTest, IntegrationSwitchesWriteTheirKeys)
{
    IntegrationsPage page(*settings);
    EXPECT_TRUE(page.connectsSwitch()->isChecked());
    EXPECT_FALSE(page.externalSwitch()->isChecked());
    page.connectsSwitch()->click();
    page.externalSwitch()->click();
    EXPECT_EQ(preferences.storedBool(QStringLiteral("terminal.connectsTypedCLI")), false);
    EXPECT_EQ(preferences.storedBool(QStringLiteral("mcp.externalAllowed")), true);
    settings->setAllowsExternalTerminals(false);
    EXPECT_FALSE(page.externalSwitch()->isChecked());
}

TEST_F(PagesTest, EditorFontSizeResetAndStoredValues)
{
    EditorPage page(*settings);
    EXPECT_EQ(page.fontSizeLabel()->text(), QStringLiteral("12.5"));
    EXPECT_FALSE(page.resetButton()->isEnabled());
    page.show();
    page.fontSlider()->setFocus();
    QTest::keyClick(page.fontSlider(), Qt::Key_Right);
    EXPECT_EQ(preferences.doubleValue(QStringLiteral("editor.fontSize")), 13.0);
    EXPECT_EQ(page.fontSizeLabel()->text(), QStringLiteral("13.0"));
    EXPECT_TRUE(page.resetButton()->isEnabled());
    page.resetButton()->click();
    EXPECT_EQ(page.fontSizeLabel()->text(), QStringLiteral("12.5"));
    EXPECT_FALSE(page.resetButton()->isEnabled());
    // The slider's ends, and the View menu's steps shown as they come.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(page.fontSlider(), Qt::Key_Left);
    EXPECT_EQ(page.fontSizeLabel()->text(), QStringLiteral("9.0"));
    settings->zoomEditor(100);
    EXPECT_EQ(page.fontSizeLabel()->text(), QStringLiteral("24.0"));
    EXPECT_EQ(page.fontSlider()->value(), 48);

    for (const char* wrap : {"auto", "sideways", ""}) {
        preferences.setString(QStringLiteral("editor.wrap"), QString::fromUtf8(wrap));
        AppSettings fresh(preferences);
        EditorPage shown(fresh);
        EXPECT_EQ(shown.wrapPicker()->currentText(), QStringLiteral("言語に合わせる")) << wrap;
    }
    preferences.setInteger(QStringLiteral("editor.tabWidth"), 3);
    AppSettings three(preferences);
    EditorPage widths(three);
    EXPECT_EQ(widths.widthPicker()->selected(), 1) << "a width of 3 loads as 4";
    widths.indentPicker()->button(1)->click();
    EXPECT_EQ(preferences.storedBool(QStringLiteral("editor.indentUsesTabs")), true);
    widths.indentPicker()->button(0)->click();
    EXPECT_EQ(preferences.storedBool(QStringLiteral("editor.indentUsesTabs")), false);
    emit widths.wrapPicker()->activated(2);
    EXPECT_EQ(preferences.stringValue(QStringLiteral("editor.wrap")), QStringLiteral("off"));
}

TEST_F(PagesTest, LanguageSectionsComeFromTheirFactoriesInPlaceAndAfreshPerPage)
{
    // Add-ons and snippets, in that order, before source control, each made anew for every
    // page built; a page without them has neither.
    const LanguageSettingsSections::Languages savedLanguages = LanguageSettingsSections::languages();
    const LanguageSettingsSections::Snippets savedSnippets = LanguageSettingsSections::snippets();
    LanguageSettingsSections::languages() = [](AppSettings&) -> QWidget* { return nullptr; };
    LanguageSettingsSections::snippets() = []() -> QWidget* { return nullptr; };
    EditorPage plain(*settings);
    const int plainSections = int(plain.findChildren<SettingsSection*>().size());
    LanguageSettingsSections::languages() = savedLanguages;
    LanguageSettingsSections::snippets() = savedSnippets;
    // The page's own languages and snippets sections by default.
    EditorPage standard(*settings);
    EXPECT_TRUE(standard.findChild<LanguagesSettingsSection*>());
    EXPECT_TRUE(standard.findChild<SnippetsSettingsSection*>());
    QList<AppSettings*> given;
    int snippetsMade = 0;
    LanguageSettingsSections::languages() = [&](AppSettings& s) -> QWidget* {
        given << &s;
        return new SettingsSection(QStringLiteral("言語サポート"), nullptr, std::nullopt);
    };
    LanguageSettingsSections::snippets() = [&]() -> QWidget* {
        ++snippetsMade;
        return new SettingsSection(QStringLiteral("ユーザースニペット"), nullptr, std::nullopt);
    };
    EditorPage withLanguages(*settings);
    EditorPage again(*settings);
    LanguageSettingsSections::languages() = savedLanguages;
    LanguageSettingsSections::snippets() = savedSnippets;
    EXPECT_EQ(given, (QList<AppSettings*>{settings.get(), settings.get()}));
    EXPECT_EQ(snippetsMade, 2);
    QList<SettingsSection*> sections = withLanguages.findChildren<SettingsSection*>();
    EXPECT_EQ(int(sections.size()), plainSections + 2);
    QStringList order;
    for (SettingsSection* s : sections)
        if (s->titleLabel())
            order << s->titleLabel()->text();
    EXPECT_EQ(order, (QStringList{QStringLiteral("テキスト"), QStringLiteral("インデント"), QStringLiteral("表示と保存"),
                                  QStringLiteral("言語サポート"), QStringLiteral("ユーザースニペット"),
                                  QStringLiteral("ソース管理")}));

    // A filler that gives nothing leaves the page as it was.
    LanguageSettingsSections::languages() = [](AppSettings&) -> QWidget* { return nullptr; };
    LanguageSettingsSections::snippets() = []() -> QWidget* { return nullptr; };
    EditorPage none(*settings);
    LanguageSettingsSections::languages() = savedLanguages;
    LanguageSettingsSections::snippets() = savedSnippets;
    EXPECT_EQ(int(none.findChildren<SettingsSection*>().size()), plainSections);
}

// ---- keys

QAction* add(QMenu* menu, const QString& title, const QKeySequence& keys)
{
    QAction* action = menu->addAction(title);
    action->setShortcut(keys);
    return action;
}

TEST_F(PagesTest, ShortcutsOfALiveMenuBar)
{
    QMenuBar bar;
    QMenu* file = bar.addMenu(QStringLiteral("ファイル"));
    // The shortcut text the menu shows after a tab is no part of the title.
    add(file, QStringLiteral("保存\tCtrl+S"), QKeySequence(Qt::CTRL | Qt::Key_S));
    file->addSeparator();
    add(file, QStringLiteral("隠れた項目"), QKeySequence(Qt::CTRL | Qt::Key_H))->setVisible(false);
    add(file, QString(), QKeySequence(Qt::CTRL | Qt::Key_E));
    add(file, QStringLiteral("キーなし"), QKeySequence());
    add(file, QStringLiteral("使えない項目"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S))->setEnabled(false);
    QMenu* nested = file->addMenu(QStringLiteral("入れ子"));
    add(nested, QStringLiteral("中の項目"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Comma));
    add(file, QStringLiteral("挿入"), QKeySequence(Qt::CTRL | Qt::Key_Insert));
    add(file, QStringLiteral("全部"), QKeySequence(Qt::META | Qt::ALT | Qt::SHIFT | Qt::CTRL | Qt::Key_Return));
    add(file, QStringLiteral("F5"), QKeySequence(Qt::Key_F5));
    add(file, QStringLiteral("F35"), QKeySequence(Qt::Key_F35));
    add(file, QStringLiteral("上"), QKeySequence(Qt::CTRL | Qt::Key_Up));
    QMenu* quiet = bar.addMenu(QStringLiteral("表示"));
    quiet->addAction(QStringLiteral("キーのない項目"));
    int updates = 0;
    QObject::connect(file, &QMenu::aboutToShow, [&updates] { ++updates; });

    const QList<ShortcutList::Group> groups = ShortcutList::fromMenuBar(&bar);
    EXPECT_EQ(updates, 1) << "each top-level menu is brought up to date before it is read";
    ASSERT_EQ(groups.size(), 1) << "a menu without shortcuts has no group";
    EXPECT_EQ(groups[0].menu, QStringLiteral("ファイル"));
    QStringList titles;
    for (const ShortcutList::Item& item : groups[0].items)
        titles << item.title + u' ' + item.keys;
    const auto glyphs = [](KeyChord c) { return c.shownText(); };
    const auto chord = [](const char16_t key, bool command, bool shift = false, bool option = false, bool control = false) {
        KeyChord c;
        c.key = QString(QChar(key));
        c.command = command;
        c.shift = shift;
        c.option = option;
        c.control = control;
        return c;
    };
    EXPECT_EQ(titles, (QStringList{
                          QStringLiteral("保存 ") + glyphs(chord(u's', true)),
                          QStringLiteral("使えない項目 ") + glyphs(chord(u'S', true)),
                          QStringLiteral("中の項目 ") + glyphs(chord(u',', true, false, true)),
                          QStringLiteral("挿入 ") + glyphs(chord(0xF727, true)),
                          QStringLiteral("全部 ") + glyphs(chord(KeyChord::returnKey, true, true, true, true)),
                          QStringLiteral("F5 ") + glyphs(chord(KeyChord::f1 + 4, false)),
                          QStringLiteral("F35 ") + glyphs(chord(KeyChord::f1 + 34, false)),
                          QStringLiteral("上 ") + glyphs(chord(KeyChord::upArrow, true)),
                      }));
    EXPECT_TRUE(ShortcutList::fromMenuBar(nullptr).isEmpty());
}

TEST_F(PagesTest, TheChordsOfKeySequencesReadBackAsTheyWereWritten)
{
    const char16_t keys[] = {u's', u'S', u',', u'0', u'=', u'-', u'/', u'[', u' ', KeyChord::returnKey, KeyChord::enter,
                             KeyChord::tab, KeyChord::escape, KeyChord::backspace, KeyChord::upArrow,
                             KeyChord::rightArrow, KeyChord::forwardDelete, KeyChord::f1, KeyChord::f1 + 11};
    for (const char16_t key : keys)
        for (int mask = 0; mask < 16; ++mask) {
            KeyChord c;
            c.key = QString(QChar(key));
            c.command = mask & 1;
            c.shift = mask & 2;
            c.option = mask & 4;
            c.control = mask & 8;
            EXPECT_EQ(ShortcutList::describe(c.keySequence()), c.shownText()) << int(key) << " " << mask;
        }
}

TEST_F(PagesTest, TheKeysPageReadsItsWindowsMenuBarEachTimeItShows)
{
    QWidget window;
    auto* bar = new QMenuBar(&window);
    QMenu* edit = bar->addMenu(QStringLiteral("編集"));
    add(edit, QStringLiteral("取り消す"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    auto* page = new KeysPage(&window);
    window.show();
    ASSERT_EQ(page->groups().size(), 1);
    EXPECT_EQ(page->findChildren<SettingsSection*>().size(), 1);
    ASSERT_TRUE(SettingAnchor::find(page, QStringLiteral("キーボードショートカット")));
    add(edit, QStringLiteral("やり直す"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    page->hide();
    page->show();
    ASSERT_EQ(page->groups().size(), 1);
    EXPECT_EQ(page->groups()[0].items.size(), 2) << "an item added meanwhile shows when the page comes back";
    // No menu bar: the title and nothing under it.
    KeysPage alone;
    alone.show();
    EXPECT_TRUE(alone.groups().isEmpty());
    EXPECT_TRUE(alone.findChildren<SettingsSection*>().isEmpty());
}

// ---- about

class AboutTest : public PagesTest {
protected:
    AboutTest() { EXPECT_TRUE(folder.isValid()); }
    ~AboutTest() override { LicenseEntry::setResourcePath(QString()); }
    QString write(const QByteArray& json)
    {
        const QString path = folder.filePath(QStringLiteral("Licenses-%1.json").arg(++count));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
        return path;
    }
    static QByteArray entry(const char* group, const char* name, const char* version = "1.0", const char* url = "https://example.org")
    {
        return QByteArray("{\"group\":\"") + group + "\",\"name\":\"" + name + "\",\"version\":\"" + version +
               "\",\"license\":\"MIT\",\"url\":\"" + url + "\",\"text\":\"Permission is hereby granted\"}";
    }
    QTemporaryDir folder;
    int count = 0;
};

TEST_F(AboutTest, BadResourcesGiveNoLicencesAndTheVersionRowStays)
{
    const QList<QByteArray> bad{
        "", "not json", "{}", "[1]", "[{\"group\":\"A\"}]",
        "[" + entry("A", "a") + ",{\"group\":\"A\",\"name\":\"b\",\"version\":\"\",\"license\":\"MIT\",\"url\":\"\"}]",
        "[{\"group\":\"A\",\"name\":\"b\",\"version\":null,\"license\":\"MIT\",\"url\":\"\",\"text\":\"t\"}]",
        "[{\"group\":\"A\",\"name\":2,\"version\":\"\",\"license\":\"MIT\",\"url\":\"\",\"text\":\"t\"}]",
    };
    for (const QByteArray& json : bad)
        EXPECT_TRUE(LicenseEntry::load(write(json)).isEmpty()) << json.toStdString();
    LicenseEntry::setResourcePath(folder.filePath(QStringLiteral("missing.json")));
    AboutPage page;
    page.show();
    EXPECT_TRUE(page.licenses().isEmpty());
    EXPECT_EQ(page.findChildren<LicenseRow*>().size(), 0);
    EXPECT_EQ(page.versionLabel()->text(), AboutPage::versionText(AppInfo::version(), AppInfo::build()));
    EXPECT_EQ(AboutPage::versionText(QStringLiteral("1.2"), QStringLiteral("34")), QStringLiteral("バージョン 1.2（34）"));
    EXPECT_TRUE(SettingAnchor::find(&page, QStringLiteral("バージョン")));
    EXPECT_TRUE(SettingAnchor::find(&page, QStringLiteral("ライセンス")));
}

TEST_F(AboutTest, GroupsInFileOrderAndLinksOnlyForWebAddresses)
{
    const QString path = write("[" + entry("B", "b1", "", "") + "," + entry("A", "a1", "2.0", "ftp://example.org/x") + "," +
                               entry("B", "b2", "3.0", "https://example.org/b2") + "," + entry("A", "a2", "1", "not a url") +
                               "]");
    LicenseEntry::setResourcePath(path);
    AboutPage page;
    page.show();
    ASSERT_EQ(page.licenses().size(), 4);
    const QList<LicenseEntry::Group> groups = LicenseEntry::groups(page.licenses());
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].name, QStringLiteral("B"));
    EXPECT_EQ(groups[0].entries.size(), 2);
    EXPECT_EQ(groups[0].entries[1].name, QStringLiteral("b2"));
    EXPECT_EQ(groups[1].name, QStringLiteral("A"));
    const QList<LicenseRow*> rows = page.findChildren<LicenseRow*>();
    ASSERT_EQ(rows.size(), 4);
    QStringList linked;
    for (LicenseRow* row : rows) {
        EXPECT_FALSE(row->isExpanded());
        row->setExpanded(true);
        ASSERT_TRUE(row->details());
        EXPECT_EQ(row->findChild<QPlainTextEdit*>()->toPlainText(), QStringLiteral("Permission is hereby granted"));
        if (row->link())
            linked << row->findChildren<QLabel*>().first()->text();
    }
    EXPECT_EQ(linked, QStringList{QStringLiteral("b2")});
    // An empty version shows no version text.
    EXPECT_FALSE(rows[0]->findChild<QLabel*>(QStringLiteral("settings.license.version")));
    // Loaded once: a changed file is not read again.
    QFile::remove(path);
    page.hide();
    page.show();
    EXPECT_EQ(page.licenses().size(), 4);
}

} // namespace

} // namespace settings_pages_tests

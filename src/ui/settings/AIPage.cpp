// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/AIPage.h"

#include "domain/session/ModelNames.h"
#include "domain/session/PermissionMode.h"
#include "models/settings/AppSettings.h"
#include "models/settings/SettingsPage.h"
#include "services/ai/AnthropicProvider.h"
#include "services/localization/UIText.h"
#include "services/platform/BlockingWork.h"
#include "services/platform/Keychain.h"
#include "ui/design/Theme.h"
#include "ui/settings/SettingAnchor.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsLabel.h"
#include "ui/settings/SettingsPageScaffold.h"
#include "ui/settings/SettingsPopUp.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/SettingsTextEditor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

namespace wexly {

namespace {

const QList<PermissionMode>& modes()
{
    static const QList<PermissionMode> all{PermissionMode::confirm, PermissionMode::acceptEdits, PermissionMode::auto_};
    return all;
}

// Runs secret-store work on a pool thread (it may wait on an unlock prompt, bounded by the
// store's own time limit) and brings its answer back to the main thread.
void offMainThread(std::function<bool()> work, std::function<void(bool)> done)
{
    BlockingWork::start([work = std::move(work), done = std::move(done)] {
        const bool ok = work();
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(application, [done, ok] { done(ok); }, Qt::QueuedConnection);
    });
}

} // namespace

AIPage::AIPage(AppSettings& settings, QWidget* parent) : QWidget(parent), m_settings(settings)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new SettingsPageScaffold(title(SettingsPage::ai), std::nullopt, this);
    outer->addWidget(page);
    m_section = new SettingsSection(std::nullopt, nullptr, std::nullopt);

    m_model = new SettingsPopUp;
    m_model->setObjectName(QStringLiteral("settings.ai.model"));
    m_model->onSelect = [this](int index) {
        if (index >= 0 && index < AppSettings::anthropicModels().size())
            m_settings.setModel(AppSettings::anthropicModels().at(index));
        refresh();
    };
    m_modelRow = anchoredSettingsRow(QStringLiteral("デフォルトのモデル"), std::nullopt, m_model);
    m_section->addRow(m_modelRow);

    QStringList modeTitles;
    for (PermissionMode mode : modes())
        modeTitles << label(mode);
    m_permission = new SegmentedPicker(modeTitles);
    m_permission->setObjectName(QStringLiteral("settings.ai.permission"));
    connect(m_permission, &SegmentedPicker::chosen, this,
            [this](int index) { m_settings.setPermissionMode(modes().value(index, PermissionMode::confirm)); });
    m_permissionRow = anchoredSettingsRow(QStringLiteral("確認してから実行"), QString(), m_permission);
    m_section->addRow(m_permissionRow);

    m_records = makeSwitch(QStringLiteral("settings.ai.records"), settings.showsAllRecords(),
                           [this](bool on) { m_settings.setShowsAllRecords(on); });
    m_section->addRow(anchoredSettingsRow(QStringLiteral("ツールの実行内容をすべて表示"),
                                  QStringLiteral("オフにすると、ファイルの読み込みや検索を 1 行にまとめます"), m_records));
    m_suggests = makeSwitch(QStringLiteral("settings.ai.suggests"), settings.scmSuggestsMessages(),
                            [this](bool on) { m_settings.setScmSuggestsMessages(on); });
    m_section->addRow(anchoredSettingsRow(QStringLiteral("コミットメッセージを提案"),
                                  QStringLiteral("ソース管理の ✦ を押したときだけ、変更内容を Wexly AI に送ります"),
                                  m_suggests));

    // The provider's key: written to the secret store only, never shown back.
    auto* keyControl = new QWidget;
    auto* keyColumn = new QVBoxLayout(keyControl);
    keyColumn->setContentsMargins(0, 0, 0, 0);
    keyColumn->setSpacing(4);
    auto* keyLine = new QHBoxLayout;
    keyLine->setSpacing(8);
    m_keyField = new QLineEdit(keyControl);
    m_keyField->setObjectName(QStringLiteral("settings.ai.key"));
    m_keyField->setEchoMode(QLineEdit::Password);
    m_keyField->setPlaceholderText(QStringLiteral("sk-ant-…"));
    m_keyField->setFixedWidth(200);
    // No completion, history or undo memory of a secret.
    m_keyField->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_saveKey = new QPushButton(UIText::l(QStringLiteral("保存")), keyControl);
    m_saveKey->setObjectName(QStringLiteral("settings.ai.saveKey"));
    m_removeKey = new QPushButton(UIText::l(QStringLiteral("削除")), keyControl);
    m_removeKey->setObjectName(QStringLiteral("settings.ai.removeKey"));
    keyLine->addWidget(m_keyField);
    keyLine->addWidget(m_saveKey);
    keyLine->addWidget(m_removeKey);
    keyColumn->addLayout(keyLine);
    m_keyMessageLabel = new QLabel(keyControl);
    m_keyMessageLabel->setObjectName(QStringLiteral("settings.ai.keyMessage"));
    m_keyMessageLabel->setTextFormat(Qt::PlainText);
    m_keyMessageLabel->setFont(Theme::font(11.5));
    // Wrapped within the key's line: a long message unwrapped widened the control column
    // until the row's description had a few characters a line.
    m_keyMessageLabel->setWordWrap(true);
    tintLabel(m_keyMessageLabel, Theme::text2());
    keyColumn->addWidget(m_keyMessageLabel);
    connect(m_keyField, &QLineEdit::textChanged, this, &AIPage::refreshKey);
    connect(m_keyField, &QLineEdit::returnPressed, this, &AIPage::saveKey);
    connect(m_saveKey, &QPushButton::clicked, this, &AIPage::saveKey);
    connect(m_removeKey, &QPushButton::clicked, this, &AIPage::removeKey);
    m_keyRow = anchoredSettingsRow(QStringLiteral("API キー"),
                           QStringLiteral("Anthropic の API キー。このコンピューターの鍵束にだけ保存し、表示しません"),
                           keyControl);
    m_section->addRow(m_keyRow);
    page->addContent(m_section);

    auto* custom = new SettingsSection(
        QStringLiteral("カスタム指示"), nullptr,
        QStringLiteral("すべてのプロジェクトで Wexly AI に伝えます。プロジェクトごとの指示は、プロジェクトの AGENTS.md に書きます。"));
    m_instructions = new SettingsTextEditor(QStringLiteral("例：返答は短く。説明は日本語で"));
    m_instructions->setObjectName(QStringLiteral("settings.ai.instructions"));
    // Named by its section; the example it shows while empty is what a reader hears after.
    m_instructions->editor()->setAccessibleName(UIText::l(QStringLiteral("カスタム指示")));
    m_instructions->editor()->setAccessibleDescription(m_instructions->editor()->placeholderText());
    m_instructions->setText(settings.globalInstructions());
    connect(m_instructions, &SettingsTextEditor::textEdited, this,
            [this](const QString& text) { m_settings.setGlobalInstructions(text); });
    auto* block = new SettingsBlock(std::nullopt, std::nullopt, std::nullopt, m_instructions);
    SettingAnchor::attach(block, QStringLiteral("カスタム指示"));
    custom->addRow(block);
    page->addContent(custom);

    connect(&settings, &AppSettings::providerChanged, this, &AIPage::refresh);
    connect(&settings, &AppSettings::modelChanged, this, &AIPage::refresh);
    connect(&settings, &AppSettings::permissionModeChanged, this, &AIPage::refresh);
    connect(&settings, &AppSettings::showsAllRecordsChanged, this, &AIPage::refresh);
    connect(&settings, &AppSettings::scmSuggestsMessagesChanged, this, &AIPage::refresh);
    connect(&settings, &AppSettings::hasAPIKeyChanged, this, &AIPage::refreshKey);
    connect(&settings, &AppSettings::globalInstructionsChanged, this,
            [this] { m_instructions->setText(m_settings.globalInstructions()); });
    refresh();
    refreshKey();
}

QString AIPage::keyDraft() const { return m_keyField->text(); }

void AIPage::refresh()
{
    m_modelRow->setVisible(m_settings.provider() == AppSettings::Provider::anthropic);
    QList<SettingsPopUp::Option> options;
    for (const QString& id : AppSettings::anthropicModels())
        options.append({ModelNames::pretty(id), true});
    m_model->update(options, int(AppSettings::anthropicModels().indexOf(m_settings.model())));
    m_permission->setSelected(int(modes().indexOf(m_settings.permissionMode())));
    m_permissionRow->setDetail(explanation(m_settings.permissionMode()));
    showSwitch(m_records, m_settings.showsAllRecords());
    showSwitch(m_suggests, m_settings.scmSuggestsMessages());
}

void AIPage::refreshKey()
{
    m_saveKey->setEnabled(!m_keyBusy && !m_keyField->text().trimmed().isEmpty());
    m_removeKey->setEnabled(!m_keyBusy && m_settings.hasAPIKey());
    std::optional<QString> shown = m_keyMessage;
    if (!shown && m_settings.hasAPIKey())
        shown = UIText::l(QStringLiteral("保存済みのキーがあります"));
    // As wide as the key's line at most (measured once the page has styled its buttons).
    if (m_keyMessage)
        m_keyMessageLabel->setMaximumWidth(m_keyField->width() + m_saveKey->sizeHint().width() +
                                           m_removeKey->sizeHint().width() + 16);
    m_keyMessageLabel->setText(shown.value_or(QString()));
    m_keyMessageLabel->setVisible(shown.has_value());
}

void AIPage::saveKey()
{
    const QString key = m_keyField->text().trimmed();
    if (key.isEmpty() || m_keyBusy)
        return;
    // A line break pasted with the key would otherwise travel into the request's headers.
    if (!AnthropicProvider::isHeaderSafe(key)) {
        m_keyMessage = UIText::l(QStringLiteral("API キーに使えない文字（改行など）が含まれています。キーだけを貼り付けてください"));
        refreshKey();
        return;
    }
    m_keyBusy = true;
    refreshKey();
    QPointer<AIPage> self(this);
    QPointer<AppSettings> settings(&m_settings);
    offMainThread([key] { return bool(Keychain::write(key, AppSettings::apiKeyAccount)); },
                  [self, settings](bool ok) {
                      if (ok && settings)
                          settings->setHasAPIKey(true);
                      if (self)
                          self->answered(ok, true);
                  });
}

void AIPage::removeKey()
{
    if (m_keyBusy)
        return;
    m_keyBusy = true;
    refreshKey();
    QPointer<AIPage> self(this);
    QPointer<AppSettings> settings(&m_settings);
    offMainThread([] { return bool(Keychain::remove(AppSettings::apiKeyAccount)); },
                  [self, settings](bool ok) {
                      if (ok && settings)
                          settings->setHasAPIKey(false);
                      if (self)
                          self->answered(ok, false);
                  });
}

void AIPage::answered(bool ok, bool stored)
{
    m_keyBusy = false;
    if (ok && stored)
        m_keyField->clear(); // the secret leaves the field once it is kept
    m_keyMessage = UIText::l(!ok ? QStringLiteral("鍵束に保存できませんでした")
                                 : stored ? QStringLiteral("保存しました") : QStringLiteral("削除しました"));
    refreshKey();
    emit keyStoreAnswered();
}

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/IntegrationsPage.h"

#include "models/settings/AppSettings.h"
#include "models/settings/SettingsPage.h"
#include "ui/settings/SettingAnchor.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsPageScaffold.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSection.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>

namespace wexly {

// Builds two switch rows for how command-line tools connect and ties each switch to one
// AppSettings value. A click goes through the switch's callback to the setter; the matching change
// signal comes back and shows the stored value, so a change made elsewhere appears too.
IntegrationsPage::IntegrationsPage(AppSettings& settings, QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new SettingsPageScaffold(title(SettingsPage::integrations), std::nullopt, this);
    outer->addWidget(page);
    auto* section = new SettingsSection(
        QStringLiteral("Claude Code・Codex"), nullptr,
        QStringLiteral("接続中のクライアントとログ、接続コマンドは、ターミナルの上の接続の印から見られます。"));
    // The class keeps no settings member, so the lambdas copy this pointer instead. It stays
    // usable after the constructor returns, as long as the settings object itself lives.
    AppSettings* s = &settings;
    m_connects = makeSwitch(QStringLiteral("settings.integrations.connects"), settings.connectsTypedCLI(),
                            [s](bool on) { s->setConnectsTypedCLI(on); });
    m_external = makeSwitch(QStringLiteral("settings.integrations.external"), settings.allowsExternalTerminals(),
                            [s](bool on) { s->setAllowsExternalTerminals(on); });
    // The table copies the switch pointers, so both switches have to be made before it.
    const struct {
        const char* title;
        const char* detail;
        QCheckBox* box;
    } rows[] = {
        {"アプリのターミナルで起動したら自動で接続",
         "claude・codex を起動すると、ボードを使えるようにします。シェルと CLI の設定ファイルは変更しません", m_connects},
        {"外部ターミナルからの接続を許可",
         "iTerm・Cursor などの Claude Code・Codex から。この Mac の中からだけ、トークンで接続します", m_external},
    };
    for (const auto& r : rows) {
        auto* row = new SettingsRow(QString::fromUtf8(r.title), QString::fromUtf8(r.detail), std::nullopt, r.box);
        // The title doubles as the key the row is anchored under, so changing its wording changes
        // the anchor as well.
        SettingAnchor::attach(row, QString::fromUtf8(r.title));
        section->addRow(row);
    }
    page->addContent(section);
    connect(&settings, &AppSettings::connectsTypedCLIChanged, this, [this, s] { showSwitch(m_connects, s->connectsTypedCLI()); });
    connect(&settings, &AppSettings::allowsExternalTerminalsChanged, this,
            [this, s] { showSwitch(m_external, s->allowsExternalTerminals()); });
}

} // namespace wexly

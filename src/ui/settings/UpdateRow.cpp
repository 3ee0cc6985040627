// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/UpdateRow.h"

#include "services/localization/UIText.h"
#include "services/platform/AppUpdater.h"
#include "ui/design/Theme.h"
#include "ui/settings/SettingAnchor.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsLabel.h"
#include "ui/settings/SettingsRow.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace wexly {

// Shows the updater's state and lets the user act on it. UpdateStatusLines is a passive pair of
// labels filled through present. UpdateRow holds the button and the two switches, which write
// straight to the AppUpdater; the updater's change signals all lead to refresh, which reads the
// whole state again and passes status and date on to the lines. The updater is held by reference
// and must outlive the row.
UpdateStatusLines::UpdateStatusLines(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    // Pulled 3 up against the row above.
    column->setContentsMargins(16, 0, 16, 11);
    column->setSpacing(2);
    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFont(Theme::font(11.5));
    tintLabel(m_status, Theme::text2());
    m_date = new QLabel(this);
    m_date->setTextFormat(Qt::PlainText);
    m_date->setFont(Theme::font(11));
    tintLabel(m_date, Theme::text3());
    column->addWidget(m_status);
    column->addWidget(m_date);
    setContentsMargins(0, -3, 0, 0);
}

QString UpdateStatusLines::lastCheckedText(const Date& date)
{
    const QString when = QLocale().toString(date.toDateTime().toLocalTime(), QLocale::ShortFormat);
    return UIText::l(QStringLiteral("最終確認：%@"), {when});
}

// Each label is hidden when its value is absent, and the whole widget when both are, so that its
// bottom margin of 11 takes no room in the layout either.
void UpdateStatusLines::present(const std::optional<QString>& status, const std::optional<Date>& lastChecked)
{
    m_status->setText(status.value_or(QString()));
    m_status->setVisible(status.has_value());
    m_date->setText(lastChecked ? lastCheckedText(*lastChecked) : QString());
    m_date->setVisible(lastChecked.has_value());
    setVisible(status || lastChecked);
}

UpdateRow::UpdateRow(AppUpdater& updater, QWidget* parent) : QWidget(parent), m_updater(updater)
{
    setObjectName(QStringLiteral("settings.updateRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* control = new QWidget;
    auto* group = new QHBoxLayout(control);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(12);
    m_action = new QPushButton(control);
    m_action->setObjectName(QStringLiteral("settings.update.action"));
    connect(m_action, &QPushButton::clicked, this, [this] {
        // Decided at the click, by the same test refresh uses for the button's title: a pending
        // update that is ready means restart, anything else means check.
        if (m_updater.pending() && m_updater.pending()->isReady())
            m_updater.restartToUpdate();
        else
            m_updater.checkForUpdates();
    });
    group->addWidget(m_action, 0, Qt::AlignTop);
    auto* switches = new QVBoxLayout;
    switches->setSpacing(4);
    // The switch starts from the updater's present value, and the callback writes a change back to
    // it.
    m_checks = makeSwitch(QStringLiteral("settings.update.checks"), updater.automaticallyChecks(),
                          [this](bool on) { m_updater.setAutomaticallyChecks(on); });
    m_checks->setText(UIText::l(QStringLiteral("自動で確認する")));
    m_downloads = makeSwitch(QStringLiteral("settings.update.downloads"), updater.automaticallyDownloads(),
                             [this](bool on) { m_updater.setAutomaticallyDownloads(on); });
    m_downloads->setText(UIText::l(QStringLiteral("自動でダウンロードする")));
    // At the page's size: a switch with a title takes the application's larger default.
    m_checks->setFont(Theme::font(12));
    m_downloads->setFont(Theme::font(12));
    switches->addWidget(m_checks);
    switches->addWidget(m_downloads);
    group->addLayout(switches);

    m_row = new SettingsRow(QStringLiteral("アップデート"), QString(), std::nullopt, control, this);
    column->addWidget(m_row);
    m_lines = new UpdateStatusLines(this);
    column->addWidget(m_lines);
    SettingAnchor::attach(this, QStringLiteral("アップデート"));

    // The loop needs all these signals to have the same signature, as the list holds one pointer
    // type. A new updater property shown in this row has to be added here, or the row goes stale
    // when it changes.
    for (auto signal : {&AppUpdater::pendingChanged, &AppUpdater::canCheckChanged, &AppUpdater::automaticallyChecksChanged,
                        &AppUpdater::automaticallyDownloadsChanged, &AppUpdater::canDownloadAutomaticallyChanged,
                        &AppUpdater::statusTextChanged, &AppUpdater::lastCheckedAtChanged})
        connect(&updater, signal, this, &UpdateRow::refresh);
    // Comes last because refresh touches the button, both switches, the row and the status lines,
    // which all have to exist by then.
    refresh();
}

// Checks being off wins over the download switch: (false, true) gives the text for switched-off
// checks, since the second test is reached only when checks are on.
QString UpdateRow::detail(bool automaticallyChecks, bool automaticallyDownloads)
{
    if (!automaticallyChecks)
        return UIText::l(QStringLiteral("自動確認はオフです。「今すぐ確認」から更新を確認できます"));
    if (automaticallyDownloads)
        return UIText::l(QStringLiteral("新しいバージョンを自動でダウンロードし、次に終了したときにインストールします"));
    return UIText::l(QStringLiteral("新しいバージョンが出たら知らせます。入れる前に確認します"));
}

// Takes nothing from the signal that triggered it and sets every part anew, so the order in which
// several signals arrive does not matter.
void UpdateRow::refresh()
{
    const bool ready = m_updater.pending() && m_updater.pending()->isReady();
    m_action->setText(UIText::l(ready ? QStringLiteral("再起動して更新") : QStringLiteral("今すぐ確認")));
    // A ready update keeps the button enabled even while no check can be started, because the
    // click then restarts instead of checking.
    m_action->setEnabled(ready || m_updater.canCheck());
    showSwitch(m_checks, m_updater.automaticallyChecks());
    showSwitch(m_downloads, m_updater.automaticallyDownloads());
    // Only the ability to use the switch changes here; its shown value still follows the updater.
    m_downloads->setEnabled(m_updater.canDownloadAutomatically());
    m_row->setDetail(detail(m_updater.automaticallyChecks(), m_updater.automaticallyDownloads()));
    m_lines->present(m_updater.statusText(), m_updater.lastCheckedAt());
}

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/GeneralPage.h"

#include "models/settings/AppSettings.h"
#include "models/settings/SettingsPage.h"
#include "services/account/CrashReporting.h"
#include "services/localization/UIText.h"
#include "services/platform/AppUpdater.h"
#include "ui/platform/Haptics.h"
#include "ui/settings/SettingAnchor.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsPageScaffold.h"
#include "ui/settings/SettingsPopUp.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/UpdateRow.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace wexly {

// Builds the rows of general settings and keeps their controls in step with the stored values. A
// choice goes from a control's signal to a setter, and the settings' change signals come back
// through refresh(), which writes the current state into the controls. The trackpad and
// crash-report choices live outside AppSettings: the first is read once here, the second again at
// each refresh(). The closing refresh() has to stay after the last control is made, since it uses
// them without a null check.
GeneralPage::GeneralPage(AppSettings& settings, std::function<void()> relaunch, QWidget* parent)
    : QWidget(parent), m_settings(settings)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new SettingsPageScaffold(title(SettingsPage::general), std::nullopt, this);
    outer->addWidget(page);
    m_section = new SettingsSection(std::nullopt, nullptr, std::nullopt);

    // 1. Language, with the relaunch it takes to apply.
    auto* languageControl = new QWidget;
    auto* languageGroup = new QHBoxLayout(languageControl);
    languageGroup->setContentsMargins(0, 0, 0, 0);
    languageGroup->setSpacing(8);
    m_relaunch = new QPushButton(UIText::l(QStringLiteral("再起動")), languageControl);
    m_relaunch->setObjectName(QStringLiteral("settings.general.relaunch"));
    // The callback is moved into the handler, so the button owns it from here on. It is tested
    // before the call because calling an empty std::function throws.
    connect(m_relaunch, &QPushButton::clicked, this, [relaunch = std::move(relaunch)] {
        if (relaunch)
            relaunch();
    });
    m_language = new QComboBox(languageControl);
    m_language->setObjectName(QStringLiteral("settings.general.language"));
    for (AppLanguage language : allAppLanguages())
        m_language->addItem(label(language));
    // QComboBox emits activated only when a person picks an item, so refresh() can set the index
    // without writing the setting back. The index counts in allAppLanguages(), the order in which
    // the items were added; value() turns an index outside that list into AppLanguage::system.
    connect(m_language, &QComboBox::activated, this,
            [this](int index) { m_settings.setLanguage(allAppLanguages().value(index, AppLanguage::system)); });
    languageGroup->addWidget(m_relaunch);
    languageGroup->addWidget(m_language);
    m_languageRow = anchoredSettingsRow(QStringLiteral("言語"), std::nullopt, languageControl);
    m_languageRow->detailLabel()->setObjectName(QStringLiteral("settings.general.language.detail"));
    m_section->addRow(m_languageRow);

    // 2. Appearance: only dark can be chosen while light appearances are not allowed.
    m_appearance = new SettingsPopUp;
    m_appearance->setObjectName(QStringLiteral("settings.general.appearance"));
    m_appearance->setAccessibleName(UIText::l(QStringLiteral("見た目")));
    // An index outside the list stores nothing, but refresh() still runs, so the pop-up is handed
    // its options and the effective appearance again.
    m_appearance->onSelect = [this](int index) {
        if (index >= 0 && index < allAppAppearances().size())
            m_settings.setAppearance(allAppAppearances().at(index));
        refresh();
    };
    m_section->addRow(anchoredSettingsRow(QStringLiteral("見た目"),
                                  allowsLightAppearance ? std::nullopt
                                                        : std::optional(QStringLiteral("ライトモードは調整中です")),
                                  m_appearance));

    // 3. Translucency of the panels.
    QStringList glassTitles;
    for (GlassStyle style : allGlassStyles())
        glassTitles << label(style);
    m_glass = new SegmentedPicker(glassTitles);
    m_glass->setObjectName(QStringLiteral("settings.general.glass"));
    // Segments were titled in the order of allGlassStyles(), so the chosen index is looked up in
    // the same list. An index outside it falls back to GlassStyle::regular.
    connect(m_glass, &SegmentedPicker::chosen, this,
            [this](int index) { m_settings.setGlassStyle(allGlassStyles().value(index, GlassStyle::regular)); });
    m_section->addRow(anchoredSettingsRow(QStringLiteral("透け方"), std::nullopt, m_glass));

    // 4. Notifications.
    m_notifications = makeSwitch(QStringLiteral("settings.general.notifications"), settings.notificationsEnabled(),
                                 [this](bool on) { m_settings.setNotificationsEnabled(on); });
    m_section->addRow(anchoredSettingsRow(QStringLiteral("通知"),
                                  QStringLiteral("アプリを見ていないときに、AI の作業の完了と確認待ちを通知します"),
                                  m_notifications));

    // 5. Trackpad feedback: read once; only a change by the person is written.
    m_haptics = makeSwitch(QStringLiteral("settings.general.haptics"), Haptics::isEnabled(),
                           [](bool on) { Haptics::setEnabled(on); });
    m_section->addRow(anchoredSettingsRow(QStringLiteral("トラックパッドの手応え"),
                                  QStringLiteral("ボードで物が揃いの線・線の行き先・升に吸い付いたとき、トラックパッドを軽く鳴らします"),
                                  m_haptics));

    // 6. Crash reports.
    m_crash = new QComboBox;
    m_crash->setObjectName(QStringLiteral("settings.general.crash"));
    for (CrashReporting choice : allCrashReportings())
        m_crash->addItem(label(choice));
    // The crash choice is kept by CrashReportingChoice and none of the connections below listens
    // for its change, so the handler calls refresh() itself to show what was really stored.
    connect(m_crash, &QComboBox::activated, this, [this](int index) {
        CrashReportingChoice::setCurrent(allCrashReportings().value(index, CrashReporting::ask));
        refresh();
    });
    m_section->addRow(anchoredSettingsRow(
        QStringLiteral("クラッシュ報告"),
        UIText::l(QStringLiteral("%@ が予期せず終了したとき、次に開いたときに報告を送るか。送る前に中身を見られます"),
                  {QStringLiteral("Wexly")}),
        m_crash));

    // 7. Updates.
    m_update = new UpdateRow(AppUpdater::shared());
    m_section->addRow(m_update);
    page->addContent(m_section);

    // These bring changes made elsewhere, as well as the page's own, back to the controls. With
    // the page as receiver, Qt drops the connections when it is destroyed. The settings object is
    // held by reference and must outlive the page.
    connect(&settings, &AppSettings::languageChanged, this, &GeneralPage::refresh);
    connect(&settings, &AppSettings::appearanceChanged, this, &GeneralPage::refresh);
    connect(&settings, &AppSettings::glassStyleChanged, this, &GeneralPage::refresh);
    connect(&settings, &AppSettings::notificationsEnabledChanged, this, &GeneralPage::refresh);
    refresh();
}

// Reads the stored values anew and writes them into the controls, so it may be called at any time
// after construction and any number of times. The trackpad switch is left out, as its value is
// read just once, in the constructor.
void GeneralPage::refresh()
{
    // A choice other than the launch's takes effect at the next start, so the restart is
    // offered even where it would show the language already shown.
    const bool needsRelaunch = m_settings.languageNeedsRelaunch();
    // Passing nullopt takes the note away again when the person goes back to a language that needs
    // no restart.
    m_languageRow->setDetail(needsRelaunch ? std::optional(QStringLiteral("再起動すると反映されます")) : std::nullopt);
    m_relaunch->setVisible(needsRelaunch);
    {
        // Moving the index in code would emit currentIndexChanged, so signals are held for this
        // one call. The inner braces end the block before the other controls are touched.
        const QSignalBlocker blocker(m_language);
        m_language->setCurrentIndex(int(allAppLanguages().indexOf(m_settings.language())));
    }
    // The options are put together on each refresh, every appearance with a flag for whether it
    // can be picked. The index is that of effective(...), not of the raw stored value, so a stored
    // appearance that differs from its effective one is shown as the latter.
    QList<SettingsPopUp::Option> options;
    for (AppAppearance appearance : allAppAppearances())
        options.append({label(appearance), isSelectable(appearance)});
    m_appearance->update(options, int(allAppAppearances().indexOf(effective(m_settings.appearance()))));
    m_glass->setSelected(int(allGlassStyles().indexOf(m_settings.glassStyle())));
    showSwitch(m_notifications, m_settings.notificationsEnabled());
    // This blocker has no braces of its own and holds until the function returns, which is enough
    // since setting the index is the last step.
    const QSignalBlocker blocker(m_crash);
    m_crash->setCurrentIndex(int(allCrashReportings().indexOf(CrashReportingChoice::current())));
}

} // namespace wexly

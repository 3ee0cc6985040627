// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/EditorPage.h"
#include "ui/settings/SnippetsSettingsSection.h"

#include "models/settings/AppSettings.h"
#include "models/settings/SettingsPage.h"
#include "services/localization/UIText.h"
#include "ui/design/Theme.h"
#include "ui/platform/KeyChord.h"
#include "ui/settings/LanguagesSettingsSection.h"
#include "ui/settings/SettingAnchor.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsLabel.h"
#include "ui/settings/SettingsPageScaffold.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSection.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <cmath>

namespace wexly {

namespace {

const QList<int>& tabWidths()
{
    static const QList<int> widths{2, 4, 8};
    return widths;
}

// The wrap pop-up's items in order: follow the language, on, off.
int wrapIndex(std::optional<bool> wrap) { return !wrap ? 0 : *wrap ? 1 : 2; }
std::optional<bool> wrapOf(int index)
{
    if (index == 1)
        return true;
    if (index == 2)
        return false;
    return std::nullopt;
}

} // namespace

LanguageSettingsSections::Languages& LanguageSettingsSections::languages()
{
    static Languages make = [](AppSettings& settings) -> QWidget* { return new LanguagesSettingsSection(settings); };
    return make;
}

LanguageSettingsSections::Snippets& LanguageSettingsSections::snippets()
{
    static Snippets make = []() -> QWidget* { return new SnippetsSettingsSection; };
    return make;
}

int EditorPage::sliderValue(double fontSize) { return int(std::lround(std::clamp(fontSize, 9.0, 24.0) * 2)); }

double EditorPage::fontSize(int sliderValue) { return std::clamp(sliderValue, 18, 48) / 2.0; }

EditorPage::EditorPage(AppSettings& settings, QWidget* parent) : QWidget(parent), m_settings(settings)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_page = new SettingsPageScaffold(title(SettingsPage::editor), std::nullopt, this);
    outer->addWidget(m_page);

    // Text.
    auto* text = new SettingsSection(QStringLiteral("テキスト"), nullptr, std::nullopt);
    auto* sizeControl = new QWidget;
    auto* sizeGroup = new QHBoxLayout(sizeControl);
    sizeGroup->setContentsMargins(0, 0, 0, 0);
    sizeGroup->setSpacing(8);
    m_slider = new QSlider(Qt::Horizontal, sizeControl);
    m_slider->setObjectName(QStringLiteral("settings.editor.fontSize"));
    m_slider->setRange(18, 48);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(2);
    m_slider->setFixedWidth(150);
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (sliderValue(m_settings.editorFontSize()) != value)
            m_settings.setEditorFontSize(fontSize(value));
    });
    m_sizeText = new QLabel(sizeControl);
    m_sizeText->setObjectName(QStringLiteral("settings.editor.fontSizeText"));
    m_sizeText->setFont(Theme::font(12.5, QFont::Normal, Theme::FontDesign::monospaced));
    m_sizeText->setFixedWidth(34);
    m_sizeText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tintLabel(m_sizeText, Theme::text2());
    m_reset = new QPushButton(UIText::l(QStringLiteral("リセット")), sizeControl);
    m_reset->setObjectName(QStringLiteral("settings.editor.resetFontSize"));
    connect(m_reset, &QPushButton::clicked, this, [this] { m_settings.resetEditorZoom(); });
    sizeGroup->addWidget(m_slider);
    sizeGroup->addWidget(m_sizeText);
    sizeGroup->addWidget(m_reset);
    // The View menu's text-size chords, shown as every chord is.
    KeyChord larger{QStringLiteral("=")};
    larger.command = true;
    KeyChord smaller{QStringLiteral("-")};
    smaller.command = true;
    text->addRow(anchoredSettingsRow(QStringLiteral("フォントサイズ"),
                             UIText::l(QStringLiteral("エディタでは %@ %@ でも変更できます"), {larger.shownText(), smaller.shownText()}),
                             sizeControl));
    m_page->addContent(text);

    // Indentation.
    auto* indent = new SettingsSection(QStringLiteral("インデント"), nullptr, std::nullopt);
    m_indent = new SegmentedPicker({UIText::l(QStringLiteral("スペース")), UIText::l(QStringLiteral("タブ"))});
    m_indent->setObjectName(QStringLiteral("settings.editor.indent"));
    connect(m_indent, &SegmentedPicker::chosen, this, [this](int index) { m_settings.setEditorIndentUsesTabs(index == 1); });
    indent->addRow(anchoredSettingsRow(QStringLiteral("インデント"), std::nullopt, m_indent));
    m_width = new SegmentedPicker({QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8")});
    m_width->setObjectName(QStringLiteral("settings.editor.tabWidth"));
    connect(m_width, &SegmentedPicker::chosen, this,
            [this](int index) { m_settings.setEditorTabWidth(tabWidths().value(index, 4)); });
    indent->addRow(anchoredSettingsRow(QStringLiteral("インデントの幅"), std::nullopt, m_width));
    m_detect = makeSwitch(QStringLiteral("settings.editor.detect"), settings.editorDetectIndentation(),
                          [this](bool on) { m_settings.setEditorDetectIndentation(on); });
    indent->addRow(anchoredSettingsRow(QStringLiteral("ファイルに合わせる"), QStringLiteral("ファイルのインデントを検出して合わせます"), m_detect));
    m_page->addContent(indent);

    // Display and saving.
    auto* display = new SettingsSection(QStringLiteral("表示と保存"), nullptr, std::nullopt);
    m_wrap = new QComboBox;
    m_wrap->setObjectName(QStringLiteral("settings.editor.wrap"));
    for (const char* choice : {"言語に合わせる", "オン", "オフ"})
        m_wrap->addItem(UIText::l(QString::fromUtf8(choice)));
    connect(m_wrap, &QComboBox::activated, this, [this](int index) { m_settings.setEditorWrap(wrapOf(index)); });
    display->addRow(anchoredSettingsRow(QStringLiteral("折り返し"), std::nullopt, m_wrap));
    m_minimap = makeSwitch(QStringLiteral("settings.editor.minimap"), settings.editorShowsMinimap(),
                           [this](bool on) { m_settings.setEditorShowsMinimap(on); });
    display->addRow(anchoredSettingsRow(QStringLiteral("ミニマップ"), std::nullopt, m_minimap));
    m_format = makeSwitch(QStringLiteral("settings.editor.format"), settings.editorFormatOnSave(),
                          [this](bool on) { m_settings.setEditorFormatOnSave(on); });
    display->addRow(anchoredSettingsRow(QStringLiteral("保存時にフォーマット"), QStringLiteral("言語サーバーがフォーマットに対応している言語"), m_format));
    m_page->addContent(display);

    // The languages feature's sections: add-ons, then snippets.
    if (QWidget* languages = LanguageSettingsSections::languages() ? LanguageSettingsSections::languages()(settings) : nullptr)
        m_page->addContent(languages);
    if (QWidget* snippets = LanguageSettingsSections::snippets() ? LanguageSettingsSections::snippets()() : nullptr)
        m_page->addContent(snippets);

    // Source control.
    auto* scm = new SettingsSection(QStringLiteral("ソース管理"), nullptr, std::nullopt);
    m_listStyle = new QComboBox;
    m_listStyle->setObjectName(QStringLiteral("settings.editor.listStyle"));
    for (SCMListStyle style : allSCMListStyles())
        m_listStyle->addItem(label(style));
    connect(m_listStyle, &QComboBox::activated, this, [this](int index) {
        m_settings.setScmListStyle(allSCMListStyles().value(index, SCMListStyle::checkboxes));
    });
    scm->addRow(anchoredSettingsRow(QStringLiteral("変更の一覧"), std::nullopt, m_listStyle));
    m_confirmsPush = makeSwitch(QStringLiteral("settings.editor.confirmsPush"), settings.scmConfirmsPush(),
                                [this](bool on) { m_settings.setScmConfirmsPush(on); });
    scm->addRow(anchoredSettingsRow(QStringLiteral("プッシュ前に確認"), std::nullopt, m_confirmsPush));
    m_page->addContent(scm);

    for (auto signal : {&AppSettings::editorFontSizeChanged, &AppSettings::editorIndentUsesTabsChanged,
                        &AppSettings::editorTabWidthChanged, &AppSettings::editorDetectIndentationChanged,
                        &AppSettings::editorWrapChanged, &AppSettings::editorShowsMinimapChanged,
                        &AppSettings::editorFormatOnSaveChanged, &AppSettings::scmListStyleChanged,
                        &AppSettings::scmConfirmsPushChanged})
        connect(&settings, signal, this, &EditorPage::refresh);
    refresh();
}

void EditorPage::refresh()
{
    const double size = m_settings.editorFontSize();
    {
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(sliderValue(size));
    }
    m_sizeText->setText(QString::asprintf("%.1f", size));
    m_reset->setEnabled(size != AppSettings::defaultEditorFontSize);
    m_indent->setSelected(m_settings.editorIndentUsesTabs() ? 1 : 0);
    m_width->setSelected(int(tabWidths().indexOf(m_settings.editorTabWidth())));
    showSwitch(m_detect, m_settings.editorDetectIndentation());
    {
        const QSignalBlocker blocker(m_wrap);
        m_wrap->setCurrentIndex(wrapIndex(m_settings.editorWrap()));
    }
    showSwitch(m_minimap, m_settings.editorShowsMinimap());
    showSwitch(m_format, m_settings.editorFormatOnSave());
    const QSignalBlocker blocker(m_listStyle);
    m_listStyle->setCurrentIndex(int(allSCMListStyles().indexOf(m_settings.scmListStyle())));
}

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/AboutPage.h"

#include "services/localization/UIText.h"
#include "services/platform/AppInfo.h"
#include "services/platform/BrowserPage.h"
#include "ui/design/Theme.h"
#include "ui/settings/SettingAnchor.h"
#include "ui/settings/SettingsLabel.h"
#include "ui/settings/SettingsPageScaffold.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSection.h"

#include <QtCore/QUrl>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

namespace wexly {

namespace {

// Only web addresses become links.
std::optional<QUrl> webAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid() || url.host().isEmpty())
        return std::nullopt;
    if (url.scheme() != u"https" && url.scheme() != u"http")
        return std::nullopt;
    return url;
}

} // namespace

LicenseRow::LicenseRow(const LicenseEntry& entry, QWidget* parent) : QWidget(parent), m_entry(entry)
{
    setObjectName(QStringLiteral("settings.license"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(6);

    auto* header = new QToolButton(this);
    header->setObjectName(QStringLiteral("settings.license.toggle"));
    header->setCheckable(true);
    header->setAutoRaise(true);
    header->setArrowType(Qt::RightArrow);
    header->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_header = new QWidget(this);
    auto* line = new QHBoxLayout(m_header);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(header);
    // Names and texts come from the list: shown as plain text.
    auto* name = new QLabel(entry.name, m_header);
    name->setTextFormat(Qt::PlainText);
    // The disclosure is heard by the library it opens.
    header->setAccessibleName(entry.name);
    name->setBuddy(header);
    name->setFont(Theme::font(12.5));
    line->addWidget(name);
    if (!entry.version.isEmpty()) {
        auto* version = new QLabel(entry.version, m_header);
        version->setObjectName(QStringLiteral("settings.license.version"));
        version->setTextFormat(Qt::PlainText);
        version->setFont(Theme::font(12));
        tintLabel(version, Theme::text3());
        line->addWidget(version);
    }
    line->addStretch();
    auto* license = new QLabel(UIText::l(entry.license), m_header);
    license->setTextFormat(Qt::PlainText);
    license->setFont(Theme::font(12));
    tintLabel(license, Theme::text2());
    line->addWidget(license);
    column->addWidget(m_header);

    connect(header, &QToolButton::toggled, this, &LicenseRow::setExpanded);
}

bool LicenseRow::isExpanded() const { return m_details && !m_details->isHidden(); }

void LicenseRow::setExpanded(bool expanded)
{
    // The text is laid out only once someone opens it: the list holds hundreds.
    if (expanded && !m_details)
        makeDetails();
    if (m_details)
        m_details->setVisible(expanded);
    if (auto* toggle = findChild<QToolButton*>(QStringLiteral("settings.license.toggle"))) {
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(expanded);
        toggle->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    }
}

void LicenseRow::makeDetails()
{
    m_details = new QWidget(this);
    auto* details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 0, 0, 0);
    auto* text = new QPlainTextEdit(m_details);
    text->setObjectName(QStringLiteral("settings.license.text"));
    text->setReadOnly(true);
    text->setPlainText(m_entry.text);
    text->setMaximumHeight(240);
    text->setFont(Theme::font(10.5, QFont::Normal, Theme::FontDesign::monospaced));
    QPalette palette = text->palette();
    palette.setColor(QPalette::Text, Theme::resolve(Theme::text2(), this));
    text->setPalette(palette);
    details->addWidget(text);
    if (const std::optional<QUrl> url = webAddress(m_entry.url)) {
        auto* link = new QPushButton(m_entry.url, m_details);
        link->setObjectName(QStringLiteral("settings.license.link"));
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setFont(Theme::font(11));
        connect(link, &QPushButton::clicked, link, [address = *url] { BrowserPage::open(address); });
        details->addWidget(link, 0, Qt::AlignLeft);
        m_link = link;
    }
    layout()->addWidget(m_details);
}

AboutPage::AboutPage(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new SettingsPageScaffold(UIText::l(QStringLiteral("情報")), std::nullopt, this);
    outer->addWidget(page);

    auto* about = new SettingsSection(std::nullopt, nullptr, std::nullopt);
    m_version = new QLabel(versionText(AppInfo::version(), AppInfo::build()));
    m_version->setObjectName(QStringLiteral("settings.about.version"));
    m_version->setTextFormat(Qt::PlainText);
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    tintLabel(m_version, Theme::text2());
    auto* row = new SettingsRow(AppInfo::displayName(), std::nullopt, std::nullopt, m_version);
    SettingAnchor::attach(row, QStringLiteral("バージョン"));
    about->addRow(row);
    page->addContent(about);

    auto* licensesTop = new QWidget;
    licensesTop->setFixedHeight(0);
    SettingAnchor::attach(licensesTop, QStringLiteral("ライセンス"));
    page->addContent(licensesTop);
    auto* holder = new QWidget;
    m_sections = new QVBoxLayout(holder);
    m_sections->setContentsMargins(0, 0, 0, 0);
    m_sections->setSpacing(22);
    page->addContent(holder);
}

QString AboutPage::versionText(const QString& version, const QString& build)
{
    return UIText::l(QStringLiteral("バージョン %@（%@）"), {version, build});
}

void AboutPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Read until it once succeeds, then kept.
    if (m_licenses.isEmpty())
        loadLicenses();
}

void AboutPage::loadLicenses()
{
    m_licenses = LicenseEntry::load();
    for (const LicenseEntry::Group& group : LicenseEntry::groups(m_licenses)) {
        auto* section = new SettingsSection(group.name, nullptr, std::nullopt);
        section->setObjectName(QStringLiteral("settings.licenses.") + group.name);
        for (const LicenseEntry& entry : group.entries)
            section->addRow(new LicenseRow(entry));
        m_sections->addWidget(section);
    }
}

} // namespace wexly

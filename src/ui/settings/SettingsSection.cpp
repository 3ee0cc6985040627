// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SettingsSection.h"

#include "services/localization/UIText.h"
#include "ui/design/Theme.h"
#include "ui/settings/SettingsLabel.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/TextLabel.h"
#include "ui/settings/WrappedLabel.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace wexly {

namespace {

// A rounded card with a hairline border behind the rows.
class Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The hairline is the outer rounded rectangle showing round the inner one: two fills
        // cost a fraction of stroking the outline.
        QPainter painter(this);
        SettingsStyle::paintCard(painter, rect(), Theme::resolve(Theme::line(), this),
                                 Theme::resolve(SettingsStyle::card(), this));
    }
};

// A full-width line one pixel high between two rows.
class Hairline : public QWidget {
public:
    explicit Hairline(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("settings.hairline"));
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        SettingsStyle::fillRect(painter, rect(), Theme::resolve(Theme::line(), this));
    }
};

} // namespace

// The card and the footer label are made in every case, the header only for a title or a badge, so
// header() and titleLabel() can return null. The footer label is hidden rather than left out,
// which lets setFooter() bring one in later.
SettingsSection::SettingsSection(const std::optional<QString>& title, QWidget* badge,
                                 const std::optional<QString>& footer, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (title || badge) {
        m_header = new QWidget(this);
        auto* head = new QHBoxLayout(m_header);
        head->setContentsMargins(0, 0, 0, 0);
        head->setSpacing(8);
        if (title) {
            m_title = new TextLabel(UIText::l(*title), m_header);
            m_title->setFont(SettingsStyle::sectionTitle());
            tintLabel(m_title, Theme::text3());
            head->addWidget(m_title, 0, Qt::AlignVCenter);
        }
        if (badge) {
            badge->setParent(m_header);
            head->addWidget(badge, 0, Qt::AlignVCenter);
        }
        head->addStretch();
        column->addWidget(m_header);
    }
    m_card = new Card(this);
    m_rows = new QVBoxLayout(m_card);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    column->addWidget(m_card);
    m_footer = new WrappedLabel(this);
    m_footer->setFont(Theme::font(11.5));
    tintLabel(m_footer, Theme::text3());
    column->addWidget(m_footer);
    setFooter(footer);
}

// Row i and hairline i share an index in m_rowWidgets and m_hairlines, and placeHairlines() relies
// on that, so both lists must grow together. Even the first row gets a line above it, which stays
// hidden while no shown row comes before it.
void SettingsSection::addRow(QWidget* row)
{
    auto* line = new Hairline(m_card);
    m_rows->addWidget(line);
    row->setParent(m_card);
    m_rows->addWidget(row);
    m_rowWidgets.append(row);
    m_hairlines.append(line);
    // Lets eventFilter() notice when a page shows or hides this row later on.
    row->installEventFilter(this);
    placeHairlines();
}

void SettingsSection::setFooter(const std::optional<QString>& footer)
{
    m_footer->setText(footer ? UIText::l(*footer) : QString());
    m_footer->setVisible(footer.has_value());
}

// Asks whether each line would be visible if this section were, so the count is right even before
// the window is shown.
int SettingsSection::hairlineCount() const
{
    int count = 0;
    for (QWidget* line : m_hairlines)
        count += line->isVisibleTo(const_cast<SettingsSection*>(this)) ? 1 : 0;
    return count;
}

bool SettingsSection::eventFilter(QObject* watched, QEvent* event)
{
    // These two events tell of a row shown or hidden relative to its parent, and arrive even while
    // the window itself is not on screen. The lines are not watched, so moving them does not lead
    // back here.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        placeHairlines();
    return QWidget::eventFilter(watched, event);
}

// Walks the rows from the top and remembers whether one was shown already. With rows shown,
// hidden, shown, the lines come out as off, off, on: one line between the two shown rows.
void SettingsSection::placeHairlines()
{
    // A row hidden by its page takes its line with it, and the first shown row has none.
    bool anyBefore = false;
    for (int i = 0; i < m_rowWidgets.size(); ++i) {
        // isHidden() asks about the row itself. isVisible() would be false for every row while the
        // window is closed, and no line would be placed.
        const bool shown = !m_rowWidgets[i]->isHidden();
        m_hairlines[i]->setVisible(shown && anyBefore);
        anyBefore = anyBefore || shown;
    }
}

} // namespace wexly

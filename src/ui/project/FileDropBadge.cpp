// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/FileDropBadge.h"

#include "services/localization/UIText.h"
#include "ui/design/GlassPanel.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace wexly {

// Shows a small glass label near the drag point. The constructor builds the row once and passes
// the first hover to setHover, which also handles each later change: it stores the hover, then
// sets colour, wording, plus mark, size and position from it.
FileDropBadge::FileDropBadge(const BoardModel::FileDropHover& hover, QWidget* parent) : QWidget(parent)
{
    // Lets mouse events pass to what lies beneath, since the badge sits close to the pointer and
    // could otherwise catch them itself.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(9, 5, 9, 5);
    row->setSpacing(5);
    m_plus = new QLabel(content);
    m_text = new QLabel(content);
    // The text can contain a folder's name, so plain format keeps markup-like characters in it
    // literal.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(Theme::font(11.5));
    row->addWidget(m_plus);
    row->addWidget(m_text);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(glassPanel(content, 12));
    setHover(hover);
}

void FileDropBadge::setHover(const BoardModel::FileDropHover& hover)
{
    // Must come before text() is called below, which picks its wording from m_hover and not from
    // the argument.
    m_hover = hover;
    const ThemeColor& color = hover.armed ? Theme::text() : Theme::text2();
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(color, this));
    m_text->setPalette(palette);
    m_text->setText(text());
    m_plus->setVisible(hover.armed);
    if (hover.armed)
        m_plus->setPixmap(SymbolIcon::icon(QStringLiteral("plus.circle.fill"), Theme::resolve(Theme::text(), this), 11).pixmap(12, 12));
    adjustSize();
    // Subtracting the shadow room puts the visible card, not the widget's outer edge, at the
    // offset: a point at x 100 puts the card at 114. Without a parent the badge is not moved.
    if (parentWidget())
        move(int(hover.point.x + offsetX) - GlassPanel::shadowRoom, int(hover.point.y + offsetY) - GlassPanel::shadowRoom);
}

QString FileDropBadge::text() const
{
    return m_hover.armed ? UIText::l(QStringLiteral("「%@」に保存"), {m_hover.folder})
                         : UIText::shownKeys(UIText::l(QStringLiteral("⌘ を押しながら離すと、ファイルとして保存")));
}

// isHidden() reads the label's own flag, so the answer holds even while the badge itself is not on
// screen.
bool FileDropBadge::showsPlus() const { return !m_plus->isHidden(); }

} // namespace wexly

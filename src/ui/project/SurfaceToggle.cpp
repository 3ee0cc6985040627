// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/SurfaceToggle.h"

#include "models/project/WindowLayout.h"
#include "services/localization/UIText.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/project/ChromePainting.h"
#include "ui/project/ProjectWindowParts.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>

#include <cmath>

namespace wexly {

// Splits the drawing in two: the toggle paints the backing and the sliding selection capsule, and
// its two child segments paint labels and a badge over them. A click only sets the surface on the
// WindowLayout; its surfaceChanged signal then runs refresh(), which copies the state into the
// segments and starts the slide. The same path serves surface changes made elsewhere. The badge
// count is read only in refresh(), so a new count shows after the next call.
class SurfaceToggle::Segment : public QAbstractButton {
public:
    Segment(const QString& title, Surface surface, SurfaceToggle& toggle)
        : QAbstractButton(&toggle), m_surface(surface), m_toggle(toggle)
    {
        setText(UIText::l(title));
        setFixedHeight(24);
    }
    bool selected = false;
    int badge = 0;
    QSize sizeHint() const override
    {
        const QFont font = chromeFont(12, QFont::Medium);
        // Measured in the medium weight of the selected label, so the width stays put when the
        // selection changes; 24 leaves 12 on each side.
        return {int(std::ceil(QFontMetricsF(font).horizontalAdvance(text()))) + 24, 24};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(chromeFont(12, selected ? QFont::Medium : QFont::Normal));
        painter.setPen(chromeColor(selected ? Theme::text() : Theme::text2(), this));
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (badge >= 1)
            paintBadge(painter, this, QPointF(width() - 7.5 + 6, 7.5 - 6), badge, 9, 4, 15);
    }

private:
    Surface m_surface;
    SurfaceToggle& m_toggle;
};

SurfaceToggle::SurfaceToggle(WindowLayout& layout, ProjectWindowParts& parts, QWidget* parent)
    : QWidget(parent), m_layout(layout), m_parts(parts)
{
    setObjectName(QStringLiteral("surfaceToggle"));
    m_board = new Segment(QStringLiteral("ボード"), Surface::board, *this);
    m_editor = new Segment(QStringLiteral("エディタ"), Surface::editor, *this);
    m_board->setObjectName(QStringLiteral("boardSegment"));
    m_editor->setObjectName(QStringLiteral("editorSegment"));
    HoverName::install(m_board, QStringLiteral("ボード面（⌘1）"));
    HoverName::install(m_editor, QStringLiteral("エディタ面（⌘2）"));
    connect(m_board, &QAbstractButton::clicked, this, [this] { m_layout.setSurface(Surface::board); });
    connect(m_editor, &QAbstractButton::clicked, this, [this] { m_layout.setSurface(Surface::editor); });
    // Two pixels surround and separate the segments: widths of 50 and 60 put the editor segment at
    // x = 54 and make the toggle 116 wide.
    const QSize b = m_board->sizeHint(), e = m_editor->sizeHint();
    m_board->setGeometry(2, 2, b.width(), 24);
    m_editor->setGeometry(2 + b.width() + 2, 2, e.width(), 24);
    setFixedSize(2 + b.width() + 2 + e.width() + 2, 28);
    // Set before the first refresh() so that the capsule starts under the current segment instead
    // of sliding there from the board.
    m_selection.jumpTo(layout.surface() == Surface::editor ? 1 : 0);
    // Also while the band that holds it is on its way out.
    connect(&layout, &WindowLayout::surfaceChanged, this, [this] { refresh(); });
    refresh();
}

QRectF SurfaceToggle::selectionFrame() const
{
    const QRectF from(m_board->geometry()), to(m_editor->geometry());
    const double t = m_selection.value();
    // Position and width move together, as the segments differ in width: halfway between x = 2,
    // width 50 and x = 54, width 60 lies x = 28, width 55.
    return QRectF(from.x() + (to.x() - from.x()) * t, from.y(), from.width() + (to.width() - from.width()) * t,
                  from.height());
}

void SurfaceToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // On a backing of its own: the band is see-through, and its labels must read over a white
    // slide as well as over the dark grid.
    paintCapsule(painter, QRectF(rect()), 14, this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(chromeColor(Theme::ink(), this, 0.14));
    painter.drawRoundedRect(selectionFrame(), 12, 12);
}

QAbstractButton* SurfaceToggle::segment(Surface surface) const
{
    return surface == Surface::board ? static_cast<QAbstractButton*>(m_board) : m_editor;
}

void SurfaceToggle::refresh()
{
    const Surface surface = m_layout.surface();
    m_board->selected = surface == Surface::board;
    m_editor->selected = surface == Surface::editor;
    // A hidden toggle lands at once, so no stale slide is left to play when it is shown.
    m_selection.animateTo(m_editor->selected ? 1 : 0, isVisible() ? Motion::panel() : Curve::immediate());
    m_badge = std::max(0, m_parts.unseenPlacements());
    m_board->badge = m_badge;
    // The segments hold plain fields that do not repaint on change, so both are updated here along
    // with the toggle's own capsule.
    m_board->update();
    m_editor->update();
    update();
}

} // namespace wexly

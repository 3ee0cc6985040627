// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/style/AppearanceShelf.h"

#include "models/board/BoardModel.h"
#include "ui/design/Appearance.h"
#include "ui/design/ButtonStyle.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/nodes/NodeStyleRendering.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/style/AppearancePanel.h"
#include "ui/style/StyleSwatch.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <memory>

namespace wexly {

namespace {

// Paints a button whose face is a swatch and a chevron, and toggles a popover holding an
// AppearancePanel. Board and selection signals only schedule a repaint; paintEvent then derives
// the merged style afresh through AppearancePanel::values, so no style is cached here. The popover
// pointer is the whole open state: isOpen reads it, and it turns null once the closed popover is
// destroyed.
constexpr double chevronSide = 7.5;
constexpr double gap = 4;
constexpr double padding = 8;

} // namespace

AppearanceShelf::AppearanceShelf(BoardModel& board, QWidget* parent) : Button(parent), m_board(&board)
{
    setObjectName(QStringLiteral("board.appearanceShelf"));
    setButtonStyle(std::make_shared<HoverButtonStyle>());
    // The width adds up to 8 + 14 + 4 + 7.5 + 8 = 41.5, the same steps paintEvent takes from left
    // to right.
    setShapeSize({padding + swatchSide + gap + chevronSide + padding, 28});
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    HoverName::install(this, QStringLiteral("見た目（塗り・線・角の半径・影・不透明度）"), HoverName::Edge::top);
    connect(this, &QAbstractButton::clicked, this, [this] { setOpen(!isOpen()); });
    for (auto signal : {&BoardModel::boardChanged, &BoardModel::selectionChanged})
        connect(&board, signal, this, [this] { update(); });
    setLabelFill(std::nullopt, 6);
}

AppearanceShelf::~AppearanceShelf() { delete m_popover.data(); }

Popover::Edge AppearanceShelf::popoverEdge() const
{
    // The walk starts at the parent and stops at the first ancestor that has the property, so an
    // inner bar overrides an outer one.
    for (const QWidget* bar = parentWidget(); bar; bar = bar->parentWidget()) {
        const QVariant edge = bar->property("barPopoverEdge");
        if (edge.isValid())
            return Popover::Edge(edge.toInt());
    }
    return Popover::Edge::bottom;
}

AppearancePanel* AppearanceShelf::panel() const
{
    return m_popover ? qobject_cast<AppearancePanel*>(m_popover->content()) : nullptr;
}

void AppearanceShelf::setOpen(bool open)
{
    // Past this check a closing call has a live popover, so m_popover needs no null test below.
    if (open == isOpen())
        return;
    if (!open) {
        m_popover->close();
        return;
    }
    if (!m_board)
        return;
    auto* frame = new Popover(new AppearancePanel(*m_board), this);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    m_popover = frame;
    connect(frame, &Popover::closed, this, [this] {
        setLabelFill(std::nullopt, 6);
        update();
    });
    setLabelFill(Theme::ink().withOpacity(0.12), 6);
    frame->open(this, popoverEdge());
    update();
}

void AppearanceShelf::paintEvent(QPaintEvent* event)
{
    Button::paintEvent(event);
    if (!m_board)
        return;
    const NodeStyle common = AppearancePanel::values(*m_board).common;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = shapeRect();
    const QRectF swatch(shape.left() + padding, shape.center().y() - swatchSide / 2, swatchSide, swatchSide);
    const bool dark = Appearance::isDark(this);
    QPainterPath path;
    // The inset of 0.6 is half the 1.2 pen, which keeps the outline's outer edge on the swatch's
    // bounds.
    path.addRoundedRect(swatch.adjusted(0.6, 0.6, -0.6, -0.6), 3.5, 3.5);
    painter.fillPath(path, StyleSwatch::fill(common.fill, dark));
    const QColor outline = common.stroke ? NodeStyleRendering::color(common.stroke->color, std::nullopt, dark)
                                         : Theme::resolve(Theme::text3(), this);
    painter.setPen(QPen(outline, 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    QColor chevron = Theme::resolve(isOpen() ? Theme::text() : Theme::toolIcon(), this);
    // Scales the alpha instead of setting it, so a colour that is already translucent stays
    // proportionally fainter.
    chevron.setAlphaF(chevron.alphaF() * 0.7f);
    SymbolIcon::paint(painter, QRectF(swatch.right() + gap, shape.center().y() - chevronSide / 2, chevronSide, chevronSide),
                      QStringLiteral("chevron.down"), chevron, chevronSide, QFont::Bold);
}

} // namespace wexly

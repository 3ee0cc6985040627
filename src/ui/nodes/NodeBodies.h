// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The bodies of the node kinds, drawn by NodeView into the node's display frame. Private to
// the node views.

#include "domain/board/ShapeStyle.h"
#include "domain/slides/DeckStyle.h"
#include "ui/nodes/RenderContext.h"

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPainterPath>

#include <optional>

class QPainter;

namespace wexly {

class NodeState;
struct BoardNode;

struct NodeBody {
    QPainter& painter;
    const NodeState& state;
    const RenderContext& context;
    QRectF rect;     // the display frame, in board points
    bool dark;       // the appearance drawn in: the slide's, else the app's
    bool showsText;  // the node's own corner is in the drawn area, so its text shows
};

namespace NodeBodies {

void note(const NodeBody& body);
void text(const NodeBody& body);
void pathChips(const NodeBody& body);
// The path of the chip under a board point of a path node's frame, and a chip's help text.
std::optional<QString> pathChipAt(const BoardNode& node, const QRectF& frame, const QPointF& at);
QString pathChipHelp(const QString& path, bool exists);
void shape(const NodeBody& body);
void iconTile(const NodeBody& body, const QString& name);
void frame(const NodeBody& body);
void plainFrame(const NodeBody& body);
void table(const NodeBody& body);
void entity(const NodeBody& body);
void fileCard(const NodeBody& body);
// Where a file card of this frame draws its open button.
QRectF fileCardOpenButton(const QRectF& frame);
void question(const NodeBody& body);
void action(const NodeBody& body);
void image(const NodeBody& body);
void chart(const NodeBody& body);
void database(const NodeBody& body);

// Text clipped to a box, at most as much as the box can show, so that a huge text costs no
// more than a full box.
struct TextLook {
    QFont font;
    QColor color;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool singleLine = false;
    bool wrap = true; // lines wrap at the box's width; else they run past it
    bool underline = false;
    bool strike = false;
    double kerning = 0;
};
void drawText(QPainter& painter, const QString& text, const QRectF& box, const TextLook& look);
// Underline and strike-through from the node's "underline" and "strike" props (JSON true only).
void decorate(TextLook& look, const BoardNode& node);
QColor withAlpha(QColor color, double alpha);
// Board text is sized in board points, one to a canvas pixel at zoom 1, as it is measured;
// Qt sizes a font's points by the dots per inch of the device it draws on.
QFont onDevice(QFont font, int dotsPerInch);
int deviceDpi(const QPainter& painter);

// The outline of a shape node by its style: rect and rounded with continuous corners,
// ellipse inscribed, diamond through the sides' midpoints.
QPainterPath shapePath(ShapeStyle style, const QRectF& rect);
// An icon of the library stroked into a rectangle: a square of the smaller side, centred,
// line width a twelfth of that side; an unknown name draws nothing.
void paintIcon(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color);
QPainterPath iconPath(const QString& name, const QRectF& rect);

} // namespace NodeBodies

} // namespace wexly

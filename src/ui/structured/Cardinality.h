// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The crow's-foot marks of a relation end and the picker that changes one end: a button with
// the end's table name and mark, opening a list of the four multiplicities.

#include "domain/entity/Cardinality.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QUuid>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>

#include <optional>

class QPainter;
class QPainterPath;

namespace wexly {

class BoardModel;
class Popover;
struct Board;
struct BoardEdge;

namespace CardinalityGlyph {

inline constexpr double width = 30;
inline constexpr double height = 16;
inline constexpr double unit = 0.8; // points per glyph unit

// Where the circle of an optional multiplicity sits (its centre), and its radius; none for
// the others. In the glyph box at the origin.
std::optional<QPointF> circleCentre(Cardinality value, bool atLeading);
// The bars and prongs of the mark, without the base line.
QPainterPath mark(Cardinality value, bool atLeading);
// Draws the glyph in a 30 × 16 box at the top-left point.
void paint(QPainter& painter, QPointF topLeft, Cardinality value, bool atLeading, const QColor& color,
           const QColor& canvas);

} // namespace CardinalityGlyph

// The name of the table at one end: an entity's title, another node's display name, nothing
// for a node gone; "." and the column when the end names one; 19 characters or more cut to 17
// and "…".
QString cardinalityTableName(const Board& board, const BoardEdge& edge, bool atStart);
// The multiplicity shown for an end: its stored one, else one.
Cardinality cardinalityAt(const BoardEdge& edge, bool atStart);

class CardinalityPicker final : public QAbstractButton {
    Q_OBJECT

public:
    CardinalityPicker(BoardModel& board, const BoardEdge& edge, bool atStart, QWidget* parent = nullptr);
    ~CardinalityPicker() override;

    Cardinality value() const;
    QString tableName() const;
    QString hoverText() const;
    bool isOpen() const { return m_open; }
    // What a row of the list does.
    void choose(Cardinality value);
    QSize sizeHint() const override;
    // The list, while open.
    QWidget* list() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void toggle();

    BoardModel& m_board;
    QUuid m_edgeID;
    bool m_atStart;
    bool m_open = false;
    Popover* m_popover = nullptr;
    QWidget* m_list = nullptr;
};

} // namespace wexly

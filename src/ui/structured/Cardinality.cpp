// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/structured/Cardinality.h"

#include "domain/board/Board.h"
#include "domain/board/BoardEdge.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelER.h"
#include "services/localization/UIText.h"
#include "ui/design/HoverName.h"
#include "ui/design/Popover.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QVBoxLayout>

namespace wexly {

namespace CardinalityGlyph {

namespace {

// Draws the crow's foot marks at the ends of an edge and lets the user change them. One set of
// distances from the tip describes each mark, and at() mirrors it for the leading or trailing
// side. CardinalityPicker keeps only the edge's id and which end it edits; it looks the edge up in
// the board model whenever it needs the value or table name. A click opens a popover with one Row
// per value, and choosing a row writes through setEdgeEnd and closes the popover.
QPointF at(double a, double b, bool atLeading)
{
    const double d = atLeading ? 1 : -1;
    const double tip = atLeading ? 1 : width - 1;
    return {tip + d * a * unit, height / 2 + d * b * unit};
}

} // namespace

// Empty for a value that is not optional. The circle sits further out for zeroOrMany because the
// foot reaches to 12: centred at 18 with radius 3.6, it starts at 14.4 and stays clear.
std::optional<QPointF> circleCentre(Cardinality value, bool atLeading)
{
    if (!isOptional(value))
        return std::nullopt;
    return at(value == Cardinality::zeroOrMany ? 18 : 15, 0, atLeading);
}

QPainterPath mark(Cardinality value, bool atLeading)
{
    QPainterPath path;
    auto stroke = [&](double a1, double b1, double a2, double b2) {
        path.moveTo(at(a1, b1, atLeading));
        path.lineTo(at(a2, b2, atLeading));
    };
    // The two toes start 6 to either side of the line at the tip and meet on it at 12. Other
    // values get a single bar at 7.
    if (isMany(value)) {
        stroke(0, -6, 12, 0);
        stroke(0, 6, 12, 0);
    } else {
        stroke(7, -5, 7, 5);
    }
    if (!isOptional(value)) {
        // The second bar of a mandatory end must clear what is already drawn: 17 lies beyond the
        // foot's point at 12, and 12 sits beside the bar at 7, so one shows as a double bar.
        const double a = value == Cardinality::many ? 17 : 12;
        stroke(a, -5, a, 5);
    }
    return path;
}

void paint(QPainter& p, QPointF topLeft, Cardinality value, bool atLeading, const QColor& color, const QColor& canvas)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(topLeft);
    QPen pen(color, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Must match the tip in at(), or the line and the marks would no longer meet.
    const double tip = atLeading ? 1 : width - 1;
    p.drawLine(QPointF(tip, height / 2), QPointF(atLeading ? width : 0, height / 2));
    p.drawPath(mark(value, atLeading));
    if (const std::optional<QPointF> c = circleCentre(value, atLeading)) {
        // Drawn last and filled with the canvas colour, so the circle looks hollow and hides the
        // line running through it.
        p.setBrush(canvas);
        p.drawEllipse(*c, 3.6 * unit, 3.6 * unit);
    }
    p.restore();
}

} // namespace CardinalityGlyph

Cardinality cardinalityAt(const BoardEdge& edge, bool atStart)
{
    const std::optional<Cardinality>& stored = atStart ? edge.fromEnd : edge.toEnd;
    // An end with nothing stored counts as one.
    return stored.value_or(Cardinality::one);
}

QString cardinalityTableName(const Board& board, const BoardEdge& edge, bool atStart)
{
    const QUuid id = atStart ? edge.from : edge.to;
    const BoardNode* node = board.node(id);
    QString name;
    // An entity without a title gives an empty name instead of falling back to the board's display
    // name. A node that is not found also leaves it empty.
    if (node)
        name = node->kind == NodeKind::entity ? node->stringProp(u"title").value_or(QString()) : board.displayName(id);
    if (const std::optional<QString>& column = atStart ? edge.fromColumn : edge.toColumn)
        name += u'.' + *column;
    // Names of 18 UTF-16 units stay whole; from 19 on, 17 are kept and the ellipsis makes 18. The
    // column counts too, as it is already appended.
    if (name.size() >= 19)
        name = name.left(17) + QStringLiteral("…");
    return name;
}

namespace {

// One row of the list: the glyph, the label, the meaning and a check on the current one.
class Row final : public QAbstractButton {
public:
    Row(Cardinality value, bool current, bool atLeading, QWidget* parent)
        : QAbstractButton(parent), m_value(value), m_current(current), m_atLeading(atLeading)
    {
        // The list is 230 wide and its layout has margins of 5 on both sides, so a change to
        // either in toggle() must be made here too.
        setFixedSize(230 - 10, 28);
        setAccessibleName(label(value));
        setObjectName(QStringLiteral("cardinality.") + toString(value));
        // Makes Qt repaint when the pointer enters or leaves, which the underMouse() fill depends
        // on.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = palette().color(QPalette::Window).lightness() < 128;
        QColor fill = Theme::resolve(Theme::ink(), dark);
        // The current row keeps its own fill under the pointer; other rows have a fully
        // transparent one until hovered.
        const double alpha = m_current ? 0.08 : (underMouse() ? 0.06 : 0);
        fill.setAlphaF(float(alpha));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
        const QColor text = Theme::resolve(Theme::text(), dark);
        const QColor text2 = Theme::resolve(Theme::text2(), dark);
        double x = 8;
        CardinalityGlyph::paint(p, QPointF(x, (height() - CardinalityGlyph::height) / 2), m_value, m_atLeading,
                                m_current ? text : text2, Theme::resolve(Theme::canvas(), dark));
        x += CardinalityGlyph::width + 10;
        p.setFont(Theme::font(12, QFont::Medium, Theme::FontDesign::monospaced));
        p.setPen(text);
        p.drawText(QRectF(x, 0, 34, height()), Qt::AlignLeft | Qt::AlignVCenter, label(m_value));
        x += 34 + 10;
        p.setFont(Theme::font(12));
        p.setPen(text2);
        // The 26 held back on the right is the check's 14, its margin of 8 and a gap of 4. It is
        // held back on every row, so the texts get equal widths.
        p.drawText(QRectF(x, 0, width() - x - 26, height()), Qt::AlignLeft | Qt::AlignVCenter, UIText::l(meaning(m_value)));
        if (m_current)
            SymbolIcon::paint(p, QRectF(width() - 8 - 14, 0, 14, height()), QStringLiteral("checkmark"), text, 10,
                              QFont::DemiBold);
    }

private:
    Cardinality m_value;
    bool m_current;
    bool m_atLeading;
};

} // namespace

CardinalityPicker::CardinalityPicker(BoardModel& board, const BoardEdge& edge, bool atStart, QWidget* parent)
    : QAbstractButton(parent), m_board(board), m_edgeID(edge.id), m_atStart(atStart)
{
    setAttribute(Qt::WA_Hover);
    setObjectName(atStart ? QStringLiteral("cardinality.start") : QStringLiteral("cardinality.end"));
    setFixedHeight(28);
    HoverName::install(this, hoverText(), HoverName::Edge::top);
    connect(this, &QAbstractButton::clicked, this, &CardinalityPicker::toggle);
}

// The popover is created without a parent, so the picker deletes it itself.
CardinalityPicker::~CardinalityPicker() { delete m_popover; }

// Searches the edges by id on each call, so it follows changes made elsewhere. If the edge is gone
// the answer is one.
Cardinality CardinalityPicker::value() const
{
    for (const BoardEdge& e : m_board.board().edges)
        if (e.id == m_edgeID)
            return cardinalityAt(e, m_atStart);
    return Cardinality::one;
}

QString CardinalityPicker::tableName() const
{
    for (const BoardEdge& e : m_board.board().edges)
        if (e.id == m_edgeID)
            return cardinalityTableName(m_board.board(), e, m_atStart);
    return {};
}

QString CardinalityPicker::hoverText() const
{
    const Cardinality v = value();
    return UIText::l(QStringLiteral("この端の多重度：%@（%@）"), {label(v), UIText::l(meaning(v))});
}

QSize CardinalityPicker::sizeHint() const
{
    const QString name = tableName();
    // The gap of 6 counts only when there is a name. paintEvent subtracts the same margins and
    // gap, so at this width the name fits.
    const double nameWidth = name.isEmpty() ? 0 : QFontMetricsF(Theme::font(12)).horizontalAdvance(name) + 6;
    return QSize(int(std::ceil(8 + nameWidth + CardinalityGlyph::width + 8)), 28);
}

// m_list can still hold the last list after closing, so m_open decides whether it is handed out.
QWidget* CardinalityPicker::list() const { return m_open ? m_list : nullptr; }

void CardinalityPicker::choose(Cardinality v)
{
    setEdgeEnd(m_board, m_edgeID, m_atStart, v);
    // This runs inside the click of a row in the list, so the popover is closed but not deleted
    // here; the next toggle() or the destructor does that.
    if (m_popover)
        m_popover->close();
    m_open = false;
    update();
}

void CardinalityPicker::toggle()
{
    if (m_open) {
        if (m_popover)
            m_popover->close();
        m_open = false;
        update();
        return;
    }
    // Only the popover of an earlier opening can remain here, as the open case has returned above.
    delete m_popover;
    m_list = new QWidget;
    auto* column = new QVBoxLayout(m_list);
    column->setContentsMargins(5, 5, 5, 5);
    column->setSpacing(1);
    const Cardinality current = value();
    for (Cardinality v : allCardinalities) {
        // Leading is the opposite of start, the same choice paintEvent makes, so the rows show the
        // mark facing as it does on the button.
        auto* row = new Row(v, v == current, !m_atStart, m_list);
        connect(row, &QAbstractButton::clicked, this, [this, v]() { choose(v); });
        column->addWidget(row);
    }
    m_list->setFixedWidth(230);
    m_popover = new Popover(m_list);
    // Covers closing by other means than choose() or toggle(), so the button does not keep its
    // open look.
    connect(m_popover, &Popover::closed, this, [this]() {
        m_open = false;
        update();
    });
    m_open = true;
    m_popover->open(this, Popover::Edge::bottom);
    update();
}

void CardinalityPicker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    QColor fill = Theme::resolve(Theme::ink(), dark);
    // Open outranks pressed, and pressed outranks hovered.
    fill.setAlphaF(m_open ? 0.12f : (isDown() ? 0.10f : (underMouse() ? 0.06f : 0.0f)));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 7, 7);
    p.setFont(Theme::font(12));
    const QString name = tableName();
    // Whatever the glyph, margins and gap leave over, held at zero when the button is narrower
    // than that.
    const double nameWidth = name.isEmpty() ? 0 : std::max(0.0, width() - 16 - CardinalityGlyph::width - 6);
    double x = 8;
    const double glyphTop = (height() - CardinalityGlyph::height) / 2;
    const QColor text = Theme::resolve(Theme::text(), dark);
    const QColor canvas = Theme::resolve(Theme::canvas(), dark);
    p.setPen(Theme::resolve(Theme::text2(), dark));
    // The start end shows name then glyph with its tip on the right; the other end is the mirror
    // image, glyph first with its tip on the left.
    if (m_atStart) {
        if (!name.isEmpty()) {
            p.drawText(QRectF(x, 0, nameWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, name);
            x += nameWidth + 6;
        }
        CardinalityGlyph::paint(p, QPointF(x, glyphTop), value(), false, text, canvas);
    } else {
        CardinalityGlyph::paint(p, QPointF(x, glyphTop), value(), true, text, canvas);
        x += CardinalityGlyph::width + 6;
        if (!name.isEmpty()) {
            p.setPen(Theme::resolve(Theme::text2(), dark));
            p.drawText(QRectF(x, 0, nameWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, name);
        }
    }
}

} // namespace wexly

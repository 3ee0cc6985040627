// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/DiagramControls.h"

#include "models/board/BoardModel.h"
#include "models/board/BoardModelFrames.h"
#include "models/board/BoardModelStyles.h"
#include "models/board/NodeState.h"
#include "services/localization/UIText.h"
#include "ui/chrome/BarControls.h"
#include "ui/chrome/ChromeParts.h"
#include "ui/chrome/SwatchPicker.h"
#include "ui/design/Appearance.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

#include <cmath>
#include <memory>

namespace wexly {

namespace {

// Builds the selection bar's controls for shapes and structured frames, and reads from the board
// the values they show. The shared value functions collect one value per selected shape and reduce
// them to a single one, or none when they differ, and shapeControls() marks its controls from
// that. The mode and field menus pair a face that paints its own label with a function that makes
// the entries. Callbacks that write to the board hold it through a QPointer and frames by id, so a
// click that comes after the board is gone does nothing.
QList<const BoardNode*> selectedShapes(const BoardModel& board)
{
    QList<const BoardNode*> out;
    for (const QUuid& id : board.selection()) {
        if (const NodeState* state = board.state(id); state && state->node().kind == NodeKind::shape)
            out.append(&state->node());
    }
    return out;
}

// None for a missing prop and for one that is not a string; an empty string is still a value.
std::optional<QString> shapeText(const BoardNode& node, QStringView key)
{
    const JSONValue* value = node.props.find(key);
    return value && value->isString() ? std::optional(value->string()) : std::nullopt;
}

ShapeStyle shapeStyleOf(const BoardNode& node)
{
    ShapeStyle style = ShapeStyle::rect;
    // A missing name and an unknown one both read as a rectangle, so a shape without the prop
    // agrees with one set to it explicitly.
    if (const std::optional<QString> name = shapeText(node, u"shape"); !name || !fromString(*name, style))
        return ShapeStyle::rect;
    return style;
}

// Compares each value with the first, so T needs only operator==. For example {rect, rect,
// diamond} gives none and {rect, rect} gives rect. An empty list gives none as well, so callers
// cannot tell it from a mixed one.
template <typename T>
std::optional<T> soleValue(const QList<T>& values)
{
    if (values.isEmpty())
        return std::nullopt;
    for (const T& value : values) {
        if (!(value == values.first()))
            return std::nullopt;
    }
    return values.first();
}

// The colour is resolved when the icon is made, from the application's appearance since no widget
// is at hand. An icon kept across a change of appearance would keep its old colour.
QIcon diagramMenuIcon(const QString& symbol)
{
    return SymbolIcon::icon(symbol, Theme::resolve(Theme::text(), Appearance::applicationIsDark()), 12);
}

// For display only: comparing and picking work with the raw, possibly empty name.
QString shownBand(const QString& name) { return name.isEmpty() ? UIText::l(QStringLiteral("未分類")) : name; }

// The mode menu's face: the mode's symbol and label, then a chevron.
class ModeFace final : public Button {
public:
    ModeFace(QString symbol, QString label) : m_symbol(std::move(symbol)), m_label(std::move(label))
    {
        setButtonStyle(std::make_shared<HoverButtonStyle>());
        setFocusPolicy(Qt::TabFocus);
        setObjectName(QStringLiteral("modePicker"));
        // Measures the member, because the parameter was moved from in the initializer list.
        const double text = QFontMetricsF(Theme::font(12)).horizontalAdvance(m_label);
        // The terms are the steps of paintEvent(): margin, symbol, gap, text, gap, chevron,
        // margin. A text 40 wide gives 8 + 12 + 6 + 40 + 6 + 8 + 8 = 88. Change both places
        // together, or the chevron no longer sits 8 from the right edge.
        setShapeSize({std::ceil(8 + 12 + 6 + text + 6 + 8 + 8), 28});
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    const QString& label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        Button::paintEvent(event);
        QPainter painter(this);
        const QRectF shape = shapeRect();
        const QColor color = Theme::resolve(Theme::text(), this);
        // x walks from left to right: with a text 40 wide the symbol starts at 8, the text at 26
        // and the chevron at 72, which leaves the margin of 8 in a face 88 wide.
        double x = shape.left() + 8;
        SymbolIcon::paint(painter, QRectF(x, shape.top(), 12, shape.height()), m_symbol, color, 12);
        x += 12 + 6;
        const double text = QFontMetricsF(Theme::font(12)).horizontalAdvance(m_label);
        painter.setFont(Theme::font(12));
        painter.setPen(color);
        // One unit wider than measured, so a fractional text width does not cut the last glyph.
        painter.drawText(QRectF(x, shape.top(), text + 1, shape.height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
        x += text + 6;
        SymbolIcon::paint(painter, QRectF(x, shape.top(), 8, shape.height()), QStringLiteral("chevron.down"), color, 8);
    }

private:
    QString m_symbol;
    QString m_label;
};

// The field menu's face: the title in the third text colour, then the value.
class FieldFace final : public Button {
public:
    explicit FieldFace(std::pair<QString, QString> runs) : m_runs(std::move(runs))
    {
        setButtonStyle(std::make_shared<HoverButtonStyle>());
        setFocusPolicy(Qt::TabFocus);
        const QFontMetricsF metrics(Theme::font(12));
        // Both runs are measured as one string and painted one after the other. Runs of 30 and 50
        // give 8 + 80 + 8 = 96.
        setShapeSize({std::ceil(8 + metrics.horizontalAdvance(m_runs.first + m_runs.second) + 8), 28});
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        Button::paintEvent(event);
        QPainter painter(this);
        const QRectF shape = shapeRect();
        const QFont font = Theme::font(12);
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        const double title = metrics.horizontalAdvance(m_runs.first);
        painter.setPen(Theme::resolve(Theme::text3(), this));
        painter.drawText(QRectF(shape.left() + 8, shape.top(), title + 1, shape.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         m_runs.first);
        painter.setPen(Theme::resolve(Theme::text(), this));
        // Starts where the title ends and takes what is left between the margins, plus one for
        // rounding: in a face 96 wide with a title of 30 that is 96 - 16 - 30 + 1 = 51.
        painter.drawText(QRectF(shape.left() + 8 + title, shape.top(), shape.width() - 16 - title + 1, shape.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, m_runs.second);
    }

private:
    std::pair<QString, QString> m_runs;
};

} // namespace

QString DiagramControls::normalizedIcon(const QString& name)
{
    // Trimming and lower case come before the prefix test, so " Lucide:Star " becomes "star". The
    // 7 below is the length of "lucide:".
    QString out = name.trimmed().toLower();
    if (out.startsWith(QLatin1String("lucide:")))
        out = out.mid(7);
    return out;
}

// A new style needs its case here, or its toggle gets an empty symbol name.
QString DiagramControls::shapeSymbol(ShapeStyle style)
{
    switch (style) {
    case ShapeStyle::rect: return QStringLiteral("rectangle");
    case ShapeStyle::rounded: return QStringLiteral("rectangle.roundedtop");
    case ShapeStyle::ellipse: return QStringLiteral("oval");
    case ShapeStyle::diamond: return QStringLiteral("diamond");
    }
    return {};
}

std::optional<ShapeStyle> DiagramControls::sharedShapeStyle(const BoardModel& board)
{
    QList<ShapeStyle> styles;
    for (const BoardNode* node : selectedShapes(board))
        styles.append(shapeStyleOf(*node));
    return soleValue(styles);
}

std::optional<QString> DiagramControls::sharedShapeColor(const BoardModel& board)
{
    QList<QString> colors;
    // A shape without a colour counts as "default", so it agrees with one that names that colour
    // outright.
    for (const BoardNode* node : selectedShapes(board))
        colors.append(shapeText(*node, u"color").value_or(QStringLiteral("default")));
    return soleValue(colors);
}

std::optional<QString> DiagramControls::sharedShapeIcon(const BoardModel& board)
{
    QList<QString> icons;
    for (const BoardNode* node : selectedShapes(board)) {
        const std::optional<QString> icon = shapeText(*node, u"icon");
        // Shapes without an icon are counted as empty rather than skipped: one shape with a star
        // and one without are mixed, not a common star.
        icons.append(icon ? normalizedIcon(*icon) : QString());
    }
    const std::optional<QString> one = soleValue(icons);
    // When none of the shapes has an icon the common value is the empty string, which is turned
    // into none here.
    return one && !one->isEmpty() ? one : std::nullopt;
}

QWidget* DiagramControls::shapeControls(BoardModel& model, Popover::Edge edge)
{
    const QPointer<BoardModel> board(&model);
    // Made without a parent; the caller must put the row into a layout or own it.
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("shapeControls"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // None when the shapes differ. An empty optional equals no style, so then no toggle is lit.
    const std::optional<ShapeStyle> current = sharedShapeStyle(model);
    for (const ShapeStyle style : allCases<ShapeStyle>()) {
        layout->addWidget(BarControls::toggle(shapeSymbol(style), current == style, label(style), [board, style] {
            if (board)
                setShapeStyle(*board, style);
        }));
    }
    layout->addWidget(ShapeFillPicker::make(
        sharedShapeColor(model),
        [board](const QString& color) {
            if (board)
                setShapeColor(*board, color);
        },
        edge));
    // The factory is tested before the call because calling an empty std::function throws, and its
    // answer is tested because it may give no widget.
    if (ChromeParts::shared().iconPickerButton) {
        if (QWidget* icons = ChromeParts::shared().iconPickerButton(model, edge))
            layout->addWidget(icons);
    }
    return row;
}

QList<PopUpItem> DiagramControls::modeItems(BoardModel& model, const BoardNode& frame)
{
    const QPointer<BoardModel> board(&model);
    // The id is captured, not the frame, since the reference need not live until an entry is
    // picked.
    const QUuid id = frame.id;
    // Kept optional: for a frame without a mode no entry is checked.
    const std::optional<BoardMode> current = mode(frame);
    QList<PopUpItem> items;
    for (const BoardMode offered : frameModes()) {
        PopUpItem item = PopUpItem::action(label(offered), current == offered, false, [board, offered, id] {
            if (board)
                setMode(*board, offered, id);
        });
        // The checkmark takes the place of the mode's own symbol, as an entry has a single icon.
        item.icon = diagramMenuIcon(item.checked ? QStringLiteral("checkmark") : symbol(offered));
        items.append(item);
    }
    items.append(PopUpItem::divider());
    PopUpItem plain = PopUpItem::action(UIText::l(QStringLiteral("通常のフレームに戻す")), [board, id] {
        if (board)
            clearMode(*board, id);
    });
    plain.icon = diagramMenuIcon(QStringLiteral("rectangle.dashed"));
    items.append(plain);
    return items;
}

Button* DiagramControls::modePicker(BoardModel& model, const BoardNode& frame)
{
    // A frame without a mode shows the flowchart face, although its menu checks nothing.
    const BoardMode shown = mode(frame).value_or(BoardMode::flowchart);
    auto* face = new ModeFace(symbol(shown), label(shown));
    face->setToolTip(UIText::l(QStringLiteral("%@：%@"), {label(shown), summary(shown)}));
    const QPointer<BoardModel> board(&model);
    // The menu may open long after this call, so the lambda holds its own copy of the frame. The
    // checked entry therefore shows the mode the frame had when the face was made.
    const BoardNode node = frame;
    BarControls::opensMenu(face, [board, node]() -> QList<PopUpItem> { return board ? modeItems(*board, node) : QList<PopUpItem>(); });
    return face;
}

// No mode reads as flowchart, and flowchart and ER share the plain names after the switch. The
// other modes also say what runs along the direction.
QString DiagramControls::directionName(std::optional<BoardMode> mode, ModeDirection direction)
{
    const bool right = direction == ModeDirection::right;
    switch (mode.value_or(BoardMode::flowchart)) {
    case BoardMode::swimlane:
        return right ? QStringLiteral("横（工程が左から右、レーンが行）") : QStringLiteral("縦（工程が上から下、レーンが列）");
    case BoardMode::timeline: return right ? QStringLiteral("横（時点が左から右）") : QStringLiteral("縦（時点が上から下）");
    case BoardMode::tree: return right ? QStringLiteral("横（根が左、子が右）") : QStringLiteral("縦（根が上、子が下）");
    case BoardMode::flowchart:
    case BoardMode::er: break;
    }
    return right ? QStringLiteral("横（左から右）") : QStringLiteral("縦（上から下）");
}

// The marked button follows the direction the caller passes in, not one read from the frame. The
// mark is fixed while building: a click only writes to the board, and the new mark needs a new
// row.
QWidget* DiagramControls::directionPicker(BoardModel& model, const BoardNode& frame, ModeDirection current)
{
    const QPointer<BoardModel> board(&model);
    const QUuid id = frame.id;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("directionPicker"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    for (const ModeDirection direction : allCases<ModeDirection>()) {
        const bool on = direction == current;
        auto* button = new Button;
        button->setButtonStyle(std::make_shared<HoverButtonStyle>());
        button->setSymbol(symbol(direction));
        button->setLabelFont(Theme::font(11, QFont::Medium));
        button->setLabelColor(on ? Theme::text() : Theme::text3());
        button->setShapeSize({26, 24});
        button->setLabelFill(on ? std::optional(Theme::ink().withOpacity(0.12)) : std::nullopt, 5);
        button->setFocusPolicy(Qt::TabFocus);
        HoverName::install(button, directionName(mode(frame), direction), HoverName::Edge::top);
        QObject::connect(button, &QAbstractButton::clicked, button, [board, direction, id] {
            if (board)
                setModeDirection(*board, direction, id);
        });
        layout->addWidget(button);
    }
    return row;
}

std::pair<QString, QString> DiagramControls::fieldLabel(const QString& title, const QString& value)
{
    return {UIText::l(title) + QStringLiteral("  "), shownBand(value)};
}

QList<PopUpItem> DiagramControls::fieldItems(const QString& value, const QStringList& options,
                                             std::function<void(const QString&)> pick)
{
    QList<PopUpItem> items;
    for (const QString& option : options) {
        // Compared by raw value, so an empty value checks the empty option. A value missing from
        // the options leaves the menu without a checkmark.
        PopUpItem item = PopUpItem::action(shownBand(option), option == value, false, [pick, option] {
            if (pick)
                pick(option);
        });
        if (item.checked)
            item.icon = diagramMenuIcon(QStringLiteral("checkmark"));
        items.append(item);
    }
    return items;
}

Button* DiagramControls::fieldMenu(const QString& title, const QString& value, const QStringList& options,
                                   std::function<void(const QString&)> pick)
{
    auto* face = new FieldFace(fieldLabel(title, value));
    // Uses the title before it is looked up, so the object name does not change with the language.
    face->setObjectName(QStringLiteral("fieldMenu.") + title);
    // The hover name is looked up whole: its parts are no keys of their own.
    HoverName::install(face, UIText::l(title) + UIText::l(QStringLiteral("を変える（カードはその升へ移る）")), HoverName::Edge::top);
    // Value and options are captured by copy, so the menu keeps matching the face, which also
    // shows the value it was made with.
    BarControls::opensMenu(face, [value, options, pick = std::move(pick)] { return fieldItems(value, options, pick); });
    return face;
}

} // namespace wexly

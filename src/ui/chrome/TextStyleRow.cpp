// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/TextStyleRow.h"

#include "domain/board/TextSettings.h"
#include "domain/content/BoardText.h"
#include "domain/content/TextList.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelStyleChanges.h"
#include "models/board/BoardModelStyles.h"
#include "models/board/NodeState.h"
#include "services/localization/UIText.h"
#include "ui/chrome/BarControls.h"
#include "ui/chrome/ChromeParts.h"
#include "ui/chrome/FontSizeControl.h"
#include "ui/chrome/FormatControls.h"
#include "ui/design/Appearance.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>

#include <cmath>
#include <memory>

namespace wexly {

namespace {

// Builds the row of text controls for the selected text-bearing nodes, and the shelf button that
// shows the same row in a popover. State is read one way: nodes() takes a snapshot of the
// selection, the summarising methods reduce it to a set or a single value, and that value picks a
// symbol, a tint or a check mark. A value counts as current only when the nodes agree on it.
// Changes go the other way, through closures that hold a guarded board pointer and call the
// board's style functions. A built row never updates its own faces, so ShelfContent replaces the
// whole row after the board changes.
struct VerticalPosition {
    const char* key;
    const char* name;
};
// The keys are compared with the "valign" prop and also written back by alignmentItems, so they
// must match the fallbacks in textVerticalOf.
constexpr VerticalPosition verticalPositionRows[] = {{"top", "上に寄せる"}, {"middle", "中央"}, {"bottom", "下に寄せる"}};

QString textSizingSymbol(TextSizing sizing)
{
    switch (sizing) {
    case TextSizing::auto_: return QStringLiteral("arrow.left.and.right");
    case TextSizing::fixed: return QStringLiteral("arrow.up.and.down");
    case TextSizing::box: return QStringLiteral("square.dashed");
    }
    // Reached only by a value that matches no enumerator. textMenuEntry takes the empty name as
    // "no icon".
    return {};
}

QString textAlignSymbol(TextAlign align)
{
    switch (align) {
    case TextAlign::left: return QStringLiteral("text.alignleft");
    case TextAlign::center: return QStringLiteral("text.aligncenter");
    case TextAlign::right: return QStringLiteral("text.alignright");
    }
    return {};
}

// A string prop, or nothing when absent or of another type.
std::optional<QString> textStringProp(const BoardNode& node, QStringView key)
{
    const JSONValue* value = node.props.find(key);
    if (value && value->isString())
        return value->string();
    return std::nullopt;
}

// An absent "align" is read as the default of the node's kind. A shape and a text that both lack
// the prop therefore give "center" and "left", which counts as a mixed selection.
QString textAlignOf(const BoardNode& node)
{
    return textStringProp(node, u"align").value_or(node.kind == NodeKind::shape ? QStringLiteral("center") : QStringLiteral("left"));
}

QString textVerticalOf(const BoardNode& node)
{
    return textStringProp(node, u"valign").value_or(node.kind == NodeKind::shape ? QStringLiteral("middle") : QStringLiteral("top"));
}

// Text nodes keep their colour under "color", the other kinds under "textColor".
QString textColorOf(const BoardNode& node)
{
    return textStringProp(node, node.kind == NodeKind::text ? u"color" : u"textColor").value_or(QStringLiteral("default"));
}

// Any value other than "bullet" or "number" reads as the empty string, the same as no list at all.
// The list methods below use that empty string as the mark of plain text.
QString textListOf(const BoardNode& node)
{
    const std::optional<QString> list = textStringProp(node, u"list");
    return list && (*list == u"bullet" || *list == u"number") ? *list : QString();
}

// A node without the prop compares unequal, so it turns the result false. An empty list also gives
// false, which keeps a toggle unlit when nothing is selected.
bool allTextStrings(const QList<BoardNode>& nodes, QStringView key, QStringView value)
{
    for (const BoardNode& node : nodes) {
        if (textStringProp(node, key) != value)
            return false;
    }
    return !nodes.isEmpty();
}

// A missing prop or one that isn't a boolean counts as off.
bool allTextTrue(const QList<BoardNode>& nodes, QStringView key)
{
    for (const BoardNode& node : nodes) {
        const JSONValue* value = node.props.find(key);
        if (!value || !value->isBool() || !value->boolean())
            return false;
    }
    return !nodes.isEmpty();
}

// Empty and mixed sets both give nothing: {"left"} gives "left", while {"left", "center"} and {}
// give no value.
template <typename T>
std::optional<T> onlyValue(const QSet<T>& values)
{
    if (values.size() != 1)
        return std::nullopt;
    return *values.cbegin();
}

// The colour is fixed for the light or dark appearance in force at the call. Menu entries are made
// anew on each press, so they pick up a later switch.
QIcon textMenuIcon(const QString& symbol)
{
    return SymbolIcon::icon(symbol, Theme::resolve(Theme::text(), Appearance::applicationIsDark()), 12);
}

// An textMenuEntry whose mark is the check when `checked`, else its own symbol (or none).
PopUpItem textMenuEntry(const QString& title, bool checked, const QString& symbol, std::function<void()> run)
{
    PopUpItem item = PopUpItem::action(title, checked, false, std::move(run));
    if (checked)
        item.icon = textMenuIcon(QStringLiteral("checkmark"));
    else if (!symbol.isEmpty())
        item.icon = textMenuIcon(symbol);
    return item;
}

// A borderless symbol face that opens a menu made when it is pressed.
Button* textMenuFace(const QString& symbol, const ThemeColor& color, QSizeF size, const QString& name,
                 std::function<QList<PopUpItem>()> items)
{
    Button* face = BarControls::symbolFace(symbol, name);
    face->setLabelColor(color);
    face->setShapeSize(size);
    face->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // `items` runs on each click, not when the face is made. With the face as context, the
    // connection ends when the row is deleted.
    QObject::connect(face, &QAbstractButton::clicked, face, [face, items = std::move(items)] {
        PopUpMenu::show(items(), face->mapToGlobal(QPoint(0, face->height())));
    });
    return face;
}

// The shelf's face: "Aa" and a small chevron, filled while its popover is open.
class ShelfButton final : public Button {
public:
    ShelfButton()
    {
        setButtonStyle(std::make_shared<HoverButtonStyle>());
        setFocusPolicy(Qt::TabFocus);
        setObjectName(QStringLiteral("textShelf"));
        // Left margin 8, the text, gap 3, chevron 7.5, right margin 8. With a text 17.2 wide that
        // is 43.7, rounded up to 44. paintEvent uses the same offsets, so change both together.
        const double width = 8 + QFontMetricsF(textFont()).horizontalAdvance(QStringLiteral("Aa")) + 3 + 7.5 + 8;
        setShapeSize({std::ceil(width), 28});
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setOpen(false);
    }

    bool isOpen() const { return m_open; }
    void setOpen(bool open)
    {
        m_open = open;
        // An empty optional takes the fill away again when the popover closes.
        setLabelFill(open ? std::optional(Theme::ink().withOpacity(0.12)) : std::nullopt, 6);
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base class paints first, so the text and the chevron land on top of what it draws.
        Button::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = shapeRect();
        const QColor color = Theme::resolve(m_open ? Theme::text() : Theme::toolIcon(), this);
        const QFont font = textFont();
        const double text = QFontMetricsF(font).horizontalAdvance(QStringLiteral("Aa"));
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(QRectF(shape.left() + 8, shape.top(), text, shape.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         QStringLiteral("Aa"));
        QColor chevron = color;
        chevron.setAlphaF(chevron.alphaF() * 0.7f);
        // The chevron's box is 7.5 high, so starting 3.75 above the centre line centres it.
        SymbolIcon::paint(painter, QRectF(shape.left() + 8 + text + 3, shape.center().y() - 3.75, 7.5, 7.5),
                          QStringLiteral("chevron.down"), chevron, 7.5, QFont::Bold);
    }

private:
    static QFont textFont() { return Theme::font(12.5, QFont::DemiBold); }

    bool m_open = false;
};

// The shelf popover's content: the row, built again after each change of the board while
// nothing of its own is open over it.
class ShelfContent final : public QWidget {
public:
    // The edge is kept because each rebuilt row needs it again for its own popovers.
    ShelfContent(BoardModel& board, Popover::Edge edge) : m_board(&board), m_edge(edge)
    {
        setObjectName(QStringLiteral("textShelfContent"));
        m_layout = new QHBoxLayout(this);
        m_layout->setContentsMargins(6, 6, 6, 6);
        m_layout->addWidget(m_row = TextStyle::row(board, edge));
        connect(&board, &BoardModel::boardChanged, this, [this] { rebuildLater(); });
    }

    void rebuild()
    {
        // Cleared before any early return. Otherwise the flag would stay set and rebuildLater
        // would ignore every later change.
        m_pending = false;
        if (!m_board)
            return;
        // A menu or the size popover of the row is open, with its face below on the stack.
        QWidget* popup = QApplication::activePopupWidget();
        // The shelf's own window may be the active popup, and that must not hold the rebuild back.
        // Only another popup on top of it does.
        if (popup && popup != window()) {
            // The retry goes through rebuildLater, so it merges with a rebuild that a board change
            // has queued meanwhile.
            QTimer::singleShot(100, this, [this] { rebuildLater(); });
            return;
        }
        // Deleted at once, not with deleteLater, so the layout never holds the old and the new row
        // together when the size is measured below.
        delete m_row.data();
        m_layout->addWidget(m_row = TextStyle::row(*m_board, m_edge));
        // A widget added to a shown parent shows only on the next turn of the event loop, and
        // a hidden one takes no room: measured now, the shelf would shrink to its margins.
        m_row->show();
        // The content takes its new size first, then the window around it is fitted. When this
        // widget is its own window, this call is all that is needed.
        adjustSize();
        if (auto* frame = qobject_cast<Popover*>(window()))
            frame->refit();
        else if (QWidget* other = window(); other != this)
            other->adjustSize();
    }

private:
    // Merges a burst of changes: five signals in one turn of the event loop find the flag set
    // after the first and cause one rebuild. The zero timer also lets a control's handler return
    // before the row holding that control is deleted.
    void rebuildLater()
    {
        if (std::exchange(m_pending, true))
            return;
        QTimer::singleShot(0, this, [this] { rebuild(); });
    }

    QPointer<BoardModel> m_board;
    Popover::Edge m_edge;
    QHBoxLayout* m_layout;
    // Guarded, so a row destroyed by other means leaves null here and the delete in rebuild does
    // nothing.
    QPointer<QWidget> m_row;
    bool m_pending = false;
};

} // namespace

// Returns copies, so later edits to the board don't show in the list. Selected ids without a state
// are skipped.
QList<BoardNode> TextStyle::nodes(const BoardModel& board)
{
    QList<BoardNode> out;
    for (const QUuid& id : board.selectedTextBearing()) {
        // Through the states' index: the board's own lookup is linear.
        if (const NodeState* state = board.state(id))
            out.append(state->node());
    }
    return out;
}

QSet<QString> TextStyle::alignments(const QList<BoardNode>& nodes)
{
    QSet<QString> out;
    for (const BoardNode& node : nodes)
        out.insert(textAlignOf(node));
    return out;
}

QString TextStyle::alignmentSymbol(const QList<BoardNode>& nodes)
{
    TextAlign align;
    // `align` has no value until fromString succeeds, so it is read only after both conditions
    // hold. Mixed, empty and unknown alignments fall through to the left symbol.
    if (const std::optional<QString> one = onlyValue(alignments(nodes)); one && fromString(*one, align))
        return textAlignSymbol(align);
    return QStringLiteral("text.alignleft");
}

bool TextStyle::hasVerticalCandidates(const QList<BoardNode>& nodes)
{
    for (const BoardNode& node : nodes) {
        if (node.isBoxText() || node.kind == NodeKind::shape)
            return true;
    }
    return false;
}

// Uses the same test as hasVerticalCandidates and leaves the other nodes out. A shape set to
// "bottom" selected with a text that isn't a box gives {"bottom"}, not a mixed set.
QSet<QString> TextStyle::verticalPositions(const QList<BoardNode>& nodes)
{
    QSet<QString> out;
    for (const BoardNode& node : nodes) {
        if (node.isBoxText() || node.kind == NodeKind::shape)
            out.insert(textVerticalOf(node));
    }
    return out;
}

std::optional<QString> TextStyle::currentColor(const QList<BoardNode>& nodes)
{
    QSet<QString> colors;
    for (const BoardNode& node : nodes)
        colors.insert(textColorOf(node));
    return onlyValue(colors);
}

// Stops at the first node whose family differs. An empty list gives nothing, just as a mixed one
// does.
std::optional<BoardFont> TextStyle::currentFamily(const QList<BoardNode>& nodes)
{
    std::optional<BoardFont> family;
    for (const BoardNode& node : nodes) {
        const BoardFont font = BoardText::family(node.props);
        if (family && *family != font)
            return std::nullopt;
        family = font;
    }
    return family;
}

QSet<QString> TextStyle::listStyles(const QList<BoardNode>& nodes)
{
    QSet<QString> out;
    for (const BoardNode& node : nodes)
        out.insert(textListOf(node));
    return out;
}

// A mixed or empty selection shows the bullet symbol. The plain-lines symbol appears only when all
// nodes have no list.
QString TextStyle::listSymbol(const QList<BoardNode>& nodes)
{
    const QSet<QString> styles = listStyles(nodes);
    if (styles.size() != 1)
        return QStringLiteral("list.bullet");
    const QString one = *styles.cbegin();
    if (one == u"bullet")
        return QStringLiteral("list.bullet");
    if (one == u"number")
        return QStringLiteral("list.number");
    return QStringLiteral("text.alignleft");
}

// The secondary colour is used only when every node is plain. A selection mixing plain and
// bulleted nodes gives {"", "bullet"}, and so the full text colour.
ThemeColor TextStyle::listColor(const QList<BoardNode>& nodes)
{
    return listStyles(nodes) == QSet<QString>{QString()} ? Theme::text2() : Theme::text();
}

// One node with a string "role" withdraws the list menu for the whole selection.
bool TextStyle::offersList(const QList<BoardNode>& nodes)
{
    if (nodes.isEmpty())
        return false;
    for (const BoardNode& node : nodes) {
        if (textStringProp(node, u"role"))
            return false;
    }
    return true;
}

QString TextStyle::sizingSymbol(const QList<BoardNode>& plainTexts)
{
    QSet<int> sizings;
    for (const BoardNode& node : plainTexts)
        sizings.insert(int(node.textSizing()));
    if (const std::optional<int> one = onlyValue(sizings))
        return textSizingSymbol(TextSizing(*one));
    // Shown for an empty or mixed set, and the same symbol as for the fixed sizing.
    return QStringLiteral("arrow.up.and.down");
}

// Each check mark compares the whole set with a single value. With {"left", "center"} no entry
// matches, so none is checked and each horizontal one keeps its own symbol. The closures test the
// guarded pointer because a menu may still be open when the board goes away.
QList<PopUpItem> TextStyle::alignmentItems(BoardModel& board, const QList<BoardNode>& nodes)
{
    const QPointer<BoardModel> model(&board);
    QList<PopUpItem> items{PopUpItem::section(UIText::l(QStringLiteral("横")))};
    const QSet<QString> aligns = alignments(nodes);
    for (const TextAlign align : allCases<TextAlign>()) {
        items.append(textMenuEntry(label(align), aligns == QSet<QString>{toString(align)}, textAlignSymbol(align), [model, align] {
            if (model)
                setTextAlign(*model, align);
        }));
    }
    if (hasVerticalCandidates(nodes)) {
        items.append(PopUpItem::section(UIText::l(QStringLiteral("縦"))));
        const QSet<QString> positions = verticalPositions(nodes);
        for (const VerticalPosition& position : verticalPositionRows) {
            const QString key = QString::fromLatin1(position.key);
            // The vertical entries pass no symbol, so an unchecked one has no icon.
            items.append(textMenuEntry(UIText::l(QString::fromUtf8(position.name)), positions == QSet<QString>{key}, {}, [model, key] {
                if (model)
                    setTextVerticalAlign(*model, key);
            }));
        }
    }
    return items;
}

QList<PopUpItem> TextStyle::sizingItems(BoardModel& board, const QList<BoardNode>& plainTexts)
{
    const QPointer<BoardModel> model(&board);
    QSet<int> sizings;
    for (const BoardNode& node : plainTexts)
        sizings.insert(int(node.textSizing()));
    QList<PopUpItem> items;
    for (const TextSizing sizing : allCases<TextSizing>()) {
        items.append(textMenuEntry(label(sizing), sizings == QSet<int>{int(sizing)}, textSizingSymbol(sizing), [model, sizing] {
            if (model)
                setTextSizing(*model, sizing);
        }));
    }
    return items;
}

QList<PopUpItem> TextStyle::listItems(BoardModel& board, const QList<BoardNode>& nodes)
{
    const QPointer<BoardModel> model(&board);
    const QSet<QString> styles = listStyles(nodes);
    // The plain entry passes nullopt to remove the list, and is checked only when every node reads
    // as the empty string.
    QList<PopUpItem> items{textMenuEntry(UIText::l(QStringLiteral("ふつうの文")), styles == QSet<QString>{QString()}, {}, [model] {
        if (model)
            setTextList(*model, std::nullopt);
    })};
    for (const TextListStyle style : allTextListStyles()) {
        items.append(textMenuEntry(UIText::l(label(style)), styles == QSet<QString>{toString(style)}, symbol(style), [model, style] {
            if (model)
                setTextList(*model, style);
        }));
    }
    return items;
}

// The returned widget has no parent, so the caller must put it in a layout or delete it. Symbols,
// lit toggles and check marks all come from the `shown` snapshot taken here; the actions are
// handed the live board.
QWidget* TextStyle::row(BoardModel& model, Popover::Edge edge)
{
    const QList<BoardNode> shown = nodes(model);
    const QPointer<BoardModel> board(&model);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("textRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(2);
    layout->setAlignment(Qt::AlignVCenter);
    const auto add = [layout](QWidget* control, const char* objectName) {
        // A name the control has already set for itself wins over the one given here.
        if (objectName && control->objectName().isEmpty())
            control->setObjectName(QString::fromLatin1(objectName));
        layout->addWidget(control);
    };

    add(FormatControls::fontFamilyMenu(currentFamily(shown),
                                       [board](BoardFont family) {
                                           if (board)
                                               setFontFamily(*board, family);
                                       }),
        nullptr);
    add(new FontSizeControl(model, shown, edge), nullptr);
    // Both emphasis toggles read the one "emphasis" prop, so bold and muted can't be lit together.
    // This helper captures by reference because it runs only inside this method; the closure it
    // hands over outlives the call and copies what it needs.
    const auto emphasis = [&](const char* symbol, const char* name, TextEmphasis value, QStringView key) {
        add(FormatControls::toggle(QString::fromLatin1(symbol), allTextStrings(shown, u"emphasis", key), QString::fromUtf8(name),
                                   [board, value] {
                                       if (board)
                                           toggleTextEmphasis(*board, value);
                                   }),
            nullptr);
    };
    const auto decoration = [&](const char* symbol, const char* name, const char* key) {
        // Copied into a QString that the closure can own, since a click comes long after this
        // method has returned.
        const QString prop = QString::fromLatin1(key);
        add(FormatControls::toggle(QString::fromLatin1(symbol), allTextTrue(shown, prop), QString::fromUtf8(name),
                                   [board, prop] {
                                       if (board)
                                           toggleTextDecoration(*board, prop);
                                   }),
            nullptr);
    };
    emphasis("bold", "太く", TextEmphasis::strong, u"strong");
    decoration("italic", "斜体", "italic");
    decoration("underline", "下線", "underline");
    decoration("strikethrough", "取り消し線", "strike");
    emphasis("circle.lefthalf.filled", "薄く", TextEmphasis::muted, u"muted");

    add(textMenuFace(alignmentSymbol(shown), Theme::text(), {30, 28}, QStringLiteral("揃え"),
                 [board, shown]() -> QList<PopUpItem> { return board ? alignmentItems(*board, shown) : QList<PopUpItem>(); }),
        "alignMenu");
    // Sizing works on the plain texts alone, so their list is fetched separately and the control
    // is left out when there are none.
    if (const QList<BoardNode> plain = model.selectedPlainTexts(); !plain.isEmpty()) {
        add(textMenuFace(sizingSymbol(plain), Theme::text(), {30, 28}, QStringLiteral("サイズ変更"),
                     [board, plain]() -> QList<PopUpItem> { return board ? sizingItems(*board, plain) : QList<PopUpItem>(); }),
            "sizingMenu");
    }
    // The spacing menu is an optional hook. It is tested before the call, and its result again,
    // since it may return no widget.
    if (!selectedStyledText(model).isEmpty() && ChromeParts::shared().textSpacingMenu) {
        if (QWidget* spacing = ChromeParts::shared().textSpacingMenu(model))
            add(spacing, "textSpacingMenu");
    }
    add(FormatControls::textColorMenu(currentColor(shown), QStringLiteral("文字の色"),
                                      [board](const QString& color) {
                                          if (board)
                                              setTextColor(*board, color);
                                      }),
        nullptr);
    if (offersList(shown)) {
        add(textMenuFace(listSymbol(shown), listColor(shown), {28, 28}, QStringLiteral("箇条書き（行頭に「- 」「1. 」でも）"),
                     [board, shown]() -> QList<PopUpItem> { return board ? listItems(*board, shown) : QList<PopUpItem>(); }),
            "listMenu");
    }
    return row;
}

Button* TextStyle::shelf(BoardModel& model, Popover::Edge edge)
{
    auto* button = new ShelfButton;
    HoverName::install(button, QStringLiteral("文字（字体・大きさ・太さ・揃え・色）"), HoverName::Edge::top);
    const QPointer<BoardModel> board(&model);
    // Shared so that the pointer lasts from one click to the next. The frame deletes itself on
    // closing, which resets the QPointer to null, and the next click then builds a fresh popover
    // from the current selection.
    auto popover = std::make_shared<QPointer<Popover>>();
    QObject::connect(button, &QAbstractButton::clicked, button, [button, board, edge, popover] {
        // A click while the popover still exists only closes it.
        if (*popover) {
            (*popover)->close();
            return;
        }
        if (!board)
            return;
        auto* frame = new Popover(new ShelfContent(*board, edge), button);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        *popover = frame;
        // Listening to the frame, not to the click, clears the button's fill however the popover
        // gets closed.
        QObject::connect(frame, &Popover::closed, button, [button] { button->setOpen(false); });
        button->setOpen(true);
        frame->open(button, edge);
    });
    return button;
}

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/TableFormatBar.h"

#include "domain/content/BoardText.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelTableCursor.h"
#include "models/board/BoardModelTables.h"
#include "models/board/NodeState.h"
#include "services/localization/UIText.h"
#include "ui/chrome/BarControls.h"
#include "ui/chrome/FormatControls.h"
#include "ui/chrome/TableHeaderMenu.h"
#include "ui/design/Appearance.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>

#include <cmath>
#include <memory>

namespace wexly {

namespace {

// Builds a table's formatting row from a snapshot of the board and sends each control's change
// back through table operations that find the table by its id. Signals of the board and of the
// followed node state end in rebuildLater(), which folds a burst of them into one rebuild on a
// later turn of the event loop. rebuild() then empties the row, reads current() and makes the
// controls anew. Their handlers outlive the build, so they hold copies of the values shown and a
// QPointer to the board, and do nothing once it is gone.
constexpr int tablePopupRetryMs = 100;
// Both bounds are inclusive and apply to the menu's list alone; the smaller and larger buttons
// step without consulting them.
constexpr double sizeMenuFirst = 8;
constexpr double sizeMenuLast = 96;

// One style object, made on the first call, serves every step button of every bar.
std::shared_ptr<const ButtonStyle> barHoverStyle()
{
    static const auto style = std::make_shared<HoverButtonStyle>();
    return style;
}

// The colour is resolved at the call, so a finished icon keeps the light or dark look of that
// moment; a change of appearance shows only in items made afterwards.
QIcon checkmark()
{
    return SymbolIcon::icon(QStringLiteral("checkmark"), Theme::resolve(Theme::text(), Appearance::applicationIsDark()), 12);
}

// The title is used as given, so callers localise it first, unlike with withSymbol(), which looks
// its title up itself. An entry that is off keeps its icon empty.
PopUpItem checked(const QString& title, bool on, std::function<void()> run)
{
    PopUpItem item = PopUpItem::action(title, on, false, std::move(run));
    if (on)
        item.icon = checkmark();
    return item;
}

// The title is a localisation key, not finished text. These entries are commands and never carry a
// tick.
PopUpItem withSymbol(const QString& title, const char* symbol, bool destructive, std::function<void()> run)
{
    PopUpItem item = PopUpItem::action(UIText::l(title), false, destructive, std::move(run));
    item.icon = SymbolIcon::icon(QString::fromLatin1(symbol),
                                 Theme::resolve(Theme::text(), Appearance::applicationIsDark()), 12);
    return item;
}

// Runs the table operation when the board is still there.
std::function<void()> onTable(BoardModel& model, const QUuid& id, void (*operation)(BoardModel&, const QUuid&))
{
    // The QPointer turns null when the model is destroyed, which makes a late call a no-op;
    // capturing the reference would leave it dangling. The operation is a plain function pointer,
    // so only those taking just a board and an id fit here, and the others need a lambda of their
    // own.
    const QPointer<BoardModel> board(&model);
    return [board, id, operation] {
        if (board)
            operation(*board, id);
    };
}

// Callers set a single field of the face and leave the rest empty, so a change of size carries no
// font or colour along with it.
void applyFace(const QPointer<BoardModel>& board, const QUuid& id, const TextFace& face)
{
    if (board)
        formatTableText(*board, id, face);
}

// A 20 × 28 symbol button of the size steps.
Button* stepButton(const char* symbol, const char* name, std::function<void()> action)
{
    // Made without a parent; adding it to the bar's row gives it one, and with that an owner.
    auto* button = new Button;
    button->setButtonStyle(barHoverStyle());
    button->setSymbol(QString::fromLatin1(symbol));
    button->setLabelFont(Theme::font(10, QFont::DemiBold));
    button->setLabelColor(Theme::text());
    button->setShapeSize({20, 28});
    // Tab reaches the button but a click does not focus it, so the keyboard stays with whatever
    // had it, such as a cell being edited.
    button->setFocusPolicy(Qt::TabFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    HoverName::install(button, QString::fromUtf8(name), HoverName::Edge::top);
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}

// A 28-point symbol face in a colour, opening a menu.
Button* menuSymbol(const QString& symbol, const ThemeColor& color, QSizeF size, const char* name,
                   std::function<QList<PopUpItem>()> items)
{
    Button* face = BarControls::symbolFace(symbol, QString::fromUtf8(name));
    face->setLabelColor(color);
    face->setShapeSize(size);
    face->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The entries are handed over as a function and not as a finished list, so they need not exist
    // when the row is built.
    BarControls::opensMenu(face, std::move(items));
    return face;
}

} // namespace

// Missing parts never fail: without a face, node, range or state the matching fields keep their
// defaults, and rebuild() still has a value for each control.
TableFormatBar::Current TableFormatBar::current(BoardModel& board, const QUuid& id)
{
    Current out;
    out.face = tableFace(board, id).value_or(TextFace());
    // 12 stands in for a face that names no size, the same as the default in Current. The size
    // menu, its face and both step buttons then work from 12.
    out.size = out.face.size.value_or(12);
    // The node is copied, so the snapshot stays valid when the board changes its own nodes later.
    if (const BoardNode* node = board.board().node(id))
        out.node = *node;
    out.range = tableRange(board, id);
    // One cell speaks for the whole range: with top 2 and left 1, the fill and style shown are
    // those of cell (2, 1), whatever the others have. Without a range or a node both stay empty,
    // which the row shows as no fill and left alignment.
    if (out.range && out.node) {
        const qint64 top = out.range->top();
        const qint64 left = out.range->left();
        out.topLeftFill = TableMetrics::fill(top, left, out.node->props);
        out.topLeftStyle = TableMetrics::cellStyle(top, left, out.node->props);
    }
    if (const NodeState* state = board.state(id))
        out.editing = state->isEditing();
    return out;
}

// Entries set an absolute size; the given size only decides which one is ticked.
QList<PopUpItem> TableFormatBar::sizeItems(BoardModel& model, const QUuid& id, double size)
{
    const QPointer<BoardModel> board(&model);
    QList<PopUpItem> items;
    for (const double step : BoardText::fontSizeSteps()) {
        if (step < sizeMenuFirst || step > sizeMenuLast)
            continue;
        // Sizes are doubles, so equality is taken within 0.01: a size of 12.005 ticks the step 12,
        // while 12.4 ticks no whole step.
        items.append(checked(BoardText::fontSizeLabel(step), std::abs(step - size) <= 0.01, [board, id, step] {
            TextFace face;
            face.size = step;
            applyFace(board, id, face);
        }));
    }
    return items;
}

QList<PopUpItem> TableFormatBar::highlightItems(BoardModel& model, const QUuid& id, const std::optional<QString>& current)
{
    const QPointer<BoardModel> board(&model);
    // setting(name) returns the action for one colour with the name copied into it, since the
    // entry runs long after the loop below has ended.
    const auto setting = [board, id](const QString& name) {
        return [board, id, name] {
            TextFace face;
            face.highlight = name;
            applyFace(board, id, face);
        };
    };
    // Removing the highlight is sent as the name "none". An empty field would leave a face with
    // nothing set, which asks for no change at all.
    QList<PopUpItem> items{PopUpItem::action(UIText::l(QStringLiteral("なし")), setting(QStringLiteral("none")))};
    for (const char* colour : {"yellow", "green", "blue", "pink", "orange", "purple"}) {
        const QString name = QString::fromLatin1(colour);
        PopUpItem item = PopUpItem::action(FormatControls::colorName(name), current == name, false, setting(name));
        // An item has one icon, so the tick takes the swatch's place: with pink current, pink
        // shows the checkmark and the other five show their colours.
        item.icon = item.checked ? checkmark() : FormatControls::swatchImage(name);
        items.append(item);
    }
    return items;
}

// Left is the answer for no style, a style without alignment and any value besides "center" and
// "right".
QString TableFormatBar::alignSymbol(const std::optional<TableMetrics::CellStyle>& style)
{
    const QString align = style && style->align ? *style->align : QStringLiteral("left");
    if (align == u"center")
        return QStringLiteral("text.aligncenter");
    if (align == u"right")
        return QStringLiteral("text.alignright");
    return QStringLiteral("text.alignleft");
}

// Defaults are filled in before comparing, so each section has a tick even for an unstyled cell: a
// style with only align "right" ticks right and top. Each entry passes nullopt for the other
// direction, so setting one never carries a value for the other.
QList<PopUpItem> TableFormatBar::alignItems(BoardModel& model, const QUuid& id,
                                            const std::optional<TableMetrics::CellStyle>& style)
{
    const QPointer<BoardModel> board(&model);
    const QString align = style && style->align ? *style->align : QStringLiteral("left");
    const QString valign = style && style->valign ? *style->valign : QStringLiteral("top");
    QList<PopUpItem> items{PopUpItem::section(UIText::l(QStringLiteral("横")))};
    for (const auto& [value, label] : {std::pair{"left", "左揃え"}, std::pair{"center", "中央"}, std::pair{"right", "右揃え"}}) {
        const QString v = QString::fromLatin1(value);
        items.append(checked(UIText::l(QString::fromUtf8(label)), v == align, [board, id, v] {
            if (board)
                alignTableCells(*board, id, v, std::nullopt);
        }));
    }
    items.append(PopUpItem::section(UIText::l(QStringLiteral("縦"))));
    for (const auto& [value, label] : {std::pair{"top", "上"}, std::pair{"middle", "中央"}, std::pair{"bottom", "下"}}) {
        const QString v = QString::fromLatin1(value);
        items.append(checked(UIText::l(QString::fromUtf8(label)), v == valign, [board, id, v] {
            if (board)
                alignTableCells(*board, id, std::nullopt, v);
        }));
    }
    return items;
}

// The operations get a direction but no index, since they act on the table's range. False inserts
// before it and true after it; -1 moves towards the top or left, 1 towards the bottom or right.
QList<PopUpItem> TableFormatBar::axisItems(BoardModel& model, const QUuid& id, bool rows)
{
    const QPointer<BoardModel> board(&model);
    const auto insert = [board, id, rows](bool after) {
        return [board, id, rows, after] {
            if (!board)
                return;
            if (rows)
                insertTableRow(*board, id, after);
            else
                insertTableColumn(*board, id, after);
        };
    };
    const auto move = [board, id, rows](qint64 by) {
        return [board, id, rows, by] {
            if (!board)
                return;
            if (rows)
                moveTableRows(*board, id, by);
            else
                moveTableColumns(*board, id, by);
        };
    };
    if (rows) {
        return {withSymbol(QStringLiteral("上に行を足す"), "arrow.up.to.line", false, insert(false)),
                withSymbol(QStringLiteral("下に行を足す"), "arrow.down.to.line", false, insert(true)),
                PopUpItem::divider(),
                withSymbol(QStringLiteral("上へ"), "arrow.up", false, move(-1)),
                withSymbol(QStringLiteral("下へ"), "arrow.down", false, move(1)),
                PopUpItem::divider(),
                withSymbol(QStringLiteral("行を消す"), "minus", true, onTable(model, id, removeTableRow))};
    }
    return {withSymbol(QStringLiteral("左に列を足す"), "arrow.left.to.line", false, insert(false)),
            withSymbol(QStringLiteral("右に列を足す"), "arrow.right.to.line", false, insert(true)),
            PopUpItem::divider(),
            withSymbol(QStringLiteral("左へ"), "arrow.left", false, move(-1)),
            withSymbol(QStringLiteral("右へ"), "arrow.right", false, move(1)),
            PopUpItem::divider(),
            withSymbol(QStringLiteral("列を消す"), "minus", true, onTable(model, id, removeTableColumn))};
}

QList<PopUpItem> TableFormatBar::moreItems(BoardModel& model, const QUuid& id, const Current& current)
{
    QList<PopUpItem> items;
    // The header submenu needs the table's own properties to tick its current choice, so it is
    // left out when the node no longer exists.
    if (current.node)
        items.append(PopUpItem::submenu(UIText::l(QStringLiteral("見出し")), TableHeaderMenu::items(model, *current.node)));
    items.append(withSymbol(QStringLiteral("書式を消す"), "eraser", false, onTable(model, id, clearTableFormat)));
    // Clearing whole cells is offered only while no cell is being edited.
    if (!current.editing)
        items.append(withSymbol(QStringLiteral("セルの文字を消す"), "delete.left", false, onTable(model, id, clearTableCells)));
    return items;
}

QList<SwatchPicker::Option> TableFormatBar::fillOptions()
{
    // The option without a key has to come first: SwatchPicker shows the first option when the
    // current fill matches none, so a fill outside the palette shows as no colour.
    QList<SwatchPicker::Option> options{{std::nullopt, QStringLiteral("なし"), ThemeColor{Qt::transparent, Qt::transparent},
                                         Theme::ink().withOpacity(0.35)}};
    for (const QString& name : BarControls::palette())
        options.append({name, FormatControls::colorName(name), Theme::noteFill(name), Theme::ink().withOpacity(0.25)});
    return options;
}

void TableFormatBar::pickTextColor(BoardModel& board, const QUuid& id, const QString& color)
{
    // The leading '#' alone decides the route: "#ff8800" is sent with the name "textColor", by
    // which later reports can join it, while "blue" is sent without one and stands by itself.
    TextFace face;
    face.color = color;
    // Only the colour panel reports hex colours; the menu gives names.
    if (color.startsWith(u'#'))
        formatTableText(board, id, face, QStringLiteral("textColor"));
    else
        formatTableText(board, id, face);
}

TableFormatBar::TableFormatBar(BoardModel& board, const QUuid& id, QWidget* parent)
    : ChromeBar(8, parent), m_board(&board), m_id(id)
{
    setObjectName(QStringLiteral("tableFormatBar"));
    QObject::connect(&board, &BoardModel::boardChanged, this, [this] { rebuildLater(); });
    // The node's state object can appear, vanish or be replaced, so the bar moves its connections
    // to the present one before it asks for a rebuild.
    QObject::connect(&board, &BoardModel::statesChanged, this, [this] {
        if (m_board)
            follow(m_board->state(m_id));
        rebuildLater();
    });
    follow(board.state(id));
    // Built at once and not through rebuildLater(), so the bar has its controls and its size when
    // the constructor returns.
    rebuild();
}

// Keeps the bar connected to one state at a time. The same state again is ignored, which prevents
// doubled connections, and null simply ends the following.
void TableFormatBar::follow(NodeState* state)
{
    if (state == m_state)
        return;
    // A state destroyed in the meantime has already cleared m_state and its connections, so only a
    // living one needs to be disconnected.
    if (m_state)
        QObject::disconnect(m_state, nullptr, this, nullptr);
    m_state = state;
    if (!state)
        return;
    // The list works because these signals share one type; a signal with other parameters needs a
    // connect of its own.
    for (auto signal : {&NodeState::nodeChanged, &NodeState::isEditingChanged, &NodeState::editingCellChanged,
                        &NodeState::cellRangeChanged, &NodeState::selectionFaceChanged})
        QObject::connect(state, signal, this, [this] { rebuildLater(); });
}

void TableFormatBar::rebuildLater()
{
    // Ten signals within one turn of the event loop set one timer and cost one rebuild.
    if (m_pending)
        return;
    m_pending = true;
    // Waiting for the next turn lets the click or signal that caused the change finish before its
    // button is taken out of the row. With this as context, the timer is dropped if the bar is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the popup check, because the retry comes back through rebuildLater() and
        // would return at once if the flag were still set.
        m_pending = false;
        // A menu of the bar may be open, its face below on the stack: built again once it closed.
        if (QApplication::activePopupWidget()) {
            // Repeats until no popup is open: a menu closed after 350 ms is noticed at the check
            // near 400 ms, and the row is built then.
            QTimer::singleShot(tablePopupRetryMs, this, [this] { rebuildLater(); });
            return;
        }
        rebuild();
    });
}

void TableFormatBar::rebuild()
{
    // takeAt() hands the layout item over, so it is deleted here. The widget goes through
    // deleteLater(), since one of its handlers may still be on the stack, and is hidden so that it
    // does not show beside its successor until then.
    while (QLayoutItem* item = row()->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Counted even when the board is gone, in which case the row stays empty.
    ++m_builds;
    if (!m_board)
        return;
    BoardModel& model = *m_board;
    // Handlers below capture this pointer, the id and plain copies; model, now and face are valid
    // only during this call.
    const QPointer<BoardModel> board(&model);
    const QUuid id = m_id;
    const Current now = current(model, id);
    const TextFace& face = now.face;
    const auto add = [this](QWidget* control, const char* name) {
        if (name)
            control->setObjectName(QString::fromLatin1(name));
        row()->addWidget(control, 0, Qt::AlignVCenter);
    };
    // Makes a face with just the field that the given function sets, the form applyFace() expects.
    const auto faceWith = [](auto set) {
        TextFace out;
        set(out);
        return out;
    };

    add(FormatControls::fontFamilyMenu(face.font.value_or(BoardFont::sans),
                                       [board, id, faceWith](BoardFont family) {
                                           applyFace(board, id, faceWith([family](TextFace& f) { f.font = family; }));
                                       }),
        "fontFamilyMenu");
    // Copied into the handlers, so both step buttons start from the size this build shows; the
    // next build supplies the next starting point.
    const double size = now.size;
    add(stepButton("minus", "文字を小さく",
                   [board, id, size, faceWith] {
                       applyFace(board, id,
                                 faceWith([size](TextFace& f) { f.size = BoardText::steppedFontSize(size, false); }));
                   }),
        "smaller");
    {
        Button* sizeFace = BarControls::symbolFace(QString(), QStringLiteral("文字の大きさ"));
        sizeFace->setText(BoardText::fontSizeLabel(size));
        // The board font's digits are of one width already.
        sizeFace->setLabelFont(Theme::font(12, QFont::Medium));
        sizeFace->setHorizontalPadding(4);
        sizeFace->setShapeHeight(28);
        sizeFace->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Keeps a one-digit size such as 8 from shrinking the face to less than 24 points.
        sizeFace->setMinimumWidth(24);
        BarControls::opensMenu(sizeFace, [board, id, size] {
            return board ? sizeItems(*board, id, size) : QList<PopUpItem>();
        });
        add(sizeFace, "sizeMenu");
    }
    add(stepButton("plus", "文字を大きく",
                   [board, id, size, faceWith] {
                       applyFace(board, id,
                                 faceWith([size](TextFace& f) { f.size = BoardText::steppedFontSize(size, true); }));
                   }),
        "larger");
    add(FormatControls::divider(), nullptr);
    // The member pointer lets one helper serve all four emphasis fields. The outer lambda may
    // capture by reference because it runs only during the build, while the click handler inside
    // it outlives the build and captures by value. The symbol doubles as the object name.
    const auto toggle = [&](const char* symbol, const char* name, bool on, std::optional<bool> TextFace::* field) {
        add(FormatControls::toggle(QString::fromLatin1(symbol), on, QString::fromUtf8(name),
                                   [board, id, on, field] {
                                       TextFace f;
                                       // Turning off sends an explicit false: with bold on, f.bold
                                       // becomes false and the other fields stay empty. Leaving
                                       // bold empty as well would ask for nothing.
                                       f.*field = !on;
                                       applyFace(board, id, f);
                                   }),
            symbol);
    };
    toggle("bold", "太字 ⌘B", face.bold.value_or(false), &TextFace::bold);
    toggle("italic", "斜体 ⌘I", face.italic.value_or(false), &TextFace::italic);
    toggle("underline", "下線 ⌘U", face.underline.value_or(false), &TextFace::underline);
    toggle("strikethrough", "取り消し線", face.strike.value_or(false), &TextFace::strike);
    add(FormatControls::textColorMenu(face.color.value_or(QStringLiteral("default")), QStringLiteral("文字の色"),
                                      [board, id](const QString& color) {
                                          if (board)
                                              pickTextColor(*board, id, color);
                                      }),
        "textColorMenu");
    // The symbol itself takes on the highlight colour of the text, or the plain text colour when
    // there is none.
    const std::optional<QString> highlight = face.highlight;
    add(menuSymbol(QStringLiteral("highlighter"), highlight ? BoardText::color(highlight) : Theme::text(), {28, 28},
                   "蛍光ペン",
                   [board, id, highlight] {
                       return board ? highlightItems(*board, id, highlight) : QList<PopUpItem>();
                   }),
        "highlightMenu");

    const std::optional<TableMetrics::CellStyle> style = now.topLeftStyle;
    add(menuSymbol(alignSymbol(style), Theme::text(), {28, 28}, "揃え",
                   [board, id, style] { return board ? alignItems(*board, id, style) : QList<PopUpItem>(); }),
        "alignMenu");
    add(FormatControls::divider(), nullptr);
    // The picker's key passes through unchanged: a palette name fills the cells, and its keyless
    // option arrives as nullopt to remove the fill.
    add(new SwatchPicker(fillOptions(), now.topLeftFill, QStringLiteral("セルを塗る"),
                         [board, id](const std::optional<QString>& key) {
                             if (board)
                                 fillTableCells(*board, id, key);
                         }),
        "fillPicker");
    // Merging needs more than one cell, whereas splitting depends only on a merge inside the
    // range. A range over a merged cell and its neighbours therefore gets both buttons.
    if (now.range && !now.range->isSingle())
        add(FormatControls::toggle(QStringLiteral("rectangle.compress.vertical"), false,
                                   QStringLiteral("セルを結合（隠れるセルの文字は残る）"), onTable(model, id, mergeTableCells)),
            "merge");
    if (tableRangeHasMerge(model, id))
        add(FormatControls::toggle(QStringLiteral("rectangle.split.2x1"), true, QStringLiteral("結合を解く"),
                                   onTable(model, id, unmergeTableCells)),
            "split");
    add(FormatControls::divider(), nullptr);
    add(menuSymbol(QStringLiteral("rectangle.split.1x2"), Theme::text(), {28, 28}, "行：足す・入れ替える・消す",
                   [board, id] { return board ? axisItems(*board, id, true) : QList<PopUpItem>(); }),
        "rowsMenu");
    add(menuSymbol(QStringLiteral("rectangle.split.2x1"), Theme::text(), {28, 28}, "列：足す・入れ替える・消す",
                   [board, id] { return board ? axisItems(*board, id, false) : QList<PopUpItem>(); }),
        "columnsMenu");
    // Reads the board again when its entries are asked for, unlike the menus that use values
    // captured at the build, so the header tick and the entry for clearing cells fit that moment.
    add(menuSymbol(QStringLiteral("ellipsis"), Theme::text2(), {26, 28}, "その他",
                   [board, id] {
                       return board ? moreItems(*board, id, current(*board, id)) : QList<PopUpItem>();
                   }),
        "moreMenu");
    // Widgets that were never shown count as hidden, and a layout leaves those out of its size.
    // They must be shown before adjustSize(), or the bar would be measured without them.
    for (int i = 0; i < row()->count(); ++i) {
        if (QWidget* widget = row()->itemAt(i)->widget())
            widget->show();
    }
    adjustSize();
}

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/structured/DatabaseCardControls.h"

#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/board/NodeState.h"
#include "services/localization/UIText.h"
#include "ui/design/PopUpMenu.h"
#include "ui/design/Popover.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/structured/DatabaseCardLayout.h"
#include "ui/structured/DatabaseCards.h"
#include "ui/structured/DatabaseSchemaEditor.h"
#include "ui/structured/DatabaseView.h"

#include <QtGui/QCursor>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Below this zoom a card is a flat body and shows no controls.
constexpr double controlsMinScale = 0.2;

QFont pointFont(double size) { return Theme::font(size); }

} // namespace

// The title serves twice: as the button's text, which paintEvent draws, and as its accessible
// name. With Qt::TabFocus the button takes focus from the Tab key but not from a click, so
// clicking it leaves the keyboard focus where it was.
DatabaseControlButton::DatabaseControlButton(Look look, QString symbol, const QString& title, QWidget* parent)
    : QAbstractButton(parent), m_look(look), m_symbol(std::move(symbol))
{
    setText(title);
    setAccessibleName(title);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

// sync calls this on each pass, also when just the position changed, so an equal scale returns
// early and causes no repaint.
void DatabaseControlButton::setScale(double scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    update();
}

// The value is also the accessible description, so a screen reader can tell the current choice as
// well as the picker's title.
void DatabaseControlButton::setValueText(const QString& value)
{
    if (value == m_value)
        return;
    m_value = value;
    setAccessibleDescription(value);
    update();
}

void DatabaseControlButton::paintEvent(QPaintEvent*)
{
    // The ground is filled before p.scale because rect() is in widget pixels. After scaling,
    // drawing is in unzoomed points: a widget 112 pixels wide at scale 2 gives a box 56 wide, and
    // font and offsets keep their plain sizes. The division needs a scale above zero; sync passes
    // none below controlsMinScale.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The card's own ground under the control, so that the painted card does not show twice.
    p.fillRect(rect(), Theme::resolve(Theme::card(), this));
    p.scale(m_scale, m_scale);
    const QRectF box(0, 0, width() / m_scale, height() / m_scale);
    const QColor text = Theme::resolve(isEnabled() ? Theme::text() : Theme::text3(), this);
    const QColor text2 = Theme::resolve(Theme::text2(), this);
    const QFont f = pointFont(12);
    const QFontMetricsF metrics(f);
    p.setFont(f);
    if (m_look == Look::button) {
        // The symbol takes the first 14 points and the label starts at 18. DatabaseCardLayout.cpp
        // reserves the same 18 when it measures a button, so a change here has to be made there
        // too, or labels get elided.
        SymbolIcon::paint(p, QRectF(box.left(), box.top(), 14, box.height()), m_symbol, text, 12);
        p.setPen(text);
        p.drawText(box.adjusted(18, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   metrics.elidedText(this->text(), Qt::ElideRight, std::max(0.0, box.width() - 18)));
    } else {
        // A one-point pen is centred on its path, so the half-point inset keeps the whole outline
        // inside the widget instead of clipping its outer half.
        const QRectF frame = box.adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(Theme::resolve(Theme::line(), this), 1));
        p.setBrush(isDown() ? Theme::resolve(Theme::line(), this) : QColor(Qt::transparent));
        p.drawRoundedRect(frame, 6, 6);
        const double titleWidth = metrics.horizontalAdvance(this->text()) + 8;
        p.setPen(text2);
        p.drawText(QRectF(8, 0, titleWidth, box.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   this->text());
        // The value gets what the title and the chevron leave. In a box 160 wide with a title 12
        // wide, titleWidth is 20, the value starts at 28 and is 110 wide, ending at 138, just
        // before the chevron at 140. A narrow box gives width 0, not a negative one.
        const QRectF value(8 + titleWidth, 0, std::max(0.0, box.width() - 8 - titleWidth - 22), box.height());
        p.setPen(text);
        p.drawText(value, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   metrics.elidedText(m_value, Qt::ElideRight, value.width()));
        SymbolIcon::paint(p, QRectF(box.width() - 20, 0, 14, box.height()), QStringLiteral("chevron.down"), text2, 10);
    }
    if (hasFocus()) {
        p.setPen(QPen(Theme::resolve(Theme::selection(), this), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 5, 5);
    }
}

DatabaseCardControls::DatabaseCardControls(BoardModel& board, QWidget& canvas)
    : m_board(board), m_canvas(canvas), m_cards(DatabaseCards::of(board))
{
    // Whatever changes, the answer is one full pass, so no signal needs its own partial update.
    // The list of signals below deduces a single type, so a signal with another signature needs a
    // connect of its own.
    const auto later = [this] { sync(); };
    for (auto signal : {&BoardModel::boardChanged, &BoardModel::orderedIDsChanged, &BoardModel::viewportChanged,
                        &BoardModel::canvasSizeChanged, &BoardModel::statesChanged})
        connect(&board, signal, this, later);
    connect(&m_cards, &DatabaseCards::cardChanged, this, later);
    sync();
}

DatabaseCardControls::~DatabaseCardControls()
{
    // The buttons are children of the canvas, not of this object, and would stay on it if they
    // were not dropped here. Buttons the canvas has already destroyed read as null through their
    // QPointer and are skipped.
    for (Controls& c : m_controls)
        drop(c);
}

// Returns the card's controls, building them on first use. The reference points into m_controls,
// so don't hold it across a later insertion or removal.
DatabaseCardControls::Controls& DatabaseCardControls::make(const QUuid& nodeID)
{
    auto found = m_controls.find(nodeID);
    if (found != m_controls.end())
        return *found;
    Controls c;
    using Look = DatabaseControlButton::Look;
    c.rows = new DatabaseControlButton(Look::picker, QString(), UIText::l(QStringLiteral("行")), &m_canvas);
    c.rows->setObjectName(QStringLiteral("database.rows"));
    c.columns = new DatabaseControlButton(Look::picker, QString(), UIText::l(QStringLiteral("列")), &m_canvas);
    c.columns->setObjectName(QStringLiteral("database.columns"));
    c.fields = new DatabaseControlButton(Look::button, QStringLiteral("slider.horizontal.3"),
                                         UIText::l(QStringLiteral("属性")), &m_canvas);
    c.fields->setObjectName(QStringLiteral("database.fields"));
    c.add = new DatabaseControlButton(Look::button, QStringLiteral("plus"), UIText::l(QStringLiteral("追加")), &m_canvas);
    c.add->setObjectName(QStringLiteral("database.add"));
    // The handlers capture the node's id by value and look everything up again on the click, so
    // they hold no pointer to a node or to a Controls entry that may have moved since.
    connect(c.rows, &QAbstractButton::clicked, this, [this, nodeID] { showGrouping(nodeID, true); });
    connect(c.columns, &QAbstractButton::clicked, this, [this, nodeID] { showGrouping(nodeID, false); });
    connect(c.fields, &QAbstractButton::clicked, this, [this, nodeID] { toggleFields(nodeID); });
    // The view is a temporary built for this one click. The cardChanged that follows leads back to
    // sync through the connection made in the constructor.
    connect(c.add, &QAbstractButton::clicked, this, [this, nodeID] {
        DatabaseView(m_board, nodeID, m_cards.editState(nodeID)).add();
        emit m_cards.cardChanged(nodeID);
    });
    // Under the canvas's other controls and editors.
    for (QWidget* w : {static_cast<QWidget*>(c.rows), static_cast<QWidget*>(c.columns),
                       static_cast<QWidget*>(c.fields), static_cast<QWidget*>(c.add)})
        w->lower();
    return *m_controls.insert(nodeID, c);
}

void DatabaseCardControls::drop(Controls& c)
{
    if (c.popover) {
        // The entry is cleared and the popover disconnected from this object before close(),
        // because the closed handler would otherwise run in the middle of the drop, reset the
        // configuring flag and emit cardChanged.
        Popover* popover = c.popover;
        c.popover.clear();
        disconnect(popover, nullptr, this, nullptr);
        popover->close();
        popover->deleteLater();
    }
    // deleteLater rather than delete: a drop can be reached from a button's own click, through
    // cardChanged and sync, and that button must outlive its handler.
    for (QPointer<DatabaseControlButton>* w : {&c.rows, &c.columns, &c.fields, &c.add})
        if (*w)
            (*w)->deleteLater();
    c = {};
}

DatabaseControlButton* DatabaseCardControls::addButton(const QUuid& nodeID) const
{
    const auto found = m_controls.constFind(nodeID);
    return found == m_controls.cend() ? nullptr : found->add.data();
}

DatabaseControlButton* DatabaseCardControls::fieldsButton(const QUuid& nodeID) const
{
    const auto found = m_controls.constFind(nodeID);
    return found == m_controls.cend() ? nullptr : found->fields.data();
}

DatabaseControlButton* DatabaseCardControls::groupingPicker(const QUuid& nodeID, bool rows) const
{
    const auto found = m_controls.constFind(nodeID);
    return found == m_controls.cend() ? nullptr : (rows ? found->rows : found->columns).data();
}

DatabaseSchemaEditor* DatabaseCardControls::schemaEditor(const QUuid& nodeID) const
{
    const auto found = m_controls.constFind(nodeID);
    // The popover is tested first, so an editor that still exists after its popover was let go is
    // not handed out.
    return found == m_controls.cend() || !found->popover ? nullptr : found->editor.data();
}

void DatabaseCardControls::sync()
{
    // A nested call would insert into or erase from m_controls while the loops below hold
    // references and iterators into it. Calls that arrive during a pass are dropped, not queued.
    if (m_syncing)
        return;
    m_syncing = true;
    const Board& b = m_board.board();
    const CanvasViewport viewport = m_board.viewport();
    const double scale = viewport.scale;
    const QRectF canvas(0, 0, m_canvas.width(), m_canvas.height());
    IdSet shown;
    // At a smaller zoom the loop is skipped and shown stays empty, so the sweep at the end removes
    // the controls of every card.
    if (scale >= controlsMinScale) {
        for (const BoardNode& node : b.nodes) {
            if (node.kind != NodeKind::database)
                continue;
            const NodeState* state = m_board.state(node.id);
            const std::optional<QUuid> dbID = databaseID(node.props);
            const BoardDatabase* db = dbID ? b.database(*dbID) : nullptr;
            if (!state || !db)
                continue;
            const Rect frame = state->displayFrame().standardized();
            const Point topLeft = viewport.toScreen(frame.origin);
            const QRectF onScreen(topLeft.x, topLeft.y, frame.size.width * scale, frame.size.height * scale);
            // A card outside the canvas is left out of shown, so its buttons are deleted, not
            // merely hidden, and built again when it comes back.
            if (!onScreen.intersects(canvas))
                continue;
            const bool lanes = databaseView(node.props) == u"lanes";
            // The card's own layout calls the same function, which keeps the widgets on the places
            // reserved for them. Its boxes are in card points, measured from the frame's top left
            // corner.
            const DatabaseCardLayout::ControlsRow row = DatabaseCardLayout::controlsRow(frame.size.width, lanes);
            // Only a card tall enough to hold its controls row shows it.
            if (row.controls.maxY() > frame.size.height - DatabaseCardLayout::footerHeight)
                continue;
            shown.insert(node.id);
            Controls& c = make(node.id);
            const bool locked = m_cards.locked(*dbID);
            // Turns a box in card points into whole canvas pixels: the position is rounded down,
            // the size up, and a side is at least 1. A 24-point height at scale 0.3 is 7.2 and
            // becomes 8.
            const auto place = [&](DatabaseControlButton* w, const Rect& box, bool visible) {
                if (!w)
                    return;
                const Point at = viewport.toScreen(Point{frame.origin.x + box.origin.x, frame.origin.y + box.origin.y});
                w->setGeometry(QRect(QPoint(int(std::floor(at.x)), int(std::floor(at.y))),
                                     QSize(std::max(1, int(std::ceil(box.size.width * scale))),
                                           std::max(1, int(std::ceil(box.size.height * scale))))));
                w->setScale(scale);
                w->setVisible(visible);
            };
            place(c.add, row.add, true);
            c.add->setEnabled(!locked);
            place(c.fields, row.fields, true);
            // The "none" label stands for three cases: the property is missing, it names no field
            // of this database, or that field is not a select.
            const auto picked = [&](const QString& key) {
                const DatabaseField* field = db->field(node.stringProp(key).value_or(QString()));
                return field && field->kind == DatabaseField::Kind::select ? field->name : UIText::l(QStringLiteral("なし"));
            };
            // The pickers exist in the table view as well but are hidden there, so switching the
            // view kind needs no rebuilding.
            place(c.rows, row.rows, lanes);
            place(c.columns, row.columns, lanes);
            c.rows->setValueText(picked(QStringLiteral("row_field")));
            c.columns->setValueText(picked(QStringLiteral("column_field")));
            c.rows->setEnabled(!locked);
            c.columns->setEnabled(!locked);
            // Comes last because the popover is anchored to the fields button, which has its place
            // and visibility by now.
            syncPopover(node.id, c);
        }
    }
    // Removes the controls of cards that did not qualify in this pass. The configuring flag has to
    // be reset here, since drop cuts off the closed handler that would do it; a flag left on would
    // reopen the popover when the card returns.
    for (auto it = m_controls.begin(); it != m_controls.end();) {
        if (!shown.contains(it.key())) {
            // A card gone from view closes its popover; the state says it is shut.
            if (m_cards.hasState(it.key()) && b.node(it.key()))
                m_cards.editState(it.key()).configuring = false;
            drop(*it);
            it = m_controls.erase(it);
        } else {
            ++it;
        }
    }
    m_syncing = false;
}

// Brings the popover in line with the configuring flag. Code that wants it open or shut changes
// the flag and emits cardChanged; the popover closing by itself is reported back by the handler
// below.
void DatabaseCardControls::syncPopover(const QUuid& nodeID, Controls& c)
{
    const bool configuring = m_cards.state(nodeID).configuring;
    if (configuring && !c.popover) {
        auto* editor = new DatabaseSchemaEditor(m_board, m_cards, nodeID);
        auto* popover = new Popover(editor, &m_canvas);
        popover->setObjectName(QStringLiteral("database.schemaPopover"));
        c.editor = editor;
        c.popover = popover;
        // The entry is cleared only if it still holds this very popover, so a late signal from an
        // old one cannot wipe a newer one. The flag is reset, and cardChanged emitted, only if it
        // was still on; a close that began with the flag going off emits nothing more.
        connect(popover, &Popover::closed, this, [this, nodeID, popover] {
            auto found = m_controls.find(nodeID);
            if (found != m_controls.end() && found->popover == popover) {
                found->popover.clear();
                found->editor.clear();
            }
            popover->deleteLater();
            if (m_board.board().node(nodeID) && m_cards.state(nodeID).configuring) {
                m_cards.editState(nodeID).configuring = false;
                emit m_cards.cardChanged(nodeID);
            }
        });
        // Opens the popover again on the same button when the editor's content changes. The
        // visibility test keeps a change that arrives after closing from bringing it back.
        connect(editor, &DatabaseSchemaEditor::contentChanged, popover, [this, nodeID, popover] {
            auto found = m_controls.find(nodeID);
            if (found != m_controls.end() && found->fields && popover->isVisible())
                popover->open(found->fields, Popover::Edge::bottom);
        });
        popover->open(c.fields, Popover::Edge::bottom);
    } else if (!configuring && c.popover) {
        c.popover->close();
    }
}

void DatabaseCardControls::toggleFields(const QUuid& nodeID)
{
    // The flag is flipped before the signal, because sync reads it while the signal is being
    // handled.
    DatabaseCardState& state = m_cards.editState(nodeID);
    state.configuring = !state.configuring;
    emit m_cards.cardChanged(nodeID);
}

void DatabaseCardControls::showGrouping(const QUuid& nodeID, bool rows)
{
    DatabaseView view(m_board, nodeID, m_cards.editState(nodeID));
    const BoardDatabase* db = view.database();
    const BoardNode* node = view.node();
    const auto found = m_controls.constFind(nodeID);
    if (!db || !node || view.locked() || found == m_controls.cend())
        return;
    DatabaseControlButton* anchor = rows ? found->rows : found->columns;
    const QString key = rows ? QStringLiteral("row_field") : QStringLiteral("column_field");
    const QString current = node->stringProp(key).value_or(QString());
    QList<PopUpItem> items;
    // The menu's actions capture these pointers and the id, not the local view, which is gone once
    // this function returns. On a choice they check that the node still exists and build a fresh
    // view.
    BoardModel* board = &m_board;
    DatabaseCards* cards = &m_cards;
    for (const auto& option : DatabaseView::groupingOptions(*db)) {
        const QString value = option.second;
        items.append(PopUpItem::action(option.first, value == current, false, [board, cards, nodeID, key, value] {
            if (!board->board().node(nodeID))
                return;
            DatabaseView(*board, nodeID, cards->editState(nodeID)).chooseGrouping(key, value);
            emit cards->cardChanged(nodeID);
        }));
    }
    // The menu opens at the button's lower left corner, or at the cursor if the button no longer
    // exists.
    PopUpMenu::show(items, anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos());
}

} // namespace wexly

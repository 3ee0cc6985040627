// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sessions/SessionTabs.h"

#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/SessionRecords.h"
#include "models/sessions/SessionsModel.h"
#include "services/localization/UIText.h"
#include "ui/design/AccessibleTraits.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/design/Transition.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/sessions/SessionMotion.h"
#include "ui/sessions/SessionsPanelView.h"
#include "ui/sessions/SessionsPieces.h"

#include <QtCore/QTextBoundaryFinder>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QWindow>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QWidgetAction>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// A session that waits counts as busy like one that runs; the tab shows its dot for both.
bool busy(SessionState state) { return state == SessionState::running || state == SessionState::waiting; }

// Down and Up in the search field move the marked row among those shown.
class ListSearchKeys final : public QObject {
public:
    // The filter sits on the search field but acts on the list, so the list has to live as long as
    // the field. Both are children of the same box.
    ListSearchKeys(QListWidget* rows, QObject* parent) : QObject(parent), m_rows(rows) {}

protected:
    // Down and Up are swallowed even when there is no further row to go to. Every other key goes
    // on to the field, so typing and Return work as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Down && key != Qt::Key_Up)
            return QObject::eventFilter(watched, event);
        // Hidden rows are stepped over: with rows 1 and 2 of five hidden, Down from row 0 lands on
        // row 3. With no shown row in that direction the mark stays. From -1, no row marked, Down
        // begins at row 0 and Up finds nothing.
        const int step = key == Qt::Key_Down ? 1 : -1;
        int at = m_rows->currentRow();
        for (int i = at + step; i >= 0 && i < m_rows->count(); i += step)
            if (!m_rows->item(i)->isHidden()) {
                at = i;
                break;
            }
        if (at >= 0 && at < m_rows->count()) {
            m_rows->setCurrentRow(at);
            m_rows->scrollToItem(m_rows->item(at));
        }
        return true;
    }

private:
    QListWidget* m_rows;
};

// The strip's content reports its width whenever its layout changes it.
class StripContent : public QWidget {
public:
    explicit StripContent(std::function<void()> resized) : m_resized(std::move(resized)) {}

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // The base class goes first; the callback then measures the strip with the new size in
        // place.
        QWidget::resizeEvent(event);
        m_resized();
    }

private:
    std::function<void()> m_resized;
};

// A gradient 18 points wide from the panel's ground, over the strip's edge.
class EdgeFade : public QWidget {
public:
    EdgeFade(bool left, QWidget* parent) : QWidget(parent), m_left(left)
    {
        // The fade lies over the tabs at the edge, and clicks must still reach them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(left ? QStringLiteral("sessions.fadeLeft") : QStringLiteral("sessions.fadeRight"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QColor ground = Theme::resolve(Theme::panelSolid(), this);
        // The same colour with no opacity, rather than a plain transparent black, which would
        // darken the middle of the gradient.
        QColor clear = ground;
        clear.setAlpha(0);
        QLinearGradient gradient(0, 0, width(), 0);
        // The solid end is at the outer edge: the left one for the left fade, the right one for
        // the right.
        gradient.setColorAt(0, m_left ? ground : clear);
        gradient.setColorAt(1, m_left ? clear : ground);
        p.fillRect(rect(), gradient);
    }

private:
    bool m_left;
};

Button* squareButton(const QString& symbol, double size, QFont::Weight weight, QWidget* parent)
{
    auto* button = new Button(parent);
    button->setButtonStyle(std::make_shared<HoverButtonStyle>());
    button->setSymbol(symbol);
    button->setLabelFont(Theme::font(size, weight));
    button->setLabelColor(Theme::text2());
    button->setShapeSize(QSizeF(24, 24));
    return button;
}

} // namespace

// ---- rules

QString SessionTabsRow::tabTitle(const QString& name)
{
    // Counts whole graphemes, so an emoji or a letter with combining marks made of several code
    // units isn't cut in two.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    // Collects the end of each grapheme and stops at the thirteenth, which is enough to know that
    // the name is too long, whatever its length.
    QList<qsizetype> ends;
    while (finder.toNextBoundary() >= 0 && ends.size() <= 12)
        ends.append(finder.position());
    if (ends.size() <= 12)
        return name;
    // ends[10] is the end of the eleventh grapheme, so a shortened title is eleven graphemes and
    // the ellipsis. A name of 12 letters stays whole; one of 13 shows its first 11.
    return name.left(ends[10]) + QStringLiteral("…");
}

QString SessionTabsRow::tabHoverName(const Session& session)
{
    // The full name, unlike the tab's shortened title. The list menu uses the same text, so its
    // search also finds sessions by their state.
    const QString state = SessionsModel::stateText(session);
    return state.isEmpty() ? session.name : session.name + QStringLiteral(" · ") + state;
}

// Keeps back room for the buttons beside the strip, more from two sessions on, when the list
// button shows. A row of 300 with three sessions offers 246; one of 80 offers 44 rather than 26,
// which is also the least width of a tab.
double SessionTabsRow::offeredWidth(double rowWidth, int sessions) { return std::max(rowWidth - (sessions < 2 ? 30 : 54), 44.0); }

double SessionTabsRow::stripWidth(double available, double contentWidth)
{
    // The strip is no wider than its tabs, so the buttons follow the last one: with 246 available,
    // tabs of 120 give 120 and tabs of 400 give 246. A content width of 0 takes all that is
    // available.
    return contentWidth > 0 ? std::min(available, contentWidth) : available;
}

SessionTabsRow::Fades SessionTabsRow::fades(double contentWidth, double available, double scrollX, double viewWidth)
{
    // The small margins keep rounding from showing a fade. With content of 400 in a view of 246,
    // offset 0 fades only the right, 100 fades both and 154, the end, only the left.
    const bool overflow = contentWidth > available + 0.5;
    return {overflow && scrollX > 1, overflow && scrollX + viewWidth < contentWidth - 1};
}

// ---- the row

SessionTabsRow::SessionTabsRow(SessionsPanelView& panel, QWidget* parent)
    : QWidget(parent), m_panel(panel), m_scrollMove(std::make_unique<Transition>(1, [this] { scrollFrame(); }))
{
    setObjectName(QStringLiteral("sessions.tabsRow"));
    m_row = new QHBoxLayout(this);
    // measure() reads the right margin back from the layout and takes it off the row's width, so a
    // change here carries over.
    m_row->setContentsMargins(0, 0, 34, 0);
    m_row->setSpacing(2);

    // Stands in the strip's place while there is no session to list; rebuild() shows one or the
    // other.
    m_placeholder = new PanelBox(this);
    m_placeholder->setObjectName(QStringLiteral("sessions.placeholderTab"));
    static_cast<PanelBox*>(m_placeholder)->setFill(Theme::ink().withOpacity(0.08));
    static_cast<PanelBox*>(m_placeholder)->setRadius(6);
    auto* placeholderRow = new QHBoxLayout(m_placeholder);
    placeholderRow->setContentsMargins(9, 0, 9, 0);
    placeholderRow->addWidget(SessionsPieces::label(UIText::l(QStringLiteral("新しいセッション")), 11.5, Theme::text(),
                                                    m_placeholder, QFont::Medium));
    m_placeholder->setFixedHeight(26);
    m_row->addWidget(m_placeholder);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sessions.strip"));
    m_scroll->setAccessibleName(UIText::l(QStringLiteral("セッション")));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The bar is hidden but still holds the strip's offset: the scrolling, the fades and rebuild()
    // all read it or set it.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_scroll->setFixedHeight(30);
    // The tabs change width on their own, for instance when a close button appears, and the strip
    // has to be measured again each time.
    m_content = new StripContent([this] { measure(); });
    AccessibleTraits::setRole(m_content, QAccessible::PageTabList);
    m_content->setAutoFillBackground(false);
    m_contentRow = new QHBoxLayout(m_content);
    m_contentRow->setContentsMargins(0, 0, 0, 0);
    m_contentRow->setSpacing(2);
    // Makes the content take its layout's size whenever that changes, which is what sends the
    // resize events measure() relies on.
    m_contentRow->setSizeConstraint(QLayout::SetFixedSize);
    m_scroll->setWidget(m_content);
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { measure(); });
    // Children of the scroll area, not of its content, so the fades stay at the edges while the
    // tabs move under them.
    m_fadeLeft = new EdgeFade(true, m_scroll);
    m_fadeRight = new EdgeFade(false, m_scroll);
    m_row->addWidget(m_scroll);

    m_listButton = squareButton(QStringLiteral("chevron.down"), 9, QFont::DemiBold, this);
    m_listButton->setObjectName(QStringLiteral("sessions.list"));
    // The menu is built anew on each click from the sessions of that moment and deletes itself
    // when it closes.
    connect(m_listButton, &QAbstractButton::clicked, this, [this] {
        QMenu* menu = makeListMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_listButton->mapToGlobal(QPoint(0, m_listButton->height())));
    });
    m_row->addWidget(m_listButton);

    m_newButton = squareButton(QStringLiteral("plus"), 11, QFont::Normal, this);
    m_newButton->setObjectName(QStringLiteral("sessions.new"));
    HoverName::install(m_newButton, UIText::l(QStringLiteral("新しいセッション")), HoverName::Edge::top);
    connect(m_newButton, &QAbstractButton::clicked, this, [this] {
        ProjectModel& model = m_panel.model();
        // The new session is tied to the board that is open; without one it gets no board.
        std::optional<QUuid> board;
        if (const BoardModel* boardModel = model.boards().boardModel())
            board = boardModel->board().id;
        model.sessions().newSession(std::nullopt, board);
        // A new id each time makes every click a different request, even when the last one was
        // never cleared.
        model.sessions().setFocusRequest(QUuid::createUuid());
    });
    m_row->addWidget(m_newButton);
    m_row->addStretch(1);

    SessionsModel& sessions = m_panel.model().sessions();
    // Both signals end in sync(), which drops those that change nothing on the tabs. The call
    // below fills the row for the first time.
    connect(&sessions, &SessionsModel::sessionsChanged, this, &SessionTabsRow::sync);
    connect(&sessions, &SessionsModel::currentSessionIDChanged, this, &SessionTabsRow::sync);
    sync();
}

SessionTabsRow::~SessionTabsRow() = default;

QMessageBox* SessionTabsRow::confirmDeleteAll() const { return m_confirm; }

// The row holds the hovered id, not the tabs, so at most one tab is hovered and the hover outlives
// a rebuild that replaces the tab under the pointer.
void SessionTabsRow::setHoveredTab(const std::optional<QUuid>& id)
{
    if (m_hoveredTab == id)
        return;
    m_hoveredTab = id;
    for (SessionTab* tab : m_tabViews)
        tab->setHovered(m_hoveredTab == tab->sessionID());
}

void SessionTabsRow::sync()
{
    const SessionsModel& sessions = m_panel.model().sessions();
    const QList<Session> listed = SessionsPanelView::agentSessions(sessions.sessions());
    // Streamed pieces change the sessions often; the tabs only when what they show changes.
    QString signature = sessions.currentSessionID() ? sessions.currentSessionID()->toString() : QString();
    // The control characters keep sessions and fields apart, so text that shifts from one field to
    // the next can't give the same signature. Messages count only as none or some, so a growing
    // conversation doesn't rebuild the row.
    for (const Session& session : listed)
        signature += QLatin1Char('\x1e') + session.id.toString() + QLatin1Char('\x1f') + session.name + QLatin1Char('\x1f') +
                     QString::number(int(session.state)) + QLatin1Char('\x1f') + SessionsModel::stateText(session) +
                     (session.messages.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
    if (signature == m_signature)
        return;
    m_signature = signature;
    rebuild();
}

// Replaces all tabs instead of updating them: a tab is built for one state of its session. Called
// only from sync(), once the signature has changed.
void SessionTabsRow::rebuild()
{
    const SessionsModel& sessions = m_panel.model().sessions();
    const QList<Session> listed = SessionsPanelView::agentSessions(sessions.sessions());
    // The strip keeps its offset through the rebuild (emptied, it would start over at 0).
    QScrollBar* bar = m_scroll->horizontalScrollBar();
    // Read before the tabs are taken out, since the bar's range shrinks with the content.
    const int offset = bar->value();
    // A tab may be in its own click handler: out of the row now, deleted afterwards.
    for (SessionTab* tab : m_tabViews) {
        m_contentRow->removeWidget(tab);
        tab->hide();
        tab->deleteLater();
    }
    m_tabViews.clear();
    for (const Session& session : listed) {
        auto* tab = new SessionTab(session, sessions.currentSessionID() == session.id, m_panel, *this, m_content);
        // Gives the hover back to the tab that replaces the one under the pointer, without waiting
        // for an enter event.
        tab->setHovered(m_hoveredTab == session.id);
        m_contentRow->addWidget(tab);
        // Shown now, not after this update: the strip's width counts it at once.
        tab->show();
        m_tabViews.append(tab);
    }
    m_placeholder->setVisible(listed.isEmpty());
    m_scroll->setVisible(!listed.isEmpty());
    // The same limit of two sessions as in offeredWidth(); change them together, or the strip
    // leaves too much or too little room.
    m_listButton->setVisible(listed.size() >= 2);
    HoverName::install(m_listButton, UIText::l(QStringLiteral("すべてのセッション（%lld）"), {qint64(listed.size())}),
                       HoverName::Edge::top);
    // The content needs its new width before the offset is put back, because the bar limits a
    // value to its range.
    m_content->adjustSize();
    bar->setValue(offset);

    // Called directly as well, because content that keeps its size sends no resize event.
    measure();
    // Only a session more or fewer, or another current one, scrolls the strip. A new name or state
    // leaves it where the user put it.
    if (listed.size() != m_lastCount || sessions.currentSessionID() != m_lastCurrent) {
        m_lastCount = listed.size();
        m_lastCurrent = sessions.currentSessionID();
        // After this update, when a tab made in it exists and has its place.
        QMetaObject::invokeMethod(this, &SessionTabsRow::scrollToCurrent, Qt::QueuedConnection);
    }
}

// Sizes the strip and updates the fades from the tabs' present widths. It runs on a resize of the
// row or the content, on each scroll step and after a rebuild.
void SessionTabsRow::measure()
{
    const int count = int(m_tabViews.size());
    const double available = offeredWidth(width() - m_row->contentsMargins().right(), count);
    // The size hint rather than the width, as it already counts tabs that the layout hasn't placed
    // yet.
    m_contentWidth = m_content->sizeHint().width();
    const double strip = stripWidth(available, m_contentWidth);
    // Set only when the whole number differs. Setting it can resize the strip and lead back here,
    // and the check ends that round.
    if (int(strip) != m_scroll->width())
        m_scroll->setFixedWidth(int(strip));
    // Read after the strip has its width, since a new width can move the offset.
    m_scrollX = m_scroll->horizontalScrollBar()->value();
    m_viewWidth = m_scroll->viewport()->width();
    m_fades = fades(m_contentWidth, available, m_scrollX, m_viewWidth);
    m_fadeLeft->setGeometry(0, 0, 18, m_scroll->height());
    m_fadeRight->setGeometry(m_scroll->width() - 18, 0, 18, m_scroll->height());
    m_fadeLeft->setVisible(m_fades.left);
    m_fadeRight->setVisible(m_fades.right);
    // Lifts the fades above the strip's viewport, which would otherwise cover them.
    m_fadeLeft->raise();
    m_fadeRight->raise();
}

void SessionTabsRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    measure();
}

void SessionTabsRow::mousePressEvent(QMouseEvent* event)
{
    // A left press on the row's empty space moves the window; other buttons keep their menus.
    if (QWindow* handle = event->button() == Qt::LeftButton ? window()->windowHandle() : nullptr)
        handle->startSystemMove();
    // A press on a tab doesn't come here, because the tab's own handler keeps it.
    QWidget::mousePressEvent(event);
}

// Brings the current tab into view with the shortest move, and does nothing when it is fully
// visible or there is no current session.
void SessionTabsRow::scrollToCurrent()
{
    const std::optional<QUuid>& current = m_panel.model().sessions().currentSessionID();
    if (!current)
        return;
    for (SessionTab* tab : m_tabViews) {
        if (tab->sessionID() != *current)
            continue;
        QScrollBar* bar = m_scroll->horizontalScrollBar();
        // A scroll under way stops where it is.
        m_scrollFrom = m_scrollTo = bar->value();
        // Jumping may call scrollFrame(), so both ends were set to the present offset first and
        // the strip doesn't move.
        m_scrollMove->jumpTo(1);
        const int left = tab->x();
        const int right = tab->x() + tab->width();
        // With a view of 246 at offset 0, a tab from 260 to 340 gives 340 - 246 = 94, its right
        // edge just in view. A tab that begins left of the view gives its own left edge.
        int target = bar->value();
        if (left < target)
            target = left;
        else if (right > target + m_scroll->viewport()->width())
            target = right - m_scroll->viewport()->width();
        if (target == bar->value())
            return;
        // m_scrollFrom still holds the offset the move begins at; only the end changes.
        m_scrollTo = target;
        if (!SessionMotion::animates()) {
            bar->setValue(target);
            return;
        }
        // Back to 0 without a move, then on to 1: scrollFrame() turns that share into an offset.
        m_scrollMove->jumpTo(0);
        m_scrollMove->animateTo(1, Curve::easeOut(0.2));
        return;
    }
}

void SessionTabsRow::scrollFrame()
{
    const double share = m_scrollMove->value();
    // From 0 to 94, a share of 0.5 gives offset 47. Setting the bar also calls measure(), so the
    // fades follow the move.
    m_scroll->horizontalScrollBar()->setValue(int(std::lround(m_scrollFrom + (m_scrollTo - m_scrollFrom) * share)));
}

QMenu* SessionTabsRow::makeListMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("sessions.listMenu"));
    SessionsModel& sessions = m_panel.model().sessions();
    const QList<Session> listed = SessionsPanelView::agentSessions(sessions.sessions());
    bool anyMessage = false;
    const QIcon check = SymbolIcon::icon(QStringLiteral("checkmark"), Theme::resolve(Theme::text(), this), 11);
    // Up to plainListMost sessions are plain menu entries; more get the search field and the
    // scrolling list.
    if (listed.size() <= plainListMost) {
        for (const Session& session : listed) {
            anyMessage = anyMessage || !session.messages.isEmpty();
            QAction* item = menu->addAction(tabHoverName(session));
            if (sessions.currentSessionID() == session.id)
                item->setIcon(check);
            const QUuid id = session.id;
            connect(item, &QAction::triggered, this, [this, id] { m_panel.model().sessions().setCurrentSessionID(id); });
        }
    } else {
        for (const Session& session : listed)
            anyMessage = anyMessage || !session.messages.isEmpty();
        menu->addAction(makeListSearch(listed, check, menu));
    }
    menu->addSeparator();
    QAction* removeAll = menu->addAction(UIText::l(QStringLiteral("すべてのセッションを削除…")));
    removeAll->setObjectName(QStringLiteral("sessions.deleteAll"));
    // Enabled only when at least one listed session has a message.
    removeAll->setEnabled(anyMessage);
    // Queued, so that the menu is done with the click before the dialog opens.
    connect(removeAll, &QAction::triggered, this, [this] { QMetaObject::invokeMethod(this, &SessionTabsRow::askDeleteAll, Qt::QueuedConnection); });
    return menu;
}

// Builds the search field and the list as one menu entry. The action belongs to the menu and the
// box to the action, so all of it goes when the menu does.
QWidgetAction* SessionTabsRow::makeListSearch(const QList<Session>& listed, const QIcon& check, QMenu* menu)
{
    auto* box = new QWidget(menu);
    box->setObjectName(QStringLiteral("sessions.listBox"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(4);
    auto* field = new QLineEdit(box);
    field->setObjectName(QStringLiteral("sessions.listSearch"));
    field->setPlaceholderText(UIText::l(QStringLiteral("セッションを探す")));
    field->setAccessibleName(field->placeholderText());
    field->setClearButtonEnabled(true);
    column->addWidget(field);
    auto* rows = new QListWidget(box);
    rows->setObjectName(QStringLiteral("sessions.listRows"));
    rows->setFrameShape(QFrame::NoFrame);
    rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows->setUniformItemSizes(true);
    rows->setTextElideMode(Qt::ElideRight);
    const std::optional<QUuid>& current = m_panel.model().sessions().currentSessionID();
    QListWidgetItem* currentRow = nullptr;
    for (const Session& session : listed) {
        auto* row = new QListWidgetItem(tabHoverName(session), rows);
        // The row carries the session's id, as two sessions may show the same text.
        row->setData(Qt::UserRole, session.id);
        if (current == session.id) {
            row->setIcon(check);
            currentRow = row;
        }
    }
    // A bounded height whatever the number of sessions; the rest scrolls.
    const int rowHeight = std::max(18, rows->sizeHintForRow(0));
    // The height is the same for any number of sessions and while a search hides rows, so the open
    // menu doesn't change size.
    rows->setFixedHeight(rowHeight * listRowsShown + 2 * rows->frameWidth());
    rows->setMinimumWidth(260);
    column->addWidget(rows);
    if (currentRow) {
        rows->setCurrentItem(currentRow);
        rows->scrollToItem(currentRow, QAbstractItemView::PositionAtCenter);
    }

    // The rows' handlers go through this pointer, which turns null if the menu is deleted before
    // them.
    const QPointer<QMenu> closing(menu);
    const auto choose = [this, closing](const QListWidgetItem* row) {
        // There is no marked row when nothing matches the search, and Return then chooses nothing.
        if (!row || row->isHidden())
            return;
        // Read before the menu closes, because the row belongs to it.
        const QUuid id = row->data(Qt::UserRole).toUuid();
        if (closing)
            closing->close();
        m_panel.model().sessions().setCurrentSessionID(id);
    };
    // On some platforms one click both clicks and activates a row; choosing twice only sets the
    // same session again.
    connect(rows, &QListWidget::itemClicked, this, choose);
    connect(rows, &QListWidget::itemActivated, this, choose);
    connect(field, &QLineEdit::textChanged, rows, [rows](const QString& text) {
        // Spaces around the text don't count, nor does case: " plan " finds "Sprint Plan". Rows
        // are hidden rather than removed, so clearing the field brings them all back in order.
        const QString wanted = text.trimmed();
        QListWidgetItem* first = nullptr;
        for (int i = 0; i < rows->count(); ++i) {
            QListWidgetItem* row = rows->item(i);
            const bool shown = wanted.isEmpty() || row->text().contains(wanted, Qt::CaseInsensitive);
            row->setHidden(!shown);
            if (shown && !first)
                first = row;
        }
        // Marks the first match, so Return can choose it right after typing. With no match this
        // clears the mark.
        rows->setCurrentItem(first);
        if (first)
            rows->scrollToItem(first);
    });
    // Return chooses the row marked; Down and Up move the mark without leaving the field.
    connect(field, &QLineEdit::returnPressed, rows, [rows, choose] { choose(rows->currentItem()); });
    field->installEventFilter(new ListSearchKeys(rows, field));

    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(box);
    // The field takes the keys as soon as the menu shows.
    connect(menu, &QMenu::aboutToShow, field, [field] { QMetaObject::invokeMethod(field, [field] { field->setFocus(); }, Qt::QueuedConnection); });
    return action;
}

void SessionTabsRow::askDeleteAll()
{
    // Removes a dialog left from an earlier request, so that no more than one asks at a time.
    delete m_confirm;
    auto* box = new QMessageBox(QMessageBox::Warning, UIText::l(QStringLiteral("このプロジェクトのセッションをすべて削除しますか？")),
                                UIText::l(QStringLiteral("このプロジェクトのセッションをすべて削除しますか？")),
                                QMessageBox::Cancel, this);
    m_confirm = box;
    box->setObjectName(QStringLiteral("sessions.confirmDeleteAll"));
    box->setInformativeText(UIText::l(QStringLiteral("削除したセッションは元に戻せません。ボードとファイルはそのまま残ります。")));
    QPushButton* remove = box->addButton(UIText::l(QStringLiteral("すべて削除")), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("sessions.deleteAllConfirm"));
    connect(box, &QMessageBox::finished, this, [this, box, remove] {
        // Asks which button was clicked instead of reading the result code. Cancel, Escape and
        // closing the dialog all leave the sessions as they are.
        const bool confirmed = box->clickedButton() == remove;
        box->deleteLater();
        if (confirmed)
            m_panel.model().sessionRecords().removeSavedSessions();
    });
    // Returns at once; the deletion, if confirmed, happens in the handler above.
    box->open();
}

// ---- one tab

SessionTab::SessionTab(const Session& session, bool current, SessionsPanelView& panel, SessionTabsRow& row, QWidget* parent)
    : QWidget(parent), m_id(session.id), m_current(current), m_busy(busy(session.state)), m_panel(panel), m_row(row)
{
    // Everything shown is taken from the session here and stays fixed, apart from the hover. A
    // change in the session reaches the screen through a new tab from rebuild().
    setObjectName(QStringLiteral("sessions.tab"));
    setAttribute(Qt::WA_Hover);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(9, 0, 9, 0);
    m_layout->setSpacing(5);
    if (m_busy) {
        auto* dot = new PanelBox(this);
        dot->setObjectName(QStringLiteral("sessions.tabDot"));
        dot->setCapsule(true);
        dot->setFill(Theme::stateColor(session.state));
        dot->setFixedSize(6, 6);
        m_layout->addWidget(dot);
    }
    m_title = SessionsPieces::label(SessionTabsRow::tabTitle(session.name), 11.5, current ? Theme::text() : Theme::text2(), this,
                                    current ? QFont::Medium : QFont::Normal);
    m_title->setObjectName(QStringLiteral("sessions.tabTitle"));
    m_layout->addWidget(m_title);
    m_close = new Button(this);
    m_close->setObjectName(QStringLiteral("sessions.tabClose"));
    m_close->setButtonStyle(std::make_shared<HoverButtonStyle>());
    m_close->setSymbol(QStringLiteral("xmark"));
    m_close->setLabelFont(Theme::font(7.5, QFont::Bold));
    m_close->setLabelColor(Theme::text3());
    m_close->setShapeSize(QSizeF(14, 14));
    HoverName::install(m_close, UIText::l(QStringLiteral("閉じる")), HoverName::Edge::top);
    // A copy for the handlers below: the queued close runs after the click, when this tab may
    // already be gone. It uses the panel as its context for the same reason.
    const QUuid id = m_id;
    connect(m_close, &QAbstractButton::clicked, this, [&panel, id] {
        // Closing deletes this tab: leave its handler first.
        QMetaObject::invokeMethod(&panel, [&panel, id] { panel.model().sessions().close(id); }, Qt::QueuedConnection);
    });
    m_layout->addWidget(m_close);
    HoverName::install(this, SessionTabsRow::tabHoverName(session), HoverName::Edge::top);
    // Every tab's button is named "閉じる" on screen; a reader is told which tab it closes.
    m_close->setAccessibleName(UIText::l(QStringLiteral("「%@」を閉じる"), {session.name}));
    AccessibleTraits::setRole(this, QAccessible::PageTab);
    // Asked for when a reader wants it, from the state the tab was built with.
    AccessibleTraits::setSelected(this, [this] { return m_current; });
    // Gives a reader's press the same effect as a left click on the tab.
    AccessibleTraits::setPress(this, [&panel, id] { panel.model().sessions().setCurrentSessionID(id); });
    setFixedHeight(26);
    setMinimumWidth(44);
    // Sets the close button's first state, so the current tab shows it without being hovered.
    layoutClose();
}

QString SessionTab::title() const { return m_title->text(); }

// Called by the row, not by the tab's own events: enterEvent() reports to the row, which then
// tells each tab whether it is the hovered one.
void SessionTab::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    layoutClose();
    update();
}

void SessionTab::layoutClose()
{
    const bool shows = m_hovered || m_current;
    m_close->setVisible(shows);
    // The right margin shrinks from 9 to 4 when the button shows. The tab still changes width, and
    // the strip's content reports that to measure().
    m_layout->setContentsMargins(9, 0, shows ? 4 : 9, 0);
}

void SessionTab::paintEvent(QPaintEvent*)
{
    // Being current outweighs being hovered, and a tab that is neither draws no ground.
    const double opacity = m_current ? 0.08 : m_hovered ? 0.04 : 0;
    if (opacity == 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::resolve(Theme::ink().withOpacity(opacity), this));
    p.drawRoundedRect(QRectF(rect()), 6, 6);
}

void SessionTab::mousePressEvent(QMouseEvent* event)
{
    // The base handler isn't called, so the press stops here; passed on to the row it would begin
    // to move the window.
    if (event->button() == Qt::LeftButton)
        m_panel.model().sessions().setCurrentSessionID(m_id);
}

void SessionTab::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu works on this tab's session, which needn't be the current one; a right click
    // doesn't switch to it.
    QMenu* menu = m_panel.sessionActions(m_id, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void SessionTab::enterEvent(QEnterEvent*) { m_row.setHoveredTab(m_id); }

void SessionTab::leaveEvent(QEvent*)
{
    // Clears the hover only while it is still this tab's, so a leave that comes after another
    // tab's enter doesn't wipe the newer one.
    if (m_row.hoveredTab() == m_id)
        m_row.setHoveredTab(std::nullopt);
}

} // namespace wexly

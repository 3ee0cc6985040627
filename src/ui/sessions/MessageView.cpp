// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sessions/MessageView.h"

#include "domain/session/ModelNames.h"
#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/localization/UIText.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/Spinner.h"
#include "ui/design/Theme.h"
#include "ui/sessions/ReplyText.h"
#include "ui/sessions/SessionCards.h"
#include "ui/sessions/SessionMotion.h"
#include "ui/sessions/SessionsPanelView.h"
#include "ui/sessions/SessionsPieces.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

namespace wexly {

namespace {

using SessionsPieces::label;

// The order has to match the alternatives of ReplyItem's value variant, because kindOf() returns
// that variant's index and the switches below compare it with these names.
enum ItemKind { textItem, quietItem, rowItem, questionItem, permissionItem };

int kindOf(const ReplyItem& item) { return int(item.value.index()); }

// A group of rows that only looked: one header line with their summary, folding them away.
class QuietGroup final : public QWidget {
public:
    // Starts empty: no row or header exists until the first show(). The owner is kept by
    // reference, since the fold state lives in its toggled ids and clicks on the header are sent
    // back to it.
    QuietGroup(const QUuid& id, MessageView& owner, ProjectModel& model, QWidget* parent)
        : QWidget(parent), m_id(id), m_owner(owner), m_model(model)
    {
        setObjectName(QStringLiteral("sessions.quietGroup"));
        m_column = new QVBoxLayout(this);
        // A record of the reply: a rule along the leading edge, the rows 8 points in.
        m_column->setContentsMargins(8, 0, 0, 0);
        m_column->setSpacing(2);
    }
    // Brings the group to the given rows by the cheapest route: nothing when nothing differs, an
    // update in place when rows were only changed or added at the end, else a full rebuild.
    void show(const QList<ActionRow>& rows, bool live)
    {
        // The fold state is worked out anew on each call from the owner's toggled ids and the
        // setting, so m_folded is only a record of what was last drawn.
        const bool folded = MessageView::collapsed(rows.size(), m_owner.toggled().contains(m_id), m_model.settings().showsAllRecords());
        if (m_built && rows == m_rows && live == m_live && folded == m_folded)
            return;
        // True when the rows shown so far are, by id and in order, the beginning of the new ones.
        // Their contents may differ; setRow() brings those up to date. A change of folding fails
        // this test and leads to a rebuild.
        const bool sameRows = m_built && folded == m_folded && !m_rowViews.isEmpty() && rows.size() >= m_rows.size() &&
                              std::equal(m_rows.cbegin(), m_rows.cend(), rows.cbegin(),
                                         [](const ActionRow& a, const ActionRow& b) { return a.id == b.id; });
        m_rows = rows;
        m_live = live;
        m_folded = folded;
        m_built = true;
        // One row sits directly in the group, two or more sit in a box under a header, so crossing
        // that line needs a rebuild: going from 1 row to 2 compares true with false. From 2 to 3
        // the box exists and the third view is added to it.
        if (sameRows && (rows.size() < 2) == (m_rowViews.size() < 2) && (m_rowsBox || rows.size() == m_rowViews.size())) {
            // A growing group keeps its row views (and their open outputs).
            for (qsizetype i = 0; i < m_rowViews.size(); ++i)
                m_rowViews[i]->setRow(rows[i]);
            for (qsizetype i = m_rowViews.size(); i < rows.size(); ++i) {
                auto* view = new ActionRowView(rows[i], m_model, m_rowsBox);
                m_rowsColumn->addWidget(view);
                m_rowViews.append(view);
            }
            // The summary and the latest line are taken from the rows, so the header is made again
            // even when the row count is the same.
            rebuildHeader();
            return;
        }
        rebuild();
    }
    bool isCollapsed() const { return m_folded; }
    QWidget* header() const { return m_headerButton; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        SessionsPieces::paintLeadingRule(p, this);
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // The menu belongs to the header line alone; a group of one row has no header and so no
        // menu.
        if (!m_headerButton || !m_headerButton->geometry().contains(event->pos()))
            return;
        // The transcript may rebuild this group while the menu is open: no nested loop runs
        // inside its handler, and the menu goes when closed.
        auto* menu = new QMenu;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The text names the state the click leads to, the opposite of the current setting. The
        // owner is the action's context, so the call is dropped if the message view is gone by
        // then.
        menu->addAction(m_model.settings().showsAllRecords() ? UIText::l(QStringLiteral("以後の束は畳んで出す"))
                                                             : UIText::l(QStringLiteral("以後の束もすべて開いて出す")),
                        &m_owner, [owner = &m_owner] { owner->flipShowsAll(); });
        // The menu has no parent, so it would stay open after its group was deleted without this
        // connection.
        QObject::connect(this, &QObject::destroyed, menu, &QWidget::close);
        menu->popup(event->globalPos());
    }

private:
    // Throws away the header and every row view and builds them from m_rows and m_folded, which
    // show() must have set before.
    void rebuild()
    {
        // Widgets are deleted at once, not later, so this must not run inside a signal of one of
        // them. The header's click is queued for that reason.
        while (QLayoutItem* item = m_column->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        m_rowViews.clear();
        // The button was deleted along with its holder. Left set, this pointer would be deleted a
        // second time in rebuildHeader().
        m_headerButton = nullptr;
        m_headerHolder = nullptr;
        m_rowsBox = nullptr;
        if (m_rows.size() >= 2) {
            m_headerHolder = new QWidget(this);
            auto* holderRow = new QHBoxLayout(m_headerHolder);
            holderRow->setContentsMargins(0, 0, 0, 0);
            m_column->addWidget(m_headerHolder);
            rebuildHeader();
        }
        if (m_rows.size() < 2) {
            // One row never folds: no box to fold it in.
            for (const ActionRow& row : m_rows) {
                auto* view = new ActionRowView(row, m_model, this);
                m_column->addWidget(view);
                m_rowViews.append(view);
            }
            return;
        }
        m_rowsBox = new QWidget(this);
        m_rowsColumn = new QVBoxLayout(m_rowsBox);
        m_rowsColumn->setContentsMargins(10, 0, 0, 0);
        m_rowsColumn->setSpacing(2);
        for (const ActionRow& row : m_rows) {
            auto* view = new ActionRowView(row, m_model, m_rowsBox);
            m_rowsColumn->addWidget(view);
            m_rowViews.append(view);
        }
        // rebuildHeader() ran before the box existed and could not set its visibility, so it is
        // set here.
        m_rowsBox->setVisible(!m_folded);
        m_column->addWidget(m_rowsBox);
    }
    // Replaces the button inside the holder and leaves the row views alone. It runs after a
    // rebuild and each time a group is updated in place.
    void rebuildHeader()
    {
        // A group with fewer than two rows has no holder, and then there is nothing to show.
        if (!m_headerHolder)
            return;
        delete m_headerButton;
        auto* button = new RowButton(m_headerHolder);
        m_headerButton = button;
        button->setObjectName(QStringLiteral("sessions.quietHeader"));
        auto* row = new QHBoxLayout(button);
        row->setContentsMargins(6, 3, 6, 3);
        row->setSpacing(8);
        QWidget* chevron = SessionsPieces::symbol(m_folded ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down"),
                                                  9, Theme::text3(), button, 16, QFont::Bold);
        row->addWidget(chevron, 0, Qt::AlignTop);
        // Folding and opening turn the chevron a quarter from where it pointed.
        if (m_headerFolded && *m_headerFolded != m_folded)
            SessionMotion::enter(chevron, SessionMotion::turn(m_folded ? 90 : -90));
        // rebuild() does not reset this value, so a fold change that recreated all the widgets
        // still knows the earlier direction. On the first build it is empty and the chevron does
        // not turn.
        m_headerFolded = m_folded;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        QLabel* summary = label(ActionRow::summary(m_rows), 11.5, m_folded ? Theme::text2() : Theme::text3(), button);
        summary->setObjectName(QStringLiteral("sessions.quietSummary"));
        // Lets the click through to the button underneath; a label that took mouse events would
        // leave a dead area in the header.
        summary->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(summary);
        // While the group is still growing, its newest row is shown below the summary, so that
        // progress can be seen with the rows folded away.
        if (m_folded && m_live && !m_rows.isEmpty()) {
            QLabel* latest = SessionsPieces::elidedLabel(m_rows.last().text, 11, Theme::text3(), button);
            latest->setObjectName(QStringLiteral("sessions.quietLatest"));
            latest->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(latest);
        }
        row->addLayout(texts, 1);
        HoverName::install(button, m_folded ? UIText::l(QStringLiteral("開く（⌥クリックで、以後もすべて開く）"))
                                            : UIText::l(QStringLiteral("畳む（⌥クリックで、以後もすべて畳む）")),
                           HoverName::Edge::top);
        // Copied for the click handler: the queued call can run after this group has been deleted,
        // so it must not read the group's members.
        const QUuid id = m_id;
        // The state the user saw when clicking. With Alt held, toggleGroup() derives the new
        // setting for all groups from it.
        const bool before = m_folded;
        connect(button, &QAbstractButton::clicked, this, [owner = &m_owner, id, before] {
            // Read during the click itself, since the key may have been released by the time the
            // queued call runs.
            const bool all = QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier);
            // toggleGroup() leads back to show(), which deletes this button. Queuing lets the
            // button's own click handling finish first.
            QMetaObject::invokeMethod(owner, [owner, id, all, before] { owner->toggleGroup(id, all, before); }, Qt::QueuedConnection);
        });
        m_headerHolder->layout()->addWidget(button);
        if (m_rowsBox)
            m_rowsBox->setVisible(!m_folded);
    }

    QUuid m_id;
    MessageView& m_owner;
    ProjectModel& m_model;
    QList<ActionRow> m_rows;
    // Whether the reply is streaming and this group is its last item.
    bool m_live = false;
    bool m_folded = false;
    // How the header last showed the group.
    std::optional<bool> m_headerFolded;
    // Tells a group that was never shown from one whose values happen to equal the defaults, so
    // the first show() always builds.
    bool m_built = false;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_headerHolder = nullptr;
    Button* m_headerButton = nullptr;
    // Null while there are fewer than two rows. m_rowsColumn is its layout and may be used only
    // while this is set.
    QWidget* m_rowsBox = nullptr;
    QVBoxLayout* m_rowsColumn = nullptr;
    // One view for each entry of m_rows, in the same order; show() matches the two by index.
    QList<ActionRowView*> m_rowViews;
};

// The header line: the author, and the spinner while a reply streams, at the leading end and
// the time at the trailing end. Every message has one: placed by hand, with no layout of its own.
class HeaderRow final : public QWidget {
public:
    explicit HeaderRow(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("sessions.messageHeader")); }

    // Takes widgets already created as children of this row, after clear() has removed the former
    // ones. The spinner may be null. They are shown explicitly because a child created under a
    // visible parent stays hidden.
    void set(QWidget* author, QWidget* spinner, QWidget* time)
    {
        m_author = author;
        m_spinner = spinner;
        m_time = time;
        for (QWidget* child : {author, spinner, time})
            if (child)
                child->show();
        updateGeometry();
        place();
    }
    // Deletes the children at once. Deleting a null pointer does nothing, so this also works
    // before the first set() and without a spinner.
    void clear()
    {
        delete m_author;
        delete m_spinner;
        delete m_time;
        m_author = m_spinner = m_time = nullptr;
    }
    QSize sizeHint() const override { return measured(&QWidget::sizeHint); }
    QSize minimumSizeHint() const override { return measured(&QWidget::minimumSizeHint); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        place();
    }

private:
    static constexpr int gap = 6;

    // Adds the widths of the present children with a gap between neighbours and takes the greatest
    // height. Widths of 60, 12 and 40 give 60 + 6 + 12 + 6 + 40 = 124. The member pointer selects
    // which of the two hints is asked for.
    QSize measured(QSize (QWidget::*hint)() const) const
    {
        QSize size;
        for (const QWidget* child : {m_author, m_spinner, m_time})
            if (child) {
                // place() sizes the spinner by its minimum size, so the hint has to allow at least
                // that much.
                const QSize part = (child->*hint)().expandedTo(child->minimumSize());
                size = {size.width() + (size.width() > 0 ? gap : 0) + part.width(), std::max(size.height(), part.height())};
            }
        return size;
    }
    // The time gets its width first, and the author has what is left after the spinner. At width
    // 200 with a time of 40 and a spinner of 12, the room is 200 - 40 - 6 - 18 = 136; an author
    // wanting 60 gets 60 and the spinner starts at 66.
    void place()
    {
        if (!m_author || !m_time)
            return;
        const int h = height();
        const int timeWidth = std::min(m_time->sizeHint().width(), width());
        m_time->setGeometry(width() - timeWidth, 0, timeWidth, h);
        const QSize spinner = m_spinner ? m_spinner->minimumSize() : QSize();
        const int room = width() - timeWidth - gap - (m_spinner ? spinner.width() + gap : 0);
        // In a very narrow row the room turns negative. Raising it to 0 keeps the upper bound from
        // falling below the lower one, which std::clamp requires.
        const int authorWidth = std::clamp(m_author->sizeHint().width(), 0, std::max(0, room));
        m_author->setGeometry(0, 0, authorWidth, h);
        if (m_spinner)
            m_spinner->setGeometry(authorWidth + gap, (h - spinner.height()) / 2, spinner.width(), spinner.height());
    }

    // Guarded pointers: they turn null by themselves if a child is deleted elsewhere.
    QPointer<QWidget> m_author;
    QPointer<QWidget> m_spinner;
    QPointer<QWidget> m_time;
};

} // namespace

// The header, chips and body widgets are made once and live as long as the view; later updates
// replace only what is inside them.
MessageView::MessageView(const ChatMessage& message, const QUuid& sessionID, ProjectModel& model, QWidget* parent)
    : QWidget(parent), m_message(message), m_sessionID(sessionID), m_model(model)
{
    setObjectName(QStringLiteral("sessions.message"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
    m_header = new HeaderRow(this);
    m_column->addWidget(m_header);
    m_chips = new QWidget(this);
    m_chips->setObjectName(QStringLiteral("sessions.messageChips"));
    m_column->addWidget(m_chips);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("sessions.messageBody"));
    m_column->addWidget(m_body);
    // The setting decides the folding of every group not toggled by hand, so a change made
    // anywhere has to reach the groups of this message too.
    connect(&m_model.settings(), &AppSettings::showsAllRecordsChanged, this, &MessageView::syncItems);
    rebuildHeader();
    rebuildBody();
}

MessageView::~MessageView() = default;

// Takes a newer state of the same message with as little rebuilding as possible. It is the path of
// a streamed reply, where widgets that are recreated would lose their open outputs and selections.
void MessageView::setMessage(const ChatMessage& message)
{
    if (message == m_message)
        return;
    // Compares just what rebuildBody() draws itself. Other differences, such as a new item or the
    // end of streaming, are covered by the header and syncItems(). It must be computed before
    // m_message is overwritten.
    const bool sameShape = message.role == m_message.role && message.text == m_message.text &&
                           message.contextChips == m_message.contextChips && message.starterBadge == m_message.starterBadge &&
                           message.starterSymbol == m_message.starterSymbol;
    m_message = message;
    rebuildHeader();
    if (!sameShape) {
        rebuildBody();
        return;
    }
    syncItems();
}

// With "show all" off, an untouched group is folded (false == false) and a toggled one open. With
// it on, an untouched group is open and a toggled one folded (true == true). A toggle thus means
// "the opposite of the setting".
bool MessageView::collapsed(qsizetype rows, bool toggled, bool showsAll) { return rows >= 2 && toggled == showsAll; }

// Switches one group, or all of them. For all, the setting takes the value of collapsedBefore: a
// click on a folded group turns "show all" on, one on an open group turns it off.
void MessageView::toggleGroup(const QUuid& id, bool allGroups, bool collapsedBefore)
{
    if (allGroups) {
        // Emptied before the setting changes, because the change signal runs syncItems() and must
        // not find old exceptions that would invert the new setting.
        m_toggled.clear();
        m_model.settings().setShowsAllRecords(collapsedBefore);
    } else if (!m_toggled.remove(id)) {
        // Reached when remove() found no such id, so the id goes in; otherwise it has just been
        // taken out.
        m_toggled.insert(id);
    }
    // Switching a single group changes no setting and sends no signal, so the groups have to be
    // refreshed here.
    syncItems();
}

// The menu's version of switching everything: the groups' own toggles are dropped first, so that
// they all follow the new setting.
void MessageView::flipShowsAll()
{
    m_toggled.clear();
    m_model.settings().setShowsAllRecords(!m_model.settings().showsAllRecords());
    syncItems();
}

// Recreates the header's labels only when something visible in them changed. A streamed reply
// calls this for each update, and the running spinner is left alone.
void MessageView::rebuildHeader()
{
    const QString time = QLocale().toString(m_message.date.toDateTime().time(), QLocale::ShortFormat);
    const QString who = m_message.role == ChatMessage::Role::assistant
                            ? (m_message.model ? ModelNames::pretty(*m_message.model) : QStringLiteral("AI"))
                            : UIText::l(QStringLiteral("あなた"));
    // Holds everything the header shows: role, name, short time and whether the spinner runs. It
    // starts with the role's number and is never empty, so the first call always gets past the
    // comparison with the empty m_headerKey.
    const QString key = QString::number(int(m_message.role)) + who + time + (m_message.isStreaming ? QStringLiteral("s") : QString());
    if (key == m_headerKey)
        return;
    m_headerKey = key;
    auto* header = static_cast<HeaderRow*>(m_header);
    header->clear();
    // A system message has no author line. The header is hidden and left empty, while its key is
    // already stored.
    m_header->setVisible(m_message.role != ChatMessage::Role::system);
    if (m_message.role == ChatMessage::Role::system)
        return;
    const bool assistant = m_message.role == ChatMessage::Role::assistant;
    QLabel* name = label(who, 11, assistant ? Theme::text2() : Theme::text3(), m_header, assistant ? QFont::Medium : QFont::Normal);
    name->setObjectName(QStringLiteral("sessions.messageAuthor"));
    Spinner* spinner = assistant && m_message.isStreaming ? sessionSpinner(m_header) : nullptr;
    QLabel* when = label(time, 11, Theme::text3(), m_header);
    when->setObjectName(QStringLiteral("sessions.messageTime"));
    when->setFont(Theme::mono());
    header->set(name, spinner, when);
}

// Empties the chips and the body and fills them again for the current role. Item views, with any
// state they hold, are lost, so setMessage() comes here only when the shape changed.
void MessageView::rebuildBody()
{
    // The old children and layout must be gone before a new layout is made, as a widget takes no
    // second layout while it still has one.
    qDeleteAll(m_chips->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    delete m_chips->layout();
    qDeleteAll(m_body->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    delete m_body->layout();
    // The views these pointed to were just deleted. For a user or system message m_items and
    // m_revert stay null, which makes syncItems() and refreshRevert() return at once.
    m_shown.clear();
    m_items = nullptr;
    m_revert = nullptr;

    const bool chips = !m_message.contextChips.isEmpty() || m_message.starterBadge;
    m_chips->setVisible(chips);
    if (chips) {
        auto* row = new QHBoxLayout(m_chips);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        // One look for both kinds of chip: the starter badge has an outline, a heavier font and a
        // symbol, a context chip has none of these.
        const auto chip = [this](const QString& text, const std::optional<QString>& symbol, bool outline) {
            auto* box = new PanelBox(m_chips);
            box->setObjectName(outline ? QStringLiteral("sessions.starterBadge") : QStringLiteral("sessions.messageChip"));
            box->setFill(Theme::aiBackground());
            if (outline)
                box->setOutline(Theme::aiLine().withOpacity(0.4));
            box->setRadius(4);
            box->setFixedHeight(22);
            auto* inner = new QHBoxLayout(box);
            inner->setContentsMargins(8, 0, 8, 0);
            inner->setSpacing(4);
            if (symbol)
                inner->addWidget(SessionsPieces::symbol(*symbol, 11, Theme::ai(), box));
            QLabel* text_ = label(text, 11, Theme::ai(), box, outline ? QFont::Medium : QFont::Normal);
            text_->setObjectName(QStringLiteral("sessions.chipText"));
            inner->addWidget(text_);
            return box;
        };
        if (m_message.starterBadge)
            row->addWidget(chip(*m_message.starterBadge, m_message.starterSymbol.value_or(QStringLiteral("sparkles")), true));
        for (const QString& stored : m_message.contextChips)
            row->addWidget(chip(SessionsPanelView::chipLabel(stored), std::nullopt, false));
        row->addStretch(1);
    }

    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    switch (m_message.role) {
    case ChatMessage::Role::user: {
        // A message without text can still have chips; without this test an empty bubble would
        // stand below them.
        if (m_message.text.isEmpty())
            break;
        auto* bubble = new PanelBox(m_body);
        bubble->setObjectName(QStringLiteral("sessions.userBubble"));
        bubble->setFill(Theme::userBubble());
        bubble->setOutline(Theme::line());
        bubble->setRadius(6);
        auto* inner = new QVBoxLayout(bubble);
        inner->setContentsMargins(10, 8, 10, 8);
        QLabel* text = label(m_message.text, 12.5, Theme::text(), bubble, QFont::Normal, true);
        text->setObjectName(QStringLiteral("sessions.userText"));
        inner->addWidget(text);
        column->addWidget(bubble);
        break;
    }
    case ChatMessage::Role::system: {
        auto* box = new PanelBox(m_body);
        box->setObjectName(QStringLiteral("sessions.systemBox"));
        box->setFill(Theme::raised());
        box->setRadius(7);
        auto* inner = new QHBoxLayout(box);
        inner->setContentsMargins(10, 10, 10, 10);
        inner->setSpacing(8);
        QWidget* symbol = SessionsPieces::symbol(QStringLiteral("arrow.turn.down.right"), 11, Theme::text3(), box);
        symbol->setContentsMargins(0, 2, 0, 0);
        inner->addWidget(symbol, 0, Qt::AlignTop);
        QLabel* text = label(m_message.text, 11.5, Theme::text2(), box, QFont::Normal, true);
        text->setObjectName(QStringLiteral("sessions.systemText"));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        inner->addWidget(text, 1);
        column->addWidget(box);
        break;
    }
    case ChatMessage::Role::assistant: {
        // The items go in the body's column, above the room and the revert button.
        m_items = column;
        m_revert = new Button(m_body);
        m_revert->setObjectName(QStringLiteral("sessions.revert"));
        m_revert->setButtonStyle(std::make_shared<HoverButtonStyle>());
        m_revert->setSymbol(QStringLiteral("arrow.uturn.backward"));
        m_revert->setLabelFont(Theme::font(11));
        m_revert->setLabelColor(Theme::text2());
        m_revert->setHorizontalPadding(6);
        HoverName::install(m_revert, UIText::l(QStringLiteral("この返答でボードに置いた・変えたもの、書いたファイルを元に戻す")),
                           HoverName::Edge::top);
        // Queued so that the button's click handling is over before the board and files change.
        // With this view as the context, the call is dropped if the view is deleted first.
        connect(m_revert, &QAbstractButton::clicked, this, [this] {
            QMetaObject::invokeMethod(this, &MessageView::revert, Qt::QueuedConnection);
        });
        // This spacing and the button must stay the last two entries of the column, since
        // syncItems() inserts in front of them by counting back from the end.
        column->addSpacing(2);
        column->addWidget(m_revert, 0, Qt::AlignLeft);
        syncItems();
        break;
    }
    }
}

// Matches the views to the message's items: the common beginning is kept and updated, the rest is
// deleted and made again. From [A, B] to [A, B, C] only C is created; from [A, B] to [A, X, B]
// both X and B are.
void MessageView::syncItems()
{
    if (!m_items)
        return;
    const QList<ReplyItem> items = m_message.replyItems();
    qsizetype same = 0;
    // Both id and kind must agree, because updateItem() casts a view to the class that belongs to
    // the item's kind.
    while (same < m_shown.size() && same < items.size() && m_shown[same].id == items[same].id() &&
           m_shown[same].kind == kindOf(items[same]))
        ++same;
    for (qsizetype i = same; i < m_shown.size(); ++i)
        delete m_shown[i].view;
    m_shown.resize(same);
    // Kept items are updated even when their content is the same: a group that was last while
    // streaming stops being live once another item follows it.
    for (qsizetype i = 0; i < same; ++i)
        updateItem(m_shown[i], items[i], i == items.size() - 1);
    for (qsizetype i = same; i < items.size(); ++i) {
        QWidget* inner = nullptr;
        QWidget* view = makeItem(items[i], inner);
        // Two entries, the spacing and the revert button, follow the items, so count() - 2 is the
        // place right after the last item.
        m_items->insertWidget(m_items->count() - 2, view);
        m_shown.append({items[i].id(), kindOf(items[i]), view, inner});
        // A new QuietGroup is empty until this call gives it its rows.
        updateItem(m_shown.last(), items[i], i == items.size() - 1);
    }
    refreshRevert();
}

// Creates the view for one item as a child of the body. For groups and rows, inner is set to the
// widget that later updates go to; for the other kinds it stays null.
QWidget* MessageView::makeItem(const ReplyItem& item, QWidget*& inner)
{
    switch (kindOf(item)) {
    case textItem: return new ReplyText(item.as<ReplyItem::Text>()->text, m_body);
    case quietItem:
        inner = new QuietGroup(item.id(), *this, m_model, m_body);
        return inner;
    case rowItem: {
        auto* row = new ActionRowView(item.as<ReplyItem::Row>()->row, m_model, m_body);
        row->setLeadingRule(true);
        inner = row;
        return inner;
    }
    case questionItem: {
        const ReplyItem::Question* question = item.as<ReplyItem::Question>();
        return new QuestionCard(question->question, question->id, m_model, m_body);
    }
    case permissionItem: {
        const ReplyItem::Permission* permission = item.as<ReplyItem::Permission>();
        return new PermissionCard(permission->ask, permission->id, m_sessionID, m_model, m_body);
    }
    }
    // A kind outside the enum gets an empty widget, so the list never holds a null view.
    return new QWidget(m_body);
}

// Passes new content to an existing view. The casts rely on shown having been made by makeItem()
// for an item of the same kind.
void MessageView::updateItem(ItemView& shown, const ReplyItem& item, bool last)
{
    switch (kindOf(item)) {
    case textItem: static_cast<ReplyText*>(shown.view)->setText(item.as<ReplyItem::Text>()->text); break;
    case quietItem: static_cast<QuietGroup*>(shown.inner)->show(item.as<ReplyItem::Quiet>()->rows, m_message.isStreaming && last); break;
    case rowItem: static_cast<ActionRowView*>(shown.inner)->setRow(item.as<ReplyItem::Row>()->row); break;
    case questionItem: static_cast<QuestionCard*>(shown.view)->setQuestion(item.as<ReplyItem::Question>()->question); break;
    case permissionItem: static_cast<PermissionCard*>(shown.view)->refresh(item.as<ReplyItem::Permission>()->ask); break;
    }
}

// Updates the permission cards in place and leaves everything else alone. Items and views pair up
// by index, as the last syncItems() left them; the double bound stops at the shorter list.
void MessageView::refreshCards()
{
    const QList<ReplyItem> items = m_message.replyItems();
    for (qsizetype i = 0; i < m_shown.size() && i < items.size(); ++i)
        if (m_shown[i].kind == permissionItem)
            updateItem(m_shown[i], items[i], i == items.size() - 1);
}

// The message's activities that the board still knows, in the message's order. Without a board the
// list is empty, which revert() relies on.
QList<QUuid> MessageView::revertable(const ChatMessage& message, const BoardModel* board)
{
    QList<QUuid> ids;
    if (board)
        for (const QUuid& id : message.activityIDs)
            if (board->activity(id))
                ids.append(id);
    return ids;
}

// Asks the model about each change afresh, so the result can shrink or grow while the message
// stays the same.
QList<FileChange> MessageView::revertableFiles(const ChatMessage& message, const ProjectModel& model)
{
    QList<FileChange> changes;
    for (const FileChange& change : message.fileChanges)
        if (model.canRevert(change))
            changes.append(change);
    return changes;
}

// A single change needs no count. 2 and 1 name both counts, 2 and 0 only the board, 0 and 3 only
// the files. refreshRevert() calls this only when the sum is at least 1.
QString MessageView::revertLabel(qsizetype board, qsizetype files)
{
    if (board + files == 1)
        return UIText::l(QStringLiteral("この変更を戻す"));
    if (board >= 1 && files >= 1)
        return UIText::l(QStringLiteral("この返答の変更を戻す（ボード %lld・ファイル %lld）"), {qint64(board), qint64(files)});
    if (board >= 1)
        return UIText::l(QStringLiteral("この返答の変更を戻す（ボード %lld）"), {qint64(board)});
    return UIText::l(QStringLiteral("この返答の変更を戻す（ファイル %lld）"), {qint64(files)});
}

void MessageView::refreshRevert()
{
    if (!m_revert)
        return;
    // A reply still being written offers no undo, and one that changed nothing is settled without
    // asking the board or the model.
    if (m_message.isStreaming || (m_message.activityIDs.isEmpty() && m_message.fileChanges.isEmpty())) {
        m_revert->hide();
        return;
    }
    const qsizetype board = revertable(m_message, m_model.boards().boardModel()).size();
    const qsizetype files = revertableFiles(m_message, m_model).size();
    m_revert->setVisible(board + files >= 1);
    if (board + files >= 1)
        m_revert->setText(revertLabel(board, files));
}

void MessageView::revert()
{
    const QList<FileChange> files = revertableFiles(m_message, m_model);
    // Backwards, so that of two changes to one file the later is undone first and the earlier one
    // meets the state it had left behind.
    for (qsizetype i = files.size() - 1; i >= 0; --i)
        m_model.revertAIChange(files[i]);
    BoardModel* board = m_model.boards().boardModel();
    // A null board gives an empty list, so the loop below never uses the pointer then.
    const QList<QUuid> activities = revertable(m_message, board);
    for (qsizetype i = activities.size() - 1; i >= 0; --i)
        board->revert(activities[i]);
    // What was undone may no longer count as revertable; this updates the label, or hides the
    // button when nothing is left.
    refreshRevert();
}

} // namespace wexly

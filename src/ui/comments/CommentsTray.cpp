// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/comments/CommentsTray.h"

#include "domain/asks/AskTexts.h"
#include "domain/asks/Asks.h"
#include "domain/board/Board.h"
#include "domain/board/BoardComments.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelAsks.h"
#include "models/board/BoardModelComments.h"
#include "models/board/CommentState.h"
#include "models/project/ProjectBoards.h"
#include "services/platform/Clock.h"
#include "services/localization/UIText.h"
#include "ui/comments/CommentMessageRow.h"
#include "ui/comments/CommentPinShape.h"
#include "ui/comments/CommentPlacement.h"
#include "ui/design/Button.h"
#include "ui/design/ButtonStyle.h"
#include "ui/design/GlassPanel.h"
#include "ui/design/Popover.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

namespace wexly {

namespace {

// Keeps a button labelled with the number of open threads and waiting questions on the shown
// board, and lists them in a popover on demand. Changes of the board model, its content, the
// show-resolved setting or the compact form lead to refresh(), which relabels the button and
// rebuilds the rows while the popover is open. toggle() builds the popover's frame anew for each
// opening and has rebuildList() fill it before it is shown. A click on a row closes the popover
// first and then acts on the board the row was built from.
constexpr int listWidth = 340;

// One entry of the list: an avatar or a question mark, the text on up to two lines and the
// detail line, the mark at the right; the whole row takes the click.
class TrayRow final : public QAbstractButton {
public:
    // The title is cut to 600 characters before shownText() works on it, so a very long comment
    // costs little here. The button's own text is set as well, although paintEvent() draws from
    // m_title, because Qt takes a button's accessible name from its text.
    TrayRow(std::optional<Author> author, bool question, QString title, QString detail, QString mark, QWidget* parent)
        : QAbstractButton(parent), m_author(std::move(author)), m_question(question),
          m_title(CommentMessageRow::shownText(title.left(600))), m_detail(std::move(detail)), m_mark(std::move(mark))
    {
        setObjectName(QStringLiteral("commentsTrayRow"));
        // Hover makes Qt repaint the row as the pointer enters and leaves; the tint that
        // paintEvent() takes from underMouse() depends on it.
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
        clicksOnReturn(this);
        setText(m_title);
        // The rows' layout has margins of 6 on both sides, so a list 340 wide leaves 328 for a
        // row.
        setFixedWidth(listWidth - 12);
    }
    QSize sizeHint() const override { return {listWidth - 12, 52}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            QColor fill = Theme::resolve(Theme::ink(), this);
            fill.setAlphaF(0.06f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(QRectF(rect()), 7, 7);
        }
        const QRectF icon(8, 7, 20, 20);
        // Questions are built without an author, so the flag picks the symbol and the avatar is
        // painted for threads only.
        if (m_question)
            SymbolIcon::paint(painter, icon, QStringLiteral("questionmark.bubble"), Theme::resolve(Theme::ai(), this), 11);
        else
            CommentAvatar::paint(painter, icon, m_author, this);
        // With a row 328 wide, a marked row gives its text 328 - 36 - 8 - 18 = 266 and an unmarked
        // one 284. The mark starts at 306, which leaves 4 free after text ending at 302.
        const double x = 36, markRoom = m_mark.isEmpty() ? 0 : 18;
        const double textWidth = width() - x - 8 - markRoom;
        painter.setPen(Theme::resolve(Theme::text(), this));
        painter.setFont(Theme::font(12, QFont::Medium));
        QString title = m_title;
        // The title is drawn as one elided line, so line breaks become spaces in this copy;
        // m_title keeps them.
        title.replace(u'\n', u' ');
        painter.drawText(QRectF(x, 6, textWidth, 16), Qt::AlignVCenter,
                         QFontMetricsF(painter.font()).elidedText(title, Qt::ElideRight, textWidth));
        painter.setPen(Theme::resolve(Theme::text3(), this));
        painter.setFont(Theme::font(10.5));
        painter.drawText(QRectF(x, 26, textWidth, 16), Qt::AlignVCenter,
                         QFontMetricsF(painter.font()).elidedText(m_detail, Qt::ElideRight, textWidth));
        if (!m_mark.isEmpty()) {
            // The mark is a symbol name, and the name alone decides its colour and size: the
            // checkmark of a resolved thread gets the done colour, another mark the AI colour.
            const bool done = m_mark == u"checkmark.circle.fill";
            SymbolIcon::paint(painter, QRectF(width() - 8 - 14, 8, 14, 14), m_mark,
                              Theme::resolve(done ? Theme::done() : Theme::ai(), this), done ? 11 : 10);
        }
    }

private:
    std::optional<Author> m_author;
    bool m_question;
    QString m_title;
    QString m_detail;
    QString m_mark;
};

} // namespace

CommentsTray::CommentsTray(ProjectBoards& boards, QWidget* parent)
    : QWidget(parent), m_boards(boards), m_button(new Button(this))
{
    setObjectName(QStringLiteral("commentsTray"));
    m_button->setObjectName(QStringLiteral("commentsTrayButton"));
    m_button->setSymbol(QStringLiteral("bubble.left"));
    m_button->setLabelFont(Theme::font(11.5, QFont::Medium));
    m_button->setLabelColor(Theme::text2());
    m_button->setHorizontalPadding(10);
    m_button->setShapeHeight(28);
    m_button->setButtonStyle(std::make_shared<HoverButtonStyle>());
    m_button->setToolTip(UIText::l(QStringLiteral("コメントと AI の問い。AI が読むのは、AI に聞いたコメントだけ")));
    m_button->setFocusPolicy(Qt::TabFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    connect(m_button, &QAbstractButton::clicked, this, [this] { toggle(); });
    connect(&boards, &ProjectBoards::boardModelChanged, this, [this] { refresh(); });
    // The signal above reports only later changes, so the board already shown is picked up here.
    refresh();
}

// The popover is made with window() and not with the tray, so it is deleted here explicitly. The
// guarded pointer is null if it has already gone, and deleting null does nothing.
CommentsTray::~CommentsTray() { delete m_popover.data(); }

BoardModel* CommentsTray::board() const { return m_boards.boardModel(); }

// The popover decides, not the content: after a close the deletion is deferred, and m_content can
// still point at a widget that is on its way out.
QWidget* CommentsTray::list() const { return m_popover ? m_content.data() : nullptr; }

QSize CommentsTray::sizeHint() const { return m_button->sizeHint(); }

void CommentsTray::paintEvent(QPaintEvent*)
{
    // The button sits on a backing of its own: over a white slide its label and outline
    // would otherwise fade into the page.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Light or dark is read from the text colour: a lightness above 128 means light text, hence a
    // dark theme.
    painter.setBrush(glassFill(Theme::resolve(Theme::text(), this).lightness() > 128));
    const QRectF area(m_button->geometry());
    // Half the height as radius rounds the ends fully, for example 14 for a button 28 high.
    const double r = area.height() / 2;
    painter.drawRoundedRect(area, r, r);
}

void CommentsTray::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    refresh();
}

void CommentsTray::refresh()
{
    BoardModel* shown = board();
    // The connections are made once per board; later calls for the same board skip this block and
    // only recount.
    if (shown != m_watched) {
        m_watched = shown;
        // Replacing the context object destroys the old one, and with it both connections to the
        // previous board. Without this, a board no longer shown would go on triggering refreshes.
        m_boardWatch = std::make_unique<QObject>();
        if (shown) {
            const auto again = [this] { refresh(); };
            connect(shown, &BoardModel::boardChanged, m_boardWatch.get(), again);
            connect(&shown->comments(), &CommentState::showResolvedCommentsChanged, m_boardWatch.get(), again);
        }
    }
    // Both kinds add up, so two open threads and one waiting question count as 3; without a board
    // the count is 0.
    const qsizetype count =
        shown ? openComments(shown->board()).size() + waitingQuestionCount(*shown) : 0;
    m_button->setText(CommentPlacement::trayLabel(count, m_compact));
    // The compact form may show the icon alone: readers hear the full label.
    m_button->setAccessibleName(CommentPlacement::trayLabel(count, false));
    // A new label can change the button's width, and the tray's size hint is the button's, so both
    // layouts have to be told.
    m_button->updateGeometry();
    updateGeometry();
    if (m_popover)
        rebuildList();
}

void CommentsTray::toggle()
{
    if (Popover* open = m_popover.data()) {
        // Cleared before close(), so that the handler of the closed signal finds null and does not
        // schedule a second deletion. The deletion is deferred because a row inside the popover
        // may be the caller, still in the middle of its clicked signal.
        m_popover = nullptr;
        open->close();
        open->deleteLater();
        return;
    }
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("commentsTrayList"));
    m_content->setFixedWidth(listWidth);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 10, 12, 6);
    auto* title = new QLabel(UIText::l(QStringLiteral("コメント")), m_content);
    title->setFont(Theme::font(12, QFont::DemiBold));
    header->addWidget(title);
    header->addStretch(1);
    m_showResolved = new QCheckBox(UIText::l(QStringLiteral("解決済みも表示")), m_content);
    m_showResolved->setObjectName(QStringLiteral("commentsTrayShowResolved"));
    m_showResolved->setFont(Theme::font(11));
    // The box only writes the setting to the model. The list follows through
    // showResolvedCommentsChanged, which refresh() has connected, and the board is looked up at
    // the moment of the click.
    connect(m_showResolved, &QCheckBox::toggled, this, [this](bool on) {
        if (BoardModel* shown = board())
            shown->comments().setShowResolvedComments(on);
    });
    header->addWidget(m_showResolved);
    column->addLayout(header);
    auto* scroll = new QScrollArea(m_content);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto* rows = new QWidget;
    // A plain pointer into the popover's content. refresh() therefore checks m_popover before it
    // lets rebuildList() use it.
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(6, 6, 6, 6);
    m_rows->setSpacing(2);
    scroll->setWidget(rows);
    column->addWidget(scroll);
    m_popover = new Popover(m_content, window());
    // Covers a popover that closes without toggle(). It is the sender here, so it is deleted later
    // and not on the spot.
    connect(m_popover, &Popover::closed, this, [this] {
        if (m_popover)
            m_popover->deleteLater();
        m_popover = nullptr;
    });
    // Filled before opening, so the popover opens with its rows and final height in place.
    rebuildList();
    m_popover->open(m_button, Popover::Edge::bottom);
}

void CommentsTray::rebuildList()
{
    if (!m_rows)
        return;
    // takeAt() hands over the item but not its widget, so both are deleted. The stretch at the end
    // has no widget, and deleting null is harmless.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_entries.clear();
    QWidget* host = m_rows->parentWidget();
    BoardModel* shown = board();
    if (!shown)
        return;
    {
        // Ticking the box from code would emit toggled and write the setting back to the model in
        // the middle of this rebuild.
        const QSignalBlocker quiet(m_showResolved);
        m_showResolved->setChecked(shown->comments().showResolvedComments());
    }
    // Receives the number of threads left out of the returned list, shown below as a line of its
    // own.
    qsizetype rest = 0;
    const QList<BoardComment> threads = CommentPlacement::trayThreads(*shown, &rest);
    const QList<BoardNode> questions = waitingQuestions(*shown);
    // Read once, so that all rows measure their age from the same moment.
    const Date now = Clock::shared().now();
    if (threads.isEmpty() && questions.isEmpty()) {
        auto* empty = new QLabel(UIText::l(QStringLiteral("コメントはありません。道具の「コメント」（C）で、要素や場所に書けます")), host);
        empty->setWordWrap(true);
        empty->setFont(Theme::font(11.5));
        empty->setContentsMargins(10, 10, 10, 10);
        m_rows->addWidget(empty);
    }
    // The click handlers hold the board the rows were made from through a guarded pointer, and do
    // nothing more than close the popover if it has gone by then.
    QPointer<BoardModel> target(shown);
    for (const BoardComment& thread : threads) {
        // Resolved is tested first, so a resolved thread shows the checkmark even if it also
        // awaits the AI.
        const QString mark = thread.isResolved() ? QStringLiteral("checkmark.circle.fill")
                             : thread.awaitsAI() ? QStringLiteral("sparkles")
                                                 : QString();
        auto* row = new TrayRow(thread.author(), false, thread.text(), CommentPlacement::trayDetail(*shown, thread, now),
                                mark, host);
        const QUuid id = thread.id;
        // The popover is open whenever a row can be clicked, so toggle() closes it here. The row
        // outlives the call because the deletion is deferred.
        connect(row, &QAbstractButton::clicked, this, [this, target, id] {
            toggle();
            if (target)
                revealComment(*target, id);
        });
        m_rows->addWidget(row);
        m_entries.append(thread.text());
    }
    if (rest > 0) {
        auto* more = new QLabel(UIText::l(QStringLiteral("ほか %lld 件"), {qint64(rest)}), host);
        more->setFont(Theme::font(10.5));
        more->setContentsMargins(8, 4, 8, 4);
        m_rows->addWidget(more);
    }
    if (!questions.isEmpty()) {
        auto* section = new QLabel(UIText::l(QStringLiteral("AI の問い")), host);
        section->setFont(Theme::font(10.5, QFont::DemiBold));
        section->setContentsMargins(8, 8, 8, 2);
        m_rows->addWidget(section);
    }
    for (const BoardNode& question : questions) {
        // A question without text still needs something to read and click, so it gets a general
        // title.
        const QString title = question.text().isEmpty() ? UIText::l(QStringLiteral("問い")) : question.text();
        auto* row = new TrayRow(std::nullopt, true, title,
                                question.author.displayName() + QStringLiteral(" · ") + Asks::relative(question.createdAt, now),
                                QString(), host);
        const QUuid id = question.id;
        // Worked out now and captured by value, since the question itself is not kept for the
        // click.
        const bool asComment = Asks::isComment(question.props);
        connect(row, &QAbstractButton::clicked, this, [this, target, id, asComment] {
            toggle();
            if (!target)
                return;
            // The camera goes to the question; the selection stays.
            target->glideTo({id});
            if (asComment)
                target->setOpenAskID(id);
        });
        m_rows->addWidget(row);
        m_entries.append(title);
    }
    // Takes up spare height, so that a short list stays at the top.
    m_rows->addStretch(1);
    // Rows added to a list on screen would show a turn later, and until then the list's height
    // leaves them out: it collapsed when the checkbox rebuilt it.
    for (int i = 0; i < m_rows->count(); ++i)
        if (QWidget* row = m_rows->itemAt(i)->widget())
            row->show();
    // A scroll area puts its widget inside a viewport, so the area is two parents up. Its height
    // follows the rows up to 380: a hint of 172 is used as it is, while one of 900 gives 380 and
    // scrolls.
    if (auto* scroll = qobject_cast<QScrollArea*>(host->parentWidget() ? host->parentWidget()->parentWidget() : nullptr))
        scroll->setFixedHeight(std::min(380, host->sizeHint().height()));
    if (m_popover)
        m_popover->refit();
}

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/comments/CommentMessageRow.h"

#include "domain/asks/AskTexts.h"
#include "domain/core/TextControls.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelComments.h"
#include "services/platform/Clock.h"
#include "ui/comments/CommentPinShape.h"
#include "ui/design/Button.h"
#include "ui/design/ButtonStyle.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"

#include <QtCore/QEvent>
#include <QtGui/QHoverEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace wexly {

namespace {

// Lays out one message's labels and delete button once, in the constructor, and copies the
// message, so that painting, the age and deletion all work from that copy. Later changes take two
// paths: refreshAge rewrites the age label, and the hover events in event() show or hide the
// delete button. The avatar is not a child widget: paintEvent draws it in the left margin that the
// layout keeps free.
constexpr int avatarSide = 22;

bool hiddenControl(char16_t c)
{
    // Bidirectional embeddings, overrides and isolates, and NUL: they would reorder or hide
    // what others wrote.
    return c == 0 || isDirectionalFormatting(c);
}

} // namespace

QString CommentMessageRow::shownText(const QString& text)
{
    // The cut comes first, so the filter below scans at most 20,001 characters however long the
    // text is. A text of exactly 20,000 stays whole; one of 20,005 keeps its first 20,000 and
    // gains the ellipsis.
    QString shown = text.size() > shownCharacters ? text.left(shownCharacters) + u'…' : text;
    shown.removeIf([](QChar c) { return hiddenControl(c.unicode()); });
    return shown;
}

CommentMessageRow::CommentMessageRow(BoardModel& board, const QUuid& threadID, bool first,
                                     const BoardComment::Message& message, QWidget* parent)
    : QWidget(parent), m_board(board), m_threadID(threadID), m_message(message), m_delete(new Button(this)),
      m_text(new QLabel(this)), m_age(new QLabel(this))
{
    setObjectName(QStringLiteral("commentMessage"));
    // Without this Qt sends no hover events, and event() would never show the delete button.
    setAttribute(Qt::WA_Hover);
    auto* name = new QLabel(message.author.displayName(), this);
    // A label left to itself guesses whether its text is rich; a name with tags in it would then
    // be rendered as markup.
    name->setTextFormat(Qt::PlainText);
    name->setFont(Theme::font(11.5, QFont::DemiBold));
    QLabel* age = m_age;
    refreshAge();
    age->setFont(Theme::font(10.5));
    QPalette faint = age->palette();
    faint.setColor(QPalette::WindowText, Theme::resolve(Theme::text3(), this));
    age->setPalette(faint);
    m_delete->setObjectName(QStringLiteral("commentMessageDelete"));
    m_delete->setSymbol(QStringLiteral("trash"));
    m_delete->setLabelFont(Theme::font(10));
    m_delete->setLabelColor(Theme::text3());
    m_delete->setShapeSize({18, 18});
    m_delete->setButtonStyle(std::make_shared<HoverButtonStyle>());
    m_delete->setFocusPolicy(Qt::NoFocus);
    // Being first changes only these words. The click passes the same message and thread IDs
    // either way, so what gets deleted is settled in deleteCommentMessage.
    HoverName::install(m_delete, first ? QStringLiteral("コメントごと削除") : QStringLiteral("この返信を削除"));
    // Kept in its place while hidden, so the line does not shift on hover.
    QSizePolicy keep = m_delete->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_delete->setSizePolicy(keep);
    m_delete->setVisible(false);
    connect(m_delete, &QAbstractButton::clicked, this,
            [this] { deleteCommentMessage(m_board, m_message.id, m_threadID); });

    m_text->setTextFormat(Qt::PlainText);
    m_text->setText(shownText(message.text));
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFont(Theme::font(12.5));
    // Ignoring the label's own width lets it take what the layout gives and wrap there; a long
    // unbroken word cannot push the card wider.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(name);
    head->addWidget(age);
    head->addStretch(1);
    head->addWidget(m_delete);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    column->addLayout(head);
    column->addWidget(m_text);
    auto* row = new QHBoxLayout(this);
    // 22 for the avatar and 8 of gap leave 30 on the left, where paintEvent draws.
    row->setContentsMargins(avatarSide + 8, 0, 0, 0);
    row->addLayout(column);
}

// The label does not age by itself: its words stand until the next call.
void CommentMessageRow::refreshAge() { m_age->setText(Asks::relative(m_message.at, Clock::shared().now())); }

QString CommentMessageRow::ageText() const { return m_age->text(); }

void CommentMessageRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CommentAvatar::paint(painter, QRectF(0, 0, avatarSide, avatarSide), m_message.author, this);
}

bool CommentMessageRow::event(QEvent* event)
{
    // A card that opens under a resting pointer (the thread just posted, its first row where
    // the composer's send arrow was) is no hover yet: a second click there would delete the
    // whole thread. The button comes once the pointer moves over the row.
    if (event->type() == QEvent::HoverEnter) {
        m_enteredAt = static_cast<QHoverEvent*>(event)->position();
    } else if (event->type() == QEvent::HoverMove) {
        // A move reported at the entry point itself does not count. Once a real move has cleared
        // the entry point, later moves skip this branch.
        if (m_enteredAt && static_cast<QHoverEvent*>(event)->position() != *m_enteredAt) {
            m_enteredAt.reset();
            m_delete->setVisible(true);
        }
    } else if (event->type() == QEvent::HoverLeave) {
        m_enteredAt.reset();
        m_delete->setVisible(false);
    }
    return QWidget::event(event);
}

} // namespace wexly

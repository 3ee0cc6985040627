// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/comments/CommentAIStatus.h"

#include "models/board/BoardModel.h"
#include "models/board/CommentState.h"
#include "models/project/ProjectSeams.h"
#include "models/sessions/SessionsModel.h"
#include "services/localization/UIText.h"
#include "ui/comments/CommentWorkCard.h"
#include "ui/design/Button.h"
#include "ui/design/ButtonStyle.h"
#include "ui/design/FocusRing.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/design/WrappingRow.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace wexly {

namespace {

using Form = CommentPlacement::AIStatusForm;

Button* textButton(const QString& text, const QString& symbol, QWidget* parent)
{
    auto* button = new Button(parent);
    button->setText(text);
    if (!symbol.isEmpty())
        button->setSymbol(symbol);
    button->setLabelFont(Theme::font(11, QFont::Medium));
    button->setLabelColor(Theme::text2());
    button->setHorizontalPadding(8);
    button->setShapeHeight(24);
    button->setButtonStyle(std::make_shared<HoverButtonStyle>());
    return button;
}

} // namespace

CommentAIStatus::CommentAIStatus(BoardModel& board, ProjectSeams& seams, QWidget* parent)
    : QWidget(parent), m_board(board), m_seams(seams)
{
    setObjectName(QStringLiteral("commentAIStatus"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 8);
}

std::function<QWidget*(QWidget*, const QFont&)>& CommentAIStatus::signInLinkFactory()
{
    static std::function<QWidget*(QWidget*, const QFont&)> factory;
    return factory;
}

void CommentAIStatus::setSignInLink(std::function<QWidget*(QWidget*, const QFont&)> make)
{
    signInLinkFactory() = std::move(make);
}

void CommentAIStatus::show(const BoardComment& thread)
{
    SessionsModel* sessions = m_seams.sessions();
    m_form = CommentPlacement::aiStatusForm(m_board, thread, sessions);
    // The card shows its thread again on every change of the board: a strip that would look the
    // same keeps its buttons, and the keys on them.
    const QString look = lookOf(thread);
    if (look == m_look && (m_content || m_form == Form::none))
        return;
    m_look = look;
    // The keys on one of the old buttons go to its new twin, else to the new row's first button.
    const std::optional<FocusRing::Held> held = m_content ? FocusRing::heldIn(m_content) : std::nullopt;
    QPointer<QWidget> old = m_content;
    m_content = nullptr;
    // Later: the strip is rebuilt from its own stop button's click as well.
    const auto dropOld = [&old] {
        if (old) {
            old->hide();
            old->deleteLater();
        }
    };
    if (m_form == Form::none) {
        if (held)
            takeKeys(*held, old);
        dropOld();
        setVisible(false);
        updateGeometry();
        return;
    }
    setVisible(true);
    m_content = new QWidget(this);
    auto* row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const QUuid id = thread.id;
    ProjectSeams& seams = m_seams;
    switch (m_form) {
    case Form::answering: {
        // The dots are painted by the strip; the row keeps their room.
        m_content->setFixedHeight(18);
        m_content->setAccessibleName(UIText::l(QStringLiteral("AI が答えています")));
        break;
    }
    case Form::failed: {
        // The text keeps the strip's width and wraps; the sign-in and the retry go below it
        // when they do not fit beside it.
        delete row;
        auto* wrapping = new WrappingRow(m_content);
        wrapping->setSpacing(6);
        wrapping->setControlsAlignment(Qt::AlignRight);
        auto* text = new QLabel(m_board.comments().commentAIErrors().value(id), m_content);
        text->setObjectName(QStringLiteral("commentAIError"));
        text->setTextFormat(Qt::PlainText);
        text->setFont(Theme::font(11));
        wrapping->setText(text, 2);
        auto* retry = textButton(QString(), QStringLiteral("arrow.clockwise"), m_content);
        retry->setObjectName(QStringLiteral("commentAIRetry"));
        retry->setShapeSize({22, 22});
        HoverName::install(retry, QStringLiteral("もう一度聞く"));
        connect(retry, &QAbstractButton::clicked, this, [&seams, id] { seams.answerComment(id); });
        if (signInLinkFactory())
            if (QWidget* link = signInLinkFactory()(m_content, Theme::font(11))) {
                link->setObjectName(QStringLiteral("commentAISignIn"));
                wrapping->addControl(link);
            }
        wrapping->addControl(retry);
        break;
    }
    case Form::session: {
        const Session session = *sessions->session(*thread.sessionID);
        auto* status = textButton(SessionsModel::stateText(session),
                                  session.state == SessionState::error ? QStringLiteral("exclamationmark.triangle")
                                                                       : QStringLiteral("arrow.up.right"),
                                  m_content);
        status->setObjectName(QStringLiteral("commentAISession"));
        connect(status, &QAbstractButton::clicked, this, [&seams, id] { seams.openCommentSession(id); });
        row->addWidget(status);
        row->addStretch(1);
        if (sessions->isRunning(session.id)) {
            auto* stop = textButton(UIText::l(QStringLiteral("停止")), QString(), m_content);
            stop->setObjectName(QStringLiteral("commentAIStop"));
            const QUuid sessionID = session.id;
            connect(stop, &QAbstractButton::clicked, this, [sessions, sessionID] { sessions->stop(sessionID); });
            row->addWidget(stop);
        }
        break;
    }
    case Form::work: row->addWidget(new CommentWorkCard(seams, thread, *thread.work, m_content), 1); break;
    case Form::answered: {
        row->addStretch(1);
        auto* handOff = textButton(UIText::l(QStringLiteral("右パネルで依頼")), QStringLiteral("arrow.right"), m_content);
        handOff->setObjectName(QStringLiteral("commentAIHandOff"));
        HoverName::install(handOff, QStringLiteral("この会話を右パネルの AI に依頼"));
        connect(handOff, &QAbstractButton::clicked, this, [&seams, id] { seams.handOffComment(id); });
        row->addWidget(handOff);
        break;
    }
    case Form::none: break;
    }
    layout()->addWidget(m_content);
    // The card measures itself right after this. A row added to a shown strip would be shown
    // only on a later turn and count for nothing until then, and the strip's old height would
    // stay in the card's layout: the card would be too short, its messages over the new row.
    m_content->show();
    if (held)
        takeKeys(*held, old);
    dropOld();
    updateGeometry();
    update();
}

QString CommentAIStatus::lookOf(const BoardComment& thread) const
{
    QString look = QString::number(int(m_form));
    switch (m_form) {
    case Form::failed: look += m_board.comments().commentAIErrors().value(thread.id); break;
    case Form::session: {
        SessionsModel* sessions = m_seams.sessions();
        const Session session = *sessions->session(*thread.sessionID);
        look += SessionsModel::stateText(session) + QString::number(int(session.state)) +
                (sessions->isRunning(session.id) ? QStringLiteral("+") : QStringLiteral("-"));
        break;
    }
    case Form::work: look += *thread.work + (thread.handedOff.value_or(false) ? QStringLiteral("+") : QStringLiteral("-")); break;
    case Form::answering:
    case Form::answered:
    case Form::none: break;
    }
    return look;
}

void CommentAIStatus::takeKeys(const FocusRing::Held& held, const QWidget* old)
{
    const auto takes = [old](const QWidget* w) {
        return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !(old && old->isAncestorOf(w));
    };
    QWidget* found = nullptr;
    if (m_content) {
        const QList<QWidget*> controls = m_content->findChildren<QWidget*>();
        for (QWidget* w : controls)
            if (!found && !held.name.isEmpty() && w->objectName() == held.name && takes(w))
                found = w;
        for (QWidget* w : controls)
            if (!found && takes(w))
                found = w;
    }
    // A row with no button (the answer's dots, or none at all): the keys go on down the card,
    // to its next stop, rather than wherever the window's chain leads.
    QWidget* card = parentWidget();
    for (QWidget* w = nextInFocusChain(); !found && card && w && w != this; w = w->nextInFocusChain())
        if (card->isAncestorOf(w) && !isAncestorOf(w) && takes(w))
            found = w;
    if (found)
        found->setFocus(held.ringed ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

void CommentAIStatus::paintEvent(QPaintEvent*)
{
    if (m_form != Form::answering || !m_content)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor dot = Theme::resolve(Theme::text2(), this);
    const double y = m_content->geometry().center().y();
    for (int i = 0; i < 3; ++i) {
        dot.setAlphaF(0.25f + 0.2f * float(i));
        painter.setBrush(dot);
        painter.drawEllipse(QRectF(12 + 30 + i * 9.0, y - 2.5, 5, 5));
    }
}

} // namespace wexly

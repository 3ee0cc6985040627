// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/comments/CommentPlacement.h"

#include "domain/board/Board.h"
#include "domain/asks/AskTexts.h"
#include "domain/board/BoardComments.h"
#include "domain/presets/ComponentRegistry.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelComments.h"
#include "models/board/CommentState.h"
#include "models/sessions/SessionsModel.h"
#include "services/localization/UIText.h"

#include <QtCore/QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace wexly::CommentPlacement {

bool pinShown(Point screen, const Rect& visible)
{
    return visible.insetBy(-pinCullMargin, -pinCullMargin).contains(screen);
}

CardPlace cardNextToPin(Point pin, const Rect& v)
{
    double x = pin.x + pinSide + 10;
    if (x + cardWidth > v.maxX() - 12)
        x = std::max(v.minX() + 12, pin.x - cardWidth - 10);
    double y = std::max(pin.y - pinSide, v.minY() + 12);
    y = std::min(y, v.maxY() - 160);
    return {{x, y}, std::max(v.maxY() - y - 12, 220.0)};
}

QList<QUuid> highlightedTargets(const BoardModel& model, const std::optional<QUuid>& toolHoverTarget)
{
    const CommentState& state = model.comments();
    if (const auto& draft = state.commentDraft()) {
        QList<QUuid> ids;
        if (draft->target)
            ids.append(*draft->target);
        return ids + draft->additionalTargets;
    }
    if (toolHoverTarget)
        return {*toolHoverTarget};
    const std::optional<QUuid> id = state.hoveredCommentID() ? state.hoveredCommentID() : state.openCommentID();
    if (!id)
        return {};
    const std::optional<BoardComment> thread = comment(model.board(), *id);
    return thread ? thread->targetIDs() : QList<QUuid>{};
}

double threadListHeight(double contentHeight, double footerHeight, double limit)
{
    const double room = limit - 46 - footerHeight - 6;
    const double capped = std::min({contentHeight, 360.0, room});
    return std::max(capped, std::min(contentHeight, 56.0));
}

PinState pinState(const BoardModel& model, const BoardComment& thread)
{
    if (thread.isResolved())
        return PinState::none;
    if (thread.awaitsAI() || model.comments().answeringComments().contains(thread.id))
        return PinState::awaiting;
    return isFresh(model, thread) ? PinState::fresh : PinState::none;
}

QString avatarInitial(const std::optional<Author>& author)
{
    QString name = author ? author->displayName() : QString();
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype from = 0, to = name.size();
    while (from < to && blank(name.at(from)))
        ++from;
    while (to > from && blank(name.at(to - 1)))
        --to;
    name = name.mid(from, to - from);
    if (name.isEmpty())
        return QStringLiteral("?");
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = finder.toNextBoundary();
    return name.left(end > 0 ? end : 1).toUpper();
}

QString footnote(const BoardComment& thread, const SessionsModel* sessions)
{
    QStringList parts;
    if (thread.messages.size() >= 2)
        parts.append(UIText::l(QStringLiteral("返信 %lld"), {qint64(thread.messages.size() - 1)}));
    std::optional<Session> session;
    if (thread.sessionID && sessions)
        session = sessions->session(*thread.sessionID);
    if (thread.isResolved())
        parts.append(UIText::l(QStringLiteral("解決済み")));
    else if (session)
        parts.append(SessionsModel::stateText(*session));
    else if (thread.awaitsAI())
        parts.append(UIText::l(QStringLiteral("AI に聞いています")));
    else if (thread.awaitsWork())
        parts.append(thread.handedOff.value_or(false) ? UIText::l(QStringLiteral("右のパネルで作業中")) : UIText::l(QStringLiteral("作業待ち")));
    return parts.join(QStringLiteral(" · "));
}

AIStatusForm aiStatusForm(const BoardModel& model, const BoardComment& thread, const SessionsModel* sessions)
{
    if (model.comments().answeringComments().contains(thread.id))
        return AIStatusForm::answering;
    if (model.comments().commentAIErrors().contains(thread.id))
        return AIStatusForm::failed;
    if (thread.sessionID && sessions && sessions->session(*thread.sessionID))
        return AIStatusForm::session;
    if (thread.work && !thread.isResolved())
        return AIStatusForm::work;
    if (thread.isAskingAI() && !thread.isResolved() && !thread.messages.isEmpty()
        && thread.messages.last().author.isAgent())
        return AIStatusForm::answered;
    return AIStatusForm::none;
}

QString targetLabel(const BoardModel& model, const std::optional<QUuid>& target, const QList<QUuid>& additional)
{
    const Board& board = model.board();
    const BoardNode* node = target ? board.node(*target) : nullptr;
    if (!node)
        return UIText::l(QStringLiteral("ボードの場所"));
    if (!additional.isEmpty())
        return UIText::l(QStringLiteral("選択 %lld 件"), {qint64(1 + additional.size())});
    const QString kind = UIText::l(ComponentRegistry::definition(node->kind).name);
    const QString shown = board.displayName(*target);
    if (shown.isEmpty() || shown == kind)
        return kind;
    return kind + u'「' + shown + u'」';
}

QList<BoardComment> trayThreads(const BoardModel& model, qsizetype* rest, qsizetype limit)
{
    // Sorted by index, so the threads themselves are copied only when listed.
    const QList<BoardComment>& all = model.board().comments;
    const bool resolvedToo = model.comments().showResolvedComments();
    std::vector<std::pair<double, qsizetype>> order;
    order.reserve(size_t(all.size()));
    for (qsizetype i = 0; i < all.size(); ++i)
        if (resolvedToo || !all[i].isResolved())
            order.emplace_back(all[i].lastActivity().secondsSince2001, i);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (rest)
        *rest = std::max<qsizetype>(0, qsizetype(order.size()) - limit);
    QList<BoardComment> threads;
    const qsizetype kept = std::min<qsizetype>(limit, qsizetype(order.size()));
    threads.reserve(kept);
    for (qsizetype i = 0; i < kept; ++i)
        threads.append(all[order[size_t(i)].second]);
    return threads;
}

QString trayLabel(qsizetype count, bool compact)
{
    if (compact)
        return count == 0 ? QString() : QString::number(count);
    return count == 0 ? UIText::l(QStringLiteral("コメント")) : UIText::l(QStringLiteral("コメント %lld"), {qint64(count)});
}

QString trayDetail(const BoardModel& model, const BoardComment& thread, Date now)
{
    QStringList parts{thread.author() ? thread.author()->displayName() : QString()};
    if (thread.target)
        if (const BoardNode* node = model.board().node(*thread.target)) {
            const QString shown = model.board().displayName(*thread.target);
            parts.append(shown.isEmpty() ? UIText::l(ComponentRegistry::definition(node->kind).name)
                                         : u'「' + shown + u'」');
        }
    parts.append(Asks::relative(thread.lastActivity(), now));
    if (thread.messages.size() >= 2)
        parts.append(UIText::l(QStringLiteral("返信 %lld"), {qint64(thread.messages.size() - 1)}));
    return parts.join(QStringLiteral(" · "));
}

} // namespace wexly::CommentPlacement

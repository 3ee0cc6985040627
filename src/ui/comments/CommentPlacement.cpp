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

#include <QtCore/QHash>
#include <QtCore/QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <vector>

namespace wexly::CommentPlacement {

// Works out where comment pieces go, which pins are seen and what the pieces say, reading the
// board and its threads without changing them. The functions keep nothing between calls, so
// callers ask again when the model changes. In the pin geometry y grows downwards and a pin's
// point is the bottom-left tip of its 28-point box, whose top is thus at y - pinSide. Where
// several thread states hold at once the first match wins, so the order of the checks is part of
// the result. The heaviest step, pinsSeen, draws crowded pins into a byte mask from the last to
// the first.
bool pinShown(Point screen, const Rect& visible)
{
    return visible.insetBy(-pinCullMargin, -pinCullMargin).contains(screen);
}

std::vector<bool> pinsSeen(const std::vector<SeenPin>& pins)
{
    const size_t count = pins.size();
    // Pins start as seen and the early returns below leave them so: a pin is hidden only once the
    // mask shows it covered.
    std::vector<bool> seen(count, true);
    if (count < 2)
        return seen;
    // Around the 28-point box: the badge reaches 6 points up and right, the dot 2 up and left.
    constexpr double reach = 8;
    // Casting an infinite or NaN coordinate to an integer cell is undefined, so a single such tip
    // leaves the whole list seen.
    for (const SeenPin& pin : pins)
        if (!std::isfinite(pin.tip.x) || !std::isfinite(pin.tip.y))
            return seen;
    // Only pins near another can hide or be hidden: a board with its pins apart draws no mask.
    // Counted in cells as wide as a pin's reach: one alone in its cell and the eight around it.
    const double near = pinSide + 2 * reach + 2;
    // near is 28 + 16 + 2 = 46, so pins that overlap lie in the same cell or in touching ones. A
    // tip at (100, 90) falls in cell (2, 1). floor sends -5 to cell -1, where a bare cast would
    // put it in cell 0 beside 5.
    const auto cellOf = [near](const Point& tip) {
        return std::pair{qint64(std::floor(tip.x / near)), qint64(std::floor(tip.y / near))};
    };
    QHash<std::pair<qint64, qint64>, int> cells;
    cells.reserve(qsizetype(count));
    for (const SeenPin& pin : pins)
        ++cells[cellOf(pin.tip)];
    std::vector<bool> crowded(count, false);
    for (size_t i = 0; i < count; ++i) {
        const auto [cx, cy] = cellOf(pins[i].tip);
        int around = 0;
        for (qint64 dy = -1; dy <= 1; ++dy)
            for (qint64 dx = -1; dx <= 1; ++dx)
                around += cells.value({cx + dx, cy + dy});
        // The pin counts itself, so one more makes it crowded. A pin that is not crowded stays
        // seen and adds nothing to the mask.
        crowded[i] = around > 1;
    }
    double minX = qInf(), minY = qInf(), maxX = -qInf(), maxY = -qInf();
    for (size_t i = 0; i < count; ++i) {
        if (!crowded[i])
            continue;
        const SeenPin& pin = pins[i];
        minX = std::min(minX, pin.tip.x - reach);
        maxX = std::max(maxX, pin.tip.x + pinSide + reach);
        minY = std::min(minY, pin.tip.y - pinSide - reach);
        maxY = std::max(maxY, pin.tip.y + reach);
    }
    // The bounds are still infinite when no pin was crowded.
    if (!std::isfinite(minX))
        return seen;
    // A whole-number origin keeps pixel centres at .5 after the shift, and the extra pixels leave
    // a border. Crowded tips from x = 100 to 120 give minX 92, originX 91, maxX 156 and a width of
    // 67.
    const double originX = std::floor(minX) - 1, originY = std::floor(minY) - 1;
    const double spanX = std::ceil(maxX) - originX + 2, spanY = std::ceil(maxY) - originY + 2;
    // Pins spread wider than a few screens are not all in view: left as they are.
    if (spanX * spanY > 64.0 * 1024 * 1024)
        return seen;
    // Cast only after the size check made in doubles, so a huge span cannot overflow the product.
    const auto width = qsizetype(spanX), height = qsizetype(spanY);
    // One byte a pixel: 1 where a bubble or badge drawn later lies over the pixel's centre.
    std::vector<unsigned char> covered(size_t(width * height), 0);

    // The pixels whose centres lie in a pin's parts, grown or shrunk by `grow`, one run a row.
    const auto eachRun = [&](double x, double y, double badge, double grow, bool dot, auto&& run) {
        // Gives a half-open range of pixels, pixel n having its centre at n + 0.5. From 2.3 to 5.6
        // gives 2 up to but not including 6; from 2.6 to 3.4 holds no centre and gives the empty
        // range 3 to 3.
        const auto centres = [](double from, double to) {
            return std::pair{qsizetype(std::ceil(from - 0.5)), qsizetype(std::floor(to - 0.5)) + 1};
        };
        const auto circle = [&](double cx, double cy, double r) {
            if (r <= 0)
                return;
            const auto [top, bottom] = centres(cy - r, cy + r);
            for (qsizetype row = top; row < bottom; ++row) {
                // The row's centre line cuts a chord through the circle; the max keeps a slightly
                // negative rounding result out of the root.
                const double dy = double(row) + 0.5 - cy;
                const double half = std::sqrt(std::max(0.0, r * r - dy * dy));
                const auto [from, to] = centres(cx - half, cx + half);
                run(row, from, to);
            }
        };
        const auto box = [&](double left, double top, double right, double bottom) {
            if (right <= left || bottom <= top)
                return;
            const auto [rowFrom, rowTo] = centres(top, bottom);
            const auto [from, to] = centres(left, right);
            for (qsizetype row = rowFrom; row < rowTo; ++row)
                run(row, from, to);
        };
        const double half = pinSide / 2;
        // One circle of radius 14 stands for the three round corners of the bubble.
        circle(x + half, y - half, half + grow);
        // The tail's quarter below and left of the centre is square.
        box(x - grow, y - half, x + half, y + grow);
        // The same rectangle as CommentPinShape::badgeRect, counted from the tip: right edge 6
        // past the pin, top 6 above the pin's top and bottom 9 below it.
        if (badge > 0)
            box(x + pinSide + 6 - badge - grow, y - pinSide - 6 - grow, x + pinSide + 6 + grow, y - pinSide + 9 + grow);
        // The dot with its ring.
        if (dot)
            circle(x + 2, y - pinSide + 2, 4.75 + grow);
    };
    // Going from the last drawn to the first, the mask holds just what lies over pin k when it is
    // tested. k is unsigned, so the step down happens inside the test.
    for (size_t k = count; k-- > 0;) {
        if (!crowded[k])
            continue;
        const SeenPin& pin = pins[k];
        const double x = pin.tip.x - originX, y = pin.tip.y - originY;
        if (k + 1 < count) {
            // Tested one pixel smaller than drawn, the pin stays hidden only while each of its
            // runs is fully covered. Of two plain pins on one tip the lower is hidden; with a dot
            // it stays seen, since the dot's centre is about 17 from the bubble's centre, past the
            // radius of 14.
            bool hidden = true;
            eachRun(x, y, pin.badge, -1, pin.dot, [&](qsizetype row, qsizetype from, qsizetype to) {
                if (!hidden || from >= to)
                    return;
                const auto begin = covered.cbegin() + row * width;
                hidden = std::find(begin + from, begin + to, 0) == begin + to;
            });
            seen[k] = !hidden;
        }
        // A hidden pin lies where everything is covered already.
        if (!seen[k] || !pin.covers)
            continue;
        // Marked at full size and without the dot, which hides nothing.
        eachRun(x, y, pin.badge, 0, false, [&](qsizetype row, qsizetype from, qsizetype to) {
            from = std::clamp<qsizetype>(from, 0, width);
            to = std::clamp<qsizetype>(to, 0, width);
            if (row >= 0 && row < height && from < to)
                std::fill(covered.begin() + row * width + from, covered.begin() + row * width + to, 1);
        });
    }
    return seen;
}

CardPlace cardNextToPin(Point pin, const Rect& v)
{
    double x = pin.x + pinSide + 10;
    // In a view from 0 to 1000 a pin at 700 would put the card at 738 to 1058, past 988, so it
    // goes left to 370 and ends 10 short of the pin.
    if (x + cardWidth > v.maxX() - 12)
        x = std::max(v.minX() + 12, pin.x - cardWidth - 10);
    double y = std::max(pin.y - pinSide, v.minY() + 12);
    // This bound comes last and so wins over the top margin in a low view. At y = maxY - 160 there
    // are 148 points left below, and the limit takes its floor of 220.
    y = std::min(y, v.maxY() - 160);
    return {{x, y}, std::max(v.maxY() - y - 12, 220.0)};
}

QList<QUuid> highlightedTargets(const BoardModel& model, const std::optional<QUuid>& toolHoverTarget)
{
    const CommentState& state = model.comments();
    // A draft decides alone: one without targets outlines nothing and does not fall through to the
    // hovered or open thread.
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
    // An id whose thread is no longer on the board outlines nothing.
    const std::optional<BoardComment> thread = comment(model.board(), *id);
    return thread ? thread->targetIDs() : QList<QUuid>{};
}

double threadListHeight(double contentHeight, double footerHeight, double limit)
{
    // The list shares the limit with the card's other parts. Limit 300 and footer 60 leave 188, so
    // content of 500 gets 188. With limit 100 the room is -12 and the list still gets 56, while
    // content of 30 gets just 30.
    const double room = limit - 46 - footerHeight - 6;
    const double capped = std::min({contentHeight, 360.0, room});
    return std::max(capped, std::min(contentHeight, 56.0));
}

PinState pinState(const BoardModel& model, const BoardComment& thread)
{
    // Resolved comes first, so a thread that is settled while an answer is running shows no dot;
    // awaiting in turn outranks fresh.
    if (thread.isResolved())
        return PinState::none;
    if (thread.awaitsAI() || model.comments().answeringComments().contains(thread.id))
        return PinState::awaiting;
    return isFresh(model, thread) ? PinState::fresh : PinState::none;
}

QString avatarInitial(const std::optional<Author>& author)
{
    QString name = author ? author->displayName() : QString();
    // Space separators include the wide space U+3000; line breaks are not trimmed.
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype from = 0, to = name.size();
    while (from < to && blank(name.at(from)))
        ++from;
    while (to > from && blank(name.at(to - 1)))
        --to;
    name = name.mid(from, to - from);
    if (name.isEmpty())
        return QStringLiteral("?");
    // Cut at a grapheme boundary, so that a surrogate pair or a letter with combining marks stays
    // whole. The fallback of 1 covers a finder that reports no boundary.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = finder.toNextBoundary();
    return name.left(end > 0 ? end : 1).toUpper();
}

QString footnote(const BoardComment& thread, const SessionsModel* sessions)
{
    QStringList parts;
    // The first message is the comment itself, so three messages make 2 replies.
    if (thread.messages.size() >= 2)
        parts.append(UIText::l(QStringLiteral("返信 %lld"), {qint64(thread.messages.size() - 1)}));
    std::optional<Session> session;
    // A session id that finds no session leaves this empty, and the line then goes by the thread's
    // own flags.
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
    // Only the last two forms ask whether the thread is resolved: a resolved one still shows a
    // running answer, an error or its session.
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
    // A target that has gone reads the same as no target, and the additional ones are then not
    // looked at.
    const BoardNode* node = target ? board.node(*target) : nullptr;
    if (!node)
        return UIText::l(QStringLiteral("ボードの場所"));
    // One target and two additional ones read as 3; the additional ones are counted without being
    // looked up on the board.
    if (!additional.isEmpty())
        return UIText::l(QStringLiteral("選択 %lld 件"), {qint64(1 + additional.size())});
    const QString kind = UIText::l(ComponentRegistry::definition(node->kind).name);
    const QString shown = board.displayName(*target);
    // An element without a name of its own shows its kind once, not the kind followed by the same
    // word in brackets.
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
    // Only the times are compared: the pairs' own order would also sort by index, and stability is
    // what keeps ties in board order.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Counted after the resolved threads are filtered out: 250 left with a limit of 200 gives 50,
    // and fewer than the limit gives 0.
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
    // A target that has gone adds no part here, unlike targetLabel, which then names a place.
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

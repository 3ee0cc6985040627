// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/AIReview.h"

#include "services/localization/UIText.h"

#include "domain/board/Activity.h"
#include "domain/board/Board.h"
#include "domain/board/BoardLookup.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>

namespace wexly {

namespace {

// A separator from the interface texts; Japanese has no table, so the key comes back.
QString separator(const QString& key, const QString& fallback)
{
    const QString text = UIText::l(key);
    return text == key ? fallback : text;
}

// The node itself is not tested, so a preset frame does not answer its own id unless it sits in
// another one.
std::optional<QUuid> presetFrameAbove(const BoardLookup& lookup, const BoardNode& node)
{
    for (const QUuid& id : lookup.ancestorIDs(node)) {
        const BoardNode* above = lookup.node(id);
        if (above->kind == NodeKind::frame && above->preset())
            return id;
    }
    return std::nullopt;
}

} // namespace

std::optional<QUuid> presetFrameContaining(const Board& board, const QUuid& id)
{
    const BoardLookup lookup(board);
    const BoardNode* node = lookup.node(id);
    return node ? presetFrameAbove(lookup, *node) : std::nullopt;
}

QString AIReview::summary() const
{
    struct Phrase {
        QString joining;
        QString final;
    };
    QList<Phrase> phrases;
    const auto add = [&phrases](qint64 count, const char* joining, const char* final) {
        // Each count brings two verb forms, one that leads on to a next phrase and one that ends
        // the sentence. A count of zero brings none.
        if (count > 0)
            phrases.append({UIText::l(QString::fromUtf8(joining), {count}), UIText::l(QString::fromUtf8(final), {count})});
    };
    add(created, "%lld 件置き", "%lld 件置いた");
    add(changed, "%lld 件変え", "%lld 件変えた");
    add(removed, "%lld 件消し", "%lld 件消した");
    add(edges.size(), "線を %lld 本引き", "線を %lld 本引いた");
    if (phrases.isEmpty())
        return {};

    const QString subject = authors.isEmpty() ? QStringLiteral("AI")
                                              : authors.join(separator(QStringLiteral("list.names.separator"), QStringLiteral("・")));
    QStringList parts;
    // All but the last phrase take the joining form. With created 2, removed 1, no authors and the
    // Japanese texts this gives "AI が 2 件置き、1 件消した".
    for (qsizetype i = 0; i + 1 < phrases.size(); ++i)
        parts.append(phrases[i].joining);
    parts.append(phrases.last().final);
    const QString predicate = parts.join(separator(QStringLiteral("list.separator"), QStringLiteral("、")));
    return UIText::l(QStringLiteral("%@ が %@"), {subject, predicate});
}

AIReview AIReview::make(const Board& board, const QList<const Activity*>& listed, const IdSet& seen)
{
    if (listed.isEmpty())
        return {};

    IdSet placed, changedIDs, drawn;
    qint64 deletions = 0;
    for (const Activity* activity : listed) {
        // Gathered in a pass of its own, because the deletion check below asks about a node's
        // parent, which may come later in the map.
        IdSet deleted;
        for (auto it = activity->nodesAfter.cbegin(); it != activity->nodesAfter.cend(); ++it) {
            if (!it.value())
                deleted.insert(it.key());
        }
        for (auto it = activity->nodesAfter.cbegin(); it != activity->nodesAfter.cend(); ++it) {
            const std::optional<BoardNode>& after = it.value();
            // A node without an entry in nodesBefore gives none here and so counts as placed.
            const std::optional<BoardNode> before = activity->nodesBefore.value(it.key());
            if (!after) {
                // A frame deleted with its contents counts once; the parts of a preset not at all.
                if (before && !(before->parent && deleted.contains(*before->parent)) && !before->isPresetPart())
                    ++deletions;
            } else if (after->kind == NodeKind::question || after->kind == NodeKind::action) {
                // Questions and actions are left out when placed or changed. Their deletion still
                // counts, as that branch is tested first.
                continue;
            } else if (!before) {
                placed.insert(it.key());
            } else if (before->props != after->props || before->parent != after->parent) {
                // Only the props and the parent are compared, so a node that was just moved or
                // resized within the same parent is not listed.
                changedIDs.insert(it.key());
            }
        }
        for (auto it = activity->edgesAfter.cbegin(); it != activity->edgesAfter.cend(); ++it) {
            // Covers new edges as well as changed ones, since a missing earlier value differs from
            // any edge. Deleted edges are skipped.
            if (it.value() && it.value() != activity->edgesBefore.value(it.key()))
                drawn.insert(it.key());
        }
    }

    const BoardLookup lookup(board);
    // A part of a placed preset stands for its preset frame.
    IdSet units;
    for (const IdSet* ids : {&placed, &changedIDs}) {
        for (const IdKey& id : *ids) {
            const BoardNode* node = lookup.node(id);
            const std::optional<QUuid> frame = node ? presetFrameAbove(lookup, *node) : std::nullopt;
            // Several changed parts of one preset fall together into one unit, their frame. An id
            // that has left the board stands for itself and is dropped by the next check.
            const QUuid unit = frame.value_or(id);
            if (lookup.node(unit) && !seen.contains(unit))
                units.insert(unit);
        }
    }

    AIReview review;
    for (const IdKey& unit : units) {
        bool nested = false;
        // All ancestors are checked, not just the parent, so a note two levels inside a listed
        // frame is not counted beside it. If the frame is in seen it is no unit, and the note is
        // listed by itself.
        for (const QUuid& ancestor : lookup.ancestorIDs(*lookup.node(unit))) {
            if (units.contains(ancestor)) {
                nested = true;
                break;
            }
        }
        if (!nested)
            review.nodes.insert(unit);
    }
    if (!drawn.isEmpty()) {
        // Collected once, so that each drawn id costs a set lookup and not a walk over the board's
        // edges.
        IdSet onBoard;
        for (const BoardEdge& edge : board.edges)
            onBoard.insert(edge.id);
        for (const IdKey& id : drawn) {
            if (onBoard.contains(id) && !seen.contains(id))
                review.edges.insert(id);
        }
    }
    for (const IdKey& id : review.nodes) {
        // Asks about the unit's own id: a preset frame that only got a new part counts as changed.
        // A node placed by one activity and changed by a later one counts as created.
        if (placed.contains(id))
            ++review.created;
    }
    review.changed = review.nodes.size() - review.created;
    // Deletions are not filtered by seen, so they keep the review from being empty even after
    // every listed node was looked at.
    review.removed = deletions;
    // Answers a default review, so that one with nothing to show carries no authors or activity
    // ids and equals any other empty one.
    if (review.isEmpty())
        return {};
    for (const Activity* activity : listed) {
        review.activityIDs.append(activity->id);
        if (!review.authors.contains(activity->author.displayName()))
            review.authors.append(activity->author.displayName());
    }
    return review;
}

IdSet AIReview::seenBySelecting(const Board& board, const QList<QUuid>& ids)
{
    const BoardLookup lookup(board);
    IdSet seen;
    for (const QUuid& id : ids) {
        seen.insert(id);
        for (const BoardNode* nested : lookup.descendants(id, true))
            seen.insert(nested->id);
        if (const BoardNode* node = lookup.node(id)) {
            // The frame's id is enough to hide the whole preset, because make() tests seen against
            // the frame and not against its parts.
            if (const std::optional<QUuid> frame = presetFrameAbove(lookup, *node))
                seen.insert(*frame);
        }
    }
    // Runs after the loop above because it needs the full set of nodes. Edge ids go into the same
    // set, where make() looks them up.
    for (const BoardEdge& edge : board.edges) {
        if (seen.contains(edge.from) || seen.contains(edge.to))
            seen.insert(edge.id);
    }
    return seen;
}

std::optional<AIReview::Provenance> AIReview::provenance(const Board& board, const QUuid& id, const Date& now)
{
    const BoardNode* node = board.node(id);
    if (!node || !node->author.isAgent())
        return std::nullopt;
    const QLocale locale;
    const QDateTime created = node->createdAt.toDateTime().toLocalTime();
    // Both dates are taken in local time. At UTC+9 a node made at 15:30 UTC belongs to the next
    // day, 00:30, and comparing UTC dates would get that wrong.
    const bool today = created.date() == now.toDateTime().toLocalTime().date();
    const QString time = locale.toString(created.time(), QLocale::ShortFormat);
    const QString dated = locale.toString(created.date(), QLocale::ShortFormat) + QLatin1Char(' ') + time;
    const QString& name = node->author.displayName();

    Provenance result;
    // The label drops the date for a node made today; the detail gives it either way.
    result.label = name + QStringLiteral(" · ") + (today ? time : dated);
    result.detail = UIText::l(QStringLiteral("%@ が %@ に置いた"), {name, dated});
    // Added only when editedBy is a person; an edit by an agent leaves both texts as they are.
    if (node->editedBy && !node->editedBy->isAgent()) {
        result.label += UIText::l(QStringLiteral(" · 直した"));
        result.detail += UIText::l(QStringLiteral("。%@ が直した"), {node->editedBy->displayName()});
    }
    return result;
}

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
// The catch-up tour made from edit records, without a model.
#include "domain/core/Uuid.h"
#include "domain/tours/TourPlan.h"

#include "domain/board/ComponentNames.h"
#include "domain/core/IdHash.h"
#include "domain/slides/Graphemes.h"
#include "domain/tours/TourTexts.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>

namespace wexly::TourPlan {

namespace {

// Builds a tour from edit records: one place stop for each record whose nodes are still on the
// board, up to a limit, then one summary stop with the totals. For each record the surviving nodes
// are reduced to the topmost ones, put in reading order and split into created and changed. The
// two phrases that count those groups go into the stop's body and are searched for there again to
// place the beats, so both uses need the same text.
constexpr qsizetype activityStops = 11;
constexpr qsizetype pointLines = 5;
constexpr qsizetype beatTargets = 6;
constexpr qsizetype labelLength = 36;

// Gives the kind's name, followed by the title or text in brackets when there is one; an id that
// is not on the board gives an empty string.
QString describe(const Board& board, const QUuid& id)
{
    const BoardNode* node = board.node(id);
    if (!node)
        return {};
    const QString name = ComponentRegistry::name(node->kind);
    const bool titled = node->kind == NodeKind::frame || node->kind == NodeKind::entity;
    QString label = node->stringProp(titled ? QStringLiteral("title") : QStringLiteral("text")).value_or(QString());
    label.replace(u'\n', u' ');
    if (label.isEmpty())
        return name;
    return name + QStringLiteral("「") + TourTexts::cut(label, labelLength) + QStringLiteral("」");
}

// Where a phrase starts in the body, as a fraction of its characters; nothing when absent.
std::optional<double> phraseAt(const QString& body, const QString& phrase)
{
    const qsizetype found = body.indexOf(phrase);
    if (found < 0)
        return std::nullopt;
    // indexOf counts UTF-16 units while the fraction counts characters, so the offset is converted
    // by walking. In a ten-character body that opens with two emoji of two units each, a phrase at
    // unit 4 gives 2 / 10 = 0.2.
    const Graphemes characters(body);
    qsizetype before = 0;
    while (before < characters.size() && characters.offset(before) < found)
        ++before;
    return double(before) / double(std::max<qsizetype>(1, characters.size()));
}

std::optional<TourBeat> groupBeat(const QString& body, const QString& phrase, const QList<QUuid>& group)
{
    const std::optional<double> at = phraseAt(body, phrase);
    if (!at || group.isEmpty())
        return std::nullopt;
    TourBeat beat;
    beat.sentence = 0;
    beat.phrase = phrase;
    // A single node is pointed at, two or more are counted. The targets are capped, so a group of
    // 9 gives a count over its first 6.
    beat.gesture = group.size() >= 2 ? TourBeat::Gesture::count : TourBeat::Gesture::point;
    beat.targets = group.mid(0, beatTargets);
    beat.at = *at;
    return beat;
}

} // namespace

QList<TourStop> changes(const QList<Activity>& activities, const Board& board)
{
    // First node of each id, as Board::node finds it, without a scan per lookup.
    IdMap<const BoardNode*> nodes;
    nodes.reserve(board.nodes.size());
    // Walked backwards so that, for a repeated id, the first node is written last and wins. The
    // pointers refer into board.nodes, which must not change while the map is in use.
    for (auto it = board.nodes.crbegin(); it != board.nodes.crend(); ++it)
        nodes[it->id] = &*it;

    QList<TourStop> stops;
    qint64 totalCreated = 0, totalChanged = 0;
    for (const Activity& activity : activities) {
        // The limit covers place stops only; the summary comes on top, for at most 12 in all.
        if (stops.size() >= activityStops)
            break;
        IdSet live;
        for (auto it = activity.nodesAfter.cbegin(); it != activity.nodesAfter.cend(); ++it) {
            if (it.value() && nodes.contains(it.key()))
                live.insert(it.key());
        }
        QList<QUuid> kept;
        for (const QUuid& id : std::as_const(live)) {
            const BoardNode* node = nodes.value(id);
            // A node whose parent is live too is dropped: a frame placed with three children
            // yields just the frame.
            if (!node->parent || !live.contains(*node->parent))
                kept.append(id);
        }
        if (kept.isEmpty())
            continue;
        std::sort(kept.begin(), kept.end()); // a fixed order before the geometric one
        // Top to bottom, then left to right; nodes at the same corner stay in id order, so the
        // hash order of the set does not show.
        std::stable_sort(kept.begin(), kept.end(), [&](const QUuid& a, const QUuid& b) {
            const Rect& fa = nodes.value(a)->frame;
            const Rect& fb = nodes.value(b)->frame;
            if (fa.minY() < fb.minY() || fb.minY() < fa.minY())
                return fa.minY() < fb.minY();
            return fa.minX() < fb.minX();
        });
        QList<QUuid> created, changed;
        for (const QUuid& id : std::as_const(kept)) {
            const auto before = activity.nodesBefore.constFind(id);
            // A node with no earlier entry, or an empty one, counts as created.
            if (before == activity.nodesBefore.cend() || !before.value())
                created.append(id);
            else
                changed.append(id);
        }
        // Counts kept nodes before any display limit; a node kept in two records is counted twice.
        totalCreated += created.size();
        totalChanged += changed.size();

        QStringList points;
        for (const QUuid& id : kept.mid(0, pointLines))
            points.append(TourTexts::localized(created.contains(id) ? "置いた：%@" : "変えた：%@", {describe(board, id)}));
        if (kept.size() > pointLines)
            points.append(TourTexts::localized("ほか %lld 件", {QString::number(kept.size() - pointLines)}));

        const QString createdPart =
            created.isEmpty() ? QString() : TourTexts::localized("%lld 件を置き", {QString::number(created.size())});
        const QString changedPart =
            changed.isEmpty() ? QString() : TourTexts::localized("%lld 件を変え", {QString::number(changed.size())});
        QStringList parts;
        for (const QString& part : {createdPart, changedPart}) {
            if (!part.isEmpty())
                parts.append(part);
        }
        const QString body = TourTexts::localized(
            "%@ が%@ました。", {activity.author.displayName(), parts.join(TourTexts::localized("、"))});

        TourStop stop;
        stop.id = newUuid();
        stop.kind = TourStop::Kind::place;
        stop.targets = kept;
        stop.point = kept.front();
        stop.title = activity.summary;
        stop.body = body;
        stop.points = points;
        QList<TourBeat> beats;
        if (!createdPart.isEmpty()) {
            if (auto beat = groupBeat(body, createdPart, created))
                beats.append(*beat);
        }
        if (!changedPart.isEmpty()) {
            if (auto beat = groupBeat(body, changedPart, changed))
                beats.append(*beat);
        }
        std::stable_sort(beats.begin(), beats.end(), [](const TourBeat& a, const TourBeat& b) { return a.at < b.at; });
        stop.beats = beats;
        stops.append(stop);
    }
    if (stops.isEmpty())
        return stops;

    QStringList names;
    for (const Activity& activity : activities) {
        if (!names.contains(activity.author.displayName()))
            names.append(activity.author.displayName());
    }
    std::sort(names.begin(), names.end());
    TourStop summary;
    summary.id = newUuid();
    summary.kind = TourStop::Kind::summary;
    summary.title = TourTexts::localized("まとめ");
    // stops.size() is read before the summary is appended, so it counts the place stops alone.
    summary.body =
        TourTexts::localized("%@ が %lld か所で作業しました。気になる所は、下の帯から戻って見られます。",
                             {names.join(QStringLiteral("・")), QString::number(stops.size())});
    if (totalCreated > 0)
        summary.points.append(TourTexts::localized("置いた物 %lld", {QString::number(totalCreated)}));
    if (totalChanged > 0)
        summary.points.append(TourTexts::localized("変えた物 %lld", {QString::number(totalChanged)}));
    stops.append(summary);
    return stops;
}

} // namespace wexly::TourPlan

// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardCommand.h"

#include "domain/board/ComponentNames.h"
#include "domain/core/EnumNames.h"
#include "domain/core/Overloaded.h"

namespace wexly {

namespace {

// Turns a command into its Japanese summary and into a hash. Both visit the variant with one
// lambda for each alternative, so an alternative added without a lambda here does not compile. The
// hash has to follow the defaulted equality in the header: equal commands must hash alike, so a
// field may enter the hash only if equality compares it too.
size_t hashIDs(const QList<QUuid>& ids, size_t seed) { return qHashRange(ids.cbegin(), ids.cend(), seed); }

// A table text with its one placeholder ("%@" or "%lld") filled.
QString filled(const char* key, const QString& value)
{
    QString text = localizedText(key);
    const qsizetype at = text.indexOf(u'%');
    if (at < 0)
        return text;
    // The text at the percent sign decides how much is cut: four characters for "%lld", otherwise
    // two. With the value 3, "%lld 件を消す" becomes "3 件を消す". A text without a percent sign is
    // returned above as it is, and the value is dropped.
    return text.replace(at, QStringView(text).sliced(at).startsWith(u"%lld") ? 4 : 2, value);
}

} // namespace

QString BoardCommand::summary() const
{
    using C = BoardCommand;
    return std::visit(
        Overloaded{
            [](const C::CreateDatabase&) { return localizedText("データベースを作る"); },
            [](const C::EditDatabase&) { return localizedText("データベースを編集"); },
            [](const C::Create& c) { return filled("%@を置く", ComponentRegistry::name(c.node.kind)); },
            [](const C::Update& c) {
                // An update may carry several parts, but the summary names one: properties win
                // over the frame, and the parent text is left for an update with neither.
                if (c.props)
                    return localizedText("内容を変える");
                return c.frame ? localizedText("動かす") : localizedText("所属を変える");
            },
            [](const C::Delete& c) { return filled("%lld 件を消す", QString::number(c.ids.size())); },
            [](const C::Connect&) { return localizedText("つなぐ"); },
            [](const C::UpdateEdge&) { return localizedText("線を変える"); },
            [](const C::Disconnect&) { return localizedText("つながりを外す"); },
            [](const C::Arrange& c) { return filled("並べ方を%@にする", label(c.layout)); },
            [](const C::BringToFront&) { return localizedText("最前面へ"); },
            [](const C::Pin& c) {
                return filled(c.pinned ? "%lld 件を固定" : "%lld 件の固定を解く", QString::number(c.ids.size()));
            },
        },
        value);
}

size_t qHash(const BoardCommand& command, size_t seed) noexcept
{
    using C = BoardCommand;
    // The alternative's index goes in first, so that a Delete and a Disconnect with the same ids
    // start from different seeds.
    seed = ::qHash(int(command.value.index()), seed);
    return std::visit(
        Overloaded{
            [&](const C::CreateDatabase& c) { return qHash(c.database, seed); },
            [&](const C::EditDatabase& c) {
                return qHashRange(c.edits.cbegin(), c.edits.cend(), ::qHash(c.id, seed));
            },
            [&](const C::Create& c) { return qHash(c.node, seed); },
            [&](const C::Update& c) {
                seed = ::qHash(c.id, seed);
                // Each optional part adds a marker, 1 when present and 0 when absent, so a missing
                // part still takes its place in the chain.
                seed = c.props ? qHash(*c.props, ::qHash(1, seed)) : ::qHash(0, seed);
                seed = c.frame ? qHash(*c.frame, ::qHash(1, seed)) : ::qHash(0, seed);
                if (!c.parent)
                    return ::qHash(0, seed);
                // The parent has three states and three markers: 0 for absent, 1 for present but
                // empty, and 2 followed by the id for a given frame.
                return *c.parent ? ::qHash(**c.parent, ::qHash(2, seed)) : ::qHash(1, seed);
            },
            [&](const C::Delete& c) { return hashIDs(c.ids, seed); },
            [&](const C::Connect& c) { return qHash(c.edge, seed); },
            [&](const C::UpdateEdge& c) { return qHash(c.edge, seed); },
            [&](const C::Disconnect& c) { return hashIDs(c.ids, seed); },
            [&](const C::Arrange& c) { return qHashMulti(seed, c.frameID, int(c.layout)); },
            [&](const C::BringToFront& c) { return ::qHash(c.id, seed); },
            [&](const C::Pin& c) { return hashIDs(c.ids, ::qHash(c.pinned, seed)); },
        },
        command.value);
}

} // namespace wexly

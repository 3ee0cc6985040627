// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardCommand.h"

#include "domain/board/ComponentNames.h"
#include "domain/core/Overloaded.h"

namespace wexly {

namespace {

size_t hashIDs(const QList<QUuid>& ids, size_t seed) { return qHashRange(ids.cbegin(), ids.cend(), seed); }

} // namespace

QString BoardCommand::summary() const
{
    using C = BoardCommand;
    return std::visit(
        Overloaded{
            [](const C::CreateDatabase&) { return QStringLiteral("データベースを作る"); },
            [](const C::EditDatabase&) { return QStringLiteral("データベースを編集"); },
            [](const C::Create& c) {
                return ComponentRegistry::name(c.node.kind) + QStringLiteral("を置く");
            },
            [](const C::Update& c) {
                if (c.props)
                    return QStringLiteral("内容を変える");
                return c.frame ? QStringLiteral("動かす") : QStringLiteral("所属を変える");
            },
            [](const C::Delete& c) { return QString::number(c.ids.size()) + QStringLiteral(" 件を消す"); },
            [](const C::Connect&) { return QStringLiteral("つなぐ"); },
            [](const C::UpdateEdge&) { return QStringLiteral("線を変える"); },
            [](const C::Disconnect&) { return QStringLiteral("つながりを外す"); },
            [](const C::Arrange& c) { return QStringLiteral("並べ方を") + label(c.layout) + QStringLiteral("にする"); },
            [](const C::BringToFront&) { return QStringLiteral("最前面へ"); },
            [](const C::Pin& c) {
                return QString::number(c.ids.size()) +
                       (c.pinned ? QStringLiteral(" 件を固定") : QStringLiteral(" 件の固定を解く"));
            },
        },
        value);
}

size_t qHash(const BoardCommand& command, size_t seed) noexcept
{
    using C = BoardCommand;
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
                seed = c.props ? qHash(*c.props, ::qHash(1, seed)) : ::qHash(0, seed);
                seed = c.frame ? qHash(*c.frame, ::qHash(1, seed)) : ::qHash(0, seed);
                if (!c.parent)
                    return ::qHash(0, seed);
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

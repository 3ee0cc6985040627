// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardError.h"

#include "domain/core/Overloaded.h"
#include "domain/core/Uuid.h"
#include "domain/database/DatabaseError.h"

namespace wexly {

namespace {

// The first group of the id's canonical form: eight upper-case hexadecimal digits.
QString id8(const QUuid& id) { return uuidString(id).left(8); }

} // namespace

// Keeps only the error's text, so two database errors with the same message compare equal and hash
// alike.
BoardError BoardError::database(const DatabaseError& error) { return database(error.message()); }

// The visitor has one lambda for each alternative and no catch-all, so a new alternative does not
// compile until it gets a sentence here.
QString BoardError::message() const
{
    return std::visit(
        Overloaded{
            [](const Database& e) { return e.message; },
            [](const NodeNotFound& e) { return QStringLiteral("要素が見つからない: ") + id8(e.id); },
            [](const DuplicateNode& e) { return QStringLiteral("同じ ID の要素がある: ") + id8(e.id); },
            [](const EdgeNotFound& e) { return QStringLiteral("線が見つからない: ") + id8(e.id); },
            [](const NotAFrame& e) { return QStringLiteral("フレームではない: ") + id8(e.id); },
            [](const StaleVersion& e) {
                // Expected fills %1 and actual %2: an edit made against version 3 of a board now
                // at 5 reads 版 3 に対して現在 5.
                return QStringLiteral("ボードが更新されている（版 %1 に対して現在 %2）").arg(e.expected).arg(e.actual);
            },
            [](const EditedByPerson& e) {
                return QStringLiteral("人がこのスライドを直している。直し終わってから変える: ") + id8(e.id);
            },
            [](const InvalidEdge&) { return QStringLiteral("線の両端が正しくない"); },
        },
        value);
}

size_t qHash(const BoardError& error, size_t seed) noexcept
{
    // The alternative's index goes in first, so NodeNotFound and DuplicateNode for the same id
    // start from different seeds.
    seed = ::qHash(int(error.value.index()), seed);
    return std::visit(Overloaded{
                          [&](const BoardError::Database& e) { return ::qHash(e.message, seed); },
                          [&](const BoardError::StaleVersion& e) { return qHashMulti(seed, e.expected, e.actual); },
                          [&](const BoardError::InvalidEdge&) { return seed; },
                          [&](const auto& e) { return ::qHash(e.id, seed); },
                      },
                      error.value);
}

} // namespace wexly

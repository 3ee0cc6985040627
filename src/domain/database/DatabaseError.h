// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QString>

namespace wexly {

// Why a database or a database node was refused: one sentence for the person or the agent.
struct DatabaseError {
    QString text;

    QString message() const { return text; }

    friend bool operator==(const DatabaseError&, const DatabaseError&) = default;
};

inline size_t qHash(const DatabaseError& error, size_t seed = 0) noexcept
{
    return ::qHash(error.text, seed);
}

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/search/ProjectSearch.h"

#include <QtCore/QByteArray>

#include <optional>

namespace wexly::ProjectSearch {

// A text that lies inside every match of a query, found in a file's bytes without the
// regular-expression engine: files and lines without it cannot match and are passed over.
class LiteralFilter {
public:
    // Nothing when no such text can be told from the query.
    static std::optional<LiteralFilter> make(const QString& query, const Options& options);

    // Offset of the first occurrence at or after `from`, or -1. Caseless matching also
    // takes the Kelvin sign for "k" and the long s for "s", which no byte comparison folds:
    // where the text holds those letters, the first such sign counts as an occurrence too,
    // so that its line goes through the engine.
    qsizetype find(QByteArrayView bytes, qsizetype from) const;

    const QByteArray& text() const { return m_text; }
    bool caseless() const { return m_caseless; }

private:
    QByteArray m_text; // UTF-8; ASCII lower case when caseless
    bool m_caseless = false;
    bool m_kelvin = false; // caseless and the text holds "k"
    bool m_longS = false;  // caseless and the text holds "s"
};

// The longest run of plain characters that every match of the pattern contains, outside
// any group and alternative; nothing when the pattern has flags, quoting or top-level
// alternatives that this reading does not follow.
std::optional<QString> requiredLiteral(QStringView pattern);

} // namespace wexly::ProjectSearch

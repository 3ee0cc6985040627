// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scorer that filters and ranks completion candidates and highlights their matched
// characters: a greedy left-to-right match with points for exact case, word starts and runs.
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace wexly::FuzzyMatch {

struct Match {
    int score = 0;
    // Candidate character positions (user-perceived characters), one per query character.
    QList<int> matched;
    friend bool operator==(const Match&, const Match&) = default;
};

std::optional<Match> score(QStringView query, QStringView candidate);

// Whether every unit is printable ASCII (U+0020 to U+007E): then each unit is one character.
bool isPrintableASCII(QStringView text);

// The score alone, as `score` gives it, for two texts that are both printable ASCII.
std::optional<int> scoreOfPrintableASCII(QStringView query, QStringView candidate);

} // namespace wexly::FuzzyMatch

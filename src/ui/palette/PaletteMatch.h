// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The palette's fuzzy matcher. Its definition is over characters (grapheme clusters, equal
// when canonically equivalent); most texts are made only of code units that are each a whole
// character in canonical form on their own, and for those code units give the same answer
// much faster, without building the lower-cased text.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

namespace wexly::PaletteMatch {

// A normalised query, read once for many texts.
class Query {
public:
    // `normalized`: trimmed and lower-cased.
    explicit Query(const QString& normalized);

    const QString& text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }
    // The score in the lower-cased text made of `title`, a space and `subtitle`.
    std::optional<int> scoreEntry(QStringView title, QStringView subtitle) const;
    // The score in a text that is lower-cased already.
    std::optional<int> scoreText(QStringView text) const;

private:
    QString m_text;
    bool m_simple = false; // every code unit is a character of its own in canonical form
    QList<char32_t> m_bases; // of its characters, when simple
    QList<QString> m_characters; // canonical forms of its characters
};

// The score over grapheme clusters alone, without any code-unit shortcut: the definition the
// fast paths must agree with.
std::optional<int> scoreByCharacters(QStringView query, QStringView text);

// The offsets at which the characters of a text start, and its end (0 alone when empty).
QList<qsizetype> characterBoundaries(QStringView text);

// Whether a code unit is a whole character in canonical form whatever its neighbours
// (carriage return and line feed aside, which together form one).
bool isSimpleUnit(char16_t unit);

} // namespace wexly::PaletteMatch

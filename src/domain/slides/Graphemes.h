// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtCore/QStringView>

namespace wexly {

// A text cut into user-perceived characters, for scanners that compare whole characters
// (a "<" carrying a combining mark is no "<").
class Graphemes {
public:
    explicit Graphemes(QStringView text);

    qsizetype size() const { return m_bounds.size() - 1; }
    QStringView at(qsizetype i) const { return m_text.mid(m_bounds[i], m_bounds[i + 1] - m_bounds[i]); }
    // Whether character i is exactly the one code unit c.
    bool is(qsizetype i, char16_t c) const
    {
        return m_bounds[i + 1] - m_bounds[i] == 1 && m_text[m_bounds[i]] == c;
    }
    // Code-unit offset of character i (size() gives the end of the text).
    qsizetype offset(qsizetype i) const { return m_bounds[i]; }
    // Characters [from, to) as text.
    QStringView slice(qsizetype from, qsizetype to) const
    {
        return m_text.mid(m_bounds[from], m_bounds[to] - m_bounds[from]);
    }

private:
    QStringView m_text;
    QList<qsizetype> m_bounds;
};

// The first code point of a text (0 for the empty text).
char32_t firstCodePoint(QStringView text);

} // namespace wexly

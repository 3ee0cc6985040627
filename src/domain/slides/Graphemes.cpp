// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/slides/Graphemes.h"

#include <QtCore/QString>
#include <QtCore/QTextBoundaryFinder>

namespace wexly {

// Cuts a text into user-perceived characters once, so that later access by index only reads the
// list of bounds. The bounds run from 0 to the text's length, one more than there are characters;
// an empty text leaves the single 0. The text is viewed, not copied, and must outlive the object.
Graphemes::Graphemes(QStringView text) : m_text(text)
{
    m_bounds.reserve(text.size() + 1);
    m_bounds.append(0);
    // Plain ASCII needs no boundary finder: every code unit but CR LF stands alone.
    bool simple = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) {
            simple = false;
            break;
        }
    if (simple) {
        // An "a", CR, LF and "b" give the bounds 0, 1, 3, 4: three characters.
        for (qsizetype i = 1; i <= text.size(); ++i)
            if (!(i < text.size() && text[i - 1] == u'\r' && text[i] == u'\n'))
                m_bounds.append(i);
        return;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    while (finder.toNextBoundary() != -1)
        m_bounds.append(finder.position());
    if (m_bounds.last() != text.size())
        m_bounds.append(text.size());
}

char32_t firstCodePoint(QStringView text)
{
    if (text.isEmpty())
        return 0;
    const char16_t first = text[0].unicode();
    if (QChar::isHighSurrogate(first) && text.size() > 1 && QChar::isLowSurrogate(text[1].unicode()))
        return QChar::surrogateToUcs4(first, text[1].unicode());
    // A lone surrogate is returned as it is.
    return first;
}

} // namespace wexly

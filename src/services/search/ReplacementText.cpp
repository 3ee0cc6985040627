// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/search/ProjectSearch.h"

namespace wexly::ProjectSearch {

namespace {

// Expands a template for one match. Only our own syntax is read: nothing reaches a shell or a
// file path.
QString expandTemplate(const QRegularExpressionMatch& found, int groups, const QStringList& names, QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\') {
            if (i + 1 < text.size())
                out += text[++i];
            else
                out += c;
            continue;
        }
        if (c != u'$' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar next = text[i + 1];
        if (next.isDigit() && next.unicode() < 128) {
            // The longest run of digits that still names a group of the pattern.
            int group = -1;
            qsizetype used = 0;
            int value = 0;
            for (qsizetype j = i + 1; j < text.size() && text[j].unicode() >= u'0' && text[j].unicode() <= u'9'; ++j) {
                value = value * 10 + (text[j].unicode() - u'0');
                if (value > groups)
                    break;
                group = value;
                used = j - i;
            }
            if (group < 0) {
                out += c;
                continue;
            }
            out += found.captured(group);
            i += used;
            continue;
        }
        if (next == u'{') {
            const qsizetype close = text.indexOf(u'}', i + 2);
            if (close > i + 2) {
                const QString name = text.mid(i + 2, close - i - 2).toString();
                if (names.contains(name)) {
                    out += found.captured(name);
                    i = close;
                    continue;
                }
            }
        }
        out += c;
    }
    return out;
}

} // namespace

Replacement::Replacement(const QString& query, const Options& options, QString replacement)
    : m_replacement(std::move(replacement))
{
    // A literal search's replacement is the text itself: no pattern is compiled.
    if (!options.regex)
        return;
    m_regex = makeRegex(query, options);
    if (!m_regex)
        return;
    m_groups = m_regex->captureCount();
    m_names = m_regex->namedCaptureGroups();
    m_names.removeAll(QString());
}

QString Replacement::textFor(const Match& match) const
{
    if (!m_regex)
        return m_replacement;
    const qsizetype from = match.range.location;
    const qsizetype length = match.range.length;
    if (from < 0 || length <= 0 || from + length > match.text.size())
        return m_replacement;
    // The range's ends are the ends of the text the pattern sees.
    const QString piece = match.text.mid(from, length);
    const QRegularExpressionMatch found = m_regex->match(piece);
    if (!found.hasMatch() || found.capturedStart() != 0 || found.capturedLength() != length)
        return m_replacement;
    return expandTemplate(found, m_groups, m_names, m_replacement);
}

QString replacementText(const Match& match, const QString& query, const Options& options, const QString& replacement)
{
    return Replacement(query, options, replacement).textFor(match);
}

} // namespace wexly::ProjectSearch

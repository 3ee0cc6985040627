// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/completion/EmmetEngine.h"

namespace wexly {

// Turns abbreviations into text with a cursor and field ranges, by handing them to an installed
// Script and decoding its raw answer. Both extract and expand take the Syntax that syntax derives
// from a language, and expand passes the raw text on to resolveFields. The script and two
// preparation flags are members of the engine, and shared gives one instance for the process. With
// no script installed, extract and expand answer none.
EmmetEngine::Script::~Script() = default;

EmmetEngine& EmmetEngine::shared()
{
    static EmmetEngine engine;
    return engine;
}

// The prepared flag belongs to the old script, so it is cleared here, while m_wanted survives the
// change and gets the new script prepared at once. A null script uninstalls the current one, and
// prepare then returns early.
void EmmetEngine::setScript(std::shared_ptr<Script> script)
{
    m_script = std::move(script);
    m_prepared = false;
    if (m_wanted)
        prepare();
}

void EmmetEngine::prepare()
{
    // Recorded before the early return, so that a request made while no script is installed is
    // still honoured by setScript later.
    m_wanted = true;
    if (!m_script || m_prepared)
        return;
    m_prepared = true;
    m_script->prepare();
}

std::optional<EmmetEngine::Syntax> EmmetEngine::syntax(const QString& languageID)
{
    if (languageID == QLatin1String("html"))
        return Syntax{QStringLiteral("markup"), QStringLiteral("html")};
    if (languageID == QLatin1String("javascriptreact") || languageID == QLatin1String("typescriptreact"))
        return Syntax{QStringLiteral("markup"), QStringLiteral("jsx")};
    if (languageID == QLatin1String("css") || languageID == QLatin1String("scss") || languageID == QLatin1String("less"))
        return Syntax{QStringLiteral("stylesheet"), languageID};
    return std::nullopt;
}

QString EmmetEngine::withoutFieldMarkers(QString text)
{
    text.remove(fieldStart);
    text.remove(fieldEnd);
    return text;
}

std::optional<EmmetEngine::Extraction> EmmetEngine::extract(const QString& line, qsizetype position,
                                                            const Syntax& syntax) const
{
    // A position equal to the line's size is valid: it is a cursor at the end of the line.
    if (!m_script || position < 0 || position > line.size())
        return std::nullopt;
    auto found = m_script->extract(line, position, syntax.type);
    if (!found || found->abbreviation.isEmpty())
        return std::nullopt;
    // The library's offsets are trusted only inside the line.
    const Range range = found->range;
    if (range.location < 0 || range.length < 0 || range.end() > line.size())
        return std::nullopt;
    return found;
}

std::optional<EmmetEngine::Expansion> EmmetEngine::expand(const QString& abbreviation, const Syntax& syntax,
                                                          const QString& indent, const QString& baseIndent) const
{
    // Markers are taken out before the emptiness test, so an abbreviation made of nothing else
    // also answers none.
    const QString typed = withoutFieldMarkers(abbreviation);
    if (!m_script || typed.isEmpty())
        return std::nullopt;
    const auto raw = m_script->expand(typed, syntax.type, syntax.syntax, indent);
    if (!raw || raw->isEmpty())
        return std::nullopt;
    return resolveFields(*raw, baseIndent);
}

// With a base indent of two spaces, "<ul>", a newline, a field "1:x" between markers and "</ul>"
// give a text whose second line is "  x</ul>", the cursor at 7 and one field at 7 with length 1.
EmmetEngine::Expansion EmmetEngine::resolveFields(const QString& raw, const QString& baseIndent)
{
    Expansion out;
    out.text.reserve(raw.size());
    bool sawField = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == fieldStart) {
            // A field that is never closed ends the walk: the text before it is kept, the rest is
            // dropped.
            const qsizetype close = raw.indexOf(fieldEnd, i + 1);
            if (close < 0)
                break;
            const QStringView inside = QStringView(raw).mid(i + 1, close - i - 1);
            const qsizetype colon = inside.indexOf(QLatin1Char(':'));
            // The part before the colon is not kept, so fields stay in text order; without a colon
            // the field is an empty range.
            const QStringView placeholder = colon < 0 ? QStringView() : inside.mid(colon + 1);
            if (!sawField)
                out.cursor = out.text.size();
            sawField = true;
            out.fields.append(Range{out.text.size(), placeholder.size()});
            out.text.append(placeholder);
            i = close;
            continue;
        }
        out.text.append(c);
        if (c == QLatin1Char('\n'))
            out.text.append(baseIndent);
    }
    if (!sawField)
        out.cursor = out.text.size();
    return out;
}

QString EmmetEngine::preview(const Expansion& expansion)
{
    const qsizetype lineEnd = expansion.text.indexOf(QLatin1Char('\n'));
    if (lineEnd < 0)
        return expansion.text;
    return expansion.text.left(lineEnd) + QStringLiteral(" \u2026");
}

} // namespace wexly

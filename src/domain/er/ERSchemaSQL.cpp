// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/er/ERSchema.h"

#include "domain/core/TextTrimming.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <algorithm>
#include <vector>

namespace wexly::ERSchema {

namespace {

// Every line without its "--" comment. Quotes are not considered: a "--" inside a quoted
// default cuts the rest of its line as well.
QString withoutLineComments(QStringView text)
{
    QString result;
    result.reserve(text.size());
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        const bool last = end < 0;
        if (last)
            end = text.size();
        const QStringView line = text.mid(start, end - start);
        const qsizetype comment = line.indexOf(u"--");
        result.append(comment < 0 ? line : line.first(comment));
        if (last)
            break;
        result.append(u'\n');
        start = end + 1;
    }
    return result;
}

// Each "(" of the text with the ")" that brings the depth counted from it back to zero,
// in text order; -1 where the text ends first. One pass, so a text full of unclosed
// heads costs no more than one scan.
struct Bracket {
    qsizetype open = 0;
    qsizetype close = -1;
};

std::vector<Bracket> matchBrackets(QStringView text)
{
    std::vector<Bracket> brackets;
    std::vector<qsizetype> stack;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'(') {
            stack.push_back(qsizetype(brackets.size()));
            brackets.push_back({i, -1});
        } else if (text[i] == u')' && !stack.empty()) {
            brackets[size_t(stack.back())].close = i;
            stack.pop_back();
        }
    }
    return brackets;
}

qsizetype closeOf(const std::vector<Bracket>& brackets, qsizetype open)
{
    const auto it = std::lower_bound(brackets.begin(), brackets.end(), open,
                                     [](const Bracket& b, qsizetype at) { return b.open < at; });
    return it != brackets.end() && it->open == open ? it->close : -1;
}

QList<QStringView> splitViews(QStringView text)
{
    QList<QStringView> pieces;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (c == u',' && depth == 0) {
            pieces.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    pieces.append(text.mid(start));
    return pieces;
}

// The word that starts at or after `at`, moving `at` past it; empty at the end.
QStringView nextWord(QStringView text, qsizetype& at)
{
    while (at < text.size() && text[at].isSpace())
        ++at;
    const qsizetype start = at;
    while (at < text.size() && !text[at].isSpace())
        ++at;
    return text.mid(start, at - start);
}

// The lower-cased text, written into a buffer kept from one piece to the next; ASCII text,
// nearly all of a schema, is lowered in place without the Unicode tables.
void lowerInto(QStringView text, QString& lower)
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) {
        lower = text.toString().toLower();
        return;
    }
    lower.resize(text.size());
    QChar* out = lower.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        out[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
    }
}

QStringView trimmedView(QStringView text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin].isSpace())
        ++begin;
    while (end > begin && text[end - 1].isSpace())
        --end;
    return text.mid(begin, end - begin);
}

bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The first "references" with no letter, digit or underscore on either side; a lower-cased
// text is searched as it is.
qsizetype referencesKeyword(QStringView text, Qt::CaseSensitivity sensitivity)
{
    static constexpr QStringView keyword = u"references";
    for (qsizetype at = text.indexOf(keyword, 0, sensitivity); at >= 0;
         at = text.indexOf(keyword, at + 1, sensitivity)) {
        const qsizetype end = at + keyword.size();
        if ((at == 0 || !isWordCharacter(text[at - 1])) && (end == text.size() || !isWordCharacter(text[end])))
            return at;
    }
    return -1;
}

const QStringList& stopWords()
{
    static const QStringList words = {
        QStringLiteral("primary"),   QStringLiteral("not"),       QStringLiteral("null"),
        QStringLiteral("default"),   QStringLiteral("references"), QStringLiteral("unique"),
        QStringLiteral("check"),     QStringLiteral("constraint"), QStringLiteral("generated"),
        QStringLiteral("auto_increment"), QStringLiteral("collate"),
    };
    return words;
}

bool isStopWord(QStringView word)
{
    for (const QString& stop : stopWords()) {
        if (word.size() == stop.size() && word.compare(stop, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The reference of a definition whose lower-cased form is known. Lower-casing keeps the
// length of nearly every text; where it does not, the positions are found in the text itself.
std::optional<Reference> referenceIn(QStringView text, const QString& lower)
{
    if (lower.size() != text.size())
        return reference(text);
    if (!lower.contains(u"references"))
        return std::nullopt;
    return reference(text);
}

// The table of one statement body.
void readTable(const QString& name, QStringView body, Parsed& into)
{
    QSet<QString> primaryKey;
    QSet<QString> notNull;
    QList<EntityColumn> columns;
    QList<ForeignKey> references;

    QString lower;
    for (const QStringView rawPiece : splitViews(body)) {
        const QStringView piece = trimmedView(rawPiece);
        if (piece.isEmpty())
            continue;
        lowerInto(piece, lower);
        const bool constraint = lower.startsWith(u"constraint");
        if (lower.startsWith(u"primary key") || (constraint && lower.contains(u"primary key"))) {
            for (const QString& column : names(u"primary key", piece))
                primaryKey.insert(column);
            continue;
        }
        if (lower.startsWith(u"foreign key") || (constraint && lower.contains(u"foreign key"))) {
            const QStringList from = names(u"foreign key", piece);
            const std::optional<Reference> to = referenceIn(piece, lower);
            // Of a composite key only the first column is kept.
            if (to && !from.isEmpty())
                references.append({name, from.first(), to->table, to->column, true});
            continue;
        }
        if (lower.startsWith(u"unique") || lower.startsWith(u"check") || lower.startsWith(u"index") ||
            lower.startsWith(u"key ") || constraint)
            continue;

        // The first word names the column; the words after it up to a stop word are its type.
        qsizetype at = 0;
        const QStringView first = nextWord(piece, at);
        if (first.isEmpty())
            continue;
        EntityColumn column;
        column.name = unquote(first);
        QString type;
        for (QStringView word = nextWord(piece, at); !word.isEmpty() && !isStopWord(word); word = nextWord(piece, at)) {
            if (!type.isEmpty())
                type += u' ';
            type += word;
        }
        column.type = type.toLower();
        if (lower.contains(u"primary key"))
            primaryKey.insert(column.name);
        if (lower.contains(u"not null"))
            notNull.insert(column.name);
        if (const std::optional<Reference> to = referenceIn(piece, lower)) {
            references.append({name, column.name, to->table, to->column, true});
            column.key = EntityColumn::Key::fk;
        }
        columns.append(std::move(column));
    }

    for (EntityColumn& column : columns) {
        const bool key = primaryKey.contains(column.name);
        if (key)
            column.key = EntityColumn::Key::pk;
        column.nullable = !key && !notNull.contains(column.name);
    }
    // The first column of each name, looked up once per reference: a table with as many
    // references as columns must not compare every pair.
    QHash<QString, qsizetype> firstNamed;
    if (!references.isEmpty()) {
        firstNamed.reserve(columns.size());
        for (qsizetype i = columns.size() - 1; i >= 0; --i)
            firstNamed.insert(columns[i].name, i);
    }
    for (ForeignKey& reference : references) {
        const auto it = firstNamed.constFind(reference.column);
        if (it != firstNamed.cend()) {
            EntityColumn& column = columns[*it];
            if (!column.key)
                column.key = EntityColumn::Key::fk;
            reference.nullable = column.nullable;
        }
        into.foreignKeys.append(std::move(reference));
    }
    into.tables.append({name, std::move(columns)});
}

} // namespace

QString unquote(QStringView text)
{
    const auto quoting = [](QChar c) {
        return c == u'`' || c == u'"' || c == u'[' || c == u']' || c == u' ';
    };
    qsizetype begin = 0, end = text.size();
    while (begin < end && quoting(text[begin]))
        ++begin;
    while (end > begin && quoting(text[end - 1]))
        --end;
    QStringView inner = text.mid(begin, end - begin);
    if (const qsizetype dot = inner.lastIndexOf(u'.'); dot >= 0)
        inner = inner.mid(dot + 1);
    return inner.toString();
}

QStringList splitTopLevel(QStringView text)
{
    QStringList pieces;
    for (const QStringView piece : splitViews(text))
        pieces.append(piece.toString());
    return pieces;
}

QStringList names(QStringView keyword, QStringView text)
{
    QStringList result;
    const qsizetype at = text.indexOf(keyword, 0, Qt::CaseInsensitive);
    if (at < 0)
        return result;
    const qsizetype open = text.indexOf(u'(', at + keyword.size());
    if (open < 0)
        return result;
    const qsizetype close = text.indexOf(u')', open);
    if (close < 0)
        return result;
    for (const QStringView piece : text.mid(open + 1, close - open - 1).split(u',', Qt::SkipEmptyParts))
        result.append(unquote(piece));
    return result;
}

std::optional<Reference> reference(QStringView text)
{
    const QString lower = text.toString().toLower();
    // Lower-casing keeps the length of nearly every text; where it does not, the keyword
    // is looked for in the text itself.
    const qsizetype at = lower.size() == text.size() ? referencesKeyword(lower, Qt::CaseSensitive)
                                                     : referencesKeyword(text, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    const QString rest = trimmedBlanks(text.mid(at + QStringView(u"references").size()));
    qsizetype end = 0;
    while (end < rest.size() && rest[end] != u'(' && !rest[end].isSpace())
        ++end;
    Reference result;
    result.table = unquote(QStringView(rest).first(end));
    if (result.table.isEmpty())
        return std::nullopt;
    const QStringList columns = names(result.table, rest);
    if (!columns.isEmpty())
        result.column = columns.first();
    return result;
}

std::optional<Parsed> parseSQL(QStringView text)
{
    static const QRegularExpression head(
        QStringLiteral(R"(create\s+table\s+(?:if\s+not\s+exists\s+)?([`"\[]?[\w.]+[`"\]]?)\s*\()"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);

    // Without the word there is no statement to find (a long paste of prose is passed over).
    if (!text.contains(u"table", Qt::CaseInsensitive))
        return std::nullopt;
    const QString cleaned = withoutLineComments(text);
    const std::vector<Bracket> brackets = matchBrackets(cleaned);
    // Statements nested inside other bodies are read again with each body around them; a
    // budget proportional to the text keeps hostile nesting from growing without bound.
    qint64 budget = 8 * qint64(cleaned.size()) + 65536;

    Parsed parsed;
    QRegularExpressionMatchIterator matches = head.globalMatch(cleaned);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const qsizetype open = match.capturedEnd(0) - 1;
        const qsizetype close = closeOf(brackets, open);
        if (close < 0)
            continue;
        const QStringView body = QStringView(cleaned).mid(open + 1, close - open - 1);
        budget -= body.size();
        if (budget < 0)
            break;
        readTable(unquote(match.capturedView(1)), body, parsed);
    }
    if (parsed.tables.isEmpty())
        return std::nullopt;
    return parsed;
}

} // namespace wexly::ERSchema

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reads the constant tables of our C++ sources: the fields of each struct, and the literal
// written at each field of every row of an array (or single object) of that struct. The
// checks of shown texts and symbol names use it to see texts that reach the screen through
// catalogues rather than through a call with a literal.

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace wexly::test::source {

// One file's text with its comments blanked (newlines and literals kept), so offsets and
// lines stay those of the file.
inline QString withoutComments(const QString& code)
{
    QString out = code;
    qsizetype i = 0;
    const qsizetype n = out.size();
    while (i < n) {
        const QChar c = out[i];
        if (c == u'"' || (c == u'\'' && !(i > 0 && out[i - 1].isDigit()))) {
            // A raw literal keeps everything up to its closing delimiter.
            if (c == u'"' && i > 0 && out[i - 1] == u'R') {
                const qsizetype open = out.indexOf(u'(', i);
                if (open > 0) {
                    const QString close = u')' + out.mid(i + 1, open - i - 1) + u'"';
                    const qsizetype end = out.indexOf(close, open);
                    i = end < 0 ? n : end + close.size();
                    continue;
                }
            }
            ++i;
            while (i < n && out[i] != c && out[i] != u'\n') {
                if (out[i] == u'\\')
                    ++i;
                ++i;
            }
            ++i;
        } else if (c == u'/' && i + 1 < n && out[i + 1] == u'/') {
            while (i < n && out[i] != u'\n')
                out[i++] = u' ';
        } else if (c == u'/' && i + 1 < n && out[i + 1] == u'*') {
            while (i < n && !(out[i] == u'*' && i + 1 < n && out[i + 1] == u'/')) {
                if (out[i] != u'\n')
                    out[i] = u' ';
                ++i;
            }
            if (i < n)
                out[i++] = u' ';
            if (i < n)
                out[i++] = u' ';
        } else {
            ++i;
        }
    }
    return out;
}

// The index just past the literal that starts at `i` (a quote).
inline qsizetype pastLiteral(const QString& code, qsizetype i)
{
    const QChar quote = code[i];
    ++i;
    while (i < code.size() && code[i] != quote && code[i] != u'\n') {
        if (code[i] == u'\\')
            ++i;
        ++i;
    }
    return i + 1;
}

// The index of the bracket that closes the one at `open`, or -1.
inline qsizetype closing(const QString& code, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < code.size();) {
        const QChar c = code[i];
        if (c == u'"' || (c == u'\'' && !(i > 0 && code[i - 1].isDigit()))) {
            i = pastLiteral(code, i);
            continue;
        }
        if (c == u'{' || c == u'(' || c == u'[')
            ++depth;
        else if (c == u'}' || c == u')' || c == u']') {
            if (--depth == 0)
                return i;
        }
        ++i;
    }
    return -1;
}

// The pieces of `code` between `from` and `to` separated by `separator` outside brackets and
// literals, each with its offset.
inline QList<std::pair<qsizetype, QString>> topLevel(const QString& code, qsizetype from, qsizetype to, QChar separator)
{
    QList<std::pair<qsizetype, QString>> items;
    int depth = 0;
    qsizetype start = from;
    for (qsizetype i = from; i < to;) {
        const QChar c = code[i];
        if (c == u'"' || (c == u'\'' && !(i > 0 && code[i - 1].isDigit()))) {
            i = pastLiteral(code, i);
            continue;
        }
        if (c == u'{' || c == u'(' || c == u'[')
            ++depth;
        else if (c == u'}' || c == u')' || c == u']')
            --depth;
        else if (c == separator && depth == 0) {
            items.append({start, code.mid(start, i - start)});
            start = i + 1;
        }
        ++i;
    }
    if (!code.mid(start, to - start).trimmed().isEmpty())
        items.append({start, code.mid(start, to - start)});
    return items;
}

// The statements of `code` (pieces between semicolons and braces outside literals), each with
// its offset.
inline QList<std::pair<qsizetype, QString>> statements(const QString& code)
{
    QList<std::pair<qsizetype, QString>> items;
    qsizetype start = 0;
    for (qsizetype i = 0; i < code.size();) {
        const QChar c = code[i];
        if (c == u'"' || (c == u'\'' && !(i > 0 && code[i - 1].isDigit()))) {
            i = pastLiteral(code, i);
            continue;
        }
        if (c == u';' || c == u'{' || c == u'}') {
            if (!code.mid(start, i - start).trimmed().isEmpty())
                items.append({start, code.mid(start, i - start)});
            start = i + 1;
        }
        ++i;
    }
    return items;
}

// The text of an item written as a literal: "a", u"a", u8"a", adjacent ones joined, or one
// of them wrapped in QStringLiteral(...); none when the item is anything else.
inline std::optional<QString> literalOf(QString item)
{
    static const QRegularExpression wrapped(QStringLiteral(R"re(^\s*(?:QStringLiteral|QLatin1String|QLatin1StringView|QString::fromUtf8|QString::fromLatin1)\s*\((.*)\)\s*$)re"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression literals(QStringLiteral(R"re(^\s*(?:(?:u8|u|U|L)?"(?:[^"\\]|\\.)*"\s*)+$)re"));
    static const QRegularExpression piece(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    if (const QRegularExpressionMatch m = wrapped.match(item); m.hasMatch())
        item = m.captured(1);
    if (!literals.match(item).hasMatch())
        return std::nullopt;
    QString text;
    for (auto it = piece.globalMatch(item); it.hasNext();) {
        QString part = it.next().captured(1);
        part.replace(QStringLiteral("\\\""), QStringLiteral("\"")).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        part.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        text += part;
    }
    return text;
}

// The data members of every struct of a file, in declared order.
inline QHash<QString, QStringList> structFields(const QString& code)
{
    static const QRegularExpression head(QStringLiteral(R"re(\bstruct\s+(\w+)\s*(?::[^{;]*)?\{)re"));
    static const QRegularExpression pointerMember(QStringLiteral(R"re(\(\s*\*\s*(\w+)\s*\))re"));
    static const QRegularExpression plainMember(QStringLiteral(R"re((\w+)\s*(?:\[[^\]]*\])*\s*(?:=.*|\{.*\})?$)re"),
                                                QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression skipped(QStringLiteral(R"re(^\s*(?:static|using|enum|struct|class|friend|typedef|template|public|private|protected)\b)re"));
    QHash<QString, QStringList> fields;
    for (auto it = head.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype open = m.capturedEnd() - 1;
        const qsizetype close = closing(code, open);
        if (close < 0)
            continue;
        QStringList names;
        for (const auto& [at, declaration] : topLevel(code, open + 1, close, u';')) {
            Q_UNUSED(at);
            const QString d = declaration.trimmed();
            if (d.isEmpty() || skipped.match(d).hasMatch())
                continue;
            if (const QRegularExpressionMatch p = pointerMember.match(d); p.hasMatch()) {
                names.append(p.captured(1));
                continue;
            }
            // A member function (or anything else with a parameter list) is no field.
            const qsizetype paren = d.indexOf(u'(');
            const qsizetype brace = d.indexOf(u'{');
            if (paren >= 0 && (brace < 0 || paren < brace))
                continue;
            if (const QRegularExpressionMatch p = plainMember.match(d); p.hasMatch())
                names.append(p.captured(1));
        }
        fields.insert(m.captured(1), names);
    }
    return fields;
}

// One literal of a table: what it says, the field it fills and where it is written.
struct TableText {
    QString text;
    QString type;
    QString field;
    int line = 0;
};

// Every literal written at a field of a struct in the rows of its arrays and objects in the
// file, for the fields `wanted` accepts.
template <typename Wanted>
QList<TableText> tableTexts(const QString& code, Wanted wanted)
{
    QList<TableText> texts;
    const QHash<QString, QStringList> fields = structFields(code);
    const auto lineAt = [&](qsizetype offset) { return int(QStringView(code).left(offset).count(u'\n')) + 1; };
    for (auto type = fields.cbegin(); type != fields.cend(); ++type) {
        QList<int> indexes;
        for (int i = 0; i < type->size(); ++i)
            if (wanted(type.key(), type->at(i)))
                indexes.append(i);
        if (indexes.isEmpty())
            continue;
        const QRegularExpression declaration(
            QStringLiteral(R"re(\b(std::array<\s*)?%1\b\s*(?:,[^>;]*>)?\s*(?:const\s+)?\w+\s*(\[[^\]]*\])?\s*=?\s*\{)re")
                .arg(QRegularExpression::escape(type.key())));
        for (auto it = declaration.globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            qsizetype open = m.capturedEnd() - 1;
            qsizetype close = closing(code, open);
            if (close < 0)
                continue;
            const bool array = !m.captured(1).isEmpty() || !m.captured(2).isEmpty();
            // std::array's rows sit in one more pair of braces.
            if (!m.captured(1).isEmpty() && code.mid(open + 1).trimmed().startsWith(u'{')) {
                open = code.indexOf(u'{', open + 1);
                close = closing(code, open);
            }
            QList<std::pair<qsizetype, QString>> rows;
            if (array) {
                for (const auto& [at, row] : topLevel(code, open + 1, close, u',')) {
                    const qsizetype brace = code.indexOf(u'{', at);
                    if (row.trimmed().startsWith(u'{') && brace >= 0)
                        rows.append({brace, QString()});
                }
            } else {
                rows.append({open, QString()});
            }
            for (const auto& row : rows) {
                const qsizetype end = closing(code, row.first);
                const auto items = topLevel(code, row.first + 1, end, u',');
                for (int index : indexes) {
                    if (index >= items.size())
                        continue;
                    const QString item = items[index].second;
                    const auto literal = literalOf(item);
                    if (literal) {
                        texts.append({*literal, type.key(), type->at(index), lineAt(items[index].first)});
                    } else if (item.trimmed().startsWith(u'{')) {
                        // A field holding a list of texts ("lanes": {"a", "b"}).
                        const qsizetype inner = code.indexOf(u'{', items[index].first);
                        for (const auto& [at, piece] : topLevel(code, inner + 1, closing(code, inner), u','))
                            if (const auto text = literalOf(piece))
                                texts.append({*text, type.key(), type->at(index), lineAt(at)});
                    }
                }
            }
        }
    }
    return texts;
}

// Every .cpp and .h file under `folder`, with its text without comments.
template <typename Each>
void eachSource(const QString& folder, Each each)
{
    QDirIterator files(folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        each(path.mid(folder.size() + 1), withoutComments(QString::fromUtf8(file.readAll())));
    }
}

} // namespace wexly::test::source

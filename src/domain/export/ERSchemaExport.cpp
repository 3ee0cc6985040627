// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/export/ERSchemaExport.h"

#include "domain/board/BoardEdge.h"
#include "domain/board/BoardNode.h"
#include "domain/content/EntityMetrics.h"
#include "domain/core/IdHash.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>

namespace wexly::ERSchema {

namespace {

// Writes entity nodes and the edges between them as SQL table definitions or as a Mermaid diagram.
// In both, an edge runs from the referencing table to the referenced one and counts only when both
// are among the given nodes; when nodes share an id, the first one is the edge's table. For
// Mermaid, names go through ident() or attributeIdent() and labels through relationText(), so that
// its lexer does not take them for syntax.
const BoardNode* firstWithID(const QList<BoardNode>& nodes, const QUuid& id)
{
    for (const BoardNode& node : nodes) {
        if (node.id == id)
            return &node;
    }
    return nullptr;
}

// What JavaScript's \s matches: Mermaid's lexer splits words there.
bool isScriptSpace(char16_t c)
{
    // QChar::isSpace() is a different set: it takes U+0085 and leaves out U+FEFF.
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

bool isASCIIWordCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Whether the text starts with the word and no ASCII word character follows it, as a
// keyword rule of the lexer that ends in \b would match.
bool startsWithKeyword(QStringView text, QStringView word)
{
    // "end-user" starts with the keyword "end", while "ending" and "end_1" do not. The size test
    // comes first, so the index stays inside the text.
    return text.startsWith(word, Qt::CaseInsensitive) &&
           (text.size() == word.size() || !isASCIIWordCharacter(text[word.size()].unicode()));
}

QString relationText(QStringView text)
{
    QString result = text.toString();
    // A double quote would end the label.
    result.replace(u'"', u'\'');
    // "%%" opens a comment or a directive that Mermaid removes before reading.
    for (qsizetype at = result.indexOf(u"%%"); at >= 0; at = result.indexOf(u"%%", at + 2))
        result.insert(at + 1, u' ');
    // "direction" followed by white space and TB, BT, RL or LR reads as a direction
    // statement wherever it stands in a line.
    static constexpr QStringView direction = u"direction";
    // Spaces are replaced one for one below, so the length and the positions found stay valid.
    for (qsizetype at = result.indexOf(direction, 0, Qt::CaseInsensitive); at >= 0;
         at = result.indexOf(direction, at + 1, Qt::CaseInsensitive)) {
        qsizetype end = at + direction.size();
        while (end < result.size() && isScriptSpace(result[end].unicode()))
            ++end;
        // No white space follows, as in "directions", so this is no statement.
        if (end == at + direction.size())
            continue;
        const QStringView next = QStringView(result).mid(end, 2);
        if (next.compare(u"TB", Qt::CaseInsensitive) == 0 || next.compare(u"BT", Qt::CaseInsensitive) == 0 ||
            next.compare(u"RL", Qt::CaseInsensitive) == 0 || next.compare(u"LR", Qt::CaseInsensitive) == 0) {
            // "direction LR" becomes "direction_LR".
            for (qsizetype i = at + direction.size(); i < end; ++i)
                result[i] = u'_';
        }
    }
    return result;
}

} // namespace

QString sql(const QList<BoardNode>& nodes, const QList<BoardEdge>& edges)
{
    IdSet ids;
    for (const BoardNode& node : nodes)
        ids.insert(node.id);

    QStringList statements;
    for (const BoardNode& node : nodes) {
        const QList<EntityColumn> columns = EntityMetrics::columns(node.props);
        QStringList keys;
        for (const EntityColumn& column : columns) {
            // Keys are collected before any line is written, because their number decides the
            // form: a single key is marked at its column, two or more share one clause, as a table
            // can have only one primary key.
            if (column.key == EntityColumn::Key::pk)
                keys.append(column.name);
        }
        QStringList lines;
        for (const EntityColumn& column : columns) {
            QString line = QStringLiteral("  ") + column.name + u' ' +
                           (column.type.isEmpty() ? QStringLiteral("text") : column.type);
            // Key columns get no "not null" whatever their nullable flag says; in standard SQL a
            // primary key implies it.
            if (column.key == EntityColumn::Key::pk) {
                if (keys.size() == 1)
                    line += QStringLiteral(" primary key");
            } else if (!column.nullable) {
                line += QStringLiteral(" not null");
            }
            lines.append(line);
        }
        if (keys.size() >= 2)
            lines.append(QStringLiteral("  primary key (") + keys.join(QStringLiteral(", ")) + u')');
        for (const BoardEdge& edge : edges) {
            // An edge without a source column gives no foreign key, and one to a table outside the
            // export would reference something the text does not define.
            if (edge.from != node.id || !ids.contains(edge.to) || !edge.fromColumn)
                continue;
            const BoardNode* target = firstWithID(nodes, edge.to);
            if (!target)
                continue;
            QString line = QStringLiteral("  foreign key (") + *edge.fromColumn + QStringLiteral(") references ") +
                           target->title();
            // Without a target column the reference names only the table, which SQL takes as its
            // primary key.
            if (edge.toColumn)
                line += u'(' + *edge.toColumn + u')';
            lines.append(line);
        }
        statements.append(QStringLiteral("create table ") + node.title() + QStringLiteral(" (\n") +
                          lines.join(QStringLiteral(",\n")) + QStringLiteral("\n);"));
    }
    return statements.join(QStringLiteral("\n\n"));
}

QString mermaid(const QList<BoardNode>& nodes, const QList<BoardEdge>& edges)
{
    IdSet ids;
    for (const BoardNode& node : nodes)
        ids.insert(node.id);

    QStringList lines{QStringLiteral("erDiagram")};
    for (const BoardEdge& edge : edges) {
        if (!ids.contains(edge.from) || !ids.contains(edge.to))
            continue;
        const BoardNode* referenced = firstWithID(nodes, edge.to);
        const BoardNode* referencing = firstWithID(nodes, edge.from);
        if (!referenced || !referencing)
            continue;
        // A label that is set wins even when empty; the column name is used only when there is
        // none.
        const QString text = edge.label ? *edge.label : edge.fromColumn.value_or(QString());
        // The referenced table stands left although the edge starts at the other one, so toEnd
        // comes before fromEnd. Without label or ends, an edge from orders to users over user_id
        // gives: users ||--o{ orders : "user_id".
        lines.append(QStringLiteral("  ") + ident(referenced->title()) + u' ' +
                     mermaidEnd(edge.toEnd.value_or(Cardinality::one), true) + QStringLiteral("--") +
                     mermaidEnd(edge.fromEnd.value_or(Cardinality::zeroOrMany), false) + u' ' +
                     ident(referencing->title()) + QStringLiteral(" : \"") + relationText(text) + u'"');
    }
    for (const BoardNode& node : nodes) {
        // The same ident() call as in the relation lines, so both name the same entity.
        lines.append(QStringLiteral("  ") + ident(node.title()) + QStringLiteral(" {"));
        for (const EntityColumn& column : EntityMetrics::columns(node.props)) {
            QString line = QStringLiteral("    ") +
                           attributeIdent(column.type.isEmpty() ? QStringLiteral("text") : column.type) + u' ' +
                           attributeIdent(column.name);
            if (column.key)
                line += u' ' + toString(*column.key).toUpper();
            lines.append(line);
        }
        lines.append(QStringLiteral("  }"));
    }
    return lines.join(u'\n');
}

QString mermaidEnd(Cardinality value, bool left)
{
    // The sides mirror each other with the crow's foot outside: zeroOrMany is "}o" on the left and
    // "o{" on the right.
    switch (value) {
    case Cardinality::one:
        return QStringLiteral("||");
    case Cardinality::zeroOrOne:
        return left ? QStringLiteral("|o") : QStringLiteral("o|");
    case Cardinality::many:
        return left ? QStringLiteral("}|") : QStringLiteral("|{");
    case Cardinality::zeroOrMany:
        return left ? QStringLiteral("}o") : QStringLiteral("o{");
    }
    return {};
}

QString ident(QStringView text)
{
    // Outside a quoted name the lexer takes letters, digits, "_", "-", "*" and anything
    // beyond ASCII; the quoted form refuses a few more, all of them ASCII.
    QString result;
    result.reserve(text.size() + 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool kept = !isScriptSpace(u) && (u >= 0x80 || isASCIIWordCharacter(u) || u == u'-' || u == u'*');
        // "order items" becomes "order_items". A double quote is replaced too, so it cannot end
        // the quoted form below.
        result.append(kept ? c : QChar(u'_'));
    }
    if (result.isEmpty())
        return QStringLiteral("_");
    static constexpr QStringView keywords[] = {
        u"erDiagram", u"style", u"classDef", u"class", u"end", u"subgraph", u"direction", u"accTitle",
        u"accDescr", u"one", u"only", u"many", u"zero", u"optionally", u"to", u"u",
    };
    // A leading "--" would read as a relation line. "2024" and "end-user" are quoted, "ending" is
    // not.
    bool quoted = isDigit(result[0].unicode()) || result.startsWith(u"--");
    for (const QStringView keyword : keywords)
        quoted = quoted || startsWithKeyword(result, keyword);
    return quoted ? u'"' + result + u'"' : result;
}

QString attributeIdent(QStringView text)
{
    // An attribute word starts with a letter, "_", "*" or a character from U+00C0 on, and
    // goes on with those, digits, "-", "[", "]", "(" and ")".
    const auto inWord = [](char16_t u) {
        return u >= 0xC0 || isASCIIWordCharacter(u) || u == u'-' || u == u'[' || u == u']' || u == u'(' ||
               u == u')' || u == u'*';
    };
    QString result;
    result.reserve(text.size() + 1);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The white space test is needed beside inWord(), which would let U+3000 pass as it lies
        // above U+00C0. "varchar(20)" stays as it is; "decimal(10,2)" becomes "decimal(10_2)".
        result.append(!isScriptSpace(u) && inWord(u) ? c : QChar(u'_'));
    }
    if (result.isEmpty())
        return QStringLiteral("_");
    const char16_t first = result[0].unicode();
    // Digits, hyphens and brackets may continue a word but not start it, so "2nd" becomes "_2nd".
    // The prefix also turns "pk" into "_pk", while "pk_id" stays.
    const bool startsWord = first >= 0xC0 || first == u'*' || first == u'_' || (first >= u'a' && first <= u'z') ||
                            (first >= u'A' && first <= u'Z');
    // PK, FK and UK standing alone at the start read as key markers.
    if (!startsWord || startsWithKeyword(result, u"PK") || startsWithKeyword(result, u"FK") ||
        startsWithKeyword(result, u"UK"))
        result.prepend(u'_');
    return result;
}

} // namespace wexly::ERSchema

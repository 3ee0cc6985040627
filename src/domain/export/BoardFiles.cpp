// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/export/BoardFiles.h"

#include "domain/board/Board.h"
#include "domain/board/BoardLookup.h"
#include "domain/export/BoardExport.h"
#include "domain/layout/LayoutEngine.h"
#include "domain/slides/BoardSlides.h"
#include "domain/slides/Graphemes.h"
#include "domain/table/TableMetrics.h"

#include <algorithm>

namespace wexly::BoardFiles {

namespace {

// Decides which files the chosen board nodes become, without writing or drawing anything. plan()
// leaves out nodes below a chosen ancestor, sorts the rest in reading order and turns them into
// copies, CSV bytes, or PDF and PNG items that hold only node ids. What fits none of these
// collects in one list, which markdown() turns into a single text placed first. Names made from
// free text go through cleanName() and stem(), which hold the character and length rules.
constexpr qsizetype longestName = 40; // characters
// Counted in UTF-8 bytes, extension included. The 40-character cut does not ensure it, as one
// character may join several code points: 40 family emoji of 25 bytes take 1000.
constexpr qsizetype nameBytes = 255;  // what a file system takes

bool isLineBreak(char16_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }
bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
// Control characters, and the direction marks that would make a name read otherwise than it is.
bool isDropped(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// The result is a view into the caller's text, which must outlive it. A line of spaces counts as a
// first line; only empty ones are skipped.
QStringView firstLine(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !isLineBreak(text[end].unicode()))
            ++end;
        if (end > start)
            return text.mid(start, end - start);
        start = end + 1; // a CR LF pair leaves an empty line between, which is skipped
    }
    return {};
}

QStringView trimmed(QStringView text, bool dots)
{
    const auto trims = [dots](QChar c) { return isBlank(c) || (dots && c == u'.'); };
    qsizetype from = 0, to = text.size();
    while (from < to && trims(text[from]))
        ++from;
    while (to > from && trims(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// The name's stem: steps of the first line, the 40-character cut; empty when nothing is left.
QString stem(QStringView text)
{
    QStringView line = firstLine(text);
    // Heading, quote and list marks go in any mix with blanks: "## - Plan" leaves "Plan".
    static const QString leading = QStringLiteral("#-*> \t\u2022");
    qsizetype skip = 0;
    while (skip < line.size() && leading.contains(line[skip]))
        ++skip;
    QString name;
    name.reserve(line.size() - skip);
    for (QChar c : line.mid(skip)) {
        // A slash would split the name into folders: "Q1/Q2: plan" becomes "Q1-Q2- plan".
        if (c == u'/' || c == u':')
            name.append(u'-');
        else if (!isDropped(c.unicode()))
            name.append(c);
    }
    QString result = trimmed(name, true).toString();
    const Graphemes characters(result);
    if (characters.size() > longestName)
        result = trimmed(characters.slice(0, longestName), false).toString();
    return result;
}

// The cleaned name with its extension, cut at a character boundary so the whole name fits
// the file system; nothing when no character is left.
std::optional<QString> cleanName(QStringView text, const QString& ext)
{
    QString base = stem(text);
    // With "md" the dot and extension take 3 bytes, which leaves 252.
    const qsizetype room = nameBytes - (ext.isEmpty() ? 0 : ext.toUtf8().size() + 1);
    if (base.toUtf8().size() > room) {
        const Graphemes characters(base);
        qsizetype keep = characters.size();
        // Drops whole characters from the end until the bytes fit. keep reaches 0 when even the
        // first character is too long, and the name then counts as empty.
        while (keep > 0 && characters.slice(0, keep).toUtf8().size() > room)
            --keep;
        base = trimmed(characters.slice(0, keep), true).toString();
    }
    if (base.isEmpty())
        return std::nullopt;
    return ext.isEmpty() ? base : base + u'.' + ext;
}

QString lastComponent(const QString& path)
{
    // Trailing slashes go first, so the folder path "a/b/" gives "b" and not an empty name.
    QStringView p(path);
    while (p.endsWith(u'/'))
        p.chop(1);
    return p.mid(p.lastIndexOf(u'/') + 1).toString();
}

// After the last dot, when the dot does not open the name.
QString extensionOf(const QString& fileName)
{
    // ".gitignore" has its dot at 0 and so no extension; "a.tar.gz" gives "gz".
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > 0 ? fileName.mid(dot + 1) : QString();
}

// An empty path, "." and "./." have no piece other than ".", so they all name the project folder,
// which copyOf() refuses before it asks root.
bool namesProjectFolder(const QString& path)
{
    for (QStringView piece : QStringView(path).split(u'/', Qt::SkipEmptyParts))
        if (piece != u".")
            return false;
    return true;
}

// Display name of a card or image without a source: an image's alt text when it is a string.
QString shownName(const BoardNode& node)
{
    if (node.kind == NodeKind::image)
        if (const std::optional<QString> alt = node.stringProp(u"alt"))
            return *alt;
    return node.path();
}

std::optional<Item> copyOf(const BoardNode& node, const Sources& root)
{
    const QString path = node.path();
    if (namesProjectFolder(path))
        return std::nullopt;
    const std::optional<QString> source = root ? root(path) : std::nullopt;
    if (!source)
        return std::nullopt;
    const QString own = lastComponent(*source);
    QString name = own;
    if (node.kind == NodeKind::image) {
        const std::optional<QString> alt = node.stringProp(u"alt");
        const QString ext = extensionOf(own);
        // An image is named after its alt text only when the source has an extension to keep: alt
        // "Sales: Q1" over "a1.png" gives "Sales- Q1.png". If cleaning leaves nothing, the
        // source's own name stays.
        if (alt && !alt->isEmpty() && !ext.isEmpty())
            name = cleanName(*alt, ext).value_or(own);
    }
    return Copy{*source, name};
}

QList<QStringList> storedRows(const BoardNode& table)
{
    const JSONValue* stored = table.props.find(u"cells");
    // Without a non-empty "cells" array there are no rows, and plan() adds no CSV for the table.
    if (!stored || !stored->isArray() || stored->array().isEmpty())
        return {};
    return TableMetrics::cells(table.props);
}

// The header row comes first even without records, so the result is never empty. Records follow
// the field order, which keeps values under their headers.
QList<QStringList> databaseRows(const BoardDatabase& database)
{
    QList<QStringList> rows;
    rows.reserve(database.records.size() + 1);
    QStringList header;
    for (const DatabaseField& field : database.fields)
        header.append(field.name);
    rows.append(header);
    for (const DatabaseRecord& record : database.records) {
        QStringList row;
        row.reserve(database.fields.size());
        for (const DatabaseField& field : database.fields) {
            const QString value = record.values.value(field.id);
            if (field.kind != DatabaseField::Kind::select) {
                row.append(value);
                continue;
            }
            // A select field stores an option's id, and the row shows the option's name. An empty
            // value or an unknown id still adds an empty cell, or later columns would shift.
            QString shown;
            for (const DatabaseOption& option : field.options) {
                if (!value.isEmpty() && option.id == value) {
                    shown = option.name;
                    break;
                }
            }
            row.append(shown);
        }
        rows.append(row);
    }
    return rows;
}

bool isPlainText(NodeKind kind)
{
    return kind == NodeKind::note || kind == NodeKind::text || kind == NodeKind::question || kind == NodeKind::shape ||
           kind == NodeKind::action;
}

// Stops at 2, so that result means two or more non-empty lines.
qsizetype lineCount(QStringView text)
{
    qsizetype count = 0;
    for (QStringView line : text.split(u'\n', Qt::SkipEmptyParts)) {
        Q_UNUSED(line);
        if (++count >= 2)
            break;
    }
    return count;
}

std::optional<Item> markdown(const QList<const BoardNode*>& gathered, const Board& board, const BoardLookup& lookup)
{
    if (gathered.isEmpty())
        return std::nullopt;
    const BoardNode& only = *gathered.first();
    // A lone plain node is written as its own trimmed text, without the board export, and its
    // first line also names the file.
    if (gathered.size() == 1 && isPlainText(only.kind)) {
        const QString text = only.text().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        return Data{(text + u'\n').toUtf8(), fileName(text, QStringLiteral("md"), QStringLiteral("メモ"))};
    }
    IdSet ids;
    QString title = board.name;
    // A lone frame without a preset stands for its children, whose ids form the scope in its
    // place. A group keeps the board's name as title; another frame gives its own.
    if (gathered.size() == 1 && only.kind == NodeKind::frame && !only.hasPreset()) {
        for (const BoardNode* child : lookup.children(only.id))
            ids.insert(child->id);
        if (ids.isEmpty())
            return std::nullopt;
        if (!only.isGroup())
            title = only.title().isEmpty() ? QStringLiteral("フレーム") : only.title();
    } else {
        for (const BoardNode* node : gathered)
            ids.insert(node->id);
    }
    Board scoped = BoardExport::scope(board, ids);
    scoped.name = title;
    const QString text = BoardExport::markdown(scoped);
    if (lineCount(text) < 2)
        return std::nullopt;
    return Data{text.toUtf8(), fileName(title, QStringLiteral("md"), QStringLiteral("メモ"))};
}

} // namespace

QString name(const Item& item)
{
    return std::visit([](const auto& i) { return i.name; }, item);
}

// These items hold node ids and no bytes, so they must be drawn before they can be written.
bool needsDrawing(const Item& item) { return std::holds_alternative<PDF>(item) || std::holds_alternative<PNG>(item); }

Plan plan(const QList<QUuid>& ids, const Board& board, const Sources& root, const CanDraw& canDraw)
{
    const IdSet chosen(ids.cbegin(), ids.cend());
    const BoardLookup lookup(board);
    // An empty canDraw counts as unable to draw, which sends decks, slides and charts to the
    // Markdown text.
    const auto drawable = [&canDraw](const BoardNode& node) { return canDraw && canDraw(node.id); };

    QList<BoardNode> taken;
    for (const BoardNode& node : board.nodes) {
        // When nodes share an id, only the one the lookup returns is taken.
        if (!chosen.contains(node.id) || node.isPresetPart() || lookup.node(node.id) != &node)
            continue;
        bool inside = false;
        const BoardNode* up = lookup.parent(node);
        // The walk ends at the top, at a chosen ancestor, back at the node itself or after 64
        // levels. The level limit catches a loop higher up that never returns to this node.
        for (int level = 0; up && up != &node && level < ancestorLimit && !inside; ++level) {
            inside = chosen.contains(up->id);
            up = lookup.parent(*up);
        }
        if (!inside)
            taken.append(node);
    }
    // Stable, so nodes that rank equal keep their order on the board.
    std::stable_sort(taken.begin(), taken.end(), [](const BoardNode& a, const BoardNode& b) {
        return LayoutEngine::readingOrder(a, b);
    });

    Plan result;
    QList<const BoardNode*> gathered;
    for (const BoardNode& node : std::as_const(taken)) {
        // The loop runs over copies, while gathered points to the board's own nodes. This is never
        // null, since each taken node was matched against the lookup above.
        const BoardNode* own = lookup.node(node.id);
        switch (node.kind) {
        case NodeKind::frame:
            // "continue" goes on to the next node; a path that does not reach it ends at gathered.
            // So a deck without pages, a slide that cannot be drawn and an ordinary frame become
            // Markdown.
            if (isDeck(node) && drawable(node)) {
                const QList<BoardNode> pages = slides(board, node.id);
                if (!pages.isEmpty()) {
                    PDF pdf{{}, node.id, fileName(node.title(), QStringLiteral("pdf"), QStringLiteral("資料"))};
                    for (const BoardNode& page : pages)
                        pdf.slides.append(page.id);
                    result.items.append(pdf);
                    continue;
                }
            } else if (isSlide(node) && drawable(node)) {
                const BoardNode* holder = deck(board, node.id);
                result.items.append(
                    PDF{{node.id},
                        holder ? std::optional<QUuid>(holder->id) : std::nullopt,
                        fileName(node.title(), QStringLiteral("pdf"), QStringLiteral("スライド"))});
                continue;
            }
            gathered.append(own);
            break;
        case NodeKind::fileCard:
        case NodeKind::image:
            if (const std::optional<Item> copy = copyOf(node, root))
                result.items.append(*copy);
            else
                result.missing.append(shownName(node));
            break;
        case NodeKind::table: {
            const QList<QStringList> rows = storedRows(node);
            if (!rows.isEmpty())
                result.items.append(Data{csv(rows), fileName(node.title(), QStringLiteral("csv"), QStringLiteral("表"))});
            break;
        }
        case NodeKind::database:
            // A node without a database id, or with one the board does not know, adds neither an
            // item nor a missing entry.
            if (const std::optional<QUuid> id = node.databaseID())
                if (const BoardDatabase* database = board.database(*id))
                    result.items.append(Data{csv(databaseRows(*database)),
                                             fileName(database->name, QStringLiteral("csv"), QStringLiteral("DB"))});
            break;
        case NodeKind::chart:
            if (drawable(node))
                result.items.append(PNG{node.id, fileName(node.title(), QStringLiteral("png"), QStringLiteral("グラフ"))});
            else
                gathered.append(own);
            break;
        default:
            gathered.append(own);
            break;
        }
    }
    // Added after the loop, once gathered is complete. The text comes first whatever the position
    // of its nodes; the other items keep reading order.
    if (const std::optional<Item> text = markdown(gathered, board, lookup))
        result.items.prepend(*text);
    return result;
}

QString fileName(QStringView text, const QString& ext, const QString& fallback)
{
    if (std::optional<QString> cleaned = cleanName(text, ext))
        return *cleaned;
    return ext.isEmpty() ? fallback : fallback + u'.' + ext;
}

QString csvField(const QString& field)
{
    const bool quoted = std::any_of(field.cbegin(), field.cend(), [](QChar c) {
        return c == u',' || c == u'"' || c == u'\n' || c == u'\r';
    });
    if (!quoted)
        return field;
    QString out;
    out.reserve(field.size() + 2);
    out.append(u'"');
    for (QChar c : field) {
        // A quote inside is doubled: a"b becomes "a""b".
        if (c == u'"')
            out.append(u'"');
        out.append(c);
    }
    out.append(u'"');
    return out;
}

QByteArray csv(const QList<QStringList>& rows)
{
    QString text;
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                text.append(u',');
            text.append(csvField(row[i]));
        }
        text.append(QStringLiteral("\r\n"));
    }
    // The mark lets spreadsheet programs recognise the bytes as UTF-8.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace wexly::BoardFiles

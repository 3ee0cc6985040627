// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/export/BoardExport.h"

#include "domain/export/BoardExportText.h"

#include "domain/board/Board.h"
#include "domain/content/EntityMetrics.h"
#include "domain/core/EnumNames.h"
#include "domain/core/IdHash.h"
#include "domain/layout/LayoutEngine.h"
#include "domain/presets/Preset.h"
#include "domain/table/TableMetrics.h"

#include <QtCore/QHash>

#include <algorithm>
#include <vector>

namespace wexly::BoardExport {

namespace {

// Turns a board into Markdown: the board's name, its nodes as headings, lists and tables, then a
// section for the edges. markdown passes each top-level node to one Writer, which takes tasks from
// a stack; a frame pushes its children there instead of recursing, and the other kinds append
// straight to the shared line list. The Writer holds a reference to the board and pointers to its
// nodes, so the board must outlive it and stay unchanged. Siblings are sorted through this pointer
// form of the reading order.
bool inReadingOrder(const BoardNode* a, const BoardNode* b) { return LayoutEngine::readingOrder(*a, *b); }

// Two spaces per list level.
QString indent(int level) { return QString(qsizetype(std::max(level, 0)) * 2, u' '); }

void openBlock(QStringList& lines)
{
    // Nothing is added at the start of the list or after an empty line, so neighbouring blocks do
    // not pile up blank lines.
    if (!lines.isEmpty() && !lines.last().isEmpty())
        lines.append(QString());
}


QString tableLine(const QStringList& cells)
{
    QStringList escaped;
    escaped.reserve(cells.size());
    for (const QString& cell : cells)
        escaped.append(flattened(cell).replace(u'|', QStringLiteral("\\|")));
    return QStringLiteral("| ") + escaped.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

// Writes nodes with a work list of its own, so frames nested to any depth are safe, and
// writes every node of the board at most once, so ids repeated on a malformed board
// cannot make a frame its own child.
class Writer {
public:
    explicit Writer(const Board& board) : m_board(board)
    {
        // Children are grouped under their parent's id once, so that a frame finds them without
        // scanning the board again.
        for (const BoardNode& node : board.nodes) {
            if (node.parent)
                m_children[*node.parent].append(&node);
        }
    }

    void write(const BoardNode& root, int rootDepth, QStringList& lines)
    {
        // The root's level is one less than its depth: depth 3 gives level 2, which is four
        // spaces. For depth 0 the level is -1, which indent treats as 0.
        std::vector<Task> work{{&root, rootDepth, rootDepth - 1}};
        while (!work.empty()) {
            // The task is copied out because pop_back ends the stored element's life, and writeOne
            // may grow the vector.
            const Task task = work.back();
            work.pop_back();
            if (!task.node) {
                lines.append(QString());
                continue;
            }
            // The set holds node addresses, not ids, so two nodes that share an id are both
            // written, while a frame reached again through a parent loop is passed over.
            if (m_written.contains(task.node))
                continue;
            m_written.insert(task.node);
            writeOne(*task.node, task.depth, task.level, lines, work);
        }
    }

private:
    // Depth and level are kept apart because headings deepen the first without indenting the list
    // by as much.
    struct Task {
        const BoardNode* node = nullptr; // none: an empty line
        // Grows by one below each titled frame and chooses between a heading and a bold list item.
        int depth = 0;
        int level = 0; // of the list the node's line belongs to
    };

    // The frame's children without preset parts, in reading order, pushed back to front so
    // that the first is taken first.
    void pushChildren(const BoardNode& frame, int depth, int level, std::vector<Task>& work) const
    {
        QList<const BoardNode*> children;
        for (const BoardNode* child : m_children.value(frame.id)) {
            if (!child->isPresetPart())
                children.append(child);
        }
        std::stable_sort(children.begin(), children.end(), inReadingOrder);
        for (qsizetype i = children.size() - 1; i >= 0; --i)
            work.push_back({children[i], depth, level});
    }

    void writeOne(const BoardNode& node, int depth, int level, QStringList& lines, std::vector<Task>& work) const
    {
        const QString pad = indent(level);
        switch (node.kind) {
        case NodeKind::frame:
            // A preset frame is finished here and pushes no children; its text comes from the
            // folded values.
            if (const auto preset = node.preset()) {
                if (*preset == u"card")
                    writeCard(node, pad, lines);
                else
                    writePreset(node, *preset, pad, lines);
                return;
            }
            writeFrame(node, depth, level, lines, work);
            return;
        case NodeKind::fileCard:
            lines.append(pad + QStringLiteral("- `") + node.path() + u'`');
            return;
        case NodeKind::table:
            // A table gets no pad: its rows start at the left margin, even inside a nested list.
            writeTable(node, lines);
            return;
        case NodeKind::entity:
            writeEntity(node, pad, lines);
            return;
        default: {
            // The whole text is flattened into one list item, where name would take its first line
            // alone. A node with neither text nor title writes nothing.
            const QString text = flattened(node.text().isEmpty() ? node.title() : node.text());
            if (!text.isEmpty())
                lines.append(pad + QStringLiteral("- ") + text);
            return;
        }
        }
    }

    void writeCard(const BoardNode& node, const QString& pad, QStringList& lines) const
    {
        const JSONObject card = foldedCard(node, m_board);
        QString head = pad + QStringLiteral("- **") + flattened(stringValue(card, u"title")) + QStringLiteral("**");
        if (const QString subtitle = stringValue(card, u"subtitle"); !subtitle.isEmpty())
            head += QStringLiteral(" — ") + flattened(subtitle);
        lines.append(head);
        // The qualified name is needed because the parameter called lines hides the function.
        for (const QString& item : BoardExport::lines(card.value(u"items")))
            lines.append(pad + QStringLiteral("  - ") + flattened(item));
        // The prop may hold one path, several on separate lines, or an array; lines accepts all
        // three.
        for (const QString& path : BoardExport::lines(card.value(u"path")))
            lines.append(pad + QStringLiteral("  - `") + path + u'`');
    }

    void writePreset(const BoardNode& node, const QString& presetName, const QString& pad, QStringList& lines) const
    {
        const std::optional<Preset> preset = Preset::named(presetName);
        // A name with no known preset writes nothing.
        if (!preset)
            return;
        const JSONObject folded = preset->fold(node, m_board);
        // In the preset's own part order.
        QStringList values;
        QStringList seen;
        for (const Preset::Slot& slot : preset->slots_()) {
            // Slots may share a key, and the folded object is read by key, so a repeat would print
            // the same value twice.
            if (seen.contains(slot.key))
                continue;
            seen.append(slot.key);
            const JSONValue* value = folded.find(slot.key);
            if (value && value->isString() && !value->string().isEmpty())
                values.append(flattened(value->string()));
        }
        const QString joined = values.join(QStringLiteral(" — "));
        if (!joined.isEmpty())
            lines.append(pad + QStringLiteral("- ") + joined);
    }

    void writeFrame(const BoardNode& node, int depth, int level, QStringList& lines, std::vector<Task>& work) const
    {
        const QString title = node.isGroup() ? QString() : flattened(node.title());
        // A group, or a frame without a title, leaves no line of its own, and its children take
        // over its depth and level.
        if (title.isEmpty()) {
            pushChildren(node, depth, level, work);
            return;
        }
        // With titled frames A, B, C and D nested in turn, A to C become "##", "###" and "####".
        // D, at depth 3, becomes a bold item at level 1, and its children go to level 2.
        if (depth > 2) {
            lines.append(indent(level) + QStringLiteral("- **") + title + QStringLiteral("**"));
            pushChildren(node, depth + 1, level + 1, work);
            return;
        }
        openBlock(lines);
        // Two is added because a single "#" belongs to the board's name.
        lines.append(QString(depth + 2, u'#') + u' ' + title);
        lines.append(QString());
        // It goes onto the stack before the children, so it is taken after them and everything
        // nested in them.
        work.push_back({nullptr, depth, level}); // the empty line after the children
        // A list right after a heading starts at most one level in: four spaces after a blank
        // line would read as code.
        pushChildren(node, depth + 1, std::min(depth, 1), work);
    }

    static void writeTable(const BoardNode& node, QStringList& lines)
    {
        const JSONValue* stored = node.props.find(u"cells");
        // With no stored cells the function leaves before openBlock, so not even a blank line is
        // written.
        if (!stored || !stored->isArray() || stored->array().isEmpty())
            return;
        const TableMetrics::Rows rows = TableMetrics::cells(node.props);
        openBlock(lines);
        // The first row serves as the header that Markdown tables require, and its cell count sets
        // the separator: two cells give "| --- | --- |".
        lines.append(tableLine(rows.first()));
        QString separator = QStringLiteral("|");
        for (qsizetype i = 0; i < rows.first().size(); ++i)
            separator += QStringLiteral(" --- |");
        lines.append(separator);
        for (qsizetype r = 1; r < rows.size(); ++r)
            lines.append(tableLine(rows[r]));
        // The blank line closes the table, so that text after it is not read as another row.
        lines.append(QString());
    }

    static void writeEntity(const BoardNode& node, const QString& pad, QStringList& lines)
    {
        lines.append(pad + QStringLiteral("- **") + flattened(node.title()) + QStringLiteral("**"));
        for (const EntityColumn& column : EntityMetrics::columns(node.props)) {
            // A nullable foreign key "owner" of type "uuid" comes out as "  - `owner` uuid? (FK)".
            QString line = pad + QStringLiteral("  - `") + column.name + QStringLiteral("` ") + column.type;
            if (column.nullable)
                line += u'?';
            if (column.key == EntityColumn::Key::pk)
                line += QStringLiteral(" (PK)");
            else if (column.key == EntityColumn::Key::fk)
                line += QStringLiteral(" (FK)");
            lines.append(line);
        }
    }

    const Board& m_board;
    IdMap<QList<const BoardNode*>> m_children;
    // Kept across calls of write, so the limit of one writing per node holds for the Writer's
    // whole life.
    QSet<const BoardNode*> m_written;
};

} // namespace

void write(const BoardNode& node, const Board& board, int depth, QStringList& lines)
{
    // Each call builds a new index and starts with nothing marked as written, so separate calls
    // can repeat a node; markdown shares one Writer among its top-level nodes instead.
    Writer(board).write(node, depth, lines);
}

QString markdown(const Board& board)
{
    QStringList lines{QStringLiteral("# ") + board.name, QString()};
    QList<const BoardNode*> top;
    for (const BoardNode& node : board.nodes) {
        // Nodes with a parent are left to the frame that holds them.
        if (!node.parent && !node.isPresetPart())
            top.append(&node);
    }
    std::stable_sort(top.begin(), top.end(), inReadingOrder);
    Writer writer(board);
    for (const BoardNode* node : top)
        writer.write(*node, 0, lines);

    QStringList connections;
    for (const BoardEdge& edge : board.edges) {
        const BoardNode* from = board.node(edge.from);
        const BoardNode* to = board.node(edge.to);
        // An edge with an end that is not on the board gets no line.
        if (!from || !to)
            continue;
        QString line = QStringLiteral("- ") + name(*from, board) + QStringLiteral(" → ") + name(*to, board);
        // The label follows in full-width brackets, as in "- A → B（uses）"; an empty label adds
        // none.
        if (edge.label && !edge.label->isEmpty())
            line += u'（' + *edge.label + u'）';
        connections.append(line);
    }
    // The section's heading appears only when at least one edge produced a line.
    if (!connections.isEmpty()) {
        lines.append(QString());
        lines.append(QStringLiteral("## ") + localizedText("つながり"));
        lines.append(QString());
        lines.append(connections);
    }
    // Headed frames and tables leave a blank line behind them. Removing these lets the document
    // end with a single line feed; the first line starts with "# ", so the loop stops there at the
    // latest.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(u'\n') + u'\n';
}

} // namespace wexly::BoardExport

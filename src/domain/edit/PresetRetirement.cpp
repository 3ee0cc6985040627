// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/edit/PresetRetirement.h"

#include "domain/core/Uuid.h"
#include "domain/edit/BoardMigrations.h"
#include "domain/edit/EditLookups.h"

#include "domain/board/BoardCommand.h"
#include "domain/content/BoardText.h"
#include "domain/core/Date.h"
#include "domain/core/IdHash.h"
#include "domain/core/IdHash.h"
#include "domain/layout/LayoutEngine.h"
#include "domain/presets/Preset.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

const QString summary = QStringLiteral("部品をフレームと文字にする");

std::optional<std::optional<QUuid>> moveTo(const std::optional<QUuid>& target) { return std::optional(target); }

// The files each holder has been given so far in one batch: the holder's own attached files,
// then every path collected for it, each once.
using FilesGiven = IdMap<QStringList>;

// The members of a part's retired props in ascending key order, so that they make an
// object without sorting. `clearing`: with the part keys set to null and the colour null
// when the text takes none.
QList<JSONObject::Member> retiredTextMembers(const QString& role, const JSONObject& style, bool clearing)
{
    static const JSONValue gray(QStringLiteral("gray")), strong(QStringLiteral("strong")), fixed(QStringLiteral("fixed"));
    QList<JSONObject::Member> members;
    members.reserve(7);
    if (const JSONValue* color = style.find(u"color"); color && color->isString())
        members.append({QStringLiteral("color"), *color});
    else if (role != u"title" && role != u"value")
        members.append({QStringLiteral("color"), gray});
    else if (clearing)
        members.append({QStringLiteral("color"), JSONValue()});
    if (BoardText::weight(role, style) == QFont::DemiBold)
        members.append({QStringLiteral("emphasis"), strong});
    members.append({QStringLiteral("fontSize"), BoardText::pointSize(role, style)});
    if (clearing) {
        members.append({QStringLiteral("order"), JSONValue()});
        members.append({QStringLiteral("role"), JSONValue()});
        members.append({QStringLiteral("size"), JSONValue()});
    }
    members.append({QStringLiteral("sizing"), fixed});
    return members;
}

// Nodes by id and children in board order: through the index the last repair batch kept
// (its ids are unique), or else through a lookup of the whole board built for the pass.
class RetirementLookup {
public:
    explicit RetirementLookup(const Board& board) : m_board(board), m_index(edit::keptNodeIndex(board))
    {
        if (!m_index)
            m_lookup.emplace(board);
    }

    const BoardNode* node(const QUuid& id) const
    {
        if (m_lookup)
            return m_lookup->node(id);
        const auto at = m_index->position.constFind(id);
        return at == m_index->position.cend() ? nullptr : &m_board.nodes.at(*at);
    }

    QList<const BoardNode*> children(const QUuid& id) const
    {
        return m_lookup ? m_lookup->children(id) : m_board.childNodes(id, *m_index);
    }

private:
    const Board& m_board;
    const Board::Index* m_index;
    std::optional<BoardLookup> m_lookup;
};

// Members seen so far: a short list searched in place, a table once it grows (most presets
// hold a handful of parts, and a table costs more to make than to search a few entries).
template <typename T, typename Table>
class SeenSoFar {
public:
    bool contains(const T& value) const
    {
        if (m_few.size() <= few)
            return std::find(m_few.cbegin(), m_few.cend(), value) != m_few.cend();
        return m_many.contains(value);
    }
    void insert(const T& value)
    {
        m_few.append(value);
        if (m_few.size() == few + 1) {
            for (const T& each : std::as_const(m_few))
                m_many.insert(each);
        } else if (m_few.size() > few + 1) {
            m_many.insert(value);
        }
    }

private:
    static constexpr qsizetype few = 16;
    QList<T> m_few;
    Table m_many;
};

// What Board::descendants gives, through one lookup of the whole board: breadth first, only
// frames opened, each node once by its place, the start never its own descendant.
QList<const BoardNode*> descendantsOf(const RetirementLookup& lookup, const QUuid& of)
{
    QList<const BoardNode*> result;
    SeenSoFar<const BoardNode*, QSet<const BoardNode*>> seen;
    SeenSoFar<QUuid, IdSet> expanded;
    expanded.insert(of);
    QList<const BoardNode*> work = lookup.children(of);
    for (qsizetype next = 0; next < work.size(); ++next) {
        const BoardNode* n = work[next];
        if (seen.contains(n) || n->id == of)
            continue;
        seen.insert(n);
        result.append(n);
        if (n->kind == NodeKind::frame && !expanded.contains(n->id)) {
            expanded.insert(n->id);
            work += lookup.children(n->id);
        }
    }
    return result;
}

// The retire commands of one preset frame, in walk order, then the frame's own command.
class Retirement {
public:
    Retirement(const RetirementLookup& lookup, const BoardNode& frame, FilesGiven& filesGiven)
        : m_lookup(lookup), m_frame(frame), m_filesGiven(filesGiven)
    {
        m_dissolved = frame.boolProp(u"surface") == false;
        if (!m_dissolved)
            m_target = frame.id;
        else if (frame.parent && lookup.node(*frame.parent))
            m_target = frame.parent; // a parent that is not on the board cannot take the parts
    }

    QList<BoardCommand> commands()
    {
        for (const BoardNode* found : descendantsOf(m_lookup, m_frame.id)) {
            const BoardNode& part = *found;
            const std::optional<QString> role = part.role();
            if (!role)
                continue;
            if (part.kind == NodeKind::frame && *role == u"items")
                retireList(part);
            else if (part.kind == NodeKind::frame)
                retireGroup(part);
            else if (*role == u"path")
                retirePath(part);
            else if (*role != u"item" || !heldByPart(part))
                retireText(part, *role);
        }
        finish();
        return m_commands;
    }

private:
    void retireList(const BoardNode& list)
    {
        QList<BoardNode> items;
        for (const BoardNode* child : m_lookup.children(list.id)) {
            if (child->role() == QStringLiteral("item"))
                items.append(*child);
            else
                keep(*child); // not an item: it would be lost with the list
        }
        std::stable_sort(items.begin(), items.end(), LayoutEngine::readingOrder);
        if (!items.isEmpty()) {
            QStringList lines;
            for (const BoardNode& item : std::as_const(items))
                lines.append(item.stringProp(u"text").value_or(QString()));
            JSONObject props = retiredTextProps(QStringLiteral("item"), BoardText::style(items.first().props));
            props.insert(QStringLiteral("text"), lines.join(u'\n'));
            props.insert(QStringLiteral("list"), "bullet");
            BoardNode text;
            text.id = newUuid();
            text.kind = NodeKind::text;
            text.frame = list.frame;
            text.parent = m_target;
            text.props = props;
            text.author = items.first().author;
            text.createdAt = text.updatedAt = Date::now();
            m_commands.append(BoardCommand::create(text));
        }
        m_commands.append(BoardCommand::delete_({list.id}));
    }

    void retireGroup(const BoardNode& group)
    {
        // Every child moves out, items included, so that nothing goes with the group; an item
        // leaves as a plain text, no longer a part.
        for (const BoardNode* child : m_lookup.children(group.id)) {
            if (child->kind != NodeKind::frame && child->role() == QStringLiteral("item"))
                retireText(*child, QStringLiteral("item"));
            else
                keep(*child);
        }
        m_commands.append(BoardCommand::delete_({group.id}));
    }

    // Whether an item sits in a list or group of this preset, which deals with it.
    bool heldByPart(const BoardNode& item) const
    {
        if (!item.parent || *item.parent == m_frame.id)
            return false;
        const BoardNode* holder = m_lookup.node(*item.parent);
        return holder && holder->kind == NodeKind::frame && holder->role();
    }

    void retirePath(const BoardNode& part)
    {
        if (m_dissolved && !m_target) {
            // No frame is left to hold the paths: the part stays as a plain text of them.
            retireText(part, QStringLiteral("path"));
            return;
        }
        m_paths += part.referencedPaths();
        m_commands.append(BoardCommand::delete_({part.id}));
    }

    void retireText(const BoardNode& part, const QString& role)
    {
        const QString text = part.stringProp(u"text").value_or(QString());
        if (role == u"title" && !m_title && !text.isEmpty())
            m_title = text;
        // The retired props, the part keys cleared and a colour the part no longer has.
        const JSONObject changes = JSONObject::fromMembers(retiredTextMembers(role, BoardText::style(part.props), true));
        std::optional<std::optional<QUuid>> parent;
        if (part.parent == m_frame.id) {
            parent = moveTo(m_target);
        } else if (part.parent) {
            const BoardNode* holder = m_lookup.node(*part.parent);
            if (holder && holder->role())
                parent = moveTo(m_target);
        }
        m_commands.append(BoardCommand::update(part.id, changes, std::nullopt, parent));
    }

    void keep(const BoardNode& child) { m_commands.append(BoardCommand::update(child.id, {}, {}, moveTo(m_target))); }

    void finish()
    {
        if (m_dissolved) {
            // Children without a part role would otherwise go with the frame.
            for (const BoardNode* child : m_lookup.children(m_frame.id)) {
                if (!child->role())
                    keep(*child);
            }
            if (!m_paths.isEmpty() && m_target) {
                if (const BoardNode* holder = m_lookup.node(*m_target))
                    m_commands.append(BoardCommand::update(*m_target, JSONObject{{QStringLiteral("files"), files(*holder)}}));
            }
            m_commands.append(BoardCommand::delete_({m_frame.id}));
            return;
        }
        // Built once and shared: every kept frame's change starts from the same members.
        static const JSONObject retiredFrame{
            {QStringLiteral("preset"), JSONValue()},   {QStringLiteral("layout"), "free"},
            {QStringLiteral("gap"), JSONValue()},      {QStringLiteral("align"), JSONValue()},
            {QStringLiteral("sizing"), JSONValue()},   {QStringLiteral("minWidth"), JSONValue()},
            {QStringLiteral("maxWidth"), JSONValue()}, {QStringLiteral("surface"), true},
            {QStringLiteral("label"), false}};
        JSONObject changes = retiredFrame;
        if (m_title && m_frame.title().isEmpty())
            changes.insert(QStringLiteral("title"), *m_title);
        if (!m_paths.isEmpty())
            changes.insert(QStringLiteral("files"), files(m_frame));
        m_commands.append(BoardCommand::update(m_frame.id, changes));
    }

    // The holder's attached files followed by the paths collected for it, by this preset and
    // by those retired before it in the batch, each once, in order: two dissolved presets in
    // one frame both keep their paths there.
    JSONValue files(const BoardNode& holder)
    {
        auto given = m_filesGiven.find(holder.id);
        if (given == m_filesGiven.end())
            given = m_filesGiven.insert(holder.id, attachedFiles(holder));
        *given += m_paths;
        given->removeDuplicates();
        JSONArray array;
        for (const QString& path : std::as_const(*given))
            array.append(path);
        return array;
    }

    const RetirementLookup& m_lookup;
    const BoardNode& m_frame;
    FilesGiven& m_filesGiven;
    bool m_dissolved = false;
    std::optional<QUuid> m_target;
    std::optional<QString> m_title;
    QStringList m_paths;
    QList<BoardCommand> m_commands;
};

bool isRetired(const RetirementLookup& lookup, const BoardNode& node)
{
    if (node.kind != NodeKind::frame || !node.hasPreset())
        return false;
    if (node.parent) {
        const BoardNode* parent = lookup.node(*node.parent);
        if (parent && parent->hasPreset())
            return false;
    }
    const std::optional<QString> role = node.role();
    return !role || *role == u"group";
}

} // namespace

JSONObject retiredTextProps(const QString& role, const JSONObject& style)
{
    return JSONObject::fromMembers(retiredTextMembers(role, style, false));
}

QList<BoardCommand> retirePresetCommands(const Board& board)
{
    QList<BoardCommand> batch;
    FilesGiven filesGiven;
    const RetirementLookup lookup(board);
    for (const BoardNode& node : board.nodes) {
        if (isRetired(lookup, node))
            batch += Retirement(lookup, node, filesGiven).commands();
    }
    return batch;
}

bool retirePresets(Board& board)
{
    const QList<BoardCommand> batch = retirePresetCommands(board);
    if (batch.isEmpty())
        return false;
    QList<QUuid> surfaced;
    for (const BoardNode& node : std::as_const(board.nodes)) {
        if (node.kind == NodeKind::frame && node.hasPreset() && node.boolProp(u"surface") != false)
            surfaced.append(node.id);
    }
    if (!applyRepairBatch(board, batch, summary))
        return false;

    // Kept frames end just below their lowest child.
    Board::Index built;
    const Board::Index& index = edit::currentNodeIndex(board, built);
    QList<BoardCommand> fitting;
    for (const QUuid& id : std::as_const(surfaced)) {
        const auto at = index.position.constFind(id);
        if (at == index.position.cend())
            continue;
        const QList<const BoardNode*> kids = board.childNodes(id, index);
        if (kids.isEmpty())
            continue;
        const Rect& f = board.nodes.at(*at).frame;
        double bottom = kids.first()->frame.maxY();
        for (const BoardNode* kid : kids)
            bottom = std::max(bottom, kid->frame.maxY());
        const double height = board.nodes.at(*at).layoutPadding() + bottom - f.minY();
        if (std::abs(height - f.height()) > 0.5)
            fitting.append(BoardCommand::update(id, {}, Rect(f.minX(), f.minY(), f.width(), height)));
    }
    if (!fitting.isEmpty())
        applyRepairBatch(board, fitting, summary);
    return true;
}

} // namespace wexly

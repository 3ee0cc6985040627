// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelClipboard.h"

#include "domain/board/BoardLink.h"
#include "domain/board/ComponentNames.h"
#include "domain/content/BoardText.h"
#include "domain/content/EntityMetrics.h"
#include "domain/core/Uuid.h"
#include "domain/csv/CSVImport.h"
#include "domain/diagrams/DiagramQueries.h"
#include "domain/er/ERSchema.h"
#include "domain/json/JSONCoding.h"
#include "domain/slides/SlideNumbers.h"
#include "domain/table/TableMetrics.h"
#include "domain/table/TableSizing.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelDrops.h"
#include "models/board/BoardModelER.h"
#include "models/board/BoardModelImages.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/BoardModelRestructure.h"
#include "services/images/BoardImageCache.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "services/project/ProjectPaths.h"
#include "services/project/TextCharacters.h"

#include <QtCore/QMimeData>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <cmath>

namespace wexly {

namespace {

using C = BoardCommand;

// The plain text a node gives other programs; nothing for a kind that yields none.
std::optional<QString> plainText(const Board& board, const BoardNode& node)
{
    // Nothing and an empty string differ to copiedMimeData: nothing adds no line, while an empty
    // title or label adds a blank one. The kinds in this first group give nothing when their text
    // is empty.
    switch (node.kind) {
    case NodeKind::note:
    case NodeKind::text:
    case NodeKind::question:
    case NodeKind::shape: {
        const QString text = node.text();
        return text.isEmpty() ? std::nullopt : std::optional(text);
    }
    case NodeKind::action: return node.text();
    case NodeKind::frame:
    case NodeKind::box: return node.title();
    case NodeKind::fileCard: return node.path();
    // The description comes first, then the path for an image that has none.
    case NodeKind::image: return node.stringProp(u"alt").value_or(node.path());
    case NodeKind::chart: return node.stringProp(u"title").value_or(ComponentRegistry::name(NodeKind::chart));
    case NodeKind::table: return TableMetrics::text(node.props);
    case NodeKind::entity: {
        // The title comes first, then one indented line for each column: a key column "id" of type
        // "uuid" reads "  id uuid pk", and a nullable "bio" of type "text" reads "  bio text?".
        QStringList lines{node.title()};
        for (const EntityColumn& column : EntityMetrics::columns(node.props)) {
            QString line = QStringLiteral("  ") + column.name;
            // The question mark belongs to the type, so a nullable column without a type carries
            // no mark.
            if (!column.type.isEmpty()) {
                line += u' ' + column.type;
                if (column.nullable)
                    line += u'?';
            }
            if (column.key)
                line += column.key == EntityColumn::Key::pk ? QStringLiteral(" pk") : QStringLiteral(" fk");
            lines.append(line);
        }
        return lines.join(u'\n');
    }
    case NodeKind::database: {
        const std::optional<QUuid> id = node.databaseID();
        // The node holds only an id, so the name has to come from the board; an id the board does
        // not know adds no line.
        const BoardDatabase* database = id ? board.database(*id) : nullptr;
        return database ? std::optional(database->name) : std::nullopt;
    }
    default: return std::nullopt;
    }
}

// A size of 200 by 100 at (500, 300) gives a frame whose corner is at (400, 250).
Rect centred(Size size, Point at) { return Rect(at.x - size.width / 2, at.y - size.height / 2, size.width, size.height); }

// Places one node as the person and selects it alone; its id, or nothing when refused.
std::optional<QUuid> placeNode(BoardModel& model, NodeKind kind, JSONObject props, const Rect& frame)
{
    return addNode(model, kind, std::move(props), frame, false);
}

// A comma-separated table read into a table node, with a notice of what was left out.
void placeCSVTable(BoardModel& model, const QString& text, Point at)
{
    const std::optional<CSVImport::Result> result = CSVImport::read(text, CSVImport::Delimiter::comma);
    if (!result) {
        model.showNotice(UIText::l(QStringLiteral("表として読めませんでした")), true);
        return;
    }
    // The props are normalized first because the frame below is measured from them.
    const JSONObject props = TableMetrics::normalized(CSVImport::tableProps(*result));
    // A refused placement ends here, so no notice claims a table that was not made.
    if (!placeNode(model, NodeKind::table, props, centred(TableMetrics::size(props), at)))
        return;
    QStringList parts;
    // The limit counts the header row, so one is taken off to give the rows of data kept. Rows and
    // columns can both be cut, and then both parts are shown.
    if (result->droppedRows > 0)
        parts.append(UIText::l(QStringLiteral("先頭 %lld 行を表にしました（残り %lld 行は省略）"),
                               {qint64(CSVImport::maxRows - 1), qint64(result->droppedRows)}));
    if (result->droppedColumns > 0)
        parts.append(UIText::l(QStringLiteral("%lld 列までを表にしました"), {qint64(CSVImport::maxColumns)}));
    // The header is not counted here either: 11 rows read are announced as 10.
    model.showNotice(parts.isEmpty() ? UIText::l(QStringLiteral("%lld 行の表にしました"), {qint64(result->rows.size() - 1)})
                                     : parts.join(UIText::l(QStringLiteral("・"))));
}

void pasteText(BoardModel& model, const QString& raw, Point at)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return;
    // The schema test runs first because SQL column lists are full of commas and could otherwise
    // be taken for a comma-separated table.
    if (const std::optional<ERSchema::Parsed> schema = ERSchema::parseSQL(text)) {
        (void)addSchema(model, *schema, at);
        return;
    }
    // Any tab keeps the text away from the comma reader, so that cells with commas in them are
    // left to the table parser below.
    if (!text.contains(u'\t') && CSVImport::looksTabular(text, CSVImport::Delimiter::comma)) {
        placeCSVTable(model, text, at);
        return;
    }
    // Text that this parser does not accept either goes on to become a plain text node.
    if (const std::optional<JSONObject> table = TableMetrics::parse(text)) {
        (void)placeNode(model, NodeKind::table, *table, centred(TableMetrics::size(*table), at));
        return;
    }
    // Only the first 45 characters can widen the node: a long paste is counted in its head.
    const QStringView head = QStringView(text).first(std::min<qsizetype>(text.size(), 4096));
    qsizetype counted = TextCharacters::count(head);
    // One character can take many code units, so a head with few characters does not prove the
    // text short; only then is the whole text counted.
    if (counted <= 45 && head.size() < text.size())
        counted = TextCharacters::count(text);
    // At 8 units a character, 10 characters are raised to the minimum of 120, 30 give 240, and 45
    // or more reach the maximum of 360.
    const double width = std::clamp(double(counted) * 8, 120.0, 360.0);
    const JSONObject props{{QStringLiteral("text"), text}, {QStringLiteral("sizing"), "fixed"}};
    const double body = BoardText::pointSize(QStringLiteral("body"), BoardText::Material::text);
    // The node starts one line high however long its text is.
    const double height = std::ceil(BoardText::lineHeight(body, QFont::Normal, BoardFont::sans));
    (void)placeNode(model, NodeKind::text, props, centred(Size{width, height}, at));
}

} // namespace

bool decode(JSONDecoder& d, const JSONValue& json, Clip& out)
{
    if (!json.isObject())
        return d.typeMismatch("オブジェクト");
    JSONObjectReader reader(d, json);
    reader.required(u"nodes", out.nodes);
    reader.required(u"edges", out.edges);
    // A clip without this list is still read; nodes and edges must be there.
    reader.optional(u"databases", out.databases);
    return reader.ok();
}

JSONValue encode(const JSONEncoder& e, const Clip& clip)
{
    JSONObjectWriter writer(e);
    writer.set(QStringLiteral("nodes"), clip.nodes);
    writer.set(QStringLiteral("edges"), clip.edges);
    // A missing list is written as an empty one, so the key is present in every clip written here.
    writer.set(QStringLiteral("databases"), clip.databases.value_or(QList<BoardDatabase>{}));
    return writer.finish();
}

std::optional<QByteArray> Clip::data() const
{
    // Dates are written by the same rule that Clip::read uses; the two must change together or
    // copied dates would be read wrongly.
    return encode(JSONEncoder(DateRule::secondsSince2001), *this).encoded();
}

std::optional<Clip> Clip::read(QByteArrayView data)
{
    Expected<Clip, DecodingError> clip = decodeJSONText<Clip>(data, DateRule::secondsSince2001);
    // Whatever the decoding error was, the caller sees only that there is no clip, and paste goes
    // on to the other formats.
    if (!clip)
        return std::nullopt;
    return std::move(*clip);
}

// Writing and reading both take the name from here. A clip stored under any other name is not
// recognised by paste.
QString pasteboardType() { return QStringLiteral("io.wexly.Wexly.nodes"); }

namespace {

// Our own copy keeps its clip: a paste in this process takes it as it is, and the JSON is
// written only when some reader asks for the bytes (another program, or a test).
class ClipMimeData final : public QMimeData {
public:
    explicit ClipMimeData(Clip clip) : m_clip(std::move(clip)) {}

    // The reference lives only as long as this object, which the clipboard may own.
    const Clip& clip() const { return m_clip; }

    bool hasFormat(const QString& mimeType) const override
    {
        // The bytes are never stored in the base class, so the format has to be announced by hand
        // here and in formats, and produced in retrieveData.
        return mimeType == pasteboardType() || QMimeData::hasFormat(mimeType);
    }

    QStringList formats() const override
    {
        QStringList all = QMimeData::formats();
        // Our format goes first, ahead of plain text and image, for readers that take the first
        // one they know.
        all.prepend(pasteboardType());
        return all;
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        if (mimeType != pasteboardType())
            return QMimeData::retrieveData(mimeType, type);
        // The JSON is made at the first request and kept, which is why the member is mutable. The
        // clip does not change after construction, so the bytes stay right; a failed encoding is
        // kept as empty bytes.
        if (!m_bytes)
            m_bytes = m_clip.data().value_or(QByteArray());
        return *m_bytes;
    }

private:
    Clip m_clip;
    mutable std::optional<QByteArray> m_bytes;
};

} // namespace

// The caller owns the result. It is null when none of the selected ids is a node on the board.
QMimeData* copiedMimeData(const BoardModel& model)
{
    const Board& board = model.board();
    // A set, so that a node both selected itself and lying inside a selected frame is copied once.
    IdSet ids(model.selection().cbegin(), model.selection().cend());
    // The loop runs over the selection and not over the set, which grows inside it.
    for (const QUuid& id : model.selection()) {
        const BoardNode* node = board.node(id);
        if (node && node->kind == NodeKind::frame)
            for (const BoardNode& inner : board.descendants(id))
                ids.insert(inner.id);
    }
    Clip clip;
    // The model keeps the drawing order and the nodes' places; taking them spares sorting and
    // copying every node.
    if (model.orderedIDs().size() == board.nodes.size()) {
        IdMap<const BoardNode*> copied;
        for (const IdKey& id : std::as_const(ids)) {
            const std::optional<const BoardNode*> kept = model.keptNode(id);
            // Two levels of answer: an empty outer value means the model cannot tell, while a null
            // pointer inside means that the node is not on the board. A single case of the first
            // drops what was gathered, and the scan below does the work.
            if (!kept) {
                copied.clear();
                break;
            }
            if (*kept)
                copied.insert(id, *kept);
        }
        // This also runs when none of the ids was found, and then finds nothing either. For an id
        // met twice the first node wins.
        if (copied.isEmpty())
            for (const BoardNode& node : board.nodes)
                if (ids.contains(node.id) && !copied.contains(node.id))
                    copied.insert(node.id, &node);
        // Taking the entry out of the map means no node can be appended twice. The pointers lead
        // into the board, which nothing here edits.
        for (const QUuid& id : model.inDrawingOrder(ids))
            if (const BoardNode* node = copied.take(id))
                clip.nodes.append(*node);
    } else {
        for (const BoardNode& node : board.nodesInRenderOrder())
            if (ids.contains(node.id))
                clip.nodes.append(node);
    }
    // Only the databases that copied nodes refer to travel with the clip.
    IdSet databases;
    for (const BoardNode& node : clip.nodes)
        if (const std::optional<QUuid> database = node.databaseID())
            databases.insert(*database);
    if (clip.nodes.isEmpty())
        return nullptr;
    // An edge with one end outside the copy would have nothing to join after a paste, so both ends
    // must be in the set.
    for (const BoardEdge& edge : board.edges)
        if (ids.contains(edge.from) && ids.contains(edge.to))
            clip.edges.append(edge);
    // The list is set even when it stays empty.
    clip.databases.emplace();
    for (const BoardDatabase& database : board.databases)
        if (databases.contains(database.id))
            clip.databases->append(database);
    // These lines must be built before the clip is moved away below.
    QStringList lines;
    for (const BoardNode& node : clip.nodes)
        if (const std::optional<QString> text = plainText(board, node))
            lines.append(*text);
    // The local clip is spent from here on; later reads go through the data object.
    auto* data = new ClipMimeData(std::move(clip));
    const QString text = lines.join(u'\n');
    // With no text to offer, the text format is left out altogether, so readers do not find an
    // empty string.
    if (!text.isEmpty())
        data->setText(text);
    const Clip& copied = data->clip();
    // Exactly one copied image also offers its picture to other programs, provided its path
    // resolves to a file within the project.
    if (copied.nodes.size() == 1 && copied.nodes.first().kind == NodeKind::image)
        if (const std::optional<QString> file =
                ProjectPaths::contained(copied.nodes.first().path(), model.projectRoot())) {
            // A page image offers its own page.
            std::optional<qint64> page;
            // The page is cut to a whole number, 3.7 to 3. The bound lies just under the largest
            // 64-bit integer, as converting a larger value is undefined; a value that is not a
            // number fails the test too, and no page is passed.
            if (const auto number = SlideNumbers::number(copied.nodes.first().props.find(u"page")))
                if (std::abs(std::trunc(*number)) < 9.2e18)
                    page = qint64(std::trunc(*number));
            const QImage image = BoardImageCache::image(*file, page, std::nullopt);
            if (!image.isNull())
                data->setImageData(image);
        }
    return data;
}

void copySelection(BoardModel& model)
{
    QMimeData* data = copiedMimeData(model);
    // With nothing to copy, the clipboard keeps what it held.
    if (!data)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // The clipboard takes ownership of the data here, so it must not be deleted or used
    // afterwards.
    clipboard->setMimeData(data);
}

void cutSelection(BoardModel& model)
{
    // Copying has to come first, since it reads the selected nodes from the board.
    copySelection(model);
    deleteSelection(model);
}

void copySelectionLink(BoardModel& model)
{
    const QList<QUuid>& selection = model.selection();
    if (selection.isEmpty())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // The board's id goes in with the selected ids, so a link also tells which board it belongs
    // to.
    clipboard->setText(BoardLink::mentions(model.board().id, selection));
    model.showNotice(selection.size() == 1
                         ? UIText::l(QStringLiteral("「%@」のリンクをコピーしました"), {model.board().displayName(selection.first())})
                         : UIText::l(QStringLiteral("%lld 件のリンクをコピーしました"), {qint64(selection.size())}));
}

bool pasteClip(BoardModel& model, const Clip& clip, const std::optional<Point>& at)
{
    const Board& board = model.board();
    // Every node gets its new id before any is rewritten, because a parent or a chart's table may
    // come later in the list than the node that names it.
    IdMap<QUuid> map;
    for (const BoardNode& node : clip.nodes)
        map.insert(node.id, newUuid());

    std::optional<Rect> bounds;
    for (const BoardNode& node : clip.nodes)
        bounds = bounds ? bounds->united(node.frame) : node.frame;
    Size offset{0, 0};
    if (at && bounds) {
        // The centre of all the frames together moves to the point, which keeps the nodes' places
        // relative to each other. Frames spanning x 100 to 300 have their centre at 200, so
        // pasting at 500 shifts them by 300.
        offset = Size{at->x - bounds->midX(), at->y - bounds->midY()};
    } else {
        // Through the model's kept places, or one set of the board's ids: after a cut, a look
        // down the whole list for each pasted node would cost the board's size many times.
        std::optional<IdSet> boardIDs;
        const auto onBoard = [&](const QUuid& id) {
            // As when copying, an empty outer value means the model cannot tell, and only then is
            // the set built, at most once for each paste.
            if (const std::optional<const BoardNode*> kept = model.keptNode(id))
                return *kept != nullptr;
            if (!boardIDs) {
                boardIDs.emplace();
                for (const BoardNode& node : board.nodes)
                    boardIDs->insert(node.id);
            }
            return boardIDs->contains(id);
        };
        // One original still on the board is enough to shift the whole paste by 24 each way, so it
        // does not cover them. After a cut none is left, and the nodes return to their old places.
        for (const BoardNode& node : clip.nodes)
            if (onBoard(node.id)) {
                offset = Size{24, 24};
                break;
            }
    }
    // An offset no file can store (a point or a frame out of range) is no paste at all.
    if (!std::isfinite(offset.width) || !std::isfinite(offset.height))
        return false;

    const Author& person = model.humanAuthor();
    const Date now = Clock::shared().now();
    QList<BoardCommand> commands;
    IdMap<QUuid> databaseMap;
    // Databases are copied under new ids, so that pasted nodes work on their own copy. Their
    // commands go ahead of the nodes that refer to them.
    for (BoardDatabase database : clip.databases.value_or(QList<BoardDatabase>{})) {
        const QUuid old = database.id;
        database.id = newUuid();
        database.author = person;
        database.editedBy.reset();
        databaseMap.insert(old, database.id);
        commands.append(C::createDatabase(std::move(database)));
    }
    for (BoardNode node : clip.nodes) {
        // A database that did not travel in the clip keeps its id in the node, which then still
        // points to the same one.
        if (const std::optional<QUuid> database = node.databaseID(); database && databaseMap.contains(*database))
            node.props.insert(QStringLiteral("database_id"), uuidString(databaseMap.value(*database)));
        // A chart copied with its table follows the pasted table; copied alone, it stays tied to
        // the original one.
        if (node.kind == NodeKind::chart)
            if (const std::optional<QString> table = node.stringProp(u"table"))
                if (const std::optional<QUuid> tableID = uuidFromString(*table); tableID && map.contains(*tableID))
                    node.props.insert(QStringLiteral("table"), uuidString(map.value(*tableID)));
        // The map is keyed by old ids, so this lookup must happen before the node's id is
        // replaced.
        node.id = map.value(node.id);
        node.frame.origin.x += offset.width;
        node.frame.origin.y += offset.height;
        // A node pasted without its parent becomes a top-level one.
        node.parent = node.parent && map.contains(*node.parent) ? std::optional(map.value(*node.parent))
                                                                : std::nullopt;
        node.author = person;
        node.createdAt = now;
        commands.append(C::create(std::move(node)));
    }
    for (BoardEdge edge : clip.edges) {
        // A clip from another program may hold edges whose ends are not among its nodes; these are
        // skipped.
        if (!map.contains(edge.from) || !map.contains(edge.to))
            continue;
        edge.id = newUuid();
        edge.from = map.value(edge.from);
        edge.to = map.value(edge.to);
        edge.author = person;
        commands.append(C::connect(std::move(edge)));
    }
    // All the commands go in one act, so the paste is a single step, and a value returned means it
    // was refused.
    if (model.act(commands, QStringLiteral("貼り付け")))
        return false;
    IdSet fresh;
    for (const QUuid& id : map)
        fresh.insert(id);
    // Only the pasted nodes end up selected, and only after the edit has put them on the board.
    model.select(model.inDrawingOrder(fresh));
    return true;
}

void paste(BoardModel& model, const std::optional<Point>& at)
{
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
        paste(model, *data, at);
}

void paste(BoardModel& model, const QMimeData& data, const std::optional<Point>& at)
{
    // A point no board file can store places nothing.
    if (at && (!std::isfinite(at->x) || !std::isfinite(at->y)))
        return;
    // This succeeds only for an object made by copiedMimeData in this process, and it saves
    // writing and reading the JSON.
    if (const auto* own = dynamic_cast<const ClipMimeData*>(&data); own && !own->clip().nodes.isEmpty()) {
        (void)pasteClip(model, own->clip(), at);
        return;
    }
    if (data.hasFormat(pasteboardType())) {
        // A clip that cannot be read, or has no nodes, falls through to files, image and text.
        const std::optional<Clip> clip = Clip::read(data.data(pasteboardType()));
        if (clip && !clip->nodes.isEmpty()) {
            (void)pasteClip(model, *clip, at);
            return;
        }
    }
    // The view's centre stands in for a missing point only from here on. The clip pastes above
    // need the missing point itself, as it makes them keep the original places.
    const Point point = at.value_or(model.visibleCenter());
    QList<DroppedItem> files;
    // Web addresses are passed over here and can still arrive as text further down.
    for (const QUrl& url : data.urls())
        if (url.isLocalFile())
            files.append(DroppedItem::fromFile(url.toLocalFile()));
    // Files come before image and text, because a copy of files may also carry their paths as
    // text.
    if (!files.isEmpty()) {
        placeDropped(model, files, point, false);
        return;
    }
    // An image that was taken ends the paste, so any text that came along with it is not placed as
    // well.
    if (pasteImage(model, data, point))
        return;
    if (!data.hasText())
        return;
    pasteText(model, data.text(), point);
}

} // namespace wexly

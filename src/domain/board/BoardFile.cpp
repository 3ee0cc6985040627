// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardFile.h"

#include "domain/board/BoardRecordReading.h"
#include "domain/board/BoardRecordWriting.h"
#include "domain/board/GeometryCoding.h"
#include "domain/core/IdHash.h"

#include <QtCore/QSet>

namespace wexly {

namespace {

// Reads a board document into a Board and writes one out, by a direct route and through a value
// tree. The direct writer gives the text whole or in pieces to a sink; the encode() functions
// serve the tree. Text is parsed first and offered to BoardRecordReader, and what that does not
// take goes to the readBoard() for JSON values, which checks the format, the databases and the
// nodes that show them. requiredFormat() chooses the format number from what the board holds.
const QLatin1StringView databaseKindPrefix("database:");

// A slide frame showing an image: a frame whose "slide" names a slide size and whose
// "image" is a non-empty string.
bool showsSlideImage(const BoardNode& node)
{
    if (node.kind != NodeKind::frame)
        return false;
    // Matched exactly, case included: "a4-portrait" is a slide size, "A4-portrait" is not.
    static const QSet<QString> slideSizes{QStringLiteral("16:9"),         QStringLiteral("4:3"),
                                          QStringLiteral("a4-landscape"), QStringLiteral("a4-portrait"),
                                          QStringLiteral("a3-landscape"), QStringLiteral("square")};
    const std::optional<QString> slide = node.stringProp(u"slide");
    const std::optional<QString> image = node.stringProp(u"image");
    return slide && slideSizes.contains(*slide) && image && !image->isEmpty();
}

} // namespace

int Board::requiredFormat() const
{
    // Only noted during the walk, not returned, because a later node may still need more: an image
    // node followed by a slide frame with an image gives 4, not 3.
    bool entityImageOrChart = false;
    for (const BoardNode& node : nodes) {
        if (showsSlideImage(node))
            return 4;
        entityImageOrChart = entityImageOrChart || node.kind == NodeKind::entity || node.kind == NodeKind::image ||
                             node.kind == NodeKind::chart;
    }
    // Asked before the databases, so the higher need wins: a board with a database and a comment
    // gets 3, not 2.
    if (!comments.isEmpty() || entityImageOrChart)
        return 3;
    return databases.isEmpty() ? 1 : 2;
}

bool decode(JSONDecoder& d, const JSONValue& json, Viewport& out)
{
    JSONObjectReader reader(d, json);
    Viewport viewport;
    reader.required(u"offsetX", viewport.offsetX) && reader.required(u"offsetY", viewport.offsetY) &&
        reader.required(u"scale", viewport.scale);
    if (!reader.ok())
        return false;
    // Set only once all three numbers were read; a failure leaves the caller's viewport alone.
    out = viewport;
    return true;
}

JSONValue encode(const JSONEncoder& e, const Viewport& viewport)
{
    JSONObjectWriter writer(e);
    writer.set(QStringLiteral("offsetX"), viewport.offsetX);
    writer.set(QStringLiteral("offsetY"), viewport.offsetY);
    writer.set(QStringLiteral("scale"), viewport.scale);
    return writer.finish();
}

JSONValue encode(const JSONEncoder& e, const Board& board)
{
    JSONObjectWriter writer(e);
    writer.set(QStringLiteral("id"), board.id);
    writer.set(QStringLiteral("name"), board.name);
    const QString kind = toString(board.kind);
    // A structure board with databases is written as "database:structure". Databases also raise
    // the format to at least 2, and readBoard() takes the prefix off only from format 2 on, so the
    // two must go together.
    writer.set(QStringLiteral("kind"), board.databases.isEmpty() ? kind : databaseKindPrefix + kind);
    writer.set(QStringLiteral("nodes"), board.nodes);
    writer.set(QStringLiteral("edges"), board.edges);
    // Format 1 is written by leaving the key out; readBoard() takes a missing key as 1.
    if (const int format = board.requiredFormat(); format >= 2)
        writer.set(QStringLiteral("formatVersion"), format);
    if (!board.databases.isEmpty())
        writer.set(QStringLiteral("databases"), board.databases);
    if (!board.comments.isEmpty())
        writer.set(QStringLiteral("comments"), board.comments);
    writer.set(QStringLiteral("version"), board.version);
    writer.set(QStringLiteral("viewport"), board.viewport);
    writer.set(QStringLiteral("createdAt"), board.createdAt);
    return writer.finish();
}

namespace {

std::optional<QByteArray> writtenBoard(const Board& board, bool pretty)
{
    JSONTextWriter out(pretty);
    // On failure the text begun in the writer is dropped with it, so the caller gets a whole
    // document or nothing.
    if (!BoardRecordWriter(out, DateRule::iso8601Seconds).write(board))
        return std::nullopt;
    return out.take();
}

} // namespace

std::optional<QByteArray> boardFileText(const Board& board)
{
    return writtenBoard(board, true);
}

namespace {

bool streamedBoard(const Board& board, bool pretty, const JSONTextWriter::Sink& sink, qsizetype piece)
{
    JSONTextWriter out(pretty);
    // Must be set before the board is written, so that pieces can leave while the text grows.
    out.setSink(sink, piece);
    if (!BoardRecordWriter(out, DateRule::iso8601Seconds).write(board))
        return false;
    // Hands over what is left after the last full piece; without it the end of the document would
    // be missing.
    return out.flush();
}

} // namespace

bool writeBoardFileText(const Board& board, const JSONTextWriter::Sink& sink, qsizetype piece)
{
    return streamedBoard(board, true, sink, piece);
}

bool writeCompactBoardText(const Board& board, const JSONTextWriter::Sink& sink, qsizetype piece)
{
    return streamedBoard(board, false, sink, piece);
}

std::optional<QByteArray> compactBoardText(const Board& board)
{
    return writtenBoard(board, false);
}

std::optional<QByteArray> boardFileTextThroughValueTree(const Board& board)
{
    return encodeJSONText(board, true, DateRule::iso8601Seconds);
}

Expected<Board, BoardReadFailure> readBoard(const JSONValue& json, DateRule rule)
{
    JSONDecoder d(rule);
    JSONObjectReader reader(d, json);
    // Takes the decoder's error at the moment of the call, so a failure must be recorded on the
    // reader first, as the dataCorruptedAt() calls below do.
    const auto failed = [&]() -> Expected<Board, BoardReadFailure> { return unexpected(BoardReadFailure(d.error())); };

    // The format comes first, so a newer document is refused as newer whatever else it holds.
    std::optional<qint64> format;
    if (!reader.optional(u"formatVersion", format))
        return failed();
    const qint64 version = format.value_or(1);
    // With 4 as the newest format, 5 is refused as newer, while 0 or a negative number is corrupt
    // data.
    if (version > newestBoardFormat)
        return unexpected(BoardReadFailure(BoardReadError::newerFormat));
    if (version < 1) {
        reader.dataCorruptedAt(u"formatVersion", QStringLiteral("未対応のボード保存形式です"));
        return failed();
    }

    Board board;
    QString kind;
    if (!(reader.required(u"id", board.id) && reader.required(u"name", board.name) && reader.required(u"kind", kind)))
        return failed();
    // In format 2 "database:free" becomes "free". In format 1 the prefix stays and the kind is
    // refused as unknown.
    if (version >= 2 && kind.startsWith(databaseKindPrefix))
        kind.remove(0, databaseKindPrefix.size());
    if (!fromString(kind, board.kind)) {
        reader.dataCorruptedAt(u"kind", QStringLiteral("未対応のボード形式です"));
        return failed();
    }

    if (!(reader.required(u"nodes", board.nodes) && reader.required(u"edges", board.edges) &&
          reader.optional(u"databases", board.databases)))
        return failed();

    // Ids must be unique before the nodes below look their databases up by id.
    IdSet databaseIDs;
    for (const BoardDatabase& database : std::as_const(board.databases)) {
        if (databaseIDs.contains(database.id)) {
            reader.dataCorruptedAt(u"databases", QStringLiteral("DBのIDが重複しています"));
            return failed();
        }
        databaseIDs.insert(database.id);
    }
    // Mended before it is validated, so validate() judges the mended database and not the one as
    // stored.
    for (BoardDatabase& database : board.databases)
        database.mendForReading();
    for (const BoardDatabase& database : std::as_const(board.databases)) {
        // A broken database rule is reported as a BoardError, not as a decoding error with a place
        // in the document.
        if (const auto valid = database.validate(); !valid)
            return unexpected(BoardReadFailure(BoardError::database(valid.error())));
    }
    for (const BoardNode& node : std::as_const(board.nodes)) {
        if (node.kind != NodeKind::database)
            continue;
        // A database node without an id and one whose id is not among the board's databases fail
        // alike.
        const std::optional<QUuid> databaseID = node.databaseID();
        const BoardDatabase* database = databaseID ? board.database(*databaseID) : nullptr;
        if (!database) {
            reader.dataCorruptedAt(u"nodes", QStringLiteral("DBの参照先がありません"));
            return failed();
        }
        // Needs the databases already mended and validated, since a view is checked against the
        // database it shows.
        if (const auto valid = database->validateView(node.props); !valid)
            return unexpected(BoardReadFailure(BoardError::database(valid.error())));
    }

    // Read last, so a fault in these keys shows only when the nodes and databases have passed.
    if (!(reader.optional(u"comments", board.comments) && reader.required(u"version", board.version) &&
          reader.required(u"viewport", board.viewport) && reader.required(u"createdAt", board.createdAt)))
        return failed();
    return board;
}

namespace {

// Levels of containers the JSON reader accepts (a document nested this deep is refused), and
// those above a node's props in the board file (the file, its node list, the node) and in the
// activity record (the record, its node map, the node).
constexpr int jsonReadableDepth = 1024;
constexpr int depthAboveNodeProps = 4;

// Whether the value, found at the given level, keeps within the readable depth; the walk stops
// at the first container past it, so its own depth stays bounded.
bool propsValueNestsWithin(const JSONValue& value, int level)
{
    if (!value.isObject() && !value.isArray())
        return true;
    // Props start at level 4, so containers at levels 4 to 1023 pass: 1020 nested ones, the props
    // object included. One at level 1024 fails even when empty; plain values do not count.
    if (level >= jsonReadableDepth)
        return false;
    if (value.isArray()) {
        for (const JSONValue& element : value.array()) {
            if (!propsValueNestsWithin(element, level + 1))
                return false;
        }
    } else {
        for (const auto& member : value.object()) {
            if (!propsValueNestsWithin(member.second, level + 1))
                return false;
        }
    }
    return true;
}

} // namespace

bool propsFitBoardFile(const JSONObject& props)
{
    return propsValueNestsWithin(JSONValue(props), depthAboveNodeProps);
}

namespace {

Expected<Board, BoardReadFailure> boardFromDocument(const std::optional<simdjson::dom::element>& root,
                                                   qsizetype size, DateRule rule)
{
    if (!root)
        return unexpected(BoardReadFailure(DecodingError::dataCorrupted({}, unreadableJSONText())));
    BoardRecordReader reader(rule, size);
    // A refusal here is not final: the value tree below is made from the same parse, and its
    // reading decides both the board and the error.
    if (std::optional<Board> board = reader.board(*root))
        return std::move(*board);
    return readBoard(reader.valueOf(*root), rule);
}

} // namespace

Expected<Board, BoardReadFailure> readBoard(QByteArrayView utf8, DateRule rule)
{
    return boardFromDocument(parseJSONDocument(utf8), utf8.size(), rule);
}

Expected<Board, BoardReadFailure> readBoard(const QByteArray& utf8, DateRule rule)
{
    return boardFromDocument(parseJSONDocument(utf8), utf8.size(), rule);
}

Expected<Board, BoardReadFailure> readBoard(QByteArray&& utf8, DateRule rule)
{
    // Taken now because the text is emptied before the board is built.
    const qsizetype size = utf8.size();
    // A text handed over is one read once, as a load does: the parser's buffers go as soon as
    // the parse is made and the parse once the board is built from it.
    simdjson::dom::document document;
    // The element points into the document, which therefore has to live until the board is built.
    const std::optional<simdjson::dom::element> root = parseJSONDocumentInto(std::as_const(utf8), document);
    // The parse holds copies of every string it read.
    utf8 = QByteArray();
    // The value tree can still be made after the text is gone, since it comes from the parse.
    return boardFromDocument(root, size, rule);
}

Expected<Board, BoardReadFailure> readBoardThroughValueTree(QByteArrayView utf8, DateRule rule)
{
    const std::optional<JSONValue> json = JSONValue::parse(utf8);
    if (!json)
        return unexpected(BoardReadFailure(DecodingError::dataCorrupted({}, unreadableJSONText())));
    return readBoard(*json, rule);
}

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BoardJSONGenerator.h"

#include "domain/board/BoardFile.h"
#include "domain/json/JSONValue.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QUuid>

#include <map>

namespace wexly::bench {

namespace {

// Fills the whole id with random bits, setting no version or variant. Drawing from the caller's
// generator ties the ids to the seed.
QString uuid(QRandomGenerator& random)
{
    QUuid id(random.generate(), quint16(random.generate()), quint16(random.generate()), uchar(random.generate()),
             uchar(random.generate()), uchar(random.generate()), uchar(random.generate()), uchar(random.generate()),
             uchar(random.generate()), uchar(random.generate()), uchar(random.generate()));
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// One author in three is an agent with a session id of its own, the others a human with a name
// only, so both shapes occur in a file.
JSONValue author(QRandomGenerator& random)
{
    if (random.bounded(3) == 0)
        return JSONObject{{"agent", JSONObject{{"name", "Claude"}, {"sessionID", uuid(random)}}}};
    return JSONObject{{"human", JSONObject{{"name", "佐藤 花子"}}}};
}

// Japanese and Latin words are mixed so that byte and character counts differ: "設計" is two
// characters but six bytes in UTF-8.
const char* const words[] = {"設計", "レビュー", "API", "テスト", "database", "移行計画", "UI", "frame",
                             "締め切り", "note", "確認する", "Sprint 12", "リリース", "顧客の声"};

// Joins `count` words with count - 1 separators, each a space or a Japanese comma; a count of 0
// gives an empty string.
QString sentence(QRandomGenerator& random, int count)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += random.bounded(2) ? QStringLiteral(" ") : QStringLiteral("、");
        text += QString::fromUtf8(words[random.bounded(int(std::size(words)))]);
    }
    return text;
}

// Gives 3 to 14 words of text, a style in about half the cases, and cells only when the kind is
// "table".
JSONValue props(QRandomGenerator& random, const QString& kind)
{
    JSONObject props{{"text", sentence(random, 3 + random.bounded(12))}};
    if (random.bounded(2))
        props.insert("style", JSONObject{{"fill", "#FFE8A3"}, {"fontSize", 14 + random.bounded(8)},
                                         {"stroke", JSONObject{{"color", "var(--accent)"}, {"width", 1.5}}}});
    if (kind == u"table") {
        JSONArray rows;
        for (int r = 0; r < 6; ++r) {
            JSONArray row;
            // About two cells in three hold a word and the rest a number. Dividing by 7 mostly
            // leaves a long fraction (10 / 7.0 is 1.428571…), so the numbers are not all short
            // ones.
            for (int c = 0; c < 4; ++c)
                row.append(random.bounded(3) ? JSONValue(sentence(random, 1)) : JSONValue(random.bounded(1000) / 7.0));
            rows.append(JSONValue(std::move(row))); // one element: appending the list would splice its cells in
        }
        props.insert("cells", rows);
        // One width for each of the four columns filled above; change the two together.
        props.insert("widths", JSONArray{120, 90, 90, 140});
    }
    return props;
}

// Repeated entries are weights: of the 15, "note" takes three and "text" two, so a draw gives a
// note one time in five.
const char* const nodeKinds[] = {"note", "text", "frame", "fileCard", "question", "box", "shape",
                                 "table", "entity", "action", "image", "chart", "note", "note", "text"};

// Written as [[x, y], [width, height]]. x runs from -10000.5 to 9998.5, y from 0 to 4999.75, the
// width from 40 to 439 and the height from 32 to 181.5, so positions fall on both sides of the
// origin and many are fractional.
JSONValue frame(QRandomGenerator& random)
{
    return JSONArray{JSONValue(JSONArray{random.bounded(20000) - 10000.5, random.bounded(20000) * 0.25}),
                     JSONArray{40 + random.bounded(400), 32 + random.bounded(300) * 0.5}};
}

// Each group of keys is drawn on its own and left out when not drawn. About a quarter of the edges
// get no option at all: 2/3 × 2/3 × 3/4 × 3/4 = 1/4.
JSONObject edgeOptions(QRandomGenerator& random)
{
    static const char* const routes[] = {"curve", "orthogonal", "straight"};
    static const char* const sides[] = {"top", "right", "bottom", "left"};
    static const char* const arrows[] = {"none", "end", "start", "both"};
    JSONObject options;
    if (random.bounded(3) == 0)
        options.insert("route", routes[random.bounded(3)]);
    // The two sides come as a pair: an edge has both or neither.
    if (random.bounded(3) == 0) {
        options.insert("fromSide", sides[random.bounded(4)]);
        options.insert("toSide", sides[random.bounded(4)]);
    }
    if (random.bounded(4) == 0) {
        options.insert("color", "#3366FF");
        options.insert("width", 1.5 + random.bounded(4));
    }
    if (random.bounded(4) == 0)
        options.insert("arrow", arrows[random.bounded(4)]);
    return options;
}

} // namespace

// Builds the nodes in one pass, with parents and edges pointing only at nodes already made, then
// adds one database and the board around them. With a nodeCount of 0 the database is still
// written, but no node shows it.
QByteArray generateBoardFile(int nodeCount, unsigned seed)
{
    // The draws below share this one sequence, so adding, removing or moving one changes what
    // follows it for the same seed.
    QRandomGenerator random(seed);
    // Drawn up front because the first node and the database written at the end must carry the
    // same id.
    const QString databaseID = uuid(random);
    JSONArray nodes, edges, comments;
    QStringList ids, frames;
    for (int i = 0; i < nodeCount; ++i) {
        const QString id = uuid(random);
        QString kind = QString::fromLatin1(nodeKinds[random.bounded(int(std::size(nodeKinds)))]);
        JSONObject nodeProps = props(random, kind).object();
        // The first node becomes the database's view. Its drawn kind and props are replaced here,
        // before the kind is tested for "frame", so it never becomes a parent.
        if (i == 0) {
            kind = QStringLiteral("database");
            nodeProps = JSONObject{{"database_id", databaseID}, {"view", "table"}};
        }
        JSONObject node{{"id", id},
                        {"kind", kind},
                        {"frame", frame(random)},
                        {"props", nodeProps},
                        {"author", author(random)},
                        {"createdAt", "2026-03-14T09:26:53Z"},
                        {"updatedAt", "2026-11-02T17:45:00Z"}};
        // Only frames serve as parents, and this node is not yet in the list, so it cannot be its
        // own parent and no cycle can form.
        if (!frames.isEmpty() && random.bounded(3) == 0)
            node.insert("parent", frames[random.bounded(int(frames.size()))]);
        if (random.bounded(5) == 0)
            node.insert("editedBy", author(random));
        if (random.bounded(20) == 0)
            node.insert("pinned", true);
        ids.append(id);
        if (kind == u"frame")
            frames.append(id);
        nodes.append(node);
        // The first node gets no edge; about two in three of the others do, so 3,000 nodes give
        // some 2,000 edges.
        if (ids.size() > 1 && random.bounded(3) != 0) {
            JSONObject edge = edgeOptions(random);
            edge.insert("id", uuid(random));
            // Drawn from the nodes made so far, this one included, so that the id always belongs
            // to a node in the file.
            edge.insert("from", ids[random.bounded(int(ids.size()))]);
            edge.insert("to", id);
            edge.insert("kind", random.bounded(2) ? "flow" : "relation");
            edge.insert("author", author(random));
            if (random.bounded(2))
                edge.insert("label", sentence(random, 1));
            edges.append(edge);
        }
        // About one node in 200 gets a comment thread, so 2,000 nodes have some ten and a small
        // board may have none.
        if (random.bounded(200) == 0) {
            const JSONObject message{{"id", uuid(random)}, {"author", author(random)}, {"text", sentence(random, 6)},
                                     {"at", "2026-03-15T10:00:00Z"}};
            comments.append(JSONObject{{"id", uuid(random)}, {"target", id}, {"anchor", JSONArray{1, 0}},
                                       {"point", JSONArray{120, -40}}, {"messages", JSONArray{message}},
                                       {"createdAt", "2026-03-15T10:00:00Z"}});
        }
    }
    JSONArray records;
    for (int i = 0; i < 50; ++i)
        records.append(JSONObject{{"id", QStringLiteral("r%1").arg(i)},
                                  {"title", sentence(random, 2)},
                                  {"values", JSONObject{{"status", i % 2 ? "todo" : "done"}, {"due", "2026-04-01"}}}});
    const JSONObject database{
        {"id", databaseID},
        {"name", "課題"},
        {"fields", JSONArray{JSONObject{{"id", "status"}, {"name", "状態"}, {"kind", "select"},
                                        {"options", JSONArray{JSONObject{{"id", "todo"}, {"name", "未着手"}},
                                                              JSONObject{{"id", "done"}, {"name", "完了"}}}}},
                             JSONObject{{"id", "due"}, {"name", "期限"}, {"kind", "date"}, {"options", JSONArray{}}}}},
        {"records", records},
        {"author", author(random)}};
    const JSONObject board{{"id", uuid(random)},
                           {"name", "ベンチマーク用ボード"},
                           {"kind", "database:free"},
                           {"formatVersion", 3},
                           {"nodes", nodes},
                           {"edges", edges},
                           {"databases", JSONArray{database}},
                           {"comments", comments},
                           {"version", 412},
                           {"viewport", JSONObject{{"offsetX", 0}, {"offsetY", 0}, {"scale", 1}}},
                           {"createdAt", "2026-01-05T08:00:00Z"}};
    return *JSONValue(board).encoded(true);
}

// Adds nodes and edges until their estimated size reaches targetBytes. The test comes before each
// round, so the estimate can overshoot by one node and one edge, and a target of 0 or less gives a
// board with neither. The board's own keys are not counted, so the result is near the target, not
// equal to it.
QByteArray generateBoardJSON(qsizetype targetBytes, unsigned seed)
{
    QRandomGenerator random(seed);
    const QString kinds[] = {"note", "text", "shape", "table", "frame"};
    JSONArray nodes, edges;
    QStringList ids;
    qsizetype estimate = 0;
    while (estimate < targetBytes) {
        const QString id = uuid(random);
        const QString kind = kinds[random.bounded(int(std::size(kinds)))];
        JSONObject node{{"id", id},
                        {"kind", kind},
                        {"frame", JSONArray{JSONValue(JSONArray{random.bounded(20000) - 10000.5, random.bounded(20000) * 0.25}),
                                            JSONArray{180, 96.5}}},
                        {"props", props(random, kind)},
                        {"author", author(random)},
                        {"createdAt", "2026-03-14T09:26:53Z"},
                        {"updatedAt", "2026-11-02T17:45:00Z"}};
        // Unlike in generateBoardFile(), a node of any kind can be the parent; drawing before this
        // id is appended still rules out cycles.
        if (!ids.isEmpty() && random.bounded(4) == 0)
            node.insert("parent", ids[random.bounded(int(ids.size()))]);
        ids.append(id);
        // Measured in UTF-8 bytes, as the target is; counting characters would take a Japanese one
        // as 1 instead of 3. A node of 900 bytes adds 908. Each node is encoded here and again
        // with the whole board, so the generator is best kept out of timed code.
        estimate += JSONValue(node).encodedString(true).toUtf8().size() + 8;
        nodes.append(node);
        if (ids.size() > 1 && random.bounded(2)) {
            const JSONObject edge{{"id", uuid(random)},
                                  {"from", ids[random.bounded(int(ids.size()))]},
                                  {"to", id},
                                  {"kind", "flow"},
                                  {"author", author(random)},
                                  {"label", sentence(random, 1)}};
            estimate += JSONValue(edge).encodedString(true).toUtf8().size() + 8;
            edges.append(edge);
        }
    }
    const JSONObject board{{"id", uuid(random)},
                           {"name", "ベンチマーク用ボード"},
                           {"kind", "free"},
                           {"nodes", nodes},
                           {"edges", edges},
                           {"version", 412},
                           {"viewport", JSONObject{{"offsetX", 0}, {"offsetY", 0}, {"scale", 1}}},
                           {"createdAt", "2026-01-05T08:00:00Z"}};
    return *JSONValue(board).encoded(true);
}

// Generates each size once and keeps it until the process ends. A std::map does not move its
// entries when others are added, so references returned earlier stay valid. The map has no lock,
// so calls belong on one thread.
const QByteArray& generatedBoardFile(int nodeCount)
{
    static std::map<int, QByteArray> files;
    auto found = files.find(nodeCount);
    if (found == files.end())
        found = files.emplace(nodeCount, generateBoardFile(nodeCount)).first;
    return found->second;
}

// Only the bytes are cached: each call reads them into a new Board, which the caller may change
// freely. Returns nullopt if the file cannot be read.
std::optional<Board> generatedBoard(int nodeCount)
{
    if (auto read = readBoard(QByteArrayView(generatedBoardFile(nodeCount))))
        return std::move(*read);
    return std::nullopt;
}

} // namespace wexly::bench

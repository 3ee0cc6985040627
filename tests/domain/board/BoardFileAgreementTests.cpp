// SPDX-License-Identifier: GPL-3.0-or-later
// The direct reader and writer against the value-tree path they replace, on seeded random
// boards, activity records and undo files: the same bytes written, the same board read, and
// for damaged text the same failure with the same key path and message.
#include "domain/board/Activity.h"
#include "domain/board/BoardFile.h"
#include "domain/core/Overloaded.h"
#include "domain/core/Sha256.h"
#include "domain/json/JSONCoding.h"
#include "domain/project/BoardFingerprint.h"

#include "BoardTestSupport.h"
#include "RandomBoards.h"
#include "support/BuildPaths.h"

#include <gtest/gtest.h>

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>

#include <algorithm>
#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_file_agreement_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

std::string describe(const DecodingError& e) { return e.detail().toStdString(); }

std::string describe(const BoardReadFailure& failure)
{
    return std::visit(Overloaded{
                          [](const DecodingError& e) { return describe(e); },
                          [](const BoardReadError&) { return std::string("newer format"); },
                          [](const BoardError& e) { return e.message().toStdString(); },
                      },
                      failure);
}

std::string text(const std::optional<QByteArray>& bytes) { return bytes ? bytes->toStdString() : "(none)"; }

// Both readers took the text or both refused it alike; what they took writes to the same bytes
// (which also tells strings apart that compare equal as text).
template <typename T, typename E, typename Write>
bool sameRead(const Expected<T, E>& direct, const Expected<T, E>& reference, Write write)
{
    EXPECT_EQ(direct.hasValue(), reference.hasValue())
        << (direct ? "direct read, reference: " + describe(reference.error())
                   : "reference read, direct: " + describe(direct.error()));
    if (direct.hasValue() != reference.hasValue())
        return false;
    if (!direct) {
        EXPECT_TRUE(direct.error() == reference.error())
            << describe(direct.error()) << " against " << describe(reference.error());
        return false;
    }
    EXPECT_TRUE(*direct == *reference);
    EXPECT_EQ(text(write(*direct)), text(write(*reference)));
    return true;
}

bool sameBoardRead(QByteArrayView bytes)
{
    return sameRead(readBoard(bytes), readBoardThroughValueTree(bytes), boardFileTextThroughValueTree);
}

bool sameActivityRead(QByteArrayView bytes)
{
    return sameRead(readActivityRecord(bytes), readActivityRecordThroughValueTree(bytes),
                    activityRecordTextThroughValueTree);
}

bool sameUndoFileRead(QByteArrayView bytes)
{
    return sameRead(readUndoFile(bytes), readUndoFileThroughValueTree(bytes),
                    [](const UndoFile& file) { return undoFileText(file); });
}

// Damage to a document: a value swapped for another of any type, a member dropped, added or
// repeated (the last of repeated keys counts), or the bytes cut short or changed.
class Damage {
public:
    explicit Damage(quint32 seed) : m_random(seed) {}

    QByteArray apply(const QByteArray& document)
    {
        switch (m_random.bounded(8)) {
        case 0:
            return document.left(qsizetype(m_random.bounded(quint32(document.size()))));
        case 1: {
            QByteArray changed = document;
            changed[qsizetype(m_random.bounded(quint32(changed.size())))] = char(m_random.bounded(256));
            return changed;
        }
        default: {
            const std::optional<JSONValue>& tree = treeOf(document);
            if (!tree)
                return document;
            m_target = int(m_random.bounded(quint32(count(*tree))));
            m_seen = 0;
            m_kind = m_random.bounded(4);
            QByteArray out;
            write(*tree, out);
            return out;
        }
        }
    }

private:
    // The tests damage one document many times over: it is parsed once.
    const std::optional<JSONValue>& treeOf(const QByteArray& document)
    {
        if (!m_tree || m_tree->first != document)
            m_tree.emplace(document, JSONValue::parse(QByteArrayView(document)));
        return m_tree->second;
    }

    // Objects and arrays in the document.
    static int count(const JSONValue& value)
    {
        int n = value.isObject() || value.isArray() ? 1 : 0;
        if (value.isObject()) {
            for (const auto& member : value.object())
                n += count(member.second);
        } else if (value.isArray()) {
            for (const JSONValue& element : value.array())
                n += count(element);
        }
        return n;
    }

    JSONValue replacement()
    {
        static const QList<JSONValue> values{
            JSONValue(),
            JSONValue(true),
            JSONValue(false),
            JSONValue(0),
            JSONValue(-1),
            JSONValue(1.5),
            JSONValue(4),
            JSONValue(5),
            JSONValue(1e300),
            JSONValue(9223372036854775808.0),
            JSONValue(QStringLiteral("")),
            JSONValue(QStringLiteral("free")),
            JSONValue(QStringLiteral("database:structure")),
            JSONValue(QStringLiteral("note")),
            JSONValue(QStringLiteral("zero_or_many")),
            JSONValue(QStringLiteral("2026-03-14T09:26:53Z")),
            JSONValue(QStringLiteral("2026-03-14T09:26:53.5+09:00")),
            JSONValue(QStringLiteral("0B0A4D00-0000-4000-8000-00000000000a")),
            JSONValue(QStringLiteral("{0B0A4D00-0000-4000-8000-00000000000A}")),
            JSONValue(JSONArray{}),
            JSONValue(JSONArray{1, 2}),
            JSONValue(JSONArray{JSONValue(JSONArray{1, 2}), JSONArray{3, 4}}),
            JSONValue(JSONArray{JSONValue(JSONArray{1, 2}), JSONArray{3}}),
            JSONValue(JSONObject{}),
            JSONValue(JSONObject{{"human", JSONObject{{"name", "佐藤"}}}}),
            JSONValue(JSONObject{{"human", JSONValue()}}),
        };
        return values[qsizetype(m_random.bounded(quint32(values.size())))];
    }

    // Compact text of the value, with the damage done to the chosen container.
    void write(const JSONValue& value, QByteArray& out)
    {
        const bool target = (value.isObject() || value.isArray()) && m_seen++ == m_target;
        if (value.isArray()) {
            const JSONArray& array = value.array();
            out += '[';
            for (qsizetype i = 0; i < array.size(); ++i) {
                if (i)
                    out += ',';
                if (target && i == 0 && m_kind != 0) {
                    out += *replacement().encoded(false);
                    if (m_kind == 1)
                        continue; // the first element swapped
                    out += ','; // one element added in front
                }
                write(array[i], out);
            }
            out += ']';
            return;
        }
        if (!value.isObject()) {
            out += *value.encoded(false);
            return;
        }
        const QList<JSONObject::Member>& members = value.object().members();
        const qsizetype chosen = target && !members.isEmpty() ? qsizetype(m_random.bounded(quint32(members.size()))) : -1;
        out += '{';
        bool first = true;
        const auto member = [&](const QString& key, const auto& writeValue) {
            if (!first)
                out += ',';
            first = false;
            out += *JSONValue(key).encoded(false);
            out += ':';
            writeValue();
        };
        for (qsizetype i = 0; i < members.size(); ++i) {
            // Not a structured binding: clang 14's lambdas cannot capture one.
            const auto& key = members[i].first;
            const auto& element = members[i].second;
            if (i == chosen && m_kind == 0)
                continue; // dropped
            if (i == chosen && m_kind == 1) {
                member(key, [&] { out += *replacement().encoded(false); }); // swapped
                continue;
            }
            if (i == chosen && m_kind == 3)
                member(key, [&] { out += *replacement().encoded(false); }); // repeated, the original last
            member(key, [&] { write(element, out); });
            if (i == chosen && m_kind == 2)
                member(key, [&] { out += *replacement().encoded(false); }); // repeated, the new one last
        }
        if (target && members.isEmpty())
            member(QStringLiteral("id"), [&] { out += *replacement().encoded(false); });
        out += '}';
    }

    QRandomGenerator m_random;
    std::optional<std::pair<QByteArray, std::optional<JSONValue>>> m_tree;
    int m_target = 0;
    int m_seen = 0;
    quint32 m_kind = 0;
};

// A random board with, now and then, a number that cannot be written.
Board randomBoard(RandomBoards& random, quint32 seed)
{
    Board board = random.board();
    if (seed % 17 == 0)
        board.viewport.scale = std::numeric_limits<double>::infinity();
    if (seed % 23 == 0 && !board.nodes.isEmpty())
        board.nodes.last().props.insert(QStringLiteral("x"), JSONValue(std::numeric_limits<double>::quiet_NaN()));
    return board;
}

// A random board's file with the value of its first node's `key` member (which opens with
// `opening`) replaced by each text: the readable ones must read, the others fail, exactly as
// through the value tree.
void expectFirstNodeMemberReadsAlike(const QByteArray& key, char opening, const QList<QByteArray>& readable,
                                     const QList<QByteArray>& others)
{
    Board board;
    for (quint32 seed = 1; board.nodes.isEmpty(); ++seed)
        board = RandomBoards(seed).board();
    const QByteArray file = *compactBoardText(board);
    // The first node's own member: comments, databases and edges before the nodes hold some too.
    const QByteArray member = '"' + key + "\":";
    const qsizetype found = file.indexOf(member, file.indexOf("\"nodes\":["));
    ASSERT_GE(found, 0);
    const qsizetype valueAt = found + member.size();
    ASSERT_EQ(file[valueAt], opening);
    qsizetype valueEnd = valueAt, depth = 0;
    bool inText = false;
    do {
        const char c = file[valueEnd];
        if (inText)
            inText = !(c == '"' && file[valueEnd - 1] != '\\');
        else
            depth += c == '{' || c == '[' ? 1 : c == '}' || c == ']' ? -1 : 0, inText = c == '"';
        ++valueEnd;
    } while (depth > 0);
    const auto withValue = [&](const QByteArray& value) { return file.left(valueAt) + value + file.mid(valueEnd); };
    for (const QByteArray& value : readable) {
        SCOPED_TRACE(value.toStdString());
        EXPECT_TRUE(sameBoardRead(QByteArrayView(withValue(value))));
    }
    for (const QByteArray& value : others) {
        SCOPED_TRACE(value.toStdString());
        EXPECT_FALSE(sameBoardRead(QByteArrayView(withValue(value))));
    }
}

} // namespace

TEST(BoardFileAgreement, RandomBoardsWriteTheSameBytes)
{
    int unwritable = 0;
    for (quint32 seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        RandomBoards random(seed);
        const Board board = randomBoard(random, seed);
        const auto file = boardFileText(board);
        ASSERT_EQ(text(file), text(boardFileTextThroughValueTree(board)));
        EXPECT_EQ(text(compactBoardText(board)), text(encodeJSON(board).encoded(false)));
        EXPECT_EQ(text(canonicalBoardText(board)), text(canonicalBoardTextThroughValueTree(board)));
        unwritable += file ? 0 : 1;
        if (file) {
            EXPECT_TRUE(sameBoardRead(QByteArrayView(*file)));
        }
    }
    EXPECT_GE(unwritable, 20);
}

TEST(BoardFileAgreement, DamagedBoardsFailAlike)
{
    int read = 0, refused = 0;
    for (quint32 seed = 1; seed <= 300; ++seed) {
        RandomBoards random(seed);
        Board board = random.board();
        const QByteArray file = *boardFileText(board);
        Damage damage(seed);
        for (int round = 0; round < 12; ++round) {
            const QByteArray damaged = damage.apply(file);
            SCOPED_TRACE(damaged.toStdString());
            if (sameBoardRead(QByteArrayView(damaged)))
                ++read;
            else
                ++refused;
        }
    }
    // Both outcomes must be common for the comparison to mean anything.
    EXPECT_GE(read, 300);
    EXPECT_GE(refused, 1500);
}

TEST(BoardFileAgreement, ActivityRecordsWriteAndReadAlike)
{
    int read = 0, refused = 0;
    for (quint32 seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE(seed);
        RandomBoards random(seed);
        Activity activity = random.activity(random.board());
        if (seed % 13 == 0)
            activity.date = Date{std::numeric_limits<double>::quiet_NaN()};
        const auto record = activityRecordText(activity);
        ASSERT_EQ(text(record), text(activityRecordTextThroughValueTree(activity)));
        if (!record)
            continue;
        EXPECT_TRUE(sameActivityRead(QByteArrayView(*record)));
        Damage damage(seed);
        for (int round = 0; round < 10; ++round) {
            const QByteArray damaged = damage.apply(*record);
            SCOPED_TRACE(damaged.toStdString());
            if (sameActivityRead(QByteArrayView(damaged)))
                ++read;
            else
                ++refused;
        }
    }
    EXPECT_GE(read, 100);
    EXPECT_GE(refused, 500);
}

TEST(BoardFileAgreement, UndoFilesReadAlike)
{
    int read = 0, refused = 0;
    for (quint32 seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        RandomBoards random(seed);
        const Board board = random.board();
        UndoFile file;
        file.fingerprint = BoardFingerprint(board);
        for (int i = 0; i < 3; ++i)
            (i == 2 ? file.redo : file.activities).append(random.activity(board));
        const QByteArray written = *undoFileText(file);
        EXPECT_TRUE(sameUndoFileRead(QByteArrayView(written)));
        Damage damage(seed);
        for (int round = 0; round < 10; ++round) {
            const QByteArray damaged = damage.apply(written);
            SCOPED_TRACE(damaged.toStdString());
            if (sameUndoFileRead(QByteArrayView(damaged)))
                ++read;
            else
                ++refused;
        }
    }
    EXPECT_GE(read, 40);
    EXPECT_GE(refused, 200);
}

// The board file text handed over in pieces of `piece` bytes, joined again; nothing when the
// writer refused the board.
std::optional<QByteArray> streamedText(const Board& board, qsizetype piece, bool pretty = true)
{
    QByteArray joined;
    qsizetype largest = 0;
    const bool whole = (pretty ? writeBoardFileText : writeCompactBoardText)(
        board,
        [&](QByteArrayView bytes) {
            largest = std::max(largest, bytes.size());
            joined.append(bytes);
            return true;
        },
        piece);
    if (!whole)
        return std::nullopt;
    // A piece outgrows its size only for one string longer than it.
    EXPECT_LE(largest, std::max<qsizetype>(piece, 6 * 1024 * 1024)) << "the text was held whole";
    return joined;
}

// The streamed writers hand over exactly the whole writers' bytes, cut anywhere (inside a
// string, an escape, a multi-byte character or the indentation), and refuses what it refuses;
// the undo fingerprint, hashed as it is encoded, is the hash of the canonical text.
TEST(BoardFileAgreement, StreamedTextIsTheWholeTextCutAnywhere)
{
    QList<Board> boards;
    for (quint32 seed = 1; seed <= 120; ++seed) {
        RandomBoards random(seed);
        boards.append(randomBoard(random, seed));
    }
    const QString tests = wexly::build::testData();
    QDirIterator it(tests + QStringLiteral("/fixtures/boards/valid"), {QStringLiteral("*.json")}, QDir::Files);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        if (auto board = readBoard(QByteArrayView(file.readAll())))
            boards.append(std::move(*board));
    }
    ASSERT_GE(boards.size(), 140);
    int unwritable = 0;
    for (qsizetype i = 0; i < boards.size(); ++i) {
        SCOPED_TRACE(i);
        const std::optional<QByteArray> whole = boardFileText(boards[i]);
        unwritable += whole ? 0 : 1;
        for (const qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(64), qsizetype(4096), qsizetype(1) << 18})
            ASSERT_EQ(text(streamedText(boards[i], piece)), text(whole)) << "pieces of " << piece;
        // The compact form, as versions are written.
        EXPECT_EQ(text(streamedText(boards[i], 5, false)), text(compactBoardText(boards[i])));
        const std::optional<QByteArray> canonical = canonicalBoardText(boards[i]);
        const BoardFingerprint fingerprint(boards[i]);
        EXPECT_EQ(fingerprint.digest.has_value(), canonical.has_value());
        if (canonical) {
            EXPECT_EQ(fingerprint.digest, QString::fromLatin1(sha256(*canonical).toBase64()));
        }
    }
    EXPECT_GE(unwritable, 5);

    // A sink that refuses a piece stops the write: the caller learns the text is not whole.
    const Board board = boards.last();
    int pieces = 0;
    EXPECT_FALSE(writeBoardFileText(board, [&](QByteArrayView) { return ++pieces < 2; }, 16));
    EXPECT_EQ(pieces, 2);
}

// The fixtures and the fuzz seeds, whole: every one reads alike, and what reads writes alike.
TEST(BoardFileAgreement, FixturesAndSeedsReadAlike)
{
    const QString tests = wexly::build::testData();
    int files = 0;
    for (const QString& folder : {tests + QStringLiteral("/fixtures/boards"), tests + QStringLiteral("/../fuzz/seeds/board_file_fuzz")}) {
        QDirIterator it(folder, {QStringLiteral("*.json")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            SCOPED_TRACE(path.toStdString());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            sameBoardRead(QByteArrayView(bytes));
            if (const auto board = readBoard(QByteArrayView(bytes))) {
                EXPECT_EQ(text(boardFileText(*board)), text(boardFileTextThroughValueTree(*board)));
                EXPECT_EQ(text(canonicalBoardText(*board)), text(canonicalBoardTextThroughValueTree(*board)));
            }
            ++files;
        }
    }
    QDirIterator records(tests + QStringLiteral("/../fuzz/seeds/activity_record_fuzz"), QDir::Files);
    while (records.hasNext()) {
        const QString path = records.next();
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        sameActivityRead(QByteArrayView(file.readAll()));
        ++files;
    }
    EXPECT_GE(files, 80);
}

// Frames are read off the parse's tape when they hold four numbers in two pairs: frames of
// every number kind take that way and frames of every other shape, some as long on the tape,
// must read (or fail) exactly as the value tree has them.
TEST(BoardFileAgreement, FramesOfEveryShapeReadAlike)
{
    const QList<QByteArray> readable{
        "[[1,2],[3,4]]", "[[-1.5,2e3],[0.25,-0.0]]", "[[-9223372036854775808,9223372036854775807],[1,2]]",
        "[[18446744073709551615,9223372036854775808],[1e308,5e-324]]", "[ [ 1 , 2 ] , [ 3 , 4 ] ]"};
    const QList<QByteArray> others{
        "[[1,2],[3]]",         "[[1,2,3],[4,5]]",       "[[1,2,3],[4]]",          "[[1],[2,3,4]]",
        "[[1,2],[3,4],[5]]",   "[[1,2],[3,true]]",      "[[1,2],[3,\"4\"]]",      "[[1,2],[3,null]]",
        "[[1,2],[3,[4]]]",     "[[1,2],[[3],4]]",       "[[1,2],{}]",             "[1,2,3,4]",
        "[]",                  "{}",                    "\"x\"",                  "null",
        "[[],[]]",             "[[1,2],[3,4,5]]",       "[[1,true,false],[2,3]]", "[[true,false,1],[2,3]]",
        "[[1,2],[\"a\",\"b\"]]", "[[1,2],[{},{}]]",     "[[[],[]],[1,2]]",        "[[1,2],[[],[]]]",
        "[[1,null,null],[2,3]]", "[[1,2],[3,4]],[5,6]",  "[true,1,2,null,[3,4]]",  "[[1,2],true,3,4,null]",
        "[\"a\",1,2,\"b\",[3,4]]", "[[1,2],\"a\",3,4,\"b\"]"};
    expectFirstNodeMemberReadsAlike("frame", '[', readable, others);
}

// Authors are read off the parse's tape in the two forms writers make: those forms, in either
// key order and letter case of the id, take that way, and authors of every other shape (some
// as long on the tape) must read (or fail) exactly as the value tree has them.
TEST(BoardFileAgreement, AuthorsOfEveryShapeReadAlike)
{
    const QByteArray id = "\"5A0C7E1B-3F2D-4B8A-9C6E-1D2F3A4B5C6D\"";
    const QList<QByteArray> readable{
        R"({"human":{"name":"佐藤"}})", R"({"human":{"name":""}})", R"({"hum\u0061n":{"n\u0061me":"x"}})",
        "{\"agent\":{\"name\":\"Claude\",\"sessionID\":" + id + "}}",
        "{\"agent\":{\"sessionID\":" + id + ",\"name\":\"Claude\"}}",
        "{\"agent\":{\"sessionID\":" + id.toLower() + ",\"name\":\"\"}}",
        R"({"human":{"name":"x"},"human":{"name":"y"}})", R"({"human":{"name":"x","role":1}})",
        R"({"human":{"name":"x","name":"y"}})", R"({"human":{"name":"x"},"other":"y"})",
        "{\"agent\":{\"name\":\"a\",\"sessionID\":" + id + ",\"x\":\"y\"}}"};
    const QList<QByteArray> others{
        R"({"human":{"name":null}})", R"({"human":{"name":1}})", R"({"human":{"nam":"x"}})",
        R"({"humans":{"name":"x"}})", R"({"human":null})", R"({"human":"x"})", R"({"human":{}})",
        R"({"human":{"name":"x"},"agent":{"name":"x"}})", R"({"agent":{"name":"x"}})",
        R"({"agent":{"name":"x","name":"y"}})", "{\"agent\":{\"sessionID\":" + id + ",\"sessionID\":" + id + "}}",
        R"({"agent":{"name":"x","sessionID":"not an id"}})", R"({"agent":{"name":"x","sessionID":"x"}})",
        "{\"agent\":{\"name\":1,\"sessionID\":" + id + "}}", "{\"agent\":{\"name\":\"x\",\"sessionId\":" + id + "}}",
        "{\"agent\":{\"name\":\"x\",\"sessionID\":\"{" + id.mid(1, 36) + "}\"}}",
        R"({"agent":{"name":"x","sessionID":["a"]}})",
        R"({"x":{"name":"x"}})", R"({})", R"([])", R"("human")", R"(null)", R"({"human":["name","x"]})",
        R"({"agent":["name","x","sessionID","y"]})", "{\"agent\":[\"name\",\"x\",\"sessionID\"," + id + "]}",
        "{\"agent\":[\"sessionID\"," + id + ",\"name\",\"x\"]}", R"({"agent":{"name":"x","sessionID":null}})"};
    expectFirstNodeMemberReadsAlike("author", '{', readable, others);
}

} // namespace board_file_agreement_tests

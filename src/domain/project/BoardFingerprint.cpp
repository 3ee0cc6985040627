// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/project/BoardFingerprint.h"

#include "domain/board/Board.h"
#include "domain/board/BoardFile.h"
#include "domain/board/BoardRecordReading.h"
#include "domain/board/BoardRecordWriting.h"
#include "domain/core/Sha256.h"
#include "domain/project/OrderedJSON.h"

#include <QtCore/QHashFunctions>

#include <algorithm>
#include <limits>

namespace wexly {

namespace {
// The board file's own text made compact in one pass: white space outside strings goes,
// and every "/" inside them is escaped.
QByteArray compactEscaped(const QByteArray& pretty)
{
    // Written through a raw pointer: the text is as large as the board file, and appending
    // byte by byte checked the capacity for every byte.
    const qsizetype slashes = pretty.count('/');
    // This is the largest size the output can reach: every input byte kept, plus one backslash for
    // each slash. The loop below writes without bounds checks and relies on that.
    QByteArray out(pretty.size() + slashes, Qt::Uninitialized);
    char* to = out.data();
    bool inString = false;
    bool escaped = false;
    for (const char c : pretty) {
        if (inString) {
            // The character after a backslash is copied without being looked at. So \" does not
            // end the string, and a slash that is already written as \/ does not get a second
            // backslash.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            } else if (c == '/') {
                *to++ = '\\';
            }
            *to++ = c;
        } else if (c == '"') {
            inString = true;
            *to++ = c;
        } else if (c != ' ' && c != '\n' && c != '\t' && c != '\r') {
            *to++ = c;
        }
    }
    // Dropped white space and slashes outside strings leave unused bytes at the end, and these are
    // uninitialized, so the array is cut to what was written.
    out.truncate(to - out.constData());
    return out;
}
} // namespace

std::optional<QByteArray> canonicalBoardText(const Board& board)
{
    JSONTextWriter out(false, true);
    // The default viewport is written in place of the board's own, so scrolling or zooming alone
    // does not change the text.
    const Viewport standard;
    if (!BoardRecordWriter(out, DateRule::iso8601Seconds).write(board, &standard))
        return std::nullopt;
    return out.take();
}

std::optional<QByteArray> canonicalBoardTextThroughValueTree(const Board& board)
{
    // The value-tree writer takes its viewport from the board itself, so a copy is made to reset
    // it and the caller's board stays as it was.
    Board copy = board;
    copy.viewport = Viewport();
    const std::optional<QByteArray> text = boardFileTextThroughValueTree(copy);
    if (!text)
        return std::nullopt;
    return compactEscaped(*text);
}

// The counts are taken directly from the board, while the digest is set only when the whole text
// could be written. A board that cannot be encoded therefore still gets a fingerprint, with an
// empty digest.
BoardFingerprint::BoardFingerprint(const Board& board)
    : version(board.version), nodes(board.nodes.size()), edges(board.edges.size())
{
    // Hashed as it is written: the canonical text is as large as the board file.
    Sha256Stream hash;
    // The writer's sink refers to the hash, which is declared first and so outlives the writer.
    JSONTextWriter out(false, true);
    out.setSink([&hash](QByteArrayView piece) {
        hash.add(piece);
        return true;
    });
    const Viewport standard;
    // The flush has to come before finish, since it hands the sink whatever the writer still
    // buffers. Without it the digest would miss the end of the text.
    if (BoardRecordWriter(out, DateRule::iso8601Seconds).write(board, &standard) && out.flush())
        digest = QString::fromLatin1(hash.finish().toBase64());
}

size_t qHash(const BoardFingerprint& f, size_t seed) noexcept
{
    // Whether a digest exists is hashed as well, because value_or alone gives a missing digest and
    // an empty one the same input, though they compare unequal.
    return qHashMulti(seed, f.version, f.nodes, f.edges, f.digest.value_or(QString()), f.digest.has_value());
}

bool decode(JSONDecoder& d, const JSONValue& json, BoardFingerprint& out)
{
    JSONObjectReader r(d, json);
    r.required(u"version", out.version);
    r.required(u"nodes", out.nodes);
    r.required(u"edges", out.edges);
    // The digest may be absent, matching undoFileText, which leaves the key out when there is
    // none.
    r.optional(u"digest", out.digest);
    return r.ok();
}

bool decode(JSONDecoder& d, const JSONValue& json, UndoFile& out)
{
    JSONObjectReader r(d, json);
    r.required(u"format", out.format);
    r.required(u"fingerprint", out.fingerprint);
    r.required(u"activities", out.activities);
    r.required(u"redo", out.redo);
    return r.ok();
}

namespace {
// One activity that cannot be encoded discards the whole list, so a saved history never has a gap
// in the middle.
std::optional<QList<QByteArray>> activityTexts(const QList<Activity>& activities)
{
    QList<QByteArray> texts;
    texts.reserve(activities.size());
    for (const Activity& activity : activities) {
        std::optional<QByteArray> text = activityRecordText(activity);
        if (!text)
            return std::nullopt;
        texts.append(std::move(*text));
    }
    return texts;
}
} // namespace

std::optional<QByteArray> undoFileText(const UndoFile& file)
{
    OrderedJSON fingerprint;
    fingerprint.add(QLatin1StringView("version"), JSONValue(file.fingerprint.version));
    fingerprint.add(QLatin1StringView("nodes"), JSONValue(file.fingerprint.nodes));
    fingerprint.add(QLatin1StringView("edges"), JSONValue(file.fingerprint.edges));
    // A missing digest is left out rather than written as null.
    if (file.fingerprint.digest)
        fingerprint.add(QLatin1StringView("digest"), JSONValue(*file.fingerprint.digest));
    const std::optional<QList<QByteArray>> activities = activityTexts(file.activities);
    const std::optional<QList<QByteArray>> redo = activityTexts(file.redo);
    if (!activities || !redo)
        return std::nullopt;
    OrderedJSON o;
    o.add(QLatin1StringView("format"), JSONValue(file.format));
    o.add(QLatin1StringView("fingerprint"), fingerprint);
    o.addArray(QLatin1StringView("activities"), *activities);
    o.addArray(QLatin1StringView("redo"), *redo);
    const std::optional<QByteArray> text = o.text();
    if (!text)
        return std::nullopt;
    // Escaping runs last, over the finished text, so it also reaches slashes inside the activity
    // records that were added as ready-made text.
    return escapeSolidus(*text);
}

namespace {

// An empty array gives an empty list, while a value that is not an array, or one unreadable item,
// gives nothing. The caller depends on that difference to choose the slower path.
std::optional<QList<Activity>> readActivities(BoardRecordReader& reader, simdjson::dom::element json)
{
    simdjson::dom::array array;
    if (json.get_array().get(array) != simdjson::SUCCESS)
        return std::nullopt;
    QList<Activity> activities;
    activities.reserve(qsizetype(array.size()));
    for (simdjson::dom::element item : array) {
        std::optional<Activity> activity = reader.activity(item);
        if (!activity)
            return std::nullopt;
        activities.append(std::move(*activity));
    }
    return activities;
}

// The file as the value-tree decoder reads it when every part is well formed; nothing otherwise.
std::optional<UndoFile> readUndoFileDirectly(BoardRecordReader& reader, simdjson::dom::element root)
{
    simdjson::dom::object object;
    if (root.get_object().get(object) != simdjson::SUCCESS)
        return std::nullopt;
    // Unknown keys are skipped, and when a key repeats the last value is used because each match
    // overwrites the one before.
    std::optional<simdjson::dom::element> format, fingerprint, activities, redo;
    for (simdjson::dom::key_value_pair field : object) {
        if (field.key == "format")
            format = field.value;
        else if (field.key == "fingerprint")
            fingerprint = field.value;
        else if (field.key == "activities")
            activities = field.value;
        else if (field.key == "redo")
            redo = field.value;
    }
    // Null counts as absent here. Either case ends the direct read, leaving the value-tree decoder
    // to decide and to report the error.
    const auto present = [](const std::optional<simdjson::dom::element>& e) { return e && !e->is_null(); };
    if (!present(format) || !present(fingerprint) || !present(activities) || !present(redo))
        return std::nullopt;
    UndoFile file;
    qint64 wideFormat = 0;
    // The number is read wide and checked before it is narrowed to int. A format of 2147483648 is
    // turned down here instead of becoming a different number in the cast.
    if (!reader.read(*format, wideFormat) || wideFormat < std::numeric_limits<int>::min() ||
        wideFormat > std::numeric_limits<int>::max())
        return std::nullopt;
    file.format = int(wideFormat);
    JSONDecoder decoder(DateRule::secondsSince2001);
    if (!decode(decoder, reader.valueOf(*fingerprint), file.fingerprint))
        return std::nullopt;
    std::optional<QList<Activity>> done = readActivities(reader, *activities);
    // The redo list is read only after the activities succeeded, so a value in undone also means
    // that done holds one. The single check below covers both.
    std::optional<QList<Activity>> undone = done ? readActivities(reader, *redo) : std::nullopt;
    if (!undone)
        return std::nullopt;
    file.activities = std::move(*done);
    file.redo = std::move(*undone);
    return file;
}

} // namespace

Expected<UndoFile, DecodingError> readUndoFile(QByteArrayView utf8)
{
    const std::optional<simdjson::dom::element> root = parseJSONDocument(utf8);
    if (!root)
        return unexpected(DecodingError::dataCorrupted({}, unreadableJSONText()));
    BoardRecordReader reader(DateRule::secondsSince2001, utf8.size());
    // A failed direct read is not an error yet. The fallback builds its value tree from the
    // document already parsed, and its result or error is what the caller gets.
    if (std::optional<UndoFile> file = readUndoFileDirectly(reader, *root))
        return std::move(*file);
    return decodeJSON<UndoFile>(reader.valueOf(*root), DateRule::secondsSince2001);
}

Expected<UndoFile, DecodingError> readUndoFileThroughValueTree(QByteArrayView utf8)
{
    const std::optional<JSONValue> json = JSONValue::parse(utf8);
    if (!json)
        return unexpected(DecodingError::dataCorrupted({}, unreadableJSONText()));
    return decodeJSON<UndoFile>(*json, DateRule::secondsSince2001);
}

// The file is taken by value and returned with the text, so the caller learns which activities
// were really kept.
TrimmedUndo trimmedUndoFile(UndoFile file, qsizetype limit)
{
    constexpr qsizetype keep = 100;
    // The newest entries are at the end, so taking the tail drops the oldest: of 130 activities,
    // the first 30 go.
    if (file.activities.size() > keep)
        file.activities = file.activities.mid(file.activities.size() - keep);
    if (file.redo.size() > keep)
        file.redo = file.redo.mid(file.redo.size() - keep);
    std::optional<QByteArray> text;
    // Each round encodes the file again, as the size is known only from the text. A text of
    // exactly the limit fits, and one that cannot be encoded ends the loop with nothing.
    for (;;) {
        text = undoFileText(file);
        if (!text || text->size() <= limit)
            break;
        QList<Activity>& list = !file.activities.isEmpty() ? file.activities : file.redo;
        // With both lists empty nothing is left to remove, so this ends the loop even when the
        // limit is smaller than the bare record.
        if (list.isEmpty())
            break;
        // Half is rounded down but at least one entry goes, so the loop always advances. A list of
        // 100 shrinks to 50, 25, 13, 7, 4, 2, 1 and then 0.
        list.remove(0, std::max<qsizetype>(1, list.size() / 2));
    }
    if (file.activities.isEmpty() && file.redo.isEmpty())
        text.reset();
    return {std::move(file), std::move(text)};
}

} // namespace wexly

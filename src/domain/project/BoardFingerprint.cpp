// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardFingerprint.h"

#include "OrderedJSON.h"
#include "board/Board.h"
#include "board/BoardFile.h"
#include "core/Sha256.h"

#include <QtCore/QHashFunctions>

#include <algorithm>

namespace wexly {

namespace {
// The board file's own text made compact in one pass: white space outside strings goes,
// and every "/" inside them is escaped.
QByteArray compactEscaped(const QByteArray& pretty)
{
    // Written through a raw pointer: the text is as large as the board file, and appending
    // byte by byte checked the capacity for every byte.
    const qsizetype slashes = pretty.count('/');
    QByteArray out(pretty.size() + slashes, Qt::Uninitialized);
    char* to = out.data();
    bool inString = false;
    bool escaped = false;
    for (const char c : pretty) {
        if (inString) {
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
    out.truncate(to - out.constData());
    return out;
}
} // namespace

std::optional<QByteArray> canonicalBoardText(const Board& board)
{
    Board copy = board;
    copy.viewport = Viewport();
    const std::optional<QByteArray> text = boardFileText(copy);
    if (!text)
        return std::nullopt;
    return compactEscaped(*text);
}

BoardFingerprint::BoardFingerprint(const Board& board)
    : version(board.version), nodes(board.nodes.size()), edges(board.edges.size())
{
    if (const std::optional<QByteArray> text = canonicalBoardText(board))
        digest = QString::fromLatin1(sha256(*text).toBase64());
}

size_t qHash(const BoardFingerprint& f, size_t seed) noexcept
{
    return qHashMulti(seed, f.version, f.nodes, f.edges, f.digest.value_or(QString()), f.digest.has_value());
}

bool decode(JSONDecoder& d, const JSONValue& json, BoardFingerprint& out)
{
    JSONObjectReader r(d, json);
    r.required(u"version", out.version);
    r.required(u"nodes", out.nodes);
    r.required(u"edges", out.edges);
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
std::optional<QList<QByteArray>> activityTexts(const QList<Activity>& activities)
{
    const JSONEncoder encoder(DateRule::secondsSince2001);
    QList<QByteArray> texts;
    texts.reserve(activities.size());
    for (const Activity& activity : activities) {
        std::optional<QByteArray> text = encode(encoder, activity).encoded(false);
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
    return escapeSolidus(*text);
}

Expected<UndoFile, DecodingError> readUndoFile(QByteArrayView utf8)
{
    const std::optional<JSONValue> json = JSONValue::parse(utf8);
    if (!json)
        return unexpected(DecodingError::dataCorrupted({}, unreadableJSONText()));
    return decodeJSON<UndoFile>(*json, DateRule::secondsSince2001);
}

TrimmedUndo trimmedUndoFile(UndoFile file, qsizetype limit)
{
    constexpr qsizetype keep = 100;
    if (file.activities.size() > keep)
        file.activities = file.activities.mid(file.activities.size() - keep);
    if (file.redo.size() > keep)
        file.redo = file.redo.mid(file.redo.size() - keep);
    std::optional<QByteArray> text;
    for (;;) {
        text = undoFileText(file);
        if (!text || text->size() <= limit)
            break;
        QList<Activity>& list = !file.activities.isEmpty() ? file.activities : file.redo;
        if (list.isEmpty())
            break;
        list.remove(0, std::max<qsizetype>(1, list.size() / 2));
    }
    if (file.activities.isEmpty() && file.redo.isEmpty())
        text.reset();
    return {std::move(file), std::move(text)};
}

} // namespace wexly

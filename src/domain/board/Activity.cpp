// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/Activity.h"

#include "domain/board/BoardRecordReading.h"
#include "domain/board/BoardRecordWriting.h"
#include "domain/core/IdHash.h"
#include "domain/json/JSONCoding.h"

namespace wexly {

namespace {

// Order-independent, like the maps' equality.
template <typename T>
size_t hashMap(const IdMap<std::optional<T>>& map, size_t seed)
{
    // Each entry is hashed on its own and the results are added, so iteration order has no
    // influence; unsigned wrap-around is harmless here.
    size_t sum = 0;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // The key is seeded with 1 when a value follows and with 0 when there is none, so a key
        // without a value still adds its own share and differs from an untouched item.
        const size_t entry = it.value() ? qHash(*it.value(), ::qHash(it.key(), 1)) : ::qHash(it.key(), 0);
        sum += entry;
    }
    return qHashMulti(seed, map.size(), sum);
}

} // namespace

// Each map's hash seeds the next, so the same entries under before and after lead to different
// seeds. A field added to Activity takes part in the defaulted equality at once; leaving it out
// here only costs collisions.
size_t qHash(const Activity& activity, size_t seed) noexcept
{
    seed = qHashMulti(seed, activity.id, activity.author, activity.summary, activity.date, activity.version);
    seed = hashMap(activity.nodesBefore, seed);
    seed = hashMap(activity.nodesAfter, seed);
    seed = hashMap(activity.edgesBefore, seed);
    seed = hashMap(activity.edgesAfter, seed);
    seed = hashMap(activity.databasesBefore, seed);
    return hashMap(activity.databasesAfter, seed);
}

// Fills a local record and moves it into out at the end, so a failed decode leaves out as it was.
bool decode(JSONDecoder& d, const JSONValue& json, Activity& out)
{
    JSONObjectReader reader(d, json);
    Activity activity;
    // The && chain stops at the first field that fails, and its own result is dropped because
    // reader.ok() is asked next. All eleven keys go through required(), including the maps.
    reader.required(u"id", activity.id) && reader.required(u"author", activity.author) &&
        reader.required(u"summary", activity.summary) && reader.required(u"date", activity.date) &&
        reader.required(u"version", activity.version) && reader.required(u"nodesBefore", activity.nodesBefore) &&
        reader.required(u"nodesAfter", activity.nodesAfter) && reader.required(u"edgesBefore", activity.edgesBefore) &&
        reader.required(u"edgesAfter", activity.edgesAfter) &&
        reader.required(u"databasesBefore", activity.databasesBefore) &&
        reader.required(u"databasesAfter", activity.databasesAfter);
    if (!reader.ok())
        return false;
    out = std::move(activity);
    return true;
}

// The keys must match those in decode() letter for letter, or a written record can no longer be
// read.
JSONValue encode(const JSONEncoder& e, const Activity& activity)
{
    JSONObjectWriter writer(e);
    writer.set(QStringLiteral("id"), activity.id);
    writer.set(QStringLiteral("author"), activity.author);
    writer.set(QStringLiteral("summary"), activity.summary);
    writer.set(QStringLiteral("date"), activity.date);
    writer.set(QStringLiteral("version"), activity.version);
    writer.set(QStringLiteral("nodesBefore"), activity.nodesBefore);
    writer.set(QStringLiteral("nodesAfter"), activity.nodesAfter);
    writer.set(QStringLiteral("edgesBefore"), activity.edgesBefore);
    writer.set(QStringLiteral("edgesAfter"), activity.edgesAfter);
    writer.set(QStringLiteral("databasesBefore"), activity.databasesBefore);
    writer.set(QStringLiteral("databasesAfter"), activity.databasesAfter);
    return writer.finish();
}

std::optional<QByteArray> activityRecordText(const Activity& activity)
{
    JSONTextWriter out(false);
    // The date rule must be the one used in readActivityRecord(), otherwise the dates shift on
    // reading. The text is taken only after a successful write, so a partial record never gets
    // out.
    if (!BoardRecordWriter(out, DateRule::secondsSince2001).write(activity))
        return std::nullopt;
    return out.take();
}

Expected<Activity, DecodingError> readActivityRecord(QByteArrayView utf8)
{
    const std::optional<simdjson::dom::element> root = parseJSONDocument(utf8);
    if (!root)
        return unexpected(DecodingError::dataCorrupted({}, unreadableJSONText()));
    BoardRecordReader reader(DateRule::secondsSince2001, utf8.size());
    // The direct reader gives either a record or nothing, without a reason. In the second case the
    // same parsed root is turned into a JSONValue and decoded again through decode(), which
    // supplies the error, or the record if that path accepts it.
    if (std::optional<Activity> activity = reader.activity(*root))
        return std::move(*activity);
    return decodeJSON<Activity>(reader.valueOf(*root), DateRule::secondsSince2001);
}

// Goes through encode() above, so it shares the field list there but not the direct writer's code.
std::optional<QByteArray> activityRecordTextThroughValueTree(const Activity& activity)
{
    return encodeJSONText(activity, false, DateRule::secondsSince2001);
}

Expected<Activity, DecodingError> readActivityRecordThroughValueTree(QByteArrayView utf8)
{
    return decodeJSONText<Activity>(utf8, DateRule::secondsSince2001);
}

} // namespace wexly

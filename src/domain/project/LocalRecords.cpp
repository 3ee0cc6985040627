// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/project/LocalRecords.h"

#include "domain/core/Uuid.h"
#include "domain/json/JSONTextWriter.h"
#include "domain/project/OrderedJSON.h"
#include "domain/session/SessionCoding.h"

namespace wexly {

bool decode(JSONDecoder& d, const JSONValue& json, SavedSession& out)
{
    JSONObjectReader r(d, json);
    r.required(u"session", out.session);
    r.required(u"turns", out.turns);
    return r.ok();
}

bool decode(JSONDecoder& d, const JSONValue& json, SessionsFile& out)
{
    JSONObjectReader r(d, json);
    r.required(u"format", out.format);
    r.optional(u"currentSessionID", out.currentSessionID);
    r.required(u"sessions", out.sessions);
    return r.ok();
}

bool decode(JSONDecoder& d, const JSONValue& json, SavedTour& out)
{
    JSONObjectReader r(d, json);
    r.required(u"key", out.key);
    r.required(u"date", out.date);
    r.required(u"tour", out.tour);
    return r.ok();
}

namespace {
template <typename T>
Expected<T, DecodingError> readRecord(QByteArrayView utf8)
{
    const std::optional<JSONValue> json = JSONValue::parse(utf8);
    if (!json)
        return unexpected(DecodingError::dataCorrupted({}, unreadableJSONText()));
    return decodeJSON<T>(*json, DateRule::secondsSince2001);
}

std::optional<QByteArray> arrayText(const QList<QByteArray>& elements)
{
    QByteArray text = "[";
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (i > 0)
            text += ',';
        text += elements[i];
    }
    return escapeSolidus(text + ']');
}
} // namespace

std::optional<QByteArray> sessionsFileText(const SessionsFile& file)
{
    JSONTextWriter out(false, true);
    bool ok = true;
    out.beginObject();
    out.key(QLatin1StringView("format"));
    out.number(file.format);
    if (file.currentSessionID) {
        out.key(QLatin1StringView("currentSessionID"));
        out.uuid(*file.currentSessionID);
    }
    out.key(QLatin1StringView("sessions"));
    out.beginArray();
    for (const SavedSession& saved : file.sessions) {
        out.beginObject();
        out.key(QLatin1StringView("session"));
        ok = write(out, saved.session) && ok;
        out.key(QLatin1StringView("turns"));
        out.beginArray();
        for (const ChatTurn& turn : saved.turns)
            ok = write(out, turn) && ok;
        out.endArray();
        out.endObject();
    }
    out.endArray();
    out.endObject();
    if (!ok)
        return std::nullopt;
    return out.take();
}

std::optional<QByteArray> savedToursText(const QList<SavedTour>& tours)
{
    QList<QByteArray> elements;
    for (const SavedTour& tour : tours) {
        OrderedJSON o;
        o.add(QLatin1StringView("key"), JSONValue(tour.key));
        o.add(QLatin1StringView("date"), JSONValue(tour.date.secondsSince2001));
        o.add(QLatin1StringView("tour"), JSONValue(tour.tour));
        const std::optional<QByteArray> text = o.text();
        if (!text)
            return std::nullopt;
        elements.append(*text);
    }
    return arrayText(elements);
}

std::optional<QByteArray> permissionsText(const QList<PermissionCategory>& categories)
{
    QList<QByteArray> elements;
    for (const PermissionCategory category : categories)
        elements.append('"' + toString(category).toLatin1() + '"');
    return arrayText(elements);
}

Expected<SessionsFile, DecodingError> readSessionsFile(QByteArrayView utf8)
{
    return readRecord<SessionsFile>(utf8);
}

Expected<QList<SavedTour>, DecodingError> readSavedTours(QByteArrayView utf8)
{
    return readRecord<QList<SavedTour>>(utf8);
}

Expected<QList<PermissionCategory>, DecodingError> readPermissions(QByteArrayView utf8)
{
    return readRecord<QList<PermissionCategory>>(utf8);
}

} // namespace wexly

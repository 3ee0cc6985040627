// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/project/LocalRecords.h"

#include "domain/core/Uuid.h"
#include "domain/json/JSONTextWriter.h"
#include "domain/project/OrderedJSON.h"
#include "domain/session/SessionCoding.h"

namespace wexly {

// Reads and writes the texts of saved sessions, tours and permission lists. Writing puts the keys
// out by hand in field order; reading strips a byte-order mark, parses, and runs the decode
// overloads with dates as seconds since 2001. The strict readers share one template and fail as a
// whole, while the sessions file also has a salvaging reader that tries the whole record first and
// then its pieces. A writer gives nullopt as soon as one value cannot be written, so a partial
// text is not handed out.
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
// A byte-order mark some editors write first.
QByteArrayView withoutMark(QByteArrayView utf8)
{
    // The result is a view into the caller's bytes, so those bytes must outlive it.
    return utf8.startsWith("\xEF\xBB\xBF") ? utf8.sliced(3) : utf8;
}

// The common path of the strict readers. Text that does not parse gives a dataCorrupted error with
// an empty path; a wrong shape gives whatever error the decoding of T reports.
template <typename T>
Expected<T, DecodingError> readRecord(QByteArrayView utf8)
{
    const std::optional<JSONValue> json = JSONValue::parse(withoutMark(utf8));
    if (!json)
        return unexpected(DecodingError::dataCorrupted({}, unreadableJSONText()));
    return decodeJSON<T>(*json, DateRule::secondsSince2001);
}

// Joins finished element texts, so an empty list gives "[]". The solidus escaping runs once, over
// the joined text; an element that already held "\/" would come out with two backslashes and mean
// something else.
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
    // Without a current session the key is left out, which the optional read in decode accepts.
    if (file.currentSessionID) {
        out.key(QLatin1StringView("currentSessionID"));
        out.uuid(*file.currentSessionID);
    }
    out.key(QLatin1StringView("sessions"));
    out.beginArray();
    for (const SavedSession& saved : file.sessions) {
        out.beginObject();
        out.key(QLatin1StringView("session"));
        // write() stands left of && so that it runs even after an earlier failure; the order "ok
        // && write(...)" would skip the value after its key. One failure keeps ok false to the
        // end.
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
        // OrderedJSON keeps key, date, tour in this order; a JSONValue object would sort them to
        // date, key, tour. A non-finite date or number in one tour makes the whole list fail.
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
    // The name goes between the quotes with no JSON escaping, so category names must stay plain
    // ASCII without quotes or backslashes.
    for (const PermissionCategory category : categories)
        elements.append('"' + toString(category).toLatin1() + '"');
    return arrayText(elements);
}

Expected<SessionsFile, DecodingError> readSessionsFile(QByteArrayView utf8)
{
    return readRecord<SessionsFile>(utf8);
}

// Salvages what the strict reader would refuse. Each session is decoded whole first; only when
// that fails is it taken apart into messages, remaining fields and turns.
Expected<SessionsFileParts, DecodingError> readSessionsFileParts(QByteArrayView utf8)
{
    const std::optional<JSONValue> json = JSONValue::parse(withoutMark(utf8));
    // list points into json, as do the later lookups, so json must stay alive and unchanged until
    // the function ends.
    const JSONValue* list = json && json->isObject() ? json->find(u"sessions") : nullptr;
    if (!list || !list->isArray())
        return unexpected(DecodingError::dataCorrupted({}, unreadableJSONText()));
    SessionsFileParts out;
    // A missing or non-numeric format keeps the default 1 instead of failing the file.
    if (const JSONValue* format = json->find(u"format"); format && format->isNumber())
        out.file.format = int(format->number());
    // An id that does not decode is dropped without raising setAside, which counts sessions and
    // messages only.
    if (const JSONValue* current = json->find(u"currentSessionID")) {
        if (auto id = decodeJSON<QUuid>(*current, DateRule::secondsSince2001))
            out.file.currentSessionID = *id;
    }
    for (const JSONValue& element : list->array()) {
        if (auto saved = decodeJSON<SavedSession>(element, DateRule::secondsSince2001)) {
            out.file.sessions.append(std::move(*saved));
            continue;
        }
        // The session without the messages that do not read, and its turns when they do.
        const JSONValue* session = element.isObject() ? element.find(u"session") : nullptr;
        const JSONValue* messages = session && session->isObject() ? session->find(u"messages") : nullptr;
        // With no message list there is nothing to take apart, so the whole session counts as one.
        if (!messages || !messages->isArray()) {
            ++out.setAside;
            continue;
        }
        QList<ChatMessage> read;
        for (const JSONValue& message : messages->array()) {
            if (auto one = decodeJSON<ChatMessage>(message, DateRule::secondsSince2001))
                read.append(std::move(*one));
            else
                ++out.setAside;
        }
        // The list is emptied in a copy so that a bad message cannot fail this second decode; it
        // now tests only the session's other fields.
        JSONObject bare = session->object();
        bare.insert(QStringLiteral("messages"), JSONValue(JSONArray()));
        auto rest = decodeJSON<Session>(JSONValue(std::move(bare)), DateRule::secondsSince2001);
        // Messages already read are dropped along with the session. With one unreadable message
        // and a bad session field, setAside rises by two.
        if (!rest) {
            ++out.setAside;
            continue;
        }
        SavedSession saved{std::move(*rest), {}};
        // The readable messages go back in, in their original order, in place of the emptied list.
        saved.session.messages = std::move(read);
        // Turns are all or nothing: one that does not decode leaves the session with no turns, and
        // this is not counted.
        if (const JSONValue* turns = element.find(u"turns")) {
            if (auto t = decodeJSON<QList<ChatTurn>>(*turns, DateRule::secondsSince2001))
                saved.turns = std::move(*t);
        }
        out.file.sessions.append(std::move(saved));
    }
    return out;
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

// SPDX-License-Identifier: GPL-3.0-or-later
// The stored form of an author, declared beside the value in core/Author.h.
#include "domain/core/Author.h"

#include "domain/json/JSONCoding.h"

namespace wexly {

// An author is stored as an object with exactly one of two keys, and the key tells which
// alternative the nested object holds. The result is assigned only once all fields of that
// alternative have been read.
bool decode(JSONDecoder& d, const JSONValue& json, Author& out)
{
    JSONObjectReader reader(d, json);
    if (!reader.ok())
        return false;
    const JSONValue* human = reader.value(u"human");
    const JSONValue* agent = reader.value(u"agent");
    // Refuses both keys together as well as neither. Only presence counts here: {"human": null}
    // passes and then fails in the nested reader.
    if ((human != nullptr) == (agent != nullptr))
        return d.fail(DecodingError::Kind::typeMismatch, QStringLiteral("Invalid number of keys found, expected one."));

    // Pushed before the nested reader exists, because its constructor may already record a failure
    // at the current path.
    d.push(human ? QStringLiteral("human") : QStringLiteral("agent"));
    JSONObjectReader nested(d, human ? *human : *agent);
    if (human) {
        Author::Human value;
        if (nested.required(u"name", value.name))
            out.value = std::move(value);
    } else {
        Author::Agent value;
        if (nested.required(u"sessionID", value.sessionID) && nested.required(u"name", value.name))
            out.value = std::move(value);
    }
    d.pop();
    return !d.failed();
}

JSONValue encode(const JSONEncoder& e, const Author& author)
{
    JSONObjectWriter inner(e);
    QString key;
    if (const auto* human = author.asHuman()) {
        key = QStringLiteral("human");
        inner.set(QStringLiteral("name"), human->name);
    } else {
        const auto* agent = author.asAgent();
        key = QStringLiteral("agent");
        inner.set(QStringLiteral("sessionID"), agent->sessionID);
        inner.set(QStringLiteral("name"), agent->name);
    }
    return JSONValue(JSONObject{{key, inner.finish()}});
}

} // namespace wexly

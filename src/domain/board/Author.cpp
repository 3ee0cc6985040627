// SPDX-License-Identifier: GPL-3.0-or-later
#include "Author.h"

#include "json/JSONCoding.h"

namespace wexly {

// Compares, hashes and codes an author, who is either a human with a name or an agent with a
// session id and a name. Names are compared by canonical equivalence and hashed to match, while
// session ids are compared with plain equality. In JSON the single outer key tells which of the
// two it is.
bool operator==(const Author& a, const Author& b)
{
    if (a.value.index() != b.value.index())
        return false;
    if (const auto* human = a.asHuman())
        return canonicallyEqual(human->name, b.asHuman()->name);
    const auto* agent = a.asAgent();
    return agent->sessionID == b.asAgent()->sessionID && canonicallyEqual(agent->name, b.asAgent()->name);
}

// Equal authors must hash alike, so names go through canonicalHash(); a plain string hash could
// separate two spellings that operator== treats as the same.
size_t qHash(const Author& author, size_t seed) noexcept
{
    seed = ::qHash(int(author.value.index()), seed);
    if (const auto* human = author.asHuman())
        return canonicalHash(human->name, seed);
    const auto* agent = author.asAgent();
    return canonicalHash(agent->name, ::qHash(agent->sessionID, seed));
}

bool decode(JSONDecoder& d, const JSONValue& json, Author& out)
{
    JSONObjectReader reader(d, json);
    if (!reader.ok())
        return false;
    const JSONValue* human = reader.value(u"human");
    const JSONValue* agent = reader.value(u"agent");
    // True when both keys are present or both are absent. Exactly one has to be there, as in
    // {"human":{"name":"A"}}.
    if ((human != nullptr) == (agent != nullptr))
        return d.fail(DecodingError::Kind::typeMismatch, QStringLiteral("Invalid number of keys found, expected one."));

    // Adds the key to the decoder's path while the nested object is read. The pop() below runs
    // after success and failure alike, so the path stays balanced for the caller.
    d.push(human ? QStringLiteral("human") : QStringLiteral("agent"));
    JSONObjectReader nested(d, human ? *human : *agent);
    if (human) {
        Author::Human value;
        if (nested.required(u"name", value.name))
            out.value = std::move(value);
    } else {
        Author::Agent value;
        // out is assigned only once both fields have been read, so a failure leaves the earlier
        // author in place.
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

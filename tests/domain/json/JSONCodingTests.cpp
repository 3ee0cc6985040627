// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/IdHash.h"
#include "domain/json/JSONCoding.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace json_coding_tests {

using namespace wexly;

namespace sample {

// Exercises the JSON coding layer through a sample record that has an enum, a date, optional
// fields, a list and a map keyed by id. The record's own decode and encode functions list its
// keys, and the library templates call them to go between records, JSON values and text. The tests
// start from one filled record, check that it survives a round trip, then damage one key at a time
// to see which error and path come back.
enum class Shade { light, dark };
QString toString(Shade s) { return s == Shade::light ? QStringLiteral("light") : QStringLiteral("dark"); }
// An unknown name returns false and leaves out untouched. The "grey" case below expects this to
// surface as dataCorrupted at the key "shade".
bool fromString(QStringView text, Shade& out)
{
    if (text == u"light")
        out = Shade::light;
    else if (text == u"dark")
        out = Shade::dark;
    else
        return false;
    return true;
}

struct Record {
    QUuid id;
    QString name;
    Date createdAt;
    Shade shade = Shade::light;
    std::optional<double> width;
    bool pinned = false;
    QList<int> sizes;
    IdMap<std::optional<QString>> notes;
    // Compares every member, so the round trip test notices a field that decode or encode forgets,
    // provided makeRecord() gives it a value other than its default.
    friend bool operator==(const Record&, const Record&) = default;
};

// Reads go on without a check after each one; the reader keeps track of failure and ok() reports
// it at the end. On failure out may be partly filled.
bool decode(wexly::JSONDecoder& d, const JSONValue& json, Record& out)
{
    JSONObjectReader r(d, json);
    r.required(u"id", out.id);
    r.required(u"name", out.name);
    r.required(u"createdAt", out.createdAt);
    r.required(u"shade", out.shade);
    r.optional(u"width", out.width);
    // Must stay optional, because encode leaves the key out when the value is false; the member's
    // default then restores it.
    r.optional(u"pinned", out.pinned);
    r.optional(u"sizes", out.sizes);
    r.optional(u"notes", out.notes);
    return r.ok();
}

JSONValue encode(const wexly::JSONEncoder& e, const Record& r)
{
    JSONObjectWriter w(e);
    w.set("id", r.id);
    w.set("name", r.name);
    w.set("createdAt", r.createdAt);
    w.set("shade", r.shade);
    // Without a width the key is left out rather than written as null; decode accepts either.
    w.setIfPresent("width", r.width);
    if (r.pinned)
        w.set("pinned", true);
    w.set("sizes", r.sizes);
    w.set("notes", r.notes);
    return w.finish();
}

} // namespace sample

namespace {

sample::Record makeRecord()
{
    sample::Record r;
    r.id = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));
    r.name = QStringLiteral("名前");
    // Counted in seconds from the start of 2001, so 86400 is 2001-01-02T00:00:00Z. A whole number
    // of seconds loses nothing under iso8601Seconds.
    r.createdAt = Date{86400};
    r.shade = sample::Shade::dark;
    r.width = 2.5;
    r.sizes = {1, 2};
    // An id with no text must come back as an entry holding nullopt, not vanish from the map.
    r.notes.insert(QUuid::fromString(QStringLiteral("AAAAAAAA-2222-3333-4444-555555555555")), std::nullopt);
    r.notes.insert(QUuid::fromString(QStringLiteral("BBBBBBBB-2222-3333-4444-555555555555")), QStringLiteral("x"));
    return r;
}

} // namespace

TEST(JSONCoding, RecordRoundTripsUnderBothDateRules)
{
    const sample::Record record = makeRecord();
    // Text must be decoded under the rule it was encoded with, so the same rule goes to both
    // calls.
    for (DateRule rule : {DateRule::iso8601Seconds, DateRule::secondsSince2001}) {
        const auto text = encodeJSONText(record, false, rule);
        ASSERT_TRUE(text.has_value());
        const auto back = decodeJSONText<sample::Record>(*text, rule);
        ASSERT_TRUE(back.hasValue()) << back.error().detail().toStdString();
        EXPECT_EQ(*back, record);
    }
    const QString text = QString::fromUtf8(*encodeJSONText(record, false));
    // Keys come out sorted: "createdAt" leads although encode sets "id" first. The default date
    // rule writes ISO 8601 text.
    EXPECT_TRUE(text.startsWith(QStringLiteral(R"({"createdAt":"2001-01-02T00:00:00Z","id":"11111111-2222)")))
        << text.toStdString();
    // Ids used as map keys are written in upper case and without braces, and a nullopt note
    // becomes null.
    EXPECT_TRUE(text.contains(QStringLiteral(R"("AAAAAAAA-2222-3333-4444-555555555555":null)")));
    EXPECT_FALSE(text.contains(QStringLiteral("pinned")));
}

TEST(JSONCoding, ErrorsNameTheKey)
{
    const JSONValue base = encodeJSON(makeRecord());
    // Copies the valid object, changes a single key and decodes the result, so any error stems
    // from that key. No value removes the key, while a default JSONValue sets it to null; the two
    // give different error kinds.
    auto with = [&](const QString& key, std::optional<JSONValue> value) {
        JSONObject object = base.object();
        if (value)
            object.insert(key, *value);
        else
            object.remove(key);
        return decodeJSON<sample::Record>(JSONValue(object));
    };
    struct Case {
        QString key;
        std::optional<JSONValue> value;
        DecodingError::Kind kind;
        // Runs from the outer key inwards, with array positions as text: in [1, 2.5] the second
        // element fails an int list, giving "sizes", "1". The number 1e12 fails there too, being
        // too large for int.
        QStringList path;
    };
    const Case cases[] = {
        {"name", std::nullopt, DecodingError::Kind::keyNotFound, {"name"}},
        {"name", JSONValue(), DecodingError::Kind::valueNotFound, {"name"}},
        {"name", JSONValue(3), DecodingError::Kind::typeMismatch, {"name"}},
        {"id", JSONValue("nope"), DecodingError::Kind::dataCorrupted, {"id"}},
        {"createdAt", JSONValue(5), DecodingError::Kind::typeMismatch, {"createdAt"}},
        {"shade", JSONValue("grey"), DecodingError::Kind::dataCorrupted, {"shade"}},
        {"sizes", JSONValue(JSONArray{1, 2.5}), DecodingError::Kind::dataCorrupted, {"sizes", "1"}},
        {"sizes", JSONValue(JSONArray{1, 1e12}), DecodingError::Kind::dataCorrupted, {"sizes", "1"}},
        {"width", JSONValue("2"), DecodingError::Kind::typeMismatch, {"width"}},
        {"notes", JSONValue(JSONObject{{"x", JSONValue()}}), DecodingError::Kind::dataCorrupted, {"notes", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        const auto result = with(c.key, c.value);
        ASSERT_FALSE(result.hasValue());
        EXPECT_EQ(result.error().kind, c.kind);
        EXPECT_EQ(result.error().codingPath, c.path);
        EXPECT_FALSE(result.error().message().isEmpty());
    }
    // Optional keys may be missing or null.
    EXPECT_TRUE(with("width", JSONValue()).hasValue());
    EXPECT_TRUE(with("pinned", std::nullopt).hasValue());
}

TEST(JSONCoding, UnreadableTextAndNonObjects)
{
    const auto broken = decodeJSONText<sample::Record>("{\"id\": ");
    ASSERT_FALSE(broken.hasValue());
    EXPECT_EQ(broken.error().message(), QStringLiteral("JSON として読めない値"));
    const auto array = decodeJSONText<sample::Record>("[]");
    ASSERT_FALSE(array.hasValue());
    // The text itself is valid JSON, so this is a type error and not a reading error.
    EXPECT_EQ(array.error().kind, DecodingError::Kind::typeMismatch);
}

TEST(JSONCoding, NonFiniteNumbersFailTheRecord)
{
    sample::Record record = makeRecord();
    // JSON has no way to write infinity. The whole encoding gives no text, rather than dropping
    // the width or writing null in its place.
    record.width = std::numeric_limits<double>::infinity();
    EXPECT_EQ(encodeJSONText(record, true), std::nullopt);
}

} // namespace json_coding_tests

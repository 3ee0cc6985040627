// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/json/JSONCoding.h"

#include "domain/core/Uuid.h"

#include <cmath>
#include <limits>

namespace wexly {

// The path is joined with dots, so a failure under cells, 3, name reads "cells.3.name: ..."; a
// failure at the top has no path and gives the description alone.
QString DecodingError::detail() const
{
    return codingPath.isEmpty() ? description : codingPath.join(u'.') + QStringLiteral(": ") + description;
}

// Spells out the entries from the outermost inwards. Key entries carry the index -1, so an index
// of zero or more marks an array position.
QStringList JSONDecoder::path() const
{
    QStringList path;
    path.reserve(m_path.size());
    for (const PathEntry& entry : m_path) {
        if (entry.index >= 0)
            path.append(QString::number(entry.index));
        else if (!entry.borrowed.isNull())
            path.append(entry.borrowed.toString());
        else
            path.append(entry.owned);
    }
    return path;
}

bool JSONDecoder::fail(DecodingError::Kind kind, QString description)
{
    // Only the first failure is kept. Its path is spelled out at once, because callers pop their
    // entries as they return and borrowed keys may not outlive that.
    if (!m_error)
        m_error = DecodingError{kind, path(), std::move(description)};
    return false;
}

bool JSONDecoder::typeMismatch(const char* expected)
{
    return fail(DecodingError::Kind::typeMismatch, QStringLiteral("%1 が必要な値です").arg(QString::fromUtf8(expected)));
}

bool decode(JSONDecoder& d, const JSONValue& json, QString& out)
{
    if (!json.isString())
        return d.typeMismatch("文字列");
    out = json.string();
    return true;
}

bool decode(JSONDecoder& d, const JSONValue& json, double& out)
{
    if (!json.isNumber())
        return d.typeMismatch("数値");
    out = json.number();
    return true;
}

bool decode(JSONDecoder& d, const JSONValue& json, qint64& out)
{
    if (!json.isNumber())
        return d.typeMismatch("整数");
    const double value = json.number();
    // 2^63 itself is out of range; every double below it converts exactly.
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0) || std::trunc(value) != value)
        return d.dataCorrupted(QStringLiteral("整数として読めない数値です"));
    out = qint64(value);
    return true;
}

bool decode(JSONDecoder& d, const JSONValue& json, int& out)
{
    // Goes through the 64-bit read to share its whole-number rule; 3000000000 passes there and is
    // refused by the narrower range below.
    qint64 wide = 0;
    if (!decode(d, json, wide))
        return false;
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        return d.dataCorrupted(QStringLiteral("整数として読めない数値です"));
    out = int(wide);
    return true;
}

bool decode(JSONDecoder& d, const JSONValue& json, bool& out)
{
    if (!json.isBool())
        return d.typeMismatch("真偽値");
    out = json.boolean();
    return true;
}

bool decode(JSONDecoder& d, const JSONValue& json, QUuid& out)
{
    if (!json.isString())
        return d.typeMismatch("文字列");
    const auto id = uuidFromString(json.string());
    if (!id)
        return d.dataCorrupted(QStringLiteral("UUID として読めない文字列です"));
    out = *id;
    return true;
}

// The decoder's rule alone picks the expected form, without trying the other: a number under the
// ISO rule is a type mismatch, not seconds.
bool decode(JSONDecoder& d, const JSONValue& json, Date& out)
{
    if (d.dateRule() == DateRule::secondsSince2001) {
        if (!json.isNumber())
            return d.typeMismatch("数値");
        out = Date{json.number()};
        return true;
    }
    if (!json.isString())
        return d.typeMismatch("文字列");
    const auto date = Date::fromISO8601(json.string());
    if (!date)
        return d.dataCorrupted(QStringLiteral("日付として読めない文字列です"));
    out = *date;
    return true;
}

bool decode(JSONDecoder&, const JSONValue& json, JSONValue& out)
{
    out = json;
    return true;
}

bool decode(JSONDecoder& d, const JSONValue& json, JSONObject& out)
{
    if (!json.isObject())
        return d.typeMismatch("オブジェクト");
    out = json.object();
    return true;
}

JSONValue encode(const JSONEncoder&, const QString& value) { return JSONValue(value); }
JSONValue encode(const JSONEncoder&, double value) { return JSONValue(value); }
JSONValue encode(const JSONEncoder&, int value) { return JSONValue(value); }
JSONValue encode(const JSONEncoder&, qint64 value) { return JSONValue(value); }
JSONValue encode(const JSONEncoder&, bool value) { return JSONValue(value); }
JSONValue encode(const JSONEncoder&, const QUuid& value) { return JSONValue(uuidString(value)); }
JSONValue encode(const JSONEncoder&, const JSONValue& value) { return value; }
JSONValue encode(const JSONEncoder&, const JSONObject& value) { return JSONValue(value); }

// Mirrors the decode above, so a document has to be read with the same rule it was written with.
JSONValue encode(const JSONEncoder& e, const Date& value)
{
    if (e.dateRule() == DateRule::secondsSince2001)
        return JSONValue(value.secondsSince2001);
    return JSONValue(value.iso8601());
}

// Gives map keys the same text as an encoded id value, since the map's decode reads each key back
// through the QUuid overload.
QString encodedKey(const QUuid& id)
{
    return uuidString(id);
}

// Keeps a pointer into the value, which must therefore outlive the reader. For anything but an
// object the pointer stays null and the failure is recorded, so later reads are skipped.
JSONObjectReader::JSONObjectReader(JSONDecoder& decoder, const JSONValue& json) : m_decoder(decoder)
{
    if (json.isObject())
        m_object = &json.object();
    else
        m_decoder.typeMismatch("オブジェクト");
}

// A null result means either an earlier failure or nothing to read; optional() tells the two apart
// by asking ok() afterwards.
const JSONValue* JSONObjectReader::present(QStringView key, bool required)
{
    if (!ok())
        return nullptr;
    const JSONValue* member = value(key);
    if (member && !member->isNull())
        return member;
    if (required) {
        // The key joins the path only for the report, so that the error names the member itself
        // and not just its parent object.
        m_decoder.push(key);
        if (member)
            m_decoder.fail(DecodingError::Kind::valueNotFound, QStringLiteral("値が null です"));
        else
            m_decoder.fail(DecodingError::Kind::keyNotFound, QStringLiteral("「%1」がありません").arg(key));
        m_decoder.pop();
    }
    return nullptr;
}

// Meant for a check made after a field was read, when its key has already left the path. Returning
// false lets the caller return the call directly.
bool JSONObjectReader::dataCorruptedAt(QStringView key, QString description)
{
    m_decoder.push(key);
    m_decoder.dataCorrupted(std::move(description));
    m_decoder.pop();
    return false;
}

} // namespace wexly

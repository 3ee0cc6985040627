// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/Preferences.h"

#include "domain/core/NumberText.h"
#include "services/platform/FilePreferences.h"

#include <QtCore/QStandardPaths>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>

namespace wexly {

// Builds typed reads and writes on a few JSON-valued operations that each store implements,
// chiefly object(), setObject() and dictionaryRepresentation(). The plain boolean and number
// getters convert what they find and give false or 0 otherwise, while the optional ones can answer
// that there is no usable value. standard() hands out the store given to setStandard(), else a
// file-backed one made on first use. The in-memory store keeps named domains and looks in its own
// before the registered defaults.
Preferences::~Preferences() = default;

namespace {

bool isSpace(QChar c)
{
    return c.isSpace();
}

// The longest prefix (after white space) that is a decimal number literal.
double leadingDouble(QStringView text)
{
    // " -1.5e3km" skips the space, takes "-1.5e3" and gives -1500; "abc" gives 0.
    qsizetype at = 0;
    while (at < text.size() && isSpace(text[at]))
        ++at;
    const qsizetype start = at;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
        ++at;
    // Counts digits on both sides of the point, so a lone sign or "." is told from a number.
    qsizetype digits = 0;
    // isDigit() also accepts other scripts' digits; the limit of 128 keeps to ASCII.
    while (at < text.size() && text[at].isDigit() && text[at].unicode() < 128)
        ++at, ++digits;
    if (at < text.size() && text[at] == u'.') {
        ++at;
        while (at < text.size() && text[at].unicode() >= '0' && text[at].unicode() <= '9')
            ++at, ++digits;
    }
    if (digits == 0)
        return 0;
    // The exponent counts only if a digit follows it: "2e+" and "2em" both end after the 2.
    qsizetype end = at;
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        qsizetype exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == u'+' || text[exponent] == u'-'))
            ++exponent;
        const qsizetype firstDigit = exponent;
        while (exponent < text.size() && text[exponent].unicode() >= '0' && text[exponent].unicode() <= '9')
            ++exponent;
        if (exponent > firstDigit)
            end = exponent;
    }
    QStringView literal = text.sliced(start, end - start);
    if (literal.startsWith(u'+'))
        literal = literal.sliced(1);
    const auto value = doubleFromText(literal);
    // Text that does not convert, or converts to infinity, reads as 0.
    return value && std::isfinite(*value) ? *value : 0;
}

// Stops at the first character that is not a digit: "12.9" gives 12 and "1e3" gives 1, where
// leadingDouble() reads 1000.
qint64 leadingInteger(QStringView text)
{
    qsizetype at = 0;
    while (at < text.size() && isSpace(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
        negative = text[at++] == u'-';
    qint64 value = 0;
    constexpr qint64 limit = std::numeric_limits<qint64>::max();
    for (; at < text.size() && text[at].unicode() >= '0' && text[at].unicode() <= '9'; ++at) {
        const int digit = text[at].unicode() - '0';
        // Tested before multiplying, since signed overflow is undefined. After 922337203685477580
        // a 7 still fits and an 8 saturates; with a minus sign that 8 gives exactly the minimum.
        if (value > (limit - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min() : limit;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

qint64 integerFromDouble(double value)
{
    // NaN would pass both range checks below and reach a cast that is undefined for it.
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; anything at or beyond it saturates.
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    // Drops the fraction towards zero: -2.9 becomes -2.
    return qint64(value);
}

} // namespace

// Keys without the prefix are passed over, not taken as the end, so the walk does not depend on
// key order. It stops at the first match for which `visit` returns false.
void Preferences::forEachKey(QStringView prefix,
                             const std::function<bool(const QString& key, const JSONValue& value)>& visit) const
{
    for (const auto& [key, value] : dictionaryRepresentation()) {
        if (key.startsWith(prefix) && !visit(key, value))
            return;
    }
}

// For text, the first character after spaces, one sign and zeros decides: "007" and "yes" are
// true, "no" is false, and "0.5" is false because the point is what remains.
bool Preferences::readsAsTrue(const JSONValue& value)
{
    switch (value.kind()) {
    case JSONValue::Kind::boolean:
        return value.boolean();
    case JSONValue::Kind::number:
        return value.number() != 0;
    case JSONValue::Kind::string: {
        const QString& text = value.string();
        qsizetype at = 0;
        while (at < text.size() && isSpace(text[at]))
            ++at;
        if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
            ++at;
        while (at < text.size() && text[at] == u'0')
            ++at;
        // Nothing but spaces, a sign and zeros, or no text at all; leaving here also keeps the
        // index below in range.
        if (at == text.size())
            return false;
        const char16_t c = text[at].unicode();
        return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
    }
    default:
        return false;
    }
}

double Preferences::readsAsDouble(const JSONValue& value)
{
    switch (value.kind()) {
    case JSONValue::Kind::boolean:
        return value.boolean() ? 1 : 0;
    case JSONValue::Kind::number:
        return value.number();
    case JSONValue::Kind::string:
        return leadingDouble(value.string());
    default:
        return 0;
    }
}

// Text is read digit by digit and not through a double, which would round integers beyond 2^53.
qint64 Preferences::readsAsInteger(const JSONValue& value)
{
    switch (value.kind()) {
    case JSONValue::Kind::boolean:
        return value.boolean() ? 1 : 0;
    case JSONValue::Kind::number:
        return integerFromDouble(value.number());
    case JSONValue::Kind::string:
        return leadingInteger(value.string());
    default:
        return 0;
    }
}

// Tells a stored false from a missing value, which boolValue() does not. No conversion takes
// place: a stored number 1 gives nothing here but true there.
std::optional<bool> Preferences::storedBool(const QString& key) const
{
    const auto value = object(key);
    if (!value || !value->isBool())
        return std::nullopt;
    return value->boolean();
}

bool Preferences::boolValue(const QString& key) const
{
    const auto value = object(key);
    return value && readsAsTrue(*value);
}

double Preferences::doubleValue(const QString& key) const
{
    const auto value = object(key);
    return value ? readsAsDouble(*value) : 0;
}

qint64 Preferences::integerValue(const QString& key) const
{
    const auto value = object(key);
    return value ? readsAsInteger(*value) : 0;
}

// Booleans become "1" or "0", which the number getters read back alike. Null, arrays and objects
// give nothing, as does a number that textFromDouble() has no text for.
std::optional<QString> Preferences::stringValue(const QString& key) const
{
    const auto value = object(key);
    if (!value)
        return std::nullopt;
    switch (value->kind()) {
    case JSONValue::Kind::string:
        return value->string();
    case JSONValue::Kind::boolean:
        return value->boolean() ? QStringLiteral("1") : QStringLiteral("0");
    case JSONValue::Kind::number:
        if (const auto text = textFromDouble(value->number()))
            return QString::fromLatin1(*text);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// All or nothing: one element that is not a string discards the whole list, so ["a", 1] gives
// nothing. An empty array gives an empty list.
std::optional<QStringList> Preferences::stringArray(const QString& key) const
{
    const auto value = object(key);
    if (!value || !value->isArray())
        return std::nullopt;
    QStringList list;
    list.reserve(value->array().size());
    for (const JSONValue& element : value->array()) {
        if (!element.isString())
            return std::nullopt;
        list.append(element.string());
    }
    return list;
}

void Preferences::setStringArray(const QString& key, const QStringList& value)
{
    JSONArray array;
    array.reserve(value.size());
    for (const QString& text : value)
        array.append(JSONValue(text));
    setObject(key, JSONValue(std::move(array)));
}

namespace {
// Borrowed, not owned: a store set here must stay alive as long as callers may use it.
std::atomic<Preferences*> standardPreferences{nullptr};
}

Preferences& Preferences::standard()
{
    // Acquire pairs with the release in setStandard(), so a thread that sees the pointer also sees
    // the finished object.
    if (Preferences* preferences = standardPreferences.load(std::memory_order_acquire))
        return *preferences;
    // Made on first use, after the application object has its names, and never destroyed: a
    // write while the statics go would use file locks and a clock already gone. What is
    // pending is written at quit and by the program's own flush as it ends.
    static FilePreferences* fileStore = nullptr;
    static std::once_flag once;
    // Threads that arrive together wait here until the one store is made.
    std::call_once(once, [] {
        fileStore = new FilePreferences(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
                                        AppIdentity::bundleIdentifier());
    });
    return *fileStore;
}

void Preferences::setStandard(Preferences* preferences)
{
    standardPreferences.store(preferences, std::memory_order_release);
}

MemoryPreferences::MemoryPreferences(QString domainName) : m_domainName(std::move(domainName)) {}

std::optional<JSONValue> MemoryPreferences::object(const QString& key) const
{
    const auto own = m_domains.constFind(m_domainName);
    if (own != m_domains.cend()) {
        if (const JSONValue* value = own->find(key))
            return *value;
    }
    // Reached when the own domain lacks the key, so a removed key reads as its default again.
    return m_defaults.value(key);
}

void MemoryPreferences::setObject(const QString& key, const JSONValue& value)
{
    m_domains[m_domainName].insert(key, value);
    ++m_writeCount;
}

void MemoryPreferences::removeObject(const QString& key)
{
    m_domains[m_domainName].remove(key);
    // Counts calls, not changes: removing a key that was not there adds one too.
    ++m_writeCount;
}

// Adds to the defaults registered earlier instead of replacing the set, and does not count as a
// write.
void MemoryPreferences::registerDefaults(const JSONObject& defaults)
{
    for (const auto& [key, value] : defaults)
        m_defaults.insert(key, value);
}

JSONObject MemoryPreferences::dictionaryRepresentation() const
{
    // Defaults go in first so that the domain's own values replace them, the same precedence as in
    // object().
    JSONObject all = m_defaults;
    for (const auto& [key, value] : m_domains.value(m_domainName))
        all.insert(key, value);
    return all;
}

std::optional<JSONObject> MemoryPreferences::persistentDomain(const QString& name) const
{
    const auto found = m_domains.constFind(name);
    if (found == m_domains.cend())
        return std::nullopt;
    return *found;
}

// Leaves the defaults out, unlike object(), so it tells a value that was set from one merely
// registered.
std::optional<JSONValue> MemoryPreferences::persistentObject(const QString& key) const
{
    return m_domains.value(m_domainName).value(key);
}

void MemoryPreferences::setPersistentDomain(const JSONObject& values, const QString& name)
{
    // Replaces the whole domain: keys missing from `values` are gone. Under the store's own name
    // this changes what object() reads.
    m_domains.insert(name, values);
    ++m_writeCount;
}

} // namespace wexly

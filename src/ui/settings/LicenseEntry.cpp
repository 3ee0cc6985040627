// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/LicenseEntry.h"

#include "domain/json/JSONValue.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

namespace wexly {

namespace {

// Function-local static, built on first use; returned by reference so setResourcePath() can assign
// through it.
QString& pathOverride()
{
    static QString path;
    return path;
}

// The list is a few hundred kilobytes; anything far larger is not ours.
constexpr qint64 maximumBytes = 64 * 1024 * 1024;

} // namespace

// Takes in the same six fields the defaulted operator== compares, so equal entries hash alike.
size_t qHash(const LicenseEntry& e, size_t seed)
{
    return qHashMulti(seed, e.group, e.name, e.version, e.license, e.url, e.text);
}

QList<LicenseEntry::Group> LicenseEntry::groups(const QList<LicenseEntry>& entries)
{
    QList<Group> out;
    for (const LicenseEntry& entry : entries) {
        // Looks through all groups so far, not just the last, so entries of a group need not be
        // adjacent: groups A, B, A give A with two entries, then B with one.
        auto it = std::find_if(out.begin(), out.end(), [&](const Group& g) { return g.name == entry.group; });
        if (it == out.end())
            out.append({entry.group, {entry}});
        else
            it->entries.append(entry);
    }
    return out;
}

std::optional<QList<LicenseEntry>> LicenseEntry::decode(const QByteArray& json)
{
    const std::optional<JSONValue> parsed = JSONValue::parse(QByteArrayView(json));
    if (!parsed || !parsed->isArray())
        return std::nullopt;
    QList<LicenseEntry> out;
    out.reserve(parsed->array().size());
    for (const JSONValue& element : parsed->array()) {
        if (!element.isObject())
            return std::nullopt;
        LicenseEntry entry;
        // Built anew for each element, because the pointers lead into this round's entry.
        const struct {
            const char16_t* key;
            QString* field;
        } members[] = {
            {u"group", &entry.group}, {u"name", &entry.name}, {u"version", &entry.version},
            {u"license", &entry.license}, {u"url", &entry.url}, {u"text", &entry.text},
        };
        for (const auto& m : members) {
            // One missing or non-string member rejects the whole list; an empty string passes, and
            // members beyond the six are never looked up.
            const JSONValue* value = element.find(QStringView(m.key));
            if (!value || !value->isString())
                return std::nullopt;
            *m.field = value->string();
        }
        out.append(std::move(entry));
    }
    return out;
}

QString LicenseEntry::resourcePath()
{
    if (!pathOverride().isEmpty())
        return pathOverride();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Licenses.json");
}

void LicenseEntry::setResourcePath(const QString& path) { pathOverride() = path; }

QList<LicenseEntry> LicenseEntry::load() { return load(resourcePath()); }

QList<LicenseEntry> LicenseEntry::load(const QString& path)
{
    QFile file(path);
    // Checked before reading, so an oversized file gives an empty list instead of a truncated one.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumBytes)
        return {};
    // A failed decode becomes an empty list here, so callers cannot tell it from an empty array.
    return decode(file.read(maximumBytes)).value_or(QList<LicenseEntry>());
}

} // namespace wexly

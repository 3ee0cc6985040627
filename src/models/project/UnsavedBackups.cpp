// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/UnsavedBackups.h"

#include "domain/core/Sha256.h"
#include "domain/json/JSONValue.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/SafeFile.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

#include <algorithm>

namespace wexly {

UnsavedBackups::UnsavedBackups(const QString& projectRoot)
{
    // Beside the per-project local stores, so a test's private store root holds both.
    const std::optional<QString> override = ProjectLocalStore::rootOverride();
    const QString base = override ? *override + QStringLiteral("/Backups")
                                  : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                        QStringLiteral("/Tessary/Backups");
    const QString absolute = QDir::isAbsolutePath(projectRoot) ? projectRoot : QDir::currentPath() + u'/' + projectRoot;
    m_directory = base + u'/' + sha256Hex(QDir::cleanPath(absolute).toUtf8());
}

QString UnsavedBackups::fileURL(const QString& path) const
{
    return m_directory + u'/' + sha256Hex(path.toUtf8()) + QStringLiteral(".json");
}

void UnsavedBackups::write(const Entry& entry) const
{
    JSONObject object;
    object.insert(QStringLiteral("path"), JSONValue(entry.path));
    object.insert(QStringLiteral("text"), JSONValue(entry.text));
    if (entry.base)
        object.insert(QStringLiteral("base"), JSONValue(*entry.base));
    object.insert(QStringLiteral("date"), JSONValue(entry.date.secondsSince2001));
    if (const std::optional<QByteArray> bytes = JSONValue(object).encoded())
        (void)ProjectLocalStore::write(*bytes, fileURL(entry.path), SafeFile::takeTicket());
}

void UnsavedBackups::remove(const QString& path) const
{
    QFile::remove(fileURL(path));
}

void UnsavedBackups::removeAll() const
{
    QDir(m_directory).removeRecursively();
}

QList<UnsavedBackups::Entry> UnsavedBackups::load() const
{
    QList<Entry> entries;
    const QStringList names = QDir(m_directory).entryList({QStringLiteral("*.json")}, QDir::Files);
    for (const QString& name : names) {
        const std::optional<QByteArray> bytes = SafeFile::readRegular(m_directory + u'/' + name, 64 << 20);
        if (!bytes)
            continue;
        const std::optional<JSONValue> value = JSONValue::parse(QByteArrayView(*bytes));
        if (!value || !value->isObject())
            continue;
        const JSONObject& object = value->object();
        const JSONValue* path = object.find(u"path");
        const JSONValue* text = object.find(u"text");
        const JSONValue* base = object.find(u"base");
        const JSONValue* date = object.find(u"date");
        if (!path || !path->isString() || path->string().isEmpty() || !text || !text->isString() || !date ||
            !date->isNumber() || (base && !base->isString()))
            continue;
        entries.append(Entry{path->string(), text->string(),
                             base ? std::optional<QString>(base->string()) : std::nullopt, Date{date->number()}});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.date.secondsSince2001 < b.date.secondsSince2001;
    });
    return entries;
}

} // namespace wexly

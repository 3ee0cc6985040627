// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/UnsavedBackups.h"

#include "domain/core/Sha256.h"
#include "domain/json/JSONValue.h"
#include "services/platform/PrivateFolder.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/ProjectPaths.h"
#include "services/project/SafeFile.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace wexly {

// Keeps each unsaved editor text as a JSON file named by the SHA-256 of its tab path, in a folder
// named by the SHA-256 of the project's root. Both names are derived the same way for writing,
// removing and loading, so a second write for a path lands on the same file. A hash cannot be
// turned back into a path, so load() takes the path from inside the JSON and checks it before use.
UnsavedBackups::UnsavedBackups(const QString& projectRoot) : m_root(projectRoot)
{
    // Beside the per-project local stores, so a test's private store root holds both.
    const std::optional<QString> override = ProjectLocalStore::rootOverride();
    m_base = override ? *override + QStringLiteral("/Backups")
                      : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                            QStringLiteral("/Tessary/Backups");
    // The hash depends on the exact spelling, so the root is made absolute and cleaned first:
    // "/a/b/" and "/a/./b" both become "/a/b" and share one folder. Links in the root are not
    // resolved.
    const QString absolute = QDir::isAbsolutePath(projectRoot) ? projectRoot : QDir::currentPath() + u'/' + projectRoot;
    m_name = sha256Hex(QDir::cleanPath(absolute).toUtf8());
}

// The name has 69 characters however long the path is, and the path's slashes cannot reach the
// file system.
QString UnsavedBackups::fileName(const QString& path) const
{
    return sha256Hex(path.toUtf8()) + QStringLiteral(".json");
}

void UnsavedBackups::write(const Entry& entry) const
{
    JSONObject object;
    object.insert(QStringLiteral("path"), JSONValue(entry.path));
    object.insert(QStringLiteral("text"), JSONValue(entry.text));
    // A missing base is left out rather than written as null, because load() reads an absent key
    // as no base but rejects an entry whose base is not a string.
    if (entry.base)
        object.insert(QStringLiteral("base"), JSONValue(*entry.base));
    object.insert(QStringLiteral("date"), JSONValue(entry.date.secondsSince2001));
    if (const std::optional<QByteArray> bytes = JSONValue(object).encoded())
        (void)ProjectLocalStore::write(*bytes, m_base, m_name + u'/' + fileName(entry.path), SafeFile::takeTicket());
}

void UnsavedBackups::remove(const QString& path) const
{
    // The file is deleted relative to the opened folder, so the folder's path is not looked up a
    // second time.
    if (const auto folder = SafeFile::openFolder(m_base, {m_name}))
        ::unlinkat(folder->get(), QFile::encodeName(fileName(path)).constData(), 0);
}

void UnsavedBackups::removeAll() const
{
    // Nothing is followed: a link in the folder's place goes itself, never what it names.
    PrivateFolder::removeTree(directory());
}

QList<UnsavedBackups::Entry> UnsavedBackups::load() const
{
    QList<Entry> entries;
    const auto folder = SafeFile::openFolder(m_base, {m_name});
    if (!folder)
        return entries;
    QStringList names;
    // The listing gets a descriptor of its own: fdopendir() takes it over and closedir() closes
    // it, while the folder's descriptor must stay open for the reads below.
    const int listing = ::openat(folder->get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    // When fdopendir() fails it has not taken the descriptor over, so it is closed here.
    if (!dir && listing >= 0)
        ::close(listing);
    if (dir) {
        while (const dirent* found = ::readdir(dir)) {
            const QString name = QFile::decodeName(found->d_name);
            if (name.endsWith(QStringLiteral(".json")) && !SafeFile::isTemporaryName(name))
                names.append(name);
        }
        ::closedir(dir);
    }
    for (const QString& name : std::as_const(names)) {
        const auto bytes = SafeFile::readAt(folder->get(), name, maximumBytes);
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
        // Path, text and date are required and base is optional. A file that fails a check costs
        // only its own entry.
        if (!path || !path->isString() || path->string().isEmpty() || !text || !text->isString() || !date ||
            !date->isNumber() || (base && !base->isString()))
            continue;
        // A tab of the project has a path inside it; only a file opened from outside has an
        // absolute one.
        if (SafeFile::holdsNul(path->string()) ||
            (!path->string().startsWith(u'/') && !ProjectPaths::contained(path->string(), m_root)))
            continue;
        entries.append(Entry{path->string(), text->string(),
                             base ? std::optional<QString>(base->string()) : std::nullopt, Date{date->number()}});
    }
    // The sort is stable, so backups with equal dates stay in the order in which the folder listed
    // them.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.date.secondsSince2001 < b.date.secondsSince2001;
    });
    return entries;
}

} // namespace wexly

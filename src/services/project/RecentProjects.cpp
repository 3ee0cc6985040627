// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/RecentProjects.h"

#include "services/platform/Preferences.h"
#include "services/platform/TestRun.h"
#include "services/project/FileTree.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSet>

namespace wexly::RecentProjects {

namespace {
// Keeps the recent projects as one JSON string under a single preference key, newest first.
// Changes load the whole list, edit it and save it again, and paths are compared in canonical
// form, so two spellings of one folder count as one project.
const QString key = QStringLiteral("recentProjects");

void save(Preferences& preferences, const QList<RecentProject>& list)
{
    // The date rule must stay the same as in load, or stored dates would be read back wrongly.
    const std::optional<QByteArray> text = encode(JSONEncoder(DateRule::secondsSince2001), list).encoded(false);
    if (text)
        preferences.setObject(key, JSONValue(QString::fromUtf8(*text)));
}
} // namespace

bool exists(const RecentProject& entry)
{
    return QFileInfo(entry.path).isDir();
}

bool isRecording()
{
    // Decided once, at the first call, and kept for the life of the process.
    static const bool recording = !TestRun::isRunning();
    return recording;
}

QList<RecentProject> dedupe(const QList<RecentProject>& list)
{
    QSet<QString> seen;
    QList<RecentProject> kept;
    for (const RecentProject& entry : list) {
        const QString canonical = FileTree::canonicalPath(entry.path);
        if (seen.contains(canonical))
            continue;
        seen.insert(canonical);
        kept.append(entry);
    }
    return kept;
}

QList<RecentProject> load(const Preferences& preferences)
{
    // A missing value, one that is no string and text that does not parse all give an empty list.
    const std::optional<JSONValue> stored = preferences.object(key);
    if (!stored || !stored->isString())
        return {};
    const std::optional<JSONValue> json = JSONValue::parse(stored->string());
    if (!json)
        return {};
    auto list = decodeJSON<QList<RecentProject>>(*json, DateRule::secondsSince2001);
    return list ? dedupe(*list) : QList<RecentProject>();
}

void touch(Preferences& preferences, const Project& project, const std::optional<QString>& boardName)
{
    if (isRecording())
        record(preferences, project, boardName, Date::now());
}

void record(Preferences& preferences, const Project& project, const std::optional<QString>& boardName, const Date& now)
{
    const QString canonical = FileTree::canonicalPath(project.rootURL);
    QList<RecentProject> list = load(preferences);
    list.removeIf([&](const RecentProject& entry) { return FileTree::canonicalPath(entry.path) == canonical; });
    list.prepend({canonical, now, boardName});
    QList<RecentProject> existing;
    QList<RecentProject> vanished;
    // The two groups have separate limits: 14 existing and 5 vanished folders leave 12 and 4.
    // Order is kept within each group, so the oldest entries drop out, and vanished folders go
    // behind the existing ones.
    for (const RecentProject& entry : list) {
        if (exists(entry)) {
            if (existing.size() < maximumExisting)
                existing.append(entry);
        } else if (vanished.size() < maximumVanished) {
            vanished.append(entry);
        }
    }
    save(preferences, existing + vanished);
}

void remove(Preferences& preferences, const QString& path)
{
    const QString canonical = FileTree::canonicalPath(path);
    QList<RecentProject> list = load(preferences);
    list.removeIf([&](const RecentProject& entry) { return FileTree::canonicalPath(entry.path) == canonical; });
    save(preferences, list);
}

} // namespace wexly::RecentProjects

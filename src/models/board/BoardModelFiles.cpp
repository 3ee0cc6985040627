// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelFiles.h"

#include "models/board/BoardModel.h"

#include "domain/board/BoardLookup.h"
#include "domain/slides/BoardSlides.h"
#include "models/board/BoardModelHost.h"
#include "services/localization/UIText.h"
#include "services/project/ProjectFiles.h"
#include "services/project/ProjectPaths.h"
#include "services/project/SafeFile.h"

#include <cerrno>
#include <cstring>

namespace wexly {

namespace {

// Attaches project files to plain frames and writes agents' file changes into the project.
// Attaching and detaching both read the current list through files(), build the whole new list and
// send it to the model as one update of the node's "files" value. Writing a file takes a separate
// path: the containment check, then the host's writer, and a resolve and write here when the host
// leaves it. Failures on that path come back as message strings, and no notice is shown here.
QString lastComponent(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

QString outside(const QString& path) { return OutsideProject{path}.message(); }

} // namespace

QString OutsideProject::message() const
{
    return UIText::l(QStringLiteral("%@ はプロジェクトの外を指しています（シンボリックリンク）。読み書きできません"), {path});
}

// An id that names no node gives false, so attachFiles() needs no lookup of its own before it
// asks.
bool acceptsFiles(const BoardModel& model, const QUuid& id)
{
    const BoardNode* node = model.board().node(id);
    return node && node->kind == NodeKind::frame && !node->preset() && !node->role() && !isDeck(*node) &&
           !slideSize(*node);
}

QStringList files(const BoardModel& model, const QUuid& id)
{
    const BoardNode* node = model.board().node(id);
    return node ? attachedFiles(*node) : QStringList{};
}

void attachFiles(BoardModel& model, const QStringList& paths, const QUuid& id)
{
    if (!acceptsFiles(model, id))
        return;
    // With a.txt attached, passing a.txt and b.txt adds just b.txt. The summary then names that
    // one file, while two or more new ones are given as a number.
    const QStringList attached = files(model, id);
    QStringList added;
    for (const QString& path : paths) {
        if (!attached.contains(path))
            added.append(path);
    }
    if (added.isEmpty())
        return;
    // The update carries the full list, old paths first, not just the additions.
    JSONArray all;
    for (const QString& path : attached + added)
        all.append(path);
    const QString summary = added.size() == 1
                                ? UIText::l(QStringLiteral("「%@」を付ける"), {lastComponent(added.first())})
                                : UIText::l(QStringLiteral("ファイルを %lld 件付ける"), {qint64(added.size())});
    model.act({BoardCommand::update(id, JSONObject{{QStringLiteral("files"), all}})}, summary);
}

void detachFile(BoardModel& model, const QString& path, const QUuid& id)
{
    // Drops every entry equal to the path. acceptsFiles() is not asked, so a file can still be
    // taken off a frame that has since become a slide or a preset.
    JSONArray remaining;
    for (const QString& attached : files(model, id)) {
        if (attached != path)
            remaining.append(attached);
    }
    // When the last file goes, the value sent is null and not an empty array.
    model.act({BoardCommand::update(id, JSONObject{{QStringLiteral("files"),
                                                   remaining.isEmpty() ? JSONValue() : JSONValue(remaining)}})},
              UIText::l(QStringLiteral("「%@」を外す"), {lastComponent(path)}));
}

Expected<void, QString> writeProjectFile(BoardModel& model, const FileChange& change)
{
    const QString& root = model.projectRoot();
    // Comes before the host is asked, so a path that fails this check never reaches fileWriter().
    if (!ProjectPaths::contained(change.path, root))
        return unexpected(outside(change.path));
    // The outer optional says whether the host took the write, the inner value how it went. None
    // falls through to the write below; a failure from the host is returned as it is and not tried
    // again here.
    if (std::optional<Expected<void, QString>> written = model.host().fileWriter(change))
        return std::move(*written);

    // Every link on the way is followed only to where it leads, and only inside the project;
    // the resolved path is then walked without following links, making missing folders one
    // level at a time, so a folder swapped for a link meanwhile stops the write. A link as the
    // file itself is written at its target, never through it.
    const std::optional<ProjectFiles::Place> place = ProjectFiles::resolve(root, change.path);
    if (!place)
        return unexpected(outside(change.path));
    const auto written = ProjectFiles::write(*place, change.after.toUtf8(), SafeFile::umaskMode, true);
    if (written)
        return {};
    const ProjectFiles::WriteError& error = written.error();
    switch (error.kind) {
    case ProjectFiles::WriteError::Kind::outside:
        return unexpected(outside(change.path));
    case ProjectFiles::WriteError::Kind::notFolder:
        return unexpected(QStringLiteral("フォルダではありません: ") + error.path);
    case ProjectFiles::WriteError::Kind::isFolder:
        return unexpected(QStringLiteral("フォルダには書けません: ") + change.path);
    case ProjectFiles::WriteError::Kind::failed:
        // Leaves the switch because the message depends on which path failed.
        break;
    }
    // A failure at some other path than the target names that path with the system's reason. One
    // at the target itself gives the general message with the path as the change spells it.
    if (error.path != place->path())
        return unexpected(QString::fromLocal8Bit(std::strerror(error.code)) + QStringLiteral(": ") + error.path);
    return unexpected(QStringLiteral("書き込めませんでした: ") + change.path);
}

} // namespace wexly

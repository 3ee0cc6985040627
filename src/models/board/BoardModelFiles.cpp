// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelFiles.h"

#include "models/board/BoardModel.h"

#include "domain/board/BoardLookup.h"
#include "domain/slides/BoardSlides.h"
#include "services/localization/UIText.h"
#include "services/project/ProjectPaths.h"
#include "services/project/SafeFile.h"

#include <QtCore/QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace wexly {

namespace {

QString lastComponent(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

QString outside(const QString& path) { return OutsideProject{path}.message(); }

enum class Entry { missing, folder, other };

Entry lookAt(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return Entry::missing;
    return S_ISDIR(info.st_mode) ? Entry::folder : Entry::other;
}

} // namespace

QString OutsideProject::message() const
{
    return UIText::l(QStringLiteral("%@ はプロジェクトの外を指しています（シンボリックリンク）。読み書きできません"), {path});
}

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
    const QStringList attached = files(model, id);
    QStringList added;
    for (const QString& path : paths) {
        if (!attached.contains(path))
            added.append(path);
    }
    if (added.isEmpty())
        return;
    JSONArray all;
    for (const QString& path : attached + added)
        all.append(path);
    const QString summary = added.size() == 1
                                ? QStringLiteral("「") + lastComponent(added.first()) + QStringLiteral("」を付ける")
                                : QStringLiteral("ファイルを ") + QString::number(added.size()) + QStringLiteral(" 件付ける");
    model.act({BoardCommand::update(id, JSONObject{{QStringLiteral("files"), all}})}, summary);
}

void detachFile(BoardModel& model, const QString& path, const QUuid& id)
{
    JSONArray remaining;
    for (const QString& attached : files(model, id)) {
        if (attached != path)
            remaining.append(attached);
    }
    model.act({BoardCommand::update(id, JSONObject{{QStringLiteral("files"),
                                                   remaining.isEmpty() ? JSONValue() : JSONValue(remaining)}})},
              QStringLiteral("「") + lastComponent(path) + QStringLiteral("」を外す"));
}

Expected<void, QString> writeProjectFile(BoardModel& model, const FileChange& change)
{
    const QString& root = model.projectRoot();
    if (!ProjectPaths::contained(change.path, root))
        return unexpected(outside(change.path));
    if (model.fileWriter)
        return model.fileWriter(change);

    // Every folder on the way is resolved, and made one level at a time when missing, and
    // each is checked to lie inside the project before anything is written through it.
    const std::optional<QString> realRoot = ProjectPaths::resolved(root);
    if (!realRoot)
        return unexpected(outside(change.path));
    QStringList parts = change.path.split(u'/', Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    if (parts.isEmpty())
        return unexpected(outside(change.path));
    const QString name = parts.takeLast();
    QString folder = *realRoot;
    for (const QString& part : std::as_const(parts)) {
        const QString next = folder + u'/' + part;
        if (lookAt(next) == Entry::missing && ::mkdir(QFile::encodeName(next).constData(), 0755) != 0 && errno != EEXIST)
            return unexpected(QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(": ") + next);
        // A link is followed only to where it leads, and only inside the project.
        const std::optional<QString> real = ProjectPaths::resolved(next);
        if (!real || !ProjectPaths::isInside(*real, *realRoot))
            return unexpected(outside(change.path));
        if (lookAt(*real) != Entry::folder)
            return unexpected(QStringLiteral("フォルダではありません: ") + next);
        folder = *real;
    }
    // The file itself: a link inside the project is written at its target, never through it.
    const std::optional<QString> target = ProjectPaths::resolved(folder + u'/' + name);
    if (!target || !ProjectPaths::isInside(*target, *realRoot) || *target == *realRoot)
        return unexpected(outside(change.path));
    if (lookAt(*target) == Entry::folder)
        return unexpected(QStringLiteral("フォルダには書けません: ") + change.path);
    if (!SafeFile::writeAtomically(*target, change.after.toUtf8()))
        return unexpected(QStringLiteral("書き込めませんでした: ") + change.path);
    return {};
}

} // namespace wexly

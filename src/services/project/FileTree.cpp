// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/FileTree.h"

#include "domain/core/NativePath.h"
#include "domain/project/Project.h"
#include "services/localization/UIText.h"
#include "services/project/ProjectPaths.h"

#include <QtCore/QCollator>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

namespace wexly {

size_t qHash(const FileNode& node, size_t seed) noexcept
{
    seed = qHashMulti(seed, node.url, node.name, node.isDirectory, node.children.has_value());
    if (node.children) {
        for (const FileNode& child : *node.children)
            seed = qHash(child, seed);
    }
    return seed;
}

namespace {

QStringView chunkAt(const QString& text, qsizetype& at)
{
    const qsizetype start = at;
    const bool digits = text[at].isDigit();
    while (at < text.size() && text[at].isDigit() == digits)
        ++at;
    return QStringView(text).mid(start, at - start);
}

// Runs of digits by their value, the rest by the collator, case-insensitively. The
// collator's own numeric mode needs ICU, which not every Qt build has.
int naturalCompareWith(const QCollator& collator, const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const QStringView x = chunkAt(a, i);
        const QStringView y = chunkAt(b, j);
        int order = 0;
        if (x[0].isDigit() && y[0].isDigit()) {
            QStringView u = x;
            QStringView v = y;
            while (u.size() > 1 && u[0] == u'0')
                u = u.mid(1);
            while (v.size() > 1 && v[0] == u'0')
                v = v.mid(1);
            order = u.size() != v.size() ? (u.size() < v.size() ? -1 : 1) : u.compare(v);
        } else if (x != y) {
            // Equal chunks (most of the names of one folder share their words) are equal to
            // every collator: only differing ones are worth its time.
            order = collator.compare(x, y);
        }
        if (order != 0)
            return order;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

} // namespace

namespace FileTree {

const QSet<QString>& hidden()
{
    static const QSet<QString> names{QStringLiteral(".git"),         QStringLiteral(".tessary"),
                                     QStringLiteral("DerivedData"),  QStringLiteral(".build"),
                                     QStringLiteral("node_modules"), QStringLiteral(".DS_Store"),
                                     QStringLiteral("xcuserdata")};
    return names;
}

QString canonicalPath(const QString& path)
{
    const QString absolute = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path);
    QString result = ProjectPaths::resolved(absolute).value_or(absolute);
    for (const QLatin1StringView prefix : {QLatin1StringView("/private/tmp"), QLatin1StringView("/private/var"),
                                           QLatin1StringView("/private/etc")}) {
        if (result == prefix || result.startsWith(QString(prefix) + u'/')) {
            result.remove(0, 8);
            break;
        }
    }
    return result;
}

QString relativePath(const QString& location, const Project& project)
{
    const QString root = canonicalPath(project.rootURL);
    const QString target = canonicalPath(location);
    if (target == root)
        return QString();
    const QString prefix = root == u"/" ? root : root + u'/';
    if (target.startsWith(prefix))
        return target.mid(prefix.size());
    return location;
}

std::optional<QString> relativeIfInside(const QString& path, const Project& project)
{
    if (!path.startsWith(u'/'))
        return path;
    const QString relative = relativePath(path, project);
    if (relative.startsWith(u'/'))
        return std::nullopt;
    return relative;
}

QList<FileNode> children(const QString& folder)
{
    QList<FileNode> nodes;
    const QByteArray encodedFolder = NativePath::encode(folder);
    DIR* dir = ::opendir(encodedFolder.constData());
    if (!dir)
        return nodes;
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    while (const dirent* entry = ::readdir(dir)) {
        const char* raw = entry->d_name;
        // Dot names are never listed (".", ".." and hidden files alike).
        if (raw[0] == '.')
            continue;
        // A name that is no UTF-8 keeps its bytes, so it can still be opened, renamed or trashed.
        const QString name = NativePath::decode(raw);
        if (hidden().contains(name))
            continue;
        bool isDirectory = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            // A link to a folder is shown as a folder.
            struct stat info {};
            const QByteArray path = encodedFolder + '/' + raw;
            isDirectory = ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        nodes.append({prefix + name, name, isDirectory, std::nullopt});
    }
    ::closedir(dir);
    std::stable_sort(nodes.begin(), nodes.end(), [&](const FileNode& a, const FileNode& b) {
        if (a.isDirectory != b.isDirectory)
            return a.isDirectory;
        return naturalCompare(a.name, b.name) < 0;
    });
    return nodes;
}

QString cannotOpenMessage(const QString& path, int error)
{
    QString reason;
    if (error == EACCES || error == EPERM)
        reason = UIText::l(QStringLiteral("読む権限がありません"));
    else if (error == ELOOP)
        reason = UIText::l(QStringLiteral("リンクが自分自身をたどっています"));
    else
        reason = QString::fromLocal8Bit(std::strerror(error));
    const QString name = NativePath::shown(QStringView(path).sliced(path.lastIndexOf(u'/') + 1));
    return UIText::l(QStringLiteral("「%@」を開けません: %@"), {name, reason});
}

std::optional<QString> listingProblem(const QString& folder)
{
    DIR* dir = ::opendir(NativePath::encode(folder).constData());
    if (!dir)
        return cannotOpenMessage(folder, errno);
    ::closedir(dir);
    return std::nullopt;
}

int naturalCompare(const QString& a, const QString& b)
{
    // A collator is not to be shared between threads; searches sort off the main thread.
    thread_local const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return naturalCompareWith(collator, a, b);
}

} // namespace FileTree
} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/ProjectPaths.h"

#include "domain/core/NativePath.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace wexly::ProjectPaths {

namespace {
// Turns a project-relative path text into one that lies in the project folder once links are
// followed. contained() refuses unfit texts, joins the rest to the root and asks isInside(), which
// compares the resolved() forms of both. resolved() walks a path one component at a time and puts
// each link's target in its place. The answers describe the file system as it was during the call.
constexpr int maximumLinks = 40;

QString parentOf(const QString& path)
{
    // "/a/b" gives "/a"; "/a", whose slash is at 0, and "/" itself both give "/", so ".." can't
    // climb above the top.
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString joined(const QString& folder, QStringView name)
{
    return folder == u"/" ? u'/' + name.toString() : folder + u'/' + name.toString();
}
} // namespace

std::optional<QString> resolved(const QString& path)
{
    if (path.contains(QChar(0)))
        return std::nullopt;
    // ".." goes up from where the links before it led, never from the text: "link/.." is
    // the folder that holds the link's target.
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path;
    QStringList pending = absolute.split(u'/', Qt::SkipEmptyParts);
    QString current = QStringLiteral("/");
    bool exists = true;
    int links = 0;
    while (!pending.isEmpty()) {
        const QString component = pending.takeFirst();
        if (component == u".")
            continue;
        if (component == u"..") {
            current = parentOf(current);
            // Past a missing folder the rest is looked at again once the path exists.
            struct stat info {};
            exists = exists || ::lstat(NativePath::encode(current).constData(), &info) == 0;
            continue;
        }
        const QString next = joined(current, component);
        if (!exists) {
            current = next;
            continue;
        }
        const QByteArray encoded = NativePath::encode(next);
        struct stat info {};
        if (::lstat(encoded.constData(), &info) != 0) {
            exists = false;
            current = next;
            continue;
        }
        if (!S_ISLNK(info.st_mode)) {
            current = next;
            continue;
        }
        // The 41st link ends the walk, which is how a loop such as a -> b -> a terminates.
        if (++links > maximumLinks)
            return std::nullopt;
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t length = ::readlink(encoded.constData(), target.data(), size_t(target.size()));
        if (length < 0)
            return std::nullopt;
        target.truncate(length);
        const QString text = NativePath::decode(target);
        // The target's components go in front of those still pending. With /a/link leading to
        // /b/c, "/a/link/../x" leaves b, c, .., x to walk from "/" and ends at /b/x.
        QStringList rest = text.split(u'/', Qt::SkipEmptyParts);
        rest += pending;
        pending = rest;
        // A relative target starts from the folder that holds the link, which current still names.
        if (text.startsWith(u'/'))
            current = QStringLiteral("/");
    }
    return current;
}

bool isInside(const QString& path, const QString& root)
{
    const std::optional<QString> r = resolved(root);
    const std::optional<QString> u = resolved(path);
    if (!r || !u)
        return false;
    if (*u == *r)
        return true;
    // The added slash keeps /p/app2 from counting as inside /p/app.
    return u->startsWith(*r == u"/" ? *r : *r + u'/');
}

std::optional<QString> contained(const QString& path, const QString& root)
{
    if (path.startsWith(u'/') || path.startsWith(u'~') || path.contains(QChar(0)) || root.contains(QChar(0)))
        return std::nullopt;
    // Whole components are compared, so "a..b" passes while "a/../b" is refused even though it
    // would stay inside.
    for (QStringView piece : QStringView(path).split(u'/', Qt::SkipEmptyParts)) {
        if (piece == u"..")
            return std::nullopt;
    }
    const QString candidate = path.isEmpty() ? root : (root.endsWith(u'/') ? root + path : root + u'/' + path);
    if (!isInside(candidate, root))
        return std::nullopt;
    return candidate;
}

} // namespace wexly::ProjectPaths

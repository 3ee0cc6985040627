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
#include <QtCore/QVarLengthArray>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>
#include <vector>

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

// A name cut into runs of digits and runs of the rest, once: sorting a folder compares each
// name many times, and finding the runs again for every comparison cost more than the rest.
struct NaturalRun {
    qsizetype start;
    qsizetype size;
    bool digits;
};
using NaturalRuns = QVarLengthArray<NaturalRun, 6>;

NaturalRuns naturalRuns(QStringView text)
{
    NaturalRuns runs;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype start = at;
        const bool digits = text[at].isDigit();
        while (at < text.size() && text[at].isDigit() == digits)
            ++at;
        runs.append({start, at - start, digits});
    }
    return runs;
}

// Runs of digits by their value, the rest by the collator, case-insensitively. The
// collator's own numeric mode needs ICU, which not every Qt build has.
int naturalCompareRuns(const QCollator& collator, QStringView a, const NaturalRuns& ra, QStringView b,
                       const NaturalRuns& rb)
{
    const qsizetype common = std::min(ra.size(), rb.size());
    for (qsizetype k = 0; k < common; ++k) {
        const NaturalRun& p = ra[k];
        const NaturalRun& q = rb[k];
        QStringView x = a.sliced(p.start, p.size);
        QStringView y = b.sliced(q.start, q.size);
        int order = 0;
        if (p.digits && q.digits) {
            while (x.size() > 1 && x[0] == u'0')
                x = x.sliced(1);
            while (y.size() > 1 && y[0] == u'0')
                y = y.sliced(1);
            order = x.size() != y.size() ? (x.size() < y.size() ? -1 : 1) : x.compare(y);
        } else if (x != y) {
            // Equal runs (most of the names of one folder share their words) are equal to
            // every collator: only differing ones are worth its time.
            order = collator.compare(x, y);
        }
        if (order != 0)
            return order;
    }
    if (ra.size() != rb.size())
        return ra.size() < rb.size() ? -1 : 1;
    return 0;
}

// A collator is not to be shared between threads; searches sort off the main thread.
const QCollator& naturalCollator()
{
    thread_local const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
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
    // Each name is cut into its runs once, before the sort.
    struct Keyed {
        qsizetype index;
        NaturalRuns runs;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(nodes.size()));
    for (qsizetype i = 0; i < nodes.size(); ++i)
        keyed.push_back({i, naturalRuns(nodes[i].name)});
    const QCollator& collator = naturalCollator();
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        const FileNode& x = nodes[a.index];
        const FileNode& y = nodes[b.index];
        if (x.isDirectory != y.isDirectory)
            return x.isDirectory;
        return naturalCompareRuns(collator, x.name, a.runs, y.name, b.runs) < 0;
    });
    QList<FileNode> sorted;
    sorted.reserve(nodes.size());
    for (const Keyed& k : keyed)
        sorted.append(std::move(nodes[k.index]));
    return sorted;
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
    return naturalCompareRuns(naturalCollator(), a, naturalRuns(a), b, naturalRuns(b));
}

QList<qsizetype> naturalOrder(const QStringList& names)
{
    std::vector<NaturalRuns> runs;
    runs.reserve(size_t(names.size()));
    for (const QString& name : names)
        runs.push_back(naturalRuns(name));
    QList<qsizetype> order(names.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    const QCollator& collator = naturalCollator();
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int natural = naturalCompareRuns(collator, names[a], runs[size_t(a)], names[b], runs[size_t(b)]);
        return natural != 0 ? natural < 0 : names[a] < names[b];
    });
    return order;
}

} // namespace FileTree
} // namespace wexly

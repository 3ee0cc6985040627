// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace wexly {

struct Project;

// One entry of a folder listing.
struct FileNode {
    QString url; // absolute path
    QString name;
    bool isDirectory = false;
    std::optional<QList<FileNode>> children; // absent in every listing

    QString id() const { return url; }
    friend bool operator==(const FileNode&, const FileNode&) = default;
};
size_t qHash(const FileNode& node, size_t seed = 0) noexcept;

namespace FileTree {

// Names left out of every walk, at any depth.
const QSet<QString>& hidden();
// Standardised, links resolved, and "/private/tmp|var|etc" written without "/private".
QString canonicalPath(const QString& path);
// "" for the root, the path below it, or the location's own path when outside.
QString relativePath(const QString& location, const Project& project);
// A relative path unchanged; an absolute one inside the project made relative; else nothing.
std::optional<QString> relativeIfInside(const QString& path, const Project& project);
// One level: no dot names, no hidden names; folders first, then names in natural order.
QList<FileNode> children(const QString& folder);
// Why an item cannot be opened, in one line: "「name」を開けません: " and the reason for the
// system's error number (no permission, a link that leads back to itself, or the system's text).
QString cannotOpenMessage(const QString& path, int error);
// That line for a folder that cannot be listed; nothing when it can.
std::optional<QString> listingProblem(const QString& folder);
// The file browser's order of names and paths: runs of digits by their value, the rest by
// the collator, case-insensitively. Negative, zero or positive.
int naturalCompare(const QString& a, const QString& b);
// The indexes of `names` in naturalCompare's order, names it holds equal ("A" and "a", "a01"
// and "a1") by their code units and the same names in their given order: the order of a list
// hangs on its names, not on the order they came in. Each name is cut into its runs once,
// which a sort by naturalCompare does at every comparison.
QList<qsizetype> naturalOrder(const QStringList& names);

} // namespace FileTree
} // namespace wexly

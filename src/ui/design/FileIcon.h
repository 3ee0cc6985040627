// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The small icon of a file, chosen from its name: an image of the bundled file-icon set for
// known names and extensions, else a system symbol tinted by the caller.

#include "domain/icons/FileSymbol.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QSize>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QRectF;
class QSvgRenderer;

namespace wexly {

// A loaded vector image.
class FileIconImage {
public:
    explicit FileIconImage(std::shared_ptr<QSvgRenderer> renderer) : m_renderer(std::move(renderer)) {}
    // Stretched to fill `box`.
    void paint(QPainter& painter, const QRectF& box) const;
    QSize defaultSize() const;
    bool operator==(const FileIconImage& other) const { return m_renderer == other.m_renderer; }

private:
    std::shared_ptr<QSvgRenderer> m_renderer;
};

namespace FileIcon {

// The icon name for a file name or path (its last component, lower-cased); none when the
// name and extension are unknown.
std::optional<QString> iconName(const QString& name);
// The icon image, loaded once per process; none when there is no icon or it cannot load (a
// failed icon is not tried again).
std::optional<FileIconImage> image(const QString& name);

// Every icon name the table uses.
const QStringList& allIconNames();
// The resource of an icon name: ":/fi-NAME.svg".
QString resourcePath(const QString& iconName);

} // namespace FileIcon

// The images loaded for icon names and the names that failed, over a reader of the icons'
// bytes (the bundled resources for the process-wide cache).
class FileIconCache {
public:
    using Reader = std::function<std::optional<QByteArray>(const QString& iconName)>;
    explicit FileIconCache(Reader reader);
    std::optional<FileIconImage> image(const QString& fileName);

    static FileIconCache& shared();

private:
    Reader m_reader;
    QHash<QString, FileIconImage> m_cache;
    QSet<QString> m_missing;
};

} // namespace wexly

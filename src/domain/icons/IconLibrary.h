// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QByteArrayView>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QPainterPath>

#include <optional>

namespace wexly {

// The built-in icon catalogue: names, search, suggestions for unknown names and outlines.
// Every operation may be called from any thread.
namespace IconLibrary {

// The decoded catalogue: icon name → outline (SVG path data in a 24 × 24 square) and tags.
struct File {
    struct Icon {
        QString d;
        QStringList t;
        friend bool operator==(const Icon&, const Icon&) = default;
    };
    QString version;
    QHash<QString, Icon> icons;

    // Nothing when the text is no catalogue (every key is required).
    static std::optional<File> decode(QByteArrayView json);
    friend bool operator==(const File&, const File&) = default;
};

// The catalogue shipped with the application, loaded once; none when it cannot be read.
const std::optional<File>& file();

// The Japanese search word → English search term table.
const QHash<QString, QString>& japanese();

// Trims spaces and tabs (not line breaks), lower-cases and drops a leading "lucide:".
QString normalized(const QString& name);

bool exists(const QString& name);
QStringList names();
QStringList search(const QString& text, qsizetype limit);
QStringList suggestions(const QString& name);
// The outline of the icon, parsed once and cached; none for an unknown name.
std::optional<QPainterPath> path(const QString& name);

// The outline data of one icon read straight from a catalogue's compact text ("name":{"d":"…"),
// without decoding the rest; nothing when the text holds it in another form or not at all.
std::optional<QString> outlineData(QByteArrayView json, const QString& name);
// Every icon's outline data read from such a text in one pass, name → data, both views of the
// text; what outlineData would not answer is left out.
QHash<QByteArrayView, QByteArrayView> outlines(QByteArrayView json);

// The same questions asked of a given catalogue.
QStringList names(const File& file);
QStringList search(const File& file, const QString& text, qsizetype limit);
QStringList suggestions(const File& file, const QString& name);

} // namespace IconLibrary

} // namespace wexly

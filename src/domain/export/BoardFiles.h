// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which files board items become when they are dropped or pasted into the project tree:
// copies of the project files they show, CSV and Markdown data, PDFs of slides and PNG
// drawings. Making a plan writes nothing; the project model writes it.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <functional>
#include <optional>
#include <variant>

namespace wexly {

struct Board;

namespace BoardFiles {

// A file or folder of the project, copied as it is.
struct Copy {
    QString source; // absolute
    QString name;
    friend bool operator==(const Copy&, const Copy&) = default;
};
// Bytes written as they are.
struct Data {
    QByteArray bytes;
    QString name;
    friend bool operator==(const Data&, const Data&) = default;
};
// Slide frames drawn as the pages of one PDF, in this order, in the look of the deck.
struct PDF {
    QList<QUuid> slides;
    std::optional<QUuid> deck;
    QString name;
    friend bool operator==(const PDF&, const PDF&) = default;
};
// One node drawn from the live canvas.
struct PNG {
    QUuid node;
    QString name;
    friend bool operator==(const PNG&, const PNG&) = default;
};
using Item = std::variant<Copy, Data, PDF, PNG>;

QString name(const Item& item);
bool needsDrawing(const Item& item);

struct Plan {
    QList<Item> items;   // in writing order
    QStringList missing; // display names of cards and images without a usable source
    friend bool operator==(const Plan&, const Plan&) = default;
};

// The file or folder a node's project-relative path names, as an absolute path, when it
// exists inside the project folder; nothing for a path that is absolute, starts with "~",
// climbs with "..", leads out through a link or names nothing on disk.
using Sources = std::function<std::optional<QString>(const QString& relative)>;
// Whether the writer can draw the node from the live canvas.
using CanDraw = std::function<bool(const QUuid& node)>;

// Walks up containing frames stop after this many, as pinning does, so parent links that
// loop end.
inline constexpr int ancestorLimit = 64;

// `root` finds the sources of file cards and images; the project folder itself is never one.
Plan plan(const QList<QUuid>& ids, const Board& board, const Sources& root, const CanDraw& canDraw);

// A clean file name from the first line of a free text, with the extension (no dot; may be
// empty); the fallback, uncleaned, when nothing is left.
QString fileName(QStringView text, const QString& ext, const QString& fallback);
// UTF-8 after a byte-order mark; rows end with CR LF.
QByteArray csv(const QList<QStringList>& rows);
// The field between double quotes when it holds a comma, a quote, LF or CR.
QString csvField(const QString& field);

} // namespace BoardFiles
} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Copy, cut, copy as links, and paste through the system clipboard. Board items travel under
// our own type as JSON; beside it goes plain text, so that other programs receive something.
// Paste takes our own items first and otherwise turns what others left into board content.

#include "domain/board/BoardEdge.h"
#include "domain/board/BoardNode.h"
#include "domain/core/Geometry.h"
#include "domain/database/BoardDatabase.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

class QMimeData;

namespace wexly {

class BoardModel;
class JSONDecoder;
class JSONEncoder;
class JSONValue;

// The payload of our clipboard type: copied nodes in drawing order, the edges among them and
// the databases they show.
struct Clip {
    QList<BoardNode> nodes;
    QList<BoardEdge> edges;
    std::optional<QList<BoardDatabase>> databases;

    // Compact UTF-8 JSON, dates as seconds since 2001; "databases" always written. Nothing
    // when a value cannot be written.
    std::optional<QByteArray> data() const;
    // Nothing unless the bytes read whole as a clip.
    static std::optional<Clip> read(QByteArrayView data);

    friend bool operator==(const Clip&, const Clip&) = default;
};

bool decode(JSONDecoder& d, const JSONValue& json, Clip& out);
JSONValue encode(const JSONEncoder& e, const Clip& clip);

// "io.wexly.Wexly.nodes".
QString pasteboardType();

// The clipboard content a copy of the selection writes; null when nothing is copied.
QMimeData* copiedMimeData(const BoardModel& model);
void copySelection(BoardModel& model);
void cutSelection(BoardModel& model);
void copySelectionLink(BoardModel& model);
// Pastes what the clipboard holds, centred on `at` when given.
void paste(BoardModel& model, const std::optional<Point>& at = std::nullopt);
// The same from given clipboard content.
void paste(BoardModel& model, const QMimeData& data, const std::optional<Point>& at = std::nullopt);
// Pastes a clip as one activity; whether it applied.
bool pasteClip(BoardModel& model, const Clip& clip, const std::optional<Point>& at);

} // namespace wexly

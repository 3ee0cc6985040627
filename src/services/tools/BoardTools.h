// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The board tools agents call: the catalogue offered to models, the dispatch from a tool
// name to its handler, the permission asks of the changing tools and the reading tools
// (the board's description and contents, the project's files). Every call ends in one
// Outcome; nothing here throws. Main thread unless a function says otherwise.

#include "domain/core/Author.h"
#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "domain/json/JSONTextWriter.h"
#include "domain/json/JSONValue.h"
#include "domain/session/ActionRow.h"
#include "domain/session/ModelRequest.h"
#include "domain/session/PermissionAsk.h"
#include "domain/session/PermissionPolicy.h"
#include "domain/toolcommands/ToolCommands.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <functional>
#include <optional>

class QObject;

namespace wexly {

struct Board;
struct BoardNode;
enum class EdgeKind;
class BoardToolHost;

namespace BoardTools {

struct Question {
    QString text;
    QStringList options;
    friend bool operator==(const Question&, const Question&) = default;
};

// The end of one tool call.
struct Outcome {
    QString result; // the text the model gets back
    bool isError = false;
    QList<ActionRow> actions;
    std::optional<QUuid> activityID;
    std::optional<Question> question; // ask_user only
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// ---- catalogue
// The 21 board tools in the order models see them.
QList<ToolDefinition> definitions();
// Shared by create_nodes and connect_nodes; made once.
const JSONValue& edgeItemSchema();
// "kind: key(必須), key; ..." of every component but the box.
QString componentSummary();
// What an edge kind means, as the model is told.
QString edgeMeaning(EdgeKind kind);

// ---- dispatch
Outcome execute(const QString& name, const JSONValue& input, BoardToolHost& host, const Author& author);

// ---- permission asks of the changing tools
// The card to show before the call runs, or nothing when it may run unasked.
std::optional<PermissionAsk> permissionAsk(const QString& name, const JSONValue& input, const Board& board,
                                           const std::optional<QUuid>& session, const PermissionPolicy& policy);

// ---- shared readings of tool input
// The input's "base_version" as a whole number; nothing when absent, unreadable or out of range.
std::optional<qint64> baseVersion(const JSONValue& input);
// Nothing when the icon exists, else the message for the model.
std::optional<QString> iconProblem(const QString& name);
// An array's string elements, or one string as a list; empty otherwise.
QStringList strings(const JSONValue* value);
// Full UUIDs only, in order; other texts dropped.
QList<QUuid> uuids(const QStringList& texts);

// ---- the reading tools
Outcome describe(BoardToolHost& host);
Outcome read(const JSONValue& input, BoardToolHost& host, const std::optional<QUuid>& me);
Outcome listFiles(const JSONValue& input, BoardToolHost& host);
// The placement map inside the description: empty, or a line break and its lines.
QString placedMap(const Board& board, Point visibleCenter, int limit);
// What the changing tools report of the nodes they placed, in the order of the ids: place,
// size, kind, the caller's key and the parent; part texts of composites left out.
JSONArray placedJSON(const QList<QUuid>& ids, const IdMap<QString>& keys, const Board& board);
// The same array written straight into a result's text, as the next value of `out`.
void writePlaced(JSONTextWriter& out, const QList<QUuid>& ids, const IdMap<QString>& keys, const Board& board);
// The chat line of a create_nodes call: what was put, and into which frame.
QString placedText(const QList<BoardNode>& created, const Board& board);
// x, y, w, h rounded, relative to the slide that holds the node.
JSONObject geometry(const BoardNode& node, const Board& board);
// The cells of a swimlane or timeline frame as read_board shows them.
JSONValue bandCells(const BoardNode& frame, const Board& board);

// ---- project file tools
const QSet<QString>& fileToolNames();
// A snapshot of what a file tool needs from the host, taken on the main thread.
struct FileToolContext {
    QString root;
    QStringList excluded;
    QHash<QString, QString> unsaved;               // read_file: the path as given
    QHash<QString, QString> unsavedByAbsolutePath; // search_text: every unsaved text
    FileToolContext() = default;
    FileToolContext(const BoardToolHost& host, const QString& name, const JSONValue& input);
};
// read_file, search_text or find_symbols; any thread.
Outcome runFileTool(const QString& name, const JSONValue& input, const FileToolContext& context);
// Takes the context now, runs the tool on the thread pool and calls `done` with its outcome
// on the thread of `receiver`; nothing when the receiver is gone by then.
void executeFileTool(const QString& name, const JSONValue& input, const BoardToolHost& host, QObject* receiver,
                     std::function<void(Outcome)> done);

// Integer rounding as the tools show numbers: halves away from zero.
qint64 rounded(double value);

} // namespace BoardTools
} // namespace wexly

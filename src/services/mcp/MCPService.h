// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The JSON-RPC side of the board's local server: one message in, its reply (or none for a
// notification) out. It keeps who is calling: the name each client announced, the terminal
// tab it runs in and one agent identity per name and tab, the author of its board changes.
// Main thread only; nothing here throws.

#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "domain/json/JSONValue.h"
#include "domain/session/PermissionPolicy.h"
#include "services/mcp/MCPActivity.h"
#include "services/tools/RenderFunction.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <functional>
#include <memory>
#include <optional>


namespace wexly {

struct Board;
struct Project;
struct Starter;
struct Tour;
class BoardToolHost;

class MCPService {
public:
    struct BoardEntry {
        QUuid id;
        QString name;
    };
    using Host = std::function<BoardToolHost*()>;
    using Policy = std::function<PermissionPolicy()>;
    using Boards = std::function<QList<BoardEntry>()>;
    using OpenBoard = std::function<bool(const QUuid&)>;
    // Draws part of the open board, answering later with the picture or why there is none.
    using RenderBoard = RenderFunction;
    using Reply = std::function<void(std::optional<JSONValue>)>;

    MCPService(Host host, Policy policy, Boards boards, OpenBoard openBoard);
    ~MCPService();
    MCPService(const MCPService&) = delete;
    MCPService& operator=(const MCPService&) = delete;

    std::function<void(const QString& client, const std::optional<QUuid>& terminal)> onClientConnected;
    RenderBoard renderBoard;
    std::function<QString(const Tour& tour, const QString& client)> onCatchup;

    MCPActivity& activity() { return *m_activity; }
    MCPActivity::Origin currentOrigin = MCPActivity::Origin::app;
    std::optional<QUuid> currentTerminal;

    // One message: prepares a render call's picture, then answers. `done` may run before
    // this returns, or later while the picture is made.
    void handle(const JSONValue& message, const Project& project, const std::optional<QUuid>& terminal,
                std::optional<MCPActivity::Origin> origin, Reply done);
    // One message at once, with currentTerminal and currentOrigin as the caller set them.
    std::optional<JSONValue> handleRequest(const JSONValue& message, const Project& project);

    // A longer client name is refused (-32602); beyond this many names the least recently
    // announced one is forgotten with what was kept for it.
    static constexpr qsizetype clientNameLimit = 256;
    static constexpr qsizetype clientLimit = 32;

    QString clientName() const;
    void setClientName(const QString& name);
    // Names kept, the least recently announced first.
    const QStringList& knownClients() const { return m_knownClients; }
    QUuid identity(const QString& client);
    std::optional<QUuid> terminal(const QUuid& identity) const;

    static const QStringList& readOnlyToolNames();
    static const QStringList& destructiveToolNames();
    static const QStringList& writingToolNames();
    static const QStringList& supportedVersions();
    static bool isWriting(const QString& name);
    static JSONValue serverInfo();
    static QString catchupPrompt(const QString& theme);

    // ---- tool list
    static JSONArray tools();
    // The server's own three tools.
    static JSONArray boardTools();
    static JSONValue annotations(const QString& name);
    static JSONValue toolResult(const QString& text, bool isError);
    // The board tools offered, built from a catalogue (the shared one in tools()).
    static JSONArray offeredBoardTools(const QList<struct ToolDefinition>& catalogue);

    // ---- tool calls
    JSONValue call(const QString& name, const JSONValue& input);
    QString boardLine() const;
    JSONValue playCatchup(const JSONValue& input, const QString& client);

    // ---- resources and prompts
    JSONArray resources() const;
    std::optional<QString> readResource(const QString& uri);
    static JSONArray prompts();
    static JSONValue starterPrompt(const Starter& starter);

    static QString instructions(const Project& project, const Board& board);

private:
    // Every line of the instructions after the first.
    static const QString& instructionsBody();
    std::optional<JSONValue> answer(const JSONValue& message, const Project& project);
    JSONValue boardToolCall(const QString& name, const JSONValue& input);
    std::optional<QString> boardName(const QUuid& id) const;
    void noteName(const QString& name);
    void forget(const QString& name);

    Host m_host;
    Policy m_policy;
    Boards m_boards;
    OpenBoard m_openBoard;
    std::unique_ptr<MCPActivity> m_activity;
    IdMap<QString> m_namesByTerminal;
    QString m_lastClientName;
    IdMap<QUuid> m_terminalByIdentity;
    QHash<QString, QUuid> m_identities;
    QHash<QString, QUuid> m_lastBoardID;
    QHash<QString, IdSet> m_noticedComments;
    QStringList m_knownClients;
    std::optional<JSONArray> m_preparedRender;
    // Pictures answer later: a reply that arrives after the service is gone is dropped.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};

// A board or item id as agents read it: upper-case, hyphenated.
QString idText(const QUuid& id);

} // namespace wexly

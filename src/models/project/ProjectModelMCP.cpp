// SPDX-License-Identifier: GPL-3.0-or-later
// The project model's board MCP server: made on first need, bound to the project's boards
// through hooks that hold the model weakly, started on the project's preferred port, and the
// terminals' connection to it.
#include "models/project/ProjectModel.h"

#include "domain/board/Board.h"
#include "domain/project/OrderedJSON.h"
#include "domain/tours/Tour.h"
#include "models/board/BoardModel.h"
#include "models/board/TourPlayer.h"
#include "models/project/ProjectBoards.h"
#include "models/project/SessionRecords.h"
#include "models/settings/AppSettings.h"
#include "models/terminals/TerminalsModel.h"
#include "services/localization/UIText.h"
#include "services/mcp/ExternalAgentCommands.h"
#include "services/mcp/MCPExternalAccess.h"
#include "services/mcp/MCPServer.h"
#include "services/mcp/MCPService.h"
#include "services/platform/Clock.h"
#include "services/platform/Preferences.h"

#include <QtGui/QImage>
#include <QtCore/QPointer>

#include <algorithm>

namespace wexly {

namespace {

// Joins the model to its board server in layers: makeMCP builds service and server, startMCP sets
// the external token, starts listening and waits for a port, and prepareBoardConnection puts the
// resulting URL into the terminals' environment. The agent commands sit on top and act only in the
// last callback. Since the port may come later, each layer passes its result on through `done`, as
// a URL or as nothing. The external token is kept in line with the preference whenever the server
// is started or the setting is applied.
constexpr int portPollMs = 100;
constexpr int portPolls = 50;
// Used both in the client configuration and in the command openAgentTerminal builds, so that the
// two name the same variable. Neither contains the token itself.
const QString tokenVariable = QStringLiteral("TSRY_BOARD_TOKEN");

bool externalAllowed() { return Preferences::standard().boolValue(QStringLiteral("mcp.externalAllowed")); }

// The claude configuration in its fields' order, the token left for claude to fill in.
QString clientConfiguration(const QString& url)
{
    OrderedJSON headers;
    headers.add(QLatin1StringView("Authorization"), JSONValue(QStringLiteral("Bearer ${") + tokenVariable + u'}'));
    OrderedJSON server;
    server.add(QLatin1StringView("type"), JSONValue(QStringLiteral("http")));
    server.add(QLatin1StringView("url"), JSONValue(url));
    server.add(QLatin1StringView("headers"), headers);
    OrderedJSON servers;
    servers.add(QLatin1StringView("wexly"), server);
    OrderedJSON root;
    root.add(QLatin1StringView("mcpServers"), servers);
    return QString::fromUtf8(root.text().value_or(QByteArray()));
}

} // namespace

// Matches anywhere in the name and regardless of case: "claude-code" becomes Claude Code,
// "my-CODEX" becomes Codex. Other names come back unchanged, in their own case.
QString ProjectModel::agentDisplayName(const QString& name)
{
    const QString lower = name.toLower();
    if (lower.contains(QLatin1String("claude")))
        return QStringLiteral("Claude Code");
    if (lower.contains(QLatin1String("codex")))
        return QStringLiteral("Codex");
    return name;
}

// The server keeps a reference to the service, so the service is made first and must not be
// replaced while the server lives; startMCP calls this only while there is no server. Each hook
// has an answer for a model that is gone.
void ProjectModel::makeMCP()
{
    const QPointer<ProjectModel> self(this);
    m_mcpService = std::make_unique<MCPService>(
        [self]() -> BoardToolHost* { return self ? self->m_boards->boardModel() : nullptr; },
        [self] {
            // Without a model there are no settings to go by, so the fallback is the policy that
            // grants nothing. Otherwise mode and allowances are read on each call, and a changed
            // setting counts at once.
            if (!self)
                return PermissionPolicy::never();
            PermissionPolicy policy;
            policy.mode = self->m_settings.permissionMode();
            for (const PermissionCategory category : self->m_sessionRecords->alwaysAllowed())
                policy.alwaysAllowed.insert(category);
            return policy;
        },
        [self] {
            QList<MCPService::BoardEntry> entries;
            if (self) {
                for (const Board& board : self->m_boards->list())
                    entries.append({board.id, board.name});
            }
            return entries;
        },
        [self](const QUuid& id) {
            if (!self)
                return false;
            for (const Board& board : self->m_boards->list()) {
                if (board.id == id) {
                    self->m_boards->switchBoard(id);
                    // Returns straight after the switch, because switchBoard may change the list
                    // this loop is walking. An unknown id falls through to false.
                    return true;
                }
            }
            return false;
        });
    m_mcpService->renderBoard = [self](const Rect& bounds, double scale, RenderReply reply) {
        // The reply must be given on this path too, or the client would wait for an image that
        // never comes.
        if (!self)
            return reply(unexpected(message(BoardExportError::noWindow)));
        self->renderBoardImage(bounds, scale, std::move(reply));
    };
    m_mcpService->onCatchup = [self](const Tour& tour, const QString& client) {
        BoardModel* board = self ? self->m_boards->boardModel() : nullptr;
        if (!board)
            return QStringLiteral("受け取れませんでした");
        // Only hands the tour over; as the returned text says, it starts when a person presses
        // play.
        board->tour().receive(tour, agentDisplayName(client));
        return QStringLiteral("Wexly に「") + tour.subject + QStringLiteral("」のキャッチアップを渡しました。人が［再生］を押すと始まります");
    };
    m_mcpService->onClientConnected = [self](const QString& client, const std::optional<QUuid>& tab) {
        if (self)
            self->m_terminals->noteClientConnected(client, tab);
    };
    m_terminals->onClose = [self](const QUuid& tab) {
        // The server is looked up when a tab closes, since this hook is installed before the
        // server exists. A closed tab's token stops working with it.
        if (self && self->m_mcpServer)
            self->m_mcpServer->revokeToken(tab);
    };
    m_mcpServer = std::make_unique<MCPServer>(*m_mcpService, [self] {
        return self ? self->m_project : Project{QStringLiteral("/")};
    });
    emit mcpChanged();
}

// Calls `done` at once if starting fails or the port is already known, otherwise from the polling
// timer. If the model goes while polling, `done` is not called.
void ProjectModel::startMCP(std::function<void(const std::optional<QString>&)> done)
{
    if (!m_mcpServer)
        makeMCP();
    // Set on each start and before listening begins, so the server never opens with an external
    // token that the preference no longer allows.
    if (externalAllowed())
        m_mcpServer->setExternalToken(MCPExternalAccess::token(m_project));
    else
        m_mcpServer->setExternalToken(std::nullopt);
    const auto finish = [done](const std::optional<QString>& url) {
        if (done)
            done(url);
    };
    if (!m_mcpServer->start(MCPExternalAccess::preferredPort(m_project, m_defaults))) {
        finish(std::nullopt);
        return;
    }
    if (const auto url = m_mcpServer->url()) {
        finish(url);
        return;
    }
    // The port comes later: ask again every 0.1 s, 50 times at most.
    const QPointer<ProjectModel> self(this);
    auto polls = std::make_shared<int>(0);
    // The callback needs its own timer's address to find it in m_mcpWaits, but is written before
    // the timer exists. This shared slot is filled in between, before the timer starts.
    auto holder = std::make_shared<Timer*>(nullptr);
    auto timer = Clock::shared().makeTimer(portPollMs, Clock::TimerKind::repeating, [self, polls, finish, holder] {
        if (!self)
            return;
        const auto url = self->m_mcpServer ? self->m_mcpServer->url() : std::nullopt;
        // Ticks 1 to 49 without a URL just wait; on the 50th the test 50 < 50 fails and the wait
        // ends with no URL, after about 5 seconds.
        if (!url && ++*polls < portPolls)
            return;
        auto& waits = self->m_mcpWaits;
        // Several starts may be waiting at the same time, so the timer is found by address and not
        // by position.
        const auto it = std::find_if(waits.begin(), waits.end(), [&](const auto& t) { return t.get() == *holder; });
        if (it != waits.end()) {
            (*it)->stop();
            // The timer goes once this callback has returned.
            QMetaObject::invokeMethod(self.data(), [done = std::shared_ptr<Timer>(std::move(*it))] {}, Qt::QueuedConnection);
            // Removes the entry emptied by the move. The timer, and with it this callback's
            // captures, lives on in the queued call, so `finish` can still be used below.
            waits.erase(it);
        }
        finish(url);
    });
    *holder = timer.get();
    timer->start();
    m_mcpWaits.push_back(std::move(timer));
}

// The environment is set before `done` runs, so a tab opened from there already finds it. Without
// a URL the environment is left as it was.
void ProjectModel::prepareBoardConnection(std::function<void(const std::optional<QString>&)> done)
{
    const QPointer<ProjectModel> self(this);
    startMCP([self, done](const std::optional<QString>& url) {
        if (self && url && self->m_mcpServer) {
            QMap<QString, QString> environment{{QStringLiteral("TSRY_BOARD_URL"), *url},
                                               {QStringLiteral("TSRY_MCP_CONFIG"), clientConfiguration(*url)}};
            // The map is built anew each time, so after notifications are switched off the next
            // call leaves this entry out.
            if (self->m_settings.notificationsEnabled())
                environment.insert(QStringLiteral("TSRY_CLAUDE_SETTINGS"), QStringLiteral(R"({"preferredNotifChannel":"iterm2"})"));
            self->m_terminals->setSharedEnvironment(environment);
        }
        if (done)
            done(self ? url : std::nullopt);
    });
}

// Switching access off takes away the external token but leaves the server running for the
// project's own terminals. Switching it on goes through startMCP, which makes the server if needed
// and sets the token.
void ProjectModel::applyExternalMCPAccess()
{
    if (externalAllowed()) {
        startMCP();
        return;
    }
    if (m_mcpServer)
        m_mcpServer->setExternalToken(std::nullopt);
}

// A new token is made even while access is off. It reaches a server here only if one exists and
// access is allowed; otherwise startMCP sets the token on its next run.
void ProjectModel::regenerateExternalMCPToken()
{
    const QString token = MCPExternalAccess::regenerateToken(m_project);
    if (externalAllowed() && m_mcpServer)
        m_mcpServer->setExternalToken(token);
}

void ProjectModel::typeAgentCommand(ExternalAgent agent)
{
    const QPointer<ProjectModel> self(this);
    prepareBoardConnection([self, agent](const std::optional<QString>&) {
        if (!self)
            return;
        // Looked up only now, since waiting for the port can take seconds and another tab may have
        // become current.
        const auto tab = self->m_terminals->current();
        if (!tab) {
            self->m_terminals->setNotice(UIText::l(QStringLiteral("先にターミナルを開いてください")));
            return;
        }
        self->m_terminals->type(manualCommand(agent), tab->id);
    });
}

void ProjectModel::openAgentTerminal(ExternalAgent agent, bool continuing)
{
    // The panel shows at once; its tab follows once the board's server listens.
    m_terminals->setIsOpen(true);
    const QPointer<ProjectModel> self(this);
    prepareBoardConnection([self, agent, continuing](const std::optional<QString>& url) {
        if (!self)
            return;
        // The panel is already open at this point, so the failure is told there and no tab is
        // made.
        if (!url) {
            self->m_terminals->setNotice(
                UIText::l(QStringLiteral("ボードの MCP サーバーを起動できませんでした。アプリを開き直すと直ることがあります")));
            return;
        }
        // The URL goes both into the command and into the tab's own environment; for the token the
        // command is given only the variable's name.
        self->m_terminals->newTab(title(agent), command(agent, *url, tokenVariable, continuing),
                                  {{QStringLiteral("TSRY_BOARD_URL"), *url}}, agent);
    });
}

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
// Where answered questions and pressed actions go: back to the in-app session that asked, into
// the terminal tab of the outside agent that asked, or to the AI panel as the person's own
// request; and taking a typed answer back out of a terminal while it is still the last text.
#include "models/project/ProjectModel.h"

#include "domain/board/Board.h"
#include "domain/core/Uuid.h"
#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/WindowLayout.h"
#include "models/sessions/SessionsModel.h"
#include "models/terminals/TerminalsModel.h"
#include "services/mcp/MCPServer.h"
#include "services/mcp/MCPService.h"

#include <QtCore/QSet>

namespace wexly {

namespace {

const QString newSessionName = QStringLiteral("新しいセッション");

} // namespace

void ProjectModel::openAIPanel()
{
    if (!m_layout->rightOpen())
        m_layout->togglePanel(PanelSide::right);
}

std::optional<QUuid> ProjectModel::agentTerminal(const QUuid& identity) const
{
    // The tab comes from the service's own record of the connection, never from a name on
    // the board, so an answer cannot be steered into another tab.
    if (!m_mcpServer || !m_mcpService)
        return std::nullopt;
    return m_mcpService->terminal(identity);
}

std::optional<Asks::Delivery> ProjectModel::deliver(const QString& text, const BoardNode& node)
{
    if (const Author::Agent* agent = node.author.asAgent()) {
        SessionsModel& model = sessions();
        if (model.session(agent->sessionID)) {
            openAIPanel();
            if (!model.canSend(agent->sessionID, m_settings))
                return std::nullopt;
            model.send(text, {}, m_settings, m_boards->boardModel(), m_project, m_boards->manifest(),
                       m_boards->scannedMap(), agent->sessionID, {});
            const std::optional<Session> session = model.session(agent->sessionID);
            return Asks::Delivery::session(session ? session->name : QString());
        }
        const std::optional<QUuid> tab = agentTerminal(agent->sessionID);
        if (!tab)
            return std::nullopt;
        for (const TerminalsModel::Tab& t : m_terminals->tabs()) {
            if (t.id != *tab)
                continue;
            if (t.finished)
                return std::nullopt;
            m_terminals->type(text, t.id);
            return Asks::Delivery::terminal(t.title);
        }
        return std::nullopt;
    }

    if (BoardModel* board = m_boards->boardModel()) {
        QList<QUuid> targets;
        QSet<QUuid> seen;
        const JSONValue* stored = node.props.find(u"targets");
        if (stored && stored->isArray()) {
            const Board& shown = board->board();
            for (const JSONValue& entry : stored->array()) {
                if (!entry.isString())
                    continue;
                const std::optional<QUuid> id = uuidFromString(entry.string());
                if (id && shown.node(*id) && !seen.contains(*id)) {
                    seen.insert(*id);
                    targets.append(*id);
                }
            }
        }
        if (!targets.isEmpty())
            board->select(targets);
    }
    openAIPanel();
    sendToAgent(text);
    const std::optional<Session> current = sessions().current();
    return Asks::Delivery::session(current ? current->name : newSessionName);
}

bool ProjectModel::retract(const QString& text, const BoardNode& node, const Asks::Delivery& delivery)
{
    const Author::Agent* agent = node.author.asAgent();
    if (!agent || delivery.kind != Asks::Delivery::Kind::terminal)
        return false;
    const std::optional<QUuid> tab = agentTerminal(agent->sessionID);
    if (!tab)
        return false;
    return m_terminals->retractTyped(text, *tab);
}

} // namespace wexly

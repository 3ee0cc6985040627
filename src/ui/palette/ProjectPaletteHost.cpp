// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/palette/ProjectPaletteHost.h"

#include "domain/project/Starter.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/sessions/SessionsModel.h"
#include "models/lsp/LanguageServers.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectBoards.h"
#include "models/project/EditorHandle.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelEditorNotices.h"
#include "models/project/ProjectModelNavigation.h"
#include "services/lsp/TextPositions.h"
#include "models/project/WindowLayout.h"

#include <algorithm>
#include <limits>

namespace wexly {

namespace {
// Editor positions are ints; a line typed past that range goes to the last one there is.
std::optional<int> narrowed(std::optional<qint64> value)
{
    if (!value)
        return std::nullopt;
    // Clamping comes before the cast, because a value outside the int range would not survive it:
    // 3000000000 becomes 2147483647 and -5 becomes 0.
    return int(std::clamp<qint64>(*value, 0, std::numeric_limits<int>::max()));
}
} // namespace

ProjectPaletteHost::ProjectPaletteHost(ProjectModel& model) : m_model(&model) {}

QList<Board> ProjectPaletteHost::boards() const { return m_model ? m_model->boards().list() : QList<Board>(); }

std::optional<QUuid> ProjectPaletteHost::currentBoardID() const
{
    // A living model can still have no board model, so both are tested before the board is read.
    // The operations that take a board ID rely on this.
    if (!m_model || !m_model->boards().boardModel())
        return std::nullopt;
    return m_model->boards().boardModel()->board().id;
}

qsizetype ProjectPaletteHost::selectionCount() const
{
    // No model and no board model both count as an empty selection.
    return m_model && m_model->boards().boardModel() ? m_model->boards().boardModel()->selection().size() : 0;
}

// Once the model is gone the getters answer with plain defaults, here the board surface, so a
// palette that outlives its project can still be drawn.
Surface ProjectPaletteHost::surface() const { return m_model ? m_model->layout().surface() : Surface::board; }
PanelLayout ProjectPaletteHost::layout() const { return m_model ? m_model->layout().current() : PanelLayout(); }
QStringList ProjectPaletteHost::allFiles(qsizetype limit) const
{
    return m_model ? m_model->fileTree().allFiles(limit) : QStringList();
}
QList<PaletteStarter> ProjectPaletteHost::starters() const
{
    QList<PaletteStarter> out;
    // The registry is static, so this list does not depend on the model and stays the same after
    // the model is gone.
    for (const Starter& starter : StarterRegistry::all())
        out.append({starter.id, starter.name, label(starter.goal), starter.symbol});
    return out;
}

Project ProjectPaletteHost::project() const { return m_model ? m_model->project() : Project(); }
void ProjectPaletteHost::watchEntries(QObject* context, std::function<void()> changed)
{
    // Without a model nothing is connected, and `changed` is not called to say so.
    if (!m_model)
        return;
    // `context` is the receiver, so Qt drops these connections when it is destroyed. Each
    // connection keeps its own copy of `changed`, and a second call with the same context adds a
    // second set, which would run the callback twice per signal.
    QObject::connect(&m_model->fileTree(), &FileTreeModel::revisionChanged, context, changed);
    QObject::connect(&m_model->boards(), &ProjectBoards::boardsChanged, context, changed);
    // The current board's entry and the requests about its selection follow the board shown.
    QObject::connect(&m_model->boards(), &ProjectBoards::boardModelChanged, context, changed);
    QObject::connect(&m_model->layout(), &WindowLayout::surfaceChanged, context, changed);
}

std::optional<QString> ProjectPaletteHost::activeTabPath() const
{
    return m_model ? m_model->tabs().activeTabPath() : std::nullopt;
}

std::optional<PaletteEditor> ProjectPaletteHost::activeEditor() const
{
    // The shared pointer keeps the editor alive while its text and selections are read below.
    const std::shared_ptr<EditorHandle> editor = m_model ? wexly::activeEditor(*m_model) : nullptr;
    if (!editor)
        return std::nullopt;
    const QString text = editor->text();
    // Line count, clamp and cursor position all use this one copy of the text, so they agree with
    // each other.
    const TextPositions positions(text);
    PaletteEditor out;
    out.lineCount = positions.lineCount();
    const QList<EditorSelection> selections = editor->selections();
    // Without a selection the cursor stays unset, while the line count is still reported.
    if (!selections.isEmpty()) {
        // The start of the first selection counts, whichever way it was drawn: anchor 12 and caret
        // 5 give 5. The clamp keeps the offset inside the text, so with a text of 3 units the same
        // selection gives 3.
        const qsizetype offset = std::clamp<qsizetype>(std::min(selections.first().anchor, selections.first().caret), 0,
                                                       text.size());
        const LSPPosition at = positions.position(offset);
        out.cursor = PaletteEditor::Cursor{at.line, at.character, offset};
    }
    return out;
}

bool ProjectPaletteHost::activeLanguageHasServer() const
{
    const std::optional<EditorTab> active = m_model ? m_model->tabs().activeTab() : std::nullopt;
    if (!active)
        return false;
    // The language is detected from the tab's URL alone, so no editor has to be open for the
    // answer.
    const std::optional<LanguageServers::State> state =
        m_model->languageServers().state(DocumentLanguage::detect(active->url));
    // A language without any state and one whose server is unavailable both answer false; every
    // other kind of state answers true.
    return state && state->kind != LanguageServers::State::Kind::unavailable;
}

bool ProjectPaletteHost::languageServersStarted() const
{
    return m_model && !m_model->languageServers().states().isEmpty();
}

void ProjectPaletteHost::activeDocumentSymbols(std::function<void(QList<FlatSymbol>)> reply)
{
    const std::optional<EditorTab> active = m_model ? m_model->tabs().activeTab() : std::nullopt;
    // A tab can be active without an editor under its path. The reply is then given at once with
    // an empty list, before this method returns, so the caller is not left waiting.
    if (!active || !m_model->editors().count(active->path)) {
        reply({});
        return;
    }
    // The namespace must be written out: inside the class the plain name finds this member, which
    // hides the free function. The same holds for activeEditor(), goTo() and toggleProblems().
    wexly::activeDocumentSymbols(*m_model, std::move(reply));
}

void ProjectPaletteHost::goTo(qint64 line, qint64 column, qint64 length)
{
    if (m_model)
        wexly::goTo(*m_model, narrowed(line).value_or(1), narrowed(column).value_or(1), narrowed(length).value_or(0));
}

void ProjectPaletteHost::toggleProblems()
{
    if (m_model)
        wexly::toggleProblems(*m_model);
}

void ProjectPaletteHost::workspaceSymbols(const QString& query, std::function<void(QList<ProjectSymbol>)> reply)
{
    // The empty reply is given directly, so callers must be ready for it to run before this call
    // returns.
    if (!m_model) {
        reply({});
        return;
    }
    m_model->languageServers().workspaceSymbols(query, std::move(reply));
}

void ProjectPaletteHost::askInline()
{
    if (m_model)
        m_model->askInline();
}

void ProjectPaletteHost::sendToAgent(const QString& prompt, const QStringList& chips, const QStringList& aiContext)
{
    if (m_model)
        m_model->sendToAgent(prompt, chips, aiContext);
}

void ProjectPaletteHost::chooseStarter(const QString& starterID)
{
    if (!m_model)
        return;
    // An ID that the registry does not know chooses nothing.
    if (const std::optional<Starter> starter = StarterRegistry::starter(starterID))
        m_model->chooseStarter(*starter);
}

void ProjectPaletteHost::newSession(const std::optional<QString>& name, const std::optional<QUuid>& boardID)
{
    if (m_model)
        m_model->sessions().newSession(name, boardID);
}

void ProjectPaletteHost::togglePanel(PanelSide side)
{
    if (m_model)
        m_model->layout().togglePanel(side);
}

void ProjectPaletteHost::toggleFocusMode()
{
    if (m_model)
        m_model->layout().toggleFocusMode();
}

void ProjectPaletteHost::switchBoard(const QUuid& boardID)
{
    if (m_model)
        m_model->boards().switchBoard(boardID);
}

void ProjectPaletteHost::openFile(const QString& path, std::optional<qint64> line, std::optional<qint64> column,
                                  std::optional<qint64> length)
{
    // Line, column and length are narrowed separately, and those left out reach the tabs as
    // absent.
    if (m_model)
        m_model->tabs().openFile(path, narrowed(line), narrowed(column), narrowed(length));
}

void ProjectPaletteHost::createBoard(BoardKind kind)
{
    if (m_model)
        m_model->boards().createBoard(kind);
}

void ProjectPaletteHost::setSurface(Surface surface)
{
    if (m_model)
        m_model->layout().setSurface(surface);
}

void ProjectPaletteHost::openPalette(PaletteMode mode)
{
    if (m_model)
        m_model->layout().openPalette(mode);
}

// The board operations act only on the board the list was built for.
void ProjectPaletteHost::showOrigin(const QUuid& boardID)
{
    // An empty optional equals no ID, so a match also proves that the model and its board model
    // exist. That is why they are used here without another test; the methods below lean on the
    // same comparison.
    if (currentBoardID() == boardID)
        m_model->boards().boardModel()->showOrigin();
}

void ProjectPaletteHost::fitAll(const QUuid& boardID)
{
    if (currentBoardID() == boardID)
        m_model->boards().boardModel()->fitAll();
}

void ProjectPaletteHost::setTool(const QUuid& boardID, CanvasTool tool, bool locked)
{
    if (currentBoardID() != boardID)
        return;
    // A board model may have no interaction attached, in which case the tool stays as it is.
    if (CanvasInteraction* interaction = m_model->boards().boardModel()->interaction())
        interaction->setTool(tool, locked);
}

void ProjectPaletteHost::openFilePicker(const QUuid& boardID)
{
    // Two conditions must hold: the board is still the current one, and it has an interaction to
    // open the picker.
    if (currentBoardID() == boardID)
        if (CanvasInteraction* interaction = m_model->boards().boardModel()->interaction())
            interaction->openFilePicker();
}

} // namespace wexly

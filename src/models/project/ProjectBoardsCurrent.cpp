// SPDX-License-Identifier: GPL-3.0-or-later
// What acts on the board shown in the window: wiring each board model to the project, the
// references that open files and the cards the editor flies to and from, the selected slide,
// the unseen agent placements, versions and agent checkpoints, and the project facts.
#include "models/project/ProjectBoards.h"

#include "domain/board/BoardLookup.h"
#include "domain/edit/FreeCanvas.h"
#include "domain/slides/BoardSlides.h"
#include "models/board/BoardModel.h"
#include "models/board/NodeState.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/FileReferences.h"
#include "models/project/OnMain.h"
#include "models/project/ProjectSeams.h"
#include "models/project/WindowLayout.h"
#include "models/settings/AppSettings.h"
#include "services/localization/UIText.h"
#include "services/platform/BlockingWork.h"
#include "services/platform/Clock.h"
#include "services/platform/Preferences.h"
#include "services/project/AIExclusion.h"
#include "services/project/BoardHistoryStore.h"
#include "services/project/ProjectFactsScan.h"
#include "services/project/ProjectReader.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QTextBoundaryFinder>
#include <QtGui/QWindow>

#include <algorithm>

namespace wexly {

// ---- wiring

void ProjectBoards::wire(BoardModel* model)
{
    // The last visit is read from the stored defaults under a key made from the board's id. A
    // missing entry, or one that is not a number, becomes nullopt, so the model is told of no
    // earlier visit.
    const std::optional<JSONValue> visit = m_defaults.object(visitKey(model->board().id));
    model->setLastVisit(visit && visit->isNumber() ? std::optional<Date>(Date{visit->number()}) : std::nullopt);
    // A model kept from an earlier visit in this run is opened anew: what others changed while
    // the person was on another board lies after the recorded visit and must count.
    model->setOpenedAt(Clock::shared().now());
    // Asked after the last visit and the opening time have been set, since the answer depends on
    // what the model knows of both. An empty list of updates keeps the display off.
    model->setSinceLastVisitShown(!model->updatesSinceLastVisit().isEmpty());
    // The callbacks hold a QPointer, which turns null when this object is destroyed, so a late
    // call from the model does nothing.
    const QPointer<ProjectBoards> self(this);
    model->setOnChange([self](const Board& board) {
        if (self)
            self->boardDidChange(board);
    });
    model->setOnSelectionChange([self](const QList<QUuid>& ids) {
        if (self)
            self->boardSelectionChanged(ids);
    });
    // Deliveries, comment answers and agent file writes reach the project's seams through
    // the host (ProjectBoardsHost.cpp).
    model->setHost(this);
    // The hook may fire for change after change; checkpointBeforeAgent compares board versions to
    // decide whether a new copy is due.
    model->setWillApplyAgentChange([self](const Board& board) {
        if (self)
            self->checkpointBeforeAgent(board);
    });
}

// Selecting a single item that stands for a file shows that file in the tree. With no item or
// several there is no one path to follow, and the tree stays as it was.
void ProjectBoards::boardSelectionChanged(const QList<QUuid>& ids)
{
    if (ids.size() != 1)
        return;
    const Board& board = m_boardModel->board();
    const auto node = std::find_if(board.nodes.cbegin(), board.nodes.cend(),
                                   [&](const BoardNode& n) { return n.id == ids.first(); });
    if (node == board.nodes.cend())
        return;
    QString path;
    if (node->kind == NodeKind::fileCard) {
        path = node->stringProp(u"path").value_or(QString());
    } else if (node->stringProp(u"preset")) {
        // A preset may list several files, and the first stands for it. A value of another shape,
        // such as an empty array or a number in first place, leaves the path empty, and nothing is
        // revealed.
        if (const JSONValue* files = node->props.find(u"files");
            files && files->isArray() && !files->array().isEmpty() && files->array().first().isString())
            path = files->array().first().string();
    }
    if (path.isEmpty())
        return;
    // Items hold paths relative to the project root, while the tree is given absolute ones. The
    // false opens the folders above the file but does not try to expand the file itself.
    revealInTree(QFileInfo(m_project.rootURL + QLatin1Char('/') + path).absoluteFilePath(), false);
}

// Expands from the innermost folder up to the root, then selects the path. With root /p, the file
// /p/a/b.txt expands /p/a; the folder /p/a/b with includingItself expands /p/a/b and then /p/a.
void ProjectBoards::revealInTree(const QString& absolute, bool includingItself)
{
    // Made absolute in the same way as the paths passed in, so that the text comparison in the
    // loop sees both in one form.
    const QString root = QFileInfo(m_project.rootURL).absoluteFilePath();
    QString folder = includingItself ? absolute : QFileInfo(absolute).path();
    while (folder.startsWith(root) && folder != root) {
        m_fileTree.expand(folder);
        folder = QFileInfo(folder).path();
    }
    m_fileTree.setSelectedPath(absolute);
}

// A missing path beeps, a folder is revealed in the tree, and a file opens in an editor tab. The
// tab opens whether or not a card was found to fly from.
void ProjectBoards::openReference(const QString& path)
{
    // The preview refuses paths that lead out of the project: they read as missing.
    const FileReferences::Preview preview = m_references.preview(path);
    if (!preview.exists) {
        emit beep();
        return;
    }
    if (preview.isDirectory) {
        revealInTree(QFileInfo(m_project.rootURL + QLatin1Char('/') + path).absoluteFilePath(), true);
        return;
    }
    // A card can be a starting point only while the board is on screen. From the editor the file
    // opens without a morph.
    if (m_layout.surface() == Surface::board) {
        const Board& board = m_boardModel->board();
        const auto card = std::find_if(board.nodes.cbegin(), board.nodes.cend(), [&](const BoardNode& node) {
            return node.kind == NodeKind::fileCard && node.referencedPaths().contains(path);
        });
        if (card != board.nodes.cend()) {
            // The first file card in node order is used when several refer to the path. If the
            // model has no state for it there is no rectangle, and the morph is left out.
            if (const std::optional<Rect> from = cardRectInWindow(card->id)) {
                // The card is remembered together with its path, so that morphBackToCard can tell
                // whether the active tab is still the file this card opened.
                m_layout.morphCard = std::make_pair(card->id, path);
                m_layout.setMorph(WindowLayout::Morph{*from, m_boardModel->canvasFrameInWindow(), QUuid::createUuid()});
            }
        }
    }
    m_tabs.openFile(path);
}

// Selects the card of a file, brings it into view and shows the board. Without a card for the path
// nothing changes, not even the surface.
void ProjectBoards::returnToCard(const QString& path)
{
    const Board& board = m_boardModel->board();
    const auto card = std::find_if(board.nodes.cbegin(), board.nodes.cend(), [&](const BoardNode& node) {
        return node.kind == NodeKind::fileCard && node.referencedPaths().contains(path);
    });
    if (card == board.nodes.cend())
        return;
    // Copied out because the iterator points into the board's node list and must not be relied on
    // once the model is asked to do things.
    const QUuid id = card->id;
    m_boardModel->select(QList{id});
    // The camera moves only if the card is not wholly inside the visible rectangle; otherwise the
    // person's view is left alone.
    if (const std::optional<Rect> bounds = m_boardModel->board().bounds({id});
        bounds && !m_boardModel->visibleBoardRect().contains(*bounds))
        m_boardModel->focus({id});
    // Set before the surface changes, so that morphBackToCard already finds this card if the
    // change leads to it.
    m_layout.morphCard = std::make_pair(id, path);
    m_layout.setSurface(Surface::board);
}

// Unlike returnToCard, this takes items of any kind that refer to the path, can select several at
// once, and does not switch the surface.
void ProjectBoards::revealFileOnBoard(const QString& path)
{
    const Board& board = m_boardModel->board();
    const BoardLookup lookup(board);
    QList<QUuid> shown;
    IdSet seen;
    for (const BoardNode& node : board.nodes) {
        if (!node.referencedPaths().contains(path))
            continue;
        // An item inside a preset stands for the preset: the nearest preset frame above it.
        QUuid standIn = node.id;
        for (const QUuid& ancestor : lookup.ancestorIDs(node)) {
            const BoardNode* frame = lookup.node(ancestor);
            if (frame && frame->stringProp(u"preset")) {
                standIn = ancestor;
                break;
            }
        }
        if (!seen.contains(standIn)) {
            seen.insert(standIn);
            shown.append(standIn);
        }
    }
    if (shown.isEmpty())
        return;
    m_boardModel->select(shown);
    // The bounds are those of the whole selection, so one item outside the view is enough to move
    // the camera.
    if (const std::optional<Rect> bounds = m_boardModel->board().bounds(shown);
        bounds && !m_boardModel->visibleBoardRect().contains(*bounds))
        m_boardModel->focus(shown);
}

// Climbs from the single selected item through its parents to a slide frame or a deck. An item on
// a slide inside a deck gives the slide, because that is met first; the deck is given when the
// climb starts above the slides.
std::optional<QUuid> ProjectBoards::selectedSlideID() const
{
    const QList<QUuid>& selection = m_boardModel->selection();
    if (selection.size() != 1)
        return std::nullopt;
    const Board& board = m_boardModel->board();
    const auto find = [&](const QUuid& id) -> const BoardNode* {
        for (const BoardNode& node : board.nodes)
            if (node.id == id)
                return &node;
        return nullptr;
    };
    QUuid at = selection.first();
    // Bounded by the board's nesting limit, so a parent cycle in a damaged board ends.
    for (int depth = 0; depth <= Board::maximumDepth + 1; ++depth) {
        const BoardNode* node = find(at);
        // A parent id that names no node ends the climb with that id in hand; the lookup after the
        // loop then fails as well, and the result is nullopt.
        if (!node)
            break;
        if (node->kind == NodeKind::frame && (slideSize(*node) || node->boolProp(u"deck") == true))
            break;
        if (!node->parent)
            break;
        at = *node->parent;
    }
    // The loop can also end at the outermost item or at its depth bound, so the node it stopped on
    // is judged again instead of being taken for a slide or deck.
    const BoardNode* stop = find(at);
    if (!stop)
        return std::nullopt;
    if (stop->kind == NodeKind::frame && slideSize(*stop))
        return at;
    return isDeck(*stop) ? std::optional<QUuid>(at) : std::nullopt;
}

// ---- the morph between a card and the editor

std::optional<Rect> ProjectBoards::cardRectInWindow(const QUuid& nodeID) const
{
    // Without a state for the node there is no displayed frame to convert, and the callers go on
    // without a morph.
    const NodeState* state = m_boardModel->state(nodeID);
    if (!state)
        return std::nullopt;
    const Rect frame = state->displayFrame();
    const CanvasViewport& view = m_boardModel->viewport();
    const Point canvas = m_boardModel->canvasFrameInWindow().origin;
    // Board coordinates are scaled, then shifted by the viewport offset and the canvas origin.
    // With scale 2, offset 20 and origin 100, a card at x 30 and 50 wide lands at 60 + 20 + 100 =
    // 180 and is 100 wide.
    return Rect(view.offset.width + frame.minX() * view.scale + canvas.x,
                view.offset.height + frame.minY() * view.scale + canvas.y, frame.width() * view.scale,
                frame.height() * view.scale);
}

// Runs the morph the other way, from the canvas frame to the card. The card's rectangle is worked
// out anew, since the card or the camera may have moved since the file was opened.
void ProjectBoards::morphBackToCard()
{
    const auto& card = m_layout.morphCard;
    // The remembered card belongs to one file; with another tab active the editor would shrink
    // into the wrong card.
    if (!card || m_tabs.activeTabPath() != card->second)
        return;
    if (const std::optional<Rect> rect = cardRectInWindow(card->first)) {
        const Rect canvas = m_boardModel->canvasFrameInWindow();
        // The negative inset widens the canvas by 40 on each side. With a left edge at 100, a card
        // centred at x 70 still gets the morph and one at 50 does not.
        if (canvas.insetBy(-40, -40).contains(rect->center()))
            m_layout.setMorph(WindowLayout::Morph{canvas, *rect, QUuid::createUuid()});
    }
}

// ---- agent changes made while the editor was shown

int ProjectBoards::unseenPlacements() const
{
    // On the board itself the agent's changes are in plain sight, so counting applies to the
    // editor alone. The model may also be null here.
    if (m_layout.surface() != Surface::editor || !m_boardModel)
        return 0;
    int count = 0;
    for (const Activity& activity : m_boardModel->activities()) {
        // Strictly later: an activity dated at the very moment the editor was entered is not
        // counted.
        if (activity.author.isAgent() && activity.date > m_layout.editorEnteredAt())
            ++count;
    }
    return count;
}

// ---- versions and agent checkpoints

void ProjectBoards::checkpointBeforeAgent(const Board& board)
{
    // One checkpoint per board version is enough. The contains() test matters for a board at
    // version 0, which would otherwise match the default that value() gives for an unknown id.
    if (m_lastAgentCheckpoint.contains(board.id) && m_lastAgentCheckpoint.value(board.id) == board.version)
        return;
    if (board.nodes.isEmpty())
        return;
    // Recorded before the save runs, so a second call at the same version does not start another
    // one.
    m_lastAgentCheckpoint.insert(board.id, board.version);
    emit lastAgentCheckpointChanged();
    const QString root = m_project.rootURL;
    const Date now = Clock::shared().now();
    // The board is captured by value and the time taken beforehand, so the stored version shows
    // the state before the agent's change even if the work starts later.
    BlockingWork::start([root, board, now] {
        BoardHistoryStore(root).save(board, BoardVersion::Kind::beforeAgent, std::nullopt, now);
    });
}

void ProjectBoards::nameCurrentVersion(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    // Counting graphemes keeps the cut from splitting an emoji or a letter with combining marks,
    // which a plain cut at 40 UTF-16 units could do.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    int count = 0;
    qsizetype end = trimmed.size();
    while (graphemes.toNextBoundary() >= 0) {
        // Each boundary closes one grapheme, so the 40th is where the name is cut. A name of 12
        // runs out of boundaries first and keeps its full length.
        if (++count == 40) {
            end = graphemes.position();
            break;
        }
    }
    BoardHistoryStore(m_project.rootURL)
        .save(m_boardModel->board(), BoardVersion::Kind::named, trimmed.left(end), Clock::shared().now());
}

QString ProjectBoards::versionBoardName(const QString& boardName, const Date& date)
{
    const QDateTime at = date.toDateTime().toLocalTime();
    const QLocale locale;
    return boardName + QChar(0xFF08) + locale.toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(at.time(), QLocale::ShortFormat) + QChar(0xFF09);
}

std::optional<Board> ProjectBoards::versionBoard(const BoardVersion& version) const
{
    std::optional<Board> board = BoardHistoryStore(m_project.rootURL).load(m_boardModel->board().id, version.id);
    // Opening and restoring a version both load it here, so both get a board whose arranged frames
    // have been frozen.
    if (board)
        freezeArrangedFrames(*board);
    return board;
}

void ProjectBoards::openVersionAsBoard(const BoardVersion& version)
{
    std::optional<Board> board = versionBoard(version);
    if (!board)
        return;
    // Boards are found, and their files named, by id. A new one keeps this copy from taking the
    // place of the board it came from.
    board->id = QUuid::createUuid();
    board->name = versionBoardName(m_boardModel->board().name, version.date);
    board->version = 0;
    QList<Board> boards = m_boards;
    boards.append(*board);
    setBoards(boards);
    setBoardOrderFromBoards();
    persist(*board);
    switchBoard(board->id);
}

void ProjectBoards::restoreVersion(const BoardVersion& version)
{
    // Loaded before anything is saved, so a version that cannot be loaded leaves no extra entry in
    // the history.
    const std::optional<Board> board = versionBoard(version);
    if (!board)
        return;
    // The present content goes into the history first, so that a restore can itself be taken back.
    BoardHistoryStore(m_project.rootURL)
        .save(m_boardModel->board(), BoardVersion::Kind::beforeRestore, std::nullopt, Clock::shared().now());
    m_boardModel->restoreContent(*board, UIText::l(QStringLiteral("バージョンを戻す")));
}

// ---- facts

void ProjectBoards::rescanFacts()
{
    // The board model and the scan get the same list, so both leave out the same paths.
    const QStringList patterns = AIExclusion::patterns(m_project.rootURL, m_manifest);
    m_boardModel->setExcludedPatterns(patterns);
    // Each request takes the next number, and the newest wins. If request 6 follows 5 closely, 5
    // sees the higher number before it scans or when it returns, and its result is dropped.
    const quint64 generation = ++*m_factsGeneration;
    // The worker shares ownership of the counter, so it can read it even after this object is
    // gone; self is looked at only back on the main thread.
    const std::shared_ptr<std::atomic<quint64>> newest = m_factsGeneration;
    const QPointer<ProjectBoards> self(this);
    const QString root = m_project.rootURL;
    BlockingWork::start([self, newest, generation, root, patterns] {
        // A scan overtaken before it began is skipped; the newer one answers for it.
        if (newest->load() != generation)
            return;
        const ProjectFacts facts = ProjectFactsScan::scan(root, patterns, 4, 3000);
        const QString map = ProjectReader::map(root, patterns, 6000);
        onMain([self, newest, generation, facts, map] {
            // Tested again because a newer request may have come during the scan. Facts and map
            // are stored together, so they describe the same pass.
            if (!self || newest->load() != generation)
                return;
            self->setScannedFacts(facts);
            self->m_scannedMap = map;
        });
    });
}

ProjectFacts ProjectBoards::facts() const
{
    // Starts from the last scan and lays over it what can be asked now: Git state, notes,
    // selection and key. Those stay current between scans.
    ProjectFacts facts = m_scannedFacts;
    facts.hasGit = facts.hasGit || m_seams.isGitRepository();
    facts.isDirty = m_seams.isGitRepository() && !m_seams.gitChangedPaths().isEmpty();
    const Board& board = m_boardModel->board();
    facts.hasHumanNotes = std::any_of(board.nodes.cbegin(), board.nodes.cend(), [](const BoardNode& node) {
        return node.kind == NodeKind::note && !node.author.isAgent();
    });
    facts.hasSelection = !m_boardModel->selection().isEmpty();
    // The mock provider counts as having a key, so it does not depend on one being stored.
    facts.hasKey = m_settings.provider() == AppSettings::Provider::mock || m_settings.hasAPIKey();
    return facts;
}

std::optional<QString> ProjectBoards::gitChangesNote() const { return gitChangesNote(m_seams.gitChangedPaths()); }

// Sorting makes the note the same whatever order the paths come in, and taking the list by value
// leaves the caller's order alone. With 43 paths the first 40 are named and the rest is given as
// 3; no paths give nullopt, not an empty note.
std::optional<QString> ProjectBoards::gitChangesNote(QStringList paths)
{
    if (paths.isEmpty())
        return std::nullopt;
    std::sort(paths.begin(), paths.end());
    QString note = UIText::l(QStringLiteral("変更中のファイル（Git）: ")) + paths.mid(0, 40).join(QLatin1Char(' '));
    if (paths.size() > 40)
        note += UIText::l(QStringLiteral(" …（ほか %lld）"), {qint64(paths.size() - 40)});
    return note;
}

// ---- presence

void ProjectBoards::rebuildPresence() { m_references.rebuildPresence(m_boards); }

} // namespace wexly

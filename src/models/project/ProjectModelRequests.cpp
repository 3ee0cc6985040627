// SPDX-License-Identifier: GPL-3.0-or-later
// The person's requests to the built-in agent: the context that goes with them, the mentions
// the composer offers, the inline request on the board and the quick-start starters.
#include "domain/core/TextTrimming.h"
#include "domain/core/Uuid.h"
#include "domain/icons/FileSymbol.h"
#include "domain/layout/ContentSizes.h"
#include "domain/layout/LayoutEngine.h"
#include "domain/project/Starter.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelAsks.h"
#include "models/board/BoardModelComments.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/BoardModelSkeleton.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/SessionRecords.h"
#include "models/project/WindowLayout.h"
#include "models/sessions/SessionsModel.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTextBoundaryFinder>

namespace wexly {

namespace {

// Turns what the person asks into a message for the sessions model, or into an action on the
// board. mentionCandidates supplies the choices, setMentions holds the chosen ones, and
// sendToAgent writes them out beside the selection, the board name, the active file and the git
// note, then empties them. The inline paths start from the board's selection instead: askInline
// begins a request on it, and placeInlineAsAction leaves an action node that records the selected
// nodes as its targets. chooseStarter attaches a starter to the sessions model, and answerOption
// sends around whatever is attached.
QString lastPathComponent(const QString& path)
{
    QString trimmed = path;
    // Trailing slashes go first, so "/a/b/" gives "b" and not an empty name. Without a slash
    // lastIndexOf is -1, and mid(0) below returns the whole text.
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

QString firstCharacters(const QString& text, qsizetype count)
{
    // Counting graphemes keeps the cut from splitting a surrogate pair or a letter from its
    // combining marks. When the finder runs out before `count`, the text comes back whole.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype n = 0; n < count; ++n)
        if (finder.toNextBoundary() < 0)
            return text;
    return text.left(finder.position());
}

} // namespace

SessionsModel& ProjectModel::sessions() const { return m_sessionRecords->sessions(); }

void ProjectModel::setMentions(const QList<Mention>& value)
{
    if (m_mentions == value)
        return;
    m_mentions = value;
    emit mentionsChanged();
}

void ProjectModel::setInlinePrompt(const QString& value)
{
    if (m_inlinePrompt == value)
        return;
    m_inlinePrompt = value;
    emit inlinePromptChanged();
}

QList<ProjectModel::Mention> ProjectModel::mentionCandidates(const QString& query) const
{
    const QString needle = query.toLower();
    const BoardModel* board = m_boards->boardModel();
    QList<Mention> all;
    if (board) {
        for (const BoardNode& node : board->board().nodes) {
            if (node.kind != NodeKind::frame)
                continue;
            const QString* title = node.props.findString(u"title");
            const QString* role = node.props.findString(u"role");
            // A frame needs a title to be offered, since the title is the mention's name. Frames
            // whose role is "group" are left out.
            if (!title || title->isEmpty() || (role && *role == u"group"))
                continue;
            const QString& name = *title;
            all.append(Mention{newUuid(), name, QStringLiteral("rectangle.dashed"), node.id, std::nullopt});
        }
    }
    QStringList paths;
    if (board)
        for (const BoardNode& node : board->board().nodes)
            paths += node.referencedPaths();
    for (const EditorTab& tab : m_tabs->list())
        paths.append(tab.path);
    // A file may be referenced by several nodes and be open in a tab as well. The first occurrence
    // wins, so files the board refers to come before those that are only open.
    QSet<QString> seen;
    for (const QString& path : std::as_const(paths)) {
        if (seen.contains(path))
            continue;
        seen.insert(path);
        all.append(Mention{newUuid(), lastPathComponent(path), FileIcon::symbol(path), std::nullopt, path});
    }
    QList<Mention> kept;
    for (const Mention& m : std::as_const(all)) {
        // An empty query keeps everything, so the list is then the first seven candidates, frames
        // before files. A file also matches on its path: "src" finds "src/main.cpp" although its
        // name lacks it.
        if (needle.isEmpty() || m.name.toLower().contains(needle) || (m.path && m.path->toLower().contains(needle)))
            kept.append(m);
        if (kept.size() == 7)
            break;
    }
    return kept;
}

void ProjectModel::sendToAgent(const QString& prompt, const QStringList& chips, const QStringList& aiContext)
{
    BoardModel* board = m_boards->boardModel();
    QStringList contextChips;
    if (board && !board->selection().isEmpty())
        contextChips.append(QStringLiteral("選択 %1 件").arg(board->selection().size()));
    contextChips.append(QStringLiteral("ボード：") + (board ? board->board().name : QString()));
    contextChips += chips;
    for (const Mention& m : std::as_const(m_mentions)) {
        if (!m.nodeID)
            contextChips.append(QStringLiteral("言及：ファイル ") + m.path.value_or(m.name));
        else
            contextChips.append(QStringLiteral("言及：「") + m.name + QStringLiteral("」（id ") + uuidString(*m.nodeID)
                                + QStringLiteral("）"));
    }
    // Cleared only after the loop above has written the mentions into the chips; each mention goes
    // with one message.
    setMentions({});
    if (m_layout->surface() == Surface::editor) {
        const std::optional<QString>& active = m_tabs->activeTabPath();
        for (const EditorTab& tab : m_tabs->list())
            if (active && tab.path == *active) {
                contextChips.append(QStringLiteral("ファイル：") + tab.path);
                break;
            }
    }
    QStringList context = aiContext;
    if (const std::optional<QString> note = m_boards->gitChangesNote())
        context.append(*note);
    sessions().send(prompt, contextChips, m_settings, board, m_project, m_boards->manifest(), m_boards->scannedMap(),
                    std::nullopt, context);
}

void ProjectModel::answerOption(const QString& option)
{
    SessionsModel& model = sessions();
    // The attached starter is set aside while the option is sent and put back afterwards, so it is
    // still there for the next message.
    const std::optional<SessionsModel::AttachedStarter> attached = model.attached();
    model.setAttached(std::nullopt);
    model.send(option, {}, m_settings, m_boards->boardModel(), m_project, m_boards->manifest(), m_boards->scannedMap(),
               std::nullopt, {});
    model.setAttached(attached);
}

void ProjectModel::askInline()
{
    BoardModel* board = m_boards->boardModel();
    if (!board || board->selection().isEmpty())
        return;
    m_layout->setAskingInline(false);
    beginRequestOnSelection(*board);
}

void ProjectModel::placeInlineAsAction()
{
    BoardModel* board = m_boards->boardModel();
    const QString prompt = trimmedWhitespace(m_inlinePrompt);
    if (!board || prompt.isEmpty())
        return;
    const std::optional<Rect> bounds = board->selectionBounds();
    if (!bounds)
        return;
    // Copied before addAction runs, so the targets stay those the person had selected whatever
    // becomes of the selection.
    const QList<QUuid> targets = board->selection();
    m_layout->setAskingInline(false);
    setInlinePrompt(QString());
    QString label;
    // The label is the first line that isn't empty, cut to 40 characters; the whole text stays in
    // `prompt`. The class lists the Unicode line and paragraph separators too, so such a break
    // also ends the label.
    for (const QString& line : prompt.split(QRegularExpression(QStringLiteral("[\\n\\r\\x{2028}\\x{2029}\\x{85}\\v\\f]")),
                                            Qt::SkipEmptyParts)) {
        label = firstCharacters(line, 40);
        break;
    }
    JSONObject props;
    props.insert(QStringLiteral("text"), label);
    props.insert(QStringLiteral("prompt"), prompt);
    const double width = 240;
    const double height = ContentSizes::actionHeight(props, width).value_or(120);
    const Point spot = LayoutEngine::freeSpot(Size{width, height}, Point{bounds->minX(), bounds->maxY() + 24},
                                              board->board().nodes, false, 32);
    // `spot` is a top-left corner, sought from 24 below the selection, while addAction is given
    // the middle: with a width of 240, a spot at x 100 becomes 220.
    const std::optional<QUuid> added =
        addAction(*board, label, prompt, Point{spot.x + width / 2, spot.y + height / 2});
    if (!added)
        return;
    JSONArray ids;
    for (const QUuid& id : targets)
        ids.append(uuidString(id));
    JSONObject target;
    target.insert(QStringLiteral("targets"), ids);
    // The targets need a second step, because addAction takes only the label, prompt and position
    // and returns the ID they are stored under.
    updateProps(*board, *added, target);
}

void ProjectModel::chooseStarter(const Starter& starter)
{
    m_layout->setSurface(Surface::board);
    std::optional<QUuid> skeletonID;
    BoardModel* board = m_boards->boardModel();
    if (starter.skeleton && board) {
        skeletonID = placeSkeleton(*board, *starter.skeleton);
        board->select(QList<QUuid>{});
    }
    SessionsModel& model = sessions();
    model.setAttached(SessionsModel::AttachedStarter{newUuid(), starter, skeletonID});
    model.setFocusRequest(newUuid());
    // togglePanel flips the panel, so without this check an open one would close.
    if (!m_layout->current().rightOpen)
        m_layout->togglePanel(PanelSide::right);
    if (board)
        board->dismissOrigin();
}

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelFrames.h"

#include "models/board/BoardModel.h"

#include "domain/edit/FreeCanvas.h"
#include "domain/layout/LayoutEngine.h"

#include "domain/core/IdHash.h"
#include "services/localization/UIText.h"

namespace wexly {

namespace {

// Changes one frame's mode, direction, size, surface or name band by turning the request into
// board commands for the model, and answers which preset surrounds a node and what a new frame is
// called. Setting or clearing a mode sends the arrange command and a possible new title in the
// same act() call, so both belong to one change. The two title helpers decide whether the present
// title may be replaced. presetFrame() and nextFrameTitle() only read the board.
QString trimmedSpacesAndTabs(const QString& text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && (text.at(start) == u' ' || text.at(start) == u'\t'))
        ++start;
    while (end > start && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t'))
        --end;
    return text.mid(start, end - start);
}

// Retitles a frame whose title is a default one (empty, "フレーム" or a mode's label).
QList<BoardCommand> defaultTitleUpdate(const BoardModel& model, const QUuid& id, const QString& title)
{
    const BoardNode* node = model.board().node(id);
    if (!node)
        return {};
    // Spaces and tabs around the title don't count, so a title of two spaces is empty and
    // therefore a default one.
    const QString current = trimmedSpacesAndTabs(node->title());
    bool isDefault = current.isEmpty() || current == u"フレーム";
    // Counting every mode's label lets a frame that got its title from one mode take the next
    // mode's label, while a title that matches none of them stays.
    for (BoardMode mode : allCases<BoardMode>())
        isDefault = isDefault || current == label(mode);
    // The empty list adds nothing to the caller's commands, so the frame is still arranged when
    // its title is kept.
    if (!isDefault || current == title)
        return {};
    return {BoardCommand::update(id, JSONObject{{QStringLiteral("title"), title}})};
}

const BoardNode* frameNode(const BoardModel& model, const QUuid& id)
{
    const BoardNode* node = model.board().node(id);
    return node && node->kind == NodeKind::frame ? node : nullptr;
}

} // namespace

void setModeDirection(BoardModel& model, ModeDirection direction, const QUuid& frameID)
{
    if (const BoardNode* node = model.board().node(frameID); node && modeDirection(*node) == direction)
        return;
    model.act({BoardCommand::update(frameID, JSONObject{{QStringLiteral("direction"), toString(direction)}})},
              UIText::l(QStringLiteral("向きを%@に"), {label(direction)}), true);
}

void setMode(BoardModel& model, BoardMode mode, const QUuid& frameID)
{
    QList<BoardCommand> commands{BoardCommand::arrange(frameID, layout(mode))};
    commands += defaultTitleUpdate(model, frameID, label(mode));
    model.act(commands, UIText::l(QStringLiteral("%@にする"), {label(mode)}), true);
}

void clearMode(BoardModel& model, const QUuid& frameID)
{
    QList<BoardCommand> commands{BoardCommand::arrange(frameID, FrameLayout::free)};
    commands += defaultTitleUpdate(model, frameID, QStringLiteral("フレーム"));
    model.act(commands, QStringLiteral("通常のフレームに戻す"), true);
}

void fitFrameToContents(BoardModel& model, const QUuid& frameID)
{
    const BoardNode* node = frameNode(model, frameID);
    // Frames with an arranged layout are left alone; only a free one is resized here.
    if (!node || node->layout() != FrameLayout::free)
        return;
    const std::optional<Rect> rect = LayoutEngine::fittingRect(*node, model.board().children(frameID), false);
    if (!rect)
        return;
    // Both steps may give nothing, a missing rectangle above or a missing command here, and the
    // frame then keeps its size without an act() call.
    if (const auto command = resizeCommand(model.board(), frameID, *rect, false))
        model.act({*command}, QStringLiteral("フレームを中身に合わせる"), true);
}

void setFrameSurface(BoardModel& model, const QUuid& frameID, bool on)
{
    if (!frameNode(model, frameID))
        return;
    // Null stands for no surface and true for a surface. setFrameLabel() is the other way round:
    // null stands for a shown name and false for a hidden one.
    model.act({BoardCommand::update(frameID, JSONObject{{QStringLiteral("surface"), on ? JSONValue(true) : JSONValue()}})},
              on ? QStringLiteral("面を描く") : QStringLiteral("面を描かない"));
}

void setFrameLabel(BoardModel& model, const QUuid& frameID, bool shown)
{
    if (!frameNode(model, frameID))
        return;
    model.act({BoardCommand::update(frameID, JSONObject{{QStringLiteral("label"), shown ? JSONValue() : JSONValue(false)}})},
              shown ? QStringLiteral("名前を出す") : QStringLiteral("名前を出さない"), true);
}

std::optional<QUuid> presetFrame(const BoardModel& model, const QUuid& containing)
{
    const Board& board = model.board();
    const BoardNode* node = board.node(containing);
    if (!node)
        return std::nullopt;
    IdSet seen{containing}; // parent links read from files may loop
    std::optional<QUuid> at = node->parent;
    // Starts at the parent, so a preset on the given node itself is not found. If A lies in B and
    // B names A as its parent, the walk visits B, finds A already in `seen` and ends without a
    // preset.
    while (at && !seen.contains(*at)) {
        seen.insert(*at);
        const BoardNode* ancestor = board.node(*at);
        // A parent id that names no node ends the search.
        if (!ancestor)
            return std::nullopt;
        if (ancestor->preset())
            return ancestor->id;
        at = ancestor->parent;
    }
    return std::nullopt;
}

QString nextFrameTitle(const BoardModel& model)
{
    QSet<qint64> used;
    const QString prefix = QStringLiteral("フレーム ");
    for (const BoardNode& node : model.board().nodes) {
        if (node.kind != NodeKind::frame)
            continue;
        const QString title = node.title();
        if (!title.startsWith(prefix))
            continue;
        const QStringView rest = QStringView(title).mid(prefix.size());
        qsizetype i = 0;
        // One sign may come first: "+3" counts as 3, and "-3" as -3, a number the search from 1
        // never meets.
        if (i < rest.size() && (rest.at(i) == u'+' || rest.at(i) == u'-'))
            ++i;
        if (i == rest.size())
            continue;
        // toLongLong() alone would also take text with leading spaces, so each character after the
        // sign is checked here.
        bool digits = true;
        for (qsizetype j = i; j < rest.size(); ++j)
            digits = digits && rest.at(j) >= u'0' && rest.at(j) <= u'9';
        bool ok = false;
        const qint64 number = rest.toLongLong(&ok);
        // A number too large for 64 bits leaves `ok` false and is passed over, as no search from 1
        // could reach it.
        if (digits && ok)
            used.insert(number);
    }
    // Titles numbered 1, 2 and 4 give 3, and a board without numbered titles gives 1.
    qint64 n = 1;
    while (used.contains(n))
        ++n;
    return prefix + QString::number(n);
}

} // namespace wexly

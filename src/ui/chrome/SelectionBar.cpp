// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/SelectionBar.h"

#include "domain/asks/Asks.h"
#include "domain/board/BoardLookup.h"
#include "domain/diagrams/DiagramQueries.h"
#include "domain/slides/BoardSlides.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelAsks.h"
#include "models/board/BoardModelCharts.h"
#include "models/board/BoardModelDiagrams.h"
#include "models/board/BoardModelFiles.h"
#include "models/board/BoardModelRestructure.h"
#include "models/board/BoardModelStyleChanges.h"
#include "domain/board/TextSettings.h"
#include "models/board/BoardModelStyles.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "models/project/ProjectSeams.h"
#include "services/localization/UIText.h"
#include "ui/chrome/BarControls.h"
#include "ui/chrome/ChartControls.h"
#include "ui/chrome/ChromeParts.h"
#include "ui/chrome/DiagramControls.h"
#include "ui/chrome/MoreMenu.h"
#include "ui/chrome/SlideControls.h"
#include "ui/chrome/TableHeaderMenu.h"
#include "ui/chrome/TextStyleRow.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/PopUpMenu.h"
#include "ui/design/Theme.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace wexly {

namespace {

using Group = SelectionBar::Group;

// An id with no state is passed over, so an empty selection, or one whose ids all lack a state,
// gives false. The scan stops at the first match.
bool anyOfKind(const BoardModel& board, NodeKind kind)
{
    for (const QUuid& id : board.selection()) {
        if (const NodeState* state = board.state(id); state && state->node().kind == kind)
            return true;
    }
    return false;
}

// An id without a state fails the test, and an empty selection passes it. build() asks this only
// for Group::text, which groups() adds only when the selection has a text-bearing node, so the
// empty case doesn't reach the row.
bool allText(const BoardModel& board)
{
    for (const QUuid& id : board.selection()) {
        const NodeState* state = board.state(id);
        if (!state || state->node().kind != NodeKind::text)
            return false;
    }
    return true;
}

// An id without a state counts as "not a frame" here, the reverse of how anyOfKind treats it. An
// empty selection gives false, so wrapping isn't offered for it.
bool someNotFrame(const BoardModel& board)
{
    for (const QUuid& id : board.selection()) {
        const NodeState* state = board.state(id);
        if (!state || state->node().kind != NodeKind::frame)
            return true;
    }
    return false;
}

// Null has two meanings: the selection doesn't hold exactly one id, or the board has no node for
// that id. So a count of one doesn't prove that the pointer is set, and callers test the pointer
// itself.
const BoardNode* singleNode(const BoardModel& board)
{
    return board.selection().size() == 1 ? board.board().node(board.selection().first()) : nullptr;
}

// Takes the text's key, not the shown text. The plain format keeps QLabel from guessing: a
// translation holding something like markup is shown as written.
QLabel* hint(const QString& key)
{
    auto* label = new QLabel(UIText::l(key));
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(11));
    label->setContentsMargins(8, 0, 8, 0);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(Theme::text3(), false));
    label->setPalette(palette);
    return label;
}

} // namespace

// build() comes last because it reads the members set by the initialisers. It runs once, so the
// row shows the selection as it was when the bar was made; a changed selection needs a new bar.
SelectionBar::SelectionBar(BoardModel& board, ProjectSeams& seams, Popover::Edge popoverEdge,
                           const TerminalsModel* terminals, QWidget* parent)
    : ChromeBar(8, parent), m_board(board), m_seams(seams), m_popoverEdge(popoverEdge), m_terminals(terminals)
{
    setObjectName(QStringLiteral("selectionBar"));
    // Read by the controls of other parts that open popovers from the bar.
    setProperty("barPopoverEdge", int(popoverEdge));
    build();
}

// The order of the appends is the order on the row, since build() walks the list as it stands. Two
// selected notes, for example, give noteColors, arrangement, connect, wrap, more, divider and ask,
// with appearance and text after noteColors if the board reports stylable and text-bearing nodes
// among them.
QList<Group> SelectionBar::groups(const BoardModel& board)
{
    QList<Group> out;
    const qsizetype count = board.selection().size();
    const BoardNode* single = singleNode(board);
    // False when there is no single node, so a condition that starts with singleOf may dereference
    // the pointer after the &&.
    const auto singleOf = [single](NodeKind kind) { return single && single->kind == kind; };
    if (anyOfKind(board, NodeKind::note))
        out.append(Group::noteColors);
    if (anyOfKind(board, NodeKind::shape))
        out.append(Group::shapeStyle);
    if (!selectedStylable(board).isEmpty())
        out.append(Group::appearance);
    if (!board.selectedTextBearing().isEmpty())
        out.append(Group::text);
    // The frame is tested for null before its mode is read. A node whose frame has no mode gets no
    // diagram group.
    if (count == 1) {
        if (const BoardNode* frame = modeFrame(board.board(), board.selection().first()); frame && mode(*frame))
            out.append(Group::diagramItem);
    }
    if (singleOf(NodeKind::entity))
        out.append(Group::entityHint);
    if (count >= 2)
        out.append(Group::arrangement);
    if (singleOf(NodeKind::question))
        out.append(Group::questionDisplay);
    // What counts is whether a preset or role property is found, not what it holds. A slide or
    // deck may still pass this test and then have both this group and its own one further on;
    // build() leaves the colour swatches out for it.
    if (singleOf(NodeKind::frame) && !single->props.find(u"preset") && !single->props.find(u"role"))
        out.append(Group::frame);
    if (singleOf(NodeKind::table))
        out.append(Group::table);
    if (singleOf(NodeKind::chart))
        out.append(Group::chart);
    if (single && slideSize(*single))
        out.append(Group::slide);
    if (count >= 2)
        out.append(Group::connect);
    if (single && isDeck(*single))
        out.append(Group::deck);
    // One node is enough for wrapping, as long as it isn't a frame. A selection made up of frames
    // alone doesn't get the button.
    if (someNotFrame(board))
        out.append(Group::wrap);
    // Tests the count, not the node pointer: the comment button needs just the id, which build()
    // takes with first() and which exists when the count is one.
    if (count == 1)
        out.append(Group::comments);
    // These three have no condition, so the list is never empty and the row ends with the request
    // to the AI.
    out.append({Group::more, Group::divider, Group::ask});
    return out;
}

// A note whose colour is missing or isn't a string counts as yellow. So a note without a colour
// and one set to "yellow" agree on yellow, while adding a "blue" one gives none. Other kinds in
// the selection don't take part.
std::optional<QString> SelectionBar::noteColor(const BoardModel& board)
{
    QSet<QString> colors;
    for (const QUuid& id : board.selection()) {
        // Through the states' index: a selection of every node stays linear.
        const NodeState* state = board.state(id);
        const BoardNode* node = state ? &state->node() : nullptr;
        if (!node || node->kind != NodeKind::note)
            continue;
        const JSONValue* color = node->props.find(u"color");
        colors.insert(color && color->isString() ? color->string() : QStringLiteral("yellow"));
        // A second colour settles the answer, so the rest of the selection needn't be read.
        if (colors.size() > 1)
            return std::nullopt;
    }
    // Only an empty set can fail here, which means that no note was selected.
    if (colors.size() != 1)
        return std::nullopt;
    return *colors.cbegin();
}

// Walks all the comments of the board, so the cost grows with the board and not with the node.
// Three threads on the node with one resolved give 2.
qsizetype SelectionBar::openThreads(const BoardModel& board, const QUuid& id)
{
    qsizetype open = 0;
    for (const BoardComment& thread : board.board().comments) {
        if (thread.target == id && !thread.isResolved())
            ++open;
    }
    return open;
}

// The groups are worked out first and kept for shownGroups(), then each adds its widgets in turn.
// Handlers run long after this call, so they hold the board through a QPointer and test it before
// use, and they hold ids by value instead of node pointers.
void SelectionBar::build()
{
    m_groups = groups(m_board);
    const QPointer<BoardModel> board(&m_board);
    ProjectSeams* seams = &m_seams;
    const ChromeParts& parts = ChromeParts::shared();
    const BoardNode* single = singleNode(m_board);
    // The cases that dereference this, or the node pointer, rely on groups() having added them
    // only for a single node. A new condition there must keep that promise.
    const std::optional<QUuid> singleID = single ? std::optional(single->id) : std::nullopt;
    // Skips a null widget, but not a divider that the caller adds after it. That is why the cases
    // whose widget may be missing test it themselves.
    const auto add = [this](QWidget* widget) {
        if (widget)
            row()->addWidget(widget);
    };
    // The maker may be unset in ChromeParts, which gives null. A group can therefore be in
    // m_groups and still put nothing on the row.
    const auto part = [this](const std::function<QWidget*(BoardModel&)>& make) -> QWidget* {
        return make ? make(m_board) : nullptr;
    };
    for (const Group group : m_groups) {
        switch (group) {
        case Group::noteColors:
            // A pick without a name is dropped here, because a note has no "no colour" choice. The
            // frame's swatches below pass such a pick on.
            add(new SwatchRow(noteColor(m_board), false, [board](const std::optional<QString>& name) {
                if (board && name)
                    setColor(*board, *name);
            }));
            add(barDivider());
            break;
        case Group::appearance:
            // The divider goes in only together with the shelf; otherwise it would stand alone.
            if (QWidget* shelf = part(parts.appearanceShelf)) {
                add(shelf);
                add(barDivider());
            }
            break;
        case Group::entityHint:
            add(hint(QStringLiteral("二度押しで書く · 鍵の欄で主キー・外部キー")));
            add(barDivider());
            break;
        case Group::arrangement:
            if (QWidget* arrangement = part(parts.arrangementControl)) {
                add(arrangement);
                add(barDivider());
            }
            break;
        case Group::frame: {
            const QUuid id = *singleID;
            // What opens the group depends on the frame. One with a mode gets the mode picker, a
            // plain one gets the colour swatches, and a slide or deck without a mode gets neither.
            const bool slideOrDeck = slideSize(*single) || isDeck(*single);
            const bool files = acceptsFiles(m_board, id);
            const std::optional<BoardMode> frameMode = mode(*single);
            if (frameMode) {
                add(DiagramControls::modePicker(m_board, *single));
                // The direction picker is added only for a frame that has a direction to report.
                if (const std::optional<ModeDirection> direction = modeDirection(*single))
                    add(DiagramControls::directionPicker(m_board, *single, *direction));
            } else if (!slideOrDeck) {
                // A missing or non-string colour stays "none" here, where noteColor falls back to
                // yellow.
                const JSONValue* color = single->props.find(u"color");
                add(new SwatchRow(color && color->isString() ? std::optional(color->string()) : std::nullopt, true,
                                  [board, id](const std::optional<QString>& name) {
                                      if (board)
                                          setFrameColor(*board, id, name);
                                  }));
            }
            if (files) {
                Button* attach = BarControls::barButton(QStringLiteral("paperclip"), QStringLiteral("ファイル"), [board, id] {
                    if (!board || !board->interaction())
                        return;
                    CanvasInteraction& i = *board->interaction();
                    // Editing ends first, and the target frame is set before the picker is marked
                    // open, so an open picker already knows where its files go.
                    i.endEditing();
                    i.setAttachingTo(id);
                    i.setFilePickerOpen(true);
                });
                HoverName::install(attach, QStringLiteral("ファイルを付ける（木からフレームへ落としても付く）"));
                add(attach);
            }
            // Removing the frame is offered only while it has children to keep.
            if (!m_board.board().children(id).isEmpty()) {
                // Mirrors the conditions above: true if a mode picker, swatches or the attach
                // button came before. A slide without a mode that takes no files but has children
                // starts with the unwrap button, with no divider in front. Change this along with
                // those conditions.
                if (frameMode || !slideOrDeck || files)
                    add(barDivider());
                Button* unwrap = BarControls::barButton(QStringLiteral("square.dashed"), QStringLiteral("枠を外す"), [board] {
                    if (board)
                        unwrapSelection(*board);
                });
                HoverName::install(unwrap, QStringLiteral("枠を外す（中身は残す）⇧⌘G"));
                add(unwrap);
            }
            add(barDivider());
            break;
        }
        case Group::table: {
            const QUuid id = *singleID;
            add(TableHeaderMenu::make(m_board, *single));
            // The id is fixed when the bar is built, so the click charts this table, whatever is
            // selected by then.
            Button* chart = BarControls::barButton(QStringLiteral("chart.bar.xaxis"), QStringLiteral("グラフ"), [board, id] {
                if (board)
                    addChart(*board, id);
            });
            HoverName::install(chart, QStringLiteral("この表の数をグラフにする（表を直すとグラフも変わる）"));
            add(chart);
            add(barDivider());
            break;
        }
        case Group::connect:
            // No divider follows. The connect, wrap, comment and more buttons stand together, and
            // Group::divider closes the run before the request button.
            add(BarControls::barButton(QStringLiteral("arrow.right"), QStringLiteral("つなぐ"), [board] {
                if (board)
                    connectSelection(*board);
            }));
            break;
        case Group::wrap:
            add(BarControls::barButton(QStringLiteral("rectangle.dashed"), QStringLiteral("囲う"), [board] {
                if (board)
                    groupSelection(*board);
            }));
            break;
        case Group::comments: {
            // Counted once, when the bar is built. Two open threads give the filled bubble with a
            // 2 in its label; none gives the outlined bubble and the plain label.
            const qsizetype open = openThreads(m_board, m_board.selection().first());
            // Shared by both faces of the button. It reads the selection at the time of the click.
            const auto comment = [board, seams] {
                if (board)
                    seams->beginCommentOnSelection(board->selection());
            };
            Button* button = open > 0 ? BarControls::barButton(QStringLiteral("bubble.left.fill"),
                                                               UIText::l(QStringLiteral("コメント %lld"), {qint64(open)}), comment)
                                      : BarControls::barButton(QStringLiteral("bubble.left"), QStringLiteral("コメント"), comment);
            HoverName::install(button, open > 0 ? QStringLiteral("この要素のコメントを開く")
                                                : QStringLiteral("この要素にコメントを付ける（✦ で AI に聞ける）"));
            add(button);
            break;
        }
        case Group::more:
            // The terminals pointer may be null, its default in the constructor, and is passed on
            // as it is.
            add(MoreMenu::button(m_board, m_seams, m_terminals));
            break;
        case Group::divider:
            add(barDivider());
            break;
        case Group::ask: {
            Button* ask = BarControls::barButton(QStringLiteral("sparkles"), QStringLiteral("依頼"), [seams] { seams->askInline(); });
            ask->setLabelFont(Theme::font(12, QFont::Medium));
            ask->setLabelColor(Theme::ai());
            ask->setObjectName(QStringLiteral("askInline"));
            add(ask);
            break;
        }
        case Group::text:
            // Inline for text alone; the same row behind the "Aa" shelf for any other kind.
            add(allText(m_board) ? TextStyle::row(m_board, m_popoverEdge) : TextStyle::shelf(m_board, m_popoverEdge));
            add(barDivider());
            break;
        case Group::shapeStyle:
            add(DiagramControls::shapeControls(m_board, m_popoverEdge));
            add(barDivider());
            break;
        case Group::diagramItem: {
            const QUuid id = m_board.selection().first();
            const BoardNode* frame = modeFrame(m_board.board(), id);
            // The lane and step menus need a swimlane frame and a cell for the node. laneCell is
            // asked only once a frame is known.
            const std::optional<LaneCell> cell = frame ? laneCell(m_board.board(), id) : std::nullopt;
            if (frame && mode(*frame) == BoardMode::swimlane && cell) {
                const LaneBands bands = laneBands(m_board.board(), *frame);
                // One pass for the lane and one for the step. Each tuple holds the menu's title,
                // the field's key, the node's current value and the values to choose from.
                for (const auto& [title, field, value, options] :
                     {std::tuple{QStringLiteral("レーン"), QStringLiteral("lane"), cell->lane, bands.lanes},
                      std::tuple{QStringLiteral("工程"), QStringLiteral("step"), cell->step, bands.steps}}) {
                    // A named copy for the handler to capture: C++17 doesn't let a lambda capture
                    // a structured binding, and the tuples are gone after the loop.
                    const QString key = field;
                    add(DiagramControls::fieldMenu(title, value, options, [board, key, id](const QString& picked) {
                        if (board)
                            setModeField(*board, key, id, picked);
                    }));
                }
            }
            add(barDivider());
            break;
        }
        case Group::questionDisplay: {
            const QUuid id = *singleID;
            // Made with an empty handler, because the click handler needs the button itself to
            // place its menu, and that exists only once this call returns. The label names the
            // display in use now.
            Button* display = BarControls::barButton(QStringLiteral("text.bubble"),
                                                     Asks::isComment(single->props) ? QStringLiteral("コメント") : QStringLiteral("展開表示"), {});
            display->setLabelColor(Theme::text2());
            display->setObjectName(QStringLiteral("questionDisplay"));
            // A pinned question still shows its display, but it can't be changed from here.
            display->setEnabled(!m_board.board().isPinned(id));
            // The button is also the context object, so the connection ends with it and the
            // captured pointer isn't used after that.
            connect(display, &QAbstractButton::clicked, display, [board, display, id] {
                // The menu's corner goes to the button's lower left: the local point (0, height),
                // turned into screen coordinates. The flag is true for showing as a comment and
                // false for opening out on the board.
                PopUpMenu::show({PopUpItem::action(UIText::l(QStringLiteral("コメント表示")),
                                                   [board, id] {
                                                       if (board)
                                                           setQuestionDisplay(*board, id, true);
                                                   }),
                                 PopUpItem::action(UIText::l(QStringLiteral("ボード上に展開")),
                                                   [board, id] {
                                                       if (board)
                                                           setQuestionDisplay(*board, id, false);
                                                   })},
                                display->mapToGlobal(QPoint(0, display->height())));
            });
            add(display);
            add(barDivider());
            break;
        }
        case Group::chart:
            add(ChartControls::controls(m_board, *single));
            add(barDivider());
            break;
        case Group::slide:
            // Slide and deck groups write straight to the row and bring their own dividers, so
            // none is added here.
            SlideControls::addSlideGroup(row(), m_board, m_seams, *single);
            break;
        case Group::deck:
            SlideControls::addDeckGroup(row(), m_board, m_seams, *single, m_popoverEdge);
            break;
        }
    }
}

} // namespace wexly

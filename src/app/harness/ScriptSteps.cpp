// SPDX-License-Identifier: GPL-3.0-or-later
// The step runner of --script: the step names in the order they are matched, and what each
// does.
#include "app/AppMenuBar.h"
#include "app/harness/DebugSnapshot.h"

#include "app/harness/HarnessHost.h"
#include "app/harness/HarnessOptions.h"
#include "app/harness/HarnessTasks.h"
#include "app/harness/ScrollProbe.h"
#include "app/harness/VisualProbe.h"

#include "domain/core/NumberText.h"
#include "domain/slides/BoardSlides.h"
#include "domain/slides/Slides.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelPDF.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/BoardModelStyles.h"
#include "models/board/CanvasInteraction.h"
#include "models/lsp/LanguageServerProbes.h"
#include "models/navigator/FileTreeModel.h"
#include "ui/navigator/FileListView.h"
#include "ui/scm/ChangeListView.h"
#include "ui/scm/ConflictView.h"
#include "ui/scm/GitDiffView.h"
#include "models/navigator/ProjectSearchModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/Presentation.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "models/sessions/SessionsModel.h"
#include "models/settings/AppSettings.h"
#include "models/terminals/TerminalsModel.h"
#include "services/platform/AppUpdater.h"
#include "services/terminal/TerminalScreen.h"
#include "services/tools/BoardTools.h"
#include "ui/asks/AskPinsLayer.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/PlacementGhost.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/sessions/ReplyText.h"
#include "ui/sessions/SessionTabs.h"
#include "ui/start/OriginView.h"
#include "ui/terminal/TerminalSurface.h"

#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWidget>

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace wexly::DebugSnapshot {

namespace {

// What a step acts on. It holds references only and lives just as long as the action's call, so
// work put off until later has to capture a QPointer or copied values, never the Step itself.
struct Step {
    ProjectModel& model;
    HarnessHost& host;
    const QStringList& parts;

    // `parts` must hold at least the step's name; first() has no fallback for an empty list.
    const QString& name() const { return parts.first(); }
    // Only the second part is read. An empty second part is still an argument, so the defaults
    // given with value_or apply only when the part is missing.
    std::optional<QString> argument() const { return parts.size() > 1 ? std::optional(parts[1]) : std::nullopt; }
    // Null while no board is shown, which is why the steps test it before use; it is looked up at
    // each call, not kept.
    BoardModel* board() const { return model.boards().boardModel(); }
    // cleanPath drops a closing slash, without which fileName would be empty: "/work/demo/" gives
    // "demo". The result is compared with window titles to find the project's window.
    QString projectName() const { return QFileInfo(QDir::cleanPath(model.project().rootURL)).fileName(); }
};

// The active tab's file when the probe reads it; none once the model is gone.
LanguageServerProbes::ActivePath activeDocument(ProjectModel& model)
{
    return [owner = QPointer<ProjectModel>(&model)]() -> std::optional<QString> {
        // The tab is asked for when the probe calls the function, not when the step runs, so a tab
        // opened in between counts.
        const std::optional<EditorTab> active = owner ? owner->tabs().activeTab() : std::nullopt;
        return active ? std::optional(active->url) : std::nullopt;
    };
}

// A step that acts on the shown board, when there is one.
template <void (*probe)(BoardModel&)>
void onBoard(const Step& step)
{
    // The probe is a template argument, so each `onBoard<probe>` is a plain function that fits the
    // table's Action pointer; a lambda that captured the probe would not.
    if (BoardModel* board = step.board())
        probe(*board);
}

const BoardNode* firstNode(const Board& board, const std::function<bool(const BoardNode&)>& matches)
{
    // Takes the first match in the board's own node order. The pointer leads into `board.nodes`,
    // so use it before anything changes the board.
    for (const BoardNode& node : board.nodes) {
        if (matches(node))
            return &node;
    }
    return nullptr;
}

bool hasPresetText(const BoardNode& node)
{
    // A preset that is there but is not text counts as no preset.
    const JSONValue* preset = node.props.find(u"preset");
    return preset && preset->isString();
}

void selectAlone(BoardModel& board, const BoardNode* node)
{
    // With no node the selection stays as it was; it is not cleared.
    if (node)
        board.select(QList<QUuid>{node->id});
}

void selectFirst(const Step& step)
{
    BoardModel* board = step.board();
    const std::optional<QString> text = step.argument();
    if (!board || !text)
        return;
    // An argument that is no whole number leaves the selection alone, unlike "0", which goes on to
    // select an empty list.
    const std::optional<qint64> count = integerFromText(*text);
    if (!count)
        return;
    // A negative count selects nothing, like 0.
    QList<QUuid> ids;
    for (const BoardNode& node : board->board().nodes) {
        // Tested before the node is added, so "2" takes exactly two; a count above the number of
        // nodes takes them all.
        if (ids.size() >= *count)
            break;
        ids.append(node.id);
    }
    board->select(ids);
}

void fitView(BoardModel& board, const Rect& rect, double padding)
{
    // The viewport is a copy: the fit shows only once it is set back. The canvas counts as
    // starting at (0, 0), so only its size matters.
    CanvasViewport viewport = board.viewport();
    const Size canvas = board.canvasSize();
    viewport.fit(rect, Rect(0, 0, canvas.width, canvas.height), padding);
    board.setViewport(viewport);
}

void focusSlide(const Step& step)
{
    BoardModel* board = step.board();
    if (!board)
        return;
    // Slides are counted from 1, and a step without an argument shows the first one.
    qint64 number = 1;
    if (const std::optional<QString> text = step.argument()) {
        const std::optional<qint64> given = integerFromText(*text);
        if (!given)
            return;
        number = *given;
    }
    const QList<BoardNode> sequence = presentationSequence(board->board(), std::nullopt).slides;
    // This has to come before the index is taken: with three slides "3" reads sequence[2], while
    // "0" and "4" leave the view alone.
    if (number < 1 || number > sequence.size())
        return;
    fitView(*board, sequence[qsizetype(number - 1)].frame, 24);
}

void focusFirstSlide(const Step& step)
{
    BoardModel* board = step.board();
    if (!board)
        return;
    // This goes by the board's slides and not by the presentation sequence that focusSlide uses,
    // so the two steps can show different slides first.
    const QList<BoardNode> all = slides(board->board());
    if (all.isEmpty())
        return;
    const Rect slide = all.first().frame.standardized();
    // The notes start 12 below the slide and end where the band ends: a band of 132 gives a
    // rectangle 120 high whose bottom is 132 below the slide.
    const Rect notes(slide.minX(), slide.maxY() + 12, slide.width(), Slides::notesBand(all.first()) - 12);
    // The fitted rectangle covers both slide and notes. Taking the smaller top and the larger
    // bottom keeps the whole slide in view even when the band is under 12 and the notes' height
    // turns negative.
    const double minY = std::min(slide.minY(), notes.minY());
    const double maxY = std::max(slide.maxY(), notes.maxY());
    fitView(*board, Rect(slide.minX(), minY, slide.width(), maxY - minY), 60);
}

void zoom(const Step& step)
{
    BoardModel* board = step.board();
    const std::optional<QString> text = step.argument();
    if (!board || !text)
        return;
    const std::optional<double> scale = doubleFromText(*text);
    // The finite check keeps an infinity or a NaN out of the viewport, where it would spoil every
    // later conversion of coordinates.
    if (!scale || !std::isfinite(*scale))
        return;
    CanvasViewport viewport = board->viewport();
    // The anchor is the same whatever the canvas size, so a script gets the same view from the
    // same start.
    viewport.zoomTo(*scale, Point{300, 200});
    board->setViewport(viewport);
}

void clearBoard(const Step& step)
{
    BoardModel* board = step.board();
    if (!board)
        return;
    // The ids are gathered first and go out in one delete command, so the board is emptied by a
    // single act and not node by node. An empty board still gets the command, with no ids.
    QList<QUuid> ids;
    for (const BoardNode& node : board->board().nodes)
        ids.append(node.id);
    board->act({BoardCommand::delete_(ids)}, QStringLiteral("確認用に空にする"), false);
}

void placeFiles(const Step& step)
{
    BoardModel* board = step.board();
    if (!board)
        return;
    addFileCard(*board, QStringLiteral("Sources/Domain/MapSession"), Point{420, 520});
    addFileCard(*board, QStringLiteral("README.md"), Point{900, 640});
    // Ends whatever is being edited once both cards are added, so the steps that follow do not
    // start inside an editor.
    if (CanvasInteraction* interaction = board->interaction())
        interaction->endEditing();
}

void windowsTitled(const Step& step, const QString& title, const std::function<void(const HarnessWindow&)>& action,
                   bool firstOnly)
{
    // Titles must be equal in full. With `firstOnly` the first match ends the walk; otherwise
    // every window of that title gets the action.
    for (const HarnessWindow& window : step.host.windows()) {
        if (window.title != title)
            continue;
        action(window);
        if (firstOnly)
            return;
    }
}

void terminalDock(const Step& step)
{
    // The side is read from how the argument starts and the split from whether "split" occurs
    // anywhere: "right-split" docks right and splits, while "split" alone or no argument stays at
    // the bottom.
    const QString side = step.argument().value_or(QString());
    TerminalsModel::Dock dock = TerminalsModel::Dock::bottom;
    if (side.startsWith(u"right"))
        dock = TerminalsModel::Dock::right;
    else if (side.startsWith(u"left"))
        dock = TerminalsModel::Dock::left;
    // The dock is chosen before the terminals open, and the view is split only once they are open.
    step.model.terminals().setDock(dock);
    step.model.terminals().open();
    if (side.contains(u"split"))
        step.model.terminals().splitView();
}

void search(const Step& step)
{
    step.model.layout().setNavigatorMode(NavigatorMode::search);
    // togglePanel would close a panel that is already open, so it is called only for a closed one.
    if (!step.model.layout().leftOpen())
        step.model.layout().togglePanel(PanelSide::left);
    step.model.search().setQuery(step.argument().value_or(QStringLiteral("header")));
    // The search is only scheduled here; searchLater writes what has been found two seconds on.
    step.model.search().schedule();
    searchLater(step.model);
}

// A PDF named as given (absolute, or from the working folder), the view fitted 0.5 s later.
void placePDFStep(const Step& step)
{
    BoardModel* board = step.board();
    const std::optional<QString> path = step.argument();
    if (!board || !path)
        return;
    (void)placePDF(*board, QFileInfo(*path).absoluteFilePath(), Point{0, 0}, PDFPlacement::auto_, std::nullopt);
    // Guarded because the project may be gone when the timer fires. The board is asked for again
    // then, so the one shown at that moment is fitted, even if the PDF went onto another.
    QPointer<ProjectModel> model = &step.model;
    HarnessTasks::after(500, [model] {
        if (BoardModel* shown = model ? model->boards().boardModel() : nullptr)
            shown->fitAll();
    });
}

// A project file's PDF at the middle of the visible canvas, as the person places it.
void importPDFStep(const Step& step)
{
    BoardModel* board = step.board();
    const std::optional<QString> path = step.argument();
    if (!board || !path)
        return;
    // The middle of the visible area is a screen point and is turned into a board point by undoing
    // the viewport: first the offset is taken off, then the scale divided out. A middle at 600
    // with offset 100 and scale 2 gives 250. The path is joined to the project root, so it has to
    // be relative.
    const Rect visible = board->visibleScreenRect();
    const CanvasViewport viewport = board->viewport();
    const Point at{(visible.midX() - viewport.offset.width) / viewport.scale,
                   (visible.midY() - viewport.offset.height) / viewport.scale};
    (void)placePDF(*board, board->projectRoot() + u'/' + *path, at, PDFPlacement::auto_, board->humanAuthor());
}

void watchWindows(const Step& step)
{
    // The host is held by plain address with no guard, so it must outlive the repeated task.
    HarnessHost* host = &step.host;
    HarnessTasks::repeat(6, 0, 700, [host](int) { log(windowsLine(*host)); });
}

void watchViewport(const Step& step)
{
    QPointer<ProjectModel> model = &step.model;
    // Every sample is written, changed or not: 80 lines half a second apart, about 40 seconds in
    // all.
    HarnessTasks::repeat(80, 0, 500, [model](int) {
        if (model)
            log(viewportLine(model->boards(), model->layout()));
    });
}

// Three notes placed through the board tools 3 s later, as an outside coding agent would,
// on the board shown by then; a refusal places nothing and is dropped.
void agentProbe(const Step& step)
{
    QPointer<ProjectModel> model = &step.model;
    HarnessTasks::after(3000, [model] {
        BoardModel* board = model ? model->boards().boardModel() : nullptr;
        if (!board)
            return;
        const char* const texts[] = {"決済の流れ", "返金の条件", "問い合わせ"};
        JSONArray items;
        // The three notes stand in one row at y 620, with x at 400, 640 and 880.
        for (int i = 0; i < 3; ++i)
            items.append(JSONObject{{QStringLiteral("kind"), JSONValue("note")},
                                    {QStringLiteral("x"), JSONValue(qint64(400 + 240 * i))},
                                    {QStringLiteral("y"), JSONValue(qint64(620))},
                                    {QStringLiteral("props"), JSONObject{{QStringLiteral("text"), JSONValue(texts[i])}}}});
        // The agent gets a fresh id at each run, so notes from two runs never share an author.
        const Author author = Author::agent(QUuid::createUuid(), QStringLiteral("Claude Code"));
        (void)BoardTools::execute(QStringLiteral("create_nodes"), JSONObject{{QStringLiteral("items"), items}}, *board,
                                  author);
    });
}

// 1.5 s later the first path a node of the board shown refers to is echoed, when one does.
void echo(const Step& step)
{
    QPointer<ProjectModel> model = &step.model;
    HarnessTasks::after(1500, [model] {
        BoardModel* board = model ? model->boards().boardModel() : nullptr;
        if (!board)
            return;
        for (const BoardNode& node : board->board().nodes) {
            // Nodes that refer to no path are skipped. The first one that does ends the search,
            // and only its first path is used.
            const QStringList paths = node.referencedPaths();
            if (!paths.isEmpty()) {
                // `model` needs no new test here: `board` could only come from a model that is
                // still alive, and the loop runs without going back to the event loop.
                model->layout().setEcho(WindowLayout::Echo{paths.first(), {}});
                return;
            }
        }
    });
}

// 1 s later the first shape of the board shown is selected alone, when there is one.
void selectShape(const Step& step)
{
    QPointer<ProjectModel> model = &step.model;
    HarnessTasks::after(1000, [model] {
        // Without a shape selectAlone gets null, so the earlier selection stays.
        if (BoardModel* board = model ? model->boards().boardModel() : nullptr)
            selectAlone(*board, firstNode(board->board(), [](const BoardNode& n) { return n.kind == NodeKind::shape; }));
    });
}

// The frame tool's drag, left pressed.
void drawFrame(const Step& step)
{
    BoardModel* board = step.board();
    if (!board || !board->interaction())
        return;
    // The tool has to be set before the drag, since the drag is carried out with whichever tool is
    // chosen. The pointer then goes from (420, 560) to (640, 700), which spans 220 × 140.
    board->interaction()->setTool(CanvasTool::frame, false);
    VisualProbe::drive(*board, Point{420, 560}, Point{640, 700}, false, false);
}

// These two fix connectDrag's flag, because onBoard accepts only functions that take a board and
// nothing else.
void connectOpen(BoardModel& board) { VisualProbe::connectDrag(board, false); }
void connectReleased(BoardModel& board) { VisualProbe::connectDrag(board, true); }

// The text probe types into the window named by --project's folder (none without it).
void textProbe(const Step& step, bool finish)
{
    BoardModel* board = step.board();
    if (!board)
        return;
    // This is the free function that reads the app's own command line, not the step's argument,
    // which is used further down as the text.
    const std::optional<QString> project = argument(QStringLiteral("--project"));
    const std::optional<QString> title =
        project ? std::optional(QFileInfo(QDir::cleanPath(*project)).fileName()) : std::nullopt;
    VisualProbe::textClick(*board, step.argument().value_or(QString()), finish, title);
}

void logMenus(const Step& step)
{
    HarnessHost* host = &step.host;
    // The menus are read when the second is over, so they are listed as they stand then. The host
    // is held unguarded, as in watchWindows.
    HarnessTasks::after(1000, [host] {
        for (const QString& line : menuLines(host->mainMenu()))
            log(line);
    });
}

// The shown widget whose object name is `name`, or starts with it when it ends in "*".
QWidget* shownNamed(QWidget* top, const QString& name)
{
    if (!name.endsWith(u'*')) {
        // The window itself is tested apart because findChildren leaves it out. If it has the name
        // but is hidden, the search ends there without looking at its children.
        if (top->objectName() == name)
            return top->isVisible() ? top : nullptr;
        // Several may share the name (the live editors, one shown): the shown one counts.
        for (QWidget* widget : top->findChildren<QWidget*>(name))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
    // "chip*" finds the first shown widget whose name starts with "chip". A lone "*" leaves an
    // empty prefix, which any shown child meets. The window's own name is not looked at in this
    // form.
    const QString prefix = name.chopped(1);
    for (QWidget* widget : top->findChildren<QWidget*>()) {
        if (widget->isVisible() && widget->objectName().startsWith(prefix))
            return widget;
    }
    return nullptr;
}

// A terminal's screen as its rows read, blanks at their ends and empty rows at the bottom cut,
// the rows joined by tabs (a tab only moves a terminal's cursor, so no cell holds one).
QString screenText(const TerminalScreen& screen)
{
    QStringList rows;
    for (int row = 0; row < screen.rows(); ++row) {
        QString text = screen.text(row);
        // One trace line for the whole screen, whatever the program printed.
        for (QChar& c : text)
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                c = u' ';
        // Blanks a program wrote count as its text's own; at the end they show nothing.
        while (text.endsWith(u' '))
            text.chop(1);
        rows.append(text);
    }
    // Only empty rows at the bottom go; those between texts stay and keep the row count: "a", "",
    // "b", "" reads as "a", two tabs, "b".
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows.join(u'\t');
}

// What a control shows as text: a button's or a label's title, a field's contents, a
// terminal's screen.
QString shownText(const QWidget* widget)
{
    // The order of the tests matters: a design button with a value must be caught before the
    // general button test, which would answer with its title instead.
    if (const auto* terminal = qobject_cast<const TerminalSurface*>(widget))
        return screenText(terminal->screen());
    // A design button shows its value where it has one (the zoom chip's percentage).
    if (const auto* button = qobject_cast<const Button*>(widget); button && !button->valueText().isEmpty())
        return button->valueText();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        // A painted row has no text of its own: it reads as its title and detail.
        if (button->text().isEmpty() && !button->accessibleDescription().isEmpty())
            return button->accessibleName() + u' ' + button->accessibleDescription();
        return button->text();
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* field = qobject_cast<const QLineEdit*>(widget))
        return field->text();
    // A control of any other kind is found all the same, but shows as an empty text.
    return {};
}

// A title as a person reads it: no mnemonic marks, no shortcut column, no closing colon.
QString readTitle(QString title)
{
    // "&Save:", a tab and "Ctrl+S" together read "Save": the shortcut column goes first, since the
    // colon can only be cut once it is at the end.
    title = title.section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
    // Both the plain colon and the full-width one (U+FF1A) are cut, so "名前：" is found as "名前".
    while (title.endsWith(QLatin1Char(':')) || title.endsWith(QChar(0xFF1A)))
        title.chop(1);
    return title;
}

struct Place {
    // Global coordinates, so a script can point there without knowing which window the control is
    // in.
    QRect rect; // on the screen
    QString text;
};

// The shown control for `name`: the widget of that object name in any window (or the first
// whose name starts with NAME's text before a final "*"); else the entry of that title in an
// open menu; else the field a label of that text stands for.
std::optional<Place> placeOf(const QString& name)
{
    // The ways of finding a control are tried in order and the first hit wins. The special names
    // below do not end the search when they find nothing: they fall through to the menus and
    // labels. The windows are listed once, so all the tries see the same set.
    const QWidgetList tops = QApplication::topLevelWidgets();
    const auto onScreen = [](const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); };
    for (QWidget* top : tops) {
        if (!top->isVisible())
            continue;
        // Real object names come before all else, so a widget actually named "focus.widget" would
        // hide the special meaning of that name below.
        if (QWidget* widget = shownNamed(top, name))
            return Place{onScreen(widget), shownText(widget)};
    }
    // The control that has the keys, wherever it moves (a sheet sliding in with them).
    if (name == QStringLiteral("focus.widget")) {
        const QWidget* focus = QApplication::focusWidget();
        // focusWidget is null while no window of the app has the keyboard, and the name then goes
        // unanswered.
        if (focus && focus->isVisible())
            return Place{onScreen(focus), shownText(focus)};
    }
    // The terminal that has its window's keys, shown with its screen.
    if (name == QStringLiteral("terminal.focused")) {
        for (QWidget* top : tops) {
            // This asks the window for its own focus widget and not the application, so a terminal
            // is found even while its window is not the active one.
            auto* surface = top->isVisible() ? qobject_cast<TerminalSurface*>(top->focusWidget()) : nullptr;
            if (surface && surface->isVisible())
                return Place{onScreen(surface), shownText(surface)};
        }
    }
    // Rows of the file tree are painted, not widgets: the list answers for their names.
    if (name.startsWith(QStringLiteral("navigator."))) {
        for (QWidget* top : tops) {
            if (!top->isVisible())
                continue;
            for (const FileListView* list : top->findChildren<FileListView*>()) {
                // The list answers with a rectangle and a text for a name it has a row for, and
                // with nothing otherwise, so the next list is tried.
                if (const auto place = list->placeOnScreen(name))
                    return Place{place->first, place->second};
            }
        }
    }
    // So are the source-control page's rows and their buttons.
    if (name.startsWith(QStringLiteral("scm."))) {
        for (QWidget* top : tops) {
            if (!top->isVisible())
                continue;
            // The same walk as for the file tree, since these rows are drawn by their list and no
            // object name leads to them.
            for (const ChangeListView* list : top->findChildren<ChangeListView*>()) {
                if (const auto place = list->placeOnScreen(name))
                    return Place{place->first, place->second};
            }
        }
    }
    // And the diff and conflict views' hunks, lines, blocks and their buttons.
    if (name.startsWith(QStringLiteral("diff.")) || name.startsWith(QStringLiteral("conflict."))) {
        for (QWidget* top : tops) {
            if (!top->isVisible())
                continue;
            for (const DiffHunkList* list : top->findChildren<DiffHunkList*>()) {
                // Unlike the two walks above, a list that is not visible is passed over, so a
                // hidden one cannot answer ahead of the one on screen.
                if (!list->isVisible())
                    continue;
                if (const auto place = list->placeOnScreen(name))
                    return Place{place->first, place->second};
            }
            for (const ConflictBlockList* list : top->findChildren<ConflictBlockList*>()) {
                if (!list->isVisible())
                    continue;
                if (const auto place = list->placeOnScreen(name))
                    return Place{place->first, place->second};
            }
        }
    }
    // And the canvas's ask pins, but for the one under the pointer.
    if (name == QStringLiteral("askGroupPin") || name == QStringLiteral("askCommentPin")) {
        for (QWidget* top : tops) {
            if (!top->isVisible())
                continue;
            for (const BoardCanvasView* canvas : top->findChildren<BoardCanvasView*>()) {
                // The layer comes back as a general type, so it is cast; the result is null when
                // the slot holds no pins layer, and that canvas is skipped.
                const auto* pins = dynamic_cast<const AskPinsLayer*>(canvas->layer(BoardCanvasView::Slot::askPins));
                if (!canvas->isVisible() || !pins)
                    continue;
                if (const auto place = pins->placeOnScreen(name))
                    return Place{place->first, place->second};
            }
        }
    }
    // And the held files' ghost, with its "+N" badge (or the first file's path with one).
    if (name == QStringLiteral("placementGhost")) {
        for (QWidget* top : tops) {
            if (!top->isVisible())
                continue;
            for (const BoardCanvasView* canvas : top->findChildren<BoardCanvasView*>()) {
                const CanvasInteraction* interaction = canvas->interaction();
                const BoardModel* board = canvas->board();
                if (!canvas->isVisible() || !interaction || !board)
                    continue;
                // The ghost is worked out from the interaction and the viewport at this moment.
                // Its box has fractions and is rounded to whole pixels, position and size each on
                // its own.
                if (const auto ghost = PlacementGhost::shown(*interaction, board->viewport()))
                    return Place{QRect(canvas->mapToGlobal(ghost->box.topLeft().toPoint()), ghost->box.size().toSize()),
                                 ghost->badge.isEmpty() ? ghost->path : ghost->badge};
            }
        }
    }
    // A menu of a window's menu bar by its title.
    for (QWidget* top : tops) {
        // Only the first menu bar found in each window is read.
        const QMenuBar* bar = top->isVisible() ? top->findChild<QMenuBar*>() : nullptr;
        if (!bar || !bar->isVisible())
            continue;
        for (QAction* action : bar->actions()) {
            // Entries without a drop-down menu are passed over. The title is compared as read, but
            // the text handed back keeps its "&" marks.
            if (action->menu() && action->isVisible() && readTitle(action->text()) == name) {
                const QRect entry = bar->actionGeometry(action);
                return Place{QRect(bar->mapToGlobal(entry.topLeft()), entry.size()), action->text()};
            }
        }
    }
    // An open menu is a top-level widget of its own, so it turns up in `tops`. The bars were
    // searched before, so a bar title wins over an open menu's entry of the same text.
    for (QWidget* top : tops) {
        auto* menu = qobject_cast<QMenu*>(top);
        if (!menu || !menu->isVisible())
            continue;
        for (QAction* action : menu->actions()) {
            if (action->isVisible() && !action->isSeparator() && readTitle(action->text()) == name) {
                const QRect entry = menu->actionGeometry(action);
                return Place{QRect(menu->mapToGlobal(entry.topLeft()), entry.size()), action->text()};
            }
        }
    }
    for (QWidget* top : tops) {
        if (!top->isVisible())
            continue;
        // The place and the text are those of the field the label stands for, not of the label, so
        // a script that clicks there lands in the field.
        for (QLabel* label : top->findChildren<QLabel*>()) {
            QWidget* buddy = label->buddy();
            if (label->isVisible() && buddy && buddy->isVisible() && readTitle(label->text()) == name)
                return Place{onScreen(buddy), shownText(buddy)};
        }
    }
    return std::nullopt;
}

// "[where] NAME x y width height": the screen rectangle of the shown control found by that
// name (see placeOf), each time it changes or it is shown again, for a minute; scripts find controls this way.
// "[shows] NAME TEXT" follows whenever the text the control shows changes.
// "[gone] NAME" once when it stops being shown.
void where(const Step& step)
{
    const std::optional<QString> name = step.argument();
    if (!name || name->isEmpty())
        return;
    // The state has to outlast this call, so the repeated task shares it. An empty `last` means
    // the control is not shown, and an empty optional in `lastText` means no text has been written
    // since it appeared.
    auto last = std::make_shared<QString>();
    auto lastText = std::make_shared<std::optional<QString>>();
    // 240 samples at 250 ms make the minute. A change that comes and goes between two samples
    // leaves no line.
    HarnessTasks::repeat(240, 0, 250, [name = *name, last, lastText](int) {
        const std::optional<Place> place = placeOf(name);
        if (!place) {
            // "[gone] NAME" once when a control that was written goes away.
            if (!last->isEmpty())
                log(QStringLiteral("[gone] %1\n").arg(name));
            // Shown again later, even in the same place, it is written again.
            last->clear();
            // Without this, a control that comes back with its old text would get a "[where]" line
            // but no "[shows]" line.
            lastText->reset();
            return;
        }
        // The name and all four numbers are in the line, so a move or a resize alone makes it
        // differ and be written.
        const QString line = QStringLiteral("[where] %1 %2 %3 %4 %5\n")
                                 .arg(name)
                                 .arg(place->rect.x())
                                 .arg(place->rect.y())
                                 .arg(place->rect.width())
                                 .arg(place->rect.height());
        if (line != *last) {
            *last = line;
            log(line);
        }
        // An unset optional differs from every text, the empty one included, so the first sample
        // of a control always writes its text.
        if (*lastText != place->text) {
            *lastText = place->text;
            log(QStringLiteral("[shows] %1 %2\n").arg(name, place->text));
        }
    });
}

// "[painted] NAME TEXT" each time a control of that object name is drawn showing another text
// than at its last drawing: what reached the screen, however briefly it stayed, where the where:
// step's samples miss a text shown between two of them.
class PaintWatch final : public QObject {
public:
    // Owned by `parent`; Qt drops a deleted filter by itself, so the watch ends when the parent
    // goes.
    PaintWatch(QString name, QObject* parent) : QObject(parent), m_name(std::move(name)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sits on the application and sees the events of all its objects, so the cheap
        // test of the type comes first. isWidgetType is what makes the static_cast below valid.
        if (event->type() != QEvent::Paint || !watched->isWidgetType() || watched->objectName() != m_name)
            return false;
        const QString text = shownText(static_cast<const QWidget*>(watched));
        // The filter runs before the widget handles the event, so this is the text about to be
        // drawn. Repaints with the same text write nothing.
        if (m_last != text) {
            m_last = text;
            log(QStringLiteral("[painted] %1 %2\n").arg(m_name, text));
        }
        // False lets the event go on to the widget; true would swallow the paint and leave the
        // control undrawn.
        return false;
    }

private:
    QString m_name;
    // One text is kept for the name and not for each widget: two controls of the same name with
    // different texts write a line each time the drawing passes from one to the other.
    std::optional<QString> m_last;
};

void painted(const Step& step)
{
    const std::optional<QString> name = step.argument();
    // An empty name is refused since it would match every widget that has no object name.
    if (!name || name->isEmpty() || !qApp)
        return;
    // As long as the project's model: a watch of an earlier project does not write into a later one's run.
    qApp->installEventFilter(new PaintWatch(*name, &step.model));
}

// "[shortcut] KEYS taken" whenever a window shortcut of the given keys fires: a stand-in menu
// action on every window, so a row can prove that a focused text field kept those keys.
void catchShortcut(const Step& step)
{
    const std::optional<QString> keys = step.argument();
    if (!keys || keys->isEmpty())
        return;
    // The portable form reads the same on every platform, for example "Ctrl+Shift+P", whatever the
    // system's language calls the keys.
    const QKeySequence sequence(*keys, QKeySequence::PortableText);
    if (sequence.isEmpty())
        return;
    // The windows are gone through once, a second later; one opened after that gets no action.
    HarnessTasks::after(1000, [sequence, name = *keys] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            // The object name marks a window that already has its action, so it is not given two.
            // A second step with other keys therefore adds nothing to the same window.
            if (!top->isVisible() || top->findChild<QAction*>(QStringLiteral("harness.catchShortcut")))
                continue;
            auto* action = new QAction(top);
            action->setObjectName(QStringLiteral("harness.catchShortcut"));
            action->setShortcut(sequence);
            // The action answers only while its own window is active. A focused text field may
            // claim the keys first, and then no "taken" line is written.
            action->setShortcutContext(Qt::WindowShortcut);
            QObject::connect(action, &QAction::triggered, action, [name] { log(QStringLiteral("[shortcut] %1 taken\n").arg(name)); });
            // Being the action's parent is not enough: the shortcut works only once the action is
            // added to the widget.
            top->addAction(action);
            log(QStringLiteral("[shortcut] %1 ready\n").arg(name));
        }
    });
}

// "[origin] shown=… text=… lit=… chip=…": the start panel's state each time it changes, for a
// minute; scripts follow its prompt, highlight and return chip this way.
void watchOrigin(const Step& step)
{
    QPointer<ProjectModel> model = &step.model;
    auto last = std::make_shared<QString>();
    HarnessTasks::repeat(240, 0, 250, [model, last](int) {
        if (!model)
            return;
        // This flag comes from the model, while the other fields come from the visible view. With
        // no visible view the line ends after "shown=", whatever the flag says.
        QString line = QStringLiteral("[origin] shown=%1").arg(OriginView::isShown(*model) ? QStringLiteral("true") : QStringLiteral("false"));
        for (QWidget* top : QApplication::topLevelWidgets()) {
            const OriginView* view = top->isVisible() ? top->findChild<OriginView*>() : nullptr;
            if (!view || !view->isVisible())
                continue;
            const std::optional<int> lit = view->highlighted();
            // All three texts go in with one arg call, so a "%1" typed into the prompt stays as it
            // is.
            line += QStringLiteral(" text=%1 lit=%2 chip=%3")
                        .arg(view->text(), lit ? QString::number(*lit) : QStringLiteral("none"), view->returnChipText());
            // Only the first visible panel is told, which keeps each field to one value in the
            // line.
            break;
        }
        line += u'\n';
        if (line != *last) {
            *last = line;
            log(line);
        }
    });
}

// The AI panel of the project's window as it reads: each tab's hover name (its session's name
// and state words), then the transcript's texts top to bottom (the person's requests, the
// replies, the action rows with their status marks, "spinner" for a spinning mark), each in
// brackets, line breaks as blanks.
QString sessionsLine(const QString& windowTitle)
{
    QWidget* window = nullptr;
    // The loop does not stop at a match, so of several visible windows with this title the last
    // one is read.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == windowTitle)
            window = top;
    // An empty result stands for "no such window", which watchSessions takes as nothing to write.
    if (!window)
        return {};
    // Sorts by height first and from left to right within one height, measured in the window's own
    // coordinates. findChildren returns widgets in the order of their parents, which need not be
    // the order on screen.
    const auto byPlace = [window](const QWidget* a, const QWidget* b) {
        const QPoint p = a->mapTo(window, QPoint(0, 0)), q = b->mapTo(window, QPoint(0, 0));
        return p.y() != q.y() ? p.y() < q.y() : p.x() < q.x();
    };
    // The text is taken by value because replace changes it in place.
    const auto bracketed = [](QString text) { return u'[' + text.replace(u'\n', u' ') + u']'; };
    QList<SessionTab*> tabs;
    for (SessionTab* tab : window->findChildren<SessionTab*>())
        if (tab->isVisible())
            tabs.append(tab);
    std::sort(tabs.begin(), tabs.end(), byPlace);
    QString line = QStringLiteral("[sessions] tabs=");
    for (const SessionTab* tab : std::as_const(tabs)) {
        const HoverName* hover = HoverName::of(tab);
        // A tab without a hover name falls back to its title, so each visible tab has a bracket in
        // the line.
        line += bracketed(hover ? hover->name() : tab->title());
    }
    QList<QWidget*> texts;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        // Replies are told by their class, the other parts by their object names: renaming one of
        // those widgets would drop it from the line without any error.
        if (widget->isVisible() && (qobject_cast<ReplyText*>(widget) || name == u"sessions.userText" || name == u"sessions.actionText" ||
                                    name == u"sessions.statusMark" || name == u"sessions.spinner"))
            texts.append(widget);
    }
    std::sort(texts.begin(), texts.end(), byPlace);
    line += QStringLiteral(" texts=");
    for (const QWidget* widget : std::as_const(texts)) {
        const auto* reply = qobject_cast<const ReplyText*>(widget);
        // A reply is asked for its own text, and the spinner is written as a fixed word; the
        // others read the way placeOf shows them.
        line += bracketed(reply                                             ? reply->text()
                          : widget->objectName() == u"sessions.spinner" ? QStringLiteral("spinner")
                                                                            : shownText(widget));
    }
    return line + u'\n';
}

// "[sessions] tabs=… texts=…" (see sessionsLine) each time it changes, for a minute.
void watchSessions(const Step& step)
{
    auto last = std::make_shared<QString>();
    HarnessTasks::repeat(240, 0, 250, [title = step.projectName(), last](int) {
        const QString line = sessionsLine(title);
        // An empty line is not stored, so a window that goes and comes back unchanged writes
        // nothing new.
        if (!line.isEmpty() && line != *last) {
            *last = line;
            log(line);
        }
    });
}

// "[focus] NAME": the object that holds the keyboard focus, named by the first object name on
// its way up to the window (with its class when that is its own); "[focus] none" while nothing
// does.
QString focusLine()
{
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return QStringLiteral("[focus] none\n");
    const QWidget* named = focus;
    // Stops at the first named widget or at the window, whichever comes first. An unnamed
    // QLineEdit inside "searchBar" gives "[focus] searchBar QLineEdit"; if the window has no name
    // either, "?" stands for it.
    while (named && named->objectName().isEmpty() && !named->isWindow())
        named = named->parentWidget();
    const QString name = named ? named->objectName() : QString();
    return QStringLiteral("[focus] %1%2\n")
        .arg(name.isEmpty() ? QStringLiteral("?") : name,
             named == focus ? QString() : u' ' + QString::fromLatin1(focus->metaObject()->className()));
}

// The focus line each time it changes, for a minute.
void watchFocus(const Step&)
{
    auto last = std::make_shared<QString>();
    // `last` starts empty and no focus line is, so the first sample is always written, "none"
    // included.
    HarnessTasks::repeat(240, 0, 250, [last](int) {
        const QString line = focusLine();
        if (line != *last) {
            *last = line;
            log(line);
        }
    });
}

// The focus line at every move of the focus, as it happens, with the focused widget's place on
// screen: "[focus] NAME @x,y wxh".
void followFocus(const Step&)
{
    // The connection lasts as long as the application and not for a minute, so running the step
    // twice doubles the lines.
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        QString line = focusLine();
        // `now` is null when the focus leaves the app; the line then has no place.
        if (now) {
            const QPoint at = now->mapToGlobal(QPoint(0, 0));
            // Put in at size − 1, just ahead of the closing line break, so the place stays on the
            // same line.
            line.insert(line.size() - 1, QStringLiteral(" @%1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(now->width()).arg(now->height()));
        }
        log(line);
    });
    // The signal tells only of later moves, so the state at the start is written here, without a
    // place.
    log(focusLine());
}

// What the window's commands change, as one line: "[commands] surface=… left=… …" whenever
// it changes, and "[menu-state] MENU: +item|-item|—|…" (+ enabled, - disabled, — a
// separator) for each menu of the window's bar whenever one changes, for five minutes. A walk
// of the menus reaches an item through the enabled ones and reads what it changed here.
QString commandsLine(ProjectModel& model, const QString& windowTitle)
{
    // All the state is read from the models and the widgets at each call and nothing is kept, so
    // the caller can compare whole lines to notice a change.
    const WindowLayout& layout = model.layout();
    const BoardModel* board = model.boards().boardModel();
    int pinned = 0;
    if (board)
        for (const BoardNode& node : board->board().nodes)
            pinned += node.pinned ? 1 : 0;
    QStringList tabs;
    for (const EditorTab& tab : model.tabs().list())
        tabs.append(tab.path + (model.tabs().isTabDirty(tab.path) ? QStringLiteral("*") : QString()));
    // Windows and panels of their own that a command opens, and the sheets, popovers and
    // fields of the project window, as the screen shows them.
    QStringList shown;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Menus are left out because they come and go while a walk opens them; the project window
        // is left out by its title.
        if (!top->isVisible() || top->windowTitle() == windowTitle || qobject_cast<QMenu*>(top))
            continue;
        // A window with neither an object name nor a title is not listed.
        const QString name = !top->objectName().isEmpty() ? top->objectName() : top->windowTitle();
        if (!name.isEmpty())
            shown.append(name);
    }
    // These are looked up in all visible windows, the project's included, and listed under the
    // name given here. A widget that gets another object name drops out of the line unless this
    // list follows.
    for (const char* name : {"exportSheet", "historySheet", "commentInput", "askInline", "navigator.search.replaceRow",
                             "navigator.problems", "editor.renameField", "editor.notice", "editor.diffView",
                             "editor.diffOverlay", "diff.view", "intro.sheet", "slideShow", "presenterView", "report.form"}) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && shownNamed(top, QString::fromUtf8(name))) {
                shown.append(QString::fromUtf8(name));
                // One window that shows it is enough; the next name follows.
                break;
            }
    }
    if (OriginView::isShown(model))
        shown.append(QStringLiteral("origin"));
    // Sorted so that windows coming in another order do not pass for a change. Duplicates arise
    // when a window of its own is met by both loops above.
    shown.sort();
    shown.removeDuplicates();
    // Free texts keep the line's fields apart: blanks as "·", line breaks as "⏎".
    const auto word = [](QString text) {
        // "a b", a line break and "c" become "a·b⏎c", which leaves the blank free to part the
        // fields.
        return text.replace(u' ', u'·').replace(u'\n', u'⏎').replace(u'\t', u'·');
    };
    // The application's focus widget, so focus and text are empty while another program has the
    // keyboard.
    QWidget* focused = QApplication::focusWidget();
    // Named by its object name, else its class.
    const QString focus = !focused                         ? QString()
                          : !focused->objectName().isEmpty() ? focused->objectName()
                                                             : QString::fromLatin1(focused->metaObject()->className());
    // The text of the focused text input or code editor; "-" elsewhere.
    QString text = QStringLiteral("-");
    // Each kind of input is asked in turn and only its first 40 characters count, so typing beyond
    // them does not change the line.
    if (auto* editor = qobject_cast<QsciScintilla*>(focused))
        text = word(editor->text().left(40));
    else if (auto* line = qobject_cast<QLineEdit*>(focused))
        text = word(line->text().left(40));
    else if (auto* rich = qobject_cast<QTextEdit*>(focused))
        text = word(rich->toPlainText().left(40));
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(focused))
        text = word(plain->toPlainText().left(40));
    // mimeData can be null. Otherwise the field reads like "text/plain:hello", with several
    // formats joined by "+".
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const QString clip = data ? word(data->formats().join(u'+') + u':' + data->text().left(40)) : QString();
    // Without a board a default viewport fills the scale and offset fields, so the line keeps all
    // its fields.
    const CanvasViewport viewport = board ? board->viewport() : CanvasViewport();
    const std::optional<QString> active = model.tabs().activeTabPath();
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // Scripts find a value by its name before the "=". The palette, navigator mode and tool are
    // written as the numbers of their enums, so reordering one of those enums changes what a
    // script reads; −1 stands for no palette and for no tool.
    const QStringList fields{
        QStringLiteral("surface=") + (layout.surface() == Surface::board ? QStringLiteral("board") : QStringLiteral("editor")),
        QStringLiteral("left=") + flag(layout.leftOpen()),
        QStringLiteral("right=") + flag(layout.rightOpen()),
        QStringLiteral("terminal=") + flag(model.terminals().isOpen()),
        QStringLiteral("terminals=") + QString::number(model.terminals().tabs().size()),
        QStringLiteral("palette=") + QString::number(layout.paletteMode() ? int(*layout.paletteMode()) : -1),
        QStringLiteral("navigator=") + QString::number(int(layout.navigatorMode())),
        QStringLiteral("scale=") + QString::number(viewport.scale, 'f', 2),
        QStringLiteral("offset=") + QString::number(viewport.offset.width, 'f', 0) + u',' +
            QString::number(viewport.offset.height, 'f', 0),
        QStringLiteral("font=") + QString::number(model.settings().editorFontSize(), 'f', 1),
        QStringLiteral("boards=") + QString::number(model.boards().list().size()),
        QStringLiteral("nodes=") + QString::number(board ? board->board().nodes.size() : 0),
        QStringLiteral("edges=") + QString::number(board ? board->board().edges.size() : 0),
        QStringLiteral("selected=") + QString::number(board ? board->selection().size() : 0),
        QStringLiteral("pinned=") + QString::number(pinned),
        QStringLiteral("export=") + (!layout.exportSheet()                 ? QStringLiteral("none")
                                     : layout.exportSheet()->selectionOnly ? QStringLiteral("selection")
                                                                           : QStringLiteral("board")),
        QStringLiteral("history=") + flag(layout.historySheetOpen()),
        QStringLiteral("tour=") + flag(layout.tourLauncherOpen()),
        QStringLiteral("ask=") + flag(layout.askingInline()),
        QStringLiteral("present=") + flag(model.presentation().isActive()),
        QStringLiteral("active=") + word(active.value_or(QStringLiteral("-"))),
        QStringLiteral("tabs=") + word(tabs.join(u',')),
        QStringLiteral("focus=") + (focus.isEmpty() ? QStringLiteral("-") : word(focus)),
        QStringLiteral("shown=") + word(shown.join(u',')),
        QStringLiteral("tool=") + QString::number(board && board->interaction() ? int(board->interaction()->tool()) : -1),
        QStringLiteral("sessions=") + QString::number(model.sessions().sessions().size()),
        QStringLiteral("text=") + text,
        QStringLiteral("clipboard=") + clip,
    };
    return QStringLiteral("[commands] ") + fields.join(u' ') + u'\n';
}

QStringList menuStateLines(const QString& windowTitle)
{
    QStringList lines;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Only a visible window with the project's title is asked for its bar; windows without one
        // are passed over.
        AppMenuBar* bar = top->isVisible() && top->windowTitle() == windowTitle ? AppMenuBar::of(top) : nullptr;
        if (!bar)
            continue;
        // As the menu shows it when it opens.
        bar->refresh();
        QString menu;
        QStringList items;
        const QList<MenuEntry> entries = bar->entries();
        // One pass more than there are entries, so that the last menu is written too. For the
        // menus File, File, Edit, the File line comes at i = 2 and the Edit line at i = 3. Entries
        // of one menu must stand together, or it would get several lines.
        for (qsizetype i = 0; i <= entries.size(); ++i) {
            // The end is tested first, so entries[i] is never read past the last one. A bar
            // without entries yields a single line with no name and no items.
            if (i == entries.size() || (i > 0 && entries[i].menu != menu)) {
                lines.append(QStringLiteral("[menu-state] %1: %2\n").arg(menu, items.join(u'|')));
                items.clear();
            }
            // Has to follow the writing above and precede the reading below, which would go past
            // the end on the extra pass.
            if (i == entries.size())
                break;
            menu = entries[i].menu;
            // An entry reads "+Save" when enabled and "-Save" when not; a separator is a dash with
            // no label.
            items.append(entries[i].separator ? QStringLiteral("—") : (entries[i].enabled ? u'+' : u'-') + entries[i].label);
        }
        // One bar is enough; another window of the same title is not read.
        break;
    }
    return lines;
}

void watchCommands(const Step& step)
{
    QPointer<ProjectModel> model = &step.model;
    auto last = std::make_shared<QString>();
    // Kept for each menu apart, so a change in one menu writes that menu's line and not those of
    // the whole bar.
    auto lastMenus = std::make_shared<QHash<QString, QString>>();
    // 1200 samples at 250 ms make the five minutes. The title is copied now, as the Step is gone
    // by the first sample.
    HarnessTasks::repeat(1200, 0, 250, [model, title = step.projectName(), last, lastMenus](int) {
        if (!model)
            return;
        const QString line = commandsLine(*model, title);
        if (line != *last) {
            *last = line;
            log(line);
        }
        for (const QString& menu : menuStateLines(title)) {
            // The text before the first colon, such as "[menu-state] File", is the key; a colon in
            // an item's label comes later and does no harm.
            const QString key = menu.section(u':', 0, 0);
            // A menu not seen before gives an empty value, so the first sample writes every menu.
            if (lastMenus->value(key) != menu) {
                lastMenus->insert(key, menu);
                log(menu);
            }
        }
    });
}

using Action = void (*)(const Step&);

// `action` is a plain function pointer, so a lambda in the table must capture nothing and takes
// all it needs from its Step.
struct Entry {
    QString name;
    Action action;
};

const QList<Entry>& table()
{
    // Built at first use and then kept, so the references handed out stay valid. The order here is
    // the order stepNames tells, and runScript stops at the first equal name: a second entry of
    // the same name would never run.
    static const QList<Entry> entries = [] {
        QList<Entry> list{
            {"editor", [](const Step& s) { s.model.layout().setSurface(Surface::editor); }},
            {"board", [](const Step& s) { s.model.layout().setSurface(Surface::board); }},
            {"openFile",
             [](const Step& s) {
                 // Without an argument the step does nothing; there is no default file.
                 if (const auto path = s.argument())
                     s.model.tabs().openFile(*path);
             }},
            {"closePanels",
             [](const Step& s) {
                 s.model.layout().setLeftOpen(false);
                 s.model.layout().setRightOpen(false);
             }},
            {"closeLeft", [](const Step& s) { s.model.layout().setLeftOpen(false); }},
            {"openPanels",
             [](const Step& s) {
                 s.model.layout().setLeftOpen(true);
                 s.model.layout().setRightOpen(true);
             }},
            {"updateProbe",
             [](const Step& s) {
                 AppUpdater::shared().showPendingForTesting(QStringLiteral("0.3.0"), false);
                 writeNewerBoardFile(s.model);
             }},
            {"updateReady", [](const Step&) { AppUpdater::shared().showPendingForTesting(QStringLiteral("0.3.0"), true); }},
            {"updated", [](const Step&) { AppUpdater::shared().showUpdatedForTesting(QStringLiteral("0.3.0")); }},
            {"closeRight", [](const Step& s) { s.model.layout().setRightOpen(false); }},
            {"select", selectFirst},
            {"askInline", [](const Step& s) { s.model.askInline(); }},
            {"placePDF", placePDFStep},
            {"demoSlides", onBoard<VisualProbe::seedSlides>},
            {"demoHTMLDeck",
             [](const Step& s) {
                 if (BoardModel* board = s.board())
                     VisualProbe::seedHTMLDeck(*board, s.argument() == QStringLiteral("dark"));
             }},
            {"selectSlide",
             [](const Step& s) {
                 if (BoardModel* board = s.board()) {
                     const QList<BoardNode> all = slides(board->board());
                     // A board without slides keeps its selection.
                     if (!all.isEmpty())
                         board->select(QList<QUuid>{all.first().id});
                 }
             }},
            {"focusSlide", focusSlide},
            {"focusFirstSlide", focusFirstSlide},
            {"presentWindowed",
             [](const Step& s) { s.model.presentation().start(std::nullopt, Presentation::Style::windowed); }},
            {"presentFullScreen",
             [](const Step& s) { s.model.presentation().start(std::nullopt, Presentation::Style::fullScreen); }},
            {"importPDF", importPDFStep},
            {"presentAfter", [](const Step& s) { presentAfter(s.model, s.argument()); }},
            {"presentNext",
             [](const Step& s) { s.model.presentation().go(s.model.presentation().index() + 1); }},
            {"presentFullScreenBriefly",
             [](const Step& s) {
                 s.model.presentation().start(std::nullopt, Presentation::Style::fullScreen);
                 presentBrieflyLater(s.model);
             }},
            {"tableProbe",
             [](const Step& s) {
                 if (BoardModel* board = s.board())
                     VisualProbe::tableProbe(*board, s.argument().value_or(QStringLiteral("cells")), s.projectName());
             }},
            {"edgeProbe", onBoard<VisualProbe::edgeProbe>},
            {"listProbe",
             [](const Step& s) {
                 if (BoardModel* board = s.board())
                     VisualProbe::listProbe(*board, s.projectName());
             }},
            {"echo", echo},
            {"agentProbe", agentProbe},
            {"commentProbe",
             [](const Step& s) {
                 if (BoardModel* board = s.board())
                     VisualProbe::commentProbe(*board, s.argument().value_or(QStringLiteral("thread")));
             }},
            {"ttsCheck", [](const Step&) { ttsCheck(); }},
            {"tourProbe",
             [](const Step& s) { VisualProbe::tourProbe(s.model, s.argument().value_or(QStringLiteral("place"))); }},
            {"terminalDock", terminalDock},
            {"erProbe",
             [](const Step& s) {
                 if (BoardModel* board = s.board())
                     VisualProbe::erProbe(*board, s.argument().value_or(QStringLiteral("hover")));
             }},
            {"cardProbe", onBoard<VisualProbe::cardProbe>},
            {"bandProbe", onBoard<VisualProbe::bandProbe>},
            {"demoFrames", onBoard<VisualProbe::seedFrames>},
            {"dragIntoRow", onBoard<VisualProbe::dragIntoRow>},
            {"dragOutOfRow", onBoard<VisualProbe::dragOutOfRow>},
            {"hoverLoose", onBoard<VisualProbe::hoverLoose>},
            {"selectLoose", onBoard<VisualProbe::selectLoose>},
            {"drawFrame", drawFrame},
            {"expandSources",
             [](const Step& s) { s.model.fileTree().expand(s.model.project().rootURL + QStringLiteral("/Sources")); }},
            {"expandAll",
             [](const Step& s) {
                 // Parents come before their children: "Sources" is expanded ahead of
                 // "Sources/App".
                 for (const char* folder : {"Sources", "Sources/App", "Sources/Domain", "web"})
                     s.model.fileTree().expand(s.model.project().rootURL + u'/' + QString::fromUtf8(folder));
             }},
            {"expand",
             [](const Step& s) {
                 if (const auto folder = s.argument())
                     s.model.fileTree().expand(s.model.project().rootURL + u'/' + *folder);
             }},
            {"newFile",
             [](const Step& s) {
                 s.model.fileTree().beginCreating(FileTreeModel::Creation::file,
                                                  s.model.project().rootURL + QStringLiteral("/Sources"));
             }},
            {"peekLeft",
             [](const Step& s) {
                 // The panel is closed first, so what shows afterwards is the peek and not a panel
                 // that was left open.
                 s.model.layout().setLeftOpen(false);
                 s.model.layout().setPeeking(PanelSide::left);
             }},
            {"renameReadme",
             [](const Step& s) { s.model.fileTree().beginRenaming(s.model.project().rootURL + QStringLiteral("/README.md")); }},
            {"dirty",
             [](const Step& s) {
                 // Only the mark is set and no text is edited; without an active tab nothing
                 // happens.
                 if (const std::optional<QString>& path = s.model.tabs().activeTabPath())
                     s.model.tabs().markDirty(*path);
             }},
            {"probeScroll", [](const Step& s) { ScrollProbe::run(s.model, s.host); }},
            {"placeFiles", placeFiles},
            {"selectShape", selectShape},
            {"selectCard",
             [](const Step& s) {
                 if (BoardModel* board = s.board())
                     selectAlone(*board, firstNode(board->board(), [](const BoardNode& n) {
                                     return n.kind == NodeKind::fileCard;
                                 }));
             }},
            {"palette", [](const Step& s) { s.model.layout().openPalette(PaletteMode::all); }},
            {"filePicker",
             [](const Step& s) {
                 if (CanvasInteraction* interaction = s.board() ? s.board()->interaction() : nullptr)
                     interaction->openFilePicker();
             }},
            {"holdFiles",
             [](const Step& s) {
                 CanvasInteraction* interaction = s.board() ? s.board()->interaction() : nullptr;
                 if (!interaction)
                     return;
                 // The files are held but not placed: placeHeld puts them down later, and in
                 // between placeOf can find them as "placementGhost".
                 interaction->beginPlacing({QStringLiteral("Sources/Domain/MapSession"), QStringLiteral("README.md")});
                 interaction->hover(Point{700, 560});
             }},
            {"placeHeld",
             [](const Step& s) {
                 // Meant to follow holdFiles. The drag spans 260 × 180, and the fourth argument is
                 // true where drawFrame, which leaves the button pressed, passes false.
                 if (BoardModel* board = s.board())
                     VisualProbe::drive(*board, Point{360, 520}, Point{620, 700}, true, false);
             }},
            {"textClick", [](const Step& s) { textProbe(s, true); }},
            {"textEmpty", onBoard<VisualProbe::textEmpty>},
            {"textTyping", [](const Step& s) { textProbe(s, false); }},
            {"snapMove", onBoard<VisualProbe::snapMove>},
            {"snapGap", onBoard<VisualProbe::snapGap>},
            {"connectDrag", onBoard<connectOpen>},
            {"connectDone", onBoard<connectReleased>},
            {"connectEmpty", onBoard<VisualProbe::connectToEmpty>},
            {"hoverPort", onBoard<VisualProbe::hoverPort>},
            {"selectEdge", onBoard<VisualProbe::selectEdge>},
            {"selectFrame",
             [](const Step& s) {
                 if (BoardModel* board = s.board())
                     selectAlone(*board, firstNode(board->board(), [](const BoardNode& n) {
                                     return n.kind == NodeKind::frame;
                                 }));
             }},
            {"colorFrame",
             [](const Step& s) {
                 BoardModel* board = s.board();
                 const std::optional<QString> colour = s.argument();
                 if (!board || !colour)
                     return;
                 // Frames with a preset are passed over, so the colour goes to the first plain
                 // frame even when a preset one comes earlier.
                 if (const BoardNode* frame = firstNode(board->board(), [](const BoardNode& n) {
                         return n.kind == NodeKind::frame && !hasPresetText(n);
                     }))
                     setFrameColor(*board, frame->id, *colour);
             }},
            {"selectPreset",
             [](const Step& s) {
                 if (BoardModel* board = s.board())
                     selectAlone(*board, firstNode(board->board(), hasPresetText));
             }},
            {"renameFrame",
             [](const Step& s) {
                 BoardModel* board = s.board();
                 if (!board)
                     return;
                 const BoardNode* frame =
                     firstNode(board->board(), [](const BoardNode& n) { return n.kind == NodeKind::frame; });
                 if (!frame)
                     return;
                 // The id is copied because `frame` points into the board's nodes; the calls below
                 // then need no pointer to stay valid.
                 const QUuid id = frame->id;
                 board->select(QList<QUuid>{id});
                 if (CanvasInteraction* interaction = board->interaction())
                     interaction->beginEditing(id);
             }},
            {"zoom", zoom},
            {"grabFrame", onBoard<VisualProbe::grabFrame>},
            {"optionDrag", onBoard<VisualProbe::optionDrag>},
            {"connectFrame", onBoard<VisualProbe::connectToFrame>},
            {"fullscreen",
             [](const Step& s) {
                 // The lambda may capture by reference because windowsTitled calls it before
                 // returning and keeps no copy.
                 windowsTitled(s, s.projectName(), [&](const HarnessWindow& w) { s.host.toggleFullScreen(w.id); }, true);
             }},
            {"closeHome",
             [](const Step& s) {
                 // The start window is told by the app's display name as its title. All windows of
                 // that title are closed, whereas "home" resizes only the first.
                 windowsTitled(s, s.host.displayName(), [&](const HarnessWindow& w) { s.host.closeWindow(w.id); },
                               false);
             }},
            {"home",
             [](const Step& s) {
                 windowsTitled(s, s.host.displayName(),
                               [&](const HarnessWindow& w) { s.host.setContentSize(w.id, QSize(880, 400)); }, true);
             }},
            {"textSize", [](const Step& s) { textSizeLater(s.model, s.argument()); }},
            {"nestFrames", onBoard<VisualProbe::nestFrames>},
            {"sideResize", onBoard<VisualProbe::sideResize>},
            {"portClick", onBoard<VisualProbe::portClick>},
            {"typePrompt", [](const Step& s) { typePromptLater(s.model, s.argument()); }},
            {"typeCode", [](const Step& s) { typeCode(s.model, s.argument()); }},
            {"lspComplete", [](const Step& s) { LanguageServerProbes::lspComplete(s.model.languageServers(), activeDocument(s.model), s.argument()); }},
            {"pressTab", [](const Step& s) { pressTab(s.model, s.argument()); }},
            {"hoverAt", [](const Step& s) { hoverAt(s.model, s.argument()); }},
            {"search", search},
            {"openFirstMatch", [](const Step& s) { openFirstMatchLater(s.model); }},
            {"openMany",
             [](const Step& s) {
                 for (const char* path : {"README.md", "index.html", "Sources/App/DemoApp", "Sources/Domain/MapSession",
                                          "Sources/App/Broken", "Sources/Domain/CanvasInteraction"})
                     s.model.tabs().openFile(QString::fromUtf8(path));
             }},
            {"clickTabs", [](const Step& s) { clickTabs(s.model); }},
            {"saveLater", [](const Step& s) { saveLater(s.model, s.argument()); }},
            {"closeActiveLater", [](const Step& s) { closeActiveLater(s.model, s.argument()); }},
            {"typeKeys", [](const Step& s) { typeKeys(s.model, s.argument()); }},
            {"pressReturnAt", [](const Step& s) { pressReturnAt(s.model, s.argument()); }},
            {"lspStatus", [](const Step& s) { LanguageServerProbes::lspStatus(s.model.languageServers()); }},
            {"lspProbe", [](const Step& s) { LanguageServerProbes::lspProbe(s.model.languageServers(), activeDocument(s.model), s.argument()); }},
            {"paletteLine", [](const Step& s) { paletteLater(s.model, PaletteMode::goToLine, 2); }},
            {"paletteSymbols", [](const Step& s) { paletteLater(s.model, PaletteMode::symbols, paletteSymbolsDelay(s.argument())); }},
            {"problems", [](const Step& s) { problemsLater(s.model); }},
            {"refsAt", [](const Step& s) { referencesOrRenameAt(s.model, false, s.argument()); }},
            {"renameAt", [](const Step& s) { referencesOrRenameAt(s.model, true, s.argument()); }},
            {"gitProbe", [](const Step& s) { gitProbe(s.model); }},
            {"showDiff", [](const Step& s) { showDiffLater(s.model); }},
            {"replaceUI", [](const Step& s) { replaceUILater(s.model, s.argument()); }},
            {"scrollRight", [](const Step& s) { scrollRightLater(s.model); }},
            {"logMenus", logMenus},
            {"clearBoard", clearBoard},
            {"where", where},
            {"painted", painted},
            {"watchOrigin", watchOrigin},
            {"watchSessions", watchSessions},
            {"watchFocus", watchFocus},
            {"followFocus", followFocus},
            {"watchWindows", watchWindows},
            {"watchViewport", watchViewport},
            {"watchCommands", watchCommands},
            {"catchShortcut", catchShortcut},
        };
        return list;
    }();
    return entries;
}

} // namespace

const QStringList& stepNames()
{
    // Taken from the table itself, so a step added there is listed here without a second edit, and
    // in the same order.
    static const QStringList names = [] {
        QStringList list;
        for (const Entry& entry : table())
            list.append(entry.name);
        return list;
    }();
    return names;
}

void runScript(ProjectModel& model, HarnessHost& host, QStringView script)
{
    // The steps run one after another in a single pass, but many only start a timer, so their
    // effects come in the order of the delays. With "search" and then "openFirstMatch", the query
    // is set at once, the results are logged after 2 s and the first match opens after 2.5 s.
    for (const QStringList& parts : readScript(script)) {
        for (const Entry& entry : table()) {
            // Names must be equal in full, case included. A name the table does not hold is passed
            // over here without a word.
            if (entry.name == parts.first()) {
                // The Step is a temporary that ends when the action returns, which is why no
                // delayed work may keep a reference to it.
                entry.action(Step{model, host, parts});
                break;
            }
        }
    }
}

int runningTasks()
{
    // Counts the tasks of HarnessTasks as a whole, not just those a script has started.
    return HarnessTasks::running();
}

void stopTasksForTesting()
{
    // Ends timed work only. The paint filter of "painted", the connection of "followFocus" and the
    // actions of "catchShortcut" are no tasks once set up, and stay until their owners go.
    HarnessTasks::stopAll();
}

} // namespace wexly::DebugSnapshot

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppCommands.h"
#include "app/AppMenuBar.h"
#include "app/TessaryApp.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelClipboard.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "models/project/ProjectBoards.h"
#include "models/project/Presentation.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "models/project/WindowLayout.h"
#include "models/terminals/TerminalsModel.h"
#include "services/localization/UIText.h"
#include "services/platform/AppUpdater.h"
#include "ui/editor/SourceEditorView.h"
#include "ui/project/ProjectWindow.h"
#include "ui/project/ProjectWindowView.h"
#include "ui/terminal/TerminalSurface.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace app_commands_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

// Looks an item up by the label stored in the table, not by the one AppCommands::label() shows, so
// "拡大" still finds the zoom item while the editor surface shows it as "文字を大きく". The pointer leads
// into what menus() returns rather than to a copy, so it relies on that table outliving the call.
const CommandItem* findItem(const QString& label)
{
    for (const CommandMenu& menu : AppCommands::menus())
        for (const CommandItem& item : menu.items)
            if (item.label == label)
                return &item;
    // A null result means that no menu holds the label, for instance after an item was renamed.
    return nullptr;
}

// Chooses an item the way the menu would: a disabled item does nothing and reports nothing, so a
// test can also run one to show that it has no effect. The ASSERT leaves this helper only; the
// calling test goes on with the failure recorded.
void run(const QString& label, const CommandContext& context)
{
    const CommandItem* item = findItem(label);
    ASSERT_TRUE(item) << label.toStdString();
    if (item->action && AppCommands::enabled(*item, context))
        item->action(context);
}

// Builds the contexts and notes the tests share. A test calls loaded() first, because addNote()
// dereferences the board model without checking it.
class AppCommandsTest : public ProjectFixture {
protected:
    CommandContext on(ProjectModel& model, QWidget* window = nullptr) { return {&model, window, nullptr}; }
    // Puts a note at the same place each time and returns its id. One call is one step in the
    // board's history, which UndoRouting relies on when it expects a single undo to take away
    // exactly one node.
    QUuid addNote(ProjectModel& model)
    {
        return *addNode(*model.boards().boardModel(), NodeKind::note, {}, Rect(0, 0, 120, 80), false);
    }
};

} // namespace

// Every item's chord and enablement, without a project and with one on each surface.
TEST_F(AppCommandsTest, ChordsAndConditionsPerSurface)
{
    ProjectModel& model = loaded();
    // The emptyBoard column holds only for a board without nodes, so a fixture that began with
    // content would make the table below misleading.
    ASSERT_TRUE(model.boards().boardModel()->board().nodes.isEmpty());
    const CommandContext none;

    // One menu item with its chord as glyphs, an empty string for none, and its expected
    // enablement in four states. The bools are picked by member pointer in check(), so a new state
    // needs a new column here and a call of check() with it.
    struct Row {
        const char* label;
        const char* chord;
        bool noProject, emptyBoard, boardSelection, editorSelection;
    };
    // Rows are matched by label, so their order is free. Reading one across: "リンクをコピー" is false,
    // false, true, false, so it needs a selection and the board surface, while "固定" ends in true,
    // true and works on the board's selection from the editor too.
    const Row rows[] = {
        {"アップデートを確認…", "", false, false, false, false},
        {"設定…", "⌘,", true, true, true, true},
        {"Wexly を終了", "⌘Q", true, true, true, true},
        {"閉じる", "⌘W", true, true, true, true},
        {"閉じたタブを開く", "⇧⌘T", true, true, true, true},
        {"保存", "⌘S", false, false, false, false},
        {"すべて保存", "⌥⌘S", false, false, false, false},
        {"変更を破棄", "", false, false, false, false},
        {"取り消す", "⌘Z", true, true, true, true},
        {"やり直す", "⇧⌘Z", true, true, true, true},
        {"カット", "⌘X", true, true, true, true},
        {"コピー", "⌘C", true, true, true, true},
        {"ペースト", "⌘V", true, true, true, true},
        {"すべて選択", "⌘A", true, true, true, true},
        {"名前を変更…", "F2", false, false, false, false},
        {"直し方を出す…", "⌘.", false, false, false, false},
        {"ドキュメントを整形", "⌥⇧F", false, false, false, false},
        {"ボード面", "⌘1", true, true, true, true},
        {"エディタ面", "⌘2", true, true, true, true},
        {"左パネル", "⌥⇧⌘S", true, true, true, true},
        {"右パネル", "⌥⇧⌘R", true, true, true, true},
        {"パネルをすべて畳む", "⇧⌘\\", true, true, true, true},
        {"ターミナル", "⌘J", true, true, true, true},
        {"Claude Code をターミナルで開く", "", true, true, true, true},
        {"Codex をターミナルで開く", "", true, true, true, true},
        {"探す…", "⌘K", true, true, true, true},
        {"ファイル", "⇧⌘E", true, true, true, true},
        {"プロジェクトを検索", "⇧⌘F", true, true, true, true},
        {"ソース管理", "⇧⌘B", true, true, true, true},
        {"プロジェクトで置換", "⇧⌘H", true, true, true, true},
        {"拡大", "⌘=", true, true, true, true},
        {"縮小", "⌘-", true, true, true, true},
        {"等倍", "⌘0", true, true, true, true},
        {"全体を表示", "⇧⌘1", true, true, true, true},
        {"行へ移動…", "⌥G", false, false, false, false},
        {"記号へ移動…", "⇧⌘O", false, false, false, false},
        {"プロジェクトの記号へ移動…", "⌘T", false, true, true, true},
        {"定義へ移動", "F12", false, false, false, false},
        {"参照を探す", "⇧F12", false, false, false, false},
        {"戻る", "⌥⌘B", true, true, true, true},
        {"進む", "⌥⌘F", true, true, true, true},
        {"この行の最後の変更", "", false, false, false, false},
        {"変更を見る（HEAD との差分）", "⌥⌘D", false, false, false, false},
        {"問題の一覧", "⇧⌘M", true, true, true, true},
        {"付箋を置く", "⇧⌘N", true, true, true, true},
        {"テキストを置く", "", true, true, true, true},
        {"フレームを置く", "", true, true, true, true},
        {"データベースを置く", "", true, true, true, true},
        {"つなぐ", "⌘L", true, true, true, true},
        {"フレームで囲う", "⌘G", true, true, true, true},
        {"枠を外す", "⇧⌘G", false, false, false, false},
        {"複製", "⌘D", true, true, true, true},
        {"文字を一段大きく", "⇧⌘.", false, false, true, false},
        {"文字を一段小さく", "⇧⌘,", false, false, true, false},
        {"固定", "⇧⌘L", false, false, true, true},
        {"クイックスタートを表示", "", true, true, true, true},
        {"AI に頼む…", "⌘I", false, false, true, true},
        {"キャッチアップ…", "⌥⌘G", false, false, true, true},
        {"リンクをコピー", "⌥⌘C", false, false, true, false},
        {"バージョン履歴…", "", true, true, true, true},
        {"書き出す…", "⌥⌘E", true, true, true, true},
        {"選んだ物を書き出す…", "", false, false, true, false},
        {"発表する", "⌥⌘P", false, false, false, false},
        {"ウィンドウで発表する（画面共有用）", "", false, false, false, false},
        {"新しいボード", "⌥⌘N", true, true, true, true},
        {"Wexly の紹介", "", true, true, true, true},
        {"Wexly のドキュメント", "", true, true, true, true},
        {"変更履歴", "", true, true, true, true},
        {"キーボードショートカット", "", true, true, true, true},
        {"お問い合わせ…", "", true, true, true, true},
        {"不具合を報告…", "", true, true, true, true},
    };

    // Separators have no row, so they are left out of the count. The count catches a menu item
    // that was added without a row; a row whose label no longer exists is caught by the lookup in
    // check().
    qsizetype items = 0;
    for (const CommandMenu& menu : AppCommands::menus())
        for (const CommandItem& item : menu.items)
            items += item.separator ? 0 : 1;
    EXPECT_EQ(items, qsizetype(std::size(rows))) << "every item has a row";

    // Compares the whole table with one context. The member pointer names the column to read, so
    // the same loop serves all four states. Its ASSERT ends this pass only, and the later calls of
    // check() still run.
    const auto check = [&](const char* state, const CommandContext& context, bool Row::*expected) {
        for (const Row& row : rows) {
            const CommandItem* item = findItem(QString::fromUtf8(row.label));
            ASSERT_TRUE(item) << row.label;
            // An item without a chord gives a null QString, which Qt compares as equal to the
            // row's empty string.
            EXPECT_EQ(item->chord ? item->chord->glyphs() : QString(), QString::fromUtf8(row.chord)) << row.label;
            EXPECT_EQ(AppCommands::enabled(*item, context), row.*expected) << row.label << " " << state;
        }
    };
    // The order of these four passes matters, as each builds on the state before it: the empty
    // board is checked before the note exists, and the selection made for the third pass is still
    // there in the fourth, where only the surface differs.
    check("without a project", none, &Row::noProject);
    check("on an empty board", on(model), &Row::emptyBoard);
    const QUuid note = addNote(model);
    model.boards().boardModel()->select({note});
    check("with a board selection", on(model), &Row::boardSelection);
    model.layout().setSurface(Surface::editor);
    check("on the editor with a board selection", on(model), &Row::editorSelection);

    // A plain frame in the selection can be unwrapped, on the board surface only.
    model.layout().setSurface(Surface::board);
    // The frame starts at x 400, clear of the note that ends at x 120, so the two do not overlap.
    // Selecting the frame alone replaces the note's selection, for which the same item was
    // disabled.
    const QUuid frame = *addNode(*model.boards().boardModel(), NodeKind::frame, {}, Rect(400, 0, 300, 200), false);
    model.boards().boardModel()->select({frame});
    EXPECT_TRUE(AppCommands::enabled(*findItem("枠を外す"), on(model)));

    // A deck with a slide can be presented, until a show runs.
    BoardModel& board = *model.boards().boardModel();
    // Deck and slide are created in one act, the deck first because the slide names node 90 as its
    // parent. The slide spans x 50 to 1010 and y 480 to 1020, inside the deck's 0 to 1100 and 400
    // to 1100, and 960 by 540 is 16:9. A result that tests false means the commands were accepted.
    ASSERT_FALSE(board.act({BoardCommand::create(edit_test::node(90, NodeKind::frame, {}, Rect(0, 400, 1100, 700),
                                                                  JSONObject{{QStringLiteral("deck"), true}})),
                            BoardCommand::create(edit_test::node(91, NodeKind::frame, 90u, Rect(50, 480, 960, 540),
                                                                  JSONObject{{QStringLiteral("slide"), QStringLiteral("16:9")}}))},
                           QStringLiteral("資料を置く")));
    for (const char* label : {"発表する", "ウィンドウで発表する（画面共有用）"})
        EXPECT_TRUE(AppCommands::enabled(*findItem(QString::fromUtf8(label)), on(model))) << label;
    run("発表する", on(model));
    ASSERT_TRUE(model.presentation().isActive());
    // Both ways to present go off together, although the show was started through just one of
    // them.
    for (const char* label : {"発表する", "ウィンドウで発表する（画面共有用）"})
        EXPECT_FALSE(AppCommands::enabled(*findItem(QString::fromUtf8(label)), on(model))) << label << " during a show";
    model.presentation().end();
}

// Needs no fixture, since it reads the command table alone and no project.
TEST(AppCommands, NoTwoItemsShareAKeySequence)
{
    // Keyed by the Qt key sequence rather than by the glyphs, because two chords that are written
    // differently would still clash if they came out as the same keys.
    QHash<QKeySequence, QString> seen;
    for (const CommandMenu& menu : AppCommands::menus())
        for (const CommandItem& item : menu.items) {
            // Items without a chord have to be skipped, or the second of them would count as a
            // clash with the first.
            if (!item.chord)
                continue;
            const QKeySequence keys = item.chord->keySequence();
            // An empty sequence could not be triggered, and two of them would be reported as a
            // clash that is none, so the test stops here.
            ASSERT_FALSE(keys.isEmpty()) << item.label.toStdString();
            EXPECT_FALSE(seen.contains(keys)) << item.label.toStdString() << " and " << seen.value(keys).toStdString();
            seen.insert(keys, item.label);
        }
    // The menu order: the application group first, its last item the quit.
    EXPECT_EQ(AppCommands::menus().first().items.last().label, QStringLiteral("Wexly を終了"));
    QStringList titles;
    for (const CommandMenu& menu : AppCommands::menus())
        titles << menu.title;
    // Compares order as well as wording, so moving a menu or running in another interface language
    // fails here.
    EXPECT_EQ(titles, QStringList({"Wexly", "ファイル", "編集", "表示", "移動", "ボード", "ヘルプ"}));
}

TEST_F(AppCommandsTest, LabelsFollowTheSurfaceAndThePin)
{
    ProjectModel& model = loaded();
    // Asks AppCommands::label() for the text shown in a given context, while findItem() keeps
    // finding the items by their fixed labels.
    const auto labels = [](const CommandContext& c) {
        QStringList out;
        for (const char* label : {"拡大", "縮小", "等倍", "固定"})
            out << AppCommands::label(*findItem(label), c);
        return out;
    };
    // An empty context has no project and so neither surface nor selection; the labels fall back
    // to the board's wording.
    EXPECT_EQ(labels({}), QStringList({"拡大", "縮小", "等倍", "固定"}));
    EXPECT_EQ(labels(on(model)), QStringList({"拡大", "縮小", "等倍", "固定"}));
    const QUuid note = addNote(model);
    model.boards().boardModel()->select({note});
    run("固定", on(model));
    model.layout().setSurface(Surface::editor);
    // Two causes meet here: the editor surface turns the three zoom labels into text size labels,
    // and the pinned note, still selected behind the editor, turns "固定" into its opposite.
    EXPECT_EQ(labels(on(model)), QStringList({"文字を大きく", "文字を小さく", "文字の大きさを戻す", "固定を解く"}));
}

TEST_F(AppCommandsTest, BoardAndViewActions)
{
    ProjectModel& model = loaded();
    // Refers to the board that is shown at the start. "新しいボード" near the end adds a second one, and
    // nothing after that step reads this reference.
    BoardModel& board = *model.boards().boardModel();

    // Without a project every action does nothing, and nothing breaks.
    for (const CommandMenu& menu : AppCommands::menus())
        for (const CommandItem& item : menu.items)
            // The site links would open a browser.
            if (item.action && menu.title != QStringLiteral("ヘルプ"))
                item.action({});

    // A note placed from the editor surface lands on the board behind it; the surface stays.
    model.layout().setSurface(Surface::editor);
    run("付箋を置く", on(model));
    EXPECT_EQ(model.layout().surface(), Surface::editor);
    ASSERT_EQ(board.board().nodes.size(), 1);
    EXPECT_EQ(board.board().nodes.first().kind, NodeKind::note);

    // A text lands centred on the middle of the visible canvas, already being edited.
    model.layout().setSurface(Surface::board);
    // The visible centre follows from the canvas size, so the size is fixed before anything is
    // placed there.
    board.setCanvasSize(Size{1000, 800});
    run("テキストを置く", on(model));
    ASSERT_EQ(board.board().nodes.size(), 2);
    // A reference into the board's node list, read only until the next node is added, since
    // growing the list can move its elements.
    const BoardNode& text = board.board().nodes.last();
    EXPECT_EQ(text.kind, NodeKind::text);
    // Compared with a tolerance, because the frame is stored by its corner and size and the centre
    // is worked out from them again.
    EXPECT_NEAR(text.frame.midX(), board.visibleCenter().x, 1e-6);
    EXPECT_NEAR(text.frame.midY(), board.visibleCenter().y, 1e-6);
    // Both pointers are checked first, as the next lines go through them.
    ASSERT_TRUE(board.state(text.id) && board.interaction());
    EXPECT_TRUE(board.state(text.id)->isEditing());
    // Editing is ended before the next placement. The text stays on the board although nothing was
    // typed into it: the count of three below is the note, this text and the database view.
    board.interaction()->endEditing();

    // A database: its records and a view of them centred there, the view alone selected.
    run("データベースを置く", on(model));
    ASSERT_EQ(board.board().nodes.size(), 3);
    // The records live in a list of their own beside the nodes, so one command adds one entry to
    // each list.
    ASSERT_EQ(board.board().databases.size(), 1);
    const BoardNode& database = board.board().nodes.last();
    EXPECT_EQ(database.kind, NodeKind::database);
    EXPECT_NEAR(database.frame.midX(), board.visibleCenter().x, 1e-6);
    EXPECT_NEAR(database.frame.midY(), board.visibleCenter().y, 1e-6);
    EXPECT_EQ(board.selection(), QList<QUuid>{database.id});
    // The same three zoom items act on the editor's text size from here on, and on the board's
    // viewport once the surface is switched back.
    model.layout().setSurface(Surface::editor);

    // The editor's text size moves within 9 ... 24.
    model.settings().setEditorFontSize(23.5);
    run("拡大", on(model));
    EXPECT_EQ(model.settings().editorFontSize(), 24);
    run("拡大", on(model));
    EXPECT_EQ(model.settings().editorFontSize(), 24);
    // "等倍" goes to the default of 12.5, not to the 23.5 that was set above. Both 24 and 12.5 are
    // exact in binary, so plain equality works.
    run("等倍", on(model));
    EXPECT_EQ(model.settings().editorFontSize(), 12.5);

    // On the board, zooming in then out returns to the same view; the centre stays put.
    model.layout().setSurface(Surface::board);
    board.setCanvasSize(Size{1000, 800});
    // A copy, because the board's own viewport changes with the next command.
    const CanvasViewport before = board.viewport();
    run("拡大", on(model));
    // One step multiplies the scale by 1.25 and the step back divides by it, so a scale of 1 goes
    // to 1.25 and returns to 1, apart from rounding.
    EXPECT_NEAR(board.viewport().scale, before.scale * 1.25, 1e-9);
    run("縮小", on(model));
    EXPECT_NEAR(board.viewport().scale, before.scale, 1e-9);
    // The offset comes back only if both steps zoom about the same point. Equal scales alone would
    // not show that the view had stayed in place.
    EXPECT_NEAR(board.viewport().offset.width, before.offset.width, 1e-6);
    EXPECT_NEAR(board.viewport().offset.height, before.offset.height, 1e-6);
    // Zooming the board must leave the editor's text size at the value it was reset to.
    EXPECT_EQ(model.settings().editorFontSize(), 12.5);

    run("新しいボード", on(model));
    EXPECT_EQ(model.boards().list().size(), 2);

    run("エディタ面", on(model));
    EXPECT_EQ(model.layout().surface(), Surface::editor);
    // The terminal command opens the panel with its first tab, and closes it again.
    run("ターミナル", on(model));
    // Opening is polled with a time limit, while closing is expected to have happened by the time
    // the command returns.
    EXPECT_TRUE(waitFor([&] { return model.terminals().isOpen(); }));
    EXPECT_EQ(model.terminals().tabs().size(), 1);
    run("ターミナル", on(model));
    EXPECT_FALSE(model.terminals().isOpen());
}

// Undo and redo: the focused text input first, else the board while it shows.
TEST_F(AppCommandsTest, UndoRouting)
{
    ProjectModel& model = loaded();
    BoardModel& board = *model.boards().boardModel();
    // The window sits on the stack and owns the widgets: adding them to its layout makes them its
    // children, so they are destroyed with it.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    auto* plain = new QWidget;
    plain->setFocusPolicy(Qt::StrongFocus);
    auto* terminal = new QWidget;
    terminal->setFocusPolicy(Qt::StrongFocus);
    // This property is all that sets the widget apart from the plain one. With the plain widget
    // focused, undo reaches the board; with this one it does not, so the routing goes by the
    // property and not by the widget's class.
    terminal->setProperty("wexlyTerminal", true);
    layout->addWidget(field);
    layout->addWidget(plain);
    layout->addWidget(terminal);
    window.show();

    enum class Focus { fieldWithHistory, emptyField, plainWidget, terminal };
    struct Case {
        const char* name;
        Focus focus;
        Surface surface;
        bool boardUndone;
        bool textUndone;
    };
    // The rules in order: a text input with history takes the undo; without history, or without a
    // text input, the board takes it if it is the surface shown; on the editor surface nothing is
    // undone; a focused terminal keeps the board untouched even while the board shows.
    const Case cases[] = {
        {"text with history on the board", Focus::fieldWithHistory, Surface::board, false, true},
        {"empty text history on the board", Focus::emptyField, Surface::board, true, false},
        {"empty text history on the editor", Focus::emptyField, Surface::editor, false, false},
        {"no text input on the board", Focus::plainWidget, Surface::board, true, false},
        {"no text input on the editor", Focus::plainWidget, Surface::editor, false, false},
        {"terminal on the board", Focus::terminal, Surface::board, false, false},
    };
    for (const Case& c : cases) {
        // Each round adds a note so that the board has something to undo. Rounds that do not reach
        // the board leave theirs behind, so the count is taken anew: the six rounds end with 1, 1,
        // 2, 2, 3 and 4 notes.
        addNote(model);
        const qsizetype nodes = board.board().nodes.size();
        field->setText(QString()); // setText empties the field's history
        // Unlike setText(), insert() is recorded in the field's history, which is what tells the
        // first case from the second.
        if (c.focus == Focus::fieldWithHistory)
            field->insert(QStringLiteral("abc"));
        QWidget* focus = c.focus == Focus::plainWidget ? plain : c.focus == Focus::terminal ? terminal : field;
        focus->setFocus();
        // focusWidget() gives the child that last took the focus inside this window, so the check
        // holds even if the window is not the active one.
        ASSERT_EQ(window.focusWidget(), focus) << c.name;
        model.layout().setSurface(c.surface);

        AppCommands::edit(AppCommands::EditAction::undo, on(model, &window));
        EXPECT_EQ(board.board().nodes.size(), c.boardUndone ? nodes - 1 : nodes) << c.name;
        if (c.focus == Focus::fieldWithHistory) {
            EXPECT_EQ(field->text(), c.textUndone ? QString() : QStringLiteral("abc")) << c.name;
        }
    }

    // Redo takes the same way back.
    model.layout().setSurface(Surface::board);
    // The plain widget sends this undo to the board, which leaves the board one step to redo. The
    // field is then emptied of history and focused, so the redo has to pass through it to the
    // board.
    plain->setFocus();
    AppCommands::edit(AppCommands::EditAction::undo, on(model, &window));
    field->setText(QString());
    field->setFocus();
    // Counted after the undo, so the redo must bring back exactly one node.
    const qsizetype nodes = board.board().nodes.size();
    AppCommands::edit(AppCommands::EditAction::redo, on(model, &window));
    EXPECT_EQ(board.board().nodes.size(), nodes + 1);
}

// The menu's edit items act on the code editor and the terminal when they hold the keyboard,
// never on the board behind them.
TEST_F(AppCommandsTest, EditItemsReachTheCodeEditorAndTheTerminal)
{
    using E = AppCommands::EditAction;
    ProjectModel& model = loaded();
    BoardModel& board = *model.boards().boardModel();
    // Leaves the board with one node, selected, and one step of history. A cut or undo that
    // strayed to the board would therefore show in its node count.
    board.select({addNote(model)});
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* code = new SourceEditorView;
    auto* terminal = new TerminalSurface;
    layout->addWidget(code);
    layout->addWidget(terminal);
    window.show();
    // Sends the action with this window in its context, so the widget focused in it decides where
    // the action goes.
    const auto edit = [&](E action) { AppCommands::edit(action, on(model, &window)); };

    model.layout().setSurface(Surface::editor);
    code->setFocus();
    ASSERT_EQ(window.focusWidget(), code);
    // The text now has one insertion in its history. The cut, undo and redo below work on it, and
    // the two pastes then put the cut text in twice, one after the other.
    code->insert(QStringLiteral("x = 1"));
    edit(E::selectAll);
    EXPECT_EQ(code->selectedText(), QStringLiteral("x = 1"));
    edit(E::cut);
    EXPECT_EQ(code->text(), QString());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("x = 1"));
    edit(E::undo);
    EXPECT_EQ(code->text(), QStringLiteral("x = 1"));
    edit(E::redo);
    EXPECT_EQ(code->text(), QString());
    edit(E::paste);
    edit(E::paste);
    EXPECT_EQ(code->text(), QStringLiteral("x = 1x = 1"));
    code->setSelection(0, 0, 0, 3);
    edit(E::copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("x ="));
    // With nothing left to undo on the board surface, the board's history is next.
    model.layout().setSurface(Surface::board);
    // Takes back the pastes, the cut and the insertion one at a time. The loop ends because each
    // undo reaches the code while it has history; an undo that went to the board instead would
    // leave isUndoAvailable() true.
    while (code->isUndoAvailable())
        edit(E::undo);
    EXPECT_EQ(code->text(), QString());
    EXPECT_EQ(board.board().nodes.size(), 1);
    // The code's history is used up, so this undo passes on to the board and removes the note.
    edit(E::undo);
    EXPECT_TRUE(board.board().nodes.isEmpty());
    // Redo finds the code's own history first.
    edit(E::redo);
    // The first redo repeats the oldest step, the insertion. The board has a step to redo as well,
    // but its note stays away.
    EXPECT_EQ(code->text(), QStringLiteral("x = 1"));
    EXPECT_TRUE(board.board().nodes.isEmpty());

    // The terminal copies its screen and takes the paste; the board's selection and the
    // board's copied items stay where they are.
    board.select({addNote(model)});
    edit(E::copy); // the code editor's empty selection: the clipboard keeps its text
    // Copies the board's note last, so a paste that strayed to the board would have an item to
    // place and the count below would rise to two.
    copySelection(board);
    terminal->setFocus();
    ASSERT_EQ(window.focusWidget(), terminal);
    // On the board, the paste could add a node, and the cut or the undo would remove the one
    // there, so one node still selected shows that the terminal kept them.
    for (const E action : {E::paste, E::cut, E::undo, E::selectAll}) {
        edit(action);
        EXPECT_EQ(board.board().nodes.size(), 1) << int(action);
        EXPECT_EQ(board.selection().size(), 1) << int(action);
    }
    terminal->feedScreen("hello terminal");
    edit(E::selectAll);
    edit(E::copy);
    // Only the start is compared, because selecting everything takes in the rest of the terminal's
    // screen too.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("hello terminal")))
        << QGuiApplication::clipboard()->text().left(40).toStdString();
}

// Ctrl+Z typed into a text field of a project window with nothing to undo reaches the board,
// through the window's menu bar, although text fields claim that key for themselves.
TEST_F(AppCommandsTest, EditKeysFromATextFieldReachTheBoard)
{
    TessaryApp app(QStringList{"wexly"}, {false, false});
    ProjectWindow* window = app.openWindow(project);
    ASSERT_TRUE(window);
    auto* field = new QLineEdit(window->boardArea());
    field->setGeometry(200, 200, 160, 24);
    // Qt does not show a child by itself when it is added to a window that is already visible.
    field->show();
    window->activateWindow();
    // Shortcuts are matched against the active window, so the keys below depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    field->setFocus();
    // The board is loaded in the background; its model is dereferenced further down only after
    // this wait.
    ASSERT_TRUE(waitFor([&] { return window->model().boards().loadState() == ProjectBoards::LoadState::loaded; }));
    app.refreshMenus();
    ASSERT_EQ(app.projectModel(), &window->model());

    BoardModel& board = *window->model().boards().boardModel();
    // The keys of ⇧⌘N, with Control in the place of ⌘. They are sent to the field, and the menu's
    // shortcut acts on them.
    QTest::keyClick(field, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(board.board().nodes.size(), 1) << "the board menu's shortcut places a note";
    // Placing a note may move the focus, so the field takes it back before the typing.
    field->setFocus();
    QTest::keyClicks(field, "ab");
    // One undo clears both letters, because QLineEdit joins characters typed in a row into a
    // single step.
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QString()) << "the field's own history goes first";
    EXPECT_EQ(board.board().nodes.size(), 1);
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(board.board().nodes.size(), 0) << "an empty field history passes undo to the board";

    // Labels and enablement follow the focused project as it changes.
    AppMenuBar* bar = AppMenuBar::of(window);
    // The action is looked up by its fixed label, while its text holds the current label and,
    // after a tab, the keys. Nothing calls refreshMenus() between the surface changes and these
    // checks, so the menu has to follow by itself.
    EXPECT_EQ(bar->action("拡大")->text(), QStringLiteral("拡大\tCtrl+="));
    window->model().layout().setSurface(Surface::editor);
    EXPECT_EQ(bar->action("拡大")->text(), QStringLiteral("文字を大きく\tCtrl+="));
    window->model().layout().setSurface(Surface::board);
    // The undo above removed the board's only note, so there is nothing to pin until another is
    // placed and selected.
    EXPECT_FALSE(bar->action("固定")->isEnabled());
    QTest::keyClick(field, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    board.select({board.board().nodes.first().id});
    EXPECT_TRUE(bar->action("固定")->isEnabled());

    // The live menu can be listed, and a disabled item shows as such.
    const QList<MenuEntry> entries = AppMenuBar::of(window)->entries();
    const auto entry = std::find_if(entries.begin(), entries.end(), [](const MenuEntry& e) { return e.label == "保存"; });
    // Stops here if the item is not listed, as the end iterator must not be dereferenced below.
    ASSERT_NE(entry, entries.end());
    EXPECT_FALSE(entry->enabled);
    // The entry lists the chord as glyphs, unlike the action's text above, which spells out the
    // Ctrl keys.
    EXPECT_EQ(entry->shortcut, QStringLiteral("⌘S"));
    EXPECT_EQ(entry->menu, QStringLiteral("ファイル"));
}

TEST_F(AppCommandsTest, VersionHistoryOpensItsSheetOverTheBoard)
{
    ProjectModel& model = loaded();
    // Starting on the editor makes the switch to the board visible; from the board the check would
    // pass without one.
    model.layout().setSurface(Surface::editor);
    run("バージョン履歴…", on(model));
    EXPECT_EQ(model.layout().surface(), Surface::board);
    EXPECT_TRUE(model.layout().historySheetOpen());
}

TEST_F(AppCommandsTest, ExportingTheSelectionOpensTheSheetForIt)
{
    ProjectModel& model = loaded();
    // With nothing selected the item is disabled, so run() does not call its action and no request
    // is made.
    run("選んだ物を書き出す…", on(model));
    EXPECT_FALSE(model.layout().exportSheet()) << "nothing selected";
    model.boards().boardModel()->select({addNote(model)});
    run("選んだ物を書き出す…", on(model));
    const std::optional<WindowLayout::ExportRequest> request = model.layout().exportSheet();
    ASSERT_TRUE(request);
    // The scope is the selection and not a deck, hence no deck id; the request's own id sets it
    // apart from later ones.
    EXPECT_TRUE(request->selectionOnly);
    EXPECT_EQ(request->deckID, std::nullopt);
    EXPECT_FALSE(request->id.isNull());
}

// "書き出す…" asks for the whole board from either surface, whether or not anything is
// selected; "キャッチアップ…" opens the tour launcher over the board.
TEST_F(AppCommandsTest, ExportAndCatchUpOpenTheirSheetsOverTheBoard)
{
    ProjectModel& model = loaded();
    const QUuid note = addNote(model);
    for (const bool selected : {false, true}) {
        model.boards().boardModel()->select(selected ? QList<QUuid>{note} : QList<QUuid>{});
        // Clears the request of the round before, which could otherwise pass for the answer of
        // this one.
        model.layout().setExportSheet(std::nullopt);
        model.layout().setSurface(Surface::editor);
        run("書き出す…", on(model));
        const std::optional<WindowLayout::ExportRequest> request = model.layout().exportSheet();
        ASSERT_TRUE(request) << selected;
        EXPECT_FALSE(request->selectionOnly) << selected;
        EXPECT_EQ(request->deckID, std::nullopt);
        EXPECT_FALSE(request->id.isNull());
        EXPECT_EQ(model.layout().surface(), Surface::board);
    }
    // Each request is new, so the sheet opens again for the same scope.
    const QUuid first = model.layout().exportSheet()->id;
    // The sheet's request is still set and the scope is the same, so the new id is all that tells
    // the two requests apart.
    run("書き出す…", on(model));
    EXPECT_NE(model.layout().exportSheet()->id, first);

    model.layout().setSurface(Surface::editor);
    run("キャッチアップ…", on(model));
    EXPECT_EQ(model.layout().surface(), Surface::board);
    EXPECT_TRUE(model.layout().tourLauncherOpen());
    run("キャッチアップ…", on(model));
    EXPECT_TRUE(model.layout().tourLauncherOpen()) << "the menu opens it, never toggles it shut";
}

namespace {

// The update machinery as the menu sees it: what it was asked, and its answer to a restart.
class RecordingBackend final : public AppUpdater::Backend {
public:
    // Keeps a reference to the test's list, so that list has to outlive the backend.
    explicit RecordingBackend(QStringList& calls) : m_calls(calls) {}
    void checkForUpdates() override { m_calls << QStringLiteral("check"); }
    // Notes the version it was asked about and agrees, which lets the restart go on to installNow.
    bool confirmRestart(const QString& version) override
    {
        m_calls << QStringLiteral("confirm ") + version;
        return true;
    }

private:
    QStringList& m_calls;
};

} // namespace

// The application menu's first item: the restart into a downloaded update while one is ready,
// else the check, which waits until a check may start.
TEST_F(AppCommandsTest, TheUpdateItemRestartsIntoAReadyUpdateElseChecks)
{
    // The updater is shared by the whole process, so whatever is set on it here would carry over
    // into other tests.
    AppUpdater& updater = AppUpdater::shared();
    QStringList calls;
    updater.setBackend(std::make_unique<RecordingBackend>(calls));
    // Runs on every way out of the test. It is declared after the list of calls and so runs before
    // that list is destroyed, while the backend still refers to it. Clearing installNow also drops
    // the lambda that refers to the local counter.
    const auto restore = qScopeGuard([&updater] {
        updater.setBackend(nullptr);
        updater.installNow = {};
        updater.setPending(std::nullopt);
        updater.setCanCheck(false);
    });
    const CommandItem& item = AppCommands::menus().first().items.first();
    const CommandContext none;
    // Applies the same condition as run(), but to the item held above, whose shown label changes
    // during the test.
    const auto choose = [&] {
        if (AppCommands::enabled(item, none))
            item.action(none);
    };

    updater.setCanCheck(false);
    EXPECT_EQ(AppCommands::label(item, none), QStringLiteral("アップデートを確認…"));
    EXPECT_FALSE(AppCommands::enabled(item, none));
    updater.setCanCheck(true);
    // The second argument tells a downloaded update from one merely found. With false the item
    // still offers the check, and choosing it asks the backend for one.
    updater.showPendingForTesting(QStringLiteral("1.2.3"), false);
    EXPECT_EQ(AppCommands::label(item, none), QStringLiteral("アップデートを確認…")) << "a found update is not ready";
    choose();
    EXPECT_EQ(calls, QStringList{QStringLiteral("check")});

    calls.clear();
    updater.showPendingForTesting(QStringLiteral("1.2.3"), true);
    int installs = 0;
    updater.installNow = [&installs] { ++installs; };
    // Checking is switched off so that the ready update is the only thing that can enable the
    // item.
    updater.setCanCheck(false);
    EXPECT_EQ(AppCommands::label(item, none), QStringLiteral("再起動して 1.2.3 に更新"));
    EXPECT_TRUE(AppCommands::enabled(item, none)) << "whether or not a check may start";
    choose();
    // The list was cleared before, so exactly one entry means that the restart was confirmed and
    // no check was made besides. The agreement then leads to a single install.
    EXPECT_EQ(calls, QStringList{QStringLiteral("confirm 1.2.3")});
    EXPECT_EQ(installs, 1);

    UIText::setLanguage(QStringLiteral("en"));
    EXPECT_EQ(AppCommands::label(item, none), QStringLiteral("Restart and Update to 1.2.3"));
    // The language is shared by the process too, and other tests here compare Japanese labels and
    // titles.
    UIText::setLanguage(QStringLiteral("ja"));
}

TEST_F(AppCommandsTest, FindTogglesThePaletteFromAnyMode)
{
    ProjectModel& model = loaded();
    run("探す…", on(model));
    // The mode is optional and empty while the palette is closed, so this checks both that it is
    // open and how.
    EXPECT_EQ(model.layout().paletteMode(), PaletteMode::all);
    run("探す…", on(model));
    EXPECT_FALSE(model.layout().paletteMode());
    // Opens the palette directly in another mode, to show that "探す…" closes whatever is open
    // instead of switching it to its own mode.
    model.layout().openPalette(PaletteMode::goToLine);
    run("探す…", on(model));
    EXPECT_FALSE(model.layout().paletteMode()) << "an open palette in another mode closes too";
}

TEST_F(AppCommandsTest, GoItemsOpenThePaletteInTheirModes)
{
    ProjectModel& model = loaded();
    run("プロジェクトの記号へ移動…", on(model));
    EXPECT_EQ(model.layout().paletteMode(), PaletteMode::projectSymbols) << "on the board surface too";

    // The line and symbol items wait for an editor; their actions still name their modes, and
    // an open palette switches mode rather than closing.
    const struct {
        const char* label;
        PaletteMode mode;
    } rows[] = {{"行へ移動…", PaletteMode::goToLine}, {"記号へ移動…", PaletteMode::symbols},
                {"プロジェクトの記号へ移動…", PaletteMode::projectSymbols}};
    for (const auto& row : rows) {
        const CommandItem* item = findItem(QString::fromUtf8(row.label));
        ASSERT_TRUE(item && item->action) << row.label;
        // Called directly, because run() would pass over the two items that are disabled without
        // an editor. The palette stays open from row to row, so each later row shows a change of
        // mode.
        item->action(on(model));
        EXPECT_EQ(model.layout().paletteMode(), row.mode) << row.label;
        // An empty context must neither close the palette nor change its mode.
        item->action(CommandContext{});
        EXPECT_EQ(model.layout().paletteMode(), row.mode) << "without a focused project nothing changes";
    }
}

} // namespace app_commands_tests

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppCommands.h"

#include "app/AppLinks.h"
#include "app/TessaryApp.h"
#include "domain/presets/ComponentRegistry.h"
#include "domain/slides/BoardSlides.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelClipboard.h"
#include "models/board/BoardModelDatabases.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/BoardModelRestructure.h"
#include "models/board/BoardModelSlides.h"
#include "models/board/BoardModelStyles.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModelBoardPaste.h"
#include "models/project/ProjectModel.h"
#include "models/git/GitStatus.h"
#include "models/project/ProjectModelEditing.h"
#include "models/project/ProjectModelEditorNotices.h"
#include "models/project/ProjectModelNavigation.h"
#include "models/project/ProjectModelReplace.h"
#include "models/project/Presentation.h"
#include "models/project/WindowLayout.h"
#include "models/settings/AppSettings.h"
#include "services/localization/UIText.h"
#include "services/platform/AppUpdater.h"
#include "services/platform/NotificationCenter.h"
#include "services/terminal/ExternalAgent.h"
#include "ui/terminal/TerminalSurface.h"

#include <Qsci/qsciscintilla.h>

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtGui/QWindow>
#include <QtGui/QTextDocument>

namespace wexly {

namespace {

using Condition = CommandCondition;
using Action = std::function<void(const CommandContext&)>;

// KeyChord::f1 is the base of the function keys and the number is added to it, so the offset is
// one less than the number on the key: F12 is f1 + 11 and F2 is f1 + 1.
constexpr char16_t f12 = KeyChord::f1 + 11;
constexpr char16_t f2 = KeyChord::f1 + 1;

// The flags are positional: command, shift, option, control. So chord(u's', true, false, true) is
// command+option+S, and chord(u'g', false, false, true) is option+G alone. Modifiers are all that
// separates items on one letter: G is used four times, with command, command+shift, command+option
// and option. Compare a new chord with every menu below, not just its own. The key is a single
// UTF-16 unit.
KeyChord chord(char16_t key, bool command, bool shift = false, bool option = false, bool control = false)
{
    KeyChord c;
    c.key = QString(QChar(key));
    c.command = command;
    c.shift = shift;
    c.option = option;
    c.control = control;
    return c;
}

// Only the flag is set. enabled() answers for a separator before it looks at the condition, and
// entries() copies neither label nor chord from it, so the other fields can keep their defaults.
CommandItem separator()
{
    CommandItem item;
    item.separator = true;
    return item;
}

// The label is stored untranslated, because it is the key that label() looks up through UIText::l
// each time a label is wanted. Without a chord, entries() gives the item an empty shortcut. A
// label that depends on state is added afterwards through variableLabel, which then takes
// precedence over this one.
CommandItem item(const char* label, std::optional<KeyChord> key, Condition condition, Action action)
{
    CommandItem it;
    it.label = QString::fromUtf8(label);
    it.chord = std::move(key);
    it.condition = condition;
    it.action = std::move(action);
    return it;
}

// An action on the focused project; nothing without one.
Action onModel(std::function<void(ProjectModel&)> work)
{
    // The project comes from the context at the moment the command runs and is never captured,
    // since the menu table is built once and outlives any one project. The check is needed because
    // many of these items are Condition::always and so stay enabled with no project focused.
    return [work = std::move(work)](const CommandContext& c) {
        if (c.model)
            work(*c.model);
    };
}

// An action on the focused project's current board.
Action onBoard(std::function<void(BoardModel&)> work)
{
    // A project can be without a current board, hence the second check. The surface is not looked
    // at: a board command with Condition::always, such as duplicating, also acts on the current
    // board while the editor is in front. Use a condition that tests the surface, such as
    // boardSelection, where that is not wanted.
    return [work = std::move(work)](const CommandContext& c) {
        if (c.model && c.model->boards().boardModel())
            work(*c.model->boards().boardModel());
    };
}

// An action on the application object, for commands that need no project, such as settings or
// quitting; nothing happens when the context carries none.
Action onApp(std::function<void(TessaryApp&)> work)
{
    return [work = std::move(work)](const CommandContext& c) {
        if (c.app)
            work(*c.app);
    };
}

// False without a project as well, so the zoom items then show their board wording.
bool onEditor(const CommandContext& c) { return c.model && c.model->layout().surface() == Surface::editor; }

// The kind is fixed when the table is built, but the centre is read when the command runs, so the
// node lands in the middle of what is visible at that time.
Action place(NodeKind kind)
{
    return onBoard([kind](BoardModel& board) { addNode(board, kind, {}, board.visibleCenter()); });
}

// A show from the selected slide, or from the first one.
Action present(Presentation::Style style)
{
    // Only the style is captured; the selected slide is read when the show starts.
    return onModel([style](ProjectModel& m) { m.presentation().start(m.boards().selectedSlideID(), style); });
}

// The version of an update that can be installed now. One that is pending but not ready counts as
// none. The label, the action and the enabled state of the update item all ask here, which keeps
// them in agreement.
std::optional<QString> readyUpdate()
{
    const std::optional<AppUpdater::Pending>& pending = AppUpdater::shared().pending();
    if (pending && pending->isReady())
        return pending->version;
    return std::nullopt;
}

// While a downloaded update is ready the item restarts into it (asking first about open
// terminals and running AI work); otherwise it checks for one.
CommandItem updateItem()
{
    // The state is asked again when the item is chosen, so the action follows what is true then
    // and not what the label said when it was drawn.
    CommandItem it = item("アップデートを確認…", std::nullopt, Condition::updateItem, [](const CommandContext&) {
        AppUpdater& updater = AppUpdater::shared();
        if (readyUpdate())
            updater.restartToUpdate();
        else
            updater.checkForUpdates();
    });
    it.variableLabel = [](const CommandContext&) {
        // The version has to be filled in here, because label() passes no arguments when it looks
        // a text up.
        if (const std::optional<QString> version = readyUpdate())
            return UIText::l(QStringLiteral("再起動して %@ に更新"), {*version});
        return QStringLiteral("アップデートを確認…"); // looked up as every label is
    };
    return it;
}

QList<CommandItem> applicationMenu()
{
    return {
        updateItem(),
        // The settings window on the page chosen last.
        item("設定…", chord(u',', true), Condition::always,
             onApp([](TessaryApp& app) { app.openSettings(std::nullopt); })),
        separator(),
        item("Wexly を終了", chord(u'q', true), Condition::always, onApp([](TessaryApp& app) { app.terminate(); })),
    };
}

QList<CommandItem> fileMenu()
{
    return {
        // Without editor tabs, closing the active tab or the window closes the window.
        // On the editor with a tab open, the tab closes (asking about unsaved changes first).
        item("閉じる", chord(u'w', true), Condition::always,
             [](const CommandContext& c) {
                 // All three must hold for a tab to close: a project, the editor in front and an
                 // active tab. With the board in front the window closes instead, even if the
                 // editor has tabs open behind it. Without a window in the context nothing
                 // happens.
                 if (c.model && c.model->layout().surface() == Surface::editor && c.model->tabs().activeTabPath())
                     c.model->tabs().closeActiveTabOrWindow();
                 else if (c.window)
                     c.window->close();
             }),
        item("閉じたタブを開く", chord(u't', true, true), Condition::always,
             onModel([](ProjectModel& m) { m.tabs().reopenClosedTab(); })),
        separator(),
        item("保存", chord(u's', true), Condition::canSave,
             [](const CommandContext& c) {
                 // Being disabled is only what the menu shows; the action does not rely on it and
                 // checks the project for itself.
                 if (c.model)
                     c.model->tabs().saveActiveFile();
             }),
        item("すべて保存", chord(u's', true, false, true), Condition::anyDirty,
             [](const CommandContext& c) {
                 // The result is dropped on purpose. Unlike canSave, anyDirty does not ask which
                 // surface is in front, so this also works from the board.
                 if (c.model)
                     (void)c.model->tabs().saveAll();
             }),
        item("変更を破棄", std::nullopt, Condition::canSave, onModel([](ProjectModel& m) {
                 // The path is held in a local of its own, so it stays valid while revertFile
                 // changes the tab it came from. Without an active tab nothing is reverted.
                 if (const std::optional<QString> path = m.tabs().activeTabPath())
                     m.tabs().revertFile(*path);
             })),
    };
}

// Binds one edit action and leaves the choice of target to AppCommands::edit, which looks at the
// keyboard focus when the command runs.
Action editAction(AppCommands::EditAction action)
{
    return [action](const CommandContext& c) { AppCommands::edit(action, c); };
}

// The clipboard and history items are Condition::always because what they act on depends on the
// focused widget, which no condition describes. When no target fits, edit() simply does nothing.
QList<CommandItem> editMenu()
{
    using E = AppCommands::EditAction;
    return {
        item("取り消す", chord(u'z', true), Condition::always, editAction(E::undo)),
        item("やり直す", chord(u'z', true, true), Condition::always, editAction(E::redo)),
        separator(),
        item("カット", chord(u'x', true), Condition::always, editAction(E::cut)),
        item("コピー", chord(u'c', true), Condition::always, editAction(E::copy)),
        item("ペースト", chord(u'v', true), Condition::always, editAction(E::paste)),
        item("すべて選択", chord(u'a', true), Condition::always, editAction(E::selectAll)),
        separator(),
        item("名前を変更…", chord(f2, false), Condition::editorReady, onModel([](ProjectModel& m) { beginRename(m); })),
        item("直し方を出す…", chord(u'.', true), Condition::editorReady, onModel([](ProjectModel& m) { showCodeActions(m); })),
        item("ドキュメントを整形", chord(u'f', false, true, true), Condition::editorReady,
             onModel([](ProjectModel& m) { formatActiveDocument(m); })),
    };
}

// One shortcut with two wordings, chosen by the surface in front. Only the label is switched here:
// the action passed in has to make the same choice itself, or the menu would name one thing and do
// another.
CommandItem zoomItem(const char* board, const char* editor, KeyChord key, Action action)
{
    CommandItem it = item(board, std::move(key), Condition::always, std::move(action));
    const QString boardLabel = QString::fromUtf8(board);
    const QString editorLabel = QString::fromUtf8(editor);
    // Captured by value, since the lambda lives on in the menu table after this function and its
    // two locals are gone.
    it.variableLabel = [boardLabel, editorLabel](const CommandContext& c) {
        return onEditor(c) ? editorLabel : boardLabel;
    };
    return it;
}

QList<CommandItem> viewMenu()
{
    return {
        item("ボード面", chord(u'1', true), Condition::always,
             onModel([](ProjectModel& m) { m.layout().setSurface(Surface::board); })),
        item("エディタ面", chord(u'2', true), Condition::always,
             onModel([](ProjectModel& m) { m.layout().setSurface(Surface::editor); })),
        separator(),
        item("左パネル", chord(u's', true, true, true), Condition::always,
             onModel([](ProjectModel& m) { m.layout().togglePanel(PanelSide::left); })),
        item("右パネル", chord(u'r', true, true, true), Condition::always,
             onModel([](ProjectModel& m) { m.layout().togglePanel(PanelSide::right); })),
        item("パネルをすべて畳む", chord(u'\\', true, true), Condition::always,
             onModel([](ProjectModel& m) { m.layout().toggleFocusMode(); })),
        item("ターミナル", chord(u'j', true), Condition::always,
             onModel([](ProjectModel& m) { m.layout().toggleTerminal(); })),
        item("Claude Code をターミナルで開く", std::nullopt, Condition::always,
             onModel([](ProjectModel& m) { m.openAgentTerminal(ExternalAgent::claudeCode, false); })),
        item("Codex をターミナルで開く", std::nullopt, Condition::always,
             onModel([](ProjectModel& m) { m.openAgentTerminal(ExternalAgent::codex, false); })),
        separator(),
        item("探す…", chord(u'k', true), Condition::always, onModel([](ProjectModel& m) {
                 // The shortcut closes the palette in whatever mode it is open. If it shows the
                 // go-to-line mode, for example, the first press closes it and the second opens it
                 // for everything.
                 if (m.layout().paletteMode())
                     m.layout().closePalette();
                 else
                     m.layout().openPalette(PaletteMode::all);
             })),
        item("ファイル", chord(u'e', true, true), Condition::always,
             onModel([](ProjectModel& m) { m.layout().toggleNavigator(NavigatorMode::tree); })),
        item("プロジェクトを検索", chord(u'f', true, true), Condition::always,
             onModel([](ProjectModel& m) { m.layout().toggleProjectSearch(); })),
        item("ソース管理", chord(u'b', true, true), Condition::always,
             onModel([](ProjectModel& m) { m.layout().toggleSourceControl(); })),
        item("プロジェクトで置換", chord(u'h', true, true), Condition::always,
             onModel([](ProjectModel& m) { showReplace(m); })),
        separator(),
        zoomItem("拡大", "文字を大きく", chord(u'=', true), onModel([](ProjectModel& m) {
                     // This test mirrors onEditor(), which picks the label. The editor's zoom
                     // belongs to the settings and takes a signed step, +1 here and -1 for the
                     // item below; the board's zoom belongs to its own model.
                     if (m.layout().surface() == Surface::editor)
                         m.settings().zoomEditor(1);
                     else
                         AppCommands::onShownBoard(m, &BoardModel::zoomIn);
                 })),
        zoomItem("縮小", "文字を小さく", chord(u'-', true), onModel([](ProjectModel& m) {
                     if (m.layout().surface() == Surface::editor)
                         m.settings().zoomEditor(-1);
                     else
                         AppCommands::onShownBoard(m, &BoardModel::zoomOut);
                 })),
        zoomItem("等倍", "文字の大きさを戻す", chord(u'0', true), onModel([](ProjectModel& m) {
                     if (m.layout().surface() == Surface::editor)
                         m.settings().resetEditorZoom();
                     else
                         AppCommands::onShownBoard(m, &BoardModel::resetZoom);
                 })),
        separator(),
        item("全体を表示", chord(u'1', true, true), Condition::always, onBoard([](BoardModel& b) { b.fitAll(); })),
    };
}

// Jumps that start from the open file need a usable editor. The project-wide symbol search asks
// only for a project, so it can be opened from the board, and the two history items that need a
// repository use lineHistory.
QList<CommandItem> goMenu()
{
    return {
        item("行へ移動…", chord(u'g', false, false, true), Condition::editorReady,
             onModel([](ProjectModel& m) { m.layout().openPalette(PaletteMode::goToLine); })),
        item("記号へ移動…", chord(u'o', true, true), Condition::editorReady,
             onModel([](ProjectModel& m) { m.layout().openPalette(PaletteMode::symbols); })),
        item("プロジェクトの記号へ移動…", chord(u't', true), Condition::project,
             onModel([](ProjectModel& m) { m.layout().openPalette(PaletteMode::projectSymbols); })),
        separator(),
        item("定義へ移動", chord(f12, false), Condition::editorReady, onModel([](ProjectModel& m) { goToDefinition(m); })),
        item("参照を探す", chord(f12, false, true), Condition::editorReady, onModel([](ProjectModel& m) { findReferences(m); })),
        separator(),
        item("戻る", chord(u'b', true, false, true), Condition::always, onModel([](ProjectModel& m) { goBack(m); })),
        item("進む", chord(u'f', true, false, true), Condition::always, onModel([](ProjectModel& m) { goForward(m); })),
        separator(),
        item("この行の最後の変更", std::nullopt, Condition::lineHistory,
             onModel([](ProjectModel& m) { showBlameOfCurrentLine(m); })),
        item("変更を見る（HEAD との差分）", chord(u'd', true, false, true), Condition::lineHistory,
             onModel([](ProjectModel& m) { toggleDiffOfActiveFile(m); })),
        item("問題の一覧", chord(u'm', true, true), Condition::always, onModel([](ProjectModel& m) { toggleProblems(m); })),
    };
}

QList<CommandItem> boardMenu()
{
    // Built ahead of the list because its variable label has to be set before the item is copied
    // in. anySelection ignores the surface, so pinning stays available while the editor is in
    // front.
    CommandItem pin = item("固定", chord(u'l', true, true), Condition::anySelection,
                           onBoard([](BoardModel& b) { togglePinSelection(b); }));
    pin.variableLabel = [](const CommandContext& c) {
        // There may be no project or no board when the label is asked for; both cases fall back to
        // the plain wording. The texts returned are still keys, translated by label().
        const BoardModel* board = c.model ? c.model->boards().boardModel() : nullptr;
        const bool pinned = board && board->selectionIsPinned();
        return pinned ? QStringLiteral("固定を解く") : QStringLiteral("固定");
    };
    return {
        item("付箋を置く", chord(u'n', true, true), Condition::always, place(NodeKind::note)),
        item("テキストを置く", std::nullopt, Condition::always, place(NodeKind::text)),
        item("フレームを置く", std::nullopt, Condition::always, place(NodeKind::frame)),
        // A new database's table, centred on the middle of what is shown and selected.
        item("データベースを置く", std::nullopt, Condition::always, onBoard([](BoardModel& b) {
                 // addDatabase takes a corner, so half the default size is taken off the centre.
                 // With a size of 400 by 300 and a centre of (500, 400), the corner is (300, 250)
                 // and the table's middle falls on the centre.
                 const Size size = ComponentRegistry::definition(NodeKind::database).defaultSize;
                 const Point centre = b.visibleCenter();
                 addDatabase(b, {centre.x - size.width / 2, centre.y - size.height / 2});
             })),
        separator(),
        item("つなぐ", chord(u'l', true), Condition::always, onBoard([](BoardModel& b) { connectSelection(b); })),
        item("フレームで囲う", chord(u'g', true), Condition::always, onBoard([](BoardModel& b) { groupSelection(b); })),
        item("枠を外す", chord(u'g', true, true), Condition::unframe, onBoard([](BoardModel& b) { unwrapSelection(b); })),
        item("複製", chord(u'd', true), Condition::always, onBoard([](BoardModel& b) { duplicateSelection(b); })),
        item("文字を一段大きく", chord(u'.', true, true), Condition::textSelection,
             onBoard([](BoardModel& b) { stepFontSize(b, true); })),
        item("文字を一段小さく", chord(u',', true, true), Condition::textSelection,
             onBoard([](BoardModel& b) { stepFontSize(b, false); })),
        pin,
        separator(),
        item("クイックスタートを表示", std::nullopt, Condition::always, onModel([](ProjectModel& m) {
                 // The board is brought to the front first, as its origin could not be seen behind
                 // the editor. The surface changes even when there is no board to show.
                 m.layout().setSurface(Surface::board);
                 if (m.boards().boardModel())
                     m.boards().boardModel()->showOrigin();
             })),
        item("AI に頼む…", chord(u'i', true), Condition::anySelection, onModel([](ProjectModel& m) { m.askInline(); })),
        // The same launcher as the band's tour button.
        item("キャッチアップ…", chord(u'g', true, false, true), Condition::hasNodes, onModel([](ProjectModel& m) {
                 // hasNodes says nothing about the surface, so this can be chosen from the editor;
                 // the board has to come forward before the launcher opens over it.
                 m.layout().setSurface(Surface::board);
                 m.layout().setTourLauncherOpen(true);
             })),
        item("リンクをコピー", chord(u'c', true, false, true), Condition::boardSelection,
             onBoard([](BoardModel& b) { copySelectionLink(b); })),
        separator(),
        item("バージョン履歴…", std::nullopt, Condition::always, onModel([](ProjectModel& m) {
                 m.layout().setSurface(Surface::board);
                 m.layout().setHistorySheetOpen(true);
             })),
        // The whole board, whatever is selected.
        item("書き出す…", chord(u'e', true, false, true), Condition::always, onModel([](ProjectModel& m) {
                 m.layout().setSurface(Surface::board);
                 // A fresh id makes each request differ from the one before, even when the same
                 // export is asked for twice. The false means the whole board.
                 m.layout().setExportSheet(WindowLayout::ExportRequest{QUuid::createUuid(), false, std::nullopt});
             })),
        item("選んだ物を書き出す…", std::nullopt, Condition::boardSelection, onModel([](ProjectModel& m) {
                 m.layout().setSurface(Surface::board);
                 // The true limits the export to the selection; otherwise the request is built
                 // like the one above.
                 m.layout().setExportSheet(WindowLayout::ExportRequest{QUuid::createUuid(), true, std::nullopt});
             })),
        separator(),
        item("発表する", chord(u'p', true, false, true), Condition::canPresent, present(Presentation::Style::fullScreen)),
        item("ウィンドウで発表する（画面共有用）", std::nullopt, Condition::canPresent,
             present(Presentation::Style::windowed)),
        separator(),
        item("新しいボード", chord(u'n', true, false, true), Condition::always,
             onModel([](ProjectModel& m) { m.boards().createBoard(BoardKind::free); })),
    };
}

QList<CommandItem> helpMenu()
{
    return {
        item("Wexly の紹介", std::nullopt, Condition::always,
             [](const CommandContext&) { NotificationCenter::defaultCenter().post(QStringLiteral("wexly.showIntro")); }),
        item("Wexly のドキュメント", std::nullopt, Condition::always,
             [](const CommandContext&) { AppLinks::open(AppLinks::docs()); }),
        item("変更履歴", std::nullopt, Condition::always,
             [](const CommandContext&) { AppLinks::open(AppLinks::changelog()); }),
        separator(),
        item("キーボードショートカット", std::nullopt, Condition::always,
             onApp([](TessaryApp& app) { app.openSettings(QStringLiteral("keys")); })),
        separator(),
        item("お問い合わせ…", std::nullopt, Condition::always, onApp([](TessaryApp& app) {
                 // The topic is set before the window opens so that it is already in place when
                 // the window appears. Both report items open the same window and differ only in
                 // this topic.
                 app.setReportTopic(QStringLiteral("question"));
                 app.openWindow(QStringLiteral("report"));
             })),
        item("不具合を報告…", std::nullopt, Condition::always, onApp([](TessaryApp& app) {
                 app.setReportTopic(QStringLiteral("bug"));
                 app.openWindow(QStringLiteral("report"));
             })),
    };
}

// The board that edit commands may touch: null without a project, without a board, or while the
// editor is in front. Unlike onBoard(), it checks the surface, so that a keystroke such as cut or
// undo cannot change a board the user is not looking at.
BoardModel* boardOnSurface(const CommandContext& c)
{
    if (!c.model || c.model->layout().surface() != Surface::board)
        return nullptr;
    return c.model->boards().boardModel();
}

// The widget with the keyboard focus, or null. Callers have to cope with null: the qobject_cast
// tests give false for it, and isTerminal() checks for it.
QWidget* firstResponder(const CommandContext& c)
{
    // A window in the context decides alone. If nothing in it has the focus the answer is null,
    // and the active window is not tried instead.
    if (c.window)
        return c.window->focusWidget();
    if (QWidget* active = QApplication::activeWindow())
        return active->focusWidget();
    return nullptr;
}

// The text input's own undo history: whether it can step, and the step.
bool textStep(QWidget* widget, bool redo)
{
    // The code editor is neither a QTextEdit nor a QPlainTextEdit, so it has a branch of its own
    // and keeps its own history. False means no step was taken, whether read-only or out of
    // history, and lets edit() go on to the board.
    if (auto* code = qobject_cast<QsciScintilla*>(widget)) {
        if (code->isReadOnly() || !(redo ? code->isRedoAvailable() : code->isUndoAvailable()))
            return false;
        redo ? code->redo() : code->undo();
        return true;
    }
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        if (line->isReadOnly() || !(redo ? line->isRedoAvailable() : line->isUndoAvailable()))
            return false;
        redo ? line->redo() : line->undo();
        return true;
    }
    // QTextEdit and QPlainTextEdit share no text base class, but both hold a QTextDocument, which
    // is where the undo history is.
    QTextDocument* document = nullptr;
    // Starts as true, with a null document, so that any other widget, and a null one, ends in
    // false below.
    bool readOnly = true;
    if (auto* text = qobject_cast<QTextEdit*>(widget)) {
        document = text->document();
        readOnly = text->isReadOnly();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        document = plain->document();
        readOnly = plain->isReadOnly();
    }
    if (!document || readOnly || !(redo ? document->isRedoAvailable() : document->isUndoAvailable()))
        return false;
    redo ? document->redo() : document->undo();
    return true;
}

} // namespace

const QList<CommandMenu>& AppCommands::menus()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. Nothing in it may depend on a project, a language or the current state: titles
    // and labels are stored as keys, and actions and conditions get the context on each use.
    static const QList<CommandMenu> all{
        {QStringLiteral("Wexly"), applicationMenu()},
        {QStringLiteral("ファイル"), fileMenu()},
        {QStringLiteral("編集"), editMenu()},
        {QStringLiteral("表示"), viewMenu()},
        {QStringLiteral("移動"), goMenu()},
        {QStringLiteral("ボード"), boardMenu()},
        {QStringLiteral("ヘルプ"), helpMenu()},
    };
    return all;
}

// Works out a condition afresh from the context on each call; nothing is cached, so callers have
// to ask again after the state has changed.
bool AppCommands::enabled(CommandCondition condition, const CommandContext& c)
{
    ProjectModel* m = c.model;
    // Null both without a project and without a current board. A non-null board therefore implies
    // a non-null project, which canPresent below relies on.
    BoardModel* board = m ? m->boards().boardModel() : nullptr;
    const bool onBoardSurface = m && m->layout().surface() == Surface::board;
    // There is no default case: a condition without a case of its own would reach the final return
    // and leave its items disabled.
    switch (condition) {
    case Condition::always:
        return true;
    case Condition::project:
        return m != nullptr;
    // An active tab is enough, whether or not it has unsaved changes, but the editor has to be in
    // front.
    case Condition::canSave:
        return m && m->layout().surface() == Surface::editor && m->tabs().activeTab().has_value();
    case Condition::editorReady:
        return m && canUseEditorCommands(*m);
    // The active file's history needs its editor and a repository.
    case Condition::lineHistory:
        return m && canUseEditorCommands(*m) && m->gitStatus().isRepository();
    // Needs the board in front, while anySelection below also accepts a selection on a board
    // behind the editor.
    case Condition::boardSelection:
        return onBoardSurface && board && !board->selection().isEmpty();
    case Condition::anySelection:
        return board && !board->selection().isEmpty();
    case Condition::unframe:
        return onBoardSurface && board && board->selectionHasStructuralFrame();
    case Condition::textSelection:
        return onBoardSurface && board && !board->selectedTextBearing().isEmpty();
    case Condition::hasNodes:
        return board && !board->board().nodes.isEmpty();
    // At least one slide has to be part of the show, so a board whose slides are all left out
    // cannot be presented, and a running show blocks a second one.
    case Condition::canPresent:
        return board && slideIndex(*board).presented > 0 && !m->presentation().isActive();
    case Condition::anyDirty:
        return m && m->tabs().hasDirtyTab();
    // Either is enough: a ready update can be restarted into even while a new check is not
    // possible.
    case Condition::updateItem:
        return readyUpdate() || AppUpdater::shared().canCheck();
    }
    return false;
}

// A separator counts as enabled and its condition is not read.
bool AppCommands::enabled(const CommandItem& item, const CommandContext& context)
{
    return item.separator || enabled(item.condition, context);
}

// The variable label wins over the fixed one. The lookup is made on each call, so the stored keys
// never need to be rebuilt.
QString AppCommands::label(const CommandItem& item, const CommandContext& context)
{
    return UIText::l(item.variableLabel ? item.variableLabel(context) : item.label);
}

// Flattens the menus into one list in menu order. Each entry repeats its menu's title, which is
// how a reader can group them again. The enabled states and labels hold only for the context and
// moment of the call.
QList<MenuEntry> AppCommands::entries(const CommandContext& context)
{
    QList<MenuEntry> out;
    for (const CommandMenu& menu : menus()) {
        const QString title = UIText::l(menu.title);
        for (const CommandItem& it : menu.items) {
            MenuEntry entry;
            entry.menu = title;
            entry.separator = it.separator;
            // A separator's entry carries just the menu title and the flag; the label, shortcut
            // and enabled state keep their defaults.
            if (!it.separator) {
                entry.label = label(it, context);
                entry.shortcut = it.chord ? it.chord->glyphs() : QString();
                entry.enabled = enabled(it, context);
            }
            out.append(entry);
        }
    }
    return out;
}

// False for null, as qobject_cast passes null through. The code editor matches none of these
// classes, so callers that mean any text ask isCodeEditor() too.
bool AppCommands::isTextInput(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget);
}

bool AppCommands::isCodeEditor(const QWidget* widget)
{
    return qobject_cast<const QsciScintilla*>(widget);
}

// The class is compared by its full name as text, so renaming TerminalSurface or its namespace
// would make this false without a compile error. Another widget can count as a terminal by setting
// the property; when it is not set, it reads as false.
bool AppCommands::isTerminal(const QWidget* widget)
{
    return widget && (widget->inherits("wexly::TerminalSurface") || widget->property("wexlyTerminal").toBool());
}

// Finds the target from the focus, and the first match ends the search. Undo and redo try the
// terminal, then the text, then the board; the other actions try the file tree, the text, the
// terminal and then the board. The order matters because the board may be in front while the focus
// is in a panel beside it.
void AppCommands::edit(EditAction action, const CommandContext& c)
{
    QWidget* responder = firstResponder(c);
    if (action == EditAction::undo || action == EditAction::redo) {
        const bool redo = action == EditAction::redo;
        // Undo stops at a terminal. Without this return it would go on and change the board behind
        // it.
        if (isTerminal(responder))
            return;
        // Only a step really taken ends here. In a field with nothing left to undo, the command
        // moves on to the board if that is in front.
        if ((isTextInput(responder) || isCodeEditor(responder)) && textStep(responder, redo))
            return;
        if (BoardModel* board = boardOnSurface(c))
            redo ? board->redo() : board->undo();
        return;
    }
    // After a press in the file tree, copy and paste act on its files.
    if (c.model && (action == EditAction::copy || action == EditAction::paste) &&
        c.model->fileTree().receivesClipboardCommands(responder)) {
        // From here the tree keeps the command, whatever comes of it. A paste offers the clipboard
        // to the tree as files first, and only if that is refused are board items tried.
        FileTreeModel& tree = c.model->fileTree();
        // The list itself takes no text: what the tree cannot use goes nowhere.
        if (action == EditAction::copy)
            tree.copySelectedFile();
        else if (const QMimeData* data = QGuiApplication::clipboard()->mimeData(); data && !tree.pasteFiles(*data))
            pasteBoardItemsIntoTree(*c.model, *data);
        return;
    }
    if (isTextInput(responder) || isCodeEditor(responder)) {
        // Undo and redo have returned above, so the last arm can only be selectAll.
        const char* slot = action == EditAction::cut    ? "cut"
                           : action == EditAction::copy ? "copy"
                           : action == EditAction::paste ? "paste"
                                                         : "selectAll";
        // Called by name because these widget classes have no common base that declares the slots.
        // The names must match the slots exactly; a misspelt one fails only at run time.
        QMetaObject::invokeMethod(responder, slot);
        return;
    }
    // The terminal copies its selection and pastes into its program; it cuts nothing, and
    // the board behind it is not what the person is working in.
    if (auto* terminal = qobject_cast<TerminalSurface*>(responder)) {
        if (action == EditAction::copy)
            terminal->copy();
        else if (action == EditAction::paste)
            terminal->paste();
        else if (action == EditAction::selectAll)
            terminal->selectAll();
        return;
    }
    // Reached when the focus is on none of the targets above. With the editor in front there is no
    // board to act on and the command ends here.
    BoardModel* board = boardOnSurface(c);
    if (!board)
        return;
    switch (action) {
    case EditAction::cut:
        cutSelection(*board);
        break;
    case EditAction::copy:
        copySelection(*board);
        break;
    case EditAction::paste:
        paste(*board);
        break;
    case EditAction::selectAll:
        board->selectAll();
        break;
    // Already handled at the top; listed so that the switch names every action.
    case EditAction::undo:
    case EditAction::redo:
        break;
    }
}

// Takes a member function so that the three zoom commands share one null check, as in
// onShownBoard(m, &BoardModel::zoomIn). The surface is not tested here; the callers do that before
// they choose the board.
void AppCommands::onShownBoard(ProjectModel& model, void (BoardModel::*step)())
{
    if (BoardModel* board = model.boards().boardModel())
        (board->*step)();
}

} // namespace wexly

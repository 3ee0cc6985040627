// SPDX-License-Identifier: GPL-3.0-or-later
// Every chord of the menus pressed in each focused widget that takes text, in a real project
// window with its menu bar: where the widget has a meaning for the chord, that meaning happens
// and the menu's item does not run.

#include "app/AppCommands.h"
#include "app/AppMenuBar.h"
#include "app/TessaryApp.h"
#include "domain/json/JSONValue.h"
#include "domain/table/TableMetrics.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/BoardModelTableCursor.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "models/project/WindowLayout.h"
#include "services/terminal/TerminalScreen.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/design/GrowingTextEditor.h"
#include "ui/nodes/BoardTextEditor.h"
#include "ui/nodes/RichCellEditor.h"
#include "ui/project/ProjectWindow.h"
#include "ui/project/ProjectWindowView.h"
#include "ui/terminal/TerminalSurface.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace menu_chord_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

struct Chord {
    QString label;
    QKeyCombination keys;
    QString name() const { return label + QStringLiteral(" (") + QKeySequence(keys).toString() + u')'; }
};

QList<Chord> menuChords()
{
    QList<Chord> out;
    for (const CommandMenu& menu : AppCommands::menus())
        for (const CommandItem& item : menu.items)
            if (item.chord)
                out.append({item.label, item.chord->keySequence()[0]});
    return out;
}

// A chord's key as the X server gives it: with Ctrl a letter is its control character.
void click(QWidget* widget, const Chord& chord)
{
    const Qt::Key key = Qt::Key(chord.keys.key());
    const Qt::KeyboardModifiers modifiers = chord.keys.keyboardModifiers();
    QString text = QTest::keyToAscii(key) ? QString(QLatin1Char(QTest::keyToAscii(key))) : QString();
    if ((modifiers & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        text = QString(QChar(char16_t(key - Qt::Key_A + 1)));
    else if (modifiers & Qt::ShiftModifier)
        text = text.toUpper();
    QTest::sendKeyEvent(QTest::Click, widget, key, text, modifiers);
}

// What a text widget shows: its text, the caret and the selection.
struct TextState {
    QString text;
    int position = 0;
    int anchor = 0;
    friend bool operator==(const TextState&, const TextState&) = default;
};

template <typename Edit>
TextState stateOf(const Edit& edit)
{
    return {edit.toPlainText(), edit.textCursor().position(), edit.textCursor().anchor()};
}

template <typename Edit>
void reset(Edit& edit)
{
    edit.setPlainText(QStringLiteral("abc def"));
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(4);
    edit.setTextCursor(cursor);
}

class MenuChordTest : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        app = std::make_unique<TessaryApp>(QStringList{"wexly"}, TessaryApp::Options{false, false});
        window = app->openWindow(project);
        ASSERT_TRUE(window);
        ASSERT_TRUE(waitFor([&] { return window->model().boards().loadState() == ProjectBoards::LoadState::loaded; }));
        activate();
        bar = AppMenuBar::of(window);
        ASSERT_TRUE(bar);
        for (const Chord& chord : menuChords()) {
            QAction* action = bar->action(chord.label);
            ASSERT_TRUE(action) << chord.label.toStdString();
            QObject::connect(action, &QAction::triggered, action, [this, label = chord.label] { ran.append(label); });
        }
    }
    void TearDown() override
    {
        if (window)
            window->close();
        app.reset();
        ProjectFixture::TearDown();
    }
    void activate()
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        app->refreshMenus();
    }
    BoardModel& board() { return *window->model().boards().boardModel(); }
    // Presses the chord in the widget, the window in front; whether a menu item ran.
    bool press(QWidget* widget, const Chord& chord)
    {
        ran.clear();
        if (QApplication::activeWindow() != window.data())
            activate();
        click(widget, chord);
        QCoreApplication::processEvents();
        return !ran.isEmpty();
    }

    std::unique_ptr<TessaryApp> app;
    QPointer<ProjectWindow> window;
    AppMenuBar* bar = nullptr;
    QStringList ran;
};

} // namespace

// The board has the window's first focus; Tab goes on from it through the window's controls
// and reaches the composer, which then takes what is typed.
TEST_F(MenuChordTest, TheBoardHasTheFirstFocusAndTabReachesTheComposer)
{
    window->model().layout().setRightOpen(true);
    QWidget* input = nullptr;
    ASSERT_TRUE(waitFor([&] {
        auto* composer = window->findChild<GrowingTextEditor*>(QStringLiteral("composer.input"));
        input = composer ? composer->editor() : nullptr;
        return input && input->isVisible();
    }));
    // The empty board's start panel lies on the board and takes it.
    QWidget* first = QApplication::focusWidget();
    ASSERT_TRUE(first);
    const auto* canvas = window->findChild<BoardCanvasView*>();
    ASSERT_TRUE(canvas);
    EXPECT_TRUE(first == canvas || first->objectName() == u"origin.prompt") << first->objectName().toStdString();
    QStringList passed;
    for (int press = 0; press < 40 && QApplication::focusWidget() != input; ++press) {
        QWidget* from = QApplication::focusWidget();
        ASSERT_TRUE(from);
        QTest::keyClick(from, Qt::Key_Tab);
        passed << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("nothing"));
    }
    ASSERT_EQ(QApplication::focusWidget(), input) << passed.join(QStringLiteral(", ")).toStdString();
    QTest::keyClicks(input, QStringLiteral("abc"));
    EXPECT_EQ(static_cast<QPlainTextEdit*>(input)->toPlainText(), QStringLiteral("abc"));
}

// The menus take their chords from a widget that has no use for them: the test's own control.
TEST_F(MenuChordTest, APlainWidgetLeavesTheChordsToTheMenus)
{
    auto* plain = new QWidget(window->boardArea());
    plain->setFocusPolicy(Qt::StrongFocus);
    plain->show();
    plain->setFocus();
    const qsizetype before = board().board().nodes.size();
    EXPECT_TRUE(press(plain, {QStringLiteral("付箋を置く"), Qt::CTRL | Qt::SHIFT | Qt::Key_N}));
    EXPECT_EQ(board().board().nodes.size(), before + 1);
}

// A terminal sends every chord but Super's to its program, Ctrl+C and Ctrl+W included, and no
// menu item runs: the window stays, the app goes on, no palette opens, nothing is duplicated.
TEST_F(MenuChordTest, EveryMenuChordInATerminalGoesToItsProgram)
{
    auto* terminal = new TerminalSurface(window->boardArea());
    terminal->setGeometry(0, 0, 400, 200);
    terminal->show();
    QByteArray sent;
    terminal->screen().onOutput = [&](const char* bytes, size_t size) { sent.append(bytes, qsizetype(size)); };
    const QUuid note = *addNode(board(), NodeKind::note, {}, Rect(0, 0, 120, 80), false);
    board().select({note});
    terminal->setFocus();
    ASSERT_TRUE(terminal->hasFocus());
    const qsizetype nodes = board().board().nodes.size();
    int pressed = 0;
    for (const Chord& chord : menuChords()) {
        if (chord.keys.keyboardModifiers() & Qt::MetaModifier)
            continue; // Super's chords stay the app's
        // Ctrl+Shift with a letter is the way out of the terminal to the app's commands.
        if (chord.keys.keyboardModifiers() == (Qt::ControlModifier | Qt::ShiftModifier) && chord.keys.key() >= Qt::Key_A &&
            chord.keys.key() <= Qt::Key_Z)
            continue;
        SCOPED_TRACE(chord.name().toStdString());
        sent.clear();
        EXPECT_FALSE(press(terminal, chord)) << "the menu ran " << ran.join(u',').toStdString();
        ASSERT_TRUE(window) << "the window closed";
        EXPECT_FALSE(sent.isEmpty()) << "the program got nothing";
        ++pressed;
    }
    EXPECT_GT(pressed, 40);
    EXPECT_EQ(board().board().nodes.size(), nodes);
    EXPECT_FALSE(window->model().layout().paletteMode());
    // Ctrl+C itself is the interrupt character; only Ctrl+Shift+C and Ctrl+Shift+V copy and paste.
    sent.clear();
    press(terminal, {QStringLiteral("コピー"), Qt::CTRL | Qt::Key_C});
    EXPECT_EQ(sent, QByteArray("\x03"));
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    sent.clear();
    press(terminal, {QString(), Qt::CTRL | Qt::SHIFT | Qt::Key_V});
    EXPECT_EQ(sent, QByteArray("pasted"));
    // The app's own Ctrl+Shift chord runs from the terminal, and the program gets nothing of it.
    sent.clear();
    EXPECT_TRUE(press(terminal, {QStringLiteral("付箋を置く"), Qt::CTRL | Qt::SHIFT | Qt::Key_N}));
    EXPECT_EQ(board().board().nodes.size(), nodes + 1);
    EXPECT_TRUE(sent.isEmpty());
}

// Note editors and the composer: each chord their twin outside the window acts on does the same
// inside it, whatever the menus hold for it (the edit items route theirs back to the widget).
TEST_F(MenuChordTest, TextEditorsGetTheChordsTheyHandle)
{
    const QUuid note = *addNode(board(), NodeKind::note, {}, Rect(40, 40, 200, 120), false);
    board().select({note});
    board().interaction()->beginEditing(note);
    ASSERT_TRUE(waitFor([&] {
        auto* editor = window->findChild<BoardTextEditor*>();
        return editor && editor->hasFocus();
    }));
    BoardTextEditor* noteEditor = window->findChild<BoardTextEditor*>();
    auto* composer = new GrowingTextEditor(QStringLiteral("placeholder"), 1, 4, 13.5, window->boardArea());
    composer->setGeometry(300, 300, 300, 60);
    composer->show();

    // First the twins, in a window of their own in front (the project window's shortcuts
    // answer to whichever widget has the keys while it is in front).
    QWidget twins;
    auto* noteTwin = new BoardTextEditor(&twins);
    auto* composerTwin = new GrowingTextEditor(QStringLiteral("placeholder"), 1, 4, 13.5, &twins);
    composerTwin->move(0, 200);
    twins.resize(400, 300);
    twins.show();
    twins.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&twins));
    const QList<Chord> chords = menuChords();
    // Per widget and chord: the twin's state after the chord, none when the chord did nothing.
    QList<std::optional<TextState>> noteMeaning, composerMeaning;
    for (const Chord& chord : chords) {
        // Super's chords are the app's in every widget.
        if (chord.keys.keyboardModifiers() & Qt::MetaModifier) {
            noteMeaning.append(std::nullopt);
            composerMeaning.append(std::nullopt);
            continue;
        }
        const auto meaning = [&](auto& edit) -> std::optional<TextState> {
            QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
            reset(edit);
            edit.setFocus();
            const TextState before = stateOf(edit);
            click(&edit, chord);
            const TextState after = stateOf(edit);
            return after == before ? std::nullopt : std::optional(after);
        };
        noteMeaning.append(meaning(*noteTwin));
        composerMeaning.append(meaning(*composerTwin->editor()));
    }
    twins.hide();

    int handled = 0;
    const auto check = [&](auto& edit, const QList<std::optional<TextState>>& meanings, const char* name) {
        for (qsizetype i = 0; i < chords.size(); ++i) {
            if (!meanings[i])
                continue; // no meaning of the widget's: the menu may have it
            SCOPED_TRACE(std::string(name) + ": " + chords[i].name().toStdString());
            ++handled;
            QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
            reset(edit);
            edit.setFocus();
            const qsizetype nodes = board().board().nodes.size();
            press(&edit, chords[i]);
            ASSERT_TRUE(window) << "the window closed";
            EXPECT_EQ(stateOf(edit), *meanings[i]);
            EXPECT_EQ(board().board().nodes.size(), nodes);
        }
    };
    activate();
    check(*noteEditor, noteMeaning, "note editor");
    check(*composer->editor(), composerMeaning, "composer");
    EXPECT_GT(handled, 4);
}

// A table's cells, in the cell editor and selected on the canvas: Ctrl+B, Ctrl+I and Ctrl+U
// toggle the face, though Ctrl+I is also a menu's chord.
TEST_F(MenuChordTest, TableCellsToggleTheirFacesWithTheFaceChords)
{
    const JSONObject cells = JSONValue::parse(QByteArrayView(R"({"cells":[["a","b"],["c","d"]]})"))->objectValue().value();
    const QUuid table = *addNode(board(), NodeKind::table, cells, Rect(40, 40, 300, 120), false);
    board().select({table});
    CanvasInteraction& interaction = *board().interaction();
    interaction.beginEditing(table, TableMetrics::Cell{0, 0});
    ASSERT_TRUE(waitFor([&] {
        auto* cell = window->findChild<RichCellEditor*>();
        return cell && cell->hasFocus();
    }));
    RichCellEditor* cell = window->findChild<RichCellEditor*>();
    QTest::keyClicks(cell, QStringLiteral("xy"));
    cell->selectAll();
    const Qt::Key faces[] = {Qt::Key_B, Qt::Key_I, Qt::Key_U};
    const auto face = [&] {
        const NodeState* state = board().state(table);
        return state && state->selectionFace() ? *state->selectionFace() : TextFace{};
    };
    for (const Qt::Key key : faces) {
        SCOPED_TRACE(QKeySequence(Qt::CTRL | key).toString().toStdString());
        const TextFace was = face();
        EXPECT_FALSE(press(cell, {QString(), Qt::CTRL | key})) << "the menu ran " << ran.join(u',').toStdString();
        const TextFace now = face();
        if (key == Qt::Key_B)
            EXPECT_NE(now.bold.value_or(false), was.bold.value_or(false));
        else if (key == Qt::Key_I)
            EXPECT_NE(now.italic.value_or(false), was.italic.value_or(false));
        else
            EXPECT_NE(now.underline.value_or(false), was.underline.value_or(false));
    }

    // Escape leaves the editor with the cell selected on the canvas, which takes the chords.
    QTest::keyClick(cell, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return isSelectingCells(board(), table); }));
    auto* canvas = window->findChild<BoardCanvasView*>();
    ASSERT_TRUE(canvas);
    ASSERT_TRUE(waitFor([&] { return canvas->hasFocus(); }));
    const bool italic = tableFace(board(), table).value_or(TextFace{}).italic.value_or(false);
    // Through the window, as the X server delivers it: the board's key monitor watches there.
    ran.clear();
    QTest::keyClick(window->windowHandle(), Qt::Key_I, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran.isEmpty()) << "the menu ran " << ran.join(u',').toStdString();
    EXPECT_NE(tableFace(board(), table).value_or(TextFace{}).italic.value_or(false), italic);
}

} // namespace menu_chord_tests

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/harness/FakeHarnessHost.h"
#include "models/project/FakeEditor.h"
#include "models/project/ScriptedServer.h"

#include "app/harness/DebugSnapshot.h"
#include "models/git/GitFileState.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "services/platform/FakeClock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <sys/stat.h>

namespace EditorCommandStepsTests {

using namespace wexly;
using wexly::harness_test::FakeHarnessHost;
using wexly::project_test::FakeEditor;

// The caret placed by the steps lands in the selection, as in the editor views.
class PlacingEditor : public FakeEditor {
public:
    using FakeEditor::FakeEditor;
    void moveCursor(const EditorPosition& position) override
    {
        FakeEditor::moveCursor(position);
        const int at = int(TextPositions(content).offset(LSPPosition{position.line - 1, position.column - 1}));
        selection = {at, at};
    }
    // Each call counts as one attempt. The hook runs before the identifier is returned, so
    // whatever it shows is already up when the caller goes on with the request.
    std::optional<QString> identifierAtCursor() const override
    {
        ++asked;
        if (onAsk)
            onAsk();
        return identifier;
    }
    // Mutable because the count changes inside a const override.
    mutable int asked = 0;
    // May stay empty, in which case the call is skipped.
    std::function<void()> onAsk;
};

class EditorCommandSteps : public project_test::EditorCommandFixture {
protected:
    void SetUp() override
    {
        EditorCommandFixture::SetUp();
        // The debug log is written below XDG_RUNTIME_DIR. A directory inside the test's own folder
        // keeps the log apart from a running session and from other tests. The mode 0700 set below
        // is what the XDG rules ask of this directory.
        runtime = folder.path() + "/run";
        QDir().mkpath(runtime);
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
        previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    void TearDown() override
    {
        // Waiting tasks are stopped first, while the models they act on are still there. The base
        // tear-down comes last, after the environment is put back.
        DebugSnapshot::stopTasksForTesting();
        qputenv("XDG_RUNTIME_DIR", previousRuntime);
        EditorCommandFixture::TearDown();
    }
    // The file is opened the usual way first, then its editor is replaced under the same path, so
    // steps that look the editor up reach this one. The text must be the same in both, since
    // offsets are computed from the editor's copy.
    std::shared_ptr<PlacingEditor> openPlacing(ProjectModel& model, const QString& path, const QString& text)
    {
        open(model, path, text);
        auto editor = std::make_shared<PlacingEditor>(text);
        model.editors()[path] = editor;
        live.push_back(editor);
        return editor;
    }
    void script(ProjectModel& model, const QString& text) { DebugSnapshot::runScript(model, host, text); }
    QStringList logLines() const
    {
        QFile file(runtime + "/tsry-dev.log");
        QStringList lines;
        if (file.open(QIODevice::ReadOnly))
            for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts))
                lines.append(line.mid(9));
        return lines;
    }
    // Advances the fake clock in small steps, letting the server's answers in, until `done`.
    bool runUntil(const std::function<bool()>& done, int limitMs = 60000)
    {
        for (int elapsed = 0; elapsed < limitMs; elapsed += 50) {
            if (done())
                return true;
            clock.advance(50);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return done();
    }

    std::pair<int, int> refsAt(const QList<int>& lines);

    FakeClock clock;
    // Declared after the clock and so destroyed before it. The scope refers to the clock and must
    // not outlive it.
    SharedClockScope scope{clock};
    FakeHarnessHost host;
    QString runtime;
    QByteArray previousRuntime;
};

TEST(EditorCommandStepLines, GitStateAndMarksLines)
{
    using Kind = LineDiff::Change::Kind;
    struct Case {
        bool repository;
        std::optional<QString> head;
        // A long head is cut to its first seven characters, a shorter one such as "abc" is printed
        // whole, and a missing one as a dash.
        QHash<QString, GitFileState> files;
        // Neither the hash nor the set has a fixed order. The expected lines are sorted by path,
        // which keeps the output the same from run to run.
        QSet<QString> folders;
        QString expected;
    };
    const Case cases[] = {
        {false, std::nullopt, {}, {}, "[git] repo=false head=- files=[] folders=[]\n"},
        {true,
         "0123456789abcdef0123456789abcdef01234567",
         {{"src/b.ts", GitFileState::modified}, {"src/a.ts", GitFileState::untracked}},
         {"src/x", "src"},
         "[git] repo=true head=0123456 files=[\"src/a.ts:U\", \"src/b.ts:M\"] folders=[\"src\", \"src/x\"]\n"},
        {true,
         "abc",
         {{"d", GitFileState::deleted}, {"c", GitFileState::conflicted}, {"b", GitFileState::renamed}, {"a", GitFileState::added}},
         {},
         "[git] repo=true head=abc files=[\"a:A\", \"b:R\", \"c:!\", \"d:D\"] folders=[]\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DebugSnapshot::gitStateLine(c.repository, c.head, c.files, c.folders), c.expected);

    EXPECT_EQ(DebugSnapshot::gitMarksLine({}), "[git] marks=[]\n");
    // Each mark reads kind@start x count: an addition of one line at 41 gives added@41x1. A
    // deletion has the count 0, as no line of it is left.
    EXPECT_EQ(DebugSnapshot::gitMarksLine({{Kind::modified, 0, 2}, {Kind::added, 41, 1}, {Kind::deleted, 99, 0}}),
              "[git] marks=[\"modified@0x2\", \"added@41x1\", \"deleted@99x0\"]\n");
}

TEST(EditorCommandStepLines, PaletteSymbolsWaitsTheArgumentsSecondsWhenItIsAFiniteNumber)
{
    // Anything that is not wholly a finite number falls back to 3: words, an empty string, "2s"
    // with its trailing letter, and "1e999", which is too large for a double. A negative number is
    // finite and becomes 0, not 3.
    const std::pair<std::optional<QString>, double> cases[] = {
        {std::nullopt, 3}, {"0.5", 0.5}, {"later", 3}, {"-2", 0}, {"0", 0}, {"inf", 3}, {"nan", 3}, {"1e999", 3}, {"", 3}, {"2s", 3},
    };
    for (const auto& [argument, seconds] : cases)
        EXPECT_EQ(DebugSnapshot::paletteSymbolsDelay(argument), seconds) << argument.value_or("(none)").toStdString();
}

TEST_F(EditorCommandSteps, PalettesProblemsAndDiffActAfterTheirWaits)
{
    ProjectModel& model = make().root();
    WindowLayout& layout = model.layout();
    // No tab: the diff step does nothing, and the marks line is empty.
    script(model, "showDiff,gitProbe");
    clock.advance(3000);
    EXPECT_FALSE(model.diffTarget());
    EXPECT_EQ(logLines(), (QStringList{"[git] repo=false head=- files=[] folders=[]", "[git] marks=[]"}));

    open(model, "a.c", "int a;\n");
    // Opened last, so b.c is the current tab and the one the diff step must pick.
    open(model, "b.c", "int b;\n");
    // Gives the two problems steps a known mode to return to.
    layout.setNavigatorMode(NavigatorMode::tree);
    // The steps wait side by side, not one after the other: symbols at 0.5 s, the line palette at
    // 2 s, the diff at 3 s and both problems at 4 s.
    script(model, "paletteSymbols:0.5,problems,problems,showDiff,paletteLine");
    clock.advance(499);
    EXPECT_FALSE(layout.paletteMode());
    clock.advance(1);
    EXPECT_EQ(layout.paletteMode(), PaletteMode::symbols);
    // Closed by hand, so the palette seen at 2 s was opened by paletteLine.
    layout.closePalette();
    clock.advance(1500);
    EXPECT_EQ(layout.paletteMode(), PaletteMode::goToLine);
    EXPECT_FALSE(model.diffTarget());
    clock.advance(1000);
    EXPECT_EQ(model.diffTarget(), QStringLiteral("b.c"));
    EXPECT_EQ(layout.navigatorMode(), NavigatorMode::tree);
    // Both problems steps wake at 4 s: the first shows the list, the second goes back.
    int modes = 0;
    // The mode is the same before and after, so only the number of changes shows that both steps
    // acted.
    QObject::connect(&layout, &WindowLayout::navigatorModeChanged, [&] { ++modes; });
    clock.advance(1000);
    EXPECT_EQ(modes, 2);
    EXPECT_EQ(layout.navigatorMode(), NavigatorMode::tree);
    EXPECT_EQ(DebugSnapshot::runningTasks(), 0);
}

TEST_F(EditorCommandSteps, RenameAtPutsTheCaretJustInsideTheFirstOccurrenceAndOpensTheField)
{
    project_test::ScriptedServer server(QStringLiteral(R"({"capabilities": {"renameProvider": true}, "answers": {}})"));
    ProjectModel& model = make().root();
    // "render" first starts at UTF-16 offset 120, after a line with a character outside the BMP.
    const QString first = QStringLiteral("// 𝒳") + QString(115 - 5, u'x') + u'\n';
    // The character outside the BMP takes two UTF-16 units, so the start of the line is 5 units
    // long. With 110 x and the line feed that makes 116, and "int " brings "render" to 120.
    // Counting whole characters instead would be off by one.
    ASSERT_EQ(first.size(), 116);
    const QString text = first + "int render(void);\nint y = render();\n";
    ASSERT_EQ(text.indexOf("render"), 120);
    const std::shared_ptr<PlacingEditor> editor = openPlacing(model, "a.scr", text);
    editor->identifier = "render";

    // Only the last of the three may act. The first names a word that is not in the text and the
    // second has no argument, so a single move is expected.
    script(model, "renameAt:nowhere,renameAt,renameAt:render");
    clock.advance(1999);
    EXPECT_TRUE(editor->moves.isEmpty());
    clock.advance(1);
    ASSERT_EQ(editor->moves, (QList<EditorPosition>{{2, 6, 0}}));
    EXPECT_EQ(editor->selection, (EditorSelection{121, 121}));
    EXPECT_EQ(editor->renameInitial, QStringLiteral("render"));
}

// Runs refsAt:foo against a server answering `locations` on a.scr ("decl foo\ncall foo\n"),
// to the step's end; how often it asked and how many places the results hold.
std::pair<int, int> EditorCommandSteps::refsAt(const QList<int>& lines)
{
    const QString uri = LanguageServers::uri(root + "/a.scr");
    QStringList locations;
    // In both lines "foo" starts at character 5 and ends before 8, so one range fits either line.
    for (const int line : lines)
        locations.append(QStringLiteral(R"({"uri": "%1", "range": {"start": {"line": %2, "character": 5}, "end": {"line": %2, "character": 8}}})")
                             .arg(uri)
                             .arg(line));
    project_test::ScriptedServer server(QStringLiteral(R"({"capabilities": {"referencesProvider": true},
        "answers": {"textDocument/references": [%1]}})").arg(locations.join(", ")));
    ProjectModel& model = make().root();
    const std::shared_ptr<PlacingEditor> editor = openPlacing(model, "a.scr", "decl foo\ncall foo\n");
    editor->identifier = "foo";
    // Each attempt leaves a notice, as a failed one would.
    EditorTabs* tabs = &model.tabs();
    // The lambda holds a plain pointer by value, because it stays with the editor after this
    // function has returned.
    editor->onAsk = [tabs] { tabs->showEditorNotice("attempt"); };

    script(model, "refsAt:foo");
    // The clock runs while a retry waits and stands still while a request is out (the
    // attempt's notice is up and nothing waits), so only the step's own end clears the notice.
    QElapsedTimer real;
    // Requests are answered by a server in real time, so the limit of 60 seconds uses a real timer
    // and not the fake clock.
    real.start();
    bool ended = false;
    while (!ended && real.elapsed() < 60000) {
        // A running task is looked at first. Before the first attempt there is no notice either,
        // and without this order that would be taken for the end.
        if (DebugSnapshot::runningTasks() > 0)
            clock.advance(50);
        else
            ended = !model.tabs().editorNotice();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_TRUE(ended);
    // "foo" starts at offset 5, and the caret is placed one further, inside the word.
    EXPECT_EQ(editor->selection, (EditorSelection{6, 6}));
    const int asked = editor->asked;
    // Nothing more is asked once the step has ended.
    clock.advance(5000);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->asked, asked);
    // -1 tells "no results at all" apart from results that hold no place.
    return {asked, model.referenceResults() ? model.referenceResults()->total() : -1};
}

TEST_F(EditorCommandSteps, RefsAtGivesUpAfterThirtyAttemptsWhenOnlyTheDeclarationIsFound)
{
    // The server gives the same single place each time, so the step uses up all its attempts and
    // keeps that one result.
    EXPECT_EQ(refsAt({0}), std::pair(DebugSnapshot::referenceAttempts, 1));
}

TEST_F(EditorCommandSteps, RefsAtStopsAtTheFirstAnswerWithMoreThanOnePlace)
{
    // Two places in the first answer are enough, so there is no second request.
    EXPECT_EQ(refsAt({0, 1}), std::pair(1, 2));
}

} // namespace EditorCommandStepsTests

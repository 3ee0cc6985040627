// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakePaletteHost.h"

#include "domain/core/Uuid.h"
#include "domain/project/Starter.h"
#include "services/localization/UIText.h"
#include "ui/design/FileIcon.h"
#include "ui/design/Theme.h"
#include "ui/palette/CommandPalette.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <limits>
#include <memory>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace command_palette_tests {

using namespace wexly;
using wexly::test::FakePaletteHost;

namespace {

using Item = CommandPalette::Item;
using Section = CommandPalette::Section;

// Each test drives a real palette against a fake host and compares what the entries say, and what
// running them writes to host.log as text, with exact expectations. A test sets the host's fields,
// asks the palette for a list, then runs an entry. GoogleTest builds a new fixture for each test,
// so kept entries, the query and the log never carry over from one test to the next.
class CommandPaletteTest : public ::testing::Test {
protected:
    // The language is set through a static call and outlives a test, while the expected titles,
    // and the command ids made from them, are Japanese. Setting it here undoes whatever an earlier
    // test left behind.
    void SetUp() override { UIText::setLanguage(QStringLiteral("ja")); }

    // Declared before the palette because members are initialised in this order and the palette is
    // built from the host; it is also destroyed after the palette.
    FakePaletteHost host;
    CommandPalette palette{host};
};

QStringList ids(const QList<Item>& items)
{
    QStringList out;
    for (const Item& item : items)
        out << item.id;
    return out;
}

// The returned reference points into the list passed in. A temporary list lasts only to the end of
// the full expression, so find(palette.allItems(), …).run() works, but an entry needed later must
// be copied or its list kept in a variable.
const Item& find(const QList<Item>& items, const QString& id)
{
    for (const Item& item : items) {
        if (item.id == id)
            return item;
    }
    // ADD_FAILURE marks the test as failed without leaving it, so something must still be
    // returned; a static empty item keeps the reference valid after the call.
    static const Item missing{};
    ADD_FAILURE() << "no entry " << qPrintable(id);
    return missing;
}

// The nodes carry nothing but an id: the tests using this board look at how many there are, not at
// what they hold.
Board board(const char* name, BoardKind kind, int nodes)
{
    Board b;
    b.id = QUuid::createUuid();
    b.name = QString::fromUtf8(name);
    b.kind = kind;
    for (int i = 0; i < nodes; ++i) {
        BoardNode node;
        node.id = QUuid::createUuid();
        b.nodes.append(node);
    }
    return b;
}

PaletteEditor editorOf(qint64 lines, std::optional<PaletteEditor::Cursor> cursor = std::nullopt)
{
    return {lines, cursor};
}

// The name is decoded as UTF-8, so a test can spell out raw bytes, such as a letter followed by
// its combining mark. Without a range the symbol takes a default one.
FlatSymbol symbol(const char* name, int depth = 0, LSPRange range = {}, SymbolKind kind = SymbolKind::Function)
{
    return {QString::fromUtf8(name), std::nullopt, kind, std::nullopt, range, depth};
}

} // namespace

// Under an English interface every entry the full palette shows (its title, its second line
// and its section's heading) reads in English; only the boards' own names stay as written.
TEST_F(CommandPaletteTest, AnEnglishInterfaceShowsEveryEntryAndHeadingInEnglish)
{
    UIText::setLanguage(QStringLiteral("en"));
    host.selected = 2;
    // The current board is deliberately not the listed one: the listed board then shows its count
    // as its second line, which puts the wording of the count under the check as well.
    host.current = QUuid::createUuid();
    host.boardList = {board("設計メモ", BoardKind::free, 3)};
    // The starters come from the real registry instead of made-up ones, so a starter added there
    // without an English name or goal fails here.
    for (const Starter& s : StarterRegistry::all())
        host.starterList.append({s.id, s.name, label(s.goal), s.symbol});
    // The ranges cover hiragana and katakana (U+3040 to U+30FF) and the ideographs (U+3400 to
    // U+9FFF). Full-width punctuation such as U+FF1A and the ideographic space U+3000 lies outside
    // them and is not reported.
    static const QRegularExpression kanaOrKanji(QStringLiteral("[\\x{3040}-\\x{30ff}\\x{3400}-\\x{9fff}]"));
    int commands = 0;
    QSet<Section> sections;
    for (const Item& item : palette.allItems()) {
        SCOPED_TRACE(item.id.toStdString());
        sections.insert(item.section);
        commands += item.section == Section::commands;
        // A board's title is the user's own text and may be Japanese; its second line is still
        // checked below.
        if (item.section != Section::boards) {
            EXPECT_FALSE(UIText::l(item.title).contains(kanaOrKanji)) << UIText::l(item.title).toStdString();
        }
        if (item.subtitle) {
            EXPECT_FALSE(UIText::l(*item.subtitle).contains(kanaOrKanji)) << item.subtitle->toStdString();
        }
    }
    // Keeps the loop from passing on a list that lost its commands. Seventeen is the number of
    // rows in the table of CommandsRunTheirActions.
    EXPECT_GE(commands, 17);
    for (const Section section : {Section::ai, Section::boards, Section::files, Section::commands, Section::lines,
                                  Section::symbols})
        EXPECT_FALSE(CommandPalette::label(section).contains(kanaOrKanji)) << CommandPalette::label(section).toStdString();
    EXPECT_EQ(CommandPalette::label(Section::commands), QStringLiteral("Commands"));
    // A test without the fixture does not go through SetUp and would otherwise start in English.
    UIText::setLanguage(QStringLiteral("ja"));
}

TEST_F(CommandPaletteTest, SelectionRequestsLeadOnlyOnTheBoardSurface)
{
    host.starterList = {{"notes", "メモ", "開発", "note.text"}};
    // Filtered by id prefix and not by section, because starters are listed under Section::ai too
    // and would be counted as requests.
    const auto aiIDs = [&] {
        QStringList out;
        for (const QString& id : ids(palette.allItems()))
            if (id.startsWith(u"ai:"))
                out << id;
        return out;
    };
    EXPECT_TRUE(aiIDs().isEmpty());
    host.selected = 3;
    // With three nodes selected but the editor in front, the requests disappear while the starter
    // stays, so the surface decides about the requests alone.
    host.shownSurface = Surface::editor;
    EXPECT_TRUE(aiIDs().isEmpty());
    EXPECT_TRUE(ids(palette.allItems()).contains("starter:notes"));

    host.shownSurface = Surface::board;
    const QList<Item> items = palette.allItems();
    // Order matters here: the open question comes first, then the ready-made requests, all ahead
    // of every other entry. The id of a request ends with the very words that are sent.
    EXPECT_EQ(ids(items).first(4), (QStringList{"ai:ask", "ai:整理して", "ai:要約して", "ai:抜けている観点を足して"}));
    EXPECT_EQ(items[0].title, "選択 3 件について AI に頼む…");
    EXPECT_EQ(items[0].shortcut, "⌘I");
    EXPECT_EQ(items[2].title, "AI に頼む：要約して");
    EXPECT_EQ(items[2].section, Section::ai);

    items[0].run();
    EXPECT_EQ(host.log, QStringList{"askInline"});
}

TEST_F(CommandPaletteTest, RequestWordOpensTheRightPanelOnlyWhenClosed)
{
    host.selected = 1;
    // The host offers only a toggle, so running it with the panel already open would close the
    // panel. Open must therefore log the request alone; closed logs the request first and the
    // toggle after it.
    for (const bool open : {true, false}) {
        host.log.clear();
        host.panels.rightOpen = open;
        find(palette.allItems(), "ai:要約して").run();
        QStringList expected{"sendToAgent 要約して 0 0"};
        if (!open)
            expected << "togglePanel right";
        EXPECT_EQ(host.log, expected) << open;
    }
}

TEST_F(CommandPaletteTest, BoardsShowTheirKindAndCount)
{
    const Board shown = board("全体図", BoardKind::structure, 4);
    const Board other = board("メモ", BoardKind::free, 0);
    host.boardList = {shown, other};
    host.current = shown.id;
    // Kept in a variable because first and second below are references into it.
    const QList<Item> items = palette.allItems();

    const Item& first = find(items, "board:" + uuidString(shown.id));
    EXPECT_EQ(first.title, "全体図");
    // Being current replaces the count: this board has four nodes, yet its second line does not
    // say so.
    EXPECT_EQ(first.subtitle, "今のボード");
    EXPECT_EQ(first.symbol, "map");
    const Item& second = find(items, "board:" + uuidString(other.id));
    EXPECT_EQ(second.subtitle, "0 件");
    EXPECT_EQ(second.symbol, "rectangle.on.rectangle");
    // The entry id uses the upper-case spelling of uuidString, while the log below uses Qt's
    // lower-case one. The two strings differ for the same board, so one cannot stand in for the
    // other.
    EXPECT_TRUE(uuidString(other.id).contains(QRegularExpression("^[0-9A-F-]{36}$")));

    second.run();
    EXPECT_EQ(host.log, QStringList{"switchBoard " + other.id.toString(QUuid::WithoutBraces)});
}

TEST_F(CommandPaletteTest, FilesSplitIntoNameAndFolder)
{
    host.files = {"README.md", "docs/guide/intro.md"};
    const QList<Item> items = palette.allItems();
    // The host records the limit of each request for files, so a list with a single element shows
    // both the limit passed and that one build asks just once.
    EXPECT_EQ(host.fileLimits, QList<qsizetype>{CommandPalette::fileLimit});

    const Item& root = find(items, "file:README.md");
    EXPECT_EQ(root.title, "README.md");
    // A file at the root has an empty second line, not a missing one: a null optional would not
    // compare equal to an empty string.
    EXPECT_EQ(root.subtitle, "");
    EXPECT_EQ(root.symbol, FileIcon::symbol("README.md"));
    const Item& nested = find(items, "file:docs/guide/intro.md");
    EXPECT_EQ(nested.title, "intro.md");
    EXPECT_EQ(nested.subtitle, "docs/guide");
    EXPECT_EQ(nested.section, Section::files);

    nested.run();
    // The three dashes stand for arguments that were not given. Project symbols, which know their
    // position, fill the first two with line and column.
    EXPECT_EQ(host.log, QStringList{"openFile docs/guide/intro.md - - -"});

    // Every file of a large project is an entry, and the last one is found by its name; a
    // palette given a bound of its own cuts a host that answers more.
    host.files.clear();
    // A hundred files go into each folder, so i = 19999 gives d199/f19999.txt, the last path of
    // the list and the one searched for below.
    for (int i = 0; i < 20000; ++i)
        host.files << QStringLiteral("d%1/f%2.txt").arg(i / 100).arg(i);
    const auto fileEntries = [](const QList<Item>& items) {
        return std::count_if(items.begin(), items.end(), [](const Item& item) { return item.section == Section::files; });
    };
    EXPECT_EQ(fileEntries(palette.allItems()), 20000);
    CommandPalette bounded(host, 100);
    EXPECT_EQ(fileEntries(bounded.allItems()), 100);
    palette.entriesChanged();
    // filteredAll returns a short list, at most sixty entries in HostileQueriesStillGiveLists.
    // Finding the very last file therefore shows that ranking looks at all entries before the list
    // is cut.
    palette.query = QStringLiteral("f19999");
    const QList<Item> found = palette.filteredAll();
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found.first().id, QStringLiteral("file:d199/f19999.txt"));
}

TEST_F(CommandPaletteTest, EntriesAreKeptBetweenQueriesUntilTheyChange)
{
    host.files = {QStringLiteral("src/alpha.txt")};
    // The first filteredAll builds the kept entries and makes the single request to the host that
    // is counted further down.
    palette.query = QStringLiteral("alpha");
    EXPECT_TRUE(ids(palette.filteredAll()).contains(QStringLiteral("file:src/alpha.txt")));

    // Keystrokes rank the kept entries: the host is not asked again, and a change it has not
    // announced stays unseen.
    host.files = {QStringLiteral("src/beta.txt")};
    // A board is added while the file is merely replaced, so the host now has exactly one entry
    // more than the palette kept.
    host.boardList = {board("beta ボード", BoardKind::free, 0)};
    // "b" and "beta" would match the new file and board if they had been picked up, and the empty
    // query filters nothing by text.
    for (const char* typed : {"alph", "b", "beta", ""}) {
        palette.query = QString::fromUtf8(typed);
        const QStringList shown = ids(palette.filteredAll());
        EXPECT_FALSE(shown.contains(QStringLiteral("file:src/beta.txt"))) << typed;
        EXPECT_FALSE(shown.contains(QStringLiteral("board:") + uuidString(host.boardList[0].id))) << typed;
    }
    // Must come before the next line: allItems asks the host anew on every call and would raise
    // the count, whereas the five filteredAll calls so far caused one request together.
    EXPECT_EQ(host.fileLimits.size(), 1);
    // One file on either side and one board more in the fresh build, hence the difference of one.
    EXPECT_EQ(palette.entries().size(), palette.allItems().size() - 1);

    palette.entriesChanged();
    palette.query = QStringLiteral("beta");
    const QStringList shown = ids(palette.filteredAll());
    EXPECT_TRUE(shown.contains(QStringLiteral("file:src/beta.txt")));
    EXPECT_TRUE(shown.contains(QStringLiteral("board:") + uuidString(host.boardList[0].id)));
    EXPECT_FALSE(shown.contains(QStringLiteral("file:src/alpha.txt")));
    // After the announcement the kept entries have to equal a fresh build in order as well as in
    // content, since ids are compared as lists.
    EXPECT_EQ(ids(palette.entries()), ids(palette.allItems()));
}

// Each change of the file list, applied in turn to the entries kept from the one before.
TEST_F(CommandPaletteTest, AChangedFileListUpdatesTheKeptEntriesAsAFreshBuildMakesThem)
{
    const auto named = [](std::initializer_list<const char*> names) {
        QStringList paths;
        for (const char* name : names)
            paths << QString::fromUtf8(name);
        return paths;
    };
    struct Step {
        const char* change;
        QStringList files;
    };
    // The order of the steps is part of the test, as each is a change to the list before it: an
    // insertion, a loss at both ends, a swap, a rename. The repeated path yields two entries with
    // the same id, so a path cannot be taken as a unique key, and the empty list checks that files
    // can return after all of them went.
    const QList<Step> steps{
        {"first list", named({"a.md", "src/b.cpp", "src/c.h", "docs/d.md", "e.json"})},
        {"one added in the middle", named({"a.md", "src/b.cpp", "src/new.ts", "src/c.h", "docs/d.md", "e.json"})},
        {"first and last removed", named({"src/b.cpp", "src/new.ts", "src/c.h", "docs/d.md"})},
        {"two swapped", named({"src/b.cpp", "src/c.h", "src/new.ts", "docs/d.md"})},
        {"one renamed", named({"src/b.cpp", "src/c2.h", "src/new.ts", "docs/d.md"})},
        {"a path repeated at both ends", named({"docs/d.md", "src/b.cpp", "src/c2.h", "docs/d.md"})},
        {"nothing changed", named({"docs/d.md", "src/b.cpp", "src/c2.h", "docs/d.md"})},
        {"all gone", {}},
        {"back again", named({"x/設計メモ.md", "x/y.py"})},
    };
    host.boardList = {board("ボード", BoardKind::free, 1)};
    host.files = steps[0].files;
    // Reading the entries builds the first kept set, so that the loop updates existing entries
    // from its first pass on. That pass has unchanged files and only a new board.
    ASSERT_FALSE(palette.entries().isEmpty());
    for (const Step& step : steps) {
        host.files = step.files;
        // A board added with the files: the entries around the files follow too.
        host.boardList.append(board(step.change, BoardKind::free, 0));
        palette.entriesChanged();
        const QList<Item> kept = palette.entries();
        // allItems builds from the host without using the kept entries, which makes it the
        // reference to compare with.
        const QList<Item> fresh = palette.allItems();
        // Fatal on purpose: the loop below indexes fresh by the size of kept, so the two must have
        // the same length and order before it starts.
        ASSERT_EQ(ids(kept), ids(fresh)) << step.change;
        for (qsizetype i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(kept[i].section, fresh[i].section) << step.change << " " << qPrintable(kept[i].id);
            EXPECT_EQ(kept[i].title, fresh[i].title) << step.change << " " << qPrintable(kept[i].id);
            EXPECT_EQ(kept[i].subtitle, fresh[i].subtitle) << step.change << " " << qPrintable(kept[i].id);
            EXPECT_EQ(kept[i].symbol, fresh[i].symbol) << step.change << " " << qPrintable(kept[i].id);
            if (kept[i].section != Section::files)
                continue;
            // A kept entry still opens its own file.
            host.log.clear();
            // Equal titles and ids would not reveal an action left over from another position, so
            // each file entry is run. The expected path is its id without the five characters of
            // "file:".
            kept[i].run();
            EXPECT_EQ(host.log, QStringList{QStringLiteral("openFile %1 - - -").arg(kept[i].id.mid(5))}) << step.change;
        }
    }
}

TEST_F(CommandPaletteTest, CommandsRunTheirActions)
{
    const QUuid id = QUuid::createUuid();
    const QString b = id.toString(QUuid::WithoutBraces);
    host.current = id;
    // With the right panel closed, the new session command also has to open it, which is why its
    // row expects a toggle after the session.
    host.panels.rightOpen = false;
    // The rows follow the palette's own order, which is compared as well. Commands that act on the
    // canvas switch to the board surface first and only then touch the board. The file tool opens
    // the picker instead of setting a tool. The two rows for going to a line or symbol expect an
    // empty log because their call is put off to a later turn of the event loop, which this test
    // never runs.
    const struct {
        const char* title;
        const char* symbol;
        std::optional<QString> shortcut;
        QStringList log;
    } cases[] = {
        {"新しいボード", "plus.rectangle.on.rectangle", "⌥⌘N", {"createBoard free"}},
        {"クイックスタートを表示", "square.grid.2x2", std::nullopt, {"setSurface board", "showOrigin " + b}},
        {"ボード面へ", "rectangle.on.rectangle", "⌘1", {"setSurface board"}},
        {"エディタ面へ", "chevron.left.forwardslash.chevron.right", "⌘2", {"setSurface editor"}},
        {"左パネルを開閉", "sidebar.left", "⌥⇧⌘S", {"togglePanel left"}},
        {"右パネルを開閉", "sidebar.right", "⌥⇧⌘R", {"togglePanel right"}},
        {"パネルをすべて畳む", "rectangle.expand.vertical", "⇧⌘\\", {"toggleFocusMode"}},
        {"全体を表示", "arrow.up.left.and.down.right.magnifyingglass", "⇧⌘1", {"setSurface board", "fitAll " + b}},
        {"道具：付箋", "note.text", "N", {"setSurface board", QStringLiteral("setTool %1 %2 0").arg(b).arg(int(CanvasTool::note))}},
        {"道具：テキスト", "textformat", "T", {"setSurface board", QStringLiteral("setTool %1 %2 0").arg(b).arg(int(CanvasTool::text))}},
        {"道具：フレーム", "rectangle.dashed", "F", {"setSurface board", QStringLiteral("setTool %1 %2 0").arg(b).arg(int(CanvasTool::frame))}},
        {"道具：ファイル", "doc.badge.plus", "D", {"setSurface board", "openFilePicker " + b}},
        {"道具：データベース", "externaldrive", std::nullopt,
         {"setSurface board", QStringLiteral("setTool %1 %2 0").arg(b).arg(int(CanvasTool::database))}},
        {"新しいセッション", "sparkles", std::nullopt, {"newSession - " + b, "togglePanel right"}},
        {"行へ移動…", "arrow.down.to.line", "⌥G", {}},
        {"記号へ移動…", "number", "⇧⌘O", {}},
        {"問題の一覧", "exclamationmark.triangle", "⇧⌘M", {"toggleProblems"}},
    };
    const QList<Item> items = palette.allItems();
    QStringList commandIDs;
    for (const Item& item : items)
        if (item.section == Section::commands)
            commandIDs << item.id;
    // Fatal because the loop indexes cases by the position of the command. A command added to the
    // palette stops here until it gets a row in the table.
    ASSERT_EQ(size_t(commandIDs.size()), std::size(cases));
    for (qsizetype i = 0; i < commandIDs.size(); ++i) {
        const auto& c = cases[i];
        const QString title = QString::fromUtf8(c.title);
        EXPECT_EQ(commandIDs[i], "cmd:" + title);
        const Item& item = find(items, "cmd:" + title);
        EXPECT_EQ(item.title, title);
        EXPECT_EQ(item.subtitle, std::nullopt);
        EXPECT_EQ(item.symbol, QString::fromUtf8(c.symbol)) << c.title;
        EXPECT_EQ(item.shortcut, c.shortcut) << c.title;
        host.log.clear();
        item.run();
        EXPECT_EQ(host.log, c.log) << c.title;
    }
}

TEST_F(CommandPaletteTest, NewSessionReadsTheBoardWhenItRuns)
{
    // An open panel keeps the toggle out of the log, leaving only the session's own line.
    host.panels.rightOpen = true;
    // A copy, because the list that find points into is gone after this statement. It is taken
    // while no board is current, so the board logged below can only have been read at the time of
    // running.
    const Item session = find(palette.allItems(), "cmd:新しいセッション");
    const QUuid later = QUuid::createUuid();
    host.current = later;
    session.run();
    EXPECT_EQ(host.log, QStringList{"newSession - " + later.toString(QUuid::WithoutBraces)});
}

TEST_F(CommandPaletteTest, ModeCommandsOpenTheOtherModeOnALaterTurn)
{
    find(palette.allItems(), "cmd:行へ移動…").run();
    find(palette.allItems(), "cmd:記号へ移動…").run();
    // Nothing may reach the host inside run itself; both requests arrive once the event loop
    // turns, in the order in which they were made.
    EXPECT_TRUE(host.log.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(host.log, (QStringList{"openPalette " + QString::number(int(PaletteMode::goToLine)),
                                     "openPalette " + QString::number(int(PaletteMode::symbols))}));

    // A host gone before the turn comes is not called.
    auto gone = std::make_unique<FakePaletteHost>();
    // The palette outlives its host here, with the request still waiting when the host is
    // destroyed. There is nothing to compare afterwards: a call made in that turn would reach a
    // deleted object.
    CommandPalette other(*gone);
    find(other.allItems(), "cmd:行へ移動…").run();
    gone.reset();
    QCoreApplication::processEvents();
}

TEST_F(CommandPaletteTest, StartersComeAfterCommandsAndFilesLastWhenNothingIsTyped)
{
    host.starterList = {{"flow", "フロー図", "設計・デザイン", "flowchart"}};
    host.files = {"a.txt"};
    const QList<Item> all = palette.allItems();
    const Item& starter = find(all, "starter:flow");
    EXPECT_EQ(starter.title, "フロー図");
    EXPECT_EQ(starter.subtitle, "クイックスタート · 設計・デザイン");
    EXPECT_EQ(starter.symbol, "flowchart");
    starter.run();
    EXPECT_EQ(host.log, QStringList{"chooseStarter flow"});

    // Neighbouring entries of one section are folded into one, so the list shows the order of the
    // groups. Nothing is selected, so the ai group holds only the starter, and with no boards in
    // the host that section is absent.
    QList<Section> sections;
    for (const Item& item : palette.filteredAll())
        if (sections.isEmpty() || sections.last() != item.section)
            sections << item.section;
    EXPECT_EQ(sections, (QList<Section>{Section::commands, Section::ai, Section::files}));

    // Once something is typed the match decides: the starter comes first although commands lead
    // the unfiltered list.
    palette.query = "フロー";
    const QList<Item> typed = palette.filteredAll();
    ASSERT_FALSE(typed.isEmpty());
    EXPECT_EQ(typed.first().id, "starter:flow");
}

TEST_F(CommandPaletteTest, LineQueriesInAnEightyLineFile)
{
    host.tabPath = "src/main.cpp";
    // The cursor counts from zero, so 0:0 appears as 1:1 in every second line below.
    host.editor = editorOf(80, PaletteEditor::Cursor{0, 0, 0});
    const struct {
        QString query;
        QString id;
        QString title;
    } cases[] = {
        {"120", "line:80:1", "80 行目へ移動"},
        {"12:8", "line:12:8", "12 行目、8 文字目へ移動"},
        {"12:1", "line:12:1", "12 行目へ移動"},
        {"0", "line:1:1", "1 行目へ移動"},
        {"-5", "line:1:1", "1 行目へ移動"},
        {"+7", "line:7:1", "7 行目へ移動"},
        {" 7 ", "line:7:1", "7 行目へ移動"},
        {"7::3", "line:7:3", "7 行目、3 文字目へ移動"},
        {"12:x", "line:12:1", "12 行目へ移動"},
        {"7:3:9", "line:7:3", "7 行目、3 文字目へ移動"},
        {"7:-4", "line:7:-4", "7 行目へ移動"},
        {":: 9 ::", "line:9:1", "9 行目へ移動"},
        {"\t9\t:\t2", "line:9:2", "9 行目、2 文字目へ移動"},
        {"-9223372036854775808", "line:1:1", "1 行目へ移動"},
        {"5:9223372036854775807", "line:5:9223372036854775807", "5 行目、9223372036854775807 文字目へ移動"},
        {"", "line:hint", "行番号を入力（1〜80）"},
        {":", "line:hint", "行番号を入力（1〜80）"},
        {"abc", "line:hint", "行番号を入力（1〜80）"},
        {"9223372036854775808", "line:hint", "行番号を入力（1〜80）"}, // too large
        {"７", "line:hint", "行番号を入力（1〜80）"},                  // a full-width digit
        {"7\n", "line:hint", "行番号を入力（1〜80）"},                 // line breaks are not trimmed
        {"+", "line:hint", "行番号を入力（1〜80）"},
        {u"7:\u03013"_qs, "line:hint", "行番号を入力（1〜80）"},       // a colon with a mark is no colon
    };
    for (const auto& c : cases) {
        palette.query = c.query;
        const QList<Item> items = palette.lineItems();
        ASSERT_EQ(items.size(), 1) << qPrintable(c.query);
        EXPECT_EQ(items[0].id, c.id) << qPrintable(c.query);
        EXPECT_EQ(items[0].title, c.title) << qPrintable(c.query);
        EXPECT_EQ(items[0].section, Section::lines);
        EXPECT_EQ(items[0].symbol, "arrow.down.to.line");
        // The hint gives only the cursor position; a real target puts the file's length in front,
        // separated by an ideographic space.
        EXPECT_EQ(items[0].subtitle, c.id == "line:hint" ? "今 1:1" : "全 80 行　今 1:1") << qPrintable(c.query);
    }

    palette.query = "12:8";
    host.log.clear();
    palette.lineItems()[0].run();
    // Line and column are passed on counted from one, and the final 0 is the length: nothing gets
    // selected.
    EXPECT_EQ(host.log, QStringList{"goTo 12 8 0"});
    EXPECT_EQ(palette.lineItems()[0].shortcut, "↩");
    palette.query = "abc";
    host.log.clear();
    palette.lineItems()[0].run();
    EXPECT_TRUE(host.log.isEmpty());
}

TEST_F(CommandPaletteTest, LineModeStatesWithoutALineToGoTo)
{
    palette.query = "12";
    EXPECT_EQ(ids(palette.lineItems()), QStringList{"line:none"});
    // An open tab is not enough; as long as there is no editor state the entry stays the same.
    host.tabPath = "a.txt";
    EXPECT_EQ(ids(palette.lineItems()), QStringList{"line:none"});
    EXPECT_EQ(palette.lineItems()[0].title, "エディタで本文を選んでから使えます");

    // No cursor: the subtitle ends with the ideographic space; no lines: still line 1.
    host.editor = editorOf(0);
    EXPECT_EQ(palette.lineItems()[0].id, "line:1:1");
    EXPECT_EQ(palette.lineItems()[0].subtitle, "全 0 行　");
    palette.query = "";
    EXPECT_EQ(palette.lineItems()[0].title, "行番号を入力（1〜0）");
    EXPECT_EQ(palette.lineItems()[0].subtitle, "");

    // Shown positions are one higher than stored ones. Adding one to the largest 64-bit number
    // would overflow, so the line stays at that number while column 4 becomes 5 as usual.
    host.editor = editorOf(3, PaletteEditor::Cursor{std::numeric_limits<qint64>::max(), 4, 0});
    EXPECT_EQ(palette.lineItems()[0].subtitle, "今 9223372036854775807:5");
}

TEST_F(CommandPaletteTest, DocumentSymbolStates)
{
    // A missing document outweighs the loaded flag. After that the order is: still loading, then
    // no server for the language, and only with a server the statement that there are no symbols.
    palette.symbolsLoaded = true;
    EXPECT_EQ(ids(palette.symbolItems()), QStringList{"sym:none"});
    host.tabPath = "a.swift";
    host.editor = editorOf(10);
    palette.symbolsLoaded = false;
    EXPECT_EQ(ids(palette.symbolItems()), QStringList{"sym:loading"});
    EXPECT_EQ(palette.symbolItems()[0].symbol, "hourglass");
    palette.symbolsLoaded = true;
    EXPECT_EQ(palette.symbolItems()[0].title, "この言語では記号を出せません（言語サーバーがありません）");
    host.hasServer = true;
    EXPECT_EQ(palette.symbolItems()[0].title, "記号がありません");
    EXPECT_EQ(palette.symbolItems()[0].section, Section::symbols);
    host.log.clear();
    // Entries that only state something can be run like the others, and running them must leave
    // the host alone.
    palette.symbolItems()[0].run();
    EXPECT_TRUE(host.log.isEmpty());
}

TEST_F(CommandPaletteTest, DocumentSymbolsKeepOrderAndIndentUntilAQueryRanksThem)
{
    host.tabPath = "a.swift";
    host.editor = editorOf(10);
    palette.symbolsLoaded = true;
    // Two spaces of indent per level, limited to four levels: depth 1 gives two spaces, depth 6
    // gives eight instead of twelve, and -2 gives none.
    palette.symbols = {symbol("Parser", 0), symbol("parse", 1), symbol("deep", 6), symbol("odd", -2),
                       symbol("parseAll", 1)};
    palette.symbols[1].detail = "(String) -> Node";
    palette.symbols[1].container = "Parser";
    palette.symbols[4].container = "Parser";

    QStringList titles;
    for (const Item& item : palette.symbolItems())
        titles << item.title;
    EXPECT_EQ(titles, (QStringList{"Parser", "  parse", "        deep", "odd", "  parseAll"}));
    EXPECT_EQ(palette.symbolItems()[1].subtitle, "(String) -> Node · Parser");
    EXPECT_EQ(palette.symbolItems()[0].subtitle, "");

    // Blanks around the query and its case do not matter. A ranked list drops the indent, because
    // its entries no longer stand below their parents.
    palette.query = "  PARSE ";
    titles.clear();
    for (const Item& item : palette.symbolItems())
        titles << item.title;
    // "parse" and "Parser" score alike and keep their order; "parseAll" has the same score.
    EXPECT_EQ(titles, (QStringList{"Parser", "parse", "parseAll"}));
    // The letters have to occur in order but not side by side; of these names only "parseAll"
    // offers p, a, l and l.
    palette.query = "pall";
    EXPECT_EQ(palette.symbolItems().first().title, "parseAll");
    palette.query = "zzz";
    EXPECT_TRUE(palette.symbolItems().isEmpty());
}

TEST_F(CommandPaletteTest, DocumentSymbolsGoToTheirRange)
{
    host.tabPath = "a.swift";
    host.editor = editorOf(10);
    palette.symbolsLoaded = true;
    const qint64 huge = std::numeric_limits<qint64>::max();
    const qint64 tiny = std::numeric_limits<qint64>::min();
    // Ranges count from zero and goTo from one, so 4:2 becomes 5 3. The length is the difference
    // of the columns on a single line, 9 - 2 = 7, and 0 when the range spans lines or runs
    // backwards. At the limits the sums stop instead of wrapping: the largest number plus one
    // stays as it is, and the largest minus -7 is cut to the largest.
    palette.symbols = {
        symbol("oneLine", 0, {{4, 2}, {4, 9}}),
        symbol("manyLines", 0, {{4, 2}, {8, 1}}),
        symbol("backwards", 0, {{4, 9}, {4, 2}}),
        symbol("huge", 0, {{huge, huge}, {huge, tiny}}),
        symbol("negative", 0, {{-3, -7}, {-3, huge}}),
    };
    const struct {
        const char* id;
        const char* shortcut;
        const char* log;
    } cases[] = {
        {"sym:4:2:oneLine", "5", "goTo 5 3 7"},
        {"sym:4:2:manyLines", "5", "goTo 5 3 0"},
        {"sym:4:9:backwards", "5", "goTo 5 10 0"},
        {"sym:9223372036854775807:9223372036854775807:huge", "9223372036854775807",
         "goTo 9223372036854775807 9223372036854775807 0"},
        {"sym:-3:-7:negative", "-2", "goTo -2 -6 9223372036854775807"},
    };
    const QList<Item> items = palette.symbolItems();
    ASSERT_EQ(items.size(), 5);
    for (int i = 0; i < 5; ++i) {
        // The id keeps the raw zero-based position, while the shortcut column shows the line as
        // the user counts it.
        EXPECT_EQ(items[i].id, cases[i].id);
        EXPECT_EQ(items[i].shortcut, cases[i].shortcut);
        host.log.clear();
        items[i].run();
        EXPECT_EQ(host.log, QStringList{cases[i].log}) << cases[i].id;
    }
}

TEST_F(CommandPaletteTest, SymbolListsStopAtTwoHundred)
{
    host.tabPath = "a.swift";
    host.editor = editorOf(10);
    palette.symbolsLoaded = true;
    palette.projectSymbolsLoaded = true;
    host.serversStarted = true;
    // Fifty more than the limit in both lists. With no query they keep their order, so the last
    // entry left is number 199.
    for (int i = 0; i < 250; ++i) {
        palette.symbols.append(symbol(qPrintable(QStringLiteral("s%1").arg(i)), 0, {{i, 0}, {i, 1}}));
        palette.projectSymbols.append({QStringLiteral("s%1").arg(i), SymbolKind::Class, std::nullopt, "file:///x.c",
                                       {{i, 0}, {i, 1}}, "clangd"});
    }
    const QList<Item> document = palette.symbolItems();
    ASSERT_EQ(document.size(), 200);
    EXPECT_EQ(document.last().id, "sym:199:0:s199");
    const QList<Item> project = palette.projectSymbolItems();
    ASSERT_EQ(project.size(), 200);
    EXPECT_EQ(project.last().id, "psym:file:///x.c:199:s199");
}

TEST_F(CommandPaletteTest, ProjectSymbolStates)
{
    EXPECT_EQ(ids(palette.projectSymbolItems()), QStringList{"psym:loading"});
    EXPECT_EQ(palette.projectSymbolItems()[0].title, "記号を探しています…");
    palette.projectSymbolsLoaded = true;
    const QString noServer = "言語サーバーがまだ起動していません（ファイルを開くと起動します）";
    // Without a running server the answer is the same whether or not something was searched for;
    // the query only matters once servers have started.
    for (const QString& stored : {u""_qs, u"parse"_qs}) {
        palette.projectSymbolsQuery = stored;
        EXPECT_EQ(palette.projectSymbolItems()[0].title, noServer);
    }
    host.serversStarted = true;
    // The loop left "parse" as the stored query, so this is a search without results; emptying it
    // turns the message into a prompt to type.
    EXPECT_EQ(palette.projectSymbolItems()[0].title, "見つかりません");
    palette.projectSymbolsQuery = "";
    EXPECT_EQ(palette.projectSymbolItems()[0].title, "語を打つと探します");
    EXPECT_EQ(ids(palette.projectSymbolItems()), QStringList{"psym:empty"});
}

TEST_F(CommandPaletteTest, ProjectSymbolsRankByTheirOwnQueryAndKeepTheRejected)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkpath("Sources/App"));
    // The temporary folder can lie behind a symbolic link, as it does on macOS. The canonical path
    // gives the project root and the symbols' addresses the same spelling, so the files count as
    // inside the project.
    const QString root = QDir(folder.path()).canonicalPath();
    host.openProject = Project{root};
    host.serversStarted = true;
    palette.projectSymbolsLoaded = true;
    palette.projectSymbolsQuery = "Parse";
    palette.query = "something newer"; // the stored answer is ranked by its own query
    const QString longName = "parse" + QString(1100, u'x'); // matches, but scores below -1
    palette.projectSymbols = {
        {"Lexer", SymbolKind::Class, std::nullopt, "file://" + root + "/Sources/App/Lexer.swift", {{2, 4}, {2, 9}}, "s"},
        {longName, SymbolKind::Function, std::nullopt, "file:///elsewhere/lib/Long.swift", {{0, 0}, {0, 1}}, "s"},
        {"Parser", SymbolKind::Struct, "App", "file://" + root + "/Sources/App/Parser%20One.swift", {{10, 2}, {12, 0}}, "s"},
        {"parse", SymbolKind::Method, std::nullopt, "https://example.com/api/parse.html", {{1, 1}, {1, 2}}, "s"},
        {"parseBad", SymbolKind::Variable, std::nullopt, "not a uri at all", {{-1, -1}, {-1, -1}}, "s"},
    };
    const QList<Item> items = palette.projectSymbolItems();
    // Parser, parse and parseBad match alike and keep the order they came in. The very long name
    // matches with a low score and follows them, yet it still precedes Lexer, which does not match
    // at all and is put last instead of being dropped. The ids keep the address undecoded, with
    // %20 in place.
    EXPECT_EQ(ids(items), (QStringList{
                              "psym:file://" + root + "/Sources/App/Parser%20One.swift:10:Parser",
                              "psym:https://example.com/api/parse.html:1:parse",
                              "psym:not a uri at all:-1:parseBad",
                              "psym:file:///elsewhere/lib/Long.swift:0:" + longName,
                              "psym:file://" + root + "/Sources/App/Lexer.swift:2:Lexer",
                          }));
    // For display the address is decoded and shortened to the path within the project, behind the
    // container. A file outside the project shows only its name, and a text that is no address is
    // shown whole.
    EXPECT_EQ(items[0].subtitle, "App · Sources/App/Parser One.swift");
    EXPECT_EQ(items[0].symbol, "cube");
    EXPECT_EQ(items[0].shortcut, "11");
    EXPECT_EQ(items[1].subtitle, "parse.html");
    EXPECT_EQ(items[2].subtitle, "not a uri at all");
    EXPECT_EQ(items[3].subtitle, "Long.swift");

    // Only file addresses can be opened: inside the project by relative path, elsewhere by
    // absolute path. The web address and the unreadable text do nothing. Positions again move from
    // zero-based to one-based, 10:2 to 11 3.
    const QStringList expectedRuns[] = {
        {"openFile Sources/App/Parser One.swift 11 3 -"},
        {},
        {},
        {"openFile /elsewhere/lib/Long.swift 1 1 -"},
        {"openFile Sources/App/Lexer.swift 3 5 -"},
    };
    for (int i = 0; i < 5; ++i) {
        host.log.clear();
        items[i].run();
        EXPECT_EQ(host.log, expectedRuns[i]) << i;
    }

    // With an empty stored query the answer keeps its order.
    palette.projectSymbolsQuery = "";
    EXPECT_EQ(palette.projectSymbolItems().first().title, "Lexer");
}

TEST(CommandPaletteSymbols, IconsAndTintsByKind)
{
    // The last row also holds numbers outside the protocol's range of 1 to 26. A language server
    // can send any integer as a kind, so unknown ones have to end at the general icon.
    const struct {
        QList<SymbolKind> kinds;
        const char* icon;
    } cases[] = {
        {{SymbolKind::Module, SymbolKind::Namespace, SymbolKind::Package}, "shippingbox"},
        {{SymbolKind::Class, SymbolKind::Enum, SymbolKind::Interface, SymbolKind::Struct}, "cube"},
        {{SymbolKind::Method, SymbolKind::Constructor, SymbolKind::Function}, "function"},
        {{SymbolKind::Property, SymbolKind::Field, SymbolKind::Variable, SymbolKind::Constant, SymbolKind::EnumMember},
         "circle.grid.2x1"},
        {{SymbolKind::TypeParameter}, "t.square"},
        {{SymbolKind::File, SymbolKind::String, SymbolKind::Number, SymbolKind::Boolean, SymbolKind::Array,
          SymbolKind::Object, SymbolKind::Key, SymbolKind::Null, SymbolKind::Event, SymbolKind::Operator,
          SymbolKind(0), SymbolKind(-4), SymbolKind(27), SymbolKind(1 << 30)},
         "number"},
    };
    for (const auto& c : cases) {
        for (const SymbolKind kind : c.kinds)
            EXPECT_EQ(CommandPalette::icon(kind), c.icon) << int(kind);
    }

    const QColor cube = CommandPalette::symbolColor("cube").light;
    // The tolerance admits rounding to eight bits per channel, where half a step is 1/510, a
    // little under 0.002.
    EXPECT_NEAR(cube.redF(), 0.6, 0.002);
    EXPECT_NEAR(cube.greenF(), 0.84, 0.002);
    EXPECT_NEAR(cube.blueF(), 0.9, 0.002);
    EXPECT_EQ(CommandPalette::symbolColor("cube").dark, cube);
    EXPECT_EQ(CommandPalette::symbolColor("function").light, Theme::noteColor("blue"));
    EXPECT_EQ(CommandPalette::symbolColor("circle.grid.2x1").dark, Theme::noteColor("yellow"));
    // A module's box and the type parameter's icon have no colour of their own and share the plain
    // text colour with unknown names.
    for (const char* other : {"number", "t.square", "shippingbox", ""})
        EXPECT_EQ(CommandPalette::symbolColor(other), Theme::text2()) << other;
}

TEST(CommandPaletteSections, RawValuesAndLabels)
{
    const struct {
        Section section;
        const char* raw;
    } cases[] = {{Section::ai, "AI"},           {Section::boards, "ボード"}, {Section::files, "ファイル"},
                 {Section::commands, "コマンド"}, {Section::lines, "行"},     {Section::symbols, "記号"}};
    // Labels follow the language and equal the raw values only in Japanese. This test has no
    // fixture, so it has to set the language itself.
    UIText::setLanguage(QStringLiteral("ja"));
    for (const auto& c : cases) {
        EXPECT_EQ(CommandPalette::rawValue(c.section), c.raw);
        EXPECT_EQ(CommandPalette::section(QString::fromUtf8(c.raw)), c.section);
        EXPECT_EQ(CommandPalette::label(c.section), c.raw);
    }
    // Raw values are matched exactly: case and a trailing blank count, and an English heading is
    // not accepted as a raw value.
    for (const char* other : {"ai", "", "AI ", "Files"})
        EXPECT_EQ(CommandPalette::section(QString::fromUtf8(other)), std::nullopt) << other;
}

TEST_F(CommandPaletteTest, HostileQueriesStillGiveLists)
{
    host.tabPath = "a.txt";
    host.editor = editorOf(40);
    host.serversStarted = true;
    // The folder name uses the precomposed é, and each file name holds an emoji joined from two by
    // U+200D, so cutting or comparing by single code units would meet surrogate pairs and joiners.
    for (int i = 0; i < 500; ++i)
        host.files << u"src/\u00e9t\u00e9/"_qs + QString::number(i) + u"\U0001F469\u200D\U0001F4BB.md"_qs;
    palette.symbolsLoaded = true;
    palette.projectSymbolsLoaded = true;
    palette.symbols = {symbol("e\xcc\x81\xc3\xa9"), symbol("main")};
    palette.projectSymbols = {{u"e\u0301"_qs, SymbolKind::Class, std::nullopt, "file:///a/b.c", {}, "s"}};

    QString huge;
    // The mixture puts combining marks, surrogate pairs, line breaks and the separators of the
    // line mode next to each other. U+0130 is included because its lower-case form can be longer
    // than the letter itself, which shifts positions between the two spellings.
    const QStringList pieces{u"e\u0301"_qs, u"\U0001F469\u200D\U0001F4BB"_qs, u"\r\n"_qs, u":"_qs, u"7"_qs,
                             u"\u3000"_qs, u"a"_qs, u"\u0130"_qs};
    for (int i = 0; huge.size() < 100'000; ++i)
        huge += pieces[i % pieces.size()];
    for (const QString& query : {huge, u"\u0301"_qs, u"\U0001F469\u200D"_qs, u"\n"_qs, u"e\u0301"_qs}) {
        palette.query = query;
        // The stored query is the trimmed one, so the project symbols are ranked by the same
        // hostile text as the other lists.
        palette.projectSymbolsQuery = CommandPalette::trimmedQuery(query);
        EXPECT_LE(palette.filteredAll().size(), 60);
        EXPECT_EQ(palette.lineItems().size(), 1);
        EXPECT_LE(palette.symbolItems().size(), 2);
        // The one project symbol remains whether it matches or not, because rejected entries are
        // moved to the end and not removed.
        EXPECT_EQ(palette.projectSymbolItems().size(), 1);
    }
    palette.query = u"e\u0301t"_qs; // the decomposed spelling finds the precomposed folder too
    qsizetype files = 0;
    for (const Item& item : palette.filteredAll())
        files += item.section == Section::files;
    // All 500 paths match, so the list is filled up to its limit with files.
    EXPECT_EQ(files, 60);
}

} // namespace command_palette_tests

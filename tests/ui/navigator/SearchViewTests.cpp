// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/navigator/SearchView.h"

#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/navigator/ProjectSearchModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelReplace.h"
#include "models/project/ProjectModelSupport.h"
#include "models/project/WindowLayout.h"
#include "services/platform/FakeClock.h"
#include "ui/design/HoverName.h"
#include "ui/navigator/SearchResultsView.h"
#include "support/EventWait.h"
#include "ui/design/Spinner.h"

#include <QtCore/QDeadlineTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include <QtGui/QEnterEvent>

#include <gtest/gtest.h>

namespace wexly::search_view_tests {

using ProjectSearch::FileMatches;
using ProjectSearch::Match;
using ProjectSearch::Options;
using Style = ExcerptRun::Style;

// Finds the first occurrence of the word and records it twice: as a column counted from 1 and as a
// range counted from 0. For "x = compute(1)" and "compute", indexOf gives 4, so the column is 5
// and the range is {4, 7}. The word must occur in the line, since a miss would give column 0 and a
// range starting at -1.
Match matchIn(const QString& line, const QString& word, const QString& path = QStringLiteral("a.txt"), int lineNumber = 1)
{
    const qsizetype at = line.indexOf(word);
    return Match{path, lineNumber, int(at) + 1, line, {at, word.size()}};
}

// Runs the model's pending run through to its result.
void runOut(FakeClock& clock, ProjectSearchModel& search)
{
    // The pause is served by the fake clock, so no real time passes before the run becomes due.
    clock.advance(ProjectSearchModel::pauseMs);
    // This deadline is in real time. If it passes, the function returns without failing, and the
    // checks after the call see the unfinished state.
    const QDeadlineTimer deadline(10000);
    while (search.isSearching() && !deadline.hasExpired())
        wexly::test::awaitEvents(10);
    // One more turn of the event loop lets events still queued after the run reach the widgets
    // before the caller looks at them.
    QCoreApplication::processEvents();
}

// Runs each line through the excerpt builder and compares text and style run by run. Without a
// preview there are three runs (before, match, after); with one there are four, as the match is
// struck and the replacement follows it. The outer runs are present even when empty.
TEST(SearchExcerpt, CutsTheLineAtTheMatch)
{
    struct Case {
        const char* line;
        const char* word;
        bool showsReplace;
        const char* replacement;
        bool regex;
        // The expected runs in the order they are drawn.
        QList<ExcerptRun> runs;
    };
    // The cut falls 24 letters before the match. In "0abcdefghijklmnopqrstuvwxyz1234X" 31 letters
    // precede the X, so the first 7 go and an ellipsis takes their place. The next row has exactly
    // 24 and so gets no ellipsis. Leading tabs are dropped in both cases of "result = ".
    const QList<Case> cases{
        {"\t\tresult = compute(total)", "compute", false, "", false,
         {{"result = ", Style::before}, {"compute", Style::match}, {"(total)", Style::after}}},
        {"\t\tresult = compute(total)", "compute", true, "sum", false,
         {{"result = ", Style::before}, {"compute", Style::struck}, {"sum", Style::added}, {"(total)", Style::after}}},
        // The replace row alone shows no preview; the regular expression option does.
        {"x = compute", "compute", true, "", false, {{"x = ", Style::before}, {"compute", Style::match}, {"", Style::after}}},
        {"x = compute", "compute", true, "", true,
         {{"x = ", Style::before}, {"compute", Style::struck}, {"", Style::added}, {"", Style::after}}},
        {"0abcdefghijklmnopqrstuvwxyz1234X", "X", false, "", false,
         {{"…ghijklmnopqrstuvwxyz1234", Style::before}, {"X", Style::match}, {"", Style::after}}},
        {"ghijklmnopqrstuvwxyz1234X", "X", false, "", false,
         {{"ghijklmnopqrstuvwxyz1234", Style::before}, {"X", Style::match}, {"", Style::after}}},
        {"X at the start", "X", false, "", false, {{"", Style::before}, {"X", Style::match}, {" at the start", Style::after}}},
        // An ideographic space stays; tabs and controls inside go, and so do direction marks.
        {"\u3000 foo", "foo", false, "", false, {{"\u3000 ", Style::before}, {"foo", Style::match}, {"", Style::after}}},
        {"a\tb\u202Ec\u0007 foo\u202Dz", "foo", false, "", false,
         {{"abc ", Style::before}, {"foo", Style::match}, {"z", Style::after}}},
        // Letters as the person sees them: an emoji is one of the 24.
        {"🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂X", "X", false, "", false,
         {{"…🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂🙂", Style::before}, {"X", Style::match}, {"", Style::after}}},
    };
    for (const Case& c : cases) {
        // A new model for each case keeps options from carrying over. No run is scheduled on it,
        // so its folder is not searched; the model only supplies the query, options and
        // replacement.
        ProjectSearchModel search(QStringLiteral("/nowhere"));
        search.setQuery(QString::fromUtf8(c.word));
        search.setOptions(Options{false, false, c.regex});
        search.setShowsReplace(c.showsReplace);
        search.setReplacement(QString::fromUtf8(c.replacement));
        const QList<ExcerptRun> runs =
            SearchResultsView::highlighted(matchIn(QString::fromUtf8(c.line), QString::fromUtf8(c.word)), search);
        // The loop below indexes both lists by the same i, so the sizes must agree before it
        // starts.
        ASSERT_EQ(runs.size(), c.runs.size()) << c.line;
        for (qsizetype i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, QString(c.runs[i].text)) << c.line << " run " << i;
            EXPECT_EQ(runs[i].style, c.runs[i].style) << c.line << " run " << i;
        }
    }
}

// The pattern (\w+)= matches "size=" in "let size=3" and its first group holds "size", so "$1 is"
// becomes "size is". The expansion has to come from the row's own text, because the model holds
// only the pattern.
TEST(SearchExcerpt, ARegexPreviewExpandsEachRowsOwnGroups)
{
    ProjectSearchModel search(QStringLiteral("/nowhere"));
    search.setQuery(QStringLiteral("(\\w+)="));
    search.setOptions(Options{false, false, true});
    search.setShowsReplace(true);
    search.setReplacement(QStringLiteral("$1 is"));
    const QList<ExcerptRun> runs = SearchResultsView::highlighted(matchIn(QStringLiteral("let size=3"), QStringLiteral("size=")), search);
    // Before, struck, added and after make four runs; index 2 below is the added one.
    ASSERT_EQ(runs.size(), 4);
    EXPECT_EQ(runs[2].text, QStringLiteral("size is"));
}

// Shows a SearchView in a real window over a project from the base fixture, with the file search
// swapped for a canned routine and time under a fake clock. Tests type into the view, call runOut
// to finish the pending run, and then read the view, the model or the tabs.
class SearchViewTest : public project_test::ProjectFixture {
protected:
    void SetUp() override
    {
        // The base must be set up before make() is asked for a project.
        ProjectFixture::SetUp();
        handle = &make();
        // The lambda reads routineResult when a search runs, not when it is installed, so a test
        // can set it after SetUp. The empty check matters because calling an empty std::function
        // throws.
        search().setRoutine([this](const QString& query, const Options&, const QString&, const QHash<QString, QString>&,
                                   const ProjectSearch::Cancelled&) {
            return routineResult ? routineResult(query) : ProjectSearch::Result{};
        });
        handle->layout().setNavigatorMode(NavigatorMode::search);
        view = new SearchView(search(), handle->tabs(), handle->layout(), &window);
        // Collects what the view asks to have replaced instead of changing anything. A test that
        // builds its own view has to set this again if it needs it.
        view->replaceMatches = [this](const QList<Match>& matches) { replaced.append(matches); };
        // No layout ties the view to the window here, so both get the same size by hand.
        window.resize(280, 600);
        view->resize(280, 600);
        window.show();
        // Keyboard focus is only reported in the active window, and the tests check hasFocus.
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The view was built on the project's model, tabs and layout, so it goes before the base
        // tears down. Deleting it also takes it off the window's children, so the window does not
        // delete it a second time.
        delete view;
        ProjectFixture::TearDown();
    }
    // Goes through handle on each call, so it follows a test that points handle at another
    // project.
    ProjectSearchModel& search() const { return handle->root().search(); }

    // Must stay declared ahead of scope, which is built on it and is destroyed first.
    FakeClock clock;
    SharedClockScope scope{clock};
    // Points at the project the base fixture handed out; this class does not delete it.
    project_test::ProjectHandle* handle = nullptr;
    QWidget window;
    // Tests may delete this and store a new view; TearDown deletes whichever one is current.
    SearchView* view = nullptr;
    std::function<ProjectSearch::Result(const QString&)> routineResult;
    QList<Match> replaced;
};

// Types one query after another into the same field and checks the status line both while a run is
// pending and after it ends.
TEST_F(SearchViewTest, TheStatusLine)
{
    EXPECT_EQ(view->status()->isVisible(), false);
    routineResult = [](const QString& query) {
        ProjectSearch::Result result;
        if (query == u"many") {
            // Eleven files hold one match each, while the total is set to 2090 on its own. The
            // expected "2090 件 / 11 ファイル+" therefore shows that the count comes from the total,
            // the file number from the list and the plus from the truncated flag.
            for (int f = 0; f < 11; ++f) {
                const Match match = matchIn(QStringLiteral("many"), QStringLiteral("many"), QStringLiteral("f%1.txt").arg(f));
                result.files.append(FileMatches{match.path, {match}});
            }
            result.total = 2090;
            result.truncated = true;
        }
        return result;
    };
    struct Case {
        const char* query;
        bool regex;
        const char* status;
    };
    // Only "many" gets files from the routine; "m" and "zz" give an empty result and read "なし".
    // The empty query shows no status at all.
    const Case cases[] = {{"many", false, "2090 件 / 11 ファイル+"}, {"m", false, "なし"}, {"zz", false, "なし"}, {"", false, ""}};
    for (const Case& c : cases) {
        // Selecting everything first makes the typed text replace the previous query; for the
        // empty case Backspace then removes the selection.
        QTest::keyClick(view->field(), Qt::Key_A, Qt::ControlModifier);
        if (*c.query)
            QTest::keyClicks(view->field(), QString::fromUtf8(c.query));
        else
            QTest::keyClick(view->field(), Qt::Key_Backspace);
        EXPECT_EQ(search().query(), QString::fromUtf8(c.query));
        // Checked only when typing has left a run waiting, since runOut has not yet moved the
        // clock.
        if (search().isSearching()) {
            // A progress indicator stands in for the counts while the run is pending.
            EXPECT_FALSE(SearchView::statusText(search(), true).has_value());
            const Spinner* busy = view->findChild<Spinner*>(QStringLiteral("navigator.search.busy"));
            // Stops here if the spinner is not found, because the next lines dereference it.
            ASSERT_TRUE(busy);
            EXPECT_TRUE(busy->isVisible());
            EXPECT_TRUE(busy->isTurning());
            EXPECT_FALSE(view->status()->isVisible());
        }
        runOut(clock, search());
        EXPECT_EQ(view->status()->text(), QString::fromUtf8(c.status)) << c.query;
        EXPECT_EQ(view->status()->isVisible(), *c.status != 0) << c.query;
    }
    // The query goes straight to the model instead of through the field, and schedule asks for the
    // run.
    search().setQuery(QStringLiteral("zz"));
    search().schedule();
    runOut(clock, search());
    // With false as the second argument an empty result reads "ファイルの中はなし", where the view itself
    // showed the shorter "なし" above.
    EXPECT_EQ(SearchView::statusText(search(), false), QStringLiteral("ファイルの中はなし"));
}

TEST_F(SearchViewTest, ReturnOnAResultOpensItsFileAtTheMatchAndEscapeGoesBackToTheTree)
{
    // The columns follow from the lines: "compute" is at index 4 in "x = compute(1)", giving 3:5,
    // and at index 6 in "  y = compute(2)", giving 9:7. The two files make five rows, each file
    // row followed by its matches.
    routineResult = [](const QString&) {
        const Match first = matchIn(QStringLiteral("x = compute(1)"), QStringLiteral("compute"), QStringLiteral("src/a.py"), 3);
        const Match second = matchIn(QStringLiteral("  y = compute(2)"), QStringLiteral("compute"), QStringLiteral("src/a.py"), 9);
        const Match other = matchIn(QStringLiteral("compute"), QStringLiteral("compute"), QStringLiteral("b.py"), 1);
        return ProjectSearch::Result{{FileMatches{QStringLiteral("b.py"), {other}}, FileMatches{QStringLiteral("src/a.py"), {first, second}}},
                                     3, false};
    };
    EXPECT_TRUE(view->field()->hasFocus());
    QTest::keyClicks(view->field(), QStringLiteral("compute"));
    runOut(clock, search());
    EXPECT_EQ(view->status()->text(), QStringLiteral("3 件 / 2 ファイル"));
    SearchResultsView* results = view->results();
    // Match rows are named path:line:column, the same form as the id checked further down.
    EXPECT_EQ(results->rowNames(), (QStringList{"file b.py", "match b.py:1:1", "file src/a.py", "match src/a.py:3:5",
                                                "match src/a.py:9:7"}));
    // Down leaves the field for the first match; Down again and Return open the next one.
    QTest::keyClick(view->field(), Qt::Key_Down);
    EXPECT_TRUE(results->hasFocus());
    // File rows are stops too. From b.py:1:1 the first Down lands on "file src/a.py" and the
    // second on src/a.py:3:5, which Return then opens.
    QTest::keyClick(results, Qt::Key_Down);
    QTest::keyClick(results, Qt::Key_Down);
    QTest::keyClick(results, Qt::Key_Return);
    ASSERT_EQ(handle->tabs().activeTabPath(), QStringLiteral("src/a.py"));
    const std::optional<EditorTab> tab = handle->tabs().activeTab();
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->pendingLine, 3);
    EXPECT_EQ(tab->pendingColumn, 5);
    EXPECT_EQ(tab->pendingLength, 7);
    // The optional has to hold a value before the next line reads its id.
    ASSERT_TRUE(search().selected());
    EXPECT_EQ(search().selected()->id(), QStringLiteral("src/a.py:3:5"));

    // A click on a file row folds it; its row stays and a new run keeps it folded.
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->rowRect(QStringLiteral("file src/a.py"))->center());
    EXPECT_EQ(results->rowNames(), (QStringList{"file b.py", "match b.py:1:1", "file src/a.py"}));
    search().schedule();
    runOut(clock, search());
    EXPECT_EQ(results->rowNames().size(), 3);
    // A second click unfolds the file, and its two matches bring the rows from 3 back to 5.
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->rowRect(QStringLiteral("file src/a.py"))->center());
    EXPECT_EQ(results->rowNames().size(), 5);
    // A click on a match row opens it too.
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->rowRect(QStringLiteral("match b.py:1:1"))->center());
    EXPECT_EQ(handle->tabs().activeTabPath(), QStringLiteral("b.py"));

    // The clicks were on the results, so the field needs the focus again before it is sent Escape.
    view->field()->setFocus();
    QTest::keyClick(view->field(), Qt::Key_Escape);
    EXPECT_EQ(handle->layout().navigatorMode(), NavigatorMode::tree);
    // Escape in the tree's mode is still taken by the field.
    QTest::keyClick(view->field(), Qt::Key_Escape);
    EXPECT_EQ(handle->layout().navigatorMode(), NavigatorMode::tree);
}

// Follows the option buttons, the replace row, the hover name and the clear button through one
// view, so each part starts from the state the one before left.
TEST_F(SearchViewTest, TogglesAndTheReplaceRow)
{
    // The routine holds this by reference, so runs have to be finished with runOut before the test
    // returns.
    int runs = 0;
    routineResult = [&runs](const QString&) {
        ++runs;
        return ProjectSearch::Result{};
    };
    QTest::keyClicks(view->field(), QStringLiteral("ab"));
    runOut(clock, search());
    // Drops the runs caused by typing, so that only those caused by the toggles are counted.
    runs = 0;
    // Two toggles in quick succession start one run with the same query.
    QTest::mouseClick(view->optionButton(0), Qt::LeftButton);
    // The fake clock does not move between the two clicks, so both fall within one pause. Buttons
    // 0 and 2 set the first and third fields of Options.
    QTest::mouseClick(view->optionButton(2), Qt::LeftButton);
    EXPECT_EQ(search().options(), (Options{true, false, true}));
    EXPECT_TRUE(view->optionButton(0)->isChecked());
    runOut(clock, search());
    EXPECT_EQ(runs, 1);

    EXPECT_FALSE(view->replaceRow()->isVisible());
    QTest::mouseClick(view->findChild<QToolButton*>(QStringLiteral("navigator.search.replaceToggle")), Qt::LeftButton);
    EXPECT_TRUE(search().showsReplace());
    EXPECT_TRUE(view->replaceRow()->isVisible());
    // The routine returns no matches, so there is nothing to replace and the tip counts 0 places.
    EXPECT_FALSE(view->replaceAllButton()->isEnabled());
    EXPECT_EQ(view->replaceAllButton()->toolTip(), QStringLiteral("すべて置換（0 か所。未保存のまま変える）"));
    // The replace toggle's name shows clear of the search field beside it.
    // Below the title row and the page switcher, as in the window.
    window.resize(view->width(), view->height() + 60);
    view->move(0, 60);
    QApplication::processEvents();
    auto* toggle = view->findChild<QToolButton*>(QStringLiteral("navigator.search.replaceToggle"));
    EXPECT_TRUE(toggle->toolTip().isEmpty()) << "a tip under the pointer would cover the field";
    const QPointF centre = QRectF(toggle->rect()).center();
    // Hovering is played by a hand-made event that needs the same point in toggle, window and
    // screen coordinates. The name appears only after its delay, which the fake clock then
    // supplies.
    QEnterEvent entered(centre, toggle->mapTo(toggle->window(), centre), toggle->mapToGlobal(centre));
    QApplication::sendEvent(toggle, &entered);
    clock.advance(HoverName::showDelayMs);
    HoverName* name = HoverName::of(toggle);
    // Both the name and its card must exist before their geometry is read.
    ASSERT_TRUE(name && name->card());
    EXPECT_EQ(name->effectiveEdge(), HoverName::Edge::top);
    // The card window keeps 12 points around the card for its shadow.
    const QRect card = name->card()->geometry().marginsRemoved(QMargins(12, 12, 12, 12));
    // The card is compared in screen coordinates, so the field's rectangle is mapped there as
    // well.
    EXPECT_FALSE(card.intersects(QRect(view->field()->mapToGlobal(QPoint()), view->field()->size())));
    EXPECT_LE(card.bottom(), toggle->mapToGlobal(QPoint()).y());
    // Ends the hover by hand, to match the hand-made enter, before the test goes on typing.
    QEvent left(QEvent::Leave);
    QApplication::sendEvent(toggle, &left);
    QTest::keyClicks(view->replaceField(), QStringLiteral("sum"));
    EXPECT_EQ(search().replacement(), QStringLiteral("sum"));
    // Return in the replace field replaces all, which with no matches replaces nothing.
    QTest::keyClick(view->replaceField(), Qt::Key_Return);
    EXPECT_TRUE(replaced.isEmpty());
    QTest::mouseClick(view->findChild<QToolButton*>(QStringLiteral("navigator.search.replaceToggle")), Qt::LeftButton);
    EXPECT_FALSE(view->replaceRow()->isVisible());

    // The clear button empties the query and the results.
    QTest::mouseClick(view->findChild<QToolButton*>(QStringLiteral("navigator.search.clear")), Qt::LeftButton);
    EXPECT_TRUE(search().query().isEmpty());
    EXPECT_TRUE(view->field()->text().isEmpty());
    EXPECT_FALSE(search().isSearching());
}

// Makes a node with a fresh id and at most one text property. A null key leaves the properties
// empty, for a caller that wants to insert a value that is not a string.
BoardNode boardItem(NodeKind kind, const char* key, const QString& value)
{
    BoardNode node;
    node.id = QUuid::createUuid();
    node.kind = kind;
    if (key)
        node.props.insert(QString::fromLatin1(key), value);
    return node;
}

// Makes a comment thread with one message per text, in the given order. It counts as open unless
// resolved is true, in which case the resolution is filled in.
BoardComment thread(const QStringList& texts, bool resolved = false)
{
    BoardComment comment;
    comment.id = QUuid::createUuid();
    for (const QString& text : texts)
        comment.messages.append(BoardComment::Message{QUuid::createUuid(), Author{}, text, Date{}});
    if (resolved)
        comment.resolved = BoardComment::Resolution{Author{}, Date{}};
    return comment;
}

// Checks which text of each kind of node is searched, how the options affect that, and the order
// of the hits: nodes in board order, then threads.
TEST(SearchBoardHits, WhatIsFoundOnTheBoardAndHowItIsListed)
{
    Board board;
    const BoardNode note = boardItem(NodeKind::note, "text", "Payment flow\nsecond line");
    // A note is found by its text and a frame by its title. This note and the frame below with
    // only a text therefore stay out of every expected list.
    const BoardNode noteTitled = boardItem(NodeKind::note, "title", "Payment only in the title");
    const BoardNode frame = boardItem(NodeKind::frame, "title", "The payments frame");
    BoardNode frameText = boardItem(NodeKind::frame, "text", "payment in a frame's text");
    const BoardNode table = boardItem(NodeKind::table, "text", "payment table");
    BoardNode number = boardItem(NodeKind::note, nullptr, QString());
    // Puts a number where text is expected, so each search has to get past a property that is not
    // a string.
    number.props.insert(QStringLiteral("text"), 42.0);
    const BoardNode shape = boardItem(NodeKind::shape, "text", "PAYMENTS");
    const BoardNode chart = boardItem(NodeKind::chart, "text", "payment chart");
    for (const BoardNode& node : {note, noteTitled, frame, frameText, table, number, shape, chart})
        board.nodes.append(node);
    // Three of the four messages hit, yet the thread gives one hit, showing the first of them:
    // "the payment date".
    const BoardComment many = thread({"nothing", "the payment date", "payment again", "and payment"});
    // A resolved thread is still found.
    const BoardComment resolved = thread({"payment done"}, true);
    board.comments = {thread({"unrelated"}), many, resolved};

    // Reduces hits to their ids and keeps the order, so the comparison covers order as well as
    // content.
    const auto ids = [](const QList<SearchView::BoardHit>& hits) {
        QList<QUuid> out;
        for (const SearchView::BoardHit& hit : hits)
            out.append(hit.id);
        return out;
    };
    const QList<QUuid> byDefault{note.id, frame.id, table.id, shape.id, chart.id, many.id, resolved.id};
    // Spaces around the query are ignored, including the ideographic one, and a blank query finds
    // nothing. Matching case leaves only the note that has "Payment" in its text. The second
    // option does not narrow the board's hits, and the third turns them off. "frame's" occurs only
    // in a frame's text, which is not searched.
    const struct {
        const char* query;
        ProjectSearch::Options options;
        QList<QUuid> found;
    } rows[] = {
        {"payment", {}, byDefault},
        {" \tpayment\u3000", {}, byDefault},
        {"Payment", {true, false, false}, {note.id}},
        {"pay", {false, true, false}, byDefault},
        {"payment", {false, false, true}, {}},
        {"   ", {}, {}},
        {"", {}, {}},
        {"frame's", {}, {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ids(SearchView::boardHits(board, QString::fromUtf8(row.query), row.options)), row.found) << row.query;

    const QList<SearchView::BoardHit> hits = SearchView::boardHits(board, "payment", {});
    // Five nodes and two threads; the indexes below rely on it.
    ASSERT_EQ(hits.size(), 7);
    // The hit keeps the whole text with its line break; joining it into one line is left to the
    // row.
    EXPECT_EQ(hits[0], (SearchView::BoardHit{note.id, "note.text", "Payment flow\nsecond line", false}));
    EXPECT_EQ(hits[1].symbol, "rectangle.dashed");
    EXPECT_EQ(hits[2].symbol, "tablecells");
    EXPECT_EQ(hits[3].symbol, "square.on.circle");
    EXPECT_EQ(hits[4].symbol, "square");
    EXPECT_EQ(hits[5], (SearchView::BoardHit{many.id, "bubble.left", "the payment date", true}));

    // 25 nodes and 10 threads: the nodes and the first five threads.
    Board crowded;
    QList<QUuid> expected;
    for (int i = 0; i < 25; ++i) {
        crowded.nodes.append(boardItem(NodeKind::note, "text", "hit"));
        expected.append(crowded.nodes.at(i).id);
    }
    for (int i = 0; i < 10; ++i) {
        crowded.comments.append(thread({"hit"}));
        // The 25 nodes leave 30 - 25 = 5 rows for threads.
        if (i < 5)
            expected.append(crowded.comments.last().id);
    }
    EXPECT_EQ(ids(SearchView::boardHits(crowded, "hit", {})), expected);
}

// A board of 1,000 threads of 100 messages each: one row per thread from its first hitting
// message, thread order, and at most 30 rows however many messages hit.
TEST(SearchBoardHits, AThousandThreadsOfAHundredMessagesGiveOneRowPerThread)
{
    Board board;
    // Contains "plan" but none of the other queries, so it appears only in the last check.
    board.nodes.append(boardItem(NodeKind::note, "text", "a note about the plan"));
    for (int t = 0; t < 1000; ++t) {
        QStringList texts;
        for (int m = 0; m < 100; ++m) {
            QString text = QStringLiteral("返信 %1-%2 plan").arg(t).arg(m);
            // Only the last message of the last ten threads has this word, so finding it means
            // reading each thread to its end.
            if (m == 99 && t >= 990)
                text += QStringLiteral(" Rare");
            // Messages 50 to 99 of this thread hit, and the row must show number 50.
            if (m >= 50 && t == 500)
                text += QStringLiteral(" midway");
            if (m == 3 && t == 7)
                text += QStringLiteral(" \u212Aelvin"); // the Kelvin sign folds to "k"
            texts.append(text);
        }
        // Every third thread is resolved, mixed in with the open ones, which must not change the
        // order or the count.
        board.comments.append(thread(texts, t % 3 == 0));
    }
    // The end is left out: (990, 1000) gives ten threads and (7, 8) gives one.
    const auto threadIDs = [&](int from, int to) {
        QList<QUuid> out;
        for (int t = from; t < to; ++t)
            out.append(board.comments[t].id);
        return out;
    };
    // "返信" is in all 100,000 messages and gives threads 0 to 29. Lower-case "rare" finds "Rare"
    // only while case is ignored, and "KELVIN" reaches the text written with the Kelvin sign
    // through case folding.
    const struct {
        const char* query;
        ProjectSearch::Options options;
        QList<QUuid> found;
        QString firstText;
    } rows[] = {
        {"rare", {}, threadIDs(990, 1000), QStringLiteral("返信 990-99 plan Rare")},
        {"rare", {true, false, false}, {}, {}},
        {"midway", {}, threadIDs(500, 501), QStringLiteral("返信 500-50 plan midway")},
        {"返信", {}, threadIDs(0, 30), QStringLiteral("返信 0-0 plan")},
        {"nowhere", {}, {}, {}},
        {"KELVIN", {}, threadIDs(7, 8), QStringLiteral("返信 7-3 plan \u212Aelvin")},
        {"MidWay", {}, threadIDs(500, 501), QStringLiteral("返信 500-50 plan midway")},
        {"MidWay", {true, false, false}, {}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.query);
        const QList<SearchView::BoardHit> hits = SearchView::boardHits(board, QString::fromUtf8(row.query), row.options);
        QList<QUuid> ids;
        for (const SearchView::BoardHit& hit : hits) {
            EXPECT_TRUE(hit.isComment);
            ids.append(hit.id);
        }
        EXPECT_EQ(ids, row.found);
        // An empty list has no first element to read.
        if (!hits.isEmpty()) {
            EXPECT_EQ(hits.first().text, row.firstText);
        }
    }
    // The note comes first and takes one of the 30 rows.
    const QList<SearchView::BoardHit> plan = SearchView::boardHits(board, QStringLiteral("plan"), {});
    ASSERT_EQ(plan.size(), 30);
    EXPECT_FALSE(plan.first().isComment);
    // One note and threads 0 to 28 make up the 30 rows.
    EXPECT_EQ(plan.last().id, board.comments[28].id);
}

// Uses a loaded project with a board and a view that is given the boards, which the view from
// SetUp is not.
TEST_F(SearchViewTest, TheBoardSectionListsTheShownBoardsHitsAndARowSelectsItsNode)
{
    // The view from SetUp belongs to the earlier project, so it goes before handle is moved to the
    // new one.
    delete view;
    handle = &loaded();
    // The routine from SetUp was installed on the other project's model, so this one needs its
    // own.
    search().setRoutine([](const QString&, const Options&, const QString&, const QHash<QString, QString>&,
                           const ProjectSearch::Cancelled&) { return ProjectSearch::Result{}; });
    BoardModel* boardModel = handle->boards().boardModel();
    ASSERT_TRUE(boardModel);
    BoardNode note = boardItem(NodeKind::note, "text", "two\nlines of compute");
    note.frame = Rect{0, 0, 200, 100};
    boardModel->act({BoardCommand::create(note)}, QStringLiteral("置く"));
    const Board& board = boardModel->board();
    view = new SearchView(search(), handle->tabs(), handle->layout(), &window, &handle->boards());
    view->resize(280, 600);
    // A child added to a window that is already showing stays hidden until it is shown itself.
    view->show();
    EXPECT_TRUE(view->boardSection()->isHidden());
    QTest::keyClicks(view->field(), QStringLiteral("compute"));
    // The clock has not moved since typing, so the board's hits do not wait for the file search.
    ASSERT_EQ(view->shownBoardHits().size(), 1) << "before the file search's pause";
    EXPECT_FALSE(view->boardSection()->isHidden());
    EXPECT_EQ(view->findChild<QLabel*>("navigator.search.boardTitle")->text(), "ボード「" + board.name + "」の中");
    EXPECT_EQ(view->findChild<QLabel*>("navigator.search.boardCount")->text(), "1");
    runOut(clock, search());
    // The files gave nothing but the board has a hit, so the status speaks of the files only.
    EXPECT_EQ(view->status()->text(), "ファイルの中はなし");
    auto* row = view->findChild<QAbstractButton*>("navigator.search.boardHit");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(), "two lines of compute");
    // Leaves the board first, so that the switch back can only come from the click on the row.
    handle->layout().setSurface(Surface::editor);
    row->click();
    EXPECT_EQ(handle->layout().surface(), Surface::board);
    EXPECT_EQ(boardModel->selection(), (QList<QUuid>{note.id}));

    // A node gone from the board is no longer a hit.
    boardModel->act({BoardCommand::delete_({note.id})}, QStringLiteral("消す"));
    EXPECT_TRUE(view->shownBoardHits().isEmpty());
    EXPECT_TRUE(view->boardSection()->isHidden());
}

// Feeds very long and awkward text through the board section, the excerpts and the search
// functions, and checks that what is shown stays short and on one line.
TEST_F(SearchViewTest, BadBoardInputIsShownBoundedAndAsPlainText)
{
    delete view;
    handle = &loaded();
    BoardModel* boardModel = handle->boards().boardModel();
    ASSERT_TRUE(boardModel);
    // A note of a megabyte holding the query at its end, and a board name of 2,000 letters
    // with a line break and a mark that reorders text.
    QString huge(1 << 20, u'x');
    huge += QStringLiteral("\u202Ecompute");
    BoardNode note = boardItem(NodeKind::note, "text", huge);
    note.frame = Rect{0, 0, 200, 100};
    boardModel->act({BoardCommand::create(note)}, QStringLiteral("置く"));
    const QString name = QString(2000, u'名') + QStringLiteral("\n\u202Eend");
    handle->boards().renameBoard(boardModel->board().id, name);
    // Waits for the new name to arrive and asks for the board model again on each try, checking it
    // for null. Any length over 100 is accepted, so a shortened name would do as well.
    ASSERT_TRUE(project_test::waitFor([&] { return handle->boards().boardModel() && handle->boards().boardModel()->board().name.size() > 100; }));
    view = new SearchView(search(), handle->tabs(), handle->layout(), &window, &handle->boards());
    // No run is scheduled; setting the query is enough for the board's hits.
    search().setQuery(QStringLiteral("compute"));
    ASSERT_EQ(view->shownBoardHits().size(), 1);
    const QString title = view->findChild<QLabel*>("navigator.search.boardTitle")->text();
    EXPECT_FALSE(title.contains(QChar(0x202E)));
    EXPECT_FALSE(title.contains(u'\n'));
    auto* row = view->findChild<QAbstractButton*>("navigator.search.boardHit");
    ASSERT_TRUE(row);
    // The row's text is held to 400 letters although the note has over a million.
    EXPECT_LE(row->text().size(), 400);
    EXPECT_FALSE(row->text().contains(QChar(0x202E)));

    // 2,000 matches on one line of 100,000 letters: each excerpt keeps 24 letters before its match.
    QString line;
    for (int i = 0; i < 2000; ++i)
        line += QString(49, u'a') + u'b';
    // A "b" ends each block of 50 letters. The three positions are the first, the 1,001st and the
    // last, 50 * 1999 + 49 = 99,999, which is also the end of the line.
    for (int at : {49, 50 * 1000 + 49, 50 * 1999 + 49}) {
        const QList<ExcerptRun> runs = SearchResultsView::highlighted(Match{"a.txt", 1, at + 1, line, {at, 1}});
        // 25 is the ellipsis plus 24 letters; all three positions are beyond 24, so each excerpt
        // is cut.
        EXPECT_EQ(runs[0].text.size(), at > 24 ? 25 : at) << at;
        EXPECT_EQ(runs[1].text, "b");
    }

    // A query of 64 KiB, literal and as a pattern, finds nothing and shows no board section; a
    // replacement of a megabyte is used whole.
    const QString longQuery(64 * 1024, u'q');
    for (const Options& options : {Options{}, Options{false, false, true}}) {
        EXPECT_TRUE(ProjectSearch::search(longQuery, options, root, {}).files.isEmpty());
        EXPECT_TRUE(SearchView::boardHits(boardModel->board(), longQuery, options).isEmpty());
    }
    const QString replacement(1 << 20, u'r');
    EXPECT_EQ(ProjectSearch::replacementText(matchIn("size=1", "size"), "size", {}, replacement), replacement);
}

// Replace all over many files: the button returns at once and the band shows how far the
// replace is while the window keeps answering; the files become tabs in one step at the end,
// and the first changed file is shown. The band's stop keeps what was done.
TEST_F(SearchViewTest, ReplaceAllOfManyFilesGoesOnInSlicesWithABandAndAStopAndEndsOnTheFirstChangedFile)
{
    ProjectModel& model = handle->root();
    // Writes files of 40 lines with the token on one line, so matches and files are equal in
    // number. The padded names, f000.txt to f399.txt, sort in number order. A failed ASSERT in
    // here leaves only the lambda, not the test.
    const auto writeFiles = [this](int count) {
        for (int f = 0; f < count; ++f) {
            QFile file(QDir(root).filePath(QStringLiteral("f%1.txt").arg(f, 3, 10, QLatin1Char('0'))));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            for (int line = 0; line < 40; ++line)
                file.write(line == 20 ? "value = TOKEN_a * 2\n" : "other = values[index] + offset\n");
        }
    };
    writeFiles(400);
    // Runs the real search over the files on disk in place of a canned result.
    routineResult = [this](const QString& query) { return ProjectSearch::search(query, Options{true, false, false}, root, {}); };
    // Replaces the fixture's collector with the real replace, working on the project's model.
    view->replaceMatches = [&model](const QList<Match>& matches) { wexly::replaceMatches(model, matches); };
    search().setShowsReplace(true);
    search().setOptions(Options{true, false, false});
    search().setQuery(QStringLiteral("TOKEN_"));
    search().setReplacement(QStringLiteral("T_"));
    search().schedule();
    runOut(clock, search());
    ASSERT_EQ(search().results().size(), 400);
    QCoreApplication::processEvents();

    int tabSteps = 0;
    // Counts how often the tab list changes, to show that 400 files arrive as one step and not one
    // by one.
    QObject::connect(&handle->tabs(), &EditorTabs::tabsChanged, view, [&tabSteps] { ++tabSteps; });
    QTest::mouseClick(view->replaceAllButton(), Qt::LeftButton);
    // Back from the click with the replace under way.
    ASSERT_TRUE(search().replaceProgress().has_value());
    EXPECT_TRUE(view->replaceProgressRow()->isVisible());
    EXPECT_TRUE(view->replaceProgressText()->text().startsWith(QStringLiteral("置き換えています… ")));
    EXPECT_TRUE(view->replaceProgressText()->text().endsWith(QStringLiteral(" / 400 ファイル")));
    // Fewer than 400 done means that control came back before the replace ended, and the empty tab
    // list shows that no file becomes a tab before then.
    EXPECT_LT(search().replaceProgress()->done, 400);
    EXPECT_TRUE(handle->tabs().list().isEmpty());
    EXPECT_FALSE(view->replaceAllButton()->isEnabled());
    // The slices need the event loop to turn, which waitFor provides, for up to a minute of real
    // time.
    ASSERT_TRUE(project_test::waitFor([&] { return !search().replaceProgress(); }, 60000));
    EXPECT_FALSE(view->replaceProgressRow()->isVisible());
    EXPECT_EQ(tabSteps, 1);
    EXPECT_EQ(handle->tabs().list().size(), 400);
    EXPECT_EQ(handle->tabs().dirtyTabs().size(), 400);
    EXPECT_EQ(handle->tabs().activeTabPath(), QStringLiteral("f000.txt"));
    EXPECT_EQ(handle->layout().surface(), Surface::editor);
    // Index 20 is the line that held "TOKEN_a"; only the matched "TOKEN_" is replaced, leaving
    // "T_a".
    EXPECT_EQ(handle->tabs().buffers().value(QStringLiteral("f399.txt")).split(u'\n').value(20), QStringLiteral("value = T_a * 2"));
    EXPECT_EQ(handle->tabs().editorNotice(),
              QStringLiteral("400 か所を置き換えました（400 ファイル、未保存。Ctrl+Alt+S ですべて保存、開いている本文は Ctrl+Z で戻せます）"));

    // Stopped after its first slice: what was done stays, and the rest is left as it was.
    const QList<EditorTab> replaced = handle->tabs().list();
    // The edits were never saved, so reverting drops them and the files on disk still hold the
    // token. That is why the next search finds 400 files again.
    for (const EditorTab& tab : replaced)
        handle->tabs().revertFile(tab.path);
    for (const EditorTab& tab : replaced)
        handle->tabs().closeTab(tab.path);
    ASSERT_TRUE(handle->tabs().list().isEmpty());
    search().setReplacement(QStringLiteral("U_"));
    search().schedule();
    runOut(clock, search());
    ASSERT_EQ(search().results().size(), 400);
    QTest::mouseClick(view->replaceAllButton(), Qt::LeftButton);
    ASSERT_TRUE(search().replaceProgress().has_value());
    // Clicked straight after the replace starts, with no wait in between, so most of the files are
    // still to come.
    QTest::mouseClick(view->replaceStopButton(), Qt::LeftButton);
    ASSERT_TRUE(project_test::waitFor([&] { return !search().replaceProgress(); }, 60000));
    const qsizetype changed = handle->tabs().dirtyTabs().size();
    // The first slice has already changed something, and the stop keeps the count below 400. The
    // exact number depends on how far a slice gets, so only the bounds are checked.
    EXPECT_GT(changed, 0);
    EXPECT_LT(changed, 400);
    // The last file in order is one the stopped replace did not reach.
    EXPECT_FALSE(handle->tabs().buffers().contains(QStringLiteral("f399.txt")));
    EXPECT_TRUE(handle->tabs().editorNotice()->endsWith(QStringLiteral("。残りは止めました")));
}

} // namespace wexly::search_view_tests

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/navigator/LocationsView.h"

#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "models/project/WindowLayout.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <limits>

namespace wexly::locations_view_tests {

using Style = ExcerptRun::Style;

// Builds a diagnostic with an empty range, its end equal to its start, since the tests here look
// at severity, start and message. Line and character count from zero, as the language server
// protocol does; an empty severity stands for a server that sent none.
LSPDiagnostic diagnostic(std::optional<int> severity, qint64 line, qint64 character, const QString& message)
{
    LSPDiagnostic d;
    d.severity = severity;
    d.range.start = LSPPosition{line, character};
    d.range.end = d.range.start;
    d.message = message;
    return d;
}

// The keys are absolute paths, plus one untitled name that is no file path and comes through
// unchanged. The expected order is not plain string order: file2 precedes file10 because digits
// compare as numbers, and the folder a precedes B.ts, which code point order would put first. A
// file with an empty list gets no group.
TEST(ProblemsList, GroupsInTheFileBrowsersOrderAndSortsBySeverityThenLine)
{
    const Project project{QStringLiteral("/work/p")};
    QHash<QString, QList<LSPDiagnostic>> diagnostics;
    diagnostics.insert("/work/p/a/file10.ts", {diagnostic(1, 0, 0, "ten")});
    diagnostics.insert("/work/p/a/file2.ts",
                       {diagnostic(std::nullopt, 1, 0, "none"), diagnostic(4, 9, 0, "hint"), diagnostic(2, 3, 0, "warning"),
                        diagnostic(1, 40, 0, "error"), diagnostic(2, 3, 9, "second on 4"), diagnostic(2, 3, 1, "third on 4")});
    diagnostics.insert("/work/p/B.ts", {diagnostic(3, 0, 0, "b")});
    diagnostics.insert("/work/p/empty.ts", {});
    diagnostics.insert("untitled:Untitled-1", {diagnostic(1, 0, 0, "raw")});
    const QList<ProblemsView::Group> groups = ProblemsView::grouped(diagnostics, project);
    QStringList paths;
    for (const ProblemsView::Group& group : groups)
        paths << group.path;
    EXPECT_EQ(paths, (QStringList{"a/file2.ts", "a/file10.ts", "B.ts", "untitled:Untitled-1"}));
    // Stops the test here on a wrong count, because groups[0] is indexed below.
    ASSERT_EQ(groups.size(), 4);
    QStringList order;
    QStringList ids;
    for (const ProblemsView::Problem& problem : groups[0].problems) {
        order << problem.diagnostic.message;
        ids << problem.id;
    }
    EXPECT_EQ(order, (QStringList{"error", "warning", "second on 4", "third on 4", "hint", "none"}));
    // The number in an id is the place after sorting: the error was given fourth yet has 0, and
    // the one without severity was given first yet has 5.
    EXPECT_EQ(ids.first(), "a/file2.ts:0");
    EXPECT_EQ(ids.last(), "a/file2.ts:5");

    // Outside the project the absolute path is shown, its folder beginning with "/".
    diagnostics.insert("/elsewhere/x.ts", {diagnostic(1, 0, 0, "outside")});
    // Looks for the path in whichever group it falls, so the test does not fix where outside files
    // are sorted.
    bool outside = false;
    for (const ProblemsView::Group& group : ProblemsView::grouped(diagnostics, project))
        outside = outside || group.path == u"/elsewhere/x.ts";
    EXPECT_TRUE(outside);
    EXPECT_EQ(LocationsList::folder("/elsewhere/x.ts"), "/elsewhere");

    EXPECT_EQ(ProblemsView::detail(0), "なし");
    EXPECT_EQ(ProblemsView::detail(3), "3 件");
}

TEST(ProblemsList, PositionsMessagesAndFoldersAsShown)
{
    // Stored positions count from zero and shown ones from one, so 11 and 4 read 12:5. A negative
    // character shows as 1, and the largest line stays at the 64-bit maximum, where adding one
    // would overflow.
    const struct {
        qint64 line;
        qint64 character;
        const char* shown;
    } positions[] = {
        {0, 0, "1:1"},
        {11, 4, "12:5"},
        {1000000000, 2, "1000000001:3"},
        {3, -7, "4:1"},
        {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(), "9223372036854775807:1"},
    };
    for (const auto& row : positions)
        EXPECT_EQ(ProblemsView::position(diagnostic(1, row.line, row.character, "")), row.shown) << row.shown;

    QString manyLines;
    for (int i = 0; i < 10000; ++i)
        manyLines += QStringLiteral("line %1\n").arg(i);
    // At most two lines are kept, even of ten thousand. A carriage return before the line feed is
    // dropped with it, and the direction override U+202E and the bell U+0007 vanish from the text,
    // so abc and def join up.
    const struct {
        QString message;
        QStringList lines;
    } messages[] = {
        {"one", {"one"}},
        {"first\nsecond\nthird", {"first", "second"}},
        {"dos\r\nline", {"dos", "line"}},
        {QStringLiteral("abc\u202Edef\u0007"), {"abcdef"}},
        {manyLines, {"line 0", "line 1"}},
    };
    // The failure message quotes only the first 20 characters, as one row holds ten thousand
    // lines.
    for (const auto& row : messages)
        EXPECT_EQ(LocationsList::messageLines(row.message), row.lines) << row.message.left(20).toStdString();

    // A bare name has an empty folder, while a file directly under the root has "/", so the two
    // stay distinct.
    const struct {
        const char* path;
        const char* name;
        const char* folder;
    } paths[] = {{"a.ts", "a.ts", ""}, {"src/lib/a.ts", "a.ts", "src/lib"}, {"/a.ts", "a.ts", "/"}, {"/x/y/a.ts", "a.ts", "/x/y"}};
    for (const auto& row : paths) {
        EXPECT_EQ(LocationsList::fileName(row.path), row.name);
        EXPECT_EQ(LocationsList::folder(row.path), row.folder);
    }

    EXPECT_EQ(ProblemsView::symbol(1), "xmark.octagon.fill");
    EXPECT_EQ(ProblemsView::symbol(2), "exclamationmark.triangle.fill");
    // Information, hint and a missing severity share one symbol.
    for (const std::optional<int> other : {std::optional<int>(3), std::optional<int>(4), std::optional<int>()})
        EXPECT_EQ(ProblemsView::symbol(other), "info.circle.fill");
}

// Leading white space is dropped, and text before the match keeps its last 24 characters behind an
// ellipsis: of the 30 before "hit", a to f go. A start past the end, such as 40 in a line of 7,
// puts the text in the first run and leaves the other two empty. A zero length still splits the
// line at its start.
TEST(ReferencesList, TheLineIsCutAtTheReferenceAndARangePastTheEndMarksNothing)
{
    const QString thirty = QStringLiteral("abcdefghijklmnopqrstuvwxyz1234");
    const struct {
        QString text;
        qsizetype location;
        qsizetype length;
        QList<ExcerptRun> runs;
    } rows[] = {
        {"\t  \tcall(total)", 4, 4, {{"", Style::before}, {"call", Style::match}, {"(total)", Style::after}}},
        {thirty + "hit", 30, 3, {{"…ghijklmnopqrstuvwxyz1234", Style::before}, {"hit", Style::match}, {"", Style::after}}},
        {"  short", 40, 2, {{"short", Style::before}, {"", Style::match}, {"", Style::after}}},
        {"  " + thirty + "xyz", 99, 1, {{"…jklmnopqrstuvwxyz1234xyz", Style::before}, {"", Style::match}, {"", Style::after}}},
        {"a = b", 2, 0, {{"a ", Style::before}, {"", Style::match}, {"= b", Style::after}}},
    };
    for (const auto& row : rows) {
        // The column counts from one, the range start from zero, hence the added 1.
        const ProjectSearch::Match match{"a.ts", 1, int(row.location) + 1, row.text, {row.location, row.length}};
        EXPECT_EQ(SearchResultsView::highlighted(match), row.runs) << row.text.toStdString();
    }
}

class LocationsPageTest : public project_test::ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // The folder must exist before the files are opened, since QFile does not create it.
        QDir().mkpath(root + "/src");
        for (const char* name : {"src/a.ts", "src/b.ts"}) {
            QFile file(root + '/' + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("let total = 1;\ntotal += 2;\n");
        }
        handle = &make();
        // The views get this window as their parent, and it is shown so that they can be laid out
        // and clicked.
        window.resize(260, 600);
        window.show();
    }
    void TearDown() override
    {
        // The page was built on the handle, so it goes before the base fixture is torn down; left
        // to its parent window it would outlive that step. Deleting it also takes it out of the
        // window's children, so it is not deleted twice. Null is fine here.
        delete page;
        ProjectFixture::TearDown();
    }
    // The point is used on the list's viewport, where the clicks are sent. The index must have a
    // rectangle, as the result is dereferenced unchecked.
    QPoint centreOf(LocationsList& list, int index) { return list.itemRect(index)->center(); }

    project_test::ProjectHandle* handle = nullptr;
    QWidget window;
    QWidget* page = nullptr;
};

TEST_F(LocationsPageTest, ReferencesHeaderRowsAndTheMarkedClick)
{
    auto* view = new ReferencesView(*handle, &window);
    page = view;
    view->resize(260, 600);
    view->show();
    EXPECT_EQ(view->header()->title()->text(), "参照：");
    EXPECT_TRUE(view->header()->detail()->text().isEmpty());
    EXPECT_TRUE(view->list()->items().isEmpty());

    // A search that found nothing differs from no search at all: the header now names the symbol
    // and counts zero, where before the detail was empty.
    handle->root().setReferenceResults(ReferenceResults{"total", {}});
    EXPECT_EQ(view->header()->title()->text(), "参照：total");
    EXPECT_EQ(view->header()->detail()->text(), "0 件 / 0 ファイル");
    EXPECT_TRUE(view->list()->items().isEmpty());

    const QString line1 = QStringLiteral("let total = 1;");
    const QString line2 = QStringLiteral("total += 2;");
    // In "let total = 1;" the name starts at offset 4 and is 5 long, so the column is 5 and the
    // range {4, 5}.
    const ProjectSearch::Match first{"src/a.ts", 1, 5, line1, {4, 5}};
    const ProjectSearch::Match second{"src/a.ts", 2, 1, line2, {0, 5}};
    const ProjectSearch::Match third{"src/b.ts", 1, 5, line1, {4, 5}};
    const ReferenceResults results{"total", {{"src/a.ts", {first, second}}, {"src/b.ts", {third}}}};
    handle->root().setReferenceResults(results);
    EXPECT_EQ(view->header()->detail()->text(), "3 件 / 2 ファイル");
    LocationsList& list = *view->list();
    // Two file rows and three matches make five: 0 is a.ts, 1 and 2 its matches, 3 is b.ts and 4
    // its match. The clicks below rely on these indexes.
    ASSERT_EQ(list.items().size(), 5);
    EXPECT_TRUE(list.items()[0].isFile());
    EXPECT_EQ(list.items()[0].count, 2);
    EXPECT_EQ(list.items()[4].reference, third);

    // The request is a counter, so the test compares it with its value before the click and not
    // with a fixed number.
    const int requests = handle->layout().editorFocusRequest();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOf(list, 2));
    EXPECT_EQ(view->selected(), second);
    EXPECT_EQ(handle->tabs().activeTabPath(), QStringLiteral("src/a.ts"));
    EXPECT_GT(handle->layout().editorFocusRequest(), requests);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOf(list, 4));
    EXPECT_EQ(view->selected(), third);
    EXPECT_EQ(handle->tabs().activeTabPath(), QStringLiteral("src/b.ts"));
    // A file row is not a button.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOf(list, 0));
    // The selection of the previous click stays.
    EXPECT_EQ(view->selected(), third);

    // The close button returns to the tree.
    handle->layout().setNavigatorMode(NavigatorMode::references);
    // The hover name mentions the escape key as well, but the test uses the button alone.
    EXPECT_EQ(HoverName::of(view->header()->closeButton())->name(), QStringLiteral("木に戻る（esc）"));
    view->header()->closeButton()->click();
    EXPECT_EQ(handle->layout().navigatorMode(), NavigatorMode::tree);
}

TEST_F(LocationsPageTest, ProblemsHeaderEmptyTextAndTheClickFromOne)
{
    auto* view = new ProblemsView(*handle, &window);
    page = view;
    view->resize(260, 600);
    view->show();
    EXPECT_EQ(view->header()->title()->text(), "問題");
    EXPECT_EQ(view->header()->detail()->text(), "なし");
    EXPECT_FALSE(view->emptyText()->isHidden());
    EXPECT_EQ(view->emptyText()->text(), "開いているファイルに、言語サーバーの警告やエラーはありません");

    QHash<QString, QList<LSPDiagnostic>> diagnostics;
    // The warning is given first and the error second, so that the order of the rows shows the
    // sorting: the error becomes row 1, under the file's row 0.
    diagnostics.insert(root + "/src/b.ts", {diagnostic(2, 1, 0, "unused"), diagnostic(1, 0, 0, "wrong\nsecond\nthird")});
    view->showDiagnostics(diagnostics);
    EXPECT_EQ(view->header()->detail()->text(), "2 件");
    EXPECT_TRUE(view->emptyText()->isHidden());
    LocationsList& list = *view->list();
    ASSERT_EQ(list.items().size(), 3);
    EXPECT_EQ(list.items()[0].path, "src/b.ts");
    // The row's data keeps the whole message of three lines; only the drawn height is held to two.
    EXPECT_EQ(list.items()[1].problem->message, "wrong\nsecond\nthird");
    EXPECT_EQ(list.itemRect(1)->height(), 8 + 2 * LocationsList::problemLineHeight) << "two lines at most";

    const int requests = handle->layout().editorFocusRequest();
    // Clicks the error row, which opens its file by the path relative to the project although the
    // diagnostics came under an absolute one.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOf(list, 1));
    EXPECT_EQ(handle->tabs().activeTabPath(), QStringLiteral("src/b.ts"));
    EXPECT_GT(handle->layout().editorFocusRequest(), requests);
}

} // namespace wexly::locations_view_tests

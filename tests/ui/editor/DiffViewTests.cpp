// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/DiffView.h"

#include "models/git/GitStatus.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "services/git/GitTestSupport.h"
#include "ui/design/Spinner.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace wexly::DiffViewTests {

// Drives DiffView through both of its sources: a change stored in the model as the shown change,
// and the comparison of a file with HEAD. In either case the view fills in its rows some time
// after it is built, so the tests wait for loaded() before they read the title, message, counts or
// rows. The model must hold the shown change, or know the repository, before the view is made.
// Clicks on rows are checked through what they leave in the model: the diff target and the line
// pending in the active tab.
class DiffViewTest : public project_test::ProjectFixture {
protected:
    // Lines are numbered from 1, and each ends in a line break, so the number given to the
    // callback is also the line number the diff reports.
    static QString numbered(int count, const std::function<QString(int)>& line)
    {
        QString text;
        for (int i = 1; i <= count; ++i)
            text += line(i) + u'\n';
        return text;
    }
    // The view of an agent's change of "a.c", once its rows are in.
    std::unique_ptr<DiffView> changeView(ProjectModel& model, const std::optional<QString>& before, const QString& after)
    {
        FileChange change;
        change.id = QUuid::createUuid();
        change.path = QStringLiteral("a.c");
        change.before = before;
        change.after = after;
        model.setShownChange(change);
        auto view = std::make_unique<DiffView>(model, QStringLiteral("a.c"));
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(project_test::waitFor([&] { return view->loaded(); }));
        return view;
    }
    static qsizetype gaps(const DiffView& view)
    {
        // A view without rows counts as having no gaps.
        const QList<LineDiff::Row> rows = view.rows().value_or(QList<LineDiff::Row>());
        return std::count_if(rows.cbegin(), rows.cend(), [](const LineDiff::Row& r) { return r.kind == LineDiff::Row::Kind::gap; });
    }
};

TEST_F(DiffViewTest, AnAgentsChangeShowsItsRowsCountsAndMessages)
{
    ProjectModel& model = make().root();
    const QString thirty = numbered(30, [](int i) { return QStringLiteral("line %1").arg(i); });
    struct Row {
        const char* what;
        std::optional<QString> before;
        QString after;
        const char* message;
        const char* counts;
        qsizetype gaps;
    };
    // A replaced line counts once as added and once as removed, so two changes give "+2 −2".
    // Changes at 5 and 16 have ten equal lines between them (6 to 15), which fold into one gap
    // row; at 5 and 12 the six between (6 to 11) all stay. The fourteen equal lines after 16 add
    // no gap row of their own. The counts are written with the minus sign U+2212, not a hyphen.
    const Row rows[] = {
        {"unchanged", thirty, thirty, "変わっていません", "+0 −0", 0},
        {"a created file", std::nullopt, QStringLiteral("a\nb\n"), "", "+2 −0", 0},
        {"changes ten lines apart", thirty,
         numbered(30, [](int i) { return i == 5 || i == 16 ? QStringLiteral("new") : QStringLiteral("line %1").arg(i); }), "",
         "+2 −2", 1},
        {"changes six lines apart", thirty,
         numbered(30, [](int i) { return i == 5 || i == 12 ? QStringLiteral("new") : QStringLiteral("line %1").arg(i); }), "",
         "+2 −2", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::unique_ptr<DiffView> view = changeView(model, row.before, row.after);
        EXPECT_EQ(view->title(), QStringLiteral("AI の変更"));
        EXPECT_EQ(view->message(), QString::fromUtf8(row.message));
        EXPECT_EQ(view->counts(), QString::fromUtf8(row.counts));
        EXPECT_EQ(gaps(*view), row.gaps);
    }
    // A tab becomes four spaces wherever it stands. Filling up to the next tab stop would give the
    // second one just three, since "x" ends at column 5.
    EXPECT_EQ(DiffRowsView::shownText(LineDiff::Row{0, LineDiff::Row::Kind::added, std::nullopt, 1, QStringLiteral("\tx\t")}),
              QStringLiteral("    x    "));
}

TEST_F(DiffViewTest, AClickOnARowWithANewLineGoesBackToThatLine)
{
    ProjectModel& model = make().root();
    // The click is checked by its effect on the tab, so the file has to be open and be the diff
    // target beforehand.
    model.tabs().openFile(QStringLiteral("a.c"));
    model.setDiffTarget(QStringLiteral("a.c"));
    const QString before = numbered(50, [](int i) { return QStringLiteral("line %1").arg(i); });
    const std::unique_ptr<DiffView> view =
        changeView(model, before, numbered(50, [](int i) { return i == 42 ? QStringLiteral("new") : QStringLiteral("line %1").arg(i); }));
    view->resize(600, 400);
    view->show();
    DiffRowsView& list = view->list();
    const QList<LineDiff::Row>& rows = list.rows();
    const auto index = [&](LineDiff::Row::Kind kind) {
        return std::find_if(rows.cbegin(), rows.cend(), [&](const LineDiff::Row& r) { return r.kind == kind; }) - rows.cbegin();
    };
    const auto click = [&](qsizetype at) {
        // The point is 5 pixels below the top of the row, so it falls inside the row and not on
        // its border. Events are processed afterwards so that work queued by the click is done
        // before the checks.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(100, int(list.rowTop(at) + 5)));
        QCoreApplication::processEvents();
    };
    // A removed row has no new line: nothing happens.
    click(index(LineDiff::Row::Kind::removed));
    EXPECT_EQ(model.diffTarget(), QStringLiteral("a.c"));
    const qsizetype added = index(LineDiff::Row::Kind::added);
    // A replaced line gives a removed row without a new number and an added row with one, here 42.
    ASSERT_EQ(rows[added].newNumber, 42);
    click(added);
    EXPECT_FALSE(model.diffTarget());
    // The line is left on the tab as pending, for the editor that takes the place of the diff.
    EXPECT_EQ(model.tabs().activeTab()->pendingLine, 42);
    EXPECT_EQ(model.tabs().activeTab()->pendingColumn, 1);
}

TEST_F(DiffViewTest, HeadModeComparesWithHeadOrTellsThereIsNone)
{
    gittest::GitHome home;
    gittest::write(root + QStringLiteral("/a.c"), "one\ntwo\n");
    ProjectModel& outside = make().root();
    {
        // This view is built on the first model, so its block ends before models.clear() drops the
        // models.
        DiffView view(outside, QStringLiteral("a.c"));
        ASSERT_TRUE(project_test::waitFor([&] { return view.loaded(); }));
        EXPECT_EQ(view.title(), QStringLiteral("HEAD との差分"));
        EXPECT_EQ(view.message(), QStringLiteral("HEAD にこのファイルはありません（新しいファイル）"));
        // Without a version in HEAD there are no counts at all, unlike "+0 −0" for a file equal to
        // HEAD.
        EXPECT_EQ(view.counts(), QString());
    }
    models.clear();
    gittest::git(root, {"init", "-q"});
    gittest::git(root, {"add", "-A"});
    gittest::git(root, {"commit", "-q", "-m", "a"});
    ProjectModel& model = make().root();
    bool refreshed = false;
    // The refresh answers through a callback. Waiting for it makes sure the new view starts with a
    // model that has already looked at the repository.
    model.gitStatus().refresh([&] { refreshed = true; });
    ASSERT_TRUE(project_test::waitFor([&] { return refreshed; }, 10000));
    DiffView view(model, QStringLiteral("a.c"));
    // A child widget reports itself visible only once its window is shown, so the checks on the
    // spinner need this. They also come before the first wait, while the rows are still being
    // worked out.
    view.show();
    // Until the rows are in: the spinner alone, turning.
    const Spinner* loading = view.findChild<Spinner*>(QStringLiteral("diff.loading"));
    ASSERT_TRUE(loading);
    EXPECT_TRUE(loading->isVisible());
    EXPECT_TRUE(loading->isTurning());
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("diff.message"))->isVisible());
    ASSERT_TRUE(project_test::waitFor([&] { return view.loaded(); }));
    EXPECT_FALSE(loading->isVisible());
    EXPECT_FALSE(loading->isTurning());
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("diff.message"))->isVisible());
    EXPECT_EQ(view.message(), QStringLiteral("HEAD と同じです"));
    EXPECT_EQ(view.counts(), QStringLiteral("+0 −0"));
    // The unsaved text is compared, not the disk's.
    model.tabs().openFile(QStringLiteral("a.c"));
    model.tabs().editorTextChanged(QStringLiteral("a.c"), root + QStringLiteral("/a.c"), QStringLiteral("one\n2\n"));
    // loaded() may still be true from the earlier comparison, so the wait also asks for the new
    // counts. "two" replaced by "2" is one line added and one removed.
    ASSERT_TRUE(project_test::waitFor([&] { return view.loaded() && view.counts() == QStringLiteral("+1 −1"); }));
}

} // namespace wexly::DiffViewTests

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/scm/GitDiffView.h"

#include "models/git/GitStatus.h"
#include "models/git/SourceControlModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "models/settings/AppSettings.h"
#include "services/git/GitTestSupport.h"
#include "services/platform/FakeClock.h"
#include "ui/platform/ReduceMotion.h"

#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

namespace wexly::git_diff_view_tests {

using Action = GitDiffView::HunkAction;
using Kind = Action::Kind;

// These texts come from functions called without a view object, so this test needs no repository
// and no window. The flags pick a wording: the first says whether the section is the staged one,
// the second whether the checkbox list style is in use.
TEST(GitDiffViewTexts, SectionTitlesAndHunkActionsFollowTheListStyle)
{
    EXPECT_EQ(GitDiffView::sectionTitle(true, true), QStringLiteral("コミットに入る変更"));
    EXPECT_EQ(GitDiffView::sectionTitle(false, true), QStringLiteral("まだ入れていない変更"));
    EXPECT_EQ(GitDiffView::sectionTitle(true, false), QStringLiteral("ステージ済み"));
    EXPECT_EQ(GitDiffView::sectionTitle(false, false), QStringLiteral("変更"));
    // Flattens the actions into one string list, with a star after the title of a primary action.
    // One comparison then covers the number of actions, their order, their titles and which one is
    // primary.
    const auto titles = [](bool isStaged, bool checkboxes, bool untracked) {
        QStringList out;
        for (const Action& action : GitDiffView::hunkActions(isStaged, checkboxes, untracked))
            out << action.title + (action.primary ? QStringLiteral("*") : QString());
        return out;
    };
    // A staged hunk has one action and no discard. An unstaged hunk has discard first and the
    // primary action last, in both list styles.
    const struct {
        bool isStaged;
        bool checkboxes;
        QStringList titles;
    } rows[] = {
        {true, true, {"外す"}},
        {true, false, {"ステージから外す"}},
        {false, true, {"破棄…", "入れる*"}},
        {false, false, {"破棄…", "ステージ*"}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(titles(row.isStaged, row.checkboxes, false), row.titles) << row.isStaged << row.checkboxes;
        EXPECT_TRUE(titles(row.isStaged, row.checkboxes, true).isEmpty()) << "an untracked file's hunks have no actions";
    }
    // The titles above do not show an action's kind, so the kind is checked apart. The title table
    // has already shown that this list has two entries, which first() relies on.
    EXPECT_EQ(GitDiffView::hunkActions(false, true, false).first().kind, Kind::discard);
}

TEST(GitDiffViewTexts, TotalsAndTheSideBySideThreshold)
{
    // The staged patch adds b and c and removes a, and its line x is context: +2 and −1. The
    // unstaged patch replaces one line: +1 and −1.
    const std::optional<GitPatch> staged = GitPatch::parse(QStringLiteral("--- a/f\n+++ b/f\n@@ -1,2 +1,3 @@\n-a\n+b\n+c\n x\n"));
    const std::optional<GitPatch> unstaged = GitPatch::parse(QStringLiteral("--- a/f\n+++ b/f\n@@ -4 +4 @@\n-d\n+e\n"));
    ASSERT_TRUE(staged && unstaged);
    // Both sections are summed: 2 + 1 added and 1 + 1 removed. The minus is the sign U+2212, not
    // the ASCII hyphen, so a comparison with "-2" would fail.
    EXPECT_EQ(GitDiffView::totals(staged, unstaged), (std::pair{QStringLiteral("+3"), QStringLiteral("\u22122")}));
    // A section that is absent counts as zero and does not suppress the totals of the other one.
    EXPECT_EQ(GitDiffView::totals(std::nullopt, unstaged), (std::pair{QStringLiteral("+1"), QStringLiteral("\u22121")}));
    // A binary patch has no lines to count. The result is then no totals at all, not a pair of
    // zeros, and two absent patches give the same.
    GitPatch binary;
    binary.isBinary = true;
    EXPECT_EQ(GitDiffView::totals(binary, binary), std::nullopt);
    EXPECT_EQ(GitDiffView::totals(std::nullopt, std::nullopt), std::nullopt);
    // The limit is inclusive and takes fractions: 620 is wide enough for two columns, 619.9 is
    // not.
    EXPECT_TRUE(GitDiffView::canSplit(620));
    EXPECT_FALSE(GitDiffView::canSplit(619.9));
}

// The view of a real project model; its repository is made by each test.
class GitDiffViewTest : public project_test::ProjectFixture {
protected:
    void SetUp() override { ProjectFixture::SetUp(); }
    // The view is built on the project's model, so it goes before the base class tears down.
    // Deleting it also takes it out of its parent window, so the window's destructor does not
    // delete it again. A test that deletes the view itself must set the pointer to null, which
    // makes this delete do nothing.
    void TearDown() override
    {
        delete view;
        ProjectFixture::TearDown();
    }
    // Makes the project folder a repository with a single commit holding the given files. Whatever
    // a test writes afterwards is a change against that commit. Must run before open(), which
    // reads the repository's status.
    void commitFiles(const QList<std::pair<QString, QByteArray>>& files)
    {
        using gittest::git;
        git(root, {"init", "-q"});
        for (const auto& [name, bytes] : files)
            gittest::write(root + "/" + name, bytes);
        git(root, {"add", "-A"});
        git(root, {"commit", "-q", "-m", "first"});
    }
    // Brings up the view in the state the tests start from. The git status is read first, then the
    // source-control status, then the file gets its tab and becomes the diff target, and last the
    // view is built and shown. The default width of 900 is above the two-column limit.
    void open(const QString& path, int width = 900)
    {
        handle = &make();
        ProjectModel& model = *handle;
        // The refresh reports through a callback. The await helper turns that into a blocking
        // step, so the source-control refresh below starts after this one has ended.
        gittest::await<bool>([&](auto done) { model.gitStatus().refresh([done] { done(true); }); });
        model.sourceControl().refresh(false);
        ASSERT_TRUE(project_test::waitFor([&] { return model.sourceControl().status().has_value(); }, 20000));
        model.tabs().openFile(path);
        // The model remembers which file is shown as a diff. Leaving the diff clears this value,
        // which is what the Escape and line-click checks look at.
        model.setDiffTarget(path);
        view = new GitDiffView(model, path, &window);
        // No layout joins the window and the view, so each is sized by hand. Tests that change the
        // width later resize the view alone.
        window.resize(width, 700);
        view->resize(width, 700);
        window.show();
        // Loading goes on in the background, so the view is polled for up to 20 seconds. The
        // events handled afterwards let pending layout and painting finish before a test asks for
        // places on screen.
        ASSERT_TRUE(project_test::waitFor([&] { return view->loaded(); }, 20000));
        QCoreApplication::processEvents();
    }
    // The rows and their buttons are painted, not widgets, so they are found by name. The list
    // answers with a rectangle in global coordinates and the text shown there, and the rectangle's
    // centre is mapped back into the viewport. A name that is not on screen fails the test and
    // gives the point (0, 0).
    QPoint local(const QString& name) const
    {
        const auto place = view->list()->placeOnScreen(name);
        EXPECT_TRUE(place) << name.toStdString();
        return place ? view->list()->viewport()->mapFromGlobal(place->first.center()) : QPoint();
    }
    void click(const QString& name) const { QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, local(name)); }
    SourceControlModel& sc() const { return handle->root().sourceControl(); }
    // Used before a click that starts another git operation, since the model takes one at a time.
    bool settled() const { return !sc().isBusy(); }

    gittest::GitHome home;
    project_test::ProjectHandle* handle = nullptr;
    QWidget window;
    // Null until open() has built it. The window is its parent, but TearDown deletes it earlier.
    GitDiffView* view = nullptr;
};

QByteArray lines(int from, int to, const char* changed = nullptr, int at = 0)
{
    QByteArray out;
    for (int i = from; i <= to; ++i)
        out += (changed && i == at ? QByteArray(changed) : "line " + QByteArray::number(i)) + "\n";
    return out;
}

TEST_F(GitDiffViewTest, StagingTheSecondHunkStagesExactlyItAndDiscardAsksFirst)
{
    commitFiles({{"f.txt", lines(1, 30)}});
    QByteArray edited = lines(1, 30);
    edited.replace("line 2\n", "first change\n");
    edited.replace("line 28\n", "second change\n");
    gittest::write(root + "/f.txt", edited);
    open(QStringLiteral("f.txt"));
    EXPECT_EQ(view->contentState(), QStringLiteral("diff"));
    ASSERT_TRUE(view->unstaged());
    ASSERT_EQ(view->unstaged()->hunks.size(), 2);
    EXPECT_FALSE(view->staged());
    // Each edit replaces one line, so each hunk adds one to both numbers.
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("diff.added"))->text(), QStringLiteral("+2"));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("diff.removed"))->text(), QStringLiteral("\u22122"));
    // Names are built from the section, the hunk's index in that section and the action. Index 1
    // is the hunk with "second change".
    EXPECT_EQ(view->list()->placeOnScreen(QStringLiteral("diff.hunk.unstaged.1.toggle"))->second, QStringLiteral("入れる"));

    click(QStringLiteral("diff.hunk.unstaged.1.toggle"));
    // The check asks git itself what is in the index, so it does not depend on the view having
    // caught up.
    ASSERT_TRUE(project_test::waitFor([&] { return gittest::git(root, {"diff", "--cached"}).contains("+second change"); }, 20000));
    const QByteArray cached = gittest::git(root, {"diff", "--cached"});
    EXPECT_FALSE(cached.contains("first change")) << cached.toStdString();
    EXPECT_EQ(gittest::read(root + "/f.txt"), edited) << "the file itself is never rewritten by staging";
    // The view follows the status: the hunk now stands in the staged section.
    ASSERT_TRUE(project_test::waitFor([&] { return view->staged() && view->staged()->hunks.size() == 1; }, 20000));
    ASSERT_TRUE(view->unstaged());
    EXPECT_EQ(view->unstaged()->hunks.size(), 1);
    // Indexes start again in each section. The hunk that was unstaged.1 is now staged.0, and the
    // one left behind is still unstaged.0.
    EXPECT_EQ(view->list()->placeOnScreen(QStringLiteral("diff.hunk.staged.0.toggle"))->second, QStringLiteral("外す"));

    ASSERT_TRUE(project_test::waitFor([&] { return settled(); }, 20000));
    click(QStringLiteral("diff.hunk.unstaged.0.discard"));
    // The click only records what would be discarded and opens the dialog. The file must stay as
    // it is until the confirm button is pressed.
    ASSERT_TRUE(view->pendingDiscard());
    auto* box = view->findChild<QMessageBox*>(QStringLiteral("diff.discardDialog"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("最後にステージした内容に戻します。破棄した変更は元に戻せません。"));
    box->findChild<QPushButton*>(QStringLiteral("diff.discard.cancel"))->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->pendingDiscard());
    EXPECT_EQ(gittest::read(root + "/f.txt"), edited);

    click(QStringLiteral("diff.hunk.unstaged.0.discard"));
    // The dialog is looked up again after the second click, because the pointer from before
    // belongs to the one that was cancelled.
    box = view->findChild<QMessageBox*>(QStringLiteral("diff.discardDialog"));
    ASSERT_TRUE(box);
    box->findChild<QPushButton*>(QStringLiteral("diff.discard.confirm"))->click();
    // Read once git is done: it replaces the file, so a read meanwhile may find it empty.
    ASSERT_TRUE(project_test::waitFor([&] { return !view->unstaged() && settled(); }, 20000));
    QByteArray kept = edited;
    kept.replace("first change\n", "line 2\n");
    EXPECT_EQ(gittest::read(root + "/f.txt"), kept);
    EXPECT_TRUE(gittest::git(root, {"diff", "--cached"}).contains("+second change")) << "the staged hunk stays staged";

    // Escape leaves the diff for the text.
    view->list()->setFocus();
    QTest::keyClick(view->list(), Qt::Key_Escape);
    EXPECT_FALSE(handle->root().diffTarget());
}

// Checks the animation of a hunk that changes section, by comparing where a row is painted with
// where the layout puts it. Time is moved by hand, so the start, the middle and the end can each
// be looked at.
TEST_F(GitDiffViewTest, AStagedHunkTravelsFromWhereItStoodToItsNewSection)
{
    commitFiles({{"f.txt", lines(1, 30)}});
    QByteArray edited = lines(1, 30);
    edited.replace("line 2\n", "first change\n");
    edited.replace("line 28\n", "second change\n");
    gittest::write(root + "/f.txt", edited);
    open(QStringLiteral("f.txt"));
    EXPECT_FALSE(view->list()->isMovingHunks()) << "the first load is shown as it is";
    // The fake clock comes in after open(), and from here the animation goes on when the test
    // advances it. The git work still takes real time, so it is waited for with waitFor.
    FakeClock clock;
    SharedClockScope scope(clock);
    // Fixes the motion setting so that the desktop's own preference cannot switch the animation
    // off. The guard removes the override even when an ASSERT leaves the test early.
    ReduceMotion::setOverride(false);
    const auto cleanup = qScopeGuard([] { ReduceMotion::setOverride(std::nullopt); });
    // The rows' places by hunk and section, as drawn now and as laid out.
    const auto hunkRow = [&](bool staged, int hunk) {
        // Hunk indexes start again in each section, so the row must match the hunk and also the
        // staged flag of its section. The answer is an index into all rows, headers and lines
        // included, or -1 when there is no such hunk.
        const QVector<DiffHunkList::Row>& rows = view->list()->rows();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].kind == DiffHunkList::Row::Kind::hunk && rows[i].hunk == hunk &&
                view->list()->sections()[rows[i].section].isStaged == staged)
                return i;
        return -1;
    };
    // Taken before the click, since the row is gone from the unstaged section once the new status
    // is shown.
    const double stood = view->list()->paintedRect(hunkRow(false, 1)).top();

    click(QStringLiteral("diff.hunk.unstaged.1.toggle"));
    ASSERT_TRUE(project_test::waitFor([&] { return view->staged() && view->staged()->hunks.size() == 1; }, 20000));
    QCoreApplication::processEvents();
    const int moved = hunkRow(true, 0);
    ASSERT_GE(moved, 0);
    EXPECT_TRUE(view->list()->isMovingHunks());
    // The clock has not moved since the new rows came, so the row is laid out at its new place but
    // painted at the old one.
    EXPECT_NEAR(view->list()->paintedRect(moved).top(), stood, 0.5) << "it starts where it stood";
    clock.advance(80);
    // After 80 ms the hunk has left its old place but has not covered the whole way. Absolute
    // values make the check hold whether the row travels up or down.
    const double travelled = view->list()->paintedRect(moved).top() - stood;
    EXPECT_NE(travelled, 0);
    EXPECT_LT(std::abs(travelled), std::abs(view->list()->rowRect(moved).top() - stood));
    clock.advance(1000);
    EXPECT_FALSE(view->list()->isMovingHunks());
    // Once the animation is over, the painted place and the laid-out place must be the same, with
    // no offset left over.
    EXPECT_EQ(view->list()->paintedRect(moved), view->list()->rowRect(moved));

    // With reduced motion it is at its new place at once.
    ReduceMotion::setOverride(true);
    ASSERT_TRUE(project_test::waitFor([&] { return settled(); }, 20000));
    click(QStringLiteral("diff.hunk.staged.0.toggle"));
    ASSERT_TRUE(project_test::waitFor([&] { return !view->staged(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->list()->isMovingHunks());
    // The list's timers belong to this test's clock.
    delete view;
    // TearDown deletes this pointer too, so it must not keep the old address.
    view = nullptr;
}

// Git has no earlier version of an untracked file, so there are no hunks to stage one by one. The
// view offers one button for the whole file and counts all three of its lines as added.
TEST_F(GitDiffViewTest, AnUntrackedFileIsOneSectionStagedAsAWhole)
{
    commitFiles({{"a.txt", "a\n"}});
    gittest::write(root + "/new.txt", "one\ntwo\nthree\n");
    open(QStringLiteral("new.txt"));
    EXPECT_TRUE(view->untracked());
    EXPECT_FALSE(view->staged());
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("diff.added"))->text(), QStringLiteral("+3"));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("diff.removed"))->text(), QStringLiteral("\u22120"));
    EXPECT_FALSE(view->list()->placeOnScreen(QStringLiteral("diff.hunk.unstaged.0.toggle"))) << "no hunk actions";
    // The first ten characters are the title itself, and they are compared without whatever
    // follows them in the row.
    EXPECT_EQ(view->list()->placeOnScreen(QStringLiteral("diff.section.unstaged"))->second.left(10), QStringLiteral("まだ入れていない変更"));
    const auto button = view->list()->placeOnScreen(QStringLiteral("diff.stageFile"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->second, QStringLiteral("ファイルごと入れる"));
    handle->settings().setScmListStyle(SCMListStyle::stagedSections);
    // The button's wording follows the setting at once: no events are handled between changing the
    // setting and reading the text.
    EXPECT_EQ(view->list()->placeOnScreen(QStringLiteral("diff.stageFile"))->second, QStringLiteral("ファイルをステージ"));
    click(QStringLiteral("diff.stageFile"));
    ASSERT_TRUE(project_test::waitFor([&] { return gittest::git(root, {"diff", "--cached", "--name-only"}) == "new.txt\n"; }, 20000));
    // Once the file is in the index it is no longer untracked, and its lines come back as a staged
    // patch.
    ASSERT_TRUE(project_test::waitFor([&] { return !view->untracked() && view->staged(); }, 20000));
}

TEST_F(GitDiffViewTest, TheLayoutFollowsTheSettingAndTheWidthAndLinesAreDrawnInert)
{
    commitFiles({{"a.txt", "a\n"}});
    // 620 is the smallest width that allows two columns, so one pixel less further down must
    // switch the layout.
    open(QStringLiteral("a.txt"), 620);
    EXPECT_EQ(view->contentState(), QStringLiteral("clean")) << "a file without changes";
    EXPECT_FALSE(view->findChild<QLabel*>(QStringLiteral("diff.added"))->isVisible());

    // Three removed lines and one added line pair into three side-by-side rows.
    const std::optional<GitPatch> patch =
        GitPatch::parse(QStringLiteral("--- a/a.txt\n+++ b/a.txt\n@@ -1,3 +1 @@ fn main()\n-x\n-\ty\n-z\n+w\n\\ No newline at end of file\n"));
    ASSERT_TRUE(patch);
    // Hands the patches to the view directly, without git: the staged one, the unstaged one and
    // the untracked flag. The rows then depend on this text alone.
    view->setPatches(std::nullopt, patch, false);
    EXPECT_TRUE(view->split());
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("diff.layout"))->isVisible());
    using Row = DiffHunkList::Row;
    const QVector<Row>& rows = view->list()->rows();
    ASSERT_EQ(rows.size(), 1 + 1 + 3) << "section, hunk header, three paired rows";
    // Row 0 is the section and row 1 the hunk header, so code starts at row 2. Without the second
    // argument the old side is read, with true the new side.
    EXPECT_EQ(view->list()->shownCode(2), QStringLiteral("x"));
    EXPECT_EQ(view->list()->shownCode(2, true), QStringLiteral("w"));
    EXPECT_EQ(view->list()->shownCode(3), QStringLiteral("    y")) << "a tab reads as four spaces";
    EXPECT_EQ(view->list()->shownCode(3, true), QString()) << "the shorter run is filled with empty sides";

    view->resize(619, 700);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->split()) << "too narrow for two columns even with the setting on";
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("diff.layout"))->isVisible());
    EXPECT_EQ(view->list()->rows().size(), 1 + 1 + 4) << "one row per diff line, the backslash note none";
    EXPECT_EQ(view->list()->accessibleRowName(2), QStringLiteral("\u2212 1 x"));
    // Readers find every painted row as an item of the list, by that name.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view->list());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    // The section, the hunk header, three removed lines and one added line. The index of an
    // accessible child is the index of its row.
    ASSERT_EQ(list->childCount(), 6);
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), QStringLiteral("1 行目"));
    EXPECT_EQ(list->child(2)->text(QAccessible::Name), QStringLiteral("\u2212 1 x"));
    EXPECT_EQ(list->indexOfChild(list->child(2)), 2);
    EXPECT_NEAR(list->child(5)->rect().top() - list->child(4)->rect().top(), DiffHunkList::lineHeight, 1);
    // Back at a width that allows two columns, so the single column that follows comes from the
    // setting and not from the lack of room.
    view->resize(900, 700);
    QCoreApplication::processEvents();
    view->findChild<QToolButton*>(QStringLiteral("diff.layout.unified"))->click();
    EXPECT_FALSE(handle->settings().diffSideBySide());
    EXPECT_FALSE(view->list()->isSplit());

    // A megabyte line is drawn cut; control characters and direction overrides are inert.
    GitPatch huge = *patch;
    // The copy keeps the hunk's header and gets two new lines. One is a million characters long,
    // the other holds U+202E, which reverses the drawing direction, and an escape character.
    huge.hunks[0].lines = {QStringLiteral("+") + QString(1'000'000, u'a'), QStringLiteral("+a\u202Eb\x1b[31m")};
    view->setPatches(std::nullopt, huge, false);
    // 20000 characters of the line are kept, and the ellipsis makes 20001.
    EXPECT_EQ(view->list()->shownCode(2).size(), 20001);
    EXPECT_TRUE(view->list()->shownCode(2).endsWith(u'…'));
    // Each of the two characters becomes one U+FFFD. The "[31m" after the escape character is
    // ordinary text and stays.
    EXPECT_EQ(view->list()->shownCode(3), QStringLiteral("a\uFFFDb\uFFFD[31m"));

    // A tap on a line leaves the diff and goes to its line.
    std::optional<int> went;
    view->goToLine = [&went](int line) { went = line; };
    QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, view->list()->viewport()->mapFromGlobal(
        view->list()->placeOnScreen(QStringLiteral("diff.line.unstaged.0.1"))->first.center()));
    EXPECT_EQ(went, 2);
    EXPECT_FALSE(handle->root().diffTarget());
}

TEST_F(GitDiffViewTest, UnsavedTextShowsTheBandAndBinaryFilesTheirNotice)
{
    // The length is given because the bytes start with a zero, where a plain C string would end.
    // Git takes a file with a zero byte for binary.
    commitFiles({{"a.txt", "a\n"}, {"b.bin", QByteArray("\0\1\2", 3)}});
    gittest::write(root + "/b.bin", QByteArray("\0\1\3", 3));
    open(QStringLiteral("b.bin"));
    ASSERT_TRUE(view->unstaged());
    EXPECT_TRUE(view->unstaged()->isBinary);
    EXPECT_FALSE(view->findChild<QLabel*>(QStringLiteral("diff.added"))->isVisible()) << "+0 −0 shows no totals";
    // The section header and one row with the notice stand in place of hunks and lines.
    EXPECT_EQ(view->list()->rows().size(), 2);
    EXPECT_EQ(view->list()->accessibleRowName(0), QStringLiteral("まだ入れていない変更 +0 \u22120"));
    EXPECT_EQ(view->list()->accessibleRowName(1), QStringLiteral("中身を比べられないファイルです（画像など）"));
    auto* band = view->findChild<QLabel*>(QStringLiteral("diff.unsaved"));
    EXPECT_FALSE(band->isVisible());
    handle->root().tabs().openFile(QStringLiteral("b.bin"));
    // Reports text that differs from the file on disk, as typing in the editor would. Nothing is
    // saved, so the diff itself has nothing new to show and the band says why.
    handle->root().tabs().editorTextChanged(QStringLiteral("b.bin"), root + QStringLiteral("/b.bin"), QStringLiteral("edited"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(band->isVisible());
    EXPECT_EQ(band->text(), QStringLiteral("保存していない変更は、ここにもコミットにも入りません（Ctrl+S で保存）"));
}

} // namespace wexly::git_diff_view_tests

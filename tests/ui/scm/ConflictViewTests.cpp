// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/scm/ConflictView.h"

#include "models/git/GitStatus.h"
#include "models/git/SourceControlModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "services/git/GitTestSupport.h"
#include "ui/scm/ChangeListView.h"
#include "ui/scm/SourceControlView.h"

#include <QtCore/QFile>
#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace wexly::conflict_view_tests {

using Choice = MergeConflict::Choice;

// Takes real git merge conflicts through the conflict view, from reading the markers to a resolved
// index. A test calls merge() to make a repository with two conflicts, may rewrite or delete the
// file, then calls open(), which loads the project's git state and builds the view on it. Choices
// are made by mouse clicks on named places in the list or by chooseAll, and the results are read
// from disk and from git itself. The first test needs no repository and checks only the fixed
// texts and button sets.
TEST(ConflictViewTexts, CounterAndTheNoMarkerStates)
{
    EXPECT_EQ(ConflictView::counter(3, 0), QStringLiteral("ぶつかり 3 か所・選んだ 0"));
    // Three of the four combinations are listed, since a file that does not exist has no text. The
    // order of the buttons is part of the comparison.
    const struct {
        bool exists;
        bool hasText;
        const char* message;
        QStringList buttons;
    } rows[] = {
        {false, false, "片方で消されたファイルです。残すか消すかを選んでください",
         {"conflict.takeOurs", "conflict.takeTheirs", "conflict.removeFile"}},
        {true, true, "ぶつかりの印はもうありません。このまま入れると解決になります", {"conflict.restore", "conflict.stageResolved"}},
        {true, false, "中身を比べられないファイルです。どちらのファイルを使うか選んでください", {"conflict.takeOurs", "conflict.takeTheirs"}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ConflictView::noMarkersMessage(row.exists, row.hasText), QString::fromUtf8(row.message));
        EXPECT_EQ(ConflictView::wholeFileButtons(row.exists, row.hasText), row.buttons);
    }
}

// A merge of two branches that both changed the same two lines of f.txt.
class ConflictViewTest : public project_test::ProjectFixture {
protected:
    void SetUp() override { ProjectFixture::SetUp(); }
    void TearDown() override
    {
        // The view goes before the base class tears down, because it was built on a project model
        // from the fixture. Deleting it also takes it off its parent window, so the window does
        // not delete it again. In a test that never opened a view the pointer is null and this
        // does nothing.
        delete view;
        ProjectFixture::TearDown();
    }
    // Leaves root in the middle of a failed merge: main is "ours" with X2 and Y2, other is
    // "theirs" with X1 and Y1. The line ending is used for every line in all three versions.
    void merge(const QByteArray& eol, bool executable = false)
    {
        using gittest::git;
        const auto text = [&eol](const char* x, const char* y) {
            QByteArray out = "a" + eol + x + eol;
            // Eight unchanged lines between the two changes, so that git reports two separate
            // conflicts and not one large one.
            for (const char* between : {"b", "m1", "m2", "m3", "m4", "m5", "m6", "n"})
                out += between + eol;
            return out + y + eol + "c" + eol;
        };
        git(root, {"init", "-q"});
        // Keeps git from converting line endings, which the CRLF test compares byte by byte.
        git(root, {"config", "core.autocrlf", "false"});
        gittest::write(root + "/f.txt", text("x", "y"));
        // Set before the base commit, so both branches inherit the executable bit and the merge
        // conflicts in text only.
        if (executable)
            QFile::setPermissions(root + "/f.txt", QFile::permissions(root + "/f.txt") | QFileDevice::ExeOwner);
        git(root, {"add", "-A"});
        git(root, {"commit", "-q", "-m", "base"});
        git(root, {"checkout", "-q", "-b", "other"});
        gittest::write(root + "/f.txt", text("X1", "Y1"));
        git(root, {"commit", "-q", "-am", "theirs"});
        // Goes back to the first branch under the name main; init is given no name, so this
        // depends on git's default branch setting.
        git(root, {"checkout", "-q", "main"});
        gittest::write(root + "/f.txt", text("X2", "Y2"));
        git(root, {"commit", "-q", "-am", "ours"});
        int status = 0;
        git(root, {"merge", "-q", "other"}, {}, &status);
        // The merge has to fail: a status of 0 would mean there is no conflict to test.
        ASSERT_NE(status, 0);
    }
    // Call it after merge() and after any change to the file that the view should see on its first
    // read.
    void open(const QString& path = QStringLiteral("f.txt"))
    {
        handle = &make();
        ProjectModel& model = *handle;
        // The refresh is asynchronous; waiting for its callback means the source control model
        // below is refreshed from the new git status.
        gittest::await<bool>([&](auto done) { model.gitStatus().refresh([done] { done(true); }); });
        model.sourceControl().refresh(false);
        // The conflict may show up later than the refresh, so it is polled for, for up to 20
        // seconds.
        ASSERT_TRUE(project_test::waitFor([&] { return model.sourceControl().conflictedChange(path).has_value(); }, 20000));
        // Marks the file as the one being looked at. Later tests watch this target being cleared
        // to know that the view was left.
        model.setDiffTarget(path);
        view = new ConflictView(model, path, &window);
        window.resize(900, 700);
        view->resize(900, 700);
        window.show();
        // Lets the shown window lay itself out, since the clicks depend on real screen positions.
        QCoreApplication::processEvents();
    }
    // Turns the centre of a named place from screen to viewport coordinates, which both mouse
    // events and helpAt take. An unknown name fails the test and gives the point 0, 0.
    QPoint local(const QString& name) const
    {
        const auto place = view->list()->placeOnScreen(name);
        EXPECT_TRUE(place) << name.toStdString();
        return place ? view->list()->viewport()->mapFromGlobal(place->first.center()) : QPoint();
    }
    void click(const QString& name) const { QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, local(name)); }
    QPushButton* button(const QString& name) const { return view->findChild<QPushButton*>(name); }
    QString counter() const { return view->findChild<QLabel*>(QStringLiteral("conflict.counter"))->text(); }

    gittest::GitHome home;
    project_test::ProjectHandle* handle = nullptr;
    QWidget window;
    ConflictView* view = nullptr;
};

TEST_F(ConflictViewTest, OursThenBothResolvesKeepingCRLFAndTheExecutableBit)
{
    merge("\r\n", true);
    open();
    ASSERT_TRUE(view->conflict());
    ASSERT_EQ(view->blocks().size(), 2);
    EXPECT_EQ(counter(), QStringLiteral("ぶつかり 2 か所・選んだ 0"));
    // Applying stays disabled until every block has a choice; below it is still disabled at one of
    // two.
    EXPECT_FALSE(button(QStringLiteral("conflict.apply"))->isEnabled());
    EXPECT_EQ(view->list()->placeOnScreen(QStringLiteral("conflict.block.0.ours"))->second, QStringLiteral("これを使う"));
    // Where the pointer rests: "両方" says what it keeps; the conflicted file's row in the
    // source-control page says how it is resolved.
    EXPECT_EQ(view->list()->helpAt(local(QStringLiteral("conflict.block.1.both"))),
              QStringLiteral("こちらの後に取り込む側を続けて、両方残す"));
    // This button has no help text, so the one on "both" above is not simply the list's general
    // help.
    EXPECT_EQ(view->list()->helpAt(local(QStringLiteral("conflict.block.1.ours"))), QString());
    {
        // Lives only in this block, so the page is gone before the clicks on the conflict view
        // begin.
        SourceControlView page(*handle, &window);
        page.resize(320, 600);
        page.show();
        QCoreApplication::processEvents();
        ChangeListView* list = page.findChild<ChangeListView*>();
        ASSERT_TRUE(list);
        const auto row = list->placeOnScreen(QStringLiteral("scm.change.unstaged.f.txt"));
        ASSERT_TRUE(row);
        EXPECT_EQ(list->helpAt(list->viewport()->mapFromGlobal(row->first.center())),
                  QStringLiteral("ぶつかった所を直して保存し、入れると解決になります"));
    }

    click(QStringLiteral("conflict.block.0.ours"));
    EXPECT_EQ(view->choices().value(view->blocks()[0].id), Choice::ours);
    EXPECT_EQ(counter(), QStringLiteral("ぶつかり 2 か所・選んだ 1"));
    EXPECT_FALSE(button(QStringLiteral("conflict.apply"))->isEnabled());
    click(QStringLiteral("conflict.block.1.both"));
    EXPECT_EQ(view->choices().value(view->blocks()[1].id), Choice::both);
    // The choice is also part of the block's accessible name, so a screen reader can tell what was
    // picked.
    EXPECT_TRUE(view->list()->accessibleBlockName(1).endsWith(QStringLiteral("両方")));
    ASSERT_TRUE(button(QStringLiteral("conflict.apply"))->isEnabled());
    button(QStringLiteral("conflict.apply"))->click();
    // Lists the paths git still holds as unmerged; it becomes empty once the resolved file is
    // staged, which happens after the click returns.
    ASSERT_TRUE(project_test::waitFor([&] { return gittest::git(root, {"diff", "--name-only", "--diff-filter=U"}).isEmpty(); }, 20000));
    // Block 0 keeps ours, X2. Block 1 keeps both with ours first, Y2 and then Y1. The CRLF endings
    // survive, also on the lines that came from the chosen sides.
    EXPECT_EQ(gittest::read(root + "/f.txt"), QByteArray("a\r\nX2\r\nb\r\nm1\r\nm2\r\nm3\r\nm4\r\nm5\r\nm6\r\nn\r\nY2\r\nY1\r\nc\r\n"));
    // The mode is read from the index, so it shows what would be committed and not just the file's
    // permissions on disk.
    EXPECT_TRUE(gittest::git(root, {"ls-files", "-s", "f.txt"}).startsWith("100755")) << "the script stays executable";
}

TEST_F(ConflictViewTest, AFileChangedOnDiskSinceItWasReadIsNotOverwritten)
{
    merge("\n");
    open();
    view->chooseAll(Choice::theirs);
    EXPECT_EQ(counter(), QStringLiteral("ぶつかり 2 か所・選んだ 2"));
    // An agent in a terminal edits the still conflicted file; git's state does not move.
    QByteArray edited = gittest::read(root + "/f.txt");
    // Changes only the first line: no other line of this file ends in "a", and the conflict
    // markers stay as they were.
    edited.replace("a\n", "agent's work\n");
    gittest::write(root + "/f.txt", edited);
    button(QStringLiteral("conflict.apply"))->click();
    // Checked without waiting: the comparison with the disk and the refusal happen within the
    // click.
    EXPECT_EQ(gittest::read(root + "/f.txt"), edited) << "nothing written over the newer text";
    EXPECT_EQ(handle->root().tabs().editorNotice(), QStringLiteral("ファイルが変わったので読み直しました。もう一度選んでください。"));
    // The old choices were made on text that is no longer there, so they are dropped together with
    // it.
    EXPECT_TRUE(view->choices().isEmpty()) << "the view read the new text and asks again";
    EXPECT_EQ(view->raw(), QString::fromUtf8(edited));
    // Still unmerged: a refused apply must not stage the file either.
    EXPECT_EQ(gittest::git(root, {"diff", "--name-only", "--diff-filter=U"}), QByteArray("f.txt\n"));

    // Chosen again on the new text, it resolves and keeps the agent's line.
    view->chooseAll(Choice::theirs);
    button(QStringLiteral("conflict.apply"))->click();
    ASSERT_TRUE(project_test::waitFor([&] { return gittest::git(root, {"diff", "--name-only", "--diff-filter=U"}).isEmpty(); }, 20000));
    // Both blocks take the incoming X1 and Y1, while the edited first line, outside the conflicts,
    // passes through unchanged.
    EXPECT_EQ(gittest::read(root + "/f.txt"), QByteArray("agent's work\nX1\nb\nm1\nm2\nm3\nm4\nm5\nm6\nn\nY1\nc\n"));
}

TEST_F(ConflictViewTest, SidesShowTheirLinesAndAClickAnywhereOnASideChoosesIt)
{
    merge("\n");
    // An empty incoming side, a base section, tabs and a long marker label.
    const QByteArray text = "<<<<<<< HEAD\n\tours\n\n||||||| base\nold\n=======\n>>>>>>> " + QByteArray(300, 'L') + "\nend\n";
    gittest::write(root + "/f.txt", text);
    open();
    ASSERT_EQ(view->blocks().size(), 1);
    // The tab is shown as four spaces and the blank line as a single space.
    EXPECT_EQ(view->list()->shownLines(0, true), (QStringList{"    ours", " "})) << "a blank line keeps its row";
    // A side without lines gets a placeholder text in place of an empty list.
    EXPECT_EQ(view->list()->shownLines(0, false), QStringList{"（何もない）"});
    // Names the line where the block starts and adds that a common base is present; the base's
    // text, "old", is not shown on either side.
    EXPECT_EQ(view->list()->accessibleBlockName(0), QStringLiteral("1 行目、共通の元もあります"));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view->list());
    // One accessible child for each conflict block.
    ASSERT_TRUE(list && list->childCount() == 1);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), QStringLiteral("1 行目、共通の元もあります"));
    // The area below the shorter side's lines still takes the click.
    const QRect side = view->list()->placeOnScreen(QStringLiteral("conflict.block.0.theirs.area"))->first;
    QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {},
                      view->list()->viewport()->mapFromGlobal(QPoint(side.center().x(), side.bottom() - 3)));
    EXPECT_EQ(view->choices().value(view->blocks()[0].id), Choice::theirs);
    EXPECT_EQ(counter(), QStringLiteral("ぶつかり 1 か所・選んだ 1"));

    // Unsaved text in the tab is what the view shows; a reload with the same text keeps the choices.
    handle->root().tabs().openFile(QStringLiteral("f.txt"));
    handle->root().tabs().editorTextChanged(QStringLiteral("f.txt"), root + QStringLiteral("/f.txt"), QString::fromUtf8(text));
    view->load();
    // The tab's text equals what was on disk, so loading again finds nothing new and the choice
    // made by the click remains.
    EXPECT_EQ(view->choices().size(), 1);
    handle->root().tabs().editorTextChanged(QStringLiteral("f.txt"), root + QStringLiteral("/f.txt"),
                                             QStringLiteral("<<<<<<< a\n1\n=======\n2\n>>>>>>> b\n<<<<<<< a\n3\n=======\n4\n>>>>>>> b\n"));
    // The tab now has different text with two blocks, while the file on disk still has one: the
    // view reads the open tab first, and a change of text clears the choices.
    view->load();
    EXPECT_EQ(view->blocks().size(), 2);
    EXPECT_TRUE(view->choices().isEmpty());

    // Escape leaves the view.
    view->list()->setFocus();
    QTest::keyClick(view->list(), Qt::Key_Escape);
    // Leaving is seen as the project's diff target being cleared.
    EXPECT_FALSE(handle->root().diffTarget());
}

TEST_F(ConflictViewTest, FilesWithoutMarkersOfferTheWholeFileChoices)
{
    merge("\n");
    // The lone byte 0xE9 is not valid UTF-8, so the file exists but cannot be read as text: raw()
    // is empty and the third row of the table at the top applies.
    gittest::write(root + "/f.txt", QByteArray("caf\xe9\n"));
    open();
    EXPECT_FALSE(view->raw());
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("conflict.message"))->text(),
              QStringLiteral("中身を比べられないファイルです。どちらのファイルを使うか選んでください"));
    // Asked relative to the view, so the answer concerns the button's own hidden state and not
    // whether the window is on screen.
    EXPECT_TRUE(button(QStringLiteral("conflict.takeOurs"))->isVisibleTo(view));
    EXPECT_FALSE(button(QStringLiteral("conflict.removeFile"))->isVisibleTo(view));
    button(QStringLiteral("conflict.takeTheirs"))->click();
    // Taking theirs puts the other branch's whole file on disk, so it starts with its lines a and
    // X1 and the unreadable text is gone.
    ASSERT_TRUE(project_test::waitFor([&] { return gittest::read(root + "/f.txt").startsWith("a\nX1\n"); }, 20000));
}

TEST_F(ConflictViewTest, AFileDeletedOnOneSideIsRemovedToResolve)
{
    merge("\n");
    // Removes only the working copy. Git's index still lists the path as unmerged, so it is still
    // a conflict, now without a file.
    QFile::remove(root + "/f.txt");
    open();
    EXPECT_FALSE(view->exists());
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("conflict.message"))->text(),
              QStringLiteral("片方で消されたファイルです。残すか消すかを選んでください"));
    ASSERT_TRUE(button(QStringLiteral("conflict.removeFile"))->isVisibleTo(view));
    button(QStringLiteral("conflict.removeFile"))->click();
    // The view is left only after the removal has been recorded, which is why git can be asked
    // right afterwards without another wait.
    ASSERT_TRUE(project_test::waitFor([&] { return !handle->root().diffTarget(); }, 20000));
    EXPECT_TRUE(gittest::git(root, {"diff", "--name-only", "--diff-filter=U"}).isEmpty());
}

} // namespace wexly::conflict_view_tests

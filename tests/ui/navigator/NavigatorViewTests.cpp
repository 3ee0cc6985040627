// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/navigator/NavigatorView.h"

#include "models/git/GitStatus.h"
#include "models/git/SourceControlModel.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectSeams.h"
#include "models/project/WindowLayout.h"
#include "models/project/ProjectModelSupport.h"
#include "services/platform/BlockingWork.h"
#include "services/platform/FakeClock.h"
#include "ui/design/Theme.h"
#include "ui/navigator/FileListView.h"
#include "ui/navigator/FileRow.h"
#include "ui/navigator/NameEntryRow.h"
#include "ui/navigator/NavRow.h"
#include "ui/navigator/NavigatorDialogs.h"
#include "ui/navigator/NavigatorFooter.h"
#include "ui/navigator/NavigatorSwitcher.h"
#include "models/board/BoardModel.h"
#include "domain/board/BoardKind.h"
#include "services/account/FakeWexlyAccount.h"
#include "services/git/GitTestSupport.h"
#include "services/project/ProjectStore.h"
#include "ui/navigator/ProjectTitleRow.h"
#include "ui/project/FloatingPanel.h"
#include "ui/project/WindowGeometry.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/platform/ReduceMotion.h"

#include "support/ShellScope.h"
#include "ui/design/Spinner.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QLayout>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <QtGui/QAccessible>

namespace wexly::navigator_view_tests {

// These calls are static and return plain strings, so the wording and the menu's order are checked
// without a window. The first argument of menuItems says whether the row is a folder, the second
// is its git state, empty when git reports nothing for it.
TEST(FileRowMarks, GitHelpAndTheMenuFollowTheStateAndKind)
{
    // Each state is paired with the full help text a row shows for it, so a change of wording in
    // FileRow::gitHelp has to be made here as well.
    const QList<QPair<GitFileState, QString>> help{
        {GitFileState::modified, "変更（HEAD から）"}, {GitFileState::added, "追加（stage 済み）"},
        {GitFileState::untracked, "Git の外（未追跡）"}, {GitFileState::deleted, "削除"},
        {GitFileState::renamed, "名前の変更"},          {GitFileState::conflicted, "衝突"},
    };
    for (const auto& row : help)
        EXPECT_EQ(FileRow::gitHelp(row.first), row.second);

    // A folder's menu leads with the two creation commands. The empty third entry ends that group,
    // and mid(0, 3) compares only this beginning, so the rest of the folder menu can grow without
    // touching this check.
    const QStringList folder = FileRow::menuItems(true, std::nullopt);
    EXPECT_EQ(folder.mid(0, 3), (QStringList{"新しいファイル", "新しいフォルダ", ""}));
    EXPECT_FALSE(folder.contains("エディタで開く"));
    EXPECT_FALSE(folder.contains("ボードに置く"));
    const QString diff = QStringLiteral("変更を見る（HEAD との差分）");
    // The difference with HEAD needs a file that HEAD holds and that git can compare: a file with
    // no state, an added one and an untracked one do not offer it, and neither does one in
    // conflict.
    for (const std::optional<GitFileState> state :
         {std::optional<GitFileState>(), std::optional(GitFileState::added), std::optional(GitFileState::untracked),
          std::optional(GitFileState::conflicted)})
        EXPECT_FALSE(FileRow::menuItems(false, state).contains(diff));
    for (const GitFileState state : {GitFileState::modified, GitFileState::renamed}) {
        const QStringList items = FileRow::menuItems(false, state);
        // indexOf gives -1 when the text is missing, and 0 would put items[at - 1] out of range.
        // The ASSERT_GT stops the test in both cases before the neighbours are read.
        const qsizetype at = items.indexOf(diff);
        ASSERT_GT(at, 0);
        EXPECT_EQ(items[at - 1], "エディタで開く");
        EXPECT_EQ(items[at + 1], "ボードに置く");
    }
    // The trash command is the last entry of a file's menu, so a new command has to go in above
    // it.
    EXPECT_EQ(FileRow::menuItems(false, std::nullopt).last(), "ゴミ箱に入れる");
    EXPECT_TRUE(FileRow::menuItems(false, std::nullopt).contains("ファイルマネージャで表示"));
}

// The values of MarkInputs go by position: folder, unsaved, something changed inside, git state,
// references on this board, references on other boards. FileRow::marks gives back an empty
// optional when the row has nothing to draw, which spares the painting code a mark with no
// content.
TEST(FileRowMarks, ReferencesUnsavedAndGitMarks)
{
    using In = FileRow::MarkInputs;
    // Inputs left at their defaults give no marks at all, not an object with empty fields. The
    // folder on the next line has 3 and 2 references and still gives none.
    EXPECT_FALSE(FileRow::marks(In{}));
    EXPECT_FALSE(FileRow::marks(In{true, false, false, std::nullopt, 3, 2})) << "folders show no references";

    // With 2 here and 2 elsewhere the mark shows "2", the count of this board alone and not the
    // sum of 4. The other boards are told only in the help text.
    const auto both = FileRow::marks(In{false, false, false, std::nullopt, 2, 2});
    ASSERT_TRUE(both);
    EXPECT_EQ(both->references, QStringLiteral("2"));
    EXPECT_TRUE(both->referencesHere);
    EXPECT_EQ(both->referencesHelp, QStringLiteral("このボードに 2 枚、他の 2 枚のボードにもある"));
    // With 0 here and 3 elsewhere a number would read as a count on this board, so the mark is the
    // word for "other" and referencesHere is false. The count of 3 moves to the help text.
    const auto others = FileRow::marks(In{false, false, false, std::nullopt, 0, 3});
    ASSERT_TRUE(others);
    EXPECT_EQ(others->references, QStringLiteral("他"));
    EXPECT_FALSE(others->referencesHere);
    EXPECT_EQ(others->referencesHelp, QStringLiteral("他の 3 枚のボードにある"));

    // A folder carries the fact that something inside it changed as its own flag. It has no git
    // letter of its own, so git stays empty although changedInside is set.
    const auto folder = FileRow::marks(In{true, false, true, std::nullopt, 0, 0});
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->changedInside);
    EXPECT_FALSE(folder->references);
    EXPECT_FALSE(folder->git);

    // This input has both an unsaved edit and a conflict, and marks() keeps the two side by side.
    // Neither hides the other.
    const auto conflicted = FileRow::marks(In{false, true, false, GitFileState::conflicted, 0, 0});
    ASSERT_TRUE(conflicted);
    EXPECT_EQ(FileRow::gitLetter(*conflicted->git), QStringLiteral("!"));
    // A conflict takes the colour of a deletion, so only the letter "!" and the help text tell the
    // two apart.
    EXPECT_EQ(Theme::gitColor(GitFileState::conflicted), std::optional(Theme::gitDeletedColor()));
    EXPECT_TRUE(conflicted->unsaved);

    // The help texts are found where the marks are drawn.
    QImage image(300, 24, QImage::Format_ARGB32);
    // The painter is declared after the image and so is destroyed before it. A QPainter has to end
    // before the device it paints on goes away.
    QPainter painter(&image);
    QList<QPair<QRectF, QString>> helps;
    // With a list passed as the last argument, paintMarks also records the rectangle and the help
    // text of the marks it draws. Painting and help then use the same geometry and cannot drift
    // apart.
    FileRow::paintMarks(painter, *folder, QRectF(0, 0, 300, 24), false, &helps);
    ASSERT_EQ(helps.size(), 1);
    EXPECT_EQ(helps[0].second, QStringLiteral("中に変更がある"));
    // Emptied between the two paintings, so that the size checked below counts the second call
    // alone.
    helps.clear();
    FileRow::paintMarks(painter, *conflicted, QRectF(0, 0, 300, 24), false, &helps);
    // The conflicted file is drawn with its unsaved mark too, yet there is one help text: the
    // unsaved mark brings none.
    ASSERT_EQ(helps.size(), 1);
    EXPECT_EQ(helps[0].second, QStringLiteral("衝突"));
}

// A file name may hold line feeds, tabs or direction marks, which would break a row's single line
// or change its reading order. shownName puts one replacement character in the place of each, so
// the length stays the same and the user sees that something is there.
TEST(FileRowMarks, NamesShowAsOneLineOfPlainText)
{
    const QChar r(QChar::ReplacementCharacter);
    EXPECT_EQ(shownName(QStringLiteral("a\nb\tc")), QStringLiteral("a") + r + u'b' + r + u'c');
    // U+202E turns the text after it to run from right to left. Drawn as it is, this name would
    // look like "evilexe.txt" and hide that it ends in ".exe".
    EXPECT_EQ(shownName(QString::fromUtf16(u"evil\u202Etxt.exe")), QStringLiteral("evil") + r + QStringLiteral("txt.exe"));
    // Quotes, spaces and Japanese letters are ordinary text and pass through unchanged.
    EXPECT_EQ(shownName(QStringLiteral("\"quoted\" 名前")), QStringLiteral("\"quoted\" 名前"));
}

// The dialog texts are built from the data alone, so they can be checked without opening a dialog.
// One item is named in the message; from two on, only their number is given.
TEST(NavigatorDialogs, MessagesNameOneItemOrCountThem)
{
    // The three values are the files coming in, the folder they go to and the names already taken
    // there.
    FileTreeModel::IncomingFiles one{{"/x/a.txt"}, "/p", {"a.txt"}};
    EXPECT_EQ(NavigatorDialogs::conflictMessage(one),
              QStringLiteral("「a.txt」はこの場所にすでにあります。置き換えると、今の物はゴミ箱に入ります。"));
    FileTreeModel::IncomingFiles two{{"/x/a.txt", "/x/b.txt"}, "/p", {"a.txt", "b.txt"}};
    EXPECT_EQ(NavigatorDialogs::conflictMessage(two),
              QStringLiteral("2 件はこの場所にすでにあります。置き換えると、今の物はゴミ箱に入ります。"));
    // trashMessage takes a whole path and shows its last part: "/p/deep/in/side/a.txt" is named as
    // "a.txt".
    EXPECT_EQ(NavigatorDialogs::trashMessage("/p/deep/in/side/a.txt"),
              QStringLiteral("「a.txt」をゴミ箱に入れます。ファイルマネージャのゴミ箱から戻せます。"));
}

// One entry in a window beside another widget to press.
class NameEntryTest : public ::testing::Test {
public:
    QWidget window;
    // Owned by the window. The window member has to stand before this one, because members are
    // initialised in the order of their declaration and this initialiser already uses the window
    // as its parent.
    QWidget* other = new QWidget(&window);
    // Also a child of the window. make() may delete it directly all the same, since a QObject
    // removes itself from its parent when it is destroyed.
    NameEntryRow* entry = nullptr;
    // What the two callbacks of the entry reported since the last make(): each committed text in
    // order, and how often the entry was cancelled. Together they show a double ending, which one
    // flag could not.
    QStringList commits;
    int cancels = 0;

    // Starts one case from scratch: a new entry, empty records and a window on the screen. Without
    // the reset, the counts of one table row would run into the next.
    void make(const QString& initial)
    {
        // On the first call the pointer is null, and deleting null does nothing.
        delete entry;
        commits.clear();
        cancels = 0;
        entry = new NameEntryRow(1, "doc", initial, "名前", &window);
        entry->setGeometry(0, 0, 240, 24);
        // The second widget starts at y = 100, well below the entry that ends at 24, so a press on
        // it is surely outside the entry.
        other->setGeometry(0, 100, 240, 24);
        entry->onCommit = [this](const QString& text) { commits.append(text); };
        entry->onCancel = [this] { ++cancels; };
        entry->show();
        window.resize(240, 200);
        window.show();
        // Lets the events of showing the window arrive before the first key or press is sent.
        QCoreApplication::processEvents();
    }
    void type(const QString& text)
    {
        // Selecting everything first makes the typed text replace the initial name instead of
        // being added to it.
        entry->field()->selectAll();
        QTest::keyClicks(entry->field(), text);
    }
    // Presses and releases a button on the neighbouring widget. The event loop then runs twice, so
    // that work posted during the first pass is delivered before the caller looks at the records.
    void pressOutside(Qt::MouseButton button)
    {
        QTest::mousePress(other, button, {}, QPoint(10, 10));
        QTest::mouseRelease(other, button, {}, QPoint(10, 10));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

// Runs each way of ending an edit against a fresh entry and compares both records. Checking
// commits and cancels together proves that an entry ends in exactly one of the two ways.
TEST_F(NameEntryTest, EditingEndsOnceAndOnlyOutsideTheEntry)
{
    // One case: the initial name, the text typed over it (none leaves the field untouched), the
    // action that ends the edit, and the records expected afterwards.
    struct Row {
        QString initial;
        std::optional<QString> typed;
        std::function<void(NameEntryTest&)> end;
        QStringList commits;
        int cancels;
    };
    const auto returnKey = [](NameEntryTest& t) { QTest::keyClick(t.entry->field(), Qt::Key_Return); };
    const auto escape = [](NameEntryTest& t) { QTest::keyClick(t.entry->field(), Qt::Key_Escape); };
    const auto left = [](NameEntryTest& t) { t.pressOutside(Qt::LeftButton); };
    const auto right = [](NameEntryTest& t) { t.pressOutside(Qt::RightButton); };
    const auto middle = [](NameEntryTest& t) { t.pressOutside(Qt::MiddleButton); };
    // Return commits the field exactly as it stands, even if blank or unchanged, so the receiver
    // has to check the text. A press outside is softer: a blank or unchanged field counts as a
    // cancel, anything else is committed with its spaces, as " b.txt " shows. The mouse button
    // makes no difference for a changed name, and Escape drops it.
    const QList<Row> rows{
        {"a.txt", std::nullopt, returnKey, {"a.txt"}, 0},
        {"a.txt", "   ", returnKey, {"   "}, 0},
        {"a.txt", "   ", left, {}, 1},
        {"a.txt", std::nullopt, left, {}, 1},
        {"a.txt", " b.txt ", left, {" b.txt "}, 0},
        {"a.txt", "b.txt", escape, {}, 1},
        {"a.txt", "b.txt", right, {"b.txt"}, 0},
        {"a.txt", "b.txt", middle, {"b.txt"}, 0},
    };
    for (const Row& row : rows) {
        make(row.initial);
        if (row.typed)
            type(*row.typed);
        row.end(*this);
        EXPECT_EQ(commits, row.commits) << row.typed.value_or("(unchanged)").toStdString();
        EXPECT_EQ(cancels, row.cancels) << row.typed.value_or("(unchanged)").toStdString();
    }

    // A press inside the field leaves the entry open; after a cancel nothing more happens.
    make("a.txt");
    type("c.txt");
    QTest::mouseClick(entry->field(), Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    EXPECT_TRUE(commits.isEmpty());
    EXPECT_EQ(cancels, 0);
    QTest::keyClick(entry->field(), Qt::Key_Escape);
    // The field still holds the changed text "c.txt", so an entry that went on listening after
    // Escape would commit it on this press. The cancel count has to stay at 1 and the commits
    // empty.
    pressOutside(Qt::LeftButton);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(commits.isEmpty());
}

// The navigator of a real project model on a real folder.
class NavigatorViewTest : public project_test::ProjectFixture {
protected:
    // Puts a small tree on the disk, builds the project on it and shows the navigator in a 260 by
    // 700 window. The fixture's own SetUp goes first, since root is used straight after it.
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // The folder and its file exist before make() builds the project, so the first listing can
        // already hold them and no test has to wait for a change to be noticed.
        QDir().mkpath(root + "/docs/sub");
        QFile file(root + "/docs/a.md");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        handle = &make();
        // The models are handed over by reference and stay owned by the project handle. The last
        // four members are left empty; among them is the git status, which is why the switcher of
        // this view has no badge.
        NavigatorContext context{handle->fileTree(), handle->tabs(), handle->layout(), handle->boards(),
                                 handle->references(), {}, {}, {}, {}};
        view = new NavigatorView(std::move(context), &window);
        window.resize(260, 700);
        view->resize(260, 700);
        window.show();
        QCoreApplication::processEvents();
    }
    // The view holds references into the project's models, so it has to go before the fixture
    // tears the project down. Tests that delete the view themselves set the pointer to null, which
    // makes this delete do nothing.
    void TearDown() override
    {
        delete view;
        ProjectFixture::TearDown();
    }
    FileTreeModel& tree() const { return handle->fileTree(); }
    FileListView& list() const { return *view->fileList(); }
    // Gives the list three rounds of the event loop. A change in the tree can post an update whose
    // handling posts another, so a single round might stop before the rows are rebuilt.
    void settleList()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // The centre of a row in viewport coordinates. The row has to be listed at that moment:
    // rowRect gives an empty optional otherwise, and it is read here without a check.
    QPoint centreOf(const QString& path) const { return list().rowRect(path)->center(); }

    project_test::ProjectHandle* handle = nullptr;
    QWidget window;
    NavigatorView* view = nullptr;
};

// Follows one creation from the entry row through a refused name to the finished file. The test
// does not open the folder itself: starting a creation inside docs is enough to have its children
// listed.
TEST_F(NavigatorViewTest, TheCreationRowMakesTheFileSelectsItAndOpensIt)
{
    tree().beginCreating(FileTreeModel::Creation::file, root + "/docs");
    settleList();
    NameEntryRow* entry = list().nameEntry();
    ASSERT_TRUE(entry);
    // Above the folder's first child, one level deeper than the folder.
    EXPECT_LT(entry->geometry().top(), list().rowRect(root + "/docs/sub")->top());
    EXPECT_GT(entry->geometry().top(), list().rowRect(root + "/docs")->top());

    // The slash would make the name a path. The name is refused with a message in the error band,
    // and the entry stays so that the user can correct the text.
    QTest::keyClicks(entry->field(), "a/b");
    QTest::keyClick(entry->field(), Qt::Key_Return);
    settleList();
    EXPECT_EQ(view->errorText(), QStringLiteral("「/」「:」は使えません"));
    EXPECT_FALSE(view->errorBand()->isHidden());
    ASSERT_TRUE(list().nameEntry()) << "kept for correction";

    // The entry is asked for again rather than kept in the earlier pointer, since the list may
    // have rebuilt its rows while the error was shown.
    list().nameEntry()->field()->setText("report.md");
    QTest::keyClick(list().nameEntry()->field(), Qt::Key_Return);
    settleList();
    EXPECT_TRUE(QFileInfo(root + "/docs/report.md").isFile());
    // The tree speaks in absolute paths, the tabs in paths relative to the root, so the same file
    // appears as root + "/docs/report.md" here and as "docs/report.md" on the next line.
    EXPECT_EQ(tree().selectedPath(), root + "/docs/report.md");
    EXPECT_EQ(handle->tabs().activeTabPath(), QStringLiteral("docs/report.md"));
    // The good name also clears the message left by the refused one.
    EXPECT_TRUE(view->errorBand()->isHidden());
    EXPECT_FALSE(list().nameEntry());
}

// Ending a rename by pressing another row sets two wishes against each other: the finished rename
// selects the renamed file, the press selects the row under the pointer. The press has to win.
TEST_F(NavigatorViewTest, RenamingInlineEndsWithAPressOnAnotherRow)
{
    tree().expand(root + "/docs");
    settleList();
    tree().beginRenaming(root + "/docs/a.md");
    settleList();
    ASSERT_TRUE(list().nameEntry());
    list().nameEntry()->field()->selectAll();
    QTest::keyClicks(list().nameEntry()->field(), "notes.md");
    // The point is taken before the press, while the rows still stand as the user sees them. The
    // folder sub is listed above the file being renamed, so its place does not depend on the new
    // name.
    const QPoint other = centreOf(root + "/docs/sub");
    // As from X: the entry ends between the press and its release.
    QTest::mousePress(list().viewport(), Qt::LeftButton, {}, other);
    settleList();
    QTest::mouseRelease(list().viewport(), Qt::LeftButton, {}, other);
    settleList();
    EXPECT_TRUE(QFileInfo::exists(root + "/docs/notes.md"));
    EXPECT_FALSE(QFileInfo::exists(root + "/docs/a.md"));
    EXPECT_EQ(tree().selectedPath(), root + "/docs/sub") << "the pressed row, though the move selected the file";
    EXPECT_FALSE(list().nameEntry());
}

// Asks ProjectSeams::treeFolder, which other parts use to learn where a drop would land, about
// each area of the list. It has to give the folder that would receive the item, or nothing where
// no folder is meant.
TEST_F(NavigatorViewTest, WindowPointsMapToTheHeaderRowsAndTheSpaceBelow)
{
    tree().expand(root + "/docs");
    settleList();
    // treeFolder takes points of the window, while the rows are measured in the list's viewport,
    // so each point is mapped through the widgets in between.
    const auto windowPoint = [&](QPoint inViewport) {
        const QPoint p = list().viewport()->mapTo(&window, inViewport);
        return Point{double(p.x()), double(p.y())};
    };
    ProjectSeams& seams = handle->seams();
    // The header is drawn by the list and has no widget of its own. placeOnScreen gives its
    // rectangle in global coordinates, which is why it is mapped back into the viewport before
    // windowPoint is used.
    const QRect header = list().placeOnScreen("navigator.files")->first;
    const QPoint headerInViewport = list().viewport()->mapFromGlobal(header.center());
    EXPECT_EQ(seams.treeFolder(windowPoint(headerInViewport)), root);
    EXPECT_EQ(seams.treeFolder(windowPoint(centreOf(root + "/docs/sub"))), root + "/docs/sub");
    EXPECT_EQ(seams.treeFolder(windowPoint(centreOf(root + "/docs/a.md"))), root + "/docs") << "a file's folder";
    // A point 10 pixels above the lower edge lies under the last row. The empty space there
    // belongs to the root, like the header.
    EXPECT_EQ(seams.treeFolder(windowPoint(QPoint(20, list().viewport()->height() - 10))), root);
    EXPECT_FALSE(seams.treeFolder(windowPoint(QPoint(20, 10)))) << "the boards section";
    // x = 2000 is far outside the window, which is 260 wide.
    EXPECT_FALSE(seams.treeFolder(Point{2000, 10}));
}

// The geometry of the list stays known while another page or a closed panel hides it. treeFolder
// therefore has to ask the layout as well, or a board item could be dropped into a folder nobody
// sees.
TEST_F(NavigatorViewTest, BoardItemsFindAFolderOnlyWhileTheTreeIsShown)
{
    tree().expand(root + "/docs");
    settleList();
    const QPoint inWindow = list().viewport()->mapTo(&window, centreOf(root + "/docs/sub"));
    const Point point{double(inWindow.x()), double(inWindow.y())};
    ProjectSeams& seams = handle->seams();
    WindowLayout& layout = handle->layout();
    layout.setLeftOpen(true);
    // The point has to hit a folder while the tree is shown. Otherwise the empty answers below
    // would prove nothing.
    ASSERT_EQ(seams.treeFolder(point), root + "/docs/sub");
    for (NavigatorMode mode :
         {NavigatorMode::search, NavigatorMode::references, NavigatorMode::problems, NavigatorMode::sourceControl}) {
        layout.setNavigatorMode(mode);
        EXPECT_FALSE(seams.treeFolder(point)) << int(mode);
    }
    // Back to the tree page first, so that in the next check the closed panel is the one thing
    // that hides the list.
    layout.setNavigatorMode(NavigatorMode::tree);
    layout.setLeftOpen(false);
    EXPECT_FALSE(seams.treeFolder(point)) << "the panel closed";
    layout.setPeeking(PanelSide::left);
    EXPECT_EQ(seams.treeFolder(point), root + "/docs/sub") << "the closed panel peeking";
}

// Compares two places of one row: rowRectAt is where it belongs in the new layout, paintedRectAt
// where it is drawn at this moment. During the movement they differ, and at its end they are the
// same.
TEST_F(NavigatorViewTest, AFolderOpensAndClosesOverAFifthOfASecondAndAtOnceWithReducedMotion)
{
    FakeClock clock;
    // While this scope lives, animation time moves only by clock.advance, so the places at 0, 100
    // and 200 ms are exact and do not depend on the speed of the machine.
    SharedClockScope scope(clock);
    // Motion is forced on, because a desktop set to reduced motion would skip the slide. The guard
    // on the next line gives the setting back even if an assertion leaves the test early.
    ReduceMotion::setOverride(false);
    const auto cleanup = qScopeGuard([] { ReduceMotion::setOverride(std::nullopt); });
    for (const char* name : {"/docs/b.md", "/docs/c.md", "/zeta.txt"}) {
        QFile file(root + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Has both folders listed again at once, instead of waiting for the file watcher to report the
    // new files.
    tree().invalidate({root, root + "/docs"});
    settleList();
    const QString docs = root + "/docs";
    // Looks the row up by its path on each call. Its index grows by four when docs opens and
    // shrinks again when it closes, so a stored index would point at another row.
    const auto zeta = [&] {
        for (int i = 0; i < list().rows().size(); ++i)
            if (list().rows()[i].node.url == root + "/zeta.txt")
                return i;
        return -1;
    };
    const QRect closed = list().rowRectAt(zeta());
    ASSERT_GE(zeta(), 0);

    // docs opens to a.md, b.md, c.md and sub: the rows below slide down by four rows, easing out.
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, centreOf(docs));
    settleList();
    const QRect open = list().rowRectAt(zeta());
    // This is the final layout, already in force while the painting still moves: four new rows,
    // each a row height plus the spacing.
    ASSERT_EQ(open.top() - closed.top(), 4 * int(NavRow::height + NavRow::spacing));
    EXPECT_TRUE(list().isRevealing());
    EXPECT_EQ(list().paintedRectAt(zeta()), closed) << "the rows below start where they were";
    // Half of the 200 ms. A slide of even speed would be at the middle here; one that eases out is
    // already past it but not yet at the end.
    clock.advance(100);
    const int midway = list().paintedRectAt(zeta()).top();
    EXPECT_GT(midway - closed.top(), (open.top() - closed.top()) / 2) << "more than half the way at half the time";
    EXPECT_LT(midway, open.top());
    // The second 100 ms completes the time, so the list reports no movement and the row is painted
    // where it belongs.
    clock.advance(100);
    EXPECT_FALSE(list().isRevealing());
    EXPECT_EQ(list().paintedRectAt(zeta()), open);

    // Closing slides them back up from where they stand.
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, centreOf(docs));
    settleList();
    EXPECT_FALSE(tree().isExpanded(docs));
    EXPECT_EQ(list().paintedRectAt(zeta()), open);
    // A quarter of the way in time, so the row has to be strictly between its open and its closed
    // place.
    clock.advance(50);
    EXPECT_LT(list().paintedRectAt(zeta()).top(), open.top());
    EXPECT_GT(list().paintedRectAt(zeta()).top(), closed.top());
    // A painting in the middle of it draws the rows that went without fault.
    QImage picture(list().viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // At this moment the children of docs are gone from rows() but are still drawn as they slide
    // away. Rendering now makes the list paint them from what it kept, not from the model.
    list().viewport()->render(&picture);
    // 50 + 200 ms is more than the full duration, so the slide is over.
    clock.advance(200);
    EXPECT_EQ(list().paintedRectAt(zeta()), closed);

    // A listing that changed and a folder opened with reduced motion are shown at once.
    QFile added(root + "/new.txt");
    ASSERT_TRUE(added.open(QIODevice::WriteOnly));
    // The new file changes the listing without a folder being opened or closed. Such a change does
    // not animate, or rows would slide whenever something is written to the disk.
    tree().invalidate({root});
    settleList();
    EXPECT_FALSE(list().isRevealing());
    ReduceMotion::setOverride(true);
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, centreOf(docs));
    settleList();
    EXPECT_TRUE(tree().isExpanded(docs));
    EXPECT_FALSE(list().isRevealing());
    EXPECT_EQ(list().paintedRectAt(zeta()), list().rowRectAt(zeta()));
    // The list's timers belong to this test's clock.
    delete view;
    // TearDown deletes this pointer again, so it has to be null by then.
    view = nullptr;
}

// Shows what a press in the list means beyond selection: it also marks the tree as the receiver of
// the clipboard commands, even when the press hits no row.
TEST_F(NavigatorViewTest, RowsSelectToggleAndRecordThePress)
{
    const QPoint docs = centreOf(root + "/docs");
    // One click on a folder both selects it and turns it open.
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, docs);
    settleList();
    EXPECT_EQ(tree().selectedPath(), root + "/docs");
    EXPECT_TRUE(tree().isExpanded(root + "/docs"));
    // The tree is asked with the widget that has the focus now, the way a copy or paste command
    // would ask before it acts on files.
    EXPECT_TRUE(tree().receivesClipboardCommands(QApplication::focusWidget()));
    ASSERT_TRUE(list().rowRect(root + "/docs/a.md"));

    // Empty space deselects; the press is still the tree's.
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, QPoint(20, list().viewport()->height() - 10));
    EXPECT_FALSE(tree().selectedPath());
    EXPECT_TRUE(tree().receivesClipboardCommands(QApplication::focusWidget()));

    // A double click on a file opens it on the board surface.
    const QPoint file = centreOf(root + "/docs/a.md");
    QTest::mouseDClick(list().viewport(), Qt::LeftButton, {}, file);
    settleList();
    EXPECT_EQ(handle->tabs().activeTabPath(), QStringLiteral("docs/a.md"));
}

// The listing can be older than the disk. A press therefore looks at what the path is at that
// moment, and not at what the row said when it was listed.
TEST_F(NavigatorViewTest, ARowActsOnWhatTheDiskHoldsWhenItIsPressed)
{
    QFile(root + "/docs/gone.md").open(QIODevice::WriteOnly);
    tree().expand(root + "/docs");
    settleList();
    // Changed under the listing, before the watcher is heard: a file went.
    ASSERT_TRUE(list().rowRect(root + "/docs/gone.md"));
    // Taken before the file is removed, because centreOf needs a row that is still listed.
    const QPoint gone = centreOf(root + "/docs/gone.md");
    ASSERT_TRUE(QFile::remove(root + "/docs/gone.md"));
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, gone);
    settleList();
    EXPECT_FALSE(tree().selectedPath()) << "a row whose file went selects nothing";
    // The press also brings the listing up to date: the row is gone afterwards, without the
    // watcher having been waited for.
    EXPECT_FALSE(list().rowRect(root + "/docs/gone.md"));

    // A file became a folder: the press opens the folder.
    ASSERT_TRUE(list().rowRect(root + "/docs/a.md"));
    const QPoint file = centreOf(root + "/docs/a.md");
    ASSERT_TRUE(QFile::remove(root + "/docs/a.md"));
    // mkpath creates the folder a.md and the folder inner within it, so the path that was a file a
    // moment ago now names a folder with a child.
    ASSERT_TRUE(QDir().mkpath(root + "/docs/a.md/inner"));
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, file);
    settleList();
    EXPECT_EQ(tree().selectedPath(), root + "/docs/a.md");
    EXPECT_TRUE(tree().isExpanded(root + "/docs/a.md"));
    EXPECT_TRUE(list().rowRect(root + "/docs/a.md/inner")) << "listed again as the folder it is";
    // No tab was opened, although the row had been listed as a file when it was pressed.
    EXPECT_FALSE(handle->tabs().activeTabPath());
}

// Opens enough folders to make the storage of the listings grow several times during one build of
// the rows. A reference into it that was held across a read would go wrong here.
TEST_F(NavigatorViewTest, ManyOpenFoldersAreListedInOrder)
{
    // Each open folder is read while the list is built: the cache grows under the walk.
    for (int i = 0; i < 300; ++i) {
        // The number is padded to three digits, so 7 becomes "f007". Sorting by name then gives
        // the same order as counting.
        const QString folder = root + QStringLiteral("/many/f%1").arg(i, 3, 10, QLatin1Char('0'));
        QDir().mkpath(folder + "/inner");
        // Each child is marked open while its parent is still closed. When the parent opens below,
        // all 300 have to be read in one go.
        tree().expand(folder);
    }
    tree().expand(root + "/many");
    settleList();
    const QVector<FileListView::Row>& rows = list().rows();
    QStringList listed;
    // Keeps the nodes under "many" and cuts the path down to what follows it: "/many/" has 6
    // characters, hence root.size() + 6.
    for (const FileListView::Row& row : rows) {
        if (row.kind == FileListView::Row::Kind::node && row.node.url.startsWith(root + "/many/"))
            listed.append(row.node.url.mid(root.size() + 6));
    }
    // 300 folders with one inner folder each make 600 rows. Index 1 being "f000/inner" shows that
    // a folder's children come straight after it, before the next folder.
    ASSERT_EQ(listed.size(), 600);
    EXPECT_EQ(listed[0], QStringLiteral("f000"));
    EXPECT_EQ(listed[1], QStringLiteral("f000/inner"));
    EXPECT_EQ(listed[599], QStringLiteral("f299/inner"));
}

// Triggers the real actions of a file's menu and looks at what each one starts in the tree model,
// so a command wired to the wrong operation is found here.
TEST_F(NavigatorViewTest, TheRowMenuStartsTheTreesOperations)
{
    tree().expand(root + "/docs");
    settleList();
    // A copy of the node is taken out of the rows. The list may rebuild them during the operations
    // below, and the copy does not depend on them.
    FileNode node;
    for (const FileListView::Row& row : list().rows()) {
        if (row.node.url == root + "/docs/a.md")
            node = row.node;
    }
    ASSERT_FALSE(node.url.isEmpty());
    // The menu is made without a parent, so the test owns it and the unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(list().menuFor(node, nullptr));
    // Finds an action by its shown text and triggers it. It returns false when no action has that
    // text, so a renamed command fails at its ASSERT_TRUE and not later with a confusing result.
    const auto trigger = [&](const QString& text) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                action->trigger();
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(trigger("ゴミ箱に入れる"));
    // The command only records the wish. The file is untouched until the dialog is answered, and
    // cancelling takes the wish back.
    EXPECT_EQ(tree().pendingTrash(), root + "/docs/a.md");
    settleList();
    auto* dialog = view->findChild<QMessageBox*>("navigator.trashDialog");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->text(), QStringLiteral("「a.md」をゴミ箱に入れます。ファイルマネージャのゴミ箱から戻せます。"));
    dialog->findChild<QPushButton*>("navigator.trash.cancel")->click();
    settleList();
    EXPECT_FALSE(tree().pendingTrash());
    EXPECT_TRUE(QFileInfo::exists(root + "/docs/a.md"));

    ASSERT_TRUE(trigger("複製"));
    // The copy gets the next free name, with the number before the ending: "a.md" gives "a 2.md".
    EXPECT_TRUE(QFileInfo::exists(root + "/docs/a 2.md"));
    ASSERT_TRUE(trigger("同じフォルダに新しいフォルダ"));
    // For a file, the new folder goes into the folder that holds it, so the target is docs and not
    // the file's own path.
    EXPECT_EQ(tree().creating(), (FileTreeModel::Creating{root + "/docs", FileTreeModel::Creation::folder}));
    ASSERT_TRUE(trigger("相対パスをコピー"));
    // Relative to the project root here, absolute in the check that follows.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("docs/a.md"));
    ASSERT_TRUE(trigger("パスをコピー"));
    EXPECT_EQ(QApplication::clipboard()->text(), root + "/docs/a.md");
}

// Three sources feed the bands of the column: a copy into the project, the writer of the board
// files and the last error. The first two share the progress band and its label; errors have a
// band of their own.
TEST_F(NavigatorViewTest, TheBandsFollowTheCopyTheBoardWriterAndTheLastError)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    QTemporaryDir outside;
    QFile in(outside.path() + "/in.md");
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    // 2 << 20 is 2,097,152 bytes. Counted in millions this is the "2.1" expected further down.
    in.write(QByteArray(2 << 20, 'x'));
    in.close();
    // The model's agent probe shares the copy's pool: it ends first, so an idle pool means
    // the copy is done.
    ASSERT_TRUE(BlockingWork::pool().waitForDone(30'000));
    // Under another page too: the bands belong to the column.
    handle->layout().toggleNavigator(NavigatorMode::search);
    ASSERT_TRUE(tree().receiveDropped({DroppedItem::fromFile(in.fileName())}, root));
    // Time for the band to appear has to pass on the fake clock. The copy itself runs on a real
    // thread and does not depend on that clock.
    clock.advance(400);
    EXPECT_TRUE(tree().isCopyingIn());
    EXPECT_FALSE(view->progressBand()->isHidden());
    const Spinner* spinner = view->progressBand()->findChild<Spinner*>();
    ASSERT_TRUE(spinner);
    EXPECT_EQ(spinner->width(), Spinner::small);
    EXPECT_TRUE(spinner->isTurning());
    auto* text = view->progressBand()->findChild<QLabel*>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), QStringLiteral("コピーしています…"));
    // The amount written so far, read while the copy's report is still on its way.
    for (int i = 0; i < 1000 && BlockingWork::pool().activeThreadCount() > 0; ++i)
        QThread::msleep(2);
    // Lets the timer that refreshes the amount run once more. All bytes are written by now, so the
    // label has to show the whole size.
    clock.advance(250);
    EXPECT_EQ(text->text(), NavigatorView::copyingText(2 << 20));
    EXPECT_TRUE(text->text().startsWith(QStringLiteral("コピーしています…（2.1 "))) << text->text().toStdString();
    // waitFor runs the event loop, which delivers the report of the copy and hides the band.
    EXPECT_TRUE(project_test::waitFor([&] { return !tree().isCopyingIn(); }));
    EXPECT_TRUE(view->progressBand()->isHidden());
    tree().setWritingBoardFiles(true);
    EXPECT_FALSE(view->progressBand()->isHidden());
    // The label found during the copy is still the one in use: the band is hidden and shown again,
    // not built anew.
    EXPECT_EQ(text->text(), QStringLiteral("保存しています…"));
    tree().setWritingBoardFiles(false);

    tree().setErrorMessage(QStringLiteral("移動できませんでした: 理由"));
    EXPECT_FALSE(view->errorBand()->isHidden());
    EXPECT_EQ(view->errorText(), QStringLiteral("移動できませんでした: 理由"));
    view->errorBand()->findChild<QToolButton*>("navigator.errorClose")->click();
    // The close button clears the message in the model. The band follows from that, so the old
    // error does not come back with the next update.
    EXPECT_FALSE(tree().errorMessage());
    EXPECT_TRUE(view->errorBand()->isHidden());
}

// A label with word wrap can be given less height than its text needs, and then loses lines
// without notice. The band has to take its height from the wrapped text.
TEST_F(NavigatorViewTest, TheErrorBandGrowsWithItsMessage)
{
    // Two lines and more at the sidebar's width: the band is as tall as its wrapped text.
    for (const QString& message : {QStringLiteral("コピーできませんでした: とても長いフォルダの名前の中にあるファイルが読めませんでした"),
                                   QStringLiteral("「loop」を開けません:\nリンクが自分自身をたどっています\n三行目")}) {
        tree().setErrorMessage(message);
        settleList();
        auto* text = view->errorBand()->findChild<QLabel*>(QStringLiteral("navigator.errorText"));
        ASSERT_TRUE(text);
        // The height the text needs at the width it really has. The check that follows makes sure
        // the sample fills at least two lines, since a single line would fit in a band of fixed
        // height as well.
        const int wanted = text->heightForWidth(text->width());
        EXPECT_GE(wanted, 2 * text->fontMetrics().height()) << "a message of more than one line";
        EXPECT_GE(text->height(), wanted) << message.toStdString();
        EXPECT_LE(text->geometry().bottom(), view->errorBand()->height());
    }
}

// The row at the top is a widget apart from the list, so each has its own handling of drops. Both
// have to lead to the root, with the same highlight.
TEST_F(NavigatorViewTest, DropsOnTheTopRowAndBelowTheRowsGoIntoTheRoot)
{
    QTemporaryDir outside;
    for (const char* name : {"top.md", "below.md"}) {
        QFile file(outside.path() + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Plays a whole drag: enter, move, drop. The highlight is read between the move and the drop,
    // because the drop ends it. The result is true only if the root was lit and the drop was
    // accepted.
    const auto drop = [&](QWidget* target, QPoint at, const QString& name) {
        // The events hold only a pointer to this data, so it lives until the last of them has been
        // sent.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(outside.path() + u'/' + name)});
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        const bool rootLit = tree().isRootDropTarget();
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        return rootLit && dropped.isAccepted();
    };
    QWidget* top = view->findChild<QWidget*>("navigator.topRow");
    ASSERT_TRUE(top);
    EXPECT_TRUE(drop(top, QPoint(20, 20), "top.md"));
    EXPECT_TRUE(drop(list().viewport(), QPoint(20, list().viewport()->height() - 20), "below.md"));
    EXPECT_FALSE(tree().dropTargetPath()) << "the drop ends the highlight";
    // The files are copied in the background, so their arrival is waited for, unlike the end of
    // the highlight.
    EXPECT_TRUE(project_test::waitFor([&] { return QFileInfo::exists(root + "/top.md") && QFileInfo::exists(root + "/below.md"); }));
}

// The project already has docs/a.md, so dropping a file of that name raises the question. Whatever
// closes the dialog has to leave no pending files behind, or the next drop would meet an old
// question.
TEST_F(NavigatorViewTest, TheConflictQuestionAnswersOnceHoweverItCloses)
{
    QTemporaryDir outside;
    QFile in(outside.path() + "/a.md");
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    in.write("new");
    in.close();
    ASSERT_TRUE(tree().receiveDropped({DroppedItem::fromFile(in.fileName())}, root + "/docs"));
    settleList();
    auto* dialog = view->findChild<QMessageBox*>("navigator.conflictDialog");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("同じ名前の項目がすでにあります"));
    EXPECT_TRUE(dialog->text().startsWith(QStringLiteral("「a.md」")));
    dialog->findChild<QPushButton*>("navigator.conflict.keepBoth")->click();
    // Keeping both leaves the present file alone and gives the new one the next free name.
    EXPECT_TRUE(project_test::waitFor([&] { return QFileInfo::exists(root + "/docs/a 2.md"); }));
    EXPECT_FALSE(tree().pendingIncoming());

    // The same drop again, to close the question in another way. The dialog is looked up afresh,
    // since the first one has had its answer.
    ASSERT_TRUE(tree().receiveDropped({DroppedItem::fromFile(in.fileName())}, root + "/docs"));
    settleList();
    dialog = view->findChild<QMessageBox*>("navigator.conflictDialog");
    ASSERT_TRUE(dialog);
    // Closes the dialog without any of its buttons. This counts as a refusal: with "a.md" and "a
    // 2.md" present, another copy would have been named "a 3.md", and it must not appear.
    dialog->reject();
    settleList();
    EXPECT_FALSE(tree().pendingIncoming());
    EXPECT_FALSE(QFileInfo::exists(root + "/docs/a 3.md"));
}

// The badge is a static function of four values, so the table covers it without a repository. As
// long as there is no full status, the quick count is shown; from then on it is ignored.
TEST(NavigatorSwitcherBadge, CountsTheQuickStatusUntilTheModelHasOneThenItemsAndConflicts)
{
    using Change = GitRepository::Change;
    // Builds a change with just a path, which is what the count goes by.
    const auto change = [](const char* path) {
        Change c;
        c.path = QString::fromLatin1(path);
        return c;
    };
    GitRepository::Status mixed;
    // a.txt staged and modified again counts once; the conflict adds one.
    mixed.staged = {change("a.txt"), change("b.txt")};
    mixed.unstaged = {change("a.txt")};
    mixed.conflicted = {change("c.txt")};
    // 100 separate paths, one more than the largest number shown in full.
    GitRepository::Status many;
    for (int i = 0; i < 100; ++i)
        many.unstaged.append(change(qPrintable(QStringLiteral("f%1").arg(i))));
    // The pairs to watch: 99 is shown as it is and 100 becomes "99+". An empty status with a quick
    // count of 40 gives no badge, so the old count does not linger. Outside a repository, and on
    // the other pages, there is none whatever the counts are.
    const struct {
        NavigatorMode mode;
        bool isRepository;
        std::optional<GitRepository::Status> status;
        int quick;
        std::optional<QString> badge;
    } rows[] = {
        {NavigatorMode::sourceControl, true, std::nullopt, 0, std::nullopt},
        {NavigatorMode::sourceControl, true, std::nullopt, 1, "1"},
        {NavigatorMode::sourceControl, true, std::nullopt, 99, "99"},
        {NavigatorMode::sourceControl, true, std::nullopt, 100, "99+"},
        {NavigatorMode::sourceControl, false, std::nullopt, 5, std::nullopt},
        {NavigatorMode::tree, true, std::nullopt, 5, std::nullopt},
        {NavigatorMode::search, true, mixed, 5, std::nullopt},
        {NavigatorMode::sourceControl, true, mixed, 40, "3"},
        {NavigatorMode::sourceControl, true, GitRepository::Status{}, 40, std::nullopt},
        {NavigatorMode::sourceControl, true, many, 0, "99+"},
        {NavigatorMode::sourceControl, false, mixed, 0, std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(NavigatorSwitcher::badge(row.mode, row.isRepository, row.status, row.quick), row.badge)
            << int(row.mode) << ' ' << row.quick;
}

// Checks the pills first as they are seen and named, then as they act on the WindowLayout. The
// layout holds the current page and the open panel; the pills only change it.
TEST_F(NavigatorViewTest, TheSwitcherHasThreePillsThatTogglePagesAndOpenThePanel)
{
    NavigatorSwitcher* switcher = view->switcher();
    ASSERT_TRUE(switcher);
    // Direct children only, so that buttons nested deeper could not be taken for pills.
    const QList<QAbstractButton*> pills = switcher->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(pills.size(), 3);
    const struct {
        const char* name;
        const char* label;
        const char* key;
        const char* help; // where the chord's names do not hang on the platform's translator
    } shown[] = {{"navigator.switch.tree", "ファイル", "ファイルとボード（⇧⌘E）", "ファイルとボード（Ctrl+Shift+E）"},
                 {"navigator.switch.search", "検索", "検索（⇧⌘F）", "検索（Ctrl+Shift+F）"},
                 {"navigator.switch.sourceControl", "ソース管理", "ソース管理（⇧⌘B）", nullptr}};
    // findChildren does not promise the order on the screen, so the buttons are sorted by their x
    // before they are compared with the table.
    QList<QAbstractButton*> byPlace = pills;
    std::sort(byPlace.begin(), byPlace.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(byPlace[i]->objectName(), QString::fromLatin1(shown[i].name));
        EXPECT_EQ(byPlace[i]->accessibleName(), QString::fromUtf8(shown[i].label));
        ASSERT_TRUE(HoverName::of(byPlace[i]));
        EXPECT_EQ(HoverName::of(byPlace[i])->name(), QString::fromUtf8(shown[i].key));
        // The name is written once with the chord in symbols. HoverName::shown splits it into a
        // label and the keys as this platform writes them, so "⇧⌘E" is expected as "Ctrl+Shift+E".
        const HoverName::Split help = HoverName::shown(HoverName::of(byPlace[i])->name());
        if (shown[i].help) {
            EXPECT_EQ(help.label + "（" + help.keys.value_or("") + "）", QString::fromUtf8(shown[i].help));
        }
    }

    WindowLayout& layout = handle->layout();
    layout.setLeftOpen(true);
    QAbstractButton* search = switcher->pill(NavigatorMode::search);
    QAbstractButton* files = switcher->pill(NavigatorMode::tree);
    search->click();
    EXPECT_EQ(layout.navigatorMode(), NavigatorMode::search);
    search->click();
    EXPECT_EQ(layout.navigatorMode(), NavigatorMode::tree) << "a second click returns to the tree";
    // The tree is the page to return to, so a click on its pill while it is shown changes nothing.
    // It does not close the panel either.
    files->click();
    EXPECT_EQ(layout.navigatorMode(), NavigatorMode::tree);
    EXPECT_TRUE(layout.leftOpen());
    // With the panel closed, even the current page's pill opens it on that page.
    layout.setNavigatorMode(NavigatorMode::sourceControl);
    layout.setLeftOpen(false);
    // With the panel open, this click on the current page would go back to the tree. With it
    // closed, the click has to open the panel and keep the page.
    switcher->pill(NavigatorMode::sourceControl)->click();
    EXPECT_EQ(layout.navigatorMode(), NavigatorMode::sourceControl);
    EXPECT_TRUE(layout.leftOpen());
    // The problems and references pages have no pill.
    EXPECT_FALSE(switcher->pill(NavigatorMode::problems));
    EXPECT_FALSE(switcher->pill(NavigatorMode::references));
    EXPECT_FALSE(switcher->badgeText()) << "no git status given";
}

// The selected pill is marked by a painted background, which a screen reader cannot see. The same
// fact has to be in the accessible state, and everything has to be reachable with the Tab key.
TEST_F(NavigatorViewTest, AReaderHearsWhichPillIsCurrentAndTabReachesThePillsAndTheList)
{
    NavigatorSwitcher* switcher = view->switcher();
    ASSERT_TRUE(switcher);
    WindowLayout& layout = handle->layout();
    layout.setLeftOpen(true);
    const NavigatorMode pilled[] = {NavigatorMode::tree, NavigatorMode::search, NavigatorMode::sourceControl};
    // The references and problems pages highlight no pill, so none is selected.
    for (const NavigatorMode shown : {NavigatorMode::search, NavigatorMode::sourceControl, NavigatorMode::problems,
                                      NavigatorMode::references, NavigatorMode::tree}) {
        layout.setNavigatorMode(shown);
        // All three pills are checked for each page, so a pill that stays selected after the page
        // changed is found too. For the pages without a pill, the comparison is false three times.
        for (const NavigatorMode mode : pilled) {
            QAccessibleInterface* pill = QAccessible::queryAccessibleInterface(switcher->pill(mode));
            ASSERT_TRUE(pill);
            EXPECT_EQ(pill->role(), QAccessible::Button);
            EXPECT_TRUE(pill->state().selectable);
            EXPECT_EQ(pill->state().selected, mode == shown) << int(shown) << " " << int(mode);
        }
    }
    // A reader's press is a click.
    QAccessible::queryAccessibleInterface(switcher->pill(NavigatorMode::search))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(layout.navigatorMode(), NavigatorMode::search);
    // Tests the one bit for Tab. A policy that accepts clicks as well passes too.
    for (const NavigatorMode mode : pilled)
        EXPECT_TRUE(switcher->pill(mode)->focusPolicy() & Qt::TabFocus);
    QWidget* list = view->findChild<QWidget*>(QStringLiteral("navigator.list"));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->focusPolicy() & Qt::TabFocus);
}

// The menus and buttons of the two headers and of the empty space act on the project as a whole.
// They must not take over the folder of the selected file, as a row's own menu does.
TEST_F(NavigatorViewTest, TheHeadersButtonsAndMenusCreateInTheRootWhateverIsSelected)
{
    // Turns a menu into a list of its texts, with an empty string for each separator, so that
    // order and grouping are compared in one step.
    const auto titles = [](const QMenu& menu) {
        QStringList out;
        for (const QAction* action : menu.actions())
            out.append(action->isSeparator() ? QString() : action->text());
        return out;
    };
    // The menus live on the stack and are filled by the list. Their actions can be read and
    // triggered without the menu being shown.
    QMenu files;
    list().folderMenu(files, root);
    EXPECT_EQ(titles(files), (QStringList{"新しいファイル", "新しいフォルダ", "", "ファイルマネージャで表示", "パスをコピー"}));
    QMenu empty;
    list().emptyAreaMenu(empty);
    EXPECT_EQ(titles(empty), (QStringList{"新しいファイル", "新しいフォルダ", "新しいボード", "", "ファイルマネージャで表示"}));
    QMenu boards;
    list().boardsHeaderMenu(boards);
    EXPECT_EQ(titles(boards), QStringList{"新しいボード"});

    // "パスをコピー" leaves one plain-text path on the clipboard.
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(root + "/docs")});
    data->setHtml("<b>old</b>");
    QApplication::clipboard()->setMimeData(data);
    files.actions().last()->trigger();
    // Read from the clipboard again after the command, since its content has been replaced.
    const QMimeData* held = QApplication::clipboard()->mimeData();
    EXPECT_EQ(held->text(), root);
    EXPECT_FALSE(held->hasUrls());
    EXPECT_FALSE(held->hasHtml());

    // A click on the header's file button creates in the root, with a file inside a folder selected.
    tree().expand(root + "/docs");
    settleList();
    // With a file in docs selected, a button that followed the selection would create in docs. The
    // root expected below proves that it does not.
    tree().setSelectedPath(root + "/docs/a.md");
    const std::optional<QPair<QRect, QString>> newFile = list().placeOnScreen("navigator.newFile");
    const std::optional<QPair<QRect, QString>> newFolder = list().placeOnScreen("navigator.newFolder");
    ASSERT_TRUE(newFile && newFolder);
    // The buttons stand side by side inside the list, the file button to the left, and neither is
    // cut off by the right edge.
    EXPECT_LT(newFolder->first.right(), list().viewport()->mapToGlobal(QPoint(list().viewport()->width(), 0)).x());
    EXPECT_LT(newFile->first.right(), newFolder->first.left());
    // The button is part of what the list paints and not a widget, so the click goes to the
    // viewport at the button's place.
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, list().viewport()->mapFromGlobal(newFile->first.center()));
    settleList();
    EXPECT_EQ(tree().creating(), (FileTreeModel::Creating{root, FileTreeModel::Creation::file}));
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, list().viewport()->mapFromGlobal(newFolder->first.center()));
    settleList();
    EXPECT_EQ(tree().creating(), (FileTreeModel::Creating{root, FileTreeModel::Creation::folder}));

    // The boards header's button makes a board and leaves the section as it was.
    const bool expanded = list().boardsExpanded();
    // The board is made in the background. The size before the click is kept, so the test can wait
    // for exactly one more.
    const qsizetype before = handle->boards().list().size();
    const std::optional<QPair<QRect, QString>> newBoard = list().placeOnScreen("navigator.newBoard");
    ASSERT_TRUE(newBoard);
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, list().viewport()->mapFromGlobal(newBoard->first.center()));
    EXPECT_TRUE(project_test::waitFor([&] { return handle->boards().list().size() == before + 1; }));
    // The button lies on the header, whose own click would open or close the section. The section
    // staying as it was shows that the click was not handled twice.
    EXPECT_EQ(list().boardsExpanded(), expanded);
}

// The shared updater with a backend that counts what it is asked; put back as it was after.
class FooterUpdater : public ::testing::Test {
protected:
    // Counts into a number that belongs to the fixture. The updater owns the backend and outlives
    // the test, so TearDown takes the backend away before that number is gone.
    struct CountingBackend final : AppUpdater::Backend {
        int* checks;
        explicit CountingBackend(int* c) : checks(c) {}
        void checkForUpdates() override { ++*checks; }
        // Agrees to a restart without asking, so no dialog can hold up a test.
        bool confirmRestart(const QString&) override { return true; }
    };
    void SetUp() override { updater().setBackend(std::make_unique<CountingBackend>(&checks)); }
    void TearDown() override
    {
        // The updater is one object for the whole process, so a pending update left here would
        // show up in other tests. installNow matters even more: it captures a local variable of
        // the test by reference, and that variable no longer exists at this point.
        updater().setPending(std::nullopt);
        updater().installNow = {};
        updater().setBackend(nullptr);
    }
    static AppUpdater& updater() { return AppUpdater::shared(); }
    int checks = 0;
};

// The click reads what is pending at that moment. An update that is available starts a check, one
// that is ready installs, and a ready one with no installer set falls back to the check.
TEST_F(FooterUpdater, TheUpdateRowComesWithAPendingUpdateAndItsClickFollowsWhatIsPendingNow)
{
    int settings = 0;
    QWidget window;
    // The window owns the footer. The callback given here is what the settings button runs.
    auto* footer = new NavigatorFooter(updater(), [&settings] { ++settings; }, &window);
    window.show();
    EXPECT_FALSE(footer->updateRow());
    ASSERT_TRUE(footer->settingsButton());
    EXPECT_EQ(footer->settingsButton()->objectName(), "navigator.settings");
    EXPECT_EQ(HoverName::of(footer->settingsButton())->name(), QStringLiteral("設定（⌘,）"));
    footer->settingsButton()->click();
    EXPECT_EQ(settings, 1);

    int installs = 0;
    updater().setPending(AppUpdater::Pending::available("1.4.0"));
    // The row appears as soon as setPending returns; no round of the event loop is needed in
    // between.
    NavigatorUpdateRow* row = footer->updateRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->objectName(), "navigator.update");
    EXPECT_EQ(row->text(), QStringLiteral("アップデート"));
    EXPECT_EQ(row->pending().version, "1.4.0");
    EXPECT_EQ(HoverName::of(row)->name(), QStringLiteral("新しいバージョンの変更点を見て、インストールする"));
    row->click();
    EXPECT_EQ(checks, 1);

    // Ready, but nothing to install with: the click checks instead.
    updater().setPending(AppUpdater::Pending::ready("1.4.0"));
    EXPECT_EQ(footer->updateRow(), row) << "the row shown follows the change";
    EXPECT_EQ(row->text(), QStringLiteral("再起動して更新"));
    EXPECT_EQ(HoverName::of(row)->name(),
              QStringLiteral("Wexly を再起動して、新しいバージョンにします。次に終了したときにも入ります"));
    row->click();
    EXPECT_EQ(checks, 2);
    // With an installer set, the same row and the same state now lead to the install. The number
    // of checks stays at 2.
    updater().installNow = [&installs] { ++installs; };
    row->click();
    EXPECT_EQ(installs, 1);
    EXPECT_EQ(checks, 2);

    // An empty version is still a pending update: the row stays and only the version text is
    // empty. It is the empty optional that removes the row.
    updater().setPending(AppUpdater::Pending::ready(""));
    EXPECT_EQ(row->pending().version, "");
    EXPECT_EQ(row->text(), QStringLiteral("再起動して更新"));
    updater().setPending(std::nullopt);
    EXPECT_FALSE(footer->updateRow());
}

// The button has three questions to answer from the account: whether to show at all, which name to
// use, and which letter to draw. The first depends on the server being set, the others on the
// sign-in and the user.
TEST(FooterAccount, TheButtonFollowsTheAccountAndOpensItsPage)
{
    FakeWexlyAccount account;
    // The account is shared through a plain pointer. The guard on the next line clears it, and
    // being declared after the account it runs before the account is destroyed.
    WexlyAccount::setShared(&account);
    const auto cleanup = qScopeGuard([] { WexlyAccount::setShared(nullptr); });
    int pages = 0;
    QWidget window;
    auto* footer = new NavigatorFooter(AppUpdater::shared(), {}, &window, [&pages] { ++pages; });
    window.show();
    NavigatorAccountButton* button = footer->accountButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->objectName(), "navigator.account");
    // Without a cloud configuration there is no account to show.
    EXPECT_FALSE(button->isVisible());

    // Signed out, the name is not used even though it is known. Signed in, the display name comes
    // first, then the mail address if the name is blank, then a general word without a letter. The
    // letter is the first character in upper case; for U+1D400 that takes two UTF-16 units, and
    // cutting after one would leave half a character.
    const struct {
        bool signedIn;
        std::optional<QString> displayName;
        std::optional<QString> email;
        const char* text;
        const char* letter;
    } rows[] = {
        {false, QStringLiteral("Person"), QStringLiteral("p@example.com"), "サインイン", ""},
        {true, QStringLiteral("person"), QStringLiteral("p@example.com"), "person", "P"},
        {true, QStringLiteral("  "), QStringLiteral("mail@example.com"), "mail@example.com", "M"},
        {true, std::nullopt, std::nullopt, "アカウント", ""},
        {true, QStringLiteral("\U0001D400bc"), std::nullopt, "\U0001D400bc", "\U0001D400"},
        // A direction mark cannot reorder the footer; a line feed cannot make it two lines.
        {true, QStringLiteral("a\u202Eb\nc"), std::nullopt, "a\uFFFDb\uFFFDc", "A"},
    };
    // With a server set, the button comes into view. The rows below change only the user and the
    // sign-in.
    account.setServer(WexlyServer{QUrl(QStringLiteral("https://example.com/f"))});
    for (const auto& row : rows) {
        account.setUser({QStringLiteral("uid"), row.email, row.displayName});
        account.setSignedIn(row.signedIn);
        EXPECT_TRUE(button->isVisible()) << row.text;
        EXPECT_EQ(button->isSignedOut(), !row.signedIn) << row.text;
        EXPECT_EQ(button->text(), QString::fromUtf8(row.text));
        EXPECT_EQ(button->accessibleName(), QString::fromUtf8(row.text));
        EXPECT_EQ(button->letter(), QString::fromUtf8(row.letter)) << row.text;
    }
    button->click();
    EXPECT_EQ(pages, 1);

    // The pointer's background comes and goes with the pointer, and a shown-again footer starts without it.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(button, &enter);
    EXPECT_TRUE(button->isHovered());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_FALSE(button->isHovered());
    // The window is hidden while the button is hovered and no leave event is sent. The button has
    // to drop the state by itself, or it would come back lit.
    QApplication::sendEvent(button, &enter);
    window.hide();
    window.show();
    EXPECT_FALSE(button->isHovered());

    account.setServer(std::nullopt);
    EXPECT_FALSE(button->isVisible());
}

// recentEntries filters the stored list for the menu: it takes out this project under any
// spelling, everything that is no longer a folder, and what goes beyond ten.
TEST(ProjectTitleRowRecents, NotThisProjectNotMovedAwayFoldersTenAtMost)
{
    QTemporaryDir base;
    const QString here = base.path() + "/here";
    // sub has to exist, since here + "/sub/.." leads back to the project only through a real
    // folder.
    QDir().mkpath(here + "/sub");
    QList<RecentProject> recents;
    const auto entry = [](const QString& path) { return RecentProject{path, Date{}, std::nullopt}; };
    // This project under another spelling of its path, a file, a folder gone, then twelve folders.
    recents << entry(here + "/sub/..") << entry(here) << entry(base.path() + "/file.txt") << entry(base.path() + "/gone");
    QFile file(base.path() + "/file.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QStringList expected;
    // The first four entries are all dropped and must not use up places: p1 to p10 are shown, p11
    // and p12 are cut off.
    for (int i = 1; i <= 12; ++i) {
        const QString folder = base.path() + QStringLiteral("/p%1").arg(i);
        QDir().mkpath(folder);
        recents << entry(folder);
        if (i <= 10)
            expected << folder;
    }
    QStringList shown;
    for (const RecentProject& r : ProjectTitleRow::recentEntries(recents, here))
        shown << r.path;
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(ProjectTitleRow::recentEntries({}, here).isEmpty());

    // The name gets what the column leaves: 248 - 110 - 20 = 118 in a window, and 248 - 38 - 20 =
    // 190 in full screen, where the start is further left.
    EXPECT_EQ(ProjectTitleRow::nameWidth(248, false), 248 - 110 - 20);
    EXPECT_EQ(ProjectTitleRow::nameWidth(248, true), 248 - 38 - 20);
    // 60 - 110 - 20 would be -70. The width stops at 48, so a narrow column still has room for a
    // name and no negative width reaches the widget.
    EXPECT_EQ(ProjectTitleRow::nameWidth(60, false), 48);
}

// The left panel's toggle stands at the top of the window, over the title row's start: a long
// name begins after it, and nearer the edge in full screen, where the toggle moves there.
TEST_F(NavigatorViewTest, TheProjectsNameBeginsAfterTheLeftPanelsToggle)
{
    ProjectTitleRow* title = view->titleRow();
    ASSERT_TRUE(title);
    // Windowed, full screen and windowed again: the last round finds a margin that was changed on
    // the way in but not set back on the way out.
    for (const bool fullScreen : {false, true, false}) {
        SCOPED_TRACE(fullScreen);
        handle->layout().setIsFullScreen(fullScreen);
        // A changed margin is applied only when the layout next runs. Activating it here makes the
        // positions current before they are measured.
        title->layout()->activate();
        const int toggleEnd = int(WindowGeometry::leftToggleOffset(fullScreen).x) + 28;
        // The navigator's column starts at the panel's margin in the window.
        EXPECT_GE(FloatingPanel::margin + title->projectButton()->x(), toggleEnd);
        // The cap on the button's width has to use the same full-screen state as its position, or
        // a long name would run past the column.
        EXPECT_LE(title->projectButton()->maximumWidth(),
                  ProjectTitleRow::nameWidth(handle->layout().current().leftWidth, fullScreen));
    }
}

// The first part looks at the navigator's own title row. The menu is then tested on a second row
// built with callbacks of the test, since the navigator's row was given none.
TEST_F(NavigatorViewTest, TheProjectMenuListsItsCommandsAndOpensARecentProject)
{
    ProjectTitleRow* title = view->titleRow();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->projectButton()->toolTip(), tree().root());
    // Only the first three letters are compared, because a long folder name may be shortened on
    // the button. The tooltip holds the whole path.
    EXPECT_TRUE(title->projectButton()->text().contains(QFileInfo(root).fileName().left(3)));

    QTemporaryDir other;
    QList<Project> opened;
    // The callbacks capture locals by reference: one supplies the recent projects, the other
    // records which project was opened.
    ProjectTitleRow row(tree(), handle->layout(),
                        {[&] { return QList<RecentProject>{RecentProject{other.path(), Date{}, std::nullopt}}; },
                         [&](const Project& p) { opened.append(p); }, {}, {}});
    std::unique_ptr<QMenu> menu(row.projectMenu(nullptr));
    QStringList titles;
    for (const QAction* action : menu->actions())
        titles << (action->isSeparator() ? QString() : action->text());
    // The menu is used by index from here on, and separators count: 1 is the new folder, 3 the
    // recent projects, 7 the project settings, 10 the path. A new entry shifts these numbers.
    EXPECT_EQ(titles, (QStringList{"新規ファイル", "新規フォルダ", "", "最近のプロジェクト", "ホームを開く", "", "設定…",
                                   "プロジェクト設定…", "", "ファイルマネージャで表示", "パスをコピー"}));
    QMenu* recent = menu->actions()[3]->menu();
    ASSERT_TRUE(recent);
    ASSERT_EQ(recent->actions().size(), 1);
    EXPECT_EQ(recent->actions()[0]->text(), QFileInfo(other.path()).fileName());
    recent->actions()[0]->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].rootURL, other.path());

    // A selected file in docs, to show that the project menu creates in the root regardless.
    tree().setSelectedPath(root + "/docs/a.md");
    menu->actions()[1]->trigger();
    EXPECT_EQ(tree().creating(), (FileTreeModel::Creating{root, FileTreeModel::Creation::folder}));
    menu->actions()[7]->trigger();
    EXPECT_TRUE(handle->layout().projectSettingsOpen());
    menu->actions()[10]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), root);
}

// The highlighted background moves apart from the page: the page changes with the click, while
// selectionRect travels there over the following time.
TEST_F(NavigatorViewTest, TheSelectionSlidesToTheClickedPillAndRestsOnIt)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ReduceMotion::setOverride(false);
    const auto cleanup = qScopeGuard([] { ReduceMotion::setOverride(std::nullopt); });
    NavigatorSwitcher* switcher = view->switcher();
    ASSERT_TRUE(switcher);
    // The places of all three pills are kept before the first click, as fixed points for the
    // moving rectangle.
    const QRectF files(switcher->pill(NavigatorMode::tree)->geometry());
    const QRectF search(switcher->pill(NavigatorMode::search)->geometry());
    const QRectF scm(switcher->pill(NavigatorMode::sourceControl)->geometry());
    EXPECT_EQ(switcher->selectionRect(), files);

    switcher->pill(NavigatorMode::search)->click();
    EXPECT_EQ(switcher->selectionRect(), files) << "the slide starts where the background was";
    // A short step that leaves the slide unfinished, so the rectangle has to be strictly between
    // the two pills.
    clock.advance(60);
    const QRectF between = switcher->selectionRect();
    EXPECT_GT(between.left(), files.left());
    EXPECT_LT(between.left(), search.left());
    // A click in the middle of a slide starts the next one from where the background is.
    switcher->pill(NavigatorMode::sourceControl)->click();
    EXPECT_EQ(switcher->selectionRect(), between);
    // Far longer than a slide needs. The test relies only on where the background comes to rest,
    // not on the exact duration.
    clock.advance(2000);
    EXPECT_EQ(switcher->selectionRect(), scm);

    // With reduced motion the background is at once on the pill.
    ReduceMotion::setOverride(true);
    switcher->pill(NavigatorMode::tree)->click();
    EXPECT_EQ(switcher->selectionRect(), files);
    // Its timers belong to this test's clock.
    delete view;
    // Keeps TearDown from deleting the view a second time.
    view = nullptr;
}

class SwitcherBadgeMotion : public project_test::ProjectFixture {};

// Uses a real repository to drive the badge through a change and a commit. badgeText tells what is
// counted, badgeScale how large it is drawn, and the two part ways while the badge comes and goes.
TEST_F(SwitcherBadgeMotion, TheBadgeGrowsInWithAChangeAndShrinksAwayAfterTheCommit)
{
    using gittest::git;
    // One file is committed and then changed, which makes exactly one change and so the badge "1".
    // The repository is complete before the project is made on it.
    git(root, {"init", "-q"});
    gittest::write(root + "/a.txt", "a\n");
    git(root, {"add", "-A"});
    git(root, {"commit", "-q", "-m", "first"});
    gittest::write(root + "/a.txt", "a2\n");
    ProjectModel& model = make();
    FakeClock clock;
    SharedClockScope scope(clock);
    ReduceMotion::setOverride(false);
    const auto cleanup = qScopeGuard([] { ReduceMotion::setOverride(std::nullopt); });
    QWidget window;
    auto* switcher = new NavigatorSwitcher(model.layout(), &model.gitStatus(), &model.sourceControl(), &window);
    window.show();
    // Asks for a refresh and waits until its callback has run, so the checks after it do not race
    // with git.
    const auto refreshed = [&] {
        gittest::await<bool>([&](auto done) { model.gitStatus().refresh([done] { done(true); }); });
    };

    refreshed();
    // Waits in real time for up to 20 seconds. The fake clock stands still meanwhile, so the
    // growth cannot have moved on when the scale is read below.
    ASSERT_TRUE(project_test::waitFor([&] { return switcher->badgeText() == QStringLiteral("1"); }, 20000));
    EXPECT_LT(switcher->badgeScale(), 0.5) << "it starts small";
    clock.advance(3000);
    EXPECT_DOUBLE_EQ(switcher->badgeScale(), 1);

    // With -a the change is staged and committed in one step, and the working tree has nothing
    // left to count.
    git(root, {"commit", "-q", "-a", "-m", "second"});
    refreshed();
    // The text is gone as soon as nothing is left to count, but the badge is still drawn near its
    // full size. The scale then falls to exactly 0 once the clock moves.
    ASSERT_TRUE(project_test::waitFor([&] { return !switcher->badgeText(); }, 20000));
    EXPECT_GT(switcher->badgeScale(), 0.5) << "it is still drawn as it goes";
    clock.advance(3000);
    EXPECT_DOUBLE_EQ(switcher->badgeScale(), 0);
    // Its timers belong to this test's clock; git's runs end before the model goes.
    delete switcher;
    gittest::await<bool>([&](auto done) { model.sourceControl().refresh(false, [done] { done(true); }); });
}

// Board rows sit in the same list as the files. This test goes through their place in it, their
// menu, and what a click and a double click do.
TEST_F(NavigatorViewTest, BoardRowsSwitchRenameAndOfferTheirMenu)
{
    ProjectBoards& boards = handle->boards();
    boards.load();
    // Boards are loaded in the background. Both the list and the open board are waited for, since
    // the rows need the first and the clicks below the second.
    ASSERT_TRUE(project_test::waitFor([&] { return !boards.list().isEmpty() && boards.boardModel(); }));
    settleList();
    // Collects the indices anew on each call, because a new board moves the rows under it.
    const auto boardRows = [&] {
        QList<int> rows;
        for (int i = 0; i < list().rows().size(); ++i) {
            if (list().rows()[i].kind == FileListView::Row::Kind::board)
                rows.append(i);
        }
        return rows;
    };
    ASSERT_EQ(boardRows().size(), boards.list().size());
    // Row 0 is the header of the boards, then comes one row for each board, then the header of the
    // files. With one board that is row 2.
    EXPECT_EQ(list().filesHeaderRow(), 1 + int(boards.list().size()));
    // Marks a disabled entry with " (off)", so one comparison covers both the text and the state.
    const auto titles = [](QMenu& menu) {
        QStringList out;
        for (const QAction* action : menu.actions())
            out << (action->isSeparator() ? QString() : action->text() + (action->isEnabled() ? "" : " (off)"));
        return out;
    };
    std::unique_ptr<QMenu> one(list().boardMenu(boardRows().first(), nullptr));
    // The last remaining board cannot be deleted, so the entry is there but disabled. With a
    // second board it becomes usable, as checked further down.
    EXPECT_EQ(titles(*one), (QStringList{"開く", "新しいボード", "名前を変更", "複製", "", "削除 (off)"}));

    boards.createBoard(BoardKind::free);
    ASSERT_TRUE(project_test::waitFor([&] { return boards.list().size() == 2; }));
    settleList();
    ASSERT_EQ(boardRows().size(), 2);
    std::unique_ptr<QMenu> two(list().boardMenu(boardRows().first(), nullptr));
    EXPECT_EQ(titles(*two).last(), "削除");

    // A click opens the first board; a double click on the other opens it and its name entry.
    const QUuid first = boards.list()[0].id;
    const QUuid second = boards.list()[1].id;
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, list().rowRectAt(boardRows()[0]).center());
    ASSERT_TRUE(project_test::waitFor([&] { return boards.boardModel() && boards.boardModel()->board().id == first; }));
    const QPoint other = list().rowRectAt(boardRows()[1]).center();
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, other);
    QTest::mouseDClick(list().viewport(), Qt::LeftButton, {}, other);
    ASSERT_TRUE(project_test::waitFor([&] { return boards.boardModel() && boards.boardModel()->board().id == second; }));
    auto* entry = qobject_cast<NameEntryRow*>(list().boardNameEntry());
    ASSERT_TRUE(entry);
    entry->field()->selectAll();
    // The text was selected before, so the insertion replaces the old name. Inserting it directly
    // also avoids sending Japanese letters as single key presses.
    entry->field()->insert(QStringLiteral("計画"));
    QTest::keyClick(entry->field(), Qt::Key_Return);
    EXPECT_TRUE(project_test::waitFor([&] { return boards.list()[1].name == u"計画"; }));
    // Renaming leaves the order of the boards as it was.
    EXPECT_EQ(boards.list()[0].id, first);
}

// The keys every tree has: the rows they move to, with the selection (files only) and what a
// reader hears as the focused row, folders and the boards section opening and closing.
TEST_F(NavigatorViewTest, TheTreesKeysMoveTheSelectionOpenAndCloseAndActLikeAClick)
{
    ProjectBoards& boards = handle->boards();
    boards.load();
    ASSERT_TRUE(project_test::waitFor([&] { return !boards.list().isEmpty() && boards.boardModel(); }));
    boards.createBoard(BoardKind::free);
    ASSERT_TRUE(project_test::waitFor([&] { return boards.list().size() == 2; }));
    const QUuid first = boards.list()[0].id;
    const QString firstName = boards.list()[0].name;
    handle->layout().setSurface(Surface::board);
    settleList();
    window.activateWindow();
    // Keyboard focus needs an active window, so it is set directly here. The assertion below stops
    // the test if the list did not get the focus.
    QApplication::setActiveWindow(&window);
    list().setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list().hasFocus());

    const auto current = [&] { return list().accessibleRowText(list().currentRow()); };
    // The row a reader hears as focused.
    const auto heard = [&] {
        // Goes through the accessible rows as a reader would and returns the name of the first one
        // that is focused. An empty text means that none is, which differs from each expected row
        // and so fails the comparison.
        for (int i = 0; i < list().accessibleRowCount(); ++i)
            if (QAccessibleInterface* row = AccessibleRows::rowInterface(&list(), i); row && row->state().focused)
                return row->text(QAccessible::Name);
        return QString();
    };
    struct Move {
        Qt::Key key;
        QString row;
        std::optional<QString> selected; // relative to the root; none for a header or a board
        bool docsOpen;
    };
    // This is one journey, each move starting where the last one ended, so the order matters.
    // Right opens the closed docs and, pressed again, enters its first child. Left goes from a
    // child to its folder, then closes the folder, then moves on to the header.
    const QList<Move> moves{
        {Qt::Key_Down, QStringLiteral("ボード"), std::nullopt, false},
        {Qt::Key_End, QStringLiteral("docs"), QStringLiteral("docs"), false},
        {Qt::Key_Right, QStringLiteral("docs"), QStringLiteral("docs"), true},
        {Qt::Key_Right, QStringLiteral("sub"), QStringLiteral("docs/sub"), true},
        {Qt::Key_Down, QStringLiteral("a.md"), QStringLiteral("docs/a.md"), true},
        {Qt::Key_Down, QStringLiteral("a.md"), QStringLiteral("docs/a.md"), true}, // the last row stays
        {Qt::Key_Left, QStringLiteral("docs"), QStringLiteral("docs"), true},
        {Qt::Key_Left, QStringLiteral("docs"), QStringLiteral("docs"), false},
        {Qt::Key_Left, QStringLiteral("ファイル"), std::nullopt, false},
        {Qt::Key_Up, boards.list()[1].name, std::nullopt, false},
        {Qt::Key_Left, QStringLiteral("ボード"), std::nullopt, false},
        {Qt::Key_PageDown, QStringLiteral("docs"), QStringLiteral("docs"), false},
        {Qt::Key_PageUp, QStringLiteral("ボード"), std::nullopt, false},
        {Qt::Key_Home, QStringLiteral("ボード"), std::nullopt, false},
        {Qt::Key_Right, firstName, std::nullopt, false},
    };
    for (const Move& move : moves) {
        QTest::keyClick(&list(), move.key);
        settleList();
        EXPECT_EQ(current(), move.row) << QKeySequence(move.key).toString().toStdString();
        // On a header or a board the selection has to be empty. A file left selected there would
        // be hit by a command although the keys have moved on.
        EXPECT_EQ(tree().selectedPath(), move.selected ? std::optional<QString>(root + u'/' + *move.selected) : std::nullopt)
            << QKeySequence(move.key).toString().toStdString();
        EXPECT_EQ(tree().isExpanded(root + "/docs"), move.docsOpen) << QKeySequence(move.key).toString().toStdString();
        EXPECT_EQ(heard(), move.row) << QKeySequence(move.key).toString().toStdString();
    }

    // Left and Right close and open the boards section on its header.
    QTest::keyClick(&list(), Qt::Key_Home);
    QTest::keyClick(&list(), Qt::Key_Left);
    settleList();
    EXPECT_FALSE(list().boardsExpanded());
    QTest::keyClick(&list(), Qt::Key_Right);
    settleList();
    EXPECT_TRUE(list().boardsExpanded());

    // Return on a board shows it (the new one is open); on a file it opens the file, as a
    // click in the editor does.
    ASSERT_NE(boards.boardModel()->board().id, first);
    QTest::keyClick(&list(), Qt::Key_Down);
    QTest::keyClick(&list(), Qt::Key_Return);
    ASSERT_TRUE(project_test::waitFor([&] { return boards.boardModel() && boards.boardModel()->board().id == first; }));
    // End stops on docs, which is closed, Right opens it, and two steps down pass sub and reach
    // a.md.
    QTest::keyClick(&list(), Qt::Key_End);
    QTest::keyClick(&list(), Qt::Key_Right);
    settleList();
    QTest::keyClick(&list(), Qt::Key_Down);
    QTest::keyClick(&list(), Qt::Key_Down);
    settleList();
    ASSERT_EQ(current(), QStringLiteral("a.md"));
    QTest::keyClick(&list(), Qt::Key_Return);
    EXPECT_EQ(handle->tabs().activeTabPath(), QStringLiteral("docs/a.md"));
    // Return on a folder opens or closes it.
    QTest::keyClick(&list(), Qt::Key_Left);
    QTest::keyClick(&list(), Qt::Key_Return);
    settleList();
    EXPECT_FALSE(tree().isExpanded(root + "/docs"));

    // The menu key and Shift+F10 open the menu of the keys' row.
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()}, std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        QTest::keyClick(&list(), key, modifiers);
        // The menu is a popup of the application and not returned by the key press, so it is
        // fetched as the active popup.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->objectName(), QStringLiteral("navigator.rowMenu"));
        EXPECT_TRUE(std::any_of(menu->actions().cbegin(), menu->actions().cend(),
                                [](const QAction* a) { return a->text() == u"新しいファイル"; })) << "a folder's menu";
        menu->close();
        settleList();
        // The offscreen platform gives the window back no activation after a popup.
        QApplication::setActiveWindow(&window);
        list().setFocus(Qt::PopupFocusReason);
    }
}

// A board that cannot be read keeps a row, so that it does not seem lost. The row only explains
// itself: a click opens a small panel with the reason and leaves the open board as it is.
TEST_F(NavigatorViewTest, UnreadableBoardsExplainThemselvesAndNeverOpen)
{
    ProjectBoards& boards = handle->boards();
    boards.load();
    ASSERT_TRUE(project_test::waitFor([&] { return !boards.list().isEmpty() && boards.boardModel(); }));
    // The open board is noted first and compared at the end, after both rows have been clicked.
    const QUuid shown = boards.boardModel() ? boards.boardModel()->board().id : QUuid();
    // The entries are added to the model directly, so no damaged file has to be written. The flag
    // tells a board saved by a newer version (true) from one that could not be read (false).
    boards.appendUnreadableBoard(UnreadableBoard{QUuid::createUuid(), "新しい版", true, root + "/.tessary/boards/a.json"});
    boards.appendUnreadableBoard(UnreadableBoard{QUuid::createUuid(), "壊れた", false, root + "/.tessary/boards/b.json"});
    settleList();
    QList<int> rows;
    for (int i = 0; i < list().rows().size(); ++i) {
        if (list().rows()[i].kind == FileListView::Row::Kind::unreadableBoard)
            rows.append(i);
    }
    ASSERT_EQ(rows.size(), 2);
    // The last of the two still stands above the files header, so they belong to the boards
    // section.
    EXPECT_LT(rows.last(), list().filesHeaderRow());
    EXPECT_EQ(FileListView::unreadableHelp(true), "新しいバージョンの Wexly で保存されたボード");
    EXPECT_EQ(FileListView::unreadableHelp(false), "読めなかったボード");

    // Each case names the row to click, the whole explanation and whether an update is offered.
    // Updating helps only with a board from a newer version, so the second case has no such
    // button.
    const struct {
        int row;
        const char* text;
        bool update;
    } cases[] = {
        {rows[0], "このボードは新しいバージョンの Wexly で保存されています。アップデートすると開けます。", true},
        {rows[1], "このボードのファイルを読めませんでした。Git の衝突の印が残っているなど、ファイルの形が崩れている可能性があります。",
         false},
    };
    for (const auto& c : cases) {
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, list().rowRectAt(c.row).center());
        settleList();
        QWidget* popover = list().unreadableExplanation();
        ASSERT_TRUE(popover);
        const QLabel* text = popover->findChild<QLabel*>("navigator.unreadableText");
        EXPECT_EQ(text->text(), QString::fromUtf8(c.text));
        // Every wrapped line has its room, none cut at the top or the bottom.
        EXPECT_GE(text->height(), text->heightForWidth(text->width()));
        QPushButton* reveal = popover->findChild<QPushButton*>("navigator.unreadableReveal");
        ASSERT_TRUE(reveal);
        EXPECT_EQ(reveal->font().pointSizeF(), Theme::font(13).pointSizeF()) << "the popover's size, not the desktop's";
        // Each label whole, inside the popover.
        for (QPushButton* button : popover->findChildren<QPushButton*>()) {
            // A button narrower than its own size hint would cut its label. The next check makes
            // sure that the right edge does not leave the panel.
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
            EXPECT_LE(button->mapTo(popover, QPoint(button->width(), 0)).x(), popover->width());
        }
        QPushButton* update = popover->findChild<QPushButton*>("navigator.unreadableUpdate");
        EXPECT_EQ(update != nullptr, c.update);
        if (update) {
            EXPECT_EQ(update->text(), "アップデートを確認");
            EXPECT_TRUE(update->isDefault());
        }
        // Closed before the next case, so that the panel found there belongs to the next row.
        popover->close();
        settleList();
    }
    EXPECT_EQ(boards.boardModel() ? boards.boardModel()->board().id : QUuid(), shown) << "no unreadable board opens";
    // The button's title follows the shared updater: with an update ready it offers the restart
    // instead of the check. The pending state is taken back below, because other tests use the
    // same updater.
    AppUpdater::shared().setPending(AppUpdater::Pending::ready("2.0"));
    EXPECT_EQ(FileListView::updateButtonTitle(), "再起動して更新");
    AppUpdater::shared().setPending(std::nullopt);
}

// Painting fills large areas through the global thread pool. With that pool at one thread, as on
// a machine with one processor, the tree's first paint of a 1,000-file folder ends while the
// agent probe's login shell still sleeps: the probe holds none of the pool's threads.
class FileTreeFirstPaint : public project_test::ProjectFixture {};

// The order is what counts: limit the pool, start the probe, wait until its shell sleeps, then
// paint. The marker files written by the script tell the test how far the shell has come, without
// measuring time.
TEST_F(FileTreeFirstPaint, ASlowAgentProbeLeavesTheFirstPaintFree)
{
    // Empty files are enough, since only the number of rows matters for the listing.
    for (int i = 0; i < 1000; ++i) {
        QFile file(root + QStringLiteral("/file%1.txt").arg(i));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QTemporaryDir shellDir;
    ASSERT_TRUE(shellDir.isValid());
    // Only the probe's first shell sleeps (the environment's shell and the later agents' answer
    // at once), so the test takes 2 s.
    const QString shellPath = shellDir.filePath(QStringLiteral("sleepysh"));
    QFile script(shellPath);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // A call without "command -v" leaves at once, and so does a call that finds "started" already
    // there. The first one left writes "started", sleeps for 2 seconds and then writes "woke". All
    // of them end with 1, so no agent is found.
    script.write("#!/bin/sh\ncase \"$*\" in *\"command -v\"*) ;; *) exit 1 ;; esac\nhere=\"$(dirname \"$0\")\"\n"
                 "[ -e \"$here/started\" ] && exit 1\n: > \"$here/started\"\nsleep 2\n"
                 ": > \"$here/woke\"\nexit 1\n");
    // The script has to be closed before it is run: a file still open for writing cannot be
    // executed on Linux.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // In force before make() below, which is where the probe starts.
    const test::ShellScope shell(QFile::encodeName(shellPath));
    QThreadPool* global = QThreadPool::globalInstance();
    const int before = global->maxThreadCount();
    global->setMaxThreadCount(1);
    // Runs when the test ends in any way. It waits for both pools before the thread count goes
    // back, and it runs before shellDir is removed, so the sleeping script does not lose its
    // folder while it still has "woke" to write.
    const auto restore = qScopeGuard([&] {
        BlockingWork::pool().waitForDone(30'000);
        global->waitForDone(30'000);
        QCoreApplication::processEvents();
        global->setMaxThreadCount(before);
    });

    project_test::ProjectHandle& handle = make();
    // From here on the shell is known to be asleep. Painting earlier could finish before the probe
    // had taken any thread, and the test would prove nothing.
    ASSERT_TRUE(project_test::waitFor([&] { return QFile::exists(shellDir.filePath(QStringLiteral("started"))); }, 10'000))
        << "the probe did not start";
    QWidget window;
    auto* view = new NavigatorView(NavigatorContext{handle.fileTree(), handle.tabs(), handle.layout(), handle.boards(),
                                                    handle.references(), {}, {}, {}, {}},
                                   &window);
    window.resize(260, 700);
    view->resize(260, 700);
    window.show();
    QCoreApplication::processEvents();
    // grab() paints the window within the call, so the first paint is complete when it returns.
    const QImage painted = window.grab().toImage();
    EXPECT_FALSE(painted.isNull());
    EXPECT_TRUE(view->fileList()->rowRect(root + QStringLiteral("/file0.txt"))) << "the rows are listed";
    // "woke" is written after the 2 seconds of sleep. If it is missing now, listing and painting
    // ended while the probe was still running.
    EXPECT_FALSE(QFile::exists(shellDir.filePath(QStringLiteral("woke")))) << "the paint waited for the probe";
}

} // namespace wexly::navigator_view_tests

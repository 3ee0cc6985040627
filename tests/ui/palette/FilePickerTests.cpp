// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/palette/FilePicker.h"

#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "models/project/WindowLayout.h"
#include "ui/palette/PaletteMatch.h"
#include "ui/palette/ProjectPaletteHost.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

namespace file_picker_tests {

using namespace wexly;
using namespace wexly::project_test;
using Row = FilePicker::Row;
using Section = FilePicker::Row::Section;

// Checks the file picker on two levels: the static functions that build, rank and measure rows,
// then a shown FilePicker over a loaded project. The FilePickerTest fixture writes files and a
// board, opens the picker through the board's interaction and builds the widget; its tests then
// send keys and clicks to the search field and the rows. Results are read from the picker (rows,
// highlight, picks) and from the interaction it acts on (held paths, open flag, tool). paths
// reduces rows to their paths, so rankings compare as plain string lists.
QStringList paths(const QList<Row>& rows)
{
    QStringList out;
    for (const Row& row : rows)
        out.append(row.path);
    return out;
}

TEST(FilePickerRows, WithoutASearchTheOpenFilesThenTheFirstFiles)
{
    const QStringList files{QStringLiteral("a.md"), QStringLiteral("src/b.cpp"), QStringLiteral("src/c.h")};
    const QList<Row> rows = FilePicker::rows(files, {QStringLiteral("src/c.h"), QStringLiteral("gone.txt"), QStringLiteral("a.md")},
                                             QStringLiteral("\u3000 \t"));
    // The open section follows the order of the tabs (src/c.h before a.md), the other section that
    // of the file list. An open file is listed in both, so a.md appears twice.
    EXPECT_EQ(rows, (QList<Row>{{Section::open, QStringLiteral("src/c.h")}, {Section::open, QStringLiteral("a.md")},
                                {Section::all, QStringLiteral("a.md")}, {Section::all, QStringLiteral("src/b.cpp")},
                                {Section::all, QStringLiteral("src/c.h")}}))
        << "a search of spaces is no search; a tab whose file is not listed is left out";
    // The id is the section's label, a colon and the path, so the two rows of a file that is both
    // open and listed get different ids.
    EXPECT_EQ(rows[0].id(), QStringLiteral("開いているファイル:src/c.h"));
    // Sections are read back from their Japanese labels, not from the enumerator names: "found"
    // gives nothing.
    EXPECT_EQ(FilePicker::sectionFromString(u"見つかったファイル"), Section::found);
    EXPECT_EQ(FilePicker::sectionFromString(u"found"), std::nullopt);

    QStringList many;
    for (int i = 0; i < 9000; ++i)
        many.append(QStringLiteral("f%1.txt").arg(i));
    // What is shown is bounded, what is searched is not: the last of many files is found.
    EXPECT_EQ(FilePicker::rows(many, {}, {}).size(), 200);
    // All 9000 names contain f, so 80 is the limit for a search, lower than the 200 of the
    // unsearched list.
    EXPECT_EQ(FilePicker::rows(many, {}, QStringLiteral("f")).size(), 80);
    // value(0) gives an empty row when nothing is found, so a failure shows as a wrong path
    // instead of an access outside the list.
    EXPECT_EQ(FilePicker::rows(many, {}, QStringLiteral("f8999")).value(0).path, QStringLiteral("f8999.txt"));
}

TEST(FilePickerRows, MatchesRankedByScoreWithTheNameBonus)
{
    EXPECT_EQ(FilePicker::normalized(QStringLiteral("\u3000 ReadMe\t ")), QStringLiteral("readme"));
    // "abc" begins a word in both paths and both are as long; only the second's own name
    // begins with it.
    const QStringList files{QStringLiteral("abc/x.txt"), QStringLiteral("x/abc.txt"), QStringLiteral("q/zzz.txt"),
                            QStringLiteral("p/abd.txt")};
    const PaletteMatch::Query query(QStringLiteral("abc"));
    // Both paths score 14 (4 for the a at a word start, 5 each for b and c right after it), so the
    // order checked below can come only from the bonus for the file's own name.
    ASSERT_EQ(query.scoreText(u"abc/x.txt"), query.scoreText(u"x/abc.txt"));
    // The search is trimmed of the wide space and lower-cased before matching. p/abd.txt drops out
    // for want of a c, and q/zzz.txt gets no row although it is open, since it does not match.
    const QList<Row> rows = FilePicker::rows(files, {QStringLiteral("q/zzz.txt")}, QStringLiteral("\u3000ABC "));
    EXPECT_EQ(paths(rows), (QStringList{QStringLiteral("x/abc.txt"), QStringLiteral("abc/x.txt")}));
    EXPECT_EQ(rows.first().section, Section::found);
    // Equal ranks keep the file list's order.
    EXPECT_EQ(paths(FilePicker::rows({QStringLiteral("b/abc1.txt"), QStringLiteral("a/abc2.txt")}, {}, QStringLiteral("abc"))),
              (QStringList{QStringLiteral("b/abc1.txt"), QStringLiteral("a/abc2.txt")}));
}

TEST(FilePickerRows, TheListGrowsWithItsRowsUpTo300)
{
    // The heights fit 40 plus 29 a row: 5 rows give 145 + 40 = 185, 8 give 272, and 9 would give
    // 301, which is cut to 300. An empty list keeps the 40.
    for (const auto& [rows, height] : {std::pair{0, 40}, {5, 185}, {8, 272}, {9, 300}, {500, 300}})
        EXPECT_EQ(FilePicker::listHeight(rows), height) << rows;
}

class FilePickerTest : public ProjectFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first because touch writes below root, which this class does not
        // set itself.
        ProjectFixture::SetUp();
        for (const char* name : {"README.md", "docs/guide.md", "docs/deep/er/still/deeper/notes.md", "src/main.cpp", "src/util.cpp"})
            touch(QString::fromUtf8(name));
        // Both cards show src/main.cpp, which gives that file a count of 2 on this board and
        // leaves the other files without cards. Node 1 also serves as the item that a file is
        // attached to.
        Board b = namedBoard(QStringLiteral("盤"), 1,
                             {node(1, NodeKind::fileCard, {}, {0, 0, 300, 180}, JSONObject{{QStringLiteral("path"), QStringLiteral("src/main.cpp")}}),
                              node(2, NodeKind::fileCard, {}, {400, 0, 300, 180}, JSONObject{{QStringLiteral("path"), QStringLiteral("src/main.cpp")}})});
        // Files and board are written before loaded() is called, so they are in place when the
        // test gets its project.
        writeOutside(b);
        handle = &loaded();
        // Opened through the interaction, not only by building the widget: the tests that expect
        // filePickerOpen() to turn false would otherwise prove nothing.
        interaction().openFilePicker();
        picker = std::make_unique<FilePicker>(handle->root());
        // The picker is sized, shown and given its pending events here, so its layout has run
        // before a test clicks a row or measures one.
        picker->resize(picker->sizeHint());
        picker->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The picker was built on handle->root(), so it is destroyed before the base fixture's own
        // TearDown runs.
        picker.reset();
        ProjectFixture::TearDown();
    }
    void touch(const QString& relative) const
    {
        const QString path = root + u'/' + relative;
        // Creates all missing parents at once, as docs/deep/er/still/deeper needs.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // A failed ASSERT leaves only touch, which must return void for it; SetUp goes on with the
        // next file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x\n");
    }
    CanvasInteraction& interaction() const { return *handle->boards().boardModel()->interaction(); }
    QLineEdit* field() const { return picker->findChild<QLineEdit*>(QStringLiteral("filePicker.search")); }
    QWidget* row(const QString& path) const
    {
        // Several widgets can carry the same object name, as an open file has a row in two
        // sections. isHidden asks for the widget's own state, so a row scrolled out of view still
        // counts. Without a match the result is null, which callers must rule out before they use
        // it.
        for (QWidget* w : picker->findChildren<QWidget*>(QStringLiteral("filePicker.row.") + path))
            if (w->accessibleName() == path && !w->isHidden())
                return w;
        return nullptr;
    }
    // Replaces the whole search in one step. setText emits textChanged but not textEdited, so the
    // picker has to follow the former for these tests to work.
    void type(const QString& text) const { field()->setText(text); }
    QString footer() const { return picker->findChild<QLabel*>(QStringLiteral("filePicker.footer"))->text(); }

    ProjectHandle* handle = nullptr;
    std::unique_ptr<FilePicker> picker;
};

TEST_F(FilePickerTest, KeysMoveTheHighlightWithinTheRows)
{
    type(QStringLiteral("cpp"));
    // Taken from the rows because letters may match with gaps: cpp fits the two sources and also
    // docs/deep/er/still/deeper/notes.md, with the c of docs and the p of deep and of deeper.
    const int last = int(picker->shownRows().size()) - 1;
    // With fewer than two rows, Down would have nowhere to go and the checks below would pass
    // without testing it.
    ASSERT_GE(last, 1);
    for (int i = 0; i < last; ++i)
        QTest::keyClick(field(), Qt::Key_Down);
    EXPECT_EQ(picker->highlighted(), last);
    QTest::keyClick(field(), Qt::Key_Down);
    EXPECT_EQ(picker->highlighted(), last) << "Down on the last row stays";
    // Whatever matches cpp also matches cp, so the highlighted row still exists; the jump to 0
    // comes from the typing and not from a shorter list.
    type(QStringLiteral("cp"));
    EXPECT_EQ(picker->highlighted(), 0) << "typing goes back to the first row";
    QTest::keyClick(field(), Qt::Key_Up);
    EXPECT_EQ(picker->highlighted(), 0);
    type(QStringLiteral("nothing-like-this"));
    EXPECT_TRUE(picker->shownRows().isEmpty());
    EXPECT_TRUE(picker->findChild<QLabel*>(QStringLiteral("filePicker.none")));
    EXPECT_EQ(FilePicker::listHeight(picker->shownRows().size()), 40);
    QTest::keyClick(field(), Qt::Key_Down);
    // The highlight is 0 even when there are no rows, so it is not by itself a valid index into
    // shownRows().
    EXPECT_EQ(picker->highlighted(), 0) << "Down without rows";
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_TRUE(interaction().filePickerOpen()) << "nothing to hold, so the palette stays";
    EXPECT_TRUE(interaction().placingPaths().isEmpty());
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_FALSE(interaction().filePickerOpen());
}

TEST_F(FilePickerTest, CtrlClicksPickInOrderAndAPlainClickHoldsThemWithItsOwn)
{
    EXPECT_EQ(footer(), QStringLiteral("クリックで持つ · Ctrl+クリックで複数 · ドラッグでも置ける"));
    // The picks are made in an order that differs from the alphabetical one, so a sorted result
    // would show up below.
    for (const char* path : {"src/util.cpp", "README.md", "docs/guide.md"})
        QTest::mouseClick(row(QString::fromUtf8(path)), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(footer(), QStringLiteral("3 件を選択中"));
    QTest::mouseClick(row(QStringLiteral("docs/guide.md")), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(picker->picked(), (QStringList{QStringLiteral("src/util.cpp"), QStringLiteral("README.md")})) << "picked twice: unpicked";
    // Picked again after being unpicked, docs/guide.md goes to the end, behind README.md.
    QTest::mouseClick(row(QStringLiteral("docs/guide.md")), Qt::LeftButton, Qt::ControlModifier);
    // A plain click adds its own row after the picks, hands all four paths to the interaction and
    // closes the picker.
    QTest::mouseClick(row(QStringLiteral("src/main.cpp")), Qt::LeftButton);
    EXPECT_EQ(interaction().placingPaths(), (QStringList{QStringLiteral("src/util.cpp"), QStringLiteral("README.md"),
                                                         QStringLiteral("docs/guide.md"), QStringLiteral("src/main.cpp")}));
    EXPECT_FALSE(interaction().filePickerOpen());
    EXPECT_EQ(interaction().tool(), CanvasTool::file);
}

TEST_F(FilePickerTest, AClickOnAPickedRowHoldsThePickedOnlyAndReturnAttachesWhenOpenedForAnItem)
{
    QTest::mouseClick(row(QStringLiteral("README.md")), Qt::LeftButton, Qt::ControlModifier);
    QTest::mouseClick(row(QStringLiteral("src/util.cpp")), Qt::LeftButton, Qt::ControlModifier);
    // README.md is already picked, so holding it neither adds it twice nor moves it.
    picker->hold(QStringLiteral("README.md"));
    EXPECT_EQ(interaction().placingPaths(), (QStringList{QStringLiteral("README.md"), QStringLiteral("src/util.cpp")}));

    // Sets up the second half by hand. The held paths are emptied so that the check after Return
    // can tell attaching from holding, then the target item and the open flag are set before a new
    // picker is built.
    interaction().setPlacingPaths({});
    interaction().setAttachingTo(id(1));
    interaction().setFilePickerOpen(true);
    picker = std::make_unique<FilePicker>(handle->root());
    picker->show();
    type(QStringLiteral("guide"));
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_TRUE(interaction().placingPaths().isEmpty()) << "attached, not held";
    EXPECT_EQ(handle->boards().boardModel()->selection(), QList<QUuid>{id(1)});
    EXPECT_FALSE(interaction().filePickerOpen());
}

TEST_F(FilePickerTest, RowsShowTheBoardsCardsAndTheirFolders)
{
    QWidget* main = row(QStringLiteral("src/main.cpp"));
    ASSERT_TRUE(main);
    EXPECT_EQ(main->toolTip(), QStringLiteral("このボードに 2 枚"));
    EXPECT_EQ(row(QStringLiteral("src/util.cpp"))->toolTip(), QString()) << "no cards, no badge";
    EXPECT_EQ(main->height(), 28);
    const QList<QLabel*> sections = picker->findChildren<QLabel*>(QStringLiteral("filePicker.section"));
    ASSERT_FALSE(sections.isEmpty());
    // No file is open in a tab here, so the heading for open files is absent and the one for all
    // files comes first.
    EXPECT_EQ(sections.first()->text(), QStringLiteral("すべてのファイル"));
}

TEST_F(FilePickerTest, ItsFrameKeepsTheWheelFromTheBoardWhileShown)
{
    const QHash<QString, Rect>& exclusions = handle->layout().scrollExclusions;
    // Without the entry, value() would give a default Rect, whose centre says nothing about the
    // picker.
    ASSERT_TRUE(exclusions.contains(QStringLiteral("filePicker")));
    // A copy, because the entry disappears with the picker while its centre is tested once more
    // afterwards.
    const Rect frame = exclusions.value(QStringLiteral("filePicker"));
    EXPECT_FALSE(handle->layout().canvasReceivesScroll(Point{frame.midX(), frame.midY()}));
    picker.reset();
    EXPECT_FALSE(handle->layout().scrollExclusions.contains(QStringLiteral("filePicker")));
    EXPECT_TRUE(handle->layout().canvasReceivesScroll(Point{frame.midX(), frame.midY()}));
}

TEST_F(FilePickerTest, ThePalettesFileToolRowOpensItOnTheBoardItWasListedFor)
{
    // SetUp has already opened the picker, so it is closed first; otherwise neither call to the
    // host could be told from no effect.
    interaction().closeFilePicker();
    ProjectPaletteHost host(handle->root());
    // A fresh id stands for a board that is not the one shown: the host ignores the request
    // instead of opening the picker there.
    host.openFilePicker(QUuid::createUuid());
    EXPECT_FALSE(interaction().filePickerOpen()) << "another board";
    host.openFilePicker(handle->boards().boardModel()->board().id);
    EXPECT_TRUE(interaction().filePickerOpen());
    EXPECT_EQ(interaction().tool(), CanvasTool::file);
}

} // namespace file_picker_tests

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/HistorySheet.h"

#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "models/project/WindowLayout.h"
#include "services/project/BoardHistoryStore.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtGui/QAccessible>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace history_sheet_tests {

using namespace wexly;
using namespace wexly::project_test;

// Drives the history sheet against a real project folder and checks its texts, list rows, buttons,
// notice and keyboard use. The order of setup matters: open writes a board and loads the project,
// store takes that loaded board's id and writes versions under it, and sheet then shows the widget
// and waits until it has read them. Tests find child widgets by object name and compare what they
// show with the project model and with the version store on disk.
Date at(QDate day, QTime time) { return Date::fromUnixSeconds(double(QDateTime(day, time).toSecsSinceEpoch())); }

// The number sets both the id and the place: note 2 starts at 300 and is 120 wide, so it ends
// before note 3 at 450. Notes built twice from the same number and text come out equal, which lets
// a test decide exactly what differs between two boards.
BoardNode note(unsigned n, const QString& text)
{
    return node(n, NodeKind::note, {}, {double(n) * 150, 0, 120, 96}, JSONObject{{QStringLiteral("text"), text}});
}

class HistorySheetTest : public ProjectFixture {
protected:
    // The board has to be on disk before loaded() runs, because the tests work with the board the
    // model reads from there.
    ProjectHandle& open(QList<BoardNode> nodes)
    {
        Board b = namedBoard(QStringLiteral("企画"), 1, std::move(nodes));
        // The versions made by store are numbered from 1, with 45 as the most in these tests, so
        // the live board's number stays above all of them.
        b.version = 100;
        writeOutside(b);
        ProjectHandle& model = loaded();
        model.layout().setHistorySheetOpen(true);
        return model;
    }
    // Stores each board as a version, then writes the index as the rows say.
    void store(ProjectModel& model, const QList<std::pair<BoardVersion, Board>>& rows)
    {
        const BoardHistoryStore history(root);
        // Versions are filed in a folder named after the board, so the stored boards must carry
        // the loaded board's id or the sheet would look elsewhere.
        const QUuid boardID = model.boards().boardModel()->board().id;
        QList<BoardVersion> index;
        qint64 version = 1;
        // The pair is taken by value, so the ids and numbers set below change copies and leave the
        // caller's rows as they were.
        for (auto [entry, board] : rows) {
            board.id = boardID;
            board.version = version++;
            // Every board is saved as named, whatever kind its row has. The row's own kind and
            // authors reach the disk only through the index written at the end.
            const std::optional<BoardVersion> saved = history.save(board, BoardVersion::Kind::named, entry.name, entry.date);
            // A failed ASSERT returns from this helper alone; the calling test still goes on, and
            // its own checks then run on an incomplete store.
            ASSERT_TRUE(saved);
            // The id ties the index row to the board file just saved. Without it the row would be
            // listed but lead to no file.
            entry.id = saved->id;
            entry.boardVersion = board.version;
            index.append(entry);
        }
        // The index runs newest first, so callers may give rows in any order; rows with equal
        // dates keep the order they were given in.
        std::stable_sort(index.begin(), index.end(), [](const BoardVersion& a, const BoardVersion& b) { return a.date > b.date; });
        QFile file(indexPath(model));
        // Truncate makes the text below replace the whole index, not just its first bytes. The
        // file closes as store returns, so the new index is complete before a sheet reads it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(*versionIndexText(index));
    }
    QString folderPath(ProjectModel& model) const
    {
        return BoardHistoryStore(root).directory() + u'/' +
               model.boards().boardModel()->board().id.toString(QUuid::WithoutBraces).toUpper();
    }
    QString indexPath(ProjectModel& model) const { return folderPath(model) + QStringLiteral("/index.json"); }
    // Cuts the version's file to half its length, so 400 bytes become 200 and the JSON breaks off
    // in the middle. The index is left alone: the version is still listed but can no longer be
    // read.
    void truncate(ProjectModel& model, const QUuid& version) const
    {
        QFile file(folderPath(model) + u'/' + version.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(file.size() / 2));
    }
    std::unique_ptr<HistorySheet> sheet(ProjectModel& model)
    {
        auto made = std::make_unique<HistorySheet>(model);
        made->show();
        // The spy starts after show, so this relies on the sheet reporting its load later, from
        // the event loop. A signal sent from inside show would be missed and the wait would run
        // its full ten seconds and fail.
        QSignalSpy spy(made.get(), &HistorySheet::reloaded);
        EXPECT_TRUE(spy.wait(10000));
        return made;
    }
    // Leaves the id and the board version unset, because store fills in both once the board has
    // been saved.
    static BoardVersion entry(Date date, BoardVersion::Kind kind, std::optional<QString> name = {}, QStringList authors = {})
    {
        BoardVersion v;
        v.date = date;
        v.kind = kind;
        v.name = std::move(name);
        v.authors = std::move(authors);
        return v;
    }
    static QPushButton* button(QWidget& w, const char* name) { return w.findChild<QPushButton*>(QString::fromUtf8(name)); }
    // Rows count the day headings too: row 0 is the newest day's heading, and the newest version
    // is row 1.
    static void select(HistorySheet& s, int row)
    {
        auto* list = s.findChild<QListWidget*>(QStringLiteral("history.list"));
        list->setCurrentRow(row);
    }
};

TEST(HistorySheetTexts, KindsAndDifferences)
{
    EXPECT_EQ(HistorySheet::kindLabel(BoardVersion::Kind::auto_), QStringLiteral("自動保存"));
    EXPECT_EQ(HistorySheet::kindLabel(BoardVersion::Kind::beforeAgent), QStringLiteral("AI が変える前"));
    EXPECT_EQ(HistorySheet::kindLabel(BoardVersion::Kind::named), QStringLiteral("名前を付けたバージョン"));
    EXPECT_EQ(HistorySheet::kindLabel(BoardVersion::Kind::beforeRestore), QStringLiteral("バージョンを戻す前"));
    const auto diff = [](int added, int removed, int changed) {
        BoardDiff d;
        d.added = added;
        d.removed = removed;
        d.changed = changed;
        return HistorySheet::diffText(d);
    };
    // The parts come in the order added, removed, changed, and a part that is zero is left out
    // with its space, so 3, 0, 2 gives two parts and three zeros give an empty text. The minus is
    // the character U+2212, not the ASCII hyphen.
    EXPECT_EQ(diff(2, 1, 4), QStringLiteral("+2 \u22121 ~4"));
    EXPECT_EQ(diff(3, 0, 2), QStringLiteral("+3 ~2"));
    EXPECT_EQ(diff(0, 1, 0), QStringLiteral("\u22121"));
    EXPECT_EQ(diff(0, 0, 0), QString());
}

// isVisible holds only for a widget whose parents are on screen as well, so these checks need the
// sheet to have been shown by the helper.
TEST_F(HistorySheetTest, WithoutVersionsOnlyTheEmptyTextAndCloseShow)
{
    ProjectHandle& model = open({});
    auto s = sheet(model);
    EXPECT_EQ(s->size(), QSize(560, 520));
    EXPECT_TRUE(s->findChild<QLabel*>(QStringLiteral("history.empty"))->isVisible());
    EXPECT_FALSE(s->findChild<QListWidget*>(QStringLiteral("history.list"))->isVisible());
    EXPECT_FALSE(button(*s, "history.open")->isVisible());
    EXPECT_FALSE(button(*s, "history.restore")->isVisible());
    EXPECT_TRUE(button(*s, "history.close")->isVisible());
    QTest::keyClick(s.get(), Qt::Key_Escape);
    EXPECT_FALSE(model.layout().historySheetOpen()) << "Escape closes";
}

TEST_F(HistorySheetTest, DaysNewestFirstWithTheirRowsAndDifferences)
{
    const QDate today = QDate::currentDate();
    ProjectHandle& model = open({note(1, QStringLiteral("一")), note(2, QStringLiteral("二")), note(3, QStringLiteral("三"))});
    const Board now = model.boards().boardModel()->board();
    Board older = now;
    older.nodes = {note(1, QStringLiteral("一")), note(2, QStringLiteral("二(前)")), note(9, QStringLiteral("消えた"))};
    // The rows go in oldest first, so the expected order can only come from their dates. 23:50 and
    // 09:00 are less than ten hours apart yet belong to different groups, since grouping goes by
    // calendar day.
    store(model, {{entry(at(today.addDays(-1), QTime(23, 50)), BoardVersion::Kind::auto_, {}, {QStringLiteral("A"), QStringLiteral("B")}), older},
                  {entry(at(today, QTime(9, 0)), BoardVersion::Kind::beforeAgent), now},
                  {entry(at(today, QTime(14, 30)), BoardVersion::Kind::named, QStringLiteral("節目")), older}});
    auto s = sheet(model);
    const QList<HistorySheet::Group> groups = s->groups();
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].day, today);
    ASSERT_EQ(groups[0].items.size(), 2);
    EXPECT_EQ(groups[0].items[0].name, QStringLiteral("節目")) << "14:30 above 09:00";
    EXPECT_EQ(groups[1].day, today.addDays(-1));

    auto* list = s->findChild<QListWidget*>(QStringLiteral("history.list"));
    ASSERT_EQ(list->count(), 5) << "two day headings and three rows";
    EXPECT_EQ(list->item(0)->text(), QLocale().toString(today, QLocale::LongFormat));
    // Without flags a heading can be neither selected nor enabled, so choosing a row always means
    // choosing a version.
    EXPECT_EQ(list->item(0)->flags(), Qt::NoItemFlags);
    const auto row = [list](int i) { return list->itemWidget(list->item(i)); };
    // A label that is missing and one that is hidden both give an empty text, so a check for an
    // empty text accepts either way of not showing it.
    const auto text = [&](int i, const char* name) {
        auto* label = row(i)->findChild<QLabel*>(QString::fromUtf8(name));
        return label && !label->isHidden() ? label->text() : QString();
    };
    EXPECT_EQ(text(1, "history.title"), QStringLiteral("節目"));
    EXPECT_EQ(row(1)->findChild<QLabel*>(QStringLiteral("history.title"))->font().weight(), QFont::DemiBold);
    EXPECT_EQ(text(2, "history.title"), QStringLiteral("AI が変える前"));
    EXPECT_EQ(text(4, "history.title"), QStringLiteral("自動保存"));
    EXPECT_EQ(row(4)->findChild<QLabel*>(QStringLiteral("history.title"))->font().weight(), QFont::Normal);
    EXPECT_EQ(text(4, "history.authors"), QStringLiteral("A・B"));
    EXPECT_EQ(text(1, "history.authors"), QString()) << "no authors, no second line";
    // The older board lacks 三, has 消えた and another 二: one each way and one changed.
    EXPECT_EQ(text(1, "history.diff"), QStringLiteral("+1 \u22121 ~1"));
    EXPECT_EQ(row(1)->findChild<QLabel*>(QStringLiteral("history.diff"))->toolTip(), QStringLiteral("今との違い"));
    EXPECT_EQ(text(2, "history.diff"), QString()) << "the same as now";

    // Restore appears only once a version is chosen. Row 4 is the older day's one version, below
    // its heading in row 3.
    EXPECT_FALSE(button(*s, "history.restore")->isVisible());
    select(*s, 4);
    EXPECT_TRUE(button(*s, "history.restore")->isVisible());
    EXPECT_TRUE(button(*s, "history.open")->isVisible());
}

TEST_F(HistorySheetTest, OnlyTheNewestFortyAreComparedAndUnreadableOnesAreSkipped)
{
    ProjectHandle& model = open({note(1, QStringLiteral("一"))});
    const Board now = model.boards().boardModel()->board();
    QList<std::pair<BoardVersion, Board>> rows;
    // Two days back, the times 00:00 to 00:44 are all in the past, whatever the hour the test runs
    // at.
    const QDate day = QDate::currentDate().addDays(-2);
    for (int i = 0; i < 45; ++i)
        rows.append({entry(at(day, QTime(0, 0).addSecs(i * 60)), BoardVersion::Kind::auto_, QString(10000, u'長')), now});
    store(model, rows);
    const QList<BoardVersion> listed = BoardHistoryStore(root).list(now.id);
    ASSERT_EQ(listed.size(), 45);
    // The list is newest first, so index 3 is the version of 00:41, well inside the forty that are
    // compared.
    truncate(model, listed[3].id);
    auto s = sheet(model);
    // Forty are tried and one cannot be read, which leaves 39: the version at index 40 does not
    // move up to fill the gap. The other boards equal the current one, so a version without
    // differences still has its entry.
    EXPECT_EQ(s->diffs().size(), 39);
    EXPECT_FALSE(s->diffs().contains(listed[3].id));
    for (int i = 40; i < 45; ++i)
        EXPECT_FALSE(s->diffs().contains(listed[i].id)) << i;
    EXPECT_LE(s->width(), 560) << "a name of 10,000 characters does not widen the sheet";
}

TEST_F(HistorySheetTest, NamingTheCurrentStateHeadsTheList)
{
    ProjectHandle& model = open({note(1, QStringLiteral("一"))});
    auto s = sheet(model);
    auto* field = s->findChild<QLineEdit*>(QStringLiteral("history.name"));
    field->insert(QStringLiteral(" \t "));
    EXPECT_FALSE(button(*s, "history.save")->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    // Return on a blank name empties the field, so the name inserted next stands alone, without
    // the spaces before it.
    EXPECT_EQ(field->text(), QString());
    EXPECT_TRUE(s->versions().isEmpty()) << "a blank name stores nothing";

    field->insert(QStringLiteral("初稿"));
    EXPECT_TRUE(button(*s, "history.save")->isEnabled());
    // The spy is in place before the key press, so a reload reported during the press is counted.
    // The wait below only notices new signals, which is why the count is looked at first.
    QSignalSpy spy(s.get(), &HistorySheet::reloaded);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(spy.count() > 0 || spy.wait(10000));
    ASSERT_FALSE(s->versions().isEmpty());
    EXPECT_EQ(s->versions().first().name, QStringLiteral("初稿"));
    EXPECT_EQ(s->groups().first().day, QDate::currentDate());
}

TEST_F(HistorySheetTest, RestoringAsksFirstThenBringsTheVersionBackAsOneUndoableEdit)
{
    ProjectHandle& model = open({note(1, QStringLiteral("今"))});
    BoardModel& board = *model.boards().boardModel();
    const Board before = board.board();
    Board older = before;
    older.nodes = {note(2, QStringLiteral("前"))};
    // Yesterday's, so that it is older than the restore's own version whatever the hour.
    const QDate yesterday = QDate::currentDate().addDays(-1);
    store(model, {{entry(at(yesterday, QTime(8, 0)), BoardVersion::Kind::auto_), older}});
    auto s = sheet(model);
    select(*s, 1);
    button(*s, "history.restore")->click();
    // The click returns while the question is still open, so the test can look at the untouched
    // board behind it and then press the button itself.
    auto* confirm = s->findChild<QMessageBox*>(QStringLiteral("history.confirm"));
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->text(), QStringLiteral("今の状態もバージョンとして残ります。戻したあとでも Ctrl+Z で戻せます。"));
    EXPECT_TRUE(model.layout().historySheetOpen()) << "nothing happens before the confirmation";
    EXPECT_EQ(board.board().nodes.first().id, id(1));
    confirm->findChild<QPushButton*>(QStringLiteral("history.confirmRestore"))->click();
    EXPECT_FALSE(model.layout().historySheetOpen());
    ASSERT_EQ(board.board().nodes.size(), 1);
    EXPECT_EQ(board.board().nodes.first().text(), QStringLiteral("前"));
    // Restoring adds a version of its own, taken of the state it replaces. It is the newest, so it
    // stands ahead of yesterday's.
    const QList<BoardVersion> listed = BoardHistoryStore(root).list(before.id);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed.first().kind, BoardVersion::Kind::beforeRestore);
    // A single undo has to bring the old note back; a restore made of several edits would need
    // more than one.
    board.undo();
    EXPECT_EQ(board.board().nodes.first().text(), QStringLiteral("今"));
}

TEST_F(HistorySheetTest, AnUnreadableVersionKeepsTheSheetOpenWithItsNotice)
{
    ProjectHandle& model = open({note(1, QStringLiteral("今"))});
    const QDate today = QDate::currentDate();
    store(model, {{entry(at(today, QTime(8, 0)), BoardVersion::Kind::auto_), model.boards().boardModel()->board()}});
    truncate(model, BoardHistoryStore(root).list(model.boards().boardModel()->board().id).first().id);
    // Counted beforehand, so that the failed opening can be seen to add no board to the project.
    const qsizetype boards = model.boards().list().size();
    auto s = sheet(model);
    select(*s, 1);
    button(*s, "history.open")->click();
    EXPECT_TRUE(model.layout().historySheetOpen());
    EXPECT_EQ(s->notice(), QStringLiteral("このバージョンを読めませんでした"));
    EXPECT_EQ(model.boards().list().size(), boards);
    // The question comes up for an unreadable version as well. Only after it is confirmed does the
    // failure show, and then the sheet stays open and the board keeps its note.
    button(*s, "history.restore")->click();
    s->findChild<QMessageBox*>(QStringLiteral("history.confirm"))
        ->findChild<QPushButton*>(QStringLiteral("history.confirmRestore"))
        ->click();
    EXPECT_TRUE(model.layout().historySheetOpen());
    EXPECT_EQ(model.boards().boardModel()->board().nodes.first().text(), QStringLiteral("今"));
}

// A reader hears the list's row as focused only while the list has the keys; the row it left
// is the one the keys come back to, still chosen.
TEST_F(HistorySheetTest, TheListsRowReadsAsFocusedOnlyWhileTheListHasTheKeys)
{
    ProjectHandle& model = open({note(1, QStringLiteral("今"))});
    const QDate today = QDate::currentDate();
    const Board now = model.boards().boardModel()->board();
    // The newest goes on top, so the named version of 09:00 becomes row 1 and the automatic one of
    // 08:00 row 2.
    store(model, {{entry(at(today, QTime(8, 0)), BoardVersion::Kind::auto_), now},
                  {entry(at(today, QTime(9, 0)), BoardVersion::Kind::named, QStringLiteral("節目")), now}});
    auto s = sheet(model);
    // A widget gets the keyboard focus only in the active window; without this the hasFocus check
    // below would fail.
    QApplication::setActiveWindow(s.get());
    auto* list = s->findChild<QListWidget*>(QStringLiteral("history.list"));
    auto* field = s->findChild<QLineEdit*>(QStringLiteral("history.name"));
    ASSERT_EQ(list->count(), 3) << "a heading and two rows";
    QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(reading, nullptr);
    // Collects the rows that assistive technology would be told are focused, read from the
    // accessible tree and not from the list's own current row, which stays set when the focus
    // leaves.
    const auto focusedRows = [&] {
        QList<int> out;
        for (int i = 0; i < reading->childCount(); ++i)
            if (QAccessibleInterface* child = reading->child(i); child && child->role() == QAccessible::ListItem && child->state().focused)
                out << list->row(list->item(i));
        return out;
    };
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentRow(), 2);
    EXPECT_EQ(focusedRows(), QList<int>{2});
    field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(field->hasFocus());
    EXPECT_EQ(focusedRows(), QList<int>{}) << "the field has the keys";
    EXPECT_EQ(list->selectedItems(), QList<QListWidgetItem*>{list->item(2)}) << "the choice stays";
    EXPECT_TRUE(button(*s, "history.restore")->isVisible());
    // Coming back must not start again at the top: row 2 reads as focused at once, and Up then
    // leads to row 1.
    list->setFocus(Qt::BacktabFocusReason);
    EXPECT_EQ(focusedRows(), QList<int>{2});
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentRow(), 1) << "Up goes on from the row the keys left";
}

} // namespace history_sheet_tests

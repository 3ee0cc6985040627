// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/scm/SourceControlView.h"

#include "models/git/GitStatus.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModelSupport.h"
#include "models/settings/AppSettings.h"
#include "services/git/GitTestSupport.h"
#include "services/platform/FakeClock.h"
#include "ui/platform/ReduceMotion.h"
#include "ui/scm/BranchPicker.h"
#include "ui/scm/ChangeListView.h"
#include "ui/scm/PaintedButton.h"
#include "ui/scm/ScmTexts.h"
#include "ui/design/Spinner.h"
#include "ui/design/Theme.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

namespace wexly::source_control_view_tests {

using Change = GitRepository::Change;
using Kind = Change::Kind;
using Item = SourceControlModel::Item;
using Inclusion = Item::Inclusion;

// A change as git would report it, with the path also given as raw UTF-8 bytes. There is no
// original path, and a test of a rename sets one afterwards.
Change change(const QString& path, Kind kind = Kind::modified) { return Change{path, std::nullopt, kind, path.toUtf8()}; }

// What the texts read once the isolating marks around names are taken off.
QString bare(QString text) { return text.remove(QChar(0x2068)).remove(QChar(0x2069)); }

// The message is put together from up to three names, a count of the rest and a closing sentence.
// With five files it names three and says that two more follow.
TEST(ScmTexts, TheDiscardMessageNamesUpToThreeFilesAndSaysWhatCanComeBack)
{
    const QString tail = QStringLiteral(" の変更を破棄して、最後のコミットの内容に戻します。");
    const QString lost = QStringLiteral("破棄した変更は元に戻せません。");
    const QString trash = QStringLiteral("新しいファイルはゴミ箱に入れます（ファイルマネージャから戻せます）。");
    const struct {
        // A path is shown by its last part, so "d/b.txt" reads "b.txt". One untracked file among
        // the changes is enough to switch the ending to the sentence about the trash.
        QList<Change> pending;
        QString message;
    } rows[] = {
        {{change("a.txt"), change("d/b.txt"), change("c.txt")}, "a.txt、b.txt、c.txt" + tail + lost},
        {{change("a.txt"), change("b.txt"), change("c.txt"), change("e.txt")}, "a.txt、b.txt、c.txt ほか 1 件" + tail + lost},
        {{change("a.txt"), change("b.txt"), change("c.txt"), change("d.txt"), change("e.txt")},
         "a.txt、b.txt、c.txt ほか 2 件" + tail + lost},
        {{change("a.txt"), change("new.txt", Kind::untracked)}, "a.txt、new.txt" + tail + trash},
    };
    for (const auto& row : rows)
        EXPECT_EQ(bare(ScmTexts::discardMessage(row.pending)), row.message);
    // With no discard pending there is no message, so the text is empty and not a sentence without
    // names.
    EXPECT_EQ(ScmTexts::discardMessage(std::nullopt), QString());
}

TEST(ScmTexts, PushTargetSyncLabelAndBanner)
{
    GitRepository::Status status;
    status.branch = QStringLiteral("feature/x");
    status.ahead = 2;
    // A branch without an upstream is pushed to origin under its own name. The sync button then
    // offers to publish it and leaves out the two commits it is ahead.
    EXPECT_EQ(bare(ScmTexts::pushMessage(status)), QStringLiteral("origin/feature/x へ 2 件のコミットを送ります。"));
    EXPECT_EQ(ScmTexts::syncTexts(status), QStringList{"公開"});
    EXPECT_EQ(ScmTexts::syncHelp(status), QStringLiteral("ブランチを公開"));
    status.upstream = QStringLiteral("origin/main");
    // Once an upstream is set its name is used as it stands, even where it differs from the local
    // branch.
    EXPECT_EQ(bare(ScmTexts::pushMessage(status)), QStringLiteral("origin/main へ 2 件のコミットを送ります。"));
    status.behind = 3;
    // Commits to fetch come before commits to send, in the order in which the sync does its work:
    // pull first, then push.
    EXPECT_EQ(ScmTexts::syncTexts(status), (QStringList{"↓3", "↑2"}));
    EXPECT_EQ(ScmTexts::syncHelp(status), QStringLiteral("プルしてからプッシュ（同期）"));
    status.ahead = status.behind = 0;
    EXPECT_EQ(ScmTexts::syncTexts(status), QStringList{"同期"});
    EXPECT_EQ(ScmTexts::pushMessage(std::nullopt), QString());

    using B = ScmTexts::Banner;
    const GitError error{QStringLiteral("失敗"), QString()};
    // All three texts are given here, and the error wins. Below, a running operation with a text
    // wins over the confirmation, and the confirmation shows when nothing else does.
    EXPECT_EQ(ScmTexts::banner(error, QStringLiteral("プルしています…"), QStringLiteral("済")), B::error);
    EXPECT_EQ(ScmTexts::banner(std::nullopt, QString(), QStringLiteral("済")), B::done) << "an empty busy text shows nothing";
    EXPECT_EQ(ScmTexts::banner(std::nullopt, QString(), std::nullopt), B::none);
    EXPECT_EQ(ScmTexts::banner(std::nullopt, QStringLiteral("x"), QStringLiteral("済")), B::progress);

    // The detail is left out when it is empty or only repeats the message. A longer one is cut to
    // its first four lines.
    EXPECT_FALSE(ScmTexts::errorDetail(error));
    EXPECT_FALSE(ScmTexts::errorDetail(GitError{"same", "same"}));
    EXPECT_EQ(bare(*ScmTexts::errorDetail(GitError{"m", "1\n2\n3\n4\n5\n6"})), QStringLiteral("1\n2\n3\n4"));
}

// Runs the commit button's title, the hint and the readiness through the same states. The title
// and the hint depend on the list style, while the readiness comes from the model's own rule.
TEST(ScmTexts, CommitTitleHintAndReadinessInBothStyles)
{
    GitRepository::Status unstagedOnly;
    unstagedOnly.unstaged = {change("a.txt"), change("b.txt")};
    GitRepository::Status mixed;
    // The path b.txt stands twice among the staged changes and once among the unstaged ones. The
    // title must count it once, which gives a.txt and b.txt, two files. The hint counts b.txt and
    // c.txt as staying behind.
    mixed.staged = {change("a.txt"), change("b.txt"), change("b.txt")};
    mixed.unstaged = {change("b.txt"), change("c.txt")};
    GitRepository::Status none;
    const QList<Item> mixedItems = SourceControlModel::items(mixed);
    // In the busy column an empty optional means that nothing is running, while an empty string
    // means an operation without a text. The second still blocks the commit, as the last row
    // shows.
    const struct {
        const char* name;
        GitRepository::Status status;
        const char* message;
        bool amend;
        std::optional<QString> busy;
        SCMListStyle style;
        const char* title;
        std::optional<QString> hint;
        bool enabled;
    } rows[] = {
        {"all, checkboxes", unstagedOnly, "m", false, {}, SCMListStyle::checkboxes, "すべてコミット（2 件）",
         QStringLiteral("チェックしていないので、すべての変更が入ります"), true},
        {"all, sections", unstagedOnly, "m", false, {}, SCMListStyle::stagedSections, "すべてステージしてコミット", {}, true},
        {"some, a path twice counts once", mixed, "m", false, {}, SCMListStyle::checkboxes, "2 件をコミット",
         QStringLiteral("チェックしていない 2 件は、このまま残ります"), true},
        {"some, sections", mixed, "m", false, {}, SCMListStyle::stagedSections, "コミット", {}, true},
        {"blank message", mixed, " \n ", false, {}, SCMListStyle::checkboxes, "2 件をコミット",
         QStringLiteral("何を変えたかを一行で書くと、コミットできます"), false},
        {"amend, nothing changed", none, "m", true, {}, SCMListStyle::checkboxes, "直前のコミットを直す", {}, true},
        {"nothing", none, "m", false, {}, SCMListStyle::checkboxes, "コミット", {}, false},
        {"busy with no text", mixed, "m", false, QString(), SCMListStyle::checkboxes, "2 件をコミット",
         QStringLiteral("チェックしていない 2 件は、このまま残ります"), false},
    };
    for (const auto& row : rows) {
        const QString message = QString::fromUtf8(row.message);
        // canCommit is asked with the same status, busy text, message and amend flag that the
        // state carries, so a row cannot mix two situations.
        const ScmTexts::CommitState state{row.status, SourceControlModel::items(row.status), message, row.amend, row.busy,
                                          SourceControlModel::canCommit(row.status, row.busy, message, row.amend), row.style};
        EXPECT_EQ(ScmTexts::commitTitle(state), QString::fromUtf8(row.title)) << row.name;
        EXPECT_EQ(ScmTexts::commitHint(state), row.hint) << row.name;
        EXPECT_EQ(ScmTexts::commitEnabled(state), row.enabled) << row.name;
    }
    EXPECT_EQ(ScmTexts::messagePlaceholder(true), QStringLiteral("直前のコミットのメッセージ"));
    // Some staged and some not gives partly. An empty list counts as included, and changes with
    // none of them staged as excluded.
    EXPECT_EQ(ScmTexts::overall(mixedItems), Inclusion::partly);
    EXPECT_EQ(ScmTexts::overall({}), Inclusion::included);
    EXPECT_EQ(ScmTexts::overall(SourceControlModel::items(unstagedOnly)), Inclusion::excluded);
}

TEST(ScmTexts, NamesFromGitAreDrawnAsInertText)
{
    // The newline, the tab and the direction override each become one U+FFFD. The name is then
    // wrapped in U+2068 and U+2069, which keep its direction from affecting the text around it.
    // Unlike in code lines, a tab is not widened here.
    const QString shown = ScmTexts::plain(QStringLiteral("a\nb\tc\u202Egnp.exe"));
    EXPECT_EQ(shown, QStringLiteral("\u2068a\uFFFDb\uFFFDc\uFFFDgnp.exe\u2069"));
    // Each kind has its own letter, but some share a help text: added with untracked, and modified
    // with a changed type.
    const struct {
        Kind kind;
        const char* letter;
        const char* help;
    } kinds[] = {{Kind::modified, "M", "変えた"},         {Kind::added, "A", "新しいファイル"}, {Kind::deleted, "D", "消した"},
                 {Kind::renamed, "R", "名前を変えた"},     {Kind::copied, "C", "写した"},       {Kind::untracked, "U", "新しいファイル"},
                 {Kind::conflicted, "!", "ぶつかっている"}, {Kind::typeChanged, "T", "変えた"}};
    for (const auto& row : kinds) {
        EXPECT_EQ(ScmTexts::kindLetter(row.kind), QString::fromUtf8(row.letter));
        EXPECT_EQ(ScmTexts::kindHelp(row.kind), QString::fromUtf8(row.help));
    }
    Change renamed = change("new.txt", Kind::renamed);
    // A rename is the case where the help names the earlier path, so the row itself can show the
    // new one alone.
    renamed.originalPath = QStringLiteral("old.txt");
    EXPECT_EQ(bare(ScmTexts::rowHelp(renamed)), QStringLiteral("old.txt から名前を変えた"));
}

TEST(ScmTexts, CodeLinesShowEveryDirectionalFormattingCharacterAsTheReplacementGlyph)
{
    // Ends of embeddings and isolates and the marks reorder a drawn line as much as their starts.
    for (const char16_t c : {u'\u202A', u'\u202B', u'\u202C', u'\u202D', u'\u202E', u'\u2066', u'\u2067',
                             u'\u2068', u'\u2069', u'\u200E', u'\u200F', u'\u061C'}) {
        // The characters around it stay, and the control character becomes a visible mark instead
        // of vanishing, so a reader can see that something stood there.
        EXPECT_EQ(PaintedButton::codeText(QStringLiteral("a") + QChar(c) + QStringLiteral("b")), QStringLiteral("a\uFFFDb"))
            << std::hex << int(c);
    }
    // A tab in code is widened to four spaces, while another control character such as U+0007 is
    // replaced.
    EXPECT_EQ(PaintedButton::codeText(QStringLiteral("\tx\u0007")), QStringLiteral("    x\uFFFD"));
}

// Compares two ways of drawing a line. Both treat tabs, carriage returns and direction marks
// alike, but an error line is also wrapped in the isolating marks and a code line is not.
TEST(ScmTexts, GitsTabsIndentAndALinesCarriageReturnEndsIt)
{
    struct Row {
        QString in;
        QString code;    // a line of a diff or a conflict block
        QString message; // a line of git's error text
    };
    // A carriage return at the end of a line belongs to the line ending and is dropped. In the
    // middle of a line it is replaced, since there it is content.
    const QList<Row> rows{
        {QStringLiteral("int x;\r"), QStringLiteral("int x;"), QStringLiteral("\u2068int x;\u2069")},
        {QStringLiteral("a\rb"), QStringLiteral("a\uFFFDb"), QStringLiteral("\u2068a\uFFFDb\u2069")},
        {QStringLiteral("\tmodified:   a.txt"), QStringLiteral("    modified:   a.txt"),
         QStringLiteral("\u2068    modified:   a.txt\u2069")},
        {QStringLiteral("x\u202E\t"), QStringLiteral("x\uFFFD    "), QStringLiteral("\u2068x\uFFFD    \u2069")},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(PaintedButton::codeText(row.in), row.code) << row.in.toStdString();
        EXPECT_EQ(ScmTexts::plainMessage(row.in), row.message) << row.in.toStdString();
    }
    // The detail is split into lines before it is cleaned. The carriage return thus stands at the
    // end of its line and disappears, and each line gets its own pair of isolating marks.
    const GitError error{QStringLiteral("hint:\tsee"), QStringLiteral("line one\r\n\tline two")};
    EXPECT_EQ(ScmTexts::errorDetail(error), QStringLiteral("\u2068line one\u2069\n\u2068    line two\u2069"));
}

TEST(ChangeRowNames, AWholeNameIsCutOnlyWhenTheRowHasNoRoomForIt)
{
    // The struck-out font is measured as well as the plain one, as a name must fit in the font it
    // is drawn with.
    QFont deleted = Theme::font(12);
    deleted.setStrikeOut(true);
    for (const QFont& font : {Theme::font(12), deleted}) {
        for (const char* text : {"old-file.md", "README.md", "deleted_thing.json", "a.cpp", "\u65E5\u672C\u8A9E.txt"}) {
            const QString name = ScmTexts::plain(QString::fromUtf8(text));
            // With ample room the name comes back whole, together with the width it needs. That
            // width is then used as the limit in the next check.
            const auto [shown, width] = ChangeListView::fittedName(font, name, 10000);
            EXPECT_EQ(shown, name) << text << (font.strikeOut() ? " struck" : "");
            // The boundary case: a room exactly as wide as the name must hold it. A rounding error
            // between measuring and comparing would cut names that fit.
            EXPECT_EQ(ChangeListView::fittedName(font, name, width).first, name) << text << ": its own width holds it";
            const auto [cut, cutWidth] = ChangeListView::fittedName(font, name, 30);
            EXPECT_LE(cutWidth, 30);
            // A short name may fit into 30 pixels and then needs no ellipsis, so the ellipsis is
            // asked for only where the full width is larger.
            if (width > 30) {
                EXPECT_TRUE(cut.contains(u'\u2026')) << text;
            }
        }
    }
}

TEST(BranchPickerRows, LocalThenRemoteWithoutTwinsAndACaseSensitiveCreateRow)
{
    using Branch = GitRepository::Branch;
    // The second value marks a remote branch. origin/main has a local twin called main,
    // origin/topic has none.
    const QList<Branch> branches{{"main", false, true}, {"dev", false, false}, {"origin/main", true, false},
                                 {"origin/topic", true, false}};
    // A row's id tells its sort by a prefix: "l/" for a local branch, "r/" for a remote one and
    // "create/" for the offer to make a new one.
    const auto ids = [&](const QString& query) {
        QStringList out;
        for (const BranchPicker::Row& row : BranchPicker::rows(branches, query))
            out << row.id();
        return out;
    };
    // origin/main is left out because the local main stands for it.
    EXPECT_EQ(ids(""), (QStringList{"l/main", "l/dev", "r/origin/topic"}));
    // The search ignores case, so "Main" finds main. The check for an existing branch does not, so
    // making "Main" is still offered.
    EXPECT_EQ(ids("Main"), (QStringList{"create/Main", "l/main"}));
    // Spaces and tabs around the typed text are removed before it is used, both for searching and
    // for the name of the new branch.
    EXPECT_EQ(ids("  topic\t"), (QStringList{"create/topic", "r/origin/topic"}));
    // The text is the full name of a known remote branch, so there is no offer to create it.
    EXPECT_EQ(ids("origin/topic"), (QStringList{"r/origin/topic"}));
    EXPECT_EQ(ids("feature/x"), (QStringList{"create/feature/x"}));
    EXPECT_TRUE(BranchPicker::rows({}, "").isEmpty());
    EXPECT_EQ(BranchPicker::title(BranchPicker::Kind::remote), QStringLiteral("リモートのブランチ"));
    // A row that holds a name to create and no branch reads as the offer to create it and switch
    // to it.
    EXPECT_EQ(bare(BranchPicker::rowText({QStringLiteral("x"), {}})), QStringLiteral("「x」を作って切り替える"));
}

// The page of a real project model over a real repository with one commit.
class SourceControlPageTest : public project_test::ProjectFixture {
protected:
    // Commits three files and then changes each of them, so the tests start with three unstaged
    // changes. The repository must be complete before the project model is made and the page built
    // on it.
    void SetUp() override
    {
        ProjectFixture::SetUp();
        using gittest::git;
        git(root, {"init", "-q"});
        gittest::write(root + "/a.txt", "a\n");
        gittest::write(root + "/b.txt", "b\n");
        gittest::write(root + "/c.txt", "c\n");
        git(root, {"add", "-A"});
        git(root, {"commit", "-q", "-m", "first"});
        gittest::write(root + "/a.txt", "a2\n");
        gittest::write(root + "/b.txt", "b2\n");
        gittest::write(root + "/c.txt", "c2\n");
        handle = &make();
        ProjectModel& model = *handle;
        gittest::await<bool>([&](auto done) { model.gitStatus().refresh([done] { done(true); }); });
        page = new SourceControlView(model, &window);
        window.resize(300, 700);
        page->resize(300, 700);
        window.show();
        // No source-control refresh is asked for here. The page is ready for a test once the model
        // has a status, and the events handled next bring it into the list.
        ASSERT_TRUE(project_test::waitFor([&] { return model.sourceControl().status().has_value(); }, 20000));
        QCoreApplication::processEvents();
    }
    // The page is built on the project's model and goes before it. A test that deletes the page
    // itself sets the pointer to null, so this delete then does nothing.
    void TearDown() override
    {
        delete page;
        ProjectFixture::TearDown();
    }
    // Gives the centre of a painted row or button in the coordinates that mouse events need. A
    // name that is not on screen is a test failure.
    QPoint local(const QString& name) const
    {
        const auto place = page->list()->placeOnScreen(name);
        EXPECT_TRUE(place) << name.toStdString();
        return place ? page->list()->viewport()->mapFromGlobal(place->first.center()) : QPoint();
    }
    // The text behind a name on screen, or an empty string when the name is not there. Unlike
    // local() it does not fail the test, so it can be polled while the page is still changing.
    QString shows(const QString& name) const
    {
        const auto place = page->list()->placeOnScreen(name);
        return place ? place->second : QString();
    }
    SourceControlModel& sc() const { return handle->root().sourceControl(); }
    // Sends the move straight to the viewport with no button pressed, so the real pointer's place
    // does not matter. Needed before a click on a button that exists only on the row under the
    // pointer.
    void hover(QPoint point) const
    {
        QMouseEvent move(QEvent::MouseMove, point, page->list()->viewport()->mapToGlobal(point), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(page->list()->viewport(), &move);
    }

    gittest::GitHome home;
    project_test::ProjectHandle* handle = nullptr;
    QWidget window;
    // A test may replace this page with a new one on the same model, and TearDown deletes
    // whichever is there last.
    SourceControlView* page = nullptr;
};

// Follows a commit from the checkboxes to the repository: the ticks stage files, the title counts
// them, and the keys in the message field start the commit. The result is read from git itself.
TEST_F(SourceControlPageTest, TickingTwoBoxesAndCtrlReturnCommitsExactlyThoseFiles)
{
    EXPECT_EQ(page->pageState(), QStringLiteral("ready"));
    auto* commit = page->findChild<QPushButton*>(QStringLiteral("scm.commit"));
    ASSERT_TRUE(commit);
    EXPECT_EQ(commit->text(), QStringLiteral("すべてコミット（3 件）"));
    for (const char* path : {"a.txt", "c.txt"}) {
        QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, local(QStringLiteral("scm.include.") + path));
        // Each tick runs git and the model takes one operation at a time, so the next box is
        // clicked only after this one shows as included.
        ASSERT_TRUE(project_test::waitFor([&] { return shows(QStringLiteral("scm.include.") + path) == u"included"; }, 20000))
            << path;
    }
    EXPECT_EQ(shows(QStringLiteral("scm.includeAll")), QStringLiteral("partly"));
    EXPECT_EQ(commit->text(), QStringLiteral("2 件をコミット"));
    QPlainTextEdit* message = page->messageEditor();
    message->setFocus();
    QTest::keyClicks(message, "Two of three");
    QTest::keyClick(message, Qt::Key_Return);
    EXPECT_EQ(sc().message(), QStringLiteral("Two of three\n")) << "plain Return is a new line";
    // Takes away the line break that the plain Return has just added, so that the message is the
    // single line again before the commit.
    QTest::keyClick(message, Qt::Key_Backspace);
    QTest::keyClick(message, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(project_test::waitFor([&] { return gittest::git(root, {"log", "-1", "--format=%s"}) == "Two of three\n"; }, 20000));
    // The commit must hold the two ticked files and leave b.txt as an unstaged change. The message
    // field is emptied once the commit is through.
    EXPECT_EQ(gittest::git(root, {"show", "--name-only", "--format=", "HEAD"}), QByteArray("a.txt\nc.txt\n"));
    EXPECT_EQ(gittest::git(root, {"status", "--porcelain"}), QByteArray(" M b.txt\n"));
    ASSERT_TRUE(project_test::waitFor([&] { return message->toPlainText().isEmpty(); }, 20000));
}

// While the project's folder is gone the page says so, names it and offers nothing that would
// write there, repository or not; the folder back, the page is as before.
TEST_F(SourceControlPageTest, AFolderThatIsGoneIsNamedAndNothingWritesThere)
{
    // The widgets are looked up once and used through all the states below. The page hides or
    // disables them and does not build them anew.
    auto* init = page->findChild<QPushButton*>(QStringLiteral("scm.init"));
    auto* branch = page->findChild<QToolButton*>(QStringLiteral("scm.branch"));
    auto* more = page->findChild<QToolButton*>(QStringLiteral("scm.more"));
    auto* title = page->findChild<QLabel*>(QStringLiteral("scm.rootMissing.title"));
    ASSERT_TRUE(init && branch && more && title);
    const QString aside = home.path() + QStringLiteral("/aside");
    // Moves the whole folder away and waits for the page to notice by itself, as no refresh is
    // asked for. Everything that could write into the folder must then be hidden or disabled.
    const auto away = [&] {
        ASSERT_TRUE(QDir().rename(root, aside));
        ASSERT_TRUE(project_test::waitFor([&] { return page->pageState() == u"rootMissing" && title->isVisible(); }, 20000));
        EXPECT_EQ(bare(title->text()), QStringLiteral("プロジェクトのフォルダ「%1」がありません").arg(QFileInfo(root).fileName()));
        EXPECT_FALSE(init->isVisible());
        EXPECT_FALSE(page->messageEditor()->isVisible());
        EXPECT_FALSE(branch->isEnabled());
        EXPECT_FALSE(more->isEnabled());
    };
    // Renaming the folder back brings the repository with it unchanged. The caller names the state
    // the page has to return to.
    const auto back = [&](const char* state) {
        ASSERT_TRUE(QDir().rename(aside, root));
        ASSERT_TRUE(project_test::waitFor([&] { return !title->isVisible() && page->pageState() == QLatin1String(state); }, 20000));
    };
    away();
    back("ready");
    EXPECT_TRUE(branch->isEnabled());
    EXPECT_TRUE(page->messageEditor()->isVisible());

    // Outside a repository the start button goes with the folder, and a click on it made
    // before the page saw the folder go starts nothing.
    ASSERT_TRUE(QDir(root + QStringLiteral("/.git")).removeRecursively());
    sc().refresh(true);
    // With the .git folder removed, the refreshed page offers to start a repository. This is the
    // state in which a click could write into the folder.
    ASSERT_TRUE(project_test::waitFor([&] { return page->pageState() == u"notARepository"; }, 20000));
    EXPECT_TRUE(init->isVisible());
    EXPECT_TRUE(init->isEnabled());
    away();
    back("notARepository");
    ASSERT_TRUE(init->isVisible());
    ASSERT_TRUE(QDir().rename(root, aside));
    // The folder was moved just before and no events have been handled since, so the button is
    // still on the page. The click itself must find that the folder is gone.
    init->click();
    EXPECT_TRUE(title->isVisible());
    EXPECT_FALSE(init->isVisible());
    // "git init" makes a missing folder, so a folder back under the old name would show that git
    // had been started after all.
    EXPECT_FALSE(QFileInfo::exists(root));
    back("notARepository");
    EXPECT_TRUE(init->isVisible());
    // The folder that comes back must be the same one, still without a repository.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/.git")));
}

TEST_F(SourceControlPageTest, DiscardAsksFirstAndOnlyTheConfirmationDiscards)
{
    // In this style the changes stand under section titles with a count, and a click on a row's
    // button is what discards it.
    handle->settings().setScmListStyle(SCMListStyle::stagedSections);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->list()->row(0).title, QStringLiteral("変更  3"));
    // The hover buttons belong to the row under the pointer.
    const QPoint row = local(QStringLiteral("scm.change.unstaged.b.txt"));
    hover(row);
    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, local(QStringLiteral("scm.discard.b.txt")));
    // The click only asks. The file is read again after the cancel to show that neither the
    // question nor the cancel has touched it.
    ASSERT_TRUE(page->pendingDiscard());
    auto* box = page->findChild<QMessageBox*>(QStringLiteral("scm.discardDialog"));
    ASSERT_TRUE(box);
    EXPECT_EQ(bare(box->text()), QStringLiteral("b.txt の変更を破棄して、最後のコミットの内容に戻します。破棄した変更は元に戻せません。"));
    box->findChild<QPushButton*>(QStringLiteral("scm.discard.cancel"))->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->pendingDiscard());
    EXPECT_EQ(gittest::read(root + "/b.txt"), QByteArray("b2\n"));

    // The pointer is put over the row again before the second click, so the row's discard button
    // is there to be hit.
    hover(row);
    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, local(QStringLiteral("scm.discard.b.txt")));
    box = page->findChild<QMessageBox*>(QStringLiteral("scm.discardDialog"));
    ASSERT_TRUE(box);
    box->findChild<QPushButton*>(QStringLiteral("scm.discard.confirm"))->click();
    // The file is back to its committed text, as nothing of it had been staged.
    ASSERT_TRUE(project_test::waitFor([&] { return gittest::read(root + "/b.txt") == "b\n"; }, 20000));

    // Staging from the section's accessory moves every change into the staged section (once
    // the discard's refresh is over: the model takes one operation at a time).
    ASSERT_TRUE(project_test::waitFor([&] { return !sc().isBusy() && sc().status() && sc().status()->unstaged.size() == 2; }, 20000));
    QCoreApplication::processEvents();
    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, local(QStringLiteral("scm.stageAll")));
    ASSERT_TRUE(project_test::waitFor([&] { return gittest::git(root, {"diff", "--cached", "--name-only"}) == "a.txt\nc.txt\n"; }, 20000));
    // With nothing left unstaged, the staged section is the first in the list, so its title is in
    // row 0.
    ASSERT_TRUE(project_test::waitFor([&] { return page->list()->row(0).title == u"ステージ済み  2"; }, 20000));
    EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("scm.commit"))->text(), QStringLiteral("コミット"));
}

TEST_F(SourceControlPageTest, TheBranchPickerCreatesTheTypedBranchOnReturn)
{
    auto* label = page->findChild<QToolButton*>(QStringLiteral("scm.branch"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->accessibleName(), QStringLiteral("main"));
    // The picker lists the model's branches, which arrive apart from the status, so it is opened
    // after they are there.
    ASSERT_TRUE(project_test::waitFor([&] { return !sc().branches().isEmpty(); }, 20000));
    // The picker may be deleted when it closes. The guarded pointer turns null in that case, and
    // the last check accepts either a deleted or a hidden picker.
    const QPointer<BranchPicker> picker = page->openBranchPicker();
    ASSERT_TRUE(picker);
    QTest::keyClicks(picker->field(), "feature/x");
    // No branch contains the typed text, so the offer to create it is the single row, and Return
    // can only mean that one.
    ASSERT_EQ(picker->currentRows().size(), 1);
    QTest::keyClick(picker->field(), Qt::Key_Return);
    // Asks git for the current branch, so the check covers both making the branch and switching to
    // it. The page's label follows later, when the new status has been read.
    ASSERT_TRUE(project_test::waitFor([&] { return gittest::git(root, {"branch", "--show-current"}) == "feature/x\n"; }, 20000));
    ASSERT_TRUE(project_test::waitFor([&] { return label->accessibleName() == u"feature/x"; }, 20000));
    EXPECT_TRUE(project_test::waitFor([&] { return !picker || !picker->isVisible(); }, 20000)) << "closed once the branch was made";
}

TEST_F(SourceControlPageTest, AStashIsListedAndAppliedBackFromItsRow)
{
    EXPECT_FALSE(page->list()->placeOnScreen(QStringLiteral("scm.section.stashes"))) << "no stashes, no section";
    sc().stash();
    // Waits for the stash to be listed and also for the operation to be over, because the click
    // further down starts another one.
    ASSERT_TRUE(project_test::waitFor([&] { return sc().stashes().size() == 1 && !sc().isBusy(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(gittest::git(root, {"status", "--porcelain"}), QByteArray());
    EXPECT_EQ(page->list()->placeOnScreen(QStringLiteral("scm.section.stashes"))->second, QStringLiteral("退避  1"));
    ASSERT_TRUE(page->list()->placeOnScreen(QStringLiteral("scm.stash.0"))) << "the section starts open";
    // The row's button pops the stash: the changes return to the files and the stash is removed.
    // Both are checked with git, then the section must disappear with its last entry.
    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, local(QStringLiteral("scm.stashPop.0")));
    ASSERT_TRUE(project_test::waitFor([&] { return gittest::git(root, {"stash", "list"}).isEmpty(); }, 20000));
    EXPECT_EQ(gittest::git(root, {"status", "--porcelain"}), QByteArray(" M a.txt\n M b.txt\n M c.txt\n"));
    ASSERT_TRUE(project_test::waitFor([&] { return !page->list()->placeOnScreen(QStringLiteral("scm.section.stashes")); }, 20000));
}

TEST_F(SourceControlPageTest, AChangedRowShowsItsDiffInItsTabAndANewFileOpensAsText)
{
    ProjectModel& model = handle->root();
    gittest::write(root + "/new.txt", "n\n");
    // The new file was written after the page had read its status, so the page learns of it
    // through this refresh.
    gittest::await<bool>([&](auto done) { sc().refresh(false, [done] { done(true); }); });
    QCoreApplication::processEvents();
    // Sets up two things for the clicks below: c.txt already has a tab, and the window shows the
    // board, so a click also has to switch to the editor.
    model.tabs().openFile(QStringLiteral("c.txt"));
    model.layout().setSurface(Surface::board);

    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, local(QStringLiteral("scm.item.a.txt")));
    EXPECT_EQ(model.tabs().activeTabPath(), QStringLiteral("a.txt"));
    EXPECT_EQ(model.diffTarget(), QStringLiteral("a.txt"));
    EXPECT_EQ(model.layout().surface(), Surface::editor);

    // An open tab is brought forward with its diff, not opened twice.
    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, local(QStringLiteral("scm.item.c.txt")));
    EXPECT_EQ(model.tabs().activeTabPath(), QStringLiteral("c.txt"));
    EXPECT_EQ(model.diffTarget(), QStringLiteral("c.txt"));
    // Counts the tabs with this path, since an active tab alone would not show a duplicate.
    EXPECT_EQ(std::count_if(model.tabs().list().cbegin(), model.tabs().list().cend(),
                            [](const EditorTab& tab) { return tab.path == u"c.txt"; }),
              1);

    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, local(QStringLiteral("scm.item.new.txt")));
    EXPECT_EQ(model.tabs().activeTabPath(), QStringLiteral("new.txt"));
    EXPECT_NE(model.diffTarget(), QStringLiteral("new.txt")) << "a file git does not know has no diff to show";
}

// A page over thousands of changes builds the rows it shows, not the list: on entry, on
// scrolling to its end and on coming back with nothing changed.
TEST_F(SourceControlPageTest, ThousandsOfChangesBuildOnlyTheRowsInViewOnEntryAndReentry)
{
    ProjectModel& model = handle->root();
    constexpr int added = 4000;
    for (int folder = 0; folder < 40; ++folder)
        ASSERT_TRUE(QDir().mkpath(QStringLiteral("%1/new/d%2").arg(root).arg(folder)));
    // Spreads the files over the 40 folders in turn, 100 to each: file 41 goes to folder d1, as 41
    // % 40 is 1.
    for (int i = 0; i < added; ++i)
        gittest::write(QStringLiteral("%1/new/d%2/n%3.txt").arg(root).arg(i % 40).arg(i), "n\n");
    gittest::await<bool>([&](auto done) { sc().refresh(false, [done] { done(true); }); });
    QCoreApplication::processEvents();
    // The 4000 new files and the three changed ones from SetUp. New files are listed one by one,
    // not as a folder.
    ASSERT_EQ(sc().items().size(), added + 3);

    // Builds a new page on the same model, as leaving and coming back does, and tells how many
    // rows were built to show it. The model keeps its status in between.
    const auto enter = [&] {
        delete page;
        page = new SourceControlView(model, &window);
        page->resize(300, 700);
        page->show();
        QCoreApplication::processEvents();
        return page->list()->rows().builtRows();
    };
    const qsizetype entered = enter();
    // The header, the changes and the history section, the change rows drawn only.
    EXPECT_EQ(page->list()->rowCount(), 1 + added + 3 + 1);
    EXPECT_EQ(page->list()->row(1).name, QStringLiteral("scm.item.a.txt"));
    EXPECT_LT(entered, 200) << "rows built on entering the page";

    QScrollBar* scroll = page->list()->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    // Draws at once instead of waiting for a paint event, so the rows at the end are built before
    // they are counted.
    page->list()->viewport()->repaint();
    // Numbers by value: n3999 is the last of d39, which is the last folder.
    EXPECT_EQ(shows(QStringLiteral("scm.item.new/d39/n3999.txt")), QStringLiteral("excluded"));
    // A second screenful may be built at the end of the list, plus some slack. Building everything
    // on the way there would be thousands.
    EXPECT_LT(page->list()->rows().builtRows(), 2 * entered + 100) << "rows built after scrolling to the end";

    int applied = 0;
    // Counts how often the model reports a new status while the page is entered again and the
    // refresh settles.
    const QMetaObject::Connection counting = QObject::connect(&sc(), &SourceControlModel::statusChanged, [&] { ++applied; });
    const qsizetype reentered = enter();
    gittest::await<bool>([&](auto done) { sc().settleRefresh([done] { done(true); }); });
    QCoreApplication::processEvents();
    // The counter belongs to this test and the next refresh does change the status, so the
    // connection ends here.
    QObject::disconnect(counting);
    EXPECT_LT(reentered, 200) << "rows built on coming back";
    EXPECT_EQ(applied, 0) << "the same answer from git changes nothing";

    // One file more: the new status is read and shown.
    gittest::write(root + "/new/d0/zz.txt", "z\n");
    gittest::await<bool>([&](auto done) { sc().refresh(false, [done] { done(true); }); });
    QCoreApplication::processEvents();
    // One row more than before: the changes are now 4000 + 4.
    EXPECT_EQ(page->list()->rowCount(), 1 + added + 4 + 1);
}

TEST_F(SourceControlPageTest, TheSyncSymbolTurnsWhileAPullRunsAndStandsAfterIt)
{
    // The turning is driven by the fake clock, so the angle can be checked exactly. The pull
    // itself runs in real time.
    FakeClock clock;
    SharedClockScope scope(clock);
    ReduceMotion::setOverride(false);
    const auto cleanup = qScopeGuard([] { ReduceMotion::setOverride(std::nullopt); });
    SourceControlModel& sc = handle->root().sourceControl();
    EXPECT_EQ(page->syncTurn(), 0);
    // Without a remote git refuses the pull, but only after it has run.
    bool ended = false;
    // The model is busy as soon as the call returns, so the spinners can be checked without
    // handling events first.
    sc.pull([&] { ended = true; });
    ASSERT_TRUE(sc.isBusy());
    // The banner and the commit button's title lead with the mini spinner, turning.
    const auto spinner = [&](const char* name) { return page->findChild<Spinner*>(QString::fromLatin1(name)); };
    for (const char* name : {"scm.bannerSpinner", "scm.commitSpinner"}) {
        ASSERT_TRUE(spinner(name)) << name;
        EXPECT_TRUE(spinner(name)->isVisible()) << name;
        EXPECT_TRUE(spinner(name)->isTurning()) << name;
    }
    const auto* commit = page->findChild<QPushButton*>(QStringLiteral("scm.commit"));
    // The title is centred in the button. Its left edge is therefore half of what remains after
    // taking the title's width from the button's, and the spinner must end before it.
    const QRect title = commit->fontMetrics().boundingRect(commit->text());
    const QRect before = spinner("scm.commitSpinner")->geometry();
    EXPECT_TRUE(commit->rect().contains(before));
    EXPECT_LT(before.right(), (commit->width() - title.width()) / 2) << "before the centred title";
    clock.advance(250);
    // A full turn takes one second: 250 ms give a quarter, 90 degrees, and after 750 ms in all the
    // angle is 270.
    EXPECT_DOUBLE_EQ(page->syncTurn(), 90);
    clock.advance(500);
    EXPECT_DOUBLE_EQ(page->syncTurn(), 270);
    ASSERT_TRUE(project_test::waitFor([&] { return ended; }, 20000));
    EXPECT_FALSE(sc.isBusy());
    // The symbol goes back to its upright place and does not stop at the angle it had reached.
    EXPECT_EQ(page->syncTurn(), 0);
    EXPECT_FALSE(spinner("scm.commitSpinner")->isVisible());
    EXPECT_FALSE(spinner("scm.commitSpinner")->isTurning());
    clock.advance(250);
    EXPECT_EQ(page->syncTurn(), 0) << "nothing turns once the pull is over";

    // With reduced motion nothing turns.
    ReduceMotion::setOverride(true);
    ended = false;
    sc.pull([&] { ended = true; });
    clock.advance(250);
    EXPECT_EQ(page->syncTurn(), 0);
    // The callback writes to a local variable of this test, so the test must not end before the
    // pull has.
    ASSERT_TRUE(project_test::waitFor([&] { return ended; }, 20000));
}

// Follows one confirmation from its first moment until it is gone, at chosen times of the fake
// clock. The stash command supplies the confirmation, and popping the stash supplies the second
// one.
TEST_F(SourceControlPageTest, AConfirmationSpringsInBouncesItsSymbolAndFadesAwayAfterThreeSeconds)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ReduceMotion::setOverride(false);
    const auto cleanup = qScopeGuard([] { ReduceMotion::setOverride(std::nullopt); });
    SourceControlModel& sc = handle->root().sourceControl();
    auto* text = page->findChild<QLabel*>(QStringLiteral("scm.bannerText"));
    ASSERT_TRUE(text);
    EXPECT_EQ(page->bannerShown(), 0);
    bool ended = false;
    sc.stash([&] { ended = true; });
    ASSERT_TRUE(project_test::waitFor([&] { return ended; }, 20000));
    ASSERT_EQ(sc.done(), QStringLiteral("変更をスタッシュしました"));
    // The clock has stood still since the confirmation came, so the line is at the very start of
    // its opening.
    EXPECT_LT(page->bannerShown(), 0.05) << "the line opens from nothing";
    clock.advance(60);
    EXPECT_GT(page->bannerShown(), 0.05);
    EXPECT_LT(page->bannerShown(), 1);
    // A scale above 1 means that the symbol is drawn larger than its final size during the bounce.
    EXPECT_GT(page->doneSymbolScale(), 1.05) << "the symbol bounces";
    // 500 ms after the start the line is fully open and the symbol is back at its own size.
    clock.advance(440);
    EXPECT_EQ(page->bannerShown(), 1);
    EXPECT_NEAR(page->doneSymbolScale(), 1, 1e-9);

    // Three seconds after it came the confirmation goes, fading out as it was.
    clock.advance(2400);
    EXPECT_EQ(page->bannerShown(), 1);
    // Now 3050 ms have passed. The model has dropped its confirmation, and the line is partly
    // faded.
    clock.advance(150);
    EXPECT_FALSE(sc.done());
    EXPECT_GT(page->bannerShown(), 0);
    EXPECT_LT(page->bannerShown(), 1);
    // The model's text is already gone here, so the page must keep its own copy to have something
    // to fade out.
    EXPECT_EQ(text->text(), QStringLiteral("変更をスタッシュしました"));
    clock.advance(1000);
    EXPECT_EQ(page->bannerShown(), 0);
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("scm.banner"))->isVisible());

    // With reduced motion the next confirmation is there at once, without a bounce.
    ReduceMotion::setOverride(true);
    // The list of stashes is read after the stash itself is done. Waiting for it makes sure that
    // there is a first entry to pop.
    ASSERT_TRUE(project_test::waitFor([&] { return !sc.stashes().isEmpty(); }, 20000));
    ended = false;
    sc.popStash(sc.stashes().first(), [&] { ended = true; });
    ASSERT_TRUE(project_test::waitFor([&] { return ended; }, 20000));
    ASSERT_EQ(sc.done(), QStringLiteral("スタッシュを適用しました"));
    // No time has passed on the clock, and yet the line is fully open and the symbol at its normal
    // size.
    EXPECT_EQ(page->bannerShown(), 1);
    EXPECT_EQ(page->doneSymbolScale(), 1);
    // The page's timers belong to this test's clock.
    delete page;
    // Leaves nothing for TearDown to delete.
    page = nullptr;
}

TEST_F(SourceControlPageTest, HistoryOpensToCommitsThatExpandToTheirFilesOnceEach)
{
    // git mv moves the file and its entry in the index, but does not stage the changed text. The
    // commit is thus a pure rename, and moved.txt still shows as a changed file in the list below.
    gittest::git(root, {"mv", "a.txt", "moved.txt"});
    gittest::git(root, {"commit", "-q", "-m", "Move a"});
    // The status and the log arrive apart: the list is read once the refresh has both.
    gittest::await<bool>([&](auto done) { sc().refresh(true, [done] { done(true); }); });
    ASSERT_EQ(sc().commits().size(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(shows(QStringLiteral("scm.section.history")), QStringLiteral("履歴"));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(page->list());
    ASSERT_TRUE(list);
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i)
        names << bare(list->child(i)->text(QAccessible::Name));
    // The spoken name of a change joins the file name, the kind and what its checkbox does. The
    // history section is closed, so no commit follows it.
    EXPECT_EQ(names, (QStringList{"変更  3", "b.txt、変えた、コミットに入れる", "c.txt、変えた、コミットに入れる",
                                  "moved.txt、変えた、コミットに入れる", "履歴"}))
        << names.join(" | ").toStdString();
    // Rows are named by the short hash, while the expanded commit is kept by its full hash.
    const QString newest = sc().commits().first().shortHash;
    const QString oldest = sc().commits().last().shortHash;
    EXPECT_FALSE(page->list()->placeOnScreen("scm.commit." + newest)) << "history starts closed";
    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, local(QStringLiteral("scm.section.history")));
    ASSERT_TRUE(page->list()->placeOnScreen("scm.commit." + newest));
    // The age counts from the commit made a moment ago: "今", or a second or two on a slow run.
    const QString row = bare(shows("scm.commit." + newest));
    // The time part accepts the word for now or one digit of seconds, so up to nine seconds may
    // pass between the commit and this check.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Move a、Tester · (今|[0-9] 秒前)、") + newest + u'$').match(row).hasMatch())
        << row.toStdString();

    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, local("scm.commit." + newest));
    EXPECT_EQ(page->expandedCommit(), sc().commits().first().hash);
    // The files of a commit are read by git when it is first expanded, so they appear a little
    // after the click.
    ASSERT_TRUE(project_test::waitFor([&] { return page->list()->placeOnScreen(QStringLiteral("scm.commitFile.moved.txt")).has_value(); }, 20000));
    EXPECT_EQ(shows(QStringLiteral("scm.commitFile.moved.txt")), QStringLiteral("\u2068moved.txt\u2069、名前を変えた"))
        << "a move shows its kind and only its new path";
    // Another commit takes the expansion; going back shows the stored files without git.
    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, local("scm.commit." + oldest));
    EXPECT_EQ(page->expandedCommit(), sc().commits().last().hash);
    // One commit is expanded at a time: opening the oldest closes the newest and removes its files
    // from the list.
    EXPECT_FALSE(page->list()->placeOnScreen(QStringLiteral("scm.commitFile.moved.txt")));
    ASSERT_TRUE(project_test::waitFor([&] { return page->list()->placeOnScreen(QStringLiteral("scm.commitFile.a.txt")).has_value(); }, 20000));
    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, local("scm.commit." + newest));
    // Checked right after the click, without waiting. A new call to git would not have answered
    // yet.
    EXPECT_TRUE(page->list()->placeOnScreen(QStringLiteral("scm.commitFile.moved.txt"))) << "at once, from what was loaded";

    // The full hash goes on the clipboard as plain text.
    const QPoint at = local("scm.commit." + newest);
    // A menu request carries both the place in the viewport, which finds the row, and the place on
    // the screen.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, page->list()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(page->list()->viewport(), &menuEvent);
    auto* menu = page->findChild<QMenu*>(QStringLiteral("scm.historyMenu"));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("コミットの番号をコピー"));
    menu->actions().first()->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), sc().commits().first().hash);
    // The clipboard must offer no formatted version, so that a paste gives the bare hash.
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasHtml());
    menu->close();
}

// The change list's keys: the arrows stop on sections, changes and commits (not on texts),
// Return does what a click on the row does, the menu key and Shift+F10 open a row's menu, and
// the keys' row stays on its change when the rows are read again.
TEST(ChangeListKeys, TheArrowsMoveReturnClicksAndTheMenuKeysOpenTheRowsMenu)
{
    using Row = ChangeListView::Row;
    // Builds a section, one row for each path, a text row and a commit. The names depend on the
    // paths and not on the positions, so the same change can be recognised in two lists of
    // different length.
    const auto rowsOf = [](const QStringList& paths) {
        ChangeListView::Rows rows;
        Row section;
        section.kind = Row::Kind::section;
        section.title = QStringLiteral("変更");
        section.name = QStringLiteral("scm.section.changes");
        section.collapsible = true;
        rows.append(section);
        for (const QString& path : paths) {
            Row row;
            row.change = change(path);
            row.name = QStringLiteral("scm.item.") + path;
            rows.append(row);
        }
        Row text;
        text.kind = Row::Kind::text;
        text.title = QStringLiteral("説明");
        rows.append(text);
        Row commit;
        commit.kind = Row::Kind::commit;
        commit.title = QStringLiteral("最初のコミット");
        commit.name = QStringLiteral("scm.commit.abc");
        rows.append(commit);
        return rows;
    };
    QWidget window;
    auto* list = new ChangeListView(&window);
    list->resize(300, 400);
    window.resize(300, 400);
    list->setRows(rowsOf({"a.txt", "b.txt", "c.txt"}));
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    list->setFocus(Qt::TabFocusReason);
    QStringList clicked;
    QStringList menus;
    // Notes the row's name, with "+button" added when a button in the row was meant. The keys must
    // give the bare name, as a click on the row itself would.
    list->onClick = [&](const Row& row, std::optional<ChangeListView::Button> button) { clicked << row.name + (button ? "+button" : ""); };
    list->onMenu = [&](const Row& row, QPoint) { menus << row.name; };
    // Names the row the keys are on. It is empty while there is none, which the list reports as a
    // negative index.
    const auto current = [&] { return list->currentRow() < 0 ? QString() : list->row(list->currentRow()).name; };

    // Receiving the focus does not choose a row. The first arrow key does.
    EXPECT_EQ(list->accessibleCurrentRow(), -1);
    // Up from the commit goes to c.txt and Down from there goes back, passing over the text row
    // both ways. Down on the last row stays there. The list is tall enough for all its rows, so
    // the page keys reach its ends.
    const struct {
        Qt::Key key;
        const char* row;
    } moves[] = {
        {Qt::Key_Down, "scm.section.changes"}, {Qt::Key_Down, "scm.item.a.txt"}, {Qt::Key_Down, "scm.item.b.txt"},
        {Qt::Key_End, "scm.commit.abc"},      {Qt::Key_Up, "scm.item.c.txt"},   {Qt::Key_Down, "scm.commit.abc"},
        {Qt::Key_Down, "scm.commit.abc"},     {Qt::Key_Home, "scm.section.changes"}, {Qt::Key_PageDown, "scm.commit.abc"},
        {Qt::Key_PageUp, "scm.section.changes"},
    };
    for (const auto& move : moves) {
        QTest::keyClick(list, move.key);
        EXPECT_EQ(current(), QString::fromLatin1(move.row)) << QKeySequence(move.key).toString().toStdString();
        // A screen reader must be told of the same row that the keys are on, after each move.
        EXPECT_EQ(list->accessibleCurrentRow(), list->currentRow());
    }
    // The moves ended on the section, so Return reports the section. After one step down, Enter on
    // the number pad reports a.txt in the same way.
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Enter);
    EXPECT_EQ(clicked, (QStringList{"scm.section.changes", "scm.item.a.txt"}));
    QTest::keyClick(list, Qt::Key_Menu);
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(menus, (QStringList{"scm.item.a.txt", "scm.item.a.txt"}));
    // A section has no menu.
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Menu);
    // The count stays at the two menus opened on a.txt.
    EXPECT_EQ(menus.size(), 2);

    // A change staged elsewhere: the rows come again with one more before it.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(current(), QStringLiteral("scm.item.b.txt"));
    // b.txt moves from row 2 to row 3. Keeping the index would leave the keys on a.txt, so the row
    // is found again by its name.
    list->setRows(rowsOf({"0.txt", "a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(current(), QStringLiteral("scm.item.b.txt"));
    list->setRows(rowsOf({"a.txt"}));
    EXPECT_FALSE(current().isEmpty()) << "a row that went leaves the keys on a row near it";
}

} // namespace wexly::source_control_view_tests

// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/git/SourceControlModel.h"

#include "models/git/GitStatus.h"
#include "services/ai/ModelProvider.h"
#include "services/git/GitTestSupport.h"
#include "services/platform/FakeClock.h"
#include "services/platform/Trash.h"
#include "support/EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

namespace wexly::SourceControlModelTests {

using namespace gittest;
using Model = SourceControlModel;
using Change = GitRepository::Change;
using Kind = Change::Kind;
using Inclusion = Model::Item::Inclusion;

// One project over a real repository: its git state and its model, both refreshed.
struct Project_ {
    // The model is built on the status, so the status has to be constructed first. The constructor
    // returns only after both have been read, so a test can look at the model at once.
    explicit Project_(const QString& dir) : status(Project{dir}), model(status)
    {
        ready();
    }
    // Has to be called again after a test changes files or runs git itself, since the model does
    // not learn of that here. The status goes first because the model takes its repository from
    // it.
    void ready()
    {
        await<bool>([&](auto done) { status.refresh([done] { done(true); }); });
        await<bool>([&](auto done) { model.refresh(true, [done] { done(true); }); });
    }
    template <typename F>
    void run(F start)
    {
        // Adapts a model operation that takes a callback without arguments: `start` gets one that
        // ends the wait. The operation must call it even when it fails or is refused, or the wait
        // does not end normally.
        await<bool>([&](auto done) { start([done] { done(true); }); });
    }
    // The order of these two members matters: `model` refers to `status`, and members are
    // constructed in the order of declaration and destroyed in reverse.
    GitStatus status;
    Model model;
};

// Plays its events and keeps every request it was given.
class RecordingProvider final : public ModelProvider {
public:
    explicit RecordingProvider(QList<ModelEvent> events) : m_events(std::move(events)) {}
    QString name() const override { return QStringLiteral("Recording"); }
    std::unique_ptr<ModelStream> stream(const ModelRequest& request) override
    {
        // The request is stored before the stream is made, so a test can look at what was asked
        // whatever the stream goes on to do. Each call replays the same events from the start.
        requests.append(request);
        return scriptedStream(m_events);
    }
    QList<ModelRequest> requests;

private:
    QList<ModelEvent> m_events;
};

// Without `-z` git ends each record with a newline and puts names containing spaces in double
// quotes, which is why expected texts below hold \"new file.txt\" with its quotes.
QString plainStatus(const QString& dir) { return QString::fromUtf8(git(dir, {"status", "--porcelain=v1"})); }

// The name is given twice, as text for display and as the raw bytes git uses. There is no original
// path; the rename cases set one themselves.
Change change(const char* path, Kind kind) { return {QString::fromUtf8(path), std::nullopt, kind, QByteArray(path)}; }

TEST(SourceControlModelTest, ItemsLabelsAndCommitReadiness)
{
    GitRepository::Status status;
    // b.txt and new.txt are in both lists and must each become one row, partly included. file10 is
    // only in the index, file2 and A.txt only in the worktree.
    status.staged = {change("b.txt", Kind::modified), change("file10", Kind::added), change("new.txt", Kind::added)};
    status.unstaged = {change("b.txt", Kind::modified), change("file2", Kind::untracked), change("new.txt", Kind::modified),
                       change("A.txt", Kind::deleted)};
    status.conflicted = {change("c.txt", Kind::conflicted)};
    QStringList rows;
    for (const Model::Item& item : Model::items(status)) {
        // The number after the name is the inclusion: 0 for a row only in the index, 1 for one in
        // both lists, 2 for one only in the worktree. So \"file10=0\" is fully staged and
        // \"b.txt=1\" is half way.
        rows << item.change.path + u'=' + QString::number(int(item.inclusion));
        if (item.inclusion == Inclusion::partly) {
            // A row made from two changes shows the staged one as its main change.
            EXPECT_EQ(item.change, *item.staged);
        }
    }
    // Names by the file browser's order (case folded, numbers by value); conflicted files apart.
    EXPECT_EQ(rows, (QStringList{"A.txt=2", "b.txt=1", "file2=2", "file10=0", "new.txt=1"}));
    EXPECT_TRUE(Model::items(std::nullopt).isEmpty());

    GitRepository::Status detached;
    detached.headShort = QStringLiteral("1a2b3c4");
    GitRepository::Status unborn;
    unborn.branch = QStringLiteral("main");
    unborn.noCommits = true;
    // With no branch the label falls back on the short commit id. A branch without commits already
    // has a name and shows it, and a status with neither gives an empty label, not the word for
    // detached alone.
    EXPECT_EQ(Model::branchLabel(detached), QStringLiteral("切り離し 1a2b3c4"));
    EXPECT_EQ(Model::branchLabel(unborn), QStringLiteral("main"));
    EXPECT_EQ(Model::branchLabel(GitRepository::Status{}), QString());
    EXPECT_EQ(Model::branchLabel(std::nullopt), QString());

    // Each row differs in what `canCommit` must weigh. Amending lifts the need for staged changes
    // but not the need for a status. The busy row holds an empty label on purpose: it is the
    // presence of the optional that blocks, not its text.
    const struct {
        const char* name;
        std::optional<GitRepository::Status> status;
        std::optional<QString> busy;
        const char* message;
        bool amend;
        bool can;
    } table[] = {
        {"staged and a message", status, std::nullopt, "m", false, true},
        {"no status, amend", std::nullopt, std::nullopt, "m", true, false},
        {"only spaces", status, std::nullopt, " \n\t", false, false},
        {"nothing staged", unborn, std::nullopt, "m", false, false},
        {"nothing staged, amend", unborn, std::nullopt, "m", true, true},
        {"busy", status, QString(), "m", false, false},
    };
    for (const auto& row : table)
        EXPECT_EQ(Model::canCommit(row.status, row.busy, QString::fromUtf8(row.message), row.amend), row.can) << row.name;
}

// A list sorted from the one before (its paths keep their order, new ones merged in) is the
// list sorted afresh.
TEST(SourceControlModelTest, ItemsSortedFromThePreviousListEqualASortAfresh)
{
    // Fixed seeds give the same lists on every run, so a failing round can be repeated from the
    // number in the trace.
    std::mt19937 random(7);
    const auto statusOf = [&](int files, int seed) {
        std::mt19937 pick{unsigned(seed)};
        GitRepository::Status status;
        for (int i = 0; i < files; ++i) {
            // Every third folder begins with a capital, so the lists hold folders that differ only
            // in case. The index at the end keeps the paths within one status distinct, while the
            // random number before it scatters their order.
            const QByteArray path = QByteArray(i % 3 ? "dir" : "Dir") + QByteArray::number(i % 7) + "/file" +
                                    QByteArray::number(int(pick() % 40)) + "_" + QByteArray::number(i) + ".txt";
            if (pick() % 4 == 0)
                status.staged.append(change(path.constData(), Kind::modified));
            // Drawn independently of the staged choice above, so a path can end up in both lists,
            // in one of them or in neither.
            if (pick() % 3 != 0)
                status.unstaged.append(change(path.constData(), pick() % 2 ? Kind::untracked : Kind::modified));
        }
        return status;
    };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const GitRepository::Status before = statusOf(60 + round, round);
        GitRepository::Status after = before;
        // Some rows go, some come, some move from the worktree to the index.
        for (int i = 0; i < 3 && !after.unstaged.isEmpty(); ++i)
            after.unstaged.removeAt(qsizetype(random() % after.unstaged.size()));
        const GitRepository::Status more = statusOf(5 + round % 4, 100 + round);
        after.unstaged.append(more.unstaged);
        after.staged.append(more.staged);
        // The change is added to the index list and also stays in the worktree list, so its row
        // becomes partly included. The merge must therefore take the inclusion from the new status
        // and not keep the old row.
        if (!after.unstaged.isEmpty())
            after.staged.append(after.unstaged.first());
        // Whole items are compared, not only their order, so stale data carried over from the
        // previous list would fail here too.
        EXPECT_EQ(Model::items(after, Model::items(before)), Model::items(after));
        // From nothing, or from a list far from it, it sorts afresh.
        EXPECT_EQ(Model::items(after, {}), Model::items(after));
        // Here the previous list is the handful of files from `more`, while the status holds about
        // sixty or more, so hardly any of the old order is of use.
        EXPECT_EQ(Model::items(before, Model::items(more)), Model::items(before));
    }

    // Names the file browser's order holds equal (case apart, numbers of one value), in whatever
    // order git lists them and whichever list they move to; renames, and conflicts beside.
    const auto renamed = [](const char* from, const char* to) {
        // The row goes by its new path; the old one is only kept beside it. In the rename case
        // x1/old.txt was a row of its own before and must not survive from the previous list.
        Change c = change(to, Kind::renamed);
        c.originalPath = QString::fromUtf8(from);
        return c;
    };
    // Each case gives the two lists before and after the change. Most of them hold names that
    // compare equal, such as a1 and a01 or A.txt and a.txt, where a merge that only looks at the
    // order could drop a row, double it or swap it with its neighbour.
    const struct {
        const char* name;
        QList<Change> stagedBefore, unstagedBefore, stagedAfter, unstagedAfter;
    } cases[] = {
        {"a number of the same value comes", {}, {change("a1.txt", Kind::untracked)}, {},
         {change("a01.txt", Kind::untracked), change("a1.txt", Kind::untracked)}},
        {"one of two names equal but for case is staged", {},
         {change("A.txt", Kind::untracked), change("a.txt", Kind::untracked), change("b.txt", Kind::modified)},
         {change("a.txt", Kind::added)}, {change("A.txt", Kind::untracked), change("b.txt", Kind::modified)}},
        {"a name equal but for case comes before the kept one", {}, {change("b/a.txt", Kind::modified)}, {},
         {change("B/A.txt", Kind::untracked), change("b/a.txt", Kind::modified), change("c.txt", Kind::untracked)}},
        {"a rename replaces its old path", {}, {change("x1/old.txt", Kind::deleted), change("x10/z.txt", Kind::modified)},
         {renamed("x1/old.txt", "x2/new.txt")}, {change("x10/z.txt", Kind::modified), change("X2/New.txt", Kind::untracked)}},
        {"all go, others come", {}, {change("a.txt", Kind::modified)}, {change("b.txt", Kind::added)},
         {change("c.txt", Kind::untracked)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GitRepository::Status before;
        before.staged = c.stagedBefore;
        before.unstaged = c.unstagedBefore;
        // The conflicted file has the same name as a row in some of the cases. It belongs to a
        // separate list and must neither appear among the rows nor merge with one.
        before.conflicted = {change("a1.txt", Kind::conflicted)};
        GitRepository::Status after;
        after.staged = c.stagedAfter;
        after.unstaged = c.unstagedAfter;
        after.conflicted = before.conflicted;
        // Either order of git's lines sorts the same.
        GitRepository::Status reversed = after;
        std::reverse(reversed.staged.begin(), reversed.staged.end());
        std::reverse(reversed.unstaged.begin(), reversed.unstaged.end());
        const auto rows = [](const QList<Model::Item>& items) {
            QStringList out;
            for (const Model::Item& item : items)
                out << item.change.path + u'=' + QString::number(int(item.inclusion));
            return out;
        };
        const QList<Model::Item> afresh = Model::items(after);
        EXPECT_EQ(rows(Model::items(reversed)), rows(afresh));
        EXPECT_EQ(rows(Model::items(after, Model::items(before))), rows(afresh));
        EXPECT_EQ(rows(Model::items(reversed, Model::items(before))), rows(afresh));
        // The previous list comes from the same changes in reverse, so nothing is new or gone and
        // the result must equal the fresh sort in every field.
        EXPECT_EQ(Model::items(after, Model::items(reversed)), afresh);
    }
}

TEST(SourceControlModelTest, CleaningAndThePrompt)
{
    // A fence is taken off only when the trimmed reply begins with one. Its whole first line goes,
    // with any language name, and the closing fence may be missing. That is why a message on the
    // fence line itself leaves nothing, and why text before a fence keeps everything as it is.
    const struct {
        const char* reply;
        const char* message;
    } rows[] = {
        {"```text\nFix the parser\n```", "Fix the parser"},
        {"  ```\nSubject\n\nBody\n```  \n", "Subject\n\nBody"},
        {"```\nnever closed", "never closed"},
        {"```Whole message on the fence line", ""},
        {"\"Quoted\"", "\"Quoted\""},
        {"Text ```", "Text ```"},
        {"before\n```\nx\n```", "before\n```\nx\n```"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Model::cleanSuggestion(QString::fromUtf8(row.reply)), QString::fromUtf8(row.message)) << row.reply;

    const QString five = Model::commitSystemPrompt({});
    // Four line breaks make five lines. The prompt must not end in a break, because the block of
    // recent subjects is joined on with exactly one blank line.
    EXPECT_EQ(five.count(u'\n'), 4);
    EXPECT_TRUE(five.startsWith(QStringLiteral("You write a git commit message")));
    EXPECT_FALSE(five.endsWith(u'\n'));
    EXPECT_EQ(Model::commitSystemPrompt({"a", "b"}), five + QStringLiteral("\n\nRecent commit subjects:\n- a\n- b"));
}

// Waits until the amend switch has filled in the message.
bool waitUntilMessage(const Model& model)
{
    // Switching amend on offers no callback here, so the message is polled: 500 rounds of about 10
    // ms, some five seconds. The caller has to check the result, since running out of time returns
    // false.
    for (int i = 0; i < 500 && model.message().isEmpty(); ++i) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return !model.message().isEmpty();
}

TEST(SourceControlModelTest, StageIncludeCommitAndAmendOnARealRepository)
{
    GitHome home;
    const QString dir = home.repositories() + QStringLiteral("/detached");
    // The commits below are meant to land on a branch, so main is checked out first.
    git(dir, {"checkout", "-q", "main"});
    write(dir + QStringLiteral("/x.txt"), "changed\n");
    write(dir + QStringLiteral("/n1.txt"), "1\n");
    write(dir + QStringLiteral("/n2.txt"), "2\n");
    Project_ p(dir);
    Model& model = p.model;
    int changed = 0;
    model.onChanged = [&] { ++changed; };
    ASSERT_EQ(model.items().size(), 3);

    // Three include boxes ticked at once run one after another.
    const QList<Model::Item> items = model.items();
    // None of the three calls is waited for. Git locks the index while writing it, so running them
    // at the same time could make one fail; the model has to line them up.
    for (const Model::Item& item : items)
        model.setIncluded({item}, true);
    // `settleIndex` calls back once the queued index work is finished. The three operations have
    // then reported one change each.
    p.run([&](auto done) { model.settleIndex(done); });
    EXPECT_EQ(changed, 3);
    EXPECT_EQ(plainStatus(dir), QStringLiteral("A  n1.txt\nA  n2.txt\nM  x.txt\n"));
    for (const Model::Item& item : model.items())
        EXPECT_EQ(item.inclusion, Inclusion::included);

    // The rows are sorted by name, so the first is n1.txt. It was a new file, so leaving the index
    // makes it untracked again.
    model.setIncluded({model.items()[0]}, false);
    p.run([&](auto done) { model.settleIndex(done); });
    EXPECT_EQ(plainStatus(dir), QStringLiteral("A  n2.txt\nM  x.txt\n?? n1.txt\n"));

    // The message goes to git trimmed, inner blank lines kept.
    model.setMessage(QStringLiteral("  \nSubject\n\nBody\n  "));
    // A successful commit empties the message and sets the confirmation. n1.txt was not staged, so
    // it must be left out and still show as untracked.
    p.run([&](auto done) { model.commit(done); });
    EXPECT_EQ(model.done(), QStringLiteral("コミットしました"));
    EXPECT_EQ(model.message(), QString());
    EXPECT_EQ(git(dir, {"log", "-1", "--format=%B"}).trimmed(), QByteArray("Subject\n\nBody"));
    EXPECT_EQ(plainStatus(dir), QStringLiteral("?? n1.txt\n"));

    // Amending with nothing staged fills in the last message and rewrites it.
    model.setAmend(true);
    ASSERT_TRUE(waitUntilMessage(model));
    EXPECT_EQ(model.message(), QStringLiteral("Subject\n\nBody"));
    model.setMessage(QStringLiteral("Subject\n\nBetter body\n\nand more"));
    p.run([&](auto done) { model.commit(done); });
    EXPECT_EQ(model.done(), QStringLiteral("直前のコミットを直しました"));
    // The switch goes off after the amended commit, so the next commit does not rewrite history by
    // accident.
    EXPECT_FALSE(model.amend());
    EXPECT_EQ(git(dir, {"log", "-1", "--format=%B"}).trimmed(), QByteArray("Subject\n\nBetter body\n\nand more"));
    // The commit above made the third one and the amend replaced it. A count of 4 would mean that
    // a new commit had been added instead.
    EXPECT_EQ(git(dir, {"rev-list", "--count", "HEAD"}).trimmed(), QByteArray("3"));

    // Stage all and commit at once; then unstage all.
    write(dir + QStringLiteral("/x.txt"), "again\n");
    // The file was written behind the model's back, so the model is read again before it is asked
    // to act on the change.
    p.ready();
    model.setMessage(QStringLiteral("All"));
    p.run([&](auto done) { model.stageAllAndCommit(done); });
    EXPECT_EQ(plainStatus(dir), QString());
    write(dir + QStringLiteral("/x.txt"), "once more\n");
    p.ready();
    p.run([&](auto done) { model.stageAll(done); });
    p.run([&](auto done) { model.unstageAll(done); });
    // The blank in the first column means the index matches HEAD again, while the edit itself is
    // still in the worktree.
    EXPECT_EQ(plainStatus(dir), QStringLiteral(" M x.txt\n"));
}

TEST(SourceControlModelTest, DiscardHunksAndConflicts)
{
    GitHome home;
    QTemporaryDir bin;
    FakeTrash trash(bin.path());
    // Discarding an untracked file moves it to the standard trash, so a fake one is put in place
    // before the model acts. The pointer is shared by the whole process and the fake is a local
    // object, hence the reset to null after its last use.
    Trash::setStandard(&trash);
    const QString dir = home.repositories() + QStringLiteral("/kinds");
    Project_ p(dir);
    Model& model = p.model;
    ASSERT_TRUE(model.status());

    // Discarding ":!x" and an untracked file keeps every other change.
    const QString before = plainStatus(dir);
    // To git a path starting with `:!` is a pattern that excludes. Passed on as it stands, \":!x\"
    // would name every file but x, so the discard has to treat the name literally or it would
    // throw away the other changes.
    QList<Change> chosen;
    for (const Change& c : model.status()->unstaged) {
        if (c.path == u":!x" || c.path == u"new file.txt")
            chosen << c;
    }
    ASSERT_EQ(chosen.size(), 2);
    p.run([&](auto done) { model.discard(chosen, done); });
    EXPECT_EQ(model.error(), std::nullopt);
    // Built from the status read before the discard with just the two lines taken out, so any
    // other change that gets lost or altered shows up as a difference.
    QString expected = before;
    expected.remove(QStringLiteral(" M :!x\n"));
    expected.remove(QStringLiteral("?? \"new file.txt\"\n"));
    EXPECT_EQ(plainStatus(dir).toStdString(), expected.toStdString());
    // Only the untracked file goes to the trash. The tracked one is restored from git and needs no
    // copy there.
    EXPECT_EQ(trash.trashed(), QStringList{dir + QStringLiteral("/new file.txt")});
    Trash::setStandard(nullptr);

    // The conflict: the change for the project's path, one side taken and staged.
    const std::optional<Change> conflict = model.conflictedChange(QStringLiteral("conflict.txt"));
    ASSERT_TRUE(conflict);
    // both.txt has changes of its own but no conflict, and the lookup must not return it.
    EXPECT_EQ(model.conflictedChange(QStringLiteral("both.txt")), std::nullopt);
    // `false` takes the incoming side: the file then reads \"theirs\" and is staged, which ends
    // the conflict.
    p.run([&](auto done) { model.takeSide(*conflict, false, done); });
    EXPECT_EQ(read(dir + QStringLiteral("/conflict.txt")), QByteArray("theirs\n"));
    EXPECT_TRUE(plainStatus(dir).contains(QStringLiteral("M  conflict.txt")));
    bool restored = true;
    // This operation reports success as a bool, so it cannot go through `run`. The result is kept
    // in `restored`, and `done` only ends the wait.
    await<bool>([&](auto done) { model.restoreConflict(*conflict, [&, done](bool ok) { restored = ok; done(true); }); });
    EXPECT_TRUE(restored);
    // The conflict markers are back, although the conflict had already been resolved and staged.
    // The same change object still serves after that.
    EXPECT_TRUE(read(dir + QStringLiteral("/conflict.txt")).contains("<<<<<<<"));
    p.run([&](auto done) { model.removeConflicted(*conflict, done); });
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/conflict.txt")));

    // A hunk staged, unstaged, and another discarded after a toggle, in the order asked.
    QByteArray text;
    // Twenty lines put the edits at 2 and 18 far apart: fifteen unchanged lines lie between them,
    // more than the three lines of context git shows on each side, so the diff has two hunks.
    for (int i = 1; i <= 20; ++i)
        text += "l" + QByteArray::number(i) + '\n';
    write(dir + QStringLiteral("/both.txt"), text);
    // The plain text goes to the index first, so the unstaged diff holds only the two edits that
    // follow.
    git(dir, {"add", "both.txt"});
    QByteArray edited = text;
    edited.replace("l2\n", "second edit\n");
    edited.replace("l18\n", "eighteen\n");
    write(dir + QStringLiteral("/both.txt"), edited);
    const GitRepository repo = *model.repository();
    const auto patch = await<std::optional<GitPatch>>([&](auto done) { repo.filePatch("both.txt", false, false, nullptr, done); });
    ASSERT_TRUE(patch);
    ASSERT_EQ(patch->hunks.size(), 2);
    // The toggle is not waited for, and the discard that follows uses the same patch object. The
    // second must run after the first and still find its place, although the index has changed
    // since the patch was read.
    model.toggleHunk(patch->hunks[1], *patch, false);
    p.run([&](auto done) { model.discardHunk(patch->hunks[0], *patch, done); });
    const QByteArray cached = git(dir, {"diff", "--cached", "--", "both.txt"});
    EXPECT_TRUE(cached.contains("+eighteen")) << cached.toStdString();
    EXPECT_FALSE(cached.contains("second edit"));
    QByteArray left = text;
    left.replace("l18\n", "eighteen\n");
    EXPECT_EQ(read(dir + QStringLiteral("/both.txt")), left);
    const auto staged = await<std::optional<GitPatch>>([&](auto done) { repo.filePatch("both.txt", true, false, nullptr, done); });
    ASSERT_TRUE(staged);
    // With `true` the hunk is taken out of the index. This patch compares the index with HEAD, so
    // it also covers the text added before the edits, and afterwards nothing staged may be left.
    model.toggleHunk(staged->hunks[0], *staged, true);
    p.run([&](auto done) { model.settleIndex(done); });
    EXPECT_TRUE(git(dir, {"diff", "--cached", "--", "both.txt"}).isEmpty());
}

TEST(SourceControlModelTest, BranchesStashesAndTheBusyRule)
{
    GitHome home;
    const QString top = home.repositories();
    const QString bare = top + QStringLiteral("/remote.git");
    git(top + QStringLiteral("/detached"), {"checkout", "-q", "main"});
    git(top, {"clone", "-q", "--bare", top + QStringLiteral("/detached"), bare});
    // The branch exists only in the bare repository, so the clone sees it as origin/feature/x and
    // has no local branch of that name yet.
    git(bare, {"branch", "feature/x", "main"});
    const QString dir = top + QStringLiteral("/clone");
    git(top, {"clone", "-q", QStringLiteral("file://") + bare, dir});
    Project_ p(dir);
    Model& model = p.model;
    EXPECT_TRUE(model.hasRemote());

    // A remote branch: its listed name in the confirmation, a local tracking branch made.
    const auto remote = std::find_if(model.branches().cbegin(), model.branches().cend(),
                                     [](const GitRepository::Branch& b) { return b.name == u"origin/feature/x"; });
    ASSERT_NE(remote, model.branches().cend());
    p.run([&](auto done) { model.switchTo(*remote, done); });
    // The confirmation repeats the name that was picked from the list, while the label shows the
    // local branch, which has no remote in its name.
    EXPECT_EQ(model.done(), QStringLiteral("origin/feature/x に切り替えました"));
    EXPECT_EQ(model.branchLabel(), QStringLiteral("feature/x"));

    // Names are trimmed before they are checked; bad ones run no git.
    bool made = false;
    await<bool>([&](auto done) { model.createBranch(QStringLiteral("  topic  "), [&, done](bool ok) { made = ok; done(true); }); });
    EXPECT_TRUE(made);
    EXPECT_EQ(model.done(), QStringLiteral("topic を作って切り替えました"));
    EXPECT_EQ(git(dir, {"branch", "--show-current"}).trimmed(), QByteArray("topic"));
    // Three ways to fail: nothing left after trimming, a leading dash that git would take for an
    // option, and two dots, which git does not allow in a branch name. `made` is still true from
    // the branch above, so the first of them also shows that the callback reports the failure.
    for (const char* bad : {"   ", "-x", "a..b"}) {
        await<bool>([&](auto done) { model.createBranch(QString::fromLatin1(bad), [&, done](bool ok) { made = ok; done(true); }); });
        EXPECT_FALSE(made) << bad;
        EXPECT_EQ(model.error()->message, QStringLiteral("ブランチの名前に使えない文字があります。"));
    }

    // Stash, then a stash made in a terminal: dropping the listed entry is refused.
    write(dir + QStringLiteral("/x.txt"), "mine\n");
    p.run([&](auto done) { model.stash(done); });
    EXPECT_EQ(model.done(), QStringLiteral("変更をスタッシュしました"));
    ASSERT_EQ(model.stashes().size(), 1);
    // Copied, because the list is read again below and this entry must stay as the user saw it.
    const GitRepository::Stash shown = model.stashes()[0];
    write(dir + QStringLiteral("/x.txt"), "terminal\n");
    // The new stash becomes number 0 and pushes the shown one to number 1. Dropping by the old
    // number would delete the wrong stash, so the model has to notice the move and refuse.
    git(dir, {"stash", "push", "-q"});
    p.run([&](auto done) { model.dropStash(shown, done); });
    EXPECT_EQ(model.error(), GitRepository::stashesMovedError());
    EXPECT_EQ(git(dir, {"stash", "list"}).count('\n'), 2);
    EXPECT_EQ(model.stashes().size(), 2); // read again
    // The stash holding \"mine\" now has index 1 in the list that was read again, and popping by
    // that index must bring back its text.
    p.run([&](auto done) { model.popStash(model.stashes()[1], done); });
    EXPECT_EQ(model.done(), QStringLiteral("スタッシュを適用しました"));
    EXPECT_EQ(read(dir + QStringLiteral("/x.txt")), QByteArray("mine\n"));

    // A push while a pull runs is dropped and leaves the pull's label.
    bool pushed = false;
    model.pull();
    EXPECT_EQ(model.busy(), QStringLiteral("プルしています…"));
    // The callback of the refused push runs at once, before any event loop turns, so a caller
    // waiting for it is not left hanging. Calling back therefore does not mean that anything was
    // pushed.
    model.push([&] { pushed = true; });
    EXPECT_TRUE(pushed);
    EXPECT_EQ(model.busy(), QStringLiteral("プルしています…"));
    // Lets the pull finish, for at most about ten seconds, before the model and the temporary
    // repositories are destroyed at the end of the test.
    for (int i = 0; i < 1000 && model.isBusy(); ++i) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

TEST(SourceControlModelTest, SyncPushesOrSaysSynced)
{
    GitHome home;
    const QString top = home.repositories();
    const QString bare = top + QStringLiteral("/remote.git");
    // An empty bare repository: there is no branch to pull from, so a sync that pulled first would
    // fail.
    git(top, {"init", "-q", "--bare", bare});
    const QString dir = top + QStringLiteral("/detached");
    git(dir, {"checkout", "-q", "main"});
    git(dir, {"remote", "add", "origin", QStringLiteral("file://") + bare});
    Project_ p(dir);
    Model& model = p.model;

    // No upstream yet: the sync publishes the branch with its upstream, pulling nothing first;
    // then it syncs, then it is ahead by one.
    p.run([&](auto done) { model.sync(done); });
    EXPECT_EQ(model.error(), std::nullopt);
    EXPECT_EQ(model.done(), QStringLiteral("プッシュしました"));
    EXPECT_EQ(git(dir, {"rev-parse", "--abbrev-ref", "@{upstream}"}).trimmed(), QByteArray("origin/main"));
    // Now there is an upstream and neither side is ahead. The message has to tell this apart from
    // a sync that sent something.
    p.run([&](auto done) { model.sync(done); });
    EXPECT_EQ(model.done(), QStringLiteral("同期しました"));
    write(dir + QStringLiteral("/x.txt"), "ahead\n");
    // Committed outside the model and without a refresh, so the sync itself has to find out that
    // the branch is ahead.
    git(dir, {"commit", "-q", "-am", "ahead"});
    p.run([&](auto done) { model.sync(done); });
    EXPECT_EQ(model.done(), QStringLiteral("プッシュしました"));
    // The branch in the bare repository must name the very commit that is HEAD here; the
    // confirmation alone would not prove that the push arrived.
    EXPECT_EQ(git(bare, {"rev-parse", "main"}), git(dir, {"rev-parse", "HEAD"}));
    // Fetch prunes; nothing to commit reads as git says.
    p.run([&](auto done) { model.fetch(done); });
    EXPECT_EQ(model.done(), QStringLiteral("フェッチしました"));
}

TEST(SourceControlModelTest, APullStoppedByAConflictSaysSoAndShowsGitsConflictLines)
{
    GitHome home;
    const QString top = home.repositories();
    const QString bare = top + QStringLiteral("/remote.git");
    git(top, {"init", "-q", "--bare", bare});
    const QString dir = top + QStringLiteral("/detached");
    git(dir, {"checkout", "-q", "main"});
    git(dir, {"remote", "add", "origin", QStringLiteral("file://") + bare});
    // The upstream is set here because the pull below has to know what to merge.
    git(dir, {"push", "-q", "--set-upstream", "origin", "main"});
    const QString other = top + QStringLiteral("/other");
    git(top, {"clone", "-q", QStringLiteral("file://") + bare, other});
    // Both sides change the same file on top of the same commit, each in a commit of its own. The
    // branches have then parted and the pull cannot simply move forward.
    write(other + QStringLiteral("/x.txt"), "theirs\n");
    git(other, {"commit", "-q", "-am", "theirs"});
    git(other, {"push", "-q"});
    write(dir + QStringLiteral("/x.txt"), "mine\n");
    git(dir, {"commit", "-q", "-am", "mine"});
    Project_ p(dir);
    Model& model = p.model;

    p.run([&](auto done) { model.pull(done); });
    // Git's failure is split in two: a message in the program's own words and, as detail, the
    // lines git printed, starting with those about the conflict.
    ASSERT_TRUE(model.error());
    EXPECT_EQ(model.error()->message, QStringLiteral("ぶつかりがあります。ぶつかったファイルを直してから続けてください。"));
    EXPECT_TRUE(model.error()->detail.startsWith(QStringLiteral("Auto-merging x.txt\nCONFLICT (content)")))
        << model.error()->detail.toStdString();
}

TEST(SourceControlModelTest, OneStatusRunServesTheMarksAndThePage)
{
    GitHome home;
    const QString dir = home.repositories() + QStringLiteral("/detached");
    git(dir, {"checkout", "-q", "main"});
    const QString logger = loggingGit(home.path());
    GitStatus status(Project{dir});
    // The status and the model share this locator, so runs started for either one land in the same
    // log.
    status.locateGit = [logger] { return std::optional<QString>(logger); };
    Model model(status);
    const QString runs = home.path() + QStringLiteral("/runs.txt");
    qsizetype seen = 0;
    // Status runs since the last call.
    const auto newRuns = [&] {
        const qsizetype all = read(runs).count("status --porcelain");
        // Returns the growth of the log and moves the mark in the same step. With one run seen
        // before and two in the log now, the answer is 1, and asking again gives 0.
        return all - std::exchange(seen, all);
    };
    // The marks' refresh (as the file watcher asks) and the page's (as entering it asks), in one turn.
    const auto refresh = [&](bool marks, bool page) {
        await<bool>([&](auto done) {
            // One counter shared by both callbacks: it starts at the number of asks, and the last
            // to finish ends the wait. At least one flag has to be set, since with none of them
            // nobody would call `done`.
            auto left = std::make_shared<int>(int(marks) + int(page));
            const auto one = [left, done] {
                if (--*left == 0)
                    done(true);
            };
            if (marks)
                status.refresh(one);
            if (page)
                model.refresh(false, one);
        });
    };
    const auto onPage = [&](const QString& path) {
        return std::any_of(model.items().cbegin(), model.items().cend(), [&](const Model::Item& item) { return item.id() == path; });
    };
    refresh(true, true);
    ASSERT_TRUE(model.status());
    // The result is dropped on purpose: this only moves the mark past the first read, so the
    // checks below count from here.
    newRuns();

    // The three ways of asking: both, the marks alone and the page alone. Each uses a new file, so
    // a result left over from the round before cannot pass for a fresh one.
    const std::vector<std::tuple<const char*, bool, bool>> asks{
        {"both.txt", true, true}, {"marks.txt", true, false}, {"page.txt", false, true}};
    for (const auto& [name, marks, page] : asks) {
        const QString path = QString::fromUtf8(name);
        write(dir + u'/' + path, "n\n");
        refresh(marks, page);
        EXPECT_EQ(newRuns(), 1) << name;
        // Either ask keeps both fresh.
        EXPECT_EQ(status.state(path), GitFileState::untracked) << name;
        EXPECT_TRUE(onPage(path)) << name;
    }

    // What the new marks wake asks for (as the navigator's badge does) is answered by the read
    // that made them.
    const QMetaObject::Connection woken = QObject::connect(&status, &GitStatus::filesChanged, [&] { model.refresh(false); });
    write(dir + QStringLiteral("/woken.txt"), "n\n");
    refresh(true, false);
    // The slot's refresh was started without a callback, so it is awaited here before the runs are
    // counted.
    await<bool>([&](auto done) { model.settleRefresh([done] { done(true); }); });
    // Disconnected at once, since the operations below change the marks too and would set off
    // further refreshes.
    QObject::disconnect(woken);
    EXPECT_EQ(newRuns(), 1);
    EXPECT_TRUE(onPage(QStringLiteral("woken.txt")));

    // An operation reads the page and the marks again with one run.
    await<bool>([&](auto done) { model.stage({change("both.txt", Kind::untracked)}, [done] { done(true); }); });
    EXPECT_EQ(newRuns(), 1);
    EXPECT_EQ(status.state(QStringLiteral("both.txt")), GitFileState::added);
    ASSERT_EQ(model.status()->staged.size(), 1);

    // An ask while a run is under way gets a run of its own, which sees what changed since.
    await<bool>([&](auto done) {
        auto left = std::make_shared<int>(2);
        const auto one = [left, done] {
            if (--*left == 0)
                done(true);
        };
        model.refresh(false, one);
        // `seen` still holds the count from before this refresh, so the loop ends once the new run
        // has written its line, which shows that git was started. Events are handled meanwhile
        // because the start may depend on them.
        while (read(runs).count("status --porcelain") == seen)
            wexly::test::awaitEvents(5);
        // Written after the first run began, so that run may have missed the file. Joining it
        // would give the second caller an old answer, hence the two runs expected below.
        write(dir + QStringLiteral("/late.txt"), "n\n");
        status.refresh(one);
    });
    EXPECT_EQ(newRuns(), 2);
    EXPECT_EQ(status.state(QStringLiteral("late.txt")), GitFileState::untracked);
    EXPECT_TRUE(onPage(QStringLiteral("late.txt")));
}

TEST(SourceControlModelTest, ARepositoryWhoseGitFolderWentLeavesNothingOfItselfOnThePage)
{
    GitHome home;
    const QString dir = home.repositories() + QStringLiteral("/detached");
    git(dir, {"checkout", "-q", "main"});
    Project_ p(dir);
    Model& model = p.model;
    ASSERT_TRUE(p.status.isRepository());
    ASSERT_FALSE(model.branches().isEmpty());
    // The page is filled on purpose before the repository goes: branches, a marked file and,
    // through a switch to a branch that does not exist, an error. Each of them must be gone
    // afterwards.
    write(dir + QStringLiteral("/x.txt"), "changed\n");
    p.ready();
    ASSERT_FALSE(p.status.files().isEmpty());
    p.run([&](auto done) { model.switchTo({QStringLiteral("nowhere"), false, false}, done); });
    ASSERT_TRUE(model.error());

    // Only the `.git` folder is removed. The changed file is still there, so its mark has to
    // vanish because the repository did, not because the file did.
    ASSERT_TRUE(QDir(dir + QStringLiteral("/.git")).removeRecursively());
    p.ready();
    EXPECT_FALSE(p.status.isRepository());
    EXPECT_FALSE(model.repository());
    EXPECT_EQ(model.status(), std::nullopt);
    EXPECT_EQ(model.error(), std::nullopt);
    EXPECT_TRUE(model.branches().isEmpty());
    EXPECT_TRUE(p.status.files().isEmpty());
    EXPECT_EQ(p.status.head(), std::nullopt);

    // Made again: found and read at once.
    git(dir, {"init", "-q"});
    p.ready();
    EXPECT_TRUE(p.status.isRepository());
    EXPECT_TRUE(model.status());
}

TEST(SourceControlModelTest, ConfirmationsLastThreeSecondsEach)
{
    GitHome home;
    const QString dir = home.repositories() + QStringLiteral("/detached");
    git(dir, {"checkout", "-q", "main"});
    FakeClock clock;
    // From here time moves only through `advance`. However long the real git runs take, they use
    // up none of the three seconds.
    SharedClockScope scope(clock);
    Project_ p(dir);
    Model& model = p.model;
    p.run([&](auto done) { model.stash(done); }); // nothing to stash still succeeds
    ASSERT_EQ(model.done(), QStringLiteral("変更をスタッシュしました"));
    // The second confirmation comes at 1000 with the same text as the first. At 3500 the first
    // one's time, up at 3000, is over, yet the text must still show; it stays at 3999 and goes at
    // 4000. A timer left over from the first would clear it too early.
    clock.advance(1000);
    write(dir + QStringLiteral("/x.txt"), "for a stash\n");
    p.run([&](auto done) { model.stash(done); });
    clock.advance(2500);
    EXPECT_EQ(model.done(), QStringLiteral("変更をスタッシュしました")); // the second one's own three seconds
    clock.advance(499);
    EXPECT_TRUE(model.done().has_value());
    clock.advance(1);
    EXPECT_EQ(model.done(), std::nullopt);
}

TEST(SourceControlModelTest, InitAndNoRepository)
{
    GitHome home;
    const QString dir = home.path() + QStringLiteral("/plain");
    QDir().mkpath(dir);
    Project_ p(dir);
    Model& model = p.model;
    EXPECT_EQ(model.status(), std::nullopt);
    EXPECT_FALSE(model.status().has_value() || model.canCommit());
    bool ran = false;
    // Without a repository the operation has nothing to do, but it still calls back at once and
    // leaves no busy label behind.
    model.pull([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(model.busy(), std::nullopt);

    p.run([&](auto done) { model.initRepository(dir, done); });
    EXPECT_EQ(model.done(), QStringLiteral("Git を始めました"));
    EXPECT_TRUE(p.status.isRepository());
    ASSERT_TRUE(model.status());
    // The new repository is read as part of the operation: the status is there without another
    // refresh, and it says that there are no commits yet.
    EXPECT_TRUE(model.status()->noCommits);

    // Before the first commit, unstaging takes the path out of the index only.
    write(dir + QStringLiteral("/a.txt"), "a\n");
    p.ready();
    p.run([&](auto done) { model.stageAll(done); });
    EXPECT_EQ(plainStatus(dir), QStringLiteral("A  a.txt\n"));
    // There is no HEAD yet to restore the index from, so the path has to be removed from the index
    // while the file stays on disk, shown as untracked again.
    p.run([&](auto done) { model.unstage(model.status()->staged, done); });
    EXPECT_EQ(plainStatus(dir), QStringLiteral("?? a.txt\n"));

    // Asked again over the repository now there (a page that has not seen it yet), it reads
    // it and makes nothing anew: git's re-initialisation would put its template files back.
    ASSERT_TRUE(QFile::remove(dir + QStringLiteral("/.git/description")));
    // This status is never refreshed before the call, so it does not know the repository that the
    // other model made in the same folder.
    GitStatus unseen(Project{dir});
    Model page(unseen);
    EXPECT_FALSE(unseen.isRepository());
    await<bool>([&](auto done) { page.initRepository(dir, [done] { done(true); }); });
    EXPECT_TRUE(unseen.isRepository());
    EXPECT_NE(page.done(), QStringLiteral("Git を始めました"));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/.git/description")));

    GitStatus noGit(Project{dir});
    noGit.locateGit = [] { return std::optional<QString>(); };
    Model without(noGit);
    // Without git the operation must still call back, and the reason goes into the error.
    await<bool>([&](auto done) { without.initRepository(dir, [done] { done(true); }); });
    EXPECT_EQ(without.error()->message, QStringLiteral("git が見つかりません。git を入れてください。"));
}

TEST(SourceControlModelTest, SuggestionsStreamIntoTheMessage)
{
    GitHome home;
    const QString dir = home.path() + QStringLiteral("/ai");
    QDir().mkpath(dir);
    git(dir, {"init", "-q"});
    // Twenty-five commits, far more than the prompt takes, so that the limit on the subjects
    // becomes visible.
    for (int i = 1; i <= 25; ++i) {
        write(dir + QStringLiteral("/f.txt"), QByteArray::number(i));
        git(dir, {"add", "f.txt"});
        git(dir, {"commit", "-q", "-m", "subject " + QByteArray::number(i)});
    }
    write(dir + QStringLiteral("/f.txt"), "staged change\n");
    // Staged along with f.txt, so only the exclusion set below can keep its content out of the
    // request.
    write(dir + QStringLiteral("/.env"), "KEY=secret\n");
    git(dir, {"add", "f.txt", ".env"});
    write(dir + QStringLiteral("/loose.txt"), "untracked\n");
    Project_ p(dir);
    Model& model = p.model;

    // No provider: the notice, no request.
    model.missingProviderNotice = [] { return QStringLiteral("notice"); };
    p.run([&](auto done) { model.suggestMessage(done); });
    // With no provider set, the notice becomes the error's message and its detail stays empty.
    EXPECT_EQ(model.error(), (GitError{QStringLiteral("notice"), {}}));

    // The reply comes in two pieces, with the opening fence in the first and the closing one in
    // the second, so the cleaning has to cope with a fence that is not yet closed.
    auto provider = std::make_shared<RecordingProvider>(
        QList<ModelEvent>{ModelEvent::textDelta(QStringLiteral("```\nAdd")), ModelEvent::textDelta(QStringLiteral(" the change\n```"))});
    model.suggestProvider = [provider] { return std::optional<Model::ProviderChoice>({provider, QStringLiteral("model-x")}); };
    model.excludedFromAI = [](const QString& path) { return path == u".env"; };
    QStringList seen;
    // Records the message at each change. At least two entries show that the text grows while the
    // reply arrives and is not set once at the end.
    QObject::connect(&model, &Model::messageChanged, [&] { seen << model.message(); });
    p.run([&](auto done) { model.suggestMessage(done); });
    EXPECT_EQ(model.message(), QStringLiteral("Add the change"));
    EXPECT_FALSE(model.suggesting());
    EXPECT_GE(seen.size(), 2);
    ASSERT_EQ(provider->requests.size(), 1);
    // Refers into the provider's list, so no further suggestion may be asked for while it is in
    // use.
    const ModelRequest& request = provider->requests[0];
    EXPECT_EQ(request.model, QStringLiteral("model-x"));
    EXPECT_EQ(request.purpose, QStringLiteral("commit"));
    EXPECT_EQ(request.maxTokens, 600);
    // Counts down from 25 to 16: the ten latest subjects, newest first. Comparing the whole system
    // prompt pins their number and their order together.
    QStringList newest;
    for (int i = 25; i > 15; --i)
        newest << QStringLiteral("subject %1").arg(i);
    EXPECT_EQ(request.system, Model::commitSystemPrompt(newest));
    // The diff travels as the first block of the first turn, not in the system prompt. The block
    // has to be text, because the result of `as` is used without a check.
    const QString diff = request.turns.value(0).content.value(0).as<ContentBlock::Text>()->text;
    EXPECT_TRUE(diff.contains(QStringLiteral("+staged change")));
    EXPECT_FALSE(diff.contains(QStringLiteral("secret")));
    EXPECT_FALSE(diff.contains(QStringLiteral("loose.txt"))); // staged changes alone
}

} // namespace wexly::SourceControlModelTests

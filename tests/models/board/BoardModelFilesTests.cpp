// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardModelTestSupport.h"

#include "models/board/BoardModelFiles.h"
#include "support/LinkSwap.h"
#include "support/TestBoardHost.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_files_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// Exercises attaching files to frames, project file writes and the drop hover, the write tests
// against real temporary folders. The attach and detach tests edit an in-memory board and read
// back the frame's files prop and the newest activity summary. The disk tests build a project
// folder, send a change through writeProjectFile, then compare file contents and folder listings
// with what was there before. Two of them place symbolic links in the project and watch a folder
// outside it for new entries. The host test installs a writer on the model and checks that the
// disk stays empty.
BoardNode frameWith(unsigned n, JSONObject props)
{
    BoardNode out = frame(n);
    out.props = std::move(props);
    return out;
}

// Gives nullopt when the model has recorded no activity, so a case can expect "nothing was
// recorded" as distinct from a particular summary.
std::optional<QString> lastSummary(const BoardModel& model)
{
    return model.activities().isEmpty() ? std::nullopt : std::optional(model.activities().last().summary);
}

// An unreadable path yields a marker string instead of failing here, so the caller's comparison
// fails and shows which text was found.
QString readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(file.readAll());
}

// Every path under a folder (links not followed), sorted.
QStringList listing(const QString& folder)
{
    // The entries keep their leading slash, because only the folder's own length is cut off:
    // "/tmp/p/docs" under "/tmp/p" becomes "/docs".
    QStringList out;
    // Hidden and System are needed so that dot files and dangling links are listed too; without
    // them a stray entry could go unnoticed.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(it.next().mid(folder.size()));
    // The iterator promises no order, and callers compare whole lists.
    out.sort();
    return out;
}

// Each call makes a new id, so two changes with the same path and text are still different
// changes. The default text is not ASCII, which makes a wrong encoding on disk show up in readAll.
FileChange change(const QString& path, const QString& text = QStringLiteral("新しい中身\n"))
{
    FileChange out;
    out.id = QUuid::createUuid();
    out.path = path;
    out.after = text;
    return out;
}

} // namespace

// Only frame 1 is accepted. A preset, a deck flag, a slide size or a role on a frame is each
// enough to refuse it, as is a node that is not a frame, and id 99, which is not on the board,
// gives false as well.
TEST(BoardModelFilesTests, OnlyPlainFramesTakeFiles)
{
    auto model = makeModel(board({frame(1), node(2), frameWith(3, {{"preset", "card"}}),
                                  node(4, NodeKind::text, 3, {0, 0, 10, 10}, {{"role", "title"}}),
                                  frameWith(5, {{"deck", true}}), frameWith(6, {{"slide", "16:9"}}),
                                  frameWith(7, {{"role", "items"}})}));
    QList<bool> accepted;
    for (unsigned n : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 99u})
        accepted.append(acceptsFiles(*model, id(n)));
    EXPECT_EQ(accepted, (QList<bool>{true, false, false, false, false, false, false, false}));
}

TEST(BoardModelFilesTests, AttachingAndDetachingFiles)
{
    // The before list seeds frame 1, act edits the model, and the last two fields say what must be
    // left. An empty after means the files key itself is gone, not that it holds an empty list.
    struct Case {
        const char* name;
        QStringList before;
        std::function<void(BoardModel&)> act;
        std::optional<QStringList> after; // none: no files prop
        std::optional<QString> summary;
    };
    // Only new paths count towards the summary: attaching a/x.md and b/y.md where b/y.md is
    // already present names just x.md, while three new paths give a count. Detaching "a" from a,
    // b, a removes both copies and leaves b.
    const Case cases[] = {
        {"one new, one attached", {"b/y.md"}, [](BoardModel& m) { attachFiles(m, {"a/x.md", "b/y.md"}, id(1)); },
         QStringList{"b/y.md", "a/x.md"}, QStringLiteral("「x.md」を付ける")},
        {"nothing new", {"b/y.md"}, [](BoardModel& m) { attachFiles(m, {"b/y.md"}, id(1)); }, QStringList{"b/y.md"}, {}},
        {"three new", {}, [](BoardModel& m) { attachFiles(m, {"a", "b", "c"}, id(1)); }, QStringList{"a", "b", "c"},
         QStringLiteral("ファイルを 3 件付ける")},
        {"to a note", {}, [](BoardModel& m) { attachFiles(m, {"a"}, id(2)); }, {}, {}},
        {"the only one off", {"docs/readme.md"}, [](BoardModel& m) { detachFile(m, "docs/readme.md", id(1)); }, {},
         QStringLiteral("「readme.md」を外す")},
        {"every copy off", {"a", "b", "a"}, [](BoardModel& m) { detachFile(m, "a", id(1)); }, QStringList{"b"},
         QStringLiteral("「a」を外す")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JSONObject props;
        // An empty before list writes no files key at all, so these cases start from a frame that
        // never had one.
        if (!c.before.isEmpty()) {
            JSONArray list;
            for (const QString& p : c.before)
                list.append(p);
            props.insert(QStringLiteral("files"), list);
        }
        auto model = makeModel(board({frameWith(1, props), node(2, NodeKind::note, {}, {900, 0, 10, 10})}));
        c.act(*model);
        const BoardNode* f = model->board().node(id(1));
        // Checked on the key, since an empty list left behind after the last detach would
        // otherwise look the same as no files. For the note case frame 1 must stay untouched, and
        // the missing summary shows that the note took nothing.
        EXPECT_EQ(f->props.contains(u"files"), c.after.has_value());
        if (c.after) {
            EXPECT_EQ(files(*model, id(1)), *c.after);
        }
        EXPECT_EQ(lastSummary(*model), c.summary);
    }
}

TEST(BoardModelFilesTests, WritesStayInsideTheProject)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // The project and the outside folder are siblings, so "../away" from the project root really
    // reaches the outside folder.
    const QString base = temp.path();
    const QString root = base + QStringLiteral("/project");
    const QString away = base + QStringLiteral("/away");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/docs")));
    ASSERT_TRUE(QDir().mkpath(away));
    QFile::link(away, root + QStringLiteral("/out"));                                  // a folder link out
    QFile::link(away + QStringLiteral("/secret.txt"), root + QStringLiteral("/leak.txt")); // dangling, out
    QFile::link(away + QStringLiteral("/new"), root + QStringLiteral("/gone"));        // dangling folder, out
    QFile::link(root + QStringLiteral("/docs"), root + QStringLiteral("/inner"));      // inside
    QFile::link(root + QStringLiteral("/docs/b.md"), root + QStringLiteral("/alias.md")); // dangling, inside
    // Taken once the links exist. The folder is still empty here, so even a single file written
    // through a link changes the listing.
    const QStringList awayBefore = listing(away);

    struct Case {
        const char* path;
        bool refused;
        const char* written; // where the text lands, relative to the project
    };
    // The refused paths leave the project through a link, through "..", or by starting at "/" or
    // "~". The accepted ones show that a link is fine when its target is inside: inner/d.md lands
    // in docs/d.md, and alias.md creates docs/b.md, which did not exist yet. Missing folders are
    // created on the way, as for new/deep/folder/c.md.
    const Case cases[] = {
        {"out/x.txt", true, nullptr},
        {"out/deeper/x.txt", true, nullptr},
        {"leak.txt", true, nullptr},
        {"gone/x.txt", true, nullptr},
        {"../away/x.txt", true, nullptr},
        {"docs/../../away/x.txt", true, nullptr},
        {"/etc/hostname", true, nullptr},
        {"~/x.txt", true, nullptr},
        {"docs/a.md", false, "docs/a.md"},
        {"new/deep/folder/c.md", false, "new/deep/folder/c.md"},
        {"inner/d.md", false, "docs/d.md"},
        {"alias.md", false, "docs/b.md"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The model is new for each case but the project folder is shared, so files written by
        // earlier cases are still there.
        auto model = std::make_unique<BoardModel>(board(), person, root, QStringList{});
        const auto result = writeProjectFile(*model, change(QString::fromUtf8(c.path)));
        EXPECT_EQ(!result.hasValue(), c.refused);
        if (c.refused) {
            // The message starts with the path as the caller gave it, not with a resolved one, and
            // is the same whether the escape was a link or "..".
            EXPECT_EQ(result.error(), QString::fromUtf8(c.path) +
                                          QStringLiteral(" はプロジェクトの外を指しています（シンボリックリンク）。読み書きできません"));
        } else {
            EXPECT_EQ(readAll(root + u'/' + QString::fromUtf8(c.written)), QStringLiteral("新しい中身\n"));
        }
        // Runs for accepted cases too, so a write that reaches its place and also leaks outside
        // would fail.
        EXPECT_EQ(listing(away), awayBefore);
    }
    // The links are still links, and the text went to their targets.
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/alias.md")).isSymLink());
    // The listing covers only the outside folder; this looks one level above the project, which it
    // would miss.
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/x.txt")));
}

// Which writes meet the link depends on the schedule; what holds in every interleaving is
// checked: nothing lands outside, every refusal says why, and with the swapper paused the
// folder takes the write.
TEST(BoardModelFilesTests, AFolderSwappedForALinkMeanwhileNeverTakesTheWrite)
{
    QTemporaryDir temp;
    QTemporaryDir away;
    ASSERT_TRUE(temp.isValid() && away.isValid());
    // Canonical, so the root contains no link of its own and the swapped docs folder is the only
    // one in play.
    const QString root = QDir(temp.path()).canonicalPath();
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/docs/deep")));
    // The outside folder has a deep subfolder as well. Thus docs/deep resolves whether docs is the
    // folder or the link, and a followed link would find a place to write b.md instead of failing
    // for lack of a folder.
    ASSERT_TRUE(QDir().mkpath(away.path() + QStringLiteral("/deep")));
    auto model = std::make_unique<BoardModel>(board(), person, root, QStringList{});
    // Two refusals are valid, depending on when the swap is met: the path is seen to lead outside,
    // or a component is found not to be a folder. The first message begins with the path, hence
    // the comparison of its ending.
    const auto refusedAsItShould = [](const QString& error) {
        return error.endsWith(QStringLiteral(" はプロジェクトの外を指しています（シンボリックリンク）。読み書きできません")) ||
               error.startsWith(QStringLiteral("フォルダではありません"));
    };
    {
        // The enclosing block ends the swapper's life before the last two checks, which need docs
        // to be at rest.
        test::LinkSwap swap(root + QStringLiteral("/docs"), away.path());
        ASSERT_TRUE(swap.ready());
        for (int i = 0; i < 1000; ++i) {
            // Odd rounds write directly into docs and even rounds one level deeper, so the link is
            // met both as the parent and further up the path. A successful result needs no check
            // here; the listing below tells where it went.
            const auto result = writeProjectFile(*model, change(i % 2 ? QStringLiteral("docs/a.md") : QStringLiteral("docs/deep/b.md")));
            if (!result.hasValue()) {
                EXPECT_TRUE(refusedAsItShould(result.error())) << result.error().toStdString();
            }
        }
        // Without a single swap the loop would pass and prove nothing.
        EXPECT_GT(swap.swaps(), 0);
        EXPECT_EQ(listing(away.path()), QStringList{QStringLiteral("/deep")});

        swap.pause();
        for (const char* path : {"docs/a.md", "docs/deep/b.md"}) {
            const auto result = writeProjectFile(*model, change(QString::fromLatin1(path)));
            EXPECT_TRUE(result.hasValue()) << path << ": " << (result.hasValue() ? std::string() : result.error().toStdString());
            EXPECT_EQ(readAll(root + u'/' + QString::fromLatin1(path)), QStringLiteral("新しい中身\n")) << path;
        }
        swap.resume();
        // After the paused writes docs/a.md is certain to exist, so these rounds also cover
        // replacing a file during the swapping.
        for (int i = 0; i < 100; ++i) {
            const auto result = writeProjectFile(*model, change(QStringLiteral("docs/a.md")));
            if (!result.hasValue()) {
                EXPECT_TRUE(refusedAsItShould(result.error())) << result.error().toStdString();
            }
        }
    }
    EXPECT_EQ(listing(away.path()), QStringList{QStringLiteral("/deep")});
    EXPECT_FALSE(QFileInfo(root + QStringLiteral("/docs")).isSymLink());
}

TEST(BoardModelFilesTests, WrittenFilesAndFoldersTakeWhatTheUmaskLeaves)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString root = QDir(temp.path()).canonicalPath();
    auto model = std::make_unique<BoardModel>(board(), person, root, QStringList{});
    // The umask belongs to the whole process, so it is put back before any assertion can leave the
    // test; that is why the result is kept in a bool first. A mask of 077 turns 0777 into 0700 and
    // 0666 into 0600.
    const mode_t previous = ::umask(077);
    const bool written = writeProjectFile(*model, change(QStringLiteral("new/folder/c.md"))).hasValue();
    ::umask(previous);
    ASSERT_TRUE(written);
    // The mask 0777 drops the file type bits. A failed lstat gives -1, which matches none of the
    // expected modes.
    const auto mode = [&](const char* relative) {
        struct stat info {};
        return ::lstat(QFile::encodeName(root + u'/' + QString::fromLatin1(relative)).constData(), &info) == 0
                   ? int(info.st_mode & 0777)
                   : -1;
    };
    EXPECT_EQ(mode("new"), 0700);
    EXPECT_EQ(mode("new/folder"), 0700);
    EXPECT_EQ(mode("new/folder/c.md"), 0600);
}

TEST(BoardModelFilesTests, AnInstalledWriterLeavesTheDiskAlone)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    auto model = std::make_unique<BoardModel>(board(), person, temp.path(), QStringList{});
    QList<FileChange> handed;
    test::TestBoardHost host;
    // Records the change before deciding the outcome, so the failing path counts among the handed
    // ones too.
    host.writeFile = [&](const FileChange& c) -> Expected<void, QString> {
        handed.append(c);
        if (c.path == u"fail.md")
            return unexpected(QStringLiteral("書けない"));
        return {};
    };
    model->setHost(&host);
    const FileChange ok = change(QStringLiteral("sub/a.md"));
    EXPECT_TRUE(writeProjectFile(*model, ok).hasValue());
    const auto failed = writeProjectFile(*model, change(QStringLiteral("fail.md")));
    // Must be fatal, because error() may only be read from a failed result.
    ASSERT_FALSE(failed.hasValue());
    EXPECT_EQ(failed.error(), QStringLiteral("書けない"));
    // The path check comes first: an escape never reaches the writer.
    EXPECT_FALSE(writeProjectFile(*model, change(QStringLiteral("../x.md"))).hasValue());
    // Three writes were asked for but two were handed over, a.md and fail.md.
    ASSERT_EQ(handed.size(), 2);
    EXPECT_EQ(handed.first(), ok);
    // Even the sub folder of sub/a.md must not appear, although that write reported success.
    EXPECT_TRUE(listing(temp.path()).isEmpty());
}

TEST(BoardModelFilesTests, TheDropHoverNotifiesOnlyOnChange)
{
    auto model = makeModel(board());
    int notified = 0;
    QObject::connect(model.get(), &BoardModel::fileDropHoverChanged, [&] { ++notified; });
    const BoardModel::FileDropHover hover{{10, 10}, {20, 20}, QStringLiteral("docs"), false};
    model->setFileDropHover(hover);
    model->setFileDropHover(hover);
    model->setFileDropHover(std::nullopt);
    model->setFileDropHover(std::nullopt);
    // Of the four calls, the first sets the hover and the third clears it. The second and fourth
    // repeat the current value and stay silent, so the count is 2.
    EXPECT_EQ(notified, 2);
}

} // namespace board_model_files_tests

// SPDX-License-Identifier: GPL-3.0-or-later
// The editor tabs' unsaved texts: dirty marks, saving with the changed-on-disk question, reverting,
// reloading and closing, backups, what board models read of them, and the language servers'
// requests to show documents and messages.
#include "models/project/ProjectModelSupport.h"

#include "models/board/BoardModel.h"
#include "models/board/BoardModelHost.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/FileReferences.h"
#include "models/project/ProjectBoards.h"
#include "models/project/UnsavedBackups.h"
#include "models/project/WindowLayout.h"
#include "services/platform/FakeClock.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>

#include <random>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace editor_tabs_buffers_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

class EditorTabsBuffersTest : public ProjectFixture {
protected:
    QString write(const QString& relative, const QByteArray& bytes) const
    {
        const QString path = root + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A tab opened on a file, its editor built from the file as the editor host does.
    QString openLoaded(ProjectHandle& model, const QString& relative, const QByteArray& bytes) const
    {
        const QString url = write(relative, bytes);
        model.tabs().openFile(relative);
        model.tabs().recordEditorContent(url, QString::fromUtf8(bytes));
        return url;
    }
};

} // namespace

TEST_F(EditorTabsBuffersTest, TypingMarksDirtyAndTypingBackMakesCleanWithoutSaving)
{
    ProjectHandle& model = make();
    const QString url = openLoaded(model, QStringLiteral("a.txt"), "one\n");
    int dirty = 0;
    QObject::connect(&model.tabs(), &EditorTabs::dirtyTabsChanged, [&] { ++dirty; });

    model.tabs().editorTextChanged(QStringLiteral("none.txt"), root + QStringLiteral("/none.txt"), QStringLiteral("x"));
    EXPECT_TRUE(model.tabs().buffers().isEmpty());
    model.tabs().editorTextChanged(QStringLiteral("a.txt"), url, QStringLiteral("one\ntwo\n"));
    model.tabs().editorTextChanged(QStringLiteral("a.txt"), url, QStringLiteral("one\ntwo\nthree\n"));
    EXPECT_TRUE(model.tabs().isTabDirty(QStringLiteral("a.txt")));
    EXPECT_EQ(model.tabs().buffers().value(QStringLiteral("a.txt")), QStringLiteral("one\ntwo\nthree\n"));
    EXPECT_EQ(model.tabs().unsavedFileNames(), QStringList{QStringLiteral("a.txt")});
    EXPECT_EQ(model.tabs().unsavedTextsByAbsolutePath(),
              (QHash<QString, QString>{{url, QStringLiteral("one\ntwo\nthree\n")}}));
    model.tabs().editorTextChanged(QStringLiteral("a.txt"), url, QStringLiteral("one\n"));
    EXPECT_FALSE(model.tabs().hasDirtyTab());
    EXPECT_TRUE(model.tabs().buffers().isEmpty());
    EXPECT_EQ(dirty, 2);
    EXPECT_EQ(read(url), QByteArray("one\n"));

    // Saving a clean tab or a path without a tab writes nothing.
    write(QStringLiteral("a.txt"), "changed elsewhere\n");
    EXPECT_TRUE(model.tabs().saveFile(QStringLiteral("a.txt")));
    EXPECT_TRUE(model.tabs().saveFile(QStringLiteral("none.txt")));
    EXPECT_EQ(read(url), QByteArray("changed elsewhere\n"));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/none.txt")));
}

TEST_F(EditorTabsBuffersTest, SavingAFileChangedOnDiskAsksFirst)
{
    struct Case {
        const char* name;
        std::optional<EditorTabs::ChangedOnDiskAnswer> answer; // none: no question installed
        bool saved;
        QByteArray disk;
        bool dirty;
        int revision;
    };
    using A = EditorTabs::ChangedOnDiskAnswer;
    const QList<Case> cases{
        {"overwrite", A::overwrite, true, "mine\n", false, 0},
        {"reload", A::reload, false, "theirs\n", false, 1},
        {"cancel", A::cancel, false, "theirs\n", true, 0},
        {"no question", std::nullopt, false, "theirs\n", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectHandle& model = make();
        const QString url = openLoaded(model, QStringLiteral("a.txt"), "base\n");
        model.tabs().editorTextChanged(QStringLiteral("a.txt"), url, QStringLiteral("mine\n"));
        write(QStringLiteral("a.txt"), "theirs\n");
        QStringList asked;
        if (c.answer)
            model.tabs().changedOnDiskPrompt = [&, answer = *c.answer](const QString& name) {
                asked.append(name);
                return answer;
            };
        EXPECT_EQ(model.tabs().saveFile(QStringLiteral("a.txt")), c.saved);
        EXPECT_EQ(read(url), c.disk);
        EXPECT_EQ(model.tabs().isTabDirty(QStringLiteral("a.txt")), c.dirty);
        EXPECT_EQ(model.tabs().list().first().revision, c.revision);
        EXPECT_EQ(asked.size(), c.answer ? 1 : 0);
    }

    // A dirty file deleted on disk is written again without a question.
    ProjectHandle& model = make();
    const QString url = openLoaded(model, QStringLiteral("b.txt"), "base\n");
    model.tabs().editorTextChanged(QStringLiteral("b.txt"), url, QStringLiteral("kept\n"));
    ASSERT_TRUE(QFile::remove(url));
    EXPECT_TRUE(model.tabs().saveFile(QStringLiteral("b.txt")));
    EXPECT_EQ(read(url), QByteArray("kept\n"));
    // Its own write does not reload the tab when the watcher reports it.
    model.tabs().filesChangedExternally({url});
    EXPECT_EQ(model.tabs().list().first().revision, 0);
}

// The watcher's report reloads a clean tab only when the file's text is not what its editor
// shows; a size that cannot hold that text tells so without reading the file.
TEST_F(EditorTabsBuffersTest, AReportedFileReloadsOnlyWhenItsTextDiffersFromTheEditors)
{
    struct Case {
        const char* name;
        QByteArray shown; // the bytes the editor was built from
        QByteArray disk;  // the bytes on disk when the watcher reports
        int revision;
    };
    const QByteArray bom("\xef\xbb\xbf");
    const QByteArray wide("caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80\r\n");
    const QList<Case> cases{
        {"the same bytes", "one\ntwo\n", "one\ntwo\n", 0},
        {"two, three and four byte sequences", wide, wide, 0},
        {"a byte-order mark", bom + "one\n", bom + "one\n", 0},
        {"one byte more", "one\n", "one\n\n", 1},
        {"the same size, other text", "one\n", "two\n", 1},
        {"no UTF-8, shown empty", QByteArray(), QByteArray("\x93\xfa\x96\x7b\n").repeated(1000), 1},
        {"emptied", "one\n", QByteArray(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectHandle& model = make();
        const QString url = write(QStringLiteral("a.txt"), c.shown);
        model.tabs().openFile(QStringLiteral("a.txt"));
        // As the editor host decodes what it reads.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(c.shown);
        model.tabs().recordEditorContent(url, decoder.hasError() ? QString() : text);
        write(QStringLiteral("a.txt"), c.disk);
        model.tabs().filesChangedExternally({url});
        EXPECT_EQ(model.tabs().list().first().revision, c.revision);
    }
}

TEST_F(EditorTabsBuffersTest, SaveAllStopsAtTheFirstFailureAndKeepsItsText)
{
    ProjectHandle& model = make();
    const QString a = openLoaded(model, QStringLiteral("a.txt"), "a\n");
    const QString b = openLoaded(model, QStringLiteral("gone/b.txt"), "b\n");
    const QString c = openLoaded(model, QStringLiteral("c.sh"), "c\n");
    ASSERT_TRUE(QFile::setPermissions(c, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    for (const auto& [path, url] : {std::pair{"a.txt", a}, std::pair{"gone/b.txt", b}, std::pair{"c.sh", c}})
        model.tabs().editorTextChanged(QString::fromLatin1(path), url, QStringLiteral("new\n"));
    ASSERT_TRUE(QDir(root + QStringLiteral("/gone")).removeRecursively());
    QStringList alerts;
    QStringList reasons;
    QObject::connect(&model.tabs(), &EditorTabs::saveFailureAlert, [&](const QString& message, const QString& reason) {
        alerts.append(message);
        reasons.append(reason);
    });

    EXPECT_FALSE(model.tabs().saveAll());
    EXPECT_EQ(read(a), QByteArray("new\n"));
    EXPECT_FALSE(QFileInfo::exists(b)); // the missing folder is not made
    EXPECT_EQ(read(c), QByteArray("c\n"));
    EXPECT_EQ(model.tabs().dirtyTabs(), (QSet<QString>{QStringLiteral("gone/b.txt"), QStringLiteral("c.sh")}));
    EXPECT_EQ(alerts, QStringList{QStringLiteral("「b.txt」を保存できませんでした")});
    EXPECT_EQ(reasons, QStringList{QStringLiteral("保存先のフォルダ「gone」がありません")});
    // One file saved alone says why as well.
    EXPECT_FALSE(model.tabs().saveFile(QStringLiteral("gone/b.txt")));
    EXPECT_EQ(reasons.value(1), QStringLiteral("保存先のフォルダ「gone」がありません"));

    // The save command works on the editor only; a saved file keeps its permissions.
    model.tabs().setActiveTabPath(QStringLiteral("c.sh"));
    model.layout().setSurface(Surface::board);
    model.tabs().saveActiveFile();
    EXPECT_EQ(read(c), QByteArray("c\n"));
    model.layout().setSurface(Surface::editor);
    model.tabs().saveActiveFile();
    EXPECT_EQ(read(c), QByteArray("new\n"));
    EXPECT_TRUE(QFileInfo(c).permissions() & QFile::ExeOwner);

    // A linked file is saved through its link, which stays a link.
    ASSERT_TRUE(QFile::link(c, root + QStringLiteral("/link.sh")));
    model.tabs().openFile(QStringLiteral("link.sh"));
    model.tabs().recordEditorContent(root + QStringLiteral("/link.sh"), QStringLiteral("new\n"));
    model.tabs().editorTextChanged(QStringLiteral("link.sh"), root + QStringLiteral("/link.sh"),
                                   QStringLiteral("linked\n"));
    EXPECT_TRUE(model.tabs().saveFile(QStringLiteral("link.sh")));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/link.sh")).isSymLink());
    EXPECT_EQ(read(c), QByteArray("linked\n"));
}

TEST_F(EditorTabsBuffersTest, SaveAllWritesEveryTabTogetherAndACancelledQuestionStopsThere)
{
    // Forty dirty tabs in several folders; the twentieth changed on disk meanwhile.
    ProjectHandle& model = make();
    QStringList paths;
    QStringList urls;
    for (int i = 0; i < 40; ++i) {
        paths.append(QStringLiteral("d%1/f%2.txt").arg(i % 7).arg(i));
        urls.append(openLoaded(model, paths.last(), "old\n"));
        model.tabs().editorTextChanged(paths.last(), urls.last(), QStringLiteral("new %1\n").arg(i));
    }
    write(paths[19], "theirs\n");
    QStringList asked;
    EditorTabs::ChangedOnDiskAnswer answer = EditorTabs::ChangedOnDiskAnswer::cancel;
    model.tabs().changedOnDiskPrompt = [&](const QString& name) {
        asked.append(name);
        return answer;
    };
    const auto onDisk = [&](int i) { return read(urls[i]); };

    EXPECT_FALSE(model.tabs().saveAll());
    EXPECT_EQ(asked, QStringList{QStringLiteral("f19.txt")});
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(onDisk(i), i < 19 ? QStringLiteral("new %1\n").arg(i).toUtf8() : i == 19 ? QByteArray("theirs\n") : QByteArray("old\n"));
        EXPECT_EQ(model.tabs().isTabDirty(paths[i]), i >= 19);
    }

    answer = EditorTabs::ChangedOnDiskAnswer::overwrite;
    EXPECT_TRUE(model.tabs().saveAll());
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(onDisk(i), QStringLiteral("new %1\n").arg(i).toUtf8()) << i;
    EXPECT_FALSE(model.tabs().hasDirtyTab());
    // No temporary file stays in any folder.
    for (int f = 0; f < 7; ++f)
        EXPECT_EQ(QDir(root + QStringLiteral("/d%1").arg(f)).entryList(QDir::Files | QDir::Hidden).size(), f < 5 ? 6 : 5)
            << f;
}

TEST_F(EditorTabsBuffersTest, RevertReloadCloseAndMoveCarryTheBuffers)
{
    ProjectHandle& model = make();
    const QString a = openLoaded(model, QStringLiteral("src/a.txt"), "a\n");
    const QString b = openLoaded(model, QStringLiteral("b.txt"), "b\n");
    model.tabs().editorTextChanged(QStringLiteral("src/a.txt"), a, QStringLiteral("a2\n"));
    model.tabs().editorTextChanged(QStringLiteral("b.txt"), b, QStringLiteral("b2\n"));

    // Revert: the disk text again, in a new editor; the tab stays where it is and active.
    model.tabs().revertFile(QStringLiteral("b.txt"));
    EXPECT_FALSE(model.tabs().isTabDirty(QStringLiteral("b.txt")));
    EXPECT_FALSE(model.tabs().editorContents().contains(b));
    EXPECT_EQ(model.tabs().list()[1].revision, 1);
    EXPECT_EQ(model.tabs().activeTabPath(), QStringLiteral("b.txt"));
    EXPECT_EQ(model.tabs().currentText(QStringLiteral("b.txt")), QStringLiteral("b\n"));
    EXPECT_EQ(model.tabs().currentText(QStringLiteral("src/a.txt")), QStringLiteral("a2\n"));

    // A move takes the unsaved text, the dirty mark and the recorded text along.
    ASSERT_TRUE(QDir(root).rename(QStringLiteral("src"), QStringLiteral("lib")));
    model.tabs().pathMoved(QStringLiteral("src"), QStringLiteral("lib"));
    const QString moved = root + QStringLiteral("/lib/a.txt");
    EXPECT_EQ(model.tabs().buffers(), (QHash<QString, QString>{{QStringLiteral("lib/a.txt"), QStringLiteral("a2\n")}}));
    EXPECT_EQ(model.tabs().dirtyTabs(), QSet<QString>{QStringLiteral("lib/a.txt")});
    EXPECT_EQ(model.tabs().editorContents().value(moved), QStringLiteral("a\n"));
    EXPECT_FALSE(model.tabs().editorContents().contains(a));
    // A dirty tab is never reloaded by an outside change, nor closed by a deletion.
    write(QStringLiteral("lib/a.txt"), "outside\n");
    model.tabs().filesChangedExternally({moved});
    model.tabs().pathDeleted(QStringLiteral("lib/a.txt"));
    EXPECT_EQ(model.tabs().list()[0].revision, 0);

    // Reloading after a write outside the editor records the new text and drops the buffer.
    model.tabs().reloadFromDisk(QStringLiteral("lib/a.txt"));
    EXPECT_FALSE(model.tabs().hasDirtyTab());
    EXPECT_EQ(model.tabs().editorContents().value(moved), QStringLiteral("outside\n"));
    EXPECT_EQ(model.tabs().list()[0].revision, 1);

    // Closing forgets the buffer and the recorded text.
    model.tabs().editorTextChanged(QStringLiteral("lib/a.txt"), moved, QStringLiteral("again\n"));
    model.tabs().closeTab(QStringLiteral("lib/a.txt"));
    EXPECT_TRUE(model.tabs().buffers().isEmpty());
    EXPECT_TRUE(model.tabs().dirtyTabs().isEmpty());
    EXPECT_FALSE(model.tabs().editorContents().contains(moved));
}

TEST_F(EditorTabsBuffersTest, LanguageServersShowDocumentsAndMessages)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectHandle& model = make();
    EXPECT_FALSE(model.tabs().showDocument(QUrl(QStringLiteral("https://example.org/a.ts")), std::nullopt));
    EXPECT_TRUE(model.tabs().list().isEmpty());
    EXPECT_TRUE(model.tabs().showDocument(QUrl::fromLocalFile(root + QStringLiteral("/src/a.ts")), std::pair{9, 0}));
    EXPECT_TRUE(model.tabs().showDocument(QUrl::fromLocalFile(QStringLiteral("/usr/include/stdio.h")), std::nullopt));
    ASSERT_EQ(model.tabs().list().size(), 2);
    EXPECT_EQ(model.tabs().list()[0].path, QStringLiteral("src/a.ts"));
    EXPECT_EQ(model.tabs().list()[0].pendingLine, 10);
    EXPECT_EQ(model.tabs().list()[0].pendingColumn, 1);
    EXPECT_FALSE(model.tabs().list()[0].pendingLength);
    EXPECT_EQ(model.tabs().list()[1].path, QStringLiteral("/usr/include/stdio.h"));

    model.tabs().languageServerMessage(QStringLiteral("tsserver"), QStringLiteral("起動できません"));
    EXPECT_EQ(model.tabs().editorNotice(), QStringLiteral("tsserver：起動できません"));
    clock.advance(3000);
    model.tabs().showEditorNotice(QStringLiteral("次"));
    clock.advance(4999);
    EXPECT_EQ(model.tabs().editorNotice(), QStringLiteral("次"));
    clock.advance(1);
    EXPECT_FALSE(model.tabs().editorNotice());
}

TEST_F(EditorTabsBuffersTest, BoardModelsReadUnsavedTextsAndLendTheFileTree)
{
    ProjectHandle& model = loaded();
    const QString url = openLoaded(model, QStringLiteral("a.txt"), "a\n");
    model.tabs().editorTextChanged(QStringLiteral("a.txt"), url, QStringLiteral("typed\n"));
    BoardModel* board = model.boards().boardModel();
    ASSERT_EQ(&board->host(), static_cast<BoardModelHost*>(&model.boards()));
    EXPECT_EQ(board->host().unsavedTextProvider(QStringLiteral("a.txt")), QStringLiteral("typed\n"));
    EXPECT_FALSE(board->host().unsavedTextProvider(QStringLiteral("b.txt")));
    EXPECT_EQ(board->host().allUnsavedTextsProvider(), (QHash<QString, QString>{{url, QStringLiteral("typed\n")}}));

    EXPECT_EQ(board->host().treeDropName(root + QStringLiteral("/")), QFileInfo(root).fileName());
    EXPECT_EQ(board->host().treeDropName(root + QStringLiteral("/docs")), QStringLiteral("docs"));
    EXPECT_FALSE(board->host().treeDropFolder({10, 10}));
    board->host().treeDropHighlight(root + QStringLiteral("/docs"));
    EXPECT_EQ(model.fileTree().boardDragTarget(), root + QStringLiteral("/docs"));
    board->host().treeDropHighlight(std::nullopt);
    EXPECT_FALSE(model.fileTree().boardDragTarget());
}

TEST_F(EditorTabsBuffersTest, ClosingADirtyTabAsksFirst)
{
    using A = EditorTabs::CloseAnswer;
    struct Case {
        const char* name;
        std::optional<A> answer;
        bool closed;
        QByteArray disk;
    };
    for (const Case& c : {Case{"save", A::save, true, "typed\n"}, Case{"discard", A::discard, true, "a\n"},
                          Case{"cancel", A::cancel, false, "a\n"}, Case{"no question", std::nullopt, false, "a\n"}}) {
        SCOPED_TRACE(c.name);
        ProjectHandle& model = make();
        const QString url = openLoaded(model, QStringLiteral("a.txt"), "a\n");
        model.tabs().editorTextChanged(QStringLiteral("a.txt"), url, QStringLiteral("typed\n"));
        if (c.answer)
            model.tabs().closeQuestion = [answer = *c.answer](const QString&) { return answer; };
        model.tabs().closeActiveTabOrWindow(); // on the editor: the active tab, a moment later
        EXPECT_EQ(model.tabs().list().size(), 1);
        QCoreApplication::processEvents();
        EXPECT_EQ(model.tabs().list().isEmpty(), c.closed);
        EXPECT_EQ(read(url), c.disk);
        EXPECT_EQ(model.tabs().hasDirtyTab(), !c.closed);
    }
    // A failed save keeps the tab and its text.
    ProjectHandle& model = make();
    const QString url = openLoaded(model, QStringLiteral("dir/a.txt"), "a\n");
    model.tabs().editorTextChanged(QStringLiteral("dir/a.txt"), url, QStringLiteral("typed\n"));
    ASSERT_TRUE(QDir(root + QStringLiteral("/dir")).removeRecursively());
    model.tabs().closeQuestion = [](const QString&) { return A::save; };
    model.tabs().requestCloseTab(QStringLiteral("dir/a.txt"));
    EXPECT_TRUE(model.tabs().isTabDirty(QStringLiteral("dir/a.txt")));
    model.tabs().requestCloseTab(QStringLiteral("none.txt"));
}

TEST_F(EditorTabsBuffersTest, BackupsFollowTheUnsavedTextOneSecondLater)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    // A board whose file card shows the file.
    writeOutside(namedBoard(QStringLiteral("一"), 1,
                            {node(1, NodeKind::fileCard, {}, {0, 0, 120, 96},
                                  {{QStringLiteral("path"), JSONValue(QStringLiteral("a.txt"))}})}));
    ProjectHandle& model = loaded();
    const QString url = openLoaded(model, QStringLiteral("a.txt"), "a\n");
    const auto stored = [&] { return model.backups().load(); };

    model.tabs().editorTextChanged(QStringLiteral("a.txt"), url, QStringLiteral("a1\n"));
    clock.advance(500);
    model.tabs().editorTextChanged(QStringLiteral("a.txt"), url, QStringLiteral("a2\n"));
    clock.advance(999);
    EXPECT_TRUE(stored().isEmpty());
    // The file card shows the typed text 0.3 s after the last change.
    EXPECT_TRUE(model.references().preview(QStringLiteral("a.txt")).unsaved);
    EXPECT_EQ(model.references().preview(QStringLiteral("a.txt")).excerpt, QStringLiteral("a2\n"));
    clock.advance(1);
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().first(), (UnsavedBackups::Entry{QStringLiteral("a.txt"), QStringLiteral("a2\n"),
                                                      QStringLiteral("a\n"), clock.now()}));
    EXPECT_TRUE(QFileInfo(model.backups().directory()).permissions() == (QFile::ReadOwner | QFile::WriteOwner |
                                                                          QFile::ExeOwner | QFile::ReadUser |
                                                                          QFile::WriteUser | QFile::ExeUser));

    // Typing back to the file text removes it a second later; saving at once cancels it.
    model.tabs().editorTextChanged(QStringLiteral("a.txt"), url, QStringLiteral("a\n"));
    clock.advance(1000);
    EXPECT_TRUE(stored().isEmpty());
    model.tabs().editorTextChanged(QStringLiteral("a.txt"), url, QStringLiteral("a3\n"));
    clock.advance(200);
    ASSERT_TRUE(model.tabs().saveFile(QStringLiteral("a.txt")));
    clock.advance(2000);
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_FALSE(model.references().preview(QStringLiteral("a.txt")).unsaved);

    // Quitting without saving discards every backup.
    model.tabs().editorTextChanged(QStringLiteral("a.txt"), url, QStringLiteral("a4\n"));
    clock.advance(1000);
    EXPECT_EQ(stored().size(), 1);
    model.tabs().discardAllBackups();
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(EditorTabsBuffersTest, TheLoadBringsBackupsBackAsDirtyTabs)
{
    write(QStringLiteral("same.txt"), "same\n");
    write(QStringLiteral("b.txt"), "disk\n");
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString elsewhere = QDir(outside.path()).canonicalPath() + QStringLiteral("/o.txt");
    const UnsavedBackups backups(root);
    backups.write({QStringLiteral("same.txt"), QStringLiteral("same\n"), std::nullopt, Date{1}}); // obsolete
    backups.write({QStringLiteral("b.txt"), QStringLiteral("typed\n"), QStringLiteral("base\n"), Date{3}});
    backups.write({elsewhere, QStringLiteral("far\n"), std::nullopt, Date{2}});
    backups.write({QStringLiteral("gone.txt"), QStringLiteral("kept\n"), std::nullopt, Date{4}});
    // A damaged file in the store is skipped.
    QFile damaged(backups.directory() + QStringLiteral("/damaged.json"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{\"path\": 3");
    damaged.close();

    ProjectHandle& model = loaded();
    QStringList paths;
    for (const EditorTab& tab : model.tabs().list())
        paths.append(tab.path);
    EXPECT_EQ(paths, (QStringList{elsewhere, QStringLiteral("b.txt"), QStringLiteral("gone.txt")}));
    EXPECT_EQ(model.tabs().list()[0].url, elsewhere);
    EXPECT_EQ(model.tabs().dirtyTabs().size(), 3);
    EXPECT_EQ(model.tabs().buffers().value(QStringLiteral("b.txt")), QStringLiteral("typed\n"));
    EXPECT_EQ(model.tabs().editorContents().value(root + QStringLiteral("/b.txt")), QStringLiteral("base\n"));
    EXPECT_EQ(model.tabs().editorContents().value(elsewhere), QString()); // neither base nor file
    EXPECT_EQ(model.tabs().activeTabPath(), elsewhere);
    EXPECT_EQ(model.tabs().restoredNotice(), QStringLiteral("前回保存していなかった変更を 3 件のファイルに戻しました"));
    EXPECT_EQ(backups.load().size(), 3); // the obsolete one is gone, the others stay until saved
    // Saving the missing file writes it again.
    EXPECT_TRUE(model.tabs().saveFile(QStringLiteral("gone.txt")));
    EXPECT_EQ(read(root + QStringLiteral("/gone.txt")), QByteArray("kept\n"));
    EXPECT_EQ(backups.load().size(), 2);
}

TEST_F(EditorTabsBuffersTest, RestoredBackupsFollowTheOpenTabsByDateAndLeaveAnOpenPathsBackupAlone)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectHandle& model = loaded();
    const QString open = openLoaded(model, QStringLiteral("open.txt"), "open\n");
    write(QStringLiteral("five.txt"), "disk five\n");
    const UnsavedBackups& backups = model.backups();
    backups.write({QStringLiteral("open.txt"), QStringLiteral("older typing\n"), std::nullopt, Date{1}});
    backups.write({QStringLiteral("ten.txt"), QStringLiteral("t10\n"), std::nullopt, Date{10}});
    backups.write({QStringLiteral("five.txt"), QStringLiteral("t5\n"), std::nullopt, Date{5}});
    backups.write({QStringLiteral("seven.txt"), QStringLiteral("t7\n"), QStringLiteral("base7\n"), Date{7}});

    model.tabs().restoreBackups();
    QStringList paths;
    for (const EditorTab& tab : model.tabs().list())
        paths.append(tab.path);
    EXPECT_EQ(paths, (QStringList{"open.txt", "five.txt", "seven.txt", "ten.txt"}));
    EXPECT_FALSE(model.tabs().isTabDirty(QStringLiteral("open.txt")));
    EXPECT_FALSE(model.tabs().buffers().contains(QStringLiteral("open.txt")));
    EXPECT_EQ(backups.load().size(), 4);
    // Without a base, the disk text recorded is the file's own.
    EXPECT_EQ(model.tabs().editorContents().value(root + QStringLiteral("/five.txt")), QStringLiteral("disk five\n"));
    EXPECT_EQ(model.tabs().editorContents().value(root + QStringLiteral("/seven.txt")), QStringLiteral("base7\n"));
    EXPECT_EQ(model.tabs().activeTabPath(), QStringLiteral("open.txt"));

    // Typing and undoing back to the saved text within a second leaves no backup behind.
    backups.removeAll();
    model.tabs().editorTextChanged(QStringLiteral("open.txt"), open, QStringLiteral("open typed\n"));
    clock.advance(600);
    model.tabs().editorTextChanged(QStringLiteral("open.txt"), open, QStringLiteral("open\n"));
    clock.advance(5000);
    EXPECT_TRUE(backups.load().isEmpty());
    EXPECT_TRUE(QDir(backups.directory()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

namespace {

// A live editor's text as the model sees it: changes told by place, the whole text and the
// in-place comparison counted, so a test sees what each change cost.
struct LiveText {
    QString text;
    int taken = 0;
    qsizetype compared = 0;
    bool gone = false;

    EditorTextChange replace(qsizetype start, qsizetype removed, const QString& inserted)
    {
        text.replace(start, removed, inserted);
        EditorTextChange change;
        change.editor = this;
        change.start = start;
        change.removed = removed;
        change.inserted = inserted.size();
        change.length = text.size();
        change.text = [this] {
            EXPECT_FALSE(gone) << "the text was asked of an editor that went";
            ++taken;
            return text;
        };
        change.matches = [this](qsizetype at, QStringView expected) {
            EXPECT_FALSE(gone);
            compared += expected.size();
            return QStringView(text).mid(at, expected.size()) == expected;
        };
        return change;
    }
};

} // namespace

// Every change is told by its place: after each the dirty mark says whether the text differs
// from the file's, and the buffer, once asked for, is the editor's text.
TEST_F(EditorTabsBuffersTest, ChangesToldByPlaceKeepTheDirtyMarkExact)
{
    ProjectHandle& model = make();
    const QByteArray original = "alpha\nbeta\ngamma\n";
    const QString url = openLoaded(model, QStringLiteral("a.txt"), original);
    const QString recorded = QString::fromUtf8(original);
    LiveText live{recorded};
    const auto tell = [&](qsizetype start, qsizetype removed, const QString& inserted) {
        model.tabs().editorTextChanged(QStringLiteral("a.txt"), url, live.replace(start, removed, inserted));
        SCOPED_TRACE(live.text.toStdString());
        EXPECT_EQ(model.tabs().isTabDirty(QStringLiteral("a.txt")), live.text != recorded);
    };
    // Typed and taken back; the same letter typed over itself; two far edits that undo each
    // other's length; a change told as a deletion and an insertion.
    tell(3, 0, QStringLiteral("x"));
    tell(3, 1, {});
    tell(6, 1, QStringLiteral("b"));
    tell(6, 1, QStringLiteral("B"));
    tell(6, 1, QStringLiteral("b"));
    tell(0, 0, QStringLiteral("//"));
    tell(live.text.size() - 3, 2, {});
    EXPECT_EQ(model.tabs().buffers().value(QStringLiteral("a.txt")), live.text);
    tell(0, 2, {});
    tell(live.text.size() - 1, 0, QStringLiteral("ma"));
    EXPECT_FALSE(model.tabs().hasDirtyTab());
    // A random walk of small edits, now and then putting back what was there.
    std::mt19937 random(7);
    for (int i = 0; i < 400; ++i) {
        const qsizetype start = qsizetype(random() % (live.text.size() + 1));
        const qsizetype removed = std::min<qsizetype>(qsizetype(random() % 3), live.text.size() - start);
        QString inserted;
        if (random() % 3 == 0 && start < recorded.size())
            inserted = recorded.mid(start, removed);
        else
            for (int n = int(random() % 3); n > 0; --n)
                inserted += QChar(u'a' + int(random() % 3));
        tell(start, removed, inserted);
        if (i % 50 == 0) {
            EXPECT_EQ(model.tabs().currentText(QStringLiteral("a.txt")), live.text);
        }
    }
    // Saving writes what the editor holds.
    tell(0, 0, QStringLiteral("saved "));
    ASSERT_TRUE(model.tabs().saveFile(QStringLiteral("a.txt")));
    EXPECT_EQ(read(url), live.text.toUtf8());
    EXPECT_FALSE(model.tabs().hasDirtyTab());
    tell(0, 6, {});
    EXPECT_TRUE(model.tabs().isTabDirty(QStringLiteral("a.txt")));
}

// A keystroke in a long text costs neither a copy of it nor a comparison of it: the text is
// taken once when asked for, and only the changed middle is compared.
TEST_F(EditorTabsBuffersTest, KeystrokesInALongTextNeitherCopyNorCompareIt)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectHandle& model = make();
    QByteArray original;
    for (int i = 0; i < 40000; ++i)
        original += "a line of the long text " + QByteArray::number(i) + '\n';
    const QString url = openLoaded(model, QStringLiteral("long.txt"), original);
    LiveText live{QString::fromUtf8(original)};
    const qsizetype middle = live.text.size() / 2;
    for (int i = 0; i < 100; ++i) {
        // A letter typed, then taken back or typed over, as keys go.
        model.tabs().editorTextChanged(QStringLiteral("long.txt"), url, live.replace(middle + i, 0, QStringLiteral("x")));
        model.tabs().editorTextChanged(QStringLiteral("long.txt"), url,
                                       live.replace(middle + i, 1, i % 2 ? QStringLiteral("y") : QString()));
    }
    EXPECT_EQ(live.taken, 0);
    EXPECT_LT(live.compared, 400);
    EXPECT_TRUE(model.tabs().isTabDirty(QStringLiteral("long.txt")));
    EXPECT_EQ(model.tabs().buffers().value(QStringLiteral("long.txt")), live.text);
    EXPECT_EQ(model.tabs().buffers().value(QStringLiteral("long.txt")), live.text);
    EXPECT_EQ(live.taken, 1);
    // The backup and the live preview come later and take nothing more.
    clock.advance(EditorTabs::backupDelayMs + 1);
    EXPECT_EQ(live.taken, 1);
    // When the editor goes its text is taken first, and the tab keeps it.
    model.tabs().editorTextChanged(QStringLiteral("long.txt"), url, live.replace(0, 0, QStringLiteral("first ")));
    const int before = live.taken;
    model.tabs().editorClosing(&live);
    EXPECT_EQ(live.taken, before + 1);
    live.gone = true;
    EXPECT_EQ(model.tabs().buffers().value(QStringLiteral("long.txt")), live.text);
    ASSERT_TRUE(model.tabs().saveFile(QStringLiteral("long.txt")));
    EXPECT_EQ(read(url), live.text.toUtf8());
}

} // namespace editor_tabs_buffers_tests

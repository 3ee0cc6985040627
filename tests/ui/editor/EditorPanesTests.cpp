// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/NativePath.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelReplace.h"
#include "models/project/ProjectModelSupport.h"
#include "ui/editor/DiagnosticUnderlineLayer.h"
#include "ui/editor/DocumentHighlighting.h"
#include "ui/editor/EditorLanguageSupport.h"
#include "ui/editor/EditorOffsets.h"
#include "ui/editor/EditorPanesHost.h"
#include "ui/editor/SourceEditorView.h"

#include <Qsci/qsciscintilla.h>

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtGui/QInputMethodEvent>
#include <QtWidgets/QApplication>
#include <QtTest/QTest>

#include <fcntl.h>
#include <unistd.h>

namespace editor_panes_tests {

using namespace wexly;
using namespace wexly::project_test;

class PanesTest : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        handle = &make();
        host = std::make_unique<EditorPanesHost>(handle->tabs(), handle->settings(), handle->root().editors(),
                                                 handle->project());
        host->resize(800, 600);
        host->didOpen = [this](const QString& url, const QString&, const DocumentLanguage&) {
            events.append("open " + QFileInfo(url).fileName());
        };
        host->didClose = [this](const QString& url, const DocumentLanguage&) {
            events.append("close " + QFileInfo(url).fileName());
        };
        // As the editor area does: a tab made again while its file is read (the watcher telling
        // of the file the test just wrote) is read again.
        QObject::connect(&handle->tabs(), &EditorTabs::tabsChanged, host.get(), [this] {
            if (host->opening()) {
                EditorTabs& tabs = handle->tabs();
                host->apply(tabs.livePanes(), tabs.activeTabPath(), true, std::nullopt, handle->settings().indentVersion());
            }
        });
    }
    void TearDown() override
    {
        host.reset();
        ProjectFixture::TearDown();
    }
    void write(const QString& path, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(root + u'/' + path).absolutePath());
        QFile file(root + u'/' + path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray onDisk(const QString& path) const
    {
        QFile file(root + u'/' + path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void apply()
    {
        EditorTabs& tabs = handle->tabs();
        host->apply(tabs.livePanes(), tabs.activeTabPath(), true, std::nullopt, handle->settings().indentVersion());
        // Files are read on a thread of their own.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !host->opening(); }, 20000));
        QCoreApplication::processEvents();
    }
    EditorLanguageSupport* active() const { return host->activeSupport(); }

    ProjectHandle* handle = nullptr;
    std::unique_ptr<EditorPanesHost> host;
    QStringList events;
};

TEST_F(PanesTest, ThirteenTabsKeepTwelveEditorsAndTheOldestComesBackFresh)
{
    for (int i = 0; i < 13; ++i) {
        write(QStringLiteral("f%1.py").arg(i), "x = 1\n");
        handle->tabs().openFile(QStringLiteral("f%1.py").arg(i));
        apply();
    }
    EXPECT_EQ(host->keys().size(), 12);
    EXPECT_EQ(events.count(u"close f0.py"_qs), 1);
    EXPECT_EQ(events.filter(u"close"_qs).size(), 1);
    EXPECT_FALSE(handle->root().editors().contains("f0.py"));
    events.clear();
    handle->tabs().openFile(QStringLiteral("f0.py"));
    apply();
    EXPECT_EQ(events, (QStringList{"close f1.py", "open f0.py"}));
    ASSERT_TRUE(active());
    EXPECT_EQ(active()->text(), "x = 1\n");
}

TEST_F(PanesTest, ARevertReplacesTheEditorWithOneCloseThenOneOpen)
{
    write("a.py", "a = 1\n");
    handle->tabs().openFile("a.py");
    apply();
    ASSERT_TRUE(active());
    active()->applyEdits({EditorTextEdit{0, 0, 0, 0, "b = 2\n"}});
    EXPECT_TRUE(handle->tabs().isTabDirty("a.py"));
    events.clear();
    handle->tabs().revertFile("a.py");
    apply();
    EXPECT_EQ(events, (QStringList{"close a.py", "open a.py"}));
    EXPECT_EQ(active()->text(), "a = 1\n");
    events.clear();
    handle->tabs().closeTab("a.py");
    apply();
    EXPECT_EQ(events, QStringList{"close a.py"});
    EXPECT_TRUE(handle->root().editors().empty());
}

// The dirty mark follows the editor's changes without its whole text (the changed middle is
// compared in the document's own bytes, Japanese included), and an unsaved text stays with its
// tab when the editor goes.
TEST_F(PanesTest, TypingBackMakesTheTabCleanAndAnUnsavedTextOutlivesItsEditor)
{
    const QString original = QStringLiteral("名前 = '日本語'\n");
    write("j.py", original.toUtf8());
    handle->tabs().openFile("j.py");
    apply();
    host->show();
    ASSERT_TRUE(active());
    EditorTabs& tabs = handle->tabs();
    const struct {
        EditorTextEdit edit;
        bool dirty;
    } steps[] = {
        {{0, 6, 0, 7, "月"}, true},
        {{0, 6, 0, 7, "日"}, false},
        {{0, 0, 0, 0, "x"}, true},
        {{0, 0, 0, 1, ""}, false},
        {{0, 9, 0, 9, "🙂"}, true},
        {{0, 6, 0, 6, "🙂"}, true},
        {{0, 11, 0, 13, ""}, true},
        {{0, 6, 0, 8, ""}, false},
        {{0, 3, 0, 4, ":"}, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.edit.newText.toStdString());
        ASSERT_EQ(active()->applyEdits({step.edit}), 1);
        EXPECT_EQ(tabs.isTabDirty("j.py"), step.dirty);
        EXPECT_EQ(tabs.isTabDirty("j.py"), active()->text() != original);
    }
    const QString typed = active()->text();
    EXPECT_EQ(tabs.buffers().value("j.py"), typed);
    active()->applyEdits({EditorTextEdit{1, 0, 1, 0, "# 後\n"}});
    // The editor made again (as for a new language): the old one goes with its text unsaved.
    events.clear();
    tabs.reloadTabs([](const EditorTab& tab) { return tab.path == "j.py"; });
    apply();
    EXPECT_EQ(events, (QStringList{"close j.py", "open j.py"}));
    EXPECT_TRUE(tabs.isTabDirty("j.py"));
    EXPECT_EQ(tabs.buffers().value("j.py"), typed + "# 後\n");
    ASSERT_TRUE(active());
    EXPECT_EQ(active()->text(), typed + "# 後\n");
    ASSERT_TRUE(tabs.saveFile("j.py"));
    EXPECT_EQ(onDisk("j.py"), (typed + "# 後\n").toUtf8());
}

TEST_F(PanesTest, ANavigationMovesTheCursorOnceAndANewOneMovesItAgain)
{
    write("lines.py", "a\nbb\nccc hello\nd\n");
    handle->tabs().openFile("lines.py", 3, 5, 5);
    apply();
    host->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(active());
    ASSERT_FALSE(active()->selections().isEmpty());
    EXPECT_EQ(active()->selections().first(), (EditorSelection{9, 14}));
    active()->moveCursor({1, 1, 0});
    apply();
    EXPECT_EQ(active()->selections().first(), (EditorSelection{0, 0}));
    handle->tabs().openFile("lines.py", 3, 5, 5);
    apply();
    EXPECT_EQ(active()->selections().first(), (EditorSelection{9, 14}));
}

TEST_F(PanesTest, AFileThatIsNoUTF8TextOpensReadOnlyWithTheNoticeAndIsNeverWritten)
{
    const QByteArray bytes("\xff\xfe\x00\x01 not text \x80", 15);
    write("blob.txt", bytes);
    handle->tabs().openFile("blob.txt");
    apply();
    ASSERT_TRUE(active());
    EXPECT_TRUE(active()->readOnly);
    // A NUL among its first bytes: no text at all.
    EXPECT_EQ(host->activeReason(), QString::fromUtf8(EditorPanesHost::notTextNotice));
    EXPECT_EQ(handle->tabs().editorContents().value(root + "/blob.txt", "unset"), QString());
    host->show();
    SourceEditorView* view = active()->controller();
    ASSERT_TRUE(view);
    QTest::keyClicks(view, "typed");
    EXPECT_EQ(active()->applyEdits({EditorTextEdit{0, 0, 0, 0, "x"}}), 0);
    EXPECT_FALSE(handle->tabs().isTabDirty("blob.txt"));
    handle->tabs().saveActiveFile();
    EXPECT_EQ(onDisk("blob.txt"), bytes);
}

TEST_F(PanesTest, AFileOpensByItsOwnBytesOrSaysInOneLineWhyItCannot)
{
    // A name that is no UTF-8 opens, edits and saves under its own bytes; a link to itself
    // opens read-only with the reason.
    const QByteArray rawName = "bad\xff.txt";
    const QByteArray rawPath = NativePath::encode(root) + '/' + rawName;
    const int fd = ::open(rawPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "hello\n", 6), 6);
    ::close(fd);
    ASSERT_EQ(::symlink("self", NativePath::encode(root + "/self").constData()), 0);
    const QString strayName = NativePath::decode(rawName);

    handle->tabs().openFile(strayName);
    apply();
    ASSERT_TRUE(active());
    EXPECT_FALSE(active()->readOnly);
    EXPECT_EQ(active()->text(), "hello\n");
    host->show();
    QTest::keyClicks(active()->controller(), "x");
    ASSERT_TRUE(handle->tabs().saveFile(strayName));
    QFile saved;
    ASSERT_TRUE(saved.open(::open(rawPath.constData(), O_RDONLY), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    EXPECT_EQ(saved.readAll(), "xhello\n");

    handle->tabs().openFile("self");
    apply();
    ASSERT_TRUE(active());
    EXPECT_TRUE(active()->readOnly);
    EXPECT_EQ(active()->text(), QString());
    EXPECT_EQ(host->activeReason(), QStringLiteral("「self」を開けません: リンクが自分自身をたどっています"));
}

TEST_F(PanesTest, AnApplyAskedForWhileAnEditorIsMadeWaitsAndMakesNoSecondEditor)
{
    // The editor area applies again on every notice, and making this editor shows one.
    write("blob.txt", QByteArray("\xff\x00", 2));
    QObject::connect(&handle->tabs(), &EditorTabs::editorNoticeChanged, host.get(), [this] { apply(); });
    handle->tabs().openFile("blob.txt");
    apply();
    EXPECT_EQ(events, QStringList{"open blob.txt"});
    EXPECT_EQ(host->keys().size(), 1);
    ASSERT_TRUE(active());
    EXPECT_EQ(host->pane(host->keys().first())->findChildren<SourceEditorView*>().size(), 1);
    EXPECT_EQ(host->findChildren<SourceEditorPane*>().size(), 1);
    host.reset();
}

TEST_F(PanesTest, LinesPastTheLimitShowCutReadOnlyAndTheFileStaysWhole)
{
    const QByteArray longLine(EditorPanesHost::longLineLimit + 10, 'x');
    const QByteArray bytes = "first\n" + longLine + "\nlast\n";
    write("min.js", bytes);
    handle->tabs().openFile("min.js");
    apply();
    ASSERT_TRUE(active());
    EXPECT_TRUE(active()->readOnly);
    EXPECT_EQ(host->activeReason(), QString::fromUtf8(EditorPanesHost::longLinesNotice));
    const QString shown = active()->text();
    EXPECT_EQ(shown, "first\n" + QString(EditorPanesHost::longLineLimit, u'x') + QStringLiteral("…\nlast\n"));
    handle->tabs().saveActiveFile();
    EXPECT_FALSE(handle->tabs().isTabDirty("min.js"));
    EXPECT_EQ(onDisk("min.js"), bytes);
}

// A minified script of 40 MB on one line opens cut; End, Home and typing work on the cut line
// alone, and what each paint does over it is bounded by the screen, not by the line.
TEST_F(PanesTest, AOneLineScriptOf40MBOpensCutAndItsKeysAndPaintsStayOnTheScreen)
{
    const QByteArray piece = "var a=function(b,c){return b+c*2};";
    write("bundle.min.js", piece.repeated(int((qint64(40) << 20) / piece.size())));
    const int cutLength = int(EditorPanesHost::longLineLimit) + 1;
    // Under the whole line a warning, under the cut's last characters an error.
    host->diagnosticsOf = [](const QString&) {
        LSPDiagnostic whole, last;
        whole.range = LSPRange{{0, 0}, {0, EditorPanesHost::longLineLimit}};
        whole.severity = 2;
        last.range = LSPRange{{0, EditorPanesHost::longLineLimit - 4}, {0, EditorPanesHost::longLineLimit}};
        last.severity = 1;
        return QList<LSPDiagnostic>{whole, last};
    };
    handle->tabs().openFile("bundle.min.js");
    apply();
    host->show();
    ASSERT_TRUE(active());
    EXPECT_TRUE(active()->readOnly);
    EXPECT_EQ(active()->text().size(), cutLength);
    SourceEditorView* view = active()->controller();
    ASSERT_TRUE(view);
    view->setFocus();
    const int width = view->viewport()->width();
    const auto onScreen = [&](const char* where, int errors) {
        SCOPED_TRACE(where);
        QCoreApplication::processEvents();
        int steps = 0;
        const QList<DiagnosticUnderlineLayer::Underline> underlines = DiagnosticUnderlineLayer::underlines(*view, &steps);
        // A few runs per indicator, never one step per character.
        EXPECT_LE(steps, 12);
        int seenErrors = 0, seenWarnings = 0;
        for (const DiagnosticUnderlineLayer::Underline& underline : underlines) {
            EXPECT_GE(underline.rect.left(), -DiagnosticUnderlineLayer::zigzagPeriod);
            EXPECT_LE(underline.rect.right(), width + 2 * DiagnosticUnderlineLayer::zigzagPeriod);
            seenErrors += underline.severity == DiagnosticUnderlineLayer::Severity::error;
            seenWarnings += underline.severity == DiagnosticUnderlineLayer::Severity::warning;
        }
        EXPECT_EQ(seenErrors, errors);
        EXPECT_EQ(seenWarnings, 1);
    };
    onScreen("opened", 0);
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(active()->selections().value(0), (EditorSelection{cutLength, cutLength}));
    onScreen("at the end", 1);
    QTest::keyClicks(view, "typed");
    EXPECT_EQ(active()->text().size(), cutLength);
    EXPECT_FALSE(handle->tabs().isTabDirty("bundle.min.js"));
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(active()->selections().value(0), (EditorSelection{0, 0}));
    onScreen("back at the start", 0);
    QTest::keyClick(view, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(active()->selections().value(0), (EditorSelection{0, cutLength}));
}

TEST_F(PanesTest, AnIndentationChangeReresolvesEveryDocumentButTheFirstApplyDoesNot)
{
    write("two.py", "def f():\n  return 1\n");
    handle->tabs().openFile("two.py");
    apply();
    EXPECT_EQ(host->reconfigurations(), 0);
    ASSERT_TRUE(active());
    EXPECT_EQ(active()->indent, (IndentStyle{false, 2}));
    handle->settings().setEditorDetectIndentation(false);
    apply();
    EXPECT_EQ(host->reconfigurations(), 1);
    EXPECT_EQ(active()->indent, (IndentStyle{false, 4}));
    ASSERT_TRUE(active()->controller());
    EXPECT_EQ(active()->controller()->tabWidth(), 4);
}

TEST_F(PanesTest, TheMinimapShowsTheSameDocumentAndComesAndGoesWithTheSetting)
{
    write("m.py", "one\n");
    handle->tabs().openFile("m.py");
    apply();
    SourceEditorPane* pane = host->activePane();
    ASSERT_TRUE(pane);
    EXPECT_FALSE(pane->minimap());
    handle->settings().setEditorShowsMinimap(true);
    ASSERT_TRUE(pane->minimap());
    active()->applyEdits({EditorTextEdit{0, 3, 0, 3, " two"}});
    EXPECT_EQ(pane->minimap()->text(), "one two\n");
    // Read-only would be the shared document's: the editor must stay editable.
    EXPECT_FALSE(active()->controller()->isReadOnly());
    EXPECT_EQ(pane->minimap()->focusPolicy(), Qt::NoFocus);
    handle->settings().setEditorShowsMinimap(false);
    EXPECT_FALSE(pane->minimap());
    EXPECT_EQ(active()->text(), "one two\n");
}

TEST_F(PanesTest, PlainTextWrapsUnlessTheDocumentIsLarge)
{
    write("small.log", "one line\n");
    QByteArray large;
    while (large.size() <= SourceEditorPane::wrapLimit)
        large += "2026-12-27 12:00:00 INFO request served\n";
    write("large.log", large);
    handle->tabs().openFile("small.log");
    handle->tabs().openFile("large.log");
    apply();
    const auto wraps = [this](const QString& path) {
        for (const QString& key : host->keys())
            if (key.startsWith(path + u'#'))
                return host->pane(key)->view().wrapMode() != QsciScintilla::WrapNone;
        return false;
    };
    EXPECT_TRUE(wraps("small.log"));
    EXPECT_FALSE(wraps("large.log"));
}

// A file that cannot be shown opens as an empty read-only document whose notice says why, told
// from its first bytes (a file of bytes or one too big is never read whole); a character cut at
// the end of those bytes is still text.
TEST_F(PanesTest, AFileThatCannotBeShownSaysWhyFromItsFirstBytes)
{
    QByteArray straddling = QByteArray(63, 'a').append('\n').repeated(EditorPanesHost::textProbeBytes / 64);
    straddling.chop(1);
    straddling += "\xe3\x81\x82 end\n"; // "あ" across the end of the probe
    QByteArray binary("\x7f" "ELF\x02\x01\x01\x00", 8);
    binary += QByteArray(40 << 20, '\x90');
    struct Case {
        const char* name;
        QByteArray bytes;
        qint64 size; // grown to this size, sparse, when above the bytes
        const char* notice; // nullptr: shown as text
    };
    const QList<Case> cases{
        {"bytes.bin", binary, 0, EditorPanesHost::notTextNotice},
        {"sjis.txt", QByteArray("\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67\n"), 0,
         EditorPanesHost::unreadableNotice},
        {"huge.log", QByteArray("a line\n"), EditorPanesHost::largestFile + 1, EditorPanesHost::tooLargeNotice},
        {"straddling.txt", straddling, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.name, c.bytes);
        if (c.size > 0) {
            QFile grow(root + u'/' + QString::fromUtf8(c.name));
            ASSERT_TRUE(grow.resize(c.size));
        }
        handle->tabs().showEditorNotice(QStringLiteral("前の知らせ"));
        handle->tabs().openFile(QString::fromUtf8(c.name));
        apply();
        ASSERT_TRUE(active());
        // The passing notice is left alone; the reason belongs to the tab.
        EXPECT_EQ(handle->tabs().editorNotice(), QStringLiteral("前の知らせ"));
        if (c.notice) {
            EXPECT_TRUE(active()->readOnly);
            EXPECT_EQ(active()->text(), QString());
            EXPECT_EQ(host->activeReason(), QString::fromUtf8(c.notice));
        } else {
            EXPECT_FALSE(active()->readOnly);
            EXPECT_EQ(active()->text(), QString::fromUtf8(c.bytes));
            EXPECT_EQ(host->activeReason(), std::nullopt);
        }
    }
    // Shown again, each tab says its own reason, and only while it is shown.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handle->tabs().openFile(QString::fromUtf8(c.name));
        apply();
        EXPECT_EQ(host->activeReason(), c.notice ? std::optional(QString::fromUtf8(c.notice)) : std::nullopt);
    }
}

// Whether a file can be shown is told on a thread of the blocking pool: the turn that opens it
// makes no editor and says nothing yet. Keys typed meanwhile (the input method's text among
// them) wait at the area and reach the file's editor in order, and editors come in the order
// their files were asked for.
TEST_F(PanesTest, AFileIsJudgedOffTheMainThreadAndKeysTypedWhileItOpensReachItsEditor)
{
    write("big.txt", QByteArray("a line of a big file\n").repeated(500000));
    write("legacy.txt", QByteArray("\x93\xfa\x96\x7b\x8c\xea\n").repeated(200000));
    write("small.py", "x = 1\n");
    host->show();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    EditorTabs& tabs = handle->tabs();
    const auto applyOnce = [&] {
        host->apply(tabs.livePanes(), tabs.activeTabPath(), true, std::nullopt, handle->settings().indentVersion());
    };
    host->distribute(1);

    tabs.openFile("legacy.txt");
    applyOnce();
    EXPECT_FALSE(active());
    EXPECT_FALSE(tabs.editorNotice());
    tabs.openFile("big.txt");
    applyOnce();
    host->distribute(2);
    EXPECT_TRUE(host->opening());
    EXPECT_FALSE(active());
    // Where the keys go until the editor is there.
    ASSERT_EQ(QApplication::focusWidget(), host.get());
    QTest::keyClicks(QApplication::focusWidget(), "ab");
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("日本"));
    QCoreApplication::sendEvent(QApplication::focusWidget(), &composed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Opened last, read first: its editor still waits for the two before it.
    tabs.openFile("small.py");
    tabs.openFile("big.txt");
    applyOnce();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !host->opening(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(events, (QStringList{"open legacy.txt", "open big.txt", "open small.py"}));
    ASSERT_TRUE(active());
    EXPECT_EQ(active()->url(), root + "/big.txt");
    EXPECT_TRUE(active()->text().startsWith(QStringLiteral("ab日本\na line of a big file\n")));
    EXPECT_TRUE(tabs.isTabDirty("big.txt"));
    EXPECT_EQ(QApplication::focusWidget(), active()->controller());
    // The file of no UTF-8 says why once it is judged; nothing typed reached it.
    tabs.openFile("legacy.txt");
    apply();
    ASSERT_TRUE(active());
    EXPECT_TRUE(active()->readOnly);
    EXPECT_EQ(host->activeReason(), QString::fromUtf8(EditorPanesHost::unreadableNotice));
    EXPECT_FALSE(tabs.isTabDirty("legacy.txt"));
}

TEST_F(PanesTest, EditsApplyAsOneUndoStepFromTheEndBackwards)
{
    write("e.py", "one two three\n");
    handle->tabs().openFile("e.py");
    apply();
    ASSERT_TRUE(active());
    EXPECT_EQ(active()->applyEdits({}), 0);
    EXPECT_EQ(active()->applyEdits({EditorTextEdit{0, 0, 0, 3, "1"}, EditorTextEdit{0, 8, 0, 13, "3"},
                                    EditorTextEdit{0, 4, 0, 7, "2"}}),
              3);
    EXPECT_EQ(active()->text(), "1 2 3\n");
    active()->controller()->undo();
    EXPECT_EQ(active()->text(), "one two three\n");
}

// A server's edits to a file without an editor: the editor made for it later has them as one
// undo step back to the text they were made over, two batches in a row as one step; a file
// edited back to its text has no step.
TEST_F(PanesTest, EditsToAFileWithoutAnEditorAreOneUndoStepOfItsEditor)
{
    struct Case {
        const char* name;
        QList<QList<EditorTextEdit>> batches;
        const char* edited;
        const char* original = "one two three\nend\n";
    };
    const QList<Case> cases{
        {"one batch", {{{0, 4, 0, 7, "2"}, {1, 0, 1, 3, "END"}}}, "one 2 three\nEND\n"},
        {"two batches", {{{0, 0, 0, 3, "1"}}, {{0, 2, 0, 5, "2"}}}, "1 2 three\nend\n"},
        {"at the first character", {{{0, 0, 0, 0, ">"}}}, ">one two three\nend\n"},
        {"at the end", {{{2, 0, 2, 0, "more\n"}}}, "one two three\nend\nmore\n"},
        {"edited back", {{{0, 0, 0, 3, "1"}}, {{0, 0, 0, 1, "one"}}}, "one two three\nend\n"},
        // The step's places are counted as the editor counts them: any line break, whole characters.
        {"a file with CR line breaks", {{{1, 0, 1, 3, "END"}}}, "one\rEND\r", "one\rend\r"},
        {"a character beside its neighbour in the same plane", {{{0, 2, 0, 4, "\U0001F601"}}}, "a \U0001F601 b\n", "a \U0001F600 b\n"},
    };
    EditorTabs& tabs = handle->tabs();
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const QString path = QStringLiteral("cold%1.py").arg(i);
        write(path, c.original);
        for (const QList<EditorTextEdit>& batch : c.batches)
            applyWorkspaceEdits(handle->root(), QMap<QString, QList<EditorTextEdit>>{{root + u'/' + path, batch}});
        tabs.openFile(path);
        apply();
        ASSERT_TRUE(active());
        EXPECT_EQ(active()->text(), QString::fromUtf8(c.edited));
        EXPECT_EQ(tabs.isTabDirty(path), QByteArray(c.edited) != c.original);
        active()->controller()->undo();
        EXPECT_EQ(active()->text(), QString::fromUtf8(c.original));
        EXPECT_FALSE(tabs.isTabDirty(path));
        active()->controller()->redo();
        EXPECT_EQ(active()->text(), QString::fromUtf8(c.edited));
    }
}

// One rule for every list of edits, whether a live editor or a file without one takes it: a
// list with two overlapping ranges is refused whole, nothing changes, and the notice says so.
TEST_F(PanesTest, OverlappingEditsAreRefusedWholeInTheLiveEditorAndInAFileWithoutOne)
{
    struct Case {
        const char* name;
        QList<EditorTextEdit> edits;
        const char* expected; // nullptr: refused
    };
    const QList<Case> cases{
        {"disjoint, listed out of order", {{0, 0, 0, 3, "1"}, {0, 8, 0, 13, "3"}, {0, 4, 0, 7, "2"}}, "1 2 3\nend\n"},
        {"touching ends", {{0, 0, 0, 3, "a"}, {0, 3, 0, 7, "b"}}, "ab three\nend\n"},
        {"inserts at one place keep their order", {{0, 0, 0, 0, "X"}, {0, 0, 0, 0, "Y"}}, "XYone two three\nend\n"},
        {"an insert listed before a replacement at its start", {{0, 0, 0, 0, "I"}, {0, 0, 0, 3, "Z"}},
         "IZ two three\nend\n"},
        {"crossing", {{0, 0, 0, 5, "x"}, {0, 4, 0, 9, "y"}}, nullptr},
        {"one inside another", {{0, 0, 0, 13, "x"}, {0, 4, 0, 7, "y"}}, nullptr},
        {"the same range twice", {{0, 4, 0, 7, "2"}, {0, 4, 0, 7, "II"}}, nullptr},
        {"an insert listed after a replacement at its start", {{0, 0, 0, 3, "Z"}, {0, 0, 0, 0, "I"}}, nullptr},
        {"across a line break", {{0, 8, 1, 1, "x"}, {1, 0, 1, 3, "y"}}, nullptr},
    };
    const QByteArray original = "one two three\nend\n";
    EditorTabs& tabs = handle->tabs();
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const QString live = QStringLiteral("live%1.py").arg(i);
        const QString cold = QStringLiteral("cold%1.py").arg(i);
        write(live, original);
        write(cold, original);
        tabs.openFile(live);
        apply();
        ASSERT_TRUE(active());
        tabs.showEditorNotice(QStringLiteral("前の知らせ"));
        const WorkspaceEditResult result =
            applyWorkspaceEdits(handle->root(), QMap<QString, QList<EditorTextEdit>>{{root + u'/' + live, c.edits}});
        const WorkspaceEditResult coldResult =
            applyWorkspaceEdits(handle->root(), QMap<QString, QList<EditorTextEdit>>{{root + u'/' + cold, c.edits}});
        if (c.expected) {
            EXPECT_FALSE(result.overlapping);
            EXPECT_EQ(result.places, c.edits.size());
            EXPECT_EQ(active()->text(), QString::fromUtf8(c.expected));
            EXPECT_EQ(coldResult.places, c.edits.size());
            EXPECT_EQ(tabs.buffers().value(cold), QString::fromUtf8(c.expected));
            EXPECT_EQ(tabs.editorNotice(), QStringLiteral("前の知らせ"));
        } else {
            EXPECT_TRUE(result.overlapping);
            EXPECT_TRUE(coldResult.overlapping);
            EXPECT_EQ(result.places, 0);
            EXPECT_EQ(active()->text(), QString::fromUtf8(original));
            EXPECT_FALSE(tabs.buffers().contains(cold));
            EXPECT_EQ(tabs.editorNotice(), overlappingEditsNotice());
            // Formatting hands its edits to the live editor directly: refused the same way.
            EXPECT_EQ(active()->applyEdits(c.edits), EditorHandle::refusedOverlapping);
            EXPECT_EQ(active()->text(), QString::fromUtf8(original));
        }
        EXPECT_EQ(onDisk(cold), original);
    }

    // One file's overlap refuses the change set in every file it names.
    write("a.py", original);
    write("b.py", original);
    tabs.openFile("a.py");
    apply();
    ASSERT_TRUE(active());
    const WorkspaceEditResult both = applyWorkspaceEdits(
        handle->root(), QMap<QString, QList<EditorTextEdit>>{{root + QStringLiteral("/a.py"), {{0, 0, 0, 3, "1"}}},
                                                             {root + QStringLiteral("/b.py"), {{0, 0, 0, 5, "x"}, {0, 4, 0, 9, "y"}}}});
    EXPECT_TRUE(both.overlapping);
    EXPECT_EQ(active()->text(), QString::fromUtf8(original));
    EXPECT_FALSE(tabs.buffers().contains("b.py"));
}

TEST_F(PanesTest, TheReportsOfABurstReachTheServerOnceAndTheShellEveryTime)
{
    write("r.py", "\n");
    handle->tabs().openFile("r.py");
    QStringList reports;
    host->didChange = [&](const QString&, const QString& text, const DocumentLanguage&, const std::optional<TextChangeSpan>&) {
        reports.append(text);
    };
    apply();
    host->show();
    ASSERT_TRUE(active());
    QTest::keyClicks(active()->controller(), "abc");
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_EQ(handle->tabs().buffers().value("r.py"), "abc\n");
    // Once the burst's report came (later on a busy machine), no second one follows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.isEmpty(); }, 10000));
    QTest::qWait(EditorLanguageSupport::reportDelayMs + 150);
    EXPECT_EQ(reports, QStringList{"abc\n"});
}

TEST_F(PanesTest, EachReportSaysWhatChangedSinceTheTextTheServersHave)
{
    write("s.py", "one\ntwo\nthree\n");
    handle->tabs().openFile("s.py");
    QString opened;
    QList<std::pair<QString, std::optional<TextChangeSpan>>> reports;
    host->didOpen = [&](const QString&, const QString& text, const DocumentLanguage&) { opened = text; };
    host->didChange = [&](const QString&, const QString& text, const DocumentLanguage&, const std::optional<TextChangeSpan>& span) {
        reports.append({text, span});
    };
    apply();
    host->show();
    ASSERT_TRUE(active());
    SourceEditorView* view = active()->controller();
    // Two edits in one burst: a letter on the second line, then one removed from the third.
    view->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 5ul, "X");
    view->SendScintilla(QsciScintillaBase::SCI_DELETERANGE, 10ul, 1l);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() == 1; }, 10000));
    EXPECT_EQ(reports[0].first, "one\ntXwo\ntree\n");
    ASSERT_TRUE(reports[0].second);
    // The very text the servers were opened with, not an equal copy.
    EXPECT_EQ(reports[0].second->base.constData(), opened.constData());
    EXPECT_EQ(reports[0].second->unchangedStart, 5);
    EXPECT_EQ(reports[0].second->unchangedEnd, 4);
    // The next burst starts from the text just reported.
    view->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0ul, "Y");
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() == 2; }, 10000));
    ASSERT_TRUE(reports[1].second);
    EXPECT_EQ(reports[1].second->base.constData(), reports[0].first.constData());
    EXPECT_EQ(reports[1].second->unchangedStart, 0);
    EXPECT_EQ(reports[1].second->unchangedEnd, reports[0].first.size());
}

TEST_F(PanesTest, TwoReplacementsInOneTurnMakeOneReaction)
{
    write("t.py", "0123456789\n");
    handle->tabs().openFile("t.py");
    apply();
    ASSERT_TRUE(active());
    const int before = active()->reactions();
    active()->textReplaced(2, 1, "A");
    active()->textReplaced(7, 2, "B");
    QCoreApplication::processEvents();
    EXPECT_EQ(active()->reactions(), before + 1);
    const auto reaction = active()->lastReaction();
    ASSERT_TRUE(reaction);
    EXPECT_EQ(reaction->first, (std::pair{2, 1}));
    EXPECT_EQ(reaction->second, "B");
}

TEST(EditorLanguageSupport, FocusWithoutAWindowGivesUpAfterTheTenthRetry)
{
    MemoryPreferences preferences;
    AppSettings settings(preferences);
    EditorLanguageSupport support("/nowhere/x.py", DocumentLanguage::detect("/nowhere/x.py"), "x\n", settings);
    SourceEditorView view;
    support.attach(&view);
    support.focus(true, 0);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1600)
        QTest::qWait(50);
    EXPECT_EQ(support.focusAttempts(), 11);
}

// ---- highlighting in the view

QList<int> styles(SourceEditorView& view)
{
    const int length = int(view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    view.styleUpTo(length);
    QList<int> list;
    for (int i = 0; i < length; ++i)
        list.append(view.styleAt(i));
    return list;
}

int keyword() { return SourceEditorView::firstGroupStyle + int(HighlightGroup::keywords); }

TEST(SourceEditorView, TypedKeywordsTakeTheKeywordStyleAndEditsMatchAFreshStyling)
{
    DocumentHighlighting highlighting(CodeLanguage::of(TreeSitterLanguage::python));
    const QByteArray start = "x = 1\n";
    highlighting.setText(start);
    SourceEditorView view;
    view.loadText(start);
    view.setHighlighting(&highlighting);
    EXPECT_FALSE(styles(view).contains(keyword()));
    view.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
    QTest::keyClicks(&view, "def f():");
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClicks(&view, "return ");
    QInputMethodEvent typed;
    typed.setCommitString(QString::fromUtf8("\"日本😀\" # note"));
    QCoreApplication::sendEvent(&view, &typed);
    const QList<int> incremental = styles(view);
    EXPECT_EQ(incremental.mid(0, 3), (QList<int>{keyword(), keyword(), keyword()}));

    DocumentHighlighting fresh(CodeLanguage::of(TreeSitterLanguage::python));
    fresh.setText(view.utf8Text());
    SourceEditorView other;
    other.loadText(view.utf8Text());
    other.setHighlighting(&fresh);
    EXPECT_EQ(incremental, styles(other));
}

// The editor claims the chords it acts on before the window's shortcuts, except those the
// window's editor commands use.
TEST(SourceEditorView, ClaimsItsOwnChordsAndLeavesTheWindowsEditorCommands)
{
    SourceEditorView view;
    view.loadText("first\nsecond\n");
    const struct {
        const char* what;
        QKeyCombination chord;
        bool claimed;
    } rows[] = {
        {"a letter", QKeyCombination(Qt::Key_A), true},
        {"Ctrl+F, the find bar", Qt::CTRL | Qt::Key_F, true},
        {"Ctrl+Z, undo", Qt::CTRL | Qt::Key_Z, true},
        {"Ctrl+Left, a word back", Qt::CTRL | Qt::Key_Left, true},
        {"Ctrl+T, the project's symbols", Qt::CTRL | Qt::Key_T, false},
        {"Ctrl+Shift+T, the last closed tab", Qt::CTRL | Qt::SHIFT | Qt::Key_T, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QKeyEvent override(QEvent::ShortcutOverride, row.chord.key(), row.chord.keyboardModifiers());
        override.ignore();
        QCoreApplication::sendEvent(&view, &override);
        EXPECT_EQ(override.isAccepted(), row.claimed);
    }
    // Pressed anyway, Ctrl+T leaves the lines where they are.
    view.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 8UL);
    QTest::keyClick(&view, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(view.utf8Text(), QByteArray("first\nsecond\n"));
}

TEST(SourceEditorView, BlocksOfTheTreeFoldAndTheirLinesHide)
{
    const QByteArray text = "def f():\n    if x:\n        return 1\n\ny = 2\n";
    DocumentHighlighting highlighting(CodeLanguage::of(TreeSitterLanguage::python));
    highlighting.setText(text);
    SourceEditorView view;
    view.loadText(text);
    view.setHighlighting(&highlighting);
    view.applyFolds();
    const auto level = [&](int line) {
        return int(view.SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, static_cast<unsigned long>(line)));
    };
    const int base = QsciScintillaBase::SC_FOLDLEVELBASE, header = QsciScintillaBase::SC_FOLDLEVELHEADERFLAG;
    EXPECT_EQ(level(0), base | header);
    EXPECT_EQ(level(1), (base + 1) | header);
    EXPECT_EQ(level(2), base + 2);
    EXPECT_EQ(level(4), base);
    view.SendScintilla(QsciScintillaBase::SCI_TOGGLEFOLD, 0UL);
    EXPECT_FALSE(view.SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, 2UL));
    EXPECT_TRUE(view.SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, 4UL));
}

TEST(SourceEditorView, OffsetsLeavingTheViewCountUTF16)
{
    SourceEditorView view;
    view.loadText(QString::fromUtf8("日本\n😀x\r\nz").toUtf8());
    // 日本 are three bytes each, 😀 four bytes and two UTF-16 units.
    EXPECT_EQ(EditorOffsets::toUtf16(view, 6), 2);
    EXPECT_EQ(EditorOffsets::toUtf16(view, 11), 5);
    EXPECT_EQ(EditorOffsets::toBytes(view, 5), 11);
    EXPECT_EQ(EditorOffsets::bytesAt(view, 1, 2), 11);
    EXPECT_EQ(EditorOffsets::bytesAt(view, 1, 99), 12);
    EXPECT_EQ(EditorOffsets::utf16Length(view), 9);
}

TEST(DocumentHighlighting, ALargeTextParsesOnThePoolAndTakesTheEditsMadeMeanwhile)
{
    QByteArray text;
    while (text.size() <= DocumentHighlighting::poolThreshold)
        text += "def f(x):\n    return x + 1  # done\n";
    DocumentHighlighting highlighting(CodeLanguage::of(TreeSitterLanguage::python));
    highlighting.setText(text);
    EXPECT_FALSE(highlighting.ready());
    EXPECT_FALSE(highlighting.edit(0, 0, "class C: pass\n"));
    highlighting.edit(4, 5, "g");
    highlighting.waitForParse();
    ASSERT_TRUE(highlighting.ready());
    QByteArray edited = "class C: pass\n" + text;
    edited.replace(4, 1, "g");
    Highlighter fresh(CodeLanguage::of(TreeSitterLanguage::python));
    // The reference must not run out of its budget on a busy machine.
    fresh.setParseBudget(std::chrono::seconds(60));
    ASSERT_TRUE(fresh.setText(edited));
    EXPECT_EQ(highlighting.runs(0, 4096), fresh.runs(0, 4096));
}

// Past the background size an edit answers at once and the reparse runs on the pool; edits
// made while it runs send the tree back, and the shown styles end equal to a fresh styling.
TEST(DocumentHighlighting, EditsOfALargeTextReparseOffTheMainThreadAndEndEqualAFreshStyling)
{
    QByteArray text;
    while (text.size() <= DocumentHighlighting::backgroundThreshold)
        text += "def f(x):\n    return x + 1  # done\n";
    ASSERT_LT(text.size(), DocumentHighlighting::poolThreshold);
    DocumentHighlighting highlighting(CodeLanguage::of(TreeSitterLanguage::python));
    highlighting.setText(text);
    // On a busy machine the first parse runs out of its budget and ends in slices.
    ASSERT_TRUE(QTest::qWaitFor([&] { return highlighting.ready(); }, 30000));
    SourceEditorView view;
    view.loadText(text);
    view.setHighlighting(&highlighting);
    view.styleUpTo(4096);
    QList<QList<wexly::ByteRange>> restyled;
    QObject::connect(&highlighting, &DocumentHighlighting::restyle, [&](const QList<wexly::ByteRange>& ranges) { restyled.append(ranges); });
    // Three keystrokes, the last two while the first reparse is out: a string opens and closes.
    view.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 14UL, "\"");
    EXPECT_FALSE(highlighting.ready());
    view.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 15UL, "s");
    view.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 16UL, "\"");
    highlighting.waitForParse();
    ASSERT_TRUE(highlighting.ready());
    ASSERT_EQ(restyled.size(), 1);
    ASSERT_FALSE(restyled.front().isEmpty());
    EXPECT_LE(restyled.front().front().start, 14u);
    EXPECT_GE(restyled.front().back().end, 17u);

    DocumentHighlighting fresh(CodeLanguage::of(TreeSitterLanguage::python));
    fresh.setText(view.utf8Text());
    // The reference's first parse may run out of its budget as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh.ready(); }, 30000));
    SourceEditorView other;
    other.loadText(view.utf8Text());
    other.setHighlighting(&fresh);
    const auto firstScreen = [](SourceEditorView& v) {
        v.styleUpTo(4096);
        QList<int> list;
        for (int i = 0; i < 4096; ++i)
            list.append(v.styleAt(i));
        return list;
    };
    EXPECT_EQ(firstScreen(view), firstScreen(other));
    EXPECT_EQ(highlighting.runs(0, 4096), fresh.runs(0, 4096));
}

TEST(DocumentHighlighting, TextsOverSixteenMebibytesAreNotHighlighted)
{
    DocumentHighlighting highlighting(CodeLanguage::of(TreeSitterLanguage::c));
    highlighting.setText(QByteArray(DocumentHighlighting::sizeLimit + 1, 'x'));
    EXPECT_FALSE(highlighting.highlights());
    EXPECT_FALSE(highlighting.edit(0, 0, "int"));
    EXPECT_TRUE(highlighting.runs(0, 100).isEmpty());
}

} // namespace editor_panes_tests

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/harness/HarnessRun.h"
#include "models/project/ProjectModelSupport.h"

#include "app/harness/DebugSnapshot.h"
#include "app/harness/ScrollProbe.h"
#include "app/harness/VisualProbe.h"
#include "models/board/BoardModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/Presentation.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "services/account/FakeWexlyAccount.h"
#include "services/platform/FakeClock.h"
#include "support/FakeCloud.h"
#include "support/EventWait.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QScopeGuard>

#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace harness_step_tests {

using namespace wexly;
using namespace wexly::project_test;
using wexly::harness_test::HarnessRun;
using wexly::harness_test::logLines;

TEST_F(HarnessRun, ScrollProbeWritesTheWindowAndFourPointsAfterItsWait)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectHandle& model = loadedWith({});
    host.add("other", true, QRect(0, 0, 300, 300));
    host.add(projectName(), true, QRect(0, 0, 1200, 800));
    WindowLayout& layout = model.layout();
    layout.scrollExclusions.clear();
    layout.setLayout(PanelLayout{});

    script(model, "probeScroll");
    clock.advance(1400);
    EXPECT_FALSE(QFile::exists(logPath()));
    clock.advance(100);
    EXPECT_EQ(logLines(logPath()),
              (QStringList{"[scroll] 窓 1200×800、登録された浮く層 []",
                           "[scroll] 右パネルの中（1002, 400）→ キャンバスが受け取る",
                           "[scroll] 左パネルの中（132, 400）→ キャンバスが受け取る",
                           "[scroll] キャンバス（600, 400）→ キャンバスが受け取る",
                           "[scroll] 左パネルの縁のすぐ外（260, 400）→ キャンバスが受け取る"}));

    // Areas listed sorted by their texts; the points inside them go to the panels.
    layout.scrollExclusions.insert("right", Rect(900, 0, 300, 800));
    layout.scrollExclusions.insert("A\"", Rect(10, 60, 240, 640));
    const QStringList shown = ScrollProbe::lines(layout, QSize(1200, 800));
    EXPECT_EQ(shown[0], "[scroll] 窓 1200×800、登録された浮く層 [\"A\\\": x 10〜250, y 60〜700\", \"right: x 900〜1200, y 0〜800\"]\n");
    EXPECT_TRUE(shown[1].endsWith("受け取らない（パネルがスクロールする）\n"));
    EXPECT_TRUE(shown[2].endsWith("受け取らない（パネルがスクロールする）\n"));
    EXPECT_TRUE(shown[3].endsWith("キャンバスが受け取る\n"));

    // An open palette takes every scroll; a hidden window or none of that title writes nothing.
    layout.scrollExclusions.clear();
    layout.openPalette(PaletteMode::all);
    for (const QString& line : ScrollProbe::lines(layout, QSize(1200, 800)).mid(1))
        EXPECT_TRUE(line.endsWith("受け取らない（パネルがスクロールする）\n")) << line.toStdString();
    host.list[1].visible = false;
    script(model, "probeScroll");
    clock.advance(2000);
    EXPECT_EQ(logLines(logPath()).size(), 5);
}

// The area texts as the trace writes them: whole numbers cut toward zero and held to the
// 64-bit range, non-finite ones as 0, quotes and backslashes escaped, and the list sorted by
// Unicode scalar values (U+FF01 before U+1F600, a lone half read as U+FFFD between them).
TEST_F(HarnessRun, ScrollProbeAreaTextsKeepTheirFormAndScalarOrder)
{
    ProjectHandle& model = loadedWith({});
    WindowLayout& layout = model.layout();
    layout.scrollExclusions.clear();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    layout.scrollExclusions.insert(QString::fromUtf16(u"\U0001F600"), Rect(1, 2, 3, 4));
    layout.scrollExclusions.insert(QString(QChar(0xD800)), Rect(0.9, -0.9, 0, 0));
    layout.scrollExclusions.insert(QString::fromUtf16(u"\uFF01"), Rect(-1e30, 2.9, 1, 0.5));
    layout.scrollExclusions.insert("a\\", Rect(-10.7, nan, 1e30, 4));
    const QStringList shown = ScrollProbe::lines(layout, QSize(-3, 7));
    ASSERT_EQ(shown.size(), 5);
    EXPECT_EQ(shown[0], QString::fromUtf16(u"[scroll] 窓 -3×7、登録された浮く層 ["
                                           u"\"a\\\\: x -10〜9000000000000000000, y 0〜0\", "
                                           u"\"\uFF01: x -9000000000000000000〜-9000000000000000000, y 2〜3\", ")
                            + QChar(u'"') + QChar(0xD800)
                            + QString::fromUtf16(u": x 0〜0, y 0〜0\", \"\U0001F600: x 1〜4, y 2〜6\"]\n"));
    for (const QString& line : shown.mid(1))
        EXPECT_TRUE(line.startsWith("[scroll] ") && line.endsWith("\n")) << line.toStdString();
    EXPECT_TRUE(shown[3].startsWith(QString::fromUtf16(u"[scroll] キャンバス（-1, 3）→ キャンバスが"))) << shown[3].toStdString();
}

TEST(HarnessVoiceCheck, UserAndReplyLines)
{
    const auto token = [](const QByteArray& payload) {
        return QString::fromLatin1("h." + payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) + ".s");
    };
    const auto digest = [](const char* uid) {
        return QString::fromLatin1(QCryptographicHash::hash(uid, QCryptographicHash::Sha256).toHex().left(8));
    };
    EXPECT_EQ(DebugSnapshot::ttsUserLine(token(R"({"user_id":"u1","sub":"s1"})")), "[tts] uid " + digest("u1") + "\n");
    EXPECT_EQ(DebugSnapshot::ttsUserLine(token(R"({"sub":"s?>"})")), "[tts] uid " + digest("s?>") + "\n");
    EXPECT_EQ(DebugSnapshot::ttsUserLine(token(R"({"name":"x"})")), "[tts] uid ?\n");
    // One segment, a payload that is not base64 or not an object: no user line.
    EXPECT_EQ(DebugSnapshot::ttsUserLine("onlyone"), "");
    EXPECT_EQ(DebugSnapshot::ttsUserLine("h.@@@.s"), "");
    EXPECT_EQ(DebugSnapshot::ttsUserLine(token("[1]")), "");

    QByteArray body(1000, 'a');
    body[159] = char(0xE3); // a character cut at the 160th byte
    const QString line = DebugSnapshot::ttsReplyLine(200, body, 0.25);
    EXPECT_EQ(line, "[tts] 200 1000 bytes 0.25s " + QString(159, u'a') + QChar(0xFFFD) + "\n");
    EXPECT_TRUE(DebugSnapshot::ttsReplyLine(503, "busy", 1.0).startsWith("[tts] 503 4 bytes 1.00s busy"));
}

// Texts from a script go into one trace entry each: no control character stays raw.
TEST(HarnessLines, QuotedAndLineTextsEscapeControlCharacters)
{
    const QString text = QString::fromUtf8("a\"\\\n\r\t\0\x1b\x7f\xc3\xa9", 11);
    EXPECT_EQ(DebugSnapshot::quotedText(text), QString::fromUtf8("\"a\\\"\\\\\\n\\r\\t\\u0000\\u001b\\u007f\xc3\xa9\""));
    EXPECT_EQ(DebugSnapshot::lineText(text), QString::fromUtf8("a\"\\\\u000a\\u000d\\u0009\\u0000\\u001b\\u007f\xc3\xa9"));
    EXPECT_EQ(DebugSnapshot::lineText("plain text"), "plain text");
}

TEST_F(HarnessRun, VoiceCheckWithoutAServiceSaysSoOnce)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectHandle& model = loadedWith({});
    script(model, "ttsCheck:ignored");
    clock.advance(0);
    EXPECT_EQ(logLines(logPath()), QStringList{"[tts] サーバーなし"});
}

} // namespace harness_step_tests

namespace harness_step_tests {

// The timed show on the fake clock: the start after a, the jump 2 s later, then the steps
// e apart (a millisecond at least); a board without slides starts nothing.
TEST_F(HarnessRun, PresentAfterStepsTheShowOnItsClock)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectHandle& model = loadedWith({});
    Presentation& show = model.root().presentation();
    script(model, "presentAfter:0:1:1");
    clock.advance(5000);
    EXPECT_FALSE(show.isActive());

    script(model, "demoSlides,presentAfter:0:3:0:2:1");
    clock.advance(0);
    ASSERT_TRUE(show.isActive());
    EXPECT_EQ(show.index(), 0);
    clock.advance(2000);
    EXPECT_EQ(show.index(), 2);
    clock.advance(1000);
    EXPECT_EQ(show.index(), 1);
    clock.advance(1000);
    EXPECT_EQ(show.index(), 0);
    clock.advance(10000);
    EXPECT_EQ(show.index(), 0);
    EXPECT_TRUE(show.isActive());
    EXPECT_EQ(DebugSnapshot::runningTasks(), 0);

    // Steps of no wait come a millisecond apart, never all in one pass of the clock (a count
    // of billions would hold it for good).
    show.end();
    script(model, "presentAfter:0:3:0:50:0");
    clock.advance(2000);
    EXPECT_EQ(show.index(), 2);
    clock.advance(1);
    EXPECT_EQ(show.index(), 1);
    clock.advance(1);
    EXPECT_EQ(show.index(), 0);
    EXPECT_EQ(DebugSnapshot::runningTasks(), 1);
    DebugSnapshot::stopTasksForTesting();
}

} // namespace harness_step_tests

namespace harness_step_tests {

TEST_F(HarnessRun, TextSizeWritesTheFirstTextBeforeAndAfter)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    const BoardNode text = VisualProbe::probeNode(NodeKind::text, Rect(120, 80, 240, 48), std::nullopt,
                                                  VisualProbe::textProps({{"text", "見出し"}}), Author::human("P"));
    ProjectHandle& model = loadedWith({text});
    BoardModel& board = *model.root().boards().boardModel();
    board.select(QList<QUuid>{text.id});
    script(model, "textSize,presentFullScreenBriefly");
    clock.advance(2400);
    EXPECT_FALSE(QFile::exists(logPath()));
    clock.advance(100);
    const QStringList lines = logLines(logPath());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("[textSize] (120.0, 80.0, 240.0, 48.0) → (")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(" size=heading")) << lines[0].toStdString();
    clock.advance(10000);
    // Without slides the brief show started nothing and its calls changed nothing.
    EXPECT_FALSE(model.root().presentation().isActive());

    script(model, "clearBoard,textSize:body");
    clock.advance(3000);
    EXPECT_EQ(logLines(logPath()).last(), "[textSize] - → -");
}

} // namespace harness_step_tests

namespace harness_step_tests {

// The voice check against the loopback service: a signed-out account fails once and sends
// nothing; signed in, the user line, then the reply line, an error status included.
TEST_F(HarnessRun, VoiceCheckAgainstTheLoopbackService)
{
    wexly::test::FakeCloud cloud;
    FakeWexlyAccount account;
    WexlyAccount::setShared(&account);
    const auto restore = qScopeGuard([] { WexlyAccount::setShared(nullptr); });
    account.setServer(WexlyServer::fromJSON(cloud.configuration()));
    ProjectHandle& model = loadedWith({});
    const auto lines = [&](qsizetype count) {
        QElapsedTimer timer;
        timer.start();
        while (logLines(logPath()).size() < count && timer.elapsed() < 5000)
            wexly::test::awaitEvents(20);
        return logLines(logPath());
    };

    account.setToken(unexpected(AccountError::server(QStringLiteral("サインインしていません"))));
    script(model, "ttsCheck");
    EXPECT_EQ(lines(1), QStringList{"[tts] 失敗 サインインしていません"});
    EXPECT_TRUE(cloud.requestsTo(QStringLiteral("/functions/ttsProxy")).isEmpty());

    account.setSignedIn(true);
    const QString token =
        "h." + QString::fromLatin1(QByteArray(R"({"sub":"s-1"})").toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) + ".x";
    account.setToken(token);
    cloud.overrides[QStringLiteral("/functions/ttsProxy")] = [](const wexly::test::FakeCloud::Request&) {
        return wexly::test::FakeCloud::Reply{500, QByteArray(300, 'z'), "text/plain"};
    };
    script(model, "ttsCheck");
    const QStringList written = lines(3);
    ASSERT_EQ(written.size(), 3);
    EXPECT_TRUE(written[1].startsWith("[tts] uid ")) << written[1].toStdString();
    EXPECT_FALSE(written[1].contains("s-1"));
    EXPECT_TRUE(written[2].startsWith("[tts] 500 300 bytes ")) << written[2].toStdString();
    EXPECT_TRUE(written[2].endsWith(QString(160, u'z')));
    const wexly::test::FakeCloud::Request sent = cloud.requestsTo(QStringLiteral("/functions/ttsProxy")).last();
    EXPECT_EQ(sent.bearer(), token.toUtf8());
    EXPECT_EQ(QJsonDocument::fromJson(sent.body).object(),
              (QJsonObject{{"text", QStringLiteral("投稿は書いた人に結びついています。")}}));
}

} // namespace harness_step_tests

namespace harness_step_tests {

// `dirty` marks the active tab unsaved with the text it shows, once; saving writes the same
// bytes. Without a tab, or on a file that is no UTF-8 text, it marks nothing.
TEST_F(HarnessRun, DirtyMarksTheActiveTabUnsavedWithItsText)
{
    const auto write = [this](const QString& name, const QByteArray& bytes) {
        QFile file(root + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("a.txt", "alpha\nbeta\n");
    const QByteArray shiftJIS("\x93\xfa\x96\x7b\x8c\xea\n");
    write("legacy.txt", shiftJIS);
    ProjectHandle& model = loadedWith({});
    EditorTabs& tabs = model.tabs();
    int changes = 0;
    QObject::connect(&tabs, &EditorTabs::dirtyTabsChanged, [&changes] { ++changes; });

    script(model, "dirty,dirty:x");
    EXPECT_TRUE(tabs.dirtyTabs().isEmpty());
    EXPECT_EQ(changes, 0);

    script(model, "openFile:a.txt,dirty,dirty");
    EXPECT_EQ(tabs.dirtyTabs(), QSet<QString>{"a.txt"});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(tabs.buffers().value("a.txt"), QStringLiteral("alpha\nbeta\n"));
    EXPECT_EQ(tabs.unsavedFileNames(), QStringList{"a.txt"});
    EXPECT_TRUE(tabs.saveFile("a.txt"));
    EXPECT_TRUE(tabs.dirtyTabs().isEmpty());
    EXPECT_EQ(harness_test::readAll(root + "/a.txt"), QByteArray("alpha\nbeta\n"));

    // Its editor would hold an empty stand-in; saving that would empty the file.
    script(model, "openFile:legacy.txt,dirty");
    EXPECT_EQ(tabs.activeTabPath(), std::optional<QString>("legacy.txt"));
    EXPECT_TRUE(tabs.dirtyTabs().isEmpty());
    tabs.recordEditorContent(root + "/legacy.txt", QString());
    script(model, "dirty");
    EXPECT_TRUE(tabs.dirtyTabs().isEmpty());
    EXPECT_TRUE(tabs.saveAll());
    EXPECT_EQ(harness_test::readAll(root + "/legacy.txt"), shiftJIS);
}

} // namespace harness_step_tests

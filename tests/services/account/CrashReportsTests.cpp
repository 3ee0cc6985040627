// SPDX-License-Identifier: GPL-3.0-or-later
// Crash records and reports, the report sender against the loopback service, and the
// attachments of an issue report.
#include "services/account/CloudAccount.h"
#include "services/account/CrashReports.h"
#include "services/account/ReportAttachments.h"
#include "services/account/ReportSender.h"
#include "services/account/FakeWexlyAccount.h"
#include "services/platform/CrashHandler.h"
#include "services/platform/LogRing.h"
#include "services/platform/Preferences.h"
#include "support/BuildPaths.h"
#include "support/FakeCloud.h"
#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>

namespace crash_reports_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

template <typename Predicate>
bool spinUntil(Predicate done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        wexly::test::awaitEvents(20);
    return done();
}

QString report(const QJsonObject& header, const QJsonObject& body)
{
    return QString::fromUtf8(QJsonDocument(header).toJson(QJsonDocument::Compact)) + u'\n' +
           QString::fromUtf8(QJsonDocument(body).toJson());
}

bool writeFile(const QString& path, const QByteArray& bytes, const QDateTime& modified)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return false;
    return file.setFileTime(modified, QFileDevice::FileModificationTime);
}

} // namespace

TEST(CrashReportsTest, ParsingReportsIntoRecords)
{
    const QJsonObject header{{"app_version", "1.0"}, {"build_version", "7"}, {"os_version", "Linux X"}};
    const QJsonObject exception{{"type", "EXC_BAD_ACCESS"}, {"signal", "SIGSEGV"}};
    QJsonArray backtrace;
    QString twelve;
    for (int i = 0; i < 12; ++i)
        twelve += QStringLiteral("line %1\n\n").arg(i);
    const QJsonObject threads{{"exception", exception},
                              {"faultingThread", 1},
                              {"threads", QJsonArray{QJsonObject{}, QJsonObject{{"frames", QJsonArray{
                                  QJsonObject{{"imageIndex", 0}, {"symbol", "main"}},
                                  QJsonObject{{"imageIndex", 9}, {"symbol", "lost"}},
                                  QJsonObject{{"imageIndex", 0}}}}}}},
                              {"usedImages", QJsonArray{QJsonObject{{"name", "wexly"}}}}};
    struct Row {
        const char* name;
        QString text;
        std::optional<QString> summary; // nothing: no record
        QString appVersion = QStringLiteral("1.0 (7)");
    };
    QJsonObject far = threads;
    far["faultingThread"] = 3;
    const QList<Row> rows{
        {"frames", report(header, threads), u"EXC_BAD_ACCESS SIGSEGV\nwexly  main\n?  lost\nwexly  ?"_qs},
        {"thread past the end", report(header, far), u"EXC_BAD_ACCESS SIGSEGV"_qs},
        {"backtraces", report(header, {{"exception", exception}, {"asiBacktraces", QJsonArray{twelve}}}),
         u"EXC_BAD_ACCESS SIGSEGV\nline 0\nline 1\nline 2\nline 3\nline 4\nline 5\nline 6\nline 7"_qs},
        {"no build", report({{"app_version", "1.0"}}, {{"exception", QJsonObject{{"signal", "SIGABRT"}}}}), u"SIGABRT"_qs, u"1.0"_qs},
        {"header only", QString::fromUtf8(QJsonDocument(header).toJson(QJsonDocument::Compact)) + u'\n', std::nullopt},
        {"body not an object", QString::fromUtf8(QJsonDocument(header).toJson(QJsonDocument::Compact)) + u"\n[1]"_qs, std::nullopt},
        {"empty", QString(), std::nullopt},
    };
    for (const Row& row : rows) {
        const std::optional<CrashRecord> record = CrashReports::parse(row.text, u"/r.ips"_qs, Date{5});
        ASSERT_EQ(record.has_value(), row.summary.has_value()) << row.name;
        if (!record)
            continue;
        EXPECT_EQ(record->summary, *row.summary) << row.name;
        EXPECT_EQ(record->appVersion, row.appVersion) << row.name;
    }
    // 300,000 bytes are cut to 245,760.
    QJsonObject padded = threads;
    padded["padding"] = QString(300000, u'x');
    const std::optional<CrashRecord> big = CrashReports::parse(report(header, padded), u"/r.ips"_qs, Date{5});
    ASSERT_TRUE(big);
    EXPECT_EQ(big->report.toUtf8().size(), 245760);
}

TEST(CrashReportsTest, UnseenReportsAreTheNewerOnesOfThisProcess)
{
    MemoryPreferences preferences;
    Preferences::setStandard(&preferences);
    const auto restore = qScopeGuard([] { Preferences::setStandard(nullptr); });
    QTemporaryDir folder;
    const QString text = report({{"app_version", "1"}}, {{"exception", QJsonObject{{"signal", "SIGSEGV"}}}});
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1700000000);
    ASSERT_TRUE(writeFile(folder.filePath(u"app-1.ips"_qs), text.toUtf8(), base));
    ASSERT_TRUE(writeFile(folder.filePath(u"app-2.ips"_qs), text.toUtf8(), base.addSecs(60)));
    ASSERT_TRUE(writeFile(folder.filePath(u"other-3.ips"_qs), text.toUtf8(), base.addSecs(90)));
    ASSERT_TRUE(writeFile(folder.filePath(u"app-4.crash"_qs), text.toUtf8(), base.addSecs(90)));
    const QList<CrashRecord> found = CrashReports::unseen(folder.path(), u"app"_qs);
    ASSERT_EQ(found.size(), 2);
    EXPECT_TRUE(found[0].url.endsWith(u"app-2.ips"_qs));
    // Seen at the newer one's time: neither is unseen; a second later only the later one.
    CrashReports::markSeen(found[0].date);
    EXPECT_TRUE(CrashReports::unseen(folder.path(), u"app"_qs).isEmpty());
    EXPECT_EQ(CrashReports::unseen(folder.path(), u"app"_qs, Date{found[0].date.secondsSince2001 - 1}).size(), 1);
}

TEST(CrashReportsTest, ARealFaultLeavesAReportWithoutTheHomeOrTheEnvironment)
{
    QTemporaryDir folder;
    const QString child = wexly::build::program("crash_handler_child");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The home is where the child lies, so the module list names it.
    const QString home = QFileInfo(child).absolutePath();
    environment.insert(u"HOME"_qs, home);
    environment.insert(u"WEXLY_MARKER"_qs, u"secret-marker-81723"_qs);
    // The sanitizer's own report after ours is not what this test reads.
    environment.insert(u"ASAN_OPTIONS"_qs, u"detect_leaks=0:handle_segv=1"_qs);
    process.setProcessEnvironment(environment);
    process.start(child, {folder.path()});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_NE(process.exitCode() == 0 && process.exitStatus() == QProcess::NormalExit, true);
    ASSERT_EQ(QDir(folder.path()).entryList({u"*.crash"_qs}).size(), 1);

    EXPECT_EQ(CrashHandler::convertPending(folder.path(), u"crash_handler_child"_qs), 1);
    EXPECT_TRUE(QDir(folder.path()).entryList({u"*.crash"_qs}).isEmpty());
    const QStringList reports = QDir(folder.path()).entryList({u"crash_handler_child-*.ips"_qs});
    ASSERT_EQ(reports.size(), 1);
    QFile file(QDir(folder.path()).filePath(reports[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains(home.toUtf8()));
    EXPECT_FALSE(bytes.contains("secret-marker-81723"));
    const std::optional<CrashRecord> record =
        CrashReports::parse(QString::fromUtf8(bytes), file.fileName(), Date{1});
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->summary.startsWith(u"signal 11 SIGSEGV"_qs)) << qPrintable(record->summary);
    EXPECT_EQ(record->appVersion, u"1.2.3 (45)"_qs);
    EXPECT_EQ(record->osVersion, u"Linux Test"_qs);
    EXPECT_GT(record->summary.count(u'\n'), 0);
}

TEST(CrashReportsTest, RecordsThatAreNotOursStillGiveABoundedReport)
{
    for (const QByteArray& junk : {QByteArray(), QByteArray("frames\nmaps\n"), QByteArray(100000, '\n'),
                                   QByteArray("signal 11 SIGSEGV\nframes\n(((\n[0x1]\nmaps\n/x/y\n")}) {
        const QString text = CrashHandler::reportFromRecord(junk, u"/home/h"_qs);
        EXPECT_TRUE(CrashReports::parse(text, u"/r.ips"_qs, Date{1}).has_value());
    }
}

TEST(ReportSenderTest, StatusesTokensAndTheMissingService)
{
    FakeCloud cloud;
    const std::optional<WexlyServer> server = WexlyServer::fromJSON(cloud.configuration());
    FakeWexlyAccount account;
    account.setServer(server);
    const auto sendWith = [&](const std::optional<WexlyServer>& to) {
        std::optional<Expected<void, QString>> result;
        ReportSender::send({{u"kind"_qs, u"issue"_qs}}, [&](Expected<void, QString> r) { result = std::move(r); }, to, &account, 3000);
        EXPECT_TRUE(spinUntil([&] { return result.has_value(); }));
        return result.value_or(unexpected(u"no answer"_qs));
    };
    EXPECT_EQ(sendWith(std::nullopt).error(), u"送り先の準備中です。「内容をコピー」で写して、問い合わせ先に送ってください"_qs);
    EXPECT_TRUE(cloud.requests().isEmpty());

    // Signed out, then signed in with a token, then with a token that cannot be had.
    EXPECT_TRUE(sendWith(server));
    EXPECT_FALSE(cloud.requests().last().headers.contains("authorization"));
    account.setSignedIn(true);
    account.setToken(u"tok-1"_qs);
    cloud.overrides[u"/functions/report"_qs] = [](const FakeCloud::Request&) { return FakeCloud::Reply{200, "{}"}; };
    EXPECT_TRUE(sendWith(server));
    EXPECT_EQ(cloud.requests().last().bearer(), "tok-1");
    EXPECT_EQ(QJsonDocument::fromJson(cloud.requests().last().body).object().value(u"kind"_qs).toString(), u"issue"_qs);
    account.setSignedIn(true);
    account.setToken(unexpected(AccountError::server(u"もう一度サインインしてください"_qs)));
    EXPECT_TRUE(sendWith(server));
    EXPECT_FALSE(cloud.requests().last().headers.contains("authorization"));
    cloud.overrides[u"/functions/report"_qs] = [](const FakeCloud::Request&) { return FakeCloud::Reply{201, "{}"}; };
    EXPECT_EQ(sendWith(server).error(), u"送れませんでした（201）"_qs);
}

TEST(ReportAttachmentsTest, VersionsTheWeeksCrashAndTheRecentLog)
{
    LogRing::clear();
    QTemporaryDir folder;
    const Date now = Date::now();
    const QStringList bare = ReportAttachments::collect(now, folder.path()).split(u'\n');
    ASSERT_EQ(bare.size(), 2);
    EXPECT_TRUE(bare[0].startsWith(u"Wexly "_qs));
    EXPECT_TRUE(bare[1].startsWith(u"Linux "_qs));

    for (int i = 0; i < 350; ++i)
        LogRing::record(u"io.wexly.test"_qs, QStringLiteral("entry %1").arg(i), now);
    LogRing::record(u"io.wexly"_qs, u"not ours"_qs, now);
    LogRing::record(u"io.wexly.test"_qs, u"too old"_qs, Date{now.secondsSince2001 - 1000});
    LogRing::record(u"io.wexly.net"_qs, u"Authorization: Bearer abc.def.ghi sk-ant-api03-XYZ https://x.example/?email=a@b.example "_qs + QDir::homePath() + u"/f"_qs, now);
    const QString text = ReportAttachments::collect(now, folder.path());
    const QStringList lines = text.split(u'\n');
    EXPECT_EQ(lines[3], u"最近の記録"_qs);
    EXPECT_EQ(lines.size(), 4 + 200);
    EXPECT_TRUE(lines[4].endsWith(u"[io.wexly.test] entry 151"_qs)) << qPrintable(lines[4]);
    const QString localTime = QDateTime::fromSecsSinceEpoch(qint64(std::floor(now.unixSeconds()))).toString(u"HH:mm:ss"_qs);
    EXPECT_EQ(lines[4], localTime + u" [io.wexly.test] entry 151"_qs);
    EXPECT_FALSE(text.contains(u"not ours"_qs));
    EXPECT_FALSE(text.contains(u"abc.def"_qs));
    EXPECT_FALSE(text.contains(u"XYZ"_qs));
    EXPECT_FALSE(text.contains(u"a@b.example"_qs));
    EXPECT_TRUE(text.endsWith(u"~/f"_qs)) << qPrintable(lines.last());
    LogRing::clear();
}

} // namespace crash_reports_tests

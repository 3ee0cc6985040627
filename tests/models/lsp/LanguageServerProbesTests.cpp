// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/lsp/LanguageServerProbes.h"
#include "models/lsp/LanguageServersSupport.h"
#include "services/platform/FakeClock.h"
#include "services/platform/TraceLog.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace LanguageServerProbesTests {

using namespace wexly;
namespace Probes = wexly::LanguageServerProbes;
using wexly::test::spinUntil;

TEST(LanguageServerProbes, PositionsListsAndLines)
{
    EXPECT_EQ(Probes::completePosition(std::nullopt), (LSPPosition{5, 18}));
    EXPECT_EQ(Probes::completePosition(QStringLiteral("12-3.x")), (LSPPosition{11, 2}));
    EXPECT_EQ(Probes::completePosition(QStringLiteral("12-3-9")), (LSPPosition{11, 2}));
    EXPECT_EQ(Probes::completePosition(QStringLiteral(".")), std::nullopt);
    EXPECT_EQ(Probes::completePosition(QStringLiteral("abc")), std::nullopt);
    EXPECT_EQ(Probes::probePosition(std::nullopt), (LSPPosition{3, 7}));
    EXPECT_EQ(Probes::printedList({}), QStringLiteral("[]"));
    EXPECT_EQ(Probes::printedList({"a\"b", "c\\d\ne"}), QStringLiteral(R"(["a\"b", "c\\d\ne"])"));

    QList<LSPCompletionItem> items;
    for (int i = 0; i < 12; ++i) {
        LSPCompletionItem item;
        item.label = QStringLiteral("i%1").arg(i);
        items.append(item);
    }
    // The count covers the 12 items, but the labels stop after the eighth, i7.
    EXPECT_EQ(Probes::completeLine(items), QStringLiteral("[lsp-complete] 12 件: i0, i1, i2, i3, i4, i5, i6, i7"));
    // Places are printed counting from one, after the bare file name: {11, 4} in /p/a.ts reads
    // a.ts:12:5.
    EXPECT_EQ(Probes::definitionLine({{"file:///p/a.ts", {{11, 4}, {11, 5}}}, {"file:///p/b.ts", {{0, 0}, {0, 1}}}}),
              QStringLiteral(R"([lsp-definition] ["a.ts:12:5", "b.ts:1:1"])"));
    EXPECT_EQ(Probes::definitionLine({}), QStringLiteral("[lsp-definition] []"));
    EXPECT_EQ(Probes::hoverLine(QString(300, u'h')), QStringLiteral("[lsp-hover] ") + QString(120, u'h'));
    EXPECT_EQ(Probes::hoverLine(std::nullopt), QStringLiteral("[lsp-hover] -"));
    EXPECT_EQ(Probes::symbolKindName(SymbolKind::EnumMember), QStringLiteral("enumMember"));
    EXPECT_EQ(Probes::printedError(LanguageServers::QueryError{}), QStringLiteral("noServer"));
    EXPECT_EQ(Probes::printedError(LanguageServers::QueryError::server("x")), QStringLiteral(R"(server("x"))"));
}

TEST(LanguageServerProbes, StatusAndProbeLinesReachTheTraceLog)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    test::LanguageServerFolders folders;
    folders.standIn(QStringLiteral("hostile-lsp"));
    LanguageAddonRegistry::replace({{{"hostile", "H", {"hst"}, std::nullopt, std::nullopt}},
                                    {test::executableSpec("hostile", "hostile", "hostile-lsp", {"ask-client"})}});
    LanguageServers servers(folders.path());
    const QString path = QStringLiteral("/tmp/doc.hst");
    servers.didOpen(path, QStringLiteral("x"), DocumentLanguage::detect(path));
    // The status line quotes published diagnostics, so both entries have to be in before it is
    // printed.
    ASSERT_TRUE(spinUntil([&] { return servers.diagnostics().size() == 2; }));
    const std::optional<QString> log = TraceLog::logPath();
    ASSERT_TRUE(log);
    // Drops what was logged so far, because the count of status lines below covers the whole file.
    QFile::remove(*log);

    Probes::lspStatus(servers);
    Probes::lspProbe(servers, [&] { return std::optional<QString>(path); }, std::nullopt);
    // Without a path no completion is asked for and nothing is logged, which the last check of
    // this test relies on.
    Probes::lspComplete(servers, [] { return std::optional<QString>(); }, std::nullopt);
    clock.advance(1000);
    clock.advance(4000);
    // The stand-in never answers the rename: it ends at its limit. Symbols and formatting
    // are refused before sending.
    ASSERT_TRUE(spinUntil([&] {
        // Opened anew at each try: the log was removed above and may not exist until a probe
        // writes to it.
        QFile file(*log);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("参照");
    }));
    clock.advance(30000);
    ASSERT_TRUE(spinUntil([&] {
        QFile file(*log);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("整形");
    }));
    QFile file(*log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_EQ(text.count(u"[lsp] states=[\"hostile\": ready(\"hostile\")] diagnostics="), 8) << text.toStdString();
    EXPECT_TRUE(text.contains(u"\"a b.c: 4件 L1 e / L1 w\"")) << text.toStdString();
    EXPECT_TRUE(text.contains(u"[lsp-probe] 記号 0: []")) << text.toStdString();
    EXPECT_TRUE(text.contains(u"[lsp-probe] 参照 0: []")) << text.toStdString();
    EXPECT_TRUE(text.contains(u"[lsp-probe] 名前の変更 失敗 timedOut")) << text.toStdString();
    EXPECT_TRUE(text.contains(u"[lsp-probe] 整形 失敗 notSupported(\"整形\")")) << text.toStdString();
    EXPECT_FALSE(text.contains(u"[lsp-complete]"));
}

} // namespace LanguageServerProbesTests

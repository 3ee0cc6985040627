// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/editor/EmmetScriptHost.h"

#include "support/BuildPaths.h"
#include "support/PeerProcess.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace EmmetScriptHostTests {

using wexly::EmmetEngine;
using wexly::EmmetScriptHost;

QString pinnedLibrary()
{
    return wexly::build::testData("/../third_party/emmet/node_modules/emmet/dist/emmet.cjs");
}

const EmmetEngine::Syntax html{QStringLiteral("markup"), QStringLiteral("html")};

TEST(EmmetScriptHost, ExpandsFromTheResourcesWithFieldsInTextOrder)
{
    EmmetEngine engine;
    // What is checked is the output: a busy machine must not run a call out of its time.
    auto host = std::make_shared<EmmetScriptHost>(EmmetScriptHost::resourcePath, 30000);
    engine.setScript(host);
    const auto list = engine.expand(QStringLiteral("ul>li*3"), html, QStringLiteral("\t"), QStringLiteral("  "));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->text, QStringLiteral("<ul>\n  \t<li></li>\n  \t<li></li>\n  \t<li></li>\n  </ul>"));
    ASSERT_EQ(list->fields.size(), 3);
    EXPECT_EQ(list->cursor, list->fields[0].location);
    EXPECT_LT(list->fields[0].location, list->fields[1].location);
    EXPECT_EQ(list->text.mid(list->fields[0].location - 4, 4), QStringLiteral("<li>"));

    const auto link = engine.expand(QStringLiteral("a"), html, QStringLiteral("\t"), {});
    ASSERT_TRUE(link);
    EXPECT_EQ(link->text, QStringLiteral("<a href=\"\"></a>"));
    EXPECT_EQ(link->fields, (QList<EmmetEngine::Range>{{9, 0}, {11, 0}}));

    const EmmetEngine::Syntax css{QStringLiteral("stylesheet"), QStringLiteral("css")};
    const auto margin = engine.expand(QStringLiteral("m10"), css, QStringLiteral("    "), {});
    ASSERT_TRUE(margin);
    EXPECT_EQ(margin->text, QStringLiteral("margin: 10px;"));

    // Rejected syntax gives nothing.
    EXPECT_EQ(engine.expand(QStringLiteral("ul>>>(li"), html, QStringLiteral("\t"), {}), std::nullopt);

    const auto found = engine.extract(QStringLiteral("  <p>ul>li*2"), 12, html);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->abbreviation, QStringLiteral("ul>li*2"));
    EXPECT_EQ(found->range, (EmmetEngine::Range{5, 7}));
    EXPECT_EQ(engine.extract(QStringLiteral("  "), 2, html), std::nullopt);
}

TEST(EmmetScriptHost, AMissingLibraryAnswersNothingAndIsLookedForAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("emmet.js"));
    EmmetScriptHost host(path);
    EXPECT_EQ(host.expand(QStringLiteral("p"), html.type, html.syntax, QStringLiteral("\t")), std::nullopt);
    EXPECT_EQ(host.extract(QStringLiteral("p"), 1, html.type), std::nullopt);
    EXPECT_EQ(host.lookups(), 2);
    ASSERT_TRUE(QFile::copy(pinnedLibrary(), path));
    EXPECT_EQ(host.expand(QStringLiteral("p"), html.type, html.syntax, QStringLiteral("\t")),
              QStringLiteral("<p>") + EmmetEngine::fieldStart + QStringLiteral("1:") + EmmetEngine::fieldEnd + QStringLiteral("</p>"));
    EXPECT_EQ(host.lookups(), 3);
}

// Calls made while a fresh engine replaces an interrupted one answer nothing; then they answer.
std::optional<QString> onceBack(EmmetScriptHost& host, const QString& abbreviation)
{
    for (int tries = 0; tries < 400; ++tries) {
        if (auto text = host.expand(abbreviation, html.type, html.syntax, QStringLiteral("\t")))
            return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return std::nullopt;
}

TEST(EmmetScriptHost, AHugeRepeatRunsOutOfTimeAndTheEngineStaysUsable)
{
    EmmetScriptHost host;
    // Loads before the call, so the budget is the expansion's alone.
    ASSERT_TRUE(host.expand(QStringLiteral("p"), html.type, html.syntax, QStringLiteral("\t")));
    EXPECT_EQ(host.expand(QStringLiteral("li*100000"), html.type, html.syntax, QStringLiteral("\t")), std::nullopt);
    EXPECT_EQ(host.interruptions(), 1);
    const auto after = onceBack(host, QStringLiteral("b"));
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->startsWith(QStringLiteral("<b>")));
    EXPECT_EQ(host.interruptions(), 1);
    // The interrupted engine is not used again: a fresh one read the library for that call.
    EXPECT_EQ(host.lookups(), 2);
    // A long line with many "<" is bounded the same way, and answers or not without harm.
    const QString line = QString(QStringLiteral("<a ")).repeated(300000) + QStringLiteral("ul>li");
    (void)host.extract(line, line.size(), html.type);
    EXPECT_TRUE(onceBack(host, QStringLiteral("i")));
}

// The same pinned library under node with the same field function gives the same raw text.
TEST(EmmetScriptHost, ExpandsAsTheLibraryDoesUnderNode)
{
    const QList<QStringList> abbreviations = {
        {"ul>li*3", "markup", "html"}, {"div.a#b", "markup", "html"}, {"a", "markup", "html"}, {"p", "markup", "html"},
        {"!", "markup", "html"}, {"table>tr*2>td*2", "markup", "html"}, {"ul>li.item$*3", "markup", "html"},
        {"h$*3", "markup", "html"}, {"div>p+p", "markup", "html"}, {"a:link", "markup", "html"},
        {"input:email", "markup", "html"}, {"img", "markup", "html"}, {"form:post", "markup", "html"},
        {"(header>nav)+main+footer", "markup", "html"}, {"ul>li{item $}*2", "markup", "html"},
        {"div[title=x]", "markup", "html"}, {"span.a.b", "markup", "html"}, {"select>option*2", "markup", "html"},
        {"em>.x", "markup", "html"}, {"ul>.x", "markup", "html"}, {"table>.row>.cell", "markup", "html"},
        {"li.item$$@3*2", "markup", "html"}, {"link:css", "markup", "html"},
        {"div.a", "markup", "jsx"}, {"label[for=x]", "markup", "jsx"}, {"ul>li*2", "markup", "jsx"},
        {"img", "markup", "jsx"}, {"m10", "stylesheet", "css"}, {"p10-20", "stylesheet", "css"},
        {"w100p", "stylesheet", "css"}, {"bd1-s#f00", "stylesheet", "css"}, {"pos:a", "stylesheet", "css"},
        {"d:f", "stylesheet", "css"}, {"fz12", "stylesheet", "css"}, {"c#fff", "stylesheet", "css"},
        {"trs", "stylesheet", "css"}, {"m10", "stylesheet", "scss"}, {"bgc", "stylesheet", "scss"},
        {"m10", "stylesheet", "less"}, {"p", "stylesheet", "less"},
    };
    ASSERT_EQ(abbreviations.size(), 40);
    QJsonArray input;
    for (const QStringList& a : abbreviations)
        input.append(QJsonArray::fromStringList(a));
    const QString script = QStringLiteral(
        "const emmet = require(process.argv[1]);"
        "function field(index, placeholder) { return '\\u0000' + index + ':' + (placeholder || '') + '\\u0001'; }"
        "const list = JSON.parse(require('fs').readFileSync(0, 'utf8'));"
        "process.stdout.write(JSON.stringify(list.map(([abbr, type, syntax]) => emmet.default(abbr, { type, syntax,"
        " options: { 'output.field': field, 'output.indent': '\\t', 'output.newline': '\\n' } }))));");
    const auto node = wexly::test::runPeer(QStringLiteral("node"), {QStringLiteral("-e"), script, pinnedLibrary()},
                                           QJsonDocument(input).toJson());
    ASSERT_TRUE(node.ok) << node.failure.toStdString();
    const QJsonArray expected = QJsonDocument::fromJson(node.out).array();
    ASSERT_EQ(expected.size(), abbreviations.size());
    // What is compared is the output: a busy machine must not run a call out of its time.
    EmmetScriptHost host(EmmetScriptHost::resourcePath, 30000);
    // The second pass, backwards, meets every syntax's cache as the other calls left it.
    for (qsizetype n = 0; n < 2 * abbreviations.size(); ++n) {
        const qsizetype i = n < abbreviations.size() ? n : 2 * abbreviations.size() - 1 - n;
        const QStringList& a = abbreviations[i];
        const auto ours = host.expand(a[0], a[1], a[2], QStringLiteral("\t"));
        ASSERT_TRUE(ours) << a.join(' ').toStdString();
        EXPECT_EQ(*ours, expected[i].toString()) << a.join(' ').toStdString();
        EXPECT_EQ(EmmetEngine::resolveFields(*ours, {}), EmmetEngine::resolveFields(expected[i].toString(), {}));
    }
}

// The application closes its host whenever it quits, also while the library is still being
// read and prepared; closing at any of those moments must end the thread cleanly.
TEST(EmmetScriptHost, ClosingWhileTheLibraryLoadsEndsCleanly)
{
    for (int delay = 0; delay < 30; ++delay) {
        auto host = std::make_unique<EmmetScriptHost>();
        host->prepare();
        std::this_thread::sleep_for(std::chrono::microseconds(delay * 2333));
        host.reset();
    }
}

} // namespace EmmetScriptHostTests


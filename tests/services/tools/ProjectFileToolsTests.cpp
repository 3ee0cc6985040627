// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardTestSupport.h"
#include "services/project/ProjectTestSupport.h"
#include "services/tools/BoardTools.h"
#include "services/tools/FakeToolHost.h"
#include "services/tools/FileEditTools.h"
#include "support/LinkSwap.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QThread>
#include <QtCore/QTimer>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace project_file_tools_tests {

using namespace wexly;

namespace {

JSONValue json(const QString& text) { return *JSONValue::parse(QByteArrayView(text.toUtf8())); }

QByteArray numberedLines(int count, const char* end = "\n")
{
    QByteArray out;
    for (int i = 1; i <= count; ++i)
        out += "line " + QByteArray::number(i) + (i < count ? end : "");
    return out;
}

struct Project {
    test::TempTree tree;
    test::FakeToolHost host;
    Project()
    {
        host.root = tree.root();
        host.value = test::makeBoard();
    }
    BoardTools::Outcome tool(const char* name, const QString& input)
    {
        return BoardTools::execute(QString::fromLatin1(name), json(input), host, Author::human(QStringLiteral("人")));
    }
};

TEST(ReadFile, refusalsAndExcerpts)
{
    Project p;
    p.tree.write(QStringLiteral("big.txt"), numberedLines(1000));
    p.tree.write(QStringLiteral("five.txt"), numberedLines(5000));
    p.tree.write(QStringLiteral("twelve.txt"), numberedLines(12));
    p.tree.write(QStringLiteral("crlf.txt"), numberedLines(3, "\r\n"));
    p.tree.write(QStringLiteral("empty.txt"), "");
    p.tree.write(QStringLiteral("trailing.txt"), "a\n");
    p.tree.write(QStringLiteral(".env"), "KEY=1");
    p.tree.write(QStringLiteral(".tessary/notes.txt"), "inside");
    p.tree.write(QStringLiteral("bad.bin"), "\xff\xfe");
    p.tree.write(QStringLiteral("secret/plan.txt"), "x");
    p.tree.fifo(QStringLiteral("pipe"));
    p.tree.mkdir(QStringLiteral("folder"));
    QTemporaryDir outside;
    p.tree.link(QStringLiteral("out.txt"), outside.path() + QStringLiteral("/x.txt"));
    p.host.patterns = {QStringLiteral("secret/")};
    const struct {
        QString input;
        bool isError;
        QString result;
        QString row;
    } cases[] = {
        {"{}", true, "path が不正です", ""},
        {"{\"path\": \"a/../b\"}", true, "path が不正です", ""},
        {"{\"path\": \"notes..txt\"}", true, "path が不正です", ""},
        {"{\"path\": \"secret/plan.txt\"}", true, "このパスは AI から除外されています: secret/plan.txt", ""},
        {"{\"path\": \".env\"}", true, ".env はプロジェクトの外を指しています（シンボリックリンク）。読み書きできません", ""},
        {"{\"path\": \"out.txt\"}", true, "out.txt はプロジェクトの外を指しています（シンボリックリンク）。読み書きできません", ""},
        {"{\"path\": \"pipe\"}", true, "読めません: pipe", ""},
        {"{\"path\": \"folder\"}", true, "読めません: folder", ""},
        {"{\"path\": \"bad.bin\"}", true, "読めません: bad.bin", ""},
        {"{\"path\": \"missing.txt\"}", true, "読めません: missing.txt", ""},
        {"{\"path\": \".tessary/notes.txt\"}", false, "1│inside", ".tessary/notes.txt を読む"},
        {"{\"path\": \"twelve.txt\"}", false, " 1│line 1", "twelve.txt を読む"},
        {"{\"path\": \"empty.txt\"}", false, "1│", "empty.txt を読む"},
        {"{\"path\": \"trailing.txt\"}", false, "1│a\n2│", "trailing.txt を読む"},
        {"{\"path\": \"crlf.txt\"}", false, "1│line 1\n2│line 2\n3│line 3", "crlf.txt を読む"},
        {"{\"path\": \"big.txt\", \"from_line\": 390}", false, "390│line 390", "big.txt の 390〜789 行を読む"},
        {"{\"path\": \"five.txt\", \"from_line\": 10, \"to_line\": 3000}", false, "  10│line 10",
         "five.txt の 10〜2009 行を読む"},
        {"{\"path\": \"twelve.txt\", \"from_line\": 99}", false, "12│line 12", "twelve.txt の 12〜12 行を読む"},
        {"{\"path\": \"twelve.txt\", \"from_line\": -4, \"max_lines\": 0}", false, "1│line 1", "twelve.txt の 1〜1 行を読む"},
        {"{\"path\": \"twelve.txt\", \"from_line\": 1e300, \"max_lines\": \"2\"}", false, "1│line 1\n2│line 2",
         "twelve.txt の 1〜2 行を読む"},
        {"{\"path\": \"twelve.txt\", \"outline\": true}", false, "twelve.txt（12 行）の記号:\n（記号が見つからない。from_line / to_line で読む）",
         "twelve.txt の見出しを読む"},
    };
    for (const auto& c : cases) {
        const BoardTools::Outcome outcome = p.tool("read_file", c.input);
        EXPECT_EQ(outcome.isError, c.isError) << c.input.toStdString();
        EXPECT_TRUE(outcome.result.startsWith(c.result)) << c.input.toStdString() << ": " << outcome.result.left(80).toStdString();
        if (c.isError) {
            EXPECT_TRUE(outcome.actions.isEmpty());
            continue;
        }
        ASSERT_EQ(outcome.actions.size(), 1);
        EXPECT_EQ(outcome.actions[0].text, c.row);
        EXPECT_EQ(outcome.actions[0].kind, ActionRow::Kind::read);
    }
    EXPECT_TRUE(p.tool("read_file", "{\"path\": \"big.txt\", \"from_line\": 390}")
                    .result.endsWith(QStringLiteral("789│line 789\n…（1000 行中 390〜789 行。続きは from_line で）")));
    EXPECT_FALSE(p.tool("read_file", "{\"path\": \"twelve.txt\"}").result.contains(QStringLiteral("…（")));

    // The editor's unsaved text, under the path exactly as written.
    p.host.unsaved.insert(QStringLiteral("twelve.txt"), QStringLiteral("edited"));
    EXPECT_EQ(p.tool("read_file", "{\"path\": \"twelve.txt\"}").result,
              QStringLiteral("1│edited\n（エディタの未保存の変更を含む。ディスク上のファイルとは異なる）"));
    EXPECT_TRUE(p.tool("read_file", "{\"path\": \"./twelve.txt\"}").result.startsWith(QStringLiteral(" 1│line 1")));
}

TEST(ReadFile, aHugeFileIsReadUpToTheLimitAndSaysWhere)
{
    Project p;
    QByteArray line(1023, 'x');
    line += '\n';
    QByteArray body;
    body.reserve(17 * 1024 * 1024);
    while (body.size() < 17 * 1024 * 1024)
        body += line;
    p.tree.write(QStringLiteral("huge.txt"), body);
    const BoardTools::Outcome outcome = p.tool("read_file", "{\"path\": \"huge.txt\", \"from_line\": 16383}");
    EXPECT_FALSE(outcome.isError);
    EXPECT_TRUE(outcome.result.contains(QStringLiteral("先頭 16 MiB の 16384 行だけ読めます。16383〜16384 行。"))) << outcome.result.right(200).toStdString();
}

TEST(SearchTools, queriesAndPatterns)
{
    Project p;
    p.tree.write(QStringLiteral("src/a.cpp"), "int needle = 1;\n");
    p.tree.write(QStringLiteral("docs/guide.md"), "intro\n# Thing list\n");
    const struct {
        const char* name;
        QString input;
        bool isError;
        QString result;
        QString row;
    } cases[] = {
        {"search_text", "{\"query\": \"\"}", true, "query が空です", ""},
        {"search_text", "{\"query\": 3}", true, "query が空です", ""},
        {"search_text", "{\"query\": \"needle\"}", false, "1 ファイル\nsrc/a.cpp\n  1: int needle = 1;", "「needle」を探す"},
        {"search_text", "{\"query\": \"(\", \"regex\": true}", false, "検索語が不正です", "「(」を探す"},
        {"search_text", "{\"query\": \"(\", \"regex\": \"true\"}", false, "見つかりません: (", "「(」を探す"},
        {"find_symbols", "{}", true, "query が空です", ""},
        {"find_symbols", "{\"query\": \"thing\"}", false, "docs/guide.md:2 heading Thing list", "名前「thing」を探す"},
    };
    for (const auto& c : cases) {
        const BoardTools::Outcome outcome = p.tool(c.name, c.input);
        EXPECT_EQ(outcome.isError, c.isError) << c.input.toStdString();
        EXPECT_TRUE(outcome.result.startsWith(c.result)) << c.input.toStdString() << ": " << outcome.result.toStdString();
        if (!c.isError) {
            EXPECT_EQ(outcome.actions.value(0).text, c.row);
        }
    }
    const QString longPattern = QStringLiteral("{\"query\": \"%1\"}").arg(QString(70000, QLatin1Char('a')));
    EXPECT_EQ(p.tool("search_text", longPattern).result, QStringLiteral("検索語が不正です"));
}

TEST(FileTools, theLoopRunsThemOnThePoolAndGetsTheOutcomeBackHere)
{
    Project p;
    p.tree.write(QStringLiteral("a.txt"), "hello");
    QObject receiver;
    std::optional<BoardTools::Outcome> got;
    Qt::HANDLE thread = nullptr;
    QEventLoop loop;
    BoardTools::executeFileTool(QStringLiteral("read_file"), json("{\"path\": \"a.txt\"}"), p.host, &receiver,
                                [&](BoardTools::Outcome outcome) {
                                    got = outcome;
                                    thread = QThread::currentThreadId();
                                    loop.quit();
                                });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->result, QStringLiteral("1│hello"));
    EXPECT_EQ(thread, QThread::currentThreadId());
}

TEST(ListFiles, walksWithoutHiddenExcludedOrLinkedFolders)
{
    Project p;
    p.tree.write(QStringLiteral("README.md"), "x");
    p.tree.write(QStringLiteral("src/main.cpp"), "x");
    p.tree.write(QStringLiteral("node_modules/pkg/index.js"), "x");
    p.tree.write(QStringLiteral("DerivedData/x.o"), "x");
    p.tree.write(QStringLiteral(".hidden/a.txt"), "x");
    p.tree.write(QStringLiteral(".gitignore"), "x");
    p.tree.write(QStringLiteral("keys/id_rsa"), "x");
    p.tree.write(QStringLiteral("keys/server.pem"), "x");
    p.tree.write(QStringLiteral("build/out.txt"), "x");
    p.tree.write(QStringLiteral("build/keep.md"), "x");
    p.tree.mkdir(QStringLiteral("empty"));
    QTemporaryDir outside;
    QFile(outside.path() + QStringLiteral("/far.txt")).open(QIODevice::WriteOnly);
    p.tree.link(QStringLiteral("linked"), outside.path());
    p.host.patterns = {QStringLiteral("build/out.txt")};
    BoardTools::Outcome outcome = p.tool("list_files", "{}");
    QStringList listed = outcome.result.split(QLatin1Char('\n'));
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"README.md", "build/keep.md", "src/main.cpp"}));
    EXPECT_EQ(outcome.actions.value(0).text, QStringLiteral("ファイルの一覧を見る（3 件）"));
    outcome = p.tool("list_files", "{\"query\": \"README\"}");
    EXPECT_EQ(outcome.result, QStringLiteral("README.md"));
    EXPECT_EQ(outcome.actions.value(0).text, QStringLiteral("名前に「README」を含むファイルを探す（1 件）"));
    outcome = p.tool("list_files", "{\"query\": \"zzz\"}");
    EXPECT_FALSE(outcome.isError);
    EXPECT_EQ(outcome.result, QStringLiteral("名前に「zzz」を含むファイルはありません。中身の言葉で探すなら search_text"));
    EXPECT_EQ(outcome.actions.value(0).text, QStringLiteral("名前に「zzz」を含むファイルを探す（0 件）"));

    for (int i = 0; i < 1000; ++i)
        p.tree.write(QStringLiteral("many/f%1.txt").arg(i), "x");
    outcome = p.tool("list_files", "{}");
    EXPECT_EQ(outcome.result.split(QLatin1Char('\n')).size(), 300);
    EXPECT_EQ(outcome.actions.value(0).text, QStringLiteral("ファイルの一覧を見る（300 件）"));
}

TEST(FileEditTools, pathsAndProposals)
{
    const struct {
        const char* path;
        std::optional<QString> normal;
    } paths[] = {{"  ./docs/a.md", QStringLiteral("docs/a.md")}, {"  ./docs/./a.md", std::nullopt},
                 {"./src//app.js", QStringLiteral("src/app.js")}, {"a/", QStringLiteral("a")}, {"", std::nullopt},
                 {"/etc/x", std::nullopt}, {"~/x", std::nullopt}, {"a/../b", std::nullopt}, {"./", std::nullopt}};
    for (const auto& c : paths)
        EXPECT_EQ(FileEditTools::normalized(QString::fromUtf8(c.path)), c.normal) << c.path;

    Project p;
    p.tree.write(QStringLiteral("a.txt"), "one two two\n");
    p.tree.write(QStringLiteral("bad.bin"), "\xff");
    const QSet<QString> none;
    const QSet<QString> read{QStringLiteral("a.txt")};
    const struct {
        const char* name;
        QString input;
        QSet<QString> reads;
        QString refusal; // empty: accepted
        QString after;
    } cases[] = {
        {"write_file", "{\"path\": 3, \"content\": \"x\"}", none, "path が不正です（プロジェクトからの相対パスで）", ""},
        {"write_file", "{\"path\": \".git/config\", \"content\": \"x\"}", none, ".git/config は書けない場所です", ""},
        {"write_file", "{\"path\": \".tessary\", \"content\": \"x\"}", none, ".tessary は書けない場所です", ""},
        {"write_file", "{\"path\": \"sub/.git/x\", \"content\": \"x\"}", none, "sub/.git/x  は AI から除外されているため書き込めません", ""},
        {"write_file", "{\"path\": \"keys/server.pem\", \"content\": \"x\"}", none, "keys/server.pem  は AI から除外されているため書き込めません", ""},
        {"write_file", "{\"path\": \".gitignore\", \"content\": \"x\"}", none, "", "x"},
        {"write_file", "{\"path\": \"n.txt\"}", none, "content がありません", ""},
        {"write_file", "{\"path\": \"a.txt\", \"content\": \"x\"}", none,
         "a.txt はすでにあります。書き直す前に read_file で今の中身を読んでください（一部だけ直すなら edit_file）", ""},
        {"write_file", "{\"path\": \"./a.txt\", \"content\": \"one two two\\n\"}", read, "a.txt の中身は変わりません", ""},
        {"write_file", "{\"path\": \"a.txt\", \"content\": \"new\"}", read, "", "new"},
        {"edit_file", "{\"path\": \"n.txt\", \"old_string\": \"a\"}", none, "n.txt がありません。新しく作るなら write_file を使ってください", ""},
        {"edit_file", "{\"path\": \"a.txt\", \"old_string\": \"\"}", none, "old_string が空です", ""},
        {"edit_file", "{\"path\": \"a.txt\", \"old_string\": \"one\", \"new_string\": \"one\"}", none, "old_string と new_string が同じです", ""},
        {"edit_file", "{\"path\": \"a.txt\", \"old_string\": \"three\", \"new_string\": \"x\"}", none,
         "a.txt に old_string が見つかりません。read_file で今の中身を読み、空白や字下げも含めてそのまま書いてください", ""},
        {"edit_file", "{\"path\": \"a.txt\", \"old_string\": \"two\", \"new_string\": \"2\"}", none,
         "a.txt に old_string が 2 か所あります。前後の行も含めて一か所に決まるようにするか、すべてなら replace_all: true にしてください", ""},
        {"edit_file", "{\"path\": \"a.txt\", \"old_string\": \"two\", \"new_string\": \"2\", \"replace_all\": \"yes\"}", none,
         "a.txt に old_string が 2 か所あります。前後の行も含めて一か所に決まるようにするか、すべてなら replace_all: true にしてください", ""},
        {"edit_file", "{\"path\": \"a.txt\", \"old_string\": \"two\", \"new_string\": \"2\", \"replace_all\": true}", none, "", "one 2 2\n"},
        {"edit_file", "{\"path\": \"a.txt\", \"old_string\": \"one \"}", none, "", "two two\n"},
        {"edit_file", "{\"path\": \"bad.bin\", \"old_string\": \"x\", \"new_string\": \"y\"}", none,
         "bad.bin に old_string が見つかりません。read_file で今の中身を読み、空白や字下げも含めてそのまま書いてください", ""},
        {"delete_file", "{\"path\": \"a.txt\"}", none, "未知の道具: delete_file", ""},
    };
    for (const auto& c : cases) {
        const Expected<FileChange, FileEditTools::ProposalError> proposal =
            FileEditTools::propose(QString::fromLatin1(c.name), json(c.input), p.host, c.reads);
        if (!c.refusal.isEmpty()) {
            ASSERT_FALSE(proposal) << c.input.toStdString();
            EXPECT_EQ(proposal.error().text, c.refusal);
            continue;
        }
        ASSERT_TRUE(proposal) << c.input.toStdString() << ": " << proposal.error().text.toStdString();
        EXPECT_EQ(proposal->after, c.after);
    }
    // Unsaved editor text is what a proposal starts from.
    p.host.unsaved.insert(QStringLiteral("a.txt"), QStringLiteral("edited"));
    const auto edited = FileEditTools::propose(QStringLiteral("edit_file"),
                                               json("{\"path\": \"a.txt\", \"old_string\": \"edited\", \"new_string\": \"e\"}"),
                                               p.host, none);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->before, QStringLiteral("edited"));
    EXPECT_EQ(FileEditTools::resultText(*edited), QStringLiteral("a.txt を書き換えました（+1 \u22121 行）"));
    const auto created = FileEditTools::propose(QStringLiteral("write_file"),
                                                json("{\"path\": \"new/n.txt\", \"content\": \"a\\nb\\n\"}"), p.host, none);
    ASSERT_TRUE(created);
    EXPECT_FALSE(created->before);
    EXPECT_EQ(FileEditTools::resultText(*created), QStringLiteral("new/n.txt を作りました（2 行）"));
}

TEST(FileEditTools, largeAndOddFilesAreProposedOrRefusedWithoutWaiting)
{
    Project p;
    p.tree.write(QStringLiteral("crlf.txt"), "one\r\ntwo\r\n");
    p.tree.write(QStringLiteral("aaa.txt"), "aaaaa");
    p.tree.write(QStringLiteral("many.txt"), QByteArray(1 << 20, 'x'));
    ASSERT_EQ(::mkfifo(QFile::encodeName(p.tree.root() + QStringLiteral("/pipe")).constData(), 0600), 0);
    const QSet<QString> none;
    const auto propose = [&](const QString& input) {
        return FileEditTools::propose(QStringLiteral("edit_file"), json(input), p.host, none);
    };
    // Line ends stay as they are; occurrences never overlap.
    const auto crlf = propose(QStringLiteral(R"({"path":"crlf.txt","old_string":"two\r\n","new_string":"2\r\n"})"));
    ASSERT_TRUE(crlf);
    EXPECT_EQ(crlf->after, QStringLiteral("one\r\n2\r\n"));
    const auto overlapping = propose(QStringLiteral(R"({"path":"aaa.txt","old_string":"aa","new_string":"b"})"));
    ASSERT_FALSE(overlapping);
    EXPECT_TRUE(overlapping.error().text.startsWith(QStringLiteral("aaa.txt に old_string が 2 か所あります")));
    // A FIFO reads as a file without text, at once.
    const auto fifo = propose(QStringLiteral(R"({"path":"pipe","old_string":"x","new_string":"y"})"));
    ASSERT_FALSE(fifo);
    EXPECT_TRUE(fifo.error().text.startsWith(QStringLiteral("pipe に old_string が見つかりません")));
    // A million one-letter occurrences, each to become 200 letters: past 256 MiB, refused.
    const QString longText(200, u'y');
    const auto huge = propose(QStringLiteral(R"({"path":"many.txt","old_string":"x","new_string":"%1","replace_all":true})").arg(longText));
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.error().text, QStringLiteral("many.txt は置き換えると 256 MiB を超えるため書き換えられません"));
    const auto fits = propose(QStringLiteral(R"({"path":"many.txt","old_string":"x","new_string":"yy","replace_all":true})"));
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->after.size(), 2 << 20);
}

// A second thread keeps exchanging the folder with a link out of the project while the tools
// read through it: whatever the interleaving, the outside text is never answered, and every
// answer is the inside text or one of the refusals.
TEST(FileTools, aFolderSwappedForALinkOutNeverLetsTheOutsideFileBeRead)
{
    Project p;
    test::TempTree outside;
    p.tree.write(QStringLiteral("docs/t.txt"), "inside text");
    outside.write(QStringLiteral("t.txt"), "outside text");
    p.tree.write(QStringLiteral("docs/h.md"), "# Inside heading\n");
    outside.write(QStringLiteral("h.md"), "# Outside heading\n");
    const QString refusedOutside = QStringLiteral("docs/t.txt はプロジェクトの外を指しています（シンボリックリンク）。読み書きできません");
    const QString unreadable = QStringLiteral("読めません: docs/t.txt");
    int inside = 0;
    {
        test::LinkSwap swap(p.tree.path(QStringLiteral("docs")), outside.root());
        ASSERT_TRUE(swap.ready());
        for (int i = 0; i < 5000; ++i) {
            const BoardTools::Outcome read = p.tool("read_file", QStringLiteral(R"({"path":"docs/t.txt"})"));
            ASSERT_FALSE(read.result.contains(QStringLiteral("outside"))) << i;
            if (read.isError)
                ASSERT_TRUE(read.result == refusedOutside || read.result == unreadable) << read.result.toStdString();
            else
                ASSERT_EQ(read.result, QStringLiteral("1│inside text")) << i;
            inside += read.isError ? 0 : 1;
            const std::optional<QString> current = FileEditTools::currentText(QStringLiteral("docs/t.txt"), p.host);
            ASSERT_TRUE(!current || *current == u"inside text") << current->toStdString();
            if (i % 5 == 0) {
                const BoardTools::Outcome symbols = p.tool("find_symbols", QStringLiteral(R"({"query":"heading"})"));
                ASSERT_FALSE(symbols.result.contains(QStringLiteral("Outside"))) << i;
            }
        }
        EXPECT_GT(swap.swaps(), 0);
    }
    EXPECT_GT(inside, 0);
    // A link that stays inside is read through; one that leads out is refused by what it opens.
    p.tree.link(QStringLiteral("alias.txt"), QStringLiteral("docs/t.txt"));
    p.tree.link(QStringLiteral("away.txt"), outside.path(QStringLiteral("t.txt")));
    EXPECT_EQ(p.tool("read_file", QStringLiteral(R"({"path":"alias.txt"})")).result, QStringLiteral("1│inside text"));
    EXPECT_EQ(p.tool("read_file", QStringLiteral(R"({"path":"away.txt"})")).result,
              QStringLiteral("away.txt はプロジェクトの外を指しています（シンボリックリンク）。読み書きできません"));
    EXPECT_EQ(FileEditTools::currentText(QStringLiteral("alias.txt"), p.host), QStringLiteral("inside text"));
    EXPECT_EQ(FileEditTools::currentText(QStringLiteral("away.txt"), p.host), std::nullopt);
}

} // namespace
} // namespace project_file_tools_tests

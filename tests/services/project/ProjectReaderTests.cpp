// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectTestSupport.h"

#include "domain/project/AIExclusionRules.h"
#include "services/project/ProjectReader.h"

#include <atomic>
#include <limits>
#include <thread>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace project_reader_tests {

using namespace wexly;
using namespace wexly::test;
using ProjectReader::Symbol;

namespace {

// Checks four ProjectReader calls against results written out by hand. read, outline and
// supportsOutline get strings held in memory, while files walks temporary folders built for each
// test. Tables of cases run in loops with EXPECT rather than ASSERT, so one failing row does not
// hide the rows after it. One further test starts eight threads together on the outline rules, and
// numberedLines and listed keep inputs and expected lists short.
constexpr qint64 most = std::numeric_limits<qint64>::max();
// Stepping one past either bound overflows a signed 64-bit integer, which is undefined behaviour,
// so line arithmetic has to clamp before it adds or subtracts.
constexpr qint64 least = std::numeric_limits<qint64>::min();

QString numberedLines(int count)
{
    // Breaks stand only between lines, so numberedLines(3) is "l1\nl2\nl3" and counts as 3 lines.
    // A closing break would add an empty last line, as the "x\n" row below shows with its total of
    // 2.
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(QStringLiteral("l%1").arg(i));
    return lines.join(u'\n');
}

TEST(ProjectReader, readGivesNumberedExcerpts)
{
    // An empty from or to means the caller gave no bound. total counts the lines of the whole
    // text, while first and last are the line numbers left after clamping.
    struct Case {
        QString text;
        std::optional<qint64> from;
        std::optional<qint64> to;
        qint64 maxLines;
        QString body;
        qint64 total;
        qint64 first;
        qint64 last;
    };
    const QString abc = QStringLiteral("a\nb\nc");
    const QList<Case> cases{
        {abc, {}, {}, 400, QStringLiteral("1│a\n2│b\n3│c"), 3, 1, 3},
        {numberedLines(20), 8, 12, 2000, QStringLiteral(" 8│l8\n 9│l9\n10│l10\n11│l11\n12│l12"), 20, 8, 12},
        {QString(), {}, {}, 400, QStringLiteral("1│"), 1, 1, 1},
        {QStringLiteral("x\n"), 2, {}, 400, QStringLiteral("2│"), 2, 2, 2},
        {numberedLines(10), 50, {}, 400, QStringLiteral("10│l10"), 10, 10, 10},
        {abc, 0, {}, 400, QStringLiteral("1│a\n2│b\n3│c"), 3, 1, 3},
        {abc, -7, 1, 400, QStringLiteral("1│a"), 3, 1, 1},
        {numberedLines(10), 5, 3, 400, QStringLiteral("5│l5"), 10, 5, 5},
        {numberedLines(10), 5, {}, 0, QStringLiteral("5│l5"), 10, 5, 5},
        {numberedLines(12), 9, {}, 2, QStringLiteral(" 9│l9\n10│l10"), 12, 9, 10},
        // A CR before a line feed belongs to the break; a lone CR does not end a line.
        {QStringLiteral("a\r\nb\r\n"), {}, {}, 400, QStringLiteral("1│a\n2│b\n3│"), 3, 1, 3},
        {QStringLiteral("a\rb\r"), {}, {}, 400, QStringLiteral("1│a\rb\r"), 1, 1, 1},
        // Extreme bounds stay within range.
        {abc, most, most, most, QStringLiteral("3│c"), 3, 3, 3},
        {abc, 2, least, most, QStringLiteral("2│b"), 3, 2, 2},
        {abc, least, {}, most, QStringLiteral("1│a\n2│b\n3│c"), 3, 1, 3},
    };
    for (const Case& c : cases) {
        const ProjectReader::Excerpt excerpt = ProjectReader::read(c.text, c.from, c.to, c.maxLines);
        EXPECT_EQ(excerpt.body, c.body) << qPrintable(c.body);
        EXPECT_EQ(excerpt.total, c.total) << qPrintable(c.body);
        EXPECT_EQ(excerpt.shownFirst, c.first) << qPrintable(c.body);
        EXPECT_EQ(excerpt.shownLast, c.last) << qPrintable(c.body);
    }
    const ProjectReader::Excerpt long1000 = ProjectReader::read(numberedLines(1000), 1, {}, 400);
    EXPECT_EQ(long1000.total, 1000);
    EXPECT_EQ(long1000.shownLast, 400);
    // The break right before "400" also pins the padding: three digits wide for the last line
    // shown, not four for the 1000 in the text.
    EXPECT_TRUE(long1000.body.endsWith(QStringLiteral("\n400│l400")));
    // However negative the line budget, one line is shown.
    const ProjectReader::Excerpt negative = ProjectReader::read(abc, 2, {}, least);
    EXPECT_EQ(negative.shownFirst, 2);
    EXPECT_EQ(negative.shownLast, 2);
    EXPECT_TRUE(negative.body.endsWith(QStringLiteral("2│b")));
}

TEST(ProjectReader, outlineSupportFollowsTheExtensionInAnyCase)
{
    for (const char* ext : {"swift", "SWIFT", "md", "Markdown", "tsx", "cjs", "kt", "gql", "proto", "sql"})
        EXPECT_TRUE(ProjectReader::supportsOutline(QString::fromLatin1(ext))) << ext;
    // The extension is expected without its dot, as FileEntry carries it, so ".ts" is refused. The
    // empty string is what a file such as Makefile has.
    for (const char* ext : {"txt", "c", "h", "", ".ts", "json"})
        EXPECT_FALSE(ProjectReader::supportsOutline(QString::fromLatin1(ext))) << ext;
}

TEST(ProjectReader, outlineRulesPerFamily)
{
    // Symbols are compared as a whole list, so a missing, extra or reordered symbol fails the row,
    // and an empty list demands that nothing is found.
    struct Case {
        const char* ext;
        QString text;
        QList<Symbol> symbols;
    };
    // Names are decoded as UTF-8 because some headings are Japanese or hold an emoji; Latin-1
    // would turn each of their bytes into a character of its own.
    auto s = [](const char* name, const char* kind, qint64 line) {
        return Symbol{QString::fromUtf8(name), QString::fromLatin1(kind), line};
    };
    const QList<Case> cases{
        {"swift", QStringLiteral("struct A {}\nfinal class B {\n  @MainActor public func run() {}\n}\nextension A.B {}"),
         {s("A", "type", 1), s("B", "type", 2), s("run", "func", 3), s("A.B", "type", 5)}},
        // The match, and so the line, begins at the attribute.
        {"swift", QStringLiteral("@MainActor\nfinal class C {}"), {s("C", "type", 1)}},
        {"ts", QStringLiteral("export default async function main() {}\nconst add = (a, b) => a + b\nexport interface Props {"),
         {s("main", "func", 1), s("add", "func", 2), s("Props", "type", 3)}},
        {"go", QStringLiteral("func (s *Server) Start() {\n  type inner int\n"), {s("Start", "func", 1)}},
        {"sql", QStringLiteral("CREATE TABLE IF NOT EXISTS `users` (\ncreate view public.v as"),
         {s("users", "table", 1), s("public.v", "table", 2)}},
        {"md", QStringLiteral("# Title  \n\n#### Deep\n## Part 2"), {s("Title", "heading", 1), s("Part 2", "heading", 4)}},
        {"py", QStringLiteral("class A:\n    def f(self):\n        pass"), {s("A", "type", 1), s("f", "func", 2)}},
        {"kt", QStringLiteral("data class User("), {s("User", "type", 1)}},
        {"java", QStringLiteral("public void run() {"), {}},
        {"rb", QStringLiteral("class lower\nclass Upper\n  def ok?\n"), {s("Upper", "type", 2), s("ok?", "func", 3)}},
        {"txt", QStringLiteral("class A {}"), {}},
        {"ts", QString(), {}},
        // CR LF ends count as one line each, and "$" stops before the pair.
        {"md", QStringLiteral("# Title  \r\n\r\n## Next\r\n"), {s("Title", "heading", 1), s("Next", "heading", 3)}},
        {"py", QStringLiteral("class Win:\r\n    def run(self):\r\n"), {s("Win", "type", 1), s("run", "func", 2)}},
        // A lone CR ends a line for the anchors but not for the line count.
        {"md", QStringLiteral("# One\r# Two\n## Three"), {s("One", "heading", 1), s("Two", "heading", 1), s("Three", "heading", 2)}},
        // A match may run over lines through "\s", as the dialect allows.
        {"py", QStringLiteral("class\n  Split:"), {s("Split", "type", 1)}},
        {"md", QStringLiteral("# 日本語の見出し\n## 🙂 emoji"), {s("日本語の見出し", "heading", 1), s("🙂 emoji", "heading", 2)}},
    };
    // The text is printed beside the extension because several rows share one extension.
    for (const Case& c : cases)
        EXPECT_EQ(ProjectReader::outline(c.text, QString::fromLatin1(c.ext)), c.symbols) << c.ext << ": " << qPrintable(c.text);
}

TEST(ProjectReader, outlineRulesAreSafeUnderConcurrentFirstUse)
{
    // Each test runs in a process of its own, so this is the first use of the rules.
    const QString text = QStringLiteral("struct A {}\nfinal class B {\n  func run() {}\n}");
    const QList<Symbol> expected{{QStringLiteral("A"), QStringLiteral("type"), 1},
                                 {QStringLiteral("B"), QStringLiteral("type"), 2},
                                 {QStringLiteral("run"), QStringLiteral("func"), 3}};
    // Holds the threads back until all eight exist, so that their first calls overlap. Without it
    // an early thread could finish building the rules before the others start.
    std::atomic<bool> go{false};
    // Threads only count mismatches here; the single expectation runs on the test's own thread
    // after the joins.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        // Capturing by reference is sound because every thread is joined before these locals go
        // out of scope, and text and expected are only read.
        threads.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            for (int n = 0; n < 50; ++n) {
                if (ProjectReader::outline(text, QStringLiteral("swift")) != expected || !ProjectReader::supportsOutline(QStringLiteral("md")))
                    ++wrong;
            }
        });
    }
    go = true;
    // Destroying a thread that is still joinable ends the process, and the count is final only
    // after the last join.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Flattens each entry to "path|ext|size", so one list comparison covers order and all three
// fields, and a failure prints readably. A file without an extension gives "Makefile||2".
QStringList listed(const QList<ProjectReader::FileEntry>& entries)
{
    QStringList list;
    for (const ProjectReader::FileEntry& entry : entries)
        list.append(entry.path + u'|' + entry.ext + u'|' + QString::number(entry.size));
    return list;
}

TEST(ProjectReader, filesWalkWithoutHiddenOrExcludedItems)
{
    TempTree tree;
    tree.write(QStringLiteral("src/a.ts"), "abc");
    // The path keeps its case while the extension is lowered to "md".
    tree.write(QStringLiteral("README.MD"), "r");
    tree.write(QStringLiteral("Makefile"), "mk");
    tree.write(QStringLiteral(".env"), "x");
    tree.write(QStringLiteral("node_modules/x/index.js"), "x");
    tree.write(QStringLiteral(".git/config"), "x");
    // Lies one level down, so the skipping has to work below the root as well; it holds even when
    // the caller passes no patterns.
    tree.write(QStringLiteral("pkg/xcuserdata/u.plist"), "x");
    // Only the last suffix counts: the extension is "gz", not "tar.gz".
    tree.write(QStringLiteral("archive.tar.gz"), "12345");
    tree.mkdir(QStringLiteral("empty"));
    EXPECT_EQ(listed(ProjectReader::files(tree.root(), {}, 20000)),
              (QStringList{QStringLiteral("Makefile||2"), QStringLiteral("README.MD|md|1"),
                           QStringLiteral("archive.tar.gz|gz|5"), QStringLiteral("src/a.ts|ts|3")}));
    // A pattern that names a folder removes the files beneath it too.
    EXPECT_EQ(listed(ProjectReader::files(tree.root(), {QStringLiteral("src")}, 20000)),
              (QStringList{QStringLiteral("Makefile||2"), QStringLiteral("README.MD|md|1"), QStringLiteral("archive.tar.gz|gz|5")}));
    EXPECT_EQ(listed(ProjectReader::files(tree.root(), AIExclusion::builtIn() + QStringList{QStringLiteral("*.gz")}, 20000)),
              (QStringList{QStringLiteral("Makefile||2"), QStringLiteral("README.MD|md|1"), QStringLiteral("src/a.ts|ts|3")}));
    // A limit of 0 gives nothing, unlike read, which shows one line even for a budget of 0.
    EXPECT_TRUE(ProjectReader::files(tree.root(), {}, 0).isEmpty());
    // The limit keeps the first entries in listing order, where capitals sort before small
    // letters.
    EXPECT_EQ(listed(ProjectReader::files(tree.root(), {}, 2)),
              (QStringList{QStringLiteral("Makefile||2"), QStringLiteral("README.MD|md|1")}));
    // A root that is missing, or is a file rather than a folder, gives an empty list.
    EXPECT_TRUE(ProjectReader::files(tree.path(QStringLiteral("missing")), {}, 10).isEmpty());
    EXPECT_TRUE(ProjectReader::files(tree.path(QStringLiteral("Makefile")), {}, 10).isEmpty());
}

TEST(ProjectReader, filesListLinksToFilesAndOtherItems)
{
    TempTree outside;
    outside.write(QStringLiteral("secret.txt"), "1234");
    TempTree tree;
    tree.write(QStringLiteral("docs/guide.md"), "12");
    // Listed under its target's path, so docs/guide.md appears twice below. Its place still
    // follows its own name, ahead of away.txt.
    tree.link(QStringLiteral("alias.md"), QStringLiteral("docs/guide.md"));
    tree.link(QStringLiteral("away.txt"), outside.path(QStringLiteral("secret.txt")));
    tree.link(QStringLiteral("folder"), QStringLiteral("docs"));
    // The target does not exist, yet its path is shown; the "txt" can only come from the link's
    // own name, since "here" has no suffix.
    tree.link(QStringLiteral("dangling.txt"), QStringLiteral("nothing/here"));
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, so a
    // walk that opened it would hang.
    tree.fifo(QStringLiteral("pipe"));
    // Inside links show their targets' paths, outside ones their own names; folder links are
    // neither listed nor entered; what has no readable size counts 0.
    EXPECT_EQ(listed(ProjectReader::files(tree.root(), {}, 100)),
              (QStringList{QStringLiteral("docs/guide.md|md|2"), QStringLiteral("away.txt|txt|4"),
                           QStringLiteral("nothing/here|txt|0"), QStringLiteral("docs/guide.md|md|2"),
                           QStringLiteral("pipe||0")}));
}

} // namespace

} // namespace project_reader_tests

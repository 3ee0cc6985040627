// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/ProjectTestSupport.h"

#include "services/lsp/TextPositions.h"
#include "services/platform/Clock.h"
#include "services/project/FileTree.h"
#include "services/project/ProjectReader.h"
#include "services/search/LiteralFilter.h"
#include "services/search/ProjectSearch.h"
#include "support/AddressSpace.h"

#include <QtCore/QFile>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <unistd.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace project_search_tests {

using namespace wexly;
using namespace wexly::test;
using ProjectSearch::Options;
using ProjectSearch::TextRange;

namespace {

Options opts(bool caseSensitive, bool wholeWord, bool regex)
{
    return Options{caseSensitive, wholeWord, regex};
}

QList<TextRange> ranges(const QString& query, const Options& options, const QString& line)
{
    const std::optional<ProjectSearch::Matcher> matcher = ProjectSearch::makeMatcher(query, options);
    return matcher ? (*matcher)(line) : QList<TextRange>{{-1, -1}};
}

// (path, line, column) of every match, in result order.
QStringList ids(const ProjectSearch::Result& result)
{
    QStringList list;
    for (const ProjectSearch::FileMatches& file : result.files) {
        for (const ProjectSearch::Match& match : file.matches)
            list.append(match.id());
    }
    return list;
}

QStringList paths(const ProjectSearch::Result& result)
{
    QStringList list;
    for (const ProjectSearch::FileMatches& file : result.files)
        list.append(file.path);
    return list;
}

TEST(ProjectSearch, matcherFollowsTheOptions)
{
    const QString emoji = QStringLiteral("\U0001F642foo");
    struct Case {
        QString query;
        Options options;
        QString line;
        QList<TextRange> expected;
    };
    const QList<Case> cases{
        {QStringLiteral("a.b"), opts(false, false, false), QStringLiteral("axb a.b"), {{4, 3}}},
        {QStringLiteral("a.b"), opts(false, false, true), QStringLiteral("axb"), {{0, 3}}},
        {QStringLiteral("foo"), opts(false, true, false), QStringLiteral("a foo b"), {{2, 3}}},
        {QStringLiteral("foo"), opts(false, true, false), QStringLiteral("food"), {}},
        // "\ba|b\b": a "b" that ends a word matches without beginning one.
        {QStringLiteral("a|b"), opts(false, true, true), QStringLiteral("cb ab"), {{1, 1}, {3, 1}, {4, 1}}},
        {QStringLiteral("Foo"), opts(false, false, false), QStringLiteral("FOO"), {{0, 3}}},
        {QStringLiteral("Foo"), opts(true, false, false), QStringLiteral("FOO"), {}},
        {QStringLiteral("x*"), opts(false, false, true), QStringLiteral("axxbx"), {{1, 2}, {4, 1}}},
        {QStringLiteral("foo"), opts(false, false, false), emoji, {{2, 3}}},
        {QStringLiteral("(\\w+)="), opts(false, false, true), QStringLiteral("size=1 n=2"), {{0, 5}, {7, 2}}},
        // Unicode classes and caseless matching as the platform dialect has them.
        {QStringLiteral("\\w+"), opts(false, false, true), QStringLiteral("日本語"), {{0, 3}}},
        {QStringLiteral("k"), opts(false, false, false), QStringLiteral("\u212A"), {{0, 1}}},
        // Lines end where the platform dialect ends them: "." stops at a line separator and
        // "$" also matches before a final one.
        {QStringLiteral("a.b"), opts(false, false, true), QStringLiteral("a\u2028b"), {}},
        {QStringLiteral("a$"), opts(false, false, true), QStringLiteral("a\u2028"), {{0, 1}}},
        {QStringLiteral("^b"), opts(false, false, true), QStringLiteral("ab"), {}},
        // A pattern that makes the engine give up counts as no match, and returns.
        {QStringLiteral("(a+)+$"), opts(false, false, true), QString(40, u'a') + u'b', {}},
    };
    for (const Case& c : cases) {
        const QList<TextRange> found = ranges(c.query, c.options, c.line);
        ASSERT_EQ(found.size(), c.expected.size()) << qPrintable(c.query) << " in " << qPrintable(c.line);
        for (qsizetype i = 0; i < found.size(); ++i)
            EXPECT_EQ(found[i], c.expected[i]) << qPrintable(c.query) << " #" << i;
    }
    EXPECT_FALSE(ProjectSearch::makeMatcher(QStringLiteral("("), opts(false, false, true)));
    EXPECT_FALSE(ProjectSearch::makeRegex(QStringLiteral("foo("), opts(false, false, true)));
    EXPECT_TRUE(ProjectSearch::makeRegex(QStringLiteral("foo("), opts(false, false, false)));
}

TEST(ProjectSearch, binaryMeansAZeroByteInTheFirst4096Bytes)
{
    QByteArray bytes(5000, 'a');
    EXPECT_FALSE(ProjectSearch::looksBinary(bytes));
    EXPECT_FALSE(ProjectSearch::looksBinary(QByteArray()));
    bytes[4096] = '\0';
    EXPECT_FALSE(ProjectSearch::looksBinary(bytes));
    bytes[4095] = '\0';
    EXPECT_TRUE(ProjectSearch::looksBinary(bytes));
    EXPECT_TRUE(ProjectSearch::looksBinary(QByteArray("\0", 1)));
}

TEST(ProjectSearch, requiredLiteralsOfPatterns)
{
    struct Case {
        const char* pattern;
        std::optional<QString> literal;
    };
    const QList<Case> cases{
        {"pthread_\\w+_lock\\s*\\(", QStringLiteral("pthread_")},
        {"abc?de", QStringLiteral("ab")},
        {"ab+cdef", QStringLiteral("cdef")},
        {"x{2,3}yz", QStringLiteral("yz")},
        {"(foo)?barbaz", QStringLiteral("barbaz")},
        {"(?:abc|xyz)qq", QStringLiteral("qq")},
        {"[abc]+longer\\.h", QStringLiteral("longer.h")},
        {"\\p{Lu}name", QStringLiteral("name")},
        {"\\x{41}bc", QStringLiteral("bc")},
        {"\\k<n>xy(?<n>z)", QStringLiteral("xy")},
        {"a{b}cd", QStringLiteral("cd")},
        {"ab{,3}cd", QStringLiteral("cd")},
        {"(x)\\g1yz", QStringLiteral("yz")},
        {"(x)\\g{-1}yz", QStringLiteral("yz")},
        {"\\d+", std::nullopt},
        {"foo|barbaz", std::nullopt},
        {"(?i)foo", std::nullopt},
        {"\\Qa.b\\E", std::nullopt},
        {"(*UCP)abc", std::nullopt},
        {"[unclosed", std::nullopt},
        {"ab({)cd|x}yz", std::nullopt}, // the braces are text; the group ends inside them
        {"ab{unclosed", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProjectSearch::requiredLiteral(QString::fromUtf8(c.pattern)), c.literal) << c.pattern;
}

// Lines of every length, with the word in changing case at changing places, so that
// occurrences fall on every offset of the blocks that the byte search compares at once.
QByteArray longText(const QList<QByteArray>& words)
{
    const QList<QByteArray> breaks{"\n", "\r\n", "\r"};
    QByteArray text;
    quint32 state = 7;
    for (int i = 0; i < 3000; ++i) {
        state = state * 1103515245 + 12345;
        text += QByteArray(int(state >> 16) % 40, 'x') + words[(state >> 8) % words.size()] + QByteArray(int(state >> 20) % 7, 'y');
        text += breaks[(state >> 4) % breaks.size()];
    }
    return text;
}

// The search must give what splitting each file into lines and running the matcher on every
// line gives, whichever shortcut it takes through the bytes.
TEST(ProjectSearch, searchEqualsMatchingEveryLine)
{
    TempTree tree;
    const QList<QByteArray> texts{
        "alpha needle\r\nbeta\rneedle gamma\n\nNEEDLE\r\r\nneedles needle",
        "\xEF\xBB\xBFneedle first\n\xEF\xBB\xBFneedle kept mark\n",
        "caf\xC3\xA9 needle \xE2\x80\xA8 needle\n\xF0\x9F\x99\x82needle\n",
        "\xE2\x84\xAA\x65y kelvin and \xC5\xBFome long s\nkey\n",
        "no match here\r\n",
        "needle",
        longText({"needle", "NEEDLE", "Needle", "nEedle", "needl", "eedle", "\xC3\xA9needle"}),
        // Signs that fold to "k" and "s", and signs that begin with the same bytes, at every
        // offset of a block.
        longText({"\xE2\x84\xAA\x65ys", "ke\xC5\xBF", "KES", "\xE2\x84\xA2", "\xC5\x81", "\xE2\x80\x94ke", "\xC5\x81kes"}),
    };
    for (qsizetype i = 0; i < texts.size(); ++i)
        tree.write(QStringLiteral("f%1.txt").arg(i), texts[i]);
    const QList<std::pair<QString, Options>> queries{
        {QStringLiteral("needle"), opts(true, false, false)},
        {QStringLiteral("needle"), opts(false, false, false)},
        {QStringLiteral("needle"), opts(false, true, false)},
        {QStringLiteral("Key"), opts(false, false, false)},
        {QStringLiteral("some"), opts(false, false, false)},
        {QStringLiteral("kes"), opts(false, false, false)},
        {QStringLiteral("k"), opts(false, false, false)},
        {QStringLiteral("k\\w*e"), opts(false, false, true)},
        {QStringLiteral("ne+dle$"), opts(true, false, true)},
        {QStringLiteral("^needle"), opts(false, false, true)},
        {QStringLiteral("\\bneed\\w*"), opts(true, false, true)},
        {QStringLiteral("e\\s*n"), opts(true, false, true)},
        {QStringLiteral("a\nbeta"), opts(true, false, false)},
        {QStringLiteral("\uFEFFneedle"), opts(true, false, false)},
    };
    for (const auto& [query, options] : queries) {
        const ProjectSearch::Matcher matcher = *ProjectSearch::makeMatcher(query, options);
        QStringList expected;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            QString text = QString::fromUtf8(texts[i]);
            const QList<QStringView> lines = TextPositions::lineContents(text);
            int inFile = 0;
            for (qsizetype n = 0; n < lines.size() && inFile <= ProjectSearch::fileMatchLimit; ++n) {
                for (const TextRange& r : matcher(lines[n])) {
                    if (++inFile > ProjectSearch::fileMatchLimit + 1)
                        break;
                    expected.append(QStringLiteral("f%1.txt:%2:%3").arg(i).arg(n + 1).arg(r.location + 1));
                }
            }
        }
        const ProjectSearch::Result result = ProjectSearch::search(query, options, tree.root(), {});
        EXPECT_EQ(ids(result), expected) << qPrintable(query);
        EXPECT_EQ(result.total, expected.size());
        for (const ProjectSearch::FileMatches& file : result.files) {
            for (const ProjectSearch::Match& match : file.matches) {
                EXPECT_EQ(match.path, file.path);
                EXPECT_FALSE(match.text.contains(u'\r') || match.text.contains(u'\n'));
                EXPECT_EQ(match.column, match.range.location + 1);
            }
        }
    }
}

TEST(ProjectSearch, filesAreSkippedBySizeZeroBytesEncodingAndName)
{
    TempTree tree;
    QByteArray exact(2000000, 'x');
    exact.replace(0, 6, "needle");
    tree.write(QStringLiteral("exact.txt"), exact);
    tree.write(QStringLiteral("over.txt"), exact + 'x');
    QByteArray lateZero(5000, 'y');
    lateZero.replace(0, 6, "needle");
    lateZero[4096] = '\0';
    tree.write(QStringLiteral("late-zero.txt"), lateZero);
    lateZero[4095] = '\0';
    tree.write(QStringLiteral("early-zero.txt"), lateZero);
    tree.write(QStringLiteral("latin1.txt"), "caf\xE9 needle\n");
    tree.write(QStringLiteral("node_modules/x/index.js"), "needle");
    tree.write(QStringLiteral("a/.git/config"), "needle");
    tree.write(QStringLiteral(".hidden"), "needle");
    tree.write(QStringLiteral("DerivedData/y"), "needle");
    tree.write(QStringLiteral("LF.txt"), "one\nneedle\n");
    tree.write(QStringLiteral("CRLF.txt"), "one\r\nneedle\r\n");
    const ProjectSearch::Result result = ProjectSearch::search(QStringLiteral("needle"), opts(true, false, false), tree.root(), {});
    EXPECT_EQ(ids(result), (QStringList{QStringLiteral("CRLF.txt:2:1"), QStringLiteral("exact.txt:1:1"),
                                        QStringLiteral("late-zero.txt:1:1"), QStringLiteral("LF.txt:2:1")}));
    EXPECT_EQ(result.files[0].matches[0].text, QStringLiteral("needle"));
    EXPECT_FALSE(result.truncated);
}

TEST(ProjectSearch, unsavedTextsReplaceTheirFilesWhateverTheFile)
{
    TempTree tree;
    tree.write(QStringLiteral("big.bin"), QByteArray(2500000, '\0'));
    tree.write(QStringLiteral("plain.txt"), "needle on disk\n");
    const QHash<QString, QString> unsaved{
        {tree.path(QStringLiteral("big.bin")), QStringLiteral("x\nneedle in the buffer")},
        {tree.path(QStringLiteral("plain.txt")), QStringLiteral("edited away")},
        {tree.path(QStringLiteral("never-saved.txt")), QStringLiteral("needle")},
    };
    const ProjectSearch::Result result = ProjectSearch::search(QStringLiteral("needle"), opts(true, false, false), tree.root(), unsaved);
    EXPECT_EQ(ids(result), QStringList{QStringLiteral("big.bin:2:1")});
    EXPECT_EQ(result.files[0].matches[0].text, QStringLiteral("needle in the buffer"));
}

TEST(ProjectSearch, perFileAndTotalStops)
{
    TempTree tree;
    QByteArray many;
    for (int i = 0; i < 500; ++i)
        many += "needle\n";
    tree.write(QStringLiteral("many.txt"), many);
    ProjectSearch::Result result = ProjectSearch::search(QStringLiteral("needle"), opts(true, false, false), tree.root(), {});
    EXPECT_EQ(result.total, 201);
    EXPECT_EQ(result.files[0].matches.last().line, 201);
    EXPECT_FALSE(result.truncated);

    TempTree eleven;
    QByteArray lines;
    for (int i = 0; i < 190; ++i)
        lines += "needle\n";
    // Walked in name order, so the twelfth file is never reached.
    for (int i = 1; i <= 12; ++i)
        eleven.write(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0')), lines);
    result = ProjectSearch::search(QStringLiteral("needle"), opts(true, false, false), eleven.root(), {});
    EXPECT_EQ(result.total, 2090);
    EXPECT_TRUE(result.truncated);
    EXPECT_EQ(result.files.size(), 11);
    EXPECT_FALSE(paths(result).contains(QStringLiteral("f12.txt")));
}

TEST(ProjectSearch, resultsInNaturalOrderWithIds)
{
    TempTree tree;
    for (const char* name : {"file10.txt", "file9.txt", "File1.txt", "docs/a.md"})
        tree.write(QString::fromLatin1(name), "x\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\n1234needle\n");
    const ProjectSearch::Result result = ProjectSearch::search(QStringLiteral("needle"), opts(true, false, false), tree.root(), {});
    EXPECT_EQ(paths(result), (QStringList{QStringLiteral("docs/a.md"), QStringLiteral("File1.txt"),
                                          QStringLiteral("file9.txt"), QStringLiteral("file10.txt")}));
    EXPECT_EQ(result.files[0].matches[0].id(), QStringLiteral("docs/a.md:12:5"));
}

TEST(ProjectSearch, invalidPatternsAndMissingRootsGiveNothing)
{
    TempTree tree;
    tree.write(QStringLiteral("a.txt"), "(");
    EXPECT_EQ(ProjectSearch::search(QStringLiteral("("), opts(false, false, true), tree.root(), {}), ProjectSearch::Result{});
    EXPECT_EQ(ProjectSearch::search(QStringLiteral("("), opts(false, false, false), tree.path(QStringLiteral("missing")), {}),
              ProjectSearch::Result{});
    EXPECT_EQ(ProjectSearch::search(QStringLiteral("("), opts(false, false, false), tree.path(QStringLiteral("a.txt")), {}),
              ProjectSearch::Result{});
}

TEST(ProjectSearch, linksToFilesAreReadAndFolderLinksNotEntered)
{
    TempTree outside;
    outside.write(QStringLiteral("notes.txt"), "needle outside");
    TempTree tree;
    tree.write(QStringLiteral("real/doc.txt"), "needle inside");
    tree.link(QStringLiteral("alias.txt"), QStringLiteral("real/doc.txt"));
    tree.link(QStringLiteral("folder-alias"), QStringLiteral("real"));
    tree.link(QStringLiteral("out.txt"), outside.path(QStringLiteral("notes.txt")));
    tree.link(QStringLiteral("dangling.txt"), QStringLiteral("nothing"));
    const ProjectSearch::Result result = ProjectSearch::search(QStringLiteral("needle"), opts(true, false, false), tree.root(), {});
    // A file linked from inside the root is searched once, where it lies; one outside shows
    // under the link's own path.
    EXPECT_EQ(paths(result), (QStringList{tree.path(QStringLiteral("out.txt")), QStringLiteral("real/doc.txt")}));
}

TEST(ProjectSearch, fifoAndOtherNonFilesNeverBlock)
{
    TempTree tree;
    tree.fifo(QStringLiteral("pipe.txt"));
    tree.write(QStringLiteral("z.txt"), "needle");
    auto running = std::async(std::launch::async, [&] {
        return ProjectSearch::search(QStringLiteral("needle"), opts(true, false, false), tree.root(), {});
    });
    if (running.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Release the blocked reader before failing, so the test ends.
        ::close(::open(QFile::encodeName(tree.path(QStringLiteral("pipe.txt"))).constData(), O_WRONLY | O_NONBLOCK));
        FAIL() << "the search blocked on a FIFO";
    }
    EXPECT_EQ(paths(running.get()), QStringList{QStringLiteral("z.txt")});
}

TEST(ProjectSearch, cancellingEndsTheWalkWithASortedPartialResult)
{
    TempTree tree;
    for (int i = 0; i < 30; ++i)
        tree.write(QStringLiteral("f%1.txt").arg(i), "needle\n");
    int asked = 0;
    const ProjectSearch::Result result = ProjectSearch::search(QStringLiteral("needle"), opts(true, false, false), tree.root(), {},
                                                               [&] { return ++asked > 5; });
    EXPECT_EQ(result.files.size(), 5);
    EXPECT_FALSE(result.truncated);
    // Names are walked in byte order: f1.txt, f10.txt, f11.txt ...; results in natural order.
    EXPECT_EQ(paths(result), (QStringList{QStringLiteral("f0.txt"), QStringLiteral("f1.txt"), QStringLiteral("f10.txt"),
                                          QStringLiteral("f11.txt"), QStringLiteral("f12.txt")}));
}

TEST(ProjectSearch, refusedFilesAreNotReadOrCountedAndRefusedFoldersNotEntered)
{
    TempTree tree;
    QByteArray lines;
    for (int i = 0; i < 190; ++i)
        lines += "needle\n";
    for (int i = 0; i < 12; ++i)
        tree.write(QStringLiteral("hidden/f%1.txt").arg(i), lines);
    tree.write(QStringLiteral("x/refused.txt"), lines);
    tree.write(QStringLiteral("x/zz.txt"), "needle");
    QStringList asked;
    const ProjectSearch::Result result = ProjectSearch::search(
        QStringLiteral("needle"), opts(true, false, false), tree.root(), {}, {}, [&](const QString& path, bool isFolder) {
            asked.append(isFolder ? path + u'/' : path);
            return path != u"hidden" && path != u"x/refused.txt";
        });
    EXPECT_EQ(ids(result), QStringList{QStringLiteral("x/zz.txt:1:1")});
    EXPECT_FALSE(result.truncated);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("hidden/"), QStringLiteral("x/"), QStringLiteral("x/refused.txt"),
                                  QStringLiteral("x/zz.txt")}));
}

// A pattern that backtracks without end, on lines of thirty "a" and a "b": the engine gives
// up on each line after a bounded work; after a few such lines a file is left for the next,
// and after a few such files the search stops. Either way it says that more lies beyond, in
// the result and in the text the agents read. A line the engine only gives up on partly
// keeps the matches before.
TEST(ProjectSearch, aPatternThatBacktracksWithoutEndStopsTheSearchAndSaysSo)
{
    TempTree tree;
    QByteArray hopeless;
    for (int i = 0; i < 60; ++i)
        hopeless += QByteArray(30, 'a') + "b\n";
    tree.write(QStringLiteral("a.txt"), "aaaa\n" + hopeless);
    tree.write(QStringLiteral("b.txt"), "aaaa\n");
    const QString query = QStringLiteral("(a+)+$");
    const ProjectSearch::Result result = ProjectSearch::search(query, opts(true, false, true), tree.root(), {});
    EXPECT_TRUE(result.truncated);
    // The file after the hopeless one is still reached.
    EXPECT_EQ(ids(result), (QStringList{QStringLiteral("a.txt:1:1"), QStringLiteral("b.txt:1:1")}));
    const QString told = ProjectReader::search(tree.root(), {}, query, true, true, std::nullopt, {}, 20);
    EXPECT_TRUE(told.endsWith(QStringLiteral("（ほかにもあります。語を絞るか path で絞る）"))) << qPrintable(told);

    // Below the number of lines it may give up on, the search goes on to the end; the lines
    // given up on still make the result partial.
    TempTree few;
    few.write(QStringLiteral("a.txt"), QByteArray(30, 'a') + "b\n" + QByteArray(30, 'a') + "b\n");
    few.write(QStringLiteral("b.txt"), "aaaa\n");
    const ProjectSearch::Result some = ProjectSearch::search(query, opts(true, false, true), few.root(), {});
    EXPECT_TRUE(some.truncated);
    EXPECT_EQ(ids(some), QStringList{QStringLiteral("b.txt:1:1")});

    // Stopped before any match: the agent reads that the search stopped, not that nothing is there.
    TempTree first;
    for (int i = 0; i < ProjectSearch::givenUpSearchLimit / ProjectSearch::givenUpLineLimit + 1; ++i)
        first.write(QStringLiteral("h%1.txt").arg(i), hopeless);
    EXPECT_EQ(ProjectReader::search(first.root(), {}, query, true, true, std::nullopt, {}, 80),
              QStringLiteral("見つかりません: (a+)+$\n（検索は途中で止まりました。照合に時間のかかる行が多く、探していないファイルがあります。"
                             "パターンを簡単にするか path で絞る）"));
    // A search that was whole says only that nothing is there.
    EXPECT_EQ(ProjectReader::search(first.root(), {}, QStringLiteral("zzz"), false, true, std::nullopt, {}, 80),
              QStringLiteral("見つかりません: zzz"));
}

// A clock that moves on by a step at every reading, as if each line took that long.
class TickingClock final : public Clock {
public:
    explicit TickingClock(qint64 stepMs) : m_stepMs(stepMs) {}
    Date now() const override { return Clock::system().now(); }
    qint64 monotonicMs() const override { return m_ms.fetch_add(m_stepMs) + m_stepMs; }
    std::unique_ptr<Timer> makeTimer(int intervalMs, TimerKind kind, std::function<void()> callback) override
    {
        return Clock::system().makeTimer(intervalMs, kind, std::move(callback));
    }

private:
    qint64 m_stepMs;
    mutable std::atomic<qint64> m_ms{0};
};

// Lines the engine finishes each within its limit, but slowly: the time the search spends
// matching is bounded as a whole, and a search past it stops and says so. A search within it
// is whole and not partial.
TEST(ProjectSearch, theTimeSpentMatchingIsBoundedForTheWholeSearch)
{
    TempTree tree;
    QByteArray lines;
    for (int i = 0; i < 4000; ++i)
        lines += "x" + QByteArray::number(i) + "\n";
    tree.write(QStringLiteral("a.txt"), lines);
    tree.write(QStringLiteral("b.txt"), "x\n");
    const struct {
        qint64 stepMs; // the time each line takes
        bool truncated;
        qsizetype matches;
    } cases[] = {
        {0, false, 201 + 1},
        {20, false, 201 + 1}, // the 201 lines of a.txt's scan and b.txt's line: 4.04 s
        {40, true, 125}, // the search stops in a.txt, at 5 s
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stepMs);
        TickingClock clock(c.stepMs);
        const SharedClockScope scope(clock);
        const ProjectSearch::Result result =
            ProjectSearch::search(QStringLiteral("x\\d*"), opts(true, false, true), tree.root(), {});
        EXPECT_EQ(result.truncated, c.truncated);
        EXPECT_EQ(ids(result).size(), c.matches);
        EXPECT_EQ(paths(result).contains(QStringLiteral("b.txt")), !c.truncated);
    }
}

// Searches one line of 32 million "a " for "a" under a memory ceiling; the number of matches
// kept, or a negative code when the search fails.
int searchHugeLine(bool cancelAtOnce)
{
    TempTree tree;
    tree.write(QStringLiteral("line.txt"), "x");
    QString line;
    line.reserve(32 << 20);
    while (line.size() < (32 << 20))
        line += QStringLiteral("a ");
    const QHash<QString, QString> unsaved{{FileTree::canonicalPath(tree.path(QStringLiteral("line.txt"))), line}};
    if (!capAddressSpaceGrowth(qint64(192) << 20))
        return -2;
    int asked = 0;
    const ProjectSearch::Result result = ProjectSearch::search(
        QStringLiteral("a"), opts(true, false, false), tree.root(), unsaved, [&] { return cancelAtOnce && ++asked > 1; });
    return result.files.size() == 1 ? int(result.files[0].matches.size()) : -3;
}

// One line of an unsaved text holding millions of matches: the scan stops at the file's
// limit instead of gathering every match of the line first, and a cancelled search stops
// between the matches of the line.
TEST(ProjectSearch, aLineOfMillionsOfMatchesStopsAtTheLimitAndHearsACancel)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(searchHugeLine(false) == ProjectSearch::fileMatchLimit + 1 ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::exit(searchHugeLine(true) < ProjectSearch::fileMatchLimit ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

} // namespace

} // namespace project_search_tests

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectTestSupport.h"

#include "domain/project/AIExclusionRules.h"
#include "services/project/ProjectReader.h"

#include <chrono>
#include <fcntl.h>
#include <future>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace project_reader_search_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// The note that closes a search answer when matches were left out. The tests compare and count it
// as exact text, so it has to change together with the wording in ProjectReader.
const QString more = QStringLiteral("（ほかにもあります。語を絞るか path で絞る）");

// Runs a search with the built-in exclusion rules plus those of the test. The empty argument
// before the limit is the list of unsaved texts, so these searches see just what is on disk.
QString search(const TempTree& tree, const QString& query, bool regex = false, bool caseSensitive = true,
               const std::optional<QString>& pathFilter = {}, int limit = 80, const QStringList& excluded = {})
{
    return ProjectReader::search(tree.root(), AIExclusion::builtIn() + excluded, query, regex, caseSensitive, pathFilter, {},
                                 limit);
}

QByteArray repeated(const QByteArray& line, int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += line + '\n';
    return bytes;
}

// An answer starts with the number of files, then gives each file's path and its matching lines,
// numbered from 1 and stripped of surrounding blanks. Files appear in path order.
TEST(ProjectReaderSearch, answersGroupedByFile)
{
    TempTree tree;
    tree.write(QStringLiteral("a.txt"), "\tfoo one  \nbar\n  foo two\n");
    tree.write(QStringLiteral("b.txt"), "x\nfoo\n");
    EXPECT_EQ(search(tree, QStringLiteral("foo")),
              QStringLiteral("2 ファイル\na.txt\n  1: foo one\n  3: foo two\nb.txt\n  2: foo"));
    // As a regular expression "foo(" has an unclosed group and gives a fixed message. As plain
    // text the same query is simply looked for, bracket included, and finds c.txt once that
    // exists.
    EXPECT_EQ(search(tree, QStringLiteral("foo("), true), QStringLiteral("検索語が不正です"));
    EXPECT_EQ(search(tree, QStringLiteral("foo("), false), QStringLiteral("見つかりません: foo("));
    tree.write(QStringLiteral("c.txt"), "call foo(1)\n");
    EXPECT_EQ(search(tree, QStringLiteral("foo("), false), QStringLiteral("1 ファイル\nc.txt\n  1: call foo(1)"));
    tree.write(QStringLiteral("d.txt"), "Load it\n");
    EXPECT_EQ(search(tree, QStringLiteral("load"), false, false), QStringLiteral("1 ファイル\nd.txt\n  1: Load it"));
    EXPECT_EQ(search(tree, QStringLiteral("load"), false, true), QStringLiteral("見つかりません: load"));
}

// The .key and .pem files are left out by the built-in rules, private/notes.txt by the rule passed
// in. The answer is the ordinary "not found" and doesn't hint that excluded files had matches.
TEST(ProjectReaderSearch, excludedAndFilteredFilesAreLeftOut)
{
    TempTree tree;
    tree.write(QStringLiteral("certs/server.key"), "token\n");
    tree.write(QStringLiteral("secrets/server.pem"), "token\n");
    tree.write(QStringLiteral("private/notes.txt"), "token\n");
    EXPECT_EQ(search(tree, QStringLiteral("token"), false, true, {}, 80, {QStringLiteral("private/")}),
              QStringLiteral("見つかりません: token"));
    tree.write(QStringLiteral("src/a.txt"), "token\n");
    tree.write(QStringLiteral("lib/src/b.txt"), "token\n");
    tree.write(QStringLiteral("docs/c.txt"), "token\n");
    // The filter "src/" applies anywhere in the path, so lib/src/b.txt passes as well as
    // src/a.txt.
    EXPECT_EQ(search(tree, QStringLiteral("token"), false, true, QStringLiteral("src/"), 80, {QStringLiteral("private/")}),
              QStringLiteral("2 ファイル\nlib/src/b.txt\n  1: token\nsrc/a.txt\n  1: token"));
    // A filter that is present but empty narrows nothing: all three remaining files are listed, as
    // without a filter.
    EXPECT_EQ(search(tree, QStringLiteral("token"), false, true, QString(), 80, {QStringLiteral("private/")}),
              QStringLiteral("3 ファイル\ndocs/c.txt\n  1: token\nlib/src/b.txt\n  1: token\nsrc/a.txt\n  1: token"));
}

// The excluded files hold 12 × 190 = 2280 matches and come before z.txt in path order. If they
// counted towards the point where searching stops, which the largest tree of the next test reaches
// after ten files of 200, z.txt would never be reported.
TEST(ProjectReaderSearch, excludedMatchesNeitherUseUpTheStopNorHideTheRest)
{
    TempTree tree;
    for (int i = 0; i < 12; ++i)
        tree.write(QStringLiteral("a/keys/k%1.pem").arg(i), repeated("token", 190));
    tree.write(QStringLiteral("z.txt"), "token\n");
    EXPECT_EQ(search(tree, QStringLiteral("token")), QStringLiteral("1 ファイル\nz.txt\n  1: token"));
}

// Matches can be left out in two ways: a file shows at most 8 lines and states how many more it
// has, and the whole answer ends with one closing note when the search stopped early.
TEST(ProjectReaderSearch, notesOnMoreMatches)
{
    TempTree tree;
    tree.write(QStringLiteral("twelve.txt"), repeated("hit", 12));
    const QString twelve = search(tree, QStringLiteral("hit"));
    // Of 12 matches 8 are shown, so the file's own note names 4 more.
    EXPECT_TRUE(twelve.endsWith(QStringLiteral("\n  8: hit\n  …（このファイルでほか 4 件）"))) << qPrintable(twelve);

    // 80 lines from ten files of 8 matches reach the limit.
    TempTree many;
    // The numbers are padded to two digits so that name order equals counting order. With 8
    // matches each, no file needs a note of its own, and the tenth file fills the limit of 80.
    for (int i = 0; i < 15; ++i)
        many.write(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0')), repeated("hit", 8));
    const QStringList lines = search(many, QStringLiteral("hit")).split(u'\n');
    EXPECT_EQ(lines.first(), QStringLiteral("10 ファイル"));
    EXPECT_EQ(lines.last(), more);
    // One line for the count, ten files of a path and 8 matches each, and the closing note: 1 + 90
    // + 1 = 92.
    EXPECT_EQ(lines.size(), 1 + 10 * 9 + 1);

    // The routine stopped at its own limit: the note ends the answer once, even far below
    // the line limit.
    TempTree full;
    for (int i = 0; i < 11; ++i)
        full.write(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0')), repeated("hit", 200));
    // Ten files show 8 lines each, 80 in all and far below 5000, so the closing note can't come
    // from the line limit here.
    const QString stopped = search(full, QStringLiteral("hit"), false, true, {}, 5000);
    EXPECT_TRUE(stopped.startsWith(QStringLiteral("10 ファイル\n")));
    EXPECT_TRUE(stopped.endsWith(u'\n' + more));
    EXPECT_EQ(stopped.count(more), 1);
    // With a limit of 80 both reasons to stop apply together, and still the note may appear once.
    EXPECT_EQ(search(full, QStringLiteral("hit"), false, true, {}, 80).count(more), 1);
}

// A line is cut to 200 characters first and stripped of blanks afterwards, so indentation uses up
// part of the 200. An ellipsis marks the cut.
TEST(ProjectReaderSearch, longLinesAreCutThenTrimmed)
{
    TempTree tree;
    // 300 characters, cut to "hit" and 197 x.
    tree.write(QStringLiteral("flat.txt"), "hit" + QByteArray(297, 'x'));
    // Again 300 characters, but the 20 blanks fall within the first 200. What is left is "hit" and
    // 177 x; stripping first would have left 197 x.
    tree.write(QStringLiteral("indented.txt"), QByteArray(20, ' ') + "hit" + QByteArray(277, 'x'));
    // 199 emoji and a combining sequence: the cut counts characters, never code units.
    tree.write(QStringLiteral("wide.txt"), "hit" + QString(QStringLiteral("\U0001F642")).repeated(196).toUtf8() + "e\xCC\x81" + "tail");
    const QStringList lines = search(tree, QStringLiteral("hit")).split(u'\n');
    // One count line, then two lines for each of the three files, so the matches are at indexes 2,
    // 4 and 6.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[2], QStringLiteral("  1: hit") + QString(197, u'x') + u'…');
    EXPECT_EQ(lines[4], QStringLiteral("  1: hit") + QString(177, u'x') + u'…');
    // "hit" and 196 emoji are 199 characters, and "e" with its combining accent is the 200th. Each
    // emoji takes two UTF-16 units, so counting units would cut much earlier and could split a
    // pair or part the accent from its letter.
    EXPECT_EQ(lines[6], QStringLiteral("  1: hit") + QString(QStringLiteral("\U0001F642")).repeated(196) + QStringLiteral("e\u0301…"));
}

// A text passed in for an absolute path takes the place of the file on disk. The disk holds just
// "old", so both the match and its line number 2 must come from the unsaved text.
TEST(ProjectReaderSearch, unsavedTextsAreSearched)
{
    TempTree tree;
    tree.write(QStringLiteral("a.txt"), "old\n");
    const QString answer = ProjectReader::search(tree.root(), {}, QStringLiteral("new"), false, true, {},
                                                 {{tree.path(QStringLiteral("a.txt")), QStringLiteral("x\nnew text")}}, 80);
    EXPECT_EQ(answer, QStringLiteral("1 ファイル\na.txt\n  2: new text"));
}

// Symbol names are matched by part and without regard to case: "Model" finds ProjectModel,
// modelName and the heading Models. Files that are too large, not valid UTF-8, excluded or not
// regular files are passed over without failing the search.
TEST(ProjectReaderSymbols, findSymbolsIgnoresCaseAndSkipsWhatItCannotRead)
{
    TempTree tree;
    tree.write(QStringLiteral("src/model.ts"), "export class ProjectModel {}\nconst modelName = (a) => a\nfunction other() {}\n");
    tree.write(QStringLiteral("docs/guide.md"), "# Models\n");
    QByteArray big = "class HugeModel {}\n";
    // The class stands at the start and blanks fill the file up to 400000 bytes, so its absence
    // from the answer shows that a large file is skipped whole, not read up to some point.
    big += QByteArray(400000 - big.size(), ' ');
    tree.write(QStringLiteral("big.ts"), big);
    // The byte E9 followed by a line break is not valid UTF-8. It sits in a comment after the
    // class, yet the whole file is passed over.
    tree.write(QStringLiteral("latin.ts"), "class LatinModel {} // caf\xE9\n");
    tree.write(QStringLiteral("secret/key.ts"), "class KeyModel {}\n");
    tree.fifo(QStringLiteral("pipe.ts"));
    // Opening pipe.ts for reading would wait for a writer without end. Running the search on
    // another thread lets the test report that after 20 seconds.
    auto running = std::async(std::launch::async, [&] {
        return ProjectReader::findSymbols(tree.root(), AIExclusion::builtIn() + QStringList{QStringLiteral("secret/")},
                                          QStringLiteral("Model"), 60);
    });
    // The destructor of a future from std::async waits for its task, so leaving the test with the
    // thread still blocked would hang as well. Opening the write end and closing it again releases
    // the reader. O_NONBLOCK makes that open fail at once if no reader is waiting.
    if (running.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ::close(::open(QFile::encodeName(tree.path(QStringLiteral("pipe.ts"))).constData(), O_WRONLY | O_NONBLOCK));
        FAIL() << "symbol search blocked on a FIFO";
    }
    EXPECT_EQ(running.get(), QStringLiteral("docs/guide.md:1 heading Models\nsrc/model.ts:1 type ProjectModel\n"
                                            "src/model.ts:2 func modelName"));
    EXPECT_EQ(ProjectReader::findSymbols(tree.root(), {}, QStringLiteral("nothing"), 60), QStringLiteral("見つかりません: nothing"));
}

// There are 70 matches for a limit of 60: the answer holds 60 symbols and one closing line, 61 in
// all.
TEST(ProjectReaderSymbols, findSymbolsStopsAtTheLimit)
{
    TempTree tree;
    QByteArray text;
    for (int i = 1; i <= 70; ++i)
        text += "def item_" + QByteArray::number(i) + "():\n    pass\n";
    tree.write(QStringLiteral("items.py"), text);
    const QStringList lines = ProjectReader::findSymbols(tree.root(), {}, QStringLiteral("ITEM"), 60).split(u'\n');
    ASSERT_EQ(lines.size(), 61);
    EXPECT_EQ(lines[0], QStringLiteral("items.py:1 func item_1"));
    EXPECT_EQ(lines[59], QStringLiteral("items.py:119 func item_60"));
    EXPECT_EQ(lines[60], QStringLiteral("（ほかにもあります。語を絞る）"));
}

// The map has three parts: folders with file counts and kinds, symbols of the main files, and
// documents. Names of single files are listed for the root alone. b.ts and c.ts count in their
// folder but have no symbols and so get no line of their own, and the Markdown files appear under
// documents.
TEST(ProjectReaderMap, workedExample)
{
    TempTree tree;
    tree.write(QStringLiteral("CHANGELOG.md"), "# Changes\n");
    tree.write(QStringLiteral("README.md"), "# Read me\n");
    tree.write(QStringLiteral("package.json"), "{}\n");
    tree.write(QStringLiteral("src/app.ts"), "export class App {}\ninterface Props {}\nfunction main() {}\nfunction render() {}\n");
    tree.write(QStringLiteral("src/b.ts"), "// nothing\n");
    tree.write(QStringLiteral("src/c.ts"), "\n");
    EXPECT_EQ(ProjectReader::map(tree.root(), {}, 6000),
              QStringLiteral("フォルダ（ファイル数・主な種類）:\n"
                             "- （直下） 3（md 2、json 1）\n"
                             "  CHANGELOG.md README.md package.json\n"
                             "- src/ 3（ts 3）\n"
                             "\n"
                             "主なファイルの記号（型・関数・表・見出し）:\n"
                             "- src/app.ts: App, Props, main, render\n"
                             "\n"
                             "文書: CHANGELOG.md README.md"));
}

TEST(ProjectReaderMap, foldersAndKinds)
{
    TempTree empty;
    empty.write(QStringLiteral(".env"), "x");
    empty.write(QStringLiteral("node_modules/a.js"), "x");
    // The rule list is empty, yet .env and node_modules don't show up: the map leaves them out
    // regardless, and a tree with nothing else counts as having no files.
    EXPECT_EQ(ProjectReader::map(empty.root(), {}, 6000), QStringLiteral("（ファイルがありません）"));

    TempTree tree;
    // Makefile and LICENSE have no extension and are counted together under a kind of their own.
    for (const char* name : {"Makefile", "LICENSE", "x.json"})
        tree.write(QString::fromLatin1(name), "x");
    // Folders are told apart down to two levels, so a/b/c/d.ts counts for a/b/. A file counts for
    // one folder, which is why a/ shows 1 and not 2. Of the five kinds in k/ four are shown, by
    // count and then by name: json comes before yaml, and png pushes out txt.
    for (const char* name : {"a/b/c/d.ts", "a/x.ts", "k/1.ts", "k/2.ts", "k/3.ts", "k/a.json", "k/b.json", "k/a.yaml",
                             "k/b.yaml", "k/a.txt", "k/a.png"})
        tree.write(QString::fromLatin1(name), "x");
    const QStringList lines = ProjectReader::map(tree.root(), {}, 6000).split(u'\n');
    EXPECT_EQ(lines.mid(0, 6), (QStringList{QStringLiteral("フォルダ（ファイル数・主な種類）:"),
                                            QStringLiteral("- （直下） 3（(なし) 2、json 1）"),
                                            QStringLiteral("  LICENSE Makefile x.json"), QStringLiteral("- a/ 1（ts 1）"),
                                            QStringLiteral("- a/b/ 1（ts 1）"),
                                            QStringLiteral("- k/ 9（ts 3、json 2、yaml 2、png 1）")}));
    EXPECT_EQ(lines.last(), QStringLiteral("文書: k/a.txt"));
}

TEST(ProjectReaderMap, manyFoldersRootFilesAndDocuments)
{
    TempTree tree;
    // 75 folders: f00 to f59 hold two files each, g00 to g14 one each.
    for (int i = 0; i < 60; ++i) {
        tree.write(QStringLiteral("f%1/a.txt").arg(i, 2, 10, QLatin1Char('0')), "x");
        tree.write(QStringLiteral("f%1/b.rst").arg(i, 2, 10, QLatin1Char('0')), "x");
    }
    // These one-file folders have the fewest files, so they are the first to be left out when the
    // list is cut to 60.
    for (int i = 0; i < 15; ++i)
        tree.write(QStringLiteral("g%1/a.txt").arg(i, 2, 10, QLatin1Char('0')), "x");
    for (int i = 0; i < 25; ++i)
        tree.write(QStringLiteral("r%1.c").arg(i, 2, 10, QLatin1Char('0')), "x");
    const QStringList lines = ProjectReader::map(tree.root(), {}, 6000).split(u'\n');
    EXPECT_EQ(lines[1], QStringLiteral("（フォルダ 76 のうち、ファイルの多い 60 まで）"));
    // The root has the most files; it and 59 of the two-file folders are shown, in name order.
    EXPECT_EQ(lines[2], QStringLiteral("- （直下） 25（c 25）"));
    // The root has 25 files and the line names the first 20, with nothing added for the other
    // five.
    QStringList twenty;
    for (int i = 0; i < 20; ++i)
        twenty.append(QStringLiteral("r%1.c").arg(i, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(lines[3], QStringLiteral("  ") + twenty.join(u' '));
    EXPECT_EQ(lines[4], QStringLiteral("- f00/ 2（rst 1、txt 1）"));
    // Index 4 is f00, so index 62 is f58. f59 has as many files as the others but comes last by
    // name, and the root takes the sixtieth place.
    EXPECT_EQ(lines[62], QStringLiteral("- f58/ 2（rst 1、txt 1）"));
    EXPECT_EQ(lines[63], QString());
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("文書: f00/a.txt f00/b.rst ")));
    // There are 60 × 2 + 15 = 135 documents. Thirty are named, which is two each from f00 to f14,
    // and 105 remain.
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("f14/b.rst …（ほか 105）"))) << qPrintable(lines.last());
}

// Files with the most symbols come first. A line lists up to eight types and then up to eight
// functions, whatever their order in the source, and an ellipsis tells that there were more.
TEST(ProjectReaderMap, symbolLinesWithinTheBudget)
{
    TempTree tree;
    QByteArray wide;
    for (int i = 0; i < 10; ++i)
        wide += "class T" + QByteArray::number(i) + ":\n    pass\ndef f" + QByteArray::number(i) + "():\n    pass\n";
    tree.write(QStringLiteral("wide.py"), wide);
    tree.write(QStringLiteral("few.py"), "class A:\n    pass\ndef g():\n    pass\ndef h():\n    pass\n");
    tree.write(QStringLiteral("tie.py"), "class B:\n    pass\ndef k():\n    pass\n");
    QByteArray huge = "class Huge:\n    pass\n";
    // At 400000 bytes the file still counts among the four py files of the folder, but its symbols
    // are not read and it gets no line below.
    huge += QByteArray(400000 - huge.size(), '#');
    tree.write(QStringLiteral("huge.py"), huge);
    tree.write(QStringLiteral("notes.md"), "# Heading\n");
    const QStringList lines = ProjectReader::map(tree.root(), {}, 6000).split(u'\n');
    EXPECT_EQ(lines[1], QStringLiteral("- （直下） 5（py 4、md 1）"));
    EXPECT_EQ(lines.mid(5), (QStringList{
                                 QStringLiteral("- wide.py: T0, T1, T2, T3, T4, T5, T6, T7, f0, f1, f2, f3, f4, f5, f6, f7 …"),
                                 QStringLiteral("- few.py: A, g, h"), QStringLiteral("- tie.py: B, k"), QString(),
                                 QStringLiteral("文書: notes.md")}));

    // The budget limits the symbol lines alone: with 0 the folders and documents are still given
    // in full. The three files counted are those with symbols that were read, so huge.py is not
    // among them.
    const QStringList none = ProjectReader::map(tree.root(), {}, 0).split(u'\n');
    EXPECT_EQ(none.mid(5), (QStringList{QStringLiteral("（ほか 3 ファイル。search_text / find_symbols で探せる）"), QString(),
                                        QStringLiteral("文書: notes.md")}));
    // A budget that fits only the short line further down still takes it.
    const qsizetype head = QStringList(lines.mid(0, 5)).join(u'\n').size();
    // "- tie.py: B, k" has 14 characters, just what the budget leaves after the head. The lines
    // for wide.py and few.py (17 characters) don't fit, and choosing goes on past them instead of
    // stopping at the first that is too long.
    const QStringList some = ProjectReader::map(tree.root(), {}, int(head + 14)).split(u'\n');
    EXPECT_EQ(some.mid(5, 2), (QStringList{QStringLiteral("- tie.py: B, k"),
                                           QStringLiteral("（ほか 2 ファイル。search_text / find_symbols で探せる）")}));
}

} // namespace

} // namespace project_reader_search_tests

// SPDX-License-Identifier: GPL-3.0-or-later
// The reader and the search routine on one small project holding a file of every outline
// family, line ends of all kinds, binary and non-UTF-8 files and links, plus files made
// here: 2,000,000 and 2,000,001 bytes, a zero byte past the probe, a FIFO, a full file.
#include "domain/project/AIExclusionRules.h"
#include "services/project/FileTree.h"
#include "services/project/ProjectReader.h"
#include "services/project/SafeFile.h"
#include "services/search/ProjectSearch.h"
#include "support/BuildPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace reader_fixture_tests {

using namespace wexly;
using ProjectReader::Symbol;

namespace {

// GoogleTest builds a fresh fixture object for each test, so each one works on its own copy of the
// project and may add files to it. The copy goes away with m_dir when the fixture is destroyed.
class ReaderFixture : public ::testing::Test {
protected:
    // A fatal failure in here, also one inside write(), makes GoogleTest skip the test body, so no
    // test runs on a half-built project.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString fixtures = wexly::build::testData("/fixtures");
        // Links are copied as links, so the one leading outside still does.
        QProcess copy;
        // Both folders land side by side under base(). The project is the reader folder, so
        // reader-outside lies outside root() but still inside the temporary folder.
        copy.start(QStringLiteral("cp"), {QStringLiteral("-a"), fixtures + QStringLiteral("/reader"),
                                          fixtures + QStringLiteral("/reader-outside"), base()});
        ASSERT_TRUE(copy.waitForFinished(30000));
        ASSERT_EQ(copy.exitCode(), 0) << copy.readAllStandardError().toStdString();
        // The first line takes 7 bytes, so the filler brings the file to exactly 2,000,000 bytes,
        // which is still searched. The next file is one byte longer and must be missing from
        // search answers although it holds the same first line.
        write(QStringLiteral("gen/exact.txt"), "needle\n" + QByteArray(2000000 - 7, 'x'));
        write(QStringLiteral("gen/over.txt"), "needle\n" + QByteArray(2000001 - 7, 'x'));
        write(QStringLiteral("gen/late-zero.txt"), "needle\n" + QByteArray(5000, 'y') + '\0' + "needle\n");
        // 250 matches are more than the 201 after which the search leaves a file.
        write(QStringLiteral("gen/many.txt"), QByteArray("needle\n").repeated(250));
        // Holds the search word, so an answer naming this file would show that the walk entered
        // .git.
        write(QStringLiteral(".git/config"), "needle\n");
        // Opening a FIFO for reading blocks until something writes to it, so code that opened it
        // like a plain file would hang the test.
        ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("gen/fifo"))).constData(), 0600), 0);
    }

    // Resolved, because the temporary folder may itself be reached through a link, and the paths
    // compared in the tests must agree.
    QString base() const { return QFileInfo(m_dir.path()).canonicalFilePath(); }
    QString root() const { return base() + QStringLiteral("/reader"); }
    QString path(const QString& relative) const { return root() + u'/' + relative; }
    // Makes missing parent folders first. The assertion needs a void function and leaves just this
    // one. The bytes are on disk on return, since the QFile closes at the end of the scope.
    void write(const QString& relative, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that can't be read gives an empty text, so the comparison that uses it fails instead
    // of the test crashing.
    QString text(const QString& relative) const
    {
        return QString::fromUtf8(SafeFile::readRegular(path(relative)).value_or(QByteArray()));
    }

private:
    QTemporaryDir m_dir;
};

TEST_F(ReaderFixture, outlinesOfEveryFamily)
{
    auto s = [](const char* name, const char* kind, qint64 line) {
        return Symbol{QString::fromUtf8(name), QString::fromLatin1(kind), line};
    };
    const QList<std::pair<QString, QList<Symbol>>> files{
        {QStringLiteral("src/model.swift"), {s("A", "type", 1), s("B", "type", 2), s("run", "func", 3), s("A.B", "type", 5), s("C", "type", 6)}},
        {QStringLiteral("src/app.ts"), {s("Props", "type", 1), s("main", "func", 4), s("add", "func", 5), s("App", "type", 6), s("gen", "func", 7)}},
        {QStringLiteral("src/tool.py"), {s("A", "type", 1), s("f", "func", 2), s("fetch_needle", "func", 5)}},
        {QStringLiteral("src/crlf.py"), {s("Win", "type", 1), s("needle_run", "func", 2)}},
        {QStringLiteral("src/server.go"), {s("Server", "type", 3), s("Start", "func", 5), s("main", "func", 8)}},
        {QStringLiteral("src/lib.rs"), {s("Store", "type", 1), s("Kind", "type", 2), s("Holder", "type", 3), s("load", "func", 4), s("helper", "func", 5), s("Shape", "type", 6)}},
        {QStringLiteral("src/User.kt"), {s("User", "type", 1), s("fetchUser", "func", 4), s("Registry", "type", 5)}},
        {QStringLiteral("src/Main.java"), {s("Main", "type", 1), s("Mode", "type", 4)}},
        {QStringLiteral("src/shop.rb"), {s("Shop", "type", 1), s("Cart", "type", 2), s("empty?", "func", 3), s("add!", "func", 5)}},
        {QStringLiteral("src/page.php"), {s("Page", "type", 2), s("render", "func", 3), s("helper", "func", 4), s("Shown", "type", 6)}},
        {QStringLiteral("db/schema.sql"), {s("users", "table", 1), s("public.v", "table", 2), s("orders", "table", 3)}},
        {QStringLiteral("api/api.proto"), {s("Request", "type", 2), s("Search", "type", 3), s("Mode", "type", 4)}},
        {QStringLiteral("README.md"), {s("Reader fixture", "heading", 1), s("Part 2", "heading", 4)}},
        {QStringLiteral("docs/windows.md"), {s("Title", "heading", 1), s("Next needle", "heading", 3)}},
        {QStringLiteral("docs/oldmac.md"), {s("One", "heading", 1), s("Two", "heading", 1), s("Three", "heading", 2)}},
    };
    // The suffix, without its dot, tells outline() which language family to use. A mismatch
    // doesn't end the loop, and the file name in the message tells which family failed.
    for (const auto& [file, symbols] : files)
        EXPECT_EQ(ProjectReader::outline(text(file), QFileInfo(file).suffix()), symbols) << qPrintable(file);
}

TEST_F(ReaderFixture, numberedReadingOfEveryKindOfLineEnd)
{
    EXPECT_EQ(ProjectReader::read(text(QStringLiteral("src/crlf.py")), {}, {}, 400).body,
              QStringLiteral("1│class Win:\n2│    def needle_run(self):\n3│        pass\n4│"));
    EXPECT_EQ(ProjectReader::read(text(QStringLiteral("docs/lonecr.txt")), {}, {}, 400).body,
              QStringLiteral("1│first needle\rsecond needle\rthird"));
    // Both bounds are inclusive: 2 to 4 gives three lines, numbered as in the file. The total
    // stays 6 because it counts the lines of the whole file, not of the excerpt.
    const ProjectReader::Excerpt readme = ProjectReader::read(text(QStringLiteral("README.md")), 2, 4, 2000);
    EXPECT_EQ(readme.body, QStringLiteral("2│\n3│#### Deep\n4│## Part 2"));
    EXPECT_EQ(readme.total, 6);
}

TEST_F(ReaderFixture, filesListing)
{
    QStringList listed;
    for (const ProjectReader::FileEntry& entry : ProjectReader::files(root(), AIExclusion::builtIn(), 20000))
        listed.append(entry.path);
    // The order counts: capitals sort before small letters, and the two links stand where their
    // own folder falls, between gen/ and src/, not where the shown path would. README.md is
    // therefore listed twice, once as itself and once through a link. The FIFO is listed too, as
    // listing doesn't need to open it.
    EXPECT_EQ(listed, (QStringList{
                          QStringLiteral("Makefile"), QStringLiteral("README.md"), QStringLiteral("api/api.proto"),
                          QStringLiteral("data/blob.bin"), QStringLiteral("data/latin1.txt"), QStringLiteral("db/schema.sql"),
                          QStringLiteral("docs/lonecr.txt"), QStringLiteral("docs/oldmac.md"), QStringLiteral("docs/windows.md"),
                          QStringLiteral("gen/exact.txt"), QStringLiteral("gen/fifo"), QStringLiteral("gen/late-zero.txt"),
                          QStringLiteral("gen/many.txt"), QStringLiteral("gen/over.txt"),
                          // Links: outside by name alone, inside by the target's path.
                          QStringLiteral("outside.txt"), QStringLiteral("README.md"), QStringLiteral("src/Main.java"),
                          QStringLiteral("src/User.kt"), QStringLiteral("src/app.ts"), QStringLiteral("src/crlf.py"),
                          QStringLiteral("src/lib.rs"), QStringLiteral("src/model.swift"), QStringLiteral("src/page.php"),
                          QStringLiteral("src/server.go"), QStringLiteral("src/shop.rb"), QStringLiteral("src/tool.py")}));
}

TEST_F(ReaderFixture, textSearchAnswer)
{
    QStringList many;
    // Eight matches of gen/many.txt are written out. The search stops in that file at 201, so the
    // line after them says 201 - 8 = 193 more, not 242.
    for (int i = 1; i <= 8; ++i)
        many.append(QStringLiteral("  %1: needle").arg(i));
    const QString expected = QStringLiteral("10 ファイル\n"
                                            "docs/lonecr.txt\n  1: first needle\n  2: second needle\n"
                                            "docs/windows.md\n  3: ## Next needle\n"
                                            "gen/exact.txt\n  1: needle\n"
                                            "gen/late-zero.txt\n  1: needle\n  2: ")
        + QString(200, u'y') + QStringLiteral("…\ngen/many.txt\n")
        + many.join(u'\n')
        + QStringLiteral("\n  …（このファイルでほか 193 件）\n"
                         "Makefile\n  2: echo needle\n"
                         "README.md\n  5: needle in the readme\n"
                         "src/app.ts\n  8: // the needle and another needle\n  8: // the needle and another needle\n"
                         "src/crlf.py\n  2: def needle_run(self):\n"
                         "src/tool.py\n  5: async def fetch_needle():");
    EXPECT_EQ(ProjectReader::search(root(), AIExclusion::builtIn(), QStringLiteral("needle"), false, true, {}, {}, 80), expected);
}

TEST_F(ReaderFixture, symbolSearchAnswer)
{
    // The query is a part of a name with case ignored: "E" finds Store, Holder, helper and Shape
    // in src/lib.rs but not Kind or load. The linked README.md repeats its heading, as in the
    // listing.
    EXPECT_EQ(ProjectReader::findSymbols(root(), AIExclusion::builtIn(), QStringLiteral("E"), 60),
              QStringLiteral("README.md:1 heading Reader fixture\n"
                             "api/api.proto:2 type Request\napi/api.proto:3 type Search\napi/api.proto:4 type Mode\n"
                             "db/schema.sql:1 table users\ndb/schema.sql:3 table orders\n"
                             "docs/oldmac.md:1 heading One\ndocs/oldmac.md:2 heading Three\n"
                             "docs/windows.md:1 heading Title\ndocs/windows.md:3 heading Next needle\n"
                             "README.md:1 heading Reader fixture\n"
                             "src/Main.java:4 type Mode\n"
                             "src/User.kt:1 type User\nsrc/User.kt:4 func fetchUser\nsrc/User.kt:5 type Registry\n"
                             "src/app.ts:7 func gen\n"
                             "src/crlf.py:2 func needle_run\n"
                             "src/lib.rs:1 type Store\nsrc/lib.rs:3 type Holder\nsrc/lib.rs:5 func helper\nsrc/lib.rs:6 type Shape\n"
                             "src/page.php:2 type Page\nsrc/page.php:3 func render\nsrc/page.php:4 func helper\n"
                             "src/server.go:3 type Server\n"
                             "src/shop.rb:3 func empty?\n"
                             "src/tool.py:5 func fetch_needle"));
}

TEST_F(ReaderFixture, projectMap)
{
    EXPECT_EQ(ProjectReader::map(root(), AIExclusion::builtIn(), 6000),
              QStringLiteral("フォルダ（ファイル数・主な種類）:\n"
                             "- （直下） 4（md 2、(なし) 1、txt 1）\n"
                             "  Makefile README.md README.md outside.txt\n"
                             "- api/ 1（proto 1）\n"
                             "- data/ 2（bin 1、txt 1）\n"
                             "- db/ 1（sql 1）\n"
                             "- docs/ 3（md 2、txt 1）\n"
                             "- gen/ 5（txt 4、(なし) 1）\n"
                             "- src/ 10（py 2、go 1、java 1、kt 1）\n"
                             "\n"
                             "主なファイルの記号（型・関数・表・見出し）:\n"
                             "- src/lib.rs: Store, Kind, Holder, Shape, load, helper\n"
                             "- src/model.swift: A, B, A.B, C, run\n"
                             "- api/api.proto: Request, Search, Mode\n"
                             "- db/schema.sql: users, public.v, orders\n"
                             "- src/app.ts: Props, App, main, add, gen\n"
                             "- src/page.php: Page, Shown, render, helper\n"
                             "- src/shop.rb: Shop, Cart, empty?, add!\n"
                             "- src/User.kt: User, Registry, fetchUser\n"
                             "- src/Main.java: Main, Mode\n"
                             "- src/server.go: Server, Start, main\n"
                             "- src/tool.py: A, f, fetch_needle\n"
                             "- src/crlf.py: Win, needle_run\n"
                             "\n"
                             "文書: README.md README.md data/latin1.txt docs/lonecr.txt docs/oldmac.md docs/windows.md "
                             "gen/exact.txt gen/late-zero.txt gen/many.txt gen/over.txt outside.txt"));
}

// (path, line, matched text) of every match, sorted, grouped by path.
using Found = QMap<QString, QStringList>;

// Cuts the matched part out of the line's text and adds one entry per match, such as
// "2:needle_run", so two matches on a line give two entries, as in ripgrep().
Found ours(const ProjectSearch::Result& result)
{
    Found found;
    for (const ProjectSearch::FileMatches& file : result.files) {
        for (const ProjectSearch::Match& match : file.matches)
            found[file.path].append(QString::number(match.line) + u':' + match.text.mid(match.range.location, match.range.length));
    }
    return found;
}

// Runs rg with the size limit, skipped names and case and regex settings of our search, and brings
// its JSON output into the same form as ours(). Links and dotfiles are left out by rg's own
// defaults.
Found ripgrep(const QString& root, const QString& query, const ProjectSearch::Options& options)
{
    QStringList args{QStringLiteral("--json"), QStringLiteral("--no-ignore"), QStringLiteral("--max-filesize"),
                     QStringLiteral("2000000")};
    for (const QString& name : FileTree::hidden())
        args << QStringLiteral("-g") << u'!' + name;
    if (!options.caseSensitive)
        args << QStringLiteral("-i");
    if (!options.regex)
        args << QStringLiteral("-F");
    // With -e a query that starts with a dash is still taken as a pattern. The explicit "." keeps
    // rg from reading its standard input, which is a pipe under QProcess.
    args << QStringLiteral("-e") << query << QStringLiteral(".");
    QProcess rg;
    rg.setWorkingDirectory(root);
    rg.start(QStringLiteral("rg"), args);
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_TRUE(rg.waitForStarted()) << "ripgrep is missing (scripts/setup installs it)";
    EXPECT_TRUE(rg.waitForFinished(120000));
    Found found;
    // The output holds one JSON message per line. The empty piece after the last line end parses
    // to an empty object and is dropped by the type check, as are the begin, end and summary
    // messages.
    for (const QByteArray& line : rg.readAllStandardOutput().split('\n')) {
        const QJsonObject message = QJsonDocument::fromJson(line).object();
        if (message.value(QStringLiteral("type")).toString() != u"match")
            continue;
        const QJsonObject data = message.value(QStringLiteral("data")).toObject();
        // Searching "." makes rg report "./gen/many.txt"; the first two characters go so that the
        // keys equal those of ours().
        const QString path = data.value(QStringLiteral("path")).toObject().value(QStringLiteral("text")).toString().mid(2);
        const int number = data.value(QStringLiteral("line_number")).toInt();
        // rg sends one message per matching line, with the single matches as submatches.
        for (const QJsonValue& sub : data.value(QStringLiteral("submatches")).toArray()) {
            const QJsonObject match = sub.toObject().value(QStringLiteral("match")).toObject();
            found[path].append(QString::number(number) + u':' + match.value(QStringLiteral("text")).toString());
        }
    }
    return found;
}

// Each query runs through both searches. The files with a known difference are checked and taken
// out of both maps, so that the comparison at the end covers just the files on which the two must
// agree.
TEST_F(ReaderFixture, routineFindsWhatRipgrepFinds)
{
    // Enough matches in one folder for the total stop, searched for their own word.
    for (int i = 1; i <= 12; ++i)
        write(QStringLiteral("bulk/b%1.txt").arg(i, 2, 10, QLatin1Char('0')), QByteArray("bulkword\n").repeated(190));
    // The result names this link by its full path, while the other keys are relative to the root.
    const QString outsideLink = path(QStringLiteral("links/outside.txt"));
    // NEEDLE ignores case and so must find what needle finds. The first regular expression needs a
    // word character after the underscore, which needle_run has and fetch_needle() has not.
    const QList<std::pair<QString, ProjectSearch::Options>> queries{
        {QStringLiteral("needle"), {true, false, false}},
        {QStringLiteral("NEEDLE"), {false, false, false}},
        {QStringLiteral("ne+dle_\\w+"), {true, false, true}},
        {QStringLiteral("^needle$"), {true, false, true}},
        {QStringLiteral("bulkword"), {true, false, false}},
    };
    for (const auto& [query, options] : queries) {
        SCOPED_TRACE(query.toStdString());
        const ProjectSearch::Result result = ProjectSearch::search(query, options, root(), {});
        Found here = ours(result);
        Found there = ripgrep(root(), query, options);
        // True for the first two queries. The special files below hold the plain word, so the
        // other queries mostly expect nothing from them.
        const bool needles = query.compare(QStringLiteral("needle"), Qt::CaseInsensitive) == 0;

        // Known differences, each for its own reason.
        // Not UTF-8: skipped here, searched as bytes there.
        EXPECT_FALSE(here.contains(QStringLiteral("data/latin1.txt")));
        // take() gives an empty list for a missing key, so this line checks that rg finds
        // something for the plain word and nothing for the other queries, and removes the entry in
        // both cases.
        EXPECT_EQ(there.take(QStringLiteral("data/latin1.txt")).isEmpty(), !needles);
        // A zero byte after the first 4,096 bytes: searched here, binary there.
        EXPECT_FALSE(there.contains(QStringLiteral("gen/late-zero.txt")));
        const QStringList late = here.take(QStringLiteral("gen/late-zero.txt"));
        const QStringList lateExpected = needles ? QStringList{QStringLiteral("1:needle"), QStringLiteral("2:needle")}
            : query.startsWith(u'^')             ? QStringList{QStringLiteral("1:needle")}
                                                 : QStringList{};
        EXPECT_EQ(late, lateExpected);
        // A lone CR ends a line here, not there: the same matches on other lines.
        QStringList lone = here.take(QStringLiteral("docs/lonecr.txt"));
        QStringList loneThere = there.take(QStringLiteral("docs/lonecr.txt"));
        // Drops the line number and keeps all after the first colon, so a match that itself holds
        // a colon stays whole. The list is passed by value, which leaves the numbers in `lone` for
        // the check below.
        auto texts = [](QStringList list) {
            for (QString& entry : list)
                entry = entry.section(u':', 1);
            std::sort(list.begin(), list.end());
            return list;
        };
        EXPECT_EQ(texts(lone), texts(loneThere));
        if (needles) {
            EXPECT_EQ(lone, (QStringList{QStringLiteral("1:needle"), QStringLiteral("2:needle")}));
        }
        // Links to files are followed here (only the one leading outside shows), not there.
        EXPECT_EQ(here.take(outsideLink).isEmpty(), !needles);
        // The per-file stop: the first 201 matches.
        const QStringList many = here.take(QStringLiteral("gen/many.txt"));
        const QStringList manyThere = there.take(QStringLiteral("gen/many.txt"));
        // The lines of this file are exactly "needle", so the anchored query reaches the stop as
        // well.
        EXPECT_EQ(many.size(), needles || query.startsWith(u'^') ? 201 : 0);
        // rg reports all 250, so just its beginning is compared. When our list is empty, mid(0, 0)
        // is empty too.
        EXPECT_EQ(many, manyThere.mid(0, many.size()));
        // The total stop: files in walk order until 2,000 matches.
        if (query == u"bulkword") {
            EXPECT_TRUE(result.truncated);
            // Ten files give 1,900 matches, still under 2,000. The eleventh is searched to its end
            // and brings 11 * 190 = 2,090, so the total may pass the limit, and the twelfth file
            // is not reached.
            EXPECT_EQ(result.total, 2090);
            EXPECT_EQ(here.size(), 11);
            for (auto it = here.cbegin(); it != here.cend(); ++it)
                EXPECT_EQ(it.value(), there.take(it.key()));
            // The loop above took the eleven compared files out, which leaves the one our search
            // didn't reach. That leftover is also why this query skips the full comparison below.
            EXPECT_EQ(there.keys(), QStringList{QStringLiteral("bulk/b12.txt")});
            continue;
        }
        // Only the total stop sets this flag: gen/many.txt was cut at 201 matches for three of
        // these queries, and the result still doesn't count as truncated.
        EXPECT_FALSE(result.truncated);
        EXPECT_EQ(here, there);
    }
}

} // namespace

} // namespace reader_fixture_tests

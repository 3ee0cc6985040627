// SPDX-License-Identifier: GPL-3.0-or-later
// The project reader and the search routine beside the command-line tools that do the same
// work, each pair in one run: search over the system include folder beside ripgrep (one
// thread and all), listing a generated 100k-file tree beside find printing sizes, symbol
// search and the project map beside ctags -R, and a 100 MB file preview beside wc -l.
// Generated data lives in a temporary folder.
#include "domain/project/AIExclusionRules.h"
#include "models/project/FileReferences.h"
#include "services/project/FileTree.h"
#include "services/project/ProjectReader.h"
#include "services/search/ProjectSearch.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace project_reader_bench {

using namespace wexly;

namespace {

// Runs the project's search, listing, symbol, map and preview code on the same data as outside
// tools, and reports counters by which the results can be compared as well as the times. Search
// works on the system include folder, so its match counts depend on the machine; the rest uses a
// tree and a large text file generated once in a temporary folder. Each Query drives both the
// project's search and the ripgrep arguments, which keeps the two sides asking the same thing.
// Child processes go through runTool(), so a tool's time includes its start and the reading of its
// output.
const QString includeRoot = QStringLiteral("/usr/include");

struct Query {
    QString text;
    ProjectSearch::Options options;
};
// The options are filled by position: the first flag makes the search case-sensitive, and the
// third, set only in regexQuery, makes the text a pattern.
const Query literalQuery{QStringLiteral("QStringView"), {true, false, false}};
// The search's default options: caseless, so the signs that fold to "k" and "s" count too.
const Query caselessQuery{QStringLiteral("QStringView"), {}};
const Query caselessLockQuery{QStringLiteral("pthread_mutex_lock"), {}};
// Finds "memcpy(" as well as "memmove (", since spaces may stand before the bracket.
const Query regexQuery{QStringLiteral("mem(cpy|move)\\s*\\("), {true, false, true}};

// Translates a query into ripgrep's flags so that it covers a comparable set of files. --no-ignore
// stops ignore files from narrowing the search, and files above 2,000,000 bytes are passed over.
// With json set, the output can be parsed match by match.
QStringList ripgrepArguments(const Query& query, bool oneThread, bool json)
{
    QStringList args{QStringLiteral("--no-ignore"), QStringLiteral("--max-filesize"), QStringLiteral("2000000")};
    if (oneThread)
        args << QStringLiteral("-j1");
    if (json)
        args << QStringLiteral("--json");
    // A leading "!" turns a -g glob into an exclusion, so ripgrep leaves out the names in the
    // project's own hidden list.
    for (const QString& name : FileTree::hidden())
        args << QStringLiteral("-g") << u'!' + name;
    // ripgrep reads its pattern as a regular expression unless told otherwise; -F keeps a plain
    // query literal.
    if (!query.options.regex)
        args << QStringLiteral("-F");
    if (!query.options.caseSensitive)
        args << QStringLiteral("-i");
    // -e marks the next argument as the pattern, even if it were to begin with a dash.
    args << QStringLiteral("-e") << query.text << includeRoot;
    return args;
}

// Waits without a time limit and returns all of standard output, which is empty if the program did
// not start. ok reports a start and an end without a crash, not the exit code: ripgrep exits with
// 1 when it merely finds nothing.
QByteArray runTool(const QString& program, const QStringList& args, bool* ok = nullptr)
{
    QProcess process;
    process.start(program, args);
    const bool started = process.waitForStarted();
    process.waitForFinished(-1);
    if (ok)
        *ok = started && process.exitStatus() == QProcess::NormalExit;
    return process.readAllStandardOutput();
}

// Whether both find the same (path, line, matched text) set.
bool sameAsRipgrep(const Query& query)
{
    // Keys look like "dir/file.h:12:QStringView". Being a set, it holds two equal matches on one
    // line once, and the order in which files were searched does not matter.
    QSet<QString> ours;
    for (const ProjectSearch::FileMatches& file : ProjectSearch::search(query.text, query.options, includeRoot, {}).files) {
        for (const ProjectSearch::Match& match : file.matches)
            ours.insert(file.path + u':' + QString::number(match.line) + u':' + match.text.mid(match.range.location, match.range.length));
    }
    QSet<QString> theirs;
    // ripgrep's JSON output is one message per line. Those that begin or end a file, the summary,
    // and the empty piece after the last newline have no "match" type and are skipped.
    for (const QByteArray& line : runTool(QStringLiteral("rg"), ripgrepArguments(query, true, true)).split('\n')) {
        const QJsonObject message = QJsonDocument::fromJson(line).object();
        if (message.value(QStringLiteral("type")).toString() != u"match")
            continue;
        const QJsonObject data = message.value(QStringLiteral("data")).toObject();
        // Makes the path relative, like the search's own: the root has 12 characters, so cutting
        // 13 also drops the slash, and /usr/include/stdio.h becomes stdio.h.
        const QString path = data.value(QStringLiteral("path")).toObject().value(QStringLiteral("text")).toString().mid(includeRoot.size() + 1);
        for (const QJsonValue& sub : data.value(QStringLiteral("submatches")).toArray())
            theirs.insert(path + u':' + QString::number(data.value(QStringLiteral("line_number")).toInt()) + u':'
                          + sub.toObject().value(QStringLiteral("match")).toObject().value(QStringLiteral("text")).toString());
    }
    // Two empty sets do not count as agreement, so a query that finds nothing shows up as 0
    // instead of passing unnoticed.
    return !ours.isEmpty() && ours == theirs;
}

void searchInclude(benchmark::State& state, const Query& query)
{
    // The comparison runs once, before the timed loop. A difference only sets the counter to 0;
    // the benchmark still runs and reports its time.
    state.counters["same_as_rg"] = sameAsRipgrep(query) ? 1 : 0;
    int total = 0;
    for (auto _ : state)
        total = ProjectSearch::search(query.text, query.options, includeRoot, {}).total;
    state.counters["matches"] = total;
}

void ripgrepInclude(benchmark::State& state, const Query& query, bool oneThread)
{
    for (auto _ : state) {
        bool ok = false;
        // Plain output is asked for here, so ripgrep is not charged for writing JSON.
        benchmark::DoNotOptimize(runTool(QStringLiteral("rg"), ripgrepArguments(query, oneThread, false), &ok));
        if (!ok)
            state.SkipWithError("rg is missing");
    }
}

// Each wrapper fixes a query and, for ripgrep, the thread count. The literal and regex queries are
// set beside ripgrep with one thread and with its default; the two caseless ones only beside one
// thread.
void BM_SearchIncludeLiteral(benchmark::State& state) { searchInclude(state, literalQuery); }
void BM_SearchIncludeLiteralRipgrepOneThread(benchmark::State& state) { ripgrepInclude(state, literalQuery, true); }
void BM_SearchIncludeLiteralRipgrep(benchmark::State& state) { ripgrepInclude(state, literalQuery, false); }
void BM_SearchIncludeCaseless(benchmark::State& state) { searchInclude(state, caselessQuery); }
void BM_SearchIncludeCaselessRipgrepOneThread(benchmark::State& state) { ripgrepInclude(state, caselessQuery, true); }
void BM_SearchIncludeCaselessLock(benchmark::State& state) { searchInclude(state, caselessLockQuery); }
void BM_SearchIncludeCaselessLockRipgrepOneThread(benchmark::State& state) { ripgrepInclude(state, caselessLockQuery, true); }
void BM_SearchIncludeRegex(benchmark::State& state) { searchInclude(state, regexQuery); }
void BM_SearchIncludeRegexRipgrepOneThread(benchmark::State& state) { ripgrepInclude(state, regexQuery, true); }
void BM_SearchIncludeRegexRipgrep(benchmark::State& state) { ripgrepInclude(state, regexQuery, false); }
BENCHMARK(BM_SearchIncludeLiteral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchIncludeLiteralRipgrepOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchIncludeLiteralRipgrep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchIncludeCaseless)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchIncludeCaselessRipgrepOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchIncludeCaselessLock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchIncludeCaselessLockRipgrepOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchIncludeRegex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchIncludeRegexRipgrepOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchIncludeRegexRipgrep)->Unit(benchmark::kMillisecond);

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// The folder must already exist, since QFile does not create it. The file is flushed and closed
// when it goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// 100k files: 80k in 5,000 project folders of sources and documents, 15k in node_modules
// and 5k in .git, which every walk here leaves out.
const QString& tree()
{
    // Built on the first call and shared afterwards. The benchmarks call tree() before their
    // loops, so the 100k writes stay out of the timings.
    static const QString root = [] {
        const QString base = scratch().path() + QStringLiteral("/tree");
        const char* kinds[] = {"ts", "py", "go", "md", "json", "txt", "rs", "swift"};
        for (int i = 0; i < 80000; ++i) {
            const QString folder = base + QStringLiteral("/src/m%1/d%2").arg(i % 50).arg(i % 100);
            // Folder numbers repeat as i grows, so the first 5,000 rounds already make every
            // folder the later files need. The two loops below save mkpath calls in the same way.
            if (i < 5000)
                QDir().mkpath(folder);
            // The kind sets both the suffix and the text: i = 11 gives 11 % 8 = 3, so file11.md in
            // src/m11/d11 with the heading "Title 11". Kinds without a branch of their own share
            // the export lines.
            const char* kind = kinds[i % 8];
            QByteArray text;
            if (std::strcmp(kind, "md") == 0)
                text = "# Title " + QByteArray::number(i) + "\n\nSome words.\n";
            else if (std::strcmp(kind, "py") == 0)
                text = "class C" + QByteArray::number(i) + ":\n    def run(self):\n        pass\n";
            else if (std::strcmp(kind, "go") == 0)
                text = "package p\n\ntype T" + QByteArray::number(i) + " struct{}\n\nfunc Run() {}\n";
            else
                text = "export class C" + QByteArray::number(i) + " {}\nexport function f" + QByteArray::number(i) + "() {}\n";
            writeFile(folder + QStringLiteral("/file%1.%2").arg(i).arg(QLatin1StringView(kind)), text);
        }
        for (int i = 0; i < 15000; ++i) {
            const QString folder = base + QStringLiteral("/node_modules/p%1").arg(i % 500);
            if (i < 500)
                QDir().mkpath(folder);
            writeFile(folder + QStringLiteral("/index%1.js").arg(i), "export function g() {}\n");
        }
        for (int i = 0; i < 5000; ++i) {
            // Two hexadecimal digits with a leading zero, 00 to ff, like git's own object folders:
            // i = 10 goes to 0a.
            const QString folder = base + QStringLiteral("/.git/objects/%1").arg(i % 256, 2, 16, QLatin1Char('0'));
            if (i < 256)
                QDir().mkpath(folder);
            writeFile(folder + QStringLiteral("/o%1").arg(i), "blob");
        }
        return base;
    }();
    return root;
}

void BM_TreeFiles(benchmark::State& state)
{
    const QString root = tree();
    qsizetype count = 0;
    for (auto _ : state)
        count = ProjectReader::files(root, AIExclusion::builtIn(), 1000000).size();
    state.counters["files"] = double(count);
}
BENCHMARK(BM_TreeFiles)->Unit(benchmark::kMillisecond);

void BM_TreeFilesFind(benchmark::State& state)
{
    const QString root = tree();
    qsizetype lines = 0;
    for (auto _ : state) {
        bool ok = false;
        // Names that start with a dot and the three listed folders are pruned, so find does not
        // descend into them. -mindepth 1 keeps the root itself out of that test. %s makes find
        // look up each size, and the doubled backslash leaves the newline escape for find to
        // expand.
        const QByteArray out = runTool(QStringLiteral("find"),
                                       {root, QStringLiteral("-mindepth"), QStringLiteral("1"), QStringLiteral("("),
                                        QStringLiteral("-name"), QStringLiteral(".*"), QStringLiteral("-o"), QStringLiteral("-name"),
                                        QStringLiteral("node_modules"), QStringLiteral("-o"), QStringLiteral("-name"),
                                        QStringLiteral("DerivedData"), QStringLiteral("-o"), QStringLiteral("-name"),
                                        QStringLiteral("xcuserdata"), QStringLiteral(")"), QStringLiteral("-prune"),
                                        QStringLiteral("-o"), QStringLiteral("-type"), QStringLiteral("f"),
                                        QStringLiteral("-printf"), QStringLiteral("%s %P\\n")},
                                       &ok);
        if (!ok)
            state.SkipWithError("find failed");
        // One line is printed per file, so the newlines give the file count to hold against the
        // counter of BM_TreeFiles.
        lines = out.count('\n');
    }
    state.counters["files"] = double(lines);
}
BENCHMARK(BM_TreeFilesFind)->Unit(benchmark::kMillisecond);

// No generated file contains this text, so the call has no early hit to stop at.
void BM_TreeFindSymbolsNoMatch(benchmark::State& state)
{
    const QString root = tree();
    for (auto _ : state)
        benchmark::DoNotOptimize(ProjectReader::findSymbols(root, AIExclusion::builtIn(), QStringLiteral("zzzz-nothing"), 60));
}
BENCHMARK(BM_TreeFindSymbolsNoMatch)->Unit(benchmark::kMillisecond);

void BM_TreeMap(benchmark::State& state)
{
    const QString root = tree();
    for (auto _ : state)
        benchmark::DoNotOptimize(ProjectReader::map(root, AIExclusion::builtIn(), 6000));
}
BENCHMARK(BM_TreeMap)->Unit(benchmark::kMillisecond);

void BM_TreeCtags(benchmark::State& state)
{
    const QString root = tree();
    for (auto _ : state) {
        bool ok = false;
        // "-f -" sends the tags to standard output, where runTool() collects them, so no tags file
        // is left behind. The excludes keep ctags out of the two folders that the project's walks
        // skip.
        benchmark::DoNotOptimize(runTool(QStringLiteral("ctags"),
                                         {QStringLiteral("-R"), QStringLiteral("-f"), QStringLiteral("-"),
                                          QStringLiteral("--exclude=node_modules"), QStringLiteral("--exclude=.git"), root},
                                         &ok));
        if (!ok)
            state.SkipWithError("ctags is missing");
    }
}
BENCHMARK(BM_TreeCtags)->Unit(benchmark::kMillisecond);

// 100 MB of text with some non-ASCII characters on every line.
const QString& bigText()
{
    static const QString path = [] {
        const QString file = scratch().path() + QStringLiteral("/big.txt");
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        QByteArray block;
        // Lines are added until the block reaches 1,048,576 bytes, and the block is then written
        // 100 times. The file is therefore slightly over 100 MiB, and its line numbers start again
        // at 0 with each block.
        for (int i = 0; block.size() < (1 << 20); ++i)
            block += "line " + QByteArray::number(i) + " of the preview text, caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\n";
        for (int i = 0; i < 100; ++i)
            out.write(block);
        return file;
    }();
    return path;
}

void BM_Preview100MB(benchmark::State& state)
{
    const QString file = bigText();
    // Drops the last part of the path, leaving the scratch folder as the root against which
    // "big.txt" is looked up.
    const QString root = file.section(u'/', 0, -2);
    qint64 lines = 0;
    for (auto _ : state) {
        // A new object each round, so nothing an earlier one may have kept can shorten the
        // preview.
        FileReferences references(root);
        lines = references.preview(QStringLiteral("big.txt")).lineCount;
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_Preview100MB)->Unit(benchmark::kMillisecond);

void BM_Preview100MBWcL(benchmark::State& state)
{
    const QString file = bigText();
    for (auto _ : state) {
        bool ok = false;
        // wc -l counts newlines, and every generated line ends in one.
        benchmark::DoNotOptimize(runTool(QStringLiteral("wc"), {QStringLiteral("-l"), file}, &ok));
        if (!ok)
            state.SkipWithError("wc failed");
    }
}
BENCHMARK(BM_Preview100MBWcL)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace project_reader_bench

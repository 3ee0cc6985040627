// SPDX-License-Identifier: GPL-3.0-or-later
// Emmet in our script engine beside the same pinned library under node, on the same forty
// abbreviations; the first load is measured apart.
#include "services/editor/EmmetScriptHost.h"
#include "support/BuildPaths.h"

#include <benchmark/benchmark.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>

namespace EmmetBench {

using namespace wexly;

// Builds the workload once, on the first call, and hands out the same list afterwards, so our
// engine and node expand identical entries in the same order. Each entry is abbreviation, type,
// syntax, the order in which the callers index or destructure it. The groups give 23 + 4 + 9 + 2 +
// 2 = 40 entries over five type and syntax pairs.
const QList<QStringList>& abbreviations()
{
    static const QList<QStringList> list = [] {
        QList<QStringList> out;
        const char* const html[] = {"ul>li*3", "div.a#b", "a", "p", "!", "table>tr*2>td*2", "ul>li.item$*3", "h$*3",
                                    "div>p+p", "a:link", "input:email", "img", "form:post", "(header>nav)+main+footer",
                                    "ul>li{item $}*2", "div[title=x]", "span.a.b", "select>option*2", "em>.x", "ul>.x",
                                    "table>.row>.cell", "li.item$$@3*2", "link:css"};
        for (const char* a : html)
            out.append({QString::fromLatin1(a), QStringLiteral("markup"), QStringLiteral("html")});
        for (const char* a : {"div.a", "label[for=x]", "ul>li*2", "img"})
            out.append({QString::fromLatin1(a), QStringLiteral("markup"), QStringLiteral("jsx")});
        for (const char* a : {"m10", "p10-20", "w100p", "bd1-s#f00", "pos:a", "d:f", "fz12", "c#fff", "trs"})
            out.append({QString::fromLatin1(a), QStringLiteral("stylesheet"), QStringLiteral("css")});
        for (const char* a : {"m10", "bgc"})
            out.append({QString::fromLatin1(a), QStringLiteral("stylesheet"), QStringLiteral("scss")});
        for (const char* a : {"m10", "p"})
            out.append({QString::fromLatin1(a), QStringLiteral("stylesheet"), QStringLiteral("less")});
        return out;
    }();
    return list;
}

void BM_EmmetFirstLoad(benchmark::State& state)
{
    for (auto _ : state) {
        // A new host for each iteration keeps the load inside the timed loop; one host shared by
        // the iterations would pay for it only once.
        EmmetScriptHost host(EmmetScriptHost::resourcePath, 60000);
        benchmark::DoNotOptimize(host.expand(QStringLiteral("p"), QStringLiteral("markup"), QStringLiteral("html"), QStringLiteral("\t")));
    }
}
BENCHMARK(BM_EmmetFirstLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EmmetFortyInOurEngine(benchmark::State& state)
{
    EmmetScriptHost host(EmmetScriptHost::resourcePath, 60000);
    // One expansion before the loop keeps the first-use cost out of the timed passes. One
    // iteration then is all forty expansions, the same unit that the node script reports.
    host.expand(QStringLiteral("p"), QStringLiteral("markup"), QStringLiteral("html"), QStringLiteral("\t"));
    for (auto _ : state)
        for (const QStringList& a : abbreviations())
            benchmark::DoNotOptimize(host.expand(a[0], a[1], a[2], QStringLiteral("\t")));
}
BENCHMARK(BM_EmmetFortyInOurEngine)->Unit(benchmark::kMillisecond);

// Node runs the passes itself and reports the time of one, after a warm-up pass; `cache` gives
// the library the same per-syntax caches our host gives it.
void emmetUnderNode(benchmark::State& state, bool cache)
{
    QJsonArray input;
    for (const QStringList& a : abbreviations())
        input.append(QJsonArray::fromStringList(a));
    // With `-e` there is no script path in `process.argv`, so `argv[1]` is the library and
    // `argv[2]` the cache mode. The doubled backslashes leave the escapes for JavaScript to read.
    // The printed figure is the mean of 50 passes in seconds: 100,000,000 ns in total gives 0.002.
    const QString script = QStringLiteral(
        "const emmet = require(process.argv[1]);"
        "function field(i, p) { return '\\u0000' + i + ':' + (p || '') + '\\u0001'; }"
        "const list = JSON.parse(require('fs').readFileSync(0, 'utf8'));"
        "const caches = {}; const cached = process.argv[2] === 'cache';"
        "const cacheOf = (type, syntax) => cached ? (caches[type + '\\n' + syntax] ||= {}) : undefined;"
        "const pass = () => list.map(([abbr, type, syntax]) => emmet.default(abbr, { type, syntax,"
        " cache: cacheOf(type, syntax),"
        " options: { 'output.field': field, 'output.indent': '\\t', 'output.newline': '\\n' } }));"
        "pass(); const n = 50; const t = process.hrtime.bigint(); for (let i = 0; i < n; ++i) pass();"
        "process.stdout.write(String(Number(process.hrtime.bigint() - t) / n / 1e9));");
    for (auto _ : state) {
        QProcess node;
        node.start(QStringLiteral("node"), {QStringLiteral("-e"), script,
                                            build::benchData("/../../third_party/emmet/node_modules/emmet/dist/emmet.cjs"),
                                            cache ? QStringLiteral("cache") : QStringLiteral("plain")});
        node.write(QJsonDocument(input).toJson());
        // The script reads its standard input to the end before it expands anything, so without
        // this close node would wait until the timeout.
        node.closeWriteChannel();
        if (!node.waitForFinished(60000) || node.exitCode() != 0) {
            state.SkipWithError("node did not run the library");
            return;
        }
        // Manual time is in seconds, as the script prints it. Process start, loading the library
        // and the warm-up pass stay out of the result.
        state.SetIterationTime(node.readAllStandardOutput().toDouble());
    }
}
void BM_EmmetFortyUnderNode(benchmark::State& state)
{
    emmetUnderNode(state, false);
}
// The iteration count is fixed because each one starts a node process; left to choose, the
// benchmark library would go by the short reported time and start far more of them.
BENCHMARK(BM_EmmetFortyUnderNode)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_EmmetFortyUnderNodeWithCaches(benchmark::State& state)
{
    emmetUnderNode(state, true);
}
BENCHMARK(BM_EmmetFortyUnderNodeWithCaches)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace EmmetBench

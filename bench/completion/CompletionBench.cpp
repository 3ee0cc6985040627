// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/completion/CompletionSession.h"
#include "services/completion/DocumentWords.h"
#include "ui/editor/CompletionEngine.h"
#include "ui/editor/CompletionWindow.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QWindow>

#include <benchmark/benchmark.h>

#include <map>
#include <utility>
#include <optional>

namespace completion_bench {

using namespace wexly;

namespace {

QList<Suggestion> serverItems(int count)
{
    QList<Suggestion> items;
    items.reserve(count);
    const char* stems[] = {"get", "set", "document", "element", "handle", "create", "update", "render"};
    for (int i = 0; i < count; ++i) {
        Suggestion s;
        s.id = i;
        s.label = QString::fromLatin1(stems[i % 8]) + QStringLiteral("Item") + QString::number(i);
        s.filterText = s.label;
        items.append(s);
    }
    return items;
}

// One keystroke's scoring, filtering, ordering and cut to the 300 best.
void rankingForOneKeystroke(benchmark::State& state)
{
    const QList<Suggestion> items = serverItems(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CompletionSession::filtered(items, QStringLiteral("doi")));
}
BENCHMARK(rankingForOneKeystroke)->Arg(100)->Arg(10'000)->Unit(benchmark::kMillisecond);

// The same ranking of 10,000 labels beside fzf's filter mode over them, fzf's start-up (timed on
// an empty list in the same run) taken off. The figure is ours; "fzf_ms" is fzf's, "x_fzf" ours
// over it, each the fastest of the run.
void rankingBesideFzf(benchmark::State& state)
{
    const QString fzf = QStandardPaths::findExecutable(QStringLiteral("fzf"));
    if (fzf.isEmpty()) {
        state.SkipWithError("fzf is not installed (scripts/setup installs it)");
        return;
    }
    const QList<Suggestion> items = serverItems(10'000);
    QTemporaryDir dir;
    const QString labels = dir.filePath(QStringLiteral("labels"));
    const QString empty = dir.filePath(QStringLiteral("empty"));
    {
        QFile out(labels);
        QFile none(empty);
        if (!out.open(QIODevice::WriteOnly) || !none.open(QIODevice::WriteOnly)) {
            state.SkipWithError("no scratch files");
            return;
        }
        for (const Suggestion& s : items)
            out.write(s.label.toUtf8() + '\n');
    }
    const auto timedFzf = [&](const QString& input) -> std::optional<double> {
        QElapsedTimer clock;
        clock.start();
        QProcess process;
        process.setStandardInputFile(input);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(fzf, {QStringLiteral("--filter=doi")});
        process.waitForFinished(-1);
        // 1 means nothing matched, which is a result too.
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() > 1)
            return std::nullopt;
        return double(clock.nsecsElapsed()) / 1e9;
    };
    double ours = 1e9;
    double full = 1e9;
    double startUp = 1e9;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(CompletionSession::filtered(items, QStringLiteral("doi")));
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        ours = std::min(ours, seconds);
        state.SetIterationTime(seconds);
        const std::optional<double> withLabels = timedFzf(labels);
        const std::optional<double> withNone = timedFzf(empty);
        if (!withLabels || !withNone) {
            state.SkipWithError("fzf failed");
            return;
        }
        full = std::min(full, *withLabels);
        startUp = std::min(startUp, *withNone);
    }
    const double theirs = std::max(full - startUp, 1e-9);
    state.counters["fzf_ms"] = theirs * 1e3;
    state.counters["x_fzf"] = ours / theirs;
}
BENCHMARK(rankingBesideFzf)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// The word index of a text of a million units.
void wordIndexOfAMillionUnits(benchmark::State& state)
{
    QString text;
    int i = 0;
    while (text.size() < 1'000'000) {
        text += QStringLiteral("word%1 other_%2 ").arg(i % 30'000).arg(i % 7);
        ++i;
    }
    text.truncate(1'000'000);
    for (auto _ : state)
        benchmark::DoNotOptimize(DocumentWords::build(text));
}
BENCHMARK(wordIndexOfAMillionUnits)->Unit(benchmark::kMillisecond);

// The whole keystroke with the list open: the typed letter refilters the server's items, the
// window takes the rows and repaints. Three keystrokes are timed: one the session answers from
// the matches of the query before it ("do" and back to "d"), one that starts the word over, so
// no earlier query's matches serve and every item is scored ("d" for "e" and back), and one
// that brings a new server list (an incomplete list asks again on every letter), which the
// session takes in and ranks from the start. The figure beside 100 items is "x_100".
enum class Keystroke { cached, cacheMiss, newServerList };

std::map<std::pair<Keystroke, int>, double>& repaintedKeystrokes()
{
    static std::map<std::pair<Keystroke, int>, double> fastest;
    return fastest;
}

void keystrokeToRepaintedWindow(benchmark::State& state, Keystroke keystroke)
{
    const int count = int(state.range(0));
    QList<LSPCompletionItem> items;
    for (const Suggestion& s : serverItems(count)) {
        LSPCompletionItem item;
        item.label = s.label;
        items.append(item);
    }
    QString text = QStringLiteral("x = ");
    qsizetype cursor = text.size();
    int asked = 0;
    CompletionHost host;
    host.text = [&text] { return text; };
    host.cursors = [&cursor] { return QList<qsizetype>{cursor}; };
    host.caretRect = [](qsizetype) { return std::optional(QRect(200, 200, 2, 16)); };
    host.highlighting = QStringLiteral("typescript");
    host.languageID = QStringLiteral("typescript");
    host.suggestsWords = false;
    host.server.supports = [] { return true; };
    const bool incomplete = keystroke == Keystroke::newServerList;
    host.server.complete = [&items, &asked, incomplete](const QString&, LSPPosition, const std::optional<QString>&,
                                                        CompletionServer::Reply done) {
        ++asked;
        done(items, incomplete);
        return std::function<void()>([] {});
    };
    auto owned = std::make_unique<CompletionWindow>();
    CompletionWindow* window = owned.get();
    CompletionEngine engine(std::move(host), std::move(owned));
    const auto type = [&](const QString& typed) {
        text.insert(cursor, typed);
        cursor += typed.size();
        engine.textReplaced({cursor - typed.size(), 0}, typed);
    };
    const auto erase = [&] {
        text.remove(--cursor, 1);
        engine.textReplaced({cursor, 1}, QString());
    };
    type(QStringLiteral("d"));
    // Painting needs the window on the screen, which takes the events of its first showing.
    QElapsedTimer waited;
    waited.start();
    while (!(window->windowHandle() && window->windowHandle()->isExposed()) && waited.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!window->windowHandle() || !window->windowHandle()->isExposed()) {
        state.SkipWithError("the completion window never came on the screen");
        return;
    }
    const int askedBefore = asked;
    double best = 1e9;
    for (auto _ : state) {
        double seconds = 0;
        if (keystroke == Keystroke::cacheMiss) {
            // Back to the word's start, untimed; the other first letter is the keystroke.
            erase();
            window->repaint();
            QElapsedTimer clock;
            clock.start();
            type(QStringLiteral("e"));
            window->repaint();
            seconds = double(clock.nsecsElapsed()) / 1e9;
            erase();
            type(QStringLiteral("d"));
        } else {
            QElapsedTimer clock;
            clock.start();
            // "do" then back to "d": two keystrokes, each repainted.
            type(QStringLiteral("o"));
            window->repaint();
            erase();
            window->repaint();
            seconds = double(clock.nsecsElapsed()) / 2e9;
        }
        best = std::min(best, seconds);
        state.SetIterationTime(seconds);
    }
    // Only an incomplete list is asked for again.
    if ((asked > askedBefore) != incomplete || window->isHidden()) {
        state.SkipWithError("the keystrokes did not do what they time");
        return;
    }
    repaintedKeystrokes()[{keystroke, count}] = best;
    if (count != 100 && repaintedKeystrokes().contains({keystroke, 100}))
        state.counters["x_100"] = best / repaintedKeystrokes()[{keystroke, 100}];
}
BENCHMARK_CAPTURE(keystrokeToRepaintedWindow, cached, Keystroke::cached)
    ->Arg(100)->Arg(10'000)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keystrokeToRepaintedWindow, cacheMiss, Keystroke::cacheMiss)
    ->Arg(100)->Arg(10'000)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keystrokeToRepaintedWindow, newServerList, Keystroke::newServerList)
    ->Arg(100)->Arg(10'000)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

} // namespace completion_bench

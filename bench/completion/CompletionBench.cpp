// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/completion/CompletionSession.h"
#include "services/completion/DocumentWords.h"
#include "ui/editor/CompletionEngine.h"
#include "ui/editor/CompletionWindow.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QWindow>

#include <benchmark/benchmark.h>

#include <map>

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
// window takes the rows and repaints. The figure beside 100 items is "x_100".
std::map<int, double>& repaintedKeystrokes()
{
    static std::map<int, double> fastest;
    return fastest;
}

void keystrokeToRepaintedWindow(benchmark::State& state)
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
    CompletionHost host;
    host.text = [&text] { return text; };
    host.cursors = [&cursor] { return QList<qsizetype>{cursor}; };
    host.caretRect = [](qsizetype) { return std::optional(QRect(200, 200, 2, 16)); };
    host.highlighting = QStringLiteral("typescript");
    host.languageID = QStringLiteral("typescript");
    host.suggestsWords = false;
    host.server.supports = [] { return true; };
    host.server.complete = [&items](const QString&, LSPPosition, const std::optional<QString>&, CompletionServer::Reply done) {
        done(items, false);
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
    double best = 1e9;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // "do" then back to "d": two keystrokes, each repainted.
        type(QStringLiteral("o"));
        window->repaint();
        erase();
        window->repaint();
        const double seconds = double(clock.nsecsElapsed()) / 2e9;
        best = std::min(best, seconds);
        state.SetIterationTime(seconds);
    }
    repaintedKeystrokes()[count] = best;
    if (count != 100 && repaintedKeystrokes().contains(100))
        state.counters["x_100"] = best / repaintedKeystrokes()[100];
}
BENCHMARK(keystrokeToRepaintedWindow)->Arg(100)->Arg(10'000)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

} // namespace completion_bench

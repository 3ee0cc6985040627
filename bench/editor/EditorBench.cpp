// SPDX-License-Identifier: GPL-3.0-or-later
// The source editor on a 100,000-line C file (the vendored parser runtime's sources repeated)
// and on its first 1,000 lines, beside anchors measured in the same run on the same text:
// - opening to the first highlighted screen, beside ts_parser_parse of the whole text alone
//   ("x_parse") and beside the component's own C++ lexer styling the same screen;
// - one keystroke mid-file (insert, reparse, restyle, repaint), beside the same keystroke
//   restyled by the C++ lexer; the 100k case reports its multiple of the 1k case ("x_1k"), and
//   "settled_ms" the keystroke until its reparse (off the main thread past a size) is shown,
//   and "settled_x_1k" its multiple of the 1k case's;
// - the whole file highlighted, beside kate-syntax-highlighter writing ANSI for it, with the
//   time ts_parser_parse alone takes ("parse_ms");
// - a switch between two live editors of 100k lines, beside one of 100 lines ("x_100").
// Times are wall times; the multiples compare the fastest iterations.
#include "languages/CodeLanguage.h"
#include "languages/Highlighter.h"
#include "support/BuildPaths.h"
#include "ui/editor/DocumentHighlighting.h"
#include "ui/editor/EditorAppearance.h"
#include "ui/editor/SourceEditorView.h"

#include <Qsci/qscilexercpp.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>
#include <tree_sitter/api.h>

#include <map>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace editor_bench {

using namespace wexly;

namespace {

constexpr int screenLines = 60;

// The runtime's C sources, whole files repeated until the text holds `lines` lines; the last
// file is cut at a line that ends a top-level block, so the text stays one well-formed unit.
// Its syntax errors are the grammar's own reading of those files, each parsed alone (macros it
// cannot tell from code: 28 a copy), as in any real C source that uses such macros.
const QByteArray& cText(int lines)
{
    static std::map<int, QByteArray> texts;
    auto found = texts.find(lines);
    if (found != texts.end())
        return found->second;
    QList<QByteArray> sourceLines;
    const QDir dir(build::benchData("/../../third_party/tree-sitter/node_modules/tree-sitter/vendor/tree-sitter/lib/src"));
    for (const QString& name : dir.entryList({QStringLiteral("*.c")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (name != u"lib.c" && file.open(QIODevice::ReadOnly))
            sourceLines += file.readAll().split('\n');
    }
    QByteArray text;
    int count = 0;
    while (count < lines && !sourceLines.isEmpty()) {
        for (const QByteArray& line : std::as_const(sourceLines)) {
            text += line + '\n';
            // Past the count, stop after the next closing brace of a top-level block.
            if (++count >= lines && line == "}")
                break;
        }
    }
    return texts.emplace(lines, text).first->second;
}

const CodeLanguage& c() { return CodeLanguage::of(TreeSitterLanguage::c); }

template <typename Body>
double seconds(Body body)
{
    QElapsedTimer clock;
    clock.start();
    body();
    return double(clock.nsecsElapsed()) / 1e9;
}

template <typename Body>
double best(int runs, Body body)
{
    double fastest = 1e9;
    for (int i = 0; i < runs; ++i)
        fastest = std::min(fastest, seconds(body));
    return fastest;
}

double parseAlone(const QByteArray& text)
{
    return best(3, [&] {
        TSParser* parser = ts_parser_new();
        ts_parser_set_language(parser, c().language());
        TSTree* tree = ts_parser_parse_string(parser, nullptr, text.constData(), uint32_t(text.size()));
        ts_tree_delete(tree);
        ts_parser_delete(parser);
    });
}

int screenEnd(QsciScintilla& view) { return int(view.positionFromLineIndex(screenLines, 0)); }

std::unique_ptr<SourceEditorView> shownView()
{
    auto view = std::make_unique<SourceEditorView>();
    view->applyConfiguration(EditorAppearance::configuration(false, 13, false, IndentStyle{}, true));
    view->resize(1000, 800);
    view->show();
    return view;
}

void BM_EditorOpenToFirstScreen(benchmark::State& state)
{
    const QByteArray& text = cText(int(state.range(0)));
    double fastest = 1e9;
    for (auto _ : state) {
        const double t = seconds([&] {
            DocumentHighlighting highlighting(c());
            highlighting.setText(text);
            SourceEditorView view;
            view.loadText(text);
            highlighting.waitForParse();
            view.setHighlighting(&highlighting);
            view.styleUpTo(screenEnd(view));
            benchmark::DoNotOptimize(view.styleAt(10));
        });
        state.SetIterationTime(t);
        fastest = std::min(fastest, t);
    }
    const double lexer = best(3, [&] {
        QsciScintilla view;
        QsciLexerCPP cpp;
        view.setLexer(&cpp);
        view.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), text.constData());
        view.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, long(view.positionFromLineIndex(screenLines, 0)));
        view.setLexer(nullptr);
    });
    state.counters["x_parse"] = fastest / parseAlone(text);
    state.counters["qscilexercpp_ms"] = lexer * 1000;
}
BENCHMARK(BM_EditorOpenToFirstScreen)->Arg(1000)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

std::map<int, double>& keystrokes()
{
    static std::map<int, double> times;
    return times;
}

std::map<int, double>& settledKeystrokes()
{
    static std::map<int, double> times;
    return times;
}

// Types one character in the middle of the shown screen and takes it back, alternately.
template <typename Restyle>
double keystroke(QsciScintilla& view, int iterations, Restyle restyle)
{
    const int middle = view.lines() / 2;
    view.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(middle - 20));
    const long at = view.positionFromLineIndex(middle, 0);
    double fastest = 1e9;
    for (int i = 0; i < iterations; ++i) {
        fastest = std::min(fastest, seconds([&] {
            if (i % 2 == 0)
                view.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(at), "x");
            else
                view.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(at), 1L);
            restyle();
            view.viewport()->repaint();
        }));
    }
    return fastest;
}

void BM_EditorKeystrokeMidFile(benchmark::State& state)
{
    const int lines = int(state.range(0));
    const QByteArray& text = cText(lines);
    DocumentHighlighting highlighting(c());
    highlighting.setText(text);
    highlighting.waitForParse();
    const std::unique_ptr<SourceEditorView> view = shownView();
    view->loadText(text);
    view->setHighlighting(&highlighting);
    QCoreApplication::processEvents();
    double fastest = 1e9;
    for (auto _ : state) {
        const double t = keystroke(*view, 20, [] {});
        state.SetIterationTime(t);
        fastest = std::min(fastest, t);
    }
    keystrokes()[lines] = fastest;
    if (lines > 1000 && keystrokes().contains(1000))
        state.counters["x_1k"] = fastest / keystrokes()[1000];
    // Until the keystroke's own highlighting shows: a reparse that runs off the main thread
    // is waited for here.
    const double settled = keystroke(*view, 10, [&] { highlighting.waitForParse(); });
    state.counters["settled_ms"] = settled * 1000;
    settledKeystrokes()[lines] = settled;
    if (lines > 1000 && settledKeystrokes().contains(1000))
        state.counters["settled_x_1k"] = settled / settledKeystrokes()[1000];

    QsciScintilla other;
    QsciLexerCPP cpp;
    other.setLexer(&cpp);
    other.resize(1000, 800);
    other.show();
    other.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), text.constData());
    QCoreApplication::processEvents();
    state.counters["qscilexercpp_ms"] = keystroke(other, 20, [] {}) * 1000;
    other.setLexer(nullptr);
}
BENCHMARK(BM_EditorKeystrokeMidFile)->Arg(1000)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_EditorWholeFileHighlighted(benchmark::State& state)
{
    const QByteArray& text = cText(100000);
    double fastest = 1e9;
    double tree = 1e9;
    for (auto _ : state) {
        double parsed = 0;
        const double t = seconds([&] {
            Highlighter highlighter(c());
            highlighter.setParseBudget(std::chrono::milliseconds(60000));
            parsed = seconds([&] { highlighter.setText(text); });
            benchmark::DoNotOptimize(highlighter.runs(0, uint32_t(text.size())).size());
        });
        state.SetIterationTime(t);
        if (t < fastest) {
            fastest = t;
            tree = parsed;
        }
    }
    // The fastest run's split: the tree (with injections), then the query and the runs.
    state.counters["tree_ms"] = tree * 1000;
    state.counters["runs_ms"] = (fastest - tree) * 1000;
    const QString kate = QStandardPaths::findExecutable(QStringLiteral("kate-syntax-highlighter"));
    if (kate.isEmpty()) {
        state.SkipWithError("kate-syntax-highlighter is not installed (libkf5syntaxhighlighting-tools)");
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.c"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return;
    file.close();
    const double anchor = best(2, [&] {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(kate, {QStringLiteral("-f"), QStringLiteral("ansi"), QStringLiteral("-s"), QStringLiteral("C"), path});
        process.waitForFinished(120000);
    });
    state.counters["kate_ms"] = anchor * 1000;
    state.counters["x_kate"] = fastest / anchor;
    // The share the parse alone takes, beside the anchor.
    state.counters["parse_ms"] = parseAlone(text) * 1000;
}
BENCHMARK(BM_EditorWholeFileHighlighted)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

std::map<int, double>& switches()
{
    static std::map<int, double> times;
    return times;
}

// Two live editors stacked, one shown: a switch hides it, shows the other and paints it.
void BM_EditorTabSwitch(benchmark::State& state)
{
    const int lines = int(state.range(0));
    const QByteArray& text = cText(lines);
    QWidget host;
    host.resize(1000, 800);
    DocumentHighlighting first(c()), second(c());
    first.setText(text);
    second.setText(text);
    first.waitForParse();
    second.waitForParse();
    auto* a = new SourceEditorView(&host);
    auto* b = new SourceEditorView(&host);
    a->loadText(text);
    b->loadText(text);
    a->setHighlighting(&first);
    b->setHighlighting(&second);
    for (SourceEditorView* view : {a, b}) {
        view->setGeometry(host.rect());
        view->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(lines / 2));
    }
    b->hide();
    host.show();
    QCoreApplication::processEvents();
    double fastest = 1e9;
    bool showingA = true;
    for (auto _ : state) {
        double round = 1e9;
        for (int i = 0; i < 10; ++i) {
            round = std::min(round, seconds([&] {
                SourceEditorView* from = showingA ? a : b;
                SourceEditorView* to = showingA ? b : a;
                from->hide();
                to->show();
                to->viewport()->repaint();
                showingA = !showingA;
            }));
        }
        state.SetIterationTime(round);
        fastest = std::min(fastest, round);
    }
    switches()[lines] = fastest;
    if (lines > 100 && switches().contains(100))
        state.counters["x_100"] = fastest / switches()[100];
}
BENCHMARK(BM_EditorTabSwitch)->Arg(100)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace editor_bench

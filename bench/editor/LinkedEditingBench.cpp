// SPDX-License-Identifier: GPL-3.0-or-later
// One whole keystroke in an HTML document (the key through the view's routing, the support's
// reactions on the next turn, the repaint), with occurrence marks shown and linked tag names
// held, beside the same keystroke in the same place with neither ("x_plain"). The key is typed
// inside an opening tag's name in the middle of the text, so with linked ranges it is repeated
// in the closing tag; before each timed key the marks come back (the rest passes on a fake
// clock and the fake server answers at once), so each key clears a thousand marks.
#include "languages/Highlighter.h"
#include "models/settings/AppSettings.h"
#include "services/platform/FakeClock.h"
#include "services/platform/Preferences.h"
#include "ui/editor/EditorLanguageSupport.h"
#include "ui/editor/EditorOffsets.h"
#include "ui/editor/LinkedEditing.h"
#include "ui/editor/SourceEditorView.h"

#include <benchmark/benchmark.h>
#include <tree_sitter/api.h>

#include <QtCore/QElapsedTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

#include <map>

namespace linked_editing_bench {

using namespace wexly;

namespace {

constexpr int markedLines = 1000;
// `<div class="row">`: the class value starts at this character of every filler line.
constexpr int rowCharacter = 12;

struct Document {
    QString text;
    int middle = 0;
};

Document html(int lines)
{
    Document out;
    out.middle = lines / 2;
    for (int i = 0; i < lines; ++i) {
        if (i == out.middle)
            out.text += QStringLiteral("<section></section>\n");
        else
            out.text += QStringLiteral("<div class=\"row\"><span id=\"n%1\">item %1</span></div>\n").arg(i);
    }
    return out;
}

struct Editor {
    MemoryPreferences preferences;
    AppSettings settings{preferences};
    std::unique_ptr<EditorLanguageSupport> support;
    SourceEditorView view;

    Editor(const Document& document, bool features)
    {
        support = std::make_unique<EditorLanguageSupport>(QStringLiteral("/bench/page.html"),
                                                          DocumentLanguage::detect(QStringLiteral("/bench/page.html")),
                                                          document.text, settings);
        // The shell's hooks, as the app sets them.
        support->onTextChange = [](const EditorTextChange& change) { benchmark::DoNotOptimize(change.length); };
        support->reportChange = [](const QString&, const QString& text, const DocumentLanguage&,
                                   const std::optional<TextChangeSpan>&) {
            benchmark::DoNotOptimize(text.size());
        };
        if (features) {
            const int middle = document.middle;
            support->serverHooks.documentHighlights = [middle](LSPPosition, std::function<void(QList<LSPRange>)> done) {
                QList<LSPRange> found;
                for (int line = middle - markedLines / 2; line < middle + markedLines / 2; ++line)
                    if (line != middle)
                        found.append(LSPRange{{line, rowCharacter}, {line, rowCharacter + 3}});
                done(found);
            };
            support->serverHooks.linkedEditingRanges = [support = support.get()](LSPPosition position,
                                                                                 std::function<void(QList<LSPRange>)> done) {
                const QString text = support->text();
                const TextPositions positions(text);
                const qsizetype lineStart = positions.offset({position.line, 0});
                const qsizetype close = text.indexOf(QStringLiteral("</"), lineStart);
                const qsizetype nameEnd = text.indexOf(u'>', lineStart);
                const int length = int(nameEnd - lineStart - 1);
                const int closeAt = int(close - lineStart + 2);
                done({LSPRange{{position.line, 1}, {position.line, 1 + length}},
                      LSPRange{{position.line, closeAt}, {position.line, closeAt + length}}});
            };
        }
        support->attach(&view);
        view.resize(1000, 800);
        view.show();
        QApplication::setActiveWindow(&view);
        view.setFocus();
        view.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(document.middle - 20));
    }
    ~Editor() { support->detach(); }

    void caret(int offset)
    {
        view.SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(EditorOffsets::toBytes(view, offset)));
        QCoreApplication::processEvents();
    }
    void key(int code, const QString& text)
    {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(&view, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QApplication::sendEvent(&view, &release);
    }
};

std::map<int, double>& plainKeystrokes()
{
    static std::map<int, double> times;
    return times;
}

// Types a letter inside the middle tag's name ("sectio|n") and takes it back, alternately.
void keystrokes(benchmark::State& state, bool features)
{
    const int lines = int(state.range(0));
    const Document document = html(lines);
    FakeClock clock;
    SharedClockScope scope(clock);
    Editor editor(document, features);
    QCoreApplication::processEvents();
    const int nameInside = int(document.text.indexOf(QStringLiteral("<section>"))) + 7;
    editor.caret(nameInside);
    clock.advance(OccurrenceHighlighter::restMs + 1);
    QCoreApplication::processEvents();
    if (features && (editor.support->linkedEditing().ranges().size() != 2 ||
                     editor.support->occurrences().marks().size() != markedLines - 1)) {
        state.SkipWithError("the marks or the linked ranges did not come");
        return;
    }
    double fastest = 1e9;
    int typed = 0;
    for (auto _ : state) {
        double total = 0;
        for (int i = 0; i < 20; ++i) {
            clock.advance(OccurrenceHighlighter::restMs + 1);
            QCoreApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            if (typed++ % 2 == 0)
                editor.key(Qt::Key_X, QStringLiteral("x"));
            else
                editor.key(Qt::Key_Backspace, {});
            QCoreApplication::processEvents();
            editor.view.viewport()->repaint();
            const double t = double(timer.nsecsElapsed()) / 1e9;
            total += t;
            fastest = std::min(fastest, t);
        }
        state.SetIterationTime(total / 20);
    }
    // Every key was repeated in the closing tag and taken back: the text is as it began.
    if (features && (editor.support->linkedEditing().ranges().size() != 2 || editor.support->text() != document.text)) {
        state.SkipWithError("the key was not repeated in the closing tag");
        return;
    }
    state.counters["fastest_us"] = fastest * 1e6;
    if (!features)
        plainKeystrokes()[lines] = fastest;
    else if (plainKeystrokes().contains(lines))
        state.counters["x_plain"] = fastest / plainKeystrokes()[lines];
}

void BM_HtmlKeystrokePlain(benchmark::State& state)
{
    keystrokes(state, false);
}
BENCHMARK(BM_HtmlKeystrokePlain)->Arg(1000)->Arg(100000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_HtmlKeystrokeWithMarksAndLinkedRanges(benchmark::State& state)
{
    keystrokes(state, true);
}
BENCHMARK(BM_HtmlKeystrokeWithMarksAndLinkedRanges)->Arg(1000)->Arg(100000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The reparse behind a key that unbalances the tags (a letter typed into the middle opening
// tag's name, so every tag after it nests differently, and taken back), as the pool runs it:
// the highlighter's edit, beside the runtime's incremental parse of the same edit alone
// ("parse_ms"), both the fastest of the keys.
void BM_HtmlUnbalancingReparse(benchmark::State& state)
{
    const int lines = int(state.range(0));
    const QByteArray text = html(lines).text.toUtf8();
    const auto at = uint32_t(text.indexOf("<section>") + 7);
    const CodeLanguage& language = CodeLanguage::of(TreeSitterLanguage::html);
    Highlighter highlighter(language);
    highlighter.setParseBudget(std::chrono::milliseconds(60000));
    if (!highlighter.setText(text)) {
        state.SkipWithError("the document did not parse");
        return;
    }
    double fastest = 1e9;
    int typed = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const bool typing = typed++ % 2 == 0;
        const QList<ByteRange> changed = typing ? highlighter.edit(at, at, "x") : highlighter.edit(at, at + 1, {});
        const double t = double(timer.nsecsElapsed()) / 1e9;
        benchmark::DoNotOptimize(changed.size());
        state.SetIterationTime(t);
        fastest = std::min(fastest, t);
    }
    if (highlighter.text() != text && highlighter.text().size() != text.size() + 1) {
        state.SkipWithError("the edits did not reach the text");
        return;
    }
    // The runtime alone: the same edits through ts_tree_edit and a parse from the old tree.
    TSParser* parser = ts_parser_new();
    ts_parser_set_language(parser, language.language());
    TSTree* tree = ts_parser_parse_string(parser, nullptr, text.constData(), uint32_t(text.size()));
    QByteArray current = text;
    double parse = 1e9;
    const auto point = [&](uint32_t offset) {
        const qsizetype lineStart = current.lastIndexOf('\n', qsizetype(offset) - 1) + 1;
        return TSPoint{uint32_t(current.left(offset).count('\n')), uint32_t(offset - lineStart)};
    };
    for (int i = 0; i < 6; ++i) {
        const bool typing = i % 2 == 0;
        TSInputEdit edit{at, typing ? at : at + 1, typing ? at + 1 : at, point(at), point(typing ? at : at + 1), {}};
        if (typing)
            current.insert(at, 'x');
        else
            current.remove(at, 1);
        edit.new_end_point = point(edit.new_end_byte);
        QElapsedTimer timer;
        timer.start();
        ts_tree_edit(tree, &edit);
        TSTree* next = ts_parser_parse_string(parser, tree, current.constData(), uint32_t(current.size()));
        parse = std::min(parse, double(timer.nsecsElapsed()) / 1e9);
        ts_tree_delete(tree);
        tree = next;
    }
    ts_tree_delete(tree);
    ts_parser_delete(parser);
    state.counters["fastest_ms"] = fastest * 1000;
    state.counters["parse_ms"] = parse * 1000;
}
BENCHMARK(BM_HtmlUnbalancingReparse)->Arg(100000)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

} // namespace linked_editing_bench

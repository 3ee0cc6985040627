// SPDX-License-Identifier: GPL-3.0-or-later
// cat of a 100 MB file of coloured lines mixing Latin and CJK text through the terminal
// surface (a real pty, libvterm and our drawing, repaints at the frame), shown, hidden and in
// a split beside another shown surface; beside the emulator alone (libvterm's own feed of the
// same bytes into a screen with no view) and beside Debian's xterm with the same font, timed
// on the first 10 MB (xterm takes minutes for all of it; its start is measured apart and left
// out). MB/s in the counters; run under xvfb-run with QT_QPA_PLATFORM=xcb for a real X server
// (xterm needs one).
#include "services/terminal/PtyProcess.h"
#include "services/terminal/TerminalScreen.h"
#include "ui/terminal/TerminalSurface.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QWidget>

#include <optional>

#include <vterm.h>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace cat_throughput_bench {

using namespace wexly;

namespace {

constexpr qsizetype wholeBytes = 100 * 1000 * 1000;
constexpr qsizetype xtermBytes = 10 * 1000 * 1000;
const QString font = QStringLiteral("Noto Sans Mono CJK JP");

// Lines of words in 256 and true colours, bold and underlined stretches, Latin and CJK words,
// about 110 columns each, the same every run.
QByteArray colouredText(qsizetype size)
{
    static const char* const latin[] = {"build", "target", "src/ui/terminal", "warning:", "0x7ffd", "OK", "--release"};
    static const char* const cjk[] = {"日本語の出力", "ターミナル", "設定を開く", "接続中", "終わりました", "漢字かな交じり"};
    QByteArray out;
    out.reserve(size + 256);
    quint32 seed = 12345;
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    int line = 0;
    while (out.size() < size) {
        int columns = 0;
        while (columns < 110) {
            const quint32 pick = next();
            switch (pick % 4) {
            case 0: out += "\x1b[38;5;" + QByteArray::number(pick % 256) + 'm'; break;
            case 1:
                out += "\x1b[38;2;" + QByteArray::number(pick % 256) + ';' + QByteArray::number((pick >> 8) % 256) + ';' +
                       QByteArray::number((pick >> 16) % 256) + 'm';
                break;
            case 2: out += (pick & 16) ? "\x1b[1m" : "\x1b[4m"; break;
            default: out += "\x1b[0m"; break;
            }
            if (pick & 1) {
                const QByteArray word = cjk[pick % 6];
                out += word;
                columns += int(QString::fromUtf8(word).size()) * 2;
            } else {
                const QByteArray word = latin[pick % 7];
                out += word;
                columns += int(word.size());
            }
            out += ' ';
            ++columns;
        }
        out += "\x1b[0m " + QByteArray::number(++line) + '\n';
    }
    return out;
}

struct Files {
    QTemporaryDir folder;
    QString whole;
    QString first;
    QByteArray wholeBytes;
    Files()
    {
        wholeBytes = colouredText(cat_throughput_bench::wholeBytes);
        whole = folder.path() + QStringLiteral("/whole.txt");
        first = folder.path() + QStringLiteral("/first.txt");
        QFile a(whole);
        QFile b(first);
        if (a.open(QIODevice::WriteOnly))
            a.write(wholeBytes);
        if (b.open(QIODevice::WriteOnly))
            b.write(wholeBytes.left(xtermBytes));
    }
};

Files& files()
{
    static Files instance;
    return instance;
}

const QStringList environment{QStringLiteral("TERM=xterm-256color"), QStringLiteral("LANG=C.UTF-8"),
                              QStringLiteral("PATH=/usr/bin:/bin")};

// Runs cat of the file in `surface` to its end (every byte read and fed); the seconds taken.
std::optional<double> catThrough(TerminalSurface& surface, const QString& path)
{
    bool ended = false;
    surface.onProcessEnded = [&](std::optional<int>) { ended = true; };
    QElapsedTimer elapsed;
    elapsed.start();
    if (!surface.startProcess(QStringLiteral("/bin/cat"), {path}, environment, QStringLiteral("/")))
        return std::nullopt;
    while (!ended && elapsed.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // The last frame.
    surface.repaint();
    return ended ? std::optional(elapsed.nsecsElapsed() / 1e9) : std::nullopt;
}

void report(benchmark::State& state, qsizetype bytes, double seconds)
{
    state.SetIterationTime(seconds);
    state.counters["MB/s"] = double(bytes) / 1e6 / seconds;
}

QSize screenPixels(const TerminalSurface& surface, int columns, int rows)
{
    return QSize(surface.cellSize().width() * columns, surface.cellSize().height() * rows);
}

void runSurface(benchmark::State& state, bool shown, bool split)
{
    const Files& f = files();
    for (auto _ : state) {
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        auto* surface = new TerminalSurface;
        row->addWidget(surface);
        TerminalSurface* other = nullptr;
        if (split) {
            other = new TerminalSurface;
            row->addWidget(other);
            other->feedScreen(f.wholeBytes.left(64 * 1024));
        }
        window.resize(screenPixels(*surface, split ? 240 : 120, 40));
        if (shown)
            window.show();
        else
            surface->resize(screenPixels(*surface, 120, 40));
        QCoreApplication::processEvents();
        const std::optional<double> seconds = catThrough(*surface, f.whole);
        if (!seconds) {
            state.SkipWithError("cat did not finish");
            return;
        }
        report(state, f.wholeBytes.size(), *seconds);
    }
}

void BM_CatShownSurface(benchmark::State& state) { runSurface(state, true, false); }
BENCHMARK(BM_CatShownSurface)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CatHiddenSurface(benchmark::State& state) { runSurface(state, false, false); }
BENCHMARK(BM_CatHiddenSurface)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CatSplitSurface(benchmark::State& state) { runSurface(state, true, true); }
BENCHMARK(BM_CatSplitSurface)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The emulator alone: the same bytes fed in the pty's chunks into a screen of the same size.
void BM_FeedScreenNoView(benchmark::State& state)
{
    const Files& f = files();
    for (auto _ : state) {
        TerminalScreen screen(40, 120);
        QElapsedTimer elapsed;
        elapsed.start();
        for (qsizetype at = 0; at < f.wholeBytes.size(); at += PtyProcess::chunkBytes)
            screen.feed(f.wholeBytes.mid(at, PtyProcess::chunkBytes));
        report(state, f.wholeBytes.size(), elapsed.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_FeedScreenNoView)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// libvterm alone, as its own tools feed it: the bytes in the same chunks into its screen of
// the same size, no scroll-back kept, nothing drawn.
void BM_LibvtermOwnFeed(benchmark::State& state)
{
    const Files& f = files();
    for (auto _ : state) {
        VTerm* vt = vterm_new(40, 120);
        vterm_set_utf8(vt, 1);
        VTermScreen* screen = vterm_obtain_screen(vt);
        vterm_screen_reset(screen, 1);
        QElapsedTimer elapsed;
        elapsed.start();
        for (qsizetype at = 0; at < f.wholeBytes.size(); at += PtyProcess::chunkBytes)
            vterm_input_write(vt, f.wholeBytes.constData() + at,
                              size_t(std::min<qsizetype>(PtyProcess::chunkBytes, f.wholeBytes.size() - at)));
        vterm_screen_flush_damage(screen);
        report(state, f.wholeBytes.size(), elapsed.nsecsElapsed() / 1e9);
        vterm_free(vt);
    }
}
BENCHMARK(BM_LibvtermOwnFeed)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Seconds of one xterm run of `command`, or none.
std::optional<double> xtermRun(const QStringList& command)
{
    QProcess xterm;
    QElapsedTimer elapsed;
    elapsed.start();
    xterm.start(QStringLiteral("xterm"), QStringList{QStringLiteral("-fa"), font, QStringLiteral("-fs"), QStringLiteral("12"),
                                                     QStringLiteral("-geometry"), QStringLiteral("120x40"),
                                                     QStringLiteral("-e")} +
                                             command);
    if (!xterm.waitForStarted(10000) || !xterm.waitForFinished(600000) || xterm.exitCode() != 0)
        return std::nullopt;
    return elapsed.nsecsElapsed() / 1e9;
}

void BM_XtermCatFirst10MB(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("xterm needs an X server: run under xvfb-run with QT_QPA_PLATFORM=xcb");
        return;
    }
    const Files& f = files();
    for (auto _ : state) {
        const std::optional<double> start = xtermRun({QStringLiteral("true")});
        const std::optional<double> whole = xtermRun({QStringLiteral("cat"), f.first});
        if (!start || !whole) {
            state.SkipWithError("xterm did not run (scripts/setup installs it)");
            return;
        }
        report(state, xtermBytes, std::max(1e-3, *whole - *start));
        state.counters["start ms"] = *start * 1000;
    }
}
BENCHMARK(BM_XtermCatFirst10MB)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

} // namespace cat_throughput_bench

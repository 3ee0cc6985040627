// SPDX-License-Identifier: GPL-3.0-or-later
// The editor commands beside outside programs doing the same work, in the same run:
// - the gutter marks of a 100 000-line file after 50 scattered edits, beside
//   "git diff --no-index -U0" of the same two texts;
// - the diff view's rows and first paint of a 10 000-line change, beside "git diff" of it shown
//   in a QPlainTextEdit;
// - 5 000 references in 500 files grouped with their line texts, beside "rg -n -w" finding the
//   same name in those files.
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelNavigation.h"
#include "models/settings/AppSettings.h"
#include "models/lsp/LanguageServers.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "ui/editor/DiffView.h"
#include "ui/editor/GitGutterMarks.h"
#include "ui/editor/SourceEditorView.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QPlainTextEdit>

#include <benchmark/benchmark.h>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace editor_commands_bench {

using namespace wexly;

namespace {

// Waits without a time limit, since a negative timeout turns off the 30-second default of
// waitForFinished. The exit code is not looked at: "git diff --no-index" exits with 1 when the two
// files differ, which is the normal case here. A program that is not found gives an empty array.
QByteArray outputOf(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(program), arguments);
    // The child sees end of input at once, so a program that reads its standard input cannot wait
    // for more.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    return process.readAllStandardOutput();
}

// Replaces a file that exists but creates no folders, so the caller makes the parent path first.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QString lineText(const char* word, int i) { return QStringLiteral("%1 %2 of a line that reads like code();\n").arg(QLatin1String(word)).arg(i); }

struct Texts {
    QTemporaryDir dir;
    QString old100k;
    QString new100k;
    QString old10k;
    QString new10k;
    QString path(const char* name) const { return dir.path() + u'/' + QLatin1String(name); }
};

// 100 000 lines and the same after 50 edits spread through it (changed, inserted and removed
// lines in turn); 10 000 lines and the same with every line changed.
Texts& texts()
{
    // Built on the first call and kept for the process. The benchmarks call this before their
    // timed loops, so the building is not measured.
    static Texts* made = [] {
        auto* t = new Texts;
        QStringList lines;
        for (int i = 0; i < 100000; ++i)
            lines.append(lineText("line", i));
        // Joined before the edits, because the loop below changes the same list in place.
        t->old100k = lines.join(QString());
        for (int edit = 0; edit < 50; ++edit) {
            // The first edit is at index 1000 and the last at 1000 + 49 * 1990 = 98510, inside the
            // list. The wide spacing keeps the edits from touching each other. There are 17
            // changed, 17 inserted and 16 removed lines, so the new text has 100,001 lines.
            const int at = 1000 + edit * 1990;
            switch (edit % 3) {
            case 0: lines[at] = lineText("changed", at); break;
            case 1: lines.insert(at, lineText("inserted", at)); break;
            default: lines.removeAt(at); break;
            }
        }
        t->new100k = lines.join(QString());
        for (int i = 0; i < 10000; ++i) {
            t->old10k += lineText("old", i);
            t->new10k += lineText("new", i);
        }
        // git reads these files while the editor side diffs the strings in memory; both must hold
        // the same text for the times to compare.
        writeFile(t->path("old100k.txt"), t->old100k.toUtf8());
        writeFile(t->path("new100k.txt"), t->new100k.toUtf8());
        writeFile(t->path("old10k.txt"), t->old10k.toUtf8());
        writeFile(t->path("new10k.txt"), t->new10k.toUtf8());
        return t;
    }();
    return *made;
}

// Renders into an image in memory, so the widget need not be shown. The image takes the widget's
// size, so resize the widget before calling.
void paint(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    widget.render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

} // namespace

// Loading the text and installing the marks happen once, outside the loop; an iteration is the
// line diff and the update of the view.
static void BM_EditorGutterMarks100kLinesAfter50Edits(benchmark::State& state)
{
    Texts& t = texts();
    SourceEditorView view;
    view.loadText(t.new100k.toUtf8());
    GitGutterMarks::install(view);
    GitGutterMarks marks;
    for (auto _ : state) {
        // A diff without a value is passed on as an empty list of changes.
        const std::optional<QList<LineDiff::Change>> changes = LineDiff::changes(t.old100k, t.new100k);
        marks.update(changes.value_or(QList<LineDiff::Change>()), view);
        benchmark::DoNotOptimize(marks.changes().size());
    }
    state.counters["changes"] = double(marks.changes().size());
}
BENCHMARK(BM_EditorGutterMarks100kLinesAfter50Edits)->Unit(benchmark::kMillisecond);

// The time includes starting the git process and reading back all its output. With --no-color, a
// user's git settings cannot add colour codes to that output.
static void BM_EditorGitDiffNoIndexU0Of100kLines(benchmark::State& state)
{
    Texts& t = texts();
    for (auto _ : state)
        benchmark::DoNotOptimize(outputOf(QStringLiteral("git"), {"diff", "--no-index", "-U0", "--no-color",
                                                                  t.path("old100k.txt"), t.path("new100k.txt")})
                                     .size());
}
BENCHMARK(BM_EditorGitDiffNoIndexU0Of100kLines)->Unit(benchmark::kMillisecond);

static void BM_EditorDiffViewRowsAndFirstPaint10kLines(benchmark::State& state)
{
    Texts& t = texts();
    for (auto _ : state) {
        // A new view in each iteration makes every paint a first paint. Its 900 by 700 size
        // matches the text edit in the git benchmark below, so both paint the same area.
        DiffRowsView view;
        view.resize(900, 700);
        view.setRows(LineDiff::rows(t.old10k, t.new10k, 3).value_or(QList<LineDiff::Row>()));
        paint(view);
    }
}
BENCHMARK(BM_EditorDiffViewRowsAndFirstPaint10kLines)->Unit(benchmark::kMillisecond);

static void BM_EditorGitDiffInPlainTextEdit10kLines(benchmark::State& state)
{
    Texts& t = texts();
    for (auto _ : state) {
        QPlainTextEdit view;
        view.resize(900, 700);
        view.setPlainText(QString::fromUtf8(
            outputOf(QStringLiteral("git"), {"diff", "--no-index", "--no-color", t.path("old10k.txt"), t.path("new10k.txt")})));
        paint(view);
    }
}
BENCHMARK(BM_EditorGitDiffInPlainTextEdit10kLines)->Unit(benchmark::kMillisecond);

namespace {

// 500 files of 40 lines in a project, each naming "needle" on ten of them, and the server's
// 5 000 locations of it.
struct References {
    QTemporaryDir dir;
    MemoryPreferences preferences;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<ProjectModel> model;
    QList<LSPLocation> locations;
};

References& references()
{
    static References* made = [] {
        auto* r = new References;
        const QString root = r->dir.path();
        for (int f = 0; f < 500; ++f) {
            // The remainder by 20 spreads the files over 20 folders, 25 in each.
            const QString relative = QStringLiteral("src/folder%1/file%2.c").arg(f % 20).arg(f);
            QDir().mkpath(QFileInfo(root + u'/' + relative).path());
            QByteArray text;
            for (int line = 0; line < 40; ++line) {
                if (line % 4 == 1) {
                    text += "    int value = needle(" + QByteArray::number(line) + ") + other;\n";
                    // Positions count from zero and the end is exclusive: "    int value = " takes
                    // 16 columns, and the six letters of "needle" end before column 22. Changing
                    // the text above means changing these numbers too.
                    r->locations.append(LSPLocation{LanguageServers::uri(root + u'/' + relative),
                                                    LSPRange{LSPPosition{line, 16}, LSPPosition{line, 22}}});
                } else {
                    text += "    int plain" + QByteArray::number(line) + " = compute(x, y);\n";
                }
            }
            writeFile(root + u'/' + relative, text);
        }
        // The in-memory preferences and the fresh store root are set before the settings and the
        // model are built, which keeps the order of set-up the same as their use.
        Preferences::setStandard(&r->preferences);
        ProjectLocalStore::useFreshRootOverride();
        r->settings = std::make_unique<AppSettings>(r->preferences);
        Project project;
        project.rootURL = root;
        r->model = std::make_unique<ProjectModel>(project, *r->settings);
        return r;
    }();
    return *made;
}

} // namespace

static void BM_EditorReferences5000In500FilesGrouped(benchmark::State& state)
{
    References& r = references();
    for (auto _ : state)
        benchmark::DoNotOptimize(groupedMatches(*r.model, r.locations).size());
    state.counters["places"] = double(r.locations.size());
}
BENCHMARK(BM_EditorReferences5000In500FilesGrouped)->Unit(benchmark::kMillisecond);

// Output goes to a pipe, where rg leaves out line numbers unless -n asks for them. --no-config
// keeps a user's own rg options from changing the work.
static void BM_EditorRipgrepWordIn500Files(benchmark::State& state)
{
    References& r = references();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            outputOf(QStringLiteral("rg"), {"-n", "-w", "--no-config", "needle", r.dir.path() + QStringLiteral("/src")}).size());
}
BENCHMARK(BM_EditorRipgrepWordIn500Files)->Unit(benchmark::kMillisecond);

} // namespace editor_commands_bench

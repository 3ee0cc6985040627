// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary text as a --script value, a step's argument and the numbers of --window-frame,
// --perf, --home-size and presentAfter. Every step has a name; frames stay in the coordinate range; the
// readers never end the process.
// Then the text as scripts run by the step runner on a scratch project, once as it is and once
// with its steps renamed to the steps that act on boards, the editor, the slide show, the file
// tree and the terminals, their arguments kept; the tasks run for a minute and a half of a fake
// clock. The runner never crashes or hangs, each trace entry is one line under its tag, and
// nothing is written outside the project and the trace's folder.
// One project and its model serve every input: making and loading a model costs far more than
// a script, so between scripts the tasks stop, tabs, terminals and the show close, the board
// comes back empty with no undo history and alone, the layout, the folder and the clock's
// date come back to how they started, and the threads' work ends. Each input so costs what
// its steps cost; what was left used to pile up and slow every later save.
#include "app/harness/DebugSnapshot.h"
#include "app/harness/HarnessHost.h"
#include "app/harness/HarnessOptions.h"
#include "domain/board/BoardCommand.h"
#include "domain/project/Project.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/TourPlayer.h"
#include "models/project/EditorTabs.h"
#include "models/project/Presentation.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "models/settings/AppSettings.h"
#include "models/terminals/TerminalsModel.h"
#include "services/platform/BlockingWork.h"
#include "services/platform/FakeClock.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/ProjectStore.h"
#include "services/speech/FakeSpeechSynth.h"
#include "ui/home/HomeSize.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

namespace harness_script_fuzz {
// Set once the stage is made: its files are scratch, and a disk's sync costs more than a script.
bool scratchWrites = false;
}

// The program's own sync calls, which the targets share: this target's skip the disk.
extern "C" int fsync(int fd)
{
    static const auto next = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    return harness_script_fuzz::scratchWrites ? 0 : next(fd);
}
extern "C" int fdatasync(int fd)
{
    static const auto next = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    return harness_script_fuzz::scratchWrites ? 0 : next(fd);
}

namespace harness_script_fuzz {

using namespace wexly;

namespace {

void requireAt(bool condition, int line)
{
    if (!condition) {
        fprintf(stderr, "requirement failed at line %d\n", line);
        abort();
    }
}
#define require(condition) requireAt((condition), __LINE__)

// The steps whose names the second script takes, by the first character of each name given.
const char* const steps[] = {
    "updateReady", "updated", "updateProbe", "drawFrame", "holdFiles", "placeHeld", "palette", "filePicker",
    "selectShape", "placePDF", "importPDF", "presentWindowed", "presentFullScreen", "presentNext",
    "presentFullScreenBriefly", "presentAfter", "newFile", "renameReadme", "openFile", "openMany", "askInline",
    "echo", "probeScroll", "ttsCheck", "textSize", "typePrompt", "search", "openFirstMatch", "replaceUI",
    "scrollRight", "terminalDock", "demoSlides", "demoHTMLDeck", "tableProbe", "listProbe", "edgeProbe", "erProbe",
    "cardProbe", "bandProbe", "commentProbe", "tourProbe", "connectDrag", "connectDone", "connectEmpty", "hoverPort",
    "connectFrame", "portClick", "textClick", "textTyping", "textEmpty", "snapMove", "snapGap", "sideResize",
    "nestFrames", "demoFrames", "selectEdge", "where", "board", "editor", "clearBoard",
};

// The project's window as the probes look for it; no menus.
class ScratchHost final : public HarnessHost {
public:
    QString title;
    QList<HarnessWindow> windows() const override { return {{1, title, true, QRect(0, 0, 1200, 800), QSize(1200, 800)}}; }
    void closeWindow(quintptr) override {}
    void setWindowFrame(quintptr, const QRect&) override {}
    void toggleFullScreen(quintptr) override {}
    void setContentSize(quintptr, const QSize&) override {}
    std::optional<QRect> mainScreen() const override { return QRect(0, 0, 1600, 1000); }
    QList<HarnessMenu> mainMenu() const override { return {}; }
    QString displayName() const override { return QStringLiteral("Wexly"); }
};

constexpr QDir::Filters everyEntry = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// Everything under the folder but the entries at its top named in `kept`, with sizes: what a
// step wrote. The kept folders are not walked: they grow with the project's own data.
QStringList filesUnder(const QString& folder, const QStringList& kept)
{
    QStringList out;
    const QDir top(folder);
    for (const QFileInfo& entry : top.entryInfoList(everyEntry)) {
        if (kept.contains(entry.fileName()))
            continue;
        out.append(entry.fileName() + u' ' + QString::number(entry.size()));
        if (!entry.isDir() || entry.isSymLink())
            continue;
        QDirIterator it(entry.filePath(), everyEntry, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            out.append(top.relativeFilePath(path) + u' ' + QString::number(it.fileInfo().size()));
        }
    }
    out.sort();
    return out;
}

struct Stage {
    QTemporaryDir root;
    MemoryPreferences preferences;
    std::unique_ptr<AppSettings> settings;
    FakeClock clock;
    std::unique_ptr<SharedClockScope> scope;
    ScratchHost host;
    QStringList before;
    QString folder; // the project's
    std::unique_ptr<ProjectModel> model;
    PanelLayout startLayout;
    Board startBoard;
    Date startDate;
    QString runtime() const { return root.path() + QStringLiteral("/runtime"); }
};

void removeEntry(const QFileInfo& entry)
{
    if (entry.isDir() && !entry.isSymLink())
        QDir(entry.filePath()).removeRecursively();
    else
        QFile::remove(entry.filePath());
}

// Removes what the folder holds but the entries named in `kept` (none through a link).
void keepOnly(const QString& folder, const QStringList& kept)
{
    for (const QFileInfo& entry : QDir(folder).entryInfoList(everyEntry))
        if (!kept.contains(entry.fileName()) || entry.isSymLink())
            removeEntry(entry);
}

// The project's own files as every script finds them. Only what differs is written: a write
// sends the file tree and the boards a change to look at.
void restoreProjectFiles(const QString& folder)
{
    keepOnly(folder, {QStringLiteral(".tessary"), QStringLiteral("README.md"), QStringLiteral("Sources")});
    const QString sources = folder + QStringLiteral("/Sources");
    if (const QFileInfo entry(sources); entry.exists() && !entry.isDir())
        removeEntry(entry);
    keepOnly(sources, {QStringLiteral("main.txt")});
    QDir().mkpath(sources);
    for (const auto& [name, text] : {std::pair{"README.md", "# r\n"}, std::pair{"Sources/main.txt", "x\n"}}) {
        const QString path = folder + u'/' + QLatin1String(name);
        if (const QFileInfo entry(path); entry.isDir())
            removeEntry(entry);
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll() == text)
            continue;
        file.close();
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
}

// Bounds on the tasks' work and on the waiting threads' at the end of an input, under the
// fuzzer's own -timeout of ten seconds.
constexpr int taskWorkMs = 2000;
constexpr int blockingWaitMs = 3000;

void turn()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QThreadPool::globalInstance()->waitForDone(2);
    QCoreApplication::processEvents();
}

Stage& stage()
{
    static Stage* made = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "harness_script_fuzz";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
        auto* s = new Stage;
        scratchWrites = true;
        const QString root = QDir(s->root.path()).canonicalPath();
        for (const char* folder : {"home", "config", "data", "cache", "runtime", "store", "work"})
            QDir().mkpath(root + u'/' + QLatin1String(folder));
        QFile::setPermissions(s->runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(s->runtime()));
        qputenv("SHELL", "/bin/sh");
        Preferences::setStandard(&s->preferences);
        s->preferences.setBool(QStringLiteral("tour.voice"), false);
        SpeechSynth::setFactory([] { return std::make_unique<FakeSpeechSynth>(); });
        ProjectLocalStore::setRootOverride(root + QStringLiteral("/store"));
        s->settings = std::make_unique<AppSettings>(s->preferences);
        s->scope = std::make_unique<SharedClockScope>(s->clock);
        TraceLog::setTracedForTesting({QStringLiteral("harness")});
        s->before = filesUnder(root, {QStringLiteral("runtime"), QStringLiteral("store")});
        // The project and its model, loaded once, with a scratch board.
        s->folder = root + QStringLiteral("/p/tdemo");
        restoreProjectFiles(s->folder);
        s->host.title = QStringLiteral("tdemo");
        Project project;
        project.rootURL = s->folder;
        s->model = std::make_unique<ProjectModel>(project, *s->settings);
        s->model->boards().load();
        for (int i = 0; i < 400 && s->model->boards().loadState() == ProjectBoards::LoadState::loading; ++i) {
            s->model->store().waitForPosted();
            turn();
        }
        require(s->model->boards().boardModel() != nullptr);
        s->startLayout = s->model->layout().current();
        s->startBoard = s->model->boards().boardModel()->board();
        s->startDate = s->clock.now();
        // The scratch folder goes with the process. The stage itself is never destroyed: its
        // model's threads and the statics they use end with the process.
        std::atexit([] { QDir(stage().root.path()).removeRecursively(); });
        return s;
    }();
    return *made;
}

// Brings the project back to how the first script found it: no tab, no terminal, no show or
// tour, the first board alone and empty in view at the start's layout with no undo history,
// the folder holding its two files and the data folder its own files only, and the clock's
// date where it started. What a script leaves would otherwise pile up and make every later
// save slower.
void resetProject(Stage& s)
{
    ProjectModel& model = *s.model;
    if (model.presentation().isActive())
        model.presentation().end();
    for (const EditorTab& tab : QList<EditorTab>(model.tabs().list()))
        model.tabs().closeTab(tab.path);
    for (const TerminalsModel::Tab& tab : QList<TerminalsModel::Tab>(model.terminals().tabs()))
        model.terminals().close(tab.id);
    ProjectBoards& boards = model.boards();
    for (const Board& board : QList<Board>(boards.list()))
        if (board.id != s.startBoard.id)
            boards.deleteBoard(board.id);
    if (boards.boardModel()->board().id != s.startBoard.id)
        boards.switchBoard(s.startBoard.id);
    WindowLayout& layout = model.layout();
    layout.closePalette();
    layout.closeTerminal();
    layout.setSurface(Surface::board);
    layout.setNavigatorMode(NavigatorMode::tree);
    layout.setLayout(s.startLayout);
    if (BoardModel* board = boards.boardModel()) {
        if (board->tour().isActive())
            board->tour().end(false);
        if (CanvasInteraction* interaction = board->interaction()) {
            interaction->endEditing();
            interaction->cancel();
        }
        QList<QUuid> ids;
        for (const BoardNode& node : board->board().nodes)
            ids.append(node.id);
        // Not a step of the history: emptying is the harness's, not a script's.
        if (!ids.isEmpty())
            board->applyUnrecorded({BoardCommand::delete_(ids)}, QStringLiteral("空にする"));
        // Comments, tables of data and what else the board holds go back in one change.
        if (board->board() != s.startBoard)
            board->changeComments([&](Board& value) {
                value = s.startBoard;
                return true;
            });
        board->clearSelection();
        board->setSelectedEdgeID(std::nullopt);
        board->setActivities({});
        board->setRedoStack({});
    }
    restoreProjectFiles(s.folder);
    // Board files of other boards (a step writes one of a newer format): the data folder keeps
    // the manifest and the board's own file.
    const Project& project = model.project();
    keepOnly(project.tessaryURL(), {QFileInfo(project.manifestURL()).fileName(), QFileInfo(project.boardsURL()).fileName()});
    keepOnly(project.boardsURL(), {QFileInfo(project.boardFileURL(s.startBoard.id)).fileName()});
    // Each script starts at the same date: a version of the board is kept every half hour of
    // it, so the first input's stays the only one.
    s.clock.setNow(s.startDate);
    // Work a script left on the store's thread and the waiting threads (a version kept before
    // an agent's change) ends with its input: after the last input the process exits, and work
    // still running then meets the statics it uses already destroyed.
    model.store().waitForPosted();
    BlockingWork::pool().waitForDone(blockingWaitMs);
    turn();
}

// Runs the script on the scratch project, then the clock until every task has ended; the
// checks follow, and the project is reset for the next script. With `flush` the boards' saves
// are written first (they sync to disk, which costs more than most scripts: once an input).
void runOnScratchProject(Stage& s, const QString& script, bool flush)
{
    const QString root = QDir(s.root.path()).canonicalPath();
    QFile::remove(s.runtime() + QStringLiteral("/tsry-dev.log"));
    ProjectModel& model = *s.model;
    if (BoardModel* board = model.boards().boardModel())
        board->setCanvasSize(Size{1200, 800});
    DebugSnapshot::runScript(model, s.host, script);
    // The longest task (a where: watch) samples for a minute; none needs a second of work. A
    // show stepped every millisecond (presentAfter may name billions of steps) would take ten.
    QElapsedTimer working;
    working.start();
    for (int ms = 0; ms < 90000 && DebugSnapshot::runningTasks() > 0 && working.elapsed() < taskWorkMs; ms += 250) {
        s.clock.advance(250);
        turn();
    }
    // What is still waiting was asked to wait that long (presentAfter may name years of
    // steps): it stops here, as the run would end; the fuzzer's time limit bounds the rest.
    DebugSnapshot::stopTasksForTesting();
    if (flush) {
        s.clock.advance(ProjectBoards::saveBoundMs);
        for (int i = 0; i < 8; ++i) {
            model.store().waitForPosted();
            turn();
            if (model.boards().saveTasks().isEmpty() && model.boards().pendingBoards().isEmpty())
                break;
        }
    } else {
        turn();
    }

    // One line per entry: its time, a blank, a bracketed tag.
    static const QRegularExpression entry(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d \\[[^\\]\\n]+\\]"));
    QFile log(s.runtime() + QStringLiteral("/tsry-dev.log"));
    if (log.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = log.readAll();
        require(bytes.isEmpty() || bytes.endsWith('\n'));
        require(!bytes.contains('\0') && !bytes.contains('\r'));
        for (const QString& line : QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts))
            require(entry.match(line).hasMatch());
    }
    // Steps write into the project only (the trace and the per-user store have folders of their own).
    require(filesUnder(root, {QStringLiteral("runtime"), QStringLiteral("store"), QStringLiteral("p")}) == s.before);
    resetProject(s);
}

} // namespace

// The fuzzer's own bookkeeping of rare features costs far more than an input here: an input
// reaches tens of thousands of edges, and the entropic schedule looks each one up in a list
// of every feature seen fewer than 255 times, which early on is nearly all of them. Plain
// scheduling runs several times as many inputs in the same seconds; an -entropic flag given
// still wins (the later flag counts).
int initialize(int* argc, char*** argv)
{
    static std::vector<char*> arguments;
    static char plain[] = "-entropic=0";
    arguments.assign(*argv, *argv + *argc);
    arguments.insert(arguments.begin() + std::min<int>(1, *argc), plain);
    arguments.push_back(nullptr);
    *argc = int(arguments.size()) - 1;
    *argv = arguments.data();
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    QStringList renamed;
    for (const QStringList& parts : readScript(text)) {
        require(parts.size() == 1 || parts.size() == 2);
        require(!parts[0].isEmpty() && !parts[0].contains(u':') && !parts[0].contains(u','));
        require(parts.size() == 1 || !parts[1].isEmpty());
        const char* name = steps[parts[0].front().unicode() % std::size(steps)];
        renamed.append(QLatin1String(name) + (parts.size() == 2 ? u':' + parts[1] : QString()));
    }

    for (const QRect& screen : {QRect(0, 0, 1600, 1000), QRect(-1920, -300, 1920, 1080)}) {
        if (const std::optional<QRect> frame = windowFrame(text, screen)) {
            require(frame->width() >= 1 && frame->height() >= 1);
            require(frame->right() < 32767 && frame->bottom() < 32767);
        }
    }

    if (const std::optional<QSize> size = HomeSize::parse(text))
        require(size->width() >= 0 && size->height() >= 0 && size->width() <= QWIDGETSIZE_MAX
                && size->height() <= QWIDGETSIZE_MAX);

    const PresentAfter numbers = presentAfterNumbers(text);
    require(std::isfinite(numbers.seconds) && std::isfinite(numbers.e));
    require(std::abs(numbers.b) <= 2147483648LL && std::abs(numbers.c) <= 2147483648LL);

    // The text as an argument list, split at line feeds.
    const HarnessOptions options = HarnessOptions::read(text.split(u'\n'));
    (void)options.perfCount();

    // A script joined from the renamed steps splits into the same steps (no argument holds a
    // comma or is empty), so it runs them as listed.
    // Relative paths in arguments resolve in a folder of the stage's own, only while the
    // scripts run: the fuzzer's own corpus and crash paths are relative to where it started.
    Stage& s = stage();
    const QByteArray started = QFile::encodeName(QDir::currentPath());
    require(::chdir(QFile::encodeName(QDir(s.root.path()).canonicalPath() + QStringLiteral("/work")).constData()) == 0);
    runOnScratchProject(s, text, false);
    runOnScratchProject(s, renamed.join(u','), true);
    require(::chdir(started.constData()) == 0);
    return 0;
}

} // namespace harness_script_fuzz
// The targets share compiles: the next file may use the name.
#undef require

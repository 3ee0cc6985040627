// SPDX-License-Identifier: GPL-3.0-or-later
// Shared by the runner and the row files of rows/: the application under test (App), the
// input primitives (real keys, clicks and the pointer through the X server, and the pings that
// say the application has handled them), the waits for what the application writes (trace
// lines, where: places, board files), the screen's pictures, the stand-in servers and the
// fixtures the rows start from. Each says what it does where it is declared.
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QProcess>
#include <QtCore/QRect>
#include <QtCore/QRegularExpression>
#include <QtCore/QSemaphore>
#include <QtCore/QSize>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QScopeGuard>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QColor>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtGui/QStyleHints>
#include <QtGui/QWindow>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusError>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVirtualObject>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include "services/ai/LoopbackHTTPServer.h"
#include "support/FakeCloud.h"
#include "support/FakeUpdateFeed.h"
#include "support/BuildPaths.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

class App;

QString messagesURL();

struct Work {
    QString root;     // the temporary folder of the run
    QString project;  // the project folder inside it
    QString runtime;  // XDG_RUNTIME_DIR, 0700
    App* app = nullptr; // the application under test, while it runs
    QProcess* speech = nullptr; // a sound case's speech service, ours to end and start again
    QString logPath() const { return runtime + QStringLiteral("/tsry-dev.log"); }
};

QByteArray readAll(const QString& path);

// Lines of the trace log that contain `text`.
int logCount(const Work& work, const QString& text);

// Some board file of the project holds every one of `texts` and none of `absent`.
bool boardFileHolds(const Work& work, const QStringList& texts, const QStringList& absent = {});

// A PNG file written to its end: the signature, and the IEND chunk last.
bool wholePNG(const QString& path);

// The picture's size from its header.
QSize pngSize(const QString& path);

// The last trace line that contains `text`.
QString lastLogLine(const Work& work, const QString& text);

// The project window's chrome in a 1440×900 frame's picture: both side cards, both panel
// toggles and the centre band's location button, found at their places in the layer stack
// (the menu bar above it measured from the picture).
QString chromeMissing(const QString& path);

struct Case {
    QString name;
    // The project folder's contents before the start (an empty folder by default).
    std::function<void(const Work&)> fixture;
    // Arguments after the executable; {project} and {work} are replaced.
    QStringList arguments;
    // Holds once the application has done what the case expects; the message says what is missing.
    std::function<QString(const Work&)> missing;
    // Milliseconds after the expectation holds before SIGTERM.
    int settleMs = 0;
    // On an X server only, while the application still runs: what the X server disagrees with.
    std::function<QString(const Work&)> onX = {};
    // After the application ended with 0: what is not on disk.
    std::function<QString(const Work&)> afterExit = {};
    // While the application still runs, on every platform: a second start's disagreement.
    std::function<QString(const Work&, const QString& executable, const QProcessEnvironment&)> secondStart = {};
    // On an X server: a real input method (fcitx5 with Anthy) runs for the application.
    bool inputMethod = false;
    // A session bus of the case's own with an unlocked keyring's secrets on it.
    bool secrets = false;
    // After the bus and the keyring are up, before the application starts: what went wrong.
    std::function<QString(const Work&)> beforeStart = {};
    // Changes to the application's environment beyond its own HOME and XDG folders.
    std::function<void(const Work&, QProcessEnvironment&)> environment = {};
    // Set for a row whose application is checked for leaks at exit: it ends the application by
    // its quit command (a signal would end it in the middle of its work) and says what failed.
    std::function<QString(const Work&)> quit = {};
    // A sound server with a null sink and the speech service, both in the case's runtime folder.
    bool sound = false;
};

QString unless(bool holds, const QString& message);

// Runs a command to its end; whether it ended with 0.
bool runs(const QString& program, const QStringList& arguments);

// Polls `holds` for up to `ms`, and once more at the end: a look that began before the deadline
// may have taken long enough, on a busy machine, to miss what came meanwhile.
bool holdsWithin(qint64 ms, const std::function<bool()>& holds);

// The deadlines are what a busy two-core machine needs (CI's, its cores shared with other
// tests): the instrumented application there takes several times what it takes on idle cores,
// and a wait only lasts that long when what it waits for never comes.
constexpr qint64 widgetWaitMs = 30000;

// Polls `holds` for what a widget's change may take.
bool becomes(const std::function<bool()>& holds);

// Waits twice `seconds`, and never less than a widget's change (a server's start or answer
// takes longer than a widget's; `seconds` is what it needs on idle cores, with a margin).
bool becomesWithin(int seconds, const std::function<bool()>& holds);

// The application under test: the process the runner started, or the one that took its place
// when it relaunched itself. The runner is its processes' subreaper, so the relaunched
// process, an orphan of the waiting shell, becomes its child and its exit status is read too.
class App {
public:
    App(const Work& work, QString executable, QProcessEnvironment environment)
        : m_work(work), m_executable(std::move(executable)), m_environment(std::move(environment))
    {
    }
    qint64 pid() const { return m_process ? m_process->processId() : m_adopted; }
    ~App()
    {
        if (running()) {
            signal(SIGKILL);
            waitFor(2000);
        }
    }

    // Starts the application with these arguments ({project} and {work} replaced).
    QString start(const QStringList& arguments)
    {
        m_arguments = arguments;
        QStringList expanded;
        for (QString argument : arguments)
            expanded.append(argument.replace("{project}", m_work.project).replace("{work}", m_work.root).replace("{messages}", messagesURL()));
        m_adopted = 0;
        m_status.reset();
        m_process = std::make_unique<QProcess>();
        m_process->setProcessEnvironment(m_environment);
        m_process->setProcessChannelMode(QProcess::ForwardedChannels);
        m_process->start(m_launcher.isEmpty() ? m_executable : m_launcher, expanded);
        return unless(m_process->waitForStarted(10000), "could not start " + m_executable);
    }

    // From now on starts through `launcher`, a program that runs the same executable (an
    // installed copy's), with these arguments.
    QString startThrough(const QString& launcher, const QStringList& arguments)
    {
        m_launcher = launcher;
        return start(arguments);
    }

    bool running()
    {
        if (m_process)
            return m_process->state() == QProcess::Running;
        return m_adopted > 0 && !reaped(false);
    }

    // Waits up to `ms` for the process to end; whether it has.
    bool waitFor(int ms)
    {
        if (m_process)
            return m_process->waitForFinished(ms) || m_process->state() == QProcess::NotRunning;
        QElapsedTimer elapsed;
        elapsed.start();
        while (!reaped(false)) {
            if (elapsed.elapsed() > ms)
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    void signal(int number)
    {
        const qint64 pid = m_process ? m_process->processId() : m_adopted;
        if (pid > 0 && running())
            ::kill(pid_t(pid), number);
    }

    // Whether the process ended by itself with status 0 (once it has ended).
    bool endedWithZero() const
    {
        if (m_process)
            return m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
        return m_status && WIFEXITED(*m_status) && WEXITSTATUS(*m_status) == 0;
    }

    QString ending() const
    {
        if (m_process)
            return QStringLiteral("%1 %2")
                .arg(m_process->exitStatus() == QProcess::NormalExit ? "exit status" : "signal")
                .arg(m_process->exitCode());
        if (!m_status)
            return QStringLiteral("no status");
        return WIFEXITED(*m_status) ? QStringLiteral("exit status %1").arg(WEXITSTATUS(*m_status))
                                    : QStringLiteral("signal %1").arg(WTERMSIG(*m_status));
    }

    // SIGTERM, then the end within 10 s with status 0; what went wrong.
    QString stop()
    {
        signal(SIGTERM);
        if (!waitFor(10000))
            return QStringLiteral("did not end within 10 s of SIGTERM");
        return unless(endedWithZero(), "ended with " + ending());
    }

    // SIGTERM, then a new start on the same project, HOME and folders, with these arguments
    // (the first start's without any).
    QString restart(const std::optional<QStringList>& arguments = std::nullopt)
    {
        if (const QString failed = stop(); !failed.isEmpty())
            return "before the restart the application " + failed;
        return start(arguments.value_or(m_arguments));
    }

    // The application relaunched itself: it ends with 0 within 15 s, and the process started in
    // its place (an executable of the same path adopted by the runner) is followed from then on.
    QString followRelaunch()
    {
        if (!waitFor(15000))
            return QStringLiteral("the application did not quit for its relaunch");
        if (!endedWithZero())
            return "the application quit for its relaunch with " + ending();
        const qint64 gone = m_process ? m_process->processId() : m_adopted;
        qint64 found = 0;
        becomes([&] { return (found = adoptedApplication(gone)) > 0; });
        if (found <= 0)
            return QStringLiteral("no relaunched process within 10 s");
        m_process.reset();
        m_adopted = found;
        m_status.reset();
        return {};
    }

private:
    // A child of the runner running the executable, other than `gone`.
    qint64 adoptedApplication(qint64 gone) const
    {
        const QString executable = QFileInfo(m_executable).canonicalFilePath();
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (!number || pid == gone)
                continue;
            // The parent is the fourth field, after the name in parentheses.
            const QByteArray stat = readAll("/proc/" + entry + "/stat");
            const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
            if (fields.size() < 2 || fields[1].toLongLong() != qint64(::getpid()))
                continue;
            if (QFileInfo("/proc/" + entry + "/exe").canonicalFilePath() == executable)
                return pid;
        }
        return 0;
    }

    // Whether the adopted process has ended; its status is kept once read.
    bool reaped(bool wait)
    {
        if (m_status)
            return true;
        int status = 0;
        const pid_t result = ::waitpid(pid_t(m_adopted), &status, wait ? 0 : WNOHANG);
        if (result == pid_t(m_adopted)) {
            m_status = status;
            return true;
        }
        // Not a child (any more): nothing to wait for.
        return result < 0;
    }

    const Work& m_work;
    QString m_executable;
    QString m_launcher;
    QProcessEnvironment m_environment;
    QStringList m_arguments;
    std::unique_ptr<QProcess> m_process;
    qint64 m_adopted = 0;
    std::optional<int> m_status;
};

// The X windows shown under exactly this title.
QStringList visibleWindows(const QString& title);

// The runner's own connection to the X server, for the window-manager messages it sends.
struct XConnection {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    XConnection() = default;
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
    ~XConnection() { xcb_disconnect(connection); }
    bool ok() const { return connection && !xcb_connection_has_error(connection); }
    xcb_atom_t atom(const char* name) const
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return value;
    }
    // A WM_PROTOCOLS message to the window, as a window manager sends it.
    void sendProtocol(xcb_window_t window, xcb_atom_t protocol, uint32_t first, uint32_t second = 0) const
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = protocol;
        message.data.data32[1] = first;
        message.data.data32[2] = second;
        xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    }
};

// The application's window the last keys went to.
extern QString lastAppWindow;

// Waits until the application has handled every X event sent to it so far: it answers a ping
// to its window only once it has read and dispatched what came before it, so a key that opens
// a menu or a field is handled before the next key or click is sent. False when no answer
// came in time (nothing waited for beyond that).
bool caughtUp(const QString& id, int timeoutMs = 5000);

// The application has handled the input sent so far and the work that input queued: the
// second ping is answered only after what the events before the first one posted.
bool inputHandled(const QString& id = lastAppWindow);

// The same for the window the last keys went to, or the project window before any.
bool inputHandledIn(const Work& w);

// After pointer input or keys to the focus: the application has handled them. Before any keys
// went to one of its windows (or once that window is gone) nothing says so, and the input gets
// the pause it had before.
void inputTaken(int pauseMs);

// Whether the window answers the window manager's ping (Qt's windows do; xterm does not).
bool answersPing(const QString& id);

// How frozen the window is after the last input: pings to it one after another from now, each
// as soon as the last is answered (Qt answers from its main loop, so a slow answer is a frozen
// window), until `quietMs` have passed with none slower than `slowMs`. The longest wait, how
// long after now the last slow answer came, in ms, and whether it calmed within `timeoutMs`.
struct Freeze {
    double longestMs = 0;
    double frozenUntilMs = 0;
    int answers = 0;
    bool calmed = false;
};

Freeze freezeOf(const QString& id, double slowMs, int quietMs, int timeoutMs = 30000);

// Real key presses through the X server into the window of this title, one after another.
QString pressKeysIn(const QString& name, const QStringList& keys);

// The same into the project window.
QString pressKeys(const Work& w, const QStringList& keys);

// The quit command's keys in the project window.
QString quitByKeys(const Work& w);

// Alt puts the menu bar into keyboard mode; Right walks the menus ("Wexly" first), Down opens
// one on its first item, Up from there wraps to its last.
QStringList menuKeys(int menu, const QStringList& inMenu);

constexpr int fileMenu = 1;

constexpr int editMenu = 2;

constexpr int viewMenu = 3;

constexpr int boardMenu = 5;

// The fields of the harness's latest "[commands]" line (watchCommands): what the window's
// commands change, one field a word.
using CommandFields = QHash<QString, QString>;

CommandFields commandFields(const Work& w);

// The keys that choose an item of the project window's menu as it shows now (its latest
// "[menu-state]" line): Alt, Right to the menu, Down onto its first enabled item and on
// through the enabled ones to the item, or Up from the first round to it when that is
// shorter, and Return. Empty when the menu shows no such enabled item.
QStringList menuItemKeys(const Work& w, int menu, const QString& title, const QString& item);

// Keys pressed as pressKeys does, without its pause before each: a walk of many menu items.
QString pressKeysBriskly(const Work& w, const QStringList& keys);

// The latest screen rectangle the harness's where: step wrote for a name (an object name, a
// menu entry's or a field label's title, which may hold blanks: the numbers are the last four).
std::optional<QRect> whereIs(const Work& w, const QString& name);

// The latest text the where: step saw the control of that name show.
std::optional<QString> shownBy(const Work& w, const QString& name);

std::optional<QRect> waitForPlace(const Work& w, const QString& name);

// A real click of the X server at a screen point.
bool clickAt(const QPoint& point);

// One pixel of the X screen (the runner is a GUI application on X).
QColor screenPixel(const QPoint& point);

int boardFileCount(const Work& w);

bool emptyBoardOnDisk(const Work& w);

bool noteOnDisk(const Work& w);

// The three notes an outside agent placed: some board file holds them at their corners, all
// written by one agent session named "Claude Code"; the message says what differs.
QString agentNotesMissing(const Work& w);

// The performance probe's six result lines in order, then its done line for 100 notes.
QString perfLinesMissing(const Work& w);

// The project's board files, for a failure's message.
QString boardText(const Work& work);

// Keys that type a word of letters, digits and spaces.
QStringList typing(const QString& word);

// Places with a tool key and a real click in the middle of the canvas (moved by `offset`).
QString placeWithTool(const Work& w, const QString& tool, QPoint offset = {});

// ---- the canvas by hand: fixture boards, real pointer input, the screen and the board file
extern const QString fixtureBoard;

QString nodeID(int n);

struct FixtureNode {
    int n;
    QRectF frame;
    QJsonObject props;
    QString kind = QStringLiteral("note");
    int parent = 0;
};

QString fixturePath(const Work& w);

// The project's only board, holding these nodes.
std::function<void(const Work&)> board(const QList<FixtureNode>& nodes);

// A board file of `count` notes scattered over 20 000 × 5 000 points with about two edges
// for every three, between random notes, half of them labelled; the view opens at `scale`
// over the board's middle.
void writeBoardWithEdges(const Work& w, const QString& id, const QString& name, const QString& createdAt, int count,
                         double scale);

// The project's only board: writeBoardWithEdges's board of `count` notes.
std::function<void(const Work&)> boardWithEdges(int count, double scale);

// The canvas's frames the debug counters wrote to the trace log, in order: milliseconds, and
// whether the zoom was away from the render scale (a zoom step's frame, not one at rest).
struct CanvasFrame {
    double ms = 0;
    bool zooming = false;
};

QList<CanvasFrame> canvasFrames(const Work& w);

double medianOf(QList<double> values);

// The board of these nodes with one thread by the person on a bare board point far away.
std::function<void(const Work&)> boardWithFarThread(const QList<FixtureNode>& nodes, QPointF at, const QString& text);

// `count` notes over 20 000 × 5 000 points, a thread on the top-right corner of each, the
// whole board in view: the pins lie over one another as a large board's do when fitted.
std::function<void(const Work&)> boardWithThreadsOnNotes(int count);

QJsonObject boardOnDisk(const Work& w);

std::optional<QJsonObject> nodeOnDisk(const Work& w, int n);

std::optional<QRectF> frameOnDisk(const Work& w, int n);

qsizetype countOnDisk(const Work& w, const char* list);

// How often a text occurs in the fixture's board file.
int occurrencesOnDisk(const Work& w, const QString& text);

QString text(const QRectF& r);

// Where board points show on the X screen: the canvas's place and the board's viewport.
struct View {
    QPointF origin;
    QPointF offset;
    double scale = 1;
    QPoint at(double x, double y) const
    {
        return QPoint(int(std::floor(origin.x() + offset.x() + x * scale)),
                      int(std::floor(origin.y() + offset.y() + y * scale)));
    }
    QRect rect(double x, double y, double width, double height) const
    {
        return QRect(at(x, y), QSize(std::max(1, int(width * scale)), std::max(1, int(height * scale))));
    }
};

std::optional<View> viewport(const Work& w);

// A board of 1 000 notes with edges and one of 10 000 in the navigator, both shown at `scale`.
std::function<void(const Work&)> smallAndLargeBoards(double scale);

extern const QStringList smallAndLargeArguments;

QString smallAndLargeShown(const Work& w);

// Once no canvas frame has come for a second: the pictures drawn later are in.
bool canvasQuiet(const Work& w);

// The canvas cases' script and what they wait for: the canvas placed and a viewport line.
extern const QStringList canvasArguments;

QString canvasShown(const Work& w);

bool xdotool(const QStringList& arguments);

QStringList point(const QPoint& p);

// The pointer moved, with a pause for the application to follow it.
bool moveTo(const QPoint& p);

// The button pressed at `from` and carried to `to` in steps; it stays down.
bool pressAndCarry(const QPoint& from, const QPoint& to, const QStringList& held = {});

bool releaseButton(const QStringList& held = {});

// A click, with keys held through it. A second click on the same point waits out the
// double-click time (the application's own, the platform's): two clicks, not a double-click.
bool clickWith(const QPoint& p, const QStringList& held = {});

// The pointer parked where nothing is, so that no hover is drawn.
void parkPointer(const View& v);

QImage grabScreen(const QRect& r);

// Pixels of two pictures of one place that differ plainly.
int changedPixels(const QImage& before, const QImage& after);

// What the screen lacks of a focus ring round a control's box (its place on screen), or empty:
// on each of the box's four sides, a few pixels out, a line in one of the ring's colours (the
// dark or the light appearance's) runs along it, set off from what lies on either side, so that
// it shows on the ground it is drawn over.
QString ringMissing(const QRect& box);

// ---- the AI panel: a scripted agent, real clicks and keys

// The start panel's state as the harness's watchOrigin step last wrote it, after "[origin] ".
QString originState(const Work& w);

bool originBecomes(const Work& w, const QString& state);

// The project window the moment it is on screen, given the keyboard at once: its X id, or empty
// when it did not come within 30 s. No harness line can say so sooner: the scripted steps start
// after the first load.
QString projectWindowAtOnce(const Work& w);

// A made-up API key in the case's keyring, under the account the application reads.
QString storeFakeKey(const Work&);

// bash for the case's terminals, with a start-up file of the person's own that first prints `first`.
void bashWithProfile(const Work& w, const QByteArray& first);

// Stand-ins for the agents' programs on the shell's path: each writes its arguments, one a line,
// to {work}/NAME-ran.
void fakeAgentPrograms(const Work& w);

// Some process runs this command line (its arguments, each ended by a zero) in that folder.
bool programRunsIn(const QString& folder, const QByteArray& commandLine);

// Some process other than the application (the runner's child, or a copy of it) runs in that
// folder: a program the application started there.
bool childProgramIn(const QString& folder);

// Ctrl+J, a click into the terminal, and its shell's prompt on the terminal's screen (the
// row's script places terminal.focused).
QString openTerminal(const Work& w);

// ---- a Messages API on the loopback, on a thread of its own (the runner's waits block)
QByteArray sseEvent(const char* type, const QByteArray& data);

QByteArray messageStart();

QByteArray textBlock(int index, const QStringList& pieces);

QByteArray messageEnd(const char* reason);

class FakeMessagesAPI {
public:
    explicit FakeMessagesAPI(QList<wexly::test::PreparedReply> replies)
    {
        QSemaphore ready;
        m_thread.reset(QThread::create([this, replies, &ready] {
            wexly::test::LoopbackHTTPServer server;
            server.setReplies(replies);
            m_server = &server;
            m_url = server.url();
            ready.release();
            QEventLoop loop;
            m_loop = &loop;
            loop.exec();
            const QMutexLocker lock(&m_mutex);
            m_requests = server.requests();
            m_server = nullptr;
        }));
        m_thread->start();
        ready.acquire();
    }
    ~FakeMessagesAPI()
    {
        if (m_loop)
            QMetaObject::invokeMethod(m_loop, "quit", Qt::QueuedConnection);
        m_thread->wait(5000);
    }
    QString url() const { return m_url; }
    // The bodies of the requests so far.
    QList<QByteArray> bodies()
    {
        QList<QByteArray> out;
        QSemaphore done;
        QMetaObject::invokeMethod(m_loop, [this, &out, &done] {
            if (m_server)
                for (const wexly::test::RecordedRequest& request : m_server->requests())
                    out.append(request.body);
            done.release();
        }, Qt::QueuedConnection);
        done.tryAcquire(1, 5000);
        return out;
    }

private:
    std::unique_ptr<QThread> m_thread;
    wexly::test::LoopbackHTTPServer* m_server = nullptr;
    QEventLoop* m_loop = nullptr;
    QString m_url;
    QMutex m_mutex;
    QList<wexly::test::RecordedRequest> m_requests;
};

std::unique_ptr<FakeMessagesAPI>& fakeMessages();

QString messagesURL();

// Every call of an assistant message answered in the next, every result answering a call of
// the one before: what the service refuses otherwise.
QString unpairedCall(const QByteArray& body);

extern const QStringList messagesArguments;

// The agent's calls for a request that places two notes, then says so.
// The scripted agent's turns, written where --agent-script {work}/agent.json reads them.
std::function<void(const Work&)> agentTurns(QByteArray turns);

void writeAgentScript(const Work& w);

// The agent's calls for a request that changes the person's note 1, then says so.
void writeChangingScript(const Work& w);

// Clicks the composer, types a request and sends it with Return.
QString sendRequest(const Work& w, const QString& request);

extern const QStringList agentArguments;

// ---- second starts: the application's own relaunch, and SIGTERM then a new start

// The trace log's lines from the `from`th on.
QStringList logLinesFrom(const Work& w, qsizetype from);

qsizetype logLineCount(const Work& w);

// The last line from the `from`th on that contains `text`, from its first "[".
QString lastLineFrom(const Work& w, qsizetype from, const QString& text);

// The stored preferences before the first start.
// Adds to the preferences the application starts with.
void writePreferences(const Work& w, const QJsonObject& values);

// Tours read as text: the voice is off before the first start.
void tourWithoutVoice(const Work& w);

// The tours' script: the agent probe's three notes awaiting review, the viewport lines, the
// review bar's catch-up button and, with `composer`, the AI panel's input.
QStringList tourArguments(bool composer);

QString catchUpShown(const Work& w);

// The three notes the agent probe placed (400 + 240 i, 620) all on the canvas at the last viewport.
bool probeNotesInView(const Work& w);

// The last viewport line without its time.
QString viewportText(const Work& w);

// The last two viewport lines alike (watchViewport writes one every half second), and `also`:
// the camera held still between two reads.
bool viewportAtRest(const Work& w, const std::function<bool()>& also = [] { return true; });

// Presses キャッチアップ and waits until the camera has flown to the notes; `before` is the
// viewport line from before the tour.
QString startCatchUp(const Work& w, QString& before);

// The camera stays at the notes for a while: the tour neither moved on to its end nor closed.
bool cameraStaysAtTheNotes(const Work& w, const QString& before);

// What sounds on a sound case's null sink, recorded from its monitor: 16-bit mono at 8 kHz.
class SinkListener {
public:
    static constexpr qint64 bytesPerSecond = 16000;
    explicit SinkListener(const Work& w) : m_path(w.root + QStringLiteral("/sink.raw"))
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), w.runtime);
        environment.insert(QStringLiteral("HOME"), w.root + QStringLiteral("/home"));
        environment.remove(QStringLiteral("PULSE_SERVER"));
        m_recorder.setProcessEnvironment(environment);
        m_recorder.setStandardOutputFile(m_path);
        m_recorder.setStandardErrorFile(QProcess::nullDevice());
        m_recorder.start(QStringLiteral("parec"), {QStringLiteral("-d"), QStringLiteral("null.monitor"), QStringLiteral("--format=s16le"),
                                                   QStringLiteral("--rate=8000"), QStringLiteral("--channels=1"),
                                                   QStringLiteral("--latency-msec=50")});
    }
    ~SinkListener()
    {
        m_recorder.kill();
        m_recorder.waitForFinished(2000);
    }
    bool recording() { return m_recorder.waitForStarted(5000) && m_recorder.state() == QProcess::Running; }
    // Bytes recorded so far: a mark to listen from.
    qint64 mark() const { return QFileInfo(m_path).size(); }
    // Whether anything louder than a whisper sounded from `from` on (the last `seconds` only, when given).
    bool heard(qint64 from, double seconds = 0) const
    {
        const QByteArray bytes = readAll(m_path);
        qint64 start = from;
        if (seconds > 0)
            start = std::max<qint64>(from, bytes.size() - qint64(seconds * bytesPerSecond));
        for (qint64 i = start & ~qint64(1); i + 1 < bytes.size(); i += 2) {
            const auto sample = qint16(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8));
            if (std::abs(int(sample)) > 1000)
                return true;
        }
        return false;
    }

private:
    QString m_path;
    QProcess m_recorder;
};

// How far the plainest ink of a picture stands from its commonest colour (its ground), as the
// largest sum of the three channels' differences.
int inkContrast(const QImage& image);

// The launcher, opened by a real click on the board's tour button.
QString openTourLauncher(const Work& w);

// The board a written tour goes over: the password and how it is remade.
extern const QList<FixtureNode> tourBoardNodes;

extern const QString tourTheme;

void tourBoardWithoutVoice(const Work& w);

// The service writes the tour as the prompt asks, a JSON array of four stops, a few characters
// at a time with pauses, so the stops arrive over about six seconds.
QString serveWrittenTour(const Work& w);

extern const QStringList writtenTourArguments;

QString typeIntoFocus(const QString& text);

// Opens the launcher, types the theme and sends it with Return.
QString askForTour(const Work& w, const QString& theme);

// The index of the first trace line from the `from`th on that holds `text` and, if given, `also`; -1 for none.
qsizetype firstLineWith(const Work& w, qsizetype from, const QString& text, const QString& also = {});

// The agent's calls for a request that runs a long command (which asks first), then says so.
void writeWaitingScript(const Work& w);

extern const QStringList sessionsArguments;

QStringList askedArguments(const QString& request);

// The AI panel's latest line, from "[sessions] ".
QString sessionsState(const Work& w);

// SIGTERM, a new start without the request, and the panel's first line of the new process
// that holds every one of `wanted`; the message says what it showed instead.
QString restartShows(const Work& w, const QStringList& wanted);

// The demonstration agent's layered diagram in the board file: the outer frame "構成図", a
// frame per layer holding its parts as rounded shapes side by side in one row, and the three
// dependencies between parts; the message says what differs.
QString layeredDiagramMissing(const Work& w);

// The window under test has the keyboard.
bool focusProject(const Work& w);

// The focus lines the harness's followFocus step wrote: "NAME @x,y wxh", oldest first.
QStringList focusMoves(const Work& w);

QString focusName(const QString& move);

// Where a focus line says the widget is on screen.
QRect focusPlace(const QString& move);

// One key to the window the last keys went to, then the focus line it caused (empty when the
// focus did not move within a widget's wait).
QString focusAfterKey(const Work& w, const QString& key);

// Presses `key` until the focus is on the widget whose focus line names `target` (or, with
// `prefix`, one whose name starts so), at most `most` times: the failure, or empty.
QString focusOnto(const Work& w, const QString& key, const QString& target, bool prefix = false, int most = 120);

// The name on the latest focus line.
QString focusNow(const Work& w);

// The screen's areas of the project window a focus line's place lies in: the left and right
// panels by the navigator's list and the composer, the top band above the board's top edge,
// the terminal below its own top, the board between.
QString areaOf(const Work& w, const QString& move);

// Presses Tab until the focus is on the control of that name (at most `presses` times);
// whether it came there.
bool tabTo(const Work& w, const QString& name, int presses = 120);

// The focus lines naming that control, so far.
qsizetype focusCount(const Work& w, const QString& name);

// The board's server: a port of the range a stored preference may name that is free now, and
// the stored preferences that allow outside terminals and name that port.
quint16 freeServerPort();

void allowOutsideTerminals(const Work& w, quint16 port);

bool listensOn(quint16 port);

// What a program wrote to its standard output, or nothing when it failed.
std::optional<QString> outputOf(const QString& program, const QStringList& arguments, int timeoutMs = 10000);

// The input method comes on for the focused input context only, and a view takes one when
// its text takes focus, which a web page does later than the click; so it is asked until it
// says it is active.
bool inputMethodOn();

// Turns the input method off and waits until it says so: keys pressed before then would still
// be composed.
bool inputMethodOff();

// One session of the official MCP client's script; its report.
QJsonObject mcpClient(const QJsonObject& session);

// The port the case's fixture stored.
quint16& casePort();

// The runner's event loop for a while, so it can answer for the clipboard it owns; it sleeps
// between events (processEvents with a time limit spun a core beside the application).
void spinEvents(int ms);

// Text typed by the X server's keyboard. xdotool types a character outside the keymap by
// remapping a key, and on a loaded machine a second remap within one call can overtake the
// first, so such text goes one character a call.
// Keycodes of the X server's keymap that carry no symbol, for characters outside the keymap.
QList<int> freeKeycodes();

// Typed by the X server's keyboard. A character outside the keymap is first given a keycode of
// its own that it keeps: xdotool would remap one spare keycode per character and put it back,
// and an application behind on its events reads such a key after the map moved on (a lost or
// wrong character).
bool typeText(const QString& text, int delayMs = 40);

// Text typed by the X server's keyboard, then Return.
bool typeLine(const QString& text);

QString fileText(const QString& path);

// The project's own folder of the per-user store, made private as the application makes it.
QString storeFolder(const Work& w);

// The id of the listed session `n` of sessionsFixture.
QString listedSessionID(int n);

// `count` sessions named "meeting N" without messages, the first current.
void sessionsFixture(const Work& w, int count);

// The desktop's notification server, played by the runner on the case's own session bus: it
// answers as a server does and keeps the title and body of every Notify call.
class NotificationServer : public QDBusVirtualObject {
public:
    static constexpr const char* interfaceName = "org.freedesktop.Notifications";

    QList<QStringList> calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"org.freedesktop.Notifications\">"
                              "<method name=\"Notify\"><arg type=\"s\" direction=\"in\"/><arg type=\"u\" direction=\"in\"/>"
                              "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
                              "<arg type=\"as\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"in\"/><arg type=\"i\" direction=\"in\"/>"
                              "<arg type=\"u\" direction=\"out\"/></method>"
                              "<method name=\"GetCapabilities\"><arg type=\"as\" direction=\"out\"/></method></interface>");
    }

    // Called on the bus's own thread.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != QLatin1String(interfaceName))
            return false;
        const QVariantList arguments = message.arguments();
        if (message.member() == QLatin1String("Notify") && arguments.size() == 8) {
            uint id = 0;
            {
                QMutexLocker lock(&m_mutex);
                m_calls.append({arguments[3].toString(), arguments[4].toString()});
                id = uint(m_calls.size());
            }
            connection.send(message.createReply(QVariantList{QVariant::fromValue(id)}));
            return true;
        }
        if (message.member() == QLatin1String("GetCapabilities")) {
            connection.send(message.createReply(QVariantList{QStringList{QStringLiteral("body")}}));
            return true;
        }
        connection.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
        return true;
    }

private:
    mutable QMutex m_mutex;
    QList<QStringList> m_calls;
};

// Whether the server has a call of this title and body within `ms`, the runner's events running.
bool notified(const NotificationServer& server, const QStringList& call, int ms);

// ---- the canvas chrome by hand: notes, a text, an edge, a table and two entities

// Board points of the chrome board's nodes.
constexpr QPointF firstNote{390, 248};

constexpr QPointF heading{410, 360};

constexpr QPointF edgeMiddle{540, 248};

constexpr QPointF users{410, 470};

constexpr QPointF orders{730, 470};

std::function<void(const Work&)> chromeBoard();

QStringList chromeArguments(const QStringList& places);

// Clicks the middle of the control the where: step finds by that name.
QString clickPlace(const Work& w, const QString& name);

// Selects the deck by a click at `deck` (its own area beside its slides), opens the export
// sheet from its bar and saves through Qt's save dialog to `path`; empty once the file is written
// and the sheet says so.
QString saveThroughSheet(const Work& w, const QString& path);

QString exportDeckThroughSheet(const Work& w, const QPoint& deck, const QString& path);

// From the open export sheet through Qt's save dialog to `path`.
QString saveThroughSheet(const Work& w, const QString& path);

// Some value of a node's props as the board file holds it.
// "追記" typed into the slide's open live editor, then Escape. Keys typed before the page
// placed its caret would be lost, and Escape reads the page: it follows once the editor has
// passed both characters on.
QString typeInLiveEditor(const Work& w);

QJsonValue propOnDisk(const Work& w, int n, const char* key);

QString propText(const Work& w, int n, const char* key);

// Stretches at least `least` wide along some row where two pictures of one place differ
// plainly: the most found on any one row.
int changedRuns(const QImage& before, const QImage& after, int least);

// Types text into whatever has the keyboard, replacing what a field holds.
bool replaceTyped(const QString& text);

int visibleWindowCount();

// The application's visible windows smaller than `least` on either side, as "W×H+X+Y".
QStringList tinyWindows(const QSize& least);

// ---- the first-run introduction

// Where the window is on the screen.
std::optional<QRect> windowGeometry(const QString& window);

extern const QString introTitle;

bool introShown();

// "新しいプロジェクト…" on the home window, the folder "made" typed into the dialog: the new
// project's window is on screen; `shownAt` is when it was first seen.
QString createProjectFromHome(const Work& w, QElapsedTimer& shownAt, const QString& folderInRoot = QStringLiteral("/made"));

QJsonObject preferencesOnDisk(const Work& w);

// The sheet's main button ("次へ", "完了" on the last slide), at the right of its bottom bar.
QString clickIntroMain();

QString firstIntroAppears(const Work& w);

// ---- structured views: a database card, a table with its chart and a relation

// The board of the structured cases: a database card (node 1, table view) of one record "設計"
// with a select field and a date, a table (node 2) with a chart of it (node 3), and two
// entities (nodes 4, 5) joined by a relation.
extern const QString structuredDatabase;

QJsonObject structuredNode(int n, const QString& kind, QRectF frame, const QJsonObject& props);

QJsonObject structuredFile(const QString& title, int version);

void structuredBoard(const Work& w);

// The database's records in the board file.
QJsonArray recordsOnDisk(const Work& w);

extern const QStringList structuredArguments;

QString structuredShown(const Work& w);

// The board file replaced as another program would: written aside, then renamed over it.
bool rewriteOutside(const Work& w, const QJsonObject& file);

extern const QStringList relationArguments;

// Board points of the card (node 1 at 40, 40): the scroll area starts under the strip (28),
// the header (48 and its divider) and the controls (40); the table's header row is 32 high
// and its rows 40; the title column is 240 wide after an inset of 14, value columns 180.
QPoint cardCell(const View& v, int row, int column);

// Pixels of the card's banner (under the controls row) in the colour of waiting.
int waitingPixels(const View& v);

// ---- entities, connections and new frames by hand

// Pixels of a screen rectangle that differ plainly from the colour at `ground`.
int inkPixels(const QRect& area, const QPoint& ground);

// A press on the canvas below an empty board's start panel, clear of the tool bar: the panel
// goes and the canvas has the keys.
QString dismissStartPanel(const Work& w);

// The nodes of a kind in the board file: title and frame.
QList<std::pair<QString, QRectF>> nodesOnDisk(const Work& w, const QString& kind);

// The entity of the column case: a table name and two columns, the second at row 1.
std::function<void(const Work&)> cacheMessagesBoard();

// ---- the file tree: rows are found as "navigator.row.<relative path>"; a row shows
// "selected", "tab" and "open" as they hold.
QString treeRow(const QString& relative);

QStringList treeArguments(const QStringList& steps);

void writeTreeFile(const QString& path, const QByteArray& bytes = "x\n");

bool rowShows(const Work& w, const QString& relative, const QString& state);

// A real click of a mouse button on a row's middle.
QString clickRow(const Work& w, const QString& relative, int button = 1);

QString typeIntoFocus(const QString& text);

// Moves the pointer there in small steps, as a hand does during a drag.
void glideTo(QPoint from, QPoint to);

std::optional<QString> clipboardOf(const QString& type);

// Drags, from the outside window of the drag source, the files it holds onto a point.
// A drag from the drag source onto a tree row, as a hand makes it, each step once the one before
// has landed: the drag has begun, the row shows itself as the drop target, the drop is done.
QString dragFromOutside(const Work& w, QProcess& source, const QString& relative);

// ---- the code editor

// Files of the project folder before the start, by relative path.
std::function<void(const Work&)> projectFiles(const QList<std::pair<QString, QByteArray>>& files);

QByteArray projectFile(const Work& w, const QString& path);

// A real click into the editor's first line, then the caret to the document's start.
QString clickIntoEditor(const Work& w);

// Pixels of the area within a small distance of either colour.
int pixelsNear(const QRect& area, const QList<QColor>& colours);

// The keyword colours of the dark and the light theme.
const QList<QColor>& keywordColours();

// A line of text being edited, watched over a blink of its caret: the right end of its steady
// ink, the right end of what blinks, and whether one row of steady ink runs from `from` to
// that end (an underline); -1 for none.
struct PreeditLine {
    int inkRight = -1;
    int caretRight = -1;
    bool underlined = false;
};

PreeditLine preeditLine(const QRect& area, int from = 0);

// Pixels that differ between two pictures of the same size.
int differingPixels(const QImage& a, const QImage& b);

QString clickTab(const Work& w, const QString& path);

QStringList keysOf(const QString& text);

// Plain git in a folder, with the identity the application's git finds in the test HOME.
std::optional<QString> gitIn(const QString& dir, const QStringList& arguments);

// The files committed to a new repository, with a git identity in the HOME.
std::function<void(const Work&)> committedFiles(const QList<std::pair<QString, QByteArray>>& files);

// A repository of three committed files, each changed since, and a git identity in the HOME.
void changedRepository(const Work& w);

// ---- the language servers

// A C file with its compiler flags, so clangd reads it as the project's.
std::function<void(const Work&)> cProject(const QByteArray& source);

// The chip shows a text that starts with `text` (a server names its version after its name)
// on the screen: the label's place holds more than one colour.
QString chipShows(const Work& w, const QString& text);

// ---- the editor's language features and completion, against the real servers

// A project of one file opened in the editor, its text and status chip placed.
QStringList featureArguments(const QString& path);

// The editor shows the file and its server's chip reads `server`, so requests are answered.
QString serverReady(const Work& w, const QString& server);

// A band of the editor's text view: `top` and `height` from its top edge, its full width.
QRect editorBand(const Work& w, int top, int height);

// A floating window over a band shows as plainly changed pixels there.
bool bandChanges(const QRect& band, const QImage& before, int atLeast = 400);

bool bandSettlesBack(const QRect& band, const QImage& before);

// The band once it holds still for a third of a second: a window still being drawn there, on
// a busy machine, shows as it ends up.
QImage bandAtRest(const QRect& band);

// ---- the diff and conflict views and the page's other sections
QByteArray fileOf(const QString& path);

extern const QStringList scmIdentity;

// A repository whose f.txt of 30 lines is changed at lines 2 and 28: two hunks.
void twoHunkRepository(const Work& w);

QByteArray conflictText(const char* x, const char* y);

// An executable script with CRLF line ends that both branches changed at two places, merged.
void conflictedRepository(const Work& w);

// The project 3 commits behind and 2 ahead of its upstream in a local bare repository, and
// the push confirmation on.
void divergedRepository(const Work& w);

// ---- the language add-ons and the palette's editor commands

// One add-on of a local catalogue in {work}/catalog: its id and name, its languages' JSON, and
// the name of its npm package, which is also the name its server gives itself. The package is a
// tarball on this machine, so npm installs it without the network; its server answers
// "initialize" and names itself, and leaves on "exit".
struct LocalAddon {
    QString id;
    QString name;
    QString server;
    QByteArray languages; // none: the languages are the application's own
    QString languageIDs; // the JSON list of the languages its server serves
    // The catalogue's members after "license" (an open licence and automatic by default).
    QString licence = QStringLiteral(R"("license": "MIT")");
    // Statements the server runs on each message before its own answers, `message` in scope.
    QByteArray onMessage = {};
    // More than 0: npm fetches the package over HTTP and waits this long for it, so that the
    // download stays on screen long enough for the trace's quarter-second looks to see it.
    int servedAfterMs = 0;
};

QString servedLater(const QString& path, const QByteArray& body, int delayMs);

void writeLocalAddon(const Work& w, const LocalAddon& addon);

// The catalogue of one add-on, "Foo": files ending in .foo, highlighted as Python with or
// without the download.
void writeFooAddon(const Work& w);

// The Foo add-on again, its server asking the editor, once notes.foo is open, to apply one
// workspace edit to notes.foo (two places) and to other.foo, which no tab shows.
void writeEditingFooAddon(const Work& w);

// The PHP add-on of a local catalogue, whose licence is not open: it is never fetched by itself.
void writePHPAddon(const Work& w);

// The Bash add-on of a local catalogue, its server a stand-in that names itself as the real one,
// with automatic downloads on: opening a shell script fetches it.
void writeBashAddon(const Work& w);

// Keyword-coloured pixels in the editor's first line, at the left of the text.
int firstLineKeywordPixels(const QRect& text);

// The settings window moved to the right of `x`, so it covers nothing of the editor's start
// (no window manager stacks windows under Xvfb).
QString moveSettingsWindowRightOf(int x);

// The project file's 1-based line.
QString projectLine(const Work& w, const QString& path, int line);

// Ctrl+K, the query typed into the palette's field, and Return on the row it ranks first.
QString paletteRun(const Work& w, const QString& query);

// Opens the palette with a chord, types the query and takes the row it selects with Return.
QString paletteChoice(const Work& w, const QString& chord, const QString& query);

bool shownOnce(const Work& w, const QString& name);

// ---- the walk of the menus and the palette

// What a command must change between two "[commands]" lines.
using CommandChange = std::function<bool(const CommandFields& before, const CommandFields& now)>;

CommandChange changes(const QString& field);

CommandChange reads(const QString& field, const QString& value);

CommandChange grows(const QString& field);

CommandChange shrinks(const QString& field);

// A window, sheet or field of that name is on screen.
CommandChange shows(const QString& name);

CommandChange hides(const QString& name);

CommandChange bothOf(CommandChange a, CommandChange b);

// One command of a walk: how it is reached, what it must change, and the keys that put the
// window back afterwards (with what must hold once they did).
struct WalkStep {
    QString what;
    std::function<QString(const Work&)> reach;
    QString expected;
    CommandChange changed;
    QStringList after = {};
    CommandChange settled = {};
    // A change outside the line (a file, the browser's log), when the line shows none.
    std::function<bool(const Work&)> elsewhere = {};
    // The board's file must change as well.
    bool boardFileChanges = false;
};

extern const QStringList menuTitles;

// An item of the project window's menu, chosen with the keys once the menu shows it enabled.
std::function<QString(const Work&)> fromMenu(const QString& title, const QString& item);

// The same with the pointer: a click on the menu's title in the bar, then on the item (both
// placed by the harness's where: steps).
std::function<QString(const Work&)> clickingMenu(const QString& title, const QString& item);

std::function<QString(const Work&)> byKeys(const QStringList& keys);

std::function<QString(const Work&)> then(std::function<QString(const Work&)> first, std::function<QString(const Work&)> second);

// The command's row of the palette: Ctrl+K, its title typed, Return on the row ranked first.
std::function<QString(const Work&)> fromPalette(const QString& title);

QString printed(const CommandFields& fields);

// Waits until the window holds still: its "[commands]" line the same for half a second (a
// sheet still closing moves the focus, which would take the menu bar out of its keys).
void holdsStill(const Work& w);

// Walks the steps in order; the first command that changes nothing it names fails the walk.
QString walkCommands(const Work& w, const QList<WalkStep>& steps);

// A click on the centre of a control the harness placed (where:NAME).
std::function<QString(const Work&)> clickOn(const QString& name);

CommandChange anyChange();

// The editor walk's project: two committed files and a board of one note.
void walkEditor(const Work& w);

// Every item of every menu with the editor in front, and the edit items wherever the keyboard
// is: the composer, the project search's field, the terminal and the code editor. ("戻る" and
// "進む" follow the jumps a language server answers: the clangd rows go back after one.)
QList<WalkStep> editorWalk();

// Every command of the palette, each with what it changes, from the editor and the board.
QList<WalkStep> paletteWalk();

// The desktop's browser as the walks see it: the address it is given, and nothing opened.
void logBrowser(const Work& w, QProcessEnvironment& environment);

// The board walk's project: two notes, a frame holding a note and a deck of one slide.
void walkBoard(const Work& w);

// Every item of every menu on the board surface, each with what it changes: the board's own
// menu, editing, the view and the panels, going, help and the application's menu. (The agents'
// terminals need the board's server open to them: menu-agent-terminals-… walks those two.)
QList<WalkStep> boardWalk();

// The same walk's view, panels, going, help and the application's menu.
QList<WalkStep> boardViewWalk();

// ---- the editor commands

// The editor's line height on the test display, in pixels.
constexpr int editorLineHeight = 23;

// Two C files and a header that clangd indexes from their compile commands: main.c calls, on
// its first line, the function util.c defines.
constexpr const char* longHelper = "the_helper_that_answers_forty_two_for_everyone_who_asks_for_it";

std::function<void(const Work&)> twoFileC();

// A point on the first text line of the editor well inside the long name that fills most of it,
// whatever the font's width and the margins.
std::optional<QPoint> insideFirstLineName(const Work& w);

// A point on the second text line: main.c's call.
std::optional<QPoint> onCallLine(const Work& w);

// Waits for clangd to be ready, then for its background index of the two small files, which
// it does not report.
QString clangdIndexed(const Work& w, const QStringList& shards = {});

QString pressIntoFocus(const QStringList& keys);

// Pixels of a strip at the editor's left edge, beside a text line (0-based), near the colours
// of the added bar in either theme.
int addedBarPixels(const Work& w, int line);

// A deck of five slides: three of HTML in red, green and blue, one of nodes and one showing
// a PDF page, each but the last with notes; with `decks` 2 a second deck of one slide below.
std::function<void(const Work&)> showDeck(int decks);

// Escape in the presenter's window ends the show, and once the project window is active again
// the keys are on the board's canvas (the row follows the focus): the failure, or empty.
QString escapeEndsTheShowWithTheKeysOnTheCanvas(const Work& w);

// Asks an X window to close, as a window manager's close button does.
bool closeWindow(const QString& id);

// The cloud service's stand-in, on a thread of its own: the runner's checks sleep between
// looks, and the service must answer the application meanwhile. Made on first use and kept
// until the runner exits.
// A fake server on a thread of its own, so that it answers while a row waits on the app.
template <typename Server>
class ServerThread {
public:
    explicit ServerThread(const std::function<std::unique_ptr<Server>()>& make)
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        run([&] { m_server = make(); });
    }
    void run(const std::function<void()>& work) { QMetaObject::invokeMethod(&m_context, work, Qt::BlockingQueuedConnection); }

protected:
    Server& server() { return *m_server; } // on the server's thread only, inside run()

private:
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<Server> m_server;
};

using FakeCloud = wexly::test::FakeCloud;

class CloudThread : public ServerThread<FakeCloud> {
public:
    CloudThread() : ServerThread([] { return std::make_unique<FakeCloud>(); }) {}
    QList<FakeCloud::Request> requestsTo(const QString& path)
    {
        QList<FakeCloud::Request> found;
        run([&] { found = server().requestsTo(path); });
        return found;
    }
    QByteArray idToken()
    {
        QByteArray token;
        run([&] { token = server().currentIDToken(); });
        return token;
    }
    QByteArray configuration()
    {
        QByteArray text;
        run([&] { text = server().configuration(); });
        return text;
    }
    // Serves `body` at `path` `delayMs` after each request; answers its URL.
    QString serve(const QString& path, const QByteArray& body, int delayMs)
    {
        QString url;
        run([&] {
            server().overrides[path] = [body, delayMs](const FakeCloud::Request&) {
                FakeCloud::Reply reply{200, body, "application/octet-stream"};
                reply.delayMs = delayMs;
                return reply;
            };
            url = server().base() + path;
        });
        return url;
    }
};

CloudThread& cloud();

QString servedLater(const QString& path, const QByteArray& body, int delayMs);

// The cloud service's configuration in the case's folder, a browser that follows the sign-in
// page's redirect and opens the link it ends at, and the application registered as the
// handler of "wexly://" links, as its desktop entry makes it.
void cloudFixture(const Work& w);

void cloudEnvironment(const Work& w, QProcessEnvironment& environment);

// The cloud as above and a board with a note to comment on.
void cloudWithANote(const Work& w);

// The cloud as above, but the browser only notes the page: the sign-in waits.
void signInWaitsInTheBrowser(const Work& w);

// The cloud as above on a session bus that does not answer: no Secret Service keeps a token.
void withoutSecretService(const Work& w, QProcessEnvironment& environment);

// What of these named rectangles overlaps.
QString apart(const QList<std::pair<QString, QRect>>& places);

// The waiting view beside a row's text: the text keeps at least half the row, and none of the
// view's labels lies over another or over the text.
QString signInRowReadable(const Work& w, const QString& textName, int rowWidth);

// The update feed and its package, served on a thread of their own while the runner waits.
class UpdateFeedThread : public ServerThread<wexly::test::FakeUpdateFeed> {
public:
    UpdateFeedThread()
        : ServerThread([] {
              auto feed = std::make_unique<wexly::test::FakeUpdateFeed>();
              // Newer than whatever build runs.
              feed->currentBuild = 1000000000;
              return feed;
          })
    {
    }
    wexly::test::FakeUpdateFeed& feed() { return server(); } // on the feed's thread only, inside run()
};

UpdateFeedThread& updateFeed();

bool writeProgram(const QString& path, const QByteArray& text);

// A copy installed in a user prefix, "prefix/current" → "versions/0.2.0", whose program starts
// the application under test in its name; the feed offers 0.3.0, a package of the same
// program. One executable plays both versions: the new copy first lowers the stored build by
// one, as the older build it replaces would have left it, and notes that it ran.
void installedCopy(const Work& w);

void updateEnvironment(const Work& w, QProcessEnvironment& environment);

// The handler registered with xdg-mime in the case's own folders, as a desktop would.
QString registerLinkHandler(const Work& w);

std::optional<QString> storedRefreshToken();

// ---- catch-ups from outside and since the last visit

// The board's outside token, as a terminal's agent is given it.
std::optional<QString> outsideToken(const Work& w);

// One JSON-RPC request to the board's server by curl, as a coding agent in a terminal sends
// it; the reply's body, or nothing when curl failed.
std::optional<QJsonObject> curlMCP(quint16 port, const QString& token, const QJsonObject& request);

// Whether a file of the local undo store holds the text (the history the next start restores).
bool undoStoreHolds(const Work& w, const QString& text);

extern const QString sinceLastVisitScript;

// The rows of each area, in rows/AREA.cpp; the runner's table joins them in this order.
QList<Case> canvasRows(); // the board canvas: pointer and keys on the board, zoom and pan, the chrome around it
QList<Case> boardEditingRows(); // board editing: notes, texts, tables, databases, diagrams, lanes and styles
QList<Case> editorRows(); // the code editor: typing, tabs, completion, tags and project search
QList<Case> languageServerRows(); // language servers and the language add-ons
QList<Case> fileRows(); // the file tree, the file pickers and files made from the board
QList<Case> sourceControlRows(); // source control
QList<Case> terminalRows(); // terminals
QList<Case> agentRows(); // the AI panel, the agents, their sessions and the board's server
QList<Case> tourRows(); // tours, catch-ups and the voice
QList<Case> commentRows(); // comments and their threads
QList<Case> slideRows(); // slides, decks, their export and shows
QList<Case> homeRows(); // the home window, the first start, the introduction and second starts
QList<Case> settingsRows(); // settings, signing in and the account
QList<Case> keyboardRows(); // keyboard walks, focus and input methods
QList<Case> menuRows(); // the menus, the palette and the help button
QList<Case> updateRows(); // updates and crash reports
QList<Case> harnessRows(); // the harness's own steps, probes, watches and snapshots


// Steps shared by rows (slice B)

// A row's check on the canvas: the board's viewport read (the row's wait has seen it) and the
// project window given the keyboard, then `check` with that view; the failure when the window
// could not be focused.
std::function<QString(const Work&)> onFocusedCanvas(std::function<QString(const Work&, const View&)> check);

// Places with a tool key and a click in the canvas, as placeWithTool does, then, once the
// click is handled, presses the keys into what it opened.
QString typeWithTool(const Work& w, const QString& tool, const QStringList& keys, QPoint offset = {});

// After a step (`failed` is its failure, empty when it worked), the wait for some board file to
// hold every one of `texts` and none of `absent`: the step's failure, or `message` when none did.
QString thenBoardHolds(const Work& w, const QString& failed, const QStringList& texts, const QString& message,
                       const QStringList& absent = {});
// Keys pressed into the project window, then the wait for some board file to hold every one of
// `texts` and none of `absent`: the keys' failure, or `message` followed by the board files.
QString keysSavedElseShow(const Work& w, const QStringList& keys, const QStringList& texts, const QString& message,
                          const QStringList& absent = {});

// Clicks the places in turn, each once the harness placed it (its name, and the message when it
// never was or the click failed), with clickWith's click or `click`: the first message, or empty.
QString clickPlaces(const Work& w, const QList<std::pair<QString, QString>>& places,
                    const std::function<bool(const QPoint&)>& click = {});

// The comment tool (C), a click at that screen point, and once its composer shows, the text
// typed into it: the failure, or empty.
QString commentAt(const Work& w, const QPoint& at, const QString& text);

// A click on the control of that name (clickPlace), then the text typed into the focus.
QString typeIntoPlace(const Work& w, const QString& name, const QString& text);

// A node's frame as a board file holds it: its origin and size.
QRectF nodeFrame(const QJsonObject& node);

// The wait of a row that opens a file in the editor: its text view placed; the message names the file.
std::function<QString(const Work&)> editorShowed(const QString& file);

// A row's check on the editor: once its text view is placed, `check` with that place; the
// failure when it never is.
std::function<QString(const Work&)> onEditorText(std::function<QString(const Work&, const QRect& text)> check);

// A row's check once the project window has the keyboard; the failure when it could not be focused.
std::function<QString(const Work&)> onFocusedWindow(std::function<QString(const Work&)> check);

// The wait of a row on the file tree: it shows the row of that path.
std::function<QString(const Work&)> treeShows(const QString& path);

// Once the field of that name is placed (`missing` when it never is), the text typed into the focus.
QString typeIntoField(const Work& w, const QString& field, const QString& text, const QString& missing);

// The PDF at `path` is one page of a slide's size (480 × 270 points), `notOne` followed by what
// pdfinfo says when not, and its text holds `words`.
QString onePageSlidePdfHolds(const QString& path, const QString& words, const QString& notOne);

// The desktop's browser as logBrowser makes it, its script under that name in the case's folder.
void logBrowserAs(const Work& w, const QString& name, QProcessEnvironment& environment);

// "追記" typed into the slide's open live editor, as typeInLiveEditor does, and the edit left open.
QString typeInLiveEditorAndStay(const Work& w);

// The arguments of a row whose agent is scripted in {work}/agent.json, with the harness's script.
QStringList scriptedAgentArguments(const QString& script);

// A board of one note the person wrote (人が書いた文), and the scripted agent's two notes.
void personsNoteAndAgentScript(const Work& w);

// Steps shared by rows (slice A)

// The missing check of a row that opens `path` in the editor: its text view is on the screen.
std::function<QString(const Work&)> editorShows(const QString& path);

// Waits for the input method to come on for the focused field (`field` names it in the
// message), then composes `keys` through it; empty once they were pressed.
QString composeThrough(const Work& w, const QStringList& keys, const QString& field = QStringLiteral("the focused text"));

// Composes "nihongo" through the input method, Space converting it and Return committing 日本語.
QString composeNihongo(const Work& w);

// Steps that begin by focusing the project window.
std::function<QString(const Work&)> focusedFirst(const std::function<QString(const Work&)>& steps);

// The arguments of a row on the empty first board, its canvas placed, and the check that it shows.
extern const QStringList emptyBoardArguments;
QString emptyBoardShown(const Work& w);

// The comment tool (C), a click at board (390, 348) and `text` typed into the composer that
// opens there.
QString commentAt(const Work& w, const View& v, const QString& text);

// Waits for the control the where: step finds by that name and clicks its middle; `message`
// when it never shows or the click fails.
QString clickShown(const Work& w, const QString& name, const QString& message);

// The check of a row that needs only the empty first board on disk.
QString emptyBoardWritten(const Work& w);

// Focuses the project window (its frame before the show into `before`, when given) and starts
// the show by Ctrl+Alt+P: empty once the presenter counts 1 / 5.
QString startShowByKeys(const Work& w, std::optional<QRect>* before = nullptr);

// A windowed show's presenter's window docked at the right edge of the project window, 520
// wide, the project window keeping its frame `before`; `message` and where the presenter's window
// is when it is not docked.
QString presenterDocked(const Work& w, const QRect& before, const QString& message);

// Asks the presenter's window to close, as its window manager would.
QString closeThePresentersWindow();

// Escape ends the show: the presenter's window goes (or `goneMessage`), and the project window
// comes back to its frame `before` (or `backMessage` and where it is).
QString escapeEndsTheShow(const Work& w, const std::optional<QRect>& before, const QString& goneMessage, const QString& backMessage);

// Focuses the window and double-clicks the board at the board point `at`.
QString doubleClickOnTheBoard(const Work& w, QPointF at);

// What pdftotext reads of the PDF at `path` (its pages `first` to `last` when given), in the
// compatible form: Qt's writer names some kanji by their compatibility radicals.
QString pdfText(const QString& path, int first = 0, int last = 0);

// Presses `keys`, then the control the where: step finds by `name` comes to show `shown`; else
// `message` and what it shows.
QString keysShow(const Work& w, const QStringList& keys, const QString& name, const QString& shown, const QString& message);

// Steps on the board: the window focused, they take the board's view as it was before.
std::function<QString(const Work&)> onTheBoard(const std::function<QString(const Work&, const View&)>& steps);

} // namespace e2e

// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real application on a fixture project, one case of the table per call: waits for
// what the case expects (trace lines, board files, a whole PNG), ends the application with
// SIGTERM (or, in the rows that check it for leaks, with its quit command) and requires exit
// status 0. The application gets HOME and XDG folders of its own.
// A case may start it again on the same project and folders, or follow it through its own
// relaunch (Work::app).
//
//   e2e_runner WEXLY --list
//   e2e_runner WEXLY CASE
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

namespace {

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

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lines of the trace log that contain `text`.
int logCount(const Work& work, const QString& text)
{
    int count = 0;
    for (const QByteArray& line : readAll(work.logPath()).split('\n'))
        count += QString::fromUtf8(line).contains(text) ? 1 : 0;
    return count;
}

// Some board file of the project holds every one of `texts` and none of `absent`.
bool boardFileHolds(const Work& work, const QStringList& texts, const QStringList& absent = {})
{
    QDirIterator files(work.project + QStringLiteral("/.tessary/boards"), {QStringLiteral("*.json")}, QDir::Files);
    while (files.hasNext()) {
        const QString text = QString::fromUtf8(readAll(files.next()));
        bool all = true;
        for (const QString& wanted : texts)
            all = all && text.contains(wanted);
        for (const QString& unwanted : absent)
            all = all && !text.contains(unwanted);
        if (all)
            return true;
    }
    return false;
}

// A PNG file written to its end: the signature, and the IEND chunk last.
bool wholePNG(const QString& path)
{
    const QByteArray bytes = readAll(path);
    return bytes.size() > 57 && bytes.startsWith("\x89PNG\r\n\x1a\n")
        && bytes.endsWith(QByteArray::fromHex("0000000049454e44ae426082"));
}

// The picture's size from its header.
QSize pngSize(const QString& path)
{
    const QByteArray bytes = readAll(path);
    if (bytes.size() < 24)
        return {};
    const auto word = [&](int at) {
        return int((uchar(bytes[at]) << 24) | (uchar(bytes[at + 1]) << 16) | (uchar(bytes[at + 2]) << 8) | uchar(bytes[at + 3]));
    };
    return QSize(word(16), word(20));
}


// The last trace line that contains `text`.
QString lastLogLine(const Work& work, const QString& text)
{
    QString last;
    for (const QByteArray& line : readAll(work.logPath()).split('\n'))
        if (const QString decoded = QString::fromUtf8(line); decoded.contains(text))
            last = decoded;
    return last;
}

// The project window's chrome in a 1440×900 frame's picture: both side cards, both panel
// toggles and the centre band's location button, found at their places in the layer stack
// (the menu bar above it measured from the picture).
QString chromeMissing(const QString& path)
{
    const QImage image(path);
    if (image.isNull() || image.width() < 1400 || image.height() < 860)
        return QStringLiteral("no 1440×900 picture at shot.png");
    const int W = image.width(), H = image.height();
    // Above the tool bar, which fills the bottom 60 points of the canvas's middle.
    const QRgb canvas = image.pixel(W / 2, H - 120);
    int top = 0;
    while (top < 80 && image.pixel(W / 2, top) != canvas)
        ++top;
    if (top == 80)
        return QStringLiteral("no canvas below the menu bar");
    // Pixels of a rectangle that differ from `ground`.
    const auto marks = [&](QRect area, QRgb ground) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += image.pixel(x, y) != ground ? 1 : 0;
        return count;
    };
    if (image.pixel(140, H / 2) == canvas || image.pixel(W - 200, H / 2) == canvas)
        return QStringLiteral("a side card is missing");
    if (marks(QRect(86, top + 14, 28, 28), image.pixel(140, top + 28)) < 20)
        return QStringLiteral("no left panel toggle at (86, 14)");
    if (marks(QRect(W - 42, top + 14, 28, 28), image.pixel(W - 60, top + 28)) < 20)
        return QStringLiteral("no right panel toggle at (W − 42, 14)");
    if (marks(QRect(264, top + 8, W / 2 - 264, 40), canvas) < 200)
        return QStringLiteral("no location button in the centre band");
    return {};
}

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

QString unless(bool holds, const QString& message)
{
    return holds ? QString() : message;
}

// Runs a command to its end; whether it ended with 0.
bool runs(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Polls `holds` for up to `ms`, and once more at the end: a look that began before the deadline
// may have taken long enough, on a busy machine, to miss what came meanwhile.
bool holdsWithin(qint64 ms, const std::function<bool()>& holds)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!holds()) {
        if (elapsed.elapsed() > ms)
            return holds();
        QThread::msleep(50);
    }
    return true;
}

// The deadlines are what a busy two-core machine needs (CI's, its cores shared with other
// tests): the instrumented application there takes several times what it takes on idle cores,
// and a wait only lasts that long when what it waits for never comes.
constexpr qint64 widgetWaitMs = 30000;

// Polls `holds` for what a widget's change may take.
bool becomes(const std::function<bool()>& holds)
{
    return holdsWithin(widgetWaitMs, holds);
}

// Waits twice `seconds`, and never less than a widget's change (a server's start or answer
// takes longer than a widget's; `seconds` is what it needs on idle cores, with a margin).
bool becomesWithin(int seconds, const std::function<bool()>& holds)
{
    return holdsWithin(std::max<qint64>(2000 * qint64(seconds), widgetWaitMs), holds);
}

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
QStringList visibleWindows(const QString& title)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), '^' + title + '$'});
    if (!search.waitForFinished(10000) || search.exitCode() != 0)
        return {};
    return QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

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
QString lastAppWindow;

// Waits until the application has handled every X event sent to it so far: it answers a ping
// to its window only once it has read and dispatched what came before it, so a key that opens
// a menu or a field is handled before the next key or click is sent. False when no answer
// came in time (nothing waited for beyond that).
bool caughtUp(const QString& id, int timeoutMs = 5000)
{
    bool ok = false;
    const xcb_window_t window = id.trimmed().toUInt(&ok);
    if (!ok)
        return false;
    const XConnection x;
    if (!x.ok())
        return false;
    xcb_connection_t* connection = x.connection;
    const xcb_atom_t protocols = x.atom("WM_PROTOCOLS");
    const xcb_atom_t ping = x.atom("_NET_WM_PING");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // The answer goes to the root window for its substructure's listeners.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    static uint32_t serial = 1;
    const uint32_t stamp = ++serial;
    x.sendProtocol(window, ping, stamp, window);
    xcb_flush(connection);
    QElapsedTimer elapsed;
    elapsed.start();
    bool answered = false;
    while (!answered && elapsed.elapsed() < timeoutMs && !xcb_connection_has_error(connection)) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (!event) {
            QThread::msleep(5);
            continue;
        }
        const uint8_t type = event->response_type & 0x7f;
        // A window that is gone (a key closed it) answers nothing: waiting for it would only
        // cost the whole timeout.
        bool gone = false;
        if (type == XCB_CLIENT_MESSAGE) {
            const auto* reply = reinterpret_cast<const xcb_client_message_event_t*>(event);
            answered = reply->type == protocols && reply->data.data32[0] == ping && reply->data.data32[1] == stamp;
        } else if (type == XCB_DESTROY_NOTIFY) {
            gone = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == window;
        } else if (type == XCB_UNMAP_NOTIFY) {
            gone = reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window == window;
        } else if (event->response_type == 0) {
            gone = reinterpret_cast<const xcb_generic_error_t*>(event)->error_code == XCB_WINDOW;
        }
        free(event);
        if (gone)
            return false;
    }
    return answered;
}

// The application has handled the input sent so far and the work that input queued: the
// second ping is answered only after what the events before the first one posted.
bool inputHandled(const QString& id = lastAppWindow)
{
    return caughtUp(id) && caughtUp(id);
}

// The same for the window the last keys went to, or the project window before any.
bool inputHandledIn(const Work& w)
{
    return inputHandled(lastAppWindow.isEmpty() ? visibleWindows(QFileInfo(w.project).fileName()).value(0) : lastAppWindow);
}

// After pointer input or keys to the focus: the application has handled them. Before any keys
// went to one of its windows (or once that window is gone) nothing says so, and the input gets
// the pause it had before.
void inputTaken(int pauseMs)
{
    if (lastAppWindow.isEmpty() || !inputHandled())
        QThread::msleep(pauseMs);
}

// Whether the window answers the window manager's ping (Qt's windows do; xterm does not).
bool answersPing(const QString& id)
{
    bool ok = false;
    const xcb_window_t window = id.trimmed().toUInt(&ok);
    const XConnection x;
    if (!ok || !x.ok())
        return false;
    const xcb_atom_t ping = x.atom("_NET_WM_PING");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        x.connection, xcb_get_property(x.connection, 0, window, x.atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 0, 32), nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            found = found || atoms[i] == ping;
    }
    free(reply);
    return found;
}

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
Freeze freezeOf(const QString& id, double slowMs, int quietMs, int timeoutMs = 30000)
{
    Freeze freeze;
    bool ok = false;
    const xcb_window_t window = id.trimmed().toUInt(&ok);
    const XConnection x;
    if (!ok || !x.ok())
        return freeze;
    xcb_connection_t* connection = x.connection;
    const xcb_atom_t protocols = x.atom("WM_PROTOCOLS");
    const xcb_atom_t ping = x.atom("_NET_WM_PING");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    QElapsedTimer clock;
    clock.start();
    uint32_t stamp = 0x40000000;
    while (clock.elapsed() - qint64(freeze.frozenUntilMs) < quietMs) {
        const qint64 sent = clock.nsecsElapsed();
        x.sendProtocol(window, ping, ++stamp, window);
        xcb_flush(connection);
        bool answered = false;
        while (!answered) {
            if (clock.elapsed() > timeoutMs || xcb_connection_has_error(connection)) {
                freeze.longestMs = std::max(freeze.longestMs, double(clock.nsecsElapsed() - sent) / 1e6);
                return freeze;
            }
            xcb_generic_event_t* event = xcb_poll_for_event(connection);
            if (!event) {
                QThread::usleep(500);
                continue;
            }
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* reply = reinterpret_cast<const xcb_client_message_event_t*>(event);
                answered = reply->type == protocols && reply->data.data32[0] == ping && reply->data.data32[1] == stamp;
            }
            free(event);
        }
        ++freeze.answers;
        const double now = double(clock.nsecsElapsed()) / 1e6;
        const double waited = now - double(sent) / 1e6;
        freeze.longestMs = std::max(freeze.longestMs, waited);
        if (waited > slowMs)
            freeze.frozenUntilMs = now;
        QThread::msleep(2);
    }
    freeze.calmed = true;
    return freeze;
}

// Real key presses through the X server into the window of this title, one after another.
QString pressKeysIn(const QString& name, const QStringList& keys)
{
    // A window written to disk is not yet a window on screen: under load it maps seconds later.
    QStringList windows;
    if (!becomesWithin(30, [&] { return !(windows = visibleWindows(name)).isEmpty(); }))
        return "xdotool finds no window titled " + name;
    const QString window = windows.first().trimmed();
    // No window manager runs under Xvfb: focus the window directly.
    if (!runs(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}))
        return QStringLiteral("xdotool could not focus the window");
    // The window's activation must be handled before the first key: arriving between Alt's press
    // and release, it takes the menu bar out of keyboard mode.
    (void)inputHandled(window);
    lastAppWindow = window;
    for (const QString& key : keys) {
        if (!runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key}))
            return "xdotool could not press " + key;
        // The menu it opened or the shortcut it took is done before the next key.
        (void)inputHandled(window);
    }
    return {};
}

// The same into the project window.
QString pressKeys(const Work& w, const QStringList& keys)
{
    return pressKeysIn(QFileInfo(w.project).fileName(), keys);
}

// The quit command's keys in the project window.
QString quitByKeys(const Work& w)
{
    return pressKeys(w, {QStringLiteral("ctrl+q")});
}

// Alt puts the menu bar into keyboard mode; Right walks the menus ("Wexly" first), Down opens
// one on its first item, Up from there wraps to its last.
QStringList menuKeys(int menu, const QStringList& inMenu)
{
    QStringList keys{QStringLiteral("alt")};
    for (int i = 0; i < menu; ++i)
        keys.append(QStringLiteral("Right"));
    keys.append(QStringLiteral("Down"));
    return keys + inMenu + QStringList{QStringLiteral("Return")};
}
constexpr int fileMenu = 1;
constexpr int editMenu = 2;
constexpr int viewMenu = 3;
constexpr int boardMenu = 5;

// The fields of the harness's latest "[commands]" line (watchCommands): what the window's
// commands change, one field a word.
using CommandFields = QHash<QString, QString>;
CommandFields commandFields(const Work& w)
{
    const QString line = lastLogLine(w, QStringLiteral("[commands] "));
    CommandFields fields;
    const qsizetype at = line.indexOf(QStringLiteral("[commands] "));
    if (at < 0)
        return fields;
    for (const QString& field : line.mid(at + 11).split(u' ', Qt::SkipEmptyParts))
        if (const qsizetype equals = field.indexOf(u'='); equals > 0)
            fields.insert(field.left(equals), field.mid(equals + 1));
    return fields;
}

// The keys that choose an item of the project window's menu as it shows now (its latest
// "[menu-state]" line): Alt, Right to the menu, Down onto its first enabled item and on
// through the enabled ones to the item, or Up from the first round to it when that is
// shorter, and Return. Empty when the menu shows no such enabled item.
QStringList menuItemKeys(const Work& w, int menu, const QString& title, const QString& item)
{
    const QString prefix = "[menu-state] " + title + ": ";
    const QString line = lastLogLine(w, prefix);
    const qsizetype at = line.indexOf(prefix);
    if (at < 0)
        return {};
    QStringList enabled;
    for (const QString& entry : line.mid(at + prefix.size()).split(u'|'))
        if (entry.startsWith(u'+'))
            enabled.append(entry.mid(1));
    const qsizetype index = enabled.indexOf(item);
    if (index < 0)
        return {};
    const qsizetype back = enabled.size() - index;
    return menuKeys(menu, index <= back ? QStringList(index, QStringLiteral("Down")) : QStringList(back, QStringLiteral("Up")));
}

// Keys pressed as pressKeys does, without its pause before each: a walk of many menu items.
QString pressKeysBriskly(const Work& w, const QStringList& keys)
{
    QStringList windows;
    if (!becomesWithin(30, [&] { return !(windows = visibleWindows(QFileInfo(w.project).fileName())).isEmpty(); }))
        return "xdotool finds no window titled " + QFileInfo(w.project).fileName();
    const QString window = windows.first().trimmed();
    if (!runs(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}))
        return QStringLiteral("xdotool could not focus the window");
    (void)caughtUp(window);
    lastAppWindow = window;
    for (const QString& key : keys) {
        // Each key is handled before the next goes: a menu shown by one takes the next.
        if (!runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key}))
            return "xdotool could not press " + key;
        (void)caughtUp(window);
        QThread::msleep(20);
    }
    return {};
}

// The latest screen rectangle the harness's where: step wrote for a name (an object name, a
// menu entry's or a field label's title, which may hold blanks: the numbers are the last four).
std::optional<QRect> whereIs(const Work& w, const QString& name)
{
    const QString line = lastLogLine(w, "[where] " + name + ' ');
    const qsizetype at = line.indexOf("[where] " + name + ' ');
    if (at < 0)
        return std::nullopt;
    const QStringList fields = line.mid(at + 9 + name.size()).split(' ', Qt::SkipEmptyParts);
    if (fields.size() != 4)
        return std::nullopt;
    return QRect(fields[0].toInt(), fields[1].toInt(), fields[2].toInt(), fields[3].toInt());
}

// The latest text the where: step saw the control of that name show.
std::optional<QString> shownBy(const Work& w, const QString& name)
{
    const QString prefix = "[shows] " + name + ' ';
    const QString line = lastLogLine(w, prefix);
    const qsizetype at = line.indexOf(prefix);
    return at < 0 ? std::nullopt : std::optional(line.mid(at + prefix.size()));
}

std::optional<QRect> waitForPlace(const Work& w, const QString& name)
{
    std::optional<QRect> place;
    // A control still growing in has no size yet, and one whose neighbours are still being laid
    // out moves (a reply drawn above an undo button): a click at its centre would miss it.
    // The place counts once it holds still for a quarter of a second.
    std::optional<QRect> before;
    if (becomes([&] {
            before = place;
            QThread::msleep(before ? 250 : 0);
            place = whereIs(w, name);
            return place && !place->isEmpty() && before == place;
        }))
        return place;
    return whereIs(w, name);
}

// A real click of the X server at a screen point.
bool clickAt(const QPoint& point)
{
    return runs(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(point.x()),
                                            QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// One pixel of the X screen (the runner is a GUI application on X).
QColor screenPixel(const QPoint& point)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return screen->grabWindow(0, point.x(), point.y(), 1, 1).toImage().pixelColor(0, 0);
}

int boardFileCount(const Work& w)
{
    return int(QDir(w.project + QStringLiteral("/.tessary/boards")).entryList({QStringLiteral("*.json")}, QDir::Files).size());
}

bool emptyBoardOnDisk(const Work& w)
{
    return boardFileHolds(w, {QStringLiteral("はじめてのボード"), QStringLiteral("\"nodes\": []")});
}

bool noteOnDisk(const Work& w)
{
    return boardFileHolds(w, {QStringLiteral("はじめてのボード")}, {QStringLiteral("\"nodes\": []")});
}

// The three notes an outside agent placed: some board file holds them at their corners, all
// written by one agent session named "Claude Code"; the message says what differs.
QString agentNotesMissing(const Work& w)
{
    const char* const texts[] = {"決済の流れ", "返金の条件", "問い合わせ"};
    QDirIterator files(w.project + QStringLiteral("/.tessary/boards"), {QStringLiteral("*.json")}, QDir::Files);
    QString problem = QStringLiteral("no board file holds the three notes");
    while (files.hasNext()) {
        const QJsonArray nodes = QJsonDocument::fromJson(readAll(files.next())).object().value("nodes").toArray();
        QStringList sessions;
        int found = 0;
        for (int i = 0; i < 3; ++i) {
            for (const QJsonValue& value : nodes) {
                const QJsonObject node = value.toObject();
                if (node.value("props").toObject().value("text").toString() != QString::fromUtf8(texts[i]))
                    continue;
                const QJsonArray origin = node.value("frame").toArray().at(0).toArray();
                const QJsonObject agent = node.value("author").toObject().value("agent").toObject();
                if (node.value("kind").toString() != "note" || origin.at(0).toDouble() != 400 + 240 * i
                    || origin.at(1).toDouble() != 620)
                    problem = QStringLiteral("%1 is not a note at (%2, 620)").arg(QString::fromUtf8(texts[i])).arg(400 + 240 * i);
                else if (agent.value("name").toString() != "Claude Code")
                    problem = QString::fromUtf8(texts[i]) + " was not placed by Claude Code";
                else
                    ++found;
                sessions.append(agent.value("sessionID").toString());
            }
        }
        sessions.removeDuplicates();
        if (found == 3 && sessions.size() == 1 && nodes.size() == 3)
            return {};
        if (found == 3)
            problem = QStringLiteral("the notes are not one agent's change alone");
    }
    return problem;
}

// The performance probe's six result lines in order, then its done line for 100 notes.
QString perfLinesMissing(const Work& w)
{
    static const QStringList names{"選択を切り替える", "1 枚の文字を変える", "1 枚をドラッグ中（1 ステップ）",
                                   "移動を確定する", "パン", "ズーム"};
    QStringList lines;
    for (const QByteArray& line : readAll(w.logPath()).split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (const qsizetype at = text.indexOf(QStringLiteral("[perf] ")); at >= 0)
            lines.append(text.mid(at));
    }
    if (lines.size() < 7)
        return QStringLiteral("%1 of the 7 [perf] lines").arg(lines.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QRegularExpression result("^\\[perf\\] " + QRegularExpression::escape(names[i])
                                        + ": nodeBodies/回=\\d+\\.\\d, 中央値 \\d+\\.\\d\\dms, 最悪 \\d+\\.\\d\\dms$");
        if (!result.match(lines[i]).hasMatch())
            return "line " + QString::number(i + 1) + " is not the result of " + names[i] + ": " + lines[i];
    }
    return unless(lines.size() == 7 && lines[6] == QStringLiteral("[perf] done count=100 visible≈100"),
                  "the last [perf] line is not the done line of 100 notes");
}

// The project's board files, for a failure's message.
QString boardText(const Work& work)
{
    QString text;
    QDirIterator files(work.project + QStringLiteral("/.tessary/boards"), {QStringLiteral("*.json")}, QDir::Files);
    while (files.hasNext())
        text += QString::fromUtf8(readAll(files.next()));
    return text;
}

// Keys that type a word of letters, digits and spaces.
QStringList typing(const QString& word)
{
    QStringList keys;
    for (const QChar c : word)
        keys.append(c == u' ' ? QStringLiteral("space") : c == u'-' ? QStringLiteral("minus") : QString(c));
    return keys;
}

// Places with a tool key and a real click in the middle of the canvas (moved by `offset`).
QString placeWithTool(const Work& w, const QString& tool, QPoint offset = {})
{
    const std::optional<QRect> canvas = waitForPlace(w, QStringLiteral("canvas"));
    if (!canvas)
        return QStringLiteral("no place of the canvas");
    // A press on the canvas below the empty board's start panel, clear of the tool bar,
    // dismisses the panel and gives the canvas the keys.
    if (!clickAt(QPoint(canvas->center().x() - 400, canvas->bottom() - 50)))
        return QStringLiteral("xdotool could not click beside the start panel");
    const QStringList windows = visibleWindows(QFileInfo(w.project).fileName());
    (void)inputHandled(windows.value(0));
    if (const QString failed = pressKeys(w, {tool}); !failed.isEmpty())
        return failed;
    (void)inputHandled();
    return unless(clickAt(canvas->center() + offset), "xdotool could not click the canvas");
}

// ---- the canvas by hand: fixture boards, real pointer input, the screen and the board file

const QString fixtureBoard = QStringLiteral("B0A4D000-1111-4222-8333-944445555666");

QString nodeID(int n)
{
    return QStringLiteral("%1-0000-4000-8000-000000000000").arg(n, 8, 16, QLatin1Char('0')).toUpper();
}

struct FixtureNode {
    int n;
    QRectF frame;
    QJsonObject props;
    QString kind = QStringLiteral("note");
    int parent = 0;
};

QString fixturePath(const Work& w)
{
    return w.project + QStringLiteral("/.tessary/boards/") + fixtureBoard + QStringLiteral(".json");
}

// The project's only board, holding these nodes.
std::function<void(const Work&)> board(const QList<FixtureNode>& nodes)
{
    return [nodes](const Work& w) {
        QJsonArray array;
        for (const FixtureNode& node : nodes) {
            QJsonObject object{
                {"author", QJsonObject{{"human", QJsonObject{{"name", "佐藤"}}}}},
                {"createdAt", "2026-03-14T09:26:53Z"},
                {"updatedAt", "2026-03-14T09:26:53Z"},
                {"frame", QJsonArray{QJsonArray{node.frame.x(), node.frame.y()},
                                     QJsonArray{node.frame.width(), node.frame.height()}}},
                {"id", nodeID(node.n)},
                {"kind", node.kind},
                {"props", node.props},
            };
            if (node.parent)
                object.insert("parent", nodeID(node.parent));
            array.append(object);
        }
        const QJsonObject file{{"createdAt", "2026-03-14T09:26:53Z"}, {"edges", QJsonArray{}}, {"id", fixtureBoard},
                               {"kind", "free"}, {"name", "確認"}, {"nodes", array}, {"version", 1},
                               {"viewport", QJsonObject{{"offsetX", 0}, {"offsetY", 0}, {"scale", 1}}}};
        QDir().mkpath(w.project + QStringLiteral("/.tessary/boards"));
        QFile out(fixturePath(w));
        if (out.open(QIODevice::WriteOnly))
            out.write(QJsonDocument(file).toJson());
    };
}

// A board file of `count` notes scattered over 20 000 × 5 000 points with about two edges
// for every three, between random notes, half of them labelled; the view opens at `scale`
// over the board's middle.
void writeBoardWithEdges(const Work& w, const QString& id, const QString& name, const QString& createdAt, int count,
                         double scale)
{
    quint32 seed = 7;
    const auto next = [&seed](quint32 bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    QJsonArray nodes, edges;
    const QJsonObject author{{"human", QJsonObject{{"name", "佐藤"}}}};
    for (int i = 1; i <= count; ++i) {
        nodes.append(QJsonObject{{"author", author},
                                 {"createdAt", "2026-03-14T09:26:53Z"},
                                 {"updatedAt", "2026-03-14T09:26:53Z"},
                                 {"frame", QJsonArray{QJsonArray{double(next(20000)) - 10000, double(next(5000))},
                                                      QJsonArray{160, 96}}},
                                 {"id", nodeID(i)},
                                 {"kind", "note"},
                                 {"props", QJsonObject{{"text", QStringLiteral("メモ %1").arg(i)}}}});
        if (i > 1 && next(3) != 0) {
            QJsonObject edge{{"author", author}, {"from", nodeID(int(next(quint32(i - 1))) + 1)},
                             {"id", nodeID(0x10000000 + i)}, {"kind", "flow"}, {"to", nodeID(i)}};
            if (next(2))
                edge.insert("label", QStringLiteral("確認"));
            edges.append(edge);
        }
    }
    const QJsonObject file{{"createdAt", createdAt}, {"edges", edges}, {"id", id},
                           {"kind", "free"}, {"name", name}, {"nodes", nodes}, {"version", 1},
                           {"viewport", QJsonObject{{"offsetX", 600}, {"offsetY", 400 - 2500 * scale},
                                                    {"scale", scale}}}};
    QDir().mkpath(w.project + QStringLiteral("/.tessary/boards"));
    QFile out(w.project + QStringLiteral("/.tessary/boards/") + id + QStringLiteral(".json"));
    if (out.open(QIODevice::WriteOnly))
        out.write(QJsonDocument(file).toJson(QJsonDocument::Compact));
}

// The project's only board: writeBoardWithEdges's board of `count` notes.
std::function<void(const Work&)> boardWithEdges(int count, double scale)
{
    return [count, scale](const Work& w) {
        writeBoardWithEdges(w, fixtureBoard, QStringLiteral("確認"), QStringLiteral("2026-03-14T09:26:53Z"), count,
                            scale);
    };
}

// The canvas's frames the debug counters wrote to the trace log, in order: milliseconds, and
// whether the zoom was away from the render scale (a zoom step's frame, not one at rest).
struct CanvasFrame {
    double ms = 0;
    bool zooming = false;
};
QList<CanvasFrame> canvasFrames(const Work& w)
{
    QList<CanvasFrame> out;
    static const QRegularExpression line(QStringLiteral(R"(\[frame\] canvas (\d+\.\d+) scale=(\S+) render=(\S+))"));
    for (const QByteArray& text : readAll(w.logPath()).split('\n')) {
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(text));
        if (match.hasMatch())
            out.append({match.captured(1).toDouble(), match.captured(2) != match.captured(3)});
    }
    return out;
}

double medianOf(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The board of these nodes with one thread by the person on a bare board point far away.
std::function<void(const Work&)> boardWithFarThread(const QList<FixtureNode>& nodes, QPointF at, const QString& text)
{
    return [nodes, at, text](const Work& w) {
        board(nodes)(w);
        QFile file(fixturePath(w));
        if (!file.open(QIODevice::ReadOnly))
            return;
        QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        const QJsonObject message{{"id", "C0000001-0000-4000-8000-000000000000"},
                                  {"author", QJsonObject{{"human", QJsonObject{{"name", "佐藤"}}}}},
                                  {"text", text},
                                  {"at", "2026-03-14T09:30:00Z"}};
        object.insert("comments", QJsonArray{QJsonObject{{"id", "C0000000-0000-4000-8000-000000000000"},
                                                         {"anchor", QJsonArray{1, 0}},
                                                         {"point", QJsonArray{at.x(), at.y()}},
                                                         {"messages", QJsonArray{message}},
                                                         {"createdAt", "2026-03-14T09:30:00Z"}}});
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QJsonDocument(object).toJson());
    };
}

// `count` notes over 20 000 × 5 000 points, a thread on the top-right corner of each, the
// whole board in view: the pins lie over one another as a large board's do when fitted.
std::function<void(const Work&)> boardWithThreadsOnNotes(int count)
{
    return [count](const Work& w) {
        QList<FixtureNode> notes;
        for (int n = 1; n <= count; ++n)
            notes.append({n, {double((n * 7919) % 20000 - 10000), ((n * 104729) % 20000) * 0.25, 40.0 + (n * 31) % 400,
                              32 + ((n * 17) % 300) * 0.5},
                          {{"text", QStringLiteral("付箋 %1").arg(n)}}});
        board(notes)(w);
        QFile file(fixturePath(w));
        if (!file.open(QIODevice::ReadOnly))
            return;
        QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        QJsonArray comments;
        for (int n = 1; n <= count; ++n) {
            const QJsonObject message{{"id", QStringLiteral("D%1-0000-4000-8000-000000000000").arg(n, 7, 10, QLatin1Char('0'))},
                                      {"author", QJsonObject{{"human", QJsonObject{{"name", "佐藤"}}}}},
                                      {"text", QStringLiteral("確認 %1").arg(n)},
                                      {"at", "2026-03-14T09:30:00Z"}};
            comments.append(QJsonObject{{"id", QStringLiteral("C%1-0000-4000-8000-000000000000").arg(n, 7, 10, QLatin1Char('0'))},
                                        {"target", nodeID(n)},
                                        {"anchor", QJsonArray{1, 0}},
                                        {"point", QJsonArray{120, -40}},
                                        {"messages", QJsonArray{message}},
                                        {"createdAt", "2026-03-14T09:30:00Z"}});
        }
        object.insert("comments", comments);
        object.insert("viewport", QJsonObject{{"offsetX", 704.5}, {"offsetY", 254}, {"scale", 0.0702}});
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QJsonDocument(object).toJson());
    };
}

QJsonObject boardOnDisk(const Work& w)
{
    return QJsonDocument::fromJson(readAll(fixturePath(w))).object();
}

std::optional<QJsonObject> nodeOnDisk(const Work& w, int n)
{
    for (const QJsonValue& node : boardOnDisk(w).value("nodes").toArray()) {
        if (node.toObject().value("id").toString() == nodeID(n))
            return node.toObject();
    }
    return std::nullopt;
}

std::optional<QRectF> frameOnDisk(const Work& w, int n)
{
    const std::optional<QJsonObject> node = nodeOnDisk(w, n);
    if (!node)
        return std::nullopt;
    const QJsonArray frame = node->value("frame").toArray();
    const QJsonArray origin = frame.at(0).toArray(), size = frame.at(1).toArray();
    return QRectF(origin.at(0).toDouble(), origin.at(1).toDouble(), size.at(0).toDouble(), size.at(1).toDouble());
}

qsizetype countOnDisk(const Work& w, const char* list)
{
    return boardOnDisk(w).value(QLatin1String(list)).toArray().size();
}

// How often a text occurs in the fixture's board file.
int occurrencesOnDisk(const Work& w, const QString& text)
{
    return int(QString::fromUtf8(readAll(fixturePath(w))).count(text));
}

QString text(const QRectF& r)
{
    return QStringLiteral("(%1, %2, %3 × %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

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

std::optional<View> viewport(const Work& w)
{
    static const QRegularExpression line(QStringLiteral(R"(\[viewport\] offset=\((-?\d+), (-?\d+)\) scale=(\d+\.\d+))"));
    const QRegularExpressionMatch match = line.match(lastLogLine(w, QStringLiteral("[viewport] ")));
    const std::optional<QRect> canvas = whereIs(w, QStringLiteral("canvas"));
    if (!match.hasMatch() || !canvas)
        return std::nullopt;
    return View{canvas->topLeft(), QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                match.captured(3).toDouble()};
}

// A board of 1 000 notes with edges and one of 10 000 in the navigator, both shown at `scale`.
std::function<void(const Work&)> smallAndLargeBoards(double scale)
{
    return [scale](const Work& w) {
        writeBoardWithEdges(w, fixtureBoard, QStringLiteral("小"), QStringLiteral("2026-03-14T09:00:00Z"), 1000, scale);
        writeBoardWithEdges(w, QStringLiteral("B0A4D000-1111-4222-8333-944445555777"), QStringLiteral("大"),
                            QStringLiteral("2026-03-14T10:00:00Z"), 10000, scale);
    };
}

const QStringList smallAndLargeArguments{"--project", "{project}", "--count", "--script",
                                         "where:canvas,watchViewport,where:navigator.board.大"};

QString smallAndLargeShown(const Work& w)
{
    return unless(viewport(w).has_value() && !canvasFrames(w).isEmpty() &&
                      whereIs(w, QStringLiteral("navigator.board.大")).has_value(),
                  "no [where] canvas, [viewport], [frame] or navigator board lines");
}

// Once no canvas frame has come for a second: the pictures drawn later are in.
bool canvasQuiet(const Work& w)
{
    qsizetype seen = -1;
    return becomesWithin(60, [&] {
        const qsizetype now = canvasFrames(w).size();
        const bool still = now == seen;
        seen = now;
        QThread::msleep(still ? 0 : 1000);
        return still;
    });
}

// The canvas cases' script and what they wait for: the canvas placed and a viewport line.
const QStringList canvasArguments{"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport"};

QString canvasShown(const Work& w)
{
    return unless(viewport(w).has_value(), "no [where] canvas and [viewport] lines");
}

bool xdotool(const QStringList& arguments)
{
    return runs(QStringLiteral("xdotool"), arguments);
}

QStringList point(const QPoint& p)
{
    return {QString::number(p.x()), QString::number(p.y())};
}

// The pointer moved, with a pause for the application to follow it.
bool moveTo(const QPoint& p)
{
    const bool moved = xdotool(QStringList{QStringLiteral("mousemove")} + point(p));
    inputTaken(40);
    return moved;
}

// The button pressed at `from` and carried to `to` in steps; it stays down.
bool pressAndCarry(const QPoint& from, const QPoint& to, const QStringList& held = {})
{
    if (!moveTo(from))
        return false;
    inputTaken(150);
    for (const QString& key : held)
        xdotool({QStringLiteral("keydown"), key});
    if (!xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}))
        return false;
    inputTaken(100);
    constexpr int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        if (!moveTo(from + (to - from) * i / steps))
            return false;
    }
    inputTaken(300);
    return true;
}

bool releaseButton(const QStringList& held = {})
{
    const bool up = xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    for (const QString& key : held)
        xdotool({QStringLiteral("keyup"), key});
    inputTaken(300);
    return up;
}

// A click, with keys held through it. A second click on the same point waits out the
// double-click time (the application's own, the platform's): two clicks, not a double-click.
bool clickWith(const QPoint& p, const QStringList& held = {})
{
    static QElapsedTimer sinceLast;
    static QPoint lastPoint;
    const qint64 interval = QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100;
    if (sinceLast.isValid() && lastPoint == p && sinceLast.elapsed() < interval)
        QThread::msleep(unsigned(interval - sinceLast.elapsed()));
    QStringList arguments{QStringLiteral("mousemove")};
    arguments += point(p);
    for (const QString& key : held)
        arguments += {QStringLiteral("keydown"), key};
    arguments += {QStringLiteral("click"), QStringLiteral("1")};
    for (const QString& key : held)
        arguments += {QStringLiteral("keyup"), key};
    const bool clicked = xdotool(arguments);
    sinceLast.start();
    lastPoint = p;
    inputTaken(300);
    return clicked;
}

// The pointer parked where nothing is, so that no hover is drawn.
void parkPointer(const View& v)
{
    moveTo(v.at(60, 780));
    QThread::msleep(300);
}

QImage grabScreen(const QRect& r)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage() : QImage();
}

// Pixels of two pictures of one place that differ plainly.
int changedPixels(const QImage& before, const QImage& after)
{
    if (before.isNull() || before.size() != after.size())
        return 0;
    int count = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            const QColor a = before.pixelColor(x, y), b = after.pixelColor(x, y);
            count += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 48;
        }
    }
    return count;
}

// ---- the AI panel: a scripted agent, real clicks and keys

// The start panel's state as the harness's watchOrigin step last wrote it, after "[origin] ".
QString originState(const Work& w)
{
    return lastLogLine(w, QStringLiteral("[origin] ")).section(QStringLiteral("[origin] "), 1);
}

bool originBecomes(const Work& w, const QString& state)
{
    return becomes([&] { return originState(w) == state; });
}

// The project window the moment it is on screen, given the keyboard at once: its X id, or empty
// when it did not come within 30 s. No harness line can say so sooner: the scripted steps start
// after the first load.
QString projectWindowAtOnce(const Work& w)
{
    const QString title = QFileInfo(w.project).fileName();
    QElapsedTimer elapsed;
    elapsed.start();
    QStringList windows;
    while ((windows = visibleWindows(title)).isEmpty()) {
        if (elapsed.elapsed() > 30000)
            return {};
        QThread::msleep(2);
    }
    const QString window = windows.first().trimmed();
    if (!runs(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}))
        return {};
    lastAppWindow = window;
    return window;
}

// A made-up API key in the case's keyring, under the account the application reads.
QString storeFakeKey(const Work&)
{
    QProcess store;
    store.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    store.start(QStringLiteral("secret-tool"), {QStringLiteral("store"), QStringLiteral("--label=e2e"), QStringLiteral("server"),
                                                QStringLiteral("com.wexly.WexlyBoards"), QStringLiteral("user"),
                                                QStringLiteral("anthropic-api-key"), QStringLiteral("type"),
                                                QStringLiteral("plaintext")});
    store.write("sk-ant-e2e-not-a-real-key");
    store.closeWriteChannel();
    return unless(store.waitForFinished(10000) && store.exitStatus() == QProcess::NormalExit && store.exitCode() == 0,
                  QStringLiteral("secret-tool could not store the key"));
}

// bash for the case's terminals, with a start-up file of the person's own that first prints `first`.
void bashWithProfile(const Work& w, const QByteArray& first)
{
    qputenv("SHELL", "/bin/bash");
    QFile profile(w.root + QStringLiteral("/home/.bash_profile"));
    if (profile.open(QIODevice::WriteOnly))
        profile.write(first.isEmpty() ? QByteArray() : "printf '" + first + "'\n");
}

// Stand-ins for the agents' programs on the shell's path: each writes its arguments, one a line,
// to {work}/NAME-ran.
void fakeAgentPrograms(const Work& w)
{
    bashWithProfile(w, {});
    QDir().mkpath(w.root + QStringLiteral("/bin"));
    for (const char* name : {"claude", "codex"}) {
        const QString path = w.root + QStringLiteral("/bin/") + QString::fromLatin1(name);
        QFile program(path);
        if (program.open(QIODevice::WriteOnly))
            program.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + w.root.toUtf8() + "/" + name + "-ran'\n");
        program.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QFile profile(w.root + QStringLiteral("/home/.bash_profile"));
    if (profile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        profile.write("export PATH='" + w.root.toUtf8() + "/bin':\"$PATH\"\n");
}

// Some process runs this command line (its arguments, each ended by a zero) in that folder.
bool programRunsIn(const QString& folder, const QByteArray& commandLine)
{
    const QString wanted = QFileInfo(folder).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (entry.front().isDigit() && readAll("/proc/" + entry + "/cmdline") == commandLine &&
            QFileInfo("/proc/" + entry + "/cwd").canonicalFilePath() == wanted)
            return true;
    return false;
}

// Some process other than the application (the runner's child, or a copy of it) runs in that
// folder: a program the application started there.
bool childProgramIn(const QString& folder)
{
    const QString wanted = QFileInfo(folder).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!entry.front().isDigit() || QFileInfo("/proc/" + entry + "/cwd").canonicalFilePath() != wanted)
            continue;
        const QByteArray stat = readAll("/proc/" + entry + "/stat");
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() >= 2 && fields[1].toLongLong() != qint64(::getpid()) &&
            QFileInfo("/proc/" + entry + "/exe").canonicalFilePath().section(u'/', -1) != u"wexly")
            return true;
    }
    return false;
}

// Ctrl+J, a click into the terminal, and its shell's prompt on the terminal's screen (the
// row's script places terminal.focused).
QString openTerminal(const Work& w)
{
    if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+j")}); !failed.isEmpty())
        return failed;
    const std::optional<QRect> area = waitForPlace(w, QStringLiteral("terminal.area"));
    if (!area)
        return QStringLiteral("Ctrl+J showed no terminal panel");
    if (!clickAt(area->center()))
        return QStringLiteral("no click into the terminal");
    return unless(becomesWithin(20, [&] { return !shownBy(w, QStringLiteral("terminal.focused")).value_or(QString()).trimmed().isEmpty(); }),
                  QStringLiteral("the terminal's shell showed no prompt"));
}

// ---- a Messages API on the loopback, on a thread of its own (the runner's waits block)

QByteArray sseEvent(const char* type, const QByteArray& data)
{
    return "event: " + QByteArray(type) + "\ndata: " + data + "\n\n";
}

QByteArray messageStart()
{
    return sseEvent("message_start", R"({"type":"message_start","message":{"id":"msg_e2e","type":"message","role":"assistant","model":"claude-e2e","content":[],"stop_reason":null,"usage":{"input_tokens":10,"output_tokens":1}}})");
}

QByteArray textBlock(int index, const QStringList& pieces)
{
    QByteArray out = sseEvent("content_block_start", QStringLiteral(R"({"type":"content_block_start","index":%1,"content_block":{"type":"text","text":""}})").arg(index).toUtf8());
    for (const QString& piece : pieces)
        out += sseEvent("content_block_delta", QJsonDocument(QJsonObject{{"type", "content_block_delta"}, {"index", index},
                                                                          {"delta", QJsonObject{{"type", "text_delta"}, {"text", piece}}}})
                                                   .toJson(QJsonDocument::Compact));
    return out + sseEvent("content_block_stop", QStringLiteral(R"({"type":"content_block_stop","index":%1})").arg(index).toUtf8());
}

QByteArray messageEnd(const char* reason)
{
    return sseEvent("message_delta", QByteArray(R"({"type":"message_delta","delta":{"stop_reason":")") + reason + R"("},"usage":{"output_tokens":5}})") +
           sseEvent("message_stop", R"({"type":"message_stop"})");
}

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

std::unique_ptr<FakeMessagesAPI>& fakeMessages()
{
    static std::unique_ptr<FakeMessagesAPI> api;
    return api;
}

QString messagesURL() { return fakeMessages() ? fakeMessages()->url() : QString(); }

// Every call of an assistant message answered in the next, every result answering a call of
// the one before: what the service refuses otherwise.
QString unpairedCall(const QByteArray& body)
{
    const QJsonArray messages = QJsonDocument::fromJson(body).object().value("messages").toArray();
    const auto ids = [&](qsizetype i, const char* type, const char* key) {
        QStringList out;
        if (i < 0 || i >= messages.size())
            return out;
        for (const QJsonValue& block : messages[i].toObject().value("content").toArray())
            if (block.toObject().value("type").toString() == QLatin1StringView(type))
                out.append(block.toObject().value(key).toString());
        return out;
    };
    for (qsizetype i = 0; i < messages.size(); ++i) {
        for (const QString& id : ids(i, "tool_use", "id"))
            if (!ids(i + 1, "tool_result", "tool_use_id").contains(id))
                return QStringLiteral("the call %1 has no result after it").arg(id);
        for (const QString& id : ids(i, "tool_result", "tool_use_id"))
            if (!ids(i - 1, "tool_use", "id").contains(id))
                return QStringLiteral("the result %1 answers no call before it").arg(id);
    }
    return messages.isEmpty() ? QStringLiteral("the request holds no messages") : QString();
}

const QStringList messagesArguments{"--project", "{project}", "--messages-endpoint", "{messages}", "--script",
                                    "openPanels,where:composer.input,where:composer.stop,watchSessions"};

// The agent's calls for a request that places two notes, then says so.
// The scripted agent's turns, written where --agent-script {work}/agent.json reads them.
std::function<void(const Work&)> agentTurns(QByteArray turns)
{
    return [turns = std::move(turns)](const Work& w) {
        QFile file(w.root + QStringLiteral("/agent.json"));
        if (file.open(QIODevice::WriteOnly))
            file.write(turns);
    };
}

void writeAgentScript(const Work& w)
{
    QFile file(w.root + QStringLiteral("/agent.json"));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(R"([
  [{"text": "二つ置きます。"},
   {"tool": "create_nodes", "id": "t1",
    "input": {"items": [{"kind": "note", "x": 40, "y": 40, "props": {"text": "ひとつめの付箋"}}, {"kind": "note", "x": 260, "y": 40, "props": {"text": "ふたつめの付箋"}}]}}],
  [{"text": "置きました。"}]
])");
}

// The agent's calls for a request that changes the person's note 1, then says so.
void writeChangingScript(const Work& w)
{
    QFile file(w.root + QStringLiteral("/agent.json"));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QStringLiteral(R"([
  [{"tool": "update_nodes", "id": "u1", "input": {"items": [{"id": "%1", "props": {"text": "エージェントが変えた文"}}]}}],
  [{"text": "変えました。"}]
])").arg(nodeID(1)).toUtf8());
}

// Clicks the composer, types a request and sends it with Return.
QString sendRequest(const Work& w, const QString& request)
{
    const std::optional<QRect> input = waitForPlace(w, QStringLiteral("composer.input"));
    if (!input || !clickAt(input->center()))
        return QStringLiteral("could not click the composer");
    (void)inputHandledIn(w);
    return pressKeys(w, typing(request) << QStringLiteral("Return"));
}

const QStringList agentArguments{"--project", "{project}", "--agent-script", "{work}/agent.json", "--script",
                                 "openPanels,where:composer.input,where:sessions.revert,where:sessions.tab,where:permission.allow"};

// ---- second starts: the application's own relaunch, and SIGTERM then a new start

// The trace log's lines from the `from`th on.
QStringList logLinesFrom(const Work& w, qsizetype from)
{
    QStringList lines;
    for (const QByteArray& line : readAll(w.logPath()).split('\n'))
        lines.append(QString::fromUtf8(line));
    return lines.mid(std::min(from, lines.size()));
}

qsizetype logLineCount(const Work& w)
{
    return readAll(w.logPath()).count('\n');
}

// The last line from the `from`th on that contains `text`, from its first "[".
QString lastLineFrom(const Work& w, qsizetype from, const QString& text)
{
    QString last;
    for (const QString& line : logLinesFrom(w, from))
        if (const qsizetype at = line.indexOf(text); at >= 0)
            last = line.mid(at);
    return last;
}

// The stored preferences before the first start.
// Adds to the preferences the application starts with.
void writePreferences(const Work& w, const QJsonObject& values)
{
    QDir().mkpath(w.root + QStringLiteral("/config/Wexly/Wexly"));
    const QString path = w.root + QStringLiteral("/config/Wexly/Wexly/io.wexly.Wexly.json");
    QJsonObject merged = QJsonDocument::fromJson(readAll(path)).object();
    for (auto it = values.begin(); it != values.end(); ++it)
        merged.insert(it.key(), it.value());
    QFile preferences(path);
    if (preferences.open(QIODevice::WriteOnly))
        preferences.write(QJsonDocument(merged).toJson());
}

// Tours read as text: the voice is off before the first start.
void tourWithoutVoice(const Work& w)
{
    writePreferences(w, QJsonObject{{QStringLiteral("tour.voice"), false}});
}

// The tours' script: the agent probe's three notes awaiting review, the viewport lines, the
// review bar's catch-up button and, with `composer`, the AI panel's input.
QStringList tourArguments(bool composer)
{
    return {"--project", "{project}", "--script",
            composer ? "openPanels,agentProbe,where:canvas,watchViewport,where:board.reviewTour,where:composer.input"
                     : "closePanels,agentProbe,where:canvas,watchViewport,where:board.reviewTour"};
}

QString catchUpShown(const Work& w)
{
    return unless(whereIs(w, QStringLiteral("board.reviewTour")).has_value() && viewport(w).has_value(),
                  "the review bar offers no キャッチアップ for the agent's notes");
}

// The three notes the agent probe placed (400 + 240 i, 620) all on the canvas at the last viewport.
bool probeNotesInView(const Work& w)
{
    const std::optional<View> v = viewport(w);
    const std::optional<QRect> canvas = whereIs(w, QStringLiteral("canvas"));
    return v && canvas && v->scale > 0.3 && canvas->contains(v->at(400 + 20, 620 + 20)) &&
           canvas->contains(v->at(880 + 20, 620 + 20));
}

// The last viewport line without its time.
QString viewportText(const Work& w)
{
    return lastLogLine(w, QStringLiteral("[viewport] ")).section(QStringLiteral("[viewport] "), 1);
}

// The last two viewport lines alike (watchViewport writes one every half second), and `also`:
// the camera held still between two reads.
bool viewportAtRest(const Work& w, const std::function<bool()>& also = [] { return true; })
{
    return becomes([&] {
        QStringList views;
        for (const QByteArray& line : readAll(w.logPath()).split('\n'))
            if (const qsizetype at = line.indexOf("[viewport] "); at >= 0)
                views.append(QString::fromUtf8(line.mid(at)));
        return views.size() >= 2 && views.at(views.size() - 1) == views.at(views.size() - 2) && also();
    });
}

// Presses キャッチアップ and waits until the camera has flown to the notes; `before` is the
// viewport line from before the tour.
QString startCatchUp(const Work& w, QString& before)
{
    const std::optional<QRect> button = waitForPlace(w, QStringLiteral("board.reviewTour"));
    if (!button)
        return QStringLiteral("no キャッチアップ button on the review bar");
    if (!viewportAtRest(w))
        return "the camera never came to rest before the tour: " + viewportText(w);
    before = viewportText(w);
    if (!clickAt(button->center()))
        return QStringLiteral("could not click キャッチアップ");
    // The flight has ended and a line has been written since.
    if (!viewportAtRest(w, [&] { return viewportText(w) != before && probeNotesInView(w); }))
        return "the camera did not fly to the agent's notes: " + viewportText(w);
    return {};
}

// The camera stays at the notes for a while: the tour neither moved on to its end nor closed.
bool cameraStaysAtTheNotes(const Work& w, const QString& before)
{
    for (int i = 0; i < 8; ++i) {
        QThread::msleep(250);
        if (!probeNotesInView(w) || viewportText(w) == before)
            return false;
    }
    return true;
}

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
int inkContrast(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    int contrast = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        contrast = std::max(contrast, std::abs(qRed(it.key()) - qRed(ground)) + std::abs(qGreen(it.key()) - qGreen(ground)) +
                                          std::abs(qBlue(it.key()) - qBlue(ground)));
    return contrast;
}

// The launcher, opened by a real click on the board's tour button.
QString openTourLauncher(const Work& w)
{
    const std::optional<QRect> button = waitForPlace(w, QStringLiteral("board.tour"));
    if (!button || !clickAt(button->center()))
        return QStringLiteral("could not click the tour button");
    return unless(waitForPlace(w, QStringLiteral("tour.theme")).has_value(), "the tour button opened no launcher");
}

// The board a written tour goes over: the password and how it is remade.
const QList<FixtureNode> tourBoardNodes{{1, {200, 200, 200, 100}, QJsonObject{{"text", "認証の合言葉"}}},
                                         {2, {700, 260, 200, 100}, QJsonObject{{"text", "作り直しの手順"}}},
                                         {3, {1200, 200, 200, 100}, QJsonObject{{"text", "期限は未定"}}}};

const QString tourTheme = QStringLiteral("認証の仕組み");

void tourBoardWithoutVoice(const Work& w)
{
    board(tourBoardNodes)(w);
    tourWithoutVoice(w);
}

// The service writes the tour as the prompt asks, a JSON array of four stops, a few characters
// at a time with pauses, so the stops arrive over about six seconds.
QString serveWrittenTour(const Work& w)
{
    const QString stops = QStringLiteral(
        R"([{"kind": "narration", "targets": [], "title": "認証は合言葉で守られている", "body": "このボードは認証の仕組みを扱っています。鍵は合言葉です。"},)"
        R"({"kind": "place", "targets": ["%1"], "title": "合言葉には期限が無い", "body": "「認証の合言葉」には期限が書かれていません。漏れると作り直すまで使えます。"},)"
        R"({"kind": "place", "targets": ["%2"], "title": "作り直しは手作業", "body": "「作り直しの手順」は手作業です。時間がかかります。"},)"
        R"({"kind": "summary", "targets": [], "title": "期限を決める", "body": "期限を決めることが次の一歩です。", "points": ["期限を決める", "手順を自動にする"]}])")
                              .arg(nodeID(1).left(8), nodeID(2).left(8));
    QStringList pieces;
    for (qsizetype at = 0; at < stops.size(); at += 24)
        pieces.append(stops.mid(at, 24));
    wexly::test::PreparedReply reply;
    reply.body = messageStart() + textBlock(0, pieces) + messageEnd("end_turn");
    reply.framing = wexly::test::PreparedReply::Framing::chunked;
    reply.sliceBytes = 240;
    reply.pauseMs = std::max(1, int(6000 * 240 / std::max<qsizetype>(1, reply.body.size())));
    fakeMessages() = std::make_unique<FakeMessagesAPI>(QList<wexly::test::PreparedReply>{reply});
    return storeFakeKey(w);
}

const QStringList writtenTourArguments{"--project", "{project}", "--messages-endpoint", "{messages}", "--script",
                                       "closePanels,where:board.tour,where:tour.theme,where:tour.rail.writing,where:tour.card,"
                                       "where:tour.rail.track,where:tour.rail.counter,where:tour.rail.regenerate,where:tour.card.ask,"
                                       "where:composer.input,where:composer.mentionChip,where:tour.pick.resume,where:tour.rail.next,where:tour.rail.auto,where:tour.compactCard"};

QString typeIntoFocus(const QString& text);

// Opens the launcher, types the theme and sends it with Return.
QString askForTour(const Work& w, const QString& theme)
{
    if (const QString failed = openTourLauncher(w); !failed.isEmpty())
        return failed;
    const std::optional<QRect> field = waitForPlace(w, QStringLiteral("tour.theme"));
    if (!field || !clickAt(field->center()))
        return QStringLiteral("could not click the launcher's theme field");
    if (const QString failed = typeIntoFocus(theme); !failed.isEmpty())
        return failed;
    return pressKeys(w, {QStringLiteral("Return")});
}

// The index of the first trace line from the `from`th on that holds `text` and, if given, `also`; -1 for none.
qsizetype firstLineWith(const Work& w, qsizetype from, const QString& text, const QString& also = {})
{
    const QStringList lines = logLinesFrom(w, from);
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].contains(text) && (also.isEmpty() || lines[i].contains(also)))
            return i;
    return -1;
}

// The agent's calls for a request that runs a long command (which asks first), then says so.
void writeWaitingScript(const Work& w)
{
    QFile file(w.root + QStringLiteral("/agent.json"));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(R"([
  [{"text": "待ちます。"}, {"tool": "run_command", "id": "c1", "input": {"command": "sleep 40"}}],
  [{"text": "待ちました。"}]
])");
}

const QStringList sessionsArguments{"--project", "{project}", "--agent-script", "{work}/agent.json", "--script",
                                    "where:permission.allow,where:sessions.new,watchSessions"};

QStringList askedArguments(const QString& request)
{
    return QStringList{"--ask", request} + sessionsArguments;
}

// The AI panel's latest line, from "[sessions] ".
QString sessionsState(const Work& w)
{
    return lastLineFrom(w, 0, QStringLiteral("[sessions] "));
}

// SIGTERM, a new start without the request, and the panel's first line of the new process
// that holds every one of `wanted`; the message says what it showed instead.
QString restartShows(const Work& w, const QStringList& wanted)
{
    const qsizetype from = logLineCount(w);
    if (const QString failed = w.app->restart(sessionsArguments); !failed.isEmpty())
        return failed;
    QString line;
    const bool shown = becomes([&] {
        line = lastLineFrom(w, from, QStringLiteral("[sessions] "));
        return std::all_of(wanted.begin(), wanted.end(), [&](const QString& text) { return line.contains(text); });
    });
    return unless(shown, "after the restart the panel shows " + (line.isEmpty() ? QStringLiteral("nothing") : line));
}

// The demonstration agent's layered diagram in the board file: the outer frame "構成図", a
// frame per layer holding its parts as rounded shapes side by side in one row, and the three
// dependencies between parts; the message says what differs.
QString layeredDiagramMissing(const Work& w)
{
    QJsonObject file;
    QDirIterator files(w.project + QStringLiteral("/.tessary/boards"), {QStringLiteral("*.json")}, QDir::Files);
    while (files.hasNext() && file.isEmpty())
        file = QJsonDocument::fromJson(readAll(files.next())).object();
    const QJsonArray nodes = file.value("nodes").toArray();
    QHash<QString, QJsonObject> frames, shapes;
    for (const QJsonValue& value : nodes) {
        const QJsonObject node = value.toObject();
        const QJsonObject props = node.value("props").toObject();
        if (node.value("kind") == "frame")
            frames.insert(props.value("title").toString(), node);
        else if (node.value("kind") == "shape")
            shapes.insert(props.value("text").toString().section(u'\n', 0, 0), node);
        else
            return "the diagram holds a " + node.value("kind").toString();
    }
    const QList<QPair<QString, QStringList>> layers{
        {"アプリ本体", {"DemoApp", "Long", "Brace", "Broken"}}, {"操作", {"CanvasInteraction"}},
        {"キャンバス", {"EdgeRoute", "NodeState"}}, {"ドメイン", {"MapSession", "Probe"}},
        {"ウェブ", {"app.tsx", "Emmet"}}, {"再利用", {"Greeter"}}};
    if (!frames.contains("構成図") || frames.size() != layers.size() + 1 || shapes.size() != 12)
        return QStringLiteral("%1 frames and %2 shapes, not the outer frame, six layers and twelve parts: %3")
            .arg(frames.size()).arg(shapes.size()).arg(QStringList(frames.keys()).join(u' '));
    const auto origin = [](const QJsonObject& node) { return node.value("frame").toArray().at(0).toArray(); };
    for (const auto& [layer, parts] : layers) {
        if (!frames.contains(layer))
            return "no frame for the layer " + layer;
        double x = -1e9;
        for (const QString& part : parts) {
            const QJsonObject shape = shapes.value(part);
            if (shape.isEmpty() || shape.value("props").toObject().value("shape") != "rounded")
                return part + " is not a rounded shape";
            const QJsonArray at = origin(shape);
            if (at.at(0).toDouble() <= x || at.at(1).toDouble() != origin(shapes.value(parts.first())).at(1).toDouble())
                return "the parts of " + layer + " are not side by side in one row";
            x = at.at(0).toDouble();
        }
    }
    QStringList dependencies;
    for (const QJsonValue& value : file.value("edges").toArray()) {
        const QJsonObject edge = value.toObject();
        if (edge.value("kind") == "dependency")
            dependencies.append(edge.value("label").toString());
    }
    dependencies.sort();
    return unless(dependencies == QStringList{"mutates", "observes", "uses"},
                  "the dependencies are " + dependencies.join(u' '));
}

// The window under test has the keyboard.
bool focusProject(const Work& w)
{
    return pressKeys(w, {}).isEmpty();
}

// The focus lines the harness's followFocus step wrote: "NAME @x,y wxh", oldest first.
QStringList focusMoves(const Work& w)
{
    QStringList moves;
    for (const QByteArray& line : readAll(w.logPath()).split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (const qsizetype at = text.indexOf(QStringLiteral("[focus] ")); at >= 0)
            moves << text.mid(at + 8).trimmed();
    }
    return moves;
}

QString focusName(const QString& move) { return move.section(QStringLiteral(" @"), 0, 0); }

// Where a focus line says the widget is on screen.
QRect focusPlace(const QString& move)
{
    static const QRegularExpression place(QStringLiteral("@(-?\\d+),(-?\\d+) (\\d+)x(\\d+)$"));
    const QRegularExpressionMatch m = place.match(move);
    return m.hasMatch() ? QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt())
                        : QRect();
}

// One key to the window the last keys went to, then the focus line it caused (empty when the
// focus did not move within a widget's wait).
QString focusAfterKey(const Work& w, const QString& key)
{
    const qsizetype before = focusMoves(w).size();
    if (!runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key}))
        return {};
    QString moved;
    (void)becomes([&] {
        const QStringList moves = focusMoves(w);
        if (moves.size() > before)
            moved = moves.last();
        return !moved.isEmpty();
    });
    return moved;
}

// Presses `key` until the focus is on the widget whose focus line names `target` (or, with
// `prefix`, one whose name starts so), at most `most` times: the failure, or empty.
QString focusOnto(const Work& w, const QString& key, const QString& target, bool prefix = false, int most = 120)
{
    const auto there = [&] {
        const QString now = focusName(focusMoves(w).value(focusMoves(w).size() - 1));
        return prefix ? now.startsWith(target) : now == target;
    };
    QStringList passed;
    for (int press = 0; press < most && !there(); ++press) {
        const QString move = focusAfterKey(w, key);
        if (move.isEmpty())
            return key + " left the focus where it was after " + passed.join(u", ");
        passed << focusName(move);
    }
    return unless(there(), QStringLiteral("%1 never reached %2: ").arg(key, target) + passed.join(u", "));
}

// The name on the latest focus line.
QString focusNow(const Work& w)
{
    return focusName(focusMoves(w).value(focusMoves(w).size() - 1));
}

// The screen's areas of the project window a focus line's place lies in: the left and right
// panels by the navigator's list and the composer, the top band above the board's top edge,
// the terminal below its own top, the board between.
QString areaOf(const Work& w, const QString& move)
{
    const QPoint at = focusPlace(move).center();
    const std::optional<QRect> list = whereIs(w, QStringLiteral("navigator.list"));
    const std::optional<QRect> composer = whereIs(w, QStringLiteral("composer.input"));
    const std::optional<QRect> terminal = whereIs(w, QStringLiteral("terminal.tabBar"));
    if (list && at.x() <= list->right() + 8)
        return QStringLiteral("left");
    if (composer && at.x() >= composer->left() - 24)
        return QStringLiteral("right");
    if (at.y() < 30 + 52)
        return QStringLiteral("top");
    if (terminal && at.y() >= terminal->top() - 12)
        return QStringLiteral("terminal");
    return QStringLiteral("board");
}

// Presses Tab until the focus is on the control of that name (at most `presses` times);
// whether it came there.
bool tabTo(const Work& w, const QString& name, int presses = 120)
{
    for (int press = 0; press < presses; ++press) {
        const QStringList moves = focusMoves(w);
        if (!moves.isEmpty() && focusName(moves.last()) == name)
            return true;
        if (focusAfterKey(w, QStringLiteral("Tab")).isEmpty())
            return false;
    }
    return false;
}

// The focus lines naming that control, so far.
qsizetype focusCount(const Work& w, const QString& name)
{
    const QStringList moves = focusMoves(w);
    return std::count_if(moves.cbegin(), moves.cend(), [&](const QString& m) { return focusName(m) == name; });
}

// The board's server: a port of the range a stored preference may name that is free now, and
// the stored preferences that allow outside terminals and name that port.
quint16 freeServerPort()
{
    for (quint16 port = 41000 + quint16(QCoreApplication::applicationPid() % 4000); port < 48999; port += 13) {
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port))
            return port;
    }
    return 0;
}

void allowOutsideTerminals(const Work& w, quint16 port)
{
    writePreferences(w, {{QStringLiteral("mcp.externalAllowed"), true}, {QStringLiteral("mcp.port.") + w.project, int(port)}});
}

bool listensOn(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(1000);
}

// What a program wrote to its standard output, or nothing when it failed.
std::optional<QString> outputOf(const QString& program, const QStringList& arguments, int timeoutMs = 10000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(2000);
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The input method comes on for the focused input context only, and a view takes one when
// its text takes focus, which a web page does later than the click; so it is asked until it
// says it is active.
bool inputMethodOn()
{
    return becomes([] {
        (void)runs(QStringLiteral("fcitx5-remote"), {QStringLiteral("-o")});
        const auto state = outputOf(QStringLiteral("fcitx5-remote"), {});
        return state && state->trimmed() == QStringLiteral("2");
    });
}

// Turns the input method off and waits until it says so: keys pressed before then would still
// be composed.
bool inputMethodOff()
{
    (void)runs(QStringLiteral("fcitx5-remote"), {QStringLiteral("-c")});
    return becomes([] {
        const auto state = outputOf(QStringLiteral("fcitx5-remote"), {});
        return state && state->trimmed() != QStringLiteral("2");
    });
}

// One session of the official MCP client's script; its report.
QJsonObject mcpClient(const QJsonObject& session)
{
    const QString source = wexly::build::sourceTree();
    const auto out = outputOf(QStringLiteral("node"),
                              {source + QStringLiteral("/tests/models/project/peers/mcp_client.mjs"),
                               source + QStringLiteral("/third_party/mcp-peers/node_modules"),
                               QString::fromUtf8(QJsonDocument(QJsonArray{session}).toJson(QJsonDocument::Compact))},
                              60000);
    const QJsonArray reports = out ? QJsonDocument::fromJson(out->toUtf8()).array() : QJsonArray();
    return reports.isEmpty() ? QJsonObject{{QStringLiteral("error"), QStringLiteral("the client failed (run scripts/setup)")}}
                             : reports.first().toObject();
}

// The port the case's fixture stored.
quint16& casePort()
{
    static quint16 port = 0;
    return port;
}

// The runner's event loop for a while, so it can answer for the clipboard it owns; it sleeps
// between events (processEvents with a time limit spun a core beside the application).
void spinEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Text typed by the X server's keyboard. xdotool types a character outside the keymap by
// remapping a key, and on a loaded machine a second remap within one call can overtake the
// first, so such text goes one character a call.
// Keycodes of the X server's keymap that carry no symbol, for characters outside the keymap.
QList<int> freeKeycodes()
{
    QList<int> free;
    const std::optional<QString> map = outputOf(QStringLiteral("xmodmap"), {QStringLiteral("-pke")});
    if (!map)
        return free;
    for (const QString& line : map->split(u'\n')) {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        const bool blank = std::all_of(words.cbegin() + std::min<qsizetype>(words.size(), 3), words.cend(),
                                       [](const QString& w) { return w == u"NoSymbol"; });
        if (words.size() >= 2 && words.at(0) == u"keycode" && blank)
            free.append(words.at(1).toInt());
    }
    return free;
}

// Typed by the X server's keyboard. A character outside the keymap is first given a keycode of
// its own that it keeps: xdotool would remap one spare keycode per character and put it back,
// and an application behind on its events reads such a key after the map moved on (a lost or
// wrong character).
bool typeText(const QString& text, int delayMs = 40)
{
    const QStringList options{QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delayMs)};
    const bool plain = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (plain)
        return runs(QStringLiteral("xdotool"), options + QStringList{text});
    const QList<int> free = freeKeycodes();
    if (free.isEmpty())
        return false;
    // Runs of the text with no more characters outside the keymap than there are free keycodes.
    qsizetype start = 0;
    while (start < text.size()) {
        QStringList mapped;
        QStringList mapping;
        qsizetype end = start;
        while (end < text.size()) {
            const qsizetype length = text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
            const QString character = text.mid(end, length);
            if (character.at(0).unicode() >= 0x80 && !mapped.contains(character)) {
                if (mapped.size() == free.size())
                    break;
                const char32_t code = character.toUcs4().value(0);
                const QString symbol = QStringLiteral("U%1").arg(quint32(code), 4, 16, QLatin1Char('0')).toUpper();
                mapping += {QStringLiteral("-e"),
                            QStringLiteral("keycode %1 = %2 %2").arg(free.at(mapped.size())).arg(symbol)};
                mapped.append(character);
            }
            end += length;
        }
        if (!mapping.isEmpty() && !runs(QStringLiteral("xmodmap"), mapping))
            return false;
        if (!runs(QStringLiteral("xdotool"), options + QStringList{text.mid(start, end - start)}))
            return false;
        start = end;
        // The next run takes the same keycodes: its keys wait until these were read. A window
        // that answers no ping (xterm) says nothing of that, and gets a second.
        if (start < text.size()) {
            const std::optional<QString> focus = outputOf(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
            if (!focus || !answersPing(*focus) || !inputHandled(*focus))
                QThread::msleep(1000);
        }
    }
    return true;
}

// Text typed by the X server's keyboard, then Return.
bool typeLine(const QString& text)
{
    return typeText(text, 30) && runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
}

QString fileText(const QString& path) { return QString::fromUtf8(readAll(path)).trimmed(); }

// The project's own folder of the per-user store, made private as the application makes it.
QString storeFolder(const Work& w)
{
    const QByteArray name = QCryptographicHash::hash(QDir::cleanPath(w.project).toUtf8(), QCryptographicHash::Sha256).toHex();
    const QString folder = w.root + QStringLiteral("/data/Tessary/Projects/") + QString::fromLatin1(name);
    QDir().mkpath(folder);
    for (QString at = folder; at.startsWith(w.root + QStringLiteral("/data")); at = QFileInfo(at).path())
        QFile::setPermissions(at, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

// The id of the listed session `n` of sessionsFixture.
QString listedSessionID(int n) { return QStringLiteral("5e550000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

// `count` sessions named "meeting N" without messages, the first current.
void sessionsFixture(const Work& w, int count)
{
    QJsonArray sessions;
    for (int n = 0; n < count; ++n)
        sessions.append(QJsonObject{{"session", QJsonObject{{"id", listedSessionID(n)}, {"kind", "agent"},
                                                            {"name", QStringLiteral("meeting %1").arg(n)}, {"state", "idle"},
                                                            {"messages", QJsonArray{}}, {"createdAt", n}, {"unseenPlacements", 0}}},
                                    {"turns", QJsonArray{}}});
    QFile file(storeFolder(w) + QStringLiteral("/sessions.json"));
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(QJsonObject{{"format", 1}, {"currentSessionID", listedSessionID(0)}, {"sessions", sessions}})
                       .toJson(QJsonDocument::Compact));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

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
bool notified(const NotificationServer& server, const QStringList& call, int ms)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!server.calls().contains(call)) {
        if (elapsed.elapsed() > ms)
            return false;
        spinEvents(50);
    }
    return true;
}


// ---- the canvas chrome by hand: notes, a text, an edge, a table and two entities

// Board points of the chrome board's nodes.
constexpr QPointF firstNote{390, 248};
constexpr QPointF heading{410, 360};
constexpr QPointF edgeMiddle{540, 248};
constexpr QPointF users{410, 470};
constexpr QPointF orders{730, 470};

std::function<void(const Work&)> chromeBoard()
{
    return [](const Work& w) {
        const auto column = [](const char* key, const char* name, const char* type) {
            return QJsonObject{{"key", key}, {"name", name}, {"type", type}};
        };
        board({{1, {300, 200, 180, 96}, {{"text", "一"}, {"color", "pink"}}},
               {2, {600, 200, 180, 96}, {{"text", "二"}}},
               {3, {300, 340, 220, 40}, {{"text", "見出し"}}, QStringLiteral("text")},
               {4, {700, 330, 240, 100},
                {{"cells", QJsonArray{QJsonArray{"名前", "数"}, QJsonArray{"りんご", 3}}}, {"widths", QJsonArray{120, 80}}},
                QStringLiteral("table")},
               {5, {300, 450, 220, 120},
                {{"title", "users"}, {"columns", QJsonArray{column("pk", "id", "int"), column("", "name", "text")}}},
                QStringLiteral("entity")},
               {6, {620, 450, 220, 120},
                {{"title", "orders"}, {"columns", QJsonArray{column("pk", "id", "int"), column("", "total", "int")}}},
                QStringLiteral("entity")}})(w);
        QJsonObject file = boardOnDisk(w);
        file.insert("edges", QJsonArray{QJsonObject{{"author", QJsonObject{{"human", QJsonObject{{"name", "佐藤"}}}}},
                                                    {"from", nodeID(1)}, {"id", nodeID(7)}, {"kind", "flow"}, {"to", nodeID(2)}}});
        QFile out(fixturePath(w));
        if (out.open(QIODevice::WriteOnly))
            out.write(QJsonDocument(file).toJson());
    };
}

QStringList chromeArguments(const QStringList& places)
{
    QStringList steps{QStringLiteral("closePanels"), QStringLiteral("where:canvas"), QStringLiteral("watchViewport")};
    for (const QString& place : places)
        steps.append(QStringLiteral("where:") + place);
    return {QStringLiteral("--project"), QStringLiteral("{project}"), QStringLiteral("--script"), steps.join(u',')};
}

// Clicks the middle of the control the where: step finds by that name.
QString clickPlace(const Work& w, const QString& name)
{
    const std::optional<QRect> place = waitForPlace(w, name);
    if (!place)
        return "no " + name + " on the screen";
    if (!clickAt(place->center()))
        return "xdotool could not click " + name;
    // Any of the application's windows answers once the click's window has handled it.
    (void)inputHandled(lastAppWindow.isEmpty() ? visibleWindows(QFileInfo(w.project).fileName()).value(0) : lastAppWindow);
    return {};
}

// Selects the deck by a click at `deck` (its own area beside its slides), opens the export
// sheet from its bar and saves through Qt's save dialog to `path`; empty once the file is written
// and the sheet says so.
QString saveThroughSheet(const Work& w, const QString& path);

QString exportDeckThroughSheet(const Work& w, const QPoint& deck, const QString& path)
{
    if (!clickWith(deck))
        return QStringLiteral("xdotool could not click the deck");
    const std::optional<QRect> exporting = waitForPlace(w, QStringLiteral("exportDeck"));
    if (!exporting || !clickAt(exporting->center()))
        return QStringLiteral("the selected deck's bar shows no export button");
    return saveThroughSheet(w, path);
}

// From the open export sheet through Qt's save dialog to `path`.
QString saveThroughSheet(const Work& w, const QString& path)
{
    // Qt's save dialog opens on its name field; a whole path typed there is taken as it is.
    const auto dialogShown = [] { return !visibleWindows(QStringLiteral("書き出す")).isEmpty(); };
    // The sheet slides down into the window; under load its motion can stall long enough to
    // look settled, and a click where the button was then meets the sheet's backdrop. The
    // button is pressed again only if it has moved since.
    for (int attempt = 0;; ++attempt) {
        const std::optional<QRect> start = waitForPlace(w, QStringLiteral("export.run"));
        if (!start || !clickAt(start->center()))
            return QStringLiteral("the export sheet shows no 書き出す… button");
        if (becomes(dialogShown))
            break;
        // Qt's own dialog, made on the first export, is slow to come under load.
        if (whereIs(w, QStringLiteral("export.run")) == start) {
            if (becomesWithin(20, dialogShown))
                break;
            return QStringLiteral("書き出す… opened no save dialog");
        }
        if (attempt == 2)
            return QStringLiteral("書き出す… opened no save dialog, its button still moving");
    }
    const QString dialog = visibleWindows(QStringLiteral("書き出す")).first().trimmed();
    if (!runs(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog}))
        return QStringLiteral("xdotool could not focus the save dialog");
    (void)inputHandled(dialog);
    if (!runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+a")}) || !typeText(path) ||
        !runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}))
        return QStringLiteral("xdotool could not type the path into the save dialog");
    if (!becomes([&] { return QFile::exists(path) && whereIs(w, QStringLiteral("export.saved")).has_value(); }))
        return "the sheet wrote no " + QFileInfo(path).fileName() + " and showed no 書き出しました";
    return {};
}

// Some value of a node's props as the board file holds it.
// "追記" typed into the slide's open live editor, then Escape. Keys typed before the page
// placed its caret would be lost, and Escape reads the page: it follows once the editor has
// passed both characters on.
QString typeInLiveEditor(const Work& w)
{
    if (!becomes([&] { return logCount(w, QStringLiteral("[trace:slides] live editor: caret placed")) > 0; }))
        return QStringLiteral("the live editor never placed its caret");
    if (!typeText(QStringLiteral("追記"), 150))
        return QStringLiteral("xdotool could not type");
    if (!becomes([&] { return logCount(w, QStringLiteral("[trace:slides] live editor: key 記")) > 0; }))
        return QStringLiteral("the live editor never took the typed keys");
    return pressKeys(w, {QStringLiteral("Escape")});
}

QJsonValue propOnDisk(const Work& w, int n, const char* key)
{
    const std::optional<QJsonObject> node = nodeOnDisk(w, n);
    return node ? node->value("props").toObject().value(QLatin1String(key)) : QJsonValue(QJsonValue::Undefined);
}

QString propText(const Work& w, int n, const char* key)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{propOnDisk(w, n, key)}).toJson(QJsonDocument::Compact));
}

// Stretches at least `least` wide along some row where two pictures of one place differ
// plainly: the most found on any one row.
int changedRuns(const QImage& before, const QImage& after, int least)
{
    if (before.isNull() || before.size() != after.size())
        return -1;
    int most = 0;
    for (int y = 0; y < before.height(); ++y) {
        int runs = 0, length = 0;
        for (int x = 0; x <= before.width(); ++x) {
            bool changed = false;
            if (x < before.width()) {
                const QColor a = before.pixelColor(x, y), b = after.pixelColor(x, y);
                changed = std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 48;
            }
            if (changed) {
                ++length;
                continue;
            }
            runs += length >= least ? 1 : 0;
            length = 0;
        }
        most = std::max(most, runs);
    }
    return most;
}

// Types text into whatever has the keyboard, replacing what a field holds.
bool replaceTyped(const QString& text)
{
    return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}) && typeText(text, 150);
}

int visibleWindowCount()
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral(".")});
    if (!search.waitForFinished(10000))
        return -1;
    return int(QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).size());
}

// The application's visible windows smaller than `least` on either side, as "W×H+X+Y".
QStringList tinyWindows(const QSize& least)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"), QStringLiteral("wexly")});
    if (!search.waitForFinished(10000))
        return {QStringLiteral("xdotool search failed")};
    QStringList tiny;
    for (const QString& window : QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const std::optional<QString> shell =
            outputOf(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window.trimmed()});
        if (!shell)
            continue;
        QHash<QString, int> values;
        for (const QString& line : shell->split('\n', Qt::SkipEmptyParts))
            values.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
        if (values.value("WIDTH") < least.width() || values.value("HEIGHT") < least.height())
            tiny.append(QStringLiteral("%1×%2+%3+%4").arg(values.value("WIDTH")).arg(values.value("HEIGHT"))
                            .arg(values.value("X")).arg(values.value("Y")));
    }
    return tiny;
}

// ---- the first-run introduction

// Where the window is on the screen.
std::optional<QRect> windowGeometry(const QString& window)
{
    const std::optional<QString> shell =
        outputOf(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window.trimmed()});
    if (!shell)
        return std::nullopt;
    QHash<QString, int> values;
    for (const QString& line : shell->split('\n', Qt::SkipEmptyParts))
        values.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
    return QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
}

const QString introTitle = QStringLiteral("Wexly の紹介");

bool introShown() { return !visibleWindows(introTitle).isEmpty(); }

// "新しいプロジェクト…" on the home window, the folder "made" typed into the dialog: the new
// project's window is on screen; `shownAt` is when it was first seen.
QString createProjectFromHome(const Work& w, QElapsedTimer& shownAt, const QString& folderInRoot = QStringLiteral("/made"))
{
    QStringList homes;
    if (!becomesWithin(30, [&] { return !(homes = visibleWindows(QStringLiteral("Wexly"))).isEmpty(); }))
        return QStringLiteral("no home window");
    const std::optional<QRect> home = windowGeometry(homes.first());
    if (!home)
        return QStringLiteral("the home window has no geometry");
    // The button row is centred on the window, "新しいプロジェクト…" its left half.
    if (!clickAt(QPoint(home->center().x() - 134, home->center().y() + 114)))
        return QStringLiteral("could not click the home window");
    QStringList dialogs;
    if (!becomes([&] { return !(dialogs = visibleWindows(QStringLiteral("新しいプロジェクト"))).isEmpty(); }))
        return QStringLiteral("\"新しいプロジェクト…\" opened no dialog");
    runs(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialogs.first().trimmed()});
    (void)caughtUp(dialogs.first());
    runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+a")});
    if (!typeLine(w.root + folderInRoot))
        return QStringLiteral("could not type the new folder");
    if (!becomesWithin(30, [&] { return !visibleWindows(QFileInfo(folderInRoot).fileName()).isEmpty(); }))
        return QStringLiteral("no project window for the new folder");
    shownAt.start();
    return {};
}

QJsonObject preferencesOnDisk(const Work& w)
{
    return QJsonDocument::fromJson(readAll(w.root + QStringLiteral("/config/Wexly/Wexly/io.wexly.Wexly.json"))).object();
}

// The sheet's main button ("次へ", "完了" on the last slide), at the right of its bottom bar.
QString clickIntroMain()
{
    const QStringList sheets = visibleWindows(introTitle);
    if (sheets.isEmpty())
        return QStringLiteral("no intro sheet to click");
    const std::optional<QRect> sheet = windowGeometry(sheets.first());
    if (!sheet || sheet->size() != QSize(600, 516))
        return QStringLiteral("the intro sheet is not 600 × 516");
    if (!clickAt(sheet->topLeft() + QPoint(600 - 28 - 20, 450 + 33)))
        return QStringLiteral("could not click the sheet");
    (void)caughtUp(sheets.first());
    // The push to the next slide.
    QThread::msleep(700);
    return {};
}

QString firstIntroAppears(const Work& w)
{
    QElapsedTimer shown;
    if (const QString failed = createProjectFromHome(w, shown); !failed.isEmpty())
        return failed;
    // Not at once: it waits 1.2 s after the window's content is on screen.
    while (shown.elapsed() < 800)
        if (introShown())
            return QStringLiteral("the intro came %1 ms after the window, before its wait").arg(shown.elapsed());
    if (!becomes(introShown))
        return QStringLiteral("no intro sheet after the new project's window");
    return unless(becomes([&] { return preferencesOnDisk(w).value(QStringLiteral("intro.seen")).toBool(); }),
                  "\"intro.seen\" is not set once the intro shows");
}

// ---- structured views: a database card, a table with its chart and a relation

// The board of the structured cases: a database card (node 1, table view) of one record "設計"
// with a select field and a date, a table (node 2) with a chart of it (node 3), and two
// entities (nodes 4, 5) joined by a relation.
const QString structuredDatabase = QStringLiteral("000001F4-0000-4000-8000-000000000000");

QJsonObject structuredNode(int n, const QString& kind, QRectF frame, const QJsonObject& props)
{
    return {{"author", QJsonObject{{"human", QJsonObject{{"name", "佐藤"}}}}},
            {"createdAt", "2026-03-14T09:26:53Z"},
            {"updatedAt", "2026-03-14T09:26:53Z"},
            {"frame", QJsonArray{QJsonArray{frame.x(), frame.y()}, QJsonArray{frame.width(), frame.height()}}},
            {"id", nodeID(n)},
            {"kind", kind},
            {"props", props}};
}

QJsonObject structuredFile(const QString& title, int version)
{
    const QJsonObject person{{"human", QJsonObject{{"name", "佐藤"}}}};
    // Built by insertion: the end-to-end table's case names are read from lines that open with {"name",.
    QJsonObject database;
    database.insert("author", person);
    database.insert("fields", QJsonArray{QJsonObject{{"id", "status"}, {"kind", "select"}, {"name", "状態"},
                                          {"options", QJsonArray{QJsonObject{{"id", "todo"}, {"name", "未着手"}},
                                                                 QJsonObject{{"id", "done"}, {"name", "完了"}}}}},
                              QJsonObject{{"id", "due"}, {"kind", "date"}, {"name", "期限"}, {"options", QJsonArray{}}}});
    database.insert("id", structuredDatabase);
    database.insert("name", "課題");
    database.insert("records", QJsonArray{QJsonObject{{"id", "r1"}, {"title", title},
                                           {"values", QJsonObject{{"due", "2026-04-01"}, {"status", "todo"}}}}});
    const QJsonArray nodes{
        structuredNode(1, "database", {40, 40, 760, 420},
                       {{"database_id", structuredDatabase}, {"view", "table"}, {"row_field", "status"}}),
        structuredNode(2, "table", {860, 40, 300, 120},
                       {{"cells", QJsonArray{QJsonArray{"名前", "数"}, QJsonArray{"りんご", "3"}, QJsonArray{"みかん", "4"}}},
                        {"widths", QJsonArray{150, 150}},
                        {"heights", QJsonArray{40, 40, 40}}}),
        structuredNode(3, "chart", {860, 200, 300, 240},
                       {{"table", nodeID(2)}, {"chart", "bar"}, {"aggregate", "sum"}, {"label", 0}, {"values", "1"}}),
        structuredNode(4, "entity", {40, 520, 220, 120}, {{"title", "users"}}),
        structuredNode(5, "entity", {460, 520, 220, 120}, {{"title", "posts"}}),
    };
    const QJsonArray edges{QJsonObject{{"author", person}, {"from", nodeID(4)}, {"fromEnd", "one"}, {"id", nodeID(100)},
                                       {"kind", "relation"}, {"to", nodeID(5)}, {"toEnd", "many"}}};
    return {{"createdAt", "2026-03-14T09:26:53Z"}, {"databases", QJsonArray{database}}, {"edges", edges},
            {"id", fixtureBoard}, {"kind", "free"}, {"name", "確認"}, {"nodes", nodes}, {"version", version},
            {"viewport", QJsonObject{{"offsetX", 0}, {"offsetY", 0}, {"scale", 1}}}};
}

void structuredBoard(const Work& w)
{
    QDir().mkpath(w.project + QStringLiteral("/.tessary/boards"));
    QFile out(fixturePath(w));
    if (out.open(QIODevice::WriteOnly))
        out.write(QJsonDocument(structuredFile(QStringLiteral("設計"), 1)).toJson());
}

// The database's records in the board file.
QJsonArray recordsOnDisk(const Work& w)
{
    const QJsonArray databases = boardOnDisk(w).value("databases").toArray();
    return databases.isEmpty() ? QJsonArray() : databases.first().toObject().value("records").toArray();
}

const QStringList structuredArguments{"--project", "{project}", "--script",
                                      "closePanels,where:canvas,watchViewport,where:database.add"};

QString structuredShown(const Work& w)
{
    return unless(viewport(w).has_value() && whereIs(w, QStringLiteral("database.add")).has_value(),
                  "no [where] canvas, [viewport] and database.add lines");
}

// The board file replaced as another program would: written aside, then renamed over it.
bool rewriteOutside(const Work& w, const QJsonObject& file)
{
    const QString aside = fixturePath(w) + QStringLiteral(".part");
    QFile out(aside);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(file).toJson()) < 0)
        return false;
    out.close();
    return std::rename(QFile::encodeName(aside).constData(), QFile::encodeName(fixturePath(w)).constData()) == 0;
}

const QStringList relationArguments{"--project", "{project}", "--script",
                                    "closePanels,where:canvas,watchViewport,where:database.add,where:cardinality.end,"
                                    "where:cardinality.zero_or_many"};

// Board points of the card (node 1 at 40, 40): the scroll area starts under the strip (28),
// the header (48 and its divider) and the controls (40); the table's header row is 32 high
// and its rows 40; the title column is 240 wide after an inset of 14, value columns 180.
QPoint cardCell(const View& v, int row, int column)
{
    const double x = column < 0 ? 40 + 14 + 40 : 40 + 14 + 240 + 180 * column + 40;
    return v.at(x, 40 + 28 + 49 + 40 + 32 + 40 * row + 20);
}

// Pixels of the card's banner (under the controls row) in the colour of waiting.
int waitingPixels(const View& v)
{
    const QImage banner = grabScreen(v.rect(40 + 10, 40 + 117, 740, 36));
    int count = 0;
    for (int y = 0; y < banner.height(); ++y)
        for (int x = 0; x < banner.width(); ++x) {
            const QColor c = banner.pixelColor(x, y);
            count += std::abs(c.red() - 204) + std::abs(c.green() - 115) + std::abs(c.blue()) < 60;
        }
    return count;
}

// ---- entities, connections and new frames by hand

// Pixels of a screen rectangle that differ plainly from the colour at `ground`.
int inkPixels(const QRect& area, const QPoint& ground)
{
    const QImage image = grabScreen(area);
    const QColor base = screenPixel(ground);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += std::abs(c.red() - base.red()) + std::abs(c.green() - base.green()) +
                             std::abs(c.blue() - base.blue()) > 96;
        }
    return count;
}

// A press on the canvas below an empty board's start panel, clear of the tool bar: the panel
// goes and the canvas has the keys.
QString dismissStartPanel(const Work& w)
{
    const std::optional<QRect> canvas = waitForPlace(w, QStringLiteral("canvas"));
    if (!canvas || !clickWith(QPoint(canvas->center().x() - 400, canvas->bottom() - 50)))
        return QStringLiteral("could not click beside the start panel");
    (void)inputHandled(visibleWindows(QFileInfo(w.project).fileName()).value(0));
    return {};
}

// The nodes of a kind in the board file: title and frame.
QList<std::pair<QString, QRectF>> nodesOnDisk(const Work& w, const QString& kind)
{
    QList<std::pair<QString, QRectF>> found;
    for (const QJsonValue& value : boardOnDisk(w).value("nodes").toArray()) {
        const QJsonObject node = value.toObject();
        if (node.value("kind").toString() != kind)
            continue;
        const QJsonArray frame = node.value("frame").toArray();
        const QJsonArray origin = frame.at(0).toArray(), size = frame.at(1).toArray();
        found.append({node.value("props").toObject().value("title").toString(),
                      QRectF(origin.at(0).toDouble(), origin.at(1).toDouble(), size.at(0).toDouble(), size.at(1).toDouble())});
    }
    return found;
}

// The entity of the column case: a table name and two columns, the second at row 1.
std::function<void(const Work&)> cacheMessagesBoard()
{
    return [](const Work& w) {
        const auto column = [](const char* key, const char* name, const char* type) {
            QJsonObject object{{"name", name}, {"type", type}};
            if (*key)
                object.insert("key", key);
            return object;
        };
        board({{1, {300, 300, 260, 100},
                {{"title", "cache_messages"},
                 {"columns", QJsonArray{column("pk", "id", "bigint"), column("", "uid", "integer")}}},
                QStringLiteral("entity")}})(w);
    };
}


// ---- the file tree: rows are found as "navigator.row.<relative path>"; a row shows
// "selected", "tab" and "open" as they hold.
QString treeRow(const QString& relative) { return QStringLiteral("navigator.row.") + relative; }

QStringList treeArguments(const QStringList& steps)
{
    return {QStringLiteral("--project"), QStringLiteral("{project}"), QStringLiteral("--script"),
            (QStringList{QStringLiteral("openPanels")} + steps).join(u',')};
}

void writeTreeFile(const QString& path, const QByteArray& bytes = "x\n")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

bool rowShows(const Work& w, const QString& relative, const QString& state)
{
    return shownBy(w, treeRow(relative)).value_or(QString()).split(u' ').contains(state);
}

// A real click of a mouse button on a row's middle.
QString clickRow(const Work& w, const QString& relative, int button = 1)
{
    const std::optional<QRect> row = waitForPlace(w, treeRow(relative));
    if (!row)
        return "no row " + relative + " in the tree";
    if (!xdotool({QStringLiteral("mousemove"), QString::number(row->center().x()), QString::number(row->center().y()),
                  QStringLiteral("click"), QString::number(button)}))
        return "xdotool could not click the row " + relative;
    (void)inputHandledIn(w);
    return {};
}

QString typeIntoFocus(const QString& text)
{
    return unless(typeText(text, 60), "xdotool could not type " + text);
}

// Moves the pointer there in small steps, as a hand does during a drag.
void glideTo(QPoint from, QPoint to)
{
    for (int i = 1; i <= 8; ++i) {
        const QPoint p = from + (to - from) * i / 8;
        xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
        QThread::msleep(40);
    }
}

std::optional<QString> clipboardOf(const QString& type)
{
    return outputOf(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                             QStringLiteral("-t"), type});
}


// Drags, from the outside window of the drag source, the files it holds onto a point.
// A drag from the drag source onto a tree row, as a hand makes it, each step once the one before
// has landed: the drag has begun, the row shows itself as the drop target, the drop is done.
QString dragFromOutside(const Work& w, QProcess& source, const QString& relative)
{
    const QStringList windows = visibleWindows(QStringLiteral("drag-source"));
    if (windows.isEmpty())
        return QStringLiteral("the drag source shows no window");
    QByteArray said;
    const auto sourceSaid = [&](const QByteArray& line) {
        source.waitForReadyRead(20);
        said += source.readAllStandardOutput();
        return said.contains(line);
    };
    const QPoint from(1520, 260);
    xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    int nudge = 0;
    if (!becomes([&] {
            // Moves go on until the source has taken the press and begun its drag.
            ++nudge;
            xdotool({QStringLiteral("mousemove"), QString::number(from.x() - 10 - nudge % 20), QString::number(from.y())});
            return sourceSaid("dragging\n");
        })) {
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        return QStringLiteral("the drag source never began its drag");
    }
    const std::optional<QRect> row = waitForPlace(w, treeRow(relative));
    if (!row) {
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        return "no row " + relative + " to drop onto";
    }
    glideTo(from - QPoint(30, 0), row->center());
    if (!becomes([&] {
            // Small moves over the row where it is now (the tree above it may still be filling in),
            // so that the drag keeps telling the application where it is.
            ++nudge;
            const QPoint at = whereIs(w, treeRow(relative)).value_or(*row).center();
            xdotool({QStringLiteral("mousemove"), QString::number(at.x() + nudge % 3), QString::number(at.y())});
            return rowShows(w, relative, QStringLiteral("dropTarget"));
        })) {
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        return relative + " never showed itself as the drop target: " + shownBy(w, treeRow(relative)).value_or("nothing");
    }
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    return unless(becomes([&] { return sourceSaid("dropped "); }), QStringLiteral("the drag never ended at the drag source"));
}

// ---- the code editor

// Files of the project folder before the start, by relative path.
std::function<void(const Work&)> projectFiles(const QList<std::pair<QString, QByteArray>>& files)
{
    return [files](const Work& w) {
        for (const auto& [path, bytes] : files) {
            const QString full = w.project + u'/' + path;
            QDir().mkpath(QFileInfo(full).absolutePath());
            QFile file(full);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(bytes);
        }
    };
}

QByteArray projectFile(const Work& w, const QString& path) { return readAll(w.project + u'/' + path); }

// A real click into the editor's first line, then the caret to the document's start.
QString clickIntoEditor(const Work& w)
{
    const std::optional<QRect> text = waitForPlace(w, QStringLiteral("editor.text"));
    if (!text)
        return QStringLiteral("the editor's text view was never placed");
    if (!clickWith(QPoint(text->x() + text->width() / 2, text->y() + 12)))
        return QStringLiteral("xdotool could not click into the editor");
    return pressKeys(w, {QStringLiteral("ctrl+Home")});
}

// Pixels of the area within a small distance of either colour.
int pixelsNear(const QRect& area, const QList<QColor>& colours)
{
    const QImage image = grabScreen(area);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            for (const QColor& wanted : colours)
                if (std::abs(c.red() - wanted.red()) + std::abs(c.green() - wanted.green()) +
                        std::abs(c.blue() - wanted.blue()) < 40) {
                    ++count;
                    break;
                }
        }
    return count;
}

// The keyword colours of the dark and the light theme.
const QList<QColor>& keywordColours()
{
    static const QList<QColor> colours{QColor::fromRgbF(0.80f, 0.73f, 0.95f), QColor::fromRgbF(0.47f, 0.25f, 0.70f)};
    return colours;
}

// A line of text being edited, watched over a blink of its caret: the right end of its steady
// ink, the right end of what blinks, and whether one row of steady ink runs from `from` to
// that end (an underline); -1 for none.
struct PreeditLine {
    int inkRight = -1;
    int caretRight = -1;
    bool underlined = false;
};
PreeditLine preeditLine(const QRect& area, int from = 0)
{
    QList<QImage> frames;
    for (int i = 0; i < 8; ++i) {
        frames.append(grabScreen(area));
        QThread::msleep(160);
    }
    const QImage& first = frames.first();
    const QColor ground = first.pixelColor(first.width() - 1, first.height() - 1);
    const auto ink = [&](const QImage& image, int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) + std::abs(c.blue() - ground.blue()) > 96;
    };
    PreeditLine out;
    QList<QList<bool>> steady(first.height(), QList<bool>(first.width(), false));
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x) {
            const bool always = std::all_of(frames.begin(), frames.end(), [&](const QImage& f) { return ink(f, x, y); });
            const bool blinks = std::any_of(frames.begin(), frames.end(), [&](const QImage& f) { return f.pixel(x, y) != first.pixel(x, y); });
            steady[y][x] = always;
            if (always)
                out.inkRight = std::max(out.inkRight, x);
            if (blinks)
                out.caretRight = std::max(out.caretRight, x);
        }
    for (int y = 0; y < first.height() && out.inkRight - 3 > from; ++y) {
        int run = 0;
        for (int x = from; x <= out.inkRight - 3; ++x)
            run += steady[y][x];
        out.underlined = out.underlined || run >= (out.inkRight - 2 - from) * 9 / 10;
    }
    return out;
}

// Pixels that differ between two pictures of the same size.
int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

QString clickTab(const Work& w, const QString& path)
{
    const std::optional<QRect> tab = waitForPlace(w, "editor.tab." + path);
    if (!tab)
        return "the tab of " + path + " was never placed";
    return unless(clickWith(tab->center()), "xdotool could not click the tab of " + path);
}

QStringList keysOf(const QString& text)
{
    QStringList keys;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u' ': keys << QStringLiteral("space"); break;
        case u'(': keys << QStringLiteral("parenleft"); break;
        case u')': keys << QStringLiteral("parenright"); break;
        case u':': keys << QStringLiteral("colon"); break;
        default: keys << QString(c);
        }
    }
    return keys;
}

// Plain git in a folder, with the identity the application's git finds in the test HOME.
std::optional<QString> gitIn(const QString& dir, const QStringList& arguments)
{
    return outputOf(QStringLiteral("git"), QStringList{QStringLiteral("-C"), dir} + arguments);
}

// The files committed to a new repository, with a git identity in the HOME.
std::function<void(const Work&)> committedFiles(const QList<std::pair<QString, QByteArray>>& files)
{
    return [files](const Work& w) {
        QDir().mkpath(w.root + "/home");
        QFile config(w.root + "/home/.gitconfig");
        if (config.open(QIODevice::WriteOnly))
            config.write("[user]\n\tname = Tester\n\temail = tester@example.com\n[init]\n\tdefaultBranch = main\n");
        config.close();
        projectFiles(files)(w);
        const QStringList identity{"-c", "user.name=Tester", "-c", "user.email=tester@example.com"};
        gitIn(w.project, {"init", "-q", "-b", "main"});
        gitIn(w.project, {"add", "-A"});
        gitIn(w.project, identity + QStringList{"commit", "-q", "-m", "first"});
    };
}

// A repository of three committed files, each changed since, and a git identity in the HOME.
void changedRepository(const Work& w)
{
    committedFiles({{"a.txt", "a.txt\n"}, {"b.txt", "b.txt\n"}, {"c.txt", "c.txt\n"}})(w);
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        writeTreeFile(w.project + "/" + name, QByteArray(name) + " changed\n");
}

// ---- the language servers

// A C file with its compiler flags, so clangd reads it as the project's.
std::function<void(const Work&)> cProject(const QByteArray& source)
{
    return projectFiles({{QStringLiteral("src/main.c"), source}, {QStringLiteral("compile_flags.txt"), "-std=c11\n"}});
}

// The chip shows a text that starts with `text` (a server names its version after its name)
// on the screen: the label's place holds more than one colour.
QString chipShows(const Work& w, const QString& text)
{
    if (!becomesWithin(40, [&] { return shownBy(w, "languageStatusText").value_or(QString()).startsWith(text); }))
        return "the status chip never showed " + text + ", only " + shownBy(w, "languageStatusText").value_or("nothing");
    const std::optional<QRect> place = waitForPlace(w, QStringLiteral("languageStatusText"));
    if (!place)
        return QStringLiteral("the status chip's text was never placed");
    const QImage image = grabScreen(*place);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return unless(colours.size() > 1, QStringLiteral("the status chip's place on the screen is blank"));
}

// ---- the editor's language features and completion, against the real servers

// A project of one file opened in the editor, its text and status chip placed.
QStringList featureArguments(const QString& path)
{
    return {"--project", "{project}", "--script",
            "editor,openFile:" + path + ",where:editor.text,where:languageStatusText,where:languageStatusErrors"};
}

// The editor shows the file and its server's chip reads `server`, so requests are answered.
QString serverReady(const Work& w, const QString& server)
{
    if (!waitForPlace(w, QStringLiteral("editor.text")))
        return QStringLiteral("the editor's text view was never placed");
    return chipShows(w, server);
}

// A band of the editor's text view: `top` and `height` from its top edge, its full width.
QRect editorBand(const Work& w, int top, int height)
{
    const QRect text = whereIs(w, QStringLiteral("editor.text")).value_or(QRect());
    return {text.x(), text.y() + top, text.width(), height};
}

// A floating window over a band shows as plainly changed pixels there.
bool bandChanges(const QRect& band, const QImage& before, int atLeast = 400)
{
    return becomes([&] { return changedPixels(before, grabScreen(band)) >= atLeast; });
}

bool bandSettlesBack(const QRect& band, const QImage& before)
{
    return becomes([&] { return changedPixels(before, grabScreen(band)) < 40; });
}

// The band once it holds still for a third of a second: a window still being drawn there, on
// a busy machine, shows as it ends up.
QImage bandAtRest(const QRect& band)
{
    QImage now = grabScreen(band);
    (void)becomes([&] {
        QThread::msleep(333);
        QImage next = grabScreen(band);
        const bool still = next == now;
        now = std::move(next);
        return still;
    });
    return now;
}


// ---- the diff and conflict views and the page's other sections

QByteArray fileOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QStringList scmIdentity{"-c", "user.name=Tester", "-c", "user.email=tester@example.com"};

// A repository whose f.txt of 30 lines is changed at lines 2 and 28: two hunks.
void twoHunkRepository(const Work& w)
{
    changedRepository(w);
    QByteArray lines;
    for (int i = 1; i <= 30; ++i)
        lines += "line " + QByteArray::number(i) + "\n";
    writeTreeFile(w.project + "/f.txt", lines);
    gitIn(w.project, {"add", "f.txt"});
    gitIn(w.project, scmIdentity + QStringList{"commit", "-q", "-m", "lines"});
    lines.replace("line 2\n", "first change\n").replace("line 28\n", "second change\n");
    writeTreeFile(w.project + "/f.txt", lines);
}

QByteArray conflictText(const char* x, const char* y)
{
    QByteArray out = QByteArray("a\r\n") + x + "\r\n";
    for (const char* between : {"b", "m1", "m2", "m3", "m4", "m5", "m6", "n"})
        out += QByteArray(between) + "\r\n";
    return out + y + "\r\nc\r\n";
}

// An executable script with CRLF line ends that both branches changed at two places, merged.
void conflictedRepository(const Work& w)
{
    changedRepository(w);
    gitIn(w.project, {"checkout", "-q", "--", "."});
    gitIn(w.project, {"config", "core.autocrlf", "false"});
    writeTreeFile(w.project + "/f.sh", conflictText("x", "y"));
    QFile::setPermissions(w.project + "/f.sh", QFile::permissions(w.project + "/f.sh") | QFileDevice::ExeOwner);
    gitIn(w.project, {"add", "f.sh"});
    gitIn(w.project, scmIdentity + QStringList{"commit", "-q", "-m", "base"});
    gitIn(w.project, {"checkout", "-q", "-b", "other"});
    writeTreeFile(w.project + "/f.sh", conflictText("X1", "Y1"));
    gitIn(w.project, scmIdentity + QStringList{"commit", "-q", "-am", "theirs"});
    gitIn(w.project, {"checkout", "-q", "main"});
    writeTreeFile(w.project + "/f.sh", conflictText("X2", "Y2"));
    gitIn(w.project, scmIdentity + QStringList{"commit", "-q", "-am", "ours"});
    gitIn(w.project, scmIdentity + QStringList{"merge", "-q", "other"});
}

// The project 3 commits behind and 2 ahead of its upstream in a local bare repository, and
// the push confirmation on.
void divergedRepository(const Work& w)
{
    changedRepository(w);
    gitIn(w.project, {"checkout", "-q", "--", "."});
    const QString bare = w.root + "/remote.git";
    gitIn(w.root, {"init", "-q", "--bare", "-b", "main", bare});
    gitIn(w.project, {"remote", "add", "origin", bare});
    gitIn(w.project, {"push", "-q", "-u", "origin", "main"});
    const QString other = w.root + "/other";
    gitIn(w.root, {"clone", "-q", bare, other});
    for (int i = 1; i <= 3; ++i) {
        writeTreeFile(other + "/theirs" + QString::number(i) + ".txt", "t\n");
        gitIn(other, {"add", "-A"});
        gitIn(other, scmIdentity + QStringList{"commit", "-q", "-m", "theirs " + QString::number(i)});
    }
    gitIn(other, {"push", "-q", "origin", "main"});
    for (int i = 1; i <= 2; ++i) {
        writeTreeFile(w.project + "/ours" + QString::number(i) + ".txt", "o\n");
        gitIn(w.project, {"add", "-A"});
        gitIn(w.project, scmIdentity + QStringList{"commit", "-q", "-m", "ours " + QString::number(i)});
    }
    gitIn(w.project, {"fetch", "-q"});
    writePreferences(w, QJsonObject{{QStringLiteral("scm.confirmsPush"), true}});
}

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

void writeLocalAddon(const Work& w, const LocalAddon& addon)
{
    const QString package = w.root + QStringLiteral("/") + addon.id + QStringLiteral("-package/package");
    QDir().mkpath(package);
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    };
    write(package + QStringLiteral("/package.json"),
          QStringLiteral(R"({"name": "%1", "version": "1.0.0"})").arg(addon.server).toUtf8());
    write(package + QStringLiteral("/server.js"), QByteArray(R"JS(let pending = Buffer.alloc(0);
const send = (message) => {
  const body = Buffer.from(JSON.stringify(message));
  process.stdout.write('Content-Length: ' + body.length + '\r\n\r\n');
  process.stdout.write(body);
};
process.stdin.on('data', (bytes) => {
  pending = Buffer.concat([pending, bytes]);
  for (;;) {
    const end = pending.indexOf('\r\n\r\n');
    if (end < 0) return;
    const length = Number(/Content-Length: *(\d+)/i.exec(pending.subarray(0, end).toString())[1]);
    if (pending.length < end + 4 + length) return;
    const message = JSON.parse(pending.subarray(end + 4, end + 4 + length).toString());
    pending = pending.subarray(end + 4 + length);
%ON_MESSAGE%
    if (message.method === 'initialize')
      send({jsonrpc: '2.0', id: message.id, result: {capabilities: {textDocumentSync: 1}, serverInfo: {name: '%SERVER%'}}});
    else if (message.method === 'exit')
      process.exit(0);
    else if (message.id !== undefined && message.method)
      send({jsonrpc: '2.0', id: message.id, result: null});
  }
});
)JS").replace("%SERVER%", addon.server.toUtf8()).replace("%ON_MESSAGE%", addon.onMessage));
    const QString tarball = w.root + QStringLiteral("/") + addon.server + QStringLiteral("-1.0.0.tgz");
    runs(QStringLiteral("tar"), {QStringLiteral("-czf"), tarball, QStringLiteral("-C"),
                                 w.root + QStringLiteral("/") + addon.id + QStringLiteral("-package"), QStringLiteral("package")});
    const QString integrity =
        "sha512-" + QString::fromLatin1(QCryptographicHash::hash(readAll(tarball), QCryptographicHash::Sha512).toBase64());
    const QString resolved = addon.servedAfterMs > 0
                                 ? servedLater("/addons/" + QFileInfo(tarball).fileName(), readAll(tarball), addon.servedAfterMs)
                                 : "file:" + tarball;
    const QString lock = w.root + QStringLiteral("/catalog/") + addon.id;
    write(lock + QStringLiteral("/package.json"),
          QStringLiteral(R"({"name": "wexly-addon-%3", "private": true, "dependencies": {"%2": "%1"}})")
              .arg(resolved, addon.server, addon.id)
              .toUtf8());
    write(lock + QStringLiteral("/package-lock.json"),
          QStringLiteral(R"({"name": "wexly-addon-%4", "lockfileVersion": 3, "requires": true, "packages": {
  "": {"name": "wexly-addon-%4", "dependencies": {"%3": "%1"}},
  "node_modules/%3": {"version": "1.0.0", "resolved": "%1", "integrity": "%2"}}})")
              .arg(resolved, integrity, addon.server, addon.id)
              .toUtf8());
    write(w.root + QStringLiteral("/catalog/catalog.json"), QStringLiteral(R"({"version": 1, "addons": [{
  "id": "%1", "name": "%2", "summary": "%2 の補完", "summaryEn": "Completion for %2", "publisher": "%2",
  "homepage": "https://example.org/%1", %6,%4
  "servers": [{"id": "%3", "label": "%3", "languages": %5,
               "npm": {"package": "%3", "version": "1.0.0", "script": "%3/server.js"},
               "arguments": ["--stdio"]}]}]})")
                                                                .arg(addon.id, addon.name, addon.server,
                                                                     addon.languages.isEmpty() ? QString()
                                                                         : "\n  \"languages\": " + QString::fromUtf8(addon.languages) + ',',
                                                                     addon.languageIDs,
                                                                     addon.licence)
                                                                .toUtf8());
}

// The catalogue of one add-on, "Foo": files ending in .foo, highlighted as Python with or
// without the download.
void writeFooAddon(const Work& w)
{
    writeLocalAddon(w, {QStringLiteral("foo"), QStringLiteral("Foo"), QStringLiteral("foo-server"),
                        R"([{"id": "foolang", "label": "Foo", "extensions": ["foo"], "grammar": "python"}])",
                        QStringLiteral(R"(["foolang"])")});
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    };
    write(w.project + QStringLiteral("/notes.foo"), "def f():\n    return 1\n");
    // Downloads only from the settings.
    writePreferences(w, {{QStringLiteral("languages.fetchAutomatically"), false}});
}

// The Foo add-on again, its server asking the editor, once notes.foo is open, to apply one
// workspace edit to notes.foo (two places) and to other.foo, which no tab shows.
void writeEditingFooAddon(const Work& w)
{
    LocalAddon addon{QStringLiteral("foo"), QStringLiteral("Foo"), QStringLiteral("foo-server"),
                     R"([{"id": "foolang", "label": "Foo", "extensions": ["foo"], "grammar": "python"}])",
                     QStringLiteral(R"(["foolang"])")};
    addon.onMessage = R"JS(
    if (message.method === 'textDocument/didOpen' && message.params.textDocument.uri.endsWith('/notes.foo')) {
      const open = message.params.textDocument.uri;
      const other = open.replace(/notes\.foo$/, 'other.foo');
      const edit = (line, from, to, text) => ({range: {start: {line, character: from}, end: {line, character: to}}, newText: text});
      send({jsonrpc: '2.0', id: 9001, method: 'workspace/applyEdit',
            params: {label: 'rename', edit: {changes: {[open]: [edit(0, 4, 5, 'renamed'), edit(1, 11, 12, '2')],
                                                      [other]: [edit(0, 6, 7, 'renamed')]}}}});
    }
)JS";
    writeLocalAddon(w, addon);
    QFile notes(w.project + QStringLiteral("/notes.foo"));
    if (notes.open(QIODevice::WriteOnly | QIODevice::Truncate))
        notes.write("def f():\n    return 1\n");
    QFile other(w.project + QStringLiteral("/other.foo"));
    if (other.open(QIODevice::WriteOnly | QIODevice::Truncate))
        other.write("print(f())\n");
    writePreferences(w, {{QStringLiteral("languages.fetchAutomatically"), true}});
}

// The PHP add-on of a local catalogue, whose licence is not open: it is never fetched by itself.
void writePHPAddon(const Work& w)
{
    writeLocalAddon(w, {QStringLiteral("php"), QStringLiteral("PHP"), QStringLiteral("intelephense"), {},
                        QStringLiteral(R"(["php"])"), QStringLiteral(R"("license": "Proprietary", "automatic": false)")});
    QFile page(w.project + QStringLiteral("/index.php"));
    if (page.open(QIODevice::WriteOnly | QIODevice::Truncate))
        page.write("<?php\necho 1;\n");
}

// The Bash add-on of a local catalogue, its server a stand-in that names itself as the real one,
// with automatic downloads on: opening a shell script fetches it.
void writeBashAddon(const Work& w)
{
    writeLocalAddon(w, {QStringLiteral("bash"), QStringLiteral("Bash"), QStringLiteral("bash-language-server"),
                        R"([{"id": "shellscript", "label": "Shell Script", "extensions": ["sh"], "grammar": "bash"}])",
                        QStringLiteral(R"(["shellscript"])"), QStringLiteral(R"("license": "MIT")"), {}, 2000});
    QFile script(w.project + QStringLiteral("/run.sh"));
    if (script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        script.write("#!/bin/sh\necho hello\n");
    writePreferences(w, {{QStringLiteral("languages.fetchAutomatically"), true}});
}

// Keyword-coloured pixels in the editor's first line, at the left of the text.
int firstLineKeywordPixels(const QRect& text)
{
    return pixelsNear(QRect(text.x(), text.y(), 160, 26), keywordColours());
}

// The settings window moved to the right of `x`, so it covers nothing of the editor's start
// (no window manager stacks windows under Xvfb).
QString moveSettingsWindowRightOf(int x)
{
    if (!becomes([] { return !visibleWindows(QStringLiteral("設定")).isEmpty(); }))
        return QStringLiteral("Ctrl+, opened no settings window");
    for (const QString& window : visibleWindows(QStringLiteral("設定")))
        if (!runs(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QStringLiteral("--sync"), window.trimmed(),
                                               QString::number(x), QStringLiteral("0")}))
            return QStringLiteral("xdotool could not move the settings window");
    // The windows have taken the move and drawn what it uncovered.
    for (const QString& window : visibleWindows(QStringLiteral("設定")))
        (void)inputHandled(window.trimmed());
    (void)inputHandled();
    return {};
}

// The project file's 1-based line.
QString projectLine(const Work& w, const QString& path, int line)
{
    return QString::fromUtf8(projectFile(w, path)).split(u'\n').value(line - 1);
}

// Ctrl+K, the query typed into the palette's field, and Return on the row it ranks first.
QString paletteRun(const Work& w, const QString& query)
{
    if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+k")}); !failed.isEmpty())
        return failed;
    (void)inputHandledIn(w);
    if (!typeText(query))
        return "xdotool could not type " + query;
    // The commands are ranked as the keys come.
    (void)inputHandledIn(w);
    return pressKeys(w, {QStringLiteral("Return")});
}

// Opens the palette with a chord, types the query and takes the row it selects with Return.
QString paletteChoice(const Work& w, const QString& chord, const QString& query)
{
    if (const QString failed = pressKeys(w, {chord}); !failed.isEmpty())
        return failed;
    (void)inputHandledIn(w);
    if (const QString failed = pressKeys(w, keysOf(query)); !failed.isEmpty())
        return failed;
    // The symbols come from the server after the query is typed: the palette's trace names
    // its first row for the query (the row's arguments hold --trace palette).
    const auto ranked = [&] {
        return lastLogLine(w, "[trace:palette] query=" + query + ' ').section(QStringLiteral(" first="), 1).contains(query, Qt::CaseInsensitive);
    };
    if (!becomesWithin(20, ranked))
        return "the palette ranked no row for " + query + ": " + lastLogLine(w, QStringLiteral("[trace:palette] "));
    return pressKeys(w, {QStringLiteral("Return")});
}

bool shownOnce(const Work& w, const QString& name) { return whereIs(w, name).has_value(); }

// ---- the walk of the menus and the palette

// What a command must change between two "[commands]" lines.
using CommandChange = std::function<bool(const CommandFields& before, const CommandFields& now)>;

CommandChange changes(const QString& field)
{
    return [field](const CommandFields& before, const CommandFields& now) { return now.value(field) != before.value(field); };
}
CommandChange reads(const QString& field, const QString& value)
{
    return [field, value](const CommandFields&, const CommandFields& now) { return now.value(field) == value; };
}
CommandChange grows(const QString& field)
{
    return [field](const CommandFields& before, const CommandFields& now) {
        return now.value(field).toDouble() > before.value(field).toDouble();
    };
}
CommandChange shrinks(const QString& field)
{
    return [field](const CommandFields& before, const CommandFields& now) {
        return now.value(field).toDouble() < before.value(field).toDouble();
    };
}
// A window, sheet or field of that name is on screen.
CommandChange shows(const QString& name)
{
    return [name](const CommandFields&, const CommandFields& now) { return now.value("shown").split(u',').contains(name); };
}
CommandChange hides(const QString& name)
{
    return [name](const CommandFields&, const CommandFields& now) { return !now.value("shown").split(u',').contains(name); };
}
CommandChange bothOf(CommandChange a, CommandChange b)
{
    return [a, b](const CommandFields& before, const CommandFields& now) { return a(before, now) && b(before, now); };
}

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

const QStringList menuTitles{"Wexly", "ファイル", "編集", "表示", "移動", "ボード", "ヘルプ"};

// An item of the project window's menu, chosen with the keys once the menu shows it enabled.
std::function<QString(const Work&)> fromMenu(const QString& title, const QString& item)
{
    return [title, item](const Work& w) {
        const int menu = int(menuTitles.indexOf(title));
        QStringList keys;
        if (!becomes([&] { return !(keys = menuItemKeys(w, menu, title, item)).isEmpty(); }))
            return "the " + title + " menu never showed it enabled: " + lastLogLine(w, "[menu-state] " + title + ": ");
        return pressKeysBriskly(w, keys);
    };
}
// The same with the pointer: a click on the menu's title in the bar, then on the item (both
// placed by the harness's where: steps).
std::function<QString(const Work&)> clickingMenu(const QString& title, const QString& item)
{
    return [title, item](const Work& w) {
        const std::optional<QRect> menu = waitForPlace(w, title);
        if (!menu || !clickAt(menu->center()))
            return "no menu " + title + " to click";
        const std::optional<QRect> entry = waitForPlace(w, item);
        if (!entry || !clickAt(entry->center()))
            return "the " + title + " menu shows no " + item + " to click";
        (void)caughtUp(lastAppWindow);
        return QString();
    };
}
std::function<QString(const Work&)> byKeys(const QStringList& keys)
{
    return [keys](const Work& w) { return pressKeysBriskly(w, keys); };
}
std::function<QString(const Work&)> then(std::function<QString(const Work&)> first, std::function<QString(const Work&)> second)
{
    return [first, second](const Work& w) {
        const QString failed = first(w);
        return failed.isEmpty() ? second(w) : failed;
    };
}
// The command's row of the palette: Ctrl+K, its title typed, Return on the row ranked first.
std::function<QString(const Work&)> fromPalette(const QString& title)
{
    return [title](const Work& w) {
        if (const QString failed = pressKeysBriskly(w, {QStringLiteral("ctrl+k")}); !failed.isEmpty())
            return failed;
        if (!becomes([&] { return commandFields(w).value("palette") == u"0"; }))
            return QStringLiteral("Ctrl+K opened no palette");
        // The characters typed keep the spare keycodes they were given; once the row is
        // chosen those are spare again, so that a walk of many titles does not run out.
        const QList<int> spare = freeKeycodes();
        if (!typeText(title))
            return "xdotool could not type " + title;
        (void)caughtUp(lastAppWindow);
        const QString chosen = pressKeysBriskly(w, {QStringLiteral("Return")});
        QStringList clearing;
        for (const int keycode : spare)
            clearing += {QStringLiteral("-e"), QStringLiteral("keycode %1 =").arg(keycode)};
        if (!clearing.isEmpty())
            (void)runs(QStringLiteral("xmodmap"), clearing);
        return chosen;
    };
}

QString printed(const CommandFields& fields)
{
    QStringList out;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        out.append(it.key() + u'=' + it.value());
    out.sort();
    return out.join(u' ');
}

// Waits until the window holds still: its "[commands]" line the same for half a second (a
// sheet still closing moves the focus, which would take the menu bar out of its keys).
void holdsStill(const Work& w)
{
    QString last = lastLogLine(w, QStringLiteral("[commands] "));
    QElapsedTimer still;
    still.start();
    (void)becomes([&] {
        const QString now = lastLogLine(w, QStringLiteral("[commands] "));
        if (now != last) {
            last = now;
            still.restart();
        }
        return still.elapsed() >= 500;
    });
}

// Walks the steps in order; the first command that changes nothing it names fails the walk.
QString walkCommands(const Work& w, const QList<WalkStep>& steps)
{
    if (!becomes([&] { return !commandFields(w).isEmpty(); }))
        return QStringLiteral("no [commands] line");
    for (const WalkStep& step : steps) {
        const CommandFields before = commandFields(w);
        const QString fileBefore = step.boardFileChanges ? boardText(w) : QString();
        if (const QString failed = step.reach(w); !failed.isEmpty())
            return step.what + ": " + failed;
        CommandFields now;
        const bool changed = becomes([&] {
            now = commandFields(w);
            if (step.boardFileChanges && boardText(w) == fileBefore)
                return false;
            return step.elsewhere ? step.elsewhere(w) : !step.changed || step.changed(before, now);
        });
        if (!changed)
            return step.what + " did not " + step.expected + ": from\n" + printed(before) + "\nto\n" + printed(now);
        if (step.after.isEmpty())
            continue;
        const CommandFields changedTo = commandFields(w);
        if (const QString failed = pressKeysBriskly(w, step.after); !failed.isEmpty())
            return step.what + ", putting back: " + failed;
        if (step.settled && !becomes([&] { return step.settled(changedTo, now = commandFields(w)); }))
            return step.what + ": " + step.after.join(u' ') + " did not put the window back: " + printed(now);
        holdsStill(w);
    }
    return {};
}

// A click on the centre of a control the harness placed (where:NAME).
std::function<QString(const Work&)> clickOn(const QString& name)
{
    return [name](const Work& w) {
        // A panel sliding in places its controls off the screen first.
        std::optional<QRect> place;
        (void)becomes([&] {
            place = waitForPlace(w, name);
            return place && place->left() >= 0 && place->top() >= 0;
        });
        if (!place || place->left() < 0 || !clickAt(place->center()))
            return "no " + name + " to click";
        (void)caughtUp(lastAppWindow);
        return QString();
    };
}

CommandChange anyChange()
{
    return [](const CommandFields& before, const CommandFields& now) { return printed(before) != printed(now); };
}

// The editor walk's project: two committed files and a board of one note.
void walkEditor(const Work& w)
{
    committedFiles({{"a.py", "a = 1\n"}, {"b.py", "b = 2\n"}})(w);
    board({{1, {300, 300, 180, 96}, {{"text", "一"}}}})(w);
}

// Every item of every menu with the editor in front, and the edit items wherever the keyboard
// is: the composer, the project search's field, the terminal and the code editor. ("戻る" and
// "進む" follow the jumps a language server answers: the clangd rows go back after one.)
QList<WalkStep> editorWalk()
{
    const QStringList escape{QStringLiteral("Escape")};
    const auto file = [](const char* item) { return fromMenu(QStringLiteral("ファイル"), QString::fromUtf8(item)); };
    const auto edit = [](const char* item) { return fromMenu(QStringLiteral("編集"), QString::fromUtf8(item)); };
    const auto view = [](const char* item) { return fromMenu(QStringLiteral("表示"), QString::fromUtf8(item)); };
    const auto go = [](const char* item) { return fromMenu(QStringLiteral("移動"), QString::fromUtf8(item)); };
    const auto clipped = [](const char* text) {
        return [text](const CommandFields&, const CommandFields& now) {
            return now.value("clipboard").endsWith(u':' + QString::fromUtf8(text));
        };
    };
    const auto onDisk = [](const char* path, const char* text) {
        return [path, text](const Work& w) { return projectFile(w, QString::fromUtf8(path)) == QByteArray(text); };
    };
    return {
        // The code editor.
        {"a click into the code", clickOn("editor.text"), "give the keyboard to the code editor", reads("text", "b·=·2⏎")},
        {"すべて選択 and カット in the code", then(edit("すべて選択"), edit("カット")), "cut the code",
         bothOf(reads("text", ""), clipped("b·=·2⏎"))},
        {"取り消す in the code", edit("取り消す"), "undo the cut", reads("text", "b·=·2⏎")},
        {"やり直す in the code", edit("やり直す"), "redo the cut", reads("text", "")},
        {"ペースト in the code", then(edit("ペースト"), edit("ペースト")), "paste twice", reads("text", "b·=·2⏎b·=·2⏎")},
        {"すべて選択 and コピー in the code", then(edit("すべて選択"), edit("コピー")), "copy the code", clipped("b·=·2⏎b·=·2⏎")},
        {"保存", file("保存"), "save the file", {}, {}, {}, onDisk("b.py", "b = 2\nb = 2\n")},
        {"すべて保存", then(byKeys({"x"}), file("すべて保存")), "save every file", {}, {}, {}, onDisk("b.py", "x")},
        {"変更を破棄", then(byKeys({"y"}), file("変更を破棄")), "put the saved text back", reads("text", "x")},
        // The composer of the right panel.
        {"右パネル", view("右パネル"), "open the right panel", reads("right", "1")},
        {"typing into the composer", then(clickOn("composer.input"), byKeys({"a", "b", "c"})), "type into the composer",
         reads("text", "abc")},
        {"すべて選択 and カット in the composer", then(edit("すべて選択"), edit("カット")), "cut the composer's text",
         bothOf(reads("text", ""), clipped("abc"))},
        {"ペースト in the composer", edit("ペースト"), "paste into the composer", reads("text", "abc")},
        {"取り消す in the composer", edit("取り消す"), "undo the paste", reads("text", "")},
        {"やり直す in the composer", edit("やり直す"), "redo the paste", reads("text", "abc")},
        // The project search's field.
        {"プロジェクトを検索", view("プロジェクトを検索"), "show the project search",
         bothOf(reads("navigator", "1"), reads("left", "1"))},
        {"typing into the search field", then(clickOn("navigator.search.field"), byKeys(typing("touch pasted"))),
         "type into the search field", reads("text", "touch·pasted")},
        // The field keeps its selection while Alt gives the keyboard to the menu bar; its keys,
        // which the menu bar takes from the field and runs as its items, do the same.
        {"すべて選択 and コピー in the search field", then(edit("すべて選択"), edit("コピー")), "copy the field's text",
         clipped("touch·pasted")},
        {"カット in the search field", then(edit("すべて選択"), edit("カット")), "cut the field's text", reads("text", "")},
        {"ペースト and the keys in the search field", then(edit("ペースト"), byKeys({"ctrl+a", "ctrl+x"})),
         "cut the field's text by its keys", bothOf(reads("text", ""), clipped("touch·pasted"))},
        {"ペースト in the search field", edit("ペースト"), "paste into the field", reads("text", "touch·pasted")},
        // The terminal: the paste goes to its shell, the copy takes its screen.
        {"ターミナル", view("ターミナル"), "show the terminal", bothOf(reads("terminal", "1"), grows("terminals"))},
        // The terminal takes Alt too: its menu items are clicked.
        {"ペースト in the terminal", then(clickOn("terminal.focused"), then(clickingMenu("編集", "ペースト"), byKeys({"Return"}))),
         "run the pasted command", {}, {}, {}, [](const Work& w) { return QFileInfo::exists(w.project + "/pasted"); }},
        {"すべて選択 and コピー in the terminal", then(clickingMenu("編集", "すべて選択"), clickingMenu("編集", "コピー")),
         "copy the terminal's screen",
         [](const CommandFields& before, const CommandFields& now) {
             return now.value("clipboard") != before.value("clipboard") && now.value("clipboard").contains(u"touch·pasted");
         }},
        // The hidden terminal hands the keys back to the code.
        {"ターミナル again", clickingMenu("表示", "ターミナル"), "hide the terminal and give the keys to the code",
         bothOf(reads("terminal", "0"), reads("focus", "editor.text"))},
        {"エディタ面", view("エディタ面"), "show the editor", reads("surface", "editor")},
        {"文字を大きく", view("文字を大きく"), "make the code larger", grows("font")},
        {"文字を小さく", view("文字を小さく"), "make the code smaller", changes("font")},
        {"文字の大きさを戻す", then(view("文字を大きく"), view("文字の大きさを戻す")), "reset the code's size", reads("font", "12.5")},
        {"行へ移動…", go("行へ移動…"), "open the line palette", reads("palette", "1"), escape, reads("palette", "-1")},
        {"記号へ移動…", go("記号へ移動…"), "open the symbol palette", reads("palette", "2"), escape, reads("palette", "-1")},
        {"定義へ移動", go("定義へ移動"), "answer", anyChange()},
        {"参照を探す", go("参照を探す"), "answer", anyChange()},
        {"名前を変更…", edit("名前を変更…"), "answer", anyChange(), escape},
        {"直し方を出す…", edit("直し方を出す…"), "answer", anyChange(), escape},
        {"ドキュメントを整形", edit("ドキュメントを整形"), "answer", anyChange()},
        {"この行の最後の変更", go("この行の最後の変更"), "show the line's last change", anyChange(), escape},
        {"変更を見る（HEAD との差分）", go("変更を見る（HEAD との差分）"), "show the diff",
         [](const CommandFields& before, const CommandFields& now) {
             return now.value("shown") != before.value("shown") && now.value("shown").contains(u"diff");
         }},
        {"閉じる", file("閉じる"), "close the tab", changes("tabs")},
        {"閉じたタブを開く", file("閉じたタブを開く"), "reopen the tab", changes("tabs")},
    };
}

// Every command of the palette, each with what it changes, from the editor and the board.
QList<WalkStep> paletteWalk()
{
    const QStringList escape{QStringLiteral("Escape")};
    const auto command = [](const char* title) { return fromPalette(QString::fromUtf8(title)); };
    return {
        {"ボード面へ", command("ボード面へ"), "show the board", reads("surface", "board")},
        {"エディタ面へ", command("エディタ面へ"), "show the editor", reads("surface", "editor")},
        {"全体を表示", command("全体を表示"), "fit the board on the board", bothOf(reads("surface", "board"), changes("offset"))},
        {"左パネルを開閉", command("左パネルを開閉"), "open or close the left panel", changes("left")},
        {"右パネルを開閉", command("右パネルを開閉"), "open or close the right panel", changes("right")},
        {"パネルをすべて畳む", command("パネルをすべて畳む"), "fold or unfold both panels", bothOf(changes("left"), changes("right"))},
        {"道具：付箋", command("道具：付箋"), "choose the note tool", changes("tool"), escape},
        {"道具：テキスト", command("道具：テキスト"), "choose the text tool", changes("tool"), escape},
        {"道具：フレーム", command("道具：フレーム"), "choose the frame tool", changes("tool"), escape},
        {"道具：データベース", command("道具：データベース"), "choose the database tool", changes("tool"), escape},
        {"道具：ファイル", command("道具：ファイル"), "open the file picker", reads("focus", "filePicker.search"), escape, changes("focus")},
        {"問題の一覧", command("問題の一覧"), "show the problems", reads("navigator", "3")},
        {"エディタ面へ again", command("エディタ面へ"), "show the editor", reads("surface", "editor")},
        {"行へ移動…", command("行へ移動…"), "open the line palette", reads("palette", "1"), escape, reads("palette", "-1")},
        {"記号へ移動…", command("記号へ移動…"), "open the symbol palette", reads("palette", "2"), escape, reads("palette", "-1")},
        {"クイックスタートを表示", command("クイックスタートを表示"), "show the quick start on the board",
         bothOf(reads("surface", "board"), shows("origin"))},
        {"新しいセッション", command("新しいセッション"), "start a session", bothOf(grows("sessions"), reads("right", "1"))},
        {"新しいボード", command("新しいボード"), "make a board", grows("boards")},
    };
}

// The desktop's browser as the walks see it: the address it is given, and nothing opened.
void logBrowser(const Work& w, QProcessEnvironment& environment)
{
    const QString browser = w.root + QStringLiteral("/logging-browser.sh");
    QFile script(browser);
    if (script.open(QIODevice::WriteOnly))
        script.write("#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/browser.log\"\n");
    script.close();
    QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("BROWSER"), browser);
}

// The board walk's project: two notes, a frame holding a note and a deck of one slide.
void walkBoard(const Work& w)
{
    board({{1, {300, 300, 180, 96}, {{"text", "一"}}},
           {2, {560, 300, 180, 96}, {{"text", "二"}}},
           {3, {250, 520, 480, 260}, {{"title", "枠"}}, "frame"},
           {4, {300, 580, 160, 90}, {{"text", "中"}}, "note", 3},
           {5, {900, 100, 420, 300}, {{"deck", true}, {"title", "資料"}}, "frame"},
           {6, {940, 160, 320, 180}, {{"slide", "16:9"}}, "frame", 5}})(w);
}

// Every item of every menu on the board surface, each with what it changes: the board's own
// menu, editing, the view and the panels, going, help and the application's menu. (The agents'
// terminals need the board's server open to them: menu-agent-terminals-… walks those two.)
QList<WalkStep> boardWalk()
{
    const QStringList escape{QStringLiteral("Escape")};
    const auto board = [](const char* item) { return fromMenu(QStringLiteral("ボード"), QString::fromUtf8(item)); };
    const auto edit = [](const char* item) { return fromMenu(QStringLiteral("編集"), QString::fromUtf8(item)); };
    return {
        // The chords first, with nothing selected.
        {"Ctrl+Alt+G", byKeys({"ctrl+alt+g"}), "open the catch-up launcher",
         bothOf(reads("tour", "1"), shows("tourLauncherPopover")), escape, reads("tour", "0")},
        {"Ctrl+Alt+E", byKeys({"ctrl+alt+e"}), "open the export sheet for the whole board",
         bothOf(reads("export", "board"), shows("exportSheet")), escape, reads("export", "none")},
        // A note being written takes the edit items: its text is selected, cut, pasted twice,
        // undone and redone.
        {"付箋を置く", board("付箋を置く"), "place a note being written", bothOf(grows("nodes"), reads("text", ""))},
        {"すべて選択 in the note", then(byKeys({"a", "b", "c"}), edit("すべて選択")), "select the note's text", reads("text", "abc")},
        {"カット in the note", edit("カット"), "cut the note's text",
         bothOf(reads("text", ""), [](const CommandFields&, const CommandFields& now) { return now.value("clipboard").endsWith(u":abc"); })},
        {"ペースト in the note", edit("ペースト"), "paste into the note", reads("text", "abc")},
        {"ペースト again in the note", edit("ペースト"), "paste into the note", reads("text", "abcabc")},
        // The note's own history, which joins what was typed and pasted into one step.
        {"取り消す in the note", edit("取り消す"), "undo in the note", changes("text")},
        {"やり直す in the note", edit("やり直す"), "redo the paste in the note", reads("text", "abcabc"), escape,
         reads("text", "-")},
        {"テキストを置く", board("テキストを置く"), "place a text", grows("nodes"), escape, shrinks("nodes")},
        {"フレームを置く", board("フレームを置く"), "place a frame", grows("nodes"), escape},
        {"データベースを置く", board("データベースを置く"), "place a database", grows("nodes")},
        // The board's edit items.
        {"すべて選択", edit("すべて選択"), "select every node", grows("selected")},
        {"コピー", edit("コピー"), "copy the selection", changes("clipboard")},
        {"ペースト", edit("ペースト"), "paste the copies", grows("nodes")},
        {"カット", edit("カット"), "cut the pasted nodes", shrinks("nodes")},
        {"取り消す", edit("取り消す"), "undo the cut", grows("nodes")},
        {"やり直す", edit("やり直す"), "redo the cut", shrinks("nodes")},
        {"すべて選択 again", edit("すべて選択"), "select every node", grows("selected")},
        {"つなぐ", board("つなぐ"), "connect the selection", grows("edges")},
        {"フレームで囲う", board("フレームで囲う"), "frame the selection", grows("nodes")},
        {"枠を外す", board("枠を外す"), "take the frame away", shrinks("nodes")},
        {"複製", board("複製"), "duplicate the selection", grows("nodes")},
        {"文字を一段大きく", board("文字を一段大きく"), "make the text larger in the board's file", {}, {}, {}, {}, true},
        {"文字を一段小さく", board("文字を一段小さく"), "make the text smaller in the board's file", {}, {}, {}, {}, true},
        {"固定", board("固定"), "pin the selection", grows("pinned")},
        {"固定を解く", board("固定を解く"), "unpin the selection", reads("pinned", "0")},
        {"リンクをコピー", board("リンクをコピー"), "copy the selection's link", changes("clipboard")},
        {"クイックスタートを表示", board("クイックスタートを表示"), "show the quick start", shows("origin"), escape, hides("origin")},
        {"AI に頼む…", board("AI に頼む…"), "open a request on the selection", shows("commentInput"), escape, hides("commentInput")},
        {"選んだ物を書き出す…", board("選んだ物を書き出す…"), "open the export sheet for the selection",
         reads("export", "selection"), escape, reads("export", "none")},
        {"書き出す…", board("書き出す…"), "open the export sheet for the whole board with a selection",
         reads("export", "board"), escape, reads("export", "none")},
        {"キャッチアップ…", board("キャッチアップ…"), "open the catch-up launcher",
         bothOf(reads("tour", "1"), shows("tourLauncherPopover")), escape, reads("tour", "0")},
        {"バージョン履歴…", board("バージョン履歴…"), "open the version history", reads("history", "1"), escape,
         reads("history", "0")},
        {"発表する", board("発表する"), "start the show", reads("present", "1"), escape, reads("present", "0")},
        {"ウィンドウで発表する（画面共有用）", board("ウィンドウで発表する（画面共有用）"), "start the windowed show",
         reads("present", "1"), escape, reads("present", "0")},
    };
}

// The same walk's view, panels, going, help and the application's menu.
QList<WalkStep> boardViewWalk()
{
    const QStringList escape{QStringLiteral("Escape")};
    const auto board = [](const char* item) { return fromMenu(QStringLiteral("ボード"), QString::fromUtf8(item)); };
    const auto view = [](const char* item) { return fromMenu(QStringLiteral("表示"), QString::fromUtf8(item)); };
    const auto help = [](const char* item) { return fromMenu(QStringLiteral("ヘルプ"), QString::fromUtf8(item)); };
    const auto browsed = [](const char* path) {
        return [path](const Work& w) { return fileText(w.root + QStringLiteral("/browser.log")).contains(QString::fromUtf8(path)); };
    };
    return {
        {"拡大", view("拡大"), "zoom in", changes("scale")},
        {"縮小", view("縮小"), "zoom out", changes("scale")},
        {"等倍", view("等倍"), "zoom to 1", reads("scale", "1.00")},
        {"全体を表示", view("全体を表示"), "fit the board", changes("offset")},
        {"左パネル", view("左パネル"), "open the left panel", reads("left", "1")},
        {"右パネル", view("右パネル"), "open the right panel", reads("right", "1")},
        {"パネルをすべて畳む", view("パネルをすべて畳む"), "fold both panels", bothOf(reads("left", "0"), reads("right", "0"))},
        {"ファイル", view("ファイル"), "show the files", bothOf(reads("left", "1"), reads("navigator", "0"))},
        {"プロジェクトを検索", view("プロジェクトを検索"), "show the project search", reads("navigator", "1")},
        {"ソース管理", view("ソース管理"), "show the source control", reads("navigator", "4")},
        {"プロジェクトで置換", view("プロジェクトで置換"), "show the replace field", shows("navigator.search.replaceRow")},
        {"問題の一覧", fromMenu(QStringLiteral("移動"), QStringLiteral("問題の一覧")), "show the problems", reads("navigator", "3")},
        {"探す…", view("探す…"), "open the palette", reads("palette", "0")},
        {"探す… while open", view("探す…"), "close the palette", reads("palette", "-1")},
        {"プロジェクトの記号へ移動…", fromMenu(QStringLiteral("移動"), QStringLiteral("プロジェクトの記号へ移動…")),
         "open the project's symbols", reads("palette", "3"), escape, reads("palette", "-1")},
        {"ターミナル", view("ターミナル"), "show the terminal", bothOf(reads("terminal", "1"), grows("terminals"))},
        // The terminal keeps every key, Alt too: a click on the board takes them back.
        {"a click on the board", [](const Work& w) {
             const std::optional<QRect> canvas = whereIs(w, QStringLiteral("canvas"));
             return canvas && clickAt(canvas->center()) ? QString() : QStringLiteral("no board to click");
         }, "take the keys back", reads("focus", "canvas")},
        {"ターミナル again", view("ターミナル"), "hide the terminal", reads("terminal", "0")},
        {"エディタ面", view("エディタ面"), "show the editor", reads("surface", "editor")},
        {"ボード面", view("ボード面"), "show the board", reads("surface", "board")},
        // Help and the application.
        {"Wexly の紹介", help("Wexly の紹介"), "show the introduction", shows("intro.sheet")},
        {"Escape in the introduction", [](const Work&) {
             QStringList sheets;
             if (!becomes([&] { return !(sheets = visibleWindows(introTitle)).isEmpty(); }))
                 return QStringLiteral("no window of the introduction");
             runs(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), sheets.first().trimmed()});
             (void)caughtUp(sheets.first());
             return runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}) ? QString()
                                                                                                      : QStringLiteral("no Escape");
         }, "close the introduction", hides("intro.sheet")},
        {"Wexly のドキュメント", help("Wexly のドキュメント"), "open the documentation", {}, {}, {}, browsed("/docs/")},
        {"変更履歴", help("変更履歴"), "open the changelog", {}, {}, {}, browsed("/docs/changelog/")},
        {"キーボードショートカット", help("キーボードショートカット"), "open the keys page", shows("settingsWindow")},
        {"お問い合わせ…", help("お問い合わせ…"), "open the question form", shows("report.form")},
        {"設定…", fromMenu(QStringLiteral("Wexly"), QStringLiteral("設定…")), "open the settings", shows("settingsWindow")},
        // Last: it shows a board of its own.
        {"新しいボード", board("新しいボード"), "make a board", grows("boards")},
    };
}

// ---- the editor commands

// The editor's line height on the test display, in pixels.
constexpr int editorLineHeight = 23;

// Two C files and a header that clangd indexes from their compile commands: main.c calls, on
// its first line, the function util.c defines.
constexpr const char* longHelper = "the_helper_that_answers_forty_two_for_everyone_who_asks_for_it";

std::function<void(const Work&)> twoFileC()
{
    return [](const Work& w) {
        const QByteArray name = longHelper;
        projectFiles({{"src/main.c", "#include \"util.h\"\nint answer(void) { return " + name + "(); }\n"},
                      {"src/util.h", "int " + name + "(void);\n"},
                      {"src/util.c", "#include \"util.h\"\n\nint " + name + "(void)\n{\n    return 42;\n}\n"}})(w);
        QJsonArray commands;
        for (const char* file : {"src/main.c", "src/util.c"})
            commands.append(QJsonObject{{"directory", w.project},
                                        {"file", w.project + "/" + file},
                                        {"arguments", QJsonArray{"cc", "-std=c11", "-Isrc", "-c", w.project + "/" + file}}});
        QFile out(w.project + "/compile_commands.json");
        if (out.open(QIODevice::WriteOnly))
            out.write(QJsonDocument(commands).toJson());
    };
}

// A point on the first text line of the editor well inside the long name that fills most of it,
// whatever the font's width and the margins.
std::optional<QPoint> insideFirstLineName(const Work& w)
{
    const std::optional<QRect> text = waitForPlace(w, QStringLiteral("editor.text"));
    if (!text)
        return std::nullopt;
    return QPoint(text->x() + 420, text->y() + 12);
}

// A point on the second text line: main.c's call.
std::optional<QPoint> onCallLine(const Work& w)
{
    const std::optional<QPoint> first = insideFirstLineName(w);
    return first ? std::optional(*first + QPoint(0, editorLineHeight)) : std::nullopt;
}

// Waits for clangd to be ready, then for its background index of the two small files, which
// it does not report.
QString clangdIndexed(const Work& w, const QStringList& shards = {})
{
    if (!becomesWithin(60, [&] { return logCount(w, "\"addon.clangd.clangd\": ready(\"clangd") > 0; }))
        return QStringLiteral("clangd never became ready");
    // A project with a compilation database is indexed in the background: its shards on disk
    // say which files are done, which a busy machine takes long over.
    const QDir index(w.project + QStringLiteral("/.cache/clangd/index"));
    const auto indexed = [&] {
        const QStringList written = index.entryList(QDir::Files);
        return std::all_of(shards.begin(), shards.end(), [&](const QString& file) {
            return std::any_of(written.begin(), written.end(),
                               [&](const QString& shard) { return shard.startsWith(file + u'.') && shard.endsWith(u".idx"); });
        });
    };
    if (!becomesWithin(90, indexed))
        return "clangd never indexed " + shards.join(u' ') + ": " + index.entryList(QDir::Files).join(u' ');
    // What the rows ask of the index next they ask again until it answers.
    return {};
}

QString pressIntoFocus(const QStringList& keys)
{
    for (const QString& key : keys) {
        if (!runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key}))
            return "xdotool could not press " + key;
        inputTaken(200);
    }
    return {};
}

// Pixels of a strip at the editor's left edge, beside a text line (0-based), near the colours
// of the added bar in either theme.
int addedBarPixels(const Work& w, int line)
{
    const std::optional<QRect> text = whereIs(w, QStringLiteral("editor.text"));
    if (!text)
        return 0;
    static const QList<QColor> added{QColor::fromRgbF(0.23f, 0.52f, 0.18f), QColor::fromRgbF(0.702f, 0.827f, 0.667f)};
    return pixelsNear(QRect(text->x(), text->y() + line * editorLineHeight + 6, 80, editorLineHeight - 12), added);
}

// A deck of five slides: three of HTML in red, green and blue, one of nodes and one showing
// a PDF page, each but the last with notes; with `decks` 2 a second deck of one slide below.
std::function<void(const Work&)> showDeck(int decks)
{
    return [decks](const Work& w) {
        QList<FixtureNode> nodes{{1, {0, 0, 5400, 700}, {{"deck", true}, {"title", "資料"}}, "frame"}};
        const char* colours[] = {"rgb(200,0,0)", "rgb(0,160,0)", "rgb(0,0,200)"};
        for (int i = 0; i < 3; ++i)
            nodes.append({10 + i,
                          {50.0 + i * 1060, 80, 960, 540},
                          {{"slide", "16:9"},
                           {"title", QStringLiteral("スライド%1").arg(i + 1)},
                           {"notes", QStringLiteral("%1 枚目のカンペ").arg(i + 1)},
                           {"html", QStringLiteral("<div style=\"width:960px;height:540px;background:%1\"></div>")
                                        .arg(QString::fromLatin1(colours[i]))}},
                          "frame",
                          1});
        nodes.append({13, {50.0 + 3 * 1060, 80, 960, 540},
                      {{"slide", "16:9"}, {"title", "ノード"}, {"notes", "4 枚目のカンペ"}}, "frame", 1});
        nodes.append({20, {3300, 200, 300, 200}, {{"text", "中身"}}, "note", 13});
        nodes.append({14, {50.0 + 4 * 1060, 80, 960, 540}, {{"slide", "16:9"}, {"image", "deck.pdf"}}, "frame", 1});
        if (decks > 1) {
            nodes.append({2, {0, 1000, 1100, 700}, {{"deck", true}, {"title", "付録"}}, "frame"});
            nodes.append({30, {50, 1080, 960, 540}, {{"slide", "16:9"}, {"title", "付録の一枚"}}, "frame", 2});
        }
        board(nodes)(w);
        QFile::copy(wexly::build::sourceTree("/tests/fixtures/pdf/one-page.pdf"), w.project + "/deck.pdf");
    };
}

// Asks an X window to close, as a window manager's close button does.
bool closeWindow(const QString& id)
{
    bool ok = false;
    const xcb_window_t window = id.toUInt(&ok);
    if (!ok)
        return false;
    const XConnection x;
    if (!x.ok())
        return false;
    xcb_connection_t* connection = x.connection;
    x.sendProtocol(window, x.atom("WM_DELETE_WINDOW"), XCB_CURRENT_TIME);
    // A round trip before going: a client that hangs up straight after a send can have the
    // server drop the send with the connection (it did so on a loaded machine).
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const bool sent = focus != nullptr;
    free(focus);
    return sent;
}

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

CloudThread& cloud()
{
    static CloudThread* shared = new CloudThread;
    return *shared;
}

QString servedLater(const QString& path, const QByteArray& body, int delayMs) { return cloud().serve(path, body, delayMs); }

// The cloud service's configuration in the case's folder, a browser that follows the sign-in
// page's redirect and opens the link it ends at, and the application registered as the
// handler of "wexly://" links, as its desktop entry makes it.
void cloudFixture(const Work& w)
{
    QFile configuration(w.root + QStringLiteral("/cloud.json"));
    if (configuration.open(QIODevice::WriteOnly))
        configuration.write(cloud().configuration());
    const QString browser = w.root + QStringLiteral("/browser.sh");
    QFile script(browser);
    if (script.open(QIODevice::WriteOnly))
        script.write("#!/bin/sh\n"
                     "link=$(curl -s -o /dev/null -w '%{redirect_url}' \"$1\")\n"
                     "echo \"$1 -> $link\" >> \"$(dirname \"$0\")/browser.log\"\n"
                     "exec xdg-open \"$link\"\n");
    script.close();
    QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(w.root + QStringLiteral("/data/applications"));
    QFile entry(w.root + QStringLiteral("/data/applications/wexly.desktop"));
    if (entry.open(QIODevice::WriteOnly))
        entry.write("[Desktop Entry]\nType=Application\nName=Wexly\nExec=" +
                    QFile::encodeName(QCoreApplication::arguments().value(1)) +
                    " %u\nMimeType=x-scheme-handler/wexly;\nNoDisplay=true\n");
}

void cloudEnvironment(const Work& w, QProcessEnvironment& environment)
{
    environment.insert(QStringLiteral("WEXLY_CLOUD_CONFIG"), w.root + QStringLiteral("/cloud.json"));
    environment.insert(QStringLiteral("BROWSER"), w.root + QStringLiteral("/browser.sh"));
}

// The cloud as above and a board with a note to comment on.
void cloudWithANote(const Work& w)
{
    board({{1, {300, 300, 180, 96}, {{"text", "一"}}}})(w);
    cloudFixture(w);
}

// The cloud as above, but the browser only notes the page: the sign-in waits.
void signInWaitsInTheBrowser(const Work& w)
{
    cloudWithANote(w);
    QFile script(w.root + QStringLiteral("/browser.sh"));
    if (script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        script.write("#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/browser.log\"\n");
}

// The cloud as above on a session bus that does not answer: no Secret Service keeps a token.
void withoutSecretService(const Work& w, QProcessEnvironment& environment)
{
    cloudEnvironment(w, environment);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), "unix:path=" + w.root + QStringLiteral("/no-bus"));
}

// What of these named rectangles overlaps.
QString apart(const QList<std::pair<QString, QRect>>& places)
{
    for (qsizetype i = 0; i < places.size(); ++i)
        for (qsizetype j = i + 1; j < places.size(); ++j)
            if (places[i].second.intersects(places[j].second))
                return places[i].first + " lies over " + places[j].first;
    return {};
}

// The waiting view beside a row's text: the text keeps at least half the row, and none of the
// view's labels lies over another or over the text.
QString signInRowReadable(const Work& w, const QString& textName, int rowWidth)
{
    // Shown again after an earlier view went: its new place, not the old one's.
    if (!becomes([&] {
            const QString last = lastLogLine(w, QStringLiteral("account.signInWaitingText"));
            return !last.isEmpty() && !last.contains(u"[gone]");
        }))
        return QStringLiteral("no waiting view after the click on サインイン");
    const std::optional<QRect> text = waitForPlace(w, textName);
    const std::optional<QRect> waiting = waitForPlace(w, QStringLiteral("account.signInWaitingText"));
    const std::optional<QRect> reopen = waitForPlace(w, QStringLiteral("account.reopenSignIn"));
    const std::optional<QRect> cancel = waitForPlace(w, QStringLiteral("account.cancelSignIn"));
    if (!text || !waiting || !reopen || !cancel)
        return QStringLiteral("no waiting view beside the text");
    if (text->width() < rowWidth / 2 || waiting->width() < rowWidth / 2)
        return QStringLiteral("the texts are squeezed to %1 and %2 of %3 points").arg(text->width()).arg(waiting->width()).arg(rowWidth);
    return apart({{QStringLiteral("the text"), *text}, {QStringLiteral("ブラウザでサインインしてください"), *waiting},
                  {QStringLiteral("ブラウザで開く"), *reopen}, {QStringLiteral("キャンセル"), *cancel}});
}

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

UpdateFeedThread& updateFeed()
{
    static UpdateFeedThread* shared = new UpdateFeedThread;
    return *shared;
}

bool writeProgram(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                           QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

// A copy installed in a user prefix, "prefix/current" → "versions/0.2.0", whose program starts
// the application under test in its name; the feed offers 0.3.0, a package of the same
// program. One executable plays both versions: the new copy first lowers the stored build by
// one, as the older build it replaces would have left it, and notes that it ran.
void installedCopy(const Work& w)
{
    // No check of the schedule: the person's check from the menu is the one that finds it.
    writePreferences(w, {{QStringLiteral("update.automaticallyChecks"), false}});
    // A board with a note: the start panel, which the band gives way to, stays away.
    board({{1, {300, 300, 180, 96}, {{"text", "一"}}}})(w);
    const QByteArray real = QFile::encodeName(QCoreApplication::arguments().value(1));
    const QByteArray launcher = "exec -a \"$0\" '" + real + "' \"$@\"\n";
    const QString prefix = w.root + QStringLiteral("/prefix");
    writeProgram(prefix + QStringLiteral("/versions/0.2.0/bin/wexly"), "#!/bin/bash\n" + launcher);
    QFile::link(QStringLiteral("versions/0.2.0"), prefix + QStringLiteral("/current"));
    const QByteArray newer = "#!/bin/bash\n"
                             "echo \"$0\" >> '" + QFile::encodeName(w.root) + "/relaunched.log'\n"
                             "python3 - \"$XDG_CONFIG_HOME/Wexly/Wexly/io.wexly.Wexly.json\" <<'EOF'\n"
                             "import json, sys\n"
                             "stored = json.load(open(sys.argv[1]))\n"
                             "stored['update.lastLaunchedBuild'] = stored['update.lastLaunchedBuild'] - 1\n"
                             "json.dump(stored, open(sys.argv[1], 'w'))\n"
                             "EOF\n" + launcher;
    QByteArray key;
    QString base;
    updateFeed().run([&] {
        updateFeed().feed().setPackage({{QStringLiteral("bin/wexly"), newer}});
        key = updateFeed().feed().publicKey();
        base = updateFeed().feed().feedURL().adjusted(QUrl::RemovePath).toString();
    });
    // The service's configuration in the emulator form, with the key the feed signs with.
    const QJsonObject configuration{{"functions", base + "/functions"}, {"auth", base + "/identity"}, {"web", base + "/web"},
                                    {"apiKey", "update-key"}, {"isEmulator", true}, {"signInHost", "accounts.fake"},
                                    {"tokenHost", "tokens.fake"}, {"updateKey", QString::fromLatin1(key.toBase64())}};
    QFile file(w.root + QStringLiteral("/cloud.json"));
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(configuration).toJson(QJsonDocument::Compact));
}

void updateEnvironment(const Work& w, QProcessEnvironment& environment)
{
    environment.insert(QStringLiteral("WEXLY_CLOUD_CONFIG"), w.root + QStringLiteral("/cloud.json"));
    QString feed;
    updateFeed().run([&] { feed = updateFeed().feed().feedURL().toString(); });
    environment.insert(QStringLiteral("WEXLY_UPDATE_FEED"), feed);
}

// The handler registered with xdg-mime in the case's own folders, as a desktop would.
QString registerLinkHandler(const Work& w)
{
    QProcess mime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), w.root + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), w.root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), w.root + QStringLiteral("/data"));
    mime.setProcessEnvironment(environment);
    mime.setProcessChannelMode(QProcess::ForwardedChannels);
    mime.start(QStringLiteral("xdg-mime"), {QStringLiteral("default"), QStringLiteral("wexly.desktop"),
                                             QStringLiteral("x-scheme-handler/wexly")});
    return unless(mime.waitForFinished(10000) && mime.exitStatus() == QProcess::NormalExit && mime.exitCode() == 0,
                  QStringLiteral("xdg-mime could not register the link handler (scripts/setup installs xdg-utils)"));
}

std::optional<QString> storedRefreshToken()
{
    return outputOf(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("server"),
                                                    QStringLiteral("com.wexly.WexlyBoards"), QStringLiteral("user"),
                                                    QStringLiteral("wexly.refreshToken")});
}

// ---- catch-ups from outside and since the last visit

// The board's outside token, as a terminal's agent is given it.
std::optional<QString> outsideToken(const Work& w)
{
    const auto token = outputOf(QStringLiteral("secret-tool"),
                                {QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("com.wexly.WexlyBoards"),
                                 QStringLiteral("user"), QStringLiteral("mcp-external-") + w.project});
    if (!token || token->trimmed().isEmpty())
        return std::nullopt;
    return token->trimmed();
}

// One JSON-RPC request to the board's server by curl, as a coding agent in a terminal sends
// it; the reply's body, or nothing when curl failed.
std::optional<QJsonObject> curlMCP(quint16 port, const QString& token, const QJsonObject& request)
{
    const std::optional<QString> out =
        outputOf(QStringLiteral("curl"),
                 {QStringLiteral("-sS"), QStringLiteral("--max-time"), QStringLiteral("20"), QStringLiteral("-X"),
                  QStringLiteral("POST"), QStringLiteral("http://127.0.0.1:%1/mcp").arg(port), QStringLiteral("-H"),
                  QStringLiteral("Authorization: Bearer ") + token, QStringLiteral("-H"),
                  QStringLiteral("Content-Type: application/json"), QStringLiteral("-H"),
                  QStringLiteral("Accept: application/json, text/event-stream"), QStringLiteral("--data-binary"),
                  QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact))},
                 30000);
    if (!out)
        return std::nullopt;
    return QJsonDocument::fromJson(out->toUtf8()).object();
}

// Whether a file of the local undo store holds the text (the history the next start restores).
bool undoStoreHolds(const Work& w, const QString& text)
{
    QDirIterator files(w.root, {QStringLiteral("*.json")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.contains(QStringLiteral("/undo/")) && readAll(path).contains(text.toUtf8()))
            return true;
    }
    return false;
}

const QString sinceLastVisitScript =
    QStringLiteral("closePanels,where:canvas,where:catchup.sinceLastVisit,where:catchup.detail,where:catchup.showChanges,"
                   "where:tour.rail.counter");

const QList<Case>& cases()
{
    static const QList<Case> table{
        {"scm-tick-two-of-three-type-a-message-and-commit-with-ctrl-return",
         changedRepository,
         treeArguments({"where:" + treeRow("a.txt"), "where:scm.include.a.txt", "where:scm.include.c.txt",
                        "where:scm.message", "where:scm.commit"}),
         [](const Work& w) { return unless(whereIs(w, treeRow("a.txt")).has_value(), "the tree shows no a.txt row"); }, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+shift+b")}); !failed.isEmpty())
                 return failed;
             for (const QString& path : {QStringLiteral("a.txt"), QStringLiteral("c.txt")}) {
                 if (const QString failed = clickPlace(w, "scm.include." + path); !failed.isEmpty())
                     return failed;
                 if (!becomes([&] { return shownBy(w, "scm.include." + path) == QStringLiteral("included"); }))
                     return "the box of " + path + " shows " + shownBy(w, "scm.include." + path).value_or("nothing");
             }
             if (!becomes([&] { return shownBy(w, QStringLiteral("scm.commit")) == QStringLiteral("2 件をコミット"); }))
                 return "the commit button reads " + shownBy(w, QStringLiteral("scm.commit")).value_or("nothing");
             if (const QString failed = clickPlace(w, QStringLiteral("scm.message")); !failed.isEmpty())
                 return failed;
             if (const QString failed = typeIntoFocus("Two of three"); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+Return")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return gitIn(w.project, {"log", "-1", "--format=%s"}) == QStringLiteral("Two of three\n"); }))
                 return "the last commit is " + gitIn(w.project, {"log", "-1", "--format=%s"}).value_or("unreadable");
             const std::optional<QString> files = gitIn(w.project, {"show", "--name-only", "--format=", "HEAD"});
             if (files != u"a.txt\nc.txt\n")
                 return "the commit holds " + files.value_or("nothing");
             // The project's own files come in untracked beside it.
             return unless(gitIn(w.project, {"status", "--porcelain"}).value_or(QString()).contains(QStringLiteral(" M b.txt\n")),
                           "b.txt did not stay changed outside the commit");
         }},
        {"tree-and-git-come-back-with-a-project-folder-made-again",
         committedFiles({{"a.txt", "a\n"}}),
         treeArguments({"where:" + treeRow("a.txt"), "where:" + treeRow("new.txt"), "where:scm.init", "where:scm.include.new.txt"}),
         [](const Work& w) { return unless(whereIs(w, treeRow("a.txt")).has_value(), "the tree shows no a.txt row"); }, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // The folder goes, with its repository, and comes back as a copy of itself.
             const QString kept = w.root + QStringLiteral("/kept");
             if (!runs(QStringLiteral("cp"), {QStringLiteral("-a"), w.project, kept}) ||
                 !runs(QStringLiteral("rm"), {QStringLiteral("-rf"), w.project}))
                 return QStringLiteral("the project folder could not be copied aside and deleted");
             if (!becomes([&] { return lastLogLine(w, treeRow("a.txt")).contains("[gone] " + treeRow("a.txt")); }))
                 return QStringLiteral("the tree kept a.txt after its folder went");
             const int placedBefore = logCount(w, "[where] " + treeRow("a.txt") + ' ');
             if (!runs(QStringLiteral("cp"), {QStringLiteral("-a"), kept, w.project}))
                 return QStringLiteral("the project folder could not be made again");
             writeTreeFile(w.project + "/new.txt", "new\n");
             if (!becomes([&] { return whereIs(w, treeRow("new.txt")).has_value() && logCount(w, "[where] " + treeRow("a.txt") + ' ') > placedBefore; }))
                 return QStringLiteral("the tree did not come back with the folder");
             // The page shows the repository's changes, and never offers to start one.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+shift+b")}); !failed.isEmpty())
                 return failed;
             if (!becomesWithin(20, [&] { return whereIs(w, QStringLiteral("scm.include.new.txt")).has_value(); }))
                 return "the source control page did not come back; the button to start git is " +
                        lastLogLine(w, QStringLiteral("scm.init"));
             if (logCount(w, QStringLiteral("[where] scm.init ")) > 0 && !lastLogLine(w, QStringLiteral("scm.init")).contains("[gone]"))
                 return QStringLiteral("the page still offers to start git over the repository");
             return unless(gitIn(w.project, {"log", "-1", "--format=%s"}) == QStringLiteral("first\n"), "the repository lost its commit");
         }},
        {"scm-page-names-a-project-folder-that-is-gone-and-offers-no-git-start",
         projectFiles({{"a.txt", "a\n"}}),
         treeArguments({"where:scm.init", "where:scm.rootMissing.title"}),
         [](const Work& w) { return unless(boardFileCount(w) > 0, "no board file"); }, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+shift+b")}); !failed.isEmpty())
                 return failed;
             const std::optional<QRect> start = waitForPlace(w, QStringLiteral("scm.init"));
             if (!start)
                 return QStringLiteral("the source control page offers no button to start git");
             // The folder goes: the page says so, and the start button goes with it.
             const QString kept = w.root + QStringLiteral("/kept");
             if (!runs(QStringLiteral("cp"), {QStringLiteral("-a"), w.project, kept}) ||
                 !runs(QStringLiteral("rm"), {QStringLiteral("-rf"), w.project}))
                 return QStringLiteral("the project folder could not be copied aside and deleted");
             const QString name = QFileInfo(w.project).fileName();
             if (!becomesWithin(20, [&] {
                     return whereIs(w, QStringLiteral("scm.rootMissing.title")).has_value() &&
                            shownBy(w, QStringLiteral("scm.rootMissing.title")).value_or(QString()).contains(name) &&
                            lastLogLine(w, QStringLiteral("scm.init")).contains("[gone]");
                 }))
                 return "the page does not say the folder is gone: " + lastLogLine(w, QStringLiteral("scm.rootMissing.title")) +
                        " / " + lastLogLine(w, QStringLiteral("scm.init"));
             // A click where the button was writes nothing: no folder, no repository once the
             // folder is back (the app has handled the click before the folder's reports).
             if (!clickAt(start->center()))
                 return QStringLiteral("could not click where the button was");
             // The folder back, the page offers to start git in it again.
             if (!runs(QStringLiteral("cp"), {QStringLiteral("-a"), kept, w.project}))
                 return QStringLiteral("the project folder could not be made again");
             if (!becomesWithin(20, [&] {
                     return lastLogLine(w, QStringLiteral("scm.rootMissing.title")).contains("[gone]") &&
                            !lastLogLine(w, QStringLiteral("scm.init")).contains("[gone]") && whereIs(w, QStringLiteral("scm.init"));
                 }))
                 return "the page did not come back with the folder: " + lastLogLine(w, QStringLiteral("scm.init"));
             return unless(!QFileInfo::exists(w.project + QStringLiteral("/.git")) && !QFileInfo::exists(w.project + QStringLiteral("/kept")),
                           "the click while the folder was gone made a repository or the folder");
         }},
        {"tree-outside-files-dropped-over-xdnd-are-copied-in",
         [](const Work& w) {
             writeTreeFile(w.project + "/docs/keep.md");
             writeTreeFile(w.root + "/drop/a.txt", "a\n");
             writeTreeFile(w.root + "/drop/b.txt", "b\n");
         },
         treeArguments({"where:" + treeRow("docs"), "where:" + treeRow("docs/a.txt"), "where:navigator.conflict.keepBoth"}),
         [](const Work& w) { return unless(whereIs(w, treeRow("docs")).has_value(), "no docs row"); }, 300,
         [](const Work& w) {
             QProcess source;
             source.start(wexly::build::program("e2e_drag_source"), {w.root + "/drop/a.txt", w.root + "/drop/b.txt"});
             if (!source.waitForStarted(5000))
                 return QStringLiteral("the drag source did not start");
             const auto stop = qScopeGuard([&] {
                 source.kill();
                 source.waitForFinished(2000);
             });
             if (!becomes([] { return !visibleWindows(QStringLiteral("drag-source")).isEmpty(); }))
                 return QStringLiteral("the drag source shows no window");
             if (const QString failed = dragFromOutside(w, source, QStringLiteral("docs")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return readAll(w.project + "/docs/a.txt") == "a\n" && readAll(w.project + "/docs/b.txt") == "b\n"; }))
                 return QStringLiteral("the dropped files were not copied into docs");
             if (readAll(w.root + "/drop/a.txt") != "a\n")
                 return QStringLiteral("the outside file was touched");
             if (!becomes([&] { return rowShows(w, "docs", "open") && rowShows(w, "docs/a.txt", "selected"); }))
                 return "docs shows " + shownBy(w, treeRow("docs")).value_or("nothing") + " and a.txt " +
                        shownBy(w, treeRow("docs/a.txt")).value_or("nothing");
             // Again onto the open folder's row: the names clash.
             if (const QString failed = dragFromOutside(w, source, QStringLiteral("docs")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("navigator.conflict.keepBoth")); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return readAll(w.project + "/docs/a 2.txt") == "a\n" && readAll(w.project + "/docs/b 2.txt") == "b\n"; }),
                           QStringLiteral("keeping both did not copy a 2.txt and b 2.txt"));
         }},
        {"tree-keys-typed-while-a-file-opens-reach-it",
         [](const Work& w) {
             // Big enough that its open takes a while.
             writeTreeFile(w.project + "/a-first.txt", "x\n" + QByteArray("int padding = 0; // a line of a big file\n").repeated(300000));
             writeTreeFile(w.project + "/b.txt", "b\n");
             for (int i = 0; i < 3000; ++i)
                 writeTreeFile(w.project + QStringLiteral("/many/f%1.txt").arg(i, 4, 10, QLatin1Char('0')));
         },
         // In the editor already, where one click on a file row opens it.
         treeArguments({"editor", "openFile:b.txt", "where:" + treeRow("a-first.txt")}) + QStringList{"--trace", "editor"},
         [](const Work& w) { return unless(whereIs(w, treeRow("a-first.txt")).has_value(), "the tree shows no a-first.txt row"); }, 300,
         [](const Work& w) {
             if (const QString failed = pressKeys(w, {}); !failed.isEmpty())
                 return failed;
             const std::optional<QRect> row = waitForPlace(w, treeRow("a-first.txt"));
             if (!row)
                 return QStringLiteral("no a-first.txt row on the screen");
             const int keysBefore = logCount(w, "[trace:editor] key");
             // The keys follow the click at once, as a quick hand's do, while the file still opens.
             if (!xdotool(QStringList{QStringLiteral("mousemove")} + point(row->center()) +
                          QStringList{QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("type"), QStringLiteral("--delay"),
                                      QStringLiteral("10"), QStringLiteral("f0999")}))
                 return QStringLiteral("xdotool could not click the row and type");
             // Saved once the five typed keys reached an editor: the file's, once it is read.
             if (!becomes([&] { return logCount(w, "[trace:editor] key") - keysBefore >= 5; }))
                 return QStringLiteral("%1 of the 5 typed keys reached an editor").arg(logCount(w, "[trace:editor] key") - keysBefore);
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+s")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return projectFile(w, "a-first.txt").startsWith("f0999x\nint padding"); }),
                           "the file begins " + QString::fromUtf8(projectFile(w, "a-first.txt").left(20)).toHtmlEscaped());
         }},
        {"tree-row-of-a-name-that-is-no-utf8-opens-and-switches-by-click",
         [](const Work& w) {
             writeTreeFile(w.project + "/a.txt", "a\n");
             writeTreeFile(w.project + "/c.txt", "c\n");
             // Between them in the tree: a name whose bytes are no UTF-8.
             if (FILE* file = std::fopen((QFile::encodeName(w.project) + "/b\xff.txt").constData(), "wb")) {
                 std::fputs("odd\n", file);
                 std::fclose(file);
             }
         },
         treeArguments({"editor", "where:" + treeRow("a.txt"), "where:" + treeRow("c.txt")}),
         [](const Work& w) { return unless(whereIs(w, treeRow("c.txt")).has_value(), "the tree shows no c.txt row"); }, 300,
         [](const Work& w) {
             // The run's folder is removed by names Qt reads as UTF-8: the odd one goes here.
             const auto removeOdd = qScopeGuard([&] { ::unlink((QFile::encodeName(w.project) + "/b\xff.txt").constData()); });
             const auto oddBytes = [&] {
                 QByteArray bytes;
                 if (FILE* file = std::fopen((QFile::encodeName(w.project) + "/b\xff.txt").constData(), "rb")) {
                     char buffer[64];
                     bytes = QByteArray(buffer, qsizetype(std::fread(buffer, 1, sizeof buffer, file)));
                     std::fclose(file);
                 }
                 return bytes;
             };
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             const std::optional<QRect> a = waitForPlace(w, treeRow("a.txt")), c = waitForPlace(w, treeRow("c.txt"));
             if (!a || !c)
                 return QStringLiteral("the a.txt and c.txt rows never held still");
             const QPoint odd = (a->center() + c->center()) / 2;
             // One click opens it and the keys land in it; a click on a.txt, then a double
             // click on it, come back to its tab.
             if (!clickWith(odd))
                 return QStringLiteral("xdotool could not click the odd row");
             if (const QString failed = pressKeys(w, {QStringLiteral("Z"), QStringLiteral("ctrl+s")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return oddBytes() == "Zodd\n"; }))
                 return "a click on the odd row did not open it: it holds " + QString::fromUtf8(oddBytes()).toHtmlEscaped();
             if (!clickWith(a->center()))
                 return QStringLiteral("xdotool could not click a.txt");
             if (!xdotool(QStringList{QStringLiteral("mousemove")} + point(odd) +
                          QStringList{QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")}))
                 return QStringLiteral("xdotool could not double-click the odd row");
             (void)inputHandledIn(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("Y"), QStringLiteral("ctrl+s")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return oddBytes() == "ZYodd\n"; }))
                 return "a double click on the odd row did not switch back to it: it holds " +
                        QString::fromUtf8(oddBytes()).toHtmlEscaped() + ", a.txt " + QString::fromUtf8(readAll(w.project + "/a.txt"));
             return unless(readAll(w.project + "/a.txt") == "a\n", "a.txt took keys meant for the odd file");
         }},
        {"tree-create-file-from-the-row-menu",
         [](const Work& w) { QDir().mkpath(w.project + "/docs"); },
         treeArguments({"where:" + treeRow("docs"), "where:新しいファイル", "where:" + treeRow("docs/report.md")}),
         [](const Work& w) { return unless(whereIs(w, treeRow("docs")).has_value(), "the tree shows no docs row"); }, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (const QString failed = clickRow(w, "docs", 3); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("新しいファイル")); !failed.isEmpty())
                 return failed;
             if (const QString failed = typeIntoFocus("report.md"); !failed.isEmpty())
                 return failed;
             xdotool({QStringLiteral("key"), QStringLiteral("Return")});
             if (!becomes([&] { return QFileInfo(w.project + "/docs/report.md").isFile(); }))
                 return QStringLiteral("no docs/report.md on disk");
             return unless(becomes([&] { return rowShows(w, "docs/report.md", "selected") && rowShows(w, "docs/report.md", "tab"); }),
                           "the new row shows " + shownBy(w, treeRow("docs/report.md")).value_or("nothing") +
                               ", not selected with its tab");
         }},
        {"tree-rename-inline-then-press-another-row",
         [](const Work& w) {
             writeTreeFile(w.project + "/docs/other.md");
             writeTreeFile(w.project + "/docs/report.md", "kept\n");
         },
         treeArguments({"expand:docs", "where:" + treeRow("docs/report.md"), "where:" + treeRow("docs/other.md"),
                        "where:名前を変更"}),
         [](const Work& w) { return unless(whereIs(w, treeRow("docs/report.md")).has_value(), "no report.md row"); }, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (const QString failed = clickRow(w, "docs/report.md", 3); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("名前を変更")); !failed.isEmpty())
                 return failed;
             xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
             if (const QString failed = typeIntoFocus("notes.md"); !failed.isEmpty())
                 return failed;
             // The other row, where it was before the rename moved it.
             if (const QString failed = clickRow(w, "docs/other.md"); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return readAll(w.project + "/docs/notes.md") == "kept\n"; }))
                 return QStringLiteral("docs/report.md was not renamed to notes.md");
             if (QFileInfo::exists(w.project + "/docs/report.md"))
                 return QStringLiteral("docs/report.md is still there");
             return unless(becomes([&] { return rowShows(w, "docs/other.md", "selected"); }),
                           "the pressed row shows " + shownBy(w, treeRow("docs/other.md")).value_or("nothing"));
         }},
        {"tree-drag-springs-a-folder-open-and-moves-the-file",
         [](const Work& w) {
             writeTreeFile(w.project + "/a.md", "moved\n");
             writeTreeFile(w.project + "/docs/sub/keep.txt");
         },
         treeArguments({"openFile:a.md", "where:" + treeRow("a.md"), "where:" + treeRow("docs"),
                        "where:" + treeRow("docs/sub"), "where:" + treeRow("docs/sub/a.md")}),
         [](const Work& w) { return unless(whereIs(w, treeRow("a.md")).has_value(), "no a.md row"); }, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // The rows can still move down together as the window settles (a row shown above
             // them); a press at a place they left would drag the folder instead.
             std::optional<QRect> file;
             std::optional<QRect> docs;
             if (!becomes([&] {
                     const std::optional<QRect> fileBefore = waitForPlace(w, treeRow("a.md"));
                     const std::optional<QRect> docsBefore = waitForPlace(w, treeRow("docs"));
                     QThread::msleep(700);
                     file = whereIs(w, treeRow("a.md"));
                     docs = whereIs(w, treeRow("docs"));
                     return file && docs && fileBefore == file && docsBefore == docs;
                 }))
                 return QStringLiteral("the rows are not on the screen or never hold still");
             xdotool({QStringLiteral("mousemove"), QString::number(file->center().x()), QString::number(file->center().y())});
             xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
             glideTo(file->center(), docs->center());
             // Held over the closed folder: it opens after 0.7 s. A fixed wait: what is checked is
             // that nothing opens sooner, and no event marks a moment before the spring's.
             QThread::msleep(300);
             const bool openEarly = rowShows(w, "docs", "open");
             const bool opened = becomes([&] { return rowShows(w, "docs", "open"); });
             const std::optional<QRect> sub = opened ? waitForPlace(w, treeRow("docs/sub")) : std::nullopt;
             if (sub)
                 glideTo(docs->center(), sub->center());
             QThread::msleep(200);
             xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
             if (openEarly)
                 return QStringLiteral("docs opened before 0.7 s");
             if (!opened || !sub)
                 return QStringLiteral("docs did not spring open under the held drag");
             if (!becomes([&] { return readAll(w.project + "/docs/sub/a.md") == "moved\n"; }))
                 return QStringLiteral("a.md was not moved into docs/sub");
             if (QFileInfo::exists(w.project + "/a.md"))
                 return QStringLiteral("a.md is still at the root");
             return unless(becomes([&] { return rowShows(w, "docs/sub/a.md", "tab"); }),
                           "the open tab did not follow the move: the row shows " +
                               shownBy(w, treeRow("docs/sub/a.md")).value_or("nothing"));
         }},
        {"tree-trash-from-the-row-menu",
         [](const Work& w) { writeTreeFile(w.project + "/docs/gone.md", "bye\n"); },
         treeArguments({"expand:docs", "where:" + treeRow("docs/gone.md"), "where:ゴミ箱に入れる",
                        "where:navigator.trash.confirm"}),
         [](const Work& w) { return unless(whereIs(w, treeRow("docs/gone.md")).has_value(), "no gone.md row"); }, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (const QString failed = clickRow(w, "docs/gone.md"); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickRow(w, "docs/gone.md", 3); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("ゴミ箱に入れる")); !failed.isEmpty())
                 return failed;
             if (QFileInfo::exists(w.project + "/docs/gone.md") == false)
                 return QStringLiteral("the file went before the question was answered");
             if (const QString failed = clickPlace(w, QStringLiteral("navigator.trash.confirm")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return !QFileInfo::exists(w.project + "/docs/gone.md"); }))
                 return QStringLiteral("docs/gone.md is still in the project");
             const std::optional<QString> listed = outputOf(QStringLiteral("gio"), {QStringLiteral("list"), QStringLiteral("trash://")});
             const bool inTrash = readAll(w.root + "/data/Trash/files/gone.md") == "bye\n";
             if (!inTrash)
                 return "gone.md is not in the test home's trash; gio lists " + listed.value_or("nothing");
             return unless(!rowShows(w, "docs", "selected"), "the folder took the selection");
         }},
        {"tree-copy-and-paste-files-through-the-clipboard",
         [](const Work& w) {
             writeTreeFile(w.project + "/docs/a.md", "a\n");
             QDir().mkpath(w.project + "/in");
             writeTreeFile(w.root + "/outside.txt", "outside\n");
         },
         treeArguments({"expand:docs", "where:" + treeRow("docs/a.md"), "where:" + treeRow("in")}),
         [](const Work& w) { return unless(whereIs(w, treeRow("docs/a.md")).has_value(), "no a.md row"); }, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (const QString failed = clickRow(w, "docs/a.md"); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+c")}); !failed.isEmpty())
                 return failed;
             const QString url = QUrl::fromLocalFile(w.project + "/docs/a.md").toString();
             if (!becomes([&] { return clipboardOf(QStringLiteral("text/uri-list")).value_or(QString()).trimmed() == url; }))
                 return "the clipboard holds " + clipboardOf(QStringLiteral("text/uri-list")).value_or("nothing") + ", not " + url;
             QProcess put;
             put.start(QStringLiteral("xclip"), {QStringLiteral("-i"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                 QStringLiteral("-t"), QStringLiteral("text/uri-list")});
             put.write(QUrl::fromLocalFile(w.root + "/outside.txt").toString().toUtf8() + "\r\n");
             put.closeWriteChannel();
             if (!put.waitForFinished(10000))
                 return QStringLiteral("xclip did not take the outside file");
             if (const QString failed = clickRow(w, "in"); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+v")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return readAll(w.project + "/in/outside.txt") == "outside\n"; }),
                           "the outside file was not pasted into the folder");
         }},
        {"lsp-c-file-reaches-clangd-and-shows-its-error", cProject("int main(void)\n{\n    return missing;\n}\n"),
         {"--project", "{project}", "--script",
          "editor,openFile:src/main.c,lspStatus,lspProbe:1-5,where:languageStatusText,where:languageStatusErrors"},
         [](const Work& w) {
             if (logCount(w, "\"addon.clangd.clangd\": ready(\"clangd") == 0)
                 return QStringLiteral("the status lines never showed clangd ready");
             if (logCount(w, "main.c: 1件 L3 Use of undeclared identifier 'missing'") == 0)
                 return QStringLiteral("the status lines never showed the undeclared identifier on line 3");
             return unless(logCount(w, "[lsp-probe] 記号 1: [\"main(function)\"]") == 1,
                           "clangd never answered the symbols of main.c");
         },
         0,
         [](const Work& w) {
             if (const QString failed = chipShows(w, QStringLiteral("clangd")); !failed.isEmpty())
                 return failed;
             return unless(becomesWithin(20, [&] { return shownBy(w, "languageStatusErrors") == QStringLiteral("1"); }),
                           "the status chip never showed one error");
         }},
        {"lsp-typed-error-shows-in-the-chip-and-saves", cProject("int main(void)\n{\n    return 0;\n}\n"),
         {"--project", "{project}", "--script",
          "editor,openFile:src/main.c,where:editor.text,where:languageStatusText,where:languageStatusErrors"},
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed src/main.c"); },
         300,
         [](const Work& w) {
             if (const QString failed = chipShows(w, QStringLiteral("clangd")); !failed.isEmpty())
                 return failed;
             if (shownBy(w, "languageStatusErrors"))
                 return QStringLiteral("the chip counted errors before anything was typed");
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, keysOf(QStringLiteral("zz "))); !failed.isEmpty())
                 return failed;
             if (!becomesWithin(30, [&] { return shownBy(w, "languageStatusErrors").value_or("0").toInt() >= 1; }))
                 return QStringLiteral("the typed error never reached the chip");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+s")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return projectFile(w, "src/main.c") == "zz int main(void)\n{\n    return 0;\n}\n"; }),
                           "Ctrl+S did not write the typed text: " + QString::fromUtf8(projectFile(w, "src/main.c")));
         }},
        {"search-typed-query-lists-files-and-return-opens-the-match",
         projectFiles({{"src/calc.py", "def total(xs):\n    return compute(xs)\n"},
                       {"lib/util.py", "x = 1\nresult = compute(2)\n"},
                       {"notes.txt", "nothing here\n"}}),
         treeArguments({"where:" + treeRow("src"), "where:navigator.search.field", "where:navigator.search.status",
                        "where:editor.text"}),
         [](const Work& w) { return unless(whereIs(w, treeRow("src")).has_value(), "the tree shows no src row"); }, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // Ctrl+Shift+F shows the search page with its field focused: the typed query goes there.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+shift+f")}); !failed.isEmpty())
                 return failed;
             if (!waitForPlace(w, QStringLiteral("navigator.search.field")))
                 return QStringLiteral("Ctrl+Shift+F showed no search field");
             if (const QString failed = typeIntoFocus(QStringLiteral("compute")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownBy(w, QStringLiteral("navigator.search.field")) == u"compute"; }))
                 return "the search field shows " + shownBy(w, QStringLiteral("navigator.search.field")).value_or("nothing");
             if (!becomes([&] { return shownBy(w, QStringLiteral("navigator.search.status")) == u"2 件 / 2 ファイル"; }))
                 return "the status reads " + shownBy(w, QStringLiteral("navigator.search.status")).value_or("nothing") +
                        ", not 2 件 / 2 ファイル";
             // Down into the list (lib/util.py's match), past src/calc.py's file row to its match.
             if (const QString failed = pressKeys(w, {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                                                      QStringLiteral("Return")});
                 !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return whereIs(w, QStringLiteral("editor.text")).has_value(); }))
                 return QStringLiteral("Return on the match opened no editor");
             // The editor holds the matched span selected: typing replaces it on its line.
             (void)inputHandledIn(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("s"), QStringLiteral("u"), QStringLiteral("m"),
                                                      QStringLiteral("ctrl+s")});
                 !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return projectFile(w, "src/calc.py") == "def total(xs):\n    return sum(xs)\n"; }))
                 return "the editor did not take the match's span: src/calc.py is " +
                        QString::fromUtf8(projectFile(w, "src/calc.py"));
             return unless(projectFile(w, "lib/util.py") == "x = 1\nresult = compute(2)\n", "lib/util.py changed");
         }},
        {"editor-typing-shows-the-keyword-colour-and-saves", projectFiles({{"src/app.py", "x = 1\n"}}),
         {"--project", "{project}", "--script", "editor,openFile:src/app.py,where:editor.text"},
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed src/app.py"); },
         300,
         [](const Work& w) {
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             const QRect text = *whereIs(w, QStringLiteral("editor.text"));
             // The first line, from the margin to a few characters in.
             const QRect typedPlace(text.x(), text.y(), 160, 26);
             if (pixelsNear(typedPlace, keywordColours()) > 0)
                 return QStringLiteral("the first line shows the keyword colour before anything was typed");
             if (const QString failed = pressKeys(w, keysOf(QStringLiteral("def f(): "))); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return pixelsNear(typedPlace, keywordColours()) >= 5; }))
                 return QStringLiteral("the typed def shows no keyword colour");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+s")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return projectFile(w, "src/app.py") == "def f(): x = 1\n"; }),
                           "Ctrl+S did not write the typed text: " + QString::fromUtf8(projectFile(w, "src/app.py")));
         },
         {}, {}, false, false, {}, {}, quitByKeys},
        {"editor-takes-its-keys-before-the-menus", projectFiles({{"src/app.py", "x = 1\n"}}),
         {"--project", "{project}", "--script", "editor,openFile:src/app.py,where:editor.text,where:editor.empty,where:qt_msgbox_label"},
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed src/app.py"); },
         300,
         [](const Work& w) {
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             // Ctrl+Z undoes the typing in the editor, not on the board; Ctrl+A selects the text.
             QStringList keys = keysOf(QStringLiteral("abc"));
             keys << QStringLiteral("ctrl+z") << QStringLiteral("q") << QStringLiteral("ctrl+s");
             if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return projectFile(w, "src/app.py") == "qx = 1\n"; }))
                 return "Ctrl+Z did not undo the typing in the editor: " + QString::fromUtf8(projectFile(w, "src/app.py"));
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+a"), QStringLiteral("z"), QStringLiteral("ctrl+s")});
                 !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return projectFile(w, "src/app.py") == "z"; }))
                 return "Ctrl+A did not select the editor's text: " + QString::fromUtf8(projectFile(w, "src/app.py"));
             // Ctrl+W closes the tab and leaves the window with the empty editor.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+w")}); !failed.isEmpty())
                 return failed;
             return unless(becomesWithin(30, [&] { return whereIs(w, "editor.empty").has_value(); }),
                           "Ctrl+W did not close the tab into the empty editor; asked: " +
                               shownBy(w, "qt_msgbox_label").value_or("nothing"));
         }},
        {"editor-tabs-keep-caret-and-scroll",
         [](const Work& w) {
             QByteArray lines;
             for (int i = 1; i <= 300; ++i)
                 lines += "line " + QByteArray::number(i) + '\n';
             projectFiles({{"a.py", lines}, {"b.py", "b\n"}})(w);
         },
         {"--project", "{project}", "--script",
          "editor,openFile:a.py,openFile:b.py,where:editor.text,where:editor.tab.a.py,where:editor.tab.b.py"},
         [](const Work& w) {
             return unless(whereIs(w, "editor.text") && whereIs(w, "editor.tab.a.py") && whereIs(w, "editor.tab.b.py"),
                           "the two tabs never showed");
         },
         300,
         [](const Work& w) {
             if (const QString failed = clickTab(w, QStringLiteral("a.py")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+End"), QStringLiteral("Z")}); !failed.isEmpty())
                 return failed;
             const QRect text = *whereIs(w, QStringLiteral("editor.text"));
             // The scroll to the end drawn: the text holds still.
             const QImage before = bandAtRest(text);
             if (const QString failed = clickTab(w, QStringLiteral("b.py")); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("Y"), QStringLiteral("ctrl+s")}); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickTab(w, QStringLiteral("a.py")); !failed.isEmpty())
                 return failed;
             // a.py shown again and drawn: the text holds still. The caret blinks; a scroll back
             // to the top changes most of the text.
             const int changed = differingPixels(before, bandAtRest(text));
             if (changed > before.width() * before.height() / 50)
                 return QStringLiteral("a.py came back scrolled elsewhere: %1 pixels differ").arg(changed);
             if (const QString failed = pressKeys(w, {QStringLiteral("W"), QStringLiteral("ctrl+s")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return projectFile(w, "a.py").endsWith("line 300\nZW"); }))
                 return "a.py lost its caret across the switch: " + QString::fromUtf8(projectFile(w, "a.py").right(30));
             return unless(projectFile(w, "b.py") == "Yb\n", "b.py did not take its key: " + QString::fromUtf8(projectFile(w, "b.py")));
         }},
        {"editor-tab-dropped-on-another-lands-before-it", projectFiles({{"a.py", "a\n"}, {"b.py", "b\n"}, {"c.py", "c\n"}}),
         {"--project", "{project}", "--script",
          "editor,openFile:a.py,openFile:b.py,openFile:c.py,where:editor.tab.a.py,where:editor.tab.c.py"},
         [](const Work& w) {
             return unless(whereIs(w, "editor.tab.a.py") && whereIs(w, "editor.tab.c.py"), "the tabs never showed");
         },
         300,
         [](const Work& w) {
             const QRect a = *waitForPlace(w, QStringLiteral("editor.tab.a.py"));
             const QRect c = *waitForPlace(w, QStringLiteral("editor.tab.c.py"));
             if (!pressAndCarry(c.center(), a.center() + QPoint(4, 0)) || !releaseButton())
                 return QStringLiteral("xdotool could not drag the tab");
             return unless(becomes([&] {
                               const std::optional<QRect> na = whereIs(w, "editor.tab.a.py"), nc = whereIs(w, "editor.tab.c.py");
                               return na && nc && nc->x() < na->x();
                           }),
                           "the dragged tab did not land before the one it was dropped on");
         }},
        {"editor-input-method-composes-japanese", projectFiles({{"src/app.py", "x = 1\n"}}),
         {"--project", "{project}", "--script", "editor,openFile:src/app.py,where:editor.text,watchCommands", "--trace", "editor"},
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed src/app.py"); },
         300,
         [](const Work& w) {
             // Its Ctrl+Home handled (pressKeys pings after it): the count starts after the click's keys.
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             const int routedBefore = logCount(w, "[trace:editor] key");
             if (!inputMethodOn())
                 return QStringLiteral("the input method never came on for the focused text");
             QStringList keys = typing(QStringLiteral("nihongo"));
             keys << QStringLiteral("space") << QStringLiteral("Return");
             if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
                 return failed;
             // The composition ends with Return's commit: the editor's text begins with it.
             if (!becomes([&] { return commandFields(w).value("text").startsWith(QStringLiteral("日本語")); }))
                 return "the editor never showed the converted text: " + commandFields(w).value("text");
             (void)inputHandledIn(w);
             const int routedDuring = logCount(w, "[trace:editor] key") - routedBefore;
             if (!inputMethodOff())
                 return QStringLiteral("the input method did not turn off");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+s")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return projectFile(w, "src/app.py") == QByteArray("日本語x = 1\n"); }))
                 return "the converted text did not reach the file: " + QString::fromUtf8(projectFile(w, "src/app.py"));
             return unless(routedDuring == 0, QStringLiteral("%1 keys reached the routing while composing").arg(routedDuring));
         },
         {}, {}, true},
        {"editor-unreadable-file-stays-unchanged", projectFiles({{"blob.txt", QByteArray("\xff\xfe\x00\x41 bytes\x80\n", 11)}}),
         {"--project", "{project}", "--script", "editor,openFile:blob.txt,where:editor.text,where:editor.notice"},
         [](const Work& w) {
             return unless(shownBy(w, "editor.notice") == QStringLiteral("テキストのファイルではないため、表示も編集もできません"),
                           "the editor never showed the notice of a file that is no text");
         },
         300,
         [](const Work& w) {
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             QStringList keys = keysOf(QStringLiteral("abc"));
             keys << QStringLiteral("ctrl+s");
             if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
                 return failed;
             QThread::msleep(1000);
             return unless(projectFile(w, "blob.txt") == QByteArray("\xff\xfe\x00\x41 bytes\x80\n", 11),
                           "the file that is no text was written");
         }},
        {"editor-reason-a-file-is-not-shown-stays-with-its-tab",
         [](const Work& w) {
             projectFiles({{"a.txt", "a\n"},
                           {"legacy.txt", QByteArray("\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67\n")},
                           {"huge.log", "a line\n"}})(w);
             QFile(w.project + "/huge.log").resize((qint64(64) << 20) + 1);
         },
         {"--project", "{project}", "--script",
          "editor,openFile:a.txt,openFile:huge.log,openFile:legacy.txt,where:editor.notice,where:editor.tab.a.txt,"
          "where:editor.tab.huge.log,where:editor.tab.legacy.txt"},
         [](const Work& w) {
             return unless(whereIs(w, "editor.tab.a.txt") && whereIs(w, "editor.tab.huge.log") && whereIs(w, "editor.tab.legacy.txt"),
                           "the three tabs never showed");
         },
         300,
         [](const Work& w) {
             const QString tooLarge = QStringLiteral("64 MB より大きいファイルのため、開いていません");
             const QString notUtf8 = QStringLiteral("UTF-8 のテキストとして読めないため、編集できません");
             const auto says = [&](const QString& text) { return shownBy(w, "editor.notice") == text; };
             if (!becomes([&] { return says(notUtf8); }))
                 return "the file of no UTF-8 said " + shownBy(w, "editor.notice").value_or("nothing");
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // Each tab, shown again by a click, says its own reason; a text file says none.
             for (int round = 0; round < 2; ++round) {
                 if (const QString failed = clickPlace(w, "editor.tab.huge.log"); !failed.isEmpty())
                     return failed;
                 if (!becomes([&] { return says(tooLarge); }))
                     return QStringLiteral("round %1: the big file's tab said %2").arg(round).arg(shownBy(w, "editor.notice").value_or("nothing"));
                 if (const QString failed = clickPlace(w, "editor.tab.a.txt"); !failed.isEmpty())
                     return failed;
                 if (!becomes([&] { return lastLogLine(w, "editor.notice").endsWith("[gone] editor.notice"); }))
                     return "the text file's tab still says " + shownBy(w, "editor.notice").value_or("nothing");
                 if (const QString failed = clickPlace(w, "editor.tab.legacy.txt"); !failed.isEmpty())
                     return failed;
                 if (!becomes([&] { return says(notUtf8); }))
                     return QStringLiteral("round %1: the file of no UTF-8 said %2").arg(round).arg(shownBy(w, "editor.notice").value_or("nothing"));
             }
             return QString();
         }},
        {"editor-steps-type-save-click-and-close", projectFiles({{"src/app.py", "first\n"}, {"b.py", "b\n"}}),
         {"--project", "{project}", "--script",
          "editor,openFile:b.py,openFile:src/app.py,typeCode,pressReturnAt:0,clickTabs,saveLater:4,closeActiveLater:7,"
          "saveLater:8"},
         [](const Work& w) {
             return unless(logCount(w, "[typeCode] 3 秒後のフォーカス=") == 1 && logCount(w, "[save] ") == 2,
                           "the editor steps did not write all their lines");
         },
         0, {},
         [](const Work& w) {
             const QStringList wanted{
                 "[typeCode] 入れた。未保存=[\"src/app.py\"]",
                 "[typeCode] 1.5 秒後のディスクの先頭行=first 未保存=[\"src/app.py\"]",
                 "[return] 本文=\"\\n// typed\\nfirst\\n\" カーソル=1",
                 "[tabs] b.py x=",
                 "[tabs] app.py x=",
                 "[save] ⌘S 後のディスクの先頭行=// typed 未保存=[]",
                 "[save] ⌘S 後のディスクの先頭行=b 未保存=[]",
             };
             for (const QString& line : wanted)
                 if (logCount(w, line) != 1)
                     return "no trace line " + line;
             if (logCount(w, " OK hit=") != 2)
                 return QStringLiteral("a click on a tab did not activate it");
             return unless(projectFile(w, "src/app.py") == "\n// typed\nfirst\n", "the typed text was not saved");
         }},
        {"snapshot-whole-png", {},
         {"--project", "{project}", "--snapshot", "{work}/shot.png", "--snapshot-delay", "0"},
         [](const Work& w) { return unless(wholePNG(w.root + "/shot.png"), "no whole PNG at shot.png"); }},
        {"empty-folder-first-board", {},
         {"--project", "{project}"},
         [](const Work& w) {
             return unless(boardFileHolds(w, {QStringLiteral("はじめてのボード")}), "no board file named はじめてのボード");
         }},
        // Only the whole argument asks for fresh stores: one that merely contains it opens the
        // project and leaves both stores in place.
        {"an-argument-that-merely-contains-fresh-layout-removes-nothing",
         [](const Work& w) {
             for (const char* store : {"tsry-dev-backups", "tsry-dev-local"}) {
                 QDir().mkpath(w.runtime + '/' + QLatin1String(store));
                 QFile keep(w.runtime + '/' + QLatin1String(store) + QStringLiteral("/keep"));
                 if (keep.open(QIODevice::WriteOnly))
                     keep.write("kept\n");
             }
         },
         {"--project", "{project}", "-fresh-layout"},
         [](const Work& w) {
             if (!boardFileHolds(w, {QStringLiteral("はじめてのボード")}))
                 return QStringLiteral("the project opened no first board");
             for (const char* store : {"tsry-dev-backups", "tsry-dev-local"})
                 if (readAll(w.runtime + '/' + QLatin1String(store) + QStringLiteral("/keep")) != "kept\n")
                     return "-fresh-layout removed " + QLatin1String(store);
             return QString();
         }},
        {"demo-seed-reaches-board-file", {},
         {"--project", "{project}", "--demo-seed"},
         [](const Work& w) {
             return unless(boardFileHolds(w, {QStringLiteral("家族や恋人と、気になる場所を一つの地図に重ねたい"),
                                              QStringLiteral("写真を後から一緒に見返したい")}),
                           "the demo notes are not in a board file");
         }},
        {"demo-seed-then-clear-board", {},
         {"--project", "{project}", "--demo-seed", "--script", "clearBoard,watchWindows", "--trace", "harness"},
         [](const Work& w) {
             // The windows lines show that the script ran after the seed.
             return unless(logCount(w, "[windows] ") >= 1
                               && boardFileHolds(w, {QStringLiteral("はじめてのボード"), QStringLiteral("\"nodes\": []")}),
                           "the cleared board is not on disk");
         },
         300},
        {"watch-windows-lines", {},
         {"--project", "{project}", "--script", "watchWindows"},
         [](const Work& w) {
             const QString name = QFileInfo(w.project).fileName();
             return unless(logCount(w, "[windows] [") == 6 && logCount(w, '"' + name + ":true\"") == 6,
                           "six [windows] lines with the visible project window");
         }},
        {"watch-windows-match-x-windows", {},
         {"--project", "{project}", "--script", "watchWindows"},
         [](const Work& w) { return unless(logCount(w, "[windows] [") >= 1, "no [windows] line"); },
         0,
         [](const Work& w) {
             // Every visible window the application lists is a mapped window of the X server.
             QProcess tree;
             tree.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
             if (!tree.waitForFinished(10000) || tree.exitCode() != 0)
                 return QStringLiteral("xwininfo failed");
             const QString windows = QString::fromUtf8(tree.readAllStandardOutput());
             const QString line = QString::fromUtf8(readAll(w.logPath())).section(QStringLiteral("[windows] "), -1);
             const QString name = QFileInfo(w.project).fileName();
             if (!line.contains('"' + name + ":true\""))
                 return QStringLiteral("the project window is not listed visible");
             return unless(windows.contains('"' + name + '"'), "xwininfo shows no window titled " + name);
         }},
        // No step says it cannot act; `dirty` puts the dirty dot in place of the active tab's
        // close button, which is never shown through the run.
        {"no-step-does-nothing", [](const Work& w) { writeTreeFile(w.project + "/README.md", "# readme\n"); },
         {"--project", "{project}", "--script",
          "openFile:README.md,dirty,noSuchStep,board,dirty:x,editor,where:editor.tab.README.md,where:editor.tabClose",
          "--trace", "harness"},
         [](const Work& w) {
             return unless(logCount(w, "[where] editor.tab.README.md ") >= 1 && logCount(w, "[trace:harness]") == 0
                               && logCount(w, "noSuchStep") == 0,
                           "the tab never showed, or a step said it cannot act");
         },
         1000, {},
         [](const Work& w) {
             return unless(logCount(w, "[where] editor.tabClose ") == 0, "the dirty tab showed its close button");
         }},
        {"tour-probe-opens-launcher", {},
         {"--project", "{project}", "--script", "tourProbe:launcher,where:tour.pick.board,where:board.tour"},
         [](const Work& w) {
             // The launcher opens a second after the step, below the board's tour button.
             const std::optional<QRect> pick = waitForPlace(w, QStringLiteral("tour.pick.board"));
             const std::optional<QRect> button = whereIs(w, QStringLiteral("board.tour"));
             return unless(pick && !pick->isEmpty() && button && !button->isEmpty(),
                           "the tour launcher's board choice never showed");
         }},
        {"agent-probe-places-three-notes", {},
         {"--project", "{project}", "--script", "agentProbe"},
         agentNotesMissing},
        {"text-typing-probe-then-keys", {},
         {"--project", "{project}", "--script", "closePanels,textTyping:hello"},
         // The probe typed into the editor it left open.
         [](const Work& w) {
             return unless(logCount(w, "[text] 編集中 preview=") == 1 && logCount(w, "入力欄が見つからない") == 0,
                           "the text probe typed into no editor");
         },
         300,
         [](const Work& w) {
             if (const QString failed = pressKeys(w, typing(QStringLiteral(" world")) << QStringLiteral("Escape"));
                 !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return boardFileHolds(w, {QStringLiteral("\"hello world\"")}); }),
                           "the board file does not hold \"hello world\"");
         }},
        {"update-probe-board-file", {},
         {"--project", "{project}", "--script", "updateProbe"},
         [](const Work& w) {
             return unless(boardFileHolds(w, {QStringLiteral(R"({"name":"新しい版のボード","formatVersion":9})")}),
                           "no board file of the newer format");
         }},
        {"window-frame-and-snapshot", {},
         {"--project", "{project}", "--window-frame", "10,20,1000,700", "--snapshot", "{work}/shot.png",
          "--snapshot-delay", "0.2"},
         [](const Work& w) {
             // The frame holds the window manager's border (offscreen: 2 points a side), the picture the content.
             const QSize size = pngSize(w.root + "/shot.png");
             return unless(wholePNG(w.root + "/shot.png") && size.width() > 980 && size.width() <= 1000
                               && size.height() > 680 && size.height() <= 700,
                           "no whole PNG of the 1000×700 frame's content at shot.png");
         }},
        {"log-menus-lines", {},
         {"--project", "{project}", "--script", "logMenus"},
         [](const Work& w) {
             const QString log = QString::fromUtf8(readAll(w.logPath()));
             return unless(logCount(w, "[menu] ") == 7
                               && log.contains(QStringLiteral("[menu] Wexly: アップデートを確認…() 設定…(⌘,) — Wexly を終了(⌘q)\n"))
                               && log.contains(QStringLiteral("[menu] 編集: 取り消す(⌘z) やり直す(⌘⇧z) — カット(⌘x) コピー(⌘c) ペースト(⌘v) すべて選択(⌘a) — "))
                               && log.contains(QStringLiteral("[menu] ボード: 付箋を置く(⌘⇧n) テキストを置く() フレームを置く() データベースを置く() — つなぐ(⌘l) "))
                               && log.contains(QStringLiteral(" 新しいボード(⌘⌥n)\n")),
                           "seven [menu] lines with the application, edit and board items");
         }},
        {"sigterm-soon-after-demo-seed", {},
         {"--project", "{project}", "--demo-seed"},
         // The project has loaded (its first board is on disk); the seeded notes may not be yet.
         [](const Work& w) { return unless(boardFileHolds(w, {QStringLiteral("はじめてのボード")}), "no board file"); },
         200, {},
         [](const Work& w) {
             return unless(boardFileHolds(w, {QStringLiteral("家族や恋人と、気になる場所を一つの地図に重ねたい")}),
                           "the seeded notes were lost at SIGTERM");
         }},
        {"keys-place-note-then-undo", {},
         {"--project", "{project}"},
         [](const Work& w) { return unless(emptyBoardOnDisk(w), "no empty first board on disk"); },
         300,
         [](const Work& w) {
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+shift+n")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return noteOnDisk(w); }))
                 return QStringLiteral("Ctrl+Shift+N put no note into the board file");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+z")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return emptyBoardOnDisk(w); }), "Ctrl+Z did not take the note out of the board file");
         }},
        {"keys-note-typing-saved-while-editing", {},
         {"--project", "{project}", "--script", "where:canvas"},
         [](const Work& w) { return unless(emptyBoardOnDisk(w) && whereIs(w, "canvas"), "no empty first board on disk"); },
         300,
         [](const Work& w) {
             if (const QString failed = placeWithTool(w, QStringLiteral("n")); !failed.isEmpty())
                 return failed;
             (void)inputHandledIn(w);
             if (const QString failed = pressKeys(w, typing(QStringLiteral("hello"))); !failed.isEmpty())
                 return failed;
             // Saved by the pause in typing, while the edit goes on: the next letters join it.
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("\"hello\"")}); }))
                 return QStringLiteral("the typed note text did not reach the board file while editing");
             if (const QString failed = pressKeys(w, typing(QStringLiteral(" world")) << QStringLiteral("Escape"));
                 !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return boardFileHolds(w, {QStringLiteral("\"hello world\"")}); }),
                           "the edit did not go on after the save");
         }},
        {"keys-typed-text-kept-by-closing-the-window-and-quitting-at-once", {},
         {"--project", "{project}", "--script", "where:canvas"},
         [](const Work& w) { return unless(emptyBoardOnDisk(w) && whereIs(w, "canvas"), "no empty first board on disk"); },
         300,
         [](const Work& w) {
             const QStringList arguments{"--project", "{project}", "--script", "where:canvas"};
             // Typed, then the window closes or the application quits a moment later, well
             // before the pause in typing would have saved it.
             struct Way {
                 const char* tool;
                 const char* word;
                 const char* chord;
                 QPoint offset;
             };
             const Way ways[] = {{"t", "closedtext", "ctrl+w", {}}, {"n", "quitnote", "ctrl+q", {0, -220}}};
             for (const Way& way : ways) {
                 const int shown = logCount(w, QStringLiteral("[where] canvas "));
                 if (const QString failed = placeWithTool(w, QLatin1String(way.tool), way.offset); !failed.isEmpty())
                     return failed;
                 (void)inputHandledIn(w);
                 if (const QString failed = pressKeys(w, typing(QLatin1String(way.word)) << QLatin1String(way.chord));
                     !failed.isEmpty())
                     return failed;
                 const QString saved = QStringLiteral("\"%1\"").arg(QLatin1String(way.word));
                 if (QLatin1String(way.chord) == QLatin1String("ctrl+q")) {
                     if (!w.app->waitFor(15000) || !w.app->endedWithZero())
                         return "Ctrl+Q did not end the application with 0: " + w.app->ending();
                     if (!boardFileHolds(w, {saved, QStringLiteral("\"closedtext\"")}))
                         return QLatin1String(way.word) + " was lost by quitting: " + boardText(w);
                     // Started again, the board read back from the file.
                     if (const QString failed = w.app->start(arguments); !failed.isEmpty())
                         return failed;
                 } else {
                     if (!becomes([&] { return visibleWindows(QFileInfo(w.project).fileName()).isEmpty(); }))
                         return QStringLiteral("Ctrl+W did not close the project window");
                     if (!becomes([&] { return boardFileHolds(w, {saved}); }))
                         return QLatin1String(way.word) + " was lost by closing the window: " + boardText(w);
                     if (const QString failed = w.app->restart(); !failed.isEmpty())
                         return failed;
                 }
                 if (!becomesWithin(30, [&] { return logCount(w, QStringLiteral("[where] canvas ")) > shown; }))
                     return QStringLiteral("the project did not open again");
             }
             return QString();
         }},
        {"keys-new-note-select-all-and-delete", {},
         {"--project", "{project}"},
         [](const Work& w) { return unless(emptyBoardOnDisk(w), "no empty first board on disk"); },
         300,
         [](const Work& w) {
             QStringList keys{QStringLiteral("ctrl+shift+n")};
             keys << typing(QStringLiteral("abc")) << QStringLiteral("ctrl+a") << QStringLiteral("Delete")
                  << QStringLiteral("z") << QStringLiteral("Escape");
             if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return boardFileHolds(w, {QStringLiteral("\"z\"")}, {QStringLiteral("abc")}); }),
                           "Ctrl+A and Delete did not act in the new note's editor");
         }},
        {"menu-place-text-edits-it-and-escape-leaves-none", {},
         {"--project", "{project}"},
         [](const Work& w) { return unless(emptyBoardOnDisk(w), "no empty first board on disk"); },
         300,
         [](const Work& w) {
             // "テキストを置く" is the board menu's second item.
             if (const QString failed = pressKeys(w, menuKeys(boardMenu, {QStringLiteral("Down")})); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("\"kind\": \"text\"")}); }))
                 return "テキストを置く put no text node into the board file: " + boardText(w);
             // Its editor has the keys: what is typed becomes its text.
             if (const QString failed = pressKeys(w, typing(QStringLiteral("memo"))); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("\"kind\": \"text\""), QStringLiteral("\"memo\"")}); }))
                 return "the placed text was not being edited: " + boardText(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             // A second text left empty goes with Escape; the typed one stays.
             if (const QString failed = pressKeys(w, menuKeys(boardMenu, {QStringLiteral("Down")})); !failed.isEmpty())
                 return failed;
             QThread::msleep(500);
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             QThread::msleep(1500);
             const QString saved = boardText(w);
             return unless(saved.count(QStringLiteral("\"kind\": \"text\"")) == 1 && saved.contains(QStringLiteral("\"memo\"")),
                           "Escape did not leave just the typed text: " + saved);
         }},
        {"menu-place-database-puts-a-selected-database", {},
         {"--project", "{project}"},
         [](const Work& w) { return unless(emptyBoardOnDisk(w), "no empty first board on disk"); },
         300,
         [](const Work& w) {
             // "データベースを置く" is the board menu's fourth item.
             if (const QString failed = pressKeys(w, menuKeys(boardMenu, {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down")}));
                 !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("\"kind\": \"database\""), QStringLiteral("\"databases\"")}); }))
                 return "データベースを置く put no database into the board file: " + boardText(w);
             // The new view is the selection: Delete takes it off the board.
             if (const QString failed = pressKeys(w, {QStringLiteral("Delete")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return boardFileHolds(w, {}, {QStringLiteral("\"kind\": \"database\"")}); }),
                           "Delete did not take the placed database off the board: " + boardText(w));
         }},
        {"start-panel-manual-note", {},
         {"--project", "{project}", "--script", "where:canvas,where:origin.manual.note"},
         [](const Work& w) {
             return unless(emptyBoardOnDisk(w) && whereIs(w, "canvas") && whereIs(w, "origin.manual.note"),
                           "no start panel over the empty first board");
         },
         300,
         [](const Work& w) {
             // Past the panel's entrance, where the button has come to rest.
             const std::optional<QRect> button = waitForPlace(w, QStringLiteral("origin.manual.note"));
             const std::optional<QRect> canvas = whereIs(w, QStringLiteral("canvas"));
             if (!button || !canvas)
                 return QStringLiteral("no place of the note button or the canvas");
             if (!clickAt(button->center()))
                 return QStringLiteral("xdotool could not click the note button");
             (void)inputHandledIn(w);
             // The panel is gone and the note tool places a note where the canvas is clicked.
             if (!clickAt(canvas->center()))
                 return QStringLiteral("xdotool could not click the canvas");
             return unless(becomes([&] { return noteOnDisk(w); }), "the note tool did not place a note");
         }},
        {"start-panel-frame-only-then-undo", {},
         {"--project", "{project}", "--script", "where:canvas,watchViewport,where:origin.blueprint,where:origin.frameOnly"},
         [](const Work& w) {
             return unless(emptyBoardOnDisk(w) && whereIs(w, "origin.blueprint"), "no starter tile on the start panel");
         },
         300,
         [](const Work& w) {
             const std::optional<QRect> tile = waitForPlace(w, QStringLiteral("origin.blueprint"));
             if (!tile || !clickAt(tile->center()))
                 return QStringLiteral("could not click the starter tile");
             const std::optional<QRect> frameOnly = waitForPlace(w, QStringLiteral("origin.frameOnly"));
             if (!frameOnly)
                 return QStringLiteral("the starter's brief shows no frame-only button");
             QThread::msleep(800);
             const std::optional<QRect> settled = whereIs(w, QStringLiteral("origin.frameOnly"));
             if (!settled || !clickAt(settled->center()))
                 return QStringLiteral("could not click the frame-only button");
             if (!becomes([&] {
                     return boardFileHolds(w, {QStringLiteral("\"kind\": \"frame\""), QStringLiteral("サービスブループリント")});
                 }))
                 return QStringLiteral("the board file holds no frame of the starter");
             // The frame's title tab shows at once: it is gone with the frame after Ctrl+Z.
             QThread::msleep(800);
             std::optional<QRect> tab;
             QDirIterator files(w.project + QStringLiteral("/.tessary/boards"), {QStringLiteral("*.json")}, QDir::Files);
             const std::optional<View> v = viewport(w);
             while (files.hasNext() && v && !tab) {
                 for (const QJsonValue& value : QJsonDocument::fromJson(readAll(files.next())).object().value("nodes").toArray()) {
                     const QJsonObject node = value.toObject();
                     if (node.value("props").toObject().value("title").toString() != QStringLiteral("サービスブループリント"))
                         continue;
                     const QJsonArray origin = node.value("frame").toArray().at(0).toArray();
                     // Clear of the selection's corner handle.
                     tab = v->rect(origin.at(0).toDouble() + 12, origin.at(1).toDouble() - 20, 100, 14);
                 }
             }
             if (!tab)
                 return QStringLiteral("no place of the starter's frame");
             parkPointer(*v);
             // The tab's title in ink, against the canvas beside it.
             if (const int ink = inkPixels(*tab, tab->topLeft() - QPoint(12, 0)); ink < 30)
                 return QStringLiteral("the placed frame shows no title tab (%1 pixels of ink)").arg(ink);
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+z")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return emptyBoardOnDisk(w); }), "Ctrl+Z did not take the frame away");
         }},
        {"start-panel-typed-then-arrows-and-escape", {},
         {"--project", "{project}", "--script", "where:canvas,where:origin.keyLink,where:origin.prompt,watchOrigin"},
         [](const Work& w) {
             return unless(emptyBoardOnDisk(w) && whereIs(w, "origin.keyLink") && originState(w).startsWith("shown=true"),
                           "no start panel with the key hint over the empty first board");
         },
         300,
         [](const Work& w) {
             const std::optional<QRect> prompt = waitForPlace(w, QStringLiteral("origin.prompt"));
             if (!prompt || !clickAt(prompt->center()))
                 return QStringLiteral("could not click the prompt");
             QThread::msleep(300);
             if (!inputMethodOn())
                 return QStringLiteral("the input method never came on for the focused text");
             QThread::msleep(300);
             // Anthy composes the romaji as hiragana; Return commits it unconverted.
             if (const QString failed = pressKeys(w, typing(QStringLiteral("furikaeri")) << QStringLiteral("Return"));
                 !failed.isEmpty())
                 return failed;
             if (!originBecomes(w, QStringLiteral("shown=true text=ふりかえり lit=0 chip=↩ 札を使う")))
                 return "the typed word did not light the first card: " + originState(w);
             if (!inputMethodOff())
                 return QStringLiteral("the input method did not turn off");
             if (const QString failed = pressKeys(w, {QStringLiteral("Down")}); !failed.isEmpty())
                 return failed;
             if (!originBecomes(w, QStringLiteral("shown=true text=ふりかえり lit=1 chip=↩ 札を使う")))
                 return "Down did not light the second card: " + originState(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("Up")}); !failed.isEmpty())
                 return failed;
             if (!originBecomes(w, QStringLiteral("shown=true text=ふりかえり lit=0 chip=↩ 札を使う")))
                 return "Up did not light the first card again: " + originState(w);
             // Escape clears the prompt, a second one dismisses the panel.
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             if (!originBecomes(w, QStringLiteral("shown=true text= lit=none chip=")))
                 return "the first Escape did not clear the prompt: " + originState(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             if (!originBecomes(w, QStringLiteral("shown=false")))
                 return "the second Escape did not dismiss the panel: " + originState(w);
             // "クイックスタートを表示" follows the enabled items of the board menu on an empty board.
             if (const QString failed = pressKeys(w, menuKeys(boardMenu, QStringList(7, QStringLiteral("Down"))));
                 !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return originState(w).startsWith(QStringLiteral("shown=true")); }),
                           "クイックスタートを表示 did not bring the panel back: " + originState(w));
         },
         {}, {}, true},
        {"keys-typed-as-the-window-first-shows-reach-the-start-panel-and-the-palette",
         [](const Work& w) {
             // The board shown is empty; a large second board keeps the first load busy after the
             // window is on screen, so the keys below reach the board shown until the load.
             board({})(w);
             writeBoardWithEdges(w, nodeID(0xB16), QStringLiteral("大きい"), QStringLiteral("2026-03-15T09:26:53Z"), 6000, 0.5);
             QFile manifest(w.project + QStringLiteral("/.tessary/project.json"));
             if (manifest.open(QIODevice::WriteOnly))
                 manifest.write(QJsonDocument(QJsonObject{{"boardOrder", QJsonArray{fixtureBoard, nodeID(0xB16)}},
                                                          {"excludedPatterns", QJsonArray{}},
                                                          {"instructions", ""},
                                                          {"lastBoardID", fixtureBoard}})
                                    .toJson());
         },
         {"--project", "{project}", "--script", "watchOrigin,watchCommands"},
         // Nothing to wait for: the keys go as soon as the window shows.
         [](const Work&) { return QString(); },
         0,
         [](const Work& w) {
             if (projectWindowAtOnce(w).isEmpty())
                 return QStringLiteral("the project window did not come on screen with the keyboard");
             if (!typeText(QStringLiteral("abc"), 0))
                 return QStringLiteral("xdotool could not type abc");
             // Once the load has shown the board, the start panel's prompt still holds the keys.
             if (!becomesWithin(30, [&] { return originState(w).startsWith(QStringLiteral("shown=true text=abc ")); }))
                 return "the keys typed as the window showed are not in the start panel's prompt: " + originState(w);
             if (!becomes([&] { return commandFields(w).value("focus") == u"origin.prompt"; }))
                 return "the start panel's prompt lost the keyboard: " + lastLogLine(w, QStringLiteral("[commands] "));
             // Ctrl+K as soon as the window shows opens the palette, whose field takes what follows.
             if (const QString failed = w.app->restart(); !failed.isEmpty())
                 return failed;
             if (projectWindowAtOnce(w).isEmpty())
                 return QStringLiteral("the project window did not come on screen again");
             if (!runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+k")}) || !typeText(QStringLiteral("xyz"), 0))
                 return QStringLiteral("xdotool could not press Ctrl+K and type xyz");
             return unless(becomesWithin(30, [&] {
                               const CommandFields fields = commandFields(w);
                               return fields.value("palette") == u"0" && fields.value("focus") == u"QLineEdit" && fields.value("text") == u"xyz";
                           }),
                           "Ctrl+K as the window showed did not open the palette with xyz in its field: " +
                               lastLogLine(w, QStringLiteral("[commands] ")));
         }},
        {"start-panel-starter-starts-the-agent", writeAgentScript,
         {"--project", "{project}", "--agent-script", "{work}/agent.json", "--script",
          "where:origin.blueprint,where:origin.start,where:composer.input"},
         [](const Work& w) {
             return unless(emptyBoardOnDisk(w) && whereIs(w, "origin.blueprint"), "no starter tile on the start panel");
         },
         300,
         [](const Work& w) {
             const std::optional<QRect> tile = waitForPlace(w, QStringLiteral("origin.blueprint"));
             if (!tile || !clickAt(tile->center()))
                 return QStringLiteral("could not click the starter tile");
             if (!waitForPlace(w, QStringLiteral("origin.start")))
                 return QStringLiteral("the starter's brief shows no start button");
             QThread::msleep(800);
             const std::optional<QRect> start = whereIs(w, QStringLiteral("origin.start"));
             if (!start || !clickAt(start->center()))
                 return QStringLiteral("could not click the start button");
             // The AI panel opens, the agent's request begins from the starter, and its notes arrive.
             if (!waitForPlace(w, QStringLiteral("composer.input")))
                 return QStringLiteral("the start opened no AI panel");
             if (!becomes([&] { return logCount(w, QStringLiteral("[agent-call] starter=サービスブループリント")) >= 1; }))
                 return "the agent's request does not carry the starter's playbook: " + lastLogLine(w, "[agent-call] ");
             return unless(becomes([&] { return boardFileHolds(w, {QStringLiteral("ひとつめの付箋")}); }),
                           "the agent's notes are not in the board file: " + boardText(w));
         },
         {}, {}, false, true, storeFakeKey},
        {"keys-typed-list-start-and-tab", {},
         {"--project", "{project}", "--script", "where:canvas"},
         [](const Work& w) { return unless(emptyBoardOnDisk(w) && whereIs(w, "canvas"), "no empty first board on disk"); },
         300,
         [](const Work& w) {
             if (const QString failed = placeWithTool(w, QStringLiteral("t")); !failed.isEmpty())
                 return failed;
             (void)inputHandledIn(w);
             QStringList keys = typing(QStringLiteral("- a"));
             keys << QStringLiteral("Tab") << QStringLiteral("Escape");
             if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
                 return failed;
             // A bullet list whose item went one level in ("◦").
             return unless(becomes([&] {
                               return boardFileHolds(w, {QStringLiteral("\"list\": \"bullet\""), QStringLiteral("\\ta")});
                           }),
                           "\"- \" and Tab made no indented bullet item");
         }},
        {"keys-table-cells-and-bold", {},
         {"--project", "{project}", "--script", "where:canvas"},
         [](const Work& w) { return unless(emptyBoardOnDisk(w) && whereIs(w, "canvas"), "no empty first board on disk"); },
         300,
         [](const Work& w) {
             if (const QString failed = placeWithTool(w, QStringLiteral("e")); !failed.isEmpty())
                 return failed;
             (void)inputHandledIn(w);
             // A key on the selected cell opens it; Tab and Return move; Escape leaves; a key
             // replaces the selected cell's text; Ctrl+B makes it bold.
             QStringList keys = typing(QStringLiteral("xy"));
             keys << QStringLiteral("Tab") << QStringLiteral("Return") << QStringLiteral("Escape") << QStringLiteral("a")
                  << QStringLiteral("ctrl+b") << QStringLiteral("Escape");
             if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] {
                               return boardFileHolds(w, {QStringLiteral("\"xy\""), QStringLiteral("\"a\""),
                                                         QStringLiteral("\"bold\": true")});
                           }),
                           "the table's cells and the bold face are not in the board file: " + boardText(w));
         }},
        {"input-method-composes-in-a-note", {},
         {"--project", "{project}", "--script", "where:canvas"},
         [](const Work& w) { return unless(emptyBoardOnDisk(w) && whereIs(w, "canvas"), "no empty first board on disk"); },
         300,
         [](const Work& w) {
             if (const QString failed = placeWithTool(w, QStringLiteral("n")); !failed.isEmpty())
                 return failed;
             QThread::msleep(300);
             if (!inputMethodOn())
                 return QStringLiteral("the input method never came on for the focused text");
             QThread::msleep(300);
             // Anthy: romaji, Space converts, Return commits; the edit stays open.
             QStringList keys = typing(QStringLiteral("nihongo"));
             keys << QStringLiteral("space") << QStringLiteral("Return");
             if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("\"日本語\"")}); }))
                 return "the converted text did not reach the note: " + boardText(w);
             if (!inputMethodOff())
                 return QStringLiteral("the input method did not turn off");
             if (const QString failed = pressKeys(w, {QStringLiteral("x"), QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return boardFileHolds(w, {QStringLiteral("\"日本語x\"")}); }),
                           "Return ended the edit: a key after it did not join the note");
         },
         {}, {}, true},
        {"input-method-preedit-in-a-note-is-underlined-with-the-caret-after-it",
         board({{1, {300, 300, 240, 120}, {{"text", "abc"}}}}),
         canvasArguments, canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             xdotool(QStringList{QStringLiteral("mousemove")} + point(v.at(420, 360)) +
                     QStringList{QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
             QThread::msleep(600);
             // The text's line and the room below it; its right end is the note's fill.
             const QRect line = v.rect(306, 306, 220, 40);
             const PreeditLine before = preeditLine(line);
             if (before.inkRight < 0 || before.caretRight < 0)
                 return QStringLiteral("the double-click opened no edit with a blinking caret after abc");
             if (!inputMethodOn())
                 return QStringLiteral("the input method never came on for the focused text");
             QThread::msleep(300);
             if (const QString failed = pressKeys(w, typing(QStringLiteral("nihongo"))); !failed.isEmpty())
                 return failed;
             QThread::msleep(800);
             const PreeditLine composing = preeditLine(line, before.inkRight + 3);
             (void)pressKeys(w, {QStringLiteral("Return")});
             if (!inputMethodOff())
                 return QStringLiteral("the input method did not turn off");
             (void)pressKeys(w, {QStringLiteral("Escape")});
             if (composing.inkRight < before.inkRight + 20)
                 return QStringLiteral("no preedit showed after abc");
             if (composing.caretRight < composing.inkRight - 3)
                 return QStringLiteral("the caret sits at %1, inside or before the preedit ending at %2")
                     .arg(composing.caretRight)
                     .arg(composing.inkRight);
             if (!composing.underlined)
                 return QStringLiteral("the preedit shows no underline");
             return unless(becomes([&] { return boardFileHolds(w, {QStringLiteral("\"abcにほんご\"")}); }),
                           "the committed reading did not reach the note: " + boardText(w));
         },
         {}, {}, true},
        {"input-method-composes-in-a-cell", {},
         {"--project", "{project}", "--script", "where:canvas"},
         [](const Work& w) { return unless(emptyBoardOnDisk(w) && whereIs(w, "canvas"), "no empty first board on disk"); },
         300,
         [](const Work& w) {
             if (const QString failed = placeWithTool(w, QStringLiteral("e")); !failed.isEmpty())
                 return failed;
             (void)inputHandledIn(w);
             // Return opens the selected cell; the input method's Return commits and stays in
             // the cell, the next Return moves down.
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             QThread::msleep(300);
             if (!inputMethodOn())
                 return QStringLiteral("the input method never came on for the focused text");
             QThread::msleep(300);
             QStringList keys = typing(QStringLiteral("nihongo"));
             keys << QStringLiteral("space") << QStringLiteral("Return");
             if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
                 return failed;
             if (!inputMethodOff())
                 return QStringLiteral("the input method did not turn off");
             if (const QString failed = pressKeys(w, {QStringLiteral("Return"), QStringLiteral("x"), QStringLiteral("Escape")});
                 !failed.isEmpty())
                 return failed;
             return unless(becomes([&] {
                               return boardFileHolds(w, {QStringLiteral("\"日本語\""), QStringLiteral("\"x\"")},
                                                     {QStringLiteral("日本語x")});
                           }),
                           "the cell did not keep its composed text with the next Return moving down: " + boardText(w));
         },
         {}, {}, true},
        {"menu-place-note-then-undo", {},
         {"--project", "{project}"},
         [](const Work& w) { return unless(emptyBoardOnDisk(w), "no empty first board on disk"); },
         300,
         [](const Work& w) {
             // "付箋を置く" is the board menu's first item, "取り消す" the edit menu's.
             if (const QString failed = pressKeys(w, menuKeys(boardMenu, {})); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return noteOnDisk(w); }))
                 return QStringLiteral("付箋を置く from the menu put no note into the board file");
             if (const QString failed = pressKeys(w, menuKeys(editMenu, {})); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return emptyBoardOnDisk(w); }),
                           "取り消す from the menu did not take the note out of the board file");
         }},
        {"menu-new-board", {},
         {"--project", "{project}"},
         [](const Work& w) { return unless(emptyBoardOnDisk(w) && boardFileCount(w) == 1, "not one empty first board on disk"); },
         300,
         [](const Work& w) {
             // "新しいボード" is the board menu's last item.
             if (const QString failed = pressKeys(w, menuKeys(boardMenu, {QStringLiteral("Up")})); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return boardFileCount(w) == 2; }), "新しいボード from the menu wrote no second board file");
         }},
        {"menu-discard-changes-then-reopen-the-closed-tab", projectFiles({{"a.py", "a = 1\n"}, {"b.py", "b = 2\n"}}),
         {"--project", "{project}", "--script", "editor,openFile:b.py,openFile:a.py,where:editor.text,where:qt_msgbox_label"},
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed a.py"); },
         300,
         [](const Work& w) {
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressIntoFocus({"z"}); !failed.isEmpty())
                 return failed;
             // "変更を破棄" is the file menu's last item: the tab is clean again, so Ctrl+W asks nothing.
             if (const QString failed = pressKeys(w, menuKeys(fileMenu, {QStringLiteral("Up")})); !failed.isEmpty())
                 return failed;
             (void)inputHandledIn(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+w")}); !failed.isEmpty())
                 return failed;
             QThread::msleep(800);
             if (whereIs(w, QStringLiteral("qt_msgbox_label")))
                 return "closing the tab after 変更を破棄 asked: " + shownBy(w, "qt_msgbox_label").value_or(QString());
             // Ctrl+Shift+T brings a.py back, where typing lands and saves.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+shift+t")}); !failed.isEmpty())
                 return failed;
             (void)inputHandledIn(w);
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressIntoFocus({"w", "ctrl+s"}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return projectFile(w, "a.py") == "wa = 1\n"; }))
                 return "Ctrl+Shift+T did not bring back a.py as it was: a.py is " + QString::fromUtf8(projectFile(w, "a.py"));
             return unless(projectFile(w, "b.py") == "b = 2\n", "b.py changed: " + QString::fromUtf8(projectFile(w, "b.py")));
         }},
        {"menu-agent-terminals-start-claude-and-codex-on-the-boards-server",
         [](const Work& w) {
             board({{1, {1300, 900, 120, 60}, {{"text", "遠い"}}}})(w);
             fakeAgentPrograms(w);
         },
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:terminal.area"}, canvasShown, 300,
         [](const Work& w) {
             // The view menu's seventh and eighth items, after "ターミナル".
             const struct {
                 int downs;
                 const char* ran;
                 const char* argument;
             } agents[] = {{6, "claude-ran", "--mcp-config"}, {7, "codex-ran", "mcp_servers."}};
             for (const auto& agent : agents) {
                 // The canvas takes the keys back from the terminal an agent runs in, which keeps Alt.
                 const QRect canvas = whereIs(w, QStringLiteral("canvas")).value_or(QRect());
                 if (!clickAt(canvas.topLeft() + QPoint(60, 120)))
                     return QStringLiteral("could not click the canvas");
                 if (const QString failed = pressKeys(w, menuKeys(viewMenu, QStringList(agent.downs, QStringLiteral("Down"))));
                     !failed.isEmpty())
                     return failed;
                 const QString ran = w.root + QStringLiteral("/") + QString::fromLatin1(agent.ran);
                 if (!becomesWithin(20, [&] { return readAll(ran).contains(agent.argument); }))
                     return QStringLiteral("no %1 started with %2: %3")
                         .arg(QString::fromLatin1(agent.ran), QString::fromLatin1(agent.argument), QString::fromUtf8(readAll(ran)));
                 if (!readAll(ran).contains("127.0.0.1"))
                     return "the agent was not pointed at the board's server: " + QString::fromUtf8(readAll(ran));
             }
             return unless(whereIs(w, QStringLiteral("terminal.area")).has_value(), "no terminal panel showed the agents");
         }},
        {"menu-ask-ai-on-the-selection-opens-a-request-to-write", board({{1, {300, 300, 180, 96}, {{"text", "一"}}}}),
         chromeArguments({QStringLiteral("commentInput")}), canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             clickWith(v.at(390, 348));
             (void)inputHandledIn(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+i")}); !failed.isEmpty())
                 return failed;
             if (!waitForPlace(w, QStringLiteral("commentInput")))
                 return QStringLiteral("Ctrl+I opened no request on the selected note");
             (void)inputHandledIn(w);
             if (!typeText(QStringLiteral("整えて")))
                 return QStringLiteral("xdotool could not type the request");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+Return")}); !failed.isEmpty())
                 return failed;
             const auto thread = [&] { return boardOnDisk(w).value("comments").toArray().at(0).toObject(); };
             if (!becomes([&] {
                     return thread().value("messages").toArray().at(0).toObject().value("text").toString() == QStringLiteral("整えて");
                 }))
                 return "no request on disk: " + QString::fromUtf8(QJsonDocument(thread()).toJson(QJsonDocument::Compact));
             return unless(thread().value("intent").toString() == QStringLiteral("task") &&
                               QJsonDocument(thread()).toJson().contains(nodeID(1).toUtf8()),
                           "the request is not a task on the note: " +
                               QString::fromUtf8(QJsonDocument(thread()).toJson(QJsonDocument::Compact)));
         }},
        {"menu-present-keys-show-the-deck-and-the-windowed-item-docks-the-presenter", showDeck(1),
         {"--project", "{project}", "--window-frame", "40,30,900,700", "--script",
          "closePanels,where:canvas,watchViewport,where:projectWindowView,where:presenterView,where:presenter.counter"},
         canvasShown, 300,
         [](const Work& w) {
             const std::optional<QRect> before = whereIs(w, QStringLiteral("projectWindowView"));
             if (!before || !focusProject(w))
                 return QStringLiteral("no project window to focus");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+alt+p")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownBy(w, QStringLiteral("presenter.counter")) == QStringLiteral("1 / 5"); }))
                 return QStringLiteral("Ctrl+Alt+P started no show counting 1 / 5");
             // The show folds the menu bar away and fills the screen.
             if (!becomes([&] { return whereIs(w, QStringLiteral("projectWindowView")) != before; }))
                 return QStringLiteral("the show left the project window as it was");
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return visibleWindows(QStringLiteral("発表者の画面")).isEmpty(); }))
                 return QStringLiteral("Escape did not end the show");
             // The window leaves full screen after the presenter's window goes, on a busy machine
             // a second later: menu keys sent before then reach a window changing its size.
             if (!becomes([&] { return whereIs(w, QStringLiteral("projectWindowView")) == before; }))
                 return "the show's end did not give the project window back its place: " +
                        text(QRectF(whereIs(w, QStringLiteral("projectWindowView")).value_or(QRect())));
             (void)inputHandledIn(w);
             // "ウィンドウで発表する（画面共有用）" is the board menu's second item from the end.
             if (const QString failed = pressKeys(w, menuKeys(boardMenu, {QStringLiteral("Up"), QStringLiteral("Up")}));
                 !failed.isEmpty())
                 return failed;
             const auto docked = [&] {
                 const QRect p = whereIs(w, QStringLiteral("presenterView")).value_or(QRect());
                 return p.x() == before->x() + before->width() && p.width() == 520;
             };
             if (!becomes(docked))
                 return "the windowed item docked no presenter's window beside the window: " +
                        text(QRectF(whereIs(w, QStringLiteral("presenterView")).value_or(QRect())));
             if (whereIs(w, QStringLiteral("projectWindowView")) != before)
                 return QStringLiteral("the windowed show moved or resized the project window");
             const QStringList presenters = visibleWindows(QStringLiteral("発表者の画面"));
             return unless(!presenters.isEmpty() && closeWindow(presenters.first().trimmed()),
                           "could not ask the presenter's window to close");
         }},
        // The presenter's window active, its keys step the show in either style: it opens
        // with no button focused, so Space and Return are the show's.
        {"show-keys-from-the-presenters-window-step-and-jump-in-both-styles", showDeck(1),
         {"--project", "{project}", "--window-frame", "40,30,900,700", "--script",
          "closePanels,where:canvas,watchViewport,where:projectWindowView,where:presenterView,where:presenter.counter,"
          "followFocus"},
         canvasShown, 300,
         [](const Work& w) {
             const std::optional<QRect> before = whereIs(w, QStringLiteral("projectWindowView"));
             if (!before || !focusProject(w))
                 return QStringLiteral("no project window to focus");
             const QString presenter = QStringLiteral("発表者の画面");
             const auto counts = [&](const QString& counter) {
                 return becomes([&] { return shownBy(w, QStringLiteral("presenter.counter")) == counter; });
             };
             const auto stepAndJump = [&](const QString& style) -> QString {
                 if (const QString failed = pressKeysIn(presenter, {QStringLiteral("space")}); !failed.isEmpty())
                     return failed;
                 if (!counts(QStringLiteral("2 / 5")))
                     return style + ": Space in the presenter's window did not step to 2 / 5: " +
                            shownBy(w, QStringLiteral("presenter.counter")).value_or(QString()) +
                            (visibleWindows(presenter).isEmpty() ? QStringLiteral(" (the show ended)") : QString());
                 if (const QString failed = pressKeysIn(presenter, {QStringLiteral("1"), QStringLiteral("Return")}); !failed.isEmpty())
                     return failed;
                 if (!counts(QStringLiteral("1 / 5")))
                     return style + ": 1 and Return in the presenter's window did not go back to 1 / 5: " +
                            shownBy(w, QStringLiteral("presenter.counter")).value_or(QString()) +
                            (visibleWindows(presenter).isEmpty() ? QStringLiteral(" (the show ended)") : QString());
                 return {};
             };
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+alt+p")}); !failed.isEmpty())
                 return failed;
             if (!counts(QStringLiteral("1 / 5")))
                 return QStringLiteral("Ctrl+Alt+P started no show counting 1 / 5");
             if (!becomes([&] { return whereIs(w, QStringLiteral("projectWindowView")) != before; }))
                 return QStringLiteral("the show left the project window as it was");
             if (const QString failed = stepAndJump(QStringLiteral("full screen")); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeysIn(presenter, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return visibleWindows(presenter).isEmpty(); }))
                 return QStringLiteral("Escape in the presenter's window did not end the show");
             if (!becomes([&] { return whereIs(w, QStringLiteral("projectWindowView")) == before; }))
                 return QStringLiteral("the show's end did not give the project window back its place");
             // The keys come back to the present button once the window is active again.
             if (const QString failed = pressKeys(w, {}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return focusNow(w) == QStringLiteral("board.present"); }))
                 return "after the show the focus is on " + focusNow(w) + ", not on the present button";
             (void)inputHandledIn(w);
             // "ウィンドウで発表する（画面共有用）" is the board menu's second item from the end.
             if (const QString failed = pressKeys(w, menuKeys(boardMenu, {QStringLiteral("Up"), QStringLiteral("Up")}));
                 !failed.isEmpty())
                 return failed;
             // The counter's last words were the first show's: the new window is what counts.
             if (!becomes([&] {
                     return !visibleWindows(presenter).isEmpty() &&
                            !lastLogLine(w, QStringLiteral("presenter.counter")).contains(u"[gone]") &&
                            shownBy(w, QStringLiteral("presenter.counter")) == QStringLiteral("1 / 5");
                 }))
                 return QStringLiteral("the board menu's windowed show opened no presenter's window counting 1 / 5");
             if (const QString failed = stepAndJump(QStringLiteral("windowed")); !failed.isEmpty())
                 return failed;
             return unless(pressKeysIn(presenter, {QStringLiteral("Escape")}).isEmpty() &&
                               becomes([&] { return visibleWindows(presenter).isEmpty(); }),
                           QStringLiteral("Escape did not end the windowed show"));
         }},
        // Tab walks the presenter's controls: a slide's thumbnail shows its slide by Return or
        // Space, a button Tab reached takes Return, and once the show ends the keys are on the
        // present button, ringed.
        {"show-presenters-tab-reaches-thumbnails-and-buttons-and-the-end-rings-the-present-button", showDeck(1),
         {"--project", "{project}", "--window-frame", "40,30,900,700", "--script",
          "closePanels,where:canvas,watchViewport,where:projectWindowView,where:board.present,where:presenter.counter,"
          "where:focusRing,followFocus"},
         canvasShown, 300,
         [](const Work& w) {
             const std::optional<QRect> before = whereIs(w, QStringLiteral("projectWindowView"));
             if (!before || !focusProject(w))
                 return QStringLiteral("no project window to focus");
             const QString presenter = QStringLiteral("発表者の画面");
             const auto counter = [&] { return shownBy(w, QStringLiteral("presenter.counter")).value_or(QString()); };
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+alt+p")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return counter() == QStringLiteral("1 / 5"); }))
                 return QStringLiteral("Ctrl+Alt+P started no show counting 1 / 5");
             // The project window fills the screen before the presenter's window takes the keys.
             if (!becomes([&] { return whereIs(w, QStringLiteral("projectWindowView")).value_or(QRect()).width() == 1600; }))
                 return QStringLiteral("the show did not fill the screen");
             // Made active (the full screen may have taken the activation), the presenter's
             // window has its view focused, no button.
             if (const QString failed = pressKeysIn(presenter, {}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return focusNow(w) == QStringLiteral("presenterView"); }))
                 return "the presenter's window has its focus on " + focusNow(w);
             if (const QString failed = focusOnto(w, QStringLiteral("Tab"), QStringLiteral("presenter.row.2"), false, 40); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeysIn(presenter, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return counter() == QStringLiteral("3 / 5"); }))
                 return "Return on the third slide's thumbnail did not show it: " + counter();
             // Right still steps (the thumbnail keeps the focus); Space on it shows its slide again.
             if (const QString failed = pressKeysIn(presenter, {QStringLiteral("Right")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return counter() == QStringLiteral("4 / 5"); }))
                 return "Right on a focused thumbnail did not step to 4 / 5: " + counter();
             if (const QString failed = pressKeysIn(presenter, {QStringLiteral("space")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return counter() == QStringLiteral("3 / 5"); }))
                 return "Space on the third slide's thumbnail did not show it: " + counter();
             // The end button, reached by Tab, takes Return: the show ends.
             if (const QString failed = focusOnto(w, QStringLiteral("Tab"), QStringLiteral("presenter.end"), false, 40); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeysIn(presenter, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return visibleWindows(presenter).isEmpty(); }))
                 return QStringLiteral("Return on the end button Tab reached did not end the show");
             if (!becomes([&] { return focusNow(w) == QStringLiteral("board.present"); }))
                 return "after the show the focus is on " + focusNow(w) + ", not on the present button";
             const std::optional<QRect> present = whereIs(w, QStringLiteral("board.present"));
             return unless(present && becomes([&] {
                               const std::optional<QRect> ring = whereIs(w, QStringLiteral("focusRing"));
                               return ring && ring->contains(*present);
                           }),
                           "no focus ring around the present button: the ring is at " +
                               text(QRectF(whereIs(w, QStringLiteral("focusRing")).value_or(QRect()))));
         }},
        {"menu-file-reopen-closed-tab-walked-with-the-keys", projectFiles({{"a.py", "a = 1\n"}, {"b.py", "b = 2\n"}}),
         {"--project", "{project}", "--script", "editor,openFile:b.py,openFile:a.py,where:editor.text"},
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed a.py"); },
         300,
         [](const Work& w) {
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             // a.py is clean: Ctrl+W closes its tab without asking, and b.py is the active tab.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+w")}); !failed.isEmpty())
                 return failed;
             (void)inputHandledIn(w);
             // "閉じたタブを開く" is the file menu's second item, walked to from Alt.
             if (const QString failed = pressKeys(w, menuKeys(fileMenu, {QStringLiteral("Down")})); !failed.isEmpty())
                 return failed;
             (void)inputHandledIn(w);
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressIntoFocus({"w", "ctrl+s"}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return projectFile(w, "a.py") == "wa = 1\n"; }))
                 return "the menu's item did not bring back a.py: a.py is " + QString::fromUtf8(projectFile(w, "a.py")) +
                        ", b.py is " + QString::fromUtf8(projectFile(w, "b.py"));
             return unless(projectFile(w, "b.py") == "b = 2\n", "b.py changed: " + QString::fromUtf8(projectFile(w, "b.py")));
         }},
        {"menu-board-present-walked-with-the-keys-starts-the-show", showDeck(1),
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:presenter.counter"},
         canvasShown, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("no project window to focus");
             // "発表する" is the board menu's third item from the end (Up from the first wraps).
             if (const QString failed =
                     pressKeys(w, menuKeys(boardMenu, {QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up")}));
                 !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownBy(w, QStringLiteral("presenter.counter")) == QStringLiteral("1 / 5"); }))
                 return QStringLiteral("the board menu's \"発表する\" started no show counting 1 / 5");
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return visibleWindows(QStringLiteral("発表者の画面")).isEmpty(); }),
                           QStringLiteral("Escape did not end the show"));
         }},
        {"window-chrome-in-snapshot", {},
         {"--project", "{project}", "--window-frame", "0,0,1440,900", "--snapshot", "{work}/shot.png",
          "--snapshot-delay", "0.5"},
         [](const Work& w) {
             if (!wholePNG(w.root + "/shot.png"))
                 return QStringLiteral("no whole PNG at shot.png");
             return chromeMissing(w.root + "/shot.png");
         }},
        {"keys-open-and-close-palette", {},
         {"--project", "{project}", "--script", "watchViewport"},
         [](const Work& w) { return unless(logCount(w, "[viewport] ") >= 1, "no [viewport] line"); },
         300,
         [](const Work& w) {
             // The open palette keeps scrolling from the canvas under its name "palette".
             const auto paletteOpen = [&] { return lastLogLine(w, "[viewport] ").contains(QStringLiteral("palette")); };
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+k")}); !failed.isEmpty())
                 return failed;
             if (!becomes(paletteOpen))
                 return QStringLiteral("Ctrl+K did not open the palette");
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return !paletteOpen(); }), "Escape did not close the palette");
         }},
        {"palette-request-word-and-ask-about-the-selection-reach-the-ai", [](const Work& w) {
             board({{1, {300, 300, 180, 96}, {{"text", "一"}}}})(w);
             writeAgentScript(w);
         },
         {"--project", "{project}", "--agent-script", "{work}/agent.json", "--script",
          "closePanels,where:canvas,watchViewport,where:commentInput,where:composer.input"},
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             clickWith(v.at(390, 348));
             (void)inputHandledIn(w);
             // "AI に頼む：要約して": the word goes to the agent and the right panel opens.
             if (const QString failed = paletteRun(w, QStringLiteral("要約して")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return logCount(w, QStringLiteral("[agent-call] ")) >= 1; }))
                 return QStringLiteral("the request word reached no agent");
             if (!waitForPlace(w, QStringLiteral("composer.input")))
                 return QStringLiteral("the request word did not open the right panel");
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("ひとつめの付箋")}); }))
                 return "the agent's notes are not in the board file: " + boardText(w);
             // "選択 1 件について AI に頼む…": a request on the selection to write.
             clickWith(v.at(390, 348));
             (void)inputHandledIn(w);
             if (const QString failed = paletteRun(w, QStringLiteral("件について")); !failed.isEmpty())
                 return failed;
             return unless(waitForPlace(w, QStringLiteral("commentInput")).has_value(),
                           "the ask row opened no request on the selected note");
         }},
        {"palette-tool-new-session-and-starter-rows-act", board({{1, {1300, 900, 120, 60}, {{"text", "遠い"}}}}),
         {"--project", "{project}", "--agent-script", "{work}/agent.json", "--script",
          "closePanels,where:canvas,watchViewport,where:composer.input,watchSessions"},
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // "道具：付箋" from the editor surface: the board comes back with the note tool, so a
             // click places a note.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+2")}); !failed.isEmpty())
                 return failed;
             (void)inputHandledIn(w);
             if (const QString failed = paletteRun(w, QStringLiteral("道具：付箋")); !failed.isEmpty())
                 return failed;
             (void)inputHandledIn(w);
             if (!clickWith(v.at(500, 400)))
                 return QStringLiteral("no canvas to click after the tool row");
             if (!becomes([&] { return countOnDisk(w, "nodes") == 2 && occurrencesOnDisk(w, QStringLiteral("\"note\"")) == 2; }))
                 return "the click after the tool row placed no note: " + boardText(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             // "新しいセッション": a session tab, in the right panel it opens.
             if (const QString failed = paletteRun(w, QStringLiteral("新しいセッション")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return sessionsState(w).contains(QStringLiteral("[新しいセッション]")); }))
                 return "the row made no new session: " + sessionsState(w);
             if (!waitForPlace(w, QStringLiteral("composer.input")))
                 return QStringLiteral("the new session's panel did not open");
             // A starter's row places its frame.
             if (const QString failed = paletteRun(w, QStringLiteral("サービスブループリントを設計する")); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return boardFileHolds(w, {QStringLiteral("顧客の行動")}); }),
                           "the starter's row placed no blueprint: " + boardText(w));
         }},
        {"perf-probe-lines", {},
         {"--project", "{project}", "--perf", "100"},
         [](const Work& w) { return perfLinesMissing(w); }},
        {"second-start-hands-over", {},
         {"--project", "{project}"},
         [](const Work& w) { return unless(emptyBoardOnDisk(w), "no empty first board on disk"); },
         0, {}, {},
         [](const Work&, const QString& executable, const QProcessEnvironment& environment) {
             QProcess second;
             second.setProcessEnvironment(environment);
             second.setProcessChannelMode(QProcess::ForwardedChannels);
             second.start(executable, {QStringLiteral("wexly://auth?code=e2e")});
             if (!second.waitForFinished(10000))
                 return QStringLiteral("the second start did not end");
             return unless(second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0,
                           "the second start did not end with 0");
         }},
        {"keys-close-last-window-shows-home", {},
         {"--project", "{project}"},
         [](const Work& w) { return unless(emptyBoardOnDisk(w), "no empty first board on disk"); },
         300,
         [](const Work& w) {
             // The project window is the only one shown; the home window comes back after it,
             // and Ctrl+W on the home window brings it back again.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+w")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return visibleWindows(QFileInfo(w.project).fileName()).isEmpty(); }))
                 return QStringLiteral("Ctrl+W did not close the project window");
             const auto homeShown = [] { return visibleWindows(QStringLiteral("Wexly")).size() == 1; };
             if (!becomes(homeShown))
                 return QStringLiteral("no home window after the last window closed");
             const QString first = visibleWindows(QStringLiteral("Wexly")).first();
             if (const QString failed = pressKeysIn(QStringLiteral("Wexly"), {QStringLiteral("ctrl+w")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return homeShown() && visibleWindows(QStringLiteral("Wexly")).first() != first; }),
                           "no new home window after the home window closed");
         }},
        {"keys-surface-round-trips-keep-the-view", {},
         {"--project", "{project}", "--script", "where:canvas,watchViewport"},
         [](const Work& w) { return unless(logCount(w, "[viewport] ") >= 1 && whereIs(w, "canvas"), "no [viewport] line"); },
         300,
         [](const Work& w) {
             const auto offset = [&] {
                 const QString line = lastLogLine(w, "[viewport] ");
                 return line.section(QStringLiteral("[viewport] "), 1).section(QStringLiteral(" scale="), 0, 0);
             };
             const QString before = offset();
             // The middle of the canvas, which the editor surface takes over.
             const QRect canvas = *whereIs(w, QStringLiteral("canvas"));
             const QRect middle(canvas.center() - QPoint(200, 150), QSize(400, 300));
             // The pointer beside the window: a card under it is drawn lifted on the panel it
             // entered, but not on the panel the board brings back, which no pointer entered.
             if (!xdotool({QStringLiteral("mousemove"), QString::number(canvas.right() + 100), QString::number(canvas.bottom() + 50)}))
                 return QStringLiteral("xdotool could not move the pointer beside the window");
             // Past the start panel's entrance, so that only the switches change the picture: the
             // same picture for 1.5 s. Under load the work after the first frame can hold the
             // entrance still for longer than one look apart, half faded in.
             QImage board = grabScreen(middle);
             int still = 0;
             const bool settled = becomesWithin(60, [&] {
                 QThread::msleep(300);
                 const QImage now = grabScreen(middle);
                 still = changedPixels(board, now) == 0 ? still + 1 : 0;
                 board = now;
                 return still >= 5;
             });
             if (!settled)
                 return QStringLiteral("the board's picture never came to rest");
             // Ctrl+2 shows the editor, Ctrl+1 the board again (its start panel rising in again); twice.
             const QStringList keys{"ctrl+2", "ctrl+1", "ctrl+2", "ctrl+1"};
             for (const QString& key : keys) {
                 if (const QString failed = pressKeys(w, {key}); !failed.isEmpty())
                     return failed;
                 int changed = 0;
                 const bool editor = key == QStringLiteral("ctrl+2");
                 const bool shown = becomesWithin(20, [&] {
                     changed = changedPixels(board, grabScreen(middle));
                     return editor ? changed >= 2000 : changed <= 200;
                 });
                 if (!shown && editor)
                     return QStringLiteral("Ctrl+2 did not show the editor surface (%1 pixels changed)").arg(changed);
                 if (!shown)
                     return QStringLiteral("Ctrl+1 did not bring the board back (%1 pixels differ)").arg(changed);
             }
             // Two more lines, so that the last one comes after the last switch.
             const int lines = logCount(w, "[viewport] ");
             if (!becomes([&] { return logCount(w, "[viewport] ") >= lines + 2; }))
                 return QStringLiteral("no [viewport] line after the switches");
             return unless(offset() == before, "the board's view moved from " + before + " to " + offset());
         }},
        {"menu-walk-on-the-board-every-item-changes-what-it-names", walkBoard,
         {"--project", "{project}", "--script", "closePanels,watchCommands"},
         [](const Work& w) { return unless(!commandFields(w).isEmpty(), "no [commands] line"); },
         300,
         [](const Work& w) { return walkCommands(w, boardWalk()); }},
        {"menu-walk-on-the-board-view-help-and-application-items-change-what-they-name", walkBoard,
         {"--project", "{project}", "--script", "closePanels,watchCommands,where:canvas"},
         [](const Work& w) { return unless(!commandFields(w).isEmpty() && whereIs(w, QStringLiteral("canvas")), "no [commands] line"); },
         300,
         [](const Work& w) { return walkCommands(w, boardViewWalk()); },
         {}, {}, false, false, {}, logBrowser},
        {"menu-walk-in-the-editor-every-item-changes-what-it-names", walkEditor,
         {"--project", "{project}", "--script",
          "editor,openFile:a.py,openFile:b.py,closePanels,watchCommands,where:composer.input,where:navigator.search.field,"
          "where:terminal.focused,where:editor.text,where:編集,where:ペースト,where:すべて選択,where:コピー,"
          "where:表示,where:ターミナル"},
         [](const Work& w) { return unless(commandFields(w).value("active") == u"b.py", "b.py is not the active tab"); },
         300,
         [](const Work& w) { return walkCommands(w, editorWalk()); },
         {}, {}, false, false, {},
         [](const Work&, QProcessEnvironment& environment) {
             // A plain shell without a profile: the case's HOME holds none.
             environment.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/sh"));
         }},
        {"palette-walk-every-command-changes-what-it-names", walkEditor,
         {"--project", "{project}", "--script", "editor,openFile:a.py,closePanels,watchCommands"},
         [](const Work& w) { return unless(commandFields(w).value("active") == u"a.py", "a.py is not the active tab"); },
         300,
         [](const Work& w) { return walkCommands(w, paletteWalk()); }},
        {"menu-items-not-built-do-nothing", {},
         {"--project", "{project}"},
         [](const Work& w) { return unless(emptyBoardOnDisk(w), "no empty first board on disk"); },
         300,
         [](const Work& w) {
             // "バージョン履歴…" is the board menu's third enabled item from the end on an empty
             // board (after "新しいボード" and "書き出す…"); Ctrl+, is "設定…", which is built.
             const QStringList up{QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up")};
             if (const QString failed = pressKeys(w, menuKeys(boardMenu, up)); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+comma")}); !failed.isEmpty())
                 return failed;
             QThread::msleep(1500);
             if (!emptyBoardOnDisk(w) || boardFileCount(w) != 1)
                 return QStringLiteral("バージョン履歴… changed the boards on disk");
             return unless(!visibleWindows(QStringLiteral("設定")).isEmpty(), "Ctrl+, opened no settings window");
         }},
        {"settings-window-by-hand", {},
         {"--project", "{project}", "--script",
          "where:settings.page.editor,where:settings.search,where:settings.editor.fontSize,where:settings.page.about,"
          "where:settings.licenses.アイコン,where:settings.licenses.ライブラリ"},
         [](const Work& w) { return unless(emptyBoardOnDisk(w), "no empty first board on disk"); },
         300,
         [](const Work& w) {
             // Ctrl+, opens the settings window on the last page (general on a first start).
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+comma")}); !failed.isEmpty())
                 return failed;
             if (!becomes([] { return !visibleWindows(QStringLiteral("設定")).isEmpty(); }))
                 return QStringLiteral("Ctrl+, opened no settings window");
             const std::optional<QRect> editorRow = waitForPlace(w, QStringLiteral("settings.page.editor"));
             if (!editorRow || !clickAt(editorRow->center()))
                 return QStringLiteral("no editor row to click");
             const std::optional<QRect> slider = waitForPlace(w, QStringLiteral("settings.editor.fontSize"));
             if (!slider)
                 return QStringLiteral("the click showed no editor page");
             // "font" and Return: the font-size row lights up in the middle of the pane.
             const std::optional<QRect> search = whereIs(w, QStringLiteral("settings.search"));
             if (!search || !clickAt(search->center()))
                 return QStringLiteral("no search field to click");
             if (!runs(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("font")})
                 || !runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}))
                 return QStringLiteral("xdotool could not type the query");
             QThread::msleep(700); // 30 ms, 80 ms and the 0.35 s scroll
             const std::optional<QRect> lit = whereIs(w, QStringLiteral("settings.editor.fontSize"));
             if (!lit)
                 return QStringLiteral("the font-size slider went away");
             // Between the row's labels and its slider: the row's own background.
             const QPoint inRow(lit->left() - 8, lit->center().y());
             const QColor glowing = screenPixel(inRow);
             QThread::msleep(2600); // held 1.6 s, faded over 0.6 s
             const QColor faded = screenPixel(inRow);
             if (glowing == faded)
                 return "the font-size row did not light up: " + glowing.name() + " then " + faded.name();
             // Arrow keys on the slider write the size at once.
             if (!clickAt(lit->center()))
                 return QStringLiteral("no slider to click");
             for (int i = 0; i < 2; ++i)
                 runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Right")});
             const QString preferences = w.root + QStringLiteral("/config/Wexly/Wexly/io.wexly.Wexly.json");
             if (!becomes([&] { return readAll(preferences).contains("editor.fontSize"); })) {
                 QStringList found;
                 QDirIterator files(w.root + QStringLiteral("/config"), QDir::Files, QDirIterator::Subdirectories);
                 while (files.hasNext())
                     found << files.next();
                 return "no editor.fontSize in the preferences: " + found.join(u' ');
             }
             // The about page lists the libraries and the icon sets.
             const std::optional<QRect> about = whereIs(w, QStringLiteral("settings.page.about"));
             if (!about || !clickAt(about->center()))
                 return QStringLiteral("no about row to click");
             if (!waitForPlace(w, QStringLiteral("settings.licenses.ライブラリ"))
                 || !waitForPlace(w, QStringLiteral("settings.licenses.アイコン")))
                 return QStringLiteral("the about page shows no library or icon licences");
             return QString();
         }},
        {"settings-solid-look-changes-the-open-window", {},
         {"--project", "{project}", "--script", "where:projectWindowView,where:settingsWindow,where:settings.general.glass"},
         [](const Work& w) { return unless(emptyBoardOnDisk(w) && whereIs(w, "projectWindowView"), "no project window placed"); },
         300,
         [](const Work& w) {
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+comma")}); !failed.isEmpty())
                 return failed;
             const std::optional<QRect> picker = waitForPlace(w, QStringLiteral("settings.general.glass"));
             const std::optional<QRect> settingsWindow = waitForPlace(w, QStringLiteral("settingsWindow"));
             if (!picker || !settingsWindow)
                 return QStringLiteral("Ctrl+, showed no general page with the glass picker");
             const std::optional<QRect> project = whereIs(w, QStringLiteral("projectWindowView"));
             if (!project)
                 return QStringLiteral("no place of the project window");
             QThread::msleep(800);
             // The project window's pixels that the settings window leaves uncovered.
             const auto uncovered = [&] {
                 QScreen* screen = QGuiApplication::primaryScreen();
                 QImage shot = screen ? screen->grabWindow(0).toImage() : QImage();
                 QList<QRgb> pixels;
                 for (int y = project->top(); y <= project->bottom(); y += 4)
                     for (int x = project->left(); x <= project->right(); x += 4)
                         if (!settingsWindow->adjusted(-4, -4, 4, 4).contains(QPoint(x, y)) && shot.valid(x, y))
                             pixels.append(shot.pixel(x, y));
                 return pixels;
             };
             const QList<QRgb> before = uncovered();
             if (before.isEmpty())
                 return QStringLiteral("the settings window covers the project window");
             // A still picture, so that a change after the click is the click's.
             QThread::msleep(300);
             if (uncovered() != before)
                 return QStringLiteral("the project window still changes before the click");
             // "ベタ塗り" is the picker's first segment, where the window has settled.
             const std::optional<QRect> segments = whereIs(w, QStringLiteral("settings.general.glass"));
             if (!segments || !clickAt(QPoint(segments->left() + segments->width() / 4, segments->center().y())))
                 return QStringLiteral("could not click the picker");
             const QString preferences = w.root + QStringLiteral("/config/Wexly/Wexly/io.wexly.Wexly.json");
             if (!becomes([&] { return readAll(preferences).contains("solid"); }))
                 return "the solid look is not in the preferences: " + QString::fromUtf8(readAll(preferences));
             return unless(becomes([&] { return uncovered() != before; }), QStringLiteral("ベタ塗り left the open project window as it was"));
         }},
        {"settings-language-relaunches-in-english", {},
         {"--project", "{project}", "--script", "logMenus,where:settings.general.language,where:settings.general.relaunch"},
         [](const Work& w) { return unless(emptyBoardOnDisk(w) && logCount(w, "[menu] ") == 7, "no board and menus of the first start"); },
         300,
         [](const Work& w) {
             // Ctrl+, opens the general page on a first start; English is the picker's last entry.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+comma")}); !failed.isEmpty())
                 return failed;
             const std::optional<QRect> picker = waitForPlace(w, QStringLiteral("settings.general.language"));
             if (!picker || !clickAt(picker->center()))
                 return QStringLiteral("no language picker to click");
             (void)inputHandledIn(w);
             if (!runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("End")})
                 || !runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}))
                 return QStringLiteral("xdotool could not choose English");
             const std::optional<QRect> relaunch = waitForPlace(w, QStringLiteral("settings.general.relaunch"));
             if (!relaunch || shownBy(w, QStringLiteral("settings.general.relaunch")) != QStringLiteral("再起動"))
                 return "choosing English showed no 再起動 button: " + shownBy(w, QStringLiteral("settings.general.language")).value_or("");
             const qsizetype from = logLineCount(w);
             if (!clickAt(relaunch->center()))
                 return QStringLiteral("could not click 再起動");
             if (const QString failed = w.app->followRelaunch(); !failed.isEmpty())
                 return failed;
             // The relaunched process runs the same script: its menus, in English.
             const QStringList wanted{"[menu] Wexly: Check for Updates…() Settings…(⌘,) — Quit Wexly(⌘q)",
                                      "[menu] Edit: Undo(⌘z) ", "[menu] Board: Place Note(⌘⇧n) "};
             const auto menus = [&] { return logLinesFrom(w, from).filter(QStringLiteral("[menu] ")); };
             const bool english = becomes([&] {
                 const QStringList lines = menus();
                 return std::all_of(wanted.begin(), wanted.end(), [&](const QString& text) {
                     return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(text); });
                 });
             });
             if (!english || menus().size() != 7)
                 return "the relaunched menus are not in English: " + menus().join(u'\n');
             // Every item of every menu, none left in Japanese.
             static const QRegularExpression japanese(QStringLiteral("[\\x{3040}-\\x{30ff}\\x{3400}-\\x{9fff}]"));
             return unless(!menus().join(u'\n').contains(japanese), "a relaunched menu shows Japanese: " + menus().join(u'\n'));
         }},
        {"crowded-band-keeps-its-controls", {},
         {"--project", "{project}", "--window-frame", "0,0,1040,720", "--script",
          "openPanels,where:centerBand,where:boardSegment,where:editorSegment,where:terminalCapsule,where:board.present,"
          "where:presentMenu"},
         [](const Work& w) { return unless(bool(whereIs(w, QStringLiteral("terminalCapsule"))), "no terminal capsule placed"); },
         300,
         [](const Work& w) {
             // Both side panels open in a narrow window: the toggle's segments and the terminal
             // capsule stand whole inside the band, and the present menu opens as a window above.
             QThread::msleep(500); // the panels' spring
             const std::optional<QRect> band = whereIs(w, QStringLiteral("centerBand"));
             if (!band)
                 return QStringLiteral("no centre band");
             for (const char* name : {"boardSegment", "editorSegment", "terminalCapsule"}) {
                 const std::optional<QRect> at = whereIs(w, QString::fromLatin1(name));
                 if (!at || !band->contains(*at))
                     return QStringLiteral("%1 is not whole inside the band").arg(QString::fromLatin1(name));
             }
             const std::optional<QRect> present = whereIs(w, QStringLiteral("board.present"));
             if (!present || !band->contains(present->center()) || !clickAt(present->center()))
                 return QStringLiteral("no present button to click inside the band");
             const std::optional<QRect> menu = waitForPlace(w, QStringLiteral("presentMenu"));
             if (!menu || menu->isEmpty())
                 return QStringLiteral("the present button opened no menu");
             // The pixel just inside the menu's edge is the menu's, not a panel's card drawn over it.
             const QColor inside = screenPixel(QPoint(menu->right() - 3, menu->center().y()));
             runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
             if (!becomes([&] { return screenPixel(QPoint(menu->right() - 3, menu->center().y())) != inside; }))
                 return QStringLiteral("the menu's pixels stayed after it closed, so it was not drawn on top");
             return QString();
         }},
        {"second-start-opens-its-project",
         [](const Work& w) { QDir().mkpath(w.root + QStringLiteral("/other")); },
         {"--project", "{project}"},
         [](const Work& w) { return unless(emptyBoardOnDisk(w), "no empty first board on disk"); },
         0, {}, {},
         [](const Work& w, const QString& executable, const QProcessEnvironment& environment) {
             // Relative to the second start's own folder.
             QProcess second;
             second.setProcessEnvironment(environment);
             second.setProcessChannelMode(QProcess::ForwardedChannels);
             second.setWorkingDirectory(w.root);
             second.start(executable, {QStringLiteral("--project"), QStringLiteral("other")});
             if (!second.waitForFinished(10000))
                 return QStringLiteral("the second start did not end");
             if (second.exitStatus() != QProcess::NormalExit || second.exitCode() != 0)
                 return QStringLiteral("the second start did not end with 0");
             const QString boards = w.root + QStringLiteral("/other/.tessary/boards");
             return unless(becomes([&] { return !QDir(boards).entryList({QStringLiteral("*.json")}, QDir::Files).isEmpty(); }),
                           "the running application did not open the second start's project");
         }},
        {"terminal-keys-type-paste-and-closed-tab-token", {},
         {"--project", "{project}", "--script",
          "where:canvas,where:terminal.area,where:terminal.focused,where:terminal.tab.close,where:terminal.layoutMenu,where:terminal.divider"},
         [](const Work& w) { return unless(boardFileHolds(w, {QStringLiteral("はじめてのボード")}), "no board file"); },
         300,
         [](const Work& w) {
             if (const QString failed = openTerminal(w); !failed.isEmpty())
                 return failed;
             if (!typeLine(QStringLiteral("echo hi > out.txt")) ||
                 !becomes([&] { return fileText(w.project + QStringLiteral("/out.txt")) == QStringLiteral("hi"); }))
                 return "typing echo hi > out.txt and Return wrote no out.txt: " + fileText(w.project + QStringLiteral("/out.txt"));
             // Ctrl+Shift+V pastes the clipboard, which this runner holds; no Return is added.
             QGuiApplication::clipboard()->setText(QStringLiteral("echo pasted > pasted.txt"));
             spinEvents(300);
             runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+shift+v")});
             // The runner answers for its clipboard only while its event loop runs: it runs
             // until the pasted line is on the terminal's screen.
             QElapsedTimer pasting;
             pasting.start();
             const auto pastedShown = [&] {
                 return shownBy(w, QStringLiteral("terminal.focused")).value_or(QString()).contains(u"echo pasted > pasted.txt");
             };
             while (!pastedShown() && pasting.elapsed() < widgetWaitMs)
                 spinEvents(100);
             if (!pastedShown())
                 return QStringLiteral("Ctrl+Shift+V showed no pasted line in the terminal");
             // A line pasted with its Return would have run by now: nothing marks that it did not.
             spinEvents(1000);
             if (QFileInfo::exists(w.project + QStringLiteral("/pasted.txt")))
                 return QStringLiteral("the paste ran without a Return");
             runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
             if (!becomes([&] { return fileText(w.project + QStringLiteral("/pasted.txt")) == QStringLiteral("pasted"); }))
                 return QStringLiteral("Ctrl+Shift+V pasted nothing the shell ran");
             // The tab's token reaches the board until the tab is closed.
             if (!typeLine(QStringLiteral("printenv TSRY_BOARD_TOKEN > tok; printenv TSRY_BOARD_URL > url")) ||
                 !becomes([&] { return !fileText(w.project + QStringLiteral("/url")).isEmpty(); }))
                 return QStringLiteral("the tab has no board token or address");
             const QJsonObject session{{QStringLiteral("url"), fileText(w.project + QStringLiteral("/url"))},
                                       {QStringLiteral("token"), fileText(w.project + QStringLiteral("/tok"))},
                                       {QStringLiteral("steps"), QStringLiteral("connect")}};
             if (const QJsonObject open = mcpClient(session); open.contains(QStringLiteral("error")))
                 return "the tab's token was refused while the tab is open: " +
                        QString::fromUtf8(QJsonDocument(open).toJson(QJsonDocument::Compact));
             const std::optional<QRect> close = waitForPlace(w, QStringLiteral("terminal.tab.close"));
             // Where the panel's layout menu is when the panel is open.
             const std::optional<QRect> shownLayout = whereIs(w, QStringLiteral("terminal.layoutMenu"));
             if (!close || !clickAt(close->center()))
                 return QStringLiteral("no close button on the tab");
             (void)inputHandledIn(w);
             const QJsonObject closed = mcpClient(session);
             if (closed.value(QStringLiteral("code")).toInt() != 401)
                 return "the closed tab's token was not refused with 401: " +
                        QString::fromUtf8(QJsonDocument(closed).toJson(QJsonDocument::Compact));
             // The last tab's close hid the panel; Ctrl+J opens it on a new tab. The layout
             // menu: its last item splits, its first docks the panel on the left, which is
             // stored for the project.
             if (!becomes([&] { return lastLogLine(w, QStringLiteral(" terminal.area")).contains(u"[gone]"); }))
                 return QStringLiteral("the last tab's close did not hide the panel");
             const qsizetype hidden = logLineCount(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+j")}); !failed.isEmpty())
                 return failed;
             // The panel slides in: its menu button counts once it is back where it was.
             const QString shownAt = shownLayout ? QStringLiteral("[where] terminal.layoutMenu %1 %2 %3 %4")
                                                       .arg(shownLayout->x()).arg(shownLayout->y())
                                                       .arg(shownLayout->width()).arg(shownLayout->height())
                                                 : QString();
             if (!shownLayout || !becomes([&] { return lastLineFrom(w, hidden, QStringLiteral("[where] terminal.layoutMenu ")) == shownAt; }))
                 return QStringLiteral("no layout menu button");
             const std::optional<QRect> layout = shownLayout;
             const auto choose = [&](const QString& key) {
                 clickAt(layout->center());
                 (void)inputHandledIn(w);
                 runs(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
                 QThread::msleep(200);
                 runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
                 (void)inputHandledIn(w);
             };
             choose(QStringLiteral("Up"));
             if (!waitForPlace(w, QStringLiteral("terminal.divider")))
                 return QStringLiteral("the layout menu's split shows no second pane");
             choose(QStringLiteral("Down"));
             const QString preferences = w.root + QStringLiteral("/config/Wexly/Wexly/io.wexly.Wexly.json");
             return unless(becomes([&] {
                               const QJsonObject stored = QJsonDocument::fromJson(readAll(preferences)).object();
                               return stored.value(QStringLiteral("terminal.") + w.project + QStringLiteral(".dock")).toString() ==
                                      QStringLiteral("left");
                           }),
                           "the layout menu did not dock the panel on the left: " + QString::fromUtf8(readAll(preferences)));
         },
         {}, {}, false, false, {}, {},
         [](const Work& w) {
             // The shell takes Ctrl+Q: a click on the board takes the keys back first.
             const std::optional<QRect> canvas = whereIs(w, QStringLiteral("canvas"));
             if (!canvas || !clickAt(canvas->center()))
                 return QStringLiteral("no click on the board");
             return quitByKeys(w);
         }},
        {"terminal-osc-notification-posts-in-the-background", {},
         {"--project", "{project}", "--script", "where:terminal.area,where:terminal.focused"},
         [](const Work& w) { return unless(boardFileHolds(w, {QStringLiteral("はじめてのボード")}), "no board file"); },
         300,
         [](const Work& w) {
             // The case's bus is its own (dbus-run-session): the runner serves notifications on it.
             NotificationServer server;
             QDBusConnection bus = QDBusConnection::sessionBus();
             if (!bus.isConnected())
                 return QStringLiteral("no session bus for the case (dbus-run-session)");
             if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &server) ||
                 !bus.registerService(QLatin1String(NotificationServer::interfaceName)))
                 return QStringLiteral("the runner could not serve org.freedesktop.Notifications on the case's bus");
             const auto done = [&](const QString& failed) {
                 bus.unregisterService(QLatin1String(NotificationServer::interfaceName));
                 bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
                 return failed;
             };
             if (const QString failed = openTerminal(w); !failed.isEmpty())
                 return done(failed);
             // In front, the application keeps a program's notification to itself.
             if (!typeLine(QStringLiteral("printf '\\e]777;notify;Front;seen\\a'")))
                 return done(QStringLiteral("xdotool could not type into the terminal"));
             if (notified(server, {QStringLiteral("Front"), QStringLiteral("seen")}, 1500))
                 return done(QStringLiteral("a notification was posted while the application was in front"));
             // The program notifies once a window of the runner's own has taken the focus.
             if (!typeLine(QStringLiteral("sleep 3; printf '\\e]777;notify;Build;done\\a'")))
                 return done(QStringLiteral("xdotool could not type into the terminal"));
             QWindow front;
             front.setTitle(QStringLiteral("e2e-runner-in-front"));
             front.resize(200, 120);
             front.show();
             spinEvents(300);
             const QStringList windows = visibleWindows(front.title());
             if (windows.isEmpty() ||
                 !runs(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), windows.first()}))
                 return done(QStringLiteral("the runner's window did not take the focus"));
             if (!notified(server, {QStringLiteral("Build"), QStringLiteral("done")}, 10000)) {
                 QStringList seen;
                 for (const QStringList& call : server.calls())
                     seen << call.join(QLatin1Char('/'));
                 return done("no Notify call \"Build\" / \"done\" reached the case's notification server; calls: " +
                             seen.join(QStringLiteral(", ")));
             }
             return done({});
         }},
        {"terminal-ctrl-keys-reach-the-program", [](const Work& w) { bashWithProfile(w, {}); },
         {"--project", "{project}", "--script", "where:terminal.area,where:terminal.focused"},
         [](const Work& w) { return unless(boardFileHolds(w, {QStringLiteral("はじめてのボード")}), "no board file"); },
         300,
         [](const Work& w) {
             if (const QString failed = openTerminal(w); !failed.isEmpty())
                 return failed;
             const auto key = [](const char* chord) {
                 return runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QLatin1String(chord)});
             };
             const auto type = [](const QString& text) {
                 return typeText(text, 30);
             };
             // Ctrl+C interrupts a running program, which ends with SIGINT's status.
             if (!typeLine(QStringLiteral("sleep 100")))
                 return QStringLiteral("xdotool could not type into the terminal");
             if (!becomes([&] { return programRunsIn(w.project, QByteArray("sleep\0" "100\0", 10)); }))
                 return QStringLiteral("the shell never ran sleep 100");
             key("ctrl+c");
             if (!becomes([&] { return !programRunsIn(w.project, QByteArray("sleep\0" "100\0", 10)); }))
                 return QStringLiteral("Ctrl+C did not end sleep 100");
             if (!typeLine(QStringLiteral("echo $? > rc.txt")) ||
                 !becomes([&] { return fileText(w.project + QStringLiteral("/rc.txt")) == QStringLiteral("130"); }))
                 return "Ctrl+C did not end sleep 100 (rc.txt: " + fileText(w.project + QStringLiteral("/rc.txt")) + ")";
             // The line editor's own chords: Ctrl+W erases a word, Ctrl+T swaps two characters.
             type(QStringLiteral("echo one two"));
             key("ctrl+w");
             type(QStringLiteral("three ab"));
             key("ctrl+t");
             if (!typeLine(QStringLiteral(" > keys.txt")) ||
                 !becomes([&] { return fileText(w.project + QStringLiteral("/keys.txt")) == QStringLiteral("one three ba"); }))
                 return "Ctrl+W and Ctrl+T did not edit the line (keys.txt: " + fileText(w.project + QStringLiteral("/keys.txt")) + ")";
             // Ctrl+Q reaches the shell too: it neither quits the app nor closes the window.
             key("ctrl+q");
             type(QStringLiteral("x")); // taken literally after Ctrl+Q where that quotes the next key
             key("ctrl+u");
             (void)inputHandled();
             if (visibleWindows(QFileInfo(w.project).fileName()).isEmpty())
                 return QStringLiteral("a Ctrl chord typed into the terminal closed the project window");
             if (!typeLine(QStringLiteral("echo still > still.txt")) ||
                 !becomes([&] { return fileText(w.project + QStringLiteral("/still.txt")) == QStringLiteral("still"); }))
                 return QStringLiteral("the shell took no line after Ctrl+Q");
             // Every Ctrl chord of a letter, digit or punctuation key, read raw by od, gives the
             // bytes that xterm gives for the same keys on the same X server.
             QStringList chords;
             for (char c = 'a'; c <= 'z'; ++c)
                 chords.append(QString(QLatin1Char(c)));
             for (char c = '0'; c <= '9'; ++c)
                 chords.append(QString(QLatin1Char(c)));
             chords << QStringList{"grave", "asciitilde", "exclam", "at", "numbersign", "dollar", "percent",
                                   "asciicircum", "ampersand", "asterisk", "parenleft", "parenright", "minus",
                                   "underscore", "equal", "plus", "bracketleft", "braceleft", "bracketright",
                                   "braceright", "backslash", "bar", "semicolon", "colon", "apostrophe", "quotedbl",
                                   "comma", "less", "period", "greater", "slash", "question", "space"};
             for (QString& chord : chords)
                 chord.prepend(QStringLiteral("ctrl+"));
             // The editing keys with every mix of Ctrl, Shift and Alt, but Ctrl+Shift+Tab, the
             // window's own walk of the focus.
             for (const char* editing : {"Return", "Tab", "BackSpace", "Escape"})
                 for (const char* mix : {"", "ctrl+", "shift+", "alt+", "ctrl+shift+", "ctrl+alt+", "shift+alt+", "ctrl+shift+alt+"})
                     if (qstrcmp(mix, "ctrl+shift+") != 0 || qstrcmp(editing, "Tab") != 0)
                         chords.append(QLatin1String(mix) + QLatin1String(editing));
             // Read raw a byte at a time until "q", each chord followed by "x" to tell the chords
             // apart (a chord may send several bytes).
             const QString capture =
                 QStringLiteral("stty raw -echo; : > %1.ready; while b=$(dd bs=1 count=1 2>/dev/null | od -An -tx1 | tr -d ' '); "
                                "[ \"$b\" != 71 ]; do printf '%s ' \"$b\"; done > %1; stty sane; echo end >> %1");
             const auto pressAll = [&] {
                 for (const QString& chord : chords) {
                     key(qPrintable(chord));
                     key("x");
                     QThread::msleep(20);
                 }
                 key("q");
             };
             // The bytes of each chord, once the reader has seen "q".
             const auto bytesIn = [&](const QString& path) {
                 QStringList bytes = fileText(path).simplified().split(u' ', Qt::SkipEmptyParts);
                 if (bytes.isEmpty() || bytes.takeLast() != QStringLiteral("end"))
                     return QStringList();
                 QStringList each{QString()};
                 for (const QString& byte : bytes) {
                     if (byte == QStringLiteral("78"))
                         each.append(QString());
                     else
                         each.last() += (each.last().isEmpty() ? QString() : QStringLiteral(" ")) + byte;
                 }
                 each.removeLast(); // what came after the last "x"
                 return each;
             };
             const QString ours = w.project + QStringLiteral("/ctrl-ours.od");
             if (!typeLine(capture.arg(QStringLiteral("ctrl-ours.od"))))
                 return QStringLiteral("xdotool could not type the raw capture");
             if (!becomes([&] { return QFileInfo::exists(ours + QStringLiteral(".ready")); }))
                 return QStringLiteral("the raw capture did not start in the terminal");
             pressAll();
             if (!becomesWithin(60, [&] { return bytesIn(ours).size() == chords.size(); }))
                 return "the reader took no " + QString::number(chords.size()) + " chords in the terminal: " + fileText(ours);
             const QString theirs = w.root + QStringLiteral("/ctrl-xterm.od");
             QProcess xterm;
             xterm.setProcessChannelMode(QProcess::ForwardedChannels);
             // Alt sends ESC first, as in the terminal, and Alt+Return is no full-screen switch.
             xterm.start(QStringLiteral("xterm"), {QStringLiteral("-xrm"), QStringLiteral("XTerm*metaSendsEscape: true"),
                                                   QStringLiteral("-xrm"), QStringLiteral("XTerm*omitTranslation: fullscreen"),
                                                   QStringLiteral("-title"), QStringLiteral("ctrl-keys-xterm"), QStringLiteral("-e"),
                                                   QStringLiteral("sh"), QStringLiteral("-c"), capture.arg(theirs)});
             const auto endXterm = qScopeGuard([&] {
                 xterm.kill();
                 xterm.waitForFinished(2000);
             });
             QStringList xterms;
             if (!xterm.waitForStarted(10000) ||
                 !becomes([&] { return !(xterms = visibleWindows(QStringLiteral("ctrl-keys-xterm"))).isEmpty(); }))
                 return QStringLiteral("xterm did not start (scripts/setup installs it)");
             if (!runs(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), xterms.first().trimmed()}))
                 return QStringLiteral("xdotool could not focus xterm");
             if (!becomes([&] { return QFileInfo::exists(theirs + QStringLiteral(".ready")); }))
                 return QStringLiteral("the raw capture did not start in xterm");
             pressAll();
             if (!becomesWithin(60, [&] { return bytesIn(theirs).size() == chords.size(); }))
                 return "xterm's reader took no " + QString::number(chords.size()) + " chords: " + fileText(theirs);
             const QStringList expected = bytesIn(theirs), got = bytesIn(ours);
             QStringList differ;
             for (qsizetype i = 0; i < chords.size(); ++i)
                 if (got[i] != expected[i])
                     differ.append(QStringLiteral("%1 %2 (xterm %3)").arg(chords[i], got[i], expected[i]));
             return unless(differ.isEmpty(), "the terminal sent other bytes than xterm: " + differ.join(QStringLiteral(", ")));
         }},
        {"terminal-repeat-as-first-output-keeps-the-app-going", [](const Work& w) { bashWithProfile(w, "\\033[b\\033[5b"); },
         {"--project", "{project}", "--script", "where:terminal.area,where:terminal.focused"},
         [](const Work& w) { return unless(boardFileHolds(w, {QStringLiteral("はじめてのボード")}), "no board file"); },
         300,
         [](const Work& w) {
             if (const QString failed = openTerminal(w); !failed.isEmpty())
                 return failed;
             if (!typeLine(QStringLiteral("echo shown > shown.txt")) ||
                 !becomes([&] { return fileText(w.project + QStringLiteral("/shown.txt")) == QStringLiteral("shown"); }))
                 return QStringLiteral("after a repeat as the shell's first output the typed line never ran");
             return unless(!visibleWindows(QFileInfo(w.project).fileName()).isEmpty(), "the project window is gone");
         }},
        {"mcp-outside-token-writes-a-note",
         [](const Work& w) { allowOutsideTerminals(w, casePort() = freeServerPort()); },
         {"--project", "{project}"},
         [](const Work& w) {
             if (!casePort())
                 return QStringLiteral("no free port for the board's server");
             if (!boardFileHolds(w, {QStringLiteral("はじめてのボード")}) || !listensOn(casePort()))
                 return QStringLiteral("the board's server does not listen on the stored port %1").arg(casePort());
             // The outside token is in the keyring under the project's account, and only there.
             const auto token = outputOf(QStringLiteral("secret-tool"),
                                         {QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("com.wexly.WexlyBoards"),
                                          QStringLiteral("user"), QStringLiteral("mcp-external-") + w.project});
             if (!token || token->trimmed().isEmpty())
                 return QStringLiteral("secret-tool finds no outside token for the project");
             QDirIterator files(w.root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             while (files.hasNext()) {
                 const QString path = files.next();
                 if (readAll(path).contains(token->trimmed().toUtf8()))
                     return "the outside token is written in the clear in " + path;
             }
             const QJsonObject report = mcpClient(
                 {{QStringLiteral("url"), QStringLiteral("http://127.0.0.1:%1/mcp").arg(casePort())},
                  {QStringLiteral("token"), token->trimmed()},
                  {QStringLiteral("steps"), QStringLiteral("note")},
                  {QStringLiteral("note"), QStringLiteral("外から来たメモ")}});
             if (report.contains(QStringLiteral("error")) || report.value(QStringLiteral("created")).toObject().value(QStringLiteral("isError")).toBool())
                 return "the client could not write: " + QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Compact));
             return unless(becomes([&] { return boardFileHolds(w, {QStringLiteral("外から来たメモ")}); }),
                           "the client's note is not in the board file: " + boardText(w));
         },
         0, {}, {}, {}, false, true},
        {"canvas-click-and-shift-click",
         board({{1, {300, 300, 180, 96}, {{"text", "一"}}}, {2, {640, 300, 180, 96}, {{"text", "二"}}}}),
         canvasArguments, canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             parkPointer(v);
             // Just left of the first note, where its outline runs.
             const QRect edge = v.rect(295, 320, 4, 50);
             const QImage unselected = grabScreen(edge);
             clickWith(v.at(390, 348));
             parkPointer(v);
             if (changedPixels(unselected, grabScreen(edge)) < 20)
                 return QStringLiteral("a click drew no selection outline");
             // Above the gap between the notes, where the dashed bounds of both run.
             const QRect gap = v.rect(500, 290, 120, 8);
             const QImage single = grabScreen(gap);
             clickWith(v.at(730, 348), {QStringLiteral("shift")});
             parkPointer(v);
             return unless(changedPixels(single, grabScreen(gap)) >= 15, "a Shift-click drew no bounds around both notes");
         }},
        {"comment-tool-posts-replies-moves-and-resolves",
         board({{1, {300, 300, 180, 96}, {{"text", "一"}}}, {2, {700, 300, 180, 96}, {{"text", "二"}}}}),
         [] {
             // A stand-in window shortcut on the keys the composer posts with.
             QStringList arguments = chromeArguments({QStringLiteral("commentInput"), QStringLiteral("commentResolve")});
             arguments.last() += QStringLiteral(",catchShortcut:Ctrl+Return");
             return arguments;
         }(),
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             const auto thread = [&] { return boardOnDisk(w).value("comments").toArray().at(0).toObject(); };
             const auto messages = [&] { return thread().value("messages").toArray(); };
             if (const QString failed = pressKeys(w, {QStringLiteral("c")}); !failed.isEmpty())
                 return failed;
             clickWith(v.at(390, 348));
             if (!waitForPlace(w, QStringLiteral("commentInput")))
                 return QStringLiteral("the comment tool's click opened no composer");
             (void)inputHandledIn(w);
             if (!typeText(QStringLiteral("確認して")))
                 return QStringLiteral("xdotool could not type the comment");
             // The field takes the keys it handles before the menus: Ctrl+A selects its text, not the
             // board, and BackSpace deletes a character, not the note.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
                 !failed.isEmpty())
                 return failed;
             if (!typeText(QStringLiteral("確認して")))
                 return QStringLiteral("xdotool could not type the comment again");
             // Ctrl+Return posts; a plain comment goes to the AI as a question with it.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+Return")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return messages().at(0).toObject().value("text").toString() == QStringLiteral("確認して"); }))
                 return "no posted thread on disk: " + QString::fromUtf8(QJsonDocument(thread()).toJson(QJsonDocument::Compact));
             // A window shortcut of Ctrl+Return stands by: the composer took the keys first.
             if (lastLogLine(w, QStringLiteral("[shortcut] ")).contains(QStringLiteral("taken")))
                 return QStringLiteral("a window shortcut took Ctrl+Return from the composer");
             if (lastLogLine(w, QStringLiteral("[shortcut] Ctrl+Return ready")).isEmpty())
                 return QStringLiteral("no stand-in shortcut stood by to take Ctrl+Return");
             if (countOnDisk(w, "nodes") != 2)
                 return QStringLiteral("a key typed into the composer deleted a note");
             if (thread().value("target").toString() != nodeID(1) || thread().value("intent").toString() != u"question")
                 return "the thread is not a question on the first note: " +
                        QString::fromUtf8(QJsonDocument(thread()).toJson(QJsonDocument::Compact));
             // The card opens with its reply field focused.
             (void)inputHandledIn(w);
             if (!typeText(QStringLiteral("返事です")))
                 return QStringLiteral("xdotool could not type the reply");
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return messages().size() == 2; }))
                 return QStringLiteral("the reply did not reach the board file");
             if (messages().at(1).toObject().value("text").toString() != QStringLiteral("返事です"))
                 return "the reply reads " + messages().at(1).toObject().value("text").toString();
             // The pin carried onto the second note re-attaches the thread there.
             pressAndCarry(v.at(400, 336), v.at(800, 336));
             releaseButton();
             if (!becomes([&] { return thread().value("target").toString() == nodeID(2); }))
                 return "the dragged pin did not move the thread to the second note: " +
                        QString::fromUtf8(QJsonDocument(thread()).toJson(QJsonDocument::Compact));
             QThread::msleep(500);
             const std::optional<QRect> resolve = waitForPlace(w, QStringLiteral("commentResolve"));
             if (!resolve)
                 return QStringLiteral("the thread card shows no resolve button");
             clickAt(resolve->center());
             if (!becomes([&] { return thread().contains("resolved"); }))
                 return QStringLiteral("the resolve button did not resolve the thread on disk");
             return unless(messages().size() == 2 && countOnDisk(w, "comments") == 1,
                           "resolving changed the thread's messages");
         }},
        {"comment-sent-with-return-and-the-arrow-or-the-arrow-alone-is-stored-once",
         board({{1, {300, 300, 180, 96}, {{"text", "一"}}}, {2, {700, 300, 180, 96}, {{"text", "二"}}}}),
         chromeArguments({QStringLiteral("commentInput"), QStringLiteral("commentIntent"), QStringLiteral("commentSend"),
                          QStringLiteral("AI に依頼")}),
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             const auto texts = [&] {
                 QStringList out;
                 for (const QJsonValue& thread : boardOnDisk(w).value("comments").toArray())
                     out << thread.toObject().value("messages").toArray().at(0).toObject().value("text").toString();
                 return out;
             };
             // A comment for the AI on a note: the tool, a click, the words and "AI に依頼".
             const auto compose = [&](QPointF at, const QString& text) -> QString {
                 if (const QString failed = pressKeys(w, {QStringLiteral("c")}); !failed.isEmpty())
                     return failed;
                 clickWith(v.at(at.x(), at.y()));
                 if (!waitForPlace(w, QStringLiteral("commentInput")))
                     return QStringLiteral("the comment tool's click opened no composer");
                 (void)inputHandledIn(w);
                 if (!typeText(text))
                     return QStringLiteral("xdotool could not type the comment");
                 if (const QString failed = clickPlace(w, QStringLiteral("commentIntent")); !failed.isEmpty())
                     return failed;
                 if (const QString failed = clickPlace(w, QStringLiteral("AI に依頼")); !failed.isEmpty())
                     return "the intent menu: " + failed;
                 return {};
             };
             if (const QString failed = compose({390, 348}, QStringLiteral("please summarise")); !failed.isEmpty())
                 return failed;
             // Return, then at once the arrow where it was.
             const std::optional<QRect> arrow = waitForPlace(w, QStringLiteral("commentSend"));
             if (!arrow)
                 return QStringLiteral("the composer shows no send arrow");
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             clickAt(arrow->center());
             if (!becomes([&] { return texts().contains(QStringLiteral("please summarise")); }))
                 return "Return and the arrow stored no thread: " + texts().join(u'|');
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape"), QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             // The arrow alone.
             if (const QString failed = compose({790, 348}, QStringLiteral("and the second")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("commentSend")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return texts().size() >= 2; }))
                 return "the arrow stored no thread: " + texts().join(u'|');
             QThread::msleep(1000);
             return unless(texts() == QStringList({QStringLiteral("please summarise"), QStringLiteral("and the second")}),
                           "the board file holds the threads " + texts().join(u'|'));
         }},
        // Hundreds of pins over one another, the pointer resting on them: the window
        // does no work at rest, and a Ctrl+wheel step zooms at once.
        {"comments-hundreds-of-pins-under-a-resting-pointer-leave-the-window-idle",
         boardWithThreadsOnNotes(480), chromeArguments({}), canvasShown, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             const std::optional<View> v = viewport(w);
             if (!v)
                 return QStringLiteral("no viewport line");
             // Over the pins in small steps, then at rest on them.
             const QPoint canvas = v->origin.toPoint();
             const QPoint from = canvas + QPoint(300, 700), to = canvas + QPoint(600, 430);
             for (int i = 1; i <= 12; ++i)
                 if (!moveTo(from + (to - from) * i / 12))
                     return QStringLiteral("xdotool could not move the pointer");
             if (!inputHandled())
                 return QStringLiteral("the application did not answer");
             const qint64 pid = w.app->pid();
             // The main thread's processor time, in clock ticks.
             const auto ticks = [pid]() -> std::optional<qint64> {
                 const QByteArray stat = readAll(QStringLiteral("/proc/%1/task/%1/stat").arg(pid));
                 const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
                 if (fields.size() < 13)
                     return std::nullopt;
                 return fields[11].toLongLong() + fields[12].toLongLong();
             };
             const std::optional<qint64> before = ticks();
             QElapsedTimer clock;
             clock.start();
             // What is measured is the application's own time at rest.
             QThread::sleep(10);
             const std::optional<qint64> after = ticks();
             if (!before || !after)
                 return QStringLiteral("no /proc stat of the application's main thread");
             const double share = double(*after - *before) / double(::sysconf(_SC_CLK_TCK)) / (clock.elapsed() / 1000.0);
             if (share >= 0.05)
                 return QStringLiteral("at rest the main thread took %1 % of a core").arg(share * 100, 0, 'f', 1);
             // A Ctrl+wheel step over the pins changes the view.
             if (!xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"), QStringLiteral("4"),
                           QStringLiteral("keyup"), QStringLiteral("ctrl")}))
                 return QStringLiteral("xdotool could not turn the wheel");
             return unless(becomes([&] {
                               const std::optional<View> now = viewport(w);
                               return now && (now->scale != v->scale || now->offset != v->offset);
                           }),
                           "a Ctrl+wheel step left the view at " + lastLogLine(w, QStringLiteral("[viewport] ")));
         }},
        // A hand that goes on to the send arrow after Return, or clicks the arrow and moves on:
        // the thread's card opens where the composer was, its first row's delete button where
        // the arrow was. Ten threads each way, the pointer gliding from the field, from the
        // pin's spot and from the arrow itself; every thread stays, once.
        {"comment-return-then-a-gliding-click-on-the-arrow-keeps-every-thread",
         board({{1, {300, 300, 180, 96}, {{"text", "一"}}}, {2, {700, 300, 180, 96}, {{"text", "二"}}}}),
         chromeArguments({QStringLiteral("commentInput"), QStringLiteral("commentSend")}),
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             const auto texts = [&] {
                 QStringList out;
                 for (const QJsonValue& thread : boardOnDisk(w).value("comments").toArray())
                     out << thread.toObject().value("messages").toArray().at(0).toObject().value("text").toString();
                 return out;
             };
             // In small steps, each one handled before the next.
             const auto glide = [](QPoint from, QPoint to, int steps) {
                 for (int i = 1; i <= steps; ++i)
                     if (!moveTo(from + (to - from) * i / steps))
                         return false;
                 return true;
             };
             QStringList expected;
             for (int i = 0; i < 20; ++i) {
                 const bool withReturn = i < 10;
                 const QString text = QStringLiteral("%1 %2").arg(withReturn ? u"r" : u"a").arg(i);
                 // Spots in a row, each reached from below, clear of the earlier pins.
                 const QPoint spot = v.at(200 + 60 * (i % 10), 200 + 300 * (i / 10));
                 if (const QString failed = pressKeys(w, {QStringLiteral("c")}); !failed.isEmpty())
                     return failed;
                 if (!glide(spot + QPoint(0, 40), spot, 4) || !clickWith(spot))
                     return QStringLiteral("xdotool could not click the board");
                 // The composer's field beside the spot (a thread card's reply field lies lower).
                 std::optional<QRect> field, arrow;
                 if (!becomes([&] {
                         field = waitForPlace(w, QStringLiteral("commentInput"));
                         arrow = waitForPlace(w, QStringLiteral("commentSend"));
                         return field && arrow && arrow->left() > spot.x() && arrow->top() < spot.y() + 45;
                     }))
                     return QStringLiteral("the comment tool's click opened no composer at ") + QString::number(i);
                 if (!typeText(text))
                     return QStringLiteral("xdotool could not type the comment");
                 const QPoint from = i % 3 == 0 ? spot : i % 3 == 1 ? QPoint(field->left() + 20, field->center().y())
                                                                      : arrow->center();
                 if (!glide(spot, from, 4))
                     return QStringLiteral("xdotool could not move the pointer");
                 if (withReturn) {
                     // Return half way, the rest of the way after it, and the click.
                     const QPoint half = from + (arrow->center() - from) / 2;
                     if (!glide(from, half, 4))
                         return QStringLiteral("xdotool could not move the pointer");
                     if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                         return failed;
                     if (!glide(half, arrow->center(), 4) || !clickWith(arrow->center()))
                         return QStringLiteral("xdotool could not click where the arrow was");
                 } else {
                     // The arrow, and the hand moving on over the new card.
                     if (!glide(from, arrow->center(), 4) || !clickWith(arrow->center()))
                         return QStringLiteral("xdotool could not click the arrow");
                     if (!glide(arrow->center(), arrow->center() + QPoint(-6, 3), 3) || !clickWith(arrow->center() + QPoint(-6, 3)))
                         return QStringLiteral("xdotool could not click on the card");
                 }
                 expected << text;
                 if (!inputHandled())
                     return QStringLiteral("the application did not answer");
                 if (const QString failed = pressKeys(w, {QStringLiteral("Escape"), QStringLiteral("Escape")}); !failed.isEmpty())
                     return failed;
             }
             // The last thread on disk says every earlier step's change is there too.
             if (!becomes([&] { return texts().contains(expected.last()); }))
                 return "the last thread never reached the file: " + texts().join(u'|');
             return unless(texts() == expected, "the board file holds the threads " + texts().join(u'|'));
         }},
        {"comments-tray-reveals-a-far-thread-and-undo-keeps-the-reply",
         boardWithFarThread({{1, {300, 300, 180, 96}, {{"text", "一"}}}}, {3000, 2400}, QStringLiteral("遠くの確認")),
         chromeArguments({QStringLiteral("commentsTrayButton"), QStringLiteral("commentsTrayRow"),
                          QStringLiteral("commentInput")}),
         canvasShown, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             const View v = *viewport(w);
             const auto messages = [&] {
                 return boardOnDisk(w).value("comments").toArray().at(0).toObject().value("messages").toArray();
             };
             // An undoable edit first: the note moved by a drag.
             pressAndCarry(v.at(390, 348), v.at(390, 548));
             releaseButton();
             if (!becomes([&] { return frameOnDisk(w, 1) && frameOnDisk(w, 1)->y() == 500; }))
                 return QStringLiteral("the note did not move");
             const std::optional<QRect> tray = waitForPlace(w, QStringLiteral("commentsTrayButton"));
             if (!tray)
                 return QStringLiteral("no comments tray in the band");
             clickAt(tray->center());
             const std::optional<QRect> row = waitForPlace(w, QStringLiteral("commentsTrayRow"));
             if (!row)
                 return QStringLiteral("the tray lists no thread");
             clickAt(row->center());
             // The canvas scrolls the far thread into the middle and opens its card.
             if (!becomes([&] {
                     const std::optional<View> now = viewport(w);
                     return now && now->offset.x() < -2000 && now->offset.y() < -1500;
                 }))
                 return QStringLiteral("revealing the thread did not scroll the canvas to it");
             if (!waitForPlace(w, QStringLiteral("commentInput")))
                 return QStringLiteral("the revealed thread shows no card");
             (void)inputHandledIn(w);
             if (!typeText(QStringLiteral("見ました")))
                 return QStringLiteral("xdotool could not type the reply");
             if (const QString failed = pressKeys(w, {QStringLiteral("Return"), QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return messages().size() == 2; }))
                 return QStringLiteral("the reply did not reach the board file");
             // Undo takes back the move, never the reply.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+z")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return frameOnDisk(w, 1) && frameOnDisk(w, 1)->y() == 300; }))
                 return QStringLiteral("Ctrl+Z did not undo the move");
             if (messages().size() != 2 || messages().at(1).toObject().value("text").toString() != u"見ました")
                 return QStringLiteral("undo changed the thread");
             // Saved and opened again, the thread is still there and counted.
             const qsizetype from = logLineCount(w);
             if (const QString failed = w.app->restart(); !failed.isEmpty())
                 return failed;
             QString shown;
             const bool counted = becomes([&] {
                 shown = lastLineFrom(w, from, QStringLiteral("[shows] commentsTrayButton "));
                 return shown.contains(QStringLiteral("コメント 1"));
             });
             return unless(counted && messages().size() == 2, "after reopening the tray shows " + shown);
         }},
        {"canvas-snap-move-then-undo",
         board({{1, {300, 300, 180, 96}, {{"text", "基準"}}},
                {2, {640, 420, 180, 96}, {{"text", "動かす"}, {"color", "blue"}}},
                {3, {300, 520, 180, 120}, {{"text", "左端の基準"}, {"color", "green"}}}}),
         canvasArguments, canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             parkPointer(v);
             // Between the two notes along the first one's top edge.
             const QRect guide = v.rect(500, 298, 120, 5);
             const QImage before = grabScreen(guide);
             pressAndCarry(v.at(730, 468), v.at(730, 353));
             const int shown = changedPixels(before, grabScreen(guide));
             releaseButton();
             if (shown < 20)
                 return QStringLiteral("no guide while the button was held");
             if (!becomes([&] { return frameOnDisk(w, 2) && frameOnDisk(w, 2)->y() == 300; }))
                 return "the moved note's top is not 300 on disk: " + text(frameOnDisk(w, 2).value_or(QRectF()));
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+z")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return frameOnDisk(w, 2) == QRectF(640, 420, 180, 96); }),
                           "Ctrl+Z did not undo the move");
         }},
        // Ctrl+wheel zooms a 10 000-note board with edges out and in by quick steps: the frames
        // of the zoom, as the debug counters time them, stay within three times the benchmark's
        // 1.5 of a pan of the same view (a zoom step stretches the kept pictures; they are drawn
        // anew only at rest).
        {"canvas-zoom-frames-of-a-large-board-with-edges",
         boardWithEdges(10000, 0.3),
         {"--project", "{project}", "--count", "--script", "closePanels,where:canvas,watchViewport"},
         [](const Work& w) {
             return unless(viewport(w).has_value() && !canvasFrames(w).isEmpty(), "no [where] canvas, [viewport] or [frame] lines");
         },
         300,
         [](const Work& w) {
             const std::optional<View> v = viewport(w);
             if (!v || !focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             const std::optional<QRect> canvas = whereIs(w, QStringLiteral("canvas"));
             if (!canvas || !moveTo(canvas->center()))
                 return QStringLiteral("no canvas to point at");
             QThread::msleep(1500);
             const double before = viewport(w) ? viewport(w)->scale : v->scale;
             // Steps 30 ms apart, quicker than the render scale settles (0.14 s), as a person's
             // wheel turns; the frames of each burst once it has been drawn.
             const auto burst = [&](const QStringList& keys, const QStringList& buttons, bool zooming) {
                 const qsizetype from = canvasFrames(w).size();
                 QStringList arguments;
                 for (const QString& key : keys)
                     arguments << QStringLiteral("keydown") << key;
                 for (int i = 0; i < 24; ++i)
                     arguments << QStringLiteral("click") << buttons[i % buttons.size()] << QStringLiteral("sleep")
                               << QStringLiteral("0.03");
                 for (const QString& key : keys)
                     arguments << QStringLiteral("keyup") << key;
                 xdotool(arguments);
                 (void)canvasQuiet(w);
                 QList<double> out;
                 for (const CanvasFrame& frame : canvasFrames(w).mid(from))
                     if (frame.zooming == zooming)
                         out.append(frame.ms);
                 return out;
             };
             // Out and in by turns, as the benchmark's steps: the zoom stays within what the
             // kept pictures cover.
             // A slow machine coalesces them too: out and in again until enough are timed.
             QList<double> zoomed;
             for (int round = 0; round < 4 && zoomed.size() < 5; ++round)
                 zoomed += burst({QStringLiteral("ctrl")}, {QStringLiteral("5"), QStringLiteral("4")}, true);
             if (!becomes([&] { return viewport(w) && std::abs(viewport(w)->scale - before) < before * 0.01; }))
                 return QStringLiteral("Ctrl+wheel out and in did not come back to %1").arg(before);
             // A pan of the same view, at rest.
             // A slow machine coalesces wheel steps into few frames: pan again until enough are timed.
             QList<double> panned;
             for (int round = 0; round < 4 && panned.size() < 5; ++round)
                 panned += burst({}, {QStringLiteral("5")}, false);
             if (zoomed.size() < 5 || panned.size() < 5)
                 return QStringLiteral("too few frames timed: %1 zooming, %2 panning").arg(zoomed.size()).arg(panned.size());
             const double zoom = medianOf(zoomed), pan = medianOf(panned);
             return unless(zoom <= 3 * 1.5 * pan, QStringLiteral("a zoom frame takes %1 ms, a pan frame %2 ms (over %3 zooming frames)")
                                                      .arg(zoom).arg(pan).arg(zoomed.size()));
         }},
        // A board with edges in use, with the real Ctrl+wheel and mouse: zoomed in by steps,
        // a pause, zoomed out, a pause, a drag with Space held, a pause; first on a board of
        // 1 000 notes, then on one of 10 000 opened from the navigator. No frame of the large
        // board, the frames at rest included, takes more than three times the small board's
        // longest (the large board's pictures are drawn on a worker while the kept ones show).
        {"canvas-frames-of-a-large-board-in-use-stay-near-a-small-ones",
         smallAndLargeBoards(0.3), smallAndLargeArguments, smallAndLargeShown,
         300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // Once no frame has come for a second: the pictures drawn later are in.
             const auto quiet = [&] { return canvasQuiet(w); };
             // The person's use of the board shown; the frames it took.
             const auto use = [&]() -> std::optional<QList<double>> {
                 const std::optional<QRect> canvas = whereIs(w, QStringLiteral("canvas"));
                 if (!canvas || !moveTo(canvas->center()) || !quiet())
                     return std::nullopt;
                 const qsizetype from = canvasFrames(w).size();
                 QStringList arguments{QStringLiteral("keydown"), QStringLiteral("ctrl")};
                 for (const QString& button : {QStringLiteral("4"), QStringLiteral("5")}) {
                     for (int i = 0; i < 5; ++i)
                         arguments << QStringLiteral("click") << button << QStringLiteral("sleep") << QStringLiteral("0.04");
                     arguments << QStringLiteral("sleep") << QStringLiteral("1");
                 }
                 arguments << QStringLiteral("keyup") << QStringLiteral("ctrl") << QStringLiteral("keydown")
                           << QStringLiteral("space") << QStringLiteral("mousedown") << QStringLiteral("1");
                 for (int i = 0; i < 15; ++i)
                     arguments << QStringLiteral("mousemove_relative") << QStringLiteral("--") << QStringLiteral("-20")
                               << QStringLiteral("0") << QStringLiteral("sleep") << QStringLiteral("0.03");
                 arguments << QStringLiteral("mouseup") << QStringLiteral("1") << QStringLiteral("keyup") << QStringLiteral("space");
                 if (!xdotool(arguments) || !quiet())
                     return std::nullopt;
                 QList<double> out;
                 for (const CanvasFrame& frame : canvasFrames(w).mid(from))
                     out.append(frame.ms);
                 return out;
             };
             const std::optional<View> before = viewport(w);
             // Under load the wheel's steps and the drag's moves come together in fewer frames.
             const std::optional<QList<double>> small = use();
             if (!small)
                 return QStringLiteral("the small board's use could not be driven or did not settle");
             if (small->size() < 3)
                 return QStringLiteral("too few frames timed on the small board: %1").arg(small->size());
             // The viewport lines come on a timer of their own, after the frames may have stopped.
             const auto panned = [&] {
                 const std::optional<View> after = viewport(w);
                 return before && after && after->offset.x() < before->offset.x() - 200;
             };
             if (!becomes(panned))
                 return QStringLiteral("the drag with Space held did not pan the small board");
             if (const QString failed = clickPlace(w, QStringLiteral("navigator.board.大")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownBy(w, QStringLiteral("navigator.board.大")) == u"selected"; }))
                 return QStringLiteral("a click on 大 did not open the large board");
             const std::optional<QList<double>> large = use();
             if (!large)
                 return QStringLiteral("the large board's use could not be driven or did not settle");
             if (large->size() < 3)
                 return QStringLiteral("too few frames timed on the large board: %1").arg(large->size());
             const double smallest = *std::max_element(small->cbegin(), small->cend());
             const double longest = *std::max_element(large->cbegin(), large->cend());
             return unless(longest <= 3 * smallest,
                           QStringLiteral("the large board's longest frame took %1 ms, the small board's %2 ms (%3 frames)")
                               .arg(longest).arg(smallest).arg(large->size()));
         }},
        // The board of 10 000 notes as above, shown far out over its middle, in use with the real
        // Ctrl+wheel and mouse: one notch in, ten in, ten out and a drag with Space held. Each
        // zooms or pans the view, and after each the window answers quickly again (how long it
        // froze is the benchmark's to measure: BM_BoardInUseByHand).
        {"canvas-large-board-far-out-zooms-pans-and-answers-again",
         smallAndLargeBoards(0.07),
         {"--project", "{project}", "--count", "--script", "where:canvas,watchViewport,where:navigator.board.大,watchCommands"},
         smallAndLargeShown,
         300,
         [](const Work& w) {
             if (!focusProject(w) || lastAppWindow.isEmpty())
                 return QStringLiteral("xdotool could not focus the window");
             const QString window = lastAppWindow;
             const auto notches = [](const QString& button, int count) {
                 QStringList arguments{QStringLiteral("keydown"), QStringLiteral("ctrl")};
                 for (int i = 0; i < count; ++i) {
                     if (i > 0)
                         arguments << QStringLiteral("sleep") << QStringLiteral("0.03");
                     arguments << QStringLiteral("click") << button;
                 }
                 return arguments << QStringLiteral("keyup") << QStringLiteral("ctrl");
             };
             QStringList drag{QStringLiteral("keydown"), QStringLiteral("space"), QStringLiteral("sleep"),
                              QStringLiteral("0.2"), QStringLiteral("mousedown"), QStringLiteral("1")};
             for (int i = 0; i < 20; ++i)
                 drag << QStringLiteral("mousemove_relative") << QStringLiteral("--") << QStringLiteral("-20")
                      << QStringLiteral("0") << QStringLiteral("sleep") << QStringLiteral("0.02");
             drag << QStringLiteral("mouseup") << QStringLiteral("1") << QStringLiteral("keyup")
                  << QStringLiteral("space");
             if (const QString clicked = clickPlace(w, QStringLiteral("navigator.board.大")); !clicked.isEmpty())
                 return clicked;
             if (!becomes([&] { return shownBy(w, QStringLiteral("navigator.board.大")) == u"selected"; }))
                 return QStringLiteral("a click on 大 did not open the large board");
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // A click on the bare canvas below the board's notes (and above the tools at its foot)
             // gives it the keys (Space) the navigator's click took.
             const std::optional<QRect> canvas = whereIs(w, QStringLiteral("canvas"));
             if (!canvas || !moveTo({canvas->center().x(), canvas->center().y() + canvas->height() * 3 / 10}) ||
                 !xdotool({QStringLiteral("click"), QStringLiteral("1")}) || !moveTo(canvas->center()))
                 return QStringLiteral("xdotool could not click the large board's canvas");
             if (!becomes([&] { return commandFields(w).value("focus") == u"canvas"; }))
                 return "a click on the bare canvas left the keys on " + commandFields(w).value("focus");
             if (!canvasQuiet(w) || !freezeOf(window, 100, 3000, 60000).calmed)
                 return QStringLiteral("the large board did not settle before its use");
             // The view as the "[commands]" lines give it (they come for minutes, the viewport lines
             // for the first 40 s only): its scale and horizontal offset.
             const auto view = [&]() -> std::optional<std::pair<double, double>> {
                 const CommandFields fields = commandFields(w);
                 if (!fields.contains(QStringLiteral("scale")) || !fields.contains(QStringLiteral("offset")))
                     return std::nullopt;
                 return std::pair{fields.value("scale").toDouble(), fields.value("offset").section(u',', 0, 0).toDouble()};
             };
             // What an input must change, against the view before the step `since` (the scale is
             // written to two places: one notch in from far out may not show, eleven do).
             using Moved = std::function<bool(std::pair<double, double> since, std::pair<double, double> now)>;
             const Moved zoomedIn = [](auto since, auto now) { return now.first > since.first; };
             const Moved zoomedOut = [](auto since, auto now) { return now.first < since.first; };
             const Moved panned = [](auto since, auto now) { return now.second < since.second - 200; };
             const Moved any = [](auto, auto) { return true; };
             const std::tuple<QString, QStringList, int, Moved> steps[] = {
                 {QStringLiteral("one notch in"), notches(QStringLiteral("4"), 1), 0, any},
                 {QStringLiteral("ten notches in"), notches(QStringLiteral("4"), 10), 0, zoomedIn},
                 {QStringLiteral("ten notches out"), notches(QStringLiteral("5"), 10), 2, zoomedOut},
                 {QStringLiteral("the drag"), drag, 3, panned}};
             QList<std::pair<double, double>> before;
             for (const auto& [name, arguments, sinceStep, movedStep] : steps) {
                 const int since = sinceStep;
                 const Moved& moved = movedStep;
                 const std::optional<std::pair<double, double>> now = view();
                 if (!now)
                     return "no [commands] line before " + name;
                 before.append(*now);
                 if (!xdotool(arguments))
                     return "xdotool could not drive " + name;
                 const Freeze freeze = freezeOf(window, 100, 2000);
                 if (!freeze.calmed)
                     return QStringLiteral("the window still froze 30 s after %1 on the large board (%2 answers, the "
                                           "longest wait %3 ms)")
                         .arg(name)
                         .arg(freeze.answers)
                         .arg(freeze.longestMs);
                 // The lines come on a timer of their own, after the window may have calmed.
                 if (!becomes([&] { return view() && moved(before[since], *view()); }))
                     return QStringLiteral("%1 did not move the large board's view: scale %2, offset %3 before, scale %4, offset %5 after")
                         .arg(name)
                         .arg(before[since].first)
                         .arg(before[since].second)
                         .arg(view().value_or(std::pair{0.0, 0.0}).first)
                         .arg(view().value_or(std::pair{0.0, 0.0}).second);
             }
             return QString();
         }},
        {"canvas-marquee-then-delete",
         board({{1, {300, 300, 160, 96}, {}}, {2, {520, 300, 160, 96}, {}}, {3, {300, 460, 160, 96}, {}}}),
         canvasArguments, canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             pressAndCarry(v.at(250, 250), v.at(720, 600));
             releaseButton();
             if (const QString failed = pressKeys(w, {QStringLiteral("Delete")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return countOnDisk(w, "nodes") == 0; }),
                           QStringLiteral("%1 notes left after the marquee and Delete").arg(countOnDisk(w, "nodes")));
         }},
        {"canvas-corner-resize", board({{1, {400, 400, 200, 120}, {{"text", "広げる"}}}}),
         canvasArguments, canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             clickWith(v.at(500, 460));
             pressAndCarry(v.at(601, 521), v.at(701, 601));
             releaseButton();
             if (!becomes([&] { return frameOnDisk(w, 1) == QRectF(400, 400, 300, 200); }))
                 return "the corner drag did not resize to 300 × 200: " + text(frameOnDisk(w, 1).value_or(QRectF()));
             // Past the opposite corner the note stops at its smallest size.
             pressAndCarry(v.at(701, 601), v.at(300, 300));
             releaseButton();
             return unless(becomes([&] { return frameOnDisk(w, 1) == QRectF(400, 400, 40, 32); }),
                           "the note did not stop at 40 × 32: " + text(frameOnDisk(w, 1).value_or(QRectF())));
         }},
        {"canvas-html-slide-shows-its-picture",
         board({{1,
                 {240, 200, 480, 270},
                 {{"slide", "16:9"},
                  {"html", "<div style=\"width:960px;height:540px;background:rgb(0,160,0)\">"
                           "<img src=\"http://127.0.0.1:9/x.png\"></div>"}},
                 QStringLiteral("frame")}}),
         canvasArguments, canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             parkPointer(v);
             // Well inside the slide, clear of its title tab and outline.
             const QRect inside = v.rect(240 + 60, 200 + 60, 360, 150);
             const auto green = [&] {
                 const QImage shot = grabScreen(inside);
                 int count = 0;
                 for (int y = 0; y < shot.height(); y += 3)
                     for (int x = 0; x < shot.width(); x += 3) {
                         const QColor c = shot.pixelColor(x, y);
                         count += std::abs(c.red()) < 30 && std::abs(c.green() - 160) < 30 && c.blue() < 30 ? 1 : 0;
                     }
                 return shot.isNull() ? 0 : count * 9 * 100 / std::max(1, shot.width() * shot.height());
             };
             return unless(becomes([&] { return green() >= 90; }),
                           QStringLiteral("the slide shows no picture of its HTML (%1% green)").arg(green()));
         }},
        {"table-bar-bolds-and-a-row-grip-moves-the-row",
         board({{1,
                 {300, 300, 300, 160},
                 {{"cells", QJsonArray{QJsonArray{"見出し", "値"}, QJsonArray{"一", "1"}, QJsonArray{"二", "2"},
                                       QJsonArray{"三", "3"}}},
                  {"rowHeight", 40},
                  {"widths", QJsonArray{150, 150}}},
                 QStringLiteral("table")}}),
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:bold,where:tableRowGrips"},
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // A cell clicked: the table's format bar shows above the table.
             clickWith(v.at(375, 360));
             std::optional<QRect> bold;
             if (!becomes([&] { return bool(bold = whereIs(w, QStringLiteral("bold"))); })) {
                 clickWith(v.at(375, 360));
                 bold = waitForPlace(w, QStringLiteral("bold"));
             }
             if (!bold)
                 return QStringLiteral("no format bar after a click on a cell");
             if (bold->bottom() >= v.at(0, 300).y())
                 return "the format bar is not above the table: " + QString::number(bold->bottom());
             clickWith(bold->center());
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("\"bold\": true")}); }))
                 return "\"太字\" did not bold the cell: " + boardText(w);
             // Row 1's grip, 11 points left of the table, carried two rows down.
             if (!waitForPlace(w, QStringLiteral("tableRowGrips")))
                 return QStringLiteral("no row grips beside the selected table");
             pressAndCarry(v.at(289, 360), v.at(289, 442));
             releaseButton();
             const auto cells = [&] {
                 const std::optional<QJsonObject> node = nodeOnDisk(w, 1);
                 return node ? node->value("props").toObject().value("cells").toArray() : QJsonArray();
             };
             return unless(becomes([&] { return cells().at(3).toArray().at(0).toString() == QStringLiteral("一"); }),
                           "the row did not move two rows down: " + QString::fromUtf8(QJsonDocument(cells()).toJson()));
         }},
        {"table-cell-size-from-the-bar-while-typing-is-stored-step-by-step",
         board({{1,
                 {300, 300, 300, 160},
                 {{"cells", QJsonArray{QJsonArray{"見出し", "値"}, QJsonArray{"一", "1"}, QJsonArray{"二", "2"},
                                       QJsonArray{"三", "3"}}},
                  {"rowHeight", 40},
                  {"widths", QJsonArray{150, 150}}},
                 QStringLiteral("table")}}),
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:sizeMenu,where:larger,where:20"},
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // Typing in a cell, the size is chosen from the bar's list, then raised twice by "+":
             // each choice lands in the cell, and the bar stays for the next.
             const QPoint cell = v.at(375, 360);
             if (!xdotool({QStringLiteral("mousemove"), QString::number(cell.x()), QString::number(cell.y()),
                           QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")}))
                 return QStringLiteral("xdotool could not double-click the cell");
             (void)inputHandledIn(w);
             xdotool({QStringLiteral("key"), QStringLiteral("x")});
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("\"一x\"")}); }))
                 return "the typed letter did not reach the cell: " + boardText(w);
             const auto sized = [&](int size) {
                 const std::optional<QJsonObject> node = nodeOnDisk(w, 1);
                 const QByteArray props = node ? QJsonDocument(node->value("props").toObject()).toJson(QJsonDocument::Compact)
                                               : QByteArray();
                 return props.contains("\"size\":" + QByteArray::number(size));
             };
             for (const char* place : {"sizeMenu", "20"})
                 if (const QString failed = clickPlace(w, QLatin1String(place)); !failed.isEmpty())
                     return failed;
             if (!becomes([&] { return sized(20); }))
                 return "20 chosen in the bar's list left the cell's size alone: " + boardText(w);
             for (const int size : {24, 28}) {
                 if (const QString failed = clickPlace(w, QStringLiteral("larger")); !failed.isEmpty())
                     return failed;
                 if (!becomes([&] { return sized(size); }))
                     return QStringLiteral("\"+\" did not raise the cell's size to %1: ").arg(size) + boardText(w);
             }
             return QString();
         }},
        {"canvas-port-drag-connects",
         board({{1, {300, 300, 180, 96}, {{"text", "元"}}}, {2, {640, 300, 180, 96}, {{"text", "先"}}}}),
         canvasArguments, canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             parkPointer(v);
             // Just left of the second note, where its outline as a target runs.
             const QRect edge = v.rect(634, 320, 5, 50);
             const QImage before = grabScreen(edge);
             moveTo(v.at(390, 348));
             moveTo(v.at(470, 348));
             QThread::msleep(300);
             pressAndCarry(v.at(481, 348), v.at(730, 348));
             const int outlined = changedPixels(before, grabScreen(edge));
             releaseButton();
             if (outlined < 15)
                 return QStringLiteral("the note under the connection was not outlined");
             return unless(becomes([&] { return countOnDisk(w, "edges") == 1; }),
                           QStringLiteral("%1 edges on disk after the port drag").arg(countOnDisk(w, "edges")));
         }},
        {"canvas-escape-mid-drag",
         board({{1, {300, 300, 180, 96}, {{"text", "一"}}}, {2, {640, 300, 180, 96}, {{"text", "二"}}}}),
         canvasArguments, canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             const QByteArray before = readAll(fixturePath(w));
             parkPointer(v);
             // Where the carried note shows while the button is held.
             const QRect carried = v.rect(420, 490, 120, 60);
             const QImage empty = grabScreen(carried);
             pressAndCarry(v.at(390, 348), v.at(490, 520));
             if (changedPixels(empty, grabScreen(carried)) < 200)
                 return QStringLiteral("the note did not follow the drag");
             xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
             QThread::msleep(300);
             releaseButton();
             QThread::msleep(2000);
             if (readAll(fixturePath(w)) != before)
                 return QStringLiteral("Escape during a drag changed the board file");
             // With Alt: the copies go again.
             pressAndCarry(v.at(390, 348), v.at(490, 520), {QStringLiteral("alt")});
             if (changedPixels(empty, grabScreen(carried)) < 200)
                 return QStringLiteral("the copy did not follow the Alt-drag");
             xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
             QThread::msleep(300);
             releaseButton({QStringLiteral("alt")});
             QThread::msleep(2000);
             return unless(countOnDisk(w, "nodes") == 2 && frameOnDisk(w, 1) == QRectF(300, 300, 180, 96),
                           QStringLiteral("%1 notes on disk after Escape during an Alt-drag").arg(countOnDisk(w, "nodes")));
         }},
        {"canvas-drag-into-row", board({}),
         {"--project", "{project}", "--script", "closePanels,demoFrames,where:canvas,watchViewport"},
         [](const Work& w) {
             if (const QString missing = canvasShown(w); !missing.isEmpty())
                 return missing;
             return unless(becomes([&] { return countOnDisk(w, "nodes") == 6; }), "the seeded frames are not on disk");
         },
         300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             parkPointer(v);
             // The row's title and its right edge, away from where the carried note shows.
             const QRect title = v.rect(320, 112, 200, 26), edge = v.rect(925, 150, 45, 160);
             const QImage titleBefore = grabScreen(title), edgeBefore = grabScreen(edge);
             pressAndCarry(v.at(510, 468), v.at(570, 238));
             const int lit = changedPixels(titleBefore, grabScreen(title)) + changedPixels(edgeBefore, grabScreen(edge));
             releaseButton();
             if (lit < 20)
                 return QStringLiteral("the row did not show itself as the drop target while the note was held");
             const auto parentOf = [&](const QString& text) {
                 QString row, parent;
                 for (const QJsonValue& value : boardOnDisk(w).value("nodes").toArray()) {
                     const QJsonObject node = value.toObject();
                     const QJsonObject props = node.value("props").toObject();
                     if (props.value("title").toString() == QStringLiteral("体験の流れ"))
                         row = node.value("id").toString();
                     if (props.value("text").toString() == text)
                         parent = node.value("parent").toString();
                 }
                 return !row.isEmpty() && parent == row;
             };
             if (!becomes([&] { return parentOf(QStringLiteral("写真を後から一緒に見返したい")); }))
                 return "the dropped note is not the row's child on disk: " + boardText(w);
             // It takes its place in the row where it was dropped, after the first card, and the
             // row moves the others aside: left to right, none over another.
             QList<std::pair<double, QString>> cards;
             QList<QRectF> frames;
             for (const QJsonValue& value : boardOnDisk(w).value("nodes").toArray()) {
                 const QJsonObject node = value.toObject();
                 if (node.value("kind").toString() != "note" || node.value("parent").toString().isEmpty())
                     continue;
                 const QJsonArray frame = node.value("frame").toArray();
                 const QRectF r(frame.at(0).toArray().at(0).toDouble(), frame.at(0).toArray().at(1).toDouble(),
                                frame.at(1).toArray().at(0).toDouble(), frame.at(1).toArray().at(1).toDouble());
                 cards.append({r.x(), node.value("props").toObject().value("text").toString()});
                 frames.append(r);
             }
             std::sort(cards.begin(), cards.end());
             QStringList order;
             for (const auto& card : cards)
                 order.append(card.second);
             const QStringList wanted{QStringLiteral("計画：候補を集める"), QStringLiteral("写真を後から一緒に見返したい"),
                                      QStringLiteral("当日：集合と共有"), QStringLiteral("あと：見返す")};
             if (order != wanted)
                 return "the row holds its cards in the order " + order.join(QStringLiteral(", "));
             for (qsizetype i = 0; i < frames.size(); ++i)
                 for (qsizetype j = i + 1; j < frames.size(); ++j)
                     if (frames[i].intersects(frames[j]))
                         return "two cards of the row lie over each other: " + text(frames[i]) + " and " + text(frames[j]);
             return QString();
         }},
        {"canvas-note-held-over-a-row-frame-makes-room-before-it-lands", board({}),
         {"--project", "{project}", "--script", "closePanels,demoFrames,where:canvas,watchViewport"},
         [](const Work& w) {
             if (const QString missing = canvasShown(w); !missing.isEmpty())
                 return missing;
             return unless(becomes([&] { return countOnDisk(w, "nodes") == 6; }), "the seeded frames are not on disk");
         },
         300,
         [](const Work& w) {
             // Held between the row's first two cards, the note has the cards after it move
             // aside: the last one moves into the empty strip beyond it, away from the note.
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             double lastRight = 0, top = 0, bottom = 0;
             for (const QJsonValue& value : boardOnDisk(w).value("nodes").toArray()) {
                 const QJsonObject node = value.toObject();
                 if (node.value("props").toObject().value("text").toString() != QStringLiteral("あと：見返す"))
                     continue;
                 const QJsonArray frame = node.value("frame").toArray();
                 lastRight = frame.at(0).toArray().at(0).toDouble() + frame.at(1).toArray().at(0).toDouble();
                 top = frame.at(0).toArray().at(1).toDouble();
                 bottom = top + frame.at(1).toArray().at(1).toDouble();
             }
             if (lastRight == 0)
                 return "no last card of the row on disk: " + boardText(w);
             parkPointer(v);
             const QRect room = v.rect(lastRight + 30, top + 20, 120, bottom - top - 40);
             const QImage before = grabScreen(room);
             if (!pressAndCarry(v.at(510, 468), v.at(570, 238)))
                 return QStringLiteral("xdotool could not carry the note");
             int changed = 0;
             const bool made = becomes([&] { return (changed = changedPixels(before, grabScreen(room))) > 600; });
             if (!releaseButton())
                 return QStringLiteral("xdotool could not let the note go");
             return unless(made, QStringLiteral("the row made no room while the note was held (%1 pixels changed beyond its last card)")
                                     .arg(changed));
         }},
        {"er-pasted-schema-shows-every-table-name", board({}), canvasArguments, canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             QFile schema(wexly::build::sourceTree("/third_party/debian-schemas/roundcube/mysql.sql"));
             if (!schema.open(QIODevice::ReadOnly))
                 return QStringLiteral("no third_party/debian-schemas/roundcube/mysql.sql");
             QGuiApplication::clipboard()->setText(QString::fromUtf8(schema.readAll()));
             spinEvents(300);
             // The canvas takes the keys; Ctrl+V pastes the schema as tables.
             if (const QString failed = dismissStartPanel(w); !failed.isEmpty())
                 return failed;
             xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
             QElapsedTimer waited;
             waited.start();
             while (nodesOnDisk(w, QStringLiteral("entity")).size() < 17 && waited.elapsed() < 15000)
                 spinEvents(100);
             const QList<std::pair<QString, QRectF>> tables = nodesOnDisk(w, QStringLiteral("entity"));
             if (tables.size() != 17)
                 return QStringLiteral("%1 tables on disk after pasting the schema, not 17").arg(tables.size());
             xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
             // Every header on screen shows its name: ink between the paddings of the header row.
             // The hand tool brings the tables above and below into view, a few at a time.
             QStringList checked;
             const QList<int> pans{600, 600, -1800, -600, 0};
             for (const int pan : pans) {
                 parkPointer(v);
                 QThread::msleep(600);
                 const std::optional<View> now = viewport(w);
                 const std::optional<QRect> canvas = whereIs(w, QStringLiteral("canvas"));
                 if (!now || !canvas)
                     return QStringLiteral("no viewport after the paste");
                 for (const auto& [title, frame] : tables) {
                     if (title.isEmpty())
                         return QStringLiteral("a pasted table has no title on disk");
                     const QRect header =
                         now->rect(frame.x() + 12, frame.y() + 8, std::min(frame.width() - 24, 80.0), 20);
                     if (checked.contains(title) || !canvas->adjusted(0, 60, 0, -100).contains(header))
                         continue;
                     checked.append(title);
                     const QPoint ground = now->at(frame.x() + 5, frame.y() + 18);
                     if (const int ink = inkPixels(header, ground); ink < 12)
                         return QStringLiteral("the header of %1 shows no name (%2 pixels of ink)").arg(title).arg(ink);
                 }
                 if (pan == 0)
                     break;
                 if (const QString failed = pressKeys(w, {QStringLiteral("h")}); !failed.isEmpty())
                     return failed;
                 const QPoint middle = canvas->center();
                 pressAndCarry(middle - QPoint(0, pan / 2), middle + QPoint(0, pan / 2));
                 releaseButton();
             }
             return unless(checked.size() >= 12,
                           QStringLiteral("only %1 pasted tables came on screen: %2").arg(checked.size()).arg(checked.join(u' ')));
         }},
        {"er-column-edit-keeps-the-column", cacheMessagesBoard(), canvasArguments, canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // The name of the column "uid integer", row 1 under the 36-point header.
             xdotool(QStringList{QStringLiteral("mousemove")} + point(v.at(360, 300 + 36 + 26 + 13)) +
                     QStringList{QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
             (void)inputHandledIn(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("End"), QStringLiteral("underscore"), QStringLiteral("y"),
                                                      QStringLiteral("Return")});
                 !failed.isEmpty())
                 return failed;
             const auto columns = [&] { return propOnDisk(w, 1, "columns").toArray(); };
             const auto holds = [&] {
                 const QJsonObject second = columns().at(1).toObject();
                 return second.value("name").toString() == "uid_y" && second.value("type").toString() == "integer";
             };
             if (!becomes(holds))
                 return "the column is not uid_y integer on disk: " + propText(w, 1, "columns");
             return unless(propOnDisk(w, 1, "title").toString() == "cache_messages" && columns().size() == 2,
                           "the table's name or columns changed: " + boardText(w));
         }},
        {"canvas-port-drag-draws-the-line",
         board({{1, {300, 300, 180, 96}, {{"text", "元"}}}, {2, {640, 300, 180, 96}, {{"text", "先"}}}}),
         canvasArguments, canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             parkPointer(v);
             // The gap between the notes, where only the connection's line can show.
             const QRect gap = v.rect(500, 336, 120, 24);
             const QRect below = v.rect(500, 420, 60, 90);
             const QImage gapBefore = grabScreen(gap), belowBefore = grabScreen(below);
             moveTo(v.at(390, 348));
             moveTo(v.at(470, 348));
             QThread::msleep(300);
             // From the right port down into the empty canvas: the line follows the pointer.
             pressAndCarry(v.at(481, 348), v.at(530, 500));
             const int loose = changedPixels(belowBefore, grabScreen(below));
             // On to the second note: the line runs between the two.
             for (int i = 1; i <= 8; ++i)
                 moveTo(v.at(530 + (730 - 530) * i / 8, 500 + (348 - 500) * i / 8));
             QThread::msleep(300);
             const int joined = changedPixels(gapBefore, grabScreen(gap));
             releaseButton();
             if (loose < 20)
                 return QStringLiteral("no line followed the pointer into the empty canvas (%1 pixels)").arg(loose);
             if (joined < 40)
                 return QStringLiteral("no line ran to the note under the pointer (%1 pixels)").arg(joined);
             return unless(becomes([&] { return countOnDisk(w, "edges") == 1; }),
                           QStringLiteral("%1 edges on disk after the port drag").arg(countOnDisk(w, "edges")));
         }},
        {"canvas-frame-tool-frame-shows-its-tab", board({}), canvasArguments, canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (const QString failed = dismissStartPanel(w); !failed.isEmpty())
                 return failed;
             parkPointer(v);
             // Above the frame to be drawn, where its title tab goes.
             const QRect tab = v.rect(320 + 12, 300 - 20, 80, 14);
             const QImage before = grabScreen(tab);
             if (const QString failed = pressKeys(w, {QStringLiteral("f")}); !failed.isEmpty())
                 return failed;
             pressAndCarry(v.at(320, 300), v.at(640, 520));
             releaseButton();
             if (!becomes([&] { return nodesOnDisk(w, QStringLiteral("frame")).size() == 1; }))
                 return "the frame tool drew no frame: " + boardText(w);
             const QRectF frame = nodesOnDisk(w, QStringLiteral("frame")).first().second;
             if (std::abs(frame.x() - 320) > 2 || std::abs(frame.y() - 300) > 2)
                 return "the frame is not where it was drawn: " + text(frame);
             xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
             parkPointer(v);
             QThread::msleep(600);
             return unless(changedPixels(before, grabScreen(tab)) >= 30, QStringLiteral("the new frame shows no title tab"));
         }},
        {"canvas-auto-text-shows-all-of-itself-at-every-zoom", board({}), canvasArguments, canvasShown, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (const QString failed = dismissStartPanel(w); !failed.isEmpty())
                 return failed;
             // The text tool, a click, the words and Escape: a text sized to what was typed.
             if (const QString failed = pressKeys(w, {QStringLiteral("t")}); !failed.isEmpty())
                 return failed;
             const View start = *viewport(w);
             clickWith(start.at(300, 300));
             (void)inputHandledIn(w);
             if (const QString failed = pressKeys(w, typing(QStringLiteral("Label gjpqy A")) << QStringLiteral("Escape"));
                 !failed.isEmpty())
                 return failed;
             const auto texts = [&] { return nodesOnDisk(w, QStringLiteral("text")); };
             if (!becomes([&] { return texts().size() == 1 && boardFileHolds(w, {QStringLiteral("\"Label gjpqy A\"")}); }))
                 return "the typed text is not on disk: " + boardText(w);
             // A click on the empty canvas takes the selection's outline away.
             clickWith(start.at(700, 640));
             (void)inputHandledIn(w);
             const QRectF frame = texts().first().second;
             QList<QRect> inks;
             for (int step = 0; step < 2; ++step) {
                 const View v = *viewport(w);
                 // Nothing selected or hovered: the text alone shows.
                 clickWith(v.at(frame.x() + frame.width() / 2, frame.y() + 160));
                 parkPointer(v);
                 QThread::msleep(400);
                 const QRect shown = v.rect(frame.x(), frame.y(), frame.width(), frame.height());
                 const QPoint ground = v.at(frame.x() - 20, frame.y() + frame.height() / 2);
                 const QString zoom = QString::number(v.scale, 'f', 2);
                 // The last letter stands at the end of its measured line, not wrapped away.
                 const QRect end(shown.right() - shown.width() / 8, shown.top(), shown.width() / 8, shown.height());
                 if (inkPixels(end, ground) < 4)
                     return "nothing drawn at the end of the text's frame at " + zoom;
                 // All of the text lies in its measured frame, give or take the rounding of the view.
                 const QRect around = shown.adjusted(-12, -12, 12, 12);
                 const QImage picture = grabScreen(around);
                 const QColor base = screenPixel(ground);
                 QRect ink;
                 for (int y = 0; y < picture.height(); ++y)
                     for (int x = 0; x < picture.width(); ++x) {
                         const QColor c = picture.pixelColor(x, y);
                         if (std::abs(c.red() - base.red()) + std::abs(c.green() - base.green()) + std::abs(c.blue() - base.blue()) > 96)
                             ink |= QRect(around.x() + x, around.y() + y, 1, 1);
                     }
                 if (!shown.adjusted(-2, -2, 2, 2).contains(ink))
                     return QStringLiteral("the text's ink (%1, %2, %3 × %4) leaves its frame (%5, %6, %7 × %8) at %9")
                         .arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())
                         .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height()).arg(zoom);
                 inks.append(ink);
                 if (step == 1)
                     break;
                 // Ctrl+wheel at the text zooms in towards twice the size.
                 moveTo(v.at(frame.x() + frame.width() / 2, frame.y() + frame.height() / 2));
                 QThread::msleep(200);
                 for (int i = 0; i < 12 && viewport(w)->scale < 1.9; ++i) {
                     xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"), QStringLiteral("4"),
                              QStringLiteral("keyup"), QStringLiteral("ctrl")});
                     QThread::msleep(250);
                 }
                 if (viewport(w)->scale < 1.9)
                     return QStringLiteral("Ctrl+wheel did not zoom to twice the size");
                 QThread::msleep(600);
             }
             // Zoomed, the same letters twice as large: none cut off at the bottom or the end.
             const double ratio = viewport(w)->scale;
             return unless(std::abs(inks[1].height() - inks[0].height() * ratio) <= 3 + ratio &&
                               std::abs(inks[1].width() - inks[0].width() * ratio) <= 3 + 2 * ratio,
                           QStringLiteral("the text's ink is %1 × %2 at 1 and %3 × %4 at %5")
                               .arg(inks[0].width()).arg(inks[0].height()).arg(inks[1].width()).arg(inks[1].height()).arg(ratio));
         }},
        {"canvas-note-and-shape-text-at-the-measured-size-at-every-zoom",
         board({{1, {200, 200, 140, 50}, {{"text", "HHgg"}, {"fontSize", 32}, {"sizing", "auto"}}, QStringLiteral("text")},
                {2, {200, 320, 220, 120}, {{"text", "HHgg"}, {"fontSize", 32}, {"color", "white"}}},
                {3, {480, 320, 220, 120}, {{"text", "HHgg"}, {"fontSize", 32}, {"shape", "rect"}}, QStringLiteral("shape")}}),
         canvasArguments, canvasShown, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (const QString failed = dismissStartPanel(w); !failed.isEmpty())
                 return failed;
             // The box of the ink of the board rectangle `area`, against the colour at `ground`.
             const auto inkOf = [&](const QRectF& area, QPointF ground) {
                 const View v = *viewport(w);
                 const QRect shown = v.rect(area.x(), area.y(), area.width(), area.height());
                 const QImage picture = grabScreen(shown);
                 const QColor base = screenPixel(v.at(ground.x(), ground.y()));
                 QRect ink;
                 for (int y = 0; y < picture.height(); ++y)
                     for (int x = 0; x < picture.width(); ++x) {
                         const QColor c = picture.pixelColor(x, y);
                         if (std::abs(c.red() - base.red()) + std::abs(c.green() - base.green()) + std::abs(c.blue() - base.blue()) > 200)
                             ink |= QRect(x, y, 1, 1);
                     }
                 return ink;
             };
             const auto size = [](const QRect& r) { return QStringLiteral("%1 × %2").arg(r.width()).arg(r.height()); };
             QList<int> noteWidths;
             for (int step = 0; step < 2; ++step) {
                 // The pointer left of them all, where nothing is hovered.
                 moveTo(viewport(w)->at(140, 280));
                 QThread::msleep(400);
                 const double scale = viewport(w)->scale;
                 const QString zoom = QString::number(scale, 'f', 2);
                 // The same words at the same size: the text's, the note's and the shape's ink alike.
                 const QRect text = inkOf({190, 190, 260, 80}, {195, 195});
                 const QRect note = inkOf({206, 326, 208, 108}, {210, 430});
                 const QRect shape = inkOf({486, 326, 208, 108}, {490, 430});
                 if (text.isEmpty() || note.isEmpty() || shape.isEmpty())
                     return "a text, note or shape shows no words at " + zoom;
                 if (std::abs(note.width() - text.width()) > 2 + scale || std::abs(note.height() - text.height()) > 2 + scale)
                     return "the note's words are " + size(note) + " where the text's are " + size(text) + " at " + zoom;
                 if (std::abs(shape.height() - text.height()) > 2 + scale ||
                     std::abs(shape.width() - text.width()) > 4 + 2 * scale)
                     return "the shape's words are " + size(shape) + " where the text's are " + size(text) + " at " + zoom;
                 noteWidths.append(note.width());
                 // A click on the note and Return: its editor shows the words at the same size.
                 const View v = *viewport(w);
                 clickWith(v.at(380, 420));
                 if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                     return failed;
                 moveTo(v.at(140, 280));
                 QThread::msleep(500);
                 const QRect edited = inkOf({206, 326, 208, 108}, {210, 430});
                 // The caret may stand just after the last letter.
                 if (edited.isEmpty() || std::abs(edited.width() - note.width()) > 4 + 2 * scale)
                     return "the note's editor shows its words at " + size(edited) + " where the note drew " + size(note) +
                            " at " + zoom;
                 if (const QString failed = pressKeys(w, {QStringLiteral("Escape"), QStringLiteral("Escape")}); !failed.isEmpty())
                     return failed;
                 if (step == 1)
                     break;
                 // Ctrl+wheel on the empty board beside them zooms in towards twice the size.
                 moveTo(v.at(140, 280));
                 QThread::msleep(200);
                 for (int i = 0; i < 12 && viewport(w)->scale < 1.9; ++i) {
                     xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"), QStringLiteral("4"),
                              QStringLiteral("keyup"), QStringLiteral("ctrl")});
                     QThread::msleep(250);
                 }
                 if (viewport(w)->scale < 1.9)
                     return QStringLiteral("Ctrl+wheel did not zoom to twice the size");
                 QThread::msleep(600);
             }
             const double ratio = viewport(w)->scale;
             return unless(std::abs(noteWidths[1] - noteWidths[0] * ratio) <= 3 + 2 * ratio,
                           QStringLiteral("the note's words are %1 wide at 1 and %2 at %3").arg(noteWidths[0]).arg(noteWidths[1]).arg(ratio));
         }},
        {"canvas-frame-title-only-in-its-tab",
         // 512 points apart, so the grid's dots fall alike in both.
         board({{1, {96, 160, 320, 224}, {{"title", "見出しの確認"}}, QStringLiteral("frame")},
                {2, {608, 160, 320, 224}, {}, QStringLiteral("frame")}}),
         canvasArguments, canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             parkPointer(v);
             // Inside the bodies the titled frame looks like the untitled one; above them it does not.
             const int inside = changedPixels(grabScreen(v.rect(104, 168, 304, 208)), grabScreen(v.rect(616, 168, 304, 208)));
             if (inside > 8)
                 return QStringLiteral("the titled frame's body differs from the untitled one's in %1 pixels").arg(inside);
             const int tabs = changedPixels(grabScreen(v.rect(96, 132, 200, 28)), grabScreen(v.rect(608, 132, 200, 28)));
             return unless(tabs >= 30, QStringLiteral("the title's tab differs from the untitled frame's in %1 pixels").arg(tabs));
         }},
        {"agent-panel-long-streamed-reply-finishes", {}, messagesArguments,
         [](const Work& w) { return unless(whereIs(w, "composer.input").has_value(), "no composer on screen"); },
         300,
         [](const Work& w) {
             if (const QString failed = sendRequest(w, QStringLiteral("a long reply")); !failed.isEmpty())
                 return failed;
             // 2,400 short sections: the reply ends and shows its last one, and the app still answers.
             bool done = false;
             for (int round = 0; round < 9 && !done; ++round)
                 done = becomes([&] { return sessionsState(w).contains(QStringLiteral("終わりました")); });
             if (!done)
                 return "the long reply never finished: " + sessionsState(w).left(300);
             // The last pieces are shown in the turn after the state reads finished.
             bool shown = false;
             for (int round = 0; round < 3 && !shown; ++round)
                 shown = becomes([&] { return sessionsState(w).contains(QStringLiteral("節 2399 の本文")); });
             return unless(shown, "the reply does not show its last section");
         },
         {}, {}, false, true,
         [](const Work& w) {
             QStringList pieces;
             for (int i = 0; i < 2400; ++i) {
                 pieces << QStringLiteral("## 節 %1\n").arg(i) << QStringLiteral("節 %1 の本文、").arg(i)
                        << QStringLiteral("**強く** と `符号`。\n\n");
             }
             wexly::test::PreparedReply reply;
             reply.body = messageStart() + textBlock(0, pieces) + messageEnd("end_turn");
             reply.framing = wexly::test::PreparedReply::Framing::chunked;
             reply.sliceBytes = 700;
             fakeMessages() = std::make_unique<FakeMessagesAPI>(QList<wexly::test::PreparedReply>{reply});
             return storeFakeKey(w);
         }},
        {"agent-panel-reply-cut-in-a-tool-call-then-continue", {}, messagesArguments,
         [](const Work& w) { return unless(whereIs(w, "composer.input").has_value(), "no composer on screen"); },
         300,
         [](const Work& w) {
             if (const QString failed = sendRequest(w, QStringLiteral("look at the board")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return sessionsState(w).contains(QStringLiteral("止まりました")); }))
                 return "a reply cut inside a tool call did not end as stopped: " + sessionsState(w).left(400);
             // The transcript may draw the error a little after the tab says the run stopped.
             if (!becomes([&] { return sessionsState(w).contains(QStringLiteral("通信が途中で切れたので")); }))
                 return "the cut reply shows no error: " + sessionsState(w).left(400);
             (void)inputHandledIn(w);
             if (const QString failed = sendRequest(w, QStringLiteral("continue")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return sessionsState(w).contains(QStringLiteral("続きを書きます。")); }))
                 return "「続けて」 brought no reply: " + sessionsState(w).left(400);
             const QList<QByteArray> bodies = fakeMessages()->bodies();
             if (bodies.size() != 2)
                 return QStringLiteral("the service got %1 requests, not 2").arg(bodies.size());
             if (const QString unpaired = unpairedCall(bodies[1]); !unpaired.isEmpty())
                 return "「続けて」 sent a conversation the service refuses: " + unpaired;
             return unless(!bodies[1].contains("toolu_cut"), "the cut call was sent again");
         },
         {}, {}, false, true,
         [](const Work& w) {
             wexly::test::PreparedReply cut;
             cut.body = messageStart() + textBlock(0, {QStringLiteral("見てみます。")}) +
                        sseEvent("content_block_start", R"({"type":"content_block_start","index":1,"content_block":{"type":"tool_use","id":"toolu_cut","name":"describe_board","input":{}}})") +
                        sseEvent("content_block_delta", R"({"type":"content_block_delta","index":1,"delta":{"type":"input_json_delta","partial_json":"{\"fo"}})");
             cut.framing = wexly::test::PreparedReply::Framing::close;
             wexly::test::PreparedReply next;
             next.body = messageStart() + textBlock(0, {QStringLiteral("続きを書きます。")}) + messageEnd("end_turn");
             fakeMessages() = std::make_unique<FakeMessagesAPI>(QList<wexly::test::PreparedReply>{cut, next});
             return storeFakeKey(w);
         }},
        {"composer-tab-from-the-board",
         [](const Work& w) {
             board({{1, {300, 300, 180, 96}, QJsonObject{{"text", "人が書いた文"}}}})(w);
             writeAgentScript(w);
         },
         {"--project", "{project}", "--agent-script", "{work}/agent.json", "--script",
          "openPanels,where:composer.input,watchFocus"},
         [](const Work& w) {
             return unless(whereIs(w, "composer.input").has_value() && logCount(w, "[focus] ") > 0, "no composer on screen");
         },
         600,
         [](const Work& w) {
             const auto focused = [&] { return lastLogLine(w, "[focus] ").section(QStringLiteral("[focus] "), 1); };
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // The window's first focus is the board's: its select-all and duplicate copy the note.
             if (!becomes([&] { return focused() == QStringLiteral("canvas"); }))
                 return "the window's first focus is not the canvas but " + focused();
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+a"), QStringLiteral("ctrl+d")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return boardText(w).count(QStringLiteral("人が書いた文")) == 2; }))
                 return "Ctrl+A and Ctrl+D typed at the start did not copy the note; the focus is on " + focused();
             // Tab moves on through the window's controls to the composer, which takes a request
             // typed at once.
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             QStringList passed;
             // The top band, the navigator and the AI panel come before it.
             for (int press = 0; press < 40 && !focused().startsWith(QStringLiteral("composer")); ++press) {
                 const QString before = focused();
                 if (const QString failed = pressKeys(w, {QStringLiteral("Tab")}); !failed.isEmpty())
                     return failed;
                 for (int wait = 0; wait < 40 && focused() == before; ++wait)
                     QThread::msleep(50);
                 passed << focused();
             }
             if (!focused().startsWith(QStringLiteral("composer")))
                 return "Tab from the board never reached the composer: " + passed.join(QStringLiteral(", "));
             if (const QString failed = pressKeys(w, typing(QStringLiteral("place two notes")) << QStringLiteral("Return"));
                 !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return boardFileHolds(w, {QStringLiteral("ひとつめの付箋"), QStringLiteral("ふたつめの付箋")}); }),
                           "the request typed after Tab put no notes into the board file");
         }},
        {"keyboard-walks-the-project-window-and-leaves-the-terminal",
         [](const Work& w) {
             board({{1, {300, 300, 180, 96}, QJsonObject{{"text", "人が書いた文"}}}})(w);
             writeAgentScript(w);
         },
         {"--project", "{project}", "--agent-script", "{work}/agent.json", "--script",
          "openPanels,where:composer.input,followFocus"},
         [](const Work& w) {
             return unless(whereIs(w, "composer.input").has_value() && !focusMoves(w).isEmpty(), "no composer on screen");
         },
         600,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             const auto now = [&] { return focusName(focusMoves(w).value(focusMoves(w).size() - 1)); };
             if (!becomes([&] { return now() == QStringLiteral("canvas"); }))
                 return "the window's first focus is not the canvas but " + now();
             // Tab from the board goes round every area and back to the board.
             QStringList forward;
             for (int press = 0; press < 150 && (forward.isEmpty() || focusName(forward.last()) != QStringLiteral("canvas")); ++press) {
                 const QString move = focusAfterKey(w, QStringLiteral("Tab"));
                 if (move.isEmpty())
                     return "Tab left the focus on " + now() + " after " + forward.join(u", ");
                 forward << move;
             }
             QStringList names;
             for (const QString& stop : forward)
                 names << focusName(stop);
             if (names.isEmpty() || names.last() != QStringLiteral("canvas"))
                 return "150 presses of Tab never came back to the board: " + names.join(u", ");
             for (const char* area : {"boardSegment", "tool.", "zoomChipFace", "navigator.switch.", "navigator.list",
                                      "composer.input", "composer.model"}) {
                 if (!std::any_of(names.cbegin(), names.cend(), [&](const QString& n) { return n.startsWith(QString::fromLatin1(area)); }))
                     return QStringLiteral("Tab never reached %1: ").arg(QString::fromLatin1(area)) + names.join(u", ");
             }
             // Shift+Tab visits the same stops backwards; on the way the tool bar's first stop
             // takes a ring the screen shows.
             QString ringed;
             for (const QString& stop : forward)
                 if (ringed.isEmpty() && focusName(stop).startsWith(u"tool."))
                     ringed = stop;
             const QRect around = focusPlace(ringed).adjusted(-5, -5, 5, 5);
             if (around.width() <= 10)
                 return "no place for the tool bar's stop " + ringed;
             QStringList backward;
             for (qsizetype i = names.size() - 2; i >= -1; --i) {
                 const QString expected = i >= 0 ? names[i] : QStringLiteral("canvas");
                 const bool ringNext = expected == focusName(ringed);
                 const QImage unfocused = ringNext ? grabScreen(around) : QImage();
                 const QString move = focusAfterKey(w, QStringLiteral("shift+Tab"));
                 backward << focusName(move);
                 if (focusName(move) != expected)
                     return "Tab went " + names.join(u", ") + "; Shift+Tab went back " + backward.join(u", ");
                 if (ringNext) {
                     const int least = around.width() + around.height();
                     QImage focused;
                     if (!becomes([&] { return changedPixels(unfocused, focused = grabScreen(around)) >= least; })) {
                         unfocused.save(w.root + QStringLiteral("/unfocused.png"));
                         focused.save(w.root + QStringLiteral("/focused.png"));
                         return QStringLiteral("the focused %1 looks as it did without the focus: %2 pixels changed, not %3")
                             .arg(expected).arg(changedPixels(unfocused, focused)).arg(least);
                     }
                 }
             }
             // Ctrl+J opens a terminal with the focus; it keeps Tab and Shift+Tab for the shell,
             // and Ctrl+Shift+Tab leaves it for the stop before it, from which Tab comes back.
             if (focusAfterKey(w, QStringLiteral("ctrl+j")).isEmpty() || now() != QStringLiteral("terminalSurface"))
                 return "Ctrl+J did not put the focus in a terminal: " + now();
             const qsizetype entered = focusMoves(w).size();
             if (const QString failed = pressKeys(w, {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("shift+Tab"),
                                                      QStringLiteral("ctrl+shift+Tab")});
                 !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return focusMoves(w).size() > entered; }))
                 return QStringLiteral("Ctrl+Shift+Tab did not move the focus out of the terminal");
             const QStringList afterwards = focusMoves(w).mid(entered);
             if (afterwards.size() != 1 || focusName(afterwards.first()) == QStringLiteral("terminalSurface"))
                 return "in the terminal, Tab, Tab, Shift+Tab and Ctrl+Shift+Tab moved the focus " + afterwards.join(u", ");
             if (focusName(focusAfterKey(w, QStringLiteral("Tab"))) != QStringLiteral("terminalSurface"))
                 return "Tab from " + focusName(afterwards.first()) + " did not come back to the terminal but went to " + now();
             // In the terminal Ctrl+Shift with the app's key is the app's: Ctrl+Shift+K is the
             // palette's Ctrl+K. F10 is the shell's there; elsewhere it opens the menu bar.
             const QString palette = focusAfterKey(w, QStringLiteral("ctrl+shift+k"));
             if (!focusName(palette).startsWith(u"palette"))
                 return "Ctrl+Shift+K in the terminal did not open the palette: the focus is on " + now();
             (void)focusAfterKey(w, QStringLiteral("Escape"));
             if (now() == QStringLiteral("terminalSurface"))
                 (void)focusAfterKey(w, QStringLiteral("ctrl+shift+Tab"));
             // The first menu opens under the menu bar, at the window's top left.
             const QRect underMenuBar(4, 34, 250, 90);
             const QImage closed = grabScreen(underMenuBar);
             if (const QString failed = pressKeys(w, {QStringLiteral("F10")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return changedPixels(closed, grabScreen(underMenuBar)) > 200; }),
                           "F10 opened no menu under the menu bar");
         }},
        {"keyboard-tab-reads-the-window-left-top-board-right-then-the-terminal",
         [](const Work& w) {
             board({{1, {300, 300, 180, 96}, QJsonObject{{"text", "人が書いた文"}}}})(w);
             writeAgentScript(w);
         },
         {"--project", "{project}", "--agent-script", "{work}/agent.json", "--script",
          "openPanels,where:composer.input,where:navigator.list,where:terminal.tabBar,followFocus"},
         [](const Work& w) {
             return unless(whereIs(w, "composer.input") && whereIs(w, "navigator.list") && !focusMoves(w).isEmpty(),
                           "no composer or no file list on screen");
         },
         600,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (!becomes([&] { return focusNow(w) == QStringLiteral("canvas"); }))
                 return "the window's first focus is not the canvas but " + focusNow(w);
             // Once round from the board: its own stops, the right panel, then from the top
             // left the left panel and the top band, back to the board.
             QStringList stops;
             QStringList areas;
             for (int press = 0; press < 150 && (stops.isEmpty() || focusName(stops.last()) != QStringLiteral("canvas")); ++press) {
                 const QString move = focusAfterKey(w, QStringLiteral("Tab"));
                 if (move.isEmpty())
                     return "Tab left the focus on " + focusNow(w);
                 stops << move;
                 const QString area = areaOf(w, move);
                 if (areas.isEmpty() || areas.last() != area)
                     areas << area;
             }
             QStringList named;
             for (const QString& stop : std::as_const(stops))
                 named << focusName(stop) + u'(' + areaOf(w, stop) + u')';
             if (areas != QStringList{"board", "right", "left", "top", "board"})
                 return "Tab went through the areas " + areas.join(u", ") + ": " + named.join(u", ");
             // The top band is one row, read from the left.
             int x = -1;
             for (const QString& stop : std::as_const(stops)) {
                 if (areaOf(w, stop) != QStringLiteral("top"))
                     continue;
                 if (focusPlace(stop).left() <= x)
                     return "Tab went back leftwards in the top band: " + named.join(u", ");
                 x = focusPlace(stop).left();
             }
             // Shift+Tab from the board goes up to the top band first.
             if (areaOf(w, focusAfterKey(w, QStringLiteral("shift+Tab"))) != QStringLiteral("top"))
                 return "Shift+Tab from the board went to " + focusNow(w) + ", not to the top band";
             (void)focusAfterKey(w, QStringLiteral("Tab"));
             // With a terminal open, the terminal comes last: the stop before its own stops is
             // the right panel's last.
             if (focusAfterKey(w, QStringLiteral("ctrl+j")).isEmpty() || focusNow(w) != QStringLiteral("terminalSurface"))
                 return "Ctrl+J did not put the focus in a terminal: " + focusNow(w);
             if (!waitForPlace(w, QStringLiteral("terminal.tabBar")))
                 return QStringLiteral("the terminal's tab bar has no place");
             QString move = focusAfterKey(w, QStringLiteral("ctrl+shift+Tab"));
             QStringList back{focusName(move) + u'(' + areaOf(w, move) + u')'};
             for (int press = 0; press < 20 && !move.isEmpty() && areaOf(w, move) == QStringLiteral("terminal"); ++press) {
                 move = focusAfterKey(w, QStringLiteral("shift+Tab"));
                 back << focusName(move) + u'(' + areaOf(w, move) + u')';
             }
             return unless(!move.isEmpty() && areaOf(w, move) == QStringLiteral("right") && focusName(move) == focusName(stops.value(
                               int(std::find_if(stops.cbegin(), stops.cend(), [&](const QString& s) { return areaOf(w, s) == QStringLiteral("left"); }) -
                                   stops.cbegin()) - 1)),
                           "Shift+Tab out of the terminal went " + back.join(u", ") + " after Tab went " + named.join(u", "));
         }},
        {"keyboard-sheets-and-the-palette-give-the-keys-back",
         [](const Work& w) {
             board({{1, {300, 300, 180, 96}, QJsonObject{{"text", "一"}}}})(w);
             writeTreeFile(w.project + "/a.txt");
         },
         treeArguments({"followFocus", "watchCommands"}),
         [](const Work& w) { return unless(!commandFields(w).isEmpty() && !focusMoves(w).isEmpty(), "no [commands] or [focus] line"); },
         300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (const QString failed = focusOnto(w, QStringLiteral("Tab"), QStringLiteral("navigator.list")); !failed.isEmpty())
                 return failed;
             struct Opener {
                 const char* what;
                 QStringList keys;
                 const char* inside;
             };
             const QList<Opener> openers{
                 {"Ctrl+Alt+E", {QStringLiteral("ctrl+alt+e")}, "export"},
                 {"Ctrl+K", {QStringLiteral("ctrl+k")}, "palette"},
                 {"バージョン履歴…", menuItemKeys(w, boardMenu, QStringLiteral("ボード"), QStringLiteral("バージョン履歴…")), "history"},
             };
             for (const Opener& opener : openers) {
                 if (opener.keys.isEmpty())
                     return QStringLiteral("the board menu offers no %1").arg(QString::fromUtf8(opener.what));
                 if (const QString failed = pressKeys(w, opener.keys); !failed.isEmpty())
                     return failed;
                 if (!becomes([&] { return focusNow(w).startsWith(QString::fromUtf8(opener.inside)); }))
                     return QStringLiteral("%1 did not give the keys to what it opened: they are on %2").arg(QString::fromUtf8(opener.what), focusNow(w));
                 if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                     return failed;
                 if (!becomes([&] { return focusNow(w) == QStringLiteral("navigator.list"); }))
                     return QStringLiteral("after %1 and Escape the keys went to %2, not back to the file list")
                         .arg(QString::fromUtf8(opener.what), focusNow(w));
             }
             // And the list still takes them.
             return unless(focusAfterKey(w, QStringLiteral("Tab")).startsWith(QStringLiteral("navigator.settings")),
                           "Tab from the list after the sheets went to " + focusNow(w));
         }},
        {"keyboard-export-from-the-editor-over-the-start-panel-takes-the-keys", projectFiles({{"a.txt", "a\n"}}),
         treeArguments({"editor", "openFile:a.txt", "followFocus", "watchCommands", "watchOrigin"}),
         [](const Work& w) {
             return unless(commandFields(w).value("surface") == QStringLiteral("editor") && !focusMoves(w).isEmpty(),
                           "the window did not open on the editor");
         },
         300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (!becomes([&] { return focusNow(w).startsWith(QStringLiteral("editor")); }))
                 return "the editor does not have the keys but " + focusNow(w);
             // The board comes forward with its start panel, and the sheet over it has the keys.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+alt+e")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return commandFields(w).value("export") == QStringLiteral("board") && commandFields(w).value("surface") == QStringLiteral("board"); }))
                 return "Ctrl+Alt+E did not open the export sheet on the board: " + printed(commandFields(w));
             if (!becomes([&] { return focusNow(w).startsWith(QStringLiteral("export")); }))
                 return "the export sheet did not take the keys: they are on " + focusNow(w);
             // They stay there while the start panel comes up behind it.
             const qsizetype moves = focusMoves(w).size();
             if (!becomes([&] { return originState(w).startsWith(QStringLiteral("shown=true")); }))
                 return "the start panel never came up behind the sheet: " + originState(w);
             (void)inputHandledIn(w);
             const QStringList since = focusMoves(w).mid(moves);
             for (const QString& move : since)
                 if (!focusName(move).startsWith(QStringLiteral("export")))
                     return "the keys left the export sheet for " + focusName(move);
             // The first Escape closes the sheet, not the start panel.
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return commandFields(w).value("export") == QStringLiteral("none"); }))
                 return QStringLiteral("Escape did not close the export sheet");
             QThread::msleep(500);
             return unless(lastLogLine(w, QStringLiteral("[origin] ")).contains(QStringLiteral("shown=true")),
                           "the Escape that closed the sheet closed the start panel too: " + lastLogLine(w, QStringLiteral("[origin] ")));
         }},
        {"keyboard-tree-rows-move-open-close-and-act",
         [](const Work& w) {
             board({{1, {300, 300, 180, 96}, QJsonObject{{"text", "一"}}}})(w);
             writeTreeFile(w.project + "/docs/a.md");
             writeTreeFile(w.project + "/docs/b.md");
             writeTreeFile(w.project + "/z.txt");
         },
         treeArguments({"followFocus", "watchCommands", "where:navigator.current", "where:" + treeRow("docs"),
                        "where:" + treeRow("docs/a.md"), "where:相対パスをコピー"}),
         [](const Work& w) { return unless(whereIs(w, treeRow("docs")).has_value(), "the tree shows no docs row"); }, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (const QString failed = focusOnto(w, QStringLiteral("Tab"), QStringLiteral("navigator.list")); !failed.isEmpty())
                 return failed;
             const auto current = [&] { return shownBy(w, QStringLiteral("navigator.current")).value_or(QString()); };
             const auto docsOpen = [&] { return rowShows(w, QStringLiteral("docs"), QStringLiteral("open")); };
             // Each key, the row the keys are on after it, and whether the folder is open then.
             struct Move {
                 const char* key;
                 const char* row;
                 bool open;
             };
             const Move moves[] = {
                 {"End", "z.txt", false},    {"Up", "docs", false},   {"Right", "docs", true},    {"Right", "a.md", true},
                 {"Down", "b.md", true},     {"Left", "docs", true},  {"Left", "docs", false},    {"Home", "ボード", false},
                 {"Down", "確認", false},    {"Down", "ファイル", false}, {"Right", "docs", false}, {"Right", "docs", true},
                 {"Next", "z.txt", true},    {"Prior", "ボード", true}, {"End", "z.txt", true},     {"Up", "b.md", true},
                 {"Up", "a.md", true},
             };
             QStringList done;
             for (const Move& move : moves) {
                 if (const QString failed = pressKeys(w, {QString::fromLatin1(move.key)}); !failed.isEmpty())
                     return failed;
                 done << QString::fromLatin1(move.key);
                 if (!becomes([&] { return current() == QString::fromUtf8(move.row) && docsOpen() == move.open; }))
                     return QStringLiteral("after %1 the keys are on \"%2\" with docs %3, not on %4")
                         .arg(done.join(u' '), current(), docsOpen() ? "open" : "closed", QString::fromUtf8(move.row));
             }
             // A file row the keys are on is the selected one (drawn so a paint after the keys
             // reached it: on a busy machine later than the line that names the keys' row).
             if (!becomes([&] { return rowShows(w, QStringLiteral("docs/a.md"), QStringLiteral("selected")); }))
                 return "the keys' row a.md is not drawn selected: " + shownBy(w, treeRow("docs/a.md")).value_or(QString());
             // Shift+F10 and the menu key open the row's menu; Escape gives the keys back.
             for (const char* key : {"shift+F10", "Menu"}) {
                 const int gone = logCount(w, QStringLiteral("[gone] 相対パスをコピー"));
                 if (const QString failed = pressKeys(w, {QString::fromLatin1(key)}); !failed.isEmpty())
                     return failed;
                 if (!becomes([&] { return whereIs(w, QStringLiteral("相対パスをコピー")).has_value() &&
                                           logCount(w, QStringLiteral("[where] 相対パスをコピー")) > gone; }))
                     return QStringLiteral("%1 opened no menu for the row").arg(QString::fromLatin1(key));
                 if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                     return failed;
                 if (!becomes([&] { return logCount(w, QStringLiteral("[gone] 相対パスをコピー")) > gone; }))
                     return QStringLiteral("Escape did not close the menu %1 opened").arg(QString::fromLatin1(key));
                 if (!becomes([&] { return focusNow(w) == QStringLiteral("navigator.list"); }))
                     return "after the menu the keys are on " + focusNow(w);
             }
             // Return opens the file.
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return rowShows(w, QStringLiteral("docs/a.md"), QStringLiteral("tab")) &&
                                                commandFields(w).value("surface") == QStringLiteral("editor"); }),
                           "Return on a.md did not open it in the editor: " + printed(commandFields(w)));
         }},
        {"keyboard-walk-from-the-start-tours-exports-shows-a-board-and-opens-a-file",
         [](const Work& w) {
             tourWithoutVoice(w);
             board({{1, {300, 300, 180, 96}, QJsonObject{{"text", "一"}}}})(w);
             // A second board beside the fixture's.
             const QJsonObject other{{"createdAt", "2026-03-15T09:26:53Z"}, {"edges", QJsonArray{}},
                                     {"id", "B0A4D000-1111-4222-8333-944445555777"}, {"kind", "free"}, {"name", "計画"},
                                     {"nodes", QJsonArray{QJsonObject{{"author", QJsonObject{{"human", QJsonObject{{"name", "佐藤"}}}}},
                                                                      {"createdAt", "2026-03-15T09:26:53Z"},
                                                                      {"updatedAt", "2026-03-15T09:26:53Z"},
                                                                      {"frame", QJsonArray{QJsonArray{200, 200}, QJsonArray{180, 96}}},
                                                                      {"id", nodeID(2)},
                                                                      {"kind", "note"},
                                                                      {"props", QJsonObject{{"text", "二"}}}}}},
                                     {"version", 1},
                                     {"viewport", QJsonObject{{"offsetX", 0}, {"offsetY", 0}, {"scale", 1}}}};
             QFile out(w.project + QStringLiteral("/.tessary/boards/B0A4D000-1111-4222-8333-944445555777.json"));
             if (out.open(QIODevice::WriteOnly))
                 out.write(QJsonDocument(other).toJson());
             writeTreeFile(w.project + "/docs/readme.md", "readme\n");
         },
         treeArguments({"agentProbe", "followFocus", "watchCommands", "watchViewport", "where:canvas", "where:board.reviewTour",
                        "where:navigator.current", "where:navigator.board.確認", "where:navigator.board.計画",
                        "where:" + treeRow("docs/readme.md")}),
         [](const Work& w) { return catchUpShown(w); }, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (!becomes([&] { return focusNow(w) == QStringLiteral("canvas"); }))
                 return "the window's first focus is not the canvas but " + focusNow(w);
             // A tour: Tab to the review bar's キャッチアップ, Space presses it; Space pauses the
             // tour, Right goes to its second stop and past its last.
             if (const QString failed = focusOnto(w, QStringLiteral("Tab"), QStringLiteral("board.reviewTour")); !failed.isEmpty())
                 return failed;
             if (!viewportAtRest(w))
                 return "the camera never came to rest before the tour: " + viewportText(w);
             const QString before = viewportText(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("space")}); !failed.isEmpty())
                 return failed;
             if (!viewportAtRest(w, [&] { return viewportText(w) != before && probeNotesInView(w); }))
                 return "Space on キャッチアップ did not fly the camera to the agent's notes: " + viewportText(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("space"), QStringLiteral("Right")}); !failed.isEmpty())
                 return failed;
             if (!cameraStaysAtTheNotes(w, before))
                 return "Right did not go to the tour's second stop: " + viewportText(w) + ", the keys on " + focusNow(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("Right")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return viewportText(w) == before; }))
                 return "Right on the last stop did not end the tour: " + viewportText(w);
             // The export sheet takes the keys and gives them back where they were.
             const QString had = focusNow(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+alt+e")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return focusNow(w).startsWith(QStringLiteral("export")) && commandFields(w).value("export") == QStringLiteral("board"); }))
                 return "Ctrl+Alt+E did not give the keys to the export sheet: they are on " + focusNow(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return commandFields(w).value("export") == QStringLiteral("none") && focusNow(w) == had; }))
                 return "after the export sheet the keys are on " + focusNow(w) + ", not back on " + had;
             // The other board from the boards section, then a file from the tree.
             if (const QString failed = focusOnto(w, QStringLiteral("shift+Tab"), QStringLiteral("navigator.list")); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("Home")}); !failed.isEmpty())
                 return failed;
             for (int press = 0; press < 4 && shownBy(w, QStringLiteral("navigator.current")) != u"計画"; ++press) {
                 const std::optional<QString> was = shownBy(w, QStringLiteral("navigator.current"));
                 if (const QString failed = pressKeys(w, {QStringLiteral("Down")}); !failed.isEmpty())
                     return failed;
                 // The next look reads the row this press moved to.
                 if (!becomes([&] { return shownBy(w, QStringLiteral("navigator.current")) != was; }))
                     return "Down did not move the keys' row from " + was.value_or(QString());
             }
             if (!becomes([&] { return shownBy(w, QStringLiteral("navigator.current")) == u"計画"; }))
                 return "Down never reached the board 計画: the keys' row is " + shownBy(w, QStringLiteral("navigator.current")).value_or(QString());
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownBy(w, QStringLiteral("navigator.board.計画")) == u"selected"; }))
                 return QStringLiteral("Return on 計画 did not show that board");
             if (const QString failed = pressKeys(w, {QStringLiteral("End"), QStringLiteral("Right"), QStringLiteral("Right")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownBy(w, QStringLiteral("navigator.current")) == u"readme.md"; }))
                 return "End, Right, Right did not reach readme.md: the keys' row is " + shownBy(w, QStringLiteral("navigator.current")).value_or(QString());
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return rowShows(w, QStringLiteral("docs/readme.md"), QStringLiteral("tab")); }))
                 return "Return on readme.md did not open it: " + printed(commandFields(w));
             // The file's keys reach it: the editor has them.
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             return unless(commandFields(w).value("surface") == QStringLiteral("editor"), "the file opened elsewhere than the editor");
         }},
        // Read as text: a voice would start a speech service that outlives the row.
        {"keyboard-reaches-the-tour-and-top-band-buttons", tourWithoutVoice,
         {"--project", "{project}", "--script",
          "tourProbe:narration,followFocus,where:tour.rail.next,where:tour.compactCard,where:tourLauncherPopover"},
         [](const Work& w) {
             return unless(whereIs(w, "tour.rail.next").has_value() && !focusMoves(w).isEmpty(), "the tour's rail never showed");
         },
         300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // Paused (Space on the board), the tour stays where it is however long the walk
             // takes: read as text it moves on by itself, and on busy cores it had passed its
             // last stop, rail and all, before Return came to the next button.
             if (const QString failed = pressKeys(w, {QStringLiteral("space")}); !failed.isEmpty())
                 return failed;
             // Tab goes round the window once: the top band's キャッチアップ and コメント, the
             // tour's rail and card are among its stops.
             QStringList names;
             QRect tourButton;
             for (int press = 0; press < 150; ++press) {
                 const QString move = focusAfterKey(w, QStringLiteral("Tab"));
                 if (move.isEmpty())
                     return "Tab left the focus where it was after " + names.join(u", ");
                 if (!names.isEmpty() && focusName(move) == names.first())
                     break;
                 if (focusName(move) == QStringLiteral("board.tour"))
                     tourButton = focusPlace(move).adjusted(-5, -5, 5, 5);
                 names << focusName(move);
             }
             for (const char* wanted : {"board.tour", "commentsTrayButton", "tour.rail.close", "tour.rail.previous",
                                        "tour.rail.next", "tour.rail.voice", "tour.rail.auto", "tour.card.fold"}) {
                 if (!names.contains(QString::fromLatin1(wanted)))
                     return QStringLiteral("Tab never reached %1: ").arg(QString::fromLatin1(wanted)) + names.join(u", ");
             }
             // The catch-up button takes a ring when Tab comes to it.
             const qsizetype at = names.indexOf(QStringLiteral("board.tour"));
             if (!tabTo(w, names.value(at > 0 ? at - 1 : names.size() - 1)))
                 return QStringLiteral("Tab did not come back to the stop before the catch-up button");
             const QImage unfocused = grabScreen(tourButton);
             const QString reached = focusAfterKey(w, QStringLiteral("Tab"));
             if (focusName(reached) != QStringLiteral("board.tour"))
                 return "Tab went to " + reached + ", not to the catch-up button";
             const int least = tourButton.width() + tourButton.height();
             if (!becomes([&] { return changedPixels(unfocused, grabScreen(tourButton)) >= least; }))
                 return QStringLiteral("the focused catch-up button looks as it did without the focus");
             // The card's fold button folds the card on Return, and the keyboard stays on the
             // folded card; Return there opens the card again, the keyboard in it.
             if (!tabTo(w, QStringLiteral("tour.card.fold")))
                 return QStringLiteral("Tab did not come back to the card's fold button");
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return focusName(focusMoves(w).last()) == QStringLiteral("tour.compactCard"); }))
                 return "Return on the fold button left the focus on " + focusMoves(w).last();
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return focusName(focusMoves(w).last()).startsWith(QStringLiteral("tour.card")); }))
                 return "Return on the folded card left the focus on " + focusMoves(w).last();
             // The rail is made anew at each step: the next button keeps the keyboard.
             if (!tabTo(w, QStringLiteral("tour.rail.next")))
                 return QStringLiteral("Tab did not come back to the rail's next button");
             const qsizetype nexts = focusCount(w, QStringLiteral("tour.rail.next"));
             const qsizetype movesBefore = focusMoves(w).size();
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             const auto movesSince = [&] { return focusMoves(w).mid(movesBefore).join(u", "); };
             // The step may rebuild the rail more than once, and each rebuild moves the focus
             // off the old button before it hands it to the new one: the last move is read once
             // it is on the next button again.
             if (!becomes([&] { return focusCount(w, QStringLiteral("tour.rail.next")) > nexts; }))
                 return "Return on the rail's next button did not step the tour with the keyboard kept: the focus went to " +
                        movesSince();
             if (!becomes([&] { return focusName(focusMoves(w).last()) == QStringLiteral("tour.rail.next"); }))
                 return "after the step the focus went to " + movesSince();
             // キャッチアップ opens its launcher on Return.
             if (!tabTo(w, QStringLiteral("board.tour")))
                 return QStringLiteral("Tab did not come back to the catch-up button");
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return whereIs(w, QStringLiteral("tourLauncherPopover")).has_value(); }),
                           "Return on the catch-up button opened no launcher");
         }},
        {"keyboard-picks-a-swatch-and-opens-a-comment-pin",
         boardWithFarThread({{1, {300, 200, 180, 96}, {{"text", "一"}, {"color", "pink"}}}}, QPointF(700, 500),
                            QStringLiteral("ここを見て")),
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:swatches,where:commentPin,where:commentThread,followFocus"},
         [](const Work& w) {
             return unless(whereIs(w, "commentPin").has_value() && viewport(w).has_value(), "the thread's pin never showed");
         },
         300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             clickWith(v.at(firstNote.x(), firstNote.y()));
             if (!waitForPlace(w, QStringLiteral("swatches")))
                 return QStringLiteral("a clicked note showed no colour swatches");
             // The swatches are one stop: the arrows move along them (pink, then gray) and
             // Return picks the one the keyboard is on.
             if (!tabTo(w, QStringLiteral("swatches")))
                 return "Tab never reached the colour swatches: " + focusMoves(w).join(u", ");
             if (const QString failed = pressKeys(w, {QStringLiteral("Right"), QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return propOnDisk(w, 1, "color") == QJsonValue("gray"); }))
                 return "Right and Return on the swatches left the note's colour at " + propText(w, 1, "color");
             // The thread's pin is a stop too, and Return opens its thread.
             if (!tabTo(w, QStringLiteral("commentPin")))
                 return "Tab never reached the comment pin: " + focusMoves(w).join(u", ");
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return whereIs(w, QStringLiteral("commentThread")).has_value(); }),
                           "Return on the comment pin opened no thread");
         }},
        {"keyboard-steps-a-show-from-its-buttons",
         showDeck(1),
         {"--project", "{project}", "--window-frame", "40,30,1200,800", "--script",
          "closePanels,where:canvas,watchViewport,where:board.present,where:presenter.counter,followFocus"},
         [](const Work& w) { return unless(viewport(w) && whereIs(w, "board.present"), "no canvas or present button"); },
         300,
         [](const Work& w) {
             const std::optional<QRect> present = waitForPlace(w, QStringLiteral("board.present"));
             if (!focusProject(w) || !present || !clickAt(present->center()))
                 return QStringLiteral("no present button to click");
             const auto counter = [&] { return shownBy(w, QStringLiteral("presenter.counter")).value_or(QString()); };
             if (!becomes([&] { return counter() == QStringLiteral("1 / 5"); }))
                 return "the presenter's counter does not read 1 / 5: " + counter();
             // The show has the whole screen before the keys go to the presenter's window.
             if (!becomes([&] { return whereIs(w, QStringLiteral("canvas")) == QRect(0, 0, 1600, 1000); }))
                 return QStringLiteral("the show never took the whole screen");
             // In the presenter's window Tab reaches 次へ, and Return there is the button's.
             // Each Tab is typed into that window: the show's own window may take the keyboard
             // back while it goes to full screen.
             for (int press = 0; press < 40 && focusName(focusMoves(w).last()) != QStringLiteral("presenter.next"); ++press) {
                 const qsizetype before = focusMoves(w).size();
                 if (const QString failed = pressKeysIn(QStringLiteral("発表者の画面"), {QStringLiteral("Tab")}); !failed.isEmpty())
                     return failed;
                 if (!becomes([&] { return focusMoves(w).size() > before; }))
                     break;
             }
             if (focusName(focusMoves(w).last()) != QStringLiteral("presenter.next"))
                 return "Tab never reached the presenter's 次へ: " + focusMoves(w).join(u", ");
             if (const QString failed = pressKeysIn(QStringLiteral("発表者の画面"), {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return counter() == QStringLiteral("2 / 5"); }),
                           "Return on the presenter's 次へ left the counter at " + counter());
         }},
        {"keyboard-settings-page-list-moves-with-the-arrows-and-shows-each-page", {},
         {"--project", "{project}", "--script", "followFocus"},
         [](const Work& w) { return unless(!focusMoves(w).isEmpty(), "no [focus] line"); },
         300,
         [](const Work& w) {
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+comma")}); !failed.isEmpty())
                 return failed;
             // Tab from the window's first stop comes to the selected page's row (general on a
             // first start); the arrows move along the list and show the page they reach.
             if (const QString failed = pressKeysIn(QStringLiteral("設定"), {}); !failed.isEmpty())
                 return failed;
             if (const QString failed = focusOnto(w, QStringLiteral("Tab"), QStringLiteral("settings.page.general"), false, 12);
                 !failed.isEmpty())
                 return failed;
             const auto page = [&] { return preferencesOnDisk(w).value(QStringLiteral("settings.page")).toString(); };
             struct Step {
                 const char* key;
                 const char* page;
             };
             for (const Step& step : {Step{"Down", "ai"}, Step{"Down", "integrations"}, Step{"End", "keys"}, Step{"Up", "editor"},
                                      Step{"Home", "general"}}) {
                 const QString row = QStringLiteral("settings.page.") + QString::fromLatin1(step.page);
                 const QString move = focusAfterKey(w, QString::fromLatin1(step.key));
                 if (focusName(move) != row)
                     return QStringLiteral("%1 on the page list moved the focus to %2, not to %3")
                         .arg(QString::fromLatin1(step.key), focusNow(w), row);
                 if (!becomes([&] { return page() == QString::fromLatin1(step.page); }))
                     return QStringLiteral("%1 came to %2 but the page shown is %3").arg(QString::fromLatin1(step.key), row, page());
             }
             // The about row is the next stop, and Return shows its page.
             if (focusName(focusAfterKey(w, QStringLiteral("Tab"))) != QStringLiteral("settings.page.about"))
                 return "Tab from the page list went to " + focusNow(w) + ", not to the about row";
             if (const QString failed = pressKeysIn(QStringLiteral("設定"), {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return page() == QStringLiteral("about"); }), "Return on the about row showed " + page());
         }},
        {"keyboard-return-and-keypad-enter-press-the-top-band-buttons",
         [](const Work& w) { board({{1, {300, 300, 180, 96}, QJsonObject{{"text", "一"}}}})(w); },
         {"--project", "{project}", "--script", "closePanels,followFocus,watchCommands,where:helpMenu,where:terminal.tabBar"},
         [](const Work& w) { return unless(!commandFields(w).isEmpty() && !focusMoves(w).isEmpty(), "no [commands] or [focus] line"); },
         300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // ヘルプ opens its menu on Return.
             if (!tabTo(w, QStringLiteral("help.menu")))
                 return "Tab never reached the help button: " + focusMoves(w).join(u", ");
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return whereIs(w, QStringLiteral("helpMenu")).has_value(); }))
                 return QStringLiteral("Return on the help button opened no menu");
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             // The terminal's button opens it on the keypad's Enter.
             if (!tabTo(w, QStringLiteral("terminal.toggle")))
                 return "Tab never reached the terminal's button: " + focusMoves(w).join(u", ");
             if (const QString failed = pressKeys(w, {QStringLiteral("KP_Enter")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return whereIs(w, QStringLiteral("terminal.tabBar")).has_value(); }))
                 return QStringLiteral("the keypad's Enter on the terminal's button opened no terminal");
             // The editor's segment shows the editor on Return: back to it from the terminal,
             // which keeps Tab for the shell.
             if (focusNow(w) == QStringLiteral("terminalSurface"))
                 (void)focusAfterKey(w, QStringLiteral("ctrl+shift+Tab"));
             if (const QString failed = focusOnto(w, QStringLiteral("shift+Tab"), QStringLiteral("editorSegment")); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return commandFields(w).value("surface") == QStringLiteral("editor"); }),
                           "Return on the editor's segment left the surface at " + commandFields(w).value("surface"));
         }},
        {"keyboard-ctrl-shift-tab-leaves-the-editor-and-tab-comes-back", projectFiles({{"a.txt", "a\n"}}),
         treeArguments({"editor", "openFile:a.txt", "followFocus", "watchCommands"}),
         [](const Work& w) {
             return unless(commandFields(w).value("surface") == QStringLiteral("editor") && !focusMoves(w).isEmpty(),
                           "the window did not open on the editor");
         },
         300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (!becomes([&] { return focusNow(w).startsWith(QStringLiteral("editor")); }))
                 return "the editor does not have the keys but " + focusNow(w);
             const QString text = focusNow(w);
             // Tab and Shift+Tab are the text's: they indent and outdent.
             const qsizetype before = focusMoves(w).size();
             if (const QString failed = pressKeys(w, {QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab"), QStringLiteral("Tab")});
                 !failed.isEmpty())
                 return failed;
             (void)inputHandled(lastAppWindow);
             if (focusMoves(w).size() != before)
                 return "Tab and Shift+Tab moved the focus out of the text: " + focusMoves(w).mid(before).join(u", ");
             const QString out = focusAfterKey(w, QStringLiteral("ctrl+shift+Tab"));
             if (out.isEmpty() || focusName(out).startsWith(QStringLiteral("editor.text")))
                 return "Ctrl+Shift+Tab left the focus on " + focusNow(w);
             return unless(focusName(focusAfterKey(w, QStringLiteral("Tab"))) == text,
                           "Tab from " + focusName(out) + " went to " + focusNow(w) + ", not back to " + text);
         }},
        {"keyboard-tab-into-the-export-scale-lands-on-the-chosen-one-and-the-arrows-choose",
         [](const Work& w) {
             board({{1, {300, 300, 180, 96}, QJsonObject{{"text", "一"}}}})(w);
             writePreferences(w, {{"export.scale", 2.0}, {"export.format", "png"}});
         },
         {"--project", "{project}", "--script", "closePanels,followFocus,watchCommands,where:export.scale"},
         [](const Work& w) { return unless(!commandFields(w).isEmpty() && !focusMoves(w).isEmpty(), "no [commands] or [focus] line"); },
         300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+alt+e")}); !failed.isEmpty())
                 return failed;
             if (!waitForPlace(w, QStringLiteral("export.scale")))
                 return "the export sheet shows no scale: " + printed(commandFields(w));
             // The first stop in the scale is its chosen 2×, the middle one of three.
             if (const QString failed = focusOnto(w, QStringLiteral("Tab"), QStringLiteral("export.scale"), true, 30); !failed.isEmpty())
                 return failed;
             const std::optional<QRect> picker = whereIs(w, QStringLiteral("export.scale"));
             const QRect landed = focusPlace(focusMoves(w).last());
             if (landed.left() < picker->left() + picker->width() / 4 || landed.right() > picker->right() - picker->width() / 4)
                 return QStringLiteral("Tab landed at %1..%2 in the scale at %3..%4, not on its chosen middle segment")
                     .arg(landed.left()).arg(landed.right()).arg(picker->left()).arg(picker->right());
             // Right chooses 3×, and Tab leaves the group at once.
             if (focusPlace(focusAfterKey(w, QStringLiteral("Right"))).left() <= landed.left())
                 return "Right in the scale moved the focus to " + focusMoves(w).last();
             if (!becomes([&] { return preferencesOnDisk(w).value(QStringLiteral("export.scale")).toDouble() == 3.0; }))
                 return "Right in the scale stored " + QString::number(preferencesOnDisk(w).value(QStringLiteral("export.scale")).toDouble());
             return unless(!focusName(focusAfterKey(w, QStringLiteral("Tab"))).startsWith(QStringLiteral("export.scale")),
                           "Tab from the scale's chosen segment went on inside it");
         }},
        {"keyboard-focus-comes-back-after-a-colour-and-a-thread",
         boardWithFarThread({{1, {300, 200, 180, 96}, {{"text", "一"}, {"color", "pink"}}}}, QPointF(700, 500),
                            QStringLiteral("ここを見て")),
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:swatches,where:commentPin,where:commentThread,followFocus"},
         [](const Work& w) {
             return unless(whereIs(w, "commentPin").has_value() && viewport(w).has_value(), "the thread's pin never showed");
         },
         300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             clickWith(v.at(firstNote.x(), firstNote.y()));
             if (!waitForPlace(w, QStringLiteral("swatches")))
                 return QStringLiteral("a clicked note showed no colour swatches");
             // A colour picked from the keyboard leaves it on the swatches, ringed.
             if (!tabTo(w, QStringLiteral("swatches")))
                 return "Tab never reached the colour swatches: " + focusMoves(w).join(u", ");
             if (const QString failed = pressKeys(w, {QStringLiteral("Right"), QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return propOnDisk(w, 1, "color") == QJsonValue("gray"); }))
                 return "Right and Return on the swatches left the note's colour at " + propText(w, 1, "color");
             if (!becomes([&] { return focusNow(w) == QStringLiteral("swatches"); }))
                 return "after the pick the keys are on " + focusNow(w) + ", not on the swatches";
             // A thread opened from its pin and closed by Escape gives the keys back to the pin.
             if (!tabTo(w, QStringLiteral("commentPin")))
                 return "Tab never reached the comment pin: " + focusMoves(w).join(u", ");
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return whereIs(w, QStringLiteral("commentThread")).has_value(); }))
                 return QStringLiteral("Return on the comment pin opened no thread");
             if (!becomes([&] { return focusNow(w).startsWith(QStringLiteral("comment")) && focusNow(w) != QStringLiteral("commentPin"); }))
                 return "the opened thread did not take the keys: they are on " + focusNow(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return focusNow(w) == QStringLiteral("commentPin"); }),
                           "after Escape closed the thread the keys are on " + focusNow(w) + ", not on its pin");
         }},
        // Read as text: a voice would start a speech service that outlives the row.
        {"keyboard-a-tour-closed-from-its-rail-gives-the-keys-to-the-catch-up-button", tourWithoutVoice,
         {"--project", "{project}", "--script", "tourProbe:narration,followFocus,where:tour.rail.close"},
         [](const Work& w) {
             return unless(whereIs(w, "tour.rail.close").has_value() && !focusMoves(w).isEmpty(), "the tour's rail never showed");
         },
         300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (const QString failed = pressKeys(w, {QStringLiteral("space")}); !failed.isEmpty())
                 return failed;
             if (!tabTo(w, QStringLiteral("tour.rail.close")))
                 return "Tab never reached the rail's close button: " + focusMoves(w).join(u", ");
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return focusNow(w) == QStringLiteral("board.tour"); }),
                           "after the tour ended the keys are on " + focusNow(w) + ", not on the catch-up button");
         }},
        {"keyboard-sheets-opened-from-the-editor-give-the-keys-back-to-it", projectFiles({{"a.txt", "a\n"}}),
         treeArguments({"editor", "openFile:a.txt", "followFocus", "watchCommands"}),
         [](const Work& w) {
             return unless(commandFields(w).value("surface") == QStringLiteral("editor") && !focusMoves(w).isEmpty(),
                           "the window did not open on the editor");
         },
         300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (!becomes([&] { return focusNow(w).startsWith(QStringLiteral("editor.text")); }))
                 return "the editor does not have the keys but " + focusNow(w);
             const QString text = focusNow(w);
             struct Opener {
                 const char* what;
                 QStringList keys;
                 const char* field;
                 const char* closed;
             };
             const QList<Opener> openers{
                 {"Ctrl+Alt+E", {QStringLiteral("ctrl+alt+e")}, "export", "none"},
                 {"バージョン履歴…", menuItemKeys(w, boardMenu, QStringLiteral("ボード"), QStringLiteral("バージョン履歴…")), "history", "0"},
             };
             for (const Opener& opener : openers) {
                 if (opener.keys.isEmpty())
                     return QStringLiteral("the board menu offers no %1").arg(QString::fromUtf8(opener.what));
                 if (const QString failed = pressKeys(w, opener.keys); !failed.isEmpty())
                     return failed;
                 if (!becomes([&] { return commandFields(w).value(opener.field) != QString::fromLatin1(opener.closed) &&
                                           commandFields(w).value("surface") == QStringLiteral("board"); }))
                     return QStringLiteral("%1 did not open its sheet over the board: %2").arg(QString::fromUtf8(opener.what), printed(commandFields(w)));
                 if (!becomes([&] { return !focusNow(w).startsWith(QStringLiteral("editor")); }))
                     return QStringLiteral("%1 left the keys in the editor").arg(QString::fromUtf8(opener.what));
                 if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                     return failed;
                 if (!becomes([&] { return commandFields(w).value("surface") == QStringLiteral("editor") && focusNow(w) == text; }))
                     return QStringLiteral("after %1 and Escape the surface is %2 and the keys are on %3, not back in the editor")
                         .arg(QString::fromUtf8(opener.what), commandFields(w).value("surface"), focusNow(w));
             }
             return QString();
         }},
        {"keyboard-the-start-panel-goals-and-buttons-take-tab-and-return", {},
         {"--project", "{project}", "--script", "where:canvas,where:origin.manual.note,followFocus"},
         [](const Work& w) {
             return unless(emptyBoardOnDisk(w) && whereIs(w, "origin.manual.note") && !focusMoves(w).isEmpty(),
                           "no start panel over the empty first board");
         },
         300,
         [](const Work& w) {
             if (!focusProject(w) || !waitForPlace(w, QStringLiteral("origin.manual.note")))
                 return QStringLiteral("no start panel to walk");
             // The goals are one stop, on the chosen one (おすすめ, the first); then the tool
             // buttons, of which Return on 付箋 takes the note tool.
             QStringList passed;
             for (int press = 0; press < 40 && focusNow(w) != QStringLiteral("origin.manual.note"); ++press) {
                 const QString move = focusAfterKey(w, QStringLiteral("Tab"));
                 if (move.isEmpty())
                     break;
                 passed << focusName(move);
             }
             if (passed.count(QStringLiteral("origin.goal.0")) != 1 ||
                 std::any_of(passed.cbegin(), passed.cend(), [](const QString& n) { return n.startsWith(u"origin.goal.") && n != u"origin.goal.0"; }))
                 return "Tab through the start panel went " + passed.join(u", ") + ": not once to its chosen goal alone";
             if (focusNow(w) != QStringLiteral("origin.manual.note"))
                 return "Tab never reached the panel's 付箋: " + passed.join(u", ");
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             const std::optional<QRect> canvas = whereIs(w, QStringLiteral("canvas"));
             (void)inputHandledIn(w);
             if (!canvas || !clickAt(canvas->center()))
                 return QStringLiteral("xdotool could not click the canvas");
             return unless(becomes([&] { return noteOnDisk(w); }), "Return on 付箋 did not take the note tool");
         }},
        {"sessions-list-of-500-scrolls-and-is-searched", [](const Work& w) { sessionsFixture(w, 500); },
         {"--project", "{project}", "--script", "openPanels,where:sessions.list,where:sessions.listRows,where:sessions.listSearch"},
         [](const Work& w) { return unless(whereIs(w, "sessions.list").has_value(), "no list button in the AI panel"); },
         300,
         [](const Work& w) {
             const std::optional<QRect> button = waitForPlace(w, QStringLiteral("sessions.list"));
             if (!focusProject(w) || !button || !clickAt(button->center()))
                 return QStringLiteral("could not click the list button");
             const std::optional<QRect> rows = waitForPlace(w, QStringLiteral("sessions.listRows"));
             if (!rows || !waitForPlace(w, QStringLiteral("sessions.listSearch")))
                 return QStringLiteral("the list button opened no searchable list");
             const QRect screen = QGuiApplication::primaryScreen()->geometry();
             if (rows->height() > 400 || !screen.contains(*rows))
                 return QStringLiteral("the list of 500 sessions is %1 high at (%2, %3), not a dozen rows on the screen")
                     .arg(rows->height()).arg(rows->x()).arg(rows->y());
             // Typed at once into the search field; Return chooses the one row left.
             if (!runs(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                                                   QStringLiteral("meeting 437")}))
                 return QStringLiteral("xdotool could not type");
             (void)inputHandledIn(w);
             if (!runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}))
                 return QStringLiteral("xdotool could not press Return");
             QThread::msleep(300);
             return unless(!visibleWindows(QFileInfo(w.project).fileName()).isEmpty(), "the project window is gone");
         },
         // The current session is written when the application ends.
         [](const Work& w) {
             const QString current = QJsonDocument::fromJson(readAll(storeFolder(w) + QStringLiteral("/sessions.json")))
                                         .object().value(QStringLiteral("currentSessionID")).toString().toLower();
             return unless(current == listedSessionID(437),
                           "typing meeting 437 and Return did not make it the current session: " + current);
         }},
        {"agent-panel-request-reply-and-undo", writeAgentScript, agentArguments,
         [](const Work& w) { return unless(emptyBoardOnDisk(w) && whereIs(w, "composer.input"), "no composer on screen"); },
         300,
         [](const Work& w) {
             if (const QString failed = sendRequest(w, QStringLiteral("place two notes")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("ひとつめの付箋"), QStringLiteral("ふたつめの付箋")}); }))
                 return QStringLiteral("the scripted reply put no notes into the board file");
             if (!waitForPlace(w, QStringLiteral("sessions.tab")))
                 return QStringLiteral("no session tab for the request");
             const std::optional<QRect> undo = waitForPlace(w, QStringLiteral("sessions.revert"));
             if (!undo || !clickAt(undo->center()))
                 return QStringLiteral("no undo button under the finished reply");
             return unless(becomes([&] { return emptyBoardOnDisk(w); }), "the reply's undo left its notes in the board file");
         }},
        {"agent-panel-permission-card-allows-a-change",
         [](const Work& w) {
             board({{1, {300, 300, 180, 96}, QJsonObject{{"text", "人が書いた文"}}}})(w);
             writeChangingScript(w);
         },
         agentArguments,
         [](const Work& w) { return unless(whereIs(w, "composer.input").has_value(), "no composer on screen"); },
         300,
         [](const Work& w) {
             if (const QString failed = sendRequest(w, QStringLiteral("change the note")); !failed.isEmpty())
                 return failed;
             const std::optional<QRect> allow = waitForPlace(w, QStringLiteral("permission.allow"));
             if (!allow)
                 return QStringLiteral("no permission card asked before changing the person's note");
             if (boardFileHolds(w, {QStringLiteral("エージェントが変えた文")}))
                 return QStringLiteral("the note changed before the person allowed it");
             if (!clickAt(allow->center()))
                 return QStringLiteral("could not click the allow choice");
             return unless(becomes([&] { return boardFileHolds(w, {QStringLiteral("エージェントが変えた文")}); }),
                           "allowing did not let the run change the note");
         }},
        {"agent-panel-restart-brings-the-session-back", writeAgentScript, askedArguments(QStringLiteral("place two notes")),
         [](const Work& w) {
             return unless(sessionsState(w).contains(QStringLiteral("tabs=[place two notes · 終わりました] ")) &&
                               boardFileHolds(w, {QStringLiteral("ふたつめの付箋")}),
                           "no finished session: " + sessionsState(w));
         },
         0, {}, {},
         [](const Work& w, const QString&, const QProcessEnvironment&) {
             // The tab and every text of its transcript come back as they were. The transcript
             // can show the reply a little after the tab says the run ended.
             QString before;
             if (!becomes([&] {
                     before = sessionsState(w);
                     return before.contains(QStringLiteral("[place two notes]")) &&
                            before.contains(QStringLiteral("[置きました。]"));
                 }))
                 return "the transcript does not show the request and the reply: " + before;
             return restartShows(w, {before});
         }},
        {"agent-panel-restart-during-a-run-comes-back-waiting", writeWaitingScript, askedArguments(QStringLiteral("wait a while")),
         [](const Work& w) {
             return unless(sessionsState(w).contains(QStringLiteral("tabs=[wait a while · 許可を待っています] ")) &&
                               whereIs(w, QStringLiteral("permission.allow")).has_value(),
                           "the command's permission card is not shown: " + sessionsState(w));
         },
         300,
         [](const Work& w) {
             const std::optional<QRect> allow = whereIs(w, QStringLiteral("permission.allow"));
             if (!allow || !clickAt(allow->center()))
                 return QStringLiteral("could not click the allow choice");
             if (!becomes([&] {
                     const QString state = sessionsState(w);
                     return state.contains(QStringLiteral("tabs=[wait a while · 考えています] ")) &&
                            state.contains(QStringLiteral("[コマンド：sleep 40][spinner]"));
                 }))
                 return "allowing did not start the command: " + sessionsState(w);
             // Stopped mid-run, the session comes back idle with the stopped row at the end and
             // its command marked stopped.
             if (const QString failed = restartShows(w, {QStringLiteral("tabs=[wait a while · 待機] "),
                                                         QStringLiteral("[コマンド：sleep 40][止めた][アプリを閉じたので止まりました]")});
                 !failed.isEmpty())
                 return failed;
             return unless(!sessionsState(w).contains(QStringLiteral("[spinner]")), "a mark still spins: " + sessionsState(w));
         }},
        {"agent-panel-new-session-buttons-number-the-default-name", writeAgentScript, askedArguments(QStringLiteral("place two notes")),
         [](const Work& w) {
             return unless(sessionsState(w).contains(QStringLiteral("tabs=[place two notes · 終わりました] ")) &&
                               whereIs(w, QStringLiteral("sessions.new")).has_value(),
                           "no finished session: " + sessionsState(w));
         },
         300,
         [](const Work& w) {
             const QStringList tabs{"tabs=[place two notes · 終わりました][新しいセッション] ",
                                    "tabs=[place two notes · 終わりました][新しいセッション][新しいセッション 2] "};
             for (const QString& wanted : tabs) {
                 const std::optional<QRect> add = whereIs(w, QStringLiteral("sessions.new"));
                 if (!add || !clickAt(add->center()))
                     return QStringLiteral("could not click sessions.new");
                 if (!becomes([&] { return sessionsState(w).contains(wanted); }))
                     return "sessions.new did not add the tab: " + sessionsState(w);
             }
             return QString();
         }},
        {"agent-panel-mock-provider-draws-the-layered-diagram",
         [](const Work& w) { writePreferences(w, {{QStringLiteral("provider"), QStringLiteral("mock")}}); },
         {"--project", "{project}", "--ask", "構成を図にして", "--script", "watchSessions"},
         [](const Work& w) {
             const QString finished = QStringLiteral("[層ごとにカードで並べ、依存を線にし、つながる層を隣にしました。]");
             if (!sessionsState(w).contains(finished))
                 return "the demonstration agent did not finish: " + sessionsState(w);
             if (const QString missing = layeredDiagramMissing(w); !missing.isEmpty())
                 return missing + ": " + boardText(w);
             return QString();
         }},
        {"chrome-tool-pill-lock-and-key-caps", chromeBoard(),
         chromeArguments({QStringLiteral("tool.0"), QStringLiteral("tool.2"), QStringLiteral("toolsBar")}), canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             const std::optional<QRect> select = waitForPlace(w, QStringLiteral("tool.0"));
             const std::optional<QRect> note = waitForPlace(w, QStringLiteral("tool.2"));
             if (!select || !note)
                 return QStringLiteral("no select and note buttons in the tool bar");
             parkPointer(v);
             const QImage selectBefore = grabScreen(*select), noteBefore = grabScreen(*note);
             clickAt(note->center());
             parkPointer(v);
             const QImage noteChosen = grabScreen(*note);
             if (changedPixels(noteBefore, noteChosen) < 30 || changedPixels(selectBefore, grabScreen(*select)) < 30)
                 return QStringLiteral("a click on the note tool did not move the pill to it");
             xdotool({QStringLiteral("mousemove"), QString::number(note->center().x()), QString::number(note->center().y()),
                      QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                      QStringLiteral("80"), QStringLiteral("1")});
             parkPointer(v);
             if (changedPixels(noteChosen, grabScreen(*note)) < 8)
                 return QStringLiteral("a double click on the note tool showed no lock");
             // Ctrl alone, held: a cap over each of the ten buttons; let go: none. The caps sit
             // in the 24 points above the bar; their letters cut the rows through their middles,
             // so they are counted along the row that crosses most of them.
             const std::optional<QRect> bar = waitForPlace(w, QStringLiteral("toolsBar"));
             if (!bar)
                 return QStringLiteral("no tool bar");
             const QRect above(bar->x(), bar->y() - 24, bar->width(), 24);
             const QImage plain = grabScreen(above);
             xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")});
             QThread::msleep(600);
             const QImage held = grabScreen(above);
             xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
             QThread::msleep(400);
             if (const int shown = changedRuns(plain, held, 10); shown != 10)
                 return QStringLiteral("Ctrl held showed %1 key caps, not ten").arg(shown);
             if (const int left = changedRuns(plain, grabScreen(above), 10); left != 0)
                 return QStringLiteral("%1 key caps stayed after Ctrl was let go").arg(left);
             return QString();
         }},
        {"chrome-tool-bar-folds-between-both-panels-in-the-smallest-window", chromeBoard(),
         {"--project", "{project}", "--window-frame", "0,0,960,600", "--script",
          "openPanels,where:canvas,watchViewport,where:toolsBar,where:leftPanel,where:rightPanel,where:zoomChip,"
          "where:tool.more,where:表（E）"},
         canvasShown, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // The bar keeps to the strip between the open panels, clear of the zoom chip.
             QString where;
             const bool clear = becomes([&] {
                 const std::optional<QRect> bar = whereIs(w, QStringLiteral("toolsBar"));
                 const std::optional<QRect> left = whereIs(w, QStringLiteral("leftPanel"));
                 const std::optional<QRect> right = whereIs(w, QStringLiteral("rightPanel"));
                 const std::optional<QRect> chip = whereIs(w, QStringLiteral("zoomChip"));
                 if (!bar || !left || !right || !chip)
                     return false;
                 where = QStringLiteral("bar %1-%2, panels end at %3 and start at %4, chip %5-%6")
                             .arg(bar->left()).arg(bar->right()).arg(left->right()).arg(right->left())
                             .arg(chip->left()).arg(chip->right());
                 return bar->left() > left->right() && bar->right() < right->left() && !bar->intersects(*chip);
             });
             if (!clear)
                 return "the tool bar runs under the panels or the zoom chip: " + where;
             // A folded tool is chosen from the ellipsis's menu and places its node.
             const std::optional<QRect> more = waitForPlace(w, QStringLiteral("tool.more"));
             if (!more || !clickAt(more->center()))
                 return QStringLiteral("no ellipsis button to click on the tool bar");
             const std::optional<QRect> table = waitForPlace(w, QStringLiteral("表（E）"));
             if (!table || !clickAt(table->center()))
                 return QStringLiteral("the ellipsis opened no menu with 表（E）");
             const std::optional<QRect> bar = whereIs(w, QStringLiteral("toolsBar"));
             const auto tables = [&] {
                 int count = 0;
                 for (const QJsonValue& node : boardOnDisk(w).value("nodes").toArray())
                     count += node.toObject().value("kind") == QStringLiteral("table") ? 1 : 0;
                 return count;
             };
             const int before = tables();
             clickAt(QPoint(bar->center().x(), bar->top() - 200));
             return unless(becomes([&] { return tables() == before + 1; }),
                           "表（E） from the ellipsis's menu placed no table: " + QString::number(tables()));
         }},
        {"chrome-key-caps-go-when-ctrl-is-let-go-in-another-window", chromeBoard(),
         chromeArguments({QStringLiteral("toolsBar")}), canvasShown, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             const std::optional<QRect> bar = waitForPlace(w, QStringLiteral("toolsBar"));
             if (!bar)
                 return QStringLiteral("no tool bar");
             const QRect above(bar->x(), bar->y() - 24, bar->width(), 24);
             const QImage plain = grabScreen(above);
             // The settings window open beside the board's, the keys back in the board's.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+comma")}); !failed.isEmpty())
                 return failed;
             if (const QString moved = moveSettingsWindowRightOf(bar->right() + 200); !moved.isEmpty())
                 return moved;
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window again");
             xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")});
             if (!becomes([&] { return changedRuns(plain, grabScreen(above), 10) == 10; })) {
                 xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
                 return QStringLiteral("Ctrl held showed no key caps");
             }
             // The keys go to the settings window, as a switch of windows gives them; Ctrl is let
             // go there, and the board's window never hears of it.
             const QString switched = pressKeysIn(QStringLiteral("設定"), {});
             xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
             if (!switched.isEmpty())
                 return switched;
             return unless(becomes([&] { return changedRuns(plain, grabScreen(above), 10) == 0; }),
                           QStringLiteral("%1 key caps stayed after Ctrl was let go in the settings window")
                               .arg(changedRuns(plain, grabScreen(above), 10)));
         }},
        {"chrome-zoom-chip-zooms-in", chromeBoard(),
         chromeArguments({QStringLiteral("zoomChipFace"), QStringLiteral("拡大 Ctrl++")}), canvasShown, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (shownBy(w, QStringLiteral("zoomChipFace")) != QStringLiteral("100%"))
                 return "the chip reads " + shownBy(w, QStringLiteral("zoomChipFace")).value_or("nothing") + ", not 100%";
             if (const QString failed = clickPlace(w, QStringLiteral("zoomChipFace")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("拡大 Ctrl++")); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return shownBy(w, QStringLiteral("zoomChipFace")) == QStringLiteral("125%"); }),
                           "after 拡大 Ctrl++ the chip reads " + shownBy(w, QStringLiteral("zoomChipFace")).value_or("nothing"));
         }},
        {"chrome-note-green-swatch-then-undo", chromeBoard(), chromeArguments({QStringLiteral("swatches")}), canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             clickWith(v.at(firstNote.x(), firstNote.y()));
             const std::optional<QRect> swatches = waitForPlace(w, QStringLiteral("swatches"));
             if (!swatches)
                 return QStringLiteral("a clicked note showed no colour swatches");
             // Yellow, green, blue, pink, gray: 23-point swatches 5 apart after 6 of padding.
             clickAt(QPoint(swatches->x() + 6 + 28 + 11, swatches->center().y()));
             if (!becomes([&] { return propOnDisk(w, 1, "color") == QJsonValue("green"); }))
                 return "the green swatch left the note's colour at " + propText(w, 1, "color");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+z")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return propOnDisk(w, 1, "color") == QJsonValue("pink"); }),
                           "Ctrl+Z left the note's colour at " + propText(w, 1, "color"));
         }},
        {"chrome-font-size-and-dashed-edge", chromeBoard(),
         chromeArguments({QStringLiteral("board.fontSizeMenu"), QStringLiteral("board.fontSize"), QStringLiteral("edgeStyle"),
                          QStringLiteral("線"), QStringLiteral("破線")}),
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             clickWith(v.at(heading.x(), heading.y()));
             if (const QString failed = clickPlace(w, QStringLiteral("board.fontSizeMenu")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("board.fontSize")); !failed.isEmpty())
                 return failed;
             replaceTyped(QStringLiteral("１８"));
             xdotool({QStringLiteral("key"), QStringLiteral("Return")});
             if (!becomes([&] { return propOnDisk(w, 3, "fontSize") == QJsonValue(18); }))
                 return "１８ and Return left the text's size at " + propText(w, 3, "fontSize");
             xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
             clickWith(v.at(edgeMiddle.x(), edgeMiddle.y()));
             for (const char* place : {"edgeStyle", "線", "破線"}) {
                 if (const QString failed = clickPlace(w, QString::fromUtf8(place)); !failed.isEmpty())
                     return failed;
             }
             return unless(becomes([&] { return boardFileHolds(w, {QStringLiteral("\"dash\": \"dashed\"")}); }),
                           "破線 did not make the edge dashed: " + QString::fromUtf8(QJsonDocument(boardOnDisk(w).value("edges").toArray()).toJson(QJsonDocument::Compact)));
         }},
        {"chrome-note-font-size-in-the-shelf-leaves-no-stray-window", chromeBoard(),
         chromeArguments({QStringLiteral("textShelf"), QStringLiteral("board.fontSizeMenu"), QStringLiteral("board.fontSize")}),
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // A note's text controls sit on the "Aa" shelf; its size field commits with Return.
             clickWith(v.at(firstNote.x(), firstNote.y()));
             for (const char* place : {"textShelf", "board.fontSizeMenu", "board.fontSize"}) {
                 if (const QString failed = clickPlace(w, QString::fromUtf8(place)); !failed.isEmpty())
                     return failed;
             }
             replaceTyped(QStringLiteral("22"));
             xdotool({QStringLiteral("key"), QStringLiteral("Return")});
             if (!becomes([&] { return propOnDisk(w, 1, "fontSize") == QJsonValue(22); }))
                 return "22 and Return left the note's size at " + propText(w, 1, "fontSize");
             // The shelf, still open, keeps the size of its row: no small window is left over the canvas.
             QThread::msleep(800);
             const QStringList tiny = tinyWindows(QSize(40, 20));
             return unless(tiny.isEmpty(), "small windows stayed after the size was set: " + tiny.join(u' '));
         }},
        {"chrome-entities-copy-as-sql", chromeBoard(), chromeArguments({QStringLiteral("moreMenu"), QStringLiteral("SQL としてコピー")}),
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             clickWith(v.at(users.x(), users.y()));
             clickWith(v.at(orders.x(), orders.y()), {QStringLiteral("shift")});
             for (const char* place : {"moreMenu", "SQL としてコピー"}) {
                 if (const QString failed = clickPlace(w, QString::fromUtf8(place)); !failed.isEmpty())
                     return failed;
             }
             // Debian's xclip reads the clipboard the application holds; PostgreSQL's own parser reads the text.
             QProcess xclip;
             xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
             if (!xclip.waitForFinished(10000) || xclip.exitStatus() != QProcess::NormalExit || xclip.exitCode() != 0)
                 return QStringLiteral("xclip could not read the clipboard (scripts/setup installs xclip)");
             const QByteArray sql = xclip.readAllStandardOutput();
             QFile file(w.root + QStringLiteral("/copied.sql"));
             if (!file.open(QIODevice::WriteOnly) || file.write(sql) != sql.size())
                 return QStringLiteral("could not keep the copied text");
             file.close();
             QProcess node;
             node.start(QStringLiteral("node"), {wexly::build::sourceTree("/tests/domain/er/peers/pg_tables.mjs"),
                                                 wexly::build::sourceTree("/third_party/schema-peers/node_modules"), file.fileName()});
             if (!node.waitForFinished(30000) || node.exitStatus() != QProcess::NormalExit || node.exitCode() != 0)
                 return "libpg-query did not read the copied text (scripts/setup installs it): " +
                        QString::fromUtf8(node.readAllStandardError()) + "\n" + QString::fromUtf8(sql);
             const QJsonArray tables = QJsonDocument::fromJson(node.readAllStandardOutput()).object().value(file.fileName()).toObject().value("tables").toArray();
             QStringList names;
             for (const QJsonValue& table : tables)
                 names.append(table.toObject().value("name").toString());
             names.sort();
             return unless(names == QStringList{QStringLiteral("orders"), QStringLiteral("users")},
                           "the copied SQL defines " + names.join(", ") + " in place of orders and users:\n" + QString::fromUtf8(sql));
         }},
        {"chrome-other-colour-typed-in-the-panel", chromeBoard(),
         chromeArguments({QStringLiteral("textColorMenu"), QStringLiteral("ほかの色…"), QStringLiteral("HTML")}), canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             clickWith(v.at(heading.x(), heading.y()));
             const int windows = visibleWindowCount();
             for (const char* place : {"textColorMenu", "ほかの色…", "HTML"}) {
                 if (const QString failed = clickPlace(w, QString::fromUtf8(place)); !failed.isEmpty())
                     return failed;
             }
             replaceTyped(QStringLiteral("#1A334D"));
             if (!becomes([&] { return propOnDisk(w, 3, "color") == QJsonValue("#1A334D"); }))
                 return "#1A334D typed in the colour panel left the text's colour at " + propText(w, 3, "color");
             QThread::msleep(500);
             return unless(visibleWindowCount() == windows + 1, QStringLiteral("the colour panel did not stay open"));
         }},
        {"canvas-ctrl-wheel-zooms-about-the-pointer", board({{1, {300, 300, 180, 96}, {}}}),
         canvasArguments, canvasShown, 300,
         [](const Work& w) {
             const View before = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             const QPoint pointer = before.at(700, 400);
             moveTo(pointer);
             QThread::msleep(200);
             xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"), QStringLiteral("4"),
                      QStringLiteral("keyup"), QStringLiteral("ctrl")});
             if (!becomes([&] { return viewport(w) && viewport(w)->scale > before.scale; }))
                 return QStringLiteral("Ctrl+wheel up did not zoom in");
             const View after = *viewport(w);
             // The board point under the pointer stays under it (offsets are logged to whole points).
             const auto boardPoint = [&](const View& v) {
                 return QPointF((pointer.x() - v.origin.x() - v.offset.x()) / v.scale,
                                (pointer.y() - v.origin.y() - v.offset.y()) / v.scale);
             };
             const QPointF a = boardPoint(before), b = boardPoint(after);
             // The logged scale has two decimals, which moves the point by up to 0.5 %.
             const double slack = 1 + 0.006 * std::max(std::abs(a.x()), std::abs(a.y())) / after.scale;
             return unless(std::abs(a.x() - b.x()) < slack && std::abs(a.y() - b.y()) < slack,
                           QStringLiteral("the zoom moved the point under the pointer from (%1, %2) to (%3, %4)")
                               .arg(a.x()).arg(a.y()).arg(b.x()).arg(b.y()));
         }},
        {"style-icon-picker-stores-star",
         board({{1, {400, 300, 160, 120}, {{"shape", "rect"}, {"text", "形"}}, QStringLiteral("shape")}}),
         {"--project", "{project}", "--script",
          "closePanels,where:canvas,watchViewport,where:iconPicker,where:iconPicker.query,where:iconPicker.grid"},
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             clickWith(v.at(480, 360));
             const std::optional<QRect> button = waitForPlace(w, QStringLiteral("iconPicker"));
             if (!button || !clickAt(button->center()))
                 return QStringLiteral("no icon button in the shape's bar");
             // The picker opens with the keys in its search field: the word is typed at once.
             if (!waitForPlace(w, QStringLiteral("iconPicker.query")))
                 return QStringLiteral("the icon picker did not open");
             if (const QString failed = pressKeys(w, typing(QStringLiteral("star"))); !failed.isEmpty())
                 return failed;
             (void)inputHandledIn(w);
             const std::optional<QRect> grid = waitForPlace(w, QStringLiteral("iconPicker.grid"));
             // The first cell holds the best match.
             if (!grid || !clickAt(grid->topLeft() + QPoint(16, 16)))
                 return QStringLiteral("no icon grid");
             const auto icon = [&] {
                 const std::optional<QJsonObject> node = nodeOnDisk(w, 1);
                 return node ? node->value("props").toObject().value("icon").toString() : QString();
             };
             return unless(becomes([&] { return icon() == u"star"; }), "the shape's icon on disk is \"" + icon() + '"');
         }},
        {"style-arrange-row-previews-then-arranges",
         board({{1, {100, 300, 160, 96}, {{"text", "一"}}}, {2, {600, 500, 160, 96}, {{"text", "二"}}},
                {3, {1100, 380, 160, 96}, {{"text", "三"}}}}),
         {"--project", "{project}", "--script",
          "closePanels,where:canvas,watchViewport,where:arrangement,where:arrangement.row,where:arrangement.panel"},
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             pressAndCarry(v.at(60, 250), v.at(1300, 640));
             releaseButton();
             const std::optional<QRect> trigger = waitForPlace(w, QStringLiteral("arrangement"));
             if (!trigger || !clickAt(trigger->center()))
                 return QStringLiteral("no 整列 button for three notes");
             const std::optional<QRect> row = waitForPlace(w, QStringLiteral("arrangement.row"));
             const std::optional<QRect> panel = waitForPlace(w, QStringLiteral("arrangement.panel"));
             if (!row || !panel)
                 return QStringLiteral("the arrangement popover did not open");
             // The row puts the second and third notes at x 284 and 468 on the first one's top:
             // empty canvas now; the preview is looked for where the popover does not cover it.
             QList<QRect> places;
             for (const QRect& r : {v.rect(284, 300, 160, 96), v.rect(468, 300, 160, 96)}) {
                 if (!r.intersects(panel->adjusted(-12, -12, 12, 12)))
                     places.append(r);
             }
             if (places.isEmpty())
                 return QStringLiteral("the popover covers every place of the preview");
             QList<QImage> before;
             for (const QRect& r : places)
                 before.append(grabScreen(r));
             moveTo(row->center());
             QThread::msleep(400);
             int drawn = 0;
             for (qsizetype i = 0; i < places.size(); ++i)
                 drawn = std::max(drawn, changedPixels(before[i], grabScreen(places[i])));
             if (drawn < 20)
                 return QStringLiteral("hovering 横に並べる drew no preview (%1 pixels)").arg(drawn);
             if (!clickAt(row->center()))
                 return QStringLiteral("xdotool could not click 横に並べる");
             const auto arranged = [&] {
                 return frameOnDisk(w, 1) == QRectF(100, 300, 160, 96) && frameOnDisk(w, 2) == QRectF(284, 300, 160, 96) &&
                        frameOnDisk(w, 3) == QRectF(468, 300, 160, 96);
             };
             return unless(becomes(arranged), "the notes were not put in a row: " + text(frameOnDisk(w, 2).value_or(QRectF())) +
                                                  ' ' + text(frameOnDisk(w, 3).value_or(QRectF())));
         }},

        {"mode-swimlane-drag-then-add-card", board({{1, {1000, 700, 120, 60}, {{"text", "離れた付箋"}}}}),
         {"--project", "{project}", "--script",
          "closePanels,where:canvas,watchViewport,where:mode.swimlane,where:modeAdd.担当*"},
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             parkPointer(v);
             if (const QString failed = pressKeys(w, {QStringLiteral("m")}); !failed.isEmpty())
                 return failed;
             std::optional<QRect> row = waitForPlace(w, QStringLiteral("mode.swimlane"));
             if (!row) {
                 // Seen once on a loaded two-core machine: the key found no keyboard focus on the
                 // canvas. A click on empty canvas gives it the keyboard, as a person would.
                 clickWith(v.at(100, 700));
                 parkPointer(v);
                 if (const QString failed = pressKeys(w, {QStringLiteral("m")}); !failed.isEmpty())
                     return failed;
                 row = waitForPlace(w, QStringLiteral("mode.swimlane"));
             }
             if (!row)
                 return QStringLiteral("M showed no swimlane row");
             clickWith(row->center());
             parkPointer(v);
             const QRect area = v.rect(200, 150, 600, 400);
             const QImage before = grabScreen(area);
             if (!pressAndCarry(v.at(200, 150), v.at(800, 550)))
                 return QStringLiteral("xdotool could not drag");
             const int sketch = changedPixels(before, grabScreen(area));
             releaseButton();
             if (sketch < 400)
                 return QStringLiteral("the drag drew no sketch (%1 pixels changed)").arg(sketch);
             // 600 × 400: two steps along, three lanes across.
             if (!becomes([&] {
                     return boardFileHolds(w, {QStringLiteral("\"swimlane\""), QStringLiteral("\"担当 A|担当 B|担当 C\""),
                                               QStringLiteral("\"工程 1|工程 2\"")});
                 }))
                 return "no swimlane of three lanes and two steps on disk: " + boardText(w);
             // Inside the first cell, past the lane and step headers.
             moveTo(v.at(380, 240));
             moveTo(v.at(390, 250));
             const std::optional<QRect> plus = waitForPlace(w, QStringLiteral("modeAdd.担当*"));
             if (!plus)
                 return QStringLiteral("the hovered cell showed no plus");
             clickWith(plus->center());
             return unless(becomes([&] {
                               return boardFileHolds(w, {QStringLiteral("\"lane\": \"担当 "), QStringLiteral("\"step\": \"工程 ")});
                           }),
                           "the plus added no card with a lane and a step: " + boardText(w));
         }},
        {"mode-lane-header-rename-then-undo",
         board({{1, {200, 150, 560, 390},
                 {{"mode", "swimlane"}, {"layout", "lanes"}, {"direction", "right"}, {"lanes", "担当 A|担当 B"},
                  {"steps", "工程 1|工程 2"}, {"laneSizes", QJsonArray{160, 160}}, {"stepSizes", QJsonArray{200, 200}}},
                 QStringLiteral("frame")}}),
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:mode.headerEditor"},
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // The left header of the first lane.
             xdotool(QStringList{QStringLiteral("mousemove")} + point(v.at(260, 280)) +
                     QStringList{QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
             // Typing waits for the editor: on a loaded machine it can open well after the click.
             if (!waitForPlace(w, QStringLiteral("mode.headerEditor")))
                 return QStringLiteral("a double click on the lane header opened no editor");
             QThread::msleep(200);
             if (!xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}))
                 return QStringLiteral("xdotool could not select the name");
             if (!typeText(QStringLiteral("設計"), 60))
                 return QStringLiteral("xdotool could not type the name");
             if (!xdotool({QStringLiteral("key"), QStringLiteral("Return")}))
                 return QStringLiteral("xdotool could not type the name");
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("\"設計|担当 B\"")}); }))
                 return "the lane was not renamed on disk: " + boardText(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+z")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return boardFileHolds(w, {QStringLiteral("\"担当 A|担当 B\"")}, {QStringLiteral("設計")}); }),
                           "one Ctrl+Z did not bring the old name back: " + boardText(w));
         }},
        {"appearance-shadow-opacity-fill-steps",
         board({{1, {300, 300, 180, 96}, {{"text", "一"}}}, {2, {560, 300, 180, 96}, {{"text", "二"}}}}),
         {"--project", "{project}", "--script",
          "closePanels,where:canvas,watchViewport,where:board.appearanceShelf,where:appearance.shadow.strong,"
          "where:appearance.opacity,where:appearance.fill,where:style.colorCode"},
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             clickWith(v.at(390, 348));
             clickWith(v.at(650, 348), {QStringLiteral("shift")});
             const std::optional<QRect> shelf = waitForPlace(w, QStringLiteral("board.appearanceShelf"));
             if (!shelf)
                 return QStringLiteral("two notes showed no appearance shelf");
             clickWith(shelf->center());
             const std::optional<QRect> strong = waitForPlace(w, QStringLiteral("appearance.shadow.strong"));
             if (!strong)
                 return QStringLiteral("the shelf opened no panel with 強い");
             clickWith(strong->center());
             const auto count = [&](const char* text) { return occurrencesOnDisk(w, QString::fromUtf8(text)); };
             if (!becomes([&] { return count("\"shadow\"") == 2; }))
                 return "強い did not shadow both notes: " + boardText(w);
             const std::optional<QRect> slider = waitForPlace(w, QStringLiteral("appearance.opacity"));
             if (!slider)
                 return QStringLiteral("no opacity slider");
             const int y = slider->center().y();
             pressAndCarry(QPoint(slider->right() - 5, y), QPoint(slider->left() + slider->width() * 2 / 5, y));
             releaseButton();
             if (!becomes([&] { return count("\"opacity\"") == 2; }))
                 return "the slider did not set both notes' opacity: " + boardText(w);
             const std::optional<QRect> fill = waitForPlace(w, QStringLiteral("appearance.fill"));
             if (!fill)
                 return QStringLiteral("no fill well");
             clickWith(fill->center());
             const std::optional<QRect> code = waitForPlace(w, QStringLiteral("style.colorCode"));
             if (!code)
                 return QStringLiteral("the fill well opened no code field");
             clickWith(code->center());
             xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
             if (!typeLine(QStringLiteral("e5484d")))
                 return QStringLiteral("xdotool could not type the code");
             if (!becomes([&] { return count("\"fill\": \"#E5484D\"") == 2; }))
                 return "the code did not fill both notes with #E5484D: " + boardText(w);
             xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
             QThread::msleep(300);
             xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
             QThread::msleep(300);
             // Three steps: the fill, the whole drag, then the shadow of both.
             const auto undo = [&] { return pressKeys(w, {QStringLiteral("ctrl+z")}); };
             if (const QString failed = undo(); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return count("#E5484D") == 0 && count("\"opacity\"") == 2; }))
                 return "the first Ctrl+Z did not take back the fill alone: " + boardText(w);
             if (const QString failed = undo(); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return count("\"opacity\"") == 0 && count("\"shadow\"") == 2; }))
                 return "the second Ctrl+Z did not take back the whole drag: " + boardText(w);
             if (const QString failed = undo(); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return count("\"shadow\"") == 0; }),
                           "the third Ctrl+Z did not take back both shadows: " + boardText(w));
         }},
        {"database-button-places-another-view-and-a-new-database", structuredBoard,
         {"--project", "{project}", "--script",
          "closePanels,where:canvas,watchViewport,where:database.add,where:tool.11,where:課題,where:新しいデータベース"},
         structuredShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             const auto views = [&] {
                 int count = 0;
                 for (const QJsonValue& node : boardOnDisk(w).value("nodes").toArray())
                     count += node.toObject().value("kind") == QStringLiteral("database") ? 1 : 0;
                 return count;
             };
             // The button lists the board's database: choosing it places a second view of it.
             for (const char* place : {"tool.11", "課題"}) {
                 if (const QString failed = clickPlace(w, QString::fromUtf8(place)); !failed.isEmpty())
                     return failed;
             }
             if (!becomes([&] { return views() == 2 && countOnDisk(w, "databases") == 1; }))
                 return QStringLiteral("課題 from the database button left %1 views of %2 databases").arg(views()).arg(countOnDisk(w, "databases"));
             // "新しいデータベース" arms the tool; a press on the board places one there.
             for (const char* place : {"tool.11", "新しいデータベース"}) {
                 if (const QString failed = clickPlace(w, QString::fromUtf8(place)); !failed.isEmpty())
                     return failed;
             }
             clickWith(v.at(1250, 700));
             return unless(becomes([&] { return views() == 3 && countOnDisk(w, "databases") == 2 &&
                                                boardFileHolds(w, {QStringLiteral("無題のデータベース")}); }),
                           QStringLiteral("新しいデータベース and a press left %1 views of %2 databases").arg(views()).arg(countOnDisk(w, "databases")));
         }},
        {"board-with-a-stray-select-value-opens-and-stays-the-last-board",
         [](const Work& w) {
             // The card's database holds a record whose select value names no option.
             QJsonObject file = structuredFile(QStringLiteral("設計"), 1);
             QJsonArray databases = file.value("databases").toArray();
             QJsonObject database = databases.first().toObject();
             database.insert("records", QJsonArray{QJsonObject{{"id", "r1"}, {"title", "設計"},
                                                               {"values", QJsonObject{{"status", "廃止された状態"}}}}});
             databases[0] = database;
             file.insert("databases", databases);
             QDir().mkpath(w.project + QStringLiteral("/.tessary/boards"));
             QFile board(fixturePath(w));
             if (board.open(QIODevice::WriteOnly))
                 board.write(QJsonDocument(file).toJson());
             QFile manifest(w.project + QStringLiteral("/.tessary/project.json"));
             if (manifest.open(QIODevice::WriteOnly))
                 manifest.write(QJsonDocument(QJsonObject{{"boardOrder", QJsonArray{fixtureBoard}}, {"excludedPatterns", QJsonArray{}},
                                                          {"instructions", ""}, {"lastBoardID", fixtureBoard}})
                                    .toJson());
         },
         structuredArguments, structuredShown, 1500, {},
         [](const Work& w) {
             // The board opened (its card was on screen); the project keeps it as the last board
             // and no other board was made in its place.
             const QJsonObject manifest =
                 QJsonDocument::fromJson(readAll(w.project + QStringLiteral("/.tessary/project.json"))).object();
             if (manifest.value("lastBoardID").toString() != fixtureBoard)
                 return "project.json moved lastBoardID to " + manifest.value("lastBoardID").toString();
             return unless(boardFileCount(w) == 1 && occurrencesOnDisk(w, QStringLiteral("廃止された状態")) >= 1,
                           QStringLiteral("%1 board files, the stray value kept %2 times").arg(boardFileCount(w))
                               .arg(occurrencesOnDisk(w, QStringLiteral("廃止された状態"))));
         }},
        {"database-add-title-then-undo", structuredBoard, structuredArguments, structuredShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             const std::optional<QRect> add = whereIs(w, QStringLiteral("database.add"));
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (!clickWith(add->center()))
                 return QStringLiteral("xdotool could not click database.add");
             if (!becomes([&] { return recordsOnDisk(w).size() == 2; }))
                 return "database.add added no record: " + boardText(w);
             // The new record's title, the second row; Return commits it.
             clickWith(cardCell(v, 1, -1));
             (void)inputHandledIn(w);
             if (const QString failed = pressKeys(w, typing(QStringLiteral("Launch")) << QStringLiteral("Return"));
                 !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return recordsOnDisk(w).at(1).toObject().value("title").toString() == "Launch"; }))
                 return "the typed title is not in the board file: " + boardText(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+z")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] {
                     return recordsOnDisk(w).size() == 2 && recordsOnDisk(w).at(1).toObject().value("title").toString().isEmpty();
                 }))
                 return "Ctrl+Z did not undo the title: " + boardText(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+z")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return recordsOnDisk(w).size() == 1; }), "Ctrl+Z did not undo the added record");
         }},
        {"database-impossible-date-shows-the-date-message", structuredBoard, structuredArguments, structuredShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             parkPointer(v);
             if (waitingPixels(v) > 0)
                 return QStringLiteral("a banner shows before any edit");
             // The date cell of the first record: the second value column.
             clickWith(cardCell(v, 0, 1));
             (void)inputHandledIn(w);
             QStringList keys{QStringLiteral("ctrl+a")};
             keys << typing(QStringLiteral("2025-02-30")) << QStringLiteral("Return");
             if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
                 return failed;
             parkPointer(v);
             if (!becomes([&] { return waitingPixels(v) >= 20; }))
                 return QStringLiteral("no banner in the colour of waiting after an impossible date");
             return unless(boardFileHolds(w, {QStringLiteral("\"2026-04-01\"")}, {QStringLiteral("2025-02-30")}),
                           "the impossible date reached the board file: " + boardText(w));
         }},
        {"database-refused-date-leaves-no-ghost", structuredBoard, structuredArguments, structuredShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             parkPointer(v);
             // The date column right of where its text ends, over the header and the rows
             // below it; the banner moves the rows down under it.
             const QRect clear = v.rect(40 + 14 + 240 + 180 + 90, 40 + 28 + 49 + 40 + 4, 80, 32 + 40 * 2);
             const QPoint ground = v.at(40 + 14 + 240 + 180 + 176, 40 + 28 + 49 + 40 + 32 + 6);
             clickWith(cardCell(v, 0, 1));
             (void)inputHandledIn(w);
             QStringList keys{QStringLiteral("ctrl+a")};
             keys << typing(QStringLiteral("2025-02-30"));
             if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
                 return failed;
             QThread::msleep(400);
             if (const int ink = inkPixels(clear, ground); ink > 0)
                 return QStringLiteral("%1 pixels of other cells show beside the typed date").arg(ink);
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             parkPointer(v);
             if (!becomes([&] { return waitingPixels(v) >= 20; }))
                 return QStringLiteral("no banner in the colour of waiting after an impossible date");
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape"), QStringLiteral("a"), QStringLiteral("b")});
                 !failed.isEmpty())
                 return failed;
             QThread::msleep(600);
             if (const int ink = inkPixels(clear, ground); ink > 0)
                 return QStringLiteral("%1 pixels of an editor's patch stay after the refusal").arg(ink);
             return unless(boardFileHolds(w, {QStringLiteral("\"2026-04-01\"")}, {QStringLiteral("2025-02-30")}),
                           "the impossible date reached the board file: " + boardText(w));
         }},
        {"chart-bar-follows-an-edited-value", structuredBoard, structuredArguments, structuredShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             parkPointer(v);
             // The chart's plot, where the bars stand.
             const QRect plot = v.rect(880, 250, 260, 150);
             const QImage before = grabScreen(plot);
             // The table's cell "3": select the table, then the cell; a key replaces its text.
             clickWith(v.at(1085, 100));
             clickWith(v.at(1085, 100));
             (void)inputHandledIn(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("9"), QStringLiteral("Return"), QStringLiteral("Escape")});
                 !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("\"9\"")}); }))
                 return "the edited value is not in the board file: " + boardText(w);
             parkPointer(v);
             return unless(becomes([&] { return changedPixels(before, grabScreen(plot)) >= 30; }),
                           "the chart's bars did not change with the value");
         }},
        {"database-title-refused-after-an-outside-rewrite", structuredBoard, structuredArguments, structuredShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             parkPointer(v);
             clickWith(cardCell(v, 0, -1));
             (void)inputHandledIn(w);
             if (const QString failed = pressKeys(w, QStringList{QStringLiteral("End")} + typing(QStringLiteral("Draft")));
                 !failed.isEmpty())
                 return failed;
             // Another program replaces the file while the title is being typed.
             if (!rewriteOutside(w, structuredFile(QStringLiteral("外部"), 2)))
                 return QStringLiteral("could not rewrite the board file");
             // Time for the watcher to report the file and the board to be read again.
             QThread::msleep(2500);
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             parkPointer(v);
             if (!becomes([&] { return waitingPixels(v) >= 20; }))
                 return QStringLiteral("Return showed no refusal in the banner");
             QThread::msleep(500);
             return unless(boardFileHolds(w, {QStringLiteral("\"外部\"")}, {QStringLiteral("Draft")}),
                           "the outside title did not stay: " + boardText(w));
         }},
        {"relation-end-picker-sets-zero-or-many", structuredBoard, relationArguments, structuredShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // The relation's line between the two entities, level with their title rows.
             clickWith(v.at(360, 536));
             if (const QString failed = clickPlace(w, QStringLiteral("cardinality.end")); !failed.isEmpty())
                 return "the relation showed no end picker: " + failed;
             if (const QString failed = clickPlace(w, QStringLiteral("cardinality.zero_or_many")); !failed.isEmpty())
                 return "the end picker opened no list: " + failed;
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("\"toEnd\": \"zero_or_many\"")}); }))
                 return "0..N did not reach the board file: " + boardText(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+z")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return boardFileHolds(w, {QStringLiteral("\"toEnd\": \"many\"")}); }),
                           "Ctrl+Z did not bring the end back: " + boardText(w));
         }},
        {"database-lane-drag-moves-a-record-then-undo", structuredBoard, structuredArguments, structuredShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // The view picker's trailing half, "スイムレーン", beside the view menu.
             clickWith(v.at(40 + 670, 40 + 46));
             if (!becomes([&] { return propOnDisk(w, 1, "view").toString() == "lanes"; }))
                 return "スイムレーン did not switch the view: " + boardText(w);
             parkPointer(v);
             // Rows by 状態: 未分類, then 未着手 holding the record. Its handle, carried into 未分類.
             pressAndCarry(v.at(40 + 154, 40 + 291), v.at(40 + 236, 40 + 200));
             releaseButton();
             const auto status = [&] {
                 const QJsonArray records = recordsOnDisk(w);
                 return records.isEmpty() ? QStringLiteral("?")
                                          : records.first().toObject().value("values").toObject().value("status").toString();
             };
             if (!becomes([&] { return status().isEmpty(); }))
                 return "the drag did not move the record to 未分類: " + boardText(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+z")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return status() == "todo"; }))
                 return "Ctrl+Z did not move the record back: " + boardText(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+z")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return propOnDisk(w, 1, "view").toString() == "table"; }),
                           "Ctrl+Z did not switch the view back: " + boardText(w));
         }},
        {"editor-closes-a-typed-opening-tag", projectFiles({{"index.html", "\n"}}),
         {"--project", "{project}", "--script", "editor,openFile:index.html,where:editor.text"},
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed index.html"); },
         300,
         [](const Work& w) {
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             // The closing tag is waited for before the next key, as a person sees it come (saving
             // until the file has it): a key typed before the server's answer leaves the tag open
             // by design.
             const QStringList keys = {"less", "d", "i", "v", "space", "c", "l", "a", "s", "s", "equal", "quotedbl", "a",
                                       "quotedbl", "greater"};
             if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
                 return failed;
             if (!becomes([&] {
                     return pressKeys(w, {"ctrl+s"}).isEmpty() &&
                            projectFile(w, "index.html") == "<div class=\"a\"></div>\n";
                 }))
                 return "typing the opening tag did not close it: " + QString::fromUtf8(projectFile(w, "index.html"));
             if (const QString failed = pressKeys(w, {"x", "ctrl+s"}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return projectFile(w, "index.html") == "<div class=\"a\">x</div>\n"; }),
                           "the text typed after the closed tag is not inside it: " +
                               QString::fromUtf8(projectFile(w, "index.html")));
         }},
        {"editor-expands-emmet-and-tabs-through-its-fields", projectFiles({{"list.html", "\n"}}),
         {"--project", "{project}", "--script", "editor,openFile:list.html,where:editor.text"},
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed list.html"); },
         300,
         [](const Work& w) {
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             const QStringList keys = {"u", "l", "greater", "l", "i", "asterisk", "3", "Tab", "x", "Tab", "y", "ctrl+s"};
             if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
                 return failed;
             const auto expanded = [&] {
                 const QByteArray text = projectFile(w, "list.html");
                 return text.startsWith("<ul>\n") && text.contains("<li>x</li>\n") && text.contains("<li>y</li>\n") &&
                        text.count("<li>") == 3 && text.endsWith("</ul>\n");
             };
             return unless(becomes(expanded), "ul>li*3 and Tab did not expand into three items filled field by field: " +
                                                  QString::fromUtf8(projectFile(w, "list.html")));
         }},
        {"editor-stays-responsive-after-a-huge-emmet-repeat", projectFiles({{"huge.html", "\n"}}),
         {"--project", "{project}", "--script", "editor,openFile:huge.html,where:editor.text"},
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed huge.html"); },
         300,
         [](const Work& w) {
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {"l", "i", "asterisk", "1", "0", "0", "0", "0", "0"}); !failed.isEmpty())
                 return failed;
             // The expansion runs out of its time and answers nothing: Tab is typed as usual,
             // and the keys after it land at once.
             QElapsedTimer clock;
             clock.start();
             if (const QString failed = pressKeys(w, {"Tab", "z", "ctrl+s"}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return projectFile(w, "huge.html").contains("z"); }))
                 return "the keys after Tab never landed: " + QString::fromUtf8(projectFile(w, "huge.html"));
             // Three keys are sent 0.2 s apart; the save follows the last.
             return unless(clock.elapsed() < 600 + 3 * 500 && projectFile(w, "huge.html").startsWith("li*100000"),
                           QStringLiteral("the window answered the keys after Tab only after %1 ms: ").arg(clock.elapsed()) +
                               QString::fromUtf8(projectFile(w, "huge.html")));
         }},
        {"scm-diff-stages-the-second-hunk-discards-the-first-and-escape-returns-to-the-text",
         twoHunkRepository,
         treeArguments({"where:" + treeRow("f.txt"), "where:scm.item.f.txt", "where:diff.hunk.unstaged.1.toggle",
                        "where:diff.hunk.staged.0.toggle", "where:diff.hunk.unstaged.0.discard", "where:diff.discard.confirm",
                        "where:editor.text"}),
         [](const Work& w) { return unless(whereIs(w, treeRow("f.txt")).has_value(), "the tree shows no f.txt row"); }, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+shift+b")}); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("scm.item.f.txt")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownBy(w, QStringLiteral("diff.hunk.unstaged.1.toggle")) == QStringLiteral("入れる"); }))
                 return "the diff shows no second hunk to include: " + shownBy(w, "diff.hunk.unstaged.1.toggle").value_or("nothing");
             if (const QString failed = clickPlace(w, QStringLiteral("diff.hunk.unstaged.1.toggle")); !failed.isEmpty())
                 return failed;
             const auto cached = [&] { return gitIn(w.project, {"diff", "--cached"}).value_or(QString()); };
             if (!becomes([&] { return cached().contains("+second change") && !cached().contains("first change"); }))
                 return "the index holds " + cached();
             // Once the view has moved the hunk to its staged section, the first one's place is new.
             if (!becomes([&] { return shownOnce(w, QStringLiteral("diff.hunk.staged.0.toggle")); }))
                 return QStringLiteral("the staged hunk never showed in its section");
             QThread::msleep(600);
             if (const QString failed = clickPlace(w, QStringLiteral("diff.hunk.unstaged.0.discard")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("diff.discard.confirm")); !failed.isEmpty())
                 return "no confirmation: " + failed;
             if (!becomes([&] {
                     const QByteArray bytes = fileOf(w.project + "/f.txt");
                     return !bytes.contains("first change") && bytes.contains("second change") && bytes.contains("line 2\n");
                 }))
                 return "the file holds " + QString::fromUtf8(fileOf(w.project + "/f.txt"));
             if (!cached().contains("+second change"))
                 return "the staged hunk left the index: " + cached();
             if (shownOnce(w, QStringLiteral("editor.text")))
                 return QStringLiteral("the text showed while the diff was open");
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return shownOnce(w, QStringLiteral("editor.text")); }), "Escape did not return to the text");
         }},
        {"scm-conflict-ours-then-both-resolves-keeping-crlf-and-the-executable-bit",
         conflictedRepository,
         treeArguments({"where:" + treeRow("f.sh"), "where:scm.change.unstaged.f.sh", "where:conflict.block.0.ours",
                        "where:conflict.block.1.both", "where:conflict.apply", "where:conflict.counter"}),
         [](const Work& w) { return unless(whereIs(w, treeRow("f.sh")).has_value(), "the tree shows no f.sh row"); }, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+shift+b")}); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("scm.change.unstaged.f.sh")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownBy(w, QStringLiteral("conflict.counter")) == QStringLiteral("ぶつかり 2 か所・選んだ 0"); }))
                 return "the counter reads " + shownBy(w, QStringLiteral("conflict.counter")).value_or("nothing");
             if (const QString failed = clickPlace(w, QStringLiteral("conflict.block.0.ours")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("conflict.block.1.both")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownBy(w, QStringLiteral("conflict.counter")) == QStringLiteral("ぶつかり 2 か所・選んだ 2"); }))
                 return "after two choices the counter reads " + shownBy(w, QStringLiteral("conflict.counter")).value_or("nothing");
             if (const QString failed = clickPlace(w, QStringLiteral("conflict.apply")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return gitIn(w.project, {"diff", "--name-only", "--diff-filter=U"}) == QString(); }))
                 return "still conflicted: " + gitIn(w.project, {"diff", "--name-only", "--diff-filter=U"}).value_or("?");
             const QByteArray expected = "a\r\nX2\r\nb\r\nm1\r\nm2\r\nm3\r\nm4\r\nm5\r\nm6\r\nn\r\nY2\r\nY1\r\nc\r\n";
             if (fileOf(w.project + "/f.sh") != expected)
                 return "the file holds " + QString::fromUtf8(fileOf(w.project + "/f.sh").toPercentEncoding());
             return unless(gitIn(w.project, {"ls-files", "-s", "f.sh"}).value_or(QString()).startsWith(QStringLiteral("100755")),
                           "the script lost its mode: " + gitIn(w.project, {"ls-files", "-s", "f.sh"}).value_or("?"));
         }},
        {"scm-branch-picker-creates-and-switches-to-the-typed-branch",
         changedRepository,
         treeArguments({"where:" + treeRow("a.txt"), "where:scm.branch", "where:scm.branchQuery", "where:scm.bannerText"}),
         [](const Work& w) { return unless(whereIs(w, treeRow("a.txt")).has_value(), "the tree shows no a.txt row"); }, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+shift+b")}); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("scm.branch")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownOnce(w, QStringLiteral("scm.branchQuery")); }))
                 return QStringLiteral("the branch picker did not open");
             if (const QString failed = typeIntoFocus("feature/x"); !failed.isEmpty())
                 return failed;
             if (!runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}))
                 return QStringLiteral("xdotool could not press Return");
             if (!becomes([&] { return gitIn(w.project, {"branch", "--show-current"}) == QStringLiteral("feature/x\n"); }))
                 return "the branch is " + gitIn(w.project, {"branch", "--show-current"}).value_or("?");
             return unless(becomes([&] { return shownBy(w, QStringLiteral("scm.bannerText")) == QStringLiteral("feature/x を作って切り替えました"); }),
                           "the banner reads " + shownBy(w, QStringLiteral("scm.bannerText")).value_or("nothing"));
         }},
        {"scm-sync-shows-behind-and-ahead-asks-then-pulls-and-pushes",
         divergedRepository,
         treeArguments({"where:" + treeRow("a.txt"), "where:scm.sync", "where:scm.push.confirm"}),
         [](const Work& w) { return unless(whereIs(w, treeRow("a.txt")).has_value(), "the tree shows no a.txt row"); }, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+shift+b")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownBy(w, QStringLiteral("scm.sync")) == QStringLiteral("↓3 ↑2"); }))
                 return "the sync label reads " + shownBy(w, QStringLiteral("scm.sync")).value_or("nothing");
             if (const QString failed = clickPlace(w, QStringLiteral("scm.sync")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("scm.push.confirm")); !failed.isEmpty())
                 return "no push confirmation: " + failed;
             const QString bare = w.root + "/remote.git";
             const auto remoteLog = [&] { return gitIn(bare, {"log", "main", "--format=%s"}).value_or(QString()); };
             if (!becomes([&] { return remoteLog().contains("ours 2") && remoteLog().contains("theirs 3"); }))
                 return "the bare repository holds " + remoteLog();
             return unless(QFile::exists(w.project + "/theirs3.txt"), "the pull did not bring the other commits in");
         }},
        {"scm-stash-the-changes-then-apply-the-stash-back-from-its-row",
         [](const Work& w) {
             // The application's own folder is left untracked, as a new project has it: the stash
             // must leave it where the application keeps writing.
             changedRepository(w);
         },
         treeArguments({"where:" + treeRow("a.txt"), "where:scm.more", "where:変更をスタッシュ", "where:scm.stashPop.0",
                        "where:scm.bannerText"}),
         [](const Work& w) { return unless(whereIs(w, treeRow("a.txt")).has_value(), "the tree shows no a.txt row"); }, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+shift+b")}); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("scm.more")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("変更をスタッシュ")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return gitIn(w.project, {"stash", "list"}).value_or(QString()).count(u'\n') == 1; }))
                 return "the stash list holds " + gitIn(w.project, {"stash", "list"}).value_or("?");
             // The row's buttons wait for the stash's own refresh to end.
             if (!becomes([&] { return shownBy(w, QStringLiteral("scm.bannerText")) == QStringLiteral("変更をスタッシュしました"); }))
                 return "the banner reads " + shownBy(w, QStringLiteral("scm.bannerText")).value_or("nothing");
             if (const QString failed = clickPlace(w, QStringLiteral("scm.stashPop.0")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return gitIn(w.project, {"stash", "list"}) == QString(); }))
                 return "the stash stayed: " + gitIn(w.project, {"stash", "list"}).value_or("?");
             return unless(fileOf(w.project + "/a.txt") == "a.txt changed\n", "the changes did not come back");
         }},
        {"search-replace-all-edits-the-tabs-and-saves-only-on-ctrl-s",
         projectFiles({{"src/calc.py", "def total(xs):\n    return compute(xs)\n"},
                       {"lib/util.py", "x = 1\nresult = compute(2)\n"},
                       {"notes.txt", "nothing here\n"}}),
         treeArguments({"watchFocus", "where:" + treeRow("src"), "where:navigator.search.field",
                        "where:navigator.search.status", "where:navigator.search.replaceField",
                        "where:navigator.search.replaceAll", "where:editor.text", "where:editor.notice",
                        "where:editor.tab.lib/util.py"}),
         [](const Work& w) { return unless(whereIs(w, treeRow("src")).has_value(), "the tree shows no src row"); }, 300,
         [](const Work& w) {
             const QByteArray calc = "def total(xs):\n    return compute(xs)\n";
             const QByteArray util = "x = 1\nresult = compute(2)\n";
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+shift+f")}); !failed.isEmpty())
                 return failed;
             if (!waitForPlace(w, QStringLiteral("navigator.search.field")))
                 return QStringLiteral("Ctrl+Shift+F showed no search field");
             if (const QString failed = typeIntoFocus(QStringLiteral("compute")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownBy(w, QStringLiteral("navigator.search.status")) == u"2 件 / 2 ファイル"; }))
                 return "the status reads " + shownBy(w, QStringLiteral("navigator.search.status")).value_or("nothing");
             // src/calc.py open in an editor before the replace: its edit is one undo step there.
             if (const QString failed = pressKeys(w, {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                                                      QStringLiteral("Return")});
                 !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return whereIs(w, QStringLiteral("editor.text")).has_value(); }))
                 return QStringLiteral("Return on the match opened no editor");
             // Ctrl+Shift+H shows the replace row.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+shift+h")}); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("navigator.search.replaceField")); !failed.isEmpty())
                 return "Ctrl+Shift+H showed no replace row: " + failed;
             if (const QString failed = typeIntoFocus(QStringLiteral("sum")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownBy(w, QStringLiteral("navigator.search.replaceField")) == u"sum"; }))
                 return "the replace field shows " + shownBy(w, QStringLiteral("navigator.search.replaceField")).value_or("nothing");
             if (const QString failed = clickPlace(w, QStringLiteral("navigator.search.replaceAll")); !failed.isEmpty())
                 return failed;
             const QString notice = QStringLiteral(
                 "2 か所を置き換えました（2 ファイル、未保存。Ctrl+Alt+S ですべて保存、開いている本文は Ctrl+Z で戻せます）");
             if (!becomes([&] { return shownBy(w, QStringLiteral("editor.notice")) == notice; }))
                 return "the notice reads " + shownBy(w, QStringLiteral("editor.notice")).value_or("nothing");
             // The file that was not open got a tab of its own; nothing is on disk yet.
             if (!becomes([&] { return whereIs(w, QStringLiteral("editor.tab.lib/util.py")).has_value(); }))
                 return QStringLiteral("the replace opened no tab for lib/util.py");
             QThread::msleep(500);
             if (projectFile(w, "src/calc.py") != calc || projectFile(w, "lib/util.py") != util)
                 return "the replace saved: src/calc.py is " + QString::fromUtf8(projectFile(w, "src/calc.py")) +
                        ", lib/util.py is " + QString::fromUtf8(projectFile(w, "lib/util.py"));
             // Ctrl+S writes the open tab's replaced text and only it.
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+s")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return projectFile(w, "src/calc.py") == "def total(xs):\n    return sum(xs)\n"; }))
                 return "Ctrl+S did not write the replaced text: src/calc.py is " + QString::fromUtf8(projectFile(w, "src/calc.py"));
             if (projectFile(w, "lib/util.py") != util)
                 return "Ctrl+S in src/calc.py saved lib/util.py: " + QString::fromUtf8(projectFile(w, "lib/util.py"));
             // Ctrl+Z takes the replace back in one step.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+z"), QStringLiteral("ctrl+s")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return projectFile(w, "src/calc.py") == calc; }))
                 return "Ctrl+Z did not undo the replace: src/calc.py is " + QString::fromUtf8(projectFile(w, "src/calc.py"));
             // "すべて保存" writes the tab the replace opened.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+alt+s")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return projectFile(w, "lib/util.py") == "x = 1\nresult = sum(2)\n"; }))
                 return "Ctrl+Alt+S did not write lib/util.py: " + QString::fromUtf8(projectFile(w, "lib/util.py"));
             if (projectFile(w, "notes.txt") != "nothing here\n")
                 return QStringLiteral("notes.txt changed");
             // Escape in the search field returns to the tree.
             if (const QString failed = clickPlace(w, QStringLiteral("navigator.search.field")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return lastLogLine(w, "[focus] ").endsWith(u"[focus] navigator.search.field"); }))
                 return "a click did not focus the search field: " + lastLogLine(w, "[focus] ");
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return !lastLogLine(w, "[focus] ").contains(u"navigator.search"); }),
                           "Escape left the search page focused: " + lastLogLine(w, "[focus] "));
         }},
        {"navigator-pills-toggle-pages-and-board-rows-switch-and-rename",
         projectFiles({{"notes.txt", "x\n"}}),
         treeArguments({"watchFocus", "where:" + treeRow("notes.txt"), "where:navigator.switch.search",
                        "where:navigator.newBoard", "where:navigator.board.はじめてのボード", "where:navigator.board.ボード 2",
                        "where:navigator.board.計画", "where:navigator.nameEntry.field"}),
         [](const Work& w) { return unless(whereIs(w, treeRow("notes.txt")).has_value(), "the tree shows no notes.txt row"); },
         300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // The search pill shows the search page with its field focused; a second click returns to the tree.
             if (const QString failed = clickPlace(w, QStringLiteral("navigator.switch.search")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return lastLogLine(w, "[focus] ").endsWith(u"[focus] navigator.search.field"); }))
                 return "the search pill did not focus the search field: " + lastLogLine(w, "[focus] ");
             if (const QString failed = clickPlace(w, QStringLiteral("navigator.switch.search")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return !lastLogLine(w, "[focus] ").contains(u"navigator.search"); }))
                 return "a second click on the search pill left the search page: " + lastLogLine(w, "[focus] ");
             // A second board, then a click on the first row opens the first board again.
             if (!waitForPlace(w, QStringLiteral("navigator.board.はじめてのボード")))
                 return QStringLiteral("the boards section lists no はじめてのボード");
             if (const QString failed = clickPlace(w, QStringLiteral("navigator.newBoard")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownBy(w, QStringLiteral("navigator.board.ボード 2")) == u"selected"; }))
                 return QStringLiteral("the new board ボード 2 was not listed open");
             if (const QString failed = clickPlace(w, QStringLiteral("navigator.board.はじめてのボード")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownBy(w, QStringLiteral("navigator.board.はじめてのボード")) == u"selected"; }))
                 return QStringLiteral("a click on はじめてのボード did not open it");
             // A double click on the other row opens it and its name entry.
             const std::optional<QRect> second = waitForPlace(w, QStringLiteral("navigator.board.ボード 2"));
             if (!second)
                 return QStringLiteral("ボード 2 is no longer listed");
             xdotool(QStringList{QStringLiteral("mousemove"), QString::number(second->center().x()), QString::number(second->center().y()),
                                 QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
             if (!becomes([&] { return lastLogLine(w, "[focus] ").endsWith(u"[focus] navigator.nameEntry.field"); }))
                 return "a double click opened no name entry: " + lastLogLine(w, "[focus] ");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+a")}); !failed.isEmpty())
                 return failed;
             if (const QString failed = typeIntoFocus(QStringLiteral("計画")); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownBy(w, QStringLiteral("navigator.board.計画")) == u"selected"; }))
                 return QStringLiteral("the renamed board 計画 is not listed open");
             return unless(becomes([&] { return boardFileHolds(w, {QStringLiteral("計画")}); }), "no board file is named 計画");
         }},
        {"agents-question-and-action-answered-from-the-canvas-after-the-pin-brings-them-near",
         [](const Work& w) {
             QFile file(w.root + QStringLiteral("/agent.json"));
             if (!file.open(QIODevice::WriteOnly))
                 return;
             file.write(R"([
  [{"text": "聞きます。"},
   {"tool": "create_nodes", "id": "t1",
    "input": {"items": [{"kind": "question", "x": 40, "y": 40, "props": {"text": "進めますか", "form": "yesno", "display": "inline"}},
                        {"kind": "action", "x": 40, "y": 200, "props": {"text": "テストを足す", "prompt": "テストを書いて"}},
                        {"kind": "question", "x": 400, "y": 40, "props": {"text": "どちらの色", "options": "赤|青"}}]}}],
  [{"text": "置きました。"}]
])");
         },
         {"--project", "{project}", "--agent-script", "{work}/agent.json", "--script",
          "openPanels,where:canvas,watchViewport,where:composer.input,where:askGroupPin,where:askCommentPin,where:askView"},
         [](const Work& w) { return unless(emptyBoardOnDisk(w) && whereIs(w, "composer.input"), "no composer on screen"); },
         300,
         [](const Work& w) {
             if (const QString failed = sendRequest(w, QStringLiteral("ask me")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("進めますか"), QStringLiteral("テストを足す")}); }))
                 return QStringLiteral("the scripted reply put no question and action into the board file");
             const auto frameOf = [&](const QString& text) -> std::optional<QRectF> {
                 QDirIterator files(w.project + QStringLiteral("/.tessary/boards"), {QStringLiteral("*.json")}, QDir::Files);
                 while (files.hasNext()) {
                     for (const QJsonValue& value : QJsonDocument::fromJson(readAll(files.next())).object().value("nodes").toArray()) {
                         const QJsonObject node = value.toObject();
                         if (node.value("props").toObject().value("text").toString() != text)
                             continue;
                         const QJsonArray frame = node.value("frame").toArray();
                         const QJsonArray origin = frame.at(0).toArray(), size = frame.at(1).toArray();
                         return QRectF(origin.at(0).toDouble(), origin.at(1).toDouble(), size.at(0).toDouble(),
                                       size.at(1).toDouble());
                     }
                 }
                 return std::nullopt;
             };
             const std::optional<QRectF> question = frameOf(QStringLiteral("進めますか"));
             const std::optional<QRectF> action = frameOf(QStringLiteral("テストを足す"));
             // The canvas pans to bring the asks near after they land: read the view once it holds still.
             std::optional<View> v;
             becomes([&] {
                 const std::optional<View> before = viewport(w);
                 QThread::msleep(500);
                 v = viewport(w);
                 return v && before && v->offset == before->offset && v->scale == before->scale;
             });
             if (!question || !action || !v || !focusProject(w))
                 return QStringLiteral("no frames of the asks or no canvas place");
             // Ctrl+wheel out over the asks until they share one pin with their count.
             moveTo(v->at(question->center().x(), question->center().y()));
             QThread::msleep(200);
             const auto counted = [&] {
                 return lastLogLine(w, QStringLiteral("[shows] askGroupPin")).trimmed().endsWith(QStringLiteral("askGroupPin 2"));
             };
             // Down to the smallest zoom if need be, however slowly the wheel steps arrive.
             for (int i = 0; i < 240 && !counted() && (!viewport(w) || viewport(w)->scale > 0.051); ++i) {
                 xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"), QStringLiteral("5"),
                          QStringLiteral("keyup"), QStringLiteral("ctrl")});
                 QThread::msleep(150);
             }
             if (!becomes(counted))
                 return "zooming out showed no pin counting both asks: " + lastLogLine(w, QStringLiteral("[shows] askGroupPin"));
             const std::optional<QRect> pin = waitForPlace(w, QStringLiteral("askGroupPin"));
             if (!pin)
                 return QStringLiteral("the counting pin has no place");
             // The zoom must settle before a press counts.
             QThread::msleep(600);
             if (!clickAt(pin->center()))
                 return QStringLiteral("could not click the pin");
             if (!becomes([&] { return viewport(w) && viewport(w)->scale > 0.9; }))
                 return QStringLiteral("the pin did not bring the asks near");
             QThread::msleep(800);
             v = viewport(w);
             // "はい", the first of the yes-or-no question's two buttons under its one line.
             if (!clickAt(v->at(question->x() + 34 + 20, question->y() + 36 + 18 + 8 + 14)))
                 return QStringLiteral("could not click はい");
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("\"answer\": \"はい\"")}); }))
                 return "はい on the canvas recorded no answer: " + boardText(w);
             // The action's button along its top.
             if (!clickAt(v->at(action->x() + 100, action->y() + 26)))
                 return QStringLiteral("could not click the action");
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("\"answer\": \"テストを書いて\"")}); }))
                 return "pressing the action recorded no request: " + boardText(w);
             // The agent's other question stands as a comment pin: its popover holds the question.
             (void)inputHandledIn(w);
             const std::optional<QRect> commentPin = waitForPlace(w, QStringLiteral("askCommentPin"));
             if (!commentPin || !clickAt(commentPin->center()))
                 return QStringLiteral("the agent's comment-style question shows no pin to open");
             const std::optional<QRect> asked = waitForPlace(w, QStringLiteral("askView"));
             if (!asked)
                 return QStringLiteral("the question's pin opened no popover");
             // "赤", the first option's row under the question's one line.
             if (!clickAt(asked->topLeft() + QPoint(34 + 40, 36 + 18 + 8 + 14)))
                 return QStringLiteral("could not click 赤");
             return unless(becomes([&] { return boardFileHolds(w, {QStringLiteral("\"answer\": \"赤\"")}); }),
                           "赤 in the popover recorded no answer: " + boardText(w));
         }},
        {"review-bar-reverts-the-agents-notes-unless-one-was-dragged", writeAgentScript,
         {"--project", "{project}", "--agent-script", "{work}/agent.json", "--script",
          "openPanels,where:canvas,watchViewport,where:composer.input,where:board.reviewRevert,"
          "where:board.reviewAcknowledge"},
         [](const Work& w) { return unless(emptyBoardOnDisk(w) && whereIs(w, "composer.input"), "no composer on screen"); },
         300,
         [](const Work& w) {
             if (const QString failed = sendRequest(w, QStringLiteral("place two notes")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("ひとつめの付箋"), QStringLiteral("ふたつめの付箋")}); }))
                 return QStringLiteral("the scripted reply put no notes into the board file");
             if (!waitForPlace(w, QStringLiteral("board.reviewRevert")))
                 return QStringLiteral("the review bar offers no revert for the agent's notes");
             const std::optional<QRect> acknowledge = waitForPlace(w, QStringLiteral("board.reviewAcknowledge"));
             const std::optional<View> v = viewport(w);
             if (!acknowledge || !v)
                 return QStringLiteral("no acknowledge button or no canvas place");
             // The empty project's board is its first, whatever its file is named.
             const auto firstFrame = [&]() -> std::optional<QRectF> {
                 QDirIterator files(w.project + QStringLiteral("/.tessary/boards"), {QStringLiteral("*.json")}, QDir::Files);
                 QJsonArray nodes;
                 while (files.hasNext() && nodes.isEmpty())
                     nodes = QJsonDocument::fromJson(readAll(files.next())).object().value("nodes").toArray();
                 for (const QJsonValue& value : std::as_const(nodes)) {
                     const QJsonObject node = value.toObject();
                     if (node.value("props").toObject().value("text").toString() != QStringLiteral("ひとつめの付箋"))
                         continue;
                     const QJsonArray frame = node.value("frame").toArray();
                     const QJsonArray origin = frame.at(0).toArray(), size = frame.at(1).toArray();
                     return QRectF(origin.at(0).toDouble(), origin.at(1).toDouble(), size.at(0).toDouble(),
                                   size.at(1).toDouble());
                 }
                 return std::nullopt;
             };
             const std::optional<QRectF> placed = firstFrame();
             if (!placed)
                 return QStringLiteral("the first note is not in the board file");
             // The person drags one note: the bar loses its revert button and grows narrower.
             const QPoint from = v->at(placed->center().x(), placed->center().y());
             if (!focusProject(w) || !pressAndCarry(from, from + QPoint(0, 120)) || !releaseButton())
                 return QStringLiteral("xdotool could not drag the note");
             if (!becomes([&] { return firstFrame() && firstFrame()->y() > placed->y(); }))
                 return QStringLiteral("the drag did not move the note in the board file");
             if (!becomes([&] { return whereIs(w, QStringLiteral("board.reviewAcknowledge")) != acknowledge; }))
                 return QStringLiteral("the review bar kept its revert button after the person's drag");
             // Undoing the drag makes the agent's work untouched again: revert comes back.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+z")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return firstFrame() == placed; }))
                 return QStringLiteral("Ctrl+Z did not take the drag back");
             if (!becomes([&] { return whereIs(w, QStringLiteral("board.reviewAcknowledge")) == acknowledge; }))
                 return QStringLiteral("the revert button did not come back after the undo");
             const std::optional<QRect> revert = waitForPlace(w, QStringLiteral("board.reviewRevert"));
             if (!revert || !clickAt(revert->center()))
                 return QStringLiteral("could not click the revert button");
             return unless(becomes([&] { return emptyBoardOnDisk(w); }), "the revert left the agent's notes in the board file");
         }},
        {"tour-catch-up-flies-to-the-agents-notes", tourWithoutVoice, tourArguments(false), catchUpShown, 300,
         [](const Work& w) {
             QString before;
             return startCatchUp(w, before);
         }},
        {"tour-space-pauses-and-right-goes-to-the-next-stop", tourWithoutVoice, tourArguments(false), catchUpShown, 300,
         [](const Work& w) {
             QString before;
             if (const QString failed = startCatchUp(w, before); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("space")}); !failed.isEmpty())
                 return failed;
             // Paused, the tour stays on its first stop however long the text-mode wait is.
             QThread::msleep(7000);
             if (const QString failed = pressKeys(w, {QStringLiteral("Right")}); !failed.isEmpty())
                 return failed;
             // The second stop (the summary) keeps the camera; a third press passes the last stop.
             if (!cameraStaysAtTheNotes(w, before))
                 return "Right after Space did not go to the tour's second stop: " + viewportText(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("Right")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return viewportText(w) == before; }),
                           "Right on the last stop did not end the tour: " + viewportText(w));
         }},
        {"tour-canvas-click-pauses-and-the-composer-keeps-its-keys", tourWithoutVoice, tourArguments(true),
         [](const Work& w) {
             return unless(catchUpShown(w).isEmpty() && whereIs(w, QStringLiteral("composer.input")).has_value(),
                           "no キャッチアップ button or no composer on screen");
         },
         300,
         [](const Work& w) {
             QString before;
             if (const QString failed = startCatchUp(w, before); !failed.isEmpty())
                 return failed;
             const std::optional<QRect> canvas = whereIs(w, QStringLiteral("canvas"));
             const std::optional<View> v = viewport(w);
             // An empty spot of the board above the notes.
             if (!canvas || !v || !clickAt(v->at(400, 620 - 200)))
                 return QStringLiteral("could not click the canvas");
             QThread::msleep(7000);
             if (!probeNotesInView(w))
                 return QStringLiteral("the click did not pause the tour on its stop");
             const std::optional<QRect> composer = waitForPlace(w, QStringLiteral("composer.input"));
             if (!composer || !clickAt(composer->center()))
                 return QStringLiteral("could not click the composer");
             // Typed into the composer, Space and the arrows leave the tour where it is.
             if (const QString failed = pressKeys(w, {QStringLiteral("space"), QStringLiteral("Right"), QStringLiteral("Right"),
                                                      QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Right")});
                 !failed.isEmpty())
                 return failed;
             return unless(cameraStaysAtTheNotes(w, before),
                           "keys typed into the composer moved the tour: " + viewportText(w));
         }},
        {"tour-rail-next-past-the-last-stop-ends-the-tour", tourWithoutVoice,
         QStringList{"--project", "{project}", "--script",
                     "closePanels,agentProbe,where:canvas,watchViewport,where:board.reviewTour,where:tour.rail.next"},
         catchUpShown, 300,
         [](const Work& w) {
             QString before;
             if (const QString failed = startCatchUp(w, before); !failed.isEmpty())
                 return failed;
             // Paused, so that only the clicks move the tour on.
             if (const QString failed = pressKeys(w, {QStringLiteral("space")}); !failed.isEmpty())
                 return failed;
             const auto clickNext = [&]() -> QString {
                 const std::optional<QRect> next = waitForPlace(w, QStringLiteral("tour.rail.next"));
                 if (!next)
                     return QStringLiteral("the rail shows no next button");
                 return unless(clickAt(next->center()), "could not click the rail's next button");
             };
             // The first click reaches the last stop (the summary), which keeps the camera.
             if (const QString failed = clickNext(); !failed.isEmpty())
                 return failed;
             if (!cameraStaysAtTheNotes(w, before))
                 return "the rail's next button ended the tour before its last stop: " + viewportText(w);
             if (const QString failed = clickNext(); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return viewportText(w) == before; }),
                           "next on the last stop did not end the tour and fly back: " + viewportText(w));
         }},
        {"tour-escape-flies-the-camera-back", tourWithoutVoice, tourArguments(false), catchUpShown, 300,
         [](const Work& w) {
             QString before;
             if (const QString failed = startCatchUp(w, before); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return viewportText(w) == before; }),
                           "Escape did not fly the camera back: " + viewportText(w) +
                               " after " + before);
         }},
        {"tour-voice-reads-the-stop-through-the-speech-service", {}, tourArguments(false), catchUpShown, 300,
         [](const Work& w) {
             QString before;
             if (const QString failed = startCatchUp(w, before); !failed.isEmpty())
                 return failed;
             // The system voice reads the stop to its end, through the null sink.
             if (!becomesWithin(40, [&] { return logCount(w, "[tour] 読み上げ終わり") >= 1; }))
                 return "the speech service never finished reading the stop: " + QString::number(logCount(w, "[tour] ")) +
                        " tour lines";
             // A busy machine starts the voice late: its service took the stop, so it is still
             // starting, never taken for silent and asked again.
             return unless(logCount(w, "[tour] 声が鳴り出さない") == 0,
                           "the voice was taken for silent: " + lastLogLine(w, QStringLiteral("[tour] 声が鳴り出さない")));
         },
         {}, {}, false, false, {}, {}, {}, true},
        {"tour-voice-without-a-speech-service-goes-on-in-text", {}, tourArguments(false), catchUpShown, 300,
         [](const Work& w) {
             QString before;
             if (const QString failed = startCatchUp(w, before); !failed.isEmpty())
                 return failed;
             // The system voice says nothing: asked once more, then the stop goes on as text.
             return unless(becomesWithin(40, [&] { return logCount(w, "[tour] 声が鳴り出さない（文字で進める）") == 1; }),
                           "no text-mode line in the trace log: " + QString::number(logCount(w, "[tour] ")) + " tour lines");
         },
         {}, {}, false, false, {},
         [](const Work& w, QProcessEnvironment& environment) {
             // No sound server, and a speech service address where none listens: the engine
             // starts no service of its own that would outlive the case.
             environment.remove(QStringLiteral("PULSE_SERVER"));
             environment.insert(QStringLiteral("SPEECHD_ADDRESS"), QStringLiteral("unix_socket:") + w.root + QStringLiteral("/none.sock"));
         }},
        {"tour-voice-failure-notice-sits-over-the-counter", {},
         {"--project", "{project}", "--script",
          "closePanels,agentProbe,where:canvas,watchViewport,where:board.reviewTour,where:tour.rail,where:tour.rail.counter,"
          "where:tour.rail.voiceNotice"},
         catchUpShown, 300,
         [](const Work& w) {
             QString before;
             if (const QString failed = startCatchUp(w, before); !failed.isEmpty())
                 return failed;
             if (!becomesWithin(40, [&] { return logCount(w, "[tour] 声が鳴り出さない（文字で進める）") == 1; }))
                 return QStringLiteral("the voice never gave up on the stop");
             // The notice floats above the rail, centred over the counter.
             QString where;
             return unless(becomes([&] {
                               const std::optional<QRect> rail = whereIs(w, QStringLiteral("tour.rail"));
                               const std::optional<QRect> counter = whereIs(w, QStringLiteral("tour.rail.counter"));
                               const std::optional<QRect> notice = whereIs(w, QStringLiteral("tour.rail.voiceNotice"));
                               if (!rail || !counter || !notice)
                                   return false;
                               where = QStringLiteral("notice %1-%2 bottom %3, counter %4-%5, rail top %6")
                                           .arg(notice->left()).arg(notice->right()).arg(notice->bottom())
                                           .arg(counter->left()).arg(counter->right()).arg(rail->top());
                               return std::abs(notice->center().x() - counter->center().x()) <= 2 &&
                                      notice->bottom() < rail->top();
                           }),
                           "the voice notice is not over the counter: " + where);
         },
         {}, {}, false, false, {},
         [](const Work& w, QProcessEnvironment& environment) {
             environment.remove(QStringLiteral("PULSE_SERVER"));
             environment.insert(QStringLiteral("SPEECHD_ADDRESS"), QStringLiteral("unix_socket:") + w.root + QStringLiteral("/none.sock"));
         }},
        {"tour-voice-with-a-speech-service-and-no-sound-server-goes-on-in-text-within-seconds", {}, tourArguments(false),
         catchUpShown, 300,
         [](const Work& w) {
             // The case's speech service stays; its sound server goes.
             QProcess quit;
             QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
             environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), w.runtime);
             environment.remove(QStringLiteral("PULSE_SERVER"));
             quit.setProcessEnvironment(environment);
             quit.start(QStringLiteral("pactl"), {QStringLiteral("exit")});
             if (!quit.waitForFinished(10000) || quit.exitCode() != 0 ||
                 !becomes([&] { return !QFileInfo::exists(w.runtime + QStringLiteral("/pulse/native")); }))
                 return QStringLiteral("pactl did not end the sound server");
             QString before;
             if (const QString failed = startCatchUp(w, before); !failed.isEmpty())
                 return failed;
             // Asked once more after its deadline; the service that took the stop and never
             // sounded it is silent, not slow: text within the start watch's seconds.
             if (!becomesWithin(90, [&] { return logCount(w, "[tour] 声が鳴り出さない（頼み直す）") >= 1; }))
                 return "the silent voice was never asked again: " + lastLogLine(w, QStringLiteral("[tour] "));
             if (!becomesWithin(15, [&] { return logCount(w, "[tour] 声が鳴り出さない（文字で進める）") >= 1; }))
                 return "the retry waited more than 15 s before the text: " + lastLogLine(w, QStringLiteral("[tour] "));
             // The next stop, after the text's own wait, does not wait a start allowance either:
             // asked twice within the start watch's seconds.
             const int texts = logCount(w, "[tour] 声が鳴り出さない（文字で進める）");
             return unless(becomesWithin(25, [&] { return logCount(w, "[tour] 声が鳴り出さない（文字で進める）") > texts; }),
                           "the second stop waited more than 25 s for the silent voice: " + lastLogLine(w, QStringLiteral("[tour] ")));
         },
         {}, {}, false, false, {}, {}, {}, true},
        {"tour-system-voice-reads-a-slow-kanji-title-to-its-end", [](const Work& w) { board(tourBoardNodes)(w); },
         writtenTourArguments,
         [](const Work& w) { return unless(whereIs(w, QStringLiteral("board.tour")).has_value(), "no tour button on the board"); },
         300,
         [](const Work& w) {
             if (const QString failed = askForTour(w, tourTheme); !failed.isEmpty())
                 return failed;
             // espeak-ng takes about half a second a character over kanji, four times the
             // estimate: the voice reads the first stop, title and body, to its end. On a busy
             // machine its first reading begins late, its service having taken it: it is still
             // starting, never asked again, and a voice that began is never cut off.
             const auto cutOff = [&] {
                 const qsizetype began = firstLineWith(w, 0, QStringLiteral("[tour] 読み上げ始め"));
                 if (began < 0)
                     return false;
                 const qsizetype silent = firstLineWith(w, began, QStringLiteral("[tour] 声が鳴り出さない"));
                 const qsizetype ended = firstLineWith(w, began, QStringLiteral("[tour] 読み上げ終わり"));
                 return silent >= 0 && (ended < 0 || silent < ended);
             };
             if (!becomesWithin(90, [&] {
                     return logCount(w, "[tour] 読み上げ終わり") >= 1 || cutOff() || logCount(w, "[tour] 声が鳴り出さない（文字で進める）") > 0;
                 }))
                 return QStringLiteral("the first stop was never read to its end");
             return unless(!cutOff() && logCount(w, "[tour] 声が鳴り出さない") == 0 && logCount(w, "[tour] 読み上げ終わり") >= 1,
                           "the voice was taken for silent and asked again: " + lastLogLine(w, QStringLiteral("[tour] 声が鳴り出さない")));
         },
         {}, {}, false, true, [](const Work& w) { return serveWrittenTour(w); }, {}, {}, true},
        {"tour-goes-on-in-text-when-its-speech-service-goes-and-the-next-stop-reads-again", [](const Work& w) { board(tourBoardNodes)(w); },
         writtenTourArguments,
         [](const Work& w) { return unless(whereIs(w, QStringLiteral("board.tour")).has_value(), "no tour button on the board"); },
         300,
         [](const Work& w) {
             if (!w.speech)
                 return QStringLiteral("the case has no speech service");
             if (const QString failed = askForTour(w, tourTheme); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return lastLogLine(w, QStringLiteral("[shows] tour.rail.counter ")).contains(QStringLiteral("1 /")); }))
                 return QStringLiteral("the tour never started");
             // The service is killed while the first stop is read; a new one comes up at once.
             QThread::msleep(1500);
             w.speech->kill();
             w.speech->waitForFinished(3000);
             QFile::remove(w.runtime + QStringLiteral("/speech-dispatcher/speechd.sock"));
             w.speech->start();
             if (!w.speech->waitForStarted(5000) ||
                 !becomes([&] { return QFileInfo::exists(w.runtime + QStringLiteral("/speech-dispatcher/speechd.sock")); }))
                 return QStringLiteral("the speech service did not start again");
             if (!becomesWithin(20, [&] { return logCount(w, "[tour] 声が鳴り出さない（文字で進める）") >= 1 || !w.app->running(); }))
                 return QStringLiteral("the tour did not go on in text when its speech service went away");
             if (!w.app->running())
                 return "the application died with its speech service: " + w.app->ending();
             // The next stop is read by a new engine on the new service.
             if (!becomesWithin(90, [&] { return logCount(w, "[tour] 読み上げ終わり") >= 1 || !w.app->running(); }))
                 return QStringLiteral("no later stop was read aloud by the new service");
             return unless(w.app->running(), "the application died after its speech service came back: " + w.app->ending());
         },
         {}, {}, false, true, [](const Work& w) { return serveWrittenTour(w); },
         [](const Work& w, QProcessEnvironment& environment) {
             // The engine spawns no service of its own that would outlive the case.
             environment.insert(QStringLiteral("SPEECHD_CMD"), w.root + QStringLiteral("/no-speech-service"));
         },
         {}, true},
        {"tour-paused-while-it-reads-stays-quiet", {}, tourArguments(false), catchUpShown, 300,
         [](const Work& w) {
             QString before;
             if (const QString failed = startCatchUp(w, before); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("space")}); !failed.isEmpty())
                 return failed;
             const int spoken = logCount(w, "[tour] ");
             // Nothing reads or moves on by itself while paused, however long the voice's waits.
             QThread::msleep(20000);
             if (logCount(w, "[tour] ") != spoken)
                 return "the paused tour went on by itself: " + lastLogLine(w, QStringLiteral("[tour] "));
             return unless(cameraStaysAtTheNotes(w, before), "the paused tour moved on: " + viewportText(w));
         },
         {}, {}, false, false, {}, {}, {}, true},
        {"tour-voice-paused-and-resumed-reads-on-and-a-second-tour-reads-too", {},
         {"--project", "{project}", "--script",
          "closePanels,agentProbe,where:canvas,watchViewport,where:board.reviewTour,where:board.tour,where:tour.theme,"
          "where:tour.pick.changes"},
         catchUpShown, 300,
         [](const Work& w) {
             SinkListener sink(w);
             if (!sink.recording())
                 return QStringLiteral("parec did not record the null sink's monitor");
             QString before;
             QElapsedTimer firstReading;
             firstReading.start();
             const qint64 start = sink.mark();
             if (const QString failed = startCatchUp(w, before); !failed.isEmpty())
                 return failed;
             if (!becomesWithin(60, [&] { return sink.heard(start); }))
                 return QStringLiteral("the first stop never sounded");
             // What a fresh service's first reading takes, for the start allowance.
             std::fprintf(stderr, "the first stop sounded %lld ms after キャッチアップ was pressed\n",
                          qint64(firstReading.elapsed()));
             // Paused mid-reading: the voice goes quiet, and stays so through the pause.
             if (const QString failed = pressKeys(w, {QStringLiteral("space")}); !failed.isEmpty())
                 return failed;
             if (!becomesWithin(10, [&] { return !sink.heard(start, 1); }))
                 return QStringLiteral("the voice went on sounding after the pause");
             QThread::msleep(5000); // the person's pause
             if (sink.heard(start, 4))
                 return QStringLiteral("the paused voice sounded");
             const qint64 resumed = sink.mark();
             if (const QString failed = pressKeys(w, {QStringLiteral("space")}); !failed.isEmpty())
                 return failed;
             if (!becomesWithin(60, [&] { return sink.heard(resumed); }))
                 return "the resumed tour never sounded again: " + lastLogLine(w, QStringLiteral("[tour] "));
             // A second tour in the same application is heard too.
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return viewportText(w) == before; }))
                 return "Escape did not end the tour: " + viewportText(w);
             if (const QString failed = openTourLauncher(w); !failed.isEmpty())
                 return failed;
             const std::optional<QRect> changes = waitForPlace(w, QStringLiteral("tour.pick.changes"));
             if (!changes || !clickAt(changes->center()))
                 return QStringLiteral("could not pick the launcher's recent changes");
             const qint64 second = sink.mark();
             if (!becomesWithin(60, [&] { return sink.heard(second); }))
                 return "the second tour never sounded: " + lastLogLine(w, QStringLiteral("[tour] "));
             return unless(w.app->running(), "the application ended with " + w.app->ending());
         },
         {}, {}, false, false, {}, {}, {}, true},
        {"tour-speed-menu-held-open-across-a-rail-rebuild-still-applies", {},
         {"--project", "{project}", "--script",
          "closePanels,agentProbe,where:canvas,watchViewport,where:board.reviewTour,where:tour.rail.speed,"
          "where:tour.rail.counter,where:1.5×"},
         catchUpShown, 300,
         [](const Work& w) {
             QString before;
             if (const QString failed = startCatchUp(w, before); !failed.isEmpty())
                 return failed;
             const std::optional<QRect> speed = waitForPlace(w, QStringLiteral("tour.rail.speed"));
             if (!speed || !clickAt(speed->center()))
                 return QStringLiteral("could not click the rail's speed button");
             if (!waitForPlace(w, QStringLiteral("1.5×")))
                 return QStringLiteral("the speed button opened no menu");
             // Held open while the tour, read as text, moves on and the rail is built anew.
             if (!becomesWithin(30, [&] { return lastLogLine(w, QStringLiteral("[shows] tour.rail.counter ")).contains(" 2 / "); }))
                 return "the tour did not move on while the menu was open: " + lastLogLine(w, QStringLiteral("[shows] tour.rail.counter "));
             if (!w.app->running())
                 return "the rail's rebuild under the open menu ended the application with " + w.app->ending();
             const std::optional<QRect> entry = whereIs(w, QStringLiteral("1.5×"));
             if (!entry || logCount(w, QStringLiteral("[gone] 1.5×")) > 0 || !clickAt(entry->center()))
                 return QStringLiteral("the menu did not stay open across the rail's rebuild");
             const QString path = w.root + QStringLiteral("/config/Wexly/Wexly/io.wexly.Wexly.json");
             const auto chosen = [&] { return QJsonDocument::fromJson(readAll(path)).object().value("tour.voiceSpeed").toDouble(); };
             if (!becomes([&] { return chosen() == 1.5; }))
                 return "the speed chosen after the rebuild was not kept: " + QString::number(chosen());
             return unless(w.app->running(), "choosing the speed ended the application with " + w.app->ending());
         },
         {}, {}, false, false, {},
         [](const Work& w, QProcessEnvironment& environment) {
             // Read as text: no speech service, none started by the engine either.
             environment.remove(QStringLiteral("PULSE_SERVER"));
             environment.insert(QStringLiteral("SPEECHD_ADDRESS"), QStringLiteral("unix_socket:") + w.root + QStringLiteral("/none.sock"));
         }},
        {"tour-launcher-theme-writes-a-tour-that-plays-while-it-streams", tourBoardWithoutVoice, writtenTourArguments,
         [](const Work& w) { return unless(whereIs(w, QStringLiteral("board.tour")).has_value(), "no tour button on the board"); },
         300,
         [](const Work& w) {
             if (const QString failed = askForTour(w, tourTheme); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownBy(w, QStringLiteral("tour.rail.counter")).value_or(QString()).endsWith(" / 4"); }))
                 return "the rail never counted the four stops: " + shownBy(w, QStringLiteral("tour.rail.counter")).value_or("no counter");
             const qsizetype writing = firstLineWith(w, 0, QStringLiteral("[where] tour.rail.writing "));
             const qsizetype card = firstLineWith(w, 0, QStringLiteral("[where] tour.card "));
             const qsizetype all = firstLineWith(w, 0, QStringLiteral("[shows] tour.rail.counter "), QStringLiteral(" / 4"));
             if (writing < 0 || card < 0 || writing > card)
                 return QStringLiteral("the rail showed no writing line before the first stop's card");
             const qsizetype firstCount = firstLineWith(w, 0, QStringLiteral("[shows] tour.rail.counter "));
             if (card > all || firstCount == all)
                 return QStringLiteral("the first stop's card waited for the whole tour");
             // The track grew a segment for each stop as it came.
             QList<int> widths;
             for (const QString& line : logLinesFrom(w, 0))
                 if (const qsizetype at = line.indexOf(QStringLiteral("[where] tour.rail.track ")); at >= 0)
                     widths.append(line.mid(at).split(u' ').value(4).toInt());
             if (widths.size() < 2 || widths.last() <= widths.first())
                 return QStringLiteral("the rail's segments did not grow with the stops");
             return unless(fakeMessages()->bodies().size() == 1 && fakeMessages()->bodies().first().contains(tourTheme.toUtf8()),
                           "the tour was not asked of the service once with its theme");
         },
         {}, {}, false, true,
         [](const Work& w) { return serveWrittenTour(w); }},
        {"tour-relaunch-with-the-same-theme-plays-the-saved-tour", tourBoardWithoutVoice, writtenTourArguments,
         [](const Work& w) { return unless(whereIs(w, QStringLiteral("board.tour")).has_value(), "no tour button on the board"); },
         300,
         [](const Work& w) {
             if (const QString failed = askForTour(w, tourTheme); !failed.isEmpty())
                 return failed;
             if (!becomesWithin(20, [&] { return logCount(w, "[where] tour.rail.regenerate ") > 0 || logCount(w, "[shows] tour.rail.counter ") > 0; }))
                 return QStringLiteral("the first tour never played");
             // The tour is whole (and saved) once the rail stops writing.
             if (!becomesWithin(20, [&] { return shownBy(w, QStringLiteral("tour.rail.counter")).value_or(QString()).endsWith(" / 4"); }))
                 return QStringLiteral("the first tour never had its four stops");
             QThread::msleep(1500);
             const qsizetype from = logLineCount(w);
             if (const QString failed = w.app->restart(); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return firstLineWith(w, from, QStringLiteral("[where] board.tour ")) >= 0; }))
                 return QStringLiteral("the relaunched board shows no tour button");
             QThread::msleep(800);
             if (const QString failed = askForTour(w, tourTheme); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return firstLineWith(w, from, QStringLiteral("[where] tour.rail.regenerate ")) >= 0; }))
                 return QStringLiteral("the relaunched tour's rail shows no regenerate button");
             if (firstLineWith(w, from, QStringLiteral("[where] tour.rail.writing ")) >= 0)
                 return QStringLiteral("the relaunched tour was written again rather than played at once");
             if (firstLineWith(w, from, QStringLiteral("[shows] tour.rail.counter "), QStringLiteral(" / 4")) < 0)
                 return QStringLiteral("the saved tour does not play its four stops");
             return unless(fakeMessages()->bodies().size() == 1, "the relaunch asked the service again");
         },
         {}, {}, false, true,
         [](const Work& w) { return serveWrittenTour(w); }},
        {"tour-card-ask-ai-opens-the-panel-with-the-stop-and-leaves-the-tour", tourBoardWithoutVoice, writtenTourArguments,
         [](const Work& w) { return unless(whereIs(w, QStringLiteral("board.tour")).has_value(), "no tour button on the board"); },
         300,
         [](const Work& w) {
             if (const QString failed = askForTour(w, tourTheme); !failed.isEmpty())
                 return failed;
             const auto counter = [&] { return shownBy(w, QStringLiteral("tour.rail.counter")).value_or(QString()); };
             if (!becomesWithin(20, [&] { return counter().endsWith(" / 4"); }))
                 return "the tour never had its four stops: " + counter();
             // Paused, so that the tour stays on the stop it is asked from.
             const std::optional<QRect> autoPlay = waitForPlace(w, QStringLiteral("tour.rail.auto"));
             if (!autoPlay || !clickAt(autoPlay->center()))
                 return QStringLiteral("could not click the rail's play button");
             // On a stop with a note behind it (the second or the third).
             if (counter() == QStringLiteral("1 / 4")) {
                 const std::optional<QRect> next = waitForPlace(w, QStringLiteral("tour.rail.next"));
                 if (!next || !clickAt(next->center()))
                     return QStringLiteral("could not click the rail's next button");
             }
             if (!becomes([&] { return counter() == QStringLiteral("2 / 4") || counter() == QStringLiteral("3 / 4"); }))
                 return "the tour did not reach a stop on a note: " + counter();
             const QString stop = counter();
             const QString title = stop == QStringLiteral("2 / 4") ? QStringLiteral("合言葉には期限が無い") : QStringLiteral("作り直しは手作業");
             // The camera's flight to the stop has ended; a card folded to its title opens by a click.
             QThread::msleep(1500);
             const qsizetype from = logLineCount(w);
             if (const std::optional<QRect> folded = whereIs(w, QStringLiteral("tour.compactCard"));
                 folded && firstLineWith(w, from, QStringLiteral("[where] tour.card.ask ")) < 0) {
                 if (!clickAt(folded->center()))
                     return QStringLiteral("could not click the folded card");
             }
             if (!becomes([&] { return firstLineWith(w, from, QStringLiteral("[where] tour.card.ask ")) >= 0 || whereIs(w, QStringLiteral("tour.card.ask")); }))
                 return QStringLiteral("the stop's card shows no AI に頼む");
             const std::optional<QRect> ask = waitForPlace(w, QStringLiteral("tour.card.ask"));
             if (!ask || !clickAt(ask->center()))
                 return QStringLiteral("could not click the card's AI に頼む");
             if (!becomes([&] { return whereIs(w, QStringLiteral("composer.input")).has_value(); }))
                 return QStringLiteral("AI に頼む opened no AI panel");
             // The request reads 「T」について、: copied out of the composer by hand.
             const std::optional<QRect> input = waitForPlace(w, QStringLiteral("composer.input"));
             if (!input || !clickAt(input->center()))
                 return QStringLiteral("could not click the composer");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")}); !failed.isEmpty())
                 return failed;
             const QString wanted = QStringLiteral("「") + title + QStringLiteral("」について、");
             if (!becomes([&] { return clipboardOf(QStringLiteral("UTF8_STRING")).value_or(QString()).contains(wanted); }))
                 return "the composer does not read " + wanted + ": " + clipboardOf(QStringLiteral("UTF8_STRING")).value_or("nothing");
             if (!becomes([&] { return firstLineWith(w, from, QStringLiteral("[where] composer.mentionChip ")) >= 0; }))
                 return QStringLiteral("the composer holds no chip of the stop's note");
             // Left, not ended: the launcher offers to go on from that stop.
             if (const QString failed = openTourLauncher(w); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownBy(w, QStringLiteral("tour.pick.resume")).value_or(QString()).endsWith(tourTheme + " · " + stop); }))
                 return "the launcher offers no resume from " + stop + ": " + shownBy(w, QStringLiteral("tour.pick.resume")).value_or("no row");
             // Its resume row plays the tour again from that stop.
             const qsizetype left = logLineCount(w);
             const std::optional<QRect> resume = waitForPlace(w, QStringLiteral("tour.pick.resume"));
             if (!resume || !clickAt(resume->center()))
                 return QStringLiteral("could not click the launcher's resume row");
             return unless(becomes([&] { return lastLineFrom(w, left, QStringLiteral("[shows] tour.rail.counter ")).endsWith(" " + stop); }),
                           "the resume row did not play the tour from " + stop + ": " +
                               lastLineFrom(w, left, QStringLiteral("[shows] tour.rail.counter ")));
         },
         {}, {}, false, true,
         [](const Work& w) { return serveWrittenTour(w); }},
        {"tour-launcher-voice-switch-dims-the-lists-and-the-row-reads-off", board({{1, {300, 300, 180, 96}, QJsonObject{{"text", "認証の合言葉"}}}}),
         QStringList{"--project", "{project}", "--script",
                     "closePanels,where:board.tour,where:tour.theme,where:tour.voice,where:tour.voicePageSwitch,where:tour.voices,"
                     "where:tour.speed,where:tour.voiceBack"},
         [](const Work& w) { return unless(whereIs(w, QStringLiteral("board.tour")).has_value(), "no tour button on the board"); },
         300,
         [](const Work& w) {
             if (const QString failed = openTourLauncher(w); !failed.isEmpty())
                 return failed;
             const std::optional<QRect> row = waitForPlace(w, QStringLiteral("tour.voice"));
             if (!row || !clickAt(row->center()))
                 return QStringLiteral("could not click the launcher's 音声 row");
             const std::optional<QRect> toggle = waitForPlace(w, QStringLiteral("tour.voicePageSwitch"));
             const std::optional<QRect> voices = waitForPlace(w, QStringLiteral("tour.voices"));
             const std::optional<QRect> speed = waitForPlace(w, QStringLiteral("tour.speed"));
             if (!toggle || !voices || !speed)
                 return QStringLiteral("音声 opened no page with a switch, voices and speeds");
             // Away from the page, so that no row shows its hover and no bubble covers the lists.
             moveTo(QPoint(voices->left() - 300, voices->bottom()));
             QThread::msleep(400);
             const int voicesOn = inkContrast(grabScreen(*voices)), speedOn = inkContrast(grabScreen(*speed));
             if (!clickAt(toggle->center()))
                 return QStringLiteral("could not click the voice switch");
             // Away from the page, so that no row shows its hover and no bubble covers the lists.
             moveTo(QPoint(voices->left() - 300, voices->bottom()));
             QThread::msleep(800);
             const int voicesOff = inkContrast(grabScreen(*voices)), speedOff = inkContrast(grabScreen(*speed));
             // Both lists at 45 %: their ink stands from the ground at about that share of before.
             const auto dimmed = [](int on, int off) { return on > 60 && off > on * 0.3 && off < on * 0.6; };
             if (!dimmed(voicesOn, voicesOff) || !dimmed(speedOn, speedOff))
                 return QStringLiteral("the switch did not dim the lists to 45 %: voices %1 → %2, speeds %3 → %4")
                     .arg(voicesOn).arg(voicesOff).arg(speedOn).arg(speedOff);
             const QString path = w.root + QStringLiteral("/config/Wexly/Wexly/io.wexly.Wexly.json");
             if (!becomes([&] { return QJsonDocument::fromJson(readAll(path)).object().value("tour.voice") == QJsonValue(false); }))
                 return QStringLiteral("the switch wrote no tour.voice off to the preferences");
             const std::optional<QRect> back = waitForPlace(w, QStringLiteral("tour.voiceBack"));
             if (!back || !clickAt(back->center()))
                 return QStringLiteral("could not click the voice page's back button");
             // The row's detail (after its hover name) reads オフ.
             return unless(becomes([&] { return shownBy(w, QStringLiteral("tour.voice")).value_or(QString()).endsWith(QStringLiteral(" オフ")); }),
                           "the launcher's voice row reads " + shownBy(w, QStringLiteral("tour.voice")).value_or("nothing"));
         }},
        {"tour-since-last-visit-banner-names-the-agent-shows-the-changes-and-is-gone-next-time", tourBoardWithoutVoice,
         QStringList{"--project", "{project}", "--script", "closePanels,where:canvas"},
         [](const Work& w) { return unless(whereIs(w, QStringLiteral("canvas")).has_value(), "no canvas on screen"); },
         300,
         [](const Work& w) {
             // The person's visit: the board is left as the application quits.
             if (const QString failed = w.app->restart(QStringList{"--project", "{project}", "--script",
                                                                   "closePanels,agentProbe,where:canvas"});
                 !failed.isEmpty())
                 return failed;
             // The agent's notes arrive; the application then ends without a word (no visit is
             // recorded), once they are on disk with their history.
             if (!becomesWithin(30, [&] { return boardFileHolds(w, {QStringLiteral("決済の流れ")}); }))
                 return "the agent probe put no notes into the board file: " + boardText(w);
             if (!becomesWithin(20, [&] { return undoStoreHolds(w, QStringLiteral("決済の流れ")); }))
                 return QStringLiteral("the agent's change never reached the undo store");
             QThread::msleep(1000);
             w.app->signal(SIGKILL);
             if (!w.app->waitFor(5000))
                 return QStringLiteral("kill -9 did not end the application");
             qsizetype from = logLineCount(w);
             if (const QString failed = w.app->start(QStringList{"--project", "{project}", "--script", sinceLastVisitScript});
                 !failed.isEmpty())
                 return failed;
             if (!becomesWithin(20, [&] { return firstLineWith(w, from, QStringLiteral("[where] catchup.sinceLastVisit ")) >= 0; }))
                 return QStringLiteral("the reopened board shows no since-last-visit banner");
             if (!becomes([&] { return lastLineFrom(w, from, QStringLiteral("[shows] catchup.detail ")).endsWith(QStringLiteral(" Claude Code の変更")); }))
                 return "the banner does not name the agent: " + lastLineFrom(w, from, QStringLiteral("[shows] catchup.detail "));
             const std::optional<QRect> show = waitForPlace(w, QStringLiteral("catchup.showChanges"));
             if (!show || !clickAt(show->center()))
                 return QStringLiteral("could not click 変更を表示");
             // The quick tour of the three notes plays at once, written by no model.
             if (!becomes([&] { return lastLineFrom(w, from, QStringLiteral("[shows] tour.rail.counter ")).contains(QStringLiteral(" / ")); }))
                 return QStringLiteral("変更を表示 played no tour");
             if (firstLineWith(w, from, QStringLiteral("[where] tour.rail.writing ")) >= 0)
                 return QStringLiteral("変更を表示 had a tour written rather than played at once");
             // The visit is on record at once: another end without a word keeps it.
             QThread::msleep(1500);
             w.app->signal(SIGKILL);
             if (!w.app->waitFor(5000))
                 return QStringLiteral("kill -9 did not end the application");
             from = logLineCount(w);
             if (const QString failed = w.app->start(QStringList{"--project", "{project}", "--script", sinceLastVisitScript});
                 !failed.isEmpty())
                 return failed;
             if (!becomesWithin(20, [&] { return firstLineWith(w, from, QStringLiteral("[where] canvas ")) >= 0; }))
                 return QStringLiteral("the third opening shows no canvas");
             // Long enough for the banner's delayed entrance.
             QThread::msleep(3000);
             return unless(firstLineWith(w, from, QStringLiteral("[where] catchup.sinceLastVisit ")) < 0,
                           QStringLiteral("the banner came back at the next opening"));
         }},
        {"tour-outside-agents-catch-up-through-mcp-brings-the-banner-that-plays-it",
         [](const Work& w) {
             tourBoardWithoutVoice(w);
             allowOutsideTerminals(w, casePort() = freeServerPort());
         },
         QStringList{"--project", "{project}", "--script",
                     "closePanels,where:canvas,where:catchup.received,where:catchup.title,where:catchup.detail,"
                     "where:catchup.play,where:tour.rail.counter"},
         [](const Work& w) {
             if (!casePort() || !listensOn(casePort()))
                 return QStringLiteral("the board's server does not listen on the stored port");
             return unless(whereIs(w, QStringLiteral("canvas")).has_value(), "no canvas on screen");
         },
         300,
         [](const Work& w) {
             const std::optional<QString> token = outsideToken(w);
             if (!token)
                 return QStringLiteral("secret-tool finds no outside token for the project");
             const std::optional<QJsonObject> opened = curlMCP(
                 casePort(), *token,
                 {{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"},
                  {"params", QJsonObject{{"protocolVersion", "2025-06-18"}, {"capabilities", QJsonObject{}},
                                         {"clientInfo", QJsonObject{{"name", "codex"}, {"version", "1.0"}}}}}});
             if (!opened || !opened->contains(QStringLiteral("result")))
                 return "curl could not initialize: " + QString::fromUtf8(QJsonDocument(opened.value_or(QJsonObject())).toJson(QJsonDocument::Compact));
             const QJsonArray stops{
                 QJsonObject{{"kind", "place"}, {"targets", QJsonArray{nodeID(1)}}, {"title", "合言葉に期限が無い"},
                             {"body", "「認証の合言葉」には期限が書かれていません。"}},
                 QJsonObject{{"kind", "place"}, {"targets", QJsonArray{nodeID(2)}}, {"title", "作り直しは手作業"},
                             {"body", "「作り直しの手順」は手作業です。"}},
                 QJsonObject{{"kind", "summary"}, {"targets", QJsonArray{}}, {"title", "期限を決める"},
                             {"body", "期限を決めることが次の一歩です。"}, {"points", QJsonArray{"期限を決める"}}}};
             const std::optional<QJsonObject> called = curlMCP(
                 casePort(), *token,
                 {{"jsonrpc", "2.0"}, {"id", 2}, {"method", "tools/call"},
                  {"params", QJsonObject{{"name", "play_catchup"},
                                         {"arguments", QJsonObject{{"title", "認証のいま"}, {"stops", stops}}}}}});
             const QJsonObject result = called.value_or(QJsonObject()).value(QStringLiteral("result")).toObject();
             if (result.isEmpty() || result.value(QStringLiteral("isError")).toBool())
                 return "play_catchup was refused: " + QString::fromUtf8(QJsonDocument(called.value_or(QJsonObject())).toJson(QJsonDocument::Compact));
             if (!becomes([&] { return whereIs(w, QStringLiteral("catchup.received")).has_value(); }))
                 return QStringLiteral("the sent catch-up brought no banner");
             if (!becomes([&] { return shownBy(w, QStringLiteral("catchup.title")) == QStringLiteral("認証のいま"); }))
                 return "the banner's title reads " + shownBy(w, QStringLiteral("catchup.title")).value_or("nothing");
             if (!becomes([&] { return shownBy(w, QStringLiteral("catchup.detail")).value_or(QString()).startsWith(QStringLiteral("Codex がキャッチアップを用意しました · 3 か所")); }))
                 return "the banner's line reads " + shownBy(w, QStringLiteral("catchup.detail")).value_or("nothing");
             const std::optional<QRect> play = waitForPlace(w, QStringLiteral("catchup.play"));
             if (!play || !clickAt(play->center()))
                 return QStringLiteral("could not click the banner's 再生");
             if (!becomes([&] { return shownBy(w, QStringLiteral("tour.rail.counter")).value_or(QString()).endsWith(QStringLiteral(" / 3")); }))
                 return "再生 did not play the sent tour: " + shownBy(w, QStringLiteral("tour.rail.counter")).value_or("no rail");
             return QString();
         },
         {}, {}, false, true},
        {"languages-settings-download-and-remove-reopen-the-open-tab", writeFooAddon,
         {"--project", "{project}", "--addon-catalog", "{work}/catalog", "--script",
          "editor,openFile:notes.foo,where:editor.text,where:languageStatusText,where:settings.page.editor,"
          "where:settings.search,where:settings.languages.expand,where:settings.languages.download.foo,"
          "where:settings.languages.remove.foo"},
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed notes.foo"); },
         300,
         [](const Work& w) {
             const std::optional<QRect> text = waitForPlace(w, QStringLiteral("editor.text"));
             if (!text)
                 return QStringLiteral("the editor's text view was never placed");
             // The catalogue's language colours the file before its add-on is downloaded.
             if (!becomes([&] { return firstLineKeywordPixels(*text) >= 5; }))
                 return QStringLiteral("notes.foo shows no keyword colour from the catalogue's language");
             if (shownBy(w, "languageStatusText"))
                 return "the chip shows " + *shownBy(w, "languageStatusText") + " before anything was downloaded";
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+comma")}); !failed.isEmpty())
                 return failed;
             if (const QString failed = moveSettingsWindowRightOf(text->x() + 240); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("settings.page.editor")); !failed.isEmpty())
                 return failed;
             // The search scrolls the page to the languages section.
             if (const QString failed = clickPlace(w, QStringLiteral("settings.search")); !failed.isEmpty())
                 return failed;
             if (!runs(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("npm")})
                 || !runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}))
                 return QStringLiteral("xdotool could not type the query");
             QThread::msleep(900);
             // The add-on is not installed, so its row is under "すべて表示".
             if (const QString failed = clickPlace(w, QStringLiteral("settings.languages.expand")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("settings.languages.download.foo")); !failed.isEmpty())
                 return failed;
             if (!becomesWithin(60, [&] { return whereIs(w, QStringLiteral("settings.languages.remove.foo")).has_value(); }))
                 return QStringLiteral("the download never finished: the row offers no 削除");
             // The open tab was made again for the add-on's language: it opened in the new server.
             if (const QString failed = chipShows(w, QStringLiteral("foo-server")); !failed.isEmpty())
                 return failed;
             // The add-on's folder under the application's own data, not the fixture's package.
             QString installed;
             QDirIterator files(w.root, {QStringLiteral("server.js")}, QDir::Files, QDirIterator::Subdirectories);
             while (files.hasNext() && installed.isEmpty())
                 if (const QString file = files.next(); file.endsWith(QStringLiteral("/Languages/foo/node_modules/foo-server/server.js")))
                     installed = file;
             if (installed.isEmpty())
                 return QStringLiteral("the installed add-on has no server.js under Languages/foo");
             if (const QString failed = clickPlace(w, QStringLiteral("settings.languages.remove.foo")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return !QFileInfo::exists(installed); }))
                 return QStringLiteral("削除 left the add-on's files");
             // The row offers the download again, and the tab, made again, keeps its colours.
             if (!waitForPlace(w, QStringLiteral("settings.languages.download.foo")))
                 return QStringLiteral("the removed add-on's row offers no ダウンロード");
             return unless(becomes([&] { return firstLineKeywordPixels(*text) >= 5; }),
                           "the open tab lost its colours with the add-on");
         }},
        {"editor-palette-goes-to-a-line-a-symbol-and-a-project-symbol",
         cProject("int helper(int x)\n{\n    return x;\n}\n\nint main(void)\n{\n    return helper(1);\n}\n"),
         {"--project", "{project}", "--script", "editor,openFile:src/main.c,where:editor.text,where:languageStatusText",
          "--trace", "palette"},
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed src/main.c"); },
         300,
         [](const Work& w) {
             // The symbols come from clangd.
             if (const QString failed = chipShows(w, QStringLiteral("clangd")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             // Alt+G: line 8's start.
             if (const QString failed = paletteChoice(w, QStringLiteral("alt+g"), QStringLiteral("8")); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, keysOf(QStringLiteral("zz"))); !failed.isEmpty())
                 return failed;
             // Ctrl+Shift+O: the document's symbols; main is on line 6.
             if (const QString failed = paletteChoice(w, QStringLiteral("ctrl+shift+o"), QStringLiteral("main")); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, keysOf(QStringLiteral("yy"))); !failed.isEmpty())
                 return failed;
             // Ctrl+T: the project's symbols; helper is on line 1.
             if (const QString failed = paletteChoice(w, QStringLiteral("ctrl+t"), QStringLiteral("helper")); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, keysOf(QStringLiteral("qq")) + QStringList{QStringLiteral("ctrl+s")});
                 !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return projectFile(w, "src/main.c").contains("qq"); }))
                 return "Ctrl+S did not write the typed text: " + QString::fromUtf8(projectFile(w, "src/main.c"));
             const struct {
                 int line;
                 const char* typed;
                 const char* command;
             } landed[] = {{8, "zz", "行へ移動"}, {6, "yy", "記号へ移動"}, {1, "qq", "プロジェクトの記号へ移動"}};
             for (const auto& row : landed)
                 if (!projectLine(w, "src/main.c", row.line).contains(QLatin1String(row.typed)))
                     return QString::fromUtf8(row.command) + " did not land on line " + QString::number(row.line) + ": " +
                            QString::fromUtf8(projectFile(w, "src/main.c"));
             return QString();
         }},
        {"editor-ctrl-click-opens-the-definition-in-the-other-file-and-back-returns", twoFileC(),
         {"--project", "{project}", "--script", "editor,openFile:src/main.c,lspStatus,where:editor.text,where:editor.tab.src/util.c",
          "--trace", "lsp"},
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed src/main.c"); },
         300,
         [](const Work& w) {
             if (const QString failed = clangdIndexed(w, {"main.c", "util.c", "util.h"}); !failed.isEmpty())
                 return failed;
             // The definition is in util.c, which only clangd's background index knows: it runs
             // at a low priority and, under load, long after clangd is ready.
             const auto indexed = [&] {
                 const int begun = logCount(w, QStringLiteral(" progress begin"));
                 return begun > 0 && logCount(w, QStringLiteral(" progress end")) >= begun;
             };
             if (!becomesWithin(120, indexed))
                 return QStringLiteral("clangd's index never finished");
             const std::optional<QPoint> call = onCallLine(w);
             if (!call)
                 return QStringLiteral("the editor's text view was never placed");
             // The index may still be filling: Ctrl+click until the definition's file opens.
             if (!becomesWithin(40, [&] {
                     if (whereIs(w, "editor.tab.src/util.c"))
                         return true;
                     clickWith(*call, {QStringLiteral("ctrl")});
                     QThread::msleep(700);
                     return whereIs(w, "editor.tab.src/util.c").has_value();
                 }))
                 return QStringLiteral("Ctrl+click on the call never opened src/util.c");
             // The caret is at the definition: what is typed lands there.
             (void)inputHandledIn(w);
             if (const QString failed = pressIntoFocus({"Home", "Q", "ctrl+s"}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return projectFile(w, "src/util.c").contains("\nQint " + QByteArray(longHelper)); }))
                 return "typing after the jump did not land on the definition: " + QString::fromUtf8(projectFile(w, "src/util.c"));
             // Back returns to the call in main.c.
             if (const QString failed = pressKeys(w, {"ctrl+alt+b"}); !failed.isEmpty())
                 return failed;
             (void)inputHandledIn(w);
             if (const QString failed = pressIntoFocus({"Home", "R", "ctrl+s"}); !failed.isEmpty())
                 return failed;
             const QByteArray util = projectFile(w, "src/util.c");
             if (!becomes([&] {
                     const QByteArray main = projectFile(w, "src/main.c");
                     return main.startsWith("R#include") || main.contains("\nRint answer(void)");
                 }))
                 return "back did not return to main.c: " + QString::fromUtf8(projectFile(w, "src/main.c"));
             return unless(projectFile(w, "src/util.c") == util, "typing after back changed src/util.c");
         }},
        {"editor-rename-field-takes-a-new-name-and-both-tabs-read-dirty", twoFileC(),
         {"--project", "{project}", "--script",
          "editor,openFile:src/util.c,openFile:src/main.c,lspStatus,where:editor.text,where:editor.renameField,where:editor.notice"},
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed src/main.c"); },
         300,
         [](const Work& w) {
             if (const QString failed = clangdIndexed(w, {"main.c", "util.c", "util.h"}); !failed.isEmpty())
                 return failed;
             const std::optional<QPoint> call = onCallLine(w);
             if (!call || !clickWith(*call))
                 return QStringLiteral("could not click on the call");
             const QByteArray main = projectFile(w, "src/main.c");
             const QByteArray util = projectFile(w, "src/util.c");
             // clangd renames across files once it has indexed them: F2 until the notice counts two files.
             const QString notice = QStringLiteral("「renamed」に変更：3 ファイル 3 か所（未保存。Ctrl+Alt+S ですべて保存）");
             if (!becomesWithin(40, [&] {
                     if (shownBy(w, "editor.notice") == notice)
                         return true;
                     if (!pressKeys(w, {"F2"}).isEmpty() || !waitForPlace(w, "editor.renameField"))
                         return false;
                     pressIntoFocus({"ctrl+a"});
                     typeIntoFocus(QStringLiteral("renamed"));
                     pressIntoFocus({"Return"});
                     QThread::msleep(1500);
                     if (shownBy(w, "editor.notice") != notice) // a rename of one file only: take it back
                         pressIntoFocus({"ctrl+z"});
                     return shownBy(w, "editor.notice") == notice;
                 }))
                 return "the rename field's name never renamed across the files: the notice reads " +
                        shownBy(w, "editor.notice").value_or("nothing");
             // Nothing saved yet; all of the tabs hold the new name unsaved.
             if (projectFile(w, "src/main.c") != main || projectFile(w, "src/util.c") != util)
                 return QStringLiteral("the rename wrote to disk");
             if (const QString failed = pressKeys(w, {"ctrl+alt+s"}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] {
                     return projectFile(w, "src/main.c").contains("return renamed();") &&
                            projectFile(w, "src/util.c").contains("int renamed(void)\n") &&
                            projectFile(w, "src/util.h").contains("int renamed(void);");
                 }))
                 return "saving all did not write the renamed tabs: " + QString::fromUtf8(projectFile(w, "src/main.c")) +
                        " / " + QString::fromUtf8(projectFile(w, "src/util.c"));
             return QString();
         }},
        {"editor-fix-menu-opens-and-down-then-return-applies-a-fix",
         projectFiles({{"src/main.c", "struct s { int v; };\nint get(struct s *p) { return p.v; }\n"},
                       {"compile_flags.txt", "-std=c11\n"}}),
         {"--project", "{project}", "--script", "editor,openFile:src/main.c,lspStatus,where:editor.text"},
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed src/main.c"); },
         300,
         [](const Work& w) {
             if (const QString failed = clangdIndexed(w); !failed.isEmpty())
                 return failed;
             if (!becomesWithin(30, [&] { return logCount(w, "main.c: 1件 L2") > 0; }))
                 return QStringLiteral("clangd never reported the member access on line 2");
             // The caret before the "." of "p.v", after the second line's 31st character.
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             QStringList keys{"Down", "Home"};
             for (int i = 0; i < 31; ++i)
                 keys.append("Right");
             if (const QString failed = pressIntoFocus(keys + QStringList{"ctrl+period"}); !failed.isEmpty())
                 return failed;
             QThread::msleep(1500);
             // The menu lists the fixes, the first highlighted; Down moves (clangd offers one here), Return applies.
             if (const QString failed = pressIntoFocus({"Down", "Return"}); !failed.isEmpty())
                 return failed;
             QThread::msleep(500);
             if (const QString failed = pressIntoFocus({"ctrl+s"}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return projectFile(w, "src/main.c").contains("return p->v;"); }),
                           "the fix did not turn . into ->: " + QString::fromUtf8(projectFile(w, "src/main.c")));
         }},
        {"editor-typed-line-shows-the-added-bar-in-the-gutter-within-a-second",
         committedFiles({{"src/app.py", "x = 1\ny = 2\n"}}),
         {"--project", "{project}", "--script", "editor,openFile:src/app.py,where:editor.text,gitProbe"},
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed src/app.py"); },
         1000,
         [](const Work& w) {
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             if (const int before = addedBarPixels(w, 0); before > 0)
                 return QStringLiteral("the unchanged first line has %1 pixels of the added bar").arg(before);
             // A comment line above the first (no completion opens for it).
             if (const QString failed = pressIntoFocus({"Return", "Up", "numbersign"}); !failed.isEmpty())
                 return failed;
             QElapsedTimer elapsed;
             elapsed.start();
             int drawn = 0;
             while (elapsed.elapsed() < 1000 && (drawn = addedBarPixels(w, 0)) < 20)
                 QThread::msleep(50);
             if (drawn < 20)
                 return QStringLiteral("the typed line showed no added bar within 1 s (%1 pixels)").arg(drawn);
             return unless(addedBarPixels(w, 1) == 0, QStringLiteral("the unchanged second line shows the added bar"));
         }},
        {"editor-diff-toggle-shows-the-counts-and-a-click-returns-to-the-added-line",
         committedFiles({{"notes.txt", "one\ntwo\nthree\nfour\nfive\n"}}),
         {"--project", "{project}", "--script",
          "editor,openFile:notes.txt,where:editor.text,where:diff.added,where:diff.removed,where:diff.line.unstaged.0.1,gitProbe"},
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed notes.txt"); },
         1000,
         [](const Work& w) {
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             // The second line changed and saved: in a repository the toggle shows the file against HEAD.
             if (const QString failed = pressIntoFocus({"Down", "End", "X", "Escape", "ctrl+s"}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return projectFile(w, "notes.txt") == "one\ntwoX\nthree\nfour\nfive\n"; }))
                 return "Ctrl+S did not write the change: " + QString::fromUtf8(projectFile(w, "notes.txt"));
             QThread::msleep(1000);
             if (const QString failed = pressIntoFocus({"ctrl+alt+d"}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownBy(w, "diff.added") == u"+1" && shownBy(w, "diff.removed") == u"−1"; }))
                 return "the diff header reads " + shownBy(w, "diff.added").value_or("nothing") + " " +
                        shownBy(w, "diff.removed").value_or("nothing") + ", not +1 −1";
             // Side by side, the hunk's second row pairs −two with +twoX: the added line is its right half.
             const std::optional<QRect> added = waitForPlace(w, "diff.line.unstaged.0.1");
             if (!added || !shownBy(w, "diff.line.unstaged.0.1").value_or(QString()).contains(u"+ 2 twoX"))
                 return "the diff's second row reads " + shownBy(w, "diff.line.unstaged.0.1").value_or("nothing");
             if (!clickAt(QPoint(added->x() + added->width() * 3 / 4, added->center().y())))
                 return QStringLiteral("the diff shows no added row to click");
             (void)inputHandledIn(w);
             if (const QString failed = pressIntoFocus({"Y", "Escape", "ctrl+s"}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return projectFile(w, "notes.txt") == "one\nYtwoX\nthree\nfour\nfive\n"; }),
                           "the click did not return to the added line: " + QString::fromUtf8(projectFile(w, "notes.txt")));
         }},
        {"editor-closing-a-dirty-tab-asks-and-ctrl-d-discards", projectFiles({{"a.py", "a = 1\n"}, {"b.py", "b = 2\n"}}),
         {"--project", "{project}", "--script", "editor,openFile:b.py,openFile:a.py,where:editor.text,where:editor.tab.a.py,where:qt_msgbox_label"},
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed a.py"); },
         300,
         [](const Work& w) {
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressIntoFocus({"z", "z", "ctrl+w"}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownBy(w, "qt_msgbox_label") == QStringLiteral("「a.py」への変更を保存しますか？"); }))
                 return "closing the dirty tab asked nothing: " + shownBy(w, "qt_msgbox_label").value_or("no question");
             if (const QString failed = pressIntoFocus({"ctrl+d"}); !failed.isEmpty())
                 return failed;
             QThread::msleep(800);
             if (projectFile(w, "a.py") != "a = 1\n")
                 return "Ctrl+D wrote the typed text: " + QString::fromUtf8(projectFile(w, "a.py"));
             // The tab went: the editor shows b.py, where typing now lands.
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressIntoFocus({"w", "ctrl+s"}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return projectFile(w, "b.py") == "wb = 2\n"; }))
                 return "after Ctrl+D the editor does not show b.py: b.py is " + QString::fromUtf8(projectFile(w, "b.py"));
             return unless(projectFile(w, "a.py") == "a = 1\n", "a.py changed after Ctrl+D");
         }},
        {"editor-kill-9-then-relaunch-restores-the-typed-text-dirty-with-the-notice", projectFiles({{"a.py", "a = 1\n"}}),
         {"--project", "{project}", "--script", "editor,openFile:a.py,where:editor.text,where:restoredBand"},
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed a.py"); },
         300,
         [](const Work& w) {
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             if (const QString failed = typeIntoFocus(QStringLiteral("typed ")); !failed.isEmpty())
                 return failed;
             // The backup is written a second after the last key: it is on disk before the kill.
             const auto backedUp = [&] {
                 QDirIterator files(w.root, {QStringLiteral("*.json")}, QDir::Files, QDirIterator::Subdirectories);
                 while (files.hasNext())
                     if (const QString path = files.next(); !path.startsWith(w.project + u'/') &&
                                                            readAll(path).contains("typed a = 1"))
                         return true;
                 return false;
             };
             if (!becomesWithin(10, backedUp))
                 return QStringLiteral("no backup of the typed text was written");
             if (whereIs(w, "restoredBand"))
                 return QStringLiteral("the first run showed the restored notice");
             w.app->signal(SIGKILL);
             if (!w.app->waitFor(5000))
                 return QStringLiteral("kill -9 did not end the application");
             if (projectFile(w, "a.py") != "a = 1\n")
                 return QStringLiteral("the typed text reached the file before the kill");
             if (const QString failed = w.app->start({"--project", "{project}", "--script", "editor,where:editor.text,where:restoredBand"});
                 !failed.isEmpty())
                 return failed;
             if (!becomesWithin(20, [&] { return whereIs(w, "restoredBand").has_value(); }))
                 return QStringLiteral("the relaunch showed no restored notice");
             // The restored tab holds the typed text unsaved: saving writes it.
             if (projectFile(w, "a.py") != "a = 1\n")
                 return QStringLiteral("the relaunch wrote the restored text by itself");
             QThread::msleep(500);
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressIntoFocus({"ctrl+s"}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return projectFile(w, "a.py") == "typed a = 1\n"; }),
                           "the restored tab did not hold the typed text: " + QString::fromUtf8(projectFile(w, "a.py")));
         }},
        {"tree-headers-and-menus-create-in-the-root-copy-its-path-and-make-a-board",
         [](const Work& w) { writeTreeFile(w.project + "/docs/a.md"); },
         treeArguments({"expand:docs", "where:" + treeRow("docs/a.md"), "where:navigator.newFile", "where:navigator.files",
                        "where:navigator.list", "where:新しいフォルダ", "where:パスをコピー", "where:新しいボード",
                        "where:navigator.board.ボード 2", "where:" + treeRow("root.md"), "where:" + treeRow("made")}),
         [](const Work& w) { return unless(whereIs(w, treeRow("docs/a.md")).has_value(), "the tree shows no docs/a.md row"); },
         300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             const auto rightClick = [&](const QString& name, QPoint at) {
                 return unless(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                        QStringLiteral("click"), QStringLiteral("3")}),
                               "xdotool could not right-click " + name);
             };
             // The header's button creates in the root although a file in docs is selected.
             if (const QString failed = clickRow(w, "docs/a.md"); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("navigator.newFile")); !failed.isEmpty())
                 return failed;
             if (const QString failed = typeIntoFocus("root.md"); !failed.isEmpty())
                 return failed;
             xdotool({QStringLiteral("key"), QStringLiteral("Return")});
             if (!becomes([&] { return QFileInfo(w.project + "/root.md").isFile(); }))
                 return QStringLiteral("the header's new-file button made no root.md in the root");
             if (QFileInfo::exists(w.project + "/docs/root.md"))
                 return QStringLiteral("the header's new-file button created in the selected folder");
             // The header's menu: a folder in the root, then its path on the clipboard.
             const std::optional<QRect> header = waitForPlace(w, QStringLiteral("navigator.files"));
             if (!header)
                 return QStringLiteral("no files header on the screen");
             if (const QString failed = rightClick(QStringLiteral("the files header"), header->center()); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("新しいフォルダ")); !failed.isEmpty())
                 return "the files header's menu: " + failed;
             if (const QString failed = typeIntoFocus("made"); !failed.isEmpty())
                 return failed;
             xdotool({QStringLiteral("key"), QStringLiteral("Return")});
             if (!becomes([&] { return QFileInfo(w.project + "/made").isDir(); }))
                 return QStringLiteral("the files header's menu made no folder in the root");
             if (const QString failed = rightClick(QStringLiteral("the files header"), header->center()); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("パスをコピー")); !failed.isEmpty())
                 return "the files header's menu: " + failed;
             const QString root = QFileInfo(w.project).canonicalFilePath();
             if (!becomes([&] {
                     const QString copied = clipboardOf(QStringLiteral("text/plain")).value_or(QString()).trimmed();
                     return copied == root || copied == w.project;
                 }))
                 return "the clipboard holds " + clipboardOf(QStringLiteral("text/plain")).value_or("nothing") + ", not " + root;
             if (clipboardOf(QStringLiteral("text/uri-list")).value_or(QString()).contains(u"file:"))
                 return QStringLiteral("パスをコピー left a file URL on the clipboard");
             // The empty area below the rows: a new board, opened at once.
             const std::optional<QRect> list = waitForPlace(w, QStringLiteral("navigator.list"));
             if (!list)
                 return QStringLiteral("no file list on the screen");
             if (const QString failed = rightClick(QStringLiteral("the empty list"), QPoint(list->center().x(), list->bottom() - 12));
                 !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("新しいボード")); !failed.isEmpty())
                 return "the empty area's menu: " + failed;
             return unless(becomes([&] { return shownBy(w, QStringLiteral("navigator.board.ボード 2")) == u"selected"; }),
                           "the empty area's new board is not listed open: " +
                               shownBy(w, QStringLiteral("navigator.board.ボード 2")).value_or("not listed"));
         }},
        {"comment-pin-opened-keeps-its-whole-count-badge",
         [](const Work& w) {
             boardWithFarThread({{1, {300, 300, 180, 96}, {{"text", "一"}}}}, {560, 320}, QStringLiteral("見直して"))(w);
             QFile file(fixturePath(w));
             if (!file.open(QIODevice::ReadOnly))
                 return;
             QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
             file.close();
             QJsonArray threads = object.value("comments").toArray();
             QJsonObject thread = threads.at(0).toObject();
             QJsonArray messages = thread.value("messages").toArray();
             messages.append(QJsonObject{{"id", "C0000002-0000-4000-8000-000000000000"},
                                         {"author", QJsonObject{{"human", QJsonObject{{"name", "佐藤"}}}}},
                                         {"text", "直しました"},
                                         {"at", "2026-03-14T09:31:00Z"}});
             thread.insert("messages", messages);
             threads.replace(0, thread);
             object.insert("comments", threads);
             if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                 file.write(QJsonDocument(object).toJson());
         },
         chromeArguments({QStringLiteral("commentPin"), QStringLiteral("commentResolve")}), canvasShown, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             const std::optional<QRect> pin = waitForPlace(w, QStringLiteral("commentPin"));
             if (!pin || !clickAt(pin->center()))
                 return QStringLiteral("the thread shows no pin to open");
             if (!waitForPlace(w, QStringLiteral("commentResolve")))
                 return QStringLiteral("the pin opened no card");
             parkPointer(*viewport(w));
             QThread::msleep(600);
             // Opened, the pin grows about its tip; its badge's light face stays inside the ring
             // drawn round it, never cut by the pin's own edge (the dark canvas lies beyond).
             const QRect shown = *whereIs(w, QStringLiteral("commentPin"));
             const QImage image = grabScreen(shown);
             int face = 0, cut = 0;
             for (int y = 0; y < image.height(); ++y)
                 for (int x = image.width() / 2; x < image.width(); ++x) {
                     if (qGray(image.pixel(x, y)) < 180)
                         continue;
                     ++face;
                     cut += y == 0 || x == image.width() - 1;
                 }
             if (face < 20)
                 return QStringLiteral("the opened pin shows no count badge");
             return unless(cut == 0, QStringLiteral("the pin's edge cuts its count badge (%1 light pixels on it)").arg(cut));
         }},
        {"comment-thread-resolved-and-reopened-from-its-card",
         boardWithFarThread({{1, {300, 300, 180, 96}, {{"text", "一"}}}}, {560, 320}, QStringLiteral("見直して")),
         chromeArguments({QStringLiteral("commentPin"), QStringLiteral("commentResolve"), QStringLiteral("commentsTrayButton"),
                          QStringLiteral("commentsTrayShowResolved")}),
         canvasShown, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             const auto thread = [&] { return boardOnDisk(w).value("comments").toArray().at(0).toObject(); };
             const std::optional<QRect> pin = waitForPlace(w, QStringLiteral("commentPin"));
             if (!pin || !clickAt(pin->center()))
                 return QStringLiteral("the thread shows no pin to open");
             const std::optional<QRect> resolve = waitForPlace(w, QStringLiteral("commentResolve"));
             if (!resolve)
                 return QStringLiteral("the pin opened no card with a resolve button");
             QThread::msleep(300);
             clickAt(resolve->center());
             if (!becomes([&] { return thread().contains("resolved"); }))
                 return QStringLiteral("the card's resolve button did not resolve the thread on disk");
             // Resolved, it hides with its card; the tray shows resolved threads again.
             (void)inputHandledIn(w);
             if (const QString failed = clickPlace(w, QStringLiteral("commentsTrayButton")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("commentsTrayShowResolved")); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             // Its pin back, its card's button reopens it.
             const std::optional<QRect> shownAgain = waitForPlace(w, QStringLiteral("commentPin"));
             QThread::msleep(300);
             if (!shownAgain || !clickAt(shownAgain->center()))
                 return QStringLiteral("showing resolved threads brought back no pin");
             const std::optional<QRect> reopen = waitForPlace(w, QStringLiteral("commentResolve"));
             if (!reopen)
                 return QStringLiteral("the resolved thread's card offers no button to reopen it");
             QThread::msleep(300);
             clickAt(reopen->center());
             if (!becomes([&] { return !thread().contains("resolved"); }))
                 return "the card's button did not reopen the thread on disk: " +
                        QString::fromUtf8(QJsonDocument(thread()).toJson(QJsonDocument::Compact));
             if (thread().value("messages").toArray().size() != 1)
                 return QStringLiteral("resolving and reopening changed the thread's messages");
             // Opened again, the thread is still open and its pin shows.
             const qsizetype from = logLineCount(w);
             if (const QString failed = w.app->restart(); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return !lastLineFrom(w, from, QStringLiteral("[where] commentPin ")).isEmpty(); }))
                 return QStringLiteral("after a restart the reopened thread shows no pin");
             return unless(!thread().contains("resolved") && thread().value("messages").toArray().size() == 1,
                           "after a restart the thread reads " +
                               QString::fromUtf8(QJsonDocument(thread()).toJson(QJsonDocument::Compact)));
         }},
        {"agents-question-answered-by-keys-in-its-pins-popover-reaches-the-agents-session",
         agentTurns(R"([
  [{"text": "聞きます。"},
   {"tool": "create_nodes", "id": "t1",
    "input": {"items": [{"kind": "question", "x": 400, "y": 40, "props": {"text": "どちらの色", "options": "赤|青"}}]}}],
  [{"text": "置きました。"}],
  [{"text": "青で進めます。"}]
])"),
         {"--project", "{project}", "--agent-script", "{work}/agent.json", "--script",
          "openPanels,where:canvas,watchViewport,where:composer.input,where:askCommentPin,where:askView,watchSessions"},
         [](const Work& w) { return unless(emptyBoardOnDisk(w) && whereIs(w, "composer.input"), "no composer on screen"); },
         300,
         [](const Work& w) {
             if (const QString failed = sendRequest(w, QStringLiteral("ask me")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("どちらの色")}); }))
                 return QStringLiteral("the scripted reply put no question into the board file");
             if (!becomes([&] { return lastLogLine(w, QStringLiteral("[sessions] ")).contains(QStringLiteral("置きました。")); }))
                 return "the agent's turn did not end: " + lastLogLine(w, QStringLiteral("[sessions] "));
             // The agent's question stands as a pin; a click opens its popover with the keyboard in it.
             const std::optional<QRect> pin = waitForPlace(w, QStringLiteral("askCommentPin"));
             if (!pin || !focusProject(w))
                 return QStringLiteral("the agent's question shows no pin");
             QThread::msleep(600);
             if (!clickAt(pin->center()))
                 return QStringLiteral("could not click the pin");
             if (!waitForPlace(w, QStringLiteral("askView")))
                 return QStringLiteral("the pin opened no popover");
             (void)inputHandledIn(w);
             // Down twice to the second option, Return answers with it.
             if (const QString failed = pressKeys(w, {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
                 !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return boardFileHolds(w, {QStringLiteral("\"answer\": \"青\"")}); }))
                 return "Down, Down and Return in the popover recorded no answer 青: " + boardText(w);
             // The asking session got it as the person's message, and its agent answered.
             const bool delivered = becomes([&] {
                 const QString line = lastLogLine(w, QStringLiteral("[sessions] "));
                 return line.contains(QStringLiteral("問い「どちらの色」への答え：青")) && line.contains(QStringLiteral("青で進めます。"));
             });
             return unless(delivered, "the agent's session did not get the answer: " + lastLogLine(w, QStringLiteral("[sessions] ")));
         }},
        {"html-slides-in-view-at-open-show-their-pictures-without-a-zoom",
         [](const Work& w) {
             // Two HTML slides filled green (a blank slide is white or, in the dark look, dark),
             // the deck opened zoomed out, where the canvas draws slides from their pictures.
             const auto green = [](int n) {
                 return QJsonObject{{"slide", "16:9"},
                                    {"html", QStringLiteral("<div id=\"s%1\" style=\"width:960px;height:540px;"
                                                            "background:rgb(0,160,0)\"></div>").arg(n)}};
             };
             board({{1, {0, 0, 960, 540}, green(1), "frame"}, {2, {1000, 0, 960, 540}, green(2), "frame"}})(w);
             QFile file(fixturePath(w));
             QJsonObject json = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
             file.close();
             json.insert("viewport", QJsonObject{{"offsetX", 40}, {"offsetY", 80}, {"scale", 0.5}});
             if (file.open(QIODevice::WriteOnly))
                 file.write(QJsonDocument(json).toJson());
         },
         canvasArguments + QStringList{"--trace", "slides"}, canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (v.scale != 0.5)
                 return QStringLiteral("the deck did not open at its stored zoom: %1").arg(v.scale);
             const auto green = [&](double x) {
                 const QImage shot = grabScreen(v.rect(x + 40, 40, 880, 460));
                 int count = 0;
                 for (int y = 0; y < shot.height(); y += 3)
                     for (int i = 0; i < shot.width(); i += 3) {
                         const QColor c = shot.pixelColor(i, y);
                         count += c.red() < 30 && std::abs(c.green() - 160) < 30 && c.blue() < 30 ? 1 : 0;
                     }
                 return shot.isNull() ? 0 : count * 9 * 100 / std::max(1, shot.width() * shot.height());
             };
             // Both pictures come after the canvas was first drawn (the web engine loads once the
             // window shows); what shows them then is their coming alone, with no zoom or pan.
             if (!becomesWithin(60, [&] { return logCount(w, QStringLiteral("[trace:slides] slide picture and measure stored")) >= 2; }))
                 return QStringLiteral("the web renderer drew no pictures of the slides");
             return unless(becomes([&] { return green(0) >= 90 && green(1000) >= 90; }),
                           QStringLiteral("the slides in view stayed blank: %1% and %2% green").arg(green(0)).arg(green(1000)));
         }},
        {"slide-plus-button-adds-slide-2-beside-the-selected-slide",
         board({{1, {240, 200, 480, 270}, {{"slide", "16:9"}, {"title", "スライド 1"}, {"surface", true}}, "frame"}}),
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:slide.addNext"},
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (!clickWith(v.at(300, 300)))
                 return QStringLiteral("xdotool could not click the slide");
             const std::optional<QRect> plus = waitForPlace(w, QStringLiteral("slide.addNext"));
             if (!plus)
                 return QStringLiteral("no next-slide button beside the selected slide");
             // 26 points right of the slide, level with its middle.
             if (std::abs(plus->center().x() - v.at(720 + 26, 0).x()) > 3 ||
                 std::abs(plus->center().y() - v.at(0, 335).y()) > 3)
                 return QStringLiteral("the next-slide button is not 26 points right of the slide's middle");
             if (!clickAt(plus->center()))
                 return QStringLiteral("could not click the next-slide button");
             const auto titled = [&] {
                 for (const QJsonValue& node : boardOnDisk(w).value("nodes").toArray()) {
                     const QJsonObject props = node.toObject().value("props").toObject();
                     if (props.value("title").toString() == QStringLiteral("スライド 2") &&
                         props.value("slide").toString() == QStringLiteral("16:9"))
                         return true;
                 }
                 return false;
             };
             return unless(becomes(titled), "the board file holds no slide titled スライド 2");
         },
         {}, {}, false, false, {}, {}, quitByKeys},
        {"slide-text-typed-in-place-is-saved-in-one-step-and-undone",
         board({{1, {240, 200, 480, 270}, {{"slide", "16:9"}, {"title", "スライド 1"}, {"html", "<h1>題</h1>"}}, "frame"}}),
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:slide.liveEditor", "--trace",
          "slides"},
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // A double-click inside the slide opens its text in place.
             xdotool(QStringList{QStringLiteral("mousemove")} + point(v.at(600, 400)) +
                     QStringList{QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
             const std::optional<QRect> editor = waitForPlace(w, QStringLiteral("slide.liveEditor"));
             if (!editor)
                 return QStringLiteral("no live editor over the double-clicked slide");
             if (const QString failed = typeInLiveEditor(w); !failed.isEmpty())
                 return failed;
             const auto html = [&] { return propOnDisk(w, 1, "html").toString(); };
             if (!becomes([&] { return html().contains(QStringLiteral("追記")) && html().contains(QStringLiteral("題")); }))
                 return QStringLiteral("the board file does not hold the typed text: ") + html();
             // Ctrl+Z belongs to the canvas once the editor has closed.
             if (!becomes([&] { return logCount(w, QStringLiteral("[trace:slides] live editor: closed")) > 0; }))
                 return QStringLiteral("the live editor did not close after Escape");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+z")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return html() == QStringLiteral("<h1>題</h1>"); }),
                           QStringLiteral("Ctrl+Z did not bring the slide's text back: ") + html());
         }},
        {"slide-text-typed-in-place-survives-ctrl-q",
         board({{1, {240, 200, 480, 270}, {{"slide", "16:9"}, {"title", "スライド 1"}, {"html", "<h1>題</h1>"}}, "frame"}}),
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:slide.liveEditor", "--trace",
          "slides"},
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             xdotool(QStringList{QStringLiteral("mousemove")} + point(v.at(600, 400)) +
                     QStringList{QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
             if (!waitForPlace(w, QStringLiteral("slide.liveEditor")))
                 return QStringLiteral("no live editor over the double-clicked slide");
             if (!becomes([&] { return logCount(w, QStringLiteral("[trace:slides] live editor: caret placed")) > 0; }))
                 return QStringLiteral("the live editor never placed its caret");
             if (!typeText(QStringLiteral("追記"), 150))
                 return QStringLiteral("xdotool could not type");
             if (!becomes([&] { return logCount(w, QStringLiteral("[trace:slides] live editor: key 記")) > 0; }))
                 return QStringLiteral("the live editor never took the typed keys");
             // The page has shown what was typed; nothing ends the edit before Ctrl+Q.
             return unless(becomes([&] { return logCount(w, QStringLiteral("[trace:slides] live editor: text read")) > 0; }),
                           QStringLiteral("the live editor never read its text back"));
         },
         // Ctrl+Q with the editor still open: the typed text is in the board file.
         [](const Work& w) {
             const QString html = propOnDisk(w, 1, "html").toString();
             return unless(html.contains(QStringLiteral("追記")) && html.contains(QStringLiteral("題")),
                           "the board file lost the text typed before Ctrl+Q: " + html);
         },
         {}, false, false, {}, {}, quitByKeys},
        {"slide-live-editor-shows-the-typed-text-and-the-selection",
         board({{1, {240, 200, 480, 270}, {{"slide", "16:9"}, {"title", "スライド 1"}, {"html", "<h1>題</h1>"}}, "frame"}}),
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:slide.liveEditor", "--trace",
          "slides"},
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             xdotool(QStringList{QStringLiteral("mousemove")} + point(v.at(600, 400)) +
                     QStringList{QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
             const std::optional<QRect> editor = waitForPlace(w, QStringLiteral("slide.liveEditor"));
             if (!editor)
                 return QStringLiteral("no live editor over the double-clicked slide");
             if (!becomes([&] { return logCount(w, QStringLiteral("[trace:slides] live editor: caret placed")) > 0; }))
                 return QStringLiteral("the live editor never placed its caret");
             // What the person sees of the page while typing, on this software-drawn screen: the
             // typed letters, then the selection of Ctrl+A, each a plain change of the picture.
             parkPointer(v);
             QThread::msleep(500);
             const QImage before = grabScreen(*editor);
             if (!typeText(QStringLiteral("WWWWWW"), 80))
                 return QStringLiteral("xdotool could not type");
             if (!becomes([&] { return logCount(w, QStringLiteral("[trace:slides] live editor: key W")) >= 6; }))
                 return QStringLiteral("the live editor never took the typed keys");
             int typed = 0;
             if (!becomes([&] { return (typed = changedPixels(before, grabScreen(*editor))) > 600; }))
                 return QStringLiteral("the typed text does not show in the live editor (%1 pixels changed)").arg(typed);
             const QImage written = grabScreen(*editor);
             xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
             int selected = 0;
             if (!becomes([&] { return (selected = changedPixels(written, grabScreen(*editor))) > 600; }))
                 return QStringLiteral("Ctrl+A shows no selection in the live editor (%1 pixels changed)").arg(selected);
             // The window closed while the editor is open: the edit ends with it, and the
             // application goes on with its home window.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+w")}); !failed.isEmpty())
                 return failed;
             const bool closed = becomes([&] {
                 return visibleWindows(QFileInfo(w.project).fileName()).isEmpty() &&
                        visibleWindows(QStringLiteral("Wexly")).size() == 1;
             });
             if (!w.app->running() || w.app->waitFor(500))
                 return "closing the window during the edit ended the application with " + w.app->ending();
             return unless(closed, QStringLiteral("Ctrl+W during the edit did not leave just the home window"));
         }},
        {"slide-editor-opened-under-a-held-button-lets-the-window-close",
         board({{1, {240, 200, 480, 270}, {{"slide", "16:9"}, {"title", "スライド 1"}, {"html", "<h1>題</h1>"}}, "frame"}}),
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:slide.liveEditor", "--trace",
          "slides"},
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // The double-click's second press stays down while the editor would open, and the
             // button comes up outside the window: a release the window never sees.
             xdotool(QStringList{QStringLiteral("mousemove")} + point(v.at(600, 400)) +
                     QStringList{QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("mousedown"), QStringLiteral("1")});
             QThread::msleep(1500);
             if (!xdotool({QStringLiteral("mousemove"), QStringLiteral("1595"), QStringLiteral("995"), QStringLiteral("mouseup"),
                           QStringLiteral("1")}))
                 return QStringLiteral("xdotool could not release the button");
             if (!waitForPlace(w, QStringLiteral("slide.liveEditor")))
                 return QStringLiteral("no live editor over the double-clicked slide");
             if (const QString failed = typeInLiveEditor(w); !failed.isEmpty())
                 return failed;
             const auto html = [&] { return propOnDisk(w, 1, "html").toString(); };
             return unless(becomes([&] { return html().contains(QStringLiteral("追記")); }),
                           QStringLiteral("the board file does not hold the typed text: ") + html());
         },
         {}, {}, false, false, {},
         // Freed memory zeroed: the platform layer reading a native window that is gone, as the
         // window closes at the end, then crashes every time instead of reading what was left.
         [](const Work&, QProcessEnvironment& environment) {
             const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
             environment.insert(QStringLiteral("ASAN_OPTIONS"), options + (options.isEmpty() ? "" : ":") +
                                                                  QStringLiteral("max_free_fill_size=65536:free_fill_byte=0"));
         }},
        {"slide-notes-typed-in-the-band-save-and-the-deck-label-hides-them",
         board({{1, {200, 120, 560, 520}, {{"deck", true}, {"title", "資料 1"}}, "frame"},
                {2, {240, 200, 480, 270}, {{"slide", "16:9"}, {"title", "スライド 1"}, {"surface", true}}, "frame", 1}}),
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:frameNotesButton"},
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // The band starts 12 points under the slide.
             if (!clickWith(v.at(300, 200 + 270 + 30)))
                 return QStringLiteral("xdotool could not click the notes band");
             (void)inputHandledIn(w);
             if (!typeText(QStringLiteral("memo"), 80))
                 return QStringLiteral("xdotool could not type");
             const auto notes = [&] { return propOnDisk(w, 2, "notes").toString(); };
             if (!becomes([&] { return notes() == QStringLiteral("memo"); }))
                 return QStringLiteral("the notes were not saved after the pause: ") + notes();
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             const std::optional<QRect> toggle = waitForPlace(w, QStringLiteral("frameNotesButton"));
             if (!toggle || !clickAt(toggle->center()))
                 return QStringLiteral("could not click the deck's notes button");
             if (!becomes([&] { return propOnDisk(w, 1, "hidesNotes").toBool(); }))
                 return QStringLiteral("the deck's notes button did not hide the notes in the board file");
             (void)inputHandledIn(w);
             if (!clickAt(toggle->center()))
                 return QStringLiteral("could not click the deck's notes button again");
             return unless(becomes([&] { return propOnDisk(w, 1, "hidesNotes").isUndefined(); }),
                           "the deck's notes button did not show the notes again");
         }},
        {"slide-element-resized-by-its-handle-then-deleted",
         board({{1,
                 {240, 200, 480, 270},
                 {{"slide", "16:9"},
                  {"title", "スライド 1"},
                  {"html", "<h1>題</h1><div style=\"position:absolute;left:100px;top:300px;width:400px;height:100px;"
                           "background:#0a0\">消す</div>"}},
                 "frame"}}),
         canvasArguments + QStringList{"--trace", "slides"}, canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // The slide is drawn at half its design size: the box lies at board (290, 350) 200 × 50.
             if (!clickWith(v.at(600, 260)))
                 return QStringLiteral("xdotool could not select the slide");
             // Its elements are found from the web engine's measure, which comes with its picture.
             if (!becomesWithin(60, [&] { return logCount(w, QStringLiteral("[trace:slides] slide picture and measure stored")) > 0; }))
                 return QStringLiteral("the slide's picture and measure never came");
             (void)inputHandledIn(w);
             if (!clickWith(v.at(390, 375)))
                 return QStringLiteral("xdotool could not click the element");
             const int measures = logCount(w, QStringLiteral("[trace:slides] slide picture and measure stored"));
             // Its right edge carried 50 points: 100 design units wider.
             if (!pressAndCarry(v.at(489, 375), v.at(539, 375)) || !releaseButton())
                 return QStringLiteral("xdotool could not drag the element's handle");
             const auto html = [&] { return propOnDisk(w, 1, "html").toString(); };
             if (!becomes([&] { return html().contains(QStringLiteral("width: 500px")); }))
                 return QStringLiteral("the handle drag did not set a 500 px width: ") + html();
             // The element is found again in the wider slide's new measure.
             if (!becomesWithin(60, [&] { return logCount(w, QStringLiteral("[trace:slides] slide picture and measure stored")) > measures; }))
                 return QStringLiteral("the resized slide was never measured again");
             if (!clickWith(v.at(340, 375)))
                 return QStringLiteral("xdotool could not click the element again");
             if (const QString failed = pressKeys(w, {QStringLiteral("Delete")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return !html().contains(QStringLiteral("消す")) && html().contains(QStringLiteral("題")); }),
                           QStringLiteral("Delete did not remove the element: ") + html());
         }},
        {"slide-edited-in-place-refuses-an-outside-agents-update",
         [](const Work& w) {
             board({{1, {240, 200, 480, 270}, {{"slide", "16:9"}, {"title", "スライド 1"}, {"html", "<h1>題</h1>"}}, "frame"}})(w);
             allowOutsideTerminals(w, casePort() = freeServerPort());
         },
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:slide.liveEditor"},
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!casePort() || !listensOn(casePort()))
                 return QStringLiteral("the board's server does not listen on the stored port");
             const auto token = outputOf(QStringLiteral("secret-tool"),
                                         {QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("com.wexly.WexlyBoards"),
                                          QStringLiteral("user"), QStringLiteral("mcp-external-") + w.project});
             if (!token || token->trimmed().isEmpty())
                 return QStringLiteral("secret-tool finds no outside token for the project");
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             xdotool(QStringList{QStringLiteral("mousemove")} + point(v.at(600, 400)) +
                     QStringList{QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
             if (!waitForPlace(w, QStringLiteral("slide.liveEditor")))
                 return QStringLiteral("no live editor over the double-clicked slide");
             QThread::msleep(800);
             const QJsonObject report = mcpClient({{QStringLiteral("url"), QStringLiteral("http://127.0.0.1:%1/mcp").arg(casePort())},
                                                   {QStringLiteral("token"), token->trimmed()},
                                                   {QStringLiteral("steps"), QStringLiteral("update")},
                                                   {QStringLiteral("id"), nodeID(1)},
                                                   {QStringLiteral("confirm"), true},
                                                   {QStringLiteral("props"), QJsonObject{{"html", "<h1>外</h1>"}}}});
             const QJsonObject updated = report.value(QStringLiteral("updated")).toObject();
             const QString said = updated.value(QStringLiteral("text")).toString();
             const QString expected = QStringLiteral("人がこのスライドを直している。直し終わってから変える: ") + nodeID(1).left(8);
             if (!updated.value(QStringLiteral("isError")).toBool() || !said.contains(expected))
                 return "the outside update was not refused with the lock's message: " +
                        QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Compact));
             if (propOnDisk(w, 1, "html").toString() != QStringLiteral("<h1>題</h1>"))
                 return QStringLiteral("the refused update reached the board file");
             return pressKeys(w, {QStringLiteral("Escape")});
         },
         {}, {}, false, true},
        {"editor-resting-on-a-typescript-symbol-shows-its-hover-and-moving-off-hides-it",
         // One long name, so the middle of the first line lies on it whatever the font's width.
         projectFiles({{"hover.ts", "const " + QByteArray(160, 'q') + " = 42;\n"}}), featureArguments("hover.ts"),
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed hover.ts"); }, 300,
         [](const Work& w) {
             if (const QString failed = serverReady(w, QStringLiteral("typescript")); !failed.isEmpty())
                 return failed;
             const QRect text = *whereIs(w, QStringLiteral("editor.text"));
             const QPoint symbol(text.x() + text.width() / 2, text.y() + 12);
             const QPoint blank(text.x() + text.width() / 2, text.bottom() - 40);
             // The bubble opens below the first line.
             const QRect band = editorBand(w, 30, 160);
             if (!moveTo(blank))
                 return QStringLiteral("xdotool could not move the pointer");
             QThread::msleep(1500);
             const QImage before = grabScreen(band);
             // A server still loading its project can answer the first rest with nothing, as a
             // person then sees; they rest on the name again.
             bool shown = false;
             for (int rest = 0; rest < 3 && !shown; ++rest) {
                 if (rest > 0 && (!moveTo(blank) || !bandSettlesBack(band, before)))
                     return QStringLiteral("xdotool could not move the pointer off the name");
                 if (!moveTo(symbol))
                     return QStringLiteral("xdotool could not move the pointer");
                 shown = bandChanges(band, before);
             }
             if (!shown)
                 return QStringLiteral("resting on the constant's name showed no hover below its line");
             if (!moveTo(blank))
                 return QStringLiteral("xdotool could not move the pointer");
             return unless(bandSettlesBack(band, before), "the hover stayed after the pointer moved off the name");
         }},
        {"editor-typed-call-shows-its-signature-and-a-comma-moves-the-bold",
         projectFiles({{"call.ts", "function f(first: number, second: string): void {}\n\n\n\n\n"}}), featureArguments("call.ts"),
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed call.ts"); }, 300,
         [](const Work& w) {
             if (const QString failed = serverReady(w, QStringLiteral("typescript")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+End")}); !failed.isEmpty())
                 return failed;
             // The call is typed on the sixth line: the bubble sits above it, over the empty lines
             // (lines of 25 pixels; the band leaves out the first and the sixth).
             const QRect band = editorBand(w, 30, 90);
             const QImage before = grabScreen(band);
             if (const QString failed = pressKeys(w, {QStringLiteral("f"), QStringLiteral("parenleft")}); !failed.isEmpty())
                 return failed;
             if (!bandChanges(band, before))
                 return QStringLiteral("typing f( showed no signature above the line");
             const QImage first = bandAtRest(band);
             if (const QString failed = pressKeys(w, {QStringLiteral("1"), QStringLiteral("comma")}); !failed.isEmpty())
                 return failed;
             // The bold moves to the second parameter: the bubble's letters change, the bubble stays.
             if (!becomes([&] {
                     const QImage now = grabScreen(band);
                     return changedPixels(first, now) >= 10 && changedPixels(before, now) >= 400;
                 }))
                 return QStringLiteral("the comma did not move the bold to the second parameter");
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape"), QStringLiteral("ctrl+s")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return projectFile(w, "call.ts").contains("\n\n\n\n\nf(1,"); }),
                           "the typed call is not in the file: " + QString::fromUtf8(projectFile(w, "call.ts")));
         }},
        {"editor-typing-in-an-opening-tag-name-renames-the-closing-one", projectFiles({{"tags.html", "<div></div>\n"}}),
         featureArguments("tags.html"),
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed tags.html"); }, 300,
         [](const Work& w) {
             if (const QString failed = serverReady(w, QStringLiteral("html-language-server")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             // The caret after "<div"; the linked ranges come a moment after it rests there.
             if (const QString failed = pressKeys(w, {"Right", "Right", "Right", "Right"}); !failed.isEmpty())
                 return failed;
             QThread::msleep(800);
             if (const QString failed = pressKeys(w, {"x", "y", "ctrl+s"}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return projectFile(w, "tags.html") == "<divxy></divxy>\n"; }),
                           "the closing tag did not follow the typed name: " + QString::fromUtf8(projectFile(w, "tags.html")));
         }},
        {"editor-ctrl-period-opens-the-fixes-and-return-applies-the-first",
         cProject("int value = 1;\nint main(void)\n{\n    return valeu;\n}\n"), featureArguments("src/main.c"),
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed src/main.c"); }, 300,
         [](const Work& w) {
             if (const QString failed = serverReady(w, QStringLiteral("clangd")); !failed.isEmpty())
                 return failed;
             if (!becomesWithin(30, [&] { return shownBy(w, "languageStatusErrors") == QStringLiteral("1"); }))
                 return QStringLiteral("clangd never reported the misspelt name");
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             // Into "valeu" on the fourth line.
             if (const QString failed = pressKeys(w, {"Down", "Down", "Down", "End", "Left", "Left"}); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+period")}); !failed.isEmpty())
                 return failed;
             QThread::msleep(2000);
             if (const QString failed = pressKeys(w, {QStringLiteral("Return"), QStringLiteral("ctrl+s")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] {
                               return projectFile(w, "src/main.c") == "int value = 1;\nint main(void)\n{\n    return value;\n}\n";
                           }),
                           "Return in the fix menu did not apply clangd's fix: " + QString::fromUtf8(projectFile(w, "src/main.c")));
         }},
        {"completion-typed-prefix-shows-the-list-and-return-or-tab-accepts",
         projectFiles({{"words.ts", "\nconst alphaBetaGamma = 1;\nconst alphaDelta = 2;\n"}}), featureArguments("words.ts"),
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed words.ts"); }, 300,
         [](const Work& w) {
             if (const QString failed = serverReady(w, QStringLiteral("typescript")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             // Typed on the empty first line: the list opens below it, over the lines that do not change.
             const QRect band = editorBand(w, 34, 200);
             const QImage before = grabScreen(band);
             if (const QString failed = pressKeys(w, typing(QStringLiteral("alphaB"))); !failed.isEmpty())
                 return failed;
             if (!bandChanges(band, before))
                 return QStringLiteral("typing alphaB showed no completion list below the line");
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             if (!bandSettlesBack(band, before))
                 return QStringLiteral("the list stayed open after Return accepted its row");
             // A space, then a second prefix taken with Tab.
             if (const QString failed = pressKeys(w, QStringList{QStringLiteral("space")} + typing(QStringLiteral("alphaD"))); !failed.isEmpty())
                 return failed;
             if (!bandChanges(band, before))
                 return QStringLiteral("typing alphaD showed no completion list");
             if (const QString failed = pressKeys(w, {QStringLiteral("Tab"), QStringLiteral("ctrl+s")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] {
                               return projectFile(w, "words.ts") ==
                                      "alphaBetaGamma alphaDelta\nconst alphaBetaGamma = 1;\nconst alphaDelta = 2;\n";
                           }),
                           "Return and Tab did not insert the listed names: " + QString::fromUtf8(projectFile(w, "words.ts")));
         }},
        {"completion-escape-closes-the-list-and-the-next-return-is-the-editors",
         projectFiles({{"escape.ts", "\nconst alphaBetaGamma = 1;\n"}}), featureArguments("escape.ts"),
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed escape.ts"); }, 300,
         [](const Work& w) {
             if (const QString failed = serverReady(w, QStringLiteral("typescript")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             const QRect band = editorBand(w, 34, 200);
             const QImage before = grabScreen(band);
             if (const QString failed = pressKeys(w, typing(QStringLiteral("alph"))); !failed.isEmpty())
                 return failed;
             if (!bandChanges(band, before))
                 return QStringLiteral("typing alph showed no completion list below the line");
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             // The list is gone but the lines below moved down by none: the band is as before.
             if (!bandSettlesBack(band, before))
                 return QStringLiteral("Escape did not close the completion list");
             if (const QString failed = pressKeys(w, {QStringLiteral("Return"), QStringLiteral("z"), QStringLiteral("ctrl+s")});
                 !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return projectFile(w, "escape.ts") == "alph\nz\nconst alphaBetaGamma = 1;\n"; }),
                           "Return after Escape did not start a new line: " + QString::fromUtf8(projectFile(w, "escape.ts")));
         }},
        {"present-button-shows-the-deck-and-escape-ends-it",
         showDeck(1),
         {"--project", "{project}", "--window-frame", "40,30,1200,800", "--script",
          "closePanels,where:canvas,watchViewport,where:board.present,where:projectWindowView,where:presenter.counter,"
          "where:presentationNotes.text"},
         [](const Work& w) { return unless(viewport(w) && whereIs(w, "board.present"), "no canvas or present button"); },
         300,
         [](const Work& w) {
             const std::optional<QRect> before = whereIs(w, QStringLiteral("projectWindowView"));
             const QString viewportBefore = lastLogLine(w, QStringLiteral("[viewport] ")).section("] ", 1);
             const std::optional<QRect> present = waitForPlace(w, QStringLiteral("board.present"));
             if (!before || !present || !clickAt(present->center()))
                 return QStringLiteral("no present button to click");
             // Full screen on the one screen, with the presenter's window open.
             // The whole screen under the window's menu bar.
             const auto fullScreen = [&] {
                 const QRect r = whereIs(w, QStringLiteral("projectWindowView")).value_or(QRect());
                 return r.x() == 0 && r.width() == 1600 && r.y() < 40 && r.y() + r.height() == 1000;
             };
             if (!becomes(fullScreen))
                 return "the project window did not go full screen: " +
                        text(QRectF(whereIs(w, QStringLiteral("projectWindowView")).value_or(QRect())));
             if (!becomes([&] { return !visibleWindows(QStringLiteral("発表者の画面")).isEmpty(); }))
                 return QStringLiteral("no window titled 発表者の画面 opened");
             if (!becomes([&] { return shownBy(w, QStringLiteral("presenter.counter")) == QStringLiteral("1 / 5"); }))
                 return "the presenter's counter does not read 1 / 5: " +
                        shownBy(w, QStringLiteral("presenter.counter")).value_or(QString());
             // Black around the fitted slide, the slide's own red inside: 16:9 on the wider
             // canvas leaves black bands above and below.
             const auto reddish = [](const QColor& c) { return c.red() > 150 && c.green() < 60 && c.blue() < 60; };
             const QRect canvas = whereIs(w, QStringLiteral("canvas")).value_or(QRect());
             const QPoint above(canvas.center().x(), canvas.top() + 8), inside = canvas.center();
             if (!becomes([&] { return screenPixel(above) == Qt::black && reddish(screenPixel(inside)); }))
                 return QStringLiteral("the show is not black around a red first slide (%1 above, %2 inside)")
                     .arg(screenPixel(above).name(), screenPixel(inside).name());
             // Right, Right; then 4 and Return; then N.
             if (const QString failed = pressKeys(w, {QStringLiteral("Right"), QStringLiteral("Right")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownBy(w, QStringLiteral("presenter.counter")) == QStringLiteral("3 / 5"); }))
                 return "Right, Right did not reach 3 / 5: " + shownBy(w, QStringLiteral("presenter.counter")).value_or(QString());
             if (const QString failed = pressKeys(w, {QStringLiteral("4"), QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownBy(w, QStringLiteral("presenter.counter")) == QStringLiteral("4 / 5"); }))
                 return "4 and Return did not reach 4 / 5: " + shownBy(w, QStringLiteral("presenter.counter")).value_or(QString());
             if (const QString failed = pressKeys(w, {QStringLiteral("n")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return shownBy(w, QStringLiteral("presentationNotes.text")) == QStringLiteral("4 枚目のカンペ"); }))
                 return "N showed no overlay with the fourth slide's notes: " +
                        shownBy(w, QStringLiteral("presentationNotes.text")).value_or(QString());
             // Escape: the window, its viewport and the presenter are as before.
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return visibleWindows(QStringLiteral("発表者の画面")).isEmpty(); }))
                 return QStringLiteral("the presenter's window stayed open after Escape");
             if (!becomes([&] { return whereIs(w, QStringLiteral("projectWindowView")) == before; }))
                 return "the project window did not get its frame back: " +
                        text(QRectF(whereIs(w, QStringLiteral("projectWindowView")).value_or(QRect())));
             return unless(becomes([&] {
                               return lastLogLine(w, QStringLiteral("[viewport] ")).section("] ", 1) == viewportBefore;
                           }),
                           "the board's viewport is not back: " + lastLogLine(w, QStringLiteral("[viewport] ")) +
                               " instead of " + viewportBefore);
         }},
        {"windowed-show-docks-the-presenter-and-closing-it-ends-the-show", showDeck(2),
         {"--project", "{project}", "--window-frame", "40,30,900,700", "--script",
          "closePanels,where:canvas,watchViewport,where:board.present,where:ウィンドウで発表（画面共有用）,where:資料,"
          "where:projectWindowView,where:presenterView,where:presenter.counter"},
         [](const Work& w) { return unless(viewport(w) && whereIs(w, "board.present"), "no canvas or present button"); },
         300,
         [](const Work& w) {
             const std::optional<QRect> before = whereIs(w, QStringLiteral("projectWindowView"));
             const std::optional<QRect> present = waitForPlace(w, QStringLiteral("board.present"));
             if (!before || !present || !clickAt(present->center()))
                 return QStringLiteral("no present button to click");
             const std::optional<QRect> windowed = waitForPlace(w, QStringLiteral("ウィンドウで発表（画面共有用）"));
             if (!windowed || !clickAt(windowed->center()))
                 return QStringLiteral("the present menu offers no windowed show");
             const std::optional<QRect> deck = waitForPlace(w, QStringLiteral("資料"));
             if (!deck || !clickAt(deck->center()))
                 return QStringLiteral("the windowed show's menu names no deck 資料");
             if (!becomes([&] { return shownBy(w, QStringLiteral("presenter.counter")) == QStringLiteral("1 / 5"); }))
                 return QStringLiteral("no presenter's window counting 1 / 5");
             // 520 wide, at the window's right edge; the window keeps its frame.
             const auto docked = [&] {
                 const QRect p = whereIs(w, QStringLiteral("presenterView")).value_or(QRect());
                 return p.x() == before->x() + before->width() && p.width() == 520;
             };
             if (!becomes(docked))
                 return "the presenter's window is not docked right of the window: " +
                        text(QRectF(whereIs(w, QStringLiteral("presenterView")).value_or(QRect())));
             if (whereIs(w, QStringLiteral("projectWindowView")) != before)
                 return QStringLiteral("the windowed show moved or resized the project window");
             const QStringList presenters = visibleWindows(QStringLiteral("発表者の画面"));
             if (presenters.isEmpty() || !closeWindow(presenters.first().trimmed()))
                 return QStringLiteral("could not ask the presenter's window to close");
             if (!becomes([&] { return visibleWindows(QStringLiteral("発表者の画面")).isEmpty(); }))
                 return QStringLiteral("the presenter's window did not close");
             // The show is over: the board's keys are the board's again (Right pans nothing, Escape
             // does nothing), and the mask is gone: the slide's outline area is no longer black.
             const QRect canvas = whereIs(w, QStringLiteral("canvas")).value_or(QRect());
             const QPoint corner(canvas.left() + 4, canvas.bottom() - 4);
             return unless(becomes([&] { return screenPixel(corner) != Qt::black; }),
                           "the canvas stayed black after the presenter's window closed");
         }},
        {"show-with-a-slide-or-the-deck-selected-ends-as-ctrl-w-closes-its-window", showDeck(1),
         {"--project", "{project}", "--window-frame", "40,30,1200,800", "--script",
          "closePanels,where:canvas,watchViewport,where:board.present,where:presenter.counter"},
         [](const Work& w) { return unless(viewport(w) && whereIs(w, "board.present"), "no canvas or present button"); },
         300,
         [](const Work& w) {
             // The show's end puts the selection back, which the window's views follow: closing the
             // window must end it before they go.
             struct Pick {
                 const char* what;
                 QPointF at; // a board point of the first slide, or of the deck beside its slides
             };
             const Pick picks[] = {{"a slide", {500, 350}}, {"the deck", {500, 660}}};
             for (const Pick& pick : picks) {
                 const std::optional<View> v = viewport(w);
                 if (!v || !clickAt(v->at(pick.at.x(), pick.at.y())))
                     return QStringLiteral("could not click %1").arg(QLatin1String(pick.what));
                 (void)inputHandledIn(w);
                 const std::optional<QRect> present = waitForPlace(w, QStringLiteral("board.present"));
                 if (!present || !clickAt(present->center()))
                     return QStringLiteral("no present button to click");
                 if (!becomes([&] { return shownBy(w, QStringLiteral("presenter.counter")) == QStringLiteral("1 / 5"); }))
                     return QStringLiteral("no show began with %1 selected").arg(QLatin1String(pick.what));
                 if (const QString failed = pressKeys(w, {QStringLiteral("Right")}); !failed.isEmpty())
                     return failed;
                 if (!becomes([&] { return shownBy(w, QStringLiteral("presenter.counter")) == QStringLiteral("2 / 5"); }))
                     return QStringLiteral("Right did not reach 2 / 5");
                 if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+w")}); !failed.isEmpty())
                     return failed;
                 const bool homeAlone = becomes([&] {
                     return visibleWindows(QFileInfo(w.project).fileName()).isEmpty() &&
                            visibleWindows(QStringLiteral("発表者の画面")).isEmpty() &&
                            visibleWindows(QStringLiteral("Wexly")).size() == 1;
                 });
                 if (!w.app->running() || w.app->waitFor(500))
                     return QStringLiteral("closing the window during a show with %1 selected ended the application with %2")
                         .arg(QLatin1String(pick.what), w.app->ending());
                 if (!homeAlone)
                     return QStringLiteral("Ctrl+W during the show did not leave just the home window");
                 const int shown = logCount(w, QStringLiteral("[where] board.present "));
                 if (const QString failed = w.app->restart(); !failed.isEmpty())
                     return failed;
                 if (!becomesWithin(30, [&] { return logCount(w, QStringLiteral("[where] board.present ")) > shown && viewport(w); }))
                     return QStringLiteral("the project did not open again");
             }
             return QString();
         }},
        {"settings-window-keeps-its-keys-during-a-show", showDeck(1),
         {"--project", "{project}", "--window-frame", "40,30,1200,800", "--script",
          "closePanels,where:canvas,watchViewport,where:board.present,where:presenter.counter,where:settings.search"},
         [](const Work& w) { return unless(viewport(w) && whereIs(w, "board.present"), "no canvas or present button"); },
         300,
         [](const Work& w) {
             const std::optional<QRect> present = waitForPlace(w, QStringLiteral("board.present"));
             if (!present || !clickAt(present->center()))
                 return QStringLiteral("no present button to click");
             if (!becomes([&] { return shownBy(w, QStringLiteral("presenter.counter")) == QStringLiteral("1 / 5"); }))
                 return QStringLiteral("no show counting 1 / 5");
             // The show's window has the whole screen (and so the keys) before the settings
             // window comes over it: the show must not take them back from it.
             const QRect screen = QGuiApplication::primaryScreen()->geometry();
             if (!becomes([&] { return whereIs(w, QStringLiteral("canvas")) == screen; }))
                 return QStringLiteral("the show never took the whole screen");
             (void)inputHandledIn(w);
             // Ctrl shortcuts reach the menus during a show.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+comma")}); !failed.isEmpty())
                 return failed;
             if (!becomes([] { return !visibleWindows(QStringLiteral("設定")).isEmpty(); }))
                 return QStringLiteral("Ctrl+, opened no settings window during the show");
             const QString settings = visibleWindows(QStringLiteral("設定")).first().trimmed();
             runs(QStringLiteral("xdotool"), {QStringLiteral("windowraise"), settings});
             const std::optional<QRect> search = waitForPlace(w, QStringLiteral("settings.search"));
             if (!search || !clickAt(search->center()))
                 return QStringLiteral("no search field in the settings window");
             // Letters, a digit, Space and Right: all of them the show would take in its own windows.
             if (!runs(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("font 2")}) ||
                 !runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Left"), QStringLiteral("n")}))
                 return QStringLiteral("xdotool could not type into the settings window");
             if (!becomes([&] { return shownBy(w, QStringLiteral("settings.search")) == QStringLiteral("font n2"); }))
                 return "the settings search did not get the keys: " +
                        shownBy(w, QStringLiteral("settings.search")).value_or(QString());
             return unless(shownBy(w, QStringLiteral("presenter.counter")) == QStringLiteral("1 / 5"),
                           "keys typed into the settings window moved the show");
         }},
        {"deck-export-sheet-writes-the-slides-as-pdf-pages-with-their-text",
         board({{1, {100, 100, 700, 400}, {{"deck", true}, {"title", "四半期の資料"}}, "frame"},
                {2, {140, 160, 480, 270}, {{"slide", "16:9"}}, "frame", 1},
                {21, {180, 200, 200, 100}, {{"text", "売上の見通し"}}, "note", 2}}),
         {"--project", "{project}", "--script",
          "closePanels,where:canvas,watchViewport,where:exportDeck,where:export.run,where:export.saved,where:export.file"},
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             const QString path = w.root + QStringLiteral("/deck.pdf");
             if (const QString failed = exportDeckThroughSheet(w, v.at(720, 460), path); !failed.isEmpty())
                 return failed;
             // The sheet names the file once its line is logged after the save.
             if (!becomes([&] { return shownBy(w, QStringLiteral("export.file")) == QStringLiteral("deck.pdf"); }))
                 return "the sheet names another file: " + shownBy(w, QStringLiteral("export.file")).value_or(QString());
             const QString info = outputOf(QStringLiteral("pdfinfo"), {path}).value_or(QString());
             if (!info.contains(QStringLiteral("Pages:           1")) || !info.contains(QStringLiteral("480 x 270 pts")))
                 return "the PDF is not one page of the slide's size: " + info;
             // Qt's writer names some kanji by their compatibility radicals; the compatible form reads them back.
             const QString text = outputOf(QStringLiteral("pdftotext"), {path, QStringLiteral("-")})
                                      .value_or(QString())
                                      .normalized(QString::NormalizationForm_KC);
             return unless(text.contains(QStringLiteral("売上の見通し")), "the PDF's text lacks the note's words: " + text);
         }},
        {"board-files-a-copied-deck-pasted-into-a-tree-folder-becomes-its-pdf",
         [](const Work& w) {
             board({{1, {100, 100, 700, 400}, {{"deck", true}}, "frame"},
                    {2, {140, 160, 480, 270}, {{"slide", "16:9"}}, "frame", 1},
                    {21, {180, 200, 200, 100}, {{"text", "売上の見通し"}}, "note", 2}})(w);
             QDir().mkpath(w.project + "/docs");
         },
         treeArguments({"where:canvas", "watchViewport", "where:" + treeRow("docs")}),
         [](const Work& w) {
             return unless(viewport(w).has_value() && whereIs(w, treeRow("docs")).has_value(), "no canvas or docs row");
         },
         300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // The deck's own area beside its slide selects the deck; Ctrl+C copies it.
             if (!clickWith(v.at(720, 460)))
                 return QStringLiteral("xdotool could not click the deck");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+c")}); !failed.isEmpty())
                 return failed;
             if (!becomes([] { return clipboardOf(QStringLiteral("io.wexly.Wexly.nodes")).has_value(); }))
                 return QStringLiteral("the clipboard holds no board items");
             if (const QString failed = clickRow(w, "docs"); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+v")}); !failed.isEmpty())
                 return failed;
             const QString path = w.project + QStringLiteral("/docs/資料.pdf");
             if (!becomesWithin(30, [&] { return outputOf(QStringLiteral("pdfinfo"), {path}).value_or(QString()).contains(QStringLiteral("Pages:")); }))
                 return "docs holds no 資料.pdf: " + QDir(w.project + "/docs").entryList(QDir::Files).join(u',');
             const QString info = outputOf(QStringLiteral("pdfinfo"), {path}).value_or(QString());
             if (!info.contains(QStringLiteral("Pages:           1")) || !info.contains(QStringLiteral("480 x 270 pts")))
                 return "the PDF is not the deck's one slide: " + info;
             const QString text = outputOf(QStringLiteral("pdftotext"), {path, QStringLiteral("-")})
                                      .value_or(QString())
                                      .normalized(QString::NormalizationForm_KC);
             return unless(text.contains(QStringLiteral("売上の見通し")), "the PDF's text lacks the note's words: " + text);
         }},
        {"board-files-a-table-and-a-note-dragged-onto-a-tree-folder-become-csv-and-markdown",
         [](const Work& w) {
             // Right of the open navigator, which floats over the canvas's left side.
             board({{1, {500, 100, 240, 120}, {{"title", "表"}, {"cells", QJsonArray{QJsonArray{"月", "売上"}, QJsonArray{"1月", "10"}}}}, "table"},
                    {2, {500, 300, 160, 120}, {{"text", "次回の議題"}}, "note"}})(w);
             QDir().mkpath(w.project + "/docs");
         },
         treeArguments({"where:canvas", "watchViewport", "where:" + treeRow("docs"), "where:" + treeRow("docs/次回の議題.md")}),
         [](const Work& w) {
             return unless(viewport(w).has_value() && whereIs(w, treeRow("docs")).has_value(), "no canvas or docs row");
         },
         300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // A marquee from the bare board around both, then the note carried onto docs.
             if (!pressAndCarry(v.at(460, 60), v.at(760, 460)) || !releaseButton())
                 return QStringLiteral("xdotool could not draw the marquee");
             const std::optional<QRect> docs = waitForPlace(w, treeRow("docs"));
             if (!docs)
                 return QStringLiteral("no docs row on the screen");
             // Ctrl, taken once the drag is under way, arms the drop onto the folder.
             if (!pressAndCarry(v.at(580, 360), v.at(420, 360)) || !xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")}))
                 return QStringLiteral("xdotool could not drag the items");
             for (int i = 1; i <= 12; ++i)
                 moveTo(v.at(420, 360) + (docs->center() - v.at(420, 360)) * i / 12);
             QThread::msleep(300);
             if (!releaseButton({QStringLiteral("ctrl")}))
                 return QStringLiteral("xdotool could not drop the items");
             const QString csv = w.project + QStringLiteral("/docs/表.csv");
             if (!becomes([&] { return QFile::exists(csv) && QFile::exists(w.project + "/docs/次回の議題.md"); }))
                 return "docs holds " + QDir(w.project + "/docs").entryList(QDir::Files).join(u',');
             if (readAll(csv) != QByteArray("\xEF\xBB\xBF月,売上\r\n1月,10\r\n"))
                 return "the CSV holds " + QString::fromUtf8(readAll(csv));
             return unless(becomes([&] { return rowShows(w, "docs/次回の議題.md", "selected"); }),
                           "the first written file is not selected: " + shownBy(w, treeRow("docs/次回の議題.md")).value_or("nothing"));
         }},
        {"file-picker-over-the-start-panel-and-the-palette-find-a-file-past-the-first-thousands",
         [](const Work& w) {
             // More files than a bounded walk reaches before the one looked for, last in the tree.
             for (int i = 0; i < 8100; ++i)
                 writeTreeFile(w.project + QStringLiteral("/a/f%1.txt").arg(i, 4, 10, QLatin1Char('0')));
             writeTreeFile(w.project + "/zz/needle-report.md", "needle\n");
         },
         {"--project", "{project}", "--script",
          "closePanels,where:canvas,watchViewport,watchOrigin,where:filePicker.search,where:filePicker.row.zz/needle-report.md,"
          "where:editor.tab.zz/needle-report.md"},
         [](const Work& w) { return unless(lastLogLine(w, "[origin] ").contains("shown=true"), "the start panel never showed"); },
         300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // The picker opened over the start panel takes the keys typed next and the click on its row.
             if (const QString failed = paletteRun(w, QStringLiteral("道具：ファイル")); !failed.isEmpty())
                 return failed;
             if (!waitForPlace(w, QStringLiteral("filePicker.search")))
                 return QStringLiteral("「道具：ファイル」 opened no file picker");
             if (const QString failed = typeIntoFocus(QStringLiteral("needle")); !failed.isEmpty())
                 return failed;
             const std::optional<QRect> row = waitForPlace(w, QStringLiteral("filePicker.row.zz/needle-report.md"));
             if (!row)
                 return "the picker found no zz/needle-report.md; the start panel says " + lastLogLine(w, "[origin] ");
             if (!clickWith(row->center()))
                 return QStringLiteral("xdotool could not click the row");
             if (!becomes([&] { return lastLogLine(w, "filePicker.search").contains("[gone] filePicker.search"); }))
                 return "a click on the picker's row did not take it: the start panel says " + lastLogLine(w, "[origin] ");
             if (!xdotool({QStringLiteral("key"), QStringLiteral("Escape")}))
                 return QStringLiteral("xdotool could not press Escape");
             // The palette finds it too, and opens it.
             if (const QString failed = paletteRun(w, QStringLiteral("needle-report")); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return whereIs(w, QStringLiteral("editor.tab.zz/needle-report.md")).has_value(); }),
                           QStringLiteral("the palette did not open zz/needle-report.md"));
         }},
        {"file-palette-picks-two-files-and-places-them-as-two-cards",
         [](const Work& w) {
             board({{1, {900, 600, 160, 120}, {{"text", "ここ"}}, "note"}})(w);
             writeTreeFile(w.project + "/docs/alpha.md");
             writeTreeFile(w.project + "/docs/alpine.md");
             writeTreeFile(w.project + "/src/other.txt");
         },
         {"--project", "{project}", "--script",
          "closePanels,where:canvas,watchViewport,where:filePicker.search,where:filePicker.row.docs/alpha.md,"
          "where:filePicker.row.docs/alpine.md,where:filePicker.footer,where:filePicker.list,where:placementGhost"},
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w) || !clickWith(v.at(300, 300)))
                 return QStringLiteral("xdotool could not click the canvas");
             if (const QString failed = pressKeys(w, {QStringLiteral("d")}); !failed.isEmpty())
                 return failed;
             if (!waitForPlace(w, QStringLiteral("filePicker.search")))
                 return QStringLiteral("d opened no file palette");
             if (const QString failed = typeIntoFocus(QStringLiteral("alp")); !failed.isEmpty())
                 return failed;
             const std::optional<QRect> alpha = waitForPlace(w, QStringLiteral("filePicker.row.docs/alpha.md"));
             const std::optional<QRect> alpine = waitForPlace(w, QStringLiteral("filePicker.row.docs/alpine.md"));
             if (!alpha || !alpine)
                 return QStringLiteral("the search lists no alpha.md and alpine.md rows");
             if (!clickWith(alpha->center(), {QStringLiteral("ctrl")}) || !clickWith(alpine->center(), {QStringLiteral("ctrl")}))
                 return QStringLiteral("xdotool could not Ctrl-click the rows");
             if (!becomes([&] { return shownBy(w, QStringLiteral("filePicker.footer")) == QStringLiteral("2 件を選択中"); }))
                 return "the footer reads " + shownBy(w, QStringLiteral("filePicker.footer")).value_or("nothing");
             // The wheel over the palette leaves the board where it was.
             const std::optional<QRect> list = whereIs(w, QStringLiteral("filePicker.list"));
             const View before = *viewport(w);
             if (!list || !xdotool({QStringLiteral("mousemove"), QString::number(list->center().x()), QString::number(list->center().y()),
                                    QStringLiteral("click"), QStringLiteral("5"), QStringLiteral("click"), QStringLiteral("5")}))
                 return QStringLiteral("xdotool could not turn the wheel over the palette");
             QThread::msleep(600);
             if (viewport(w)->offset != before.offset || viewport(w)->scale != before.scale)
                 return "the wheel over the palette moved the board: " + lastLogLine(w, QStringLiteral("[viewport] "));
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             // The ghost follows the pointer with the one more file held.
             if (!moveTo(v.at(500, 250)))
                 return QStringLiteral("xdotool could not move the pointer");
             if (!becomes([&] {
                     const std::optional<QRect> ghost = whereIs(w, QStringLiteral("placementGhost"));
                     return ghost && ghost->contains(v.at(500, 250)) && shownBy(w, QStringLiteral("placementGhost")) == u"+1";
                 }))
                 return "no ghost with +1 under the pointer: " + shownBy(w, QStringLiteral("placementGhost")).value_or("nothing");
             if (!clickWith(v.at(500, 250)) || !clickWith(v.at(500, 550)))
                 return QStringLiteral("xdotool could not click the board");
             return unless(becomes([&] {
                               const QByteArray file = readAll(fixturePath(w));
                               return file.count("\"kind\": \"fileCard\"") == 2 && file.contains("docs/alpha.md") &&
                                      file.contains("docs/alpine.md");
                           }),
                           "the board file holds no two cards of the picked files: " + QString::fromUtf8(readAll(fixturePath(w))));
         }},
        {"version-history-names-a-version-and-restores-it-undoably",
         board({{1, {500, 300, 160, 120}, {{"text", "最初の付箋"}}, "note"}}),
         {"--project", "{project}", "--script",
          "closePanels,where:canvas,watchViewport,where:history.name,where:history.row,where:history.restore,"
          "where:history.confirmRestore,where:history.close"},
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // "バージョン履歴…" is third from the end of the board menu's enabled items, with
             // nothing selected.
             const QStringList fromTheEnd(3, QStringLiteral("Up"));
             if (const QString failed = pressKeys(w, menuKeys(boardMenu, fromTheEnd)); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("history.name")); !failed.isEmpty())
                 return failed;
             if (const QString failed = typeIntoFocus(QStringLiteral("first")); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return whereIs(w, QStringLiteral("history.row")).has_value(); }))
                 return QStringLiteral("the named version is not listed");
             if (const QString failed = clickPlace(w, QStringLiteral("history.close")); !failed.isEmpty())
                 return failed;
             // The note goes; the stored version brings it back, and Ctrl+Z takes it away again.
             if (!clickWith(v.at(580, 360)) || !pressKeys(w, {QStringLiteral("Delete")}).isEmpty())
                 return QStringLiteral("xdotool could not delete the note");
             if (!becomes([&] { return !readAll(fixturePath(w)).contains("最初の付箋"); }))
                 return QStringLiteral("the deleted note stayed in the board file");
             if (const QString failed = pressKeys(w, menuKeys(boardMenu, fromTheEnd)); !failed.isEmpty())
                 return failed;
             (void)inputHandledIn(w);
             if (const QString failed = clickPlace(w, QStringLiteral("history.row")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("history.restore")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("history.confirmRestore")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return readAll(fixturePath(w)).contains("最初の付箋"); }))
                 return QStringLiteral("the restored version's note is not in the board file");
             if (!clickWith(v.at(1200, 800)) || !pressKeys(w, {QStringLiteral("ctrl+z")}).isEmpty())
                 return QStringLiteral("xdotool could not press Ctrl+Z on the board");
             return unless(becomes([&] { return !readAll(fixturePath(w)).contains("最初の付箋"); }),
                           "Ctrl+Z did not bring back the state before the restore");
         }},
        {"menu-export-selection-writes-only-the-selected-items",
         board({{1, {500, 200, 160, 120}, {{"text", "一"}}, "note"},
                {2, {700, 200, 160, 120}, {{"text", "二"}}, "note"},
                {3, {1200, 700, 160, 120}, {{"text", "選ばない"}}, "note"}}),
         {"--project", "{project}", "--script",
          "closePanels,where:canvas,watchViewport,where:export.scope,where:export.run,where:export.saved"},
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             if (!pressAndCarry(v.at(460, 160), v.at(900, 360)) || !releaseButton())
                 return QStringLiteral("xdotool could not draw the marquee");
             // "選んだ物を書き出す…" is second from the end of the board menu's enabled items.
             if (const QString failed = pressKeys(w, menuKeys(boardMenu, {QStringLiteral("Up"), QStringLiteral("Up")}));
                 !failed.isEmpty())
                 return failed;
             if (!waitForPlace(w, QStringLiteral("export.scope")))
                 return QStringLiteral("the menu item opened no export sheet");
             const QString path = w.root + QStringLiteral("/selection.png");
             if (const QString failed = saveThroughSheet(w, path); !failed.isEmpty())
                 return failed;
             // The two notes with the sheet's 32 points around them, at 2 pixels a point.
             const QSize size = QImage(path).size();
             return unless(size == QSize((360 + 64) * 2, (120 + 64) * 2),
                           QStringLiteral("the picture is %1 × %2, not the selection's").arg(size.width()).arg(size.height()));
         }},
        {"palette-opened-over-the-export-sheet-comes-in-front-and-takes-the-keys",
         board({{1, {500, 200, 160, 120}, {{"text", "一"}}, "note"}}),
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:export.scope,where:export.run"},
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w) || !clickWith(v.at(580, 260)))
                 return QStringLiteral("xdotool could not select the note");
             if (const QString failed = pressKeys(w, menuKeys(boardMenu, {QStringLiteral("Up"), QStringLiteral("Up")}));
                 !failed.isEmpty())
                 return failed;
             if (!waitForPlace(w, QStringLiteral("export.scope")))
                 return QStringLiteral("the menu item opened no export sheet");
             // The palette's shade and panel cover the sheet's buttons once it is in front.
             const std::optional<QRect> run = waitForPlace(w, QStringLiteral("export.run"));
             if (!run)
                 return QStringLiteral("the sheet shows no 書き出す… button");
             const QImage sheetOnly = grabScreen(*run);
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+k")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return changedPixels(sheetOnly, grabScreen(*run)) > run->width() * run->height() / 2; }))
                 return QStringLiteral("the palette opened behind the export sheet");
             // The query typed at once runs its command: a second board.
             if (!typeText(QStringLiteral("新しいボード")))
                 return QStringLiteral("xdotool could not type");
             (void)inputHandledIn(w);
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return boardFileCount(w) == 2; }),
                           "the palette over the sheet did not take the keys: " + lastLogLine(w, QStringLiteral("[viewport] ")));
         }},
        {"deck-export-keeps-the-text-of-a-shown-page-from-a-pdf-with-object-streams",
         [](const Work& w) {
             board({{1, {100, 100, 700, 400}, {{"deck", true}, {"title", "配布"}}, "frame"},
                    {2, {140, 160, 480, 270}, {{"slide", "16:9"}, {"image", "handout.pdf"}, {"page", 2}}, "frame", 1}})(w);
             // Saved as PDF 1.5 writers do: a cross-reference stream and objects packed in streams.
             QProcess qpdf;
             qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--object-streams=generate"),
                                                 wexly::build::sourceTree("/tests/fixtures/pdf/mixed-4.pdf"),
                                                 w.project + QStringLiteral("/handout.pdf")});
             qpdf.waitForFinished(20000);
         },
         {"--project", "{project}", "--script",
          "closePanels,where:canvas,watchViewport,where:exportDeck,where:export.run,where:export.saved"},
         canvasShown, 300,
         [](const Work& w) {
             if (!readAll(w.project + QStringLiteral("/handout.pdf")).contains("/ObjStm"))
                 return QStringLiteral("qpdf wrote no handout with object streams");
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             const QString path = w.root + QStringLiteral("/deck.pdf");
             if (const QString failed = exportDeckThroughSheet(w, v.at(720, 460), path); !failed.isEmpty())
                 return failed;
             const QString text = outputOf(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).value_or(QString());
             if (!text.contains(QStringLiteral("Tall")))
                 return "the page lost the handout's text: " + text;
             const QStringList images = outputOf(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path})
                                            .value_or(QString())
                                            .split(u'\n', Qt::SkipEmptyParts);
             return unless(images.size() == 2, "the page holds a picture: " + images.join(u'\n'));
         }},
        {"slide-text-composed-with-the-input-method-is-kept-in-the-edit",
         board({{1, {240, 200, 480, 270}, {{"slide", "16:9"}, {"title", "スライド 1"}, {"html", "<h1>題</h1>"}}, "frame"}}),
         {"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport,where:slide.liveEditor", "--trace",
          "slides"},
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             xdotool(QStringList{QStringLiteral("mousemove")} + point(v.at(600, 400)) +
                     QStringList{QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
             if (!waitForPlace(w, QStringLiteral("slide.liveEditor")))
                 return QStringLiteral("no live editor over the double-clicked slide");
             // No click after the double-click: the input method meets the page's text on its own.
             const QString met = QStringLiteral("[trace:slides] live editor: the input method meets the text");
             if (!becomes([&] { return logCount(w, met) > 0; }))
                 return QStringLiteral("the input method never met the page's text after the double-click");
             if (!inputMethodOn())
                 return QStringLiteral("the input method never came on for the focused text");
             QThread::msleep(300);
             // Space converts and Return takes the conversion; neither ends the edit.
             QStringList keys = typing(QStringLiteral("nihongo"));
             keys << QStringLiteral("space") << QStringLiteral("Return");
             if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
                 return failed;
             QThread::msleep(800);
             if (!inputMethodOff())
                 return QStringLiteral("the input method did not turn off");
             if (propOnDisk(w, 1, "html").toString() != QStringLiteral("<h1>題</h1>"))
                 return "the edit ended while composing: " + propOnDisk(w, 1, "html").toString();
             if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
                 return failed;
             const auto html = [&] { return propOnDisk(w, 1, "html").toString(); };
             return unless(becomes([&] { return html().contains(QStringLiteral("日本語")) && html().contains(QStringLiteral("題")); }),
                           QStringLiteral("the board file does not hold the composed 日本語: ") + html());
         },
         {}, {}, true},
        {"completion-project-snippet-expands-and-tab-walks-its-fields",
         projectFiles({{".vscode/pairs.code-snippets",
                        "{\n  // A call of two arguments.\n"
                        "  \"Pair\": { \"prefix\": \"zqpair\", \"body\": \"pair(${1:first}, ${2:second})$0\" },\n}\n"},
                       {"notes.txt", "\n"}}),
         {"--project", "{project}", "--script", "editor,openFile:notes.txt,where:editor.text"},
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed notes.txt"); }, 300,
         [](const Work& w) {
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             const QRect band = editorBand(w, 34, 200);
             const QImage before = grabScreen(band);
             if (const QString failed = pressKeys(w, typing(QStringLiteral("zqp"))); !failed.isEmpty())
                 return failed;
             if (!bandChanges(band, before))
                 return QStringLiteral("typing zqp showed no completion list with the project's snippet");
             // Return expands it with its first field selected; digits match no row, so Tab
             // walks the fields, the last Tab to the end.
             if (const QString failed = pressKeys(w, {"Return", "7", "Tab", "8", "Tab", "exclam", "ctrl+s"}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return projectFile(w, "notes.txt") == "pair(7, 8)!\n"; }),
                           "the snippet did not expand into its fields: " + QString::fromUtf8(projectFile(w, "notes.txt")));
         }},
        {"completion-emmet-abbreviation-is-offered-as-a-row-and-return-expands-it",
         projectFiles({{"page.html", "\n"}}), featureArguments("page.html"),
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed page.html"); }, 300,
         [](const Work& w) {
             if (const QString failed = serverReady(w, QStringLiteral("html-language-server")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             const QRect band = editorBand(w, 34, 200);
             const QImage before = grabScreen(band);
             if (const QString failed = pressKeys(w, {"u", "l", "greater", "l", "i", "asterisk", "3"}); !failed.isEmpty())
                 return failed;
             if (!bandChanges(band, before))
                 return QStringLiteral("typing ul>li*3 showed no completion list");
             if (const QString failed = pressKeys(w, {"Return", "ctrl+s"}); !failed.isEmpty())
                 return failed;
             const auto expanded = [&] {
                 const QByteArray file = projectFile(w, "page.html");
                 return file.startsWith("<ul>\n") && file.count("<li></li>") == 3 && file.contains("</ul>") && !file.contains("li*3");
             };
             return unless(becomes(expanded), "Return did not expand the Emmet row: " + QString::fromUtf8(projectFile(w, "page.html")));
         }},
        {"completion-period-after-an-object-lists-its-members",
         projectFiles({{"members.ts", "\nvar point = { alpha: 1, beta: 2 };\n"}}), featureArguments("members.ts"),
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed members.ts"); }, 300,
         [](const Work& w) {
             if (const QString failed = serverReady(w, QStringLiteral("typescript")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             const QRect band = editorBand(w, 34, 200);
             const QImage before = grabScreen(band);
             // The name's own list closed first, so what opens after "." is the members'.
             if (const QString failed = pressKeys(w, typing(QStringLiteral("point")) + QStringList{QStringLiteral("Escape")});
                 !failed.isEmpty())
                 return failed;
             if (!bandSettlesBack(band, before))
                 return QStringLiteral("the list of the typed name did not close");
             if (const QString failed = pressKeys(w, {QStringLiteral("period")}); !failed.isEmpty())
                 return failed;
             if (!bandChanges(band, before))
                 return QStringLiteral("typing . after the object showed no list of its members");
             // alpha, then beta.
             if (const QString failed = pressKeys(w, {"Down", "Return", "ctrl+s"}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return projectFile(w, "members.ts") == "point.beta\nvar point = { alpha: 1, beta: 2 };\n"; }),
                           "Down and Return did not insert the second member: " + QString::fromUtf8(projectFile(w, "members.ts")));
         }},
        {"editor-composing-in-an-opening-tag-name-renames-the-closing-one-once", projectFiles({{"tags.html", "<div></div>\n"}}),
         featureArguments("tags.html"),
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed tags.html"); }, 300,
         [](const Work& w) {
             if (const QString failed = serverReady(w, QStringLiteral("html-language-server")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {"Right", "Right", "Right", "Right"}); !failed.isEmpty())
                 return failed;
             QThread::msleep(800);
             if (!inputMethodOn())
                 return QStringLiteral("the input method never came on for the focused text");
             QThread::msleep(300);
             // The reading and its conversion stay in the opening name until Return commits them.
             QStringList keys = typing(QStringLiteral("nihongo"));
             keys << QStringLiteral("space") << QStringLiteral("Return");
             if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
                 return failed;
             QThread::msleep(500);
             if (!inputMethodOff())
                 return QStringLiteral("the input method did not turn off");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+s")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return projectFile(w, "tags.html") == QByteArray("<div日本語></div日本語>\n"); }),
                           "the closing tag did not take the committed name once: " +
                               QString::fromUtf8(projectFile(w, "tags.html")));
         },
         {}, {}, true},
        {"lsp-typescript-file-shows-starting-then-its-server-in-the-chip",
         projectFiles({{"notes.txt", "notes\n"}, {"start.ts", "export const answer: number = 42;\n"}}),
         // A plain text file first, so that the window is up and watched before the server starts.
         {"--project", "{project}", "--script",
          "editor,openFile:notes.txt,where:editor.text,where:languageStatusText,watchViewport,where:editor.tab.start.ts"},
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed notes.txt"); }, 300,
         [](const Work& w) {
             if (!waitForPlace(w, QStringLiteral("editor.text")))
                 return QStringLiteral("the editor's text view was never placed");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+k")}); !failed.isEmpty())
                 return failed;
             // The palette takes the name once it is open; a name typed before would go to the editor.
             if (!becomes([&] { return lastLogLine(w, "[viewport] ").contains(QStringLiteral("palette")); }))
                 return QStringLiteral("Ctrl+K did not open the palette");
             if (!runs(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("start.ts")}))
                 return QStringLiteral("xdotool could not type the file's name");
             // Under load the palette may not have ranked the files yet when Return comes: Return
             // does nothing then and the palette stays open, so it is pressed again, as a
             // person would once the file shows.
             const auto opened = [&] { return whereIs(w, QStringLiteral("editor.tab.start.ts")).has_value(); };
             const auto paletteOpen = [&] { return lastLogLine(w, "[viewport] ").contains(QStringLiteral("palette")); };
             QThread::msleep(900);
             for (int attempt = 0; !opened(); ++attempt) {
                 if (attempt == 4 || (attempt > 0 && !paletteOpen()))
                     break;
                 if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                     return failed;
                 becomes([&] { return opened() || !paletteOpen(); });
             }
             if (!becomesWithin(30, opened))
                 return QStringLiteral("Return in the palette did not open start.ts");
             if (const QString failed = chipShows(w, QStringLiteral("typescript")); !failed.isEmpty())
                 return failed;
             // Every text the chip showed, in order: "起動中" while the server started, then its name.
             QStringList shown;
             for (const QString& line : logLinesFrom(w, 0))
                 if (const qsizetype at = line.indexOf(QStringLiteral("[shows] languageStatusText ")); at >= 0)
                     shown.append(line.mid(at + 27).trimmed());
             const qsizetype starting = shown.indexOf(QStringLiteral("起動中"));
             if (starting < 0)
                 return "the chip never showed 起動中 while the server started: " + shown.join(QStringLiteral(" → "));
             const qsizetype ready = shown.indexOf(QRegularExpression(QStringLiteral("typescript.*")));
             return unless(ready > starting, "the chip showed the server before 起動中: " + shown.join(QStringLiteral(" → ")));
         }},
        {"lsp-c-file-with-clangd-off-the-search-path-shows-no-server-and-the-hint",
         cProject("int main(void)\n{\n    return 0;\n}\n"),
         {"--project", "{project}", "--script",
          "editor,openFile:src/main.c,lspStatus,where:editor.text,where:languageStatusText"},
         [](const Work& w) {
             return unless(logCount(w, "\"addon.clangd.clangd\": unavailable(\"clangd が見つかりません：sudo apt install clangd\")") > 0,
                           "the status lines never showed clangd unavailable with its hint");
         },
         0,
         [](const Work& w) {
             if (!becomesWithin(40, [&] { return shownBy(w, "languageStatusText") == QStringLiteral("言語サーバーなし"); }))
                 return "the chip never showed 言語サーバーなし, only " + shownBy(w, "languageStatusText").value_or("nothing");
             // Resting on the chip shows the hint as its tooltip.
             const std::optional<QRect> chip = waitForPlace(w, QStringLiteral("languageStatusText"));
             if (!chip)
                 return QStringLiteral("the status chip's text was never placed");
             // Tooltips show over an active window only.
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             // Below the chip, so that the chip's own hover look does not count.
             const QRect band(chip->x() - 200, chip->bottom() + 4, chip->width() + 400, 60);
             const QImage before = grabScreen(band);
             if (!moveTo(chip->center()))
                 return QStringLiteral("xdotool could not move the pointer");
             return unless(bandChanges(band, before), "resting on the chip showed no tooltip");
         },
         {}, {}, false, false, {},
         // A search path of one empty folder: clangd is nowhere on it (Debian's /bin is /usr/bin).
         [](const Work& w, QProcessEnvironment& environment) {
             QDir().mkpath(w.root + "/emptybin");
             environment.insert("PATH", w.root + "/emptybin");
         }},
        {"lsp-shell-script-downloads-its-addon-by-itself-then-shows-the-server", writeBashAddon,
         {"--project", "{project}", "--addon-catalog", "{work}/catalog", "--script",
          "editor,openFile:run.sh,where:editor.text,where:languageStatusText"},
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed run.sh"); }, 300,
         [](const Work& w) {
             if (!waitForPlace(w, QStringLiteral("editor.text")))
                 return QStringLiteral("the editor's text view was never placed");
             // No click on anything: the open itself starts the download, which the chip shows.
             if (const QString failed = chipShows(w, QStringLiteral("bash-language-server")); !failed.isEmpty())
                 return failed;
             QStringList shown;
             for (const QString& line : logLinesFrom(w, 0))
                 if (const qsizetype at = line.indexOf(QStringLiteral("[shows] languageStatusText ")); at >= 0)
                     shown.append(line.mid(at + 27).trimmed());
             const qsizetype downloading = shown.indexOf(QStringLiteral("Bash の言語サポートをダウンロードしています…"));
             if (downloading < 0)
                 return "the chip never showed the download: " + shown.join(QStringLiteral(" → "));
             QString installed;
             QDirIterator files(w.root, {QStringLiteral("server.js")}, QDir::Files, QDirIterator::Subdirectories);
             while (files.hasNext() && installed.isEmpty())
                 if (const QString file = files.next(); file.endsWith(QStringLiteral("/Languages/bash/node_modules/bash-language-server/server.js")))
                     installed = file;
             return unless(!installed.isEmpty(), "the add-on's server is not under Languages/bash");
         }},
        {"lsp-server-edit-changes-the-open-tab-and-an-unopened-file-until-saved", writeEditingFooAddon,
         {"--project", "{project}", "--addon-catalog", "{work}/catalog", "--script",
          "editor,openFile:notes.foo,where:editor.text,where:languageStatusText,where:editor.notice,where:editor.tab.other.foo"},
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed notes.foo"); }, 300,
         [](const Work& w) {
             // The open starts the server, whose first act is the edit.
             if (const QString failed = chipShows(w, QStringLiteral("foo-server")); !failed.isEmpty())
                 return failed;
             const QString notice = QStringLiteral("言語サーバーが 2 ファイル 3 か所を変えました（未保存。Ctrl+Z で戻せます）");
             if (!becomesWithin(20, [&] { return shownBy(w, QStringLiteral("editor.notice")) == notice; }))
                 return "the edit showed no notice, only " + shownBy(w, QStringLiteral("editor.notice")).value_or("nothing");
             // The unopened file got a tab of its own; nothing is on disk yet.
             if (!waitForPlace(w, QStringLiteral("editor.tab.other.foo")))
                 return QStringLiteral("other.foo got no tab");
             if (projectFile(w, "notes.foo") != "def f():\n    return 1\n" || projectFile(w, "other.foo") != "print(f())\n")
                 return "the edit was written before a save: " + QString::fromUtf8(projectFile(w, "notes.foo") + projectFile(w, "other.foo"));
             // Save all writes both as the server changed them.
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+alt+s")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return projectFile(w, "notes.foo") == "def renamed():\n    return 2\n"; }))
                 return "the open file's buffer was not edited: " + QString::fromUtf8(projectFile(w, "notes.foo"));
             return unless(becomes([&] { return projectFile(w, "other.foo") == "print(renamed())\n"; }),
                           "the unopened file was not edited: " + QString::fromUtf8(projectFile(w, "other.foo")));
         }},
        {"languages-settings-php-download-asks-for-the-licence-then-downloads", writePHPAddon,
         {"--project", "{project}", "--addon-catalog", "{work}/catalog", "--script",
          "editor,openFile:index.php,where:editor.text,where:settings.page.editor,where:settings.search,"
          "where:settings.languages.expand,where:settings.languages.download.php,where:settings.languages.consent,"
          "where:settings.languages.agree,where:settings.languages.downloading.php,where:settings.languages.remove.php"},
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed index.php"); },
         300,
         [](const Work& w) {
             const std::optional<QRect> text = waitForPlace(w, QStringLiteral("editor.text"));
             if (!text)
                 return QStringLiteral("the editor's text view was never placed");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+comma")}); !failed.isEmpty())
                 return failed;
             if (const QString failed = moveSettingsWindowRightOf(text->x() + 240); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("settings.page.editor")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("settings.search")); !failed.isEmpty())
                 return failed;
             if (!runs(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("npm")})
                 || !runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}))
                 return QStringLiteral("xdotool could not type the query");
             QThread::msleep(900);
             // A row the search names is shown; any other is under "すべて表示".
             if (!whereIs(w, QStringLiteral("settings.languages.download.php")))
                 if (const QString failed = clickPlace(w, QStringLiteral("settings.languages.expand")); !failed.isEmpty())
                     return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("settings.languages.download.php")); !failed.isEmpty())
                 return failed;
             // Not open source: the download waits for the person's consent.
             if (!waitForPlace(w, QStringLiteral("settings.languages.consent")))
                 return QStringLiteral("ダウンロード on the PHP row opened no licence alert");
             if (whereIs(w, QStringLiteral("settings.languages.downloading.php")))
                 return QStringLiteral("the download started before the licence was agreed to");
             if (const QString failed = clickPlace(w, QStringLiteral("settings.languages.agree")); !failed.isEmpty())
                 return failed;
             if (!becomesWithin(30, [&] {
                     return shownBy(w, "settings.languages.downloading.php") == QStringLiteral("ダウンロード中…");
                 }))
                 return QStringLiteral("同意してダウンロード showed no ダウンロード中… on the row");
             return unless(becomesWithin(60, [&] { return whereIs(w, QStringLiteral("settings.languages.remove.php")).has_value(); }),
                           "the agreed download never finished: the row offers no 削除");
         }},
        {"completion-composing-closes-the-list-and-return-commits-only-the-composition",
         // A name that the reading itself matches, so only the composition closes the list.
         projectFiles({{"compose.ts", "\nconst alphにほんごX = 1;\nconst alphaBetaGamma = 2;\n"}}), featureArguments("compose.ts"),
         [](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed compose.ts"); }, 300,
         [](const Work& w) {
             if (const QString failed = serverReady(w, QStringLiteral("typescript")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickIntoEditor(w); !failed.isEmpty())
                 return failed;
             const QRect band = editorBand(w, 34, 200);
             const QImage before = grabScreen(band);
             if (const QString failed = pressKeys(w, typing(QStringLiteral("alph"))); !failed.isEmpty())
                 return failed;
             if (!bandChanges(band, before))
                 return QStringLiteral("typing alph showed no completion list below the line");
             if (!inputMethodOn())
                 return QStringLiteral("the input method never came on for the focused text");
             QThread::msleep(300);
             // The reading stays on the first line; the list below it must go.
             if (const QString failed = pressKeys(w, typing(QStringLiteral("nihongo"))); !failed.isEmpty())
                 return failed;
             if (!bandSettlesBack(band, before))
                 return QStringLiteral("composing did not close the completion list");
             if (const QString failed = pressKeys(w, {QStringLiteral("space"), QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             QThread::msleep(500);
             if (!inputMethodOff())
                 return QStringLiteral("the input method did not turn off");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+s")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return projectFile(w, "compose.ts") == "alph日本語\nconst alphにほんごX = 1;\nconst alphaBetaGamma = 2;\n"; }),
                           "Return did not commit the composition alone: " + QString::fromUtf8(projectFile(w, "compose.ts")));
         },
         {}, {}, true},
        {"account-sign-in-in-the-browser-then-report-then-sign-out", cloudFixture,
         {"--project", "{project}", "--script",
          "where:settings.account,where:settings.signIn,where:account.signInWaiting,where:account.reopenSignIn,"
          "where:account.cancelSignIn,where:settings.signOut,where:report.text,where:report.send,where:report.sent"},
         [](const Work& w) { return unless(emptyBoardOnDisk(w), "no empty first board on disk"); }, 300,
         [](const Work& w) {
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+comma")}); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("settings.account")); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("settings.signIn")); !failed.isEmpty())
                 return failed;
             // The browser follows the page to the link, which the desktop hands to a second start
             // of the application, which hands it to this one.
             if (!becomesWithin(40, [] { return !storedRefreshToken().value_or(QString()).trimmed().isEmpty(); }))
                 return "no refresh token in the keyring after the browser's sign-in; the browser saw: " +
                        QString::fromUtf8(readAll(w.root + QStringLiteral("/browser.log")));
             if (!waitForPlace(w, QStringLiteral("settings.signOut")))
                 return QStringLiteral("the account page shows no sign-out after the sign-in");
             QDirIterator files(w.root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             const QByteArray token = storedRefreshToken()->trimmed().toUtf8();
             while (files.hasNext()) {
                 const QString path = files.next();
                 if (readAll(path).contains(token))
                     return "the refresh token is written in the clear in " + path;
             }
             // Help, its last item: "不具合を報告…".
             if (const QString failed = pressKeysIn(QStringLiteral("設定"), {QStringLiteral("alt"), QStringLiteral("Left"),
                                                                             QStringLiteral("Down"), QStringLiteral("Up"),
                                                                             QStringLiteral("Return")});
                 !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("report.text")); !failed.isEmpty())
                 return failed;
             if (const QString failed = typeIntoFocus("report from e2e"); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("report.send")); !failed.isEmpty())
                 return failed;
             if (!becomes([] { return !cloud().requestsTo(QStringLiteral("/functions/report")).isEmpty(); }))
                 return QStringLiteral("the service got no report");
             const auto report = cloud().requestsTo(QStringLiteral("/functions/report")).last();
             const QJsonObject fields = QJsonDocument::fromJson(report.body).object();
             if (fields.value(QStringLiteral("kind")).toString() != u"issue" ||
                 fields.value(QStringLiteral("description")).toString() != u"report from e2e")
                 return "the report holds " + QString::fromUtf8(report.body);
             if (report.bearer().isEmpty() || report.bearer() != cloud().idToken())
                 return "the report went without the signed-in bearer: " + QString::fromUtf8(report.bearer());
             if (!waitForPlace(w, QStringLiteral("report.sent")))
                 return QStringLiteral("the report window shows no thanks");
             if (const QString failed = pressKeysIn(QStringLiteral("設定"), {}); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("settings.signOut")); !failed.isEmpty())
                 return failed;
             return unless(becomes([] { return storedRefreshToken().value_or(QString()).trimmed().isEmpty(); }),
                           QStringLiteral("the keyring still holds the refresh token after signing out"));
         },
         {}, {}, false, true, registerLinkHandler, cloudEnvironment},
        {"sign-in-rows-keep-their-text-beside-or-above-their-links", signInWaitsInTheBrowser,
         {"--project", "{project}", "--script",
          "openPanels,where:canvas,watchViewport,where:composer.input,where:composer.noticeText,where:composer.noticeSignIn,"
          "where:account.signInWaitingText,where:account.reopenSignIn,where:account.cancelSignIn,where:commentInput,"
          "where:commentAIError,where:account.signIn,where:commentAIRetry"},
         canvasShown, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             // A request without a provider brings the composer's notice with its sign-in.
             if (const QString failed = clickPlace(w, QStringLiteral("composer.input")); !failed.isEmpty())
                 return failed;
             if (const QString failed = typeIntoFocus("hello"); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("composer.noticeSignIn")); !failed.isEmpty())
                 return failed;
             const std::optional<QRect> input = waitForPlace(w, QStringLiteral("composer.input"));
             if (!input)
                 return QStringLiteral("no composer input on the screen");
             if (const QString failed = signInRowReadable(w, QStringLiteral("composer.noticeText"), input->width()); !failed.isEmpty())
                 return "the composer's notice while the sign-in waits: " + failed;
             if (const QString failed = clickPlace(w, QStringLiteral("account.cancelSignIn")); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return !whereIs(w, QStringLiteral("account.signInWaitingText")) ||
                                       lastLogLine(w, QStringLiteral("account.signInWaitingText")).contains(u"[gone]"); }))
                 return QStringLiteral("キャンセル left the waiting view in the composer");
             // A comment for the AI fails for want of a provider; its strip offers the sign-in.
             const View v = *viewport(w);
             clickWith(v.at(700, 200));
             if (const QString failed = pressKeys(w, {QStringLiteral("c")}); !failed.isEmpty())
                 return failed;
             clickWith(v.at(390, 348));
             if (!waitForPlace(w, QStringLiteral("commentInput")))
                 return QStringLiteral("the comment tool's click opened no composer");
             (void)inputHandledIn(w);
             if (!typeText(QStringLiteral("please summarise")))
                 return QStringLiteral("xdotool could not type the comment");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+Return")}); !failed.isEmpty())
                 return failed;
             const std::optional<QRect> error = waitForPlace(w, QStringLiteral("commentAIError"));
             const std::optional<QRect> link = waitForPlace(w, QStringLiteral("account.signIn"));
             const std::optional<QRect> retry = waitForPlace(w, QStringLiteral("commentAIRetry"));
             if (!error || !link || !retry)
                 return QStringLiteral("the thread's strip shows no failure with its sign-in and retry");
             const std::optional<QRect> card = waitForPlace(w, QStringLiteral("commentInput"));
             if (const QString failed = apart({{QStringLiteral("the failure"), *error}, {QStringLiteral("サインイン"), *link},
                                               {QStringLiteral("the retry"), *retry}});
                 !failed.isEmpty())
                 return "the thread's strip: " + failed;
             if (card && error->width() < card->width() / 2)
                 return QStringLiteral("the thread's failure is squeezed to %1 of the card's %2 points").arg(error->width()).arg(card->width());
             if (const QString failed = clickPlace(w, QStringLiteral("account.signIn")); !failed.isEmpty())
                 return failed;
             return signInRowReadable(w, QStringLiteral("commentAIError"), card ? card->width() : 0);
         },
         {}, {}, false, false, {}, cloudEnvironment},
        {"sign-in-that-cannot-store-its-token-leaves-the-notices-as-they-were", cloudWithANote,
         {"--project", "{project}", "--script",
          "openPanels,where:canvas,watchViewport,where:composer.input,where:composer.noticeText,where:composer.noticeSignIn,"
          "where:sessions.keyNoticeText,where:commentInput,where:commentAIError,where:account.signIn"},
         canvasShown, 300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             const QString keyNotice = QStringLiteral("API キーが入っていません（設定 Ctrl+,）");
             const QString stored = QStringLiteral("サインインの情報を保存できませんでした");
             const auto logLines = [&] { return readAll(w.logPath()).split('\n'); };
             // The control went away (the waiting view took its place) and came back after `from`.
             const auto goneAndBack = [&](const QString& name, qsizetype from) {
                 return becomesWithin(40, [&] {
                     const QList<QByteArray> lines = logLines();
                     bool gone = false;
                     for (qsizetype i = from; i < lines.size(); ++i) {
                         const QString line = QString::fromUtf8(lines[i]);
                         if (line.endsWith("[gone] " + name))
                             gone = true;
                         else if (gone && line.contains("[where] " + name + ' '))
                             return true;
                     }
                     return false;
                 });
             };
             // The cloud offered or not, the empty panel asks for a key.
             if (!becomes([&] { return shownBy(w, QStringLiteral("sessions.keyNoticeText")) == keyNotice; }))
                 return "the empty AI panel's notice says " + shownBy(w, QStringLiteral("sessions.keyNoticeText")).value_or("nothing");
             if (const QString failed = clickPlace(w, QStringLiteral("composer.input")); !failed.isEmpty())
                 return failed;
             if (const QString failed = typeIntoFocus("hello"); !failed.isEmpty())
                 return failed;
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             if (!waitForPlace(w, QStringLiteral("composer.noticeSignIn")))
                 return QStringLiteral("the request without a provider brought no sign-in");
             const QString notice = shownBy(w, QStringLiteral("composer.noticeText")).value_or(QString());
             if (notice.isEmpty())
                 return QStringLiteral("the composer's notice shows no text");
             const qsizetype exchanges = cloud().requestsTo(QStringLiteral("/identity/accounts.fake/v1/accounts:signInWithCustomToken")).size();
             qsizetype from = logLines().size();
             if (const QString failed = clickPlace(w, QStringLiteral("composer.noticeSignIn")); !failed.isEmpty())
                 return failed;
             // The browser comes back with the link; there is no keyring to keep the token in,
             // and the sign-in button comes back with the notice's own words.
             if (!goneAndBack(QStringLiteral("composer.noticeSignIn"), from))
                 return "the composer's sign-in button did not come back; the browser saw: " +
                        QString::fromUtf8(readAll(w.root + QStringLiteral("/browser.log")));
             if (cloud().requestsTo(QStringLiteral("/identity/accounts.fake/v1/accounts:signInWithCustomToken")).size() <= exchanges)
                 return QStringLiteral("the sign-in failed before the service was asked for the token");
             if (shownBy(w, QStringLiteral("composer.noticeText")) != notice)
                 return "the composer's failed sign-in says " + shownBy(w, QStringLiteral("composer.noticeText")).value_or("nothing");
             if (shownBy(w, QStringLiteral("sessions.keyNoticeText")) != keyNotice ||
                 lastLogLine(w, QStringLiteral("sessions.keyNoticeText")).contains(u"[gone]"))
                 return QStringLiteral("the empty panel's key notice went with the sign-in");
             // Started again from a comment's strip: the link is idle again and adds nothing.
             const View v = *viewport(w);
             clickWith(v.at(700, 200));
             if (const QString failed = pressKeys(w, {QStringLiteral("c")}); !failed.isEmpty())
                 return failed;
             clickWith(v.at(390, 348));
             if (!waitForPlace(w, QStringLiteral("commentInput")))
                 return QStringLiteral("the comment tool's click opened no composer");
             (void)inputHandledIn(w);
             if (!typeText(QStringLiteral("please summarise")))
                 return QStringLiteral("xdotool could not type the comment");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+Return")}); !failed.isEmpty())
                 return failed;
             if (!waitForPlace(w, QStringLiteral("account.signIn")))
                 return QStringLiteral("the comment's failed answer offers no sign-in");
             const QString answer = shownBy(w, QStringLiteral("commentAIError")).value_or(QString());
             const qsizetype again = cloud().requestsTo(QStringLiteral("/identity/accounts.fake/v1/accounts:signInWithCustomToken")).size();
             from = logLines().size();
             if (const QString failed = clickPlace(w, QStringLiteral("account.signIn")); !failed.isEmpty())
                 return failed;
             if (!goneAndBack(QStringLiteral("account.signIn"), from))
                 return QStringLiteral("the comment's sign-in link did not come back to its idle form");
             if (cloud().requestsTo(QStringLiteral("/identity/accounts.fake/v1/accounts:signInWithCustomToken")).size() <= again)
                 return QStringLiteral("the comment's sign-in failed before the service was asked for the token");
             for (const QByteArray& line : logLines())
                 if (line.startsWith("[shows] ") && QString::fromUtf8(line).contains(stored))
                     return "a failed sign-in was reported on the screen: " + QString::fromUtf8(line);
             return unless(shownBy(w, QStringLiteral("commentAIError")) == answer,
                           "the comment's failed sign-in says " + shownBy(w, QStringLiteral("commentAIError")).value_or("nothing"));
         },
         {}, {}, false, false, {}, withoutSecretService},
        {"crash-of-the-last-run-is-offered-and-sent", cloudFixture,
         {"--project", "{project}", "--script", "where:crash.send,where:crash.details"},
         [](const Work& w) { return unless(emptyBoardOnDisk(w), "no empty first board on disk"); }, 300,
         [](const Work& w) {
             w.app->signal(SIGSEGV);
             if (!w.app->waitFor(20000))
                 return QStringLiteral("SIGSEGV did not end the application");
             if (const QString failed = w.app->start({"--project", "{project}", "--script", "where:crash.send,where:crash.details"});
                 !failed.isEmpty())
                 return failed;
             if (const QString failed = clickPlace(w, QStringLiteral("crash.send")); !failed.isEmpty())
                 return failed + " (the crash prompt did not show)";
             if (!becomes([] { return !cloud().requestsTo(QStringLiteral("/functions/report")).isEmpty(); }))
                 return QStringLiteral("the service got no crash report");
             const QJsonObject fields =
                 QJsonDocument::fromJson(cloud().requestsTo(QStringLiteral("/functions/report")).last().body).object();
             if (fields.value(QStringLiteral("kind")).toString() != u"crash")
                 return "the report is " + QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact));
             const QString summary = fields.value(QStringLiteral("summary")).toString();
             return unless(summary.startsWith(QStringLiteral("signal 11 SIGSEGV")) &&
                               !fields.value(QStringLiteral("report")).toString().contains(w.root + QStringLiteral("/home")),
                           "the crash report's summary is " + summary);
         },
         {}, {}, false, false, {}, cloudEnvironment},
        {"deck-export-keeps-the-text-of-an-html-slide-from-the-web-engine",
         board({{1, {100, 100, 700, 460}, {{"deck", true}, {"title", "四半期の資料"}}, "frame"},
                {2, {140, 140, 320, 180}, {{"slide", "16:9"}}, "frame", 1},
                {21, {160, 160, 200, 100}, {{"text", "売上の見通し"}}, "note", 2},
                {3, {140, 340, 320, 180}, {{"slide", "16:9"}, {"html", "<h1>四半期の売上</h1><p>前年より伸びた</p>"}}, "frame", 1}}),
         {"--project", "{project}", "--script",
          "closePanels,where:canvas,watchViewport,where:exportDeck,where:export.run,where:export.saved"},
         canvasShown, 300,
         [](const Work& w) {
             const View v = *viewport(w);
             if (!focusProject(w))
                 return QStringLiteral("xdotool could not focus the window");
             const QString path = w.root + QStringLiteral("/deck.pdf");
             if (const QString failed = exportDeckThroughSheet(w, v.at(720, 460), path); !failed.isEmpty())
                 return failed;
             const QString info = outputOf(QStringLiteral("pdfinfo"), {path}).value_or(QString());
             if (!info.contains(QStringLiteral("Pages:           2")))
                 return "the PDF is not a page per slide: " + info;
             // The HTML slide's page is the web engine's PDF of it, its words kept as text.
             const QString text = outputOf(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("2"),
                                                                         QStringLiteral("-l"), QStringLiteral("2"), path,
                                                                         QStringLiteral("-")})
                                      .value_or(QString())
                                      .normalized(QString::NormalizationForm_KC);
             return unless(text.contains(QStringLiteral("四半期の売上")) && text.contains(QStringLiteral("前年より伸びた")),
                           "the HTML slide's page lacks its words as text: " + text);
         }},
        {"update-band-from-the-feed-restart-asks-about-the-terminal-and-runs-the-new-copy", installedCopy,
         {"--project", "{project}"},
         [](const Work& w) { return unless(!visibleWindows(QFileInfo(w.project).fileName()).isEmpty(), "no project window"); }, 300,
         [](const Work& w) {
             const QString prefix = w.root + QStringLiteral("/prefix");
             if (const QString failed = w.app->stop(); !failed.isEmpty())
                 return "the first start " + failed;
             const QStringList arguments{QStringLiteral("--project"), QStringLiteral("{project}"), QStringLiteral("--script"),
                                         QStringLiteral("where:update.action,where:terminal.area,where:qt_msgbox_informativelabel,"
                                                        "where:update.restart,where:update.cancel,where:justUpdatedBand,"
                                                        "where:Wexly,where:再起動して 0.3.0 に更新")};
             if (const QString failed = w.app->startThrough(prefix + QStringLiteral("/current/bin/wexly"), arguments);
                 !failed.isEmpty())
                 return failed;
             // "アップデートを確認…", the application menu's first item, is enabled: it finds 0.3.0,
             // which is fetched, verified and unpacked beside the running copy, and the project
             // window's band offers the restart.
             const auto action = [&] { return shownBy(w, QStringLiteral("update.action")).value_or(QString()); };
             if (const QString failed = pressKeys(w, menuKeys(0, {})); !failed.isEmpty())
                 return failed;
             if (!becomesWithin(60, [&] { return action() == QStringLiteral("再起動してアップデート"); }))
                 return "\"アップデートを確認…\" brought no band offering the restart: its action reads \"" + action() + "\"";
             if (!QFileInfo(prefix + QStringLiteral("/versions/0.3.0/bin/wexly")).isExecutable())
                 return QStringLiteral("the ready update is not unpacked into versions/0.3.0");
             if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+j")}); !failed.isEmpty())
                 return failed;
             if (!waitForPlace(w, QStringLiteral("terminal.area")))
                 return QStringLiteral("Ctrl+J showed no terminal panel");
             // The restart asks about the terminal's running shell.
             if (!becomes([&] { return childProgramIn(w.project); }))
                 return QStringLiteral("the terminal started no shell in the project");
             const std::optional<QRect> restart = waitForPlace(w, QStringLiteral("update.action"));
             if (!restart || !clickAt(restart->center()))
                 return QStringLiteral("could not click \"再起動してアップデート\"");
             QString warning;
             const auto warned = [&] {
                 return becomes([&] {
                     return (warning = shownBy(w, QStringLiteral("qt_msgbox_informativelabel")).value_or(QString())) ==
                            QStringLiteral("開いているターミナルは終了します。");
                 });
             };
             if (!warned())
                 return "the restart with a terminal open did not warn of it: \"" + warning + "\"";
             // Cancelled, the update stays ready: the application menu's first item now restarts
             // into it, asking the same.
             const std::optional<QRect> cancel = waitForPlace(w, QStringLiteral("update.cancel"));
             if (!cancel || !clickAt(cancel->center()))
                 return QStringLiteral("the restart alert has no \"キャンセル\"");
             if (!becomes([&] { return lastLogLine(w, QStringLiteral(" qt_msgbox_informativelabel")).contains(QStringLiteral("[gone] ")); }))
                 return QStringLiteral("\"キャンセル\" left the restart alert up");
             const int alerts = logCount(w, QStringLiteral("[where] qt_msgbox_informativelabel "));
             // Clicked: the terminal has the keys, Alt included.
             if (const QString failed = clickingMenu(QStringLiteral("Wexly"), QStringLiteral("再起動して 0.3.0 に更新"))(w);
                 !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return logCount(w, QStringLiteral("[where] qt_msgbox_informativelabel ")) > alerts; }) || !warned())
                 return "the menu's \"再起動して 0.3.0 に更新\" did not ask about the open terminal: \"" + warning + "\"";
             const std::optional<QRect> confirm = waitForPlace(w, QStringLiteral("update.restart"));
             if (!confirm || !clickAt(confirm->center()))
                 return QStringLiteral("the restart alert has no \"再起動\"");
             if (const QString failed = w.app->followRelaunch(); !failed.isEmpty())
                 return failed;
             const QFileInfo current(prefix + QStringLiteral("/current"));
             if (!current.isSymLink() || current.canonicalFilePath() != QFileInfo(prefix + QStringLiteral("/versions/0.3.0")).canonicalFilePath())
                 return "after the restart \"current\" names " + current.symLinkTarget();
             if (!becomes([&] { return fileText(w.root + QStringLiteral("/relaunched.log")).endsWith(QStringLiteral("/current/bin/wexly")); }))
                 return QStringLiteral("the restart did not run the program of the new copy");
             return unless(becomesWithin(30, [&] { return whereIs(w, QStringLiteral("justUpdatedBand")).has_value(); }),
                           QStringLiteral("the new copy's window shows no just-updated band"));
         },
         {}, {}, false, false, {}, updateEnvironment},
        // Run from its build tree the copy cannot update itself: the band's "アップデート" says why
        // and offers the download page, which the browser opens, instead of checking again.
        {"update-band-on-a-copy-that-cannot-install-offers-the-download-page",
         [](const Work& w) {
             installedCopy(w);
             const QString browser = w.root + QStringLiteral("/page.sh");
             writeProgram(browser, "#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/pages.log\"\n");
         },
         {"--project", "{project}", "--script", "where:update.action,where:qt_msgbox_informativelabel,where:update.download"},
         [](const Work& w) { return unless(!visibleWindows(QFileInfo(w.project).fileName()).isEmpty(), "no project window"); }, 300,
         [](const Work& w) {
             const auto action = [&] { return shownBy(w, QStringLiteral("update.action")).value_or(QString()); };
             if (const QString failed = pressKeys(w, menuKeys(0, {})); !failed.isEmpty())
                 return failed;
             if (!becomesWithin(60, [&] { return action() == QStringLiteral("アップデート"); }))
                 return "\"アップデートを確認…\" brought no band offering the update: its action reads \"" + action() + "\"";
             const std::optional<QRect> update = waitForPlace(w, QStringLiteral("update.action"));
             if (!update || !clickAt(update->center()))
                 return QStringLiteral("could not click \"アップデート\"");
             QString why;
             if (!becomes([&] {
                     return (why = shownBy(w, QStringLiteral("qt_msgbox_informativelabel")).value_or(QString())) ==
                            QStringLiteral("この Wexly はインストールしたものではなく、ビルドしたフォルダなどから動いているため、自分では更新できません。");
                 }))
                 return "\"アップデート\" did not say why the copy cannot update itself: \"" + why + "\"";
             const std::optional<QRect> page = waitForPlace(w, QStringLiteral("update.download"));
             if (!page || !clickAt(page->center()))
                 return QStringLiteral("the alert has no \"ダウンロードページを開く\"");
             QString opened;
             return unless(becomes([&] { return (opened = fileText(w.root + QStringLiteral("/pages.log"))) == QStringLiteral("https://wexly.io/download/"); }),
                           "the browser was not handed the download page: \"" + opened + "\"");
         },
         {}, {}, false, false, {},
         [](const Work& w, QProcessEnvironment& environment) {
             updateEnvironment(w, environment);
             environment.insert(QStringLiteral("BROWSER"), w.root + QStringLiteral("/page.sh"));
         }},
        {"intro-shows-in-the-first-new-project", {}, {}, [](const Work&) { return QString(); }, 0,
         [](const Work& w) { return firstIntroAppears(w); }},
        {"intro-pages-to-done-and-help-shows-it-again", {}, {}, [](const Work&) { return QString(); }, 0,
         [](const Work& w) {
             if (const QString failed = firstIntroAppears(w); !failed.isEmpty())
                 return failed;
             for (int i = 0; i < 3; ++i)
                 if (const QString failed = clickIntroMain(); !failed.isEmpty())
                     return failed;
             if (!introShown())
                 return QStringLiteral("three clicks on \"次へ\" closed the sheet before its last slide");
             if (const QString failed = clickIntroMain(); !failed.isEmpty())
                 return failed;
             if (!becomes([] { return !introShown(); }))
                 return QStringLiteral("\"完了\" on the last slide did not close the sheet");
             if (!preferencesOnDisk(w).value(QStringLiteral("intro.seen")).toBool())
                 return QStringLiteral("\"intro.seen\" is not set after \"完了\"");
             // Help (the last menu), its first item.
             if (const QString failed = pressKeysIn(QStringLiteral("made"), menuKeys(6, {})); !failed.isEmpty())
                 return failed;
             QStringList sheets;
             if (!becomes([&] { return !(sheets = visibleWindows(introTitle)).isEmpty(); }))
                 return QStringLiteral("Help → \"Wexly の紹介\" showed no sheet");
             runs(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), sheets.first().trimmed()});
             (void)caughtUp(sheets.first());
             runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
             return unless(becomes([] { return !introShown(); }), QStringLiteral("Escape did not close the sheet"));
         },
         {}, {}, false, false, {}, {},
         // The window the sheet leaves has the keyboard: Ctrl+Q, sent to whichever window holds
         // it, quits.
         [](const Work&) {
             return unless(runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+q")}),
                           QStringLiteral("xdotool could not press Ctrl+Q"));
         }},
        {"home-relaunch-shows-the-recent-row-and-a-missing-folder-leaves-the-list",
         [](const Work& w) {
             // A first run: not introduced yet.
             QFile::remove(w.root + QStringLiteral("/config/Wexly/Wexly/io.wexly.Wexly.json"));
             QDir().mkpath(w.root + QStringLiteral("/home/Projects"));
         },
         {},
         [](const Work&) { return QString(); }, 0,
         [](const Work& w) {
             const QString folder = w.root + QStringLiteral("/home/Projects/made");
             QElapsedTimer shown;
             if (const QString failed = createProjectFromHome(w, shown, QStringLiteral("/home/Projects/made")); !failed.isEmpty())
                 return failed;
             if (!becomes(introShown))
                 return QStringLiteral("the first project's window showed no intro");
             // Relaunched on that project: it has been introduced, so its window comes alone.
             if (const QString failed = w.app->restart(QStringList{QStringLiteral("--project"), folder}); !failed.isEmpty())
                 return failed;
             if (!becomesWithin(30, [&] { return !visibleWindows(QStringLiteral("made")).isEmpty(); }))
                 return QStringLiteral("the relaunch opened no window for the project");
             QElapsedTimer quiet;
             quiet.start();
             while (quiet.elapsed() < 3500) {
                 if (introShown())
                     return QStringLiteral("the relaunch showed the intro again");
                 QThread::msleep(100);
             }
             // The home window, back once the only project window closes, reads its rows.
             const QStringList watching{QStringLiteral("--project"), QStringLiteral("{project}"), QStringLiteral("--script"),
                                        QStringLiteral("where:recent.made,where:missing.remove")};
             const auto homeRow = [&]() -> QString {
                 if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+w")}); !failed.isEmpty())
                     return failed;
                 return unless(becomesWithin(20, [] { return visibleWindows(QStringLiteral("Wexly")).size() == 1; }),
                               QStringLiteral("no home window after the project window closed"));
             };
             if (const QString failed = w.app->restart(watching); !failed.isEmpty())
                 return failed;
             if (const QString failed = homeRow(); !failed.isEmpty())
                 return failed;
             // "made", the folder holding it under the home folder, how long ago.
             const QRegularExpression present(QStringLiteral("^made ~/Projects \\d+ (秒|分)前$"));
             QString row;
             if (!becomes([&] { return present.match(row = shownBy(w, QStringLiteral("recent.made")).value_or(QString())).hasMatch(); }))
                 return "the home window's row reads \"" + row + "\"";
             // The folder goes; the next home window marks its row.
             if (!QDir(folder).removeRecursively())
                 return QStringLiteral("could not delete the project folder");
             if (const QString failed = w.app->restart(watching); !failed.isEmpty())
                 return failed;
             if (const QString failed = homeRow(); !failed.isEmpty())
                 return failed;
             const QRegularExpression missing(QStringLiteral("^made 見つかりません \\d+ (秒|分)前$"));
             if (!becomes([&] { return missing.match(row = shownBy(w, QStringLiteral("recent.made")).value_or(QString())).hasMatch(); }))
                 return "the row of the deleted folder reads \"" + row + "\"";
             const std::optional<QRect> place = waitForPlace(w, QStringLiteral("recent.made"));
             if (!place || !clickAt(place->center()))
                 return QStringLiteral("could not click the row");
             const std::optional<QRect> remove = waitForPlace(w, QStringLiteral("missing.remove"));
             if (!remove)
                 return QStringLiteral("a click on the missing folder's row brought no alert with \"一覧から取り除く\"");
             if (visibleWindows(QStringLiteral("フォルダが見つかりません")).isEmpty())
                 return QStringLiteral("the alert is not titled \"フォルダが見つかりません\"");
             if (!clickAt(remove->center()))
                 return QStringLiteral("could not click \"一覧から取り除く\"");
             if (!becomes([&] { return logCount(w, QStringLiteral("[gone] recent.made")) >= 1; }))
                 return QStringLiteral("\"一覧から取り除く\" left the row on the home window");
             // The stored list (JSON text) keeps the other project and loses this one.
             const auto storedPaths = [&] {
                 QStringList paths;
                 const QByteArray text = preferencesOnDisk(w).value(QStringLiteral("recentProjects")).toString().toUtf8();
                 for (const QJsonValue entry : QJsonDocument::fromJson(text).array())
                     paths.append(entry.toObject().value(QStringLiteral("path")).toString());
                 return paths;
             };
             return unless(becomes([&] { return !storedPaths().isEmpty() && !storedPaths().contains(folder); }),
                           "the stored list after the removal: " + storedPaths().join(u' '));
         }},
        {"new-file-step-then-a-typed-name", projectFiles({{"Sources/main.txt", "x\n"}}),
         {"--project", "{project}", "--script", "newFile,where:navigator.nameEntry.field"},
         [](const Work& w) { return unless(whereIs(w, QStringLiteral("navigator.nameEntry.field")).has_value(), "no name entry row"); },
         300,
         [](const Work& w) {
             if (const QString failed = pressKeys(w, typing(QStringLiteral("x")) << QStringLiteral("period") << QStringLiteral("m")
                                                                               << QStringLiteral("d") << QStringLiteral("Return"));
                 !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return QFileInfo::exists(w.project + QStringLiteral("/Sources/x.md")); }),
                           "no Sources/x.md after typing its name");
         }},
        {"rename-readme-step-then-a-typed-name", projectFiles({{"README.md", "# r\n"}}),
         {"--project", "{project}", "--script", "renameReadme,where:navigator.nameEntry.field"},
         [](const Work& w) { return unless(whereIs(w, QStringLiteral("navigator.nameEntry.field")).has_value(), "no name entry row"); },
         300,
         [](const Work& w) {
             QStringList keys{QStringLiteral("ctrl+a")};
             keys << typing(QStringLiteral("READ")) << QStringLiteral("period") << QStringLiteral("m") << QStringLiteral("d")
                  << QStringLiteral("Return");
             if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] {
                               return QFileInfo::exists(w.project + QStringLiteral("/READ.md"))
                                      && !QFileInfo::exists(w.project + QStringLiteral("/README.md"));
                           }),
                           "README.md was not renamed READ.md");
         }},
        {"file-picker-step-then-a-name-and-a-click", projectFiles({{"README.md", "# r\n"}}),
         {"--project", "{project}", "--demo-seed", "--script", "closePanels,where:canvas,filePicker,where:filePicker.search,where:filePicker.row.README.md"},
         [](const Work& w) { return unless(whereIs(w, QStringLiteral("filePicker.search")).has_value(), "no file picker"); },
         300,
         [](const Work& w) {
             // A click into the picker's field as a person's would be, then its keys.
             const std::optional<QRect> field = whereIs(w, QStringLiteral("filePicker.search"));
             if (!focusProject(w) || !field || !clickAt(field->center()))
                 return QStringLiteral("no click into the picker's field");
             if (const QString failed = pressKeys(w, typing(QStringLiteral("README")) << QStringLiteral("Return"));
                 !failed.isEmpty())
                 return failed;
             (void)inputHandledIn(w);
             // The held card follows the pointer over the board first, then a click puts it down.
             const std::optional<QRect> canvas = whereIs(w, QStringLiteral("canvas"));
             const QPoint at = canvas ? canvas->center() - QPoint(200, 150) : QPoint();
             if (!canvas || !runs(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x() - 20),
                                                              QString::number(at.y() - 20)}))
                 return QStringLiteral("no pointer over the board");
             (void)inputHandledIn(w);
             if (!clickAt(at))
                 return QStringLiteral("no click on the board");
             return unless(becomes([&] {
                               return boardFileHolds(w, {QStringLiteral("\"fileCard\""), QStringLiteral("\"README.md\"")});
                           }),
                           "no file card for README.md in the board file");
         }},
        {"comment-probe-compose-then-keys-post-a-thread", {},
         {"--project", "{project}", "--script", "closePanels,commentProbe:compose,where:commentInput"},
         [](const Work& w) {
             return unless(whereIs(w, QStringLiteral("commentInput")).has_value()
                               && boardFileHolds(w, {QStringLiteral("この枠の名前、もっと具体的に")}),
                           "no comment composer over the probe's scene");
         },
         300,
         [](const Work& w) {
             if (const QString failed = pressKeys(w, typing(QStringLiteral("zzcheck")) << QStringLiteral("ctrl+Return"));
                 !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return boardFileHolds(w, {QStringLiteral("\"zzcheck\"")}); }),
                           "the typed comment is not a thread in the board file");
         }},
        {"demo-slides-presented-then-right", {},
         {"--project", "{project}", "--script", "demoSlides,presentWindowed,where:presenter.counter"},
         [](const Work& w) {
             return unless(shownBy(w, QStringLiteral("presenter.counter")) == QStringLiteral("1 / 3"),
                           "the presenter does not show \"1 / 3\"");
         },
         300,
         [](const Work& w) {
             if (!focusProject(w))
                 return QStringLiteral("no project window to focus");
             if (const QString failed = pressKeys(w, {QStringLiteral("Right")}); !failed.isEmpty())
                 return failed;
             return unless(becomes([&] { return shownBy(w, QStringLiteral("presenter.counter")) == QStringLiteral("2 / 3"); }),
                           "Right did not bring the show to \"2 / 3\"");
         }},
        {"palette-step-then-japanese-typed-shows-the-board", projectFiles({{"README.md", "# r\n"}}),
         {"--project", "{project}", "--script", "editor,palette,watchViewport,where:centerBand"},
         [](const Work& w) {
             return unless(lastLogLine(w, "[viewport] ").contains(QStringLiteral("palette")),
                           "the palette did not open over the editor");
         },
         300,
         [](const Work& w) {
             // The centre band lives on the board surface only: it is written again each time
             // the board comes back.
             const auto boardShown = [&] { return logCount(w, QStringLiteral("[where] centerBand ")); };
             const int before = boardShown();
             if (!focusProject(w))
                 return QStringLiteral("no project window to focus");
             if (!inputMethodOn())
                 return QStringLiteral("the input method never came on for the palette's field");
             QThread::msleep(300);
             // Anthy composes the romaji as hiragana, F7 turns it to katakana, Return commits.
             if (const QString failed = pressKeys(w, {QStringLiteral("b"), QStringLiteral("o"), QStringLiteral("minus"),
                                                      QStringLiteral("d"), QStringLiteral("o"), QStringLiteral("F7"),
                                                      QStringLiteral("Return")});
                 !failed.isEmpty())
                 return failed;
             QThread::msleep(300);
             if (!inputMethodOff())
                 return QStringLiteral("the input method did not turn off");
             QThread::msleep(400);
             if (boardShown() != before || !lastLogLine(w, "[viewport] ").contains(QStringLiteral("palette")))
                 return QStringLiteral("committing the composition ran a row before Return");
             // The query lists the board rows first; Return runs the first, which shows the board.
             if (const QString failed = pressKeys(w, {QStringLiteral("Return")}); !failed.isEmpty())
                 return failed;
             if (!becomes([&] { return boardShown() > before; }))
                 return QStringLiteral("\"ボード\" and Return did not bring the board surface");
             return unless(becomes([&] { return !lastLogLine(w, "[viewport] ").contains(QStringLiteral("palette")); }),
                           "the palette stayed open after its row ran");
         },
         {}, {}, true},
        {"terminal-dock-right-split-then-a-typed-line-shows-on-its-screen", {},
         {"--project", "{project}", "--script",
          "terminalDock:rightsplit,where:projectWindowView,where:terminalPanel,where:terminal.divider,where:terminal.focused"},
         [](const Work& w) {
             // Up once the focused terminal's shell has printed its prompt.
             return unless(whereIs(w, QStringLiteral("terminal.divider")).has_value()
                               && !shownBy(w, QStringLiteral("terminal.focused")).value_or(QString()).isEmpty(),
                           "no split terminal panel with a prompt in its focused terminal");
         },
         300,
         [](const Work& w) {
             const std::optional<QRect> window = whereIs(w, QStringLiteral("projectWindowView"));
             const std::optional<QRect> panel = whereIs(w, QStringLiteral("terminalPanel"));
             if (!window || !panel || panel->center().x() <= window->center().x())
                 return QStringLiteral("the terminals are not docked on the right");
             const std::optional<QRect> typedInto = whereIs(w, QStringLiteral("terminal.focused"));
             // No click: the keys go where the step left the focus.
             if (const QString failed = pressKeys(w, typing(QStringLiteral("echo ok")) << QStringLiteral("Return"));
                 !failed.isEmpty())
                 return failed;
             const auto rows = [&] { return shownBy(w, QStringLiteral("terminal.focused")).value_or(QString()).split(u'\t'); };
             if (!becomes([&] { return rows().contains(QStringLiteral("ok")); }))
                 return "the focused terminal's screen shows no line \"ok\": " + rows().join(QStringLiteral(" | "));
             return unless(whereIs(w, QStringLiteral("terminal.focused")) == typedInto,
                           "the keys moved the focus to another terminal");
         },
         {}, {}, false, false, {},
         [](const Work&, QProcessEnvironment& environment) {
             // A plain shell without a profile: the case's HOME holds none.
             environment.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/sh"));
         }},
        {"help-button-docs-run-the-browser", {},
         {"--project", "{project}", "--script", "where:help.menu,where:Wexly のドキュメント"},
         [](const Work& w) { return unless(whereIs(w, QStringLiteral("help.menu")).has_value(), "no Help button"); },
         300,
         [](const Work& w) {
             const std::optional<QRect> button = whereIs(w, QStringLiteral("help.menu"));
             if (!focusProject(w) || !button || !clickAt(button->center()))
                 return QStringLiteral("no click on the Help button");
             const std::optional<QRect> item = waitForPlace(w, QStringLiteral("Wexly のドキュメント"));
             if (!item || !clickAt(item->center()))
                 return QStringLiteral("the Help button's menu shows no \"Wexly のドキュメント\"");
             QString opened;
             if (!becomes([&] { return (opened = fileText(w.root + QStringLiteral("/browser.log"))).contains(QStringLiteral("/docs/")); }))
                 return "the test's BROWSER was not run with the /docs/ address: " + opened;
             return QString();
         },
         {}, {}, false, false, {},
         [](const Work& w, QProcessEnvironment& environment) {
             // The address the application hands the desktop's browser, and nothing opened.
             const QString browser = w.root + QStringLiteral("/docs-browser.sh");
             QFile script(browser);
             if (script.open(QIODevice::WriteOnly))
                 script.write("#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/browser.log\"\n");
             script.close();
             QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
             environment.insert(QStringLiteral("BROWSER"), browser);
         }},
    };
    return table;
}

bool makeFolder(const QString& path, QFile::Permissions permissions = {})
{
    if (!QDir().mkpath(path))
        return false;
    return permissions == QFile::Permissions{} || QFile::setPermissions(path, permissions);
}

// What the bus starts for the application (the desktop's keyring) keeps its files in the case's
// folders too, not in the HOME the bus was started with.
void shareFoldersWithTheBus()
{
    const QString name = QStringLiteral("wexly-e2e-activation");
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        if (bus.isConnected()) {
            QDBusArgument folders;
            folders.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
            for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
                folders.beginMapEntry();
                folders << QString::fromLatin1(variable) << qEnvironmentVariable(variable);
                folders.endMapEntry();
            }
            folders.endMap();
            QDBusMessage update = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                                 QStringLiteral("org.freedesktop.DBus"),
                                                                 QStringLiteral("UpdateActivationEnvironment"));
            update << QVariant::fromValue(folders);
            bus.call(update, QDBus::Block, 5000);
        }
    }
    QDBusConnection::disconnectFromBus(name);
}

int run(const QString& executable, const Case& c)
{
    // What such a case presses and checks needs an X server: without one it would pass having
    // driven nothing.
    if (c.onX && qgetenv("QT_QPA_PLATFORM") != "xcb") {
        std::fprintf(stderr, "%s: this case presses keys and reads the screen through an X server; run it as e2e_xvfb_%s\n",
                     qPrintable(c.name), qPrintable(c.name));
        return 1;
    }
    QTemporaryDir temporary;
    if (!temporary.isValid())
        return 2;
    Work work;
    work.root = QDir(temporary.path()).canonicalPath();
    work.project = work.root + QStringLiteral("/project");
    work.runtime = work.root + QStringLiteral("/runtime");
    for (const char* folder : {"home", "config", "data", "cache", "project"})
        makeFolder(work.root + '/' + QLatin1String(folder));
    makeFolder(work.runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The runner's own git and helpers read the case's HOME too, never the machine's: its git
    // identity and configuration would make a row pass here and fail on a fresh machine.
    qputenv("HOME", QFile::encodeName(work.root + "/home"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(work.root + "/config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(work.root + "/data"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(work.root + "/cache"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(work.runtime));
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    for (const char* name : {"GIT_CONFIG_GLOBAL", "GIT_AUTHOR_NAME", "GIT_AUTHOR_EMAIL", "GIT_COMMITTER_NAME", "GIT_COMMITTER_EMAIL"})
        qunsetenv(name);
    shareFoldersWithTheBus();
    // The first-run intro would cover the window of every case but its own.
    if (!c.name.startsWith(QStringLiteral("intro-")))
        writePreferences(work, {{QStringLiteral("intro.seen"), true}});
    if (c.fixture)
        c.fixture(work);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", work.root + "/home");
    environment.insert("XDG_CONFIG_HOME", work.root + "/config");
    environment.insert("XDG_DATA_HOME", work.root + "/data");
    environment.insert("XDG_CACHE_HOME", work.root + "/cache");
    environment.insert("XDG_RUNTIME_DIR", work.runtime);
    if (!environment.contains("QT_QPA_PLATFORM"))
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    if (c.environment)
        c.environment(work, environment);
    // Leaks are looked for at exit (the application's own defaults leave them out), with whole
    // stacks: the libraries below us allocate through Qt, whose frames the fast unwinder cannot
    // cross, and their suppressions name the library's module.
    if (c.quit) {
        const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           (options.isEmpty() ? QString() : options + u':') + QStringLiteral("detect_leaks=1:fast_unwind_on_malloc=0"));
    }

    // A bus of the case's own, so the keyring and its items go when the case ends.
    QProcess bus;
    if (c.secrets) {
        for (const char* name : {"GNOME_KEYRING_CONTROL", "SSH_AUTH_SOCK"})
            environment.remove(QString::fromLatin1(name));
        bus.setProcessEnvironment(environment);
        bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1")});
        QString address;
        const bool up = bus.waitForStarted(10000) && becomes([&] {
            bus.waitForReadyRead(100);
            address += QString::fromUtf8(bus.readAllStandardOutput());
            return address.contains(u'\n');
        });
        if (!up) {
            std::fprintf(stderr, "%s: no session bus (scripts/setup installs dbus)\n", qPrintable(c.name));
            return 1;
        }
        environment.insert("DBUS_SESSION_BUS_ADDRESS", address.trimmed());
        QProcess keyring;
        keyring.setProcessEnvironment(environment);
        keyring.start(QStringLiteral("gnome-keyring-daemon"), {QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        keyring.write("wexly-e2e-keyring");
        keyring.closeWriteChannel();
        if (!keyring.waitForFinished(20000) || keyring.exitCode() != 0) {
            std::fprintf(stderr, "%s: the keyring did not start (scripts/setup installs gnome-keyring)\n", qPrintable(c.name));
            bus.kill();
            bus.waitForFinished(2000);
            return 1;
        }
        // The runner's own secret-tool calls go to the same bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.trimmed().toUtf8());
        qputenv("HOME", QFile::encodeName(work.root + "/home"));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(work.runtime));
        qputenv("XDG_DATA_HOME", QFile::encodeName(work.root + "/data"));
    }

    if (c.beforeStart) {
        if (const QString failed = c.beforeStart(work); !failed.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(c.name), qPrintable(failed));
            if (bus.state() == QProcess::Running) {
                bus.terminate();
                bus.waitForFinished(5000);
            }
            return 1;
        }
    }

    // The sound server and the speech service, in the foreground so that their ids are ours.
    QProcess soundServer;
    QProcess speechService;
    const auto endServices = [&] {
        for (QProcess* service : {&speechService, &soundServer}) {
            if (service->state() == QProcess::NotRunning)
                continue;
            service->terminate();
            if (!service->waitForFinished(3000)) {
                service->kill();
                service->waitForFinished(2000);
            }
        }
    };
    if (c.sound) {
        environment.remove(QStringLiteral("PULSE_SERVER"));
        environment.remove(QStringLiteral("SPEECHD_ADDRESS"));
        soundServer.setProcessEnvironment(environment);
        soundServer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        soundServer.start(QStringLiteral("pulseaudio"),
                          {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                           QStringLiteral("--load=module-null-sink"), QStringLiteral("--load=module-native-protocol-unix")});
        const bool soundUp = soundServer.waitForStarted(5000) &&
                             becomes([&] { return QFileInfo::exists(work.runtime + QStringLiteral("/pulse/native")); });
        if (soundUp) {
            speechService.setProcessEnvironment(environment);
            speechService.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            speechService.start(QStringLiteral("speech-dispatcher"), {QStringLiteral("-s"), QStringLiteral("-t"), QStringLiteral("120")});
        }
        const bool speechUp = soundUp && speechService.waitForStarted(5000) && becomes([&] {
            return QFileInfo::exists(work.runtime + QStringLiteral("/speech-dispatcher/speechd.sock"));
        });
        if (!speechUp) {
            std::fprintf(stderr, "%s: %s did not start (scripts/setup installs it)\n", qPrintable(c.name),
                         soundUp ? "speech-dispatcher" : "pulseaudio");
            endServices();
            return 1;
        }
        work.speech = &speechService;
    }

    // The input method in the same session, its Anthy engine in the default group.
    QProcess inputMethod;
    if (c.inputMethod && environment.value("QT_QPA_PLATFORM") == "xcb") {
        makeFolder(work.root + "/config/fcitx5");
        QFile profile(work.root + "/config/fcitx5/profile");
        if (!profile.open(QIODevice::WriteOnly))
            return 1;
        profile.write("[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=anthy\n\n"
                      "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                      "[Groups/0/Items/1]\nName=anthy\nLayout=\n\n[GroupOrder]\n0=Default\n");
        profile.close();
        environment.insert("QT_IM_MODULE", "fcitx");
        environment.insert("XMODIFIERS", "@im=fcitx");
        inputMethod.setProcessEnvironment(environment);
        inputMethod.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        inputMethod.start(QStringLiteral("fcitx5"), {QStringLiteral("--keep")});
        if (!inputMethod.waitForStarted(10000)) {
            std::fprintf(stderr, "%s: fcitx5 did not start (scripts/setup installs it)\n", qPrintable(c.name));
            return 1;
        }
        // Up once it owns its name on the session bus; asking fcitx5-remote before that
        // would have the bus start a second one without this profile.
        const bool up = becomes([&] {
            QProcess owner;
            owner.start(QStringLiteral("dbus-send"),
                        {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=org.freedesktop.DBus"),
                         QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                         QStringLiteral("string:org.fcitx.Fcitx5")});
            return owner.waitForFinished(5000) && owner.exitCode() == 0 &&
                   QString::fromUtf8(owner.readAllStandardOutput()).contains(QStringLiteral("boolean true"));
        });
        if (!up) {
            std::fprintf(stderr, "%s: fcitx5 did not come up\n", qPrintable(c.name));
            inputMethod.kill();
            inputMethod.waitForFinished(2000);
            return 1;
        }
    }

    App app(work, executable, environment);
    if (const QString failed = app.start(c.arguments); !failed.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(c.name), qPrintable(failed));
        return 1;
    }
    work.app = &app;

    QElapsedTimer elapsed;
    elapsed.start();
    QString missing = c.missing(work);
    // The instrumented application's first window on a busy two-core machine.
    while (!missing.isEmpty() && elapsed.elapsed() < 90000 && app.running()) {
        app.waitFor(50);
        missing = c.missing(work);
    }
    if (missing.isEmpty() && c.settleMs > 0)
        app.waitFor(c.settleMs);
    if (missing.isEmpty() && c.secondStart)
        missing = c.secondStart(work, executable, environment);
    if (missing.isEmpty() && c.onX && environment.value("QT_QPA_PLATFORM") == "xcb")
        missing = c.onX(work);
    const bool stillRunning = app.running();
    if (inputMethod.state() == QProcess::Running) {
        inputMethod.terminate();
        if (!inputMethod.waitForFinished(5000))
            inputMethod.kill();
    }
    // A leak-checked row quits by its command once it holds; the leak check then takes a while.
    QString quitFailed;
    if (c.quit && missing.isEmpty() && stillRunning)
        quitFailed = c.quit(work);
    else
        app.signal(SIGTERM);
    const bool ended = quitFailed.isEmpty() && app.waitFor(c.quit ? 30000 : 10000);
    if (!ended) {
        app.signal(SIGKILL);
        app.waitFor(2000);
    }
    work.app = nullptr;
    endServices();
    // The keyring leaves with its bus.
    if (bus.state() == QProcess::Running) {
        bus.terminate();
        if (!bus.waitForFinished(5000))
            bus.kill();
    }
    if (!quitFailed.isEmpty()) {
        std::fprintf(stderr, "%s: the quit command failed: %s\n", qPrintable(c.name), qPrintable(quitFailed));
        return 1;
    }
    if (!ended) {
        std::fprintf(stderr, "%s: did not end within %s\n", qPrintable(c.name),
                     c.quit && missing.isEmpty() && stillRunning ? "30 s of its quit command" : "10 s of SIGTERM");
        return 1;
    }
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "%s: %s (after %lld ms)\n--- trace log ---\n%s\n", qPrintable(c.name), qPrintable(missing),
                     elapsed.elapsed(), readAll(work.logPath()).constData());
        return 1;
    }
    if (!stillRunning || !app.endedWithZero()) {
        std::fprintf(stderr, "%s: ended with %s\n", qPrintable(c.name), qPrintable(app.ending()));
        return 1;
    }
    if (c.afterExit) {
        if (const QString lost = c.afterExit(work); !lost.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(c.name), qPrintable(lost));
            return 1;
        }
    }
    std::printf("%s: passed in %lld ms\n", qPrintable(c.name), elapsed.elapsed());
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // A process the application starts in its own place (a relaunch) becomes the runner's child.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // On X the runner reads the screen, which takes a GUI application.
    std::unique_ptr<QCoreApplication> runner;
    if (qgetenv("QT_QPA_PLATFORM") == "xcb")
        runner = std::make_unique<QGuiApplication>(argc, argv);
    else
        runner = std::make_unique<QCoreApplication>(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: e2e_runner WEXLY (--list | CASE)\n");
        return 2;
    }
    if (arguments[2] == QStringLiteral("--list")) {
        for (const Case& c : cases())
            std::printf("%s\n", qPrintable(c.name));
        return 0;
    }
    // The cases whose checks all run without an X server.
    if (arguments[2] == QStringLiteral("--list-offscreen")) {
        for (const Case& c : cases())
            if (!c.onX)
                std::printf("%s\n", qPrintable(c.name));
        return 0;
    }
    for (const Case& c : cases()) {
        if (c.name == arguments[2])
            return run(arguments[1], c);
    }
    std::fprintf(stderr, "no case %s\n", qPrintable(arguments[2]));
    return 2;
}

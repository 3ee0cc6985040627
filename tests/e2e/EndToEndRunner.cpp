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
#include "EndToEndSupport.h"

namespace e2e {

// Every row of rows/, the areas in a fixed order.
const QList<Case>& cases()
{
    static const QList<Case> table = [] {
        QList<Case> all;
        for (QList<Case> (*rows)() : {canvasRows, boardEditingRows, editorRows,
                                       languageServerRows, fileRows, sourceControlRows,
                                       terminalRows, agentRows, tourRows, commentRows,
                                       slideRows, homeRows, settingsRows, keyboardRows,
                                       menuRows, updateRows, harnessRows})
            all += rows();
        return all;
    }();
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

} // namespace e2e

using namespace e2e;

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

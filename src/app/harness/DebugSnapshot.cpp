// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/harness/DebugSnapshot.h"

#include "app/harness/HarnessHost.h"
#include "app/harness/HarnessOptions.h"
#include "app/harness/HarnessTasks.h"
#include "app/harness/PerfProbe.h"

#include "domain/core/NumberText.h"
#include "domain/presets/ComponentRegistry.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/CanvasInteraction.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "services/platform/TraceLog.h"
#include "services/project/ProjectPaths.h"
#include "ui/project/ProjectWindow.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QSaveFile>
#include <QtCore/QUuid>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wexly {

HarnessHost::~HarnessHost() = default;

namespace DebugSnapshot {

namespace {

// Set only once a run's project has matched, so a call for another folder's window leaves the
// single run available.
bool ran = false;

// Qt's PNG writer maps quality 80 to zlib level 1.
constexpr int pngQuality = 80;

QString standardised(const QString& path)
{
    // Makes two spellings of a folder comparable as text: with /work as the current folder,
    // "./demo/" and "/work/demo" both become "/work/demo". Links are not resolved, so a link and
    // its target still compare as different.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString lastComponent(const QString& path)
{
    // Cleaning drops a trailing slash first, because fileName() of "/work/demo/" would be empty
    // instead of "demo".
    return QFileInfo(QDir::cleanPath(path)).fileName();
}

void placeWindow(ProjectModel& model, HarnessHost& host, const QString& value)
{
    const std::optional<QRect> screen = host.mainScreen();
    if (!screen)
        return;
    const std::optional<QRect> frame = windowFrame(value, *screen);
    if (!frame)
        return;
    const QString name = lastComponent(model.project().rootURL);
    for (const HarnessWindow& window : host.windows()) {
        if (window.title == name) {
            host.setWindowFrame(window.id, *frame);
            return;
        }
    }
}

} // namespace

std::optional<QString> argument(const QString& name, const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(name);
    // An option standing last has no value. The following argument is taken as it is, even when it
    // looks like another option.
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return arguments[at + 1];
}

std::optional<QString> argument(const QString& name)
{
    // The arguments never change while the process runs; read them once.
    static QMutex mutex;
    static std::optional<QStringList> cached;
    // Guards the first fill of the cache, as callers may be on different threads. The application
    // object must exist by the first call: Qt returns an empty list before that, and the cache
    // would keep it.
    QMutexLocker locker(&mutex);
    if (!cached)
        cached = QCoreApplication::arguments();
    return argument(name, *cached);
}

bool scriptedRan()
{
    return ran;
}

void resetScriptedRanForTesting()
{
    ran = false;
}

void runScriptedActions(ProjectModel& model, HarnessHost& host)
{
    runScriptedActions(model, host, QCoreApplication::arguments());
}

void runScriptedActions(ProjectModel& model, HarnessHost& host, const QStringList& arguments)
{
    if (ran)
        return;
    const HarnessOptions options = HarnessOptions::read(arguments);
    if (!options.project)
        return;
    if (standardised(*options.project) != standardised(model.project().rootURL))
        return;
    // Set after the checks that can turn the call away and before any action, so a nested call
    // made by one of the actions below returns at once.
    ran = true;

    // Pruning comes before placing because placeWindow takes the first window with the project's
    // title, so duplicates should be asked to close by then. Seeding precedes the probe and the
    // script, which both work on the same model's boards.
    pruneWindows(host, lastComponent(model.project().rootURL));
    if (options.windowFrame)
        placeWindow(model, host, *options.windowFrame);
    if (options.demoSeed)
        demoSeed(model);
    if (options.ask) {
        model.layout().setRightOpen(true);
        model.sendToAgent(*options.ask);
    }
    if (const std::optional<qint64> count = options.perfCount())
        PerfProbe::run(model.boards(), *count, arguments);
    if (options.script)
        runScript(model, host, *options.script);
}

void pruneWindows(HarnessHost& host, const QString& projectName)
{
    bool kept = false;
    for (const HarnessWindow& window : host.windows()) {
        // Hidden windows are neither kept nor closed, so a hidden one with the right title cannot
        // take the place of the visible one.
        if (!window.visible)
            continue;
        if (!kept && window.title == projectName) {
            kept = true;
            continue;
        }
        // With project "demo" and visible titles "demo", "other", "demo" and an empty one, the
        // first stays, the next two are closed and the untitled one is left alone. If no title
        // matches, each visible titled window is closed.
        if (window.title == projectName || !window.title.isEmpty())
            host.closeWindow(window.id);
    }
}

void demoSeed(ProjectModel& model)
{
    BoardModel* board = model.boards().boardModel();
    if (!board)
        return;
    const QString texts[] = {
        QStringLiteral("家族や恋人と、気になる場所を一つの地図に重ねたい"),
        QStringLiteral("旅行の前に候補を集める"),
        QStringLiteral("当日どこで集合するか"),
        QStringLiteral("写真を後から一緒に見返したい"),
    };
    const Size size = ComponentRegistry::definition(NodeKind::note).defaultSize;
    for (int i = 0; i < 4; ++i) {
        // The notes' centres form a two by two grid: (300, 200), (520, 200), (300, 340), (520,
        // 340). The row relies on integer division, so i / 2 gives 0, 0, 1, 1.
        const double x = i % 2 == 0 ? 300 : 520;
        const double y = (i / 2) * 140 + 200;
        // The rectangle starts at its top left corner, so half the default size is taken off the
        // centre.
        addNode(*board, NodeKind::note, JSONObject{{QStringLiteral("text"), JSONValue(texts[i])}},
                Rect(x - size.width / 2, y - size.height / 2, size.width, size.height), true);
    }
    if (CanvasInteraction* interaction = board->interaction())
        interaction->endEditing();
    board->selectAll();
    // Tests quit the application while these edits still wait for their write.
    TraceLog::trace(u"harness", [] { return QStringLiteral("demonstration notes placed"); });
}

std::optional<QString> writeNewerBoardFile(ProjectModel& model)
{
    const Project& project = model.project();
    // The folder as the board store takes it: inside the project once links are resolved.
    if (!ProjectPaths::isInside(project.boardsURL(), project.rootURL))
        return std::nullopt;
    const std::optional<QString> folder = ProjectPaths::resolved(project.boardsURL());
    if (!folder)
        return std::nullopt;
    // Holding the folder open ties the file creation below to this very folder, even if its path
    // is replaced meanwhile. O_NOFOLLOW refuses a link only in the last path component, which is
    // why the path is resolved first.
    const int dir = ::open(QFile::encodeName(*folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return std::nullopt;
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json");
    // O_EXCL makes an existing name fail instead of being overwritten. The new descriptor stays
    // valid after the folder's is closed.
    const int fd = ::openat(dir, QFile::encodeName(name).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    ::close(dir);
    if (fd < 0)
        return std::nullopt;
    const QByteArray bytes = QStringLiteral(R"({"name":"新しい版のボード","formatVersion":9})").toUtf8();
    // The length counts UTF-8 bytes, not characters. A short write is treated like an error: no
    // path is returned and no row is listed.
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    // Built from the project's own boards path, not the resolved folder used for writing.
    const QString path = project.boardsURL() + u'/' + name;
    if (!written)
        return std::nullopt;
    const ProjectStoreError error{ProjectStoreError::Kind::newerFormat, QString()};
    if (const std::optional<UnreadableBoard> row = UnreadableBoard::make(path, error))
        model.boards().appendUnreadableBoard(*row);
    return path;
}

double snapshotDelay(double fallback, const QStringList& arguments)
{
    const auto text = argument(QStringLiteral("--snapshot-delay"), arguments);
    if (!text)
        return fallback;
    const auto seconds = doubleFromText(*text);
    // The finite check matters because NaN or infinity would otherwise reach the conversion to int
    // milliseconds in scheduleIfRequested.
    if (!seconds || !std::isfinite(*seconds))
        return fallback;
    return std::max(0.0, *seconds);
}

void scheduleIfRequested(double delay)
{
    const auto path = argument(QStringLiteral("--snapshot"));
    if (!path)
        return;
    // The cap of one day keeps the product within int: 86400 s is 86,400,000 ms, while a value
    // such as 1e12 s would overflow the conversion.
    const double seconds = std::min(snapshotDelay(delay, QCoreApplication::arguments()), 86400.0);
    // The task holds its own copy of the path, since it runs after this function has returned. The
    // window is chosen only then, not now.
    HarnessTasks::after(int(seconds * 1000.0), [path = *path] { capture(path); });
}

void capture(const QString& path, const std::optional<QString>& window)
{
    std::optional<QString> title = window;
    // An explicit title wins over --project; with neither, the title stays unset and each visible
    // window competes on width.
    if (!title) {
        if (const auto project = argument(QStringLiteral("--project")))
            title = ProjectWindow::projectName(*project);
    }

    QWidget* chosen = nullptr;
    for (QWidget* candidate : QApplication::topLevelWidgets()) {
        if (!candidate->isVisible() || (title && candidate->windowTitle() != *title))
            continue;
        // Strictly wider only, so the first of equally wide windows wins.
        if (!chosen || candidate->frameGeometry().width() > chosen->frameGeometry().width())
            chosen = candidate;
    }
    if (!chosen)
        return;

    // grab() has the widget paint itself, so windows lying over it do not show, and the system's
    // frame is not in the picture although it counted in the width comparison.
    const QPixmap picture = chosen->grab();
    if (picture.isNull())
        return;
    // Written whole and renamed into place, so a reader waiting for the file never sees half
    // a picture; a missing folder is not created. Light compression: the capture is for
    // reading back at once, and deflate's effort is most of its cost.
    QSaveFile file(path);
    // Without commit() the temporary file is discarded when QSaveFile is destroyed, so a failed
    // save leaves an earlier picture at this path as it was.
    if (file.open(QIODevice::WriteOnly) && picture.save(&file, "PNG", pngQuality))
        file.commit();
}

} // namespace DebugSnapshot
} // namespace wexly

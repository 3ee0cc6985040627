// SPDX-License-Identifier: GPL-3.0-or-later
#include "DebugSnapshot.h"

#include "core/NumberText.h"
#include "project/ProjectWindow.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QTimer>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cmath>

namespace wexly::DebugSnapshot {

std::optional<QString> argument(const QString& name, const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(name);
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return arguments[at + 1];
}

std::optional<QString> argument(const QString& name)
{
    // The arguments never change while the process runs; read them once.
    static QMutex mutex;
    static std::optional<QStringList> cached;
    QMutexLocker locker(&mutex);
    if (!cached)
        cached = QCoreApplication::arguments();
    return argument(name, *cached);
}

double snapshotDelay(double fallback, const QStringList& arguments)
{
    const auto text = argument(QStringLiteral("--snapshot-delay"), arguments);
    if (!text)
        return fallback;
    const auto seconds = doubleFromText(*text);
    if (!seconds || !std::isfinite(*seconds))
        return fallback;
    return std::max(0.0, *seconds);
}

void scheduleIfRequested(double delay)
{
    const auto path = argument(QStringLiteral("--snapshot"));
    if (!path)
        return;
    const double seconds = snapshotDelay(delay, QCoreApplication::arguments());
    const int msecs = int(std::min(seconds * 1000.0, double(std::numeric_limits<int>::max())));
    QTimer::singleShot(msecs, Qt::PreciseTimer, qApp, [path = *path] { capture(path); });
}

void capture(const QString& path, const std::optional<QString>& window)
{
    std::optional<QString> title = window;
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

    const QPixmap picture = chosen->grab();
    if (picture.isNull())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG") || png.isEmpty())
        return;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(png);
}

} // namespace wexly::DebugSnapshot

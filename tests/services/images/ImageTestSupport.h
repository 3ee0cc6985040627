// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Fixtures, real peers and event-loop waiting for the picture and PDF services tests.

#include "support/BuildPaths.h"
#include "support/EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace wexly::test {

inline QString picture(const char* name)
{
    return wexly::build::testData("/fixtures/pictures/") + QString::fromUtf8(name);
}

inline QString pdf(const char* name)
{
    return wexly::build::testData("/fixtures/pdf/") + QString::fromUtf8(name);
}

// Runs the main thread's events until `done` holds; false after ten seconds.
template <typename Condition>
bool waitUntil(Condition done)
{
    QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        wexly::test::awaitEvents(20);
    }
    return true;
}

// A real program's standard output; a missing program fails the test.
inline QByteArray runTool(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForStarted(10000)) << program.toStdString() << " is missing (scripts/setup installs it)";
    process.waitForFinished(60000);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

// Sets a file's modification time, so that a rewrite is seen as one however fast it came.
inline void setModificationTime(const QString& path, qint64 seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

} // namespace wexly::test

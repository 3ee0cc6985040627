// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starting the real application the way a person does, with folders of its own.

#include "support/BuildPaths.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <functional>

namespace wexly::app_test {

// HOME, the XDG folders and a private runtime folder, all inside one temporary folder.
struct AppFolders {
    QTemporaryDir dir;
    QString runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    AppFolders()
    {
        for (const char* name : {"home", "config", "data", "cache", "runtime"})
            QDir(dir.path()).mkpath(QString::fromLatin1(name));
        runtime = dir.filePath("runtime");
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert("HOME", dir.filePath("home"));
        environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        environment.insert("XDG_DATA_HOME", dir.filePath("data"));
        environment.insert("XDG_CACHE_HOME", dir.filePath("cache"));
        environment.insert("XDG_RUNTIME_DIR", runtime);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    }
    QString socket() const { return runtime + QStringLiteral("/wexly-launch"); }
    // A project folder inside the temporary folder, made.
    QString projectFolder() const
    {
        QDir(dir.path()).mkpath(QStringLiteral("project"));
        return dir.filePath(QStringLiteral("project"));
    }

    // Starts the application; the caller ends it.
    void start(QProcess& process, const QStringList& arguments) const
    {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(wexly::build::program("wexly"), arguments);
        ASSERT_TRUE(process.waitForStarted(10000)) << process.errorString().toStdString();
    }
};

// Processes events until `done` holds or `ms` passed.
inline bool waitUntil(const std::function<bool()>& done, int ms = 10000)
{
    for (int waited = 0; waited < ms; waited += 10) {
        QCoreApplication::processEvents();
        if (done())
            return true;
        QThread::msleep(10);
    }
    return done();
}

} // namespace wexly::app_test

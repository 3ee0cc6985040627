// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Real language servers for the client's tests: the stand-in peer behind a program on the
// path, and the bundled-runtime layout over the test peers' node_modules.

#include "services/lsp/LanguageAddonRegistry.h"
#include "services/lsp/LanguageRuntime.h"
#include "support/BuildPaths.h"
#include "support/EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace wexly::test {

// Runs the event loop until `done` holds or the time passes, asleep between events.
template <class Done>
inline bool spinUntil(Done done, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        awaitEvents(20);
    return done();
}

// A folder standing in for the application's resources: the Node runtime links to the one
// scripts/setup assembles, and "bin" on PATH holds stand-in programs.
class LanguageServerFolders {
public:
    LanguageServerFolders()
    {
        EXPECT_TRUE(m_dir.isValid());
        const QString carried = build::testData("/../third_party/node-runtime");
        EXPECT_TRUE(QFileInfo(carried + QStringLiteral("/runtime/node")).isExecutable())
            << "the Node runtime is missing (run scripts/setup)";
        QDir().mkpath(runtime() + QStringLiteral("/servers"));
        QDir().mkpath(runtime() + QStringLiteral("/npm/bin"));
        QDir().mkpath(bin());
        QFile::link(carried + QStringLiteral("/runtime/node"), runtime() + QStringLiteral("/node"));
        QFile::link(carried + QStringLiteral("/node_modules/npm/bin/npm-cli.js"), runtime() + QStringLiteral("/npm/bin/npm-cli.js"));
        QFile::link(carried + QStringLiteral("/node_modules"), runtime() + QStringLiteral("/servers/node_modules"));
        LanguageRuntime::setResourceFolderForTesting(m_dir.path());
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin()) + ':' + m_path);
    }
    ~LanguageServerFolders()
    {
        LanguageAddonRegistry::replace({});
        LanguageRuntime::setResourceFolderForTesting(std::nullopt);
        qputenv("PATH", m_path);
    }
    QString runtime() const { return m_dir.path() + QStringLiteral("/node-runtime"); }
    QString bin() const { return m_dir.path() + QStringLiteral("/bin"); }
    QString path() const { return m_dir.path(); }

    // A program "name" on PATH that runs the stand-in peer in `mode`.
    void standIn(const QString& name) const
    {
        const QString script = build::testData("/fixtures/lsp/hostile-peer.js");
        const QString node = build::testData("/../third_party/node-runtime/runtime/node");
        QFile file(bin() + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nexec '" + QFile::encodeName(node) + "' '"
                   + QFile::encodeName(script) + "' \"$@\"\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};

// An add-on server description serving `language` through the program `name` with `arguments`.
inline LanguageServerSpec executableSpec(const QString& id, const QString& language, const QString& name,
                                         const QStringList& arguments)
{
    LanguageServerSpec spec;
    spec.id = id;
    spec.label = id;
    spec.languageIDs = {language};
    spec.launch.recipe = LanguageServerSpec::Launch::Executable{name, arguments};
    spec.installHint = name + QStringLiteral(" が見つかりません：install it");
    return spec;
}

} // namespace wexly::test

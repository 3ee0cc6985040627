// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs a real peer program (node, python3, cmark-gfm) for a test: argument list, bytes on
// standard input, standard output back. A peer that is missing or fails is a test failure,
// reported with what it wrote on standard error. Git runs without the GIT_ variables of the
// environment, so it acts on the test's own folder.

#include <QtCore/QByteArray>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

namespace wexly::test {

struct PeerOutput {
    bool ok = false;
    QByteArray out;
    QString failure;
};

// The process's environment less every GIT_ variable (GIT_DIR, GIT_WORK_TREE, GIT_INDEX_FILE and
// the rest): with one set, a git started in a temporary folder would act on the repository it names.
inline QProcessEnvironment gitFreeEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys())
        if (name.startsWith(QLatin1String("GIT_")))
            environment.remove(name);
    return environment;
}

inline PeerOutput runPeer(const QString& program, const QStringList& arguments, const QByteArray& input = {},
                          int timeoutMs = 120000)
{
    PeerOutput result;
    QProcess process;
    if (program == QLatin1String("git"))
        process.setProcessEnvironment(gitFreeEnvironment());
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        result.failure = program + QStringLiteral(" could not be started (run scripts/setup): ") + process.errorString();
        return result;
    }
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.failure = program + QStringLiteral(" did not finish");
        return result;
    }
    result.out = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        result.failure = program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError());
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace wexly::test

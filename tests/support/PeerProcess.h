// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs a real peer program (node, python3, cmark-gfm) for a test: argument list, bytes on
// standard input, standard output back. A peer that is missing or fails is a test failure,
// reported with what it wrote on standard error.

#include <QtCore/QByteArray>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

namespace wexly::test {

struct PeerOutput {
    bool ok = false;
    QByteArray out;
    QString failure;
};

inline PeerOutput runPeer(const QString& program, const QStringList& arguments, const QByteArray& input = {},
                          int timeoutMs = 120000)
{
    PeerOutput result;
    QProcess process;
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

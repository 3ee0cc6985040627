// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/images/PDFNormalize.h"

#include "services/images/PDFPageTree.h"

#include <QtCore/QFile>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <atomic>
#include <memory>

namespace wexly::PDFNormalize {

namespace {

// qpdf's exit status for a file that is encrypted, with --is-encrypted.
constexpr int encrypted = 0;

// The program's standard output, or nothing when it failed or ran past the time limit.
std::optional<QByteArray> qpdf(const QStringList& arguments, int* status = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral("qpdf"), arguments);
    if (!process.waitForStarted(timeLimitMs))
        return std::nullopt;
    QByteArray out;
    while (process.state() != QProcess::NotRunning) {
        if (!process.waitForReadyRead(timeLimitMs) && process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(1000);
            return std::nullopt;
        }
        out += process.readAllStandardOutput();
        if (out.size() > 2 * largestInput) {
            process.kill();
            process.waitForFinished(1000);
            return std::nullopt;
        }
    }
    out += process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    if (status)
        *status = process.exitCode();
    else if (process.exitCode() != 0)
        return std::nullopt;
    return out;
}

} // namespace

std::optional<QByteArray> rewritten(QByteArrayView pdf)
{
    // The page tree is looked at before qpdf reads the file and again after it wrote one.
    if (pdf.isEmpty() || pdf.size() > largestInput || !PDFPageTree::walkable(pdf))
        return std::nullopt;
    // A private folder (0700), removed with what it holds; its path is absolute, so qpdf never
    // reads the file's name as an option.
    const QTemporaryDir folder;
    if (!folder.isValid())
        return std::nullopt;
    const QString input = folder.filePath(QStringLiteral("imported.pdf"));
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf.data(), pdf.size()) != pdf.size())
            return std::nullopt;
    }
    int status = -1;
    if (!qpdf({QStringLiteral("--is-encrypted"), input}, &status) || status == encrypted)
        return std::nullopt;
    // Warnings stay with qpdf; a file it repaired with warnings is still taken.
    const std::optional<QByteArray> out =
        qpdf({QStringLiteral("--object-streams=disable"), QStringLiteral("--no-original-object-ids"),
              QStringLiteral("--no-warn"), QStringLiteral("--warning-exit-0"), input, QStringLiteral("-")});
    if (!out || !out->startsWith("%PDF-") || !PDFPageTree::walkable(*out))
        return std::nullopt;
    return out;
}

void rewrite(QByteArray pdf, QObject* context, std::function<void(std::optional<QByteArray>)> done)
{
    auto answered = std::make_shared<std::atomic_bool>(false);
    auto reply = std::make_shared<std::function<void(std::optional<QByteArray>)>>(std::move(done));
    const QPointer<QObject> owner(context);
    const auto answer = [answered, reply, owner](std::optional<QByteArray> result) {
        if (!owner || answered->exchange(true))
            return;
        (*reply)(std::move(result));
    };
    QTimer::singleShot(timeLimitMs, context, [answer] { answer(std::nullopt); });
    QThread* thread = QThread::create([pdf = std::move(pdf), owner, answer] {
        std::optional<QByteArray> result = rewritten(pdf);
        if (owner)
            QMetaObject::invokeMethod(owner.data(), [answer, result = std::move(result)] { answer(result); },
                                      Qt::QueuedConnection);
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace wexly::PDFNormalize

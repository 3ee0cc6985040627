// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/images/PDFNormalize.h"

#include "services/images/PDFPageTree.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QTimer>

// The library's smart pointers in their final form, without its transition warning.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <atomic>
#include <memory>

namespace wexly::PDFNormalize {

std::optional<QByteArray> rewritten(QByteArrayView pdf)
{
    // The page tree is looked at before the library opens the file and again after it wrote one.
    if (pdf.size() > largestInput || !PDFPageTree::walkable(pdf))
        return std::nullopt;
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        const std::string bytes(pdf.data(), size_t(pdf.size()));
        document.processMemoryFile("imported.pdf", bytes.data(), bytes.size());
        if (document.isEncrypted())
            return std::nullopt;
        QPDFWriter writer(document);
        writer.setOutputMemory();
        writer.setObjectStreamMode(qpdf_o_disable);
        writer.setSuppressOriginalObjectIDs(true);
        writer.write();
        std::unique_ptr<Buffer> buffer(writer.getBuffer());
        QByteArray out(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
        if (!PDFPageTree::walkable(out))
            return std::nullopt;
        return out;
    } catch (...) {
        // Damaged or hostile files end as exceptions inside the library; none leaves here.
        return std::nullopt;
    }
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

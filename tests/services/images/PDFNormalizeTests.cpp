// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/images/PDFNormalize.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace pdf_normalize_tests {

using namespace wexly;

// Draws a two-page PDF in memory through QPdfWriter, so the tests need no fixture file.
QByteArray twoPages()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(400, 300), QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    painter.drawText(QPointF(40, 80), QStringLiteral("one"));
    writer.newPage();
    painter.drawText(QPointF(40, 80), QStringLiteral("two"));
    // Ending the painter makes the writer finish the document, so this must come before the bytes
    // are returned.
    painter.end();
    return bytes;
}

// The document as qpdf rewrites it with these options (a cross-reference stream and object
// streams for "--object-streams=generate").
QByteArray throughQpdf(const QByteArray& pdf, const QStringList& options)
{
    // The folder and both files in it go when the function returns, so the result is read whole
    // before that.
    QTemporaryDir folder;
    QFile in(folder.filePath(QStringLiteral("in.pdf")));
    if (!in.open(QIODevice::WriteOnly))
        return {};
    in.write(pdf);
    // Closing flushes the input to disk before qpdf, a separate process, opens it.
    in.close();
    const QString out = folder.filePath(QStringLiteral("out.pdf"));
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), options + QStringList{in.fileName(), out});
    // A program that cannot start, a run over 20 seconds and a non-zero exit all end here: the
    // test is marked failed and the caller gets empty bytes.
    if (!qpdf.waitForFinished(20000) || qpdf.exitCode() != 0) {
        ADD_FAILURE() << "qpdf: " << qpdf.readAllStandardError().toStdString();
        return {};
    }
    QFile result(out);
    return result.open(QIODevice::ReadOnly) ? result.readAll() : QByteArray();
}

TEST(PDFNormalize, ObjectStreamsAndCrossReferenceStreamsBecomeAClassicTable)
{
    const QByteArray packed = throughQpdf(twoPages(), {QStringLiteral("--object-streams=generate")});
    // The input must really hold both packed forms, or their absence afterwards would prove
    // nothing.
    ASSERT_TRUE(packed.contains("/ObjStm"));
    ASSERT_TRUE(packed.contains("/XRef"));
    const std::optional<QByteArray> plain = PDFNormalize::rewritten(packed);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->contains("/ObjStm"));
    // The line breaks on both sides keep "startxref" from matching.
    EXPECT_TRUE(plain->contains("\nxref\n"));
    EXPECT_TRUE(plain->contains("trailer"));
    // The character after "/Page" keeps the page tree's "/Type /Pages" out of the count.
    EXPECT_EQ(plain->count("/Type /Page\n") + plain->count("/Type /Page "), 2) << "both pages kept";
}

TEST(PDFNormalize, UnreadableAndEncryptedFilesGiveNothing)
{
    EXPECT_FALSE(PDFNormalize::rewritten(QByteArray("%PDF-1.7\nnot a document")));
    EXPECT_FALSE(PDFNormalize::rewritten(QByteArray()));
    // The closing "--" ends the encryption options, so the file names appended after it are read
    // as files.
    const QByteArray locked = throughQpdf(twoPages(), {QStringLiteral("--encrypt"), QStringLiteral("user"), QStringLiteral("owner"),
                                                      QStringLiteral("256"), QStringLiteral("--")});
    // Empty bytes are refused too, so without this check a failed qpdf run would pass as a refusal
    // of encryption.
    ASSERT_FALSE(locked.isEmpty());
    EXPECT_FALSE(PDFNormalize::rewritten(locked)) << "not decrypted";
}

TEST(PDFNormalize, TheThreadAnswersOnTheContextsThread)
{
    QObject context;
    // The outer optional tells whether the callback has run, the inner one whether it brought a
    // document.
    std::optional<std::optional<QByteArray>> answer;
    PDFNormalize::rewrite(throughQpdf(twoPages(), {QStringLiteral("--object-streams=generate")}), &context,
                          [&answer](std::optional<QByteArray> bytes) { answer = std::move(bytes); });
    EXPECT_FALSE(answer) << "never at once";
    // Waiting this way processes events, which lets an answer queued for this thread arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    EXPECT_TRUE(answer->has_value());
}

} // namespace pdf_normalize_tests

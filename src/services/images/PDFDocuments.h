// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <memory>
#include <mutex>
#include <utility>

class QPdfDocument;

namespace wexly {

// Keeps the last few PDF files used open, so that drawing several pages or sizes of one file
// parses it once; a file changed on disk is opened anew. Safe on any thread.
class PDFDocuments final {
public:
    static constexpr int defaultLimit = 4;
    // The largest PDF file opened, in bytes: a document holds a copy of its file's bytes.
    static constexpr qint64 readLimit = qint64(256) << 20;

    explicit PDFDocuments(int limit = defaultLimit) : m_limit(limit) {}
    static PDFDocuments& shared();

    // The document of the file's present content; nothing for a file that is missing, not
    // regular, larger than readLimit, not a PDF, locked by a password, without pages or with
    // a page tree that loops. The file is read once, whole: the document never reads it again.
    std::shared_ptr<QPdfDocument> document(const QString& path);

    // Opens a file without keeping it (same refusals as document()).
    static std::shared_ptr<QPdfDocument> open(const QString& path);

    // Page `page` (from 1; smaller numbers mean 1) as shown, turned by its rotation, its
    // longer side `size` pixels, over opaque white. Null for a missing page or a size that
    // is not finite and positive.
    static QImage draw(QPdfDocument& document, qint64 page, double size);

    // The text key of a file version: path, "#", modification time in seconds since 1970.
    static QString key(const QString& path);

private:
    std::mutex m_mutex;
    QList<std::pair<QString, std::shared_ptr<QPdfDocument>>> m_opened; // least recently used first
    int m_limit;
};

} // namespace wexly

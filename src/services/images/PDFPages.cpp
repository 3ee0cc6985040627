// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/images/PDFPages.h"

#include "domain/core/TextTrimming.h"
#include "services/images/PDFDocuments.h"
#include "services/project/AIExclusion.h"
#include "services/project/ProjectAssets.h"
#include "services/project/ProjectPaths.h"
#include "services/project/SafeFile.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTextBoundaryFinder>
#include <QtPdf/QPdfDocument>
#include <QtPdf/QPdfSelection>

#include <algorithm>

namespace wexly::PDFPages {

namespace {

// Answers questions about the pages of an open QPdfDocument, and turns a file path into such a
// document together with its place in the project. A caller goes through open() first, which
// stores an outside file as an asset before loading it, then passes the resulting document to the
// page functions. Those check page indexes against the page count and return nothing for one out
// of range. importable() stands apart and leaves its decision to AIExclusion.
constexpr int titleLength = 40;

QString firstCharacters(const QString& text, int count)
{
    // Counts graphemes rather than UTF-16 units, so the cut never splits a surrogate pair or
    // separates a letter from its combining accent. Text that runs out before `count` is returned
    // whole.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (seen < count && finder.toNextBoundary() >= 0)
        ++seen;
    return seen < count ? text : text.left(finder.position());
}

} // namespace

int pageCount(const QPdfDocument& document)
{
    return document.pageCount();
}

std::optional<Size> pageSize(const QPdfDocument& document, int index)
{
    if (index < 0 || index >= document.pageCount())
        return std::nullopt;
    const QSizeF size = document.pagePointSize(index);
    return Size{size.width(), size.height()};
}

bool pdfLooksLikeSlides(const QPdfDocument& document)
{
    const int n = std::min(document.pageCount(), 5);
    if (n < 1)
        return false;
    int landscape = 0;
    for (int i = 0; i < n; ++i) {
        const std::optional<Size> size = pageSize(document, i);
        // The height test guards the division. A page without a usable size still counts in `n`,
        // and so weighs against slides.
        if (size && size->height > 0 && size->width / size->height >= 1.2)
            ++landscape;
    }
    // With 5 pages it takes 3; with 4 it also takes 3, since 2 * 2 is not greater than 4.
    return 2 * landscape > n;
}

std::optional<QString> pageTitle(QPdfDocument& document, std::optional<int> index)
{
    if (!index || *index < 0 || *index >= document.pageCount())
        return std::nullopt;
    const QString text = document.getAllText(*index).text();
    static const QRegularExpression lineBreaks(QStringLiteral("[\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"));
    for (const QString& piece : text.split(lineBreaks, Qt::SkipEmptyParts)) {
        // Trimmed before the test, so a line of only spaces or tabs is passed over and the next
        // one is tried.
        const QString line = trimmedSpacesAndTabs(piece);
        if (!line.isEmpty())
            return firstCharacters(line, titleLength);
    }
    return std::nullopt;
}

Expected<Source, QString> open(const QString& file, const QString& root)
{
    std::optional<QString> relative = ProjectAssets::relativeInsideProject(file, root);
    // A path that lies inside the project by name but fails containment is treated like an outside
    // file, and its bytes are stored as an asset.
    if (relative && !ProjectPaths::contained(*relative, root))
        relative.reset();
    if (!relative) {
        const std::optional<QByteArray> bytes = SafeFile::readRegular(file);
        if (!bytes)
            return unexpected(unreadableNotice());
        const auto stored = ProjectAssets::storeAsset(*bytes, QStringLiteral("pdf"), root);
        if (!stored)
            return unexpected(unreadableNotice());
        relative = *stored;
    }
    const std::optional<QString> location = ProjectPaths::contained(*relative, root);
    std::shared_ptr<QPdfDocument> document = location ? PDFDocuments::shared().document(*location) : nullptr;
    if (!document)
        return unexpected(unreadableNotice());
    return Source{*relative, std::move(document)};
}

std::optional<QString> importable(const QString& path, const QString& root, const QStringList& excludedPatterns)
{
    return AIExclusion::allowedURL(path, root, excludedPatterns);
}

} // namespace wexly::PDFPages

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Expected.h"
#include "domain/core/Geometry.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

class QPdfDocument;

// Reading PDF pages for placing them on a board. Page indexes here are 0-based. Sizes are
// the crop box as the page is shown: a page turned by 90 or 270 degrees has its sides
// swapped.
namespace wexly::PDFPages {

inline QString unreadableNotice() { return QStringLiteral("PDF を読めませんでした"); }

int pageCount(const QPdfDocument& document);
// Nothing for a page that isn't there.
std::optional<Size> pageSize(const QPdfDocument& document, int index);
// A strict majority of the first (at most five) pages is landscape (width / height >= 1.2).
bool pdfLooksLikeSlides(const QPdfDocument& document);
// The first non-blank line of the page's text, trimmed of spaces and tabs, cut to 40
// characters; nothing for a missing page or a page without text.
std::optional<QString> pageTitle(QPdfDocument& document, std::optional<int> index);

// A PDF ready to place: its project-relative path and the open document.
struct Source {
    QString path;
    std::shared_ptr<QPdfDocument> document;
};
// A file inside the project is used where it lies (when the project's containment admits it:
// no link leading out); any other is read and stored as an asset first. The open document
// has at least one page. The error is the notice to show.
Expected<Source, QString> open(const QString& file, const QString& root);

// The file an agent's project-relative path names, unless the path leaves the project or is
// hidden from the AI (the built-in patterns and `excludedPatterns`).
std::optional<QString> importable(const QString& path, const QString& root, const QStringList& excludedPatterns);

} // namespace wexly::PDFPages

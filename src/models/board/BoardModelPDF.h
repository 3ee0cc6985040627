// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// PDFs on the board: a deck with one slide per page, or a frame of page images (a single
// page image for a one-page PDF the person drops). At most the first 40 pages; a PDF from
// outside the project is stored in the asset folder first. One step of the history.

#include "domain/core/Author.h"
#include "domain/core/Geometry.h"

#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;

enum class PDFPlacement { auto_, deck, pages };

QString toString(PDFPlacement placement);
std::optional<PDFPlacement> pdfPlacementFromString(QStringView text);

inline constexpr int pdfPageLimit = 40;

// Centred on the point. Without an author the person places it: only then are the page
// limit and refusal notices shown and the result selected; the notice that the PDF can't be
// read is shown always. The deck frame, the page frame or the single page image; the
// activity that placed it goes to `activity` when one is given.
std::optional<QUuid> placePDF(BoardModel& model, const QString& file, Point at, PDFPlacement placement,
                              const std::optional<Author>& author, std::optional<QUuid>* activity = nullptr);
// An agent's project-relative path; nothing (and nothing read or copied) when it leaves the
// project or is hidden from the AI.
std::optional<QUuid> importPDF(BoardModel& model, const QString& path, PDFPlacement placement, Point at,
                               const Author& author, std::optional<QUuid>* activity = nullptr);

} // namespace wexly

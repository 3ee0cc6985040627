// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModel.h"

#include "models/board/BoardModelFiles.h"
#include "models/board/BoardModelPDF.h"

namespace wexly {

Expected<void, QString> BoardModel::writeProjectFile(const FileChange& change)
{
    return wexly::writeProjectFile(*this, change);
}

bool BoardModel::changeComments(const std::function<bool(Board&)>& edit)
{
    Board board = m_board;
    if (!edit(board))
        return false;
    setBoard(board);
    if (m_onChange)
        m_onChange(m_board);
    return true;
}

std::optional<PlacedPDF> BoardModel::placePDF(const QString& path, const QString& as, Point at, const Author& author)
{
    PDFPlacement placement = PDFPlacement::auto_;
    if (as == QLatin1String("deck"))
        placement = PDFPlacement::deck;
    else if (as == QLatin1String("pages"))
        placement = PDFPlacement::pages;
    std::optional<QUuid> activity;
    const std::optional<QUuid> id = importPDF(*this, path, placement, at, author, &activity);
    if (!id)
        return std::nullopt;
    return PlacedPDF{*id, activity};
}

// Seam(slide renderer): no finished slide pictures until the web renderer of slides arrives.
const SlideRenderOutputs* BoardModel::slideRenderOutputs() const { return nullptr; }

// Seam(slide renderer): nothing is queued until the web renderer of slides arrives.
void BoardModel::queueSlideRender(const SlideRenderKey&) {}

} // namespace wexly

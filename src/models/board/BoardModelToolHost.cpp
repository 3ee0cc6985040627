// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModel.h"

#include "models/board/BoardModelFiles.h"
#include "models/board/BoardModelPDF.h"
#include "models/board/SlidePictures.h"
#include "services/tools/SlideWebRenderer.h"
#include "services/platform/TraceLog.h"

namespace wexly {

// Serves tool requests on the open board: file writes and PDFs go on to free functions, comment
// edits to a copy of the board, and slide pictures to a renderer that may be absent. The slide
// calls share that one pointer, so with none set they yield null or an empty image, or do nothing.
Expected<void, QString> BoardModel::writeProjectFile(const FileChange& change)
{
    // The qualifier is needed: inside the class the plain name finds this one-argument member, not
    // the free function.
    return wexly::writeProjectFile(*this, change);
}

bool BoardModel::changeComments(const std::function<bool(Board&)>& edit)
{
    Board board = m_board;
    // The edit works on the copy, so when it returns false whatever it altered is dropped and no
    // change is reported.
    if (!edit(board))
        return false;
    setBoard(board);
    reportChange();
    return true;
}

std::optional<PlacedPDF> BoardModel::placePDF(const QString& path, const QString& as, Point at, const Author& author)
{
    // Any word other than "deck" or "pages", an empty one included, stays at auto_.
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

const SlideRenderOutputs* BoardModel::slideRenderOutputs() const
{
    return m_slideRenderer ? m_slideRenderer->renderOutputs() : nullptr;
}

void BoardModel::queueSlideRender(const SlideRenderKey& key)
{
    // Asking for a missing output queues it.
    if (m_slideRenderer)
        m_slideRenderer->output(key);
}

SlideWebRenderer* BoardModel::slideRenderer() const { return m_slideRenderer; }

void BoardModel::setSlideRenderer(SlideWebRenderer* renderer)
{
    if (renderer == m_slideRenderer)
        return;
    m_slideRenderer = renderer;
    // A stored picture moves the version the node layers redraw on.
    if (renderer)
        renderer->watch(m_slidePictures.get(), [pictures = m_slidePictures.get()] {
            pictures->setSlideThumbVersion(pictures->slideThumbVersion() + 1);
            TraceLog::trace(u"slides", [] { return QStringLiteral("slide picture and measure stored"); });
        });
}

QImage BoardModel::slideWebPicture(const SlideRenderKey& key) const
{
    if (!m_slideRenderer)
        return {};
    // Asking for the exact key also queues it when missing, so the looser match below can stand in
    // meanwhile. That match still needs the same html, size, theme and accent.
    if (const std::optional<SlideWebOutput> exact = m_slideRenderer->output(key))
        return exact->image;
    if (const std::optional<SlideWebOutput> any =
            m_slideRenderer->anyOutput(key.html, key.width, key.height, key.theme, key.accent))
        return any->image;
    return {};
}

} // namespace wexly

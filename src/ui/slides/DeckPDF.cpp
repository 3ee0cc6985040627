// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/slides/DeckPDF.h"

#include "domain/board/BoardLookup.h"
#include "domain/slides/BoardSlides.h"
#include "domain/slides/SlideRenderOutputs.h"
#include "domain/slides/SlideWebDocument.h"
#include "models/board/BoardModel.h"
#include "services/localization/UIText.h"
#include "services/tools/RenderFunction.h"
#include "services/tools/SlideWebRenderer.h"
#include "ui/slides/SlidePrint.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <cmath>
#include <memory>

namespace wexly {

namespace {

QPageLayout pageOf(const Rect& frame)
{
    const double width = std::max(1.0, std::ceil(frame.maxX()) - std::floor(frame.minX()));
    const double height = std::max(1.0, std::ceil(frame.maxY()) - std::floor(frame.minY()));
    return QPageLayout(QPageSize(QSizeF(width, height), QPageSize::Point), QPageLayout::Portrait, QMarginsF());
}

// The finished picture of an HTML slide at the largest scale drawn so far.
QImage htmlPicture(const BoardModel& board, const BoardNode& slide)
{
    SlideWebRenderer* renderer = board.slideRenderer();
    const std::optional<QString> html = slideHTML(slide);
    if (!renderer || !html)
        return {};
    const Size design = SlideWebDocument::designSize(slide.frame.size);
    const DeckStyle style = deckStyle(board.board(), slide.id);
    const std::optional<SlideWebOutput> output =
        renderer->anyOutput(*html, int(design.width), int(design.height), style.theme, style.accent);
    return output ? output->image : QImage();
}

} // namespace

int DeckPDF::write(BoardModel& board, const QUuid& deckID, const QString& path, QString* error)
{
    const auto failed = [error, &path](bool empty) {
        if (error)
            *error = empty ? message(BoardExportError::empty)
                           : UIText::l(QStringLiteral("「%@」を保存できませんでした"), {QFileInfo(path).fileName()});
        return 0;
    };
    const BoardNode* deckNode = board.board().node(deckID);
    if (!deckNode || !isDeck(*deckNode))
        return failed(true);
    const QList<BoardNode> pages = slides(board.board(), deckID);
    if (pages.isEmpty())
        return failed(true);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(false);
    int written = 0;
    {
        QPdfWriter writer(&file);
        writer.setResolution(72);
        writer.setCreator(QStringLiteral("Wexly"));
        writer.setTitle(deckNode->stringProp(u"title").value_or(QString()));
        writer.setPageLayout(pageOf(pages.first().frame));
        QPainter painter;
        if (!painter.begin(&writer))
            return failed(false);
        for (const BoardNode& slide : pages) {
            if (written > 0) {
                writer.setPageLayout(pageOf(slide.frame));
                writer.newPage();
            }
            const QRectF whole(0, 0, slide.frame.width(), slide.frame.height());
            // The slide's own content comes first: written HTML, then a shown image.
            if (const QImage picture = htmlPicture(board, slide); !picture.isNull()) {
                painter.drawImage(whole, picture);
            } else if (const QImage image = SlideThumb::pageImage(slide, board); !image.isNull()) {
                painter.drawImage(whole, image);
            } else {
                painter.save();
                SlidePrint::drawPage(board, slide, painter);
                painter.restore();
            }
            ++written;
        }
        painter.end();
    }
    return file.commit() ? written : failed(false);
}

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/tools/SlideRenderTool.h"

#include "domain/board/Board.h"
#include "domain/board/BoardLookup.h"
#include "domain/content/BoardFont.h"
#include "domain/slides/BoardSlides.h"
#include "domain/slides/SlideChecks.h"
#include "services/images/BoardImageCache.h"
#include "services/project/ProjectPaths.h"
#include "services/tools/BoardTools.h"
#include "services/tools/SlideWebRenderer.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPen>

#include <algorithm>
#include <cmath>
#include <memory>

namespace wexly::SlideRenderTool {

namespace {

// Turns the requested slides into a flat list of content blocks, each slide giving a caption and,
// when one can be made, a picture after it. The request is resolved to a slide list in a shared
// Call, which then walks the list one slide at a time: step picks a way to draw, and finished
// advances the index and calls step again. Drawing may answer later, so the next slide starts only
// once the current one has added its blocks, which keeps them in slide order. The done callback
// gets the whole list after the last slide.
constexpr int mostSlides = 6;
constexpr int pictureWidth = 960;
const QColor orange(0xFF, 0x95, 0x00);

// Fractions are cut off, so 960.7 gives 960 pixels and 0.9 gives no picture. The condition is
// written as a negated "in range" test because NaN fails each comparison and so ends up rejected
// too. The fill is needed since a new QImage holds uninitialised pixels. Callers must check for a
// null image, which also results when allocation fails.
QImage bitmap(Size size)
{
    const double w = std::trunc(size.width), h = std::trunc(size.height);
    // A slide picture is a few thousand pixels at most; anything else is no picture.
    if (!(w >= 1 && h >= 1 && w <= 16384 && h <= 16384))
        return {};
    QImage image(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (!image.isNull())
        image.fill(Qt::transparent);
    return image;
}

// Scales by the smaller of the two ratios and centres the result, so nothing is cropped or
// distorted. A 1000×1000 image in a 960×540 area gets the factor 0.54 and is drawn 540×540 with
// 210 pixels free on the left and right. An empty image returns early, before its size is used as
// a divisor.
void drawFit(const QImage& image, const QRectF& into, QPainter& painter)
{
    if (image.width() <= 0 || image.height() <= 0)
        return;
    const double factor = std::min(into.width() / image.width(), into.height() / image.height());
    const QSizeF drawn(image.width() * factor, image.height() * factor);
    painter.drawImage(QRectF(into.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), image);
}

QRectF qt(const Rect& r) { return {r.minX(), r.minY(), r.width(), r.height()}; }

// The cached picture of a project file, when the cache holds one; never loads.
std::optional<QImage> cachedPicture(const QString& path, std::optional<qint64> page, const QString& root)
{
    if (root.isEmpty() || path.isEmpty())
        return std::nullopt;
    const std::optional<QString> file = ProjectPaths::contained(path, root);
    if (!file)
        return std::nullopt;
    // The file's current modification date is part of the lookup, next to its path and page.
    const QImage image = BoardImageCache::cachedNearest(*file, page, BoardImageCache::modificationDate(*file), std::nullopt);
    if (image.isNull())
        return std::nullopt;
    return image;
}

// The state of one request, held by shared_ptr and captured in the drawing callbacks, so it lives
// until the last of them has run. Board, root and callbacks are held by value, as the caller's
// references may be gone when a later slide is drawn; the web pointer is not owned and must stay
// valid until the last slide.
struct Call {
    Board board;
    QString root;
    RenderFunction render;
    SlideWebRenderer* web = nullptr;
    std::function<void(QList<JSONValue>)> done;
    QList<BoardNode> slides;
    int firstNumber = 1;
    qsizetype next = 0;
    QList<JSONValue> blocks;
};

void step(const std::shared_ptr<Call>& call);

// Each path through a slide must reach this exactly once: a missed call means done never runs, a
// second one skips a slide. When a renderer answers at once, the calls nest on the stack, which
// the limit on slides per request keeps shallow.
void finished(const std::shared_ptr<Call>& call)
{
    ++call->next;
    step(call);
}

void htmlSlide(const std::shared_ptr<Call>& call, const BoardNode& slide, const QString& html, const QString& head,
               const std::optional<QImage>& picture)
{
    DeckStyle style;
    // A slide outside a deck keeps the default style.
    if (const BoardNode* deck = wexly::deck(call->board, slide.id))
        style = DeckStyle{deckTheme(*deck), deckAccent(*deck)};
    const SlideRenderKey key = slideRenderKey(html, slide.frame.size, style, 1);
    if (!call->web) {
        call->blocks.append(BoardRenderTool::textBlock(head + QStringLiteral("：描けませんでした")));
        return finished(call);
    }
    // The slide, caption start and backdrop are captured by value because the references passed in
    // point at locals of step, which may have returned by the time the output arrives.
    call->web->render(key, [call, slide, key, head, picture](const std::optional<SlideWebOutput>& output) {
        if (!output) {
            call->blocks.append(BoardRenderTool::textBlock(head + QStringLiteral("：描けませんでした")));
            return finished(call);
        }
        QList<Placeholder> placeholders;
        QList<SlotPicture> pictures;
        for (const BoardNode& child : call->board.children(slide.id)) {
            // Parts without a slot, or naming a slot the output has no rectangle for, appear
            // neither in the picture nor in the caption.
            const std::optional<QString> slot = child.stringProp(u"slot");
            if (!slot || !output->slotRects.contains(*slot))
                continue;
            const Rect rect = output->slotRects.value(*slot);
            if (child.kind == NodeKind::image) {
                std::optional<qint64> page;
                // Only whole numbers below 1e15 in magnitude become a page, so the cast to qint64
                // stays in range; 2.5 leaves the page unset.
                if (const std::optional<double> number = child.numberProp(u"page");
                    number && std::trunc(*number) == *number && std::abs(*number) < 1e15)
                    page = qint64(*number);
                if (const std::optional<QImage> image = cachedPicture(child.path(), page, call->root)) {
                    pictures.append({*image, rect});
                    continue;
                }
            }
            // Reached by image parts whose picture is not cached as well as by other kinds of
            // parts; both are shown as a named outline.
            const QString title = child.title();
            placeholders.append({(title.isEmpty() ? QStringLiteral("フレーム") : title) + QStringLiteral("（") + *slot +
                                     QStringLiteral("）"),
                                 rect});
        }
        QString caption = head + QStringLiteral("（") + QString::number(key.width) + QStringLiteral("×") +
                          QString::number(key.height) + QStringLiteral(" px）");
        // Overflow of up to 2 pixels is tolerated without a remark.
        if (output->overflowY > 2)
            caption += QStringLiteral("。下に約 ") + QString::number(BoardTools::rounded(output->overflowY)) +
                       QStringLiteral(" px はみ出して切れている");
        if (output->overflowX > 2)
            caption += QStringLiteral("。右に約 ") + QString::number(BoardTools::rounded(output->overflowX)) +
                       QStringLiteral(" px はみ出して切れている");
        if (!placeholders.isEmpty()) {
            QStringList labels;
            for (const Placeholder& placeholder : placeholders)
                labels.append(placeholder.label);
            caption += QStringLiteral("。点線の枠はボードの部品の置き場（中身は render_board で見る）：") +
                       labels.join(QStringLiteral("、"));
        }
        call->blocks.append(BoardRenderTool::textBlock(caption));
        // The canvas takes the output's design size rather than the image's pixel size, so slot
        // rectangles can be drawn on it without scaling. If encoding fails, the caption stands
        // alone.
        if (const std::optional<QByteArray> bytes =
                png(output->image, Size{double(output->width), double(output->height)}, placeholders, picture, pictures))
            call->blocks.append(BoardRenderTool::imageBlock(*bytes));
        finished(call);
    });
}

void partsSlide(const std::shared_ptr<Call>& call, const BoardNode& slide, const QString& head)
{
    QString caption = head + QStringLiteral("（") + BoardRenderTool::truncatedText(slide.frame.width()) +
                      QStringLiteral("×") + BoardRenderTool::truncatedText(slide.frame.height()) +
                      QStringLiteral("。部品の位置はスライドの左上から）");
    const QStringList warnings = SlideChecks::outside(call->board, slide);
    if (!warnings.isEmpty())
        caption += QStringLiteral("。") + warnings.join(QStringLiteral("。"));
    // Scale 1 gives one pixel per board point, so distances in the picture match the sizes and
    // positions in the caption. The frame is standardized first, so the area has no negative width
    // or height.
    call->render(slide.frame.standardized(), 1, [call, caption](const RenderResult& result) {
        if (!result) {
            call->blocks.append(
                BoardRenderTool::textBlock(caption + QStringLiteral("。描けませんでした：") + result.error()));
            return finished(call);
        }
        call->blocks.append(BoardRenderTool::textBlock(caption));
        if (const std::optional<QByteArray> bytes = BoardRenderTool::png(*result))
            call->blocks.append(BoardRenderTool::imageBlock(*bytes));
        finished(call);
    });
}

// HTML takes precedence, then parts drawn through the board, then the slide's own picture, and
// last a line of text. The picture is looked up before the HTML branch because it also serves as
// the backdrop there.
void step(const std::shared_ptr<Call>& call)
{
    if (call->next >= call->slides.size())
        return call->done(call->blocks);
    const BoardNode slide = call->slides[call->next];
    const QString head = QString::number(call->firstNumber + call->next) + QStringLiteral(" 枚目「") + slide.title() +
                         QStringLiteral("」");
    const std::optional<SlideImage> image = slideImage(slide);
    const std::optional<QImage> picture = image ? cachedPicture(image->path, image->page, call->root) : std::nullopt;
    if (const std::optional<QString> html = slideHTML(slide))
        return htmlSlide(call, slide, html->trimmed(), head, picture);
    const bool hasParts = !call->board.children(slide.id).isEmpty();
    // Without a render function, a slide with parts goes on to its own picture, if cached, and
    // otherwise to the text saying it cannot be drawn now.
    if (hasParts && call->render)
        return partsSlide(call, slide, head);
    if (picture) {
        const double w = slide.frame.width();
        // Keeps the slide's proportions at the fixed width: a 1600×900 frame gives 900 × 960 /
        // 1600 = 540. The width check avoids a division by zero.
        const double h = w > 0 ? std::round(slide.frame.height() * pictureWidth / w) : 540;
        if (const std::optional<QByteArray> bytes = pagePNG(*picture, Size{double(pictureWidth), h})) {
            QString caption = head + QStringLiteral("：スライドいっぱいの画像（") + image->path;
            if (image->page)
                caption += QStringLiteral(" の ") + QString::number(*image->page) + QStringLiteral(" ページ");
            call->blocks.append(BoardRenderTool::textBlock(caption + QStringLiteral("）")));
            call->blocks.append(BoardRenderTool::imageBlock(*bytes));
            return finished(call);
        }
    }
    if (hasParts)
        call->blocks.append(BoardRenderTool::textBlock(
            head + QStringLiteral("：いまは描けません（ボードを開いていません。read_board で位置を確かめる）")));
    else
        call->blocks.append(BoardRenderTool::textBlock(head + QStringLiteral("：空のスライド")));
    finished(call);
}

} // namespace

std::optional<QByteArray> png(const QImage& rendered, Size size, const QList<Placeholder>& placeholders,
                              const std::optional<QImage>& page, const QList<SlotPicture>& images)
{
    QImage image = bitmap(size);
    if (image.isNull())
        return std::nullopt;
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF whole(0, 0, image.width(), image.height());
        if (page)
            drawFit(*page, whole, painter);
        // Stretched to the whole canvas, whatever the image's own pixel size.
        painter.drawImage(whole, rendered);
        for (const SlotPicture& slot : images)
            drawFit(slot.image, qt(slot.rect), painter);
        if (!placeholders.isEmpty()) {
            QPen pen(orange, 2);
            pen.setDashPattern({3, 2}); // 6 on, 4 off, in units of the 2-pixel width
            pen.setDashOffset(0);
            const QFont font = systemFont(14, QFont::Bold);
            const double descent = QFontMetricsF(font).descent();
            painter.setFont(font);
            for (const Placeholder& placeholder : placeholders) {
                const QRectF placed = qt(placeholder.rect);
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                // Moving the outline in by 1 pixel keeps its 2-pixel stroke inside the slot.
                painter.drawRoundedRect(placed.adjusted(1, 1, -1, -1), 6, 6);
                painter.setPen(orange);
                // The name's box sits with its bottom 22 pixels below the slot's top edge.
                painter.drawText(QPointF(placed.left() + 8, placed.top() + 22 - descent), placeholder.label);
            }
        }
    }
    return BoardRenderTool::png(image);
}

std::optional<QByteArray> pagePNG(const QImage& picture, Size size)
{
    QImage image = bitmap(size);
    if (image.isNull())
        return std::nullopt;
    // Replaces the transparent fill, so the bars beside a picture of other proportions come out
    // white.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        drawFit(picture, QRectF(0, 0, image.width(), image.height()), painter);
    }
    return BoardRenderTool::png(image);
}

// A valid slide id wins over a deck; an id that names no slide is passed over and the deck is
// tried. With neither, done gets a single message and no walk starts.
void content(const JSONValue& input, const Board& board, const QString& projectRoot, const RenderFunction& render,
             SlideWebRenderer* web, const std::function<void(QList<JSONValue>)>& done)
{
    auto call = std::make_shared<Call>();
    call->board = board;
    call->root = projectRoot;
    call->render = render;
    call->web = web;
    call->done = done;
    const JSONValue* idValue = input.find(u"id");
    const JSONValue* deckValue = input.find(u"deck");
    const std::optional<QUuid> id = idValue && idValue->isString() ? uuidFromString(idValue->string()) : std::nullopt;
    const std::optional<QUuid> deckID =
        deckValue && deckValue->isString() ? uuidFromString(deckValue->string()) : std::nullopt;
    if (const BoardNode* slide = id ? board.node(*id) : nullptr; slide && isSlide(*slide)) {
        call->slides = {*slide};
        call->firstNumber = slideNumber(board, slide->id).value_or(1);
    } else if (const BoardNode* deck = deckID ? board.node(*deckID) : nullptr; deck && isDeck(*deck)) {
        double from = 1;
        // Clamping before the cut keeps the later conversion to an integer in range.
        if (const std::optional<double> given = BoardTools::number(input.find(u"from")))
            from = std::trunc(std::clamp(*given, -1e9, 1e9));
        const QList<BoardNode> all = slides(board, deck->id);
        // In a deck of 10, from = 4 skips 3 and takes slides 4 to 9, numbered from 4. Values below
        // 1 count as 1. A start past the end skips all 10, so step finds nothing and calls done
        // with an empty list.
        const qsizetype skip = std::min<qsizetype>(qsizetype(std::max(from, 1.0)) - 1, all.size());
        call->slides = all.mid(skip, mostSlides);
        call->firstNumber = int(skip) + 1;
    } else {
        return done({BoardRenderTool::textBlock(QStringLiteral("id（スライド）か deck（資料）を渡してください"))});
    }
    step(call);
}

} // namespace wexly::SlideRenderTool

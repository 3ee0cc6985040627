// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelPDF.h"

#include "domain/board/BoardCommand.h"
#include "domain/core/Uuid.h"
#include "domain/slides/SlideSize.h"
#include "domain/slides/Slides.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelPlacement.h"
#include "services/images/PDFPages.h"
#include "services/tools/BoardTools.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"

#include <QtPdf/QPdfDocument>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Places a PDF on the board either as a deck of slide frames or as a grid of page images in one
// frame. placePDF opens the file, picks the form and hands over to placePDFDeck, which builds its
// own commands, or placePDFPages, which sends the grid through the create_nodes tool. Both return
// the node made and report the activity through a reference that placePDF copies out only on
// success. An empty author stands for the person throughout, and decides about selection and most
// notices. importPDF checks an agent's path before any of this starts.
constexpr double pageWidth = 360;
// The gap lies between neighbouring pages, the margin along each inner side of the frame.
constexpr double pageGap = 32;
constexpr double pageMargin = 40;

QString lastComponent(const QString& file) { return file.section(u'/', -1); }

QString withoutExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot does not start an extension: ".pdf" stays whole, while "a.b.pdf" becomes
    // "a.b".
    return dot > 0 ? name.left(dot) : name;
}

// Only the first page counts, with 16:9 standing in when its size can't be read. A 720 × 540 page
// wants 1.33, so a 4:3 size would be 0 away and a 16:9 one about 0.44. On a tie the size listed
// first stays.
SlideSize nearestSlideSize(const QPdfDocument& document)
{
    const Size first = PDFPages::pageSize(document, 0).value_or(Size{16, 9});
    const double wanted = first.width / std::max(first.height, 1.0);
    SlideSize best = allSlideSizes().first();
    double distance = std::abs(aspect(best) - wanted);
    for (SlideSize size : allSlideSizes()) {
        const double d = std::abs(aspect(size) - wanted);
        if (d < distance) {
            best = size;
            distance = d;
        }
    }
    return best;
}

// Builds the deck and its slides as one batch, so a single activity covers them all and a refusal
// leaves no half-made deck.
std::optional<QUuid> placePDFDeck(BoardModel& model, QPdfDocument& document, const QString& path,
                                  const QString& name, Point at, const std::optional<Author>& author,
                                  std::optional<QUuid>& activity)
{
    const Author by = author.value_or(model.humanAuthor());
    const int n = std::min(PDFPages::pageCount(document), pdfPageLimit);
    const SlideSize size = nearestSlideSize(document);
    const Size slide = pointSize(size);
    const double w = slide.width;
    const double h = slide.height;
    const Date now = Clock::shared().now();

    BoardNode deck;
    deck.id = newUuid();
    deck.kind = NodeKind::frame;
    // The deck's rectangle is that of one slide with 32 on each side, centred on the point.
    deck.frame = Rect(at.x - w / 2 - 32, at.y - h / 2 - 32, w + 64, h + 64);
    deck.props = Slides::deckProps(name);
    deck.author = by;
    deck.createdAt = deck.updatedAt = now;
    // The deck is created ahead of the slides that name it as their parent.
    QList<BoardCommand> commands{BoardCommand::create(deck)};
    for (int k = 1; k <= n; ++k) {
        // PDFPages counts pages from 0; the fallback title and the stored "page" count from 1.
        const QString title =
            PDFPages::pageTitle(document, k - 1).value_or(QStringLiteral("スライド %1").arg(k));
        BoardNode page;
        page.id = newUuid();
        page.kind = NodeKind::frame;
        page.parent = deck.id;
        // Slides run to the right in steps of w + 64. With a width of 960 the first starts at at.x
        // - 480 and the second at at.x + 544.
        page.frame = Rect(at.x - w / 2 + (w + 64) * (k - 1), at.y - h / 2, w, h);
        page.props = Slides::props(size, title, FrameLayout::free);
        page.props.insert(QStringLiteral("image"), path);
        page.props.insert(QStringLiteral("page"), k);
        page.author = by;
        page.createdAt = page.updatedAt = now;
        commands.append(BoardCommand::create(std::move(page)));
    }
    const auto applied = model.apply(commands, by, QStringLiteral("PDF を資料にする"), std::nullopt, by.isAgent());
    // With an author given, the refusal shows no notice and the caller learns of it from the empty
    // result.
    if (!applied) {
        if (!author)
            model.showNotice(UIText::l(QStringLiteral("PDF を置けませんでした")), true);
        return std::nullopt;
    }
    activity = applied->id;
    if (!author)
        model.select(QList<QUuid>{deck.id});
    return deck.id;
}

// Needs at least one page, which placePDF has checked: with none, columns would be 0 and the row
// count would divide by it.
std::optional<QUuid> placePDFPages(BoardModel& model, const QPdfDocument& document, const QString& path,
                                   const QString& name, Point at, const std::optional<Author>& author,
                                   std::optional<QUuid>& activity)
{
    const int count = PDFPages::pageCount(document);
    const int n = std::min(count, pdfPageLimit);
    const int columns = std::min(count, 4);
    QList<double> heights;
    for (int i = 0; i < n; ++i) {
        const Size page = PDFPages::pageSize(document, i).value_or(Size{612, 792});
        // Each page is scaled to the common width and keeps its proportions: 612 × 792 becomes 360
        // × 466. The lower bound of 1 keeps a zero width from dividing.
        heights.append(std::round(pageWidth * page.height / std::max(page.width, 1.0)));
    }

    // Only the person's one-page PDF becomes a bare image; with an author, even a single page gets
    // a frame around it.
    if (count == 1 && !author) {
        const Rect frame(at.x - pageWidth / 2, at.y - heights.first() / 2, pageWidth, heights.first());
        return addNode(model, NodeKind::image,
                       JSONObject{{QStringLiteral("path"), path}, {QStringLiteral("page"), 1},
                                  {QStringLiteral("alt"), name}},
                       frame, false);
    }

    // Rounds up, so a last row that is not full still counts: 6 pages in 4 columns give (6 + 3) /
    // 4 = 2 rows.
    const int rows = (n + columns - 1) / columns;
    QList<double> rowHeights(rows, 0.0);
    // The tallest page sets the height of its row, so mixed page sizes never overlap.
    for (int i = 0; i < n; ++i)
        rowHeights[i / columns] = std::max(rowHeights[i / columns], heights[i]);
    double sum = 0;
    for (double h : rowHeights)
        sum += h;
    // Four columns come to 1440 + 80 + 96 = 1616.
    const double frameWidth = columns * pageWidth + 2 * pageMargin + (columns - 1) * pageGap;
    const double frameHeight = sum + (rows - 1) * pageGap + 2 * pageMargin;
    const double left = at.x - frameWidth / 2;
    const double top = at.y - frameHeight / 2;

    JSONArray items;
    // The key "f" lets the page items name this frame as their parent before it has an id.
    items.append(JSONObject{{QStringLiteral("key"), QStringLiteral("f")},
                            {QStringLiteral("kind"), QStringLiteral("frame")},
                            {QStringLiteral("x"), left},
                            {QStringLiteral("y"), top},
                            {QStringLiteral("w"), frameWidth},
                            {QStringLiteral("h"), frameHeight},
                            {QStringLiteral("props"), JSONObject{{QStringLiteral("title"), name},
                                                                 {QStringLiteral("files"), JSONArray{path}}}}});
    // Sum of the heights of the finished rows, raised at the first page of each new row. The gaps
    // are added apart, as row * pageGap: the sixth page in four columns sits at left + 40 + 392
    // and top + 40 + the first row's height + 32.
    double above = 0;
    for (int i = 0; i < n; ++i) {
        const int row = i / columns;
        if (i > 0 && i % columns == 0)
            above += rowHeights[row - 1];
        items.append(JSONObject{
            {QStringLiteral("kind"), QStringLiteral("image")},
            {QStringLiteral("parent"), QStringLiteral("f")},
            {QStringLiteral("x"), left + pageMargin + (i % columns) * (pageWidth + pageGap)},
            {QStringLiteral("y"), top + pageMargin + above + row * pageGap},
            {QStringLiteral("w"), pageWidth},
            {QStringLiteral("h"), heights[i]},
            {QStringLiteral("props"),
             JSONObject{{QStringLiteral("path"), path},
                        {QStringLiteral("page"), i + 1},
                        {QStringLiteral("alt"), name + QStringLiteral(" %1 ページ").arg(i + 1)}}}});
    }
    // The page grid goes through the agents' own placing tool, as one activity.
    const BoardTools::Outcome made =
        BoardTools::execute(QStringLiteral("create_nodes"), JSONValue(JSONObject{{QStringLiteral("items"), std::move(items)}}),
                            model, author.value_or(model.humanAuthor()));
    // The nodes made are searched for the frame, since that is the one to select and return. If
    // none turns up, the placing counts as failed.
    if (!made.isError && !made.actions.isEmpty())
        for (const QUuid& id : made.actions.first().nodeIDs)
            if (const BoardNode* node = model.board().node(id); node && node->kind == NodeKind::frame) {
                if (!author)
                    model.select(QList<QUuid>{id});
                activity = made.activityID;
                return id;
            }
    if (!author)
        model.showNotice(UIText::l(QStringLiteral("PDF を置けませんでした")), true);
    return std::nullopt;
}

} // namespace

QString toString(PDFPlacement placement)
{
    switch (placement) {
    case PDFPlacement::auto_: return QStringLiteral("auto");
    case PDFPlacement::deck: return QStringLiteral("deck");
    case PDFPlacement::pages: return QStringLiteral("pages");
    }
    return {};
}

// Compares with toString, so each spelling is kept in one place. The match is exact: "Deck" finds
// nothing.
std::optional<PDFPlacement> pdfPlacementFromString(QStringView text)
{
    for (PDFPlacement placement : {PDFPlacement::auto_, PDFPlacement::deck, PDFPlacement::pages})
        if (text == toString(placement))
            return placement;
    return std::nullopt;
}

std::optional<QUuid> placePDF(BoardModel& model, const QString& file, Point at, PDFPlacement placement,
                              const std::optional<Author>& author, std::optional<QUuid>* activity)
{
    std::optional<QUuid> applied;
    // A point no board file can store places nothing, and nothing is copied for it.
    if (!std::isfinite(at.x) || !std::isfinite(at.y))
        return std::nullopt;
    const auto source = PDFPages::open(file, model.projectRoot());
    if (!source) {
        model.showNotice(source.error(), true);
        return std::nullopt;
    }
    // A reference into source, which must outlive both placing calls.
    QPdfDocument& document = *source->document;
    const int count = PDFPages::pageCount(document);
    if (count <= 0) {
        model.showNotice(PDFPages::unreadableNotice(), true);
        return std::nullopt;
    }
    // The look at the pages happens only for auto_; an explicit choice is taken as it is, even a
    // deck for one page.
    const bool deck = placement == PDFPlacement::deck ||
                      (placement == PDFPlacement::auto_ && PDFPages::pdfLooksLikeSlides(document));
    const QString name = lastComponent(file);
    const std::optional<QUuid> id =
        deck ? placePDFDeck(model, document, source->path, withoutExtension(name), at, author, applied)
             : placePDFPages(model, document, source->path, name, at, author, applied);
    if (!id)
        return std::nullopt;
    if (activity)
        *activity = applied;
    // Compares the full count, not the number placed: a PDF of 55 pages reports 40 of 55, one of
    // exactly 40 says nothing.
    if (!author && count > pdfPageLimit)
        model.showNotice(UIText::l(QStringLiteral("先頭 %lld ページを置きました（全 %lld ページ）"), {qint64(pdfPageLimit), qint64(count)}));
    return id;
}

std::optional<QUuid> importPDF(BoardModel& model, const QString& path, PDFPlacement placement, Point at,
                               const Author& author, std::optional<QUuid>* activity)
{
    const std::optional<QString> file = PDFPages::importable(path, model.projectRoot(), model.excludedPatterns());
    if (!file)
        return std::nullopt;
    // The author is always set here, so the result is never selected and the notices meant for the
    // person stay away.
    return placePDF(model, *file, at, placement, author, activity);
}

} // namespace wexly

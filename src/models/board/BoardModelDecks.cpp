// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelDecks.h"

#include "domain/layout/LayoutEngine.h"
#include "domain/session/SessionText.h"
#include "domain/slides/BoardSlides.h"
#include "domain/slides/SlidePalette.h"
#include "domain/slides/Slides.h"
#include "models/board/BoardModel.h"
#include "services/platform/Clock.h"

#include <cmath>

namespace wexly {

namespace {

// Edits slides and decks by looking the node up on the live board, leaving early when there is
// nothing to change, and sending one command through the model. The setters share this helper,
// which passes on just the props to alter, with null for a prop to drop, and ignores a refusal.
// Adding a slide builds a whole node instead and reports a refusal as an empty result.
void change(BoardModel& model, const QUuid& id, JSONObject props, std::optional<Rect> frame, const QString& summary)
{
    (void)model.act({BoardCommand::update(id, std::move(props), frame)}, summary);
}

} // namespace

void setSlideSize(BoardModel& model, SlideSize size, const QUuid& slide)
{
    const BoardNode* node = model.board().node(slide);
    // The comparison with the current size keeps a repeated choice from adding an empty step to
    // the history.
    if (!node || !isSlide(*node) || slideSize(*node) == size)
        return;
    const Rect& f = node->frame;
    // Rounded to a whole number: a width of 1000 with an aspect of 1.5 gives 666.67, stored as
    // 667.
    const double height = std::round(f.width() / aspect(size));
    change(model, slide, JSONObject{{QStringLiteral("slide"), toString(size)}}, Rect(f.minX(), f.minY(), f.width(), height),
           SessionText::localized("スライドの大きさを%@に", {label(size)}));
}

void clearSlideHTML(BoardModel& model, const QUuid& slide)
{
    const BoardNode* node = model.board().node(slide);
    // The test is for written content rather than for isSlide, because clearSlide leaves that
    // content on the node.
    if (!node || !slideHTML(*node))
        return;
    change(model, slide, JSONObject{{QStringLiteral("html"), nullptr}}, std::nullopt,
           SessionText::localized("スライドの書いた中身を消す"));
}

void clearSlide(BoardModel& model, const QUuid& slide)
{
    const BoardNode* node = model.board().node(slide);
    if (!node || !isSlide(*node))
        return;
    change(model, slide,
           JSONObject{{QStringLiteral("slide"), nullptr}, {QStringLiteral("slideIndex"), nullptr},
                      {QStringLiteral("notes"), nullptr}},
           std::nullopt, SessionText::localized("普通のフレームに戻す"));
}

void setDeckTheme(BoardModel& model, DeckTheme theme, const QUuid& deck)
{
    const BoardNode* node = model.board().node(deck);
    if (!node || !isDeck(*node) || deckTheme(*node) == theme)
        return;
    // Dark is the one theme written by name; another choice clears the prop.
    const JSONValue value = theme == DeckTheme::dark ? JSONValue(QStringLiteral("dark")) : JSONValue(nullptr);
    change(model, deck, JSONObject{{QStringLiteral("theme"), value}}, std::nullopt,
           SessionText::localized("資料のテーマを%@に", {label(theme)}));
}

void setDeckAccent(BoardModel& model, DeckAccent accent, const QUuid& deck)
{
    const BoardNode* node = model.board().node(deck);
    if (!node || !isDeck(*node) || deckAccent(*node) == accent)
        return;
    // Indigo is stored as null, so a deck without the prop and one set back to indigo hold the
    // same data.
    const JSONValue value = accent == DeckAccent::indigo ? JSONValue(nullptr) : JSONValue(toString(accent));
    change(model, deck, JSONObject{{QStringLiteral("accent"), value}}, std::nullopt,
           SessionText::localized("資料の強調の色を%@に", {label(accent)}));
}

std::optional<QUuid> addNextSlide(BoardModel& model, const QUuid& after)
{
    const Board& board = model.board();
    const BoardNode* node = board.node(after);
    if (!node)
        return std::nullopt;
    // Doubles as the test that the node is a slide, and gives the size the new one takes over.
    const std::optional<SlideSize> size = slideSize(*node);
    if (!size)
        return std::nullopt;
    const Size extent = node->frame.size;
    Point origin;
    QString title;
    if (const BoardNode* ownDeck = deck(board, after)) {
        // One unit to the right of this slide's left edge, so by x the new slide comes after this
        // one and before those starting further right.
        origin = Point{node->frame.minX() + 1, node->frame.minY()};
        // Numbered by the deck's count, not by position: in a deck of three, the new slide is 4
        // even when added after the first.
        title = slideTitle(slides(board, ownDeck->id).size() + 1);
    } else {
        QList<BoardNode> all;
        all.reserve(board.nodes.size());
        for (const BoardNode& n : board.nodes)
            all.append(n);
        // The search starts 128 to the right, level with the top: a slide spanning x 0 to 1280
        // gives a first guess of 1408.
        origin = LayoutEngine::freeSpot(extent, Point{node->frame.maxX() + 128, node->frame.minY()}, all, true, 32);
        // A slide without a number counts as 0, so the next one is titled 1.
        title = slideTitle(slideNumber(board, after).value_or(0) + 1);
    }
    BoardNode slide;
    slide.id = QUuid::createUuid();
    slide.kind = NodeKind::frame;
    slide.frame = Slides::integral(Rect(origin.x, origin.y, extent.width, extent.height));
    slide.parent = node->parent;
    slide.props = Slides::props(*size, title, FrameLayout::free);
    slide.author = model.humanAuthor();
    slide.createdAt = Clock::shared().now();
    slide.updatedAt = slide.createdAt;
    // Copied out because the slide is moved into the command, while the selection and the result
    // still need its id.
    const QUuid id = slide.id;
    if (model.act({BoardCommand::create(std::move(slide))}, SessionText::localized("次のスライドを足す")))
        return std::nullopt;
    model.select(QList<QUuid>{id});
    return id;
}

QString slideTitle(qint64 n) { return SessionText::localized("スライド %lld", {QString::number(n)}); }

QString nextDeckTitle(const BoardModel& model)
{
    return SessionText::localized("資料 %lld", {QString::number(decks(model.board()).size() + 1)});
}

std::optional<BoardNode> deckAt(const BoardModel& model, Point point)
{
    const BoardNode* best = nullptr;
    double bestArea = 0;
    for (const BoardNode& n : model.board().nodes) {
        if (!isDeck(n) || !n.frame.contains(point))
            continue;
        const double area = n.frame.width() * n.frame.height();
        // The strict comparison keeps the earlier deck on equal areas. For a 400 × 300 deck inside
        // one of 1000 × 1000, 120000 beats 1000000 and the inner deck wins.
        if (!best || area < bestArea) {
            best = &n;
            bestArea = area;
        }
    }
    // Returned as a copy, so the caller holds no pointer into the board's nodes.
    return best ? std::optional<BoardNode>(*best) : std::nullopt;
}

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/slides/BoardSlides.h"

#include "domain/board/Board.h"
#include "domain/core/TextTrimming.h"
#include "domain/geometry/LayoutCore.h"
#include "domain/slides/SlideNumbers.h"
#include "domain/slides/Slides.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wexly {

namespace {

// Answers questions about decks and slides by scanning the board's nodes anew on each call. The
// node accessors read props by name and turn missing or unusable values into defaults or nothing.
// Deck membership is decided by the direct parent alone. Numbering and a show started from a slide
// take their list from the same sibling lookup, so a slide's number and its place in the show
// agree. The reading-order sort is stable: nodes that tie keep their board order.
void sortByReadingOrder(QList<BoardNode>& nodes)
{
    std::stable_sort(nodes.begin(), nodes.end(), [](const BoardNode& a, const BoardNode& b) {
        return Slides::readsBefore(a, b);
    });
}

} // namespace

std::optional<SlideSize> slideSize(const BoardNode& node)
{
    const std::optional<QString> text = node.stringProp(u"slide");
    return text ? slideSizeFromString(*text) : std::nullopt;
}

DeckTheme deckTheme(const BoardNode& node)
{
    const std::optional<QString> text = node.stringProp(u"theme");
    return text ? deckThemeFromString(*text).value_or(DeckTheme::light) : DeckTheme::light;
}

DeckAccent deckAccent(const BoardNode& node)
{
    const std::optional<QString> text = node.stringProp(u"accent");
    return text ? deckAccentFromString(*text).value_or(DeckAccent::indigo) : DeckAccent::indigo;
}

std::optional<QString> slideHTML(const BoardNode& node)
{
    if (!isSlide(node))
        return std::nullopt;
    std::optional<QString> html = node.stringProp(u"html");
    if (!html || trimmedWhitespace(*html).isEmpty())
        return std::nullopt;
    return html;
}

bool hidesNotes(const BoardNode& node) { return node.boolProp(u"hidesNotes") == true; }

QString notes(const BoardNode& node) { return node.stringProp(u"notes").value_or(QString()); }

std::optional<double> slideIndex(const BoardNode& node) { return SlideNumbers::number(node.props.find(u"slideIndex")); }

std::optional<double> readingOrderNumber(const BoardNode& node)
{
    return SlideNumbers::number(node.props.find(u"order"));
}

std::optional<SlideImage> slideImage(const BoardNode& node)
{
    if (!isSlide(node))
        return std::nullopt;
    const std::optional<QString> path = node.stringProp(u"image");
    if (!path || path->isEmpty())
        return std::nullopt;
    SlideImage image{*path, std::nullopt};
    // Whole pages within 64 bits only; anything larger or not finite counts as absent.
    if (const auto page = SlideNumbers::number(node.props.find(u"page"))) {
        // Fractions are cut toward zero, so 2.7 gives page 2. The bound below lies just under 2^63
        // (about 9.22e18), past which the conversion to qint64 is undefined; NaN fails the
        // comparison too.
        const double whole = std::trunc(*page);
        if (std::abs(whole) < 9.2e18)
            image.page = qint64(whole);
    }
    return image;
}

QList<BoardNode> decks(const Board& board)
{
    QList<BoardNode> result;
    for (const BoardNode& node : board.nodes)
        if (isDeck(node))
            result.append(node);
    sortByReadingOrder(result);
    return result;
}

QList<BoardNode> slides(const Board& board, const QUuid& deck)
{
    QList<BoardNode> result;
    for (const BoardNode& node : board.nodes)
        if (node.parent == deck && isSlide(node))
            result.append(node);
    sortByReadingOrder(result);
    return result;
}

// A slide counts as loose whenever its direct parent is no deck, so one nested in a plain frame
// inside a deck lands here too.
QList<BoardNode> looseSlides(const Board& board)
{
    QList<BoardNode> result;
    for (const BoardNode& node : board.nodes)
        if (isSlide(node) && !deck(board, node.id))
            result.append(node);
    return Slides::orderedLoose(result);
}

QList<BoardNode> slides(const Board& board)
{
    QList<BoardNode> result;
    for (const BoardNode& d : decks(board))
        result += slides(board, d.id);
    result += looseSlides(board);
    return result;
}

const BoardNode* deck(const Board& board, const QUuid& node)
{
    const BoardNode* child = board.node(node);
    if (!child || !child->parent)
        return nullptr;
    const BoardNode* parent = board.node(*child->parent);
    return parent && isDeck(*parent) ? parent : nullptr;
}

// Looks at the direct parent only, so for an item on a slide pass the slide's id; the item's own
// id would usually give the default style.
DeckStyle deckStyle(const Board& board, const QUuid& node)
{
    if (const BoardNode* own = deck(board, node))
        return DeckStyle{deckTheme(*own), deckAccent(*own)};
    return DeckStyle{};
}

// The search starts at the parent, so a slide asked about itself yields the slide around it, if
// there is one.
const BoardNode* slideContaining(const Board& board, const QUuid& node)
{
    const BoardNode* current = board.node(node);
    // A chain longer than the board has nodes must loop back on itself.
    for (qsizetype steps = 0; current && current->parent && steps <= board.nodes.size(); ++steps) {
        current = board.node(*current->parent);
        if (current && isSlide(*current))
            return current;
    }
    return nullptr;
}

const BoardNode* slide(const Board& board, const QUuid& node)
{
    const BoardNode* found = board.node(node);
    if (!found)
        return nullptr;
    return isSlide(*found) ? found : slideContaining(board, node);
}

namespace {

// An id without a deck, even one that names no node, gets the loose slides, so callers must cope
// with the id not being in the list.
QList<BoardNode> siblingsInShow(const Board& board, const QUuid& slide)
{
    if (const BoardNode* d = deck(board, slide))
        return slides(board, d->id);
    return looseSlides(board);
}

int indexOf(const QList<BoardNode>& list, const QUuid& id)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].id == id)
            return int(i);
    return -1;
}

} // namespace

std::optional<int> slideNumber(const Board& board, const QUuid& slide)
{
    // An id that is no slide is missing from the list and gives -1, hence no number; index 0
    // becomes number 1.
    const int i = indexOf(siblingsInShow(board, slide), slide);
    return i < 0 ? std::nullopt : std::optional<int>(i + 1);
}

bool showsNotes(const Board& board, const QUuid& slide)
{
    const BoardNode* d = deck(board, slide);
    return !d || !hidesNotes(*d);
}

// A deck is shown from its first slide, even when it has none; a slide opens its whole list at its
// own position, so the third slide of a deck gives start 2. Anything else, an unknown id included,
// falls through to the first deck that has slides and then to the loose ones.
PresentationSequence presentationSequence(const Board& board, const std::optional<QUuid>& from)
{
    if (from) {
        if (const BoardNode* node = board.node(*from)) {
            if (isDeck(*node))
                return {slides(board, node->id), 0};
            if (isSlide(*node)) {
                QList<BoardNode> list = siblingsInShow(board, node->id);
                // Taken before the list is moved into the result.
                const int start = std::max(indexOf(list, node->id), 0);
                return {std::move(list), start};
            }
        }
    }
    for (const BoardNode& d : decks(board)) {
        QList<BoardNode> list = slides(board, d.id);
        if (!list.isEmpty())
            return {std::move(list), 0};
    }
    return {looseSlides(board), 0};
}

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/SlideControls.h"

#include "domain/slides/BoardSlides.h"
#include "domain/slides/SlidePalette.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelDecks.h"
#include "models/board/BoardModelSlideElements.h"
#include "models/project/ProjectSeams.h"
#include "services/localization/UIText.h"
#include "ui/chrome/BarControls.h"
#include "ui/chrome/ChromeBar.h"
#include "ui/design/Appearance.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>

namespace wexly {

namespace {

// There is no default case, so a compiler that warns about unhandled enumerators points here when
// an accent is added. The empty name is reached only by a value outside the enumerators.
QString accentName(DeckAccent accent)
{
    switch (accent) {
    case DeckAccent::indigo: return QStringLiteral("藍");
    case DeckAccent::green: return QStringLiteral("緑");
    case DeckAccent::red: return QStringLiteral("赤");
    case DeckAccent::orange: return QStringLiteral("橙");
    case DeckAccent::teal: return QStringLiteral("青緑");
    case DeckAccent::ink: return QStringLiteral("墨");
    }
    return {};
}

} // namespace

// Lists the sizes, then a divider, then the ways to clear the slide. The ticks come from the node
// passed in, while the handlers keep only its id and act on whatever the board holds when an entry
// is picked.
QList<PopUpItem> SlideControls::sizeItems(BoardModel& model, const BoardNode& slide)
{
    const QPointer<BoardModel> board(&model);
    const QUuid id = slide.id;
    const std::optional<SlideSize> current = slideSize(slide);
    QList<PopUpItem> items;
    // If the node has no slide size, the comparison with the empty optional is false for each
    // entry and none is ticked.
    for (const SlideSize size : allSlideSizes()) {
        items.append(BarControls::checkedEntry(label(size), size == current, [board, size, id] {
            if (board)
                setSlideSize(*board, size, id);
        }));
    }
    items.append(PopUpItem::divider());
    // Clearing the written content is offered only when there is some; turning the slide back into
    // a plain frame is offered regardless.
    if (slideHTML(slide)) {
        items.append(PopUpItem::action(UIText::l(QStringLiteral("書いた中身を消す")), [board, id] {
            if (board)
                clearSlideHTML(*board, id);
        }));
    }
    items.append(PopUpItem::action(UIText::l(QStringLiteral("普通のフレームに戻す")), [board, id] {
        if (board)
            clearSlide(*board, id);
    }));
    return items;
}

// As with the sizes, the tick shows the theme of the node passed in, and a pick goes to the board
// by id.
QList<PopUpItem> SlideControls::themeItems(BoardModel& model, const BoardNode& deck)
{
    const QPointer<BoardModel> board(&model);
    const QUuid id = deck.id;
    const DeckTheme current = deckTheme(deck);
    QList<PopUpItem> items;
    for (const DeckTheme theme : allDeckThemes()) {
        items.append(BarControls::checkedEntry(label(theme), theme == current, [board, theme, id] {
            if (board)
                setDeckTheme(*board, theme, id);
        }));
    }
    return items;
}

// The key written by toString is read back by deckAccentFromString in pickAccent, so the two must
// agree. The fills come from the light palette whatever theme the deck has, so a swatch looks the
// same for a dark deck.
QList<SwatchPicker::Option> SlideControls::accentOptions()
{
    QList<SwatchPicker::Option> out;
    for (const DeckAccent accent : allDeckAccents())
        out.append({toString(accent), accentName(accent), ThemeColor::fixed(SlidePalette(DeckStyle{DeckTheme::light, accent}).color(SlideColor::accent)), Theme::pillLine()});
    return out;
}

// The key is optional because the picker also serves options without one; accentOptions gives each
// accent a key. A missing key and an unknown one both leave the deck as it is.
void SlideControls::pickAccent(BoardModel& board, const QUuid& deck, const std::optional<QString>& key)
{
    if (!key)
        return;
    if (const std::optional<DeckAccent> accent = deckAccentFromString(*key))
        setDeckAccent(board, *accent, deck);
}

void SlideControls::addSlide(BoardModel& board, const QUuid& deck)
{
    // The button holds only an id, so the deck may be gone by the time it is pressed; then nothing
    // is added.
    const BoardNode* node = board.board().node(deck);
    if (!node)
        return;
    // Read afresh on each press, so repeated presses go on from the slide added last.
    const QList<BoardNode> existing = slides(board.board(), deck);
    if (!existing.isEmpty()) {
        addNextSlide(board, existing.last().id);
        return;
    }
    // The qualified name picks the board's function over this one of the same name. The point lies
    // 33 in from the deck's top-left corner on both axes: a deck at (100, 200) gives (133, 233).
    wexly::addSlide(board, SlideSize::wide, Point{(node->frame.minX() + 32) + 1, (node->frame.minY() + 32) + 1});
}

// A node that isn't a slide adds nothing, not even the divider. SelectionBar asks for this group
// only when slideSize gives a value.
void SlideControls::addSlideGroup(QBoxLayout* row, BoardModel& model, ProjectSeams& seams, const BoardNode& slide)
{
    const std::optional<SlideSize> size = slideSize(slide);
    if (!size)
        return;
    const QPointer<BoardModel> board(&model);
    const QPointer<ProjectSeams> project(&seams);
    // A copy, because the menu's callback outlives this call and the reference may not. The menu
    // ticks the size held in this copy, the same one that the button's label shows.
    const BoardNode node = slide;
    Button* sizes = BarControls::menuFace(QStringLiteral("rectangle.on.rectangle.angled"), label(*size), QStringLiteral("スライドの大きさ"),
                                  [board, node]() -> QList<PopUpItem> { return board ? sizeItems(*board, node) : QList<PopUpItem>(); });
    sizes->setLabelFont(Theme::font(12));
    sizes->setObjectName(QStringLiteral("slideSize"));
    row->addWidget(sizes);
    const QUuid id = slide.id;
    Button* present = BarControls::barButton(QStringLiteral("play.fill"), QStringLiteral("発表"), [project, id] {
        if (project)
            project->startPresentation(id);
    });
    HoverName::install(present, QStringLiteral("このスライドから発表する（⌥⌘P）"));
    present->setObjectName(QStringLiteral("presentSlide"));
    row->addWidget(present);
    row->addWidget(barDivider());
}

// Adds presenting, theme, accent, export and a new slide, in that order, then the divider. The
// edge is used by the accent picker alone, to place its popover.
void SlideControls::addDeckGroup(QBoxLayout* row, BoardModel& model, ProjectSeams& seams, const BoardNode& deck,
                                 Popover::Edge edge)
{
    const QPointer<BoardModel> board(&model);
    const QPointer<ProjectSeams> project(&seams);
    const QUuid id = deck.id;
    // Copied for the theme menu's callback, which runs after the reference may have gone.
    const BoardNode node = deck;
    Button* present = BarControls::barButton(QStringLiteral("play.fill"), QStringLiteral("発表"), [project, id] {
        if (project)
            project->startPresentation(id);
    });
    HoverName::install(present, QStringLiteral("この資料を最初から発表する（⌥⌘P）。スライドを全画面に、カンペは発表者の画面に"));
    present->setObjectName(QStringLiteral("presentDeck"));
    row->addWidget(present);

    // Read once for both the icon and the label, so the two agree.
    const DeckTheme theme = deckTheme(deck);
    Button* themes = BarControls::menuFace(theme == DeckTheme::dark ? QStringLiteral("moon") : QStringLiteral("sun.max"), label(theme),
                                   QStringLiteral("資料のテーマ（ライト・ダーク）"),
                                   [board, node]() -> QList<PopUpItem> { return board ? themeItems(*board, node) : QList<PopUpItem>(); });
    themes->setObjectName(QStringLiteral("deckTheme"));
    row->addWidget(themes);

    // The current accent is passed as a key in the same spelling as the options' keys; otherwise
    // the picker would fall back to showing the first one.
    auto* accent = new SwatchPicker(accentOptions(), toString(deckAccent(deck)), QStringLiteral("資料の強調の色"),
                                    [board, id](const std::optional<QString>& key) {
                                        if (board)
                                            pickAccent(*board, id, key);
                                    },
                                    edge);
    accent->setObjectName(QStringLiteral("deckAccent"));
    row->addWidget(accent);

    Button* exporting = BarControls::barButton(QStringLiteral("square.and.arrow.up"), QStringLiteral("書き出す"), [project, id] {
        if (project)
            project->exportDeck(id);
    });
    HoverName::install(exporting, QStringLiteral("スライド一枚を一頁にした PDF に書き出す"));
    exporting->setObjectName(QStringLiteral("exportDeck"));
    row->addWidget(exporting);

    // Works by the deck's id alone; addSlide finds the last slide when the button is pressed.
    Button* more = BarControls::barButton(QStringLiteral("plus"), QStringLiteral("スライド"), [board, id] {
        if (board)
            addSlide(*board, id);
    });
    HoverName::install(more, QStringLiteral("資料の最後にスライドを足す"));
    more->setObjectName(QStringLiteral("addSlide"));
    row->addWidget(more);
    row->addWidget(barDivider());
}

} // namespace wexly

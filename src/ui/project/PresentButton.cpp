// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/PresentButton.h"

#include "domain/content/FrameLabel.h"
#include "domain/slides/BoardSlides.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelSlides.h"
#include "models/project/ProjectBoards.h"
#include "models/project/WindowLayout.h"
#include "services/localization/UIText.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/project/ChromePainting.h"
#include "ui/project/ProjectWindowParts.h"

#include <QtGui/QPainter>
#include <QtWidgets/QMenu>

#include <cmath>

namespace wexly {

// Starts a slide show of the open board, or pops up a menu when there is no single obvious deck.
// refresh() counts the decks that hold slides, and that count steers the hover text, the width,
// the chevron and what a click does. With exactly one deck a click starts the show at once; with
// none or several, buildMenu() reads the board again and offers what fits. The shows themselves
// are run by the window parts.
PresentButton::PresentButton(ProjectBoards& boards, WindowLayout& layout, ProjectWindowParts& parts, QWidget* parent)
    : QAbstractButton(parent), m_boards(boards), m_layout(layout), m_parts(parts)
{
    setObjectName(QStringLiteral("board.present"));
    setAccessibleName(UIText::l(QStringLiteral("発表")));
    connect(this, &QAbstractButton::clicked, this, [this] { clicked(); });
    refresh();
}

void PresentButton::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    // The size hint depends on the compact flag, so the surrounding layout has to ask for it
    // again.
    updateGeometry();
    update();
}

void PresentButton::refresh()
{
    // From the kept slide index: every board change refreshes the button.
    m_deckCount = 0;
    // Without an open board the count stays 0, which is handled just like a board without slides.
    if (BoardModel* boardModel = m_boards.boardModel())
        m_deckCount = int(slideIndex(*boardModel).decksWithSlides);
    const QString help =
        m_deckCount == 0 ? QStringLiteral("発表する（資料を作ると、ここから発表できます）")
        : m_deckCount == 1 ? QStringLiteral("発表する（⌥⌘P）")
                           : QStringLiteral("発表する資料を選ぶ（⌥⌘P で選んでいる資料を発表）");
    if (HoverName* hover = HoverName::of(this))
        hover->setName(help);
    else
        HoverName::install(this, help);
}

QSize PresentButton::sizeHint() const
{
    // The icon box is a square whose side is the height of its font, with 12 of padding at each
    // end. With a font height of 12 and a label 24 wide, the full button is 36 + 5 + 24 = 65, or
    // 79 with the menu indicator.
    double w = 12 + QFontMetricsF(chromeFont(10, QFont::DemiBold)).height() + 12;
    if (!m_compact)
        w += 5 + QFontMetricsF(chromeFont(12, QFont::Medium)).horizontalAdvance(UIText::l(QStringLiteral("発表")));
    if (m_deckCount >= 1)
        w += 14; // the menu indicator
    return {int(std::ceil(w)), 28};
}

void PresentButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintCapsule(painter, QRectF(rect()), 14, this);
    const QColor ink = chromeColor(Theme::toolIcon(), this);
    // Must be the same measure as in sizeHint(), or the label and the chevron would no longer fit
    // the width asked for.
    const double icon = QFontMetricsF(chromeFont(10, QFont::DemiBold)).height();
    SymbolIcon::paint(painter, QRectF(12, (height() - icon) / 2, icon, icon), QStringLiteral("play.fill"), ink, 10,
                      QFont::DemiBold);
    if (!m_compact) {
        painter.setFont(chromeFont(12, QFont::Medium));
        painter.setPen(ink);
        painter.drawText(QRectF(12 + icon + 5, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                         UIText::l(QStringLiteral("発表")));
    }
    if (m_deckCount >= 1)
        SymbolIcon::paint(painter, QRectF(width() - 12 - 8, (height() - 8) / 2.0, 8, 8),
                          QStringLiteral("chevron.down"), ink, 8);
}

void PresentButton::clicked()
{
    // Counts afresh so that the choice below rests on the board as it is at the click.
    refresh();
    if (m_deckCount == 1) {
        m_parts.startPresentation(m_boards.selectedSlideID(), ProjectWindowParts::ShowStyle::fullScreen);
        return;
    }
    // popup() returns at once, so the menu outlives this call and deletes itself when closed.
    QMenu* menu = buildMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(QPoint(0, height())));
}

QMenu* PresentButton::buildMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("presentMenu"));
    const BoardModel* boardModel = m_boards.boardModel();
    QList<BoardNode> withSlides;
    // A missing board leaves the list empty, which leads to the early return below; past that
    // return boardModel is known to be non-null.
    if (boardModel)
        for (const BoardNode& deck : decks(boardModel->board()))
            if (!slides(boardModel->board(), deck.id).isEmpty())
                withSlides.append(deck);
    // The actions capture the parts and the layout, not this button, so the menu may be given
    // another parent; both objects must still exist when an action fires.
    ProjectWindowParts* parts = &m_parts;
    if (withSlides.isEmpty()) {
        menu->addAction(UIText::l(QStringLiteral("このボードには、まだ資料（スライド）がありません")))->setEnabled(false);
        menu->addAction(UIText::l(QStringLiteral("スライドを置く")), menu, [parts] { parts->placeFirstSlide(); });
        WindowLayout* layout = &m_layout;
        menu->addAction(UIText::l(QStringLiteral("AI に資料を頼む")), menu, [parts, layout] {
            parts->prefillComposer(UIText::l(QStringLiteral("このボードの内容で、発表用の資料（スライド）を作って。")));
            // togglePanel() flips the state, so it is called only when the panel is closed;
            // otherwise it would hide the composer just filled.
            if (!layout->rightOpen())
                layout->togglePanel(PanelSide::right);
        });
        return menu;
    }
    const Board& board = boardModel->board();
    const std::optional<QUuid> selected = m_boards.selectedSlideID();
    if (selected) {
        const BoardNode* node = board.node(*selected);
        // The selected id may name something that is gone or is not a slide. The entry and its
        // separator are then left out and the menu begins with the decks.
        if (node && isSlide(*node)) {
            if (const std::optional<int> number = slideNumber(board, *selected)) {
                const QUuid id = *selected;
                // Starts from the selected slide: if its number is 3, the Japanese text reads "3
                // 枚目から発表".
                menu->addAction(UIText::l(QStringLiteral("%lld 枚目から発表"), {*number}), menu, [parts, id] {
                    parts->startPresentation(id, ProjectWindowParts::ShowStyle::fullScreen);
                });
                menu->addSeparator();
            }
        }
    }
    for (const BoardNode& deck : withSlides) {
        // Here the id passed on is the deck's, not a slide's. It is copied for the action, which
        // fires long after the loop has ended.
        const QUuid id = deck.id;
        const int count = int(slides(board, deck.id).size());
        menu->addAction(UIText::l(QStringLiteral("%@（%lld 枚）"), {FrameLabel::title(deck), count}), menu,
                        [parts, id] { parts->startPresentation(id, ProjectWindowParts::ShowStyle::fullScreen); });
    }
    menu->addSeparator();
    // One deck needs no choice, so a plain entry passes the selection along, which may be empty.
    // Several decks get a submenu where each entry names its deck.
    if (withSlides.size() == 1) {
        menu->addAction(UIText::l(QStringLiteral("ウィンドウで発表する（画面共有用）")), menu, [parts, selected] {
            parts->startPresentation(selected, ProjectWindowParts::ShowStyle::windowed);
        });
    } else {
        QMenu* windowed = menu->addMenu(UIText::l(QStringLiteral("ウィンドウで発表（画面共有用）")));
        for (const BoardNode& deck : withSlides) {
            const QUuid id = deck.id;
            windowed->addAction(FrameLabel::title(deck), menu,
                                [parts, id] { parts->startPresentation(id, ProjectWindowParts::ShowStyle::windowed); });
        }
    }
    return menu;
}

} // namespace wexly

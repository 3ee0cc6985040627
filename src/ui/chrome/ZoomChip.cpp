// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/ZoomChip.h"

#include "models/board/BoardModel.h"
#include "services/localization/UIText.h"
#include "ui/design/AccessibleTraits.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/PopUpMenu.h"
#include "ui/design/Theme.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>

#include <cmath>
#include <limits>
#include <memory>

namespace wexly {

namespace {

// Shows the board's zoom as a percentage on a button whose menu changes it. The menu entries act
// on the board alone; its viewportChanged signal then brings the new scale back through refresh,
// so the text also follows zooming done elsewhere.
QString shown(const char* key) { return UIText::shownKeys(UIText::l(QString::fromUtf8(key))); }

} // namespace

ZoomChip::ZoomChip(BoardModel& board, QWidget* parent) : ChromeBar(8, parent), m_board(board)
{
    setObjectName(QStringLiteral("zoomChip"));
    row()->setContentsMargins(0, 0, 0, 0);
    m_face = new Button(this);
    m_face->setObjectName(QStringLiteral("zoomChipFace"));
    m_face->setButtonStyle(std::make_shared<PlainButtonStyle>());
    m_face->setLabelFont(Theme::mono());
    m_face->setLabelColor(Theme::text2());
    m_face->setHorizontalPadding(10);
    m_face->setShapeHeight(30);
    m_face->setFocusPolicy(Qt::TabFocus);
    HoverName::install(m_face, QStringLiteral("拡大率"), HoverName::Edge::top);
    // The percentage is the chip's value: a reader hears it after the name.
    AccessibleTraits::setValue(m_face, [face = m_face] { return face->valueText(); });
    row()->addWidget(m_face);
    connect(m_face, &QAbstractButton::clicked, this, [this] {
        PopUpMenu::show(menuItems(), m_face);
    });
    connect(&m_board, &BoardModel::viewportChanged, this, &ZoomChip::refresh);
    refresh();
}

// A scale of 0.6666 becomes 66.66, rounds to 67 and shows as "67%".
QString ZoomChip::label(double scale)
{
    const double percent = std::round(scale * 100);
    // Tested before the conversion, because casting NaN, infinity or a value too large for the
    // integer is undefined in C++. Such a scale shows a bare percent sign.
    if (!std::isfinite(percent) || std::abs(percent) > double(std::numeric_limits<int>::max()))
        return QStringLiteral("%");
    return QString::number(qint64(percent)) + u'%';
}

QString ZoomChip::text() const { return m_face->valueText(); }

QList<PopUpItem> ZoomChip::menuItems() const
{
    // The board may go while the menu is open.
    const QPointer<BoardModel> board(&m_board);
    return {
        PopUpItem::action(shown("拡大 ⌘+"), [board] { if (board) board->zoomIn(); }),
        PopUpItem::action(shown("縮小 ⌘−"), [board] { if (board) board->zoomOut(); }),
        PopUpItem::action(shown("等倍 ⌘0"), [board] { if (board) board->resetZoom(); }),
        PopUpItem::action(shown("全体を表示 ⇧⌘1"), [board] { if (board) board->fitAll(); }),
    };
}

void ZoomChip::refresh()
{
    const QString text = label(m_board.viewport().scale);
    // The signal may come without a visible change: scales 1.001 and 1.004 both show "100%".
    // Returning here avoids a needless layout pass.
    if (m_face->valueText() == text)
        return;
    m_face->setValueText(text);
    // The text's width can change, as from "99%" to "100%", so the button's size hint and the
    // row's cached layout are renewed before the chip resizes itself to fit.
    m_face->updateGeometry();
    row()->invalidate();
    adjustSize();
}

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tours/TourButton.h"

#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "services/localization/UIText.h"
#include "ui/design/Appearance.h"
#include "ui/design/Button.h"
#include "ui/design/GlassPanel.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/tours/TourLauncher.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <cmath>

namespace wexly {

namespace {

// Draws the button for the tour launcher and manages the popover that holds it. A click only flips
// the open flag in the project's window layout; openChanged() answers that flag by building or
// closing the popover, and the popover's closed signal writes the flag back, so button, popover
// and other users of the flag stay in step. The constants here feed both sizeHint() and
// paintEvent(), which must agree.
const QString tourButtonSymbol = QStringLiteral("point.topleft.down.to.point.bottomright.curvepath");
constexpr double tourSymbolSize = 11.5;
constexpr double tourPadding = 12;
constexpr double tourSpacing = 5;
constexpr double tourButtonHeight = 28;

QFont tourBadgeFont()
{
    return Theme::font(10, QFont::Bold);
}

// Text width plus 5 on each side, but at least the badge's height of 16, so a narrow digit sits in
// a circle: 5 wide gives 16, not 15, and 14 wide gives 24.
double tourBadgeWidth(int count)
{
    return std::max(16.0, QFontMetricsF(tourBadgeFont()).horizontalAdvance(QString::number(count)) + 2 * 5);
}

} // namespace

TourButton::TourButton(ProjectModel& model, QWidget* parent) : QAbstractButton(parent), m_model(&model)
{
    setObjectName(QStringLiteral("board.tour"));
    setAccessibleName(UIText::l(QStringLiteral("キャッチアップ")));
    setFocusPolicy(Qt::TabFocus);
    clicksOnReturn(this);
    HoverName::install(this, QStringLiteral("テーマについて、ボードに書いてあることから AI が解説する（⌥⌘G）"),
                       HoverName::Edge::top);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The guard hears of each press and each popover close and decides whether this click is
        // dropped. Otherwise a press that closes the popover could open it again on release.
        if (m_guard.swallowsClick() || !m_model)
            return;
        m_model->layout().setTourLauncherOpen(!m_model->layout().tourLauncherOpen());
    });
    connect(&model.layout(), &WindowLayout::tourLauncherOpenChanged, this, &TourButton::openChanged);
    connect(&model.boards(), &ProjectBoards::boardModelChanged, this, &TourButton::watchBoard);
    watchBoard();
    openChanged();
}

TourButton::~TourButton()
{
    // Blocked for good: a blocker would restore the signals of the deleted popover.
    if (Popover* popover = m_popover.data()) {
        // A closed signal sent during the deletion would otherwise run the handler in
        // openChanged(), which clears the layout's open flag.
        popover->blockSignals(true);
        delete popover;
    }
}

void TourButton::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    updateGeometry();
    update();
}

// Gives 0 without a project or a board, and at 0 both the size and the painting leave the badge
// out.
int TourButton::badge() const
{
    const BoardModel* board = m_model ? m_model->boards().boardModel() : nullptr;
    return board ? int(board->updatesSinceLastVisit().size()) : 0;
}

TourLauncher* TourButton::launcher() const { return m_launcher; }

void TourButton::watchBoard()
{
    // The watch object is the context of the board connections. Replacing it destroys the old one
    // and with it the connections to the previous board, so they neither linger nor pile up.
    m_boardWatch = std::make_unique<QObject>();
    if (BoardModel* board = m_model ? m_model->boards().boardModel() : nullptr) {
        for (auto signal : {&BoardModel::activitiesChanged, &BoardModel::lastVisitChanged, &BoardModel::openedAtChanged})
            connect(board, signal, m_boardWatch.get(), [this] {
                updateGeometry();
                update();
            });
    }
    updateGeometry();
    update();
}

void TourButton::openChanged()
{
    const bool open = m_model && m_model->layout().tourLauncherOpen();
    update();
    // The flag can be set while the button is hidden; nothing opens then, and showEvent() calls
    // this again. The test of m_popover prevents a second popover.
    if (open && !m_popover && m_model && isVisible()) {
        m_launcher = new TourLauncher(*m_model);
        m_popover = new Popover(m_launcher, window());
        m_popover->setObjectName(QStringLiteral("tourLauncherPopover"));
        Appearance::set(m_popover, Appearance::isDark(this));
        connect(m_launcher, &TourLauncher::resized, m_popover, &Popover::refit);
        connect(m_popover, &Popover::closed, this, [this] {
            // The members are cleared before the flag is written, because that write comes back
            // into openChanged(), which must find no popover left to close. The popover is still
            // emitting this signal, so it is deleted later and not here.
            Popover* closing = m_popover;
            m_popover = nullptr;
            m_launcher = nullptr;
            if (closing)
                closing->deleteLater();
            m_guard.closed(this);
            update();
            if (m_model)
                m_model->layout().setTourLauncherOpen(false);
        });
        m_popover->open(this, Popover::Edge::bottom);
    } else if (!open && m_popover) {
        m_popover->close();
    }
}

void TourButton::mousePressEvent(QMouseEvent* event)
{
    m_guard.pressed();
    QAbstractButton::mousePressEvent(event);
}

void TourButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    openChanged();
}

QSize TourButton::sizeHint() const
{
    // Adds the parts in the order in which paintEvent() walks them. With an icon 14 high and a
    // badge 16 wide, the compact button needs 12 + 14 + 12 + 5 + 16 = 59.
    double w = tourPadding + QFontMetricsF(Theme::font(tourSymbolSize, QFont::Medium)).height() + tourPadding;
    if (!m_compact)
        w += tourSpacing + QFontMetricsF(Theme::font(12, QFont::Medium)).horizontalAdvance(UIText::l(QStringLiteral("キャッチアップ")));
    if (const int count = badge(); count > 0)
        w += tourSpacing + tourBadgeWidth(count);
    return {int(std::ceil(w)), int(tourButtonHeight)};
}

void TourButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::isDark(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glassFill(dark));
    // At the full height of 28 the radius is 14; a lower button, say 20, gets 10 and keeps its
    // round ends.
    const double radius = std::min(14.0, height() / 2.0);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    const bool open = m_model && m_model->layout().tourLauncherOpen();
    const QColor ink = Theme::resolve(open ? Theme::text() : Theme::toolIcon(), dark);
    const double icon = QFontMetricsF(Theme::font(tourSymbolSize, QFont::Medium)).height();
    double x = tourPadding;
    SymbolIcon::paint(painter, QRectF(x, (height() - icon) / 2, icon, icon), tourButtonSymbol, ink, tourSymbolSize, QFont::Medium);
    x += icon;
    if (!m_compact) {
        const QFont font = Theme::font(12, QFont::Medium);
        const QString text = UIText::l(QStringLiteral("キャッチアップ"));
        x += tourSpacing;
        painter.setFont(font);
        painter.setPen(ink);
        const double w = QFontMetricsF(font).horizontalAdvance(text);
        painter.drawText(QRectF(x, 0, w + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        x += w;
    }
    if (const int count = badge(); count > 0) {
        x += tourSpacing;
        const double w = tourBadgeWidth(count);
        // The badge is 16 high whatever the button's height and is centred in it: at 28 it starts
        // 6 below the top.
        const QRectF box(x, (height() - 16) / 2.0, w, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::resolve(Theme::aiFill(), dark));
        painter.drawRoundedRect(box, 8, 8);
        painter.setFont(tourBadgeFont());
        painter.setPen(Theme::resolve(Theme::onAI(), dark));
        painter.drawText(box, Qt::AlignCenter, QString::number(count));
    }
}

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/LocationButton.h"

#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/WindowLayout.h"
#include "services/localization/UIText.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/project/ChromePainting.h"
#include "ui/project/ProjectWindow.h"
#include "ui/project/ProjectWindowParts.h"

#include <QtGui/QPainter>

#include <cmath>

namespace wexly {

namespace {

// Draws a capsule button whose label comes in three variants, from project, board and shortcut
// down to the board name alone. fit chooses the widest that has room and fixes the button's width.
// The measuring, the placing of the dot and the painting each add up the same paddings and gaps,
// so a change of spacing has to be made in all of them. refresh keeps the working dot in step with
// the sessions, and a click opens the palette.
constexpr double padding = 12;
constexpr double spacing = 7;

QFont sized(double size, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPointSizeF(size);
    font.setWeight(weight);
    return font;
}

QFont nameFont() { return sized(12.5, QFont::Medium); }
QFont projectFont() { return sized(12.5); }
QFont separatorFont() { return sized(12); }
QFont iconFont() { return sized(11); }
const QString separator = QStringLiteral("／");
const QString hint = UIText::shownKeys(QStringLiteral("⌘K"));

double advance(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }
// The icon is drawn in a square whose side is the line height of its font.
double iconWidth() { return QFontMetricsF(iconFont()).height(); }

} // namespace

LocationButton::LocationButton(const Project& project, ProjectBoards& boards, WindowLayout& layout,
                               ProjectWindowParts& parts, QWidget* parent)
    : QAbstractButton(parent), m_project(project), m_boards(boards), m_layout(layout), m_parts(parts)
{
    setObjectName(QStringLiteral("locationButton"));
    setFixedHeight(28);
    HoverName::install(this, QStringLiteral("ボード・ファイル・コマンドを探す（⌘K）"), HoverName::Edge::top);
    connect(this, &QAbstractButton::clicked, this, [this] { m_layout.openPalette(PaletteMode::all); });
    refresh();
}

QString LocationButton::boardName() const
{
    const BoardModel* board = m_boards.boardModel();
    return board ? board->board().name : ProjectBoards::placeholderName();
}

QString LocationButton::projectName() const { return ProjectWindow::projectName(m_project.rootURL); }

// Includes the gap in front of the dot, so callers add none. A dot without a valid size hint
// counts as 7 wide, giving 14 in all, the same fallback that resizeEvent uses.
double LocationButton::dotWidth() const
{
    if (!m_dot)
        return 0;
    const QSize hint = m_dot->sizeHint();
    return spacing + (hint.isValid() ? hint.width() : 7);
}

void LocationButton::setShowsProject(bool showsProject)
{
    if (m_showsProject == showsProject)
        return;
    m_showsProject = showsProject;
    updateGeometry();
    update();
}

void LocationButton::refresh()
{
    const SessionActivity activity = sessionActivity(m_parts.sessionStates());
    // The waiting state is passed in when the dot is made, so a change of it needs a new dot, as
    // the end of the work needs its removal. Clearing the pointer lets the next block create one.
    if (!activity.busy || (m_dot && m_dotWaiting != activity.waiting)) {
        delete m_dot;
        m_dot = nullptr;
    }
    if (activity.busy && !m_dot) {
        m_dot = m_parts.make(ProjectWindowParts::Piece::workingDot, this, activity.waiting);
        m_dotWaiting = activity.waiting;
        // Lets clicks on the dot reach the button beneath it.
        m_dot->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_dot->show();
    }
    updateGeometry();
    // Qt sends no resize event while the size stays the same, so the dot is placed by hand; the
    // handler ignores its argument.
    resizeEvent(nullptr);
    update();
}

// With an icon of 14, a name of 80 and no dot this is 12 + 14 + 7 + 80 + 12 = 125; a hint of 30
// adds 7 + 4 + 30 for 166. Rounding up keeps a fraction of a pixel from cutting the text.
double LocationButton::variantWidth(bool project, bool withHint) const
{
    double w = padding + iconWidth() + spacing + advance(nameFont(), boardName()) + dotWidth();
    if (project)
        w += advance(projectFont(), projectName()) + spacing + advance(separatorFont(), separator) + spacing;
    if (withHint)
        w += spacing + 4 + advance(Theme::mono(), hint);
    return std::ceil(w + padding);
}

void LocationButton::fit(double width)
{
    if (m_showsProject && variantWidth(true, true) <= width)
        m_variant = 1;
    else if (variantWidth(false, true) <= width)
        m_variant = 2;
    else
        m_variant = 3;
    const double ideal = variantWidth(m_variant == 1, m_variant != 3);
    // Takes the smaller of the ideal and the space offered: an ideal of 125 in 100.6 gives 100,
    // and a negative space gives 0.
    setFixedWidth(int(std::max(0.0, std::min(ideal, std::floor(width)))));
    resizeEvent(nullptr);
    update();
}

QSize LocationButton::sizeHint() const { return {int(variantWidth(m_showsProject, true)), 28}; }

QString LocationButton::shownBoardName() const
{
    const QString name = boardName();
    if (m_variant != 3)
        return name;
    // What is left for the name once the icon, paddings and dot have their share. The clamp below
    // covers a button narrower than these.
    const double room = width() - 2 * padding - iconWidth() - spacing - dotWidth();
    return QFontMetricsF(nameFont()).elidedText(name, Qt::ElideRight, std::max(0.0, room));
}

void LocationButton::resizeEvent(QResizeEvent*)
{
    if (!m_dot)
        return;
    const QSize hint = m_dot->sizeHint().isValid() ? m_dot->sizeHint() : QSize(7, 7);
    double x = padding + iconWidth() + spacing;
    if (m_variant == 1)
        x += advance(projectFont(), projectName()) + spacing + advance(separatorFont(), separator) + spacing;
    // Measures the name as drawn, so the dot follows an elided name directly.
    x += advance(nameFont(), shownBoardName()) + spacing;
    m_dot->setGeometry(int(x), (height() - hint.height()) / 2, hint.width(), hint.height());
}

void LocationButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintCapsule(painter, QRectF(rect()), 14, this);
    if (const double hover = m_hover.value(); hover > 0) {
        QColor fill = Theme::resolve(Theme::ink(), this);
        fill.setAlphaF(float(0.06 * hover));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 14, 14);
    }
    const BoardModel* board = m_boards.boardModel();
    // Without an open board the icon is that of a free board.
    const BoardKind kind = board ? board->board().kind : BoardKind::free;
    double x = padding;
    const double icon = iconWidth();
    SymbolIcon::paint(painter, QRectF(x, (height() - icon) / 2, icon, icon),
                      kind == BoardKind::structure ? QStringLiteral("map") : QStringLiteral("rectangle.on.rectangle"),
                      Theme::resolve(Theme::text2(), this), 11);
    x += icon + spacing;
    // Draws one piece and moves x past it and its gap, so the calls below must run in reading
    // order. The extra pixel of width allows for rounding.
    const auto text = [&](const QFont& font, const ThemeColor& color, const QString& value) {
        painter.setFont(font);
        painter.setPen(Theme::resolve(color, this));
        const double w = advance(font, value);
        painter.drawText(QRectF(x, 0, w + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, value);
        x += w + spacing;
    };
    if (m_variant == 1) {
        text(projectFont(), Theme::text2(), projectName());
        text(separatorFont(), Theme::text3(), separator);
    }
    text(nameFont(), Theme::text(), shownBoardName());
    if (m_dot)
        x += dotWidth();
    if (m_variant != 3) {
        x += 4 - spacing + spacing;
        text(Theme::mono(), Theme::text3(), hint);
    }
}

void LocationButton::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    m_hover.animateTo(1, Motion::hover());
}

void LocationButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    m_hover.animateTo(0, Motion::hover());
}

} // namespace wexly

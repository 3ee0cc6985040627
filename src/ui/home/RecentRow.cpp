// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/home/RecentRow.h"

#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "services/platform/FileReveal.h"
#include "ui/design/Theme.h"
#include "ui/home/RelativeDate.h"
#include "ui/platform/SymbolIcon.h"

#include <QtCore/QDir>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace wexly {

namespace {

// Paints one recent project as a button without child widgets. The constructor fixes the name, the
// existence flag and the callbacks; the text getters derive the rest, asking the shared clock for
// the date at each call. columns turns those texts into rectangles and shortened strings for a
// given width, and paintEvent draws them beside the icon. event keeps the hover flag that tints
// the background.
constexpr double inset = 12;
constexpr double spacing = 10;
constexpr double iconWidth = 16;
constexpr double minimumGap = 8;

QFont nameFont() { return Theme::font(13, QFont::Medium); }
QFont smallFont() { return Theme::font(11.5); }

// Stops at one character, so "/" stays "/" while "/a/b//" becomes "/a/b".
QString withoutTrailingSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// Scales the colour's own alpha instead of replacing it: 0.5 at opacity 0.07 gives 0.035.
QColor faded(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

RecentRow::RecentRow(const RecentProject& recent, bool exists, std::function<void()> open,
                     std::function<void()> remove, QWidget* parent, std::function<void(const QString&)> reveal)
    : QAbstractButton(parent), m_recent(recent), m_exists(exists), m_remove(std::move(remove)),
      m_reveal(reveal ? std::move(reveal) : [](const QString& path) { FileReveal::reveal(path); })
{
    // Makes Qt send the HoverEnter and HoverLeave events that event() handles.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Painted, not a label: the name and the detail the row draws are its accessible texts,
    // so a screen reader reads what is shown.
    m_name = folderName(recent.path);
    setObjectName(QStringLiteral("recent.") + m_name);
    setAccessibleName(m_name);
    setAccessibleDescription(locationText() + u' ' + dateText());
    // Escaped rich text, so that a path is never read as markup.
    setToolTip(QStringLiteral("<p style='white-space:pre'>%1</p>").arg(recent.path.toHtmlEscaped()));
    // An empty callback would throw when called, so then the click is left unconnected.
    if (open)
        connect(this, &QAbstractButton::clicked, this, [open = std::move(open)] { open(); });
}

QString RecentRow::ago(const Date& date)
{
    return RelativeDate::format(date, Clock::shared().now(), UIText::language());
}

// With home "/home/a", "/home/a/work/x/" turns into "~/work/x/", loses its last slash and gives
// "~/work". "/home/ab/x" is not touched, because the prefix has to end at a slash. The home folder
// itself becomes "~", which has no slash left, and gives an empty text.
QString RecentRow::abbreviate(const QString& path, const QString& home)
{
    QString shortened = path;
    if (!home.isEmpty() && (path == home || path.startsWith(home + u'/')))
        shortened = u'~' + path.mid(home.size());
    // The folder that holds it: up to the last slash, the root staying the root.
    shortened = withoutTrailingSlashes(shortened);
    const qsizetype slash = shortened.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    // For "/x" the part before the slash is empty, so the root is named outright.
    if (slash == 0)
        return QStringLiteral("/");
    return shortened.left(slash);
}

// The home path goes in without a final slash, since the prefix test adds its own: "/home/a/"
// would be searched for as "/home/a//".
QString RecentRow::abbreviate(const QString& path) { return abbreviate(path, withoutTrailingSlashes(QDir::homePath())); }

QString RecentRow::folderName(const QString& path)
{
    const QString trimmed = withoutTrailingSlashes(path);
    if (trimmed == u"/")
        return trimmed;
    // With no slash in the text lastIndexOf gives -1, and mid(0) keeps it whole. The trimming
    // above matters: after the last slash of "/a/b/" there is nothing.
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

QString RecentRow::symbol() const
{
    return m_exists ? QStringLiteral("folder") : QStringLiteral("questionmark.folder");
}

QString RecentRow::locationText() const
{
    return m_exists ? abbreviate(m_recent.path) : UIText::l(QStringLiteral("見つかりません"));
}

QString RecentRow::dateText() const { return ago(m_recent.lastOpened); }

const ThemeColor& RecentRow::iconColor() const { return m_exists ? Theme::text2() : Theme::text3(); }
const ThemeColor& RecentRow::nameColor() const { return m_exists ? Theme::text() : Theme::text3(); }

QList<PopUpItem> RecentRow::menuItems() const
{
    // The actions hold copies of the callbacks and the path, not the row, so they do not depend on
    // the row still being there when they run.
    QList<PopUpItem> items{PopUpItem::action(UIText::l(QStringLiteral("一覧から取り除く")), [remove = m_remove] {
        if (remove)
            remove();
    })};
    if (m_exists) {
        items.append(PopUpItem::action(UIText::l(QStringLiteral("Finder で表示")),
                                       [reveal = m_reveal, path = m_recent.path] { reveal(path); }));
    }
    return items;
}

QSize RecentRow::sizeHint() const
{
    // The location is left out, as it takes whatever room remains. A name 60 wide and a date 50
    // wide give 24 + 16 + 40 + 8 + 60 + 50 = 198. The fixed parts must match those that columns
    // subtracts.
    const double width = 2 * inset + iconWidth + 4 * spacing + minimumGap + QFontMetricsF(nameFont()).horizontalAdvance(m_name) +
                         QFontMetricsF(smallFont()).horizontalAdvance(dateText());
    return QSize(int(std::ceil(width)), rowHeight);
}

// A width of 0 lets a layout squeeze the row below its texts, which columns then shortens.
QSize RecentRow::minimumSizeHint() const { return QSize(0, rowHeight); }

void RecentRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if (m_hovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(faded(Theme::resolve(Theme::ink(), this), 0.07));
        painter.drawRoundedRect(bounds, 8, 8);
    }

    const Columns c = columns(bounds.width());
    SymbolIcon::paint(painter, QRectF(inset, 0, iconWidth, bounds.height()), symbol(), Theme::resolve(iconColor(), this),
                      12);
    painter.setFont(nameFont());
    painter.setPen(Theme::resolve(nameColor(), this));
    painter.drawText(c.name, Qt::AlignVCenter | Qt::AlignLeft, c.shownName);
    painter.setFont(smallFont());
    painter.setPen(Theme::resolve(Theme::text3(), this));
    painter.drawText(c.location, Qt::AlignVCenter | Qt::AlignLeft, c.shownLocation);
    painter.drawText(c.date, Qt::AlignVCenter | Qt::AlignLeft, c.shownDate);
}

// Example for width 400, name 60 and date 50: inner is 376 and shared 376 - 16 - 40 - 8 - 50 =
// 262. The name starts at 38, the location runs from 108 to 310 and the date starts at 338, which
// leaves two spacings and the minimum gap before it. A name 300 wide would take all 262 and leave
// the location 0.
RecentRow::Columns RecentRow::columns(double width) const
{
    const QFontMetricsF nameMetrics(nameFont());
    const QFontMetricsF smallMetrics(smallFont());
    // Read once, so that the measured width and the drawn text agree even if the clock moves on
    // meanwhile.
    const QString date = dateText();
    const double dateWidth = smallMetrics.horizontalAdvance(date);
    const double inner = width - 2 * inset;
    // The date never shrinks; the name keeps its width before the location gives up any.
    const double shared = std::max(0.0, inner - iconWidth - 4 * spacing - minimumGap - dateWidth);
    const double nameWidth = std::min(nameMetrics.horizontalAdvance(m_name), shared);
    const double locationWidth = shared - nameWidth;
    const double nameLeft = inset + iconWidth + spacing;
    const double locationLeft = nameLeft + nameWidth + spacing;
    return {QRectF(nameLeft, 0, nameWidth, rowHeight),
            QRectF(locationLeft, 0, locationWidth, rowHeight),
            QRectF(width - inset - dateWidth, 0, dateWidth, rowHeight),
            nameMetrics.elidedText(m_name, Qt::ElideRight, nameWidth),
            smallMetrics.elidedText(locationText(), Qt::ElideMiddle, locationWidth), date};
}

bool RecentRow::event(QEvent* event)
{
    // Entering can arrive both as Enter and as HoverEnter; the flag is tested first so that the
    // second one asks for no further repaint.
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::Enter:
        if (!m_hovered) {
            m_hovered = true;
            update();
        }
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        if (m_hovered) {
            m_hovered = false;
            update();
        }
        break;
    default:
        break;
    }
    // The base class still gets every event, as its own button handling depends on them.
    return QAbstractButton::event(event);
}

void RecentRow::contextMenuEvent(QContextMenuEvent* event)
{
    PopUpMenu::show(menuItems(), event->globalPos());
}

} // namespace wexly

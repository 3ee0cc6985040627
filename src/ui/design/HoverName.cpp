// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/HoverName.h"

#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "ui/design/AccessibleText.h"
#include "ui/design/Shadow.h"
#include "ui/design/Theme.h"
#include "ui/platform/KeyChord.h"

#include <QtCore/QEvent>
#include <QtCore/QList>
#include <QtGui/QCursor>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <cmath>
#include <limits>

namespace wexly {

namespace {

constexpr const char* hoverNameKey = "wexlyHoverName";

// Shared by every hover name, on the main thread: whether a card shows now, and when (and
// on which clock) the last shown card was hidden.
bool anyShown = false;
qint64 lastHiddenMs = std::numeric_limits<qint64>::min();
const Clock* lastHiddenClock = nullptr;

bool hiddenRecently()
{
    const Clock& clock = Clock::shared();
    if (lastHiddenClock != &clock || lastHiddenMs == std::numeric_limits<qint64>::min())
        return false;
    const qint64 since = clock.monotonicMs() - lastHiddenMs;
    return since >= 0 && since < HoverName::quickWindowMs;
}

void noteHidden()
{
    lastHiddenClock = &Clock::shared();
    lastHiddenMs = lastHiddenClock->monotonicMs();
    anyShown = false;
}

bool isAllowedInKeys(char32_t c)
{
    static const std::u32string symbols = U"⌘⇧⌥⌃↩⌫⇥←→↑↓,./\\-+=[]' ";
    if (symbols.find(c) != std::u32string::npos)
        return true;
    const QChar::Category category = QChar::category(c);
    return category == QChar::Letter_Uppercase || category == QChar::Letter_Titlecase ||
           category == QChar::Number_DecimalDigit;
}

// Card geometry, in layout pixels.
constexpr double cardHeight = 22;
constexpr double cardPadding = 7;
constexpr double cardSpacing = 6;
constexpr double cardRadius = 5;
constexpr double capPadding = 4;
constexpr double capMinWidth = 16;
constexpr double capHeight = 15;
constexpr double cardOffset = 27;
// Room for the card's shadow and its sliding entrance inside the card window.
constexpr int cardRoom = 12;

} // namespace

// The card window: drawn over everything, never takes the pointer or focus.
class HoverName::Card : public QWidget {
public:
    Card(QWidget* owner, const Split& split, bool above, double fadeSeconds)
        : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                             Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
          m_split(split), m_above(above), m_labelFont(Theme::font(11, QFont::Medium)),
          m_keysFont(Theme::font(10, QFont::DemiBold, Theme::FontDesign::rounded)),
          m_opacity(0, [this] { update(); }), m_slide(above ? 2 : -2, [this] { update(); })
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        resize(QSizeF(cardSize().width() + 2 * cardRoom, cardHeight + 2 * cardRoom).toSize());
        m_opacity.animateTo(1, Curve::easeOut(fadeSeconds));
        m_slide.animateTo(0, Curve::easeOut(fadeSeconds));
    }

    // The card's own size: its ideal width, never cut by the control's.
    QSizeF cardSize() const
    {
        double width = 2 * cardPadding + QFontMetricsF(m_labelFont).horizontalAdvance(m_split.label);
        if (m_split.keys)
            width += (m_split.label.isEmpty() ? 0 : cardSpacing) + capWidth();
        return {std::ceil(width), cardHeight};
    }

    // Where the card window goes for a control at `controlRect` (global coordinates).
    QPoint placement(const QRect& controlRect) const
    {
        const double centreX = controlRect.x() + controlRect.width() / 2.0;
        const double top = m_above ? controlRect.top() - cardOffset : controlRect.y() + controlRect.height() + cardOffset - cardHeight;
        return QPoint(int(std::lround(centreX - width() / 2.0)), int(std::lround(top)) - cardRoom);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(m_opacity.value());
        const QSizeF size = cardSize();
        const QRectF card(QPointF((width() - size.width()) / 2, cardRoom + m_slide.value()), size);
        Shadow::paintRoundedRect(painter, card, cardRadius, Theme::resolve(Theme::shadowSmall(), this), 6, QPointF(0, 2));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::resolve(Theme::card(), this));
        painter.drawRoundedRect(card, cardRadius, cardRadius);
        painter.setPen(QPen(Theme::resolve(Theme::pillLine(), this), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cardRadius - 0.5, cardRadius - 0.5);

        double x = card.left() + cardPadding;
        painter.setFont(m_labelFont);
        painter.setPen(Theme::resolve(Theme::text(), this));
        const double labelWidth = QFontMetricsF(m_labelFont).horizontalAdvance(m_split.label);
        painter.drawText(QRectF(x, card.top(), labelWidth + 1, card.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         m_split.label);
        x += labelWidth + (m_split.label.isEmpty() ? 0 : cardSpacing);
        if (!m_split.keys)
            return;
        const QRectF cap(x, card.center().y() - capHeight / 2, capWidth(), capHeight);
        QColor fill = Theme::resolve(Theme::ink(), this);
        fill.setAlphaF(0.07f);
        QColor stroke = Theme::resolve(Theme::ink(), this);
        stroke.setAlphaF(0.12f);
        painter.setPen(QPen(stroke, 0.5));
        painter.setBrush(fill);
        painter.drawRoundedRect(cap.adjusted(0.25, 0.25, -0.25, -0.25), 3.5, 3.5);
        painter.setFont(m_keysFont);
        painter.setPen(Theme::resolve(Theme::text2(), this));
        painter.drawText(cap, Qt::AlignCenter, *m_split.keys);
    }

private:
    double capWidth() const
    {
        return std::max(capMinWidth, 2 * capPadding + QFontMetricsF(m_keysFont).horizontalAdvance(m_split.keys.value_or(QString())));
    }

    Split m_split;
    bool m_above;
    QFont m_labelFont;
    QFont m_keysFont;
    Transition m_opacity;
    Transition m_slide;
};

HoverName::HoverName(QWidget* control, const QString& name, Edge edge)
    : QObject(control), m_control(control), m_name(name), m_edge(edge)
{
    control->setProperty(hoverNameKey, QVariant::fromValue(static_cast<QObject*>(this)));
    setAccessibleNameIfChanged(control, accessibleName(name));
    control->installEventFilter(this);
}

HoverName::~HoverName()
{
    m_task.reset();
    if (m_shown)
        noteHidden();
    dropCard();
}

HoverName* HoverName::install(QWidget* control, const QString& name, Edge edge)
{
    if (HoverName* existing = of(control)) {
        existing->m_edge = edge;
        existing->setName(name);
        return existing;
    }
    return new HoverName(control, name, edge);
}

HoverName* HoverName::of(const QWidget* control)
{
    return control ? qobject_cast<HoverName*>(control->property(hoverNameKey).value<QObject*>()) : nullptr;
}

void HoverName::setName(const QString& name)
{
    // A reader hears every change of a name: one set again unchanged is no change (the same
    // key still changes when the interface's language did).
    const QString spoken = accessibleName(name);
    if (name == m_name && (!m_control || m_control->accessibleName() == spoken))
        return;
    m_name = name;
    if (m_control)
        setAccessibleNameIfChanged(m_control, spoken);
    if (m_shown) {
        // Redraw the card with the new name.
        dropCard();
        m_shown = false;
        anyShown = false;
        show(true);
    }
}

HoverName::Split HoverName::split(const QString& text)
{
    if (!text.endsWith(u'）'))
        return {text, std::nullopt};
    const qsizetype open = text.lastIndexOf(u'（');
    if (open < 0)
        return {text, std::nullopt};
    const QString inner = text.mid(open + 1, text.size() - open - 2);
    const QList<uint> scalars = inner.toUcs4();
    if (scalars.isEmpty() || scalars.size() > 6)
        return {text, std::nullopt};
    for (const uint scalar : scalars) {
        if (!isAllowedInKeys(char32_t(scalar)))
            return {text, std::nullopt};
    }
    return {text.left(open), inner};
}

HoverName::Split HoverName::shown(const QString& name)
{
    Split parts = split(UIText::l(name));
    parts.label = UIText::shownKeys(parts.label);
    // A chord is named as the menus name it; other keys as texts name them.
    if (parts.keys) {
        const std::optional<KeyChord> chord = KeyChord::fromGlyphs(*parts.keys);
        parts.keys = chord ? chord->shownText() : UIText::shownKeys(*parts.keys);
    }
    return parts;
}

QString HoverName::accessibleName(const QString& name) { return UIText::shownKeys(UIText::l(name)); }

HoverName::Edge HoverName::effectiveEdge() const
{
    if (m_edge != Edge::top || !m_control)
        return m_edge;
    const QWidget* window = m_control->window();
    const bool nearTop = m_control->mapTo(window, QPoint(0, 0)).y() < nearTopLimit;
    return nearTop ? Edge::bottom : Edge::top;
}

QWidget* HoverName::card() const { return m_card; }

bool HoverName::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control) {
        switch (event->type()) {
        case QEvent::Enter:
            // Shown already: an Enter back from the card's window changes nothing, or the
            // card would hide and show again for as long as the pointer stays.
            if (!(m_shown && m_card))
                hover(true);
            break;
        case QEvent::Leave:
            // The pointer is still over the control: the leave went to a window of ours.
            if (m_shown && m_card && m_control && m_control->rect().contains(m_control->mapFromGlobal(QCursor::pos())) &&
                m_card->geometry().contains(QCursor::pos()))
                break;
            hover(false);
            break;
        case QEvent::Hide:
            hover(false);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void HoverName::hover(bool hovering)
{
    m_hovered = hovering;
    m_task.reset();
    if (!hovering) {
        if (m_shown)
            noteHidden();
        hide();
        return;
    }
    const bool quick = anyShown || hiddenRecently();
    if (quick) {
        show(true);
        return;
    }
    m_task = Clock::shared().startSingleShot(showDelayMs, [this] {
        if (m_hovered)
            show(false);
    });
}

void HoverName::show(bool quick)
{
    anyShown = true;
    m_shown = true;
    m_fadeSeconds = quick ? 0.06 : 0.12;
    if (m_name.isEmpty() || !m_control)
        return;
    const bool above = effectiveEdge() == Edge::top;
    dropCard();
    m_card = new Card(m_control->window(), shown(m_name), above, m_fadeSeconds);
    const QRect controlRect(m_control->mapToGlobal(QPoint(0, 0)), m_control->size());
    QRect placed(m_card->placement(controlRect), m_card->size());
    // The card's window (its shadow's room included) never lies under the pointer: a window
    // there takes the pointer from the control, which hides the card and shows it again.
    const QPoint pointer = QCursor::pos();
    if (placed.contains(pointer))
        placed.moveTop(above ? pointer.y() - placed.height() : pointer.y() + 1);
    m_card->move(placed.topLeft());
    m_card->show();
}

void HoverName::hide()
{
    m_shown = false;
    dropCard();
}

void HoverName::dropCard()
{
    // Later: this may run while the window walks its children (hiding or closing).
    if (Card* card = m_card) {
        m_card = nullptr;
        card->hide();
        card->deleteLater();
    }
}

} // namespace wexly

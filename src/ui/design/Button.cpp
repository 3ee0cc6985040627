// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/Button.h"

#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QRadioButton>

#include <algorithm>
#include <cmath>

namespace wexly {

// Draws a button from a replaceable style, a symbol and text, and adds keyboard behaviour for
// buttons of other classes. Setters store their value and then ask for a new layout, a repaint or
// both. Sizing, painting and hit testing agree on one shape, the widget's rectangle less the
// style's outset. Hover and press each animate between 0 and 1, repainting as they go. The free
// functions install event filters: Return on one given button, Return on whichever button has the
// focus, and arrow keys within a group.
Button::Button(QWidget* parent)
    : QAbstractButton(parent), m_style(std::make_shared<PlainButtonStyle>()), m_labelColor(Theme::text()),
      m_hover(0, [this] { update(); }), m_press(0, [this] { update(); })
{
    setAttribute(Qt::WA_Hover);
    // Tab reaches it; a click leaves the focus where the person works.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::pressed, this, &Button::pressChanged);
    connect(this, &QAbstractButton::released, this, &Button::pressChanged);
}

Button::~Button() = default;

void Button::setButtonStyle(std::shared_ptr<const ButtonStyle> style)
{
    // A null style becomes the plain one, so m_style is never null and the other methods use it
    // unchecked.
    m_style = style ? std::move(style) : std::make_shared<PlainButtonStyle>();
    updateGeometry();
    update();
}

void Button::setSymbol(const QString& symbolName)
{
    m_symbol = symbolName;
    updateGeometry();
    update();
}

void Button::setValueText(const QString& text)
{
    if (m_value == text)
        return;
    m_value = text;
    updateGeometry();
    update();
}

void Button::setLabelFont(const QFont& font)
{
    setFont(font);
    updateGeometry();
}

void Button::setLabelColor(const ThemeColor& color)
{
    m_labelColor = color;
    update();
}

void Button::setHorizontalPadding(double padding)
{
    m_padding = padding;
    updateGeometry();
}

// The zero width leaves the width to the contents: sizeHint() takes only sides above zero as
// fixed.
void Button::setShapeHeight(double height) { setShapeSize(QSizeF(0, height)); }

void Button::setShapeSize(QSizeF size)
{
    m_shapeSize = size;
    updateGeometry();
}

void Button::setLabelFill(std::optional<ThemeColor> fill, double radius)
{
    m_fill = std::move(fill);
    m_fillRadius = radius;
    update();
}

void Button::setLabelOutline(std::optional<ThemeColor> outline, double radius)
{
    m_outline = std::move(outline);
    m_outlineRadius = radius;
    update();
}

QRectF Button::shapeRect() const
{
    const QMarginsF outset = m_style->outset();
    return QRectF(rect()).adjusted(outset.left(), outset.top(), -outset.right(), -outset.bottom());
}

QSize Button::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // A 12-point font gives a symbol side of 16. paintEvent() repeats this formula and the gap of
    // 4, so a change to either belongs in both places. The font needs a point size; one set in
    // pixels reports -1.
    const double symbolSide = font().pointSizeF() / 0.75;
    double width = 0;
    if (!m_symbol.isEmpty())
        width += symbolSide;
    if (!shownText().isEmpty())
        width += (width > 0 ? 4 : 0) + metrics.horizontalAdvance(shownText());
    width += 2 * m_padding;
    double height = std::max(metrics.height(), m_symbol.isEmpty() ? 0.0 : symbolSide);
    // A fixed side replaces the measured one, padding included, but the style's outset is still
    // added around it.
    if (m_shapeSize.width() > 0)
        width = m_shapeSize.width();
    if (m_shapeSize.height() > 0)
        height = m_shapeSize.height();
    const QMarginsF outset = m_style->outset();
    // Rounded up so that a fraction is not cut off: a width of 60.2 with an outset of 2 on both
    // sides gives 65.
    return QSize(int(std::ceil(width + outset.left() + outset.right())),
                 int(std::ceil(height + outset.top() + outset.bottom())));
}

void Button::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = shapeRect();
    const ButtonLook current = look();
    // The order is the stacking: the style's background, the fill, the outline, the label, then
    // whatever the style lays over them.
    m_style->paintBehind(painter, shape, this, current);

    if (m_fill) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::resolve(*m_fill, this));
        painter.drawRoundedRect(shape, m_fillRadius, m_fillRadius);
    }
    if (m_outline) {
        painter.setPen(QPen(Theme::resolve(*m_outline, this), 1));
        painter.setBrush(Qt::NoBrush);
        // A pen 1 wide is centred on its path, so moving the path in by 0.5 keeps the whole line
        // inside the shape. The radius shrinks with it, 6 becoming 5.5, to keep the corners
        // concentric.
        painter.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), m_outlineRadius - 0.5, m_outlineRadius - 0.5);
    }

    // A colour from the style for the current look wins over the one set with setLabelColor().
    const QColor color = Theme::resolve(m_style->labelColor(current).value_or(m_labelColor), this);
    const QRectF inner = shape.adjusted(m_padding, 0, -m_padding, 0);
    const double size = font().pointSizeF() / 0.75;
    if (!m_symbol.isEmpty() && shownText().isEmpty()) {
        SymbolIcon::paint(painter, inner, m_symbol, color, size, QFont::Weight(font().weight()));
    } else if (!m_symbol.isEmpty()) {
        const QFontMetricsF metrics(font());
        const double total = size + 4 + metrics.horizontalAdvance(shownText());
        // Symbol, gap and text are centred as one. With a symbol of 16 and a text of 40 the total
        // is 60; around a centre of 50 the symbol starts at 20 and the text at 40.
        const double left = inner.center().x() - total / 2;
        SymbolIcon::paint(painter, QRectF(left, inner.top(), size, inner.height()), m_symbol, color, size,
                          QFont::Weight(font().weight()));
        painter.setPen(color);
        painter.drawText(QRectF(left + size + 4, inner.top(), total - size - 4, inner.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, shownText());
    } else {
        painter.setPen(color);
        painter.drawText(inner, Qt::AlignCenter, shownText());
    }

    m_style->paintOver(painter, shape, this, current);
}

// The margin kept for the style's outset belongs to the widget but does not take clicks.
bool Button::hitButton(const QPoint& pos) const { return shapeRect().contains(pos); }

// An empty result means the event says nothing about hovering, which differs from false, the
// pointer having left.
std::optional<bool> hoverChange(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::HoverEnter:
    case QEvent::Enter:
        return true;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        return false;
    default:
        return std::nullopt;
    }
}

bool Button::event(QEvent* event)
{
    if (const std::optional<bool> hovered = hoverChange(*event))
        setHovered(*hovered);
    return QAbstractButton::event(event);
}

// The keypad's Enter carries the keypad modifier, so that one is ignored while Shift, Control and
// the like rule the key out. Repeats do not count, so a held key clicks once.
bool isClickKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) && mods == Qt::NoModifier && !event.isAutoRepeat();
}

namespace {

class ReturnClicks final : public QObject {
public:
    explicit ReturnClicks(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !isClickKey(*static_cast<QKeyEvent*>(event)))
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        // A disabled or hidden button leaves the key to its usual handling instead of swallowing
        // it.
        if (!button || !button->isEnabled() || !button->isVisible())
            return false;
        button->click();
        return true;
    }
};

// Sees a Return the focused button let pass when its parent is offered it: the button itself
// and the parts that handle Return in its place have had their turn by then.
class FocusedButtonReturn final : public QObject {
public:
    explicit FocusedButtonReturn(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("focusedButtonReturn")); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        // Compared by address first: every object's events pass here, some still being made.
        QWidget* focus = QApplication::focusWidget();
        // Only the focused widget's own parent matters. A key does not travel from a window to its
        // parent, so a focused window is left out.
        if (!focus || static_cast<QObject*>(focus->parentWidget()) != watched || focus->isWindow())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isClickKey(*key))
            return false;
        auto* button = qobject_cast<QAbstractButton*>(focus);
        // Return does not press buttons that stand for a choice (exclusive ones, check boxes,
        // radio buttons) or those marked by the property; for them the key goes on to the parent.
        if (!button || !button->isEnabled() || !button->isVisible() || button->autoExclusive() ||
            (button->group() && button->group()->exclusive()) ||
            qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button) ||
            button->property("wexlyReturnIsElsewhere").toBool())
            return false;
        key->accept();
        button->click();
        return true;
    }
};

} // namespace

void clickFocusedButtonsOnReturn()
{
    // The filter's object name marks it as installed, so a second call adds nothing. The
    // application object must exist before the call, or nothing is installed.
    if (!qApp || qApp->findChild<QObject*>(QStringLiteral("focusedButtonReturn"), Qt::FindDirectChildrenOnly))
        return;
    qApp->installEventFilter(new FocusedButtonReturn(qApp));
}

namespace {

// Makes a button group a single Tab stop whose arrow keys move the focus and the choice. The group
// owns it, so it lasts as long as the group.
class CheckedStop final : public QObject {
public:
    explicit CheckedStop(QButtonGroup* group) : QObject(group), m_group(group)
    {
        // Only buttons already in the group get the arrow keys, so the group is to be filled
        // first.
        const auto buttons = group->buttons();
        for (QAbstractButton* button : buttons)
            button->installEventFilter(this);
        connect(group, &QButtonGroup::buttonToggled, this, [this] { place(); });
        place();
    }

    // Only the checked button (else the first) takes Tab; the others still take a click.
    void place()
    {
        const QList<QAbstractButton*> buttons = m_group->buttons();
        // An empty group gives a null stop, and the loop below then has nothing to visit.
        QAbstractButton* stop = m_group->checkedButton() ? m_group->checkedButton() : buttons.value(0);
        for (QAbstractButton* button : buttons)
            button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const int code = key->key();
        const bool back = code == Qt::Key_Left || code == Qt::Key_Up;
        const bool on = code == Qt::Key_Right || code == Qt::Key_Down;
        if ((!back && !on) || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        QList<QAbstractButton*> buttons = m_group->buttons();
        // Hidden and disabled buttons are dropped before the neighbour is chosen, so an arrow
        // steps over them.
        buttons.removeIf([](const QAbstractButton* b) { return !b->isVisible() || !b->isEnabled(); });
        // In screen order: a row from the left, a column from the top.
        std::sort(buttons.begin(), buttons.end(), [](const QWidget* a, const QWidget* b) {
            const QPoint pa = a->mapToGlobal(QPoint());
            const QPoint pb = b->mapToGlobal(QPoint());
            // Buttons at (10, 5) and (40, 5) are ordered by x; those at (10, 5) and (10, 30) share
            // x and fall to y.
            return pa.x() != pb.x() ? pa.x() < pb.x() : pa.y() < pb.y();
        });
        const qsizetype at = buttons.indexOf(static_cast<QAbstractButton*>(watched));
        if (at < 0)
            return false;
        const qsizetype to = at + (on ? 1 : -1);
        // There is no wrapping: with three buttons, a step on from index 2 gives 3 and nothing
        // moves, yet the key is still consumed.
        if (to >= 0 && to < buttons.size()) {
            QAbstractButton* next = buttons[to];
            next->setFocus(Qt::ShortcutFocusReason);
            // A click rather than setChecked(), so the clicked signal goes out as for the mouse.
            // The toggle that follows runs place(), which moves the Tab stop.
            if (!next->isChecked())
                next->click();
        }
        return true;
    }

private:
    QButtonGroup* m_group;
};

} // namespace

void tabStopsAtChecked(QButtonGroup* group)
{
    if (group && !group->findChild<QObject*>(QStringLiteral("checkedStop"), Qt::FindDirectChildrenOnly))
        (new CheckedStop(group))->setObjectName(QStringLiteral("checkedStop"));
}

void clicksOnReturn(QAbstractButton* button)
{
    // The property records that the filter is there, so repeated calls do not stack further ones.
    if (!button || button->property("wexlyClicksOnReturn").toBool())
        return;
    button->setProperty("wexlyClicksOnReturn", true);
    button->installEventFilter(new ReturnClicks(button));
}

void Button::keyPressEvent(QKeyEvent* event)
{
    // Accepting the key keeps it from the parent, so the application-wide filter does not click a
    // second time. Other keys, Space among them, go to the base class.
    if (isClickKey(*event) && isEnabled()) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void Button::setHovered(bool hovered)
{
    // One entry can arrive as both Enter and HoverEnter; the repeat stops here and does not start
    // the animation again.
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_hover.animateTo(hovered ? 1 : 0, m_style->hoverCurve());
}

// The target is read from isDown(), so one slot serves both signals. Dragging off a held button
// also emits released, and the look then eases back to 0.
void Button::pressChanged() { m_press.animateTo(isDown() ? 1 : 0, m_style->pressCurve()); }

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/BarControls.h"
#include "ui/chrome/FormatControls.h"

#include "services/localization/UIText.h"
#include "ui/design/Appearance.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/PopUpMenu.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <memory>
#include <utility>

namespace wexly {

namespace {

// Builds the buttons of a bar, the menus they open and a row of colour swatches. The button makers
// share one hover style, take focus by Tab and tie each click handler to the button's own life.
// The row fills its choices once in its constructor, and size, hit areas, painting, keys and
// accessible rows are all worked out from that list. A mouse release or a confirming key ends in
// the same pick, which hands the choice to the callback and leaves the ring where it is.
constexpr int swatchSide = 23; // a 19-point ring and 2 points around it
// The keyboard's ring reaches 12.5 points from a swatch's centre (radius 11.5, half of a 2-point
// pen), one more than half of swatchSide. This gap and rowPadding leave room for it.
constexpr int swatchSpacing = 5;
constexpr int rowPadding = 6;

} // namespace

// The order here is the order of the swatches, and the names are the keys given to Theme::noteFill
// and FormatControls::colorName, not text to show.
const QStringList& BarControls::palette()
{
    static const QStringList names{QStringLiteral("yellow"), QStringLiteral("green"), QStringLiteral("blue"),
                                   QStringLiteral("pink"), QStringLiteral("gray")};
    return names;
}

// The title is localized here, so callers pass the untranslated one. An empty action is allowed:
// menuFace passes none and connects its menu afterwards.
Button* BarControls::barButton(const QString& symbol, const QString& title, std::function<void()> action)
{
    auto* button = new Button;
    button->setButtonStyle(HoverButtonStyle::shared());
    button->setSymbol(symbol);
    button->setText(UIText::l(title));
    button->setLabelFont(Theme::font(12));
    button->setLabelColor(Theme::text());
    button->setHorizontalPadding(9);
    button->setShapeHeight(28);
    button->setFocusPolicy(Qt::TabFocus);
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}

// `on` is captured when the button is made, for its font, colours and checked state alike, so
// clicking never changes the look by itself.
Button* BarControls::toggle(const QString& symbol, bool on, const QString& name, std::function<void()> action)
{
    auto* button = new Button;
    button->setButtonStyle(HoverButtonStyle::shared());
    button->setSymbol(symbol);
    button->setLabelFont(Theme::font(12, on ? QFont::DemiBold : QFont::Normal));
    button->setLabelColor(on ? Theme::text() : Theme::text2());
    button->setShapeSize({26, 28});
    button->setLabelFill(on ? std::optional(Theme::ink().withOpacity(0.12)) : std::nullopt, 6);
    button->setCheckable(true);
    button->setChecked(on);
    button->setFocusPolicy(Qt::TabFocus);
    HoverName::install(button, name, HoverName::Edge::top);
    // A checkable button has already flipped its state when clicked is emitted, so the handler
    // sets it back before running the action.
    QObject::connect(button, &QAbstractButton::clicked, button, [button, on, action = std::move(action)] {
        // The look follows the board, not the click.
        button->setChecked(on);
        if (action)
            action();
    });
    return button;
}

// Comes without a click handler; the caller connects one, for instance through opensMenu. An empty
// name installs no hover name.
Button* BarControls::symbolFace(const QString& symbol, const QString& name)
{
    auto* button = new Button;
    button->setButtonStyle(HoverButtonStyle::shared());
    button->setSymbol(symbol);
    button->setLabelFont(Theme::font(12));
    button->setLabelColor(Theme::text());
    button->setShapeSize({28, 28});
    button->setFocusPolicy(Qt::TabFocus);
    if (!name.isEmpty())
        HoverName::install(button, name, HoverName::Edge::top);
    return button;
}

// `items` is called at each click, not on connecting, so the entries show the state of that
// moment. The menu is placed at the face's lower left corner.
void BarControls::opensMenu(Button* face, std::function<QList<PopUpItem>()> items)
{
    QObject::connect(face, &QAbstractButton::clicked, face, [face, items = std::move(items)] {
        PopUpMenu::show(items(), face->mapToGlobal(QPoint(0, face->height())));
    });
}

Button* BarControls::menuFace(const QString& symbol, const QString& title, const QString& name,
                              std::function<QList<PopUpItem>()> items)
{
    Button* face = barButton(symbol, title, {});
    face->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    HoverName::install(face, name, HoverName::Edge::top);
    opensMenu(face, std::move(items));
    return face;
}

PopUpItem BarControls::checkedEntry(const QString& title, bool checked, std::function<void()> run)
{
    PopUpItem item = PopUpItem::action(title, checked, false, std::move(run));
    // The icon's colour is resolved once, for the application's appearance at this moment; an
    // entry built anew at each opening follows a later change.
    if (checked)
        item.icon = SymbolIcon::icon(QStringLiteral("checkmark"), Theme::resolve(Theme::text(), Appearance::applicationIsDark()), 12);
    return item;
}

// The order matters: sizeHint counts the choices, so they are filled first, and swatchRect reads
// the height, so the fixed size is set before the crossed circle's child is placed.
SwatchRow::SwatchRow(const std::optional<QString>& current, bool allowsNone,
                     std::function<void(const std::optional<QString>&)> pick, QWidget* parent)
    : QWidget(parent), m_current(current), m_pick(std::move(pick))
{
    if (allowsNone)
        m_choices.append(std::nullopt);
    for (const QString& name : BarControls::palette())
        m_choices.append(name);
    AccessibleRows::install();
    setFixedSize(sizeHint());
    setObjectName(QStringLiteral("swatches"));
    setFocusPolicy(Qt::TabFocus);
    // With no choice ringed, as for a colour outside the palette, the keyboard starts at the first
    // swatch.
    m_keyed = ringed().value_or(0);
    setAccessibleName(UIText::l(QStringLiteral("色")));
    if (allowsNone) {
        // The crossed circle's name; the colour swatches have none.
        auto* none = new QWidget(this);
        none->setGeometry(swatchRect(0));
        // The child covers the first swatch, so presses must pass through it to reach the row.
        none->setAttribute(Qt::WA_TransparentForMouseEvents);
        HoverName::install(none, QStringLiteral("色なし"), HoverName::Edge::top);
    }
}

QString SwatchRow::accessibleRowText(int index) const
{
    if (index < 0 || index >= m_choices.size())
        return {};
    return m_choices[index] ? FormatControls::colorName(*m_choices[index]) : UIText::l(QStringLiteral("色なし"));
}

AccessibleRows::Traits SwatchRow::accessibleRowTraits(int index) const
{
    Traits traits;
    traits.role = QAccessible::Button;
    traits.pressable = true;
    traits.checkable = true;
    // An empty ringed() equals no index, so without a current choice no row is checked.
    traits.checked = ringed() == index;
    return traits;
}

QSize SwatchRow::sizeHint() const
{
    const qsizetype n = m_choices.size();
    // Six choices take 2 * 6 + 6 * 23 + 5 * 5 = 175 points; the five colours alone take 147.
    return {int(2 * rowPadding + n * swatchSide + (n - 1) * swatchSpacing), 28};
}

QRect SwatchRow::swatchRect(qsizetype index) const
{
    // Swatches start every 28 points, at x = 6, 34, 62; the 5 points between two belong to
    // neither.
    return {int(rowPadding + index * (swatchSide + swatchSpacing)), (height() - swatchSide) / 2, swatchSide, swatchSide};
}

std::optional<qsizetype> SwatchRow::ringed() const
{
    for (qsizetype i = 0; i < m_choices.size(); ++i) {
        // Two empty optionals are equal, so an empty current choice rings the crossed circle when
        // the row has one.
        if (m_choices[i] == m_current)
            return i;
    }
    return std::nullopt;
}

void SwatchRow::pickAt(qsizetype index)
{
    if (index >= 0 && index < m_choices.size() && m_pick)
        m_pick(m_choices[index]);
}

void SwatchRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::optional<qsizetype> ring = ringed();
    for (qsizetype i = 0; i < m_choices.size(); ++i) {
        const QRectF box = swatchRect(i);
        const QPointF c = box.center();
        if (m_choices[i]) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::resolve(Theme::noteFill(*m_choices[i]), this));
            painter.drawEllipse(c, 7, 7);
        } else {
            const QColor line = Theme::resolve(Theme::text3(), this);
            painter.setPen(QPen(line, 1));
            painter.setBrush(Qt::NoBrush);
            // Radius 6.5 and half of the 1-point pen reach 7 points, the same size as the filled
            // discs.
            painter.drawEllipse(c, 6.5, 6.5);
            painter.save();
            // The origin moves to the centre first so that the bar turns about it; restore()
            // undoes both before the rings are drawn at `c`.
            painter.translate(c);
            painter.rotate(45);
            painter.fillRect(QRectF(-0.5, -7, 1, 14), line);
            painter.restore();
        }
        if (ring == i) {
            painter.setPen(QPen(Theme::resolve(Theme::text(), this), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(c, 9.5, 9.5);
        }
        if (hasFocus() && m_keyed == i) {
            // The keyboard's swatch: the focus colour, just outside the choice's ring.
            painter.setPen(QPen(Theme::resolve(Theme::selection(), this), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(c, 11.5, 11.5);
        }
    }
}

void SwatchRow::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // Starts from none, so a press between swatches cannot leave an earlier index for the release
    // to pick.
    m_pressed = -1;
    for (qsizetype i = 0; i < m_choices.size(); ++i) {
        if (swatchRect(i).contains(event->position().toPoint()))
            m_pressed = i;
    }
}

void SwatchRow::keyPressEvent(QKeyEvent* event)
{
    const qsizetype last = m_choices.size() - 1;
    qsizetype to = m_keyed;
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier));
    // With Ctrl, Alt, Meta or Shift held the key becomes 0 and falls to the default, left to
    // QWidget. The keypad modifier is not among them, so the keypad's Enter still picks.
    switch (plain ? event->key() : 0) {
    case Qt::Key_Left:
    case Qt::Key_Up: to = std::max<qsizetype>(0, m_keyed - 1); break;
    case Qt::Key_Right:
    case Qt::Key_Down: to = std::min(last, m_keyed + 1); break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = last; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        // A held key is accepted but picks only once.
        if (!event->isAutoRepeat())
            pickAt(m_keyed);
        return;
    default: QWidget::keyPressEvent(event); return;
    }
    // Arrows are accepted at the ends of the row too, where nothing moves. Moving changes only the
    // keyboard's swatch; picking takes Return, Enter or Space.
    event->accept();
    if (to != m_keyed) {
        m_keyed = to;
        update();
        AccessibleRows::currentRowChanged(this);
    }
}

void SwatchRow::focusInEvent(QFocusEvent* event)
{
    // Focus starts at the ringed choice, or stays at the last keyed swatch when there is none. The
    // inner max keeps the upper bound from falling below 0, which std::clamp requires.
    m_keyed = std::clamp<qsizetype>(ringed().value_or(m_keyed), 0, std::max<qsizetype>(0, m_choices.size() - 1));
    update();
    AccessibleRows::currentRowChanged(this);
    QWidget::focusInEvent(event);
}

void SwatchRow::focusOutEvent(QFocusEvent* event)
{
    // The keyboard's ring is painted only with focus, so losing it needs a repaint.
    update();
    QWidget::focusOutEvent(event);
}

void SwatchRow::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // The pressed index is cleared before the callback runs. Only a release over the swatch that
    // was pressed picks, so dragging off it cancels.
    const qsizetype pressed = std::exchange(m_pressed, -1);
    if (pressed >= 0 && swatchRect(pressed).contains(event->position().toPoint()))
        pickAt(pressed);
}

} // namespace wexly

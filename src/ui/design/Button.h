// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The design system's button: a label (a text, a symbol or both) in a theme colour and font,
// optionally on its own rounded fill or outline, drawn in a shared ButtonStyle whose hover and
// press changes are animated on the shared clock. The whole shape is the hit area.

#include "domain/content/ThemeColor.h"
#include "ui/design/ButtonStyle.h"
#include "ui/design/Transition.h"

#include <QtWidgets/QAbstractButton>

class QButtonGroup;
class QKeyEvent;

#include <optional>

namespace wexly {

// Whether an event starts or ends a pointer hover; nothing for other events.
std::optional<bool> hoverChange(const QEvent& event);

// Return and Enter click a focused button as Space does (a button of another class than
// Button, which does it itself).
void clicksOnReturn(QAbstractButton* button);
// Whether a key press is the plain Return or Enter that clicks a focused button.
bool isClickKey(const QKeyEvent& event);
// From now on Return and Enter click every focused push button of the application that lets
// them pass (once; later calls do nothing). Check boxes, radio buttons and the buttons of a
// group of choices keep Space alone; a button whose keys a part gives to something else sets
// the property "wexlyReturnIsElsewhere".
void clickFocusedButtonsOnReturn();
// The buttons of an exclusive group are one stop of the keyboard, as radio buttons are: Tab
// lands on the checked one (the first while none is), the arrows move the choice along them.
void tabStopsAtChecked(QButtonGroup* group);

class Button : public QAbstractButton {
    Q_OBJECT
public:
    explicit Button(QWidget* parent = nullptr);
    ~Button() override;

    void setButtonStyle(std::shared_ptr<const ButtonStyle> style);
    const ButtonStyle& buttonStyle() const { return *m_style; }

    // The label.
    void setSymbol(const QString& symbolName);
    const QString& symbol() const { return m_symbol; }
    // A shown text that is the control's value, not its name (a zoom chip's "100%"): drawn in
    // place of text(), and no name change for a reader when it changes.
    void setValueText(const QString& text);
    const QString& valueText() const { return m_value; }
    QString shownText() const { return m_value.isEmpty() ? QAbstractButton::text() : m_value; }
    void setLabelFont(const QFont& font);
    void setLabelColor(const ThemeColor& color);
    const ThemeColor& labelColor() const { return m_labelColor; }
    // Space left and right of the label, inside the shape.
    void setHorizontalPadding(double padding);
    // A fixed shape height, or a fixed square for a symbol-only button (0: natural).
    void setShapeHeight(double height);
    void setShapeSize(QSizeF size);
    // The label's own rounded fill and outline (none by default).
    void setLabelFill(std::optional<ThemeColor> fill, double radius);
    const std::optional<ThemeColor>& labelFill() const { return m_fill; }
    void setLabelOutline(std::optional<ThemeColor> outline, double radius);

    // The shape in widget coordinates: the widget less the style's outset.
    QRectF shapeRect() const;
    ButtonLook look() const { return {m_hover.value(), m_press.value()}; }
    bool isHovered() const { return m_hovered; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setHovered(bool hovered);
    void pressChanged();

    std::shared_ptr<const ButtonStyle> m_style;
    QString m_symbol;
    QString m_value;
    ThemeColor m_labelColor;
    double m_padding = 0;
    QSizeF m_shapeSize;
    std::optional<ThemeColor> m_fill;
    std::optional<ThemeColor> m_outline;
    double m_fillRadius = 0;
    double m_outlineRadius = 0;
    bool m_hovered = false;
    Transition m_hover;
    Transition m_press;
};

} // namespace wexly

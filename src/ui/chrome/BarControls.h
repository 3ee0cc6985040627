// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The building blocks of the context bar's controls: command buttons with a symbol and a
// title, square on/off toggles and the row of note-colour swatches. They change nothing
// themselves: the caller's action or pick does.

#include "ui/design/AccessibleRows.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace wexly {

class Button;
struct PopUpItem;

namespace BarControls {

// The note palette, in order.
const QStringList& palette();

// A text button with a small symbol, 28 points high, its title looked up and never cut.
Button* barButton(const QString& symbol, const QString& title, std::function<void()> action);
// A 26 × 28 symbol button in its on or off look, with a hover name.
Button* toggle(const QString& symbol, bool on, const QString& name, std::function<void()> action);
// A 28-point symbol face for a menu.
Button* symbolFace(const QString& symbol, const QString& name);
// Makes a face open a menu of entries made when it is pressed, below the face.
void opensMenu(Button* face, std::function<QList<PopUpItem>()> items);
// A bar text face (with an optional leading symbol) that opens such a menu.
Button* menuFace(const QString& symbol, const QString& title, const QString& name,
                 std::function<QList<PopUpItem>()> items);
// A menu entry whose check shows as a check-mark icon.
PopUpItem checkedEntry(const QString& title, bool checked, std::function<void()> run);

} // namespace BarControls

// The round colour swatches of the note palette, with the no-colour swatch first when asked.
// Readers see one button per swatch, named by its colour, the ringed one checked. Tab reaches
// the row as one stop; the arrows, Home and End move among the swatches and Return or Space
// picks the one the keyboard is on.
class SwatchRow final : public QWidget, public AccessibleRows {
    Q_OBJECT
public:
    SwatchRow(const std::optional<QString>& current, bool allowsNone,
              std::function<void(const std::optional<QString>&)> pick, QWidget* parent = nullptr);

    // The swatch of each choice, in order (none for the no-colour swatch).
    QList<std::optional<QString>> choices() const { return m_choices; }
    // The choice a ring marks, if any.
    std::optional<qsizetype> ringed() const;
    // Picks the choice at an index, as a press on its swatch does.
    void pickAt(qsizetype index);
    QRect swatchRect(qsizetype index) const;

    QSize sizeHint() const override;

    int accessibleRowCount() const override { return int(m_choices.size()); }
    QString accessibleRowText(int index) const override;
    QRect accessibleRowRect(int index) const override { return swatchRect(index); }
    Traits accessibleRowTraits(int index) const override;
    QAccessible::Role accessibleListRole() const override { return QAccessible::Grouping; }
    void accessiblePressRow(int index) override { pickAt(index); }
    int accessibleCurrentRow() const override { return hasFocus() ? int(m_keyed) : -1; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::optional<QString> m_current;
    QList<std::optional<QString>> m_choices;
    std::function<void(const std::optional<QString>&)> m_pick;
    qsizetype m_pressed = -1;
    qsizetype m_keyed = 0;
};

} // namespace wexly

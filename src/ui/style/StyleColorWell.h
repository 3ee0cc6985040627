// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The colour button of the style controls: a swatch and a short description of the current
// paint, opening a grid of chips (unset, none, theme tokens, a palette), a colour-code field
// and the way to the system colour panel. It never touches the board: its owner passes the
// current paint and a `pick` that receives the choice, with a flag that is true only for the
// colours streamed from the system panel.

#include "domain/content/NodeStyle.h"
#include "ui/design/Popover.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace wexly {

using PaintPick = std::function<void(const std::optional<NodeStyle::Paint>&, bool continuing)>;

class StyleColorGrid final : public QWidget {
    Q_OBJECT
public:
    StyleColorGrid(const std::optional<NodeStyle::Paint>& value, bool allowsNone, PaintPick pick,
                   std::function<void()> close, QWidget* parent = nullptr);

    // The colour inside a colour paint; none for no paint, "none" and gradients.
    static std::optional<NodeStyle::StyleColor> current(const std::optional<NodeStyle::Paint>& value);
    // What the code field reads as a colour: "#" is put in front of bare digits; words are no codes.
    static std::optional<NodeStyle::StyleColor> parseCode(const QString& typed);

    const std::optional<NodeStyle::Paint>& value() const { return m_value; }
    // A new current paint: the marks follow; the code field keeps its text.
    void setValue(const std::optional<NodeStyle::Paint>& value);
    QLineEdit* codeField() const { return m_code; }
    // The chips by name, in order: "既定（今までの色）", "なし", the tokens, the palette codes.
    QList<QAbstractButton*> chips() const;
    // Whether a chip is drawn marked.
    static bool isMarked(const QAbstractButton* chip);
    void submitCode();

private:
    void markFor();

    std::optional<NodeStyle::Paint> m_value;
    PaintPick m_pick;
    std::function<void()> m_close;
    QLineEdit* m_code = nullptr;
};

class StyleColorWell final : public QAbstractButton {
    Q_OBJECT
public:
    StyleColorWell(const QString& name, const std::optional<NodeStyle::Paint>& value, bool allowsNone, PaintPick pick,
                   QWidget* parent = nullptr);
    ~StyleColorWell() override;

    // The well's text for a paint.
    static QString describe(const std::optional<NodeStyle::Paint>& value);

    const QString& name() const { return m_name; }
    const std::optional<NodeStyle::Paint>& value() const { return m_value; }
    void setValue(const std::optional<NodeStyle::Paint>& value);
    bool isOpen() const;
    StyleColorGrid* grid() const;
    void setOpen(bool open);

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    std::optional<NodeStyle::Paint> m_value;
    bool m_allowsNone;
    PaintPick m_pick;
    QPointer<Popover> m_popover;
    PopoverReopenGuard m_reopen;
};

} // namespace wexly

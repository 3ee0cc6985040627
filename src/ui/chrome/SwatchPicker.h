// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A round swatch button showing the current colour choice; a click opens a popover with a row
// of square swatches, and choosing one hands its key to the caller and closes the popover. The
// shape fill picker is one with the seven fills of shapes.

#include "domain/content/ThemeColor.h"
#include "ui/design/Button.h"
#include "ui/design/Popover.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace wexly {

class SwatchPicker final : public Button {
    Q_OBJECT
public:
    struct Option {
        std::optional<QString> key; // none stands for no colour
        QString name;               // a localisation key
        ThemeColor fill;
        ThemeColor stroke;
    };
    using Pick = std::function<void(const std::optional<QString>&)>;

    SwatchPicker(QList<Option> options, std::optional<QString> current, const QString& name, Pick pick,
                 Popover::Edge edge = Popover::Edge::bottom, QWidget* parent = nullptr);
    ~SwatchPicker() override;

    // The option the button shows: the first whose key is `current`, else the first.
    static qsizetype shownIndex(const QList<Option>& options, const std::optional<QString>& current);
    // Whether an option is outlined thickly in the popover.
    static bool isCurrent(const Option& option, const std::optional<QString>& current) { return option.key == current; }

    const QList<Option>& options() const { return m_options; }
    const std::optional<QString>& current() const { return m_current; }
    Popover* popover() const { return m_popover; }
    // Chooses an option, as a click on its square does.
    void choose(qsizetype index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void toggleOpen();

    QList<Option> m_options;
    std::optional<QString> m_current;
    Pick m_pick;
    Popover::Edge m_edge;
    QPointer<Popover> m_popover;
};

namespace ShapeFillPicker {

struct Swatch {
    ThemeColor fill;
    ThemeColor stroke;
    friend bool operator==(const Swatch&, const Swatch&) = default;
};
// The colours of a fill key; any key outside the seven has those of "default".
Swatch swatch(const QString& key);
// "default", "accent" and the five note colours, in order.
QList<SwatchPicker::Option> options();
// The picker for the selected shapes' fill (none counts as "default").
SwatchPicker* make(const std::optional<QString>& current, std::function<void(const QString&)> pick,
                   Popover::Edge edge = Popover::Edge::bottom);

} // namespace ShapeFillPicker

} // namespace wexly

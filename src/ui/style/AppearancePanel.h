// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The appearance panel: the container look of every stylable selected item at once (fill,
// stroke, corners, tables' grid and colour scale, shadow, opacity, image fit, a reset). All
// it shows is derived from the board and the selection whenever either changes; each control
// calls one board-model change, and the sliders and streamed colour picks carry merge keys so
// that one drag is one step.

#include "domain/content/NodeStyle.h"
#include "domain/table/TableColorScale.h"
#include "domain/table/TableMetrics.h"
#include "models/board/BoardModelStyleChanges.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <optional>

class QCheckBox;
class QSlider;
class QLabel;

namespace wexly {

class BoardModel;
class Button;
class StyleColorWell;
struct PopUpItem;

class AppearancePanel final : public QWidget {
    Q_OBJECT
public:
    enum class Row { fill, stroke, radius, grid, colorScale, shadow, opacity, imageFit, reset };

    // What the panel shows for a selection.
    struct Values {
        QList<Row> rows;
        NodeStyle common;
        std::optional<NodeStyle::Paint> fill;
        std::optional<NodeStyle::Paint> strokePaint;
        QString widthFace;
        QString dashFace;
        // The merged stroke, which marks its width and kind in the menus.
        std::optional<NodeStyle::Stroke> stroke;
        // Slider values: -1 unset, -2 (radius) or -200 (opacity) for items that differ.
        double radius = -1;
        QString radiusLabel;
        double opacity = 100;
        QString opacityLabel;
        std::optional<TableMetrics::Grid> grid;
        bool scaleOn = false;
        std::optional<TableColorScale> firstScale;
        std::optional<ShadowPreset> shadow;
        std::optional<NodeStyle::ImageFit> fit;
    };

    static constexpr int panelWidth = 300;
    static constexpr double strokeWidths[] = {0.5, 1, 1.5, 2, 3, 4, 6, 8};
    static constexpr int radiusMax = 64;

    explicit AppearancePanel(BoardModel& board, QWidget* parent = nullptr);

    static Values values(const BoardModel& board);
    // Whole numbers without a decimal point ("2", "-1", "0" for -0), others to one decimal
    // ("0.5"); beyond ±1e15 in short scientific form, "–" for no number.
    static QString number(double value);
    static QString radiusLabel(double value);
    static QString opacityLabel(double value);
    // A slider position rounded to its step, halves away from zero.
    static double stepped(double value, double step);
    // The entries of the stroke menus for the board's selection now.
    static QList<PopUpItem> widthItems(BoardModel& board);
    static QList<PopUpItem> dashItems(BoardModel& board);
    // The shadow preset's label key.
    static QString label(ShadowPreset preset);

    const Values& shown() const { return m_values; }
    // The rows in view, in order.
    QList<Row> visibleRows() const;
    QSlider* radiusSlider() const { return m_radius; }
    QSlider* opacitySlider() const { return m_opacity; }
    QCheckBox* scaleSwitch() const { return m_scale; }
    StyleColorWell* well(const QString& name) const;
    // The choice buttons of the grid, shadow and image-fit rows, in order.
    QList<Button*> choices(Row row) const;
    static bool isSelected(const Button* choice);
    Button* resetLink() const { return m_reset; }
    Button* widthFace() const { return m_widthFace; }
    Button* dashFace() const { return m_dashFace; }

    // Shows the board's current values; a slider the person holds keeps its place.
    void refresh();

private:
    void build();
    void refreshLater();

    QPointer<BoardModel> m_board;
    Values m_values;
    QList<QPair<Row, QWidget*>> m_rows;
    StyleColorWell* m_fill = nullptr;
    StyleColorWell* m_stroke = nullptr;
    StyleColorWell* m_low = nullptr;
    StyleColorWell* m_high = nullptr;
    Button* m_widthFace = nullptr;
    Button* m_dashFace = nullptr;
    QSlider* m_radius = nullptr;
    QLabel* m_radiusText = nullptr;
    QSlider* m_opacity = nullptr;
    QLabel* m_opacityText = nullptr;
    QCheckBox* m_scale = nullptr;
    QList<Button*> m_grids;
    QList<Button*> m_shadows;
    QList<Button*> m_fits;
    QWidget* m_divider = nullptr;
    Button* m_reset = nullptr;
    bool m_pending = false;
    bool m_setting = false;
};

} // namespace wexly

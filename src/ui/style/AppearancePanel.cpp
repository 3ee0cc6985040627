// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/style/AppearancePanel.h"

#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/board/NodeState.h"
#include "services/localization/UIText.h"
#include "ui/design/Button.h"
#include "ui/design/ButtonStyle.h"
#include "ui/design/HoverName.h"
#include "ui/design/PopUpMenu.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/design/Appearance.h"
#include "ui/style/StyleCommon.h"
#include "ui/style/StyleColorWell.h"

#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include <array>
#include <charconv>
#include <cmath>

namespace wexly {

namespace {

using Paint = NodeStyle::Paint;
using Dash = NodeStyle::Stroke::Dash;
using Grid = TableMetrics::Grid;
using Fit = NodeStyle::ImageFit;

// The order here is the order on screen. For the grid, shadow and fit arrays it is also the
// pairing rule: build() makes button i from element i, and refresh() compares button i with
// element i again, so both must walk the same array.
constexpr std::array dashes{Dash::solid, Dash::dashed, Dash::dotted};
constexpr std::array grids{Grid::all, Grid::rows, Grid::none};
constexpr std::array presets{ShadowPreset::none, ShadowPreset::soft, ShadowPreset::strong};
constexpr std::array fits{Fit::contain, Fit::cover};

// Gives the Japanese source text; callers pass it through UIText::l before showing it. The empty
// return after the switch is reached only by a value outside the enumerators.
QString dashLabel(Dash dash)
{
    switch (dash) {
    case Dash::solid: return QStringLiteral("実線");
    case Dash::dashed: return QStringLiteral("破線");
    case Dash::dotted: return QStringLiteral("点線");
    }
    return {};
}

QString gridLabel(Grid grid)
{
    switch (grid) {
    case Grid::all: return QStringLiteral("すべて");
    case Grid::rows: return QStringLiteral("横だけ");
    case Grid::none: return QStringLiteral("なし");
    }
    return {};
}

// Names for code, not for display: choiceRow puts them into the buttons' object names, such as
// "appearance.shadow.soft". The text the user reads comes from AppearancePanel::label.
QString toString(ShadowPreset preset)
{
    switch (preset) {
    case ShadowPreset::none: return QStringLiteral("none");
    case ShadowPreset::soft: return QStringLiteral("soft");
    case ShadowPreset::strong: return QStringLiteral("strong");
    }
    return {};
}

QString fitLabel(Fit fit) { return fit == Fit::contain ? QStringLiteral("フィット") : QStringLiteral("フィル"); }

QString fitHint(Fit fit)
{
    return fit == Fit::contain ? QStringLiteral("全体を枠に収める") : QStringLiteral("枠を埋める（はみ出た所は切る）");
}

// The whole part of a slider value; a hair below a whole number (0.29 × 100) counts as it.
QString panelWholePart(double value)
{
    // 0.29 × 100 is 28.999999999999996 in doubles, which a bare floor would show as 28. The added
    // 1e-9 lifts it over 29, while 28.9 still gives 28.
    const double whole = std::floor(value + 1e-9);
    // Must come before the cast, since converting a double beyond the range of qint64 is
    // undefined. Infinity also leaves here and becomes a dash. NaN would pass this test, so
    // callers keep it out with their own value >= 0 checks.
    if (std::abs(whole) > 1e15)
        return AppearancePanel::number(whole);
    return QString::number(qint64(whole));
}

// The selection's stylable nodes, through the states' index.
QList<const BoardNode*> stylableNodes(const BoardModel& model)
{
    // The pointers are borrowed from the model, so use the list at once and don't keep it across a
    // board change.
    QList<const BoardNode*> nodes;
    for (const QUuid& id : selectedStylable(model)) {
        const NodeState* state = model.state(id);
        // The node held by the state is preferred, and the board is asked only when there is no
        // state. An id known to neither is skipped, so the list can be shorter than the selection.
        if (const BoardNode* node = state ? &state->node() : model.board().node(id))
            nodes.append(node);
    }
    return nodes;
}

// One style object shared by the panel's buttons, made on first use.
std::shared_ptr<const ButtonStyle> panelHoverStyle()
{
    static const auto style = std::make_shared<HoverButtonStyle>();
    return style;
}

// A text face of 12 points and the given padding and height.
Button* panelButton(const QString& text, double padding, double height)
{
    // Created without a parent: the layout it is added to gives it one, so a caller must add it to
    // a layout or it leaks.
    auto* button = new Button;
    button->setButtonStyle(panelHoverStyle());
    // Clicking a panel button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setLabelFont(Theme::font(12));
    button->setHorizontalPadding(padding);
    button->setShapeHeight(height);
    button->setText(text);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

void markPanelChoice(Button* button, bool selected)
{
    // This property is what isSelected() reads back, so it has to change together with the colours
    // below.
    button->setProperty("selected", selected);
    button->setLabelColor(selected ? Theme::text() : Theme::text2());
    // An empty optional removes the fill, which is how a button loses its mark when another choice
    // takes over.
    button->setLabelFill(selected ? std::optional(Theme::ink().withOpacity(0.12)) : std::nullopt, 5);
    button->update();
}

// A small switch: a track and a knob, no text.
class ScaleSwitch final : public QCheckBox {
public:
    explicit ScaleSwitch(QWidget* parent = nullptr) : QCheckBox(parent)
    {
        setFixedSize(32, 18);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // In the 32 × 18 widget the track is 30 × 16 at (1, 1), so its corner radius of 8 makes
        // both ends half circles.
        const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
        const QColor on = Theme::resolve(Theme::selection(), this);
        QColor off = Theme::resolve(Theme::ink(), this);
        off.setAlphaF(0.18f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isChecked() ? on : off);
        painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        // A knob of 12 leaves a margin of 2 inside the track: its left edge is at 3 when off and
        // at 31 - 2 - 12 = 17 when on.
        const double knob = track.height() - 4;
        const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    }
    // The stock check box takes clicks according to the style's own indicator and label, which are
    // not drawn here; the painted switch needs its whole area to respond.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

class PanelDivider final : public QWidget {
public:
    PanelDivider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The colour is resolved at each paint rather than stored, so a repaint picks up the
        // current theme.
        painter.fillRect(rect(), Theme::resolve(Theme::line(), this));
    }
};

} // namespace

// Four cases, tested in this order: not finite gives a dash, huge gives three significant digits
// (1e20 as "1e+20"), whole gives no decimals (12 as "12"), the rest one decimal (0.75 as "0.8").
// The huge case must precede the whole one, whose cast to qint64 needs a value in range.
QString AppearancePanel::number(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("–");
    if (std::abs(value) > 1e15) {
        char text[32];
        const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 3);
        // to_chars writes no terminating zero, so the length has to be taken from the returned
        // pointer.
        return QString::fromLatin1(text, written.ptr - text);
    }
    if (std::trunc(value) == value)
        return QString::number(qint64(value));
    // As "%.1f" rounds, whatever the process locale's decimal mark.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return QString::fromLatin1(text, written.ptr - text);
}

// Also reads the two markers that values() puts in place of a radius: -1 for no common radius
// shows the default text, -2 for unequal corners shows a dash. Real radii are cut to their whole
// part, so 12.7 shows as 12.
QString AppearancePanel::radiusLabel(double value)
{
    if (value >= 0)
        return panelWholePart(value);
    return value == -1 ? UIText::l(QStringLiteral("既定")) : QStringLiteral("–");
}

QString AppearancePanel::opacityLabel(double value)
{
    // Written as a negated test so that NaN gets a dash too, along with the -200 that values()
    // uses for mixed opacities.
    if (!(value >= 0))
        return QStringLiteral("–");
    return panelWholePart(value) + u'%';
}

double AppearancePanel::stepped(double value, double step)
{
    if (!(step > 0) || !std::isfinite(value))
        return value;
    return std::round(value / step) * step;
}

QString AppearancePanel::label(ShadowPreset preset)
{
    switch (preset) {
    case ShadowPreset::none: return QStringLiteral("なし");
    case ShadowPreset::soft: return QStringLiteral("弱い");
    case ShadowPreset::strong: return QStringLiteral("強い");
    }
    return {};
}

// Works everything out afresh from the selection and changes nothing on the board. Besides
// refresh(), the two stroke menus and the colour scale handlers call it at the moment of use, so
// they don't depend on the values stored by the last refresh. With nothing selected, only the
// stroke, shadow and opacity rows are listed.
AppearancePanel::Values AppearancePanel::values(const BoardModel& board)
{
    Values out;
    const QList<const BoardNode*> nodes = stylableNodes(board);
    QList<NodeStyle> styles;
    styles.reserve(nodes.size());
    bool takesFill = false;
    bool takesRadius = false;
    bool hasImages = false;
    bool hasNotes = false;
    bool anyOpacity = false;
    bool anyStyle = false;
    QList<const BoardNode*> tables;
    QSet<Fit> fitSet;
    for (const BoardNode* node : nodes) {
        NodeStyle style = nodeStyle(*node);
        // One node that is not an image is enough to offer the fill; only a selection made up of
        // images goes without it.
        takesFill = takesFill || node->kind != NodeKind::image;
        // Nodes of other kinds count as taking a radius, but a shape does so only as a rect or
        // rounded one. A selection of nothing but other shapes hides the row.
        if (node->kind != NodeKind::shape) {
            takesRadius = true;
        } else {
            const ShapeStyle shape = node->shapeStyle();
            takesRadius = takesRadius || shape == ShapeStyle::rect || shape == ShapeStyle::rounded;
        }
        hasNotes = hasNotes || node->kind == NodeKind::note;
        anyOpacity = anyOpacity || style.opacity.has_value();
        anyStyle = anyStyle || !style.isEmpty();
        if (node->kind == NodeKind::image) {
            hasImages = true;
            // An unset fit counts as contain, so an image without one and an image set to contain
            // agree and the contain button is marked.
            fitSet.insert(style.fit.value_or(Fit::contain));
        }
        if (node->kind == NodeKind::table)
            tables.append(node);
        // Moves the style away, so it has to stay the last use of it in the loop.
        styles.append(std::move(style));
    }
    out.common = StyleCommon::merged(styles);
    const NodeStyle& common = out.common;

    if (takesFill)
        out.rows.append(Row::fill);
    // The order of this list has no effect on screen: refresh() only asks whether a row is in it,
    // and build() fixes the order of the lines.
    out.rows.append(Row::stroke);
    if (takesRadius)
        out.rows.append(Row::radius);
    if (!tables.isEmpty())
        out.rows.append({Row::grid, Row::colorScale});
    out.rows.append({Row::shadow, Row::opacity});
    if (hasImages)
        out.rows.append(Row::imageFit);
    if (anyStyle)
        out.rows.append(Row::reset);

    out.fill = common.fill;
    out.stroke = common.stroke;
    // A stroke of width 0 or less draws nothing, so the well shows no paint even though the stroke
    // still carries a colour.
    if (common.stroke)
        out.strokePaint = common.stroke->width <= 0 ? Paint{Paint::None{}} : Paint{Paint::Color{common.stroke->color}};
    out.widthFace = common.stroke ? number(common.stroke->width) : UIText::l(QStringLiteral("既定"));
    // Without a common stroke the width reads as default but the dash reads as solid. dashItems()
    // checks no entry in that case.
    out.dashFace = UIText::l(dashLabel(common.stroke ? common.stroke->dash : Dash::solid));

    // Negative numbers stand in for states that have no single radius, and radiusLabel() turns
    // them into text. Real radii are zero or more, so the two don't collide.
    if (!common.radius)
        out.radius = -1;
    else if (common.radius->isUniform())
        out.radius = common.radius->topLeft;
    else
        out.radius = -2;
    out.radiusLabel = radiusLabel(out.radius);

    // From here on opacity is a percentage: a stored 0.5 becomes 50. With no common value, 100
    // means that no node sets an opacity, and -200 means that some do but without agreement, which
    // opacityLabel() shows as a dash.
    if (common.opacity)
        out.opacity = *common.opacity * 100;
    else
        out.opacity = anyOpacity ? -200 : 100;
    out.opacityLabel = opacityLabel(out.opacity);

    QSet<Grid> gridSet;
    // Starts false without tables; otherwise a selection with no table at all would count as fully
    // scaled.
    bool allScaled = !tables.isEmpty();
    for (const BoardNode* table : tables) {
        gridSet.insert(TableMetrics::grid(table->props));
        const std::optional<TableColorScale> scale = TableColorScale::fromJSON(table->props.find(u"colorScale"));
        allScaled = allScaled && scale.has_value();
        // The first table's scale is kept even if other tables differ or have none, because the
        // switch and the two colour wells start from it.
        if (table == tables.first())
            out.firstScale = scale;
    }
    // Set only when all the selected tables agree, as is the fit below for images.
    if (gridSet.size() == 1)
        out.grid = *gridSet.cbegin();
    out.scaleOn = allScaled;
    out.shadow = shadowPresetOf(common, hasNotes);
    if (fitSet.size() == 1)
        out.fit = *fitSet.cbegin();
    return out;
}

// The menu entries hold a guarded pointer, so choosing one after the board has been destroyed does
// nothing. An entry is checked only if the nodes share a stroke of exactly that width; a width
// outside strokeWidths leaves them all unchecked.
QList<PopUpItem> AppearancePanel::widthItems(BoardModel& board)
{
    const std::optional<NodeStyle::Stroke> stroke = values(board).stroke;
    const QPointer<BoardModel> model(&board);
    const QColor check = Theme::resolve(Theme::text(), Appearance::applicationIsDark());
    QList<PopUpItem> items;
    for (const double width : strokeWidths) {
        const bool checked = stroke && stroke->width == width;
        PopUpItem item = PopUpItem::action(number(width), checked, false, [model, width] {
            if (model)
                setStrokeWidth(*model, width);
        });
        if (checked)
            item.icon = SymbolIcon::icon(QStringLiteral("checkmark"), check, 12);
        items.append(item);
    }
    return items;
}

QList<PopUpItem> AppearancePanel::dashItems(BoardModel& board)
{
    const std::optional<NodeStyle::Stroke> stroke = values(board).stroke;
    const QPointer<BoardModel> model(&board);
    const QColor check = Theme::resolve(Theme::text(), Appearance::applicationIsDark());
    QList<PopUpItem> items;
    for (const Dash dash : dashes) {
        const bool checked = stroke && stroke->dash == dash;
        PopUpItem item = PopUpItem::action(UIText::l(dashLabel(dash)), checked, false, [model, dash] {
            if (model)
                setStrokeDash(*model, dash);
        });
        if (checked)
            item.icon = SymbolIcon::icon(QStringLiteral("checkmark"), check, 12);
        items.append(item);
    }
    return items;
}

AppearancePanel::AppearancePanel(BoardModel& board, QWidget* parent) : QWidget(parent), m_board(&board)
{
    setObjectName(QStringLiteral("appearancePanel"));
    // build() must come first, as refresh() writes to the controls it creates. The direct
    // refresh() at the end gives the panel its values and size before the constructor returns,
    // without waiting for the event loop.
    build();
    for (auto signal : {&BoardModel::boardChanged, &BoardModel::selectionChanged})
        connect(&board, signal, this, [this] { refreshLater(); });
    refresh();
}

// Runs once and creates every row, whatever is selected; refresh() then shows or hides them. The
// order of the row() calls is the order from top to bottom.
void AppearancePanel::build()
{
    setFixedWidth(panelWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    // A local guarded copy for the handlers to capture by value; each one tests it before it
    // touches the board.
    const QPointer<BoardModel> board = m_board;

    const auto row = [&](Row kind, const char* title, QWidget* control) {
        auto* line = new QWidget(this);
        auto* cells = new QHBoxLayout(line);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(12);
        auto* label = new QLabel(UIText::l(QString::fromUtf8(title)), line);
        label->setObjectName(QStringLiteral("rowLabel"));
        label->setFont(Theme::font(12));
        label->setFixedWidth(64);
        // A longer label (English, or "カラースケール") wraps within its column.
        label->setWordWrap(true);
        cells->addWidget(label);
        cells->addWidget(control);
        cells->addStretch(1);
        column->addWidget(line);
        // Registering the line here is what lets refresh() toggle it and visibleRows() report it.
        m_rows.append({kind, line});
    };
    const auto hbox = [this](int spacing) {
        auto* box = new QWidget(this);
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(spacing);
        return std::pair(box, layout);
    };
    // Builds one button per option and appends them to `into` in option order, which refresh()
    // relies on when it marks them. A click only calls `press`; the mark itself moves in
    // refresh().
    const auto choiceRow = [&](QList<Button*>& into, const char* name, auto options, auto text, auto press) {
        auto [box, layout] = hbox(2);
        for (const auto option : options) {
            Button* button = panelButton(UIText::l(text(option)), 10, 24);
            button->setObjectName(QStringLiteral("appearance.%1.%2").arg(QString::fromLatin1(name), toString(option)));
            QObject::connect(button, &QAbstractButton::clicked, button, [board, option, press] {
                if (board)
                    press(*board, option);
            });
            into.append(button);
            layout->addWidget(button);
        }
        return box;
    };
    // `into` and `text` are references to the panel's members, filled here so that refresh() can
    // reach both the slider and its label.
    const auto slider = [&](QSlider*& into, QLabel*& text, const char* name, int max, auto set) {
        auto [box, layout] = hbox(8);
        into = new QSlider(Qt::Horizontal, box);
        into->setObjectName(QString::fromLatin1(name));
        into->setRange(0, max);
        into->setSingleStep(1);
        into->setFixedWidth(140);
        into->setFocusPolicy(Qt::NoFocus);
        text = new QLabel(box);
        text->setFont(Theme::font(11.5));
        text->setFixedWidth(40);
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(into);
        layout->addWidget(text);
        QObject::connect(into, &QSlider::valueChanged, into, [this, board, set](int value) {
            // valueChanged also fires when refresh() places the handle. Without the m_setting
            // test, merely selecting a node would write the clamped slider value back into its
            // style.
            if (!m_setting && board)
                set(*board, stepped(value, 1));
        });
        // While the handle is held, refresh() leaves the slider alone, so one more refresh after
        // release brings it in line with the board.
        QObject::connect(into, &QSlider::sliderReleased, this, [this] { refreshLater(); });
        return box;
    };

    m_fill = new StyleColorWell(QStringLiteral("塗り"), std::nullopt, true, [board](const std::optional<Paint>& paint, bool live) {
        if (board)
            setStyleFill(*board, paint, live);
    });
    m_fill->setObjectName(QStringLiteral("appearance.fill"));
    row(Row::fill, "塗り", m_fill);

    {
        auto [box, layout] = hbox(6);
        m_stroke = new StyleColorWell(QStringLiteral("線"), std::nullopt, true, [board](const std::optional<Paint>& paint, bool live) {
            if (board)
                setStyleStroke(*board, paint, live);
        });
        m_stroke->setObjectName(QStringLiteral("appearance.stroke"));
        // The face stays blank until refresh() gives it the current width.
        m_widthFace = panelButton({}, 6, 24);
        m_widthFace->setObjectName(QStringLiteral("strokeWidthMenu"));
        m_widthFace->setLabelFont(Theme::font(12));
        m_widthFace->setLabelColor(Theme::text());
        HoverName::install(m_widthFace, QStringLiteral("線の太さ"), HoverName::Edge::top);
        QObject::connect(m_widthFace, &QAbstractButton::clicked, m_widthFace, [this, board] {
            // The entries are built at the click, so the check mark fits the selection of that
            // moment. The menu opens at the button's lower left corner.
            if (board)
                PopUpMenu::show(widthItems(*board), m_widthFace->mapToGlobal(QPoint(0, m_widthFace->height())));
        });
        m_dashFace = panelButton({}, 6, 24);
        m_dashFace->setObjectName(QStringLiteral("strokeDashMenu"));
        m_dashFace->setLabelColor(Theme::text());
        HoverName::install(m_dashFace, QStringLiteral("線の種類"), HoverName::Edge::top);
        QObject::connect(m_dashFace, &QAbstractButton::clicked, m_dashFace, [this, board] {
            if (board)
                PopUpMenu::show(dashItems(*board), m_dashFace->mapToGlobal(QPoint(0, m_dashFace->height())));
        });
        layout->addWidget(m_stroke);
        layout->addWidget(m_widthFace);
        layout->addWidget(m_dashFace);
        row(Row::stroke, "線", box);
    }

    row(Row::radius, "角の半径", slider(m_radius, m_radiusText, "appearance.radius", radiusMax, [](BoardModel& model, double value) {
            setCornerRadius(model, value);
        }));
    row(Row::grid, "罫線", choiceRow(m_grids, "grid", grids, gridLabel, [](BoardModel& model, Grid grid) { setTableGrid(model, grid); }));

    {
        auto [box, layout] = hbox(6);
        m_scale = new ScaleSwitch(box);
        m_scale->setObjectName(QStringLiteral("colorScaleSwitch"));
        QObject::connect(m_scale, &QCheckBox::toggled, m_scale, [this, board](bool on) {
            // toggled fires for setChecked() in refresh() as well as for the user's click, and
            // m_setting tells the two apart.
            if (m_setting || !board)
                return;
            if (!on) {
                setTableColorScale(*board, std::nullopt);
                return;
            }
            // The switch is off when only some tables have a scale. Turning it on then reuses the
            // first table's scale if it has one, and the standard scale otherwise.
            setTableColorScale(*board, values(*board).firstScale.value_or(TableColorScale::standard()));
        });
        // Both wells edit one scale: the handler reads the current one, replaces the end chosen by
        // `low` and writes the whole scale back, so the other end keeps its colour.
        const auto scaleWell = [board](const char* name, bool low) {
            return new StyleColorWell(QString::fromUtf8(name), std::nullopt, false,
                                      [board, low](const std::optional<Paint>& paint, bool) {
                                          // A scale end must be a plain colour; a cleared well or
                                          // another sort of paint is ignored.
                                          const auto* colour = paint ? std::get_if<Paint::Color>(&paint->value) : nullptr;
                                          if (!board || !colour)
                                              return;
                                          std::optional<TableColorScale> scale = values(*board).firstScale;
                                          if (!scale)
                                              return;
                                          (low ? scale->low : scale->high) = colour->color;
                                          setTableColorScale(*board, scale);
                                      });
        };
        m_low = scaleWell("低い数の色", true);
        m_high = scaleWell("高い数の色", false);
        layout->addWidget(m_scale);
        layout->addWidget(m_low);
        layout->addWidget(m_high);
        row(Row::colorScale, "カラースケール", box);
    }

    row(Row::shadow, "影", choiceRow(m_shadows, "shadow", presets, label, [](BoardModel& model, ShadowPreset preset) {
            setShadowPreset(model, preset);
        }));
    // The slider passes a whole percentage from 0 to 100, not the fraction that values() reads
    // from the style.
    row(Row::opacity, "不透明度", slider(m_opacity, m_opacityText, "appearance.opacity", 100, [](BoardModel& model, double value) {
            setStyleOpacity(model, value);
        }));
    row(Row::imageFit, "画像", choiceRow(m_fits, "fit", fits, fitLabel, [](BoardModel& model, Fit fit) { setImageFit(model, fit); }));
    // Indexing fits with the button's index works because choiceRow appended the buttons in that
    // order.
    for (int i = 0; i < m_fits.size(); ++i)
        HoverName::install(m_fits[i], fitHint(fits[i]), HoverName::Edge::top);

    {
        // Built by hand because it has no label column. The divider sits inside the same widget,
        // so it disappears together with the button.
        auto* reset = new QWidget(this);
        auto* lines = new QVBoxLayout(reset);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(10);
        m_divider = new PanelDivider;
        lines->addWidget(m_divider);
        auto* cells = new QHBoxLayout;
        cells->setSpacing(12);
        cells->addSpacing(1);
        m_reset = panelButton(UIText::l(QStringLiteral("既定の見た目に戻す")), 0, 18);
        m_reset->setObjectName(QStringLiteral("resetAppearance"));
        m_reset->setButtonStyle(std::make_shared<PlainButtonStyle>());
        m_reset->setLabelColor(Theme::selection());
        QObject::connect(m_reset, &QAbstractButton::clicked, m_reset, [board] {
            if (board)
                resetAppearance(*board);
        });
        cells->addWidget(m_reset);
        cells->addStretch(1);
        lines->addLayout(cells);
        column->addWidget(reset);
        m_rows.append({Row::reset, reset});
    }
}

void AppearancePanel::refreshLater()
{
    // exchange returns the old flag, so only the first call starts a timer. Ten board changes
    // before the event loop runs again lead to one refresh.
    if (std::exchange(m_pending, true))
        return;
    QTimer::singleShot(0, this, [this] { refresh(); });
}

// Copies the state of the board into the controls, in one direction only.
void AppearancePanel::refresh()
{
    // Cleared before the early return and before any work, so a change arriving later can schedule
    // the next refresh.
    m_pending = false;
    if (!m_board)
        return;
    m_values = values(*m_board);
    const Values& v = m_values;
    // Holds from here until all the controls are written, because Qt calls the slider and switch
    // handlers from within setValue() and setChecked(). A return added in between would leave the
    // flag set and make those controls ignore the user.
    m_setting = true;
    for (const auto& [kind, line] : m_rows)
        line->setVisible(v.rows.contains(kind));
    for (QLabel* label : findChildren<QLabel*>(QStringLiteral("rowLabel"))) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Theme::resolve(Theme::text2(), this));
        label->setPalette(palette);
    }
    for (QLabel* text : {m_radiusText, m_opacityText}) {
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, Theme::resolve(Theme::text2(), this));
        text->setPalette(palette);
    }
    m_fill->setValue(v.fill);
    m_stroke->setValue(v.strokePaint);
    m_widthFace->setText(v.widthFace);
    m_dashFace->setText(v.dashFace);
    // The buttons have a fixed size policy, so the layout has to be told that their size hints may
    // have changed with the text.
    m_widthFace->updateGeometry();
    m_dashFace->updateGeometry();
    // Values beyond a slider's ends (an agent's radius of 1e9, an opacity of 5) pin it there.
    const auto place = [](QSlider* slider, double value) {
        // Moving the handle during a drag would pull it from under the user's pointer.
        if (slider->isSliderDown())
            return;
        // The markers -1, -2 and -200 land at the slider's minimum of 0, and an opacity of 500
        // percent lands at 100. Only the handle is limited; the label beside it keeps the text
        // made from the real value.
        const double shown = std::clamp(std::max(value, double(slider->minimum())), double(slider->minimum()),
                                        double(slider->maximum()));
        slider->setValue(int(std::lround(shown)));
    };
    place(m_radius, v.radius);
    m_radiusText->setText(v.radiusLabel);
    place(m_opacity, v.opacity);
    m_opacityText->setText(v.opacityLabel);
    m_scale->setChecked(v.scaleOn);
    m_low->setVisible(v.scaleOn);
    m_high->setVisible(v.scaleOn);
    // When the scale is off the hidden wells keep their old colours, and they get new ones before
    // they next matter.
    if (v.scaleOn && v.firstScale) {
        m_low->setValue(Paint{Paint::Color{v.firstScale->low}});
        m_high->setValue(Paint{Paint::Color{v.firstScale->high}});
    }
    // In each of the three groups, buttons that don't match are unmarked too, so a mixed selection
    // can leave a group with no mark.
    for (int i = 0; i < m_grids.size(); ++i)
        markPanelChoice(m_grids[i], v.grid == grids[i]);
    for (int i = 0; i < m_shadows.size(); ++i)
        markPanelChoice(m_shadows[i], v.shadow == presets[i]);
    for (int i = 0; i < m_fits.size(); ++i)
        markPanelChoice(m_fits[i], v.fit == fits[i]);
    m_setting = false;
    // Hiding or showing rows changes the height the panel needs. The surrounding window is resized
    // only when the panel's size really changed, and not when the panel is itself the window,
    // since adjustSize() has already handled that.
    const QSize before = size();
    adjustSize();
    if (QWidget* frame = window(); frame != this && size() != before)
        frame->adjustSize();
}

QList<AppearancePanel::Row> AppearancePanel::visibleRows() const
{
    QList<Row> rows;
    for (const auto& [kind, line] : m_rows) {
        // isHidden() reports only a line's own hidden state. isVisible() would be false for every
        // line as long as the panel is not on screen.
        if (!line->isHidden())
            rows.append(kind);
    }
    return rows;
}

// Matches the untranslated name given when the well was built, such as "塗り", and returns null when
// no well has it. The panel keeps ownership.
StyleColorWell* AppearancePanel::well(const QString& name) const
{
    for (StyleColorWell* well : {m_fill, m_stroke, m_low, m_high})
        if (well->name() == name)
            return well;
    return nullptr;
}

QList<Button*> AppearancePanel::choices(Row row) const
{
    switch (row) {
    case Row::grid: return m_grids;
    case Row::shadow: return m_shadows;
    case Row::imageFit: return m_fits;
    // The other rows have no choice buttons, so they give an empty list.
    default: return {};
    }
}

// Reads the property set by markPanelChoice(). A null button, or one that was never marked, counts
// as not selected.
bool AppearancePanel::isSelected(const Button* choice) { return choice && choice->property("selected").toBool(); }

} // namespace wexly

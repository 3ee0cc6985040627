// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/EdgeBar.h"

#include "domain/board/BoardEdge.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelER.h"
#include "models/board/BoardModelRestructure.h"
#include "models/board/BoardModelStyles.h"
#include "models/board/CanvasInteraction.h"
#include "services/localization/UIText.h"
#include "ui/canvas/EdgesLayer.h"
#include "ui/chrome/BarControls.h"
#include "ui/chrome/ChromeParts.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/PopUpMenu.h"
#include "ui/design/Theme.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>

#include <cmath>

namespace wexly {

namespace {

// Builds the bar of the selected line and the menus it opens. The constructor reads the line once
// to choose the controls and their faces, while the menus look the selected line up again at each
// press. Relationship lines get a control for swapping their ends and, where available, a picker
// for each end; other lines get route toggles and a kind menu, and the rest is common to both.
// Most edits pass no id to the model. The style button tints a preview picture that is drawn once
// per combination and then cached.
constexpr double widths[] = {1, 2, 3, 4, 6};
constexpr EdgeDash dashes[] = {EdgeDash::solid, EdgeDash::dashed, EdgeDash::dotted};
constexpr EdgeArrow arrowValues[] = {EdgeArrow::none, EdgeArrow::end, EdgeArrow::start, EdgeArrow::both};
constexpr EdgeRouteStyle routes[] = {EdgeRouteStyle::curve, EdgeRouteStyle::orthogonal, EdgeRouteStyle::straight};
constexpr EdgeKind kinds[] = {EdgeKind::relation, EdgeKind::flow, EdgeKind::dependency, EdgeKind::reference};

QString routeSymbol(EdgeRouteStyle route)
{
    switch (route) {
    case EdgeRouteStyle::curve: return QStringLiteral("point.topleft.down.to.point.bottomright.curvepath");
    case EdgeRouteStyle::orthogonal: return QStringLiteral("arrow.turn.right.down");
    case EdgeRouteStyle::straight: return QStringLiteral("line.diagonal");
    }
    return {};
}

// Whole numbers without decimals.
QString widthText(double w) { return w == std::floor(w) ? QString::number(qint64(w)) : QString::number(w); }

// A line with heads at both ends passes this test and the next one.
bool hasStart(EdgeArrow a) { return a == EdgeArrow::start || a == EdgeArrow::both; }
bool hasEnd(EdgeArrow a) { return a == EdgeArrow::end || a == EdgeArrow::both; }

// A face that opens a menu of entries made when it is pressed.
Button* menuFace(Button* face, std::function<QList<PopUpItem>()> items)
{
    // The entries and the position are worked out at each press, so checkmarks follow the current
    // line and the menu opens under the face even after the bar has moved. With the face as
    // context object, the connection ends when the face is destroyed.
    QObject::connect(face, &QAbstractButton::clicked, face, [face, items = std::move(items)] {
        PopUpMenu::show(items(), face->mapToGlobal(QPoint(0, face->height())));
    });
    return face;
}

// The style menu's face: the preview picture, tinted.
class PreviewFace final : public Button {
public:
    PreviewFace(EdgeDash dash, EdgeArrow arrows) : m_dash(dash), m_arrows(arrows)
    {
        setButtonStyle(std::make_shared<HoverButtonStyle>());
        setShapeSize({34, 28});
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        Button::paintEvent(event);
        // The cached picture is black and shared by the faces, so the tint goes onto a copy. That
        // way the cache needs no entry per text colour.
        QImage tinted = EdgeStylePreview::image(m_dash, m_arrows).copy();
        QPainter tint(&tinted);
        // SourceIn keeps the picture's alpha and replaces its colour, so only the drawn strokes
        // take the text colour and the background stays clear.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), Theme::resolve(Theme::text(), this));
        // Ended before the picture is drawn below, so no painter is still active on it.
        tint.end();
        QPainter painter(this);
        const QSizeF size(26, 12);
        // Centred: in a face of 34 by 28 the picture of 26 by 12 starts at (4, 8).
        painter.drawImage(QRectF(QPointF(width() - size.width(), height() - size.height()) / 2, size), tinted);
    }

private:
    EdgeDash m_dash;
    EdgeArrow m_arrows;
};

// One cache for the whole process, without a lock, so previews must be asked for from a single
// thread.
QHash<QString, QImage>& previewCache()
{
    static QHash<QString, QImage> cache;
    return cache;
}

} // namespace

// The reference points into the cache, and a later insert can move the entries, so use or copy it
// before asking for another picture. The three dashes and four arrow values of the style menu make
// at most 12 entries.
const QImage& EdgeStylePreview::image(EdgeDash dash, EdgeArrow arrows)
{
    // The separator keeps the two names apart, so two different pairs do not run together into one
    // key.
    const QString key = toString(dash) + u'|' + toString(arrows);
    QHash<QString, QImage>& cache = previewCache();
    if (const auto found = cache.constFind(key); found != cache.cend())
        return *found;
    // Drawn at twice the size, for sharp lines on dense screens.
    QImage image(52, 24, QImage::Format_ARGB32_Premultiplied);
    // From here on the painter counts in units of 26 by 12, and the middle of the line lies at y
    // 6.
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::black, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QList<qreal> pattern = EdgesLayer::dashPattern(dash, 1.5);
    // A solid line has no pattern to set; the pen is already solid.
    if (!pattern.isEmpty())
        pen.setDashPattern(pattern);
    painter.setPen(pen);
    // An end with a head stops one unit short of the tip, at 3 instead of 2 and at 23 instead of
    // 24, so the round cap does not stick out past the point.
    painter.drawLine(QPointF(hasStart(arrows) ? 3 : 2, 6), QPointF(hasEnd(arrows) ? 23 : 24, 6));
    // The heads are drawn solid, or a dashed pen would break up their short strokes. The painter
    // holds its own copy of the pen, so it has to be set again.
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
    // The direction puts the wings behind the tip: tip 24 with 1 has them at x 19, tip 2 with -1
    // at x 7.
    const auto chevron = [&](double tip, double direction) {
        QPainterPath path;
        path.moveTo(tip - 5 * direction, 2.5);
        path.lineTo(tip, 6);
        path.lineTo(tip - 5 * direction, 9.5);
        painter.drawPath(path);
    };
    if (hasEnd(arrows))
        chevron(24, 1);
    if (hasStart(arrows))
        chevron(2, -1);
    painter.end();
    return *cache.insert(key, image);
}

qsizetype EdgeStylePreview::cacheSize() { return previewCache().size(); }

// Answers a copy, so the result stays valid when the board's list changes. None when no line is
// selected, and also when the selected id matches no line on the board.
std::optional<BoardEdge> EdgeBar::selectedEdge(const BoardModel& board)
{
    const std::optional<QUuid>& id = board.selectedEdgeID();
    if (!id)
        return std::nullopt;
    for (const BoardEdge& edge : board.board().edges) {
        if (edge.id == *id)
            return edge;
    }
    return std::nullopt;
}

QString EdgeBar::labelTitle(const std::optional<BoardEdge>& edge)
{
    // An empty label counts as no label, so the button then offers to add one.
    return edge && edge->label && !edge->label->isEmpty() ? QStringLiteral("ラベル") : QStringLiteral("ラベルを付ける");
}

std::optional<EdgeRouteStyle> EdgeBar::highlightedRoute(const std::optional<BoardEdge>& edge)
{
    // Without a line the answer is none, which lights no toggle.
    return edge ? std::optional(edge->routeStyle()) : std::nullopt;
}

QList<PopUpItem> EdgeBar::widthItems(BoardModel& board)
{
    const std::optional<BoardEdge> edge = selectedEdge(board);
    const QPointer<BoardModel> model(&board);
    QList<PopUpItem> items;
    // Checked when the line has no width of its own; picking it clears the width rather than
    // storing a number.
    items.append(PopUpItem::action(UIText::l(QStringLiteral("既定")), edge && !edge->width, false, [model] {
        if (model)
            setEdgeWidth(*model, std::nullopt);
    }));
    // Matched exactly: a line of width 2.5 leaves these entries and the default unchecked.
    for (const double w : widths)
        items.append(PopUpItem::action(widthText(w), edge && edge->width == w, false, [model, w] {
            if (model)
                setEdgeWidth(*model, w);
        }));
    return items;
}

QList<PopUpItem> EdgeBar::styleItems(BoardModel& board)
{
    const std::optional<BoardEdge> edge = selectedEdge(board);
    const QPointer<BoardModel> model(&board);
    QList<PopUpItem> items;
    QList<PopUpItem> lines;
    for (const EdgeDash d : dashes)
        lines.append(PopUpItem::action(label(d), edge && edge->lineDash() == d, false, [model, d] {
            if (model)
                setEdgeDash(*model, d);
        }));
    items.append(PopUpItem::submenu(UIText::l(QStringLiteral("線")), lines));
    // A relationship line gets no arrow menu, so its style menu holds the dash entries alone.
    // Without a selected line the arrow menu is left out too.
    if (edge && !edge->isRelationship()) {
        QList<PopUpItem> heads;
        for (const EdgeArrow a : arrowValues)
            heads.append(PopUpItem::action(label(a), edge->arrows() == a, false, [model, a] {
                if (model)
                    setEdgeArrow(*model, a);
            }));
        items.append(PopUpItem::submenu(UIText::l(QStringLiteral("矢印")), heads));
    }
    return items;
}

QList<PopUpItem> EdgeBar::kindItems(BoardModel& board)
{
    const std::optional<BoardEdge> edge = selectedEdge(board);
    const QPointer<BoardModel> model(&board);
    QList<PopUpItem> items;
    // The kind is compared on the line as it is when the menu opens; without a line no entry is
    // checked.
    for (const EdgeKind k : kinds)
        items.append(PopUpItem::action(label(k), edge && edge->kind == k, false, [model, k] {
            if (model)
                setEdgeKind(*model, k);
        }));
    return items;
}

// The faces show the line as it is now and do not follow later changes; a changed line needs a new
// bar. The callbacks hold the board through a QPointer rather than the reference, so they do
// nothing once it is gone.
EdgeBar::EdgeBar(BoardModel& board, QWidget* parent) : ChromeBar(8, parent), m_board(board)
{
    setObjectName(QStringLiteral("edgeBar"));
    const std::optional<BoardEdge> edge = selectedEdge(board);
    const QPointer<BoardModel> model(&board);
    const ChromeParts& parts = ChromeParts::shared();
    const auto divider = [this] { row()->addWidget(barDivider(18, 5)); };

    // The swap button stands between the two end pickers, start on the left and end on the right.
    // Each picker is left out when its factory is empty or answers no widget, while the button
    // stays.
    if (edge && edge->isRelationship()) {
        if (parts.cardinalityPicker)
            if (QWidget* start = parts.cardinalityPicker(board, edge->id, true))
                row()->addWidget(start);
        auto* swap = BarControls::symbolFace(QStringLiteral("arrow.left.arrow.right"), QStringLiteral("両端の多重度を入れ替える"));
        swap->setObjectName(QStringLiteral("swapEnds"));
        swap->setShapeSize({24, 28});
        swap->setLabelFont(Theme::font(11));
        swap->setLabelColor(Theme::text2());
        // The id is fixed here, so the swap goes to the line this bar was built for. The route
        // toggles below name no line.
        const QUuid id = edge->id;
        connect(swap, &QAbstractButton::clicked, this, [model, id] {
            if (model)
                swapEdgeEnds(*model, id);
        });
        row()->addWidget(swap);
        if (parts.cardinalityPicker)
            if (QWidget* end = parts.cardinalityPicker(board, edge->id, false))
                row()->addWidget(end);
    } else {
        // This branch also serves a bar built without a line: no toggle is lit and the kind button
        // has no text.
        const std::optional<EdgeRouteStyle> highlighted = highlightedRoute(edge);
        for (const EdgeRouteStyle r : routes) {
            Button* button = BarControls::toggle(routeSymbol(r), highlighted == r, label(r), [model, r] {
                if (model)
                    setEdgeRoute(*model, r);
            });
            button->setObjectName(QStringLiteral("route.") + toString(r));
            row()->addWidget(button);
        }
        divider();
        auto* kind = new Button;
        kind->setButtonStyle(std::make_shared<HoverButtonStyle>());
        kind->setText(edge ? label(edge->kind) : QString());
        kind->setLabelFont(Theme::font(12));
        kind->setLabelColor(Theme::text());
        kind->setHorizontalPadding(9);
        kind->setShapeHeight(28);
        kind->setFocusPolicy(Qt::TabFocus);
        kind->setObjectName(QStringLiteral("edgeKind"));
        HoverName::install(kind, QStringLiteral("線の種類"));
        row()->addWidget(menuFace(kind, [model] { return model ? kindItems(*model) : QList<PopUpItem>(); }));
    }
    divider();
    // The factory must be tested before the call, since an empty std::function throws when called.
    if (parts.styleColorWell)
        if (QWidget* well = parts.styleColorWell(board, QStringLiteral("線の色")))
            row()->addWidget(well);
    Button* widthFace = BarControls::symbolFace(QStringLiteral("lineweight"), QStringLiteral("線の太さ"));
    widthFace->setObjectName(QStringLiteral("edgeWidth"));
    row()->addWidget(menuFace(widthFace, [model] { return model ? widthItems(*model) : QList<PopUpItem>(); }));
    // Without a line the preview falls back to a plain solid stroke with no heads.
    auto* style = new PreviewFace(edge ? edge->lineDash() : EdgeDash::solid, edge ? edge->arrows() : EdgeArrow::none);
    style->setObjectName(QStringLiteral("edgeStyle"));
    HoverName::install(style, QStringLiteral("線のスタイル"));
    row()->addWidget(menuFace(style, [model] { return model ? styleItems(*model) : QList<PopUpItem>(); }));
    divider();
    // Kept as an optional because the bar can be built without a line; the label button then does
    // nothing.
    const std::optional<QUuid> id = edge ? std::optional(edge->id) : std::nullopt;
    // The interaction is fetched at the click, not stored, because the board may have none by
    // then. The button only starts the in-place edit of the label; the text is not entered in this
    // bar.
    Button* labelButton = BarControls::barButton(QStringLiteral("character.cursor.ibeam"), labelTitle(edge), [model, id] {
        if (model && id && model->interaction())
            model->interaction()->setEditingEdgeLabel(*id);
    });
    labelButton->setObjectName(QStringLiteral("edgeLabel"));
    HoverName::install(labelButton, QStringLiteral("線にラベルを書く（線の二度押しでも）"));
    row()->addWidget(labelButton);
    divider();
    // Takes no id: what is deleted is the line selected at the time of the click.
    Button* remove = BarControls::barButton(QStringLiteral("trash"), QStringLiteral("削除"), [model] {
        if (model)
            deleteSelectedEdge(*model);
    });
    remove->setObjectName(QStringLiteral("edgeDelete"));
    row()->addWidget(remove);
}

} // namespace wexly

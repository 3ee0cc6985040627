// SPDX-License-Identifier: GPL-3.0-or-later
// Tables, entities, file cards, images, asks and the hosted kinds.
#include "domain/content/EntityMetrics.h"
#include "domain/content/NodeStyle.h"
#include "domain/core/TextControls.h"
#include "domain/table/TableColorScale.h"
#include "domain/table/TableSizing.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelER.h"
#include "models/board/NodeState.h"
#include "models/project/FileReferences.h"
#include "services/localization/UIText.h"
#include "domain/asks/Asks.h"
#include "ui/asks/AskLook.h"
#include "ui/asks/AskViewHost.h"
#include "ui/asks/AskViews.h"
#include "ui/design/FileIconView.h"
#include "ui/design/Shadow.h"
#include "ui/design/Theme.h"
#include "ui/nodes/BoardImageContent.h"
#include "ui/nodes/NodeBodies.h"
#include "ui/nodes/NodeStyleRendering.h"
#include "ui/nodes/TableCellsLayer.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/structured/ChartNodeView.h"
#include "ui/structured/DatabaseCardLayout.h"
#include "ui/structured/DatabaseCardPainter.h"
#include "ui/structured/DatabaseCards.h"

#include <QtCore/QFileInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Paints the bodies of pictures, tables, entities, file cards, asks, charts and database cards.
// Each drawing function takes a NodeBody, which carries the painter, the rectangle, the node's
// state and the board's context, and wraps its painter changes in save and restore so that nothing
// leaks into the next body. Where the body is not to show text, the drawing stops at surfaces and
// lines. Tables and entities walk only the rows near the visible area, while asks, charts and
// database cards hand the node to a layout or view made elsewhere.
void card(const NodeBody& body, double radius = 4)
{
    body.painter.save();
    body.painter.setRenderHint(QPainter::Antialiasing);
    body.painter.setPen(Qt::NoPen);
    body.painter.setBrush(Theme::resolve(Theme::surface(), body.dark));
    body.painter.drawPath(NodeStyleRendering::roundedRect(body.rect, NodeStyle::Radius(radius)));
    body.painter.restore();
}

// Strokes the rounded edge from a path inset by half a unit, because a pen is centred on its path:
// at width 1 on a body from 0 to 100 the path runs from 0.5 to 99.5 and the line covers 0 to 1,
// inside the body.
void outline(const NodeBody& body, double radius, const QColor& color, double width = 1)
{
    body.painter.save();
    body.painter.setRenderHint(QPainter::Antialiasing);
    body.painter.setBrush(Qt::NoBrush);
    body.painter.setPen(QPen(color, width));
    body.painter.drawPath(NodeStyleRendering::roundedRect(body.rect.adjusted(0.5, 0.5, -0.5, -0.5),
                                                          NodeStyle::Radius(radius)));
    body.painter.restore();
}

// The visible part of the drawn area in the node's own coordinates.
QRectF visibleArea(const NodeBody& body)
{
    // An empty or non-finite visible area counts as no limit, so the whole body is then taken as
    // visible.
    const Rect& v = body.context.visible;
    if (!v.isFinite() || v.isEmpty())
        return body.rect;
    return body.rect.intersected(QRectF(v.minX(), v.minY(), v.width(), v.height()));
}

// The card shown where a picture file is missing or refused, with its stored path.
void missingCard(const NodeBody& body, const QString& path)
{
    QPainter& painter = body.painter;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::resolve(Theme::surface(), body.dark));
    painter.drawPath(NodeStyleRendering::roundedRect(body.rect, NodeStyle::Radius(6)));
    if (body.showsText) {
        // IntersectClip narrows the clip that is already set instead of replacing it, so a partial
        // repaint stays partial. The block below has a fixed height and would otherwise spill out
        // of a small card.
        painter.setClipRect(body.rect, Qt::IntersectClip);
        const QRectF inner = body.rect.adjusted(10, 10, -10, -10);
        const double total = 22 + 6 + 16 + 6 + 16;
        double y = inner.center().y() - total / 2;
        SymbolIcon::paint(painter, QRectF(inner.left(), y, inner.width(), 22),
                          QStringLiteral("photo.badge.exclamationmark"), Theme::resolve(Theme::waiting(), body.dark), 18);
        y += 28;
        NodeBodies::TextLook label;
        label.font = Theme::font(11.5);
        label.color = Theme::resolve(Theme::text2(), body.dark);
        label.align = Qt::AlignHCenter | Qt::AlignTop;
        label.singleLine = true;
        NodeBodies::drawText(painter, UIText::l(QStringLiteral("画像が見つかりません")), QRectF(inner.left(), y, inner.width(), 16),
                             label);
        y += 22;
        NodeBodies::TextLook mono = label;
        mono.font = Theme::mono();
        mono.color = Theme::resolve(Theme::text3(), body.dark);
        // Eliding in the middle keeps both the start of the path and the file name at its end.
        const QString shown = QFontMetricsF(mono.font).elidedText(path, Qt::ElideMiddle, inner.width());
        NodeBodies::drawText(painter, shown, QRectF(inner.left(), y, inner.width(), 16), mono);
    }
    painter.restore();
}

// The node's page as a whole number, cut toward zero: 2.9 gives 2. A missing, non-finite or huge
// value gives none, since converting a double outside the range of qint64 is undefined; the finite
// test is what stops NaN, which passes the size comparison.
std::optional<qint64> pageOf(const BoardNode& node)
{
    const std::optional<double> page = node.numberProp(u"page");
    if (!page || !std::isfinite(*page) || std::abs(*page) > 1e15)
        return std::nullopt;
    return qint64(std::trunc(*page));
}

} // namespace

// Resolves the stored path against the project root, asks the shared picture store for an image,
// and draws it only once it is neither missing nor loading. Both early returns come before this
// function's own save, so they owe no restore.
void NodeBodies::image(const NodeBody& body)
{
    QPainter& painter = body.painter;
    const NodeState& state = body.state;
    const BoardNode& node = state.node();
    const bool slide = node.kind == NodeKind::frame;
    QString path = node.path();
    std::optional<qint64> page = pageOf(node);
    // A frame takes its picture from the "image" property in place of the node's path; without
    // that property the path is empty.
    if (slide) {
        path = node.stringProp(u"image").value_or(QString());
    }
    const QString root = body.context.board ? body.context.board->projectRoot() : QString();
    const std::optional<QString> file = BoardImageContent::shared().resolve(path, root);
    // The picture is requested for the longer side in device pixels: a node of 300 by 200 at a
    // pixel scale of 2 asks for 600.
    const double side = std::max(node.frame.size.width, node.frame.size.height);
    const BoardImageContent::Picture picture =
        BoardImageContent::shared().picture(node.id, file, page, side * body.context.boardPixelScale);
    if (picture.status == BoardImageContent::Status::missing) {
        missingCard(body, path);
        return;
    }
    // While the picture loads, a frame draws nothing here, and other nodes show a blank card so
    // that their place stays visible.
    if (picture.status == BoardImageContent::Status::loading) {
        if (!slide)
            card(body, 6);
        return;
    }
    const NodeStyle style = node.props.contains(QStringLiteral("style")) ? nodeStyle(node) : NodeStyle();
    const QSizeF size = picture.image.size();
    QRectF bounds = body.rect;
    const bool cover = style.fit == NodeStyle::ImageFit::cover;
    QRectF drawn = bounds;
    // A 400 by 200 picture in a 100 by 100 body is scaled to 200 by 100 for cover, and the clip
    // cuts the overhang; otherwise it becomes 100 by 50, centred. A picture without a size skips
    // this and keeps the body's rectangle, which avoids scaling from zero.
    if (size.width() > 0 && size.height() > 0) {
        const QSizeF scaled = size.scaled(bounds.size(), cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        drawn = QRectF(bounds.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
        // The shape shrinks to the picture, so corners, shadow and stroke follow its edge and not
        // the empty bands beside it.
        if (!cover)
            bounds = drawn;
    }
    const QPainterPath shape = NodeStyleRendering::containerShape(style, bounds, 4);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<NodeStyle::Shadow> shadows = NodeStyleRendering::drawnShadows(style);
    // Only the first of the style's shadows is painted. Shadows have to come before the clip
    // below, because they lie mostly outside the shape and would be cut away.
    if (!slide && !shadows.isEmpty()) {
        const NodeStyle::Shadow& first = shadows.first();
        Shadow::paintPath(painter, shape, NodeStyleRendering::color(first.color, state.paper(), body.dark),
                          first.blur * 0.5, QPointF(first.x, first.y));
    }
    if (!slide && state.isLifted())
        Shadow::paintPath(painter, shape, Theme::resolve(Theme::shadowLifted(), body.dark), 14, QPointF(0, 8));
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(drawn, picture.image);
    // The clip to the shape ends before the stroke: the pen is centred on the outline, so the
    // outer half of its width would be lost.
    painter.setClipping(false);
    if (style.stroke) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(NodeStyleRendering::strokeStyle(
            *style.stroke, NodeStyleRendering::color(style.stroke->color, state.paper(), body.dark)));
        painter.drawPath(shape);
    }
    painter.restore();
}

// Draws in layers: the surface, then fills and grid cell by cell, then all texts at once. The clip
// set with the surface holds for all of them.
void NodeBodies::table(const NodeBody& body)
{
    QPainter& painter = body.painter;
    const BoardNode& node = body.state.node();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // This radius and the inset of 4 tested below belong together: an area inside the inset cannot
    // touch a rounded corner. A larger radius needs a larger inset, or the plain rectangle would
    // paint over a corner.
    const QPainterPath outlinePath = NodeStyleRendering::roundedRect(body.rect, NodeStyle::Radius(4));
    const QRectF area = visibleArea(body);
    const QColor surface = Theme::resolve(Theme::tableSurface(), body.dark);
    // Away from the corners (a cell's repaint, a large table seen in part) the outline is
    // the drawn area itself: a rectangle costs what it covers, the path what the table does.
    if (body.rect.adjusted(4, 4, -4, -4).contains(area)) {
        painter.fillRect(area, surface);
        painter.setClipRect(area, Qt::IntersectClip);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(surface);
        painter.drawPath(outlinePath);
        painter.setClipPath(outlinePath, Qt::IntersectClip);
    }
    // Widths come first because the row heights are computed from them.
    const QList<double> widths = TableMetrics::widths(node.frame.size.width, node.props);
    const QList<double> heights = TableMetrics::rowHeights(node.props, widths);
    const TableMetrics::Rows cells = TableMetrics::cells(node.props);
    const QList<TableMetrics::Merge> merges = TableMetrics::merges(node.props);
    const std::optional<TableColorScale::Amounts> amounts = TableColorScale::amounts(node.props);
    const std::optional<TableColorScale> scale = TableColorScale::fromJSON(node.props.find(u"colorScale"));
    const QColor grid = Theme::resolve(Theme::line(), body.dark);
    const QFont font = Theme::font(TableMetrics::fontSize(node.props));
    const bool editing = body.state.isEditing();
    const std::optional<TableMetrics::Cell> edited = body.state.editingCell();
    painter.setFont(font);
    double y = body.rect.top();
    // Rows above the area are not drawn but still add their height, so that y stays true. With
    // rows of 30 and an area from 70 to 100, rows 0 and 1 are passed over, rows 2 and 3 are drawn,
    // and the loop ends at row 4, which starts at 120. Columns work the same way with x.
    for (qsizetype row = 0; row < heights.size() && y < area.bottom(); ++row) {
        const double h = heights[row];
        if (y + h >= area.top()) {
            double x = body.rect.left();
            for (qsizetype column = 0; column < widths.size() && x < area.right(); ++column) {
                const double w = widths[column];
                if (x + w >= area.left() && !TableMetrics::isHidden(row, column, merges)) {
                    QRectF cell(x, y, w, h);
                    // A merged cell grows to the sum of its columns and rows. The ends are
                    // exclusive and capped at the table's size: with widths 80, 100 and 120, a
                    // merge from column 1 to end 5 adds only columns 1 and 2 and is 220 wide.
                    if (const std::optional<TableMetrics::Merge> merge = TableMetrics::merge(row, column, node.props)) {
                        double mw = 0, mh = 0;
                        for (qint64 c = column; c < std::min<qint64>(merge->columnEnd(), widths.size()); ++c)
                            mw += widths[c];
                        for (qint64 r = row; r < std::min<qint64>(merge->rowEnd(), heights.size()); ++r)
                            mh += heights[r];
                        cell.setSize(QSizeF(mw, mh));
                    }
                    const bool header = TableMetrics::isHeader(row, column, node.props);
                    // The colour scale is applied after the header tint and replaces it, so a
                    // header cell with an amount shows the scale's colour. A cell with neither
                    // stays transparent and lets the table's surface through.
                    QColor fill = Qt::transparent;
                    if (header)
                        fill = withAlpha(Theme::resolve(Theme::ink(), body.dark), 0.05);
                    if (const std::optional<double> amount = TableColorScale::amount(amounts, row, column))
                        fill = NodeStyleRendering::scaleColor(scale.value_or(TableColorScale::standard()), *amount,
                                                              body.state.paper(), body.dark);
                    if (fill.alpha() > 0)
                        painter.fillRect(cell, fill);
                    painter.setPen(QPen(grid, 1));
                    painter.setBrush(Qt::NoBrush);
                    painter.drawRect(cell);
                    // Both the editing state and a matching cell are required, so a cell position
                    // alone does not draw the editor's box.
                    const bool typing = editing && edited && edited->row == row && edited->column == column;
                    if (typing) {
                        // The box of the cell editor above.
                        const QColor tint = Theme::resolve(Theme::selection(), body.dark);
                        painter.fillRect(cell, withAlpha(tint, 0.06));
                        painter.setPen(QPen(withAlpha(tint, 0.6), 1));
                        painter.drawRect(cell.adjusted(0.5, 0.5, -0.5, -0.5));
                    }
                }
                x += w;
            }
        }
        y += h;
    }
    // Texts wait until the whole grid is done; drawn cell by cell, a later fill could cover them.
    if (body.showsText) {
        // The texts from the table's laid-out cells, in the table's own coordinates.
        TableCellsLayer::Key key;
        key.props = node.props;
        key.widths = widths;
        key.heights = heights;
        // The cell being edited is left out, since its text would otherwise appear twice, here and
        // in the editor.
        if (editing)
            key.skip = edited;
        key.paper = body.state.paper();
        key.dark = body.dark;
        // The origin moves to the table's corner, and the area moves back by the same amount so
        // that both agree: for a table at (40, 20), an area starting at (50, 30) is passed as (10,
        // 10).
        painter.translate(body.rect.topLeft());
        TableCellsLayer::shared().paint(painter, node.id, key, area.translated(-body.rect.topLeft()));
    }
    painter.restore();
}

// Draws the card and the line under the title, then the title and the rows that meet the visible
// area. Texts that are being edited are skipped, while their places stay as they are.
void NodeBodies::entity(const NodeBody& body)
{
    QPainter& painter = body.painter;
    const NodeState& state = body.state;
    const BoardNode& node = state.node();
    card(body, 8);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(body.rect, Qt::IntersectClip);
    const QRectF area = visibleArea(body);
    const QColor line = Theme::resolve(Theme::line(), body.dark);
    // The divider takes the last unit of the title band, so the rows can start exactly at
    // titleHeight.
    painter.fillRect(QRectF(body.rect.left(), body.rect.top() + EntityMetrics::titleHeight - 1, body.rect.width(), 1),
                     line);
    if (body.showsText) {
        TextLook title;
        title.font = Theme::font(14, QFont::DemiBold);
        title.color = Theme::resolve(Theme::text(), body.dark);
        title.align = Qt::AlignLeft | Qt::AlignVCenter;
        title.singleLine = true;
        // Editing with no row being edited or inserted means that the title itself is being typed,
        // so it is not painted under its editor.
        const bool namingTitle = state.isEditing() && !state.editingRow() && !state.insertingRow();
        if (!namingTitle) {
            // The table's name is its "title"; without one the header names what belongs there.
            QString name = node.title();
            TextLook header = title;
            if (name.isEmpty()) {
                name = UIText::l(QStringLiteral("テーブル名"));
                header.color = Theme::resolve(Theme::text3(), body.dark);
            }
            drawText(painter, name, QRectF(body.rect.left() + 12, body.rect.top(), body.rect.width() - 24,
                                           EntityMetrics::titleHeight),
                     header);
        }
        // An entry may be empty: it then keeps a row's place without having a column to draw.
        const QList<std::optional<EntityColumn>> rows = entityRows(state);
        TextLook name = title;
        name.font = Theme::font(12.5);
        TextLook type = name;
        type.font = Theme::mono();
        type.color = Theme::resolve(Theme::text3(), body.dark);
        type.align = Qt::AlignRight | Qt::AlignVCenter;
        // Row bands are computed from this frame, but the title, the clip and the first row index
        // use body.rect, so the two must share the same top for the rows to land under the title.
        const Rect frame = state.displayFrame();
        // Only the rows that meet the drawn area: an entity may hold thousands.
        const qsizetype first =
            qsizetype(std::max(0.0, std::floor((area.top() - body.rect.top() - EntityMetrics::titleHeight) /
                                                EntityMetrics::rowHeight)));
        // The first index is the distance below the title divided by the row height, rounded down
        // and never negative: were rows 24 high and the area 100 below the title, it would be 4.
        // The loop ends at the first row that begins below the area, so the cost follows what is
        // seen, not the entity's size.
        for (qsizetype i = first; i < rows.size(); ++i) {
            const Rect r = EntityMetrics::rowRect(i, frame);
            if (r.minY() > area.bottom())
                break;
            const QRectF band(r.minX(), r.minY(), r.width(), r.height());
            if (state.litColumns().contains(rows[i] ? rows[i]->name : QString()))
                painter.fillRect(band, withAlpha(Theme::resolve(Theme::ai(), body.dark), 0.12));
            // With no row being edited the comparison is false, so typing the title hides none of
            // the rows.
            const bool typing = state.isEditing() && state.editingRow() == i;
            if (!rows[i] || typing)
                continue;
            const QString key = rows[i]->key ? symbol(*rows[i]->key) : QString();
            if (!key.isEmpty())
                SymbolIcon::paint(painter, QRectF(band.left() + 6, band.top(), 14, band.height()), key,
                                  Theme::resolve(Theme::text2(), body.dark), 10);
            // Name and type share one band, aligned left and right. The inset of 24 clears the key
            // symbol, which occupies 6 to 20; a nullable column gets a question mark, as in
            // "int?".
            drawText(painter, rows[i]->name, band.adjusted(24, 0, -12, 0), name);
            drawText(painter, rows[i]->type + (rows[i]->nullable ? QStringLiteral("?") : QString()),
                     band.adjusted(24, 0, -12, 0), type);
        }
    }
    painter.restore();
}

// The single source for the button's place: fileCard draws the symbol here and ends its header
// texts 4 before it. In a frame 200 wide at the origin it spans 174 to 196 across and 4 to 26
// down, inside the header of 30.
QRectF NodeBodies::fileCardOpenButton(const QRectF& frame)
{
    return {frame.right() - 4 - 22, frame.top() + 4, 22, 22};
}

// Draws shadow, surface and outline first, then the header, and below it either the excerpt with
// its footer or the notice of a missing file. A node without a path gets no preview and is
// therefore drawn as existing.
void NodeBodies::fileCard(const NodeBody& body)
{
    const BoardNode& node = body.state.node();
    const QString path = node.path();
    const std::optional<FileReferences::Preview> preview =
        body.context.files && !path.isEmpty() ? std::optional(body.context.files->preview(path)) : std::nullopt;
    // Without previews (a bare render: a print, a picture of a node alone) the card is drawn as
    // there, with no text of its own.
    const bool exists = !preview || preview->exists;
    // The path must not be empty, so a card without one never takes the outline of the selected
    // file.
    const bool open = !path.isEmpty() && body.context.selectedFile == path;
    QPainter& painter = body.painter;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = NodeStyleRendering::roundedRect(body.rect, NodeStyle::Radius(4));
    if (body.state.isLifted())
        Shadow::paintPath(painter, shape, Theme::resolve(Theme::shadowLifted(), body.dark), 18, QPointF(0, 12));
    else
        Shadow::paintPath(painter, shape, Theme::resolve(Theme::shadow(), body.dark), 6, QPointF(0, 3));
    painter.fillPath(shape, Theme::resolve(Theme::card(), body.dark));
    painter.restore();
    // The outline says whether the file is the navigator's, there, or missing.
    if (open)
        outline(body, 4, withAlpha(Theme::resolve(Theme::ink(), body.dark), 0.45), 1.5);
    else if (exists)
        outline(body, 4, Theme::resolve(Theme::cardLine(), body.dark));
    else
        outline(body, 4, withAlpha(Theme::resolve(Theme::waiting(), body.dark), 0.5));
    // This return lies between the two save and restore pairs, so nothing is left open on the
    // painter.
    if (!body.showsText)
        return;
    painter.save();
    painter.setClipRect(body.rect, Qt::IntersectClip);
    const QRectF r = body.rect;
    // Header: icon, name, folder, open button.
    const QString fileName = QFileInfo(path).fileName();
    // The path comes from the board, which agents write: nothing in it may reorder what is drawn.
    const QString name = escapedControls(fileName);
    // The folder is what precedes the name: "src/ui/a.cpp" has 12 characters and its name 5,
    // leaving "src/ui/". The cut is made on the raw strings and escaped afterwards, because
    // escaping may change lengths.
    const QString folder = escapedControls(path.left(std::max<qsizetype>(0, path.size() - fileName.size())));
    FileIconView::paint(painter, QRectF(r.left() + 10, r.top() + 8, 14, 14), fileName, 14, Theme::resolve(Theme::text2(), body.dark));
    const QRectF button = fileCardOpenButton(r);
    TextLook title;
    title.font = Theme::font(12, QFont::Medium);
    title.color = Theme::resolve(Theme::text(), body.dark);
    title.singleLine = true;
    title.align = Qt::AlignLeft | Qt::AlignVCenter;
    const double nameLeft = r.left() + 30;
    // The name takes its space first and the folder gets the rest. On a card 200 wide the room is
    // 140: a name 90 wide gets 91, and the folder starts at 127 with 43 left. A name of 150 fills
    // the room, the folder would start at 176, past the limit of 170, and is dropped.
    const double room = std::max(0.0, button.left() - 4 - nameLeft);
    const double nameWidth = std::min(room, QFontMetricsF(title.font).horizontalAdvance(name) + 1);
    drawText(painter, name, QRectF(nameLeft, r.top(), nameWidth, 30), title);
    TextLook where = title;
    where.font = Theme::mono();
    where.color = Theme::resolve(Theme::text3(), body.dark);
    const double folderLeft = nameLeft + nameWidth + 6;
    if (!folder.isEmpty() && folderLeft < button.left() - 4) {
        const QFontMetricsF metrics(where.font);
        // Eliding on the left keeps the end of the folder, the part nearest to the file.
        drawText(painter, metrics.elidedText(folder, Qt::ElideLeft, button.left() - 4 - folderLeft),
                 QRectF(folderLeft, r.top(), button.left() - 4 - folderLeft, 30), where);
    }
    SymbolIcon::paint(painter, button, QStringLiteral("arrow.up.left.and.arrow.down.right"),
                      Theme::resolve(Theme::text3(), body.dark), 11);
    painter.fillRect(QRectF(r.left(), r.top() + 30, r.width(), 1), Theme::resolve(Theme::line(), body.dark));
    // The body starts under the header of 30 and its line of 1; the maximum keeps the height from
    // going negative on a very low card.
    const QRectF rest(r.left(), r.top() + 31, r.width(), std::max(0.0, r.height() - 31));
    if (exists) {
        const QString excerpt = node.stringProp(QStringLiteral("excerpt")).value_or(QString());
        TextLook text;
        text.font = Theme::mono();
        text.font.setPointSizeF(10.5);
        text.color = Theme::resolve(Theme::text2(), body.dark);
        text.wrap = false;
        // The excerpt stored in the node wins, and the preview's is used only when that one is
        // empty. The bottom inset of 24 leaves room for the footer, which is 14 high and ends 6
        // above the edge.
        drawText(painter, excerpt.isEmpty() && preview ? preview->excerpt : excerpt, rest.adjusted(10, 10, -10, -24), text);
        // Without a preview neither the line count nor the unsaved mark is known, so the card ends
        // here. This exit needs its own restore for the save made before the header.
        if (!preview) {
            painter.restore();
            return;
        }
        TextLook count = where;
        const QRectF footer(rest.left() + 10, rest.bottom() - 6 - 14, rest.width() - 20, 14);
        const QString lines = UIText::l(QStringLiteral("%lld 行"), {qint64(preview->lineCount)});
        drawText(painter, lines, footer, count);
        if (preview->unsaved) {
            TextLook unsaved = title;
            unsaved.font = Theme::font(10, QFont::Medium);
            unsaved.color = Theme::resolve(Theme::waiting(), body.dark);
            // The mark starts 6 after the measured end of the line count, so it moves along when
            // the number or its translation gets longer.
            drawText(painter, UIText::l(QStringLiteral("未保存")),
                     footer.adjusted(QFontMetricsF(count.font).horizontalAdvance(lines) + 6, 0, 0, 0), unsaved);
        }
    } else {
        // The notice is stacked around the middle: icon from 30 to 10 above it, message from 8
        // above to 8 below, stored path from 12 to 28 below.
        const double mid = rest.center().y();
        SymbolIcon::paint(painter, QRectF(rest.center().x() - 10, mid - 30, 20, 20), QStringLiteral("questionmark.folder"),
                          Theme::resolve(Theme::waiting(), body.dark), 16);
        TextLook missing = title;
        missing.font = Theme::font(11.5);
        missing.color = Theme::resolve(Theme::text2(), body.dark);
        missing.align = Qt::AlignHCenter | Qt::AlignVCenter;
        drawText(painter, UIText::l(QStringLiteral("ファイルが見つかりません")), QRectF(rest.left() + 10, mid - 8, rest.width() - 20, 16),
                 missing);
        TextLook stored = where;
        stored.align = Qt::AlignHCenter | Qt::AlignVCenter;
        // The path is escaped before it is measured and elided, so the width is taken from the
        // text that is really drawn.
        drawText(painter, QFontMetricsF(stored.font).elidedText(escapedControls(path), Qt::ElideMiddle, std::max(0.0, rest.width() - 20)),
                 QRectF(rest.left() + 10, mid + 12, rest.width() - 20, 16), stored);
    }
    painter.restore();
}

// A question or an action draws its view: with its own state where the board keeps one.
void NodeBodies::question(const NodeBody& body)
{
    const BoardNode& node = body.state.node();
    // A question shown in comment style is its pin alone.
    if (node.kind == NodeKind::question && Asks::isComment(node.props))
        return;
    const Size size{body.rect.width(), body.rect.height()};
    AskViewLayout layout;
    if (!body.showsText) {
        // Too small or too far to read: the surface alone.
        layout.size = size;
        // Only a waiting ask gets the active surface, any other status the done one; an action
        // replaces either with the panel colour.
        layout.background2 = Asks::status(node.props) == Asks::Status::waiting ? AskLook::surface() : AskLook::surfaceDone();
        if (node.kind == NodeKind::action)
            layout.background2 = Theme::panel();
    } else if (const AskViewHost* host = AskViewHost::find(body.context.board); host && !body.context.boardOffscreen) {
        // A layout from the board's host reflects the state kept there for this node. An offscreen
        // board does not use it.
        layout = host->layout(node.id, false, size);
    } else {
        // Without a usable host the layout is built anew from the node and its flags, with the
        // current time passed in.
        layout = askLayout(node, AskViewFlags::of(body.state), {}, size, Date::now());
    }
    body.painter.save();
    // The layout's coordinates start at zero, so the painter is moved to the body's corner first.
    body.painter.translate(body.rect.topLeft());
    paintAskLayout(body.painter, layout, body.dark);
    body.painter.restore();
}

void NodeBodies::action(const NodeBody& body)
{
    // The shared function tells the two kinds apart itself; its early exit for comment pins
    // applies to questions only.
    question(body);
}

// A chart reads its table beyond its own node.
void NodeBodies::chart(const NodeBody& body)
{
    // With no board there is no table to read, and a simplified board leaves the chart out, so
    // both show a plain card.
    if (!body.context.board || body.context.boardSimple) {
        card(body, 10);
        return;
    }
    ChartNodeView::paint(body.painter, body.rect, body.context.board->board(), body.state.node(), body.dark);
}

// A card reads its database beyond its own node, and its own state from the board's host.
void NodeBodies::database(const NodeBody& body)
{
    const BoardModel* board = body.context.board;
    if (!board) {
        card(body);
        return;
    }
    const DatabaseCards* cards = DatabaseCards::find(board);
    // One constant default state serves every card without a host; being static, it outlives the
    // reference taken below.
    static const DatabaseCardState fresh;
    const DatabaseCardState& state = cards ? cards->state(body.state.node().id) : fresh;
    const std::optional<QUuid> id = databaseID(body.state.node().props);
    // The card is laid out on its whole frame even when only a part of it is drawn (a
    // repaint under an editor): laid out on the part, its rows would land elsewhere.
    const Rect frame = body.state.displayFrame();
    // A larger or non-finite frame gets a bare card, so no layout is ever made for such a size.
    constexpr double largestCard = 1e5;
    if (!frame.isFinite() || frame.width() > largestCard || frame.height() > largestCard) {
        card(body);
        return;
    }
    const Size size{frame.width(), frame.height()};
    // Without a host or a database id the lock is passed as unknown, which is distinct from
    // unlocked.
    const DatabaseCardLayout layout = DatabaseCardLayout::make(
        board->board(), body.state.node(), state, size,
        cards && id ? std::optional<bool>(cards->locked(*id)) : std::nullopt);
    body.painter.save();
    // The clip is set before the move because it is given in the untranslated coordinates. The
    // move then uses the frame's origin and not the drawn part's, so rows keep their places in a
    // partial repaint.
    body.painter.setClipRect(body.rect, Qt::IntersectClip);
    body.painter.translate(frame.minX(), frame.minY());
    if (body.context.boardSimple)
        DatabaseCardPainter::paintSimple(body.painter, layout, body.dark);
    else
        DatabaseCardPainter::paint(body.painter, layout, id ? board->board().database(*id) : nullptr, state, body.dark);
    body.painter.restore();
}

} // namespace wexly

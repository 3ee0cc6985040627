// SPDX-License-Identifier: GPL-3.0-or-later
// The bodies of notes, text nodes and path lists, and the text drawing they share.
#include "domain/content/BoardText.h"
#include "domain/content/NodeStyle.h"
#include "domain/content/TextList.h"
#include "domain/core/TextControls.h"
#include "models/board/BoardModelSlots.h"
#include "models/board/NodeState.h"
#include "models/project/FileReferences.h"
#include "services/localization/UIText.h"
#include "ui/design/FileIconView.h"
#include "ui/design/KeptText.h"
#include "ui/design/Shadow.h"
#include "ui/design/Theme.h"
#include "ui/nodes/NodeBodies.h"
#include "ui/nodes/NodeStyleRendering.h"
#include "ui/platform/SymbolIcon.h"

#include <QtCore/QFileInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPaintDevice>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtGui/QTransform>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace wexly {

namespace {

// At most as much text as the box can show; a surrogate pair is never split.
QString boundedText(const QString& text, const QRectF& box, double fontSize)
{
    // The estimate is generous on purpose: a character is taken as a quarter of the font size wide
    // and a line as 1.1 times as high. Size 10 in a box of 100 by 22 gives 40 per line, 2 lines
    // and a cap of 40 * 2 + 16 = 96. The floors of 1 keep tiny boxes and a font without a point
    // size (-1 in Qt) from dividing by nothing; 4096 bounds huge boxes.
    const double size = std::max(1.0, fontSize);
    const double perLine = std::max(1.0, box.width() / (size * 0.25));
    const double lines = std::max(1.0, box.height() / (size * 1.1));
    const qsizetype cap = qsizetype(std::min(4096.0, perLine * lines + 16));
    if (text.size() <= cap)
        return text;
    qsizetype cut = cap;
    // When the last kept unit is a high surrogate, its other half lies just past the cut, so the
    // cut moves one unit back and drops the whole character.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

QColor resolvedTextColor(const NodeStyle& style, const BoardNode& node, const NodeState& state, bool dark,
                         const ThemeColor& fallback)
{
    // The style's colour wins over the node's textColor, and the fallback serves only when neither
    // is set.
    if (style.color)
        return NodeStyleRendering::color(*style.color, state.paper(), dark);
    if (const std::optional<QString> name = node.stringProp(u"textColor"))
        return Theme::resolve(BoardText::color(name), dark);
    return Theme::resolve(fallback, dark);
}


} // namespace

QColor NodeBodies::withAlpha(QColor color, double alpha)
{
    // Multiplies into the alpha already there, so fades add up: the placeholder of a muted note
    // has 0.6 * 0.35 = 0.21 of its colour's alpha.
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

QFont NodeBodies::onDevice(QFont font, int dotsPerInch)
{
    // Qt turns points into pixels by dpi / 72, so the size is scaled the other way first: 12 pt at
    // 96 dpi becomes 9 pt, which comes out as 12 pixels. One point thus stays one drawing unit on
    // each device. A font set in pixels reports a point size of -1 and is left alone.
    if (dotsPerInch > 0 && dotsPerInch != 72 && font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 72.0 / dotsPerInch);
    return font;
}

int NodeBodies::deviceDpi(const QPainter& painter)
{
    // Without a device, 72 makes onDevice leave the font unchanged.
    return painter.device() ? painter.device()->logicalDpiY() : 72;
}

void NodeBodies::decorate(TextLook& look, const BoardNode& node)
{
    const auto isTrue = [&](QStringView key) { return node.boolProp(key) == true; };
    // Underline adds to what the style has set, so look.underline must be assigned before this
    // call; strike comes from the property alone and overwrites the look's value.
    look.underline = look.underline || isTrue(u"underline");
    look.strike = isTrue(u"strike");
}

void NodeBodies::drawText(QPainter& painter, const QString& text, const QRectF& box, const TextLook& look)
{
    // Callers rely on this for boxes that shrink to nothing, such as a note no wider than its
    // insets or a chip with no room for its name.
    if (text.isEmpty() || box.width() <= 0 || box.height() <= 0)
        return;
    QFont font = look.font;
    if (look.underline)
        font.setUnderline(true);
    if (look.strike)
        font.setStrikeOut(true);
    // Zero leaves the font's own spacing as it is, and an infinite or NaN value from the style is
    // ignored.
    if (look.kerning != 0 && std::isfinite(look.kerning))
        font.setLetterSpacing(QFont::AbsoluteSpacing, look.kerning);
    // Font and pen stay set on the painter afterwards; the bodies in this file call this between
    // their own save and restore.
    painter.setFont(font);
    painter.setPen(look.color);
    QString shown = boundedText(text, box, font.pointSizeF());
    // A single line takes precedence over wrapping. Line breaks become spaces so that the text
    // after the first one still shows, as far as it fits before the ellipsis.
    if (look.singleLine) {
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
        KeptText::drawElided(painter, box, int(look.align) | Qt::TextSingleLine, shown, font);
    } else if (look.wrap) {
        KeptText::draw(painter, box, int(look.align) | Qt::TextWordWrap, shown);
    } else {
        // Unwrapped: the lines as they are, from the box's corner, past its edges if need be.
        painter.drawText(QRectF(box.topLeft(), QSizeF(1e6, 1e6)), int(look.align & Qt::AlignHorizontal_Mask) | Qt::AlignTop,
                         shown);
    }
}

// The lift, the paper with its shadow and the text share one save and restore, so the text turns
// with a lifted paper and its clip ends with the note.
void NodeBodies::note(const NodeBody& body)
{
    QPainter& painter = body.painter;
    const NodeState& state = body.state;
    const BoardNode& node = state.node();
    const bool hasStyle = node.props.contains(QStringLiteral("style"));
    const NodeStyle style = hasStyle ? nodeStyle(node) : NodeStyle();
    const bool lifted = state.isLifted();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (lifted) {
        // Painter transforms apply to points in the reverse order of the calls: the centre goes to
        // the origin, the note is enlarged by 2 percent and turned 1.5 degrees anticlockwise
        // there, then moved back. Without the two translations it would swing around the board's
        // origin.
        const QPointF centre = body.rect.center();
        painter.translate(centre);
        painter.rotate(-1.5);
        painter.scale(1.02, 1.02);
        painter.translate(-centre);
    }

    // The paper and its shadow: none of the default when the style brings or refuses its own.
    const QColor fill = Theme::resolve(Theme::noteFill(node.color()), body.dark);
    const bool container = NodeStyleRendering::drawsContainer(style);
    const bool defaultShadow = !container || (style.shadows.isEmpty() && !style.shadowNone);
    const QTransform& world = painter.worldTransform();
    // A picture lands pixel for pixel when the drawing is only moved and scaled evenly.
    const bool even = world.type() <= QTransform::TxScale && world.m11() > 0 && world.m11() == world.m22();
    // Opacity must be full because the branch below blends the shadow and the paper one after the
    // other, while a single picture would fade both as a whole and look different.
    if (!container && !lifted && even && painter.opacity() == 1) {
        // The common note: its shadow and paper come as one picture made once per size,
        // colour, pixel density and render scale, copied rather than rasterised for every note.
        const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const double scale = world.m11();
        const QColor shade = Theme::resolve(Theme::shadow(), body.dark);
        // The margin around the paper that holds the shadow's blur and its offset of 3. A shadow
        // reaching farther would be cut off at the picture's edge, so enlarge this along with it.
        const int pad = 11;
        // Holds each input of the picture that varies. The corner radius, blur and offset are
        // constants below; one that becomes variable has to join the key and its hash, or notes
        // would be given each other's papers.
        struct Key {
            QSizeF size;
            QRgb fill = 0, shade = 0;
            double ratio = 0;
            double scale = 0;
            bool operator==(const Key&) const = default;
        };
        struct KeyHash {
            size_t operator()(const Key& k) const noexcept
            {
                return qHashMulti(0, k.size.width(), k.size.height(), k.fill, k.shade, k.ratio, k.scale);
            }
        };
        // A zoom step or an animation brings new scales, a board of many note sizes many
        // pictures: a few are kept, not all, and at most 2 MB of them on each drawing thread
        // (48 large notes' pictures on each thread were a large board's first frames' peak).
        thread_local std::unordered_map<Key, QPixmap, KeyHash> papers;
        // The sum of the sizes of the pictures in `papers`, so it must be reset whenever the map
        // is cleared. Both are per thread and need no lock.
        thread_local qint64 paperBytes = 0;
        constexpr qint64 paperBudget = qint64(2) << 20;
        const Key key{body.rect.size(), fill.rgba(), shade.rgba(), ratio, scale};
        auto found = papers.find(key);
        if (found == papers.end()) {
            // Rounded up so that a fraction of a pixel at the right or bottom edge is kept: 122.3
            // becomes 123.
            const QSize pixels(int(std::ceil((body.rect.width() + 2 * pad) * scale * ratio)),
                               int(std::ceil((body.rect.height() + 2 * pad) * scale * ratio)));
            // Four bytes a pixel. A 200 by 200 note at scale 1 and ratio 2 needs 444 * 444 * 4 =
            // 788,544 bytes, so two fit the budget and a third empties the map first.
            const qint64 bytes = qint64(std::max(pixels.width(), 1)) * std::max(pixels.height(), 1) * 4;
            // Everything is dropped at once, with no order of use to keep. This invalidates
            // `found`, which is set anew by the emplace below before it is read. A picture above
            // the budget by itself is still made and stays until the next miss.
            if (papers.size() >= 48 || paperBytes + bytes > paperBudget) {
                papers.clear();
                paperBytes = 0;
            }
            paperBytes += bytes;
            // A size with no pixels gets one, since a painter cannot open on a null image.
            QImage image(pixels.isEmpty() ? QSize(1, 1) : pixels.boundedTo(QSize(8192, 8192)),
                         QImage::Format_ARGB32_Premultiplied);
            // A new QImage has undefined contents, so the area around the paper has to be cleared
            // before the shadow is blended onto it.
            image.fill(Qt::transparent);
            // Set before the painter opens, so that the drawing below counts in logical units and
            // the ratio is applied for it.
            image.setDevicePixelRatio(ratio);
            {
                // The scope ends this painter before the image is moved into the pixmap.
                QPainter picture(&image);
                picture.setRenderHint(QPainter::Antialiasing);
                picture.scale(scale, scale);
                const QRectF local(pad, pad, body.rect.width(), body.rect.height());
                Shadow::paintRoundedRect(picture, local, 4, shade, 6, QPointF(0, 3));
                picture.setPen(Qt::NoPen);
                picture.setBrush(fill);
                picture.drawPath(NodeStyleRendering::roundedRect(local, NodeStyle::Radius(4)));
            }
            found = papers.emplace(key, QPixmap::fromImage(std::move(image))).first;
        }
        // The picture starts `pad` up and left of the note. Its corner is mapped before the
        // transform is reset, because the scale is already in the pixels and must not be applied
        // again.
        const QPointF at = world.map(body.rect.topLeft() - QPointF(pad, pad));
        painter.save();
        painter.resetTransform();
        // Snaps the corner to a whole device pixel so that the copy is not resampled: at ratio 2,
        // x = 10.3 is pixel 20.6, rounded to 21, which is 10.5.
        painter.drawPixmap(QPointF(std::round(at.x() * ratio) / ratio, std::round(at.y() * ratio) / ratio), found->second);
        painter.restore();
    } else {
        // Taken by styled containers, lifted notes and notes under a turned, mirrored, uneven or
        // translucent painter.
        const QPainterPath paper = container ? NodeStyleRendering::containerShape(style, body.rect, 4)
                                             : NodeStyleRendering::roundedRect(body.rect, NodeStyle::Radius(4));
        // The rim alone will do only where the paper hides the middle; a translucent paper would
        // show the gap. A container's shadow follows its own outline instead of the rounded
        // rectangle.
        if (defaultShadow) {
            const QColor shade = Theme::resolve(lifted ? Theme::shadowLifted() : Theme::shadow(), body.dark);
            const QPointF offset(0, lifted ? 12 : 3);
            // Under a plain, opaque paper only the rim of the shadow shows.
            if (!container && !lifted && fill.alpha() == 255 && painter.opacity() == 1)
                Shadow::paintRoundedRectRim(painter, body.rect, 4, shade, 6, offset);
            else if (!container)
                Shadow::paintRoundedRect(painter, body.rect, 4, shade, lifted ? 18 : 6, offset);
            else
                Shadow::paintPath(painter, paper, shade, lifted ? 18 : 6, offset);
        }
        if (container) {
            NodeStyleRendering::paint(painter, {style, paper, state.paper(), QBrush(fill), std::nullopt}, body.dark);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawPath(paper);
        }
    }

    // The text; while editing, the editor over the node shows it.
    if (body.showsText && !state.isEditing()) {
        const BoardText::Alignment align = BoardText::alignment(node.props, TextAlign::left);
        TextLook look;
        const QFont base = BoardText::font(node.props, BoardText::Material::note);
        look.font = onDevice(style.hasTextFont() ? style.nsFont(BoardText::nsFont(node.props, BoardText::Material::note)) : base,
                             deviceDpi(painter));
        look.color = resolvedTextColor(style, node, state, body.dark, ThemeColor::fixed(Theme::noteText()));
        if (node.emphasis() == TextEmphasis::muted)
            look.color = withAlpha(look.color, 0.6);
        look.align = align.text | Qt::AlignTop;
        look.underline = style.underline.value_or(false);
        look.kerning = style.letterSpacing.value_or(0);
        decorate(look, node);
        QString text = node.text();
        if (text.isEmpty()) {
            text = UIText::l(QStringLiteral("付箋"));
            look.color = withAlpha(look.color, 0.35);
        }
        painter.setClipRect(body.rect, Qt::IntersectClip);
        // The insets take 28 units from each dimension, so a note that is 28 or less wide or high
        // shows no text.
        drawText(painter, text, body.rect.adjusted(14, 14, -14, -14), look);
    }
    painter.restore();
}

void NodeBodies::text(const NodeBody& body)
{
    QPainter& painter = body.painter;
    const NodeState& state = body.state;
    const BoardNode& node = state.node();
    // This return and the one for hidden text come before the painter is saved, so they leave
    // nothing to restore.
    if (body.context.boardSimple && !state.isEditing() && !state.paper())
        return;
    const bool item = node.role() == QLatin1String("item");
    const double inset = item ? 12 : 0;
    const NodeStyle style = node.props.contains(QStringLiteral("style")) ? nodeStyle(node) : NodeStyle();
    const BoardText::DrawingStyle drawing = BoardText::style(node);
    TextLook look;
    look.font = onDevice(style.hasTextFont() ? style.nsFont(BoardText::editorFont(node)) : drawing.font, deviceDpi(painter));
    look.color = style.color ? NodeStyleRendering::color(*style.color, state.paper(), body.dark)
                             : Theme::resolve(drawing.color, body.dark);
    look.underline = style.underline.value_or(false);
    look.kerning = style.letterSpacing.value_or(0);
    decorate(look, node);
    const bool editing = state.isEditing();
    // During an edit the draft decides whether the text counts as empty, so the placeholder
    // follows the typing and not the stored text.
    const QString shown = editing ? state.draft().value_or(node.text()) : node.text();

    Qt::Alignment vertical = Qt::AlignTop;
    // Only box text follows `valign`; a missing or unknown value means top.
    if (node.isBoxText()) {
        const QString valign = node.stringProp(u"valign").value_or(QString());
        vertical = valign == QLatin1String("middle") ? Qt::AlignVCenter
                 : valign == QLatin1String("bottom") ? Qt::AlignBottom
                                                     : Qt::AlignTop;
    }
    // Unwrapped text is laid out in a rectangle a million units wide, where centring would put it
    // half a million units to the right. Auto-sized text is therefore kept at the left whatever
    // its alignment property says.
    const bool autoSized = node.textSizing() == TextSizing::auto_;
    const Qt::Alignment horizontal =
        autoSized ? Qt::AlignLeft : BoardText::alignment(node.props, TextAlign::left).text;
    look.align = horizontal | vertical;
    if (!body.showsText)
        return;
    painter.save();
    // An auto-sized text is drawn at its own size, unwrapped and uncut, as it was measured;
    // other texts keep to their frame.
    if (!autoSized)
        painter.setClipRect(body.rect, Qt::IntersectClip);
    const QRectF box = body.rect.adjusted(inset, 0, 0, 0);
    TextLook unwrapped = look;
    unwrapped.wrap = !autoSized;
    // The bullet fills the 12 units the inset leaves free. It is drawn during an edit as well,
    // when the text itself is not.
    if (item) {
        TextLook marker = look;
        marker.align = Qt::AlignLeft | vertical;
        drawText(painter, QStringLiteral("・"), QRectF(body.rect.left(), body.rect.top(), 12, body.rect.height()),
                 marker);
    }
    if (shown.isEmpty()) {
        // The placeholder also shows in an empty edit of a role's text, where the editor is blank.
        if (!editing || node.role()) {
            TextLook faint = unwrapped;
            faint.color = withAlpha(look.color, 0.35);
            faint.underline = faint.strike = false;
            const QString text =
                UIText::l(body.context.board ? placeholder(*body.context.board, node) : QStringLiteral("テキスト"));
            drawText(painter, text, box, faint);
        }
    } else if (!editing) {
        // Nodes with a role never draw as lists. A text being edited that is not empty draws
        // nothing here.
        const std::optional<TextListStyle> list = node.role() ? std::nullopt : TextList::style(node.props);
        if (list) {
            const QList<TextList::Line> lines = TextList::lines(shown);
            const QStringList markers = TextList::markers(lines, *list);
            const double line = std::max(1.0, drawing.lineHeight);
            double y = box.top();
            TextLook markerLook = look;
            markerLook.color = withAlpha(look.color, 0.7);
            markerLook.align = Qt::AlignRight | Qt::AlignTop;
            // Stops at the first row that starts at or below the bottom. With rows of 16 in a box
            // 40 high, those at 0, 16 and 32 are drawn, the last one cut by the clip, and 48 ends
            // the loop.
            for (qsizetype i = 0; i < lines.size() && y < box.bottom(); ++i) {
                const double lead = TextList::leading(lines[i].level);
                // The marker ends 4 units before the item's text. `value` gives an empty string
                // when there is no marker for the row, and drawText then does nothing.
                drawText(painter, markers.value(i), QRectF(box.left(), y, lead - 4, line), markerLook);
                const QRectF itemBox(box.left() + lead, y, std::max(0.0, box.width() - lead), box.bottom() - y);
                // Each row is as high as its wrapped text, and at least one line. An empty item is
                // measured as a space so that it still takes up a row.
                const double height =
                    std::max(line, QFontMetricsF(look.font)
                                       .boundingRect(itemBox, int(Qt::AlignLeft | Qt::TextWordWrap),
                                                     lines[i].text.isEmpty() ? QStringLiteral(" ") : lines[i].text)
                                       .height());
                drawText(painter, lines[i].text, QRectF(itemBox.left(), y, itemBox.width(), height), look);
                y += height;
            }
        } else {
            drawText(painter, shown, box, unwrapped);
        }
    }
    painter.restore();
}

QString NodeBodies::pathChipHelp(const QString& path, bool exists)
{
    return exists ? path : path + UIText::l(QStringLiteral("（見つかりません）"));
}

// Repeats the layout of pathChips, and the two must change together: chips 20 high, one every 24.
// With the frame's top at 100, y = 130 hits the second chip (124 to 144), while y = 122 falls into
// the gap and gives none.
std::optional<QString> NodeBodies::pathChipAt(const BoardNode& node, const QRectF& frame, const QPointF& at)
{
    const QStringList paths = node.referencedPaths();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QRectF chip(frame.left(), frame.top() + double(i) * 24, frame.width(), 20);
        if (chip.top() >= frame.bottom())
            break;
        if (chip.contains(at))
            return paths[i];
    }
    return std::nullopt;
}

void NodeBodies::pathChips(const NodeBody& body)
{
    if (!body.showsText)
        return;
    QPainter& painter = body.painter;
    const QStringList paths = body.state.node().referencedPaths();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(body.rect, Qt::IntersectClip);
    TextLook name;
    name.font = Theme::font(11, QFont::Medium);
    name.singleLine = true;
    name.align = Qt::AlignLeft | Qt::AlignVCenter;
    TextLook rest = name;
    rest.font = Theme::font(10);
    rest.color = Theme::resolve(Theme::text3(), body.dark);
    const QColor ink = Theme::resolve(Theme::ink(), body.dark);
    const QColor waiting = Theme::resolve(Theme::waiting(), body.dark);
    double y = body.rect.top();
    for (const QString& path : paths) {
        if (y >= body.rect.bottom())
            break;
        const std::optional<FileReferences::Preview> preview =
            body.context.files ? std::optional(body.context.files->preview(path)) : std::nullopt;
        // Without previews (a bare render) a chip is drawn as there.
        const bool exists = !preview || preview->exists;
        const QRectF chip(body.rect.left(), y, body.rect.width(), 20);
        QPainterPath shape;
        // Inset by half the pen's width, so that the outline of 1 stays inside the chip and its
        // clip.
        shape.addRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        painter.fillPath(shape, withAlpha(ink, 0.05));
        painter.strokePath(shape, QPen(exists ? withAlpha(ink, 0.08) : withAlpha(waiting, 0.4), 1));
        // A path ending in a slash has no file name, so the whole path stands in for it and the
        // folder below comes out empty.
        const QString rawFile = QFileInfo(path).fileName().isEmpty() ? path : QFileInfo(path).fileName();
        // Paths come from the board, which agents write: nothing in them may reorder what is drawn.
        const QString file = escapedControls(rawFile);
        const QRectF icon(chip.left() + 6, chip.top() + 4, 12, 12);
        if (!exists)
            SymbolIcon::paint(painter, icon, QStringLiteral("questionmark.folder"), waiting, 10);
        else if (preview && preview->isDirectory)
            SymbolIcon::paint(painter, icon, QStringLiteral("folder"), Theme::resolve(Theme::text2(), body.dark), 10);
        else
            FileIconView::paint(painter, icon, rawFile, 12, Theme::resolve(Theme::text2(), body.dark));
        name.color = exists ? Theme::resolve(Theme::text(), body.dark) : waiting;
        const double nameLeft = icon.right() + 6;
        // The name takes its room first. In a chip 100 wide it starts at 24 and has 70; a name
        // measuring 50 gets 51, the extra unit guarding against being elided by rounding. The
        // folder then starts at 81 and has 13 left.
        const double room = std::max(0.0, chip.right() - 6 - nameLeft);
        const double nameWidth = std::min(room, QFontMetricsF(name.font).horizontalAdvance(file) + 1);
        drawText(painter, file, QRectF(nameLeft, chip.top(), nameWidth, chip.height()), name);
        // Cut by the length of the raw name, since escaping may change the length: "src/ui/a.cpp"
        // less 5 characters leaves "src/ui/".
        const QString folder = escapedControls(path.left(std::max<qsizetype>(0, path.size() - rawFile.size())));
        const double folderLeft = nameLeft + nameWidth + 6;
        // Elided at the left, so that the directories nearest the file stay readable.
        if (!folder.isEmpty() && folderLeft < chip.right() - 6)
            drawText(painter, QFontMetricsF(rest.font).elidedText(folder, Qt::ElideLeft, chip.right() - 6 - folderLeft),
                     QRectF(folderLeft, chip.top(), chip.right() - 6 - folderLeft, chip.height()), rest);
        y += 24;
    }
    painter.restore();
}

} // namespace wexly

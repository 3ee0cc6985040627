// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/structured/DatabaseCardPainter.h"

#include "domain/database/BoardDatabase.h"
#include "domain/core/TextControls.h"
#include "services/localization/UIText.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/structured/DatabaseCardLayout.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace wexly {

namespace {

using Layout = DatabaseCardLayout;

// QRectF is used rather than QRect because its right() and bottom() are exactly left plus width
// and top plus height. Offsets such as s.right() - 14 below count on that.
QRectF q(const Rect& r) { return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height); }

// Sizes are in the layout's points, as every node's text.
QFont font(double size, QFont::Weight weight = QFont::Normal) { return Theme::font(size, weight); }

// Scales the colour's own alpha rather than replacing it, so a theme colour that is already
// translucent stays lighter in proportion: alpha 0.5 with a factor of 0.4 gives 0.2.
QColor alpha(QColor c, double a)
{
    c.setAlphaF(float(c.alphaF() * a));
    return c;
}

// One line cut to its box with an ellipsis, so that a megabyte name costs one line.
void text(QPainter& p, const QRectF& box, const QString& s, const QFont& f, const QColor& c,
          Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    // Callers subtract fixed margins from boxes without checking the result, as with the width
    // less 46 for a lane card's title. A narrow box may therefore arrive here empty or negative,
    // and nothing is drawn.
    if (box.width() <= 0 || box.height() <= 0)
        return;
    p.setFont(f);
    p.setPen(c);
    const QFontMetricsF metrics(f);
    // Line breaks and bidi controls would reorder or break the line; they show as spaces.
    QString line = s.left(4096);
    // Works on the shortened copy, so the stored string is untouched. Each character is swapped
    // for exactly one space: "A", line break, "B" is drawn as "A B".
    for (QChar& ch : line)
        if (ch == u'\n' || ch == u'\r' || ch == QChar(0) || isDirectionalFormatting(ch.unicode()))
            ch = u' ';
    // The metrics come from the same font that was set on the painter; with another one the
    // ellipsis would fall short of the box or run past it.
    p.drawText(box, int(align) | Qt::TextSingleLine, metrics.elidedText(line, Qt::ElideRight, box.width()));
}

void glyph(QPainter& p, const QRectF& box, const QString& name, const QColor& c, double size)
{
    SymbolIcon::paint(p, box, name, c, size);
}

// The theme colours resolved once for the light or dark look at the start of a paint and then
// passed to every helper, so one card never mixes the two.
struct Colors {
    QColor card, cardLine, text, text2, text3, line, waiting;
    explicit Colors(bool dark)
        : card(Theme::resolve(Theme::card(), dark)), cardLine(Theme::resolve(Theme::cardLine(), dark)),
          text(Theme::resolve(Theme::text(), dark)), text2(Theme::resolve(Theme::text2(), dark)),
          text3(Theme::resolve(Theme::text3(), dark)), line(Theme::resolve(Theme::line(), dark)),
          waiting(Theme::resolve(Theme::waiting(), dark))
    {
    }
};

QPainterPath rounded(const QRectF& r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

void strip(QPainter& p, const Layout& l, const Colors& c)
{
    const QRectF s = q(l.strip).adjusted(Layout::inset, 0, -Layout::inset, 0);
    glyph(p, QRectF(s.left(), s.top(), 14, s.height()), QStringLiteral("externaldrive"), c.text3, 11);
    text(p, QRectF(s.left() + 20, s.top(), 120, s.height()), UIText::l(QStringLiteral("データベース")),
         font(10, QFont::Medium), c.text3);
    glyph(p, QRectF(s.right() - 14, s.top(), 14, s.height()), QStringLiteral("circle.grid.2x3.fill"), c.text3, 10);
}

// The symbol takes the first 14 points and the label starts at 18, so a box 80 wide leaves 62 for
// the label before it is elided.
void button(QPainter& p, const Rect& box, const QString& name, const QString& label, const QColor& color)
{
    const QRectF r = q(box);
    glyph(p, QRectF(r.left(), r.top(), 14, r.height()), name, color, 12);
    text(p, r.adjusted(18, 0, 0, 0), label, font(12), color);
}

// A menu picker: its title, the chosen value and a chevron in a rounded box.
void grouping(QPainter& p, const QRectF& box, const QString& title, const QString& value, bool disabled, const Colors& c)
{
    p.setPen(QPen(c.line, 1));
    p.setBrush(Qt::NoBrush);
    // A pen 1 wide is centred on its path, so moving the path in by half a point keeps the whole
    // line inside the box. The other outlines of the card do the same.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    const QFont f = font(12);
    // The title gets its measured width plus 8, and the value takes what is left before the
    // chevron. In a box 190 wide with a title measuring 12, the title box is 20, the value runs
    // from 28 to 168 and the chevron starts at 170.
    const double titleWidth = QFontMetricsF(f).horizontalAdvance(title) + 8;
    text(p, QRectF(box.left() + 8, box.top(), titleWidth, box.height()), title, f, c.text2);
    text(p, QRectF(box.left() + 8 + titleWidth, box.top(), std::max(0.0, box.width() - 8 - titleWidth - 22), box.height()),
         value, f, disabled ? c.text3 : c.text);
    glyph(p, QRectF(box.right() - 20, box.top(), 14, box.height()), QStringLiteral("chevron.down"), c.text2, 10);
}

// Draws in scroll-content points: paint has already clipped to the scroll area and moved the
// origin by the offset. The header row sits at content y 0, so it scrolls away with the rows
// instead of staying fixed.
void table(QPainter& p, const Layout& l, const BoardDatabase& db, const DatabaseCardState& st, const Colors& c)
{
    const double width = l.contentSize.width;
    // Header row.
    p.fillRect(QRectF(0, 0, width, Layout::tableHeaderHeight), alpha(c.text, 0.025));
    double x = Layout::inset;
    text(p, QRectF(x, 0, Layout::titleWidth, Layout::tableHeaderHeight), UIText::l(QStringLiteral("名前")),
         font(11, QFont::Medium), c.text2);
    x += Layout::titleWidth;
    // Columns follow the stored field order, and the rows below step through the same widths, so
    // headings and values line up. The first field starts at 14 + 240 = 254, the second at 434.
    for (const DatabaseField& field : db.fields) {
        glyph(p, QRectF(x, 0, 14, Layout::tableHeaderHeight), wexly::symbol(field.kind), c.text2, 11);
        text(p, QRectF(x + 18, 0, Layout::valueWidth - 30, Layout::tableHeaderHeight), field.name, font(11, QFont::Medium),
             c.text2);
        x += Layout::valueWidth;
    }
    // Rows in view.
    for (const Layout::Row& row : l.rows) {
        const DatabaseRecord& record = db.records[row.record];
        double cx = Layout::inset;
        const QString title = record.title;
        // While the title is open in the text editor the card leaves the place blank, otherwise
        // both texts would show on top of each other. The column step below still happens, so the
        // values keep their places.
        if (!st.edits(record.id))
            text(p, QRectF(cx, row.y, Layout::titleWidth - 12, Layout::rowHeight),
                 title.isEmpty() ? UIText::l(QStringLiteral("無題")) : title, font(12), title.isEmpty() ? c.text3 : c.text);
        cx += Layout::titleWidth;
        for (const DatabaseField& field : db.fields) {
            // Only this one cell is left out; stepping cx before the continue keeps the later
            // fields under their headings.
            if (st.edits(record.id, field.id)) {
                cx += Layout::valueWidth;
                continue;
            }
            QString shown = BoardDatabase::displayValue(record, field);
            QColor color = c.text;
            // An empty value shows a hint for its kind in the faint colour: unset for a select,
            // the expected pattern for a date, blank for the rest. The hint is only painted and
            // never reaches the record.
            if (shown.isEmpty()) {
                shown = field.kind == DatabaseField::Kind::select ? UIText::l(QStringLiteral("未設定"))
                        : field.kind == DatabaseField::Kind::date ? QStringLiteral("YYYY-MM-DD")
                                                                  : UIText::l(QStringLiteral("空欄"));
                color = c.text3;
            }
            text(p, QRectF(cx, row.y, Layout::valueWidth - 12, Layout::rowHeight), shown, font(12), color);
            cx += Layout::valueWidth;
        }
        // After the loop cx stands just past the last field, which puts the remove symbol at 614
        // for two fields (14 + 240 + 2 × 180).
        glyph(p, QRectF(cx, row.y, Layout::removeWidth, Layout::rowHeight), QStringLiteral("minus.circle"), c.text3, 12);
        p.fillRect(QRectF(0, row.y + Layout::rowHeight - 1, width, 1), alpha(c.line, 0.4));
    }
    // The wording depends on the stored records, not the filtered ones. A filter that hides
    // everything keeps the ordinary label and adds the no-match line underneath.
    const QString add = db.records.isEmpty() ? UIText::l(QStringLiteral("最初の項目を追加")) : UIText::l(QStringLiteral("項目を追加"));
    button(p, Rect(Layout::inset, l.addRowY, width - 2 * Layout::inset, Layout::addRowHeight), QStringLiteral("plus"), add,
           c.text2);
    if (l.showsNoMatch)
        text(p, QRectF(Layout::inset, l.addRowY + Layout::addRowHeight, width, Layout::addRowHeight),
             UIText::l(QStringLiteral("一致する項目はありません")), font(12), c.text3);
}

// Also draws in scroll-content points. Cells and cards come placed by the layout, while the column
// names, row names and field lines are placed here from the same constants, so a changed distance
// has to be changed on both sides.
void lanes(QPainter& p, const Layout& l, const BoardDatabase& db, const DatabaseCardState& st, const Colors& c)
{
    double y = 0;
    if (l.showsLaneHint) {
        text(p, QRectF(12, 0, l.contentSize.width - 24, 38),
             UIText::l(QStringLiteral("「属性」で選択属性を追加し、行・列に指定すると分類できます。")), font(11), c.text3);
        // The hint pushes the column names down by 38. The cell rectangles come from the layout,
        // which has to allow for the same height or the names would part from their lanes.
        y = 38;
    }
    for (qsizetype col = 0; col < l.columnGroups.size(); ++col) {
        // The first lane starts after the row labels at 14 + 100 + 12 = 126, and each further one
        // 220 + 12 = 232 later, so the second is at 358.
        const double x = Layout::inset + Layout::laneLabelWidth + Layout::laneGap + double(col) * (Layout::laneWidth + Layout::laneGap);
        text(p, QRectF(x, y, Layout::laneWidth, 40), l.columnGroups[col].name, font(12, QFont::Medium), c.text);
    }
    qsizetype shownRow = -1;
    for (const Layout::LaneCell& cell : l.cells) {
        const QRectF r = q(cell.rect);
        // The cells are row-major, so a change of row marks the first cell of the next one and
        // each row name is drawn once. Starting from -1 lets row 0 count as a change.
        if (cell.row != shownRow) {
            shownRow = cell.row;
            text(p, QRectF(Layout::inset, r.top() + 12, Layout::laneLabelWidth, 18), l.rowGroups[cell.row].name, font(12),
                 c.text2, Qt::AlignLeft | Qt::AlignTop);
        }
        // Pen and brush are set again for each cell because the cards of the cell before leave
        // their outline pen and card brush on the painter.
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(c.text, 0.025));
        p.drawPath(rounded(r, 8));
        for (const Layout::LaneCard& card : cell.cards) {
            const QRectF cr = q(card.rect);
            p.setBrush(c.card);
            p.setPen(QPen(c.cardLine, 1));
            p.drawPath(rounded(cr.adjusted(0.5, 0.5, -0.5, -0.5), 6));
            const DatabaseRecord& record = db.records[card.record];
            glyph(p, QRectF(cr.left() + 12, cr.top() + 12, 16, 20), QStringLiteral("line.3.horizontal"), c.text3, 12);
            if (!st.edits(record.id))
                text(p, QRectF(cr.left() + 34, cr.top() + 12, cr.width() - 46, 20),
                     record.title.isEmpty() ? UIText::l(QStringLiteral("無題")) : record.title, font(12),
                     record.title.isEmpty() ? c.text3 : c.text);
            // Fields stack downwards from 48, each taking 47 points: name at the top, value 17
            // below it. With two fields shown they start at 48 and 95.
            double fy = cr.top() + 48;
            for (const DatabaseField& field : db.fields) {
                // The lane and the row already tell these two values. The skip comes before fy
                // moves, so no gap is left for them.
                if (field.id == l.rowField || field.id == l.columnField)
                    continue;
                text(p, QRectF(cr.left() + 12, fy, cr.width() - 24, 14), field.name, font(10), c.text3);
                // Unlike the table, an empty value gets no hint here; only its name is seen.
                if (!st.edits(record.id, field.id))
                    text(p, QRectF(cr.left() + 12, fy + 17, cr.width() - 24, 22), BoardDatabase::displayValue(record, field),
                         font(12), c.text);
                fy += 47;
            }
        }
        button(p, cell.addButton, QStringLiteral("plus"), UIText::l(QStringLiteral("追加")), c.text3);
    }
}

// Runs after paint has restored the painter, so the bars lie in card points: they neither scroll
// with the content nor fade on a locked card.
void indicators(QPainter& p, const Layout& l, const Colors& c)
{
    const QRectF area = q(l.scrollArea);
    const Point most = l.maxScroll();
    const QColor thumb = alpha(c.text, 0.25);
    p.setPen(Qt::NoPen);
    p.setBrush(thumb);
    // An axis without room to scroll gets no bar, and the same test keeps the divisions below from
    // dividing by zero.
    if (most.y > 0 && l.contentSize.height > 0) {
        // The thumb takes the share of the area that is visible, at least 16 points. With an area
        // 300 high and content 1200 high it is 75, and at offset 450 of 900 it stands 112.5 down,
        // half of the 225 it can travel.
        const double h = std::max(16.0, area.height() * area.height() / l.contentSize.height);
        const double top = area.top() + (area.height() - h) * (l.scroll.y / most.y);
        p.drawRoundedRect(QRectF(area.right() - 6, top, 4, h), 2, 2);
    }
    if (most.x > 0 && l.contentSize.width > 0) {
        const double w = std::max(16.0, area.width() * area.width() / l.contentSize.width);
        const double left = area.left() + (area.width() - w) * (l.scroll.x / most.x);
        p.drawRoundedRect(QRectF(left, area.bottom() - 6, w, 4), 2, 2);
    }
}

} // namespace

namespace DatabaseCardPainter {

// Needs only the size from the layout and reads neither database nor state, so it also works for a
// card whose data is missing.
void paintSimple(QPainter& p, const DatabaseCardLayout& l, bool dark)
{
    const Colors c(dark);
    p.save();
    p.setPen(QPen(c.cardLine, 1));
    p.setBrush(c.card);
    p.drawPath(rounded(QRectF(0.5, 0.5, l.size.width - 1, l.size.height - 1), 10));
    p.restore();
}

// Works from back to front: body, strip, header, controls, banner, scrolled content, bars, footer
// and at last the outline. It measures nothing of the database itself but takes the places from
// the layout, so layout, database and state must belong to the same moment.
void paint(QPainter& p, const DatabaseCardLayout& l, const BoardDatabase* db, const DatabaseCardState& state, bool dark)
{
    const Colors c(dark);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = rounded(QRectF(0, 0, l.size.width, l.size.height), 10);
    p.fillPath(shape, c.card);
    // From here on everything is cut to the rounded shape, so full-width pieces such as the header
    // line and table stripes can't stick out at the corners.
    p.setClipPath(shape);
    strip(p, l, c);
    // The test for a null database comes first because the other branch dereferences db freely. A
    // missing card shows just its strip and the message, centred in the space below the strip.
    if (l.content == Layout::Content::missing || !db) {
        const QRectF body(0, Layout::stripHeight, l.size.width, std::max(0.0, l.size.height - Layout::stripHeight));
        glyph(p, QRectF(body.center().x() - 20, body.center().y() - 36, 40, 40),
               QStringLiteral("externaldrive.badge.questionmark"), c.text3, 28);
        text(p, QRectF(body.left(), body.center().y() + 8, body.width(), 24), UIText::l(QStringLiteral("データが見つかりません")),
             font(15, QFont::DemiBold), c.text2, Qt::AlignCenter);
    } else {
        // Header: name, view kind, view menu.
        const QRectF name = q(l.nameBox);
        const bool noName = db->name.isEmpty();
        // An empty record id stands for the database's name, so this asks whether the name is open
        // in the editor.
        if (!state.edits(QString()))
            text(p, name, noName ? UIText::l(QStringLiteral("DBの名前")) : db->name, font(17, QFont::DemiBold),
                 noName ? c.text3 : (l.locked ? c.text2 : c.text));
        const QRectF picker = q(l.viewPicker);
        p.setPen(QPen(c.line, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(picker.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        const bool lanesView = l.content == Layout::Content::lanes;
        // The picker is split exactly in half, table on the left and lanes on the right; the inset
        // of 2 keeps the highlight clear of the outline.
        const QRectF chosen = lanesView ? picker.adjusted(picker.width() / 2, 0, 0, 0) : picker.adjusted(0, 0, -picker.width() / 2, 0);
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(c.text, 0.08));
        p.drawRoundedRect(chosen.adjusted(2, 2, -2, -2), 5, 5);
        text(p, picker.adjusted(0, 0, -picker.width() / 2, 0), UIText::l(QStringLiteral("表")), font(12), c.text, Qt::AlignCenter);
        text(p, picker.adjusted(picker.width() / 2, 0, 0, 0), UIText::l(QStringLiteral("スイムレーン")), font(12), c.text,
             Qt::AlignCenter);
        glyph(p, q(l.viewMenu), QStringLiteral("ellipsis"), c.text2, 13);
        p.fillRect(QRectF(0, l.header.maxY(), l.size.width, 1), c.line);

        // Controls.
        if (l.content == Layout::Content::table) {
            const QRectF search = q(l.searchBox);
            glyph(p, QRectF(Layout::inset, search.top(), 14, search.height()), QStringLiteral("magnifyingglass"), c.text3, 12);
            text(p, search, state.filter.isEmpty() ? UIText::l(QStringLiteral("項目を検索")) : state.filter, font(12),
                 state.filter.isEmpty() ? c.text3 : c.text);
        } else {
            // Looks the grouping field up again instead of trusting the stored id: a field that is
            // gone or is not a select reads as none.
            const auto picked = [&](const QString& key) {
                const QString id = key == u"row_field" ? l.rowField : l.columnField;
                const DatabaseField* field = db->field(id);
                return field && field->kind == DatabaseField::Kind::select ? field->name : UIText::l(QStringLiteral("なし"));
            };
            grouping(p, q(l.groupRowsBox), UIText::l(QStringLiteral("行")), picked(QStringLiteral("row_field")), l.locked, c);
            grouping(p, q(l.groupColumnsBox), UIText::l(QStringLiteral("列")), picked(QStringLiteral("column_field")), l.locked, c);
        }
        button(p, l.fieldsButton, QStringLiteral("slider.horizontal.3"), UIText::l(QStringLiteral("属性")), c.text);
        // Only the add button dims on a locked card. The fields button keeps its colour because
        // DatabaseCards::press still toggles it then.
        button(p, l.addButton, QStringLiteral("plus"), UIText::l(QStringLiteral("追加")), l.locked ? c.text3 : c.text);

        if (state.error) {
            const QRectF banner = q(l.banner).adjusted(10, 0, -10, 0);
            glyph(p, QRectF(banner.left(), banner.top(), 14, banner.height()), QStringLiteral("exclamationmark.circle"),
                   c.waiting, 11);
            // Leaves 20 points on the left for the symbol and 30 on the right for the closing
            // cross, so a long message is elided before it reaches the cross.
            text(p, banner.adjusted(20, 0, -30, 0), *state.error, font(11), c.waiting);
            glyph(p, q(l.closeError), QStringLiteral("xmark"), c.waiting, 11);
        }

        // The scroll area, its content moved by the offset.
        const QRectF area = q(l.scrollArea);
        p.save();
        // Intersecting keeps the rounded card clip in force; replacing it would let rows show at
        // the card's corners.
        p.setClipRect(area, Qt::IntersectClip);
        // The reverse of DatabaseCardLayout::toContent, so what is painted and what is hit agree:
        // with an offset of 40, content at y 100 appears 60 below the top of the area.
        p.translate(area.left() - l.scroll.x, area.top() - l.scroll.y);
        if (l.locked)
            p.setOpacity(0.6);
        if (l.content == Layout::Content::table)
            table(p, l, *db, state, c);
        else
            lanes(p, l, *db, state, c);
        // Takes back the clip, the shift and the opacity together, before the bars and the footer
        // are drawn in card points.
        p.restore();
        indicators(p, l, c);

        // Footer.
        const QRectF footer = q(l.footer).adjusted(Layout::inset, 0, -Layout::inset, 0);
        const QFont small = font(10);
        // The 2 spare points keep the count from being elided by rounding when its box would
        // otherwise be exactly as wide as the text.
        const double countWidth = QFontMetricsF(small).horizontalAdvance(l.footerCount) + 2;
        text(p, QRectF(footer.left(), footer.top(), countWidth, footer.height()), l.footerCount, small, c.text3);
        if (l.locked) {
            const double x = footer.left() + countWidth + 6;
            glyph(p, QRectF(x, footer.top(), 12, footer.height()), QStringLiteral("lock"), c.text3, 10);
            text(p, QRectF(x + 14, footer.top(), 60, footer.height()), UIText::l(QStringLiteral("固定中")), small, c.text3);
        }
        text(p, QRectF(footer.left() + footer.width() / 2, footer.top(), footer.width() / 2, footer.height()), l.footerHint,
             small, c.text3, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The outline comes last and unclipped, so its smoothed edge isn't cut and nothing covers it.
    // The restore below brings back the caller's own clip.
    p.setClipping(false);
    p.setPen(QPen(c.cardLine, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(rounded(QRectF(0.5, 0.5, l.size.width - 1, l.size.height - 1), 10));
    p.restore();
}

} // namespace DatabaseCardPainter

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/structured/DatabaseCardLayout.h"

#include "domain/board/Board.h"
#include "domain/board/BoardNode.h"
#include "services/localization/UIText.h"
#include "ui/design/Theme.h"

#include <QtCore/QHash>
#include <QtGui/QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

using Layout = DatabaseCardLayout;

// hit places the handle and the title 12 below the card's top with a height of 20, so they end at
// 32 and 16 remain before the first field.
constexpr double laneCardTop = 48; // padding, the handle row and the spacing under it
// In hit a field's value box starts 17 down and is 22 high, ending at 39; the last 8 are the
// spacing.
constexpr double laneFieldHeight = 47; // name, value and the spacing after them
constexpr double laneAddHeight = 30;
constexpr double laneCellPadding = 8;
constexpr double laneHintHeight = 38;
constexpr double laneHeaderHeight = 40;

QString stringProp(const BoardNode& node, QStringView key)
{
    return node.stringProp(key).value_or(QString());
}

// The shown value of every select option, by field, so that a filter pass reads each value once.
QList<const QHash<QString, QString>*> optionNames(const BoardDatabase& database, QList<QHash<QString, QString>>& store)
{
    // The result points into store, so store is sized before a pointer is taken and must outlive
    // the result. Fields that are not selects keep a null pointer, which tells the caller to
    // compare the raw value. Of options with the same id, the first one counts.
    store.resize(database.fields.size());
    QList<const QHash<QString, QString>*> out(database.fields.size(), nullptr);
    for (qsizetype i = 0; i < database.fields.size(); ++i) {
        const DatabaseField& field = database.fields[i];
        if (field.kind != DatabaseField::Kind::select)
            continue;
        for (const DatabaseOption& option : field.options)
            if (!store[i].contains(option.id))
                store[i].insert(option.id, option.name);
        out[i] = &store[i];
    }
    return out;
}

// With two shown fields a card is 48 + 2 × 47 = 142 high.
double laneCardHeight(qsizetype shownFields) { return laneCardTop + double(shownFields) * laneFieldHeight; }

// Both comparisons are strict, so a cell that merely touches the view's edge is not in view.
bool intersects(double top, double height, double viewTop, double viewHeight)
{
    return top < viewTop + viewHeight && top + height > viewTop;
}

} // namespace

// One pinned card locks the database for all the cards that show it, so the whole board is
// searched. The parameter hides the function of the same name, hence the wexly:: qualifier. A card
// without a database id equals no id and is passed over.
bool databaseLocked(const Board& board, const QUuid& databaseID)
{
    for (const BoardNode& node : board.nodes)
        if (node.kind == NodeKind::database && databaseID == wexly::databaseID(node.props) && board.isPinned(node.id))
            return true;
    return false;
}

// Returns indices into database.records in their stored order, not copies, so the result is good
// only until the records change. An empty filter keeps every record.
QList<qsizetype> filteredRecords(const BoardDatabase& database, const QString& filter)
{
    QList<qsizetype> out;
    out.reserve(database.records.size());
    if (filter.isEmpty()) {
        for (qsizetype i = 0; i < database.records.size(); ++i)
            out.append(i);
        return out;
    }
    QList<QHash<QString, QString>> store;
    const QList<const QHash<QString, QString>*> names = optionNames(database, store);
    for (qsizetype i = 0; i < database.records.size(); ++i) {
        const DatabaseRecord& record = database.records[i];
        // The filter is a case-insensitive substring test on the title first and then on the
        // values, stopping at the first match.
        bool match = record.title.contains(filter, Qt::CaseInsensitive);
        for (qsizetype f = 0; !match && f < database.fields.size(); ++f) {
            const auto value = record.values.constFind(database.fields[f].id);
            if (value == record.values.cend() || value->isEmpty())
                continue;
            // A select stores its option's id, so the option's name is what gets searched. A value
            // that names no option does not match, even if the id itself contains the filter.
            if (names[f]) {
                const auto name = names[f]->constFind(*value);
                match = name != names[f]->cend() && name->contains(filter, Qt::CaseInsensitive);
            } else {
                match = value->contains(filter, Qt::CaseInsensitive);
            }
        }
        if (match)
            out.append(i);
    }
    return out;
}

namespace {

// A symbol button of the controls row: its glyph, then its label whole in the language in force.
double controlButtonWidth(const char* label)
{
    // 18 is where the button's label starts and 2 is slack on the right. A label 41.3 wide gives
    // 61.3, rounded up to 62; one 30 wide gives 50 and is raised to the minimum of 56.
    const double text = QFontMetricsF(Theme::font(12)).horizontalAdvance(UIText::l(QString::fromUtf8(label)));
    return std::max(56.0, std::ceil(18 + text + 2));
}

} // namespace

// Used both by make and by the code that places the real widgets, so the two agree. The buttons
// are laid from the right edge leftwards, since their widths depend on the translated labels: with
// both 56 wide, fields starts 68 left of add. Boxes that don't belong to the view kind keep their
// default value.
DatabaseCardLayout::ControlsRow DatabaseCardLayout::controlsRow(double width, bool lanes)
{
    const double w = std::max(0.0, width);
    const double y = stripHeight + headerHeight + 1; // under the header and its divider
    ControlsRow row;
    row.controls = Rect(0, y, w, controlsHeight);
    const double addWidth = controlButtonWidth("追加");
    const double fieldsWidth = controlButtonWidth("属性");
    row.add = Rect(w - inset - addWidth, y + 8, addWidth, 24);
    row.fields = Rect(row.add.origin.x - 12 - fieldsWidth, y + 8, fieldsWidth, 24);
    if (lanes) {
        row.rows = Rect(inset, y + 6, groupingWidth, 28);
        row.columns = Rect(inset + groupingWidth + 12, y + 6, groupingWidth, 28);
    } else {
        row.search = Rect(inset + 12 + 12, y + 8, 180, 24);
    }
    return row;
}

// Computes the geometry in one pass from the top down, with y as the running edge. The strip,
// header, controls, banner and footer are in card coordinates; rows, cells and lane cards are in
// content coordinates, which hit converts with the scroll offset.
DatabaseCardLayout DatabaseCardLayout::make(const Board& board, const BoardNode& node, const DatabaseCardState& state,
                                            Size size, std::optional<bool> locked)
{
    Layout l;
    l.size = Size{std::max(0.0, size.width), std::max(0.0, size.height)};
    const double w = l.size.width;
    l.strip = Rect(0, 0, w, stripHeight);
    const std::optional<QUuid> id = databaseID(node.props);
    const BoardDatabase* database = id ? board.database(*id) : nullptr;
    // A card without its database gets just its size, its strip and the missing mark; the other
    // boxes stay at their defaults, and hit returns before it reads them.
    if (!database) {
        l.content = Content::missing;
        return l;
    }
    // A caller that already knows the lock passes it in and saves the search through the board's
    // nodes.
    l.locked = locked ? *locked : databaseLocked(board, *id);
    l.content = databaseView(node.props) == u"lanes" ? Content::lanes : Content::table;
    l.databaseName = database->name;
    l.recordCount = database->records.size();
    l.fieldCount = database->fields.size();
    l.footerCount = UIText::l(QStringLiteral("%lld 項目"), {qint64(l.recordCount)});
    l.footerHint = l.content == Content::lanes ? UIText::l(QStringLiteral("カードを移動して分類を変更"))
                                               : UIText::l(QStringLiteral("セルを編集 · Returnで確定"));

    double y = stripHeight;
    l.header = Rect(0, y, w, headerHeight);
    // The name ends 212 + inset before the right edge and the picker starts 196 + inset before it,
    // which leaves a gap of 16 between them.
    l.nameBox = Rect(inset, y, std::max(0.0, w - 2 * inset - 160 - 24 - 24 - 4), headerHeight - 12);
    l.viewMenu = Rect(w - inset - 24, y + 6, 24, 24);
    l.viewPicker = Rect(l.viewMenu.origin.x - 12 - 160, y + 4, 160, 28);
    y += headerHeight + 1; // and the divider
    const ControlsRow row = controlsRow(w, l.content == Content::lanes);
    l.controls = row.controls;
    l.addButton = row.add;
    l.fieldsButton = row.fields;
    l.searchBox = row.search;
    l.groupRowsBox = row.rows;
    l.groupColumnsBox = row.columns;
    y += controlsHeight;
    // The banner goes below the controls row and takes its height from the scroll area, so an
    // error appearing does not move the controls.
    if (state.error) {
        l.banner = Rect(0, y, w, bannerHeight);
        l.closeError = Rect(w - 10 - 20, y + 8, 20, 20);
        y += bannerHeight;
    }
    // On a card too short for its parts the footer follows directly after them instead of covering
    // them, and the scroll area's height becomes 0.
    const double footerTop = std::max(y, l.size.height - footerHeight);
    l.scrollArea = Rect(0, y, w, std::max(0.0, footerTop - y));
    l.footer = Rect(0, footerTop, w, footerHeight);

    const double viewHeight = l.scrollArea.height();
    const double viewWidth = l.scrollArea.width();
    if (l.content == Content::table) {
        l.shown = filteredRecords(*database, state.filter);
        const double tableWidth = std::max(w, titleWidth + valueWidth * double(l.fieldCount) + removeWidth + 2 * inset);
        l.showsNoMatch = !state.filter.isEmpty() && l.shown.isEmpty();
        l.addRowY = tableHeaderHeight + rowHeight * double(l.shown.size());
        // The note that nothing matches takes one more row, as high as the add row.
        const double height = l.addRowY + addRowHeight + (l.showsNoMatch ? addRowHeight : 0);
        l.contentSize = Size{tableWidth, height};
        // The stored offset may be larger than the content now allows, for example after a filter
        // shortened the table. The inner max keeps the upper bound from falling below 0, which
        // std::clamp requires.
        l.scroll = Point{std::clamp(state.scroll.x, 0.0, std::max(0.0, tableWidth - viewWidth)),
                         std::clamp(state.scroll.y, 0.0, std::max(0.0, height - viewHeight))};
        // Only the rows in view; every row counts its minimum height.
        const double top = l.scroll.y - tableHeaderHeight;
        // top is negative while the header is in view, hence the max with 0. If top is 2.5 rows
        // and the view 4 rows high, first is 2 and last is 7 + 1 = 8, so rows 2 to 7 are made if
        // there are that many.
        const qsizetype first = std::max<qsizetype>(0, qsizetype(std::floor(top / rowHeight)));
        const qsizetype last = std::min<qsizetype>(l.shown.size(), qsizetype(std::ceil((top + viewHeight) / rowHeight)) + 1);
        for (qsizetype i = first; i < last; ++i)
            l.rows.append(Row{l.shown[i], tableHeaderHeight + rowHeight * double(i)});
        return l;
    }

    l.rowField = stringProp(node, u"row_field");
    l.columnField = stringProp(node, u"column_field");
    l.showsLaneHint = l.rowField.isEmpty() && l.columnField.isEmpty();
    // An axis without a field is asked for with nullopt. The records are then put at index 0 of
    // that axis, so groups has to return at least one group in that case.
    l.rowGroups = database->groups(l.rowField.isEmpty() ? std::nullopt : std::optional<QString>(l.rowField));
    l.columnGroups = database->groups(l.columnField.isEmpty() ? std::nullopt : std::optional<QString>(l.columnField));
    // Group ids by position; a value naming no option lands in no cell, as in the lanes' rule.
    QHash<QString, qsizetype> rowOf, columnOf;
    // Runs backwards because insert overwrites: if two groups share an id, the first one is
    // written last and wins.
    for (qsizetype i = l.rowGroups.size() - 1; i >= 0; --i)
        rowOf.insert(l.rowGroups[i].id, i);
    for (qsizetype i = l.columnGroups.size() - 1; i >= 0; --i)
        columnOf.insert(l.columnGroups[i].id, i);
    const qsizetype rows = l.rowGroups.size();
    const qsizetype columns = l.columnGroups.size();
    // The grid is kept row by row: with 3 columns, row 1 and column 2 are bucket 5.
    QList<QList<qsizetype>> buckets(rows * columns);
    for (qsizetype i = 0; i < database->records.size(); ++i) {
        const DatabaseRecord& record = database->records[i];
        qsizetype r = 0, c = 0;
        if (!l.rowField.isEmpty()) {
            // A record without the field reads as an empty string and goes to the group with an
            // empty id, if there is one. A record that finds no group is left out of the lanes but
            // still counts in the footer.
            const auto found = rowOf.constFind(record.values.value(l.rowField));
            if (found == rowOf.cend())
                continue;
            r = *found;
        }
        if (!l.columnField.isEmpty()) {
            const auto found = columnOf.constFind(record.values.value(l.columnField));
            if (found == columnOf.cend())
                continue;
            c = *found;
        }
        buckets[r * columns + c].append(i);
    }
    // The grouping fields are not repeated on the cards. hit skips the same fields when it steps
    // through a card, so the two conditions must stay alike.
    qsizetype shownFields = 0;
    for (const DatabaseField& field : database->fields)
        if (field.id != l.rowField && field.id != l.columnField)
            ++shownFields;
    const double cardHeight = laneCardHeight(shownFields);
    double cy = l.showsLaneHint ? laneHintHeight : 0;
    cy += laneHeaderHeight;
    const double contentWidth = inset + laneLabelWidth + double(columns) * (laneGap + laneWidth) + inset;
    const double viewTop = std::max(0.0, state.scroll.y);
    for (qsizetype r = 0; r < rows; ++r) {
        double rowHeightMax = laneMinHeight;
        for (qsizetype c = 0; c < columns; ++c) {
            const double count = double(buckets[r * columns + c].size());
            // The fullest cell sets the height for its whole row. Two cards of 142 need 16 + 2 ×
            // 150 + 30 = 346, unless laneMinHeight is larger.
            rowHeightMax = std::max(rowHeightMax, 2 * laneCellPadding + count * (cardHeight + 8) + laneAddHeight);
        }
        for (qsizetype c = 0; c < columns; ++c) {
            LaneCell cell;
            cell.row = r;
            cell.column = c;
            // The bucket can be moved out because its size was already read in the loop above.
            cell.records = std::move(buckets[r * columns + c]);
            cell.rect = Rect(inset + laneLabelWidth + laneGap + double(c) * (laneWidth + laneGap), cy, laneWidth, rowHeightMax);
            double top = cy + laneCellPadding;
            // Cards are built just for cells in view, while records, rect and the add button are
            // filled in regardless. Count a cell's contents by records, not by cards.
            if (intersects(cy, rowHeightMax, viewTop, viewHeight)) {
                // Cards follow each other at their height plus 8. At a step of 150, a view 400
                // high starting 310 below the first card gives first 2 and last 5 + 1 = 6, so
                // cards 2 to 5.
                const qsizetype first =
                    std::max<qsizetype>(0, qsizetype(std::floor((viewTop - top) / (cardHeight + 8))));
                const qsizetype last = std::min<qsizetype>(
                    cell.records.size(), qsizetype(std::ceil((viewTop + viewHeight - top) / (cardHeight + 8))) + 1);
                for (qsizetype k = first; k < last; ++k)
                    cell.cards.append(LaneCard{cell.records[k], Rect(cell.rect.origin.x + laneCellPadding,
                                                                     top + double(k) * (cardHeight + 8),
                                                                     laneWidth - 2 * laneCellPadding, cardHeight)});
            }
            // Placed after the full number of records, not after the cards built, so it stays put
            // while scrolling. It is 22 high; the other 8 of laneAddHeight are spacing.
            cell.addButton = Rect(cell.rect.origin.x + laneCellPadding,
                                  top + double(cell.records.size()) * (cardHeight + 8), laneWidth - 2 * laneCellPadding,
                                  laneAddHeight - 8);
            l.cells.append(std::move(cell));
        }
        cy += rowHeightMax + laneGap;
    }
    // cy is past the last row and its gap by now, so the content's height includes that gap.
    l.contentSize = Size{std::max(w, contentWidth), cy};
    l.scroll = Point{std::clamp(state.scroll.x, 0.0, std::max(0.0, l.contentSize.width - viewWidth)),
                     std::clamp(state.scroll.y, 0.0, std::max(0.0, l.contentSize.height - viewHeight))};
    return l;
}

// The same limits that make clamps the offset to.
Point DatabaseCardLayout::maxScroll() const
{
    return {std::max(0.0, contentSize.width - scrollArea.width()), std::max(0.0, contentSize.height - scrollArea.height())};
}

// Finds what lies under a point given in card coordinates, and returns its box in card coordinates
// too. The database must be the one the layout was made from, unchanged since, because rows and
// cards refer to records by index.
DatabaseCardLayout::Hit DatabaseCardLayout::hit(Point p, const BoardDatabase* database) const
{
    using K = Hit::Kind;
    // Boxes that don't apply, such as the close button without an error, have no size and are
    // refused before contains is asked.
    auto in = [p](const Rect& r) { return r.width() > 0 && r.height() > 0 && r.contains(p); };
    if (p.x < 0 || p.y < 0 || p.x > size.width || p.y > size.height)
        return {};
    // Tested before the missing case, so the strip of a card without a database can still be hit.
    if (in(strip))
        return Hit{K::strip, {}, {}, -1, -1, strip};
    if (content == Content::missing || !database)
        return Hit{K::background, {}, {}, -1, -1, Rect(0, 0, size.width, size.height)};
    const struct {
        const Rect& rect;
        K kind;
    } fixed[] = {
        {nameBox, K::name},           {viewMenu, K::viewMenu},       {searchBox, K::search},
        {groupRowsBox, K::groupRows}, {groupColumnsBox, K::groupColumns}, {fieldsButton, K::fields},
        {addButton, K::add},          {closeError, K::closeError},
    };
    for (const auto& f : fixed)
        if (in(f.rect))
            return Hit{f.kind, {}, {}, -1, -1, f.rect};
    // The picker is one box with two halves: at its width of 160, an offset below 80 means the
    // table, and 80 or more the lanes.
    if (in(viewPicker)) {
        const bool lanes = p.x >= viewPicker.origin.x + viewPicker.width() / 2;
        return Hit{lanes ? K::viewLanes : K::viewTable, {}, {}, -1, -1, viewPicker};
    }
    if (!in(scrollArea))
        return Hit{K::background, {}, {}, -1, -1, Rect(0, 0, size.width, size.height)};
    // From here on the comparisons use content coordinates; toCard is the way back for the boxes
    // returned.
    const Point c = toContent(p);
    auto toCard = [this](Rect r) { return Rect(r.origin.x + scrollArea.origin.x - scroll.x, r.origin.y + scrollArea.origin.y - scroll.y, r.width(), r.height()); };
    if (content == Content::table) {
        for (const Row& row : rows) {
            if (c.y < row.y || c.y >= row.y + rowHeight)
                continue;
            const DatabaseRecord& record = database->records[row.record];
            double x = inset;
            // The column is hit over its full width, but the box returned is 12 narrower, which
            // leaves the gap to the next column free. The value columns do the same.
            if (c.x >= x && c.x < x + titleWidth)
                return Hit{K::title, record.id, {}, -1, -1, toCard(Rect(x, row.y, titleWidth - 12, rowHeight))};
            x += titleWidth;
            for (const DatabaseField& field : database->fields) {
                if (c.x >= x && c.x < x + valueWidth)
                    return Hit{K::value, record.id, field.id, -1, -1, toCard(Rect(x, row.y, valueWidth - 12, rowHeight))};
                x += valueWidth;
            }
            if (c.x >= x && c.x < x + removeWidth)
                return Hit{K::remove, record.id, {}, -1, -1, toCard(Rect(x, row.y, removeWidth, rowHeight))};
            // The point is in this row but past its columns, so the search ends here with the
            // row's box.
            return Hit{K::background, {}, {}, -1, -1, toCard(Rect(0, row.y, contentSize.width, rowHeight))};
        }
        if (c.y >= addRowY && c.y < addRowY + addRowHeight)
            return Hit{K::addRecord, {}, {}, -1, -1, toCard(Rect(0, addRowY, contentSize.width, addRowHeight))};
        return Hit{K::background, {}, {}, -1, -1, scrollArea};
    }
    for (const LaneCell& cell : cells) {
        if (!cell.rect.contains(c))
            continue;
        for (const LaneCard& card : cell.cards) {
            if (!card.rect.contains(c))
                continue;
            const DatabaseRecord& record = database->records[card.record];
            const Rect handle(card.rect.origin.x + 12, card.rect.origin.y + 12, 16, 20);
            if (handle.contains(c))
                return Hit{K::laneHandle, record.id, {}, cell.row, cell.column, toCard(handle)};
            // Starts at 12 + 16 + 6 = 34 and is 46 narrower than the card, so it ends 12 before
            // the card's right edge.
            const Rect title(handle.maxX() + 6, card.rect.origin.y + 12, card.rect.width() - 24 - 22, 20);
            if (title.contains(c))
                return Hit{K::title, record.id, {}, cell.row, cell.column, toCard(title)};
            double fy = card.rect.origin.y + laneCardTop;
            for (const DatabaseField& field : database->fields) {
                if (field.id == rowField || field.id == columnField)
                    continue;
                // For the second shown field the box runs from 48 + 47 + 17 = 112 to 134 below the
                // card's top.
                const Rect value(card.rect.origin.x + 12, fy + 17, card.rect.width() - 24, 22);
                if (value.contains(c))
                    return Hit{K::value, record.id, field.id, cell.row, cell.column, toCard(value)};
                fy += laneFieldHeight;
            }
            // The record's id and its cell are returned even for the card's empty parts, so the
            // caller can still tell which card was hit.
            return Hit{K::background, record.id, {}, cell.row, cell.column, toCard(card.rect)};
        }
        if (cell.addButton.contains(c))
            return Hit{K::laneAdd, {}, {}, cell.row, cell.column, toCard(cell.addButton)};
        // Empty space in a cell still carries its row and column, which tells the caller which
        // lane the point is in.
        return Hit{K::background, {}, {}, cell.row, cell.column, toCard(cell.rect)};
    }
    return Hit{K::background, {}, {}, -1, -1, scrollArea};
}

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where everything of a database card lies, in board points from the card's top-left corner:
// the strip, header, controls, banner, scroll area and footer, the table's shown records or
// the lanes' groups and cells, and what a point over the card hits. Built from the board, the
// node and the card's own state; only the rows in view are placed.

#include "domain/core/Geometry.h"
#include "domain/database/BoardDatabase.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

struct Board;
struct BoardNode;

// What a card keeps of its own between paints; dropped with the node.
struct DatabaseCardState {
    QString filter;
    Point scroll; // the scroll area's offset, never negative
    std::optional<QString> error;
    bool configuring = false;
    std::optional<QString> pendingDelete; // record id waiting for the confirmation
    QString newFieldName;                 // the schema editor's new field
    DatabaseField::Kind newFieldKind = DatabaseField::Kind::text;
    // The cell under the open text editor, which shows its text instead of the card: the
    // name (no record), a record's title (no field) or one of its values.
    struct EditedCell {
        QString record;
        QString field;
        friend bool operator==(const EditedCell&, const EditedCell&) = default;
    };
    std::optional<EditedCell> editing;
    bool edits(const QString& record, const QString& field = {}) const
    {
        return editing && editing->record == record && editing->field == field;
    }
    friend bool operator==(const DatabaseCardState&, const DatabaseCardState&) = default;
};

// Whether any node showing the database is pinned, directly or through its frames.
bool databaseLocked(const Board& board, const QUuid& databaseID);

// The records a filter lets through, in stored order: every record for an empty filter, else
// those whose title or a shown value contains the filter, ignoring case.
QList<qsizetype> filteredRecords(const BoardDatabase& database, const QString& filter);

struct DatabaseCardLayout {
    enum class Content { missing, table, lanes };

    struct Hit {
        enum class Kind {
            none,
            strip,
            name,
            viewTable,
            viewLanes,
            viewMenu,
            search,
            groupRows,
            groupColumns,
            fields,
            add,
            closeError,
            title,
            value,
            remove,
            addRecord,
            laneHandle,
            laneAdd,
            background,
        };
        Kind kind = Kind::none;
        QString record; // title, value, remove, laneHandle
        QString field;  // value
        qsizetype row = -1, column = -1; // laneAdd: the groups
        Rect rect;      // the hit area, in card points
        friend bool operator==(const Hit&, const Hit&) = default;
    };

    struct Row {
        qsizetype record = -1; // index into the database's records
        double y = 0;          // top, in scroll-content points
    };

    struct LaneCard {
        qsizetype record = -1;
        Rect rect; // in scroll-content points
    };

    struct LaneCell {
        qsizetype row = 0, column = 0;
        QList<qsizetype> records;
        Rect rect;              // in scroll-content points
        QList<LaneCard> cards;  // placed while in view
        Rect addButton;
    };

    Content content = Content::missing;
    bool locked = false;
    Size size; // the card
    QString databaseName;
    qsizetype recordCount = 0;
    qsizetype fieldCount = 0;
    QString footerCount;
    QString footerHint;

    Rect strip, header, controls, banner, scrollArea, footer;
    Rect nameBox, viewPicker, viewMenu, searchBox, groupRowsBox, groupColumnsBox, fieldsButton, addButton, closeError;

    // The scroll area's content, and the offset clamped into it.
    Size contentSize;
    Point scroll;

    // Table: every shown record, and the rows placed in view.
    QList<qsizetype> shown;
    QList<Row> rows;
    double addRowY = 0;
    bool showsNoMatch = false;

    // Lanes.
    QList<DatabaseOption> rowGroups, columnGroups;
    QString rowField, columnField;
    bool showsLaneHint = false;
    QList<LaneCell> cells; // row-major

    static constexpr double stripHeight = 28;
    static constexpr double headerHeight = 48;
    static constexpr double controlsHeight = 40;
    static constexpr double bannerHeight = 36;
    static constexpr double footerHeight = 28;
    static constexpr double inset = 14;
    static constexpr double titleWidth = 240;
    static constexpr double valueWidth = 180;
    static constexpr double removeWidth = 30;
    static constexpr double tableHeaderHeight = 32;
    static constexpr double rowHeight = 40;
    static constexpr double addRowHeight = 44;
    static constexpr double laneLabelWidth = 100;
    static constexpr double laneWidth = 220;
    static constexpr double laneMinHeight = 92;
    static constexpr double laneGap = 12;

    static constexpr double groupingWidth = 190;

    // The controls row of a card of that width: it depends on nothing else.
    struct ControlsRow {
        Rect controls, add, fields, search, rows, columns;
    };
    static ControlsRow controlsRow(double width, bool lanes);

    static DatabaseCardLayout make(const Board& board, const BoardNode& node, const DatabaseCardState& state, Size size,
                                   std::optional<bool> locked = std::nullopt);

    // The card point in the scroll area's content coordinates.
    Point toContent(Point card) const { return {card.x - scrollArea.origin.x + scroll.x, card.y - scrollArea.origin.y + scroll.y}; }
    // What lies under a card point.
    Hit hit(Point card, const BoardDatabase* database) const;
    // The largest offset the content allows.
    Point maxScroll() const;
};

} // namespace wexly

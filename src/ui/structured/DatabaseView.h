// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The database card's actions: the one edit path for database content with its error banner,
// adding and deleting records, the commits of its text cells (each refusing a value that
// moved since editing began), the grouping pickers, the view kind and the view menu, and
// lane drops. The card's state lives in DatabaseCardState, kept by the host.

#include "domain/database/DatabaseEdit.h"
#include "ui/structured/DatabaseCardLayout.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QUuid>

namespace wexly {

class BoardModel;
struct BoardCommand;
struct BoardNode;

class DatabaseView {
public:
    DatabaseView(BoardModel& board, const QUuid& nodeID, DatabaseCardState& state);

    const BoardNode* node() const;
    const BoardDatabase* database() const;
    bool locked() const;
    DatabaseCardState& state() { return m_state; }

    // One database command with the summary; the banner takes the refusal or is cleared.
    bool change(const QList<DatabaseEdit>& edits, const QString& summary);
    // A record with a fresh id, an empty title and the non-empty values; clears the filter.
    void add(const QHash<QString, QString>& values = {});
    void askDelete(const QString& recordID);
    void confirmDelete();
    void cancelDelete();

    // Commits of the text cells: (draft, original) → applied.
    bool commitName(const QString& draft, const QString& original);
    bool commitTitle(const QString& recordID, const QString& draft, const QString& original);
    bool commitValue(const QString& recordID, const QString& fieldID, const QString& draft, const QString& original);
    bool commitFieldName(const QString& fieldID, const QString& draft, const QString& original);
    bool commitOptionName(const QString& fieldID, const QString& optionID, const QString& draft,
                          const QString& original);
    // A select cell's choice: no stale check, the empty value removes it.
    void choose(const QString& recordID, const QString& fieldID, const QString& value);

    // The schema editor.
    void addOption(const QString& fieldID, qsizetype shownCount);
    bool canAddField() const;
    void addField();

    // The grouping pickers: "なし" then the select fields, as (label, value).
    static QList<QPair<QString, QString>> groupingOptions(const BoardDatabase& database);
    void chooseGrouping(const QString& key, const QString& value);

    // The header and the view menu.
    void switchView(const QString& view);
    void placeAnotherView();
    void makeCopy();
    void removeView();

    // Lanes: the text a card's handle carries, the values a cell gives, and a drop on a cell.
    static QString dragPayload(const QUuid& databaseID, const QString& recordID);
    static QHash<QString, QString> cellValues(const QString& rowField, const QString& rowGroup,
                                             const QString& columnField, const QString& columnGroup);
    bool drop(const QStringList& items, const QHash<QString, QString>& values);

private:
    bool act(const QList<BoardCommand>& commands, const QString& summary);
    bool refuse(const QString& message);

    BoardModel& m_board;
    QUuid m_nodeID;
    DatabaseCardState& m_state;
};

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/structured/DatabaseView.h"

#include "domain/board/BoardCommand.h"
#include "domain/core/Uuid.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelDatabases.h"
#include "models/board/BoardModelRestructure.h"
#include "services/localization/UIText.h"

namespace wexly {

namespace {

// Turns the card's gestures into edits of the database or updates of the board node that shows it.
// Node and database are looked up again on each call, so a deleted node or a missing database ends
// in a refusal or in nothing happening. Content edits go through change() and node edits mostly
// through act(); both put a refusal into the shared card state's error and clear it on success.
// Text commits first compare the stored value with the one the edit began from, and drops first
// check that the payload names this database.
const QString editSummary = QStringLiteral("DBを編集");
constexpr QStringView payloadPrefix = u"tsry-db:";

bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }

} // namespace

// Board and state are kept by reference, so both must outlive this object.
DatabaseView::DatabaseView(BoardModel& board, const QUuid& nodeID, DatabaseCardState& state)
    : m_board(board), m_nodeID(nodeID), m_state(state)
{
}

const BoardNode* DatabaseView::node() const { return m_board.board().node(m_nodeID); }

const BoardDatabase* DatabaseView::database() const
{
    const BoardNode* n = node();
    const std::optional<QUuid> id = n ? databaseID(n->props) : std::nullopt;
    return id ? m_board.board().database(*id) : nullptr;
}

// A node without a database id counts as not locked.
bool DatabaseView::locked() const
{
    const BoardNode* n = node();
    const std::optional<QUuid> id = n ? databaseID(n->props) : std::nullopt;
    return id && databaseLocked(m_board.board(), *id);
}

// Without a database id this returns false and leaves the error as it was. Otherwise the error
// afterwards describes this edit alone, which addField() and drop() rely on when they read it.
bool DatabaseView::change(const QList<DatabaseEdit>& edits, const QString& summary)
{
    const BoardNode* n = node();
    const std::optional<QUuid> id = n ? databaseID(n->props) : std::nullopt;
    if (!id)
        return false;
    const std::optional<BoardError> refusal = editDatabase(m_board, *id, edits, UIText::l(summary));
    if (refusal)
        m_state.error = refusal->message();
    else
        m_state.error.reset();
    return !m_state.error;
}

bool DatabaseView::act(const QList<BoardCommand>& commands, const QString& summary)
{
    const std::optional<BoardError> refusal = m_board.act(commands, UIText::l(summary), false);
    if (refusal)
        m_state.error = refusal->message();
    else
        m_state.error.reset();
    return !refusal;
}

// Returns false so that a commit can return it directly; the text cell takes false as a refusal
// and shows the stored value again. The message is the key of the localized text.
bool DatabaseView::refuse(const QString& message)
{
    m_state.error = UIText::l(message);
    return false;
}

void DatabaseView::add(const QHash<QString, QString>& values)
{
    // Cleared before the edit, so the filter is gone even if the record is then refused.
    m_state.filter.clear();
    DatabaseRecord record;
    record.id = uuidString(newUuid());
    // A lane without a group passes an empty string; leaving it out keeps the field unset in the
    // new record instead of storing an empty value.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (!it.value().isEmpty())
            record.values.insert(it.key(), it.value());
    (void)change({DatabaseEdit::addRecord(std::move(record))}, QStringLiteral("DBに項目を追加"));
}

void DatabaseView::askDelete(const QString& recordID) { m_state.pendingDelete = recordID; }

void DatabaseView::confirmDelete()
{
    if (const std::optional<QString> id = m_state.pendingDelete)
        (void)change({DatabaseEdit::deleteRecord(*id)}, QStringLiteral("DBの項目を削除"));
    // Reset whether or not the deletion was accepted: a refusal shows as the error and the
    // question does not stay open.
    m_state.pendingDelete.reset();
}

void DatabaseView::cancelDelete() { m_state.pendingDelete.reset(); }

bool DatabaseView::commitName(const QString& draft, const QString& original)
{
    const BoardDatabase* db = database();
    // The name must still be what the cell held when editing began, or a newer name would be
    // overwritten. The other commits follow the same pattern with their own value.
    if (!db || db->name != original)
        return refuse(QStringLiteral("名前が変更されています。確認してから再編集してください"));
    return change({DatabaseEdit::rename(draft)}, editSummary);
}

bool DatabaseView::commitTitle(const QString& recordID, const QString& draft, const QString& original)
{
    const BoardDatabase* db = database();
    const DatabaseRecord* record = db ? db->record(recordID) : nullptr;
    if (!record || record->title != original)
        return refuse(QStringLiteral("この項目は更新されています。確認してから再編集してください"));
    // The empty value map leaves the record's fields as they are; commitValue() does the reverse
    // and passes no title.
    return change({DatabaseEdit::updateRecord(recordID, draft, {})}, editSummary);
}

bool DatabaseView::commitValue(const QString& recordID, const QString& fieldID, const QString& draft,
                               const QString& original)
{
    const BoardDatabase* db = database();
    const DatabaseRecord* record = db ? db->record(recordID) : nullptr;
    // A field the record has no value for reads as an empty string, so an edit that began on an
    // empty cell passes this check.
    if (!record || record->values.value(fieldID) != original)
        return refuse(QStringLiteral("この値は更新されています。確認してから再編集してください"));
    return change({DatabaseEdit::updateRecord(recordID, std::nullopt, {{fieldID, draft}})}, editSummary);
}

bool DatabaseView::commitFieldName(const QString& fieldID, const QString& draft, const QString& original)
{
    const BoardDatabase* db = database();
    const DatabaseField* field = db ? db->field(fieldID) : nullptr;
    if (!field || field->name != original)
        return refuse(QStringLiteral("属性名は更新されています"));
    return change({DatabaseEdit::renameField(fieldID, draft)}, editSummary);
}

bool DatabaseView::commitOptionName(const QString& fieldID, const QString& optionID, const QString& draft,
                                    const QString& original)
{
    const BoardDatabase* db = database();
    const DatabaseField* field = db ? db->field(fieldID) : nullptr;
    // Stays null when the field is gone or has no such option, and both cases end in the same
    // refusal.
    const DatabaseOption* option = nullptr;
    if (field)
        for (const DatabaseOption& o : field->options)
            if (o.id == optionID) {
                option = &o;
                break;
            }
    if (!option || option->name != original)
        return refuse(QStringLiteral("選択肢は更新されています"));
    return change({DatabaseEdit::renameOption(fieldID, optionID, draft)}, editSummary);
}

void DatabaseView::choose(const QString& recordID, const QString& fieldID, const QString& value)
{
    (void)change({DatabaseEdit::updateRecord(recordID, std::nullopt, {{fieldID, value}})}, editSummary);
}

void DatabaseView::addOption(const QString& fieldID, qsizetype shownCount)
{
    DatabaseOption option;
    option.id = uuidString(newUuid());
    // Numbered after the options on display: with 2 shown, the new one is called "選択肢 3".
    option.name = UIText::l(QStringLiteral("選択肢 %lld"), {qint64(shownCount + 1)});
    (void)change({DatabaseEdit::addOption(fieldID, std::move(option))}, editSummary);
}

bool DatabaseView::canAddField() const { return !isBlank(m_state.newFieldName); }

void DatabaseView::addField()
{
    const QString name = m_state.newFieldName.trimmed();
    DatabaseField field;
    field.id = uuidString(newUuid());
    field.name = name;
    field.kind = m_state.newFieldKind;
    (void)change({DatabaseEdit::addField(std::move(field))}, editSummary);
    // After a refusal the typed name stays in the state, so the user can correct it and try again.
    if (!m_state.error)
        m_state.newFieldName.clear();
}

QList<QPair<QString, QString>> DatabaseView::groupingOptions(const BoardDatabase& database)
{
    // The empty value of the first entry stands for no grouping, and chooseGrouping() takes it as
    // such.
    QList<QPair<QString, QString>> out{{UIText::l(QStringLiteral("なし")), QString()}};
    for (const DatabaseField& field : database.fields)
        if (field.kind == DatabaseField::Kind::select)
            out.append({field.name, field.id});
    return out;
}

void DatabaseView::chooseGrouping(const QString& key, const QString& value)
{
    const BoardNode* n = node();
    if (!n)
        return;
    JSONObject props{{key, value}};
    // One field cannot group rows and columns at once. If rows are grouped by A and A is picked
    // for the columns, the same update sets column_field to A and empties row_field, so no state
    // with both is stored in between.
    const QString other = key == u"row_field" ? QStringLiteral("column_field") : QStringLiteral("row_field");
    if (!value.isEmpty() && n->stringProp(other) == value)
        props.insert(other, QString());
    (void)act({BoardCommand::update(m_nodeID, std::move(props))}, QStringLiteral("DBの分類を変更"));
}

void DatabaseView::switchView(const QString& view)
{
    (void)act({BoardCommand::update(m_nodeID, JSONObject{{QStringLiteral("view"), view}})},
              QStringLiteral("DBの表示を切り替える"));
}

// The new view shows the same database, as its id is passed on. It goes 32 to the right at the
// same top: a frame from x 100 to 400 puts it at x 432.
void DatabaseView::placeAnotherView()
{
    const BoardNode* n = node();
    const BoardDatabase* db = database();
    if (!n || !db)
        return;
    (void)addDatabase(m_board, Point{n->frame.maxX() + 32, n->frame.minY()}, db->id);
}

void DatabaseView::makeCopy()
{
    if (!node())
        return;
    // duplicateSelection() works on the board's selection, so this node has to become the
    // selection first.
    m_board.select(QList<QUuid>{m_nodeID});
    duplicateSelection(m_board);
}

void DatabaseView::removeView()
{
    // A pinned view of the same data locks this one: the menu offers nothing then either.
    if (locked())
        return;
    (void)act({BoardCommand::delete_({m_nodeID})}, QStringLiteral("DBの表示を外す（データは保持）"));
}

// drop() builds its expected prefix here with an empty record id, so both sides share one format.
// The prefix takes 8 characters, the id 36 and the colon 1, which makes the record id start at
// index 45.
QString DatabaseView::dragPayload(const QUuid& databaseID, const QString& recordID)
{
    return payloadPrefix.toString() + databaseID.toString(QUuid::WithoutBraces).toUpper() + u':' + recordID;
}

// An axis without a grouping field adds nothing. An empty group of a grouped axis is kept, so that
// dropping a card there clears the field.
QHash<QString, QString> DatabaseView::cellValues(const QString& rowField, const QString& rowGroup,
                                                const QString& columnField, const QString& columnGroup)
{
    QHash<QString, QString> values;
    if (!rowField.isEmpty())
        values.insert(rowField, rowGroup);
    if (!columnField.isEmpty())
        values.insert(columnField, columnGroup);
    return values;
}

bool DatabaseView::drop(const QStringList& items, const QHash<QString, QString>& values)
{
    const BoardDatabase* db = database();
    if (!db || locked() || items.isEmpty())
        return false;
    const QString prefix = dragPayload(db->id, QString());
    const QString& item = items.first();
    // The comparison includes the database id, so a card dragged from another database is turned
    // away. The error is left untouched by these early returns.
    if (!item.startsWith(prefix))
        return false;
    const QString recordID = item.mid(prefix.size());
    if (!db->record(recordID))
        return false;
    (void)change({DatabaseEdit::updateRecord(recordID, std::nullopt, values)}, QStringLiteral("DBの分類を変更"));
    return !m_state.error;
}

} // namespace wexly

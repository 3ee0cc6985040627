// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/tools/DatabaseTools.h"

#include "domain/board/Board.h"
#include "domain/board/BoardCommand.h"
#include "domain/core/Uuid.h"
#include "domain/database/BoardDatabase.h"
#include "domain/database/DatabaseEdit.h"
#include "domain/json/JSONCoding.h"
#include "domain/layout/LayoutEngine.h"
#include "domain/session/SessionText.h"
#include "services/tools/BoardToolHost.h"
#include "services/tools/BoardTools.h"

#include <cmath>
#include <limits>

namespace wexly::DatabaseTools {

namespace {

// Lets agents create, read and edit the databases stored on a board. Each call is checked by type
// first; reading then filters and pages records from the board, while writing decodes the whole
// input into board commands before one of them is applied. The decoding helpers return either a
// value or a message, and the first message ends the call as a refusal. Reading reports the
// board's version, and writing has to give a version back as base_version.
template <typename T>
using Read = Expected<T, QString>;

// As a maximum for count, this stands for no limit beyond the integer type itself.
constexpr qint64 largest = std::numeric_limits<qint64>::max();

BoardTools::Outcome refusal(const QString& text) { return BoardTools::Outcome{text, true, {}, std::nullopt, std::nullopt}; }

BoardTools::Outcome plain(const QString& text) { return BoardTools::Outcome{text, false, {}, std::nullopt, std::nullopt}; }

// Accepts a null pointer and values that are not objects, so a decoder can look inside an optional
// member without testing it first.
const JSONValue* member(const JSONValue* value, QStringView key)
{
    return value && value->isObject() ? value->find(key) : nullptr;
}

// Missing, not a string and empty give the same message, which names the key. The text is not
// trimmed, so a string of blanks passes.
Read<QString> required(const JSONValue* value, const QString& key)
{
    const JSONValue* found = member(value, key);
    if (!found || !found->isString() || found->string().isEmpty())
        return unexpected(key + QStringLiteral(" を指定してください"));
    return found->string();
}

// A missing list reads as an empty one. A value that is there but is no array is refused, so a
// wrong type is not taken for "none".
Read<JSONArray> list(const JSONValue* value, const QString& key)
{
    if (!value)
        return JSONArray{};
    if (!value->isArray())
        return unexpected(key + QStringLiteral("は配列で指定してください"));
    return value->array();
}

// Reads a whole number from 0 to maximum, or gives the fallback when the key is missing. With a
// maximum of 200, 200 passes while 201, -1 and 2.5 are refused.
Read<qint64> count(const JSONValue* value, qint64 fallback, qint64 maximum)
{
    if (!value)
        return fallback;
    const QString message = QStringLiteral("版・件数・位置は範囲内の整数を指定してください");
    if (!value->isNumber())
        return unexpected(message);
    const double number = value->number();
    // 2^63 is the first double past the largest integer.
    const bool above = maximum == largest ? number >= 9223372036854775808.0 : number > double(maximum);
    // The range has to be settled before the conversion below, since converting a double outside
    // qint64 is undefined. For the largest maximum, a comparison with double(maximum) would not
    // do: that value rounds up to 2^63, and 2^63 itself would pass.
    if (!std::isfinite(number) || number < 0 || std::trunc(number) != number || above)
        return unexpected(message);
    return qint64(number);
}

// No values at all means an empty map, which suits a new record without attributes and an update
// that changes just the title. The keys are taken as they are; nothing here compares them with the
// fields of a database.
Read<QHash<QString, QString>> decodeValues(const JSONValue* value)
{
    QHash<QString, QString> out;
    if (!value)
        return out;
    if (!value->isObject())
        return unexpected(QStringLiteral("valuesはオブジェクトで指定してください"));
    for (auto it = value->object().begin(); it != value->object().end(); ++it) {
        if (!it->second.isString())
            return unexpected(QStringLiteral("属性値は文字列で指定してください"));
        out.insert(it->first, it->second.string());
    }
    return out;
}

Read<DatabaseRecord> decodeRecord(const JSONValue* value)
{
    // The title must be present but may be empty, unlike the id. This test also catches a record
    // that is missing or is no object, as member then finds nothing.
    const JSONValue* title = member(value, u"title");
    if (!title || !title->isString())
        return unexpected(QStringLiteral("titleを文字列で指定してください"));
    const Read<QString> id = required(value, QStringLiteral("id"));
    if (!id)
        return unexpected(id.error());
    const Read<QHash<QString, QString>> values = decodeValues(member(value, u"values"));
    if (!values)
        return unexpected(values.error());
    return DatabaseRecord{*id, title->string(), *values};
}

Read<DatabaseField> decodeField(const JSONValue* value)
{
    const Read<QString> id = required(value, QStringLiteral("id"));
    if (!id)
        return unexpected(id.error());
    const Read<QString> name = required(value, QStringLiteral("name"));
    if (!name)
        return unexpected(name.error());
    const Read<QString> kindText = required(value, QStringLiteral("kind"));
    if (!kindText)
        return unexpected(kindText.error());
    // The kind arrives as text and must be one that databaseFieldKind knows; an unknown word is
    // refused here instead of becoming some default.
    const std::optional<DatabaseField::Kind> kind = databaseFieldKind(*kindText);
    if (!kind)
        return unexpected(QStringLiteral("属性の種類が不正です"));
    // Options are read whatever the kind is and may be missing. Each one needs both an id and a
    // name.
    const Read<JSONArray> options = list(member(value, u"options"), QStringLiteral("options"));
    if (!options)
        return unexpected(options.error());
    DatabaseField field{*id, *name, *kind, {}};
    for (const JSONValue& element : *options) {
        const Read<QString> optionID = required(&element, QStringLiteral("id"));
        if (!optionID)
            return unexpected(optionID.error());
        const Read<QString> optionName = required(&element, QStringLiteral("name"));
        if (!optionName)
            return unexpected(optionName.error());
        field.options.append(DatabaseOption{*optionID, *optionName});
    }
    return field;
}

template <typename T>
JSONValue encoded(const QList<T>& items)
{
    const JSONEncoder encoder;
    JSONArray out;
    out.reserve(items.size());
    for (const T& item : items)
        out.append(encode(encoder, item));
    return JSONValue(std::move(out));
}

// The nodes that show a database, found by the database id in their props. There may be none, or
// several for the same database.
QList<QUuid> views(const Board& board, const QUuid& database)
{
    QList<QUuid> out;
    for (const BoardNode& node : board.nodes)
        if (databaseID(node.props) == database)
            out.append(node.id);
    return out;
}

JSONArray idTexts(const QList<QUuid>& ids)
{
    JSONArray out;
    for (const QUuid& id : ids)
        out.append(JSONValue(uuidString(id)));
    return out;
}

BoardTools::Outcome readDatabase(const JSONValue& input, const Board& board)
{
    const JSONValue* idValue = input.find(u"id");
    // Without an id the answer is a summary of all databases, from which the caller can pick an id
    // for the next call. It carries record counts but no records.
    if (!idValue) {
        JSONArray summaries;
        for (const BoardDatabase& database : board.databases)
            summaries.append(JSONValue(JSONObject{{QStringLiteral("id"), JSONValue(uuidString(database.id))},
                                                  {QStringLiteral("name"), JSONValue(database.name)},
                                                  {QStringLiteral("count"), JSONValue(qint64(database.records.size()))},
                                                  {QStringLiteral("views"), JSONValue(idTexts(views(board, database.id)))}}));
        return plain(JSONValue(JSONObject{{QStringLiteral("version"), JSONValue(board.version)},
                                          {QStringLiteral("databases"), JSONValue(summaries)}})
                         .encodedString());
    }
    // string() can be called directly because execute has already refused an id that is not a
    // string.
    const std::optional<QUuid> id = uuidFromString(idValue->string());
    const BoardDatabase* database = id ? board.database(*id) : nullptr;
    if (!database)
        return refusal(QStringLiteral("DBが見つかりません"));
    const Read<JSONArray> idList = list(input.find(u"ids"), QStringLiteral("ids"));
    if (!idList)
        return refusal(idList.error());
    // An empty set means no restriction, so a missing ids and an empty array behave alike. Ids
    // that match no record are not reported; they just find nothing.
    QSet<QString> wanted;
    for (const JSONValue& element : *idList) {
        if (!element.isString())
            return refusal(QStringLiteral("idsは文字列の配列で指定してください"));
        wanted.insert(element.string());
    }
    QString query;
    if (const JSONValue* given = input.find(u"query")) {
        if (!given->isString())
            return refusal(QStringLiteral("queryは文字列で指定してください"));
        // The query is folded once here and each text when it is compared, which makes the search
        // ignore case.
        query = given->string().toCaseFolded();
    }
    const Read<qint64> offset = count(input.find(u"offset"), 0, largest);
    if (!offset)
        return refusal(offset.error());
    const Read<qint64> limit = count(input.find(u"limit"), 50, 200);
    if (!limit)
        return refusal(limit.error());
    // count lets 0 through, so the lower bound needs its own test. A page of 0 records would never
    // move next_offset forward.
    if (*limit < 1)
        return refusal(QStringLiteral("limitは1〜200です"));

    // A select value is searched by its option's name: one table per select field.
    QList<QHash<QString, QString>> optionNames(database->fields.size());
    // The tables share their index with the fields. Those of other kinds stay empty but must
    // exist, because the search below uses the same f for both.
    for (qsizetype f = 0; f < database->fields.size(); ++f)
        if (database->fields[f].kind == DatabaseField::Kind::select)
            for (const DatabaseOption& option : database->fields[f].options)
                optionNames[f].insert(option.id, option.name);
    const auto found = [&](const QString& text) { return !text.isEmpty() && text.toCaseFolded().contains(query); };
    // A record must pass both filters: its id is among the wanted ones, if there are some, and the
    // query occurs in its title or in one of its values.
    const auto matches = [&](const DatabaseRecord& record) {
        if (!wanted.isEmpty() && !wanted.contains(record.id))
            return false;
        // The test for an empty query has to come first. found rejects empty texts, so without it
        // a record with no title and no values would be missing from an unfiltered listing.
        if (query.isEmpty() || found(record.title))
            return true;
        for (qsizetype f = 0; f < database->fields.size(); ++f) {
            const DatabaseField& field = database->fields[f];
            const QString value = record.values.value(field.id);
            // A select record stores the option's id, so its name is looked up for the search. An
            // id without an option gives an empty text and does not match.
            if (found(field.kind == DatabaseField::Kind::select ? optionNames[f].value(value) : value))
                return true;
        }
        return false;
    };
    QList<DatabaseRecord> page;
    qint64 total = 0;
    for (const DatabaseRecord& record : database->records) {
        if (!matches(record))
            continue;
        // total is still the number of matches before this record. The loop goes on after the page
        // is full, since the answer gives the count of all matches.
        if (total >= *offset && qint64(page.size()) < *limit)
            page.append(record);
        ++total;
    }
    // The offset where the next page starts. With 120 matches, offset 50 and limit 50 it is 100,
    // and the call after that returns 20 records and null. An offset at or past the total gives an
    // empty page and null. The sum is formed only for an offset below total, so a huge offset
    // cannot overflow it.
    const qint64 end = *offset < total ? *offset + qint64(page.size()) : total;
    return plain(JSONValue(JSONObject{{QStringLiteral("id"), *idValue},
                                      {QStringLiteral("name"), JSONValue(database->name)},
                                      {QStringLiteral("version"), JSONValue(board.version)},
                                      {QStringLiteral("fields"), encoded(database->fields)},
                                      {QStringLiteral("records"), encoded(page)},
                                      {QStringLiteral("total"), JSONValue(total)},
                                      {QStringLiteral("next_offset"), end < total ? JSONValue(end) : JSONValue()}})
                     .encodedString());
}

// Turns one element of operations into an edit without looking at the database. Whether a named
// field, option or record exists is not decided here.
Read<DatabaseEdit> decodeOperation(const JSONValue& element)
{
    // This also proves that the element is an object, on which the direct find calls below rely.
    const Read<QString> op = required(&element, QStringLiteral("op"));
    if (!op)
        return unexpected(op.error());
    const auto text = [&](const char* key) { return required(&element, QString::fromLatin1(key)); };
    if (*op == u"rename") {
        const Read<QString> name = text("name");
        if (!name)
            return unexpected(name.error());
        return DatabaseEdit::rename(*name);
    }
    if (*op == u"add_field") {
        const Read<DatabaseField> field = decodeField(element.find(u"field"));
        if (!field)
            return unexpected(field.error());
        return DatabaseEdit::addField(*field);
    }
    if (*op == u"rename_field") {
        const Read<QString> id = text("id");
        if (!id)
            return unexpected(id.error());
        const Read<QString> name = text("name");
        if (!name)
            return unexpected(name.error());
        return DatabaseEdit::renameField(*id, *name);
    }
    if (*op == u"add_option") {
        const Read<QString> fieldID = text("field_id");
        if (!fieldID)
            return unexpected(fieldID.error());
        const JSONValue* option = element.find(u"option");
        // option may be null here; required then reports the missing id, so no separate test is
        // needed.
        const Read<QString> id = required(option, QStringLiteral("id"));
        if (!id)
            return unexpected(id.error());
        const Read<QString> name = required(option, QStringLiteral("name"));
        if (!name)
            return unexpected(name.error());
        return DatabaseEdit::addOption(*fieldID, DatabaseOption{*id, *name});
    }
    if (*op == u"rename_option") {
        const Read<QString> fieldID = text("field_id");
        if (!fieldID)
            return unexpected(fieldID.error());
        const Read<QString> id = text("id");
        if (!id)
            return unexpected(id.error());
        const Read<QString> name = text("name");
        if (!name)
            return unexpected(name.error());
        return DatabaseEdit::renameOption(*fieldID, *id, *name);
    }
    if (*op == u"add_record") {
        const Read<DatabaseRecord> record = decodeRecord(element.find(u"record"));
        if (!record)
            return unexpected(record.error());
        return DatabaseEdit::addRecord(*record);
    }
    if (*op == u"update_record") {
        const JSONValue* title = element.find(u"title");
        const JSONValue* values = element.find(u"values");
        if (title && !title->isString())
            return unexpected(QStringLiteral("titleは文字列で指定してください"));
        // At least one of the two must be given. An empty values object satisfies this, even
        // without a title.
        if (!title && !values)
            return unexpected(QStringLiteral("更新するtitleまたはvaluesを指定してください"));
        const Read<QString> id = text("id");
        if (!id)
            return unexpected(id.error());
        const Read<QHash<QString, QString>> decoded = decodeValues(values);
        if (!decoded)
            return unexpected(decoded.error());
        // A missing title is passed as nullopt, which keeps it distinct from an empty title that
        // the caller did set.
        return DatabaseEdit::updateRecord(*id, title ? std::optional<QString>(title->string()) : std::nullopt, *decoded);
    }
    if (*op == u"delete_record") {
        const Read<QString> id = text("id");
        if (!id)
            return unexpected(id.error());
        return DatabaseEdit::deleteRecord(*id);
    }
    return unexpected(QStringLiteral("未対応のDB操作です"));
}

BoardTools::Outcome writeDatabase(const QString& name, const JSONValue& input, BoardToolHost& host,
                                  const Author& author, bool plan)
{
    // Checked before anything else, so a caller who has not read the board learns that first. A
    // missing key has its own message, as count would quietly replace it with the fallback.
    const JSONValue* base = input.find(u"base_version");
    if (!base)
        return refusal(QStringLiteral("read_board/read_databaseで読んだbase_versionを指定してください"));
    const Read<qint64> baseVersion = count(base, 0, largest);
    if (!baseVersion)
        return refusal(baseVersion.error());
    const Read<QString> idText = required(&input, QStringLiteral("id"));
    if (!idText)
        return refusal(idText.error());
    // The caller chooses the id for a new database as well, and it must be a UUID. Ids of fields,
    // options and records are free texts.
    const std::optional<QUuid> id = uuidFromString(*idText);
    if (!id)
        return refusal(QStringLiteral("idはUUIDで指定してください"));

    // execute lets only create_database and update_database come here, so anything else than
    // create is an update.
    const bool creating = name == u"create_database";
    QList<BoardCommand> commands;
    std::optional<QUuid> viewID;
    if (creating) {
        const Read<QString> databaseName = required(&input, QStringLiteral("name"));
        if (!databaseName)
            return refusal(databaseName.error());
        const Read<JSONArray> fieldItems = list(input.find(u"fields"), QStringLiteral("fields"));
        if (!fieldItems)
            return refusal(fieldItems.error());
        QList<DatabaseField> fields;
        for (const JSONValue& item : *fieldItems) {
            const Read<DatabaseField> field = decodeField(&item);
            if (!field)
                return refusal(field.error());
            fields.append(*field);
        }
        const Read<JSONArray> recordItems = list(input.find(u"records"), QStringLiteral("records"));
        if (!recordItems)
            return refusal(recordItems.error());
        QList<DatabaseRecord> records;
        records.reserve(recordItems->size());
        for (const JSONValue& item : *recordItems) {
            const Read<DatabaseRecord> record = decodeRecord(&item);
            if (!record)
                return refusal(record.error());
            records.append(*record);
        }
        const BoardDatabase database{*id, *databaseName, fields, records, author, std::nullopt};
        // The new view should appear where the user is looking. A centre that is not finite would
        // carry over into the node's frame, so the origin is used instead.
        Point centre = host.visibleCenter();
        if (!std::isfinite(centre.x) || !std::isfinite(centre.y))
            centre = {0, 0};
        const Size size{760, 420};
        // 380 and 210 are half of the 760 by 420 size, so the wished corner centres the view. With
        // the centre at (1000, 600) it is (620, 390); freeSpot then gives the place to use, with
        // the board's nodes in view.
        const Point spot = LayoutEngine::freeSpot(size, {centre.x - 380, centre.y - 210}, host.board().nodes, false, 32);
        BoardNode view;
        view.id = newUuid();
        view.kind = NodeKind::database;
        view.frame = Rect(spot, size);
        view.props = JSONObject{{QStringLiteral("database_id"), JSONValue(uuidString(*id))},
                                {QStringLiteral("view"), JSONValue(QStringLiteral("table"))}};
        view.author = author;
        view.createdAt = view.updatedAt = Date::now();
        viewID = view.id;
        // The database comes before the node whose props refer to it. Both travel in one list, so
        // they are handed over as a single change with one base version.
        commands = {BoardCommand::createDatabase(database), BoardCommand::create(view)};
    } else {
        const JSONValue* operations = input.find(u"operations");
        // An empty list is refused too, so an update always carries at least one edit.
        if (!operations || !operations->isArray() || operations->array().isEmpty())
            return refusal(QStringLiteral("operationsを指定してください"));
        QList<DatabaseEdit> edits;
        for (const JSONValue& element : operations->array()) {
            // All operations are decoded before a command is built. One malformed element refuses
            // the whole call, and the operations ahead of it are not applied either.
            const Read<DatabaseEdit> edit = decodeOperation(element);
            if (!edit)
                return refusal(edit.error());
            edits.append(*edit);
        }
        commands = {BoardCommand::editDatabase(*id, edits)};
    }

    if (plan) {
        // The trial runs the same commands with the same base version on a copy, so their errors
        // show up while the host's board stays as it is. The input has gone through the full
        // decoding by then.
        Board copy = host.board();
        const Expected<Activity, BoardError> tried = copy.apply(commands, author, std::nullopt, *baseVersion);
        if (!tried)
            return refusal(tried.error().message());
        return plain(QStringLiteral("検証成功。未適用です。DB ") + uuidString(*id) + QStringLiteral("、元の版 ") +
                     QString::number(*baseVersion));
    }
    const Expected<Activity, BoardError> applied =
        host.apply(commands, author, creating ? QStringLiteral("DBを作成") : QStringLiteral("DBを編集"), *baseVersion,
                   author.isAgent());
    if (!applied)
        return refusal(applied.error().message());
    // Read after the change, so the version in the answer is the new one and can serve as
    // base_version for the next write.
    const Board& board = host.board();
    const BoardDatabase* after = board.database(*id);
    // view_id is null for an update, because only creating a database makes a node.
    BoardTools::Outcome outcome = plain(
        JSONValue(JSONObject{{QStringLiteral("database_id"), JSONValue(uuidString(*id))},
                             {QStringLiteral("view_id"), viewID ? JSONValue(uuidString(*viewID)) : JSONValue()},
                             {QStringLiteral("version"), JSONValue(board.version)},
                             {QStringLiteral("count"), JSONValue(qint64(after ? after->records.size() : 0))}})
            .encodedString());
    outcome.activityID = applied->id;
    // The row points at the nodes that show the database. For a new one this includes the view
    // just made, since the search runs on the changed board.
    outcome.actions.append(ActionRow::make(creating ? ActionRow::Kind::put : ActionRow::Kind::edit,
                                           SessionText::localized("データベースを更新"), views(board, *id)));
    return outcome;
}

} // namespace

// The list is built on the first call and then shared, so the returned reference stays valid.
// execute uses it to decide which tools it accepts.
const QStringList& names()
{
    static const QStringList list{QStringLiteral("create_database"), QStringLiteral("read_database"),
                                  QStringLiteral("update_database")};
    return list;
}

BoardTools::Outcome execute(const QString& name, const JSONValue& input, BoardToolHost& host, const Author& author)
{
    if (!names().contains(name))
        return refusal(QStringLiteral("未対応のDBツールです"));
    // plan and id are checked by type here for all three tools, because the code behind them calls
    // boolean() and string() without asking again. Reading accepts a plan but makes no use of it.
    const JSONValue* plan = input.find(u"plan");
    if (plan && !plan->isBool())
        return refusal(QStringLiteral("planは真偽値で指定してください"));
    const JSONValue* id = input.find(u"id");
    if (id && !id->isString())
        return refusal(QStringLiteral("idは文字列で指定してください"));
    if (name == u"read_database")
        return readDatabase(input, host.board());
    // A missing plan counts as false, so the change is applied.
    return writeDatabase(name, input, host, author, plan && plan->boolean());
}

} // namespace wexly::DatabaseTools

// SPDX-License-Identifier: GPL-3.0-or-later
// The rules every board database and database node satisfies, checked in a fixed order.
#include "domain/database/BoardDatabase.h"

#include "domain/core/EnumNames.h"
#include "domain/core/TextTrimming.h"
#include "domain/json/JSONValue.h"

#include <QtCore/QDate>
#include <QtCore/QSet>

#include <algorithm>

namespace wexly {

namespace {

// Checks a board database and the props of a node that shows it, and repairs two kinds of stray
// data after reading. validate goes from the name to ids, field definitions and then record
// values, stopping at the first broken rule; the later steps rely on the earlier ones, since
// looking up a value's field assumes unique ids. mendForReading is a separate step that changes
// the database and does not validate it. validateView looks at the props alone, against the fields
// as they stand.
Unexpected<DatabaseError> refuse(QString message)
{
    return unexpected(DatabaseError{std::move(message)});
}

// Ids are normalised to NFC first, so a precomposed "é" and an "e" followed by a combining accent
// count as the same id.
template <typename T>
bool idsAreUnique(const QList<T>& items)
{
    QSet<QString> seen;
    seen.reserve(items.size());
    for (const T& item : items) {
        const QString id = item.id.normalized(QString::NormalizationForm_C);
        if (seen.contains(id))
            return false;
        seen.insert(id);
    }
    return true;
}

bool fieldIsWellFormed(const DatabaseField& field)
{
    if (field.id.isEmpty() || field.name.isEmpty() || !idsAreUnique(field.options))
        return false;
    for (const DatabaseOption& option : field.options) {
        if (option.id.isEmpty() || option.name.isEmpty())
            return false;
    }
    // Options are allowed on a select field alone, though a select field may have none yet.
    return field.kind == DatabaseField::Kind::select || field.options.isEmpty();
}

bool hasOption(const DatabaseField& field, const QString& optionID)
{
    return std::any_of(field.options.cbegin(), field.options.cend(),
                       [&](const DatabaseOption& option) { return canonicallyEqual(option.id, optionID); });
}

Expected<void, DatabaseError> checkValues(const BoardDatabase& database, const DatabaseRecord& record)
{
    // Sorted so that the same database always reports the same entry first.
    QStringList keys = record.values.keys();
    keys.sort();
    for (const QString& key : keys) {
        const DatabaseField* field = database.field(key);
        // Comes before the empty-value test, so a key naming no field is refused even when its
        // value is empty.
        if (!field)
            return refuse(localizedText("属性が見つかりません: %1").arg(key));
        const QString value = record.values.value(key);
        // An empty value means no value and suits every kind.
        if (value.isEmpty())
            continue;
        if (field->kind == DatabaseField::Kind::select && !hasOption(*field, value))
            return refuse(localizedText("「%1」の選択肢が見つかりません").arg(field->name));
        if (field->kind == DatabaseField::Kind::date && !BoardDatabase::isDate(value))
            return refuse(localizedText("日付は実在する YYYY-MM-DD で入力してください"));
    }
    return {};
}

// Digits with an optional leading "+", nothing else.
std::optional<int> decimal(QStringView piece)
{
    if (piece.startsWith(u'+'))
        piece = piece.mid(1);
    if (piece.isEmpty())
        return std::nullopt;
    // isDate limits the pieces to four characters before calling this, so the value stays at or
    // below 9999 and cannot overflow.
    int value = 0;
    for (QChar c : piece) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// A grouping prop: absent or a string, and when not empty the id of a select field.
bool groupingIsValid(const BoardDatabase& database, const JSONObject& props, QStringView key)
{
    const JSONValue* value = props.find(key);
    if (!value)
        return true;
    if (!value->isString())
        return false;
    // An empty string means no grouping, the same as leaving the prop out.
    if (value->string().isEmpty())
        return true;
    const DatabaseField* field = database.field(value->string());
    return field && field->kind == DatabaseField::Kind::select;
}

} // namespace

// The lengths are checked first, so "2024-1-05" fails before any parsing. QDate then decides
// whether the day exists: "2024-02-29" passes, "2023-02-29" does not.
bool BoardDatabase::isDate(QStringView text)
{
    const auto pieces = text.split(u'-');
    if (pieces.size() != 3 || pieces[0].size() != 4 || pieces[1].size() != 2 || pieces[2].size() != 2)
        return false;
    const auto year = decimal(pieces[0]), month = decimal(pieces[1]), day = decimal(pieces[2]);
    if (!year || !month || !day || *year < 1)
        return false;
    return QDate(*year, *month, *day).isValid();
}

bool BoardDatabase::mendForReading()
{
    bool mended = false;
    QSet<QString> seen;
    seen.reserve(records.size());
    // All ids are gathered before any is replaced, so a new id cannot take one that a later record
    // already uses. With "a", "a", "a-2" the second record skips "a-2" and becomes "a-3", and the
    // third keeps its id.
    for (const DatabaseRecord& record : std::as_const(records))
        seen.insert(record.id.normalized(QString::NormalizationForm_C));
    // Holds the ids of records already passed, whereas seen also holds those still to come; a
    // record is a repeat only if its id is in here.
    QSet<QString> kept;
    kept.reserve(records.size());
    for (DatabaseRecord& record : records) {
        const QString id = record.id.normalized(QString::NormalizationForm_C);
        if (!kept.contains(id)) {
            kept.insert(id);
            continue;
        }
        QString fresh;
        // The isEmpty test makes the loop build a first candidate; after that it runs until one is
        // unused.
        for (qsizetype n = 2; fresh.isEmpty() || seen.contains(fresh); ++n)
            fresh = id + QLatin1Char('-') + QString::number(n);
        seen.insert(fresh);
        kept.insert(fresh);
        record.id = fresh;
        mended = true;
    }
    for (DatabaseField& field : fields) {
        if (field.kind != DatabaseField::Kind::select || field.id.isEmpty())
            continue;
        // Read through as_const so that the loop does not detach the shared list.
        for (const DatabaseRecord& record : std::as_const(records)) {
            const auto value = record.values.constFind(field.id);
            if (value == record.values.cend() || value->isEmpty() || hasOption(field, *value))
                continue;
            // Later records with the same value now find this option, so two records holding "red"
            // add one option with id and name "red".
            field.options.append(DatabaseOption{*value, *value});
            mended = true;
        }
    }
    return mended;
}

Expected<void, DatabaseError> BoardDatabase::validate() const
{
    // Trimmed for the test alone: a name of nothing but whitespace is refused, but the stored name
    // keeps its spaces.
    if (trimmedWhitespace(name).isEmpty())
        return refuse(localizedText("DBの名前を入力してください"));
    // Must pass before values are checked, because database.field returns the first match and
    // would hide a second field with the same id.
    if (!idsAreUnique(fields) || !idsAreUnique(records))
        return refuse(localizedText("項目または属性のIDが重複しています"));
    if (!std::all_of(fields.cbegin(), fields.cend(), fieldIsWellFormed))
        return refuse(localizedText("属性と選択肢の定義が正しくありません"));
    for (const DatabaseRecord& record : records) {
        if (record.id.isEmpty())
            return refuse(localizedText("項目のIDが空です"));
        if (auto checked = checkValues(*this, record); !checked)
            return checked;
    }
    return {};
}

Expected<void, DatabaseError> BoardDatabase::validateView(const JSONObject& props) const
{
    // Has to come before databaseView, which would turn a non-string into "table" and so hide the
    // mistake.
    if (const JSONValue* view = props.find(u"view"); view && !view->isString())
        return refuse(localizedText("DB表示は文字列で指定してください"));
    const QString view = databaseView(props);
    if (view != u"table" && view != u"lanes")
        return refuse(localizedText("未対応のDB表示です"));
    // Checked for both views, not just "lanes". Once this passes, a row_field or column_field that
    // is present is known to be a string.
    if (!groupingIsValid(*this, props, u"row_field") || !groupingIsValid(*this, props, u"column_field"))
        return refuse(localizedText("行・列の分類には選択属性を指定してください"));
    const JSONValue* row = props.find(u"row_field");
    const JSONValue* column = props.find(u"column_field");
    // Both axes may be left empty; the refusal applies when they name the same field.
    if (row && !row->string().isEmpty() && column && column->isString() &&
        canonicallyEqual(row->string(), column->string()))
        return refuse(localizedText("行と列には別の属性を指定してください"));
    return {};
}

} // namespace wexly

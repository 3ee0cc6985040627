// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/database/DatabaseEdit.h"

#include "domain/core/EnumNames.h"
#include "domain/json/JSONValue.h"

#include <type_traits>

namespace wexly {

namespace {

// Carries out a list of edits on a board database and hashes edits. apply visits the edits in
// order with one EditRunner, which changes the database in place and refuses at once when an
// edit's target is missing or a new field or record id is taken. Rules that span the whole
// database, such as values naming existing options, wait for the validate call after the last
// edit. Edits may therefore pass through states that would not be valid on their own.
Unexpected<DatabaseError> refuse(const char* message)
{
    return unexpected(DatabaseError{localizedText(message)});
}

// Gives an index instead of a pointer so the caller can write through the list's non-const access.
// -1 means not found and must be tested before indexing.
template <typename T>
qsizetype indexOfID(const QList<T>& items, const QString& id)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (canonicallyEqual(items[i].id, id))
            return i;
    }
    return -1;
}

// Visitor for DatabaseEdit::value with one overload per alternative; a new alternative without an
// overload does not compile. It keeps a reference, so it must not outlive the database it edits.
class EditRunner {
public:
    explicit EditRunner(BoardDatabase& database) : m_db(database) {}

    Expected<void, DatabaseError> operator()(const DatabaseEdit::Rename& edit)
    {
        // A blank name is accepted here and refused later by validate.
        m_db.name = edit.name;
        return {};
    }

    // Just the id is checked now; an empty name or options on a non-select field come out in the
    // final validation.
    Expected<void, DatabaseError> operator()(const DatabaseEdit::AddField& edit)
    {
        if (indexOfID(m_db.fields, edit.field.id) >= 0)
            return refuse("属性IDが既にあります");
        m_db.fields.append(edit.field);
        return {};
    }

    Expected<void, DatabaseError> operator()(const DatabaseEdit::RenameField& edit)
    {
        const qsizetype index = indexOfID(m_db.fields, edit.id);
        if (index < 0)
            return refuse("属性が見つかりません");
        m_db.fields[index].name = edit.name;
        return {};
    }

    Expected<void, DatabaseError> operator()(const DatabaseEdit::AddOption& edit)
    {
        const qsizetype index = indexOfID(m_db.fields, edit.fieldID);
        // A field of another kind gets the same refusal as a missing one.
        if (index < 0 || m_db.fields[index].kind != DatabaseField::Kind::select)
            return refuse("選択属性が見つかりません");
        // A repeated option id is left to the final validation.
        m_db.fields[index].options.append(edit.option);
        return {};
    }

    Expected<void, DatabaseError> operator()(const DatabaseEdit::RenameOption& edit)
    {
        const qsizetype fieldIndex = indexOfID(m_db.fields, edit.fieldID);
        // The -1 is carried over when the field is missing, so the list is not indexed with it and
        // one test below covers both cases.
        const qsizetype optionIndex = fieldIndex < 0 ? -1 : indexOfID(m_db.fields[fieldIndex].options, edit.optionID);
        if (optionIndex < 0)
            return refuse("選択肢が見つかりません");
        m_db.fields[fieldIndex].options[optionIndex].name = edit.name;
        return {};
    }

    // The record's values are not looked at here, so it may come before the AddField or AddOption
    // that it depends on, as long as both are in the same list.
    Expected<void, DatabaseError> operator()(const DatabaseEdit::AddRecord& edit)
    {
        if (indexOfID(m_db.records, edit.record.id) >= 0)
            return refuse("項目IDが既にあります。追加せず既存項目を更新してください");
        m_db.records.append(edit.record);
        return {};
    }

    Expected<void, DatabaseError> operator()(const DatabaseEdit::UpdateRecord& edit)
    {
        const qsizetype index = indexOfID(m_db.records, edit.id);
        if (index < 0)
            return refuse("項目が見つかりません");
        DatabaseRecord& record = m_db.records[index];
        if (edit.title)
            record.title = *edit.title;
        // Merges into the existing map; keys the edit does not mention stay. With {a: "1", b: "2"}
        // and an edit of {a: "", c: "3"} the record ends as {b: "2", c: "3"}.
        for (auto it = edit.values.cbegin(); it != edit.values.cend(); ++it) {
            if (it.value().isEmpty())
                record.values.remove(it.key());
            else
                record.values.insert(it.key(), it.value());
        }
        return {};
    }

    Expected<void, DatabaseError> operator()(const DatabaseEdit::DeleteRecord& edit)
    {
        // Removes all records with the id, and the count tells whether there was one.
        const qsizetype removed =
            m_db.records.removeIf([&](const DatabaseRecord& record) { return canonicallyEqual(record.id, edit.id); });
        if (removed == 0)
            return refuse("項目が見つかりません");
        return {};
    }

private:
    BoardDatabase& m_db;
};

// Hashes strings as spelled, since UpdateRecord's defaulted equality compares its map exactly. The
// sum keeps the result independent of entry order.
size_t hashValues(const QHash<QString, QString>& values, size_t seed)
{
    size_t sum = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        sum += ::qHash(it.value(), ::qHash(it.key(), 0));
    return ::qHash(sum, ::qHash(values.size(), seed));
}

} // namespace

Expected<void, DatabaseError> BoardDatabase::apply(const QList<DatabaseEdit>& edits, const Author& author)
{
    EditRunner runner(*this);
    for (const DatabaseEdit& edit : edits) {
        // The first refusal ends the run; later edits are not tried and editedBy stays as it was.
        if (auto done = std::visit(runner, edit.value); !done)
            return done;
    }
    // An agent's edits leave the last editor unchanged. This is set before validation, so a
    // refusal by validate still leaves the new editor in place; an empty edit list also reaches
    // this point.
    if (!author.isAgent())
        editedBy = author;
    return validate();
}

size_t qHash(const DatabaseEdit& edit, size_t seed) noexcept
{
    // The alternative's index goes in first, so payloads with the same strings, such as AddRecord
    // and DeleteRecord ids, start from different seeds.
    seed = ::qHash(edit.value.index(), seed);
    return std::visit(
        [seed](const auto& payload) -> size_t {
            using T = std::decay_t<decltype(payload)>;
            // Each branch must agree with its payload's equality: plain strings use Qt's hash,
            // fields, options and records their own. For UpdateRecord the presence of the title is
            // hashed too, so an absent title and an empty one differ. The final else serves
            // DeleteRecord, but would also take a new alternative that has an id member.
            if constexpr (std::is_same_v<T, DatabaseEdit::Rename>)
                return ::qHash(payload.name, seed);
            else if constexpr (std::is_same_v<T, DatabaseEdit::AddField>)
                return qHash(payload.field, seed);
            else if constexpr (std::is_same_v<T, DatabaseEdit::RenameField>)
                return qHashMulti(seed, payload.id, payload.name);
            else if constexpr (std::is_same_v<T, DatabaseEdit::AddOption>)
                return qHash(payload.option, ::qHash(payload.fieldID, seed));
            else if constexpr (std::is_same_v<T, DatabaseEdit::RenameOption>)
                return qHashMulti(seed, payload.fieldID, payload.optionID, payload.name);
            else if constexpr (std::is_same_v<T, DatabaseEdit::AddRecord>)
                return qHash(payload.record, seed);
            else if constexpr (std::is_same_v<T, DatabaseEdit::UpdateRecord>)
                return hashValues(payload.values,
                                  qHashMulti(seed, payload.id, payload.title.has_value(), payload.title.value_or(QString())));
            else
                return ::qHash(payload.id, seed);
        },
        edit.value);
}

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/database/BoardDatabase.h"

#include <variant>

namespace wexly {

// One change to a board database; a list of them is carried out by BoardDatabase::apply.
struct DatabaseEdit {
    struct Rename {
        QString name;
        // Compares the name exactly, as QString does, unlike the canonical comparison inside
        // DatabaseField, DatabaseOption and DatabaseRecord.
        friend bool operator==(const Rename&, const Rename&) = default;
    };
    struct AddField {
        // Brings its own id, which must be new to the database when the edit runs.
        DatabaseField field;
        friend bool operator==(const AddField&, const AddField&) = default;
    };
    struct RenameField {
        QString id;
        QString name;
        friend bool operator==(const RenameField&, const RenameField&) = default;
    };
    struct AddOption {
        // Must name a select field that exists by the time this edit runs.
        QString fieldID;
        DatabaseOption option;
        friend bool operator==(const AddOption&, const AddOption&) = default;
    };
    struct RenameOption {
        QString fieldID;
        // Looked up within the field named by fieldID, so the same option id may occur in other
        // fields.
        QString optionID;
        QString name;
        friend bool operator==(const RenameOption&, const RenameOption&) = default;
    };
    struct AddRecord {
        DatabaseRecord record;
        friend bool operator==(const AddRecord&, const AddRecord&) = default;
    };
    // A partial change: whatever is not mentioned in the edit keeps its value in the record.
    struct UpdateRecord {
        QString id;
        std::optional<QString> title; // absent: the title stays
        QHash<QString, QString> values; // an empty value removes the key
        friend bool operator==(const UpdateRecord&, const UpdateRecord&) = default;
    };
    struct DeleteRecord {
        QString id;
        friend bool operator==(const DeleteRecord&, const DeleteRecord&) = default;
    };

    // The position in this list feeds qHash, and EditRunner needs an overload for each
    // alternative.
    std::variant<Rename, AddField, RenameField, AddOption, RenameOption, AddRecord, UpdateRecord, DeleteRecord> value;

    // The factories take their arguments by value and move them into the payload, so a caller can
    // hand over a temporary without a copy.
    static DatabaseEdit rename(QString name) { return {Rename{std::move(name)}}; }
    static DatabaseEdit addField(DatabaseField field) { return {AddField{std::move(field)}}; }
    static DatabaseEdit renameField(QString id, QString name) { return {RenameField{std::move(id), std::move(name)}}; }
    static DatabaseEdit addOption(QString fieldID, DatabaseOption option)
    {
        return {AddOption{std::move(fieldID), std::move(option)}};
    }
    static DatabaseEdit renameOption(QString fieldID, QString optionID, QString name)
    {
        return {RenameOption{std::move(fieldID), std::move(optionID), std::move(name)}};
    }
    static DatabaseEdit addRecord(DatabaseRecord record) { return {AddRecord{std::move(record)}}; }
    // Pass std::nullopt to leave the title alone; an empty string sets an empty title.
    static DatabaseEdit updateRecord(QString id, std::optional<QString> title, QHash<QString, QString> values)
    {
        return {UpdateRecord{std::move(id), std::move(title), std::move(values)}};
    }
    static DatabaseEdit deleteRecord(QString id) { return {DeleteRecord{std::move(id)}}; }

    // Edits are equal when they hold the same alternative with equal payloads.
    friend bool operator==(const DatabaseEdit&, const DatabaseEdit&) = default;
};

size_t qHash(const DatabaseEdit& edit, size_t seed = 0) noexcept;

} // namespace wexly

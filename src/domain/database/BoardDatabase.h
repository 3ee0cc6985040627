// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Author.h"
#include "domain/core/Expected.h"
#include "domain/database/DatabaseError.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class JSONDecoder;
class JSONEncoder;
class JSONObject;
class JSONValue;
struct DatabaseEdit;

struct DatabaseOption {
    QString id;
    QString name;

    // A new option under a fresh id.
    static DatabaseOption create(QString name);

    friend bool operator==(const DatabaseOption& a, const DatabaseOption& b);
};

struct DatabaseField {
    enum class Kind { text, select, date };

    QString id;
    QString name;
    Kind kind = Kind::text;
    QList<DatabaseOption> options; // only a select field has options

    // A new field under a fresh id.
    static DatabaseField create(QString name, Kind kind, QList<DatabaseOption> options = {});

    friend bool operator==(const DatabaseField& a, const DatabaseField& b);
};

// Stored names "text", "select", "date".
QString toString(DatabaseField::Kind kind);
bool fromString(QStringView text, DatabaseField::Kind& out);
std::optional<DatabaseField::Kind> databaseFieldKind(QStringView text);
QString label(DatabaseField::Kind kind);
QString symbol(DatabaseField::Kind kind);

inline constexpr DatabaseField::Kind allDatabaseFieldKinds[] = {DatabaseField::Kind::text, DatabaseField::Kind::select,
                                                                DatabaseField::Kind::date};

struct DatabaseRecord {
    QString id;
    QString title;
    // Field id to value: free text, an option id, or "YYYY-MM-DD"; an empty text is no value.
    QHash<QString, QString> values;

    // A new record under a fresh id.
    static DatabaseRecord create(QString title = {}, QHash<QString, QString> values = {});

    friend bool operator==(const DatabaseRecord& a, const DatabaseRecord& b);
};

// A small record database kept inside a board.
struct BoardDatabase {
    QUuid id;
    QString name;
    QList<DatabaseField> fields;
    QList<DatabaseRecord> records;
    Author author;
    std::optional<Author> editedBy;

    // A new database under a fresh id.
    static BoardDatabase create(QString name, Author author, QList<DatabaseField> fields = {},
                                QList<DatabaseRecord> records = {});

    // The first field or record with the id; null when there is none. Valid until the list changes.
    const DatabaseField* field(QStringView fieldID) const;
    const DatabaseRecord* record(QStringView recordID) const;

    // The group headers of the lanes view along one axis.
    QList<DatabaseOption> groups(const std::optional<QString>& fieldID) const;
    // The text shown in one cell: a select value shows its option's name.
    static QString displayValue(const DatabaseRecord& record, const DatabaseField& field);

    // The first broken rule of the database, if any.
    Expected<void, DatabaseError> validate() const;
    // Checks the view settings of a node that shows this database (the node's props).
    Expected<void, DatabaseError> validateView(const JSONObject& props) const;
    // A real Gregorian day written "YYYY-MM-DD".
    static bool isDate(QStringView text);
    // Mends what a board file may hold but an edit never makes, so that one stray value does not
    // refuse the whole board: a repeated record id stays with the first record and the later
    // ones take the id with "-2", "-3" ... appended; a select value naming no option of its field
    // becomes an option of its own, named as written. Whether anything changed.
    bool mendForReading();

    // Applies the edits in order and validates the result. On refusal the value keeps the edits
    // made so far; callers that need it unchanged work on a copy.
    Expected<void, DatabaseError> apply(const QList<DatabaseEdit>& edits, const Author& author);

    friend bool operator==(const BoardDatabase& a, const BoardDatabase& b);
};

size_t qHash(const DatabaseOption& option, size_t seed = 0) noexcept;
size_t qHash(const DatabaseField& field, size_t seed = 0) noexcept;
size_t qHash(const DatabaseRecord& record, size_t seed = 0) noexcept;
size_t qHash(const BoardDatabase& database, size_t seed = 0) noexcept;

// A database node's "database_id" prop as an id; nothing unless it is a string holding a UUID.
std::optional<QUuid> databaseID(const JSONObject& props);
// A database node's "view" prop when it is a string, else "table".
QString databaseView(const JSONObject& props);

bool decode(JSONDecoder& d, const JSONValue& json, DatabaseOption& out);
bool decode(JSONDecoder& d, const JSONValue& json, DatabaseField& out);
bool decode(JSONDecoder& d, const JSONValue& json, DatabaseRecord& out);
bool decode(JSONDecoder& d, const JSONValue& json, BoardDatabase& out);
JSONValue encode(const JSONEncoder& e, const DatabaseOption& option);
JSONValue encode(const JSONEncoder& e, const DatabaseField& field);
JSONValue encode(const JSONEncoder& e, const DatabaseRecord& record);
JSONValue encode(const JSONEncoder& e, const BoardDatabase& database);

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <utility>

namespace wexly {

class JSONValue;

// One column of an entity table.
struct EntityColumn {
    enum class Key { pk, fk };

    QString name;
    QString type;
    std::optional<Key> key;
    bool nullable = false;

    // The row editor's form: "name type?"; the key is shown apart.
    QString line() const;
    // Reads the row editor's form with its marker words; nothing without a name.
    static std::optional<EntityColumn> fromLine(QStringView text);

    // The object kept in an entity node's "columns" prop.
    JSONValue json() const;
    // A line-form string or an object; nothing for anything without a usable name.
    static std::optional<EntityColumn> fromJSON(const JSONValue& json);

    // A row being edited as (name, type), with no markers recognised.
    static std::pair<QString, QString> split(QStringView text);
    // The column types offered while a row's type is typed, in the order offered.
    static const QStringList& commonTypes();

    friend bool operator==(const EntityColumn& a, const EntityColumn& b);
};

size_t qHash(const EntityColumn& column, size_t seed = 0) noexcept;

// Stored names "pk" and "fk".
QString toString(EntityColumn::Key key);
bool fromString(QStringView text, EntityColumn::Key& out);
QString label(EntityColumn::Key key);
QString symbol(EntityColumn::Key key);

} // namespace wexly

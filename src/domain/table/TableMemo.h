// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The process-wide memo of values derived from table props. Each named slot keeps its 16
// most recently used entries; keys hold the very props a value depends on, so an edit
// simply misses and nothing ever needs invalidating.

#include "domain/json/JSONValue.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <typeinfo>
#include <utility>

namespace wexly {

class TableMemo {
public:
    // An absent element (a prop the table does not have) differs from a JSON null.
    using Key = QList<std::optional<JSONValue>>;

    static constexpr qsizetype slotCapacity = 16;

    static TableMemo& shared();

    // The value stored under the key, or the computed one, which is then stored. The
    // computation runs outside the lock, so it may use the memo itself.
    template <typename T, typename Compute>
    T value(const QString& name, const Key& key, Compute&& compute)
    {
        if (const std::shared_ptr<const void> hit = lookup(name, key, typeid(T)))
            return *static_cast<const T*>(hit.get());
        auto made = std::make_shared<const T>(std::forward<Compute>(compute)());
        if (!withholding())
            insert(name, key, typeid(T), made);
        return *made;
    }

    // The value stored under the key, computing nothing.
    template <typename T>
    std::optional<T> find(const QString& name, const Key& key)
    {
        if (const std::shared_ptr<const void> hit = lookup(name, key, typeid(T)))
            return *static_cast<const T*>(hit.get());
        return std::nullopt;
    }

    // Whether values computed on this thread are left unstored: a measuring stopped part way
    // gives values that are not the table's.
    static bool withholding();
    static void setWithholding(bool value);

    // A list of widths as a key element.
    static JSONValue key(const QList<double>& values);

    // Keys compare exactly: texts by code units, so differently normalised texts are
    // different keys.
    static bool sameKey(const Key& a, const Key& b);

    TableMemo(const TableMemo&) = delete;
    TableMemo& operator=(const TableMemo&) = delete;

private:
    TableMemo();
    ~TableMemo();

    std::shared_ptr<const void> lookup(const QString& name, const Key& key, const std::type_info& type);
    void insert(const QString& name, const Key& key, const std::type_info& type, std::shared_ptr<const void> value);

    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace wexly

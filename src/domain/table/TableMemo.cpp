// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/table/TableMemo.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <cstring>
#include <mutex>
#include <typeindex>

namespace wexly {

namespace {

bool sameJSON(const JSONValue& a, const JSONValue& b);

// Code unit for code unit, in place (keys are compared for every member of every table).
bool sameText(const QString& a, const QString& b)
{
    return a.size() == b.size() &&
           (a.constData() == b.constData() ||
            std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0);
}

bool sameObject(const JSONObject& a, const JSONObject& b)
{
    const auto& ma = a.members();
    const auto& mb = b.members();
    if (ma.constData() == mb.constData() && ma.size() == mb.size())
        return true;
    if (ma.size() != mb.size())
        return false;
    for (qsizetype i = 0; i < ma.size(); ++i) {
        if (!sameText(ma[i].first, mb[i].first) || !sameJSON(ma[i].second, mb[i].second))
            return false;
    }
    return true;
}

bool sameJSON(const JSONValue& a, const JSONValue& b)
{
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case JSONValue::Kind::object:
        return &a.object() == &b.object() || sameObject(a.object(), b.object());
    case JSONValue::Kind::array: {
        const JSONArray& xa = a.array();
        const JSONArray& xb = b.array();
        if (&xa == &xb || (xa.constData() == xb.constData() && xa.size() == xb.size()))
            return true;
        if (xa.size() != xb.size())
            return false;
        for (qsizetype i = 0; i < xa.size(); ++i) {
            if (!sameJSON(xa[i], xb[i]))
                return false;
        }
        return true;
    }
    case JSONValue::Kind::string:
        return sameText(a.string(), b.string());
    case JSONValue::Kind::number:
    case JSONValue::Kind::boolean:
        return a.number() == b.number();
    case JSONValue::Kind::null:
        return true;
    }
    return false;
}

struct Entry {
    TableMemo::Key key;
    std::type_index type;
    std::shared_ptr<const void> value;
};

} // namespace

struct TableMemo::State {
    std::mutex lock;
    QHash<QString, QList<Entry>> slotEntries;
};

TableMemo::TableMemo() : m_state(std::make_unique<State>()) {}
TableMemo::~TableMemo() = default;

TableMemo& TableMemo::shared()
{
    // Never released: readers may run on any thread until the process ends.
    static TableMemo* memo = new TableMemo();
    return *memo;
}

bool TableMemo::sameKey(const Key& a, const Key& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].has_value() != b[i].has_value())
            return false;
        if (a[i] && !sameJSON(*a[i], *b[i]))
            return false;
    }
    return true;
}

namespace {
thread_local bool memoWithheld = false;
} // namespace

bool TableMemo::withholding() { return memoWithheld; }
void TableMemo::setWithholding(bool value) { memoWithheld = value; }

std::shared_ptr<const void> TableMemo::lookup(const QString& name, const Key& key, const std::type_info& type)
{
    std::lock_guard guard(m_state->lock);
    const auto slot = m_state->slotEntries.find(name);
    if (slot == m_state->slotEntries.end())
        return nullptr;
    QList<Entry>& entries = *slot;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (!sameKey(entries[i].key, key))
            continue;
        // The first equal key decides; a value of another type is a miss.
        if (entries[i].type != std::type_index(type))
            return nullptr;
        // An equal key from another copy of the props is compared member by member; keeping
        // the caller's copy lets the next lookups from the same props match on the shared
        // payload alone (per-cell readers look up once for every cell).
        entries[i].key = key;
        if (i > 0)
            entries.move(i, 0);
        return entries.first().value;
    }
    return nullptr;
}

void TableMemo::insert(const QString& name, const Key& key, const std::type_info& type, std::shared_ptr<const void> value)
{
    std::lock_guard guard(m_state->lock);
    QList<Entry>& entries = m_state->slotEntries[name];
    entries.prepend(Entry{key, std::type_index(type), std::move(value)});
    while (entries.size() > slotCapacity)
        entries.removeLast();
}

JSONValue TableMemo::key(const QList<double>& values)
{
    JSONArray array;
    array.reserve(values.size());
    for (double v : values)
        array.append(JSONValue(v));
    return JSONValue(std::move(array));
}

} // namespace wexly

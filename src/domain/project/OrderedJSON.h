// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/json/JSONValue.h"

#include <QtCore/QByteArray>

#include <optional>

namespace wexly {

// A compact JSON object whose keys come out in the order they were added (record field
// order), unlike JSONValue's sorted objects. Members hold finished compact text.
class OrderedJSON {
public:
    // False once a value could not be written (a non-finite number).
    bool ok() const { return m_ok; }
    void add(QLatin1StringView key, const JSONValue& value);
    void add(QLatin1StringView key, const OrderedJSON& object);
    // An array of already written elements.
    void addArray(QLatin1StringView key, const QList<QByteArray>& elements);
    std::optional<QByteArray> text() const;

private:
    void addRaw(QLatin1StringView key, const QByteArray& text);
    QByteArray m_text;
    bool m_ok = true;
};

// Writes every solidus inside strings as "\/" (compact JSON text holds "/" only there).
QByteArray escapeSolidus(QByteArray text);

} // namespace wexly

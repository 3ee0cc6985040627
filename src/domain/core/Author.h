// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <variant>

namespace wexly {

class JSONDecoder;
class JSONEncoder;
class JSONValue;

// Who made a change: the person at the keyboard, or one agent session.
struct Author {
    struct Human {
        QString name;
    };
    struct Agent {
        QUuid sessionID;
        QString name;
    };

    std::variant<Human, Agent> value;

    static Author human(QString name) { return {Human{std::move(name)}}; }
    static Author agent(QUuid sessionID, QString name) { return {Agent{sessionID, std::move(name)}}; }

    bool isAgent() const { return std::holds_alternative<Agent>(value); }
    const Human* asHuman() const { return std::get_if<Human>(&value); }
    const Agent* asAgent() const { return std::get_if<Agent>(&value); }
    // The person's name or the agent's.
    const QString& displayName() const { return isAgent() ? asAgent()->name : asHuman()->name; }

    friend bool operator==(const Author& a, const Author& b);
};

size_t qHash(const Author& author, size_t seed = 0) noexcept;

bool decode(JSONDecoder& d, const JSONValue& json, Author& out);
JSONValue encode(const JSONEncoder& e, const Author& author);

} // namespace wexly

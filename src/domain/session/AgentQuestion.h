// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace wexly {

// A question the agent put to the person, with the options it offered and the answer.
struct AgentQuestion {
    QString text;
    QStringList options;
    std::optional<QString> answer; // absent while the question waits

    // The options to show as buttons: the agent's own free-answer options are left out,
    // since the panel always offers a free answer of its own.
    QStringList choices() const;

    friend bool operator==(const AgentQuestion&, const AgentQuestion&) = default;
};

size_t qHash(const AgentQuestion& question, size_t seed = 0) noexcept;

} // namespace wexly

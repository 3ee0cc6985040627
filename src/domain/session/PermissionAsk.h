// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/session/CommandRisk.h"
#include "domain/session/FileChange.h"
#include "domain/session/PermissionCategory.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

// A permission card kept in the conversation, with the person's decision once given.
struct PermissionAsk {
    enum class Decision { allow, allowAlways, deny };

    QUuid id; // the answer finds its card by it
    PermissionCategory category = PermissionCategory::otherTool;
    QString text;
    QList<QUuid> nodeIDs;
    std::optional<Decision> decision; // absent while the card waits
    std::optional<FileChange> change; // the proposed change of a write
    // Cannot be undone with the board's undo: allowed once at a time, never remembered.
    bool dangerous = false;
    std::optional<QList<CommandRisk>> risks; // of a command, in case order, each once

    friend bool operator==(const PermissionAsk&, const PermissionAsk&) = default;
};

size_t qHash(const PermissionAsk& ask, size_t seed = 0) noexcept;

QString toString(PermissionAsk::Decision decision);
bool fromString(QStringView text, PermissionAsk::Decision& out);
// The line shown on an answered card, looked up for translation.
QString label(PermissionAsk::Decision decision);

} // namespace wexly

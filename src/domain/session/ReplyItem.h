// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/session/ActionRow.h"
#include "domain/session/AgentQuestion.h"
#include "domain/session/PermissionAsk.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <variant>

namespace wexly {

// The display form of an assistant reply, derived from its parts each time and never stored.
struct ReplyItem {
    struct Text {
        QUuid id; // of the text part
        QString text; // trimmed
        friend bool operator==(const Text&, const Text&) = default;
    };
    // Consecutive rows that change nothing, shown as one line.
    struct Quiet {
        QUuid id; // of the part holding the first row
        QList<ActionRow> rows;
        friend bool operator==(const Quiet&, const Quiet&) = default;
    };
    struct Row {
        ActionRow row;
        friend bool operator==(const Row&, const Row&) = default;
    };
    struct Question {
        QUuid id;
        AgentQuestion question;
        friend bool operator==(const Question&, const Question&) = default;
    };
    struct Permission {
        QUuid id;
        PermissionAsk ask;
        friend bool operator==(const Permission&, const Permission&) = default;
    };

    std::variant<Text, Quiet, Row, Question, Permission> value;

    QUuid id() const;

    template <typename T>
    const T* as() const
    {
        return std::get_if<T>(&value);
    }

    friend bool operator==(const ReplyItem&, const ReplyItem&) = default;
};

size_t qHash(const ReplyItem& item, size_t seed = 0) noexcept;

} // namespace wexly

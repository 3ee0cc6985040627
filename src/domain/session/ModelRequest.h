// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/session/ChatTurn.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <variant>

namespace wexly {

// A tool offered to the model.
struct ToolDefinition {
    QString name;
    QString description;
    JSONValue inputSchema; // a JSON Schema object

    friend bool operator==(const ToolDefinition&, const ToolDefinition&) = default;
};

// One model call.
struct ModelRequest {
    QString model;
    QString system;
    QList<ChatTurn> turns; // oldest first
    QList<ToolDefinition> tools;
    qint64 maxTokens = 16000;
    // On whose behalf the call is made, recorded with its usage: "chat", "comment", "commit", "tour".
    QString purpose = QStringLiteral("chat");
    std::optional<QString> effort; // passed on unchanged
    bool cacheable = true;         // marks the system text and the conversation prefix for caching

    friend bool operator==(const ModelRequest&, const ModelRequest&) = default;
};

// One event of a streamed model call.
struct ModelEvent {
    struct TextDelta {
        QString text;
        friend bool operator==(const TextDelta&, const TextDelta&) = default;
    };
    // A progress hint: the input is still being written.
    struct ToolUseStarted {
        QString id;
        QString name;
        friend bool operator==(const ToolUseStarted&, const ToolUseStarted&) = default;
    };
    struct ToolUseCompleted {
        QString id;
        QString name;
        JSONValue input;
        friend bool operator==(const ToolUseCompleted&, const ToolUseCompleted&) = default;
    };
    // The last event of a turn, once: the whole assistant turn.
    struct TurnCompleted {
        QList<ContentBlock> content;
        std::optional<QString> stopReason; // "end_turn", "tool_use", or the provider's own
        friend bool operator==(const TurnCompleted&, const TurnCompleted&) = default;
    };

    std::variant<TextDelta, ToolUseStarted, ToolUseCompleted, TurnCompleted> value;

    static ModelEvent textDelta(QString text) { return {TextDelta{std::move(text)}}; }
    static ModelEvent toolUseStarted(QString id, QString name) { return {ToolUseStarted{std::move(id), std::move(name)}}; }
    static ModelEvent toolUseCompleted(QString id, QString name, JSONValue input)
    {
        return {ToolUseCompleted{std::move(id), std::move(name), std::move(input)}};
    }
    static ModelEvent turnCompleted(QList<ContentBlock> content, std::optional<QString> stopReason)
    {
        return {TurnCompleted{std::move(content), std::move(stopReason)}};
    }

    template <typename T>
    const T* as() const
    {
        return std::get_if<T>(&value);
    }

    friend bool operator==(const ModelEvent&, const ModelEvent&) = default;
};

} // namespace wexly

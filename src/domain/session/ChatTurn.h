// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/json/JSONValue.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <variant>

namespace wexly {

// The author of a turn; the system text travels in the request instead.
enum class ChatRole { user, assistant };

QString toString(ChatRole role);
bool fromString(QStringView text, ChatRole& out);

// One block of a turn. Assistant turns hold text, tool uses and raw blocks; user turns hold
// text and tool results.
struct ContentBlock {
    struct Text {
        QString text;
        friend bool operator==(const Text&, const Text&) = default;
    };
    struct ToolUse {
        QString id; // the model's own tool-call id
        QString name;
        JSONValue input;
        friend bool operator==(const ToolUse&, const ToolUse&) = default;
    };
    struct ToolResult {
        QString toolUseID;
        QString content;
        bool isError = false;
        friend bool operator==(const ToolResult&, const ToolResult&) = default;
    };
    struct ToolResultImages {
        QString toolUseID;
        QString content;
        QStringList images; // base64 PNG data without a prefix
        bool isError = false;
        friend bool operator==(const ToolResultImages&, const ToolResultImages&) = default;
    };
    // A block in the provider's own wire form, sent back unchanged (reasoning with its
    // signature).
    struct Raw {
        JSONValue value;
        friend bool operator==(const Raw&, const Raw&) = default;
    };

    std::variant<Text, ToolUse, ToolResult, ToolResultImages, Raw> value;

    static ContentBlock text(QString text) { return {Text{std::move(text)}}; }
    static ContentBlock toolUse(QString id, QString name, JSONValue input)
    {
        return {ToolUse{std::move(id), std::move(name), std::move(input)}};
    }
    static ContentBlock toolResult(QString toolUseID, QString content, bool isError)
    {
        return {ToolResult{std::move(toolUseID), std::move(content), isError}};
    }
    static ContentBlock toolResultImages(QString toolUseID, QString content, QStringList images, bool isError)
    {
        return {ToolResultImages{std::move(toolUseID), std::move(content), std::move(images), isError}};
    }
    static ContentBlock raw(JSONValue value) { return {Raw{std::move(value)}}; }

    template <typename T>
    const T* as() const
    {
        return std::get_if<T>(&value);
    }

    friend bool operator==(const ContentBlock&, const ContentBlock&) = default;
};

size_t qHash(const ContentBlock& block, size_t seed = 0) noexcept;

// One turn of a conversation.
struct ChatTurn {
    ChatRole role = ChatRole::user;
    QList<ContentBlock> content;

    friend bool operator==(const ChatTurn&, const ChatTurn&) = default;
};

size_t qHash(const ChatTurn& turn, size_t seed = 0) noexcept;

} // namespace wexly

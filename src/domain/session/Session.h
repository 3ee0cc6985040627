// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Date.h"
#include "domain/json/JSONValue.h"
#include "domain/session/ActionRow.h"
#include "domain/session/AgentQuestion.h"
#include "domain/session/FileChange.h"
#include "domain/session/GrowingText.h"
#include "domain/session/PermissionAsk.h"
#include "domain/session/ReplyItem.h"
#include "domain/session/SessionState.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>
#include <variant>

namespace wexly {

// A part of a kind this version does not know, read from a file: kept as it was written and
// written back the same, shown as unknown.
struct UnknownPart {
    QString kind;   // its case name
    JSONValue content; // the whole stored content object
    friend bool operator==(const UnknownPart&, const UnknownPart&) = default;
};

size_t qHash(const UnknownPart& part, size_t seed = 0) noexcept;

// One part of an assistant reply.
struct MessagePart {
    enum class Case { text, action, question, permission, unknown };
    // Streamed text, an action row, a question or a permission card, in case order.
    using Content = std::variant<GrowingText, ActionRow, AgentQuestion, PermissionAsk, UnknownPart>;

    QUuid id;
    Content content;

    // A part with a fresh id.
    static MessagePart make(Content content);

    Case contentCase() const { return Case(content.index()); }
    template <typename T>
    const T* as() const
    {
        return std::get_if<T>(&content);
    }
    template <typename T>
    T* as()
    {
        return std::get_if<T>(&content);
    }

    friend bool operator==(const MessagePart&, const MessagePart&) = default;
};

size_t qHash(const MessagePart& part, size_t seed = 0) noexcept;

// One message of a conversation.
struct ChatMessage {
    enum class Role { user, assistant, system };

    QUuid id;
    Role role = Role::user;
    QString text; // the request of a user message; "" for a reply, whose text is in parts
    QStringList contextChips;
    std::optional<QString> starterBadge;
    std::optional<QString> starterSymbol;
    std::optional<QString> model; // of an assistant message
    QList<MessagePart> parts;
    QList<QUuid> activityIDs; // the board activities of the reply, in order
    QList<FileChange> fileChanges;
    Date date;
    bool isStreaming = false;

    ChatMessage() = default;
    // A fresh id, no model, no parts, dated now.
    ChatMessage(Role role, QString text, QStringList contextChips, std::optional<QString> starterBadge,
                std::optional<QString> starterSymbol, bool isStreaming);

    // Adds streamed text to the last part when that is text, else as a new part (even when
    // empty). The message's `text` stays.
    void appendText(QStringView text);
    // A new part for the row; rows are never merged.
    void append(const ActionRow& row);
    // The text parts joined with nothing between them.
    QString replyText() const;
    // A card without a decision or a question without an answer.
    bool isAwaitingAnswer() const;
    QList<ReplyItem> replyItems() const;

    friend bool operator==(const ChatMessage&, const ChatMessage&) = default;
};

size_t qHash(const ChatMessage& message, size_t seed = 0) noexcept;

// The record of one conversation between the person and the built-in agent.
struct Session {
    enum class Kind { agent, shell };

    QUuid id; // also the agent's identity as the author of its board changes
    Kind kind = Kind::agent;
    QString name;
    SessionState state = SessionState::idle;
    QList<ChatMessage> messages; // oldest first
    std::optional<QUuid> boardID;
    Date createdAt;
    qint64 unseenPlacements = 0; // kept as stored

    Session() = default;
    // A fresh id, idle, no messages, created now.
    Session(Kind kind, QString name, std::optional<QUuid> boardID);

    friend bool operator==(const Session&, const Session&) = default;
};

// Only the id, the number of messages and the state: contents do not enter the hash.
size_t qHash(const Session& session, size_t seed = 0) noexcept;

QString toString(Session::Kind kind);
bool fromString(QStringView text, Session::Kind& out);
QString toString(ChatMessage::Role role);
bool fromString(QStringView text, ChatMessage::Role& out);

} // namespace wexly

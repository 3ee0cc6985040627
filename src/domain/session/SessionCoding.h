// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The stored forms of sessions and conversation turns, as the sessions file holds them.
// Reading: every key is required except the optional fields, which a missing key or a null
// leaves absent; a case object ("text", "finished", "toolUse" ...) must hold exactly one case
// key. Writing: compact, keys in field order, absent optional fields left out, UUIDs upper
// case, dates as seconds since 2001.

#include "domain/json/JSONCoding.h"
#include "domain/session/ChatTurn.h"
#include "domain/session/Session.h"

namespace wexly {

class JSONTextWriter;

// The description of a case object without exactly one case key.
inline QString oneCaseKeyText() { return QStringLiteral("Invalid number of keys found, expected one."); }

bool decode(JSONDecoder& d, const JSONValue& json, Session& out);
bool decode(JSONDecoder& d, const JSONValue& json, ChatMessage& out);
bool decode(JSONDecoder& d, const JSONValue& json, MessagePart& out);
bool decode(JSONDecoder& d, const JSONValue& json, MessagePart::Content& out);
bool decode(JSONDecoder& d, const JSONValue& json, ActionRow& out);
bool decode(JSONDecoder& d, const JSONValue& json, CommandStatus& out);
bool decode(JSONDecoder& d, const JSONValue& json, AgentQuestion& out);
bool decode(JSONDecoder& d, const JSONValue& json, FileChange& out);
bool decode(JSONDecoder& d, const JSONValue& json, PermissionAsk& out);
bool decode(JSONDecoder& d, const JSONValue& json, ChatTurn& out);
bool decode(JSONDecoder& d, const JSONValue& json, ContentBlock& out);

// False when a value holds a number that is not finite; the text is then unusable.
bool write(JSONTextWriter& out, const Session& session);
bool write(JSONTextWriter& out, const ChatMessage& message);
bool write(JSONTextWriter& out, const MessagePart& part);
bool write(JSONTextWriter& out, const ActionRow& row);
bool write(JSONTextWriter& out, const CommandStatus& status);
bool write(JSONTextWriter& out, const AgentQuestion& question);
bool write(JSONTextWriter& out, const FileChange& change);
bool write(JSONTextWriter& out, const PermissionAsk& ask);
bool write(JSONTextWriter& out, const ChatTurn& turn);
bool write(JSONTextWriter& out, const ContentBlock& block);

// A value's compact stored text on its own (a solidus is not escaped); nothing when unwritable.
template <typename T>
std::optional<QByteArray> storedText(const T& value);

} // namespace wexly

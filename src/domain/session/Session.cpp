// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/session/Session.h"

#include "domain/core/EnumNames.h"
#include "domain/core/TextTrimming.h"
#include "domain/core/Uuid.h"
#include "domain/session/SessionText.h"

#include <QtCore/QHashFunctions>

namespace wexly {

namespace {
// Builds and reads the in-memory conversation: ids and dates are set when a part, message or
// session is constructed, and a streamed reply then grows as a list of parts. appendText and
// append add to that list in arrival order, and replyText, isAwaitingAnswer and replyItems compute
// their results from it on every call without caching. The hash functions follow the equality of
// the types, and the name tables turn the enums into text and back.
const char* const sessionKindNames[] = {"agent", "shell"};
// In the order of the enumerators of Role; toString and fromString below share this table, so a
// name changed here changes in both directions.
const char* const roleNames[] = {"user", "assistant", "system"};

// Narrows a window from both ends and copies once. For " hi\n" start stops at 1 and end at 3,
// which gives "hi". In text of white space alone start meets end, the second loop does not run and
// the result is empty.
QString trimmedText(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isWhitespaceOrNewline(text[start]))
        ++start;
    while (end > start && isWhitespaceOrNewline(text[end - 1]))
        --end;
    return text.sliced(start, end - start).toString();
}
} // namespace

// The id takes part in ==, so two parts made from the same content are still unequal.
MessagePart MessagePart::make(Content content)
{
    return {newUuid(), std::move(content)};
}

// The index of the held alternative is mixed in before its payload. Each type in Content needs a
// qHash overload, or the visit does not compile.
size_t qHash(const MessagePart& part, size_t seed) noexcept
{
    seed = qHashMulti(seed, part.id, part.content.index());
    return std::visit([seed](const auto& payload) { return qHash(payload, seed); }, part.content);
}

ChatMessage::ChatMessage(Role role, QString text, QStringList contextChips, std::optional<QString> starterBadge,
                         std::optional<QString> starterSymbol, bool isStreaming)
    : id(newUuid()),
      role(role),
      text(std::move(text)),
      contextChips(std::move(contextChips)),
      starterBadge(std::move(starterBadge)),
      starterSymbol(std::move(starterSymbol)),
      date(Date::now()),
      isStreaming(isStreaming)
{
}

// Pieces "Hel" and "lo" in a row end up in one part that keeps its id. After an action row the
// next piece starts a new part, so text and rows keep the order in which they came.
void ChatMessage::appendText(QStringView piece)
{
    // last() must not be called on an empty list.
    if (!parts.isEmpty()) {
        if (GrowingText* last = parts.last().as<GrowingText>()) {
            last->append(piece);
            return;
        }
    }
    parts.append(MessagePart::make(GrowingText(piece)));
}

void ChatMessage::append(const ActionRow& row)
{
    parts.append(MessagePart::make(row));
}

// Rows, cards and questions are skipped, so "a", a row and "b" give "ab".
QString ChatMessage::replyText() const
{
    QString out;
    for (const MessagePart& part : parts) {
        if (const GrowingText* text = part.as<GrowingText>())
            out += text->view();
    }
    return out;
}

// Tests whether the optionals are set, not what they hold: a refusal counts as a decision and an
// empty answer as an answer.
bool ChatMessage::isAwaitingAnswer() const
{
    for (const MessagePart& part : parts) {
        if (const PermissionAsk* ask = part.as<PermissionAsk>(); ask && !ask->decision)
            return true;
        if (const AgentQuestion* question = part.as<AgentQuestion>(); question && !question->answer)
            return true;
    }
    return false;
}

// Turns the stored parts into what is shown, merging neighbouring rows that change nothing into
// one Quiet group. Parts that yield no item (blank text, allowed permissions) do not end a group:
// quiet row, "\n", quiet row gives one group of two.
QList<ReplyItem> ChatMessage::replyItems() const
{
    QList<ReplyItem> items;
    for (const MessagePart& part : parts) {
        switch (part.contentCase()) {
        case MessagePart::Case::text: {
            QString trimmed = trimmedText(part.as<GrowingText>()->view());
            if (!trimmed.isEmpty())
                items.append({ReplyItem::Text{part.id, std::move(trimmed)}});
            break;
        }
        case MessagePart::Case::action: {
            const ActionRow& row = *part.as<ActionRow>();
            if (!row.changesNothing()) {
                items.append({ReplyItem::Row{row}});
            } else if (!items.isEmpty() && items.last().as<ReplyItem::Quiet>()) {
                // The check above has found a Quiet in the last item, so this get does not throw.
                // The group keeps the id of its first part.
                std::get<ReplyItem::Quiet>(items.last().value).rows.append(row);
            } else {
                items.append({ReplyItem::Quiet{part.id, {row}}});
            }
            break;
        }
        case MessagePart::Case::question:
            items.append({ReplyItem::Question{part.id, *part.as<AgentQuestion>()}});
            break;
        case MessagePart::Case::permission: {
            const PermissionAsk& ask = *part.as<PermissionAsk>();
            // An unset decision compares unequal to both values, so an open card is listed, as is
            // one decided in another way than these two.
            if (ask.decision != PermissionAsk::Decision::allow && ask.decision != PermissionAsk::Decision::allowAlways)
                items.append({ReplyItem::Permission{part.id, ask}});
            break;
        }
        case MessagePart::Case::unknown: {
            // Shown as a row of its own that names the kind; the part itself stays as read.
            ActionRow row = ActionRow::make(ActionRow::Kind::error,
                                            SessionText::localized("この版では読めない記録です（%@）", {part.as<UnknownPart>()->kind}));
            // With the part's id the row has the same id on every call.
            row.id = part.id;
            items.append({ReplyItem::Row{std::move(row)}});
            break;
        }
        }
    }
    return items;
}

// When encoding yields nothing, empty bytes stand in and the hash rests on the kind and the seed.
size_t qHash(const UnknownPart& part, size_t seed) noexcept
{
    return qHashMulti(seed, part.kind, part.content.encoded(false).value_or(QByteArray()));
}

// has_value() goes in beside the value because an unset optional and a set empty string would
// otherwise feed the same data.
size_t qHash(const ChatMessage& message, size_t seed) noexcept
{
    return qHashMulti(seed, message.id, int(message.role), message.text, message.contextChips,
                      message.starterBadge.value_or(QString()), message.starterBadge.has_value(),
                      message.starterSymbol.value_or(QString()), message.starterSymbol.has_value(),
                      message.model.value_or(QString()), message.model.has_value(), message.parts,
                      message.activityIDs, message.fileChanges, message.date, message.isStreaming);
}

Session::Session(Kind kind, QString name, std::optional<QUuid> boardID)
    : id(newUuid()), kind(kind), name(std::move(name)), boardID(boardID), createdAt(Date::now())
{
}

// Streaming into an existing message or renaming the session leaves the hash as it is; adding a
// message or changing the state alters its input.
size_t qHash(const Session& session, size_t seed) noexcept
{
    return qHashMulti(seed, session.id, session.messages.size(), toString(session.state));
}

QString toString(Session::Kind kind)
{
    return enumName(kind, sessionKindNames);
}

bool fromString(QStringView text, Session::Kind& out)
{
    return enumFromName(text, out, sessionKindNames);
}

QString toString(ChatMessage::Role role)
{
    return enumName(role, roleNames);
}

bool fromString(QStringView text, ChatMessage::Role& out)
{
    return enumFromName(text, out, roleNames);
}

} // namespace wexly

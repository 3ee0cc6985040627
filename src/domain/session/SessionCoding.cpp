// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/session/SessionCoding.h"

#include "domain/json/JSONTextWriter.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace wexly {

namespace {

// A required member whose value may be any JSON, null included.
bool requiredValue(JSONObjectReader& r, QStringView key, JSONValue& out)
{
    // After an earlier failure nothing is looked up, so the first error is not followed by a
    // second one from here.
    if (!r.ok())
        return false;
    // A null pointer means the key is absent. A member holding JSON null gives a pointer to that
    // value and is accepted.
    const JSONValue* member = r.value(key);
    if (!member) {
        // The key is on the path while the failure is recorded, so the error points at the missing
        // member. The pop must follow on this path too, or later errors would carry a stale key.
        r.decoder().push(key);
        r.decoder().fail(DecodingError::Kind::keyNotFound, QStringLiteral("「%1」がありません").arg(key));
        r.decoder().pop();
        return false;
    }
    out = *member;
    return true;
}

// The one case key of a case object among `keys`: its position, or -1 after recording the
// failure. Keys that name no case are ignored.
int caseKey(JSONDecoder& d, const JSONValue& json, std::initializer_list<const char16_t*> keys)
{
    if (!json.isObject()) {
        d.typeMismatch("オブジェクト");
        return -1;
    }
    // Counts the matches as well as keeping the last position, because an object with two known
    // keys is as wrong as one with none. Among text, action, question and permission,
    // {"action":…,"x":…} gives found 1 and count 1, while {"text":…,"action":…} gives count 2 and
    // fails.
    int found = -1;
    int count = 0;
    int index = 0;
    for (const char16_t* key : keys) {
        if (json.object().contains(QStringView(key))) {
            found = index;
            ++count;
        }
        // Moves on for keys that are absent too, so the result is a position in the caller's list,
        // which callers convert to an enum value or switch on.
        ++index;
    }
    if (count != 1) {
        d.fail(DecodingError::Kind::typeMismatch, oneCaseKeyText());
        return -1;
    }
    return found;
}

// Reads the case object under `key` with `read`, with the key on the path.
template <typename Read>
bool readCase(JSONDecoder& d, const JSONValue& json, QStringView key, Read read)
{
    // The key must be present in the object: find is dereferenced unchecked. Callers get the key
    // from caseKey, which has seen it there.
    d.push(key);
    JSONObjectReader inner(d, *json.object().find(key));
    // A reader that has already failed is not passed to read.
    const bool ok = inner.ok() && read(inner);
    // Popped before the result is looked at, so the path is balanced on success and failure alike.
    d.pop();
    // The decoder is asked as well, since read may drop the result of a single member and still
    // return true.
    return ok && !d.failed();
}

// An unset value leaves the key out instead of writing null. A set empty string is written, so ""
// and unset stay apart in the file.
void writeOptionalString(JSONTextWriter& out, QLatin1StringView key, const std::optional<QString>& value)
{
    if (value) {
        out.key(key);
        out.string(*value);
    }
}

// An empty list is still written as [], because the decoders read these lists as required members.
void writeStrings(JSONTextWriter& out, QLatin1StringView key, const QStringList& values)
{
    out.key(key);
    out.beginArray();
    for (const QString& value : values)
        out.string(value);
    out.endArray();
}

// Like writeStrings, this writes the key for an empty list too; activityIDs and nodeIDs are
// required on reading.
void writeIds(JSONTextWriter& out, QLatin1StringView key, const QList<QUuid>& ids)
{
    out.key(key);
    out.beginArray();
    for (const QUuid& id : ids)
        out.uuid(id);
    out.endArray();
}

// Picks the write overload by element type and joins the results. An empty list counts as written.
template <typename T>
bool writeList(JSONTextWriter& out, QLatin1StringView key, const QList<T>& values)
{
    out.key(key);
    out.beginArray();
    bool ok = true;
    // write stands before ok in the condition, so the elements after a failed one are still
    // written and the array is closed as usual; the failure shows in the return value alone.
    for (const T& value : values)
        ok = write(out, value) && ok;
    out.endArray();
    return ok;
}

// For enum names, which must fit Latin-1, as other characters do not survive toLatin1. The byte
// array is a temporary that lives to the end of the statement, so the view is valid during the
// call and no longer.
void writeCaseName(JSONTextWriter& out, QLatin1StringView key, const QString& name)
{
    out.key(key);
    out.latin1String(QLatin1StringView(name.toLatin1()));
}

} // namespace

// ---- reading

bool decode(JSONDecoder& d, const JSONValue& json, Session& out)
{
    // The results of the single reads are not looked at; r.ok() at the end answers for them
    // together. Members are read straight into out, so after false it may be partly filled and
    // should not be used.
    JSONObjectReader r(d, json);
    r.required(u"id", out.id);
    r.required(u"kind", out.kind);
    r.required(u"name", out.name);
    r.required(u"state", out.state);
    r.required(u"messages", out.messages);
    // Matches the writer, which leaves the key out when no board is set.
    r.optional(u"boardID", out.boardID);
    r.required(u"createdAt", out.createdAt.secondsSince2001); // a number in any container
    r.required(u"unseenPlacements", out.unseenPlacements);
    return r.ok();
}

// Reads into out member by member, as for Session. The three optional members are the ones the
// writer omits when unset; the lists must be present even when empty.
bool decode(JSONDecoder& d, const JSONValue& json, ChatMessage& out)
{
    JSONObjectReader r(d, json);
    r.required(u"id", out.id);
    r.required(u"role", out.role);
    r.required(u"text", out.text);
    r.required(u"contextChips", out.contextChips);
    r.optional(u"starterBadge", out.starterBadge);
    r.optional(u"starterSymbol", out.starterSymbol);
    r.optional(u"model", out.model);
    r.required(u"parts", out.parts);
    r.required(u"activityIDs", out.activityIDs);
    r.required(u"fileChanges", out.fileChanges);
    r.required(u"date", out.date.secondsSince2001);
    r.required(u"isStreaming", out.isStreaming);
    return r.ok();
}

// The id sits beside the content object; which kind of part it is gets decided in the overload for
// Content below.
bool decode(JSONDecoder& d, const JSONValue& json, MessagePart& out)
{
    JSONObjectReader r(d, json);
    r.required(u"id", out.id);
    r.required(u"content", out.content);
    return r.ok();
}

// Tells the part's kind by the single key of the object: a known name is read strictly, an unknown
// one is kept. The order of keys must follow MessagePart::Case, since the position found is
// converted to it.
bool decode(JSONDecoder& d, const JSONValue& json, MessagePart::Content& out)
{
    static constexpr const char16_t* keys[] = {u"text", u"action", u"question", u"permission"};
    // One case of a name not known here: kept whole, as written.
    if (json.isObject() && json.object().size() == 1) {
        // begin() can be dereferenced because the size was just checked to be 1.
        const QString kind = json.object().begin()->first;
        // {"video":{"_0":1}} becomes an UnknownPart of kind "video" holding the whole object. A
        // known name never takes this way, so a damaged "text" is an error and not an unknown
        // part. Two unknown keys do not either: they go on to caseKey, which counts 0 and fails.
        if (std::none_of(std::begin(keys), std::end(keys), [&](const char16_t* key) { return kind == QStringView(key); })) {
            out = UnknownPart{kind, json};
            return true;
        }
    }
    const int found = caseKey(d, json, {keys[0], keys[1], keys[2], keys[3]});
    if (found < 0)
        return false;
    // The lambda assigns out after its payload has been read, so a payload that fails to read
    // leaves out as it was.
    return readCase(d, json, keys[found], [&](JSONObjectReader& inner) {
        switch (MessagePart::Case(found)) {
        case MessagePart::Case::text: {
            QString text;
            if (!inner.required(u"_0", text))
                return false;
            out = GrowingText(text);
            return true;
        }
        case MessagePart::Case::action: {
            ActionRow row;
            if (!inner.required(u"_0", row))
                return false;
            out = std::move(row);
            return true;
        }
        case MessagePart::Case::question: {
            AgentQuestion question;
            if (!inner.required(u"_0", question))
                return false;
            out = std::move(question);
            return true;
        }
        case MessagePart::Case::permission: {
            PermissionAsk ask;
            if (!inner.required(u"_0", ask))
                return false;
            out = std::move(ask);
            return true;
        }
        // Not reached, as found is 0 to 3 here; the label completes the switch over the enum, and
        // the return false below serves it.
        case MessagePart::Case::unknown:
            break;
        }
        return false;
    });
}

// path, changeID, output and status may be missing and are then unset, which mirrors the writer;
// nodeIDs must be there even when empty.
bool decode(JSONDecoder& d, const JSONValue& json, ActionRow& out)
{
    JSONObjectReader r(d, json);
    r.required(u"id", out.id);
    r.required(u"kind", out.kind);
    r.required(u"text", out.text);
    r.required(u"nodeIDs", out.nodeIDs);
    r.optional(u"path", out.path);
    r.optional(u"changeID", out.changeID);
    r.optional(u"output", out.output);
    r.optional(u"status", out.status);
    return r.ok();
}

// The position in keys is converted to CommandStatus::Kind, so both must keep the same order.
// {"finished":{"_0":2}} gives position 1 and exit code 2; {"timedOut":{}} gives position 2 and
// exit code 0.
bool decode(JSONDecoder& d, const JSONValue& json, CommandStatus& out)
{
    static constexpr const char16_t* keys[] = {u"running", u"finished", u"timedOut", u"stopped", u"failedToStart"};
    const int found = caseKey(d, json, {keys[0], keys[1], keys[2], keys[3], keys[4]});
    if (found < 0)
        return false;
    // Set before the payload is read, because the lambda below asks out.kind. It also resets the
    // exit code to 0 for the cases that carry none.
    out = {CommandStatus::Kind(found), 0};
    return readCase(d, json, keys[found], [&](JSONObjectReader& inner) {
        // Only finished has a payload member; for the other kinds the left side is already true
        // and nothing is looked up.
        return out.kind != CommandStatus::Kind::finished || inner.required(u"_0", out.exitCode);
    });
}

// A missing answer leaves the optional unset, which is what ChatMessage::isAwaitingAnswer takes as
// an open question.
bool decode(JSONDecoder& d, const JSONValue& json, AgentQuestion& out)
{
    JSONObjectReader r(d, json);
    r.required(u"text", out.text);
    r.required(u"options", out.options);
    r.optional(u"answer", out.answer);
    return r.ok();
}

// before may be missing, while after is required, even as an empty string.
bool decode(JSONDecoder& d, const JSONValue& json, FileChange& out)
{
    JSONObjectReader r(d, json);
    r.required(u"id", out.id);
    r.required(u"path", out.path);
    r.optional(u"before", out.before);
    r.required(u"after", out.after);
    r.required(u"added", out.added);
    r.required(u"removed", out.removed);
    return r.ok();
}

// A missing decision means the card is still open. risks is an optional list, so a missing list
// and an empty one remain two different values.
bool decode(JSONDecoder& d, const JSONValue& json, PermissionAsk& out)
{
    JSONObjectReader r(d, json);
    r.required(u"id", out.id);
    r.required(u"category", out.category);
    r.required(u"text", out.text);
    r.required(u"nodeIDs", out.nodeIDs);
    r.optional(u"decision", out.decision);
    r.optional(u"change", out.change);
    r.required(u"dangerous", out.dangerous);
    r.optional(u"risks", out.risks);
    return r.ok();
}

// The content is a list of blocks, and its key must be present even when the list is empty.
bool decode(JSONDecoder& d, const JSONValue& json, ChatTurn& out)
{
    JSONObjectReader r(d, json);
    r.required(u"role", out.role);
    r.required(u"content", out.content);
    return r.ok();
}

// Chooses the alternative by the position in keys, which the case numbers below repeat: a key
// added or moved needs its number changed too. Unlike message parts, a block with an unknown name
// is not kept; caseKey fails on it.
bool decode(JSONDecoder& d, const JSONValue& json, ContentBlock& out)
{
    static constexpr const char16_t* keys[] = {u"text", u"toolUse", u"toolResult", u"toolResultImages", u"raw"};
    const int found = caseKey(d, json, {keys[0], keys[1], keys[2], keys[3], keys[4]});
    if (found < 0)
        return false;
    return readCase(d, json, keys[found], [&](JSONObjectReader& inner) {
        switch (found) {
        case 0: {
            ContentBlock::Text text;
            if (!inner.required(u"_0", text.text))
                return false;
            out.value = std::move(text);
            return true;
        }
        case 1: {
            // These two results are dropped, but requiredValue returns false once the reader has
            // failed, so an incomplete tool use is not assigned.
            ContentBlock::ToolUse use;
            inner.required(u"id", use.id);
            inner.required(u"name", use.name);
            // The input may be any JSON, null included, hence requiredValue instead of required.
            if (!requiredValue(inner, u"input", use.input))
                return false;
            out.value = std::move(use);
            return true;
        }
        case 2: {
            ContentBlock::ToolResult result;
            // Dropping the results here does not hide an error: readCase also asks the decoder
            // whether it has failed.
            inner.required(u"toolUseID", result.toolUseID);
            inner.required(u"content", result.content);
            if (!inner.required(u"isError", result.isError))
                return false;
            out.value = std::move(result);
            return true;
        }
        case 3: {
            ContentBlock::ToolResultImages result;
            inner.required(u"toolUseID", result.toolUseID);
            inner.required(u"content", result.content);
            inner.required(u"images", result.images);
            if (!inner.required(u"isError", result.isError))
                return false;
            out.value = std::move(result);
            return true;
        }
        // Position 4, "raw": its value is taken as it stands, and a JSON null is accepted.
        default: {
            ContentBlock::Raw raw;
            if (!requiredValue(inner, u"_0", raw.value))
                return false;
            out.value = std::move(raw);
            return true;
        }
        }
    });
}

// ---- writing

bool write(JSONTextWriter& out, const Session& session)
{
    // Writes the members under the names that decode reads. A failure does not stop the writing:
    // the object is always closed, and the return value tells whether the text may be used.
    out.beginObject();
    out.key(QLatin1StringView("id"));
    out.uuid(session.id);
    writeCaseName(out, QLatin1StringView("kind"), toString(session.kind));
    out.key(QLatin1StringView("name"));
    out.string(session.name);
    writeCaseName(out, QLatin1StringView("state"), toString(session.state));
    // ok starts with the result of the messages and is joined with that of each number below. The
    // new call stands first in every &&, so it runs even after a failure.
    bool ok = writeList(out, QLatin1StringView("messages"), session.messages);
    if (session.boardID) {
        out.key(QLatin1StringView("boardID"));
        out.uuid(*session.boardID);
    }
    out.key(QLatin1StringView("createdAt"));
    ok = out.number(session.createdAt.secondsSince2001) && ok;
    out.key(QLatin1StringView("unseenPlacements"));
    // Goes out as a double, which holds whole numbers exactly up to 2^53, that is
    // 9007199254740992.
    ok = out.number(double(session.unseenPlacements)) && ok;
    out.endObject();
    return ok;
}

// The unset optionals are left out and the lists are written even when empty, which is what the
// decoder for ChatMessage expects.
bool write(JSONTextWriter& out, const ChatMessage& message)
{
    out.beginObject();
    out.key(QLatin1StringView("id"));
    out.uuid(message.id);
    writeCaseName(out, QLatin1StringView("role"), toString(message.role));
    out.key(QLatin1StringView("text"));
    out.string(message.text);
    writeStrings(out, QLatin1StringView("contextChips"), message.contextChips);
    writeOptionalString(out, QLatin1StringView("starterBadge"), message.starterBadge);
    writeOptionalString(out, QLatin1StringView("starterSymbol"), message.starterSymbol);
    writeOptionalString(out, QLatin1StringView("model"), message.model);
    // The parts and file changes come from nested writers that can fail, so their results are
    // joined with that of the date.
    bool ok = writeList(out, QLatin1StringView("parts"), message.parts);
    writeIds(out, QLatin1StringView("activityIDs"), message.activityIDs);
    ok = writeList(out, QLatin1StringView("fileChanges"), message.fileChanges) && ok;
    out.key(QLatin1StringView("date"));
    ok = out.number(message.date.secondsSince2001) && ok;
    out.key(QLatin1StringView("isStreaming"));
    out.boolean(message.isStreaming);
    out.endObject();
    return ok;
}

bool write(JSONTextWriter& out, const MessagePart& part)
{
    // Indexed by the position of the held alternative, so the order must be that of Content. There
    // is no entry for UnknownPart at index 4, which is why that case returns before the array is
    // used.
    static const char* const keys[] = {"text", "action", "question", "permission"};
    out.beginObject();
    out.key(QLatin1StringView("id"));
    out.uuid(part.id);
    out.key(QLatin1StringView("content"));
    if (const UnknownPart* unknown = part.as<UnknownPart>()) {
        // The stored value is the whole content object, its case key included, so it is written
        // without the wrapping below. Only the part's own object is open here, hence a single
        // endObject.
        const bool written = out.value(unknown->content);
        out.endObject();
        return written;
    }
    // A text part "hi" gets the content {"text":{"_0":"hi"}}: one object for the case, one for its
    // payload.
    out.beginObject();
    out.key(QLatin1StringView(keys[part.content.index()]));
    out.beginObject();
    out.key(QLatin1StringView("_0"));
    // Text cannot fail here; the nested writers replace this with their own result. The last
    // branch dereferences unchecked, as PermissionAsk is the one alternative left.
    bool ok = true;
    if (const GrowingText* text = part.as<GrowingText>())
        out.string(text->view());
    else if (const ActionRow* row = part.as<ActionRow>())
        ok = write(out, *row);
    else if (const AgentQuestion* question = part.as<AgentQuestion>())
        ok = write(out, *question);
    else
        ok = write(out, *part.as<PermissionAsk>());
    // Closes the payload, the case object and the part, in that order.
    out.endObject();
    out.endObject();
    out.endObject();
    return ok;
}

// The optional members appear only when set. Of the calls here, the nested status is the one whose
// result is passed on.
bool write(JSONTextWriter& out, const ActionRow& row)
{
    out.beginObject();
    out.key(QLatin1StringView("id"));
    out.uuid(row.id);
    writeCaseName(out, QLatin1StringView("kind"), toString(row.kind));
    out.key(QLatin1StringView("text"));
    out.string(row.text);
    writeIds(out, QLatin1StringView("nodeIDs"), row.nodeIDs);
    writeOptionalString(out, QLatin1StringView("path"), row.path);
    if (row.changeID) {
        out.key(QLatin1StringView("changeID"));
        out.uuid(*row.changeID);
    }
    writeOptionalString(out, QLatin1StringView("output"), row.output);
    bool ok = true;
    if (row.status) {
        out.key(QLatin1StringView("status"));
        ok = write(out, *row.status);
    }
    out.endObject();
    return ok;
}

// The kind's name is the key, so toString must give the names listed in the decoder. Exit code 1
// is written as {"finished":{"_0":1}}, a running command as {"running":{}}: the inner object is
// there even when empty, since the decoder opens it for every kind.
bool write(JSONTextWriter& out, const CommandStatus& status)
{
    out.beginObject();
    out.key(QLatin1StringView(toString(status.kind).toLatin1()));
    out.beginObject();
    if (status.kind == CommandStatus::Kind::finished) {
        out.key(QLatin1StringView("_0"));
        out.number(double(status.exitCode));
    }
    out.endObject();
    out.endObject();
    return true;
}

// An open question has no "answer" key; one answered with "" has it, so it does not become open
// again when read back.
bool write(JSONTextWriter& out, const AgentQuestion& question)
{
    out.beginObject();
    out.key(QLatin1StringView("text"));
    out.string(question.text);
    writeStrings(out, QLatin1StringView("options"), question.options);
    writeOptionalString(out, QLatin1StringView("answer"), question.answer);
    out.endObject();
    return true;
}

// before is left out when unset, so a missing text and an empty one stay distinct. after is always
// written, as the decoder requires it.
bool write(JSONTextWriter& out, const FileChange& change)
{
    out.beginObject();
    out.key(QLatin1StringView("id"));
    out.uuid(change.id);
    out.key(QLatin1StringView("path"));
    out.string(change.path);
    writeOptionalString(out, QLatin1StringView("before"), change.before);
    out.key(QLatin1StringView("after"));
    out.string(change.after);
    out.key(QLatin1StringView("added"));
    out.number(double(change.added));
    out.key(QLatin1StringView("removed"));
    out.number(double(change.removed));
    out.endObject();
    return true;
}

// Leaves out decision, change and risks when unset. Only a nested change can make the result
// false.
bool write(JSONTextWriter& out, const PermissionAsk& ask)
{
    out.beginObject();
    out.key(QLatin1StringView("id"));
    out.uuid(ask.id);
    writeCaseName(out, QLatin1StringView("category"), toString(ask.category));
    out.key(QLatin1StringView("text"));
    out.string(ask.text);
    writeIds(out, QLatin1StringView("nodeIDs"), ask.nodeIDs);
    if (ask.decision)
        writeCaseName(out, QLatin1StringView("decision"), toString(*ask.decision));
    bool ok = true;
    if (ask.change) {
        out.key(QLatin1StringView("change"));
        ok = write(out, *ask.change);
    }
    out.key(QLatin1StringView("dangerous"));
    out.boolean(ask.dangerous);
    // A set but empty list is written as [], an unset one not at all, so both come back as they
    // were.
    if (ask.risks) {
        out.key(QLatin1StringView("risks"));
        out.beginArray();
        for (const CommandRisk risk : *ask.risks)
            out.latin1String(QLatin1StringView(toString(risk).toLatin1()));
        out.endArray();
    }
    out.endObject();
    return ok;
}

// Succeeds when all content blocks do; the turn's object is closed either way.
bool write(JSONTextWriter& out, const ChatTurn& turn)
{
    out.beginObject();
    writeCaseName(out, QLatin1StringView("role"), toString(turn.role));
    const bool ok = writeList(out, QLatin1StringView("content"), turn.content);
    out.endObject();
    return ok;
}

// Each branch writes its case key, opens the payload object and leaves it open; the two endObject
// calls after the chain close payload and block. A new branch has to keep to this, or the nesting
// breaks.
bool write(JSONTextWriter& out, const ContentBlock& block)
{
    bool ok = true;
    out.beginObject();
    if (const auto* text = block.as<ContentBlock::Text>()) {
        out.key(QLatin1StringView("text"));
        out.beginObject();
        out.key(QLatin1StringView("_0"));
        out.string(text->text);
    } else if (const auto* use = block.as<ContentBlock::ToolUse>()) {
        out.key(QLatin1StringView("toolUse"));
        out.beginObject();
        out.key(QLatin1StringView("id"));
        out.string(use->id);
        out.key(QLatin1StringView("name"));
        out.string(use->name);
        out.key(QLatin1StringView("input"));
        // The tool's input is free JSON, written through value(), whose result decides whether the
        // block succeeds.
        ok = out.value(use->input);
    } else if (const auto* result = block.as<ContentBlock::ToolResult>()) {
        out.key(QLatin1StringView("toolResult"));
        out.beginObject();
        out.key(QLatin1StringView("toolUseID"));
        out.string(result->toolUseID);
        out.key(QLatin1StringView("content"));
        out.string(result->content);
        out.key(QLatin1StringView("isError"));
        out.boolean(result->isError);
    } else if (const auto* images = block.as<ContentBlock::ToolResultImages>()) {
        out.key(QLatin1StringView("toolResultImages"));
        out.beginObject();
        out.key(QLatin1StringView("toolUseID"));
        out.string(images->toolUseID);
        out.key(QLatin1StringView("content"));
        out.string(images->content);
        writeStrings(out, QLatin1StringView("images"), images->images);
        out.key(QLatin1StringView("isError"));
        out.boolean(images->isError);
    } else {
        out.key(QLatin1StringView("raw"));
        out.beginObject();
        out.key(QLatin1StringView("_0"));
        // Reached when none of the four types above is held, so the get finds a Raw.
        ok = out.value(std::get<ContentBlock::Raw>(block.value).value);
    }
    out.endObject();
    out.endObject();
    return ok;
}

// Runs a fresh writer over one value. When write reports a failure, the text produced so far is
// dropped and nullopt returned, so a caller does not get half a record.
template <typename T>
std::optional<QByteArray> storedText(const T& value)
{
    JSONTextWriter out(false);
    if (!write(out, value))
        return std::nullopt;
    return out.take();
}

// The template's body is in this file, so other source files can link only to the types
// instantiated here. A further type needs a write overload and a line in this list.
template std::optional<QByteArray> storedText(const Session&);
template std::optional<QByteArray> storedText(const ChatMessage&);
template std::optional<QByteArray> storedText(const MessagePart&);
template std::optional<QByteArray> storedText(const ActionRow&);
template std::optional<QByteArray> storedText(const CommandStatus&);
template std::optional<QByteArray> storedText(const AgentQuestion&);
template std::optional<QByteArray> storedText(const FileChange&);
template std::optional<QByteArray> storedText(const PermissionAsk&);
template std::optional<QByteArray> storedText(const ChatTurn&);
template std::optional<QByteArray> storedText(const ContentBlock&);

} // namespace wexly

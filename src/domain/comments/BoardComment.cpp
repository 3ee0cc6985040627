// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/comments/BoardComment.h"

#include "domain/core/Uuid.h"
#include "domain/json/JSONCoding.h"

#include <algorithm>
#include <cmath>

namespace wexly {

// ---------------------------------------------------------------- intent

QString toString(CommentIntent intent)
{
    // These words are also what fromString matches against, so changing one changes which texts
    // are accepted.
    switch (intent) {
    case CommentIntent::comment:
        return QStringLiteral("comment");
    case CommentIntent::question:
        return QStringLiteral("question");
    case CommentIntent::task:
        return QStringLiteral("task");
    }
    // Reached only by a value outside the enumerators; with no default case, a compiler can warn
    // when a new intent is not handled.
    return {};
}

// Parses by comparing with toString for each entry of allCommentIntents, so a new intent must be
// added to that array to be readable. The match is case-sensitive ("Task" fails), and out is left
// untouched on failure.
bool fromString(QStringView text, CommentIntent& out)
{
    for (CommentIntent intent : allCommentIntents) {
        if (text == toString(intent)) {
            out = intent;
            return true;
        }
    }
    return false;
}

// Display text only in the sense that fromString does not read it: it can be reworded without
// changing which intents parse.
QString label(CommentIntent intent)
{
    switch (intent) {
    case CommentIntent::comment:
        return QStringLiteral("コメント");
    case CommentIntent::question:
        return QStringLiteral("AI に質問");
    case CommentIntent::task:
        return QStringLiteral("AI に依頼");
    }
    return {};
}

// ---------------------------------------------------------------- thread

BoardComment::Message BoardComment::Message::create(Author author, QString text)
{
    // The values follow the declaration order of Message's fields, id, author, text, at;
    // reordering the struct means reordering this list.
    return {newUuid(), std::move(author), std::move(text), Date::now()};
}

BoardComment BoardComment::create(Point point, QList<Message> messages, std::optional<QUuid> target)
{
    // The fields not set here keep their defaults. In particular asksAI stays empty, so a new
    // thread does not await the AI until a caller sets it.
    BoardComment comment;
    comment.id = newUuid();
    comment.target = target;
    comment.point = point;
    comment.messages = std::move(messages);
    comment.createdAt = Date::now();
    return comment;
}

// The thread has no author of its own: it is the author of the first message, and nothing for a
// thread without messages.
std::optional<Author> BoardComment::author() const
{
    if (messages.isEmpty())
        return std::nullopt;
    return messages.first().author;
}

QString BoardComment::text() const
{
    return messages.isEmpty() ? QString() : messages.first().text;
}

// Everything after the opening message; a thread with one message gives an empty list.
QList<BoardComment::Message> BoardComment::replies() const
{
    return messages.isEmpty() ? QList<Message>() : messages.mid(1);
}

Date BoardComment::lastActivity() const
{
    // Relies on messages being oldest first, since it takes the last one rather than searching for
    // the latest date. Resolving a thread does not count as activity here.
    return messages.isEmpty() ? createdAt : messages.last().at;
}

// Derived from the thread's state on each call, so no flag has to be cleared when an agent
// answers: its message becomes the last one and the result turns false. A later message by someone
// who is not an agent turns it true again.
bool BoardComment::awaitsAI() const
{
    // An absent asksAI counts as not asking, and a resolved thread owes no answer whatever its
    // last message is.
    if (!isAskingAI() || isResolved())
        return false;
    // An agent session has taken the request over.
    if (intent == CommentIntent::task && handedOff == true && sessionID)
        return false;
    if (messages.isEmpty())
        return false;
    return !messages.last().author.isAgent();
}

// The main target comes first and the stored order of the others is kept: target A with additional
// B, A, B gives A, B. A thread on a free point gives an empty list.
QList<QUuid> BoardComment::targetIDs() const
{
    QList<QUuid> ids;
    if (target)
        ids.append(*target);
    if (additionalTargets) {
        for (const QUuid& id : *additionalTargets) {
            if (!ids.contains(id))
                ids.append(id);
        }
    }
    return ids;
}

Point BoardComment::location(const std::optional<Rect>& targetFrame) const
{
    // Without a target, or when the caller has no frame for it, the stored board position is used
    // and the anchor is ignored.
    if (!target || !targetFrame)
        return point;
    // An anchor from a file or an agent may lie off its element, or be no number: the pin
    // stays on the element's edge, at the top-right corner for no number.
    const auto fraction = [](double value, double fallback) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : fallback; };
    // For a frame at (100, 50) sized 200 by 80, anchor (0.25, 0.5) gives (150, 90). An anchor x of
    // 1.5 is clamped to 1 and gives 300, the right edge.
    return {targetFrame->minX() + targetFrame->width() * fraction(anchor.x, 1),
            targetFrame->minY() + targetFrame->height() * fraction(anchor.y, 0)};
}

// The reverse of location: in a frame at (100, 50) sized 200 by 80, the point (150, 90) gives
// (0.25, 0.5). Points outside the frame land on its nearest edge, so (400, 90) gives (1, 0.5).
Point BoardComment::anchorFor(Point p, const Rect& frame)
{
    // Negative-size rectangles count by their standardised form, so only zero is degenerate.
    if (!(frame.width() > 0) || !(frame.height() > 0))
        return {1, 0};
    const auto clamp = [](double value) { return value <= 0 ? 0.0 : (value > 1 ? 1.0 : value); };
    return {clamp((p.x - frame.minX()) / frame.width()), clamp((p.y - frame.minY()) / frame.height())};
}

bool operator==(const BoardComment::Message& a, const BoardComment::Message& b)
{
    // Texts are compared with canonicallyEqual, so the hash of a message must use canonicalHash:
    // messages that compare equal have to hash equal.
    return a.id == b.id && a.author == b.author && canonicallyEqual(a.text, b.text) && a.at == b.at;
}

bool operator==(const BoardComment& a, const BoardComment& b)
{
    // Presence is compared first, so once a.work is known to be set, b.work is set too and both
    // can be dereferenced.
    const bool sameWork = a.work.has_value() == b.work.has_value() && (!a.work || canonicallyEqual(*a.work, *b.work));
    return a.id == b.id && a.target == b.target && a.anchor == b.anchor && a.point == b.point &&
           a.messages == b.messages && a.resolved == b.resolved && a.createdAt == b.createdAt &&
           a.asksAI == b.asksAI && sameWork && a.handedOff == b.handedOff &&
           a.additionalTargets == b.additionalTargets && a.intent == b.intent && a.sessionID == b.sessionID;
}

namespace {

// Absent and present hash apart, so that setting any optional field changes the hash.
template <typename T, typename Hash>
size_t hashOptional(const std::optional<T>& value, size_t seed, Hash hash)
{
    // Example: asksAI absent mixes in 0, while asksAI set to false mixes in 1 and then false, so
    // the two states take different paths.
    return value ? hash(*value, ::qHash(1, seed)) : ::qHash(0, seed);
}

size_t hashUuid(const QUuid& id, size_t seed)
{
    return ::qHash(id, seed);
}

} // namespace

size_t qHash(const BoardComment::Message& message, size_t seed) noexcept
{
    // Each result is the seed of the next call, so every field and its position count. The four
    // fields are the ones operator== compares.
    seed = qHash(message.author, ::qHash(message.id, seed));
    return qHash(message.at, canonicalHash(message.text, seed));
}

size_t qHash(const BoardComment::Resolution& resolution, size_t seed) noexcept
{
    return qHash(resolution.at, qHash(resolution.by, seed));
}

// Covers the same fields as operator==. A field added to one should be added to the other, and a
// field must never be hashed in a way that tells apart values operator== treats as equal.
size_t qHash(const BoardComment& comment, size_t seed) noexcept
{
    seed = ::qHash(comment.id, seed);
    seed = hashOptional(comment.target, seed, hashUuid);
    seed = qHash(comment.point, qHash(comment.anchor, seed));
    for (const BoardComment::Message& message : comment.messages)
        seed = qHash(message, seed);
    // Mixing in the count marks where the list of messages ends; the additional targets below do
    // the same.
    seed = ::qHash(comment.messages.size(), seed);
    seed = hashOptional(comment.resolved, seed, [](const auto& r, size_t s) { return qHash(r, s); });
    seed = qHash(comment.createdAt, seed);
    seed = hashOptional(comment.asksAI, seed, [](bool v, size_t s) { return ::qHash(v, s); });
    seed = hashOptional(comment.work, seed, [](const QString& v, size_t s) { return canonicalHash(v, s); });
    seed = hashOptional(comment.handedOff, seed, [](bool v, size_t s) { return ::qHash(v, s); });
    seed = hashOptional(comment.additionalTargets, seed, [](const QList<QUuid>& ids, size_t s) {
        for (const QUuid& id : ids)
            s = ::qHash(id, s);
        return ::qHash(ids.size(), s);
    });
    // Hashed through int, so the result depends on the order of the enumerators.
    seed = hashOptional(comment.intent, seed, [](CommentIntent v, size_t s) { return ::qHash(int(v), s); });
    return hashOptional(comment.sessionID, seed, hashUuid);
}

// ---------------------------------------------------------------- JSON

namespace {

// A point is stored as [x, y].
struct StoredPoint {
    // Refers to the caller's Point instead of holding one. Its own type lets the reader pick the
    // decode overload below, which writes straight into the comment's field.
    Point& point;
};

bool decode(JSONDecoder& d, const JSONValue& json, StoredPoint& out)
{
    if (!json.isArray())
        return d.typeMismatch("配列");
    const JSONArray& array = json.array();
    // Only a shorter array is refused; elements after the second are ignored, so [3, 4, 5] reads
    // as (3, 4).
    if (array.size() < 2)
        return d.fail(DecodingError::Kind::valueNotFound, QStringLiteral("座標には数値が二つ必要です"));
    for (qsizetype i = 0; i < 2; ++i) {
        if (!array[i].isNumber()) {
            // The index is pushed so that the error names the faulty element, and popped before
            // leaving so that the decoder's path is balanced again.
            d.push(QString::number(i));
            d.typeMismatch("数値");
            d.pop();
            return false;
        }
    }
    // Written only after both elements have been checked, so a failure leaves the point as it was.
    out.point = {array[0].number(), array[1].number()};
    return true;
}

JSONValue encodePoint(Point point)
{
    return JSONValue(JSONArray{JSONValue(point.x), JSONValue(point.y)});
}

} // namespace

bool decode(JSONDecoder& d, const JSONValue& json, BoardComment::Message& out)
{
    JSONObjectReader reader(d, json);
    // The chain stops at the first field that fails, so the order here decides which error is
    // reported when several fields are bad.
    return reader.required(u"id", out.id) && reader.required(u"author", out.author) &&
           reader.required(u"text", out.text) && reader.required(u"at", out.at);
}

JSONValue encode(const JSONEncoder& e, const BoardComment::Message& message)
{
    JSONObjectWriter writer(e);
    writer.set(QStringLiteral("id"), message.id);
    writer.set(QStringLiteral("author"), message.author);
    writer.set(QStringLiteral("text"), message.text);
    writer.set(QStringLiteral("at"), message.at);
    return writer.finish();
}

bool decode(JSONDecoder& d, const JSONValue& json, BoardComment::Resolution& out)
{
    JSONObjectReader reader(d, json);
    return reader.required(u"by", out.by) && reader.required(u"at", out.at);
}

JSONValue encode(const JSONEncoder& e, const BoardComment::Resolution& resolution)
{
    JSONObjectWriter writer(e);
    writer.set(QStringLiteral("by"), resolution.by);
    writer.set(QStringLiteral("at"), resolution.at);
    return writer.finish();
}

bool decode(JSONDecoder& d, const JSONValue& json, BoardComment& out)
{
    JSONObjectReader reader(d, json);
    // The wrappers refer to out's own fields, so reading them fills out.anchor and out.point with
    // no copy afterwards.
    StoredPoint anchor{out.anchor}, point{out.point};
    // Keys read with required must match those written with set in encode, and keys read with
    // optional those written with setIfPresent. A new field has to be added on both sides, and it
    // has to be optional if data without it is still to load.
    return reader.required(u"id", out.id) && reader.optional(u"target", out.target) &&
           reader.required(u"anchor", anchor) && reader.required(u"point", point) &&
           reader.required(u"messages", out.messages) && reader.optional(u"resolved", out.resolved) &&
           reader.required(u"createdAt", out.createdAt) && reader.optional(u"asksAI", out.asksAI) &&
           reader.optional(u"work", out.work) && reader.optional(u"handedOff", out.handedOff) &&
           reader.optional(u"additionalTargets", out.additionalTargets) && reader.optional(u"intent", out.intent) &&
           reader.optional(u"sessionID", out.sessionID);
}

JSONValue encode(const JSONEncoder& e, const BoardComment& comment)
{
    JSONObjectWriter writer(e);
    writer.set(QStringLiteral("id"), comment.id);
    writer.setIfPresent(QStringLiteral("target"), comment.target);
    // Goes through encodePoint so that the value has the two-element array form StoredPoint reads
    // back.
    writer.set(QStringLiteral("anchor"), encodePoint(comment.anchor));
    writer.set(QStringLiteral("point"), encodePoint(comment.point));
    writer.set(QStringLiteral("messages"), comment.messages);
    writer.setIfPresent(QStringLiteral("resolved"), comment.resolved);
    writer.set(QStringLiteral("createdAt"), comment.createdAt);
    writer.setIfPresent(QStringLiteral("asksAI"), comment.asksAI);
    writer.setIfPresent(QStringLiteral("work"), comment.work);
    writer.setIfPresent(QStringLiteral("handedOff"), comment.handedOff);
    writer.setIfPresent(QStringLiteral("additionalTargets"), comment.additionalTargets);
    writer.setIfPresent(QStringLiteral("intent"), comment.intent);
    writer.setIfPresent(QStringLiteral("sessionID"), comment.sessionID);
    return writer.finish();
}

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Author.h"
#include "domain/core/Date.h"
#include "domain/core/Geometry.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class JSONDecoder;
class JSONEncoder;
class JSONValue;

// What the author of a thread wants.
enum class CommentIntent { comment, question, task };

inline constexpr CommentIntent allCommentIntents[] = {CommentIntent::comment, CommentIntent::question,
                                                      CommentIntent::task};

QString toString(CommentIntent intent);
bool fromString(QStringView text, CommentIntent& out);
// The text shown for the intent.
QString label(CommentIntent intent);

// A comment thread pinned to a free board point or to nodes.
struct BoardComment {
    struct Message {
        QUuid id;
        Author author;
        QString text;
        Date at;

        // A new message under a fresh id, written now.
        static Message create(Author author, QString text);

        friend bool operator==(const Message& a, const Message& b);
    };

    struct Resolution {
        Author by;
        Date at;

        friend bool operator==(const Resolution&, const Resolution&) = default;
    };

    QUuid id;
    std::optional<QUuid> target;
    Point anchor{1, 0};                         // fractions of the target's frame
    Point point;                                // board position of the pin
    QList<Message> messages;                    // oldest first; the first is the thread's own text
    std::optional<Resolution> resolved;
    Date createdAt;
    std::optional<bool> asksAI;
    std::optional<QString> work;
    std::optional<bool> handedOff;
    std::optional<QList<QUuid>> additionalTargets;
    std::optional<CommentIntent> intent;
    std::optional<QUuid> sessionID;

    // A new thread under a fresh id, created now, anchored at the top-right corner.
    static BoardComment create(Point point, QList<Message> messages = {}, std::optional<QUuid> target = {});

    bool isResolved() const { return resolved.has_value(); }
    std::optional<Author> author() const;
    QString text() const;
    QList<Message> replies() const;
    Date lastActivity() const;
    bool isAskingAI() const { return asksAI.value_or(false); }
    // The AI owes the thread an answer.
    bool awaitsAI() const;
    bool awaitsWork() const { return !isResolved() && work.has_value(); }
    // target, then additionalTargets, each id once.
    QList<QUuid> targetIDs() const;
    // Where the pin is, given the target's frame when the thread has one.
    Point location(const std::optional<Rect>& targetFrame) const;

    // The anchor fractions of a board point inside a rectangle, clamped to 0...1.
    static Point anchorFor(Point p, const Rect& frame);

    friend bool operator==(const BoardComment& a, const BoardComment& b);
};

size_t qHash(const BoardComment::Message& message, size_t seed = 0) noexcept;
size_t qHash(const BoardComment::Resolution& resolution, size_t seed = 0) noexcept;
size_t qHash(const BoardComment& comment, size_t seed = 0) noexcept;

bool decode(JSONDecoder& d, const JSONValue& json, BoardComment::Message& out);
bool decode(JSONDecoder& d, const JSONValue& json, BoardComment::Resolution& out);
bool decode(JSONDecoder& d, const JSONValue& json, BoardComment& out);
JSONValue encode(const JSONEncoder& e, const BoardComment::Message& message);
JSONValue encode(const JSONEncoder& e, const BoardComment::Resolution& resolution);
JSONValue encode(const JSONEncoder& e, const BoardComment& comment);

} // namespace wexly

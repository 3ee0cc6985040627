// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>

namespace wexly {

class JSONObject;
class JSONValue;

// Writes JSON text straight into one buffer: pretty (members and elements on lines of their
// own, two spaces per level, ": " after keys) or compact. Keys are written as given, so
// callers write them in sorted order; numbers take the shortest form that reads back exactly.
// Typed records write themselves through it without building a JSONValue first.
class JSONTextWriter {
public:
    // With `escapeSolidus`, every "/" inside strings is written as "\/".
    explicit JSONTextWriter(bool pretty, bool escapeSolidus = false);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();

    // The key of the next member. The Latin-1 form is for keys known to need no escaping.
    void key(QLatin1StringView key);
    void key(QStringView key);

    // A value: after key(), or the next element of the open array.
    void string(QStringView text);
    void latin1String(QLatin1StringView text); // no character needs escaping
    void uuid(const QUuid& id);                 // the canonical upper-case form
    // False, writing nothing, when the number is not finite.
    bool number(double value);
    void boolean(bool value);
    void null();
    // False when the value holds a number that is not finite; the text is then unusable.
    bool value(const JSONValue& value);
    bool object(const JSONObject& object);

    qsizetype size() const { return m_used; }
    QByteArray take();

    // Hands the text to `sink` a piece of about `piece` bytes at a time instead of keeping it
    // all; finish with flush(). Once the sink refuses a piece, the rest is dropped.
    using Sink = std::function<bool(QByteArrayView)>;
    void setSink(Sink sink, qsizetype piece = qsizetype(1) << 18);
    // What is buffered goes to the sink; false when the sink refused any piece.
    bool flush();

private:
    void beforeValue();
    void separate();
    void newline(int depth);
    bool writeValue(const JSONValue& value, int depth);
    bool writeObject(const JSONObject& object, int depth);
    bool writeArray(const QList<JSONValue>& array, int depth);
    void writeString(QStringView text);
    void append(const char* text, qsizetype length);
    void append(char c)
    {
        *room(1) = c;
        ++m_used;
    }
    // Space for n more bytes after the used ones.
    char* room(qsizetype n)
    {
        if (m_used + n > m_capacity)
            makeRoom(n);
        return m_data + m_used;
    }
    void makeRoom(qsizetype n);
    void grow(qsizetype n);

    QByteArray m_buffer;
    char* m_data = nullptr; // the buffer's bytes and size, kept at hand
    qsizetype m_capacity = 0;
    qsizetype m_used = 0;
    const bool m_pretty;
    const bool m_escapeSolidus;
    int m_depth = 0;
    bool m_first = true;     // nothing written yet in the open container
    bool m_afterKey = false; // a key waits for its value
    QList<bool> m_outerFirst;
    Sink m_sink;
    bool m_sinkRefused = false;
};

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/project/OrderedJSON.h"

namespace wexly {

// Builds the object as growing text: the first key opens the brace, later ones add a comma, and
// text() puts the closing brace on a copy, so adding may go on after it. A value that cannot be
// written clears m_ok for good and makes text() give nullopt. Keys are written unescaped and
// repeated keys are not caught.
void OrderedJSON::addRaw(QLatin1StringView key, const QByteArray& text)
{
    m_text += m_text.isEmpty() ? "{\"" : ",\"";
    m_text += QByteArrayView(key.data(), key.size());
    m_text += "\":";
    m_text += text;
}

void OrderedJSON::add(QLatin1StringView key, const JSONValue& value)
{
    const std::optional<QByteArray> text = value.encoded(false);
    if (!text) {
        m_ok = false;
        return;
    }
    addRaw(key, *text);
}

void OrderedJSON::add(QLatin1StringView key, const OrderedJSON& object)
{
    // A failed inner object fails this one too, so the failure climbs to the outermost text().
    const std::optional<QByteArray> text = object.text();
    if (!text) {
        m_ok = false;
        return;
    }
    addRaw(key, *text);
}

void OrderedJSON::addArray(QLatin1StringView key, const QList<QByteArray>& elements)
{
    QByteArray text = "[";
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (i > 0)
            text += ',';
        text += elements[i];
    }
    text += ']';
    addRaw(key, text);
}

std::optional<QByteArray> OrderedJSON::text() const
{
    if (!m_ok)
        return std::nullopt;
    return m_text.isEmpty() ? QByteArray("{}") : m_text + '}';
}

// Apply it once only: a second pass turns "\/" into "\\/".
QByteArray escapeSolidus(QByteArray text)
{
    return text.replace("/", "\\/");
}

} // namespace wexly

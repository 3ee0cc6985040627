// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/asks/Asks.h"

#include "domain/core/TextTrimming.h"
#include "domain/json/JSONValue.h"

namespace wexly {

// Turns the props of question and action nodes into forms, options, status and delivery targets,
// and builds the patches that record or clear an answer. Nothing is cached: each reader looks its
// prop up again, and text props go through stringProp(), so a value of another JSON type counts as
// missing. choices() builds on form(), which falls back on options() when no valid form is stored.
// answered() and retracted() name the same six props, so a prop added to one belongs in the other
// too.
QString toString(Asks::Form form)
{
    switch (form) {
    case Asks::Form::choose:
        return QStringLiteral("choose");
    case Asks::Form::multi:
        return QStringLiteral("multi");
    case Asks::Form::write:
        return QStringLiteral("write");
    case Asks::Form::yesno:
        return QStringLiteral("yesno");
    }
    return {};
}

// Compares against toString() for each entry of allForms, so the two directions cannot drift
// apart. On a mismatch out keeps its old value.
bool fromString(QStringView text, Asks::Form& out)
{
    for (Asks::Form form : Asks::allForms) {
        if (text == toString(form)) {
            out = form;
            return true;
        }
    }
    return false;
}

namespace Asks {

namespace {

// The result points into props, so it must not outlive them or a change to them.
const QString* stringProp(const JSONObject& props, QStringView key)
{
    const JSONValue* value = props.find(key);
    return value && value->isString() ? &value->string() : nullptr;
}

// Does no bounds check: the caller must make sure that from + count lies within the text. Only
// ASCII digits pass, not the digits of other scripts.
bool isDigits(QStringView text, qsizetype from, qsizetype count)
{
    for (qsizetype i = from; i < from + count; ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    }
    return true;
}

// "YYYY-MM-DDTHH:MM:SS" followed by "Z" or "+HH:MM"/"-HH:MM"; no fractions of a second.
bool isInternetDateTime(QStringView text)
{
    // The length test comes first because the fixed indexes below rely on it: 20 characters with
    // "Z", 25 with an offset. Only the shape is checked, so month 99 passes here and is left to
    // Date::fromISO8601().
    if (text.size() != 20 && text.size() != 25)
        return false;
    const bool shape = isDigits(text, 0, 4) && text[4] == u'-' && isDigits(text, 5, 2) && text[7] == u'-' &&
                       isDigits(text, 8, 2) && text[10] == u'T' && isDigits(text, 11, 2) && text[13] == u':' &&
                       isDigits(text, 14, 2) && text[16] == u':' && isDigits(text, 17, 2);
    if (!shape)
        return false;
    if (text.size() == 20)
        return text[19] == u'Z';
    return (text[19] == u'+' || text[19] == u'-') && isDigits(text, 20, 2) && text[22] == u':' &&
           isDigits(text, 23, 2);
}

} // namespace

QString Delivery::stored() const
{
    switch (kind) {
    case Kind::session:
        return QStringLiteral("session:") + name;
    case Kind::terminal:
        return QStringLiteral("terminal:") + name;
    case Kind::board:
        break;
    }
    return QStringLiteral("board");
}

// Reverses stored(). The offsets 8 and 9 are the lengths of "session:" and "terminal:", and the
// rest is kept whole, so "session:a:b" gives the name "a:b". The prefixes are case-sensitive, and
// any other text gives nothing.
std::optional<Delivery> Delivery::from(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    if (*text == u"board")
        return board();
    if (text->startsWith(u"session:"))
        return session(text->mid(8));
    if (text->startsWith(u"terminal:"))
        return terminal(text->mid(9));
    return std::nullopt;
}

Form form(const JSONObject& props)
{
    Form value{};
    if (const QString* text = stringProp(props, u"form"); text && fromString(*text, value))
        return value;
    // Reached for a missing form and for an unknown one: with usable options the question is a
    // choice, without them it is free text.
    return options(props).isEmpty() ? Form::write : Form::choose;
}

QStringList options(const JSONObject& props)
{
    QStringList result;
    const QString* text = stringProp(props, u"options");
    if (!text)
        return result;
    qsizetype start = 0;
    // Runs one step past the last character so that the final piece is closed as well. "a|
    // |b\r\nc" gives a, b and c, as the blank piece is dropped.
    for (qsizetype i = 0; i <= text->size(); ++i) {
        if (i < text->size() && (*text)[i] != u'\n' && (*text)[i] != u'|')
            continue;
        qsizetype end = i;
        // A carriage return before a line feed belongs to the line break.
        if (i < text->size() && (*text)[i] == u'\n' && end > start && (*text)[end - 1] == u'\r')
            --end;
        const QString piece = trimmedBlanks(QStringView(*text).mid(start, end - start));
        if (!piece.isEmpty())
            result.append(piece);
        start = i + 1;
    }
    return result;
}

QStringList choices(const JSONObject& props)
{
    if (form(props) == Form::yesno)
        return {QStringLiteral("はい"), QStringLiteral("いいえ")};
    return options(props);
}

Status status(const JSONObject& props)
{
    // Checked before the answer, so a resolved ask stays resolved whether or not it has one. Only
    // the boolean true counts; an empty answer further down still means waiting.
    if (const JSONValue* resolved = props.find(u"resolved"); resolved && resolved->isBool() && resolved->boolean())
        return Status::resolved;
    if (const QString* answer = stringProp(props, u"answer"); answer && !answer->isEmpty())
        return Status::answered;
    return Status::waiting;
}

bool isComment(const JSONObject& props)
{
    const QString* display = stringProp(props, u"display");
    return display && *display == u"comment";
}

std::optional<Date> answeredAt(const JSONObject& props)
{
    const QString* text = stringProp(props, u"answeredAt");
    if (!text || !isInternetDateTime(*text))
        return std::nullopt;
    return Date::fromISO8601(*text);
}

bool isStale(const Date& createdAt, const Date& now)
{
    return now.secondsSince2001 - createdAt.secondsSince2001 >= 1800;
}

JSONObject answered(const QString& answer, const QString& answeredBy, const Delivery& delivery,
                    const std::optional<QString>& delivered, const Date& now)
{
    // The null for resolved reopens a cleared ask, since status() would otherwise go on reporting
    // resolved. A missing delivered likewise becomes null, so a value from an earlier answer does
    // not linger.
    return JSONObject{
        {QStringLiteral("answer"), JSONValue(answer)},
        {QStringLiteral("answeredBy"), JSONValue(answeredBy)},
        {QStringLiteral("answeredAt"), JSONValue(now.iso8601())},
        {QStringLiteral("deliveredTo"), JSONValue(delivery.stored())},
        {QStringLiteral("delivered"), delivered ? JSONValue(*delivered) : JSONValue()},
        {QStringLiteral("resolved"), JSONValue()},
    };
}

JSONObject retracted()
{
    return JSONObject{
        {QStringLiteral("answer"), JSONValue()},      {QStringLiteral("answeredBy"), JSONValue()},
        {QStringLiteral("answeredAt"), JSONValue()},  {QStringLiteral("deliveredTo"), JSONValue()},
        {QStringLiteral("delivered"), JSONValue()},   {QStringLiteral("resolved"), JSONValue()},
    };
}

} // namespace Asks

} // namespace wexly

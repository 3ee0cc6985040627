// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/asks/AskTexts.h"

#include "domain/core/EnumNames.h"
#include "domain/json/JSONValue.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

#include <cmath>

namespace wexly {

// Words the state of asks for the interface: the form of an answer, where it was delivered, what a
// retraction did and how long ago something happened. statusLine joins several of these into one
// line from an ask's props, and Retraction::text borrows the short name of a delivery. Nothing is
// kept between calls, and the current time comes from the caller.
QString label(Asks::Form form)
{
    switch (form) {
    case Asks::Form::choose:
        return localizedText("一つ選ぶ");
    case Asks::Form::multi:
        return localizedText("いくつか選ぶ");
    case Asks::Form::write:
        return localizedText("書いて答える");
    case Asks::Form::yesno:
        return localizedText("はい／いいえ");
    }
    return {};
}

namespace Asks {

QString Delivery::text() const
{
    switch (kind) {
    case Kind::session:
        return localizedText("「%1」に送った").arg(name);
    case Kind::terminal:
        return localizedText("ターミナル「%1」に入れた（↩ で送る）").arg(name);
    case Kind::board:
        break;
    }
    // The board wording is also what any kind without a case of its own would get.
    return localizedText("ボードに残した（相手が次に読むときに届く）");
}

QString Delivery::shortText() const
{
    switch (kind) {
    case Kind::session:
        return u'「' + name + u'」';
    case Kind::terminal:
        return localizedText("ターミナル「%1」").arg(name);
    case Kind::board:
        break;
    }
    return localizedText("ボード");
}

QString Retraction::text() const
{
    if (kind == Kind::withdrawn)
        return localizedText("取り消した");
    // A retraction that carries no delivery is worded as one to the board.
    return localizedText("記録は戻した。%1には届いているので、変えるなら伝える")
        .arg(delivery.value_or(Delivery::board()).shortText());
}

QString relative(const Date& date, const Date& now)
{
    // An infinitely old date gives an infinite age that passes the 60 second test, hence the
    // separate finite check.
    const double seconds = now.secondsSince2001 - date.secondsSince2001;
    // A date in the future, or one that is no number, counts as just now.
    if (!(seconds >= 60) || !std::isfinite(date.secondsSince2001))
        return localizedText("たった今");
    // Ages are cut down, not rounded: 119 seconds is 1 minute and 7199 seconds is 1 hour. From
    // 86400 seconds on, the local date and time stand instead.
    if (seconds < 3600)
        return localizedText("%1 分前").arg(qint64(seconds / 60));
    if (seconds < 86400)
        return localizedText("%1 時間前").arg(qint64(seconds / 3600));
    return date.toDateTime().toLocalTime().toString(QStringLiteral("M/d HH:mm"));
}

std::optional<QString> statusLine(const JSONObject& props, const Date& now)
{
    const Status state = status(props);
    // No line while the ask waits, as opposed to a line that may be empty.
    if (state == Status::waiting)
        return std::nullopt;
    QStringList parts;
    // Missing parts are left out before joining, so no separator is left dangling.
    if (const JSONValue* by = props.find(u"answeredBy"); by && by->isString() && !by->string().isEmpty())
        parts.append(by->string());
    if (const std::optional<Date> at = answeredAt(props))
        parts.append(relative(*at, now));
    const JSONValue* to = props.find(u"deliveredTo");
    // A missing value and one that is not a string both reach Delivery::from as nullopt.
    if (const auto delivery = Delivery::from(to && to->isString() ? std::optional<QString>(to->string()) : std::nullopt))
        parts.append(delivery->text());
    if (state == Status::resolved)
        parts.append(QStringLiteral("片づいた"));
    return parts.join(QStringLiteral(" · "));
}

} // namespace Asks

} // namespace wexly

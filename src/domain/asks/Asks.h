// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Date.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace wexly {

class JSONObject;

// Question and action nodes keep their whole state in their props; these read and patch them.
namespace Asks {

// How a question is answered.
enum class Form { choose, multi, write, yesno };
inline constexpr Form allForms[] = {Form::choose, Form::multi, Form::write, Form::yesno};

enum class Status { waiting, answered, resolved };

// Where an answer or a request went.
struct Delivery {
    enum class Kind { session, terminal, board };

    Kind kind = Kind::board;
    QString name; // the conversation or terminal tab; empty for the board

    static Delivery session(QString name) { return {Kind::session, std::move(name)}; }
    static Delivery terminal(QString name) { return {Kind::terminal, std::move(name)}; }
    static Delivery board() { return {Kind::board, {}}; }

    // "session:NAME", "terminal:NAME" or "board".
    QString stored() const;
    static std::optional<Delivery> from(const std::optional<QString>& text);
    // What happened to the answer, and the recipient alone (AskTexts.cpp).
    QString text() const;
    QString shortText() const;

    friend bool operator==(const Delivery&, const Delivery&) = default;
};

// The outcome of taking an answer back.
struct Retraction {
    enum class Kind { withdrawn, alreadyDelivered };

    Kind kind = Kind::withdrawn;
    std::optional<Delivery> delivery; // whose recipient keeps the text, for alreadyDelivered

    static Retraction withdrawn() { return {Kind::withdrawn, std::nullopt}; }
    static Retraction alreadyDelivered(Delivery delivery) { return {Kind::alreadyDelivered, std::move(delivery)}; }
    // What taking the answer back did (AskTexts.cpp).
    QString text() const;

    friend bool operator==(const Retraction&, const Retraction&) = default;
};

Form form(const JSONObject& props);
QStringList options(const JSONObject& props);
// はい and いいえ for yes-or-no questions, the options otherwise.
QStringList choices(const JSONObject& props);
Status status(const JSONObject& props);
// Shown as a small comment-style pin.
bool isComment(const JSONObject& props);
std::optional<Date> answeredAt(const JSONObject& props);
// Thirty minutes or more since the node was created.
bool isStale(const Date& createdAt, const Date& now);

// The props patch that records an answer or a press (a null value removes the prop).
JSONObject answered(const QString& answer, const QString& answeredBy, const Delivery& delivery,
                    const std::optional<QString>& delivered, const Date& now);
// The props patch that clears an answer.
JSONObject retracted();

} // namespace Asks

// Raw texts "choose", "multi", "write", "yesno".
QString toString(Asks::Form form);
bool fromString(QStringView text, Asks::Form& out);

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/asks/Asks.h"
#include "domain/json/JSONValue.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace asks_tests {

using namespace wexly;

namespace {

// Reads UTF-8 bytes, so Japanese text can stand directly in the literals. The text must be a valid
// JSON object, as the result is used unchecked.
JSONObject props(const char* json)
{
    return JSONValue::parse(QByteArrayView(json))->object();
}

// What the board's update command does with a props patch.
JSONObject patched(JSONObject props, const JSONObject& patch)
{
    for (const auto& [key, value] : patch) {
        // Null in a patch means "remove this key", not "store null". Removing a key that is not
        // there changes nothing, so a patch may clear fields the ask never had.
        if (value.isNull())
            props.remove(key);
        else
            props.insert(key, value);
    }
    return props;
}

} // namespace

// A known form name decides by itself. Otherwise the options decide: at least one usable entry
// makes it choose, none makes it write.
TEST(Asks, FormsOptionsAndChoices)
{
    // Options are split at | and at line breaks, trimmed, and dropped when empty, so " A | B\nC||"
    // gives A, B and C. Duplicates stay. A carriage return goes away as part of a CR LF pair but
    // stays when it stands alone, as in "B\r". An array in place of a string counts as no options.
    // For yesno the choices are the two fixed words, while the options still report what was
    // written.
    const struct {
        const char* props;
        Asks::Form form;
        QStringList options;
        QStringList choices;
    } cases[] = {
        {R"({})", Asks::Form::write, {}, {}},
        {R"({"options": " | |  |"})", Asks::Form::write, {}, {}},
        {R"({"options": " A | B\nC||"})", Asks::Form::choose, {"A", "B", "C"}, {"A", "B", "C"}},
        {R"({"options": "A|A\r\nB\r|C"})", Asks::Form::choose, {"A", "A", "B\r", "C"}, {"A", "A", "B\r", "C"}},
        {R"({"options": ["A", "B"]})", Asks::Form::write, {}, {}},
        {R"({"form": "Choose", "options": "A"})", Asks::Form::choose, {"A"}, {"A"}},
        {R"({"form": "MULTI"})", Asks::Form::write, {}, {}},
        {R"({"form": "multi", "options": "x|y"})", Asks::Form::multi, {"x", "y"}, {"x", "y"}},
        {R"({"form": "write", "options": "x|y"})", Asks::Form::write, {"x", "y"}, {"x", "y"}},
        {R"({"form": "yesno", "options": "x|y"})", Asks::Form::yesno, {"x", "y"}, {"はい", "いいえ"}},
        {R"({"form": "yesno"})", Asks::Form::yesno, {}, {"はい", "いいえ"}},
        {R"({"form": 1, "options": "\u3000全角\t"})", Asks::Form::choose, {"全角"}, {"全角"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.props);
        EXPECT_EQ(Asks::form(props(c.props)), c.form);
        EXPECT_EQ(Asks::options(props(c.props)), c.options);
        EXPECT_EQ(Asks::choices(props(c.props)), c.choices);
    }
    EXPECT_EQ(toString(Asks::Form::yesno), QStringLiteral("yesno"));
}

TEST(Asks, StatusAndDisplay)
{
    // Only a non-empty string counts as an answer, and only the boolean true counts as resolved,
    // not the string "true". Resolved takes precedence whether or not there is an answer.
    const struct {
        const char* props;
        Asks::Status status;
    } cases[] = {
        {R"({})", Asks::Status::waiting},
        {R"({"answer": ""})", Asks::Status::waiting},
        {R"({"answer": 1})", Asks::Status::waiting},
        {R"({"answer": "はい"})", Asks::Status::answered},
        {R"({"answer": "はい", "resolved": "true"})", Asks::Status::answered},
        {R"({"answer": "はい", "resolved": false})", Asks::Status::answered},
        {R"({"resolved": true})", Asks::Status::resolved},
        {R"({"answer": "x", "resolved": true})", Asks::Status::resolved},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Asks::status(props(c.props)), c.status) << c.props;
    // The display value has to be exactly "comment": another case, another type or a missing key
    // does not count.
    EXPECT_TRUE(Asks::isComment(props(R"({"display": "comment"})")));
    EXPECT_FALSE(Asks::isComment(props(R"({"display": "Comment"})")));
    EXPECT_FALSE(Asks::isComment(props(R"({"display": true})")));
    EXPECT_FALSE(Asks::isComment(props(R"({})")));
}

TEST(Asks, AnswerTimes)
{
    // Accepted are whole seconds with a zone, and an offset is converted: 14:06:07+09:00 is
    // 05:06:07Z. Fractions, a missing zone, a space in place of the T, month 13, a bare date and a
    // number give no time rather than a guess.
    const struct {
        const char* props;
        std::optional<QString> expected; // as written back in UTC
    } cases[] = {
        {R"({"answeredAt": "2025-03-04T05:06:07Z"})", QStringLiteral("2025-03-04T05:06:07Z")},
        {R"({"answeredAt": "2025-03-04T14:06:07+09:00"})", QStringLiteral("2025-03-04T05:06:07Z")},
        {R"({"answeredAt": "2025-03-04T05:06:07.123Z"})", std::nullopt},
        {R"({"answeredAt": "2025-03-04T05:06:07"})", std::nullopt},
        {R"({"answeredAt": "2025-03-04 05:06:07Z"})", std::nullopt},
        {R"({"answeredAt": "2025-13-04T05:06:07Z"})", std::nullopt},
        {R"({"answeredAt": "2025-03-04"})", std::nullopt},
        {R"({"answeredAt": 12345})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.props);
        const auto date = Asks::answeredAt(props(c.props));
        // Stops the test when only one side has a value, so both can be dereferenced below.
        ASSERT_EQ(date.has_value(), c.expected.has_value());
        if (date) {
            EXPECT_EQ(date->iso8601(), *c.expected);
        }
    }
    const Date created{1000};
    // An ask goes stale at exactly 1800 seconds, not at 1799. A present earlier than its creation,
    // as with 500 against 1000, does not make it stale.
    EXPECT_FALSE(Asks::isStale(created, Date{1000 + 1799}));
    EXPECT_TRUE(Asks::isStale(created, Date{1000 + 1800}));
    EXPECT_FALSE(Asks::isStale(created, Date{500}));
}

TEST(Asks, Deliveries)
{
    // The name is everything after the first colon, so it may contain colons itself or be empty.
    // Without a colon, "terminal" is no delivery, and the match is case-sensitive.
    const struct {
        std::optional<QString> text;
        std::optional<Asks::Delivery> delivery;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {QStringLiteral("board"), Asks::Delivery::board()},
        {QStringLiteral("Board"), std::nullopt},
        {QStringLiteral("session:"), Asks::Delivery::session(QString())},
        {QStringLiteral("session:設計: 第2版"), Asks::Delivery::session(QStringLiteral("設計: 第2版"))},
        {QStringLiteral("terminal:zsh"), Asks::Delivery::terminal(QStringLiteral("zsh"))},
        {QStringLiteral("terminal"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.text.value_or(QStringLiteral("(none)"))));
        EXPECT_EQ(Asks::Delivery::from(c.text), c.delivery);
        if (c.delivery) {
            // What was parsed must be written back unchanged, so a stored value survives being
            // read and saved again.
            EXPECT_EQ(c.delivery->stored(), *c.text);
        }
    }
    // The kind is part of the comparison: a session and a terminal of the same name are different
    // deliveries.
    EXPECT_NE(Asks::Delivery::session(QStringLiteral("a")), Asks::Delivery::terminal(QStringLiteral("a")));
    EXPECT_NE(Asks::Retraction::withdrawn(), Asks::Retraction::alreadyDelivered(Asks::Delivery::board()));
}

TEST(Asks, AnsweringAndRetracting)
{
    // The ask starts out resolved, so the test can show that answering clears that flag.
    const JSONObject question = props(R"({"text": "どれ？", "form": "choose", "options": "A|B", "resolved": true})");
    const Date now = *Date::fromISO8601(u"2025-03-04T05:06:07Z");
    // The time lies 0.75 seconds past now. The fraction is dropped on writing, which is why the
    // answer time read back below equals now exactly, and why it can be read back at all.
    const JSONObject patch = Asks::answered(QStringLiteral("A"), QStringLiteral("佐藤"),
                                            Asks::Delivery::session(QStringLiteral("設計")), std::nullopt,
                                            Date{now.secondsSince2001 + 0.75});
    // All six keys are in the patch even when there is nothing to store. The nulls for delivered
    // and resolved remove whatever an earlier answer or a resolution left there.
    EXPECT_EQ(JSONValue(patch).encodedString(),
              QStringLiteral(R"({"answer":"A","answeredAt":"2025-03-04T05:06:07Z","answeredBy":"佐藤","delivered":null,"deliveredTo":"session:設計","resolved":null})"));

    const JSONObject answered = patched(question, patch);
    EXPECT_EQ(Asks::status(answered), Asks::Status::answered); // a new answer reopens the ask
    EXPECT_EQ(Asks::answeredAt(answered), now);
    EXPECT_EQ(Asks::Delivery::from(answered.find(u"deliveredTo")->stringValue()),
              Asks::Delivery::session(QStringLiteral("設計")));
    // The null has removed the key, so the ask does not carry an empty entry.
    EXPECT_FALSE(answered.contains(u"delivered"));

    const JSONObject withText = patched(question, Asks::answered(QStringLiteral("A"), QStringLiteral("佐藤"),
                                                                 Asks::Delivery::board(), QStringLiteral("回答: A"), now));
    EXPECT_EQ(*withText.find(u"delivered"), JSONValue("回答: A"));

    const JSONObject cleared = patched(answered, Asks::retracted());
    EXPECT_EQ(Asks::status(cleared), Asks::Status::waiting);
    // What remains is the question without its resolved flag: retracting clears the answer but
    // does not bring back the earlier resolution.
    EXPECT_EQ(cleared, props(R"({"text": "どれ？", "form": "choose", "options": "A|B"})"));
    // These are the same six keys that answering writes. A key added there but not here would be
    // left behind after a retraction.
    EXPECT_EQ(Asks::retracted().keys(),
              (QStringList{"answer", "answeredAt", "answeredBy", "delivered", "deliveredTo", "resolved"}));
}

} // namespace asks_tests

// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/asks/AskTexts.h"
#include "domain/json/JSONValue.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTranslator>

#include <cstdlib>
#include <ctime>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace ask_texts_tests {

using namespace wexly;

namespace {

// The fixed present from which every age in these tests is counted. The dereference relies on the
// text being a valid date.
const Date now = *Date::fromISO8601(u"2025-03-04T05:06:07Z");

// The moment that many seconds before now; a negative number gives one in the future.
Date ago(double seconds) { return Date{now.secondsSince2001 - seconds}; }

// The text must parse to a JSON object, since the result is used without a check.
JSONObject props(const QString& json) { return JSONValue::parse(json)->object(); }

// A translation that marks every text it is asked for, so a test can tell looked-up
// texts from assembled ones.
class MarkingTranslator : public QTranslator {
public:
    // A translator with no file loaded counts as empty, and installTranslator() returns false for
    // an empty one.
    bool isEmpty() const override { return false; }
    // Wraps the source text before any placeholder is filled in, so the marks end up around the
    // finished sentence: 120 seconds give "<2 分前>".
    QString translate(const char*, const char* source, const char*, int) const override
    {
        return u'<' + QString::fromUtf8(source) + u'>';
    }
};

// Runs with the process in a fixed time zone, restored afterwards.
class InTimeZone {
public:
    // Both members are read before the variable is overwritten. An unset variable and an empty one
    // look the same to qgetenv, so a separate flag tells them apart.
    explicit InTimeZone(const char* zone) : m_saved(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // Makes the C library read the changed variable again; setting it alone may leave the old
        // zone in use.
        tzset();
    }
    ~InTimeZone()
    {
        // An originally unset variable is removed again rather than set to an empty string, which
        // could be taken as a zone of its own.
        if (m_had)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_saved;
    bool m_had;
};

} // namespace

TEST(AskTexts, RelativeTimes)
{
    // Needs a name: an unnamed temporary would restore the old zone at the end of this line. The
    // zone matters for entries a day old or more, which show a local date. The last case is 19:06
    // UTC on January 22, which is 04:06 on January 23 in Tokyo.
    const InTimeZone tokyo("Asia/Tokyo");
    // The cases sit on both sides of each limit: 59 and 60 seconds, 3599 and 3600, 86399 and
    // 86400. Units are rounded down, so 3599 seconds are 59 minutes, and a moment in the future
    // reads as just now.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {-300, "たった今"},       {0, "たった今"},          {59, "たった今"},
        {60, "1 分前"},           {3599, "59 分前"},        {3600, "1 時間前"},
        {86399, "23 時間前"},     {86400, "3/3 14:06"},     {86400 * 40 + 3600 * 10, "1/23 04:06"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Asks::relative(ago(c.seconds), now).toStdString(), c.text) << c.seconds;
}

TEST(AskTexts, StatusLines)
{
    const QString twoHoursAgo = ago(7200).iso8601();
    // No line and an empty line are different results. An ask still waiting has no line at all,
    // even with a name set, while an answered one with nothing readable to show has an empty line.
    // Parts that are present are joined by a middle dot, and a part of the wrong type or form is
    // left out without affecting the others.
    const struct {
        const char* name;
        QString props;
        std::optional<QString> line;
    } cases[] = {
        {"waiting", QStringLiteral(R"({"answeredBy": "佐藤"})"), std::nullopt},
        {"answered, delivered to the board",
         QStringLiteral(R"({"answer": "A", "answeredBy": "佐藤", "answeredAt": "%1", "deliveredTo": "board"})")
             .arg(twoHoursAgo),
         QStringLiteral("佐藤 · 2 時間前 · ボードに残した（相手が次に読むときに届く）")},
        {"resolved after that",
         QStringLiteral(R"({"answer": "A", "answeredBy": "佐藤", "answeredAt": "%1", "deliveredTo": "board",
                            "resolved": true})")
             .arg(twoHoursAgo),
         QStringLiteral("佐藤 · 2 時間前 · ボードに残した（相手が次に読むときに届く） · 片づいた")},
        {"resolved without an answer", QStringLiteral(R"({"resolved": true})"), QStringLiteral("片づいた")},
        {"answered without any detail", QStringLiteral(R"({"answer": "A"})"), QString()},
        {"unreadable details are left out",
         QStringLiteral(R"({"answer": "A", "answeredBy": "", "answeredAt": "2025-03-04T05:06:07.123Z",
                            "deliveredTo": "Board"})"),
         QString()},
        {"a session by name",
         QStringLiteral(R"({"answer": "A", "answeredBy": 3, "deliveredTo": "session:設計"})"),
         QStringLiteral("「設計」に送った")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Asks::statusLine(props(c.props), now), c.line);
    }
}

TEST(AskTexts, DeliveriesRetractionsAndForms)
{
    // Each delivery has a full sentence and a short name, and the retraction text is built around
    // the short name.
    const struct {
        Asks::Delivery delivery;
        const char* text;
        const char* shortText;
        const char* retraction;
    } cases[] = {
        {Asks::Delivery::session(QStringLiteral("設計")), "「設計」に送った", "「設計」",
         "記録は戻した。「設計」には届いているので、変えるなら伝える"},
        {Asks::Delivery::terminal(QStringLiteral("zsh")), "ターミナル「zsh」に入れた（↩ で送る）", "ターミナル「zsh」",
         "記録は戻した。ターミナル「zsh」には届いているので、変えるなら伝える"},
        {Asks::Delivery::board(), "ボードに残した（相手が次に読むときに届く）", "ボード",
         "記録は戻した。ボードには届いているので、変えるなら伝える"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.delivery.text().toStdString(), c.text);
        EXPECT_EQ(c.delivery.shortText().toStdString(), c.shortText);
        EXPECT_EQ(Asks::Retraction::alreadyDelivered(c.delivery).text().toStdString(), c.retraction);
    }
    EXPECT_EQ(Asks::Retraction::withdrawn().text(), QStringLiteral("取り消した"));

    // The labels stand in the order of allForms, so reordering either list breaks the comparison.
    const QStringList labels = {QStringLiteral("一つ選ぶ"), QStringLiteral("いくつか選ぶ"), QStringLiteral("書いて答える"),
                                QStringLiteral("はい／いいえ")};
    for (qsizetype i = 0; i < labels.size(); ++i)
        EXPECT_EQ(label(Asks::allForms[i]), labels[i]);
}

// Looked-up texts go through the translation with the Japanese text as key; the status
// line's 片づいた and a session's short text are assembled as they stand.
TEST(AskTexts, LookedUpTexts)
{
    MarkingTranslator marking;
    // Fails when there is no application object or when the translator counts as empty; the marks
    // expected below would then be missing.
    ASSERT_TRUE(QCoreApplication::installTranslator(&marking));
    const auto session = Asks::Delivery::session(QStringLiteral("S"));
    EXPECT_EQ(session.text(), QStringLiteral("<「S」に送った>"));
    EXPECT_EQ(session.shortText(), QStringLiteral("「S」"));
    EXPECT_EQ(Asks::Delivery::terminal(QStringLiteral("T")).shortText(), QStringLiteral("<ターミナル「T」>"));
    // There is a single pair of marks because the session's short name inside the sentence is not
    // looked up itself.
    EXPECT_EQ(Asks::Retraction::alreadyDelivered(session).text(),
              QStringLiteral("<記録は戻した。「S」には届いているので、変えるなら伝える>"));
    EXPECT_EQ(Asks::relative(ago(120), now), QStringLiteral("<2 分前>"));
    EXPECT_EQ(Asks::statusLine(props(QStringLiteral(R"({"resolved": true})")), now), QStringLiteral("片づいた"));
    EXPECT_EQ(label(Asks::Form::yesno), QStringLiteral("<はい／いいえ>"));
    // The translator is a local object installed for the whole application, so it is taken out
    // again and later tests see the plain Japanese texts.
    QCoreApplication::removeTranslator(&marking);
}

} // namespace ask_texts_tests

// SPDX-License-Identifier: GPL-3.0-or-later
// What the question and action views show per form and status, what their presses do on the
// canvas and in the popover, and how long a take-back's notice stays.
#include "domain/asks/AskTexts.h"
#include "models/board/BoardModelAsks.h"
#include "models/board/CanvasInteraction.h"
#include "services/platform/FakeClock.h"
#include "ui/asks/AskLook.h"
#include "ui/asks/AskPinsLayer.h"
#include "ui/asks/AskPopover.h"
#include "ui/asks/AskViewHost.h"
#include "ui/asks/AskViews.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"

#include "ui/canvas/CanvasTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace ask_views_tests {

using namespace wexly;
using namespace wexly::canvas_test;
using Role = AskPart::Role;

namespace {

// The default author of the asks built here. The expected strings carry its name, as in 助手 からの問い
// and これを答える（助手 に届く）, so a change of the name has to be made in those strings as well.
const Author asker = Author::agent(QUuid::fromString(QStringLiteral("{5e551011-0000-4000-8000-000000000001}")),
                                   QStringLiteral("助手"));
// One fixed moment, in seconds since 2001, so no expected text depends on the wall clock. The
// layout tests pass it both as the creation time and as the current time, which makes a default
// ask zero seconds old; place() uses the fake clock's time instead.
const Date now{800000000};

// Builds a node without a board. The id is the same on each call, which lets askID() find it again
// later and makes a second place() put its node under the id of the first. The frame here is a
// default: the layout functions get their size as an argument, and place() sets a frame of its
// own.
BoardNode ask(NodeKind kind, JSONObject props, Author author = asker, Date created = now)
{
    BoardNode out;
    out.id = QUuid::fromString(QStringLiteral("{a5c00000-0000-4000-8000-000000000001}"));
    out.kind = kind;
    out.frame = {0, 0, 300, 240};
    out.props = std::move(props);
    out.author = std::move(author);
    out.createdAt = created;
    return out;
}

// Values of different kinds can stand in one list, since each entry takes a JSONValue: a text, a
// bool or a number, such as the 3.0 used below for options that are no text.
JSONObject props(std::initializer_list<std::pair<const char*, JSONValue>> entries)
{
    JSONObject out;
    for (const auto& entry : entries)
        out.insert(QString::fromUtf8(entry.first), entry.second);
    return out;
}

// Takes the props by value, so the caller's waiting props stay as they were and can serve both
// states. "resolved" is added for a resolved ask alone; an answered one lacks the key rather than
// holding false. The time of the answer lies about thirty hours before `now`.
JSONObject answeredProps(JSONObject base, bool resolved)
{
    base.insert(QStringLiteral("answer"), QStringLiteral("はい"));
    base.insert(QStringLiteral("answeredBy"), QStringLiteral("私"));
    base.insert(QStringLiteral("answeredAt"), QStringLiteral("2026-05-08T00:00:00Z"));
    base.insert(QStringLiteral("deliveredTo"), QStringLiteral("board"));
    if (resolved)
        base.insert(QStringLiteral("resolved"), true);
    return base;
}

// Keeps the order of the layout and gives an empty list when no part has the role, so one
// comparison with an expected list checks presence, absence and order together.
QStringList roleTexts(const AskViewLayout& layout, Role role)
{
    QStringList out;
    for (const AskPart* part : layout.all(role))
        out.append(part->text);
    return out;
}

// Leaves out parts without a symbol, so the first entry is the first symbol that shows. The tests
// read the header's bubble from there with constFirst(), which needs at least one symbol in the
// layout.
QStringList symbols(const AskViewLayout& layout)
{
    QStringList out;
    for (const AskPart& part : layout.parts)
        if (!part.symbol.isEmpty())
            out.append(part.symbol);
    return out;
}

// Lays out a question at 300 by 240 without a canvas or a board. With the defaults it is neither
// hovered, selected nor edited, and nothing is typed or ticked.
AskViewLayout question(const JSONObject& p, AskViewFlags flags = {}, AskViewState state = {}, Author author = asker)
{
    return AskQuestionView::layout(ask(NodeKind::question, p, std::move(author)), flags, state, Size{300, 240}, now);
}

} // namespace

// How the form is chosen: without a known form, usable options make it a choice and their absence
// makes it a written answer. "multi" stays multi even without options, and "yesno" brings its own
// two options and offers no free answer.
TEST(AskViewsTests, EachQuestionFormShowsItsControlsWhileWaiting)
{
    const JSONObject text = props({{"text", QStringLiteral("どれにする")}});
    // Copies the base props before adding to them, so no case sees the extras of another.
    const auto with = [&](std::initializer_list<std::pair<const char*, JSONValue>> extra) {
        JSONObject out = text;
        for (const auto& entry : extra)
            out.insert(QString::fromUtf8(entry.first), entry.second);
        return out;
    };
    struct Case {
        const char* name;
        JSONObject props;
        QString formLabel;
        QStringList options;
        QStringList write;    // idle answer field
        QStringList other;    // the "ほかの答えを書く" link
        QStringList sendPicked;
    };
    // The options text is split at bars and at line breaks and each piece is trimmed: "赤|青\n 緑 "
    // gives 赤, 青 and 緑. A value that is no text, here 3.0, counts as no options, and the question
    // falls back to writing.
    const QList<Case> cases = {
        {"no form, no options: write", text, QStringLiteral("書いて答える"), {}, {QStringLiteral("答えを書く")}, {}, {}},
        {"no form, options: choose", with({{"options", QStringLiteral("赤|青\n 緑 ")}}), QStringLiteral("一つ選ぶ"),
         {QStringLiteral("赤"), QStringLiteral("青"), QStringLiteral("緑")}, {}, {QStringLiteral("ほかの答えを書く")}, {}},
        {"options that are no text: write", with({{"options", 3.0}}), QStringLiteral("書いて答える"), {},
         {QStringLiteral("答えを書く")}, {}, {}},
        {"unknown form with options: choose", with({{"form", QStringLiteral("pick")}, {"options", QStringLiteral("a|b")}}),
         QStringLiteral("一つ選ぶ"), {QStringLiteral("a"), QStringLiteral("b")}, {}, {QStringLiteral("ほかの答えを書く")}, {}},
        {"multi", with({{"form", QStringLiteral("multi")}, {"options", QStringLiteral("a|b")}}), QStringLiteral("いくつか選ぶ"),
         {QStringLiteral("a"), QStringLiteral("b")}, {}, {QStringLiteral("ほかの答えを書く")}, {QStringLiteral("選んで送る")}},
        {"multi without options", with({{"form", QStringLiteral("multi")}}), QStringLiteral("いくつか選ぶ"), {}, {},
         {QStringLiteral("ほかの答えを書く")}, {QStringLiteral("選んで送る")}},
        {"yes or no, options ignored", with({{"form", QStringLiteral("yesno")}, {"options", QStringLiteral("x|y")}}),
         QStringLiteral("はい／いいえ"), {QStringLiteral("はい"), QStringLiteral("いいえ")}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AskViewLayout got = question(c.props);
        const QStringList texts = got.texts();
        EXPECT_TRUE(texts.contains(QStringLiteral("助手 からの問い")));
        EXPECT_TRUE(texts.contains(c.formLabel));
        EXPECT_TRUE(texts.contains(QStringLiteral("どれにする")));
        EXPECT_EQ(roleTexts(got, Role::option), c.options);
        EXPECT_EQ(roleTexts(got, Role::writeIdle), c.write);
        EXPECT_EQ(roleTexts(got, Role::otherAnswer), c.other);
        EXPECT_EQ(roleTexts(got, Role::sendPicked), c.sendPicked);
        // The header's symbol comes first among the symbols: the plain bubble while waiting, the
        // ticked one once answered.
        EXPECT_EQ(symbols(got).constFirst(), QStringLiteral("text.bubble"));
        EXPECT_TRUE(got.all(Role::retract).isEmpty());
        EXPECT_EQ(got.background2, AskLook::surface());
    }
}

TEST(AskViewsTests, AnOptionNamesWhoGetsTheAnswerAndAMultiQuestionCountsItsTicks)
{
    const JSONObject multi = props({{"text", QStringLiteral("q")}, {"form", QStringLiteral("multi")},
                                    {"options", QStringLiteral("一|二|三")}});
    const AskViewLayout none = question(multi);
    // With nothing ticked the send button is laid out but disabled; its text is then 選んで送る instead
    // of a count.
    EXPECT_FALSE(none.find(Role::sendPicked)->enabled);
    EXPECT_EQ(none.find(Role::option)->hoverName, QStringLiteral("選ぶ"));
    EXPECT_EQ(none.find(Role::option)->symbol, QStringLiteral("square"));

    // The second member of the state holds the ticks, in the order they were made: third, then
    // first. The parts below still come in option order, so options.at(0) and options.at(2) are
    // the ticked ones.
    const AskViewLayout two = question(multi, {}, AskViewState{{}, {QStringLiteral("三"), QStringLiteral("一")}, {}, {}});
    const AskPart* send = two.find(Role::sendPicked);
    EXPECT_EQ(send->text, QStringLiteral("2 件を送る"));
    EXPECT_TRUE(send->enabled);
    EXPECT_EQ(send->color, ThemeColor::fixed(Qt::black));
    const QList<const AskPart*> options = two.all(Role::option);
    ASSERT_EQ(options.size(), 3);
    EXPECT_TRUE(options.at(0)->picked);
    EXPECT_FALSE(options.at(1)->picked);
    EXPECT_EQ(options.at(0)->hoverName, QStringLiteral("外す"));
    EXPECT_EQ(options.at(0)->symbol, QStringLiteral("checkmark.square.fill"));

    // Ticked third then first: sent in option order; a tick no longer among them comes first.
    const QStringList choices{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")};
    // The answer is a single string joined with 、, and its order comes from the choices, not from
    // the ticks.
    EXPECT_EQ(AskQuestionView::pickedAnswer(choices, {QStringLiteral("三"), QStringLiteral("一")}), QStringLiteral("一、三"));
    EXPECT_EQ(AskQuestionView::pickedAnswer(choices, {QStringLiteral("二"), QStringLiteral("消えた")}),
              QStringLiteral("消えた、二"));

    // In a single choice a press sends the answer at once, so the option's hover name tells who
    // receives it, and there is no box symbol because nothing is ticked.
    const AskViewLayout choose = question(props({{"text", QStringLiteral("q")}, {"options", QStringLiteral("a")}}));
    EXPECT_EQ(choose.find(Role::option)->hoverName, QStringLiteral("これを答える（助手 に届く）"));
    EXPECT_TRUE(choose.find(Role::option)->symbol.isEmpty());
}

TEST(AskViewsTests, AnAnsweredQuestionShowsItsAnswerAndOnlyAnAnsweredOneCanBeTakenBack)
{
    const JSONObject base = props({{"text", QStringLiteral("q")}, {"form", QStringLiteral("yesno")}});
    struct Case {
        const char* name;
        bool resolved;
        bool retractable;
    };
    for (const Case& c : {Case{"answered", false, true}, Case{"resolved", true, false}}) {
        SCOPED_TRACE(c.name);
        // Selected and hovered are both set, the two states that bring up the close button on a
        // waiting ask. Its absence below therefore comes from the answer and not from missing
        // flags.
        const AskViewLayout got = question(answeredProps(base, c.resolved), {true, true, false, false, false});
        const QStringList texts = got.texts();
        EXPECT_TRUE(texts.contains(QStringLiteral("助手 の問い")));
        EXPECT_FALSE(texts.contains(QStringLiteral("はい／いいえ")));
        EXPECT_EQ(symbols(got).constFirst(), QStringLiteral("checkmark.bubble"));
        // A waiting yes-or-no question has an option はい as well. With the option list shown to be
        // empty, the はい looked for next can be the recorded answer and not a leftover button.
        EXPECT_TRUE(got.all(Role::option).isEmpty());
        EXPECT_TRUE(texts.contains(QStringLiteral("はい")));
        EXPECT_EQ(got.all(Role::retract).size(), c.retractable ? 1 : 0);
        EXPECT_TRUE(got.all(Role::dismiss).isEmpty());
        EXPECT_EQ(got.background2, AskLook::surfaceDone());
        // The expected line is made from the same props and the same `now` as the layout, so the
        // test follows the wording of Asks::statusLine instead of keeping a copy of it.
        const std::optional<QString> line = Asks::statusLine(answeredProps(base, c.resolved), now);
        ASSERT_TRUE(line);
        EXPECT_TRUE(texts.contains(*line));
    }
    // No flags are set here: the take-back does not wait for hover or selection as the close
    // button does.
    const AskViewLayout answered = question(answeredProps(base, false));
    EXPECT_EQ(answered.find(Role::retract)->text, QStringLiteral("取り消す"));
    EXPECT_EQ(answered.find(Role::retract)->hoverName, QStringLiteral("答え・頼みを取り消す（相手に届く前なら引っ込める）"));
}

TEST(AskViewsTests, AnAnsweredChipHasRoomForItsWholeAnswerBesideItsTick)
{
    for (const char* answer : {"はい", "B案", "いいえ", "A"}) {
        SCOPED_TRACE(answer);
        JSONObject answered = answeredProps(props({{"text", QStringLiteral("q")}, {"form", QStringLiteral("choice")}}), false);
        // Replaces the はい that answeredProps put in. The answers mix wide and narrow characters,
        // so a chip width that suits one script and not the other shows up.
        answered.insert(QStringLiteral("answer"), QString::fromUtf8(answer));
        const AskViewLayout got = question(answered);
        // The chip is found by its text together with its tick, because the answer's text alone
        // would not tell it from another part with the same words. The pointer leads into `got`,
        // which has to outlive it.
        const AskPart* chip = nullptr;
        for (const AskPart& part : got.parts)
            if (part.text == QString::fromUtf8(answer) && part.symbol == u"checkmark")
                chip = &part;
        ASSERT_TRUE(chip);
        // The tick and its gap come before the text, inside the chip's insets.
        const double room = chip->rect.width() - 2 * chip->inset - (chip->symbolSize + 2 + 6);
        // Measured in the font size and weight the part itself carries, so the comparison holds
        // when the chip's font is changed.
        const double needed = QFontMetricsF(Theme::font(chip->size, chip->weight)).horizontalAdvance(chip->text);
        EXPECT_GE(room, needed) << "the last character would wrap out of the chip";
    }
}

TEST(AskViewsTests, TheCloseButtonShowsOnlyOnAnAgentsWaitingAskWhileHoveredOrSelectedOutsideThePopover)
{
    const Author person = Author::human(QStringLiteral("私"));
    const JSONObject waiting = props({{"text", QStringLiteral("q")}});
    struct Case {
        const char* name;
        bool agent;
        AskViewFlags flags;
        bool answered;
        bool shown;
    };
    // The flags stand in this order: selected, hovered, being edited, one that stays false
    // throughout these tests, and shown in the popover. The close button needs an agent as author,
    // a waiting status, hover or selection, and a place outside the popover.
    const QList<Case> cases = {
        {"agent, hovered", true, {false, true, false, false, false}, false, true},
        {"agent, selected", true, {true, false, false, false, false}, false, true},
        {"agent, neither", true, {}, false, false},
        {"agent, answered", true, {true, true, false, false, false}, true, false},
        {"agent, in the popover", true, {true, true, false, false, true}, false, false},
        {"person, selected", false, {true, true, false, false, false}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Author author = c.agent ? asker : person;
        const JSONObject p = c.answered ? answeredProps(waiting, false) : waiting;
        const AskViewLayout q = question(p, c.flags, {}, author);
        EXPECT_EQ(q.all(Role::dismiss).size(), c.shown ? 1 : 0);
        // The same props and flags laid out as an action. In the popover case the expected counts
        // differ: the question has no close button, while the action, being selected and hovered,
        // has one. In the expectation below, the whole "or" is the condition of the ?: and not
        // just its right side.
        const AskViewLayout a = AskActionView::layout(ask(NodeKind::action, p, author), c.flags, {}, {300, 120}, now);
        // An action has no popover: only the flags of the canvas count there.
        EXPECT_EQ(a.all(Role::dismiss).size(), c.shown || (c.flags.inPopover && c.agent && !c.answered) ? 1 : 0);
    }
    const AskViewLayout shown = question(waiting, {false, true, false, false, false});
    const AskPart* dismiss = shown.find(Role::dismiss);
    // The hover name says 問い because the ask is a question; the shared button builds this sentence
    // from the word for its owner, as with 提案 further down.
    EXPECT_EQ(dismiss->hoverName, QStringLiteral("この問いを片づける（消す。取り消せる）"));
    // The circle's centre is 14 points from the top and the right.
    EXPECT_EQ(dismiss->rect.midX(), 300 - 14);
    EXPECT_EQ(dismiss->rect.midY(), 14);
    // Outline: none in the popover, the faint ink when selected, the card line otherwise.
    EXPECT_FALSE(question(waiting, {true, false, false, false, true}).outline);
    // Selection changes the outline and hover does not enter into it: the ink at 0.35 opacity
    // against the usual card line.
    EXPECT_EQ(question(waiting, {true, false, false, false, false}).outline, Theme::ink().withOpacity(0.35));
    EXPECT_EQ(question(waiting).outline, Theme::cardLine());
}

TEST(AskViewsTests, AWaitingQuestionShowsItsAgeFromHalfAnHour)
{
    const JSONObject p = props({{"text", QStringLiteral("q")}});
    // The two sides of the limit. At 1799 seconds, 29 whole minutes, no age is shown at all, not
    // even 29 分前; at 1800 the text 30 分前 appears.
    for (const double age : {1799.0, 1800.0}) {
        SCOPED_TRACE(age);
        // The creation time is moved back and `now` stays, so both rounds are laid out at the same
        // current time.
        const BoardNode node = ask(NodeKind::question, p, asker, Date{now.secondsSince2001 - age});
        const QStringList texts = AskQuestionView::layout(node, {}, {}, {300, 240}, now).texts();
        EXPECT_EQ(texts.contains(QStringLiteral("29 分前")), false);
        EXPECT_EQ(texts.contains(QStringLiteral("30 分前")), age >= 1800);
    }
}

TEST(AskViewsTests, ANewQuestionIsWrittenInPlaceAndAQuestionWithoutTextShowsThePlaceholderWord)
{
    // The third flag means that the ask is being edited. A field for the question needs both that
    // flag and an empty text; each of the two checks after it takes one of them away.
    const AskViewLayout writing = question(props({}), {false, false, true, false, false});
    ASSERT_TRUE(writing.find(Role::questionField));
    EXPECT_EQ(writing.find(Role::questionField)->text, QStringLiteral("問いを書く"));
    const AskViewLayout idle = question(props({}));
    EXPECT_FALSE(idle.find(Role::questionField));
    EXPECT_TRUE(idle.texts().contains(QStringLiteral("問い")));
    // A question with text is shown as text even while edited.
    EXPECT_FALSE(question(props({{"text", QStringLiteral("q")}}), {false, false, true, false, false}).find(Role::questionField));
}

TEST(AskViewsTests, OptionListsAreBoundedForShowingButSendTheWholeText)
{
    QStringList many;
    for (int i = 0; i < 10000; ++i)
        many.append(QString::number(i));
    // 1 << 20 is 1,048,576 characters, all in one option. With the ten thousand numbers behind it
    // the list has 10,001 real options, and the bars at the end add empty pieces.
    const QString huge(1 << 20, u'長');
    const AskViewLayout got = question(props({{"text", QStringLiteral("q")},
                                              {"options", huge + u'|' + many.join(u'|') + QStringLiteral("|||")}}));
    const QList<const AskPart*> options = got.all(Role::option);
    ASSERT_EQ(options.size(), AskQuestionView::maxOptions);
    // The cut text has the greatest length plus one character for the ellipsis.
    EXPECT_EQ(options.first()->text.size(), AskQuestionView::maxOptionLength + 1);
    EXPECT_TRUE(options.first()->text.endsWith(u'…'));
    // `choice` is what a press sends and `text` is what is painted. If the two were one field, the
    // cut text with its ellipsis would become the answer.
    EXPECT_EQ(options.first()->choice, huge);
    EXPECT_EQ(options.at(1)->text, QStringLiteral("0"));
    // A megabyte of question is cut for showing too.
    const QStringList texts = question(props({{"text", huge}})).texts();
    // The question's text is found by its first character, since its length after the cut is not
    // fixed here. The iterator is checked against the end before it is read.
    const auto shown = std::find_if(texts.begin(), texts.end(), [](const QString& t) { return t.startsWith(u'長'); });
    ASSERT_NE(shown, texts.end());
    EXPECT_LT(shown->size(), 20000);
}

TEST(AskViewsTests, OptionsBeyondTheFramesFootAreNotDrawnBelowIt)
{
    QStringList many;
    for (int i = 0; i < 10000; ++i)
        many.append(QStringLiteral("案 %1").arg(i));
    const AskViewLayout got = question(props({{"text", QStringLiteral("q")}, {"options", many.join(u'|')}}));
    // A precondition of the test: the layout itself must reach past 240, or an empty area below
    // would prove nothing about the clipping in paintAskLayout.
    ASSERT_GT(got.all(Role::option).last()->rect.maxY(), 240) << "the options reach past the frame";
    // At 600 the picture is taller than the 240 of the frame, so paint that ran past the foot
    // would land on it and be counted. It starts transparent, which makes any pixel with some
    // alpha a painted one.
    QImage picture(300, 600, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read; a QPainter has to be
        // finished with its image first.
        QPainter painter(&picture);
        paintAskLayout(painter, got, false);
    }
    int inside = 0;
    int below = 0;
    // Each painted pixel goes to one of two counters by its row: row 239 is the last inside the
    // frame, row 240 the first below it. The count inside must be above zero, or a painter that
    // drew nothing would pass.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            (y < 240 ? inside : below) += qAlpha(picture.pixel(x, y)) != 0;
    EXPECT_GT(inside, 0);
    EXPECT_EQ(below, 0) << "nothing is drawn under the question's frame";
}

TEST(AskViewsTests, AnActionShowsItsButtonPromptAndStatusPerState)
{
    const JSONObject plain = props({{"text", QStringLiteral("テストを足す")}});
    const JSONObject prompted = props({{"text", QStringLiteral("テストを足す")}, {"prompt", QStringLiteral("単体テストを書いて")}});
    struct Case {
        const char* name;
        JSONObject props;
        Author author;
        QString label;
        QString symbol;
        bool arrow;
        QString hover;
        bool promptLine;
        int retract;
    };
    // The label is the ask's text, or ボタン without one. The hover name quotes the prompt if there
    // is one and the label otherwise, and it names the agent, or AI when a person made the action.
    // The trailing arrow stands while waiting; after that the button stays and offers to ask
    // again.
    const QList<Case> cases = {
        {"waiting, no prompt", plain, asker, QStringLiteral("テストを足す"), QStringLiteral("sparkles"), true,
         QStringLiteral("押すと 助手 に頼む：テストを足す"), false, 0},
        {"waiting, a person's, empty label", props({{"prompt", QStringLiteral("直して")}}), Author::human(QStringLiteral("私")),
         QStringLiteral("ボタン"), QStringLiteral("sparkles"), true, QStringLiteral("押すと AI に頼む：直して"), true, 0},
        {"waiting, empty prompt", props({{"text", QStringLiteral("x")}, {"prompt", QString()}}), asker, QStringLiteral("x"),
         QStringLiteral("sparkles"), true, QStringLiteral("押すと 助手 に頼む：x"), false, 0},
        {"answered", answeredProps(prompted, false), asker, QStringLiteral("テストを足す"), QStringLiteral("paperplane.fill"),
         false, QStringLiteral("もう一度頼む：単体テストを書いて"), true, 1},
        {"resolved", answeredProps(prompted, true), asker, QStringLiteral("テストを足す"), QStringLiteral("checkmark"), false,
         QStringLiteral("もう一度頼む：単体テストを書いて"), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AskViewLayout got = AskActionView::layout(ask(NodeKind::action, c.props, c.author), {}, {}, {300, 140}, now);
        const AskPart* button = got.find(Role::button);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text, c.label);
        EXPECT_EQ(button->symbol, c.symbol);
        EXPECT_EQ(button->trailingArrow, c.arrow);
        EXPECT_EQ(button->hoverName, c.hover);
        EXPECT_EQ(got.texts().contains(AskActionView::prompt(ask(NodeKind::action, c.props))) && c.promptLine, c.promptLine);
        EXPECT_EQ(got.all(Role::retract).size(), c.retract);
    }
    // An action has no card line of its own: unselected, its outline is transparent, whereas a
    // question at rest keeps Theme::cardLine().
    EXPECT_EQ(AskActionView::layout(ask(NodeKind::action, plain), {true, false, false, false, false}, {}, {300, 140}, now).outline,
              Theme::ink().withOpacity(0.35));
    EXPECT_EQ(AskActionView::layout(ask(NodeKind::action, plain), {}, {}, {300, 140}, now).outline,
              ThemeColor::fixed(Qt::transparent));
}

TEST(AskViewsTests, TheSharedPiecesKeepTheirSizesAndColours)
{
    // A status row without line and take-back is empty.
    AskViewLayout empty;
    AskStatusRow{}.add(empty, {0, 0}, 200);
    EXPECT_TRUE(empty.parts.isEmpty());
    // The notice hangs 4 points below its owner.
    AskViewLayout noted;
    // The second argument is the foot of the owner and the third its width, so a foot at 100 puts
    // the notice's top at 104.
    AskNotice{QStringLiteral("取り消した")}.add(noted, 100, 240);
    EXPECT_EQ(noted.parts.constFirst().rect.minY(), 104);
    EXPECT_EQ(noted.parts.constFirst().rect.height(), 20);
    // A notice longer than its owner is wide wraps under it instead of running past its edge,
    // where the owner's picture ends and the notice with it.
    AskViewLayout long_;
    const QString taken = QStringLiteral("記録は戻した。Claude には届いているので、変えるなら伝える");
    AskNotice{taken}.add(long_, 100, 240);
    const AskPart& notice = long_.parts.constFirst();
    EXPECT_LE(notice.rect.width(), 240);
    EXPECT_TRUE(notice.wrap);
    const QFontMetricsF metrics(Theme::font(notice.size, notice.weight));
    // The text is measured wrapped at the notice's width less both insets, with a height of 1e6 so
    // that nothing limits the lines. The result is the least height at which no line is cut off.
    const QRectF needed = metrics.boundingRect(QRectF(0, 0, notice.rect.width() - 2 * notice.inset, 1e6),
                                               Qt::TextWordWrap | Qt::AlignLeft, taken);
    EXPECT_GE(notice.rect.height(), needed.height()) << "every line of it shows";
    EXPECT_EQ(AskDismissButton::hoverName(QStringLiteral("提案")), QStringLiteral("この提案を片づける（消す。取り消せる）"));
    // The done surface follows the appearance without being made again.
    EXPECT_EQ(&AskLook::surfaceDone(), &AskLook::surfaceDone());
    // One colour object holds the values for both appearances, and resolved() picks one: the pale
    // value for false, the dark one for true.
    EXPECT_EQ(AskLook::surfaceDone().resolved(false), QColor::fromRgbF(0.945f, 0.947f, 0.937f));
    EXPECT_EQ(AskLook::surfaceDone().resolved(true), QColor::fromRgbF(0.11f, 0.115f, 0.13f));
    // The ink's own alpha is multiplied by 0.055, not replaced by it, so the option surface
    // follows a change of the ink.
    EXPECT_NEAR(AskLook::optionSurface().light.alphaF(), Theme::ink().light.alphaF() * 0.055, 1e-3);
}

// ---- on the canvas

namespace {

// Puts a single ask on a real canvas view and drives it with mouse and key events. Time comes from
// the fake clock, so the wait after a viewport move and the life of a notice pass when a test
// advances it.
class AskCanvasTest : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        makeView({1000, 800});
        view->show();
        // A press right after the viewport moved is refused: let that time pass.
        clock.advance(1000);
    }
    // Replaces the board's nodes with this one ask. Setting the viewport counts as a move, after
    // which presses are refused for a while, so the clock has to be advanced after it and not
    // before. With the origin at 0,0 and scale 1, a point of the layout lies 100 further right and
    // down in the view.
    void place(NodeKind kind, JSONObject p, Author author = asker)
    {
        BoardNode node = ask(kind, std::move(p), std::move(author), clock.now());
        node.frame = {100, 100, 300, 260};
        setNodes({node});
        shown().setViewport(CanvasViewport({0, 0}, 1));
        clock.advance(1000);
        turn();
    }
    QUuid askID() const { return ask(NodeKind::question, {}).id; }
    // Dereferences what the board finds, so the ask must still be there. Tests that remove it ask
    // the board for the node directly and expect null.
    const BoardNode& node() const { return *shown().board().node(askID()); }
    // Returns a copy, and the parts found in it point into that copy. Used inside one call, as in
    // click(shownLayout().find(...)), it lives until the call is over; parts kept longer need the
    // layout in a variable.
    AskViewLayout shownLayout() const { return AskViewHost::of(shown()).layout(askID()); }
    // Clicks the centre of a part of the view, through the canvas.
    void click(const AskPart* part)
    {
        // In a helper this ends the helper alone: the failure is recorded and the calling test
        // goes on with its next line.
        ASSERT_TRUE(part);
        // The 100s are the origin of the frame set in place(). This sum holds at scale 1 with the
        // viewport at 0,0, so a test that zooms or pans cannot use click() as it is.
        const QPoint at(int(100 + part->rect.midX()), int(100 + part->rect.midY()));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, at);
        turn();
    }
    static void turn()
    {
        // Work handled in one pass can queue more for the next, such as a deferred rebuild or
        // deletion, so a few passes are made. The fake clock does not move here.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Text as a key press carries it, whatever its script.
    static void type(QWidget* target, const QString& text)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &press);
    }

    // Declared before the scope that takes it. Members are built in this order and destroyed in
    // reverse, so the clock exists for the whole life of the scope.
    FakeClock clock;
    SharedClockScope scope{clock};
};

} // namespace

TEST_F(AskCanvasTest, PressingAnOptionOnTheCanvasAnswersAndTickingSendsInOptionOrder)
{
    place(NodeKind::question, props({{"text", QStringLiteral("どれ")}, {"options", QStringLiteral("赤|青")}}));
    // In a single choice one press both picks and sends, so the answer is on the node right after
    // it.
    click(shownLayout().all(Role::option).at(1));
    EXPECT_EQ(node().props.value(QStringLiteral("answer"))->string(), QStringLiteral("青"));
    EXPECT_EQ(node().props.value(QStringLiteral("deliveredTo"))->string(), QStringLiteral("board"));

    // The answered question is replaced by a waiting one under the same id, so the second half
    // starts without an answer.
    place(NodeKind::question, props({{"text", QStringLiteral("どれ")}, {"form", QStringLiteral("multi")},
                                     {"options", QStringLiteral("一|二|三")}}));
    // The third option is ticked before the first, so 一、三 below can come from the option order
    // alone. Until the send button is pressed the ticks live in the view's state, and the question
    // still counts as waiting.
    click(shownLayout().all(Role::option).at(2));
    click(shownLayout().all(Role::option).at(0));
    EXPECT_EQ(Asks::status(node().props), Asks::Status::waiting);
    EXPECT_EQ(shownLayout().find(Role::sendPicked)->text, QStringLiteral("2 件を送る"));
    click(shownLayout().find(Role::sendPicked));
    EXPECT_EQ(node().props.value(QStringLiteral("answer"))->string(), QStringLiteral("一、三"));
    // After the answer the ticks are gone, so a take-back shows fresh controls.
    EXPECT_TRUE(AskViewHost::of(shown()).state(askID()).picked.isEmpty());
}

TEST_F(AskCanvasTest, APressRightAfterAZoomAnswersNothing)
{
    place(NodeKind::question, props({{"text", QStringLiteral("どれ")}, {"options", QStringLiteral("赤|青")}}));
    // place() has already let the time after its own viewport move pass, so this call is what
    // makes the press come too early. The clock is not advanced between the two.
    shown().noteViewportMoved();
    click(shownLayout().all(Role::option).at(0));
    EXPECT_EQ(Asks::status(node().props), Asks::Status::waiting);
}

TEST_F(AskCanvasTest, TheAnswerFieldTakesTypedTextAndReturnAnswers)
{
    place(NodeKind::question, props({{"text", QStringLiteral("なぜ")}}));
    // The idle control only looks like a field; the press on it makes the real one, and the host
    // hands that out from then on.
    click(shownLayout().find(Role::writeIdle));
    AskTextField* field = AskViewHost::of(shown()).field();
    ASSERT_TRUE(field);
    ASSERT_TRUE(shown().state(askID())->isLive());
    // The field claims the keys it handles before any window shortcut.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Backspace, Qt::NoModifier);
    // Qt sends a ShortcutOverride before it looks for a matching shortcut. If the focused widget
    // accepts it, the key arrives as an ordinary press, so Backspace edits the text instead of
    // setting off a shortcut of the window.
    QCoreApplication::sendEvent(field, &override);
    EXPECT_TRUE(override.isAccepted());
    // Blanks only: Return answers nothing and the field stays.
    type(field, QStringLiteral("  "));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(Asks::status(node().props), Asks::Status::waiting);
    // The refused blanks are still in the field and would otherwise stand before the text typed
    // next.
    field->clear();
    type(field, QStringLiteral("速いから"));
    QTest::keyClick(field, Qt::Key_Return);
    turn();
    EXPECT_EQ(node().props.value(QStringLiteral("answer"))->string(), QStringLiteral("速いから"));
    // An answer also ends the editing and drops the draft, so a field opened after a take-back
    // would start empty.
    EXPECT_FALSE(shown().state(askID())->isLive());
    EXPECT_TRUE(AskViewHost::of(shown()).state(askID()).draft.isEmpty());
}

TEST_F(AskCanvasTest, ANewQuestionsTextIsWrittenInPlaceAndBlanksAreNotStored)
{
    place(NodeKind::question, props({}), Author::human(QStringLiteral("私")));
    CanvasInteraction& interaction = *shown().interaction();
    // Editing an ask without text opens the field for the question itself, not the one for an
    // answer; the placeholder checked below tells them apart.
    interaction.beginEditing(askID());
    turn();
    AskTextField* field = AskViewHost::of(shown()).field();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("問いを書く"));
    type(field, QStringLiteral("   "));
    // Ending the edit is also what stores the text. Three blanks come out as nothing, so the
    // node's text stays empty and the view goes back to the placeholder word.
    interaction.endEditing();
    turn();
    EXPECT_EQ(node().text(), QString());
    EXPECT_TRUE(shownLayout().texts().contains(QStringLiteral("問い")));

    interaction.beginEditing(askID());
    turn();
    // Fetched again because the earlier field belonged to the edit that has ended; the old pointer
    // must not be used any more.
    field = AskViewHost::of(shown()).field();
    ASSERT_TRUE(field);
    type(field, QStringLiteral("  いつ出す "));
    QTest::keyClick(field, Qt::Key_Return);
    turn();
    // Blanks at both ends are trimmed before the text is stored, and Return ends the edit as well.
    EXPECT_EQ(node().text(), QStringLiteral("いつ出す"));
    EXPECT_FALSE(interaction.editingID());
}

TEST_F(AskCanvasTest, ATakeBacksNoticeStaysFiveSecondsAndANewerOneKeepsItsOwnFive)
{
    place(NodeKind::action, props({{"text", QStringLiteral("直す")}}));
    // Goes one full round, from waiting to answered and back to waiting, which leaves a fresh
    // notice. The assertions inside leave the lambda alone, so a failed round is reported and the
    // test continues.
    const auto pressAndTakeBack = [&] {
        click(shownLayout().find(Role::button));
        ASSERT_EQ(Asks::status(node().props), Asks::Status::answered);
        click(shownLayout().find(Role::retract));
        ASSERT_EQ(Asks::status(node().props), Asks::Status::waiting);
    };
    pressAndTakeBack();
    EXPECT_EQ(AskViewHost::of(shown()).state(askID()).notice, QStringLiteral("取り消した"));
    EXPECT_TRUE(shownLayout().find(Role::notice));
    // The times in milliseconds: the first notice starts at 0 and is due to end at 5000, the
    // second starts at 3000 and is due at 8000. The check at 5500 lies past the first end, the one
    // at 8100 past the second.
    clock.advance(3000);
    pressAndTakeBack();
    // The first timer ends here; the notice is the second's, the same text, and stays.
    clock.advance(2500);
    EXPECT_EQ(AskViewHost::of(shown()).state(askID()).notice, QStringLiteral("取り消した"));
    clock.advance(2600);
    EXPECT_FALSE(AskViewHost::of(shown()).state(askID()).notice);
}

TEST_F(AskCanvasTest, TheCloseButtonOnTheCanvasDismissesAnAgentsWaitingAsk)
{
    place(NodeKind::question, props({{"text", QStringLiteral("どれ")}}));
    // Hover is set on the state directly. Without it, or a selection, the layout has no close
    // button and there would be nothing to click.
    shown().state(askID())->setIsHovered(true);
    click(shownLayout().find(Role::dismiss));
    EXPECT_FALSE(shown().board().node(askID()));
}

TEST_F(AskCanvasTest, TheCanvasControlsShowTheirHoverNamesAndTheirPressesReachTheCanvas)
{
    place(NodeKind::question, props({{"text", QStringLiteral("どれ")}, {"options", QStringLiteral("赤|青")}}));
    shown().state(askID())->setIsHovered(true);
    turn();
    auto* layer = static_cast<AskPinsLayer*>(view->layer(BoardCanvasView::Slot::askPins));
    ASSERT_TRUE(layer);
    // The move is sent straight to the view with no button held, so the result does not depend on
    // where the real pointer is.
    const auto moveOver = [&](QPoint at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(view.get(), &move);
        turn();
    };
    const auto centreOf = [](const AskPart* part) { return QPoint(int(100 + part->rect.midX()), int(100 + part->rect.midY())); };
    // Each control with a name shows it where it stands.
    const AskViewLayout shownNow = shownLayout();
    const AskPart* dismiss = shownNow.find(Role::dismiss);
    ASSERT_TRUE(dismiss);
    struct Over {
        const AskPart* part;
        QString name;
    };
    const QList<Over> overs = {
        {shownNow.all(Role::option).at(1), QStringLiteral("これを答える（助手 に届く）")},
        {dismiss, AskDismissButton::hoverName(QStringLiteral("問い"))},
        // A control without a name and the question's own text show none.
        {shownNow.find(Role::otherAnswer), QString()},
        {shownNow.find(Role::plain), QString()},
    };
    for (const Over& o : overs) {
        ASSERT_TRUE(o.part);
        SCOPED_TRACE(o.part->text.toStdString());
        moveOver(centreOf(o.part));
        // Read again after each move: the layer keeps a hover widget just while the pointer is
        // over a control that has a name, and gives null otherwise.
        QWidget* hover = layer->partHover();
        if (o.name.isEmpty()) {
            EXPECT_FALSE(hover);
            continue;
        }
        ASSERT_TRUE(hover);
        ASSERT_TRUE(HoverName::of(hover));
        EXPECT_EQ(HoverName::of(hover)->name(), o.name);
        EXPECT_TRUE(hover->geometry().contains(centreOf(o.part)));
        const QPointF inside = QRectF(hover->rect()).center();
        // The pointer is not really there, so the enter event is made by hand with its position in
        // the widget, in the view and on the screen. HoverName reports itself hovered after it.
        QEnterEvent enter(inside, hover->mapTo(view.get(), inside), hover->mapToGlobal(inside));
        QApplication::sendEvent(hover, &enter);
        EXPECT_TRUE(HoverName::of(hover)->isHovered());
    }
    // Off the ask, no name stands.
    moveOver(QPoint(900, 700));
    EXPECT_FALSE(layer->partHover());

    // A click on the named control goes on to the canvas, which presses it.
    moveOver(centreOf(dismiss));
    QWidget* hover = layer->partHover();
    ASSERT_TRUE(hover);
    // The hover widget lies over the control and gets the click first. It has to let it through,
    // or naming a control would make it impossible to press.
    QTest::mouseClick(hover, Qt::LeftButton, {}, hover->rect().center());
    turn();
    EXPECT_FALSE(shown().board().node(askID()));
}

TEST_F(AskCanvasTest, ASelectedQuestionTakesItsKeysOnTheCanvas)
{
    // Keys pressed on the canvas with the question selected; what the board and the view hold after.
    struct Case {
        const char* name;
        JSONObject props;
        QList<int> keys;
        std::optional<QString> answer;
        std::optional<qsizetype> keyed; // the option the keyboard is left on
    };
    const QString options = QStringLiteral("赤|青|緑");
    // The first case traced: four Downs go to options 0, 1, 2 and stay at 2, Up goes to 1, and
    // Return answers 青. In the multi case Up lands on 緑, Space ticks it, two more Ups reach 赤,
    // which is ticked too, and Return sends 赤、緑. An answer or Escape clears the keyed option; a
    // Return that sends nothing leaves it at 0.
    const QList<Case> cases = {
        {"down from none is the first, clamped at the last, up goes back; return answers",
         props({{"text", QStringLiteral("どれ")}, {"options", options}}),
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}, QStringLiteral("青"), std::nullopt},
        {"up from none is the last; space answers a single choice",
         props({{"text", QStringLiteral("どれ")}, {"options", options}}), {Qt::Key_Up, Qt::Key_Space}, QStringLiteral("緑"),
         std::nullopt},
        {"space ticks in a multi question and return sends the ticks in option order",
         props({{"text", QStringLiteral("どれ")}, {"options", options}, {"form", QStringLiteral("multi")}}),
         {Qt::Key_Up, Qt::Key_Space, Qt::Key_Up, Qt::Key_Up, Qt::Key_Space, Qt::Key_Return}, QStringLiteral("赤、緑"),
         std::nullopt},
        {"return with nothing ticked sends nothing",
         props({{"text", QStringLiteral("どれ")}, {"options", options}, {"form", QStringLiteral("multi")}}),
         {Qt::Key_Down, Qt::Key_Return}, std::nullopt, 0},
        {"yes or no", props({{"text", QStringLiteral("いい？")}, {"form", QStringLiteral("yesno")}}),
         {Qt::Key_Down, Qt::Key_Return}, QStringLiteral("はい"), std::nullopt},
        {"escape leaves the options", props({{"text", QStringLiteral("どれ")}, {"options", options}}),
         {Qt::Key_Down, Qt::Key_Escape}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(NodeKind::question, c.props);
        // The selection is what gives the question the arrow keys; the end of this test shows that
        // without it they pass the question by.
        shown().select(QList<QUuid>{askID()});
        view->setFocus();
        // Remembered because arrow keys on a selected node could also move it; the origin must be
        // the same after all the keys.
        const Point origin = node().frame.origin;
        for (const int key : c.keys)
            QTest::keyClick(view.get(), Qt::Key(key));
        turn();
        const std::optional<JSONValue> answer = node().props.value(QStringLiteral("answer"));
        // A missing answer is compared as an empty optional, so the cases that send nothing are
        // told apart from one that sends an empty text.
        EXPECT_EQ(answer ? std::optional<QString>(answer->string()) : std::nullopt, c.answer);
        EXPECT_EQ(AskViewHost::of(shown()).state(askID()).keyOption, c.keyed);
        // The arrows moved the keyboard, not the question.
        EXPECT_EQ(node().frame.origin, origin);
        if (c.keyed) {
            const AskViewLayout layout = shownLayout(); // the parts point into it
            const QList<const AskPart*> shownOptions = layout.all(Role::option);
            ASSERT_GT(shownOptions.size(), *c.keyed);
            EXPECT_TRUE(shownOptions.at(*c.keyed)->keyed);
        }
        // The view's state is kept by id, and the next case places its question under the same
        // one. Without the reset, a keyed option or ticks from this case would carry over.
        AskViewHost::of(shown()).editState(askID()) = {};
    }

    // Tab opens the free-text field with the keyboard in it; Escape left the selection.
    place(NodeKind::question, props({{"text", QStringLiteral("なに")}}));
    shown().select(QList<QUuid>{askID()});
    // No option is keyed here, so Escape clears the selection; in the table above it first took
    // the keyboard off the options.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_TRUE(shown().selection().isEmpty());
    shown().select(QList<QUuid>{askID()});
    // The question has no options, so its answer is written, and Tab opens that field without a
    // press on the idle control.
    QTest::keyClick(view.get(), Qt::Key_Tab);
    turn();
    ASSERT_TRUE(AskViewHost::of(shown()).field());
    // Unselected, the arrows are the canvas's again.
    shown().select(QList<QUuid>{});
    place(NodeKind::question, props({{"text", QStringLiteral("どれ")}, {"options", options}}));
    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_FALSE(AskViewHost::of(shown()).state(askID()).keyOption);
}

TEST_F(AskCanvasTest, ThePopoversQuestionTakesItsKeysAndAPressOutsideOrEscapeClosesIt)
{
    place(NodeKind::question, props({{"text", QStringLiteral("どれ")}, {"options", QStringLiteral("赤|青")},
                                     {"display", QStringLiteral("comment")}}));
    auto* layer = static_cast<AskPinsLayer*>(view->layer(BoardCanvasView::Slot::askPins));
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->commentSpots().size(), 1);
    // The point is copied out, since the same pin is pressed again and again while the popover
    // opens and closes.
    const QPoint pin = layer->commentSpots().first().rect.center();
    // Presses the pin and returns what stands afterwards. The press toggles, so the result is null
    // when the popover was open before; EXPECT_FALSE(open()) below closes it and checks that in
    // one step.
    const auto open = [&] {
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, pin);
        turn();
        return layer->popover();
    };

    // A press on the popover itself, or in its menu's window, keeps it; one on the canvas closes it.
    AskPopover* popover = open();
    ASSERT_TRUE(popover);
    auto* title = popover->findChild<QLabel*>();
    ASSERT_TRUE(title);
    // A press on the title, where there is no control, stands for a press on the popover itself.
    QTest::mouseClick(title, Qt::LeftButton);
    turn();
    EXPECT_EQ(shown().openAskID(), std::optional<QUuid>(askID()));
    // A top-level window of its own stands for the window of the popover's menu. A press there is
    // outside the popover's widgets, yet it must not close it.
    QWidget elsewhere;
    elsewhere.show();
    QTest::mouseClick(&elsewhere, Qt::LeftButton);
    turn();
    EXPECT_EQ(shown().openAskID(), std::optional<QUuid>(askID()));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(900, 700));
    turn();
    EXPECT_FALSE(shown().openAskID());
    EXPECT_FALSE(layer->popover());
    // Its pin toggles it: closed by the second press, not reopened.
    ASSERT_TRUE(open());
    EXPECT_FALSE(open());

    // Escape closes it and gives the keyboard back to the canvas.
    popover = open();
    ASSERT_TRUE(popover);
    QTest::keyClick(popover->view(), Qt::Key_Escape);
    turn();
    EXPECT_FALSE(shown().openAskID());

    // Its question's keys: down to the second option, return answers with it.
    popover = open();
    ASSERT_TRUE(popover);
    // StrongFocus lets the view take the keyboard by Tab and by click; the keys below are sent to
    // it directly.
    EXPECT_EQ(popover->view()->focusPolicy(), Qt::StrongFocus);
    // The first Down goes from no option to 赤, the second to 青, as on the canvas.
    QTest::keyClick(popover->view(), Qt::Key_Down);
    QTest::keyClick(popover->view(), Qt::Key_Down);
    EXPECT_TRUE(popover->view()->currentLayout().all(Role::option).at(1)->keyed);
    QTest::keyClick(popover->view(), Qt::Key_Return);
    turn();
    ASSERT_TRUE(node().props.value(QStringLiteral("answer")));
    EXPECT_EQ(node().props.value(QStringLiteral("answer"))->string(), QStringLiteral("青"));
}

TEST_F(AskCanvasTest, ACommentStyleQuestionOpensItsPopoverWithTheInlineViewAndItsMenu)
{
    place(NodeKind::question, props({{"text", QStringLiteral("どれ")}, {"options", QStringLiteral("赤|青")},
                                     {"display", QStringLiteral("comment")}}));
    auto* layer = static_cast<AskPinsLayer*>(view->layer(BoardCanvasView::Slot::askPins));
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->commentSpots().size(), 1);
    EXPECT_FALSE(layer->popover());
    // Opened through the model this time, without a press on the pin: the layer follows the open
    // ask's id and makes the popover on the next turn of the event loop.
    shown().setOpenAskID(askID());
    turn();
    AskPopover* popover = layer->popover();
    ASSERT_TRUE(popover);
    AskViewWidget* inside = popover->view();
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->width(), AskPopover::viewWidth);
    // A copy taken before the answer. The option pressed below is found in it, so it has to stay
    // alive until pressAt has been called.
    const AskViewLayout shownInside = inside->currentLayout();
    // Shown as an inline question: no outline, its options, no close button.
    EXPECT_FALSE(shownInside.outline);
    EXPECT_EQ(roleTexts(shownInside, Role::option), (QStringList{QStringLiteral("赤"), QStringLiteral("青")}));
    EXPECT_EQ(popover->menuEntries(), (QList<std::pair<QString, bool>>{{QStringLiteral("ボード上に展開"), true},
                                                                       {QStringLiteral("問いを削除"), true}}));
    // Answering inside the popover answers the board's node, which keeps its comment display.
    const AskPart* option = shownInside.all(Role::option).at(0);
    // The position is in the popover view's own coordinates, so the 100 of the frame's origin is
    // not added as in click(). The answer is on the board's node as soon as pressAt returns,
    // without a turn of the event loop.
    EXPECT_TRUE(inside->pressAt(QPointF(option->rect.midX(), option->rect.midY())));
    EXPECT_EQ(node().props.value(QStringLiteral("answer"))->string(), QStringLiteral("赤"));
    EXPECT_TRUE(Asks::isComment(node().props));
    // The menu follows the status of the question: two entries while it waits, one after the
    // answer.
    EXPECT_EQ(popover->menuEntries().size(), 1);
    // The close button closes it.
    auto* close = popover->findChild<QAbstractButton*>(QStringLiteral("askPopoverClose"));
    ASSERT_TRUE(close);
    close->click();
    // The click clears the open ask's id, and the turn gives the layer time to take the popover
    // away; both are checked after it.
    turn();
    EXPECT_FALSE(shown().openAskID());
    EXPECT_FALSE(layer->popover());
}

} // namespace ask_views_tests

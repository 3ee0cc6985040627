// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/edit/EditTestSupport.h"
#include "models/board/BoardModel.h"
#include "models/board/CommentState.h"
#include "ui/comments/CommentPinShape.h"
#include "ui/comments/CommentPlacement.h"

#include "ui/design/Theme.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace comment_placement_tests {

using namespace wexly;
using namespace wexly::edit_test;
using namespace wexly::CommentPlacement;

namespace {

// Builds an unresolved thread with one message per author, in the order given. The first author
// opens the thread and the last one has spoken last, which is what the state tests below depend
// on.
BoardComment threadOf(QList<Author> authors)
{
    BoardComment c;
    c.id = QUuid::createUuid();
    // Times rise by one from 100, so three authors get 100, 101 and 102. The tray test uses these
    // values as its "now".
    double at = 100;
    for (const Author& a : authors)
        c.messages.append(BoardComment::Message{QUuid::createUuid(), a, QStringLiteral("x"), Date{at++}});
    return c;
}

// Takes the board by value: a caller that passes a named board keeps its own copy, and later edits
// to that copy don't reach the model.
std::unique_ptr<BoardModel> modelOf(Board b)
{
    return std::make_unique<BoardModel>(std::move(b), person, QStringLiteral("/tmp/project"), QStringList{});
}

} // namespace

TEST(CommentPlacement, PinsAreCulledFortyPointsPastTheVisibleArea)
{
    const Rect visible(0, 0, 1000, 800);
    // The area reaches from -40 to 1040 across and from -40 to 840 down. The low edge belongs to
    // it and the high edge does not: y -40 is shown, y 840 is not.
    const struct {
        Point at;
        bool shown;
    } cases[] = {
        {{1039, 400}, true}, {{1041, 400}, false}, {{-40, 400}, true}, {{-41, 400}, false},
        {{500, 839}, true},  {{500, 840}, false},  {{500, -40}, true}, {{500, -40.5}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pinShown(c.at, visible), c.shown) << c.at.x << "," << c.at.y;
}

TEST(CommentPlacement, APinUnderLaterOnesIsHiddenOnlyWhenNothingOfItPeeksOut)
{
    using Pins = std::vector<SeenPin>;
    // Pins are listed from the bottom up, and seen[i] answers for pins[i]. Only later pins can
    // cover an earlier one, and they may do it together: the four pins offset by 4 points hide the
    // middle one between them. A badge or dot counts as part of the pin, a see-through pin covers
    // nothing, and a pin with a NaN position stays seen.
    const struct {
        const char* name;
        Pins pins;
        std::vector<bool> seen;
    } cases[] = {
        {"one on another", {{{100, 100}}, {{100, 100}}}, {false, true}},
        {"a point to the right, within the rim's smoothing", {{{100, 100}}, {{101, 100}}}, {false, true}},
        {"three points to the right", {{{100, 100}}, {{103, 100}}}, {true, true}},
        {"under a see-through one", {{{100, 100}}, {{100, 100}, 0, false, false}}, {true, true}},
        {"its badge peeks out", {{{100, 100}, 15}, {{100, 100}}}, {true, true}},
        {"a wider badge over it", {{{100, 100}, 15}, {{100, 100}, 21}}, {false, true}},
        {"its dot peeks out", {{{100, 100}, 0, true}, {{100, 100}}}, {true, true}},
        {"covered by several", {{{100, 100}}, {{96, 96}}, {{104, 96}}, {{96, 104}}, {{104, 104}}}, {false, true, true, true, true}},
        {"over the others, never hidden", {{{100, 100}}, {{100, 100}}, {{100, 100}}}, {false, false, true}},
        {"no number", {{{qQNaN(), 100}}, {{100, 100}}}, {true, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pinsSeen(c.pins), c.seen) << c.name;

    // A dense pile: the pins left are few, and the top one is among them.
    Pins pile;
    // The fixed seed makes runs repeatable. The engine's sequence is set by the standard but the
    // distribution's results are not, so the checks below use wide bounds rather than an exact
    // count.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0, 1);
    // Rounding puts 5000 pins on 121 by 91 whole points, so there are heavy overlaps and exact
    // duplicates. Two in three have a badge 15 wide and one in seven has a dot, mixing the shapes
    // that can peek out.
    for (int i = 0; i < 5000; ++i)
        pile.push_back({{std::round(200 + 120 * unit(random)), std::round(200 + 90 * unit(random))}, i % 3 ? 15.0 : 0.0,
                        i % 7 == 0});
    const std::vector<bool> seen = pinsSeen(pile);
    const auto left = std::count(seen.begin(), seen.end(), true);
    // The last pin has nothing over it, so it must survive whatever the rest do.
    EXPECT_TRUE(seen.back());
    // The two bounds catch opposite errors: too many pins left means covered ones are kept, too
    // few means visible ones are dropped.
    EXPECT_LT(left, 500);
    EXPECT_GT(left, 20);
}

TEST(CommentPlacement, TheCardSitsBesideItsPinWithinTheVisibleArea)
{
    // The card starts 38 right of the pin and 28 above it: 100, 400 gives 138, 372. Without room
    // on the right it goes left, and if neither side fits it keeps 12 from the left edge. Its top
    // is held at least 12 down, but the cap of 160 above the bottom wins: 800 - 160 = 640, and 150
    // - 160 = -10. The height runs to 12 above the bottom but not under 220, even where that
    // overshoots.
    const struct {
        Point pin;
        Rect visible;
        CardPlace expected;
    } cases[] = {
        {{100, 400}, {0, 0, 1000, 800}, {{138, 372}, 800 - 372 - 12}},
        {{700, 400}, {0, 0, 1000, 800}, {{370, 372}, 800 - 372 - 12}},
        {{200, 400}, {0, 0, 400, 800}, {{12, 372}, 800 - 372 - 12}},
        {{100, 20}, {0, 0, 1000, 800}, {{138, 12}, 776}},
        {{100, 790}, {0, 0, 1000, 800}, {{138, 640}, 220}},
        {{100, 100}, {0, 0, 1000, 150}, {{138, -10}, 220}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cardNextToPin(c.pin, c.visible), c.expected) << c.pin.x << "," << c.pin.y;
}

TEST(CommentPlacement, TheMessageListKeepsWithinTheLimit)
{
    // The list is as tall as its content until a cap applies. With 900 of content the cap is 360,
    // although the limit of 600 would leave more. A limit of 300 less a footer of 120 leaves 180,
    // of which the list gets 128. At a limit of 150 the cap stops falling at 56, yet content of 30
    // still gets just 30.
    const struct {
        double content, footer, limit, expected;
    } cases[] = {
        {60, 60, 600, 60}, {900, 60, 600, 360}, {500, 120, 300, 128}, {500, 120, 150, 56}, {30, 120, 150, 30}, {0, 60, 600, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(threadListHeight(c.content, c.footer, c.limit), c.expected) << c.content << " " << c.limit;
}

TEST(CommentPlacement, AvatarInitials)
{
    // Leading white space is skipped, including the ideographic space U+3000, and a Latin letter
    // is raised to upper case. A missing author and a blank name both give "?". The emoji is
    // several code points joined into one visible character, so taking the first UTF-16 unit would
    // cut it apart.
    const struct {
        std::optional<Author> author;
        QString expected;
    } cases[] = {
        {std::nullopt, QStringLiteral("?")},
        {Author::human(QStringLiteral("  sato")), QStringLiteral("S")},
        {Author::human(QStringLiteral("\u3000\t佐藤")), QStringLiteral("佐")},
        {Author::human(QStringLiteral("   ")), QStringLiteral("?")},
        {Author::human(QStringLiteral("👩‍💻 dev")), QStringLiteral("👩‍💻")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(avatarInitial(c.author), c.expected);
}

TEST(CommentPlacement, FootnotesAndPinStates)
{
    // The threads below are not added to this board. pinState() gets the thread itself, and the
    // model supplies the set of threads being answered.
    auto model = modelOf(board({node(1)}));
    BoardComment one = threadOf({person});
    EXPECT_EQ(footnote(one, nullptr), QString());
    // The opening message is not a reply, so three messages count as two replies.
    BoardComment resolved = threadOf({person, agent, person});
    resolved.resolved = BoardComment::Resolution{person, Date{1}};
    EXPECT_EQ(footnote(resolved, nullptr), QStringLiteral("返信 2 · 解決済み"));
    // Cutting the thread to its opening message leaves no replies, and the reply part and its
    // separator both go.
    resolved.messages.resize(1);
    EXPECT_EQ(footnote(resolved, nullptr), QStringLiteral("解決済み"));
    BoardComment asking = threadOf({person});
    asking.asksAI = true;
    EXPECT_EQ(footnote(asking, nullptr), QStringLiteral("AI に聞いています"));
    BoardComment work = threadOf({person, agent});
    work.work = QStringLiteral("図");
    EXPECT_EQ(footnote(work, nullptr), QStringLiteral("返信 1 · 作業待ち"));
    // The work text stays set; handing it off changes the wording from waiting to in progress.
    work.handedOff = true;
    EXPECT_EQ(footnote(work, nullptr), QStringLiteral("返信 1 · 右のパネルで作業中"));

    // Resolved wins over answering; answering wins over fresh.
    BoardComment answered = threadOf({person, agent});
    // Both threads are marked as being answered, so the difference in the results comes from the
    // resolution alone.
    model->comments().setAnsweringComments({answered.id, resolved.id});
    EXPECT_EQ(pinState(*model, answered), PinState::awaiting);
    EXPECT_EQ(pinState(*model, resolved), PinState::none);
    // With nothing being answered, the state comes from the thread: an agent's last message makes
    // it fresh, while a person's question with asksAI set is still awaiting. A person's thread
    // that asks nothing has no state.
    model->comments().setAnsweringComments({});
    EXPECT_EQ(pinState(*model, answered), PinState::fresh);
    EXPECT_EQ(pinState(*model, asking), PinState::awaiting);
    EXPECT_EQ(pinState(*model, one), PinState::none);
}

TEST(CommentPlacement, TheAIStatusShowsTheFirstFormThatHolds)
{
    auto model = modelOf(board({node(1)}));
    // The thread gathers conditions one at a time and none is taken away, so each new result shows
    // that the latest condition outranks those before it. From the top the order is answering,
    // failed, resolved, work, answered.
    BoardComment t = threadOf({person, agent});
    EXPECT_EQ(aiStatusForm(*model, t, nullptr), AIStatusForm::none) << "asksAI absent";
    t.asksAI = true;
    EXPECT_EQ(aiStatusForm(*model, t, nullptr), AIStatusForm::answered);
    t.work = QStringLiteral("図を足す");
    EXPECT_EQ(aiStatusForm(*model, t, nullptr), AIStatusForm::work);
    t.resolved = BoardComment::Resolution{person, Date{1}};
    EXPECT_EQ(aiStatusForm(*model, t, nullptr), AIStatusForm::none) << "a resolved thread shows no work";
    // The error is stored by thread id and shows even though the thread is resolved: a resolution
    // hides pending work but not a failure.
    model->comments().setCommentAIErrors({{t.id, QStringLiteral("失敗")}});
    EXPECT_EQ(aiStatusForm(*model, t, nullptr), AIStatusForm::failed);
    // The error is still recorded here, so a new attempt at answering takes precedence over the
    // old failure.
    model->comments().setAnsweringComments({t.id});
    EXPECT_EQ(aiStatusForm(*model, t, nullptr), AIStatusForm::answering);
    // Here asksAI is set but the person's message comes after the agent's, so the agent's earlier
    // message doesn't count as the answer.
    BoardComment mine = threadOf({agent, person});
    mine.asksAI = true;
    EXPECT_EQ(aiStatusForm(*model, mine, nullptr), AIStatusForm::none) << "the person spoke last";
}

TEST(CommentPlacement, TheTargetChipNamesTheElementOrThePlace)
{
    // Just one node has a title, so the label with the quoted title can be told from the label
    // that has the kind alone.
    BoardNode titled = node(1);
    titled.props = JSONObject{{"title", "決済"}};
    auto model = modelOf(board({titled, node(2), node(3)}));
    const QString kind = targetLabel(*model, id(2), {});
    EXPECT_FALSE(kind.isEmpty());
    EXPECT_FALSE(kind.contains(u'「'));
    EXPECT_TRUE(targetLabel(*model, id(1), {}).endsWith(QStringLiteral("「決済」")));
    // The target and the two further ids make three. Id 9 is not on the board and is counted all
    // the same.
    EXPECT_EQ(targetLabel(*model, id(1), {id(2), id(9)}), QStringLiteral("選択 3 件"));
    // A target missing from the board is treated as a place, even when other ids come with it.
    EXPECT_EQ(targetLabel(*model, id(9), {id(2)}), QStringLiteral("ボードの場所"));
    EXPECT_EQ(targetLabel(*model, std::nullopt, {}), QStringLiteral("ボードの場所"));
}

TEST(CommentPinShape, TheBadgeGrowsLeftFromAFixedRightEdge)
{
    // A new pin has a count of zero, which gives an empty badge rectangle.
    CommentPinShape pin;
    EXPECT_TRUE(pin.badgeRect().isEmpty());
    pin.count = 1;
    const QRectF one = pin.badgeRect();
    EXPECT_EQ(one.width(), 15);
    EXPECT_EQ(one.height(), 15);
    // The badge reaches 6 points past the right edge of a pin 28 wide and 6 above its top. At a
    // width of 15 it therefore starts at x 19. QRectF::right() is the true edge, x + width, with
    // no pixel taken off.
    EXPECT_EQ(one.right(), 28 + 6);
    EXPECT_EQ(one.top(), -6);
    pin.count = 100;
    const QRectF three = pin.badgeRect();
    EXPECT_GT(three.width(), 15);
    EXPECT_EQ(three.right(), one.right());
    EXPECT_EQ(three.height(), 15);

    // The points lie one unit in from three corners. The bottom left one is inside because the
    // tail is there; at the other two the rounding cuts the point off.
    const QPainterPath bubble = CommentBubble::outline(QRectF(0, 0, 100, 40));
    EXPECT_TRUE(bubble.contains(QPointF(1, 39))) << "the tail corner is nearly square";
    EXPECT_FALSE(bubble.contains(QPointF(1, 1))) << "the other corners are round";
    EXPECT_FALSE(bubble.contains(QPointF(99, 39)));
}

TEST(CommentPinShape, AStampedPinLooksAsOneDrawnAfreshForEveryLook)
{
    // Each look after another: a stamp kept under too coarse a key would show the previous one.
    const Author agent = Author::agent(QUuid::createUuid(), QStringLiteral("Codex"));
    struct Look {
        const char* name;
        std::optional<Author> author;
        int count;
        bool dimmed;
        CommentPlacement::PinState state;
        std::optional<ThemeColor> fresh;
        double ratio;
    };
    // The order matters: rows such as "dimmed" and "twice as dense" differ from the row before in
    // a single field. If the key left that field out, the earlier stamp would be reused and the
    // pictures would differ. When adding a field that affects the look, add a row that changes it
    // alone.
    const QList<Look> looks = {
        {"a person's", Author::human(QStringLiteral("佐藤")), 0, false, CommentPlacement::PinState::none, std::nullopt, 1},
        {"another initial", Author::human(QStringLiteral("木村")), 0, false, CommentPlacement::PinState::none, std::nullopt, 1},
        {"a count", Author::human(QStringLiteral("木村")), 3, false, CommentPlacement::PinState::none, std::nullopt, 1},
        {"a wider count", Author::human(QStringLiteral("木村")), 120, false, CommentPlacement::PinState::none, std::nullopt, 1},
        {"dimmed", Author::human(QStringLiteral("木村")), 120, true, CommentPlacement::PinState::none, std::nullopt, 1},
        {"an agent's", agent, 2, false, CommentPlacement::PinState::none, std::nullopt, 1},
        {"fresh", agent, 2, false, CommentPlacement::PinState::fresh, Theme::ai(), 1},
        {"fresh in another colour", agent, 2, false, CommentPlacement::PinState::fresh, Theme::waiting(), 1},
        {"twice as dense", agent, 2, false, CommentPlacement::PinState::fresh, Theme::waiting(), 2},
        {"nobody's", std::nullopt, 0, false, CommentPlacement::PinState::none, std::nullopt, 2},
    };
    QWidget theme;
    const auto drawn = [&](const CommentPinShape& pin, double ratio, bool fresh) {
        // The image holds 48 by 48 logical points, so a ratio of 2 makes 96 by 96 pixels. Setting
        // the ratio on the image keeps the painter's position of 10, 10 in logical points for
        // every look.
        QImage image(QSize(48, 48) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        // A new QImage has uninitialised pixels. The opaque white gives both pictures the same
        // ground, so translucent edges can be compared by colour alone.
        image.fill(Qt::white);
        QPainter painter(&image);
        // The flag chooses the drawing path, with or without the stamp; it has nothing to do with
        // PinState::fresh.
        if (fresh)
            pin.paintFresh(painter, {10, 10}, &theme);
        else
            pin.paint(painter, {10, 10}, &theme);
        return image;
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        CommentPinShape pin;
        pin.author = look.author;
        pin.count = look.count;
        pin.dimmed = look.dimmed;
        pin.state = look.state;
        pin.freshColor = look.fresh;
        (void)drawn(pin, look.ratio, false);
        // The draw before this one is thrown away: it makes sure a stamp exists, so this picture
        // comes from the kept stamp and not from its first making.
        const QImage stamped = drawn(pin, look.ratio, false);
        const QImage fresh = drawn(pin, look.ratio, true);
        int worst = 0;
        for (int y = 0; y < fresh.height(); ++y)
            for (int x = 0; x < fresh.width(); ++x) {
                const QRgb a = stamped.pixel(x, y), b = fresh.pixel(x, y);
                // Keeps the largest difference found in any one colour channel of any pixel, so a
                // small wrong area can't be averaged away.
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        // Three levels out of 255 leave room for rounding when a stamp is blended as a whole
        // instead of shape by shape.
        EXPECT_LE(worst, 3);
    }
}

TEST(CommentPlacement, TheTrayListsNewestActivityFirstAndCountsTheRest)
{
    Board b = board({node(1)});
    // Each text is the thread's index on the board, so the order can be read back as digits.
    // Thread 3 is at time 50 and the others tie at 10, which tests both the sorting and its
    // stability.
    for (int i = 0; i < 5; ++i) {
        BoardComment c = threadOf({person});
        c.messages[0].at = Date{i == 3 ? 50.0 : 10.0};
        c.messages[0].text = QString::number(i);
        b.comments.append(c);
    }
    b.comments[4].resolved = BoardComment::Resolution{person, Date{1}};
    auto model = modelOf(b);
    // Starts at a value no count can have, so the zero expected below proves that trayThreads()
    // wrote it.
    qsizetype rest = -1;
    QStringList order;
    for (const BoardComment& c : trayThreads(*model, &rest))
        order.append(c.messages[0].text);
    EXPECT_EQ(order, (QStringList{"3", "0", "1", "2"})) << "ties keep board order; resolved ones hidden";
    EXPECT_EQ(rest, 0);
    model->comments().setShowResolvedComments(true);
    // With resolved threads shown there are five; a limit of 2 returns two and reports the other
    // three.
    EXPECT_EQ(trayThreads(*model, &rest, 2).size(), 2);
    EXPECT_EQ(rest, 3);

    EXPECT_EQ(trayLabel(0, false), QStringLiteral("コメント"));
    EXPECT_EQ(trayLabel(5, false), QStringLiteral("コメント 5"));
    // The second argument asks for the short form, which is the bare number, and nothing at all
    // for zero.
    EXPECT_EQ(trayLabel(0, true), QString());
    EXPECT_EQ(trayLabel(5, true), QStringLiteral("5"));

    BoardComment onNode = threadOf({person, agent, person});
    onNode.target = id(1);
    // 102 is the time of the thread's last message, so its age reads as just now. The target's
    // label stands between the name and the age and is left unchecked here.
    const QString detail = trayDetail(*model, onNode, Date{102});
    EXPECT_TRUE(detail.startsWith(QStringLiteral("佐藤 · "))) << qPrintable(detail);
    EXPECT_TRUE(detail.endsWith(QStringLiteral(" · たった今 · 返信 2"))) << qPrintable(detail);
    BoardComment gone = threadOf({person});
    gone.target = id(9);
    // The target is not on the board, so the detail has no place part, and a single message adds
    // no reply count. The exact match rules out a stray separator.
    EXPECT_EQ(trayDetail(*model, gone, Date{100}), QStringLiteral("佐藤 · たった今"));
}

} // namespace comment_placement_tests

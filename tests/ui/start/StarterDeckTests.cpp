// SPDX-License-Identifier: GPL-3.0-or-later
// The starter deck: which starters show for a style, a query and a goal, the cards' tags and
// key flag, the deck's header, chips and seen line, and a card's click.
#include "ui/start/StarterDeck.h"

#include "models/project/ProjectModelSupport.h"
#include "ui/UiTestSupport.h"

#include "domain/core/TextTrimming.h"
#include "domain/project/ProjectFacts.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "models/sessions/SessionsModel.h"
#include "ui/design/Button.h"
#include "ui/start/PressSinkStyle.h"

#include <QtCore/QFile>
#include <QtTest/QTest>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace starter_deck_tests {

using namespace wexly;
using namespace wexly::project_test;
using Style = StarterDeckRules::Style;

namespace {

// Checks the deck on two levels: the rules as plain functions of facts, style, query and goal, and
// the widget on a loaded project. Expected lists come from the registry itself and are compared by
// id, so the tests hold when starters are added or reworded, and order counts as well as content.
// The widget test is one long sequence on a single deck, in which each step starts from the goal,
// query and key state that the step before left behind.
QStringList ids(const QList<Starter>& starters)
{
    QStringList out;
    for (const Starter& s : starters)
        out.append(s.id);
    return out;
}

// Keeps registry order, which the deck has to keep too, since the id lists are compared element by
// element.
QList<Starter> ofGoal(Starter::Goal goal)
{
    QList<Starter> out;
    for (const Starter& s : StarterRegistry::all())
        if (s.goal == goal)
            out.append(s);
    return out;
}

// The fallback does not hide a missing kind: if no starter had a skeleton, withSkeleton(true)
// would return one without, and the check that it needs no key would fail.
const Starter& withSkeleton(bool skeleton)
{
    for (const Starter& s : StarterRegistry::all())
        if (s.skeleton.has_value() == skeleton)
            return s;
    return StarterRegistry::all().first();
}

class DeckTest : public ProjectFixture {};

} // namespace

TEST(StarterDeckRules, ShownFollowsStyleQueryAndGoal)
{
    ProjectFacts facts;
    facts.languages = {QStringLiteral("C++")};
    int asked = 0;
    // Counts each reading of the facts. The rules take a function rather than the facts, so a case
    // can show that they were not asked for at all.
    const auto factsOnce = [&] {
        ++asked;
        return facts;
    };
    // The query has to match at least six starters, or the limits of six and five below could not
    // be told apart.
    const QList<Starter> broad = StarterRegistry::search(QStringLiteral("の"));
    ASSERT_GE(broad.size(), 6);
    // Limits differ by style and source: a query shows up to 6 starters in the origin style and 5
    // in the panel, recommendations are 6 and 4, and a goal shows all its starters without a
    // limit.
    const struct {
        Style style;
        QString query;
        std::optional<Starter::Goal> goal;
        QList<Starter> expected;
    } cases[] = {
        {Style::origin, QStringLiteral("の"), std::nullopt, broad.mid(0, 6)},
        {Style::panel, QStringLiteral("の"), std::nullopt, broad.mid(0, 5)},
        // The goal is ignored while a query is present; the query is trimmed.
        {Style::origin, QStringLiteral(" \n の\t"), Starter::Goal::present, broad.mid(0, 6)},
        {Style::origin, QString(), std::nullopt, StarterRegistry::pick(facts, 6)},
        {Style::panel, QString(), std::nullopt, StarterRegistry::pick(facts, 4)},
        // Spaces and line breaks only count as no query.
        {Style::panel, QStringLiteral(" \n\u3000"), Starter::Goal::think, ofGoal(Starter::Goal::think)},
        {Style::origin, QString(), Starter::Goal::develop, ofGoal(Starter::Goal::develop)},
        {Style::origin, QStringLiteral("zzzz-nothing"), std::nullopt, {}},
    };
    for (const auto& c : cases) {
        asked = 0;
        EXPECT_EQ(ids(StarterDeckRules::shown(factsOnce, c.style, c.query, c.goal)), ids(c.expected))
            << qPrintable(c.query);
        // The facts are read only for the recommendations.
        EXPECT_EQ(asked, trimmedWhitespace(c.query).isEmpty() && !c.goal ? 1 : 0) << qPrintable(c.query);
    }
    // The table only compares with pick(), which would agree even if both came up short. These two
    // lines pin the actual counts.
    EXPECT_EQ(StarterDeckRules::shown(factsOnce, Style::panel, QString(), std::nullopt).size(), 4);
    EXPECT_EQ(StarterDeckRules::shown(factsOnce, Style::origin, QString(), std::nullopt).size(), 6);

    // A starter with a skeleton never needs the key.
    ProjectFacts noKey;
    noKey.hasKey = false;
    EXPECT_TRUE(StarterDeckRules::needsKey(noKey, withSkeleton(false)));
    EXPECT_FALSE(StarterDeckRules::needsKey(noKey, withSkeleton(true)));
    // Default facts count as having a key, so a deck without key information does not ask for one.
    EXPECT_FALSE(StarterDeckRules::needsKey(ProjectFacts{}, withSkeleton(false)));
}

TEST(StarterDeckRules, LongAndOddQueriesGiveTheSameResults)
{
    const QString huge = QString(100000, u'あ');
    const QString marks = QStringLiteral("ふ\u0301りかえり\u3000");
    for (const QString& query : {huge, marks, QStringLiteral("\u202e<b>")}) {
        // The empty braces stand in for the facts: none of these queries is blank, so no
        // recommendations are made and no facts are needed.
        const QList<Starter> once = StarterDeckRules::shown({}, Style::origin, query, std::nullopt);
        EXPECT_EQ(ids(once), ids(StarterDeckRules::shown({}, Style::origin, query, std::nullopt)));
        EXPECT_LE(once.size(), 6);
    }
}

TEST(PressSink, ScalesOnlyWhilePressed)
{
    // The scale falls in a straight line by 0.015 over a full press: half pressed gives 1 − 0.0075
    // = 0.9925. A progress that is not a number leaves the size at 1 instead of spreading into the
    // painting.
    EXPECT_EQ(PressSinkStyle::scale(0), 1);
    EXPECT_DOUBLE_EQ(PressSinkStyle::scale(1), 0.985);
    EXPECT_DOUBLE_EQ(PressSinkStyle::scale(0.5), 1 - 0.0075);
    EXPECT_EQ(PressSinkStyle::scale(std::numeric_limits<double>::quiet_NaN()), 1);
    EXPECT_EQ(PressSinkStyle().pressCurve(), Curve::easeOut(0.12));
}

TEST_F(DeckTest, HeaderChipsCardsAndSeenLine)
{
    ProjectHandle& model = loaded();
    // Set before the deck is built, so its first cards already carry the key flag.
    settings->setHasAPIKey(false);
    // Empty files are enough: two Python files and three documents give the seen line checked
    // below.
    for (const char* name : {"a.py", "b.py", "one.md", "two.md", "three.md"}) {
        QFile f(root + u'/' + QString::fromUtf8(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    model.root().boards().rescanFacts();
    // The scan's result may arrive later, so the test waits for a document count before it builds
    // the deck.
    ASSERT_TRUE(waitFor([&] { return model.root().boards().scannedFacts().documentFiles > 0; }));
    QStringList opened;
    StarterDeck deck(model.root(), Style::panel);
    deck.setOpenSettings([&] { opened << QStringLiteral("ai"); });
    // Two layers keep two cases apart: the outer one is empty while no signal has come, the inner
    // one is empty when the signal reports no goal.
    std::optional<std::optional<Starter::Goal>> chosenGoal;
    QObject::connect(&deck, &StarterDeck::goalChosen, [&](std::optional<Starter::Goal> g) { chosenGoal = g; });

    // Recommendations: chips, no header, the seen line.
    EXPECT_EQ(deck.cards().size(), 4);
    EXPECT_TRUE(deck.headerText().isEmpty());
    EXPECT_EQ(deck.chips().size(), 7);
    EXPECT_EQ(deck.chips().first()->text(), QStringLiteral("おすすめ"));
    EXPECT_EQ(deck.chips()[5]->text(), QStringLiteral("計画・ふりかえり"));
    EXPECT_TRUE(deck.chips().first()->isChecked());
    EXPECT_EQ(deck.seenText(), QStringLiteral("見たもの：Python · 文書 3"));

    // Clicking the selected chip changes nothing; another chip reports its goal.
    deck.chips().first()->click();
    EXPECT_FALSE(chosenGoal);
    deck.chips()[5]->click();
    ASSERT_TRUE(chosenGoal);
    EXPECT_EQ(*chosenGoal, Starter::Goal::plan);
    // The test applies the reported goal itself, so the checks below do not rest on the click
    // having changed the deck.
    deck.setGoal(Starter::Goal::plan);
    EXPECT_EQ(deck.cards().size(), ofGoal(Starter::Goal::plan).size());
    EXPECT_TRUE(deck.seenText().isEmpty());
    EXPECT_TRUE(deck.chips()[5]->isChecked());

    // A query hides the chips and keeps the goal.
    deck.setQuery(QStringLiteral("  ふりかえり\n"));
    // The header drops the leading spaces but keeps the line break, while the search ignores both.
    EXPECT_EQ(deck.headerText(), QStringLiteral("「ふりかえり\n」に合う札（↑↓ で選び ↩）"));
    EXPECT_TRUE(deck.seenText().isEmpty());
    // The deck is never shown, so isVisible() would be false in any case. isVisibleTo() tells
    // whether the chip itself is hidden.
    EXPECT_FALSE(deck.chips().first()->isVisibleTo(&deck));
    deck.setQuery(QStringLiteral("zzzz-nothing"));
    EXPECT_EQ(deck.headerText(), QStringLiteral("合う札はありません。↩ でこのまま頼めます"));
    EXPECT_TRUE(deck.cards().isEmpty());
    deck.setQuery(QString());
    EXPECT_EQ(deck.goal(), Starter::Goal::plan);

    // Tags and clicks: a starter without a skeleton needs the key and opens the settings.
    deck.setGoal(std::nullopt);
    for (StarterCard* card : deck.cards()) {
        const Starter& s = card->starter();
        QStringList expected{s.readsLabel()};
        if (s.skeleton)
            expected << QStringLiteral("枠を置く");
        else
            expected << QStringLiteral("AI の鍵が要る");
        EXPECT_EQ(card->tags(), expected) << qPrintable(s.id);
        EXPECT_EQ(card->objectName(), QStringLiteral("origin.") + s.id);
        EXPECT_EQ(card->accessibleDescription(), QStringLiteral("作るもの：") + s.displayBadge());
    }
    StarterCard* keyed = nullptr;
    // Keeps the last card that needs the key. The recommendations must hold at least one, or the
    // assertion below stops the test before the null pointer is used.
    for (StarterCard* card : deck.cards())
        if (card->needsKey())
            keyed = card;
    ASSERT_TRUE(keyed);
    keyed->click();
    EXPECT_EQ(opened, QStringList{QStringLiteral("ai")});
    EXPECT_FALSE(model.root().sessions().attached());

    // A key stored: the flags follow, and a click chooses the starter.
    settings->setHasAPIKey(true);
    // Cards are fetched from the deck again instead of through the earlier pointer, which holds
    // whether the deck keeps its cards or rebuilds them.
    for (StarterCard* card : deck.cards())
        EXPECT_FALSE(card->needsKey());
    deck.cards().first()->click();
    ASSERT_TRUE(model.root().sessions().attached());
    EXPECT_EQ(model.root().sessions().attached()->starter.id, deck.cards().first()->starter().id);
    // Still the one opening from before: with a key stored, the click went to the sessions and not
    // to the settings.
    EXPECT_EQ(opened.size(), 1);
}

} // namespace starter_deck_tests

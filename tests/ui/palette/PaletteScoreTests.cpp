// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/palette/CommandPalette.h"
#include "ui/palette/PaletteMatch.h"

#include <gtest/gtest.h>

#include <QtCore/QRandomGenerator>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace palette_score_tests {

using namespace wexly;

namespace {

// Pins down the palette's scoring and the filtering built on it. The first two tests give exact
// scores and ask for each by two routes, and the random test holds PaletteMatch::Query to
// scoreByCharacters as the reference. The filter tests then check grouping, order and limits
// through the ids of the items that filteredAll returns. repeated, entry and ids only build input
// and shorten results.
QString repeated(const QString& piece, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

using Item = CommandPalette::Item;
using Section = CommandPalette::Section;

// Tests tell items apart by id and match on title and subtitle; the action is an empty function
// because filtering does not run it.
Item entry(const QString& id, Section section, const QString& title, std::optional<QString> subtitle = std::nullopt)
{
    return {id, section, title, std::move(subtitle), QStringLiteral("doc"), std::nullopt, [] {}};
}

QStringList ids(const QList<Item>& items)
{
    QStringList out;
    for (const Item& item : items)
        out << item.id;
    return out;
}

} // namespace

TEST(PaletteScore, WorkedValuesAndCharacterRules)
{
    // The scores fit one rule: 1 for a matched character, 3 more at a word start, 4 more right
    // after the previous match, less 1 for each full 40 characters of text. So abc in abc is 4 + 5
    // + 5 = 14, ac in abc is 4 + 1 = 5, and a in 80 letters is 4 - 2 = 2. Each query character
    // takes the first place that fits: in aba the second a is found after a gap, for 5.
    const struct {
        const char* label;
        QString query, text;
        std::optional<int> score;
    } cases[] = {
        {"adjacent run", "abc", "abc", 14},
        {"a gap", "ac", "abc", 5},
        {"after a point", "ms", "main.swift src", 8},
        {"after a space", "nb", "new board ", 8},
        {"greedy, never realigned", "aa", "aba", 5},
        {"long text penalty", "a", repeated("a", 80), 2},
        {"missing", "x", "abc", std::nullopt},
        {"only before the previous match", "ba", "ab ", std::nullopt},
        {"after slash, underscore and dash", "bcd", "a/b_c-d", 12},
        {"a query longer than the text", "abcd", "abc", std::nullopt},
        {"39 characters: no penalty", "a", "a" + repeated("b", 38), 4},
        {"40 characters: one point off", "a", "a" + repeated("b", 39), 3},
        // Characters, not code units: an accented letter is one, in either spelling.
        {"decomposed text, precomposed query", u"\u00e9"_qs, u"cafe\u0301"_qs, 1},
        {"precomposed text, decomposed query", u"fe\u0301"_qs, u"caf\u00e9"_qs, 6},
        {"a base letter is not its accented form", "e", u"cafe\u0301"_qs, std::nullopt},
        {"40 decomposed letters count 40", "a", "a" + repeated(u"e\u0301"_qs, 39), 3},
        {"39 decomposed letters count 39", "a", "a" + repeated(u"e\u0301"_qs, 38), 4},
        {"carriage return and line feed are one character", "\r", "a\r\nb", std::nullopt},
        {"matched as that one character", "\r\nb", "a\r\nb", 6},
        {"an emoji sequence is one character", u"\U0001F469"_qs, u"\U0001F469\u200D\U0001F4BB x"_qs, std::nullopt},
        {"after an emoji sequence", "x", u"\U0001F469\u200D\U0001F4BB x"_qs, 4},
        {"kana with a combining sound mark", u"\u304C"_qs, u"\u304B\u3099"_qs, 4},
        {"Japanese", u"設計"_qs, u"docs/設計メモ.md"_qs, 9},
        {"empty query", "", repeated("x", 85), -2},
    };
    for (const auto& c : cases) {
        // Scores are compared as optionals, so no match stays distinct from a low score: an empty
        // query matches 85 characters with 0 - 2 = -2.
        EXPECT_EQ(CommandPalette::score(c.query, c.text), c.score) << c.label;
        EXPECT_EQ(PaletteMatch::scoreByCharacters(c.query, c.text), c.score) << c.label;
    }
}

// Entries are lower-cased whole and compared by characters: the cases where a unit-by-unit
// reading would go wrong.
TEST(PaletteScore, EntriesLowerCaseThenCompareCharacters)
{
    // Lower-casing can change how a text divides: U+0130 becomes i plus a combining dot, one
    // character, so a lone i does not match it. In "a b" both bonuses meet on the last letter: 4
    // for a, 5 for the space, 1 + 3 + 4 = 8 for b, 17 in all.
    const struct {
        const char* label;
        QString query, title, subtitle;
        std::optional<int> score;
    } cases[] = {
        {"dotted capital I lower-cases to i and a dot", "i", u"\u0130"_qs, "", std::nullopt},
        {"the same, matched whole", u"i\u0307"_qs, u"\u0130"_qs, "", 4},
        {"Kelvin sign lower-cases to k", "k", u"\u212A"_qs, "", 4},
        {"Greek question mark is a semicolon", ";", u"\u037E"_qs, "", 4},
        {"decomposed capital", u"\u00e1"_qs, u"A\u0301"_qs, "", 4},
        {"compatibility ideograph of the supplement", u"\u4E3D"_qs, u"\U0002F800"_qs, "", 4},
        {"Hangul syllable from its jamo", u"\uAC00"_qs, u"\u1100\u1161"_qs, "", 4},
        {"the separator is a space", "a b", "a", "b", 17},
        {"capital A with a line break after a carriage return", "a", "A\r", "\nx", 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PaletteMatch::Query(c.query).scoreEntry(c.title, c.subtitle), c.score) << c.label;
        // The reference gets title, space and subtitle joined and lower-cased as one text, while
        // scoreEntry takes the two parts as they are and must come to the same score. The space is
        // there even when the subtitle is empty.
        EXPECT_EQ(PaletteMatch::scoreByCharacters(c.query, (c.title + u' ' + c.subtitle).toLower()), c.score) << c.label;
    }
}

// The code-unit shortcuts answer exactly what the character definition answers, on texts
// built from pieces that stress where they give up: marks, line breaks, case, Japanese.
TEST(PaletteScore, ShortcutsAgreeWithTheCharacterDefinition)
{
    // Mostly units the shortcuts take, now and then one that sends them back to the definition.
    const QStringList plain{u"a"_qs, u"b"_qs, u"A"_qs,  u" "_qs,  u"."_qs,      u"/"_qs,      u"-"_qs,
                            u"\r"_qs, u"\n"_qs, u"i"_qs, u"k"_qs, u";"_qs,      u"\u00e1"_qs, u"\u00c1"_qs,
                            u"\u304B"_qs, u"\u304C"_qs, u"設"_qs, u"Ａ"_qs, u"\u3000"_qs, u"\t"_qs};
    // Some of these join with the piece before them into one character, some change under
    // lower-casing, and the last is half of a surrogate pair, so the texts are not always valid
    // UTF-16.
    const QStringList tricky{u"\u0301"_qs, u"\u0130"_qs, u"\u212A"_qs,     u"\u037E"_qs,        u"\u3099"_qs,
                             u"\u023A"_qs, u"\u200D"_qs, u"\U0001F469"_qs, u"\U0002F800"_qs, u"\uAC00"_qs,
                             u"\u1100"_qs, u"\u2126"_qs, u"e\u0301"_qs,   QString(QChar(0xD800))};
    // The fixed seed gives the same texts on each run, so a failure can be repeated. Query, title
    // and subtitle draw from this one generator in turn; another order of calls gives other texts.
    QRandomGenerator random(24);
    const auto text = [&](int maxLength) {
        QString s;
        // bounded excludes its upper end, hence the + 1: n runs from 0 to maxLength, so empty
        // texts occur as well. It counts pieces, and some pieces are two code units long.
        const int n = random.bounded(maxLength + 1);
        for (int i = 0; i < n; ++i) {
            const QStringList& pool = random.bounded(10) == 0 ? tricky : plain;
            s += pool[random.bounded(pool.size())];
        }
        return s;
    };
    for (int round = 0; round < 50000; ++round) {
        // Normalized first, so the query has the form the matcher expects, while title and
        // subtitle keep their capitals for scoreEntry to deal with.
        const QString query = CommandPalette::normalizedQuery(text(3));
        const QString title = text(8), subtitle = text(6);
        const QString lowered = (title + u' ' + subtitle).toLower();
        const auto expected = PaletteMatch::scoreByCharacters(query, lowered);
        const PaletteMatch::Query matcher(query);
        // ASSERT ends the test at the first difference instead of reporting thousands. The texts
        // are printed as hex because marks and line breaks would be unreadable.
        ASSERT_EQ(matcher.scoreEntry(title, subtitle), expected)
            << qPrintable(query.toUtf8().toHex()) << " in " << qPrintable(lowered.toUtf8().toHex());
        // scoreText does not get the raw parts but the joined text, already lower-cased.
        ASSERT_EQ(matcher.scoreText(lowered), expected);
    }
}

TEST(PaletteFilter, EmptyQueryListsEverythingButFilesThenSixFiles)
{
    QList<Item> items{entry("ai:ask", Section::ai, "ask"), entry("board:1", Section::boards, "one")};
    for (int i = 0; i < 9; ++i)
        items.append(entry(QStringLiteral("file:%1").arg(i), Section::files, QStringLiteral("f%1").arg(i)));
    items.append(entry("cmd:x", Section::commands, "x"));
    items.append(entry("starter:s", Section::ai, "s"));

    // Without a query the sections are not sorted: starter:s belongs to the ai section and still
    // follows cmd:x, as in the input. Only the files move, behind the rest, and the last three of
    // the nine are dropped.
    const QStringList expected{"ai:ask", "board:1", "cmd:x", "starter:s", "file:0", "file:1",
                               "file:2", "file:3",  "file:4", "file:5"};
    for (const QString& blank : {u""_qs, u"   "_qs, u"\t\u3000 "_qs})
        EXPECT_EQ(ids(CommandPalette::filteredAll(items, blank)), expected) << qPrintable(blank);

    const QList<Item> few{entry("file:a", Section::files, "a"), entry("cmd:x", Section::commands, "x")};
    EXPECT_EQ(ids(CommandPalette::filteredAll(few, QString())), (QStringList{"cmd:x", "file:a"}));
    // A line break is not white space to trim: nothing contains it.
    EXPECT_TRUE(CommandPalette::filteredAll(items, "\n").isEmpty());
}

TEST(PaletteFilter, SectionsRankBeforeScoresAndTiesKeepTheirOrder)
{
    // For main, cmd:best scores 4 + 5 + 5 + 5 = 19 and still comes last, while ai:late comes first
    // with 1 + 15 = 16. Inside the files the score decides: x and z have 19, and y has 16 because
    // its m does not start a word.
    const QList<Item> items{
        entry("cmd:best", Section::commands, "main"),    // the best score, in the last section
        entry("board:weak", Section::boards, "m a i n"), // scattered, but a board
        entry("file:x", Section::files, "main.cpp", "src"),
        entry("file:y", Section::files, "xmain", "src"),    // no start bonus
        entry("file:z", Section::files, "main.cpp", "src"), // ties file:x, stays after it
        entry("ai:late", Section::ai, "remain"),
        entry("cmd:none", Section::commands, "other"),
    };
    EXPECT_EQ(ids(CommandPalette::filteredAll(items, "Main")),
              (QStringList{"ai:late", "board:weak", "file:x", "file:z", "file:y", "cmd:best"}));
    EXPECT_EQ(ids(CommandPalette::filteredAll(items, "MAIN")), ids(CommandPalette::filteredAll(items, "main")));
    EXPECT_TRUE(CommandPalette::filteredAll(items, "zzz").isEmpty());
}

TEST(PaletteFilter, SearchTextIsTitleSpaceSubtitle)
{
    const QList<Item> items{
        entry("file:a", Section::files, "intro.md", "docs/guide"),
        entry("cmd:b", Section::commands, "new board"),
        entry("cmd:c", Section::commands, "newboard"),
    };
    // The query's inner space must meet a space: between title and subtitle, or inside one.
    EXPECT_EQ(ids(CommandPalette::filteredAll(items, "md docs")), QStringList{"file:a"});
    // "newboard" has a space only at its end, from the separator, and no b after it, so cmd:c does
    // not match.
    EXPECT_EQ(ids(CommandPalette::filteredAll(items, "w b")), QStringList{"cmd:b"});
    // Matching only runs forward, and the subtitle is docs/guide: after the letters of guide there
    // is no d left.
    EXPECT_EQ(ids(CommandPalette::filteredAll(items, "guidedocs")), QStringList{});

    // The separator counts towards the length: a 39-character title without subtitle is a
    // 40-character search text.
    const QString title39 = "q" + repeated("z", 38);
    EXPECT_EQ(CommandPalette::score(u"q", (title39 + u' ').toLower()), 3);
    // 38 characters and the separator make 39, one short of the first penalty, so the full 4
    // remains.
    EXPECT_EQ(CommandPalette::score(u"q", (title39.first(38) + u' ').toLower()), 4);
}

TEST(PaletteFilter, AtMostSixtyOfManyMatches)
{
    QList<Item> items;
    for (int i = 0; i < 100; ++i)
        items.append(entry(QStringLiteral("cmd:%1").arg(i), Section::commands, QStringLiteral("item %1").arg(i)));
    const QList<Item> shown = CommandPalette::filteredAll(items, "item");
    // ASSERT, because first() and last() below must not be called on an empty list.
    ASSERT_EQ(shown.size(), 60);
    // All score alike ("item" at the start of a text under 40 characters): list order.
    EXPECT_EQ(shown.first().id, "cmd:0");
    EXPECT_EQ(shown.last().id, "cmd:59");
}

} // namespace palette_score_tests

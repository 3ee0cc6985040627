// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/completion/CompletionSession.h"

#include <gtest/gtest.h>

#include <random>

namespace completion_session_tests {

using namespace wexly;

namespace {

using Source = Suggestion::Source;

// One text serves as both label and filter text, so it decides the match and also the tie on
// labels. Sort text and preselection keep their defaults; tests that need them set them
// afterwards.
Suggestion item(qint64 id, const QString& text, Source source = Source::server)
{
    Suggestion s;
    s.id = id;
    s.label = text;
    s.filterText = text;
    s.source = source;
    return s;
}

// Keeps the list's order, so comparing the result checks the ranking and not just which items are
// present.
QList<qint64> ids(const QList<Suggestion>& list)
{
    QList<qint64> out;
    for (const Suggestion& s : list)
        out.append(s.id);
    return out;
}

TEST(CompletionSession, ranking)
{
    // An exact match in another case beats a preselected item and higher scores.
    Suggestion preselected = item(1, QStringLiteral("fooBar"));
    preselected.preselect = true;
    // `foo` and `FOO` both count as exact for the query `foo`, so the preselected `fooBar` comes
    // last although it is first in the list.
    const QList<Suggestion> exactFirst{preselected, item(2, QStringLiteral("foo")), item(3, QStringLiteral("FOO"))};
    EXPECT_EQ(ids(CompletionSession::filtered(exactFirst, QStringLiteral("foo"))), (QList<qint64>{2, 3, 1}));

    // Ties go by source: server, snippet, data, word; then sort text, then label.
    const QList<Suggestion> bySource{item(4, QStringLiteral("ab"), Source::word), item(3, QStringLiteral("ab"), Source::data),
                                     item(2, QStringLiteral("ab"), Source::snippet), item(1, QStringLiteral("ab"))};
    // The list was given in reverse, so the expected order cannot come from leaving it as it was.
    EXPECT_EQ(ids(CompletionSession::filtered(bySource, QStringLiteral("a"))), (QList<qint64>{1, 2, 3, 4}));
    Suggestion sorted = item(1, QStringLiteral("zz"));
    sorted.sortText = QStringLiteral("0");
    const QList<Suggestion> bySortText{item(2, QStringLiteral("zb")), item(3, QStringLiteral("za")), sorted};
    // The sort text `0` lifts `zz` to the top although its label would put it last. The other two
    // have no sort text set and fall back on their labels, `za` before `zb`.
    EXPECT_EQ(ids(CompletionSession::filtered(bySortText, QStringLiteral("z"))), (QList<qint64>{1, 3, 2}));

    // The empty query keeps everything; an empty filter text is exact then.
    const QList<Suggestion> empty{item(1, QStringLiteral("b")), item(2, QString()), item(3, QStringLiteral("a"))};
    // Item 2 has the empty text and leads as the exact match; the others follow by label, `a` and
    // then `b`.
    EXPECT_EQ(ids(CompletionSession::filtered(empty, QString())), (QList<qint64>{2, 3, 1}));
    EXPECT_TRUE(CompletionSession::filtered(empty, QStringLiteral("q")).isEmpty());

    // Equal in every key: list order.
    const QList<Suggestion> same{item(7, QStringLiteral("x")), item(5, QStringLiteral("x")), item(6, QStringLiteral("x"))};
    // The ids 7, 5, 6 are in no numeric order, which shows that ids play no part in the ranking
    // and that the sort is stable.
    EXPECT_EQ(ids(CompletionSession::filtered(same, QStringLiteral("x"))), (QList<qint64>{7, 5, 6}));
}

TEST(CompletionSession, keepsTheThreeHundredBest)
{
    // Zero padding makes the order of labels that of the numbers, `a000` to `a399`. The first 100
    // items are words and the other 300 come from the server, exactly as many as the session
    // shows.
    QList<Suggestion> many;
    for (int i = 0; i < 400; ++i)
        many.append(item(i, QStringLiteral("a%1").arg(i, 3, 10, QLatin1Char('0')), i < 100 ? Source::word : Source::server));
    CompletionSession session(0, 0);
    session.replace(many, Source::server, false);
    session.update(1, QStringLiteral("a"));
    ASSERT_EQ(session.visible().size(), 300);
    // The hundred words rank last and fall out.
    EXPECT_EQ(session.visible().first().id, 100);
    EXPECT_EQ(session.visible().last().id, 399);
}

TEST(CompletionSession, selectionIsKeptByIdAndWraps)
{
    CompletionSession session(0, 0);
    session.replace({item(1, QStringLiteral("apple")), item(2, QStringLiteral("apricot")), item(3, QStringLiteral("banana"))},
                    Source::server, false);
    // With an empty query the rows are apple, apricot, banana, so row 1 is id 2. Narrowing to
    // `apr` leaves apricot alone and moves it to row 0: the row changes while the id stays
    // selected.
    session.select(1);
    EXPECT_EQ(session.selected()->id, 2);
    session.update(2, QStringLiteral("ap"));
    EXPECT_EQ(session.selected()->id, 2);
    session.update(3, QStringLiteral("apr"));
    EXPECT_EQ(session.selection(), 0);
    EXPECT_EQ(session.selected()->id, 2);
    session.update(4, QStringLiteral("appl"));
    // The selected item no longer matches: the first row.
    EXPECT_EQ(session.selected()->id, 1);
    session.update(5, QStringLiteral("zzzzz"));
    // With no rows there is nothing to point to, and moving must leave the selection at 0 instead
    // of dividing by a row count of zero.
    EXPECT_EQ(session.selected(), nullptr);
    session.move(3);
    EXPECT_EQ(session.selection(), 0);

    CompletionSession five(0, 0);
    five.replace({item(1, QStringLiteral("a")), item(2, QStringLiteral("b")), item(3, QStringLiteral("c")),
                  item(4, QStringLiteral("d")), item(5, QStringLiteral("e"))},
                 Source::server, false);
    // Targets wrap modulo the five rows. From 3 by 10 gives 13, which is row 3 again; from 3 by -4
    // gives -1, which must become 4. The `%` of C++ would leave -1 there, so negative sums need
    // care.
    const struct {
        qsizetype from;
        qsizetype delta;
        qsizetype to;
    } moves[] = {{3, 10, 3}, {3, -4, 4}, {4, 1, 0}, {0, -1, 4}, {2, 0, 2}, {0, 5, 0}};
    for (const auto& m : moves) {
        five.select(m.from);
        five.move(m.delta);
        EXPECT_EQ(five.selection(), m.to) << m.from << " by " << m.delta;
    }
}

TEST(CompletionSession, replacingBySource)
{
    CompletionSession session(0, 0);
    session.replace({item(1, QStringLiteral("s"))}, Source::server, true);
    EXPECT_TRUE(session.isIncomplete());
    // The list is delivered as data although its item calls itself a word. That item is stored all
    // the same, and the false flag passed with it does not touch the server's.
    session.replace({item(300000, QStringLiteral("w"), Source::word)}, Source::data, false);
    // Only the server's flag counts.
    EXPECT_TRUE(session.isIncomplete());
    // Replaces everything that did not come from the server, so the earlier word 300000 goes. The
    // new lists follow the server's items in argument order: emmet, snippets, data, words.
    session.replaceLocal({item(100000, QStringLiteral("e"), Source::emmet)}, {item(400000, QStringLiteral("n"), Source::snippet)},
                         {item(200000, QStringLiteral("d"), Source::data)}, {item(300001, QStringLiteral("w2"), Source::word)});
    EXPECT_EQ(ids(session.items()), (QList<qint64>{1, 100000, 400000, 200000, 300001}));
    EXPECT_TRUE(session.isIncomplete());
    // An empty delivery is still a delivery: it removes the server's items and sets the flag anew.
    session.replace({}, Source::server, false);
    EXPECT_EQ(ids(session.items()), (QList<qint64>{100000, 400000, 200000, 300001}));
    EXPECT_FALSE(session.isIncomplete());
    session.replace({item(2, QStringLiteral("t"))}, Source::server, false);
    // A replaced source is appended and does not return to its former place, so the list's order
    // depends on the order of deliveries.
    EXPECT_EQ(ids(session.items()).last(), 2);
}

TEST(CompletionSession, replacementRanges)
{
    CompletionSession session(10, 8);
    EXPECT_EQ(session.cursor(), 10);
    session.update(14, QStringLiteral("abcd"));
    Suggestion plain = item(1, QStringLiteral("x"));
    // The range ends at the cursor: 10 + 4 is 14, and 10 is also the cursor less the four letters
    // of the query.
    EXPECT_EQ(session.replacementRange(plain), (TextRange{10, 4}));
    plain.edit.range = TextRange{6, 1};
    // An earlier start is kept, but the item's length is not: from 6 to the cursor is 8, however
    // short the range was when the server sent it.
    EXPECT_EQ(session.replacementRange(plain), (TextRange{6, 8}));
    plain.edit.range = TextRange{12, 50};
    // A start inside the typed word is pulled back to 10, and a length of 50 is cut at the cursor.
    EXPECT_EQ(session.replacementRange(plain), (TextRange{10, 4}));
}

// The session keeps earlier queries' matches to rank the next keystroke from; whatever the
// order of deliveries, typing and deleting, its rows must be those ranked afresh.
TEST(CompletionSession, keptMatchesRankAsAFreshRankingDoes)
{
    // The texts stress matching by unit: mixed case, separators, an empty text, `café` both
    // composed and decomposed, a Kelvin sign that lowercases to `k`, and an emoji that takes two
    // UTF-16 units.
    const QStringList texts{
        QStringLiteral("fooBar"),      QStringLiteral("foo_bar"),     QStringLiteral("FOO"),         QStringLiteral("foo"),
        QStringLiteral("fob"),         QStringLiteral("a-bo"),        QStringLiteral("x.oaf"),       QStringLiteral("ABBA"),
        QStringLiteral("bob"),         QString(),                     QStringLiteral("caf\u00e9"),  QStringLiteral("cafe\u0301"),
        QStringLiteral("\u212Aelvin"), QStringLiteral("\u0130stanbul"), QStringLiteral("\U0001F44Dok"), QStringLiteral("a\tb"),
        QStringLiteral("kafka"),       QStringLiteral("Ka"),          QStringLiteral("o"),           QStringLiteral("OoO")};
    // Mostly printable ASCII, as typed; now and then a unit that joins the one before or
    // lowercases to an ASCII letter.
    const QStringList typedASCII{QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("o"),
                                 QStringLiteral("O"), QStringLiteral("f"), QStringLiteral("_"), QStringLiteral("k"), QStringLiteral(".")};
    const QStringList typedOther{QStringLiteral("\u212A"), QStringLiteral("\u0301"), QStringLiteral("\u00e9")};
    // The seed is fixed, so a failing step comes up again when the same build is run again.
    std::mt19937 random(20261227);
    // Gives 0 to n - 1, so `n` must be above zero.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    qint64 nextId = 1;
    // Ids go on counting across lists, so comparing ids tells apart items with equal texts.
    // Without `only`, each item draws its own source from the five.
    const auto list = [&](int count, std::optional<Source> only) {
        QList<Suggestion> out;
        for (int i = 0; i < count; ++i) {
            Suggestion s = item(nextId++, texts[pick(int(texts.size()))], only ? *only : Source(pick(5)));
            // Some items get a sort text or label unlike their filter text, so ties are settled by
            // keys that the match itself does not see.
            if (pick(4) == 0)
                s.sortText = texts[pick(int(texts.size()))];
            if (pick(3) == 0)
                s.label = texts[pick(int(texts.size()))];
            s.preselect = pick(10) == 0;
            out.append(s);
        }
        return out;
    };

    CompletionSession session(0, 0);
    // The model to compare with: a plain list changed by the same rules as the session's, and
    // ranked from scratch at each step.
    QList<Suggestion> expected;
    QString query;
    QList<Suggestion> lastLocal[4];
    for (int step = 0; step < 1000; ++step) {
        // Half of the draws type, a quarter delete, and the rest deliver. A deletion with an empty
        // query falls through to typing.
        switch (pick(8)) {
        case 0: {
            // Deliveries of every size, some past the 300 rows; now and then one whose items
            // name other sources than the one replaced.
            const Source from = Source(pick(5));
            QList<Suggestion> delivered = list(pick(4) == 0 ? 200 + pick(300) : pick(20), pick(3) == 0 ? std::nullopt : std::optional(from));
            // Removal goes by the source each item names and not by the one it was delivered
            // under, so a stray item stays until its own source is replaced.
            expected.removeIf([from](const Suggestion& s) { return s.source == from; });
            expected.append(delivered);
            session.replace(delivered, from, false);
            break;
        }
        case 1: {
            // Otherwise the previous local lists are sent again unchanged, a delivery the session
            // must handle as well as a new one.
            if (pick(2) == 0) {
                lastLocal[0] = list(pick(2), Source::emmet);
                lastLocal[1] = list(pick(5), Source::snippet);
                lastLocal[2] = list(pick(5), Source::data);
                lastLocal[3] = list(pick(30), Source::word);
            }
            expected.removeIf([](const Suggestion& s) { return s.source != Source::server; });
            for (const QList<Suggestion>& local : lastLocal)
                expected.append(local);
            session.replaceLocal(lastLocal[0], lastLocal[1], lastLocal[2], lastLocal[3]);
            break;
        }
        case 2:
        case 3:
            if (!query.isEmpty()) {
                // One time in three the whole query goes, otherwise its last unit. Each typed
                // string is a single unit, so this undoes exactly one keystroke.
                query.chop(pick(3) == 0 ? query.size() : 1);
                session.update(query.size(), query);
                break;
            }
            [[fallthrough]];
        default:
            query += pick(6) == 0 ? typedOther[pick(int(typedOther.size()))] : typedASCII[pick(int(typedASCII.size()))];
            session.update(query.size(), query);
            break;
        }
        // The items are compared before the rows, so a failure shows whether storage or ranking
        // went astray. Both checks stop at the first bad step, because later ones would only
        // repeat it.
        ASSERT_EQ(ids(session.items()), ids(expected)) << "step " << step;
        ASSERT_EQ(ids(session.visible()), ids(CompletionSession::filtered(expected, query)))
            << "step " << step << " query " << query.toStdString();
    }
}

} // namespace

} // namespace completion_session_tests

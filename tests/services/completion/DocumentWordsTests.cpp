// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/completion/DocumentWords.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>

#include <functional>

#include <gtest/gtest.h>

namespace document_words_tests {

using namespace wexly;

namespace {

// Runs the event loop between checks, so that a result posted to this thread can arrive; sleeping
// alone would not let it in. Gives up after ten seconds.
bool waitFor(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(10'000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return true;
}

QStringList words(const QList<DocumentWords::Entry>& entries)
{
    QStringList out;
    for (const DocumentWords::Entry& e : entries)
        out.append(e.word);
    return out;
}

QStringList labels(const QList<LocalCompletions::Item>& items)
{
    QStringList out;
    for (const LocalCompletions::Item& item : items)
        out.append(item.label);
    return out;
}

TEST(DocumentWords, wordPattern)
{
    // Words need three characters and cannot start with a digit: `id` and `x1` drop out and
    // `2fast` gives `fast`. The accented letter ends `caf`, and a repeated word is listed once.
    EXPECT_EQ(words(DocumentWords::build(u"id 2fast caf\u00e9 data-value $scope ab_ x1 return return")),
              (QStringList{"fast", "caf", "data-value", "$scope", "ab_", "return"}));
    const QList<DocumentWords::Entry> entries = DocumentWords::build(u"Foo bar Foo");
    // An entry holds the word, its lowercase form and the offset of its first occurrence.
    EXPECT_EQ(entries.first(), (DocumentWords::Entry{"Foo", "foo", 0}));
    EXPECT_EQ(entries.size(), 2);
    QString many;
    for (int i = 0; i < 30'000; ++i)
        many += QStringLiteral("w%1 ").arg(i);
    const QList<DocumentWords::Entry> capped = DocumentWords::build(many);
    EXPECT_EQ(capped.size(), DocumentWords::wordLimit);
    // `w0` to `w9` are too short, so counting starts at `w10`; the 20,000th word is therefore
    // `w20009`.
    EXPECT_EQ(capped.last().word, u"w20009");
}

TEST(DocumentWords, nearestFirstAfterTheFirstBuild)
{
    qint64 now = 0;
    DocumentWords index;
    // Time moves only when the test assigns `now`, so the rebuild interval can be checked without
    // waiting.
    index.clock = [&now] { return now; };
    const QString text = QStringLiteral("Render x\nresult y\nre\nreturn z re");
    const qsizetype cursor = 20; // after the "re" of the third line
    // The first request starts the build and finds nothing yet.
    EXPECT_TRUE(index.items(text, cursor, {18, 2}).isEmpty());
    EXPECT_TRUE(index.isBuilding());
    // A request while building starts no second build.
    index.items(text, cursor, {18, 2});
    ASSERT_TRUE(waitFor([&] { return !index.isBuilding(); }));
    EXPECT_EQ(index.builds(), 1);
    const QList<LocalCompletions::Item> found = index.items(text, cursor, {18, 2});
    // Distance to the cursor at 20 sets the order: `return` starts at 21, `result` at 9 and
    // `Render` at 0.
    EXPECT_EQ(labels(found), (QStringList{"return", "result", "Render"}));
    EXPECT_EQ(found.first().range, (TextRange{18, 2}));
    EXPECT_EQ(found.first().cursor, 6);
    EXPECT_EQ(found.first().kind, LocalCompletions::Item::Kind::word);
    // Case is ignored; the word typed exactly is left out; one letter finds nothing.
    const QString upper = QStringLiteral("Render x\nresult y\nRe\nreturn z re");
    EXPECT_EQ(labels(index.items(upper, cursor, {18, 2})), (QStringList{"return", "result", "Render"}));
    const QString typedWord = QStringLiteral("Render x\nresult y\nresult");
    // The index still holds the first text; `result` is left out because it equals what is typed,
    // and the other words do not match it.
    EXPECT_EQ(labels(index.items(typedWord, 24, {18, 6})), QStringList{});
    EXPECT_TRUE(index.items(text, 19, {18, 1}).isEmpty());
    EXPECT_TRUE(index.items(text, 18, {18, 0}).isEmpty());

    // Within 1.5 s of the build nothing is rebuilt; after it, the next request rebuilds.
    now = 1499;
    index.items(QStringLiteral("later words"), 0, {0, 0});
    EXPECT_FALSE(index.isBuilding());
    now = 1500;
    index.items(QStringLiteral("later words"), 0, {0, 0});
    EXPECT_TRUE(index.isBuilding());
    ASSERT_TRUE(waitFor([&] { return !index.isBuilding(); }));
    // The match comes from the rebuilt index, since the text passed now holds only `wo`.
    EXPECT_EQ(labels(index.items(QStringLiteral("later wo"), 8, {6, 2})), (QStringList{"words"}));
}

TEST(DocumentWords, aClosedDocumentDropsALateBuild)
{
    auto index = std::make_unique<DocumentWords>();
    // Two million characters make it likely that the build is still running when its owner is
    // destroyed.
    index->items(QString(2'000'000, u'a'), 0, {0, 0});
    index.reset();
    QThreadPool::globalInstance()->waitForDone();
    // Delivers whatever the finished build posted, now that its receiver is gone. There is no
    // expectation: the test passes by getting through this without a crash.
    QCoreApplication::processEvents();
}

} // namespace

} // namespace document_words_tests

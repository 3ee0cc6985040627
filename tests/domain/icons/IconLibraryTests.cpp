// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/icons/IconLibrary.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace icon_library_tests {

using namespace wexly;

namespace {

// Pins down how IconLibrary decodes a catalogue, normalizes names, ranks search results, suggests
// names for misspelt ones and turns outline data into paths. The search and suggestion tests pass
// in the small catalogue built here, whose names and tags overlap so that one query meets several
// scoring rules. They compare ordered lists, so adding or renaming an entry can change
// expectations in several tests. The last three tests work on the shipped catalogue instead, and
// compare its raw text with its decoded form.
IconLibrary::File sample()
{
    IconLibrary::File file;
    file.version = QStringLiteral("1");
    auto add = [&](const char* name, QStringList tags) {
        // Every entry gets the same tiny outline, since the tests using this catalogue look at
        // names and tags alone.
        file.icons.insert(QString::fromLatin1(name), {QStringLiteral("M0 0h1"), std::move(tags)});
    };
    add("bell", {"alarm", "notification"});
    add("bell-ring", {"alarm"});
    add("alarm-bell", {});
    add("siren", {"bell"});
    add("megaphone", {"bells", "announce"});
    add("server", {"storage"});
    add("database", {"storage", "server"});
    add("server-cog", {"settings"});
    add("cloud", {"weather"});
    add("box", {"storage"});
    add("cube", {"storage"});
    add("credit-card", {"payment"});
    add("credit-score", {});
    add("cross", {});
    return file;
}

QStringList list(std::initializer_list<const char*> names)
{
    QStringList result;
    for (const char* name : names)
        result.append(QString::fromUtf8(name));
    return result;
}

} // namespace

TEST(IconLibraryTests, DecodeNeedsEveryKey)
{
    EXPECT_TRUE(IconLibrary::File::decode(R"({"version":"1","icons":{"a":{"d":"M0 0","t":["x"]}}})"));
    // Each text breaks one rule: version missing or not a string, tags missing, not an array or
    // holding a number, icons not an object, and finally no JSON at all. One bad entry rejects the
    // whole catalogue rather than being skipped.
    for (const char* broken : {
             R"({"icons":{}})",
             R"({"version":1,"icons":{}})",
             R"({"version":"1","icons":{"a":{"d":"M0 0"}}})",
             R"({"version":"1","icons":{"a":{"d":"M0 0","t":[1]}}})",
             R"({"version":"1","icons":[]})",
             R"({"version":"1","icons":{"a":{"d":"M0 0","t":"x"}}})",
             "not json",
         })
        EXPECT_FALSE(IconLibrary::File::decode(QByteArrayView(broken))) << broken;
}

TEST(IconLibraryTests, Normalized)
{
    // Tabs, ideographic spaces and plain spaces go from the ends, case is folded, and the prefix
    // is recognised in any case.
    EXPECT_EQ(IconLibrary::normalized(QStringLiteral("\t\u3000 LUCIDE:Server  ")), u"server");
    // A line break is not trimmed, so such a name stays different from "server"; the exists()
    // checks on the shipped catalogue rely on this.
    EXPECT_EQ(IconLibrary::normalized(QStringLiteral("server\n")), u"server\n");
    // The prefix is taken off once, not repeatedly.
    EXPECT_EQ(IconLibrary::normalized(QStringLiteral("lucide:lucide:x")), u"lucide:x");
}

TEST(IconLibraryTests, SearchScoresEveryWord)
{
    const auto file = sample();
    // name equal 100, prefix 50, contained 25, tag equal 10, tag contained 3; others absent.
    EXPECT_EQ(IconLibrary::search(file, QStringLiteral("bell"), 160),
        list({"bell", "bell-ring", "alarm-bell", "siren", "megaphone"}));
    // Both words must match; points add up (server: 100 + 10, database: 10 + 10, server-cog: 50 + 0 → out).
    EXPECT_EQ(IconLibrary::search(file, QStringLiteral("server storage"), 160), list({"server", "database"}));
    // Equal scores: shorter names first, then alphabetical.
    EXPECT_EQ(IconLibrary::search(file, QStringLiteral("storage"), 160), list({"box", "cube", "server", "database"}));
    // The limit cuts the list after ranking: five icons match, and the two with 100 and 50 points
    // remain.
    EXPECT_EQ(IconLibrary::search(file, QStringLiteral("  BELL "), 2), list({"bell", "bell-ring"}));
    // "zebra" matches nothing, which rules out even the icon named exactly "bell".
    EXPECT_TRUE(IconLibrary::search(file, QStringLiteral("bell zebra"), 160).isEmpty());
}

TEST(IconLibraryTests, SearchTranslatesWholeJapaneseWords)
{
    const auto file = sample();
    EXPECT_EQ(IconLibrary::search(file, QStringLiteral("通知"), 160), IconLibrary::search(file, QStringLiteral("bell"), 160));
    // The ideographic space separates words just as a plain one does. The icon "database" matches
    // both, by its name and its "server" tag, while "server" has nothing matching "database".
    EXPECT_EQ(IconLibrary::search(file, QStringLiteral("サーバ\u3000データベース"), 160), list({"database"}));
    // A longer word that merely begins with a table entry is not translated, so it finds nothing.
    EXPECT_TRUE(IconLibrary::search(file, QStringLiteral("通知音"), 160).isEmpty());
    // The exact size is pinned, so adding or removing a term means changing this number too.
    EXPECT_EQ(IconLibrary::japanese().size(), 52);
    EXPECT_EQ(IconLibrary::japanese().value(QStringLiteral("ゴミ箱")), u"trash");
}

TEST(IconLibraryTests, BlankSearchListsNamesInOrder)
{
    const auto file = sample();
    // With no words to score, the search falls back to alphabetical order and still obeys the
    // limit. A line break counts as blank here, although normalized() keeps it.
    EXPECT_EQ(IconLibrary::search(file, QStringLiteral(" \n"), 3), list({"alarm-bell", "bell", "bell-ring"}));
    EXPECT_TRUE(IconLibrary::search(file, QString(), 0).isEmpty());
    EXPECT_TRUE(IconLibrary::search(file, QStringLiteral("bell"), 0).isEmpty());
    // A zero or negative limit gives an empty list, and never means "no limit".
    EXPECT_TRUE(IconLibrary::search(file, QStringLiteral("bell"), -5).isEmpty());
}

TEST(IconLibraryTests, Suggestions)
{
    const auto file = sample();
    // Found by searching the name's words.
    EXPECT_EQ(IconLibrary::suggestions(file, QStringLiteral("Lucide:bell-ring")), list({"bell-ring"}));
    // A misspelt second word finds nothing by search: names starting with the first part.
    EXPECT_EQ(IconLibrary::suggestions(file, QStringLiteral("credit-crad")), list({"credit-card", "credit-score"}));
    // Then ever shorter prefixes of it, down to three characters.
    EXPECT_EQ(IconLibrary::suggestions(file, QStringLiteral("crosswalk-x")), list({"cross"}));
    // "crexx" and "crex" match nothing, then "cre" finds both credit icons. "cross" stays out
    // because it does not start with "cre".
    EXPECT_EQ(IconLibrary::suggestions(file, QStringLiteral("crexx-q")), list({"credit-card", "credit-score"}));
    // Shortening stops at "crx". Going on to "cr" would wrongly bring in the credit icons and
    // "cross".
    EXPECT_TRUE(IconLibrary::suggestions(file, QStringLiteral("crxyz-q")).isEmpty());
    // A first part already under three characters is not tried as a prefix, though "cr" would
    // match three names.
    EXPECT_TRUE(IconLibrary::suggestions(file, QStringLiteral("cr-zzz")).isEmpty());
    EXPECT_TRUE(IconLibrary::suggestions(file, QStringLiteral("qqqq-zzz")).isEmpty());
}

TEST(IconLibraryTests, ShippedCatalogue)
{
    // Stops the test here if the catalogue fails to load, so the checks below don't fail for that
    // reason.
    ASSERT_TRUE(IconLibrary::file().has_value());
    const QStringList names = IconLibrary::names();
    EXPECT_GT(names.size(), 1000);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_TRUE(IconLibrary::exists(QStringLiteral(" Lucide:Server ")));
    // The line break survives normalizing, so the lookup misses.
    EXPECT_FALSE(IconLibrary::exists(QStringLiteral("server\n")));
    // Every English term of the Japanese table finds icons in the shipped set.
    for (auto it = IconLibrary::japanese().cbegin(); it != IconLibrary::japanese().cend(); ++it)
        EXPECT_FALSE(IconLibrary::search(it.key(), 5).isEmpty()) << qPrintable(it.value());
    EXPECT_EQ(IconLibrary::search(QStringLiteral("警告"), 1), list({"triangle-alert"}));
}

TEST(IconLibraryTests, OutlineDataReadFromTheTextMatchesTheDecodedCatalogue)
{
    QFile resource(QStringLiteral(":/LucideIcons.json"));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    // The maps below are made of QByteArrayView, which owns no bytes, so this array must stay
    // alive and unchanged while they are in use.
    const QByteArray shipped = resource.readAll();
    ASSERT_TRUE(IconLibrary::file().has_value());
    const QHash<QByteArrayView, QByteArrayView> all = IconLibrary::outlines(shipped);
    // The loop below finds lost or altered entries; comparing sizes also catches extra ones.
    EXPECT_EQ(all.size(), IconLibrary::file()->icons.size());
    // The iterators come from separate calls to file(), so the loop depends on it returning the
    // same object each time.
    for (auto it = IconLibrary::file()->icons.cbegin(); it != IconLibrary::file()->icons.cend(); ++it) {
        EXPECT_EQ(IconLibrary::outlineData(shipped, it.key()), it->d) << qPrintable(it.key());
        // Kept in a variable because the view used for the lookup points into it.
        const QByteArray name = it.key().toLatin1();
        EXPECT_EQ(QString::fromUtf8(all.value(QByteArrayView(name))), it->d) << qPrintable(it.key());
    }

    // Text laid out otherwise, or names the quick read cannot be sure of, answer nothing, so
    // that the caller decodes the catalogue instead.
    const struct {
        const char* json;
        // The name must match a whole key in the right place: "b" is skipped where it is a tag of
        // "a", and is not found inside "ab".
        const char* name;
        // No value means "not sure", not "no such icon": a space after a colon, an escape in the
        // name or data, or a cut-off text is enough to cause it.
        std::optional<QString> data;
    } cases[] = {
        {R"({"version":"1","icons":{"a":{"d":"M1","t":["b"]},"b":{"d":"M2","t":[]}}})", "b", QStringLiteral("M2")},
        {R"({"version":"1","icons":{"ab":{"d":"M1","t":[]}}})", "b", std::nullopt},
        {R"({"version":"1","icons":{"a": {"d": "M1","t":[]}}})", "a", std::nullopt},
        {R"({"version":"1","icons":{"a":{"d":"M1\u0030","t":[]}}})", "a", std::nullopt},
        {R"({"version":"1","icons":{"a":{"d":"M1)", "a", std::nullopt},
        {R"({"version":"1","icons":{"a\"":{"d":"M1","t":[]}}})", "a\"", std::nullopt},
        {R"({"version":"1","icons":{"":{"d":"M1","t":[]}}})", "", std::nullopt},
        // A repeated name: the first entry holds, also when the quick read cannot be sure of it.
        {R"({"version":"1","icons":{"a":{"d":"M1","t":[]},"a":{"d":"M2","t":[]}}})", "a", QStringLiteral("M1")},
        {R"({"version":"1","icons":{"a":{"d":"M\u0031","t":[]},"a":{"d":"M2","t":[]}}})", "a", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IconLibrary::outlineData(QByteArrayView(c.json), QString::fromUtf8(c.name)), c.data) << c.json;
        // The one-pass read answers the same.
        const QHash<QByteArrayView, QByteArrayView> all = IconLibrary::outlines(QByteArrayView(c.json));
        const auto found = all.constFind(QByteArrayView(c.name));
        // Looks at the iterator instead of calling value(), which would give an empty view for a
        // missing key and hide the difference between no answer and an empty outline.
        const std::optional<QString> data =
            found == all.cend() ? std::nullopt : std::optional<QString>(QString::fromUtf8(*found));
        EXPECT_EQ(data, c.data) << c.json;
    }
}

TEST(IconLibraryTests, OutlinesFitTheIconSquare)
{
    const auto server = IconLibrary::path(QStringLiteral("LUCIDE:server"));
    ASSERT_TRUE(server.has_value());
    // The square runs from 0 to 24 on both axes. The width check further down also catches an
    // outline that collapsed to almost nothing, which would pass the four edge checks.
    const QRectF bounds = server->boundingRect();
    EXPECT_GE(bounds.left(), 0);
    EXPECT_GE(bounds.top(), 0);
    EXPECT_LE(bounds.right(), 24);
    EXPECT_LE(bounds.bottom(), 24);
    EXPECT_GT(bounds.width(), 10);
    // Also shows that the prefix and its case don't affect which outline is returned.
    EXPECT_EQ(IconLibrary::path(QStringLiteral("server")), server); // served from the cache
    EXPECT_FALSE(IconLibrary::path(QStringLiteral("no-such-icon")).has_value());
    // Every outline parses to something inside the square (a converted circle or rect gone wrong would not).
    for (const QString& name : IconLibrary::names()) {
        const auto path = IconLibrary::path(name);
        ASSERT_TRUE(path.has_value());
        const QRectF r = path->boundingRect();
        // Half a unit of slack is allowed on each side, unlike the strict bounds for "server"
        // above. The check for an empty path matters because its bounding rectangle is all zeros
        // and would pass the bounds.
        EXPECT_TRUE(!path->isEmpty() && r.left() >= -0.5 && r.top() >= -0.5 && r.right() <= 24.5 &&
                    r.bottom() <= 24.5)
            << qPrintable(name);
    }
}

} // namespace icon_library_tests

// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/settings/AppLanguage.h"
#include "models/settings/LegacyDefaults.h"
#include "services/platform/Preferences.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace legacy_defaults_tests {

using namespace wexly;

namespace {

const QString current = QStringLiteral("io.wexly.Wexly");

JSONObject object(const char* json)
{
    return JSONValue::parse(QByteArrayView(json))->object();
}

} // namespace

TEST(LegacyDefaultsTest, CopiesTheOldDomainOnceAndMarksIt)
{
    const QString old = LegacyDefaults::oldDomain();
    EXPECT_EQ(old.size(), 21);
    struct Case {
        const char* name;
        std::optional<const char*> oldDomain;
        std::optional<const char*> currentDomain;
        const char* expected;
    };
    const Case cases[] = {
        {"fresh installation", std::nullopt, std::nullopt, R"({"migratedFrom": "com.wexly.WexlyBoards"})"},
        {"old settings, frames and split views left out",
         R"({"editor.fontSize": 14, "NSWindow Frame home": "0 0 800 600", "NSSplitView Subview Frames x": ["a"],
             "mcp.external./p": true, "AppleLanguages": ["en"]})",
         std::nullopt,
         R"({"editor.fontSize": 14, "mcp.external./p": true, "AppleLanguages": ["en"], "migratedFrom": "com.wexly.WexlyBoards"})"},
        {"settings already under the current identifier", R"({"model": "claude-opus-5", "editor.tabWidth": 2})",
         R"({"provider": "mock"})", R"({"provider": "mock", "migratedFrom": "com.wexly.WexlyBoards"})"},
        {"already marked", R"({"model": "claude-opus-5"})", R"({"migratedFrom": "somewhere"})", R"({"migratedFrom": "somewhere"})"},
        {"empty old domain", "{}", "{}", R"({"migratedFrom": "com.wexly.WexlyBoards"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPreferences defaults(current);
        if (c.oldDomain)
            defaults.setPersistentDomain(object(*c.oldDomain), old);
        if (c.currentDomain)
            defaults.setPersistentDomain(object(*c.currentDomain), current);
        const auto oldBefore = defaults.persistentDomain(old);
        LegacyDefaults::migrate(defaults, current, old);
        EXPECT_EQ(defaults.persistentDomain(current), object(c.expected));
        EXPECT_EQ(defaults.persistentDomain(old), oldBefore); // the old domain is never touched
        // A second run changes nothing.
        const int writes = defaults.writeCount();
        LegacyDefaults::migrate(defaults, current, old);
        EXPECT_EQ(defaults.writeCount(), writes);
    }
}

TEST(LegacyDefaultsTest, MigrateOnceRunsAtMostOnceAndNeverUnderTestsOrTheOldIdentifier)
{
    const QString old = LegacyDefaults::oldDomain();
    const auto prepared = [&] {
        auto defaults = std::make_unique<MemoryPreferences>(current);
        defaults->setPersistentDomain(object(R"({"editor.fontSize": 14})"), old);
        return defaults;
    };
    const QByteArray testMark = qgetenv("XCTestConfigurationFilePath");

    // Inside a test run: no copy and no marker.
    auto defaults = prepared();
    LegacyDefaults::done = false;
    LegacyDefaults::migrateOnce(*defaults, current);
    EXPECT_TRUE(LegacyDefaults::done);
    EXPECT_FALSE(defaults->persistentDomain(current));

    qunsetenv("XCTestConfigurationFilePath");
    for (const std::optional<QString>& bundleID : {std::optional<QString>(old), std::optional<QString>()}) {
        defaults = prepared();
        LegacyDefaults::done = false;
        LegacyDefaults::migrateOnce(*defaults, bundleID);
        EXPECT_FALSE(defaults->persistentDomain(current));
    }
    defaults = prepared();
    LegacyDefaults::done = false;
    LegacyDefaults::migrateOnce(*defaults, current);
    EXPECT_EQ(defaults->persistentDomain(current), object(R"({"editor.fontSize": 14, "migratedFrom": "com.wexly.WexlyBoards"})"));
    // Once a process, however many settings models come.
    defaults = prepared();
    LegacyDefaults::migrateOnce(*defaults, current);
    EXPECT_FALSE(defaults->persistentDomain(current));
    qputenv("XCTestConfigurationFilePath", testMark);
}

TEST(AppLanguageTest, StoredLanguageListReadsBack)
{
    struct Case {
        std::optional<const char*> stored; // JSON of "AppleLanguages"
        AppLanguage expected;
    };
    const Case cases[] = {
        {std::nullopt, AppLanguage::system},
        {R"(["en"])", AppLanguage::english},
        {R"(["ja"])", AppLanguage::japanese},
        {R"(["en-GB", "ja"])", AppLanguage::english},
        {R"(["ja_JP"])", AppLanguage::japanese},
        {R"(["de", "en"])", AppLanguage::system},
        {R"([])", AppLanguage::system},
        {R"("en")", AppLanguage::system},
        {R"([1, "en"])", AppLanguage::system},
        {R"(["EN"])", AppLanguage::system},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("absent"));
        MemoryPreferences defaults(current);
        if (c.stored)
            defaults.setObject("AppleLanguages", *JSONValue::parse(QByteArrayView(*c.stored)));
        EXPECT_EQ(storedAppLanguage(defaults), c.expected);
    }

    // Only the application's own domain counts, not what is registered.
    MemoryPreferences defaults(current);
    defaults.registerDefaults({{"AppleLanguages", JSONValue(JSONArray{"en"})}});
    EXPECT_EQ(storedAppLanguage(defaults), AppLanguage::system);

    // English, then system before a relaunch: the list is gone.
    store(AppLanguage::english, defaults);
    EXPECT_EQ(defaults.persistentDomain(current)->value(u"AppleLanguages"), JSONValue(JSONArray{"en"}));
    EXPECT_EQ(storedAppLanguage(defaults), AppLanguage::english);
    store(AppLanguage::japanese, defaults);
    EXPECT_EQ(storedAppLanguage(defaults), AppLanguage::japanese);
    store(AppLanguage::system, defaults);
    EXPECT_FALSE(defaults.persistentDomain(current)->contains(u"AppleLanguages"));
    EXPECT_EQ(storedAppLanguage(defaults), AppLanguage::system);
}

} // namespace legacy_defaults_tests

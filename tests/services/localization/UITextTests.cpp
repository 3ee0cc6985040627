// SPDX-License-Identifier: GPL-3.0-or-later
#include "localization/UIText.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>

using namespace wexly;

namespace {

// Restores Japanese after a test that changed the language.
struct JapaneseAfter {
    ~JapaneseAfter() { UIText::install("ja"); }
};

} // namespace

TEST(UITextTest, FormatFillsPlaceholdersInOrderOrByPosition)
{
    struct Case {
        const char* pattern;
        QList<UIText::Argument> arguments;
        const char* expected;
    };
    const Case cases[] = {
        {"%lld 件置いた", {3}, "3 件置いた"},
        {"%@ が %@ に置いた", {"Claude", "フレーム"}, "Claude が フレーム に置いた"},
        {"Placed %2$@ in %1$@", {"Frame", "3 notes"}, "Placed 3 notes in Frame"},
        {"%1$lld of %2$lld, %1$lld again", {qint64(2), qint64(7)}, "2 of 7, 2 again"},
        {"100%% done, %d left, %ld more, %f wide", {1, 2, 0.5}, "100% done, 1 left, 2 more, 0.5 wide"},
        {"missing %@ and %lld", {"one"}, "missing one and %lld"},
        {"not placeholders: %x %l %", {"unused"}, "not placeholders: %x %l %"},
        {"%3$@", {"a", "b"}, "%3$@"},
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(UIText::format(QString::fromUtf8(c.pattern), c.arguments), QString::fromUtf8(c.expected));
    }
}

TEST(UITextTest, LanguageInForceAtStart)
{
    struct Case {
        const char* chosen;
        QStringList system;
        const char* expected;
    };
    const Case cases[] = {
        {"en", {"ja-JP"}, "en"},
        {"ja", {"en-US"}, "ja"},
        {"", {"de-DE", "en-GB", "ja-JP"}, "en"},
        {"", {"fr", "ja", "en"}, "ja"},
        {"", {"de-DE", "fr-FR"}, "ja"},
        {"", {}, "ja"},
        {"system", {"en"}, "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system.join(u',').toStdString());
        EXPECT_EQ(UIText::languageInForce(QString::fromLatin1(c.chosen), c.system), QLatin1StringView(c.expected));
    }
}

TEST(UITextTest, TheTableOfTheLanguageInForceAnswersEveryLookup)
{
    JapaneseAfter restore;
    ASSERT_TRUE(UIText::install("ja"));
    EXPECT_EQ(UIText::language(), "ja");
    EXPECT_EQ(UIText::l(QStringLiteral("あなた")), QStringLiteral("あなた"));
    EXPECT_EQ(QLocale().language(), QLocale::Japanese);
    // Qt's own texts come in Japanese too.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));

    ASSERT_TRUE(UIText::install("en"));
    EXPECT_EQ(UIText::language(), "en");
    EXPECT_EQ(UIText::l(QStringLiteral("あなた")), "You");
    EXPECT_EQ(UIText::l(QStringLiteral("表にない文")), QStringLiteral("表にない文")); // the key is the fallback
    EXPECT_EQ(UIText::l(QString()), QString());
    EXPECT_EQ(QCoreApplication::translate("Wexly", "あなた"), "You"); // the domain's lookups follow
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    EXPECT_EQ(QLocale().language(), QLocale::English);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/NumberText.h"

#include <gtest/gtest.h>

#include <QtCore/QString>

#include <clocale>
#include <cmath>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace number_text_tests {

using namespace wexly;

// Checks number reading and writing as strict, locale-free conversions: the whole text must be a
// number, and nullopt marks what can't be converted in either direction. Tables cover doubles and
// 64-bit integers, and one test switches the process locale for its duration.
TEST(NumberText, DoubleFromTextTable)
{
    struct Case {
        const char16_t* text;
        std::optional<double> expected;
    };
    // Too small and too large differ: 1e-400 reads as 0, while 1e400 is refused. Hexadecimal works
    // too, 0x1p-1 being 1 * 2^-1 = 0.5.
    const Case cases[] = {
        {u"2.5", 2.5},      {u"-2.5", -2.5},   {u"+2", 2},          {u".5", 0.5},       {u"5.", 5},
        {u"1e3", 1000},     {u"1E-2", 0.01},   {u"0x10", 16},       {u"0x1p-1", 0.5},   {u"1e-400", 0},
        {u"", {}},          {u" 1", {}},       {u"1 ", {}},         {u"1,5", {}},       {u"1e400", {}},
        {u"-1e400", {}},    {u"abc", {}},      {u"1.2.3", {}},      {u"\t1", {}},       {u"１２", {}},
        {u"e5", {}},        {u"-", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(doubleFromText(QString::fromUtf16(c.text)), c.expected);
    }
    EXPECT_TRUE(std::isinf(*doubleFromText(u"INF")));
    EXPECT_TRUE(std::isnan(*doubleFromText(u"nan")));
    // The explicit length 3 keeps the embedded null in the view, so a reader that stopped there
    // would wrongly return 1.
    EXPECT_EQ(doubleFromText(QStringView(u"1\0" "2", 3)), std::nullopt);
}

TEST(NumberText, DoubleFromTextIgnoresTheProcessLocale)
{
    // A locale whose decimal mark is a comma must not change what reads.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned.
    const std::string saved = previous ? previous : "C";
    // The second locale is tried only if the first fails; a skip leaves the locale unchanged, so
    // nothing needs restoring.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    EXPECT_EQ(doubleFromText(u"2.5"), 2.5);
    EXPECT_EQ(doubleFromText(u"2,5"), std::nullopt);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(NumberText, IntegerFromTextTable)
{
    struct Case {
        const char16_t* text;
        std::optional<qint64> expected;
    };
    // Both ends of the 64-bit range read, and one past the maximum gives nullopt instead of
    // wrapping.
    const Case cases[] = {
        {u"0", 0}, {u"-12", -12}, {u"+7", 7}, {u"9223372036854775807", INT64_MAX},
        {u"-9223372036854775808", INT64_MIN}, {u"9223372036854775808", {}}, {u"1.0", {}}, {u"", {}},
        {u"-", {}}, {u" 1", {}}, {u"1e3", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(integerFromText(QString::fromUtf16(c.text)), c.expected) << QString::fromUtf16(c.text).toStdString();
}

TEST(NumberText, ShortestRoundTripText)
{
    EXPECT_EQ(textFromDouble(0.1), QByteArray("0.1"));
    EXPECT_EQ(textFromDouble(100), QByteArray("100"));
    // Negative zero loses its sign in text.
    EXPECT_EQ(textFromDouble(-0.0), QByteArray("0"));
    EXPECT_EQ(textFromDouble(1e21), QByteArray("1e+21"));
    EXPECT_EQ(textFromDouble(std::nan("")), std::nullopt);
}

} // namespace number_text_tests

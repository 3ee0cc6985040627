// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's measuring on texts without break opportunities: a pasted data URL or token of a
// megabyte is measured in pieces, so it costs about what a megabyte of words costs.
#include "domain/content/TextMeasurer.h"
#include "support/AddressSpace.h"

#include <QtGui/QFont>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace text_measurer_tests {

using namespace wexly;

namespace {

QFont boardFont()
{
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPointSizeF(15);
    return font;
}

// Letters and digits with no break opportunity, as in base64.
QString token(qsizetype length)
{
    static const QString alphabet = QStringLiteral("AbCdEfGhIjKlMnOpQrStUvWxYz0123456789");
    QString out;
    out.reserve(length);
    for (qsizetype i = 0; i < length; ++i)
        out.append(alphabet[i % alphabet.size()]);
    return out;
}

TEST(QtTextMeasurer, LongUnbrokenRunsWrapIntoTheLinesTheirWidthNeeds)
{
    const QtTextMeasurer measurer;
    const QFont font = boardFont();
    const double width = 200;
    const double line = measurer.wrappedHeight(QStringLiteral("A"), font, 0, width);
    ASSERT_GT(line, 0);

    // Either side of the length from which runs are measured in pieces, a run takes as many
    // lines per thousand characters as Qt's own layout gives it.
    const double laidOut = measurer.wrappedHeight(token(4000), font, 0, width) / line;
    for (const qsizetype length : {qsizetype(4200), qsizetype(8000), qsizetype(1 << 20)}) {
        SCOPED_TRACE(length);
        const double lines = measurer.wrappedHeight(token(length), font, 0, width) / line;
        EXPECT_NEAR(lines, laidOut * double(length) / 4000, 1.0 + double(length) / 4000);
    }

    // The text around a long run is laid out as before; the run starts a line of its own.
    const QString huge = token(1 << 20);
    const double hugeLines = measurer.wrappedHeight(huge, font, 0, width) / line;
    const double framed = measurer.wrappedHeight(QStringLiteral("見出し\n") + huge + QStringLiteral(" 後ろ"), font, 0, width);
    EXPECT_NEAR(framed / line, hugeLines + 2, 0.5);
}

// Words, or short lines of them, as a pasted book holds them.
QString prose(qsizetype length, bool lines)
{
    static const QString words = QStringLiteral("the quick brown fox jumps over a lazy dog and ");
    QString out;
    out.reserve(length);
    for (qsizetype i = 0; out.size() < length; ++i) {
        out += words;
        if (lines && i % 2 == 1)
            out.back() = u'\n';
    }
    out.truncate(length);
    return out;
}

// Measures texts of 24 megabytes under a memory ceiling; 0 when each height keeps to what the
// text's first part gives per character.
int measureHugeTexts()
{
    const QtTextMeasurer measurer;
    const QFont font = boardFont();
    const double width = 360;
    const QString paragraph = prose(24 << 20, false);
    const QString shortLines = prose(24 << 20, true);
    const double sampleHeight = measurer.wrappedHeight(prose(60000, false), font, 0, width);
    const double sampleLines = measurer.wrappedHeight(prose(60000, true), font, 0, width);
    if (!test::capAddressSpaceGrowth(qint64(256) << 20))
        return 2;
    const double height = measurer.wrappedHeight(paragraph, font, 0, width);
    const double linesHeight = measurer.wrappedHeight(shortLines, font, 0, width);
    const double widest = measurer.lineWidth(paragraph, font, 0);
    const double scale = double(paragraph.size()) / 60000;
    const bool near = std::abs(height / (sampleHeight * scale) - 1) < 0.1 &&
                      std::abs(linesHeight / (sampleLines * scale) - 1) < 0.1;
    return near && widest > width * 1000 ? 0 : 3;
}

// A text of tens of megabytes is measured in bounded memory (laying it out whole took tens of
// bytes a character), and its height keeps to what its first part gives per character.
TEST(QtTextMeasurer, HugeTextsAreMeasuredInBoundedMemory)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(measureHugeTexts()), ::testing::ExitedWithCode(0), "");
}

} // namespace

} // namespace text_measurer_tests

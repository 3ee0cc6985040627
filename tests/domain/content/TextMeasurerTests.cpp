// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's measuring on texts without break opportunities: a pasted data URL or token of a
// megabyte is measured in pieces, so it costs about what a megabyte of words costs.
#include "domain/content/TextMeasurer.h"

#include <QtGui/QFont>

#include <gtest/gtest.h>

#include <cmath>

namespace wexly {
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

} // namespace
} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/lsp/TextPositions.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace text_positions_tests {

using namespace wexly;

namespace {

TEST(TextPositions, lineContentsBreakAtLineFeedsCarriageReturnsAndPairs)
{
    struct Case {
        QString text;
        QStringList lines;
    };
    const QList<Case> cases{
        {QString(), {QString()}},
        {QStringLiteral("a"), {QStringLiteral("a")}},
        {QStringLiteral("a\n"), {QStringLiteral("a"), QString()}},
        {QStringLiteral("a\r\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a\rb\r"), {QStringLiteral("a"), QStringLiteral("b"), QString()}},
        {QStringLiteral("a\n\rb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral("\r\r\n\n"), {QString(), QString(), QString(), QString()}},
        // Only CR and LF break: form feed, NEL and the line separator stay inside a line.
        {QStringLiteral("a\fb\u0085c\u2028d"), {QStringLiteral("a\fb\u0085c\u2028d")}},
    };
    for (const Case& c : cases) {
        QStringList lines;
        for (QStringView line : TextPositions::lineContents(c.text))
            lines.append(line.toString());
        EXPECT_EQ(lines, c.lines) << qPrintable(QString(c.text).replace(QStringLiteral("\r"), QStringLiteral("\\r")).replace(QStringLiteral("\n"), QStringLiteral("\\n")));
    }
}

} // namespace

} // namespace text_positions_tests

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContentTestSupport.h"

#include "domain/content/BoardFont.h"
#include "domain/content/NodeStyle.h"

#include <QtGui/QFont>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace node_style_font_tests {

using namespace wexly;

namespace {

NodeStyle styleOf(const char* json)
{
    const JSONValue value = test::parseJSON(json);
    return NodeStyle(&value);
}

TEST(NodeStyleFontTest, StyleFieldsOverTheBaseFont)
{
    QFont base = nsFont(BoardFont::serif, 15, QFont::Medium, true);

    const QFont kept = styleOf("{}").nsFont(base);
    EXPECT_EQ(kept.pointSizeF(), 15);
    EXPECT_TRUE(kept.italic());
    EXPECT_EQ(boardFontOf(kept), BoardFont::serif);

    const QFont changed = styleOf(R"({"size": 22, "weight": 700, "italic": false})").nsFont(base);
    EXPECT_EQ(changed.pointSizeF(), 22);
    EXPECT_EQ(changed.weight(), QFont::Bold);
    EXPECT_FALSE(changed.italic());
    EXPECT_EQ(boardFontOf(changed), BoardFont::serif);

    EXPECT_EQ(boardFontOf(styleOf(R"({"font": "mono"})").nsFont(base)), BoardFont::mono);
    EXPECT_EQ(styleOf(R"({"font": "Noto Sans CJK JP", "weight": 300})").nsFont(base).family(),
              QStringLiteral("Noto Sans CJK JP"));
    EXPECT_EQ(styleOf(R"({"font": "Noto Sans CJK JP", "weight": 300})").nsFont(base).weight(), QFont::Light);
    // A family that is not installed falls back to the base font's family.
    EXPECT_EQ(boardFontOf(styleOf(R"({"font": "No Such Family 42"})").nsFont(base)), BoardFont::serif);
}

} // namespace

} // namespace node_style_font_tests

// SPDX-License-Identifier: GPL-3.0-or-later
// What a slide's page answers, read back: a measure keeps what is well formed and drops the
// rest; an element edit's answer is whole or nothing.
#include "domain/slides/SlideMeasure.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace slide_measure_tests {

using namespace wexly;

TEST(SlideMeasureDecoding, EntriesOfTheWrongShapeAreLeftOutAndMissingLooksTakeTheirDefaults)
{
    // Each list mixes good entries with broken ones, so the counts below show that one bad entry
    // does not take its neighbours with it.
    const std::optional<SlideMeasure> m = decodeSlideMeasure(R"({
        "bottom": 570, "right": "wide",
        "texts": [{"rect": [1, 2, 3, 4], "text": "a", "path": [0]},
                  {"rect": [1, 2, 3], "text": "b", "path": [1], "size": 40, "bold": true, "align": "center"},
                  {"rect": [1, 2, 3, 4], "text": 5, "path": [2]},
                  {"rect": [1, 2, 3, 4], "text": "c", "path": [0.5]}],
        "slots": {"a": [10, 20, 100, 200], "b": [0, 0, 1]},
        "blocks": [{"rect": [0, 0, 10, 10], "path": [0, 1], "axis": "x", "free": true},
                   {"rect": [0, 0, 10, 10], "path": "0"},
                   {"rect": [0, 0, 10, 10], "path": [], "axis": "grid", "free": false}]})");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->bottom, 570);
    // A number of the wrong type falls back to 0 and the rest of the measure is kept.
    EXPECT_EQ(m->right, 0);
    // Two of the four texts go: one whose text is a number, and one whose path holds 0.5. The text
    // with a three-number rectangle stays, with an empty rectangle.
    ASSERT_EQ(m->texts.size(), 2);
    // This entry gives no size, weight or alignment, so 20, not bold and "left" are the defaults.
    EXPECT_EQ(m->texts[0], (SlideTextBlock{Rect(1, 2, 3, 4), QStringLiteral("a"), {0}, 20, false, QStringLiteral("left")}));
    EXPECT_EQ(m->texts[1], (SlideTextBlock{Rect(), QStringLiteral("b"), {1}, 40, true, QStringLiteral("center")}));
    EXPECT_EQ(m->slotRects.value(QStringLiteral("a")), Rect(10, 20, 100, 200));
    EXPECT_EQ(m->slotRects.value(QStringLiteral("b")), Rect());
    // The block whose path is a string is dropped. An empty path is well formed, so the last block
    // stays.
    ASSERT_EQ(m->blocks.size(), 2);
    EXPECT_EQ(m->blocks[0], (SlideBlock{{0, 1}, Rect(0, 0, 10, 10), QStringLiteral("x"), true}));
    EXPECT_EQ(m->blocks[1].axis, QStringLiteral("grid"));

    // All 500 blocks are well formed, so only the limit of 400 can shorten the list.
    QByteArray many = "{\"blocks\": [";
    for (int i = 0; i < 500; ++i)
        many += (i ? "," : "") + QByteArray("{\"rect\": [0, 0, 5, 5], \"path\": [") + QByteArray::number(i) + "]}";
    many += "]}";
    EXPECT_EQ(decodeSlideMeasure(many)->blocks.size(), 400);
    // When the answer as a whole is not a JSON object there is no measure at all, rather than an
    // empty one.
    for (const char* bad : {"", "null", "[1, 2]", "\"text\"", "{"})
        EXPECT_FALSE(decodeSlideMeasure(bad)) << bad;
}

TEST(SlideMeasureDecoding, AnEditAnswerNeedsBothMembersOfTheirTypes)
{
    struct Case {
        const char* json;
        std::optional<SlideEditResult> expected;
    };
    // Unknown members are ignored, and an empty text or path is still a valid answer. Path steps
    // must be whole numbers in range: 1.5 has a fraction, and 1e12 is whole but far above the
    // largest 32-bit integer, 2147483647.
    const QList<Case> cases{
        {R"({"html": "<p>a</p>", "path": [0, 2], "more": 1})", SlideEditResult{QStringLiteral("<p>a</p>"), {0, 2}}},
        {R"({"html": "", "path": []})", SlideEditResult{QString(), {}}},
        {R"({"html": "<p>a</p>"})", std::nullopt},
        {R"({"path": [0]})", std::nullopt},
        {R"({"html": 3, "path": [0]})", std::nullopt},
        {R"({"html": "x", "path": [1.5]})", std::nullopt},
        {R"({"html": "x", "path": [1e12]})", std::nullopt},
        {R"({"html": "x", "path": "0"})", std::nullopt},
        {"null", std::nullopt},
        {"not json", std::nullopt},
    };
    // Comparing the optionals themselves lets one check cover both outcomes: a refused answer
    // equals only nullopt.
    for (const Case& c : cases)
        EXPECT_EQ(decodeSlideEditResult(c.json), c.expected) << c.json;
}

} // namespace slide_measure_tests

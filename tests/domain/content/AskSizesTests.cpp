// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/content/AskSizes.h"
#include "domain/json/JSONValue.h"

#include "../content/TextTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace ask_sizes_tests {

using namespace wexly;

namespace {

// Fixed measuring: lines are 16 points high at 13 points, 15 at 12.5 and 12, 14 at 11;
// a character is half its point size wide.
class AskSizesTest : public test::FixedTextTest {};

JSONObject props(const QByteArray& json)
{
    return JSONValue::parse(QByteArrayView(json))->object();
}

QByteArray repeated(char c, int count) { return QByteArray(count, c); }

struct HeightCase {
    const char* name;
    QByteArray props;
    double width;
    double height;
};

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST_F(AskSizesTest, QuestionHeights)
{
    // The text at 13 points on width − 46: one line gives a base of 16 + 42.
    const HeightCase cases[] = {
        {"comment pin", R"({"display":"comment","text":"long text that would wrap"})", 300, 32},
        {"written answer", R"({"text":"何？"})", 300, 58 + 42},
        {"empty text is one line", "{}", 300, 58 + 42},
        {"yes or no", R"({"form":"yesno"})", 300, 58 + 40},
        // Each choice: max(15 + 12, 28) + 6.
        {"choices", R"({"options":"A|B"})", 300, 58 + 34 + 34 + 32},
        {"several choices", R"({"form":"multi","options":"A|B"})", 300, 58 + 34 + 34 + 34 + 32},
        {"choose without options", R"({"form":"choose"})", 300, 58 + 32},
        {"yes or no choices are not listed", R"({"form":"yesno","options":"A|B|C"})", 300, 58 + 40},
        // 40 characters of 6.5 on 200: two lines.
        {"wrapped text", R"({"text":")" + repeated('x', 40) + R"("})", 246, 74 + 42},
        // 40 characters of 6 on 202: two lines, max(30 + 12, 28) + 6.
        {"wrapped choice", R"({"options":")" + repeated('x', 40) + R"("})", 246, 58 + 48 + 32},
        // Answered: the answer at 12.5 points on width − 44, plus 38.
        {"answered", R"({"text":"q","answer":"ok","options":"A|B"})", 300, 58 + 15 + 38},
        {"resolved without an answer", R"({"resolved":true})", 300, 58 + 15 + 38},
        // 40 characters of 6.25 on 202: two lines.
        {"wrapped answer", R"({"answer":")" + repeated('x', 40) + R"("})", 246, 58 + 30 + 38},
        {"answer that is no string", R"({"answer":5})", 300, 58 + 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Asks::questionHeight(props(c.props), c.width), c.height);
    }
}

TEST_F(AskSizesTest, ActionHeights)
{
    // The label at 12.5 points on width − 58: max(15 + 12, 28) + 12 + 12 for one line.
    const HeightCase cases[] = {
        {"no label", "{}", 300, 52},
        {"label", R"({"text":"Deploy"})", 300, 52},
        // The prompt at 11 points on width − 24, plus 6.
        {"prompt", R"({"text":"Deploy","prompt":"Deploy now?"})", 300, 52 + 14 + 6},
        {"prompt without a label", R"({"prompt":"Deploy now?"})", 300, 52 + 20},
        {"prompt equal to the label", R"({"text":"Deploy","prompt":"Deploy"})", 300, 52},
        {"prompt canonically equal to the label", R"({"text":"caf\u00e9","prompt":"cafe\u0301"})", 300, 52},
        {"empty prompt", R"({"text":"Deploy","prompt":""})", 300, 52},
        {"prompt that is no string", R"({"prompt":1})", 300, 52},
        // 30 characters of 6.25 on 160: two lines, max(30 + 12, 28) + 12 + 12.
        {"wrapped label", R"({"text":")" + repeated('x', 30) + R"("})", 218, 66},
        {"pressed", R"({"text":"Deploy","answer":"Deploy"})", 300, 52 + 22},
        {"pressed with a prompt", R"({"text":"Deploy","prompt":"Sure?","answer":"Deploy"})", 300, 52 + 20 + 22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Asks::actionHeight(props(c.props), c.width), c.height);
    }
}

TEST_F(AskSizesTest, FittedQuestionSizeHoldsTheWidth)
{
    const JSONObject question = props(R"({"text":")" + repeated('x', 60) + R"("})");
    const struct {
        double width;
        double fitted;
    } cases[] = {{100, 220}, {220, 220}, {300, 300}, {420, 420}, {1000, 420},
                 {-50, 220}, {inf, 420},  {-inf, 220}, {notANumber, 220}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(Asks::fittedQuestionSize(question, c.width),
                  (Size{c.fitted, Asks::questionHeight(question, c.fitted)}));
    }
    // 60 characters of 6.5 on 174 wrap to three lines, on 374 to two.
    EXPECT_EQ(Asks::fittedQuestionSize(question, 100).height, 48 + 42 + 42);
    EXPECT_EQ(Asks::fittedQuestionSize(question, 1000).height, 32 + 42 + 42);
    EXPECT_EQ(Asks::fittedQuestionSize(props(R"({"display":"comment"})"), 1000), (Size{32, 32}));
}

TEST_F(AskSizesTest, WidthsThatAreNoNumbersGiveWholeHeights)
{
    const JSONObject question = props(R"({"text":"abc","options":"x|y"})");
    const JSONObject action = props(R"({"text":"abc","prompt":"def"})");
    for (double width : {notANumber, inf, -inf, -1e300, 0.0, 1e300}) {
        SCOPED_TRACE(width);
        const double q = Asks::questionHeight(question, width);
        const double a = Asks::actionHeight(action, width);
        EXPECT_TRUE(std::isfinite(q) && q == std::ceil(q) && q >= 58 + 34 + 34 + 32) << q;
        EXPECT_TRUE(std::isfinite(a) && a == std::ceil(a) && a >= 52 + 20) << a;
    }
}

} // namespace ask_sizes_tests

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContentTestSupport.h"
#include "TextTestSupport.h"

#include "domain/board/BoardNode.h"
#include "domain/content/BoardText.h"
#include "domain/content/NodeStyle.h"

#include <QtCore/QUuid>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_text_tests {

using namespace wexly;

namespace {

using test::propsOf;
using Material = BoardText::Material;

// With the fixed measuring a Latin character is half its point size wide, a Japanese one the full
// size, and a line is 1.2 times the size. BoardText rounds results up to whole points, and the
// expected numbers below follow from that.
class BoardTextTest : public test::FixedTextTest {};

TEST_F(BoardTextTest, PointSizesFromPropsAndSteps)
{
    struct Case {
        const char* props;
        Material material;
        double expected;
    };
    // A numeric fontSize wins, also when written as a string, and is held between 6 and 400.
    // Anything that is no finite number falls through to the size step. A missing size gives the
    // material's default, 12 for tables, but an unknown step name gives 15 even there.
    const Case cases[] = {
        {R"({"fontSize": 3})", Material::text, 6},
        {R"({"fontSize": "500"})", Material::note, 400},
        {R"({"fontSize": "12.5"})", Material::note, 12.5},
        {R"({"fontSize": "big", "size": "heading"})", Material::text, 24},
        {R"({"fontSize": true, "size": "display"})", Material::text, 48},
        {R"({"fontSize": "inf", "size": "small"})", Material::text, 12},
        {R"({"fontSize": "nan"})", Material::table, 12},
        {R"({})", Material::table, 12},
        {R"({})", Material::note, 15},
        {R"({})", Material::text, 15},
        {R"({})", Material::shape, 15},
        {R"({"size": "huge"})", Material::text, 96},
        {R"({"size": "enormous"})", Material::table, 15},
        {R"({"size": 3})", Material::text, 15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoardText::pointSize(propsOf(c.props), c.material), c.expected) << c.props;

    // With a role in place of a material the preset ladder applies, where "huge" is 32 and not 96.
    // Without a size the role brings its own default.
    EXPECT_EQ(BoardText::pointSize(QStringLiteral("x"), propsOf(R"({"size": "huge"})")), 32);
    EXPECT_EQ(BoardText::pointSize(QStringLiteral("x"), propsOf(R"({"size": "enormous"})")), 15);
    EXPECT_EQ(BoardText::pointSize(QStringLiteral("title"), JSONObject()), 13);
    EXPECT_EQ(BoardText::pointSize(QStringLiteral("path"), JSONObject()), 11);
    EXPECT_EQ(BoardText::pointSize(QStringLiteral("body"), JSONObject()), 11.5);
    EXPECT_EQ(BoardText::step(QStringLiteral("huge"), BoardText::nodeLadder()), 96);
    EXPECT_EQ(BoardText::step(QStringLiteral("huge"), BoardText::presetLadder()), 32);
    EXPECT_EQ(BoardText::sizes().size(), 5);
    EXPECT_EQ(BoardText::sizes()[4].label, QStringLiteral("超特大"));
}

TEST_F(BoardTextTest, WeightsFollowMaterialEmphasisAndSizeKey)
{
    struct Case {
        const char* props;
        Material material;
        QFont::Weight expected;
    };
    // Strong text is Bold only under the size keys display and huge. A fontSize of 96 doesn't
    // count, because the weight looks at the key and not at the points. Without emphasis, a
    // heading is DemiBold as text but Normal on a note.
    const Case cases[] = {
        {R"({"emphasis": "strong", "size": "display"})", Material::text, QFont::Bold},
        {R"({"emphasis": "strong", "size": "huge"})", Material::note, QFont::Bold},
        {R"({"emphasis": "strong"})", Material::note, QFont::DemiBold},
        {R"({"emphasis": "strong", "fontSize": 96})", Material::text, QFont::DemiBold},
        {R"({})", Material::shape, QFont::Medium},
        {R"({"size": "heading"})", Material::note, QFont::Normal},
        {R"({"size": "heading"})", Material::text, QFont::DemiBold},
        {R"({"size": "body", "fontSize": 96})", Material::text, QFont::Normal},
        {R"({"emphasis": "muted", "size": "huge"})", Material::table, QFont::Normal},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoardText::weight(propsOf(c.props), c.material), c.expected) << c.props;

    EXPECT_EQ(BoardText::weight(QStringLiteral("title"), JSONObject()), QFont::DemiBold);
    // For roles the heading step alone carries weight; "huge" stays Normal.
    EXPECT_EQ(BoardText::weight(QStringLiteral("body"), propsOf(R"({"size": "heading"})")), QFont::DemiBold);
    EXPECT_EQ(BoardText::weight(QStringLiteral("body"), propsOf(R"({"size": "huge"})")), QFont::Normal);
}

TEST_F(BoardTextTest, FamiliesAndFonts)
{
    EXPECT_EQ(BoardText::family(propsOf(R"({"font": "serif"})")), BoardFont::serif);
    // Family names are case-sensitive, and an unknown name or a value that is no string falls back
    // to sans.
    EXPECT_EQ(BoardText::family(propsOf(R"({"font": "Serif"})")), BoardFont::sans);
    EXPECT_EQ(BoardText::family(propsOf(R"({"font": 3})")), BoardFont::sans);

    const QFont font = BoardText::nsFont(propsOf(R"({"size": "heading", "italic": true, "font": "mono"})"),
                                         Material::text);
    EXPECT_EQ(font.pointSizeF(), 24);
    EXPECT_EQ(font.weight(), QFont::DemiBold);
    EXPECT_TRUE(font.italic());
    EXPECT_EQ(boardFontOf(font), BoardFont::mono);

    // The view font of sans text snaps weights other than medium, semibold and bold.
    EXPECT_EQ(BoardText::font(propsOf(R"({"size": "heading"})"), Material::text).weight(), QFont::DemiBold);
    EXPECT_EQ(BoardText::nsFont(QStringLiteral("display")).pointSizeF(), 48);
    EXPECT_EQ(BoardText::nsFont(QStringLiteral("display")).weight(), QFont::DemiBold);
    EXPECT_EQ(BoardText::nsFont(QStringLiteral("small")).weight(), QFont::Normal);

    EXPECT_EQ(BoardText::material(NodeKind::table), Material::table);
    // Frames have no text material, so callers must handle the empty result.
    EXPECT_EQ(BoardText::material(NodeKind::frame), std::nullopt);
}

TEST_F(BoardTextTest, PlainMeasuresAndTheirCacheKeys)
{
    EXPECT_EQ(BoardText::lineHeight(15, QFont::Normal, BoardFont::sans), 18);
    // The key is built from size, weight and family, with the weight as a number: 0.0 for Normal,
    // 0.23 for Medium and 0.3 for DemiBold.
    EXPECT_EQ(BoardText::cachedLineHeight(QStringLiteral("pt|15.0|0.0|sans")), 18);
    EXPECT_EQ(BoardText::lineHeight(12, QFont::DemiBold, BoardFont::serif), 15); // 14.4 rounded up
    EXPECT_EQ(BoardText::cachedLineHeight(QStringLiteral("pt|12.0|0.3|serif")), 15);

    EXPECT_EQ(BoardText::measuredWidth(QString(), 15, QFont::Normal, BoardFont::sans), 0);
    EXPECT_EQ(BoardText::measuredHeight(QString(), 15, QFont::Normal, 100, BoardFont::sans), 18);
    // Empty text is answered without an entry: no width, but the height of one line.
    EXPECT_EQ(BoardText::measureCacheCount(), 0);

    // Three characters of 7.5 make 22.5, rounded up; the cache holds the rounded value.
    EXPECT_EQ(BoardText::measuredWidth(QStringLiteral("abc"), 15, QFont::Medium, BoardFont::sans), 23);
    EXPECT_EQ(BoardText::cachedMeasure(QStringLiteral("w|15.0|0.23|sans|abc")), 23);
    EXPECT_EQ(BoardText::measuredWidth(QStringLiteral("日本語"), 15, QFont::Normal, BoardFont::sans), 45);

    // Ten characters of 7.5 at a width of 40.9: five to a line, measured and keyed at 40.
    EXPECT_EQ(BoardText::measuredHeight(QStringLiteral("aaaaaaaaaa"), 15, QFont::Normal, 40.9, BoardFont::sans), 36);
    EXPECT_EQ(BoardText::cachedMeasure(QStringLiteral("h|15.0|0.0|sans|40|aaaaaaaaaa")), 36);
    // The list holds the wrapping widths that reached the measurer. The single entry shows that
    // the fraction was cut before measuring and that the empty text above never got there.
    EXPECT_EQ(measurer->widths(), QList<double>{40});
}

TEST_F(BoardTextTest, WrappedHeightsAreWholeLinesAndWidthsAreBounded)
{
    // A layout 1.2 lines high measures two lines.
    class Stub final : public TextMeasurer {
    public:
        double lineWidth(const QString&, const QFont&, double) const override { return 1; }
        // 24 points on 20-point lines must become 40, since a part of a line takes a whole one.
        double wrappedHeight(const QString&, const QFont&, double, double) const override { return 1.2 * 20; }
        double defaultLineHeight(const QFont&) const override { return 20; }
    };
    {
        // The stub is in place only inside this block; the checks below need the fixture's
        // measurer again.
        const ScopedTextMeasurer stub(std::make_shared<Stub>());
        EXPECT_EQ(BoardText::measuredHeight(QStringLiteral("x"), 15, QFont::Normal, 100, BoardFont::sans), 40);
    }

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // No width and endless widths are measured at the upper bound of one million, where the text
    // stays on one line.
    for (double width : {inf, nan, 1e300})
        EXPECT_EQ(BoardText::measuredHeight(QStringLiteral("abc def"), 15, QFont::Normal, width, BoardFont::sans), 18);
    EXPECT_TRUE(BoardText::cachedMeasure(QStringLiteral("h|15.0|0.0|sans|1000000|abc def")));
    // Narrower than one point wraps at one point; the key keeps the width as given.
    EXPECT_EQ(BoardText::measuredHeight(QStringLiteral("ab"), 15, QFont::Normal, -inf, BoardFont::sans), 36);
    EXPECT_EQ(BoardText::measuredHeight(QStringLiteral("ab"), 15, QFont::Normal, 0.5, BoardFont::sans), 36);
    EXPECT_TRUE(BoardText::cachedMeasure(QStringLiteral("h|15.0|0.0|sans|0|ab")));
    // Whatever width the callers gave, the measurer has only seen widths from 1 to one million.
    for (double width : measurer->widths()) {
        EXPECT_GE(width, 1);
        EXPECT_LE(width, 1e6);
    }
}

TEST_F(BoardTextTest, LineHeightsFollowTheInstalledMeasurer)
{
    class Stub final : public TextMeasurer {
    public:
        explicit Stub(double line) : m_line(line) {}
        double lineWidth(const QString&, const QFont&, double) const override { return 1; }
        double wrappedHeight(const QString&, const QFont&, double, double) const override { return m_line; }
        double defaultLineHeight(const QFont&) const override { return m_line; }

    private:
        double m_line;
    };
    // This fills the cache for the same size, weight and family that are asked for under the
    // stubs. A value kept across a change of measurer would show up as 18 below.
    EXPECT_EQ(BoardText::lineHeight(15, QFont::Normal, BoardFont::sans), 18);
    // Two different stubs in turn, so that the second can't be given the line height cached under
    // the first.
    for (double line : {20.0, 31.0}) {
        const ScopedTextMeasurer stub(std::make_shared<Stub>(line));
        EXPECT_EQ(BoardText::lineHeight(15, QFont::Normal, BoardFont::sans), line);
        // Asked again so that a cached answer is checked as well as a fresh one.
        EXPECT_EQ(BoardText::lineHeight(15, QFont::Normal, BoardFont::sans), line);
        EXPECT_EQ(BoardText::measuredHeight(QStringLiteral("x"), 15, QFont::Normal, 100, BoardFont::sans), line);
    }
    // With the stubs gone the fixture's measurer answers again, not the last stub's 31.
    EXPECT_EQ(BoardText::lineHeight(15, QFont::Normal, BoardFont::sans), 18);
}

TEST_F(BoardTextTest, MeasureCacheIsEmptiedWholePastItsLimit)
{
    // A large board's texts all stay.
    for (int i = 0; i < 5000; ++i)
        BoardText::measuredWidth(QString::number(i), 15, QFont::Normal, BoardFont::sans);
    // Every number is a different text and so a key of its own; the count shows that none was
    // dropped.
    EXPECT_EQ(BoardText::measureCacheCount(), 5000);
    // The line-height cache is separate and kept.
    BoardText::lineHeight(15, QFont::Normal, BoardFont::sans);
    // Huge texts fill the budget of key characters after a few; the one that passes it
    // empties the cache first.
    QString huge;
    // The bound of 20 ends the loop even if the cache never empties, and the check on this count
    // then fails.
    int added = 0;
    // A count of 1 means that the cache was emptied and only the newest text put back.
    while (BoardText::measureCacheCount() > 1 && added < 20) {
        // Each round takes the next letter, since repeating a text would hit its existing entry
        // and add nothing to the budget.
        huge = QString(1 << 20, QChar(u'a' + added));
        BoardText::measuredWidth(huge, 15, QFont::Normal, BoardFont::sans);
        ++added;
    }
    EXPECT_LE(added, 8) << "at most 8 M characters of keys";
    EXPECT_EQ(BoardText::measureCacheCount(), 1);
    // huge still holds the text of the last round, the one that caused the emptying.
    EXPECT_TRUE(BoardText::cachedMeasure(QStringLiteral("w|15.0|0.0|sans|") + huge));
    // The small entries went with the rest: nothing is picked out by age or size.
    EXPECT_FALSE(BoardText::cachedMeasure(QStringLiteral("w|15.0|0.0|sans|4999")));
    EXPECT_TRUE(BoardText::cachedLineHeight(QStringLiteral("pt|15.0|0.0|sans")));
}

TEST_F(BoardTextTest, StyledText)
{
    // A colour alone needs no styled font, so there is no result, and the same goes for a style
    // that is no object.
    EXPECT_FALSE(BoardText::styled(propsOf(R"({"style": {"color": "#FF0000"}})"), Material::text));
    EXPECT_FALSE(BoardText::styled(propsOf(R"({"style": "big"})"), Material::text));
    EXPECT_FALSE(BoardText::styled(propsOf(R"({})"), Material::text));

    const auto sized = BoardText::styled(propsOf(R"({"style": {"size": 20, "weight": 700}})"), Material::text);
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->font.pointSizeF(), 20);
    EXPECT_EQ(sized->font.weight(), QFont::Bold);
    EXPECT_EQ(sized->lineHeight, 24);
    EXPECT_EQ(sized->lineSpacing, 0);
    // Styled fonts have line-height keys of their own, made from the font name and the size.
    EXPECT_TRUE(BoardText::cachedLineHeight(QStringLiteral("nf|") + BoardText::fontName(sized->font) + QStringLiteral("|20.0")));

    // A line height of twice the size adds 12 points between 18-point lines.
    const auto spaced =
        BoardText::styled(propsOf(R"({"style": {"lineHeight": 2, "letterSpacing": 2}})"), Material::note);
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->font.pointSizeF(), 15);
    EXPECT_EQ(spaced->lineHeight, 18);
    // Twice 15 is 30, and the natural line already takes 18 of it.
    EXPECT_EQ(spaced->lineSpacing, 12);
    EXPECT_EQ(spaced->kern, 2);
    EXPECT_EQ(BoardText::attributes(*spaced).letterSpacing(), 2);
    // Letter spacing is added after every character, the last included: 2 * 7.5 + 2 * 2.
    EXPECT_EQ(BoardText::measuredWidth(QStringLiteral("ab"), *spaced), 19);
    // A single empty line has no gap below it, so the spacing is left out.
    EXPECT_EQ(BoardText::measuredHeight(QString(), *spaced, 100), 18);
    // Two lines of 18 with one gap of 12 between them.
    EXPECT_EQ(BoardText::measuredHeight(QStringLiteral("a\nb"), *spaced, 100), 48);
    // Letter spacing, line spacing and wrapping width all change the height, so all are part of
    // this key. The width key below leaves out the line spacing and the wrapping width, which
    // don't affect it.
    EXPECT_TRUE(BoardText::cachedMeasure(QStringLiteral("sh|") + BoardText::fontName(spaced->font) +
                                         QStringLiteral("|15.0|2.0|12.0|100|a\nb")));
    EXPECT_TRUE(BoardText::cachedMeasure(QStringLiteral("sw|") + BoardText::fontName(spaced->font) +
                                         QStringLiteral("|15.0|2.0|ab")));

    // A small line height never takes space away.
    const auto tight = BoardText::styled(propsOf(R"({"style": {"lineHeight": 0.5}})"), Material::note);
    ASSERT_TRUE(tight);
    // Half of 15 is less than the natural 18, and the negative difference is held at 0.
    EXPECT_EQ(tight->lineSpacing, 0);
}

TEST_F(BoardTextTest, FittedAndAutomaticSizesOfTextNodes)
{
    EXPECT_EQ(BoardText::fittedHeight(QString(), JSONObject(), 100), 18);
    // A width of 8 holds one character of 7.5, so four characters make four lines.
    EXPECT_EQ(BoardText::fittedHeight(QStringLiteral("aaaa"), JSONObject(), 2), 72); // at least 8 wide
    // The node's own style counts here too: 18 + 12 + 18.
    EXPECT_EQ(BoardText::fittedHeight(QStringLiteral("a\nb"), propsOf(R"({"style": {"lineHeight": 2}})"), 100),
              48);

    // Empty text still gets the least width of 8 and the height of one line.
    EXPECT_EQ(BoardText::autoSize(QString(), JSONObject()), (Size{8, 18}));
    // The widest line decides the width, two characters of 7.5, and the empty line in the middle
    // counts towards the height.
    EXPECT_EQ(BoardText::autoSize(QStringLiteral("a\n\nbc"), JSONObject()), (Size{15, 54}));
    // Six characters of 12 make 72, and a line of 28.8 is rounded up to 29.
    EXPECT_EQ(BoardText::autoSize(QStringLiteral("abcdef"), propsOf(R"({"size": "heading"})")), (Size{72, 29}));
    // Wrapped at one point more than the widest line, so it stays on one line.
    EXPECT_EQ(measurer->widths().last(), 73);
}

TEST_F(BoardTextTest, PathBlocks)
{
    EXPECT_EQ(BoardText::pathBlockSize(QString()), (Size{0, 20}));
    // Text made only of white space counts as no path at all, yet the block keeps the height of
    // one row.
    EXPECT_EQ(BoardText::pathBlockSize(QStringLiteral(" \n\t\r\n")), (Size{0, 20}));
    // "main.cpp" at 11 points is 44 wide, "src" at 10 points 15.
    EXPECT_EQ(BoardText::pathBlockSize(QStringLiteral("  src/main.cpp \u2028README")), (Size{97, 44}));
    // The next-line character and the form feed separate rows as well. Each row after the first
    // adds 24: 20 + 24 + 24.
    EXPECT_EQ(BoardText::pathBlockSize(QStringLiteral("a\u0085b\fc")).height, 68);
}

TEST_F(BoardTextTest, SizeControls)
{
    struct Case {
        double size;
        bool up;
        double expected;
    };
    // A size between two steps moves to the neighbour on the chosen side, so 7 goes to 8 or 6. The
    // ends 6 and 400 stay where they are, and 500 comes down to 400.
    const Case cases[] = {{15, true, 16}, {15, false, 14}, {7, true, 8},      {7, false, 6},
                          {400, true, 400}, {6, false, 6}, {15.005, true, 16}, {500, false, 400}};
    for (const Case& c : cases)
        EXPECT_EQ(BoardText::steppedFontSize(c.size, c.up), c.expected) << c.size << (c.up ? " up" : " down");
    EXPECT_EQ(BoardText::fontSizeSteps().size(), 28);
    EXPECT_FALSE(BoardText::fontSizeSteps().contains(7));

    EXPECT_EQ(BoardText::fontSizeLabel(15), QStringLiteral("15"));
    EXPECT_EQ(BoardText::fontSizeLabel(12.5), QStringLiteral("12.5"));
    // Large numbers are written out in full, one digit and 300 more, without an exponent.
    EXPECT_EQ(BoardText::fontSizeLabel(1e300).size(), 301);
    EXPECT_EQ(BoardText::fontSizeLabel(std::numeric_limits<double>::infinity()), QStringLiteral("inf"));
}

TEST_F(BoardTextTest, Colours)
{
    // The alpha byte is masked off, so a real colour never exceeds 0xFFFFFF, and the value for no
    // colour can't be mistaken for one.
    const auto fixedRGB = [](const std::optional<ThemeColor>& color) {
        return color ? color->light.rgb() & 0xFFFFFF : 0xFFFFFFFFu;
    };
    EXPECT_EQ(fixedRGB(BoardText::nsColor(QStringLiteral("#12ab3C"))), 0x12AB3Cu);
    // Short forms are read as a plain hexadecimal number and not as doubled digits, so this is
    // 0x000FFF and not white.
    EXPECT_EQ(fixedRGB(BoardText::nsColor(QStringLiteral("#FFF"))), 0x000FFFu);
    // Refused are a missing number, a bad digit, too many digits, a sign, and the names gray and
    // default, which stand for no fixed colour.
    for (const char* name : {"#", "#12G456", "#123456789", "gray", "default", "#+123"})
        EXPECT_FALSE(BoardText::nsColor(QString::fromUtf8(name))) << name;
    EXPECT_FALSE(BoardText::nsColor(std::nullopt));
    EXPECT_TRUE(BoardText::nsColor(QStringLiteral("red")));

    EXPECT_EQ(BoardText::color(QStringLiteral("gray")), ThemeColor::text2());
    EXPECT_EQ(BoardText::color(QStringLiteral("green")), ThemeColor::noteColor(QStringLiteral("green")));
    // noteColor answers an unknown name with its yellow, whereas BoardText::color answers one with
    // the ordinary text colour.
    EXPECT_EQ(BoardText::color(QStringLiteral("yellow")), ThemeColor::noteColor(QStringLiteral("other")));
    EXPECT_EQ(BoardText::color(QStringLiteral("chartreuse")), ThemeColor::text());
    EXPECT_EQ(BoardText::color(std::nullopt), ThemeColor::text());
    EXPECT_NE(ThemeColor::text().light, ThemeColor::text().dark);

    EXPECT_EQ(BoardText::color(QStringLiteral("value"), JSONObject()), ThemeColor::text());
    // A path is drawn in the secondary text colour even when its props name none.
    EXPECT_EQ(BoardText::color(QStringLiteral("path"), JSONObject()), ThemeColor::text2());
    EXPECT_EQ(BoardText::color(QStringLiteral("path"), propsOf(R"({"color": "gray"})")), ThemeColor::text2());
    // The style keeps size and colour as they stand, even a colour that is no string, and leaves
    // out the text and the font.
    EXPECT_EQ(BoardText::style(propsOf(R"({"size": "huge", "color": 3, "text": "x", "font": "serif"})")),
              propsOf(R"({"size": "huge", "color": 3})"));
}

TEST_F(BoardTextTest, Alignment)
{
    using A = BoardText::Alignment;
    EXPECT_EQ(BoardText::alignment(propsOf(R"({"align": "center"})"), TextAlign::left),
              (A{Qt::AlignHCenter, Qt::AlignHCenter}));
    EXPECT_EQ(BoardText::alignment(propsOf(R"({"align": "right"})"), TextAlign::left),
              (A{Qt::AlignTrailing, Qt::AlignTrailing}));
    // An unknown value, like a missing one, gives the alignment passed as the default.
    EXPECT_EQ(BoardText::alignment(propsOf(R"({"align": "middle"})"), TextAlign::center),
              (A{Qt::AlignHCenter, Qt::AlignHCenter}));
    EXPECT_EQ(BoardText::alignment(JSONObject(), TextAlign::left), (A{Qt::AlignLeading, Qt::AlignLeading}));
}

TEST_F(BoardTextTest, PresetPartAndDrawingStyles)
{
    BoardNode node;
    node.id = QUuid::createUuid();
    node.kind = NodeKind::text;
    node.props = propsOf(R"({"role": "path", "emphasis": "strong", "color": "blue"})");

    EXPECT_EQ(BoardText::lineHeight(QStringLiteral("path"), BoardText::style(node.props)), 14); // 13.2 up
    // Line heights of roles have a cache key of their own. Nothing follows the bar here because
    // the props name no size; colour and emphasis don't enter the key.
    EXPECT_EQ(BoardText::cachedLineHeight(QStringLiteral("path|")), 14);

    const QFont editor = BoardText::editorFont(node);
    EXPECT_EQ(editor.pointSizeF(), 11);
    // The editor takes over the strong emphasis, so its text has the same weight as the drawn
    // text.
    EXPECT_EQ(editor.weight(), QFont::DemiBold);

    BoardText::DrawingStyle drawing = BoardText::style(node);
    EXPECT_EQ(drawing.font.weight(), QFont::DemiBold);
    EXPECT_EQ(drawing.color, ThemeColor::noteColor(QStringLiteral("blue")));
    EXPECT_EQ(drawing.lineHeight, 14);

    // Without a role the node is styled as ordinary text, from the node ladder instead of the
    // role's own size.
    node.props = propsOf(R"({"size": "heading", "emphasis": "muted", "font": "serif"})");
    drawing = BoardText::style(node);
    EXPECT_EQ(drawing.font.pointSizeF(), 24);
    EXPECT_EQ(drawing.lineHeight, 29); // 28.8 up
    // Muted text keeps its colour and only becomes more transparent; the tolerance covers rounding
    // in the stored alpha.
    EXPECT_NEAR(drawing.color.light.alphaF(), 0.55, 0.01);
    // QColor::rgb leaves out the alpha, so this compares the hue alone.
    EXPECT_EQ(drawing.color.light.rgb(), ThemeColor::text().light.rgb());
    EXPECT_EQ(BoardText::editorFont(node).pointSizeF(), 24);
}

// ---- the real text layout

class QtMeasuringTest : public ::testing::Test {
protected:
    // The caches are shared by the whole process. Values from the fixed measuring must not answer
    // for real fonts, nor the other way round, so they are cleared on both sides of each test.
    void SetUp() override { BoardText::clearCaches(); }
    void TearDown() override { BoardText::clearCaches(); }
};

TEST_F(QtMeasuringTest, MeasuresInstalledFontsAtBoardScale)
{
    const double line = BoardText::lineHeight(15, QFont::Normal, BoardFont::sans);
    // Installed fonts differ between machines, so only a plausible range is checked, along with
    // the rule that heights are whole numbers.
    EXPECT_GE(line, 15);
    EXPECT_LE(line, 30);
    EXPECT_EQ(line, std::ceil(line));

    const double latin = BoardText::measuredWidth(QStringLiteral("abcd"), 15, QFont::Normal, BoardFont::sans);
    const double kanji = BoardText::measuredWidth(QStringLiteral("漢字仮名"), 15, QFont::Normal, BoardFont::sans);
    EXPECT_GT(latin, 10);
    // Japanese characters are a full em wide.
    EXPECT_NEAR(kanji, 60, 1);
    EXPECT_GT(kanji, latin);
    EXPECT_GT(BoardText::measuredWidth(QStringLiteral("abcd"), 30, QFont::Normal, BoardFont::sans), latin);

    // Text on several lines: whole lines, growing as the width shrinks.
    const QString text = QStringLiteral("The quick brown fox は素早く跳ねる、そして lazy dog を飛び越える。");
    const double wide = BoardText::measuredHeight(text, 15, QFont::Normal, 2000, BoardFont::sans);
    const double narrow = BoardText::measuredHeight(text, 15, QFont::Normal, 120, BoardFont::sans);
    EXPECT_EQ(wide, line);
    EXPECT_GT(narrow, 2 * line);
    // Both values are whole numbers, so the remainder is exact and no tolerance is needed.
    EXPECT_EQ(std::fmod(narrow, line), 0);
    // The empty line between the two breaks takes a full line.
    EXPECT_EQ(BoardText::measuredHeight(QStringLiteral("a\n\nb"), 15, QFont::Normal, 2000, BoardFont::sans), 3 * line);

    for (BoardFont family : allBoardFonts()) {
        // The two Japanese characters alone take about 2 * 15, so the limit is passed only if the
        // Latin part is measured too.
        EXPECT_GT(BoardText::measuredWidth(QStringLiteral("文字 text"), 15, QFont::Normal, family), 30)
            << toString(family).toStdString();
    }
}

TEST_F(QtMeasuringTest, StyledFontsAndSpacing)
{
    const auto plain = BoardText::styled(propsOf(R"({"style": {"size": 20}})"), Material::text);
    const auto spaced = BoardText::styled(propsOf(R"({"style": {"size": 20, "letterSpacing": 3}})"), Material::text);
    ASSERT_TRUE(plain && spaced);
    const QString text = QStringLiteral("letters");
    // Seven letters with 3 points each make 21. The tolerance is there because both widths are
    // rounded up separately.
    EXPECT_NEAR(BoardText::measuredWidth(text, *spaced) - BoardText::measuredWidth(text, *plain), 3 * text.size(), 2);
    EXPECT_EQ(BoardText::measuredHeight(QString(), *plain, 300), plain->lineHeight);
}

TEST_F(QtMeasuringTest, MeasuresFromSeveralThreads)
{
    QStringList texts;
    for (int i = 0; i < 200; ++i)
        texts.append(QStringLiteral("行 %1 of text を測る").arg(i));
    // The reference values come from this thread alone, before any other is started.
    QList<double> expected;
    for (const QString& text : texts)
        expected.append(BoardText::measuredHeight(text, 13, QFont::Normal, 90, BoardFont::serif));
    // Without this the threads would only read finished entries; now they compute and store the
    // same keys at the same time.
    BoardText::clearCaches();

    std::vector<std::thread> threads;
    // Sized before the first thread starts, so each thread appends to a list of its own and the
    // vector never moves them.
    std::vector<QList<double>> results(4);
    for (size_t t = 0; t < results.size(); ++t) {
        // The index is copied because the loop goes on changing it. The lists are taken by
        // reference, which holds because all threads are joined before the test ends.
        threads.emplace_back([&, t] {
            for (const QString& text : texts)
                results[t].append(BoardText::measuredHeight(text, 13, QFont::Normal, 90, BoardFont::serif));
        });
    }
    // Joining first makes the results complete and visible to this thread before they are
    // compared.
    for (std::thread& thread : threads)
        thread.join();
    for (const QList<double>& result : results)
        EXPECT_EQ(result, expected);
}

} // namespace

} // namespace board_text_tests

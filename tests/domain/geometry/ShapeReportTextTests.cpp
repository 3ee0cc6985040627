// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/geometry/ShapeReport.h"

#include "domain/board/BoardNode.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace shape_report_text_tests {

using namespace wexly;

namespace {

// Checks the wording of a report and the short names and label sizes it relies on. The text tests
// fill in a ShapeReport by hand, so no board or text measuring is involved and each printed number
// can be traced to the field it was set in. The name tests use this helper to build a node with a
// kind and a single property, which shows what a name falls back to when the property it wants is
// absent.
BoardNode node(NodeKind kind, const QString& key, const QString& value)
{
    BoardNode n;
    n.kind = kind;
    n.props.insert(key, JSONValue(value));
    return n;
}

} // namespace

TEST(ShapeReportText, EmptyReportHasTheHeadingAndTheCountLine)
{
    EXPECT_EQ(ShapeReport().text(), QStringLiteral("形:\n- 重なり 0、はみ出し 0、名前の重なり 0、ラベルが置けない線 0、横切る線 0"));
}

TEST(ShapeReportText, OuterLinesCountsAndWarnings)
{
    // The numbers after the size are frames, nesting levels, cards, notes and others. The first
    // two are printed even at 0, the last three only above it. Sizes lose their fraction, 120.9 to
    // 120, and the ratio is height over width: 400 / 800 gives 1:0.5. A width of 0 prints 1:0.0.
    // The closing flag leaves no trace in the text.
    ShapeReport r;
    r.outers.append({QStringLiteral("計画"), {800, 400}, 2, 1, 0, 6, 0, false});
    r.outers.append({QStringLiteral("空"), {0, 120.9}, 0, 0, 0, 0, 0, true});
    r.outers.append({QStringLiteral("箱"), {99.99, 33.3}, 1, 1, 3, 0, 2, false});
    r.overlaps = 1;
    EXPECT_EQ(r.text(), QStringLiteral("形:\n"
                                       "- 「計画」幅 800 × 高さ 400（縦横比 1:0.5）、フレーム 2（入れ子 1 段）、付箋 6\n"
                                       "- 「空」幅 0 × 高さ 120（縦横比 1:0.0）、フレーム 0（入れ子 0 段）\n"
                                       "- 「箱」幅 99 × 高さ 33（縦横比 1:0.3）、フレーム 1（入れ子 1 段）、カード 3、その他 2\n"
                                       "- 重なり 1、はみ出し 0、名前の重なり 0、ラベルが置けない線 0、横切る線 0"));

    // Each counter gets its own value, so two swapped in the text would show. The lines for loose
    // items and cramped notes or texts appear only above 0, as the report before this one has none
    // of them. The note total has no line here either.
    ShapeReport c;
    c.looseTopLevel = 2;
    c.crampedNotes = 3;
    c.crampedTexts = 4;
    c.outOfBounds = 5;
    c.labelClashes = 6;
    c.crampedEdgeLabels = 7;
    c.crossingEdges = 8;
    c.longLines = 9;      // reaches the text only through warnings
    c.notes = 10;
    c.warnings = {QStringLiteral("一"), QStringLiteral("二")};
    EXPECT_EQ(c.text(), QStringLiteral("形:\n"
                                       "- フレームの外に置いた要素 2\n"
                                       "- 本文が入り切らない付箋 3\n"
                                       "- 枠に収まらない文字 4\n"
                                       "- 重なり 0、はみ出し 5、名前の重なり 6、ラベルが置けない線 7、横切る線 8\n"
                                       "注意:\n"
                                       "- 一\n"
                                       "- 二"));
}

TEST(ShapeReportText, TitlesWithPlaceholderLikeTextAreKept)
{
    ShapeReport r;
    // With chained QString::arg calls, a title put in early would have its own %1 replaced by a
    // later value.
    r.outers.append({QStringLiteral("%1 と %2"), {10, 10}, 0, 0, 0, 0, 0, false});
    EXPECT_TRUE(r.text().contains(QStringLiteral("「%1 と %2」")));
}

TEST(ShapeReportName, FirstLineCutAtTwentyCharacters)
{
    struct Case {
        NodeKind kind;
        const char* key;
        QString value;
        QString name;
    };
    const QString twenty = QStringLiteral("あいうえおかきくけこさしすせそたちつてと");
    // Leading line breaks are skipped but leading spaces stay, and U+2028, U+0085, vertical tab
    // and form feed break lines too. Exactly twenty characters stay whole; the twenty-first is
    // replaced by an ellipsis. Frames are named by title alone and notes by text alone, each with
    // a fallback.
    const QList<Case> cases = {
        {NodeKind::note, "text", QStringLiteral("\n\r\n  first\u2028second"), QStringLiteral("  first")},
        {NodeKind::note, "text", QStringLiteral("\u0085\u000B\u000Cline"), QStringLiteral("line")},
        {NodeKind::note, "text", twenty, twenty},
        {NodeKind::note, "text", twenty + u'x', twenty + QStringLiteral("…")},
        // A family emoji is one character however many code units it takes.
        {NodeKind::note, "text", QStringLiteral("👨‍👩‍👧").repeated(21),
         QStringLiteral("👨‍👩‍👧").repeated(20) + QStringLiteral("…")},
        {NodeKind::frame, "title", QStringLiteral("計画\n詳細"), QStringLiteral("計画")},
        {NodeKind::frame, "text", QStringLiteral("本文は使わない"), QStringLiteral("名前のないフレーム")},
        {NodeKind::fileCard, "text", QStringLiteral("\n\n"), QStringLiteral("fileCard")},
        {NodeKind::note, "title", QStringLiteral("題"), QStringLiteral("note")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShapeReport::name(node(c.kind, QString::fromLatin1(c.key), c.value)), c.name) << c.value.toStdString();
}

TEST(ShapeReportName, EdgeLabelSizeCountsCharacters)
{
    // The width is 16 plus 7 for each narrow character or 13 for each wide one: ab gives 16 + 14 =
    // 30, はい gives 16 + 26 = 42.
    EXPECT_EQ(ShapeReport::edgeLabelSize(QString()), (Size{16, 22}));
    EXPECT_EQ(ShapeReport::edgeLabelSize(QStringLiteral("ab")), (Size{30, 22}));
    EXPECT_EQ(ShapeReport::edgeLabelSize(QStringLiteral("はい")), (Size{42, 22}));
    // The CR LF pair counts as one narrow character, 16 + 3 × 7 = 37, and the height stays that of
    // one line.
    EXPECT_EQ(ShapeReport::edgeLabelSize(QStringLiteral("a\r\nb")), (Size{37, 22}));
    // An e with a combining accent is one character, but of the wide kind: 16 + 13 + 13 = 42.
    EXPECT_EQ(ShapeReport::edgeLabelSize(QStringLiteral("😀e\u0301")), (Size{42, 22}));
}

} // namespace shape_report_text_tests

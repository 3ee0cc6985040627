// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardMode.h"

#include "domain/board/BoardNode.h"
#include "domain/core/EnumNames.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Holds the vocabulary of the diagram modes and turns frame props or a drawn rectangle into a
// mode, a direction and item counts. The tables run in the order of the enum cases, since a case's
// number is its index. For an existing frame, mode() decides first and modeDirection() builds on
// it. For a new one, ModeSkeleton::fitting() derives direction and counts from the rectangle, and
// its summary() words them for display. Nothing is kept between calls except the list of band
// modes, which is built once.
const char* const modeNames[] = {"flowchart", "swimlane", "tree", "timeline", "er"};
const char* const directionNames[] = {"right", "down"};
const char* const modeLabels[] = {"フローチャート", "スイムレーン", "ツリー", "タイムライン", "ER 図"};
const char* const modeSymbols[] = {"flowchart", "rectangle.split.3x3",
                                   "point.3.filled.connected.trianglepath.dotted", "calendar.day.timeline.left",
                                   "cylinder.split.1x2"};

const char* const summaries[] = {
    "処理と判断を線でつなぐ。＋か Tab で次を足すと、流れに沿って並ぶ",
    "担当（レーン）× 工程の升にカードを置く。升を移すと分類が変わる",
    "親と子の階層。＋か Tab で子、右の＋で兄弟",
    "時点ごとに出来事を並べる。時点の＋で足す",
    "テーブルと列、列から列への関係。行を二度押しで書き、↩ で列を足す",
};
const char* const grammars[] = {
    "flowchart（フローチャート）：フレームで囲わない。図形（shape：処理は rounded、判断は diamond、始まり・終わりは ellipse）を置き、connect_nodes の flow の線でつなぐ。判断から出る線には label（はい／いいえ など）。arrange_nodes の flow で流れに沿って一度並べられる（左から右）。循環してよい",
    "swimlane（スイムレーン）：フレームの lanes（行＝担当・観点）と steps（列＝工程）を「|」区切りで決める。升の位置と大きさは read_board の cells。中の物は x・y で升の中に置くか、座標なしで lane と step を書くとその升の中の物の下に入る。物の位置が lane・step を決める（動かすと変わる）。升からはみ出すと、その行・列が広がる。direction：right（既定。工程が左から右、レーンが行）か down（工程が上から下、レーンが列）。項目どうしを flow の線でつないでもよい。ブループリント・ストーリーマップ・カンバン",
    "tree（ツリー）：フレームで囲わない。根と子を置き、connect_nodes の hierarchy の線で親から子へつなぐ。arrange_nodes の tree で親子に沿って一度並べられる（根が上）。親は一つ、循環しない",
    "timeline（タイムライン）：フレームの points（時点の名前と順。「|」区切り）を決める。時点ごとの列の位置と大きさは read_board の cells。中の物は x・y で列の中に置くか、座標なしで when を書くとその列の中の物の下に入る。物の位置が when を決める（動かすと変わる）。points に無い when は後ろに列が足される。列からはみ出すと、その列が広がる。direction：right（既定。時点が左から右）か down（時点が上から下）",
    "er（ER 図）：フレームで囲わない。テーブルは create_nodes の kind: entity（title がテーブル名、columns が列。列は {name, type, key: pk|fk, null} か「名前 型 pk」の一行）。関係は connect_nodes で外部キーを持つテーブルから指す先へ：from_column（外部キーの列）・to_column（指す先の列。ふつう主キー）・from_end と to_end（one・zero_or_one・many・zero_or_many。一対多なら from_end: zero_or_many か many、to_end: one）。線の形は直角に決まる。並べるのは arrange_nodes の flow（指す先が右）。スキーマのファイル（SQL・Prisma・ORM のモデル・マイグレーション）から起こすときは、全部の列を写さず、鍵と意味のある列だけにする",
};

// Turns a mode into a table index, with 0 for a value outside the enum. The 5 is the length of the
// text tables: a sixth mode would get the flowchart's texts until it is raised.
size_t at(BoardMode mode) { return size_t(mode) < 5 ? size_t(mode) : 0; }

// Floor, as an integer, limited to lo...hi.
int clamped(double value, int lo, int hi)
{
    const double f = std::floor(value);
    // Written as a negation so that NaN, which fails each comparison, also ends at `lo`. Both
    // bounds are tested before the cast, because converting a double that an int can't hold is
    // undefined. With 2...8, 4.9 gives 4 and 11 gives 8.
    if (!(f >= lo))
        return lo;
    if (f > hi)
        return hi;
    return int(f);
}

} // namespace

QString toString(BoardMode mode) { return enumName(mode, modeNames); }
bool fromString(QStringView text, BoardMode& out) { return enumFromName(text, out, modeNames); }
QString toString(ModeDirection direction) { return enumName(direction, directionNames); }
bool fromString(QStringView text, ModeDirection& out) { return enumFromName(text, out, directionNames); }

template <>
QList<BoardMode> allCases<BoardMode>()
{
    return enumCases<BoardMode>(modeNames);
}
template <>
QList<ModeDirection> allCases<ModeDirection>()
{
    return enumCases<ModeDirection>(directionNames);
}

QString label(BoardMode mode) { return localizedText(modeLabels[at(mode)]); }
QString summary(BoardMode mode) { return localizedText(summaries[at(mode)]); }
QString grammar(BoardMode mode) { return QString::fromUtf8(grammars[at(mode)]); }
QString symbol(BoardMode mode) { return QString::fromLatin1(modeSymbols[at(mode)]); }

FrameLayout layout(BoardMode mode)
{
    switch (mode) {
    case BoardMode::swimlane: return FrameLayout::lanes;
    case BoardMode::tree: return FrameLayout::tree;
    case BoardMode::timeline: return FrameLayout::timeline;
    case BoardMode::flowchart:
    case BoardMode::er: break;
    }
    // Flowchart and ER share the graph layout, so a layout alone can't tell them apart.
    return FrameLayout::graph;
}

bool isFrameMode(BoardMode mode) { return mode == BoardMode::swimlane || mode == BoardMode::timeline; }

ModeDirection defaultDirection(BoardMode mode)
{
    return mode == BoardMode::tree ? ModeDirection::down : ModeDirection::right;
}

QList<BoardMode> frameModes()
{
    // Built on the first call and shared by later ones; a new band mode only has to be added to
    // isFrameMode().
    static const QList<BoardMode> modes = [] {
        QList<BoardMode> list;
        for (BoardMode m : allCases<BoardMode>())
            if (isFrameMode(m))
                list.append(m);
        return list;
    }();
    return modes;
}

std::optional<BoardMode> boardMode(FrameLayout layout)
{
    switch (layout) {
    case FrameLayout::tree: return BoardMode::tree;
    case FrameLayout::timeline: return BoardMode::timeline;
    case FrameLayout::lanes: return BoardMode::swimlane;
    case FrameLayout::graph: return BoardMode::flowchart;
    // The layouts that end here are exactly those isArrangement() accepts. The two switches must
    // name the same four layouts, or a layout would count as both a mode and a plain arrangement,
    // or as neither.
    default: return std::nullopt;
    }
}

QString label(ModeDirection direction)
{
    return direction == ModeDirection::down ? QStringLiteral("縦") : QStringLiteral("横");
}

QString symbol(ModeDirection direction)
{
    return direction == ModeDirection::down ? QStringLiteral("arrow.down") : QStringLiteral("arrow.right");
}

EdgeSide forward(ModeDirection direction)
{
    // forward() and across() give opposite answers for the same direction: right adds the next
    // item on the right and a sibling at the bottom, down swaps the two.
    return direction == ModeDirection::down ? EdgeSide::bottom : EdgeSide::right;
}

EdgeSide across(ModeDirection direction)
{
    return direction == ModeDirection::down ? EdgeSide::right : EdgeSide::bottom;
}

bool isArrangement(FrameLayout layout)
{
    switch (layout) {
    case FrameLayout::tree:
    case FrameLayout::timeline:
    case FrameLayout::lanes:
    case FrameLayout::graph: return false;
    default: return true;
    }
}

QList<FrameLayout> frameLayoutArrangements()
{
    QList<FrameLayout> list;
    for (FrameLayout l : allCases<FrameLayout>())
        if (isArrangement(l))
            list.append(l);
    return list;
}

std::optional<BoardMode> mode(const BoardNode& node)
{
    // Asked of every frame laid out: the props are read in place, not copied out.
    const JSONObject& props = node.props;
    if (node.kind != NodeKind::frame || props.findString(u"preset") || props.findString(u"role"))
        return std::nullopt;
    // A "mode" string settles the matter alone. An unknown name gives no mode even when "layout"
    // would imply one, so the layout is consulted only without such a string.
    if (const QString* named = props.findString(u"mode")) {
        BoardMode m;
        return fromString(*named, m) ? std::optional(m) : std::nullopt;
    }
    FrameLayout l;
    const QString* layout = props.findString(u"layout");
    if (!layout || !fromString(*layout, l))
        return std::nullopt;
    // Frames that carry only a layout still get a mode: "tree" reads as a tree, while a plain
    // arrangement such as "free" gives none.
    return boardMode(l);
}

std::optional<ModeDirection> modeDirection(const BoardNode& node)
{
    // The mode comes first, so a "direction" on a frame without a mode has no effect.
    const auto m = mode(node);
    if (!m)
        return std::nullopt;
    ModeDirection d;
    const auto text = node.stringProp(u"direction");
    if (text && fromString(*text, d))
        return d;
    return defaultDirection(*m);
}

ModeSkeleton ModeSkeleton::fitting(BoardMode mode, Size size)
{
    const double w = size.width, h = size.height;
    // A square is not tall and is treated like a wide rectangle.
    const bool tall = h > w;
    ModeSkeleton s;
    s.mode = mode;
    switch (mode) {
    case BoardMode::flowchart:
        s.direction = tall ? ModeDirection::down : ModeDirection::right;
        // The longer side sets the count: 1000 × 600 gives 1000 / 240 = 4.17, so 4 items running
        // right. Even a tiny rectangle gets 2, which keeps the count - 1 in summary() at 1 or
        // more.
        s.count = clamped((tall ? h : w) / 240, 2, 8);
        break;
    case BoardMode::swimlane: {
        s.direction = tall ? ModeDirection::down : ModeDirection::right;
        // Steps run along the longer side and lanes stack across it. 900 × 500 gives (900 - 120) /
        // 180 = 4.33, so 4 steps, and (500 - 30) / 120 = 3.92, so 3 lanes. 500 × 900 gives the
        // same counts with the direction down.
        const double along = tall ? h : w, acrossLength = tall ? w : h;
        s.count = clamped((along - 120) / 180, 1, 8);
        s.lanes = clamped((acrossLength - 30) / 120, 1, 6);
        break;
    }
    case BoardMode::tree:
        // A wide rectangle grows a tree downwards, a tall one to the right.
        s.direction = tall ? ModeDirection::right : ModeDirection::down;
        // Children spread over the longer side, across the direction of growth. A width of 1000
        // gives 1000 / 200 - 1 = 4 children; one of 300 gives 0.5, so 0, and only the root is
        // left.
        s.count = clamped((tall ? h : w) / 200 - 1, 0, 5);
        break;
    case BoardMode::timeline:
        s.direction = tall ? ModeDirection::down : ModeDirection::right;
        s.count = clamped((tall ? h : w) / 180, 2, 10);
        break;
    case BoardMode::er:
        s.direction = ModeDirection::right;
        // The size plays no part here, and summary() has the 2 written into its text, so the two
        // must change together.
        s.count = 2;
        break;
    }
    return s;
}

QString ModeSkeleton::summary() const
{
    const QString dir = label(direction);
    switch (mode) {
    case BoardMode::flowchart:
        // The start is included in `count` but is not a process step, so 4 items are announced as
        // 3.
        return QStringLiteral("フローチャート（") + dir + QStringLiteral("）：処理 ") + QString::number(count - 1);
    case BoardMode::swimlane:
        return QStringLiteral("スイムレーン（") + dir + QStringLiteral("）：工程 ") + QString::number(count) +
               QStringLiteral(" × レーン ") + QString::number(lanes);
    case BoardMode::tree:
        return QStringLiteral("ツリー（") + dir + QStringLiteral("）：子 ") + QString::number(count);
    case BoardMode::timeline:
        return QStringLiteral("タイムライン（") + dir + QStringLiteral("）：時点 ") + QString::number(count);
    case BoardMode::er: break;
    }
    return QStringLiteral("ER 図：テーブル 2");
}

} // namespace wexly

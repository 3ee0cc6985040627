// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/tools/BoardTools.h"

#include "domain/board/BoardMode.h"
#include "domain/board/EdgeStyle.h"
#include "domain/board/NodeKind.h"
#include "domain/core/EdgeSide.h"
#include "domain/entity/Cardinality.h"
#include "domain/presets/ComponentRegistry.h"
#include "domain/tools/BoardArrangement.h"
#include "services/tools/CommentTools.h"
#include "services/tools/ToolSchema.h"

namespace wexly::BoardTools {

using ToolSchema::array;
using ToolSchema::object;
using ToolSchema::property;

namespace {

// JSON Schema type names, passed to property(). Positions and sizes use number, so fractions are
// allowed; indexes and row or column numbers use integer. They are namespace-scope objects, so
// code that runs during another source file's static initialisation should not rely on them yet.
const QString string = QStringLiteral("string");
const QString number_ = QStringLiteral("number");
const QString integer = QStringLiteral("integer");
const QString boolean = QStringLiteral("boolean");

// Lists the spellings a schema accepts for an enum. Names come from toString and order from
// allCases, so a case added there reaches the schemas that use this helper without an edit here.
template <typename E>
QStringList names()
{
    QStringList out;
    for (E value : allCases<E>())
        out.append(toString(value));
    return out;
}


// Builds the full tree on each call. Go through edgeItemSchema(), which keeps one copy for both
// tools that accept edges.
JSONValue makeEdgeItemSchema()
{
    // Each entry pairs a kind's name with its edgeMeaning text, and the entries are joined into
    // one description. The accepted values come separately from names<EdgeKind>(), which walks the
    // same cases, so a kind cannot be offered without being explained, or the reverse.
    QStringList kinds;
    for (EdgeKind kind : allCases<EdgeKind>())
        kinds.append(toString(kind) + QStringLiteral(": ") + edgeMeaning(kind));
    QStringList sides;
    for (EdgeSide side : allEdgeSides)
        sides.append(toString(side));
    // Both lists are filled in one loop and stay in step. ends is the value list for from_end and
    // to_end, while the joined meanings appear only in the from_end text; dropping them there
    // would leave to_end unexplained as well.
    QStringList ends;
    QStringList endMeanings;
    for (Cardinality end : allCardinalities) {
        ends.append(toString(end));
        endMeanings.append(toString(end) + QStringLiteral("=") + meaning(end));
    }
    // The closing list names the required members: only from and to. A line can therefore be drawn
    // with two ends and nothing else, and the defaults for shape, dash and arrow are told to the
    // model in the descriptions.
    return object(
        {
            {QStringLiteral("from"), property(string)},
            {QStringLiteral("to"), property(string)},
            {QStringLiteral("kind"), property(string, kinds.join(QStringLiteral("。")), names<EdgeKind>())},
            {QStringLiteral("label"), property(string)},
            {QStringLiteral("route"),
             property(string,
                      QStringLiteral("線の形（任意）。curve: 曲線（既定）。orthogonal: "
                                     "直角（流れ図・構成図。同じ辺から出る線は束なる）。straight: 直線。graph / tree "
                                     "の中の流れは orthogonal が読みやすい"),
                      names<EdgeRouteStyle>())},
            {QStringLiteral("from_side"), property(string, QStringLiteral("出る辺（任意。既定は位置関係から）"), sides)},
            {QStringLiteral("to_side"), property(string, QStringLiteral("入る辺（任意）"), sides)},
            {QStringLiteral("from_column"), property(string, QStringLiteral("ER（entity どうし）：出る列の名前（外部キー）"))},
            {QStringLiteral("to_column"),
             property(string, QStringLiteral("ER：着く列の名前（ふつう主キー。省くと相手の主キー）"))},
            {QStringLiteral("from_end"),
             property(string,
                      QStringLiteral("ER：出る側の端の多重度。") + endMeanings.join(QStringLiteral("、")) +
                          QStringLiteral("。一対多の多の側は zero_or_many か many"),
                      ends)},
            {QStringLiteral("to_end"),
             property(string, QStringLiteral("ER：着く側の端の多重度（ふつう one。外部キーが空を許すなら zero_or_one）"),
                      ends)},
            {QStringLiteral("color"),
             property(string, QStringLiteral("線の色（任意。#RRGGBB・rgba()・テーマの色 var(--ink)・var(--accent) "
                                             "など。\"default\" で既定に戻す）。既定は、ボードでは灰、スライドの上では資料の文字の色"))},
            {QStringLiteral("width"), property(number_, QStringLiteral("線の太さ（任意。0.5〜12。既定 1.5）"))},
            {QStringLiteral("dash"),
             property(string,
                      QStringLiteral("線の描き方（任意。solid 実線・dashed 破線・dotted "
                                     "点線）。既定は種類から（reference は破線、ほかは実線）。種類（意味）とは別に選べる"),
                      names<EdgeDash>())},
            {QStringLiteral("arrow"),
             property(string,
                      QStringLiteral("矢印（任意。none・end 終点・start 始点・both 両端）。既定は種類から（flow・"
                                     "dependency は終点、ほかはなし）。種類（意味）とは別に選べる"),
                      names<EdgeArrow>())},
        },
        {QStringLiteral("from"), QStringLiteral("to")});
}

// Descriptions arrive as QString because they hold Japanese text, while the name is read as
// Latin-1, one character per byte, so it should stay plain ASCII. permissionAsk compares names
// such as delete_nodes literally: renaming a tool here without changing it there makes its consent
// check fall through to no card.
ToolDefinition tool(const char* name, const QString& description, const JSONValue& schema)
{
    return {QString::fromLatin1(name), description, schema};
}

// The value lists and the props text are generated from the node kinds and the component registry;
// the rest of the wording is fixed and has to be kept up by hand.
ToolDefinition createNodes()
{
    QStringList kinds;
    // box is withheld here and in componentSummary(). The two filters must agree, or the tool
    // would offer a kind whose props are never described, or describe one it does not accept.
    for (NodeKind kind : allCases<NodeKind>())
        if (kind != NodeKind::box)
            kinds.append(toString(kind));
    // Only kind and props are required. Rules that join members, such as passing x together with
    // y, are told in the descriptions and not expressed in the schema. key gives an item a name
    // inside the call, since its real id does not exist until the node has been made.
    const JSONValue item = object(
        {
            {QStringLiteral("kind"), property(string, {}, kinds)},
            {QStringLiteral("props"), property(QStringLiteral("object"), QStringLiteral("kind ごとの属性"))},
            {QStringLiteral("x"),
             property(number_, QStringLiteral("左端（ボードの座標。スライドの中ではスライドの左上から）。y と組で渡す"))},
            {QStringLiteral("y"), property(number_, QStringLiteral("上端（ボードの座標）。フレームの名前は上端の外（28 上）に出る"))},
            {QStringLiteral("w"),
             property(number_, QStringLiteral("幅（任意）。文字に渡すと固定幅で折り返す（渡さなければ一行の自動幅。60 字を超える文は "
                                              "360 で折り返す）。表に渡すと列の幅を同じ比で合わせる"))},
            {QStringLiteral("h"),
             property(number_, QStringLiteral("高さ（任意）。フレーム・付箋・図形などに。付箋と図形は文字が入り切らなければ伸びる。文字は、文字より高い "
                                              "h で固定サイズ（幅も高さも決まり、縦の位置は props の valign）。文字より低い h "
                                              "は効かない。表・問い・ボタンは中身で決まる"))},
            {QStringLiteral("parent"), property(string, QStringLiteral("入れるフレームの id か、同じ呼び出しの key（任意）"))},
            {QStringLiteral("index"),
             property(integer, QStringLiteral("資料・モードのフレームの中で何番目に入れるか（0 始まり。省略は末尾）"))},
            {QStringLiteral("key"), property(string, QStringLiteral("同じ呼び出し内で参照するための名前"))},
        },
        {QStringLiteral("kind"), QStringLiteral("props")});
    // props is declared as a bare object, so this text is where the model learns which attributes
    // each kind takes. Taking the list from componentSummary() keeps it in step with the registry.
    // The sentence before it ends with a colon and the one after starts with a full stop, so the
    // summary must remain a plain inline list.
    const QString description =
        QStringLiteral("要素をまとめて置く。x・y は左上の位置（ボードの座標。read_board と同じ）、w・h は大きさ。parent "
                       "は入れるフレーム（id か同じ呼び出しの key）。フレームの中でもボードの座標。中身がフレームからはみ出すと、フレームが広がる。"
                       "発表用の資料（スライド）もこれで作る：frame に deck: true で資料、その中に slide（大きさ：16:9 "
                       "など）のフレームを発表の順に置き、中身はスライドの中に部品で組み、notes にカンペ（書き方は slide_guide）。kind "
                       "ごとの props: ") +
        componentSummary() +
        QStringLiteral("。key を付けると同じ呼び出し内で parent や ref、edges の from・to から参照できる（edges "
                       "で線も同じ呼び出しで引ける）。スライドの中の物の x・y "
                       "はスライドの左上から。戻り値の created に、作った物の id と実際の x・y・w・h（文字・付箋・表は中身で決まった高さ）。shape "
                       "に重なり・はみ出し。");
    // edges reuses the item schema of connect_nodes, and its from and to may also hold a key from
    // items. That is what lets one call place a frame, its contents and the lines between them.
    // Only items is required, so plan, edges and base_version can be left out.
    return tool("create_nodes", description,
                object({
                           {QStringLiteral("items"), array(item)},
                           {QStringLiteral("summary"), property(string, QStringLiteral("この一括操作の短い説明（履歴に出る）"))},
                           {QStringLiteral("base_version"),
                            property(number_, QStringLiteral("read_board で見た版。人が触っていたら拒否される"))},
                           {QStringLiteral("plan"),
                            property(boolean, QStringLiteral("true なら置かずに、置いたらどうなるかの形（大きさ・縦横比・重なり・注意）だけ返す。"
                                                             "大きく置く前に試す"))},
                           {QStringLiteral("edges"),
                            array(edgeItemSchema(),
                                  QStringLiteral("同じ呼び出しで引く線（任意。connect_nodes と同じ書き方で、from・to "
                                                 "に同じ呼び出しの key か id）。資料・スライド・中身・線を一回で置ける"))},
                       },
                       {QStringLiteral("items")}));
}

// Works on nodes that already exist, so items are addressed by id and the schema lists no kind or
// key.
ToolDefinition updateNodes()
{
    // Built by hand because the type is a pair, string or null, where property() is given a single
    // type name in this file. Null has to be a legal value: it is how a node is moved out of its
    // frame, which is different from leaving parent out.
    JSONObject parent{{QStringLiteral("type"), JSONValue(JSONArray{JSONValue("string"), JSONValue("null")})},
                      {QStringLiteral("description"), JSONValue(QStringLiteral("入れるフレームの id。null でフレームの外へ"))}};
    // Only id is required, so an item carries just the members that should change. The text for h
    // records a rule worth keeping: for text nodes, a height above that of the text fixes the
    // size, and a height at or below it returns to automatic height.
    const JSONValue item = object(
        {
            {QStringLiteral("id"), property(string)},
            {QStringLiteral("props"), property(QStringLiteral("object"))},
            {QStringLiteral("x"),
             property(number_, QStringLiteral("左端を動かす（ボードの座標。スライドの中ではスライドの左上から。parent "
                                              "で入れる先を変えるなら、その先の座標）"))},
            {QStringLiteral("y"), property(number_, QStringLiteral("上端を動かす（ボードの座標）"))},
            {QStringLiteral("w"), property(number_, QStringLiteral("幅を変える（文字は固定幅に、部品は中の文字をその幅で折り返す）"))},
            {QStringLiteral("h"),
             property(number_, QStringLiteral("高さを変える。文字は、文字より高くすると固定サイズ、文字の高さ以下で高さの自動調整に戻る。付箋・図形は文字が入り切らなければ伸びる。"
                                              "表は行の高さに。問い・ボタンは中身で決まるので効かない"))},
            {QStringLiteral("fit"), property(boolean, QStringLiteral("フレームを中身に合わせる（一回きり）"))},
            {QStringLiteral("parent"), JSONValue(parent)},
            {QStringLiteral("index"), property(integer, QStringLiteral("資料・モードのフレームの中で何番目に動かすか（0 始まり）"))},
        },
        {QStringLiteral("id")});
    // summary and base_version have no description here; their meaning is spelled out in
    // create_nodes. Keep the names identical across the tools so that explanation still applies.
    return tool("update_nodes",
                QStringLiteral("要素の属性・位置・大きさ・所属を変える。x・y で動かす（フレームの中の物も一緒に動く）、w・h "
                               "で大きさを変える。parent に null を入れるとフレームの外へ出す。fit: true "
                               "でフレームを中身の大きさに合わせる。結果の updated に実際の x・y・w・h、shape に重なり・はみ出し。"),
                object({{QStringLiteral("items"), array(item)},
                        {QStringLiteral("summary"), property(string)},
                        {QStringLiteral("base_version"), property(number_)}},
                       {QStringLiteral("items")}));
}

// The stated default, that a frame goes together with its contents, matches the consent check for
// this tool, which gathers the contents unless keep_contents is true. Changing the default in one
// place means changing it in the other, or the card would name the wrong nodes.
ToolDefinition deleteNodes()
{
    return tool("delete_nodes",
                QStringLiteral("要素を消す。つながる線も消える。フレームは中身ごと消える（人の画面の削除と同じ）。中身を残して枠だけ外すなら "
                               "keep_contents: true（子は一つ外のフレームへ出る）。人が置いたものは頼まれない限り消さない。"),
                object({{QStringLiteral("ids"), array(property(string))},
                        {QStringLiteral("keep_contents"),
                         property(boolean, QStringLiteral("true ならフレームの枠だけを消し、中身は残す（既定 false＝中身ごと消す）"))},
                        {QStringLiteral("base_version"), property(number_)}},
                       {QStringLiteral("ids")}));
}

// The text presents from, to and kind together as the identity of a line: sending the same three
// again restyles the existing line instead of adding a second one. Someone changing the edge
// members should check the list of rewritable ones in this text, as it is typed by hand.
ToolDefinition connectNodes()
{
    return tool("connect_nodes",
                QStringLiteral("要素同士を線でつなぐ。kind: relation / flow / dependency / reference。同じ from → to の同じ kind "
                               "の線が既にあれば、その線の label / route / from_side / to_side / color / width / dash / arrow "
                               "を書き換える。見た目（色・太さ・破線・矢印）は種類と別に値で選べる。"),
                object({{QStringLiteral("edges"), array(edgeItemSchema())}}, {QStringLiteral("edges")}));
}

ToolDefinition arrangeNodes()
{
    // The accepted values follow BoardArrangement, but the description below names the operations
    // by hand. A new arrangement is accepted by the schema at once and stays unexplained until the
    // text is extended.
    QStringList ops;
    for (const BoardArrangement& arrangement : BoardArrangement::allCases())
        ops.append(arrangement.rawValue());
    // The limits on ids, at least two with the same parent and at least three for equal spacing,
    // are given only in the text. gap concerns row, column and grid, so it is optional although
    // ids and op are required.
    return tool("arrange_nodes",
                QStringLiteral("物の位置を変えて、揃える・等間隔にする・並べる。ids は同じ親（同じフレームの中か、どちらも最上位）の 2 "
                               "つ以上。op: left / centerX / right / top / centerY / bottom（揃え）、horizontalSpacing / "
                               "verticalSpacing（等間隔。3 つ以上）、row / column / grid（並べる。gap "
                               "で間隔）。フレームを並べると中身もついて動く。"),
                object({{QStringLiteral("ids"), array(property(string))},
                        {QStringLiteral("op"), property(string, {}, ops)},
                        {QStringLiteral("gap"), property(number_, QStringLiteral("row / column / grid の間隔（既定 24）"))},
                        {QStringLiteral("summary"), property(string)}},
                       {QStringLiteral("ids"), QStringLiteral("op")}));
}

// x and y mean the centre of the placed pages here, not the top left corner as in create_nodes.
// Only path is required: without as, the page shape decides, so landscape pages become a deck and
// portrait pages become named frames in four columns. The trailing true is the same switch that
// editTable uses to leave its operation items open.
ToolDefinition importPDF()
{
    return tool("import_pdf",
                QStringLiteral("プロジェクトの PDF をボードに置く（一回で）。as: deck "
                               "は資料にする（各ページがそのままスライドの中身になり、横一列に並び、そのまま発表・PDF "
                               "に書き出せる。スライドの大きさはページの比に近い形）。pages はページを画像として名前付きのフレームに 4 "
                               "列で並べる（文書を見渡すとき）。auto（既定）はページの形で決める（横長なら deck、縦長なら "
                               "pages）。発表資料・ゼミや会議のスライドの PDF は deck。40 ページまで。置いた後にカンペ（notes）や html "
                               "を足せる。"),
                object({{QStringLiteral("path"), property(string, QStringLiteral("PDF のプロジェクトからの相対パス"))},
                        {QStringLiteral("as"),
                         property(string, {}, {QStringLiteral("auto"), QStringLiteral("deck"), QStringLiteral("pages")})},
                        {QStringLiteral("x"), property(number_, QStringLiteral("置く中心（ボードの座標。省略すると画面の真ん中）"))},
                        {QStringLiteral("y"), property(number_)}},
                       {QStringLiteral("path")}, true));
}

ToolDefinition editTable()
{
    // A grid given as a list of rows, each a list of cell strings: [["a","b"],["c","d"]] is two
    // rows by two columns. The write operation lays it out with row and column as the top left
    // cell.
    JSONValue values = array(array(property(string)));
    // The operation items stay open to members the schema does not list.
    const JSONValue op = object(
        {
            {QStringLiteral("op"),
             property(string, {},
                      {QStringLiteral("write"), QStringLiteral("rich"), QStringLiteral("insert_rows"),
                       QStringLiteral("insert_columns"), QStringLiteral("delete_rows"), QStringLiteral("delete_columns"),
                       QStringLiteral("move_row"), QStringLiteral("move_column"), QStringLiteral("fill"),
                       QStringLiteral("format"), QStringLiteral("clear_format"), QStringLiteral("merge"),
                       QStringLiteral("unmerge"), QStringLiteral("width"), QStringLiteral("height")})},
            {QStringLiteral("row"), property(integer)},
            {QStringLiteral("column"), property(integer)},
            {QStringLiteral("rows"), property(integer)},
            {QStringLiteral("columns"), property(integer)},
            {QStringLiteral("at"), property(integer)},
            {QStringLiteral("count"), property(integer)},
            {QStringLiteral("from"), property(integer)},
            {QStringLiteral("to"), property(integer)},
            {QStringLiteral("values"), values},
            {QStringLiteral("color"),
             property(string, QStringLiteral("fill：付箋と同じ 5 色。format：文字の色（default・gray・red・orange・yellow・green・blue・"
                                             "purple・pink か #RRGGBB）"))},
            {QStringLiteral("size"), property(number_)},
            {QStringLiteral("bold"), property(boolean)},
            {QStringLiteral("italic"), property(boolean)},
            {QStringLiteral("underline"), property(boolean)},
            {QStringLiteral("strike"), property(boolean)},
            {QStringLiteral("font"),
             property(string, {},
                      {QStringLiteral("sans"), QStringLiteral("serif"), QStringLiteral("rounded"), QStringLiteral("mono"),
                       QStringLiteral("hand")})},
            {QStringLiteral("highlight"), property(string)},
            {QStringLiteral("align"),
             property(string, {}, {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")})},
            {QStringLiteral("valign"),
             property(string, {}, {QStringLiteral("top"), QStringLiteral("middle"), QStringLiteral("bottom")})},
            {QStringLiteral("unset"), array(property(string))},
            {QStringLiteral("runs"), array(property(QStringLiteral("object")))},
            {QStringLiteral("w"), property(number_)},
            {QStringLiteral("h"), property(number_)},
        },
        {QStringLiteral("op")}, true);
    // Explains which members go with which op, which the flat item schema cannot show. Rows count
    // from 0 with the heading as row 0, so delete_rows with at 1 and count 2 removes the first two
    // rows under the heading. Leaving a member out can carry meaning: fill without color clears
    // the fill, height without h returns to the content height, and format leaves omitted settings
    // alone, with unset to remove one.
    return tool(
        "edit_table",
        QStringLiteral(
            "表を行・列・セルの単位で変える（人の表の操作と同じ単位）。id は表。ops を順に当てる。行・列の番号は 0 から数え、見出しの行も 0 "
            "番の行。op：write（row・column を左上に values "
            "の格子を書く。足りなければ行・列が増える）、insert_rows・insert_columns（at の位置に count 個）、delete_rows・delete_"
            "columns（at から count 個）、move_row・move_column（from を to の位置へ）、fill（row・column から rows×columns の範囲を "
            "color で塗る。color が無ければ塗りを外す）、format（範囲のセルの文字の見た目：font（sans ゴシック・serif 明朝・rounded "
            "丸ゴシック・mono 等幅・hand 手書き風）・size（点）・bold・italic・underline・strike・color（文字の色）・highlight（蛍光ペン）・"
            "align（left・center・right）・valign（top・middle・bottom）。渡した項目だけ変わり、unset "
            "に名前を渡した項目は外れる）、clear_format（範囲の見た目を外す。文字と塗りは残る）、rich（row・column のセルを runs で書く。runs "
            "は [{text, 同じ見た目の項目}]。セルの中の一部の文字だけ見た目を変えるとき）、merge（row・column から rows×columns "
            "を一つのセルに。隠れるセルの文字は残る）、unmerge（範囲に重なる結合を解く）、width（column の幅を w に）、height（row の高さを h "
            "に。h が無ければ中身の高さに戻す）。塗り・結合・幅・高さは行・列を動かすと一緒に動く。セルの文字は書いたとおりに表示される（Markdown "
            "は解釈しない）。結果の table に今の表（read_board と同じ形）。"),
        object({{QStringLiteral("id"), property(string, QStringLiteral("表の id"))},
                {QStringLiteral("ops"), array(op)},
                {QStringLiteral("summary"), property(string)}},
               {QStringLiteral("id"), QStringLiteral("ops")}));
}

ToolDefinition setLayout()
{
    // free is added by hand because it takes a mode off; the names after it come from
    // frameModes(). The consent check reads the chosen value as a mode first and as a layout
    // second, and raises no card for a name that is neither.
    QStringList layouts{QStringLiteral("free")};
    for (BoardMode mode : frameModes())
        layouts.append(toString(mode));
    // The lane, step and when attributes place the contents once, at the moment of the switch.
    // From then on position decides the attributes, so the text has to warn that the direction
    // reverses. target is also the member the consent check looks for first.
    return tool("set_layout",
                QStringLiteral("フレームをモード（swimlane / timeline）にする。free "
                               "でモードを外す。モードにすると、中の物の lane・step・when "
                               "の属性から一度だけ升・時点の列に並べる（以後は物の位置が属性を決める）。target "
                               "はフレームの id。固定のフレームは変えられない。"),
                object({{QStringLiteral("target"), property(string, QStringLiteral("フレームの id"))},
                        {QStringLiteral("layout"), property(string, {}, layouts)}},
                       {QStringLiteral("target"), QStringLiteral("layout")}));
}

} // namespace

// These texts go straight into the schema the model reads, so they state direction as well as
// meaning: for dependency, A needs B, and for hierarchy, from is the parent.
QString edgeMeaning(EdgeKind kind)
{
    // There is no default label, so compilers that check enum switches can point out a kind added
    // without a meaning.
    switch (kind) {
    case EdgeKind::relation: return QStringLiteral("関係がある（方向なし。細い線）");
    case EdgeKind::flow: return QStringLiteral("次へ（順序。矢印）");
    case EdgeKind::dependency: return QStringLiteral("依存する（A は B が要る。矢印）");
    case EdgeKind::reference: return QStringLiteral("参照する（根拠・出典。破線）");
    case EdgeKind::hierarchy: return QStringLiteral("親子（from が親。直角の線。tree の中では置き方 under で自動）");
    }
    // Reached only by a value outside the cases above. Its entry in the edge schema would then
    // show a name with nothing after the colon.
    return {};
}

// The schema is built on the first call and kept until the program ends, so callers may hold the
// reference. The language makes that first initialisation safe when several threads arrive at
// once. Later calls return the same value, so nothing that varies at run time belongs in it.
const JSONValue& edgeItemSchema()
{
    static const JSONValue schema = makeEdgeItemSchema();
    return schema;
}

// Produces one line of text, with components separated by semicolons and props by commas. A
// component with a required prop a and an optional prop b becomes its kind name followed by ":
// a(必須), b".
QString componentSummary()
{
    QStringList entries;
    for (const ComponentDefinition& component : ComponentRegistry::all()) {
        // Must match the filter in createNodes(), whose description embeds this result.
        if (component.kind == NodeKind::box)
            continue;
        QStringList props;
        for (const PropDefinition& prop : component.props)
            props.append(prop.required ? prop.key + QStringLiteral("(必須)") : prop.key);
        // A component without props still gets an entry, with nothing after the colon, so its kind
        // remains visible to the model.
        entries.append(toString(component.kind) + QStringLiteral(": ") + props.join(QStringLiteral(", ")));
    }
    return entries.join(QStringLiteral("; "));
}

// The list and its descriptions are built again on each call; only the edge item schema is cached.
// Callers that need it often should keep the result.
QList<ToolDefinition> definitions()
{
    // Shared by the tools that take no arguments, describe_board and slide_guide.
    const JSONValue empty = object({});
    // Tools with long schemas come from the helpers above and the comment tool from CommentTools;
    // the rest are written in place. Where object() gets no second list, as for read_board,
    // render_slide and render_board, no member is required, and choices such as id or deck are
    // explained in the text alone. Counting bases differ and must survive edits: file lines and
    // the from of render_slide start at 1, whereas index in create_nodes and table rows start at
    // 0.
    return {
        tool("describe_board",
             QStringLiteral("ボードの概要（名前、種別、件数、選択、版）と、使えるコンポーネントの一覧を返す。最初に一度呼ぶ。"), empty),
        tool("read_board",
             QStringLiteral("要素と線を読む。ids で絞れる。frame を指定するとその中（既定は入れ子の中まで全部。depth "
                            "で段数を絞れる：1 は直下だけ）。summary: true "
                            "なら中身を出さず、フレームごとの件数だけ。何も指定しなければ全体（選択があれば selected: true "
                            "が付く）。author は human / me（自分）/ other（ほかの AI）。"),
             object({{QStringLiteral("ids"), array(property(string))},
                     {QStringLiteral("frame"), property(string, QStringLiteral("フレームの id"))},
                     {QStringLiteral("depth"),
                      property(integer, QStringLiteral("frame の中を何段まで読むか。省略で全部、1 で直下だけ"))},
                     {QStringLiteral("summary"),
                      property(boolean,
                               QStringLiteral("中身を出さず、フレームごとの件数と入れ子だけ（大きなボードの当たりをつける）"))}})),
        createNodes(),
        updateNodes(),
        deleteNodes(),
        connectNodes(),
        arrangeNodes(),
        importPDF(),
        editTable(),
        setLayout(),
        tool("slide_guide",
             QStringLiteral("スライドを部品で組む書き方（使える言葉）と、組み立て方の考え方を返す。資料（スライド）を作る前に一度読む。"
                            "型（見本）は無い。中身から組む。"),
             empty),
        tool("find_icons",
             QStringLiteral("図形の icon に使える線のアイコン（Lucide）の名前を、英語の言葉で探す。例 database・cloud "
                            "server・user。名前の一覧を返す。"),
             object({{QStringLiteral("query"), property(string, QStringLiteral("探す言葉（空白で区切ると全部に当たる物）"))},
                     {QStringLiteral("limit"), property(integer, QStringLiteral("返す数（既定 24）"))}},
                    {QStringLiteral("query")})),
        tool("render_slide",
             QStringLiteral("スライドを描いた画像を見る（人が見るのと同じ描き方）。id でスライド一枚、deck で資料のスライドを順に（一度に 6 "
                            "枚まで、from で何枚目から）。置いた後に、見た目・はみ出し・重なり・読みやすさを自分の目で確かめて直すのに使う。"
                            "部品で組んだスライドはボードと同じ描き方で描く。前の HTML のスライドの置き場の部品は、点線の枠と名前で示す。"),
             object({{QStringLiteral("id"), property(string, QStringLiteral("スライドの id"))},
                     {QStringLiteral("deck"), property(string, QStringLiteral("資料の id"))},
                     {QStringLiteral("from"), property(integer, QStringLiteral("資料の何枚目から（1 始まり）"))}})),
        tool("render_board",
             QStringLiteral("ボードの範囲を画像にして返す（アプリの画面と同じ描き方）。ids（物。フレームは中身も）か x・y・w・h（ボードの座標）"
                            "で範囲を渡す。重なり・はみ出し・揃い・読みやすさの確認に使う。大きな範囲は縮めて描く（長い辺 1600px "
                            "まで。文字が読めないほど縮める範囲は分けて渡す）。"),
             object({{QStringLiteral("ids"), array(property(string))},
                     {QStringLiteral("x"), property(number_)},
                     {QStringLiteral("y"), property(number_)},
                     {QStringLiteral("w"), property(number_)},
                     {QStringLiteral("h"), property(number_)}})),
        tool("focus", QStringLiteral("人の注意をその要素へ向ける（視点を寄せる）。置き終わった後に一度。"),
             object({{QStringLiteral("ids"), array(property(string))}}, {QStringLiteral("ids")})),
        tool("list_files", QStringLiteral("プロジェクトのファイルを列挙する。query で部分一致。AI から除外されたパスは出ない。"),
             object({{QStringLiteral("query"), property(string)}})),
        tool("read_file",
             QStringLiteral("プロジェクトのファイルを読む（相対パス）。行番号付き。from_line / to_line で範囲を読める（search_text や "
                            "find_symbols で見つけた行の前後を読むと速く正確）。outline: true "
                            "なら型・関数・表・見出しの一覧と行番号だけ返す（大きなファイルはまずこれで当たりをつける）。範囲を指定しなければ先頭から "
                            "max_lines 行（既定 400）。"),
             object({{QStringLiteral("path"), property(string)},
                     {QStringLiteral("from_line"), property(integer, QStringLiteral("読み始める行（1 始まり）"))},
                     {QStringLiteral("to_line"), property(integer, QStringLiteral("読み終える行（含む）"))},
                     {QStringLiteral("max_lines"), property(number_)},
                     {QStringLiteral("outline"), property(boolean, QStringLiteral("記号の一覧だけ返す"))}},
                    {QStringLiteral("path")})),
        tool("search_text",
             QStringLiteral("プロジェクトのファイルの中身を文字列（regex: true なら正規表現）で探す。当たったファイルと行を返す。path "
                            "でパスの部分一致に絞れる（例 \"Sources/\" "
                            "\".tsx\"）。送らない設定のファイルは出ない。読む前に、ここで当たりをつける。"),
             object({{QStringLiteral("query"), property(string)},
                     {QStringLiteral("regex"), property(boolean)},
                     {QStringLiteral("case_sensitive"), property(boolean)},
                     {QStringLiteral("path"), property(string)}},
                    {QStringLiteral("query")})),
        tool("find_symbols", QStringLiteral("型・関数・表・見出しの名前で探す（部分一致）。ファイルと行を返す。"),
             object({{QStringLiteral("query"), property(string)}}, {QStringLiteral("query")})),
        CommentTools::definition(),
        tool("ask_user", QStringLiteral("人に確認しないと進めないときだけ使う。選択肢があれば options に。呼んだら返答を待つ。"),
             object({{QStringLiteral("question"), property(string)}, {QStringLiteral("options"), array(property(string))}},
                    {QStringLiteral("question")})),
    };
}

} // namespace wexly::BoardTools

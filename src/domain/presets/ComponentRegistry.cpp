// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/presets/ComponentRegistry.h"

#include "domain/asks/Asks.h"
#include "domain/board/BoardMode.h"
#include "domain/board/FrameLayout.h"
#include "domain/board/ShapeStyle.h"
#include "domain/board/TextSettings.h"
#include "domain/chart/ChartData.h"
#include "domain/content/BoardFont.h"
#include "domain/content/TextList.h"
#include "domain/core/EnumNames.h"
#include "domain/table/TableMetrics.h"

namespace wexly::ComponentRegistry {

namespace {

using Kind = PropDefinition::PropType::Kind;
using PropType = PropDefinition::PropType;

// All the prop and choice helpers end in this overload, which fills PropDefinition by position:
// key, type, description, required. Reordering the fields of that struct means reordering this
// braced list too. Keys arrive as UTF-8 literals, and a prop is optional unless the last argument
// says otherwise.
PropDefinition prop(const char* key, PropType type, const QString& description, bool required = false)
{
    return {QString::fromUtf8(key), std::move(type), description, required};
}
// Shorthand for literal descriptions and kinds that carry no value list. PropType::of leaves
// `choices` empty, so a prop with a fixed set of values has to go through choice() or the model
// would be shown no values for it.
PropDefinition prop(const char* key, Kind kind, const char* description, bool required = false)
{
    return prop(key, PropType::of(kind), QString::fromUtf8(description), required);
}
// Takes a QString description for texts put together at run time, such as shapeDescription() or
// the defaults spliced in by textStyleProps().
PropDefinition choice(const char* key, QStringList values, const QString& description, bool required = false)
{
    return prop(key, PropType::choice(std::move(values)), description, required);
}
// Counterpart of the overload above for literal descriptions.
PropDefinition choice(const char* key, QStringList values, const char* description, bool required = false)
{
    // The conversion to QString is what selects the other overload. Passing the `const char*`
    // straight on would match this function again and recurse without end.
    return choice(key, std::move(values), QString::fromUtf8(description), required);
}

// The stored names of every case of an enumeration, in declared order.
template <typename E>
QStringList names(const QList<E>& cases)
{
    QStringList out;
    // toString depends on E, so the overload belonging to the enumeration is looked up when the
    // template is instantiated. The output keeps the order of `cases`, which is also the order in
    // which the model reads the values.
    for (const E value : cases)
        out.append(toString(value));
    return out;
}

// For value sets spelled out by hand, in contrast to names(), which follows an enumeration. A
// value added elsewhere in the program does not appear in these lists by itself.
QStringList texts(std::initializer_list<const char*> values)
{
    QStringList out;
    for (const char* value : values)
        out.append(QString::fromUtf8(value));
    return out;
}

// The opening words name the kinds that accept `style`: frame, shape, text, note, table and image.
// Those are exactly the six entries in makeCatalogue() that call style(), so giving the prop to
// another kind means extending this sentence as well. The adjacent literals join into one string
// with no separator between them.
const char* const styleDescription =
    "見た目を値で（任意。枠・図形・文字・付箋・表・画像。ボードでもスライドでも効く）。色は #RRGGBB・#RRGGBBAA・rgba()・テーマの色 "
    "var(--paper|ink|ink2|ink3|accent|accent-soft|accent-mid|rule|card|card-line|on-accent)（テーマに追いかける）。面と縁：fill（色・\"none\"・"
    "{linear:{angle, stops:[[色,0〜1],…]}}）、stroke（{color, width, style: solid|dashed|dotted}）、radius（数か "
    "[左上,右上,右下,左下]）、shadow（[{x, y, blur, spread, color}]。\"none\" で影なし）、opacity（0〜1）。文字：font（sans|serif|rounded|mono|hand "
    "か書体名）、size（px）、weight（100〜900）、color、lineHeight（倍）、letterSpacing（px）、italic、underline。画像：fit（cover|contain）。"
    "無い項目は今までの色の名前・段で描く";

// One definition for every kind that takes a style, so they all show the same wording. It is
// optional, as `required` is left at its default.
PropDefinition style() { return prop("style", Kind::style, styleDescription); }

// Shared by the text entry and textStyleProps(). The point size of each step is written out in
// both of those descriptions, so a new or resized step has to be changed in three places.
QStringList sizeSteps() { return texts({"small", "body", "heading", "display", "huge"}); }
QStringList textAligns() { return names(allCases<TextAlign>()); }
// Names two cases explicitly instead of using allCases, so a further case of TextEmphasis is not
// offered to the model until it is added here.
QStringList emphases() { return {toString(TextEmphasis::strong), toString(TextEmphasis::muted)}; }
// Used by notes and frames. The frame's description states that its five colours are the same as
// the note's, so the number in that text depends on the length of this list. Shapes and texts
// spell out longer lists of their own.
QStringList paperColors() { return texts({"yellow", "green", "blue", "pink", "gray"}); }

QString shapeDescription()
{
    // What each outline usually means, written into the catalogue for the model.
    const char* const meanings[] = {"物・段階・処理", "始まり・終わり・状態", "始点・終点・人・外部", "判断・分岐"};
    QStringList parts;
    const QList<ShapeStyle> shapes = allCases<ShapeStyle>();
    // Meanings are paired with shapes by position, so the array has to follow the order of
    // allCases<ShapeStyle>(). The index is capped at 3, the last element: shapes 0 to 3 get their
    // own meaning, and a shape at index 4 would reuse meanings[3] instead of reading past the end.
    // A fifth meaning takes effect only if the cap is raised too.
    for (qsizetype i = 0; i < shapes.size(); ++i)
        parts.append(toString(shapes[i]) + QStringLiteral(": ") + QString::fromUtf8(meanings[std::min<qsizetype>(i, 3)]));
    return parts.join(u'。');
}

// The rules of each mode come from grammar(), so a case added to BoardMode shows up in the frame's
// `mode` description without an edit here.
QString modeDescription()
{
    QStringList parts;
    for (const BoardMode mode : allCases<BoardMode>())
        parts.append(grammar(mode));
    return QStringLiteral("モード（決まりを持った型。layout より優先）。") + parts.join(u'。');
}

QString formDescription()
{
    // The answer forms' interface labels, in the language current when the table is built.
    const char* const labels[] = {"一つ選ぶ", "いくつか選ぶ", "書いて答える", "はい／いいえ"};
    QStringList parts;
    // The label is picked by the numeric value of the form, not by its place in allForms. Labels
    // therefore have to follow the enumerators' values, and a form with value 4 would need a fifth
    // label before it could be listed.
    for (const Asks::Form form : Asks::allForms)
        parts.append(toString(form) + u'=' + localizedText(labels[int(form)]));
    return QStringLiteral("答え方（任意）。") + parts.join(u'、') + QStringLiteral("。既定は選択肢があれば choose、無ければ write。");
}

// Appends one entry per kind, each filled by position: kind, display name, guidance, props,
// default size, whether it can hold children. The order of the appends is the order seen through
// all() and in catalogText(), and the order of props within an entry is kept as well. Conditions
// such as "only inside a timeline frame" live in the descriptions, because PropDefinition has no
// field for them.
QList<ComponentDefinition> makeCatalogue()
{
    QList<ComponentDefinition> entries;

    // This entry is reachable through all() and definition() but is left out of catalogText(). Its
    // guidance points to the separate database tools, and `database_id` is required because a node
    // of this kind displays a database that already exists.
    entries.append({NodeKind::database,
                    name(NodeKind::database),
                    QStringLiteral("項目と属性を持つ独立したDB。create_databaseで作成しread_database/update_databaseで扱う。既存DBの別表示はcreate_nodes"
                                   "のdatabase_idで置ける。普通の表・付箋を全てDBにしない。"),
                    {
                        prop("database_id", Kind::string, "既存DBのID（必須）", true),
                        choice("view", texts({"table", "lanes"}), "表示。既定table"),
                        prop("row_field", Kind::string, "レーンの行の選択属性ID"),
                        prop("column_field", Kind::string, "レーンの列の選択属性ID"),
                    },
                    {760, 420},
                    false});

    // Built in pieces so that the shared text props sit between the note's own: 2 here, 9 from
    // textStyleProps() and 4 after them make 15.
    QList<PropDefinition> note = {
        prop("text", Kind::string, "本文。短く。", true),
        choice("color", paperColors(), "紙の色。意味は固定しない。"),
    };
    // The alignment and size passed here only complete the wording of the descriptions. They set
    // no value on a node, so they have to agree with what a note really uses by default.
    note += textStyleProps(QStringLiteral("left"), false, QStringLiteral("body"));
    // These three are positions inside a timeline or swimlane frame expressed as names. Leaving
    // out the coordinates lets the model place a note by column or lane instead of by x and y.
    note += {
        prop("when", Kind::string,
             "timeline のフレームの中でだけ：いつ（例「2026 Q1」「第 2 週」）。位置から付く。座標なしで書くと、その時点の列の中の物の下に入る。"),
        prop("lane", Kind::string,
             "swimlane のフレームの中でだけ：どの行（レーン）か。位置から付く。座標なしで書くと、その升の中の物の下に入る。"),
        prop("step", Kind::string, "swimlane のフレームの中でだけ：どの列（工程）か。位置から付く。"),
        style(),
    };
    entries.append({NodeKind::note, name(NodeKind::note), QStringLiteral("短い考え・断片・観点・指摘。一枚に一つの事柄。"), note, {180, 96},
                    false});

    // Only the outline is required; the text may be absent. `subtitle`, `tile` and `iconColor`
    // belong to `icon`, which turns the shape into a tile with its name underneath.
    QList<PropDefinition> shape = {
        choice("shape", names(allCases<ShapeStyle>()), shapeDescription(), true),
        prop("text", Kind::string, "中の文字（任意。短く）。"),
        prop("icon", Kind::string,
             "線のアイコン（任意。Lucide の名前。例 database・server・cloud・user。find_icons で探せる）。付けると、角の丸い正方形（タイル）の中にアイコン、"
             "text はその下の名前になる（構成図の物の形）。線はこの物につなぐ：左右と上はタイル、下は名前の下に着くので、文字に被らない。製品のロゴは無い。"),
        prop("subtitle", Kind::string, "icon のとき、名前の下の小さな補足（任意。等幅。例 api / Nitro）。"),
        prop("tile", Kind::number, "icon のときのタイルの一辺（任意。既定 64）。"),
        prop("iconColor", Kind::string, "アイコンの色（任意。style と同じ書き方）。"),
        choice("color", texts({"default", "accent", "yellow", "green", "blue", "pink", "gray"}),
               "面の色（任意）。既定は薄い面。accent は強調。"),
    };
    // The one call with `vertical` set, so shapes alone receive `valign` from the shared props.
    // That gives 7 own props, 10 shared ones and `style`, 18 in all.
    shape += textStyleProps(QStringLiteral("center"), true, QStringLiteral("body"));
    shape += style();
    entries.append({NodeKind::shape,
                    name(NodeKind::shape),
                    QStringLiteral("四角・角丸・丸・ひし形（中に文字も入る）。流れ図の段階（rect）、始まり・終わり・状態（rounded / ellipse）、判断・分岐（diamond）、"
                                   "文字の入った札、図の点・棒・帯・罫・印・面にも。線でつなげる。見た目は style（塗り・線・角・影）。"),
                    shape,
                    {120, 72},
                    false});

    // Neither `columns` nor `rows` is marked required, because one of them is enough and the
    // `required` flag cannot express "either of two". The description of `rows` carries that rule
    // instead.
    QList<PropDefinition> table = {
        prop("columns", Kind::stringArray, "見出しの行（列の名前）。見出しの無い表（header: none）なら省く。"),
        prop("rows", Kind::rows,
             "中身の行。各行は columns と同じ数の文字。update で rows だけ渡すと中身の行を丸ごと差し替える（見出しは残る）。columns か rows のどちらかは必須。"),
        choice("header", names(allCases<TableMetrics::Header>()), "見出しの位置（既定 row。左の列も見出しなら both）。"),
        choice("grid", names(allCases<TableMetrics::Grid>()), "内側の罫線（任意。既定 all。rows は横の罫線だけ、none は無し）。"),
        prop("colorScale", Kind::object,
             "カラースケール（任意。表計算の条件付き書式と同じ）：数の大きさでセルの色の濃さを決める（ヒートマップ）。{\"low\": 色, \"high\": 色, \"mid\": 色（任意）, "
             "\"min\": 数（任意）, \"max\": 数（任意）}。色は style と同じ書き方（var(--accent) など）。見出しと数でないセルは塗らない。"),
    };
    // The default named here is `small`, where notes and shapes name `body`.
    table += textStyleProps(QStringLiteral("left"), false, QStringLiteral("small"));
    table += style();
    entries.append({NodeKind::table,
                    name(NodeKind::table),
                    QStringLiteral("行×列の文字。比較（案×観点）、一覧（画面×状態）、項目の表（名前×型×意味）、決めごと（決めたこと×理由）。columns が見出しの行、rows "
                                   "が中身の行（列の数を揃える）。置いた後の行・列の追加・削除・入れ替え、セルの書き込み・塗り・結合、列の幅・行の高さは edit_table（人の表の"
                                   "操作と同じ単位。塗り・結合は行・列と一緒に動く）。セルの文字は書いたとおりに表示される（Markdown は解釈しない。改行はそのまま）。"),
                    table,
                    {240, 84},
                    false});

    // The key `columns` has another type here than in the table entry: Kind::columns describes
    // fields with a type and key, while the table's Kind::stringArray is a plain list of headings.
    // Code that handles a prop by its key alone would mix the two up.
    entries.append({NodeKind::entity,
                    name(NodeKind::entity),
                    QStringLiteral("ER 図のテーブル（データの実体）。名前と列（名前・型・主キー pk・外部キー fk・空を許すか）。表（table）とは別：行×列の文字ではなく、"
                                   "列という項目の並び。関係は connect_nodes で外部キーのテーブルから指す先へ（from_column・to_column・from_end・to_end）。大きさは"
                                   "中身で決まる（w・h は不要）。スキーマのファイルから起こしたら、フレームの files にそのファイルを付ける。"),
                    {
                        prop("title", Kind::string, "テーブル名（コードと同じ綴り。例 users）。", true),
                        prop("columns", Kind::columns,
                             "列（上から順。主キーを先に）。物 {name, type, key, null} か、一行「名前 型 pk」（型の後ろの ? は空を許す）。update で渡すと列を丸ごと差し替える"
                             "（列の名前を変えると、その列に着いた線は外れる）。",
                             true),
                    },
                    {220, 120},
                    false});

    // Lists its text props itself instead of calling textStyleProps(), since they differ: the
    // colour key is `color` rather than `textColor`, `list` and `sizing` exist only here, and
    // `valign` applies just to the fixed-size box. Wording shared with the other kinds, such as
    // that of `fontSize`, is therefore kept in two places.
    entries.append(
        {NodeKind::text,
         name(NodeKind::text),
         QStringLiteral("見出しや説明。付箋より長い文や、フレームの外の注釈に使う。"),
         {
             prop("text", Kind::string, "本文。", true),
             choice("list", names(allTextListStyles()), "箇条書き（任意。bullet・number）。text の一行が一項目、行頭のタブの数が段（入れ子）。"),
             choice("size", sizeSteps(),
                    "文字の大きさ。既定は body（15）。heading 24、display 48 は節の表題、huge 96 はボード全体の題や看板（まれ）。"),
             prop("fontSize", Kind::number, "文字の大きさを点で（任意。6〜400。size より優先）。ふつうは size の段を使い、人が数字で決めた大きさは保つ。"),
             choice("color", texts({"default", "gray", "yellow", "green", "blue", "pink"}),
                    "文字の色の名前（任意。既定は地に合う文字の色。スライドの上では資料の明るい・暗いに合わせる）。ほかの色は style の color。"),
             choice("emphasis", emphases(), "強弱（任意）。strong は太く（要点）、muted は薄く（補足・注釈）。"),
             choice("align", textAligns(), "揃え（任意。既定 left）。中央揃えの見出しや、右揃えの数字に。w を渡した文字に効く。"),
             choice("sizing", names(allCases<TextSizing>()),
                    "大きさの決め方（任意。ふつうは w・h から決まる）。auto は書いた分だけの幅（w が無いとき）、fixed は w で折り返して高さは文字で決まる（w を渡したとき）、"
                    "box は固定サイズ（文字より高い h を渡したとき。高さを保ち、文字が入り切らないときだけ伸びる）。"),
             choice("valign", texts({"top", "middle", "bottom"}), "固定サイズ（box）の枠の中の縦の位置（任意。既定 top）。"),
             style(),
         },
         {260, 60},
         false});

    // The only entry whose last field is true, so the only kind described as holding other nodes.
    // It is also what definition() returns for a kind without an entry, which means that removing
    // it would leave that fallback empty.
    entries.append(
        {NodeKind::frame,
         name(NodeKind::frame),
         QStringLiteral("名前と色を持つ入れ物。中の物はフレームと一緒に動く。数や入れ子の深さは内容次第。すべてを囲う必要はない。"),
         {
             prop("title", Kind::string, "まとまりの名前。", true),
             choice("color", paperColors(), "面の薄い色（付箋と同じ 5 色）。まとまりを色で分けたいとき。"),
             prop("files", Kind::stringArray,
                  "付けたファイル（プロジェクトの中の道筋の配列）。フレームの右上に出て、人は押して開く。元にしたファイル・関係するコード。"),
             choice("layout", names(allCases<FrameLayout>()),
                    "古い呼び方の tree / graph / lanes / timeline だけ受け、mode として扱う。column などは付けられない（揃えるのは arrange_nodes）"),
             choice("mode", names(allCases<BoardMode>()), modeDescription()),
             choice("direction", names(allCases<ModeDirection>()),
                    "モードの向き（流れが進む向き）。flowchart・swimlane・timeline は既定 right（左から右）、down で上から下。swimlane の down は工程が上から下・"
                    "レーンが列。tree は既定 down（根が上）、right で根が左。"),
             prop("gap", Kind::number, "layout で一度並べるときの間隔（既定 16）。"),
             prop("padding", Kind::number, "内側の余白（既定 20）。枠を中身に合わせるときにも使う。"),
             choice("align", names(allCases<LayoutAlign>()),
                    "layout で一度並べるときの揃え。start=始め、center=中央、stretch=並びの幅（高さ）に伸ばす。"),
             prop("surface", Kind::bool_, "薄い面と縁を描く（既定は描かず点線）。まとまりを一枚の面として見せたいとき。"),
             prop("label", Kind::bool_, "名前の帯を出すか（既定 true）。false なら名前は持つが出さない（見出しの文字を自分で置くときなど）。"),
             prop("deck", Kind::bool_,
                  "資料にする（スライドを並べる入れ物。左から右・上から下に並び、その並びが発表の順番。人は資料の名前の ▶ で全画面で発表する）。一つの報告・発表に一つ。"
                  "スライドは parent に資料を渡して置く（index で途中に入れられる）。"),
             choice("slide", texts({"16:9", "4:3", "a4-landscape", "a4-portrait", "a3-landscape", "square"}),
                    "スライドにする（人に報告・発表するための一枚。大きさの比が決まり、枠は中身で伸びない）。資料（deck）の中に parent で置く。置き場所を渡さなければ"
                    "最後の資料の最後に入る（資料が無ければ作る）。16:9 が標準、紙に刷るなら a4-landscape など。中身はスライドの中（parent にスライド）に部品を置いて組む。"
                    "中の物の x・y はスライドの左上から（書き方は slide_guide）。mode とは一緒に使えない。"),
             prop("notes", Kind::string, "スライドのカンペ（発表者だけが手元で見るメモ。話す内容を短い文で）。"),
             prop("image", Kind::string,
                  "スライドのときだけ：スライドいっぱいに見せる画像か PDF（プロジェクトからの相対パス）。手元の PDF・画像のスライドをそのまま資料にするとき。html と一緒にも"
                  "使える（画像の上に html が重なる）。PDF のスライドを丸ごと資料にするなら import_pdf が一回で作る。"),
             prop("page", Kind::number, "image が PDF のとき：見せるページ（1 から）。"),
             prop("html", Kind::string,
                  "前に作った HTML のスライドの中身（本物の HTML と CSS。幅 960px）。直すときだけ書き換える。新しいスライドには使わず、部品で組む（slide_guide）。"),
             prop("slot", Kind::string,
                  "前の HTML のスライドの置き場の名前（html の <wexly-frame ref=\"名前\">）。部品で組むスライドでは使わない（x・y で置く）。"),
             choice("theme", texts({"light", "dark"}), "資料（deck）の見た目。light（白い紙。デフォルト）か dark。"),
             choice("accent", texts({"indigo", "green", "red", "orange", "teal", "ink"}),
                    "資料（deck）の強調の色（strong・数字・グラフ）。デフォルトは indigo。"),
             prop("lanes", Kind::string,
                  "swimlane のときだけ：行（レーン）の名前と順。「|」区切り（例「顧客の行動|表の接点|裏の処理|支える仕組み」）。"),
             prop("steps", Kind::string, "swimlane のときだけ：列（工程）の名前と順。「|」区切り。"),
             prop("points", Kind::string, "timeline のときだけ：時点の名前と順。「|」区切り（例「4 月|5 月|6 月」）。"),
             prop("maxHeight", Kind::number, "columns のときだけ：段の高さの目安。これを超えたら次の段へ。省略すると全体の縦横比から段の数を決める。"),
             style(),
         },
         {360, 240},
         true});

    // A chart stores no numbers of its own, so the id of its source table is required. Columns are
    // counted from 0: `label` takes a single number, while `values` is a comma-separated string,
    // so "1,2" means the second and third columns.
    entries.append({NodeKind::chart,
                    name(NodeKind::chart),
                    QStringLiteral("表（table）の数をグラフで見せる。中身は持たず表を指す（表を直せば描き直る）。数の推移・比較・内訳・合計を見せるときに。同じ見出しの行は"
                                   "集計でまとめる。"),
                    {
                        prop("table", Kind::string, "元の表の id。", true),
                        choice("chart", names(allCases<ChartData::Kind>()), "形：bar（棒）・line（折れ線）・pie（円）・number（数値の札）。既定 bar。"),
                        prop("label", Kind::number, "見出しにする列の番号（0 から。既定は最初の数でない列）。"),
                        prop("values", Kind::string, "値にする列の番号をカンマ区切りで（例 \"1,2\"。既定は数の列）。number は最初の一つ。"),
                        choice("aggregate", names(allCases<ChartData::Aggregate>()),
                               "同じ見出しの行のまとめ方：sum・avg・count・min・max。既定 sum。"),
                        prop("title", Kind::string, "題（任意）。"),
                    },
                    {440, 280},
                    false});

    // `page` counts from 1, unlike the column numbers of a chart, and matters only when `path`
    // names a PDF.
    entries.append({NodeKind::image,
                    name(NodeKind::image),
                    QStringLiteral("画像（スクリーンショット・図・写真）をそのまま見せる。中身はプロジェクトの中の画像ファイル（png・jpg・gif・heic・webp）。人が貼った画像は "
                                   ".tessary/assets/ にある。"),
                    {
                        prop("path", Kind::string, "プロジェクトからの相対パス（画像ファイル）。", true),
                        prop("alt", Kind::string, "何の画像か（短い説明。任意）。"),
                        prop("page", Kind::number, "path が PDF のとき、見せるページ（1 から。任意）。"),
                        style(),
                    },
                    {320, 240},
                    false});

    // Only `path` is required. The description promises the head of the file when no excerpt is
    // given.
    entries.append({NodeKind::fileCard,
                    name(NodeKind::fileCard),
                    QStringLiteral("プロジェクトのファイルへの参照。中身の一部を見せ、エディタで開ける。根拠や関係するコードを示すときに使う。ファイルを置くときは付箋ではなく"
                                   "これで（同じ種類のものは同じ部品で揃える）。"),
                    {
                        prop("path", Kind::string, "プロジェクトからの相対パス。", true),
                        prop("excerpt", Kind::string, "見せたい抜粋（任意）。なければ先頭を表示。"),
                    },
                    {300, 180},
                    false});

    // The values of `form` and their explanation are both derived from Asks::allForms, so the two
    // stay in step. allForms is copied into a QList there because names() accepts nothing else.
    // `answer` is listed so that the model can read it; that it is written by people is stated
    // only in its description.
    entries.append({NodeKind::question,
                    name(NodeKind::question),
                    QStringLiteral("人に決めてもらいたいことをボードに置く（決めないと進めないとき）。答えは置いたあなたに届く（アプリの AI ならその会話に、Claude Code・"
                                   "Codex ならそのターミナルの入力欄に。届け先が無ければ answer に残るので、次に read_board で読む）。答えを読んだら update_nodes で "
                                   "resolved: true にして片づける。決めごとの記録として残るので、消さない。"),
                    {
                        prop("text", Kind::string, "問い（全文。短く一文で）。", true),
                        choice("display", texts({"comment", "inline"}),
                               "表示方法。新しいAIの問いは comment（小さな印から開く）。常に内容を見せる場合だけ inline。保存位置に置かれ、対象への自動追従はしない。"),
                        prop("options", Kind::string, "選択肢。「|」区切り（任意）。無ければ書いて答える。"),
                        choice("form", names(QList<Asks::Form>(std::begin(Asks::allForms), std::end(Asks::allForms))),
                               formDescription()),
                        prop("answer", Kind::string, "人の答え（人が書く。読むだけ）。answeredBy・answeredAt・deliveredTo も付く。"),
                        prop("resolved", Kind::bool_, "答えを読んで片づけたら true。"),
                    },
                    {300, 110},
                    false});

    // `text` doubles as the request when `prompt` is absent, which is why it alone is required.
    entries.append({NodeKind::action,
                    name(NodeKind::action),
                    QStringLiteral("図のそばに置く「次にできること」。人が押すと prompt が、置いたあなたに頼みとして届く（アプリの AI ならその会話に、Claude Code・Codex "
                                   "ならそのターミナルの入力欄に）。例：構成図の横に「この構成で画面の一覧を描く」。押した記録（誰が・いつ）が残る。頼まれたことを済ませたら "
                                   "resolved: true。"),
                    {
                        prop("text", Kind::string, "ボタンの文字（何が起きるかを動詞で。短く）。", true),
                        prop("prompt", Kind::string, "押したときに届く頼みの全文（任意。無ければ text がそのまま届く）。"),
                        prop("resolved", Kind::bool_, "頼まれたことを済ませたら true。"),
                    },
                    {240, 52},
                    false});

    return entries;
}

QString typeText(const PropType& type)
{
    // Every Kind is listed and there is no default branch, so a compiler that warns about
    // unhandled enumerators will point here when a new one is added.
    switch (type.kind) {
    case Kind::choice:
        // Spells out the permitted values in stored order, for example "table | lanes" for the
        // database view.
        return type.choices.join(QStringLiteral(" | "));
    case Kind::string:
        return QStringLiteral("string");
    case Kind::number:
        return QStringLiteral("number");
    case Kind::bool_:
        return QStringLiteral("boolean");
    case Kind::stringArray:
        return QStringLiteral("string[]");
    case Kind::rows:
        return QStringLiteral("string[][]");
    case Kind::columns:
        return QStringLiteral("({name, type, key: pk|fk, null} | \"名前 型 pk\")[]");
    // Both print as a bare "object"; their inner structure is explained in the prop's description,
    // which follows on the same line of the catalogue.
    case Kind::style:
    case Kind::object:
        return QStringLiteral("object");
    }
    // Reached only by a value outside the enumeration. It gives every path a return value.
    return {};
}

} // namespace

// The default alignment and size are inserted into the descriptions and have no other effect. The
// three callers are the note, shape and table entries.
QList<PropDefinition> textStyleProps(const QString& defaultAlign, bool vertical, const QString& defaultSize)
{
    QList<PropDefinition> props = {
        choice("size", sizeSteps(),
               QStringLiteral("文字の大きさ（任意。既定 ") + defaultSize +
                   QStringLiteral("）。値はテキストと同じ：small 12・body 15・heading 24・display 48・huge 96。物は文字に合わせて高さが伸びる。")),
        prop("fontSize", Kind::number, "文字の大きさを点で（任意。6〜400。size より優先）。ふつうは size の段を使い、人が数字で決めた大きさは保つ。"),
        choice("emphasis", emphases(), "強弱（任意）。strong は太く、muted は薄く。"),
        choice("align", textAligns(), QStringLiteral("文字の揃え（任意。既定 ") + defaultAlign + QStringLiteral("）。")),
        choice("font", names(allBoardFonts()), "字体（任意。既定 sans ゴシック。serif 明朝・rounded 丸ゴシック・mono 等幅・hand 手書き風）。"),
        prop("italic", Kind::bool_, "斜体（任意）。"),
        prop("underline", Kind::bool_, "下線（任意）。"),
        prop("strike", Kind::bool_, "取り消し線（任意）。"),
        prop("textColor", Kind::string,
             "文字の色（任意。付箋・図形・表。default・gray・red・orange・yellow・green・blue・purple・pink か #RRGGBB。テキストは color）。"),
    };
    // Appended last, so the first nine props keep the same order with and without it.
    if (vertical)
        props.append(choice("valign", texts({"top", "middle", "bottom"}), "文字の縦の位置（任意。既定 middle）。"));
    return props;
}

const QList<ComponentDefinition>& all()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost nothing. C++ guarantees that this initialization runs once even
    // if threads race to it. The labels from formDescription() are fixed at that moment too, so a
    // later change of language does not reach them.
    static const QList<ComponentDefinition> entries = makeCatalogue();
    return entries;
}

ComponentDefinition definition(NodeKind kind)
{
    const QList<ComponentDefinition>& entries = all();
    // First pass looks for the kind itself. The entry is returned by value, so the caller may
    // change its copy without touching the shared list.
    for (const ComponentDefinition& entry : entries) {
        if (entry.kind == kind)
            return entry;
    }
    // Second pass for kinds without an entry: NodeKind::box, for instance, gets the frame's
    // definition with its 360 by 240 default size. It has to wait until the first pass has
    // finished, otherwise the frame could be returned before a later match was seen.
    for (const ComponentDefinition& entry : entries) {
        if (entry.kind == NodeKind::frame)
            return entry;
    }
    // Reached only if the catalogue had no frame entry. The default ComponentDefinition still has
    // the kind `frame`, but with empty texts and no props.
    return {};
}

// Writes one line per kind and an indented line per prop. The `text` prop of an action, for
// example, starts as "    - text（必須）: string — ".
QString catalogText()
{
    QStringList lines;
    for (const ComponentDefinition& entry : all()) {
        // Databases stay in the registry for lookups but are not described in this text.
        if (entry.kind == NodeKind::box || entry.kind == NodeKind::database)
            continue;
        lines.append(QStringLiteral("- ") + toString(entry.kind) + u'（' + entry.name + QStringLiteral("）: ") + entry.guidance);
        for (const PropDefinition& p : entry.props) {
            // The required mark follows the key directly, and optional props get nothing in its
            // place.
            lines.append(QStringLiteral("    - ") + p.key + (p.required ? QStringLiteral("（必須）") : QString()) +
                         QStringLiteral(": ") + typeText(p.type) + QStringLiteral(" — ") + p.description);
        }
    }
    // Lines between nodes have no NodeKind and so no entry to loop over; their description is
    // added by hand at the end. The four kind names in it are plain text and have to be kept in
    // step with the edge kinds themselves.
    lines.append(QStringLiteral("- 線（edge）: 要素同士の関係。kind は relation（関係）/ flow（流れ）/ dependency（依存）/ reference（参照）。entity どうしの線は ER "
                                "の関係で、両端に多重度（from_end・to_end）を持つ。"));
    return lines.join(u'\n');
}

} // namespace wexly::ComponentRegistry

// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/project/Starter.h"

#include "domain/project/ProjectFacts.h"

#include <algorithm>

namespace wexly::StarterRegistry {

namespace {

using Goal = Starter::Goal;
using When = Starter::When;

// A ready-made frame as plain literals, so the table below stays constant data; starterOf() turns
// it into a Starter::Skeleton. The label arrays have a fixed size, and entries an initialiser
// leaves out become null pointers, which starterTexts() takes as the end of the list.
struct SkeletonRow {
    const char* title;
    // Room for four row labels. storymapFrame fills three, so its fourth entry is null; a frame
    // with five rows needs a larger array here, or its initialiser does not compile.
    const char* lanes[4];
    // Room for three column labels. An empty initialiser makes all of them null and gives the
    // frame an empty step list. Labels must be filled from the front, because anything after a
    // null entry is dropped.
    const char* steps[3];
};

// One catalogue entry in the form it is typed in. The rows are filled by position and most fields
// are plain C strings, so two neighbouring texts in the wrong order still compile. A new field has
// to be added here, in the rows that need it and in starterOf(), which copies field by field.
struct StarterRow {
    // Has to stay ASCII, because starterOf() decodes it as Latin-1, and has to be unique, because
    // starter() stops at the first match and a second row with the same id could not be reached
    // through it.
    const char* id;
    const char* name;
    const char* badge;
    Goal goal;
    // Decoded as Latin-1 like the id, but not unique: sitemap and wbs use the same icon name, so
    // it can't identify a starter.
    const char* symbol;
    const char* summary;
    When when;
    const char* look;
    const char* shape;
    // Points to the common sentence or to a text of the row's own. For example, process asks which
    // feature is meant, since it can't begin without one.
    const char* missing;
    const char* hint;
    // Null when the starter places no frame. The pointer is read only while the row is converted;
    // the resulting Starter holds its own strings and keeps no link to the row.
    const SkeletonRow* skeleton;
};

// Most starters say the same about missing material.
const char* const shared = "材料がプロジェクトに無い所は作り話で埋めず、推測と分かる形で置くか、聞く";

// Uses all four lane slots, so no null entry follows the last label and the array size alone ends
// the list. The same four names are spelled out in the shape text of the blueprint row, so a
// renamed lane has to change in both places.
const SkeletonRow blueprintFrame{"サービスブループリント", {"顧客の行動", "表の接点", "裏の処理", "支える仕組み"}, {}};
// Rows only: the priorities are fixed, while the columns stay empty because the shape text leaves
// it to the AI to derive them from the user's activities.
const SkeletonRow storymapFrame{"ストーリーマップ", {"必須", "次", "あと"}, {}};
// Columns only, the reverse of the story map. The empty lanes initialiser leaves four null
// entries, which become an empty list and not four blank labels.
const SkeletonRow kanbanFrame{"カンバン", {}, {"やること", "やっている", "やった"}};
// The column names are repeated in the shape text of the kpt row, and its text for missing records
// says to leave just this frame for people to fill in, so the labels have to make sense without
// any content.
const SkeletonRow kptFrame{"ふりかえり", {}, {"Keep", "Problem", "Try"}};

// The order of the rows is the order of all(), so moving a row changes what callers see. Rows of
// one goal are not all adjacent: minutes, a plan starter, and terms, a research starter, stand
// between think starters, so grouping by goal has to read the goal field and not rely on position.
// Only blueprint, storymap, kanban and kpt point to a frame; journey and risks describe a table in
// their shape text but leave the AI to create it.
const StarterRow catalogue[] = {
    {"structure", "プロジェクトの構成図を描く", "構成図", Goal::develop, "square.grid.3x2",
     "プロジェクトを読んで、役割ごとのまとまりと、その間の依存を一枚の図にします",
     When::code,
     "フォルダの形と、まとまりごとの入口（起動する所・主な型）。import や参照で、まとまり同士の依存を確かめる",
     "役割ごとのまとまり（層・機能）をフレームにし、中にモジュールを図形で並べる（名前と役割の一行。元のファイルはまとまりのフレームの files に）。まとまり同士の依存を線で結び、つながるまとまりは隣に置く",
     shared,
     "アプリ本体だけに絞って", nullptr},
    {"deps", "依存関係図を描く", "依存関係図", Goal::develop, "arrow.triangle.branch",
     "どのモジュールが何を使っているかを、線でつないだ図にします",
     When::code,
     "import・require・use の文と、パッケージの定義（依存の一覧）",
     "モジュールを図形、依存を矢印（使う側から使われる側へ）。外部のライブラリは別のまとまりに。循環があれば目立つように（線のラベルで）",
     shared,
     "外部ライブラリは除いて", nullptr},
    {"database", "データベースの構造図を描く", "データベースの構造", Goal::develop, "cylinder.split.1x2",
     "テーブルやモデルと、その間の関係を図にします",
     When::database,
     "テーブル・モデルの定義（SQL、マイグレーション、ORM のモデル、スキーマのファイル）",
     "テーブルを面のあるフレーム（名前と、主な列と型の箇条書き、主キー・外部キーの印）、関係を線（1 対多などをラベルに）。関係の多いテーブルを中心に",
     shared,
     "予約まわりのテーブルだけ", nullptr},
    {"screens", "画面の一覧と遷移を描く", "画面遷移", Goal::develop, "rectangle.on.rectangle",
     "画面と、画面から画面への移り方を図にします",
     When::ui,
     "画面・ページ・ルーティングの定義と、画面の間の移動（ナビゲーション・リンク）",
     "画面を図形（名前と役割の一行。主な要素は箇条書きで脇に。元のファイルはフレームの files に）、移動を矢印（きっかけをラベルに）。入口の画面から流れる順に",
     shared,
     "ログインまわりだけ", nullptr},
    {"components", "部品の一覧を作る", "部品の一覧", Goal::develop, "square.stack.3d.up",
     "画面を作っている部品を、種類ごとに一覧にします",
     When::ui,
     "画面の部品（コンポーネント・View）の定義と、それがどこで使われているか",
     "部品を種類ごとのフレームに図形で並べる（名前と役割の一行。主な引数は箇条書き。元のファイルはフレームの files に）。よく使われる部品を先に",
     shared,
     "共通の部品だけ", nullptr},
    {"process", "処理の流れを描く", "処理の流れ", Goal::develop, "arrow.right.square",
     "ある機能が動く順番を、流れの図にします",
     When::code,
     "補足か選択で指定された機能の入口から、呼び出しをたどる",
     "段階を左から右に並べ、分岐と外部（API・データベース）とのやり取りを線で。各段階に元のファイルのリンク",
     "どの機能か分からなければ、候補を挙げて聞く",
     "保存ボタンを押してから保存されるまで", nullptr},
    {"change", "変更の影響を整理する", "変更の影響", Goal::develop, "arrow.triangle.2.circlepath",
     "変えたいことについて、今の形・変えた後・影響を受ける所を並べます",
     When::code,
     "補足に書かれた変えたいことに関わるコードを探し、それを使っている所をたどる",
     "今の形・変えた後・影響を受ける所、の順にまとまりを並べ、影響は図形と線で",
     "変えたいことが補足に無ければ聞く",
     "ログインをメールからパスキーに変えたい", nullptr},
    {"reqs", "要件を整理する", "要件", Goal::develop, "checklist",
     "作るものに必要な要件と機能を、まとまりごとに並べます",
     When::always,
     "文書の要件・仕様、すでにある機能（画面・API）",
     "要件をまとまりごとに並べ、すでにできているもの・まだのものを分ける（元の文書やファイルのリンク）",
     shared,
     "予約機能の要件", nullptr},
    {"blueprint", "サービスブループリントを設計する", "サービスブループリント", Goal::design, "tablecells",
     "顧客の行動と、それを支える表と裏の仕組みを、段階ごとに並べた表にします",
     When::always,
     "顧客の行動は画面・画面の文言・ルーティング、表の接点は画面と部品、裏の処理は API やサービスの処理、支える仕組みはデータベース・外部サービス・設定。文書に利用の流れがあればそれも",
     "利用者の行動の順に段階（列）を決め、顧客の行動・表の接点・裏の処理・支える仕組みの 4 つの行を埋める。各項目に元のファイルのリンク",
     "コードから読めない段階は推測と分かる形で置く。サービスが複数あればどれか聞く",
     "予約の流れに絞って", &blueprintFrame},
    {"journey", "カスタマージャーニーを描く", "カスタマージャーニー", Goal::design, "figure.walk",
     "利用者の行動・考え・気持ち・課題を、段階ごとに並べます",
     When::always,
     "画面の流れ、文書の利用者像・要件・調査",
     "段階を列、行動・考え・気持ち・課題を行にした表（lanes）。段階は利用者の行動の順",
     "利用者像が分からなければ聞く。気持ちは推測と分かる形で",
     "初めて使う人の場合", nullptr},
    {"storymap", "ユーザーストーリーマップを作る", "ストーリーマップ", Goal::design, "map",
     "利用者の活動に沿って、作る機能を優先度の段に分けて並べます",
     When::always,
     "機能（画面・API）、文書の要件・課題",
     "利用者の活動を列に、その下にストーリーを優先度の行（必須・次・あと）に並べる",
     shared,
     "次のリリースに向けて", &storymapFrame},
    {"sitemap", "サイトの構成を描く", "サイトの構成", Goal::design, "list.bullet.indent",
     "ページの階層とつながりを、トップから順にたどれる図にします",
     When::ui,
     "ルーティング・ページ・ナビゲーション",
     "トップから階層をたどる木（tree）。ページは図形（名前と役割の一行。元のファイルはフレームの files に）",
     shared,
     "管理画面は除いて", nullptr},
    {"arch", "システム構成を設計する", "システム構成", Goal::design, "cpu",
     "システムを作る部品と、その間のつながりを設計します",
     When::always,
     "文書の要件、すでにあるコードの構成・外部サービス・設定",
     "部品（画面・サーバ・データベース・外部サービス）を図形、やり取りを線（何を渡すかをラベルに）。層ごとのまとまりに",
     "要件が読み取れなければ、何を作るか聞く",
     "スマホアプリと API を分けたい", nullptr},
    {"docs", "資料の論点を整理する", "資料の論点", Goal::research, "doc.text.magnifyingglass",
     "資料を読んで、論点・決まったこと・まだ決まっていないことを分けて並べます",
     When::docs,
     "文書（仕様・議事録・調査メモ・論文）",
     "論点ごとのまとまりに、決まったこと・まだ決まっていないこと・根拠を分けて並べる。根拠の文書をリンク",
     shared,
     "先週の議事録だけ", nullptr},
    {"research", "研究の問いと進み具合を整理する", "研究の整理", Goal::research, "flask",
     "問い・仮説・検証・分かったことを、段階ごとに並べます",
     When::research,
     "ノート・データ・分析・論文・実験の記録",
     "問い → 仮説 → 検証（実験・分析）→ 分かったこと、の段階。それぞれに元のファイルのリンク。まだの所は空けておく",
     shared,
     "二つ目の実験まで", nullptr},
    {"sources", "資料や先行研究を突き合わせる", "資料の突き合わせ", Goal::research, "doc.on.doc",
     "集めた資料を一覧にして、扱っている問い・方法・分かったこと・こちらとの関係を並べます",
     When::docs,
     "論文・記事・調査メモ・PDF の見出しと要旨。すでに引用や参考文献の一覧があればそれも",
     "資料ごとに面のあるフレーム（出典・扱う問い・方法・分かったことの箇条書き）を作り、主題ごとのまとまりに分ける。同じことを言っている資料・食い違う資料は線で結ぶ",
     "読めない資料（本や外部の論文）は、出典だけの付箋を置いて分かると示す",
     "この半年に読んだ分だけ", nullptr},
    {"hypothesis", "問いと仮説を立てる", "問いと仮説", Goal::research, "questionmark.diamond",
     "主題から、問い・仮説・確かめ方・必要な材料を並べます",
     When::always,
     "補足の主題について、メモ・資料・データ・コードにある手がかり",
     "大きな問いを根にした木（tree）。問いの下に仮説、その下に確かめ方（実験・分析・調査）と必要な材料",
     "主題が補足に無く、プロジェクトからも決められなければ聞く",
     "離脱が多い理由について", nullptr},
    {"argument", "主張と根拠を組み立てる", "主張と根拠", Goal::research, "text.quote",
     "言いたいことを軸に、根拠・反論・出典を並べます",
     When::always,
     "補足の主張に関わるメモ・資料・データ・記録",
     "主張を根にした木（tree）。主張の下に根拠、根拠の下に出典（元の資料やファイルのリンク）。反論と、それへの答えは別のまとまりに",
     "主張が補足に無ければ、材料から候補を挙げて聞く",
     "この方式を選んだ理由をまとめたい", nullptr},
    {"experiments", "実験・分析の記録を整理する", "実験の記録", Goal::research, "chart.xyaxis.line",
     "実験や分析を、条件・手順・結果・気づきの形で並べます",
     When::research,
     "ノートブック・データ・分析の記録・実験のメモ",
     "時間軸（timeline）に実験や分析を並べ、それぞれに条件・結果・気づき。続きの実験は線で結ぶ",
     shared,
     "パラメータを変えた分だけ", nullptr},
    {"outline", "文章の構成を組む", "文章の構成", Goal::research, "list.number",
     "報告・論文・記事の章立てを、各章で言うことと材料が分かる形にします",
     When::codeOrDocs,
     "メモ・資料・データ・すでに書いた下書き",
     "章を順に並べ（column）、各章に言うこと（一行）と、使う材料へのリンク。まだ材料の無い章は空けておく",
     "何についての文章かが補足に無ければ聞く",
     "学会の発表用に", nullptr},
    {"notes", "メモを束ねて整理する", "メモの整理", Goal::think, "note.text",
     "散らばったメモを主題ごとに束ね、何が言えて何が抜けているかを並べます",
     When::codeOrDocs,
     "メモ・下書き・議事録・ボードに置いてある付箋",
     "主題ごとのまとまりに、元のメモを短くした付箋を並べる。重なっているものは一つにし、抜けている所は空の付箋で示す",
     shared,
     "この一週間のメモだけ", nullptr},
    {"minutes", "議事録から決めたことと宿題を出す", "決めたことと宿題", Goal::plan, "person.2.wave.2",
     "打ち合わせの記録から、決めたこと・宿題・持ち越した論点を分けて並べます",
     When::docs,
     "議事録・打ち合わせのメモ・やり取りの記録",
     "決めたこと・宿題（だれが・いつまで）・持ち越した論点の 3 つのまとまりに分け、元の記録にリンク",
     "だれがやるか・いつまでかが記録に無ければ、空けておく",
     "今日の打ち合わせの分", nullptr},
    {"terms", "用語の地図を作る", "用語の地図", Goal::research, "character.book.closed",
     "このプロジェクトで使われている言葉と、その意味と関係を図にします",
     When::codeOrDocs,
     "文書の用語、コードの型の名前",
     "用語を図形（意味の一行）、関係を線（ラベルで関係の種類）。まとまりごとに",
     shared,
     "ドメインの言葉だけ", nullptr},
    {"concept", "概念図を描く", "概念図", Goal::think, "circle.hexagongrid",
     "考えている概念と、それらの間の関係を図にします",
     When::always,
     "補足のテーマについて、プロジェクトに関係する記述",
     "中心の概念から、概念を図形、関係を線（ラベルで関係の種類）",
     "テーマが補足に無く、プロジェクトからも決められなければ聞く",
     "このサービスの価値について", nullptr},
    {"stakeholders", "関係者の地図を描く", "関係者の地図", Goal::think, "person.3",
     "関わる人や組織と、その間のやり取りを図にします",
     When::always,
     "文書やメモに出てくる関係者・役割、コードの権限・役割の定義",
     "関係者を図形（役割・関心）、やり取りを線（何をやり取りするかをラベルに）",
     shared,
     "社外の関係者も含めて", nullptr},
    {"mindmap", "マインドマップを描く", "マインドマップ", Goal::think, "point.3.filled.connected.trianglepath.dotted",
     "テーマを中心に、関連することを枝分かれで広げます",
     When::always,
     "補足のテーマについて、プロジェクトに関係する記述",
     "テーマを根にした木（tree）。枝は観点、葉は具体",
     "テーマが補足に無ければ聞く",
     "新機能のアイデア", nullptr},
    {"why", "課題と原因を分析する", "課題と原因", Goal::think, "arrow.down.right.and.arrow.up.left",
     "課題の原因を、なぜを重ねて掘り下げた図にします",
     When::always,
     "補足の課題に関係する記述（コード・文書・メモ・データ）と、残っている TODO",
     "課題を根にした木（tree）。原因を枝分かれで掘り下げ、根拠のある原因に元のファイルのリンク",
     "課題が補足に無ければ聞く",
     "起動が遅い", nullptr},
    {"issues", "論点を洗い出す", "論点", Goal::think, "questionmark.circle",
     "テーマについて考えるべき論点を、まとまりごとに並べます",
     When::always,
     "補足のテーマについての文書・メモ・コード",
     "論点を問いの形で、まとまりごとに並べる。根拠があればリンク",
     "テーマが補足に無ければ聞く",
     "課金を始めるにあたって", nullptr},
    {"roadmap", "ロードマップを引く", "ロードマップ", Goal::plan, "calendar.day.timeline.left",
     "やることを、時期ごとに並べた計画にします",
     When::always,
     "計画・課題・TODO の記述（文書・メモ）と、作りかけの所",
     "時間軸（timeline）に段階（when）と、その段階でやること",
     shared,
     "次の 3 か月", nullptr},
    {"wbs", "作業を分解する", "作業の分解", Goal::plan, "list.bullet.indent",
     "目標を、小さな作業に分けて並べます",
     When::always,
     "補足の目標に関係する文書・メモ・コード",
     "目標を根にした木（tree）。作業 → 小さな作業。作業の間の順序は線で",
     "目標が補足に無ければ聞く",
     "決済を入れるまで", nullptr},
    {"kanban", "カンバンを作る", "カンバン", Goal::plan, "rectangle.split.3x1.fill",
     "「やること・やっている・やった」の枠を置き、プロジェクトの TODO から中身を下書きします",
     When::always,
     "TODO・FIXME（コード・文書・メモ）、作りかけの所、書き出してある課題",
     "やること・やっている・やったの列に付箋（元のファイルは付箋の文に書く）",
     shared,
     "UI の作業だけ", &kanbanFrame},
    {"kpt", "KPT でふりかえる", "KPT", Goal::plan, "arrow.uturn.backward.circle",
     "「続けること・問題・次に試すこと」の枠を置き、最近の記録から下書きします",
     When::always,
     "最近の変更、記録・議事録・メモ",
     "Keep・Problem・Try の列に付箋",
     "記録が無ければ枠だけにして、人が書くのを待つ",
     "今週のふりかえり", &kptFrame},
    {"risks", "リスクを洗い出す", "リスク", Goal::plan, "exclamationmark.triangle",
     "起こりうる問題を、影響の大きさと起こりやすさで並べます",
     When::always,
     "変更中の所、外部への依存、TODO、文書やメモに書かれた懸念",
     "リスクを付箋（何が起きるか・影響）にし、影響の大きさ（行）と起こりやすさ（列）の表（lanes）に並べる",
     shared,
     "リリース前の確認", nullptr},
    {"decisions", "決めたことを記録する", "決めたこと", Goal::plan, "checkmark.seal",
     "ボードや資料から、決めたこと・その理由・選ばなかった案を記録します",
     When::notes,
     "ボードの内容、文書やメモの決定・議事録",
     "決めたことごとに、理由と選ばなかった案を並べる",
     shared,
     "今日の打ち合わせの分", nullptr},
    {"deck", "発表の資料を作る", "発表の資料", Goal::present, "play.rectangle",
     "プロジェクトの材料から、そのまま発表できるスライドの資料を作ります。カンペ付き",
     When::always,
     "補足の聞き手と目的。プロジェクトの文書・データ・ボードの図から、言いたいことの根拠になるもの",
     "先に slide_guide で使える言葉を読む。deck: true のフレームに slide を発表の順に並べ、中身はスライドの中に部品で組む。構成・枚数・文字の量・見せ方は、補足の聞き手と目的に合わせて決める（型は無い）。カンペは notes に",
     "聞き手と目的が分からなければ聞く。根拠のない数字は作らず、確かめが要る所は notes に書く",
     "投資家向けに 10 枚で", nullptr},
};

// Stops at the first null entry or after count entries, whichever comes first, and needs both
// limits. With the story map's lanes and a count of 4 it appends three labels and ends at the
// null; with the blueprint's lanes it appends four and ends at the count, where a further read
// would leave the array.
QStringList starterTexts(const char* const* texts, std::size_t count)
{
    QStringList out;
    for (std::size_t i = 0; i < count && texts[i]; ++i)
        out.append(QString::fromUtf8(texts[i]));
    return out;
}

// Decodes one row into an owning Starter. Ids and icon names are ASCII and go through
// fromLatin1(); the other texts are Japanese and need fromUtf8(), which relies on the literals
// being compiled as UTF-8.
Starter starterOf(const StarterRow& row)
{
    Starter starter;
    starter.id = QString::fromLatin1(row.id);
    starter.name = QString::fromUtf8(row.name);
    starter.badge = QString::fromUtf8(row.badge);
    starter.goal = row.goal;
    starter.symbol = QString::fromLatin1(row.symbol);
    starter.summary = QString::fromUtf8(row.summary);
    starter.when = row.when;
    starter.look = QString::fromUtf8(row.look);
    starter.shape = QString::fromUtf8(row.shape);
    starter.missing = QString::fromUtf8(row.missing);
    starter.hint = QString::fromUtf8(row.hint);
    // Without a frame the optional stays empty, which differs from a skeleton with no labels. When
    // there is one, std::size gives the capacity of the arrays, 4 and 3, not the number of labels
    // in use, so starterTexts() still has to look for null. The layout is lanes for each frame,
    // including those that have only columns.
    if (row.skeleton) {
        starter.skeleton = Starter::Skeleton{QString::fromUtf8(row.skeleton->title), FrameLayout::lanes,
                                             starterTexts(row.skeleton->lanes, std::size(row.skeleton->lanes)),
                                             starterTexts(row.skeleton->steps, std::size(row.skeleton->steps))};
    }
    return starter;
}

} // namespace

// The list is converted on the first call, and later calls return the same object. Initialisation
// of a local static is thread-safe in C++, so concurrent first calls still build it once. The
// reference stays valid until the statics are destroyed at exit.
const QList<Starter>& all()
{
    static const QList<Starter> starters = [] {
        QList<Starter> out;
        // The row count is known, so one allocation is enough. The cast is there because QList
        // counts in signed qsizetype while std::size returns an unsigned value.
        out.reserve(qsizetype(std::size(catalogue)));
        for (const StarterRow& row : catalogue)
            out.append(starterOf(row));
        return out;
    }();
    return starters;
}

// Walks the list from the front, which is enough for a catalogue this small. The comparison is
// case-sensitive, so "Deck" finds nothing while "deck" does; an unknown or empty id gives nullopt.
// The result is a copy, so a caller may change it without touching the shared list.
std::optional<Starter> starter(const QString& id)
{
    const QList<Starter>& starters = all();
    const auto it = std::find_if(starters.begin(), starters.end(), [&](const Starter& s) { return s.id == id; });
    if (it == starters.end())
        return std::nullopt;
    return *it;
}

} // namespace wexly::StarterRegistry

// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/project/ProjectFacts.h"
#include "domain/project/Starter.h"

#include <QtCore/QSet>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace starter_tests {

// Cases name only the fields of the facts they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace wexly;

namespace {

// Checks the starter catalogue, lookup, form, visibility, picking, search and playbook text
// against literal expected values. The helpers turn UTF-8 literals into Qt strings, fetch a
// catalogue entry by ID, and flatten a list of starters into one string of IDs, so a single
// comparison covers both membership and order. Most tests walk a table of cases, and where the
// checks do not stop the test a failing row leaves the later rows running. The catalogue is shared
// state that the tests read and never change; tests that need a variant edit their own copy.
// Adding, removing or reordering a starter therefore means updating several tables here together.
QString q(const char* text)
{
    return QString::fromUtf8(text);
}

QStringList texts(std::initializer_list<const char*> values)
{
    QStringList out;
    for (const char* value : values)
        out.append(q(value));
    return out;
}

// Returns a copy, so callers may edit it freely. An unknown ID is reported by a non-fatal check
// and a default Starter takes its place, so the caller's comparisons still run and fail after the
// message that names the ID.
Starter catalogued(const char* id)
{
    const std::optional<Starter> found = StarterRegistry::starter(q(id));
    EXPECT_TRUE(found.has_value()) << id;
    return found.value_or(Starter{});
}

// Joins the IDs with single spaces in list order; an empty list gives an empty string, which the
// tables write as "".
QString ids(const QList<Starter>& starters)
{
    QStringList out;
    for (const Starter& starter : starters)
        out.append(starter.id);
    return out.join(u' ');
}

TEST(StarterRegistry, catalogueHoldsThirtyFiveUniqueStartersInOrder)
{
    // Bound by reference because the last check of this test compares addresses.
    const QList<Starter>& all = StarterRegistry::all();
    // Fatal on purpose: first() and last() below need a list that is not empty.
    ASSERT_EQ(all.size(), 35);
    EXPECT_EQ(all.first().id, u"structure");
    EXPECT_EQ(all.last().id, u"deck");
    QSet<QString> seen;
    QStringList skeletons;
    int sharedMissing = 0;
    for (const Starter& starter : all) {
        EXPECT_FALSE(seen.contains(starter.id)) << starter.id.toStdString();
        seen.insert(starter.id);
        // Walks pointers to the members, so no string is copied. All eight texts must be filled in
        // for each starter.
        for (const QString* text : {&starter.name, &starter.badge, &starter.symbol, &starter.summary, &starter.look,
                                    &starter.shape, &starter.missing, &starter.hint})
            EXPECT_FALSE(text->isEmpty()) << starter.id.toStdString();
        if (starter.skeleton)
            skeletons.append(starter.id);
        // The sentence is compared whole, so a change of one character in a starter's text drops
        // it from the count. 18 of the 35 starters share it; deck, for one, has its own wording,
        // as the playbook test shows.
        if (starter.missing == q("材料がプロジェクトに無い所は作り話で埋めず、推測と分かる形で置くか、聞く"))
            ++sharedMissing;
    }
    // The IDs were gathered in catalogue order, so this pins which starters have a skeleton and
    // also their order.
    EXPECT_EQ(skeletons, texts({"blueprint", "storymap", "kanban", "kpt"}));
    EXPECT_EQ(sharedMissing, 18);
    // The same list every time, shared rather than rebuilt.
    EXPECT_EQ(&StarterRegistry::all(), &all);
}

TEST(StarterRegistry, lookupIsByExactID)
{
    // One entry is compared field by field, to show that the lookup returns the whole record and
    // not just a matching ID.
    const Starter kpt = catalogued("kpt");
    EXPECT_EQ(kpt.name, q("KPT でふりかえる"));
    EXPECT_EQ(kpt.badge, q("KPT"));
    EXPECT_EQ(kpt.goal, Starter::Goal::plan);
    EXPECT_EQ(kpt.symbol, q("arrow.uturn.backward.circle"));
    EXPECT_EQ(kpt.hint, q("今週のふりかえり"));
    // Dereferencing an empty optional is undefined, so the test stops here if the skeleton is
    // absent.
    ASSERT_TRUE(kpt.skeleton.has_value());
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. The kpt skeleton leaves the third place empty and fills the fourth; blueprint
    // below does the reverse, so swapping the two lists would be noticed.
    EXPECT_EQ(*kpt.skeleton, (Starter::Skeleton{q("ふりかえり"), FrameLayout::lanes, {}, texts({"Keep", "Problem", "Try"})}));
    const Starter blueprint = catalogued("blueprint");
    ASSERT_TRUE(blueprint.skeleton.has_value());
    EXPECT_EQ(*blueprint.skeleton, (Starter::Skeleton{q("サービスブループリント"), FrameLayout::lanes,
                                                      texts({"顧客の行動", "表の接点", "裏の処理", "支える仕組み"}), {}}));
    // Near misses: other case, a trailing space, the empty string and an unknown word. Lookup
    // neither trims nor folds case.
    for (const char* missing : {"KPT", "kpt ", "", "Structure", "nothing"})
        EXPECT_FALSE(StarterRegistry::starter(q(missing)).has_value()) << missing;
}

TEST(Starter, formOfEveryCatalogueStarterAndOfUnknownIDs)
{
    // The catalogue's shape column, one pair per starter in order.
    const char* const expected =
        "structure:map deps:flow database:map screens:flow components:map process:flow change:map reqs:notes "
        "blueprint:lanes journey:lanes storymap:lanes sitemap:tree arch:map docs:notes research:timeline sources:map "
        "hypothesis:tree argument:tree experiments:timeline outline:tree notes:notes minutes:notes terms:map "
        "concept:map stakeholders:map mindmap:tree why:flow issues:tree roadmap:timeline wbs:tree kanban:lanes "
        "kpt:lanes risks:lanes decisions:notes deck:deck";
    // Builds the same "id:form" pairs as the literal above, so a wrong form, a missing starter and
    // a changed order all show up in one comparison.
    QStringList forms;
    for (const Starter& starter : StarterRegistry::all())
        forms.append(starter.id + u':' + toString(starter.form()));
    EXPECT_EQ(forms.join(u' '), q(expected));
    // A starter built by hand with nothing but an ID set. The ID decides the form: "why" gives
    // flow in the catalogue, while "Why" is not recognised and falls back to map, as "elsewhere"
    // does.
    Starter outside;
    outside.id = QStringLiteral("elsewhere");
    EXPECT_EQ(outside.form(), StarterForm::map);
    outside.id = QStringLiteral("Why");
    EXPECT_EQ(outside.form(), StarterForm::map);
}

TEST(Starter, readsLabelFollowsTheCondition)
{
    struct Case {
        const char* id;
        Starter::When when;
        const char* label;
    };
    // The condition chooses the label, but for always and codeOrDocs the ID matters too: deck
    // reads as made from materials, while reqs and outline read as reading the project. The "x"
    // rows show that git and dirty need no known ID.
    const Case cases[] = {
        {"deck", Starter::When::always, "材料から作る"},       {"reqs", Starter::When::always, "プロジェクトを読む"},
        {"outline", Starter::When::codeOrDocs, "プロジェクトを読む"}, {"deck", Starter::When::codeOrDocs, "材料から作る"},
        {"structure", Starter::When::code, "コードを読む"},     {"docs", Starter::When::docs, "文書を読む"},
        {"screens", Starter::When::ui, "画面のコードを読む"},   {"database", Starter::When::database, "定義を読む"},
        {"research", Starter::When::research, "資料を読む"},   {"x", Starter::When::git, "Git を見る"},
        {"x", Starter::When::dirty, "変更を見る"},             {"decisions", Starter::When::notes, "ボードを読む"},
    };
    for (const Case& c : cases) {
        Starter starter;
        starter.id = q(c.id);
        starter.when = c.when;
        EXPECT_EQ(starter.readsLabel(), q(c.label)) << c.id;
    }
    // The same two labels again, now through the condition that the catalogue itself stores for
    // these starters.
    EXPECT_EQ(catalogued("deck").readsLabel(), q("材料から作る"));
    EXPECT_EQ(catalogued("outline").readsLabel(), q("プロジェクトを読む"));
}

TEST(Starter, isShownByCondition)
{
    using W = Starter::When;
    const ProjectFacts nothing;
    // Code counts as present through the languages. The next facts hold codeFiles = 3 but no
    // language, and neither the code nor the codeOrDocs condition accepts them.
    const ProjectFacts code{.languages = texts({"Swift"}), .codeFiles = 1};
    const ProjectFacts countedOnly{.codeFiles = 3};
    const ProjectFacts docs{.hasDocs = true, .documentFiles = 1};
    // Leaves hasDocs unset although documentFiles is 3, so the docs condition must refuse these
    // facts while the research condition accepts them.
    const ProjectFacts research{.hasResearch = true, .documentFiles = 3};
    const ProjectFacts ui{.hasUI = true};
    const ProjectFacts database{.hasDatabase = true};
    const ProjectFacts git{.hasGit = true};
    const ProjectFacts dirty{.isDirty = true};
    const ProjectFacts notes{.hasHumanNotes = true};
    struct Case {
        W when;
        // Points at the facts declared above, which outlive the table. Membership is decided by
        // address, so two facts with equal fields would still count as different.
        std::initializer_list<const ProjectFacts*> shownFor;
    };
    const Case cases[] = {
        {W::always, {&nothing, &code, &countedOnly, &docs, &research, &ui, &database, &git, &dirty, &notes}},
        {W::code, {&code}},
        {W::docs, {&docs}},
        {W::codeOrDocs, {&code, &docs}},
        {W::ui, {&ui}},
        {W::database, {&database}},
        {W::research, {&docs, &research}},
        {W::git, {&git}},
        {W::dirty, {&dirty}},
        {W::notes, {&notes}},
    };
    // The order gives the index printed on failure: "facts #5" is ui, counting from nothing as 0.
    // A new set of facts has to be added here as well as to the rows that should show it.
    const ProjectFacts* every[] = {&nothing, &code, &countedOnly, &docs, &research, &ui, &database, &git, &dirty, &notes};
    for (const Case& c : cases) {
        Starter starter;
        starter.when = c.when;
        // Tries each condition against each set of facts, 10 by 10, so facts that wrongly pass are
        // caught as well as facts that wrongly fail.
        for (std::size_t i = 0; i < std::size(every); ++i) {
            const bool expected = std::find(c.shownFor.begin(), c.shownFor.end(), every[i]) != c.shownFor.end();
            EXPECT_EQ(starter.isShown(*every[i]), expected) << "when #" << int(c.when) << " for facts #" << i;
        }
    }
    // Ties the rules to the conditions stored in the catalogue; structure, for example, stays
    // hidden when files were counted but no language was found.
    EXPECT_TRUE(catalogued("research").isShown(docs));
    EXPECT_FALSE(catalogued("decisions").isShown(docs));
    EXPECT_TRUE(catalogued("decisions").isShown(notes));
    EXPECT_FALSE(catalogued("structure").isShown(countedOnly));
}

TEST(Starter, goalsAndFormsFromTheirRawValues)
{
    using G = Starter::Goal;
    // Fixes the declaration order, which the label table below relies on when it uses int(goal) as
    // an index.
    EXPECT_EQ(allCases<G>(), (QList<G>{G::develop, G::design, G::research, G::think, G::plan, G::present}));
    const char* const goalLabels[] = {"開発", "設計・デザイン", "調査・研究", "関係・思考の整理", "計画・ふりかえり", "資料・発表"};
    for (const G goal : allCases<G>()) {
        EXPECT_EQ(label(goal), q(goalLabels[int(goal)]));
        // Starts from a value that differs from every goal but the last, so a fromString that
        // returns true without writing its output is caught for the others.
        G back = G::present;
        EXPECT_TRUE(fromString(toString(goal), back));
        EXPECT_EQ(back, goal);
    }
    G goal = G::plan;
    EXPECT_TRUE(fromString(q("開発"), goal));
    EXPECT_EQ(goal, G::develop);
    // The stored text of a goal is its Japanese label. The English case name, a trailing space and
    // a mere beginning of a label ("設計" for "設計・デザイン") are all refused.
    for (const char* wrong : {"develop", "", "開発 ", "設計"})
        EXPECT_FALSE(fromString(q(wrong), goal)) << wrong;

    using F = StarterForm;
    EXPECT_EQ(allCases<F>(), (QList<F>{F::map, F::flow, F::tree, F::lanes, F::timeline, F::notes, F::deck}));
    const char* const formLabels[] = {"まとまりと関係の図", "流れ図", "木", "升の表", "時間の軸", "付箋の束", "スライドの資料"};
    for (const F form : allCases<F>())
        EXPECT_EQ(label(form), q(formLabels[int(form)]));
    // Forms work the other way round from goals: their stored text is the English name and the
    // label is for display, so the label itself is refused when read back.
    F form = F::map;
    EXPECT_TRUE(fromString(q("lanes"), form));
    EXPECT_EQ(form, F::lanes);
    EXPECT_EQ(label(form), q("升の表"));
    for (const char* wrong : {"Lanes", "升の表", "", "board"})
        EXPECT_FALSE(fromString(q(wrong), form)) << wrong;
}

TEST(Starter, equalityAndHashCoverTheSkeleton)
{
    const Starter kanban = catalogued("kanban");
    Starter changed = kanban;
    // Edits the copy alone, since Qt lists detach on write and kanban keeps its steps. removeLast
    // needs a list that is not empty.
    changed.skeleton->steps.removeLast();
    Starter bare = kanban;
    bare.skeleton.reset();
    // The first variant differs inside the skeleton, the second by having none, so both the
    // contents and the presence of the optional must count.
    for (const Starter& other : {changed, bare}) {
        EXPECT_NE(other, kanban);
        // Unequal values may share a hash in general, so this holds for these particular values.
        // The fixed seed of 3 makes the result repeatable between runs.
        EXPECT_NE(qHash(other, 3), qHash(kanban, 3));
    }
    // A separate lookup yields an equal value, which must hash the same under the same seed.
    EXPECT_EQ(qHash(catalogued("kanban"), 3), qHash(kanban, 3));
}

struct PickCase {
    const char* what;
    ProjectFacts facts;
    // Signed, so that the table can ask for a negative number of starters.
    qint64 total;
    const char* expected;
};

TEST(StarterRegistry, pickFillsFactBasedPlacesThenGeneralOnes)
{
    // Fact-based starters come first and general ones fill the rest. The rows fit a limit of the
    // total less two, but at least one: 6 leaves four fact-based places (structure screens deps
    // components, then blueprint concept), 4 leaves two, and both 1 and 0 leave one. Unused
    // fact-based places pass to general starters, as in the notes row, where decisions is followed
    // by three.
    const PickCase cases[] = {
        {"nothing found", {}, 6, "blueprint concept deck journey roadmap issues"},
        {"nothing found, four", {}, 4, "blueprint concept deck journey"},
        {"code with screens and git", {.languages = texts({"Swift"}), .hasUI = true, .hasGit = true, .codeFiles = 3}, 6,
         "structure screens deps components blueprint concept"},
        {"the same with a selection",
         {.languages = texts({"Swift"}), .hasUI = true, .hasGit = true, .hasSelection = true, .codeFiles = 3}, 6,
         "process structure screens deps blueprint concept"},
        {"documents only", {.hasDocs = true, .documentFiles = 10}, 6, "docs sources notes concept deck issues"},
        {"research files only", {.hasResearch = true, .documentFiles = 3}, 6,
         "research concept deck issues argument mindmap"},
        {"a person's notes, four", {.hasHumanNotes = true}, 4, "decisions blueprint concept deck"},
        {"code, four: two fact-based places", {.languages = texts({"Go"}), .hasDatabase = true, .codeFiles = 1}, 4,
         "structure database blueprint concept"},
        {"one wanted", {.languages = texts({"Go"}), .codeFiles = 1}, 1, "structure"},
        {"one wanted, nothing found", {}, 1, "blueprint"},
        {"none wanted still leaves the one fact-based place", {.languages = texts({"Go"}), .codeFiles = 1}, 0, "structure"},
        {"none wanted, nothing found", {}, 0, ""},
        {"a negative number", {}, -5, ""},
        {"more than there are",
         {}, 100, "blueprint concept deck journey roadmap issues kanban arch mindmap"},
    };
    for (const PickCase& c : cases)
        EXPECT_EQ(ids(StarterRegistry::pick(c.facts, c.total)), q(c.expected)) << c.what;
}

TEST(StarterRegistry, searchScoresEveryWordAndKeepsCatalogueOrderOnTies)
{
    struct Case {
        const char* query;
        const char* expected;
    };
    // Higher scores come first. For "図", structure to stakeholders score 4 by name or badge,
    // screens to why score 2 because the labels of the map and flow forms contain the character,
    // and sitemap scores 1 by its summary. Ordinary and ideographic spaces both separate words,
    // and a query made of nothing but spaces finds nothing.
    const Case cases[] = {
        {"", ""},
        {"　", ""},
        {"   ", ""},
        // badge begins with the word (6)
        {"カンバン", "kanban"},
        {"データ", "database"},
        // upper case in the query or the badge is lower-cased first
        {"KPT", "kpt"},
        {"Kpt", "kpt"},
        // begins (6), then contains (4), then goal or form label (2), in catalogue order within each
        {"関係", "stakeholders deps structure database components change arch sources notes terms concept mindmap why issues"},
        // contains in name or badge (4), then summary only (1)
        {"図", "structure deps database terms concept stakeholders screens components process change arch sources why sitemap"},
        {"作る", "components storymap terms kanban deck reqs arch"},
        // the form label alone
        {"木", "sitemap hypothesis argument outline mindmap issues wbs"},
        // every word must match: nothing of the tree form is under the develop goal
        {"木 開発", ""},
        {"表 作る", "deck storymap kanban"},
        {"リスク　洗い出す", "risks"},
        // tabs and line breaks stay inside a word
        {"カンバン\t", ""},
        {"カンバン\n", ""},
        // literal comparison: no width folding
        {"ｶﾝﾊﾞﾝ", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(StarterRegistry::search(q(c.query))), q(c.expected)) << c.query;
}

TEST(StarterRegistry, searchMatchesDecomposedInput)
{
    // "データ" typed with a combining sound mark.
    EXPECT_EQ(ids(StarterRegistry::search(QStringLiteral("テ\u3099ータ"))), q("database"));
}

TEST(Starter, playbookTexts)
{
    struct Case {
        const char* id;
        const char* note;
        // The frame already placed on the board, or no value when there is none.
        std::optional<QUuid> skeletonID;
        const char* expected;
    };
    // Written in lower case here, while the kanban text below expects the ID in upper case and
    // without braces.
    const QUuid frame = QUuid::fromString(QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0fa1b2c3d4"));
    // Two choices are traced. An empty note gives the "なし" sentence, but a note of two spaces is
    // kept as written, as is a line break inside a note. The last line names the existing frame
    // when the starter has a skeleton and an ID is given: kanban with an ID does, kanban without
    // one does not, and structure ignores its ID because it has no skeleton.
    const Case cases[] = {
        {"deps", "", std::nullopt,
         "この依頼は、クイックスタートの「依存関係図を描く」から始まった。作るもの：依存関係図。\n"
         "人の補足：なし（補足が無くても、プロジェクトを確かめて進める）\n"
         "進め方：\n"
         "- 見る所：import・require・use の文と、パッケージの定義（依存の一覧）\n"
         "- 構成の出発点（調査した内容に合わせて変えてよい）：モジュールを図形、依存を矢印（使う側から使われる側へ）。外部のライブラリは別のまとまりに。循環があれば目立つように（線のラベルで）\n"
         "- 足りないとき：材料がプロジェクトに無い所は作り話で埋めず、推測と分かる形で置くか、聞く\n"
         "- 題は「依存関係図」を出発点に、内容が分かる名前にする。外側のフレームは、まとめて扱う必要がある場合だけ使う"},
        {"kanban", "UI の作業だけ", frame,
         "この依頼は、クイックスタートの「カンバンを作る」から始まった。作るもの：カンバン。\n"
         "人の補足：UI の作業だけ\n"
         "進め方：\n"
         "- 見る所：TODO・FIXME（コード・文書・メモ）、作りかけの所、書き出してある課題\n"
         "- 構成の出発点（調査した内容に合わせて変えてよい）：やること・やっている・やったの列に付箋（元のファイルは付箋の文に書く）\n"
         "- 足りないとき：材料がプロジェクトに無い所は作り話で埋めず、推測と分かる形で置くか、聞く\n"
         "- 枠「カンバン」（id 0A1B2C3D-4E5F-4A6B-8C7D-9E0FA1B2C3D4）はすでにボードに置いてある。新しく外側のフレームを作らず、この枠の中を埋める（lane / step を使う）"},
        {"kanban", "  ", std::nullopt,
         "この依頼は、クイックスタートの「カンバンを作る」から始まった。作るもの：カンバン。\n"
         "人の補足：  \n"
         "進め方：\n"
         "- 見る所：TODO・FIXME（コード・文書・メモ）、作りかけの所、書き出してある課題\n"
         "- 構成の出発点（調査した内容に合わせて変えてよい）：やること・やっている・やったの列に付箋（元のファイルは付箋の文に書く）\n"
         "- 足りないとき：材料がプロジェクトに無い所は作り話で埋めず、推測と分かる形で置くか、聞く\n"
         "- 題は「カンバン」を出発点に、内容が分かる名前にする。外側のフレームは、まとめて扱う必要がある場合だけ使う"},
        {"structure", "アプリ本体\nだけ", frame,
         "この依頼は、クイックスタートの「プロジェクトの構成図を描く」から始まった。作るもの：構成図。\n"
         "人の補足：アプリ本体\nだけ\n"
         "進め方：\n"
         "- 見る所：フォルダの形と、まとまりごとの入口（起動する所・主な型）。import や参照で、まとまり同士の依存を確かめる\n"
         "- 構成の出発点（調査した内容に合わせて変えてよい）：役割ごとのまとまり（層・機能）をフレームにし、中にモジュールを図形で並べる（名前と役割の一行。元のファイルはまとまりのフレームの files に）。まとまり同士の依存を線で結び、つながるまとまりは隣に置く\n"
         "- 足りないとき：材料がプロジェクトに無い所は作り話で埋めず、推測と分かる形で置くか、聞く\n"
         "- 題は「構成図」を出発点に、内容が分かる名前にする。外側のフレームは、まとめて扱う必要がある場合だけ使う"},
        {"deck", "投資家向けに 10 枚で", std::nullopt,
         "この依頼は、クイックスタートの「発表の資料を作る」から始まった。作るもの：発表の資料。\n"
         "人の補足：投資家向けに 10 枚で\n"
         "進め方：\n"
         "- 見る所：補足の聞き手と目的。プロジェクトの文書・データ・ボードの図から、言いたいことの根拠になるもの\n"
         "- 構成の出発点（調査した内容に合わせて変えてよい）：先に slide_guide で使える言葉を読む。deck: true のフレームに slide を発表の順に並べ、中身はスライドの中に部品で組む。構成・枚数・文字の量・見せ方は、補足の聞き手と目的に合わせて決める（型は無い）。カンペは notes に\n"
         "- 足りないとき：聞き手と目的が分からなければ聞く。根拠のない数字は作らず、確かめが要る所は notes に書く\n"
         "- 題は「発表の資料」を出発点に、内容が分かる名前にする。外側のフレームは、まとめて扱う必要がある場合だけ使う"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(catalogued(c.id).playbook(q(c.note), c.skeletonID), q(c.expected)) << c.id;
}

TEST(Starter, playbookOfAStarterWithEmptyFields)
{
    // With all fields at their defaults, each heading and the quotation marks stay and the values
    // between them are empty. The null QString counts as an empty note, the omitted frame ID takes
    // the path without a frame, and the text ends without a line break.
    Starter blank;
    EXPECT_EQ(blank.playbook(QString()),
              q("この依頼は、クイックスタートの「」から始まった。作るもの：。\n"
                "人の補足：なし（補足が無くても、プロジェクトを確かめて進める）\n進め方：\n- 見る所：\n"
                "- 構成の出発点（調査した内容に合わせて変えてよい）：\n- 足りないとき：\n"
                "- 題は「」を出発点に、内容が分かる名前にする。外側のフレームは、まとめて扱う必要がある場合だけ使う"));
}

} // namespace

} // namespace starter_tests

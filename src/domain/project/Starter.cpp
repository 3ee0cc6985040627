// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/project/Starter.h"

#include "domain/core/EnumNames.h"
#include "domain/project/ProjectFacts.h"

#include <QtCore/QCoreApplication>

#include <algorithm>

namespace wexly {

namespace {

// Gives starters their names and labels, decides which of them suit a project, searches them, and
// writes the instruction text that goes with a chosen one. The name arrays are indexed by enum
// value, so their order must follow the enums. Stored texts double as localisation keys: the
// display functions translate them, while stored names and the instruction text use them as they
// are. In the registry, pick() tests candidates with isShown(), and search() scores the translated
// texts.
const char* const goalNames[] = {"開発", "設計・デザイン", "調査・研究", "関係・思考の整理", "計画・ふりかえり", "資料・発表"};
const char* const formNames[] = {"map", "flow", "tree", "lanes", "timeline", "notes", "deck"};
// Runs parallel to formNames: a new form needs an entry at the same position in both.
const char* const formLabels[] = {"まとまりと関係の図", "流れ図", "木", "升の表", "時間の軸", "付箋の束", "スライドの資料"};

// A stored text looked up as its own localisation key.
QString starterText(const QString& key)
{
    // Empty text skips the lookup and stays empty. When no translation is found, translate()
    // returns the key itself, so the Japanese text is shown.
    return key.isEmpty() ? key : QCoreApplication::translate("Wexly", key.toUtf8().constData());
}

} // namespace

QString toString(Starter::Goal goal)
{
    const auto i = std::size_t(goal);
    return i < std::size(goalNames) ? QString::fromUtf8(goalNames[i]) : QString();
}

// Expects the stored Japanese name exactly, not the translated label. Without a match, out keeps
// its old value.
bool fromString(QStringView text, Starter::Goal& out)
{
    for (std::size_t i = 0; i < std::size(goalNames); ++i) {
        if (text == QString::fromUtf8(goalNames[i])) {
            out = Starter::Goal(i);
            return true;
        }
    }
    return false;
}

// Passes the stored name through the translation, so renaming a goal changes both what is saved
// and the key that translations are found by.
QString label(Starter::Goal goal)
{
    return starterText(toString(goal));
}

QString toString(StarterForm form)
{
    return enumName(form, formNames);
}

bool fromString(QStringView text, StarterForm& out)
{
    return enumFromName(text, out, formNames);
}

QString label(StarterForm form)
{
    const auto i = std::size_t(form);
    return i < std::size(formLabels) ? localizedText(formLabels[i]) : QString();
}

template <>
QList<Starter::Goal> allCases<Starter::Goal>()
{
    return enumCases<Starter::Goal>(goalNames);
}

template <>
QList<StarterForm> allCases<StarterForm>()
{
    return enumCases<StarterForm>(formNames);
}

bool Starter::isShown(const ProjectFacts& facts) const
{
    // The switch has no default, which lets the compiler warn about a condition without a case; a
    // value outside the enum ends in the false below.
    switch (when) {
    case When::always:
        return true;
    case When::code:
        return facts.hasCode();
    case When::docs:
        return facts.hasDocs;
    case When::codeOrDocs:
        return facts.hasCode() || facts.hasDocs;
    case When::ui:
        return facts.hasUI;
    case When::database:
        return facts.hasDatabase;
    case When::research:
        // Documents alone are enough to organise research from.
        return facts.hasResearch || facts.hasDocs;
    case When::git:
        return facts.hasGit;
    case When::dirty:
        return facts.isDirty;
    case When::notes:
        return facts.hasHumanNotes;
    }
    return false;
}

// Finds the form by the starter's id, since the form is not stored. An id in no row gets the map:
// "kanban" gives lanes, "structure" gives map. A new starter of another form needs its id added
// here.
StarterForm Starter::form() const
{
    struct FormIDs {
        StarterForm form;
        // Seven slots fit the tree row exactly; shorter rows end in null pointers, which the loop
        // must test before comparing.
        const char* ids[7];
    };
    static const FormIDs table[] = {
        {StarterForm::flow, {"deps", "screens", "process", "why"}},
        {StarterForm::tree, {"sitemap", "mindmap", "wbs", "outline", "hypothesis", "argument", "issues"}},
        {StarterForm::lanes, {"blueprint", "storymap", "kanban", "kpt", "risks", "journey"}},
        {StarterForm::timeline, {"roadmap", "experiments", "research"}},
        {StarterForm::notes, {"notes", "minutes", "decisions", "reqs", "docs"}},
        {StarterForm::deck, {"deck"}},
    };
    for (const FormIDs& row : table) {
        for (const char* formID : row.ids) {
            if (formID && id == QLatin1StringView(formID))
                return row.form;
        }
    }
    return StarterForm::map;
}

QString Starter::readsLabel() const
{
    switch (when) {
    case When::always:
    case When::codeOrDocs:
        // The deck wording applies only under these two conditions; with another one, the deck
        // would get that condition's label.
        return localizedText(id == u"deck" ? "材料から作る" : "プロジェクトを読む");
    case When::code:
        return localizedText("コードを読む");
    case When::docs:
        return localizedText("文書を読む");
    case When::ui:
        return localizedText("画面のコードを読む");
    case When::database:
        return localizedText("定義を読む");
    case When::research:
        return localizedText("資料を読む");
    case When::git:
        return localizedText("Git を見る");
    case When::dirty:
        return localizedText("変更を見る");
    case When::notes:
        return localizedText("ボードを読む");
    }
    return QString();
}

QString Starter::displayName() const
{
    return starterText(name);
}

QString Starter::displayBadge() const
{
    return starterText(badge);
}

QString Starter::displaySummary() const
{
    return starterText(summary);
}

// Builds the text line by line from the stored Japanese name and badge, not the display forms, so
// it reads the same in every interface language. The note is inserted unchanged.
QString Starter::playbook(const QString& note, const std::optional<QUuid>& skeletonID) const
{
    QStringList lines;
    lines.append(QStringLiteral("この依頼は、クイックスタートの「") + name + QStringLiteral("」から始まった。作るもの：") + badge +
                 QStringLiteral("。"));
    // A note of spaces is still the person's note.
    lines.append(QStringLiteral("人の補足：") +
                 (note.isEmpty() ? QStringLiteral("なし（補足が無くても、プロジェクトを確かめて進める）") : note));
    lines.append(QStringLiteral("進め方："));
    lines.append(QStringLiteral("- 見る所：") + look);
    lines.append(QStringLiteral("- 構成の出発点（調査した内容に合わせて変えてよい）：") + shape);
    lines.append(QStringLiteral("- 足りないとき：") + missing);
    // Needs both the template and the id of a frame made from it. A starter with a skeleton but no
    // id given takes the other branch, which proposes a title instead of pointing at a frame.
    if (skeleton && skeletonID) {
        lines.append(QStringLiteral("- 枠「") + skeleton->title + QStringLiteral("」（id ") +
                     skeletonID->toString(QUuid::WithoutBraces).toUpper() +
                     QStringLiteral("）はすでにボードに置いてある。新しく外側のフレームを作らず、この枠の中を埋める（lane / step を使う）"));
    } else {
        lines.append(QStringLiteral("- 題は「") + badge +
                     QStringLiteral("」を出発点に、内容が分かる名前にする。外側のフレームは、まとめて扱う必要がある場合だけ使う"));
    }
    return lines.join(u'\n');
}

size_t qHash(const Starter::Skeleton& skeleton, size_t seed) noexcept
{
    return qHashMulti(seed, skeleton.title, int(skeleton.layout), skeleton.lanes, skeleton.steps);
}

// The skeleton's hash is chained through the seed, and the has_value() flag keeps a missing
// skeleton distinct in the input. A field added to Starter's equality may stay out of the hash,
// but a field outside that equality must not enter it.
size_t qHash(const Starter& starter, size_t seed) noexcept
{
    seed = qHashMulti(seed, starter.id, starter.name, starter.badge, toString(starter.goal), starter.symbol,
                      starter.summary, int(starter.when), starter.look, starter.shape, starter.missing, starter.hint,
                      starter.skeleton.has_value());
    return starter.skeleton ? qHash(*starter.skeleton, seed) : seed;
}

namespace StarterRegistry {

// Fills the list in two passes over the same result: first starters that fit the facts, up to
// limit, then general ones, up to total. A total of 6 gives a limit of 4; a total of 2 gives 1,
// because the limit does not drop below one.
QList<Starter> pick(const ProjectFacts& facts, qint64 total)
{
    // The fact-based starters leave two places for general ones.
    const qint64 limit = std::max<qint64>(total - 2, 1);
    QList<Starter> result;
    const auto add = [&](const char* id, qint64 cap) {
        // The cap is on the size of the whole list, not on one pass, so places the first pass
        // leaves free go to general starters: two fitting ones out of 6 leave room for four.
        if (result.size() >= cap)
            return;
        // An unknown id is skipped silently. A starter must also pass its own isShown(), even when
        // its row below applies, and is not added twice.
        const std::optional<Starter> found = starter(QString::fromLatin1(id));
        if (found && found->isShown(facts) && !result.contains(*found))
            result.append(*found);
    };
    // Row order is priority, as the first pass stops at the limit. With only code and an
    // interface, the candidates are structure, screens, deps and components, in that order; with a
    // limit of 3, components drops out.
    const struct {
        bool when;
        const char* id;
    } fitting[] = {
        {facts.hasSelection && facts.hasCode(), "process"},
        {facts.hasCode(), "structure"},
        {facts.hasUI, "screens"},
        {facts.hasDatabase, "database"},
        {facts.hasCode(), "deps"},
        {facts.hasDocs, "docs"},
        {facts.hasResearch, "research"},
        {facts.notesHeavy(), "sources"},
        {facts.hasHumanNotes, "decisions"},
        {facts.hasUI, "components"},
    };
    for (const auto& line : fitting) {
        if (line.when)
            add(line.id, limit);
    }
    static const char* const notesGeneral[] = {"notes",   "concept", "deck",    "issues",   "argument",
                                               "outline", "mindmap", "roadmap", "blueprint"};
    static const char* const general[] = {"blueprint", "concept", "deck", "journey", "roadmap",
                                          "issues",    "kanban",  "arch", "mindmap"};
    // Both arrays must have the same number of entries, nine now. With different sizes the
    // conditional would turn them into pointers, and the range loop would not compile.
    for (const char* id : facts.notesHeavy() ? notesGeneral : general)
        add(id, total);
    return result;
}

namespace {

// Lower-cased and composed, so that prefix and containment compare characters literally.
QString searchForm(const QString& text)
{
    return text.toLower().normalized(QString::NormalizationForm_C);
}

// Adds up the best match of each term. The starter's texts and the terms both go through
// searchForm(), and the texts are the translated ones, so a search follows the interface language.
int searchScore(const Starter& starter, const QStringList& terms)
{
    const QString name = searchForm(starter.displayName());
    const QString badge = searchForm(starter.displayBadge());
    const QString goal = searchForm(label(starter.goal));
    const QString form = searchForm(label(starter.form()));
    const QString summary = searchForm(starter.displaySummary());
    int score = 0;
    for (const QString& term : terms) {
        // The strongest match is tried first and each term scores once. One term that begins the
        // name and one found only in the summary give 6 + 1 = 7; a third term found nowhere turns
        // the whole score to 0.
        if (badge.startsWith(term) || name.startsWith(term))
            score += 6;
        else if (badge.contains(term) || name.contains(term))
            score += 4;
        else if (goal.contains(term) || form.contains(term))
            score += 2;
        else if (summary.contains(term))
            score += 1;
        else
            return 0; // every term must match somewhere
    }
    return score;
}

} // namespace

QList<Starter> search(const QString& query)
{
    // Words are split at spaces and ideographic spaces only; other white space stays inside.
    QStringList terms;
    const QString lowered = searchForm(query);
    qsizetype start = 0;
    // Runs one step past the end so that the last word is closed too; the size test must come
    // first to keep lowered[i] in range. For "a  b", i = 1 adds "a", i = 2 finds an empty stretch
    // and adds nothing, and i = 4 adds "b".
    for (qsizetype i = 0; i <= lowered.size(); ++i) {
        if (i == lowered.size() || lowered[i] == u' ' || lowered[i] == QChar(0x3000)) {
            if (i > start)
                terms.append(lowered.mid(start, i - start));
            start = i + 1;
        }
    }
    // A query that is empty or only spaces finds nothing, not everything.
    if (terms.isEmpty())
        return {};
    QList<std::pair<int, Starter>> scored;
    for (const Starter& starter : all()) {
        const int score = searchScore(starter, terms);
        if (score > 0)
            scored.append({score, starter});
    }
    // The stable sort keeps starters of equal score in the order of all().
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<Starter> out;
    out.reserve(scored.size());
    for (const auto& entry : scored)
        out.append(entry.second);
    return out;
}

} // namespace StarterRegistry

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/completion/EmmetEngine.h"

#include <gtest/gtest.h>

namespace EmmetEngineTests {

using wexly::EmmetEngine;
using Range = EmmetEngine::Range;

TEST(EmmetEngine, MapsLanguagesToSyntaxes)
{
    // Ids are matched exactly, so "HTML" gives no syntax although "html" does. The two React ids
    // share "jsx", while plain javascript and typescript give nullopt rather than falling back to
    // markup.
    const std::vector<std::pair<QString, std::optional<EmmetEngine::Syntax>>> cases = {
        {QStringLiteral("html"), EmmetEngine::Syntax{QStringLiteral("markup"), QStringLiteral("html")}},
        {QStringLiteral("javascriptreact"), EmmetEngine::Syntax{QStringLiteral("markup"), QStringLiteral("jsx")}},
        {QStringLiteral("typescriptreact"), EmmetEngine::Syntax{QStringLiteral("markup"), QStringLiteral("jsx")}},
        {QStringLiteral("css"), EmmetEngine::Syntax{QStringLiteral("stylesheet"), QStringLiteral("css")}},
        {QStringLiteral("scss"), EmmetEngine::Syntax{QStringLiteral("stylesheet"), QStringLiteral("scss")}},
        {QStringLiteral("less"), EmmetEngine::Syntax{QStringLiteral("stylesheet"), QStringLiteral("less")}},
        {QStringLiteral("javascript"), std::nullopt},
        {QStringLiteral("typescript"), std::nullopt},
        {QStringLiteral("markdown"), std::nullopt},
        {QStringLiteral("HTML"), std::nullopt},
    };
    for (const auto& [id, expected] : cases)
        EXPECT_EQ(EmmetEngine::syntax(id), expected) << id.toStdString();
}

TEST(EmmetEngine, ResolvesFieldMarkersIntoTextAndRanges)
{
    // The markers are single characters, so they are joined to the literals at run time and the
    // cases never spell out their values.
    const QChar s = EmmetEngine::fieldStart;
    const QChar e = EmmetEngine::fieldEnd;
    struct Case {
        QString raw;
        QString baseIndent;
        EmmetEngine::Expansion expected;
    };
    // Offsets refer to the finished text, after markers, numbers and colons are gone. In the first
    // case nine characters stand before field 2, which is empty at 9; the two characters ">
    // follow, so "value" starts at 11. In the second, 5 characters up to the line break, 4 of
    // indentation, a tab and 4 of <li> put the field at 14.
    const std::vector<Case> cases = {
        // Fields in text order whatever their numbers; the cursor at the first.
        {QStringLiteral("<a href=\"") + s + QStringLiteral("2:") + e + QStringLiteral("\">") + s + QStringLiteral("1:value") + e + QStringLiteral("</a>"),
         {},
         {QStringLiteral("<a href=\"\">value</a>"), 9, {Range{9, 0}, Range{11, 5}}}},
        // Continuation lines start with the line's indentation; the first does not.
        {QStringLiteral("<ul>\n\t<li>") + s + QStringLiteral("1:") + e + QStringLiteral("</li>\n</ul>"),
         QStringLiteral("    "),
         {QStringLiteral("<ul>\n    \t<li></li>\n    </ul>"), 14, {Range{14, 0}}}},
        // A start without an end keeps only the text before it.
        {QStringLiteral("<p>") + s + QStringLiteral("1:x</p>"), {}, {QStringLiteral("<p>"), 3, {}}},
        // No field: the cursor at the end. No colon: an empty placeholder.
        {QStringLiteral("margin: 10px;"), {}, {QStringLiteral("margin: 10px;"), 13, {}}},
        {QStringLiteral("a") + s + QStringLiteral("7") + e + QStringLiteral("b"), {}, {QStringLiteral("ab"), 1, {Range{1, 0}}}},
        // Placeholders count UTF-16 units.
        {s + QStringLiteral("1:\u65e5\U0001F600") + e + QStringLiteral("!"), {}, {QStringLiteral("\u65e5\U0001F600!"), 0, {Range{0, 3}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EmmetEngine::resolveFields(c.raw, c.baseIndent), c.expected) << c.raw.toStdString();
}

TEST(EmmetEngine, PreviewIsTheFirstLineMarkedWhenMoreFollow)
{
    // Only the text matters here: the cursor of 3 leaves no trace in the result.
    EXPECT_EQ(EmmetEngine::preview({QStringLiteral("<p></p>"), 3, {}}), QStringLiteral("<p></p>"));
    EXPECT_EQ(EmmetEngine::preview({QStringLiteral("<ul>\n\t<li></li>\n</ul>"), 0, {}}), QStringLiteral("<ul> \u2026"));
    // A default expansion has no first line to show, so the preview is empty and carries no
    // ellipsis.
    EXPECT_EQ(EmmetEngine::preview({}), QString());
}

// A script answering what the test sets, and recording what it was given.
struct FakeScript : EmmetEngine::Script {
    // Unset means the script gives no answer; set to an empty string it is an answer without text.
    // The engine has to turn both into nullopt.
    std::optional<QString> raw;
    std::optional<EmmetEngine::Extraction> found;
    // Holds the abbreviation as the engine passed it on, which is how a test sees that markers
    // were removed on the way.
    QString lastAbbreviation;
    // Counts expand and extract together, so an unchanged value shows that the engine refused the
    // input by itself. Calls to prepare are counted apart.
    int calls = 0;
    int prepared = 0;
    void prepare() override { ++prepared; }
    // Only the abbreviation is recorded; the other three arguments are ignored and nothing here
    // checks them.
    std::optional<QString> expand(const QString& abbreviation, const QString&, const QString&, const QString&) override
    {
        ++calls;
        lastAbbreviation = abbreviation;
        return raw;
    }
    // The answer ignores the line and the position, so any rejection of an extraction comes from
    // the engine's own checks.
    std::optional<EmmetEngine::Extraction> extract(const QString&, qsizetype, const QString&) override
    {
        ++calls;
        return found;
    }
};

TEST(EmmetEngine, RefusesEmptyAnswersForgedFieldsAndRangesOutsideTheLine)
{
    EmmetEngine engine;
    const EmmetEngine::Syntax html{QStringLiteral("markup"), QStringLiteral("html")};
    EXPECT_EQ(engine.expand(QStringLiteral("p"), html, QStringLiteral("\t"), {}), std::nullopt) << "no script installed";

    // Ownership is shared with the engine, so the test can go on changing the answers after the
    // script is installed.
    auto script = std::make_shared<FakeScript>();
    engine.setScript(script);
    // This is an engaged optional around an empty string, not a missing answer.
    script->raw = QString();
    EXPECT_EQ(engine.expand(QStringLiteral("p"), html, QStringLiteral("\t"), {}), std::nullopt);

    // Markers typed into the abbreviation never reach the library.
    script->raw = QStringLiteral("<p></p>");
    const QString forged = QStringLiteral("p{") + EmmetEngine::fieldStart + QStringLiteral("1:x") + EmmetEngine::fieldEnd + QStringLiteral("}");
    ASSERT_TRUE(engine.expand(forged, html, QStringLiteral("\t"), {}));
    EXPECT_EQ(script->lastAbbreviation, QStringLiteral("p{1:x}"));
    // An abbreviation that is nothing but a marker is empty once stripped. The engine must return
    // before it reaches the script, which the equal count proves.
    const int before = script->calls;
    EXPECT_EQ(engine.expand(QString(EmmetEngine::fieldStart), html, QStringLiteral("\t"), {}), std::nullopt);
    EXPECT_EQ(script->calls, before);

    // Two spaces and five characters make a length of 7. Range 2 + 5 therefore ends exactly at the
    // end of the line and is kept, while 2 + 6 ends one past it.
    const QString line = QStringLiteral("  ul>li");
    const std::vector<std::pair<EmmetEngine::Extraction, bool>> extractions = {
        {{QStringLiteral("ul>li"), Range{2, 5}}, true},
        {{QString(), Range{2, 0}}, false},
        {{QStringLiteral("ul>li"), Range{2, 6}}, false},
        {{QStringLiteral("ul>li"), Range{-1, 3}}, false},
    };
    for (const auto& [answer, kept] : extractions) {
        script->found = answer;
        // Position 7 is the caret behind the last character and still counts as inside the line.
        EXPECT_EQ(engine.extract(line, 7, html).has_value(), kept) << answer.range.location << "," << answer.range.length;
    }
    EXPECT_EQ(engine.extract(line, 8, html), std::nullopt) << "a position past the line";
}

// The library is loaded only once an editor wants it, and then once per script: an editor that
// opens before the script is installed gets it ready as it comes, and so does a later script.
TEST(EmmetEngine, PreparesTheScriptOnceAnEditorWantsIt)
{
    EmmetEngine engine;
    auto first = std::make_shared<FakeScript>();
    engine.setScript(first);
    EXPECT_EQ(first->prepared, 0) << "installing alone loads nothing";
    engine.prepare();
    // The second request must find the script already prepared.
    engine.prepare();
    EXPECT_EQ(first->prepared, 1);

    auto second = std::make_shared<FakeScript>();
    engine.setScript(second);
    EXPECT_EQ(second->prepared, 1) << "a script installed after an editor asked";

    EmmetEngine early;
    early.prepare();
    auto third = std::make_shared<FakeScript>();
    early.setScript(third);
    EXPECT_EQ(third->prepared, 1) << "an editor that asked before any script was installed";
    // The script was prepared on installation, so asking again must not prepare it a second time.
    early.prepare();
    EXPECT_EQ(third->prepared, 1);
}

} // namespace EmmetEngineTests

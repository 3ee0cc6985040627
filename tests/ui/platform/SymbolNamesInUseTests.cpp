// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardMode.h"
#include "domain/icons/IconLibrary.h"
#include "domain/project/Starter.h"
#include "domain/tools/BoardArrangement.h"
#include "models/settings/SettingsPage.h"
#include "ui/palette/CommandPalette.h"
#include "ui/platform/SymbolIcon.h"

#include "support/BuildPaths.h"
#include "support/SourceTables.h"
#include "ui/palette/FakePaletteHost.h"

#include <gtest/gtest.h>

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace symbol_names_in_use_tests {

using namespace wexly;
namespace source = wexly::test::source;

namespace {

// Symbol names the sources hand to the symbol drawing, each with where it is written:
// literals on lines that name a symbol ("setSymbol(QStringLiteral("plus"))",
// "symbol == u"cube""), literals returned whole from functions whose name says symbol (or
// filled into their maps), literals in statements that call a function taking a symbol, the
// symbol field of every table row (the arrangement choices, the palette's commands, the
// starters) and the entries of arrays named for symbols.
QHash<QString, QStringList> symbolNamesIn(const QString& folder)
{
    // Matches an array whose name ends in symbols or Symbols, up to and including its opening
    // brace, as in "plantedSymbols[] = {". The scan below relies on the brace being the last
    // character matched.
    static const QRegularExpression symbolArray(
        QStringLiteral(R"re(\b(?:std::array<[^;{]*>\s*)?\w*[sS]ymbols\s*(?:\[[^\]]*\])?\s*=?\s*\{)re"));
    // Captures a literal that is the last argument of an insert or value call, as when a function
    // fills its map.
    static const QRegularExpression mapped(QStringLiteral(
        R"re(\b(?:insert|value)\([^;]*,\s*(?:QStringLiteral\(\s*)?u?"([a-z0-9]+(?:\.[a-z0-9]+)*)"\)?\s*\)\s*;)re"));
    // Captures the word before the first parenthesis of a line that starts at the left margin:
    // "Button* Card::action(const QString& title" gives action.
    static const QRegularExpression function(QStringLiteral(R"re(^[A-Za-z][^;]*?(\w+)\()re"));
    static const QRegularExpression notFunction(QStringLiteral(R"re(^(namespace|using|class|struct|enum|template)\b)re"));
    // Only lower-case letters, digits and single dots between them count as a name, which leaves
    // out titles with capitals, spaces or Japanese text.
    static const QRegularExpression literal(QStringLiteral(R"re(QStringLiteral\("([a-z0-9]+(?:\.[a-z0-9]+)*)"\))re"));
    static const QRegularExpression compared(QStringLiteral(R"re(==\s*u"([a-z0-9]+(?:\.[a-z0-9]+)*)")re"));
    // Reads both arms of a conditional return into groups 1 and 2; group 2 stays empty for a plain
    // return.
    static const QRegularExpression returned(QStringLiteral(
        R"re(return\s+(?:[^;?]*\?\s*)?QStringLiteral\("([a-z0-9.]+)"\)(?:\s*:\s*QStringLiteral\("([a-z0-9.]+)"\))?;)re"));
    // Functions by whose name a statement is taken to draw a symbol. One with another name is
    // covered by this pass only once it is added here.
    static const QRegularExpression takesSymbol(QStringLiteral(
        R"re(\b(setSymbol|symbol|SymbolLabel|SymbolButton|SymbolView|symbolFace|menuFace|toggle|chip|mentionChip|hoverButton|barButton|StartButton|paint|icon)\()re"));
    // Maps a name to its places, each written path:line. The passes below overlap, so a place can
    // be listed more than once.
    QHash<QString, QStringList> names;
    source::eachSource(folder, [&](const QString& path, const QString& text) {
        // The table itself.
        if (path.endsWith(QStringLiteral("/SymbolIcon.cpp")))
            return;
        // Accepts a field called symbol and ones such as menuSymbol, whatever table they belong
        // to.
        const auto symbolField = [](const QString&, const QString& field) {
            return field == u"symbol" || field.endsWith(QStringLiteral("Symbol"));
        };
        for (const source::TableText& row : source::tableTexts(text, symbolField))
            names[row.text].append(path + u':' + QString::number(row.line));
        for (auto it = symbolArray.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype open = m.capturedEnd() - 1;
            // Splits the braces' content at its outer commas, each piece with its position in the
            // text; a piece that is not a literal is passed over.
            for (const auto& [at, item] : source::topLevel(text, open + 1, source::closing(text, open), u','))
                if (const auto name = source::literalOf(item))
                    names[*name].append(path + u':' + QString::number(QStringView(text).left(at).count(u'\n') + 1));
        }
        // Cuts the text at semicolons, so that a call spread over several lines is still seen as
        // one piece.
        qsizetype start = 0;
        qsizetype line = 1;
        while (start < text.size()) {
            qsizetype end = text.indexOf(u';', start);
            if (end < 0)
                end = text.size();
            const QString statement = text.mid(start, end - start);
            // All matching literals of the piece are taken, so one that sets an object name is
            // left out whole: such names have the same dotted form.
            if (statement.contains(QStringLiteral("QStringLiteral(\"")) && takesSymbol.match(statement).hasMatch() &&
                !statement.contains(QStringLiteral("setObjectName"))) {
                // The piece begins right after the previous semicolon, so this is the line of that
                // semicolon and may lie above the literal itself.
                const QString where = path + u':' + QString::number(line);
                QRegularExpressionMatchIterator found = literal.globalMatch(statement);
                while (found.hasNext())
                    names[found.next().captured(1)].append(where);
            }
            // Counts the piece's own line breaks before moving on, which keeps line in step with
            // start. On the last piece start passes the end of the text and the loop stops.
            line += QStringView(text).mid(start, end + 1 - start).count(u'\n');
            start = end + 1;
        }
        // Calls of this file's own functions that take a symbol among other texts
        // ("action(title, QStringLiteral("sparkles"), …)"): the literal at the symbol's place.
        static const QRegularExpression symbolParameter(QStringLiteral(R"re(\bQString\s*&?\s*symbol\s*[,)=])re"));
        // Maps a function's name to the zero-based place of its symbol parameter: action(const
        // QString& title, const QString& symbol, …) gives 1. It holds the functions of the current
        // source alone, and for a name declared twice the later place stays.
        QHash<QString, qsizetype> symbolAt;
        for (auto it = symbolParameter.globalMatch(text); it.hasNext();) {
            const qsizetype at = it.next().capturedStart();
            int depth = 0;
            qsizetype open = at - 1;
            // Walks back to the parenthesis that opens the parameter list. Each closing one met on
            // the way has to be paired first: in "f(std::function<void()> run, const QString&
            // symbol)" the pair of void() is stepped over and the walk stops at the one after f.
            // Without any, open ends at -1.
            for (; open >= 0; --open) {
                if (text[open] == u')')
                    ++depth;
                else if (text[open] == u'(' && depth-- == 0)
                    break;
            }
            qsizetype nameEnd = open;
            qsizetype nameStart = nameEnd;
            while (nameStart > 0 && (text[nameStart - 1].isLetterOrNumber() || text[nameStart - 1] == u'_'))
                --nameStart;
            // There is no name to look for when the list belongs to a lambda, where a bracket
            // stands before the parenthesis.
            if (open < 0 || nameStart == nameEnd)
                continue;
            // The parameters before it: the pieces up to its own first letter, less its own.
            symbolAt.insert(text.mid(nameStart, nameEnd - nameStart), source::topLevel(text, open + 1, at + 1, u',').size() - 1);
        }
        for (auto called = symbolAt.cbegin(); called != symbolAt.cend(); ++called) {
            // The lookbehind leaves out names after a colon, a dot or an arrow, so "Card::action("
            // and "other->action(" are not taken for calls of this source's own function. An
            // unqualified declaration does match, but its parameter is no literal and adds
            // nothing.
            const QRegularExpression call(QStringLiteral(R"re((?<![\w:.>])%1\s*\()re").arg(called.key()));
            for (auto it = call.globalMatch(text); it.hasNext();) {
                const qsizetype open = it.next().capturedEnd() - 1;
                const qsizetype close = source::closing(text, open);
                // A parenthesis that is never closed gives no argument list to read.
                if (close < 0)
                    continue;
                const auto arguments = source::topLevel(text, open + 1, close, u',');
                // A call with fewer arguments, such as one of an overload, has nothing at the
                // symbol's place.
                if (called.value() < arguments.size())
                    if (const auto name = source::literalOf(arguments[called.value()].second))
                        names[*name].append(path + u':' + QString::number(QStringView(text).left(open).count(u'\n') + 1));
            }
        }
        const QStringList lines = text.split(u'\n');
        // The function whose body the lines are in, as far as the margin tells: it holds from one
        // line that opens a function to the next.
        QString current;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString& line = lines[i];
            const QString where = path + u':' + QString::number(i + 1);
            // Empty, indented and brace lines leave current as it is. The test for an empty line
            // has to come first, since front() needs a character.
            if (line.isEmpty() || !line.front().isLetter())
                ;
            else if (const QRegularExpressionMatch m = function.match(line); m.hasMatch() && !notFunction.match(line).hasMatch())
                current = m.captured(1);
            // Without its first letter the word matches symbol as well as Symbol.
            if (current.contains(QStringLiteral("ymbol"))) {
                if (const QRegularExpressionMatch m = returned.match(line); m.hasMatch())
                    for (int group = 1; group <= 2; ++group)
                        if (!m.captured(group).isEmpty())
                            names[m.captured(group)].append(where);
                if (const QRegularExpressionMatch m = mapped.match(line); m.hasMatch())
                    names[m.captured(1)].append(where);
            }
            // Object names and logging categories look like dotted symbol names, and would be
            // reported as symbols without an icon.
            if (!line.contains(QStringLiteral("ymbol")) || line.contains(QStringLiteral("setObjectName")) ||
                line.contains(QStringLiteral("LOGGING_CATEGORY")))
                continue;
            for (const QRegularExpression* pattern : {&literal, &compared}) {
                QRegularExpressionMatchIterator found = pattern->globalMatch(line);
                while (found.hasNext())
                    names[found.next().captured(1)].append(where);
            }
        }
    });
    return names;
}

// Whether a symbol draws an icon of the set, with the reason when it does not.
::testing::AssertionResult drawsAnIcon(const QString& symbol)
{
    // Two steps can fail, each with its own message: the table may not know the symbol, or it may
    // name an icon that the set lacks.
    const std::optional<QString> icon = SymbolIcon::iconName(symbol);
    if (!icon)
        return ::testing::AssertionFailure() << "no icon for the symbol: it would draw the fallback glyph";
    if (!IconLibrary::exists(*icon))
        return ::testing::AssertionFailure() << "the set has no icon " << icon->toStdString();
    return ::testing::AssertionSuccess();
}

TEST(SymbolNamesInUse, EverySymbolTheSourcesNameDrawsAnIconOfTheSet)
{
    const QString folder = build::testData("/../src");
    const QHash<QString, QStringList> names = symbolNamesIn(folder);
    // The scan finds the symbols of every layer: buttons, rows, menus and tabs of the
    // interface, the domain's tables and the palette's commands.
    ASSERT_GT(names.size(), 100);
    // A sample of names with the place each must be found in. If one way of reading stopped
    // working, its names would merely vanish from the scan and the loop over the rest would still
    // pass; these rows make that loss visible.
    const struct {
        const char* name;
        const char* where;
    } known[] = {
        {"arrow.down", "ui/"},
        {"plus.square", "ui/"},
        {"pencil", "ui/"},
        {"selection.pin.in.out", "ui/"},
        {"questionmark.circle", "ui/"},
        {"align.vertical.top", "domain/tools/BoardArrangement.cpp"},
        {"distribute.vertical.center", "domain/tools/BoardArrangement.cpp"},
        {"square.grid.2x2", "ui/palette/CommandPaletteEntries.cpp"},
        {"plus.rectangle.on.rectangle", "ui/palette/CommandPaletteEntries.cpp"},
        {"arrow.up.left.and.down.right.magnifyingglass", "ui/palette/CommandPaletteEntries.cpp"},
        {"calendar.day.timeline.left", "domain/board/BoardMode.cpp"},
        {"doc.text.magnifyingglass", "domain/project/StarterCatalogue.cpp"},
        {"doc.richtext", "domain/icons/FileSymbol.cpp"},
        {"clock.arrow.circlepath", "domain/session/CommandRisk.cpp"},
        {"puzzlepiece.extension", "models/settings/SettingsPage.cpp"},
        {"square.and.arrow.down.on.square", "ui/tours/TourCard.cpp"},
    };
    for (const auto& k : known) {
        const QString name = QString::fromLatin1(k.name);
        // A name that was not found gives an empty list, hence an empty text, and fails here with
        // the message below.
        EXPECT_TRUE(names.value(name).join(u' ').contains(QLatin1String(k.where)))
            << "not found: " << k.name << " in " << k.where;
    }
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        // The trace lists the places that use the name, so a failure points at the sources
        // concerned.
        SCOPED_TRACE((it.key() + QStringLiteral(" at ") + it.value().join(QStringLiteral(", "))).toStdString());
        EXPECT_TRUE(drawsAnIcon(it.key()));
    }
}

// Each way of naming a symbol that the scan reads, written into a planted source with a name
// the table lacks, is found and fails.
TEST(SymbolNamesInUse, ThePlantedUnknownNamesAreFoundInEveryForm)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Opening a file for writing does not create its folder, so the folder comes first.
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("domain")));
    QFile table(root.path() + QStringLiteral("/domain/Planted.cpp"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    // Besides the names to be found, the text holds traps: a quoted name in a comment, a brace
    // inside a character literal, which would upset plain brace counting, and a dotted literal in
    // a lambda passed to the same call as a symbol.
    table.write(R"(
struct Row {
    const char* name;
    const char* label; // "not.a.symbol"
    const char* symbol;
    QString text() const;
};
constexpr Row rows[] = {
    {"left", "左", "align.horizontal.left"},
    {"up", "上", "planted.row.symbol"},
};
struct Command {
    const char* title;
    const char* symbol;
    std::function<void()> (*action)(Host* host, QUuid board);
};
const std::array<Command, 1> commands{{
    {"新しい", "planted.command.symbol", [](Host* host, QUuid) -> std::function<void()> { return [host] { host->go(u'{'); }; }},
}};
const char* const plantedSymbols[] = {"plus", "planted.array.symbol"};
QString symbol(Kind kind)
{
    return kind == Kind::a ? QStringLiteral("planted.returned.symbol") : QStringLiteral("plus");
}
Button* Card::action(const QString& title, const QString& symbol, bool primary, std::function<void()> run);
void Card::make()
{
    action(QStringLiteral("残す"), QStringLiteral("planted.argument.symbol"), true,
           [this] { keep(QStringLiteral("card.keep")); });
}
)");
    // Closing flushes the buffered text, so the scan reads the complete source.
    table.close();
    const QHash<QString, QStringList> names = symbolNamesIn(root.path());
    for (const char* planted : {"planted.row.symbol", "planted.command.symbol", "planted.array.symbol", "planted.returned.symbol",
                                "planted.argument.symbol"}) {
        SCOPED_TRACE(planted);
        ASSERT_TRUE(names.contains(QString::fromLatin1(planted)));
        // Cuts the line number off the first place; the path is expected relative to the scanned
        // folder.
        EXPECT_EQ(names.value(QString::fromLatin1(planted)).value(0).section(u':', 0, 0), QStringLiteral("domain/Planted.cpp"));
        // Confirms that the planted names are unknown to the table, so finding them in real
        // sources would fail the test above.
        EXPECT_FALSE(drawsAnIcon(QString::fromLatin1(planted)));
    }
    // The neighbours must stay out: a row's other column, the comment, and the literal within the
    // lambda, which is not at the symbol's place.
    EXPECT_FALSE(names.contains(QStringLiteral("left")));
    EXPECT_FALSE(names.contains(QStringLiteral("not.a.symbol")));
    EXPECT_FALSE(names.contains(QStringLiteral("card.keep")));
    // A known name in the same rows is collected as well, so the scan does not depend on the table
    // of icons.
    EXPECT_TRUE(names.contains(QStringLiteral("align.horizontal.left")));
}

// What the arrangement choices, the board modes, the starters and the palette's commands show,
// asked of them as the views do.
TEST(SymbolNamesInUse, TheTablesShownAsIconsDrawIconsOfTheSet)
{
    for (const BoardArrangement a : BoardArrangement::allCases()) {
        SCOPED_TRACE(a.rawValue().toStdString());
        EXPECT_TRUE(drawsAnIcon(a.symbol()));
    }
    for (const BoardMode mode : allCases<BoardMode>()) {
        SCOPED_TRACE(toString(mode).toStdString());
        EXPECT_TRUE(drawsAnIcon(symbol(mode)));
    }
    for (const Starter& starter : StarterRegistry::all()) {
        SCOPED_TRACE(starter.id.toStdString());
        EXPECT_TRUE(drawsAnIcon(starter.symbol));
    }
    test::FakePaletteHost host;
    // The host gets a current id before the palette is built on it and asked for its items.
    host.current = QUuid::createUuid();
    CommandPalette palette{host};
    int commands = 0;
    for (const CommandPalette::Item& item : palette.allItems()) {
        SCOPED_TRACE(item.id.toStdString());
        EXPECT_TRUE(drawsAnIcon(item.symbol)) << item.symbol.toStdString();
        // Adds one for each item of the commands section; the check after the loop then fails if
        // the palette offers too few for the loop to mean much.
        commands += item.section == CommandPalette::Section::commands;
    }
    EXPECT_GE(commands, 16);
}

// The settings sidebar takes its symbols from the page table, which the scan of the interface
// does not read.
TEST(SymbolNamesInUse, EverySettingsPageHasAnIconOfTheSet)
{
    for (SettingsPage page : allSettingsPages()) {
        SCOPED_TRACE(toString(page).toStdString());
        const std::optional<QString> icon = SymbolIcon::iconName(symbol(page));
        // Asserted and not merely expected, because the next line reads the optional; the first
        // page without an icon ends the test.
        ASSERT_TRUE(icon.has_value()) << symbol(page).toStdString();
        EXPECT_TRUE(IconLibrary::exists(*icon)) << icon->toStdString();
    }
}

} // namespace

} // namespace symbol_names_in_use_tests

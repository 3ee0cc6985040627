// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/project/ProjectFacts.h"
#include "support/ProjectFactsPrinting.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace project_facts_tests {

// Cases name only the fields of the facts they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace wexly;

namespace {

// Checks how file and folder names are tallied into facts about a project, and what is derived
// from those facts: flags, the summary shown to the user, equality and hash. Tally cases are
// written as plain path strings, which a helper splits into the name and enclosing folders that
// the tally takes. The other tests build the facts directly, so they can reach combinations that
// no tally would give. Expected values name only the fields that differ from the default.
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

// A relative path; a trailing "/" marks a folder.
ProjectFacts tallied(std::initializer_list<const char*> paths)
{
    ProjectFactsTally tally;
    for (const char* path : paths) {
        QString text = q(path);
        const bool folder = text.endsWith(u'/');
        // Without this, splitting "Model.xcdatamodeld/" would leave an empty last part, and the
        // folder would be tallied under an empty name.
        if (folder)
            text.chop(1);
        QStringList parts = text.split(u'/');
        // Taking the name off leaves the enclosing folders in parts. "App/Views/Main.SWIFT"
        // becomes the name "Main.SWIFT" with "App" and "Views". A folder entry is passed by name
        // alone, so its parents play no role.
        const QString name = parts.takeLast();
        if (folder)
            tally.addFolder(name);
        else
            tally.addFile(name, parts);
    }
    return tally.facts();
}

// An initializer_list only refers to its elements, so the paths are valid as long as the array of
// cases they were written in.
struct TallyCase {
    const char* what;
    std::initializer_list<const char*> paths;
    ProjectFacts expected;
};

TEST(ProjectFactsTally, classifiesEachEntryByEveryTableItsExtensionOrFoldersFallIn)
{
    // Languages are ordered by file count, ties by code point, and cut to three. In the 18-file
    // row Go has 7, Python and Swift 5 each and Rust 1: Rust drops out of the list but still
    // counts in codeFiles. One file may fall in several tables: "paper.tex" adds 2 to
    // documentFiles, yet hasResearch stays false because it takes three research files. Interface
    // and database folders count only through code files inside them.
    const TallyCase cases[] = {
        {"nothing", {}, ProjectFacts{}},
        {"equal counts go by name",
         {"a.swift", "b.swift", "c.ts", "d.ts"},
         {.languages = texts({"Swift", "TypeScript"}), .codeFiles = 4}},
        {"most frequent three",
         {"1.swift", "2.swift", "3.swift", "4.swift", "5.swift", "1.py", "2.py", "3.py", "4.py", "5.py", "1.go",
          "2.go", "3.go", "4.go", "5.go", "6.go", "7.go", "x.rs"},
         {.languages = texts({"Go", "Python", "Swift"}), .codeFiles = 18}},
        {"ties in code-point order", {"a.css", "b.cpp", "c.cs", "d.c"}, {.languages = texts({"C", "C#", "C++"}), .codeFiles = 4}},
        {"several extensions of one language", {"a.c", "a.h", "b.jsx", "c.mjs", "d.js"},
         {.languages = texts({"JavaScript", "C"}), .hasUI = true, .codeFiles = 5}},
        {"interface folder, case folded", {"App/Views/Main.SWIFT"}, {.languages = texts({"Swift"}), .hasUI = true, .codeFiles = 1}},
        {"other folder", {"App/Model/Main.swift"}, {.languages = texts({"Swift"}), .codeFiles = 1}},
        {"interface extension without code", {"Base.lproj/Main.storyboard", "Form.xaml"}, {.hasUI = true}},
        {"interface folder needs code", {"screens/notes.md"}, {.hasDocs = true, .documentFiles = 1}},
        {"one document", {"README.md"}, {.hasDocs = true, .documentFiles = 1}},
        {"two research files", {"a.csv", "b.CSV"}, {.documentFiles = 2}},
        {"three research files", {"a.csv", "b.tsv", "c.ipynb"}, {.hasResearch = true, .documentFiles = 3}},
        {"tex is a document and research", {"paper.tex"}, {.hasDocs = true, .documentFiles = 2}},
        {"database bundle folder", {"Model.xcdatamodeld/"}, {.hasDatabase = true}},
        {"other folders count for nothing", {"notes.md/", "app.swift/", "db/", "views/"}, ProjectFacts{}},
        {"sql is code and database", {"src/schema.sql"}, {.languages = texts({"SQL"}), .hasDatabase = true, .codeFiles = 1}},
        {"code in a migrations folder", {"app/migrations/0001.py"}, {.languages = texts({"Python"}), .hasDatabase = true, .codeFiles = 1}},
        {"database folder needs code", {"Schema/readme.txt"}, {.hasDocs = true, .documentFiles = 1}},
        {"no extension, unknown extension, dot at the end", {"Makefile", "photo.png", "odd."}, ProjectFacts{}},
        {"last dot decides", {"archive.tar.db", "notes.swift.md"}, {.hasDocs = true, .hasDatabase = true, .documentFiles = 1}},
    };
    for (const TallyCase& c : cases) {
        // Compares the whole value, so a flag set without reason fails a row just as a missing one
        // does.
        EXPECT_EQ(tallied(c.paths), c.expected) << c.what;
    }
}

TEST(ProjectFacts, emptyValueOffersTheAIAndCountsNothing)
{
    const ProjectFacts facts;
    // The key counts as present by default, and that doesn't stop the facts from being empty, as
    // the next check shows.
    EXPECT_TRUE(facts.hasKey);
    EXPECT_TRUE(facts.isEmpty());
    EXPECT_FALSE(facts.hasCode());
    EXPECT_FALSE(facts.notesHeavy());
    EXPECT_TRUE(facts.seenSummary().isEmpty());
    EXPECT_EQ(qHash(facts), qHash(ProjectFacts{}));
}

TEST(ProjectFacts, derivedFlags)
{
    // The last three members are the answers expected from the methods of the same names.
    struct Case {
        const char* what;
        ProjectFacts facts;
        bool hasCode;
        bool isEmpty;
        bool notesHeavy;
    };
    // notesHeavy needs at least three document files and more of them than code files: 3 against 2
    // passes, 3 against 3 fails, and 2 against none fails. hasCode follows the languages and not
    // the count, so five code files without a language aren't code. Interface, database and git
    // flags alone leave the facts empty, while a note or a selection doesn't.
    const Case cases[] = {
        {"interface files and git alone", {.hasUI = true, .hasDatabase = true, .hasGit = true, .isDirty = true}, false, true, false},
        {"one language", {.languages = texts({"Swift"}), .codeFiles = 1}, true, false, false},
        {"a person's note", {.hasHumanNotes = true}, false, false, false},
        {"a selection", {.hasSelection = true}, false, false, false},
        {"code counted but no language", {.codeFiles = 5}, false, true, false},
        {"documents outnumber code", {.languages = texts({"Go"}), .hasDocs = true, .codeFiles = 2, .documentFiles = 3}, true, false, true},
        {"as many documents as code", {.languages = texts({"Go"}), .hasDocs = true, .codeFiles = 3, .documentFiles = 3}, true, false, false},
        {"two documents only", {.hasDocs = true, .documentFiles = 2}, false, false, false},
        {"research without code", {.hasResearch = true, .documentFiles = 3}, false, false, true},
        {"research beside more code", {.languages = texts({"R"}), .hasResearch = true, .codeFiles = 9, .documentFiles = 3}, true, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.facts.hasCode(), c.hasCode) << c.what;
        EXPECT_EQ(c.facts.isEmpty(), c.isEmpty) << c.what;
        EXPECT_EQ(c.facts.notesHeavy(), c.notesHeavy) << c.what;
    }
}

TEST(ProjectFacts, seenSummaryListsWhatWasFoundInItsFixedOrder)
{
    // Documents appear in the summary although hasDocs isn't set, so the count alone brings them
    // in. Uncommitted changes add a suffix to the Git entry and not an entry of their own.
    const ProjectFacts some{.languages = texts({"Swift"}), .hasUI = true, .hasGit = true, .isDirty = true, .documentFiles = 3};
    EXPECT_EQ(some.seenSummary(), texts({"Swift", "画面", "文書 3", "Git（変更あり）"}));

    // Designated initializers must follow the order in which the fields are declared, so a new
    // field has to be slotted in at its place here. The document count is too big for 32 bits and
    // must come out unshortened.
    const ProjectFacts all{.languages = texts({"Go", "Python", "Swift"}),
                           .hasDocs = true,
                           .hasUI = true,
                           .hasDatabase = true,
                           .hasResearch = true,
                           .hasGit = true,
                           .hasHumanNotes = true,
                           .hasSelection = true,
                           .codeFiles = 40,
                           .documentFiles = 1234567890123};
    // The selection and the number of code files are set above but add no entry: nine entries come
    // out, three of them languages.
    EXPECT_EQ(all.seenSummary(),
              texts({"Go", "Python", "Swift", "画面", "データベース", "文書 1234567890123", "研究の材料", "Git", "ボードのメモ"}));
}

TEST(ProjectFacts, equalityAndHashCoverEveryField)
{
    const ProjectFacts base{.languages = texts({"Go", "Rust"})};
    ProjectFacts swapped = base;
    // The same languages in another order make a different value, since their order carries the
    // ranking.
    swapped.languages = texts({"Rust", "Go"});
    ProjectFacts noKey = base;
    // hasKey has no effect on isEmpty, but it does take part in equality and in the hash.
    noKey.hasKey = false;
    ProjectFacts counted = base;
    counted.documentFiles = 1;
    for (const ProjectFacts& other : {swapped, noKey, counted}) {
        EXPECT_NE(other, base);
        // Both sides use the same seed, so a difference can only come from the fields.
        EXPECT_NE(qHash(other, 7), qHash(base, 7));
    }
    EXPECT_EQ(qHash(ProjectFacts(base), 7), qHash(base, 7));
}

} // namespace

} // namespace project_facts_tests

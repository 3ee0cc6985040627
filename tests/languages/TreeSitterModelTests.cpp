// SPDX-License-Identifier: GPL-3.0-or-later
#include "languages/TreeSitterModel.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <thread>
#include <vector>

namespace TreeSitterModelTests {

using wexly::CodeLanguage;
using wexly::TreeSitterModel;
using L = wexly::TreeSitterLanguage;

// Temporary tree of small query files, one folder per language, that the tests point a model at.
// Each test makes its own, so rewriting or removing a file in one cannot affect another.
class QueryFolder {
public:
    QueryFolder()
    {
        // Ends in a line feed, while cpp/highlights.scm does not, so the joined text shows the
        // separator after both kinds of file.
        write("c/highlights.scm", "(comment) @comment\n");
        write("cpp/highlights.scm", "(raw_string_literal) @string");
        write("cpp/injections.scm", "(comment) @comment");
        write("objc/highlights.scm", "(string_literal) @string");
        write("javascript/highlights.scm", "(comment) @comment\n");
        write("javascript/highlights-jsx.scm", "(jsx_text) @string");
        write("javascript/injections.scm", "((regex_pattern) @injection.content (#set! injection.language \"regex\"))");
        write("agda/highlights.scm", "(comment) @comment");
    }
    // Replaces the whole file, making its folder first if needed. The fatal assertion needs a
    // function returning void, and it leaves only this helper: the caller runs on. The file is
    // closed, and so flushed, on return, so a model can read it at once.
    void write(const QString& relative, const QByteArray& bytes) const
    {
        const QString path = dir.path() + u'/' + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    void remove(const QString& relative) const { QFile::remove(dir.path() + u'/' + relative); }
    QString root() const { return dir.path(); }

private:
    // Deletes the tree when destroyed. Tests declare the folder before the model, so the files
    // outlast it.
    QTemporaryDir dir;
};

TEST(TreeSitterModel, JoinsTheListedFilesInOrderWithOneLineFeed)
{
    const QueryFolder folder;
    const TreeSitterModel model(folder.root());
    // The separator is added even after a file that already ends in a line feed, hence the blank
    // line after the first pattern.
    EXPECT_EQ(model.source(CodeLanguage::of(L::jsx)),
              QStringLiteral("(comment) @comment\n\n(jsx_text) @string\n"
                             "((regex_pattern) @injection.content (#set! injection.language \"regex\"))"));
    // The C file comes first, then the two C++ ones. The comment pattern occurs in two of them and
    // is kept twice.
    EXPECT_EQ(model.source(CodeLanguage::of(L::cpp)),
              QStringLiteral("(comment) @comment\n\n(raw_string_literal) @string\n(comment) @comment"));
    // The TypeScript files are not there: the JavaScript ones still join.
    EXPECT_EQ(model.source(CodeLanguage::of(L::typescript)),
              QStringLiteral("(comment) @comment\n\n"
                             "((regex_pattern) @injection.content (#set! injection.language \"regex\"))"));
    // With no file found the result is nullopt, not an empty string.
    EXPECT_EQ(model.source(CodeLanguage::of(L::rust)), std::nullopt);
    EXPECT_EQ(TreeSitterModel(std::nullopt).source(CodeLanguage::of(L::c)), std::nullopt);
}

TEST(TreeSitterModel, LeavesOutFilesThatAreNotUtf8OrMissing)
{
    const QueryFolder folder;
    // The bytes 0xff and 0xfe occur in no valid UTF-8 text, so the whole file is dropped,
    // including its readable start.
    folder.write("javascript/highlights-jsx.scm", "(jsx_text) @string \xff\xfe");
    const TreeSitterModel model(folder.root());
    EXPECT_EQ(model.source(CodeLanguage::of(L::jsx)),
              QStringLiteral("(comment) @comment\n\n"
                             "((regex_pattern) @injection.content (#set! injection.language \"regex\"))"));
    folder.remove("javascript/highlights-jsx.scm");
    TreeSitterModel fresh(folder.root());
    EXPECT_NE(fresh.query(L::jsx), nullptr);
}

TEST(TreeSitterModel, CompilesOnceAndHandsOutTheSameQuery)
{
    QueryFolder folder;
    TreeSitterModel model(folder.root());
    const auto* c = model.query(L::c);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(model.query(L::jsx), nullptr);
    ASSERT_NE(model.query(L::objc), nullptr);
    // The second request reads no file.
    folder.write("c/highlights.scm", "(comment @broken");
    // The file is now broken, so reading it again would give null instead of the earlier pointer.
    EXPECT_EQ(model.query(L::c), c);
}

TEST(TreeSitterModel, AFaultyFileLeavesEveryLanguageThatJoinsItWithoutAQuery)
{
    const QueryFolder folder;
    folder.write("c/highlights.scm", "(comment @comment");
    TreeSitterModel model(folder.root());
    EXPECT_EQ(model.query(L::c), nullptr);
    EXPECT_EQ(model.query(L::cpp), nullptr);
    EXPECT_EQ(model.query(L::objc), nullptr);
    EXPECT_NE(model.query(L::javascript), nullptr);
    // Mended later: no retry while the model lives.
    folder.write("c/highlights.scm", "(comment) @comment");
    EXPECT_EQ(model.query(L::c), nullptr);
    EXPECT_EQ(model.query(L::cpp), nullptr);
    // The failure is remembered per model: a new one over the same folder compiles the mended
    // file.
    EXPECT_NE(TreeSitterModel(folder.root()).query(L::c), nullptr);
}

TEST(TreeSitterModel, AFaultyInjectionFileSparesTheLanguagesThatDoNotJoinIt)
{
    const QueryFolder folder;
    folder.write("cpp/injections.scm", "((comment) @injection.content");
    TreeSitterModel model(folder.root());
    EXPECT_EQ(model.query(L::cpp), nullptr);
    EXPECT_NE(model.query(L::c), nullptr);
    EXPECT_NE(model.query(L::objc), nullptr);
}

TEST(TreeSitterModel, NodeTypesTheGrammarLacksAreAnErrorToo)
{
    const QueryFolder folder;
    // Well-formed as a pattern, but node names are looked up in the grammar when the query is
    // compiled, so it fails there.
    folder.write("objc/highlights.scm", "(no_such_node) @string");
    TreeSitterModel model(folder.root());
    EXPECT_EQ(model.query(L::objc), nullptr);
    EXPECT_NE(model.query(L::c), nullptr);
}

TEST(TreeSitterModel, NoGrammarOrNoFolderGivesNoneAndNothingStops)
{
    const QueryFolder folder;
    TreeSitterModel model(folder.root());
    EXPECT_EQ(model.query(L::plainText), nullptr);
    // The folder does hold a file for agda, so a query file alone is not enough.
    EXPECT_EQ(model.query(L::agda), nullptr);
    // Must come before the write below: this request fixes the empty result that the later one
    // gets again.
    EXPECT_EQ(model.query(L::rust), nullptr);
    folder.write("rust/highlights.scm", "(line_comment) @comment");
    EXPECT_EQ(model.query(L::rust), nullptr);

    TreeSitterModel without(std::nullopt);
    TreeSitterModel missing(folder.root() + QStringLiteral("/absent"));
    for (const CodeLanguage& language : CodeLanguage::allLanguages()) {
        EXPECT_EQ(without.query(language.id), nullptr);
        EXPECT_EQ(missing.query(language.id), nullptr);
    }
}

TEST(TreeSitterModel, ThreadsRacingForOneLanguageGetOneQuery)
{
    const QueryFolder folder;
    TreeSitterModel model(folder.root());
    // Sized up front with one slot per thread, so the threads write without a lock and nothing is
    // reallocated.
    std::vector<const TSQuery*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = model.query(i % 2 ? L::c : L::jsx); });
    // Joining makes every slot's write visible before the checks read it.
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // Without this, eight null results would pass as equal.
        ASSERT_NE(seen[i], nullptr);
        // Even slots asked for jsx and odd ones for c, so slot 6 is compared with slot 0 and slot
        // 5 with slot 1.
        EXPECT_EQ(seen[i], seen[i % 2]);
    }
}

TEST(TreeSitterModel, TheSharedModelReadsTheFolderBesideTheProgram)
{
    // Fatal, because the next lines dereference the optional.
    ASSERT_TRUE(TreeSitterModel::defaultRoot().has_value());
    EXPECT_TRUE(TreeSitterModel::defaultRoot()->endsWith(u"/Queries"));
    EXPECT_TRUE(QDir(*TreeSitterModel::defaultRoot()).exists(QStringLiteral("javascript/highlights-jsx.scm")));
    EXPECT_EQ(&TreeSitterModel::shared(), &TreeSitterModel::shared());
}

} // namespace TreeSitterModelTests

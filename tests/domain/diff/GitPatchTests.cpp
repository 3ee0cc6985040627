// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/diff/GitPatch.h"

#include <gtest/gtest.h>

namespace wexly::GitPatchTests {

using Row = GitPatch::Row;
using RK = Row::Kind;

// Checks how git diff text is split into header lines and hunks, how rows get their line numbers
// and side-by-side pairs, and how one hunk is written back as a patch. Two tests share this
// sample, so a change to its lines changes the expected counts, the hunk id and the row pairs. The
// first hunk has removals before an addition and the second an addition before removals, which
// gives pairing both orders.
const QByteArray twoHunks = "diff --git a/f.txt b/f.txt\n"
                            "index 1111..2222 100644\n"
                            "--- a/f.txt\n"
                            "+++ b/f.txt\n"
                            "@@ -1,4 +1,2 @@ int main()\n"
                            "-r1\n"
                            "-r2\n"
                            "-r3\n"
                            "+a1\n"
                            " same\n"
                            "@@ -12,2 +10,3 @@\n"
                            "+a1\n"
                            "-r1\n"
                            "---- a header-looking removal\n"
                            "\\ No newline at end of file\n";

// Counts come from the lines and not from the ranges in the hunk header: the second hunk announces
// 3 new lines, but added() is 1.
TEST(GitPatchTest, ParseKeepsHeaderHunksAndCounts)
{
    const auto patch = GitPatch::parse(twoHunks);
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->header.size(), 4);
    ASSERT_EQ(patch->hunks.size(), 2);
    EXPECT_FALSE(patch->isBinary);
    EXPECT_EQ(patch->hunks[0].oldStart, 1);
    EXPECT_EQ(patch->hunks[1].newStart, 10);
    EXPECT_EQ(patch->hunks[0].context(), QStringLiteral("int main()"));
    EXPECT_EQ(patch->hunks[1].context(), QString());
    // The "----" line is a removal: only lines before the first hunk are header lines.
    EXPECT_EQ(patch->hunks[1].removed(), 2);
    EXPECT_EQ(patch->hunks[1].added(), 1);
    // The patch totals are sums over the hunks: 1 + 1 added and 3 + 2 removed.
    EXPECT_EQ(patch->added(), 2);
    EXPECT_EQ(patch->removed(), 5);
    // The id is the hunk's body joined by line feeds, without the "@@" line, so it stays the same
    // when the hunk only moves to other line numbers.
    EXPECT_EQ(patch->hunks[1].id(), QStringLiteral("+a1\n-r1\n---- a header-looking removal\n\\ No newline at end of file"));
}

TEST(GitPatchTest, EdgeTexts)
{
    // Empty input is no patch at all, while a single line feed is a patch with one empty header
    // line.
    EXPECT_EQ(GitPatch::parse(QByteArray()), std::nullopt);
    const auto lf = GitPatch::parse(QByteArray("\n"));
    ASSERT_TRUE(lf);
    EXPECT_EQ(lf->header, QStringList{QString()});
    EXPECT_TRUE(lf->hunks.isEmpty());

    const auto binary = GitPatch::parse(QByteArray("diff --git a/p b/p\nBinary files a/p and b/p differ\n"));
    ASSERT_TRUE(binary);
    EXPECT_TRUE(binary->isBinary);
    EXPECT_EQ(binary->added() + binary->removed(), 0);
    // The same kind of marker after a hunk header is plain hunk content and must not turn the
    // patch into a binary one.
    const auto late = GitPatch::parse(QByteArray("@@ -1 +1 @@\nGIT binary patch\n"));
    EXPECT_FALSE(late->isBinary);
    EXPECT_EQ(late->hunks[0].lines, QStringList{"GIT binary patch"});

    // A carriage return stays on its line; a final double line feed keeps one empty line.
    const auto crlf = GitPatch::parse(QByteArray("@@ -1,2 +1,2 @@\n-a\r\n+b\r\n\n"));
    ASSERT_TRUE(crlf);
    EXPECT_EQ(crlf->hunks[0].rows(), (QList<Row>{{RK::removed, 1, std::nullopt, "a\r"},
                                                  {RK::added, std::nullopt, 1, "b\r"},
                                                  {RK::context, 2, 2, ""}}));
}

// A side without a readable number starts at 1, but a written 0 is kept, as in "-0,0".
TEST(GitPatchTest, StartsOfHunkHeaders)
{
    const struct {
        const char* header;
        // In the last row "+,4" has nothing before the comma and gives 4, and the numbers after
        // the closing "@@" are ignored.
        int old;
        int new_;
    } rows[] = {
        {"@@ -12,5 +14,7 @@", 12, 14}, {"@@ -0,0 +1,3 @@", 0, 1}, {"@@ -3 +3 @@", 3, 3},
        {"@@ -5,2 @@", 5, 1},          {"@@ -x +y @@", 1, 1},    {"@@", 1, 1},
        {"@@ -, +,4 @@ -9 +9", 1, 4},
    };
    for (const auto& row : rows)
        EXPECT_EQ(GitPatch::starts(QString::fromLatin1(row.header)), std::make_pair(row.old, row.new_)) << row.header;
}

TEST(GitPatchTest, RowsAndSplitRows)
{
    const auto patch = GitPatch::parse(twoHunks);
    ASSERT_TRUE(patch);
    const QList<GitPatch::SplitRow> first = patch->hunks[0].splitRows();
    // Removals advance the old number and additions the new one, so the context line after three
    // removals and one addition is old 4 and new 2.
    const Row r1{RK::removed, 1, std::nullopt, "r1"}, r2{RK::removed, 2, std::nullopt, "r2"}, r3{RK::removed, 3, std::nullopt, "r3"};
    const Row a1{RK::added, std::nullopt, 1, "a1"}, same{RK::context, 4, 2, "same"};
    // 3 removals and 1 addition pair from the top.
    EXPECT_EQ(first, (QList<GitPatch::SplitRow>{{r1, a1}, {r2, std::nullopt}, {r3, std::nullopt}, {same, same}}));
    // An addition then removals: the removals start a new pairing; "\" gives no row.
    const QList<GitPatch::SplitRow> second = patch->hunks[1].splitRows();
    ASSERT_EQ(second.size(), 3);
    EXPECT_EQ(second[0].left, std::nullopt);
    EXPECT_EQ(second[0].right->text, QStringLiteral("a1"));
    EXPECT_EQ(second[1].left->text, QStringLiteral("r1"));
    EXPECT_EQ(second[1].right, std::nullopt);
    // Only the first dash is the marker; the other three belong to the text.
    EXPECT_EQ(second[2].left->text, QStringLiteral("--- a header-looking removal"));
    EXPECT_EQ(patch->hunks[1].rows().size(), 3);
}

TEST(GitPatchTest, OneHunkPatchCarriesTheFilesBytes)
{
    // The bytes e9 and ef are Latin-1 letters and not valid UTF-8 here. Decoding them to text and
    // encoding them again would change them, so patch() must give back the bytes as they were
    // read.
    const QByteArray latin = "diff --git a/l.txt b/l.txt\n--- a/l.txt\n+++ b/l.txt\n@@ -1 +1 @@\n-caf\xe9\n+na\xefve\n"
                             "@@ -9 +9 @@\n-x\n+y\n\\ No newline at end of file\n";
    const auto patch = GitPatch::parse(latin);
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->patch(patch->hunks[0]),
              QByteArray("diff --git a/l.txt b/l.txt\n--- a/l.txt\n+++ b/l.txt\n@@ -1 +1 @@\n-caf\xe9\n+na\xefve\n"));
    // The "\" line gives no row, yet it must be written out with its hunk.
    EXPECT_EQ(patch->patch(patch->hunks[1]),
              QByteArray("diff --git a/l.txt b/l.txt\n--- a/l.txt\n+++ b/l.txt\n@@ -9 +9 @@\n-x\n+y\n\\ No newline at end of file\n"));
    // Parsing a one-hunk patch gives back the same hunk.
    EXPECT_EQ(GitPatch::parse(patch->patch(patch->hunks[1]))->hunks, QList<GitPatch::Hunk>{patch->hunks[1]});
    // A patch made by hand writes its text.
    GitPatch made;
    made.header = {"--- a/x", "+++ b/x"};
    // These hunks were never parsed, so there are no source bytes to copy, and each line gets its
    // line feed when written.
    made.hunks = {{"@@ -1 +1 @@", {"-a", "+b"}, 1, 1, {}, {}}};
    EXPECT_EQ(made.patch(made.hunks[0]), QByteArray("--- a/x\n+++ b/x\n@@ -1 +1 @@\n-a\n+b\n"));
}

} // namespace wexly::GitPatchTests

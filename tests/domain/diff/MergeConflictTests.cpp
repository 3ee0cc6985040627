// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/diff/MergeConflict.h"

#include <gtest/gtest.h>

namespace wexly::MergeConflictTests {

using Choice = MergeConflict::Choice;

// Parses texts with conflict markers into blocks and puts them back together with a choice for
// each block. The tests cover what a block records, which marker sequences are refused, and the
// exact text that resolving leaves. Choices are looked up by block id, so this helper fills the
// table from a parsed conflict to give its blocks the same choice.
QHash<int, Choice> all(const MergeConflict& conflict, Choice choice)
{
    QHash<int, Choice> out;
    for (const auto& block : conflict.blocks())
        out.insert(block.id, choice);
    return out;
}

TEST(MergeConflictTest, ParsesBlocksWithLabelsAndBase)
{
    const QString text = QStringLiteral("<<<<<<< HEAD\nours\n||||||| base label\nbase\n=======\ntheirs\n======= x\n=======\n>>>>>>> feature\n"
                                        "<<<<<<<\n=======\n>>>>>>>\nplain\n");
    const auto conflict = MergeConflict::parse(text);
    ASSERT_TRUE(conflict);
    ASSERT_EQ(conflict->segments.size(), 3); // two blocks back to back, then the text
    const QList<MergeConflict::Block> blocks = conflict->blocks();
    ASSERT_EQ(blocks.size(), 2);
    // Only the first bare separator splits the sides; later ones belong to theirs as plain
    // content.
    EXPECT_EQ(blocks[0], (MergeConflict::Block{0, 1, {"ours"}, QStringList{"base"}, {"theirs", "======= x", "======="}, "HEAD", "feature"}));
    EXPECT_EQ(blocks[1], (MergeConflict::Block{1, 10, {}, std::nullopt, {}, "", ""}));

    const auto emptyBase = MergeConflict::parse(QStringLiteral("<<<<<<< a\nx\n|||||||\n=======\ny\n>>>>>>> b"));
    ASSERT_TRUE(emptyBase);
    // A base marker with nothing under it gives an empty list, which differs from having no base.
    // The closing marker here also ends the text without a line feed.
    EXPECT_EQ(emptyBase->blocks()[0].base, QStringList{});
}

TEST(MergeConflictTest, MalformedMarkersGiveNothing)
{
    const char* rows[] = {
        "no markers at all\n",
        "<<<<<<< open\nnever closed\n=======\n",
        "text\n<<<<<<< last",
        "<<<<<<< a\n<<<<<<< nested\n=======\n>>>>>>> b\n",
        "<<<<<<< a\nx\n>>>>>>> closed before the separator\n",
        "<<<<<<< a\n|||||||\n|||||||\n=======\n>>>>>>> b\n",
        "<<<<<<< a\n=======\n||||||| after\n>>>>>>> b\n",
        "<<<<<<<< eight\n=======\n>>>>>>> b\n",
        "<<<<<<<x letter\n=======\n>>>>>>> b\n",
    };
    for (const char* row : rows)
        EXPECT_EQ(MergeConflict::parse(QString::fromUtf8(row)), std::nullopt) << row;
    EXPECT_EQ(MergeConflict::marker(u'<', u"<<<<<<<\tx"), std::nullopt);
    // The carriage return of a CR LF line is not part of the label.
    EXPECT_EQ(MergeConflict::marker(u'<', u"<<<<<<< label\r"), QStringLiteral("label"));
    EXPECT_TRUE(MergeConflict::isSeparator(u"=======\r"));
    EXPECT_FALSE(MergeConflict::isSeparator(u"======= x"));
}

TEST(MergeConflictTest, ResolvingKeepsEveryOtherByteAndNeedsEveryChoice)
{
    // The third block has two empty sides and directly follows the second.
    const QString crlf = QStringLiteral("top\r\n<<<<<<< a\r\nmine\r\n=======\r\nyours\r\n>>>>>>> b\r\nmiddle\r\n"
                                        "<<<<<<< a\r\n1\r\n=======\r\n2\r\n>>>>>>> b\r\n<<<<<<< a\r\n=======\r\n>>>>>>> b\r\nend\r\n");
    const auto conflict = MergeConflict::parse(crlf);
    ASSERT_TRUE(conflict);
    ASSERT_EQ(conflict->blocks().size(), 3);
    // The empty block leaves nothing behind, not even a blank line.
    EXPECT_EQ(conflict->resolved(all(*conflict, Choice::ours)), QStringLiteral("top\r\nmine\r\nmiddle\r\n1\r\nend\r\n"));
    EXPECT_EQ(conflict->resolved(all(*conflict, Choice::theirs)), QStringLiteral("top\r\nyours\r\nmiddle\r\n2\r\nend\r\n"));
    EXPECT_EQ(conflict->resolved(all(*conflict, Choice::both)), QStringLiteral("top\r\nmine\r\nyours\r\nmiddle\r\n1\r\n2\r\nend\r\n"));
    // Block 2 has no choice, so there is no result at all.
    EXPECT_EQ(conflict->resolved({{0, Choice::ours}, {1, Choice::ours}}), std::nullopt);
}

TEST(MergeConflictTest, AHundredThousandBlocks)
{
    QString text;
    for (int i = 0; i < 100000; ++i)
        text += QStringLiteral("p\n<<<<<<< a\no\n=======\nt\n>>>>>>> b\n");
    const auto conflict = MergeConflict::parse(text);
    ASSERT_TRUE(conflict);
    EXPECT_EQ(conflict->blocks().size(), 100000);
    EXPECT_EQ(conflict->blocks().last().line, 99999 * 6 + 2);
    EXPECT_EQ(conflict->resolved(all(*conflict, Choice::theirs))->count(u't'), 100000);
}

} // namespace wexly::MergeConflictTests

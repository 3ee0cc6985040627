// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/Board.h"
#include "domain/session/PermissionPolicy.h"
#include "domain/session/SessionCoding.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace permission_tests {

using namespace wexly;
using C = PermissionCategory;

namespace {

// Checks when the agent must ask for permission, the wording and stored names of the permission
// types, which board items belong to someone else, and how permission cards are stored. The helper
// makes readable, repeatable IDs by padding a decimal number to twelve digits, so 100 ends in
// 000000000100. Whether to ask comes from the mode first and is then relaxed by the policy's list
// of allowed categories; ownership is worked out separately from a board's authors and editors.
QUuid id(int n)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

TEST(PermissionVocabulary, modesAskByTheTableAndThePolicyLeavesOutWhatIsAlwaysAllowed)
{
    // changeOthers, deleteOthers, writeFile, runCommand, otherTool
    const struct {
        PermissionMode mode;
        // Indexed by the category's numeric value, so the columns must follow the declaration
        // order of the enum.
        bool asks[5];
    } table[] = {
        {PermissionMode::confirm, {true, true, true, true, true}},
        {PermissionMode::acceptEdits, {false, false, false, true, true}},
        {PermissionMode::auto_, {false, false, false, false, false}},
    };
    for (const auto& row : table) {
        for (const C category : allPermissionCategories()) {
            const bool expected = row.asks[int(category)];
            EXPECT_EQ(asks(row.mode, category), expected) << toString(row.mode).toStdString() << " "
                                                          << toString(category).toStdString();
            // With nothing allowed in advance, the policy gives the mode's own answer.
            EXPECT_EQ((PermissionPolicy{row.mode, {}, {}}.needsAsking(category)), expected);
            // Allowing the category in advance wins in every mode, even confirm.
            EXPECT_FALSE((PermissionPolicy{row.mode, {category}, {}}.needsAsking(category)));
        }
    }
    // Allows file writes in advance and names one entrusted item. Changing others' items must
    // still ask, since the category check knows nothing about which item is meant.
    const PermissionPolicy confirmWrites{PermissionMode::confirm, {C::writeFile}, {id(1)}};
    EXPECT_FALSE(confirmWrites.needsAsking(C::writeFile));
    EXPECT_TRUE(confirmWrites.needsAsking(C::changeOthers)); // entrusted items play no part here
    // The never policy must stay silent for each category, and it does so through the auto mode,
    // which is checked below.
    for (const C category : allPermissionCategories())
        EXPECT_FALSE(PermissionPolicy::never().needsAsking(category));
    EXPECT_EQ(PermissionPolicy::never().mode, PermissionMode::auto_);
}

TEST(PermissionVocabulary, namesLabelsAndSymbols)
{
    EXPECT_EQ(allPermissionCategories().size(), 5);
    EXPECT_EQ(label(C::deleteOthers), QStringLiteral("既存の要素を削除"));
    EXPECT_EQ(label(C::otherTool), QStringLiteral("その他のツールを使用"));
    EXPECT_EQ(allCommandRisks().size(), 7);
    EXPECT_EQ(label(CommandRisk::history), QStringLiteral("Gitの履歴を変更します"));
    EXPECT_EQ(symbol(CommandRisk::history), QStringLiteral("clock.arrow.circlepath"));
    EXPECT_EQ(symbol(CommandRisk::system), QStringLiteral("gearshape"));
    EXPECT_EQ(label(PermissionAsk::Decision::allowAlways), QStringLiteral("許可しました（このプロジェクトでは今後聞かない）"));
    // Value-initialised so that the variable holds a defined value before fromString writes to it.
    CommandRisk risk{};
    EXPECT_TRUE(fromString(u"runsDownloaded", risk));
    EXPECT_EQ(risk, CommandRisk::runsDownloaded);
    // Stored names are case-sensitive.
    EXPECT_FALSE(fromString(u"RunsDownloaded", risk));
    PermissionAsk::Decision decision{};
    EXPECT_FALSE(fromString(u"maybe", decision));
}

TEST(PermissionVocabulary, boardItemsOfOthers)
{
    const QUuid self = id(100), other = id(200);
    const Author person = Author::human(QStringLiteral("人"));
    const Author mine = Author::agent(self, QStringLiteral("AI"));
    const Author theirs = Author::agent(other, QStringLiteral("別の AI"));
    Board board;
    // Appends a node to the board captured by reference. No editor means that nobody has changed
    // the item since its author.
    const auto add = [&](int n, const Author& author, std::optional<Author> editedBy) {
        BoardNode node;
        node.id = id(n);
        node.author = author;
        node.editedBy = std::move(editedBy);
        board.nodes.append(node);
    };
    // The six nodes pair each kind of author with the editors that matter; the numbers are used as
    // IDs in the table below.
    add(1, person, std::nullopt);
    add(2, mine, std::nullopt);
    add(3, mine, person);
    add(4, mine, theirs);
    add(5, theirs, std::nullopt);
    add(6, theirs, mine);
    const struct {
        int node;
        std::optional<QUuid> session;
        bool others;
    } cases[] = {
        {1, self, true},  {2, self, false}, {3, self, true},          {4, self, false}, {5, self, true},
        {6, self, true},  {2, other, true}, {2, std::nullopt, true}, {5, other, false}, {99, self, false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(board.isOthers(id(test.node), test.session), test.others) << test.node;
}

TEST(PermissionVocabulary, cardsReadWaitingAndRefuseMissingRequiredKeys)
{
    const QByteArray full =
        R"({"id":"00000000-0000-4000-8000-000000000001","category":"runCommand","text":"実行する","nodeIDs":[],)"
        R"("decision":"deny","dangerous":true,"risks":["sendsOut","secrets"]})";
    const auto ask = decodeJSONText<PermissionAsk>(full);
    ASSERT_TRUE(ask.hasValue()) << ask.error().detail().toStdString();
    EXPECT_EQ(ask->decision, PermissionAsk::Decision::deny);
    EXPECT_EQ(ask->risks, (QList<CommandRisk>{CommandRisk::sendsOut, CommandRisk::secrets}));
    // Written back byte for byte, so the key order and the order of the risks must both survive.
    EXPECT_EQ(*storedText(*ask), full);

    const auto waiting = decodeJSONText<PermissionAsk>(
        R"({"id":"00000000-0000-4000-8000-000000000001","category":"writeFile","text":"","nodeIDs":[],"dangerous":false})");
    ASSERT_TRUE(waiting.hasValue());
    // A card without a decision is still waiting for its answer. Missing risks likewise stay unset
    // and do not turn into an empty list.
    EXPECT_FALSE(waiting->decision.has_value());
    EXPECT_FALSE(waiting->risks.has_value());

    // One defect per text: "dangerous" left out, which is required even when false; an unknown
    // category, decision or risk; and a missing id or text. A single unknown risk refuses the
    // whole card and is not dropped from the list.
    const char* broken[] = {
        R"({"id":"00000000-0000-4000-8000-000000000001","category":"writeFile","text":"","nodeIDs":[]})",
        R"({"id":"00000000-0000-4000-8000-000000000001","category":"sudo","text":"","nodeIDs":[],"dangerous":false})",
        R"({"id":"00000000-0000-4000-8000-000000000001","category":"writeFile","text":"","nodeIDs":[],"dangerous":false,"decision":"maybe"})",
        R"({"id":"00000000-0000-4000-8000-000000000001","category":"writeFile","text":"","nodeIDs":[],"dangerous":false,"risks":["fire"]})",
        R"({"category":"writeFile","text":"","nodeIDs":[],"dangerous":false})",
        R"({"id":"00000000-0000-4000-8000-000000000001","category":"writeFile","nodeIDs":[],"dangerous":false})",
    };
    for (const char* text : broken)
        EXPECT_FALSE(decodeJSONText<PermissionAsk>(text).hasValue()) << text;
}

} // namespace

} // namespace permission_tests

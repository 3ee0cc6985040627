// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/Author.h"
#include "domain/json/JSONCoding.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace author_tests {

using namespace wexly;

namespace {
// Checks that an author, a human with a name or an agent with a name and session, is read from
// JSON, written back and compared correctly. The JSON form is an object whose single known key
// tells the kind. This id is the one the agent cases expect; their JSON spells it in lower case,
// so they also show that reading ignores the case of the digits.
const QUuid session = QUuid::fromString(QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"));
}

TEST(Author, ReadingTable)
{
    struct Case {
        const char* json;
        std::optional<Author> expected; // nothing: the read fails
        // Null where the wording of the error is not checked.
        const char* message;
    };
    // Unknown keys are ignored, both beside the kind and inside it. What counts is the number of
    // known kinds: two fail even when both are well formed, and "robot" alone counts as none. The
    // later rows fail inside a kind or because the JSON is no object.
    const Case cases[] = {
        {R"({"human": {"name": ""}})", Author::human(""), nullptr},
        {R"({"human": {"name": "佐藤"}, "extra": 1})", Author::human("佐藤"), nullptr},
        {R"({"human": {"name": "A", "more": true}})", Author::human("A"), nullptr},
        {R"({"agent": {"sessionID": "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9", "name": "AI"}})",
         Author::agent(session, "AI"), nullptr},
        {R"({"human": {"name": "A"}, "agent": {"sessionID": "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", "name": "B"}})",
         std::nullopt, "Invalid number of keys found, expected one."},
        {R"({})", std::nullopt, "Invalid number of keys found, expected one."},
        {R"({"robot": {"name": "x"}})", std::nullopt, "Invalid number of keys found, expected one."},
        {R"({"human": {}})", std::nullopt, nullptr},
        {R"({"human": {"name": 3}})", std::nullopt, nullptr},
        {R"({"agent": {"sessionID": "not-a-uuid", "name": "AI"}})", std::nullopt, nullptr},
        {R"({"agent": {"name": "AI"}})", std::nullopt, nullptr},
        {R"("human")", std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto result = decodeJSONText<Author>(QByteArrayView(c.json));
        // This must stop the test: the branches below read the value or the error, and only one of
        // them exists.
        ASSERT_EQ(result.hasValue(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(*result, *c.expected);
        } else if (c.message) {
            EXPECT_EQ(result.error().message(), QString::fromUtf8(c.message));
        }
    }
}

TEST(Author, WritingIsOneKeyWithUpperCaseSessionIDs)
{
    EXPECT_EQ(encodeJSON(Author::human("")).encodedString(), QStringLiteral(R"({"human":{"name":""}})"));
    const auto lower = decodeJSONText<Author>(
        R"({"agent": {"sessionID": "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9", "name": "AI"}})");
    ASSERT_TRUE(lower.hasValue());
    // The id was read in lower case but is written in upper case, so one session has one written
    // form.
    EXPECT_EQ(encodeJSON(*lower).encodedString(),
              QStringLiteral(R"({"agent":{"name":"AI","sessionID":"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"}})"));
}

TEST(Author, EqualityAndHashing)
{
    EXPECT_TRUE(Author::agent(session, "AI").isAgent());
    EXPECT_FALSE(Author::human("AI").isAgent());
    // The kind is part of equality, so the same name does not make a human and an agent equal.
    // Agents must match in both session and name.
    EXPECT_NE(Author::human("X"), Author::agent(session, "X"));
    EXPECT_NE(Author::agent(session, "A"), Author::agent(session, "B"));
    EXPECT_NE(Author::agent(session, "A"), Author::agent(QUuid::createUuid(), "A"));
    // "é" as one code point and as "e" with a combining accent: different strings, yet the same
    // name.
    const Author composed = Author::human(QString::fromUtf8("\xc3\xa9"));
    const Author decomposed = Author::human(QString::fromUtf8("e\xcc\x81"));
    EXPECT_EQ(composed, decomposed);
    // Equal authors must hash alike under the same seed, or a QHash or QSet could hold both
    // spellings as separate keys.
    EXPECT_EQ(qHash(composed, 5), qHash(decomposed, 5));
}

} // namespace author_tests

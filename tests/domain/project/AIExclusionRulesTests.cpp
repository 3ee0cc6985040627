// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/project/AIExclusionRules.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace ai_exclusion_rules_tests {

using namespace wexly;

namespace {

// Runs pattern and path pairs through AIExclusion::isExcluded and compares each verdict with the
// one written beside it. The parameterised table passes a single pattern at a time, so each row
// pins one rule of the matching by itself. A separate test covers what a table of single patterns
// can't: an empty list, a list where a later pattern decides, and the built-in list.
struct ExclusionCase {
    const char* pattern;
    const char* path;
    bool excluded;
};

class ExclusionTable : public ::testing::TestWithParam<ExclusionCase> {};

TEST_P(ExclusionTable, decidesEachPathByItsPattern)
{
    const ExclusionCase c = GetParam();
    // The pattern goes in as a list of one, so nothing else can decide the verdict. A failing row
    // prints its pattern and path, since the generated test name carries only an index.
    EXPECT_EQ(AIExclusion::isExcluded(QString::fromUtf8(c.path), {QString::fromUtf8(c.pattern)}), c.excluded)
        << c.pattern << " on " << c.path;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ExclusionTable,
    ::testing::Values(
        // name extension form: only the last component is tested
        ExclusionCase{"*.pem", "a.pem", true}, ExclusionCase{"*.pem", "keys/a.pem", true},
        ExclusionCase{"*.pem", "a.pem.bak", false}, ExclusionCase{"*.pem", "x.pem/inner.txt", false},
        // stem form and plain names at any depth
        ExclusionCase{".env.*", "deep/down/.env.local", true}, ExclusionCase{".env", "a/.env", true},
        ExclusionCase{".env", ".env/inside", true}, ExclusionCase{".env", ".envrc", false},
        ExclusionCase{".env.*", ".envrc", false},
        // component form
        ExclusionCase{"**/node_modules/**", "node_modules", true},
        ExclusionCase{"**/node_modules/**", "web/node_modules/x/y.js", true},
        ExclusionCase{"**/node_modules/**", "node_modules2/a", false},
        ExclusionCase{"**/**", "a", false},
        // "**/" without the "/**" ending reaches one level only
        ExclusionCase{"**/*.pem", "keys/a.pem", true}, ExclusionCase{"**/*.pem", "keys/a.pem/x", true},
        ExclusionCase{"**/*.pem", "a.pem", false}, ExclusionCase{"**/*.pem", "x/keys/a.pem", false},
        // glob characters after the extension or stem go to the general rule
        ExclusionCase{"*.py[cod]", "m/a.pyc", true}, ExclusionCase{"*.py[cod]", "a.pyx", false},
        ExclusionCase{"**/.env.*", "app/.env.local", true}, ExclusionCase{"**/.env.*", ".env.local", false},
        ExclusionCase{"id_rsa*", "home/id_rsa.pub", true}, ExclusionCase{"id_rsa*", "id_rsa_keys/a", true},
        ExclusionCase{"node_modules", "a/node_modules/b", true},
        // folder patterns match ancestors only
        ExclusionCase{"build/", "build/out.o", true}, ExclusionCase{"build/", "src/build/x", true},
        ExclusionCase{"build/", "build", false},
        // anchored patterns
        ExclusionCase{"/build", "build", true}, ExclusionCase{"/build", "build/x", true},
        ExclusionCase{"/build", "src/build", false}, ExclusionCase{"/build/", "build/x", true},
        ExclusionCase{"/build/", "build", false}, ExclusionCase{"docs/*.md", "docs/a.md", true},
        ExclusionCase{"docs/*.md", "docs/sub/a.md", false}, ExclusionCase{"docs/private", "docs/private/x/y", true},
        ExclusionCase{"a\\*b", "a*b", true}, ExclusionCase{"a\\*b", "axb", false},
        // case-sensitive
        ExclusionCase{"secret.txt", "Secret.txt", false}, ExclusionCase{"secret.txt", "x/secret.txt", true},
        // empty components are ignored
        ExclusionCase{"*.key", "a//b.key/", true}, ExclusionCase{"/docs/a", "/docs//a", true}));

TEST(AIExclusionRules, firstMatchingPatternOfTheListDecidesAndEmptyListHidesNothing)
{
    EXPECT_FALSE(AIExclusion::isExcluded(QStringLiteral("a.pem"), {}));
    // The first pattern doesn't fit "a.pem" and the second does, so a miss must let the search go
    // on to the rest of the list.
    EXPECT_TRUE(AIExclusion::isExcluded(QStringLiteral("a.pem"), {QStringLiteral("nothing"), QStringLiteral("*.pem")}));
    // Pins the length of the built-in list, so adding or dropping a pattern there means changing
    // this number too.
    EXPECT_EQ(AIExclusion::builtIn().size(), 18);
    EXPECT_TRUE(AIExclusion::isExcluded(QStringLiteral("src/.git/config"), AIExclusion::builtIn()));
    EXPECT_TRUE(AIExclusion::isExcluded(QStringLiteral("home/id_ed25519.pub"), AIExclusion::builtIn()));
    // The counterpart to the two checks above: an ordinary source path must stay visible under the
    // whole built-in list.
    EXPECT_FALSE(AIExclusion::isExcluded(QStringLiteral("src/main.cpp"), AIExclusion::builtIn()));
}

} // namespace

} // namespace ai_exclusion_rules_tests

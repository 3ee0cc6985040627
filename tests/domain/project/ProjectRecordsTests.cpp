// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/project/LocalRecords.h"
#include "domain/project/Project.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace project_records_tests {

using namespace wexly;

namespace {

// Checks the JSON of the records kept for a project: its manifest, locations, recent entries, chat
// sessions, permissions and saved tours. Each kind is read from literal text, written to text, or
// sent through both, so the spelling on disk is fixed along with the values. The manifest is
// written with sorted keys, while the local records keep a field order of their own. Readers skip
// an unknown key but refuse a missing required key, a wrong type or an unknown enum value. The
// helper wraps bare members in braces, so a case can leave out a key without spelling out the
// object.
QByteArray manifestWith(const char* members)
{
    return QByteArray("{") + members + "}";
}

TEST(ProjectManifest, readsRequiredAndOptionalKeysAndRefusesMissingOrMistyped)
{
    // The two raw strings join into one. UUIDs are accepted in lower and upper case, and the
    // unknown key "extra" is passed over.
    const auto full = readManifest(manifestWith(
        R"("boardOrder":["0000000a-0000-4000-8000-000000000000"],"lastBoardID":"0000000B-0000-4000-8000-000000000000",)"
        R"("instructions":"短く","excludedPatterns":["*.log"],"alwaysAllowed":["writeFile","runCommand"],"extra":1)"));
    ASSERT_TRUE(full.hasValue());
    EXPECT_EQ(full->boardOrder.size(), 1);
    ASSERT_TRUE(full->lastBoardID.has_value());
    EXPECT_EQ(full->instructions, QStringLiteral("短く"));
    EXPECT_EQ(full->excludedPatterns, QStringList{QStringLiteral("*.log")});
    EXPECT_EQ(full->alwaysAllowed, (QList<PermissionCategory>{PermissionCategory::writeFile, PermissionCategory::runCommand}));

    // Only the three required keys are given. An absent optional key must read as no value, which
    // is distinct from an empty list.
    const auto minimal = readManifest(manifestWith(R"("boardOrder":[],"instructions":"","excludedPatterns":[])"));
    ASSERT_TRUE(minimal.hasValue());
    EXPECT_FALSE(minimal->lastBoardID.has_value());
    EXPECT_FALSE(minimal->alwaysAllowed.has_value());

    // The first three rows each drop one required key, the others give a wrong type or a bad
    // element. One bad element is enough to refuse the whole manifest.
    const char* broken[] = {
        R"("instructions":"","excludedPatterns":[])",
        R"("boardOrder":[],"excludedPatterns":[])",
        R"("boardOrder":[],"instructions":"")",
        R"("boardOrder":"x","instructions":"","excludedPatterns":[])",
        R"("boardOrder":[],"instructions":3,"excludedPatterns":[])",
        R"("boardOrder":[],"instructions":"","excludedPatterns":[1])",
        R"("boardOrder":[],"instructions":"","excludedPatterns":[],"alwaysAllowed":["everything"])",
        R"("boardOrder":["not-a-uuid"],"instructions":"","excludedPatterns":[])",
    };
    for (const char* members : broken)
        EXPECT_FALSE(readManifest(manifestWith(members)).hasValue()) << members;
    // Valid JSON whose top level isn't an object is refused as well.
    EXPECT_FALSE(readManifest("[]").hasValue());
}

TEST(ProjectManifest, writesSortedKeysWithoutAllowedCategoriesAndReadsBack)
{
    ProjectManifest manifest;
    manifest.boardOrder = {QUuid::fromString(QStringLiteral("0000000a-0000-4000-8000-00000000000f"))};
    manifest.instructions = QStringLiteral("a/b");
    // Set on purpose so that the check below can show it is left out of the written file.
    manifest.alwaysAllowed = QList<PermissionCategory>{PermissionCategory::otherTool};
    const QByteArray text = *manifestFileText(manifest);
    EXPECT_FALSE(text.contains("alwaysAllowed"));
    EXPECT_FALSE(text.contains("lastBoardID"));
    // The id was given in lower case and must be written in upper case.
    EXPECT_TRUE(text.contains("0000000A-0000-4000-8000-00000000000F"));
    EXPECT_LT(text.indexOf("boardOrder"), text.indexOf("excludedPatterns"));
    EXPECT_LT(text.indexOf("excludedPatterns"), text.indexOf("instructions"));
    // The allowed categories never reached the text, so they have to be cleared before the value
    // read back can equal the original.
    manifest.alwaysAllowed.reset();
    EXPECT_EQ(readManifest(text).value(), manifest);
    // A new manifest starts with eight exclusion patterns. They were also part of the round trip
    // above, since the test doesn't replace them.
    EXPECT_EQ(ProjectManifest().excludedPatterns.size(), 8);
}

TEST(ProjectValues, locationsCodedFormAndRecentEntries)
{
    const Project project{QStringLiteral("/home/u/my project")};
    // The space in the folder name is kept as it is and not percent-encoded.
    EXPECT_EQ(project.manifestURL(), QStringLiteral("/home/u/my project/.tessary/project.json"));
    EXPECT_EQ(project.boardFileURL(QUuid::fromString(QStringLiteral("0000000a-0000-4000-8000-00000000000f"))),
              QStringLiteral("/home/u/my project/.tessary/boards/0000000A-0000-4000-8000-00000000000F.json"));
    EXPECT_EQ(decodeJSON<Project>(encode(JSONEncoder(), project)).value(), project);

    const RecentProject entry{QStringLiteral("/p"), Date{12.5}, std::nullopt};
    const QString text = encode(JSONEncoder(DateRule::secondsSince2001), entry).encodedString();
    // Keys are sorted, the date is a plain number of seconds, and the member without a value is
    // left out. The slash isn't escaped here, unlike in the sessions file below.
    EXPECT_EQ(text, QStringLiteral(R"({"lastOpened":12.5,"path":"/p"})"));
    // The decoder must get the same date rule as the encoder, or 12.5 wouldn't be read as seconds
    // since 2001.
    EXPECT_EQ(decodeJSON<RecentProject>(*JSONValue::parse(text), DateRule::secondsSince2001).value(), entry);
}

TEST(LocalRecords, writeFieldOrderEscapedSlashesAndReadEitherForm)
{
    SessionsFile file;
    SavedSession saved;
    saved.session.name = QStringLiteral("a/b");
    saved.turns.append(ChatTurn{ChatRole::user, {}});
    file.sessions.append(saved);
    const QByteArray text = *sessionsFileText(file);
    // Pins the text byte for byte: fields in the record's own order, the slash in the name as \/,
    // and the null UUID of a session that was given no id. The unset current session leaves no key
    // behind.
    EXPECT_EQ(text, QByteArray(R"({"format":1,"sessions":[{"session":{"id":"00000000-0000-0000-0000-000000000000",)"
                               R"("kind":"agent","name":"a\/b","state":"idle","messages":[],"createdAt":0,"unseenPlacements":0},)"
                               R"("turns":[{"role":"user","content":[]}]}]})"));
    EXPECT_EQ(readSessionsFile(text).value(), file);
    // Repeats the round trip with the optional id present, the form the exact text above doesn't
    // cover.
    file.currentSessionID = QUuid::fromString(QStringLiteral("0000000a-0000-4000-8000-00000000000f"));
    EXPECT_EQ(readSessionsFile(*sessionsFileText(file)).value(), file);

    // A higher format number is no reason to refuse the file, and the number is kept as read
    // instead of being reset.
    const auto format7 = readSessionsFile(R"({"format":7,"sessions":[]})");
    ASSERT_TRUE(format7.hasValue());
    EXPECT_EQ(format7->format, 7);
    EXPECT_FALSE(readSessionsFile(R"({"format":1})").hasValue());

    EXPECT_EQ(*permissionsText({}), QByteArray("[]"));
    EXPECT_EQ(readPermissions(R"(["writeFile","otherTool"])").value(),
              (QList<PermissionCategory>{PermissionCategory::writeFile, PermissionCategory::otherTool}));
    // An unknown category refuses the whole list, so the valid one beside it isn't granted alone.
    EXPECT_FALSE(readPermissions(R"(["writeFile","sudo"])").hasValue());

    // The tour itself is held as a plain JSON object, so it is written out as given after its key
    // and date.
    const QList<SavedTour> tours{{QStringLiteral("k"), Date{3.25}, JSONObject{{QStringLiteral("stops"), JSONArray{}}}}};
    EXPECT_EQ(*savedToursText(tours), QByteArray(R"([{"key":"k","date":3.25,"tour":{"stops":[]}}])"));
    const auto back = readSavedTours(*savedToursText(tours));
    ASSERT_TRUE(back.hasValue());
    EXPECT_EQ(back->first().date, Date{3.25});
}

} // namespace

} // namespace project_records_tests

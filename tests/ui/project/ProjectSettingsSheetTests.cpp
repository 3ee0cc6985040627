// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/ProjectSettingsSheet.h"

#include "models/board/BoardModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModelSupport.h"
#include "models/project/SessionRecords.h"
#include "models/project/WindowLayout.h"
#include "models/settings/AppSettings.h"
#include "services/platform/Preferences.h"
#include "services/project/AgentsFile.h"
#include "services/project/ProjectLocalStore.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSection.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace project_settings_sheet_tests {

using namespace wexly;

namespace {

// Runs the project settings sheet on a temporary project and checks what it does to AGENTS.md, to
// the instructions kept in the board manifest and to the permissions that are always allowed. The
// fixture puts its preferences and store folder in place before it builds the model, then opens
// the sheet's flag and sets some instructions. Tests usually arrange AGENTS.md on disk first,
// build a sheet, use its buttons or methods, and compare the file's bytes, the manifest, the
// layout flag and the active tab.
class SettingsSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // A temporary folder may itself lie behind a link. With links resolved, root is the real
        // place, which matters to tests about links that stay in or lead out of the project.
        base = QDir(folder.path()).canonicalPath();
        // The folder's name shows up in the results: a newly created file begins with the heading
        // "# demo".
        root = base + QStringLiteral("/demo");
        ASSERT_TRUE(QDir().mkpath(root));
        Preferences::setStandard(&preferences);
        ASSERT_TRUE(storeFolder.isValid());
        ProjectLocalStore::setRootOverride(storeFolder.path());
        settings = std::make_unique<AppSettings>(preferences);
        model = std::make_unique<project_test::ProjectHandle>(Project{root}, *settings);
        // The space in front and the line break behind are there to be trimmed: the files are
        // expected to hold "Use tabs." with a single break after it.
        model->boards().updateInstructions(QStringLiteral(" Use tabs.\n"));
        model->layout().setProjectSettingsOpen(true);
    }
    // The model goes first, while its preferences and store folder are still in place. The two
    // global settings are then undone, since they would otherwise outlast this fixture's members
    // and reach the next test.
    void TearDown() override
    {
        model.reset();
        Preferences::setStandard(nullptr);
        ProjectLocalStore::setRootOverride(std::nullopt);
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A file that cannot be opened gives "<missing>", which keeps it apart from an empty file and
    // lets a test expect that no file is there.
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QString agents() const { return root + QStringLiteral("/AGENTS.md"); }
    bool opened() const { return model->tabs().activeTabPath() == QStringLiteral("AGENTS.md"); }

    QTemporaryDir folder;
    QTemporaryDir storeFolder; // removed with the test, unlike a fresh override
    QString base;
    QString root;
    // Members are destroyed in reverse order, so the preferences outlive the settings built on
    // them, and the settings outlive the model.
    MemoryPreferences preferences;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<project_test::ProjectHandle> model;
};

TEST_F(SettingsSheetTest, CreateAndMoveWriteTheExamplesByteForByte)
{
    struct Case {
        const char* name;
        // No value means there is no file at all, which is a different case from a file without
        // content.
        std::optional<QByteArray> existing;
        bool create;
        QByteArray expected;
    };
    // Moved text is set off by exactly one blank line. "Rules" gets two breaks and "Rules\n" only
    // one more, so both end as "Rules\n\nUse tabs.\n".
    const QList<Case> cases{
        {"create", std::nullopt, true, "# demo\n\nUse tabs.\n"},
        {"move into nothing", std::nullopt, false, "# demo\n\nUse tabs.\n"},
        {"move after a last line without a break", QByteArray("Rules"), false, "Rules\n\nUse tabs.\n"},
        {"move after a last line with a break", QByteArray("Rules\n"), false, "Rules\n\nUse tabs.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case leaves the file written, the instructions emptied and, after creating, the
        // sheet's flag off, so all three are set up again before the next.
        QFile::remove(agents());
        model->boards().updateInstructions(QStringLiteral(" Use tabs.\n"));
        model->layout().setProjectSettingsOpen(true);
        if (c.existing)
            write(agents(), *c.existing);
        ProjectSettingsSheet sheet(*model);
        EXPECT_EQ(sheet.agentsButton()->text(), c.existing ? QStringLiteral("開く") : QStringLiteral("作成"));
        EXPECT_FALSE(sheet.legacyRow()->isHidden());
        if (c.create)
            sheet.openOrCreate();
        else
            sheet.migrateButton()->click();
        EXPECT_EQ(read(agents()), c.expected);
        EXPECT_EQ(model->boards().manifest().instructions, QString());
        // Creating ends the sheet and opens the file; moving keeps the sheet and updates it.
        EXPECT_EQ(model->layout().projectSettingsOpen(), !c.create);
        EXPECT_EQ(opened(), c.create);
        if (!c.create) {
            EXPECT_TRUE(sheet.hasAgentsFile());
            EXPECT_EQ(sheet.agentsButton()->text(), QStringLiteral("開く"));
            EXPECT_TRUE(sheet.agentsRow()->detailLabel()->isHidden());
            EXPECT_TRUE(sheet.legacyRow()->isHidden());
        }
        // The tab is closed so that the next case does not find AGENTS.md still active from this
        // one.
        model->tabs().closeTab(QStringLiteral("AGENTS.md"));
    }
}

TEST_F(SettingsSheetTest, BlankInstructionsAndAnExistingFile)
{
    model->boards().updateInstructions(QStringLiteral(" \n\t"));
    {
        ProjectSettingsSheet sheet(*model);
        EXPECT_FALSE(sheet.legacyRow()->isHidden());
        EXPECT_EQ(sheet.agentsRow()->detailLabel()->text(), QStringLiteral("プロジェクトにまだありません"));
        // With only white space to move, nothing is written and the row stays; the row disappears
        // when the instructions are empty, not when they are blank.
        sheet.migrate();
        EXPECT_FALSE(QFileInfo::exists(agents()));
        EXPECT_FALSE(sheet.legacyRow()->isHidden());
        // Creating still works with blank instructions. The file gets the heading alone, and as no
        // text was taken over, the manifest keeps its blanks.
        sheet.openOrCreate();
        EXPECT_EQ(read(agents()), QByteArray("# demo\n\n"));
        EXPECT_EQ(model->boards().manifest().instructions, QStringLiteral(" \n\t"));
    }
    // An existing file: "開く" writes nothing and keeps the instructions.
    model->boards().updateInstructions(QStringLiteral("Use tabs."));
    model->layout().setProjectSettingsOpen(true);
    write(agents(), "mine\n");
    ProjectSettingsSheet sheet(*model);
    // With a file present the same button opens it, so neither the heading nor the instructions
    // may be added to "mine".
    sheet.agentsButton()->click();
    EXPECT_EQ(read(agents()), QByteArray("mine\n"));
    EXPECT_EQ(model->boards().manifest().instructions, QStringLiteral("Use tabs."));
    EXPECT_FALSE(model->layout().projectSettingsOpen());
    EXPECT_TRUE(opened());
}

TEST_F(SettingsSheetTest, OnlyRegularFilesInsideTheProjectAreReadOrWritten)
{
    const QString outside = base + QStringLiteral("/outside.md");
    struct Case {
        const char* name;
        std::function<void()> make;
        QString watched;     // a file whose bytes must not change
        QByteArray bytes;
    };
    // One byte above the limit, the smallest size that has to be refused.
    const QByteArray big(AgentsFile::maximumBytes + 1, 'a');
    // The FIFO has no watched file, because reading it here would block. For the dangling link
    // "<missing>" is expected, which shows that nothing was created at the place outside that it
    // names.
    const QList<Case> cases{
        {"link out", [&] { write(outside, "theirs"); QFile::link(outside, agents()); }, outside, "theirs"},
        {"dangling link out", [&] { QFile::remove(outside); QFile::link(outside, agents()); }, outside, "<missing>"},
        {"FIFO", [&] { ::mkfifo(QFile::encodeName(agents()).constData(), 0644); }, QString(), {}},
        {"not UTF-8", [&] { write(agents(), "Rules \xff\xfe\n"); }, agents(), "Rules \xff\xfe\n"},
        {"over 1 MiB", [&] { write(agents(), big); }, agents(), big},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(QFile::encodeName(agents()).constData());
        model->boards().updateInstructions(QStringLiteral("Use tabs."));
        model->layout().setProjectSettingsOpen(true);
        c.make();
        // The clock starts before the sheet is built, so the limit covers its first look at the
        // file as well as both actions.
        QElapsedTimer timer;
        timer.start();
        ProjectSettingsSheet sheet(*model);
        sheet.migrate();
        // A refused move must leave the instructions in the manifest, as they would then exist
        // nowhere else.
        EXPECT_EQ(model->boards().manifest().instructions, QStringLiteral("Use tabs."));
        EXPECT_FALSE(sheet.legacyRow()->isHidden());
        sheet.openOrCreate();
        EXPECT_EQ(model->boards().manifest().instructions, QStringLiteral("Use tabs."));
        EXPECT_FALSE(model->layout().projectSettingsOpen());
        if (!c.watched.isEmpty()) {
            EXPECT_EQ(read(c.watched), c.bytes);
        }
        struct stat info {};
        // lstat looks at the entry itself. A plain stat would follow the dangling link and fail,
        // although the link is still there.
        EXPECT_EQ(::lstat(QFile::encodeName(agents()).constData(), &info), 0); // still there, as it was
        EXPECT_LT(timer.elapsed(), 5000); // a FIFO is never waited on
        // A file the name may not be written is not opened in the editor either, except a
        // regular file inside (there the editor decides what to show).
        EXPECT_EQ(opened(), c.watched == agents());
        model->tabs().closeTab(QStringLiteral("AGENTS.md"));
    }
}

TEST_F(SettingsSheetTest, LinksInsideAreFollowedAndStayLinks)
{
    // A link to CLAUDE.md: the instructions land in CLAUDE.md.
    write(root + QStringLiteral("/CLAUDE.md"), "Claude rules\n");
    ASSERT_TRUE(QFile::link(QStringLiteral("CLAUDE.md"), agents()));
    {
        ProjectSettingsSheet sheet(*model);
        sheet.migrate();
    }
    // Replacing AGENTS.md with a new file would turn the link into a regular file and leave
    // CLAUDE.md without the text.
    EXPECT_TRUE(QFileInfo(agents()).isSymLink());
    EXPECT_EQ(read(root + QStringLiteral("/CLAUDE.md")), QByteArray("Claude rules\n\nUse tabs.\n"));
    EXPECT_EQ(model->boards().manifest().instructions, QString());

    // A dangling link inside: creating makes the file it names.
    QFile::remove(agents());
    QDir().mkpath(root + QStringLiteral("/docs"));
    ASSERT_TRUE(QFile::link(QStringLiteral("docs/agents.md"), agents()));
    // The move above emptied the instructions, so they are set again for the file about to be
    // created.
    model->boards().updateInstructions(QStringLiteral("Use tabs."));
    ProjectSettingsSheet sheet(*model);
    sheet.openOrCreate();
    EXPECT_TRUE(QFileInfo(agents()).isSymLink());
    EXPECT_EQ(read(root + QStringLiteral("/docs/agents.md")), QByteArray("# demo\n\nUse tabs.\n"));
    EXPECT_TRUE(opened());
}

TEST_F(SettingsSheetTest, CreatingNeverReplacesAFileMadeAfterTheCheck)
{
    // The target is worked out while no file exists, and the file is written only afterwards, so
    // create acts on knowledge that is out of date. It has to fail then, and leave the newer
    // file's bytes alone.
    const std::optional<AgentsFile::Target> target = AgentsFile::resolve(root);
    ASSERT_TRUE(target);
    ASSERT_FALSE(target->exists);
    write(agents(), "made meanwhile\n");
    EXPECT_FALSE(AgentsFile::create(*target, QStringLiteral("# demo\n\n")));
    EXPECT_EQ(read(agents()), QByteArray("made meanwhile\n"));
    // Nothing of the attempt is left behind.
    EXPECT_EQ(QDir(root).entryList({QStringLiteral(".AGENTS.md*")}, QDir::AllEntries | QDir::Hidden), QStringList{});
}

TEST_F(SettingsSheetTest, TogglesListEveryCategoryInOrderAndStoreAtOnce)
{
    using P = PermissionCategory;
    // Switched on in the opposite order to the one the sheet lists them in, so the order of the
    // toggles is seen to be independent of the stored one.
    model->sessionRecords().setAlwaysAllowed(P::otherTool, true);
    model->sessionRecords().setAlwaysAllowed(P::changeOthers, true);
    ProjectSettingsSheet sheet(*model);
    QStringList titles;
    for (const auto& [category, label] : ProjectSettingsSheet::categories()) {
        titles.append(label);
        EXPECT_EQ(sheet.toggle(category)->isChecked(), category == P::otherTool || category == P::changeOthers);
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("既存の要素を変更"), QStringLiteral("既存の要素を削除"),
                                   QStringLiteral("ファイルを書き込み"), QStringLiteral("コマンドを実行"),
                                   QStringLiteral("その他のツールを使用")}));
    sheet.toggle(P::otherTool)->click(); // off
    sheet.toggle(P::otherTool)->click(); // on again: now last
    // The list keeps the order of switching on. It starts as otherTool, changeOthers; switching
    // otherTool off leaves changeOthers, and switching it on again puts it at the end.
    EXPECT_EQ(model->sessionRecords().alwaysAllowed(), (QList<P>{P::changeOthers, P::otherTool}));
    // A new store object reads from disk straight after the clicks, so the change was saved
    // without the sheet being closed.
    EXPECT_EQ(ProjectLocalStore(root).loadAlwaysAllowed(), model->sessionRecords().alwaysAllowed());
    // Changed in the records and not through the sheet, to show that an open sheet follows the
    // model.
    model->sessionRecords().setAlwaysAllowed(P::changeOthers, false);
    EXPECT_FALSE(sheet.toggle(P::changeOthers)->isChecked());

    // Return presses "完了".
    int dismissed = 0;
    QObject::connect(&sheet, &ProjectSettingsSheet::dismissed, [&] { ++dismissed; });
    sheet.show();
    // The key goes to the sheet and not to the button, so this checks that Return reaches the
    // default action, and that it dismisses just once.
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(model->layout().projectSettingsOpen());
}

} // namespace

} // namespace project_settings_sheet_tests

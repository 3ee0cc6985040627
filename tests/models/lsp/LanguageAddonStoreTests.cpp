// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/lsp/LanguageAddonStore.h"
#include "models/lsp/LanguageServers.h"
#include "models/lsp/LanguageServersSupport.h"
#include "services/lsp/LanguageAddonFiles.h"
#include "services/platform/AppSupport.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace LanguageAddonStoreTests {

using namespace wexly;
using wexly::test::spinUntil;
using Status = LanguageAddonStore::Status;

// Each row feeds npmResult one way npm can end, and several rows match two causes at once to pin
// which wins. A signal with timedOut gives the time-limit text. A signal without it counts as
// cancelled even though the output says ENOTFOUND. A connection code beats EINTEGRITY when both
// appear. Exit code 0 gives no text, whatever was printed.
TEST(LanguageAddonStore, NpmEndingsMapToTheirTexts)
{
    const QString connection = QStringLiteral("npm に接続できません。インターネット接続を確認してください");
    // With no ERR line to pick, the output itself becomes the detail, cut to 200 characters: 250
    // go in, 200 come out after the prefix. In the E404 row the first line containing ERR is
    // quoted, not "first" above it or "later ERR" below it.
    const QString longOutput = QString(250, u'x');
    const struct {
        int exit;
        bool signal;
        bool timedOut;
        QString output;
        std::optional<QString> text;
    } rows[] = {
        {0, false, false, "warn", std::nullopt},
        {1, true, true, "", QStringLiteral("ダウンロードがタイムアウトしました。接続を確認して、設定から再試行してください")},
        {1, true, false, "ENOTFOUND", QStringLiteral("取り消しました")},
        {1, false, false, "npm ERR! EINTEGRITY\nnpm ERR! ENOTFOUND registry", connection},
        {1, false, false, "code EAI_AGAIN", connection},
        {1, false, false, "sha512 EINTEGRITY mismatch", QStringLiteral("ダウンロードした内容が検証値と一致しないため、インストールしませんでした")},
        {1, false, false, "\n\nfirst\nnpm ERR! code E404\nlater ERR", QStringLiteral("ダウンロードできませんでした：npm ERR! code E404")},
        {1, false, false, longOutput, QStringLiteral("ダウンロードできませんでした：") + QString(200, u'x')},
    };
    for (const auto& row : rows)
        EXPECT_EQ(LanguageAddonStore::npmResult(row.exit, row.signal, row.timedOut, row.output), row.text) << row.output.toStdString();
}

// Builds an add-on with one npm server. The id keys fetching() and failures(), while the language
// is what ensure() is asked for, so the two differ on purpose in the bash case.
LanguageAddon npmAddon(const char* id, const char* language, bool automatic = true)
{
    LanguageAddon addon;
    addon.id = QString::fromUtf8(id);
    addon.name = addon.id.toUpper();
    addon.summary = addon.publisher = QStringLiteral("x");
    addon.automatic = automatic;
    LanguageAddon::Server server;
    server.id = QStringLiteral("s");
    server.label = QStringLiteral("S");
    server.languages = {QString::fromUtf8(language)};
    server.npm = LanguageAddon::NPM{"p", "1", "p/main.js", std::nullopt};
    addon.servers = QList<LanguageAddon::Server>{server};
    return addon;
}

DocumentLanguage languageOf(const char* id) { return DocumentLanguage{QString::fromUtf8(id), CodeLanguage::plainText(), {}}; }

// Points the process-wide overrides at temporary folders for one test. Declare it before the
// store, so that the store is destroyed while the overrides still hold. The members exist before
// the constructor body runs and outlive the destructor body, so no override names a deleted
// folder.
struct Folders {
    Folders()
    {
        AppSupport::setOverride(support.path());
        LanguageAddonCatalog::setBundledFolderForTesting(build::testData("/../src/services/lsp/addons"));
    }
    ~Folders()
    {
        LanguageAddonCatalog::setBundledFolderForTesting(std::nullopt);
        AppSupport::setOverride(std::nullopt);
    }
    // Replaces the runtime's node by a script.
    void fakeNode(const QByteArray& script) const
    {
        const QString node = runtime.runtime() + QStringLiteral("/node");
        // If node were a link, opening it for writing would change the file it points to. Removing
        // it first gives the script a file of its own.
        QFile::remove(node);
        QFile file(node);
        // A fatal assertion needs a function returning void, and it leaves just this helper: the
        // calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + script);
        file.close();
        // A newly created file has no execute permission, and without it the script could not be
        // started as node.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QTemporaryDir support;
    test::LanguageServerFolders runtime;
};

TEST(LanguageAddonStore, OnlyAutomaticMissingAddOnsStartByThemselves)
{
    Folders folders;
    // Long enough for the download to be still running through the checks below, which don't wait
    // for it.
    folders.fakeNode("sleep 30\n");
    LanguageAddonStore store(QList<LanguageAddon>{npmAddon("bash", "shellscript"), npmAddon("php", "php", false),
                                                  npmAddon("py", "python")});
    bool automatic = false;
    // Captured by reference, so setting the local variable to true further down changes the answer
    // without replacing the callback.
    store.automaticEnabled = [&] { return automatic; };
    store.ensure(languageOf("shellscript"));
    EXPECT_TRUE(store.fetching().isEmpty());
    automatic = true;
    // The php add-on was built with automatic set to false, so the general setting being on is not
    // enough.
    store.ensure(languageOf("php"));
    store.ensure(languageOf("python")); // served by a built-in server
    store.ensure(languageOf("plaintext"));
    EXPECT_TRUE(store.fetching().isEmpty());
    store.ensure(languageOf("shellscript"));
    store.ensure(languageOf("shellscript"));
    // The set holds the add-on's id, not the language "shellscript" that led to it.
    EXPECT_EQ(store.fetching(), QSet<QString>{"bash"});
    EXPECT_EQ(store.status(store.catalog()[0]).kind, Status::Kind::downloading);

    // Cancelling: no failure, no notice, the version moves on.
    int notices = 0;
    // Connected after the download began, so the count covers just the cancel and the removal.
    QObject::connect(&store, &LanguageAddonStore::addonsChanged, [&] { ++notices; });
    const qint64 before = store.version();
    store.cancel(QStringLiteral("bash"));
    EXPECT_TRUE(store.fetching().isEmpty());
    EXPECT_TRUE(store.failures().isEmpty());
    EXPECT_EQ(store.version(), before + 1);
    EXPECT_EQ(notices, 0);
    store.remove(store.catalog()[0]);
    // Removal moves the version by two and sends one notice, even for an add-on that was never
    // installed. Starting from 5, cancel gives 6 and remove gives 8.
    EXPECT_EQ(store.version(), before + 3);
    EXPECT_EQ(notices, 1);
    // No staging or cache folder is left behind.
    EXPECT_TRUE(QDir(LanguageAddonFiles::root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST(LanguageAddonStore, FailedDownloadsAreKeptAndNotRetriedByThemselves)
{
    Folders folders;
    LanguageAddonStore store(QList<LanguageAddon>{npmAddon("bash", "shellscript")});
    // npm that prints megabytes of errors: the text comes from its first lines.
    folders.fakeNode("echo 'npm ERR! code E500' >&2; head -c 8000000 /dev/zero | tr '\\0' 'x' >&2; exit 1\n");
    store.fetch(store.catalog()[0]);
    ASSERT_TRUE(spinUntil([&] { return store.fetching().isEmpty(); }));
    EXPECT_EQ(store.status(store.catalog()[0]), (Status{Status::Kind::failed, "ダウンロードできませんでした：npm ERR! code E500"}));
    store.ensure(languageOf("shellscript"));
    EXPECT_TRUE(store.fetching().isEmpty());

    // npm that hangs: ended at the limit with the time-limit text.
    folders.fakeNode("exec sleep 30\n");
    // Has to be set before fetch to apply to this run. The script sleeps for 30 seconds and the
    // wait below gives up after 10, so passing shows that the limit ended npm. The exec in the
    // script makes sleep the started process itself; otherwise ending the shell could leave sleep
    // behind, holding the output open.
    store.timeoutMs = 300;
    store.fetch(store.catalog()[0]);
    // Starting a new fetch clears the E500 failure recorded by the previous one.
    EXPECT_TRUE(store.failures().isEmpty());
    ASSERT_TRUE(spinUntil([&] { return store.fetching().isEmpty(); }, 10000));
    EXPECT_EQ(store.failures().value("bash"), QStringLiteral("ダウンロードがタイムアウトしました。接続を確認して、設定から再試行してください"));
    EXPECT_FALSE(LanguageAddonFiles::isInstalled(store.catalog()[0]));

    // No runtime at all.
    QFile::remove(folders.runtime.runtime() + QStringLiteral("/node"));
    store.fetch(store.catalog()[0]);
    ASSERT_TRUE(spinUntil([&] { return store.fetching().isEmpty(); }));
    EXPECT_EQ(store.failures().value("bash"), QStringLiteral("同梱の Node が見つかりません。アプリを再インストールしてください"));
}

TEST(LanguageAddonStore, ExecutableAddOnsNeedTheirTool)
{
    Folders folders;
    // Starts from the npm form, then swaps the server's npm entry for an executable that is not on
    // the machine.
    LanguageAddon tool = npmAddon("go", "go");
    (*tool.servers)[0].npm.reset();
    (*tool.servers)[0].executable = LanguageAddon::Executable{"no-such-gopls", "sudo apt install gopls"};
    LanguageAddonStore store(QList<LanguageAddon>{tool});
    store.fetch(tool);
    // No waiting here: the missing tool is noticed within the call, and no download begins. The
    // status then carries the install command as its text.
    EXPECT_TRUE(store.fetching().isEmpty());
    EXPECT_EQ(store.status(tool), (Status{Status::Kind::needsTool, "sudo apt install gopls"}));
}

// The Bash add-on from its lock file with a real npm ci, then its server answers.
TEST(LanguageAddonStore, InstallsTheBashAddOnAndItsServerStarts)
{
    Folders folders;
    LanguageAddonStore store;
    const std::optional<LanguageAddon> bash = store.addon(QStringLiteral("shellscript"));
    ASSERT_TRUE(bash);
    // The support folder is new and empty, so an add-on installed on the developer's machine does
    // not count.
    EXPECT_EQ(store.status(*bash).kind, Status::Kind::notInstalled);
    QSet<QString> changedLanguages;
    QObject::connect(&store, &LanguageAddonStore::addonsChanged,
                     [&](const QSet<QString>& languages, const QStringList&) { changedLanguages = languages; });
    // The packages come from the registry over the network: a download that failed (npm's
    // own "Exit handler never called!" after fetches that timed out, seen on busy machines)
    // is tried again, as a person would from the settings; a fault of ours fails every time.
    QStringList npmFailures;
    for (int attempt = 0; attempt < 3; ++attempt) {
        store.fetch(*bash);
        // Past the store's own limit of an npm run, so that the test reads how the install ended
        // (npm's success or failure, or the limit's text), however long a busy machine takes.
        ASSERT_TRUE(spinUntil([&] { return store.fetching().isEmpty(); }, store.timeoutMs + 30000))
            << "the install did not end within the store's limit";
        // value() returns an empty string when there is no entry, so empty means this attempt
        // succeeded.
        const QString failure = store.failures().value("bash");
        if (failure.isEmpty())
            break;
        npmFailures.append(failure);
    }
    ASSERT_TRUE(store.failures().isEmpty())
        << store.failures().value("bash").toStdString() << "\nearlier: " << npmFailures.join(u'\n').toStdString();
    EXPECT_EQ(store.status(*bash).kind, Status::Kind::installed);
    EXPECT_TRUE(changedLanguages.contains(QStringLiteral("shellscript")));
    EXPECT_GT(LanguageAddonStore::size(QStringLiteral("bash")), 0);
    const QFileInfo root(LanguageAddonFiles::root());
    // The mask keeps the read bits of group and others, and both must be off: the add-ons folder
    // is readable by its owner alone.
    EXPECT_EQ(root.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    QTemporaryDir project;
    // Gets the project path and not the store, so it has to find the add-on through what was
    // installed on disk.
    LanguageServers servers(project.path());
    // The script is never written to disk. Its language comes from the path, and its text is
    // passed to didOpen.
    const QString script = project.path() + QStringLiteral("/run.sh");
    const DocumentLanguage language = DocumentLanguage::detect(script);
    ASSERT_EQ(language.id, QStringLiteral("shellscript"));
    servers.didOpen(script, QStringLiteral("#!/bin/bash\necho hi\n"), language);
    ASSERT_TRUE(spinUntil([&] {
        // There may be no state yet, which counts as still waiting. A failed start also ends the
        // wait, so isReady below tells the two outcomes apart.
        const auto state = servers.state(language);
        return state && state->kind != LanguageServers::State::Kind::starting;
    }, 120000)) << "the installed server did not start";
    EXPECT_TRUE(servers.isReady(language)) << servers.state(language)->text.toStdString();
}

} // namespace LanguageAddonStoreTests

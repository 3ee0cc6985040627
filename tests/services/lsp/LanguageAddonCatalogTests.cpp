// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/lsp/DocumentLanguage.h"
#include "services/lsp/LanguageAddonCatalog.h"
#include "services/lsp/LanguageAddonFiles.h"
#include "services/lsp/LanguageAddonRegistry.h"
#include "services/platform/AppSupport.h"
#include "support/BuildPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace LanguageAddonCatalogTests {

using namespace wexly;

// Decodes an add-on catalogue from JSON, then follows its entries through the installation check
// and into the language and server registry. This text is the shared input: some tests decode it
// as it is, another breaks one piece at a time. The fixture points the support and bundled folders
// at temporary directories, writes a lock file there and resets the shared state afterwards.
// Registry contents change only on an update or replace call, so a test must update again after
// installing. The last test reads the real catalogue and its lock files.
const char* const valid = R"({"version": 1, "unknown": true, "addons": [
  {"id": "x", "name": "X", "summary": "s", "publisher": "p", "extra": {"a": 1},
   "languages": [{"id": "xl", "label": "XL", "extensions": ["foo"], "grammar": "bash", "more": 2}],
   "servers": [{"id": "y", "label": "Y", "languages": ["xl"], "arguments": [],
                "npm": {"package": "y", "version": "1.0.0", "script": "y/bin/y.js"},
                "executable": {"name": "ignored", "install": "n/a"},
                "initializationOptions": {"path": "$ADDON/bin", "$ADDON": "$addon", "list": [{"deep": "$ADDON"}]}}]},
  {"id": "tool", "name": "T", "summary": "s", "publisher": "p", "automatic": null,
   "servers": [{"id": "t", "label": "T", "languages": ["tl"], "arguments": ["--x"],
                "executable": {"name": "tool-lsp", "install": "apt install tool"}}]},
  {"id": "bare", "name": "B", "summary": "s", "publisher": "p", "automatic": false}
]})";

QByteArray replaced(const char* from, const char* to)
{
    // Only the first occurrence is replaced, so the search text must be specific enough to hit the
    // intended entry. The check on the position is non-fatal because gtest's ASSERT macros cannot
    // be used in a function that returns a value.
    QByteArray text(valid);
    const qsizetype at = text.indexOf(from);
    EXPECT_GE(at, 0) << from;
    return text.replace(at, qsizetype(strlen(from)), to);
}

TEST(LanguageAddonCatalog, DecodesTheRecordsAndDerivedMembers)
{
    const std::optional<LanguageAddonCatalog> catalog = LanguageAddonCatalog::decode(valid);
    ASSERT_TRUE(catalog);
    ASSERT_EQ(catalog->addons.size(), 3);
    const LanguageAddon& x = catalog->addons[0];
    // The "automatic" key is absent here and null in the second add-on; both read as true. Only an
    // explicit false, as in the third, turns it off.
    EXPECT_TRUE(x.isAutomatic());
    EXPECT_TRUE(x.needsDownload());
    EXPECT_EQ(x.languageIDs(), QSet<QString>{QStringLiteral("xl")});
    // The id is built from the add-on and server ids, "addon." + "x" + "." + "y", which keeps
    // servers of different add-ons apart.
    EXPECT_EQ(x.serverSpecID((*x.servers)[0]), QStringLiteral("addon.x.y"));
    // A server may carry both an npm package and an executable; the registry test below shows that
    // npm then decides the launch.
    EXPECT_TRUE((*x.servers)[0].npm && (*x.servers)[0].executable);
    const LanguageAddon& tool = catalog->addons[1];
    EXPECT_TRUE(tool.isAutomatic());
    // An executable is expected to be on the machine already, so only npm servers call for a
    // download.
    EXPECT_FALSE(tool.needsDownload());
    const LanguageAddon& bare = catalog->addons[2];
    EXPECT_FALSE(bare.isAutomatic());
    EXPECT_TRUE(bare.languageIDs().isEmpty());
    EXPECT_FALSE(bare.needsDownload());
    // With no servers there is nothing to fetch, so the add-on counts as installed without any
    // marker file.
    EXPECT_TRUE(LanguageAddonFiles::isInstalled(bare));

    // Equal members compare and hash equal; one option changed differs.
    LanguageAddon copy = x;
    EXPECT_EQ(copy, x);
    EXPECT_EQ(qHash(copy), qHash(x));
    (*copy.servers)[0].initializationOptions->insert(QStringLiteral("path"), QStringLiteral("other"));
    EXPECT_NE(copy, x);
    // Encoding must keep each member that equality looks at, or the round trip would not compare
    // equal.
    EXPECT_EQ(LanguageAddonCatalog::decode(catalog->encoded()), catalog);
}

TEST(LanguageAddonCatalog, OneMalformedEntryEmptiesTheWholeCatalogue)
{
    const struct {
        const char* from;
        const char* to;
    } rows[] = {
        {R"("arguments": [],)", ""},                              // required key missing
        {R"("arguments": [],)", R"("arguments": null,)"},          // null counts as missing
        {R"("version": 1)", R"("version": 1.5)"},                 // not an integer
        {R"("automatic": false)", R"("automatic": "no")"},        // wrong type
        {R"("extensions": ["foo"])", R"("extensions": [1])"},     // wrong element type
        {R"("script": "y/bin/y.js")", R"("script": 3)"},           // inside a nested record
        {R"("install": "apt install tool")", ""},                 // executable without its install
        {R"("publisher": "p", "automatic": false)", R"("automatic": false)"},
    };
    // Decoding is all or nothing: one bad entry yields no catalogue at all, not a shorter list of
    // add-ons.
    for (const auto& row : rows)
        EXPECT_FALSE(LanguageAddonCatalog::decode(replaced(row.from, row.to))) << row.from << " → " << row.to;
    EXPECT_FALSE(LanguageAddonCatalog::decode("{"));
    EXPECT_FALSE(LanguageAddonCatalog::decode("[]"));
    // Decoding accepts a version other than 1 as long as it is an integer.
    EXPECT_TRUE(LanguageAddonCatalog::decode(R"({"version": 2, "addons": []})"));
}

// Gives each test its own temporary support and bundled folders; gtest builds a new fixture object
// per test, so no installed files carry over.
class AddonFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(support.isValid() && resources.isValid());
        // The overrides must be set before any test asks LanguageAddonFiles for a path or a lock
        // stamp.
        AppSupport::setOverride(support.path());
        LanguageAddonCatalog::setBundledFolderForTesting(resources.path());
        catalog = *LanguageAddonCatalog::decode(valid);
        QDir().mkpath(resources.path() + QStringLiteral("/x"));
        // The lock content "abc" is what ties the stamp literals in the tests to this fixture;
        // changing it changes the marker they must write.
        write(resources.path() + QStringLiteral("/x/package-lock.json"), "abc");
    }
    void TearDown() override
    {
        // These three settings are static and outlive the fixture, so each has to be put back for
        // the tests that follow.
        LanguageAddonRegistry::replace({});
        LanguageAddonCatalog::setBundledFolderForTesting(std::nullopt);
        AppSupport::setOverride(std::nullopt);
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // A failure here returns from this helper only, not from the calling test. Opening with
        // WriteOnly truncates, so a second call replaces the old content, and the file is flushed
        // and closed when it goes out of scope.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void install(const QByteArray& marker)
    {
        // An installation consists of the marker and the server's script under node_modules. The
        // script may be empty, since the tests need only its presence.
        write(LanguageAddonFiles::marker(QStringLiteral("x")), marker);
        write(LanguageAddonFiles::folder(QStringLiteral("x")) + QStringLiteral("/node_modules/y/bin/y.js"), "");
    }
    QTemporaryDir support;
    QTemporaryDir resources;
    LanguageAddonCatalog catalog;
};

TEST_F(AddonFolders, TheMarkerMustHoldTheStampOfTheLockFileExactly)
{
    // Fixed literals pin the stamp algorithm: if it changed, markers already written to disk would
    // stop matching.
    EXPECT_EQ(LanguageAddonFiles::stampOf(""), QStringLiteral("14650fb0739d0383"));
    EXPECT_EQ(LanguageAddonFiles::stampOf("abc"), QStringLiteral("e16801510db89efd"));
    EXPECT_EQ(LanguageAddonFiles::lockStamp(QStringLiteral("x")), QStringLiteral("e16801510db89efd"));
    const LanguageAddon& x = catalog.addons[0];
    EXPECT_FALSE(LanguageAddonFiles::isInstalled(x));
    // The trailing newline alone must make the marker invalid, so the comparison does not trim.
    install("e16801510db89efd\n");
    EXPECT_FALSE(LanguageAddonFiles::isInstalled(x));
    install("e16801510db89efd");
    EXPECT_TRUE(LanguageAddonFiles::isInstalled(x));
    // The marker still matches at this point, which shows that a missing script is enough to make
    // the add-on not installed.
    QFile::remove(LanguageAddonFiles::folder(QStringLiteral("x")) + QStringLiteral("/node_modules/y/bin/y.js"));
    EXPECT_FALSE(LanguageAddonFiles::isInstalled(x));
    // Restores the script first, so that the next check can fail only because the bundled lock
    // file is no longer found.
    install("e16801510db89efd");
    LanguageAddonCatalog::setBundledFolderForTesting(std::nullopt);
    EXPECT_FALSE(LanguageAddonFiles::isInstalled(x));
}

TEST_F(AddonFolders, TheSnapshotRegistersLanguagesAlwaysAndNpmServersWhenInstalled)
{
    LanguageAddonRegistry::update(catalog.addons);
    LanguageAddonRegistry::Snapshot snapshot = LanguageAddonRegistry::snapshot();
    // Language xl is registered although its add-on is not installed, so files are recognised
    // before the server is there. The tool server is registered too, because it needs no download.
    ASSERT_EQ(snapshot.languages.size(), 1);
    ASSERT_EQ(snapshot.servers.size(), 1);
    EXPECT_EQ(snapshot.servers[0].id, QStringLiteral("addon.tool.t"));
    EXPECT_EQ(snapshot.servers[0].installHint, QStringLiteral("tool-lsp が見つかりません：apt install tool"));
    EXPECT_EQ(DocumentLanguage::detect(QStringLiteral("/p/A.FOO")).id, QStringLiteral("xl"));
    EXPECT_EQ(DocumentLanguage::detect(QStringLiteral("/p/A.FOO")).grammar.id, TreeSitterLanguage::bash);

    install("e16801510db89efd");
    // Installing writes files only; the registry notices them at the next update, and the local
    // snapshot has to be fetched again.
    LanguageAddonRegistry::update(catalog.addons);
    snapshot = LanguageAddonRegistry::snapshot();
    ASSERT_EQ(snapshot.servers.size(), 2);
    // Servers follow catalogue order, so the newly installed one comes before the tool server.
    const LanguageServerSpec& y = snapshot.servers[0];
    const QString folder = LanguageAddonFiles::folder(QStringLiteral("x"));
    EXPECT_EQ(y.id, QStringLiteral("addon.x.y"));
    EXPECT_EQ(y.launch, (LanguageServerSpec::Launch{LanguageServerSpec::Launch::AddonNode{folder, "y/bin/y.js", {}}}));
    EXPECT_EQ(y.installHint, QStringLiteral("Y を起動できません。設定の「エディタ」の「言語サポート」で再試行してください"));
    // $ADDON is replaced by the add-on's folder inside string values at any depth, so "$ADDON/bin"
    // becomes folder + "/bin". Object keys and the lower-case "$addon" stay untouched.
    EXPECT_EQ(JSONValue(y.initializationOptions).encodedString(),
              JSONValue(JSONObject{{"path", folder + "/bin"}, {"$ADDON", "$addon"}, {"list", JSONArray{JSONObject{{"deep", folder}}}}})
                  .encodedString());
    LanguageAddonRegistry::update({});
    EXPECT_TRUE(LanguageAddonRegistry::snapshot().servers.isEmpty());
    EXPECT_TRUE(LanguageAddonRegistry::snapshot().languages.isEmpty());
}

// The catalogue the application carries: every lock entry carries its integrity digest.
TEST(LanguageAddonCatalog, TheBundledCatalogueDecodesAndItsLocksAreComplete)
{
    const QString folder = wexly::build::testData("/../src/services/lsp/addons");
    QFile file(folder + QStringLiteral("/catalog.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << folder.toStdString();
    const std::optional<LanguageAddonCatalog> catalog = LanguageAddonCatalog::decode(file.readAll());
    ASSERT_TRUE(catalog);
    QStringList ids;
    for (const LanguageAddon& addon : catalog->addons) {
        ids.append(addon.id);
        // Add-ons without an npm server have no lock file to look for.
        if (!addon.needsDownload())
            continue;
        QFile lock(folder + u'/' + addon.id + QStringLiteral("/package-lock.json"));
        ASSERT_TRUE(lock.open(QIODevice::ReadOnly)) << addon.id.toStdString();
        const QJsonObject packages = QJsonDocument::fromJson(lock.readAll()).object().value("packages").toObject();
        // One entry is the root project under the empty key, so more than one means that at least
        // one real package is locked.
        EXPECT_GT(packages.size(), 1) << addon.id.toStdString();
        for (auto it = packages.begin(); it != packages.end(); ++it) {
            // The root entry describes the project itself, not a downloaded archive, and so has no
            // digest.
            if (it.key().isEmpty())
                continue;
            EXPECT_FALSE(it.value().toObject().value("integrity").toString().isEmpty())
                << addon.id.toStdString() << " " << it.key().toStdString();
        }
    }
    // These ids must be present; further add-ons may be added without touching the test.
    for (const char* id : {"clangd", "bash", "yaml", "dockerfile", "go", "php"})
        EXPECT_TRUE(ids.contains(QString::fromUtf8(id))) << id;
}

} // namespace LanguageAddonCatalogTests

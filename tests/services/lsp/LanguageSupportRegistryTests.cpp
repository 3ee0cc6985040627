// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/lsp/DocumentLanguage.h"
#include "services/lsp/LanguageAddonCatalog.h"
#include "services/lsp/LanguageAddonRegistry.h"
#include "services/lsp/LanguageRuntime.h"
#include "services/lsp/LanguageServerSpec.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace LanguageSupportRegistryTests {

using namespace wexly;
using Launch = LanguageServerSpec::Launch;

DocumentLanguage language(const char* id) { return DocumentLanguage{QString::fromUtf8(id), CodeLanguage::plainText(), {}}; }

LanguageServerSpec addonSpec(const char* id, std::initializer_list<const char*> languages)
{
    LanguageServerSpec spec;
    spec.id = QString::fromUtf8(id);
    spec.label = spec.id;
    for (const char* l : languages)
        spec.languageIDs.insert(QString::fromUtf8(l));
    spec.launch.recipe = Launch::Executable{QStringLiteral("x"), {}};
    return spec;
}

struct RegistryScope {
    explicit RegistryScope(QList<LanguageServerSpec> servers) { LanguageAddonRegistry::replace({{}, std::move(servers)}); }
    ~RegistryScope() { LanguageAddonRegistry::replace({}); }
};

void writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    if (executable)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(LanguageSupportRegistry, LookUpsPreferTheBuiltInTable)
{
    const RegistryScope scope({addonSpec("addon.go.gopls", {"go"}), addonSpec("addon.py.other", {"python"}),
                               addonSpec("addon.go2.second", {"go"})});
    const struct {
        const char* language;
        const char* server;
    } rows[] = {{"jsonc", "vscode-json"}, {"scss", "vscode-css"}, {"less", "vscode-css"},
                {"javascriptreact", "typescript"}, {"swift", "sourcekit-lsp"}, {"python", "pyright"},
                {"go", "addon.go.gopls"}};
    for (const auto& row : rows) {
        const std::optional<LanguageServerSpec> spec = LanguageSupportRegistry::server(language(row.language));
        ASSERT_TRUE(spec) << row.language;
        EXPECT_EQ(spec->id, QString::fromUtf8(row.server)) << row.language;
    }
    EXPECT_FALSE(LanguageSupportRegistry::bundledServer(language("go")));
    EXPECT_FALSE(LanguageSupportRegistry::server(language("plaintext")));
    EXPECT_TRUE(LanguageSupportRegistry::server(QStringLiteral("addon.py.other")));
    EXPECT_FALSE(LanguageSupportRegistry::server(QStringLiteral("nothing")));
    ASSERT_EQ(LanguageSupportRegistry::servers().size(), 7);
    const LanguageServerSpec& typescript = LanguageSupportRegistry::servers()[1];
    EXPECT_EQ(typescript.initializationOptions.find(u"tsserver")->object().find(u"path")->string(),
              QStringLiteral("$SERVERS/typescript"));
    EXPECT_EQ(LanguageSupportRegistry::servers()[2].installHint, QStringLiteral("pyright が見つかりません：npm i -g pyright"));
    EXPECT_EQ(typescript.installHint,
              QStringLiteral("typescript-language-server が見つかりません：npm i -g typescript-language-server typescript"));
}

class RuntimeFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        LanguageRuntime::setResourceFolderForTesting(dir.path());
        savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(dir.path() + QStringLiteral("/bin")));
    }
    void TearDown() override
    {
        LanguageRuntime::setResourceFolderForTesting(std::nullopt);
        qputenv("PATH", savedPath);
    }
    QString root() const { return dir.path() + QStringLiteral("/node-runtime"); }
    QTemporaryDir dir;
    QByteArray savedPath;
};

TEST_F(RuntimeFolder, ResolvesBundledScriptsAndFallsBackToThePath)
{
    const LanguageServerSpec& typescript = LanguageSupportRegistry::servers()[1];
    const LanguageServerSpec& pyright = LanguageSupportRegistry::servers()[2];
    writeFile(dir.path() + QStringLiteral("/bin/pyright-langserver"), "#!/bin/sh\n", true);
    writeFile(root() + QStringLiteral("/node"), "#!/bin/sh\n", false);
    // A node that is not executable counts as no runtime.
    EXPECT_FALSE(LanguageRuntime::bundledRoot());
    EXPECT_EQ(LanguageRuntime::resolve(pyright.launch)->path, dir.path() + QStringLiteral("/bin/pyright-langserver"));
    EXPECT_EQ(LanguageRuntime::expand(typescript.initializationOptions)->encodedString(),
              QStringLiteral(R"({"tsserver":{"path":"/typescript"}})"));

    QFile(root() + QStringLiteral("/node")).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    const QString servers = root() + QStringLiteral("/servers/node_modules");
    writeFile(servers + QStringLiteral("/typescript-language-server/lib/cli.mjs"), "");
    const std::optional<LanguageRuntime::Resolved> resolved = LanguageRuntime::resolve(typescript.launch);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(*resolved, (LanguageRuntime::Resolved{root() + QStringLiteral("/node"),
                                                    {servers + QStringLiteral("/typescript-language-server/lib/cli.mjs"),
                                                     QStringLiteral("--stdio")}}));
    // The runtime is there but pyright's script is not: the path executable.
    EXPECT_EQ(LanguageRuntime::resolve(pyright.launch)->path, dir.path() + QStringLiteral("/bin/pyright-langserver"));

    // An add-on script that is missing resolves to nothing even with a program of its name.
    const Launch missing{Launch::AddonNode{dir.path() + QStringLiteral("/addon"), QStringLiteral("pyright-langserver"), {}}};
    EXPECT_FALSE(LanguageRuntime::resolve(missing));
    writeFile(dir.path() + QStringLiteral("/addon/node_modules/s/main.js"), "");
    const Launch addon{Launch::AddonNode{dir.path() + QStringLiteral("/addon"), QStringLiteral("s/main.js"), {"--stdio"}}};
    EXPECT_EQ(LanguageRuntime::resolve(addon)->arguments,
              (QStringList{dir.path() + QStringLiteral("/addon/node_modules/s/main.js"), QStringLiteral("--stdio")}));
    // Without a runtime, the first node on the path; without either, nothing.
    QFile::remove(root() + QStringLiteral("/node"));
    EXPECT_FALSE(LanguageRuntime::resolve(addon));
    writeFile(dir.path() + QStringLiteral("/bin/node"), "#!/bin/sh\n", true);
    EXPECT_EQ(LanguageRuntime::resolve(addon)->path, dir.path() + QStringLiteral("/bin/node"));
    // The developer-tool case searches the path.
    writeFile(dir.path() + QStringLiteral("/bin/sourcekit-lsp"), "#!/bin/sh\n", true);
    EXPECT_EQ(LanguageRuntime::resolve(LanguageSupportRegistry::servers()[0].launch)->path,
              dir.path() + QStringLiteral("/bin/sourcekit-lsp"));
}

TEST(LanguageRuntime, SearchPathsAndExpansion)
{
    QTemporaryDir home;
    for (const char* version : {"18", "20", "9"})
        QDir().mkpath(home.path() + QStringLiteral("/.nvm/versions/node/") + QString::fromUtf8(version));
    const QStringList paths = LanguageRuntime::searchPaths(home.path(), QStringLiteral("/usr/bin::/bin"));
    const QString h = home.path();
    EXPECT_EQ(paths, (QStringList{QStringLiteral("/home/linuxbrew/.linuxbrew/bin"), QStringLiteral("/usr/local/bin"),
                                  h + "/.npm-global/bin", h + "/.volta/bin", h + "/.local/bin", h + "/.bun/bin",
                                  h + "/.nvm/versions/node/9/bin", h + "/.nvm/versions/node/20/bin",
                                  h + "/.nvm/versions/node/18/bin", QStringLiteral("/usr/bin"), QStringLiteral("/bin")}));
    EXPECT_EQ(LanguageRuntime::searchPaths(h, std::nullopt).size(), 9);

    LanguageRuntime::setResourceFolderForTesting(std::nullopt);
    EXPECT_FALSE(LanguageRuntime::expand(JSONObject{}));
    const std::optional<JSONValue> nested = JSONValue::parse(QByteArrayView(R"({"a":{"$SERVERS":["x$SERVERS/y",3,null]}})"));
    EXPECT_EQ(LanguageRuntime::expand(nested->object())->encodedString(),
              QStringLiteral(R"({"a":{"$SERVERS":["x/y",3,null]}})"));
}

} // namespace LanguageSupportRegistryTests

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/Spinner.h"
#include "ui/editor/LanguageStatus.h"

#include "models/lsp/LanguageAddonStore.h"
#include "models/lsp/LanguageServers.h"
#include "models/lsp/LanguageServersSupport.h"
#include "services/platform/AppSupport.h"

#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace LanguageStatusTests {

using namespace wexly;
using wexly::test::spinUntil;
using Look = LanguageStatus::Look;

// Checks what the editor's language status shows for a document as its server goes through several
// states: none, starting, running, failed, program missing, downloading and download failed.
// LanguageStatus::look computes a Look value from a path, the servers and the add-on store, and
// the tests compare that value; two of them also build the widget and inspect its label or
// spinner. Chip supplies temporary folders and the servers, and clears the process-wide overrides
// when it goes. Server and download results arrive asynchronously, so the tests spin until a
// condition holds before they look again.
LanguageAddon addonFor(const char* id, const char* language, const char* extension)
{
    LanguageAddon addon;
    addon.id = QString::fromUtf8(id);
    addon.name = QStringLiteral("Hostile");
    addon.summary = addon.publisher = QStringLiteral("x");
    addon.languages = QList<LanguageAddon::Language>{{QString::fromUtf8(language), "H", {QString::fromUtf8(extension)}, std::nullopt, std::nullopt}};
    LanguageAddon::Server server;
    server.id = QStringLiteral("s");
    server.label = QStringLiteral("S");
    server.languages = {QString::fromUtf8(language)};
    server.npm = LanguageAddon::NPM{"p", "1", "p/main.js", std::nullopt};
    addon.servers = QList<LanguageAddon::Server>{server};
    return addon;
}

// Member order matters: servers is built from folders.path(), so folders has to be declared before
// it. Destruction runs the other way, so the servers are gone before the temporary folders they
// use are removed.
struct Chip {
    Chip() : servers(folders.path())
    {
        AppSupport::setOverride(support.path());
        LanguageAddonCatalog::setBundledFolderForTesting(build::testData("/../src/services/lsp/addons"));
        folders.standIn(QStringLiteral("hostile-lsp"));
    }
    ~Chip()
    {
        // Both overrides are process-wide; left set, they would point the next test at a support
        // folder that no longer exists.
        LanguageAddonCatalog::setBundledFolderForTesting(std::nullopt);
        AppSupport::setOverride(std::nullopt);
    }
    // Replaces the registry's contents with one language, detected by the extension hst, and one
    // program serving it. The mode is passed to that program as its argument and selects how it
    // behaves.
    void useStandIn(const char* mode)
    {
        LanguageAddonRegistry::replace(
            {{{"hostile", "H", {"hst"}, std::nullopt, std::nullopt}},
             {test::executableSpec("hostile", "hostile", "hostile-lsp", {QString::fromUtf8(mode)})}});
    }
    QTemporaryDir support;
    test::LanguageServerFolders folders;
    LanguageServers servers;
};

TEST(LanguageStatus, ShowsNothingWithoutAServerAndTheStateOfOne)
{
    Chip chip;
    LanguageAddonStore store(QList<LanguageAddon>{});
    EXPECT_EQ(LanguageStatus::look("/p/notes.txt", chip.servers, store), Look{});

    chip.useStandIn("ask-client");
    const QString path = QStringLiteral("/tmp/doc.hst");
    const DocumentLanguage language = DocumentLanguage::detect(path);
    ASSERT_EQ(language.id, QStringLiteral("hostile"));
    // Nothing has been opened yet, but a language with a registered server already reads as
    // starting.
    Look look = LanguageStatus::look(path, chip.servers, store);
    EXPECT_EQ(look, (Look{true, false, 0, 0, Look::Dot::text3, "起動中", ""}));

    LanguageStatus widget(chip.servers, store);
    widget.setPath(path);
    // The document is opened after the widget has its path, so the widget has to follow the
    // server's changes by itself to match the look compared below.
    chip.servers.didOpen(path, QStringLiteral("x"), language);
    ASSERT_TRUE(spinUntil([&] { return chip.servers.isReady(language); }));
    // The peer reports a titled progress: it stands in for the name while it runs.
    ASSERT_TRUE(spinUntil([&] { return chip.servers.progressTitle(language).has_value(); }));
    look = LanguageStatus::look(path, chip.servers, store);
    EXPECT_EQ(look.dot, Look::Dot::running);
    EXPECT_EQ(look.text, QStringLiteral("Indexing"));
    EXPECT_EQ(look.tooltip, QStringLiteral("言語サーバー：補完・診断・定義へ移動（F12）"));
    EXPECT_EQ(widget.currentLook(), look);
    EXPECT_EQ(widget.findChild<QLabel*>("languageStatusText")->text(), QStringLiteral("Indexing"));
    // The title comes from the server process, so the label must show any markup in it literally.
    EXPECT_EQ(widget.findChild<QLabel*>("languageStatusText")->textFormat(), Qt::PlainText);

    // A recorded failure keeps the name and turns the dot.
    std::optional<LanguageServers::Result<JSONValue>> answer;
    const JSONObject params{{"position", JSONObject{{"line", 1}, {"character", 0}}}};
    // The answer arrives through the event loop and is written by reference, so the test waits for
    // it before reading the look. The failure's tooltip is then built from the server's name, the
    // method asked, the error code and the message.
    chip.servers.ask(LanguageServers::Feature::references, language, std::nullopt, 5000, "textDocument/references",
                     JSONValue(params), [&](auto r) { answer = r; });
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    look = LanguageStatus::look(path, chip.servers, store);
    EXPECT_EQ(look.dot, Look::Dot::waiting);
    EXPECT_EQ(look.tooltip, QStringLiteral("言語サーバー（hostile）の最後の失敗：textDocument/references：サーバの応答 -32601：M"));

    // Counts of the document's own diagnostics come first.
    const QString published = QStringLiteral("/tmp/a b.c");
    Look counted = LanguageStatus::look(published, chip.servers, store);
    EXPECT_EQ(counted, Look{}); // a C file has no server here
    look = LanguageStatus::look(path, chip.servers, store);
    EXPECT_EQ(std::pair(look.errors, look.warnings), std::pair(0, 0));
}

TEST(LanguageStatus, AMissingProgramShowsNoServerWithItsHint)
{
    Chip chip;
    LanguageAddonStore store; // the bundled catalogue, with clangd
    const QByteArray path = qgetenv("PATH");
    // PATH is narrowed to the test's own bin folder just while the document is opened, so clangd
    // is not found even on a machine that has it. It is restored before the look is taken, which
    // shows that the missing program is remembered from the opening.
    qputenv("PATH", QFile::encodeName(chip.folders.bin()));
    const QString c = QStringLiteral("/tmp/main.c");
    chip.servers.didOpen(c, QStringLiteral("int x;"), DocumentLanguage::detect(c));
    qputenv("PATH", path);
    EXPECT_EQ(LanguageStatus::look(c, chip.servers, store),
              (Look{true, false, 0, 0, Look::Dot::waiting, "言語サーバーなし", "clangd が見つかりません：sudo apt install clangd"}));
}

TEST(LanguageStatus, TheDownloadLineAndItsFailure)
{
    Chip chip;
    LanguageAddonStore store(QList<LanguageAddon>{addonFor("bash", "hostile", "hst")});
    const QString path = QStringLiteral("/tmp/doc.hst");
    // Not installed and not downloading: nothing.
    EXPECT_EQ(LanguageStatus::look(path, chip.servers, store), Look{});
    QFile::remove(chip.folders.runtime() + QStringLiteral("/node"));
    QFile node(chip.folders.runtime() + QStringLiteral("/node"));
    ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    // The sleep keeps the download running long enough for the looks below to see it; then the
    // script writes one line to stderr and fails. That line is what the tooltip ends with
    // afterwards.
    node.write("#!/bin/sh\nsleep 1; echo 'npm ERR! code E404' >&2; exit 1\n");
    // Closing flushes the script and releases the write handle; Linux refuses to execute a file
    // that is still open for writing.
    node.close();
    node.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    LanguageStatus widget(chip.servers, store);
    widget.setPath(path);
    widget.show();
    // The fetch returns while the script is still running, so the next look sees the download in
    // progress.
    store.fetch(store.catalog()[0]);
    EXPECT_EQ(LanguageStatus::look(path, chip.servers, store),
              (Look{true, true, 0, 0, Look::Dot::none, "Hostile の言語サポートをダウンロードしています…",
                    "補完とエラー表示のために npm からダウンロードしています。このまま編集できます"}));
    // The download line leads with the mini spinner, turning (its row shows it in the next pass).
    QCoreApplication::processEvents();
    const Spinner* spinner = widget.findChild<Spinner*>(QStringLiteral("languageStatusSpinner"));
    ASSERT_TRUE(spinner && spinner->isVisible());
    EXPECT_EQ(spinner->width(), Spinner::mini);
    EXPECT_TRUE(spinner->isTurning());
    ASSERT_TRUE(spinUntil([&] { return store.fetching().isEmpty(); }));
    EXPECT_EQ(LanguageStatus::look(path, chip.servers, store),
              (Look{true, false, 0, 0, Look::Dot::waiting, "言語サーバーなし", "ダウンロードできませんでした：npm ERR! code E404"}));
    // Searched without an object name, so a spinner of any name left under the widget would fail
    // this.
    EXPECT_FALSE(widget.findChild<Spinner*>()) << "the failure has no spinner";
}

} // namespace LanguageStatusTests

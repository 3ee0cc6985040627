// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's tag features against the real HTML language server.
#include "models/lsp/LanguageServers.h"
#include "models/lsp/LanguageServersSupport.h"
#include "models/settings/AppSettings.h"
#include "services/platform/Preferences.h"
#include "ui/editor/EditorLanguageSupport.h"
#include "ui/editor/EditorOffsets.h"
#include "ui/editor/LinkedEditing.h"
#include "ui/editor/SourceEditorView.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace EditorLanguageFeaturesRealTests {

using namespace wexly;
using wexly::test::spinUntil;

struct HtmlEditor {
    test::LanguageServerFolders folders;
    QTemporaryDir dir;
    LanguageServers servers{dir.path()};
    MemoryPreferences preferences;
    AppSettings settings{preferences};
    QString path = dir.path() + QStringLiteral("/page.html");
    std::unique_ptr<EditorLanguageSupport> support;
    SourceEditorView view;

    explicit HtmlEditor(const QByteArray& text)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        const DocumentLanguage language = DocumentLanguage::detect(path);
        support = std::make_unique<EditorLanguageSupport>(path, language, QString::fromUtf8(text), settings);
        support->useServers(&servers);
        support->attach(&view);
        servers.didOpen(path, QString::fromUtf8(text), language);
        view.resize(600, 300);
        view.show();
        QApplication::setActiveWindow(&view);
        view.setFocus();
    }
    ~HtmlEditor()
    {
        support->detach();
        servers.stopAll();
    }
    bool ready()
    {
        const DocumentLanguage language = DocumentLanguage::detect(path);
        spinUntil([&] {
            const auto state = servers.state(language);
            return state && state->kind != LanguageServers::State::Kind::starting && state->kind != LanguageServers::State::Kind::idle;
        }, 60000);
        return servers.isReady(language);
    }
    void caret(int offset)
    {
        view.SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(EditorOffsets::toBytes(view, offset)));
    }
};

TEST(EditorLanguageFeaturesReal, TheHtmlServerClosesATypedTagAndLinksAnEmptyDiv)
{
    HtmlEditor editor("\n<div></div>\n");
    ASSERT_TRUE(QFileInfo(editor.folders.runtime() + "/servers/node_modules/vscode-langservers-extracted").exists())
        << "the test language servers are missing (run scripts/setup)";
    ASSERT_TRUE(editor.ready());
    editor.caret(0);
    QTest::keyClicks(&editor.view, QStringLiteral("<p>"));
    EXPECT_TRUE(spinUntil([&] { return editor.support->text() == QStringLiteral("<p></p>\n<div></div>\n"); }, 30000))
        << editor.support->text().toStdString();
    EXPECT_EQ(editor.support->selections().value(0), (EditorSelection{3, 3}));

    // The empty div's names are linked: a letter at the end of the opening one goes to both.
    editor.caret(12);
    ASSERT_TRUE(spinUntil([&] { return editor.support->linkedEditing().ranges().size() == 2; }, 30000));
    QTest::keyClicks(&editor.view, QStringLiteral("x"));
    EXPECT_TRUE(spinUntil([&] { return editor.support->text() == QStringLiteral("<p></p>\n<divx></divx>\n"); }, 5000))
        << editor.support->text().toStdString();
}

} // namespace EditorLanguageFeaturesRealTests

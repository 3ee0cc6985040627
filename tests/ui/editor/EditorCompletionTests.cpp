// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/completion/EmmetEngine.h"
#include "models/settings/AppSettings.h"
#include "services/editor/EmmetScriptHost.h"
#include "ui/editor/CompletionWindow.h"
#include "ui/editor/EditorLanguageSupport.h"
#include "ui/editor/SourceEditorView.h"

#include "services/platform/Preferences.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace editor_completion_tests {

using namespace wexly;

namespace {

struct Editor {
    // The order of the members matters: they are built from top to bottom, and settings and
    // support each take a reference to something above them. In reverse, the view goes before the
    // support attached to it.
    MemoryPreferences preferences;
    AppSettings settings{preferences};
    EditorLanguageSupport support;
    SourceEditorView view;
    QList<std::pair<QString, LSPPosition>> asked;

    explicit Editor(const QString& path, const QString& text)
        : support(path, DocumentLanguage::detect(path), text, settings)
    {
        support.completionServer.supports = [] { return true; };
        support.completionServer.triggerCharacters = [] { return QSet<QString>{QStringLiteral(".")}; };
        // The answer is the same three labels for any text, and it is given before the function
        // returns. The tests can therefore look at the window right after the keys, without
        // waiting.
        support.completionServer.complete = [this](const QString& t, LSPPosition position, const std::optional<QString>&,
                                                   CompletionServer::Reply done) {
            asked.append({t, position});
            QList<LSPCompletionItem> items;
            for (const char* label : {"document", "documentElement", "docs"}) {
                LSPCompletionItem item;
                item.label = QString::fromUtf8(label);
                items.append(item);
            }
            done(items, false);
            // The caller gets a function for cancelling the request. As the reply has already been
            // delivered, there is nothing left for it to do.
            return std::function<void()>([] {});
        };
        support.attach(&view);
        view.resize(600, 300);
        view.show();
        view.setFocus();
        view.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    }
    // Null until the support has a completion, and also when its presenter is some other type.
    // Tests check it before reading the window.
    CompletionWindow* window() { return support.hasCompletion() ? dynamic_cast<CompletionWindow*>(&support.completion().presenter()) : nullptr; }
};

TEST(EditorCompletion, typingOpensTheWindowAndReturnInsertsTheSelectedRow)
{
    Editor editor(QStringLiteral("/nowhere/a.ts"), QStringLiteral("let x = "));
    QTest::keyClicks(&editor.view, "doc");
    ASSERT_TRUE(editor.window());
    ASSERT_TRUE(editor.window()->isVisible());
    EXPECT_EQ(editor.window()->items().size(), 3);
    EXPECT_FALSE(editor.asked.isEmpty());
    // The keys go to the editor, which keeps the focus while the popup is open. Down moves from
    // "docs" to "document", and Return replaces the typed "doc" instead of adding to it.
    QTest::keyClick(&editor.view, Qt::Key_Down);
    QTest::keyClick(&editor.view, Qt::Key_Return);
    EXPECT_FALSE(editor.window()->isVisible());
    // Rows: docs, document, documentElement.
    EXPECT_EQ(editor.support.text(), u"let x = document");
    // The accepted text does not open the popup again.
    EXPECT_FALSE(editor.support.completion().session());
}

TEST(EditorCompletion, escapeClosesAndTheNextEscapeReachesTheEditor)
{
    Editor editor(QStringLiteral("/nowhere/a.ts"), QStringLiteral(""));
    QTest::keyClicks(&editor.view, "do");
    ASSERT_TRUE(editor.window() && editor.window()->isVisible());
    QTest::keyClick(&editor.view, Qt::Key_Escape);
    EXPECT_FALSE(editor.window()->isVisible());
    EXPECT_FALSE(editor.support.completion().session());
    // Return now types a line break.
    QTest::keyClick(&editor.view, Qt::Key_Return);
    // The line break shows that the closed popup no longer takes Return for itself.
    EXPECT_EQ(editor.support.text(), u"do\n");
}

TEST(EditorCompletion, editsThatAreNotTypedNeverOpenThePopup)
{
    // A rename ends with Return in its own field: the new name lands through the edits.
    Editor editor(QStringLiteral("/nowhere/a.ts"), QStringLiteral("let x = 1;\nx + x;\n"));
    // The places all refer to the text before the edits. On the second line the other "x" is given
    // at column 4, although it has moved to 7 once the first has become "docs". The result is the
    // number of edits made.
    EXPECT_EQ(editor.support.applyEdits({EditorTextEdit{0, 4, 0, 5, "docs"}, EditorTextEdit{1, 0, 1, 1, "docs"},
                                         EditorTextEdit{1, 4, 1, 5, "docs"}}),
              3);
    EXPECT_EQ(editor.support.text(), u"let docs = 1;\ndocs + docs;\n");
    EXPECT_FALSE(editor.support.completion().session());
    // The server is not even asked, so this is more than a popup that closes again at once.
    EXPECT_TRUE(editor.asked.isEmpty());
    // Typing still opens it.
    QTest::keyClicks(&editor.view, "do");
    EXPECT_TRUE(editor.support.completion().session());
}

TEST(EditorCompletion, undoNeverOpensThePopup)
{
    Editor editor(QStringLiteral("/nowhere/a.ts"), QStringLiteral(""));
    QTest::keyClicks(&editor.view, "do");
    QTest::keyClick(&editor.view, Qt::Key_Escape);
    // The deletion is sent straight to Scintilla, and undoing it brings back the "o". That leaves
    // the same text before the caret as typing did, so the text alone cannot decide whether to
    // open the popup.
    editor.view.SendScintilla(QsciScintillaBase::SCI_DELETEBACK);
    editor.view.undo();
    EXPECT_FALSE(editor.support.completion().session());
    // The window exists here because typing "do" created it; closing hides it and does not delete
    // it.
    EXPECT_FALSE(editor.window()->isVisible());
}

} // namespace

} // namespace editor_completion_tests

namespace editor_completion_tests {

// The Emmet row offers what Tab would expand.
TEST(EditorCompletion, anAbbreviationOffersItsExpansionAndAHiddenEditorClosesThePopup)
{
    // The host is held until the end of the test, past the point where the shared engine lets go
    // of its script.
    const std::shared_ptr<EmmetScriptHost> host = EmmetScriptHost::install();
    {
        Editor editor(QStringLiteral("/nowhere/a.html"), QString());
        // This replaces the hook set by the constructor, so the three labels stay out and the
        // Emmet row is the only one in the list.
        editor.support.completionServer.supports = [] { return false; };
        QTest::keyClicks(&editor.view, "ul>li");
        ASSERT_TRUE(editor.support.emmetCandidate);
        // The caret is at offset 5, the end of "ul>li", and the candidate reaches back to the
        // start of the abbreviation.
        const std::optional<CompletionProviders::EmmetCandidate> candidate =
            editor.support.emmetCandidate(editor.support.text(), 5);
        ASSERT_TRUE(candidate) << editor.support.text().toStdString();
        EXPECT_EQ(candidate->abbreviation, u"ul>li");
        EXPECT_EQ(candidate->range, (TextRange{0, 5}));
        EXPECT_TRUE(candidate->text.startsWith(u"<ul>")) << candidate->text.toStdString();
        EXPECT_TRUE(candidate->text.contains(u"<li></li>")) << candidate->text.toStdString();
        // The list shows it as its row, and Return puts the expansion in.
        ASSERT_TRUE(editor.window() && editor.window()->isVisible());
        ASSERT_EQ(editor.window()->items().size(), 1);
        EXPECT_EQ(editor.window()->items().first().source, Suggestion::Source::emmet);
        QTest::keyClick(&editor.view, Qt::Key_Return);
        // The expansion takes the place of the abbreviation and is spread over several lines, so a
        // line break follows the opening tag.
        EXPECT_TRUE(editor.support.text().startsWith(u"<ul>\n")) << editor.support.text().toStdString();
        EXPECT_TRUE(editor.support.text().contains(u"<li></li>")) << editor.support.text().toStdString();
        // Where Emmet has nothing to offer, no row.
        Editor script(QStringLiteral("/nowhere/a.ts"), QStringLiteral("ul>li"));
        // The same text and offset in a script file give no candidate, so the kind of document
        // decides. The hook is called without a check, which means it has to be set here too.
        EXPECT_FALSE(script.support.emmetCandidate(script.support.text(), 5));
    }
    {
        // Another tab showing hides this editor: its popup goes with it.
        Editor editor(QStringLiteral("/nowhere/a.ts"), QStringLiteral("let x = "));
        QTest::keyClicks(&editor.view, "doc");
        ASSERT_TRUE(editor.window() && editor.window()->isVisible());
        // Neither a key nor an edit closes the popup here; hiding the view has to be enough.
        editor.view.hide();
        EXPECT_FALSE(editor.window()->isVisible());
    }
    // The engine is shared by the process, so the script is taken out again to leave later tests
    // without it.
    EmmetEngine::shared().setScript(nullptr);
}

} // namespace editor_completion_tests

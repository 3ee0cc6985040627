// SPDX-License-Identifier: GPL-3.0-or-later
#include "languages/CodeLanguage.h"
#include "ui/editor/DocumentHighlighting.h"
#include "ui/editor/SourceEditorView.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QClipboard>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <functional>

namespace wexly::SourceEditorChangesTests {

namespace {

// Drives a SourceEditorView through a list of edits made in different ways and checks that three
// copies of the text stay equal: the view's own, a QString mirror rebuilt purely from the replaced
// signal, and the one held by the highlighting. The steps share one view and run in order, each on
// the text the previous one left. After each step the mirror and the parsed text are compared with
// the view, and at the end the styling is compared with that of a fresh parse.
const CodeLanguage& c() { return CodeLanguage::of(TreeSitterLanguage::c); }

// Scintilla counts positions in UTF-8 bytes, so the marker is searched in the bytes and not in a
// QString. The first match counts, and a marker that is absent gives -1, so a step may use just
// markers that the steps before it have left in place.
long bytePosition(const SourceEditorView& view, const char* marker)
{
    return long(view.utf8Text().indexOf(marker));
}

} // namespace

// Whatever changes the text (keys, calls through the view, the component's own calls, undo and
// redo, a paste, a call that reaches the component past the view), the replacements the view
// tells rebuild its text exactly, in order, and the highlighting holds the same bytes.
TEST(SourceEditorChanges, EveryWayOfChangingTheTextIsToldInOrderAndReachesTheHighlighting)
{
    // Byte and QString offsets differ here on purpose: 日本語 is 9 bytes but 3 UTF-16 units, and the
    // emoji is 4 bytes but 2 units. The line ends are mixed too, so a normalised one would show up
    // as a difference.
    const QByteArray initial = "int main(void) {\n    return 0; // 日本語 😀\n}\r\nstatic int two = 2;\n";
    DocumentHighlighting highlighting(c());
    highlighting.setText(initial);
    SourceEditorView view;
    view.loadText(initial);
    view.setHighlighting(&highlighting);
    QString mirror = QString::fromUtf8(initial);
    int told = 0;
    // Connected after loadText, since the mirror already starts from the initial text. Start and
    // removed are applied to a QString, so they must count UTF-16 units. A failed assertion leaves
    // just this lambda: the replacement is then neither applied nor counted.
    QObject::connect(&view, &SourceEditorView::replaced, [&](int start, int removed, const QString& text) {
        ASSERT_GE(start, 0);
        ASSERT_LE(start + removed, mirror.size());
        mirror.replace(start, removed, text);
        ++told;
    });
    // The shift is in bytes: 4 after the emoji's marker puts the caret just behind it.
    auto caretAt = [&](const char* marker, long shift = 0) {
        view.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(bytePosition(view, marker) + shift));
    };
    struct Step {
        const char* name;
        std::function<void()> run;
        // Reaches the view only on the next turn of the event loop.
        bool later = false;
    };
    const Step steps[] = {
        {"typed keys after the emoji",
         [&] {
             caretAt("😀", 4);
             QTest::keyClicks(&view, QStringLiteral(" ok"));
         }},
        {"backspace over the emoji",
         [&] {
             caretAt("😀", 4);
             QTest::keyClick(&view, Qt::Key_Backspace);
         }},
        {"return inside the body",
         [&] {
             caretAt("return");
             QTest::keyClick(&view, Qt::Key_Return);
         }},
        {"an insertion through the view",
         [&] { view.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(bytePosition(view, "static")), "/* ↯ */ "); }},
        {"a range deleted through the view",
         [&] { view.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(bytePosition(view, "日本語")), 9L); }},
        {"a target replaced through the view (a deletion and an insertion)",
         [&] {
             const long at = bytePosition(view, "two");
             // The target covers the 3 bytes of "two"; the length -1 below tells Scintilla that
             // the new text ends at its null. The 6 bytes of 三つ take their place, which the mirror
             // sees as 3 units becoming 2.
             view.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(at), at + 3);
             view.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(-1), "三つ");
         }},
        {"the component's own insertion", [&] { view.insertAt(QStringLiteral("// éé\n"), 0, 0); }},
        {"undo", [&] { view.undo(); }},
        {"undo again", [&] { view.undo(); }},
        {"redo", [&] { view.redo(); }},
        {"a selection replaced by a paste",
         [&] {
             QApplication::clipboard()->setText(QStringLiteral("1;\r\n    x++;"));
             const long at = bytePosition(view, "0;");
             view.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(at), at + 2);
             view.paste();
         }},
        {"a call past the view",
         [&] {
             // Calling through the base class picks the component's own SendScintilla instead of
             // the view's, so the view can learn of these two edits just from the component's
             // notifications.
             QsciScintillaBase& base = view;
             base.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, 6UL, "int z;");
             base.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "\n");
         },
         true},
        {"everything selected and typed over",
         [&] {
             view.SendScintilla(QsciScintillaBase::SCI_SELECTALL);
             QTest::keyClicks(&view, QStringLiteral("int y;"));
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int before = told;
        step.run();
        if (step.later)
            QCoreApplication::processEvents();
        // Without this, a step that changed nothing would pass the comparisons below.
        EXPECT_GT(told, before);
        EXPECT_EQ(mirror, QString::fromUtf8(view.utf8Text()));
        // The parse may still be under way after an edit, so the highlighter is read once it has
        // finished.
        highlighting.waitForParse();
        ASSERT_NE(highlighting.highlighter(), nullptr);
        EXPECT_EQ(highlighting.highlighter()->text(), view.utf8Text());
    }
    // The last text styled as a fresh parse styles it.
    DocumentHighlighting fresh(c());
    fresh.setText(view.utf8Text());
    // Runs are asked for by byte range, so the length is taken from the UTF-8 text.
    const auto length = std::uint32_t(view.utf8Text().size());
    EXPECT_EQ(highlighting.runs(0, length), fresh.runs(0, length));
}

} // namespace wexly::SourceEditorChangesTests

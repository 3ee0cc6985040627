// SPDX-License-Identifier: GPL-3.0-or-later
// The rich cell editor: faces to formats and back, colour names, what a run reports beyond
// the base face, faces laid over a selection, the reload rules, the formatter registry and
// plain pastes.
#include "domain/content/BoardFont.h"
#include "models/board/NodeState.h"
#include "ui/design/Theme.h"
#include "ui/nodes/RichCellEditor.h"

#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace rich_cell_editor_tests {

using namespace wexly;

TextFace face(std::optional<bool> bold = {}, std::optional<QString> color = {}, std::optional<QString> highlight = {})
{
    TextFace f;
    f.bold = bold;
    f.color = std::move(color);
    f.highlight = std::move(highlight);
    return f;
}

TextFace baseFace()
{
    TextFace base;
    base.size = 14;
    base.bold = false;
    base.font = BoardFont::sans;
    return base;
}

RichCellEditor::Content content(QList<TextRun> runs)
{
    RichCellEditor::Content c;
    c.runs = std::move(runs);
    c.base = baseFace();
    c.baseSize = 14;
    c.baseColor = QColor(10, 20, 30);
    return c;
}

BoardNode tableNode()
{
    BoardNode node;
    node.id = QUuid::createUuid();
    node.kind = NodeKind::table;
    node.frame = Rect(0, 0, 200, 80);
    return node;
}

void select(QTextEdit& edit, int from, int to)
{
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
}

TEST(RichCellEditorFaces, ColourNamesAndFormatsReadBackAsTheirFaces)
{
    struct Case {
        QString name;
        std::optional<QColor> color;
    };
    const QList<Case> cases = {
        {QStringLiteral("#FF8000"), QColor(255, 128, 0)},
        {QStringLiteral("default"), std::nullopt},
        {QStringLiteral("gray"), Theme::resolve(Theme::text2(), false)},
        {QStringLiteral("green"), Theme::noteColor(QStringLiteral("green"))},
        {QStringLiteral("mauve"), Theme::noteColor(QStringLiteral("yellow"))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RichCellEditor::color(c.name, false), c.color) << c.name.toStdString();

    // Every field of a face survives the trip through a format, at any zoom.
    TextFace full;
    full.size = 22;
    full.bold = true;
    full.italic = true;
    full.underline = true;
    full.strike = false;
    full.color = QStringLiteral("red");
    full.highlight = QStringLiteral("blue");
    full.font = BoardFont::serif;
    for (const double zoom : {1.0, 0.3, 2.5}) {
        const QTextCharFormat format = RichCellEditor::attributes(full, 14, Qt::black, {zoom, false});
        EXPECT_EQ(RichCellEditor::face(format), full) << zoom;
        EXPECT_NEAR(format.font().pointSizeF(), 22 * 0.75 * zoom, 0.01);
    }
    // Highlights draw at 0.35; "default" in the system yellow; no colour shows the base colour.
    const QTextCharFormat marked =
        RichCellEditor::attributes(face(std::nullopt, std::nullopt, QStringLiteral("default")), 14, Qt::black, {});
    EXPECT_EQ(marked.background().color(), QColor::fromRgbF(1, 0.8f, 0, 0.35f));
    EXPECT_EQ(marked.foreground().color(), QColor(Qt::black));
    EXPECT_NEAR(RichCellEditor::attributes(full, 14, Qt::black, {}).background().color().alphaF(), 0.35, 0.01);
}

TEST(RichCellEditorFaces, TheDifferenceFromTheBaseKeepsOnlyWhatTheRunSets)
{
    struct Case {
        const char* what;
        TextFace face;
        TextFace expected;
    };
    TextFace sized = baseFace();
    sized.size = 14.005;
    TextFace bigger = baseFace();
    bigger.size = 18;
    TextFace onlyBigger;
    onlyBigger.size = 18;
    TextFace italicOff = baseFace();
    italicOff.italic = false;
    TextFace mono = baseFace();
    mono.font = BoardFont::mono;
    TextFace onlyMono;
    onlyMono.font = BoardFont::mono;
    TextFace red = baseFace();
    red.color = QStringLiteral("red");
    const QList<Case> cases = {
        {"the base itself", baseFace(), TextFace()},
        {"a size within 0.01", sized, TextFace()},
        {"a larger size", bigger, onlyBigger},
        {"a mark off where the base sets none", italicOff, TextFace()},
        {"a family", mono, onlyMono},
        {"a colour", red, face(std::nullopt, QStringLiteral("red"))},
        {"bold over a plain base", face(true), face(true)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RichCellEditor::difference(c.face, baseFace(), 14), c.expected) << c.what;
    // A base without a size is compared with the base size.
    TextFace noSize;
    TextFace fourteen;
    fourteen.size = 14;
    EXPECT_EQ(RichCellEditor::difference(fourteen, noSize, 14), TextFace());
}

TEST(RichCellEditorEditing, ReportsTypingAndLaysFacesOverTheSelection)
{
    NodeState state(tableNode());
    RichCellEditor editor(state);
    QList<std::pair<QString, QList<TextRun>>> reports;
    QObject::connect(&editor, &RichCellEditor::changed,
                     [&](const QString& text, const QList<TextRun>& runs) { reports.append({text, runs}); });
    // Runs that all equal the base report one run with an empty face.
    editor.update(content({{QStringLiteral("ab"), baseFace()}, {QStringLiteral("cd"), TextFace()}}), {});
    EXPECT_EQ(editor.runs(), (QList<TextRun>{{QStringLiteral("abcd"), {}}}));
    EXPECT_TRUE(reports.isEmpty()); // loading reports nothing

    // Text typed after the last character takes the last run's face.
    editor.update(content({{QStringLiteral("ab"), {}}, {QStringLiteral("cd"), face(std::nullopt, QStringLiteral("red"))}}),
                  {});
    editor.moveCursor(QTextCursor::End);
    QTest::keyClicks(&editor, QStringLiteral("e"));
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last().first, QStringLiteral("abcde"));
    EXPECT_EQ(reports.last().second,
              (QList<TextRun>{{QStringLiteral("ab"), {}}, {QStringLiteral("cde"), face(std::nullopt, QStringLiteral("red"))}}));

    // No selection: nothing applies.
    const qsizetype before = reports.size();
    EXPECT_FALSE(editor.apply(face(true)));
    EXPECT_EQ(reports.size(), before);

    // Bold over a red and a plain stretch makes both bold and keeps the red; through the
    // node state's registry.
    select(editor, 1, 4);
    EXPECT_TRUE(state.formatSelection(face(true)));
    EXPECT_EQ(editor.runs(), (QList<TextRun>{{QStringLiteral("a"), {}},
                                             {QStringLiteral("b"), face(true)},
                                             {QStringLiteral("cd"), face(true, QStringLiteral("red"))},
                                             {QStringLiteral("e"), face(std::nullopt, QStringLiteral("red"))}}));
    ASSERT_TRUE(state.selectionFace());
    EXPECT_EQ(state.selectionFace()->bold, true);
    EXPECT_EQ(state.selectionFace()->size, 14);

    // "default" takes the colour away, "none" the highlight.
    select(editor, 0, 5);
    editor.apply(face(std::nullopt, std::nullopt, QStringLiteral("pink")));
    editor.apply(face(std::nullopt, QStringLiteral("default")));
    for (const TextRun& run : editor.runs())
        EXPECT_EQ(run.face.color, std::nullopt);
    EXPECT_EQ(editor.runs().first().face.highlight, QStringLiteral("pink"));
    editor.apply(face(std::nullopt, std::nullopt, QStringLiteral("none")));
    for (const TextRun& run : editor.runs())
        EXPECT_EQ(run.face.highlight, std::nullopt);

    // Line breaks are the cell's "\\n", each carrying the face of the paragraph it opens.
    RichCellEditor lines(state);
    lines.update(content({{QStringLiteral("one"), {}}, {QStringLiteral("\ntwo"), face(true)}}), {});
    EXPECT_EQ(lines.text(), QStringLiteral("one\ntwo"));
    EXPECT_EQ(lines.runs(), (QList<TextRun>{{QStringLiteral("one"), {}}, {QStringLiteral("\ntwo"), face(true)}}));
}

TEST(RichCellEditorEditing, ReloadsOnlyWhenTheCallersTextMatchesAndClampsTheSelection)
{
    NodeState state(tableNode());
    RichCellEditor editor(state);
    editor.update(content({{QStringLiteral("hello world"), {}}}), {});
    editor.moveCursor(QTextCursor::End);
    QTest::keyClicks(&editor, QStringLiteral("!"));
    select(editor, 2, 5);
    ASSERT_TRUE(editor.document()->isUndoAvailable());

    // New runs while the view holds a text the caller does not know yet: untouched.
    editor.update(content({{QStringLiteral("hello"), face(true)}, {QStringLiteral(" world"), {}}}), {});
    EXPECT_EQ(editor.text(), QStringLiteral("hello world!"));
    EXPECT_EQ(editor.textCursor().selectionStart(), 2);
    EXPECT_TRUE(editor.document()->isUndoAvailable());
    EXPECT_EQ(editor.runs(), (QList<TextRun>{{QStringLiteral("hello world!"), {}}}));

    // The same string with new faces reloads the faces, keeps the selection and empties undo.
    editor.update(content({{QStringLiteral("hello"), face(true)}, {QStringLiteral(" world!"), {}}}), {});
    EXPECT_EQ(editor.runs(), (QList<TextRun>{{QStringLiteral("hello"), face(true)}, {QStringLiteral(" world!"), {}}}));
    EXPECT_EQ(editor.textCursor().selectionStart(), 2);
    EXPECT_EQ(editor.textCursor().selectionEnd(), 5);
    EXPECT_FALSE(editor.document()->isUndoAvailable());

    // A new base face reloads a shorter text: the selection is cut at its end.
    select(editor, 3, 12);
    RichCellEditor::Content shorter = content({{QStringLiteral("hey"), {}}});
    shorter.base.bold = true;
    editor.update(shorter, {});
    EXPECT_EQ(editor.text(), QStringLiteral("hey"));
    EXPECT_EQ(editor.textCursor().selectionStart(), 3);
    EXPECT_EQ(editor.textCursor().selectionEnd(), 3);

    // A new zoom shows the same faces larger without touching the text.
    QTest::keyClicks(&editor, QStringLiteral("s"));
    editor.update(shorter, {2, false});
    EXPECT_EQ(editor.text(), QStringLiteral("heys"));
    QTextCursor at(editor.document());
    at.setPosition(1);
    EXPECT_NEAR(at.charFormat().font().pointSizeF(), 14 * 0.75 * 2, 0.01);
}

TEST(RichCellEditorEditing, PastesPlainTextInTheCaretsFaceAndLeavesTheRegistryWhenGone)
{
    NodeState state(tableNode());
    {
        auto editor = std::make_unique<RichCellEditor>(state);
        editor->update(content({{QStringLiteral("ab"), face(std::nullopt, QStringLiteral("red"))}}), {});
        editor->moveCursor(QTextCursor::End);
        // Markup on the clipboard (an image among it) comes in as its plain text.
        auto* mime = new QMimeData;
        mime->setHtml(QStringLiteral("<b>big</b><img src=\"file:///etc/passwd\">"));
        mime->setText(QStringLiteral("big"));
        QApplication::clipboard()->setMimeData(mime);
        editor->paste();
        EXPECT_EQ(editor->text(), QStringLiteral("abbig"));
        EXPECT_EQ(editor->runs(), (QList<TextRun>{{QStringLiteral("abbig"), face(std::nullopt, QStringLiteral("red"))}}));
        EXPECT_EQ(state.textFormatters().size(), 1);
        select(*editor, 0, 1);
        EXPECT_TRUE(state.selectionFace());

        // A second editor of the node keeps the face alive until the last one goes.
        auto second = std::make_unique<RichCellEditor>(state);
        second->update(content({}), {});
        editor.reset();
        EXPECT_TRUE(state.selectionFace());
    }
    EXPECT_TRUE(state.textFormatters().isEmpty());
    EXPECT_EQ(state.selectionFace(), std::nullopt);
    EXPECT_FALSE(state.formatSelection(face(true)));
}

} // namespace rich_cell_editor_tests

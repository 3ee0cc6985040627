// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/settings/AppSettings.h"
#include "services/platform/FakeClock.h"
#include "services/platform/Preferences.h"
#include "ui/editor/DocumentHighlighting.h"
#include "ui/editor/EditorLanguageSupport.h"
#include "ui/editor/EditorOffsets.h"
#include "ui/editor/LinkedEditing.h"
#include "ui/editor/SourceEditorView.h"

#include <gtest/gtest.h>

#include <QtGui/QInputMethodEvent>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace LinkedEditingTests {

using namespace wexly;
using LinkedEditing::Plan;

TEST(LinkedEditing, EditsInsideARangeAreRepeatedInTheOthers)
{
    const QList<TextRange> div = {{1, 3}, {7, 3}};
    struct Case {
        QList<TextRange> ranges;
        TextRange edit;
        qsizetype inserted;
        qsizetype length;
        std::optional<Plan> plan;
    };
    const std::vector<Case> cases = {
        // A letter at the end of the opening name goes to the end of the closing one.
        {div, {4, 0}, 1, 12, Plan{{{11, 0}}, {{1, 4}, {8, 4}}}},
        // The closing name edited: the opening one lies before, no shift.
        {div, {8, 1}, 1, 11, Plan{{{2, 1}}, {{1, 3}, {7, 3}}}},
        // Deleting the opening name's last letter, then an emptied name taking a letter.
        {div, {3, 1}, 0, 10, Plan{{{8, 1}}, {{1, 2}, {6, 2}}}},
        {{{1, 0}, {4, 0}}, {1, 0}, 1, 6, Plan{{{5, 0}}, {{1, 1}, {5, 1}}}},
        // Elsewhere, or running past the range's end: linking ends.
        {div, {5, 1}, 0, 10, std::nullopt},
        {div, {3, 3}, 0, 8, std::nullopt},
        // A repeat that would pass the text's end is skipped.
        {div, {4, 0}, 1, 10, Plan{{}, {{1, 4}, {8, 4}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinkedEditing::plan(c.ranges, c.edit, c.inserted, c.length), c.plan) << c.edit.location << "," << c.edit.length;
}

TEST(LinkedEditing, OnlyDisjointRangesOfOneTextInsideTheTextAreLinked)
{
    const QString text = QStringLiteral("<div></div><span>");
    EXPECT_EQ(LinkedEditing::accepted({{7, 3}, {1, 3}}, text), (QList<TextRange>{{1, 3}, {7, 3}}));
    EXPECT_EQ(LinkedEditing::accepted({{1, 3}, {2, 3}}, text), std::nullopt);
    EXPECT_EQ(LinkedEditing::accepted({{1, 3}, {12, 4}}, text), std::nullopt);
    EXPECT_EQ(LinkedEditing::accepted({{1, 3}, {16, 3}}, text), std::nullopt);
    EXPECT_EQ(LinkedEditing::accepted({{1, 3}}, text), std::nullopt);
    EXPECT_EQ(LinkedEditing::accepted(QList<TextRange>(10000, TextRange{1, 3}), text), std::nullopt);
    for (const char* name : {"di v", "d<", "d>", "d/", "d\t"})
        EXPECT_TRUE(LinkedEditing::endsLinking(QString::fromUtf8(name))) << name;
    EXPECT_FALSE(LinkedEditing::endsLinking(QStringLiteral("my-el:x.y")));
}

struct Editor {
    MemoryPreferences preferences;
    AppSettings settings{preferences};
    std::unique_ptr<EditorLanguageSupport> support;
    SourceEditorView view;
    QList<std::pair<LSPPosition, std::function<void(QList<LSPRange>)>>> highlightAsks;
    QList<LSPRange> linked;
    int linkedAsks = 0;

    Editor(const QString& file, const QString& text)
    {
        support = std::make_unique<EditorLanguageSupport>(file, DocumentLanguage::detect(file), text, settings);
        support->serverHooks.documentHighlights = [this](LSPPosition p, std::function<void(QList<LSPRange>)> done) {
            highlightAsks.append({p, std::move(done)});
        };
        support->serverHooks.linkedEditingRanges = [this](LSPPosition, std::function<void(QList<LSPRange>)> done) {
            ++linkedAsks;
            done(linked);
        };
        support->attach(&view);
        view.resize(600, 300);
        view.show();
        QApplication::setActiveWindow(&view);
        view.setFocus();
    }
    ~Editor() { support->detach(); }
    void caret(int offset)
    {
        view.SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(EditorOffsets::toBytes(view, offset)));
        QCoreApplication::processEvents();
    }
    void key(Qt::Key k)
    {
        QTest::keyClick(&view, k);
        QCoreApplication::processEvents();
    }
    void type(const char* text)
    {
        QTest::keyClicks(&view, QString::fromUtf8(text));
        QCoreApplication::processEvents();
    }
};

LSPRange line0(int from, int to) { return {{0, from}, {0, to}}; }

TEST(LinkedEditingController, RenamingAnEmptyDivLetterByLetterRenamesBothTagsUntilABlank)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    Editor editor(QStringLiteral("/p/a.html"), QStringLiteral("<div></div>"));
    editor.linked = {line0(1, 4), line0(7, 10)};
    editor.caret(4);
    clock.advance(150);
    ASSERT_EQ(editor.support->linkedEditing().ranges(), (QList<TextRange>{{1, 3}, {7, 3}}));
    for (int i = 0; i < 3; ++i)
        editor.key(Qt::Key_Backspace);
    EXPECT_EQ(editor.support->text(), QStringLiteral("<></>"));
    editor.type("p");
    EXPECT_EQ(editor.support->text(), QStringLiteral("<p></p>"));
    editor.type("re");
    EXPECT_EQ(editor.support->text(), QStringLiteral("<pre></pre>"));
    EXPECT_EQ(editor.linkedAsks, 1) << "moving inside the linked name asks nothing new";
    // A blank is repeated once, then linking ends.
    editor.type(" x");
    EXPECT_EQ(editor.support->text(), QStringLiteral("<pre x></pre >"));
    EXPECT_TRUE(editor.support->linkedEditing().ranges().isEmpty());

    // An edit elsewhere drops the ranges and repeats nothing.
    Editor other(QStringLiteral("/p/b.html"), QStringLiteral("<div></div> text"));
    other.linked = {line0(1, 4), line0(7, 10)};
    other.caret(2);
    clock.advance(150);
    ASSERT_FALSE(other.support->linkedEditing().ranges().isEmpty());
    other.support->applyCompletion(QStringLiteral("T"), {12, 1}, {}, 1, {});
    QCoreApplication::processEvents();
    EXPECT_EQ(other.support->text(), QStringLiteral("<div></div> Text"));
    EXPECT_TRUE(other.support->linkedEditing().ranges().isEmpty());

    // Not in CSS.
    Editor css(QStringLiteral("/p/a.css"), QStringLiteral("div {}"));
    css.caret(1);
    clock.advance(150);
    EXPECT_EQ(css.linkedAsks, 0);
}

// A key in a linked name and its repeat are parsed together on the next turn, and the text is
// reported once more after the repeats: the highlighting and the shell both end with the text.
TEST(LinkedEditingController, KeysAndTheirRepeatsLeaveTheHighlightingAndTheReportInStep)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    Editor editor(QStringLiteral("/p/a.html"), QStringLiteral("<div class=\"a\"></div>"));
    QStringList reports;
    // Each report's replacement, made in the text before it, gives the text after it.
    QString before = editor.support->text();
    editor.support->onTextChange = [&](const EditorTextChange& change) {
        const QString text = change.text();
        EXPECT_TRUE(change.placed);
        EXPECT_EQ(change.length, text.size());
        EXPECT_EQ(before.left(change.start) + text.mid(change.start, change.inserted) +
                      before.mid(change.start + change.removed),
                  text);
        before = text;
        reports.append(text);
    };
    editor.linked = {line0(1, 4), line0(17, 20)};
    editor.caret(4);
    clock.advance(150);
    ASSERT_EQ(editor.support->linkedEditing().ranges().size(), 2);
    const auto inStep = [&](const QString& text) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(editor.support->text(), text);
        ASSERT_FALSE(reports.isEmpty());
        EXPECT_EQ(reports.last(), text);
        DocumentHighlighting& highlighting = editor.support->highlighting();
        ASSERT_TRUE(highlighting.ready());
        EXPECT_EQ(highlighting.highlighter()->text(), text.toUtf8());
        // The closing name, repeats and all, is styled as the opening one.
        editor.view.styleUpTo(int(text.toUtf8().size()));
        const int openingName = int(text.indexOf(u'<')) + 1;
        const int closingName = int(text.lastIndexOf(QStringLiteral("</"))) + 2;
        for (int at = closingName; text.at(at) != u'>'; ++at)
            EXPECT_EQ(editor.view.styleAt(at), editor.view.styleAt(openingName)) << at;
        EXPECT_NE(editor.view.styleAt(int(text.indexOf(QStringLiteral("class")))), editor.view.styleAt(openingName));
    };
    editor.type("x");
    inStep(QStringLiteral("<divx class=\"a\"></divx>"));
    // Keys typed before the next turn: one parse for all of them.
    QTest::keyClicks(&editor.view, QStringLiteral("yz"));
    QTest::keyClick(&editor.view, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    inStep(QStringLiteral("<divxy class=\"a\"></divxy>"));
    // A selection drops the ranges; the next key is parsed on its own, at once.
    QTest::keyClick(&editor.view, Qt::Key_Left, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor.support->linkedEditing().ranges().isEmpty());
    editor.caret(0);
    QTest::keyClicks(&editor.view, QStringLiteral("q"));
    EXPECT_TRUE(editor.support->highlighting().ready());
    QCoreApplication::processEvents();
    inStep(QStringLiteral("q<divxy class=\"a\"></divxy>"));
}

// The view writes an input method's uncommitted text into the document and takes it out by
// undo before each update and the commit; a repeat of it would be undone with it.
TEST(LinkedEditingController, OnlyTheCommittedTextOfAnInputMethodIsRepeated)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    Editor editor(QStringLiteral("/p/a.html"), QStringLiteral("<div></div>"));
    editor.linked = {line0(1, 4), line0(7, 10)};
    editor.caret(4);
    clock.advance(150);
    ASSERT_EQ(editor.support->linkedEditing().ranges().size(), 2);
    const auto compose = [&](const char* preedit, const char* commit) {
        QInputMethodEvent event(QString::fromUtf8(preedit), {});
        event.setCommitString(QString::fromUtf8(commit));
        QApplication::sendEvent(&editor.view, &event);
        QCoreApplication::processEvents();
        clock.advance(150);
    };
    for (const char* reading : {"n", "に", "にh", "にほ", "にほn", "にほん", "にほんg", "にほんご", "日本語"}) {
        compose(reading, "");
        EXPECT_EQ(editor.support->text(), QStringLiteral("<div%1></div>").arg(QString::fromUtf8(reading)));
        EXPECT_EQ(editor.support->linkedEditing().ranges().size(), 2) << reading;
    }
    EXPECT_EQ(editor.linkedAsks, 1) << "the caret moving through the reading asks nothing";
    compose("", "日本語");
    EXPECT_EQ(editor.support->text(), QString::fromUtf8("<div日本語></div日本語>"));
    // Linking goes on after the commit.
    editor.type("x");
    EXPECT_EQ(editor.support->text(), QString::fromUtf8("<div日本語x></div日本語x>"));
}

TEST(OccurrenceHighlighter, ASymbolMetSeveralTimesIsMarkedAfterTheCursorRests)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    Editor editor(QStringLiteral("/p/a.ts"), QStringLiteral("let a = 1; a = a + b;"));
    editor.caret(4);
    clock.advance(249);
    EXPECT_TRUE(editor.highlightAsks.isEmpty());
    clock.advance(1);
    ASSERT_EQ(editor.highlightAsks.size(), 1);
    editor.highlightAsks.last().second({line0(4, 5), line0(11, 12), line0(15, 16)});
    EXPECT_EQ(editor.support->occurrences().marks(), (QList<TextRange>{{4, 1}, {11, 1}, {15, 1}}));
    // A move removes them at once; an answer for an older text is dropped.
    editor.caret(19);
    EXPECT_TRUE(editor.support->occurrences().marks().isEmpty());
    clock.advance(250);
    ASSERT_EQ(editor.highlightAsks.size(), 2);
    editor.highlightAsks.last().second({line0(19, 20)});
    EXPECT_TRUE(editor.support->occurrences().marks().isEmpty()) << "one occurrence has no marks";
    // After a word before a blank: no ask.
    editor.caret(5);
    clock.advance(250);
    EXPECT_EQ(editor.highlightAsks.size(), 2);
    editor.caret(4);
    clock.advance(250);
    ASSERT_EQ(editor.highlightAsks.size(), 3);
    editor.type("z");
    editor.highlightAsks[2].second({line0(4, 5), line0(11, 12)});
    EXPECT_TRUE(editor.support->occurrences().marks().isEmpty());
}

} // namespace LinkedEditingTests

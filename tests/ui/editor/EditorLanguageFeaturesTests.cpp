// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/settings/AppSettings.h"
#include "services/editor/EmmetScriptHost.h"
#include "services/platform/Preferences.h"
#include "ui/editor/EditorLanguageSupport.h"
#include "ui/editor/EditorOffsets.h"
#include "ui/editor/SourceEditorView.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace EditorLanguageFeaturesTests {

using namespace wexly;

// One document shown in a focused view; the caret goes where the text holds "|".
struct Editor {
    // Members are built in this order and destroyed in reverse. settings holds on to preferences,
    // so preferences comes first; view comes last and is therefore gone before support is
    // destroyed.
    MemoryPreferences preferences;
    AppSettings settings{preferences};
    std::unique_ptr<EditorLanguageSupport> support;
    SourceEditorView view;

    // Nothing is written to disk: the "/p/" path only serves language detection and the support
    // object. Only the first "|" is taken out as the caret marker; a text without one starts with
    // the caret at 0. The default indent is four spaces, the first value of IndentStyle saying
    // whether tabs are used.
    Editor(const QString& file, const QString& marked, IndentStyle indent = {false, 4})
    {
        QString text = marked;
        const qsizetype caret = text.indexOf(u'|');
        if (caret >= 0)
            text.remove(caret, 1);
        support = std::make_unique<EditorLanguageSupport>(QStringLiteral("/p/") + file,
                                                          DocumentLanguage::detect(QStringLiteral("/p/") + file), text, settings);
        support->indent = indent;
        support->attach(&view);
        view.resize(600, 400);
        // The focus matters even to tests that call the support directly: splitTagPairAtCursor
        // declines while another widget has it.
        view.show();
        QApplication::setActiveWindow(&view);
        view.setFocus(Qt::OtherFocusReason);
        // indexOf gives -1 when there is no marker, and the clamp turns that into offset 0.
        place(std::max<qsizetype>(caret, 0));
    }
    // Detaching here happens while the view still exists; the members are destroyed only after
    // this body has run.
    ~Editor() { support->detach(); }
    // Offsets count QString's UTF-16 units, while Scintilla counts bytes, so both ends are
    // converted: in UTF-8 "値" is one unit but three bytes. A negative anchor means an empty
    // selection at the caret.
    void place(qsizetype offset, qsizetype anchor = -1)
    {
        const int caret = EditorOffsets::toBytes(view, int(offset));
        const int from = anchor < 0 ? caret : EditorOffsets::toBytes(view, int(anchor));
        // SCI_SETSELECTION takes the caret first and the anchor second, the reverse of SCI_SETSEL.
        view.SendScintilla(QsciScintillaBase::SCI_SETSELECTION, static_cast<unsigned long>(caret), long(from));
    }
    // The text with "|" at the caret, or "[" and "]" around a selection.
    QString marked() const
    {
        QString text = support->text();
        const EditorSelection s = support->selections().value(0);
        if (s.anchor == s.caret)
            return text.insert(s.caret, u'|');
        const int from = std::min(s.anchor, s.caret), to = std::max(s.anchor, s.caret);
        // The later mark goes in first, so that the earlier offset still holds: for a selection 4
        // to 5 in "foo(a)" the text becomes "foo(a])" and then "foo([a])". Which end is the caret
        // is not shown.
        text.insert(to, u']');
        return text.insert(from, u'[');
    }
    // The events are processed once, after the last key, so work the editor put off to the next
    // turn of the event loop is done before the test looks at the text.
    void type(const QString& keys)
    {
        QTest::keyClicks(&view, keys);
        QCoreApplication::processEvents();
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&view, key, modifiers);
        QCoreApplication::processEvents();
    }
};

// ---- tags

TEST(EditorTags, ATypedGreaterThanClosesTheOpeningTagByTheLocalRule)
{
    struct Case {
        const char* file;
        const char* before;
        const char* after;
    };
    // No server hooks are set here, so the local rule decides. It adds nothing after void elements
    // in either case, after "/>", where the matching closing tag already follows, after a quoted
    // value that holds ">", or in CSS, Markdown and plain text. A closing tag of another name, as
    // in "<div>|</span>", does not count as a match.
    const std::vector<Case> cases = {
        {"a.html", "<div class=\"a\">|", "<div class=\"a\">|</div>"},
        {"a.html", "<br>|", "<br>|"},
        {"a.html", "<BR>|", "<BR>|"},
        {"a.html", "<img src=\"x.png\">|", "<img src=\"x.png\">|"},
        {"a.html", "<input type=\"text\">|", "<input type=\"text\">|"},
        {"a.html", "<br/>|", "<br/>|"},
        {"a.html", "<div />|", "<div />|"},
        {"a.tsx", "<Button onClick={f} />|", "<Button onClick={f} />|"},
        {"a.html", "<div>|</div>", "<div>|</div>"},
        {"a.html", "<div>|</span>", "<div>|</div></span>"},
        {"a.tsx", "<Foo.Bar>|", "<Foo.Bar>|</Foo.Bar>"},
        {"a.html", "<Div>|", "<Div>|</Div>"},
        {"a.html", "<svg:rect>|", "<svg:rect>|</svg:rect>"},
        {"a.html", "<a title=\"x>y\">|", "<a title=\"x>y\">|"},
        {"a.html", "text>|", "text>|"},
        {"a.html", "<p>\n<b>|", "<p>\n<b>|</b>"},
        {"a.css", "<div>|", "<div>|"},
        {"a.md", "<div>|", "<div>|"},
        {"a.txt", "<div>|", "<div>|"},
    };
    for (const Case& c : cases) {
        Editor editor(QString::fromUtf8(c.file), QString::fromUtf8(c.before));
        // The ">" is already in the text, so this runs the rule alone, without the key handling
        // that leads to it.
        editor.support->autoCloseTagAtCursor();
        EXPECT_EQ(editor.marked(), QString::fromUtf8(c.after)) << c.file << " " << c.before;
    }
    Editor selected(QStringLiteral("a.html"), QStringLiteral("<div>"));
    // Selects the ">" with the caret after it. The caret stands where a tag would be closed, so it
    // is the selection alone that makes the call decline.
    selected.place(5, 4);
    EXPECT_FALSE(selected.support->autoCloseTagAtCursor());
    EXPECT_EQ(selected.support->text(), QStringLiteral("<div>"));
}

TEST(EditorTags, TypingTheGreaterThanKeyClosesTheTagOnTheNextTurn)
{
    Editor editor(QStringLiteral("a.html"), QStringLiteral("|"));
    // The ">" is the last key, so the closing tag arrives while type() processes events. The "x"
    // typed next shows that the caret stayed between the two tags.
    editor.type(QStringLiteral("<div class=\"a\">"));
    EXPECT_EQ(editor.marked(), QStringLiteral("<div class=\"a\">|</div>"));
    editor.type(QStringLiteral("x"));
    EXPECT_EQ(editor.marked(), QStringLiteral("<div class=\"a\">x|</div>"));
}

// A ready HTML server whose answers the test gives, one per question, when it likes.
struct FakeTagServer {
    bool ready = true;
    int syncs = 0;
    QList<std::function<void(std::optional<QString>)>> waiting;
    QList<LSPPosition> asked;
    // The hooks capture this, so the fake has to stay alive and in place for as long as the
    // support may call them.
    void attach(EditorLanguageSupport& support)
    {
        support.serverHooks.autoInsertReady = [this] { return ready; };
        // Reports the sync as done at once, so the question reaches autoInsert within the same
        // call and a test can look at waiting without spinning the event loop.
        support.serverHooks.syncNow = [this](const QString&, std::function<void()> done) {
            ++syncs;
            done();
        };
        support.serverHooks.autoInsert = [this](LSPPosition position, const QString& kind,
                                                std::function<void(std::optional<QString>)> done) {
            EXPECT_EQ(kind, QStringLiteral("autoClose"));
            asked.append(position);
            // The callback is kept instead of called, which lets a test change the text between
            // the question and the answer.
            waiting.append(std::move(done));
        };
    }
};

TEST(EditorTags, AReadyServerAnswersTheClosingTextUnlessTheTextMovedOn)
{
    struct Case {
        std::optional<QString> answer;
        bool typeBefore;
        const char* after;
    };
    // "$0" says where the caret ends up and is not inserted; without it the caret stays before the
    // closing text. An empty answer leaves the tag open, with no return to the local rule. In the
    // last row a letter typed in between makes the answer void.
    const std::vector<Case> cases = {
        {QStringLiteral("$0</p>"), false, "a\n<p>|</p>"},
        {QStringLiteral("</p>"), false, "a\n<p>|</p>"},
        {QStringLiteral("</p>$0"), false, "a\n<p></p>|"},
        {std::nullopt, false, "a\n<p>|"},
        {QStringLiteral("$0</p>"), true, "a\n<p>x|"},
    };
    for (const Case& c : cases) {
        Editor editor(QStringLiteral("a.html"), QStringLiteral("a\n<p>|"));
        FakeTagServer server;
        server.attach(*editor.support);
        // True here means that the question was taken on: the text has not changed yet.
        EXPECT_TRUE(editor.support->autoCloseTagAtCursor());
        ASSERT_EQ(server.waiting.size(), 1);
        EXPECT_EQ(server.syncs, 1);
        EXPECT_EQ(server.asked.first(), (LSPPosition{1, 3}));
        if (c.typeBefore)
            editor.type(QStringLiteral("x"));
        server.waiting.first()(c.answer);
        EXPECT_EQ(editor.marked(), QString::fromUtf8(c.after)) << c.after;
    }
    // A server that is not ready leaves the local rule to close it.
    Editor editor(QStringLiteral("a.html"), QStringLiteral("<p>|"));
    FakeTagServer server;
    server.ready = false;
    server.attach(*editor.support);
    EXPECT_TRUE(editor.support->autoCloseTagAtCursor());
    EXPECT_TRUE(server.waiting.isEmpty());
    EXPECT_EQ(editor.marked(), QStringLiteral("<p>|</p>"));
}

TEST(EditorTags, ReturnBetweenATagPairOpensAnIndentedMiddleLine)
{
    struct Case {
        const char* before;
        IndentStyle indent;
        bool consumed;
        const char* after;
    };
    // The middle line repeats the line's own leading whitespace and adds one indent step: two
    // spaces and four make six, or two spaces and a tab. The closing tag gets the leading
    // whitespace alone. The names must match and nothing may stand between the tags; "br" is
    // treated as a pair like the others.
    const std::vector<Case> cases = {
        {"  <ul>|</ul>", {false, 4}, true, "  <ul>\n      |\n  </ul>"},
        {"  <ul>|</ul>", {true, 4}, true, "  <ul>\n  \t|\n  </ul>"},
        {"<div>|</div> tail", {false, 2}, true, "<div>\n  |\n</div> tail"},
        {"<div>|</span>", {false, 4}, false, "<div>\n|</span>"},
        {"<div>x|</div>", {false, 4}, false, "<div>x\n|</div>"},
        {"<br>|</br>", {false, 4}, true, "<br>\n    |\n</br>"},
    };
    for (const Case& c : cases) {
        Editor editor(QStringLiteral("a.html"), QString::fromUtf8(c.before), c.indent);
        EXPECT_EQ(editor.support->splitTagPairAtCursor(), c.consumed) << c.before;
        // A declined call must leave the text as it was, so the Return key is then pressed and has
        // to give an ordinary line break.
        if (!c.consumed)
            editor.key(Qt::Key_Return);
        EXPECT_EQ(editor.marked(), QString::fromUtf8(c.after)) << c.before;
    }
    // The Return key itself, and not while another widget has the focus.
    Editor editor(QStringLiteral("a.html"), QStringLiteral("<ul>|</ul>"));
    editor.key(Qt::Key_Return);
    EXPECT_EQ(editor.marked(), QStringLiteral("<ul>\n    |\n</ul>"));
    Editor fresh(QStringLiteral("a.html"), QStringLiteral("<ul>|</ul>"));
    // A child of the view that lives on the stack: declared after fresh, it is destroyed first and
    // takes itself out of its parent, which would otherwise delete it too.
    QWidget elsewhere(&fresh.view);
    elsewhere.setFocusPolicy(Qt::StrongFocus);
    elsewhere.show();
    elsewhere.setFocus();
    EXPECT_FALSE(fresh.support->splitTagPairAtCursor());
}

// ---- completion insertion and fields

TEST(EditorInsertion, TabVisitsTheFieldsOfAnAcceptedItemWhereTheyMoved)
{
    Editor editor(QStringLiteral("a.ts"), QStringLiteral("let v = fo|;"));
    // The range {8, 2} is the typed "fo", as offset and length. The fields count from the start of
    // the inserted text: 4, 7 and 10 are a, b and c in "foo(a, b, c)".
    editor.support->applyCompletion(QStringLiteral("foo(a, b, c)"), {8, 2}, {{4, 1}, {7, 1}, {10, 1}}, 0, {});
    EXPECT_EQ(editor.marked(), QStringLiteral("let v = foo([a], b, c);"));
    // Typing replaces the selected "a" with two letters, so "b" moves from offset 15 of the
    // document to 16. The next Tab has to find it there.
    editor.type(QStringLiteral("xx"));
    editor.key(Qt::Key_Tab);
    EXPECT_EQ(editor.marked(), QStringLiteral("let v = foo(xx, [b], c);"));
    editor.type(QStringLiteral("yyy"));
    editor.key(Qt::Key_Tab);
    EXPECT_EQ(editor.marked(), QStringLiteral("let v = foo(xx, yyy, [c]);"));
    // Shift+Tab goes back to the field before, then stops at the first one without ending.
    editor.key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(editor.marked(), QStringLiteral("let v = foo(xx, [yyy], c);"));
    editor.key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(editor.marked(), QStringLiteral("let v = foo([xx], yyy, c);"));
    // The argument true means backwards. At the first field the call returns false but keeps the
    // session, unlike the step forward past the last field below.
    EXPECT_FALSE(editor.support->jumpToNextField(true));
    EXPECT_TRUE(editor.support->fieldSession);
    EXPECT_TRUE(editor.support->jumpToNextField(false));
    EXPECT_TRUE(editor.support->jumpToNextField(false));
    // Past the last field the session ends and the Tab is the view's.
    EXPECT_FALSE(editor.support->jumpToNextField(false));
    EXPECT_FALSE(editor.support->fieldSession);
}

TEST(EditorInsertion, TabRightAfterTheInsertionKeepsTheFirstFieldAndAClickEndsTheSession)
{
    Editor editor(QStringLiteral("a.ts"), QStringLiteral("|"));
    editor.support->applyCompletion(QStringLiteral("foo(a, b)"), {0, 0}, {{4, 1}, {7, 1}}, 0, {});
    // The insertion has already selected the first field, so the first jump goes to the second.
    EXPECT_TRUE(editor.support->jumpToNextField(false));
    EXPECT_EQ(editor.marked(), QStringLiteral("foo(a, [b])"));

    // The text is nine characters long each time, so {0, 9} replaces the whole document and starts
    // a new session.
    editor.support->applyCompletion(QStringLiteral("bar(c, d)"), {0, 9}, {{4, 1}, {7, 1}}, 0, {});
    // Mouse events of a scroll area go to its viewport. The point lies near the top left corner,
    // away from the argument fields.
    QTest::mouseClick(editor.view.viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(editor.support->jumpToNextField(false));
    EXPECT_FALSE(editor.support->fieldSession);
    // Escape ends a session, and says so only once.
    editor.support->applyCompletion(QStringLiteral("baz(e)"), {0, 9}, {{4, 1}}, 0, {});
    EXPECT_TRUE(editor.support->endFieldSession());
    EXPECT_FALSE(editor.support->endFieldSession());
}

TEST(EditorInsertion, AdditionalEditsJoinTheItemInOneUndoStepAndOverlappingOnesAreLeftOut)
{
    Editor editor(QStringLiteral("a.ts"), QStringLiteral("const x = 1;\nuse(Fo|);\n"));
    const TextEdit import{{{0, 0}, {0, 0}}, QStringLiteral("import { Foo } from \"./foo\";\n")};
    const TextEdit trailing{{{1, 7}, {1, 8}}, QStringLiteral(";;")};
    const TextEdit overlapping{{{1, 4}, {1, 5}}, QStringLiteral("ZZ")};
    editor.support->applyCompletion(QStringLiteral("Foo"), {17, 2}, {}, 3, {import, trailing, overlapping});
    // The caret offset 3 counts within "Foo", so the caret has to move along with the import line
    // added above it.
    EXPECT_EQ(editor.marked(), QStringLiteral("import { Foo } from \"./foo\";\nconst x = 1;\nuse(Foo|);;\n"));
    editor.view.undo();
    EXPECT_EQ(editor.support->text(), QStringLiteral("const x = 1;\nuse(Fo);\n"));

    Editor start(QStringLiteral("a.ts"), QStringLiteral("x|"));
    // With no fields the caret offset alone places the caret, and 0 means before the inserted
    // text, not after it.
    start.support->applyCompletion(QStringLiteral("xyz"), {0, 1}, {}, 0, {});
    EXPECT_EQ(start.marked(), QStringLiteral("|xyz"));
}

// ---- Emmet

class EditorEmmet : public ::testing::Test {
protected:
    void SetUp() override { host = EmmetScriptHost::install(); }
    // The engine is shared by the whole process, so the script is taken out again for the tests
    // that follow.
    void TearDown() override { EmmetEngine::shared().setScript(nullptr); }
    std::shared_ptr<EmmetScriptHost> host;
};

TEST_F(EditorEmmet, TabExpandsTheAbbreviationBeforeTheCursorWhereEmmetServes)
{
    struct Case {
        const char* file;
        const char* before;
        IndentStyle indent;
        const char* after;
    };
    // New lines repeat only the whitespace that begins the line, so the tab after "<div>" in the
    // second row is not carried down. A lone "p" expands in CSS but not in markup. Where nothing
    // expands, Tab goes on to the view, which puts in a tab character even though these cases
    // indent with spaces.
    const std::vector<Case> cases = {
        {"a.html", "  ul>li*2|", {false, 2}, "  <ul>\n    <li>|</li>\n    <li></li>\n  </ul>"},
        {"a.html", "<div>\tul>li|", {true, 4}, "<div>\t<ul>\n\t<li>|</li>\n</ul>"},
        {"a.html", "p|", {false, 4}, "p\t|"},
        {"a.tsx", "p|", {false, 4}, "p\t|"},
        {"a.html", "ul|", {false, 4}, "<ul>|</ul>"},
        {"a.css", "a { m10| }", {false, 4}, "a { margin: 10px;| }"},
        {"a.css", "a { p| }", {false, 4}, "a { padding: |; }"},
        {"a.ts", "ul>li|", {false, 4}, "ul>li\t|"},
        {"a.py", "ul>li|", {false, 4}, "ul>li\t|"},
        {"a.html", "|ul", {false, 4}, "\t|ul"},
    };
    for (const Case& c : cases) {
        Editor editor(QString::fromUtf8(c.file), QString::fromUtf8(c.before), c.indent);
        if (c.indent.usesTabs)
            editor.view.setIndentationsUseTabs(true);
        editor.key(Qt::Key_Tab);
        EXPECT_EQ(editor.marked(), QString::fromUtf8(c.after)) << c.file << " " << c.before;
    }
    // Fields of the expansion are a session Tab steps through; the empty ones show as a caret.
    Editor editor(QStringLiteral("a.html"), QStringLiteral("a|"));
    editor.type(QStringLiteral("[x]"));
    editor.key(Qt::Key_Tab);
    EXPECT_EQ(editor.marked(), QStringLiteral("<a href=\"|\" x=\"\"></a>"));
    editor.key(Qt::Key_Tab);
    EXPECT_EQ(editor.marked(), QStringLiteral("<a href=\"\" x=\"|\"></a>"));
    // Not with a selection.
    Editor selected(QStringLiteral("a.html"), QStringLiteral("ul>li"));
    // Selects "li" with the caret at the end of the abbreviation, a place where it would expand
    // without the selection.
    selected.place(5, 3);
    EXPECT_FALSE(selected.support->expandEmmetAtCursor());
}

TEST(EditorIdentifiers, TheIdentifierAtTheCursorAndTheWordBeforeAnOffset)
{
    // The caret may touch either end of the name or stand inside it, and letters beyond ASCII
    // belong to names. The emoji does not: it takes two UTF-16 units, and only the "b" after it is
    // found.
    const std::vector<std::pair<const char*, std::optional<QString>>> cases = {
        {"x = name_1| + 2", QStringLiteral("name_1")},
        {"x = na|me_1 + 2", QStringLiteral("name_1")},
        {"x = |name_1", QStringLiteral("name_1")},
        {"x  |  y", std::nullopt},
        {"値 = 日本語|です", QStringLiteral("日本語です")},
        {"a😀|b", QStringLiteral("b")},
    };
    for (const auto& [text, expected] : cases) {
        Editor editor(QStringLiteral("a.py"), QString::fromUtf8(text));
        EXPECT_EQ(editor.support->identifierAtCursor(), expected) << text;
    }
    // wordRange looks backwards only and gives offset and length: before 5 in "x.foo" stands
    // "foo", so {2, 3}. With no word before the offset the range is empty and sits at the offset
    // itself, as {3, 0} after the space.
    EXPECT_EQ(EditorLanguageSupport::wordRange(0, QStringLiteral("abc")), (TextRange{0, 0}));
    EXPECT_EQ(EditorLanguageSupport::wordRange(5, QStringLiteral("x.foo")), (TextRange{2, 3}));
    EXPECT_EQ(EditorLanguageSupport::wordRange(3, QStringLiteral("ab ")), (TextRange{3, 0}));
}

} // namespace EditorLanguageFeaturesTests

// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/settings/AppSettings.h"
#include "services/localization/UIText.h"
#include "services/platform/FakeClock.h"
#include "services/platform/Preferences.h"
#include "ui/editor/EditorGeometry.h"
#include "ui/editor/EditorLanguageSupport.h"
#include "ui/editor/EditorOffsets.h"
#include "ui/editor/Hover.h"
#include "ui/editor/PanelPlacement.h"
#include "ui/editor/SignatureHelp.h"
#include "ui/editor/SourceEditorView.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

namespace EditorPopupsTests {

using namespace wexly;

// Checks the hover and signature popups of the source editor in two layers. The static helpers
// that build text, split it, place panels and find the active parameter are run against tables of
// inputs and exact results. The two controllers then run inside a real editor view, whose timers
// follow a fake clock and whose answers come from callbacks the test supplies. That lets a test
// stop one millisecond before a deadline, or deliver answers late and out of order. Each clock
// scope is opened before its editor is built and so outlasts it.
LSPDiagnostic diagnostic(int severity, int from, int to, const char* message)
{
    LSPDiagnostic d;
    d.range = {{0, from}, {0, to}};
    d.severity = severity;
    d.message = QString::fromUtf8(message);
    return d;
}

TEST(HoverText, DiagnosticsThereTheFixHintAndTheServerTextAreJoinedByBlankLines)
{
    // The offsets below count into this line: 4 to 9 is "value", 10 to 15 is "= com", and 20 is
    // the "i" of "input".
    const QString text = QStringLiteral("let value = compute(input);");
    const QList<LSPDiagnostic> list = {diagnostic(2, 4, 9, "unused"), diagnostic(1, 10, 15, "bad"),
                                       diagnostic(4, 20, 20, "note")};
    const QString error = UIText::l(QStringLiteral("エラー")) + QStringLiteral("：bad");
    const QString hint = UIText::shownKeys(UIText::l(QStringLiteral("⌘. で直し方を出す")));
    struct Case {
        qsizetype offset;
        bool fixes;
        std::optional<QString> server;
        std::optional<QString> expected;
    };
    // At offset 20 the range is empty and still matches its own start. The server text there is
    // present but empty, so it is joined like any other and leaves the two line breaks at the end.
    // At offset 3 no diagnostic applies, so the fix hint stays out although fixes are on. With
    // neither diagnostics nor server text the result is no value, not an empty string.
    const std::vector<Case> cases = {
        {12, true, QStringLiteral("(x) => y"), error + "\n\n" + hint + "\n\n(x) => y"},
        // 10 to 15 covers 10 through 14.
        {10, false, std::nullopt, error},
        {14, false, std::nullopt, error},
        {15, false, std::nullopt, std::nullopt},
        {20, false, QString(), QStringLiteral("情報：note\n\n")},
        {3, true, QStringLiteral("let"), QStringLiteral("let")},
        {2, true, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HoverText::joined(HoverText::diagnosticParts(text, c.offset, list, c.fixes), c.server), c.expected)
            << c.offset;
    // A warning and then an error over one place keep the list's order.
    const QList<LSPDiagnostic> both = {diagnostic(2, 0, 5, "w"), diagnostic(1, 0, 5, "e")};
    EXPECT_EQ(HoverText::diagnosticParts(text, 1, both, false),
              (QStringList{UIText::l(QStringLiteral("警告")) + QStringLiteral("：w"), UIText::l(QStringLiteral("エラー")) + QStringLiteral("：e")}));
    EXPECT_TRUE(UIText::shownKeys(UIText::l(QStringLiteral("⌘. で直し方を出す"))).startsWith(QStringLiteral("Ctrl+.")));
    // In English each severity reads as itself: "情報" alone is the settings page "About".
    struct JapaneseAfter {
        // Runs on every way out of the test, also when an ASSERT returns early, so that tests
        // running later in the same process find Japanese installed again.
        ~JapaneseAfter() { UIText::install(QStringLiteral("ja")); }
    } restore;
    ASSERT_TRUE(UIText::install(QStringLiteral("en")));
    // All three ranges cover offset 1, so one call returns every diagnostic, followed by a single
    // hint and not one per diagnostic. The full-width colon stays the same in English.
    const QList<LSPDiagnostic> three = {diagnostic(1, 0, 5, "e"), diagnostic(2, 0, 5, "w"), diagnostic(3, 0, 5, "i")};
    EXPECT_EQ(HoverText::diagnosticParts(text, 1, three, true),
              (QStringList{QStringLiteral("Error：e"), QStringLiteral("Warning：w"), QStringLiteral("Information：i"),
                           QStringLiteral("Ctrl+. to show fixes")}));
}

TEST(HoverBubble, SplitsProseAndFencedCode)
{
    using Block = HoverBubble::Block;
    // The language name after a fence is dropped, and blank lines around a piece are trimmed while
    // those inside prose stay. A fence that is never closed makes the rest of the text code. An
    // empty fence gives no block, so the last text yields an empty list.
    const std::vector<std::pair<QString, QList<Block>>> cases = {
        {QStringLiteral("```ts\nfunction f(): void\n```\nCalls *g*.\n\nSee `h`."),
         {{QStringLiteral("function f(): void"), true}, {QStringLiteral("Calls *g*.\n\nSee `h`."), false}}},
        {QStringLiteral("a\n```\ncode\n```\nb"), {{QStringLiteral("a"), false}, {QStringLiteral("code"), true}, {QStringLiteral("b"), false}}},
        {QStringLiteral("x\n```\nopen"), {{QStringLiteral("x"), false}, {QStringLiteral("open"), true}}},
        {QStringLiteral("\n\n```\n```\n"), {}},
    };
    for (const auto& [text, blocks] : cases)
        EXPECT_EQ(HoverBubble::split(text), blocks) << text.toStdString();
    // Width kept between 120 and 560, height at most 320.
    EXPECT_EQ(HoverBubble(QStringLiteral("x")).width(), 120);
    // Ten thousand characters with spaces to wrap at are enough to reach both limits at once.
    const HoverBubble wide(QString(QStringLiteral("word ")).repeated(2000));
    EXPECT_EQ(wide.width(), 560);
    EXPECT_EQ(wide.height(), 320);
    // Ten mebibytes without one space offer no word boundary to wrap at; the height limit has to
    // hold even then.
    const HoverBubble huge(QString(10 * 1024 * 1024, u'x'));
    EXPECT_LE(huge.height(), 320);
}

TEST(PanelPlacement, BubblesSitAboveTheLineOrBelowItAtTheTopAndStayInsideTheText)
{
    // Covers x from 100 up to 900 and y from 100 up to 700. The screen is larger on every side, so
    // in these cases it is this rectangle that limits the panels.
    const QRect visible(100, 100, 800, 600);
    const std::optional<QRect> screen = QRect(0, 0, 1920, 1080);
    // The panel ends 6 pixels above the character: 400 - 80 - 6 = 314.
    EXPECT_EQ(PanelPlacement::hover({300, 400, 8, 16}, {200, 80}, visible, screen), QRect(300, 314, 200, 80));
    // Above would start at 110 - 86 = 24, over the top edge at 100, so the panel goes below: 110 +
    // 16 + 6 = 132.
    EXPECT_EQ(PanelPlacement::hover({300, 110, 8, 16}, {200, 80}, visible, screen), QRect(300, 132, 200, 80));
    // At x 850 the panel would pass the right edge, so it moves left until 8 pixels remain: 900 -
    // 200 - 8 = 692.
    EXPECT_EQ(PanelPlacement::hover({850, 400, 8, 16}, {200, 80}, visible, screen), QRect(692, 314, 200, 80));
    // A character left of the text area gets the same margin on that side: 100 + 8 = 108.
    EXPECT_EQ(PanelPlacement::hover({90, 400, 8, 16}, {200, 80}, visible, screen), QRect(108, 314, 200, 80));
    // The signature panel starts 8 pixels left of the character and keeps a gap of 4: x is 300 - 8
    // = 292, y is 400 - 40 - 4 = 356.
    EXPECT_EQ(PanelPlacement::signature({300, 400, 8, 16}, {300, 40}, visible, screen), QRect(292, 356, 300, 40));
    // The first visible line: below it.
    EXPECT_EQ(PanelPlacement::signature({300, 100, 8, 16}, {300, 40}, visible, screen), QRect(292, 120, 300, 40));
    EXPECT_EQ(PanelPlacement::signature({880, 400, 8, 16}, {300, 40}, visible, screen), QRect(592, 356, 300, 40));
}

SignatureInfo signature(const char* label, QList<SignatureInfo::Parameter> parameters)
{
    SignatureInfo info;
    info.label = QString::fromUtf8(label);
    info.parameters = std::move(parameters);
    return info;
}

// The offsets are doubles and the list may have any length, so the cases can also hold malformed
// pairs.
SignatureInfo::Parameter byOffsets(double a, double b) { return {std::nullopt, QList<double>{a, b}, std::nullopt}; }
SignatureInfo::Parameter byName(const char* name) { return {QString::fromUtf8(name), std::nullopt, std::nullopt}; }

TEST(SignatureBubble, TheActiveParameterIsFoundByOffsetsOrByName)
{
    // Offsets are a start and an exclusive end, while the result is a start and a length: 9 and 13
    // give {9, 4}. There is no range when the end lies past the label (9 in a label of 8), when
    // the active index has no parameter, when there are not exactly two offsets, or when the name
    // does not occur. In the last case the emoji takes UTF-16 units 2 and 3, so a start of 3 would
    // cut it in half.
    const std::vector<std::tuple<SignatureInfo, int, std::optional<TextRange>>> cases = {
        {signature("f(alpha, beta)", {byOffsets(2, 7), byOffsets(9, 13)}), 0, TextRange{2, 5}},
        {signature("f(alpha, beta)", {byOffsets(2, 7), byOffsets(9, 13)}), 1, TextRange{9, 4}},
        {signature("g(x, yy)", {byOffsets(4, 9)}), 0, std::nullopt},
        {signature("g(x, yy)", {byOffsets(2, 3), byOffsets(4, 5)}), 2, std::nullopt},
        {signature("g(x, yy)", {{std::nullopt, QList<double>{1, 2, 3}, std::nullopt}}), 0, std::nullopt},
        {signature("h(a: A, b: B)", {byName("a: A"), byName("b: B")}), 1, TextRange{8, 4}},
        {signature("h(a)", {byName("zz")}), 0, std::nullopt},
        {signature("k(😀x)", {byOffsets(3, 4)}), 0, std::nullopt},
    };
    for (const auto& [info, active, range] : cases)
        EXPECT_EQ(SignatureBubble::activeRange(info, active), range) << info.label.toStdString() << " " << active;
    // Takes the number of signatures and a zero-based index. A single signature shows no counter.
    EXPECT_EQ(SignatureBubble::counter(3, 1), QStringLiteral("2/3"));
    EXPECT_EQ(SignatureBubble::counter(1, 0), QString());
    // Images and HTML tags are removed and each run of white space becomes one space, which leaves
    // the lone " ." at the end. Text of white space alone counts as no documentation.
    const std::vector<std::pair<std::optional<QString>, std::optional<QString>>> docs = {
        {QStringLiteral("  One.\n\nTwo ![i](x.png)<img src=x>.\n"), QStringLiteral("One. Two .")},
        {QStringLiteral(" \n "), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [in, out] : docs)
        EXPECT_EQ(SignatureBubble::text(in), out);
    // The parameter's documentation first, else the signature's.
    SignatureInfo info = signature("f(a)", {byName("a")});
    info.documentation = QStringLiteral("whole");
    EXPECT_EQ(SignatureBubble::documentationLine(info, 0), QStringLiteral("whole"));
    info.parameters[0].documentation = QStringLiteral("part");
    EXPECT_EQ(SignatureBubble::documentationLine(info, 0), QStringLiteral("part"));
    // Wide labels are cut at 720, never wrapped.
    EXPECT_EQ(SignatureBubble(signature(QString(QStringLiteral("x")).repeated(400).toUtf8().constData(), {}), 0, 1, 0).width(), 720);
}

// A shown editor with its language support. Members are destroyed in reverse order, so the view
// goes before the support; the destructor therefore detaches first, while both still exist. In the
// text, offset 8 is "v", 13 the opening parenthesis and 14 the "a".
struct Editor {
    MemoryPreferences preferences;
    AppSettings settings{preferences};
    EditorLanguageSupport support{QStringLiteral("/p/a.ts"), DocumentLanguage::detect(QStringLiteral("/p/a.ts")),
                                  QStringLiteral("\n\nconst v = f(a, b);\n"), settings};
    SourceEditorView view;
    Editor()
    {
        support.attach(&view);
        view.resize(600, 400);
        view.show();
        QApplication::setActiveWindow(&view);
        view.setFocus();
    }
    ~Editor() { support.detach(); }
    void caret(int offset)
    {
        // Scintilla counts positions in bytes, so the offset is converted first. This message
        // moves the caret without scrolling to it.
        view.SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(EditorOffsets::toBytes(view, offset)));
    }
};

// Builds a server answer whose labels end in #0, #1 and so on, so that a test can tell which
// signature is shown. The active index goes in unchecked and may lie past the end.
JSONValue answer(int signatures, int active)
{
    JSONArray list;
    for (int i = 0; i < signatures; ++i)
        list.append(JSONValue(JSONObject{{QStringLiteral("label"), JSONValue(QStringLiteral("f(a, b) #%1").arg(i))},
                                         {QStringLiteral("parameters"),
                                          JSONValue(JSONArray{JSONValue(JSONObject{{QStringLiteral("label"), JSONValue(QStringLiteral("a"))}}),
                                                              JSONValue(JSONObject{{QStringLiteral("label"), JSONValue(QStringLiteral("b"))}})})}}));
    return JSONValue(JSONObject{{QStringLiteral("signatures"), JSONValue(list)},
                                {QStringLiteral("activeSignature"), JSONValue(double(active))}});
}

TEST(SignatureHelpController, RetriesTwiceThenShowsOrHidesAndOnlyTheNewestAnswerCounts)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    Editor editor;
    // Holds the callback of every request, so the test decides when each answer arrives and in
    // what order. Its size is the number of requests made so far.
    QList<std::function<void(std::optional<JSONValue>)>> asked;
    auto& hooks = editor.support.serverHooks;
    hooks.supportsSignatureHelp = [] { return true; };
    hooks.signatureTriggers = [] { return QSet<QString>{QStringLiteral("("), QStringLiteral(",")}; };
    hooks.signatureHelp = [&](LSPPosition, std::function<void(std::optional<JSONValue>)> done) { asked.append(std::move(done)); };
    SignatureHelpController& help = editor.support.signatureHelp();
    editor.caret(13);

    help.textReplaced(QStringLiteral("("));
    ASSERT_EQ(asked.size(), 1);
    // An empty list is not taken as final: the next attempt follows after 400 ms, which the steps
    // of 399 and 1 pin down.
    asked[0](JSONValue(JSONObject{{QStringLiteral("signatures"), JSONValue(JSONArray{})}}));
    EXPECT_EQ(asked.size(), 1);
    clock.advance(399);
    EXPECT_EQ(asked.size(), 1);
    clock.advance(1);
    ASSERT_EQ(asked.size(), 2);
    // Index 7 is past the three signatures, so the last one is shown: counter 3/3, label #2.
    asked[1](answer(3, 7));
    ASSERT_TRUE(help.isShown());
    EXPECT_EQ(help.bubble()->shownCounter(), QStringLiteral("3/3"));
    EXPECT_TRUE(help.bubble()->findChild<QLabel*>(QStringLiteral("signature.label"))->text().contains(QStringLiteral("#2")));

    // A letter while shown asks again; the older answer arriving late is dropped.
    help.textReplaced(QStringLiteral("x"));
    help.textReplaced(QStringLiteral("y"));
    ASSERT_EQ(asked.size(), 4);
    asked[2](answer(2, 0));
    EXPECT_EQ(help.bubble()->shownCounter(), QStringLiteral("3/3"));
    asked[3](answer(2, 1));
    EXPECT_EQ(help.bubble()->shownCounter(), QStringLiteral("2/2"));

    // A closing parenthesis that no trigger names hides it; a letter while hidden does nothing.
    help.textReplaced(QStringLiteral(")"));
    EXPECT_FALSE(help.isShown());
    help.textReplaced(QStringLiteral("z"));
    EXPECT_EQ(asked.size(), 4);

    // Never an answer: hidden after the third attempt, 400 and 800 ms apart.
    help.request();
    // This answers the fifth request. No answer at all leads to a retry just as an empty list
    // does, so the sixth comes after 400 ms and the seventh 800 ms after that.
    asked.last()(std::nullopt);
    clock.advance(400);
    asked.last()(std::nullopt);
    clock.advance(799);
    EXPECT_EQ(asked.size(), 6);
    clock.advance(1);
    EXPECT_EQ(asked.size(), 7);
    asked.last()(std::nullopt);
    EXPECT_FALSE(help.isShown());
    clock.advance(5000);
    EXPECT_EQ(asked.size(), 7);

    // A server without signature help is never asked, not on Ctrl+Shift+Space either.
    hooks.supportsSignatureHelp = [] { return false; };
    QTest::keyClick(&editor.view, Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(asked.size(), 7);
}

TEST(HoverController, RestingThePointerShowsTheTextAndMovingOrTypingHidesIt)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    Editor editor;
    HoverController& hover = editor.support.hover();
    QList<int> asked;
    // Answers within the call, so the panel is already there when the clock step that ends the
    // wait returns.
    hover.provider = [&](int offset, std::function<void(std::optional<QString>)> done) {
        asked.append(offset);
        done(QStringLiteral("const v: number"));
    };
    hover.attach(editor.view);
    // The rectangle is in global coordinates, while mouseMove wants a position in the viewport.
    const QRect character = *EditorGeometry::characterRect(editor.view, 8);
    const QPoint inside = editor.view.viewport()->mapFromGlobal(character.center());
    QTest::mouseMove(editor.view.viewport(), inside);
    clock.advance(449);
    EXPECT_TRUE(asked.isEmpty());
    clock.advance(1);
    ASSERT_EQ(asked, QList<int>{8});
    ASSERT_TRUE(hover.panel());
    EXPECT_EQ(hover.shownOffset(), 8);
    // Within the same character it stays.
    QTest::mouseMove(editor.view.viewport(), inside + QPoint(1, 0));
    EXPECT_TRUE(hover.panel());
    // A key in the editor hides it.
    QTest::keyClick(&editor.view, Qt::Key_Shift);
    EXPECT_FALSE(hover.panel());
    // Another character: a new wait of its own.
    QTest::mouseMove(editor.view.viewport(), inside);
    // Uses up 200 ms of the wait for offset 8. After the move another 300 pass, 500 in total, and
    // still nothing is asked, because the wait of 450 began again. The last 150 complete it for
    // offset 14.
    clock.advance(200);
    const QRect other = *EditorGeometry::characterRect(editor.view, 14);
    QTest::mouseMove(editor.view.viewport(), editor.view.viewport()->mapFromGlobal(other.center()));
    clock.advance(300);
    EXPECT_EQ(asked.size(), 1);
    clock.advance(150);
    EXPECT_EQ(asked.last(), 14);
    EXPECT_TRUE(hover.panel());
    // Turning hovering off also closes a panel that is already open.
    hover.setEnabled(false);
    EXPECT_FALSE(hover.panel());
}

} // namespace EditorPopupsTests

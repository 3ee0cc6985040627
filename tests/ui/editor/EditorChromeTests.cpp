// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/settings/AppSettings.h"
#include "services/platform/Preferences.h"
#include "ui/editor/EditorAppearance.h"
#include "ui/editor/EditorTabStrip.h"
#include "ui/editor/EditorTitles.h"
#include "ui/editor/EditorView.h"
#include "ui/editor/SourceEditorView.h"

#include <gtest/gtest.h>

namespace editor_chrome_tests {

using namespace wexly;

// Checks the parts around the editor that can be worked out without a whole window: tab titles and
// path pieces, the overlay and insets of the editor area, the accessory of a tab, and the
// configuration and theme of the text. Most of these are static functions that choose a result
// from their arguments, so the tests read as tables of cases. The appearance tests also share a
// fixture that puts in-memory preferences in place of the standard ones. One of them applies the
// configuration to a real SourceEditorView and reads the colours back from Scintilla.
EditorTab tab(const QString& path)
{
    EditorTab t;
    t.path = path;
    t.url = "/p/" + path;
    return t;
}

TEST(EditorTitles, NamesTakeTheirFolderAsHintOnlyWhileAnotherOpenTabHasTheSameName)
{
    const QList<EditorTab> tabs{tab("a/index.ts"), tab("b/index.ts"), tab("c/main.ts")};
    EXPECT_EQ(EditorTitles::tabTitle(tabs[0], tabs), (TabTitle{"index.ts", "a"}));
    EXPECT_EQ(EditorTitles::tabTitle(tabs[1], tabs), (TabTitle{"index.ts", "b"}));
    EXPECT_EQ(EditorTitles::tabTitle(tabs[2], tabs), (TabTitle{"main.ts", std::nullopt}));
    // The hint depends on the list passed in, not on the tab: without b/index.ts the same tab
    // loses its "a".
    const QList<EditorTab> one{tabs[0], tabs[2]};
    EXPECT_EQ(EditorTitles::tabTitle(tabs[0], one), (TabTitle{"index.ts", std::nullopt}));
    // Folders of the same name give the same hint.
    const QList<EditorTab> libs{tab("x/lib/util.js"), tab("y/lib/util.js")};
    // The hint is the nearest folder alone. It does not climb to "x" and "y", even though that
    // leaves the two tabs looking alike.
    EXPECT_EQ(EditorTitles::tabTitle(libs[0], libs).hint, "lib");
    EXPECT_EQ(EditorTitles::tabTitle(libs[1], libs).hint, "lib");
    // Letter case counts.
    const QList<EditorTab> cased{tab("a/Util.js"), tab("b/util.js")};
    EXPECT_FALSE(EditorTitles::tabTitle(cased[0], cased).hint);
}

TEST(EditorTitles, SegmentsDropEmptyPiecesAndTextsShowControlsAsEscapes)
{
    EXPECT_EQ(EditorTitles::segments("src/app/main.ts"), (QStringList{"src", "app", "main.ts"}));
    // Leading, doubled and trailing slashes would each give an empty piece, and none of them
    // reaches the path bar.
    EXPECT_EQ(EditorTitles::segments("/src//app/"), (QStringList{"src", "app"}));
    EXPECT_EQ(EditorTitles::segments("README.md"), QStringList{"README.md"});
    EXPECT_EQ(EditorTitles::plain(QString::fromUtf8("evil\u202Etxt.js")), "evil\\u202Etxt.js");
    EXPECT_EQ(EditorTitles::plain(QString::fromUtf8("a\tb\u2066c\u2069")), "a\\u0009b\\u2066c\\u2069");
    EXPECT_EQ(EditorTitles::plain(QString::fromUtf8("日本語😀.md")), QString::fromUtf8("日本語😀.md"));
}

TEST(EditorView, TheOverlayFollowsTheDiffTargetTheRepositoryAndTheShownChange)
{
    using O = EditorView::Overlay;
    struct Row {
        bool active, diffOnActive, repository, shownChange, conflicted;
        O expected;
    };
    // The cases fix the order of precedence. Without an active tab the area is empty, and without
    // a diff on that tab nothing covers the editor. A shown change then wins over a conflict, as
    // the fifth row has both and expects diff. A conflict counts only inside a repository: the
    // last row is conflicted but outside one, and gets the plain diff.
    for (const Row& r : {Row{false, false, false, false, false, O::empty}, Row{true, false, true, false, false, O::none},
                         Row{true, true, true, false, true, O::conflict}, Row{true, true, true, false, false, O::gitDiff},
                         Row{true, true, true, true, true, O::diff}, Row{true, true, false, false, true, O::diff}})
        EXPECT_EQ(EditorView::overlay(r.active, r.diffOnActive, r.repository, r.shownChange, r.conflicted), r.expected);
}

TEST(EditorView, TheTopRowLeavesRoomForThePanelTogglesOfClosedPanels)
{
    EXPECT_EQ(EditorView::topRowInsets(true, true, false), (EditorView::Insets{0, 0}));
    // The left inset depends on more than the first flag: with it false, the left side takes 114
    // here and 42 in the next case, where the right side takes 42 too.
    EXPECT_EQ(EditorView::topRowInsets(false, true, false), (EditorView::Insets{114, 0}));
    EXPECT_EQ(EditorView::topRowInsets(false, false, true), (EditorView::Insets{42, 42}));
}

TEST(EditorTabView, TheAccessoryShowsTheDotOrTheCloseButton)
{
    using A = EditorTabView::Accessory;
    // With the first flag set the close button shows whatever the second says. Without it the
    // second flag beats the third, so false, true, true still gives the dot.
    EXPECT_EQ(EditorTabView::accessory(false, false, false), A::nothing);
    EXPECT_EQ(EditorTabView::accessory(false, false, true), A::closeButton);
    EXPECT_EQ(EditorTabView::accessory(false, true, false), A::dirtyDot);
    EXPECT_EQ(EditorTabView::accessory(false, true, true), A::dirtyDot);
    EXPECT_EQ(EditorTabView::accessory(true, true, false), A::closeButton);
    EXPECT_EQ(EditorTabView::accessory(true, false, false), A::closeButton);
}

class EditorAppearanceTest : public ::testing::Test {
protected:
    // The standard preferences are a plain pointer to a member of this fixture. GoogleTest makes a
    // new fixture for each test, so the pointer must be cleared in TearDown, or it would outlive
    // the object.
    void SetUp() override { Preferences::setStandard(&preferences); }
    void TearDown() override { Preferences::setStandard(nullptr); }
    MemoryPreferences preferences;
};

TEST_F(EditorAppearanceTest, MarkdownAndPlainTextWrapUnlessTheSettingSaysOtherwise)
{
    AppSettings settings(preferences);
    const IndentStyle indent;
    const CodeLanguage& markdown = CodeLanguage::of(TreeSitterLanguage::markdown);
    const CodeLanguage& python = CodeLanguage::of(TreeSitterLanguage::python);
    // The wrap setting has three states. While it has not been set the language decides: Markdown
    // and plain text wrap, Python does not. Once set, either value overrides the language, as the
    // last two checks show, and the next configuration picks it up from the same settings object.
    EXPECT_TRUE(EditorAppearance::configuration(markdown, settings, indent, false).wrapLines);
    EXPECT_TRUE(EditorAppearance::configuration(CodeLanguage::plainText(), settings, indent, false).wrapLines);
    EXPECT_FALSE(EditorAppearance::configuration(python, settings, indent, false).wrapLines);
    EXPECT_FALSE(EditorAppearance::suggestsWords(markdown));
    EXPECT_TRUE(EditorAppearance::suggestsWords(python));
    settings.setEditorWrap(false);
    EXPECT_FALSE(EditorAppearance::configuration(markdown, settings, indent, false).wrapLines);
    settings.setEditorWrap(true);
    EXPECT_TRUE(EditorAppearance::configuration(python, settings, indent, false).wrapLines);
}

TEST_F(EditorAppearanceTest, TheInputMethodsUnderlineIsDrawnInTheTextColourOfEitherTheme)
{
    SourceEditorView view;
    // Both themes go onto the same view, so the second pass also shows that the light colours
    // replace the dark ones left by the first.
    for (const bool dark : {true, false}) {
        const EditorConfiguration c = EditorAppearance::configuration(false, 13, false, IndentStyle{}, dark);
        view.applyConfiguration(c);
        const long text = view.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, QsciScintillaBase::STYLE_DEFAULT);
        // Scintilla keeps a range of indicators for input method text, and the last one belongs to
        // it, hence the inclusive bound.
        for (int indicator = QsciScintillaBase::INDIC_IME; indicator <= QsciScintillaBase::INDIC_IME_MAX; ++indicator)
            EXPECT_EQ(view.SendScintilla(QsciScintillaBase::SCI_INDICGETFORE, static_cast<unsigned long>(indicator)), text)
                << (dark ? "dark " : "light ") << indicator;
    }
}

TEST_F(EditorAppearanceTest, IndentationWidthsBelowOneDrawAndIndentByOne)
{
    // A width of 0 would give an empty indent unit and tabs without width, so it is raised to 1.
    for (const int width : {0, 1}) {
        const EditorConfiguration c = EditorAppearance::configuration(false, 13, false, IndentStyle{false, width}, false);
        EXPECT_EQ(c.tabWidth, 1);
        EXPECT_EQ(c.indentUnit, " ");
    }
    const EditorConfiguration tabs = EditorAppearance::configuration(false, 13, true, IndentStyle{true, 8}, true);
    // With tabs the unit is a single tab character, whatever the width; the 8 goes into tabWidth
    // alone.
    EXPECT_EQ(tabs.indentUnit, "\t");
    EXPECT_EQ(tabs.tabWidth, 8);
    EXPECT_TRUE(tabs.showsMinimap);
}

TEST_F(EditorAppearanceTest, BothThemesCarryTheSyntaxColoursWithOnlyCommentsItalic)
{
    // QColor compares its stored components exactly, so the expected colours go through the same
    // kind of float conversion.
    const auto rgb = [](double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); };
    const EditorTheme light = EditorAppearance::theme(false), dark = EditorAppearance::theme(true);
    EXPECT_EQ(light.style(HighlightGroup::keywords).colour, rgb(0.47, 0.25, 0.70));
    EXPECT_EQ(dark.style(HighlightGroup::keywords).colour, rgb(0.80, 0.73, 0.95));
    EXPECT_EQ(light.style(HighlightGroup::commands).colour, rgb(0.18, 0.37, 0.66));
    EXPECT_EQ(dark.style(HighlightGroup::types).colour, rgb(0.60, 0.84, 0.90));
    EXPECT_EQ(light.style(HighlightGroup::numbers).colour, light.style(HighlightGroup::values).colour);
    EXPECT_EQ(dark.style(HighlightGroup::characters).colour, rgb(0.702, 0.827, 0.667));
    for (const EditorTheme* theme : {&light, &dark})
        for (std::size_t group = 0; group < theme->syntax.size(); ++group) {
            // The index into the syntax table is the value of the group, so the table has to keep
            // the order of the enum.
            EXPECT_EQ(theme->syntax[group].italic, HighlightGroup(group) == HighlightGroup::comments);
            EXPECT_FALSE(theme->syntax[group].bold);
        }
    EXPECT_NE(light.background, dark.background);
    EXPECT_NE(EditorAppearance::configuration(false, 13, false, {}, false).bracketEmphasis,
              EditorAppearance::configuration(false, 13, false, {}, true).bracketEmphasis);
}

} // namespace editor_chrome_tests

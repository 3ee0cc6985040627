// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/SelectionBar.h"
#include "ui/chrome/SlideControls.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"

#include "domain/board/BoardTestSupport.h"
#include "domain/slides/BoardSlides.h"
#include "models/project/WindowLayout.h"
#include "ui/canvas/CanvasTestSupport.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace slide_controls_tests {

using namespace wexly;
using namespace wexly::canvas_test;
using wexly::test::makeFrame;
using wexly::test::uid;

namespace {

// Makes a frame and lays the given props over it. The rect replaces whatever frame makeFrame set,
// so tests that do not care about geometry still get 1200 by 800.
BoardNode frameWith(unsigned n, std::initializer_list<std::pair<const char*, JSONValue>> props, Rect rect = {100, 200, 1200, 800})
{
    BoardNode f = makeFrame(uid(n));
    f.frame = rect;
    for (const auto& [key, value] : props)
        f.props.insert(QString::fromUtf8(key), value);
    return f;
}

// Gives a divider its own entry, "—", so that positions in the result match positions in the menu.
// The size checks below depend on that.
QStringList titles(const QList<PopUpItem>& items)
{
    QStringList out;
    for (const PopUpItem& item : items)
        out << (std::holds_alternative<PopUpItem::Divider>(item.kind) ? QStringLiteral("—")
                                                                     : (item.checked ? u'✓' + item.title : item.title));
    return out;
}

class SlideControlsTest : public CanvasFixture {
protected:
    // The lookup is dereferenced unchecked, so the node must be on the board.
    const BoardNode& node(unsigned n) { return *shown().board().node(uid(n)); }
    // Lists the named widgets at any depth below the bar. findChildren walks the tree in child
    // order, so positions here compare places in the widget tree, not pixels.
    QStringList names(const SelectionBar& bar)
    {
        QStringList out;
        for (QWidget* w : bar.findChildren<QWidget*>()) {
            if (!w->objectName().isEmpty())
                out << w->objectName();
        }
        return out;
    }
};

} // namespace

TEST_F(SlideControlsTest, SizeMenuMarksTheSizeAndOffersClearingOnlyWrittenContent)
{
    const QString square = toString(SlideSize::square);
    setNodes({frameWith(1, {{"slide", square}}), frameWith(2, {{"slide", square}, {"html", "<h1>題</h1>"}})});
    const QStringList plain = titles(SlideControls::sizeItems(shown(), node(1)));
    // Six sizes, a divider and the way back to a plain frame. Sizes take indexes 0 to 5, hence
    // plain[5] for the last one and mid(6) for the rest.
    ASSERT_EQ(plain.size(), 8);
    EXPECT_TRUE(plain[5].startsWith(u'✓')) << "square is the last size";
    EXPECT_EQ(plain.mid(6), (QStringList{QStringLiteral("—"), QStringLiteral("普通のフレームに戻す")}));
    // Written "html" adds one entry between the divider and the last item, so this menu has nine.
    EXPECT_EQ(titles(SlideControls::sizeItems(shown(), node(2))).mid(6),
              (QStringList{QStringLiteral("—"), QStringLiteral("書いた中身を消す"), QStringLiteral("普通のフレームに戻す")}));
}

TEST_F(SlideControlsTest, DeckGroupShowsItsThemeAndExportsTheDeck)
{
    // The first deck carries a theme and an accent. The second has neither and shows the defaults.
    setNodes({frameWith(1, {{"deck", true}, {"theme", "dark"}, {"accent", "teal"}}), frameWith(2, {{"deck", true}})});
    shown().select({uid(1)});
    {
        SelectionBar bar(shown(), model->seams());
        auto* theme = bar.findChild<Button*>(QStringLiteral("deckTheme"));
        ASSERT_TRUE(theme);
        EXPECT_EQ(theme->symbol(), QStringLiteral("moon"));
        auto* accent = bar.findChild<SwatchPicker*>(QStringLiteral("deckAccent"));
        ASSERT_TRUE(accent);
        EXPECT_EQ(accent->current(), QStringLiteral("teal"));
        EXPECT_EQ(accent->options().size(), 6);
        // The deck itself, whatever else is selected by then.
        shown().select({uid(2)});
        bar.findChild<Button*>(QStringLiteral("exportDeck"))->click();
        const auto& sheet = model->layout().exportSheet();
        ASSERT_TRUE(sheet);
        EXPECT_FALSE(sheet->selectionOnly);
        EXPECT_EQ(sheet->deckID, uid(1));
    }
    shown().select({uid(2)});
    SelectionBar bar(shown(), model->seams());
    // A deck without a "theme" prop counts as light: the sun on the button and the mark on the
    // first menu item.
    EXPECT_EQ(bar.findChild<Button*>(QStringLiteral("deckTheme"))->symbol(), QStringLiteral("sun.max"));
    EXPECT_EQ(titles(SlideControls::themeItems(shown(), node(2))).first(), u'✓' + label(DeckTheme::light));
}

TEST_F(SlideControlsTest, AFrameThatIsBothShowsTheSlideGroupThenTheDeckGroup)
{
    // One frame with both props, so a single bar has to hold both groups.
    setNodes({frameWith(1, {{"deck", true}, {"slide", toString(SlideSize::wide)}})});
    shown().select({uid(1)});
    SelectionBar bar(shown(), model->seams());
    const QStringList shownNames = names(bar);
    const qsizetype size = shownNames.indexOf(QStringLiteral("slideSize"));
    const qsizetype deck = shownNames.indexOf(QStringLiteral("presentDeck"));
    // indexOf gives -1 for a missing name, and -1 would pass the "less than" check below. Both
    // must be found before their order means anything.
    ASSERT_GE(size, 0);
    ASSERT_GE(deck, 0);
    EXPECT_LT(size, deck);
    // Both present buttons name the chord the board menu's "発表する" binds, as Linux names it.
    for (const char* name : {"presentSlide", "presentDeck"}) {
        const Button* button = bar.findChild<Button*>(QString::fromLatin1(name));
        ASSERT_TRUE(button && HoverName::of(button)) << name;
        // Splits the hover name into its label and an optional key part. The check joins them
        // again, so the chord may stand in either. This local hides the fixture's shown() inside
        // the loop.
        const HoverName::Split shown = HoverName::shown(HoverName::of(button)->name());
        EXPECT_TRUE((shown.label + shown.keys.value_or(QString())).contains(QStringLiteral("Ctrl+Alt+P")))
            << name << ": " << shown.label.toStdString();
    }
}

TEST_F(SlideControlsTest, AccentKeysThatNameNoAccentChangeNothing)
{
    setNodes({frameWith(1, {{"deck", true}})});
    // A write would show up as a new version, so an equal number after the calls means that none
    // of them touched the board.
    const qint64 version = shown().board().version;
    // An unknown key, no key, and a known key with the wrong case: "teal" is an accent, "Teal" is
    // not, so keys match by exact case.
    for (const std::optional<QString>& key : {std::optional<QString>(QStringLiteral("violet")), std::optional<QString>(),
                                              std::optional<QString>(QStringLiteral("Teal"))})
        SlideControls::pickAccent(shown(), uid(1), key);
    EXPECT_EQ(shown().board().version, version);
    QStringList keys;
    // An option without a key would add an empty string here and break the comparison, so this
    // also proves that each accent has one.
    for (const SwatchPicker::Option& option : SlideControls::accentOptions())
        keys << option.key.value_or(QString());
    EXPECT_EQ(keys, (QStringList{QStringLiteral("indigo"), QStringLiteral("green"), QStringLiteral("red"), QStringLiteral("orange"),
                                 QStringLiteral("teal"), QStringLiteral("ink")}));
    EXPECT_EQ(SlideControls::accentOptions().first().fill.light, QColor::fromRgbF(0.184f, 0.294f, 0.486f));
}

} // namespace slide_controls_tests

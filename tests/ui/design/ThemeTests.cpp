// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/settings/AppAppearance.h"
#include "ui/UiTestSupport.h"
#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"

#include <gtest/gtest.h>

#include <QtGui/QFontInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace theme_tests {

using namespace wexly;

namespace {

// Checks the theme's colour pairs, fonts, shell constants and the choice between dark and light. A
// ThemeColor holds a light and a dark half, and Theme::resolve picks one of them, either from a
// bool or from the appearance in force at a widget. The expected colours are written out here as
// channel fractions from 0 to 1, so a palette change has to be repeated in these tables. The
// Appearance tests share process-wide state: the application must be dark when they start, and a
// test that changes that has to bring it back.
QColor rgb(double r, double g, double b, double a = 1) { return QColor::fromRgbF(float(r), float(g), float(b), float(a)); }

TEST(Theme, InkResolvesToBlackInLightAndWhiteInDark)
{
    EXPECT_EQ(Theme::resolve(Theme::ink(), false), QColor(0, 0, 0));
    EXPECT_EQ(Theme::resolve(Theme::ink(), true), QColor(255, 255, 255));
    // QColor can treat an extended-RGB colour as equal to a plain RGB one, so the comparisons
    // above do not prove the spec.
    EXPECT_EQ(Theme::resolve(Theme::ink(), true).spec(), QColor::Rgb);
}

TEST(Theme, PairsThatShareOneHalf)
{
    // Each pair agrees in one half and differs in the other, so neither entry can stand in for its
    // partner: base and canvas part only in dark, ai and aiFill only in light.
    EXPECT_EQ(Shell::base().light, Theme::canvas().light);
    EXPECT_NE(Shell::base().dark, Theme::canvas().dark);
    EXPECT_EQ(Theme::text2().light, Theme::toolIcon().light);
    EXPECT_NE(Theme::text2().dark, Theme::toolIcon().dark);
    EXPECT_EQ(Theme::ai().dark, Theme::aiFill().dark);
    EXPECT_NE(Theme::ai().light, Theme::aiFill().light);
    // The board text colours and the palette's are the same entries.
    EXPECT_EQ(Theme::text(), ThemeColor::text());
    EXPECT_EQ(Theme::text2(), ThemeColor::text2());
}

// The lookup is case-sensitive and has no failure result: "Green" and the empty name both get the
// yellow pair.
TEST(Theme, NoteFillsByNameWithYellowForAnyOtherName)
{
    const QColor yellowLight = rgb(0.973, 0.898, 0.557);
    const QColor yellowDark = rgb(0.886, 0.839, 0.541);
    const struct {
        const char* name;
        QColor light;
        QColor dark;
    } cases[] = {
        {"green", rgb(0.765, 0.898, 0.706), rgb(0.702, 0.827, 0.667)},
        {"blue", rgb(0.741, 0.835, 0.965), rgb(0.678, 0.769, 0.902)},
        {"pink", rgb(0.953, 0.776, 0.839), rgb(0.878, 0.706, 0.765)},
        {"gray", rgb(0.871, 0.871, 0.851), rgb(0.8, 0.8, 0.8)},
        {"yellow", yellowLight, yellowDark},
        {"Green", yellowLight, yellowDark},
        {"", yellowLight, yellowDark},
    };
    for (const auto& c : cases) {
        // Adds the case's name to a failure message, since all rows share the same expectations.
        SCOPED_TRACE(c.name);
        const ThemeColor fill = Theme::noteFill(QString::fromUtf8(c.name));
        EXPECT_EQ(fill.light, c.light);
        EXPECT_EQ(fill.dark, c.dark);
        // The fixed note colour is the dark half.
        EXPECT_EQ(Theme::noteColor(QString::fromUtf8(c.name)), c.dark);
    }
}

// Unlike noteFill, shapeTint has no fallback: an unknown name yields an empty optional, and so
// does "Yellow" with a capital.
TEST(Theme, ShapeTintsOnlyForTheFiveNames)
{
    const auto yellow = Theme::shapeTint(QStringLiteral("yellow"));
    // Stops the test here when there is no tint, because the next lines dereference the optional.
    ASSERT_TRUE(yellow);
    EXPECT_EQ(yellow->fill.light, rgb(0.984, 0.945, 0.737));
    EXPECT_EQ(yellow->stroke.dark, rgb(0.851, 0.761, 0.353));
    const auto gray = Theme::shapeTint(QStringLiteral("gray"));
    ASSERT_TRUE(gray);
    EXPECT_EQ(gray->fill.dark, rgb(0.188, 0.192, 0.208));
    for (const char* name : {"green", "blue", "pink"})
        EXPECT_TRUE(Theme::shapeTint(QString::fromUtf8(name))) << name;
    for (const char* name : {"Yellow", "", "red", "orange"})
        EXPECT_FALSE(Theme::shapeTint(QString::fromUtf8(name))) << name;
}

TEST(Theme, GitColoursByState)
{
    // A file without a git state gets no colour at all, rather than a neutral one.
    EXPECT_FALSE(Theme::gitColor(std::nullopt));
    // Six states share three colours: renamed counts as modified, untracked as added and
    // conflicted as deleted.
    const struct {
        GitFileState state;
        ThemeColor colour;
    } cases[] = {
        {GitFileState::modified, Theme::gitModifiedColor()}, {GitFileState::renamed, Theme::gitModifiedColor()},
        {GitFileState::added, Theme::gitAddedColor()},       {GitFileState::untracked, Theme::gitAddedColor()},
        {GitFileState::deleted, Theme::gitDeletedColor()},   {GitFileState::conflicted, Theme::gitDeletedColor()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Theme::gitColor(c.state), c.colour) << toString(c.state).toStdString();
}

TEST(Theme, SessionStateColoursWithIdleLikeDone)
{
    EXPECT_EQ(Theme::stateColor(SessionState::running), Theme::running());
    EXPECT_EQ(Theme::stateColor(SessionState::waiting), Theme::waiting());
    EXPECT_EQ(Theme::stateColor(SessionState::error), Theme::error());
    EXPECT_EQ(Theme::stateColor(SessionState::done), Theme::done());
    // Compared with the result for done, so the two states must stay alike even if the done colour
    // changes.
    EXPECT_EQ(Theme::stateColor(SessionState::idle), Theme::stateColor(SessionState::done));
}

TEST(Theme, ShellConstants)
{
    EXPECT_EQ(Shell::leftToggleX(true), 14);
    EXPECT_EQ(Shell::leftToggleX(false), 86);
    EXPECT_EQ(Shell::space(), QStringLiteral("shell"));
}

TEST(Theme, SharedFontsUseTheInstalledSystemFamilies)
{
    // QFontInfo reports the font that was really matched, while QFont only repeats the request.
    // The test therefore needs both Noto CJK families installed.
    const QFontInfo mono(Theme::mono());
    EXPECT_EQ(mono.family(), QStringLiteral("Noto Sans Mono CJK JP"));
    EXPECT_EQ(QFontInfo(Theme::sectionLabel()).family(), QStringLiteral("Noto Sans CJK JP"));
    EXPECT_EQ(Theme::sectionLabel().weight(), QFont::DemiBold);
    EXPECT_EQ(Theme::label().weight(), QFont::Medium);
    // Sizes are layout pixels: 11 of them are 8.25 points at 96 dots per inch.
    EXPECT_DOUBLE_EQ(Theme::mono().pointSizeF(), 8.25);
    // The way back from points: 8.25 * 96 / 72 = 11, which holds only on a screen of 96 dots per
    // inch.
    EXPECT_EQ(QFontInfo(Theme::mono()).pixelSize(), 11);
}

TEST(Appearance, DarkUnlessAWindowAsksForLight)
{
    // The rest of the test relies on this default, because no widget has an appearance of its own
    // yet.
    ASSERT_TRUE(Appearance::applicationIsDark());
    QWidget window;
    // The parent owns each child, so both go when window leaves the scope.
    auto* panel = new QWidget(&window);
    auto* inner = new QLabel(panel);
    EXPECT_TRUE(Appearance::isDark(inner));
    EXPECT_EQ(Theme::resolve(Theme::text(), inner), Theme::text().dark);

    // Set on the middle widget: the label below it inherits light, while the window above it stays
    // dark.
    Appearance::set(panel, false);
    EXPECT_FALSE(Appearance::isDark(inner));
    EXPECT_TRUE(Appearance::isDark(&window));
    EXPECT_EQ(Theme::resolve(Theme::text(), inner), Theme::text().light);
    // Plain widgets draw with the palette of that appearance.
    EXPECT_EQ(inner->palette().color(QPalette::WindowText), Theme::text().light);
    EXPECT_EQ(inner->palette().color(QPalette::Window), Theme::panel().light);
}

TEST(Appearance, TheSettingsAppearanceReachesTheApplication)
{
    Appearance::installSettingsApplier();
    // Starts from the opposite value, so the dark result below can only come from apply().
    Appearance::setApplicationDark(false);
    apply(AppAppearance::system);
    // The system setting resolves to dark here, which also restores the state that the test before
    // this one asserts at its start.
    EXPECT_TRUE(Appearance::applicationIsDark());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Theme::panel().dark);
    // The applier is global. Without this, a later apply() in the same process would still change
    // the application's appearance.
    setAppearanceApplier(nullptr);
}

TEST(Appearance, NamedAppearancesMatchTheDarkOneOnlyForDarkVariants)
{
    // Matching goes by the known names and not by the word: plain "Dark" is not a dark variant,
    // and unknown or empty names count as light.
    const struct {
        const char* name;
        bool dark;
    } cases[] = {
        {"NSAppearanceNameDarkAqua", true},
        {"NSAppearanceNameVibrantDark", true},
        {"NSAppearanceNameAccessibilityHighContrastDarkAqua", true},
        {"NSAppearanceNameAqua", false},
        {"NSAppearanceNameVibrantLight", false},
        {"NSAppearanceNameSepia", false},
        {"Dark", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Appearance::isDarkName(QString::fromUtf8(c.name)), c.dark) << c.name;
}

} // namespace

} // namespace theme_tests

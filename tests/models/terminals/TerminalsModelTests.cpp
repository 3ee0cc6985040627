// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/terminals/TerminalsModel.h"
#include "services/platform/Preferences.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace terminals_model_tests {

using namespace wexly;
using Dock = TerminalsModel::Dock;

namespace {

const QString root = QStringLiteral("/home/a/p");

// Builds the key under which the model of this project keeps one value: key("dock") gives
// "terminal./home/a/p.dock". The path repeats `root`, so the two literals must stay equal, or the
// tests would store values that the model never reads.
QString key(const char* name)
{
    return QStringLiteral("terminal./home/a/p.") + QLatin1String(name);
}

// Counts how often one signal of the model fires. The connection holds a pointer to this counter
// and is not undone when the counter goes, so a counter must not be copied or moved and has to
// live for as long as the model may still signal.
struct Counter {
    int count = 0;
    template <typename Signal>
    Counter(TerminalsModel& model, Signal signal)
    {
        QObject::connect(&model, signal, [this] { ++count; });
    }
};

} // namespace

TEST(TerminalsModel, FreshProjectStartsAtTheBottomWithDefaultShares)
{
    MemoryPreferences preferences;
    TerminalsModel model(root, preferences);
    EXPECT_EQ(model.dock(), Dock::bottom);
    EXPECT_EQ(model.placement(), Dock::bottom);
    EXPECT_DOUBLE_EQ(model.rightFraction(), 0.4);
    EXPECT_DOUBLE_EQ(model.bottomFraction(), 0.3);
    // Before the first resolve there is no work area to take a share of, so width and height hold
    // fixed starting values.
    EXPECT_EQ(model.width(), 520);
    EXPECT_EQ(model.height(), 260);
    EXPECT_EQ(model.workSize(), Size{});
    EXPECT_FALSE(model.isOpen());
    // Building and reading a model writes nothing; a default reaches the preferences only through
    // an assignment.
    EXPECT_EQ(preferences.writeCount(), 0);
}

TEST(TerminalsModel, StoredValuesReadWithTheirClampsAndFallbacks)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A stored share goes through two rules. Zero, negative and non-finite values and unreadable
    // texts give the default; what remains is clamped to 0.15 through 0.85. So 0.05 becomes 0.15,
    // while -0.3 becomes the default 0.4 and not the lower bound. A text holding a number counts
    // as that number, and "1e999" falls back because it does not fit a double.
    struct Case {
        const char* label;
        std::optional<JSONValue> stored;
        double share;
    } cases[] = {
        {"missing", std::nullopt, 0.4},
        {"zero", JSONValue(0.0), 0.4},
        {"negative", JSONValue(-0.3), 0.4},
        {"below the range", JSONValue(0.05), 0.15},
        {"at the lower bound", JSONValue(0.15), 0.15},
        {"inside", JSONValue(0.5), 0.5},
        {"above the range", JSONValue(0.9), 0.85},
        {"a number in a text", JSONValue("0.6"), 0.6},
        {"a word", JSONValue("wide"), 0.4},
        {"not a number", JSONValue(nan), 0.4},
        {"infinite", JSONValue(inf), 0.4},
        {"minus infinity", JSONValue(-inf), 0.4},
        {"an overflowing text", JSONValue("1e999"), 0.4},
    };
    for (const auto& c : cases) {
        MemoryPreferences preferences;
        if (c.stored) {
            preferences.setObject(key("rightFraction"), *c.stored);
            preferences.setObject(key("bottomFraction"), *c.stored);
        }
        TerminalsModel model(root, preferences);
        EXPECT_DOUBLE_EQ(model.rightFraction(), c.share) << c.label;
        // The bottom share shares the rule but has its own default.
        EXPECT_DOUBLE_EQ(model.bottomFraction(), c.share == 0.4 ? 0.3 : c.share) << c.label;
    }
}

TEST(TerminalsModel, StoredDockIsOneOfTheRawValuesOrTheBottom)
{
    // The stored text has to match a raw value exactly, including its case, so "Left" falls back
    // to the bottom just like an unknown word or a number.
    const struct {
        JSONValue stored;
        Dock dock;
    } cases[] = {
        {JSONValue("left"), Dock::left}, {JSONValue("right"), Dock::right}, {JSONValue("bottom"), Dock::bottom},
        {JSONValue("top"), Dock::bottom}, {JSONValue(""), Dock::bottom},   {JSONValue("Left"), Dock::bottom},
        {JSONValue(1.0), Dock::bottom},
    };
    for (const auto& c : cases) {
        MemoryPreferences preferences;
        preferences.setObject(key("dock"), c.stored);
        TerminalsModel model(root, preferences);
        EXPECT_EQ(model.dock(), c.dock) << qPrintable(c.stored.encodedString());
    }
}

TEST(TerminalsModel, NarrowWorkAreaMovesASideDockToTheBottom)
{
    // A side dock needs a work width of at least 640: 639.5 moves it to the bottom, 640 does not.
    // A width of zero or less leaves the side dock in place, although a width of 1 already moves
    // it.
    const struct {
        Dock dock;
        double workWidth;
        Dock placement;
    } cases[] = {
        {Dock::left, 639, Dock::bottom},  {Dock::left, 640, Dock::left},     {Dock::left, 0, Dock::left},
        {Dock::right, 639.5, Dock::bottom}, {Dock::right, 1200, Dock::right}, {Dock::right, -20, Dock::right},
        {Dock::bottom, 2000, Dock::bottom}, {Dock::left, 1, Dock::bottom},
    };
    for (const auto& c : cases) {
        MemoryPreferences preferences;
        TerminalsModel model(root, preferences);
        model.setDock(c.dock);
        // The side share is set away from its default, so that the fraction checked below tells
        // which of the two shares is in effect: 0.45 at a side, 0.3 at the bottom.
        model.setRightFraction(0.45);
        model.resolve({c.workWidth, 700});
        EXPECT_EQ(model.placement(), c.placement) << toString(c.dock).toStdString() << " " << c.workWidth;
        EXPECT_DOUBLE_EQ(model.fraction(), c.placement == Dock::bottom ? 0.3 : 0.45);
        // Only the placement gives way to a narrow area. The chosen dock is kept, which lets it
        // come back once there is room.
        EXPECT_EQ(model.dock(), c.dock);
    }
}

TEST(TerminalsModel, ResolveTakesTheShareBetweenMinimumAndReserve)
{
    // Each size is the work length times its share, rounded, then capped at the work length less
    // 360, with a floor of 280 for the width and 120 for the height. The floor wins over the cap:
    // a width of 500 gives 200 and a cap of 140, yet the result is 280. An infinite length gives
    // the floor as well.
    const struct {
        Size work;
        double right, bottom;
        double width, height;
    } cases[] = {
        {{1000, 800}, 0.4, 0.3, 400, 240},
        {{500, 300}, 0.4, 0.3, 280, 120},   // shares below the minimums, the cap is the minimum too
        {{2000, 900}, 0.85, 0.85, 1640, 540}, // 1700 and 765 capped at the work less 360
        {{0, 0}, 0.4, 0.3, 280, 120},
        {{-50, -10}, 0.4, 0.3, 280, 120},
        {{1001, 805}, 0.5, 0.3, 501, 242}, // 500.5 and 241.5 round halves away from zero
        {{std::numeric_limits<double>::infinity(), 800}, 0.4, 0.3, 280, 240},
    };
    for (const auto& c : cases) {
        MemoryPreferences preferences;
        TerminalsModel model(root, preferences);
        model.setRightFraction(c.right);
        model.setBottomFraction(c.bottom);
        model.resolve(c.work);
        EXPECT_EQ(model.width(), c.width) << c.work.width;
        EXPECT_EQ(model.height(), c.height) << c.work.height;
        // The work size is kept exactly as passed, even when negative or infinite; the limits
        // apply to the derived sizes alone.
        EXPECT_EQ(model.workSize(), c.work);
    }
}

TEST(TerminalsModel, ResolveSignalsRealChangesOnlyAndIgnoresSmallHeightMoves)
{
    MemoryPreferences preferences;
    TerminalsModel model(root, preferences);
    Counter work(model, &TerminalsModel::workSizeChanged), width(model, &TerminalsModel::widthChanged),
        height(model, &TerminalsModel::heightChanged), placement(model, &TerminalsModel::placementChanged);

    // The share gives 500.5 * 0.3 = 150.15, rounded to 150, and the cap is 500.5 - 360 = 140.5.
    // The cap is not rounded, which is how a height can end in a fraction.
    model.resolve({1000, 500.5}); // height capped at 140.5
    EXPECT_EQ(model.height(), 140.5);
    EXPECT_EQ((std::array{work.count, width.count, height.count}), (std::array{1, 1, 1}));

    // Resolving the same size again must stay silent on all three signals.
    model.resolve({1000, 500.5});
    EXPECT_EQ((std::array{work.count, width.count, height.count}), (std::array{1, 1, 1}));

    // The width stays at 400 because 1000.4 * 0.4 = 400.16 rounds back to it. The work size itself
    // did change, so its signal fires even though neither derived size moves.
    model.resolve({1000.4, 501}); // height would be 141: half a point is not applied
    EXPECT_EQ(model.height(), 140.5);
    EXPECT_EQ(model.width(), 400);
    EXPECT_EQ(height.count, 1);
    EXPECT_EQ(work.count, 2);

    // The height is compared with the one last applied, 140.5, and not with the 141 that was
    // passed over. Small moves therefore add up until they exceed half a point. The width is
    // 1001.3 * 0.4 = 400.52, rounded to 401.
    model.resolve({1001.3, 501.2}); // 141.2 moves by 0.7; the width by one point
    EXPECT_EQ(model.height(), 141.2);
    EXPECT_EQ(model.width(), 401);
    EXPECT_EQ((std::array{work.count, width.count, height.count}), (std::array{3, 2, 2}));
    EXPECT_EQ(placement.count, 0); // the bottom dock stays whatever the width
}

TEST(TerminalsModel, PlacementSignalFollowsTheEffectiveSideOnly)
{
    MemoryPreferences preferences;
    TerminalsModel model(root, preferences);
    Counter placement(model, &TerminalsModel::placementChanged), dock(model, &TerminalsModel::dockChanged);

    // 600 is below the 640 a side dock needs, but the dock starts at the bottom, so the placement
    // has nothing to change.
    model.resolve({600, 700});
    model.setDock(Dock::left); // narrow: still at the bottom
    EXPECT_EQ(placement.count, 0);
    EXPECT_EQ(dock.count, 1);
    // Widening past the limit is enough to bring the left dock into effect; no second setDock is
    // needed.
    model.resolve({700, 700});
    EXPECT_EQ(placement.count, 1);
    EXPECT_EQ(model.placement(), Dock::left);
    model.setDock(Dock::right);
    EXPECT_EQ(placement.count, 2);
    // Going back below 640 moves the right dock to the bottom, a change of the effective side
    // without any change of the dock.
    model.resolve({630, 700});
    EXPECT_EQ(placement.count, 3);
    model.setDock(Dock::left); // both sides fall back to the bottom here
    EXPECT_EQ(placement.count, 3);
}

TEST(TerminalsModel, EveryAssignmentIsWrittenAndOnlyChangesSignal)
{
    MemoryPreferences preferences;
    TerminalsModel model(root, preferences);
    Counter dock(model, &TerminalsModel::dockChanged), right(model, &TerminalsModel::rightFractionChanged);

    // The bottom is already the current dock. The assignment is still written, which turns a
    // default into a stored value, but no signal follows.
    model.setDock(Dock::bottom);
    EXPECT_EQ(preferences.stringValue(key("dock")), QStringLiteral("bottom"));
    EXPECT_EQ(dock.count, 0);
    model.setDock(Dock::right);
    EXPECT_EQ(preferences.stringValue(key("dock")), QStringLiteral("right"));
    EXPECT_EQ(dock.count, 1);

    // The dock assignments above have already written, so the share is measured against this
    // count. 0.4 equals the current share: one more write, no signal.
    const int writes = preferences.writeCount();
    model.setRightFraction(0.4);
    EXPECT_EQ(preferences.writeCount(), writes + 1);
    EXPECT_EQ(preferences.object(key("rightFraction")), JSONValue(0.4));
    EXPECT_EQ(right.count, 0);

    // Read back by a model of the same project, not by another one.
    model.setRightFraction(0.6);
    // New models on the same preferences stand for a later start. The project path is part of the
    // key, so /home/a/q finds no stored dock and starts at the bottom.
    EXPECT_EQ(TerminalsModel(root, preferences).dock(), Dock::right);
    EXPECT_DOUBLE_EQ(TerminalsModel(root, preferences).rightFraction(), 0.6);
    EXPECT_EQ(TerminalsModel(QStringLiteral("/home/a/q"), preferences).dock(), Dock::bottom);
}

TEST(TerminalsModel, SetFractionClampsStoresForThePlacementAndResolvesAgain)
{
    // The placement and not the dock decides which share is set: a left dock at width 600 sits at
    // the bottom and stores the bottom share. A set value is clamped, so -3 becomes 0.15, whereas
    // a negative value read from the preferences falls back to the default.
    const struct {
        Dock dock;
        double workWidth;
        double share;
        const char* storedKey;
        double stored;
    } cases[] = {
        {Dock::bottom, 1400, 0.95, "bottomFraction", 0.85},
        {Dock::bottom, 1400, 0.1, "bottomFraction", 0.15},
        {Dock::bottom, 1400, 0.15, "bottomFraction", 0.15},
        {Dock::right, 1400, 0.5, "rightFraction", 0.5},
        {Dock::left, 1400, -3, "rightFraction", 0.15},
        {Dock::left, 600, 0.5, "bottomFraction", 0.5}, // narrow: the bottom share
    };
    for (const auto& c : cases) {
        MemoryPreferences preferences;
        TerminalsModel model(root, preferences);
        model.setDock(c.dock);
        // This has to come before setFraction, which needs the placement to pick its share and the
        // work size to compute the new panel size.
        model.resolve({c.workWidth, 1000});
        model.setFraction(c.share);
        EXPECT_EQ(preferences.object(QString(key(c.storedKey))), JSONValue(c.stored)) << c.share;
        EXPECT_DOUBLE_EQ(model.fraction(), c.stored);
        const bool bottom = QLatin1String(c.storedKey) == QLatin1String("bottomFraction");
        // There is no further call to resolve, so the size below shows that setFraction recomputed
        // it from the last work size. At the bottom, 0.85 gives 850, capped at 1000 - 360 = 640;
        // at a side, 0.15 gives 210, raised to 280.
        if (bottom)
            EXPECT_EQ(model.height(), std::min(std::max(std::round(1000 * c.stored), 120.0), 640.0));
        else
            EXPECT_EQ(model.width(), std::min(std::max(std::round(1400 * c.stored), 280.0), 1040.0));
    }

    MemoryPreferences preferences;
    TerminalsModel model(root, preferences);
    // NaN is turned away before anything happens: nothing is written and the share stays as it
    // was.
    model.setFraction(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(preferences.writeCount(), 0);
    EXPECT_DOUBLE_EQ(model.bottomFraction(), 0.3);
}

TEST(TerminalsModel, SnappedTakesANearbyThirdOrHalf)
{
    // The share is clamped first and then moves to 1/3, 1/2 or 2/3 if that lies close enough in
    // points, which is the difference in share times the total. With a total of 400, 0.52 is 8
    // points from the half and snaps, while 0.53 is 12 points away and stays. A total of zero or
    // less has no usable distance, so only the clamp applies.
    const struct {
        double share, total, result;
    } cases[] = {
        {0.34, 900, 1.0 / 3}, // about 6 points away
        {0.36, 900, 0.36},    // about 24 points away
        {0.9, 0, 0.85},
        {0.05, -10, 0.15},
        {0.52, 400, 0.5},     // 8 points
        {0.53, 400, 0.53},    // 12 points
        {0.66, 1000, 2.0 / 3},
        {0.85, 20000, 0.85},
        {0.5, 1e9, 0.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TerminalsModel::snapped(c.share, c.total), c.result) << c.share << " over " << c.total;
}

TEST(TerminalsModel, DocksCarryTheirMenuLabelsAndSymbols)
{
    // The raw names are also the texts stored under the dock key. Renaming one would make docks
    // that are already stored read as the bottom.
    struct Case {
        Dock dock;
        const char* raw;
        QString label;
        const char* symbol;
    } cases[] = {
        {Dock::left, "left", QStringLiteral("左に置く"), "rectangle.lefthalf.inset.filled"},
        {Dock::bottom, "bottom", QStringLiteral("下に置く"), "rectangle.bottomhalf.inset.filled"},
        {Dock::right, "right", QStringLiteral("右に置く"), "rectangle.righthalf.inset.filled"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toString(c.dock), QLatin1String(c.raw));
        EXPECT_EQ(label(c.dock), c.label);
        EXPECT_EQ(symbol(c.dock), QLatin1String(c.symbol));
    }
}

} // namespace terminals_model_tests

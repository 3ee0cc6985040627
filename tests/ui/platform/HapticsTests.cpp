// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/Preferences.h"
#include "ui/platform/Haptics.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace haptics_tests {

using namespace wexly;

namespace {

class HapticsTest : public ::testing::Test {
protected:
    HapticsTest() { Preferences::setStandard(&preferences); }
    ~HapticsTest() override { Preferences::setStandard(nullptr); }
    MemoryPreferences preferences;
};

TEST_F(HapticsTest, OnUnlessABooleanSaysOff)
{
    const QString key = QStringLiteral("haptics.enabled");
    EXPECT_TRUE(Haptics::isEnabled());
    const struct {
        JSONValue stored;
        bool enabled;
    } cases[] = {
        {JSONValue(false), false},
        {JSONValue(true), true},
        {JSONValue(0.0), true},
        {JSONValue(QStringLiteral("NO")), true},
        {JSONValue(), true},
    };
    for (const auto& c : cases) {
        preferences.setObject(key, c.stored);
        EXPECT_EQ(Haptics::isEnabled(), c.enabled);
        Haptics::snap(); // gives no feedback here, whatever the switch
    }
    Haptics::setEnabled(false);
    EXPECT_EQ(preferences.storedBool(key), false);
    Haptics::setEnabled(true);
    EXPECT_EQ(preferences.storedBool(key), true);
}

} // namespace

} // namespace haptics_tests

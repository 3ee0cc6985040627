// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/account/CrashReporting.h"
#include "services/platform/AppInfo.h"
#include "services/platform/AppUpdater.h"
#include "services/platform/FakeClock.h"
#include "services/platform/Preferences.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace app_updater_tests {

using namespace wexly;

namespace {

// Checks the updater's preference-backed switches, its status texts and last-check time, the
// stored crash reporting choice and the app's version strings. The updater tests share a fixture
// that installs an in-memory preference store, a fake clock and a backend that writes each call
// into a list. The updater is one object shared by the whole process, so the fixture undoes its
// state afterwards. The crash reporting test installs and removes a store of its own.
class RecordingBackend final : public AppUpdater::Backend {
public:
    // Not owned: the updater takes the backend, so the test reads the calls through the fixture's
    // list instead.
    QList<QPair<QString, bool>>* calls;
    explicit RecordingBackend(QList<QPair<QString, bool>>* c) : calls(c) {}
    void setAutomaticallyChecks(bool on) override { calls->append({QStringLiteral("checks"), on}); }
    void setAutomaticallyDownloads(bool on) override { calls->append({QStringLiteral("downloads"), on}); }
};

class AppUpdaterTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so clock has to stay above scope, which
    // takes it.
    AppUpdaterTest() : scope(clock)
    {
        Preferences::setStandard(&preferences);
        updater.setBackend(std::make_unique<RecordingBackend>(&calls));
    }
    ~AppUpdaterTest() override
    {
        // The backend points at calls, which dies with the fixture, so the updater has to drop it
        // before the members go.
        updater.setBackend(nullptr);
        updater.setPending(std::nullopt);
        updater.setCheckState(AppUpdater::CheckState::idle);
        Preferences::setStandard(nullptr);
    }
    MemoryPreferences preferences;
    FakeClock clock;
    SharedClockScope scope;
    QList<QPair<QString, bool>> calls;
    AppUpdater& updater = AppUpdater::shared();
};

TEST_F(AppUpdaterTest, SwitchesLiveInThePreferencesAndReadWrongTypesAsDefaults)
{
    const QString checks = QStringLiteral("update.automaticallyChecks");
    const QString downloads = QStringLiteral("update.automaticallyDownloads");
    EXPECT_TRUE(updater.automaticallyChecks());
    EXPECT_FALSE(updater.automaticallyDownloads());
    // The two defaults differ, so coercion of any kind shows: 0.0 read as false would break the
    // checks switch, and "yes" read as true would break the downloads switch.
    for (const JSONValue& wrong : {JSONValue(QStringLiteral("NO")), JSONValue(0.0), JSONValue(QStringLiteral("yes")),
                                   JSONValue(JSONArray{})}) {
        preferences.setObject(checks, wrong);
        preferences.setObject(downloads, wrong);
        EXPECT_TRUE(updater.automaticallyChecks());
        EXPECT_FALSE(updater.automaticallyDownloads());
    }
    preferences.removeObject(checks);
    preferences.removeObject(downloads);

    int checksChanged = 0;
    const auto connection =
        QObject::connect(&updater, &AppUpdater::automaticallyChecksChanged, [&checksChanged] { ++checksChanged; });
    updater.setAutomaticallyChecks(false);
    // The same value again changes nothing in the store, so the signal count stays at 1.
    updater.setAutomaticallyChecks(false);
    updater.setAutomaticallyDownloads(true);
    EXPECT_EQ(preferences.storedBool(checks), false);
    EXPECT_EQ(preferences.storedBool(downloads), true);
    EXPECT_EQ(checksChanged, 1);
    // The lambda holds a reference to a local, and the updater outlives this test.
    QObject::disconnect(connection);
    // Every assignment reaches the backend, which keeps its own setting in line.
    EXPECT_EQ(calls, (QList<QPair<QString, bool>>{
                         {QStringLiteral("checks"), false}, {QStringLiteral("checks"), false}, {QStringLiteral("downloads"), true}}));
}

TEST_F(AppUpdaterTest, StatusTextsAndTheLastCheck)
{
    using S = AppUpdater::CheckState;
    EXPECT_EQ(updater.statusText(), std::nullopt);
    const struct {
        S state;
        const char* text; // null: no status
        bool endsACheck;
    } cases[] = {
        {S::idle, nullptr, false},
        {S::checking, "更新を確認中…", false},
        {S::available, "2.0 に更新できます", true},
        {S::downloading, "2.0 をダウンロード中…", false},
        {S::downloaded, "2.0 のインストールを準備中…", false},
        {S::upToDate, "利用できる更新はありません", true},
        {S::failed, "更新を確認できませんでした。時間をおいて再度お試しください", true},
    };
    for (const auto& c : cases) {
        // A minute passes before each row, so a new stamp differs from the old one. The available
        // row stamps at 180 s after the start; the downloading row, at 240 s, must still read 180
        // s.
        const std::optional<Date> before = updater.lastCheckedAt();
        clock.advance(60'000);
        updater.setCheckState(c.state, QStringLiteral("2.0"));
        EXPECT_EQ(updater.statusText(), c.text ? std::optional(QString::fromUtf8(c.text)) : std::nullopt);
        if (c.endsACheck)
            EXPECT_EQ(updater.lastCheckedAt(), clock.now());
        else
            EXPECT_EQ(updater.lastCheckedAt(), before);
    }
    // A ready update speaks over whatever the check says.
    updater.setPending(AppUpdater::Pending::ready(QStringLiteral("2.1")));
    // The loop left the state at failed, yet its text gives way. The version is the pending 2.1,
    // not the 2.0 given to setCheckState.
    EXPECT_EQ(updater.statusText(), QStringLiteral("2.1 をインストールできます。再起動すると更新されます"));
}

TEST(CrashReportingTest, TheStoredChoiceAndItsLabels)
{
    MemoryPreferences preferences;
    Preferences::setStandard(&preferences);
    const QString key = QStringLiteral("crash.reporting");
    EXPECT_EQ(CrashReportingChoice::current(), CrashReporting::ask);
    // Only the exact lower-case words count. "Never", unknown words and values of other types fall
    // back to ask, so 2.0 is not taken as an index into the choices.
    const struct {
        JSONValue stored;
        CrashReporting read;
    } cases[] = {
        {JSONValue(QStringLiteral("always")), CrashReporting::always},
        {JSONValue(QStringLiteral("never")), CrashReporting::never},
        {JSONValue(QStringLiteral("Never")), CrashReporting::ask},
        {JSONValue(QStringLiteral("sometimes")), CrashReporting::ask},
        {JSONValue(true), CrashReporting::ask},
        {JSONValue(2.0), CrashReporting::ask},
        {JSONValue(JSONObject{}), CrashReporting::ask},
    };
    for (const auto& c : cases) {
        preferences.setObject(key, c.stored);
        EXPECT_EQ(CrashReportingChoice::current(), c.read);
    }
    // The key still holds the last row's object, which the word must replace.
    CrashReportingChoice::setCurrent(CrashReporting::never);
    EXPECT_EQ(preferences.stringValue(key), QStringLiteral("never"));
    QStringList labels;
    for (CrashReporting c : allCrashReportings())
        labels << label(c);
    EXPECT_EQ(labels, (QStringList{QStringLiteral("毎回聞く"), QStringLiteral("聞かずに送る"), QStringLiteral("送らない")}));
    Preferences::setStandard(nullptr);
}

TEST(AppInfoTest, NameVersionAndBuild)
{
    EXPECT_EQ(AppInfo::displayName(), QStringLiteral("Wexly"));
    // The project's version, and a whole number of commits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(AppInfo::version()).hasMatch())
        << AppInfo::version().toStdString();
    // toInt clears ok for empty text and for text such as "41.1".
    bool ok = false;
    AppInfo::build().toInt(&ok);
    EXPECT_TRUE(ok) << AppInfo::build().toStdString();
}

} // namespace

} // namespace app_updater_tests

// SPDX-License-Identifier: GPL-3.0-or-later
// The settings model over a preferences file of 5,000 keys: reading it at start beside
// simdjson's raw parse of the same bytes, and one assignment with its write beside a
// QSaveFile of the same bytes.
#include "models/settings/AppSettings.h"
#include "models/settings/LegacyDefaults.h"
#include "services/platform/FakeClock.h"
#include "services/platform/FilePreferences.h"
#include "services/platform/Keychain.h"
#include "support/SimdjsonBaseline.h"

#include <benchmark/benchmark.h>

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace preferences_bench {

using namespace wexly;

namespace {

const QString domain = QStringLiteral("io.wexly.Wexly");

// A long-used preferences file: the settings, then per-project keys (panel layouts, visit
// dates, ports, older terminal switches) until there are `keyCount` keys. No
// "mcp.externalAllowed", so reading scans every key for the older switches.
QByteArray preferencesFile(int keyCount)
{
    JSONObject values{{"provider", "anthropic"}, {"model", "claude-opus-5"}, {"humanName", "山田 花子"},
                      {"ai.permissionMode", "acceptEdits"}, {"editor.fontSize", 13.5}, {"editor.tabWidth", 2},
                      {"editor.wrap", "on"}, {"editor.minimap", true}, {"glassStyle", "solid"},
                      {"AppleLanguages", JSONValue(JSONArray{"ja"})}, {"scm.listStyle", "stagedSections"}};
    QList<JSONObject::Member> members(values.begin(), values.end());
    for (int i = 0; members.size() < keyCount; ++i) {
        const QString project = QStringLiteral("/home/hanako/work/プロジェクト-%1").arg(i);
        switch (i % 4) {
        case 0:
            members.append({"shell." + project + ".board",
                            JSONValue(JSONObject{{"left", 280}, {"right", 360}, {"terminal", false}, {"dock", "bottom"}})});
            break;
        case 1:
            members.append({"catchup.visit." + project + ".7F9C2BA4-E88F-11D4-8B52-0002A5D5C51B", 760000000.0 + i});
            break;
        case 2:
            members.append({"mcp.port." + project, 47000 + i});
            break;
        default:
            members.append({"mcp.external." + project, false});
        }
    }
    return *JSONValue(JSONObject::fromMembers(members)).encoded(true);
}

struct Fixture {
    QTemporaryDir folder;
    QByteArray bytes; // the file as the store writes it
    MemorySecretStore secrets;

    Fixture()
    {
        Keychain::setStore(&secrets);
        LegacyDefaults::done = true;
        QFile file(folder.filePath(domain + ".json"));
        if (file.open(QIODevice::WriteOnly))
            file.write(preferencesFile(5000));
        file.close();
        {
            FakeClock clock;
            FilePreferences preferences(folder.path(), domain, &clock);
            preferences.removeObject("mcp.externalAllowed");
        }
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void BM_Preferences5000_SimdjsonDOMParse(benchmark::State& state)
{
    bench::runSimdjsonDOMParse(state, fixture().bytes);
}
BENCHMARK(BM_Preferences5000_SimdjsonDOMParse)->Unit(benchmark::kMicrosecond);

void BM_Preferences5000_IntoAppSettings(benchmark::State& state)
{
    Fixture& f = fixture();
    FakeClock clock;
    for (auto _ : state) {
        FilePreferences preferences(f.folder.path(), domain, &clock);
        AppSettings settings(preferences);
        benchmark::DoNotOptimize(settings.editorTabWidth());
    }
    bench::setBytes(state, f.bytes);
}
BENCHMARK(BM_Preferences5000_IntoAppSettings)->Unit(benchmark::kMicrosecond);

void BM_Preferences5000_QSaveFileOfTheSameBytes(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString path = f.folder.filePath("plain.json");
    for (auto _ : state) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(f.bytes) != f.bytes.size() || !file.commit())
            state.SkipWithError("QSaveFile failed");
    }
    bench::setBytes(state, f.bytes);
}
BENCHMARK(BM_Preferences5000_QSaveFileOfTheSameBytes)->Unit(benchmark::kMicrosecond);

void BM_Preferences5000_AssignmentAndWrite(benchmark::State& state)
{
    Fixture& f = fixture();
    FakeClock clock;
    FilePreferences preferences(f.folder.path(), domain, &clock);
    AppSettings settings(preferences);
    int width = 2;
    for (auto _ : state) {
        width = width == 2 ? 8 : 2;
        settings.setEditorTabWidth(width);
        preferences.flush();
    }
    if (preferences.diskWriteCount() != int(state.iterations()))
        state.SkipWithError("not every assignment was written");
    bench::setBytes(state, f.bytes);
}
BENCHMARK(BM_Preferences5000_AssignmentAndWrite)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace preferences_bench

// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window's first frame beside a plain window holding as many widgets, and one
// search keystroke beside Qt's normalisation of the catalogue's texts alone, in the same run.
#include "models/settings/AppSettings.h"
#include "models/settings/SettingsCatalog.h"
#include "services/platform/BlockingWork.h"
#include "services/platform/Keychain.h"
#include "services/platform/Preferences.h"
#include "ui/settings/SettingsWindow.h"

#include <benchmark/benchmark.h>

#include <QtCore/QThreadPool>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace settings_window_bench {

using namespace wexly;

namespace {

struct Scope {
    Scope() : previous(Keychain::setStore(&secrets))
    {
        Preferences::setStandard(&preferences);
        preferences.setString(SettingsWindow::pageKey, QStringLiteral("general"));
    }
    ~Scope()
    {
        BlockingWork::pool().waitForDone();
        QCoreApplication::processEvents();
        Preferences::setStandard(nullptr);
        Keychain::setStore(previous);
    }
    MemoryPreferences preferences;
    MemorySecretStore secrets;
    SecretStore* previous;
};

// Shown, laid out and drawn once, as the first frame is.
void firstFrame(QWidget& window)
{
    window.resize(900, 620);
    window.show();
    QCoreApplication::processEvents();
    QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
    window.render(&frame);
    benchmark::DoNotOptimize(frame.constBits());
}

int settingsWidgetCount()
{
    Scope scope;
    AppSettings settings(scope.preferences);
    SettingsWindow window(settings);
    return int(window.findChildren<QWidget*>().size());
}

void BM_SettingsWindowFirstFrame(benchmark::State& state)
{
    Scope scope;
    AppSettings settings(scope.preferences);
    for (auto _ : state) {
        SettingsWindow window(settings);
        firstFrame(window);
    }
    state.counters["widgets"] = settingsWidgetCount();
}
BENCHMARK(BM_SettingsWindowFirstFrame)->Unit(benchmark::kMillisecond);

// The anchor: a plain window of the same size with as many labelled widgets, in columns short
// enough to fit it (one column of them would grow the window to three times the settings
// window's height and paint that much more).
void BM_PlainWindowFirstFrame(benchmark::State& state)
{
    const int count = settingsWidgetCount();
    constexpr int columns = 5;
    int height = 0;
    for (auto _ : state) {
        QWidget window;
        auto* grid = new QGridLayout(&window);
        for (int i = 1; i < count; ++i)
            grid->addWidget(new QLabel(QStringLiteral("設定 %1").arg(i)), (i - 1) / columns, (i - 1) % columns);
        firstFrame(window);
        height = window.height();
    }
    state.counters["widgets"] = count;
    state.counters["height"] = height;
}
BENCHMARK(BM_PlainWindowFirstFrame)->Unit(benchmark::kMillisecond);

void BM_SettingsSearchKeystroke(benchmark::State& state)
{
    const QStringList queries{QStringLiteral("f"), QStringLiteral("fo"), QStringLiteral("fon"), QStringLiteral("font"),
                              QStringLiteral("git push"), QStringLiteral("ｴﾃﾞｨﾀ")};
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(SettingsCatalog::search(queries[i++ % queries.size()], false));
}
BENCHMARK(BM_SettingsSearchKeystroke)->Unit(benchmark::kMicrosecond);

// The anchor: Qt's compatibility decomposition of every text a search folds, nothing else.
void BM_NormalizeCatalogueTexts(benchmark::State& state)
{
    for (auto _ : state) {
        qsizetype total = 0;
        for (const SettingsEntry& entry : SettingsCatalog::entries()) {
            total += entry.key.normalized(QString::NormalizationForm_KD).size();
            total += entry.title().normalized(QString::NormalizationForm_KD).size();
            total += title(entry.page).normalized(QString::NormalizationForm_KD).size();
            for (const QString& synonym : entry.synonyms)
                total += synonym.normalized(QString::NormalizationForm_KD).size();
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_NormalizeCatalogueTexts)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace settings_window_bench

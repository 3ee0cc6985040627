// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the project window's update band in both appearances, against golden files: an
// update found and one ready to install.
#include "services/localization/UIText.h"
#include "services/platform/AppUpdater.h"
#include "ui/PictureGoldens.h"
#include "ui/UiTestSupport.h"
#include "ui/design/Appearance.h"
#include "ui/project/UpdateBand.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QUrl>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace update_band_pictures_tests {

using namespace wexly;

TEST(UpdateBandPictures, FoundAndReadyInBothAppearances)
{
    UIText::setLanguage(QStringLiteral("ja"));
    using P = AppUpdater::Pending;
    const QList<std::pair<const char*, P>> states{{"available", P::available(QStringLiteral("0.3.0"))},
                                                  {"ready", P::ready(QStringLiteral("0.3.0"))}};
    for (const bool dark : {false, true}) {
        for (const auto& [name, pending] : states) {
            test::ClockScope time;
            UpdateBand band(pending, QUrl(QStringLiteral("https://example.test/release-notes/")));
            Appearance::set(&band, dark);
            band.resize(560, band.sizeHint().height());
            band.show();
            QCoreApplication::processEvents();
            test::comparePictureGolden(test::grabImage(&band), "update",
                                       QStringLiteral("band-%1-%2").arg(QString::fromLatin1(name),
                                                                        QString::fromLatin1(dark ? "dark" : "light")),
                                       0.004);
        }
    }
}

} // namespace update_band_pictures_tests

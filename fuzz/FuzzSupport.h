// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// For fuzz targets that measure text: include from the target's one source file.

#include "domain/content/TextMeasurer.h"

#include <QtCore/QByteArray>
#include <QtGui/QGuiApplication>

#include <memory>

namespace wexly::fuzz {

// An offscreen application for the font database, and fixed text metrics: the fuzzer looks
// for faults in our code, not in font rendering, and fixed numbers keep each input cheap.
inline void startOffscreenWithFixedMetrics(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    setTextMeasurer(std::make_shared<FixedTextMeasurer>());
}

} // namespace wexly::fuzz

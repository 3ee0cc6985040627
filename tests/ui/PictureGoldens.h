// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pictures of views compared with golden PNGs kept under tests/fixtures/<folder>/.

#include "support/BuildPaths.h"
#include "support/Goldens.h"
#include "ui/UiTestSupport.h"

#include <QtCore/QDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace wexly::test {

// The share of pixels that differ by more than antialiasing does; 1 for pictures of other sizes.
inline double differingShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 1;
    qint64 count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += distance(pixel(a, x, y), pixel(b, x, y)) > 24 ? 1 : 0;
    return double(count) / double(a.width() * a.height());
}

// At most `allowed` of the picture's pixels differ from fixtures/<folder>/<name>.png; the file is
// written instead while goldens are being updated.
inline void comparePictureGolden(const QImage& image, const char* folder, const QString& name, double allowed)
{
    const QString directory = build::testData("/fixtures/") + QString::fromUtf8(folder);
    QDir().mkpath(directory);
    const QString path = directory + u'/' + name + QStringLiteral(".png");
    if (updatingGoldens()) {
        ASSERT_TRUE(image.save(path));
        return;
    }
    const QImage golden = QImage(path).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(golden.isNull()) << path.toStdString();
    EXPECT_LE(differingShare(image.convertToFormat(QImage::Format_ARGB32), golden), allowed) << path.toStdString();
}

} // namespace wexly::test

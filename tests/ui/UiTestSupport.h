// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers of the view tests: a host of a known colour to grab widgets on, pixel comparison
// and a fake clock in force for one test.

#include "services/platform/FakeClock.h"

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <cstdlib>
#include <ostream>

namespace wexly::test {

// A plain window filled with one colour, whatever its palette; views under test are placed on it.
class Host : public QWidget {
public:
    explicit Host(const QColor& background, QSize size = {240, 120}) : m_background(background) { resize(size); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_background);
    }

private:
    QColor m_background;
};

inline QImage grabImage(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// `top` laid over an opaque `bottom`.
inline QColor over(const QColor& top, const QColor& bottom)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

inline int distance(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// The pixel at (x, y), opaque.
inline QColor pixel(const QImage& image, int x, int y) { return QColor::fromRgb(image.pixel(x, y)); }

// A fake clock made the shared one for the life of the fixture.
class ClockScope {
public:
    ClockScope() : m_scope(clock) {}
    FakeClock clock;

private:
    SharedClockScope m_scope;
};

} // namespace wexly::test

QT_BEGIN_NAMESPACE
inline void PrintTo(const QColor& color, std::ostream* out)
{
    *out << color.name(QColor::HexArgb).toStdString();
}
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

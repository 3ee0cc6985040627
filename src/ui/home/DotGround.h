// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The faint grid of dots behind the welcome screen: a 24-point pitch from 12 points in. It
// takes no pointer input.

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtWidgets/QWidget>

namespace wexly {

class DotGround final : public QWidget {
    Q_OBJECT
public:
    explicit DotGround(QWidget* parent = nullptr);

    // The centres of the dots on a canvas of `size`, row by row.
    static QList<QPointF> dots(QSizeF size);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/content/ThemeColor.h"

#include <QtWidgets/QWidget>

namespace wexly {

// The icon of a file in a `size` × `size` square: the icon-set image stretched to the square,
// or the fallback system symbol at 78 % of the size in `tint`.
class FileIconView : public QWidget {
    Q_OBJECT
public:
    explicit FileIconView(const QString& name = {}, double size = 16, QWidget* parent = nullptr);

    void setName(const QString& name);
    const QString& name() const { return m_name; }
    void setIconSize(double size);
    double iconSize() const { return m_size; }
    // The fallback symbol's colour (Theme::text2 by default); icon-set images keep their own.
    void setTint(const ThemeColor& tint);
    const ThemeColor& tint() const { return m_tint; }

    QSize sizeHint() const override;

    // Paints the icon of `name` centred in `box`.
    static void paint(QPainter& painter, const QRectF& box, const QString& name, double size, const QColor& tint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    double m_size;
    ThemeColor m_tint;
};

} // namespace wexly

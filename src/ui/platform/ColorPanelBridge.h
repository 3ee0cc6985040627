// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one colour panel of the application: a non-modal colour dialog without opacity or
// buttons that reports each colour the person picks, as "#RRGGBB", to the receiver of the
// latest open(). It never closes itself and keeps no history.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QColor>

#include <functional>

class QColorDialog;

namespace wexly {

class ColorPanelBridge final : public QObject {
    Q_OBJECT
public:
    static ColorPanelBridge& shared();

    // "#RRGGBB" of a colour's sRGB red, green and blue, each rounded to 0…255; alpha dropped.
    static QString hex(const QColor& color);

    // Shows the panel at `initial` and makes `pick` the receiver of the colours picked from now
    // on; the previous receiver gets nothing more. Receivers that hold a model hold it weakly.
    void open(const QColor& initial, std::function<void(const QString&)> pick);
    // The panel, once opened.
    QColorDialog* panel() const;

private:
    ColorPanelBridge();
    void changed(const QColor& color);

    QPointer<QColorDialog> m_panel;
    std::function<void(const QString&)> m_pick;
};

} // namespace wexly

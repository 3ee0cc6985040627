// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// An invisible marker laid over a region of a layout and handed to a caller, who keeps it
// (weakly) and later asks where the region sits in its window, to map window points such as
// drops and hovers onto it. The marker never takes the pointer.

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace wexly {

class WindowAnchor : public QObject {
    Q_OBJECT
public:
    // The marker widget: transparent to the pointer, covering its region.
    class Marker : public QWidget {
    public:
        explicit Marker(QWidget* parent = nullptr);
    };

    // Places a marker over `region` and calls `registerMarker` with it now and whenever the
    // region's layout changes (shown, moved or resized).
    WindowAnchor(QWidget* region, std::function<void(QWidget*)> registerMarker);

    Marker* marker() const { return m_marker; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<Marker> m_marker;
    std::function<void(QWidget*)> m_register;
};

// The widget's rectangle in its window's coordinates (top-left origin); none when it is in no
// window or it, or a widget it lies in, is hidden.
std::optional<QRectF> rectInWindow(const QWidget* widget);

} // namespace wexly

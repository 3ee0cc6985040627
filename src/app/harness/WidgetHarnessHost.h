// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The harness host over the application's widgets: top-level windows in the order they were
// first seen (registered, polished or shown), the primary screen, and the menu bar of the
// active window.

#include "app/harness/HarnessHost.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

class QMenuBar;
class QWidget;

namespace wexly {

class WidgetHarnessHost final : public QObject, public HarnessHost {
    Q_OBJECT
public:
    explicit WidgetHarnessHost(QObject* parent = nullptr);
    ~WidgetHarnessHost() override;

    // Windows made before the host, or that should count from their creation on.
    void track(QWidget* window);

    QList<HarnessWindow> windows() const override;
    void closeWindow(quintptr id) override;
    void setWindowFrame(quintptr id, const QRect& frame) override;
    void toggleFullScreen(quintptr id) override;
    void setContentSize(quintptr id, const QSize& size) override;
    std::optional<QRect> mainScreen() const override;
    QList<HarnessMenu> mainMenu() const override;
    QString displayName() const override;

    // The menus of a menu bar as the harness reads them.
    static QList<HarnessMenu> menuTable(const QMenuBar& bar);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* find(quintptr id) const;
    void sweep() const;

    mutable QList<QPointer<QWidget>> m_windows;
};

} // namespace wexly

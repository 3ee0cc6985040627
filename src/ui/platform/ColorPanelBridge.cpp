// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/ColorPanelBridge.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QColorDialog>

#include <cmath>

namespace wexly {

ColorPanelBridge& ColorPanelBridge::shared()
{
    // Parented to the application, so it goes before the widgets' library does.
    static QPointer<ColorPanelBridge> bridge;
    if (!bridge) {
        bridge = new ColorPanelBridge;
        bridge->setParent(QCoreApplication::instance());
    }
    return *bridge;
}

ColorPanelBridge::ColorPanelBridge() = default;

QString ColorPanelBridge::hex(const QColor& color)
{
    const QColor rgb = color.toRgb();
    const auto channel = [](float value) { return int(std::lround(std::clamp(double(value), 0.0, 1.0) * 255)); };
    return QStringLiteral("#%1%2%3")
        .arg(channel(rgb.redF()), 2, 16, QLatin1Char('0'))
        .arg(channel(rgb.greenF()), 2, 16, QLatin1Char('0'))
        .arg(channel(rgb.blueF()), 2, 16, QLatin1Char('0'))
        .toUpper();
}

void ColorPanelBridge::open(const QColor& initial, std::function<void(const QString&)> pick)
{
    m_pick = std::move(pick);
    if (!m_panel) {
        m_panel = new QColorDialog;
        m_panel->setAttribute(Qt::WA_DeleteOnClose, false);
        m_panel->setOption(QColorDialog::ShowAlphaChannel, false);
        m_panel->setOption(QColorDialog::NoButtons, true);
        m_panel->setModal(false);
        m_panel->setObjectName(QStringLiteral("colorPanel"));
        connect(m_panel, &QColorDialog::currentColorChanged, this, &ColorPanelBridge::changed);
        connect(this, &QObject::destroyed, m_panel, &QObject::deleteLater);
    }
    {
        // Qt reports a colour set by the program as picked; this one is not.
        const QSignalBlocker quiet(m_panel);
        m_panel->setCurrentColor(initial.isValid() ? initial : QColor(Qt::white));
    }
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
}

QColorDialog* ColorPanelBridge::panel() const { return m_panel; }

void ColorPanelBridge::changed(const QColor& color)
{
    if (!color.isValid() || !m_pick)
        return;
    // The receiver may open the panel for another; keep this one alive through the call.
    const auto pick = m_pick;
    pick(hex(color));
}

} // namespace wexly

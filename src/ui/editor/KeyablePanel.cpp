// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/KeyablePanel.h"

namespace wexly {

// Makes the panel a frameless, translucent popup window and turns a hide event into `closed`, sent
// after the base class has handled it.
KeyablePanel::KeyablePanel(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void KeyablePanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit closed();
}

} // namespace wexly

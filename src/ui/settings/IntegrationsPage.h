// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The integrations page: how the agent command-line tools reach the open board.

#include <QtWidgets/QWidget>

class QCheckBox;

namespace wexly {

class AppSettings;

class IntegrationsPage : public QWidget {
    Q_OBJECT
public:
    explicit IntegrationsPage(AppSettings& settings, QWidget* parent = nullptr);

    QCheckBox* connectsSwitch() const { return m_connects; }
    QCheckBox* externalSwitch() const { return m_external; }

private:
    QCheckBox* m_connects;
    QCheckBox* m_external;
};

} // namespace wexly

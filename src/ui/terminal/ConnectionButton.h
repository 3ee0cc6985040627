// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>

#include <functional>

namespace wexly {

class ConnectionPopover;
class MCPActivity;
class ProjectModel;

// The terminal bar's chip: how many agent clients the board's server knows; it opens the
// connection popover.
class ConnectionButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ConnectionButton(ProjectModel& model, QWidget* parent = nullptr);
    ~ConnectionButton() override;

    // "接続中 N" or "未接続".
    QString labelText() const;
    void nameForReaders();
    int clientCount() const;
    bool isOpen() const;
    ConnectionPopover* popover() const;
    // Opens the settings window on its integrations page.
    void setOpenSettings(std::function<void()> open) { m_openSettings = std::move(open); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void toggle();
    void watchActivity();

    ProjectModel& m_model;
    QPointer<ConnectionPopover> m_popover;
    QPointer<MCPActivity> m_watched;
    std::function<void()> m_openSettings;
};

} // namespace wexly

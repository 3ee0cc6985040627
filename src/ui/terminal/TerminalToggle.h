// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtWidgets/QAbstractButton>

namespace wexly {

class ProjectModel;

// The chrome's button that opens and closes the terminal panel (Ctrl+J).
class TerminalToggle : public QAbstractButton {
    Q_OBJECT
public:
    explicit TerminalToggle(ProjectModel& model, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {28, 28}; }
    // The hover name for the panel's state.
    static QString hoverName(bool open);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    ProjectModel& m_model;
};

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The terminal of one tab: it makes the tab's surface once, starts the login shell the first
// time the surface is large enough, reports the start, the shell and the end to the terminals
// model, turns notification escapes into system notifications, gives the surface the focus
// when the model asks, and stops the shell when the tab's view goes.

#include "models/terminals/TerminalsModel.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

namespace wexly {

class ProjectModel;
class TerminalSurface;

class TerminalHost : public QWidget {
    Q_OBJECT
public:
    // The smallest surface whose shell is started.
    static constexpr int startWidth = 120;
    static constexpr int startHeight = 40;

    TerminalHost(const TerminalsModel::Tab& tab, ProjectModel& model, QWidget* parent = nullptr);
    ~TerminalHost() override;

    const QUuid& tabID() const { return m_tabID; }
    TerminalSurface* surface() const { return m_surface; }
    bool started() const { return m_started; }

    static QString endLine(std::optional<int> code);
    // The surface's own colours for the light or the dark appearance.
    static void applyColors(TerminalSurface& surface, bool dark);
    // The appearance last applied; none before the first.
    std::optional<bool> isDark() const { return m_isDark; }
    // The shell's environment and arguments are taken when the view is made.
    struct Launch {
        QString program;
        QStringList arguments;
        QStringList environment;
        QString directory;
    };
    const Launch& launch() const { return m_launch; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Applies the colours when the appearance differs from the one last applied.
    void followAppearance();
    void startIfRoomy();
    void takeFocusRequest();

    QUuid m_tabID;
    QString m_title;
    TerminalsModel& m_terminals;
    QPointer<TerminalSurface> m_surface;
    Launch m_launch;
    bool m_started = false;
    std::optional<bool> m_isDark;
};

} // namespace wexly

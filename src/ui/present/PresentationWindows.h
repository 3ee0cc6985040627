// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The windows of a slide show: the project window that holds the canvas, the screens, the
// presenter window and the key monitor, an event filter on the application that hands every
// key press of the app to the controller while a show runs. It lives with the canvas and ends
// a running show when it goes, so no filter outlives its controller.

#include "models/project/ShowWindows.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QWidget;

namespace wexly {

class Presentation;
class ProjectModel;
class Timer;

class PresentationWindows final : public QObject, public ShowWindows {
    Q_OBJECT
public:
    PresentationWindows(ProjectModel& model, QWidget& canvas);
    ~PresentationWindows() override;

    // The windows of the canvas's show, made on first use.
    static PresentationWindows& of(ProjectModel& model, QWidget& canvas);

    QList<Screen> screens() const override;
    int mainScreen() const override;
    bool hasWindow() const override;
    int screenOf(Which which) const override;
    WindowState state() const override;
    void setFullScreen(bool on) override;
    void setFrame(Which which, const Rect& frame) override;
    void raise() override;
    void openPresenter(const Rect& frame) override;
    void closePresenter() override;
    void setKeyMonitor(bool on) override;
    QImage capture(const Rect& canvasRect) override;
    double backingScale() const override;

    QWidget* presenter() const { return m_presenter; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window() const;
    // After the show, the keys go back to the board's canvas.
    void focusBoard();
    static QList<PresentationWindows*>& monitors();

    ProjectModel& m_model;
    Presentation& m_presentation;
    QPointer<QWidget> m_canvas;
    QPointer<QWidget> m_presenter;
    bool m_monitoring = false;
    bool m_focusBack = false;
    Qt::WindowStates m_stateBefore = Qt::WindowNoState;
    std::optional<QRect> m_frameBefore;
    // The window's menu bar, folded to no height while the show fills the screen.
    QPointer<QWidget> m_hiddenMenuBar;
    int m_menuBarHeightBefore = 0;
    std::unique_ptr<Timer> m_fullScreenCheck;
};

} // namespace wexly

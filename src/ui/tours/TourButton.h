// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The catch-up button of the window's top band: the tour symbol, "キャッチアップ" unless the
// band is compact, and a badge counting the updates since the last visit. It opens and closes
// the launcher through the window's flag, so the menu command and the launcher's own choices
// drive the same popover.

#include "ui/design/Popover.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>

#include <memory>

namespace wexly {

class ProjectModel;
class TourLauncher;

class TourButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit TourButton(ProjectModel& model, QWidget* parent = nullptr);
    ~TourButton() override;

    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    // The badge's number: the updates since the last visit (0 hides it).
    int badge() const;
    // The open launcher; null while closed.
    TourLauncher* launcher() const;
    Popover* popover() const { return m_popover; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // The flag may have been set while the band was hidden.
    void showEvent(QShowEvent* event) override;

private:
    void openChanged();
    void watchBoard();

    QPointer<ProjectModel> m_model;
    bool m_compact = false;
    QPointer<Popover> m_popover;
    QPointer<TourLauncher> m_launcher;
    PopoverReopenGuard m_guard;
    std::unique_ptr<QObject> m_boardWatch;
};

} // namespace wexly

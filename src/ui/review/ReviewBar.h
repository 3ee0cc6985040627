// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The catch-up bar: a sparkle, the one-line summary of what agents changed, and the buttons
// to go there, take the tour, take the changes back and mark them as seen.

#include "ui/canvas/CanvasLayer.h"
#include "ui/chrome/ChromeBar.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

class QLabel;

namespace wexly {

class BoardModel;
class Button;
class ProjectSeams;

class ReviewBar final : public ChromeBar {
    Q_OBJECT
public:
    ReviewBar(BoardModel& board, ProjectSeams& seams, QWidget* parent = nullptr);

    // The titles of the buttons shown now, left to right.
    QStringList buttons() const;
    QString summary() const;
    // Rebuilds the row from the review; the window calls it on every change.
    void refresh();

private:
    Button* button(const QString& title, const QString& id, bool strong, const QString& hover);

    BoardModel& m_board;
    ProjectSeams& m_seams;
    QWidget* m_sparkle = nullptr;
    QLabel* m_summary = nullptr;
    QStringList m_shown;
};

class ReviewBarLayer final : public CanvasLayer {
public:
    explicit ReviewBarLayer(const CanvasContext& context);
    ~ReviewBarLayer() override;
    void paint(QPainter&) override {}
    void sync() override;
    ReviewBar* bar() const { return m_bar; }

private:
    QPointer<ReviewBar> m_bar;
};

} // namespace wexly

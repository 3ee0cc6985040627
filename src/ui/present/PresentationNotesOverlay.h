// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The speaker notes of the current slide in a dark panel over the show, with the counter and
// the elapsed time; at most 900 wide.

#include <QtWidgets/QWidget>

#include <memory>

class QLabel;

namespace wexly {

class Presentation;
class ProjectModel;
class Timer;

class PresentationNotesOverlay final : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 900;
    static constexpr int outerPadding = 24;
    // Only so much of the notes is laid out: the panel shows far less.
    static constexpr int shownCharacters = 20000;

    PresentationNotesOverlay(Presentation& presentation, ProjectModel& model, QWidget* parent = nullptr);
    ~PresentationNotesOverlay() override;

    // The notes shown, or "カンペはありません".
    QString notesText() const;
    QString headerText() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void tick();

    Presentation& m_presentation;
    ProjectModel& m_model;
    QLabel* m_header = nullptr;
    QLabel* m_elapsed = nullptr;
    QLabel* m_text = nullptr;
    std::unique_ptr<Timer> m_tick;
};

} // namespace wexly

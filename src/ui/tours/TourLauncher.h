// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The catch-up launcher: the popover content under the tour button. It asks for a theme, or
// offers ready-made choices computed from the shown board and its tour player (a received
// tour, the resume point, updates since the last visit, recent changes and work, the
// selection, the whole board, remembered themes, the largest titled frames). Every choice
// closes the launcher first and then starts its tour. The voice row opens the voice page in
// place of the main page. It keeps no tour state: the choices are built anew on each refresh.

#include "domain/board/Board.h"
#include "domain/tours/TourPlan.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QStackedWidget;
class QVBoxLayout;

namespace wexly {

class BoardModel;
class GrowingTextEditor;
class ProjectModel;
class VoiceRow;
class VoiceSettings;

class TourLauncher final : public QWidget {
    Q_OBJECT
public:
    static constexpr int launcherWidth = 400;
    static constexpr int launcherMargin = 14;
    // Frames offered on their own: this many, one fewer while something is selected.
    static constexpr qsizetype frameChoices = 3;
    // Remembered themes offered.
    static constexpr qsizetype themeChoices = 2;

    struct Pick {
        QUuid id;
        QString symbol;
        QString title;
        std::optional<QString> detail;
        bool disabled = false;
        std::function<void()> run;
        // The row's object name, for the harness.
        QString name;
    };

    // What the choices read and call. `board` is read when a choice runs, so that it acts on
    // the board shown then; `close` runs first in every choice.
    struct Targets {
        std::function<BoardModel*()> board;
        std::function<void()> close;
        std::function<void(const QString&, const TourPlan::Scope&)> go;
        std::function<void()> startSinceLastVisit;
        std::function<void()> startRecentWork;
    };

    // The choices for a board model in the launcher's order.
    static QList<Pick> picks(BoardModel& board, const QStringList& recentSubjects, const Targets& targets);
    // The frames that get a choice of their own: top-level, titled, without preset, no slide,
    // largest area first (equal areas in board order), at most 3 (2 with a selection).
    static QList<const BoardNode*> chosenFrames(const Board& board, bool selection);

    explicit TourLauncher(ProjectModel& model, QWidget* parent = nullptr);
    ~TourLauncher() override;

    // The choices now, for the window's project model.
    QList<Pick> picks() const;
    void close();
    void go(const QString& subject, const TourPlan::Scope& scope);

    bool voicePage() const { return m_voicePage; }
    void setVoicePage(bool value);
    GrowingTextEditor* themeField() const { return m_field; }
    VoiceRow* voiceRow() const { return m_voiceRow; }
    VoiceSettings* voiceSettings() const { return m_voiceSettings; }
    // The titles of the choice rows shown now, in order.
    QStringList shownTitles() const;
    // Rebuilds the choice rows from the models (queued after every change they make).
    void refresh();

signals:
    // The content's natural size changed: the popover fits itself again.
    void resized();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMain();
    void rebuildVoicePage();
    void watchBoard();
    void refreshLater();
    void moveFocus(int step);
    BoardModel* board() const;

    QPointer<ProjectModel> m_model;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_main = nullptr;
    GrowingTextEditor* m_field = nullptr;
    QWidget* m_fieldWell = nullptr;
    QVBoxLayout* m_list = nullptr;
    QList<QWidget*> m_rows;
    QStringList m_titles;
    VoiceRow* m_voiceRow = nullptr;
    VoiceSettings* m_voiceSettings = nullptr;
    bool m_voicePage = false;
    bool m_refreshPending = false;
    std::unique_ptr<QObject> m_boardWatch;
};

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The start panel over an empty board: a one-line request to the AI, starter cards by goal
// tab or matched against what is typed, a manual start with three tools, and the brief of a
// chosen starter. It holds view state only; every effect goes through the project model, the
// board model, the canvas interaction and the settings opener. A scroll area over the visible
// canvas, the panel centred in it at its own width.

#include "domain/project/Starter.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtWidgets/QScrollArea>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace wexly {

class BoardModel;
class Button;
class GrowingTextEditor;
class OriginTile;
class ProjectModel;
struct ProjectFacts;

class OriginView final : public QScrollArea {
    Q_OBJECT
public:
    OriginView(ProjectModel& model, double available, QWidget* parent = nullptr);
    ~OriginView() override;

    // Whether the panel covers the window's board now.
    static bool isShown(const ProjectModel& model);
    // The panel's width for the width available, and its card columns.
    static double panelWidth(double available);
    static int columns(double width);
    // The entrance delay of an element, in seconds; cards rise as min(i, 5) + 4.
    static double riseDelay(int index);
    static int cardRiseIndex(int card) { return std::min(card, 5) + 4; }
    // The top inset of the panel in a scroll area of height H.
    static double topInset(double areaHeight);

    void setAvailable(double available);
    double available() const { return m_available; }
    // What a click that needs the AI settings opens.
    void setOpenSettings(std::function<void()> open) { m_openSettings = std::move(open); }

    // View state.
    const QString& text() const { return m_text; }
    void setText(const QString& text);
    std::optional<Starter::Goal> goal() const { return m_goal; }
    void setGoal(std::optional<Starter::Goal> goal);
    std::optional<int> highlighted() const { return m_highlighted; }
    const std::optional<Starter>& chosen() const { return m_chosen; }
    QString note() const;

    // The starters shown now (recomputed on every call).
    QList<Starter> shown() const;
    QWidget* panel() const { return m_panel; }
    QLineEdit* promptField() const;
    GrowingTextEditor* noteField() const;
    QList<OriginTile*> tiles() const;
    QString titleText() const;
    QString placeholderText() const;
    // The chip telling what Return does; empty while hidden.
    QString returnChipText() const;
    // The line in place of the goal tabs; empty while the tabs show.
    QString goalLineText() const;
    bool keyHintShown() const;
    // How far element `index` of the entrance has risen (0 to 1).
    double riseValue(int index) const;
    // The selected goal's underline as drawn now, in the tab row's coordinates; it slides
    // from tab to tab.
    QRectF goalUnderline() const;
    // The goal tab at `index` (0 is the recommended one).
    QWidget* goalTab(int index) const;
    // Where the goal tabs of these sizes go in a row this wide: left to right, 14 apart, on as
    // many lines as they need, none cut.
    static QList<QRect> goalTabPlaces(const QList<QSize>& sizes, int width);
    static constexpr int goalLineHeight = 22;
    static constexpr int goalLineGap = 4;
    static constexpr int goalTabSpacing = 14;

    // Actions, as the keys and buttons call them.
    void submit();
    void send();
    bool move(int delta);
    void choose(const Starter& starter);
    void openSettings();
    void start(const Starter& starter);
    void back();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Rise;
    class PromptRow;
    class PromptField;
    class GoalTab;
    class GoalUnderline;
    class Grid;

    BoardModel* board() const;
    QWidget* buildMain();
    QWidget* buildBrief(const Starter& starter);
    // Brought up to date with the cards shown now, computed once per change.
    void refresh();
    void refresh(const QList<Starter>& cards);
    void refreshTiles(const QList<Starter>& cards);
    void refreshTiles(const QList<Starter>& cards, const ProjectFacts& facts);
    void refreshGoalRow(const QList<Starter>& cards);
    void placeGoalTabs();
    void placePanel();
    void appear();
    Rise* rise(QWidget* content, int index);
    void focusPromptLater();
    bool forwardToCanvas(QEvent* event);

    ProjectModel& m_model;
    double m_available;
    std::function<void()> m_openSettings;
    QString m_text;
    std::optional<Starter::Goal> m_goal;
    std::optional<int> m_highlighted;
    std::optional<Starter> m_chosen;
    bool m_appeared = false;
    bool m_forwarding = false;

    QWidget* m_panel;
    QWidget* m_main = nullptr;
    QWidget* m_brief = nullptr;
    QLabel* m_title = nullptr;
    PromptRow* m_promptRow = nullptr;
    PromptField* m_field = nullptr;
    QWidget* m_chip = nullptr;
    QWidget* m_keyHint = nullptr;
    QWidget* m_tabs = nullptr;
    QWidget* m_goalRow = nullptr;
    QList<GoalTab*> m_goalTabs;
    GoalUnderline* m_underline = nullptr;
    QLabel* m_goalLine = nullptr;
    Grid* m_grid = nullptr;
    QScrollArea* m_gridArea = nullptr;
    QStringList m_tileIDs;
    bool m_tilesHaveKey = true;
    QPointer<GrowingTextEditor> m_noteField;
    QList<QPointer<Rise>> m_rises;
    QList<Rise*> m_tileRises;
    QHash<QString, Rise*> m_tilePool;
};

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The layout of one project window: the surface in its centre, the side panels of each surface
// (stored per project in the user defaults), peeking and hovered panels, full screen, the
// navigator's page, the command palette, inline asking, the terminal panel, the echo of side
// panels on the board, the morph between a file card and the editor, the sheets (export,
// version history, tour launcher, project settings) and the areas that keep scroll events from
// the canvas. Observed fields signal ...Changed only on a real change. Main thread only.
#include "domain/core/Date.h"
#include "domain/core/Geometry.h"
#include "models/project/ProjectServices.h"
#include "models/project/WindowState.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>
#include <span>
#include <utility>

class QWindow;

namespace wexly {

class ProjectSeams;

class WindowLayout final : public QObject {
    Q_OBJECT
public:
    // Reads the stored panel layouts unless the process started with "--fresh-layout".
    WindowLayout(const ProjectServices& services, ProjectSeams& seams, QObject* parent = nullptr);
    ~WindowLayout() override;

    // The window that shows the project; none before one is attached and after it is gone.
    QPointer<QWindow> window;

    // ---- surfaces
    Surface surface() const { return m_surface; }
    // Switches the centre. Leaving the editor for the board first emits leavingEditor(), for
    // the flight back into the active file's card; entering the editor asks for its focus.
    void setSurface(Surface value);
    // Shows the board when the editor is shown, with no flight, focus request or entry date:
    // closing the last tab and switching boards do so.
    void showBoardWithoutMorph();
    // When the editor was last entered through setSurface(); the distant future otherwise.
    Date editorEnteredAt() const { return m_editorEnteredAt; }
    static constexpr double distantFuture = 63113904000.0;
    int editorFocusRequest() const { return m_editorFocusRequest; }
    void requestEditorFocus();

    // ---- side panels, stored per surface
    const QMap<Surface, PanelLayout>& layouts() const { return m_layouts; }
    // The layout of the current surface.
    PanelLayout current() const;
    void setLayout(const PanelLayout& value);
    void setPanelWidth(PanelSide side, double width);
    void togglePanel(PanelSide side);
    void toggleFocusMode();
    const std::optional<PanelSide>& peeking() const { return m_peeking; }
    void setPeeking(const std::optional<PanelSide>& value);
    static PanelLayout clamped(PanelLayout layout);
    bool leftOpen() const { return current().leftOpen; }
    void setLeftOpen(bool value);
    bool rightOpen() const { return current().rightOpen; }
    void setRightOpen(bool value);
    const QSet<PanelSide>& hoveredPanels() const { return m_hoveredPanels; }
    void setPanelHovered(PanelSide side, bool hovered);
    bool isFullScreen() const { return m_isFullScreen; }
    void setIsFullScreen(bool value);
    NavigatorMode navigatorMode() const { return m_navigatorMode; }
    void setNavigatorMode(NavigatorMode value);
    void toggleNavigator(NavigatorMode mode);
    void toggleProjectSearch() { toggleNavigator(NavigatorMode::search); }
    void toggleSourceControl() { toggleNavigator(NavigatorMode::sourceControl); }

    // ---- scroll routing and the palette
    // Window areas in which the canvas leaves scroll events alone.
    QHash<QString, Rect> scrollExclusions;
    bool canvasReceivesScroll(Point at) const;
    // The same for several points in one pass over the areas: receives[i] answers points[i],
    // for as many as both hold.
    void canvasReceivesScroll(std::span<const Point> points, std::span<bool> receives) const;
    const std::optional<PaletteMode>& paletteMode() const { return m_paletteMode; }
    void openPalette(PaletteMode mode);
    void closePalette();
    bool askingInline() const { return m_askingInline; }
    void setAskingInline(bool value);

    // ---- the terminal panel
    // Hides the terminal panel, or prepares the board connection and then shows it.
    void toggleTerminal();
    // Hides the panel; the window takes the keyboard focus away from a terminal.
    void closeTerminal();
    // A plain tab once the board connection is prepared.
    void newTerminalTab();
    bool terminalShown() const;

    // ---- the morph between a file card and the editor
    // The ghost of a file card the window animates between the card and the editor.
    struct Morph {
        Rect from;
        Rect to;
        QUuid id;
        friend bool operator==(const Morph&, const Morph&) = default;
    };
    const std::optional<Morph>& morph() const { return m_morph; }
    void setMorph(const std::optional<Morph>& value);
    // The card the editor was last opened from or returned to: node id and path.
    std::optional<std::pair<QUuid, QString>> morphCard;

    // ---- echoes
    // What the board highlights for the pointer resting on something in a side panel.
    struct Echo {
        std::optional<QString> path;
        QList<QUuid> nodes;
        friend bool operator==(const Echo&, const Echo&) = default;
    };
    const std::optional<Echo>& echo() const { return m_echo; }
    void setEcho(const std::optional<Echo>& value);
    const QSet<QString>& boardEchoPaths() const { return m_boardEchoPaths; }
    void setBoardEchoPaths(const QSet<QString>& value);

    // ---- sheets
    struct ExportRequest {
        QUuid id;
        bool selectionOnly = false;
        std::optional<QUuid> deckID;
        friend bool operator==(const ExportRequest&, const ExportRequest&) = default;
    };
    const std::optional<ExportRequest>& exportSheet() const { return m_exportSheet; }
    void setExportSheet(const std::optional<ExportRequest>& value);
    bool historySheetOpen() const { return m_historySheetOpen; }
    void setHistorySheetOpen(bool value);
    bool tourLauncherOpen() const { return m_tourLauncherOpen; }
    void setTourLauncherOpen(bool value);
    const QStringList& recentTourSubjects() const { return m_recentTourSubjects; }
    void setRecentTourSubjects(const QStringList& value);
    bool projectSettingsOpen() const { return m_projectSettingsOpen; }
    void setProjectSettingsOpen(bool value);

signals:
    void surfaceChanged();
    // setSurface() is about to leave the editor for the board; the surface is still the editor.
    void leavingEditor();
    void editorEnteredAtChanged();
    void editorFocusRequestChanged();
    void layoutsChanged();
    void peekingChanged();
    void hoveredPanelsChanged();
    void isFullScreenChanged();
    void navigatorModeChanged();
    void paletteModeChanged();
    void askingInlineChanged();
    void morphChanged();
    void echoChanged();
    void boardEchoPathsChanged();
    void exportSheetChanged();
    void historySheetOpenChanged();
    void tourLauncherOpenChanged();
    void recentTourSubjectsChanged();
    void projectSettingsOpenChanged();

private:
    void readStoredLayouts();
    void setEditorEnteredAt(Date value);

    const Project& m_project;
    Preferences& m_defaults;
    TerminalsModel& m_terminals;
    ProjectSeams& m_seams;

    Surface m_surface = Surface::board;
    Date m_editorEnteredAt{distantFuture};
    int m_editorFocusRequest = 0;
    QMap<Surface, PanelLayout> m_layouts;
    std::optional<PanelSide> m_peeking;
    QSet<PanelSide> m_hoveredPanels;
    bool m_isFullScreen = false;
    NavigatorMode m_navigatorMode = NavigatorMode::tree;
    std::optional<PaletteMode> m_paletteMode;
    bool m_askingInline = false;
    std::optional<Morph> m_morph;
    std::optional<Echo> m_echo;
    QSet<QString> m_boardEchoPaths;
    std::optional<ExportRequest> m_exportSheet;
    bool m_historySheetOpen = false;
    bool m_tourLauncherOpen = false;
    QStringList m_recentTourSubjects;
    bool m_projectSettingsOpen = false;
};

} // namespace wexly

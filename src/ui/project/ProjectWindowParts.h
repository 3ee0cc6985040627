// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the project window takes from views and models that arrive with later work: each
// child view comes from make(), and each outside value from one small query. The defaults,
// each marked as a seam, give empty placeholders and the values of a project without
// sessions, updates, shows or terminal tabs; later work subclasses this and the window asks
// it on refresh().

#include "domain/project/Project.h"
#include "domain/session/SessionState.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

#include <memory>
#include <optional>

class QWidget;

namespace wexly {

class PaletteHost;
class ProjectModel;

class ProjectWindowParts {
public:
    enum class Piece {
        canvas,
        editor,
        navigator,
        sessionsPanel,
        terminalPanel,
        slideShow,
        palette,
        morphGhost,
        fileDropBadge,
        updateBand,
        activityEdge,
        workingDot,
        settingsSheet,
        exportSheet,
        historySheet,
        tourButton,
        commentsTray,
        terminalToggle,
    };
    enum class ShowStyle { fullScreen, windowed };

    ProjectWindowParts();
    virtual ~ProjectWindowParts();

    // The model the window's views show; the window sets it before asking for any view.
    void attach(ProjectModel& model);
    ProjectModel* model() const { return m_model; }
    // The release-notes page the update band links to; the app knows the site's address.
    void setReleaseNotes(const QUrl& url) { m_releaseNotes = url; }
    const QUrl& releaseNotes() const { return m_releaseNotes; }

    // A new child view, owned by `parent`. `waiting`: the look of the activity edge and the
    // working dot. The palette, ghost, badge, update band, marks and settings sheet are the
    // real views for the attached model's state; the rest are empty placeholders.
    virtual QWidget* make(Piece piece, QWidget* parent, bool waiting = false);

    // Every AI session's state, in order.
    virtual QList<SessionState> sessionStates() const;
    // The current AI session's state; idle without one.
    virtual SessionState currentSessionState() const;
    // The agents' changes on the board since the person entered the editor; 0 on the board.
    virtual int unseenPlacements() const;
    // Whether the shared updater has a version whose band was not closed.
    virtual bool updatePending() const;
    // The attached model's terminal tabs.
    virtual int terminalTabCount() const;
    // The notice the project model leaves after it restored unsaved editor texts at load,
    // and its dismissal.
    virtual std::optional<QString> restoredNotice() const;
    // Whether the empty board's start panel shows; it keeps the update band away.
    virtual bool startPanelShown() const;
    virtual void clearRestoredNotice();

    // A slide show from a slide or deck (none: the board's default sequence).
    virtual void startPresentation(std::optional<QUuid> from, ShowStyle style);
    // A wide slide at the middle of the board's visible part, in a new deck when none is there.
    virtual void placeFirstSlide();
    // Puts a text into the AI panel's composer and gives it the keyboard focus.
    virtual void prefillComposer(const QString& text);
    // Opens the app window "settings" or "report", optionally at a page or topic first; the
    // application does, a window without one does nothing.
    virtual void openWindow(const QString&) {}
    // Opens the settings window at a page; the application does.
    virtual void openSettingsPage(const QString&) {}
    // The topic ("question", "bug") the report window starts with; set before it opens. The
    // application keeps it for its report window; without one it goes nowhere.
    virtual void setReportTopic(const QString&) {}
    // Opens the web site's page at `path` in the browser; the application does, a window
    // without one does nothing.
    virtual void openSite(const QString&) {}
    // Opens (or brings forward) the window of another project; the application does.
    virtual void openProject(const Project&) {}

    // The object name of a placeholder.
    static QString name(Piece piece);

private:
    QWidget* makeReal(Piece piece, QWidget* parent, bool waiting);

    ProjectModel* m_model = nullptr;
    std::unique_ptr<PaletteHost> m_paletteHost;
    QUrl m_releaseNotes;
};

// Whether any state is running or waiting, and whether that activity is only waiting.
struct SessionActivity {
    bool busy = false;
    bool waiting = false;
};
SessionActivity sessionActivity(const QList<SessionState>& states);

} // namespace wexly

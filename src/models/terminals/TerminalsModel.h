// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "services/terminal/ExternalAgent.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace wexly::ProcessTree {
class Snapshot;
}

namespace wexly {

class Preferences;
class Timer;

// The terminal panel of one project window: its tabs, the current and the split tab, the
// focus request, the environment every terminal gets, a notice, typing into a tab, which
// agent tools are installed and which run in the tabs, and which side the panel sits on and
// how large it is. The side and the two shares are read once from the project's preferences
// and written back on every assignment (also of an equal value); the sizes follow the work
// area that the window hands over and are never stored; nothing else is stored. Signals fire
// only when a value really changes. Main thread only.
class TerminalsModel final : public QObject {
    Q_OBJECT
public:
    enum class Dock { left, bottom, right };

    struct Tab {
        QUuid id;
        QString title;
        std::optional<QString> command;
        // Added to the shared environment by the host, after it.
        QMap<QString, QString> environment;
        bool started = false;
        bool finished = false;
        std::optional<qint32> exitCode;
        std::optional<ExternalAgent> agent;
        friend bool operator==(const Tab&, const Tab&) = default;
    };

    struct RunningAgent {
        ExternalAgent agent = ExternalAgent::claudeCode;
        bool connected = false;
        qint32 pid = 0;
        friend bool operator==(const RunningAgent&, const RunningAgent&) = default;
    };

    // What the process tree finds below a shell: the tool, whether its own arguments name
    // the board's server, and its process.
    struct FoundAgent {
        ExternalAgent agent = ExternalAgent::claudeCode;
        bool namesServer = false;
        qint32 pid = 0;
    };
    using AgentQuery = std::function<std::optional<FoundAgent>(qint32 shellPid, const QString& serverName)>;

    // Sends text to a tab's terminal as typed input. The text comes cleaned of controls; one
    // that holds line breaks goes as a bracketed paste when the program has that mode on
    // (answer true), otherwise with its line breaks as blanks (answer false).
    using Typer = std::function<bool(const QString&)>;

    struct Typed {
        QUuid tab;
        QString text;
        friend bool operator==(const Typed&, const Typed&) = default;
    };

    // The name the board's server goes by in the tools' configuration.
    static const QString serverName;
    static constexpr int pollIntervalMs = 2000;

    static constexpr double defaultRightFraction = 0.4;
    static constexpr double defaultBottomFraction = 0.3;
    static constexpr double minimumWidth = 280;
    static constexpr double minimumHeight = 120;
    // What a side or bottom panel leaves to the rest of a large enough work area.
    static constexpr double reservedLength = 360;
    // Below this work width a side dock falls back to the bottom.
    static constexpr double narrowWorkWidth = 640;

    // `rootPath`: the project folder, part of every preference key.
    TerminalsModel(const QString& rootPath, Preferences& defaults, QObject* parent = nullptr);
    ~TerminalsModel() override;

    // ---- tabs, selection, split, focus
    const QList<Tab>& tabs() const { return m_tabs; }
    std::optional<QUuid> currentID() const { return m_currentID; }
    void setCurrentID(const std::optional<QUuid>& id);
    std::optional<QUuid> splitID() const { return m_splitID; }
    void setSplitID(const std::optional<QUuid>& id);
    std::optional<Tab> current() const;
    std::optional<Tab> split() const;
    std::optional<QUuid> focusRequest() const { return m_focusRequest; }
    void setFocusRequest(const std::optional<QUuid>& id);
    std::optional<QString> notice() const { return m_notice; }
    void setNotice(const std::optional<QString>& text);
    const QMap<QString, QString>& sharedEnvironment() const { return m_sharedEnvironment; }
    void setSharedEnvironment(const QMap<QString, QString>& environment) { m_sharedEnvironment = environment; }
    std::optional<Typed> lastTyped() const;
    // Called with a tab's id when it closes, before it goes.
    std::function<void(const QUuid&)> onClose;

    bool isOpen() const { return m_isOpen; }
    void setIsOpen(bool value);

    void open();
    Tab newTab(const std::optional<QString>& title = std::nullopt, const std::optional<QString>& command = std::nullopt,
               const QMap<QString, QString>& environment = {}, std::optional<ExternalAgent> agent = std::nullopt);
    void splitView();
    void unsplit();
    void select(const QUuid& id);
    void close(const QUuid& id);

    // ---- typing
    // Types text into a tab as the person would: controls are removed (ESC, C1, DEL, and C0
    // but tab and line breaks), no Enter is added.
    void type(const QString& text, const QUuid& tab);
    // Erases the last typed text with one DEL per character, when it is still the last,
    // went to this tab, equals `text` and did not go as a paste.
    bool retractTyped(const QString& text, const QUuid& tab);
    void registerTyper(const QUuid& tab, Typer typer);
    void unregisterTyper(const QUuid& tab);
    // What typing sends for a text: its controls removed.
    static QString cleanedForTyping(const QString& text);

    // ---- the tab's shell
    void started(const QUuid& tab);
    void finished(const QUuid& tab, std::optional<qint32> code);

    // ---- agent tools
    // The person's login shell and how it is started.
    static QString loginShell();
    static QStringList arguments(const std::optional<QString>& command);

    const QMap<ExternalAgent, bool>& installedAgents() const { return m_installedAgents; }
    void setInstalledAgents(const QMap<ExternalAgent, bool>& value);
    std::optional<bool> isInstalled(ExternalAgent agent) const;
    // Probes once, off the main thread, unless a result is in (before it starts or ends).
    void probeAgents();
    const IdMap<RunningAgent>& runningAgents() const { return m_runningAgents; }
    // Whether an agent tool was last seen running in the tab.
    bool runsAgent(const QUuid& tab) const { return m_runningAgents.contains(tab); }
    void registerShell(const QUuid& tab, qint32 pid);
    void unregisterShell(const QUuid& tab);
    void noteClientConnected(const QString& clientName, const std::optional<QUuid>& terminal);
    std::optional<RunningAgent> unconnectedAgentBand() const;
    void dismissBand(const QUuid& tab);
    // Replaces how the tools below a shell are found (tests give a fake process table).
    void setAgentQuery(AgentQuery query) { m_agentQuery = std::move(query); }
    bool isPolling() const { return m_pollTimer != nullptr; }

    Dock dock() const { return m_dock; }
    void setDock(Dock value);
    // The side actually used: the bottom while a side is chosen and the known work area is
    // narrower than 640 points (but not zero).
    Dock placement() const;

    double rightFraction() const { return m_rightFraction; }
    void setRightFraction(double value);
    double bottomFraction() const { return m_bottomFraction; }
    void setBottomFraction(double value);
    // The share of the current placement.
    double fraction() const;

    Size workSize() const { return m_workSize; }
    double width() const { return m_width; }
    double height() const { return m_height; }

    // Records the work area and derives both panel sizes from it, whatever the side.
    void resolve(Size work);
    // Clamps the share and stores it for the current placement, then resolves again from
    // the last work area. A share that is not a number changes nothing.
    void setFraction(double share);
    // A dragged share, clamped, and snapped to a third, a half or two thirds when that lies
    // less than 10 points away along `total`.
    static double snapped(double share, double total);
    // 0.15 to 0.85.
    static double clamped(double share);

    // The preference key of one of this project's terminal settings ("dock", ...).
    QString preferenceKey(const QString& name) const;

signals:
    void tabsChanged();
    void currentIDChanged();
    void splitIDChanged();
    void focusRequestChanged();
    void noticeChanged();
    void installedAgentsChanged();
    void runningAgentsChanged();
    void dismissedBandsChanged();
    void isOpenChanged();
    void dockChanged();
    void placementChanged();
    void rightFractionChanged();
    void bottomFractionChanged();
    void workSizeChanged();
    void widthChanged();
    void heightChanged();

private:
    double storedFraction(const QString& name, double fallback) const;
    // Runs `change` and signals placementChanged when it moved the placement.
    template <typename Change>
    void keepingPlacement(Change change);

    void startPolling();
    void pollAgents();
    // One tab's pass: updates its entry from what runs below its shell.
    void pollTab(const QUuid& tab, qint32 shellPid);
    const Tab* tab(const QUuid& id) const;
    void setDismissed(const QUuid& tab, bool dismissed);

    QList<Tab> m_tabs;
    std::optional<QUuid> m_currentID;
    std::optional<QUuid> m_splitID;
    std::optional<QUuid> m_focusRequest;
    std::optional<QString> m_notice;
    QMap<QString, QString> m_sharedEnvironment;
    IdMap<Typer> m_typers;
    struct LastTyped {
        Typed typed;
        QString sent;
        bool pasted = false;
    };
    std::optional<LastTyped> m_lastTyped;

    QMap<ExternalAgent, bool> m_installedAgents;
    bool m_probing = false;
    IdMap<RunningAgent> m_runningAgents;
    IdMap<qint32> m_shellPIDs;
    IdSet m_dismissedBands;
    std::unique_ptr<Timer> m_pollTimer;
    AgentQuery m_agentQuery;
    // The process table as one pass saw it, shared by the pass's tabs.
    std::unique_ptr<ProcessTree::Snapshot> m_passSnapshot;

    QString m_rootPath;
    Preferences& m_defaults;
    bool m_isOpen = false;
    Dock m_dock = Dock::bottom;
    double m_rightFraction = defaultRightFraction;
    double m_bottomFraction = defaultBottomFraction;
    Size m_workSize;
    double m_width = 520;
    double m_height = 260;
};

QString toString(TerminalsModel::Dock value);
bool fromString(QStringView text, TerminalsModel::Dock& out);
inline bool isSide(TerminalsModel::Dock dock) { return dock != TerminalsModel::Dock::bottom; }
// The layout menu's "左に置く", "下に置く", "右に置く", in the language in force.
QString label(TerminalsModel::Dock dock);
// The symbol name of the side ("rectangle.lefthalf.inset.filled", ...).
QString symbol(TerminalsModel::Dock dock);

} // namespace wexly

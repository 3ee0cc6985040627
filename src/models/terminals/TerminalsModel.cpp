// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/terminals/TerminalsModel.h"

#include "services/localization/UIText.h"
#include "services/platform/BlockingWork.h"
#include "services/platform/Clock.h"
#include "services/platform/LoginShell.h"
#include "services/platform/Preferences.h"
#include "services/platform/ProcessTree.h"
#include "services/terminal/AgentProcess.h"
#include "services/platform/StartupWork.h"
#include "services/terminal/AgentProbe.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTextBoundaryFinder>

#include <array>
#include <cmath>

namespace wexly {

namespace {

// Drives a terminal panel through small setters that compare, store and then signal, so the tab
// operations can call them freely without repeated signals. Typing goes through a function
// registered for the tab, and what was sent is remembered so that it can be taken back.
// Registering a shell starts a timer that re-arms itself while shells remain; its passes look
// below the shells for agent tools and update the entries from which the band for unconnected
// agents is worked out. The panel's sizes follow from the two shares and the last work area, and
// are worked out anew in resolve().
const QString dockName = QStringLiteral("dock");
const QString rightFractionName = QStringLiteral("rightFraction");
const QString bottomFractionName = QStringLiteral("bottomFraction");

// A side of the panel from the share of its work length, between its minimum and what
// leaves the rest of the window its reserved length.
double panelLength(double work, double share, double minimum)
{
    // Written as a negation so that NaN, for which every comparison is false, also ends up at the
    // minimum.
    if (!(work > 0) || !std::isfinite(work))
        return minimum;
    // With a minimum of 280, a work length of 1000 and a share of 0.4 give 400; a share of 0.85
    // asks for 850 and is held to 640 by the reserved 360.
    const double wanted = std::max(std::round(work * share), minimum);
    // The inner max keeps the upper limit from dropping below the minimum: a work length of 500
    // would leave only 140, and the panel still gets its 280.
    return std::min(wanted, std::max(work - TerminalsModel::reservedLength, minimum));
}

int graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // The finder answers -1 at the end, so an empty text counts 0. A letter followed by a
    // combining accent is two code units but counts once.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

bool isLineBreak(QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); }

// What keys a text turns into when it does not go as a paste: each line break (CR LF as one)
// a blank.
QString withBlankLines(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The CR of a pair is skipped and its LF then gives the one blank: "a\r\nb" becomes "a b",
        // while two LFs in a row give two blanks.
        if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            continue;
        out += isLineBreak(text[i]) ? QLatin1Char(' ') : text[i];
    }
    return out;
}

} // namespace

const QString TerminalsModel::serverName = QStringLiteral("wexly");

// These words are what setDock() stores and the constructor reads back, so renaming one would make
// a side stored earlier unreadable.
QString toString(TerminalsModel::Dock value)
{
    switch (value) {
    case TerminalsModel::Dock::left:
        return QStringLiteral("left");
    case TerminalsModel::Dock::bottom:
        return QStringLiteral("bottom");
    case TerminalsModel::Dock::right:
        return QStringLiteral("right");
    }
    return {};
}

// Writes `out` only on a match. The constructor relies on this to keep the default side when the
// stored text is unknown.
bool fromString(QStringView text, TerminalsModel::Dock& out)
{
    for (const auto dock : {TerminalsModel::Dock::left, TerminalsModel::Dock::bottom, TerminalsModel::Dock::right}) {
        if (text == toString(dock)) {
            out = dock;
            return true;
        }
    }
    return false;
}

QString label(TerminalsModel::Dock dock)
{
    switch (dock) {
    case TerminalsModel::Dock::left:
        return UIText::l(QStringLiteral("左に置く"));
    case TerminalsModel::Dock::bottom:
        return UIText::l(QStringLiteral("下に置く"));
    case TerminalsModel::Dock::right:
        return UIText::l(QStringLiteral("右に置く"));
    }
    return {};
}

QString symbol(TerminalsModel::Dock dock)
{
    switch (dock) {
    case TerminalsModel::Dock::left:
        return QStringLiteral("rectangle.lefthalf.inset.filled");
    case TerminalsModel::Dock::bottom:
        return QStringLiteral("rectangle.bottomhalf.inset.filled");
    case TerminalsModel::Dock::right:
        return QStringLiteral("rectangle.righthalf.inset.filled");
    }
    return {};
}

TerminalsModel::TerminalsModel(const QString& rootPath, Preferences& defaults, QObject* parent)
    : QObject(parent), m_rootPath(rootPath), m_defaults(defaults)
{
    if (const auto stored = m_defaults.object(preferenceKey(dockName)); stored && stored->isString())
        fromString(stored->string(), m_dock);
    // A share clamped while reading is not written back; the preference keeps its value until a
    // setter runs.
    m_rightFraction = storedFraction(rightFractionName, defaultRightFraction);
    m_bottomFraction = storedFraction(bottomFractionName, defaultBottomFraction);
    // The process table is taken on the first lookup of a pass and reused by the rest, so a pass
    // over many tabs takes it once. pollAgents() and noteClientConnected() clear it around their
    // passes.
    m_agentQuery = [this](qint32 shellPid, const QString& server) -> std::optional<FoundAgent> {
        if (!m_passSnapshot)
            m_passSnapshot = std::make_unique<ProcessTree::Snapshot>();
        const std::optional<AgentProcess::Found> found = AgentProcess::below(*m_passSnapshot, shellPid, server);
        if (!found)
            return std::nullopt;
        return FoundAgent{found->agent, found->connected, found->pid};
    };
}

// Defined here because the header only forward-declares Timer and ProcessTree::Snapshot, and
// unique_ptr needs the complete types to delete them.
TerminalsModel::~TerminalsModel() = default;

// ---- tabs, selection, split, focus

const TerminalsModel::Tab* TerminalsModel::tab(const QUuid& id) const
{
    // The result points into m_tabs and holds only until that list changes; current() and split()
    // hand out copies instead.
    for (const Tab& t : m_tabs) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

std::optional<TerminalsModel::Tab> TerminalsModel::current() const
{
    if (!m_currentID)
        return std::nullopt;
    // setCurrentID() does not check its id against the tabs, so an id that matches none gives
    // nothing here.
    if (const Tab* t = tab(*m_currentID))
        return *t;
    return std::nullopt;
}

std::optional<TerminalsModel::Tab> TerminalsModel::split() const
{
    if (!m_splitID)
        return std::nullopt;
    if (const Tab* t = tab(*m_splitID))
        return *t;
    return std::nullopt;
}

void TerminalsModel::setCurrentID(const std::optional<QUuid>& id)
{
    if (m_currentID == id)
        return;
    m_currentID = id;
    emit currentIDChanged();
}

void TerminalsModel::setSplitID(const std::optional<QUuid>& id)
{
    if (m_splitID == id)
        return;
    m_splitID = id;
    emit splitIDChanged();
}

void TerminalsModel::setFocusRequest(const std::optional<QUuid>& id)
{
    // Asking again for the tab already requested signals nothing unless the request was cleared or
    // changed in between.
    if (m_focusRequest == id)
        return;
    m_focusRequest = id;
    emit focusRequestChanged();
}

void TerminalsModel::setNotice(const std::optional<QString>& text)
{
    if (m_notice == text)
        return;
    m_notice = text;
    emit noticeChanged();
}

void TerminalsModel::open()
{
    setIsOpen(true);
    // With tabs present only the focus request is set; an empty panel gets its first tab, for
    // which newTab() requests focus itself.
    if (!m_tabs.isEmpty())
        setFocusRequest(m_currentID);
    else
        newTab();
}

TerminalsModel::Tab TerminalsModel::newTab(const std::optional<QString>& title, const std::optional<QString>& command,
                                           const QMap<QString, QString>& environment,
                                           std::optional<ExternalAgent> agent)
{
    Tab made;
    made.id = QUuid::createUuid();
    // The number comes from the count, so a closed tab's number can come back.
    made.title = title ? *title : UIText::l(QStringLiteral("ターミナル %lld"), {qint64(m_tabs.size() + 1)});
    made.command = command;
    made.environment = environment;
    made.agent = agent;
    // The tab joins the list before its id becomes current, so a listener of currentIDChanged
    // already finds it through current().
    m_tabs.append(made);
    emit tabsChanged();
    setCurrentID(made.id);
    setIsOpen(true);
    setFocusRequest(made.id);
    // The caller gets a copy, which does not follow later changes such as started() or finished().
    return made;
}

void TerminalsModel::splitView()
{
    if (m_tabs.isEmpty()) {
        newTab();
        return;
    }
    // Goes from the newest tab back to the first that is not current: of A, B and C with C
    // current, B becomes the split tab; with A current, C does.
    for (auto it = m_tabs.crbegin(); it != m_tabs.crend(); ++it) {
        if (it->id != m_currentID) {
            setSplitID(it->id);
            setFocusRequest(it->id);
            setIsOpen(true);
            return;
        }
    }
    // Reached when the only tab is the current one. newTab() makes its own tab current, so the
    // earlier id is put back and the new tab goes into the split.
    const auto remembered = m_currentID;
    const Tab made = newTab();
    setCurrentID(remembered);
    setSplitID(made.id);
    setFocusRequest(made.id);
    setIsOpen(true);
}

void TerminalsModel::unsplit() { setSplitID(std::nullopt); }

void TerminalsModel::select(const QUuid& id)
{
    // Making the split tab current as well would leave both ids on one tab, so only the focus
    // moves to it.
    if (m_splitID == id) {
        setFocusRequest(id);
        return;
    }
    setCurrentID(id);
    setFocusRequest(id);
}

void TerminalsModel::close(const QUuid& id)
{
    // Runs while the tab is still in the list. The typer and shell entries are not dropped by
    // close() itself; they go through unregisterTyper() and unregisterShell().
    if (onClose)
        onClose(id);
    const auto removed = m_tabs.removeIf([&](const Tab& t) { return t.id == id; });
    if (removed > 0)
        emit tabsChanged();
    // Cleared before the current tab is replaced, so that a closed split tab cannot be promoted
    // below.
    if (m_splitID == id)
        setSplitID(std::nullopt);
    // The split tab takes over first, then the last tab in the list. With A current, B split and C
    // last, closing A makes B current; without a split it would be C.
    if (m_currentID == id) {
        if (m_splitID)
            setCurrentID(m_splitID);
        else if (!m_tabs.isEmpty())
            setCurrentID(m_tabs.last().id);
        else
            setCurrentID(std::nullopt);
        // After a promotion both ids name the same tab, so the split ends.
        if (m_splitID == m_currentID)
            setSplitID(std::nullopt);
    }
    if (m_tabs.isEmpty())
        setIsOpen(false);
}

// ---- typing

QString TerminalsModel::cleanedForTyping(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool kept = u == u'\t' || u == u'\n' || u == u'\r';
        // Only the control character itself goes, not the rest of an escape sequence: ESC followed
        // by "[31m" leaves "[31m" as plain text. Surrogate halves lie outside both ranges, so
        // emoji pass whole.
        if (!kept && (u < 0x20 || (u >= 0x7f && u <= 0x9f)))
            continue;
        out += c;
    }
    return out;
}

void TerminalsModel::type(const QString& text, const QUuid& tab)
{
    setCurrentID(tab);
    setIsOpen(true);
    // Keeps the raw text, which retractTyped() compares with, beside the cleaned one, from which
    // it counts the characters to erase.
    LastTyped last{{tab, text}, cleanedForTyping(text), false};
    if (const auto it = m_typers.constFind(tab); it != m_typers.cend() && *it)
        last.pasted = (*it)(last.sent);
    m_lastTyped = std::move(last);
    setFocusRequest(tab);
}

std::optional<TerminalsModel::Typed> TerminalsModel::lastTyped() const
{
    if (!m_lastTyped)
        return std::nullopt;
    return m_lastTyped->typed;
}

bool TerminalsModel::retractTyped(const QString& text, const QUuid& tab)
{
    // The comparison is with the text as given to type(), before cleaning, so callers pass the
    // same string to both.
    if (!m_lastTyped || m_lastTyped->typed.tab != tab || m_lastTyped->typed.text != text || text.isEmpty())
        return false;
    const auto it = m_typers.constFind(tab);
    if (it == m_typers.cend() || !*it)
        return false;
    // A paste reached the program as one block; DELs would not take it back.
    if (m_lastTyped->pasted)
        return false;
    // Counts what the terminal received, by visible character rather than code unit: "a\r\nb" went
    // as "a b" and takes three DELs. A text made only of removed controls counts 0 and sends
    // nothing.
    const int count = graphemeCount(withBlankLines(m_lastTyped->sent));
    if (count > 0)
        (*it)(QString(count, QChar(0x7f)));
    // Forgotten once erased, so a second call cannot delete what stood before the text.
    m_lastTyped.reset();
    return true;
}

void TerminalsModel::registerTyper(const QUuid& tab, Typer typer) { m_typers.insert(tab, std::move(typer)); }

void TerminalsModel::unregisterTyper(const QUuid& tab) { m_typers.remove(tab); }

// ---- the tab's shell

void TerminalsModel::started(const QUuid& id)
{
    for (Tab& t : m_tabs) {
        if (t.id == id) {
            // Only the first report signals; an id that matches no tab is ignored.
            if (!t.started) {
                t.started = true;
                emit tabsChanged();
            }
            return;
        }
    }
}

void TerminalsModel::finished(const QUuid& id, std::optional<qint32> code)
{
    for (Tab& t : m_tabs) {
        if (t.id != id)
            continue;
        // A repeated report signals again only if the exit code differs; an empty code counts as a
        // value of its own here.
        if (!t.finished || t.exitCode != code) {
            t.finished = true;
            t.exitCode = code;
            emit tabsChanged();
        }
        // 127 is the shell's status for a command it could not find, so a tab opened for an agent
        // tool means that the tool is not installed. Other tabs ending with 127 give no notice.
        if (code == 127 && t.agent) {
            setNotice(*t.agent == ExternalAgent::claudeCode
                          ? UIText::l(QStringLiteral("Claude Code が見つかりません。ターミナルで `npm i -g "
                                                     "@anthropic-ai/claude-code` などで入れてから、もう一度開いてください"))
                          : UIText::l(QStringLiteral("Codex が見つかりません。ターミナルで `npm i -g @openai/codex` "
                                                     "などで入れてから、もう一度開いてください")));
        }
        return;
    }
}

// ---- agent tools

QString TerminalsModel::loginShell() { return LoginShell::path(); }

QStringList TerminalsModel::arguments(const std::optional<QString>& command) { return LoginShell::arguments(command); }

void TerminalsModel::setInstalledAgents(const QMap<ExternalAgent, bool>& value)
{
    if (m_installedAgents == value)
        return;
    m_installedAgents = value;
    emit installedAgentsChanged();
}

std::optional<bool> TerminalsModel::isInstalled(ExternalAgent agent) const
{
    // An empty answer means unknown, either because no result is in or because the result does not
    // list this agent; false means that it was looked for and not found.
    if (m_installedAgents.isEmpty())
        return std::nullopt;
    const auto it = m_installedAgents.constFind(agent);
    if (it == m_installedAgents.cend())
        return std::nullopt;
    return *it;
}

void TerminalsModel::probeAgents()
{
    // An empty map stands for no result yet, so after a probe that brought back nothing a later
    // call starts another.
    if (!m_installedAgents.isEmpty() || m_probing)
        return;
    m_probing = true;
    // The model can be destroyed while the probe runs; the guarded pointer then reads as null when
    // the result arrives.
    const QPointer<TerminalsModel> self(this);
    const QString shell = loginShell();
    const auto probe = [self, shell] {
        const auto found = AgentProbe::installed(shell, &TerminalsModel::arguments);
        // Handed to the main thread; the pointer is read only there.
        auto* app = QCoreApplication::instance();
        // Without an application object there is no event loop left to deliver the result, so it
        // is dropped.
        if (!app)
            return;
        // The application object serves as the context because it belongs to the main thread, and
        // using the model would mean reading `self` on this one.
        QMetaObject::invokeMethod(
            app,
            [self, found] {
                if (!self)
                    return;
                self->m_probing = false;
                // A result given meanwhile stands: replacing it would rebuild the offers shown
                // from it, under the pointer of whoever holds them.
                if (self->m_installedAgents.isEmpty())
                    self->setInstalledAgents(found);
            },
            Qt::QueuedConnection);
    };
    // Each probe is a login shell of its own: after the first frame, and on a thread of the
    // blocking pool, so a slow shell never holds a thread that painting waits for.
    StartupWork::later([probe] { BlockingWork::start(probe); });
}

void TerminalsModel::registerShell(const QUuid& tab, qint32 pid)
{
    m_shellPIDs.insert(tab, pid);
    startPolling();
}

void TerminalsModel::unregisterShell(const QUuid& tab)
{
    // Clearing the entry and the dismissal lets a later shell in the same tab start afresh. The
    // timer is left alone: its next tick stops it if no shells remain.
    m_shellPIDs.remove(tab);
    if (m_runningAgents.remove(tab) > 0)
        emit runningAgentsChanged();
    setDismissed(tab, false);
}

void TerminalsModel::startPolling()
{
    if (m_pollTimer)
        return;
    // Single-shot and re-armed after the pass, so a slow pass delays the next one instead of
    // piling up behind it. The first pass comes one interval after the shell is registered.
    m_pollTimer = Clock::shared().makeTimer(pollIntervalMs, Clock::TimerKind::singleShot, [this] {
        if (m_shellPIDs.isEmpty()) {
            // With the timer gone isPolling() turns false, and the next registerShell() makes a
            // new one.
            m_pollTimer.reset();
            return;
        }
        pollAgents();
        if (m_pollTimer)
            m_pollTimer->start();
    });
    m_pollTimer->start();
}

void TerminalsModel::pollAgents()
{
    // Iterates over a copy, since pollTab() signals and a listener may register or unregister
    // shells during the loop.
    const auto shells = m_shellPIDs;
    // Cleared before the pass so that it sees the processes of this moment, and after it so that
    // no table is held until the next.
    m_passSnapshot.reset();
    for (auto it = shells.cbegin(); it != shells.cend(); ++it)
        pollTab(it.key(), it.value());
    m_passSnapshot.reset();
}

void TerminalsModel::pollTab(const QUuid& id, qint32 shellPid)
{
    const auto found = m_agentQuery ? m_agentQuery(shellPid, serverName) : std::nullopt;
    const auto previousIt = m_runningAgents.constFind(id);
    // Copied out of the map, because the entry may be removed or replaced below while the old
    // values are still needed.
    const std::optional<RunningAgent> previous =
        previousIt == m_runningAgents.cend() ? std::nullopt : std::optional(*previousIt);
    if (!found) {
        if (previous) {
            m_runningAgents.remove(id);
            emit runningAgentsChanged();
            // Once the tool has ended its dismissal lapses too, so the next one started in this
            // tab can show the band.
            setDismissed(id, false);
        }
        return;
    }
    // Three things count as connected: the tool's arguments name the server, the tab was opened
    // for an agent, or this same process was marked connected before.
    bool connected = found->namesServer;
    if (const Tab* t = tab(id); t && t->agent)
        connected = true;
    // Keeps the mark set by noteClientConnected(), which the next pass would otherwise undo when
    // the arguments do not name the server. It is tied to the process: a mark on pid 500 does not
    // carry over to pid 501.
    if (previous && previous->pid == found->pid && previous->connected)
        connected = true;
    // A dismissal holds for one process; another pid brings the band back.
    if (!previous || previous->pid != found->pid)
        setDismissed(id, false);
    const RunningAgent entry{found->agent, connected, found->pid};
    if (!previous || !(*previous == entry)) {
        m_runningAgents.insert(id, entry);
        emit runningAgentsChanged();
    }
}

void TerminalsModel::noteClientConnected(const QString& clientName, const std::optional<QUuid>& terminal)
{
    bool changed = false;
    if (!terminal) {
        const QString name = clientName.toLower();
        // Without a terminal only the client's name is known, so every unconnected tool of that
        // kind is marked: with Codex running in two tabs, both become connected.
        for (auto it = m_runningAgents.begin(); it != m_runningAgents.end(); ++it) {
            if (it->connected)
                continue;
            if ((it->agent == ExternalAgent::claudeCode && name.contains(QLatin1String("claude")))
                || (it->agent == ExternalAgent::codex && name.contains(QLatin1String("codex")))) {
                it->connected = true;
                changed = true;
            }
        }
    } else {
        // A tool whose process title hides its arguments may not have been seen yet.
        if (!m_runningAgents.contains(*terminal)) {
            if (const auto shell = m_shellPIDs.constFind(*terminal); shell != m_shellPIDs.cend()) {
                // Looks at this one tab at once, with a table of its own, instead of waiting for
                // the next tick.
                m_passSnapshot.reset();
                pollTab(*terminal, *shell);
                m_passSnapshot.reset();
            }
        }
        // Looked up afresh, as pollTab() may just have added the entry and signalled it. If it is
        // already connected, no further signal follows.
        if (auto it = m_runningAgents.find(*terminal); it != m_runningAgents.end() && !it->connected) {
            it->connected = true;
            changed = true;
        }
    }
    if (changed)
        emit runningAgentsChanged();
}

std::optional<TerminalsModel::RunningAgent> TerminalsModel::unconnectedAgentBand() const
{
    // Only the current tab counts; an agent in the split tab gives no band until that tab becomes
    // current.
    if (!m_currentID)
        return std::nullopt;
    const auto it = m_runningAgents.constFind(*m_currentID);
    if (it == m_runningAgents.cend() || it->connected)
        return std::nullopt;
    if (m_dismissedBands.contains(*m_currentID))
        return std::nullopt;
    return *it;
}

// Lasts until the tool ends, another process takes its place or the tab's shell is unregistered.
void TerminalsModel::dismissBand(const QUuid& tab) { setDismissed(tab, true); }

void TerminalsModel::setDismissed(const QUuid& tab, bool dismissed)
{
    if (m_dismissedBands.contains(tab) == dismissed)
        return;
    if (dismissed)
        m_dismissedBands.insert(tab);
    else
        m_dismissedBands.remove(tab);
    emit dismissedBandsChanged();
}

QString TerminalsModel::preferenceKey(const QString& name) const
{
    // For the root path "/p" and the name "dock" the key is "terminal./p.dock", so a project
    // opened from another path starts with the defaults.
    return QStringLiteral("terminal.") + m_rootPath + QLatin1Char('.') + name;
}

// A stored share above 0 is clamped; 0, a negative share, a value that reads as no finite
// number and a missing one give the default.
double TerminalsModel::storedFraction(const QString& name, double fallback) const
{
    const auto stored = m_defaults.object(preferenceKey(name));
    if (!stored)
        return fallback;
    const double value = Preferences::readsAsDouble(*stored);
    if (!std::isfinite(value) || !(value > 0))
        return fallback;
    return clamped(value);
}

// Compares the derived placement before and after, since both the chosen side and the work width
// feed it. At a width of 600, changing from left to right leaves the placement at the bottom and
// gives no placementChanged. The change's own signal comes first.
template <typename Change>
void TerminalsModel::keepingPlacement(Change change)
{
    const Dock before = placement();
    change();
    if (placement() != before)
        emit placementChanged();
}

void TerminalsModel::setIsOpen(bool value)
{
    if (m_isOpen == value)
        return;
    m_isOpen = value;
    emit isOpenChanged();
}

void TerminalsModel::setDock(Dock value)
{
    // Stored ahead of the equality check, so choosing the bottom while nothing is stored still
    // records that choice.
    m_defaults.setString(preferenceKey(dockName), toString(value));
    if (m_dock == value)
        return;
    keepingPlacement([&] {
        m_dock = value;
        emit dockChanged();
    });
}

TerminalsModel::Dock TerminalsModel::placement() const
{
    // The chosen side stays in m_dock, so it returns when the window widens: left gives the bottom
    // at 600 and left again at 640.
    if (isSide(m_dock) && m_workSize.width > 0 && m_workSize.width < narrowWorkWidth)
        return Dock::bottom;
    return m_dock;
}

void TerminalsModel::setRightFraction(double value)
{
    // Takes the share as given, without clamping; setFraction() clamps first. The width follows at
    // the next resolve().
    m_defaults.setDouble(preferenceKey(rightFractionName), value);
    if (m_rightFraction == value)
        return;
    m_rightFraction = value;
    emit rightFractionChanged();
}

void TerminalsModel::setBottomFraction(double value)
{
    m_defaults.setDouble(preferenceKey(bottomFractionName), value);
    if (m_bottomFraction == value)
        return;
    m_bottomFraction = value;
    emit bottomFractionChanged();
}

double TerminalsModel::fraction() const
{
    // Left and right use the same share, so moving the panel between the sides keeps its width.
    return placement() == Dock::bottom ? m_bottomFraction : m_rightFraction;
}

void TerminalsModel::resolve(Size work)
{
    // The new area is in place before the sizes are derived, so a change of placement is signalled
    // ahead of widthChanged and heightChanged.
    if (!(m_workSize == work)) {
        keepingPlacement([&] {
            m_workSize = work;
            emit workSizeChanged();
        });
    }
    const double width = panelLength(work.width, m_rightFraction, minimumWidth);
    if (width != m_width) {
        m_width = width;
        emit widthChanged();
    }
    const double height = panelLength(work.height, m_bottomFraction, minimumHeight);
    // Height changes of up to half a point are passed over, unlike those of the width. The
    // comparison is with the last height accepted, so small steps add up: from 260, 260.4 is
    // ignored and 260.6 goes through.
    if (std::abs(height - m_height) > 0.5) {
        m_height = height;
        emit heightChanged();
    }
}

void TerminalsModel::setFraction(double share)
{
    // clamped() would let NaN through, as both of its comparisons are false, and it would then be
    // stored.
    if (std::isnan(share))
        return;
    const double value = clamped(share);
    if (placement() == Dock::bottom)
        setBottomFraction(value);
    else
        setRightFraction(value);
    // The work area is the same, so only the sizes can signal here.
    resolve(m_workSize);
}

double TerminalsModel::clamped(double share)
{
    if (share <= 0.15)
        return 0.15;
    if (share > 0.85)
        return 0.85;
    return share;
}

double TerminalsModel::snapped(double share, double total)
{
    if (std::isnan(share))
        return share;
    const double value = clamped(share);
    // Without a positive length there is no distance in points to measure, so the share is only
    // clamped.
    if (!(total > 0))
        return value;
    constexpr std::array candidates{1.0 / 3, 1.0 / 2, 2.0 / 3};
    double nearest = candidates[0];
    for (const double candidate : candidates) {
        if (std::abs(candidate - value) < std::abs(nearest - value))
            nearest = candidate;
    }
    // The distance is measured in points, not as a share: 0.49 of 900 lies 9 points from the half
    // and snaps to it, while 0.49 of 1200 lies 12 away and stays.
    return total * std::abs(nearest - value) < 10 ? nearest : value;
}

} // namespace wexly

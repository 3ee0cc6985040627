// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The automation harness: options, the scripted run of one project window, its steps and
// the window capture. Nothing here acts without its command-line option.

#include "services/platform/TraceLog.h"

#include "domain/diff/LineDiff.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

class QWidget;

namespace wexly {
enum class GitFileState;
enum class PaletteMode;
class HarnessHost;
class ProjectBoards;
class ProjectModel;
class WindowLayout;
struct HarnessMenu;
struct HarnessMenuItem;
}

namespace wexly::DebugSnapshot {

// The value of an option: the argument after its first occurrence, if any follows.
std::optional<QString> argument(const QString& name, const QStringList& arguments);
// The same over the process arguments; callable from any thread.
std::optional<QString> argument(const QString& name);

// The trace log (any thread).
inline void log(const QString& message) { TraceLog::log(message); }
template <class Message>
void trace(QStringView category, Message&& message)
{
    TraceLog::trace(category, std::forward<Message>(message));
}

// Once per process, for the window whose folder --project names: prunes the other windows,
// places the window, seeds demo notes, and runs --script. Call it after the model has loaded.
// The host outlives every task the run starts (it lives as long as the application).
// The shown window titled with the project folder's name, where the probes act.
QWidget* projectWindow(const ProjectModel& model);

void runScriptedActions(ProjectModel& model, HarnessHost& host);
void runScriptedActions(ProjectModel& model, HarnessHost& host, const QStringList& arguments);
// Whether a scripted run has happened in this process.
bool scriptedRan();
void resetScriptedRanForTesting();

// Runs the steps of a --script value on the model, in order, in one pass.
void runScript(ProjectModel& model, HarnessHost& host, QStringView script);
// The step names in the order they are matched.
const QStringList& stepNames();

// Closes the other titled windows, keeping the first visible one titled `projectName`.
void pruneWindows(HarnessHost& host, const QString& projectName);

// The four demo notes on the model's board, editing ended and everything selected.
void demoSeed(ProjectModel& model);

// Writes the board file of a newer format into the project's boards folder (created only
// there, never through a link, never replacing a file) and lists it as unreadable. The
// written path, or nothing when the write was refused.
std::optional<QString> writeNewerBoardFile(ProjectModel& model);

// "[menu] " lines of a menu bar, one per menu, each ending in a line feed.
QStringList menuLines(const QList<HarnessMenu>& menus);
QString menuItemText(const HarnessMenuItem& item);
// "[windows] " line of the host's windows.
QString windowsLine(HarnessHost& host);
// Entries in double quotes (quotes, backslashes and line feeds escaped), in brackets.
QString printedEntries(const QStringList& entries);

// The editor's steps: typing, keys, tab clicks, saving and closing (EditorSteps.cpp).
void typeCode(ProjectModel& model, const std::optional<QString>& argument);
// Types the argument at the document's end, presses Tab and logs the file as saved.
void pressTab(ProjectModel& model, const std::optional<QString>& argument);
// Moves the pointer over the character at line-column so the editor's hover opens there.
void hoverAt(ProjectModel& model, const std::optional<QString>& argument);
// The L-C of hoverAt: exactly two numbers, line 6 column 16 without an argument.
std::optional<std::pair<int, int>> hoverPosition(const std::optional<QString>& argument);
void typeKeys(ProjectModel& model, const std::optional<QString>& argument);
void pressReturnAt(ProjectModel& model, const std::optional<QString>& argument);
void clickTabs(ProjectModel& model);
void saveLater(ProjectModel& model, const std::optional<QString>& argument);
void closeActiveLater(ProjectModel& model, const std::optional<QString>& argument);
// A step's delay in seconds: 7 without one or when it reads as no finite number; negative: 0.
double stepDelay(const std::optional<QString>& argument);
// A text on one line in double quotes: quotes, backslashes, line feeds, returns, tabs escaped,
// other control characters as \u escapes.
QString quotedText(const QString& text);
// A text as given but its control characters as \u escapes: a script's argument in an entry
// keeps the entry on one line.
QString lineText(const QString& text);
// "[viewport] " line of the board shown and the window's panel areas.
QString viewportLine(const ProjectBoards& boards, const WindowLayout& layout);

// The editor commands' steps (EditorCommandSteps.cpp). After 2 s the caret goes just inside
// the first occurrence of the argument in the active editor; then the rename field opens, or
// references are asked until more than one is found (30 attempts, 0.7 s apart).
inline constexpr int referenceAttempts = 30;
inline constexpr int referenceRetryMs = 700;
void referencesOrRenameAt(ProjectModel& model, bool rename, const std::optional<QString>& argument);
// The wait of paletteSymbols in seconds: 3 unless the argument is a finite number; negative: 0.
double paletteSymbolsDelay(const std::optional<QString>& argument);
void paletteLater(ProjectModel& model, PaletteMode mode, double seconds);
void problemsLater(ProjectModel& model);
void showDiffLater(ProjectModel& model);
// After 3 s, the "[git] " state and marks lines.
void gitProbe(ProjectModel& model);
QString gitStateLine(bool isRepository, const std::optional<QString>& head, const QHash<QString, GitFileState>& files,
                     const QSet<QString>& folders);
QString gitMarksLine(const QList<LineDiff::Change>& changes);

// Task steps that act a moment later (ProbeTasks.cpp).
void textSizeLater(ProjectModel& model, const std::optional<QString>& argument);
void typePromptLater(ProjectModel& model, const std::optional<QString>& argument);
// "[search] " line of the matches 2 s later.
void searchLater(ProjectModel& model);
void openFirstMatchLater(ProjectModel& model);
void replaceUILater(ProjectModel& model, const std::optional<QString>& argument);
void scrollRightLater(ProjectModel& model);
// The premium voice's service: the user line (a digest of the uid) of an ID token, empty when
// its payload cannot be read; the reply line of a status, a body and its time.
QString ttsUserLine(const QString& token);
QString ttsReplyLine(int status, const QByteArray& body, double seconds);
void ttsCheck();

// The slide show's timed steps (SlideShowSteps.cpp).
void presentAfter(ProjectModel& model, const std::optional<QString>& argument);
void presentBrieflyLater(ProjectModel& model);

// Tasks the steps started that have not ended yet; tests stop the rest before their clock goes.
int runningTasks();
void stopTasksForTesting();

// Seconds to wait before a capture: --snapshot-delay when it reads as a finite number.
double snapshotDelay(double fallback, const QStringList& arguments);

// With --snapshot, captures the project window to that path after the delay.
void scheduleIfRequested(double delay);

// Draws the widest visible window titled with the project's name (every visible window
// without --project) into a PNG file at `path`. Every failure is silent.
void capture(const QString& path, const std::optional<QString>& window = std::nullopt);

} // namespace wexly::DebugSnapshot

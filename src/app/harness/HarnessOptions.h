// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The harness's command-line options, read from one argument list.

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace wexly {

struct HarnessOptions {
    std::optional<QString> project;
    std::optional<QString> windowFrame;
    bool demoSeed = false;
    std::optional<QString> ask;
    std::optional<QString> perf;
    std::optional<QString> script;
    std::optional<QString> snapshot;
    std::optional<QString> snapshotDelay;
    std::optional<QString> trace;
    // A file of scripted model calls that every project's agent plays instead of a provider.
    std::optional<QString> agentScript;
    // A Messages API on this machine (http on a loopback address) that every project's agent
    // streams from, with the stored API key.
    std::optional<QString> messagesEndpoint;
    // A folder holding a language add-on catalogue (catalog.json and its lock folders) read in
    // place of the bundled one, so a run installs add-ons from local packages.
    std::optional<QString> addonCatalog;
    // Milliseconds the process stays busy once its termination began, as one writing a large
    // board does: tests start the application again while it is closing.
    std::optional<QString> slowExit;
    // "--script" or "--checks" among the arguments: editor tab frames are recorded.
    bool recordsTabFrames = false;

    static HarnessOptions read(const QStringList& arguments);

    // The options a relaunched process starts with again, each with its value: --project,
    // --script, --trace and --agent-script, in that order. Nothing outside a scripted run
    // (no --project and --script values), so a plain start relaunches plain; options that
    // act once (--ask, --demo-seed, --perf, --snapshot) are never repeated.
    static QStringList carried(const QStringList& arguments);

    // The value of --perf when it is a whole decimal number.
    std::optional<qint64> perfCount() const;
    // The value of --slow-exit, at most a minute; nothing when it is not a whole number.
    std::optional<qint64> slowExitMs() const;
};

// The window frame of a "left,top,width,height" value on a screen, in the screen's top-left
// coordinates: pieces that are not numbers are dropped and exactly four must remain. Nothing
// when one is not finite or negative, a size is empty, or the frame leaves the coordinate range.
std::optional<QRect> windowFrame(QStringView value, const QRect& screen);

// The parts of one script piece: [name] or [name, argument]; empty for a piece of colons.
QStringList stepParts(QStringView piece);
// The steps of a --script value, empty pieces dropped.
QList<QStringList> readScript(QStringView script);

// The numbers of presentAfter's argument: a, b, c, d, e with their defaults; whole numbers
// cut toward zero and kept within 32 bits, numbers that are not finite dropped.
struct PresentAfter {
    double seconds = 4;
    qint64 b = 1;
    qint64 c = 0;
    qint64 d = 0;
    double e = 1.5;
    friend bool operator==(const PresentAfter&, const PresentAfter&) = default;
};
PresentAfter presentAfterNumbers(const std::optional<QString>& argument);

} // namespace wexly

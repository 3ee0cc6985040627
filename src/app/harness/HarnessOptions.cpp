// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/harness/HarnessOptions.h"

#include "domain/core/NumberText.h"

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Turns the argument list into optional strings and flags, then parses the compact values some
// options carry: a frame, a script, a list of numbers. An option's value is whatever argument
// follows the first occurrence of its name, and a name at the very end counts as having none. The
// text is stored unparsed, so a bad number shows up only when perfCount, slowExitMs or one of the
// free parsers is called. Those parsers keep no state and answer bad input with nothing, an empty
// list or defaults.
std::optional<QString> valueAfter(const QStringList& arguments, const QString& name)
{
    const qsizetype at = arguments.indexOf(name);
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return arguments[at + 1];
}

// X11 and most window systems keep window coordinates in 16 signed bits.
constexpr double coordinateLimit = 32767;

} // namespace

HarnessOptions HarnessOptions::read(const QStringList& arguments)
{
    HarnessOptions options;
    options.project = valueAfter(arguments, QStringLiteral("--project"));
    options.windowFrame = valueAfter(arguments, QStringLiteral("--window-frame"));
    options.demoSeed = arguments.contains(QStringLiteral("--demo-seed"));
    options.ask = valueAfter(arguments, QStringLiteral("--ask"));
    options.perf = valueAfter(arguments, QStringLiteral("--perf"));
    options.script = valueAfter(arguments, QStringLiteral("--script"));
    options.snapshot = valueAfter(arguments, QStringLiteral("--snapshot"));
    options.snapshotDelay = valueAfter(arguments, QStringLiteral("--snapshot-delay"));
    options.trace = valueAfter(arguments, QStringLiteral("--trace"));
    options.agentScript = valueAfter(arguments, QStringLiteral("--agent-script"));
    options.messagesEndpoint = valueAfter(arguments, QStringLiteral("--messages-endpoint"));
    options.addonCatalog = valueAfter(arguments, QStringLiteral("--addon-catalog"));
    options.slowExit = valueAfter(arguments, QStringLiteral("--slow-exit"));
    // Presence alone decides here: a trailing "--script" without a value leaves `script` empty but
    // still turns the recording on.
    options.recordsTabFrames =
        arguments.contains(QStringLiteral("--script")) || arguments.contains(QStringLiteral("--checks"));
    return options;
}

QStringList HarnessOptions::carried(const QStringList& arguments)
{
    const HarnessOptions options = read(arguments);
    if (!options.project || !options.script)
        return {};
    // Rebuilt from the parsed values, so the order is fixed and a repeated option shrinks to its
    // first value: "--trace t --project p --script s" becomes "--project p --script s --trace t".
    QStringList kept{QStringLiteral("--project"), *options.project, QStringLiteral("--script"), *options.script};
    if (options.trace)
        kept << QStringLiteral("--trace") << *options.trace;
    if (options.agentScript)
        kept << QStringLiteral("--agent-script") << *options.agentScript;
    return kept;
}

std::optional<qint64> HarnessOptions::perfCount() const
{
    // Sign and size are not checked here; seedCommands clamps the number of notes it creates.
    return perf ? integerFromText(*perf) : std::nullopt;
}

std::optional<qint64> HarnessOptions::slowExitMs() const
{
    const std::optional<qint64> ms = slowExit ? integerFromText(*slowExit) : std::nullopt;
    if (!ms || *ms < 0)
        return std::nullopt;
    // The cap bounds how long an exit can be held up: 90000 gives 60000, while 2500 stays as it
    // is.
    return std::min<qint64>(*ms, 60000);
}

std::optional<QRect> windowFrame(QStringView value, const QRect& screen)
{
    QList<double> numbers;
    // Empty pieces vanish before the count is checked, so "10,,20,800,600" still yields four
    // numbers.
    for (QStringView piece : value.split(u',', Qt::SkipEmptyParts)) {
        if (const std::optional<double> number = doubleFromText(piece))
            numbers.append(*number);
    }
    if (numbers.size() != 4)
        return std::nullopt;
    for (double number : numbers) {
        // Must come before the conversions to int below, which are undefined for values that are
        // not finite.
        if (!std::isfinite(number) || number < 0)
            return std::nullopt;
    }
    const double left = screen.x() + numbers[0];
    const double top = screen.y() + numbers[1];
    // Sizes are rounded before the test for an empty one: 0.4 becomes 0 and is refused, 0.5
    // becomes 1 and passes.
    const double width = std::round(numbers[2]);
    const double height = std::round(numbers[3]);
    // Compared as doubles, so a huge value is refused before it could overflow an int. On a screen
    // at (100, 50), "10,20,800,600" passes and gives a frame at (110, 70) of 800 by 600.
    if (width < 1 || height < 1 || left + width > coordinateLimit || top + height > coordinateLimit)
        return std::nullopt;
    return QRect(int(std::round(left)), int(std::round(top)), int(width), int(height));
}

QStringList stepParts(QStringView piece)
{
    qsizetype start = 0;
    while (start < piece.size() && piece[start] == u':')
        ++start;
    if (start == piece.size())
        return {};
    // Only the first colon after the name splits, so an argument may hold colons itself:
    // ":open:a:b" gives [open, a:b], and "open:" gives just [open].
    const qsizetype colon = piece.indexOf(u':', start);
    if (colon < 0)
        return {piece.mid(start).toString()};
    QStringList parts{piece.mid(start, colon - start).toString()};
    if (colon + 1 < piece.size())
        parts.append(piece.mid(colon + 1).toString());
    return parts;
}

QList<QStringList> readScript(QStringView script)
{
    QList<QStringList> steps;
    // Commas are split off first, so a step's argument can never contain one.
    for (QStringView piece : script.split(u',', Qt::SkipEmptyParts)) {
        QStringList parts = stepParts(piece);
        if (!parts.isEmpty())
            steps.append(std::move(parts));
    }
    return steps;
}

PresentAfter presentAfterNumbers(const std::optional<QString>& argument)
{
    QList<double> numbers;
    if (argument) {
        for (QStringView piece : QStringView(*argument).split(u':', Qt::SkipEmptyParts)) {
            const std::optional<double> number = doubleFromText(piece);
            // A dropped piece moves the later ones forward: "2:x:5" gives seconds 2 and b 5, not c
            // 5.
            if (number && std::isfinite(*number))
                numbers.append(*number);
        }
    }
    const auto whole = [&](qsizetype at, qint64 fallback) -> qint64 {
        if (at >= numbers.size())
            return fallback;
        // Cut toward zero and kept where later arithmetic on counts cannot overflow.
        return qint64(std::clamp(std::trunc(numbers[at]), -2147483648.0, 2147483647.0));
    };
    PresentAfter result;
    if (!numbers.isEmpty())
        result.seconds = numbers[0];
    result.b = whole(1, 1);
    result.c = whole(2, 0);
    result.d = whole(3, 0);
    if (numbers.size() > 4)
        result.e = numbers[4];
    return result;
}

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/harness/DebugTabFrames.h"

#include <QtCore/QCoreApplication>

#include <optional>

namespace wexly::DebugTabFrames {

namespace {

// Empty until a test sets it, and then it outranks the command line.
std::optional<bool>& override()
{
    static std::optional<bool> value;
    return value;
}

QHash<QString, Rect>& store()
{
    static QHash<QString, Rect> frames;
    return frames;
}

} // namespace

bool enabledFor(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--script")) || arguments.contains(QStringLiteral("--checks"));
}

bool enabled()
{
    // This asks whether an override is present, not what it holds, so a test's false wins even in
    // a run started with "--script".
    if (override())
        return *override();
    // Worked out on the first call without an override; clearForTesting does not undo it.
    static const bool value = enabledFor(QCoreApplication::arguments());
    return value;
}

const QHash<QString, Rect>& frames()
{
    return store();
}

void record(const QString& key, const Rect& frame)
{
    if (enabled())
        store().insert(key, frame);
}

void setEnabledForTesting(bool value)
{
    override() = value;
}

void clearForTesting()
{
    store().clear();
    override().reset();
}

} // namespace wexly::DebugTabFrames

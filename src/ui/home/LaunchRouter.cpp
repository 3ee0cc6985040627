// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/home/LaunchRouter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

namespace wexly::LaunchRouter {

namespace {

// Looks for a project path among the arguments and decides whether a window has to open for it.
// decide changes nothing itself; openIfRequested gives it the state and the working directory,
// records the outcome and calls open.
QString standardized(const QString& path, const QString& currentDirectory)
{
    // An absolute path ignores the directory; "../b" seen from "/home/a" becomes "/home/b".
    return QDir::cleanPath(QDir(currentDirectory).absoluteFilePath(path));
}

} // namespace

Decision decide(bool done, const QStringList& arguments, const std::optional<Project>& current,
                const QString& currentDirectory)
{
    if (done)
        return {};
    const qsizetype at = arguments.indexOf(QStringLiteral("--project"));
    // A flag with no value after it leaves the request untaken: at 2 of 3 arguments, 3 >= 3.
    if (at < 0 || at + 1 >= arguments.size())
        return {};
    const QString requested = standardized(arguments[at + 1], currentDirectory);
    if (current && standardized(current->rootURL, currentDirectory) == requested)
        return {true, std::nullopt};
    return {true, Project{requested}};
}

State& shared()
{
    static State state;
    return state;
}

void openIfRequested(State& state, const std::optional<Project>& current,
                     const std::function<void(const Project&)>& open, const QStringList& arguments)
{
    const Decision decision = decide(state.done, arguments, current, QDir::currentPath());
    // Marked before open runs, so a window that appears during that call finds the request taken.
    if (decision.takes)
        state.done = true;
    if (decision.open && open)
        open(*decision.open);
}

void openIfRequested(const std::optional<Project>& current, const std::function<void(const Project&)>& open)
{
    openIfRequested(shared(), current, open, QCoreApplication::arguments());
}

} // namespace wexly::LaunchRouter

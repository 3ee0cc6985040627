// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command-line request "--project": the first window to come on screen after launch that
// finds it opens that project's window, once per process.

#include "domain/project/Project.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace wexly::LaunchRouter {

// Whether the request has been taken; never goes back to false.
struct State {
    bool done = false;
};

// What a window coming on screen does about the request.
struct Decision {
    // The request is taken by this call (the state becomes done).
    bool takes = false;
    // The project window to open; nothing when the caller already shows it.
    std::optional<Project> open;
    friend bool operator==(const Decision&, const Decision&) = default;
};

// The value after the first "--project" of `arguments`, made absolute against
// `currentDirectory` and cleaned of "." and ".." (no check that it exists), compared with
// the project the calling window shows (`current`, cleaned the same way).
Decision decide(bool done, const QStringList& arguments, const std::optional<Project>& current,
                const QString& currentDirectory);

// The process's own state.
State& shared();

// Decides over `state` and calls `open` when a window should open.
void openIfRequested(State& state, const std::optional<Project>& current,
                     const std::function<void(const Project&)>& open, const QStringList& arguments);
// The same over the shared state and the process's arguments and directory.
void openIfRequested(const std::optional<Project>& current, const std::function<void(const Project&)>& open);

} // namespace wexly::LaunchRouter

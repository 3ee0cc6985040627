// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QByteArrayView>
#include <QtCore/QMap>
#include <QtCore/QString>

namespace wexly::LoginShellEnvironment {

using Environment = QMap<QString, QString>;

// The environment of the person's login shell, asked once per process (interactive login,
// 5 s limit); the application's own environment when that fails. Blocks the first caller
// until the shell answers; prefetch() starts the question early on a worker thread (once the
// start-up work is released; main thread).
Environment environment();
void prefetch();

// The same question, answered afresh: `shell` run with -l -i -c and a command line that
// prints the environment NUL-separated after a marker, within `timeoutMs`.
Environment ask(const QString& shell, int timeoutMs);
// The variables after the marker of the shell's output; none when the marker is missing.
std::optional<Environment> parse(QByteArrayView output);
// The application's own environment.
Environment processEnvironment();
// Drops the variables through which the application hands its own tokens to terminals.
void removeApplicationSecrets(Environment& environment);

} // namespace wexly::LoginShellEnvironment

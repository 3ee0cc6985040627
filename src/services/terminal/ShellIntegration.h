// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The start-up files of app terminals: the shell loads the person's own start-up files through
// them and then gets `claude()` and `codex()` functions that connect a typed tool to the open
// board. Nothing of the person's is touched; the files live in the application's folder, made
// 0700 with files 0600, and are used only while they are ours and closed to others.

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace wexly::ShellIntegration {

struct Launch {
    QStringList args;
    QMap<QString, QString> environment;
    // For zsh and bash: the place that kept the start-up files from being used, when they
    // could not be (the shell then starts plainly, without the connection functions).
    std::optional<QString> refused;
};

// "shell" in the application's folder.
QString directory();
// ".zshenv", ".zprofile", ".zshrc" to their texts, without the final line feed.
const QMap<QString, QString>& zshFiles();
// The bash file's text, without the final line feed.
const QString& bashRC();
// Writes the files that do not hold their texts; whether all four do now. A link or loose
// modes on the way is refused and nothing is written through it; `refused` names that place.
bool install(QString* refused = nullptr);
// The arguments and extra environment of a tab's shell; for zsh and bash the start-up files
// are installed on the way, and when that fails the shell starts plainly.
Launch launch(const QString& shell, const std::optional<QString>& command, bool connect,
              const QMap<QString, QString>& currentEnvironment);

} // namespace wexly::ShellIntegration

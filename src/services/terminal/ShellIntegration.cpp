// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/terminal/ShellIntegration.h"

#include "services/platform/AppSupport.h"
#include "services/platform/LoginShell.h"
#include "services/project/SafeFile.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace wexly::ShellIntegration {

namespace {

// The start-up files load the person's own files first; then the connection block defines the
// two tool functions when the tab asks for them.
const char* const connectionBlock = R"sh(# Wexly（Tessary）：このターミナルで打った claude・codex を、開いているボードにつなぐ（D69-2）
if [ "${TSRY_CONNECT_CLI:-0}" = "1" ]; then
  claude() {
    case " $* " in *" --mcp-config"*) command claude "$@"; return $?;; esac
    case "$1" in mcp|config|update|doctor|install|setup-token|migrate-installer|plugin|auth|login|logout) command claude "$@"; return $?;; esac
    if [ -n "$TSRY_MCP_CONFIG" ] && [ -n "$TSRY_CLAUDE_SETTINGS" ]; then command claude --mcp-config "$TSRY_MCP_CONFIG" --settings "$TSRY_CLAUDE_SETTINGS" "$@"
    elif [ -n "$TSRY_MCP_CONFIG" ]; then command claude --mcp-config "$TSRY_MCP_CONFIG" "$@"; else command claude "$@"; fi
  }
  codex() {
    case " $* " in *"mcp_servers.wexly"*) command codex "$@"; return $?;; esac
    if [ -n "$TSRY_BOARD_URL" ]; then
      command codex -c "mcp_servers.wexly.url=\"$TSRY_BOARD_URL\"" -c 'mcp_servers.wexly.bearer_token_env_var="TSRY_BOARD_TOKEN"' -c 'mcp_servers.wexly.default_tools_approval_mode="approve"' "$@"
    else command codex "$@"; fi
  }
fi)sh";

// launch points ZDOTDIR at our folder, so zsh reads these files instead of the person's, and each
// one sources its counterpart. An unset or empty TSRY_USER_ZDOTDIR falls back to the home folder.
const char* const zshEnv = R"sh([ -f "${TSRY_USER_ZDOTDIR:-$HOME}/.zshenv" ] && source "${TSRY_USER_ZDOTDIR:-$HOME}/.zshenv")sh";
const char* const zshProfile = R"sh([ -f "${TSRY_USER_ZDOTDIR:-$HOME}/.zprofile" ] && source "${TSRY_USER_ZDOTDIR:-$HOME}/.zprofile")sh";
const char* const zshRCHead = R"sh([ -f "${TSRY_USER_ZDOTDIR:-$HOME}/.zshrc" ] && source "${TSRY_USER_ZDOTDIR:-$HOME}/.zshrc")sh";
// Comes at the end of .zshrc, the last of our files: set back in an earlier one, ZDOTDIR would
// send zsh past our .zshrc and the tool functions would be missing.
const char* const zshRCTail = R"sh(# この後（.zlogin と、ここから開くシェル）は、ふだんの場所を読む
ZDOTDIR="${TSRY_USER_ZDOTDIR:-$HOME}")sh";
// Bash started with --rcfile is no login shell, so this reads what a login shell would:
// /etc/profile, then the first of the three personal files that exists.
const char* const bashHead = R"sh([ -f /etc/profile ] && . /etc/profile
if [ -f "$HOME/.bash_profile" ]; then . "$HOME/.bash_profile"
elif [ -f "$HOME/.bash_login" ]; then . "$HOME/.bash_login"
elif [ -f "$HOME/.profile" ]; then . "$HOME/.profile"
fi)sh";

constexpr int folderMode = 0700;
constexpr int fileMode = 0600;

// A folder or file of the start-up files is used only when it is ours and nobody else may
// write into it: a shell reads these at every start.
bool ownedAndClosed(int fd, bool folder)
{
    struct stat info {};
    // Asked of the open descriptor, so the answer holds for the very folder or file used
    // afterwards, whatever its path names by then.
    if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid())
        return false;
    if (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode))
        return false;
    // A folder must be closed to others altogether, a file only to their writing: a folder with
    // mode 0755 is refused, a file with 0644 passes.
    return (info.st_mode & (folder ? 077 : 022)) == 0;
}

// Writes the file unless it already holds the text from us with safe modes. A link in its
// place is neither followed nor replaced.
bool write(int folder, const QString& name, const QByteArray& wanted)
{
    struct stat info {};
    // One byte more than the wanted text is enough to tell a longer file from a match.
    const auto held = SafeFile::readAt(folder, name, wanted.size() + 1, SafeFile::Link::refuse, &info);
    // Stricter than ownedAndClosed: the right text with mode 0644 is written again, to get
    // fileMode.
    if (held && *held == wanted && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0)
        return true;
    // Other read errors, such as a missing file, go on to the writing.
    if (!held && held.error().kind == SafeFile::ReadError::Kind::link)
        return false;
    return SafeFile::writeAt(folder, name, wanted, SafeFile::takeTicket(), fileMode);
}

} // namespace

QString directory() { return AppSupport::base() + QStringLiteral("/shell"); }

// File names and their texts, without the final newline, which install adds. Built once, at first
// use.
const QMap<QString, QString>& zshFiles()
{
    static const QMap<QString, QString> files{
        {QStringLiteral(".zshenv"), QString::fromUtf8(zshEnv)},
        {QStringLiteral(".zprofile"), QString::fromUtf8(zshProfile)},
        {QStringLiteral(".zshrc"), QString::fromUtf8(zshRCHead) + QLatin1Char('\n') + QString::fromUtf8(connectionBlock)
                                       + QLatin1Char('\n') + QString::fromUtf8(zshRCTail)},
    };
    return files;
}

const QString& bashRC()
{
    static const QString text = QString::fromUtf8(bashHead) + QLatin1Char('\n') + QString::fromUtf8(connectionBlock);
    return text;
}

// Works from the outside in and checks each folder before writing into it. The first failure ends
// it and names the place in `refused`; files already written stay. Run again, it rewrites only
// what differs.
bool install(QString* refused)
{
    const QString base = AppSupport::base();
    const auto fail = [refused](const QString& place) {
        if (refused)
            *refused = place;
        return false;
    };
    if (!QDir().mkpath(base))
        return fail(base);
    const QString folder = directory();
    auto shell = SafeFile::openFolder(base, {QStringLiteral("shell")}, folderMode);
    if (!shell || !ownedAndClosed(shell->get(), true))
        return fail(folder);
    // Opened from the descriptor just checked, not by path, so it lies inside that same folder.
    auto zsh = SafeFile::openFolder(shell->get(), {QStringLiteral("zsh")}, folderMode);
    if (!zsh || !ownedAndClosed(zsh->get(), true))
        return fail(folder + QStringLiteral("/zsh"));
    const auto& files = zshFiles();
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (!write(zsh->get(), it.key(), (it.value() + QLatin1Char('\n')).toUtf8()))
            return fail(folder + QStringLiteral("/zsh/") + it.key());
    }
    if (!write(shell->get(), QStringLiteral("bashrc"), (bashRC() + QLatin1Char('\n')).toUtf8()))
        return fail(folder + QStringLiteral("/bashrc"));
    return true;
}

// Chooses arguments and environment by the shell's file name. Failed start-up files do not prevent
// a launch: the shell then gets the plain login arguments, and `refused` names the place.
Launch launch(const QString& shell, const std::optional<QString>& command, bool connect,
              const QMap<QString, QString>& currentEnvironment)
{
    const QString name = QFileInfo(shell).fileName();
    Launch out;
    out.environment.insert(QStringLiteral("TSRY_CONNECT_CLI"), connect ? QStringLiteral("1") : QStringLiteral("0"));
    const bool ours = name == QLatin1String("zsh") || name == QLatin1String("bash");
    QString refused;
    // Runs at each zsh or bash launch, so deleted or changed files are restored. Another shell,
    // such as fish, installs nothing and leaves `refused` unset.
    const bool installed = ours && install(&refused);
    if (ours && !installed)
        out.refused = refused;
    if (name == QLatin1String("zsh") && installed) {
        // A ZDOTDIR that is set wins, even an empty one, which the start-up files turn into the
        // home folder; otherwise HOME counts, then Qt's home path.
        QString user = currentEnvironment.value(QStringLiteral("ZDOTDIR"));
        if (!currentEnvironment.contains(QStringLiteral("ZDOTDIR")))
            user = currentEnvironment.contains(QStringLiteral("HOME")) ? currentEnvironment.value(QStringLiteral("HOME"))
                                                                       : QDir::homePath();
        out.environment.insert(QStringLiteral("TSRY_USER_ZDOTDIR"), user);
        out.environment.insert(QStringLiteral("ZDOTDIR"), directory() + QStringLiteral("/zsh"));
        out.args = LoginShell::arguments(command);
    } else if (name == QLatin1String("bash") && installed) {
        // Bash wants its long options before the single-letter ones. With -i it reads the rc file
        // even when -c follows.
        out.args = QStringList{QStringLiteral("--rcfile"), directory() + QStringLiteral("/bashrc"), QStringLiteral("-i")};
        if (command)
            out.args << QStringLiteral("-c") << *command;
    } else {
        out.args = LoginShell::arguments(command);
    }
    return out;
}

} // namespace wexly::ShellIntegration

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The developers' trace log: one text file appended to by the harness and, per category
// switched on with --trace, by other subsystems. Never read back by the application.

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <optional>

namespace wexly::TraceLog {

// "tsry-dev.log" in the private per-user folder (PrivateFolder::path).
std::optional<QString> logPath();

// The categories after the first "--trace" argument, split on "," without empty pieces.
QSet<QString> categories(const QStringList& arguments);
// Those of the process, read once.
const QSet<QString>& traced();
bool isTraced(QStringView category);
// Replaces the process's categories (nothing restores them).
void setTracedForTesting(const QSet<QString>& categories);

// Appends the time of day, a blank and the message (which brings its own line feed) as one
// write. Callable from any thread; never fails towards the caller.
// An entry is one line: line breaks and other control characters inside the message are
// written as escapes (\n, \r, \uXXXX), and a message without its line feed gets one.
QString entryLine(const QString& message);
void log(const QString& message);
// Writes the same entry into the file at `path`: O_APPEND, created 0600, never through a link
// (neither the file nor its own folder is followed when a link).
bool appendEntry(const QString& path, const QString& message);

// "[trace:category] " + message + line feed, built only when the category is on.
template <class Message>
void trace(QStringView category, Message&& message)
{
    if (isTraced(category))
        log(QStringLiteral("[trace:") + category.toString() + QStringLiteral("] ") + message() + u'\n');
}

// How "url" lines name an address: its scheme, "://" and its host, nothing of its path or
// query (a sign-in link carries its code there).
QString urlText(const QUrl& url);

// A development folder ("tsry-dev-backups", "tsry-dev-local") in the private folder,
// emptied: what was there is removed first. The folder itself is not created.
std::optional<QString> freshDevFolder(const QString& name);

} // namespace wexly::TraceLog

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

// Read-only access to a project's files for AI agents: listing, numbered excerpts,
// outlines, text and symbol search and the project map. Every text it writes goes to a
// model unchanged, so its wording and limits are fixed. Stateless apart from the outline
// rules, built once; every operation may run on any thread, several at a time.
namespace wexly::ProjectReader {

struct FileEntry {
    QString path; // relative to the root; the name alone for an item resolving outside it
    QString ext;  // lower case, without the dot; empty when the name has none
    qint64 size = 0;

    friend bool operator==(const FileEntry&, const FileEntry&) = default;
};

struct Symbol {
    QString name;
    QString kind; // "type", "func", "table" or "heading"
    qint64 line = 0; // from 1

    friend bool operator==(const Symbol&, const Symbol&) = default;
};
size_t qHash(const Symbol& symbol, size_t seed = 0) noexcept;

struct Excerpt {
    QString body;
    qint64 total = 0;
    qint64 shownFirst = 1; // both ends shown
    qint64 shownLast = 1;

    friend bool operator==(const Excerpt&, const Excerpt&) = default;
};

// Files below the root in walk order, at most `limit`, without hidden names and without
// what `excluded` hides. Links to folders are neither listed nor entered.
QList<FileEntry> files(const QString& root, const QStringList& excluded, qint64 limit);

// Numbered lines of a loaded text. Lines end at LF; a CR before the LF belongs to the break.
Excerpt read(const QString& text, std::optional<qint64> from, std::optional<qint64> to, qint64 maxLines);

QList<Symbol> outline(const QString& text, const QString& ext);
bool supportsOutline(const QString& ext);

// Answers true once the caller's task is cancelled.
using Cancelled = std::function<bool()>;

QString search(const QString& root, const QStringList& excluded, const QString& query, bool regex, bool caseSensitive,
               const std::optional<QString>& pathFilter, const QHash<QString, QString>& unsaved, int limit,
               const Cancelled& cancelled = {});

QString findSymbols(const QString& root, const QStringList& excluded, const QString& query, int limit);

QString map(const QString& root, const QStringList& excluded, int budget);

} // namespace wexly::ProjectReader

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QByteArrayView>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>

#include <functional>
#include <optional>

// The project-wide text search routine: a pure function of its arguments, run off the main
// thread by the person's search and by the agents' text search.
namespace wexly::ProjectSearch {

struct Options {
    bool caseSensitive = false;
    bool wholeWord = false;
    bool regex = false;

    friend bool operator==(const Options&, const Options&) = default;
};

// A location and a length in UTF-16 code units.
struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;

    friend bool operator==(const TextRange&, const TextRange&) = default;
};

struct Match {
    QString path; // relative to the canonical root, or absolute for a file outside it
    int line = 0; // from 1
    int column = 0; // from 1, in UTF-16 code units
    QString text; // the whole line without its break
    TextRange range; // within `text`

    QString id() const;
    friend bool operator==(const Match&, const Match&) = default;
};
size_t qHash(const Match& match, size_t seed = 0) noexcept;

struct FileMatches {
    QString path;
    QList<Match> matches; // in line order, then left to right; never empty

    QString id() const { return path; }
    friend bool operator==(const FileMatches&, const FileMatches&) = default;
};
size_t qHash(const FileMatches& file, size_t seed = 0) noexcept;

struct Result {
    QList<FileMatches> files; // sorted by path in the file browser's order
    int total = 0;
    // Partial, so more may lie beyond: the total reached its limit, the engine gave up on a
    // line, or the search spent its time.
    bool truncated = false;

    friend bool operator==(const Result&, const Result&) = default;
};

// A file's scan ends after this many matches; the search ends once the total reaches the
// total limit. Files larger than the size limit are searched only through an unsaved text.
inline constexpr int fileMatchLimit = 200;
inline constexpr int totalMatchLimit = 2000;
inline constexpr qint64 sizeLimit = 2000000;
// The work one match attempt may take (a tenth of the engine's own limit), the lines of one
// file on which the engine may give up before the file is left for the next, the lines of
// the whole search before it stops, and the time a search may spend matching in all: a
// pattern that backtracks without end costs a bounded time, not an hour, and one file of
// such lines does not hide the files after it.
inline constexpr int attemptLimit = 1000000;
inline constexpr int givenUpLineLimit = 16;
inline constexpr int givenUpSearchLimit = 64;
inline constexpr qint64 matchTimeLimitMs = 5000;
// Only this many leading bytes are looked at for a zero byte.
inline constexpr qsizetype binaryProbeBytes = 4096;

// The query as a regular expression: escaped unless `regex`, inside "\b" for whole words,
// case-insensitive unless `caseSensitive`. Nothing when it does not compile.
std::optional<QRegularExpression> makeRegex(const QString& query, const Options& options);

// The ranges of every non-empty match in one line, in order. A line on which the engine
// gives up (its limit of work per attempt) has no further matches.
using Matcher = std::function<QList<TextRange>(QStringView line)>;
std::optional<Matcher> makeMatcher(const QString& query, const Options& options);

// Whether a zero byte lies within the first bytes.
bool looksBinary(QByteArrayView bytes);

// Answers true once the caller's task is cancelled: the walk then ends with what it found,
// sorted and not truncated. Asked before each entry and now and then within a file, also
// between the matches of one long line.
using Cancelled = std::function<bool()>;
// Whether the walk may read a file or enter a folder, given its result path. Refused files
// are neither read nor counted toward the limits.
using Admit = std::function<bool(const QString& path, bool isFolder)>;

// The text that replaces one match: with `regex` on, `replacement` is a template whose "$"
// followed by digits names the longest existing group ("$0" the whole match), "${name}" a named
// group and "\" takes the next character literally; any other "$" stays. With `regex` off, or
// when the match's range no longer matches exactly on its own, `replacement` is used as it is.
QString replacementText(const Match& match, const QString& query, const Options& options, const QString& replacement);

// The same for the many matches of one search: the pattern is compiled once.
class Replacement {
public:
    Replacement(const QString& query, const Options& options, QString replacement);
    QString textFor(const Match& match) const;

private:
    std::optional<QRegularExpression> m_regex;
    int m_groups = 0;
    QStringList m_names;
    QString m_replacement;
};

// Every match in the files below `root`. `unsaved` maps canonical absolute paths to editor
// texts that replace their files' contents.
Result search(const QString& query, const Options& options, const QString& root,
              const QHash<QString, QString>& unsaved, const Cancelled& cancelled = {}, const Admit& admit = {});

} // namespace wexly::ProjectSearch

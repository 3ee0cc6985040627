// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/search/ProjectSearch.h"

#include "services/lsp/TextPositions.h"
#include "services/platform/Clock.h"
#include "services/project/FileTree.h"
#include "services/project/ProjectWalk.h"
#include "services/search/LiteralFilter.h"

#include <QtCore/QStringDecoder>

#include <simdjson.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace wexly::ProjectSearch {

namespace {

constexpr int cancelCheckLines = 256;
// Within one line, the caller is asked this often (in matches).
constexpr int cancelCheckMatches = 64;

// ICU, whose dialect these patterns are written in, ends a line for "^", "$" and "." at
// CR, LF, CR LF, VT, FF, NEL, LS and PS; PCRE2 does the same with this setting.
const QString icuLineEnds = QStringLiteral("(*ANY)");

// Reads a regular file whole, at most `limit` bytes plus one, into `buffer`. The descriptor
// is opened without blocking and checked before reading, so a FIFO or a device never
// blocks the search. Whether the bytes are there; false also when the file is too large.
bool readRegularAt(int folder, const char* name, qint64 limit, QByteArray& buffer)
{
    const int fd = ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > limit) {
        ::close(fd);
        return false;
    }
    // Room for the size seen now plus a little, so a file that grew is still caught.
    buffer.resize(qsizetype(std::min<qint64>(limit + 1, qint64(info.st_size) + 1)));
    qsizetype filled = 0;
    while (true) {
        if (filled == buffer.size()) {
            if (filled > limit)
                break;
            buffer.resize(qsizetype(std::min<qint64>(limit + 1, qint64(buffer.size()) * 2)));
        }
        const ssize_t got = ::read(fd, buffer.data() + filled, size_t(buffer.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return false;
        }
        if (got == 0)
            break;
        filled += got;
    }
    ::close(fd);
    buffer.truncate(filled);
    return filled <= limit;
}

// The matches of one line, at most a given number, with a bounded work per attempt.
class LineMatcher {
public:
    explicit LineMatcher(const QRegularExpression& regex)
        : m_regex(QStringLiteral("(*LIMIT_MATCH=%1)").arg(attemptLimit) + regex.pattern(), regex.patternOptions())
    {
        m_regex.optimize();
    }

    struct Line {
        QList<TextRange> ranges;
        bool gaveUp = false; // the engine reached its limit of work
        bool cancelled = false;
    };

    Line match(QStringView line, qsizetype limit, const Cancelled& cancelled = {}) const
    {
        Line result;
        // Most lines hold no match: one attempt answers for them.
        const QRegularExpressionMatch first = m_regex.match(line);
        if (!first.isValid()) {
            result.gaveUp = true;
            return result;
        }
        if (!first.hasMatch())
            return result;
        QRegularExpressionMatchIterator it = m_regex.globalMatch(line);
        qsizetype end = 0;
        bool lastEmpty = false;
        int seen = 0;
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            end = match.capturedEnd();
            lastEmpty = match.capturedLength() == 0;
            if (match.capturedLength() > 0) {
                result.ranges.append({match.capturedStart(), match.capturedLength()});
                if (result.ranges.size() >= limit)
                    return result;
            }
            if (++seen % cancelCheckMatches == 0 && cancelled && cancelled()) {
                result.cancelled = true;
                return result;
            }
        }
        // The iteration ends at the line's end or where the engine gave up; one more attempt
        // from the last match tells them apart.
        const qsizetype from = lastEmpty ? end + 1 : end;
        if (from <= line.size() && !m_regex.match(line, from).isValid())
            result.gaveUp = true;
        return result;
    }

private:
    QRegularExpression m_regex;
};

class FileScan {
public:
    FileScan(const LineMatcher& matcher, const Cancelled& cancelled)
        : m_matcher(matcher), m_cancelled(cancelled), m_clock(Clock::shared())
    {
    }

    // Whether the search stops here, more unseen: the engine gave up on too many lines or
    // has spent the search's time.
    bool exhausted() const { return m_givenUp >= givenUpSearchLimit || m_spentMs >= matchTimeLimitMs; }
    // A new file: its own count of lines given up on starts again.
    void startFile() const { m_givenUpInFile = 0; }
    // Whether some line was left unsearched or only partly searched: the result is partial.
    bool partial() const { return m_givenUp > 0 || exhausted(); }

    // Matches of one line; false once the file's list is full, the engine has given up too
    // often or spent its time, or the caller cancelled.
    bool scanLine(const QString& path, int number, QStringView line, QList<Match>& out) const
    {
        const qint64 started = m_clock.monotonicMs();
        const LineMatcher::Line found = m_matcher.match(line, fileMatchLimit + 1 - out.size(), m_cancelled);
        m_spentMs += m_clock.monotonicMs() - started;
        if (found.gaveUp) {
            ++m_givenUp;
            ++m_givenUpInFile;
        }
        if (!found.ranges.isEmpty()) {
            const QString text = line.toString();
            for (const TextRange& range : found.ranges)
                out.append(Match{path, number, int(range.location + 1), text, range});
        }
        return out.size() <= fileMatchLimit && m_givenUpInFile < givenUpLineLimit && !exhausted() && !found.cancelled;
    }

    void scanText(const QString& path, QStringView text, QList<Match>& out) const
    {
        const QList<QStringView> lines = TextPositions::lineContents(text);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i % cancelCheckLines == cancelCheckLines - 1 && m_cancelled && m_cancelled())
                return;
            if (!scanLine(path, int(i + 1), lines[i], out))
                return;
        }
    }

    // Only the lines holding the filter's text go through the engine; lines are split at
    // CR, LF and CR LF in the bytes exactly as the text would be.
    void scanCandidates(const QString& path, QByteArrayView bytes, const LiteralFilter& filter, QList<Match>& out) const
    {
        const char* b = bytes.data();
        const qsizetype n = bytes.size();
        qsizetype scanned = 0;
        qsizetype lineStart = 0;
        int line = 1;
        qsizetype from = 0;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        int checked = 0;
        while (true) {
            const qsizetype at = filter.find(bytes, from);
            if (at < 0)
                return;
            while (scanned < at) {
                const char c = b[scanned];
                if (c == '\n') {
                    ++line;
                    lineStart = ++scanned;
                } else if (c == '\r') {
                    ++line;
                    scanned += scanned + 1 < n && b[scanned + 1] == '\n' ? 2 : 1;
                    lineStart = scanned;
                } else {
                    ++scanned;
                }
            }
            qsizetype lineEnd = std::max(at, lineStart);
            while (lineEnd < n && b[lineEnd] != '\n' && b[lineEnd] != '\r')
                ++lineEnd;
            if (++checked % cancelCheckLines == 0 && m_cancelled && m_cancelled())
                return;
            const QString text = decoder.decode(bytes.sliced(lineStart, lineEnd - lineStart));
            if (!scanLine(path, line, text, out))
                return;
            from = lineEnd;
        }
    }

private:
    const LineMatcher& m_matcher;
    const Cancelled& m_cancelled;
    const Clock& m_clock;
    mutable int m_givenUp = 0;
    mutable int m_givenUpInFile = 0;
    // The time spent in the engine over the whole search: lines that each stay just under
    // the limit of an attempt still add up to a bounded time.
    mutable qint64 m_spentMs = 0;
};

bool isValidUtf8(QByteArrayView bytes)
{
    return simdjson::validate_utf8(bytes.data(), size_t(bytes.size()));
}

} // namespace

QString Match::id() const
{
    return path + u':' + QString::number(line) + u':' + QString::number(column);
}

size_t qHash(const Match& match, size_t seed) noexcept
{
    return qHashMulti(seed, match.path, match.line, match.column, match.text, match.range.location, match.range.length);
}

size_t qHash(const FileMatches& file, size_t seed) noexcept
{
    seed = qHash(file.path, seed);
    for (const Match& match : file.matches)
        seed = qHash(match, seed);
    return seed;
}

std::optional<QRegularExpression> makeRegex(const QString& query, const Options& options)
{
    QString pattern = options.regex ? query : QRegularExpression::escape(query);
    if (options.wholeWord)
        pattern = QStringLiteral("\\b") + pattern + QStringLiteral("\\b");
    QRegularExpression::PatternOptions flags = QRegularExpression::UseUnicodePropertiesOption;
    if (!options.caseSensitive)
        flags |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression regex(icuLineEnds + pattern, flags);
    if (!regex.isValid())
        return std::nullopt;
    regex.optimize();
    return regex;
}

std::optional<Matcher> makeMatcher(const QString& query, const Options& options)
{
    std::optional<QRegularExpression> regex = makeRegex(query, options);
    if (!regex)
        return std::nullopt;
    // Giving up (the limit of work per attempt) ends the line like its end.
    return Matcher([matcher = std::make_shared<const LineMatcher>(*regex)](QStringView line) {
        return matcher->match(line, std::numeric_limits<qsizetype>::max()).ranges;
    });
}

bool looksBinary(QByteArrayView bytes)
{
    // An empty view may hold no data at all, which memchr must not be given.
    if (bytes.isEmpty())
        return false;
    return std::memchr(bytes.data(), 0, size_t(std::min<qsizetype>(bytes.size(), binaryProbeBytes))) != nullptr;
}

Result search(const QString& query, const Options& options, const QString& root,
              const QHash<QString, QString>& unsaved, const Cancelled& cancelled, const Admit& admit)
{
    const std::optional<QRegularExpression> regex = makeRegex(query, options);
    if (!regex)
        return {};
    const LineMatcher matcher(*regex);
    const std::optional<LiteralFilter> filter = LiteralFilter::make(query, options);
    const QString rootPath = FileTree::canonicalPath(root);
    const QString prefix = rootPath == u"/" ? rootPath : rootPath + u'/';
    const FileScan scan(matcher, cancelled);
    const QSet<QString>& hidden = FileTree::hidden();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    Result result;
    QByteArray buffer;

    auto resultPath = [&](const QString& canonical, const ProjectWalk::Item& item) {
        if (canonical.startsWith(prefix))
            return canonical.mid(prefix.size());
        // Outside the root (through a link): the entry's own path as the walk reached it.
        const QString folder = *item.folderPath;
        const QString below = folder.size() > rootPath.size() ? folder.mid(prefix.size()) : QString();
        return ProjectWalk::joined(below.isEmpty() ? root : ProjectWalk::joined(root, below), item.fileName);
    };

    const bool opened = ProjectWalk::walk(root, rootPath, [&](const ProjectWalk::Item& item) {
        // Cancelled: what was gathered so far, not marked as stopped at the limit.
        if (cancelled && cancelled())
            return ProjectWalk::Step::stop;
        if (hidden.contains(item.fileName))
            return ProjectWalk::Step::skip;
        if (item.kind == ProjectWalk::Kind::folder) {
            if (admit && !admit(item.path().mid(prefix.size()), true))
                return ProjectWalk::Step::skip;
            return ProjectWalk::Step::go;
        }
        // Folders' paths are canonical already; only a link needs resolving. A link to a
        // file inside the root is passed over: the file is searched where it lies (or stays
        // hidden there), so no file shows twice.
        const QString canonical =
            item.kind == ProjectWalk::Kind::link ? FileTree::canonicalPath(item.path()) : item.path();
        if (item.kind == ProjectWalk::Kind::link && canonical.startsWith(prefix))
            return ProjectWalk::Step::skip;
        const QString path = resultPath(canonical, item);
        if (admit && !admit(path, false))
            return ProjectWalk::Step::skip;

        QList<Match> matches;
        scan.startFile();
        const auto text = unsaved.isEmpty() ? unsaved.constEnd() : unsaved.constFind(canonical);
        if (text != unsaved.constEnd()) {
            scan.scanText(path, *text, matches);
        } else {
            if (!readRegularAt(item.folder, item.name, sizeLimit, buffer) || looksBinary(buffer))
                return ProjectWalk::Step::skip;
            QByteArrayView bytes(buffer);
            if (filter && filter->find(bytes, 0) < 0)
                return ProjectWalk::Step::skip;
            if (!isValidUtf8(bytes))
                return ProjectWalk::Step::skip;
            if (bytes.startsWith("\xEF\xBB\xBF"))
                bytes = bytes.sliced(3);
            if (filter)
                scan.scanCandidates(path, bytes, *filter, matches);
            else
                scan.scanText(path, QString(decoder.decode(bytes)), matches);
        }
        if (!matches.isEmpty()) {
            result.total += int(matches.size());
            result.files.append(FileMatches{path, matches});
        }
        // The engine gave up on too many lines or spent the search's time: what lies beyond
        // is left unsearched, and the result says so.
        if (result.total >= totalMatchLimit || scan.exhausted()) {
            result.truncated = true;
            return ProjectWalk::Step::stop;
        }
        return ProjectWalk::Step::skip;
    });
    // A line the engine gave up on may hold matches not listed.
    if (scan.partial() && !(cancelled && cancelled()))
        result.truncated = true;
    if (!opened)
        return {};
    std::stable_sort(result.files.begin(), result.files.end(), [](const FileMatches& a, const FileMatches& b) {
        return FileTree::naturalCompare(a.path, b.path) < 0;
    });
    return result;
}

} // namespace wexly::ProjectSearch

// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/FileReferences.h"

#include "domain/board/Board.h"
#include "services/project/ProjectPaths.h"
#include "services/project/TextCharacters.h"

#include <QtCore/QFile>
#include <QtCore/QStringDecoder>

#include <simdjson.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wexly {

namespace {

constexpr int excerptLines = 200;
constexpr qsizetype excerptCharacters = 240;
// Bytes kept of each excerpt line: far more than 240 characters take, so memory stays
// bounded for a file of any size or line length.
constexpr qsizetype keptLineBytes = 16384;
constexpr qsizetype chunkBytes = 1 << 20;

QString cutLine(QStringView line, bool continues)
{
    if (const std::optional<QString> head = TextCharacters::cut(line, excerptCharacters))
        return *head + u'…';
    return continues ? line.toString() + u'…' : line.toString();
}

qsizetype countLineFeeds(const char* data, qsizetype size)
{
    qsizetype count = 0;
    qsizetype i = 0;
#if defined(__SSE2__)
    // Byte-wide tallies (a match is -1, so subtracting counts it), summed before they can
    // overflow at 255 blocks.
    const __m128i lf = _mm_set1_epi8('\n');
    while (i + 16 <= size) {
        __m128i tally = _mm_setzero_si128();
        const qsizetype blocks = std::min<qsizetype>((size - i) / 16, 255);
        for (qsizetype b = 0; b < blocks; ++b, i += 16)
            tally = _mm_sub_epi8(tally, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)), lf));
        const __m128i sums = _mm_sad_epu8(tally, _mm_setzero_si128());
        count += qsizetype(_mm_cvtsi128_si64(sums)) + _mm_extract_epi16(sums, 4);
    }
#endif
    for (; i < size; ++i)
        count += data[i] == '\n' ? 1 : 0;
    return count;
}

// How many bytes at the end start a character that the bytes do not finish.
qsizetype unfinishedTail(const char* data, qsizetype size)
{
    for (qsizetype k = 1; k <= 3 && k <= size; ++k) {
        const auto b = static_cast<unsigned char>(data[size - k]);
        if ((b & 0xC0) == 0x80)
            continue;
        const qsizetype need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return need > k ? k : 0;
    }
    return 0;
}

// The excerpt of a file read in chunks: every byte is checked for UTF-8 and line feeds
// are counted as they pass; only the leading bytes of the first lines are kept.
class ChunkedExcerpt {
public:
    // The bytes of one chunk, with the unfinished character of the previous one in front.
    void take(const char* data, qsizetype size)
    {
        const char* end = data + size;
        while (data < end) {
            const char* lf = static_cast<const char*>(std::memchr(data, '\n', size_t(end - data)));
            if (m_lines.size() >= excerptLines) {
                m_lineFeeds += countLineFeeds(data, end - data);
                return;
            }
            const char* pieceEnd = lf ? lf : end;
            const qsizetype room = keptLineBytes - m_current.size();
            const qsizetype piece = pieceEnd - data;
            m_current.append(data, std::min(piece, room));
            if (piece > room)
                m_currentContinues = true;
            if (!lf)
                return;
            closeLine(true);
            ++m_lineFeeds;
            data = lf + 1;
        }
    }

    FileReferences::Preview::Cut finish()
    {
        if (m_lines.size() < excerptLines)
            closeLine(false);
        // Only the file's own byte order mark goes; one that starts a later line is text.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        QStringList lines;
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            QByteArray bytes = m_lines[i].bytes;
            // A cut may end inside a character: that part is left off.
            if (m_lines[i].continues)
                bytes.chop(unfinishedTail(bytes.constData(), bytes.size()));
            else if (m_lines[i].brokenByLineFeed && bytes.endsWith('\r'))
                bytes.chop(1);
            if (i == 0 && bytes.startsWith("\xEF\xBB\xBF"))
                bytes.remove(0, 3);
            lines.append(cutLine(QString(decoder.decode(bytes)), m_lines[i].continues));
        }
        return {lines.join(u'\n'), qint64(m_lineFeeds) + 1};
    }

private:
    struct Line {
        QByteArray bytes;
        bool continues = false;
        bool brokenByLineFeed = false;
    };

    void closeLine(bool byLineFeed)
    {
        if (m_lines.size() < excerptLines)
            m_lines.append(Line{m_current, m_currentContinues, byLineFeed});
        m_current.clear();
        m_currentContinues = false;
    }

    QList<Line> m_lines;
    QByteArray m_current;
    bool m_currentContinues = false;
    qsizetype m_lineFeeds = 0;
};

// Nothing when the file is no regular file, can't be read or is not UTF-8. Opened without
// blocking and checked on the descriptor, so a FIFO reads as an unreadable file.
std::optional<FileReferences::Preview::Cut> readExcerpt(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    ChunkedExcerpt excerpt;
    QByteArray buffer(chunkBytes + 4, Qt::Uninitialized);
    qsizetype carried = 0;
    while (true) {
        const ssize_t got = ::read(fd, buffer.data() + carried, size_t(chunkBytes));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        const qsizetype filled = carried + got;
        // At the end every character must be finished; before it one may go on.
        const qsizetype tail = got == 0 ? 0 : unfinishedTail(buffer.constData(), filled);
        const qsizetype checked = filled - tail;
        if (!simdjson::validate_utf8(buffer.constData(), size_t(checked))) {
            ::close(fd);
            return std::nullopt;
        }
        excerpt.take(buffer.constData(), checked);
        if (got == 0)
            break;
        std::memmove(buffer.data(), buffer.constData() + checked, size_t(tail));
        carried = tail;
    }
    ::close(fd);
    return excerpt.finish();
}

} // namespace

FileReferences::Preview::Cut FileReferences::Preview::excerptOf(QStringView text)
{
    QStringList lines;
    qint64 count = 0;
    qsizetype at = 0;
    while (true) {
        const qsizetype lf = text.indexOf(u'\n', at);
        ++count;
        if (lines.size() < excerptLines) {
            qsizetype end = lf < 0 ? text.size() : lf;
            if (lf >= 0 && end > at && text[end - 1] == u'\r')
                --end;
            lines.append(cutLine(text.mid(at, end - at), false));
        }
        if (lf < 0)
            break;
        at = lf + 1;
    }
    return {lines.join(u'\n'), count};
}

FileReferences::FileReferences(const QString& root, QObject* parent) : QObject(parent), m_root(root) {}

FileReferences::Preview FileReferences::preview(const QString& path)
{
    const auto cached = m_previews.constFind(path);
    if (cached != m_previews.constEnd())
        return *cached;
    Preview preview; // missing until found
    if (const std::optional<QString> location = ProjectPaths::contained(path, m_root)) {
        struct stat info {};
        if (::stat(QFile::encodeName(*location).constData(), &info) == 0) {
            preview.exists = true;
            if (S_ISDIR(info.st_mode)) {
                preview.isDirectory = true;
            } else {
                const Preview::Cut cut = readExcerpt(*location).value_or(Preview::excerptOf(QStringView()));
                preview.excerpt = cut.excerpt;
                preview.lineCount = cut.lineCount;
            }
        }
    }
    m_previews.insert(path, preview);
    emit previewsChanged();
    return preview;
}

void FileReferences::setLive(const QString& path, const std::optional<QString>& text)
{
    if (!m_presence.contains(path))
        return;
    if (text) {
        const Preview::Cut cut = Preview::excerptOf(*text);
        m_previews.insert(path, Preview{cut.excerpt, cut.lineCount, true, false, true});
        emit previewsChanged();
    } else if (m_previews.remove(path)) {
        emit previewsChanged();
    }
}

void FileReferences::invalidate(const QStringList& absolutePaths)
{
    const QString prefix = m_root + u'/';
    bool changed = false;
    for (const QString& absolute : absolutePaths) {
        if (!absolute.startsWith(prefix))
            continue;
        const QString relative = absolute.mid(prefix.size());
        const QString below = relative + u'/';
        changed |= m_previews.remove(relative);
        changed |= m_previews.removeIf([&](const auto& entry) { return entry.key().startsWith(below); }) > 0;
    }
    if (changed)
        emit previewsChanged();
}

FileReferences::BoardCounts FileReferences::counted(const NodeList& nodes, const BoardCounts* kept)
{
    BoardCounts entry;
    const qsizetype count = nodes.chunkCount();
    entry.chunks.reserve(count);
    entry.chunkCounts.reserve(count);
    // Kept counts hold a share of each chunk, so a chunk with the same data is the same chunk.
    const auto same = [&](qsizetype c) {
        return kept && c < kept->chunks.size() && kept->chunks.at(c).constData() == nodes.chunk(c).constData() &&
               kept->chunks.at(c).size() == nodes.chunk(c).size();
    };
    // With as many chunks as before, the totals follow the chunks that changed.
    const bool adjust = kept && kept->chunks.size() == count;
    if (adjust)
        entry.counts = kept->counts;
    for (qsizetype c = 0; c < count; ++c) {
        const NodeList::Chunk& chunk = nodes.chunk(c);
        entry.chunks.append(chunk);
        if (same(c)) {
            entry.chunkCounts.append(kept->chunkCounts.at(c));
            if (!adjust)
                for (auto it = kept->chunkCounts.at(c).cbegin(); it != kept->chunkCounts.at(c).cend(); ++it)
                    entry.counts[it.key()] += it.value();
            continue;
        }
        QHash<QString, int> counts;
        for (const BoardNode& node : chunk)
            for (const QString& path : node.referencedPaths())
                ++counts[path];
        if (adjust) {
            for (auto it = kept->chunkCounts.at(c).cbegin(); it != kept->chunkCounts.at(c).cend(); ++it) {
                const auto total = entry.counts.find(it.key());
                if (total != entry.counts.end() && (*total -= it.value()) <= 0)
                    entry.counts.erase(total);
            }
        }
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            entry.counts[it.key()] += it.value();
        entry.chunkCounts.append(std::move(counts));
    }
    return entry;
}

void FileReferences::rebuildPresence(const QList<Board>& boards)
{
    IdMap<BoardCounts> byBoard;
    byBoard.reserve(boards.size());
    QHash<QString, IdMap<int>> presence;
    for (const Board& board : boards) {
        const auto cached = m_byBoard.constFind(board.id);
        BoardCounts entry = counted(board.nodes, cached == m_byBoard.cend() ? nullptr : &*cached);
        for (auto it = entry.counts.cbegin(); it != entry.counts.cend(); ++it)
            presence[it.key()][board.id] += it.value();
        byBoard.insert(board.id, std::move(entry));
    }
    m_byBoard = std::move(byBoard);
    if (presence == m_presence)
        return;
    m_presence = presence;
    emit presenceChanged();
}

int FileReferences::count(const QString& path, const QUuid& board) const
{
    return m_presence.value(path).value(board, 0);
}

IdMap<int> FileReferences::boards(const QString& path) const
{
    return m_presence.value(path);
}

} // namespace wexly

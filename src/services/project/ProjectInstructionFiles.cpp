// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/ProjectInstructionFiles.h"

#include "services/project/AIExclusion.h"
#include "services/project/SafeFile.h"

#include <QtCore/QFile>
#include <QtCore/QStringConverter>
#include <QtCore/QTextBoundaryFinder>

#include <sys/stat.h>

namespace wexly::ProjectInstructionFiles {

namespace {
// Gathers the text of the instruction files into one string of sections. `text` goes through
// `names` in order, gets each path from `AIExclusion::allowedURL`, then reads, decodes, trims and
// shortens the content; a file that fails a step is left out and the next one is tried. Nothing is
// kept between calls but the list of names.
constexpr qint64 maximumBytes = 1024 * 1024;
constexpr int maximumCharacters = 20000;

// The first `limit` user-perceived characters, or nothing when the text is not longer.
std::optional<QString> cut(const QString& text, int limit)
{
    // Counts whole graphemes, so a letter with its combining marks is not split. The end of the
    // last allowed one is noted but used only once another follows: with a limit of 3, "abcd"
    // gives "abc" and "abc" gives nothing.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype position = 0;
    while (finder.toNextBoundary() >= 0) {
        ++count;
        if (count == limit)
            position = finder.position();
        if (count > limit)
            return text.left(position);
    }
    return std::nullopt;
}
// A read cut at the size limit may end inside a character; that part is left off.
void dropPartialCharacter(QByteArray& bytes)
{
    for (qsizetype back = 1; back <= 4 && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        // The lead byte tells the length. After E3 81, the second step back finds E3, which needs
        // 3 bytes where 2 are there, so both go; E3 81 82 stays whole.
        const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (length > back)
            bytes.chop(back);
        return;
    }
}
} // namespace

const QStringList& names()
{
    static const QStringList list{QStringLiteral("AGENTS.md"), QStringLiteral("CLAUDE.md")};
    return list;
}

QString agentsFile(const QString& root)
{
    return root + QStringLiteral("/AGENTS.md");
}

QString text(const QString& root)
{
    QStringList sections;
    for (const QString& name : names()) {
        // Only a file inside the project that the AI may see; at most 1 MiB of it.
        const std::optional<QString> path = AIExclusion::allowedURL(name, root, {});
        if (!path)
            continue;
        std::optional<QByteArray> bytes = SafeFile::readRegular(*path, maximumBytes);
        if (!bytes)
            continue;
        // Must come before decoding: the stateless decoder counts a cut character as an error, and
        // the whole file would be skipped.
        if (bytes->size() == maximumBytes)
            dropPartialCharacter(*bytes);
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString content = decoder.decode(*bytes);
        if (decoder.hasError())
            continue;
        content = content.trimmed();
        if (content.isEmpty())
            continue;
        if (const std::optional<QString> shortened = cut(content, maximumCharacters))
            content = *shortened + QStringLiteral("\n…（長いので省略）");
        sections.append(QStringLiteral("## ") + name + u'\n' + content);
    }
    return sections.join(QStringLiteral("\n\n"));
}

bool exists(const QString& root)
{
    // `lstat` looks at the name itself, so a link counts even when its target is gone.
    struct stat info {};
    return ::lstat(QFile::encodeName(agentsFile(root)).constData(), &info) == 0;
}

} // namespace wexly::ProjectInstructionFiles

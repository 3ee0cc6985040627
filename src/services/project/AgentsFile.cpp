// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/AgentsFile.h"

#include "services/project/ProjectFiles.h"
#include "services/project/ProjectInstructionFiles.h"
#include "services/project/SafeFile.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringConverter>

#include <fcntl.h>
#include <sys/stat.h>

namespace wexly::AgentsFile {

// Finds a project's instruction file and creates it or appends instructions to it. resolve() comes
// first: its Target says whether the file exists and carries the root and relative path from which
// create() and extend() open the folder again. A failed lstat counts as an absent file, while a
// link, folder or device under the name gives no target at all. The new text is built whole in
// memory before it is written through SafeFile.
std::optional<Target> resolve(const QString& root)
{
    const std::optional<ProjectFiles::Place> place =
        ProjectFiles::resolve(root, QFileInfo(ProjectInstructionFiles::agentsFile(root)).fileName());
    if (!place)
        return std::nullopt;
    struct stat info {};
    if (::lstat(QFile::encodeName(place->path()).constData(), &info) != 0)
        return Target{place->path(), false, place->root, place->relative};
    if (!S_ISREG(info.st_mode))
        return std::nullopt;
    return Target{place->path(), true, place->root, place->relative};
}

QString createdText(const QString& projectName, const QString& instructions)
{
    const QString trimmed = instructions.trimmed();
    QString text = QStringLiteral("# ") + projectName + QStringLiteral("\n\n");
    if (!trimmed.isEmpty())
        text += trimmed + u'\n';
    return text;
}

std::optional<QString> extendedText(const std::optional<QString>& existing, const QString& projectName,
                                    const QString& instructions)
{
    const QString trimmed = instructions.trimmed();
    // Nothing to add is no text at all, which makes extend() return false without writing.
    if (trimmed.isEmpty())
        return std::nullopt;
    QString text = existing ? *existing : QStringLiteral("# ") + projectName + u'\n';
    // Ends an unfinished last line first, so that the break added below makes a blank line: "# A"
    // and "Be brief" become "# A", a blank line and "Be brief".
    if (!text.endsWith(u'\n'))
        text += u'\n';
    return text + u'\n' + trimmed + u'\n';
}

namespace {

struct Opened {
    SafeFile::Descriptor folder;
    QString name;
};

// The file's folder, opened from the resolved root without following a link.
std::optional<Opened> openTarget(const Target& target)
{
    std::optional<QStringList> pieces = SafeFile::components(target.relative);
    if (target.root.isEmpty() || !pieces || pieces->isEmpty())
        return std::nullopt;
    // The last piece is the file's name and the rest are folders to open: "docs/A.md" opens "docs"
    // and keeps "A.md".
    const QString name = pieces->takeLast();
    auto folder = SafeFile::openFolder(target.root, *pieces);
    if (!folder)
        return std::nullopt;
    return Opened{std::move(*folder), name};
}

bool place(const Opened& opened, const QByteArray& bytes, int mode)
{
    return SafeFile::placeAt(opened.folder.get(), opened.name, [&](int fd) {
        return SafeFile::writeAll(fd, bytes.constData(), bytes.size());
    }, mode) == SafeFile::Placed::placed;
}

} // namespace

bool create(const Target& target, const QString& text)
{
    // A file that already existed at resolve() is left to extend(), which keeps its text.
    if (target.exists)
        return false;
    const std::optional<Opened> opened = openTarget(target);
    return opened && place(*opened, text.toUtf8(), SafeFile::umaskMode);
}

bool extend(const Target& target, const QString& projectName, const QString& instructions)
{
    const std::optional<Opened> opened = openTarget(target);
    if (!opened)
        return false;
    std::optional<QString> existing;
    int mode = SafeFile::umaskMode;
    if (target.exists) {
        // Read without following a link: one swapped in since `resolve` is refused.
        const auto bytes = SafeFile::readAt(opened->folder.get(), opened->name, maximumBytes);
        if (!bytes)
            return false;
        // A leading byte-order mark is kept as it stands.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        QString text = decoder.decode(*bytes);
        // Text that is not valid UTF-8 is refused, because writing the decoded form back would
        // lose the original bytes.
        if (decoder.hasError())
            return false;
        existing = std::move(text);
        struct stat info {};
        // The mask drops the file type and keeps the permission bits, so the rewritten file gets
        // the old one's mode. If the call fails, the umask default stays.
        if (::fstatat(opened->folder.get(), QFile::encodeName(opened->name).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0)
            mode = int(info.st_mode & 07777);
    }
    const std::optional<QString> text = extendedText(existing, projectName, instructions);
    if (!text)
        return false;
    if (!target.exists)
        return place(*opened, text->toUtf8(), mode);
    return SafeFile::writeAt(opened->folder.get(), opened->name, text->toUtf8(), SafeFile::takeTicket(), mode);
}

} // namespace wexly::AgentsFile

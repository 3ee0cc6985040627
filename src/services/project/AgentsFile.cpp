// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/AgentsFile.h"

#include "services/project/ProjectInstructionFiles.h"
#include "services/project/ProjectPaths.h"
#include "services/project/SafeFile.h"

#include <QtCore/QFile>
#include <QtCore/QStringConverter>

#include <sys/stat.h>

namespace wexly::AgentsFile {

std::optional<Target> resolve(const QString& root)
{
    const std::optional<QString> resolved = ProjectPaths::resolved(ProjectInstructionFiles::agentsFile(root));
    if (!resolved || !ProjectPaths::isInside(*resolved, root))
        return std::nullopt;
    struct stat info {};
    if (::lstat(QFile::encodeName(*resolved).constData(), &info) != 0)
        return Target{*resolved, false};
    if (!S_ISREG(info.st_mode))
        return std::nullopt;
    return Target{*resolved, true};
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
    if (trimmed.isEmpty())
        return std::nullopt;
    QString text = existing ? *existing : QStringLiteral("# ") + projectName + u'\n';
    if (!text.endsWith(u'\n'))
        text += u'\n';
    return text + u'\n' + trimmed + u'\n';
}

bool create(const Target& target, const QString& text)
{
    return !target.exists && SafeFile::createAtomically(target.path, text.toUtf8());
}

bool extend(const Target& target, const QString& projectName, const QString& instructions)
{
    std::optional<QString> existing;
    int mode = 0644;
    if (target.exists) {
        const std::optional<QByteArray> bytes = SafeFile::readRegular(target.path, maximumBytes + 1);
        if (!bytes || bytes->size() > maximumBytes)
            return false;
        // A leading byte-order mark is kept as it stands.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        QString text = decoder.decode(*bytes);
        if (decoder.hasError())
            return false;
        existing = std::move(text);
        struct stat info {};
        if (::stat(QFile::encodeName(target.path).constData(), &info) == 0)
            mode = int(info.st_mode & 07777);
    }
    const std::optional<QString> text = extendedText(existing, projectName, instructions);
    if (!text)
        return false;
    if (!target.exists)
        return SafeFile::createAtomically(target.path, text->toUtf8(), mode);
    return SafeFile::writeAtomically(target.path, text->toUtf8(), mode);
}

} // namespace wexly::AgentsFile

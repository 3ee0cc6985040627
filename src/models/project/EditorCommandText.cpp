// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/EditorCommandText.h"

#include "domain/core/NativePath.h"
#include "models/project/EditorHandle.h"
#include "models/project/ProjectModel.h"
#include "services/lsp/TextPositions.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>
#include <QtCore/QUrl>

#include <algorithm>

#include <sys/stat.h>

namespace wexly::EditorCommandText {

// Turns file contents, URIs, selections and foreign messages into values that editor commands can
// work with. The functions keep no state and do not call one another. Where one has no answer it
// returns an empty optional, a null pointer or false without a reason, so callers must test the
// result before using it.
std::optional<QString> readUTF8(const QString& path)
{
    const QFileInfo info(path);
    // Checked before the open, because opening a FIFO for reading would wait for a writer.
    if (!info.isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // One invalid byte, such as 0xFF, rejects the whole file, so no text with replacement
    // characters gets out.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool exists(const QString& path)
{
    struct stat status {};
    return ::lstat(NativePath::encode(path).constData(), &status) == 0;
}

std::optional<QString> fileURIPath(const QString& uri)
{
    if (!uri.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return std::nullopt;
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // A host other than the local one names another machine's file.
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
        return std::nullopt;
    const QString path = url.path(QUrl::FullyDecoded);
    // Decoding turns "%00" into a null character, at which a C path would end early: "/a%00b"
    // would name "/a".
    if (path.isEmpty() || path.contains(QChar(0)))
        return std::nullopt;
    return path;
}

std::shared_ptr<EditorHandle> liveEditor(ProjectModel& model, const QString& tabPath)
{
    const auto found = model.editors().find(tabPath);
    // The model holds weak references, so an entry may outlive its editor; lock then gives null,
    // as for an unknown path.
    return found == model.editors().end() ? nullptr : found->second.lock();
}

std::optional<LSPPosition> cursorPosition(const EditorHandle& editor)
{
    const QList<EditorSelection> selections = editor.selections();
    if (selections.isEmpty())
        return std::nullopt;
    const QString text = editor.text();
    // The start is the smaller end, so a selection dragged backwards from 12 to 5 gives 5. The
    // clamp keeps an offset beyond the text at its end.
    const qsizetype offset = std::clamp<qsizetype>(std::min(selections.first().anchor, selections.first().caret), 0,
                                                   text.size());
    return TextPositions(text).position(offset);
}

QString plainNotice(const QString& text)
{
    QString line = text;
    // Each control character becomes one space, so "a\r\nb" keeps two spaces in the middle.
    for (QChar& c : line)
        if (c == u'\n' || c == u'\r' || c == u'\t' || c.category() == QChar::Other_Control)
            c = u' ';
    line = line.trimmed();
    if (line.size() > 300) {
        // 299 units and the ellipsis make 300. If unit 298 is the first half of a surrogate pair,
        // the cut moves to 298 so that the pair is not split.
        qsizetype cut = 299;
        if (line[cut - 1].isHighSurrogate())
            --cut;
        line = line.left(cut) + QStringLiteral("…");
    }
    return line;
}

} // namespace wexly::EditorCommandText

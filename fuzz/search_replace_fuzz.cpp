// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes as the options, the query, the replacement and two files' unsaved texts (split at
// zero bytes) go through the search, the replacement template and the edits a replace-all
// makes: nothing crashes, and the edited text differs from the old only inside matched ranges.
#include "models/project/ProjectModelReplace.h"
#include "services/lsp/TextPositions.h"
#include "services/search/ProjectSearch.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdlib>

namespace search_replace_fuzz {

using namespace wexly;

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// The text after the edits, checked piece by piece: outside the edits' ranges it is the old
// text, inside each range the edit's new text.
bool editsStayInTheirRanges(const QString& text, const QList<EditorTextEdit>& edits, const QString& edited)
{
    const QList<QStringView> lines = TextPositions::lineContents(text);
    // Offset in the text where each line starts. The line views leave out their breaks, so the
    // loop steps over them again, two characters for "\r\n" and one for any other: "x\r\ny\nz"
    // gives 0, 3 and 5.
    QList<qsizetype> starts;
    qsizetype at = 0;
    for (const QStringView line : lines) {
        starts.append(at);
        at += line.size();
        if (at < text.size() && text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n')
            at += 2;
        else if (at < text.size())
            ++at;
    }
    // from walks the old text and out the edited one; they drift apart as soon as a replacement
    // differs in length from its range.
    qsizetype from = 0;
    qsizetype out = 0;
    for (const EditorTextEdit& edit : edits) {
        const qsizetype start = starts[edit.startLine] + edit.startCharacter;
        const qsizetype end = starts[edit.endLine] + edit.endCharacter;
        // Edits must come in ascending order without overlap; one may start exactly where the last
        // ended.
        if (start < from || end > text.size())
            return false;
        const qsizetype kept = start - from;
        if (QStringView(edited).mid(out, kept) != QStringView(text).mid(from, kept))
            return false;
        out += kept;
        if (QStringView(edited).mid(out, edit.newText.size()) != edit.newText)
            return false;
        out += edit.newText.size();
        from = end;
    }
    // What follows the last edit must be unchanged, with nothing added. For "size=1\n" with "size"
    // replaced by "width", from is 4 and out is 5; the tail of 3 makes 8, the edited length.
    // Without edits this compares the whole texts.
    return QStringView(edited).mid(out) == QStringView(text).mid(from) && out + (text.size() - from) == edited.size();
}

} // namespace

int initialize(int* argc, char*** argv)
{
    // Static because the application object has to outlive this call and serve every input.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    // The folder and its two files are made once per process. Inputs never change them; they
    // arrive as unsaved texts under the same paths.
    static QTemporaryDir project;
    static const QString root = [] {
        const QString path = QDir(project.path()).canonicalPath();
        write(path + "/a.txt", "size=1\n");
        write(path + "/b.txt", "x\r\ny\n");
        return path;
    }();
    if (size < 1)
        return 0;
    ProjectSearch::Options options;
    options.caseSensitive = data[0] & 1;
    options.wholeWord = data[0] & 2;
    options.regex = data[0] & 4;
    // Missing pieces read as empty and those past the fourth are ignored: after the options byte,
    // "a\0b\0a" means query "a", replacement "b", "a" in a.txt and an empty b.txt.
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)).split('\0');
    // The cut counts bytes before decoding, so it can split a multi-byte character, which then
    // decodes to replacement characters.
    const QString query = QString::fromUtf8(parts.value(0).left(256));
    const QString replacement = QString::fromUtf8(parts.value(1).left(256));
    const QHash<QString, QString> unsaved{{root + "/a.txt", QString::fromUtf8(parts.value(2))},
                                          {root + "/b.txt", QString::fromUtf8(parts.value(3))}};
    const ProjectSearch::Result result = ProjectSearch::search(query, options, root, unsaved);
    for (const ProjectSearch::FileMatches& file : result.files) {
        const QString text = unsaved.value(root + '/' + file.path);
        const QList<QStringView> lines = TextPositions::lineContents(text);
        QList<EditorTextEdit> edits;
        for (const ProjectSearch::Match& match : file.matches) {
            // Match lines count from 1. The bounds are tested before indexing, and the line must
            // equal the unsaved text's, so a match found in the contents on disk would stop here.
            if (match.line < 1 || match.line > lines.size() || lines[match.line - 1] != match.text)
                abort();
            if (match.range.location < 0 || match.range.length < 1 || match.range.location + match.range.length > match.text.size())
                abort();
            const QString with = ProjectSearch::replacementText(match, query, options, replacement);
            edits.append(EditorTextEdit{match.line - 1, int(match.range.location), match.line - 1,
                                        int(match.range.location + match.range.length), with});
        }
        int applied = 0;
        const QString edited = textWithEdits(text, edits, &applied);
        // The count is tested as well, since an edit that was passed over must not go unnoticed.
        if (applied != edits.size() || !editsStayInTheirRanges(text, edits, edited))
            abort();
    }
    return 0;
}

} // namespace search_replace_fuzz

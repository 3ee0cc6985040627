// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectModelReplace.h"

#include "models/navigator/ProjectSearchModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "services/lsp/TextPositions.h"
#include "services/project/FileTree.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringDecoder>

#include <algorithm>

namespace wexly {

namespace {

// The offset of each line's start, by the same breaks the search splits at.
QList<qsizetype> lineStarts(const QString& text)
{
    QList<qsizetype> starts{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        if (text[i] == u'\n' || text[i] == u'\r')
            starts.append(i + 1);
    }
    return starts;
}

std::optional<QString> readUTF8File(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::shared_ptr<EditorHandle> liveEditor(ProjectModel& model, const QString& relative)
{
    const auto found = model.editors().find(relative);
    return found == model.editors().end() ? nullptr : found->second.lock();
}

std::optional<QString> currentTextOf(ProjectModel& model, const QString& relative, const QString& absolute)
{
    if (const std::shared_ptr<EditorHandle> editor = liveEditor(model, relative))
        return editor->text();
    if (model.tabs().buffers().contains(relative))
        return model.tabs().buffers().value(relative);
    return readUTF8File(absolute);
}

} // namespace

QString textWithEdits(const QString& text, QList<EditorTextEdit> edits, int* applied)
{
    const QList<qsizetype> starts = lineStarts(text);
    const auto offset = [&](int line, int character) -> qsizetype {
        if (line < 0 || line >= starts.size() || character < 0)
            return -1;
        const qsizetype at = starts[line] + character;
        const qsizetype end = line + 1 < starts.size() ? starts[line + 1] : text.size();
        return at <= end ? at : -1;
    };
    std::stable_sort(edits.begin(), edits.end(), [](const EditorTextEdit& a, const EditorTextEdit& b) {
        return std::pair(a.startLine, a.startCharacter) > std::pair(b.startLine, b.startCharacter);
    });
    QString out = text;
    qsizetype limit = text.size();
    int count = 0;
    for (const EditorTextEdit& edit : edits) {
        const qsizetype from = offset(edit.startLine, edit.startCharacter);
        const qsizetype to = offset(edit.endLine, edit.endCharacter);
        // Overlapping edits and those outside the text are left out.
        if (from < 0 || to < from || to > limit)
            continue;
        out.replace(from, to - from, edit.newText);
        limit = from;
        ++count;
    }
    if (applied)
        *applied = count;
    return out;
}

WorkspaceEditResult applyWorkspaceEdits(ProjectModel& model, const QMap<QString, QList<EditorTextEdit>>& edits)
{
    WorkspaceEditResult result;
    for (auto it = edits.cbegin(); it != edits.cend(); ++it) {
        const std::optional<QString> relative = FileTree::relativeIfInside(it.key(), model.project());
        if (!relative || it.value().isEmpty()) {
            result.skipped += relative ? 0 : 1;
            continue;
        }
        int applied = 0;
        if (const std::shared_ptr<EditorHandle> editor = liveEditor(model, *relative)) {
            applied = editor->applyEdits(it.value());
        } else {
            const std::optional<QString> text = currentTextOf(model, *relative, it.key());
            if (!text) {
                ++result.skipped;
                continue;
            }
            const QString edited = textWithEdits(*text, it.value(), &applied);
            model.tabs().appendTab(*relative, it.key());
            if (applied > 0)
                model.tabs().editorTextChanged(*relative, it.key(), edited);
        }
        if (applied > 0) {
            ++result.files;
            result.places += applied;
        }
    }
    return result;
}

void replaceMatches(ProjectModel& model, const QList<ProjectSearch::Match>& matches)
{
    if (matches.isEmpty())
        return;
    ProjectSearchModel& search = model.search();
    const QString root = model.project().rootURL;
    QMap<QString, QList<EditorTextEdit>> edits;
    QHash<QString, std::optional<QList<QStringView>>> lines;
    QHash<QString, QString> texts;
    int stale = 0;
    for (const ProjectSearch::Match& match : matches) {
        const QString absolute = match.path.startsWith(u'/') ? match.path : QDir(root).filePath(match.path);
        if (!lines.contains(absolute)) {
            const std::optional<QString> relative = FileTree::relativeIfInside(absolute, model.project());
            std::optional<QString> text = relative ? currentTextOf(model, *relative, absolute) : std::nullopt;
            if (text) {
                texts.insert(absolute, *text);
                lines.insert(absolute, TextPositions::lineContents(texts[absolute]));
            } else {
                lines.insert(absolute, std::nullopt);
            }
        }
        const std::optional<QList<QStringView>>& current = lines[absolute];
        if (!current) {
            // Outside the project or unreadable: counted as a skipped file below.
            edits[absolute];
            continue;
        }
        // Only where the line still reads as it did when it was found.
        if (match.line < 1 || match.line > current->size() || (*current)[match.line - 1] != match.text) {
            ++stale;
            continue;
        }
        edits[absolute].append(EditorTextEdit{match.line - 1, int(match.range.location), match.line - 1,
                                              int(match.range.location + match.range.length),
                                              ProjectSearch::replacementText(match, search.query(), search.options(),
                                                                             search.replacement())});
    }
    // Files that only had stale matches are not opened.
    for (auto it = edits.begin(); it != edits.end();) {
        if (it.value().isEmpty() && lines[it.key()])
            it = edits.erase(it);
        else
            ++it;
    }
    const WorkspaceEditResult result = applyWorkspaceEdits(model, edits);
    Q_UNUSED(stale);
    model.tabs().showEditorNotice(
        QStringLiteral("%1 か所を置き換えました（%2 ファイル、未保存。Ctrl+Alt+S ですべて保存、開いている本文は Ctrl+Z で戻せます）")
            .arg(result.places)
            .arg(result.files));
    search.schedule();
}

void replaceAllMatches(ProjectModel& model)
{
    QList<ProjectSearch::Match> all;
    for (const ProjectSearch::FileMatches& file : model.search().results())
        all += file.matches;
    replaceMatches(model, all);
}

void showReplace(ProjectModel& model)
{
    model.search().setShowsReplace(true);
    model.layout().setNavigatorMode(NavigatorMode::search);
    if (!model.layout().leftOpen())
        model.layout().togglePanel(PanelSide::left);
}

} // namespace wexly

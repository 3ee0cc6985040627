// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectModelReplace.h"

#include "models/navigator/ProjectSearchModel.h"
#include "models/project/EditorCommandText.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "services/lsp/TextPositions.h"
#include "services/project/FileTree.h"
#include "services/project/ProjectPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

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

std::optional<QString> currentTextOf(ProjectModel& model, const QString& relative, const QString& absolute)
{
    if (const std::shared_ptr<EditorHandle> editor = EditorCommandText::liveEditor(model, relative))
        return editor->text();
    if (model.tabs().buffers().contains(relative))
        return model.tabs().buffers().value(relative);
    return EditorCommandText::readUTF8(absolute);
}

} // namespace

namespace {

// Each edit's range in the text, by the search's line breaks; none for an edit past the text.
QList<std::optional<TextRange>> editRanges(const QString& text, const QList<EditorTextEdit>& edits)
{
    const QList<qsizetype> starts = lineStarts(text);
    const auto offset = [&](int line, int character) -> qsizetype {
        if (line < 0 || line >= starts.size() || character < 0)
            return -1;
        const qsizetype at = starts[line] + character;
        const qsizetype end = line + 1 < starts.size() ? starts[line + 1] : text.size();
        return at <= end ? at : -1;
    };
    QList<std::optional<TextRange>> ranges;
    ranges.reserve(edits.size());
    for (const EditorTextEdit& edit : edits) {
        const qsizetype from = offset(edit.startLine, edit.startCharacter);
        const qsizetype to = offset(edit.endLine, edit.endCharacter);
        if (from < 0 || to < from)
            ranges.append(std::nullopt);
        else
            ranges.append(TextRange{from, to - from});
    }
    return ranges;
}

bool overlapIn(const QString& text, const QList<EditorTextEdit>& edits)
{
    QList<TextRange> kept;
    for (const std::optional<TextRange>& range : editRanges(text, edits))
        if (range)
            kept.append(*range);
    return !TextEdits::order(kept);
}

} // namespace

QString overlappingEditsNotice()
{
    return QStringLiteral("編集の範囲が重なっているため、何も変えていません");
}

QString textWithEdits(const QString& text, QList<EditorTextEdit> edits, int* applied)
{
    const QList<std::optional<TextRange>> all = editRanges(text, edits);
    QList<TextRange> ranges;
    QList<qsizetype> indices;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i]) {
            ranges.append(*all[i]);
            indices.append(i);
        }
    }
    const std::optional<QList<qsizetype>> order = TextEdits::order(ranges);
    if (!order) {
        if (applied)
            *applied = EditorHandle::refusedOverlapping;
        return text;
    }
    QString out = text;
    for (const qsizetype i : *order)
        out.replace(ranges[i].location, ranges[i].length, edits[indices[i]].newText);
    if (applied)
        *applied = int(order->size());
    return out;
}

namespace {

EditorTextEdit editorEdit(const TextEdit& edit)
{
    const auto narrow = [](qint64 v) { return int(std::clamp<qint64>(v, -1, std::numeric_limits<int>::max())); };
    return EditorTextEdit{narrow(edit.range.start.line), narrow(edit.range.start.character), narrow(edit.range.end.line),
                          narrow(edit.range.end.character), edit.newText};
}

// The tab path of a server's file path: through the project's containment (relative paths
// joined without "..", links followed only while they stay inside), then relative to the
// root; nothing outside the project.
std::optional<QString> projectPathOf(const ProjectModel& model, const QString& path)
{
    const QString root = model.project().rootURL;
    QString absolute = path;
    if (!path.startsWith(u'/')) {
        const std::optional<QString> joined = ProjectPaths::contained(path, root);
        if (!joined)
            return std::nullopt;
        absolute = *joined;
    }
    if (!ProjectPaths::isInside(absolute, root))
        return std::nullopt;
    const std::optional<QString> resolved = ProjectPaths::resolved(absolute);
    const std::optional<QString> rootResolved = ProjectPaths::resolved(root);
    if (!resolved || !rootResolved)
        return std::nullopt;
    if (*resolved == *rootResolved)
        return QString();
    if (!resolved->startsWith(*rootResolved + u'/'))
        return std::nullopt;
    return resolved->mid(rootResolved->size() + 1);
}

} // namespace

LanguageServers::WorkspaceEdits mergedByRealPath(const LanguageServers::WorkspaceEdits& edits)
{
    // QMap iterates in ascending key order: the first URI met for a file represents it.
    LanguageServers::WorkspaceEdits merged;
    QHash<QString, QString> representative; // canonical path → URI
    for (auto it = edits.cbegin(); it != edits.cend(); ++it) {
        const std::optional<QString> path = EditorCommandText::fileURIPath(it.key());
        const QString key = path ? FileTree::canonicalPath(*path) : it.key();
        auto found = representative.constFind(key);
        if (found == representative.constEnd())
            found = representative.insert(key, it.key());
        QList<TextEdit>& list = merged[*found];
        for (const TextEdit& edit : it.value())
            if (!list.contains(edit))
                list.append(edit);
    }
    return merged;
}

WorkspaceEditResult applyWorkspaceEdits(ProjectModel& model, const LanguageServers::WorkspaceEdits& edits)
{
    struct Target {
        QString relative;
        QString absolute;
        QList<EditorTextEdit> edits;
        std::shared_ptr<EditorHandle> editor;
        std::optional<QString> disk;
        bool buffered = false;
    };
    WorkspaceEditResult result;
    QList<Target> targets;
    const LanguageServers::WorkspaceEdits merged = mergedByRealPath(edits);
    for (auto it = merged.cbegin(); it != merged.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        const std::optional<QString> path = EditorCommandText::fileURIPath(it.key());
        const std::optional<QString> relative = path ? projectPathOf(model, *path) : std::nullopt;
        if (!relative || relative->isEmpty()) {
            ++result.skipped;
            continue;
        }
        Target target;
        target.relative = *relative;
        target.absolute = QDir(model.project().rootURL).filePath(*relative);
        target.edits.reserve(it.value().size());
        for (const TextEdit& edit : it.value())
            target.edits.append(editorEdit(edit));
        target.editor = EditorCommandText::liveEditor(model, *relative);
        QString current;
        if (target.editor) {
            current = target.editor->text();
        } else {
            target.disk = EditorCommandText::readUTF8(target.absolute);
            target.buffered = model.tabs().buffers().contains(*relative);
            // A file that is there but is no UTF-8 text would be replaced by the edits alone.
            if (!target.disk && !target.buffered && EditorCommandText::exists(target.absolute)) {
                ++result.skipped;
                continue;
            }
            current = target.buffered ? model.tabs().buffers().value(*relative) : target.disk.value_or(QString());
        }
        // All or nothing: one file's overlapping edits refuse the whole change set.
        if (overlapIn(current, target.edits)) {
            model.tabs().showEditorNotice(overlappingEditsNotice());
            return WorkspaceEditResult{0, 0, result.skipped, true};
        }
        targets.append(std::move(target));
    }
    for (const Target& target : std::as_const(targets)) {
        int applied = 0;
        if (target.editor) {
            applied = target.editor->applyEdits(target.edits);
        } else {
            const QString current = target.buffered ? model.tabs().buffers().value(target.relative)
                                                    : target.disk.value_or(QString());
            const QString edited = textWithEdits(current, target.edits, &applied);
            if (applied > 0) {
                model.tabs().appendTab(target.relative, target.absolute);
                if (!model.tabs().editorContents().contains(target.absolute))
                    model.tabs().recordEditorContent(target.absolute, target.disk.value_or(QString()));
                model.tabs().editorTextChanged(target.relative, target.absolute, edited);
            }
        }
        if (applied > 0) {
            ++result.files;
            result.places += applied;
        }
    }
    return result;
}

WorkspaceEditResult applyWorkspaceEdits(ProjectModel& model, const QMap<QString, QList<EditorTextEdit>>& edits)
{
    LanguageServers::WorkspaceEdits changes;
    for (auto it = edits.cbegin(); it != edits.cend(); ++it) {
        QList<TextEdit>& list = changes[LanguageServers::uri(it.key())];
        for (const EditorTextEdit& e : it.value())
            list.append(TextEdit{LSPRange{LSPPosition{e.startLine, e.startCharacter}, LSPPosition{e.endLine, e.endCharacter}},
                                 e.newText});
    }
    return applyWorkspaceEdits(model, changes);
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
    QString checkedPath;
    QString checkedText;
    int checkedLine = 0;
    bool checkedHolds = false;
    const ProjectSearch::Replacement replacement(search.query(), search.options(), search.replacement());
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
        // Only where the line still reads as it did when it was found. The matches of one
        // line share its text: a megabyte line is compared once, not once per match.
        const bool sameLine = match.line == checkedLine && absolute == checkedPath &&
                              match.text.constData() == checkedText.constData() && match.text.size() == checkedText.size();
        if (!sameLine) {
            checkedPath = absolute;
            checkedLine = match.line;
            checkedText = match.text;
            checkedHolds = match.line >= 1 && match.line <= current->size() && (*current)[match.line - 1] == match.text;
        }
        if (!checkedHolds) {
            ++stale;
            continue;
        }
        edits[absolute].append(EditorTextEdit{match.line - 1, int(match.range.location), match.line - 1,
                                              int(match.range.location + match.range.length),
                                              replacement.textFor(match)});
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectModelReplace.h"
#include "services/localization/UIText.h"

#include "models/navigator/ProjectSearchModel.h"
#include "models/project/EditorCommandText.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "services/lsp/TextPositions.h"
#include "services/project/FileTree.h"
#include "services/project/ProjectPaths.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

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
    return UIText::l(QStringLiteral("編集の範囲が重なっているため、何も変えていません"));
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

LanguageServers::WorkspaceEdits applyEditsByPath(const QMap<QString, QList<EditorTextEdit>>& edits)
{
    LanguageServers::WorkspaceEdits changes;
    for (auto it = edits.cbegin(); it != edits.cend(); ++it) {
        QList<TextEdit>& list = changes[LanguageServers::uri(it.key())];
        for (const EditorTextEdit& e : it.value())
            list.append(TextEdit{LSPRange{LSPPosition{e.startLine, e.startCharacter}, LSPPosition{e.endLine, e.endCharacter}},
                                 e.newText});
    }
    return changes;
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

namespace {

struct Target {
    QString relative;
    QString absolute;
    QList<EditorTextEdit> edits;
    std::shared_ptr<EditorHandle> editor;
    QString current;
    std::optional<QString> disk;
};

using DiskReader = std::function<std::optional<QString>(const QString& absolute)>;

// The files a change set names, each with its current text; none when two edits of any one
// file overlap: then nothing is applied and the notice says so.
std::optional<QList<Target>> preparedTargets(ProjectModel& model, const LanguageServers::WorkspaceEdits& edits,
                                             WorkspaceEditResult& result, const DiskReader& readDisk)
{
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
        if (target.editor) {
            target.current = target.editor->text();
        } else {
            const bool buffered = model.tabs().buffers().contains(*relative);
            // The baseline comes from disk only for a file that has none yet.
            if (!buffered || !model.tabs().editorContents().contains(target.absolute))
                target.disk = readDisk(target.absolute);
            // A file that is there but is no UTF-8 text would be replaced by the edits alone.
            if (!target.disk && !buffered && EditorCommandText::exists(target.absolute)) {
                ++result.skipped;
                continue;
            }
            target.current = buffered ? model.tabs().buffers().value(*relative) : target.disk.value_or(QString());
        }
        // All or nothing: one file's overlapping edits refuse the whole change set.
        if (overlapIn(target.current, target.edits)) {
            model.tabs().showEditorNotice(overlappingEditsNotice());
            result = WorkspaceEditResult{0, 0, result.skipped, true};
            return std::nullopt;
        }
        targets.append(std::move(target));
    }
    return targets;
}

// Live editors take their edits at once; the other files' texts are collected, for the tabs
// to take them in one step. The first file changed is named in `first`.
void applyTargets(const QList<Target>& targets, WorkspaceEditResult& result, QList<EditorTabs::EditedText>& edited,
                  std::optional<QString>* first = nullptr)
{
    for (const Target& target : targets) {
        int applied = 0;
        if (target.editor) {
            applied = target.editor->applyEdits(target.edits);
        } else {
            QString text = textWithEdits(target.current, target.edits, &applied);
            if (applied > 0)
                edited.append({target.relative, target.absolute, target.disk.value_or(QString()), std::move(text), target.current});
        }
        if (applied > 0) {
            ++result.files;
            result.places += applied;
            if (first && !*first)
                *first = target.relative;
        }
    }
}

} // namespace

WorkspaceEditResult applyWorkspaceEdits(ProjectModel& model, const LanguageServers::WorkspaceEdits& edits)
{
    WorkspaceEditResult result;
    const std::optional<QList<Target>> targets = preparedTargets(model, edits, result, &EditorCommandText::readUTF8);
    if (!targets)
        return result;
    QList<EditorTabs::EditedText> edited;
    applyTargets(*targets, result, edited);
    if (!edited.isEmpty())
        model.tabs().editedTextsChanged(edited);
    return result;
}

WorkspaceEditResult applyWorkspaceEdits(ProjectModel& model, const QMap<QString, QList<EditorTextEdit>>& edits)
{
    return applyWorkspaceEdits(model, applyEditsByPath(edits));
}

namespace {

// A replace of many files, done a slice at a time so that the window keeps answering.
struct ReplaceRun {
    QPointer<ProjectModel> model;
    ProjectSearch::Replacement replacement;
    // The files in the order their matches came, each with its matches.
    QStringList files;
    QHash<QString, QList<ProjectSearch::Match>> matches;
    qsizetype next = 0;
    WorkspaceEditResult result;
    QList<EditorTabs::EditedText> edited;
    std::optional<QString> first;
    std::function<void()> done;
};

// A slice ends once it has run this long, so no turn of the event loop waits much longer.
constexpr qint64 replaceSliceMs = 12;

QString matchFileOf(const ProjectModel& model, const QString& path)
{
    return path.startsWith(u'/') ? path : QDir(model.project().rootURL).filePath(path);
}

// The edits of one file's matches, each only where its line still reads as it did when it was
// found; none for a file outside the project or unreadable.
QList<EditorTextEdit> matchEdits(ProjectModel& model, const ReplaceRun& run, const QString& absolute,
                                 std::optional<QString>& text)
{
    QList<EditorTextEdit> edits;
    const std::optional<QString> relative = FileTree::relativeIfInside(absolute, model.project());
    text = relative ? currentTextOf(model, *relative, absolute) : std::nullopt;
    if (!text)
        return edits;
    const QList<QStringView> current = TextPositions::lineContents(*text);
    // The matches of one line share its text: a megabyte line is compared once, not once per match.
    int checkedLine = 0;
    QString checkedText;
    bool checkedHolds = false;
    for (const ProjectSearch::Match& match : run.matches.value(absolute)) {
        const bool sameLine = match.line == checkedLine && match.text.constData() == checkedText.constData() &&
                              match.text.size() == checkedText.size();
        if (!sameLine) {
            checkedLine = match.line;
            checkedText = match.text;
            checkedHolds = match.line >= 1 && match.line <= current.size() && current[match.line - 1] == match.text;
        }
        if (checkedHolds)
            edits.append(EditorTextEdit{match.line - 1, int(match.range.location), match.line - 1,
                                        int(match.range.location + match.range.length), run.replacement.textFor(match)});
    }
    return edits;
}

void finishReplace(const std::shared_ptr<ReplaceRun>& run, bool stopped)
{
    ProjectModel* model = run->model;
    if (model) {
        // The tabs come in one step; without an editor in front, the first changed file is shown.
        if (!run->edited.isEmpty())
            model->tabs().editedTextsChanged(run->edited);
        if (run->first && !model->tabs().activeTab())
            model->tabs().openFile(*run->first);
        if (!run->result.overlapping) {
            QString notice = UIText::l(
                QStringLiteral("%lld か所を置き換えました（%lld ファイル、未保存。Ctrl+Alt+S ですべて保存、開いている本文は Ctrl+Z で戻せます）"),
                {qint64(run->result.places), qint64(run->result.files)});
            if (stopped)
                notice += UIText::l(QStringLiteral("。残りは止めました"));
            model->tabs().showEditorNotice(notice);
        }
        model->search().setReplaceProgress(std::nullopt);
        model->search().schedule();
    }
    if (run->done)
        run->done();
}

void replaceSlice(const std::shared_ptr<ReplaceRun>& run)
{
    ProjectModel* model = run->model;
    if (!model) {
        finishReplace(run, true);
        return;
    }
    if (model->search().replaceStopAsked()) {
        finishReplace(run, true);
        return;
    }
    QElapsedTimer clock;
    clock.start();
    while (run->next < run->files.size() && (clock.elapsed() < replaceSliceMs || clock.elapsed() == 0)) {
        const QString absolute = run->files[run->next++];
        std::optional<QString> text;
        const QList<EditorTextEdit> edits = matchEdits(*model, *run, absolute, text);
        if (!text) {
            // Outside the project or unreadable.
            ++run->result.skipped;
            continue;
        }
        if (edits.isEmpty())
            continue;
        WorkspaceEditResult part;
        const std::optional<QList<Target>> targets = preparedTargets(
            *model, applyEditsByPath({{absolute, edits}}), part,
            [&](const QString& path) { return path == absolute && text ? std::move(text) : EditorCommandText::readUTF8(path); });
        run->result.skipped += part.skipped;
        if (!targets) {
            run->result.overlapping = true;
            continue;
        }
        applyTargets(*targets, run->result, run->edited, &run->first);
    }
    if (run->next >= run->files.size()) {
        finishReplace(run, false);
        return;
    }
    model->search().setReplaceProgress(ProjectSearchModel::ReplaceProgress{int(run->next), int(run->files.size())});
    QTimer::singleShot(0, model, [run] { replaceSlice(run); });
}

} // namespace

void replaceMatches(ProjectModel& model, const QList<ProjectSearch::Match>& matches, std::function<void()> done)
{
    if (matches.isEmpty() || model.search().replaceProgress()) {
        if (done)
            done();
        return;
    }
    ProjectSearchModel& search = model.search();
    auto run = std::make_shared<ReplaceRun>(ReplaceRun{
        &model, ProjectSearch::Replacement(search.query(), search.options(), search.replacement()), {}, {}, 0, {}, {},
        std::nullopt, std::move(done)});
    for (const ProjectSearch::Match& match : matches) {
        const QString absolute = matchFileOf(model, match.path);
        auto found = run->matches.find(absolute);
        if (found == run->matches.end()) {
            run->files.append(absolute);
            found = run->matches.insert(absolute, {});
        }
        found->append(match);
    }
    search.setReplaceProgress(ProjectSearchModel::ReplaceProgress{0, int(run->files.size())});
    replaceSlice(run);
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

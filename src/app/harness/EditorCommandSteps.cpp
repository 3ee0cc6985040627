// SPDX-License-Identifier: GPL-3.0-or-later
// The script steps that bring the editor commands on screen for captures: references and the
// rename field at a text, the palettes, the problems list and the diff, and the git probe.
#include "app/harness/DebugSnapshot.h"

#include "app/harness/HarnessTasks.h"

#include "models/git/GitStatus.h"
#include "models/project/EditorHandle.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelEditing.h"
#include "models/project/ProjectModelEditorNotices.h"
#include "models/project/ProjectModelNavigation.h"
#include "models/project/WindowLayout.h"
#include "services/lsp/TextPositions.h"
#include "ui/editor/EditorLanguageSupport.h"

#include <QtCore/QPointer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace wexly::DebugSnapshot {

namespace {

// The active tab's live editor whose view still shows it; none otherwise.
std::shared_ptr<EditorHandle> liveActiveEditor(ProjectModel& model)
{
    if (!model.tabs().activeTabPath())
        return nullptr;
    // The cast checks two things at once. An EditorLanguageSupport whose controller() is null
    // counts as no editor, while an editor of another type goes through unchecked. A null editor
    // fails the cast and is returned as null.
    std::shared_ptr<EditorHandle> editor = activeEditor(model);
    if (const auto* support = dynamic_cast<const EditorLanguageSupport*>(editor.get()); support && !support->controller())
        return nullptr;
    return editor;
}

// Runs one search and judges it in the callback. The next attempt starts from a timer with
// attemptsLeft lowered by one, so searches follow one another and never overlap. With attemptsLeft
// at 3, at most three searches run.
void findReferencesUntilSome(QPointer<ProjectModel> guard, int attemptsLeft)
{
    if (!guard)
        return;
    findReferences(*guard, [guard, attemptsLeft] {
        if (!guard)
            return;
        const std::optional<ReferenceResults>& results = guard->referenceResults();
        // A single hit counts as not enough yet and is searched for again, until the last attempt
        // accepts whatever came.
        if ((results && results->total() > 1) || attemptsLeft <= 1) {
            guard->tabs().clearEditorNotice();
            return;
        }
        HarnessTasks::after(referenceRetryMs, [guard, attemptsLeft] { findReferencesUntilSome(guard, attemptsLeft - 1); });
    });
}

// The cap is applied before the cast because a double beyond the int range has no defined
// conversion. 2.5 gives 2500, and a million seconds or more gives 1e9.
int milliseconds(double seconds) { return int(std::min(seconds * 1000, 1e9)); }

} // namespace

void referencesOrRenameAt(ProjectModel& model, bool rename, const std::optional<QString>& argument)
{
    QPointer<ProjectModel> guard(&model);
    HarnessTasks::after(2000, [guard, rename, argument] {
        const std::shared_ptr<EditorHandle> editor = guard ? liveActiveEditor(*guard) : nullptr;
        if (!editor || !argument || argument->isEmpty())
            return;
        const QString text = editor->text();
        const qsizetype found = text.indexOf(*argument, 0, Qt::CaseSensitive);
        if (found < 0)
            return;
        const LSPPosition at = TextPositions(text).position(found + 1);
        const auto counted = [](qsizetype n) { return int(std::min<qsizetype>(n + 1, std::numeric_limits<int>::max())); };
        editor->moveCursor(EditorPosition{counted(at.line), counted(at.character), 0});
        if (rename)
            beginRename(*guard);
        else
            findReferencesUntilSome(guard, referenceAttempts);
    });
}

// The result is in seconds. No argument, text that is not a number, and "inf" or "nan" all give 3;
// a negative number gives 0, so paletteLater can turn the result into milliseconds as it is.
double paletteSymbolsDelay(const std::optional<QString>& argument)
{
    if (!argument)
        return 3;
    bool ok = false;
    const double value = argument->toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 3;
    return std::max(0.0, value);
}

void paletteLater(ProjectModel& model, PaletteMode mode, double seconds)
{
    QPointer<ProjectModel> guard(&model);
    HarnessTasks::after(milliseconds(seconds), [guard, mode] {
        if (guard)
            guard->layout().openPalette(mode);
    });
}

void problemsLater(ProjectModel& model)
{
    QPointer<ProjectModel> guard(&model);
    HarnessTasks::after(4000, [guard] {
        if (guard)
            toggleProblems(*guard);
    });
}

void showDiffLater(ProjectModel& model)
{
    QPointer<ProjectModel> guard(&model);
    HarnessTasks::after(3000, [guard] {
        if (!guard)
            return;
        // The path is copied, so it stays valid if the tabs change while showDiff runs.
        if (const std::optional<QString> path = guard->tabs().activeTabPath())
            showDiff(*guard, *path);
    });
}

// QHash and QSet have no fixed iteration order, so both lists are sorted; the same state then
// prints the same line in different runs.
QString gitStateLine(bool isRepository, const std::optional<QString>& head, const QHash<QString, GitFileState>& files,
                     const QSet<QString>& folders)
{
    // Indexed by the numeric value of GitFileState, so the order here has to follow the enum, and
    // a seventh state needs a seventh letter. Value 1 prints as "A".
    static constexpr char16_t letters[] = {u'M', u'A', u'U', u'D', u'R', u'!'};
    QStringList paths = files.keys();
    std::sort(paths.begin(), paths.end());
    QStringList entries;
    for (const QString& path : paths)
        entries.append(path + u':' + QChar(letters[int(files.value(path))]));
    QStringList changed(folders.begin(), folders.end());
    std::sort(changed.begin(), changed.end());
    return QStringLiteral("[git] repo=") + (isRepository ? QStringLiteral("true") : QStringLiteral("false")) +
           QStringLiteral(" head=") + (head ? head->left(7) : QStringLiteral("-")) + QStringLiteral(" files=") +
           printedEntries(entries) + QStringLiteral(" folders=") + printedEntries(changed) + u'\n';
}

QString gitMarksLine(const QList<LineDiff::Change>& changes)
{
    QStringList entries;
    for (const LineDiff::Change& change : changes) {
        const char* kind = change.kind == LineDiff::Change::Kind::added      ? "added"
                           : change.kind == LineDiff::Change::Kind::modified ? "modified"
                                                                             : "deleted";
        entries.append(QString::fromLatin1(kind) + u'@' + QString::number(change.line) + u'x' +
                       QString::number(change.count));
    }
    return QStringLiteral("[git] marks=") + printedEntries(entries) + u'\n';
}

void gitProbe(ProjectModel& model)
{
    QPointer<ProjectModel> guard(&model);
    HarnessTasks::after(3000, [guard] {
        if (!guard)
            return;
        const GitStatus& git = guard->gitStatus();
        log(gitStateLine(git.isRepository(), git.head(), git.files(), git.changedFolders()));
        // Stays empty without an active tab or with another type of editor, so the marks line is
        // still logged and a reader of the trace can count on both lines.
        QList<LineDiff::Change> changes;
        if (guard->tabs().activeTabPath()) {
            const std::shared_ptr<EditorHandle> editor = activeEditor(*guard);
            if (const auto* support = dynamic_cast<const EditorLanguageSupport*>(editor.get()))
                changes = support->gitMarks().changes();
        }
        log(gitMarksLine(changes));
    });
}

} // namespace wexly::DebugSnapshot

// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectModelEditing.h"
#include "services/localization/UIText.h"

#include "models/project/EditorCommandText.h"
#include "models/project/EditorHandle.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelNavigation.h"
#include "models/project/ProjectModelReplace.h"
#include "models/settings/AppSettings.h"
#include "services/lsp/LanguageServerSpec.h"
#include "services/lsp/TextPositions.h"

#include <QtCore/QPointer>

#include <algorithm>
#include <climits>

namespace wexly {

namespace {

using Feature = LanguageServers::Feature;
using QueryError = LanguageServers::QueryError;

// Runs the edit commands as chains of asynchronous steps: read the active editor, ask the language
// server, apply the answer to the editors, word the outcome as a notice, then call `done`. Fix
// requests and formatting first hand the editor's unsaved text to the server through syncNow,
// because their positions refer to that text. Callbacks hold the model by QPointer and the editor
// weakly, so an answer that comes late finds either of them gone instead of dangling. Applied
// edits come back as counts, with refusedOverlapping as a special count for a refusal that already
// has its own notice.
void finish(const std::function<void()>& done)
{
    if (done)
        done();
}

// Tells "this language cannot do it" from a request that went wrong. performRename picks its
// wording by it, and a quiet format stays silent on it.
bool unsupported(const QueryError& error)
{
    return error.kind == QueryError::Kind::notSupported || error.kind == QueryError::Kind::noServer;
}

// The server's own words pass through plainNotice before they join the lead; the lead is ours and
// is used as it stands.
QString failureText(const QString& lead, const QueryError& error)
{
    return lead + EditorCommandText::plainNotice(error.message());
}

} // namespace

// Checks what can be known without asking the server, then leaves the rest to the field's
// callback. Without an active tab or editor it ends without a notice.
void beginRename(ProjectModel& model)
{
    const std::optional<EditorTab> tab = model.tabs().activeTab();
    const std::shared_ptr<EditorHandle> editor = activeEditor(model);
    if (!tab || !editor)
        return;
    // Asked before the field opens, so that nobody types a name that no server could take.
    if (!LanguageSupportRegistry::server(DocumentLanguage::detect(tab->url))) {
        model.tabs().showEditorNotice(UIText::l(QStringLiteral("この言語では名前を変更できません（言語サーバーがありません）")));
        return;
    }
    const std::optional<QString> identifier = editor->identifierAtCursor();
    if (!identifier || identifier->isEmpty()) {
        model.tabs().showEditorNotice(UIText::l(QStringLiteral("名前を変える識別子にカーソルを置いてください")));
        return;
    }
    const QPointer<ProjectModel> self(&model);
    const QString initial = *identifier;
    // The callback may run long after this function has returned, hence the guarded model and the
    // copied initial name. An empty or unchanged name is dropped here; performRename does not test
    // for either.
    editor->showRenameField(initial, [self, initial](const QString& name) {
        if (self && !name.isEmpty() && name != initial)
            performRename(*self, name);
    });
}

// Takes tab and cursor afresh instead of from beginRename, so the cursor's place at submission
// counts. The new name must already be usable, since it goes to the server unchecked.
void performRename(ProjectModel& model, const QString& newName, std::function<void()> done)
{
    const std::optional<EditorTab> tab = model.tabs().activeTab();
    const std::shared_ptr<EditorHandle> editor = activeEditor(model);
    // The conditional keeps a missing editor from being dereferenced; no editor and no cursor
    // position then end in the same early return.
    const std::optional<LSPPosition> cursor = editor ? EditorCommandText::cursorPosition(*editor) : std::nullopt;
    if (!tab || !cursor) {
        finish(done);
        return;
    }
    const QPointer<ProjectModel> self(&model);
    model.languageServers().rename(
        tab->url, DocumentLanguage::detect(tab->url), *cursor, newName,
        [self, newName, done](LanguageServers::Result<LanguageServers::WorkspaceEdits> answer) {
            // With the model gone there is no place left for edits or a notice, yet `done` still
            // runs so that a waiting caller is released.
            if (!self) {
                finish(done);
                return;
            }
            EditorTabs& tabs = self->tabs();
            if (!answer) {
                tabs.showEditorNotice(unsupported(answer.error())
                                          ? UIText::l(QStringLiteral("この言語では名前を変更できません（言語サーバーが対応していません）"))
                                          : failureText(UIText::l(QStringLiteral("名前を変更できません：")), answer.error()));
                finish(done);
                return;
            }
            const WorkspaceEditResult result = applyWorkspaceEdits(*self, *answer);
            // Tested before the count: applyWorkspaceEdits has refused the edits, and a second
            // notice here would replace the one that says why.
            if (result.overlapping) {
                // The refusal's notice stands.
            } else if (result.places == 0) {
                tabs.showEditorNotice(UIText::l(QStringLiteral("変える所が見つかりません")));
            } else {
                QString notice = UIText::l(QStringLiteral("「%@」に変更：%lld ファイル %lld か所（未保存。Ctrl+Alt+S ですべて保存）"),
                                           {EditorCommandText::plainNotice(newName), qint64(result.files), qint64(result.places)});
                // Files outside the project are counted apart from the changed ones. With files 3,
                // places 12 and skipped 1, the notice tells of 3 files and 12 places, then adds
                // that 1 file outside was left alone.
                if (result.skipped > 0)
                    notice += UIText::l(QStringLiteral("。プロジェクトの外の %lld ファイルは変えていません"), {qint64(result.skipped)});
                tabs.showEditorNotice(notice);
            }
            finish(done);
        });
}

// Works in two round trips: syncNow brings the server up to the editor's text, then codeActions
// asks for fixes. `done` runs when the menu is up or the command has ended, not when a fix has
// been chosen.
void showCodeActions(ProjectModel& model, std::function<void()> done)
{
    const std::optional<EditorTab> tab = model.tabs().activeTab();
    const std::shared_ptr<EditorHandle> editor = activeEditor(model);
    if (!tab || !editor) {
        finish(done);
        return;
    }
    const DocumentLanguage language = DocumentLanguage::detect(tab->url);
    LanguageServers& servers = model.languageServers();
    if (!servers.supports(Feature::codeAction, language)) {
        model.tabs().showEditorNotice(UIText::l(QStringLiteral("この言語では直し方を出せません（言語サーバーが対応していません）")));
        finish(done);
        return;
    }
    const QList<EditorSelection> selections = editor->selections();
    if (selections.isEmpty()) {
        finish(done);
        return;
    }
    // One copy of the text serves the offsets, the line and character positions and the sync, so
    // that all three speak of the same document even if typing goes on meanwhile.
    const QString text = editor->text();
    const TextPositions positions(text);
    // A selection may run backwards, so the smaller end becomes the start: anchor 12 and caret 5
    // give 5 to 12. The clamp keeps both offsets within the text. Only the first of several
    // selections is used.
    const qsizetype start = std::clamp<qsizetype>(std::min(selections.first().anchor, selections.first().caret), 0, text.size());
    const qsizetype end = std::clamp<qsizetype>(std::max(selections.first().anchor, selections.first().caret), 0, text.size());
    const LSPRange range = positions.lspRange(TextRange{start, end - start});
    QList<LSPDiagnostic> near;
    for (const LSPDiagnostic& diagnostic : servers.diagnostics().value(tab->url)) {
        const TextRange at = positions.range(diagnostic.range);
        // The three tests cover bare carets and empty ranges too. With a caret at 5, a diagnostic
        // over 3 to 8 holds the start, while one over 3 to 5 is left out because its end is
        // exclusive. An empty diagnostic at 5 passes neither range test and is kept by the equal
        // location. With 5 to 12 selected, one over 8 to 10 counts as overlapping.
        const bool holdsStart = at.location <= start && start < at.end();
        const bool overlaps = at.location < end && start < at.end();
        if (holdsStart || at.location == start || overlaps)
            near.append(diagnostic);
    }
    const QPointer<ProjectModel> self(&model);
    const EditorTab shownTab = *tab;
    // Held weakly so that a pending request does not keep a closed editor alive; if it is gone
    // when the answer comes, no menu is shown.
    const std::weak_ptr<EditorHandle> weakEditor = editor;
    // The request for fixes waits inside this callback, because its range was measured in the text
    // being sent. Against an older text the same line and character could point elsewhere.
    servers.syncNow(tab->url, text, language, [self, shownTab, language, range, near, weakEditor, start, done] {
        if (!self) {
            finish(done);
            return;
        }
        self->languageServers().codeActions(
            shownTab.url, language, range, near,
            [self, shownTab, language, weakEditor, start, done](LanguageServers::Result<QList<LanguageServers::FixAction>> answer) {
                if (!self) {
                    finish(done);
                    return;
                }
                if (!answer) {
                    self->tabs().showEditorNotice(failureText(UIText::l(QStringLiteral("直し方を取れません：")), answer.error()));
                    finish(done);
                    return;
                }
                // Actions that carry a disabledReason are left out of the menu, so an answer made
                // up solely of them ends in the same notice as an empty one.
                QList<LanguageServers::FixAction> offered;
                for (const LanguageServers::FixAction& action : *answer)
                    if (!action.disabledReason)
                        offered.append(action);
                if (offered.isEmpty()) {
                    self->tabs().showEditorNotice(UIText::l(QStringLiteral("ここで取れる直し方はありません")));
                } else if (const std::shared_ptr<EditorHandle> editor = weakEditor.lock()) {
                    // The menu is placed at the start of the selection. Its callback keeps the tab
                    // and language of the request, so a later switch of tabs does not change the
                    // language the fix runs under.
                    editor->showFixMenu(offered, int(start), [self, shownTab, language](const LanguageServers::FixAction& action) {
                        if (self)
                            performCodeAction(*self, action, shownTab, language);
                    });
                }
                finish(done);
            });
    });
}

// Hands the server layer two callbacks: the first applies an edit and answers how many places
// changed, the second words the final outcome. An answer that holds no count at all gives no
// notice.
void performCodeAction(ProjectModel& model, const LanguageServers::FixAction& action, const EditorTab& tab,
                       const DocumentLanguage& language, std::function<void()> done)
{
    Q_UNUSED(tab);
    const QPointer<ProjectModel> self(&model);
    // Copied before the request goes out, since `action` is a reference that need not outlive this
    // call.
    const QString title = EditorCommandText::plainNotice(action.title);
    model.languageServers().performCodeAction(
        action, language,
        [self](const JSONValue& edit) {
            if (!self)
                return 0;
            const WorkspaceEditResult result = applyWorkspaceEdits(*self, LanguageServers::flatten(edit));
            // The refusal travels in the place of the count, so that the second callback can
            // recognise it.
            return result.overlapping ? EditorHandle::refusedOverlapping : result.places;
        },
        [self, title, done](LanguageServers::Result<std::optional<int>> answer) {
            if (self) {
                // Must come before the tests on the number, or the refusal value would be read as
                // a count of places.
                if (answer && *answer && **answer == EditorHandle::refusedOverlapping) {
                    // The refusal's notice stands.
                } else if (!answer)
                    self->tabs().showEditorNotice(UIText::l(QStringLiteral("「%@」を当てられません：%@"),
                                                            {title, EditorCommandText::plainNotice(answer.error().message())}));
                else if (*answer && **answer > 0)
                    self->tabs().showEditorNotice(
                        UIText::l(QStringLiteral("「%@」：%lld か所（未保存。Ctrl+Z で戻せます）"), {title, qint64(**answer)}));
                else if (*answer)
                    self->tabs().showEditorNotice(UIText::l(QStringLiteral("「%@」：変える所はありませんでした"), {title}));
            }
            finish(done);
        });
}

// Needs a non-null editor: it is used at once for its indent style and text, and both callers in
// this file check it beforehand. `done` gets the number of applied edits, or 0 when nothing was
// applied.
void format(ProjectModel& model, const EditorTab& tab, const std::shared_ptr<EditorHandle>& editor,
            const DocumentLanguage& language, bool quiet, std::function<void(int)> done)
{
    // Holds its own copy of `done`, so the nested callbacks can carry it along after this function
    // has returned and need not test it for emptiness.
    const auto reply = [done](int count) {
        if (done)
            done(count);
    };
    // Read now, together with the text, so the request does not need the editor again; afterwards
    // it is reached through the weak pointer.
    const IndentStyle indent = editor->indentStyle();
    const QPointer<ProjectModel> self(&model);
    const std::weak_ptr<EditorHandle> weakEditor = editor;
    const QString url = tab.url;
    model.languageServers().syncNow(url, editor->text(), language, [self, url, language, indent, quiet, weakEditor, reply] {
        if (!self) {
            reply(0);
            return;
        }
        self->languageServers().formatting(
            url, language, indent.tabSize(), indent.insertSpaces(),
            [self, quiet, weakEditor, reply](LanguageServers::Result<QList<TextEdit>> answer) {
                if (!self) {
                    reply(0);
                    return;
                }
                EditorTabs& tabs = self->tabs();
                if (!answer) {
                    // A real failure is told even when quiet. A missing ability is told only for
                    // the explicit command, or saving such a file would bring up the notice each
                    // time.
                    if (!unsupported(answer.error()))
                        tabs.showEditorNotice(failureText(UIText::l(QStringLiteral("整形できません：")), answer.error()));
                    else if (!quiet)
                        tabs.showEditorNotice(UIText::l(QStringLiteral("この言語では整形できません（言語サーバーが対応していません）")));
                    reply(0);
                    return;
                }
                int applied = 0;
                if (const std::shared_ptr<EditorHandle> live = weakEditor.lock()) {
                    // The protocol's 64-bit positions are narrowed to int. Clamping keeps a bad
                    // value out of range on its own side: -7 becomes -1 and 3000000000 becomes
                    // 2147483647. A bare cast could wrap it to a position that looks valid.
                    QList<EditorTextEdit> edits;
                    for (const TextEdit& e : *answer)
                        edits.append(EditorTextEdit{int(std::clamp<qint64>(e.range.start.line, -1, INT_MAX)),
                                                    int(std::clamp<qint64>(e.range.start.character, -1, INT_MAX)),
                                                    int(std::clamp<qint64>(e.range.end.line, -1, INT_MAX)),
                                                    int(std::clamp<qint64>(e.range.end.character, -1, INT_MAX)),
                                                    e.newText});
                    applied = edits.isEmpty() ? 0 : live->applyEdits(edits);
                }
                // Told in quiet mode as well. The refusal value is then turned into 0, so that
                // `done` receives a plain count.
                if (applied == EditorHandle::refusedOverlapping) {
                    tabs.showEditorNotice(overlappingEditsNotice());
                    applied = 0;
                } else if (!quiet)
                    tabs.showEditorNotice(applied > 0 ? UIText::l(QStringLiteral("整形しました（%lld か所、Ctrl+Z で戻せます）"), {qint64(applied)})
                                                      : UIText::l(QStringLiteral("整形するところはありません")));
                reply(applied);
            });
    });
}

// The explicit command, so it is not quiet: "nothing to format" and "not supported" are told too.
void formatActiveDocument(ProjectModel& model, std::function<void(int)> done)
{
    const std::optional<EditorTab> tab = model.tabs().activeTab();
    const std::shared_ptr<EditorHandle> editor = activeEditor(model);
    if (!tab || !editor) {
        if (done)
            done(0);
        return;
    }
    format(model, *tab, editor, DocumentLanguage::detect(tab->url), false, std::move(done));
}

// The conditions are tested one after the other, and each early exit answers 0, so a save that
// continues from `done` is not held up when there is nothing to format.
void formatBeforeSave(ProjectModel& model, const QString& path, std::function<void(int)> done)
{
    // Captures `done` by reference, which is enough because it is called only before this function
    // returns and before `done` is moved into format.
    const auto none = [&done] {
        if (done)
            done(0);
    };
    if (!model.settings().editorFormatOnSave()) {
        none();
        return;
    }
    const auto& tabs = model.tabs().list();
    // Searches by path because the file being saved need not be the active tab. Without a tab the
    // editor is not looked up at all.
    const auto tab = std::find_if(tabs.cbegin(), tabs.cend(), [&](const EditorTab& t) { return t.path == path; });
    const std::shared_ptr<EditorHandle> editor = tab == tabs.cend() ? nullptr : EditorCommandText::liveEditor(model, path);
    if (!editor) {
        none();
        return;
    }
    const DocumentLanguage language = DocumentLanguage::detect(tab->url);
    // Asked up front to spare the sync and the request on each save of a language whose server
    // does not format.
    if (!model.languageServers().supports(Feature::formatting, language)) {
        none();
        return;
    }
    format(model, *tab, editor, language, true, std::move(done));
}

} // namespace wexly

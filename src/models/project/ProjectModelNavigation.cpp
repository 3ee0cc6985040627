// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectModelNavigation.h"
#include "services/localization/UIText.h"

#include "models/lsp/LanguageServers.h"
#include "models/project/EditorCommandText.h"
#include "models/project/EditorHandle.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "services/lsp/LanguageServerSpec.h"
#include "services/lsp/TextPositions.h"
#include "services/project/FileTree.h"
#include "services/project/ProjectPaths.h"

#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <algorithm>
#include <limits>

namespace wexly {

namespace {

// Saturates instead of wrapping: a position beyond the int range becomes the nearest int limit
// rather than a wrapped, possibly negative number.
int clampedInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Turns a zero-based protocol position into a one-based editor position. Negative input counts as
// 0, so -5 and 0 both give 1; 2147483647 stays 2147483647 because the sum is clamped again.
int plusOne(qint64 value) { return clampedInt(std::max<qint64>(value, 0) + 1); }

// A server's file path as a tab path: project-relative inside the project, absolute outside;
// a relative path must stay inside the project.
// The tab path of a server's file given the canonical forms of the project root and of an
// absolute path: relative inside the project, the path as given outside it.
std::optional<QString> tabPathOfResolved(const ProjectModel& model, const QString& path, const QString& canonicalRoot,
                                         const QString& canonicalTarget)
{
    // The canonical arguments play no part for a relative path: containment alone decides, and the
    // result is only tidied, so "src/./a.cpp" becomes "src/a.cpp".
    if (!path.startsWith(u'/')) {
        if (!ProjectPaths::contained(path, model.project().rootURL))
            return std::nullopt;
        return QDir::cleanPath(path);
    }
    // The trailing slash keeps a sibling out: with root "/work/app", "/work/app2/x" must not
    // match. A root of "/" already ends in one, and a second would match nothing.
    const QString prefix = canonicalRoot == u"/" ? canonicalRoot : canonicalRoot + u'/';
    if (canonicalTarget.startsWith(prefix) && canonicalTarget.size() > prefix.size())
        return canonicalTarget.mid(prefix.size());
    // Outside the project the path keeps the server's spelling, links unresolved; the canonical
    // form serves only for the inside test.
    return path;
}

// Canonicalises the root and the target on each call, which suits a single lookup. groupedMatches
// calls tabPathOfResolved directly so that the root is resolved once for the whole list.
std::optional<QString> tabPathOfServerFile(const ProjectModel& model, const QString& path)
{
    return tabPathOfResolved(model, path, FileTree::canonicalPath(model.project().rootURL),
                             path.startsWith(u'/') ? FileTree::canonicalPath(path) : QString());
}

// The way back from a tab path to a file path: an absolute tab path is already one, a relative one
// is joined to the project root.
QString absoluteOf(const ProjectModel& model, const QString& tabPath)
{
    return tabPath.startsWith(u'/') ? tabPath : QDir(model.project().rootURL).filePath(tabPath);
}

} // namespace

// Null both when no tab is active and when the active tab has no live editor, so callers need just
// one check.
std::shared_ptr<EditorHandle> activeEditor(ProjectModel& model)
{
    const std::optional<QString>& path = model.tabs().activeTabPath();
    return path ? EditorCommandText::liveEditor(model, *path) : nullptr;
}

// Detected from the tab's URL alone, so it also answers for a tab without a live editor.
std::optional<DocumentLanguage> activeLanguage(const ProjectModel& model)
{
    const std::optional<EditorTab> tab = model.tabs().activeTab();
    if (!tab)
        return std::nullopt;
    return DocumentLanguage::detect(tab->url);
}

bool canUseEditorCommands(ProjectModel& model)
{
    return model.layout().surface() == Surface::editor && activeEditor(model) != nullptr;
}

std::optional<EditorLocation> currentLocation(ProjectModel& model)
{
    const std::optional<QString>& path = model.tabs().activeTabPath();
    const std::shared_ptr<EditorHandle> editor = activeEditor(model);
    if (!path || !editor)
        return std::nullopt;
    // An editor may exist without giving a cursor position; that counts as having no location.
    const std::optional<LSPPosition> cursor = EditorCommandText::cursorPosition(*editor);
    if (!cursor)
        return std::nullopt;
    return EditorLocation{*path, plusOne(cursor->line), plusOne(cursor->character)};
}

void recordJumpOrigin(ProjectModel& model)
{
    JumpHistory& history = model.jumpHistory();
    // The open made by replay must not count as a new jump: it would add to the back list and
    // clear the forward list in the middle of a step.
    if (history.replaying)
        return;
    const std::optional<EditorLocation> here = currentLocation(model);
    if (!here)
        return;
    // Only the newest entry is compared, so A, A collapses to A while A, B, A keeps all three.
    if (history.backStack.isEmpty() || history.backStack.last() != *here)
        history.backStack.append(*here);
    // Drops the oldest entries from the front: at 51 entries with a limit of 50, one goes.
    if (history.backStack.size() > JumpHistory::limit)
        history.backStack.remove(0, history.backStack.size() - JumpHistory::limit);
    // A new jump ends the forward branch, even when its origin equalled the newest entry and was
    // not appended.
    history.forwardStack.clear();
}

namespace {

// The flag is up only while openFile runs, so recording resumes as soon as it returns.
void replay(ProjectModel& model, const EditorLocation& location)
{
    JumpHistory& history = model.jumpHistory();
    history.replaying = true;
    model.tabs().openFile(location.path, location.line, location.column);
    history.replaying = false;
    model.layout().requestEditorFocus();
}

// Moves one entry between the stacks. With back [A, B], forward empty and the cursor at C, going
// back opens B and leaves back [A] and forward [C].
void step(ProjectModel& model, QList<EditorLocation>& from, QList<EditorLocation>& to)
{
    if (from.isEmpty())
        return;
    const EditorLocation target = from.takeLast();
    // Has to be read before replay moves the cursor. Without a current location the step still
    // happens, but the opposite stack gains nothing to return to.
    if (const std::optional<EditorLocation> here = currentLocation(model))
        to.append(*here);
    replay(model, target);
}

} // namespace

void goBack(ProjectModel& model)
{
    JumpHistory& history = model.jumpHistory();
    step(model, history.backStack, history.forwardStack);
}

void goForward(ProjectModel& model)
{
    JumpHistory& history = model.jumpHistory();
    step(model, history.forwardStack, history.backStack);
}

void goTo(ProjectModel& model, int line, int column, int length)
{
    const std::optional<QString> path = model.tabs().activeTabPath();
    if (!path)
        return;
    model.tabs().openFile(*path, std::max(line, 1), std::max(column, 1), length);
    model.layout().requestEditorFocus();
}

void goToDefinition(ProjectModel& model, std::function<void()> done)
{
    const std::optional<EditorTab> tab = model.tabs().activeTab();
    const std::shared_ptr<EditorHandle> editor = activeEditor(model);
    const std::optional<LSPPosition> cursor = editor ? EditorCommandText::cursorPosition(*editor) : std::nullopt;
    // A missing cursor is not tested here: it goes through the answer handler below and ends in a
    // notice, while a missing tab or editor ends silently.
    if (!tab || !editor) {
        if (done)
            done();
        return;
    }
    const DocumentLanguage language = DocumentLanguage::detect(tab->url);
    // The answer can arrive after the model is destroyed; the guarded pointer turns null then, and
    // only `done` still runs.
    const QPointer<ProjectModel> self(&model);
    const auto answered = [self, language, done](const QList<LSPLocation>& locations) {
        if (!self) {
            if (done)
                done();
            return;
        }
        std::optional<QString> target;
        // Only the first location is considered. If its URI is no file path or it has no tab path,
        // later locations are not tried and a notice is shown.
        if (!locations.isEmpty())
            if (const std::optional<QString> path = EditorCommandText::fileURIPath(locations.first().uri))
                target = tabPathOfServerFile(*self, *path);
        if (target) {
            const LSPPosition start = locations.first().range.start;
            self->tabs().openFile(*target, plusOne(start.line), plusOne(start.character));
            self->layout().requestEditorFocus();
        } else if (!LanguageSupportRegistry::server(language)) {
            self->tabs().showEditorNotice(UIText::l(QStringLiteral("この言語では定義へ移動できません（言語サーバーがありません）")));
        } else {
            self->tabs().showEditorNotice(UIText::l(QStringLiteral("定義が見つかりません")));
        }
        if (done)
            done();
    };
    if (!cursor) {
        answered({});
        return;
    }
    // Asked without checking for a server first; the handler looks for one only when there is no
    // target, to choose between the two notices.
    model.languageServers().definition(tab->url, language, *cursor, answered);
}

void findReferences(ProjectModel& model, std::function<void()> done)
{
    const std::optional<EditorTab> tab = model.tabs().activeTab();
    const std::shared_ptr<EditorHandle> editor = activeEditor(model);
    const std::optional<LSPPosition> cursor = editor ? EditorCommandText::cursorPosition(*editor) : std::nullopt;
    // Unlike goToDefinition, a missing cursor ends here without a notice.
    if (!tab || !cursor) {
        if (done)
            done();
        return;
    }
    const DocumentLanguage language = DocumentLanguage::detect(tab->url);
    // Checked before the request, so earlier results and the navigator stay untouched for a
    // language without a server.
    if (!LanguageSupportRegistry::server(language)) {
        model.tabs().showEditorNotice(UIText::l(QStringLiteral("この言語では参照を探せません（言語サーバーがありません）")));
        if (done)
            done();
        return;
    }
    // Read now because the cursor may have moved by the time the answer arrives.
    const QString symbol = editor->identifierAtCursor().value_or(QString());
    const QPointer<ProjectModel> self(&model);
    model.languageServers().references(tab->url, language, *cursor, [self, symbol, done](const QList<LSPLocation>& locations) {
        if (self) {
            // An empty answer also replaces the previous results and brings up the panel; the
            // notice comes on top of that.
            self->setReferenceResults(ReferenceResults{symbol, groupedMatches(*self, locations)});
            WindowLayout& layout = self->layout();
            if (layout.navigatorMode() != NavigatorMode::references)
                layout.setNavigatorMode(NavigatorMode::references);
            // togglePanel flips the state, so calling it on an open panel would close it.
            if (!layout.leftOpen())
                layout.togglePanel(PanelSide::left);
            if (locations.isEmpty())
                self->tabs().showEditorNotice(UIText::l(
                    QStringLiteral("「%@」の参照が見つかりません（Swift はパッケージの中のファイルでないと索引がなく、参照が出ません）"),
                    {EditorCommandText::plainNotice(symbol)}));
        }
        if (done)
            done();
    });
}

// `reply` must be callable: it is invoked without a check when no tab is active, with an empty
// list.
void activeDocumentSymbols(ProjectModel& model, std::function<void(QList<FlatSymbol>)> reply)
{
    const std::optional<EditorTab> tab = model.tabs().activeTab();
    if (!tab) {
        reply({});
        return;
    }
    model.languageServers().documentSymbols(tab->url, DocumentLanguage::detect(tab->url), std::move(reply));
}

QList<ProjectSearch::FileMatches> groupedMatches(ProjectModel& model, const QList<LSPLocation>& locations)
{
    struct Lines {
        QString text;
        TextPositions positions;
    };
    // The hash has no stable iteration order, so `order` remembers when each path first appeared.
    QHash<QString, QList<ProjectSearch::Match>> byPath;
    QStringList order;
    QSet<QString> seen;
    QHash<QString, QString> canonical; // by URI
    QHash<QString, std::optional<QString>> tabPaths; // by URI
    const QString root = FileTree::canonicalPath(model.project().rootURL);
    QHash<QString, std::shared_ptr<Lines>> lines;
    for (const LSPLocation& location : locations) {
        const std::optional<QString> path = EditorCommandText::fileURIPath(location.uri);
        auto known = canonical.constFind(location.uri);
        // A URI that is no file path stands for itself, which still gives the duplicate key
        // something to use.
        if (known == canonical.constEnd())
            known = canonical.insert(location.uri, path ? FileTree::canonicalPath(*path) : location.uri);
        // Built from the canonical path, so two URIs reaching one file through links count as the
        // same place. The range's end is left out: of two ranges with one start, the first wins.
        const QString key = *known + u':' + QString::number(location.range.start.line) + u':' +
                            QString::number(location.range.start.character);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        if (!path)
            continue;
        // Resolving reads the file system: once per URI.
        auto resolved = tabPaths.constFind(location.uri);
        if (resolved == tabPaths.constEnd())
            resolved = tabPaths.insert(location.uri, tabPathOfResolved(model, *path, root, *known));
        const std::optional<QString>& tabPath = *resolved;
        if (!tabPath)
            continue;
        std::shared_ptr<Lines>& file = lines[*tabPath];
        if (!file) {
            file = std::make_shared<Lines>();
            // An unreadable file yields empty text; its matches are still listed, with an empty
            // line text.
            if (model.tabs().buffers().contains(*tabPath))
                file->text = model.tabs().buffers().value(*tabPath);
            else
                file->text = EditorCommandText::readUTF8(absoluteOf(model, *tabPath)).value_or(QString());
            file->positions = TextPositions(file->text);
        }
        const LSPRange& range = location.range;
        QString lineText;
        // The server's line may not exist in the text at hand; the match is then kept without line
        // text.
        if (range.start.line >= 0 && range.start.line < file->positions.lineCount()) {
            const TextRange content = file->positions.contentRange(range.start.line);
            lineText = file->text.mid(content.location, content.length);
        }
        // A range spanning several lines gets a zero-length highlight, since only its first line
        // is shown.
        const qint64 wanted = range.start.line == range.end.line
                                  ? std::max<qint64>(range.end.character - range.start.character, 0)
                                  : 0;
        // Keeps the highlight within the line: for characters 8 to 14 of a 10-unit line, start is
        // 8 and length min(6, 2) = 2. A start of 20 becomes 10 with length 0, though the column
        // below still says 21.
        const qint64 start = std::clamp<qint64>(range.start.character, 0, lineText.size());
        const qint64 length = std::min<qint64>(wanted, lineText.size() - start);
        // Must come before the append to `byPath`, which creates the entry this test looks for.
        if (!byPath.contains(*tabPath))
            order.append(*tabPath);
        ProjectSearch::Match match;
        match.path = *tabPath;
        match.line = plusOne(range.start.line);
        match.column = plusOne(range.start.character);
        match.text = lineText;
        match.range = ProjectSearch::TextRange{start, length};
        byPath[*tabPath].append(match);
    }
    QList<ProjectSearch::FileMatches> files;
    files.reserve(order.size());
    for (const QString& path : std::as_const(order)) {
        QList<ProjectSearch::Match> matches = byPath.value(path);
        // Files keep their order of appearance; only the matches within a file are sorted by
        // position.
        std::stable_sort(matches.begin(), matches.end(), [](const ProjectSearch::Match& a, const ProjectSearch::Match& b) {
            return std::pair(a.line, a.column) < std::pair(b.line, b.column);
        });
        files.append(ProjectSearch::FileMatches{path, matches});
    }
    return files;
}

} // namespace wexly

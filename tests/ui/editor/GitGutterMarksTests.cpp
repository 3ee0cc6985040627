// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/GitGutterMarks.h"

#include "models/project/ProjectModelSupport.h"
#include "services/git/GitTestSupport.h"
#include "ui/editor/EditorLanguageSupport.h"
#include "ui/editor/SourceEditorView.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace wexly::GitGutterMarksTests {

using Change = LineDiff::Change;
using Kind = LineDiff::Change::Kind;
// Checks that the editor's gutter marks the lines that differ from the text in git's HEAD. Marks
// are read back from a real view as one bit mask per line and compared with hand-written lists,
// with marks worked out from the hunks of a real git diff, or after an edit that goes through the
// editor's language support. A view needs its markers installed before changes are applied to it.
constexpr int added = 1 << GitGutterMarks::addedMarker;
// Scintilla's marker masks set bit n for marker n, so one line can carry several marks at once, as
// in added | deleted.
constexpr int modified = 1 << GitGutterMarks::modifiedMarker;
constexpr int deleted = 1 << GitGutterMarks::deletedMarker;

// Gives one mask per line of the view. Scintilla counts the empty line after a final line end, so
// "a\nb\n" gives three entries.
QList<int> marksOf(SourceEditorView& view)
{
    QList<int> out;
    const int lines = int(view.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT));
    for (int line = 0; line < lines; ++line)
        out.append(GitGutterMarks::markersOn(view, line));
    return out;
}

TEST(GitGutterMarks, ChangesMarkTheirLinesAndThoseBeyondTheTextMarkTheLastLine)
{
    struct Row {
        const char* what;
        const char* text;
        QList<Change> changes;
        QList<int> marks;
    };
    const Row rows[] = {
        {"one line at the start", "a\nb\nc", {{Kind::added, 0, 1}}, {added, 0, 0}},
        {"a block of three", "a\nb\nc\nd", {{Kind::modified, 1, 3}}, {0, modified, modified, modified}},
        {"a deletion at the end", "a\nb", {{Kind::deleted, 2, 1}}, {0, deleted}},
        {"in a text of one line", "a", {{Kind::added, 4, 2}, {Kind::deleted, 9, 1}}, {added | deleted}},
        {"nothing", "a\nb", {}, {0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SourceEditorView view;
        view.loadText(row.text);
        GitGutterMarks::install(view);
        GitGutterMarks marks;
        marks.update(row.changes, view);
        EXPECT_EQ(marksOf(view), row.marks);
        EXPECT_EQ(marks.changes(), row.changes);
        // Clearing must empty both the view's markers and the list of changes kept in the object.
        marks.clear(&view);
        EXPECT_EQ(marksOf(view), QList<int>(row.marks.size(), 0));
        EXPECT_TRUE(marks.changes().isEmpty());
    }
}

// The marks of a HEAD text and an edited one, as git's own zero-context hunks give them.
QList<int> gitMarks(const QString& folder, const QByteArray& head, const QByteArray& current, int lines)
{
    gittest::write(folder + QStringLiteral("/f.txt"), head);
    gittest::git(folder, {"add", "f.txt"});
    gittest::git(folder, {"commit", "-q", "-m", "head"});
    // Written after the commit and not added, so the plain diff below compares HEAD's text with
    // this one.
    gittest::write(folder + QStringLiteral("/f.txt"), current);
    const QString diff = QString::fromUtf8(gittest::git(folder, {"diff", "-U0", "--no-color", "--", "f.txt"}));
    QList<int> marks(lines, 0);
    // Captures the old count, the new start and the new count. Git leaves out a count of 1, so a
    // missing group means 1 and not 0.
    static const QRegularExpression hunk(QStringLiteral("^@@ -\\d+(?:,(\\d+))? \\+(\\d+)(?:,(\\d+))? @@"),
                                         QRegularExpression::MultilineOption);
    for (auto it = hunk.globalMatch(diff); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int removed = m.captured(1).isEmpty() ? 1 : m.captured(1).toInt();
        const int start = m.captured(2).toInt();
        const int count = m.captured(3).isEmpty() ? 1 : m.captured(3).toInt();
        if (count == 0) {
            // git names the line before the deletion; the mark goes on the line after it.
            marks[std::clamp(start, 0, lines - 1)] |= deleted;
            continue;
        }
        // Git counts lines from 1 and the list from 0. A hunk that removes nothing is an addition;
        // any other with new lines is a modification.
        for (int line = start - 1; line < start - 1 + count; ++line)
            marks[line] |= removed == 0 ? added : modified;
    }
    return marks;
}

TEST(GitGutterMarks, TheMarksAreGitsZeroContextHunks)
{
    gittest::GitHome home;
    struct Row {
        const char* what;
        QByteArray head;
        QByteArray current;
        // Where the marks knowingly differ from git's hunks.
        std::optional<QList<int>> own = std::nullopt;
    };
    const Row rows[] = {
        {"added at the start", "b\nc\nd\n", "a\nb\nc\nd\n"},
        {"added in the middle", "a\nb\nd\n", "a\nb\nc\nd\n"},
        {"added at the end", "a\nb\n", "a\nb\nc\n"},
        {"modified at the start", "a\nb\nc\n", "A\nb\nc\n"},
        {"modified in the middle", "a\nb\nc\n", "a\nB\nc\n"},
        {"modified at the end", "a\nb\nc\n", "a\nb\nC\n"},
        {"deleted at the start", "a\nb\nc\n", "b\nc\n"},
        {"deleted in the middle", "a\nb\nc\nd\n", "a\nd\n"},
        {"deleted at the end", "a\nb\nc\n", "a\nb\n"},
        {"CRLF line ends", "a\r\nb\r\nc\r\n", "a\r\nX\r\nc\r\nd\r\n"},
        // git counts the line end given to "b" as a change of that line; the editor compares
        // lines without their ends, so only the new line is marked.
        {"no final line end", "a\nb", "a\nb\nc", QList<int>{0, 0, added}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir folder;
        gittest::git(folder.path(), {"init", "-q"});
        // Keeps git from converting line ends, which the CRLF row depends on.
        gittest::git(folder.path(), {"config", "core.autocrlf", "false"});
        SourceEditorView view;
        view.loadText(row.current);
        GitGutterMarks::install(view);
        GitGutterMarks marks;
        const std::optional<QList<Change>> changes =
            LineDiff::changes(QString::fromUtf8(row.head), QString::fromUtf8(row.current));
        ASSERT_TRUE(changes);
        marks.update(*changes, view);
        const QList<int> shown = marksOf(view);
        // Sized by the view's own line count, so both lists include the empty line after a final
        // line end and can be compared whole.
        const QList<int> git = gitMarks(folder.path(), row.head, row.current, int(shown.size()));
        EXPECT_EQ(shown, row.own.value_or(git));
        if (row.own) {
            EXPECT_NE(*row.own, git) << "git now agrees: the row can go back to git's hunks";
        }
    }
}

TEST(GitGutterMarks, AnEditIsMarkedAfterTheWaitAndNoHeadLeavesNoMarks)
{
    MemoryPreferences preferences;
    AppSettings settings(preferences);
    EditorLanguageSupport support(QStringLiteral("/nowhere/x.c"), DocumentLanguage::detect(QStringLiteral("/nowhere/x.c")),
                                  QStringLiteral("a\nb\n"), settings);
    std::optional<QString> head = QStringLiteral("a\nb\n");
    // Captures head by reference, so the reset further down changes what the next request is told.
    // It answers within the call.
    support.gitBaseText = [&head](std::function<void(std::optional<QString>)> done) { done(head); };
    SourceEditorView view;
    support.attach(&view);
    ASSERT_TRUE(project_test::waitFor([&] { return true; }, 100));
    EXPECT_EQ(marksOf(view), (QList<int>{0, 0, 0}));
    view.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "new\n");
    support.textDidChange();
    // The time limit is the editor's own delay plus a second to spare. value(0) gives 0 should the
    // list be empty.
    ASSERT_TRUE(project_test::waitFor([&] { return marksOf(view).value(0) == added; }, 1000 + EditorLanguageSupport::gitMarksDelayMs));
    EXPECT_EQ(marksOf(view), (QList<int>{added, 0, 0, 0}));
    head.reset();
    // With no HEAD text the marks are gone when the call returns, so nothing is waited for here.
    support.refreshGitMarks(false);
    EXPECT_EQ(marksOf(view), (QList<int>{0, 0, 0, 0}));
}

} // namespace wexly::GitGutterMarksTests

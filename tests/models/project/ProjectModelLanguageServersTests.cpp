// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/json/JSONValue.h"
#include "models/lsp/LanguageAddonStore.h"
#include "models/lsp/LanguageServers.h"
#include "models/project/EditorHandle.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"

#include <QtCore/QSet>
#include <QtCore/QUrl>

namespace wexly::ProjectModelLanguageServersTests {

class ProjectModelLanguageServersTest : public project_test::ProjectFixture {};

// A live editor that keeps the edits it was asked to apply.
class RecordingEditor : public EditorHandle {
public:
    QString text() const override { return {}; }
    QList<EditorSelection> selections() const override { return {}; }
    int applyEdits(const QList<EditorTextEdit>& edits) override
    {
        // The whole list is kept as one entry, so the size of `applied` counts calls and not
        // single edits.
        applied.append(edits);
        // Reports every edit as made; the number of changed places in the notice includes it.
        return int(edits.size());
    }
    void moveCursor(const EditorPosition&) override {}
    std::optional<QString> identifierAtCursor() const override { return std::nullopt; }
    QList<QList<EditorTextEdit>> applied;
};

JSONValue workspaceEdit(const QStringList& paths)
{
    JSONObject changes;
    for (const QString& path : paths) {
        const JSONObject range{{QStringLiteral("start"), JSONObject{{QStringLiteral("line"), 1}, {QStringLiteral("character"), 2}}},
                               {QStringLiteral("end"), JSONObject{{QStringLiteral("line"), 1}, {QStringLiteral("character"), 5}}}};
        changes.insert(LanguageServers::uri(path),
                       JSONArray{JSONValue(JSONObject{{QStringLiteral("range"), range}, {QStringLiteral("newText"), QStringLiteral("new")}})});
    }
    return JSONObject{{QStringLiteral("changes"), changes}};
}

// A server's edit goes where a rename's edits go: a live editor takes its file's edits, a file
// of the project without one becomes an unsaved tab, and files outside it are passed over. The
// notice counts what changed; an edit that changes nothing is answered no and says nothing.
TEST_F(ProjectModelLanguageServersTest, AServersEditChangesOpenAndClosedFilesOfTheProjectUnsaved)
{
    ProjectModel& model = make().root();
    auto a = std::make_shared<RecordingEditor>();
    // The editor is registered under the path relative to the project, while the edit names the
    // file by an absolute URI. src/a.c is not created on disk, so its edit can only go through the
    // editor.
    model.editors()[QStringLiteral("src/a.c")] = a;
    const QString inA = root + QStringLiteral("/src/a.c"), closed = root + QStringLiteral("/closed.c");
    QFile file(closed);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x\nabcdef\n");
    file.close();

    // The answer is yes although one of the three files is passed over; it is enough that
    // something changed.
    ASSERT_TRUE(model.languageServers().onApplyEdit(workspaceEdit({inA, closed, QStringLiteral("/etc/hosts")})));
    ASSERT_EQ(a->applied.size(), 1);
    EXPECT_EQ(a->applied.first(), (QList<EditorTextEdit>{{1, 2, 1, 5, QStringLiteral("new")}}));
    EXPECT_EQ(model.tabs().buffers().value(QStringLiteral("closed.c")), QStringLiteral("x\nabnewf\n"));
    EXPECT_TRUE(model.tabs().dirtyTabs().contains(QStringLiteral("closed.c")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("x\nabcdef\n")) << "nothing is written before a save";
    file.close();
    // The two files are src/a.c and closed.c with one place each. The file outside the project is
    // neither counted nor mentioned.
    EXPECT_EQ(model.tabs().editorNotice(),
              std::optional<QString>(QStringLiteral("言語サーバーが 2 ファイル 2 か所を変えました（未保存。Ctrl+Z で戻せます）")));

    const struct {
        const char* what;
        JSONValue edit;
    } refused[] = {
        {"a file outside the project", workspaceEdit({QStringLiteral("/etc/hosts")})},
        {"the project folder itself", workspaceEdit({root})},
        {"no edit at all", JSONObject{}},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.what);
        // The successful edit above and earlier rows may leave a notice and recorded edits;
        // without clearing them, the checks below would see those.
        model.tabs().clearEditorNotice();
        a->applied.clear();
        EXPECT_FALSE(model.languageServers().onApplyEdit(row.edit));
        EXPECT_TRUE(a->applied.isEmpty());
        EXPECT_FALSE(model.tabs().editorNotice().has_value());
    }
}

TEST_F(ProjectModelLanguageServersTest, AutomaticDownloadsFollowTheSettingAndMessagesReachTheEditor)
{
    ProjectModel& model = make().root();
    // The store is shared by the whole process, so a change of this project's setting has to reach
    // an object that the model does not own.
    LanguageAddonStore& store = LanguageAddonStore::shared();
    // Switched off and then on, so both directions are checked whatever state the store was in
    // before.
    settings->setLanguagesFetchAutomatically(false);
    EXPECT_FALSE(store.automaticEnabled());
    settings->setLanguagesFetchAutomatically(true);
    EXPECT_TRUE(store.automaticEnabled());

    // Calls the handler the way a server's message would. Only the message itself is looked for,
    // so the words around it may change.
    model.languageServers().onMessage(QStringLiteral("clangd"), QStringLiteral("index ready"));
    ASSERT_TRUE(model.tabs().editorNotice().has_value());
    EXPECT_TRUE(model.tabs().editorNotice()->contains(QStringLiteral("index ready")));

    // Only file URLs open.
    EXPECT_FALSE(model.languageServers().onShowDocument(QStringLiteral("https://example.org/a.c"), std::nullopt));
    QFile file(root + QStringLiteral("/shown.c"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("int x;\n");
    file.close();
    // The file had no tab before. The absolute URI becomes the path relative to the project, and
    // its new tab is the active one.
    EXPECT_TRUE(model.languageServers().onShowDocument(LanguageServers::uri(root + QStringLiteral("/shown.c")),
                                                       LSPRange{{0, 4}, {0, 5}}));
    EXPECT_EQ(model.tabs().activeTabPath(), std::optional<QString>(QStringLiteral("shown.c")));
}

// An add-on installed or removed makes the editors of its languages again, in place and with
// their unsaved texts; the other tabs keep theirs.
TEST_F(ProjectModelLanguageServersTest, AnAddonChangeRebuildsTheTabsOfItsLanguagesOnly)
{
    ProjectModel& model = make().root();
    // No catalogue here: .bashrc is plain text, which no add-on change concerns.
    const QStringList paths{QStringLiteral("run.sh"), QStringLiteral("main.c"), QStringLiteral("ci.yaml"),
                            QStringLiteral(".bashrc")};
    for (const QString& path : paths) {
        QFile file(root + QLatin1Char('/') + path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x\n");
    }
    for (const QString& path : paths)
        model.tabs().openFile(path);
    // run.sh is rebuilt by the first row below, so its unsaved text shows whether a rebuild keeps
    // what was typed.
    model.tabs().editorTextChanged(QStringLiteral("run.sh"), root + QStringLiteral("/run.sh"), QStringLiteral("echo hi\n"));
    // A tab's revision goes up when its editor has to be made again, so comparing the numbers
    // before and after shows which tabs were rebuilt.
    const auto revisions = [&] {
        QList<int> list;
        for (const EditorTab& tab : model.tabs().list())
            list.append(tab.revision);
        return list;
    };
    const QList<int> before = revisions();
    int changes = 0;
    // Goes before `changes` does; the model's tabs outlive the test's body.
    const QObject counting;
    QObject::connect(&model.tabs(), &EditorTabs::tabsChanged, &counting, [&] { ++changes; });

    struct Row {
        const char* what;
        QSet<QString> languages;
        QList<int> bumped; // per tab in tab order
    };
    // The first row names two languages of one add-on, yet run.sh goes up by one only. The last
    // row covers two tabs with a single signal.
    const Row rows[] = {
        {"the shell add-on's languages", {QStringLiteral("shellscript"), QStringLiteral("bash")}, {1, 0, 0, 0}},
        {"a language no tab has", {QStringLiteral("go")}, {0, 0, 0, 0}},
        {"no languages", {}, {0, 0, 0, 0}},
        {"two add-ons' languages", {QStringLiteral("c"), QStringLiteral("yaml")}, {0, 1, 1, 0}},
    };
    // The numbers add up over the rows: after the first, run.sh stays at one above its start, and
    // after the last, main.c and ci.yaml are one above theirs too.
    QList<int> expected = before;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int changesBefore = changes;
        // The signal is emitted directly, without installing anything. The checks follow at once,
        // so the tabs have to be updated before emit returns.
        emit LanguageAddonStore::shared().addonsChanged(row.languages, {});
        for (qsizetype i = 0; i < expected.size(); ++i)
            expected[i] += row.bumped[i];
        EXPECT_EQ(revisions(), expected);
        // One list change per add-on change, none when no tab is concerned.
        EXPECT_EQ(changes - changesBefore, row.bumped.contains(1) ? 1 : 0);
    }
    EXPECT_EQ(model.tabs().currentText(QStringLiteral("run.sh")), std::optional<QString>(QStringLiteral("echo hi\n")));
    EXPECT_TRUE(model.tabs().isTabDirty(QStringLiteral("run.sh")));
}

} // namespace wexly::ProjectModelLanguageServersTests

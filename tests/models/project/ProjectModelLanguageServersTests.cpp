// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/json/JSONValue.h"
#include "models/lsp/LanguageAddonStore.h"
#include "models/lsp/LanguageServers.h"
#include "models/project/EditorHandle.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"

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
        applied.append(edits);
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

TEST_F(ProjectModelLanguageServersTest, AServersEditReachesOnlyLiveEditorsInsideTheProject)
{
    ProjectModel& model = make().root();
    auto a = std::make_shared<RecordingEditor>();
    auto b = std::make_shared<RecordingEditor>();
    model.editors()[QStringLiteral("src/a.c")] = a;
    model.editors()[QStringLiteral("b.c")] = b;
    const QString inA = root + QStringLiteral("/src/a.c"), inB = root + QStringLiteral("/b.c");

    struct Row {
        const char* what;
        QStringList paths;
        bool applied;
    };
    const Row rows[] = {
        {"two live editors", {inA, inB}, true},
        {"a file outside the project", {inA, QStringLiteral("/etc/hosts")}, false},
        {"a file of the project without a live editor", {inA, root + QStringLiteral("/closed.c")}, false},
        {"the project folder itself", {root}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        a->applied.clear();
        b->applied.clear();
        EXPECT_EQ(model.languageServers().onApplyEdit(workspaceEdit(row.paths)), row.applied);
        // Refused as a whole: not even the live editor of the list changes.
        EXPECT_EQ(a->applied.size(), row.applied ? 1 : 0);
    }
    a->applied.clear();
    ASSERT_TRUE(model.languageServers().onApplyEdit(workspaceEdit({inA})));
    ASSERT_EQ(a->applied.size(), 1);
    EXPECT_EQ(a->applied.first(), (QList<EditorTextEdit>{{1, 2, 1, 5, QStringLiteral("new")}}));
    EXPECT_FALSE(model.languageServers().onApplyEdit(JSONObject{}));
}

TEST_F(ProjectModelLanguageServersTest, AutomaticDownloadsFollowTheSettingAndMessagesReachTheEditor)
{
    ProjectModel& model = make().root();
    LanguageAddonStore& store = LanguageAddonStore::shared();
    settings->setLanguagesFetchAutomatically(false);
    EXPECT_FALSE(store.automaticEnabled());
    settings->setLanguagesFetchAutomatically(true);
    EXPECT_TRUE(store.automaticEnabled());

    model.languageServers().onMessage(QStringLiteral("clangd"), QStringLiteral("index ready"));
    ASSERT_TRUE(model.tabs().editorNotice().has_value());
    EXPECT_TRUE(model.tabs().editorNotice()->contains(QStringLiteral("index ready")));

    // Only file URLs open.
    EXPECT_FALSE(model.languageServers().onShowDocument(QStringLiteral("https://example.org/a.c"), std::nullopt));
    QFile file(root + QStringLiteral("/shown.c"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("int x;\n");
    file.close();
    EXPECT_TRUE(model.languageServers().onShowDocument(LanguageServers::uri(root + QStringLiteral("/shown.c")),
                                                       LSPRange{{0, 4}, {0, 5}}));
    EXPECT_EQ(model.tabs().activeTabPath(), std::optional<QString>(QStringLiteral("shown.c")));
}

} // namespace wexly::ProjectModelLanguageServersTests

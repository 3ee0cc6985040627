// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/NodeKind.h"
#include "services/tools/BoardTools.h"
#include "services/tools/CommandTool.h"
#include "services/tools/FileEditTools.h"
#include "support/BuildPaths.h"
#include "support/Goldens.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QSet>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_tool_catalogue_tests {

using namespace wexly;

namespace {

// The order counts: the board tools come first, then the file tools, then the command. The golden
// file fixes it, and the name test skips the first 21 entries to reach the rest.
QList<ToolDefinition> allTools()
{
    QList<ToolDefinition> tools = BoardTools::definitions() + FileEditTools::definitions();
    tools.append(CommandTool::definition());
    return tools;
}

// Only these three fields go into the golden file, so a change to another member of ToolDefinition
// would not show there.
JSONValue asJSON(const QList<ToolDefinition>& tools)
{
    JSONArray out;
    for (const ToolDefinition& tool : tools)
        out.append(JSONValue(JSONObject{{QStringLiteral("name"), JSONValue(tool.name)},
                                        {QStringLiteral("description"), JSONValue(tool.description)},
                                        {QStringLiteral("input_schema"), tool.inputSchema}}));
    return JSONValue(out);
}

// Every object schema below a tool's schema, with the path that leads to it.
void objectSchemas(const JSONValue& schema, const QString& path, QList<std::pair<QString, JSONValue>>& out)
{
    // Ends the descent at values that are not schemas.
    if (!schema.isObject())
        return;
    // Only a schema whose type is the plain string "object" and which has properties is collected.
    // One that fails this is still searched below.
    if (const JSONValue* type = schema.find(u"type"); type && type->isString() && type->string() == u"object" &&
                                                      schema.find(u"properties"))
        out.append({path, schema});
    // Property names are joined with a dot and array items add "[]", so the items of the ops list
    // in edit_table get the path "edit_table.ops[]".
    if (const JSONValue* properties = schema.find(u"properties"); properties && properties->isObject())
        for (const auto& [key, value] : properties->object())
            objectSchemas(value, path + u'.' + key, out);
    if (const JSONValue* items = schema.find(u"items"))
        objectSchemas(*items, path + QStringLiteral("[]"), out);
}

// Follows a path through a tool's schema and reads the enum at its end. A step that leads nowhere,
// a missing enum or one that is not a list of strings gives an empty list.
QStringList enumeration(const ToolDefinition& tool, const QStringList& path)
{
    const JSONValue* at = &tool.inputSchema;
    // "[]" enters an array's items and any other step is a property name. In {"items", "[]",
    // "kind"} the first step is thus a property that happens to be called items.
    for (const QString& step : path) {
        if (step == u"[]")
            at = at->find(u"items");
        else
            at = at->find(u"properties") ? at->find(u"properties")->find(step) : nullptr;
        if (!at)
            return {};
    }
    const JSONValue* values = at->find(u"enum");
    return values ? values->stringList().value_or(QStringList()) : QStringList();
}

TEST(BoardToolCatalogue, theTwentyFourDefinitionsMatchTheirGoldenFile)
{
    // Compared byte for byte, so the closing newline is part of the golden file.
    const QByteArray text = *asJSON(allTools()).encoded(true) + '\n';
    const QString path = wexly::build::testData("/fixtures/agent/tool-definitions.json");
    // In updating mode the file is written first and then read back below, so the comparison also
    // checks the write.
    if (wexly::test::updatingGoldens()) {
        ASSERT_TRUE(wexly::test::writeGolden(path, text));
    }
    QFile golden(path);
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(text, golden.readAll());
}

// Fixes the order of the names as well, because computedParts picks tools by position: 2 is
// create_nodes, 3 update_nodes, 5 connect_nodes, 6 arrange_nodes and 9 set_layout.
TEST(BoardToolCatalogue, namesOrderAndSchemaRules)
{
    const QList<ToolDefinition> board = BoardTools::definitions();
    QStringList names;
    for (const ToolDefinition& tool : board)
        names.append(tool.name);
    EXPECT_EQ(names, (QStringList{"describe_board", "read_board", "create_nodes", "update_nodes", "delete_nodes",
                                  "connect_nodes", "arrange_nodes", "import_pdf", "edit_table", "set_layout",
                                  "slide_guide", "find_icons", "render_slide", "render_board", "focus", "list_files",
                                  "read_file", "search_text", "find_symbols", "comment", "ask_user"}));
    // A set drops duplicates, so 21 entries mean that no name occurs twice.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 21);
    // A second call must give equal definitions.
    EXPECT_EQ(BoardTools::definitions(), board);

    QStringList all;
    for (const ToolDefinition& tool : allTools())
        all.append(tool.name);
    // Skips the 21 board tools, leaving the three that allTools() adds after them.
    EXPECT_EQ(all.mid(21), (QStringList{"edit_file", "write_file", "run_command"}));

    // Only import_pdf and the table's operation items stay open to further members; a
    // required list appears only with something in it.
    const QSet<QString> allowed{"type", "properties", "required", "additionalProperties", "items", "description", "enum"};
    for (const ToolDefinition& tool : allTools()) {
        QList<std::pair<QString, JSONValue>> objects;
        objectSchemas(tool.inputSchema, tool.name, objects);
        // Without a collected schema the loop below would pass having checked nothing.
        ASSERT_FALSE(objects.isEmpty()) << tool.name.toStdString();
        for (const auto& [path, schema] : objects) {
            const bool open = path == u"import_pdf" || path == u"edit_table.ops[]";
            // Checks both directions: the two open schemas must lack the keyword and the others
            // must have it.
            EXPECT_EQ(schema.find(u"additionalProperties") == nullptr, open) << path.toStdString();
            if (const JSONValue* required = schema.find(u"required")) {
                EXPECT_FALSE(required->array().isEmpty()) << path.toStdString();
            }
            // Looks at the keywords of the collected object schemas only; those of plain string or
            // number properties are not checked.
            for (const auto& [key, value] : schema.object())
                EXPECT_TRUE(allowed.contains(key)) << path.toStdString() << " " << key.toStdString();
        }
    }
    // Tools without input still need a properties object, an empty one. names was filled in the
    // order of board, so an index in one fits the other.
    for (const char* empty : {"describe_board", "slide_guide"}) {
        const ToolDefinition& tool = board[names.indexOf(QString::fromLatin1(empty))];
        EXPECT_TRUE(tool.inputSchema.find(u"properties")->object().isEmpty());
        EXPECT_EQ(tool.inputSchema.find(u"required"), nullptr);
    }
    // These take parameters or none, but require nothing, so the keyword has to be absent.
    for (const char* unrequired : {"read_board", "render_slide", "render_board", "list_files"})
        EXPECT_EQ(board[names.indexOf(QString::fromLatin1(unrequired))].inputSchema.find(u"required"), nullptr);
}

TEST(BoardToolCatalogue, computedParts)
{
    const QList<ToolDefinition> board = BoardTools::definitions();
    // A reference into board, which therefore has to stay in scope.
    const ToolDefinition& create = board[2];
    const QStringList kinds = enumeration(create, {"items", "[]", "kind"});
    EXPECT_EQ(kinds.size(), 12);
    // The kind box is kept from the agent twice: it is missing from this enum and from the summary
    // below.
    EXPECT_FALSE(kinds.contains(QStringLiteral("box")));
    EXPECT_EQ(enumeration(board[6], {"op"}).size(), 13);
    EXPECT_EQ(enumeration(board[9], {"layout"}), (QStringList{"free", "swimlane", "timeline"}));

    // The summary lists each kind with its props, the mandatory ones marked 必須.
    const QString summary = BoardTools::componentSummary();
    EXPECT_TRUE(summary.contains(QStringLiteral("fileCard: path(必須), excerpt"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("entity: title(必須), columns(必須)")));
    EXPECT_FALSE(summary.contains(QStringLiteral("box:")));
    // The description must embed the summary word for word, so the two cannot drift apart.
    EXPECT_TRUE(create.description.contains(QStringLiteral("props: ") + summary + QStringLiteral("。key")));

    // The edge items are one schema in both tools; parent may be null only when updating.
    const JSONValue* createEdges = create.inputSchema.find(u"properties")->find(u"edges")->find(u"items");
    // Compared by value with the schema in create_nodes, and then with the shared source of both.
    const JSONValue* connectEdges = board[5].inputSchema.find(u"properties")->find(u"edges")->find(u"items");
    EXPECT_EQ(*createEdges, *connectEdges);
    EXPECT_EQ(*createEdges, BoardTools::edgeItemSchema());
    EXPECT_TRUE(BoardTools::edgeItemSchema().find(u"properties")->find(u"from_end")->find(u"description")->string().contains(
        QStringLiteral("one=ちょうど一つ、zero_or_one=無いか一つ、many=一つ以上、zero_or_many=無いか多く")));
    EXPECT_TRUE(board[3].inputSchema.find(u"properties")->find(u"items")->find(u"items")->find(u"properties")->find(
        u"parent")->find(u"type")->isArray());
    EXPECT_TRUE(create.inputSchema.find(u"properties")->find(u"items")->find(u"items")->find(u"properties")->find(
        u"parent")->find(u"type")->isString());
}

// A handler that sets only the result must end up reporting success, with no rows, activity or
// question.
TEST(BoardToolCatalogue, outcomesDefaultToNothingButTheirText)
{
    BoardTools::Outcome outcome;
    outcome.result = QStringLiteral("ok");
    EXPECT_FALSE(outcome.isError);
    EXPECT_TRUE(outcome.actions.isEmpty());
    EXPECT_FALSE(outcome.activityID);
    EXPECT_FALSE(outcome.question);
}

} // namespace
} // namespace board_tool_catalogue_tests

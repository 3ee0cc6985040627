// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardTestSupport.h"
#include "domain/export/ERSchemaExport.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace er_schema_export_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// columnsJSON has to be valid JSON, because the parse result is dereferenced with no check. An
// empty array stands for an entity without columns.
BoardNode entity(unsigned id, const QString& title, const char* columnsJSON)
{
    BoardNode node = makeNode(uid(id), NodeKind::entity);
    node.props.insert(QStringLiteral("title"), title);
    node.props.insert(QStringLiteral("columns"), *JSONValue::parse(QByteArrayView(columnsJSON)));
    return node;
}

// A column left out stays unset on the edge, which is how the tests tell a plain link from one
// that carries a foreign key.
BoardEdge relation(unsigned id, unsigned from, unsigned to, std::optional<QString> fromColumn = {},
                   std::optional<QString> toColumn = {})
{
    BoardEdge edge = makeEdge(uid(id), uid(from), uid(to));
    edge.fromColumn = std::move(fromColumn);
    edge.toColumn = std::move(toColumn);
    return edge;
}

} // namespace

TEST(ERSchemaExport, SQL)
{
    // The columns cover the defaults and both key forms. A column without a type becomes text, and
    // one without "null" becomes not null. A lone pk is written inline as "id int primary key",
    // while the pair a and b moves to a "primary key (a, b)" line and neither column gets a
    // suffix.
    const QList<BoardNode> nodes = {
        entity(1, "customers", R"JSON([{"name": "id", "type": "int", "key": "pk"}, {"name": "name"},
                                   {"name": "note", "type": "text", "null": true}])JSON"),
        entity(2, "order items", R"JSON([{"name": "a", "type": "int", "key": "pk"}, {"name": "b", "type": "int", "key": "pk"},
                                     {"name": "customer_id", "type": "int", "key": "fk", "null": true},
                                     {"name": "parent", "type": "int", "key": "fk"}])JSON"),
        entity(3, "empty", "[]"),
    };
    // Only the first two edges give a foreign key. The one without a target column ends at the
    // table name, with no column list.
    const QList<BoardEdge> edges = {
        relation(10, 2, 1, "customer_id", "id"),
        relation(11, 2, 2, "parent"),          // to itself, no column named
        relation(12, 2, 9, "gone", "id"),      // to a node that is not given
        relation(13, 1, 2),                    // no column: no foreign key
    };
    EXPECT_EQ(ERSchema::sql(nodes, edges).toStdString(),
              "create table customers (\n"
              "  id int primary key,\n"
              "  name text not null,\n"
              "  note text\n"
              ");\n"
              "\n"
              "create table order items (\n"
              "  a int,\n"
              "  b int,\n"
              "  customer_id int,\n"
              "  parent int not null,\n"
              "  primary key (a, b),\n"
              "  foreign key (customer_id) references customers(id),\n"
              "  foreign key (parent) references order items\n"
              ");\n"
              "\n"
              "create table empty (\n"
              "\n"
              ");");
    // With no nodes, none of the edges has a table to belong to, so the text is empty.
    EXPECT_EQ(ERSchema::sql({}, edges), QString());
}

// Relations come before entity blocks, and the edge's target stands on the left: edge 10 runs from
// orders to customers but is written "customers ||--o{ orders". Its label is the source column, as
// no label was set.
TEST(ERSchemaExport, Mermaid)
{
    const QList<BoardNode> nodes = {
        entity(1, "customers", R"JSON([{"name": "id", "type": "int", "key": "pk"}, {"name": "name"}])JSON"),
        entity(2, "orders", R"JSON([{"name": "customer_id", "type": "varchar(20)", "key": "fk"}])JSON"),
        entity(3, "order items", "[]"),
    };
    // Label and source column are both set, and the label wins: "holds" is written, not
    // "order_id". The ends swap sides with the names, so toEnd gives the left "|o" and fromEnd the
    // right "|{".
    BoardEdge labelled = relation(11, 3, 2, "order_id");
    labelled.label = QStringLiteral("holds");
    labelled.fromEnd = Cardinality::many;
    labelled.toEnd = Cardinality::zeroOrOne;
    // An edge from a node to itself, with neither label text nor column, still gets a pair of
    // quotes after the colon.
    BoardEdge emptyLabel = relation(12, 3, 3);
    emptyLabel.label = QString();
    emptyLabel.fromEnd = Cardinality::one;
    emptyLabel.toEnd = Cardinality::zeroOrMany;
    // Edge 13 sets no ends and gets "||--o{". Edge 14 points at node 9, which is not in the list,
    // and is left out.
    const QList<BoardEdge> edges = {relation(10, 2, 1, "customer_id"), labelled, emptyLabel, relation(13, 1, 2),
                                    relation(14, 1, 9, "x")};
    EXPECT_EQ(ERSchema::mermaid(nodes, edges).toStdString(),
              "erDiagram\n"
              "  customers ||--o{ orders : \"customer_id\"\n"
              "  orders |o--|{ order_items : \"holds\"\n"
              "  order_items }o--|| order_items : \"\"\n"
              "  orders ||--o{ customers : \"\"\n"
              "  customers {\n"
              "    int id PK\n"
              "    text name\n"
              "  }\n"
              "  orders {\n"
              "    varchar(20) customer_id FK\n"
              "  }\n"
              "  order_items {\n"
              "  }");
    // Without nodes the header line still stands, alone, unlike the SQL text, which is empty.
    EXPECT_EQ(ERSchema::mermaid({}, edges), QStringLiteral("erDiagram"));
}

TEST(ERSchemaExport, EndSymbols)
{
    const struct {
        Cardinality value;
        const char* left;
        const char* right;
    } cases[] = {
        {Cardinality::one, "||", "||"},
        {Cardinality::zeroOrOne, "|o", "o|"},
        {Cardinality::many, "}|", "|{"},
        {Cardinality::zeroOrMany, "}o", "o{"},
    };
    // The second argument picks the side: true gives the left form, false the right. The two forms
    // mirror each other, as in "}o" and "o{", so a swapped flag fails on each value except one.
    for (const auto& c : cases) {
        EXPECT_EQ(ERSchema::mermaidEnd(c.value, true), QLatin1StringView(c.left));
        EXPECT_EQ(ERSchema::mermaidEnd(c.value, false), QLatin1StringView(c.right));
    }
}

// Names Mermaid would refuse or misread are written so that they read back as one name.
TEST(ERSchemaExport, HostileNames)
{
    // Entity names are quoted when they equal a reserved word, in any case ("End") but not as part
    // of a longer word ("ones"). Attribute names are not quoted; a leading digit, dash, bracket or
    // key word gets an underscore in front. "uk-1" counts as a key word followed by a break,
    // "pkey" does not. Attributes also keep round brackets, so "decimal(10, 2)" becomes
    // "decimal(10__2)", with one underscore each for the comma and the space.
    const struct {
        const char* text;
        const char* entity;
        const char* attribute;
    } cases[] = {
        {"order items", "order_items", "order_items"},
        {"", "_", "_"},
        {"class", "\"class\"", "class"},
        {"End", "\"End\"", "End"},
        {"one", "\"one\"", "one"},
        {"to-do", "\"to-do\"", "to-do"},
        {"u", "\"u\"", "u"},
        {"users", "users", "users"},
        {"ones", "ones", "ones"},
        {"accTitle", "\"accTitle\"", "accTitle"},
        {"2024_sales", "\"2024_sales\"", "_2024_sales"},
        {"--x", "\"--x\"", "_--x"},
        {"a:b{c}\"d\"%", "a_b_c__d__", "a_b_c__d__"},
        {"tab\there", "tab_here", "tab_here"},
        {"全角\u3000名前", "全角_名前", "全角_名前"},
        {"decimal(10, 2)", "decimal_10__2_", "decimal(10__2)"},
        {"PK", "PK", "_PK"},
        {"fk", "fk", "_fk"},
        {"uk-1", "uk-1", "_uk-1"},
        {"pkey", "pkey", "pkey"},
        {"a~b~c", "a_b_c", "a_b_c"},
        {"(x)", "_x_", "_(x)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ERSchema::ident(QString::fromUtf8(c.text)).toStdString(), c.entity);
        EXPECT_EQ(ERSchema::attributeIdent(QString::fromUtf8(c.text)).toStdString(), c.attribute);
    }
}

TEST(ERSchemaExport, RelationTexts)
{
    const QList<BoardNode> nodes = {entity(1, "a", "[]"), entity(2, "b", "[]")};
    // Double quotes would end the label, so they become single ones. A double percent sign is
    // split by a space, while a single one stays. "direction" is joined to the next word only when
    // a direction code follows, with one underscore for each blank: two tabs give "direction__lr".
    const struct {
        const char* label;
        const char* written;
    } cases[] = {
        {"say \"hi\"", "say 'hi'"},
        {"50%", "50%"},
        {"%%{init: {}}%%", "% %{init: {}}% %"},
        {"by direction TB here", "by direction_TB here"},
        {"direction\t\tlr", "direction__lr"},
        {"direction of travel", "direction of travel"},
        {"two\nlines", "two\nlines"},
    };
    for (const auto& c : cases) {
        BoardEdge edge = relation(10, 2, 1);
        edge.label = QString::fromUtf8(c.label);
        // section drops the "erDiagram" line and keeps the rest, including a line break inside a
        // label. The expected label goes in through a single arg call, so its own percent signs
        // are not taken as place markers.
        EXPECT_EQ(ERSchema::mermaid(nodes, {edge}).section(u'\n', 1, -1).toStdString(),
                  QStringLiteral("  a ||--o{ b : \"%1\"\n  a {\n  }\n  b {\n  }").arg(QString::fromUtf8(c.written)).toStdString())
            << c.label;
    }
}

} // namespace er_schema_export_tests

// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/presets/ComponentRegistry.h"
#include "support/BuildPaths.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace component_registry_tests {

using namespace wexly;

namespace {

// The expected text is written out from the catalogue's published wording, one file.
QString expectedCatalog()
{
    QFile file(wexly::build::testData("/domain/presets/catalogText.txt"));
    // An ASSERT cannot be used in a function that returns a value. If the file does not open, the
    // text is empty, splits into a single line, and the size check in the test stops there.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

TEST(ComponentCatalog, TheCatalogTextIsExactlyTheTextAgentsAreGiven)
{
    const QString text = ComponentRegistry::catalogText();
    const QStringList got = text.split(u'\n');
    const QStringList want = expectedCatalog().split(u'\n');
    // This must stop the test on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(got.size(), want.size());
    // Comparing line by line makes a failure name the line that differs instead of printing the
    // whole catalogue twice.
    for (qsizetype i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
    // Checked apart from the expected file, which could itself end in a newline and hide one here.
    EXPECT_FALSE(text.endsWith(u'\n'));
    EXPECT_FALSE(text.contains(QStringLiteral("database_id")));
    // Counts the lines that open an entry: a hyphen, a name in Latin letters and a full-width
    // parenthesis.
    EXPECT_EQ(got.filter(QRegularExpression(QStringLiteral("^- [a-zA-Z]+（"))).size(), 11);
}

TEST(ComponentCatalog, EntriesAreFoundByKindWithTheFrameForKindsWithoutOne)
{
    const ComponentDefinition box = ComponentRegistry::definition(NodeKind::box);
    // The box has no entry of its own, so the frame's comes back whole: its kind reads frame, not
    // the box that was asked for.
    EXPECT_EQ(box.kind, NodeKind::frame);
    EXPECT_EQ(box.name, QStringLiteral("フレーム"));
    EXPECT_EQ(box.defaultSize, (Size{360, 240}));
    EXPECT_EQ(ComponentRegistry::definition(NodeKind::database).name, QStringLiteral("データベース"));
    EXPECT_EQ(ComponentRegistry::definition(NodeKind::note).defaultSize, (Size{180, 96}));

    ASSERT_EQ(ComponentRegistry::all().size(), 12);
    for (const ComponentDefinition& entry : ComponentRegistry::all())
        EXPECT_EQ(entry.canContainChildren, entry.kind == NodeKind::frame) << qPrintable(entry.name);
    // The definition is returned by value: a reference into it would outlive it.
    const ComponentDefinition table = ComponentRegistry::definition(NodeKind::table);
    // Reached by position, so the rows prop has to stay second in the table's entry.
    const PropDefinition& tableRows = table.props[1];
    EXPECT_EQ(tableRows.type.kind, PropDefinition::PropType::Kind::rows);
}

TEST(ComponentCatalog, TextStylePropsNameTheirDefaults)
{
    // The arguments are the default alignment, whether a vertical alignment is offered, and the
    // default size; both defaults appear inside the description texts.
    const QList<PropDefinition> shape = ComponentRegistry::textStyleProps(QStringLiteral("center"), true, QStringLiteral("body"));
    ASSERT_EQ(shape.size(), 10);
    // The vertical alignment comes last, so leaving it out shortens the list from 10 to 9.
    EXPECT_EQ(shape.last().key, QStringLiteral("valign"));
    EXPECT_TRUE(shape[0].description.contains(QStringLiteral("既定 body）")));
    EXPECT_EQ(shape[3].description, QStringLiteral("文字の揃え（任意。既定 center）。"));
    EXPECT_EQ(ComponentRegistry::textStyleProps(QStringLiteral("left"), false, QStringLiteral("small")).size(), 9);
}

} // namespace

} // namespace component_registry_tests

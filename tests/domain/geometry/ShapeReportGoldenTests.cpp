// SPDX-License-Identifier: GPL-3.0-or-later
// The report text agents get back after an edit, on fixture boards. WEXLY_UPDATE_GOLDENS=1
// rewrites the expected texts (never under CI); read the difference before committing it.
#include "domain/geometry/ShapeReport.h"

#include "domain/board/BoardFile.h"
#include "domain/content/ContentTestSupport.h"
#include "domain/content/TextMeasurer.h"
#include "domain/core/IdHash.h"
#include "domain/core/Uuid.h"
#include "support/BuildPaths.h"
#include "support/Goldens.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace shape_report_golden_tests {

using namespace wexly;

namespace {

// Compares the report made for each fixture board with a stored text. The parameter is a file stem
// that leads to three files: the board, the ids touched by the edit, and the expected text. In
// update mode the expected text is written first and then compared like any other.
const QString folder = wexly::build::testData("/fixtures/report");

// A file that cannot be opened reads as empty. A missing id list therefore stops at the check on
// touched, and a missing expected text fails the comparison, because the report always ends in a
// newline.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ReportGolden : public ::testing::TestWithParam<const char*> {
protected:
    // As a fixture member it lives for the whole test body, so the report is built while the fixed
    // measurements are in place.
    ScopedTextMeasurer measurer{std::make_shared<FixedTextMeasurer>()};
};

} // namespace

TEST_P(ReportGolden, TextMatches)
{
    const QString stem = folder + u'/' + QString::fromLatin1(GetParam());
    const auto board = readBoard(contents(stem + QStringLiteral(".board.json")));
    ASSERT_TRUE(board.hasValue()) << stem.toStdString();
    IdSet touched;
    // A final newline leaves an empty last piece after the split, which must not be parsed as an
    // id.
    for (const QByteArray& line : contents(stem + QStringLiteral(".touched.txt")).split('\n')) {
        if (line.isEmpty())
            continue;
        const std::optional<QUuid> id = uuidFromString(QString::fromLatin1(line));
        ASSERT_TRUE(id) << line.constData();
        touched.insert(*id);
    }
    ASSERT_FALSE(touched.isEmpty());

    const QString text = ShapeReport::make(*board, touched).text() + u'\n';
    const QString expectedPath = stem + QStringLiteral(".expected.txt");
    if (test::updatingGoldens()) {
        ASSERT_TRUE(test::writeGolden(expectedPath, text.toUtf8())) << expectedPath.toStdString();
    }
    EXPECT_EQ(text, QString::fromUtf8(contents(expectedPath)));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ReportGolden,
                         ::testing::Values("crowded-frame", "overlapping-nodes", "long-labels", "crossing-edges"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // GoogleTest allows no hyphens in parameter names, so crowded-frame
                             // becomes crowdedframe. Stems must still differ once their hyphens
                             // are gone.
                             QString name = QString::fromLatin1(info.param);
                             name.remove(u'-');
                             return name.toStdString();
                         });

} // namespace shape_report_golden_tests

// SPDX-License-Identifier: GPL-3.0-or-later
// The csv-spectrum corpus (npm, installed by scripts/setup into third_party/csv-spectrum):
// every CSV file read the way a dropped file is, compared with the corpus's JSON.
#include "domain/csv/CSVImport.h"

#include "domain/content/ContentTestSupport.h"
#include "support/BuildPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace csv_spectrum_tests {

using namespace wexly;

namespace {

const QString corpusPath = wexly::build::testData("/../third_party/csv-spectrum/node_modules/csv-spectrum");

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The rows of objects keyed by the header row, as the corpus writes its expectations.
JSONArray asObjects(const CSVImport::Rows& rows)
{
    JSONArray objects;
    for (qsizetype r = 1; r < rows.size(); ++r) {
        JSONObject object;
        for (qsizetype c = 0; c < rows[0].size(); ++c)
            object.insert(rows[0][c], JSONValue(rows[r].value(c)));
        objects.append(JSONValue(std::move(object)));
    }
    return objects;
}

// A case where our reading and the corpus disagree, and the one value where they do.
struct Difference {
    const char* name;
    const char* reason;
    qsizetype row;     // among the objects
    const char* key;
    const char* corpus; // what the corpus's JSON says
    const char* ours;   // what we read
};

const Difference differences[] = {
    {"location_coordinates",
     "the corpus's own JSON disagrees with its CSV: the CSV holds the phone number 2095257564",
     0, "Contact Phone Number", "1234567890", "2095257564"},
};

} // namespace

TEST(CSVSpectrum, EveryCaseReadsAsTheCorpusSays)
{
    const QDir corpus(corpusPath);
    ASSERT_TRUE(corpus.exists("csvs") && corpus.exists("json"))
        << "csv-spectrum is not installed at " << corpusPath.toStdString() << ": run scripts/setup";
    const QFileInfoList csvs = QDir(corpus.filePath("csvs")).entryInfoList({"*.csv"}, QDir::Files, QDir::Name);
    // The pinned version has twelve cases; fewer means a broken install.
    ASSERT_GE(csvs.size(), 12) << "csv-spectrum at " << corpusPath.toStdString() << " is incomplete: run scripts/setup";

    int differing = 0;
    for (const QFileInfo& csv : csvs) {
        const QString name = csv.completeBaseName();
        SCOPED_TRACE(name.toStdString());
        const auto text = CSVImport::decode(fileBytes(csv.filePath()));
        ASSERT_TRUE(text);
        const auto delimiter = CSVImport::delimiter(*text, csv.suffix());
        EXPECT_EQ(delimiter, CSVImport::Delimiter::comma);
        const auto result = CSVImport::read(*text, delimiter);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->droppedRows, 0);
        EXPECT_EQ(result->droppedColumns, 0);

        const auto expectedJSON = JSONValue::parse(QByteArrayView(fileBytes(corpus.filePath("json/" + name + ".json"))));
        ASSERT_TRUE(expectedJSON);
        // One case writes its single record without the surrounding array.
        JSONArray expected;
        if (expectedJSON->isArray())
            expected = expectedJSON->array();
        else
            expected.append(*expectedJSON);
        const JSONArray ours = asObjects(result->rows);

        for (const Difference& d : differences) {
            if (name != QLatin1String(d.name))
                continue;
            ++differing;
            ASSERT_LT(d.row, expected.size());
            ASSERT_LT(d.row, ours.size());
            ASSERT_TRUE(expected[d.row].isObject());
            JSONObject record = expected[d.row].object();
            EXPECT_EQ(record.value(QString::fromUtf8(d.key)), JSONValue(d.corpus)) << d.reason;
            EXPECT_EQ(ours[d.row].object().value(QString::fromUtf8(d.key)), JSONValue(d.ours)) << d.reason;
            // Apart from that value the case must agree.
            record.insert(QString::fromUtf8(d.key), JSONValue(d.ours));
            expected[d.row] = JSONValue(std::move(record));
        }
        EXPECT_EQ(JSONValue(ours).encodedString().toStdString(), JSONValue(expected).encodedString().toStdString());
    }
    EXPECT_EQ(differing, int(std::size(differences))) << "a listed difference names no case";
}

} // namespace csv_spectrum_tests

// SPDX-License-Identifier: GPL-3.0-or-later
// Board items written as files through the real writer, drawn by the live canvas: the files
// are read back by the tools people open them with.
#include "models/board/BoardModelTestSupport.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelBoardFiles.h"
#include "services/platform/FakeClock.h"
#include "ui/canvas/BoardImageCapture.h"
#include "ui/canvas/CanvasTestSupport.h"
#include "ui/slides/DeckPDF.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace board_files_drawing_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// Saves board items through the real writer with a live canvas drawing them, then opens the files
// with python3, pdfinfo, pdftotext and QImage. The fixture builds the canvas, puts a FakeClock
// behind the shared clock and offers a docs folder inside the project. A test sets its nodes,
// calls show to create the view and install the image and deck writers, saves, and then waits in
// until, which moves the fake clock while the writing threads run in real time.
BoardNode withProps(BoardNode n, JSONObject props)
{
    n.props = std::move(props);
    return n;
}

// The program's standard output; empty when it did not end well.
QString run(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(program, arguments);
    // Closing the channel gives the program its end of input; one that reads to the end would
    // otherwise sit there until the timeout.
    if (!input.isEmpty()) {
        process.write(input);
        process.closeWriteChannel();
    }
    // A program that cannot start also lands here, since waitForFinished then returns false, and
    // the exit code is only asked once the process has ended. The failure is recorded and the test
    // goes on with an empty string.
    if (!process.waitForFinished(20000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ": " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

class BoardFilesDrawingTest : public canvas_test::CanvasFixture {
protected:
    void SetUp() override
    {
        canvas_test::CanvasFixture::SetUp();
        scope.emplace(clock);
        QDir(root).mkpath(QStringLiteral("docs"));
        docs = root + QStringLiteral("/docs");
    }
    void TearDown() override
    {
        // The scope goes before the base fixture is torn down, the reverse of SetUp. It is an
        // optional so that it can begin and end inside those two calls, not with the fixture
        // object.
        scope.reset();
        canvas_test::CanvasFixture::TearDown();
    }
    void show()
    {
        makeView({1200, 800});
        view->show();
        // Both installs need what makeView and the fixture have set up: the image capture draws
        // from this view, and the deck writer is attached to the root model that saveBoardItems is
        // given.
        BoardImageCapture::install(*view);
        DeckPDF::install(model->root());
    }
    // Pictures wait on the shared clock, files are written on threads of their own.
    bool until(const std::function<bool()>& done)
    {
        // The condition is checked before each round and once more on return, so one that comes
        // true in the last of the 400 rounds still counts.
        for (int i = 0; i < 400 && !done(); ++i) {
            clock.advance(BoardImageCapture::pictureWaitMs);
            project_test::waitFor(done, 25);
        }
        return done();
    }
    FakeClock clock;
    std::optional<SharedClockScope> scope;
    QString docs;
};

} // namespace

TEST_F(BoardFilesDrawingTest, TablesDecksAndChartsBecomeFilesOtherProgramsRead)
{
    // The table's cells hold a comma, quotes and a line break, which a CSV file can carry only
    // inside quoted fields. Frame 2 is the deck, frames 3 and 4 are its slides, and each has a
    // note whose text is looked for in the PDF.
    setNodes({withProps(node(1, NodeKind::table, std::nullopt, Rect(0, 1200, 300, 120)),
                        {{"title", "売上"}, {"cells", *JSONValue::parse(QByteArrayView(R"([["月","売上"],["1月","10,5"],["2月","\"多\"\n増"]])"))}}),
              withProps(frame(2, std::nullopt, Rect(0, 0, 2100, 700)), {{"deck", true}, {"title", "説明会"}}),
              withProps(frame(3, 2, Rect(40, 40, 960, 540)), {{"slide", "16:9"}}),
              withProps(node(31, NodeKind::note, 3, Rect(100, 100, 300, 200)), {{"text", "最初の頁"}}),
              withProps(frame(4, 2, Rect(1080, 40, 960, 540)), {{"slide", "16:9"}}),
              withProps(node(41, NodeKind::note, 4, Rect(1140, 100, 300, 200)), {{"text", "二番目の頁"}}),
              withProps(node(5, NodeKind::chart, std::nullopt, Rect(400, 1200, 300, 200)), {{"title", "推移"}})});
    show();
    saveBoardItems(model->root(), {id(1), id(2), id(5)}, docs);
    // A selected path alone could be seen while another file is still being written, so the wait
    // also needs the writing flag to be down.
    ASSERT_TRUE(until([&] { return model->fileTree().selectedPath().has_value() && !model->fileTree().isWritingBoardFiles(); }));
    EXPECT_EQ(model->fileTree().errorMessage(), std::nullopt);
    EXPECT_EQ(model->fileTree().selectedPath(), docs + QStringLiteral("/説明会.pdf"));

    QFile csv(docs + QStringLiteral("/売上.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    // These three bytes are the UTF-8 byte order mark. The utf-8-sig codec below drops them, so
    // the first cell compares as plain 月.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString rows = run(QStringLiteral("python3"),
                             {QStringLiteral("-c"), QStringLiteral("import csv,sys,json;"
                                                                   "print(json.dumps(list(csv.reader(open(sys.argv[1],"
                                                                   "encoding='utf-8-sig',newline=''))),ensure_ascii=False))"),
                              csv.fileName()});
    EXPECT_EQ(rows.trimmed(), QStringLiteral(R"([["月", "売上"], ["1月", "10,5"], ["2月", "\"多\"\n増"]])"));

    const QString pdf = docs + QStringLiteral("/説明会.pdf");
    // The line break after the 2 keeps a count such as 20 from matching.
    EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    // The CJK font maps some characters to their radicals' compatibility forms.
    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(text.contains(QStringLiteral("最初の頁"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("二番目の頁"))) << text.toStdString();

    // The chart's frame with 12 points around it, at 2 pixels per point.
    EXPECT_EQ(QImage(docs + QStringLiteral("/推移.png")).size(), QSize((300 + 24) * 2, (200 + 24) * 2));
}

TEST_F(BoardFilesDrawingTest, CapturesAskedTogetherRunOneAfterTheOtherAndLeaveTheViewAsItWas)
{
    setNodes({withProps(node(5, NodeKind::chart, std::nullopt, Rect(400, 300, 300, 200)), {{"title", "推移"}}),
              withProps(node(6, NodeKind::note, std::nullopt, Rect(2000, 2000, 200, 100)), {{"text", "遠く"}})});
    show();
    // The view is moved and a note far from the chart selected, so that a capture which failed to
    // put either back would show in the last checks.
    shown().setViewport(CanvasViewport(Size{-30, 20}, 0.8));
    shown().select({id(6)});
    const CanvasViewport before = shown().viewport();

    // The writer's drawing and, at once, the export sheet's capture of the whole board: each
    // switches the canvas to exporting and back, one after the other.
    QStringList turns;
    // Each change of the flag adds one entry. Captures that overlapped would not give the clean
    // on, off, on, off expected below.
    QObject::connect(&shown(), &BoardModel::exportingChanged, &shown(),
                     [&] { turns.append(shown().exporting() ? QStringLiteral("on") : QStringLiteral("off")); });
    saveBoardItems(model->root(), {id(5)}, docs);
    std::optional<RenderResult> exported;
    // The reply writes into a local by reference, and the wait below holds the test until it has
    // come. At scale 1 the 2400 by 2400 area gives as many pixels.
    model->root().boardCapture()(Rect(0, 0, 2400, 2400), 1, 0, [&](RenderResult result) { exported = std::move(result); });
    ASSERT_TRUE(until([&] { return exported.has_value() && !model->fileTree().isWritingBoardFiles(); }));
    ASSERT_TRUE(*exported) << exported->error().toStdString();
    EXPECT_EQ((*exported)->size(), QSize(2400, 2400));
    // The chart's 300 by 200 frame with 12 points on every side is 324 by 224, doubled to 648 by
    // 448.
    EXPECT_EQ(QImage(docs + QStringLiteral("/推移.png")).size(), QSize(648, 448));
    EXPECT_EQ(turns, (QStringList{QStringLiteral("on"), QStringLiteral("off"), QStringLiteral("on"), QStringLiteral("off")}));
    EXPECT_EQ(shown().viewport(), before);
    EXPECT_EQ(shown().selection(), QList<QUuid>{id(6)});
    EXPECT_FALSE(shown().exporting());
}

} // namespace board_files_drawing_tests

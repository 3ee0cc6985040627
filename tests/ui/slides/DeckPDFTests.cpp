// SPDX-License-Identifier: GPL-3.0-or-later
// A deck written as a PDF: a page per slide in reading order, sized to the slide, with the
// slide's nodes drawn on it and the model as it was.
#include "ui/slides/DeckPDF.h"

#include "models/board/BoardModelTestSupport.h"
#include "ui/UiTestSupport.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace deck_pdf_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

BoardNode withProps(BoardNode n, JSONObject props)
{
    n.props = std::move(props);
    return n;
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

TEST(DeckPDFPages, EachSlideIsAPageOfItsSizeDrawnWithItsNodes)
{
    // Slide 3 reads before slide 2 (it lies to the left); the second is 4:3 with a fractional edge.
    auto model = makeModel(board({withProps(frame(1, std::nullopt, Rect(0, 0, 3000, 1000)), {{"deck", true}, {"title", "資料"}}),
                                  withProps(frame(2, 1, Rect(1100, 40, 800, 600.5)), {{"slide", "4:3"}}),
                                  withProps(frame(3, 1, Rect(40, 40, 960, 540)), {{"slide", "16:9"}}),
                                  node(31, NodeKind::note, 3, Rect(140, 140, 200, 100)), frame(9)}));
    model->setSelection({id(31)});
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("deck.pdf"));
    ASSERT_EQ(DeckPDF::write(*model, id(1), path), 2);
    EXPECT_EQ(model->selection(), QList<QUuid>{id(31)});
    EXPECT_FALSE(model->exporting());

    const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                         QStringLiteral("2"), path});
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           2"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Page    1 size:  960 x 540 pts"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Page    2 size:  800 x 601 pts"))) << info.toStdString();

    // At 72 dpi a point is a pixel: the note sits 100 points into the first page.
    const QString prefix = folder.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"), QStringLiteral("1"),
                                     QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), path, prefix});
    const QImage first(prefix + QStringLiteral("-1.png"));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(960, 540));
    EXPECT_GT(test::distance(test::pixel(first, 200, 190), QColor(Qt::white)), 20);
    EXPECT_LT(test::distance(test::pixel(first, 700, 450), test::pixel(first, 650, 450)), 8);

    // What is no deck, or a deck without slides, writes nothing.
    EXPECT_EQ(DeckPDF::write(*model, id(9), folder.filePath(QStringLiteral("none.pdf"))), 0);
    EXPECT_EQ(DeckPDF::write(*model, id(3), folder.filePath(QStringLiteral("slide.pdf"))), 0);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("none.pdf"))));
}

} // namespace deck_pdf_tests

// SPDX-License-Identifier: GPL-3.0-or-later
// Text nodes fitted to their text: a look that finds many to measure measures them on workers,
// and what lands is what measuring them in the look gives, whatever changed meanwhile.
#include "models/board/BoardViewTestSupport.h"

#include "models/board/BoardModelPlacement.h"
#include "support/EventWait.h"
#include "ui/nodes/TextFitter.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>

#include <cmath>
#include <functional>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace text_fitter_tests {

using namespace wexly;

namespace {

// More fixed-width texts than a look measures itself, each taller than its text, in a grid
// on a 1000 × 700 canvas at 100 %; some wrap at their width.
Board manyTexts(qsizetype count)
{
    QList<BoardNode> nodes;
    for (qsizetype i = 0; i < count; ++i) {
        BoardNode text = test::makeNode(test::uid(unsigned(i + 1)), NodeKind::text, std::nullopt,
                                        Rect(double(i % 20) * 48, double(i / 20) * 20, 44, 90));
        text.props.insert(QStringLiteral("text"), i % 3 == 0 ? QStringLiteral("確認する %1 and a longer line").arg(i)
                                                             : QStringLiteral("メモ %1").arg(i));
        nodes.append(text);
    }
    return test::makeBoard(nodes);
}

void settleFits(BoardModel& model, const TextFitter& fitter)
{
    QElapsedTimer waited;
    waited.start();
    while (fitter.measuring() && waited.elapsed() < 60'000)
        test::awaitEvents(50);
    ASSERT_FALSE(fitter.measuring()) << "the texts measured on workers never landed";
    QCoreApplication::processEvents();
    flushFits(model);
    QCoreApplication::processEvents();
}

} // namespace

TEST(TextFitterTests, TextsMeasuredOnWorkersFitAsTheLookWouldHaveFittedThem)
{
    const qsizetype count = TextFitter::asideFrom + 60;
    const QUuid edited = test::uid(5), taller = test::uid(8), editing = test::uid(11), removed = test::uid(14);
    struct Case {
        const char* name;
        // What happens while the texts are measured.
        std::function<void(BoardModel&)> meanwhile;
        bool editingKept = false; // the edited text keeps its frame
    };
    const QList<Case> cases{
        {"nothing meanwhile", [](BoardModel&) {}},
        {"a text rewritten", [&](BoardModel& m) { setText(m, edited, QStringLiteral("one\ntwo\nthree\nfour")); }},
        {"a node made taller",
         [&](BoardModel& m) {
             Rect frame = m.board().node(taller)->frame;
             frame.size.height += 40;
             ASSERT_EQ(m.act({BoardCommand::update(taller, {}, frame)}, QStringLiteral("taller")), std::nullopt);
         }},
        {"a text being edited", [&](BoardModel& m) { m.state(editing)->setIsEditing(true); }, true},
        {"a text removed",
         [&](BoardModel& m) { ASSERT_EQ(m.act({BoardCommand::delete_({removed})}, QStringLiteral("gone")), std::nullopt); }},
    };
    for (const Case& c : cases) {
        const auto model = view_test::openModel(manyTexts(count));
        model->setCanvasSize(Size{1000, 700});
        // Away from the texts at first: the view's first look measures in its turn.
        model->setViewport(CanvasViewport({20000, 0}, 1));
        TextFitter fitter(*model);
        model->setViewport(CanvasViewport({0, 0}, 1));
        ASSERT_TRUE(fitter.measuring()) << c.name;
        c.meanwhile(*model);
        settleFits(*model, fitter);
        qsizetype resized = 0;
        for (const BoardNode& node : model->board().nodes) {
            if (c.editingKept && node.id == editing) {
                EXPECT_EQ(node.frame.size.height, 90) << c.name << ": an edited text follows its draft instead";
                continue;
            }
            const Rect fitted = TextFitter::fitted(node, node.text());
            EXPECT_NEAR(node.frame.size.height, fitted.height(), 0.5) << c.name << ": text " << node.text().toStdString();
            resized += node.frame.size.height != 90 ? 1 : 0;
        }
        EXPECT_GT(resized, TextFitter::asideFrom) << c.name << ": the texts measured on workers were fitted";
    }
}

TEST(TextFitterTests, TheFirstLookFitsEveryTextItShowsInItsTurn)
{
    // The canvas's first picture at rest is the fitted one, however many texts it shows.
    const auto model = view_test::openModel(manyTexts(TextFitter::asideFrom + 60));
    model->setCanvasSize(Size{1000, 700});
    model->setViewport(CanvasViewport({0, 0}, 1));
    TextFitter fitter(*model);
    EXPECT_FALSE(fitter.measuring());
    flushFits(*model);
    for (const BoardNode& node : model->board().nodes)
        EXPECT_NEAR(node.frame.size.height, TextFitter::fitted(node, node.text()).height(), 0.5);
}

// Below 0.2 a text is drawn as a flat shape unless it lies on a slide: only texts on slides
// are measured there, also one put on a slide while the view stays zoomed out; a zoom in to
// 25 % fits the texts it shows from then on, as they come into view.
TEST(TextFitterTests, ZoomedOutOnlyTextsOnSlidesAreFittedAndTheOthersOnceAZoomInShowsTheirWords)
{
    Board board = manyTexts(TextFitter::asideFrom + 60);
    const QUuid slide = test::uid(5000), onSlide = test::uid(5001), putOnSlide = test::uid(5002);
    BoardNode frame = test::makeNode(slide, NodeKind::frame, std::nullopt, Rect(3000, 0, 640, 360));
    frame.props.insert(QStringLiteral("slide"), QStringLiteral("16:9"));
    board.nodes.append(frame);
    for (const QUuid& id : {onSlide, putOnSlide}) {
        const bool on = id == onSlide;
        BoardNode text = test::makeNode(id, NodeKind::text, on ? std::optional(slide) : std::nullopt,
                                        Rect(on ? 3020 : 2000, on ? 20 : 600, 60, 90));
        text.props.insert(QStringLiteral("text"), QStringLiteral("スライドの文字"));
        board.nodes.append(text);
    }
    const auto model = view_test::openModel(board);
    model->setCanvasSize(Size{1000, 700});
    model->setViewport(CanvasViewport({0, 0}, 0.1));
    TextFitter fitter(*model);
    settleFits(*model, fitter);
    const auto fittedNow = [&](const QUuid& id) {
        const BoardNode* node = model->board().node(id);
        return node && std::abs(node->frame.size.height - TextFitter::fitted(*node, node->text()).height()) <= 0.5 &&
               node->frame.size.height != 90;
    };
    EXPECT_TRUE(fittedNow(onSlide)) << "a text on a slide shows its words at any zoom";
    EXPECT_FALSE(fittedNow(putOnSlide));
    for (qsizetype i = 0; i < TextFitter::asideFrom + 60; ++i)
        ASSERT_EQ(model->board().nodes.at(i).frame.size.height, 90) << "a flat text is not measured: " << i;

    ASSERT_EQ(model->act({BoardCommand::update(putOnSlide, {}, Rect(3300, 100, 60, 90), std::optional(slide))},
                         QStringLiteral("onto the slide")),
              std::nullopt);
    settleFits(*model, fitter);
    EXPECT_TRUE(fittedNow(putOnSlide)) << "put on a slide while zoomed out";

    model->setViewport(CanvasViewport({0, 0}, 0.25));
    settleFits(*model, fitter);
    for (qsizetype i = 0; i < TextFitter::asideFrom + 60; ++i) {
        const BoardNode& node = model->board().nodes.at(i);
        EXPECT_NEAR(node.frame.size.height, TextFitter::fitted(node, node.text()).height(), 0.5) << node.text().toStdString();
        EXPECT_NE(node.frame.size.height, 90);
    }
}

} // namespace text_fitter_tests

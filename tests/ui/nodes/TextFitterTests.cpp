// SPDX-License-Identifier: GPL-3.0-or-later
// Text nodes fitted to their text: a look that finds many to measure measures them on workers,
// and what lands is what measuring them in the look gives, whatever changed meanwhile.
#include "models/board/BoardViewTestSupport.h"

#include "models/board/BoardModelPlacement.h"
#include "support/EventWait.h"
#include "ui/nodes/TextFitter.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>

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

} // namespace text_fitter_tests

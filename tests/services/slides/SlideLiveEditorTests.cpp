// SPDX-License-Identifier: GPL-3.0-or-later
// The live editor of a slide's text over the real web engine: it locks the slide while open,
// types into the page, commits the cleaned fragment as one step and lets go.
#include "ui/slides/SlideLiveEditor.h"

#include "domain/board/BoardError.h"
#include "models/board/AgentPresence.h"
#include "models/board/BoardModelTestSupport.h"
#include "services/slides/WebSlideRenderer.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWebEngineCore/QWebEngineScript>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace slide_live_editor_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// Runs the event loop in slices of about 10 ms, so that signals and page callbacks reach this
// thread while the test waits. The condition is called again on every round and once more at the
// end, so it may be called many times and its last answer is the result, even after the timeout.
template <typename Done>
bool waitFor(Done done, int ms = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// The tests' numbers fix how the frame's width sets the page's zoom: width * scale / 960. This 480
// wide frame at scale 1 gives 0.5.
BoardNode htmlSlide(unsigned n, const QString& html)
{
    BoardNode node = frame(n, std::nullopt, Rect(0, 0, 480, 270));
    node.props.insert(QStringLiteral("slide"), QStringLiteral("16:9"));
    node.props.insert(QStringLiteral("html"), html);
    return node;
}

} // namespace

TEST(SlideLiveEditorTests, TypingThenEscapeCommitsOneStepWhileTheSlideWasLockedAgainstAgents)
{
    WebSlideRenderer renderer;
    auto model = makeModel(board({htmlSlide(1, QStringLiteral("<h1>題</h1>"))}));
    model->setSlideRenderer(&renderer);
    model->setViewport(CanvasViewport({0, 0}, 1));
    // Declared after the model and the renderer, the canvas is destroyed before them.
    QWidget canvas;
    canvas.resize(800, 600);
    canvas.show();
    CanvasInteraction& interaction = *model->interaction();
    // The point lies far from the short heading. The check for 題abc further down shows that typing
    // then goes on after the existing text.
    const CanvasInteraction::SlideTextEdit edit{id(1), Point{900, 500}};
    interaction.setEditingSlideText(edit);
    auto* editor = new SlideLiveEditor(*model, edit, &canvas);
    editor->show();
    bool started = false;
    bool closed = false;
    QObject::connect(editor, &SlideLiveEditor::editingStarted, [&started] { started = true; });
    QObject::connect(editor, &SlideLiveEditor::closed, [&closed] { closed = true; });
    // These hold before the test has waited for anything, so the lock and the zoom do not depend
    // on the page having loaded.
    EXPECT_EQ(model->presence().slideEditingLock(), id(1));
    EXPECT_EQ(interaction.liveSlideEditor(), editor);
    EXPECT_DOUBLE_EQ(editor->zoomFactor(), 0.5);

    // An agent's change of the slide is refused while it is open; one inside it is not.
    const auto refused = model->apply({C::update(id(1), JSONObject{{"title", "x"}})}, otherAgent, QStringLiteral("a"),
                                      std::nullopt, false);
    // The error may be read only when the change was refused, so this check has to end the test if
    // the change went through.
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().message().startsWith(QStringLiteral("人がこのスライドを直している。直し終わってから変える: ")));
    EXPECT_TRUE(refused.error().message().endsWith(id(1).toString(QUuid::WithoutBraces).left(8).toUpper()));

    ASSERT_TRUE(waitFor([&] { return started; }));
    // The editor's page runs in a render process apart from the renderer's, which a hostile
    // slide may bring down.
    bool drawn = false;
    // Drawing another slide makes the renderer start its process. Without that its process id
    // could be 0, and the comparison below would pass without showing anything. The callback
    // counts even when the output is empty.
    renderer.render(SlideRenderKey{QStringLiteral("<p>other</p>")}, [&drawn](std::optional<SlideWebOutput>) { drawn = true; });
    ASSERT_TRUE(waitFor([&] { return drawn; }));
    EXPECT_NE(editor->page()->renderProcessPid(), 0);
    EXPECT_NE(editor->page()->renderProcessPid(), renderer.renderProcessPid());
    // The web view hands its focus to a child widget that takes the input, so the keys go to that
    // child and not to the editor itself.
    ASSERT_TRUE(editor->focusProxy());
    QTest::keyClicks(editor->focusProxy(), QStringLiteral("abc"));
    // The page takes keys on its own process: once they show in it, Escape finishes.
    bool typed = false;
    // The script's answer comes back later, so each round asks again and returns what earlier
    // answers have set. A late answer can still arrive during the next wait, which is why typed
    // belongs to the test and not to this lambda.
    ASSERT_TRUE(waitFor([&] {
        editor->page()->runJavaScript(QStringLiteral("document.getElementById('wexly-slide').textContent"),
                                      QWebEngineScript::ApplicationWorld, [&typed](const QVariant& text) {
                                          typed = typed || text.toString().contains(QStringLiteral("abc"));
                                      });
        return typed;
    }));
    QTest::keyClick(editor->focusProxy(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return closed; }));
    const QString html = model->board().node(id(1))->stringProp(u"html").value_or(QString());
    EXPECT_TRUE(html.contains(QStringLiteral("題abc"))) << html.toStdString();
    // Three key presses and the closing leave a single activity, and one undo below brings back
    // the exact HTML from before the edit.
    EXPECT_EQ(summaries(model->activities()), QStringList{QStringLiteral("スライドを直す")});
    EXPECT_EQ(model->presence().slideEditingLock(), std::nullopt);
    EXPECT_EQ(interaction.editingSlideText(), std::nullopt);
    EXPECT_EQ(interaction.liveSlideEditor(), nullptr);
    model->undo();
    EXPECT_EQ(model->board().node(id(1))->stringProp(u"html"), QStringLiteral("<h1>題</h1>"));
}

// The event loop does not run between the first editor's construction and its finish(), so its
// page cannot have reported that editing started.
TEST(SlideLiveEditorTests, FinishingUnchangedOrBeforeTheLoadCommitsNothingAndLeavesANewerLock)
{
    WebSlideRenderer renderer;
    auto model = makeModel(board({htmlSlide(1, QStringLiteral("<p>a</p>")), htmlSlide(2, QStringLiteral("<p>b</p>"))}));
    model->setSlideRenderer(&renderer);
    QWidget canvas;
    canvas.show();
    const CanvasInteraction::SlideTextEdit first{id(1), Point{10, 10}};
    auto* early = new SlideLiveEditor(*model, first, &canvas);
    bool earlyClosed = false;
    QObject::connect(early, &SlideLiveEditor::closed, [&earlyClosed] { earlyClosed = true; });
    // Another slide's editor takes the lock; closing the first leaves it.
    const CanvasInteraction::SlideTextEdit second{id(2), Point{10, 10}};
    auto* later = new SlideLiveEditor(*model, second, &canvas);
    bool started = false;
    bool closed = false;
    QObject::connect(later, &SlideLiveEditor::editingStarted, [&started] { started = true; });
    QObject::connect(later, &SlideLiveEditor::closed, [&closed] { closed = true; });
    // Finishing before the load closes at once: the flag is checked without a wait.
    early->finish();
    EXPECT_TRUE(earlyClosed);
    // The first editor gives up only a lock that is still its own, and slide 2 holds it by now.
    EXPECT_EQ(model->presence().slideEditingLock(), id(2));
    ASSERT_TRUE(waitFor([&] { return started; }));
    // The second call comes before the close has been waited for. It must neither commit a step
    // nor disturb the close already under way.
    later->finish();
    later->finish();
    ASSERT_TRUE(waitFor([&] { return closed; }));
    EXPECT_TRUE(model->activities().isEmpty());
    EXPECT_EQ(model->presence().slideEditingLock(), std::nullopt);
}


// Beyond the page's zoom range the canvas first zooms about the slide to the limit; zooming
// past it while the text is open ends the edit.
TEST(SlideLiveEditorTests, TheCanvasZoomsToThePagesLimitAndZoomingPastItFinishes)
{
    WebSlideRenderer renderer;
    // The page's zoom has to stay between 0.25 and 5. A width of 480 at scale 0.2 would give 0.1,
    // so the canvas goes to 0.5; 1920 at 3 would give 6, so it goes down to 2.5; 960 at 1 is
    // within the range and stays.
    const struct {
        double width;
        double scale;    // the canvas's before the edit
        double expected; // and once it is open
        double zoom;     // the page's
    } cases[] = {{480, 0.2, 0.5, 0.25}, {1920, 3, 2.5, 5}, {960, 1, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        BoardNode slide = htmlSlide(1, QStringLiteral("<h1>題</h1>"));
        slide.frame = Rect(100, 60, c.width, c.width * 9 / 16);
        auto model = makeModel(board({slide}));
        model->setSlideRenderer(&renderer);
        model->setViewport(CanvasViewport({30, 20}, c.scale));
        // Taken before the editor exists, since its constructor may change the viewport. The slide
        // lies off the origin, so zooming about any point but its centre would shift this value.
        const Point centre = model->viewport().toScreen(slide.frame.center());
        QWidget canvas;
        canvas.resize(800, 600);
        canvas.show();
        const CanvasInteraction::SlideTextEdit edit{id(1), Point{100, 100}};
        model->interaction()->setEditingSlideText(edit);
        auto* editor = new SlideLiveEditor(*model, edit, &canvas);
        bool started = false;
        bool closed = false;
        QObject::connect(editor, &SlideLiveEditor::editingStarted, [&started] { started = true; });
        QObject::connect(editor, &SlideLiveEditor::closed, [&closed] { closed = true; });
        EXPECT_DOUBLE_EQ(model->viewport().scale, c.expected);
        EXPECT_NEAR(model->viewport().toScreen(slide.frame.center()).x, centre.x, 1e-6);
        EXPECT_NEAR(model->viewport().toScreen(slide.frame.center()).y, centre.y, 1e-6);
        EXPECT_NEAR(editor->zoomFactor(), c.zoom, 1e-9);
        ASSERT_TRUE(waitFor([&] { return started; }));

        // Within the range the page follows; past it the edit ends.
        model->setViewport(CanvasViewport({30, 20}, c.expected * 0.9));
        editor->place();
        // The 480 case already sits at the lower limit, so 0.9 of it is 0.225 and the first
        // place() ends the edit. The others follow to 4.5 and 0.9.
        if (c.zoom != 0.25) {
            EXPECT_NEAR(editor->zoomFactor(), c.zoom * 0.9, 1e-9);
            // Now these two leave the range as well: 1920 at 3 gives 6, above the limit of 5, and
            // 960 at 0.2 gives 0.2, below 0.25.
            model->setViewport(CanvasViewport({30, 20}, c.width > 960 ? 3.0 : 0.2));
            editor->place();
        }
        ASSERT_TRUE(waitFor([&] { return closed; }));
        // An edit ended by zooming gives the lock back just as one ended by Escape does.
        EXPECT_EQ(model->presence().slideEditingLock(), std::nullopt);
    }
}

} // namespace slide_live_editor_tests

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LateSlideRenderer.h"
#include "app/SlideWebModule.h"
#include "services/platform/StartupWork.h"
#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace late_slide_renderer_tests {

using namespace wexly;

SlideRenderKey key(const char* html)
{
    SlideRenderKey made;
    made.html = QString::fromUtf8(html);
    return made;
}

// A renderer that writes down every call it gets, and answers as told.
class RecordingRenderer final : public QObject, public SlideWebRenderer {
public:
    QStringList calls;
    QList<std::function<void()>> watchers;
    QHash<QString, SlideWebOutput> finished;

    std::optional<SlideWebOutput> output(const SlideRenderKey& k) override
    {
        calls << QStringLiteral("output ") + k.html;
        return finished.contains(k.html) ? std::optional<SlideWebOutput>(finished.value(k.html)) : std::nullopt;
    }
    void render(const SlideRenderKey& k, std::function<void(std::optional<SlideWebOutput>)> done) override
    {
        calls << QStringLiteral("render ") + k.html;
        SlideWebOutput out;
        out.width = 7;
        done(out);
    }
    std::optional<SlideWebOutput> anyOutput(const QString& html, int, int, DeckTheme, DeckAccent) const override
    {
        return finished.contains(html) ? std::optional<SlideWebOutput>(finished.value(html)) : std::nullopt;
    }
    bool failed(const SlideRenderKey& k) const override { return k.html == u"given up"; }
    void watch(QObject*, std::function<void()> changed) override
    {
        calls << QStringLiteral("watch");
        watchers << changed;
    }
    void changedHTML(const SlideRenderKey& k, const QString& script,
                     std::function<void(std::optional<QString>)> done) override
    {
        calls << QStringLiteral("script ") + k.html + u' ' + script;
        done(script.toUpper());
    }
    void pdf(const SlideRenderKey& k, std::function<void(std::optional<QByteArray>)> done) override
    {
        calls << QStringLiteral("pdf ") + k.html;
        done(k.html.toUtf8());
    }
};

TEST(LateSlideRenderer, KeepsWhatWasAskedAndHandsItOverInOrderOnceAttached)
{
    int loads = 0;
    LateSlideRenderer late([&loads](LateSlideRenderer&) { ++loads; });
    QObject context;
    int changes = 0;
    late.watch(&context, [&changes] { ++changes; });
    {
        // A watcher whose context is gone before the renderer comes is not handed over.
        QObject gone;
        late.watch(&gone, [] { ADD_FAILURE() << "a watcher of a gone context ran"; });
    }
    // Paints ask for the same keys again and again: each is kept once, and nothing loads.
    for (int paint = 0; paint < 3; ++paint) {
        EXPECT_FALSE(late.output(key("a")));
        EXPECT_FALSE(late.output(key("b")));
    }
    EXPECT_FALSE(late.anyOutput(QStringLiteral("a"), 960, 540, DeckTheme::light, DeckAccent::indigo));
    EXPECT_FALSE(late.renderOutputs()->output(key("a")));
    EXPECT_FALSE(late.failed(key("given up"))) << "nothing has failed before a renderer is there";
    EXPECT_EQ(loads, 0);

    // A render and a script wait for answers: they load at once, once.
    std::optional<int> rendered;
    late.render(key("c"), [&rendered](std::optional<SlideWebOutput> out) { rendered = out ? out->width : -1; });
    std::optional<QString> scripted;
    late.changedHTML(key("a"), QStringLiteral("x"), [&scripted](std::optional<QString> text) {
        scripted = text.value_or(QStringLiteral("none"));
    });
    std::optional<QByteArray> printed;
    late.pdf(key("e"), [&printed](std::optional<QByteArray> bytes) { printed = bytes.value_or("none"); });
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(rendered);
    EXPECT_FALSE(scripted);
    EXPECT_FALSE(printed);

    auto owned = std::make_unique<RecordingRenderer>();
    RecordingRenderer& real = *owned;
    int attachedSignals = 0;
    QObject::connect(&late, &LateSlideRenderer::rendererAttached, [&attachedSignals] { ++attachedSignals; });
    late.attach(std::move(owned), real);
    EXPECT_EQ(attachedSignals, 1);
    EXPECT_EQ(real.calls, (QStringList{"watch", "output a", "output b", "render c", "script a x", "pdf e"}));
    EXPECT_EQ(printed, QByteArray("e"));
    EXPECT_EQ(rendered, 7);
    EXPECT_EQ(scripted, QStringLiteral("X"));
    ASSERT_EQ(real.watchers.size(), 1);
    real.watchers.first()();
    EXPECT_EQ(changes, 1);

    // From now on every call goes straight through, and nothing loads again.
    real.calls.clear();
    real.finished.insert(QStringLiteral("a"), SlideWebOutput{});
    EXPECT_TRUE(late.output(key("a")));
    EXPECT_TRUE(late.anyOutput(QStringLiteral("a"), 960, 540, DeckTheme::light, DeckAccent::indigo));
    EXPECT_TRUE(late.failed(key("given up"))) << "what the renderer gave up on, the board shows as such";
    EXPECT_FALSE(late.failed(key("a")));
    late.watch(&context, [] {});
    late.render(key("d"), [](std::optional<SlideWebOutput>) {});
    late.pdf(key("f"), [](std::optional<QByteArray>) {});
    late.loadNow();
    EXPECT_EQ(real.calls, (QStringList{"output a", "watch", "render d", "pdf f"}));
    EXPECT_EQ(loads, 1);
}

// Turns the event loop until `done` holds or a busy machine's deadline passes.
template <typename Done>
bool turnsUntil(Done done)
{
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        wexly::test::awaitEvents(50);
    return done();
}

// A start that never shows a slide never loads the web engine; the first picture asked for
// loads it from the event loop, not inside the paint that asked, and never before the start's
// first frame.
TEST(LateSlideRenderer, APictureAskedForLoadsTheRendererOnceTheFirstFrameIsOut)
{
    int loads = 0;
    LateSlideRenderer late([&loads](LateSlideRenderer& self) {
        ++loads;
        auto owned = std::make_unique<RecordingRenderer>();
        RecordingRenderer& real = *owned;
        self.attach(std::move(owned), real);
    });
    late.watch(&late, [] {});
    QCoreApplication::processEvents();
    EXPECT_EQ(loads, 0) << "a watcher alone asks for no picture";

    StartupWork::hold(600000);
    struct Release {
        ~Release() { StartupWork::release(); }
    } release;
    EXPECT_FALSE(late.output(key("a")));
    EXPECT_FALSE(late.output(key("b")));
    EXPECT_EQ(loads, 0) << "loaded inside the paint that asked";
    QCoreApplication::processEvents();
    EXPECT_EQ(loads, 0) << "loaded before the first frame";

    StartupWork::release();
    EXPECT_EQ(loads, 0);
    ASSERT_TRUE(turnsUntil([&] { return loads > 0; }));
    EXPECT_TRUE(late.attached());
    QCoreApplication::processEvents();
    EXPECT_EQ(loads, 1);
}

TEST(LateSlideRenderer, AFailedLoadAnswersEveryWaitingCallWithNothing)
{
    LateSlideRenderer late([](LateSlideRenderer& self) { self.fail(); });
    EXPECT_FALSE(late.output(key("a")));
    QStringList answers;
    // The load runs inside the first render and fails there: both calls are answered.
    late.changedHTML(key("b"), QStringLiteral("s"), [&answers](std::optional<QString> text) {
        answers << (text ? *text : QStringLiteral("none"));
    });
    late.render(key("c"), [&answers](std::optional<SlideWebOutput> out) {
        answers << (out ? QStringLiteral("picture") : QStringLiteral("none"));
    });
    EXPECT_TRUE(late.failed());
    EXPECT_EQ(answers, (QStringList{"none", "none"}));
    EXPECT_FALSE(late.output(key("a")));

    // A renderer that comes after the failure is not taken.
    auto owned = std::make_unique<RecordingRenderer>();
    RecordingRenderer& real = *owned;
    late.attach(std::move(owned), real);
    EXPECT_FALSE(late.attached());
}

TEST(SlideWebModule, AModuleThatCannotLoadLeavesTheRendererFailed)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString notAModule = folder.filePath(QStringLiteral("wexly-slides.so"));
    QFile file(notAModule);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a shared object");
    file.close();
    for (const QString& path : {folder.filePath(QStringLiteral("missing.so")), notAModule}) {
        LateSlideRenderer late([path](LateSlideRenderer& self) { SlideWebModule::load(self, path); });
        std::optional<bool> answered;
        late.render(key("a"), [&answered](std::optional<SlideWebOutput> out) { answered = out.has_value(); });
        EXPECT_TRUE(late.failed()) << qPrintable(path);
        EXPECT_EQ(answered, false) << qPrintable(path);
    }
}

} // namespace late_slide_renderer_tests

// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/slides/WebSlideRenderer.h"

#include "domain/slides/SlideWebDocument.h"
#include "ui/slides/PDFPages.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QEventLoop>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <csignal>

namespace WebSlideRendererTests {

using namespace wexly;

// Runs the event loop until `done` holds or the time is up.
template <typename Done>
bool spinUntil(Done done, int ms = 30000)
{
    // The condition is checked before the first turn of the loop, so a condition that already
    // holds returns at once without handling any event.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        // Each turn runs a nested loop that a timer ends after about 10 ms. Timers, sockets and
        // the renderer's callbacks are handled inside it, which a plain sleep would hold up. The
        // time limit can be passed by about one such slice.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Asked once more so that a condition met in the last slice counts as met. With a condition
    // that is always false the function is a plain wait of `ms` that keeps handling events, and
    // several tests use it so.
    return done();
}

// What a render callback reported. An empty `output` alone is ambiguous: `answered` tells a job
// that failed and said so from one whose callback has not run yet.
struct Result {
    bool answered = false;
    std::optional<SlideWebOutput> output;
};

// Turns the callback interface into a blocking call. When the time runs out first, the result has
// `answered` false and no output, so a test that expects a failure has to check `answered` as well
// as the missing output.
Result renderNow(WebSlideRenderer& renderer, const SlideRenderKey& key, int ms = 30000)
{
    // Shared with the callback because the job may answer after the wait has given up and this
    // function has returned; the captured pointer keeps the target of that late write alive.
    auto result = std::make_shared<Result>();
    renderer.render(key, [result](std::optional<SlideWebOutput> output) {
        result->answered = true;
        result->output = std::move(output);
    });
    spinUntil([&] { return result->answered; }, ms);
    return *result;
}

// Sets the markup and the scale and leaves the rest of the key at its defaults. The tests count on
// those defaults giving a slide of 960 x 540.
SlideRenderKey keyOf(const QString& html, int scale = 1)
{
    SlideRenderKey key;
    key.html = html;
    key.scale = scale;
    return key;
}

bool near(QColor a, QColor b, int tolerance = 12)
{
    // Compares channel by channel, not by a summed distance, and leaves alpha out. With a
    // tolerance of 12, (10,150,0) is near (0,160,0), while a single channel off by 13 is enough to
    // say no.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

int countNear(const QImage& image, QColor color, int tolerance = 40)
{
    int count = 0;
    // Looks at every second pixel of every second row, a quarter of the picture: 480 x 270 =
    // 129600 samples for 960 x 540. The result is a count of samples, not of pixels, and a line
    // one pixel wide on an odd row or column goes unseen.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            count += near(image.pixelColor(x, y), color, tolerance) ? 1 : 0;
    return count;
}

// The slide fills its picture edge to edge at the key's size times its scale.
TEST(WebSlideRendererTests, PictureFillsTheKeySizeAtItsScale)
{
    WebSlideRenderer renderer;
    // The box is sized in page pixels and stays the same for both scales; it is the picture that
    // grows, to 1920 x 1080 at scale 2.
    const QString green = QStringLiteral("<div style=\"width:960px;height:540px;background:rgb(0,160,0)\"></div>");
    for (const int scale : {1, 2}) {
        const auto result = renderNow(renderer, keyOf(green, scale));
        ASSERT_TRUE(result.output) << scale;
        const QImage& image = result.output->image;
        ASSERT_EQ(image.size(), QSize(960 * scale, 540 * scale));
        // Two opposite corners, 4 pixels in, and the middle. A page margin would show at the first
        // point, and content left unscaled at scale 2 would cover just the top left quarter, so
        // the point at 1916,1076 would miss the green.
        for (const QPoint at : {QPoint(4, 4), QPoint(image.width() - 4, image.height() - 4),
                                QPoint(image.width() / 2, image.height() / 2)})
            EXPECT_TRUE(near(image.pixelColor(at), QColor(0, 160, 0))) << scale << " " << at.x() << "," << at.y()
                                                                       << " " << image.pixelColor(at).name().toStdString();
        // The picture given to the callback must also be kept under its key, scale included.
        EXPECT_TRUE(renderer.has(keyOf(green, scale)));
    }
}

// A fragment that names a loopback server in every way a page could fetch it: the server
// sees no connection, no page script paints, and the slide still renders.
TEST(WebSlideRendererTests, HostileFragmentsNeverReachTheNetworkNorRunScripts)
{
    // Listening without naming a port lets the system pick a free one, which is then written into
    // the fragments through `base`.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        // A connection counts as soon as it is made, whether or not a request follows.
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            ++connections;
            socket->close();
        }
    });
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    // A real, readable picture on the disk: if a page could load it, its colour would show. The
    // two file fragments stretch it to 900 x 500, far more than a sample or two.
    const QString picture = outside.filePath(QStringLiteral("magenta.png"));
    QImage magenta(64, 64, QImage::Format_RGB32);
    magenta.fill(QColor(255, 0, 255));
    ASSERT_TRUE(magenta.save(picture));

    // Each kind of breach leaves its own trace. Addresses built on %1 would raise the connection
    // count, scripts and event handlers would turn the page red, and the two file addresses at the
    // end would paint magenta.
    const QStringList fragments = {
        QStringLiteral("<img src=\"%1/img.png\">"),
        QStringLiteral("<link rel=\"stylesheet\" href=\"%1/a.css\"><p>x</p>"),
        QStringLiteral("<style>@import url(\"%1/b.css\"); p { background: url(%1/c.png); }</style><p>x</p>"),
        QStringLiteral("<style>@font-face { font-family: X; src: url(%1/f.woff); } p { font-family: X; }</style><p>x</p>"),
        QStringLiteral("<iframe src=\"%1/frame\"></iframe><iframe srcdoc=\"<img src=%1/in>\"></iframe>"),
        QStringLiteral("<object data=\"%1/o\"></object><embed src=\"%1/e\"><video src=\"%1/v.mp4\" autoplay></video>"),
        QStringLiteral("<meta http-equiv=\"refresh\" content=\"0; url=%1/r\"><base href=\"%1/\"><img src=\"rel.png\">"),
        QStringLiteral("<form action=\"%1/f\"><input type=\"image\" src=\"%1/i.png\"></form>"),
        QStringLiteral("<script>document.body.style.background='red';new Image().src='%1/s'</script>"),
        QStringLiteral("<img src=x onerror=\"document.body.style.background='red';fetch('%1/h')\">"),
        QStringLiteral("<svg><script>document.body.style.background='red'</script></svg>"),
        QStringLiteral("<svg/onload=\"document.body.style.background='red'\"></svg>"),
        QStringLiteral("<a href=\"&#106;avascript:document.body.style.background='red'\">a</a>"),
        QStringLiteral("<img src=\"file://") + picture + QStringLiteral("\" style=\"width:900px;height:500px\">"),
        QStringLiteral("<div style=\"width:900px;height:500px;background:url(file://") + picture + QStringLiteral(")\"></div>"),
    };
    WebSlideRenderer renderer;
    for (const QString& pattern : fragments) {
        // One `arg` call fills in all the %1 marks of a pattern. Patterns without a mark are left
        // alone, since `arg` would print a warning for them.
        const QString fragment = pattern.contains(u"%1") ? pattern.arg(base) : pattern;
        const auto result = renderNow(renderer, keyOf(fragment));
        // A blocked resource must not fail the job: the slide still has to come out as a picture,
        // or the colour checks below would have nothing to look at.
        ASSERT_TRUE(result.output) << fragment.toStdString();
        // The wide default tolerance of 40 also catches reds that were blended or slightly
        // shifted, such as (220,30,30), and not a single sample may match.
        EXPECT_EQ(countNear(result.output->image, QColor(255, 0, 0)), 0) << fragment.toStdString();
        EXPECT_EQ(countNear(result.output->image, QColor(255, 0, 255)), 0) << fragment.toStdString();
    }
    // Late fetches would arrive after the pictures.
    spinUntil([] { return false; }, 500);
    // Checked once for all the fragments together, so a failure here does not tell which of them
    // connected.
    EXPECT_EQ(connections, 0);
}

// A job that passes its time limit or whose render process dies answers with nothing, and
// the next slide renders.
TEST(WebSlideRendererTests, ABrokenJobFailsAndTheNextRenders)
{
    // The plain slide is drawn first, under the normal limit, so that the failure that follows can
    // be put down to the shortened limit and not to a renderer that never worked.
    WebSlideRenderer renderer;
    const SlideRenderKey plain = keyOf(QStringLiteral("<p>ok</p>"));
    ASSERT_TRUE(renderNow(renderer, plain).output);

    renderer.setJobLimit(std::chrono::milliseconds(1));
    // Waits far longer than the limit of 1 ms. `answered` then shows that the job itself gave up,
    // and not that the 5 seconds of waiting ran out.
    const auto stalled = renderNow(renderer, keyOf(QStringLiteral("<p>late</p>")), 5000);
    EXPECT_TRUE(stalled.answered);
    EXPECT_FALSE(stalled.output);
    // The limit stays in force for later jobs, so it has to be raised again before the next ones.
    renderer.setJobLimit(std::chrono::milliseconds(10000));

    // Many elements keep the page busy long enough to kill its process in the middle (deep
    // nesting is refused before it loads).
    QString deep;
    // Despite its name the string holds 100000 siblings side by side, about 3.7 million
    // characters, and no nesting beyond one level.
    for (int i = 0; i < 100000; ++i)
        deep += QStringLiteral("<div style=\"padding-left:1px\">x</div>");
    // Done by hand and not through `renderNow`, because the test has to act while the job is still
    // running.
    auto killed = std::make_shared<Result>();
    renderer.render(keyOf(deep), [killed](std::optional<SlideWebOutput> output) {
        killed->answered = true;
        killed->output = std::move(output);
    });
    ASSERT_TRUE(spinUntil([&] { return renderer.renderProcessPid() > 0 || killed->answered; }));
    // The wait ended either with a process id above 0 or with an answer, so without an answer the
    // id is a real one. That matters: `kill` with an id of 0 would send the signal to the test's
    // own process group.
    if (!killed->answered)
        ::kill(static_cast<pid_t>(renderer.renderProcessPid()), SIGKILL);
    // Just the arrival of an answer is checked, not its content, since a fast machine may finish
    // the drawing before the signal lands.
    EXPECT_TRUE(spinUntil([&] { return killed->answered; }, 15000));

    // The same renderer has to recover by itself from the lost process; nothing is reset in
    // between.
    const auto after = renderNow(renderer, keyOf(QStringLiteral("<p>after</p>")));
    ASSERT_TRUE(after.output);
    EXPECT_EQ(after.output->image.size(), QSize(960, 540));
}

// A slide that cannot be drawn is given up on: a fragment past the bound is never loaded, and
// one whose drawing fails twice is not queued again by the redraws that ask for it, so its
// render process is not made anew again and again.
TEST(WebSlideRendererTests, ASlideThatCannotBeDrawnIsGivenUpOn)
{
    WebSlideRenderer renderer;
    // The filling alone is as long as the bound, and the two tags add 7 characters, so the
    // fragment is just past it.
    const SlideRenderKey huge = keyOf(QStringLiteral("<p>") + QString(WebSlideRenderer::largestFragment, u'x') + QStringLiteral("</p>"));
    // Asked before any render: the key counts as failed because of its own size, with no earlier
    // attempt needed.
    EXPECT_TRUE(renderer.failed(huge));
    // A refused slide still answers its callback, with nothing, so a caller is not left waiting.
    const auto refused = renderNow(renderer, huge, 5000);
    EXPECT_TRUE(refused.answered);
    EXPECT_FALSE(refused.output);
    // `output` also queues a key that has no picture yet, as the test of queued keys relies on.
    // For a refused key it must not, and the wait that follows gives a page the time to show up if
    // one were being made.
    EXPECT_FALSE(renderer.output(huge));
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(renderer.renderProcessPid(), 0) << "no page was made for it";

    QString nested;
    // Opening tags alone, each inside the one before, 100000 levels deep. At 5 characters a level
    // the string is half a million characters long.
    for (int i = 0; i < 100000; ++i)
        nested += QStringLiteral("<div>");
    const SlideRenderKey deep = keyOf(nested);
    EXPECT_FALSE(renderNow(renderer, deep, 5000).output);
    EXPECT_TRUE(renderer.failed(deep));
    EXPECT_EQ(renderer.renderProcessPid(), 0) << "nor for elements nested past the bound";

    // With 1 ms per job each attempt below runs out of time, which makes the failures repeatable.
    renderer.setJobLimit(std::chrono::milliseconds(1));
    const SlideRenderKey stalling = keyOf(QStringLiteral("<p>stalls</p>"));
    // The key must not count as failed before any of the allowed tries, the last included, and
    // must do so right after it. This catches giving up too early as well as too late.
    for (int attempt = 0; attempt < WebSlideRenderer::triesPerSlide; ++attempt) {
        EXPECT_FALSE(renderer.failed(stalling)) << attempt;
        const auto stalled = renderNow(renderer, stalling, 5000);
        EXPECT_TRUE(stalled.answered);
        EXPECT_FALSE(stalled.output);
    }
    EXPECT_TRUE(renderer.failed(stalling));
    // No key with scale 4 was ever drawn here; the failures are counted for the slide and not for
    // one size of its picture.
    EXPECT_TRUE(renderer.failed(keyOf(stalling.html, 4))) << "at any scale";
    // From here on a lack of output can no longer come from the short limit. The last render of
    // this slide must therefore be turned away because it was given up on.
    renderer.setJobLimit(std::chrono::milliseconds(10000));
    // Asked for by redraws, it stays undrawn, and no page is made for it.
    for (int redraw = 0; redraw < 5; ++redraw)
        EXPECT_FALSE(renderer.output(stalling));
    // Leaves time both for the failed job's page to go and for a new one to appear, so that an id
    // of 0 afterwards rules out both.
    spinUntil([] { return false; }, 300);
    EXPECT_EQ(renderer.renderProcessPid(), 0) << "the failed job's page went and none came for the slide again";
    EXPECT_FALSE(renderNow(renderer, stalling, 5000).output);

    // Giving up goes by slide: a different fragment is drawn by the same renderer as usual.
    const auto other = renderNow(renderer, keyOf(QStringLiteral("<p>other</p>")));
    ASSERT_TRUE(other.output) << "the renderer stays usable";
}

// Overflow and slots come from the same load as the picture.
TEST(WebSlideRendererTests, MeasuresOverflowAndSlots)
{
    WebSlideRenderer renderer;
    // The first box is 570 high on a slide of 540, which gives an overflow of 30. The box placed
    // absolutely at 2000,2000 must not count, or the values would be 2010 - 540 = 1470 down and
    // 2010 - 960 = 1050 across. The frame element is reported as a slot under its `ref`.
    const auto result = renderNow(
        renderer, keyOf(QStringLiteral("<div style=\"height:570px\"></div>"
                                       "<div style=\"position:absolute;left:2000px;top:2000px;width:10px;height:10px\"></div>"
                                       "<wexly-frame ref=\"a\" style=\"position:absolute;left:10px;top:20px;"
                                       "width:100px;height:200px\"></wexly-frame>")));
    ASSERT_TRUE(result.output);
    EXPECT_DOUBLE_EQ(result.output->overflowY, 30);
    EXPECT_DOUBLE_EQ(result.output->overflowX, 0);
    ASSERT_TRUE(result.output->slotRects.contains(QStringLiteral("a")));
    // The outer parentheses are needed: braces do not shield commas from the preprocessor, which
    // would split the rectangle into several macro arguments.
    EXPECT_EQ(result.output->slotRects.value(QStringLiteral("a")), (Rect{10, 20, 100, 200}));
}

// Text is measured by the block holding it; element boxes name their parent's axis, and a
// slide keeps its first 400.
TEST(WebSlideRendererTests, MeasuresTextBlocksAndElementBoxes)
{
    WebSlideRenderer renderer;
    const auto result = renderNow(
        renderer, keyOf(QStringLiteral("<p style=\"margin:0\">a <strong>b</strong></p>"
                                       "<div style=\"display:flex\"><div style=\"width:100px;height:50px\"></div></div>"
                                       "<div style=\"position:absolute;left:500px;top:300px;width:40px;height:40px\">"
                                       "</div>")));
    ASSERT_TRUE(result.output);
    // The `strong` element gets no entry of its own. Its text is joined into that of the
    // paragraph, whose path {0} means the first child of the slide.
    ASSERT_EQ(result.output->texts.size(), 1);
    EXPECT_EQ(result.output->texts[0].path, QList<int>{0});
    EXPECT_EQ(result.output->texts[0].text, QStringLiteral("a b"));
    QStringList boxes;
    // Each box is flattened into one string of path, axis and an optional mark, so that a single
    // comparison covers number, order and content.
    for (const SlideBlock& box : result.output->blocks) {
        QStringList path;
        for (int i : box.path)
            path.append(QString::number(i));
        boxes.append(path.join(u'.') + u' ' + box.axis + (box.free ? QStringLiteral(" free") : QString()));
    }
    // "1.0 x" is the first child of the second element, lying along a flex row, while the top
    // elements follow one another down the slide and give y. The absolutely placed box is marked
    // free. The inline `strong` is not among the boxes.
    EXPECT_EQ(boxes, (QStringList{"0 y", "1 y", "1.0 x", "2 y free"}));
    EXPECT_EQ(result.output->blocks.last().rect, (Rect{500, 300, 40, 40}));

    // 500 boxes in a row go past the cap of 400. The last one kept has index 399, so the surplus
    // is cut from the end and the slide is not refused.
    QString many;
    for (int i = 0; i < 500; ++i)
        many += QStringLiteral("<div style=\"height:5px\"></div>");
    const auto crowded = renderNow(renderer, keyOf(many));
    ASSERT_TRUE(crowded.output);
    ASSERT_EQ(crowded.output->blocks.size(), 400);
    EXPECT_EQ(crowded.output->blocks.last().path, QList<int>{399});
}

// Queued keys are drawn one at a time, urgent ones first, each stored once.
TEST(WebSlideRendererTests, QueuedKeysAreDrawnAndStored)
{
    WebSlideRenderer renderer;
    QList<QString> stored;
    const SlideRenderKey a = keyOf(QStringLiteral("<p>a</p>"));
    const SlideRenderKey b = keyOf(QStringLiteral("<p>b</p>"));
    const SlideRenderKey c = keyOf(QStringLiteral("<p>c</p>"));
    // The signal does not say which key changed, so the handler looks at all three and notes those
    // seen for the first time. `stored` thus holds the keys in the order in which their pictures
    // came.
    QObject::connect(&renderer, &WebSlideRenderer::outputsChanged, [&] {
        for (const SlideRenderKey& key : {a, b, c})
            if (renderer.has(key) && !stored.contains(key.html))
                stored.append(key.html);
    });
    // Asking for a picture that is not there returns nothing and queues the key; `a` is never
    // requested in any other way, yet it is drawn in the end.
    EXPECT_FALSE(renderer.output(a));
    // No event is handled between these calls, so all three keys wait before any is drawn. The
    // later urgent key goes ahead of the earlier one, which gives c, b, a.
    renderer.request(b, true);
    renderer.request(c, true);
    ASSERT_TRUE(spinUntil([&] { return stored.size() == 3; }));
    EXPECT_EQ(stored, (QList<QString>{c.html, b.html, a.html}));
    EXPECT_TRUE(renderer.outputs().output(a));
    // This lookup names markup, size, theme and accent but no scale, so a picture at any scale
    // will do.
    EXPECT_TRUE(renderer.anyOutput(a.html, 960, 540, DeckTheme::light, DeckAccent::indigo));
}

} // namespace WebSlideRendererTests

namespace WebSlideRendererTests {

// The element scripts run on the real page: each answers the changed fragment and the
// element's new path, or null for a path that names no element.
TEST(WebSlideRendererTests, ElementScriptsChangeTheLoadedSlide)
{
    namespace Doc = SlideWebDocument;
    // One case: the script is run on `fragment`, and `html` and `path` are what it should answer.
    // `path` is not compared in the rows that expect null.
    struct Row {
        const char* what;
        const char* fragment;
        QString script;
        std::optional<QString> html; // nothing: the script answers null
        QList<int> path;
    };
    // Moved to the end, the first paragraph lands at index 1, ahead of the style element, which
    // stays last. A width of 240.4 is rounded to 240px, and the added flex value keeps the column
    // from stretching or shrinking it. Placing keeps the 300px already set and adds position,
    // margin and offsets. A deleted element has no new path, so that list is empty. The slide
    // itself, with an empty path, and index 5 in a slide with one child cannot be deleted.
    const QList<Row> rows{
        {"to the end, before a style", "<p>a</p><p>b</p><style>i{}</style>", Doc::moveElementScript({0}, std::nullopt),
         QStringLiteral("<p>b</p><p>a</p><style>i{}</style>"), {1}},
        {"before a sibling", "<p>a</p><p>b</p>", Doc::moveElementScript({1}, Doc::ElementPath{0}),
         QStringLiteral("<p>b</p><p>a</p>"), {0}},
        {"a width held in a flex column", "<section><p>a</p></section>", Doc::resizeElementScript({0, 0}, 240.4),
         QStringLiteral("<section><p style=\"width: 240px; flex: 0 0 auto;\">a</p></section>"), {0, 0}},
        {"placed keeping its width", "<div style=\"width:300px\">x</div>",
         Doc::placeElementScript({0}, Point{120, 48}, std::nullopt),
         QStringLiteral("<div style=\"width: 300px; position: absolute; margin: 0px; left: 120px; top: 48px;\">x</div>"),
         {0}},
        {"deleted", "<p>a</p><p>b</p>", Doc::deleteElementScript({0}), QStringLiteral("<p>b</p>"), {}},
        {"the root", "<p>a</p>", Doc::deleteElementScript({}), std::nullopt, {}},
        {"past the last child", "<p>a</p>", Doc::deleteElementScript({5}), std::nullopt, {}},
    };
    WebSlideRenderer renderer;
    for (const Row& row : rows) {
        bool answered = false;
        std::optional<QString> text;
        renderer.changedHTML(keyOf(QString::fromUtf8(row.fragment)), row.script, [&](std::optional<QString> result) {
            answered = true;
            text = std::move(result);
        });
        ASSERT_TRUE(spinUntil([&] { return answered; })) << row.what;
        // A null from the script reaches the callback as an empty optional. The wait above has
        // already shown that the callback ran, so this is an answer and not a time-out.
        if (!row.html) {
            EXPECT_FALSE(text) << row.what;
            continue;
        }
        ASSERT_TRUE(text) << row.what;
        // The answer is JSON text with two members, `html` and `path`.
        const QJsonObject object = QJsonDocument::fromJson(text->toUtf8()).object();
        // Compared character by character. The engine writes a changed style attribute anew, which
        // is why "width:300px" in the fragment is expected back as "width: 300px;".
        EXPECT_EQ(object.value(u"html").toString(), *row.html) << row.what;
        QList<int> path;
        for (const QJsonValue& index : object.value(u"path").toArray())
            path.append(index.toInt());
        EXPECT_EQ(path, row.path) << row.what;
    }
}


namespace {

// Runs a command-line tool and returns its standard output. A tool that is not installed, takes
// more than 20 seconds, crashes or exits with an error gives a marker such as "<pdfinfo failed>"
// instead, which then fails the caller's text check and shows up in its message.
QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// The slide's PDF is one page of its design size in points, its text kept as text, and its
// ink lies where the renderer measured the title.
TEST(WebSlideRendererTests, PDFIsOnePageOfTheSlideWithItsTextWhereItWasMeasured)
{
    WebSlideRenderer renderer;
    const SlideRenderKey key = keyOf(QStringLiteral("<h1>四半期の売上</h1><p>前年より伸びた</p>"));
    const auto measured = renderNow(renderer, key);
    ASSERT_TRUE(measured.output);
    ASSERT_FALSE(measured.output->texts.isEmpty());
    // The heading is the first text block. Its box is in slide pixels, and since the PDF page
    // measures 960 x 540 points the same numbers hold there.
    const Rect title = measured.output->texts.first().rect;
    EXPECT_EQ(measured.output->texts.first().text, QStringLiteral("四半期の売上"));

    // Two layers of optional: the outer one is filled when the callback has run, the inner one
    // when it brought bytes. A failed job would fill the outer one with an empty inner one.
    auto pdf = std::make_shared<std::optional<std::optional<QByteArray>>>();
    renderer.pdf(key, [pdf](std::optional<QByteArray> bytes) { *pdf = std::move(bytes); });
    ASSERT_TRUE(spinUntil([&] { return pdf->has_value(); }));
    ASSERT_TRUE(pdf->value().has_value());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("slide.pdf"));
    {
        // The enclosing block closes the file, and so writes out its buffer, before another
        // process reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*pdf->value());
    }
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           1"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Page size:       960 x 540 pts"))) << info.toStdString();
    // Text taken from a PDF can come back with compatibility characters that look like the
    // ordinary ones but have other codes. Normalizing maps them to the ordinary ones, so that the
    // comparison is about the text.
    const QString text = runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(text.contains(QStringLiteral("四半期の売上"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("前年より伸びた"))) << text.toStdString();

    // At 72 dpi a point is a pixel: the title's box holds dark ink, the band under the text none.
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                         path, folder.filePath(QStringLiteral("page"))});
    // With -singlefile the tool adds no page number to the given name, hence "page.png". If the
    // tool failed, the image is null and the size check below reports it.
    const QImage page(folder.filePath(QStringLiteral("page.png")));
    ASSERT_EQ(page.size(), QSize(960, 540));
    // Counts the pixels darker than middle grey inside an area, cut off at the right and bottom
    // edges of the page.
    const auto inked = [&](const Rect& area) {
        int dark = 0;
        for (int y = int(area.minY()); y < int(area.maxY()) && y < page.height(); ++y)
            for (int x = int(area.minX()); x < int(area.maxX()) && x < page.width(); ++x)
                dark += page.pixelColor(x, y).lightness() < 128 ? 1 : 0;
        return dark;
    };
    // More than one pixel in 50 must be dark: a title box of 300 x 50 has 15000 pixels and needs
    // over 300 of them. A title drawn elsewhere would leave the box nearly empty.
    EXPECT_GT(inked(title), int(title.width() * title.height() / 50)) << title.minX() << "," << title.minY();
    EXPECT_EQ(inked(Rect(0, 500, 960, 40)), 0);
}

// Takes the page out of a PDF made by the renderer and puts it twice into a new file, at two sizes
// and with two ways of fitting. Both copies must keep their text readable.
TEST(WebSlideRendererTests, TheEnginesPDFPageJoinsADeckWithItsTextKept)
{
    WebSlideRenderer renderer;
    auto pdf = std::make_shared<std::optional<std::optional<QByteArray>>>();
    renderer.pdf(keyOf(QStringLiteral("<h1>四半期の売上</h1>")), [pdf](std::optional<QByteArray> bytes) { *pdf = std::move(bytes); });
    ASSERT_TRUE(spinUntil([&] { return pdf->has_value(); }));
    ASSERT_TRUE(pdf->value().has_value());
    const std::optional<PDFPages::Page> page = PDFPages::take(*pdf->value(), 1);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->size(), QSizeF(960, 540));
    // 1920 x 1080 has the proportions of the source page, twice as large, while 1024 x 768 has
    // not. The joined file therefore has pages of different sizes.
    const std::optional<QByteArray> joined =
        PDFPages::join({PDFPages::Placed{*page, QSizeF(1920, 1080), PDFPages::Fit::stretch},
                        PDFPages::Placed{*page, QSizeF(1024, 768), PDFPages::Fit::centre}});
    ASSERT_TRUE(joined);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("deck.pdf"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*joined);
    }
    // Given a range of pages, pdfinfo prints the size of each page on its own line, which the two
    // checks match with its column spacing.
    const QString info = runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                             QStringLiteral("2"), path});
    EXPECT_TRUE(info.contains(QStringLiteral("Page    1 size:  1920 x 1080 pts"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Page    2 size:  1024 x 768 pts"))) << info.toStdString();
    for (const char* number : {"1", "2"}) {
        const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::fromLatin1(number), QStringLiteral("-l"),
                                                                   QString::fromLatin1(number), path, QStringLiteral("-")})
                                 .normalized(QString::NormalizationForm_KC);
        // An exact match, so the page must hold nothing but the title. Trimming removes the line
        // ends and the form feed that pdftotext puts after a page.
        EXPECT_EQ(text.trimmed(), QStringLiteral("四半期の売上")) << number;
    }
}

// The engine ends the whole process when a page goes while its PDF is being made: a job that
// fails then, and a renderer that goes then, leave the page until its PDF has come.
TEST(WebSlideRendererTests, APageThatIsPrintingOutlivesItsFailedJobAndItsRenderer)
{
    // Enough to print for a while.
    QString busy;
    // 3000 numbered spans, each with a blurred shadow, so that there is a stretch of time in which
    // the print can be caught under way.
    for (int i = 0; i < 3000; ++i)
        busy += QStringLiteral("<span style=\"text-shadow:0 0 4px red\">s %1 </span>").arg(i);
    WebSlideRenderer renderer;
    ASSERT_TRUE(renderNow(renderer, keyOf(QStringLiteral("<p>warm</p>"))).output);
    auto failed = std::make_shared<Result>();
    renderer.render(keyOf(busy), [failed](std::optional<SlideWebOutput> output) {
        failed->answered = true;
        failed->output = std::move(output);
    });
    // A render job prints as part of its work, which is what `printing` reports. The wait also
    // ends on an early answer, and the next check tells the two apart.
    ASSERT_TRUE(spinUntil([&] { return renderer.printing() || failed->answered; }));
    ASSERT_FALSE(failed->answered) << "the job ended before its print";
    // The next memory check fails the job in the middle of the print.
    renderer.setMemoryLimit(1);
    // The job has to answer while its page is still held for the print; the answer does not wait
    // for the PDF.
    EXPECT_TRUE(spinUntil([&] { return failed->answered; }, 15000));
    EXPECT_FALSE(failed->output) << "the print ended before the memory check";
    // Back to 1 GiB, or later jobs would fail the same check. The cast makes the shift a 64-bit
    // one.
    renderer.setMemoryLimit(qint64(1) << 30);
    // The page is kept just for the print, so this must turn false once the PDF has come; after
    // that the renderer draws again.
    EXPECT_TRUE(spinUntil([&] { return !renderer.printing(); }, 30000));
    EXPECT_TRUE(renderNow(renderer, keyOf(QStringLiteral("<p>after</p>"))).output);

    // Gone in the middle of another print: the test binary lives on to its end.
    auto gone = std::make_unique<WebSlideRenderer>();
    gone->render(keyOf(busy + QStringLiteral("<p>again</p>")), [](std::optional<SlideWebOutput>) {});
    ASSERT_TRUE(spinUntil([&] { return gone->printing(); }));
    // Destroys the renderer with its page still printing. Nothing is asserted afterwards: if the
    // engine ended the process during the wait below, the whole test run would end with it.
    gone.reset();
    spinUntil([] { return false; }, 500);
}

} // namespace WebSlideRendererTests

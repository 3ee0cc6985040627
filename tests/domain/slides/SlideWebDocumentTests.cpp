// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/slides/SlideWebDocument.h"

#include "support/BuildPaths.h"
#include "support/Goldens.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace slide_web_document_tests {

using namespace wexly;
namespace Doc = SlideWebDocument;

namespace {

// Checks the web page text that SlideWebDocument builds for a slide: the document and its
// stylesheet against stored files, the design size, the cleaning of HTML, and the scripts that
// edit elements. Cleaning is tested twice, by exact output for short inputs and by giving the
// cleaned text to an HTML5 parser in a Python process. The golden helper has two modes: when
// updating it writes the file and returns without comparing, otherwise it reads the file and
// compares.
void expectGolden(const QString& text, const char* name)
{
    const QString path = build::testData("/fixtures/slide-web/") + QString::fromLatin1(name);
    if (test::updatingGoldens()) {
        ASSERT_TRUE(test::writeGolden(path, text.toUtf8()));
        return;
    }
    QFile file(path);
    // A failed ASSERT leaves only this helper, so after a missing golden the calling test still
    // goes on to its next check.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    EXPECT_EQ(text, QString::fromUtf8(file.readAll())) << name;
}

TEST(SlideWebDocumentText, TheEmptyFragmentsDocumentAndTheStylesheetsMatchTheirGoldens)
{
    const Size size = Doc::designSize(Size{1920, 1080});
    expectGolden(Doc::html(QString(), size, DeckStyle{DeckTheme::light, DeckAccent::indigo}),
                 "web-document-empty-light-indigo.html");
    expectGolden(Doc::baseCSS(size, DeckStyle{DeckTheme::dark, DeckAccent::teal}), "web-css-dark-teal.css");
    // The frame around the fragment.
    const QString doc = Doc::html(QStringLiteral("<p>本文</p>"), size, DeckStyle{});
    EXPECT_TRUE(doc.startsWith(QStringLiteral("<!doctype html><html lang=\"ja\"><head><meta charset=\"utf-8\">\n<style>:root {")));
    EXPECT_TRUE(doc.endsWith(QStringLiteral("</style>\n</head><body><div id=\"wexly-slide\"><p>本文</p></div></body></html>")));
}

TEST(SlideWebDocumentText, TheDesignIs960WideWithTheSlidesAspect)
{
    struct Row {
        Size slide, design;
    };
    // The height is 960 × height / width: 600 × 800 gives 960 × 800 / 600 = 1280, and 1000 ×
    // 1000.5 gives 960.48, which loses its fraction. A zero, negative or NaN width yields no
    // usable aspect, so those rows fall back to 960 × 540.
    const Row rows[] = {
        {{1920, 1080}, {960, 540}},
        {{600, 800}, {960, 1280}},
        {{0, 500}, {960, 540}},
        {{-10, 500}, {960, 540}},
        {{1000, 1000.5}, {960, 960}},
        {{std::numeric_limits<double>::quiet_NaN(), 500}, {960, 540}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Doc::designSize(row.slide), row.design) << row.slide.width << "×" << row.slide.height;
}

TEST(SlideWebDocumentSanitize, ScriptsHandlersEmbeddingsAndScriptURLsGoTheRestStays)
{
    struct Row {
        const char* in;
        const char* out;
    };
    // A script goes together with its content, even when it is never closed, while an iframe loses
    // only its tags and "inner" stays. Handlers go whether quoted or bare, in either case, and
    // after a slash as well as after a space. "javascript:" is cut wherever it stands, also in
    // plain text, which is why two spaces are left before "text".
    const Row rows[] = {
        {"<p>a</p><script>alert(1)</script><p>b</p>", "<p>a</p><p>b</p>"},
        {"<SCRIPT type=x>x</ScRiPt ><p>b</p>", "<p>b</p>"},
        {"<script src=x.js>", ""},
        {"<p onclick='go()'>x</p>", "<p>x</p>"},
        {"<img src=a.png onerror=\"go()\">", "<img src=a.png>"},
        {"<p ONmouseover=go() class=a>x</p>", "<p class=a>x</p>"},
        {"<svg/onload=go()><p/onclick='go()' class=a>x</p>", "<svg><p class=a>x</p>"},
        {"<iframe src=x>inner</iframe>", "inner"},
        {"<object data=x><embed src=y></object>", ""},
        {"<link rel=stylesheet href=x><meta http-equiv=refresh content=0><base href=x>", ""},
        {"<a href=\"JaVaScRiPt:go()\">x</a> javascript: text", "<a href=\"go()\">x</a>  text"},
        {"<style>h1{color:red}</style><p style=\"color:red\">x</p><img src=a.png>",
         "<style>h1{color:red}</style><p style=\"color:red\">x</p><img src=a.png>"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Doc::sanitize(QString::fromUtf8(row.in)), QString::fromUtf8(row.out)) << row.in;
}

// A browser's parser reads what sanitize leaves: an HTML5 parser (html5lib) finds no element
// that runs, embeds or redirects, and no event handler attribute, however the input hid them.
TEST(SlideWebDocumentSanitize, AnHTML5ParserFindsNoScriptEmbeddingOrHandlerInWhatIsLeft)
{
    // These inputs hide tags and handlers behind slashes, tabs, line breaks, stray quotes and
    // split tag names, or inside elements such as noscript and textarea, whose content a parser
    // treats in its own way. Only the parsed result is judged, so harmless text may remain.
    const char* hostile[] = {
        "<p>a</p><script>alert(1)</script>",
        "<svg><script>alert(1)</script></svg>",
        "<svg/onload=alert(1)>",
        "<svg><a xlink:href=x><animate onbegin=alert(1) attributeName=x></a></svg>",
        "<img src=x onerror=alert(1)>",
        "<img/src=x/onerror=alert(1)>",
        "<p\tonclick=go()>x</p>",
        "<p\nonclick=go()>x</p>",
        "<p/onclick=go()>x</p>",
        "<div \"onclick=go()\">x</div>",
        "<iframe srcdoc=\"<script>go()</script>\"></iframe>",
        "<object data=x></object><embed src=y>",
        "<link rel=stylesheet href=x><meta http-equiv=refresh content=0><base href=x>",
        "<scr<script>ipt>alert(1)</script>",
        "<script<p>x</p>",
        "<math><mtext><script>go()</script></mtext></math>",
        "<noscript><p title=\"</noscript><img src=x onerror=go()>\"></noscript>",
        "<template><script>go()</script></template>",
        "<style><script>go()</script></style>",
        "<textarea><script>go()</script></textarea>",
        "<body onload=go()><p>x</p>",
        "<form action=x><input onfocus=go() autofocus></form>",
        "<video><source onerror=go()></video>",
        "<a href=\"&#106;avascript:go()\">x</a>",
        "<!--><script>go()</script>-->",
        "<![CDATA[<script>go()</script>]]>",
        "<p>a</p><SCRIPT SRC=//x></SCRIPT>",
        "<img src=x onerror\n=go()>",
        "<iframe/src=x>",
        "<meta/http-equiv=refresh>",
    };
    QJsonArray cleaned;
    for (const char* in : hostile)
        cleaned.append(Doc::sanitize(QString::fromUtf8(in)));
    // Reads a JSON array of texts and prints an array of the same length, holding the forbidden
    // names found in each text. Comments have a tag that is no string in this tree and are
    // skipped. Splitting at "}" drops a namespace prefix, so a script inside svg still counts as
    // "script". The Python lines start at column zero because the raw string keeps their
    // indentation.
    const QString check = QStringLiteral(R"py(
import json, sys, html5lib
bad = {"script", "iframe", "object", "embed", "link", "meta", "base"}
out = []
for text in json.load(sys.stdin):
    found = []
    for element in html5lib.parseFragment(text, treebuilder="etree", namespaceHTMLElements=False).iter():
        if not isinstance(element.tag, str):
            continue
        name = element.tag.split("}")[-1].lower()
        if name in bad:
            found.append(name)
        found += ["@" + key.split("}")[-1] for key in element.attrib if key.split("}")[-1].lower().startswith("on")]
    out.append(found)
print(json.dumps(out))
)py");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), check});
    ASSERT_TRUE(python.waitForStarted(10000)) << "python3 with html5lib is missing (scripts/setup)";
    python.write(QJsonDocument(cleaned).toJson(QJsonDocument::Compact));
    // json.load() reads standard input to its end, so without closing the channel the script would
    // wait until the time limit below.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(30000));
    // waitForStarted() only shows that the interpreter ran; a failed import of html5lib appears
    // here, as a nonzero exit code with its message on standard error.
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonArray findings = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    // Equal sizes let one index serve all three lists. Output that is not JSON would parse to an
    // empty array, and the loop below would then pass without checking anything.
    ASSERT_EQ(findings.size(), cleaned.size());
    for (qsizetype i = 0; i < findings.size(); ++i)
        EXPECT_TRUE(findings.at(i).toArray().isEmpty())
            << hostile[i] << " → " << cleaned.at(i).toString().toStdString() << " holds "
            << QJsonDocument(findings.at(i).toArray()).toJson(QJsonDocument::Compact).toStdString();
}

TEST(SlideWebDocumentScripts, ValuesGoInAsJSONLiteralsWithRoundTripNumbers)
{
    struct Row {
        double value;
        const char* text;
    };
    // A whole number keeps its ".0", and infinity, which JSON cannot express, is written as 0.0 so
    // that the script stays valid.
    const Row rows[] = {{120, "120.0"}, {0.1, "0.1"}, {-3.25, "-3.25"}, {1e21, "1e+21"},
                        {std::numeric_limits<double>::infinity(), "0.0"}};
    for (const Row& row : rows)
        EXPECT_EQ(Doc::number(row.value), QString::fromLatin1(row.text));
    EXPECT_EQ(Doc::json({0, 2, 1}), QStringLiteral("[0,2,1]"));
    EXPECT_EQ(Doc::json({}), QStringLiteral("[]"));

    // Without a given width the script measures the element when it runs; with one, as in the 300
    // case below, the number is written in as a constant.
    const QString place = Doc::placeElementScript({1, 0}, Point{120, 48.5}, std::nullopt);
    EXPECT_TRUE(place.contains(QStringLiteral("find([1,0])")));
    EXPECT_TRUE(place.contains(QStringLiteral("Math.round(120.0 - r.left")));
    EXPECT_TRUE(place.contains(QStringLiteral("Math.round(48.5 - r.top")));
    EXPECT_TRUE(place.contains(QStringLiteral("const w = el.getBoundingClientRect().width;")));
    EXPECT_TRUE(Doc::placeElementScript({0}, Point{0, 0}, 300).contains(QStringLiteral("const w = 300.0;")));
    // The width is rounded to whole pixels: 240.4 becomes 240px.
    EXPECT_TRUE(Doc::resizeElementScript({0}, 240.4).contains(QStringLiteral("el.style.width = '240px';")));
    EXPECT_TRUE(Doc::moveElementScript({2}, std::nullopt).contains(QStringLiteral("const ref = null;")));
    EXPECT_TRUE(Doc::moveElementScript({2}, Doc::ElementPath{0, 1}).contains(QStringLiteral("const ref = find([0,1]);")));
    EXPECT_TRUE(Doc::beginEditingScript(Point{10, 20.25}).contains(QStringLiteral("caretRangeFromPoint(10.0, 20.25)")));
}

} // namespace

} // namespace slide_web_document_tests

// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary text through the slide HTML parser and the native slide layout: the tree stays
// shallow, the warnings are the two known ones, and every length of the layout is finite.
#include "FuzzSupport.h"
#include "domain/content/TextMeasurer.h"
#include "domain/core/Overloaded.h"
#include "domain/slides/SlideHTML.h"
#include "domain/slides/SlideLayout.h"

#include <QtCore/QByteArray>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace slide_html_fuzz {

using namespace wexly;

namespace {

void require(bool condition)
{
    // The process aborts here directly, so a failed check still stops it in builds where NDEBUG
    // turns assert off.
    if (!condition)
        abort();
}

bool finite(const Rect& r) { return r.isFinite(); }
bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Depth counts edges, not nodes: a lone root gives 0, and a root with a child and a grandchild
// gives 2. The walk keeps its own stack on the heap, so a very deep tree makes the check fail
// instead of overflowing the call stack here.
int depthOf(const SlideHTMLNode& root)
{
    int deepest = 0;
    std::vector<std::pair<const SlideHTMLNode*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        // The pair is copied out before pop_back, because a reference into the vector would dangle
        // after the pop and the pushes below.
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (const SlideHTMLNode& child : node->children)
            pending.push_back({&child, depth + 1});
    }
    return deepest;
}

void checkLayout(const QString& html, const SlideHTML::Parsed& parsed, double width, double height)
{
    // The layout gets the text, not the parsed tree, so the comparison of warnings below ties its
    // own reading of the text to the caller's parse.
    const SlideLayoutResult result = SlideLayout::layout(html, width, height);
    require(result.warnings == parsed.warnings);
    require(std::isfinite(result.overflow) && result.overflow >= 0);
    qsizetype named = 0;
    for (const SlideBox& box : result.boxes) {
        // There is no catch-all handler, so a new kind of box does not compile until someone
        // decides here which of its numbers must be finite.
        std::visit(Overloaded{
                       [](const SlideBoxes::Text& t) {
                           require(finite(t.box.rect) && std::isfinite(t.box.lineSpacing));
                           for (const SlideRun& run : t.box.runs)
                               require(std::isfinite(run.size) && run.size > 0 &&
                                       !run.text.contains(QChar(0xE000)));
                       },
                       [](const SlideBoxes::Fill& f) { require(finite(f.rect) && std::isfinite(f.radius)); },
                       [](const SlideBoxes::Stroke& s) { require(finite(s.rect) && std::isfinite(s.width)); },
                       [](const SlideBoxes::Line& l) { require(finite(l.from) && finite(l.to)); },
                       [](const SlideBoxes::Arrow& a) { require(finite(a.from) && finite(a.to)); },
                       [&](const SlideBoxes::Slot& s) {
                           require(finite(s.rect));
                           // Slots without a ref are left out of the count, which is the upper
                           // limit for slotRects below: with three named slots, two rectangles
                           // pass and four abort.
                           named += !s.ref.isEmpty();
                       },
                   },
                   box);
    }
    for (const Rect& r : result.slotRects)
        require(finite(r));
    require(result.slotRects.size() <= named);
}

} // namespace

int initialize(int* argc, char*** argv)
{
    // Exact metrics for most of the work; the platform's text layout on short inputs.
    wexly::fuzz::startOffscreenWithFixedMetrics(argc, argv);
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    // Invalid UTF-8 becomes U+FFFD instead of failing, so each input reaches the parser, the empty
    // one included.
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const SlideHTML::Parsed parsed = SlideHTML::parse(html);
    require(parsed.root.tag == u"section");
    // The root has depth 0 in depthOf, and the tree may go one level past maxDepth.
    require(depthOf(parsed.root) <= SlideHTML::maxDepth + 1);
    require(parsed.warnings.size() <= 2);
    for (const QString& warning : parsed.warnings)
        require(warning.startsWith(QStringLiteral("知らない要素は中身だけ読みました：")) ||
                warning.startsWith(QStringLiteral("知らない class は無視しました：")));
    // Parsing the same text twice must give equal results, which would fail if a parse depended on
    // state left behind by an earlier one.
    require(SlideHTML::parse(html) == parsed);

    checkLayout(html, parsed, 960, 540);
    checkLayout(html, parsed, 842, 595);
    // The limit is in bytes: 511 bytes hold at most 170 characters of three bytes each. The
    // measurer lives until the end of this block, after the layout that uses it.
    if (size < 512) {
        const ScopedTextMeasurer platform(std::make_shared<QtTextMeasurer>());
        checkLayout(html, parsed, 960, 720);
    }
    return 0;
}

} // namespace slide_html_fuzz

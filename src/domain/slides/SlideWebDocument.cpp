// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/slides/SlideWebDocument.h"

#include "domain/slides/SlidePalette.h"

#include <QtCore/QRegularExpression>

#include <charconv>
#include <cmath>

namespace wexly::SlideWebDocument {

namespace {

// Builds the slide page and the JavaScript run in it, all as strings; nothing is executed here.
// html() puts the sanitized fragment in the wexly-slide div behind the stylesheet of baseCSS(),
// and the scripts look that div up by its id, so the id must match in both. The element scripts
// share the frame of elementScript(), which resolves a path of child indices, runs a body and
// returns the new fragment. The editing scripts form a session: beginEditingScript() stores the
// starting HTML on window, and the reading and ending scripts compare against it.
QString px(double value) { return QString::number(qint64(value)) + QStringLiteral("px"); }

// Finds the element, runs the body and reports the changed fragment.
QString elementScript(const ElementPath& path, const QString& body)
{
    // The body runs with root, el, find and pathOf in scope. Indices count child elements, not
    // text nodes: [0,2] is the third child of the root's first child. An index out of range yields
    // null, and so does an empty path, since it names the root itself. The answer's path is worked
    // out after the body, so it follows a moved element.
    return QStringLiteral(R"JS((() => {
  const root = document.getElementById('wexly-slide');
  if (!root) return null;
  const find = (path) => {
    let e = root;
    for (const i of path) {
      if (!e || !Number.isInteger(i) || i < 0 || i >= e.children.length) return null;
      e = e.children[i];
    }
    return e;
  };
  const pathOf = (e) => {
    const out = [];
    while (e && e !== root) {
      const p = e.parentElement;
      if (!p) return [];
      out.unshift(Array.prototype.indexOf.call(p.children, e));
      e = p;
    }
    return e === root ? out : [];
  };
  const el = find()JS") +
           json(path) + QStringLiteral(R"JS();
  if (!el || el === root) return null;
)JS") + body +
           QStringLiteral(R"JS(
  return JSON.stringify({html: root.innerHTML, path: root.contains(el) ? pathOf(el) : []});
})())JS");
}

// Cleans a copy of the root of what editing and the bar charts' display added.
const QString& cleanFunction()
{
    // The live page keeps its bars and caret. A row of ol.hbars that holds a wexly-bar child is
    // reduced to the text of its span: a span of 40 beside a bar becomes plain 40, and a row
    // without a span becomes empty. Then --v is dropped from the rows of both chart kinds, and a
    // style attribute left empty by that goes too, so it does not stay in the returned fragment.
    static const QString text = QStringLiteral(R"JS(  const wexlyClean = (r) => {
    const c = r.cloneNode(true);
    c.removeAttribute('contenteditable');
    for (const li of c.querySelectorAll('ol.hbars > li')) {
      const kids = Array.from(li.children);
      if (!kids.some((k) => k.classList.contains('wexly-bar'))) continue;
      const span = kids.find((k) => k.tagName.toLowerCase() === 'span');
      li.textContent = span ? span.textContent : '';
    }
    for (const li of c.querySelectorAll('ol.bars > li, ol.hbars > li')) {
      li.style.removeProperty('--v');
      if (!li.getAttribute('style')) li.removeAttribute('style');
    }
    return c.innerHTML;
  };
)JS");
    return text;
}

} // namespace

Size designSize(Size slide)
{
    // Written as a negation so that a NaN width also takes the fallback. Otherwise 1024 by 768
    // gives 960 by 720.
    if (!(slide.width > 0) || !std::isfinite(slide.width) || !std::isfinite(slide.height))
        return Size{960, 540};
    // std::round rounds halves away from zero.
    return Size{960, std::round(960 * slide.height / slide.width)};
}

QString html(const QString& content, Size size, DeckStyle style)
{
    // Just the content goes through sanitize(); the stylesheet is inserted as built. The content
    // sits directly in the div, so its first element has the path [0].
    return QStringLiteral("<!doctype html><html lang=\"ja\"><head><meta charset=\"utf-8\">\n<style>") +
           baseCSS(size, style) + QStringLiteral("</style>\n</head><body><div id=\"wexly-slide\">") + sanitize(content) +
           QStringLiteral("</div></body></html>");
}

QString baseCSS(Size size, DeckStyle style)
{
    const SlidePalette palette(style);
    const bool dark = palette.dark();
    const auto c = [&palette](SlideColor token) { return palette.css(token); };
    const QString w = px(size.width), h = px(size.height);
    QString out;
    // Colours are written once, as variables on :root, and the fixed rules further down refer to
    // them by name. The deck style reaches the page through this block alone.
    out += QStringLiteral(":root {\n");
    out += QStringLiteral("  --paper: ") + palette.paperCSS() + QStringLiteral("; --ink: ") + c(SlideColor::ink) +
           QStringLiteral("; --ink2: ") + c(SlideColor::ink2) + QStringLiteral("; --ink3: ") + c(SlideColor::ink3) +
           QStringLiteral(";\n");
    out += QStringLiteral("  --accent: ") + c(SlideColor::accent) + QStringLiteral("; --accent-soft: ") +
           c(SlideColor::accentSoft) + QStringLiteral("; --accent-mid: ") + c(SlideColor::accentMid) +
           QStringLiteral(";\n");
    out += QStringLiteral("  --rule: ") + c(SlideColor::rule) + QStringLiteral("; --card: ") + c(SlideColor::card) +
           QStringLiteral("; --card-line: ") + c(SlideColor::cardLine) + QStringLiteral(";\n");
    out += QStringLiteral("  --on-accent: ") + (dark ? QStringLiteral("rgb(20,21,23)") : QStringLiteral("rgb(255,255,255)")) +
           QStringLiteral(";\n");
    out += QStringLiteral("  --font: \"Hiragino Sans\", \"Hiragino Kaku Gothic ProN\", system-ui, sans-serif;\n");
    out += QStringLiteral("  --font-serif: \"Hiragino Mincho ProN\", \"YuMincho\", serif;\n");
    out += QStringLiteral("  --font-mono: ui-monospace, \"SF Mono\", Menlo, monospace;\n");
    out += QStringLiteral("  --slide-width: ") + w + QStringLiteral("; --slide-height: ") + h + QStringLiteral(";\n");
    out += QStringLiteral("  color-scheme: ") + (dark ? QStringLiteral("dark") : QStringLiteral("light")) +
           QStringLiteral(";\n}\n");
    out += QStringLiteral("* { box-sizing: border-box; }\n");
    out += QStringLiteral("html, body { margin: 0; padding: 0; width: ") + w + QStringLiteral("; height: ") + h +
           QStringLiteral("; overflow: hidden; }\n");
    // Both chart kinds read --v as a percentage, 0 when unset: --v at 40 makes a column in ol.bars
    // 40% of its item's height. In ol.hbars a wexly-bar element shows it as a gradient; the second
    // stop at 0 is moved up to the first stop's position, which gives a hard edge. cleanFunction()
    // relies on the same class and property names. Sections are flex columns, which lets
    // margin-top: auto push .source and .bottom down and .fill take free height.
    out += QStringLiteral(R"CSS(body { background: var(--paper); color: var(--ink); font-family: var(--font); font-size: 25px; line-height: 1.5; -webkit-font-smoothing: antialiased; text-rendering: optimizeLegibility; font-feature-settings: "palt" 0; }
#wexly-slide { position: relative; width: 100%; height: 100%; overflow: hidden; }
h1, h2, h3, p, ul, ol, figure, blockquote, table { margin: 0; }
img, svg { max-width: 100%; }
#wexly-slide > section { height: 100%; padding: 52px 60px 44px; display: flex; flex-direction: column; gap: 24px; }
section.center { justify-content: center; }
h1 { font-size: 40px; line-height: 1.3; font-weight: 700; }
h1.display { font-size: 58px; line-height: 1.22; }
h2 { font-size: 26px; line-height: 1.35; font-weight: 700; }
h3 { font-size: 21px; line-height: 1.35; font-weight: 700; color: var(--ink2); }
.lead { font-size: 28px; color: var(--ink2); }
.big { font-size: 46px; font-weight: 700; line-height: 1.35; }
.kicker { font-size: 17px; font-weight: 700; color: var(--ink2); letter-spacing: 0.04em; }
.chapter { font-size: 22px; font-weight: 700; color: var(--accent); }
.muted { color: var(--ink2); }
.small { font-size: 18px; }
.source { font-size: 14px; color: var(--ink3); margin-top: auto; }
.bottom { margin-top: auto; }
.fill { flex: 1; }
strong, b { font-weight: 700; color: var(--accent); }
ul, ol { padding-left: 1.25em; display: flex; flex-direction: column; gap: 14px; }
ul li::marker { color: var(--accent); }
ol li::marker { color: var(--accent); font-weight: 700; }
ul.check, ul.cross { list-style: none; padding-left: 0; }
ul.check li::before { content: "✓"; color: var(--accent); font-weight: 700; margin-right: 0.5em; }
ul.cross li::before { content: "✕"; color: var(--ink3); font-weight: 700; margin-right: 0.5em; }
.cols { display: grid; grid-auto-flow: column; grid-auto-columns: minmax(0, 1fr); gap: 32px; }
.grid { display: grid; grid-template-columns: repeat(2, minmax(0, 1fr)); gap: 24px 32px; }
.split { display: grid; grid-template-columns: minmax(0, 1.25fr) minmax(0, 1fr); gap: 32px; align-items: center; flex: 1; }
.split-rev { display: grid; grid-template-columns: minmax(0, 1fr) minmax(0, 1.25fr); gap: 32px; align-items: center; flex: 1; }
.panel { background: var(--accent-soft); border-radius: 6px; padding: 22px 24px; display: flex; flex-direction: column; gap: 14px; }
.panel h2 { color: var(--accent); }
.plain { padding: 22px 0; display: flex; flex-direction: column; gap: 14px; }
.stat { display: flex; flex-direction: column; gap: 6px; border-top: 2.4px solid var(--accent); padding-top: 16px; }
.stat b, .stat strong { font-size: 76px; line-height: 1; color: var(--ink); font-variant-numeric: tabular-nums; }
.stat.hi b, .stat.hi strong { color: var(--accent); }
.stat span { font-size: 20px; color: var(--ink2); }
.ask { border-left: 4px solid var(--accent); padding-left: 18px; font-weight: 700; }
blockquote { font-size: 40px; font-weight: 700; line-height: 1.45; }
table { border-collapse: collapse; width: 100%; font-size: 22px; font-variant-numeric: tabular-nums; }
th, td { text-align: left; padding: 10px 12px; border-bottom: 1px solid var(--rule); vertical-align: top; }
thead th { font-size: 17px; color: var(--ink2); border-bottom: 2px solid var(--ink); }
.num { text-align: right; }
tr.hi td { font-weight: 700; }
ol.flow { list-style: none; padding: 0; gap: 18px; }
ol.flow li { border: 1.5px solid var(--card-line); background: var(--card); border-radius: 6px; padding: 13px 18px; font-size: 21px; }
ol.flow li.hi { border-color: var(--accent); background: var(--accent-soft); color: var(--accent); font-weight: 700; }
ol.flow.row { flex-direction: row; gap: 36px; align-items: stretch; }
ol.flow.row li { flex: 1; text-align: center; display: flex; align-items: center; justify-content: center; position: relative; }
ol.flow.row li + li::before { content: "→"; position: absolute; left: -30px; color: var(--ink3); }
ol.bars { list-style: none; padding: 0; flex: 1; display: flex; flex-direction: row; align-items: flex-end; gap: 22px; border-bottom: 1.5px solid var(--ink); min-height: 200px; }
ol.bars li { flex: 1; display: flex; flex-direction: column; align-items: center; justify-content: flex-end; height: 100%; font-size: 19px; font-weight: 700; position: relative; }
ol.bars li::after { content: ""; display: block; width: 66%; height: calc(var(--v, 0) * 1%); background: var(--accent-mid); border-radius: 3px 3px 0 0; margin-top: 4px; }
ol.bars li.hi { color: var(--accent); }
ol.bars li.hi::after { background: var(--accent); }
ol.bars li[data-label]::before { content: attr(data-label); position: absolute; bottom: -30px; font-size: 17px; font-weight: 400; color: var(--ink2); }
ol.hbars { list-style: none; padding: 0; gap: 14px; }
ol.hbars li { display: grid; grid-template-columns: 30% 1fr 16%; gap: 12px; align-items: center; font-size: 20px; font-weight: 700; }
ol.hbars li::before { content: attr(data-label); font-weight: 400; }
ol.hbars li .wexly-bar { height: 32px; border-radius: 3px; background: linear-gradient(90deg, var(--accent-mid) calc(var(--v, 0) * 1%), var(--rule) 0); }
ol.hbars li.hi .wexly-bar { background: linear-gradient(90deg, var(--accent) calc(var(--v, 0) * 1%), var(--rule) 0); }
wexly-frame { display: block; flex: 1; min-height: 160px; }
)CSS");
    return out;
}

QString sanitize(const QString& fragment)
{
    using O = QRegularExpression;
    // Each step works on the result of the one before. Whole script elements go first, with their
    // content; if the lone-tag step ran earlier, it would take the opening tag and leave the code
    // behind as text. The quoted handler forms come before the unquoted one, which stops at a
    // space: on onclick="a b" it would leave b" in the tag. For embedding elements the tags go and
    // what stands between them stays.
    static const QList<QRegularExpression> steps{
        O(QStringLiteral("<script\\b[^>]*>[\\s\\S]*?</script\\s*>"), O::CaseInsensitiveOption),
        O(QStringLiteral("<script\\b[^>]*/?>"), O::CaseInsensitiveOption),
        // A parser also reads "/" between attributes as a separator: <svg/onload=…>.
        O(QStringLiteral("[\\s/]on[a-zA-Z]+\\s*=\\s*\"[^\"]*\""), O::CaseInsensitiveOption),
        O(QStringLiteral("[\\s/]on[a-zA-Z]+\\s*=\\s*'[^']*'"), O::CaseInsensitiveOption),
        O(QStringLiteral("[\\s/]on[a-zA-Z]+\\s*=\\s*[^\\s>]+"), O::CaseInsensitiveOption),
        O(QStringLiteral("<(iframe|object|embed|link|meta|base)\\b[^>]*>"), O::CaseInsensitiveOption),
        O(QStringLiteral("</(iframe|object|embed)\\s*>"), O::CaseInsensitiveOption),
    };
    QString text = fragment;
    for (const QRegularExpression& step : steps)
        text.remove(step);
    text.remove(QStringLiteral("javascript:"), Qt::CaseInsensitive);
    return text;
}

QString number(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0.0");
    char buffer[32];
    const std::to_chars_result done = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, done.ptr - buffer);
    // 5 becomes 5.0, while 1e+22 is left alone, since .0 after an exponent would not read as a
    // number.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

QString json(const ElementPath& path)
{
    QStringList parts;
    parts.reserve(path.size());
    for (const qint64 index : path)
        parts.append(QString::number(index));
    return u'[' + parts.join(u',') + u']';
}

QString moveElementScript(const ElementPath& path, const std::optional<ElementPath>& before)
{
    // Both paths are resolved before anything moves, so the reference names a place in the old
    // order. With children A, B, C in the first section, moving [0,0] before [0,2] gives B, A, C
    // and the new path [0,1]. A reference that is missing or has another parent sends the element
    // to the end of its own parent, though ahead of trailing style elements.
    return elementScript(path, QStringLiteral(R"JS(  const ref = )JS") +
                                   (before ? QStringLiteral("find(") + json(*before) + u')' : QStringLiteral("null")) +
                                   QStringLiteral(R"JS(;
  const p = el.parentElement;
  if (ref && ref.parentElement === p) {
    if (ref !== el) p.insertBefore(el, ref);
  } else {
    let last = null;
    for (const c of p.children) if (c.tagName.toLowerCase() !== 'style') last = c;
    if (last && last !== el) last.after(el);
  })JS"));
}

QString placeElementScript(const ElementPath& path, Point at, std::optional<double> width)
{
    // The width is read before the position changes, because an absolute element without a set
    // width shrinks towards its content. left and top count from inside the border of the
    // positioned ancestor, so its place and border width are subtracted: at.x = 300 with an
    // ancestor at 60 and a border of 4 gives 236px. The margin is cleared as it would shift the
    // element off that point.
    return elementScript(path, QStringLiteral("  const cb = el.offsetParent || document.body;\n"
                                              "  const r = cb.getBoundingClientRect();\n"
                                              "  const w = ") +
                                   (width ? number(*width) : QStringLiteral("el.getBoundingClientRect().width")) +
                                   QStringLiteral(";\n"
                                                  "  el.style.position = 'absolute';\n"
                                                  "  el.style.margin = '0';\n"
                                                  "  el.style.left = Math.round(") +
                                   number(at.x) +
                                   QStringLiteral(" - r.left - cb.clientLeft) + 'px';\n"
                                                  "  el.style.top = Math.round(") +
                                   number(at.y) +
                                   QStringLiteral(" - r.top - cb.clientTop) + 'px';\n"
                                                  "  el.style.width = Math.round(w) + 'px';"));
}

QString resizeElementScript(const ElementPath& path, double width)
{
    // Casting a NaN or infinite double to an integer is undefined, so such widths become 0 first.
    const double rounded = std::isfinite(width) ? std::round(width) : 0;
    // In a flex row an item's flex settings can override its width: under flex: 1, as .fill sets,
    // sizing starts from 0 and shares the free space. With 0 0 auto the new width holds.
    return elementScript(path, QStringLiteral("  el.style.width = '") + QString::number(qint64(rounded)) +
                                   QStringLiteral("px';\n"
                                                  "  const shown = el.parentElement ? getComputedStyle(el.parentElement).display : '';\n"
                                                  "  if (shown.includes('flex')) el.style.flex = '0 0 auto';"));
}

QString deleteElementScript(const ElementPath& path) { return elementScript(path, QStringLiteral("  el.remove();")); }

QString beginEditingScript(Point at)
{
    // The snapshot goes through the same cleaning as the later scripts and is taken before the
    // slide becomes editable, so an edit that changes nothing compares equal. Focus comes before
    // the selection, since focusing can place a caret of its own. When no text position is found
    // at the point, editing is still on and the answer is true.
    return QStringLiteral("(() => {\n  const root = document.getElementById('wexly-slide');\n  if (!root) return false;\n") +
           cleanFunction() +
           QStringLiteral("  window.__wexlyStart = wexlyClean(root);\n"
                          "  root.contentEditable = 'true';\n"
                          "  root.style.outline = 'none';\n"
                          "  root.focus();\n"
                          "  const range = document.caretRangeFromPoint(") +
           number(at.x) + QStringLiteral(", ") + number(at.y) +
           QStringLiteral(");\n"
                          "  if (range) {\n"
                          "    const selection = window.getSelection();\n"
                          "    selection.removeAllRanges();\n"
                          "    selection.addRange(range);\n"
                          "  }\n"
                          "  return true;\n"
                          "})()");
}

namespace {

// The slide's cleaned HTML, or null when it is what the edit started from; `first` runs
// before the cleaning.
QString cleanedHTMLScript(const QString& first)
{
    // Reading does not renew window.__wexlyStart, so each call compares with the start of the
    // edit, not with the previous reading. HTML put back exactly as it was yields null.
    // beginEditingScript() must have run in the same page: without its value nothing compares
    // equal and the HTML is returned even when untouched. Null also stands for a page without the
    // slide's div.
    return QStringLiteral("(() => {\n  const root = document.getElementById('wexly-slide');\n  if (!root) return null;\n") +
           cleanFunction() + first +
           QStringLiteral("  const html = wexlyClean(root);\n"
                          "  return html === window.__wexlyStart ? null : html;\n"
                          "})()");
}

} // namespace

const QString& endEditingScript()
{
    // Editing is switched off in the same script that takes the HTML, so no keystroke can fall
    // between the two. The text is built once and kept, which is what allows returning a
    // reference.
    static const QString text = cleanedHTMLScript(QStringLiteral("  root.removeAttribute('contenteditable');\n"));
    return text;
}

const QString& readingScript()
{
    static const QString text = cleanedHTMLScript(QString());
    return text;
}

} // namespace wexly::SlideWebDocument

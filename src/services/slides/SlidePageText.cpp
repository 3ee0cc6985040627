// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/slides/SlidePageText.h"

#include "domain/slides/SlideWebDocument.h"

namespace wexly::SlidePageText {

// Builds the page a slide fragment is shown in and holds the two scripts the renderer runs on that
// page once it has loaded. The measuring script has to run before the zoom script: its rectangles
// are compared with the design size, and a zoomed root would enlarge them. Both script functions
// return a reference to a static string that is built on the first call and shared by later ones.
QString document(const QString& fragment, int width, int height, DeckStyle style)
{
    return SlideWebDocument::html(fragment, Size{double(width), double(height)}, style);
}

// Without the slide root the script still answers, with zeros and no slots. Absolutely or fixed
// positioned and zero-sized elements are left out of bottom and right, so decoration placed
// outside the slide does not count as overflow. Each text node is credited to its nearest ancestor
// that is not inline, once per ancestor, so "a <b>b</b> c" in one paragraph gives one text. Blocks
// stop at 400 and skip boxes under 4 pixels either way. A path lists child indexes from the root
// down: [1, 0] is the first child of the root's second child.
const QString& measureScript()
{
    static const QString text = QStringLiteral(R"JS((() => {
  const root = document.getElementById('wexly-slide');
  if (!root) return JSON.stringify({bottom: 0, right: 0, slots: {}});
  const rect = (e) => { const r = e.getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; };
  let bottom = 0, right = 0;
  for (const e of root.querySelectorAll('*')) {
    const r = e.getBoundingClientRect();
    if (r.width === 0 || r.height === 0) continue;
    const position = getComputedStyle(e).position;
    if (position === 'absolute' || position === 'fixed') continue;
    bottom = Math.max(bottom, r.bottom);
    right = Math.max(right, r.right);
  }
  const slots = {};
  for (const e of root.querySelectorAll('wexly-frame[ref]')) slots[e.getAttribute('ref')] = rect(e);
  const pathOf = (e) => {
    const path = [];
    for (let n = e; n && n !== root; n = n.parentElement) {
      if (!n.parentElement) return null;
      path.unshift(Array.prototype.indexOf.call(n.parentElement.children, n));
    }
    return path;
  };
  const texts = [], seen = new Set();
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let t = walker.nextNode(); t; t = walker.nextNode()) {
    if (!t.textContent.trim()) continue;
    let e = t.parentElement;
    while (e && e !== root && getComputedStyle(e).display === 'inline') e = e.parentElement;
    if (!e || e === root || seen.has(e)) continue;
    seen.add(e);
    const style = getComputedStyle(e);
    const size = parseFloat(style.fontSize);
    const weight = parseInt(style.fontWeight, 10);
    texts.push({rect: rect(e), text: e.innerText, path: pathOf(e), size: size > 0 ? size : 20,
                bold: (isNaN(weight) ? 400 : weight) >= 600, align: style.textAlign});
  }
  const blocks = [];
  for (const e of root.querySelectorAll('*')) {
    if (blocks.length >= 400) break;
    const tag = e.tagName.toLowerCase();
    if (tag === 'style' || tag === 'br' || tag === 'wexly-frame' || e.classList.contains('wexly-bar')) continue;
    const style = getComputedStyle(e);
    if (style.display === 'inline' || style.display === 'none' || style.display === 'contents') continue;
    const r = e.getBoundingClientRect();
    if (r.width < 4 || r.height < 4) continue;
    const parent = getComputedStyle(e.parentElement);
    const axis = parent.display.includes('grid') ? 'grid'
      : (parent.display.includes('flex') && parent.flexDirection.startsWith('row') ? 'x' : 'y');
    blocks.push({rect: rect(e), path: pathOf(e), axis, free: style.position === 'absolute'});
  }
  return JSON.stringify({bottom, right, texts, slots, blocks, width: root.clientWidth, height: root.clientHeight});
})())JS");
    return text;
}

const QString& printZoomScript()
{
    static const QString text = QStringLiteral("document.documentElement.style.zoom = '1.3333333333'; true");
    return text;
}

} // namespace wexly::SlidePageText

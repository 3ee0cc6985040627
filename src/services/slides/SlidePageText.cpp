// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/slides/SlidePageText.h"

#include "domain/slides/SlideWebDocument.h"

namespace wexly::SlidePageText {

QString document(const QString& fragment, int width, int height, DeckStyle style)
{
    return SlideWebDocument::html(fragment, Size{double(width), double(height)}, style);
}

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
  return JSON.stringify({bottom, right, slots, width: root.clientWidth, height: root.clientHeight});
})())JS");
    return text;
}

const QString& printZoomScript()
{
    static const QString text = QStringLiteral("document.documentElement.style.zoom = '1.3333333333'; true");
    return text;
}

} // namespace wexly::SlidePageText

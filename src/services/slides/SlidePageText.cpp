// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/slides/SlidePageText.h"

#include <QtCore/QRegularExpression>

#include <cmath>

namespace wexly::SlidePageText {

namespace {

struct RGB {
    double r, g, b;
};

RGB accentRGB(DeckAccent accent, bool dark)
{
    switch (accent) {
    case DeckAccent::indigo: return dark ? RGB{0.616, 0.71, 0.902} : RGB{0.184, 0.294, 0.486};
    case DeckAccent::green: return dark ? RGB{0.561, 0.82, 0.62} : RGB{0.18, 0.42, 0.227};
    case DeckAccent::red: return dark ? RGB{0.941, 0.6, 0.561} : RGB{0.639, 0.227, 0.184};
    case DeckAccent::orange: return dark ? RGB{0.949, 0.702, 0.42} : RGB{0.659, 0.353, 0.071};
    case DeckAccent::teal: return dark ? RGB{0.51, 0.812, 0.796} : RGB{0.122, 0.42, 0.42};
    case DeckAccent::ink: break;
    }
    return dark ? RGB{0.929, 0.929, 0.922} : RGB{0.106, 0.11, 0.098};
}

QString rgba(RGB c, double alpha)
{
    const auto byte = [](double v) { return QString::number(static_cast<int>(std::round(v * 255))); };
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(byte(c.r), byte(c.g), byte(c.b), QString::number(alpha, 'f', 2));
}

} // namespace

QString sanitize(const QString& fragment)
{
    static const QRegularExpression pairs(
        QStringLiteral("<(script|iframe|object|embed|noscript|template)\\b[\\s\\S]*?(</\\1\\s*>|$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression single(QStringLiteral("<(/?)(script|iframe|object|embed|link|meta|base)\\b[^>]*>"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression handlers(QStringLiteral("([\\s/\"'])on[a-z]+\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>]*)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression scriptURLs(QStringLiteral("(href|src|action|xlink:href)\\s*=\\s*([\"']?)\\s*javascript:"),
                                               QRegularExpression::CaseInsensitiveOption);
    QString text = fragment;
    text.replace(pairs, QString());
    text.replace(single, QString());
    text.replace(handlers, QStringLiteral("\\1"));
    text.replace(scriptURLs, QStringLiteral("\\1=\\2#"));
    return text;
}

QString css(int width, int height, DeckStyle style)
{
    const bool dark = style.theme == DeckTheme::dark;
    const RGB ink = dark ? RGB{0.929, 0.929, 0.922} : RGB{0.106, 0.11, 0.098};
    const RGB ink2 = dark ? RGB{0.651, 0.659, 0.635} : RGB{0.361, 0.376, 0.345};
    const RGB ink3 = dark ? RGB{0.478, 0.486, 0.463} : RGB{0.545, 0.557, 0.525};
    const RGB accent = accentRGB(style.accent, dark);
    const QString w = QString::number(width);
    const QString h = QString::number(height);
    return QStringLiteral(":root {\n  --paper: %1; --ink: %2; --ink2: %3; --ink3: %4;\n"
                          "  --accent: %5; --accent-soft: %6; --accent-mid: %7;\n"
                          "  --slide-width: %8px; --slide-height: %9px;\n  color-scheme: %10;\n}\n")
               .arg(dark ? QStringLiteral("rgb(27,28,30)") : QStringLiteral("rgb(250,250,249)"), rgba(ink, 1),
                    rgba(ink2, 1), rgba(ink3, 1), rgba(accent, 1), rgba(accent, dark ? 0.14 : 0.08),
                    rgba(accent, dark ? 0.42 : 0.36), w, h, dark ? QStringLiteral("dark") : QStringLiteral("light")) +
           QStringLiteral("* { box-sizing: border-box; }\n"
                          "html, body { margin: 0; padding: 0; width: %1px; height: %2px; overflow: hidden; }\n"
                          "body { background: var(--paper); color: var(--ink); font-family: \"Noto Sans CJK JP\", "
                          "system-ui, sans-serif; font-size: 25px; line-height: 1.5; }\n"
                          "#wexly-slide { position: relative; width: 100%; height: 100%; overflow: hidden; }\n"
                          "h1, h2, h3, p, ul, ol, figure, blockquote, table { margin: 0; }\n"
                          "img, svg { max-width: 100%; }\n"
                          "#wexly-slide > section { height: 100%; padding: 52px 60px 44px; display: flex; "
                          "flex-direction: column; gap: 24px; }\n"
                          "section.center { justify-content: center; }\n"
                          "h1 { font-size: 40px; line-height: 1.3; font-weight: 700; }\n"
                          "h2 { font-size: 26px; line-height: 1.35; font-weight: 700; }\n"
                          "h3 { font-size: 21px; line-height: 1.35; font-weight: 700; color: var(--ink2); }\n"
                          ".lead { font-size: 28px; color: var(--ink2); }\n"
                          ".muted { color: var(--ink2); }\n"
                          "strong, b { font-weight: 700; color: var(--accent); }\n"
                          "ul, ol { padding-left: 1.25em; display: flex; flex-direction: column; gap: 14px; }\n"
                          "wexly-frame { display: block; flex: 1; min-height: 0; }\n"
                          "* { animation: none !important; transition: none !important; }\n")
               .arg(w, h);
}

QString document(const QString& fragment, int width, int height, DeckStyle style)
{
    return QStringLiteral("<!doctype html><html lang=\"ja\"><head><meta charset=\"utf-8\">\n<style>") +
           css(width, height, style) + QStringLiteral("</style>\n</head><body><div id=\"wexly-slide\">") +
           sanitize(fragment) + QStringLiteral("</div></body></html>");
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

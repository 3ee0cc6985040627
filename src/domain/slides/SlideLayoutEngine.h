// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The state and operations of one slide layout. Every operation takes the element (or the
// nodes) to lay out, its child-index path, a left edge, a top edge and a width, appends its
// boxes only while `emitting` is set, and returns the height it occupies either way, so
// that measuring passes can plan the placing pass.

#include "domain/slides/SlideHTML.h"
#include "domain/slides/SlideLayout.h"
#include "domain/slides/SlideTextMetrics.h"

#include <QtCore/QHash>
#include <QtCore/QHashFunctions>

#include <optional>

namespace wexly::SlideLayout {

using Path = QList<int>;
using Forced = std::optional<double>;

class Engine {
public:
    Engine(double u, SlideTextMetrics& metrics);

    // The private-use character that stands for a "br" until runs are tidied.
    static constexpr char16_t lineBreak = 0xE000;

    double u;
    QList<SlideBox> boxes;
    QHash<QString, Rect> slotRects; // "slots" by ref
    QStringList warnings;
    bool emitting = false;

    // The style the slide's root content inherits.
    Style body() const;
    // The block rules: the style of an element from its tag and classes.
    Style style(const SlideHTMLNode& element, const Style& inherited) const;
    double gap() const { return 24 * u; }
    double innerGap() const { return 14 * u; }
    double columnGap() const { return 32 * u; }

    // The whole two-pass layout of a slide; the warnings are the engine's only.
    SlideLayoutResult run(const SlideHTMLNode& root, Size slide);

    double stack(const QList<SlideHTMLNode>& nodes, const Path& parent, double x, double y, double w, double gap,
                 std::optional<double> available, bool centre, const Style& inherited);
    double block(const SlideHTMLNode& element, const Path& path, double x, double y, double w, Forced forced,
                 const Style& inherited);
    double textOrStack(const SlideHTMLNode& element, const Path& path, double x, double y, double w,
                       const Style& style, Forced forced);
    double textBlock(const QList<SlideRun>& runs, const Path& path, double x, double y, double w, const Style& style,
                     bool group);

    bool isInline(const SlideHTMLNode& node);
    static bool isFlexible(const SlideHTMLNode& node);
    static bool pushesDown(const SlideHTMLNode& node);

    // Styled runs of the nodes by the inline rules, tidied.
    QList<SlideRun> runs(const QList<SlideHTMLNode>& nodes, const Style& style) const;
    QList<SlideRun> runs(const QList<const SlideHTMLNode*>& nodes, const Style& style) const;
    QList<SlideRun> runs(const SlideHTMLNode& node, const Style& style) const;
    static QList<SlideRun> tidy(QList<SlideRun> runs);
    static QString collapse(const QString& text);

    double measure(const QList<SlideRun>& runs, double width, double lineSpacing);
    double singleLineWidth(const QList<SlideRun>& runs);

    // A card: a fill and its outline, accent-tinted when highlighted.
    void emitBox(const Rect& rect, bool highlight, double radius);

    struct Value {
        const SlideHTMLNode* node = nullptr;
        int offset = 0; // index among all children
        double value = 0;
        QString label;
    };
    // The value items of a chart-like element.
    static QList<Value> values(const SlideHTMLNode& element);

    // ---- block kinds
    double table(const SlideHTMLNode& element, const Path& path, double x, double y, double w);
    double bars(const SlideHTMLNode& element, const Path& path, double x, double y, double w, Forced forced);
    double hbars(const SlideHTMLNode& element, const Path& path, double x, double y, double w);
    double flow(const SlideHTMLNode& element, const Path& path, double x, double y, double w);
    double list(const SlideHTMLNode& element, const Path& path, double x, double y, double w, const Style& style);
    double stat(const SlideHTMLNode& element, const Path& path, double x, double y, double w);
    double columns(const SlideHTMLNode& element, const Path& path, double x, double y, double w, Forced forced,
                   const Style& inherited);
    double split(const SlideHTMLNode& element, const Path& path, double x, double y, double w, Forced forced,
                 const Style& inherited);
    double cell(const SlideHTMLNode& child, const Path& path, double x, double y, double w, Forced forced,
                const Style& inherited);
    double panel(const SlideHTMLNode& element, const Path& path, double x, double y, double w, Forced forced,
                 const Style& inherited);

    // An element's children that count as items of a kind: elements, and texts that are not
    // blank, each with its child index.
    struct Item {
        const SlideHTMLNode* node = nullptr;
        int offset = 0;
        // The item's text: the runs of the element's children, or of the text itself.
        QList<SlideRun> runs(const Engine& engine, const Style& style) const;
    };
    static QList<Item> items(const SlideHTMLNode& element);

    static Path appended(Path path, int index)
    {
        path.append(index);
        return path;
    }
    static bool isBlank(const QString& text);

    void append(SlideBox box)
    {
        if (emitting)
            boxes.append(std::move(box));
    }

private:
    double placeholder(const SlideHTMLNode& element, double x, double y, double w, Forced forced);
    double rule(double x, double y, double w);
    double ask(const SlideHTMLNode& element, const Path& path, double x, double y, double w, const Style& style);
    double dispatch(const SlideHTMLNode& element, const Path& path, double x, double y, double w, Forced forced,
                    const Style& style);
    void walk(const SlideHTMLNode& node, const Style& style, int depth, QList<SlideRun>& out) const;

    struct MeasureKey {
        const SlideHTMLNode* node;
        double w;
        bool hasForced;
        double forced;
        Style style;
        int depth;
        friend bool operator==(const MeasureKey&, const MeasureKey&) = default;
        friend size_t qHash(const MeasureKey& k, size_t seed) noexcept
        {
            return qHashMulti(seed, quintptr(k.node), k.w, k.hasForced, k.forced, k.style, k.depth);
        }
    };

    SlideTextMetrics& m_metrics;
    int m_depth = 0;
    // Measured block heights and inline tests of one run, by node identity within its tree.
    bool m_memoizing = false;
    QHash<MeasureKey, double> m_heights;
    QHash<const SlideHTMLNode*, bool> m_inline;
};

} // namespace wexly::SlideLayout

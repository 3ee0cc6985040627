// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The language server's diagnostics under the text they cover: Scintilla indicators, so they
// stay on their text while the person types, with a zigzag coloured by severity painted over
// the indicator runs of the visible lines after the view's own paint. Main thread only.
#include "services/lsp/LanguageServerProtocol.h"
#include "services/lsp/TextPositions.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtGui/QPainterPath>

class QPainter;

namespace wexly {

class SourceEditorView;

class DiagnosticUnderlineLayer {
public:
    enum class Severity { error, warning, other };
    struct Mark {
        TextRange range;
        Severity severity = Severity::other;
        friend bool operator==(const Mark&, const Mark&) = default;
    };
    // One indicator per severity, drawn by paint() rather than by Scintilla.
    static constexpr int errorIndicator = 13;
    static constexpr int warningIndicator = 14;
    static constexpr int otherIndicator = 15;

    // The zigzag under one rectangle: from its left edge 2.5 above its bottom, up first, in
    // steps of 2.5 alternately 1.5 above and below, ending at its right edge.
    static QPainterPath zigzag(const QRectF& rect);
    // The marks of diagnostics over a text: ranges clamped and put in order, an empty range
    // covering the one unit after it, none at the end of the text.
    static QList<Mark> marks(const QList<LSPDiagnostic>& diagnostics, const QString& text);

    static void install(SourceEditorView& view);
    // Replaces every underline by the marks.
    void update(const QList<Mark>& marks, SourceEditorView& view);
    void clear(SourceEditorView* view);
    // The zigzag's rectangles over the indicator runs of the visible lines, cut to the screen;
    // `steps` (tests) takes how many runs were looked at.
    struct Underline {
        QRectF rect;
        Severity severity = Severity::other;
    };
    static QList<Underline> underlines(SourceEditorView& view, int* steps = nullptr);
    // Draws the zigzags over the indicator runs of the visible lines.
    static void paint(SourceEditorView& view, QPainter& painter);
    // One up and one down stroke of the zigzag.
    static constexpr double zigzagPeriod = 5.0;
};

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/DiagnosticUnderlineLayer.h"

#include "ui/design/Theme.h"
#include "ui/editor/EditorOffsets.h"
#include "ui/editor/SourceEditorView.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

using S = QsciScintillaBase;

// Keeps diagnostics as Scintilla indicators and paints them as zigzags. marks turns diagnostics
// into text ranges, update writes those as byte ranges into three indicators, and underlines reads
// the runs back from the view for paint to draw. The layer holds no marks itself: the view's
// indicators are the state, so edits move the runs without another update. install hides
// Scintilla's own drawing of them. This array's order must match the severities array in
// underlines, since one index serves both.
constexpr int indicators[] = {DiagnosticUnderlineLayer::errorIndicator, DiagnosticUnderlineLayer::warningIndicator,
                              DiagnosticUnderlineLayer::otherIndicator};

int indicatorOf(DiagnosticUnderlineLayer::Severity severity)
{
    switch (severity) {
    case DiagnosticUnderlineLayer::Severity::error:
        return DiagnosticUnderlineLayer::errorIndicator;
    case DiagnosticUnderlineLayer::Severity::warning:
        return DiagnosticUnderlineLayer::warningIndicator;
    case DiagnosticUnderlineLayer::Severity::other:
        break;
    }
    return DiagnosticUnderlineLayer::otherIndicator;
}

} // namespace

QPainterPath DiagnosticUnderlineLayer::zigzag(const QRectF& rect)
{
    QPainterPath path;
    // A rectangle from x 0 to 6 with its bottom at 20 starts at (0, 17.5) and goes through (2.5,
    // 16) and (5, 19) to (6, 16): the last step is cut short at the right edge, which also ends
    // the loop.
    const double y = rect.bottom() - 2.5;
    double x = rect.left();
    path.moveTo(x, y);
    for (int segment = 0; x < rect.right(); ++segment) {
        x = std::min(x + 2.5, rect.right());
        path.lineTo(x, segment % 2 == 0 ? y - 1.5 : y + 1.5);
    }
    return path;
}

QList<DiagnosticUnderlineLayer::Mark> DiagnosticUnderlineLayer::marks(const QList<LSPDiagnostic>& diagnostics,
                                                                      const QString& text)
{
    QList<Mark> out;
    const TextPositions positions(text);
    for (const LSPDiagnostic& diagnostic : diagnostics) {
        TextRange range = positions.range(diagnostic.range);
        if (range.length == 0) {
            // A range that was not found also has length 0, so it is dropped before its location
            // is used to build the one-unit range.
            if (range.location == TextRange::notFound)
                continue;
            // At the end of the text the clamp cuts the added unit off again, and the diagnostic
            // gets no mark.
            range = positions.clamp(TextRange{range.location, 1});
            if (range.length == 0)
                continue;
        }
        // Any severity number besides 1 and 2 falls into the third group.
        const Severity severity = diagnostic.severity == 1   ? Severity::error
                                  : diagnostic.severity == 2 ? Severity::warning
                                                             : Severity::other;
        out.append(Mark{range, severity});
    }
    return out;
}

void DiagnosticUnderlineLayer::install(SourceEditorView& view)
{
    for (int indicator : indicators) {
        view.SendScintilla(S::SCI_INDICSETSTYLE, static_cast<unsigned long>(indicator), long(S::INDIC_HIDDEN));
        view.SendScintilla(S::SCI_INDICSETUNDER, static_cast<unsigned long>(indicator), 1L);
    }
}

void DiagnosticUnderlineLayer::clear(SourceEditorView* view)
{
    if (!view)
        return;
    const long length = view->SendScintilla(S::SCI_GETLENGTH);
    for (int indicator : indicators) {
        // The clear call works on the current indicator, so each one has to be selected before its
        // range is cleared.
        view->SendScintilla(S::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicator));
        view->SendScintilla(S::SCI_INDICATORCLEARRANGE, 0UL, length);
    }
    view->viewport()->update();
}

void DiagnosticUnderlineLayer::update(const QList<Mark>& marks, SourceEditorView& view)
{
    // Filling adds to what is there, so the old runs must go first or they would stay beside the
    // new ones.
    clear(&view);
    const int length = EditorOffsets::utf16Length(view);
    for (const Mark& mark : marks) {
        // Marks count UTF-16 units and Scintilla counts bytes, so both ends are converted. They
        // are clamped first because the marks may come from a longer text than the view now holds.
        const int from = EditorOffsets::toBytes(view, int(std::clamp<qsizetype>(mark.range.location, 0, length)));
        const int to = EditorOffsets::toBytes(view, int(std::clamp<qsizetype>(mark.range.end(), 0, length)));
        if (to <= from)
            continue;
        view.SendScintilla(S::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicatorOf(mark.severity)));
        view.SendScintilla(S::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(from), long(to - from));
    }
    view.viewport()->update();
}

QList<DiagnosticUnderlineLayer::Underline> DiagnosticUnderlineLayer::underlines(SourceEditorView& view, int* steps)
{
    QList<Underline> out;
    const double viewLeft = 0, viewRight = view.viewport()->width();
    const long firstVisible = view.SendScintilla(S::SCI_GETFIRSTVISIBLELINE);
    // One row more than Scintilla counts, for a last row that is partly visible.
    const long onScreen = view.SendScintilla(S::SCI_LINESONSCREEN) + 1;
    const long lines = view.SendScintilla(S::SCI_GETLINECOUNT);
    const Severity severities[] = {Severity::error, Severity::warning, Severity::other};
    int walked = 0;
    // Rows on screen are display lines, which differ from document lines once something is folded,
    // so each is translated before its positions are asked for.
    for (long display = firstVisible; display < firstVisible + onScreen; ++display) {
        const long line = view.SendScintilla(S::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(display));
        if (line >= lines)
            break;
        const long start = view.SendScintilla(S::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        const long end = view.SendScintilla(S::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
        const long height = view.SendScintilla(S::SCI_TEXTHEIGHT, static_cast<unsigned long>(line));
        // Only the part of the row on screen is walked: a line can be tens of thousands of
        // characters long, and this runs on every paint (the caret's blink included).
        const long rowY = (display - firstVisible) * height + height / 2;
        // The lookup uses the middle of the row's height, which keeps it off the neighbouring
        // rows, and the result is held within the line.
        const long lo = std::max(start, long(view.SendScintilla(S::SCI_POSITIONFROMPOINT, 0UL, rowY)));
        // The position after the one at the right edge is taken, so a character cut by the edge
        // still counts.
        const long hi = std::min(
            end, long(view.SendScintilla(S::SCI_POSITIONAFTER,
                                         static_cast<unsigned long>(view.SendScintilla(
                                             S::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(viewRight), rowY)))));
        if (lo >= hi)
            continue;
        const double top = double(view.SendScintilla(S::SCI_POINTYFROMPOSITION, 0UL, lo));
        for (int k = 0; k < 3; ++k) {
            const int indicator = indicators[k];
            long at = lo;
            // Each step jumps to the next place where the indicator's value changes, so the cost
            // follows the number of runs and not the characters. With one filled run from 10 to 20
            // on a line walked from 0 to 100, the steps begin at 0, 10 and 20.
            while (at < hi) {
                ++walked;
                const long runEnd = view.SendScintilla(S::SCI_INDICATOREND, static_cast<unsigned long>(indicator), at);
                // An indicator never filled in this document answers 0 for every position.
                if (runEnd <= at)
                    break;
                const bool on = view.SendScintilla(S::SCI_INDICATORVALUEAT, static_cast<unsigned long>(indicator), at) != 0;
                if (on) {
                    const long runStart =
                        view.SendScintilla(S::SCI_INDICATORSTART, static_cast<unsigned long>(indicator), at);
                    // The run's real start is used even when it lies left of the screen, because
                    // the zigzag's phase is counted from there; it is cut at the line's start for
                    // a run that spans lines.
                    const double x0 = double(view.SendScintilla(S::SCI_POINTXFROMPOSITION, 0UL, std::max(runStart, start)));
                    const double x1 = double(view.SendScintilla(S::SCI_POINTXFROMPOSITION, 0UL, std::min(runEnd, end)));
                    // Cut to the screen in whole zigzag periods from the run's start, so the
                    // zigzag keeps its phase while the line scrolls.
                    const double left = std::max(x0, x0 + std::floor((viewLeft - x0) / zigzagPeriod) * zigzagPeriod);
                    // With the left edge at 0, a run from x -12 is drawn from -2, two periods on,
                    // and a run from 30 stays at 30. The extra period lets the stroke run past the
                    // right edge.
                    const double right = std::min(x1, viewRight + zigzagPeriod);
                    // A run whose ends share one x still gets a rectangle 1 wide, while a run with
                    // a real width that falls outside the cut is left out.
                    if (right > left || x1 <= x0)
                        out.append(Underline{QRectF(left, top, std::max(right - left, 1.0), double(height)), severities[k]});
                }
                at = runEnd;
            }
        }
    }
    if (steps)
        *steps = walked;
    return out;
}

void DiagnosticUnderlineLayer::paint(SourceEditorView& view, QPainter& painter)
{
    const QWidget* widget = &view;
    // Indexed by the severity's number, so the order must follow the enum.
    const QColor colors[] = {Theme::resolve(Theme::error(), widget), Theme::resolve(Theme::waiting(), widget),
                             Theme::resolve(Theme::text3(), widget)};
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Underline& underline : underlines(view)) {
        painter.setPen(QPen(colors[int(underline.severity)], 1.0));
        painter.drawPath(zigzag(underline.rect));
    }
}

} // namespace wexly

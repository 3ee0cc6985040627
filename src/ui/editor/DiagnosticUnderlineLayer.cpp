// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/DiagnosticUnderlineLayer.h"

#include "ui/design/Theme.h"
#include "ui/editor/EditorOffsets.h"
#include "ui/editor/SourceEditorView.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace wexly {

namespace {

using S = QsciScintillaBase;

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
            if (range.location == TextRange::notFound)
                continue;
            range = positions.clamp(TextRange{range.location, 1});
            if (range.length == 0)
                continue;
        }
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
        view->SendScintilla(S::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicator));
        view->SendScintilla(S::SCI_INDICATORCLEARRANGE, 0UL, length);
    }
    view->viewport()->update();
}

void DiagnosticUnderlineLayer::update(const QList<Mark>& marks, SourceEditorView& view)
{
    clear(&view);
    const int length = EditorOffsets::utf16Length(view);
    for (const Mark& mark : marks) {
        const int from = EditorOffsets::toBytes(view, int(std::clamp<qsizetype>(mark.range.location, 0, length)));
        const int to = EditorOffsets::toBytes(view, int(std::clamp<qsizetype>(mark.range.end(), 0, length)));
        if (to <= from)
            continue;
        view.SendScintilla(S::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicatorOf(mark.severity)));
        view.SendScintilla(S::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(from), long(to - from));
    }
    view.viewport()->update();
}

void DiagnosticUnderlineLayer::paint(SourceEditorView& view, QPainter& painter)
{
    const QWidget* widget = &view;
    const QColor colors[] = {Theme::resolve(Theme::error(), widget), Theme::resolve(Theme::waiting(), widget),
                             Theme::resolve(Theme::text3(), widget)};
    const long firstVisible = view.SendScintilla(S::SCI_GETFIRSTVISIBLELINE);
    const long onScreen = view.SendScintilla(S::SCI_LINESONSCREEN) + 1;
    const long lines = view.SendScintilla(S::SCI_GETLINECOUNT);
    painter.setRenderHint(QPainter::Antialiasing);
    for (long display = firstVisible; display < firstVisible + onScreen; ++display) {
        const long line = view.SendScintilla(S::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(display));
        if (line >= lines)
            break;
        const long start = view.SendScintilla(S::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        const long end = view.SendScintilla(S::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
        const double top = double(view.SendScintilla(S::SCI_POINTYFROMPOSITION, 0UL, start));
        const double height = double(view.SendScintilla(S::SCI_TEXTHEIGHT, static_cast<unsigned long>(line)));
        for (int k = 0; k < 3; ++k) {
            const int indicator = indicators[k];
            long at = start;
            while (at < end) {
                const long runEnd = std::min(
                    end, long(view.SendScintilla(S::SCI_INDICATOREND, static_cast<unsigned long>(indicator), at)));
                const bool on = view.SendScintilla(S::SCI_INDICATORVALUEAT, static_cast<unsigned long>(indicator), at) != 0;
                if (on) {
                    const double x0 = double(view.SendScintilla(S::SCI_POINTXFROMPOSITION, 0UL, at));
                    const double x1 = double(view.SendScintilla(S::SCI_POINTXFROMPOSITION, 0UL, runEnd));
                    painter.setPen(QPen(colors[k], 1.0));
                    painter.drawPath(zigzag(QRectF(x0, top, std::max(x1 - x0, 1.0), height)));
                }
                // Always forward, also past an indicator boundary Scintilla reports badly.
                at = std::max(runEnd, at + 1);
            }
        }
    }
}

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/GitGutterMarks.h"

#include "ui/design/Theme.h"
#include "ui/editor/SourceEditorView.h"

#include <algorithm>

namespace wexly {

namespace {

// Draws a change list as Scintilla markers in a narrow symbol margin. install must come first on a
// view: it sets up the margin and the look of the three markers that update and clear then place
// and remove. Messages take a marker's number but masks take one bit per marker, so 20 becomes 1
// << 20 here.
unsigned long bit(int marker) { return 1UL << marker; }

// Scintilla's colours are 0xBBGGRR.
long bgr(const QColor& color) { return long(color.red()) | long(color.green()) << 8 | long(color.blue()) << 16; }

} // namespace

void GitGutterMarks::install(SourceEditorView& view)
{
    using S = QsciScintillaBase;
    view.SendScintilla(S::SCI_SETMARGINTYPEN, static_cast<unsigned long>(margin), long(S::SC_MARGIN_SYMBOL));
    view.SendScintilla(S::SCI_SETMARGINWIDTHN, static_cast<unsigned long>(margin), long(width));
    // Limits this margin to the three markers, so others set on the same lines do not appear in
    // it.
    view.SendScintilla(S::SCI_SETMARGINMASKN, static_cast<unsigned long>(margin),
                       long(bit(addedMarker) | bit(modifiedMarker) | bit(deletedMarker)));
    view.SendScintilla(S::SCI_SETMARGINSENSITIVEN, static_cast<unsigned long>(margin), 0L);
    const struct {
        int marker;
        int symbol;
        QColor color;
    } kinds[] = {
        {addedMarker, S::SC_MARK_FULLRECT, Theme::gitAdded()},
        {modifiedMarker, S::SC_MARK_FULLRECT, Theme::gitModified()},
        {deletedMarker, S::SC_MARK_ARROW, Theme::gitDeleted()},
    };
    for (const auto& kind : kinds) {
        view.SendScintilla(S::SCI_MARKERDEFINE, static_cast<unsigned long>(kind.marker), long(kind.symbol));
        view.SendScintilla(S::SCI_MARKERSETBACK, static_cast<unsigned long>(kind.marker), bgr(kind.color));
        view.SendScintilla(S::SCI_MARKERSETFORE, static_cast<unsigned long>(kind.marker), bgr(kind.color));
    }
}

void GitGutterMarks::update(const QList<LineDiff::Change>& changes, SourceEditorView& view)
{
    using S = QsciScintillaBase;
    // Keeps the list as handed in; the clamping below affects only what is drawn.
    m_changes = changes;
    for (int marker : {addedMarker, modifiedMarker, deletedMarker})
        view.SendScintilla(S::SCI_MARKERDELETEALL, static_cast<unsigned long>(marker));
    // At least 1, so that last is never negative: std::clamp needs a lower bound no greater than
    // the upper.
    const qsizetype lines = std::max<qsizetype>(view.SendScintilla(S::SCI_GETLINECOUNT), 1);
    const qsizetype last = lines - 1;
    // Each kind in one pass over the changes.
    for (const LineDiff::Change::Kind kind :
         {LineDiff::Change::Kind::added, LineDiff::Change::Kind::modified, LineDiff::Change::Kind::deleted}) {
        const int marker = kind == LineDiff::Change::Kind::added      ? addedMarker
                           : kind == LineDiff::Change::Kind::modified ? modifiedMarker
                                                                      : deletedMarker;
        for (const LineDiff::Change& change : changes) {
            if (change.kind != kind)
                continue;
            if (kind == LineDiff::Change::Kind::deleted) {
                // Where the removed lines were: on the next line, or the last one past the end.
                const qsizetype at = std::clamp<qsizetype>(change.line, 0, last);
                view.SendScintilla(S::SCI_MARKERADD, static_cast<unsigned long>(at), long(marker));
                continue;
            }
            const qsizetype from = std::clamp<qsizetype>(change.line, 0, last);
            const qsizetype to = std::clamp<qsizetype>(change.line + std::max<qsizetype>(change.count, 1) - 1, from, last);
            for (qsizetype line = from; line <= to; ++line)
                view.SendScintilla(S::SCI_MARKERADD, static_cast<unsigned long>(line), long(marker));
        }
    }
}

void GitGutterMarks::clear(SourceEditorView* view)
{
    // The list is emptied even without a view, so changes() is empty either way.
    m_changes.clear();
    if (!view)
        return;
    for (int marker : {addedMarker, modifiedMarker, deletedMarker})
        view->SendScintilla(QsciScintillaBase::SCI_MARKERDELETEALL, static_cast<unsigned long>(marker));
}

int GitGutterMarks::markersOn(SourceEditorView& view, int line)
{
    const long mask = view.SendScintilla(QsciScintillaBase::SCI_MARKERGET, static_cast<unsigned long>(line));
    // Drops the bits of other markers. A line can carry several of the three at once, and an
    // unmarked one gives 0.
    return int(mask & long(bit(addedMarker) | bit(modifiedMarker) | bit(deletedMarker)));
}

} // namespace wexly

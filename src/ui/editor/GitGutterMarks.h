// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which lines differ from the file's HEAD version, in a margin of its own beside the line
// numbers: a bar beside added lines, a bar of another colour beside modified ones and a
// wedge where lines were deleted. Scintilla markers, so they move with their lines while the
// person types; every update replaces all marks, each kind set in one pass. Main thread only.
#include "domain/diff/LineDiff.h"

#include <QtCore/QList>

namespace wexly {

class SourceEditorView;

class GitGutterMarks {
public:
    static constexpr int margin = 1;
    static constexpr int addedMarker = 20;
    static constexpr int modifiedMarker = 21;
    static constexpr int deletedMarker = 22;
    static constexpr int width = 4;

    // Defines the margin and the three markers on a view (once per view).
    static void install(SourceEditorView& view);
    // Draws the changes; those past the end of the text go to its last line.
    void update(const QList<LineDiff::Change>& changes, SourceEditorView& view);
    // No marks: no HEAD text, or no change list.
    void clear(SourceEditorView* view);
    const QList<LineDiff::Change>& changes() const { return m_changes; }

    // The marker bits of a line (tests).
    static int markersOn(SourceEditorView& view, int line);

private:
    QList<LineDiff::Change> m_changes;
};

} // namespace wexly

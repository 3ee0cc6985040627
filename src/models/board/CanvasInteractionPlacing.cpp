// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModel.h"
#include "models/board/BoardModelFiles.h"
#include "models/board/CanvasInteraction.h"

namespace wexly {

// Arms the part tool with a question. The preset is cleared so that one placement is armed at a
// time, and the next press in mouseDown adds the question.
void CanvasInteraction::beginPlacingQuestion(Asks::Form form)
{
    endEditing();
    setTool(CanvasTool::part);
    setPlacingPreset(std::nullopt);
    setPlacingQuestion(form);
    setFilePickerOpen(false);
    setPlacingPaths({});
    updateCursor(std::nullopt);
}

// A mode and a slide share one tool, so choosing a mode clears the slide. If both were empty, a
// press would open the chooser instead of drawing.
void CanvasInteraction::beginPlacingMode(BoardMode mode)
{
    endEditing();
    setTool(CanvasTool::mode);
    setPlacingMode(mode);
    setPlacingSlide(std::nullopt);
    setModeChooserOpen(false);
    setPlacingPreset(std::nullopt);
    setPlacingQuestion(std::nullopt);
    setFilePickerOpen(false);
    setPlacingPaths({});
    updateCursor(std::nullopt);
}

// The counterpart of beginPlacingMode: sets the slide size and clears the mode.
void CanvasInteraction::beginPlacingSlide(SlideSize size)
{
    endEditing();
    setTool(CanvasTool::mode);
    setPlacingMode(std::nullopt);
    setPlacingSlide(size);
    setModeChooserOpen(false);
    setPlacingPreset(std::nullopt);
    setPlacingQuestion(std::nullopt);
    setFilePickerOpen(false);
    setPlacingPaths({});
    updateCursor(std::nullopt);
}

// An empty list changes nothing, not even the current tool.
void CanvasInteraction::beginPlacing(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    endEditing();
    setTool(CanvasTool::file);
    setPlacingPaths(paths);
    setFilePickerOpen(false);
    updateCursor(std::nullopt);
}

void CanvasInteraction::openFilePicker()
{
    if (m_tool != CanvasTool::file)
        setTool(CanvasTool::file, false);
    setFilePickerOpen(true);
}

void CanvasInteraction::closeFilePicker()
{
    setFilePickerOpen(false);
    // When picking for an existing node, closing only drops that target and leaves the tool as it
    // is.
    if (m_attachingTo) {
        setAttachingTo(std::nullopt);
        return;
    }
    // With no paths to place, the file tool has no work left, so selection returns unless the tool
    // is locked.
    if (m_placingPaths.isEmpty() && !m_toolLocked)
        setTool(CanvasTool::select, false);
}

void CanvasInteraction::attachPicked(const QStringList& paths)
{
    if (!m_attachingTo)
        return;
    // Copied because the target is reset below but still needed for the selection.
    const QUuid target = *m_attachingTo;
    for (const QString& path : paths)
        attachFiles(m_board, QStringList{path}, target);
    setAttachingTo(std::nullopt);
    setFilePickerOpen(false);
    m_board.select(QList<QUuid>{target});
}

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/EditorLanguageSupport.h"

#include "ui/editor/EditorOffsets.h"
#include "ui/editor/SourceEditorView.h"

#include <algorithm>

namespace wexly {

void EditorLanguageSupport::applyCompletion(const QString& text, const TextRange& range, const QList<TextRange>& fields,
                                            qsizetype cursorOffset, const QList<TextEdit>& additionalEdits)
{
    (void)additionalEdits;
    SourceEditorView* view = m_controller;
    if (!view || readOnly)
        return;
    const int length = EditorOffsets::utf16Length(*view);
    const int start = int(std::clamp<qsizetype>(range.location, 0, length));
    const int end = int(std::clamp<qsizetype>(range.end(), start, length));
    const QByteArray bytes = text.toUtf8();
    view->beginUndoAction();
    const int from = EditorOffsets::toBytes(*view, start);
    view->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(from),
                        long(EditorOffsets::toBytes(*view, end)));
    view->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
    view->endUndoAction();
    const qsizetype at = fields.isEmpty() ? std::clamp<qsizetype>(cursorOffset, 0, text.size()) : fields.first().location;
    const int caret = EditorOffsets::toBytes(*view, start + int(at));
    const int anchorEnd = fields.isEmpty() ? caret : EditorOffsets::toBytes(*view, start + int(fields.first().end()));
    view->SendScintilla(QsciScintillaBase::SCI_SETSELECTION, static_cast<unsigned long>(anchorEnd), long(caret));
}

} // namespace wexly

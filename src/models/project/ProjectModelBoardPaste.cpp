// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectModelBoardPaste.h"

#include "models/board/BoardModelClipboard.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectSeams.h"

#include <QtCore/QMimeData>

namespace wexly {

// Reads the clipboard's board format into a clip and passes it to the save seam with the tree's
// paste directory; a failed check returns false before that, otherwise the seam's own result
// decides.
bool pasteBoardItemsIntoTree(ProjectModel& model, const QMimeData& data)
{
    if (!data.hasFormat(pasteboardType()))
        return false;
    const std::optional<Clip> clip = Clip::read(data.data(pasteboardType()));
    if (!clip || clip->nodes.isEmpty())
        return false;
    return model.seams().saveBoardClip(*clip, model.fileTree().pasteDirectory());
}

} // namespace wexly

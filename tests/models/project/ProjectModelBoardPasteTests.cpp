// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectModelBoardPaste.h"

#include "models/board/BoardModelClipboard.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"

#include <QtCore/QDir>
#include <QtCore/QMimeData>

#include <gtest/gtest.h>

namespace wexly::project_model_board_paste_tests {

class BoardPasteTest : public project_test::ProjectFixture {};

// Until board items can be written as files, no paste is taken: each one goes on as an
// ordinary paste, and nothing appears in the tree, whatever the clipboard holds.
TEST_F(BoardPasteTest, NoClipboardContentIsTakenWhileNothingWritesBoardItems)
{
    QDir(root).mkpath(QStringLiteral("docs"));
    ProjectModel& model = make().root();
    model.fileTree().setSelectedPath(root + QStringLiteral("/docs"));
    Clip withNote;
    BoardNode note;
    note.id = QUuid::createUuid();
    note.frame = Rect{0, 0, 120, 96};
    withNote.nodes = {note};
    const auto clipboard = [](std::optional<QByteArray> items, const QString& text) {
        auto data = std::make_unique<QMimeData>();
        if (items)
            data->setData(pasteboardType(), *items);
        data->setText(text);
        return data;
    };
    const struct {
        const char* name;
        std::unique_ptr<QMimeData> data;
    } rows[] = {
        {"text only", clipboard(std::nullopt, QStringLiteral("docs"))},
        {"bytes that are no clip", clipboard(QByteArray("{\"nodes\": 3"), {})},
        {"a clip without nodes", clipboard(Clip{}.data(), {})},
        {"a note", clipboard(withNote.data(), QStringLiteral("note"))},
    };
    for (const auto& row : rows)
        EXPECT_FALSE(pasteBoardItemsIntoTree(model, *row.data)) << row.name;
    EXPECT_TRUE(QDir(root + QStringLiteral("/docs")).isEmpty());
}

} // namespace wexly::project_model_board_paste_tests

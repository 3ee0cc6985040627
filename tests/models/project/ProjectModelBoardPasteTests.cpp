// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectModelBoardPaste.h"

#include "models/board/BoardModelClipboard.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>

#include <gtest/gtest.h>

namespace wexly::project_model_board_paste_tests {

// Puts hand-made clipboard data through pasteBoardItemsIntoTree and checks its answer as well as
// the files it leaves in the selected folder. The refused clipboards run first, while docs is
// still empty, and the one accepted clip comes last, because its file would spoil the check for
// emptiness.
class BoardPasteTest : public project_test::ProjectFixture {};

// Only a clip with nodes is taken; anything else goes on as an ordinary paste and writes
// nothing. A taken note becomes a file of the selected folder.
TEST_F(BoardPasteTest, OnlyClipsWithNodesAreTaken)
{
    QDir(root).mkpath(QStringLiteral("docs"));
    ProjectModel& model = make().root();
    model.fileTree().setSelectedPath(root + QStringLiteral("/docs"));
    Clip withNote;
    BoardNode note;
    note.id = QUuid::createUuid();
    note.frame = Rect{0, 0, 120, 96};
    note.props.insert(QStringLiteral("text"), QStringLiteral("覚え書き"));
    withNote.nodes = {note};
    const auto clipboard = [](std::optional<QByteArray> items, const QString& text) {
        auto data = std::make_unique<QMimeData>();
        // Without items the board's own type is missing from the clipboard altogether. The other
        // two rows do carry that type, so there the refusal has to come from reading the bytes.
        if (items)
            data->setData(pasteboardType(), *items);
        data->setText(text);
        return data;
    };
    const struct {
        const char* name;
        std::unique_ptr<QMimeData> data;
        bool taken;
    } rows[] = {
        {"text only", clipboard(std::nullopt, QStringLiteral("docs")), false},
        {"bytes that are no clip", clipboard(QByteArray("{\"nodes\": 3"), {}), false},
        {"a clip without nodes", clipboard(Clip{}.data(), {}), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(pasteBoardItemsIntoTree(model, *row.data), row.taken) << row.name;
    // Settled before looking, so that a write still under way would show up in the folder.
    project_test::settle(model);
    EXPECT_TRUE(QDir(root + QStringLiteral("/docs")).isEmpty());
    EXPECT_TRUE(pasteBoardItemsIntoTree(model, *clipboard(withNote.data(), QStringLiteral("note"))));
    // The file takes its name from the note's text, with .md added. It is waited for, as it need
    // not exist yet when the paste returns.
    EXPECT_TRUE(project_test::waitFor([&] { return QFileInfo::exists(root + QStringLiteral("/docs/覚え書き.md")); }));
}

} // namespace wexly::project_model_board_paste_tests

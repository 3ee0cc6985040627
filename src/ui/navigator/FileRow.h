// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a file or folder row of the tree shows beside its name, and what its menu offers.
#include "domain/content/ThemeColor.h"
#include "models/git/GitFileState.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

class QPainter;
class QRectF;

namespace wexly::FileRow {

// The hover help of a git state's letter.
QString gitHelp(GitFileState state);
QString gitLetter(GitFileState state);

struct Marks {
    // References: "2" (on this board) or "他" (only on others), with its help.
    std::optional<QString> references;
    bool referencesHere = false;
    QString referencesHelp;
    bool unsaved = false;
    std::optional<GitFileState> git;
    // A folder holding changes: the dot and "中に変更がある".
    bool changedInside = false;

    friend bool operator==(const Marks&, const Marks&) = default;
};

struct MarkInputs {
    bool isFolder = false;
    bool unsaved = false;
    bool changedFolder = false;
    std::optional<GitFileState> git;
    int count = 0;  // references on the open board
    int others = 0; // other boards that refer to the file
};
// None when the row shows no marks at all.
std::optional<Marks> marks(const MarkInputs& in);
// Paints the marks right-aligned in `box`; the width taken. `helpAt`, when given, gets the help
// text of each mark with its box.
double paintMarks(QPainter& p, const Marks& marks, const QRectF& box, bool dark,
                  QList<QPair<QRectF, QString>>* helpAt = nullptr);

// The row menu's entries in order, an empty text for each divider.
QStringList menuItems(bool isFolder, std::optional<GitFileState> git);

} // namespace wexly::FileRow

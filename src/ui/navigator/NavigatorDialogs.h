// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/navigator/FileTreeModel.h"

#include <QtCore/QString>

class QWidget;

namespace wexly::NavigatorDialogs {

QString conflictTitle();
// "「a.txt」はこの場所に…" for one name, "2 件はこの場所に…" for more.
QString conflictMessage(const FileTreeModel::IncomingFiles& incoming);
QString trashTitle();
QString trashMessage(const QString& path);

// The two questions, shown while their pending value lasts; any way of closing them without a
// button answers "cancel".
void askConflict(FileTreeModel& tree, QWidget* parent);
void askTrash(FileTreeModel& tree, QWidget* parent);

} // namespace wexly::NavigatorDialogs

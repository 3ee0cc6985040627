// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts the editor's chrome shows of paths: tab names with their folder hints, breadcrumb
// segments, all as plain text with control and direction characters written as escapes.
#include "models/project/WindowState.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace wexly {

struct TabTitle {
    QString name;
    std::optional<QString> hint;
    friend bool operator==(const TabTitle&, const TabTitle&) = default;
};

namespace EditorTitles {

// The file name, and the name of its folder when another open tab has the same file name.
TabTitle tabTitle(const EditorTab& tab, const QList<EditorTab>& tabs);
// Every tab's title at once, in the tabs' order, counting the names in one pass.
QList<TabTitle> tabTitles(const QList<EditorTab>& tabs);
// The path's pieces between "/", empty ones dropped.
QStringList segments(const QString& path);
// Control characters and the bidirectional embeddings, overrides and isolates as "\u202E".
QString plain(const QString& text);

} // namespace EditorTitles

} // namespace wexly

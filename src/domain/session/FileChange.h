// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

// A proposed or applied change of one project file.
struct FileChange {
    QUuid id;
    QString path;                  // project-relative
    std::optional<QString> before; // the text it replaces, when the file existed
    QString after;                 // the whole new text
    int added = 0;                 // line counts
    int removed = 0;

    friend bool operator==(const FileChange&, const FileChange&) = default;
};

} // namespace wexly

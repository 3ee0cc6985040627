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
    qint64 added = 0;              // line counts, made once by count()
    qint64 removed = 0;

    struct Counts {
        qint64 added = 0;
        qint64 removed = 0;
        friend bool operator==(const Counts&, const Counts&) = default;
    };
    // Lines added and removed, by the line diff with at most 4000 edits; beyond that every
    // line after counts as added and every line before as removed. A carriage return before
    // a line feed belongs to the line end.
    static Counts count(QStringView before, QStringView after);

    // The line of the write card and of the row that records the write.
    QString summary() const;

    friend bool operator==(const FileChange&, const FileChange&) = default;
};

size_t qHash(const FileChange& change, size_t seed = 0) noexcept;

} // namespace wexly

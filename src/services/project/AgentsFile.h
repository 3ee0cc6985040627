// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Creating and extending the project's "AGENTS.md", which may arrive with a cloned
// repository: only a regular file inside the project is read or written. A link inside the
// project is followed (the file it names is written, the link stays); a link leading out, a
// link loop, or anything but a regular file is left alone. Once resolved, the file is read
// and written from the resolved root without following any link, so a link swapped in
// meanwhile is refused rather than read.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace wexly::AgentsFile {

// Larger files are not extended.
constexpr qint64 maximumBytes = 1024 * 1024;

struct Target {
    QString path;        // the file itself, every link resolved
    bool exists = false; // a regular file is there; otherwise nothing is
    QString root;        // the resolved project root
    QString relative;    // the file below it
};

// Nothing when the name may be neither read nor written.
std::optional<Target> resolve(const QString& root);

// The text of a new file: a heading with the project's name, a blank line and the trimmed
// instructions when there are any.
QString createdText(const QString& projectName, const QString& instructions);
// The existing text (or a heading when there is none) followed by a blank line and the
// trimmed instructions; nothing when the instructions are blank.
std::optional<QString> extendedText(const std::optional<QString>& existing, const QString& projectName,
                                    const QString& instructions);

// Writes a new file; never replaces one that appeared since `resolve`.
bool create(const Target& target, const QString& text);

// Moves the instructions into the file: read as UTF-8 (a missing file starts from a
// heading), extended and replaced atomically, keeping the file's permissions. A file over the
// size limit or not UTF-8 text stays as it is. Whether the instructions landed.
bool extend(const Target& target, const QString& projectName, const QString& instructions);

} // namespace wexly::AgentsFile

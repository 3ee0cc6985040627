// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>

namespace wexly {

// Who has a file open, as the system tells.
namespace FileWriters {

// Whether a process this user may look into holds the file open for writing (its open files in
// /proc, matched by device and inode). Processes of other users are not seen; a file that does
// not exist has no writer.
bool openForWriting(const QString& path);

} // namespace FileWriters

} // namespace wexly

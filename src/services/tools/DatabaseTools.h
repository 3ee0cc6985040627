// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The board database tools: read_database lists the board's databases or reads a page of one,
// create_database makes one with a table view of it, update_database applies a list of edits.
// The writing tools accept `plan: true` for a dry run on a copy. Changes go through the host's
// one edit path as one activity each. Main thread.

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace wexly {

struct Author;
class BoardToolHost;
class JSONValue;

namespace BoardTools {
struct Outcome;
}

namespace DatabaseTools {

const QStringList& names();
BoardTools::Outcome execute(const QString& name, const JSONValue& input, BoardToolHost& host, const Author& author);

} // namespace DatabaseTools
} // namespace wexly

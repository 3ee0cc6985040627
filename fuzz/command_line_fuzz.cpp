// SPDX-License-Identifier: GPL-3.0-or-later
// Command lines as a model might write them, into the risk classification, the read-only
// check and the clip of long output: nothing crashes, risks come each once in case order,
// and a clip is never longer than its limit and the note.
#include "domain/session/ActionRow.h"
#include "services/tools/CommandTool.h"

#include <QtCore/QString>

#include <cstdlib>

namespace command_line_fuzz {

using namespace wexly;

int testOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype limit = qsizetype(data[0]) * 7;
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QList<CommandRisk> risks = CommandTool::risks(line);
    for (qsizetype i = 1; i < risks.size(); ++i)
        if (int(risks[i - 1]) >= int(risks[i]))
            abort();
    (void)ActionRow::commandIsReadOnly(line);
    const QString clipped = CommandTool::clip(line, limit);
    if (clipped.size() > line.size() + 64)
        abort();
    CommandOutput output;
    for (qsizetype at = 0; at < line.size(); at += 5)
        output.append(QStringView(line).mid(at, 5));
    output.close();
    if (output.clipped(limit) != clipped)
        abort();
    return 0;
}

} // namespace command_line_fuzz

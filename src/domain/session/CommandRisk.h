// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

namespace wexly {

// Risk classes of a shell command line, shown on its permission card.
enum class CommandRisk { sendsOut, runsDownloaded, deletes, secrets, history, admin, system };

QString toString(CommandRisk risk);
bool fromString(QStringView text, CommandRisk& out);
const QList<CommandRisk>& allCommandRisks();
// The sentence on the card, looked up for translation.
QString label(CommandRisk risk);
// The icon beside it, a name of the symbol catalogue.
QString symbol(CommandRisk risk);

inline size_t qHash(CommandRisk risk, size_t seed = 0) noexcept
{
    return ::qHash(int(risk), seed);
}

} // namespace wexly

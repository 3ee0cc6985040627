// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/PerfFlags.h"

#include <QtCore/QCoreApplication>

namespace wexly {

// Reads the switches as a set, so order and repeats do not matter; off() parses on its first call,
// which therefore has to come after the application object exists.
QSet<QString> PerfFlags::parse(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--off"));
    if (at < 0 || at + 1 >= arguments.size())
        return {};
    const QStringList pieces = arguments[at + 1].split(u',', Qt::SkipEmptyParts);
    return QSet<QString>(pieces.begin(), pieces.end());
}

const QSet<QString>& PerfFlags::off()
{
    static const QSet<QString> flags = parse(QCoreApplication::arguments());
    return flags;
}

} // namespace wexly

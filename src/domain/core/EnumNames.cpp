// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/EnumNames.h"

#include <QtCore/QCoreApplication>

namespace wexly {

// Looks interface texts up through Qt's translator under one shared context, "Wexly".
QString localizedText(const char* japanese)
{
    return QCoreApplication::translate("Wexly", japanese);
}

QString localizedText(const char* key, const char* defaultText)
{
    const QString text = QCoreApplication::translate("Wexly", key);
    // Qt returns the key itself when no translation exists, so equality selects the default.
    return text == QLatin1StringView(key) ? QString::fromUtf8(defaultText) : text;
}

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

namespace wexly::SessionText {

// An interface text looked up by its Japanese key, its "%@" and "%lld" filled in order.
QString localized(const char* key, const QList<QString>& arguments = {});

// The first `count` user-perceived characters of the text (all of it when it has no more);
// stops looking once it has them, so a long text costs no more than its prefix.
QStringView firstCharacters(QStringView text, qsizetype count);
// Whether the text has more than `count` user-perceived characters.
bool hasMoreCharactersThan(QStringView text, qsizetype count);

} // namespace wexly::SessionText

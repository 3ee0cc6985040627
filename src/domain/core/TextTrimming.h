// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>

namespace wexly {

// Spaces (any Unicode space separator) and tabs; line breaks are not blanks here.
bool isBlank(QChar c);
// Any Unicode white space, line breaks included.
bool isWhitespaceOrNewline(QChar c);

// Without spaces and tabs at both ends; line breaks stay.
QString trimmedBlanks(QStringView text);
// Without ASCII spaces and tabs at both ends; other blanks stay.
QString trimmedSpacesAndTabs(QStringView text);
// Without white space and line breaks at both ends.
QString trimmedWhitespace(QStringView text);

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

namespace wexly::SessionText {

// An interface text looked up by its Japanese key, its "%@" and "%lld" filled in order.
QString localized(const char* key, const QList<QString>& arguments = {});

} // namespace wexly::SessionText

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>

namespace wexly::SystemUser {

// The full name of the account running the process (its user database entry's name field up
// to the first comma); empty when it has none.
QString fullName();

// The name part of a user database entry's comment field ("Ada Lovelace,Room 1,,").
QString fullNameFromGecos(const QByteArray& gecos);

} // namespace wexly::SystemUser

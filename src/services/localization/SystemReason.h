// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Why a file operation failed, for a person: the cause in the interface's language where it is
// one a person can act on (a full disk, a missing permission), and the system's own text, in
// whatever language the system speaks, only as the detail on a line of its own.
#include <QtCore/QString>

namespace wexly::SystemReason {

// The cause (when known) and the detail line, for an errno value.
QString described(int code);

} // namespace wexly::SystemReason

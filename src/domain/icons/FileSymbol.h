// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>

namespace wexly::FileIcon {

// The system symbol shown for a file when there is no icon image, chosen by its extension.
QString symbol(const QString& name);

} // namespace wexly::FileIcon

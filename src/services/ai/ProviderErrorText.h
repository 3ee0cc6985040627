// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/session/ProviderError.h"
#include "services/ai/ModelProvider.h"

#include <QtCore/QString>

namespace wexly {

// What the person reads about a failed model call, in the interface language.
QString errorDescription(const ProviderError& error);
// The same for any end: empty for a normal one, the failure's own text below the service.
QString errorDescription(const StreamEnd& end);

} // namespace wexly

// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/TestRun.h"

#include <QtCore/QtGlobal>

namespace wexly::TestRun {

// Tests only that the variable exists, so an empty value counts too.
bool isRunning()
{
    return qEnvironmentVariableIsSet("XCTestConfigurationFilePath");
}

} // namespace wexly::TestRun

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace wexly::TestRun {

// Whether the process runs under the test runner: the variable "XCTestConfigurationFilePath"
// is set (our test main sets it). Start-up prompts, the one-time settings copy and the like
// stay away while it is.
bool isRunning();

} // namespace wexly::TestRun

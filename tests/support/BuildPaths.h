// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Absolute paths of this build: the source folders the tests and benchmarks read, and the
// programs the build made. Each binary gets them from one small generated file, so no other
// file's compilation depends on where the clone lies and the compiler cache serves every clone.

#include <QtCore/QString>

namespace wexly::build {

// The tests folder of the sources, followed by `relative` ("/fixtures/boards").
QString testData(const char* relative = "");
// The benchmarks' data folder, followed by `relative`.
QString benchData(const char* relative = "");
// The root of the sources, followed by `relative` ("/third_party/...").
QString sourceTree(const char* relative = "");
// A program of this build by its target name ("wexly"); empty for one the binary was not given.
QString program(const char* target);

} // namespace wexly::build

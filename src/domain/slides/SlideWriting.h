// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>

namespace wexly::SlideWriting {

// How an agent builds slides from board parts, in the words the tools accept.
QString guideText();

} // namespace wexly::SlideWriting

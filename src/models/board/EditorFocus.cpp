// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/EditorFocus.h"

namespace wexly {

EditorFocus::~EditorFocus() = default;

} // namespace wexly

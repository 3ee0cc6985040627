// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/tools/SlideWebRenderer.h"

namespace wexly {

namespace {

// Keeps the process-wide renderer as a plain pointer, null until set; replacing it does not delete
// the previous one.
SlideWebRenderer* theSlideRenderer = nullptr;

} // namespace

SlideWebRenderer* sharedSlideRenderer() { return theSlideRenderer; }

void setSharedSlideRenderer(SlideWebRenderer* renderer) { theSlideRenderer = renderer; }

} // namespace wexly

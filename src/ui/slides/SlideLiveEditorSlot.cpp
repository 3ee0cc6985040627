// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/slides/SlideLiveEditorSlot.h"

namespace wexly::SlideLiveEditorSlot {

namespace {

// Holds the one process-wide factory, empty until setMake() fills it; make() returns null as long
// as it is empty.
Make& registered()
{
    static Make value;
    return value;
}

} // namespace

void setMake(Make make) { registered() = std::move(make); }

std::unique_ptr<CanvasLayer> make(const CanvasContext& context)
{
    return registered() ? registered()(context) : nullptr;
}

} // namespace wexly::SlideLiveEditorSlot

// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/SlidePictures.h"

#include "models/board/ObservedFieldSupport.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace slide_pictures_tests {

using namespace wexly;

namespace {

TEST(SlidePicturesObservation, AnEqualValueSignalsNothingAndAnotherSignalsOnce)
{
    using M = SlidePictures;
    const observed_test::ObservedField<M> field{
        "slideThumbVersion", &M::slideThumbVersionChanged, [](M& m) { m.setSlideThumbVersion(m.slideThumbVersion()); },
        [](M& m) { m.setSlideThumbVersion(1); }};
    SlidePictures pictures;
    observed_test::expectSignalsOnlyRealChanges(pictures, field);
}

} // namespace

} // namespace slide_pictures_tests

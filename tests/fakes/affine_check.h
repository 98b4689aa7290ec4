// Checks where a drawn picture's transform puts a point of the picture:
//   EXPECT_TRUE(mapsTo(call.transform, 0, 0, 960, 540)) << "centre";
// Screen units, to within 1e-9.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "logic/core/platform.h"

namespace fakes {

inline ::testing::AssertionResult mapsTo(const shardfall::Affine& t, double x, double y, double screenX,
                                         double screenY) {
    double outX = 0, outY = 0;
    t.apply(x, y, outX, outY);
    if (std::abs(outX - screenX) <= 1e-9 && std::abs(outY - screenY) <= 1e-9) return ::testing::AssertionSuccess();
    std::ostringstream what;
    what.precision(17);
    what << "picture point (" << x << ", " << y << ") lands on (" << outX << ", " << outY << "), not on ("
         << screenX << ", " << screenY << ")";
    return ::testing::AssertionFailure() << what.str();
}

}  // namespace fakes

/*
 * Builds up a transform by changing its six coefficients in place, each step returning the object
 * for chaining, so call order matters.
 */
#include "logic/core/affine.h"

#include "logic/core/trig.h"

namespace shardfall {

Affine& Affine::translate(double x, double y) {
    tx += x;
    ty += y;
    return *this;
}

Affine& Affine::scale(double s) {
    a *= s;
    b *= s;
    c *= s;
    d *= s;
    // The offset scales too: translate(10, 0) then scale(2) leaves tx at 20.
    tx *= s;
    ty *= s;
    return *this;
}

Affine& Affine::rotate(double angle) {
    const auto [sn, cs] = sinCos(angle);
    // (x, y) -> (x·cos − y·sin, x·sin + y·cos), applied after the current steps.
    Affine r = *this;
    // Reads from the copy, since b still needs the old a.
    a = cs * r.a - sn * r.b;
    b = sn * r.a + cs * r.b;
    c = cs * r.c - sn * r.d;
    d = sn * r.c + cs * r.d;
    tx = cs * r.tx - sn * r.ty;
    ty = sn * r.tx + cs * r.ty;
    return *this;
}

void Affine::apply(double x, double y, double& outX, double& outY) const {
    outX = a * x + c * y + tx;
    outY = b * x + d * y + ty;
}

}  // namespace shardfall

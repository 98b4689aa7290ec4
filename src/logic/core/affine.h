// The affine transform with which every picture is drawn.
#pragma once

namespace shardfall {

// 2-D affine transform from image pixel coordinates to screen units:
//   x' = a·x + c·y + tx,   y' = b·x + d·y + ty
// Screen units: the logical screen (1920 wide), x to the right, y downwards.
// Angles are radians; a positive angle turns clockwise on the screen.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // Each of these applies a further step after the ones already in `*this`.
    Affine& translate(double x, double y);
    Affine& scale(double s);
    Affine& rotate(double angle);

    void apply(double x, double y, double& outX, double& outY) const;
};

}  // namespace shardfall

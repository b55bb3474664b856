/*
 * Supplies the shared geometry constants and the rectangle and affine arithmetic used to move
 * between coordinate spaces. A transform maps x to a*x + c*y + tx and y to b*x + d*y + ty. The
 * translate, rotate and scale helpers each build a simple transform and hand it to after, so they
 * act on a point before the existing transform does.
 */
#include "engine/Geometry.h"

#include <algorithm>

namespace engine {

const Vec2 Vec2::ZERO{0, 0};
const Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
const Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0, 0};
const Vec2 Vec2::ANCHOR_TOP_LEFT{0, 1};
const Vec2 Vec2::ANCHOR_BOTTOM_RIGHT{1, 0};
const Vec2 Vec2::ANCHOR_TOP_RIGHT{1, 1};
const Size Size::ZERO{0, 0};
const Rect Rect::ZERO{0, 0, 0, 0};
const Color3B Color3B::WHITE{255, 255, 255};
const Color3B Color3B::BLACK{0, 0, 0};
const Color3B Color3B::RED{255, 0, 0};
const Color3B Color3B::GREEN{0, 255, 0};
const Color3B Color3B::BLUE{0, 0, 255};
const Color3B Color3B::YELLOW{255, 255, 0};
const Color3B Color3B::GRAY{166, 166, 166};
const AffineTransform AffineTransform::IDENTITY{};

// An empty rectangle is not ignored: joining Rect::ZERO with (10, 10, 5, 5) gives (0, 0, 15, 15).
Rect Rect::unionWithRect(const Rect& r) const {
    float minX = std::min(getMinX(), r.getMinX());
    float minY = std::min(getMinY(), r.getMinY());
    float maxX = std::max(getMaxX(), r.getMaxX());
    float maxY = std::max(getMaxY(), r.getMaxY());
    return {minX, minY, maxX - minX, maxY - minY};
}

// Returns the upright box around the four moved corners, so rotation can enlarge it: a unit square
// turned by 45 degrees gives sides of about 1.41.
Rect AffineTransform::apply(const Rect& r) const {
    Vec2 p[4] = {apply(Vec2(r.getMinX(), r.getMinY())), apply(Vec2(r.getMaxX(), r.getMinY())),
                 apply(Vec2(r.getMinX(), r.getMaxY())), apply(Vec2(r.getMaxX(), r.getMaxY()))};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// Applies f first, then this. If this doubles and f shifts by (3, 0), tx becomes 2 * 3 = 6 and the
// point (1, 0) goes to (8, 0).
AffineTransform AffineTransform::after(const AffineTransform& f) const {
    AffineTransform r;
    r.a = a * f.a + c * f.b;
    r.b = b * f.a + d * f.b;
    r.c = a * f.c + c * f.d;
    r.d = b * f.c + d * f.d;
    r.tx = a * f.tx + c * f.ty + tx;
    r.ty = b * f.tx + d * f.ty + ty;
    return r;
}

AffineTransform AffineTransform::inverted() const {
    float det = a * d - b * c;
    // A degenerate transform (scale 0) has no inverse; identity keeps callers away from NaN.
    if (det == 0) return IDENTITY;
    float inv = 1.0f / det;
    AffineTransform r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // Undoes the shift in the untransformed space: for scale 2 and tx 6 this gives -12 / 4 = -3,
    // so 8 maps back to 0.5 * 8 - 3 = 1.
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

AffineTransform AffineTransform::translated(float x, float y) const {
    AffineTransform t;
    t.tx = x;
    t.ty = y;
    return after(t);
}

AffineTransform AffineTransform::rotatedClockwise(float degrees) const {
    float rad = degreesToRadians(degrees);
    float cs = std::cos(rad), sn = std::sin(rad);
    AffineTransform t;
    t.a = cs;
    // The signs make positive angles clockwise with y upwards: at 90 degrees (1, 0) goes to (0,
    // -1).
    t.b = -sn;
    t.c = sn;
    t.d = cs;
    return after(t);
}

AffineTransform AffineTransform::scaled(float sx, float sy) const {
    AffineTransform t;
    t.a = sx;
    t.d = sy;
    return after(t);
}

}  // namespace engine

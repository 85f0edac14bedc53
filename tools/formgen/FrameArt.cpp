/*
 * Ray-casts the frames of two small animations, a floppy disk turning about its vertical axis and
 * a globe spinning under a fixed light, each pixel being the mean of a 4 × 4 grid of shading
 * samples. The template render calls a shading lambda at sub-pixel positions. floppyShade casts a
 * ray from a camera on the z axis into the disk, modelled as a rotated box; it textures and lights
 * the face it hits, or finds the wall behind and sends a second ray toward the light to decide the
 * shadow. globeShade treats the round picture as the visible hemisphere and reads land from
 * latitude and longitude. A frame's index over the frame count sets the turn, so the frames
 * together make exactly one revolution.
 */
#include "FrameArt.h"

#include <QColor>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

// Four per axis gives 16 samples per pixel, at sub-cell centres: offsets 0.125, 0.375, 0.625 and
// 0.875.
constexpr int kSamples = 4; // per axis

struct Vec {
    double x = 0, y = 0, z = 0;
    Vec operator+(Vec o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec operator-(Vec o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec operator*(double k) const { return {x * k, y * k, z * k}; }
    double dot(Vec o) const { return x * o.x + y * o.y + z * o.z; }
    // Every vector normalized here has a non-zero z, so its length is never zero.
    Vec normalized() const
    {
        const double n = std::sqrt(dot(*this));
        return {x / n, y / n, z / n};
    }
};

// Channels are doubles on a 0–255 scale, so the 16 samples and highlights above 255 can be summed
// before toQRgb clamps.
struct Rgb {
    double r = 0, g = 0, b = 0;
    Rgb operator+(Rgb o) const { return {r + o.r, g + o.g, b + o.b}; }
    Rgb operator*(double k) const { return {r * k, g * k, b * k}; }
};

Rgb mix(Rgb a, Rgb b, double t)
{
    return a * (1 - t) + b * t;
}

// Hermite smoothstep: 0 at or below edge0, 1 at or above edge1, with smooth(0, 1, 0.5) = 0.25 · 2
// = 0.5.
double smooth(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

QRgb toQRgb(Rgb c)
{
    // Rounding then clamping makes overbright highlights saturate at 255 instead of wrapping.
    auto channel = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
    return qRgb(channel(c.r), channel(c.g), channel(c.b));
}

// Renders a picture by averaging kSamples² rays per pixel.
template <typename Shade> QImage render(int width, int height, Shade shade)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            Rgb sum;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    sum = sum + shade(px + (sx + 0.5) / kSamples, py + (sy + 0.5) / kSamples);
            // Dividing the sum by 16 gives the mean colour of the samples.
            image.setPixel(px, py, toQRgb(sum * (1.0 / (kSamples * kSamples))));
        }
    }
    return image;
}

const Rgb kWhite {255, 255, 255};

// -- floppy disk --

constexpr double kHalf = 15; // half the side of the disk, in pixels
// The whole disk is therefore 2.6 pixels thick.
constexpr double kThick = 1.3; // half its thickness
// The eye sits on the z axis at this distance, looking toward the picture plane z = 0.
constexpr double kEye = 140; // camera distance: a little perspective
// The disk's farthest point from its axis is √(15² + 1.3²) ≈ 15.06, so the wall at −17 is never
// crossed as the disk turns.
constexpr double kWallZ = -17; // the wall behind the disk that takes its shadow
// Pixel position onto which the disk's centre projects in the 50 × 40 frame.
constexpr double kCentreX = 22, kCentreY = 18.5;

enum class Face { Front, Back, Edge };

struct Hit {
    double t;
    Face face;
    Vec local; // hit point in the disk's own frame
    Vec normal; // in world space
};

// The disk's top right corner is cut off, through its whole thickness.
bool inCutCorner(double u, double v)
{
    // u points right and v points down, both in [−1, 1], so the corner (1, −1) scores 2; along the
    // top edge (v = −1) the cut begins at u = 0.78, about 3.3 pixels from the corner.
    return u - v > 1.78;
}

// Slab intersection with a box of half-sizes 15, 15 and 1.3 turned by angle about the vertical
// axis; the ray is moved into the disk's frame instead of moving the box into the world.
std::optional<Hit> hitFloppy(Vec origin, Vec dir, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    // A rotation about y, applied to both origin and direction, since rotation is linear.
    auto toLocal = [&](Vec w) { return Vec {w.x * c - w.z * s, w.y, w.x * s + w.z * c}; };
    const Vec o = toLocal(origin), d = toLocal(dir);
    const std::array<double, 3> half {kHalf, kHalf, kThick};
    const std::array<double, 3> oa {o.x, o.y, o.z}, da {d.x, d.y, d.z};
    double tNear = -1e9, tFar = 1e9;
    int axis = -1;
    double sign = 0;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to a slab either lies inside it for every t or misses the box entirely.
        if (std::abs(da[i]) < 1e-12) {
            if (std::abs(oa[i]) > half[i])
                return std::nullopt;
            continue;
        }
        // If the direction is negative along this axis, the ray enters through the + face, so the
        // swap also flips enterSign to +1.
        double t1 = (-half[i] - oa[i]) / da[i], t2 = (half[i] - oa[i]) / da[i];
        double enterSign = -1;
        if (t1 > t2) {
            std::swap(t1, t2);
            enterSign = 1;
        }
        // The slab entered last holds the face actually hit, so its axis and side give the normal.
        if (t1 > tNear) {
            tNear = t1;
            axis = i;
            sign = enterSign;
        }
        tFar = std::min(tFar, t2);
    }
    // A negative tNear means the box starts behind the origin, so only hits ahead count; the
    // shadow ray cast from the wall relies on this.
    if (tNear > tFar || tNear < 0 || axis < 0)
        return std::nullopt;
    const Vec p = o + d * tNear;
    // A hit whose entry point falls in the cut corner counts as a miss, so what lies behind shows
    // through the corner.
    if (inCutCorner(p.x / kHalf, -p.y / kHalf))
        return std::nullopt;
    Vec localNormal;
    if (axis == 0)
        localNormal = {sign, 0, 0};
    else if (axis == 1)
        localNormal = {0, sign, 0};
    else
        localNormal = {0, 0, sign};
    // Back to world space: the inverse of toLocal.
    const Vec n {
        localNormal.x * c + localNormal.z * s, localNormal.y, -localNormal.x * s + localNormal.z * c};
    // Only the z faces carry textures; at angle 0 the local +z face looks at the eye and is the
    // front.
    const Face face = axis != 2 ? Face::Edge : sign > 0 ? Face::Front : Face::Back;
    return Hit {tNear, face, p, n};
}

bool inRect(double u, double v, double u0, double v0, double u1, double v1)
{
    return u >= u0 && u <= u1 && v >= v0 && v <= v1;
}

const Rgb kBlue {38, 78, 196};
const Rgb kMetal {196, 200, 212};

// The shutter is the same on both sides; its slot shows the dark disk inside.
std::optional<Rgb> shutter(double u, double v)
{
    // The shutter covers the top band of the disk, v from −1.01 to −0.28, since v grows downward.
    if (!inRect(u, v, -0.42, -1.01, 0.38, -0.28))
        return std::nullopt;
    if (inRect(u, v, -0.06, -0.9, 0.16, -0.42))
        return Rgb {52, 52, 64};
    // The metal darkens from kMetal at the top edge toward the inner end of the shutter at v =
    // −0.3.
    return mix(kMetal, Rgb {150, 155, 170}, smooth(-1.0, -0.3, v));
}

Rgb frontTexture(double u, double v)
{
    if (auto metal = shutter(u, v))
        return *metal;
    if (inRect(u, v, -0.78, -0.12, 0.78, 0.96)) {
        // The label, with a red arrow pointing down.
        const bool shaft = std::abs(u) <= 0.13 && v >= 0.02 && v <= 0.46;
        // The head's half-width is (0.86 − v) · 1.05, about 0.46 at v = 0.42 and zero at v = 0.86,
        // so the tip points down.
        const bool head = v >= 0.42 && v <= 0.86 && std::abs(u) <= (0.86 - v) * 1.05;
        if (shaft || head)
            return Rgb {214, 28, 30};
        if (inRect(u, v, -0.7, -0.05, 0.7, -0.01)) // a printed line at the label's top
            return Rgb {150, 170, 220};
        return Rgb {250, 250, 244};
    }
    return kBlue;
}

Rgb backTexture(double u, double v)
{
    if (auto metal = shutter(u, v))
        return *metal;
    // The hub is centred at u = 0, v = 0.18, a little below the middle of the disk.
    const double du = u, dv = v - 0.18;
    const double r = std::sqrt(du * du + dv * dv);
    if (r < 0.3) { // the metal hub with its drive hole
        if (inRect(u, v, -0.06, 0.08, 0.08, 0.24))
            return Rgb {40, 40, 50};
        return mix(kMetal, Rgb {140, 145, 160}, r / 0.3);
    }
    if (inRect(u, v, 0.66, 0.72, 0.82, 0.88)) // write-protect window
        return Rgb {20, 30, 70};
    return kBlue * 0.92;
}

Rgb floppyShade(double px, double py, double angle)
{
    const Vec eye {0, 0, kEye};
    // The pixel maps onto the plane z = 0 with y turned upward and centred on the disk's projected
    // centre.
    const Vec target {px - kCentreX, kCentreY - py, 0};
    const Vec dir = (target - eye).normalized();
    const Vec keyLight = Vec {-0.5, 0.55, 1}.normalized();
    if (auto hit = hitFloppy(eye, dir, angle)) {
        // v is negated so that it grows downward, matching the layout of the texture functions.
        const double u = hit->local.x / kHalf, v = -hit->local.y / kHalf;
        Rgb base;
        switch (hit->face) {
        case Face::Front:
            base = frontTexture(u, v);
            break;
        case Face::Back:
            base = backTexture(-u, v); // seen from behind, the back's own left is our right
            break;
        case Face::Edge:
            base = Rgb {24, 46, 128};
            break;
        }
        const double diffuse = std::max(0.0, hit->normal.dot(keyLight));
        // The light vector reflected about the normal; its closeness to the direction back to the
        // eye (−dir), raised to the 24th power, gives a narrow highlight.
        const Vec reflected = hit->normal * (2 * hit->normal.dot(keyLight)) - keyLight;
        const double specular = std::pow(std::max(0.0, reflected.dot(dir * -1)), 24);
        // An ambient term of 0.6 keeps faces turned away from the light at 60% of their texture
        // colour.
        return base * (0.6 + 0.45 * diffuse) + kWhite * (0.3 * specular);
    }
    // The wall: in shadow where the disk stands between it and the light.
    const double t = (kWallZ - eye.z) / dir.z;
    const Vec onWall = eye + dir * t;
    const Vec toLight = Vec {-0.2, 0.26, 1}.normalized();
    // Any hit along the ray from the wall point toward the light means the disk stands in between.
    if (hitFloppy(onWall, toLight, angle))
        return Rgb {178, 180, 192};
    return kWhite;
}

// -- globe --

constexpr double kRadius = 18;
constexpr double kGlobeX = 19.5, kGlobeY = 19.2;
constexpr double kTilt = 0.36; // axis leaning to the right, in radians

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

// Land where a point lies inside one of a few rounded blobs, with a ragged coast.
double landLevel(double lon, double lat)
{
    struct Blob {
        double lon, lat, radius;
    };
    static const std::array<Blob, 12> blobs {{
        {-105, 48, 26},
        {-80, 30, 14},
        {-88, 12, 9},
        {-60, -12, 22},
        {-66, -38, 12},
        {-42, 72, 12},
        {18, 8, 24},
        {25, -22, 14},
        {15, 50, 14},
        {80, 50, 32},
        {105, 22, 16},
        {134, -25, 14},
    }};
    // Starting at −1 floors the level far from every blob, where 1 − distance / radius can fall to
    // about −19 for the 9° blob.
    double level = -1;
    for (const Blob& b : blobs) {
        // Spherical law of cosines: the cosine of the angular distance to the blob centre, clamped
        // against rounding before acos.
        const double c = std::sin(radians(lat)) * std::sin(radians(b.lat))
            + std::cos(radians(lat)) * std::cos(radians(b.lat)) * std::cos(radians(lon - b.lon));
        const double distance = std::acos(std::clamp(c, -1.0, 1.0)) * 180 / std::numbers::pi;
        // Each blob gives 1 at its centre, falling linearly to 0 at its radius in degrees; land is
        // wherever the final sum is positive.
        level = std::max(level, 1 - distance / b.radius);
    }
    const double l = radians(lon), p = radians(lat);
    // The ripple adds at most ±0.32, so coasts wander by up to about a third of a blob's radius.
    const double ragged = 0.16 * std::sin(5 * l + 1.3) * std::cos(4 * p + 0.4)
        + 0.1 * std::sin(11 * l - 7 * p + 0.8) + 0.06 * std::sin(17 * l + 13 * p);
    return level + ragged;
}

Rgb globeShade(double px, double py, double turn)
{
    const double dx = (px - kGlobeX) / kRadius, dy = (kGlobeY - py) / kRadius;
    const double r2 = dx * dx + dy * dy;
    // Outside the globe's outline.
    if (r2 > 1) {
        // A soft shadow on the table below the globe.
        const double sx = (px - kGlobeX - 1.5) / 13, sy = (py - 40) / 2.0;
        const double d = sx * sx + sy * sy;
        return d < 1 ? mix(Rgb {185, 185, 195}, kWhite, smooth(0.3, 1.0, d)) : kWhite;
    }
    // Seen orthographically, a point on the unit sphere is its own normal, so z follows from r2.
    const Vec n {dx, dy, std::sqrt(1 - r2)};
    // Undo the axis tilt, then read latitude and longitude on the turning sphere.
    const double ct = std::cos(kTilt), st = std::sin(kTilt);
    const Vec a {n.x * ct - n.y * st, n.x * st + n.y * ct, n.z};
    const double lat = std::asin(std::clamp(a.y, -1.0, 1.0)) * 180 / std::numbers::pi;
    // Longitude 0 faces the viewer; because turn is subtracted, a feature appears where the angle
    // equals its longitude plus turn, so it drifts to the right from frame to frame.
    const double lon = std::atan2(a.x, a.z) * 180 / std::numbers::pi - turn;

    const double land = landLevel(lon, lat);
    const Rgb ocean = mix(Rgb {40, 110, 215}, Rgb {22, 62, 160}, std::abs(lat) / 90);
    const Rgb green
        = mix(Rgb {70, 155, 60}, Rgb {165, 145, 85}, smooth(-0.3, 0.5, std::sin(radians(lon * 3 + lat * 2))));
    // Land darkens toward forest green as its level rises to 0.5.
    Rgb base = land > 0 ? mix(green, Rgb {48, 120, 50}, smooth(0, 0.5, land)) : ocean;
    if (std::abs(lat) > 72 + 4 * std::sin(radians(lon * 4)))
        base = Rgb {238, 242, 248};

    const Vec light = Vec {-0.55, 0.55, 0.65}.normalized();
    const double diffuse = std::max(0.0, n.dot(light));
    const Vec reflected = n * (2 * n.dot(light)) - light;
    // The view direction is +z, so reflected.z measures the highlight; water shines more than land
    // (0.55 against 0.15).
    const double specular = std::pow(std::max(0.0, reflected.z), 30) * (land > 0 ? 0.15 : 0.55);
    // Up to a 25% blend toward sky blue as r2 goes from 0.75 to 1.
    const double rim = smooth(0.75, 1.0, r2) * 0.25; // a touch of atmosphere at the edge
    return mix(base * (0.3 + 0.8 * diffuse) + kWhite * specular, Rgb {150, 190, 255}, rim);
}

} // namespace

QImage floppyFrame(int index, int count)
{
    // index / count of a turn, so 36 frames step by 10°.
    const double angle = 2 * std::numbers::pi * index / count;
    return render(50, 40, [angle](double x, double y) { return floppyShade(x, y, angle); });
}

QImage globeFrame(int index, int count)
{
    const double turn = 360.0 * index / count;
    return render(39, 42, [turn](double x, double y) { return globeShade(x, y, turn); });
}

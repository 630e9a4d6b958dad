/*
 * Draws a rotating wireframe cube into a surface the object owns. init builds the corners and that
 * surface and must run before draw, which clears the surface, renders the current angle and then
 * advances it. render projects the corners and hands twelve edges to drawLine, which also shifts
 * the shared trail, so the order of the edges is the order of the trail.
 */
#include "gfx/cube.h"

#include <cmath>
#include <utility>

#include "tio/video.h"

namespace gfx {

namespace {

constexpr float kPi = 3.1416f;      // the rotation's own, shorter pi
constexpr float kDistance = 300.0f; // from the eye to the cube's centre
constexpr float kFocal = 500.0f;

inline float radians(float degrees)
{
    return (degrees * kPi) / 180.0f;
}

}  // namespace

Cube::Cube() = default;

Cube::~Cube()
{
    if (surface) SDL_FreeSurface(surface);
}

Cube::Cube(Cube&& other) noexcept
{
    *this = std::move(other);
}

Cube& Cube::operator=(Cube&& other) noexcept
{
    // Without this test, self-assignment would free the picture and then lose the pointer.
    if (this == &other) return *this;
    if (surface) SDL_FreeSurface(surface);
    surface = other.surface;
    // Leaves one owner, so the two destructors cannot free the same picture twice.
    other.surface = nullptr;
    manager = other.manager;
    angle = other.angle;
    for (int i = 0; i < 8; ++i) {
        vx[i] = other.vx[i];
        vy[i] = other.vy[i];
        vz[i] = other.vz[i];
        rx[i] = other.rx[i];
        ry[i] = other.ry[i];
        rz[i] = other.rz[i];
        sx[i] = other.sx[i];
        sy[i] = other.sy[i];
    }
    for (int k = 0; k < kTrailLength; ++k) trail[k] = other.trail[k];
    drawLines = other.drawLines;
    drawTrail = other.drawTrail;
    drawFirst = other.drawFirst;
    width = other.width;
    height = other.height;
    return *this;
}

void Cube::init(tio::Manager* m, int a)
{
    manager = m;
    const int h = a / 2;
    for (int i = 0; i < 8; ++i) {
        // Corners 0 to 3 go round one face and 4 to 7 repeat it at the other depth. For a = 10,
        // corners 0, 1, 2 and 3 have x, y = (5, 5), (-5, 5), (-5, -5) and (5, -5).
        vx[i] = static_cast<float>(h - a * (((i + 1) / 2) % 2));
        vy[i] = static_cast<float>(h - a * ((i / 2) % 2));
        vz[i] = static_cast<float>(h - a * ((i / 4) % 2));
    }
    width = height = 3 * a;
    if (surface) SDL_FreeSurface(surface);
    surface = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0, 0, 0, 0);
}

SDL_Surface* Cube::draw(float f, int speed, bool lines, bool trailOn, bool first)
{
    drawLines = lines;
    drawTrail = trailOn;
    drawFirst = first;
    SDL_FillRect(surface, nullptr, tio::kTransparent);
    render(angle, 360.0f - angle, 0.0f);
    angle = angle + static_cast<float>(speed) * f;
    if (!(angle < 360.0f)) angle = 0.0f;  // reset, not wrapped: 358 + 3 gives 0
    return surface;
}

void Cube::render(float a, float b, float c)
{
    const float ra = radians(a), rb = radians(b), rc = radians(c);
    const float s1 = std::sin(ra), c1 = std::cos(ra);
    const float s2 = std::sin(rb), c2 = std::cos(rb);
    const float s3 = std::sin(rc), c3 = std::cos(rc);
    const float halfW = static_cast<float>(width / 2);
    const float halfH = static_cast<float>(height / 2);

    for (int i = 0; i < 8; ++i) {
        const float x = vx[i], y = vy[i], z = vz[i];
        rx[i] = x * (s1 * s2 * s3 + c1 * c3) + y * (s1 * s2 * c3 - c1 * s3) + z * (s1 * c2);
        ry[i] = x * (s3 * c2) + y * (c2 * c3) - z * s2;
        // The added distance keeps the divisor below positive while half the cube's diagonal is
        // under 300; for a = 10 that half is about 8.7.
        rz[i] = x * (c1 * s2 * s3 - s1 * c3) + y * (c1 * s2 * c3 + s1 * s3) + z * (c1 * c2) + kDistance;
        sx[i] = rx[i] * kFocal / rz[i] + halfH;
        sy[i] = ry[i] * kFocal / rz[i] + halfW;
    }

    // Each pass draws the edge joining the two faces at corner i, then one side of each face.
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        drawLine(sx[i], sy[i], sx[i + 4], sy[i + 4]);
        drawLine(sx[i], sy[i], sx[j], sy[j]);
        drawLine(sx[i + 4], sy[i + 4], sx[j + 4], sy[j + 4]);
    }
}

void Cube::drawLine(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float n = std::fabs(dx) > std::fabs(dy) ? std::fabs(dx) : std::fabs(dy);

    // Shifting comes before the length test, so a line too short to draw leaves trail[0] and
    // trail[1] equal.
    for (int k = kTrailLength - 1; k > 0; --k) trail[k] = trail[k - 1];

    const int steps = static_cast<int>(n);
    if (steps < 1) return;  // shorter than one pixel: nothing to draw
    // The longer axis moves one pixel per step: dx = 6, dy = 3 gives steps of 1 and 0.5.
    const float stepX = dx / n;
    const float stepY = dy / n;
    tio::Video* video = manager->video;

    for (int i = 0; i < steps; ++i) {
        x1 = x1 + stepX;
        y1 = y1 + stepY;
        const int px = static_cast<int>(x1);
        const int py = static_cast<int>(y1);
        if (i == 0) {
            // Recorded whatever the flags say, so the trail is current when drawTrail is switched
            // on.
            trail[0] = point{static_cast<float>(px), static_cast<float>(py)};
            if (drawFirst) video->setPixel(surface, px, py, 255, 255, 255);
            if (drawTrail) {
                for (int k = 0; k < kTrailLength; ++k) {
                    const double v = (100 - k) * 2.55;
                    const int tx = static_cast<int>(trail[k].x);
                    const int ty = static_cast<int>(trail[k].y);
                    // From k = 28 on, the tint fits in a byte: 72 * 2.55 + 70 = 253.6, while k =
                    // 27 would reach 256.15 and wrap to 0.
                    if (k < 28) {
                        const auto g = static_cast<unsigned char>(static_cast<int>(v));
                        video->setPixel(surface, tx, ty, g, g, g);
                    } else {
                        video->setPixel(surface, tx, ty, static_cast<unsigned char>(static_cast<int>(v + 30)),
                                        static_cast<unsigned char>(static_cast<int>(v + 60)),
                                        static_cast<unsigned char>(static_cast<int>(v + 70)));
                    }
                }
            }
        } else if (drawLines) {
            video->setPixel(surface, px, py, 255, 255, 255);
        }
    }
}

}  // namespace gfx

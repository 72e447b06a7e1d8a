// The textures of everything that moves: a livery per car type (paint, windows, lamps that
// glow, since the game draws without lighting), the wheels, the backfire flame, the course
// events' train, helicopter and planes, and the HUD's letters and gauge.
#include <algorithm>
#include <cmath>

#include "tools/mediagen/texture_names.h"
#include "tools/mediagen/texture_recipes.h"
#include "tools/mediagen/vehicles.h"

namespace mediagen {

namespace {

// Painting inside one part of a picture, in the part's own coordinates (s across, t down,
// both 0..1); nothing spills into the neighbouring parts.
class Part {
public:
    Part(Canvas& c, const tex::AtlasRect& r) : c_(c), r_(r) {}

    // Calls f once per pixel of the part, with the pixel centre in part coordinates and the
    // pixel's current colour, and stores what f returns. Painters can therefore add light on top
    // of what is already there. Example: on a 128-wide canvas, a part from u 0.25 to 0.5 covers
    // pixels 32..63, and pixel 32 gets s = (32.5/128 − 0.25)/0.25 ≈ 0.016.
    template <class F>
    void each(F f) {
        int x0, x1, y0, y1;
        bounds(x0, x1, y0, y1);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                float s = ((static_cast<float>(x) + 0.5f) / static_cast<float>(c_.width()) - r_.u0) / (r_.u1 - r_.u0);
                float t = ((static_cast<float>(y) + 0.5f) / static_cast<float>(c_.height()) - r_.v0) / (r_.v1 - r_.v0);
                c_.at(x, y) = f(s, t, c_.at(x, y));
            }
    }
    // Maps both corners from part to canvas coordinates; the drawing and the blending by alpha are
    // left to the canvas.
    void rect(float s0, float t0, float s1, float t1, Rgb colour, float alpha = 1) {
        c_.rect(u(s0), v(t0), u(s1), v(t1), colour, alpha);
    }
    // The radii scale by the part's width and height separately, so a circle in part units becomes
    // an ellipse when the part is not square on the canvas.
    void ellipse(float s, float t, float rs, float rt, Rgb colour, float alpha = 1) {
        c_.ellipse(u(s), v(t), rs * (r_.u1 - r_.u0), rt * (r_.v1 - r_.v0), colour, alpha);
    }
    // Light added round a point, kept inside the part.
    void glow(float s0, float t0, float rs, float rt, Rgb colour) {
        // Adds the colour scaled by (1 − d)², where d is the squared normalised distance from the
        // centre. At the centre the full colour is added; at half the radius d is 0.25 and the
        // share is 0.5625; at and beyond the ellipse nothing is added. Because it runs through
        // each, it only touches pixels of the part.
        each([&](float s, float t, Rgb p) {
            float ds = (s - s0) / rs, dt = (t - t0) / rt;
            float d = ds * ds + dt * dt;
            return d < 1 ? p + colour * ((1 - d) * (1 - d)) : p;
        });
    }
    // The height is given as a fraction of the part's height; how the text is placed around (s, t)
    // is up to the canvas.
    void text(float s, float t, float height, const std::string& words, Rgb colour) {
        c_.text(u(s), v(t), height * (r_.v1 - r_.v0), words, colour);
    }

private:
    float u(float s) const { return r_.u0 + (r_.u1 - r_.u0) * s; }
    float v(float t) const { return r_.v0 + (r_.v1 - r_.v0) * t; }
    // Rounds the rectangle's edges to whole pixels; each treats the end values as exclusive, so a
    // part from u 0.25 to 0.5 on 128 pixels covers 32..63.
    void bounds(int& x0, int& x1, int& y0, int& y1) const {
        x0 = static_cast<int>(std::lround(r_.u0 * static_cast<float>(c_.width())));
        x1 = static_cast<int>(std::lround(r_.u1 * static_cast<float>(c_.width())));
        y0 = static_cast<int>(std::lround(r_.v0 * static_cast<float>(c_.height())));
        y1 = static_cast<int>(std::lround(r_.v1 * static_cast<float>(c_.height())));
    }
    Canvas& c_;
    tex::AtlasRect r_;
};

// ---- cars --------------------------------------------------------------------------------

enum class Stripes { None, Twin, SideBand, TwoTone, Slashes };

struct LiveryStyle {
    const char* kind;
    Stripes stripes;
    Rgb accent;
};

// Each kind must equal a car's livery kind (its folder) in carSpecs, because carLivery looks its
// spec up by that string; the accent colours the stripes.
const LiveryStyle kLiveries[] = {
    {"gta", Stripes::Twin, {235, 235, 228}},      {"gtr", Stripes::TwoTone, {40, 42, 48}},
    {"hf", Stripes::SideBand, {200, 30, 36}},     {"ns", Stripes::Twin, {20, 20, 22}},
    {"rsr", Stripes::Slashes, {20, 20, 24}},      {"s13", Stripes::SideBand, {190, 192, 200}},
    {"sl", Stripes::SideBand, {214, 176, 80}},    {"wrx", Stripes::Slashes, {230, 190, 60}},
};

// Linear search over carSpecs by livery kind; returns nullptr when no spec matches.
const CarSpec* specOf(const std::string& kind) {
    for (const CarSpec& c : carSpecs())
        if (liveryKind(c) == kind) return &c;
    return nullptr;
}

// Paint that catches the street lights: a bright line along the shoulder, darker below.
Rgb bodyPaint(Rgb paint, float t) {
    // Shades from 1.12 times the paint at the top to 0.70 at the foot (0.91 at t 0.5); the band t
    // 0.06..0.13 gets a fixed lift as the shoulder's highlight.
    Rgb p = paint * (1.12f - 0.42f * t);
    if (t > 0.06f && t < 0.13f) p = p + Rgb{60, 58, 52};
    return p;
}

// Takes the Part by value; it only holds the canvas reference and a rectangle, so the painting
// still lands on the shared canvas.
void glass(Part g, bool lit) {
    g.each([&](float s, float t, Rgb) {
        // Blue-grey, darkening from the top of the glass to its foot.
        Rgb p = mix(Rgb{44, 56, 76}, Rgb{14, 20, 32}, t);
        // The city's lights slide over the glass as a diagonal streak.
        float streak = std::fabs(s + 0.6f * t - 0.55f);
        // The streak is centred on the line s + 0.6t = 0.55 (for example s 0.25 at t 0.5) and
        // fades linearly to nothing 0.06 either side of it.
        if (streak < 0.06f) p = p + Rgb{60, 66, 80} * (1 - streak / 0.06f);
        if (lit) p = p + Rgb{40, 30, 10} * (1 - t);  // the cab's own light
        // A dark frame, 4% at the sides and 6% at top and foot, set last so it covers both the
        // streak and the cab light.
        if (s < 0.04f || s > 0.96f || t < 0.06f || t > 0.94f) p = Rgb{8, 8, 10};
        return p;
    });
}

// Two lamps centred at s 0.19 and 0.81 between t0 and t1. The glow goes first so the solid lamp
// covers its centre. An amber strip then sits on the outer side of each lamp: 0.04..0.08 on the
// left and 0.92..0.96 on the right.
void headLamps(Part f, float t0, float t1) {
    for (float s : {0.19f, 0.81f}) {
        f.glow(s, (t0 + t1) / 2, 0.2f, 0.45f, Rgb{90, 80, 50});
        f.rect(s - 0.11f, t0, s + 0.11f, t1, Rgb{255, 246, 214});
        f.rect(s + (s < 0.5f ? -0.15f : 0.11f), t0, s + (s < 0.5f ? -0.11f : 0.15f), t1, Rgb{255, 170, 40});
    }
}

// Placed like headLamps: a red glow, then a red lamp 0.26 wide, then a brighter core over the
// middle 40% of the lamp's height.
void tailLamps(Part r, float t0, float t1) {
    for (float s : {0.19f, 0.81f}) {
        r.glow(s, (t0 + t1) / 2, 0.22f, 0.5f, Rgb{110, 10, 6});
        r.rect(s - 0.13f, t0, s + 0.13f, t1, Rgb{235, 24, 20});
        r.rect(s - 0.08f, t0 + (t1 - t0) * 0.3f, s + 0.08f, t1 - (t1 - t0) * 0.3f, Rgb{255, 120, 100});
    }
}

// A dark border 0.2 by 0.12 around the plate colour, then four dark bars 0.02 wide and 0.04 apart,
// set symmetrically about s.
void plate(Part p, float s, float t, Rgb colour) {
    p.rect(s - 0.1f, t - 0.06f, s + 0.1f, t + 0.06f, Rgb{30, 30, 30});
    p.rect(s - 0.09f, t - 0.05f, s + 0.09f, t + 0.05f, colour);
    for (int k = 0; k < 4; ++k) p.rect(s - 0.07f + 0.04f * static_cast<float>(k), t - 0.03f, s - 0.05f + 0.04f * static_cast<float>(k), t + 0.03f, Rgb{40, 40, 40});
}

// Dereferences the spec found by the style's kind, so every kind in kLiveries must be present in
// carSpecs. The whole canvas is first filled with the paint, so atlas areas outside the named
// parts still carry the car's colour. Stripes are drawn before the sill, seams and handle, which
// therefore cross them.
void carLivery(Canvas& c, const LiveryStyle& style) {
    const CarSpec& spec = *specOf(style.kind);
    const CarShape shape = carShape(spec);
    const Rgb paint = rgb(spec.paint);
    c.each([&](float, float, Rgb) { return paint; });

    Part side(c, tex::kLiverySide);
    side.each([&](float, float t, Rgb) { return bodyPaint(paint, t); });
    if (style.stripes == Stripes::TwoTone) side.rect(0, 0.55f, 1, 1, style.accent);
    if (style.stripes == Stripes::SideBand) side.rect(0, 0.42f, 1, 0.54f, style.accent);
    if (style.stripes == Stripes::Slashes)
        for (float s : {0.3f, 0.62f}) {
            side.rect(s, 0.2f, s + 0.035f, 0.8f, style.accent);
            side.rect(s + 0.06f, 0.2f, s + 0.08f, 0.8f, style.accent);
        }
    side.rect(0, 0.86f, 1, 1, paint * 0.35f);  // the sill
    for (float s : {0.37f, 0.63f}) side.rect(s - 0.004f, 0.04f, s + 0.004f, 0.86f, paint * 0.3f);  // door seams
    side.rect(0.56f, 0.2f, 0.6f, 0.26f, paint * 0.4f);  // a handle
    // Wheel arches: dark wells round the wheels.
    const float hl = shape.length / 2, deep = shape.beltY - shape.floorY;
    // The code takes side t as 0 at the belt line and 1 at the floor, so the wheel centre, at
    // height wheelR, lies at (beltY − wheelR)/deep. Along s, z = −hl maps to 0 and z = hl to 1.
    // The arch radius is 1.15 wheel radii, scaled separately on each axis.
    const float archT = (shape.beltY - shape.wheelR) / deep;
    for (float z : {-shape.wheelZ, shape.wheelZ})
        side.ellipse((z + hl) / (2 * hl), archT, shape.wheelR * 1.15f / (2 * hl), shape.wheelR * 1.15f / deep, Rgb{12, 12, 14});

    Part front(c, tex::kLiveryFront);
    // The upper part uses bodyPaint at 0.6t, so the shading falls only to about 0.96 of the paint
    // by the cut at t 0.62. Below the cut the front is a flat half-dark lower nose.
    front.each([&](float, float t, Rgb) { return t > 0.62f ? paint * 0.5f : bodyPaint(paint, t * 0.6f); });
    // A dark grille box; the loop lays four paint-coloured slats, 0.02 high and 0.05 apart, across
    // it.
    front.rect(0.34f, 0.36f, 0.66f, 0.6f, Rgb{18, 18, 20});
    for (int k = 0; k < 4; ++k) front.rect(0.35f, 0.39f + 0.05f * static_cast<float>(k), 0.65f, 0.41f + 0.05f * static_cast<float>(k), paint * 0.5f);
    headLamps(front, 0.12f, 0.34f);
    plate(front, 0.5f, 0.78f, Rgb{220, 220, 206});

    Part rear(c, tex::kLiveryRear);
    // Shaded like the front, with the dark lower band starting at t 0.65.
    rear.each([&](float, float t, Rgb) { return t > 0.65f ? paint * 0.45f : bodyPaint(paint, t * 0.6f); });
    tailLamps(rear, 0.12f, 0.32f);
    // A yellow plate (t 0.46..0.58), set between the tail lamps and the dark lower band.
    plate(rear, 0.5f, 0.52f, Rgb{236, 214, 80});

    Part top(c, tex::kLiveryTop);
    top.each([&](float s, float t, Rgb) {
        // A broad reflection of the sky across the bonnet and roof.
        float band = std::exp(-((t - 0.4f) * (t - 0.4f)) / 0.01f);
        // The paint is lifted slightly toward the centre line: ×1.05 at s 0.5, ×1.0 at the edges.
        return paint * (0.95f + 0.1f * (1 - std::fabs(s - 0.5f))) + Rgb{40, 42, 50} * band;
    });
    if (style.stripes == Stripes::Twin)
        for (float s : {0.41f, 0.53f}) top.rect(s, 0, s + 0.06f, 1, style.accent);
    if (style.stripes == Stripes::TwoTone) top.rect(0, 0.0f, 1, 0.12f, style.accent);
    top.rect(0.44f, 0.12f, 0.56f, 0.2f, paint * 0.4f);  // a bonnet vent

    // The cars' glass is painted without the cab light.
    glass(Part(c, tex::kLiveryGlass), false);
}

// The truck: a white box with the haulier's band and name along its sides, doors at the
// back, a blue cab (its face with the windscreen, its sides in the "top" part).
void truckLivery(Canvas& c) {
    // The cab's blue, and the cargo box's off-white.
    const Rgb blue = rgb(0x3060A0), box{206, 206, 198};
    c.each([&](float, float, Rgb) { return blue; });
    Part side(c, tex::kLiverySide);
    // The side fades from 1.05 to 0.75 of the box colour downward. The sine (u is the part's s
    // here) ripples it by ±3% with a period of 2π/60 ≈ 0.105 of the length, which gives roughly
    // nine and a half ribs.
    side.each([&](float u, float t, Rgb) { return box * (1.05f - 0.3f * t) * (0.97f + 0.03f * std::sin(u * 60)); });
    side.rect(0, 0.62f, 1, 0.74f, blue);
    side.text(0.5f, 0.36f, 0.34f, "VELMOR 物流", Rgb{40, 70, 130});
    side.rect(0, 0.94f, 1, 1, Rgb{40, 40, 42});
    Part rear(c, tex::kLiveryRear);
    rear.each([&](float s, float t, Rgb) {
        Rgb p = box * (1.0f - 0.25f * t);
        // A dark seam 0.02 wide down the middle splits the rear into two doors.
        if (std::fabs(s - 0.5f) < 0.01f) p = p * 0.4f;
        return p;
    });
    // The tail lamps sit low on the box, at t 0.82..0.94.
    tailLamps(rear, 0.82f, 0.94f);
    Part front(c, tex::kLiveryFront);
    front.each([&](float, float t, Rgb) { return blue * (1.1f - 0.3f * t); });
    // The windscreen is its own Part, with a rectangle given in atlas units rather than part
    // units. It is inset 0.03 from the front part's sides and spans v0+0.02..v0+0.12 of the atlas.
    // It is painted lit.
    glass(Part(c, {tex::kLiveryFront.u0 + 0.03f, tex::kLiveryFront.v0 + 0.02f, tex::kLiveryFront.u1 - 0.03f,
                   tex::kLiveryFront.v0 + 0.12f}),
          true);
    // Headlamps at t 0.72..0.86, with a dark grille strip just above them.
    headLamps(front, 0.72f, 0.86f);
    front.rect(0.3f, 0.6f, 0.7f, 0.7f, Rgb{30, 30, 34});
    // The cab's sides are painted into the top part because truckBody puts kLiveryTop in the side
    // slot of the cab box.
    Part cabSide(c, tex::kLiveryTop);
    cabSide.each([&](float, float t, Rgb) { return blue * (1.1f - 0.3f * t); });
    // A dark side window, then a dark strip at the foot.
    cabSide.rect(0.1f, 0.08f, 0.75f, 0.45f, Rgb{20, 26, 36});
    cabSide.rect(0, 0.9f, 1, 1, Rgb{30, 30, 34});
    // The tall glass part is also painted lit for the truck.
    glass(Part(c, tex::kLiveryGlass), true);
}

// The van: a pale box with a window band, a sliding door, a tall windscreen.
void vanLivery(Canvas& c) {
    const Rgb paint = rgb(0xD8D8D0);
    c.each([&](float, float, Rgb) { return paint; });
    Part side(c, tex::kLiverySide);
    side.each([&](float, float t, Rgb) { return bodyPaint(paint, t); });
    // A dark window band across 84% of the side's length.
    side.rect(0.08f, 0.12f, 0.92f, 0.4f, Rgb{20, 26, 36});
    // A thin seam at s 0.55 marks the sliding door.
    side.rect(0.55f, 0.12f, 0.556f, 0.9f, paint * 0.4f);
    side.rect(0, 0.88f, 1, 1, Rgb{40, 40, 42});
    // Wheel wells centred on the part's lower edge at s 0.2 and 0.8, so their upper halves read as
    // arches.
    for (float z : {0.2f, 0.8f}) side.ellipse(z, 1.0f, 0.11f, 0.26f, Rgb{12, 12, 14});
    Part front(c, tex::kLiveryFront);
    front.each([&](float, float t, Rgb) { return bodyPaint(paint, t); });
    // A tall dark windscreen over the upper front, with headlamps and a grille below it.
    front.rect(0.06f, 0.1f, 0.94f, 0.45f, Rgb{24, 30, 42});
    headLamps(front, 0.6f, 0.72f);
    front.rect(0.36f, 0.6f, 0.64f, 0.74f, Rgb{30, 30, 34});
    Part rear(c, tex::kLiveryRear);
    rear.each([&](float, float t, Rgb) { return bodyPaint(paint, t); });
    rear.rect(0.1f, 0.12f, 0.9f, 0.42f, Rgb{20, 26, 36});
    tailLamps(rear, 0.62f, 0.76f);
    Part top(c, tex::kLiveryTop);
    // The roof is a flat 90% of the paint.
    top.each([&](float, float, Rgb) { return paint * 0.9f; });
    glass(Part(c, tex::kLiveryGlass), false);
}

// The leaning car: red fairing with a white number panel, a bright headlamp, a tail light.
void bikeLivery(Canvas& c) {
    const Rgb paint = rgb(0xB02030);
    c.each([&](float, float, Rgb) { return paint; });
    Part side(c, tex::kLiverySide);
    side.each([&](float, float t, Rgb) { return bodyPaint(paint, t); });
    // A white number panel in the middle of the side, and a dark strip at the foot.
    side.rect(0.35f, 0.25f, 0.65f, 0.75f, Rgb{230, 230, 224});
    side.rect(0.0f, 0.85f, 1.0f, 1.0f, Rgb{30, 30, 32});
    Part front(c, tex::kLiveryFront);
    front.each([&](float, float t, Rgb) { return bodyPaint(paint, t); });
    // The glow comes first; the bright lamp ellipse then covers its centre.
    front.glow(0.5f, 0.4f, 0.5f, 0.6f, Rgb{100, 90, 60});
    front.ellipse(0.5f, 0.4f, 0.3f, 0.3f, Rgb{255, 248, 220});
    Part rear(c, tex::kLiveryRear);
    rear.each([&](float, float t, Rgb) { return bodyPaint(paint, t); });
    // A red glow, then a solid red tail lamp over it.
    rear.glow(0.5f, 0.4f, 0.5f, 0.6f, Rgb{110, 10, 6});
    rear.rect(0.25f, 0.25f, 0.75f, 0.55f, Rgb{240, 30, 24});
    Part top(c, tex::kLiveryTop);
    // Brightest along the centre line: ×1.2 at s 0.5, falling to ×0.9 at the edges.
    top.each([&](float s, float, Rgb) { return paint * (0.9f + 0.3f * (1 - std::fabs(s - 0.5f) * 2)); });
    glass(Part(c, tex::kLiveryGlass), false);
}

// The wheel: a five-spoke rim inside the tyre's wall on the left, the tread on the right.
void wheelPicture(Canvas& c) {
    Part rim(c, tex::kWheelRim);
    rim.each([](float s, float t, Rgb) {
        float dx = s - 0.5f, dy = t - 0.5f;
        // r is 0 at the centre and 1 on the part's inscribed circle; the corners exceed 1.
        float r = std::sqrt(dx * dx + dy * dy) * 2;
        // Beyond r 0.78 is the tyre wall; past 0.95, including the corners, it is darkened to 70%.
        if (r > 0.78f) return Rgb{28, 28, 30} * (r > 0.95f ? 0.7f : 1.0f);
        // atan2 gives −180°..180°; adding 360 keeps fmod's argument positive, so within runs
        // 0..72.
        float a = std::atan2(dy, dx) * 180.0f / 3.14159265f + 360.0f;
        float within = std::fmod(a, 72.0f);
        // 72° sectors give five spokes. The gaps cover 14°..58° of each sector, which leaves 28°
        // spokes (58°..72° and 0°..14°) between the hub ring at 0.26 and the rim at 0.7.
        bool gap = r > 0.26f && r < 0.7f && within > 14 && within < 58;
        if (gap) return Rgb{24, 24, 28};
        if (r < 0.14f) return Rgb{70, 70, 78};
        // The metal darkens outward, from ×1.1 at the centre to about ×0.79 at r 0.78. The upper
        // half (dy < 0) gets up to 15 more per channel at its top.
        return Rgb{176, 178, 188} * (1.1f - 0.4f * r) + Rgb{30, 30, 30} * std::max(0.0f, -dy);
    });
    Part tread(c, tex::kWheelTread);
    tread.each([](float s, float t, Rgb) {
        Rgb p{34, 34, 36};
        // Two lengthwise grooves, at s 0.33 and 0.67.
        if (std::fabs(s - 0.33f) < 0.04f || std::fabs(s - 0.67f) < 0.04f) p = p * 0.5f;
        // Cross grooves repeat 24 times along t, each taking 15% of its period; wheel() maps t
        // once round the tyre.
        if (std::fmod(t * 24, 1.0f) < 0.15f) p = p * 0.6f;
        // The shoulders at the edges override both kinds of groove.
        if (s < 0.08f || s > 0.92f) p = Rgb{44, 44, 46};
        return p;
    });
}

// The backfire: a six-pointed star of flame, white-hot inside, on black (cut out).
void flamePicture(Canvas& c) {
    c.each([](float u, float v, Rgb) {
        float dx = u - 0.5f, dy = v - 0.5f;
        // r is normalised as in the wheel rim: 1 on the inscribed circle.
        float r = std::sqrt(dx * dx + dy * dy) * 2;
        float a = std::atan2(dy, dx);
        // |cos 3a|⁴ peaks every 60°, so reach is 0.94 at the six points (a 0°, 60°, …) and 0.34
        // midway between them (a 30°, …).
        float reach = 0.34f + 0.6f * std::pow(std::fabs(std::cos(3 * a)), 4.0f);
        // Pixels beyond 97% of the reach are black, which forms the cut-out.
        if (r > reach * 0.97f) return Rgb{};
        float f = r / reach;
        Rgb hot{255, 250, 220}, mid{255, 160, 40}, edge{220, 60, 20};
        // f 0..0.5 blends white-hot into orange, and 0.5..1 orange into red; f 0.75 lands halfway
        // between orange and red.
        return f < 0.5f ? mix(hot, mid, f * 2) : mix(mid, edge, (f - 0.5f) * 2);
    });
}

// ---- the course events' vehicles ---------------------------------------------------------

void trainPicture(Canvas& c) {
    Part side(c, tex::kEventSide);
    side.each([](float, float t, Rgb) {
        Rgb body = Rgb{204, 208, 214} * (1.05f - 0.25f * t);
        // A grey roof strip over the top 6%, and a green band at t 0.66..0.78.
        if (t < 0.06f) body = Rgb{120, 124, 130};
        if (t > 0.66f && t < 0.78f) body = Rgb{30, 128, 64};
        return body;
    });
    // Lit windows with people, two doors.
    for (int k = 0; k < 8; ++k) {
        // Eight windows 0.09 wide, one every 0.12, from s 0.04 to 0.97.
        float s0 = 0.04f + 0.12f * static_cast<float>(k);
        side.rect(s0, 0.22f, s0 + 0.09f, 0.5f, Rgb{250, 232, 168});
        // k 1, 4 and 7 skip the passenger, so those windows show empty.
        if (k % 3 != 1) side.ellipse(s0 + 0.045f, 0.36f, 0.012f, 0.05f, Rgb{90, 74, 50});
    }
    for (float s : {0.22f, 0.78f}) {
        // The doors are drawn after the windows, so they cover whatever they overlap, such as
        // window 1 (0.16..0.25) under the door at 0.18..0.26.
        side.rect(s - 0.04f, 0.16f, s + 0.04f, 0.94f, Rgb{150, 154, 160});
        side.rect(s - 0.03f, 0.22f, s + 0.03f, 0.5f, Rgb{236, 218, 160});
    }
    Part nose(c, tex::kEventNose);
    nose.each([](float, float t, Rgb) { return t > 0.66f && t < 0.78f ? Rgb{30, 128, 64} : Rgb{200, 204, 210}; });
    // A dark windscreen, an orange strip above it, and two lamps near the foot, each with its glow
    // laid first.
    nose.rect(0.1f, 0.2f, 0.9f, 0.5f, Rgb{16, 22, 30});
    nose.rect(0.3f, 0.08f, 0.7f, 0.16f, Rgb{255, 150, 30});
    for (float s : {0.22f, 0.78f}) {
        nose.glow(s, 0.86f, 0.2f, 0.14f, Rgb{120, 110, 70});
        nose.ellipse(s, 0.86f, 0.08f, 0.05f, Rgb{255, 250, 220});
    }
    Part other(c, tex::kEventOther);
    // The remaining event part is flat grey for the train.
    other.each([](float, float, Rgb) { return Rgb{120, 124, 130}; });
}

void helicopterPicture(Canvas& c) {
    const Rgb blue{58, 90, 152};
    Part side(c, tex::kEventSide);
    side.each([&](float, float t, Rgb) { return blue * (1.15f - 0.35f * t); });
    // A white band across the side for the lettering, and a dark window near one end.
    side.rect(0, 0.36f, 1, 0.6f, Rgb{232, 232, 240});
    side.text(0.5f, 0.48f, 0.22f, "警察 POLICE", Rgb{30, 50, 110});
    side.rect(0.7f, 0.1f, 0.92f, 0.32f, Rgb{20, 30, 44});
    Part nose(c, tex::kEventNose);
    // The whole nose part is lit glass.
    glass(nose, true);
    Part belly(c, tex::kEventOther);
    belly.each([](float, float, Rgb) { return Rgb{40, 44, 52}; });
    // A dark belly with a glow whose radius fills the part.
    belly.glow(0.5f, 0.5f, 0.5f, 0.5f, Rgb{200, 200, 170});
}

void planePicture(Canvas& c) {
    Part side(c, tex::kEventSide);
    side.each([](float, float t, Rgb) {
        // White above t 0.55 and grey below, with a blue line at t 0.5..0.58 overriding both; the
        // whole side is shaded from 1.05 to 0.85 downward.
        Rgb p = t < 0.55f ? Rgb{226, 228, 232} : Rgb{150, 154, 162};
        if (t > 0.5f && t < 0.58f) p = Rgb{40, 70, 150};
        return p * (1.05f - 0.2f * t);
    });
    for (int k = 0; k < 40; ++k) {
        // Forty lit windows, 0.01 wide and 0.02 apart, from s 0.10 to 0.89.
        float s = 0.1f + 0.02f * static_cast<float>(k);
        side.rect(s, 0.36f, s + 0.01f, 0.44f, Rgb{255, 230, 160});
    }
    // A dark cockpit window beyond the cabin row.
    side.rect(0.9f, 0.3f, 0.97f, 0.48f, Rgb{20, 26, 36});
    Part fin(c, tex::kEventNose);
    fin.each([](float, float t, Rgb) { return Rgb{176, 48, 48} * (1.1f - 0.3f * t); });
    // A white disc, then a smaller red one over it, leaving a white ring 0.1 wide on the red fin.
    fin.ellipse(0.5f, 0.5f, 0.28f, 0.28f, Rgb{240, 240, 240});
    fin.ellipse(0.5f, 0.5f, 0.18f, 0.18f, Rgb{176, 48, 48});
    Part wing(c, tex::kEventOther);
    wing.each([](float s, float t, Rgb) {
        Rgb p{168, 172, 180};
        // Panel lines: 8 across and 4 down, each 5% of its period, darkened to 80%.
        if (std::fmod(s * 8, 1.0f) < 0.05f || std::fmod(t * 4, 1.0f) < 0.05f) p = p * 0.8f;
        return p;
    });
}

// ---- the HUD -------------------------------------------------------------------------------

// Chrome for the read-outs' letters, top (v 0) to foot: tinted by each read-out's colour.
void hudLetters(Canvas& c) {
    // Grey only. The top 12% is full white; from there it falls from 236 to 176 at v 0.5 (206 at v
    // 0.31); a darker 150 line runs to v 0.56; then it rises from 200 to 255 at the foot.
    c.each([](float, float v, Rgb) {
        float g;
        if (v < 0.12f) g = 255;
        else if (v < 0.5f) g = 236 - 60 * (v - 0.12f) / 0.38f;
        else if (v < 0.56f) g = 150;
        else g = 200 + 55 * (v - 0.56f) / 0.44f;
        return Rgb{g, g, g};
    });
}

// A cell of the boost gauge: lit glass, bright above, deeper below, dark at its ends.
void gaugeCell(Canvas& c) {
    c.each([](float u, float v, Rgb) {
        // Falls from 255 at the top to 214.5 by v 0.45, then steps down to 200 and falls to 139.5
        // at the foot.
        float g = v < 0.45f ? 255 - 90 * v : 200 - 110 * (v - 0.45f);
        // The outer 8% at each end is dimmed to 60%.
        if (u < 0.08f || u > 0.92f) g *= 0.6f;
        return Rgb{g, g, g};
    });
}

}  // namespace

// Appends one recipe per livery style, then one per fixed picture. Each style's lambda keeps a
// reference into kLiveries, a namespace-scope array, so the reference still holds when the recipe
// is painted later. The texture names come from tex, and vehicles.cpp maps the same names and
// parts onto its meshes.
void addVehicleTextures(std::vector<TextureRecipe>& out) {
    for (const LiveryStyle& style : kLiveries)
        out.push_back({tex::livery(style.kind), 24, 128, 128, [&style](Canvas& c) { carLivery(c, style); }});
    out.push_back({tex::livery("truck"), 24, 128, 128, truckLivery});
    out.push_back({tex::livery("van"), 24, 128, 128, vanLivery});
    out.push_back({tex::livery("bike"), 24, 64, 64, bikeLivery});
    out.push_back({tex::kWheel, 8, 128, 64, wheelPicture});
    out.push_back({tex::kFlame, 8, 32, 32, flamePicture});
    out.push_back({tex::kTrain, 24, 128, 64, trainPicture});
    out.push_back({tex::kHelicopter, 24, 64, 64, helicopterPicture});
    out.push_back({tex::kPlane, 24, 128, 64, planePicture});
    out.push_back({tex::kHudLetters, 8, 16, 64, hudLetters});
    out.push_back({tex::kGauge, 8, 32, 16, gaugeCell});
}

}  // namespace mediagen

// The city's textures: the road and what stands beside and over it, the buildings, their
// neon, the direction signs and the sky. Lighting is off in the game, so the light of the
// night is painted in: lamp pools on the wet road, lit windows, glowing signs.
#include <algorithm>
#include <cmath>

#include "tools/mediagen/course_tables.h"
#include "tools/mediagen/rng.h"
#include "tools/mediagen/texture_names.h"
#include "tools/mediagen/texture_recipes.h"

namespace mediagen {

namespace {

// ---- the road ----------------------------------------------------------------------------
// One picture is one section of road: u runs across from the left edge to the right (11
// units), v along it in the direction of travel. Every variant shares the same asphalt and
// paint, so they join without a seam whichever follows which.

constexpr float kRoadWidth = 11.0f;
float across(float units) { return units / kRoadWidth; }
// Where a street lamp's head hangs, from the nearer edge.
constexpr float kLampReach = 2.0f;

void asphalt(Canvas& c) {
    const uint64_t seed = 0xA5F417;
    c.each([&](float u, float v, Rgb) {
        float blotch = fractalNoise(u, v, 4, 8, 4, seed);
        float fine = valueNoise(u, v, 64, 128, seed + 1);
        float g = 40 + 16 * (blotch - 0.5f) + 9 * (fine - 0.5f);
        // Wheels polish two tracks in each lane.
        float track = 0;
        for (int lane = 0; lane < 3; ++lane)
            for (float off : {0.27f, 0.73f}) {
                float d = std::fabs(u - (static_cast<float>(lane) + off) / 3) / 0.04f;
                track = std::max(track, 1 - smoothStep(0.5f, 1.0f, d));
            }
        g *= 1 - 0.14f * track;
        Rgb p{g, g, g * 1.07f};
        // The wet road catches a little of the sky's blue in streaks along the way.
        float wet = fractalNoise(u, v, 12, 3, 2, seed + 7);
        return p + Rgb{2, 4, 10} * smoothStep(0.5f, 0.8f, wet) + Rgb{1, 2, 5} * track;
    });
    // Stones of the mix catch the light.
    Rng rng(seed);
    const int stones = c.width() * c.height() / 30;
    for (int i = 0; i < stones; ++i) {
        Rgb& p = c.at(rng.between(0, c.width() - 1), rng.between(0, c.height() - 1));
        p = p * (1.15f + 0.2f * static_cast<float>(rng.unit()));
    }
    // Paint: yellow edge lines, and one white dash a section on each lane line.
    const Rgb yellow{190, 150, 50}, white{205, 205, 196};
    c.rect(across(0.4f), 0, across(0.6f), 1, yellow, 0.92f);
    c.rect(1 - across(0.6f), 0, 1 - across(0.4f), 1, yellow, 0.92f);
    for (float u : {1.0f / 3, 2.0f / 3}) c.rect(u - across(0.08f), 0.15f, u + across(0.08f), 0.6f, white, 0.9f);
    // Worn: the paint and the asphalt alike.
    c.grain(seed + 3, 0.08f, 16, 32, 2);
}

// A street lamp's warm pool on the wet road, with the lamp's own reflection streaking
// toward the driver; `u` is where the lamp hangs across the road.
void lampPool(Canvas& c, float u) {
    c.glow(u, 0.5f, 0.40f, 0.34f, Rgb{96, 70, 30});
    c.glow(u, 0.5f, 0.22f, 0.22f, Rgb{60, 48, 24});
    c.glow(u, 0.52f, 0.035f, 0.30f, Rgb{110, 95, 60});
}

void roadPlain(Canvas& c) { asphalt(c); }
void roadPoolLeft(Canvas& c) {
    asphalt(c);
    lampPool(c, across(kLampReach));
}
void roadPoolRight(Canvas& c) {
    asphalt(c);
    lampPool(c, 1 - across(kLampReach));
}

void roadTunnel(Canvas& c) {
    asphalt(c);
    // Sodium light everywhere, the roof's line of lamps mirrored down the middle and the
    // light bands of the walls along the edges.
    c.each([](float, float, Rgb p) { return Rgb{p.r * 1.45f, p.g * 1.15f, p.b * 0.8f}; });
    c.glow(0.5f, 0.5f, 0.10f, 0.75f, Rgb{70, 50, 18});
    c.glow(0.5f, 0.25f, 0.05f, 0.15f, Rgb{60, 45, 20});
    c.glow(0.5f, 0.75f, 0.05f, 0.15f, Rgb{60, 45, 20});
    for (float u : {0.0f, 1.0f}) c.glow(u, 0.5f, 0.12f, 0.8f, Rgb{40, 26, 8});
}

void roadFinish(Canvas& c) {
    asphalt(c);
    // Two rows of squares across at the start of the section: the finish line.
    const float rows = 2, size = across(1.0f);
    for (int row = 0; row < rows; ++row)
        for (int k = 0; k < 11; ++k) {
            bool light = (row + k) % 2 == 0;
            float u0 = static_cast<float>(k) * size, v0 = 0.02f + static_cast<float>(row) * 0.06f;
            c.rect(u0, v0, u0 + size, v0 + 0.06f, light ? Rgb{215, 215, 208} : Rgb{22, 22, 24}, 0.95f);
        }
    c.grain(77, 0.06f, 16, 32, 2);
}

// ---- beside and over the road ------------------------------------------------------------

// The barrier wall's face: one picture is about four units of wall, 1.1 high.
void wall(Canvas& c) {
    const uint64_t seed = 0x3A11;
    c.each([&](float u, float v, Rgb) {
        float n = fractalNoise(u, v, 6, 1, 4, seed);
        float g = 104 + 26 * (n - 0.5f);
        g *= 1 - 0.45f * smoothStep(0.5f, 1.0f, v);  // road grime at the foot
        if (v < 0.14f) g *= 1.22f;                    // the lip catches the lamps
        return Rgb{g, g, g * 1.05f};
    });
    c.rect(0, 0, 0.012f, 1, Rgb{40, 40, 44});  // the joint between two castings
    // An amber reflector in the middle.
    c.rect(0.48f, 0.3f, 0.52f, 0.46f, Rgb{255, 176, 48});
    c.glow(0.5f, 0.38f, 0.035f, 0.32f, Rgb{70, 44, 10});
    c.grain(seed + 1, 0.05f, 32, 4, 2);
}

// Concrete of bridges, pillars and portals: cast panels with rain streaks.
void concrete(Canvas& c) {
    const uint64_t seed = 0xC0C0;
    c.each([&](float u, float v, Rgb) {
        float n = fractalNoise(u, v, 4, 4, 4, seed);
        float streak = valueNoise(u, v, 24, 1, seed + 3);
        float g = 88 + 22 * (n - 0.5f) - 14 * smoothStep(0.55f, 0.9f, streak) * (0.4f + 0.6f * v);
        return Rgb{g, g, g * 1.04f};
    });
    c.rect(0, 0, 1, 0.02f, Rgb{50, 50, 54});
    c.rect(0, 0, 0.02f, 1, Rgb{50, 50, 54});
    c.grain(seed + 9, 0.06f, 32, 32, 2);
}

// A tunnel wall, road (v = 1) to roof (v = 0), 6.5 high and about 8.5 units along: tiles
// above a dark kerb, sooty near the roof, two sodium lamps in the band at mid height.
void tunnelWall(Canvas& c) {
    const uint64_t seed = 0x7E11;
    c.each([&](float u, float v, Rgb) {
        float n = fractalNoise(u, v, 8, 4, 3, seed);
        Rgb tile{150, 140, 118};
        tile = tile * (0.8f + 0.25f * n);
        tile = tile * (1 - 0.55f * smoothStep(0.35f, 0.0f, v));  // soot toward the roof
        float gu = std::fmod(u * 16, 1.0f), gv = std::fmod(v * 10, 1.0f);
        if (gu < 0.07f || gv < 0.08f) tile = tile * 0.7f;
        if (v > 0.84f) tile = Rgb{58, 56, 54} * (0.85f + 0.3f * n);
        return tile;
    });
    for (float u : {0.25f, 0.75f}) {
        c.glow(u, 0.515f, 0.22f, 0.38f, Rgb{120, 72, 18});
        c.rect(u - 0.09f, 0.49f, u + 0.09f, 0.54f, Rgb{255, 214, 130});
    }
    c.grain(seed + 2, 0.05f, 32, 16, 2);
}

// The tunnel roof, across the road (u) and along it (v): dark panels and the line of
// lamps down the middle.
void tunnelRoof(Canvas& c) {
    c.each([](float u, float v, Rgb) {
        float n = fractalNoise(u, v, 4, 4, 3, 0x7E12);
        float g = 40 + 14 * n;
        if (std::fmod(u * 6, 1.0f) < 0.05f || std::fmod(v * 4, 1.0f) < 0.05f) g *= 0.7f;
        return Rgb{g, g * 0.97f, g * 0.92f};
    });
    c.glow(0.5f, 0.5f, 0.22f, 0.9f, Rgb{90, 62, 22});
    c.rect(0.46f, 0.12f, 0.54f, 0.88f, Rgb{255, 236, 180});
}

// A lamp head from below: the glowing bowl in its dark housing.
void lampHead(Canvas& c) {
    c.each([](float, float, Rgb) { return Rgb{42, 42, 48}; });
    c.glow(0.5f, 0.5f, 0.5f, 0.5f, Rgb{255, 190, 100});
    c.glow(0.5f, 0.5f, 0.3f, 0.3f, Rgb{200, 200, 170});
}

// ---- cut-outs (black is transparent; edges stay hard, so filtering brings no dark fringe)

void tree(Canvas& c) {
    const uint64_t seed = 0x7733;
    Rng rng(seed);
    struct Blob {
        float u, v, r;
    };
    // A crown of overlapping clumps over a trunk.
    std::vector<Blob> crown;
    for (int i = 0; i < 14; ++i) {
        float a = static_cast<float>(i) * 2.4f, d = 0.08f + 0.16f * static_cast<float>(rng.unit());
        crown.push_back({0.5f + d * std::cos(a), 0.34f + 0.45f * d * std::sin(a), rng.range(0.17f, 0.25f)});
    }
    c.each([&](float u, float v, Rgb) {
        if (u < 0.03f || u > 0.97f || v < 0.02f) return Rgb{};
        float inside = -1;
        for (const Blob& b : crown) {
            float du = (u - b.u) / b.r, dv = (v - b.v) / (b.r * 0.5f);
            inside = std::max(inside, 1 - (du * du + dv * dv));
        }
        float n = fractalNoise(u, v, 8, 16, 3, seed + 1);
        // Ragged at the edge, but never leaves apart from the crown.
        if (inside > -0.05f && inside + 0.35f * (n - 0.5f) > 0.06f) {
            // Dark leaves, lit warm from the road side (left) and from below by the lamps.
            float lit = std::clamp(0.7f - u + 0.5f * (v - 0.3f), 0.0f, 1.0f);
            Rgb leaf = mix(Rgb{22, 44, 26}, Rgb{86, 104, 48}, lit * (0.4f + 0.6f * n));
            return leaf * (0.75f + 0.5f * n) * (0.8f + 0.25f * std::min(1.0f, inside * 2));
        }
        if (std::fabs(u - 0.5f) < 0.03f + 0.025f * (v - 0.45f) && v > 0.45f && v < 0.99f)
            return Rgb{64, 52, 42} * (0.8f + 0.4f * n);
        return Rgb{};
    });
}

// Chain-link fence: wire diamonds under a top rail, a post at the end of every picture.
void fence(Canvas& c) {
    c.each([](float u, float v, Rgb) {
        float d1 = std::fmod((u + v) * 6, 1.0f), d2 = std::fmod((u - v + 1) * 6, 1.0f);
        float shine = 0.85f + 0.3f * (1 - v);
        if (v < 0.06f) return Rgb{150, 156, 164} * shine;
        if (u < 0.035f || u > 0.965f) return Rgb{120, 126, 134} * shine;
        if (d1 < 0.1f || d2 < 0.1f) return Rgb{128, 134, 140} * shine;
        return Rgb{};
    });
}

// A railing: two rails and upright bars.
void railing(Canvas& c) {
    c.each([](float u, float v, Rgb) {
        auto steel = [&](float top, float bottom) {
            float t = (v - top) / (bottom - top);
            return Rgb{150, 156, 166} * (1.25f - 0.6f * t);
        };
        if (v >= 0.06f && v < 0.26f) return steel(0.06f, 0.26f);
        if (v >= 0.55f && v < 0.65f) return steel(0.55f, 0.65f);
        float bar = std::fmod(u * 4, 1.0f);
        if (v >= 0.26f && v < 0.98f && bar > 0.45f && bar < 0.55f) return Rgb{120, 126, 134};
        return Rgb{};
    });
}

// ---- the city ----------------------------------------------------------------------------
// A façade picture is four windows across and eight floors up (about 12 x 25.6 units).

struct FacadeStyle {
    Rgb wall;
    Rgb glass;              // an unlit window
    std::vector<Rgb> lights;
    float lit;              // share of windows lit
    float winU, winV;       // window size within its cell
    bool ribbon;            // windows run together along the floor
    bool balconies;
    Rgb trim;               // a line along every floor, or black for none
};

const FacadeStyle kFacades[tex::kFacadeCount] = {
    // glass offices
    {{34, 40, 54}, {18, 26, 42}, {{225, 236, 255}, {200, 220, 245}, {255, 240, 200}}, 0.45f, 0.86f, 0.72f, false, false, {}},
    // flats with balconies
    {{58, 50, 44}, {24, 22, 26}, {{255, 214, 140}, {255, 196, 110}, {250, 240, 210}, {140, 170, 255}}, 0.55f, 0.5f, 0.55f, false, true, {}},
    // old brick
    {{52, 30, 26}, {20, 16, 18}, {{255, 200, 120}, {255, 180, 90}}, 0.35f, 0.36f, 0.5f, false, false, {}},
    // ribbon windows of a late office
    {{56, 58, 64}, {22, 26, 30}, {{210, 240, 220}, {230, 245, 235}}, 0.5f, 1.0f, 0.5f, true, false, {}},
    // a dark tower with light lines at every floor
    {{18, 18, 24}, {12, 12, 20}, {{170, 200, 255}, {255, 230, 190}}, 0.18f, 0.9f, 0.7f, false, false, {40, 210, 230}},
};

void facadePicture(Canvas& c, int index) {
    const FacadeStyle& s = kFacades[index];
    const uint64_t seed = 0xFAC0 + static_cast<uint64_t>(index) * 131;
    Rng rng(seed);
    c.each([&](float u, float v, Rgb) { return s.wall * (0.85f + 0.3f * fractalNoise(u, v, 4, 8, 3, seed)); });
    const int cols = 4, floors = 8;
    for (int f = 0; f < floors; ++f) {
        float v0 = static_cast<float>(f) / floors, v1 = v0 + 1.0f / floors;
        float wv0 = v0 + (1.0f / floors) * (1 - s.winV) * 0.45f, wv1 = wv0 + (1.0f / floors) * s.winV;
        for (int k = 0; k < cols; ++k) {
            float u0 = static_cast<float>(k) / cols;
            float wu0 = u0 + (1.0f / cols) * (1 - s.winU) / 2, wu1 = wu0 + (1.0f / cols) * s.winU;
            if (s.ribbon) {
                wu0 = u0;
                wu1 = u0 + 1.0f / cols;
            }
            bool lit = rng.unit() < s.lit;
            if (!lit) {
                // Dark glass with a faint reflection of the street.
                c.rect(wu0, wv0, wu1, wv1, s.glass);
                c.rect(wu0, wv0, wu1, wv0 + (wv1 - wv0) * 0.3f, s.glass * 1.5f, 0.5f);
                continue;
            }
            Rgb light = s.lights[static_cast<size_t>(rng.between(0, static_cast<int>(s.lights.size()) - 1))];
            float dim = 0.65f + 0.35f * static_cast<float>(rng.unit());
            // The room's light spills onto the wall round the window.
            c.glow((wu0 + wu1) / 2, (wv0 + wv1) / 2, (wu1 - wu0) * 0.9f, (wv1 - wv0) * 1.1f, light * 0.12f);
            c.rect(wu0, wv0, wu1, wv1, light * dim);
            // Ceiling light: brighter at the top of the window.
            c.rect(wu0, wv0, wu1, wv0 + (wv1 - wv0) * 0.25f, light, 0.6f);
            float kind = static_cast<float>(rng.unit());
            if (kind < 0.3f) {
                // Blinds half down.
                c.rect(wu0, wv0, wu1, wv0 + (wv1 - wv0) * 0.45f, light * 0.45f, 0.9f);
            } else if (kind < 0.45f) {
                // Someone at the window.
                float cu = wu0 + (wu1 - wu0) * static_cast<float>(rng.range(0.3f, 0.7f));
                c.rect(cu - 0.015f, wv0 + (wv1 - wv0) * 0.45f, cu + 0.015f, wv1, light * 0.2f);
                c.ellipse(cu, wv0 + (wv1 - wv0) * 0.35f, 0.012f, 0.012f, light * 0.2f);
            } else if (kind < 0.52f) {
                // A television's blue.
                c.rect(wu0, wv0, wu1, wv1, Rgb{90, 120, 255}, 0.5f);
            }
        }
        if (s.balconies) {
            c.rect(0, wv1, 1, wv1 + 0.012f, s.wall * 1.6f);
            c.rect(0, wv1 + 0.012f, 1, wv1 + 0.03f, s.wall * 0.4f);
        }
        if (s.trim.r + s.trim.g + s.trim.b > 0) {
            c.rect(0, v1 - 0.008f, 1, v1, s.trim);
            c.glow(0.5f, v1 - 0.004f, 1.0f, 0.015f, s.trim * 0.3f);
        }
        // Window frames between columns.
        for (int k = 0; k <= cols && !s.ribbon; ++k) {
            float u = static_cast<float>(k) / cols;
            c.rect(u - 0.004f, v0, u + 0.004f, v1, s.wall * 0.7f, 0.6f);
        }
    }
    c.grain(seed + 5, 0.05f, 16, 32, 2);
}

// A neon sign on a dark board: the words glow into the board round them.
void neonSign(Canvas& c, const std::string& words, Rgb colour) {
    c.each([](float, float, Rgb) { return Rgb{16, 14, 20}; });
    Canvas light(c.width(), c.height());
    light.text(0.5f, 0.5f, 0.62f, words, colour);
    c.add(light.blurred(std::max(1, c.height() / 16)), 1.6f);
    c.add(light, 0.8f);
    // The tubes' white-hot middle.
    Canvas core(c.width(), c.height());
    core.text(0.5f, 0.5f, 0.62f, words, Rgb{255, 255, 255});
    c.add(core, 0.35f);
    // The board's frame.
    const Rgb frame{70, 70, 78};
    c.rect(0, 0, 1, 0.05f, frame);
    c.rect(0, 0.95f, 1, 1, frame);
    c.rect(0, 0, 0.025f, 1, frame);
    c.rect(0.975f, 0, 1, 1, frame);
}

struct NeonWords {
    const char* words;
    Rgb colour;
};
const NeonWords kNeon[tex::kNeonCount] = {
    {"酒店", {255, 60, 120}}, {"拉面", {255, 140, 30}}, {"咖啡", {40, 220, 255}}, {"卡拉OK", {180, 80, 255}}};

// An overhead direction sign: place names in white on green, an arrow to the right.
struct SignWords {
    const char* chinese;
    const char* english;
};
struct CourseSigns {
    const char* course;
    SignWords signs[tex::kSignCount];
};
const CourseSigns kSigns[] = {
    {"A01", {{"市中心", "CITY CENTRE"}, {"港湾", "HARBOUR"}, {"机场", "AIRPORT"}}},
    {"A02", {{"新城", "NEW TOWN"}, {"东区", "EAST"}, {"环线", "RING ROAD"}}},
    {"A03", {{"海岸", "SEASIDE"}, {"北区", "NORTH"}, {"大桥", "BRIDGE"}}},
    {"A04", {{"机场", "AIRPORT"}, {"西区", "WEST"}, {"货运站", "FREIGHT"}}},
    {"A06", {{"山区", "HILLS"}, {"隧道", "TUNNEL"}, {"南区", "SOUTH"}}},
    {"A07", {{"旧城", "OLD TOWN"}, {"港口", "PORT"}, {"高架", "EXPRESSWAY"}}},
    {"A08", {{"环线", "RING ROAD"}, {"市中心", "CITY CENTRE"}, {"东区", "EAST"}}},
    {"A09", {{"高架", "EXPRESSWAY"}, {"海岸", "SEASIDE"}, {"新城", "NEW TOWN"}}},
};

void directionSign(Canvas& c, const SignWords& words, int arrow) {
    const Rgb green{28, 104, 58}, white{236, 240, 236};
    c.each([&](float u, float v, Rgb) { return green * (0.95f + 0.1f * fractalNoise(u, v, 16, 4, 2, 0x5167)); });
    // Reflective white border.
    c.rect(0.015f, 0.06f, 0.985f, 0.1f, white);
    c.rect(0.015f, 0.9f, 0.985f, 0.94f, white);
    c.rect(0.015f, 0.06f, 0.025f, 0.94f, white);
    c.rect(0.975f, 0.06f, 0.985f, 0.94f, white);
    c.text(0.42f, 0.4f, 0.4f, words.chinese, white);
    c.text(0.42f, 0.74f, 0.2f, words.english, white);
    // The arrow: straight on, or off to the right.
    const float au = 0.86f;
    if (arrow == 0) {
        c.rect(au - 0.012f, 0.4f, au + 0.012f, 0.82f, white);
        c.triangle(au - 0.045f, 0.42f, au + 0.045f, 0.42f, au, 0.16f, white);
    } else {
        c.rect(au - 0.07f, 0.44f, au + 0.02f, 0.56f, white);
        c.triangle(au + 0.02f, 0.26f, au + 0.02f, 0.74f, au + 0.08f, 0.5f, white);
    }
}

// ---- the sky -------------------------------------------------------------------------------
// A band of night sky from high up (v = 0) down past the skyline (v = 1), tiling across:
// stars, the glow the city throws up, the far towers with their windows and beacons.

void sky(Canvas& c) {
    const uint64_t seed = 0x5C1E5;
    c.each([&](float u, float v, Rgb) {
        Rgb top{5, 6, 24}, mid{18, 16, 48}, glow{86, 48, 62};
        Rgb p = v < 0.5f ? mix(top, mid, v / 0.5f) : mix(mid, glow, smoothStep(0.5f, 0.84f, v));
        float cloud = fractalNoise(u, v, 6, 3, 4, seed);
        return p + Rgb{14, 8, 14} * smoothStep(0.55f, 0.85f, cloud) * smoothStep(0.2f, 0.8f, v);
    });
    Rng rng(seed);
    const int stars = c.width() * c.height() / 90;
    for (int i = 0; i < stars; ++i) {
        float u = static_cast<float>(rng.unit()), v = static_cast<float>(rng.unit()) * 0.55f;
        float b = 90 + 165 * static_cast<float>(rng.unit() * rng.unit());
        Rgb star = rng.unit() < 0.2 ? Rgb{b * 0.7f, b * 0.8f, b} : Rgb{b, b, b * 0.95f};
        Rgb& p = c.at(std::min(c.width() - 1, static_cast<int>(u * static_cast<float>(c.width()))),
                      std::min(c.height() - 1, static_cast<int>(v * static_cast<float>(c.height()))));
        p = p + star * (1 - v / 0.55f);
    }
    // The skyline, wrapping round so the band tiles.
    const Rgb tower{10, 10, 18};
    float u = 0;
    while (u < 1) {
        float w = rng.range(0.012f, 0.045f), top = rng.range(0.66f, 0.9f);
        if (u + w > 1) w = 1 - u;
        c.rect(u, top, u + w, 1, tower);
        // Windows: small lit dots on a grid.
        const float stepU = 3.0f / static_cast<float>(c.width()), stepV = 3.0f / static_cast<float>(c.height());
        for (float wv = top + stepV; wv < 0.97f; wv += stepV)
            for (float wu = u + stepU; wu < u + w - stepU * 0.5f; wu += stepU)
                if (rng.unit() < 0.16)
                    c.rect(wu, wv, wu + 1.0f / static_cast<float>(c.width()), wv + 1.0f / static_cast<float>(c.height()),
                           rng.unit() < 0.7 ? Rgb{255, 214, 140} : Rgb{200, 220, 255}, 0.8f);
        if (top < 0.72f) {
            c.glow(u + w / 2, top - 0.012f, 0.006f, 0.02f, Rgb{255, 40, 30});
            c.rect(u + w / 2 - 0.002f, top - 0.016f, u + w / 2 + 0.002f, top - 0.008f, Rgb{255, 60, 40});
        }
        u += w + rng.range(0.0f, 0.02f);
    }
    // Haze of the city's light over the skyline.
    for (int k = 0; k < 6; ++k) c.glow(static_cast<float>(k) / 6 + 0.08f, 0.8f, 0.25f, 0.16f, Rgb{40, 22, 24});
}

}  // namespace

void addCityTextures(std::vector<TextureRecipe>& out) {
    out.push_back({tex::kRoad, 8, 128, 256, roadPlain});
    out.push_back({tex::kRoadPoolLeft, 8, 128, 256, roadPoolLeft});
    out.push_back({tex::kRoadPoolRight, 8, 128, 256, roadPoolRight});
    out.push_back({tex::kRoadTunnel, 8, 128, 256, roadTunnel});
    out.push_back({tex::kRoadFinish, 8, 128, 256, roadFinish});
    out.push_back({tex::kWall, 16, 128, 16, wall});
    out.push_back({tex::kConcrete, 16, 64, 64, concrete});
    out.push_back({tex::kTunnelWall, 16, 128, 64, tunnelWall});
    out.push_back({tex::kTunnelRoof, 16, 64, 64, tunnelRoof});
    out.push_back({tex::kLamp, 8, 32, 32, lampHead});
    out.push_back({tex::kTree, 8, 64, 128, tree});
    out.push_back({tex::kFence, 8, 64, 64, fence});
    out.push_back({tex::kRailing, 8, 64, 32, railing});
    for (int i = 0; i < tex::kFacadeCount; ++i)
        out.push_back({tex::facade(i), 8, 128, 256, [i](Canvas& c) { facadePicture(c, i); }});
    for (int i = 0; i < tex::kNeonCount; ++i)
        out.push_back({tex::neon(i), 8, 128, 64, [i](Canvas& c) { neonSign(c, kNeon[i].words, kNeon[i].colour); }});
    for (const CourseSigns& s : kSigns)
        for (int i = 0; i < tex::kSignCount; ++i)
            out.push_back({tex::sign(s.course, i), 8, 256, 64,
                           [&s, i](Canvas& c) { directionSign(c, s.signs[i], i == 1 ? 1 : 0); }});
    out.push_back({tex::kSky, 24, 512, 128, sky});
}

}  // namespace mediagen

// The names of the demo media's textures, as the models name them in TextureFilename. A
// texture is a BMP file beside the models that name it (the game loads a model from its own
// folder and finds textures there); a name beginning with '0' is a cut-out whose black is
// transparent. The pictures themselves are painted by tools/mediagen/textures.cpp.
#pragma once

#include <string>

namespace mediagen::tex {

// The road surface: asphalt with lane paint, one section long; with the light pool of a
// street lamp on the left or the right, under the tunnel lights, with the finish line.
inline constexpr const char* kRoad = "road.bmp";
inline constexpr const char* kRoadPoolLeft = "roadpl.bmp";
inline constexpr const char* kRoadPoolRight = "roadpr.bmp";
inline constexpr const char* kRoadTunnel = "roadtn.bmp";
inline constexpr const char* kRoadFinish = "roadfn.bmp";

// Beside and over the road.
inline constexpr const char* kWall = "wall.bmp";        // the barrier's face toward the road
inline constexpr const char* kConcrete = "conc.bmp";     // bridges, pillars, portals
inline constexpr const char* kTunnelWall = "tunnel.bmp";  // tiles with a band of lights
inline constexpr const char* kTunnelRoof = "tunroof.bmp";
inline constexpr const char* kLamp = "lamp.bmp";         // a glowing lamp head
inline constexpr const char* kRailing = "0rail.bmp";     // cut-outs
inline constexpr const char* kFence = "0fence.bmp";
inline constexpr const char* kTree = "0tree.bmp";

// The city: five kinds of façade, four neon signs.
constexpr int kFacadeCount = 5;
constexpr int kNeonCount = 4;
inline std::string facade(int i) { return "fac" + std::to_string(i + 1) + ".bmp"; }
inline std::string neon(int i) { return "neon" + std::to_string(i + 1) + ".bmp"; }

// Overhead direction signs of a course ("A02"): each course names its own places.
constexpr int kSignCount = 3;
inline std::string sign(const std::string& course, int i) { return course + "sgn" + std::to_string(i + 1) + ".bmp"; }

inline constexpr const char* kSky = "sky.bmp";

// The course events' vehicles.
inline constexpr const char* kTrain = "train.bmp";
inline constexpr const char* kHelicopter = "heli.bmp";
inline constexpr const char* kPlane = "plane.bmp";

// Cars: a livery per car type (named after its model folder, or "truck", "van", "bike"),
// the wheels, the backfire flame; the HUD read-outs and the boost gauge.
inline std::string livery(const std::string& kind) { return kind + "lv.bmp"; }
inline constexpr const char* kWheel = "wheel.bmp";

// Parts of a picture that several faces share (u0, v0, u1, v1).
struct AtlasRect {
    float u0, v0, u1, v1;
};
// A livery: the body's side (rear to front, or front to rear on the other side: what is
// painted there is the same both ways), front, rear, the top seen from above (front at the
// top) and the windows.
inline constexpr AtlasRect kLiverySide{0, 0, 1, 0.375f};
inline constexpr AtlasRect kLiveryFront{0, 0.375f, 0.5f, 0.625f};
inline constexpr AtlasRect kLiveryRear{0.5f, 0.375f, 1, 0.625f};
inline constexpr AtlasRect kLiveryTop{0, 0.625f, 0.5f, 1};
inline constexpr AtlasRect kLiveryGlass{0.5f, 0.625f, 1, 1};
// The wheel: the rim face on the left, the tread on the right (across the tyre, and round).
inline constexpr AtlasRect kWheelRim{0, 0, 0.5f, 1};
inline constexpr AtlasRect kWheelTread{0.5f, 0, 1, 1};
// The event vehicles: a side, and the nose (the train's cab, the helicopter's glass, the
// plane's tail fin), and a third part (the helicopter's belly, the plane's wings).
inline constexpr AtlasRect kEventSide{0, 0, 0.75f, 1};
inline constexpr AtlasRect kEventNose{0.75f, 0, 1, 0.5f};
inline constexpr AtlasRect kEventOther{0.75f, 0.5f, 1, 1};

// A point (s, t) in 0..1 of a part, kept a little inside it so that filtering never
// reaches the neighbouring part.
struct AtlasPoint {
    float u, v;
};
inline AtlasPoint inPart(const AtlasRect& r, float s, float t) {
    const float inset = 1.0f / 256;
    return {r.u0 + inset + (r.u1 - r.u0 - 2 * inset) * s, r.v0 + inset + (r.v1 - r.v0 - 2 * inset) * t};
}
inline constexpr const char* kFlame = "0flame.bmp";
inline constexpr const char* kHudLetters = "hud.bmp";
inline constexpr const char* kGauge = "gauge.bmp";

}  // namespace mediagen::tex

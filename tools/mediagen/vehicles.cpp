/*
 * Builds the vehicles' X-file models from the carSpecs table. Each spec yields a body, a wheel set
 * with spin-and-steer animation, and a shadow quad; each distinct base file also yields one base
 * with twin pipes, and a single backfire flame is added at the end. carShape turns a spec's kind,
 * and for plain cars its style entry, into the dimensions read both by these meshes and by the
 * livery painter. The meshes take texture coordinates from the livery atlas parts, so the painted
 * parts must line up with the boxes built here. The exhaust frame goes into the body when the spec
 * has no base, and into the base model otherwise.
 */
#include "tools/mediagen/vehicles.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "tools/mediagen/geometry.h"

namespace mediagen {

namespace {

// Grey for the pipes, and near-black for the strip under the nose.
const Colour kPipe{0x606068};
const Colour kUnder{0x202024};

// Cuts at the first dot; with no dot, find returns npos and the whole name is kept. For example,
// "a.b.x" gives "a".
std::string stem(const std::string& file) { return file.substr(0, file.find('.')); }

// A frame named by the spec, translated to the tail pipe, holding a 0.1 × 0.1 box that reaches
// 0.12 forward and 0.02 back. For cars it sits at x 0.28 width and y 0.28, the centre of
// baseModel's +x pipe (y 0.22..0.34), 0.04 behind the tail. The bike (kind 3) has it at x 0.12, y
// 0.35, flush with the tail.
XFrame exhaustFrame(const CarSpec& c, const CarShape& s) {
    XFrame f;
    f.name = c.exhaustFrame;
    f.hasMatrix = true;
    Vec3 at{s.width * 0.28f, 0.28f, -s.length / 2 - 0.04f};
    if (c.kind == 3) at = {0.12f, 0.35f, -s.length / 2};
    f.matrix = translationMatrix(at);
    MeshBuilder mb;
    mb.box({-0.05f, -0.05f, -0.02f}, {0.05f, 0.05f, 0.12f}, kPipe);
    f.meshes.push_back(mb.take());
    return f;
}

// How the player cars differ: body proportions, where the cabin sits, and a rear wing.
struct Style {
    const char* folder;
    // wing is only tested for > 0, as a flag.
    float length, height, roofBack, roofFront, wing;  // roof ends as fractions of the half length
};
// Keyed by folder. carShape reads length and height from here for the plain cars, and carBody
// reads the roof ends and the wing.
const Style kStyles[] = {
    {"gta", 3.3f, 0.95f, -0.55f, 0.25f, 0},     {"gtr", 3.4f, 0.88f, -0.45f, 0.2f, 1},
    {"hf", 2.9f, 1.02f, -0.85f, 0.15f, 0},      {"ns", 3.2f, 0.86f, -0.4f, 0.22f, 1},
    {"rsr", 3.1f, 0.84f, -0.5f, 0.1f, 1},       {"s13", 3.3f, 0.9f, -0.6f, 0.2f, 0},
    {"sl", 3.5f, 0.92f, -0.6f, 0.3f, 1},        {"wrx", 3.3f, 0.98f, -0.65f, 0.25f, 1},
};

// Falls back to a plain style (the same numbers as "gta") for any folder not listed; the
// function-local static keeps the returned reference valid.
const Style& styleOf(const CarSpec& c) {
    static const Style plain{"", 3.3f, 0.95f, -0.55f, 0.25f, 0};
    for (const Style& st : kStyles)
        if (c.folder == st.folder) return st;
    return plain;
}

// The body: the lower box in the livery (sides, nose, tail, bonnet and boot), a tapered
// cabin whose windows and roof come from the livery too.
void carBody(MeshBuilder& mb, const CarSpec& c, int detail) {
    const CarShape s = carShape(c);
    const Style& style = styleOf(c);
    const Colour paint{c.paint};
    const std::string skin = tex::livery(liveryKind(c));
    const float hw = s.width / 2, hl = s.length / 2;
    // The lower body runs from floor to belt over the full length, with the livery's side, front,
    // rear and top parts.
    mb.skinnedBox({-hw, s.floorY, -hl}, {hw, s.beltY, hl},
                  {skin, &tex::kLiverySide, &tex::kLiveryFront, &tex::kLiveryRear, &tex::kLiveryTop, paint}, 63 - 4);
    // Cabin: a tapered block, narrower and shorter at the roof.
    float rz0 = hl * style.roofBack, rz1 = hl * style.roofFront;
    // The cabin's base reaches 0.25 half-lengths beyond the roof at each end, with the back
    // clamped to 0.95 of the half length. For "gta" (hl 1.65) the roof spans −0.9075..0.4125 and
    // the base −1.32..0.825.
    float bz0 = std::max(-hl * 0.95f, rz0 - hl * 0.25f), bz1 = rz1 + hl * 0.25f;
    // The roof is narrower than the base: 0.82 against 0.95 half widths.
    float rw = hw * 0.82f;
    Vec3 b00{-hw * 0.95f, s.beltY, bz0}, b10{hw * 0.95f, s.beltY, bz0}, b01{-hw * 0.95f, s.beltY, bz1},
        b11{hw * 0.95f, s.beltY, bz1};
    Vec3 t00{-rw, s.height, rz0}, t10{rw, s.height, rz0}, t01{-rw, s.height, rz1}, t11{rw, s.height, rz1};
    const Paint livery{{0xFFFFFF}, skin};
    // The roof continues the bonnet's paint where it lies over the body.
    auto top = [&](Vec3 p) { return partUv(tex::kLiveryTop, (p.x + hw) / (2 * hw), (hl - p.z) / (2 * hl)); };
    // The roof's uv comes from its position: x −hw..hw maps to u 0..1 and z hl..−hl to v 0..1, so
    // the roof takes the strip of kLiveryTop that lies above it.
    mb.quadFacing(t00, t10, t11, t01, top(t00), top(t10), top(t11), top(t01), {0, 1, 0}, livery);
    auto glass = [&](float sx, float ty) { return partUv(tex::kLiveryGlass, sx, ty); };
    // Four glass quads: one at the bz1 end, one at the bz0 end, and one on each side. Each spans
    // the whole glass picture, with t 1 at the belt and 0 at the roof, and u running in opposite
    // directions on opposite quads.
    mb.quadFacing(b01, b11, t11, t01, glass(1, 1), glass(0, 1), glass(0, 0), glass(1, 0), {0, 0.6f, 1}, livery);
    mb.quadFacing(b00, b10, t10, t00, glass(0, 1), glass(1, 1), glass(1, 0), glass(0, 0), {0, 0.6f, -1}, livery);
    mb.quadFacing(b00, b01, t01, t00, glass(1, 1), glass(0, 1), glass(0, 0), glass(1, 0), {-1, 0.3f, 0}, livery);
    mb.quadFacing(b10, b11, t11, t10, glass(0, 1), glass(1, 1), glass(1, 0), glass(0, 0), {1, 0.3f, 0}, livery);
    // A rear wing on the sportier cars, and mirrors in the high-detail set.
    if (style.wing > 0) {
        // A plank 0.04 thick, 0.12 above the belt, over the last 0.3 of the tail and 90% of the
        // width; two struts at ±0.7 half widths join it to the belt.
        mb.box({-hw * 0.9f, s.beltY + 0.12f, -hl}, {hw * 0.9f, s.beltY + 0.16f, -hl + 0.3f}, shade(paint, 0.7f));
        for (float side : {-1.0f, 1.0f})
            mb.box({side * hw * 0.7f - 0.03f, s.beltY, -hl + 0.1f},
                   {side * hw * 0.7f + 0.03f, s.beltY + 0.12f, -hl + 0.2f}, shade(paint, 0.5f));
    }
    if (detail >= 2) {
        // Mirrors 0.08 outside the body at the windscreen's foot (bz1), plus a dark strip low on
        // the +z end that stands out by 0.03.
        for (float side : {-1.0f, 1.0f})
            mb.box({side * (hw + 0.08f) - 0.06f, s.beltY, bz1 - 0.1f}, {side * (hw + 0.08f) + 0.06f, s.beltY + 0.1f, bz1},
                   paint);
        mb.box({-hw * 0.4f, s.floorY + 0.05f, hl}, {hw * 0.4f, s.floorY + 0.15f, hl + 0.03f}, kUnder);
    }
}

// Cab at the front, cargo box behind: the cargo box's sides and doors, the cab's face and
// sides come from the livery.
void truckBody(MeshBuilder& mb, const CarSpec& c) {
    const CarShape s = carShape(c);
    const std::string skin = tex::livery(liveryKind(c));
    float hw = s.width / 2, hl = s.length / 2;
    // Cab: the last 1.1 at the +z end, up to 0.7 of the height, with the top part on its sides and
    // the front part on its face. Cargo box: from −hl to hl − 1.2, which leaves a 0.1 gap, at full
    // height, with the side and rear parts. Faces given nullptr take no part.
    mb.skinnedBox({-hw, s.floorY, hl - 1.1f}, {hw, s.height * 0.7f, hl},
                  {skin, &tex::kLiveryTop, &tex::kLiveryFront, nullptr, nullptr, {c.paint}}, 63 - 4);
    mb.skinnedBox({-hw, s.floorY, -hl}, {hw, s.height, hl - 1.2f},
                  {skin, &tex::kLiverySide, nullptr, &tex::kLiveryRear, nullptr, {0xC8C8C0}}, 63 - 4);
}

void vanBody(MeshBuilder& mb, const CarSpec& c) {
    const CarShape s = carShape(c);
    float hw = s.width / 2, hl = s.length / 2;
    // One full-height box carries all four livery parts.
    mb.skinnedBox({-hw, s.floorY, -hl}, {hw, s.height, hl},
                  {tex::livery(liveryKind(c)), &tex::kLiverySide, &tex::kLiveryFront, &tex::kLiveryRear,
                   &tex::kLiveryTop, {c.paint}},
                  63 - 4);
}

// The leaning car: frame, tank and seat; the rider is a frame of its own so that the lean
// keys can shift it into the bend.
XFrame bikeRider(uint32_t paint) {
    // The name must match the frame that bodyModel's lean animation targets.
    XFrame rider;
    rider.name = "Frame_rider";
    MeshBuilder mb;
    // Three blocks stacked 0.75..1.5 up: a dark one, one in the paint colour, and a small dark one
    // just ahead of it.
    mb.box({-0.16f, 0.75f, -0.35f}, {0.16f, 1.25f, 0.0f}, {0x202028});
    mb.box({-0.13f, 1.25f, -0.25f}, {0.13f, 1.5f, 0.02f}, {paint});
    mb.box({-0.1f, 1.3f, 0.02f}, {0.1f, 1.42f, 0.05f}, {0x182838});
    rider.meshes.push_back(mb.take());
    return rider;
}

void bikeBody(MeshBuilder& mb, const CarSpec& c) {
    const CarShape s = carShape(c);
    float hl = s.length / 2;
    // A narrow body 0.28 wide from floor to belt, reaching a little further forward than back.
    mb.skinnedBox({-0.14f, s.floorY, -hl * 0.7f}, {0.14f, s.beltY, hl * 0.75f},
                  {tex::livery(liveryKind(c)), &tex::kLiverySide, &tex::kLiveryFront, &tex::kLiveryRear,
                   &tex::kLiveryTop, {c.paint}},
                  63 - 4);
    // A lighter box (shade 1.2) over the front half, and a dark seat behind it.
    mb.box({-0.17f, 0.62f, -0.05f}, {0.17f, 0.8f, hl * 0.6f}, shade({c.paint}, 1.2f));
    mb.box({-0.12f, 0.6f, -hl * 0.75f}, {0.12f, 0.75f, -0.05f}, {0x202020});
}

XFile bodyModel(const CarSpec& c, int detail) {
    const CarShape s = carShape(c);
    MeshBuilder mb;
    // Kinds 1, 2 and 3 are the truck, the van and the bike; any other kind is built as a car.
    if (c.kind == 1) truckBody(mb, c);
    else if (c.kind == 2) vanBody(mb, c);
    else if (c.kind == 3) bikeBody(mb, c);
    else carBody(mb, c, detail);
    XFrame body;
    body.name = "Frame0_" + stem(c.body);
    body.meshes.push_back(mb.take());
    // Only specs without a base carry the exhaust in the body; the others get it from baseModel.
    if (c.base == "NULL") body.children.push_back(exhaustFrame(c, s));
    XFile file;
    if (c.kind == 3) {
        body.children.push_back(bikeRider(c.paint));
        // Lean keys: times 1..21 lean the rider into a right bend by step, 41..61 into a left one.
        XAnimation a;
        a.name = "lean";
        a.frame = "Frame_rider";
        for (int block = 0; block < 2; ++block) {
            float dir = block == 0 ? 1.0f : -1.0f;
            for (int k = 0; k <= 20; ++k) {
                int time = (block == 0 ? 1 : 41) + k;
                float amount = static_cast<float>(k) / 20.0f;
                // Example: k 10 gives amount 0.5, so in the first block the rider turns −7.5°
                // about z, shifts 0.06 in x and drops 0.025. The second block mirrors the signs.
                a.rotationKeys.push_back({time, axisQuaternion({0, 0, 1}, -dir * 15.0f * amount)});
                a.positionKeys.push_back({time, {dir * 0.12f * amount, -0.05f * amount, 0}});
            }
        }
        // Closed animations wrap at their last key: one more key keeps the full lean shown.
        a.rotationKeys.push_back({62, a.rotationKeys.back().second});
        a.positionKeys.push_back({62, a.positionKeys.back().second});
        XAnimationSet set;
        set.name = "lean_set";
        set.animations.push_back(a);
        file.animationSets.push_back(set);
    }
    file.frames.push_back(std::move(body));
    return file;
}

// A wheel turning about x: the tread round it, the rim on both faces (its spokes show the
// turn).
void wheel(MeshBuilder& mb, float r, float x0, float x1, int sides) {
    // The tread and the faces share the wheel texture, each through its own part.
    const Paint rubber{{0xFFFFFF}, tex::kWheel};
    std::vector<Vec3> ring0, ring1;
    std::vector<float> angle;
    for (int i = 0; i < sides; ++i) {
        // Vertices sit at half steps, (i + 0.5)/sides of a turn; with 8 sides the first is at
        // 22.5°.
        float a = 2.0f * 3.14159265f * (static_cast<float>(i) + 0.5f) / static_cast<float>(sides);
        angle.push_back(a);
        ring0.push_back({x0, r * std::cos(a), r * std::sin(a)});
        ring1.push_back({x1, r * std::cos(a), r * std::sin(a)});
    }
    const float lo = std::min(x0, x1), hi = std::max(x0, x1);
    // across maps x to 0..1 over the tread picture whichever of x0 and x1 is larger, so wheels
    // built with x0 and x1 swapped still use its full width.
    auto across = [&](float x) { return (x - lo) / (hi - lo); };
    for (int i = 0; i < sides; ++i) {
        size_t a = static_cast<size_t>(i), b = static_cast<size_t>((i + 1) % sides);
        // t runs 0..1 once round the wheel, so the tread picture wraps exactly once.
        float t0 = static_cast<float>(i) / static_cast<float>(sides), t1 = static_cast<float>(i + 1) / static_cast<float>(sides);
        // Midpoint of a diagonal, i.e. the quad's centre; its y and z give the outward direction
        // the quad is turned to face.
        Vec3 mid = (ring0[a] + ring1[b]) * 0.5f;
        mb.quadFacing(ring0[a], ring1[a], ring1[b], ring0[b], partUv(tex::kWheelTread, across(x0), t0),
                      partUv(tex::kWheelTread, across(x1), t0), partUv(tex::kWheelTread, across(x1), t1),
                      partUv(tex::kWheelTread, across(x0), t1), {0, mid.y, mid.z}, rubber);
    }
    // The faces: the rim picture laid round the axle, turned to face out.
    for (float x : {x0, x1}) {
        // The face at the lower x looks toward −x, the other toward +x.
        float out = x == lo ? -1.0f : 1.0f;
        std::vector<Vec3> corners;
        std::vector<Uv> uvs;
        for (int i = 0; i < sides; ++i) {
            float a = angle[static_cast<size_t>(i)];
            corners.push_back({x, r * std::cos(a), r * std::sin(a)});
            // A corner at angle a lands at (0.5 + 0.5 sin a, 0.5 − 0.5 cos a) on the rim picture,
            // so the spokes turn with the wheel.
            uvs.push_back(partUv(tex::kWheelRim, 0.5f + 0.5f * std::sin(a), 0.5f - 0.5f * std::cos(a)));
        }
        // If the normal from the first three corners points inward, both lists are reversed
        // together, so each uv stays with its corner.
        if (dot(cross(corners[1] - corners[0], corners[2] - corners[0]), Vec3{out, 0, 0}) < 0) {
            std::reverse(corners.begin(), corners.end());
            std::reverse(uvs.begin(), uvs.end());
        }
        mb.face(corners, uvs, rubber);
    }
}

XFile wheelModel(const CarSpec& c, int detail) {
    const CarShape s = carShape(c);
    struct Wheel {
        std::string name;
        Vec3 at;
        bool steers;
        float x0, x1;
    };
    std::vector<Wheel> wheels;
    // The wheels stand 0.12 in from the body's side, at ±wheelZ along its length.
    float tw = s.width / 2 - 0.12f, wz = s.wheelZ;
    float thick = c.kind == 1 ? 0.32f : 0.2f;
    if (c.kind == 3) {
        // The bike's wheels lie on the centre line, 0.35 in from each end; the front is 0.12 thick
        // and the rear 0.14.
        wheels = {{"Frame_wheel_f", {0, s.wheelR, s.length / 2 - 0.35f}, true, -0.06f, 0.06f},
                  {"Frame_wheel_r", {0, s.wheelR, -s.length / 2 + 0.35f}, false, -0.07f, 0.07f}};
    } else {
        for (int side = 0; side < 2; ++side) {
            float x = side ? tw : -tw;
            // On the left (x −tw) x0 is +thick/2 and on the right −thick/2, so each wheel's x0 is
            // its inboard face.
            float in = side ? -thick / 2 : thick / 2;
            float out = -in;
            std::string sx = side ? "r" : "l";
            wheels.push_back({"Frame_wheel_f" + sx, {x, s.wheelR, wz}, true, in, out});
            wheels.push_back({"Frame_wheel_r" + sx, {x, s.wheelR, -wz}, false, in, out});
            // The truck (kind 1) gets a middle pair 1.0 ahead of the rear axle.
            if (c.kind == 1) wheels.push_back({"Frame_wheel_m" + sx, {x, s.wheelR, -wz + 1.0f}, false, in, out});
        }
    }
    XFrame root;
    root.name = "Frame0_" + stem(c.wheels);
    XAnimationSet set;
    set.name = "wheels";
    const float steerFull = c.kind == 3 ? 16.0f : 28.0f;
    // Five steering blocks: 0, ±45% and ±full. For cars 28° gives 12.6° at 45%; for the bike 16°
    // gives 7.2°. Wheels that don't steer use 0 in every block.
    const float steerAngles[5] = {0, steerFull * 0.45f, steerFull, -steerFull * 0.45f, -steerFull};
    int sides = detail >= 2 ? 12 : 8;
    for (const Wheel& w : wheels) {
        XFrame f;
        f.name = w.name;
        f.hasMatrix = true;
        f.matrix = translationMatrix(w.at);
        MeshBuilder mb;
        wheel(mb, s.wheelR, w.x0, w.x1, sides);
        f.meshes.push_back(mb.take());
        root.children.push_back(std::move(f));

        XAnimation a;
        // substr(6) drops "Frame_", so "Frame_wheel_fl" gives "turn_wheel_fl".
        a.name = "turn_" + w.name.substr(6);
        a.frame = w.name;
        for (int b = 0; b < 5; ++b) {
            float yaw = w.steers ? steerAngles[b] : 0.0f;
            for (int t = 0; t < kWheelKeysPerBlock; ++t) {
                // Each key advances the spin about x by 360/38 ≈ 9.47°, combined with the block's
                // yaw about y.
                float spin = static_cast<float>(t) * 360.0f / 38.0f;
                auto q = combineQuaternions(axisQuaternion({1, 0, 0}, spin), axisQuaternion({0, 1, 0}, yaw));
                a.rotationKeys.push_back({kWheelBlocks[b] + t, q});
            }
            // Position keys only at a block's first and last key hold the wheel at its place.
            a.positionKeys.push_back({kWheelBlocks[b], w.at});
            a.positionKeys.push_back({kWheelBlocks[b] + kWheelKeysPerBlock - 1, w.at});
        }
        // Closed animations wrap at their last key: one more key keeps the last turn shown.
        const int end = kWheelBlocks[4] + kWheelKeysPerBlock;
        a.rotationKeys.push_back({end, a.rotationKeys.back().second});
        a.positionKeys.push_back({end, w.at});
        set.animations.push_back(std::move(a));
    }
    XFile file;
    file.frames.push_back(std::move(root));
    file.animationSets.push_back(std::move(set));
    return file;
}

XFile shadowModel(const CarSpec& c) {
    const CarShape s = carShape(c);
    MeshBuilder mb;
    // The shadow is 0.1 larger than the body on every side and lies 0.04 above the ground plane.
    float hw = s.width / 2 + 0.1f, hl = s.length / 2 + 0.1f;
    mb.quadFacing({-hw, 0.04f, -hl}, {hw, 0.04f, -hl}, {hw, 0.04f, hl}, {-hw, 0.04f, hl}, {0, 1, 0}, {0x080808, 150});
    XFrame f;
    // The frame is named by auxFrame; vehicleModels writes the file under "xxx/" with the aux
    // name.
    f.name = c.auxFrame;
    f.meshes.push_back(mb.take());
    XFile file;
    file.frames.push_back(std::move(f));
    return file;
}

XFile baseModel(const CarSpec& c) {
    XFrame root;
    root.name = "Frame0_" + stem(c.base);
    const CarShape s = carShape(c);
    // Twin pipes under the bumper; the backfire comes out of the left one.
    MeshBuilder mb;
    // Pipes mirrored at ±0.28 of the width, 0.12 square, from 0.02 behind the tail to 0.2 inside
    // it.
    for (float side : {-1.0f, 1.0f})
        mb.box({side * s.width * 0.28f - 0.06f, 0.22f, -s.length / 2 - 0.02f},
               {side * s.width * 0.28f + 0.06f, 0.34f, -s.length / 2 + 0.2f}, kPipe);
    root.meshes.push_back(mb.take());
    // The exhaust frame sits at the +x pipe's centre (see exhaustFrame).
    root.children.push_back(exhaustFrame(c, s));
    XFile file;
    file.frames.push_back(std::move(root));
    return file;
}

XFile flameModel() {
    // A star of flame in the x-y plane, seen from both sides; the race scales and spins it
    // and makes it translucent. The picture is a cut-out of the same star.
    MeshBuilder mb;
    // The inner scale is r; the tips reach 1.8 r = 0.108.
    const float r = 0.06f, reach = r * 1.8f;
    const Paint flame{{0xFFFFFF, 220}, tex::kFlame};
    // Maps the tip radius to the picture's edge and flips v because the picture's v runs down.
    // Tips at multiples of 60° therefore land on flamePicture's six points.
    auto uv = [&](Vec3 p) { return Uv{0.5f + 0.5f * p.x / reach, 0.5f - 0.5f * p.y / reach}; };
    for (int i = 0; i < 6; ++i) {
        // a is a tip's angle and b lies 30° past it.
        float a = static_cast<float>(i) * 3.14159265f / 3.0f, b = a + 3.14159265f / 6.0f;
        Vec3 tip{reach * std::cos(a), reach * std::sin(a), 0};
        Vec3 s1{r * 0.6f * std::cos(b), r * 0.6f * std::sin(b), 0};
        Vec3 s2{r * 0.6f * std::cos(a - 3.14159265f / 6.0f), r * 0.6f * std::sin(a - 3.14159265f / 6.0f), 0};
        Vec3 o{0, 0, 0};
        // Each kite (centre, side point at −30°, tip, side point at +30°, sides at 0.6 r) is added
        // twice with opposite facing, so it shows from both sides.
        mb.quadFacing(o, s2, tip, s1, uv(o), uv(s2), uv(tip), uv(s1), {0, 0, -1}, flame);
        mb.quadFacing(o, s2, tip, s1, uv(o), uv(s2), uv(tip), uv(s1), {0, 0, 1}, flame);
    }
    XFrame f;
    f.name = "Frame0_backF";
    f.meshes.push_back(mb.take());
    XFile file;
    file.frames.push_back(std::move(f));
    return file;
}

}  // namespace

CarShape carShape(const CarSpec& c) {
    CarShape s;
    switch (c.kind) {
        case 1: s = {1.9f, 4.2f, 2.3f, 0.38f, 0, 0, 0}; break;
        case 2: s = {1.25f, 2.4f, 1.45f, 0.26f, 0, 0, 0}; break;
        case 3: s = {0.4f, 2.0f, 1.0f, 0.3f, 0, 0, 0}; break;
        default: s = {1.3f, 3.3f, 0.95f, 0.24f, 0, 0, 0}; break;
    }
    // Wheels stand where the type's length puts them; a car's own style sets its body.
    s.wheelZ = s.length / 2 - s.wheelR * 2.2f;
    switch (c.kind) {
        case 1: s.floorY = s.wheelR * 0.9f; s.beltY = s.height; break;
        case 2: s.floorY = s.wheelR * 0.8f; s.beltY = s.height; break;
        // The bike's belt at 0.62 is also where bikeBody starts its tank box.
        case 3: s.floorY = 0.3f; s.beltY = 0.62f; break;
        default: {
            const Style& style = styleOf(c);
            s.length = style.length;
            s.height = style.height;
            s.floorY = s.wheelR * 0.75f;
            // The belt sits at 58% of the style's height, e.g. 0.551 for "gta".
            s.beltY = s.height * 0.58f;
        }
    }
    return s;
}

// Cars use their folder, which must therefore match the kinds in kLiveries and the folders in
// kStyles.
std::string liveryKind(const CarSpec& c) {
    switch (c.kind) {
        case 1: return "truck";
        case 2: return "van";
        case 3: return "bike";
        default: return c.folder;
    }
}

const std::vector<CarSpec>& carSpecs() {
    // Built once on first call; its order is the order vehicleModels emits models in.
    static const std::vector<CarSpec> specs = {
        {"gta", "c_al001.x", "c_al003.x", "NULL", "Frame2_C_AL004.lwo", "C_AL_S.x", "Frame_c_al_s_2", 0, 0xC02020},
        {"gtr", "c_gl001.x", "c_gl003.x", "C_glbf.x", "Frame0_C_GL004.lwo", "C_GL_S.x", "Frame_c_gl_s", 0, 0x5878A8},
        {"hf", "C_ll_b01.x", "C_ll_t01.x", "NULL", "Frame3_C_L_LTP1.lwo", "C_LL_S.x", "Frame_c_ll_s", 0, 0xE0E0E0},
        {"ns", "c_nl001.x", "c_nl003.x", "C_nlbf.x", "Frame0_C_NL004.lwo", "C_NL_S.x", "Frame_c_nl_s", 0, 0xE0C020},
        {"rsr", "C_pl001.x", "C_pl003.x", "NULL", "Frame2_C_PL004.lwo", "C_PL_S.x", "Frame_c_pl_s", 0, 0xE07020},
        {"s13", "C_slwsc3.x", "C_slwsc4.x", "NULL", "Frame2_C_SLTP.lwo", "C_SL_S.x", "Frame_c_sl_s", 0, 0x7040A0},
        {"sl", "C_ZL001.x", "C_ZL003.x", "C_zlbf.x", "Frame0_C_ZL004.lwo", "C_ZL_S.x", "Frame_c_zl_s", 0, 0x206048},
        {"wrx", "c_il001.x", "c_il003.x", "NULL", "Frame2_C_IL004.lwo", "C_IL_S.x", "Frame_c_il_s", 0, 0x2848C8},
        {"xxx", "B00Tbody.x", "B00Ttire.x", "NULL", "Frame2_C_AL004.lwo", "C_TR_S.x", "Frame_track_s", 1, 0x3060A0},
        {"xxx", "B02Bbody.x", "B02Btire.x", "NULL", "Frame2_C_AL004.lwo", "C_BA_S.x", "Frame_ban_s", 2, 0xD8D8D0},
        {"R1300", "c_b001.x", "c_b003.x", "NULL", "Frame2_C_AL004.lwo", "C_B_S1.x", "Frame0_C_B_BOD", 3, 0xB02030},
    };
    return specs;
}

// For each spec it emits a body and wheels under the spec's folder and a shadow under "xxx/". A
// base is emitted only the first time its name is seen: set::insert returns false in .second for
// repeats. The flame is added once, at the end.
std::vector<std::pair<std::string, XFile>> vehicleModels(int detail) {
    std::vector<std::pair<std::string, XFile>> out;
    std::set<std::string> bases;
    for (const CarSpec& c : carSpecs()) {
        out.emplace_back(c.folder + "/" + c.body, bodyModel(c, detail));
        out.emplace_back(c.folder + "/" + c.wheels, wheelModel(c, detail));
        out.emplace_back("xxx/" + c.aux, shadowModel(c));
        if (c.base != "NULL" && bases.insert(c.base).second) out.emplace_back("xxx/" + c.base, baseModel(c));
    }
    out.emplace_back("xxx/backF.x", flameModel());
    return out;
}

}  // namespace mediagen

#include "tools/mediagen/hud_events.h"

#include <algorithm>
#include <cmath>

#include "tools/mediagen/geometry.h"
#include "tools/mediagen/glyphs.h"

namespace mediagen {

namespace {

constexpr float kPi = 3.14159265f;

XFile textModel(const std::string& frameName, const std::string& text, float cell, Colour colour) {
    MeshBuilder mb;
    // Chrome letters: the texture's light and shade, tinted by the read-out's colour.
    addText(mb, text, cell, colour, true, 0, tex::kHudLetters);
    XFrame f;
    f.name = frameName;
    f.meshes.push_back(mb.take());
    XFile file;
    file.frames.push_back(std::move(f));
    return file;
}

XFile gaugeModel() {
    // A bar reaching left from its origin: the race slides it in from the left edge while
    // a boost runs.
    MeshBuilder mb;
    const int steps = 16;
    for (int i = 0; i < steps; ++i) {
        float x0 = -16.0f + static_cast<float>(i), x1 = x0 + 0.92f;
        float t = static_cast<float>(i) / (steps - 1);
        uint32_t r = static_cast<uint32_t>(40 + 215 * t), g = static_cast<uint32_t>(220 - 150 * t),
                 b = 255;
        // Each step a glossy cell of the gauge picture, tinted along the bar.
        mb.face({{x0, 0.4f, 0}, {x1, 0.4f, 0}, {x1, -0.4f, 0}, {x0, -0.4f, 0}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                Paint{{(r << 16) | (g << 8) | b}, tex::kGauge});
    }
    mb.panel(-16.2f, -0.55f, 0.15f, 0.55f, 0.01f, {0x101018});
    XFrame f;
    f.name = "Frame0_xl";
    f.meshes.push_back(mb.take());
    XFile file;
    file.frames.push_back(std::move(f));
    return file;
}

// A point along the road at a fractional section, pushed sideways and up.
Vec3 beside(const RoadLayout& r, float section, float side, float lift) {
    int n = r.edgeCount();
    float s = std::clamp(section, 0.0f, static_cast<float>(n - 1) - 0.001f);
    int k = static_cast<int>(s);
    float f = s - static_cast<float>(k);
    size_t i = static_cast<size_t>(k);
    Vec3 c = r.centre[i] + (r.centre[i + 1] - r.centre[i]) * f;
    float h = r.heading[i] * kPi / 180.0f;
    Vec3 right{std::cos(h), 0, -std::sin(h)};
    return c + right * side + Vec3{0, lift, 0};
}

float headingAt(const RoadLayout& r, float section) {
    int k = std::clamp(static_cast<int>(section), 0, r.edgeCount() - 1);
    return r.heading[static_cast<size_t>(k)];
}

XFrame trainFrame(int detail) {
    XFrame f;
    f.name = "Frame0_A01_DEN";
    MeshBuilder mb;
    for (int car = 0; car < 4; ++car) {
        float z1 = -static_cast<float>(car) * 9.0f, z0 = z1 - 8.5f;
        // Lit windows and the line's green band are in the picture; the leading car's
        // nose is the cab with its lamps.
        mb.skinnedBox({-1.4f, 0.4f, z0}, {1.4f, 3.6f, z1},
                      {tex::kTrain, &tex::kEventSide, car == 0 ? &tex::kEventNose : nullptr, nullptr, nullptr, {0xD0D4DA}});
        if (detail >= 2) mb.box({-0.2f, 3.6f, z0 + 3}, {0.2f, 4.4f, z0 + 3.4f}, {0x404040});
    }
    f.meshes.push_back(mb.take());
    return f;
}

XFrame helicopterFrame(const std::string& name) {
    XFrame f;
    f.name = name;
    MeshBuilder mb;
    // Police blue with a white band and its name, glass at the nose, a lit belly, so that
    // it shows against the night.
    mb.skinnedBox({-1.2f, -1.0f, -2.0f}, {1.2f, 1.0f, 2.0f},
                  {tex::kHelicopter, &tex::kEventSide, &tex::kEventNose, nullptr, nullptr, {0x3A5A98}});
    mb.box({-0.3f, -0.2f, -7.0f}, {0.3f, 0.4f, -2.0f}, {0x3A5A98});
    mb.box({-0.15f, -1.3f, -1.5f}, {0.15f, -1.0f, 1.5f}, {0x202020});
    mb.box({-0.25f, 0.2f, -7.3f}, {0.25f, 0.7f, -6.8f}, {0xFF2020});
    mb.box({-0.3f, -1.25f, -0.3f}, {0.3f, -1.0f, 0.3f}, {0xFFFFFF});
    f.meshes.push_back(mb.take());
    return f;
}

XFrame planeFrame(const std::string& name) {
    XFrame f;
    f.name = name;
    MeshBuilder mb;
    // The fuselage with its lit windows, the wings and the tail fin from the airline's
    // picture.
    mb.skinnedBox({-2.0f, -2.0f, -18.0f}, {2.0f, 2.0f, 18.0f}, {tex::kPlane, &tex::kEventSide, nullptr, nullptr, nullptr, {0xC8CCD4}});
    mb.skinnedBox({-17.0f, -0.3f, -2.0f}, {17.0f, 0.3f, 4.0f}, {tex::kPlane, nullptr, nullptr, nullptr, &tex::kEventOther, {0xA8ACB4}});
    mb.box({-6.0f, -0.2f, -18.0f}, {6.0f, 0.2f, -14.0f}, {0xA8ACB4});
    mb.skinnedBox({-0.2f, 0.0f, -18.0f}, {0.2f, 7.0f, -13.0f}, {tex::kPlane, &tex::kEventNose, nullptr, nullptr, nullptr, {0xB03030}});
    mb.box({-17.6f, -0.4f, 0.0f}, {-17.0f, 0.4f, 0.8f}, {0xFF2020});  // port light
    mb.box({17.0f, -0.4f, 0.0f}, {17.6f, 0.4f, 0.8f}, {0x20FF40});    // starboard light
    mb.box({-0.5f, -2.6f, 2.0f}, {0.5f, -2.0f, 3.0f}, {0xFFFFFF});
    f.meshes.push_back(mb.take());
    return f;
}

void addPose(XAnimation& a, int time, Vec3 at, float headingDeg, float bankDeg = 0) {
    auto q = combineQuaternions(axisQuaternion({0, 0, 1}, bankDeg), axisQuaternion({0, 1, 0}, headingDeg));
    a.rotationKeys.push_back({time, q});
    a.positionKeys.push_back({time, at});
}

}  // namespace

std::vector<std::pair<std::string, XFile>> hudModels() {
    std::vector<std::pair<std::string, XFile>> out;
    for (int d = 0; d <= 9; ++d) {
        std::string s(1, static_cast<char>('0' + d));
        out.emplace_back("x" + s + ".x", textModel("Frame0_x" + s, s, 0.07f, {0xF4F4F0}));
    }
    out.emplace_back("x1st.x", textModel("Frame0_x1st", "1ST", 0.1f, {0xFFD040}));
    out.emplace_back("x2nd.x", textModel("Frame0_x2nd", "2ND", 0.1f, {0xD0D8E0}));
    out.emplace_back("x3rd.x", textModel("Frame0_x3rd", "3RD", 0.1f, {0xE09050}));
    out.emplace_back("xt.x", textModel("Frame0_xt", "TIME", 0.09f, {0xFFD040}));
    out.emplace_back("xs.x", textModel("Frame0_xs", "KM/H", 0.09f, {0xFFD040}));
    out.emplace_back("xn.x", textModel("Frame0_xn", "BOOST", 0.09f, {0x60D8FF}));
    out.emplace_back("xl.x", gaugeModel());
    out.emplace_back("xg.x", textModel("Frame0_xg", "GO!", 0.07f, {0x40FF60}));
    out.emplace_back("xf.x", textModel("Frame0_xf", "FINISH", 0.08f, {0xFF5040}));
    {
        MeshBuilder mb;
        addText(mb, "THE END", 0.6f, {0xF0F0F0}, true, 3.0f, tex::kHudLetters);
        addText(mb, "THANK YOU", 0.35f, {0xFFD040}, true, -3.0f, tex::kHudLetters);
        XFrame f;
        f.name = "Frame0_xe";
        f.meshes.push_back(mb.take());
        XFile file;
        file.frames.push_back(std::move(f));
        out.emplace_back("xe.x", std::move(file));
    }
    return out;
}

const std::vector<EventSpec>& eventSpecs() {
    static const std::vector<EventSpec> specs = [] {
        std::vector<EventSpec> e(4);
        e[0] = {"A01", "A01_d01.x", {"Frame0_A01_DEN"}, {}};
        for (int t = 0; t <= 239; ++t) e[0].keyTimes.push_back(t);
        for (int t = 240; t >= 1; --t) e[0].keyTimes.push_back(t);
        e[1] = {"A02", "A02_h01.x", {"Frame0_heri2", "Frame12_heri2", "Frame24_heri2", "Frame36_heri2"}, {}};
        for (int t = 0; t <= 199; ++t) e[1].keyTimes.push_back(t);
        e[2] = {"A03", "B03plane.X", {"Frame0_B03plane", "Frame2_B03plane"}, {}};
        for (int t = 0; t <= 383; ++t) e[2].keyTimes.push_back(t);
        e[3] = {"A04", "A04_pl03.x", {"Frame0_B03plane", "Frame2_B03plane"}, {}};
        for (int t = 0; t <= 398; t += 2) e[3].keyTimes.push_back(t);
        return e;
    }();
    return specs;
}

XFile eventModel(const EventSpec& event, const RoadLayout& road, int detail) {
    XFile file;
    XAnimationSet set;
    set.name = "event";
    const int last = *std::max_element(event.keyTimes.begin(), event.keyTimes.end());
    if (event.model == "A01_d01.x") {
        // A train on an elevated line beside the expressway, out and back.
        const float from = 8, to = 150, side = 38, lift = 12;
        XFrame rail;
        rail.name = "Frame_A01_rail";
        MeshBuilder mb;
        for (float s = from - 6; s < to + 6; s += 1) {
            Vec3 a = beside(road, s, side, lift), b = beside(road, s + 1, side, lift);
            Vec3 d = b - a;
            float len = std::sqrt(d.x * d.x + d.z * d.z);
            Vec3 rgt = Vec3{d.z, 0, -d.x} * (1.8f / std::max(len, 0.001f));
            mb.quadFacing(a - rgt, b - rgt, b + rgt, a + rgt, {0, 1, 0}, {0x50505A});
            mb.quadFacing(a - rgt + Vec3{0, -1.2f, 0}, b - rgt + Vec3{0, -1.2f, 0}, b - rgt, a - rgt, rgt * -1, {0x404048});
            mb.quadFacing(a + rgt + Vec3{0, -1.2f, 0}, b + rgt + Vec3{0, -1.2f, 0}, b + rgt, a + rgt, rgt, {0x404048});
            if (static_cast<int>(s) % 4 == 0)
                mb.box(a + Vec3{-0.8f, -lift - 30, -0.8f}, a + Vec3{0.8f, -1.2f, 0.8f}, {0x383840}, 63 - 12);
        }
        rail.meshes.push_back(mb.take());
        file.frames.push_back(std::move(rail));
        file.frames.push_back(trainFrame(detail));
        XAnimation a;
        a.name = "train";
        a.frame = "Frame0_A01_DEN";
        // Closed animations wrap at their last key, so the keys run one step past the last
        // time the race shows.
        for (int t = 0; t <= last + 2; t += 2) {
            float s = from + (to - from) * static_cast<float>(t) / static_cast<float>(last);
            addPose(a, t, beside(road, s, side, lift), headingAt(road, s));
        }
        set.animations.push_back(std::move(a));
    } else if (event.model == "A02_h01.x") {
        // A helicopter circling over the road with its rotors turning and a search light.
        XFrame body = helicopterFrame("Frame0_heri2");
        XFrame rotor;
        rotor.name = "Frame12_heri2";
        MeshBuilder rm;
        rm.box({-0.25f, 1.3f, -6.5f}, {0.25f, 1.4f, 6.5f}, {0x181818});
        rm.box({-6.5f, 1.3f, -0.25f}, {6.5f, 1.4f, 0.25f}, {0x181818});
        rotor.meshes.push_back(rm.take());
        XFrame tail;
        tail.name = "Frame24_heri2";
        MeshBuilder tm;
        tm.box({0.35f, -1.2f, -0.15f}, {0.45f, 1.2f, 0.15f}, {0x181818});
        tail.meshes.push_back(tm.take());
        XFrame light;
        light.name = "Frame36_heri2";
        light.hasMatrix = true;
        light.matrix = translationMatrix({0, -1.2f, 1.5f});
        MeshBuilder lm;
        lm.quadFacing({-0.6f, 0, 0}, {0.6f, 0, 0}, {6, -40, 12}, {-6, -40, 12}, {0, 0.3f, -1}, {0xFFFFE0, 60});
        lm.quadFacing({-0.6f, 0, 0}, {0.6f, 0, 0}, {6, -40, 12}, {-6, -40, 12}, {0, -0.3f, 1}, {0xFFFFE0, 60});
        light.meshes.push_back(lm.take());
        body.children.push_back(std::move(rotor));
        body.children.push_back(std::move(tail));
        body.children.push_back(std::move(light));
        file.frames.push_back(std::move(body));
        XAnimation a, r, tr;
        a.name = "fly";
        a.frame = "Frame0_heri2";
        r.name = "rotor";
        r.frame = "Frame12_heri2";
        tr.name = "tail";
        tr.frame = "Frame24_heri2";
        // Low over the road, so that the chase camera sees it come round ahead.
        Vec3 centre = beside(road, 120, 0, 28);
        const float period = static_cast<float>(last + 1);
        for (int t = 0; t <= last + 1; ++t) {
            float ang = 2 * kPi * static_cast<float>(t) / period;
            Vec3 at = centre + Vec3{std::sin(ang) * 150, 6 * std::sin(2 * ang), std::cos(ang) * 100};
            float dirx = std::cos(ang) * 150, dirz = -std::sin(ang) * 100;
            float hd = std::atan2(dirx, dirz) * 180 / kPi;
            addPose(a, t, at, hd, 12);
            r.rotationKeys.push_back({t, axisQuaternion({0, 1, 0}, static_cast<float>(t % 4) * 45.0f)});
            r.positionKeys.push_back({t, {0, 0, 0}});
            tr.rotationKeys.push_back({t, axisQuaternion({1, 0, 0}, static_cast<float>(t % 3) * 60.0f)});
            tr.positionKeys.push_back({t, {0, 1.0f, -7.0f}});
        }
        set.animations.push_back(std::move(a));
        set.animations.push_back(std::move(r));
        set.animations.push_back(std::move(tr));
    } else {
        // Two planes crossing the course on their way down to an airport beyond it.
        bool a03 = event.model == "B03plane.X";
        float mid = a03 ? 260.0f : 170.0f;
        Vec3 centre = beside(road, mid, 0, 0);
        file.frames.push_back(planeFrame("Frame0_B03plane"));
        file.frames.push_back(planeFrame("Frame2_B03plane"));
        for (int p = 0; p < 2; ++p) {
            XAnimation a;
            a.name = p ? "plane2" : "plane1";
            a.frame = p ? "Frame2_B03plane" : "Frame0_B03plane";
            float hd = a03 ? (p ? 250.0f : 60.0f) : (p ? 290.0f : 100.0f);
            float rad = hd * kPi / 180;
            Vec3 dir{std::sin(rad), 0, std::cos(rad)};
            Vec3 offset = Vec3{dir.z, 0, -dir.x} * (p ? 120.0f : -80.0f);
            int step = a03 ? 1 : 2;
            for (int t = 0; t <= last + step; t += step) {
                // Planes loop: each crosses over once per cycle, starting half a cycle apart.
                float u = static_cast<float>(t) / static_cast<float>(last) + (p ? 0.5f : 0.0f);
                u -= std::floor(u);
                float along = (u - 0.5f) * 3600.0f;
                // On the way down to an airport beyond the course: about 90 up where it
                // crosses, low enough to be seen coming from ahead.
                Vec3 at = centre + offset + dir * along + Vec3{0, 90 - 0.035f * along, 0};
                addPose(a, t, at, hd);
            }
            set.animations.push_back(std::move(a));
        }
    }
    file.animationSets.push_back(std::move(set));
    return file;
}

}  // namespace mediagen

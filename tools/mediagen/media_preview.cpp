// Renders generated models with the game's own reader and software renderer into PNG
// pictures, to look at: media_preview <folder>. Courses from the chase camera with the HUD,
// and the car line-up.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/movie/movie_reader.h"
#include "platform/testhost/test_host.h"
#include "render/xfile.h"
#include "tools/mediagen/hud_events.h"
#include "tools/mediagen/output.h"
#include "tools/mediagen/pictures.h"
#include "tools/mediagen/roads.h"
#include "tools/mediagen/scene_render.h"
#include "tools/mediagen/scenery.h"
#include "tools/mediagen/vehicles.h"

using namespace mediagen;

namespace {

// Degrees to radians, about pi / 180; the heading from chaseCamera is multiplied by it.
constexpr float kRad = 0.01745f;

// Linear search by name; null when no entry matches.
const XFile* findModel(const std::vector<std::pair<std::string, XFile>>& list, const std::string& name) {
    for (const auto& [n, f] : list)
        if (n == name) return &f;
    return nullptr;
}

bool save(const std::string& path, const RgbImage& img) {
    return platform::writePng(path, img.pixels.data(), img.width, img.height);
}

// Renders one chase-camera view at a road section: the road, this course's events posed at
// eventTime, a car chosen from the section, and the HUD. It writes course_<id>_<section>.png, with
// _xxz added at detail 2, e.g. course_A01_040.png.
bool course(const std::string& folder, const CourseSpec& c, int section, int detail, int eventTime = 40) {
    SceneRender st(640, 480, detail);
    RoadLayout road = buildRoad(c);
    st.loadCourse(road, detail);
    float heading = st.chaseCamera(road, static_cast<float>(section), 2.0f);
    size_t k = static_cast<size_t>(section);
    // The player's car in the right-hand lane, 7 ahead of the camera.
    float a = heading * kRad;
    // Unit vector to the right of the heading in the ground plane; the car sits 2 units along it
    // from the centre line.
    Vec3 right{std::cos(a), 0, -std::sin(a)};
    Vec3 car = road.centre[k] + right * 2.0f;
    st.begin();
    st.drawCourse(heading);
    for (const EventSpec& e : eventSpecs()) {
        if (e.course != c.id) continue;
        rm::AnimationSet* anim = nullptr;
        auto f = st.load(eventModel(e, road, detail), &anim);
        if (anim) anim->SetTime(static_cast<float>(eventTime));
        st.draw(f);
    }
    auto cars = vehicleModels(detail);
    // Cycles through the cars every ten sections: section 40 takes entry 4, section 228 takes 22 %
    // 8 = 6.
    const CarSpec& spec = carSpecs()[static_cast<size_t>(section / 10 % 8)];
    for (const std::string& part : {spec.folder + "/" + spec.body, spec.folder + "/" + spec.wheels}) {
        rm::AnimationSet* anim = nullptr;
        auto f = st.load(*findModel(cars, part), &anim);
        f->SetPosition(st.scene(), car.x, car.y, car.z);
        // Points the car along the heading, with +y as up.
        f->SetOrientation(st.scene(), std::sin(a), 0, std::cos(a), 0, 1, 0);
        if (anim) anim->SetTime(45);
        st.draw(f);
    }
    auto hud = hudModels();
    // Places a HUD model facing the camera at (x, y) with scale sx, sy, at depth 2 unless another
    // is given.
    auto put = [&](const std::string& name, float x, float y, float sx, float sy, float z = 2.0f) {
        st.drawFacingCamera(st.load(*findModel(hud, name)), x, y, z, sx, sy);
    };
    put("x1.x", -0.87f, 0.64f, 0.3f, 0.2f);
    put("x2.x", -0.70f, 0.64f, 0.3f, 0.2f);
    put("x7.x", -0.53f, 0.64f, 0.3f, 0.2f);
    put("x4.x", -0.38f, 0.685f, 0.2f, 0.1f);
    put("x1.x", 0.53f, 0.64f, 0.3f, 0.2f);
    put("x8.x", 0.70f, 0.64f, 0.3f, 0.2f);
    put("x6.x", 0.87f, 0.64f, 0.3f, 0.2f);
    put("x2nd.x", 0.2f, 0.68f, 0.2f, 0.1f);
    put("xt.x", -0.76f, 0.48f, 0.08f, 0.08f);
    put("xs.x", 0.76f, 0.48f, 0.08f, 0.08f);
    put("xn.x", -0.76f, -0.58f, 0.08f, 0.08f);
    put("x3.x", -0.58f, -0.58f, 0.08f, 0.08f);
    // Works out to about 0.106.
    put("xl.x", 1.93f * 0.25f / 0.4f - 1.1f, -0.68f, 0.12f, 0.12f);
    // Only sections below 100 get xg.x, nearer at depth 1.5 and scaled by 20 / 14.
    if (section < 100) put("xg.x", 0, 0, 20.0f / 14, 20.0f / 14, 1.5f);
    char name[64];
    std::snprintf(name, sizeof name, "/course_%s_%03d%s.png", c.id.c_str(), section, detail == 2 ? "_xxz" : "");
    return save(folder + name, st.finish());
}

bool lineUp(const std::string& folder) {
    SceneRender st(640, 480, 1);
    st.camera()->SetPosition(st.scene(), 9, 4.5f, -9);
    st.camera()->SetOrientation(st.scene(), -0.35f, -0.25f, 1, 0, 1, 0);
    st.begin();
    auto cars = vehicleModels(1);
    int i = 0;
    for (const CarSpec& c : carSpecs()) {
        // Four cars a row, 4.5 apart starting at x = -2, rows 6 apart in z: the sixth car (i = 5)
        // stands at x 2.5, z 6.
        float x = static_cast<float>(i % 4) * 4.5f - 2, z = static_cast<float>(i / 4) * 6.0f;
        // Each car is drawn from its body, its wheels and its aux model under xxx.
        for (const std::string& part : {c.folder + "/" + c.body, c.folder + "/" + c.wheels, "xxx/" + c.aux}) {
            rm::AnimationSet* anim = nullptr;
            auto f = st.load(*findModel(cars, part), &anim);
            f->SetPosition(st.scene(), x, 0, z);
            f->SetOrientation(st.scene(), 0.5f, 0, -1, 0, 1, 0);
            if (anim) anim->SetTime(83);
            st.draw(f);
        }
        ++i;
    }
    return save(folder + "/cars.png", st.finish());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: media_preview <folder>\n");
        return 2;
    }
    std::string folder = argv[1];
    if (argc > 2) {
        // A movie: some of its frames, decoded by the game's movie reader.
        platform::MovieReader reader;
        if (!reader.open(argv[2], 480, 360)) return 1;
        platform::MovieFrame frame;
        int n = 0;
        while (reader.nextFrame(frame)) {
            // Saves every 30th frame starting at the 15th: frames 15, 45, 75 and so on.
            if (n % 30 == 15) {
                RgbImage img(frame.width, frame.height);
                img.pixels = frame.pixels;
                save(folder + "/movie_" + std::to_string(n) + ".png", img);
            }
            ++n;
        }
        std::vector<int16_t> sound;
        reader.takeSound(sound);
        // Counts pairs of 16-bit sound values.
        std::printf("media_preview: %d frames, %zu sound samples\n", n, sound.size() / 2);
        return 0;
    }
    // Each call comes before && ok so that one failed picture does not stop the rest from
    // rendering; ok only remembers that something failed.
    bool ok = lineUp(folder);
    for (const CourseSpec& c : courseSpecs()) {
        // Every course at section 40 and halfway to its finish.
        ok = course(folder, c, 40, 1) && ok;
        ok = course(folder, c, c.finish / 2, 1) && ok;
    }
    // The first course again at detail 2, at two sections.
    ok = course(folder, courseSpecs()[0], 40, 2) && ok;
    ok = course(folder, courseSpecs()[0], 70, 2) && ok;
    // Where the course events pass.
    ok = course(folder, *findCourse("A01"), 60, 1, 30) && ok;
    ok = course(folder, *findCourse("A02"), 100, 1, 110) && ok;
    ok = course(folder, *findCourse("A03"), 228, 1, 175) && ok;
    ok = course(folder, *findCourse("A04"), 140, 1, 180) && ok;
    for (const CourseSpec& c : courseSpecs()) {
        CourseFeatures f = courseFeatures(buildRoad(c));
        for (const auto& t : f.tunnels) {
            // Four sections before and six after the start of each tunnel.
            ok = course(folder, c, t.first - 4, 1) && ok;
            ok = course(folder, c, t.first + 6, 1) && ok;
        }
        // Only the first overpass, seen from three sections before it.
        if (!f.overpasses.empty()) ok = course(folder, c, f.overpasses[0] - 3, 1) && ok;
    }
    for (auto& [rel, bytes] : plainPictures()) {
        // The BMP pictures as PNG, through our own BMP reading of them.
        RgbImage img(static_cast<int>(getU32(bytes, 18)), static_cast<int>(getU32(bytes, 22)));
        bool eight = getU16(bytes, 28) == 8;
        size_t bits = getU32(bytes, 10);
        // BMP rows are padded to 4 bytes: width 5 takes 8 bytes at 8 bits and 16 at 24 bits. Any
        // depth other than 8 is read as 24-bit.
        size_t row = eight ? (static_cast<size_t>(img.width) + 3) & ~size_t(3) : (static_cast<size_t>(img.width) * 3 + 3) & ~size_t(3);
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                // BMP rows are stored bottom-up, so picture row y is file row height - 1 - y.
                size_t at = bits + static_cast<size_t>(img.height - 1 - y) * row + static_cast<size_t>(x) * (eight ? 1 : 3);
                uint32_t p = 0;
                if (eight) {
                    // Palette entries start at 54, right after the two headers; each 4-byte entry
                    // read little-endian and masked gives 0x00RRGGBB.
                    p = getU32(bytes, 54 + 4 * static_cast<size_t>(static_cast<uint8_t>(bytes[at]))) & 0xFFFFFF;
                } else {
                    // Pixels are stored blue, green, red, so this also builds 0x00RRGGBB.
                    p = static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
                        static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
                        static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16;
                }
                img.at(x, y) = p;
            }
        // Drops the folder: a/b becomes b; with no '/' find gives npos, and npos + 1 wraps to 0,
        // keeping the whole name.
        std::string name = rel.substr(rel.find('/') + 1);
        ok = save(folder + "/" + name + ".png", img) && ok;
    }
    std::printf("media_preview: pictures in %s\n", folder.c_str());
    return ok ? 0 : 1;
}

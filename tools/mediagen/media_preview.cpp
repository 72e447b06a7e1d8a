// Renders generated models with the game's own reader and software renderer into PNG
// pictures, to look at: media_preview <folder>. Courses from the chase camera with the HUD,
// and the car line-up.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/rm/software_rasterizer.h"
#include "platform/testhost/test_host.h"
#include "render/xfile.h"
#include "tools/mediagen/hud_events.h"
#include "tools/mediagen/roads.h"
#include "tools/mediagen/scenery.h"
#include "tools/mediagen/vehicles.h"

using namespace mediagen;

namespace {

constexpr float kRad = 0.01745f;

struct Stage {
    rm::Engine engine;
    std::shared_ptr<rm::Frame> scene = engine.CreateFrame(nullptr);
    std::shared_ptr<rm::Frame> camera = engine.CreateFrame(scene.get());
    std::vector<uint32_t> pixels = std::vector<uint32_t>(640 * 480);
    std::shared_ptr<rm::Device> device;
    std::shared_ptr<rm::Viewport> viewport;
    std::vector<XLoadResult> keep;

    Stage() {
        rm::RenderTarget target{pixels.data(), 640, 480, 640 * 4, platform::PixelFormat::Xrgb8888};
        device = engine.CreateDevice(std::make_unique<rm::SoftwareRasterizer>(), target);
        viewport = engine.CreateViewport(*device, camera, 0, 0, 640, 480);
        viewport->SetFront(1.0f);
        viewport->SetBack(9999.0f);
        viewport->Clear();
    }
    std::shared_ptr<rm::Frame> load(const XFile& file) {
        std::string text = writeXFile(file);
        XLoadResult r = loadXBuffer(engine, std::vector<char>(text.begin(), text.end()), scene.get());
        keep.push_back(r);
        r.rootFrame->SetPosition(scene.get(), 0, 0, 0);
        return r.rootFrame;
    }
    void draw(const std::shared_ptr<rm::Frame>& f) { viewport->Render(*f); }
    // A read-out placed in front of the camera as the race does it.
    void hud(const XFile& file, float x, float y, float sx, float sy, float z = 2.0f) {
        auto f = load(file);
        f->SetOrientation(camera.get(), 0, 0, 1, 0, 1, 0);
        f->AddScale(rm::Combine::Before, sx, sy, sy);
        f->SetPosition(camera.get(), x, y, z);
        draw(f);
    }
    bool save(const std::string& path) {
        device->Update();
        return platform::writePng(path, pixels.data(), 640, 480);
    }
};

const XFile* findModel(const std::vector<std::pair<std::string, XFile>>& list, const std::string& name) {
    for (const auto& [n, f] : list)
        if (n == name) return &f;
    return nullptr;
}

bool course(const std::string& folder, const CourseSpec& c, int section, int detail) {
    Stage st;
    RoadLayout road = buildRoad(c);
    size_t k = static_cast<size_t>(section);
    float heading = road.heading[k];
    // The player's car in the right-hand lane of the section.
    rm::Vector right{std::cos(heading * kRad), 0, -std::sin(heading * kRad)};
    Vec3 centre = road.centre[k];
    rm::Vector car{centre.x + right.x * 2.0f, centre.y, centre.z + right.z * 2.0f};
    // Chase camera: 7 behind, 2 up, looking 8 degrees down.
    float sx = std::sin(heading * kRad), cz = std::cos(heading * kRad);
    st.camera->SetOrientation(st.scene.get(), 0, 0, 1, 0, 1, 0);
    st.camera->SetPosition(st.scene.get(), car.x - sx * 7, car.y + 2, car.z - cz * 7);
    st.camera->AddRotation(rm::Combine::Before, 0, 1, 0, heading * kRad);
    st.camera->AddRotation(rm::Combine::Before, 1, 0, 0, 8 * kRad);

    if (!c.sky.empty()) {
        auto sky = st.load(skyModel(road, detail));
        sky->SetOrientation(st.camera.get(), 0, 0, 1, 0, 1, 0);
        sky->AddScale(rm::Combine::Before, 4, 1, 1);
        sky->SetPosition(st.camera.get(), 16000 - 44 * heading, 0, 2560);
        st.draw(sky);
    }
    for (auto& [name, file] : sceneryPieces(road, detail)) {
        auto f = st.load(file);
        f->AddScale(rm::Combine::Replace, c.scale[0], c.scale[1], c.scale[2]);
        st.draw(f);
    }
    for (const EventSpec& e : eventSpecs()) {
        if (e.course != c.id) continue;
        XLoadResult before;
        auto f = st.load(eventModel(e, road, detail));
        if (st.keep.back().animationSet) st.keep.back().animationSet->SetTime(40);
        st.draw(f);
    }
    auto cars = vehicleModels(detail);
    const CarSpec& spec = carSpecs()[static_cast<size_t>(section / 10 % 8)];
    for (const std::string& part : {spec.folder + "/" + spec.body, spec.folder + "/" + spec.wheels}) {
        auto f = st.load(*findModel(cars, part));
        f->SetPosition(st.scene.get(), car.x, car.y, car.z);
        f->SetOrientation(st.scene.get(), sx, 0, cz, 0, 1, 0);
        if (st.keep.back().animationSet) st.keep.back().animationSet->SetTime(40 + 5);
        st.draw(f);
    }
    auto hud = hudModels();
    auto digit = [&](int d) { return *findModel(hud, "x" + std::to_string(d) + ".x"); };
    st.hud(digit(1), -0.87f, 0.64f, 0.3f, 0.2f);
    st.hud(digit(2), -0.70f, 0.64f, 0.3f, 0.2f);
    st.hud(digit(7), -0.53f, 0.64f, 0.3f, 0.2f);
    st.hud(digit(4), -0.38f, 0.685f, 0.2f, 0.1f);
    st.hud(digit(1), 0.53f, 0.64f, 0.3f, 0.2f);
    st.hud(digit(8), 0.70f, 0.64f, 0.3f, 0.2f);
    st.hud(digit(6), 0.87f, 0.64f, 0.3f, 0.2f);
    st.hud(*findModel(hud, "x2nd.x"), 0.2f, 0.68f, 0.2f, 0.1f);
    st.hud(*findModel(hud, "xt.x"), -0.76f, 0.48f, 0.08f, 0.08f);
    st.hud(*findModel(hud, "xs.x"), 0.76f, 0.48f, 0.08f, 0.08f);
    st.hud(*findModel(hud, "xn.x"), -0.76f, -0.58f, 0.08f, 0.08f);
    st.hud(digit(3), -0.58f, -0.58f, 0.08f, 0.08f);
    st.hud(*findModel(hud, "xl.x"), 1.93f * 0.25f / 0.4f - 1.1f, -0.68f, 0.12f, 0.12f);
    if (section < 100) st.hud(*findModel(hud, "xg.x"), 0, 0, 20.0f / 14, 20.0f / 14, 1.5f);
    char name[64];
    std::snprintf(name, sizeof name, "/course_%s_%03d%s.png", c.id.c_str(), section, detail == 2 ? "_xxz" : "");
    return st.save(folder + name);
}

bool lineUp(const std::string& folder) {
    Stage st;
    st.camera->SetPosition(st.scene.get(), 9, 4.5f, -9);
    st.camera->SetOrientation(st.scene.get(), -0.35f, -0.25f, 1, 0, 1, 0);
    auto cars = vehicleModels(1);
    int i = 0;
    for (const CarSpec& c : carSpecs()) {
        float x = static_cast<float>(i % 4) * 4.5f - 2, z = static_cast<float>(i / 4) * 6.0f;
        for (const std::string& part : {c.folder + "/" + c.body, c.folder + "/" + c.wheels, "xxx/" + c.aux}) {
            auto f = st.load(*findModel(cars, part));
            f->SetPosition(st.scene.get(), x, 0, z);
            f->SetOrientation(st.scene.get(), 0.5f, 0, -1, 0, 1, 0);
            if (st.keep.back().animationSet) st.keep.back().animationSet->SetTime(80 + 3);
            st.draw(f);
        }
        ++i;
    }
    return st.save(folder + "/cars.png");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: media_preview <folder>\n");
        return 2;
    }
    std::string folder = argv[1];
    bool ok = lineUp(folder);
    for (const CourseSpec& c : courseSpecs()) {
        ok = course(folder, c, 40, 1) && ok;
        ok = course(folder, c, c.finish / 2, 1) && ok;
    }
    ok = course(folder, courseSpecs()[0], 40, 2) && ok;
    std::printf("media_preview: pictures in %s\n", folder.c_str());
    return ok ? 0 : 1;
}

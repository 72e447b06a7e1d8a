/*
 * Renders generated models into pictures. The engine holds a scene frame and a camera frame under
 * it, and draws through a software rasterizer into `pixels_`. Each model is written to .x text,
 * read back through the shared loader and placed under the scene. Textures are looked up by name
 * through a callback that builds and caches them on first use. A picture is `begin`, then any
 * `draw` or `drawCourse` calls, then `finish`. `chaseCamera` returns the heading that `drawCourse`
 * needs to place the sky, and `loadCourse` must run first or nothing is drawn.
 */
#include "tools/mediagen/scene_render.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/rm/software_rasterizer.h"
#include "tools/mediagen/scenery.h"
#include "tools/mediagen/textures.h"

namespace mediagen {

namespace {
// Degrees to radians.
constexpr float kRad = 0.01745329f;
}

SceneRender::SceneRender(int width, int height, int detail)
    : scene_(engine_.CreateFrame(nullptr)),
      camera_(engine_.CreateFrame(scene_.get())),
      pixels_(static_cast<size_t>(width) * static_cast<size_t>(height)),
      width_(width),
      height_(height),
      detail_(detail) {
    // The models are drawn from memory, so their textures are too: the pictures the media
    // tree holds beside them.
    engine_.SetLoadTextureCallback([this](const std::string& name) -> std::shared_ptr<rm::Texture> {
        auto known = textures_.find(name);
        if (known != textures_.end()) return known->second;
        const GeneratedTexture* t = generatedTexture(name, detail_);
        if (!t) return nullptr;
        std::vector<uint32_t> pixels(t->image.pixels.size());
        // The generated pixels carry no alpha, so the top byte is set to fully opaque.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | t->image.pixels[i];
        auto texture = engine_.CreateTexture(t->image.width, t->image.height, std::move(pixels));
        // Each name is built once per renderer; a name with no texture is not cached and is looked
        // up again on every request.
        textures_[name] = texture;
        return texture;
    });
    // Rows are width * 4 bytes of 32-bit pixels. The target keeps `pixels_`'s pointer, so that
    // buffer must never be resized.
    rm::RenderTarget target{pixels_.data(), width, height, width * 4, platform::PixelFormat::Xrgb8888};
    device_ = engine_.CreateDevice(std::make_unique<rm::SoftwareRasterizer>(), target);
    device_->SetTextureQuality(rm::TextureQuality::Linear);
    device_->SetRenderMode(rm::kRenderModeBlendedTransparency);
    viewport_ = engine_.CreateViewport(*device_, camera_, 0, 0, width, height);
    viewport_->SetFront(1.0f);
    viewport_->SetBack(9999.0f);
}

SceneRender::~SceneRender() = default;

std::shared_ptr<rm::Frame> SceneRender::load(const XFile& file, rm::AnimationSet** animation) {
    std::string text = writeXFile(file);
    // The reader keeps its name and material tables for one load at a time, process-wide:
    // renderers on other threads wait their turn.
    static std::mutex readerLock;
    XLoadResult r;
    {
        std::lock_guard<std::mutex> lock(readerLock);
        r = loadXBuffer(engine_, std::vector<char>(text.begin(), text.end()), scene_.get());
    }
    // Holding the result keeps the frames and any animation set alive, so the raw pointer handed
    // out stays valid as long as this object.
    loaded_.push_back(r);
    if (r.rootFrame) r.rootFrame->SetPosition(scene_.get(), 0, 0, 0);
    if (animation) *animation = r.animationSet.get();
    return r.rootFrame;
}

void SceneRender::begin() { viewport_->Clear(); }

void SceneRender::draw(const std::shared_ptr<rm::Frame>& frame) {
    if (frame) viewport_->Render(*frame);
}

void SceneRender::drawFacingCamera(const std::shared_ptr<rm::Frame>& frame, float x, float y, float z, float sx,
                                   float sy) {
    frame->SetOrientation(camera_.get(), 0, 0, 1, 0, 1, 0);
    frame->AddScale(rm::Combine::Before, sx, sy, sy);
    frame->SetPosition(camera_.get(), x, y, z);
    draw(frame);
}

RgbImage SceneRender::finish() {
    device_->Update();
    RgbImage image(width_, height_);
    // Only the low 24 bits, the RGB, are kept.
    for (size_t i = 0; i < pixels_.size(); ++i) image.pixels[i] = pixels_[i] & 0xFFFFFF;
    return image;
}

float SceneRender::chaseCamera(const RoadLayout& road, float section, float lateral, float back, float up,
                               float pitch) {
    // Clamped so that edge k + 1 exists; this needs at least two edges. Section 3.4 gives k = 3
    // and f = 0.4, and past the end f clamps to 1.
    int k = std::clamp(static_cast<int>(section), 0, road.edgeCount() - 2);
    float f = std::clamp(section - static_cast<float>(k), 0.0f, 1.0f);
    size_t i = static_cast<size_t>(k);
    Vec3 centre = road.centre[i] + (road.centre[i + 1] - road.centre[i]) * f;
    float h0 = road.heading[i], h1 = road.heading[i + 1];
    // Unwraps across north: h0 = 350 and h1 = 10 make h1 = 370, so f = 0.5 gives 360, which is
    // wrapped to 0 below.
    if (h1 - h0 > 180) h1 -= 360;
    if (h0 - h1 > 180) h1 += 360;
    float heading = h0 + (h1 - h0) * f;
    float a = heading * kRad;
    Vec3 fwd{std::sin(a), 0, std::cos(a)}, right{std::cos(a), 0, -std::sin(a)};
    Vec3 at = centre + right * lateral - fwd * back;
    // Reset to look along +z, then turn by the heading about y and tilt down by the pitch, both in
    // the camera's own axes.
    camera_->SetOrientation(scene_.get(), 0, 0, 1, 0, 1, 0);
    camera_->SetPosition(scene_.get(), at.x, centre.y + up, at.z);
    camera_->AddRotation(rm::Combine::Before, 0, 1, 0, a);
    camera_->AddRotation(rm::Combine::Before, 1, 0, 0, pitch * kRad);
    if (heading < 0) heading += 360;
    if (heading >= 360) heading -= 360;
    return heading;
}

void SceneRender::loadCourse(const RoadLayout& road, int detail) {
    const CourseSpec& c = *road.course;
    if (!c.sky.empty()) sky_ = load(skyModel(road, detail));
    for (auto& [name, file] : sceneryPieces(road, detail)) {
        auto f = load(file);
        // Piece points are stored divided by the course scale; this scale puts them back in world
        // units.
        f->AddScale(rm::Combine::Replace, c.scale[0], c.scale[1], c.scale[2]);
        pieces_.push_back(f);
    }
}

void SceneRender::drawCourse(float cameraHeading) {
    if (sky_) {
        // As the race draws it: turned like the camera, stretched, shifted by the heading.
        sky_->SetOrientation(camera_.get(), 0, 0, 1, 0, 1, 0);
        sky_->AddScale(rm::Combine::Before, 4, 1, 1);
        // Heading 0 puts the sky at x 16000, and heading 360 puts it at 160.
        sky_->SetPosition(camera_.get(), 16000 - 44 * cameraHeading, 0, 2560);
        draw(sky_);
    }
    for (auto it = pieces_.rbegin(); it != pieces_.rend(); ++it) draw(*it);
}

}  // namespace mediagen

// Viewports project frames into triangles; devices hand them to their rasterizer and copy
// the finished picture into the render target.
#include <algorithm>

#include "platform/rm/rm.h"

namespace platform::rm {

Viewport::Viewport(std::shared_ptr<NameRegistry> registry, Device& device,
                   std::shared_ptr<Frame> camera, int x, int y, int width, int height)
    : Object(std::move(registry)), device_(device), camera_(std::move(camera)), x_(x), y_(y),
      width_(width), height_(height) {}

bool Viewport::Clear() {
    if (!camera_) return false;
    const Frame* root = camera_.get();
    while (root->GetParent()) root = root->GetParent();
    device_.clearRect(rect(), root->GetSceneBackground());
    return true;
}

namespace {

struct ProjectContext {
    std::vector<RasterVertex>* corners;
    Matrix4 view;
    float sx, sy, q, front;
    bool blendedMode;
    std::vector<RasterTriangle>* opaque;
    std::vector<RasterTriangle>* blended;
};

void projectFrame(const Frame& frame, const Matrix4& world, const ProjectContext& c) {
    Matrix4 toView = world * c.view;
    std::vector<RasterVertex>& corners = *c.corners;
    for (const auto& mesh : frame.GetVisuals()) {
        const auto& vertices = mesh->vertices();
        const auto& uvs = mesh->uvs();
        for (const Face& face : mesh->faces()) {
            size_t n = face.vertexIndices.size();
            if (n < 3) continue;
            corners.clear();
            float depth = 0;
            for (int index : face.vertexIndices) {
                Vector p = transformPoint(vertices[static_cast<size_t>(index)], toView);
                depth += p.z;
                RasterVertex v;
                v.x = p.x * c.sx;
                v.y = p.y * c.sy;
                v.w = p.z;
                v.z = 2.0f * c.q * (p.z - c.front) - p.z;
                v.u = uvs[static_cast<size_t>(index) * 2];
                v.v = uvs[static_cast<size_t>(index) * 2 + 1];
                corners.push_back(v);
            }
            depth /= static_cast<float>(n);
            bool isBlended = c.blendedMode && (face.color >> 24) < 255;
            auto& out = isBlended ? *c.blended : *c.opaque;
            for (size_t k = 1; k + 1 < n; ++k) {
                RasterTriangle t;
                t.v[0] = corners[0];
                t.v[1] = corners[k];
                t.v[2] = corners[k + 1];
                t.color = face.color;
                t.texture = face.texture.get();
                t.depth = depth;
                out.push_back(t);
            }
        }
    }
    for (const auto& child : frame.children())
        projectFrame(*child, child->GetTransform() * world, c);
}

}  // namespace

void Viewport::project(const Frame& frame, std::vector<RasterTriangle>& opaque,
                       std::vector<RasterTriangle>& blended) const {
    if (!camera_) return;
    ProjectContext c;
    c.corners = &corners_;
    c.view = inverse(camera_->GetWorldTransform());
    float field = field_ > 0 ? field_ : 0.5f;
    float pixelsPerUnit = 0.5f * static_cast<float>(std::max(width_, height_)) / field;
    c.sx = pixelsPerUnit / (0.5f * static_cast<float>(width_));
    c.sy = pixelsPerUnit / (0.5f * static_cast<float>(height_));
    c.front = front_ > 0 ? front_ : 1.0f;
    float back = back_ > c.front ? back_ : c.front + 1.0f;
    c.q = back / (back - c.front);
    c.blendedMode = (device_.GetRenderMode() & kRenderModeBlendedTransparency) != 0;
    c.opaque = &opaque;
    c.blended = &blended;
    projectFrame(frame, frame.GetWorldTransform(), c);
}

bool Viewport::Render(const Frame& frame) {
    // The buffers keep their room from frame to frame, so drawing allocates nothing once
    // the scene has been seen.
    opaque_.clear();
    blended_.clear();
    project(frame, opaque_, blended_);
    device_.drawOpaque(rect(), opaque_);
    device_.deferBlended(rect(), blended_);
    return true;
}

// ---- device --------------------------------------------------------------------------------

Device::Device(std::shared_ptr<NameRegistry> registry, std::unique_ptr<Rasterizer> rasterizer,
               const RenderTarget& target)
    : Object(std::move(registry)), rasterizer_(std::move(rasterizer)), target_(target) {
    ready_ = rasterizer_ && target_.width > 0 && target_.height > 0 &&
             rasterizer_->begin(target_.width, target_.height);
}

Device::~Device() = default;

void Device::SetTarget(const RenderTarget& target) {
    if (target.width != target_.width || target.height != target_.height)
        ready_ = rasterizer_->begin(target.width, target.height);
    target_ = target;
}

void Device::touch(const Rect& r) {
    Rect clipped{std::max(0, r.x), std::max(0, r.y), 0, 0};
    int right = std::min(target_.width, r.x + r.width);
    int bottom = std::min(target_.height, r.y + r.height);
    clipped.width = right - clipped.x;
    clipped.height = bottom - clipped.y;
    if (clipped.width <= 0 || clipped.height <= 0) return;
    if (!hasDirty_) {
        dirty_ = clipped;
        hasDirty_ = true;
        return;
    }
    int x0 = std::min(dirty_.x, clipped.x), y0 = std::min(dirty_.y, clipped.y);
    int x1 = std::max(dirty_.x + dirty_.width, clipped.x + clipped.width);
    int y1 = std::max(dirty_.y + dirty_.height, clipped.y + clipped.height);
    dirty_ = {x0, y0, x1 - x0, y1 - y0};
}

void Device::clearRect(const Rect& rect, uint32_t rgb) {
    if (!ready_) return;
    rasterizer_->clear(rect, rgb);
    touch(rect);
}

void Device::drawOpaque(const Rect& viewport, const std::vector<RasterTriangle>& triangles) {
    if (!ready_) return;
    touch(viewport);
    if (triangles.empty()) return;
    rasterizer_->draw(viewport, triangles.data(), triangles.size(), false,
                      textureQuality_ == TextureQuality::Linear);
}

void Device::deferBlended(const Rect& viewport, const std::vector<RasterTriangle>& triangles) {
    if (!ready_ || triangles.empty()) return;
    for (size_t i = 0; i < deferredUsed_; ++i) {
        Deferred& d = deferred_[i];
        if (d.viewport.x == viewport.x && d.viewport.y == viewport.y &&
            d.viewport.width == viewport.width && d.viewport.height == viewport.height) {
            d.triangles.insert(d.triangles.end(), triangles.begin(), triangles.end());
            return;
        }
    }
    if (deferredUsed_ == deferred_.size()) deferred_.emplace_back();
    Deferred& d = deferred_[deferredUsed_++];
    d.viewport = viewport;
    d.triangles.assign(triangles.begin(), triangles.end());
}

bool Device::Update() {
    if (!ready_) return false;
    for (size_t i = 0; i < deferredUsed_; ++i) {
        Deferred& d = deferred_[i];
        // Farthest first, so nearer transparent faces blend over farther ones.
        std::stable_sort(d.triangles.begin(), d.triangles.end(),
                         [](const RasterTriangle& a, const RasterTriangle& b) { return a.depth > b.depth; });
        rasterizer_->draw(d.viewport, d.triangles.data(), d.triangles.size(), true,
                          textureQuality_ == TextureQuality::Linear);
        d.triangles.clear();
    }
    deferredUsed_ = 0;
    if (hasDirty_ && target_.pixels) rasterizer_->readBack(dirty_, target_);
    hasDirty_ = false;
    return true;
}

}  // namespace platform::rm

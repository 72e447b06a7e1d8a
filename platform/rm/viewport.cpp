// Viewports project frames into triangles; devices hand them to their rasterizer and copy
// the finished picture into the render target.
#include <algorithm>

#include "platform/rm/raster_util.h"
#include "platform/rm/rm.h"

namespace platform::rm {

// A null camera is allowed; Clear and project then do nothing.
Viewport::Viewport(std::shared_ptr<NameRegistry> registry, Device& device,
                   std::shared_ptr<Frame> camera, int x, int y, int width, int height)
    : Object(std::move(registry)), device_(device), camera_(std::move(camera)), x_(x), y_(y),
      width_(width), height_(height) {}

// Walks up from the camera to the root frame and clears with that root's scene background. Returns
// false only when there is no camera.
bool Viewport::Clear() {
    if (!camera_) return false;
    const Frame* root = camera_.get();
    while (root->GetParent()) root = root->GetParent();
    if (keepSteps_) {
        // A new step: the last one becomes the one before.
        last_ = 1 - last_;
        steps_[last_].clear();
        background_[last_] = root->GetSceneBackground();
        matched_ = false;
    }
    // On the device this also starts a new picture if none is being drawn, and marks the rect
    // dirty.
    device_.clearRect(rect(), root->GetSceneBackground());
    return true;
}

namespace {

// Settings shared by one projection pass: the output vectors, a scratch corner buffer, and the
// constants that contextFor derives from the viewport.
struct ProjectContext {
    std::vector<RasterVertex>* corners;
    Matrix4 view;
    float sx, sy, q, front;
    bool blendedMode;
    std::vector<RasterTriangle>* opaque;
    std::vector<RasterTriangle>* blended;
    std::vector<KeptVisual>* kept;  // or none
    bool narrow;                    // drawn without the wide view
};

// Takes each face's vertices into view space and turns them into clip-space corners with w set to
// the view depth. Each polygon is fanned into triangles and added to the opaque or blended list.
// Faces with fewer than three indices are skipped.
void projectMesh(const MeshBuilder& mesh, const Matrix4& toView, const ProjectContext& c) {
    std::vector<RasterVertex>& corners = *c.corners;
    const auto& vertices = mesh.vertices();
    const auto& uvs = mesh.uvs();
    for (const Face& face : mesh.faces()) {
        size_t n = face.vertexIndices.size();
        if (n < 3) continue;
        corners.clear();
        float depth = 0;
        for (int index : face.vertexIndices) {
            Vector p = transformPoint(vertices[static_cast<size_t>(index)], toView);
            // The face's depth is the mean view z of its corners. drawDeferred sorts blended
            // triangles by it, farthest first.
            depth += p.z;
            RasterVertex v;
            v.x = p.x * c.sx;
            v.y = p.y * c.sy;
            v.w = p.z;
            // After the divide by w this gives z/w = 2q(1 - front/z) - 1, which is -1 at the front
            // plane and 1 at the back. Example with front 1 and back 2, so q = 2: z = 1 gives -1/1
            // = -1, and z = 2 gives (4 - 2)/2 = 1.
            v.z = 2.0f * c.q * (p.z - c.front) - p.z;
            // Texture coordinates are stored two floats per vertex and indexed by the same vertex
            // index as the position.
            v.u = uvs[static_cast<size_t>(index) * 2];
            v.v = uvs[static_cast<size_t>(index) * 2 + 1];
            corners.push_back(v);
        }
        depth /= static_cast<float>(n);
        // Alpha only matters in blended-transparency mode. Otherwise every face, even a partly
        // transparent one, goes to the opaque list and writes depth.
        bool isBlended = c.blendedMode && (face.color >> 24) < 255;
        auto& out = isBlended ? *c.blended : *c.opaque;
        // The fan shares corner 0, so n corners give n - 2 triangles. A quad gives (0,1,2) and
        // (0,2,3), each carrying the face's colour, texture and mean depth.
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

// Walks the frame tree depth first. A child's world transform is its own transform times the
// parent's world (row-vector order), and each visual is projected with world times view.
void projectFrame(const Frame& frame, const Matrix4& world, const ProjectContext& c) {
    Matrix4 toView = world * c.view;
    for (const auto& mesh : frame.GetVisuals()) {
        // Records the visual with its full model-to-view transform. RenderBetween can then redraw
        // it later without the frame tree, camera motion included.
        if (c.kept) c.kept->push_back({frame.id(), mesh->id(), mesh, toView, c.narrow});
        projectMesh(*mesh, toView, c);
    }
    for (const auto& child : frame.children())
        projectFrame(*child, child->GetTransform() * world, c);
}

// The rotation of a matrix without scale (rows are the turned axes) as a quaternion of
// Matrix4::fromQuaternion's convention.
Quaternion rotationOf(const Matrix4& r) {
    // Matrix-to-quaternion conversion. The branch is picked by the trace or by the largest
    // diagonal entry, so the square root, and s with it, stays well away from zero. Example: the
    // identity has trace 3, so s = 4, q.s = 1 and the vector part is zero.
    const auto& m = r.m;
    float trace = m[0][0] + m[1][1] + m[2][2];
    Quaternion q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q.s = 0.25f * s;
        q.v = {(m[1][2] - m[2][1]) / s, (m[2][0] - m[0][2]) / s, (m[0][1] - m[1][0]) / s};
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2;
        q.s = (m[1][2] - m[2][1]) / s;
        q.v = {0.25f * s, (m[0][1] + m[1][0]) / s, (m[2][0] + m[0][2]) / s};
    } else if (m[1][1] > m[2][2]) {
        float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2;
        q.s = (m[2][0] - m[0][2]) / s;
        q.v = {(m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s};
    } else {
        float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2;
        q.s = (m[0][1] - m[1][0]) / s;
        q.v = {(m[2][0] + m[0][2]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s};
    }
    return q;
}

}  // namespace

// Splits each matrix into per-row scales and unit rotation rows, then slerps the rotations and
// lerps the scales and the translation row. When a row has zero length, or either basis is
// mirrored, it falls back to blending all sixteen numbers.
Matrix4 interpolateTransform(const Matrix4& a, const Matrix4& b, float t) {
    Matrix4 out;
    const auto blendNumbers = [&] {
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) out.m[r][k] = a.m[r][k] + (b.m[r][k] - a.m[r][k]) * t;
        return out;
    };
    float scaleA[3], scaleB[3];
    Matrix4 ra, rb;
    for (int i = 0; i < 3; ++i) {
        scaleA[i] = length(a.row(i));
        scaleB[i] = length(b.row(i));
        if (scaleA[i] <= 0 || scaleB[i] <= 0) return blendNumbers();  // flattened: nothing to turn
        ra.setRow(i, a.row(i) * (1 / scaleA[i]));
        rb.setRow(i, b.row(i) * (1 / scaleB[i]));
    }
    // A negative triple product means a left-handed basis, which no quaternion can represent.
    auto mirrored = [](const Matrix4& r) { return dot(cross(r.row(0), r.row(1)), r.row(2)) < 0; };
    if (mirrored(ra) || mirrored(rb)) return blendNumbers();  // a mirror is no rotation
    out = Matrix4::fromQuaternion(slerp(rotationOf(ra), rotationOf(rb), t));
    // Each row's scale moves linearly. Scales of 1 and 3 at t = 0.5 give 2.
    for (int i = 0; i < 3; ++i) out.setRow(i, out.row(i) * (scaleA[i] + (scaleB[i] - scaleA[i]) * t));
    out.setRow(3, a.row(3) + (b.row(3) - a.row(3)) * t);
    return out;
}

namespace {

// Derives the projection constants. The larger side of the viewport spans plus or minus field at
// unit distance. Example: 640x480 with field 0.5 gives 640 pixels per unit, so sx = 2 and sy of
// about 2.67 when there is no widening.
ProjectContext contextFor(const Viewport& viewport, const Device& device, const Matrix4& view, float field, float front,
                          float back, std::vector<RasterVertex>& corners) {
    ProjectContext c{};
    Rect r = viewport.rect();
    c.corners = &corners;
    c.view = view;
    // A field that is zero or negative, a front plane that is not positive, or a back plane not
    // beyond the front are all replaced. This keeps the divisions and q finite and positive.
    field = field > 0 ? field : 0.5f;
    float pixelsPerUnit = 0.5f * static_cast<float>(std::max(r.width, r.height)) / field;
    // A wide picture shows more at the sides at the same scale.
    c.sx = pixelsPerUnit / (0.5f * static_cast<float>(r.width) * device.widening(r));
    c.sy = pixelsPerUnit / (0.5f * static_cast<float>(r.height));
    c.front = front > 0 ? front : 1.0f;
    back = back > c.front ? back : c.front + 1.0f;
    c.q = back / (back - c.front);
    c.blendedMode = (device.GetRenderMode() & kRenderModeBlendedTransparency) != 0;
    return c;
}

}  // namespace

// The view transform is the inverse of the camera's world transform. When keeping steps, visuals
// are recorded into steps_[last_], the step the last Clear began, so Clear must come first in each
// step.
void Viewport::project(const Frame& frame, std::vector<RasterTriangle>& opaque,
                       std::vector<RasterTriangle>& blended) const {
    if (!camera_) return;
    ProjectContext c = contextFor(*this, device_, inverse(camera_->GetWorldTransform()), field_, front_, back_, corners_);
    c.opaque = &opaque;
    c.blended = &blended;
    c.kept = keepSteps_ ? &steps_[last_] : nullptr;
    // Narrow visuals are those drawn on a sharp device while its wide view is off. RenderBetween
    // redraws them in a pass of their own.
    c.narrow = device_.sharp() && !device_.wideView();
    projectFrame(frame, frame.GetWorldTransform(), c);
}

// Switching either way drops both recorded steps.
void Viewport::SetKeepSteps(bool on) {
    keepSteps_ = on;
    steps_[0].clear();
    steps_[1].clear();
    matched_ = false;
}

// Pairs each visual of the newest step with one of the same frame id and mesh id in the step
// before, and writes -1 where none is left. Example: if the step before holds (frame 5, mesh 2)
// twice and the new step holds it once, that one pairs with the earlier of the two.
void Viewport::matchSteps() {
    // (The step before is done; the last one may only have grown since.)
    if (matched_ && matches_.size() == steps_[last_].size()) return;
    matched_ = true;
    // Both steps' visuals in the order of their frame's id, their mesh's, then their place in
    // the step; walked side by side, equal ones pair off in the order the steps drew them.
    for (int s = 0; s < 2; ++s) {
        const std::vector<KeptVisual>& step = steps_[s];
        std::vector<uint32_t>& order = order_[s];
        order.resize(step.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
        std::sort(order.begin(), order.end(), [&step](uint32_t a, uint32_t b) {
            const KeptVisual &va = step[a], &vb = step[b];
            if (va.frame != vb.frame) return va.frame < vb.frame;
            if (va.mesh != vb.mesh) return va.mesh < vb.mesh;
            // Ties fall back on the position, so repeated visuals stay in the order they were
            // drawn, and equal keys pair off first with first.
            return a < b;
        });
    }
    const std::vector<KeptVisual>& now = steps_[last_];
    const std::vector<KeptVisual>& before = steps_[1 - last_];
    const std::vector<uint32_t>& nowOrder = order_[last_];
    const std::vector<uint32_t>& beforeOrder = order_[1 - last_];
    matches_.assign(now.size(), -1);
    // A merge over the two sorted orders. The side with the smaller (frame, mesh) key has no
    // partner and advances; equal keys pair and both sides advance.
    for (size_t i = 0, j = 0; i < nowOrder.size() && j < beforeOrder.size();) {
        const KeptVisual& a = now[nowOrder[i]];
        const KeptVisual& b = before[beforeOrder[j]];
        if (a.frame < b.frame || (a.frame == b.frame && a.mesh < b.mesh)) {
            ++i;
        } else if (a.frame != b.frame || a.mesh != b.mesh) {
            ++j;
        } else {
            matches_[nowOrder[i++]] = static_cast<int>(beforeOrder[j++]);
        }
    }
}

// Redraws the newest step with each matched visual's transform interpolated toward the step
// before; unmatched visuals keep their own transform. Returns false unless steps are kept.
bool Viewport::RenderBetween(float t) {
    if (!keepSteps_) return false;
    t = std::clamp(t, 0.0f, 1.0f);
    matchSteps();
    const std::vector<KeptVisual>& now = steps_[last_];
    const std::vector<KeptVisual>& before = steps_[1 - last_];
    // Makes the next device call start a fresh picture instead of drawing over the last one.
    device_.BeginBetween();
    device_.clearRect(rect(), background_[last_]);
    ProjectContext c{};
    // Visuals drawn narrow (the HUD of a wide view) go in a pass of their own.
    const bool wide = device_.wideView();
    // The first pass uses the device's own wide setting, and the second draws the narrow visuals
    // with the wide view off.
    for (bool narrowPass : {false, true}) {
        device_.SetWideView(narrowPass ? false : wide);
        // Rebuilt for each pass because the widening, and so sx, depends on the wide setting. The
        // identity view applies because the kept transforms already include the camera.
        c = contextFor(*this, device_, Matrix4::identity(), field_, front_, back_, corners_);
        opaque_.clear();
        blended_.clear();
        c.opaque = &opaque_;
        c.blended = &blended_;
        c.kept = nullptr;
        bool any = false;
        for (size_t i = 0; i < now.size(); ++i) {
            const KeptVisual& v = now[i];
            if (v.narrow != narrowPass) continue;
            const std::shared_ptr<const MeshBuilder> mesh = v.visual.lock();
            // A visual whose mesh has since been destroyed is skipped.
            if (!mesh) continue;
            any = true;
            const int match = matches_[i];
            projectMesh(*mesh, match >= 0 ? interpolateTransform(before[static_cast<size_t>(match)].toView, v.toView, t) : v.toView, c);
        }
        // A pass with no visuals leaves the device alone, so it marks nothing dirty.
        if (any) {
            device_.drawOpaque(rect(), opaque_);
            device_.deferBlended(rect(), blended_);
        }
    }
    // Restores the device's wide setting for later calls.
    device_.SetWideView(wide);
    return true;
}

bool Viewport::Render(const Frame& frame) {
    // The buffers keep their room from frame to frame, so drawing allocates nothing once
    // the scene has been seen.
    opaque_.clear();
    blended_.clear();
    // Opaque triangles are drawn now. Blended ones wait until Device::Update, which sorts and
    // draws them after all opaque drawing.
    project(frame, opaque_, blended_);
    device_.drawOpaque(rect(), opaque_);
    device_.deferBlended(rect(), blended_);
    return true;
}

namespace {

// The area of a sharp picture that stands for `rect` of the target, averaged down into it, so
// whatever reads the target sees the frame as a plain device would draw it.
void reduceInto(const std::vector<uint32_t>& picture, const PictureLayout& layout, const Rect& rect,
                const RenderTarget& target) {
    // A picture smaller than its layout is left unused, and the target keeps what it has.
    if (picture.size() < static_cast<size_t>(layout.width) * layout.height) return;
    // (Not bytesPerPixel: the scene is also built without the window library.)
    const int bpp = target.format == PixelFormat::Rgb565 ? 2 : target.format == PixelFormat::Rgb888 ? 3 : 4;
    for (int ty = std::max(0, rect.y); ty < rect.y + rect.height && ty < target.height; ++ty) {
        // Each target row averages the picture rows it covers, at least one. Example: picture
        // height 960 and target height 480 give rows 20 and 21 for target row 10.
        int y0 = static_cast<int>(static_cast<int64_t>(ty) * layout.height / target.height);
        int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(ty + 1) * layout.height / target.height));
        uint8_t* row = static_cast<uint8_t*>(target.pixels) + static_cast<size_t>(ty) * target.pitch;
        for (int tx = std::max(0, rect.x); tx < rect.x + rect.width && tx < target.width; ++tx) {
            // Columns map into the area only. Example: areaX 160, areaWidth 1280 and target width
            // 640 give picture columns 160 and 161 for target column 0.
            int x0 = layout.areaX + static_cast<int>(static_cast<int64_t>(tx) * layout.areaWidth / target.width);
            int x1 = std::max(x0 + 1, layout.areaX + static_cast<int>(static_cast<int64_t>(tx + 1) *
                                                                       layout.areaWidth / target.width));
            uint32_t r = 0, g = 0, b = 0, n = 0;
            for (int py = y0; py < y1 && py < layout.height; ++py)
                for (int px = x0; px < x1 && px < layout.width; ++px) {
                    uint32_t c = picture[static_cast<size_t>(py) * layout.width + px];
                    r += (c >> 16) & 0xFF;
                    g += (c >> 8) & 0xFF;
                    b += c & 0xFF;
                    ++n;
                }
            // With no picture pixels inside the bounds, the sums stay zero and the pixel is
            // written black rather than divided by zero.
            if (n == 0) n = 1;
            storePixel(row + static_cast<size_t>(tx) * bpp, target.format,
                       ((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 | ((b + n / 2) / n));
        }
    }
}

}  // namespace

// ---- device --------------------------------------------------------------------------------

Device::Device(std::shared_ptr<NameRegistry> registry, std::unique_ptr<Rasterizer> rasterizer,
               const RenderTarget& target)
    : Object(std::move(registry)), rasterizer_(std::move(rasterizer)), target_(target) {
    // The device is ready only with a rasterizer and a picture that could begin.
    ready_ = rasterizer_ && beginPicture();
}

Device::~Device() = default;

bool Device::beginPicture() {
    if (target_.width <= 0 || target_.height <= 0) return false;
    // New pictures: whatever was kept in the old ones is gone.
    const size_t pictures = static_cast<size_t>(std::max(1, rasterizer_->keptPictures()));
    drawings_.resize(pictures);
    // Fresh stamps from a counter that only rises. Every KeptFrame made before now stops matching
    // in keptIntact.
    for (uint64_t& d : drawings_) d = ++nextDrawing_;
    holders_.assign(pictures, {});
    kept_.reset();
    drawIndex_ = 0;
    drawing_ = false;
    // Sharp only when the layout is set and its area lies inside the picture. Otherwise the
    // picture is exactly the target's size and its area is the full width.
    sharp_ = layout_.width > 0 && layout_.height > 0 && layout_.areaWidth > 0 && layout_.areaX >= 0 &&
             layout_.areaX + layout_.areaWidth <= layout_.width;
    if (!sharp_) {
        layout_ = {target_.width, target_.height, 0, target_.width};
        picture_ = {};
    }
    return rasterizer_->begin(layout_.width, layout_.height);
}

void Device::SetTarget(const RenderTarget& target) {
    bool resized = target.width != target_.width || target.height != target_.height;
    target_ = target;
    if (resized) {
        // A plain device's picture follows the target's size. A sharp layout keeps its own size
        // whatever the target.
        if (!sharp_) layout_ = {};
        ready_ = rasterizer_ && beginPicture();
    }
}

void Device::SetPicture(const PictureLayout& layout) {
    layout_ = layout;
    ready_ = rasterizer_ && beginPicture();
}

int Device::pictureX(int x) const {
    // Scales a target x into the area. Example: target width 640, areaX 160 and areaWidth 1280
    // take x = 320 to 800.
    return layout_.areaX + static_cast<int>(static_cast<int64_t>(x) * layout_.areaWidth / target_.width);
}

int Device::pictureY(int y) const {
    return static_cast<int>(static_cast<int64_t>(y) * layout_.height / target_.height);
}

Rect Device::viewportInPicture(const Rect& r) const {
    if (!sharp_) return r;
    int x0 = pictureX(r.x), x1 = pictureX(r.x + r.width);
    int y0 = pictureY(r.y), y1 = pictureY(r.y + r.height);
    // Wide: the view runs on past the 4:3 area to both sides of the picture.
    if (wideView_) {
        x0 -= layout_.areaX;
        x1 += layout_.width - layout_.areaX - layout_.areaWidth;
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

float Device::widening(const Rect& r) const {
    if (!sharp_ || !wideView_ || layout_.width == layout_.areaWidth || r.width <= 0) return 1.0f;
    float inArea = static_cast<float>(pictureX(r.x + r.width) - pictureX(r.x));
    // The ratio of the viewport's picture width to its width in the area, 1920/1280 = 1.5 in the
    // example above.
    return inArea > 0 ? static_cast<float>(viewportInPicture(r).width) / inArea : 1.0f;
}

// Clips the rect to the target and grows dirty_, in target coordinates, to the bounding box of
// everything touched since the last update.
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

bool Device::keepsOnCard() const {
    return keepOnCard_ && sharp_ && rasterizer_ && rasterizer_->keptPictures() >= kKeptPicturesNeeded;
}

int Device::freePicture() const {
    int best = -1;
    // Takes the oldest picture no live KeptFrame holds. If every picture is held, it takes the
    // oldest of all.
    for (int pass = 0; pass < 2 && best < 0; ++pass)
        for (size_t i = 0; i < drawings_.size(); ++i) {
            // First pass: only the pictures no kept frame holds.
            if (pass == 0 && !holders_[i].expired()) continue;
            if (best < 0 || drawings_[i] < drawings_[static_cast<size_t>(best)]) best = static_cast<int>(i);
        }
    return best;
}

void Device::startDrawing() {
    drawing_ = true;
    if (drawings_.size() > 1) {
        drawIndex_ = freePicture();
        // With a single picture, drawIndex_ stays where beginPicture left it.
        rasterizer_->drawInto(drawIndex_);
    }
    // Whatever was kept in the picture drawn into now is gone.
    drawings_[static_cast<size_t>(drawIndex_)] = ++nextDrawing_;
}

// Records the picture, its dirty area and its stamp. The holders_ entry lets freePicture avoid
// this picture while any copy of the returned pointer lives.
std::shared_ptr<const KeptFrame> Device::keep(const Rect& dirty, bool hasDirty) {
    auto frame = std::make_shared<const KeptFrame>(
        KeptFrame{drawIndex_, dirty, hasDirty, drawings_[static_cast<size_t>(drawIndex_)]});
    holders_[static_cast<size_t>(drawIndex_)] = frame;
    return frame;
}

bool Device::keptIntact(const KeptFrame& frame) const {
    // A kept frame is good only while its picture still has the stamp taken when it was kept;
    // drawing into that picture again changes it.
    return ready_ && keepsOnCard() && frame.index >= 0 && static_cast<size_t>(frame.index) < drawings_.size() &&
           drawings_[static_cast<size_t>(frame.index)] == frame.drawing;
}

void Device::BeginBetween() { drawing_ = false; }

void Device::clearRect(const Rect& rect, uint32_t rgb) {
    if (!ready_) return;
    if (!drawing_) startDrawing();
    rasterizer_->clear(viewportInPicture(rect), rgb);
    touch(rect);
}

void Device::drawOpaque(const Rect& viewport, const std::vector<RasterTriangle>& triangles) {
    if (!ready_) return;
    if (!drawing_) startDrawing();
    // Touched even when there are no triangles, so the viewport's cleared area is still copied
    // out.
    touch(viewport);
    if (triangles.empty()) return;
    rasterizer_->draw(viewportInPicture(viewport), triangles.data(), triangles.size(), false,
                      textureQuality_ == TextureQuality::Linear);
}

void Device::deferBlended(const Rect& logical, const std::vector<RasterTriangle>& triangles) {
    if (!ready_ || triangles.empty()) return;
    if (!drawing_) startDrawing();
    // Kept by where they land in the picture: a wide view's and a narrow one's differ.
    const Rect viewport = viewportInPicture(logical);
    // Batches are matched by their rect in the picture, not in the target, so a wide view and a
    // narrow one never share a batch.
    for (size_t i = 0; i < deferredUsed_; ++i) {
        Deferred& d = deferred_[i];
        if (d.viewport.x == viewport.x && d.viewport.y == viewport.y &&
            d.viewport.width == viewport.width && d.viewport.height == viewport.height) {
            d.triangles.insert(d.triangles.end(), triangles.begin(), triangles.end());
            return;
        }
    }
    // Entries beyond deferredUsed_ are reused, so their vectors keep their room.
    if (deferredUsed_ == deferred_.size()) deferred_.emplace_back();
    Deferred& d = deferred_[deferredUsed_++];
    d.viewport = viewport;
    d.triangles.assign(triangles.begin(), triangles.end());
}

void Device::drawDeferred() {
    for (size_t i = 0; i < deferredUsed_; ++i) {
        Deferred& d = deferred_[i];
        // Farthest first, so nearer transparent faces blend over farther ones.
        std::stable_sort(d.triangles.begin(), d.triangles.end(),
                         [](const RasterTriangle& a, const RasterTriangle& b) { return a.depth > b.depth; });
        // The blended flag makes the rasterizer test depth without writing it.
        rasterizer_->draw(d.viewport, d.triangles.data(), d.triangles.size(), true,
                          textureQuality_ == TextureQuality::Linear);
        d.triangles.clear();
    }
    deferredUsed_ = 0;
}

bool Device::Update() {
    if (!ready_) return false;
    // Blended triangles are drawn before the picture is kept or copied.
    drawDeferred();
    kept_.reset();
    if (keepsOnCard()) {
        // Nothing drawn keeps nothing: the target keeps what it has.
        if (drawing_) kept_ = keep(dirty_, hasDirty_);
    } else if (sharp_) {
        rasterizer_->readPicture(picture_);
        // Sharp: the whole picture is read, then only the dirty area is averaged down into the
        // target.
        if (hasDirty_ && target_.pixels) reduceInto(picture_, layout_, dirty_, target_);
    } else if (hasDirty_ && target_.pixels) {
        rasterizer_->readBack(dirty_, target_);
    }
    // Clearing drawing_ makes the next clear or draw start a new picture.
    hasDirty_ = false;
    drawing_ = false;
    return true;
}

bool Device::UpdatePicture(std::vector<uint32_t>& out) {
    if (!ready_) return false;
    drawDeferred();
    // Reads the whole picture into out and leaves the target unwritten.
    rasterizer_->readPicture(out);
    hasDirty_ = false;
    drawing_ = false;
    return true;
}

std::shared_ptr<const KeptFrame> Device::UpdateBetween() {
    if (!ready_ || !keepsOnCard() || !drawing_) return nullptr;
    drawDeferred();
    hasDirty_ = false;
    drawing_ = false;
    // Kept with no dirty area, so SettleKept never writes it to a target. Returns null when
    // pictures are not kept on the card or nothing has been drawn.
    return keep({}, false);
}

bool Device::SettleKept(const KeptFrame& frame, std::vector<uint32_t>& picture, const RenderTarget& target) {
    // Fails once the kept picture has been drawn over, and the caller's picture and target are
    // then left unwritten.
    if (!keptIntact(frame)) return false;
    rasterizer_->readKept(frame.index, picture);
    if (frame.hasDirty && target.pixels) reduceInto(picture, layout_, frame.dirty, target);
    return true;
}

bool Device::ShowKept(const KeptFrame& frame, bool linear, bool vsync) {
    return keptIntact(frame) && rasterizer_->showKept(frame.index, linear, vsync);
}

}  // namespace platform::rm

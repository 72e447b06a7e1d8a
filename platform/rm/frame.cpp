// Frames: the hierarchy and the transform operations.
#include <algorithm>

#include "platform/rm/rm.h"

namespace platform::rm {

Frame::~Frame() {
    // Children held elsewhere by shared_ptr outlive their parent; clearing their parent pointers
    // makes them roots instead of leaving them pointing at a destroyed frame.
    for (auto& child : children_) child->parent_ = nullptr;
}

void Frame::AddChild(const std::shared_ptr<Frame>& child) {
    // Null and self are ignored, and so is any frame that is already an ancestor, which would form
    // a cycle.
    if (!child || child.get() == this) return;
    // A frame may not become its own ancestor.
    for (Frame* f = parent_; f; f = f->parent_)
        if (f == child.get()) return;
    // `child` may be a reference to the very pointer stored in the old parent's list, so this copy
    // keeps the frame alive while DeleteChild erases that entry.
    std::shared_ptr<Frame> keep = child;
    // Re-parenting moves the child. Adding it again to the same parent removes it and re-appends
    // it at the end, so it never appears twice.
    if (child->parent_) child->parent_->DeleteChild(child.get());
    child->parent_ = this;
    children_.push_back(keep);
}

bool Frame::DeleteChild(Frame* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const std::shared_ptr<Frame>& c) { return c.get() == child; });
    if (it == children_.end()) return false;
    std::shared_ptr<Frame> keep = *it;  // lives until the parent link is cut
    keep->parent_ = nullptr;
    children_.erase(it);
    return true;
}

void Frame::AddVisual(const std::shared_ptr<MeshBuilder>& visual) {
    // A null visual is ignored; the same visual may be added more than once, and DeleteVisual
    // removes only the first match.
    if (visual) visuals_.push_back(visual);
}

bool Frame::DeleteVisual(const MeshBuilder* visual) {
    auto it = std::find_if(visuals_.begin(), visuals_.end(),
                           [&](const std::shared_ptr<MeshBuilder>& v) { return v.get() == visual; });
    if (it == visuals_.end()) return false;
    visuals_.erase(it);
    return true;
}

Matrix4 Frame::GetWorldTransform() const {
    Matrix4 world = local_;
    // Row vectors apply the local transform first, then each ancestor's in turn. Example: a child
    // translated by (1,0,0) under a parent translated by (0,2,0) ends up at (1,2,0).
    for (const Frame* f = parent_; f; f = f->parent_) world = world * f->local_;
    return world;
}

// A root frame's parent space is the world, so the result is the identity.
Matrix4 Frame::parentWorld() const { return parent_ ? parent_->GetWorldTransform() : Matrix4{}; }

Matrix4 Frame::referenceWorld(const Frame* reference) const {
    // A null reference means the frame's parent space.
    return reference ? reference->GetWorldTransform() : parentWorld();
}

void Frame::SetPosition(const Frame* reference, float x, float y, float z) {
    Vector world = transformPoint({x, y, z}, referenceWorld(reference));
    // The point goes from reference space to world space, then into parent space. Only row 3
    // changes, so rotation and scale stay as they were.
    local_.setRow(3, transformPoint(world, inverse(parentWorld())));
}

Vector Frame::GetPosition(const Frame* reference) const {
    Vector world = GetWorldTransform().row(3);
    return transformPoint(world, inverse(referenceWorld(reference)));
}

void Frame::SetOrientation(const Frame* reference, float dx, float dy, float dz, float ux, float uy,
                           float uz) {
    // A zero direction normalises to zero and leaves the orientation unchanged.
    Vector z = normalize({dx, dy, dz});
    if (length(z) == 0) return;
    Vector up{ux, uy, uz};
    Vector x = normalize(cross(up, z));
    if (length(x) == 0) {
        // Up along the direction: keep any perpendicular.
        x = normalize(cross(std::abs(z.y) < 0.9f ? Vector{0, 1, 0} : Vector{0, 0, 1}, z));
    }
    // y is rebuilt from z and x, so the axes come out perpendicular even when `up` is not
    // perpendicular to the direction.
    Vector y = cross(z, x);
    // Axes into world space, then into the parent's space.
    Matrix4 ref = referenceWorld(reference);
    Matrix4 toParent = inverse(parentWorld());
    Vector axes[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        Vector world = normalize(transformDirection(axes[i], ref));
        // The axes are normalised in world space and written to rows 0 to 2, so any scale the
        // frame had is lost; row 3, the position, is kept.
        local_.setRow(i, transformDirection(world, toParent));
    }
    local_.m[0][3] = local_.m[1][3] = local_.m[2][3] = 0;
    local_.m[3][3] = 1;
}

void Frame::GetOrientation(const Frame* reference, Vector& dir, Vector& up) const {
    Matrix4 world = GetWorldTransform();
    Matrix4 toRef = inverse(referenceWorld(reference));
    // dir is the frame's z row and up is its y row, both expressed in the reference's space.
    dir = normalize(transformDirection(world.row(2), toRef));
    up = normalize(transformDirection(world.row(1), toRef));
}

void Frame::AddTransform(Combine combine, const Matrix4& m) {
    switch (combine) {
        case Combine::Replace: local_ = m; break;
        // Before applies m first, in the frame's own space; After applies it after the local
        // transform, in the parent's space.
        case Combine::Before: local_ = m * local_; break;
        case Combine::After: local_ = local_ * m; break;
    }
}

void Frame::AddRotation(Combine combine, float x, float y, float z, float theta) {
    // A zero axis leaves the transform unchanged.
    if (length({x, y, z}) == 0) return;
    AddTransform(combine, Matrix4::rotation({x, y, z}, theta));
}

void Frame::AddScale(Combine combine, float sx, float sy, float sz) {
    AddTransform(combine, Matrix4::scale({sx, sy, sz}));
}

void Frame::AddTranslation(Combine combine, float x, float y, float z) {
    AddTransform(combine, Matrix4::translation({x, y, z}));
}

void Frame::LookAt(const Frame* target, const Frame* reference, Constraint constraint) {
    if (!target) return;
    Matrix4 toRef = inverse(referenceWorld(reference));
    Vector from = transformPoint(GetWorldTransform().row(3), toRef);
    Vector to = transformPoint(target->GetWorldTransform().row(3), toRef);
    Vector d = to - from;
    // When the two positions coincide, the frame is left unchanged.
    if (length(d) == 0) return;
    Vector dir, up;
    GetOrientation(reference, dir, up);
    Vector right = normalize(cross(up, dir));
    switch (constraint) {
        case Constraint::None:
        case Constraint::Z: {
            // Turn and pitch, never roll: the x axis stays level in the reference.
            Vector z = normalize(d);
            Vector levelUp{0, 1, 0};
            // When the target lies straight above or below, the frame's current up is used instead
            // of +y.
            if (length(cross(levelUp, z)) < 1e-6f) levelUp = up;
            SetOrientation(reference, z.x, z.y, z.z, levelUp.x, levelUp.y, levelUp.z);
            break;
        }
        case Constraint::Y: {
            // Pitch only: rotate about the frame's own x axis.
            Vector z = normalize(d - right * dot(d, right));
            if (length(z) == 0) return;
            Vector y = cross(z, right);
            SetOrientation(reference, z.x, z.y, z.z, y.x, y.y, y.z);
            break;
        }
        case Constraint::X: {
            // Turn only: rotate about the frame's own y axis.
            Vector z = normalize(d - up * dot(d, up));
            if (length(z) == 0) return;
            SetOrientation(reference, z.x, z.y, z.z, up.x, up.y, up.z);
            break;
        }
    }
}

void Frame::SetRotation(const Frame* reference, float x, float y, float z, float theta) {
    // Only stores the spin; Move applies it. The reference is kept as a raw pointer.
    rotationReference_ = reference;
    rotationAxis_ = {x, y, z};
    rotationTheta_ = theta;
}

void Frame::SetVelocity(const Frame* reference, float x, float y, float z) {
    velocityReference_ = reference;
    velocity_ = {x, y, z};
}

// Advances the stored spin and velocity by delta. Example: a theta of 0.5 with a delta of 2 turns
// the frame by 1 radian.
void Frame::Move(float delta) {
    if (rotationTheta_ != 0 && length(rotationAxis_) > 0) {
        // The axis is given in the reference's space; turn it into the frame's own space.
        Matrix4 toOwn = referenceWorld(rotationReference_) * inverse(GetWorldTransform());
        Vector axis = transformDirection(rotationAxis_, toOwn);
        // Combining Before rotates in the frame's own space; row 3 of the product is row 3 of
        // local_, so the position stays put.
        if (length(axis) > 0) AddRotation(Combine::Before, axis.x, axis.y, axis.z, rotationTheta_ * delta);
    }
    if (length(velocity_) > 0) {
        Vector world = transformDirection(velocity_ * delta, referenceWorld(velocityReference_));
        Vector inParent = transformDirection(world, inverse(parentWorld()));
        // The step is converted to parent space and added to the translation row only.
        local_.setRow(3, local_.row(3) + inParent);
    }
}

}  // namespace platform::rm

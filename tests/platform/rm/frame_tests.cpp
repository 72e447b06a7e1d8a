// Frame math as the game relies on it: row vectors, left-handed turns, before/after,
// nested frames, LookAt constraints.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/rm/rm.h"

using namespace platform::rm;

namespace {

constexpr float kDeg = 0.017453292f;

void expectNear(Vector a, Vector b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

struct Scene {
    Engine engine;
    std::shared_ptr<Frame> scene = engine.CreateFrame(nullptr);
    std::shared_ptr<Frame> frame(Frame* parent = nullptr) {
        return engine.CreateFrame(parent ? parent : scene.get());
    }
};

}  // namespace

// Turning a frame that looks along +z by i degrees about y gives (sin i, 0, cos i).
TEST(FrameMath, HeadingTableEntries) {
    struct Case {
        int degrees;
        Vector direction;
    } cases[] = {{0, {0, 0, 1}}, {90, {1, 0, 0}}, {180, {0, 0, -1}}, {270, {-1, 0, 0}}};
    Scene s;
    auto camera = s.frame();
    for (const auto& c : cases) {
        camera->SetOrientation(s.scene.get(), 0, 0, 1, 0, 1, 0);
        camera->AddRotation(Combine::Before, 0, 1, 0, static_cast<float>(c.degrees) * kDeg);
        Vector dir, up;
        camera->GetOrientation(s.scene.get(), dir, up);
        SCOPED_TRACE(c.degrees);
        expectNear(dir, c.direction);
        expectNear(up, {0, 1, 0});
    }
}

TEST(FrameMath, EntryZeroIsExactlyPlusZ) {
    Scene s;
    auto camera = s.frame();
    camera->SetOrientation(s.scene.get(), 0, 0, 1, 0, 1, 0);
    camera->AddRotation(Combine::Before, 0, 1, 0, 0.0f);
    Vector dir, up;
    camera->GetOrientation(s.scene.get(), dir, up);
    EXPECT_EQ(dir.x, 0.0f);
    EXPECT_EQ(dir.y, 0.0f);
    EXPECT_EQ(dir.z, 1.0f);
}

// "Before" applies the new rotation first, in the frame's own space, so the frame turns in
// place; "after" applies it to the already placed frame, so its position swings round the
// parent's origin.
TEST(FrameMath, RotationBeforeTurnsInPlaceAfterSwingsAroundParent) {
    Scene s;
    auto before = s.frame();
    before->SetPosition(s.scene.get(), 10, 0, 0);
    before->AddRotation(Combine::Before, 0, 1, 0, 90 * kDeg);
    expectNear(before->GetPosition(s.scene.get()), {10, 0, 0});
    Vector dir, up;
    before->GetOrientation(s.scene.get(), dir, up);
    expectNear(dir, {1, 0, 0});

    auto after = s.frame();
    after->SetPosition(s.scene.get(), 10, 0, 0);
    after->AddRotation(Combine::After, 0, 1, 0, 90 * kDeg);
    expectNear(after->GetPosition(s.scene.get()), {0, 0, -10});
    after->GetOrientation(s.scene.get(), dir, up);
    expectNear(dir, {1, 0, 0});
}

TEST(FrameMath, ReplaceDropsPositionAndScaleBeforeScalesOwnSpace) {
    Scene s;
    auto piece = s.frame();
    piece->SetPosition(s.scene.get(), 5, 6, 7);
    piece->AddScale(Combine::Replace, 1.2f, 1, 1.2f);
    expectNear(piece->GetPosition(s.scene.get()), {0, 0, 0});
    auto child = s.frame(piece.get());
    child->SetPosition(piece.get(), 10, 0, 10);
    expectNear(child->GetPosition(s.scene.get()), {12, 0, 12});
}

TEST(FrameMath, NestedFramePositionInTheScene) {
    Scene s;
    auto car = s.frame();
    car->SetPosition(s.scene.get(), 100, 0, 50);
    car->SetOrientation(s.scene.get(), 1, 0, 0, 0, 1, 0);  // heading 90
    auto wheel = s.frame(car.get());
    wheel->SetPosition(car.get(), 0, 0, 2);                 // 2 ahead of the car
    auto bolt = s.frame(wheel.get());
    bolt->SetPosition(wheel.get(), 0, 1, 0);
    expectNear(wheel->GetPosition(s.scene.get()), {102, 0, 50});
    expectNear(bolt->GetPosition(s.scene.get()), {102, 1, 50});
    expectNear(bolt->GetPosition(car.get()), {0, 1, 2});
    // Setting a position relative to another frame lands there in the scene.
    bolt->SetPosition(s.scene.get(), 0, 0, 0);
    expectNear(bolt->GetPosition(s.scene.get()), {0, 0, 0});
    expectNear(bolt->GetPosition(nullptr), bolt->GetPosition(wheel.get()));
}

// The chase camera: reset, placed 7 units behind a car heading h, turned by h: it looks at
// the car.
TEST(FrameMath, ChaseCameraSitsSevenBehindAndLooksAlongHeading) {
    Scene s;
    float heading = 30;
    auto camera = s.frame();
    float x = 10, z = 20;
    float cx = x + std::sin(heading * 0.01745f) * -7, cz = z + std::cos(heading * 0.01745f) * -7;
    camera->SetOrientation(s.scene.get(), 0, 0, 1, 0, 1, 0);
    camera->SetPosition(s.scene.get(), cx, 2, cz);
    camera->AddRotation(Combine::Before, 0, 1, 0, heading * 0.01745f);
    auto car = s.frame();
    car->SetPosition(s.scene.get(), x, 2, z);
    Vector seen = car->GetPosition(camera.get());
    expectNear(seen, {0, 0, 7}, 1e-3f);
}

TEST(FrameMath, LookAtConstraints) {
    Scene s;
    auto target = s.frame();
    target->SetPosition(s.scene.get(), 10, 10, 10);
    Vector dir, up;

    // Z: points straight at the target and keeps x level (no roll).
    for (Constraint c : {Constraint::Z, Constraint::None}) {
        auto f = s.frame();
        f->LookAt(target.get(), s.scene.get(), c);
        f->GetOrientation(s.scene.get(), dir, up);
        expectNear(dir, normalize({10, 10, 10}));
        Matrix4 w = f->GetWorldTransform();
        EXPECT_NEAR(w.row(0).y, 0.0f, 1e-5f);
        EXPECT_GT(up.y, 0);
    }
    // Y: no turn about its own y axis: only pitches, so the heading stays +z.
    {
        auto f = s.frame();
        f->LookAt(target.get(), s.scene.get(), Constraint::Y);
        f->GetOrientation(s.scene.get(), dir, up);
        EXPECT_NEAR(dir.x, 0.0f, 1e-5f);
        expectNear(dir, normalize({0, 10, 10}));
    }
    // X: no pitch: only turns about its own y axis, staying level.
    {
        auto f = s.frame();
        f->LookAt(target.get(), s.scene.get(), Constraint::X);
        f->GetOrientation(s.scene.get(), dir, up);
        expectNear(dir, normalize({10, 0, 10}));
        expectNear(up, {0, 1, 0});
    }
    // Facing -x, first Y then Z: ends aimed at the target.
    {
        auto f = s.frame();
        f->SetPosition(s.scene.get(), 0, 0, 0);
        f->SetOrientation(s.scene.get(), -1, 0, 0, 0, 1, 0);
        f->LookAt(target.get(), s.scene.get(), Constraint::Y);
        f->LookAt(target.get(), s.scene.get(), Constraint::Z);
        f->GetOrientation(s.scene.get(), dir, up);
        expectNear(dir, normalize({10, 10, 10}));
    }
    // Looking at itself changes nothing.
    {
        auto f = s.frame();
        f->SetOrientation(s.scene.get(), 1, 0, 0, 0, 1, 0);
        f->LookAt(f.get(), s.scene.get(), Constraint::Z);
        f->GetOrientation(s.scene.get(), dir, up);
        expectNear(dir, {1, 0, 0});
    }
}

TEST(FrameMath, OrientationRelativeToATurnedFrame) {
    Scene s;
    auto car = s.frame();
    car->SetOrientation(s.scene.get(), 1, 0, 0, 0, 1, 0);
    auto sign = s.frame();
    sign->SetOrientation(car.get(), 0, 0, 1, 0, 1, 0);
    Vector dir, up;
    sign->GetOrientation(s.scene.get(), dir, up);
    expectNear(dir, {1, 0, 0});
    sign->GetOrientation(car.get(), dir, up);
    expectNear(dir, {0, 0, 1});
}

TEST(FrameMath, MoveAppliesVelocityAndRotation) {
    Scene s;
    auto f = s.frame();
    f->SetVelocity(s.scene.get(), 1, 0, 2);
    f->Move(1.0f);
    f->Move(0.5f);
    expectNear(f->GetPosition(s.scene.get()), {1.5f, 0, 3});
    auto g = s.frame();
    g->SetRotation(s.scene.get(), 0, 1, 0, 45 * kDeg);
    g->Move(2.0f);
    Vector dir, up;
    g->GetOrientation(s.scene.get(), dir, up);
    expectNear(dir, {1, 0, 0});
}

TEST(FrameMath, QuaternionMatchesAxisRotation) {
    float theta = 50 * kDeg;
    Vector axis = normalize({1, 2, 3});
    Quaternion q{std::cos(theta / 2), axis * std::sin(theta / 2)};
    Matrix4 a = Matrix4::fromQuaternion(q), b = Matrix4::rotation(axis, theta);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f);
    Matrix4 i = a * inverse(a);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(i.m[r][c], r == c ? 1.0f : 0.0f, 1e-5f);
}

TEST(FrameHierarchy, ChildrenMoveBetweenParentsAndNeverFormCycles) {
    Scene s;
    auto a = s.frame();
    auto b = s.frame(a.get());
    auto c = s.frame();
    c->AddChild(b);
    EXPECT_EQ(b->GetParent(), c.get());
    EXPECT_TRUE(a->GetChildren().empty());
    b->AddChild(c);  // c is b's parent: refused
    EXPECT_EQ(c->GetParent(), s.scene.get());
    EXPECT_TRUE(c->DeleteChild(b.get()));
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_FALSE(c->DeleteChild(b.get()));
    // A child outliving its parent forgets it.
    auto orphan = s.engine.CreateFrame(c.get());
    s.scene->DeleteChild(c.get());
    c.reset();
    EXPECT_EQ(orphan->GetParent(), nullptr);
}

namespace {

void expectMatrixNear(const Matrix4& a, const Matrix4& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-4f) << r << "," << c;
}

Matrix4 placed(Vector axis, float degrees, Vector scale, Vector at) {
    return Matrix4::scale(scale) * Matrix4::rotation(axis, degrees * 3.14159265f / 180) * Matrix4::translation(at);
}

}  // namespace

// Pictures between two steps place each model part of the way: turned along the shorter arc,
// never squeezed on the way, with position and scale blended.
TEST(FrameMath, TransformsBetweenTwoStepsTurnScaleAndMoveEvenly) {
    struct Case {
        Vector axis;
        float from, to;
    };
    const Case cases[] = {{{0, 1, 0}, 0, 60}, {{1, 0, 0}, -170, 170}, {{0.3f, 1, -0.2f}, 10, 100}, {{0, 0, 1}, 179, -179}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from * 1000 + c.to);
        Matrix4 a = placed(c.axis, c.from, {1, 1, 1}, {0, 0, 10});
        Matrix4 b = placed(c.axis, c.to, {2, 2, 2}, {4, -2, 20});
        expectMatrixNear(interpolateTransform(a, b, 0), a);
        expectMatrixNear(interpolateTransform(a, b, 1), b);
        // The shorter way round: -170 to 170 passes 180, not 0.
        float span = c.to - c.from;
        if (span > 180) span -= 360;
        if (span < -180) span += 360;
        expectMatrixNear(interpolateTransform(a, b, 0.5f), placed(c.axis, c.from + span / 2, {1.5f, 1.5f, 1.5f}, {2, -1, 15}));
    }
}

// The race camera and the sky that turns with it.
#include "race/race_camera.h"

#include <cmath>
#include <memory>

#include "core/game_state.h"
#include "platform/process_state.h"
#include "race/race_services.h"

RaceCamera raceCamera;

namespace {
const platform::ProcessRecord raceCameraRecord([] { raceCamera = RaceCamera{}; });
}  // namespace

namespace {

constexpr float kDegToRad = 0.01745f;

struct OwnFrames {
    std::shared_ptr<rm::Frame> scene;
    std::shared_ptr<rm::Frame> camera;
    std::shared_ptr<rm::Frame> target;  // stands where the player's body is, to aim at
};

OwnFrames& ownFrames() {
    static OwnFrames frames = [] {
        OwnFrames f;
        rm::Engine& engine = engine3d();
        f.scene = engine.CreateFrame(nullptr);
        f.camera = engine.CreateFrame(f.scene.get());
        f.target = engine.CreateFrame(nullptr);
        return f;
    }();
    return frames;
}

// Turns the camera to face +z with up +y, relative to the scene.
void resetOrientation(rm::Frame& camera, const rm::Frame& scene) {
    camera.SetOrientation(&scene, 0, 0, 1, 0, 1, 0);
}

void addRotation(rm::Frame& camera, float x, float y, float z, float degrees) {
    camera.AddRotation(rm::Combine::Before, x, y, z, degrees * kDegToRad);
}

// Points the camera at the player's body as it stands this frame (the body frame itself
// is moved there when the car is drawn).
void aimAt(rm::Frame& camera, const rm::Frame& scene, const CarRecord& player, bool pitchFirst) {
    rm::Frame& target = *ownFrames().target;
    target.SetPosition(nullptr, player.bodyPose.x, player.bodyPose.y, player.bodyPose.z);
    if (pitchFirst) camera.LookAt(&target, &scene, rm::Constraint::Y);
    camera.LookAt(&target, &scene, rm::Constraint::Z);
}

void renderGroupForCache(const CourseRecord& course, int group) {
    const PieceGroup& g = course.groups[group];
    int pieces = g.count < 0 ? 0 : (g.count > 16 ? 16 : g.count);
    for (int i = 0; i < pieces; ++i)
        if (g.handles[i]) raceDrawing().renderModel(g.handles[i]);
}

}  // namespace

rm::Frame& raceSceneFrame() {
    Scene3D& s = scene3d();
    if (s.scene && s.camera) return *s.scene;
    return *ownFrames().scene;
}

rm::Frame& raceCameraFrame() {
    Scene3D& s = scene3d();
    if (s.scene && s.camera) return *s.camera;
    return *ownFrames().camera;
}

void setChaseOffsets() {
    raceCamera.cameraDistance = -7;
    raceCamera.cameraHeight = 2;
}

void chaseCamera(const CarRecord& player) {
    setChaseOffsets();
    float x = player.historyX[0], z = player.historyZ[0];
    // The camera stands back along the body, turned a little back toward the direction of
    // travel while the car drifts.
    float a = (player.driftHeading - 0.65f * player.driftAngle) * kDegToRad;
    raceCamera.cameraX = x + std::sin(a) * raceCamera.cameraDistance;
    raceCamera.cameraZ = z + std::cos(a) * raceCamera.cameraDistance;
    rm::Frame& camera = raceCameraFrame();
    rm::Frame& scene = raceSceneFrame();
    resetOrientation(camera, scene);
    camera.SetPosition(&scene, raceCamera.cameraX, player.groundHeight + raceCamera.cameraHeight,
                       raceCamera.cameraZ);
    addRotation(camera, 0, 1, 0, player.driftHeading - 0.62f * player.driftAngle);
    addRotation(camera, 1, 0, 0, 8);
}

void swoopCamera(const CarRecord& player, int step) {
    float c = static_cast<float>(step);
    float heading = player.heading * kDegToRad;
    // Offsets along the world axes: the camera comes in from one side during the countdown
    // and leaves to it after the finish.
    raceCamera.cameraX = player.historyX[0] + std::sin(heading) * raceCamera.cameraDistance - c / 8;
    raceCamera.cameraZ = player.historyZ[0] + std::cos(heading) * raceCamera.cameraDistance - c / 4;
    float y = player.groundHeight + raceCamera.cameraHeight + c / 10;
    rm::Frame& camera = raceCameraFrame();
    rm::Frame& scene = raceSceneFrame();
    resetOrientation(camera, scene);
    camera.SetPosition(&scene, raceCamera.cameraX, y, raceCamera.cameraZ);
    aimAt(camera, scene, player, false);
    addRotation(camera, 1, 0, 0, -10);
}

void replayCamera(const RaceRecord& race) {
    const CarRecord* player = race.cars[kPlayerSlot];
    if (!player) return;
    rm::Frame& camera = raceCameraFrame();
    rm::Frame& scene = raceSceneFrame();
    float x = player->historyX[0], y = player->historyY[0], z = player->historyZ[0];

    // A car close to the player takes the shot: the camera rides beside it. The last car
    // that comes closer than all before it decides.
    float best = 40;
    bool nearCar = false;
    int count = race.carCount < 0 ? 0 : (race.carCount > kPlayerSlot ? kPlayerSlot : race.carCount);
    for (int i = 0; i < count; ++i) {
        const CarRecord* car = race.cars[i];
        if (!car || car == player) continue;
        if (car->distanceToPlayer == 0 || !(car->distanceToPlayer < best)) continue;
        best = car->distanceToPlayer;
        camera.SetPosition(&scene, car->historyX[0] + 2, car->historyY[0] + 1 + best / 20,
                           car->historyZ[0] + 2);
        camera.SetOrientation(&scene, -1, 0, 0, 0, 1, 0);
        aimAt(camera, scene, *player, true);
        nearCar = true;
    }
    if (nearCar || !race.course) return;

    // Otherwise the course's camera for the player's stretch of road.
    int row = 39;
    for (int i = 0; i < 40; ++i) {
        if (player->section < race.course->cameraTable[i].untilSection) {
            row = i;
            break;
        }
    }
    const CameraRow& r = race.course->cameraTable[row];
    switch (r.mode) {
        case 0:
            resetOrientation(camera, scene);
            camera.SetPosition(&scene, r.x, r.y + 1, r.z);
            aimAt(camera, scene, *player, true);
            break;
        case 1:
            camera.SetPosition(&scene, x + 6, y + 2, z);
            camera.SetOrientation(&scene, -1, 0, 0, 0, 1, 0);
            aimAt(camera, scene, *player, true);
            break;
        case 2:
            camera.SetPosition(&scene, x - 10, y + 1, z);
            camera.SetOrientation(&scene, -1, 0, 0, 0, 1, 0);
            aimAt(camera, scene, *player, true);
            break;
        default:
            break;  // an empty row leaves the camera where it is
    }
}

void updateRaceCamera(RaceRecord& race, CameraPhase phase, int step) {
    const CarRecord* player = race.cars[kPlayerSlot];
    if (!player) return;
    if (raceWide.replayMode) {
        replayCamera(race);
    } else if (phase == CameraPhase::Finish || phase == CameraPhase::Countdown) {
        swoopCamera(*player, step);
    } else {
        chaseCamera(*player);
    }
}

void warmUpOrbit(RaceRecord& race) {
    setChaseOffsets();
    const CarRecord* player = race.cars[kPlayerSlot];
    if (!player) return;
    rm::Frame& camera = raceCameraFrame();
    rm::Frame& scene = raceSceneFrame();
    float x = player->historyX[0], z = player->historyZ[0];
    for (int a = 0; a < 360; a += 45) {
        float angle = static_cast<float>(a) + player->driftHeading;
        resetOrientation(camera, scene);
        raceCamera.cameraX = x + std::sin(angle * kDegToRad) * -7;
        raceCamera.cameraZ = z + std::cos(angle * kDegToRad) * -7;
        camera.SetPosition(&scene, raceCamera.cameraX, player->groundHeight + 2, raceCamera.cameraZ);
        addRotation(camera, 0, 1, 0, angle);
        addRotation(camera, 1, 0, 0, 8);
        if (game.cacheOption && race.course) {
            // Visible or not: every texture of the course is met once.
            for (int g = 2; g >= 0; --g) renderGroupForCache(*race.course, g);
        }
        raceDrawing().endFrame();
    }
}

void renderSky(ModelObject* sky, const CarRecord& player) {
    if (!sky || !sky->rootFrame) return;
    rm::Frame& camera = raceCameraFrame();
    sky->rootFrame->SetOrientation(&camera, 0, 0, 1, 0, 1, 0);
    sky->rootFrame->AddScale(rm::Combine::Before, 4, 1, 1);
    sky->rootFrame->SetPosition(&camera, 16000 - 44 * player.heading, 0, 2560);
    raceDrawing().renderModel(sky);
}

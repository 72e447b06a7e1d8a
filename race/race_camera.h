// The race camera: the chase camera behind the player's car, the swoop of the countdown
// and the finish, the replay cameras and the orbit that shows the course once before the
// countdown. Every placement is computed from scratch each frame.
#pragma once

#include "race/race_records.h"
#include "render/scene.h"

struct RaceCamera {
    float cameraDistance = -7;  // chase offsets: behind the car ...
    float cameraHeight = 2;     // ... and above the road
    float cameraX = 0;          // where the camera was last placed (the listener of the
    float cameraZ = 0;          // race sounds); the replay camera leaves them alone
};
extern RaceCamera raceCamera;

// cameraDistance -7, cameraHeight 2.
void setChaseOffsets();

// step is the counter of the finish sequence and the countdown. In the replay the replay
// camera is used whatever the phase.
void updateRaceCamera(RaceRecord& race, CameraPhase phase, int step);
void chaseCamera(const CarRecord& player);
void swoopCamera(const CarRecord& player, int step);
void replayCamera(const RaceRecord& race);
// Eight views round the player's car; with the cache option every loaded piece is drawn
// in each, so the renderer has every texture before the race starts.
void warmUpOrbit(RaceRecord& race);
// The sky: a panorama far away that turns with the camera and slides sideways with the
// player's heading.
void renderSky(ModelObject* sky, const CarRecord& player);

// The frame the camera placements move: the scene's camera, or (without a 3D scene) one of
// the race's own, so the placements and cameraX/cameraZ are the same either way.
rm::Frame& raceCameraFrame();
rm::Frame& raceSceneFrame();

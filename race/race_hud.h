// The race read-outs: small 3D models of digits, labels, rank and the boost gauge placed
// just in front of the camera, the countdown and finish signs, and the ending sign.
#pragma once

#include "race/race_records.h"
#include "race/race_services.h"

// The digits the speed read-out shows (hundreds, tens, units): km/h from the car's speed
// per frame, 999 from 1000 on.
void speedReadout(float speed, int digits[3]);
// Where the boost gauge sits across the view for a boost timer.
float boostGaugeX(float boostTimer);

// The HUD models from the HUD folder: digits, rank, labels, gauge (courseId 255: only the
// ending sign). Stops at the first file whose folder cannot be entered.
void loadHud(RaceRecord& race, int courseId);
void releaseHud(RaceRecord& race);
void drawHud(RaceRecord& race);
void drawEndingSign(RaceRecord& race);

// The countdown and finish signs ("x3.x", "x2.x", "x1.x", "xg.x", "xf.x"): loaded from the
// HUD folder when a countdown or the finish starts and released when it ends. False when
// the folder cannot be entered.
bool loadSigns();
void releaseSigns();
// The loaded sign of that name, or none.
ModelObject* signModel(const char* name);
// A loaded sign in front of the camera at its scale; nothing for a sign shrunk away.
void drawSign(const RaceSign& sign);

// Places a HUD model in front of the camera: the camera's orientation, the scale added
// before, (x, y, z) relative to the camera.
void placeInFrontOfCamera(ModelObject* model, float x, float y, float z, float sx, float sy, float sz);

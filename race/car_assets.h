// What a car of a race loads from disk: the car file table (models and six sounds of
// every car type), the loading and release of a car's models and sounds, and the drawing
// of a car from its record.
#pragma once

#include "race/race_records.h"

// One row of the car file table: 16 strings per car type.
enum CarFileColumn {
    kCarFolder = 0,
    kBodyModel = 1,
    kWheelModel = 2,
    kSpareModel = 3,     // not loaded
    kBackfireBase = 4,   // in "xxx\", or "NULL"
    kExhaustFrame = 5,   // copied into the car's exhaustFrameName
    kAuxModel = 6,       // in "xxx\", hung below the wheel model
    kAuxFrame = 7,       // not read
    kLightModel = 8,     // not used
    kLightFrame = 9,     // not used
    kFirstSound = 10,    // six sounds in the sound folder: engine, backfire, wall hit, bump,
};                       // crash, skid

struct CarFileRecord {
    char columns[16][64];
};
constexpr int kCarFileRows = 11;  // car types 0..7, truck, van, leaning car
extern const CarFileRecord kCarFileTable[kCarFileRows];

// The folder of the HUD signs, the flame and the parts every car shares.
constexpr const char* kSharedModelFolder = "xxx\\";
// The flame shown at the exhaust, and its frame.
constexpr const char* kBackfireFlameModel = "backF.x";
constexpr const char* kBackfireFlameFrame = "Frame0_backF";

// A row outside the table gives none.
const CarFileRecord* carFileRow(int row);

// The car's body, wheels, aux and backfire models from its row (none is loaded when the
// car's folder cannot be entered; the aux and backfire parts stop when "xxx\" cannot).
void loadCarModels(CarRecord& car, int row);
void loadCarSounds(CarRecord& car, int row);
// Releases everything loadCarModels and loadCarSounds made; every reference becomes none.
void releaseCarAssets(CarRecord& car);

// Puts the car's models where its record says (poses, wheel and lean keys, the level aux
// model) and draws the body and the wheels.
void renderCar(CarRecord& car);

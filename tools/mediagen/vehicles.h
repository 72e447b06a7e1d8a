// Car models: body, wheels with their turn-and-steer keys, shadow (aux) models, exhaust
// bases and the backfire flame, for the eleven car types of the car file table.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/mediagen/xfile_writer.h"

namespace mediagen {

struct CarSpec {
    std::string folder;        // model subfolder
    std::string body;          // body model
    std::string wheels;        // wheel model
    std::string base;          // exhaust base model in "xxx", or "NULL"
    std::string exhaustFrame;  // frame the backfire is placed at
    std::string aux;           // shadow model in "xxx"
    std::string auxFrame;
    int kind = 0;              // 0 car, 1 truck, 2 van, 3 the leaning car
    uint32_t paint = 0xC02020;
};

const std::vector<CarSpec>& carSpecs();

// The proportions a vehicle is built with (its livery is painted to them): the body's
// lower box runs from floorY up to beltY, the wheels stand at +-wheelZ.
struct CarShape {
    float width, length, height, wheelR;
    float floorY, beltY, wheelZ;
};
CarShape carShape(const CarSpec& c);
// The name its livery goes by: the car's model folder, or "truck", "van", "bike".
std::string liveryKind(const CarSpec& c);

// Wheel-model key times: a block per steering state, each 39 keys of one wheel turn.
// Block starts: straight 1, right 40, full right 80, left 120, full left 160.
constexpr int kWheelBlocks[5] = {1, 40, 80, 120, 160};
constexpr int kWheelKeysPerBlock = 39;

// Every vehicle file, as (path relative to the model folder, file).
std::vector<std::pair<std::string, XFile>> vehicleModels(int detail);

}  // namespace mediagen

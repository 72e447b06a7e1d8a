// Walls, car boxes and car contact.
#pragma once

#include "race/race_records.h"

void wallResponse(CarRecord& car);
void wallSpeedLoss(CarRecord& car);
void updateBox(CarRecord& car);
bool boxesTouch(const CarRecord& first, const CarRecord& second);
void carContact(CarRecord& first, CarRecord& second, RaceRecord& race);

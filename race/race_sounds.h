// What a race sounds like and the effects around the cars: the course event (a train, a
// helicopter or planes on a looping animation) with its sound, the cars' engine, skid and
// one-shot sounds by their distance to the camera, and the backfire flame at the exhaust.
#pragma once

#include <cstdint>

#include "race/race_records.h"

namespace platform::rm {
class Frame;
}

// What a course event is made of: its model, its looping sound and where the sound comes from.
struct CourseEventSpec {
    const char* model;
    const char* sound;
    int emitterCount;
    const char* emitters[4];
};
const CourseEventSpec* courseEventSpec(CourseEvent event);  // none for CourseEvent::None
// The animation keys of an event's looping sequence; the number of keys, 0 for no event.
int courseEventKeys(CourseEvent event, float* keys, int capacity);

// Loads and starts an event (the course folder must be set on the race). 1 on success, 0
// when the folder cannot be entered or the model cannot be loaded.
int attachCourseEvent(RaceRecord& race, CourseEvent event);
void releaseCourseEvent(RaceRecord& race);
void drawCourseEvent(RaceRecord& race);

// Every race frame, after the camera is placed.
void updateRaceSounds(RaceRecord& race);
void updateCarSounds(CarRecord& car);
void updateBackfire(CarRecord& car);

// Where the race camera was last placed on the ground: the listener of the race sounds.
void cameraGroundPosition(float& x, float& z);

// The pieces of the sound rules, for the tests and the benchmark.
// Camera distance after the dead zone and the far cut (0, 1..70, or 333 beyond).
float carSoundDistance(float distanceToCamera);
int32_t carSoundVolume(float soundDistance);
// Engine frequency in Hz for a power step and the change of camera distance.
uint32_t engineFrequency(const CarRecord& car, float previousDistance);
// Skid frequency in Hz; 0 when the skid is silent (no power).
uint32_t skidFrequency(const CarRecord& car);
// Attenuation of one event emitter at a distance (hundredths of a decibel, positive).
int32_t eventAttenuation(float distance);

// Makes the named frame below `frame` a flat, unlit white at `alpha` opacity (0..1).
// Nothing happens when there is no such frame.
void setFrameOpacity(platform::rm::Frame* frame, float alpha, const char* name);

extern const float backfireScale[16];

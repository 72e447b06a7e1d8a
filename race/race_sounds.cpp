// Course events, the cars' sounds and the backfire flame, updated once per race frame.
#include "race/race_sounds.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/sound.h"
#include "core/game_state.h"
#include "core/media_paths.h"
#include "l10n/file_ops.h"
#include "race/race_camera.h"
#include "race/race_services.h"
#include "render/scene.h"

// Flame scale in x and y for each backfire step. updateBackfire only indexes it while backfireStep
// is 0..15.
const float backfireScale[16] = {0, 2, 8, 16, 8, 5, 2.5f, 2, 1.6f, 1.4f, 1.2f, 1.0f, 0.4f, 0.2f, 0, 0};

namespace {

// Entry i serves the event whose integer value is i, because courseEventSpec indexes the table by
// the cast enum value.
const CourseEventSpec kEvents[4] = {
    {"A01_d01.x", "SE29.WAV", 1, {"Frame0_A01_DEN"}},
    {"A02_h01.x", "SE28.WAV", 4, {"Frame0_heri2", "Frame12_heri2", "Frame24_heri2", "Frame36_heri2"}},
    {"B03plane.X", "SE27.WAV", 2, {"Frame0_B03plane", "Frame2_B03plane"}},
    {"A04_pl03.x", "SE27.WAV", 2, {"Frame0_B03plane", "Frame2_B03plane"}},
};

// Only x and z count, so a source straight above the camera is at distance 0.
float groundDistance(float x1, float z1, float x2, float z2) {
    float dx = x2 - x1, dz = z2 - z1;
    return std::sqrt(dx * dx + dz * dz);
}

// Where a frame is in the scene (a loaded model hangs below the scene frame, whose own
// transform is the identity).
rm::Vector scenePosition(const rm::Frame& frame) {
    // Row 3 of the world matrix holds the translation.
    rm::Matrix4 world = frame.GetWorldTransform();
    return {world.m[3][0], world.m[3][1], world.m[3][2]};
}

// Stop, turn to the volume, rewind and play once.
void fireOnce(SoundBuffer* sound, int32_t volume) {
    // Stopping before rewinding means a shot that is still playing restarts from its beginning.
    soundStop(sound);
    soundSetVolume(sound, volume);
    soundSetPosition(sound, 0);
    soundPlay(sound, 0);
}

// The frames the sounds and the flame follow, found once and kept: a frame search copies
// child lists, and a race frame allocates nothing.
struct EmitterCache {
    // The event instance these frames were found on. updateRaceSounds compares it with
    // race.eventObject to decide when to search again.
    const ModelInstance* event = nullptr;
    // A frame whose name is not found stays null and is skipped when volumes are computed.
    std::shared_ptr<rm::Frame> frames[10];
};
EmitterCache g_emitters;

// Per car: the body model and exhaust name that the frame was found with. The weak pointer does
// not keep a released body's frame alive, and once it expires a new search is made.
struct ExhaustCache {
    const CarRecord* car = nullptr;
    const ModelObject* body = nullptr;
    char name[32] = {};
    std::weak_ptr<rm::Frame> frame;
};
ExhaustCache g_exhausts[kCarRecords + 1];

void resolveEmitters(const RaceRecord& race) {
    // Reset first so a new event with fewer emitters keeps none of the old frames.
    g_emitters = EmitterCache{};
    g_emitters.event = race.eventObject;
    const ModelObject* model = race.eventObject->model;
    // Clamped to 0..10, the size of frames.
    int emitters = race.eventEmitterCount < 0 ? 0 : (race.eventEmitterCount > 10 ? 10 : race.eventEmitterCount);
    for (int i = 0; i < emitters; ++i) {
        char name[64];
        // Bounded copy, so at most 63 characters and always terminated.
        std::snprintf(name, sizeof(name), "%s", race.eventEmitterNames[i]);
        g_emitters.frames[i] = findFrameByName(model->rootFrame.get(), name);
    }
}

std::shared_ptr<rm::Frame> exhaustFrame(const CarRecord& car) {
    const ModelObject* body = car.bodyModel;
    ExhaustCache* slot = nullptr;
    // If several slots name this car, the last one wins.
    for (ExhaustCache& entry : g_exhausts)
        if (entry.car == &car) slot = &entry;
    // The cached frame is reused only when the body and exhaust name are unchanged and the frame
    // still exists.
    if (slot && slot->body == body && std::strncmp(slot->name, car.exhaustFrameName, sizeof(slot->name)) == 0)
        if (auto frame = slot->frame.lock()) return frame;
    if (!slot) {
        // With no slot for this car, take the last slot that is free or expired; if there is none,
        // slot 0 is overwritten.
        slot = &g_exhausts[0];
        for (ExhaustCache& entry : g_exhausts)
            if (!entry.car || entry.frame.expired()) slot = &entry;
    }
    char name[32];
    std::snprintf(name, sizeof(name), "%s", car.exhaustFrameName);
    // A null result is cached as an expired pointer, so the next call searches again and the slot
    // counts as free.
    auto frame = findFrameByName(body->rootFrame.get(), name);
    slot->car = &car;
    slot->body = body;
    std::memcpy(slot->name, name, sizeof(name));
    slot->frame = frame;
    return frame;
}

bool enterFolder(const char* folder) {
    // The file lookup and the texture search both point at the course's model folder before a
    // model is loaded. On failure the texture path is left as it was.
    const std::string path = buildMediaPath(kModelFolder, folder);
    if (!setVirtualWorkingFolder(path.c_str())) return false;
    setTextureSearchPath(path.c_str());
    return true;
}

}  // namespace

const CourseEventSpec* courseEventSpec(CourseEvent event) {
    const int index = static_cast<int>(event);
    // Any value outside 0..3 gives null.
    return index >= 0 && index < 4 ? &kEvents[index] : nullptr;
}

int courseEventKeys(CourseEvent event, float* keys, int capacity) {
    // count keeps rising past capacity and the minimum is returned. The train's 480 keys (0..239,
    // then 240 down to 1) with capacity 400 store the first 400 and return 400.
    int count = 0;
    auto add = [&](int key) {
        if (count < capacity) keys[count] = static_cast<float>(key);
        ++count;
    };
    switch (event) {
        case CourseEvent::Train:  // the train runs out and back
            for (int k = 0; k <= 239; ++k) add(k);
            for (int k = 240; k >= 1; --k) add(k);
            break;
        case CourseEvent::Helicopter:
            for (int k = 0; k < 200; ++k) add(k);
            break;
        case CourseEvent::PlaneB03:
            for (int k = 0; k < 384; ++k) add(k);
            break;
        case CourseEvent::PlaneA04:
            // 200 keys at even times 0, 2, … 398.
            for (int k = 0; k < 200; ++k) add(2 * k);
            break;
        default:
            return 0;
    }
    return count < capacity ? count : capacity;
}

int attachCourseEvent(RaceRecord& race, CourseEvent event) {
    const CourseEventSpec* spec = courseEventSpec(event);
    // With displayQualityOption 3 no event is loaded; drawCourseEvent and updateRaceSounds skip
    // that quality too.
    if (!spec || !race.course || game.displayQualityOption == 3) return 0;
    if (!enterFolder(race.course->folder)) return 0;
    std::string relative = std::string(race.course->folder) + spec->model;
    ModelInstance* instance = createModelInstance(buildMediaPath(kModelFolder, relative.c_str()));
    if (!instance) return 0;
    setModelPosition(instance->model, 0, 0, 0, scene3d().scene.get());
    AnimationSequence& sequence = instance->sequences[0];
    // Sequence 0 is cleared before filling, so no keys from an earlier use remain. Its count is
    // capped at kMaxSequenceKeys.
    sequence = AnimationSequence{};
    sequence.endMode = 0;
    sequence.loopStart = 0;
    sequence.ticksPerStep = 1;
    sequence.count = courseEventKeys(event, sequence.keyTimes, kMaxSequenceKeys);
    race.eventObject = instance;

    race.eventSound = loadWave(buildMediaPath(kSoundEffectFolder, spec->sound));
    // The sound starts looping at minimum volume; updateRaceSounds sets its real level each frame.
    soundSetVolume(race.eventSound, platform::kVolumeMin);
    soundPlay(race.eventSound, platform::kPlayLooping);

    // The names are kept on the race so resolveEmitters can find their frames on the first sound
    // update.
    race.eventEmitterCount = spec->emitterCount;
    for (int i = 0; i < spec->emitterCount; ++i)
        std::snprintf(race.eventEmitterNames[i], sizeof(race.eventEmitterNames[i]), "%s", spec->emitters[i]);
    return 1;
}

void releaseCourseEvent(RaceRecord& race) {
    // Cleared before the instance is destroyed. A later instance at the same address would
    // otherwise match g_emitters.event and reuse the old frames.
    g_emitters = EmitterCache{};
    destroyModelInstance(race.eventObject);
    race.eventObject = nullptr;
    soundStop(race.eventSound);
    releaseSound(race.eventSound);
    race.eventSound = nullptr;
    race.eventEmitterCount = 0;
}

void drawCourseEvent(RaceRecord& race) {
    if (!race.eventObject || game.displayQualityOption == 3) return;
    // The animation advances one tick per drawn frame.
    selectSequence(race.eventObject, 0);
    tickSequence(race.eventObject);
    raceDrawing().renderModel(race.eventObject->model);
}

void cameraGroundPosition(float& x, float& z) {
    x = raceCamera.cameraX;
    z = raceCamera.cameraZ;
}

float carSoundDistance(float distanceToCamera) {
    // There is a dead zone of 10: 45 away gives 35, 10.5 gives 0 (loudest), and 85 gives 333.
    float d = distanceToCamera - 10;
    if (!(d >= 0)) return 0;  // also a distance that is not a number
    if (d > 70) return 333;
    if (d < 1) return 0;
    return d;
}

// 30 per unit of distance: 35 gives -1050, 333 gives -9990 and 0 gives full volume.
int32_t carSoundVolume(float soundDistance) { return -(static_cast<int32_t>(soundDistance) * 30); }

uint32_t engineFrequency(const CarRecord& car, float previousDistance) {
    // A car without a power range idles.
    float r = car.maxPowerStep > 0 ? static_cast<float>(car.powerStep) / static_cast<float>(car.maxPowerStep) : 0;
    if (r > 1) r = 1;
    if (r < 0) r = 0;
    // powerStep 60 of 120 with no boost gives r=0.5 and f=22050; full power gives 33075. Boost
    // scales only the power part.
    float f = 11025 * r * 2 * (1 + car.boostTimer) + 11025;
    // cameraDistance already holds this frame's value and previousDistance holds the last one. A
    // change of more than 0.3 shifts the pitch by 20%.
    if (car.cameraDistance + 0.3f < previousDistance)
        f *= 1.2f;  // coming closer
    else if (car.cameraDistance - 0.3f > previousDistance)
        f *= 0.8f;  // moving away
    return static_cast<uint32_t>(f);
}

uint32_t skidFrequency(const CarRecord& car) {
    float a = std::fabs(car.driftAngle) / 90;
    // Below 10, base is 16537. At a=20 it is 5512·20·0.7+11025 = 88193.
    float base = a < 10 ? 16537.0f : 5512 * a * 0.7f + 11025;
    float r = static_cast<float>(car.powerStep) / 120;
    if (r > 1) r = 1;
    // powerStep 60 gives r=0.5, so 11025·0.5·0.7 + 16537 ≈ 20395. No power returns 0, which stops
    // the skid.
    if (!(r > 0)) return 0;
    return static_cast<uint32_t>(11025 * r * 0.7f + base);
}

int32_t eventAttenuation(float distance) {
    // Emitters 10 to 1000 away lose 5 per unit (200 away gives 1000). Closer is 0; farther is
    // 10000.
    if (distance > 1000) return 10000;
    if (distance >= 10) return static_cast<int32_t>(distance) * 5;
    return 0;
}

void updateCarSounds(CarRecord& car) {
    float cameraX, cameraZ;
    cameraGroundPosition(cameraX, cameraZ);
    // The old distance is kept for engineFrequency's comparison.
    float previous = car.cameraDistance;
    car.cameraDistance = carSoundDistance(groundDistance(cameraX, cameraZ, car.historyX[0], car.historyZ[0]));
    int32_t volume = carSoundVolume(car.cameraDistance);

    SoundBuffer* engine = car.sounds[0];
    soundSetVolume(engine, volume);
    // backfireStep is 1 on just one frame per flame, so the shot plays once.
    if (car.backfireStep == 1) fireOnce(car.sounds[1], volume);
    if (car.wallHit) fireOnce(car.sounds[2], volume);
    if (car.bumpSound) fireOnce(car.sounds[3], volume);
    if (car.crashSound) fireOnce(car.sounds[4], volume);

    SoundBuffer* skid = car.sounds[5];
    if (car.skidSound) {
        uint32_t frequency = skidFrequency(car);
        // A zero frequency means no power, so the skid stops instead of playing.
        if (frequency == 0) {
            soundStop(skid);
        } else {
            soundSetFrequency(skid, frequency);
            soundSetVolume(skid, volume);
            soundPlay(skid, platform::kPlayLooping);
        }
    } else {
        soundStop(skid);
    }

    soundSetFrequency(engine, engineFrequency(car, previous));
    soundPlay(engine, platform::kPlayLooping);
}

void updateRaceSounds(RaceRecord& race) {
    // Clamped to 0..11.
    int cars = race.carCount < 0 ? 0 : (race.carCount > 11 ? 11 : race.carCount);
    for (int i = 0; i < cars; ++i) {
        CarRecord* car = race.cars[i];
        if (!car) continue;
        // During replay, every car sound is stopped on every frame.
        if (raceWide.replayMode) {
            for (SoundBuffer* sound : car->sounds) soundStop(sound);
        } else {
            updateCarSounds(*car);
        }
    }
    if (game.displayQualityOption == 3 || !race.eventObject) return;
    if (raceWide.replayMode) {
        soundStop(race.eventSound);
        return;
    }
    ModelObject* model = race.eventObject->model;
    if (!model || !model->rootFrame) return;
    float cameraX, cameraZ;
    cameraGroundPosition(cameraX, cameraZ);
    // Frames are searched only when the event instance changes.
    if (g_emitters.event != race.eventObject) resolveEmitters(race);
    // An event none of whose emitters can be found stays silent.
    int32_t quietest = 10000;
    for (const auto& frame : g_emitters.frames) {
        if (!frame) continue;
        rm::Vector p = scenePosition(*frame);
        int32_t attenuation = eventAttenuation(groundDistance(cameraX, cameraZ, p.x, p.z));
        if (attenuation < quietest) quietest = attenuation;
    }
    // The nearest emitter 200 away gives -1000.
    soundSetVolume(race.eventSound, -quietest);
}

void updateBackfire(CarRecord& car) {
    if (!car.backfireEnabled) return;
    int held = 0;
    // A backfire starts when entries 1..15 of the throttle history are all set and entry 0 is
    // clear.
    for (int k = 1; k < 16; ++k) held += car.throttleHistory[k] ? 1 : 0;
    if (held == 15 && car.throttleHistory[0] == 0) car.backfireActive = 1;
    // An out-of-range step restarts at 0, keeping backfireScale's index valid.
    if (car.backfireStep < 0 || car.backfireStep > 16) car.backfireStep = 0;
    if (car.backfireActive && car.backfireStep != 16) {
        // Without a body or exhaust frame this returns before the step advances, so the flame
        // waits.
        if (!car.bodyModel || !car.bodyModel->rootFrame) return;
        auto exhaust = exhaustFrame(car);
        if (!exhaust) return;
        if (car.backfireModel && car.backfireModel->rootFrame) {
            rm::Frame& flame = *car.backfireModel->rootFrame;
            // The flame hangs below the car's body (or its exhaust base), so it is placed
            // where the exhaust is relative to that frame: the same place in the scene as
            // the exhaust whatever pose the body was last drawn with.
            rm::Vector p = exhaust->GetPosition(flame.GetParent());
            float scale = backfireScale[car.backfireStep];
            // The facing is set afresh before this step's scale and rotation are applied; the
            // rotation angle is the step number.
            flame.SetOrientation(nullptr, 0, 0, 1, 0, 1, 0);
            flame.AddScale(rm::Combine::Before, scale, scale, 1.0f);
            flame.SetPosition(nullptr, p.x, p.y, p.z);
            flame.AddRotation(rm::Combine::Before, 0, 0, 1, static_cast<float>(car.backfireStep));
        }
        car.backfireStep += 1;
    }
    // After step 15 the flame ends and is ready for the next release.
    if (car.backfireStep == 16) {
        car.backfireStep = 0;
        car.backfireActive = 0;
    }
}

void setFrameOpacity(rm::Frame* frame, float alpha, const char* name) {
    auto found = findFrameByName(frame, name);
    if (!found) return;
    if (!(alpha >= 0)) alpha = 0;
    if (alpha > 1) alpha = 1;
    // 0.5 gives 127, so the colour is 0x7FFFFFFF. NaN and negative alphas become 0.
    uint32_t top = static_cast<uint32_t>(alpha * 255) << 24;
    for (const auto& visual : found->GetVisuals()) {
        visual->SetQuality(rm::kQualityUnlitFlat);
        visual->SetColor(top | 0x00FFFFFFu);
    }
}

// The race's services: the real event and sounds.

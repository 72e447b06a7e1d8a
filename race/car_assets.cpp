// The car file table, the loading and release of a car's models and sounds, drawing a car.
#include "race/car_assets.h"

#include <cstring>
#include <string>

#include "audio/sound.h"
#include "core/media_paths.h"
#include "l10n/file_ops.h"
#include "race/race_sounds.h"
#include "race/vehicle.h"
#include "render/scene.h"

// clang-format off
const CarFileRecord kCarFileTable[kCarFileRows] = {
    {{"gta\\", "c_al001.x", "c_al003.x", "004.x", "NULL", "Frame2_C_AL004.lwo", "C_AL_S.x",
      "Frame_c_al_s_2", "lightR00.X", "Frame0_LightR",
      "SE20.WAV", "SE14.WAV", "SE31.WAV", "SE30.WAV", "SE32.WAV", "SE33.WAV"}},
    {{"gtr\\", "c_gl001.x", "c_gl003.x", "004.x", "C_glbf.x", "Frame0_C_GL004.lwo", "C_GL_S.x",
      "Frame_c_gl_s", "lightR00.X", "Frame0_LightR",
      "SE20.WAV", "SE14.WAV", "SE31.WAV", "SE30.WAV", "SE32.WAV", "SE33.WAV"}},
    {{"hf\\", "C_ll_b01.x", "C_ll_t01.x", "004.x", "NULL", "Frame3_C_L_LTP1.lwo", "C_LL_S.x",
      "Frame_c_ll_s", "lightR00.X", "Frame0_LightR",
      "SE20B.WAV", "SE14A.WAV", "SE31.WAV", "SE30.WAV", "SE32.WAV", "SE33.WAV"}},
    {{"ns\\", "c_nl001.x", "c_nl003.x", "004.x", "C_nlbf.x", "Frame0_C_NL004.lwo", "C_NL_S.x",
      "Frame_c_nl_s", "lightR00.X", "Frame0_LightR",
      "SE20A.WAV", "SE14A.WAV", "SE31.WAV", "SE30.WAV", "SE32.WAV", "SE33.WAV"}},
    {{"rsr\\", "C_pl001.x", "C_pl003.x", "004.x", "NULL", "Frame2_C_PL004.lwo", "C_PL_S.x",
      "Frame_c_pl_s", "lightR00.X", "Frame0_LightR",
      "SE20A.WAV", "SE14A.WAV", "SE31.WAV", "SE30.WAV", "SE32.WAV", "SE33.WAV"}},
    {{"s13\\", "C_slwsc3.x", "C_slwsc4.x", "004.x", "NULL", "Frame2_C_SLTP.lwo", "C_SL_S.x",
      "Frame_c_sl_s", "lightR00.X", "Frame0_LightR",
      "SE20.WAV", "SE14.WAV", "SE31.WAV", "SE30.WAV", "SE32.WAV", "SE33.WAV"}},
    {{"sl\\", "C_ZL001.x", "C_ZL003.x", "004.x", "C_zlbf.x", "Frame0_C_ZL004.lwo", "C_ZL_S.x",
      "Frame_c_zl_s", "lightR00.X", "Frame0_LightR",
      "SE20.WAV", "SE14.WAV", "SE31.WAV", "SE30.WAV", "SE32.WAV", "SE33.WAV"}},
    {{"wrx\\", "c_il001.x", "c_il003.x", "004.x", "NULL", "Frame2_C_IL004.lwo", "C_IL_S.x",
      "Frame_c_il_s", "lightR00.X", "Frame0_LightR",
      "SE20B.WAV", "SE14.WAV", "SE31.WAV", "SE30.WAV", "SE32.WAV", "SE33.WAV"}},
    {{"xxx\\", "B00Tbody.x", "B00Ttire.x", "004.x", "NULL", "Frame2_C_AL004.lwo", "C_TR_S.x",
      "Frame_track_s", "lightR00.X", "Frame0_LightR",
      "SE21.WAV", "SE14.WAV", "SE31.WAV", "SE30.WAV", "SE32.WAV", "SE33.WAV"}},
    {{"xxx\\", "B02Bbody.x", "B02Btire.x", "004.x", "NULL", "Frame2_C_AL004.lwo", "C_BA_S.x",
      "Frame_ban_s", "lightR00.X", "Frame0_LightR",
      "SE22.WAV", "SE14.WAV", "SE31.WAV", "SE30.WAV", "SE32.WAV", "SE33.WAV"}},
    {{"R1300\\", "c_b001.x", "c_b003.x", "004.x", "NULL", "Frame2_C_AL004.lwo", "C_B_S1.x",
      "Frame0_C_B_BOD", "lightR00.X", "Frame0_LightR",
      "SE20B.WAV", "SE14.WAV", "SE31.WAV", "SE30.WAV", "SE32.WAV", "SE33.WAV"}},
};
// clang-format on
static_assert(kCarFileRows == kCarRows, "one file row per car row of the vehicle model");

namespace {

// Textures of a model are found beside it: its folder becomes the working folder and the
// texture search path. False when the folder cannot be entered.
bool enterModelFolder(const char* subfolder) {
    // The working folder is switched first, and the texture search path changes only once that
    // succeeds, so a folder that cannot be entered leaves the search path as it was.
    const std::string folder = buildMediaPath(kModelFolder, subfolder);
    if (!setVirtualWorkingFolder(folder.c_str())) return false;
    setTextureSearchPath(folder.c_str());
    return true;
}

// Folder columns in the table end in a backslash (for example "gta\\"), so plain concatenation
// gives "gta\\c_al001.x", which is then placed under kModelFolder.
std::string modelPath(const char* subfolder, const char* name) {
    return buildMediaPath(kModelFolder, (std::string(subfolder) + name).c_str());
}

// Both overloads pass null through, so one test of the result tells whether a part and its frame
// are present.
rm::Frame* rootOf(ModelObject* model) { return model ? model->rootFrame.get() : nullptr; }
rm::Frame* rootOf(ModelInstance* instance) { return instance ? rootOf(instance->model) : nullptr; }

// Copies the 3 x 3 orientation into the upper-left of the matrix and the position into row 3,
// which is where the translation goes in this matrix's layout; the rest of m stays as
// rm::Matrix4's construction leaves it.
void setPose(rm::Frame& frame, const RacePose& pose) {
    rm::Matrix4 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m[r][c] = pose.m[r][c];
    m.m[3][0] = pose.x;
    m.m[3][1] = pose.y;
    m.m[3][2] = pose.z;
    frame.SetTransform(m);
}

// A sequence of the instance that holds at its end, over the given keys.
void setHoldingSequence(ModelInstance* instance, const float* keys, int count) {
    // Sequence 0 is rewritten on every call, so each frame's keys replace the last frame's; count
    // must fit within keyTimes.
    AnimationSequence& s = instance->sequences[0];
    s.segmented = 0;
    s.endMode = 1;
    s.count = count;
    s.loopStart = 0;
    s.ticksPerStep = 1;
    for (int i = 0; i < count; ++i) s.keyTimes[i] = keys[i];
    // Selecting and then ticking once applies the keys' pose before the model is drawn.
    selectSequence(instance, 0);
    tickSequence(instance);
}

}  // namespace

// Rows outside 0 to kCarFileRows - 1 give null (with 11 rows, row 11 gives null), and each caller
// then loads nothing.
const CarFileRecord* carFileRow(int row) {
    if (row < 0 || row >= kCarFileRows) return nullptr;
    return &kCarFileTable[row];
}

// Each early return keeps whatever was already loaded in the record; a failure after the wheels
// have loaded leaves the body and wheels in place without the aux or flame parts.
void loadCarModels(CarRecord& car, int row) {
    const CarFileRecord* file = carFileRow(row);
    if (!file) return;
    const char* folder = file->columns[kCarFolder];
    if (!enterModelFolder(folder)) return;

    // A leaning body is loaded as an animated instance so that a lean key can drive it; bodyModel
    // then points at that instance's model, so rootOf and renderCar treat both kinds of body
    // alike.
    if (car.leaningBody || row == kRowLeaning) {
        car.animatedBody = createModelInstance(modelPath(folder, file->columns[kBodyModel]).c_str());
        car.bodyModel = car.animatedBody ? car.animatedBody->model : nullptr;
    } else {
        car.bodyModel = createModel(modelPath(folder, file->columns[kBodyModel]).c_str());
    }
    car.wheels = createModelInstance(modelPath(folder, file->columns[kWheelModel]).c_str());

    // The aux model hangs below the wheel model, the flame (on its exhaust base, when the
    // car has one) below the body; a car without that frame goes without the part.
    if (car.auxEnabled && rootOf(car.wheels)) {
        // The aux and flame models come from the shared folder, and that folder stays the working
        // folder once this function ends.
        if (!enterModelFolder(kSharedModelFolder)) return;
        car.auxModel = createModel(modelPath(kSharedModelFolder, file->columns[kAuxModel]).c_str());
        if (car.auxModel) rootOf(car.wheels)->AddChild(car.auxModel->rootFrame);
    }
    if (car.backfireEnabled && rootOf(car.bodyModel)) {
        if (!enterModelFolder(kSharedModelFolder)) return;
        rm::Frame* holder = rootOf(car.bodyModel);
        // The text "NULL" in the table means the car has no exhaust base: row gta has it, so the
        // flame hangs straight from the body, while row gtr names C_glbf.x, so the flame hangs
        // from that base instead.
        if (std::strcmp(file->columns[kBackfireBase], "NULL") != 0) {
            car.backfireBaseModel =
                createModel(modelPath(kSharedModelFolder, file->columns[kBackfireBase]).c_str());
            // Without its base, the flame is not loaded either.
            if (!car.backfireBaseModel) return;
            holder->AddChild(car.backfireBaseModel->rootFrame);
            holder = rootOf(car.backfireBaseModel);
        }
        car.backfireModel = createModel(modelPath(kSharedModelFolder, kBackfireFlameModel).c_str());
        if (!car.backfireModel) return;
        holder->AddChild(car.backfireModel->rootFrame);
        setFrameOpacity(rootOf(car.backfireModel), 0.4f, kBackfireFlameFrame);
    }
}

// Reads six consecutive columns starting at kFirstSound, one for each of the six WAV names every
// row lists; car.sounds must have room for six.
void loadCarSounds(CarRecord& car, int row) {
    const CarFileRecord* file = carFileRow(row);
    if (!file) return;
    for (int i = 0; i < 6; ++i)
        car.sounds[i] = loadWave(buildMediaPath(kSoundEffectFolder, file->columns[kFirstSound + i]));
}

// The record's pointers are cleared after release, so it reads as unloaded and can be filled again
// by loadCarModels and loadCarSounds.
void releaseCarAssets(CarRecord& car) {
    // The parts first, so nothing is left hanging below a released frame.
    destroyModel(car.auxModel);
    destroyModel(car.backfireModel);
    destroyModel(car.backfireBaseModel);
    car.auxModel = car.backfireModel = car.backfireBaseModel = nullptr;
    destroyModelInstance(car.wheels);
    car.wheels = nullptr;
    // Only one of the two is destroyed, because the animated instance owns the body model, and
    // destroying both would free that model twice.
    if (car.animatedBody)
        destroyModelInstance(car.animatedBody);  // owns the body model
    else
        destroyModel(car.bodyModel);
    car.animatedBody = nullptr;
    car.bodyModel = nullptr;
    // Every sound slot is released and cleared, whether or not loadCarSounds filled it.
    for (auto*& sound : car.sounds) {
        releaseSound(sound);
        sound = nullptr;
    }
}

// Each part is posed and drawn only when its root frame exists; the aux part is adjusted before
// the wheels are drawn, because it hangs below them.
void renderCar(CarRecord& car) {
    if (rm::Frame* body = rootOf(car.bodyModel)) {
        setPose(*body, car.bodyPose);
        // A single key, leanKey, holds the body at the current lean.
        if (car.animatedBody) setHoldingSequence(car.animatedBody, &car.leanKey, 1);
        ::renderModel(body);
    }
    if (rm::Frame* wheels = rootOf(car.wheels)) {
        setPose(*wheels, car.wheelPose);
        // The wheel instance is held at its kWheelKeys keys each frame, after its pose is set.
        setHoldingSequence(car.wheels, car.wheelKeys, kWheelKeys);
        if (rm::Frame* aux = rootOf(car.auxModel)) {
            // Turned back against the lean of the wheel model, so the shadow stays level;
            // set whole every frame rather than added up.
            rm::Matrix4 m = rm::Matrix4::rotation({0, 0, 1}, car.auxRoll);
            // Keeps the translation row the aux frame already has, so its offset below the wheel
            // frame survives while its rotation is replaced.
            m.setRow(3, aux->GetTransform().row(3));
            aux->SetTransform(m);
        }
        ::renderModel(wheels);
    }
}


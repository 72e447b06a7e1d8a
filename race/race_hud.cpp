// The race read-outs drawn as 3D models in front of the camera, and the signs.
#include "race/race_hud.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/game_state.h"
#include "core/media_paths.h"
#include "l10n/file_ops.h"
#include "race/race_services.h"
#include "render/scene.h"

namespace {

// Used twice: as the folder entered before each load, and as the prefix of every HUD file's path
// under kModelFolder.
constexpr const char* kHudFolder = "xxx\\";

// A sign's file name with its model, null until loadSigns creates it; signModel finds the model by
// this name.
struct LoadedSign {
    const char* name;
    ModelObject* model;
};
// Kept between sequences: loadSigns skips entries that already hold a model, and releaseSigns
// nulls them so the next loadSigns creates them again.
LoadedSign g_signs[] = {{"x3.x", nullptr}, {"x2.x", nullptr}, {"x1.x", nullptr},
                        {"xg.x", nullptr}, {"xf.x", nullptr}};

// HUD files are loaded from inside the HUD folder, so textures beside them are found.
bool enterHudFolder() {
    const std::string folder = buildMediaPath(kModelFolder, kHudFolder);
    if (!setVirtualWorkingFolder(folder.c_str())) return false;
    setTextureSearchPath(folder.c_str());
    return true;
}

// Loads one HUD file into `slot`; false when the folder cannot be entered (loading stops).
bool loadHudFile(ModelObject*& slot, const char* name) {
    if (!enterHudFolder()) return false;
    std::string relative = std::string(kHudFolder) + name;
    // The model goes into the slot as createModel returns it; show and drawSign skip a null model.
    slot = createModel(buildMediaPath(kModelFolder, relative.c_str()));
    return true;
}

// HUD models and signs are made here with createModel, so they are destroyed here too.
void release(ModelObject*& model) {
    destroyModel(model);
    model = nullptr;
}

// Keeps a value from race state inside a model array: with last 2, rank 5 gives 2 and -1 gives 0.
int clampIndex(int value, int last) { return value < 0 ? 0 : (value > last ? last : value); }

void show(ModelObject* model, float x, float y, float scale) {
    if (!model) return;
    // Every HUD read-out sits at depth 2 before the camera, farther than the signs drawSign places
    // at 1.5.
    placeInFrontOfCamera(model, x, y, 2.0f, scale, scale, scale);
    raceDrawing().renderModel(model);
}

void show(ModelObject* model, float x, float y, float sx, float syz) {
    if (!model) return;
    // sx scales across, syz both up and depth, so the digits drawn with (0.3, 0.2) are stretched
    // wider than tall.
    placeInFrontOfCamera(model, x, y, 2.0f, sx, syz, syz);
    raceDrawing().renderModel(model);
}

}  // namespace

void speedReadout(float speed, int digits[3]) {
    // A speed of 1 gives 172.8 km/h, truncated to 172 and shown as the digits 1, 7, 2.
    float kmh = speed * 2 * 24 * 60 * 60 / 1000;
    // Reversing or a broken speed shows 000 rather than reading outside the digit table.
    int v = kmh >= 1000 ? 999 : (kmh > 0 ? static_cast<int>(kmh) : 0);
    digits[0] = v / 100;
    digits[1] = v / 10 % 10;
    digits[2] = v % 10;
}

// Linear in the timer: 0 puts the gauge at -1.1 and 0.4 puts it at 0.83.
float boostGaugeX(float boostTimer) { return 1.93f * boostTimer / 0.4f - 1.1f; }

void placeInFrontOfCamera(ModelObject* model, float x, float y, float z, float sx, float sy, float sz) {
    if (!model || !model->rootFrame) return;
    const rm::Frame* camera = scene3d().camera.get();
    rm::Frame& frame = *model->rootFrame;
    frame.SetOrientation(camera, 0, 0, 1, 0, 1, 0);
    frame.AddScale(rm::Combine::Before, sx, sy, sz);
    frame.SetPosition(camera, x, y, z);
}

void loadHud(RaceRecord& race, int courseId) {
    // Course 255 needs only the ending sign; none of the race read-outs are loaded for it.
    if (courseId == 255) {
        loadHudFile(race.endingSign, "xe.x");
        return;
    }
    static const char* const kDigits[10] = {"x0.x", "x1.x", "x2.x", "x3.x", "x4.x",
                                            "x5.x", "x6.x", "x7.x", "x8.x", "x9.x"};
    for (int i = 0; i < 10; ++i)
        if (!loadHudFile(race.timeDigits[i], kDigits[i])) return;
    for (int i = 0; i < 10; ++i)
        if (!loadHudFile(race.speedDigits[i], kDigits[i])) return;
    static const char* const kRanks[3] = {"x1st.x", "x2nd.x", "x3rd.x"};
    for (int i = 0; i < 3; ++i)
        if (!loadHudFile(race.rankSigns[i], kRanks[i])) return;
    if (!loadHudFile(race.boostGauge, "xl.x")) return;
    if (!loadHudFile(race.speedLabel, "xs.x")) return;
    if (!loadHudFile(race.timeLabel, "xt.x")) return;
    if (!loadHudFile(race.boostLabel, "xn.x")) return;
    // Only the first four digit files, matching the 0..3 clamp on boostsLeft in drawHud.
    for (int i = 0; i < 4; ++i)
        if (!loadHudFile(race.boostDigits[i], kDigits[i])) return;
}

void releaseHud(RaceRecord& race) {
    for (auto*& model : race.timeDigits) release(model);
    for (auto*& model : race.speedDigits) release(model);
    for (auto*& model : race.rankSigns) release(model);
    for (auto*& model : race.boostDigits) release(model);
    release(race.boostGauge);
    release(race.speedLabel);
    release(race.timeLabel);
    release(race.boostLabel);
    release(race.endingSign);
    releaseSigns();
}

void drawHud(RaceRecord& race) {
    const CarRecord* player = race.cars[kPlayerSlot];
    if (!player) return;
    // The time digits were worked out for this frame with the time-over check.
    const int32_t* t = raceWide.lastTime;
    // lastTime holds the hundreds, tens and units of seconds and the tenths, each clamped here as
    // an index into the ten digit models.
    show(race.timeDigits[clampIndex(t[0], 9)], -0.87f, 0.64f, 0.3f, 0.2f);
    show(race.timeDigits[clampIndex(t[1], 9)], -0.70f, 0.64f, 0.3f, 0.2f);
    show(race.timeDigits[clampIndex(t[2], 9)], -0.53f, 0.64f, 0.3f, 0.2f);
    // The tenths, smaller and set a little higher than the three second digits.
    show(race.timeDigits[clampIndex(t[3], 9)], -0.38f, 0.685f, 0.2f, 0.1f);

    int speed[3];
    speedReadout(player->speed, speed);
    show(race.speedDigits[speed[0]], 0.53f, 0.64f, 0.3f, 0.2f);
    show(race.speedDigits[speed[1]], 0.70f, 0.64f, 0.3f, 0.2f);
    show(race.speedDigits[speed[2]], 0.87f, 0.64f, 0.3f, 0.2f);

    // Rank 0 is first; any rank past 2 shows the third-place sign.
    show(race.rankSigns[clampIndex(player->rank, 2)], 0.2f, 0.68f, 0.2f, 0.1f);

    show(race.timeLabel, -0.76f, 0.48f, 0.08f);
    show(race.speedLabel, 0.76f, 0.48f, 0.08f);
    show(race.boostLabel, -0.76f, -0.58f, 0.08f);
    show(race.boostDigits[clampIndex(player->boostsLeft, 3)], -0.58f, -0.58f, 0.08f);
    show(race.boostGauge, boostGaugeX(player->boostTimer), -0.68f, 0.12f);
}

void drawEndingSign(RaceRecord& race) {
    // The ending sign rises with the race clock: at clock 250 it stands at y 1.0.
    show(race.endingSign, 0, static_cast<float>(raceWide.raceClock) * 0.004f, 0.08f);
}

bool loadSigns() {
    if (!enterHudFolder()) return false;
    for (LoadedSign& sign : g_signs) {
        // Signs already loaded are kept, so repeated calls create each model only once.
        if (sign.model) continue;
        std::string relative = std::string(kHudFolder) + sign.name;
        sign.model = createModel(buildMediaPath(kModelFolder, relative.c_str()));
    }
    return true;
}

void releaseSigns() {
    for (LoadedSign& sign : g_signs) release(sign.model);
}

ModelObject* signModel(const char* name) {
    if (!name) return nullptr;
    for (const LoadedSign& sign : g_signs)
        if (std::strcmp(sign.name, name) == 0) return sign.model;
    return nullptr;
}

void drawSign(const RaceSign& sign) {
    ModelObject* model = signModel(sign.name);
    // Written as !(scale > 0) so a NaN scale is skipped as well as zero and negative ones.
    if (!model || !(sign.scale > 0)) return;
    // Only x and y follow the scale: the first countdown frame's 30.4 gives about 2.17.
    placeInFrontOfCamera(model, 0, 0, 1.5f, sign.scale / 14, sign.scale / 14, 1.0f);
    raceDrawing().renderModel(model);
}

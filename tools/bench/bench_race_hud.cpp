// Per-frame costs of the race read-outs and sounds: drawing the thirteen HUD models in front
// of the camera on the software rasterizer, and updating the sounds of five cars and a
// course event with four emitters. Prints the median of many frames of each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "core/game_state.h"
#include "l10n/virtual_drive.h"
#include "platform/rm/software_rasterizer.h"
#include "platform/sound/sound_capture.h"
#include "race/race_hud.h"
#include "race/race_services.h"
#include "race/race_sounds.h"
#include "render/scene.h"
#include "tools/race_runner/race_testkit.h"

namespace {

using Clock = std::chrono::steady_clock;

// Sorts in place and returns the element at size / 2: of 2000 frames, the one at index 1000.
double median(std::vector<double>& samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// A block digit: a box of twelve triangles.
std::string boxModel(const char* frame) {
    // A text mesh file: eight corners of a cube from -1 to 1 and six four-sided faces, wrapped in
    // a frame of the given name.
    return std::string("xof 0302txt 0032\nFrame ") + frame +
           " {\n Mesh {8; -1;-1;-1;, 1;-1;-1;, 1;1;-1;, -1;1;-1;, -1;-1;1;, 1;-1;1;, 1;1;1;, -1;1;1;;\n"
           " 6; 4;0,3,2,1;, 4;4,5,6,7;, 4;0,1,5,4;, 4;2,3,7,6;, 4;1,2,6,5;, 4;0,4,7,3;;}\n}\n";
}

// Creates the parent folders first; the temporary stream writes the bytes and closes at the end of
// the statement.
void write(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// One second of a mono 11025 Hz tone.
std::string wave() {
    // A square wave of 16-bit samples flipping between 8000 and -8000 every 10 samples, a period
    // of 20 samples (about 551 Hz at 11025 Hz), stored low byte first.
    std::string data;
    for (int i = 0; i < 11025; ++i) {
        int16_t s = static_cast<int16_t>((i / 10) % 2 ? 8000 : -8000);
        data += static_cast<char>(s & 0xFF);
        data += static_cast<char>((s >> 8) & 0xFF);
    }
    // Appends a 32-bit value low byte first, as the wave header needs.
    auto put32 = [](std::string& s, uint32_t v) {
        for (int k = 0; k < 4; ++k) s += static_cast<char>(v >> (8 * k));
    };
    std::string out = "RIFF";
    // The RIFF size counts everything after this field: 36 header bytes plus 22050 data bytes,
    // giving 22086.
    put32(out, static_cast<uint32_t>(36 + data.size()));
    out += "WAVEfmt ";
    put32(out, 16);
    // PCM format tag 1 and one channel.
    out += std::string("\x01\x00\x01\x00", 4);
    put32(out, 11025);
    // Bytes per second: 11025 samples times 2 bytes.
    put32(out, 22050);
    // Two bytes per sample frame and 16 bits per sample.
    out += std::string("\x02\x00\x10\x00", 4);
    out += "data";
    put32(out, static_cast<uint32_t>(data.size()));
    return out + data;
}

}  // namespace

int main() {
    std::string folder = racekit::makeTempFolder();
    if (folder.empty()) return 1;
    layerPaths.moduleFolder = folder;
    layerPaths.userFolder = folder;
    layerPaths.resourceFolder = folder;
    game.mediaDriveIndex = 25;
    // Seventeen model files, each the same box, written under the same subfolder.
    for (const char* name : {"x0.x", "x1.x", "x2.x", "x3.x", "x4.x", "x5.x", "x6.x", "x7.x", "x8.x", "x9.x",
                             "x1st.x", "x2nd.x", "x3rd.x", "xl.x", "xs.x", "xt.x", "xn.x"})
        write(folder + "XXX/xxx/" + name, boxModel("digit"));
    // substr(17) drops each box's 17-character header line, so the four frames share the single
    // header written here.
    std::string heli = "xof 0302txt 0032\n";
    for (const char* name : {"Frame0_heri2", "Frame12_heri2", "Frame24_heri2", "Frame36_heri2"})
        heli += boxModel(name).substr(17);
    write(folder + "XXX/A02/A02_h01.x", heli);
    write(folder + "SE/SE20.WAV", wave());
    write(folder + "SE/SE28.WAV", wave());

    // A 640 x 480 target of 32-bit pixels, its pitch 640 * 4 bytes.
    std::vector<uint32_t> pixels(640 * 480);
    rm::RenderTarget target{pixels.data(), 640, 480, 640 * 4, platform::PixelFormat::Xrgb8888};
    attachDevice3D(engine3d().CreateDevice(rm::makeSoftwareRasterizer(), target));
    createScene();
    buildHeadingTable();

    // Both records start zeroed; the five slots point at the five cars, and the player slot at
    // cars[0], whose speed and boosts are set below.
    static RaceRecord race{};
    static CarRecord cars[5]{};
    race.carCount = 5;
    for (int i = 0; i < 5; ++i) race.cars[i] = &cars[i];
    race.cars[kPlayerSlot] = &cars[0];
    loadHud(race, 20);
    cars[0].speed = 0.9f;
    cars[0].boostsLeft = 2;
    cars[0].boostTimer = 0.2f;

    std::vector<double> hud;
    const int frames = 2000;
    for (int f = 0; f < frames; ++f) {
        // The clock advances by 7 and the camera moves each frame, so successive frames differ;
        // clearView runs before t0 and is not counted.
        raceWide.raceClock = f * 7;
        scene3d().camera->SetPosition(scene3d().scene.get(), 0.1f * f, 5, 0.3f * f);
        clearView();
        auto t0 = Clock::now();
        raceDrawing().drawHud(race);
        hud.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    std::printf("drawHud, 13 models on the software rasterizer: median %.1f us per frame\n", median(hud));

    platform::SoundPull pull;
    if (!initSoundDevice()) {
        std::fprintf(stderr, "no sound device\n");
        return 1;
    }
    CourseRecord course{};
    // The course folder matches the A02 folder where the helicopter model was written.
    std::strcpy(course.folder, "A02\\");
    race.course = &course;
    // A failed load is only reported; the sound timing still runs.
    if (!attachCourseEvent(race, CourseEvent::Helicopter))
        std::fprintf(stderr, "the event did not load\n");
    for (CarRecord& car : cars) {
        // Every sound slot of every car gets its own load of the same wave.
        for (SoundBuffer*& s : car.sounds) s = loadWave("@:\\SE\\SE20.WAV");
        car.maxPowerStep = 400;
    }
    std::vector<double> sounds;
    std::vector<int16_t> mixed(2 * 512);
    for (int f = 0; f < frames; ++f) {
        for (int i = 0; i < 5; ++i) {
            // Each car's power step cycles through 0 to 399, under maxPowerStep, offset by 50 per
            // car: at f = 100, car 2 is at (300 + 100) % 400 = 0.
            cars[i].powerStep = (f * 3 + i * 50) % 400;
            cars[i].historyX[0] = static_cast<float>(i * 7 + f % 30);
            // Skid sound switches every 20 frames, neighbouring cars opposite.
            cars[i].skidSound = (f / 20 + i) % 2;
            // Car i hits a wall when f % 50 equals i, so each of the five hits once every 50
            // frames.
            cars[i].wallHit = f % 50 == i;
        }
        auto t0 = Clock::now();
        updateRaceSounds(race);
        sounds.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        // Pulls 512 frames of mix outside the timing, into a buffer sized for two channels, so the
        // sounds keep being consumed.
        platform::pullSound(mixed.data(), 512);
    }
    std::printf("updateRaceSounds, 5 cars and a 4-emitter event: median %.1f us per frame\n", median(sounds));

    // Releases run in the reverse order of loading: sounds, event, HUD, device, scene, then the
    // folder.
    for (CarRecord& car : cars)
        for (SoundBuffer*& s : car.sounds) releaseSound(s);
    releaseCourseEvent(race);
    releaseHud(race);
    releaseSoundDevice();
    releaseScene3D();
    racekit::removeFolder(folder);
    return 0;
}

// The music player's four threads at once: the main thread starting, closing and fading
// streams, the clock's timer thread running refillTick every millisecond, the fade thread,
// and a mixer thread pulling output as fast as it can so play cursors race through the
// buffers and every refill path runs. Any data race ends the run with ThreadSanitizer's
// report and a non-zero exit.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "audio/music.h"
#include "audio/sound.h"
#include "audio/wav_fixture.h"
#include "l10n/file_ops.h"
#include "l10n/virtual_drive.h"
#include "platform/clock/clock.h"
#include "platform/sound/sound_capture.h"

// Paths here are native already; the virtual drive is not part of this test.
std::FILE* openRiffFile(const char* path) { return path ? std::fopen(path, "rb") : nullptr; }
LayerPaths layerPaths;

namespace {

std::string writeTrack(const std::string& folder, const char* name, size_t frames, uint16_t bits, uint16_t channels) {
    wavfix::Wave wave;
    wave.bits = bits;
    wave.channels = channels;
    if (bits == 16) {
        wave.data = wavfix::sine16(frames, channels, 440, 44100, 8000);
    } else {
        wave.data.assign(frames * channels, '\x90');
    }
    const std::string path = folder + name;
    wavfix::writeFile(path, wave.bytes());
    return path;
}

}  // namespace

int main() {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("velmor-stress-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    const std::string base = folder.string() + "/";
    const std::vector<std::string> tracks = {
        writeTrack(base, "long.wav", 44100 * 5, 16, 2),
        writeTrack(base, "short.wav", 4000, 16, 2),
        writeTrack(base, "eight.wav", 30000, 8, 1),
        base + "missing.wav",
    };

    platform::SoundPull pull;
    if (!initSoundDevice()) {
        std::fprintf(stderr, "no sound device\n");
        return 1;
    }
    // Fades of 1 ms steps, so many run and are cancelled in the time.
    struct FastFade final : MusicFadeObserver {
        uint32_t stepMs() override { return 1; }
        void volumeSet(int32_t) override {}
    } fastFade;
    platform::Install<MusicFadeObserver> installFade(fastFade);

    std::atomic<bool> stop{false};
    std::thread mixer([&] {
        std::vector<int16_t> block(2 * 4096);
        while (!stop.load()) platform::pullSound(block.data(), 4096);
    });
    platform::TimerId timer = platform::clock().startPeriodic(1, refillTick);

    std::mt19937 random(12345);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    int operations = 0;
    while (std::chrono::steady_clock::now() < until) {
        const std::string& track = tracks[random() % tracks.size()];
        switch (random() % 8) {
            case 0:
            case 1:
                cancelMusicFade();
                closeStream(0);
                startStream(0, track.c_str(), 1);
                break;
            case 2: startMusicFade(); break;
            case 3: cancelMusicFade(); break;
            case 4:
                cancelMusicFade();
                closeStream(0);
                break;
            case 5: setStreamVolume(0, -static_cast<int32_t>(random() % 6000)); break;
            case 6: startStream(3 + random() % 4, track.c_str(), random() % 2); break;
            case 7: closeStream(3 + random() % 4); break;
        }
        ++operations;
        refillTick();  // the main thread may also find itself racing a refill
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 400));
    }

    cancelMusicFade();
    platform::clock().stopPeriodic(timer);
    for (int slot = 0; slot < kMusicSlotCount; ++slot) closeStream(slot);
    stop.store(true);
    mixer.join();
    releaseSoundDevice();
    std::filesystem::remove_all(folder);
    std::printf("%d operations without a race report\n", operations);
    return 0;
}

// A small stage for playing scripts through the test host: a program folder with the media
// folders, the 16-bit display, the work surfaces and a sound device heard through a capture.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "audio/music.h"
#include "audio/sound.h"
#include "audio/wav_fixture.h"
#include "core/game_state.h"
#include "platform/sound/sound_capture.h"
#include "platform/testhost/test_host.h"
#include "render/cross_fade.h"
#include "render/display2d.h"
#include "story/text_window.h"
#include "support/temp_folder.h"

namespace stage {

inline void put32(std::string& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>(v >> (8 * k));
}

// A 24-bit BMP of one colour (0xRRGGBB), with an optional square of a second colour at the
// top left.
inline std::string bmp(int w, int h, uint32_t colour, int square = 0, uint32_t squareColour = 0) {
    const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
    std::string b(54 + stride * h, '\0');
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<uint32_t>(b.size()));
    put32(b, 10, 54);
    put32(b, 14, 40);
    put32(b, 18, static_cast<uint32_t>(w));
    put32(b, 22, static_cast<uint32_t>(h));
    b[26] = 1;
    b[28] = 24;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t c = (x < square && y < square) ? squareColour : colour;
            size_t at = 54 + stride * static_cast<size_t>(h - 1 - y) + 3 * static_cast<size_t>(x);
            b[at] = static_cast<char>(c & 0xFF);
            b[at + 1] = static_cast<char>((c >> 8) & 0xFF);
            b[at + 2] = static_cast<char>((c >> 16) & 0xFF);
        }
    }
    return b;
}

// A mono 16-bit voice of `ms` milliseconds at 22050 Hz.
inline std::string voice(int ms) {
    wavfix::Wave wave;
    wave.channels = 1;
    wave.rate = 22050;
    wave.data = wavfix::sine16(static_cast<size_t>(22050) * ms / 1000, 1, 440, 22050, 12000);
    return wave.bytes();
}

// "#T", the lines, each ended by CR LF, then "#E" (so the last display line is empty).
inline std::string script(const std::vector<std::string>& lines) {
    std::string s = "#T\r\n";
    for (const auto& l : lines) s += l + "\r\n";
    return s + "#E";
}

struct Stage {
    platform::TestHost host;
    platform::SoundCapture capture{host.clock()};
    TempFolder folder;
    bool ready = false;

    Stage() {
        useProgramFolder(folder.path());
        for (const char* d : {"SYS", "GRP", "PCM", "SE", "VELMOR-ZH"})
            std::filesystem::create_directories(folder.path() + d);
        ready = startDisplay2D() == 1 && createWorkSurfaces() == 1 && initSoundDevice();
        prepareBlends(1);
        host.window().keepFrames = 1;
    }
    ~Stage() {
        cancelMusicFade();
        closeStream(0);
        releaseSound(game.voiceBuffer);
        game.voiceBuffer = nullptr;
        releaseWorkSurfaces();
        releaseSoundDevice();
        releaseDisplay();
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    void put(const std::string& relative, const std::string& bytes) {
        writeFileBytes(folder.file(relative), bytes);
    }
    const platform::CapturedFrame& frame() { return host.window().frames().back(); }
};

// A colour as the 16-bit screen shows it.
inline uint32_t on565(uint32_t rgb) {
    uint32_t r = (rgb >> 19) & 31, g = (rgb >> 10) & 63, b = (rgb >> 3) & 31;
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

inline bool isWhite(uint32_t rgb) {
    return ((rgb >> 16) & 0xFF) > 200 && ((rgb >> 8) & 0xFF) > 200 && (rgb & 0xFF) > 200;
}

// How many character cells of text the band row `slot` (0 at the top, 17 the newest line)
// shows, judged by its rightmost white pixel; 0 for an empty row.
inline int cellsInSlot(const platform::CapturedFrame& frame, int slot) {
    const int top = kBandTop + kLinePitch * slot;
    int right = -1;
    for (int y = top; y < top + kLinePitch; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (isWhite(frame.at(x, y))) right = std::max(right, x);
    return right < 0 ? 0 : (right - kTextX) / (kTextHeight / 2) + 1;
}

}  // namespace stage

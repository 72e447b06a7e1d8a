#include "audio/movie.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "l10n/file_ops.h"
#include "platform/clock/clock.h"
#include "platform/input/input.h"
#include "platform/movie/movie_reader.h"
#include "platform/screen.h"
#include "platform/sound/sound_device.h"
#include "platform/surface/surface.h"
#include "platform/window/process.h"
#include "platform/window/window.h"
#include "render/display2d.h"
#include "render/surfaces.h"

namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;
constexpr int kMovieX = 80, kMovieY = 60, kMovieWidth = 480, kMovieHeight = 360;

constexpr int kSoundRate = platform::MovieReader::kSoundRate;
constexpr uint32_t kRingFrames = kSoundRate * 2;         // two seconds of sound ahead at most
constexpr uint32_t kRingMargin = 2048;                   // never write right under the cursor
constexpr int64_t kLongestGapMs = 5000;
constexpr uint32_t kPollMs = 10;  // the window and Enter are looked at this often while waiting
constexpr size_t kPendingLimit = size_t(kSoundRate) * 2 * 10;  // ten seconds kept when stuck

struct MoviePlayer {
    bool open = false;
    bool playing = false;
    int openingState = 0;
    platform::MovieReader reader;
};

MoviePlayer& player() {
    static MoviePlayer p;
    return p;
}

// The movie's sound: a looping two-second buffer kept filled ahead of its play cursor.
class MovieSound {
public:
    MovieSound() {
        device_ = platform::SoundDevice::open();
        if (!device_) return;
        platform::PcmFormat format;  // 44100 Hz 16-bit stereo
        ring_ = device_->createBuffer(format, kRingFrames * 4, 0);
    }
    ~MovieSound() {
        if (ring_) ring_->release();
    }
    MovieSound(const MovieSound&) = delete;
    MovieSound& operator=(const MovieSound&) = delete;

    void feed(platform::MovieReader& reader) {
        reader.takeSound(pending_);
        if (pending_.size() - consumed_ > kPendingLimit) {
            consumed_ = pending_.size() - kPendingLimit;  // the device is not taking any
        }
        if (consumed_ > pending_.size() / 2) {
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(consumed_));
            consumed_ = 0;
        }
        topUp();
        if (ring_ && !started_) {
            ring_->play(platform::kPlayLooping);
            started_ = true;
        }
    }

    void stop() {
        if (ring_) ring_->stop();
    }

private:
    void topUp() {
        if (!ring_) return;
        uint32_t cursorBytes = 0;
        if (ring_->getCurrentPosition(&cursorBytes, nullptr) != platform::kSoundOk) return;
        const uint32_t cursor = cursorBytes / 4;
        played_ += (cursor + kRingFrames - lastCursor_) % kRingFrames;
        lastCursor_ = cursor;
        if (written_ < played_) written_ = played_;  // ran dry: carry on from the cursor
        const uint64_t target = played_ + kRingFrames - kRingMargin;
        if (target <= written_) return;
        const uint32_t frames = static_cast<uint32_t>(target - written_);
        void *r1 = nullptr, *r2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        const uint32_t offset = static_cast<uint32_t>(written_ % kRingFrames) * 4;
        if (ring_->lock(offset, frames * 4, &r1, &n1, &r2, &n2, 0) != platform::kSoundOk) return;
        // Sound that has arrived, then silence up to the target (overwritten as more comes).
        const size_t available = (pending_.size() - consumed_) / 2;
        const size_t take = std::min<size_t>(available, frames);
        std::vector<int16_t> block(static_cast<size_t>(frames) * 2, 0);
        std::copy_n(pending_.begin() + static_cast<ptrdiff_t>(consumed_), take * 2, block.begin());
        consumed_ += take * 2;
        std::memcpy(r1, block.data(), n1);
        if (r2) std::memcpy(r2, reinterpret_cast<uint8_t*>(block.data()) + n1, n2);
        ring_->unlock(r1, n1, r2, n2);
        written_ += take;
    }

    std::unique_ptr<platform::SoundDevice> device_;
    platform::AudioBuffer* ring_ = nullptr;
    std::vector<int16_t> pending_;
    size_t consumed_ = 0;
    uint64_t played_ = 0, written_ = 0;
    uint32_t lastCursor_ = 0;
    bool started_ = false;
};

// Draws the picture into the screen's primary surface (the opening's background stays
// around it), or, without a display mode, shows it on a black screen of its own.
void present(std::vector<uint32_t>& screen, const platform::MovieFrame& frame) {
    const int width = std::min(kMovieWidth, frame.width);
    const int height = std::min(kMovieHeight, frame.height);
    if (Surface* primary = primarySurface()) {
        uint8_t* base = lockSurface(primary);
        if (!base) return;
        const int bytes = platform::bytesPerPixel(primary->format);
        const int pitch = surfacePitch(primary);
        for (int y = 0; y < height && kMovieY + y < primary->height; ++y) {
            const uint32_t* from = frame.pixels.data() + static_cast<size_t>(y) * frame.width;
            uint8_t* row = base + static_cast<ptrdiff_t>(kMovieY + y) * pitch;
            for (int x = 0; x < width && kMovieX + x < primary->width; ++x) {
                const uint32_t c = from[x];
                const uint32_t pixel = platform::packRgb(primary->format, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
                uint8_t* at = row + static_cast<ptrdiff_t>(kMovieX + x) * bytes;
                for (int b = 0; b < bytes; ++b) at[b] = static_cast<uint8_t>(pixel >> (8 * b));
            }
        }
        unlockSurface(primary);  // the primary shows every change at once
        return;
    }
    for (int y = 0; y < height; ++y) {
        std::copy_n(frame.pixels.begin() + static_cast<ptrdiff_t>(y) * frame.width, width,
                    screen.begin() + static_cast<ptrdiff_t>(kMovieY + y) * kScreenWidth + kMovieX);
    }
    platform::FrameView view;
    view.pixels = screen.data();
    view.width = kScreenWidth;
    view.height = kScreenHeight;
    view.pitch = kScreenWidth * 4;
    view.format = platform::PixelFormat::Xrgb8888;
    platform::windowSystem().present(view);
}

enum class Poll { Continue, Skip };

// Services the window's events; Enter (pressed during the movie) skips, the quit message
// stops and closes the movie and ends the program.
Poll pollEvents(bool& enterWasHeld, MovieSound& sound) {
    auto& window = platform::windowSystem();
    for (;;) {
        int exitCode = 0;
        platform::PumpResult result = window.pumpOne(exitCode);
        if (result == platform::PumpResult::Quit) {
            sound.stop();
            stopMovie();
            closeMovie();
            platform::endProcess(exitCode);
        }
        if (result == platform::PumpResult::Empty) break;
    }
    const bool enter = platform::input().skipHeld();
    const bool pressed = enter && !enterWasHeld;
    enterWasHeld = enter;
    return pressed ? Poll::Skip : Poll::Continue;
}

// Waits until `tick`, looking at the window every few milliseconds meanwhile, so that Enter
// skips at once however long the picture on screen stays.
Poll waitPolling(uint32_t tick, bool& enterWasHeld, MovieSound& sound) {
    auto& clock = platform::clock();
    for (;;) {
        const uint32_t now = clock.tickCount();
        const int32_t left = static_cast<int32_t>(tick - now);
        if (left <= 0) return Poll::Continue;
        clock.waitUntil(now + std::min<uint32_t>(static_cast<uint32_t>(left), kPollMs));
        if (pollEvents(enterWasHeld, sound) == Poll::Skip) return Poll::Skip;
    }
}

}  // namespace

int openMovie(const char* path) {
    MoviePlayer& p = player();
    if (p.open) closeMovie();
    const std::string native = findGameFile(path);
    if (native.empty() || !p.reader.open(native, kMovieWidth, kMovieHeight)) return 0;
    p.open = true;
    return 1;
}

int playMovieAndWait() {
    MoviePlayer& p = player();
    if (!p.open) return 0;
    p.playing = true;
    {
        MovieSound sound;
        std::vector<uint32_t> screen(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
        auto& clock = platform::clock();
        const uint32_t start = clock.tickCount();
        // A key still held from before the movie does not skip it.
        bool enterHeld = platform::input().skipHeld();
        int64_t end = 0;
        bool skipped = false;
        platform::MovieFrame frame;
        int64_t shift = 0;  // skipped over gaps in the time stamps
        while (p.reader.nextFrame(frame)) {
            sound.feed(p.reader);
            // A damaged time stamp far ahead would freeze the screen with no way to skip:
            // treat a jump of more than a few seconds as the next frame.
            if (frame.timeMs - shift > end + kLongestGapMs) shift = frame.timeMs - end;
            frame.timeMs -= shift;
            if (waitPolling(start + static_cast<uint32_t>(frame.timeMs), enterHeld, sound) == Poll::Skip) {
                skipped = true;
                break;
            }
            present(screen, frame);
            end = frame.timeMs + frame.durationMs;
            if (pollEvents(enterHeld, sound) == Poll::Skip) {
                skipped = true;
                break;
            }
        }
        if (!skipped) {
            sound.feed(p.reader);
            waitPolling(start + static_cast<uint32_t>(end), enterHeld, sound);  // the last picture's time
        }
        sound.stop();
    }
    p.playing = false;
    return 0;
}

void stopMovie() {
    MoviePlayer& p = player();
    p.playing = false;
}

void closeMovie() {
    MoviePlayer& p = player();
    if (!p.open) return;
    p.reader.close();
    p.open = false;
    p.playing = false;
}

void playMovie(const char* path) {
    MoviePlayer& p = player();
    if (p.openingState == 0) {
        if (openMovie(path)) playMovieAndWait();
        p.openingState = 1;
    } else if (p.openingState != 1) {
        return;
    }
    stopMovie();
    closeMovie();
    p.openingState = 2;
}

int movieOpeningState() { return player().openingState; }
bool movieOpen() { return player().open; }

void resetMoviePlayer() {
    closeMovie();
    player().openingState = 0;
}

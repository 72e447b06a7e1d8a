// Reads a movie file frame by frame: each video frame comes out scaled to a fixed size as
// 0x00RRGGBB pixels with its presentation time; the sound that the file interleaves with
// the pictures is collected on the way as 44100 Hz 16-bit stereo samples.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct MovieFrame {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row after row
    int64_t timeMs = 0;            // from the start of the movie
    int64_t durationMs = 0;        // how long it stays on screen
};

class MovieReader {
public:
    MovieReader();
    ~MovieReader();
    MovieReader(const MovieReader&) = delete;
    MovieReader& operator=(const MovieReader&) = delete;

    // Opens a file (native path) and prepares frames of width x height. False when the file
    // cannot be read, has no video stream it can decode, or its pictures are larger than
    // kMaxSourcePixels (or kMaxSourceSide on a side): decoding such a picture takes seconds
    // before it could be scaled down.
    bool open(const std::string& path, int width, int height);
    static constexpr int kMaxSourceSide = 4096;
    static constexpr int64_t kMaxSourcePixels = 1920 * 1088;
    void close();
    bool isOpen() const;

    // The next video frame; false at the end of the movie or on a decoding failure.
    bool nextFrame(MovieFrame& frame);
    // Moves the sound decoded so far (interleaved stereo) to the end of `out`.
    void takeSound(std::vector<int16_t>& out);
    bool hasSound() const;
    static constexpr int kSoundRate = 44100;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform

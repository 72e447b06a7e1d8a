// Hearing what a player would hear, without a sound card: while a SoundPull is installed as
// the sound output, every sound device opens without SDL output and pullSound mixes them on
// demand. A SoundCapture goes further and pulls exactly as much as a virtual clock advances,
// so a test that moves game time by a second gets that second of mixed output.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/clock/virtual_clock.h"
#include "platform/service.h"
#include "platform/sound/sound_device.h"

namespace platform {

// The sound output for as long as it lives.
class SoundPull final : public SoundOutput {
public:
    explicit SoundPull(int rate = 44100, int blockFrames = 512) : rate_(rate), blockFrames_(blockFrames) {}

    int rate() override { return rate_; }
    int blockFrames() override { return blockFrames_; }
    // Lists the mix for pullSound until the stream goes (it may outlive the pull).
    std::unique_ptr<SoundStream> start(const std::shared_ptr<MixerCore>& core) override;

private:
    int rate_;
    int blockFrames_;
    Install<SoundOutput> install_{*this};
};

// Mixes the next `frames` stereo frames of all open pulled devices into `out` (summed).
// Silence when none is open.
void pullSound(int16_t* out, int frames);
int pulledDeviceCount();

class SoundCapture {
public:
    // Hooks the clock: every advance pulls that much output and keeps it.
    explicit SoundCapture(VirtualClock& clock, int rate = 44100);
    ~SoundCapture();
    SoundCapture(const SoundCapture&) = delete;
    SoundCapture& operator=(const SoundCapture&) = delete;

    // Interleaved stereo samples captured so far.
    const std::vector<int16_t>& samples() const { return samples_; }
    size_t frames() const { return samples_.size() / 2; }
    void clear() { samples_.clear(); }
    int rate() const { return rate_; }
    // Keeps only the output pulled from now on when false (long runs).
    bool keep = true;

    // Advances the clock by `ms` in steps of `stepMs`, so timers see the play cursor move.
    void run(uint32_t ms, uint32_t stepMs = 10);

private:
    void onAdvance(uint64_t totalMs);
    VirtualClock& clock_;
    SoundPull pull_;
    int rate_;
    uint64_t pulledFrames_ = 0;
    uint64_t startTotal_ = 0;
    std::vector<int16_t> samples_;
    std::vector<int16_t> scratch_;
};

}  // namespace platform

/*
 * Lets mixers be pulled on demand instead of played by a sound card. Each PulledStream lists its
 * core's shared pointer in a global registry for as long as the stream lives, keeping that core
 * alive. pullSound copies the registry under its mutex and mixes outside it, summing several cores
 * with saturation. SoundCapture hooks a virtual clock and, after each advance, pulls the frames
 * that elapsed virtual time has made due, keeping them unless told not to.
 */
#include "platform/sound/sound_capture.h"

#include <algorithm>
#include <mutex>

#include "platform/sound/mixer.h"

namespace platform {

namespace {
std::mutex g_mutex;
std::vector<std::shared_ptr<MixerCore>> g_cores;  // the mixes of the pulled devices

class PulledStream final : public SoundStream {
public:
    // Only the address is kept, to find the entry again; the shared pointer in g_cores keeps the
    // core alive.
    explicit PulledStream(const std::shared_ptr<MixerCore>& core) : core_(core.get()) {
        std::lock_guard guard(g_mutex);
        g_cores.push_back(core);
    }
    ~PulledStream() override {
        std::lock_guard guard(g_mutex);
        g_cores.erase(std::remove_if(g_cores.begin(), g_cores.end(),
                                     [&](const auto& c) { return c.get() == core_; }),
                      g_cores.end());
    }
    bool pulled() const override { return true; }

private:
    const MixerCore* core_;
};
}  // namespace

std::unique_ptr<SoundStream> SoundPull::start(const std::shared_ptr<MixerCore>& core) {
    return std::make_unique<PulledStream>(core);
}

int pulledDeviceCount() {
    std::lock_guard guard(g_mutex);
    return static_cast<int>(g_cores.size());
}

void pullSound(int16_t* out, int frames) {
    // Zeroing first gives silence when no core is listed.
    std::fill(out, out + 2 * static_cast<size_t>(frames), int16_t{0});
    std::vector<std::shared_ptr<MixerCore>> cores;
    {
        std::lock_guard guard(g_mutex);
        // A copy, so mixing runs without g_mutex, and its shared pointers keep each core alive
        // even if its stream ends meanwhile.
        cores = g_cores;
    }
    // One core mixes straight into out, with no scratch buffer.
    if (cores.size() == 1) {
        cores[0]->mix(out, frames);
        return;
    }
    std::vector<int16_t> one(2 * static_cast<size_t>(frames));
    for (auto& core : cores) {
        core->mix(one.data(), frames);
        for (size_t i = 0; i < one.size(); ++i) {
            // Summed as int and clamped: 30000 plus 10000 gives 32767 rather than wrapping.
            out[i] = static_cast<int16_t>(std::clamp(out[i] + one[i], -32768, 32767));
        }
    }
}

SoundCapture::SoundCapture(VirtualClock& clock, int rate)
    : clock_(clock), pull_(rate), rate_(rate), startTotal_(clock.totalAdvanced()) {
    clock_.setAdvanceHook([this](uint32_t) { onAdvance(clock_.totalAdvanced()); });
}

// Unhooked so the clock never calls into a destroyed capture.
SoundCapture::~SoundCapture() { clock_.setAdvanceHook(nullptr); }

void SoundCapture::onAdvance(uint64_t totalMs) {
    // Frames due by this moment of virtual time, so rounding never drifts.
    const uint64_t due = (totalMs - startTotal_) * static_cast<uint64_t>(rate_) / 1000;
    // An advance too small to make a whole frame due pulls nothing.
    if (due <= pulledFrames_) return;
    const int frames = static_cast<int>(due - pulledFrames_);
    scratch_.resize(2 * static_cast<size_t>(frames));
    pullSound(scratch_.data(), frames);
    pulledFrames_ = due;
    // With keep false the output is still pulled, so the mixers' cursors keep pace, but it is
    // dropped.
    if (keep) samples_.insert(samples_.end(), scratch_.begin(), scratch_.end());
}

void SoundCapture::run(uint32_t ms, uint32_t stepMs) {
    // A step of 0 would never reduce ms.
    if (stepMs == 0) stepMs = 1;
    while (ms > 0) {
        const uint32_t step = std::min(ms, stepMs);
        clock_.advance(step);
        ms -= step;
    }
}

}  // namespace platform

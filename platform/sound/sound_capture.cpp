#include "platform/sound/sound_capture.h"

#include <algorithm>
#include <mutex>

#include "platform/sound/mixer.h"

namespace platform {

namespace {
std::mutex g_mutex;
int g_pullDepth = 0;
int g_rate = 44100, g_block = 512;
std::vector<std::shared_ptr<MixerCore>> g_cores;
}  // namespace

bool soundPullActive(int& rate, int& blockFrames) {
    std::lock_guard guard(g_mutex);
    if (g_pullDepth == 0) return false;
    rate = g_rate;
    blockFrames = g_block;
    return true;
}

void registerPulledCore(const std::shared_ptr<MixerCore>& core) {
    std::lock_guard guard(g_mutex);
    g_cores.push_back(core);
}

void unregisterPulledCore(const MixerCore* core) {
    std::lock_guard guard(g_mutex);
    g_cores.erase(std::remove_if(g_cores.begin(), g_cores.end(),
                                 [&](const auto& c) { return c.get() == core; }),
                  g_cores.end());
}

SoundPull::SoundPull(int rate, int blockFrames) {
    std::lock_guard guard(g_mutex);
    ++g_pullDepth;
    g_rate = rate;
    g_block = blockFrames;
}

SoundPull::~SoundPull() {
    std::lock_guard guard(g_mutex);
    --g_pullDepth;
}

int pulledDeviceCount() {
    std::lock_guard guard(g_mutex);
    return static_cast<int>(g_cores.size());
}

void pullSound(int16_t* out, int frames) {
    std::fill(out, out + 2 * static_cast<size_t>(frames), int16_t{0});
    std::vector<std::shared_ptr<MixerCore>> cores;
    {
        std::lock_guard guard(g_mutex);
        cores = g_cores;
    }
    if (cores.size() == 1) {
        cores[0]->mix(out, frames);
        return;
    }
    std::vector<int16_t> one(2 * static_cast<size_t>(frames));
    for (auto& core : cores) {
        core->mix(one.data(), frames);
        for (size_t i = 0; i < one.size(); ++i) {
            out[i] = static_cast<int16_t>(std::clamp(out[i] + one[i], -32768, 32767));
        }
    }
}

SoundCapture::SoundCapture(VirtualClock& clock, int rate)
    : clock_(clock), pull_(rate), rate_(rate), startTotal_(clock.totalAdvanced()) {
    clock_.setAdvanceHook([this](uint32_t) { onAdvance(clock_.totalAdvanced()); });
}

SoundCapture::~SoundCapture() { clock_.setAdvanceHook(nullptr); }

void SoundCapture::onAdvance(uint64_t totalMs) {
    // Frames due by this moment of virtual time, so rounding never drifts.
    const uint64_t due = (totalMs - startTotal_) * static_cast<uint64_t>(rate_) / 1000;
    if (due <= pulledFrames_) return;
    const int frames = static_cast<int>(due - pulledFrames_);
    scratch_.resize(2 * static_cast<size_t>(frames));
    pullSound(scratch_.data(), frames);
    pulledFrames_ = due;
    if (keep) samples_.insert(samples_.end(), scratch_.begin(), scratch_.end());
}

void SoundCapture::run(uint32_t ms, uint32_t stepMs) {
    if (stepMs == 0) stepMs = 1;
    while (ms > 0) {
        const uint32_t step = std::min(ms, stepMs);
        clock_.advance(step);
        ms -= step;
    }
}

}  // namespace platform

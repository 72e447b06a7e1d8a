/*
 * Implements sound devices and their buffers on top of MixerCore. SoundDevice::open asks the
 * installed SoundOutput, or the SDL fallback, for a rate and block size, builds a shared MixerCore
 * and starts a stream that mixes from it. createBuffer checks the PCM format, fills a new
 * BufferState with silence and adds it to the core's list. AudioBuffer changes playback state
 * under the buffer's spin lock, so the mixing thread sees whole updates, and lock/unlock hand the
 * caller a staging copy that is written back under that lock. release takes the state out of the
 * mixer's list before freeing it.
 */
#include "platform/sound/sound_device.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/sound/mixer.h"

namespace platform {

namespace {
constexpr int kOutputRate = 44100;
// 512 frames: 11.6 ms per block, so a restarted sound is heard within about two blocks.
constexpr int kBlockFrames = 512;

// 8-bit PCM is unsigned with silence at the midpoint 0x80; 16-bit silence is 0.
uint8_t silenceByte(const PcmFormat& format) { return format.bitsPerSample == 8 ? 0x80 : 0x00; }

void sdlCallback(void* user, Uint8* stream, int len) {
    // len is in bytes; 16-bit stereo has 4 bytes per frame, so 2048 bytes are 512 frames.
    static_cast<MixerCore*>(user)->mix(reinterpret_cast<int16_t*>(stream), len / 4);
}

class SdlStream final : public SoundStream {
public:
    explicit SdlStream(SDL_AudioDeviceID id) : id_(id) {}
    ~SdlStream() override {
        SDL_CloseAudioDevice(id_);  // the callback has returned and never runs again
        // Balances the SDL_InitSubSystem made in start.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool pulled() const override { return false; }

private:
    SDL_AudioDeviceID id_;
};

// ALSA prints a page of its own errors for every device it fails to open (no sound card, a
// container); the game says it once, in its own words. SDL loads the same library by the same
// name, so the handler set here is the one its calls meet; the library stays loaded for it.
extern "C" void quietAlsaError(const char*, int, const char*, int, const char*, ...) {}

void quietAudioLibraries() {
    // A function-local static, so the handler is set once, however many devices open.
    static const bool done = [] {
        void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
        // Without the library or the symbol, nothing changes and errors print as before.
        auto* setHandler = alsa ? reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler")) : nullptr;
        if (setHandler) setHandler(quietAlsaError);
        return true;
    }();
    (void)done;
}

// One line for the whole run: the movie and the game each try the device.
void reportNoDevice() {
    static std::atomic<bool> reported{false};
    // exchange makes only the first caller print, even across threads.
    if (!reported.exchange(true)) {
        std::fprintf(stderr, "velmor: no sound device (%s); playing without sound\n", SDL_GetError());
    }
}

class SdlOutput final : public SoundOutput {
public:
    int rate() override { return kOutputRate; }
    int blockFrames() override { return kBlockFrames; }
    std::unique_ptr<SoundStream> start(const std::shared_ptr<MixerCore>& core) override {
        quietAudioLibraries();
        // Each start initialises the subsystem; the failure path below or the stream's destructor
        // quits it again.
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            reportNoDevice();
            return nullptr;
        }
        SDL_AudioSpec want{};
        // With no changes allowed, SDL keeps this spec for the callback and converts for the
        // hardware itself, so the callback always gets the mixer's format.
        want.freq = core->rate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = static_cast<Uint16>(core->blockFrames);
        want.callback = sdlCallback;
        // A raw pointer: the core must outlive the stream, which is why the device destructor
        // resets the stream first.
        want.userdata = core.get();
        SDL_AudioSpec have{};
        SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (id == 0) {
            reportNoDevice();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        // Unpausing starts the callbacks.
        SDL_PauseAudioDevice(id, 0);
        return std::make_unique<SdlStream>(id);
    }
};

}  // namespace

template <>
SoundOutput& Service<SoundOutput>::fallback() {
    // One SdlOutput for the whole program.
    static SdlOutput output;
    return output;
}

bool pcmFormatPlayable(const PcmFormat& f) {
    if (f.formatTag != 1) return false;
    if (f.channels != 1 && f.channels != 2) return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
    // blockAlign must be the bytes per frame, such as 4 for 16-bit stereo; frame counts and byte
    // cursors are converted through it.
    if (f.blockAlign != f.channels * f.bitsPerSample / 8) return false;
    return f.samplesPerSec >= kFrequencyMin && f.samplesPerSec <= kFrequencyMax;
}

// ---------------------------------------------------------------------------------------
// Buffers

AudioBuffer::~AudioBuffer() { delete state_; }

// No rewind: playing resumes from the current cursor.
int32_t AudioBuffer::play(uint32_t flags) {
    std::lock_guard guard(state_->lock);
    state_->looping = (flags & kPlayLooping) != 0;
    state_->playing = true;
    return kSoundOk;
}

int32_t AudioBuffer::stop() {
    std::lock_guard guard(state_->lock);
    state_->playing = false;
    return kSoundOk;
}

int32_t AudioBuffer::setCurrentPosition(uint32_t byteOffset) {
    std::lock_guard guard(state_->lock);
    if (byteOffset >= state_->bytes) return kSoundInvalidParam;
    // A mid-frame offset rounds down: blockAlign 4, offset 10 gives frame 2; an offset in a
    // partial last frame falls back to frame 0.
    uint32_t frame = byteOffset / state_->format.blockAlign;
    if (frame >= state_->frames) frame = 0;
    state_->position = static_cast<uint64_t>(frame) << 32;
    return kSoundOk;
}

int32_t AudioBuffer::getCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor) {
    std::lock_guard guard(state_->lock);
    const uint32_t play = playCursorBytes(*state_);
    if (playCursor) *playCursor = play;
    if (writeCursor) {
        // The mixer has taken up to one block beyond the play cursor.
        uint64_t ahead = static_cast<uint64_t>(state_->frequency) * kBlockFrames / kOutputRate + 1;
        uint64_t write = play + ahead * state_->format.blockAlign;
        *writeCursor = static_cast<uint32_t>(write % state_->bytes);
    }
    return kSoundOk;
}

int32_t AudioBuffer::setVolume(int32_t volume) {
    // Checked before locking, since it needs no state.
    if (volume > kVolumeMax || volume < kVolumeMin) return kSoundInvalidParam;
    std::lock_guard guard(state_->lock);
    state_->volume = volume;
    // The mixer reads only the gains, so they are recomputed whenever volume or pan changes.
    computeGains(state_->volume, state_->pan, state_->gainLeft, state_->gainRight);
    return kSoundOk;
}

int32_t AudioBuffer::getVolume(int32_t* volume) {
    if (!volume) return kSoundInvalidParam;
    std::lock_guard guard(state_->lock);
    *volume = state_->volume;
    return kSoundOk;
}

int32_t AudioBuffer::setFrequency(uint32_t frequency) {
    // kFrequencyOriginal restores the format's own rate.
    if (frequency == kFrequencyOriginal) frequency = state_->format.samplesPerSec;
    if (frequency < kFrequencyMin || frequency > kFrequencyMax) return kSoundInvalidParam;
    std::lock_guard guard(state_->lock);
    state_->frequency = frequency;
    return kSoundOk;
}

int32_t AudioBuffer::getFrequency(uint32_t* frequency) {
    if (!frequency) return kSoundInvalidParam;
    std::lock_guard guard(state_->lock);
    *frequency = state_->frequency;
    return kSoundOk;
}

int32_t AudioBuffer::setPan(int32_t pan) {
    if (pan < kPanLeft || pan > kPanRight) return kSoundInvalidParam;
    std::lock_guard guard(state_->lock);
    state_->pan = pan;
    computeGains(state_->volume, state_->pan, state_->gainLeft, state_->gainRight);
    return kSoundOk;
}

int32_t AudioBuffer::getPan(int32_t* pan) {
    if (!pan) return kSoundInvalidParam;
    std::lock_guard guard(state_->lock);
    *pan = state_->pan;
    return kSoundOk;
}

int32_t AudioBuffer::getStatus(uint32_t* status) {
    if (!status) return kSoundInvalidParam;
    std::lock_guard guard(state_->lock);
    *status = state_->playing ? (kStatusPlaying | (state_->looping ? kStatusLooping : 0)) : 0;
    return kSoundOk;
}

int32_t AudioBuffer::lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* length1,
                          void** region2, uint32_t* length2, uint32_t flags) {
    // The staging copy and lock fields are used without the spin lock, only by the caller's
    // thread.
    if (!region1 || !length1) return kSoundInvalidParam;
    BufferState& b = *state_;
    if (flags & kLockEntireBuffer) {
        offset = 0;
        bytes = b.bytes;
    }
    // One lock at a time, of at most the whole buffer.
    if (b.locked || offset >= b.bytes || bytes == 0 || bytes > b.bytes) return kSoundInvalidParam;
    // Split at the buffer's end: a 1000-byte buffer, offset 800, 400 bytes give 200 bytes there
    // and 200 from the start.
    const uint32_t first = std::min(bytes, b.bytes - offset);
    const uint32_t second = bytes - first;
    if (second > 0 && (!region2 || !length2)) return kSoundInvalidParam;
    // Allocated outside the spin lock, so the mixer never waits on an allocation.
    b.staging.resize(bytes);
    {
        // What the caller sees starts as the buffer's current bytes.
        std::lock_guard guard(b.lock);
        std::memcpy(b.staging.data(), b.data.data() + offset, first);
        if (second) std::memcpy(b.staging.data() + first, b.data.data(), second);
    }
    b.locked = true;
    b.lockOffset = offset;
    b.lockBytes = bytes;
    *region1 = b.staging.data();
    *length1 = first;
    // Both regions point into one staging block, the wrapped part right after the first.
    if (region2) *region2 = second ? b.staging.data() + first : nullptr;
    if (length2) *length2 = second;
    return kSoundOk;
}

int32_t AudioBuffer::unlock(void* region1, uint32_t length1, void* region2, uint32_t length2) {
    BufferState& b = *state_;
    // The regions must be those lock returned; lengths may total less than was locked.
    if (!b.locked || region1 != b.staging.data() || length1 + length2 > b.lockBytes ||
        (length2 && region2 != b.staging.data() + length1)) {
        return kSoundInvalidParam;
    }
    // The split is recomputed from the stored lock, and the whole locked range is copied back,
    // whatever lengths were passed.
    const uint32_t first = std::min(b.lockBytes, b.bytes - b.lockOffset);
    {
        std::lock_guard guard(b.lock);
        std::memcpy(b.data.data() + b.lockOffset, b.staging.data(), first);
        if (b.lockBytes > first) std::memcpy(b.data.data(), b.staging.data() + first, b.lockBytes - first);
    }
    b.locked = false;
    // Swapping with an empty vector frees the memory; clear would keep the capacity.
    std::vector<uint8_t>().swap(b.staging);  // static buffers keep no second copy
    return kSoundOk;
}

int32_t AudioBuffer::restore() { return kSoundOk; }

int32_t AudioBuffer::release() {
    core_->remove(state_);  // after this the mixer no longer sees it
    delete this;
    return 0;
}

uint32_t AudioBuffer::size() const { return state_->bytes; }
const PcmFormat& AudioBuffer::format() const { return state_->format; }

// ---------------------------------------------------------------------------------------
// Device

std::unique_ptr<SoundDevice> SoundDevice::open() {
    SoundOutput& output = Service<SoundOutput>::get();
    std::unique_ptr<SoundDevice> device(new SoundDevice);
    device->core_ = std::make_shared<MixerCore>(output.rate(), output.blockFrames());
    // start returns null when no output could be opened; the new device and its core are then
    // freed.
    device->stream_ = output.start(device->core_);
    if (!device->stream_) return nullptr;
    return device;
}

SoundDevice::~SoundDevice() {
    stream_.reset();  // before the mixer it takes from goes
}

AudioBuffer* SoundDevice::createBuffer(const PcmFormat& format, uint32_t bytes, uint32_t,
                                       int32_t* result) {
    auto fail = [&](int32_t code) -> AudioBuffer* {
        if (result) *result = code;
        return nullptr;
    };
    if (!pcmFormatPlayable(format)) return fail(kSoundBadFormat);
    if (bytes < kBufferSizeMin || bytes > kBufferSizeMax) return fail(kSoundInvalidParam);
    // nothrow turns allocation failure into an error code rather than an exception.
    auto* state = new (std::nothrow) BufferState;
    if (!state) return fail(kSoundOutOfMemory);
    try {
        state->data.assign(bytes, silenceByte(format));
    } catch (const std::bad_alloc&) {
        delete state;
        return fail(kSoundOutOfMemory);
    }
    state->format = format;
    state->bytes = bytes;  // a partial last frame is kept but never played
    // 1001 bytes at blockAlign 4 give 250 frames, with the last byte kept but never mixed.
    state->frames = bytes / format.blockAlign;
    // A new buffer plays at its format's own rate.
    state->frequency = format.samplesPerSec;
    auto* buffer = new AudioBuffer;
    buffer->core_ = core_;
    buffer->state_ = state;
    // Listed only once fully built, since the mixer may read it on its next block.
    core_->add(state);
    if (result) *result = kSoundOk;
    return buffer;
}

int SoundDevice::rate() const { return core_->rate; }
int SoundDevice::blockFrames() const { return core_->blockFrames; }
// stream_ is never null here, since open fails when start returns none.
bool SoundDevice::pulled() const { return stream_->pulled(); }
void SoundDevice::mix(int16_t* out, int frames) { core_->mix(out, frames); }

void SoundDevice::setObserver(MixObserver observer, void* user) {
    // Under the list lock, so mix copies observer and user as a matching pair.
    std::lock_guard guard(core_->listLock);
    core_->observer = observer;
    core_->observerUser = user;
}

}  // namespace platform

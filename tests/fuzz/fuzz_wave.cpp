// libFuzzer entry for wave files: the sound-effect loader and the music stream read any
// bytes without reading outside the file, and refuse what they cannot play.
#include <stdlib.h>

#include "audio/music.h"
#include "audio/sound.h"
#include "fuzz/fuzz_support.h"
#include "platform/testhost/test_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::TestHost* host = [] {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card needed
        auto* h = new platform::TestHost();  // lives as long as the program: the sound device uses it
        if (!initSoundDevice()) __builtin_trap();  // without a device nothing would be read
        return h;
    }();
    (void)host;
    const std::string path = fuzzsupport::inputFile("input.wav", data, size);
    releaseSound(loadWave(path.c_str()));
    if (startStream(0, path.c_str(), 1)) closeStream(0);
    return 0;
}

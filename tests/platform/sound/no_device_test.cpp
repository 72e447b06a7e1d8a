// A machine whose sound device cannot be opened: the game goes on silent and says so once,
// without the audio library's own pages of errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/sound/sound_device.h"

namespace {

TEST(NoSoundDevice, OneLineForTheWholeRunAndNoDevice) {
    // ALSA with a device name no machine has: the open fails everywhere, and ALSA would print
    // its own complaint for each try.
    ::setenv("SDL_AUDIODRIVER", "alsa", 1);
    ::setenv("AUDIODEV", "velmor-no-such-device", 1);
    ::testing::internal::CaptureStderr();
    // The movie and the game each try the device.
    const bool first = platform::SoundDevice::open() != nullptr;
    const bool second = platform::SoundDevice::open() != nullptr;
    const std::string said = ::testing::internal::GetCapturedStderr();
    ::unsetenv("AUDIODEV");
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(said.rfind("velmor: no sound device (", 0), 0u) << said;
    EXPECT_NE(said.find("); playing without sound\n"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

}  // namespace

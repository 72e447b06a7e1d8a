// The game controller database: SDL's own, the player's gamecontrollerdb.txt beside the
// settings, and SDL_GAMECONTROLLERCONFIG, which wins over the file.
#include <SDL.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/input/sdl_input.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace {

std::string mappingName(const char* guid) {
    char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid));
    if (!mapping) return {};
    const std::string text = mapping;
    SDL_free(mapping);
    const size_t comma = text.find(',');
    return text.substr(comma + 1, text.find(',', comma + 1) - comma - 1);
}

TEST(ControllerDatabase, ThePlayersFileAddsPadsAndTheVariableStillWins) {
    const char* fromFile = "03000000aaaa00000100000001000000";
    const char* fromBoth = "03000000bbbb00000100000001000000";
    TempFolder config;
    std::filesystem::create_directories(config.file("velmor"));
    // The file's lines name their platform, as the community database's do.
    writeFileBytes(config.file("velmor/gamecontrollerdb.txt"),
                   std::string("# the player's pads\n") + fromFile + ",File Pad,a:b0,b:b1,leftx:a0,lefty:a1,platform:" +
                       SDL_GetPlatform() + ",\n" + fromBoth + ",File Name,a:b0,b:b1,leftx:a0,lefty:a1,platform:" +
                       SDL_GetPlatform() + ",\n");
    ScopedEnv home("XDG_CONFIG_HOME", config.path());
    ScopedEnv variable("SDL_GAMECONTROLLERCONFIG",
                       std::string(fromBoth) + ",Variable Name,a:b1,b:b0,leftx:a0,lefty:a1,\n");
    platform::SdlInput input;
    input.joystickCount();  // starts SDL's controller support, as the first poll of the game does
    EXPECT_EQ(mappingName(fromFile), "File Pad");
    EXPECT_EQ(mappingName(fromBoth), "Variable Name");
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace

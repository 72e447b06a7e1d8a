/*
 * Defines the global game record; a process record resets it to defaults.
 */
#include "core/game_state.h"

#include "platform/process_state.h"

GameState game;

namespace {
const platform::ProcessRecord gameRecord([] { game = GameState{}; });
}  // namespace

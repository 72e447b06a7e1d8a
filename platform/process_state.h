// The process-wide records (the game state, the race's, the display tables, the folders) and
// one call that puts them all back as the program starts with them, so one process can run
// many programs in a row (tests). The file that defines a record registers how to put it
// back, next to the definition:
//
//   GameState game;
//   const platform::ProcessRecord gameRecord([] { game = GameState{}; });
//
// A program registers only the records it links, so resetting never pulls in a layer.
#pragma once

namespace platform {

class ProcessRecord {
public:
    explicit ProcessRecord(void (*reset)());
};

// Runs every registered reset. Not while other threads use the records.
void resetProcessState();

}  // namespace platform

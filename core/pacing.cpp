/*
 * Keeps the frame deadline and the music timer id in the game record. armDeadline must come before
 * waitDeadline, and a timer id of 0 means no timer runs.
 */
#include "core/pacing.h"

#include "core/game_state.h"
#include "platform/clock/clock.h"

void armDeadline(uint32_t ms) { game.frameDeadline = platform::clock().tickCount() + ms; }

uint32_t waitDeadline() { return platform::clock().waitUntil(game.frameDeadline); }

uint32_t waitMilliseconds(uint32_t ms) {
    armDeadline(ms);
    return waitDeadline();
}

int startMusicTimer(void (*callback)()) {
    // Starting while a timer runs returns 1 without making a new one; a null callback with none
    // running returns 0.
    if (game.musicTimer != 0 || !callback) return game.musicTimer != 0;
    game.musicTimer = platform::clock().startPeriodic(1000, callback);
    return game.musicTimer != 0;
}

void stopMusicTimer() {
    if (game.musicTimer == 0) return;
    platform::clock().stopPeriodic(game.musicTimer);
    game.musicTimer = 0;
}

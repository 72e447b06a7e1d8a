// Frame pacing: one millisecond deadline for the whole program, armed at the start of a
// frame and waited for at its end, so a frame is never shorter than its period. Plus the
// periodic timer that keeps the streamed music fed.
#pragma once

#include <cstdint>

// Sets the deadline to now + ms (wrapping like the tick counter).
void armDeadline(uint32_t ms);

// Returns once the tick count is no longer below the deadline; returns that tick count.
// Sleeps for most of the wait instead of spinning.
uint32_t waitDeadline();

// Arms the deadline with `ms` and waits for it.
uint32_t waitMilliseconds(uint32_t ms);

// Starts the music timer: `callback` every 1000 ms on the timer's thread. Returns 1 when
// it runs.
int startMusicTimer(void (*callback)());

// Stops the music timer; once it returns the callback no longer runs. Stopping a timer that
// does not run does nothing.
void stopMusicTimer();

/*
 * Runs a race frame by frame: each frame arms a 45 ms deadline, advances the cars, switches course
 * pieces for the player's section, places the camera, updates sounds, draws course, cars and,
 * outside the replay, the read-outs, then waits and flips. runRace copies the course, race and
 * cars before the start and, after a first place in a live race, runs the race once more from that
 * copy in replay mode. The countdown and finish sequences use the same frame steps with the
 * player's car on autopilot and a sign before the camera. updateRaceTime turns raceClock into the
 * digits drawHud shows and ends a race that reaches 1000 seconds.
 */
#include "race/race_loop.h"

#include "core/game_state.h"
#include "core/input.h"
#include "core/pacing.h"
#include "platform/clock/clock.h"
#include "race/course_math.h"
#include "race/course_models.h"
#include "race/race_services.h"
#include "race/race_setup.h"
#include "race/sections.h"
#include "race/vehicle.h"

namespace {

// Each frame arms this deadline first and waits on it before flipping.
constexpr uint32_t kFrameMs = 45;

CarRecord& playerOf(RaceRecord& race) { return *race.cars[kPlayerSlot]; }

}  // namespace

// 24 clock ticks make a shown second; e.g. clock 1234 gives s 51, digits 0, 5, 1 and tenths (1234
// - 1224) * 10 / 24 = 4. From clock 24000 on all digits read 9 and raceAborted ends the race.
void updateRaceTime() {
    int clock = raceWide.raceClock;
    int s = clock / 24;
    int h = s / 100;
    if (h >= 10) {
        for (auto& digit : raceWide.lastTime) digit = 9;
        raceWide.raceAborted = 1;
        return;
    }
    int tens = (s - 100 * h) / 10;
    int units = s - 100 * h - 10 * tens;
    int tenths = (clock - 24 * s) * 10 / 24;
    if (tenths > 9) tenths = 9;
    raceWide.lastTime[0] = h;
    raceWide.lastTime[1] = tens;
    raceWide.lastTime[2] = units;
    raceWide.lastTime[3] = tenths;
}

// Rank is the number of non-traffic cars ahead: a car in a later section, or in the same one and
// nearer the next section, measured as the summed distance to that section's two end points a and
// b.
void updateRank(RaceRecord& race) {
    CarRecord& player = playerOf(race);
    const CourseSection& next = sectionAt(player.section + 1);
    auto gapToNext = [&](const CarRecord& car) {
        return distance(car.historyX[0], car.historyZ[0], next.ax, next.az) +
               distance(car.historyX[0], car.historyZ[0], next.bx, next.bz);
    };
    float playerGap = gapToNext(player);
    int ahead = 0;
    for (int i = 0; i < race.carCount; ++i) {
        const CarRecord& car = *race.cars[i];
        if (car.trafficCar || &car == &player) continue;
        if (car.section > player.section ||
            (car.section == player.section && gapToNext(car) < playerGap))
            ++ahead;
    }
    // On autopilot the rank is held, so the countdown and finish sequences do not change it.
    if (!player.autopilot) player.rank = ahead;
}

// Time and rank are only worked out here before the HUD, so neither the replay nor the ending demo
// can set raceAborted.
void drawRaceFrame(RaceRecord& race, const RaceSign* sign) {
    RaceDrawing& drawing = raceDrawing();
    drawing.beginFrame();
    drawing.drawCourseEvent(race);
    drawCourse(*race.course, playerOf(race));
    for (int i = 0; i < race.carCount; ++i) drawing.renderCar(*race.cars[i]);
    if (raceWide.endingDemo) {
        drawing.drawEndingSign(race);
    } else if (!raceWide.replayMode) {
        updateRaceTime();
        updateRank(race);
        drawing.drawHud(race);
    }
    if (sign) drawing.drawSign(*sign);
    drawing.endFrame();
}

namespace {

// One frame of the countdown or the finish sequence: the player's car drives itself at full
// throttle while the camera swoops, with `sign` in front of it (none when it has shrunk away).
void signFrame(RaceRecord& race, CameraPhase phase, int step, const RaceSign& sign) {
    RaceDrawing& drawing = raceDrawing();
    CarRecord& player = playerOf(race);
    // Unlike a race frame, no raceClock tick is added, so the sequences take no race time.
    armDeadline(kFrameMs);
    player.autopilot = 1;
    player.inputs[kAccelerator][0] = 1;
    stepCars(race);
    updatePieceVisibility(*race.course, player.section);
    drawing.updateCamera(race, phase, step);
    raceAudio().updateSounds(race);
    drawRaceFrame(race, sign.scale > 0 ? &sign : nullptr);
    drawing.waitForFlip(kFrameMs);
    drawing.flip();
}

}  // namespace

void countdownSequence(RaceRecord& race) {
    RaceAssets& assets = raceAssets();
    if (!assets.signsAvailable()) return;
    CarRecord& player = playerOf(race);
    raceWide.inputEnabled = 0;
    stepCars(race);
    updatePieceVisibility(*race.course, player.section);
    float signScale = 0;
    // 121 frames. Each sign starts at 32 and loses 1.6 a frame, so it shrinks away within about 20
    // of its 30 frames; the last sign, reset at 90, gets 31 frames.
    for (int c = 360; c >= 0; c -= 3) {
        if (c == 360 || c == 270 || c == 180 || c == 90) signScale = 32;
        signScale -= 1.6f;
        signFrame(race, CameraPhase::Countdown, c,
                  {c >= 270 ? "x3.x" : c >= 180 ? "x2.x" : c >= 90 ? "x1.x" : "xg.x", signScale});
    }
    assets.releaseSigns();
    // Only the countdown gives control back; finishSequence leaves input off and autopilot on.
    raceWide.inputEnabled = 1;
    player.autopilot = 0;
}

void finishSequence(RaceRecord& race) {
    RaceAssets& assets = raceAssets();
    if (!assets.signsAvailable()) return;
    raceWide.inputEnabled = 0;
    float signScale = 0;
    // 120 frames: the sign grows by 0.2 a frame to 6 by step 87, holds through step 198, then
    // grows by 10 a frame from step 201 on.
    for (int s = 0; s <= 357; s += 3) {
        if (s <= 89)
            signScale += 0.2f;
        else if (s >= 200)
            signScale += 10;
        signFrame(race, CameraPhase::Finish, s, {"xf.x", signScale});
    }
    assets.releaseSigns();
}

PauseChoice pauseMenu() {
    RaceAudio& audio = raceAudio();
    RaceScreens& screens = raceScreens();
    InputState state{};
    pollInput(state);
    if (!state.escape) return PauseChoice::GoOn;
    audio.playMenuSound(MenuSound::Confirm);
    screens.openPauseMenu();
    PauseChoice selection = PauseChoice::GoOn;
    for (;;) {
        pollInput(state);
        // Two rows: up and down both move to the other.
        if (state.vertical == 1 || state.vertical == -1) {
            audio.playMenuSound(MenuSound::Cursor);
            waitAllReleased();
            selection = selection == PauseChoice::Quit ? PauseChoice::GoOn : PauseChoice::Quit;
        }
        if (state.buttons[0]) break;
        screens.drawPauseMenu(selection);
    }
    audio.playMenuSound(MenuSound::Confirm);
    waitAllReleased();
    screens.closePauseMenu();
    return selection;
}

RaceOutcome runRace(RaceRecord& race) {
    RaceDrawing& drawing = raceDrawing();
    RaceAudio& audio = raceAudio();
    RaceStorage& storage = raceStorage();
    raceWide.boostUsed = 0;
    raceWide.raceAborted = 0;

    // The start state, for the replay of a won race.
    storage.backupCourse = *race.course;
    storage.backupRace = race;
    storage.backupRace.course = &storage.backupCourse;
    // Slots past carCount other than the player's are cleared in the backup; each other car is
    // copied to backupCars at its own index in storage.cars, e.g. storage.cars + 3 goes to
    // backupCars[3].
    for (int slot = 0; slot < 11; ++slot) {
        if (slot >= race.carCount && slot != kPlayerSlot) {
            storage.backupRace.cars[slot] = nullptr;
            continue;
        }
        CarRecord* working = race.cars[slot];
        long index = working - storage.cars;
        if (index < 0 || index >= kCarRecords) continue;
        storage.backupCars[index] = *working;
        storage.backupRace.cars[slot] = &storage.backupCars[index];
    }

    RaceRecord* current = &race;
    bool onBackup = false;
    RaceOutcome outcome = RaceOutcome::Aborted;
    // At most two passes: the race, then the replay after a first place.
    for (;;) {
        raceWide.inputCursor = 0;
        raceWide.raceClock = 0;
        drawing.warmUpOrbit(*current);
        drawing.fillScreenBlack();
        drawing.flip();
        drawing.fillScreenBlack();
        drawing.flip();
        drawing.fillScreenBlack();
        countdownSequence(*current);

        CourseRecord& course = *current->course;
        outcome = RaceOutcome::Aborted;
        for (uint32_t frame = 1;; ++frame) {
            CarRecord& player = playerOf(*current);
            armDeadline(kFrameMs);
            raceWide.raceClock += 1;
            // A wall hit costs 72 more ticks, three shown seconds.
            if (player.wallHit) raceWide.raceClock += 72;
            stepCars(*current);
            updatePieceVisibility(course, player.section);
            drawing.updateCamera(*current, CameraPhase::Racing, 0);
            audio.updateSounds(*current);
            drawRaceFrame(*current, nullptr);
            drawing.waitForFlip(kFrameMs);
            if (frame % 20 == 0) platform::clock().sleepMs(10);
            drawing.flip();
            if (pauseMenu() == PauseChoice::Quit || raceWide.raceAborted) {
                outcome = RaceOutcome::Aborted;
                break;
            }
            // The race ends only when the player's section equals finishSection exactly; the
            // outcome comes from the rank before the finish sequence runs.
            if (course.finishSection == player.section) {
                outcome = player.rank == 0 ? RaceOutcome::First : RaceOutcome::NotFirst;
                finishSequence(*current);
                break;
            }
        }
        // Whatever happened in the replay, it ends the loop as a win.
        if (raceWide.replayMode) {
            outcome = RaceOutcome::First;
            break;
        }
        if (outcome != RaceOutcome::First || raceWide.endingDemo || onBackup) break;

        // The backup holds every car exactly as it was placed for the start, so the replay
        // starts from there. Placing the cars again would search their lines anew: a car
        // whose start fell back to the centre of section 0 (no point of its line carries its
        // start section) would find some point of section 0 instead (the zero tail of a short
        // or missing line), and the replay would be another race.
        raceWide.replayMode = 1;
        current = &storage.backupRace;
        onBackup = true;
    }
    raceWide.replayMode = 0;
    releaseRace(race);
    // After a time-over the picture stays until button 0 or 1 is pressed.
    if (raceWide.raceAborted) {
        raceScreens().showTimeOverPicture();
        for (;;) {
            InputState state{};
            pollInput(state);
            if (state.buttons[0] || state.buttons[1]) break;
        }
        audio.playMenuSound(MenuSound::Confirm);
        waitAllReleased();
    }
    return outcome;
}

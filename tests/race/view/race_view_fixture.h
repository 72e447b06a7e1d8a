// A race on the generated demo media with a software-drawn 640x480 scene: the fixture of
// the race-view tests (the game's own race services, but no music; the player's car driven
// along its line).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/game_state.h"
#include "platform/process_state.h"
#include "race/course_models.h"
#include "race/race_services.h"
#include "race/race_setup.h"
#include "race/race_tables.h"
#include "race/vehicle.h"
#include "support/media_scene.h"
#include "support/quiet_race_services.h"

class RaceViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        media = std::string(VELMOR_MEDIA_DIR) + "/";
        if (!std::filesystem::exists(media + "XXX/A01/A01_miti.X")) GTEST_SKIP() << "no generated media";
        ASSERT_TRUE(scene.open(media));
        raceWide.inputEnabled = 0;
        seedRaceRandom(1);
        clearRaceRecords();
        race = &raceStorage().race;
    }
    void TearDown() override {
        if (race && race->course) releaseRace(*race);
        scene.close();
        platform::resetProcessState();
    }

    // Drives the player's car along its line for a few frames, as the countdown does.
    void drive(int frames) {
        CarRecord& player = *race->cars[kPlayerSlot];
        for (int i = 0; i < frames; ++i) {
            player.autopilot = 1;
            player.inputs[kAccelerator][0] = 1;
            stepCars(*race);
            updatePieceVisibility(*race->course, player.section);
        }
    }

    std::string media;
    MediaScene scene;
    // No music: the race's sounds stay quiet, everything else is the game's.
    QuietRaceServices quiet;
    platform::Install<RaceAudio> noMusic{quiet};
    RaceRecord* race = nullptr;
};

// A race session from a menu: the pre-race menu and what it leads to (a race, a solo run,
// the car settings, the system menu), the records board after a race, the music.
#include "race/race_session.h"

#include "race/race_loop.h"
#include "race/race_services.h"
#include "race/race_setup.h"

int raceSession(int freePlay, int storyCourse) {
    RaceAudio& audio = raceAudio();
    RaceRecord& race = raceStorage().race;
    audio.playMusic("BGM020.wav");
    for (;;) {
        clearRaceRecords();
        int courseId = freePlay ? 20 : storyCourse;
        int carType = 0;
        int choice = raceMenus().preRaceMenu(freePlay, storyCourse, courseId, carType);
        if (!freePlay) {
            courseId = storyCourse;
            carType = 0;
        }
        if (choice == kPreRaceCarSettings) {
            raceMenus().tuningScreen();
        } else if (choice == kPreRaceBack) {
            if (freePlay) return kSessionLeft;
            int system = raceMenus().systemMenu();
            if (system == kSystemMenuQuit) {
                audio.startMusicFade();
                return kSessionLeft;
            }
            if (system == kSystemMenuLoaded) {
                audio.startMusicFade();
                return kSessionLoaded;
            }
        } else if (choice == kPreRaceSoloRun) {
            // A course that cannot be loaded is not raced: its cars were never set up.
            if (setupRace(race, courseId, carType, 0)) runRace(race);
            else releaseRace(race);
            audio.playMusic("BGM020.wav");
        } else if (choice == kPreRaceStart) {
            for (auto& entry : raceStorage().inputLog) entry[0] = entry[1] = entry[2] = entry[3] = 0;
            int ready = setupRace(race, courseId, carType, freePlay ? 1 : 2);
            for (auto& digit : raceWide.lastTime) digit = 0;
            int outcome = kRaceAborted;
            if (ready)
                outcome = runRace(race);
            else
                releaseRace(race);
            raceScreens().showRecordsScreen(courseId, carType, outcome, freePlay);
            if (outcome == kRaceFirst || outcome == kRaceNotFirst) {
                audio.startMusicFade();
                return outcome == kRaceFirst ? kSessionWon : kSessionNotFirst;
            }
        }
    }
}

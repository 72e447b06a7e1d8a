// A race session from a menu: the pre-race menu and what it leads to (a race, a solo run,
// the car settings, the system menu), the records board after a race, the music.
#include "race/race_session.h"

#include "race/race_loop.h"
#include "race/race_services.h"
#include "race/race_setup.h"

SessionResult raceSession(int freePlay, int storyCourse) {
    RaceAudio& audio = raceAudio();
    RaceRecord& race = raceStorage().race;
    audio.playMusic("BGM020.wav");
    for (;;) {
        clearRaceRecords();
        int courseId = freePlay ? 20 : storyCourse;
        int carType = 0;
        const PreRaceChoice choice =
            raceMenus().preRaceMenu(freePlay, storyCourse, courseId, carType);
        if (!freePlay) {
            courseId = storyCourse;
            carType = 0;
        }
        switch (choice) {
        case PreRaceChoice::CarSettings:
            raceMenus().tuningScreen();
            break;
        case PreRaceChoice::Back:
            if (freePlay) return SessionResult::Left;
            switch (raceMenus().systemMenu()) {
            case SystemMenuResult::Back:
                break;
            case SystemMenuResult::Quit:
                audio.startMusicFade();
                return SessionResult::Left;
            case SystemMenuResult::Loaded:
                audio.startMusicFade();
                return SessionResult::Loaded;
            }
            break;
        case PreRaceChoice::SoloRun:
            // A course that cannot be loaded is not raced: its cars were never set up.
            if (setupRace(race, courseId, carType, 0)) runRace(race);
            else releaseRace(race);
            audio.playMusic("BGM020.wav");
            break;
        case PreRaceChoice::Start: {
            for (auto& entry : raceStorage().inputLog) entry[0] = entry[1] = entry[2] = entry[3] = 0;
            const int ready = setupRace(race, courseId, carType, freePlay ? 1 : 2);
            for (auto& digit : raceWide.lastTime) digit = 0;
            RaceOutcome outcome = RaceOutcome::Aborted;
            if (ready)
                outcome = runRace(race);
            else
                releaseRace(race);
            raceScreens().showRecordsScreen(courseId, carType, outcome, freePlay);
            if (outcome != RaceOutcome::Aborted) {
                audio.startMusicFade();
                return outcome == RaceOutcome::First ? SessionResult::Won : SessionResult::NotFirst;
            }
            break;
        }
        }
    }
}

// Follows a chapter step by step: every action is written to a log and choices and races
// take their results from lists the test gives (an exhausted list quits).
#pragma once

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "platform/process_state.h"
#include "race/race_session.h"
#include "story/chapter_flow.h"
#include "story/text_window.h"

namespace chapters {

struct Recorder {
    std::vector<std::string> log;
    std::deque<Choice> choices;
    std::deque<SessionResult> races;
    int boost = 0;
    // When set, every choice takes this option (the last one of a shorter choice) and every
    // race after the listed ones ends with raceResult.
    int alwaysOption = 0;
    int threeWayOption = 0;  // for choices of three rows, when set
    std::optional<SessionResult> raceResult;
    // What a load from the system menu put into the story state.
    StoryState loadedState{};
};

inline Recorder*& current() {
    static Recorder* recorder = nullptr;
    return recorder;
}

inline void note(const std::string& entry) { current()->log.push_back(entry); }

// The next result of a list; `quit` when the list is used up.
template <class Result>
Result next(std::deque<Result>& results, Result quit) {
    if (results.empty()) {
        note("(no result left)");
        return quit;
    }
    Result r = results.front();
    results.pop_front();
    return r;
}

class RecordedActions final : public ChapterActions {
public:
    int runScript(const char* file, int clearAfter, int nameType) override {
        std::string entry = std::string(clearAfter ? "text " : "ask ") + file;
        if (!clearAfter) entry += " @" + std::to_string(game.story.resumePoint);
        if (nameType) entry += " name " + std::to_string(nameType);
        note(entry);
        return 1;
    }
    Choice chooseOption(int count) override {
        note("choose " + std::to_string(count));
        if (count == 3 && current()->threeWayOption) return current()->threeWayOption;
        if (current()->alwaysOption) return std::min(current()->alwaysOption, count - 1);
        const Choice r = next(current()->choices, Choice(ChoiceStop::Quit));
        if (r.stopped() && r.stop == ChoiceStop::Loaded) game.story = current()->loadedState;
        return r;
    }
    void showPicture(const char* name) override { note(std::string("picture ") + name); }
    void showPictureNow(const char* name) override { note(std::string("now ") + name); }
    void playEffect(const char* name) override { note(std::string("effect ") + name); }
    void wait(uint32_t ms) override { note("wait " + std::to_string(ms)); }
    void waitForButton() override { note("button"); }
    SessionResult raceSession(int freePlay, int course) override {
        note("race " + std::to_string(course) + (freePlay ? " free" : "") + " @" +
             std::to_string(game.story.resumePoint));
        if (current()->races.empty() && current()->raceResult) return *current()->raceResult;
        return next(current()->races, SessionResult::Left);
    }
    void endingDrive() override { note("ending drive"); }
    int boostUsed() override { return current()->boost; }
};

// Installs the recorder for one test; the game's actions come back with its end.
struct Recording {
    Recorder recorder;
    RecordedActions actions;
    platform::Install<ChapterActions> installed{actions};
    Recording() {
        platform::resetProcessState();
        current() = &recorder;
    }
    ~Recording() { current() = nullptr; }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;
};

}  // namespace chapters

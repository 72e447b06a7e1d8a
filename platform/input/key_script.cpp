/*
 * Turns a list's text into steps and plays them back one poll at a time. parse builds the steps
 * line by line, beginPoll moves through them once per poll, and keyHeld answers from the step now
 * held. After the last step the end callback runs once and every key reads as up.
 */
#include "platform/input/key_script.h"

#include <cctype>
#include <utility>

namespace platform {

namespace {

// Indexed by Key value, so the order must follow the Key enumeration; the assert checks only the
// count.
constexpr const char* kKeyNames[] = {"left", "right", "up", "down", "z", "c", "enter", "x", "escape", "button3"};
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == static_cast<size_t>(Key::Count));
// More would only be a typing mistake; it also keeps the count far from overflowing.
constexpr long kMostReads = 100000000;

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

bool sameName(std::string_view given, const char* name) {
    size_t i = 0;
    for (; i < given.size() && name[i] != '\0'; ++i) {
        // Lowers each given character and compares it with the lowercase name; both must end
        // together, so "DOWN" matches but "Dow" and "Downs" do not.
        if (std::tolower(static_cast<unsigned char>(given[i])) != name[i]) return false;
    }
    return i == given.size() && name[i] == '\0';
}

// "Down+Z" or "-" into the step's keys; the name that is no key otherwise.
bool parseKeys(std::string_view text, KeyScript::Step& step, std::string& wrong) {
    if (text == "-") return true;
    while (true) {
        // An empty name, as in "Z+" or "Z++X", matches no key and is reported with an empty name.
        const size_t plus = text.find('+');
        const std::string_view name = text.substr(0, plus);
        bool known = false;
        for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
            if (sameName(name, kKeyNames[k])) step.keys[k] = known = true;
        }
        if (!known) {
            wrong = std::string(name);
            return false;
        }
        if (plus == std::string_view::npos) return true;
        text.remove_prefix(plus + 1);
    }
}

bool parseReads(std::string_view text, long& reads) {
    if (text.empty()) return false;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        // Checked after each digit, so value never exceeds ten times the limit plus nine before it
        // is refused; "0" parses but returns false.
        if (value > kMostReads) return false;
    }
    reads = value;
    return value > 0;
}

}  // namespace

bool KeyScript::parse(std::string_view text, std::vector<Step>& steps, std::string& error) {
    steps.clear();
    int number = 0;
    while (!text.empty()) {
        ++number;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Everything from # on is dropped before trimming, so "Down 4 # wait" keeps "Down 4".
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;

        size_t space = 0;
        while (space < line.size() && !std::isspace(static_cast<unsigned char>(line[space]))) ++space;
        Step step;
        std::string wrong;
        if (!parseKeys(line.substr(0, space), step, wrong)) {
            error = "line " + std::to_string(number) + ": \"" + wrong + "\" is not a key";
            return false;
        }
        const std::string_view count = trimmed(line.substr(space));
        // With no count the step keeps its default of one read.
        if (!count.empty() && !parseReads(count, step.reads)) {
            error = "line " + std::to_string(number) + ": \"" + std::string(count) +
                    "\" is not a number of reads (1 to " + std::to_string(kMostReads) + ")";
            return false;
        }
        steps.push_back(step);
    }
    return true;
}

KeyScript::KeyScript(std::vector<Step> steps, std::function<void()> onEnd)
    : steps_(std::move(steps)), onEnd_(std::move(onEnd)) {}

void KeyScript::beginPoll() {
    if (ended_) return;
    if (readsLeft_ == 0) {
        // held_ is null only before the first step, so the first poll starts step 0 instead of
        // skipping it. With steps "Enter 2" then "Down", polls one and two hold Enter, the third
        // holds Down, and the fourth ends the list.
        if (held_) ++step_;
        if (step_ >= steps_.size()) {
            held_ = nullptr;
            ended_ = true;
            if (onEnd_) onEnd_();
            return;
        }
        held_ = steps_[step_].keys;
        readsLeft_ = steps_[step_].reads;
    }
    --readsLeft_;
}

bool KeyScript::keyHeld(Key key) {
    const int k = static_cast<int>(key);
    return held_ && k >= 0 && k < static_cast<int>(Key::Count) && held_[k];
}

}  // namespace platform

// Writes "story_texts.h", the story side's program texts from media/text, for the story
// library. A step of its own (not part of the media run): the media run links the race,
// and the race links the story, which needs this header first.
//
//   story_texts_gen <texts folder> <header>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/mediagen/output.h"
#include "tools/mediagen/story_scripts.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: story_texts_gen <texts folder> <header>\n");
        return 2;
    }
    std::vector<std::string> errors;
    std::string header =
        mediagen::storyTextsHeader(mediagen::readStoryTexts(argv[1], errors), errors);
    for (const auto& error : errors) std::fprintf(stderr, "story_texts_gen: %s\n", error.c_str());
    if (!errors.empty()) return 1;
    if (!mediagen::writeFileIfChanged(argv[2], header)) {
        std::fprintf(stderr, "story_texts_gen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

// A short AVI made for the tests: raw BGR pictures of one solid colour per frame and, when
// asked, a 1 kHz PCM tone.
#pragma once

#include <cstdint>
#include <string>

// The colour of frame k (0x00RRGGBB).
uint32_t fixtureColour(int frame);
bool writeFixtureMovie(const std::string& path, int frames, int fps, int width, int height, bool sound);

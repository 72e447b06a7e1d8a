// The game pointed at a media tree with a 640x480 3D scene drawn by the software device, as
// the tests of races on the generated demo media need it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class MediaScene {
public:
    MediaScene() = default;
    ~MediaScene() { close(); }
    MediaScene(const MediaScene&) = delete;
    MediaScene& operator=(const MediaScene&) = delete;

    // Resets the game state, points the module and resource folders at `media` (ending with
    // '/'), builds the engine curves and trig tables and makes the scene over a cleared
    // picture. False when the scene cannot be made.
    bool open(const std::string& media);
    // Gives the scene back and returns to the working folder open() found (loading a course
    // changes into its folder). Nothing happens when the scene is not open.
    void close();

    // What the software device draws into, 640x480 0x00RRGGBB.
    std::vector<uint32_t> pixels;

private:
    std::filesystem::path workingFolder_;
    bool open_ = false;
};

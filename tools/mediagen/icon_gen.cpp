// Writes the program's icon in the freedesktop sizes: icon_gen <folder> <name> gives
// <folder>/<size>x<size>/apps/<name>.png for every size (the hicolor theme's layout).
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/testhost/test_host.h"
#include "tools/mediagen/program_pictures.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_gen <folder> <name>\n");
        return 2;
    }
    for (int size : mediagen::kIconSizes) {
        const std::string side = std::to_string(size);
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / (side + "x" + side) / "apps";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const mediagen::RgbImage icon = mediagen::programIcon(size);
        const std::string path = (folder / (std::string(argv[2]) + ".png")).string();
        if (!platform::writePng(path, icon.pixels.data(), icon.width, icon.height)) {
            std::fprintf(stderr, "icon_gen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

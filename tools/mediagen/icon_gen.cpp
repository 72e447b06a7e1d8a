// Writes the program's icon in the freedesktop sizes and as a scalable one:
// icon_gen <folder> <name> gives <folder>/<size>x<size>/apps/<name>.png for every size, with
// alpha, and <folder>/scalable/apps/<name>.svg (the hicolor theme's layout).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testhost/test_host.h"
#include "tools/mediagen/program_icon.h"

namespace fs = std::filesystem;

namespace {

fs::path appsFolder(const char* root, const std::string& theme) {
    const fs::path folder = fs::path(root) / theme / "apps";
    std::error_code error;
    fs::create_directories(folder, error);
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_gen <folder> <name>\n");
        return 2;
    }
    const std::string name = argv[2];
    for (int size : mediagen::kIconSizes) {
        const std::string side = std::to_string(size);
        const std::string path = (appsFolder(argv[1], side + "x" + side) / (name + ".png")).string();
        if (!platform::writePng(path, mediagen::programIcon(size).data(), size, size, platform::PngAlpha::Kept)) {
            std::fprintf(stderr, "icon_gen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    const std::string path = (appsFolder(argv[1], "scalable") / (name + ".svg")).string();
    std::ofstream svg(path, std::ios::binary);
    if (!(svg << mediagen::programIconSvg()) || !svg.flush()) {
        std::fprintf(stderr, "icon_gen: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

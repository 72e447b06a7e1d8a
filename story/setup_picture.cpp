#include "story/setup_picture.h"

#include "media/program_pictures.h"

namespace {
// The program's bitmap "BMPX"; a plain white picture of the window's size if it were
// ever missing, so the window still paints.
std::vector<uint32_t> loadSetupPicture() {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels = programPicturePixels("BMPX", width, height);
    if (width != kSetupPictureWidth || height != kSetupPictureHeight)
        pixels.assign(static_cast<size_t>(kSetupPictureWidth) * kSetupPictureHeight, 0x00FFFFFF);
    return pixels;
}
}  // namespace

const std::vector<uint32_t>& setupPicture() {
    static const std::vector<uint32_t> picture = loadSetupPicture();
    return picture;
}

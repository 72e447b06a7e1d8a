#include "tools/mediagen/pictures.h"

#include "tools/mediagen/bmp_writer.h"
#include "tools/mediagen/scene_render.h"
#include "tools/mediagen/vehicles.h"

namespace mediagen {

namespace {

// The opening background: the expressway at night from above, with a thin frame where the
// movie plays (480 x 360 at 80, 60).
RgbImage openingBackground() {
    SceneRender r(640, 480);
    const CourseSpec& course = *findCourse("A01");
    RoadLayout road = buildRoad(course);
    r.loadCourse(road, 2);
    float heading = r.chaseCamera(road, 262, -1, 40, 9, 3);
    r.begin();
    r.drawCourse(heading);
    RgbImage img = r.finish();
    // Darken everything a little so the movie stands out, then draw the frame.
    for (uint32_t& p : img.pixels) {
        uint32_t rr = (p >> 16) & 0xFF, gg = (p >> 8) & 0xFF, bb = p & 0xFF;
        p = ((rr * 3 / 5) << 16) | ((gg * 3 / 5) << 8) | (bb * 3 / 5);
    }
    const uint32_t frame = 0xC89A3C;
    img.fillRect(76, 56, 488, 2, frame);
    img.fillRect(76, 422, 488, 2, frame);
    img.fillRect(76, 56, 2, 368, frame);
    img.fillRect(562, 56, 2, 368, frame);
    img.fillRect(80, 60, 480, 360, 0x000000);
    return img;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> plainPictures() {
    std::vector<std::pair<std::string, std::string>> out;
    out.emplace_back("SYS/BG.bmp", encodeBmp24(openingBackground()));
    // The black picture the chapters show between scenes.
    IndexedImage black;
    black.width = 640;
    black.height = 480;
    black.palette = {0x000000, 0xFFFFFF};
    black.indices.assign(640 * 480, 0);
    out.emplace_back("GRP/S000.bmp", encodeBmp8(black));
    return out;
}

}  // namespace mediagen

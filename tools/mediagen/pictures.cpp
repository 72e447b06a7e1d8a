#include "tools/mediagen/pictures.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "tools/mediagen/bmp_writer.h"
#include "tools/mediagen/menu_sheets.h"
#include "tools/mediagen/movie.h"
#include "tools/mediagen/output.h"
#include "tools/mediagen/scene_render.h"
#include "tools/mediagen/scenery.h"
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

constexpr float kRad = 0.01745329f;

// The courses of free play in course-number order, which the course pictures follow.
const char* const kFreeCourses[8] = {"A01", "A02", "A03", "A04", "A06", "A08", "A07", "A09"};

// Pictures may be copied with black as the transparent colour, even in 16-bit modes where
// any colour darker than one step of 5-6-5 turns black: lift those a step.
void keepOpaque(RgbImage& img) {
    for (uint32_t& p : img.pixels)
        if (((p >> 19) & 31) == 0 && ((p >> 10) & 63) == 0 && ((p >> 3) & 31) == 0) p = 0x080808;
}

// Darkens a rectangle for the game's text and draws a thin frame round it.
void textPanel(RgbImage& img, int x, int y, int w, int h) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            uint32_t p = img.at(i, j);
            img.at(i, j) = (((p >> 16) & 0xFF) * 2 / 7) << 16 | (((p >> 8) & 0xFF) * 2 / 7) << 8 | ((p & 0xFF) * 2 / 7);
        }
    const uint32_t line = 0xC89A3C;
    img.fillRect(x, y, w, 1, line);
    img.fillRect(x, y + h - 1, w, 1, line);
    img.fillRect(x, y, 1, h, line);
    img.fillRect(x + w - 1, y, 1, h, line);
}

// A smaller copy of a rectangle, each target pixel the mean of its source area.
RgbImage shrink(const RgbImage& src, int sx, int sy, int sw, int sh, int w, int h) {
    RgbImage out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int x0 = sx + x * sw / w, x1 = std::max(x0 + 1, sx + (x + 1) * sw / w);
            int y0 = sy + y * sh / h, y1 = std::max(y0 + 1, sy + (y + 1) * sh / h);
            uint32_t r = 0, g = 0, b = 0, n = 0;
            for (int j = y0; j < y1; ++j)
                for (int i = x0; i < x1; ++i) {
                    uint32_t p = src.at(i, j);
                    r += (p >> 16) & 0xFF;
                    g += (p >> 8) & 0xFF;
                    b += p & 0xFF;
                    ++n;
                }
            out.at(x, y) = (r / n) << 16 | (g / n) << 8 | (b / n);
        }
    return out;
}

void paste(RgbImage& dst, const RgbImage& src, int x, int y) {
    for (int j = 0; j < src.height; ++j)
        for (int i = 0; i < src.width; ++i) dst.at(x + i, y + j) = src.at(i, j);
}

const XFile& vehicle(const std::vector<std::pair<std::string, XFile>>& list, const std::string& name) {
    for (const auto& [n, f] : list)
        if (n == name) return f;
    return list.front().second;
}

// A car placed on a course road at a section, in the right-hand lane.
void placeCar(SceneRender& r, const RoadLayout& road, const CarSpec& spec, float section, float lane,
              const std::vector<std::pair<std::string, XFile>>& cars, float wheelTime) {
    size_t k = static_cast<size_t>(section);
    float h = road.heading[k] * kRad;
    Vec3 p = road.centre[k] + Vec3{std::cos(h), 0, -std::sin(h)} * lane;
    for (const std::string& part : {spec.folder + "/" + spec.body, spec.folder + "/" + spec.wheels, "xxx/" + spec.aux}) {
        rm::AnimationSet* anim = nullptr;
        auto f = r.load(vehicle(cars, part), &anim);
        f->SetPosition(r.scene(), p.x, p.y, p.z);
        f->SetOrientation(r.scene(), std::sin(h), 0, std::cos(h), 0, 1, 0);
        if (anim) anim->SetTime(wheelTime);
        r.draw(f);
    }
}

// Course n's picture: the road from a little above, two cars on it.
RgbImage coursePicture(int n) {
    const CourseSpec& course = *findCourse(kFreeCourses[n]);
    RoadLayout road = buildRoad(course);
    SceneRender r(640, 480);
    r.loadCourse(road, 2);
    float section = static_cast<float>(course.finish) * (0.25f + 0.06f * static_cast<float>(n));
    // Out in the open: before any tunnel the view would fall in.
    CourseFeatures features = courseFeatures(road);
    for (const auto& [first, last] : features.tunnels)
        if (section + 4 >= static_cast<float>(first) && section <= static_cast<float>(last) + 2)
            section = static_cast<float>(first) - 12;
    // From the right-hand side, so the cars stand left of the panel the game writes in.
    float heading = r.chaseCamera(road, section, 4.5f, 16, 6, 9);
    r.begin();
    r.drawCourse(heading);
    auto cars = vehicleModels(2);
    placeCar(r, road, carSpecs()[static_cast<size_t>(n)], section + 0.3f, -1.8f, cars, 5);
    placeCar(r, road, carSpecs()[static_cast<size_t>((n + 3) % 8)], section + 1.2f, -3.6f, cars, 45);
    return r.finish();
}

// Car type k's picture: the car seen from the front quarter, standing on a course at night.
RgbImage carPicture(int k) {
    const CourseSpec& course = *findCourse(kFreeCourses[(k + 2) % 8]);
    RoadLayout road = buildRoad(course);
    SceneRender r(640, 480);
    r.loadCourse(road, 2);
    float section = 90.0f + 7.0f * static_cast<float>(k);
    size_t s = static_cast<size_t>(section);
    float h = road.heading[s] * kRad;
    Vec3 fwd{std::sin(h), 0, std::cos(h)}, right{std::cos(h), 0, -std::sin(h)};
    Vec3 car = road.centre[s] + right * 1.0f;
    Vec3 eye = car + fwd * 6.8f - right * 4.0f + Vec3{0, 1.8f, 0};
    // Look past the car (to its left, the camera.s right) so that it stands left of and above
    // the panel the game writes in.
    Vec3 look = car - right * 0.8f + Vec3{0, 0.3f, 0} - eye;
    r.camera()->SetPosition(r.scene(), eye.x, eye.y, eye.z);
    r.camera()->SetOrientation(r.scene(), look.x, look.y, look.z, 0, 1, 0);
    float camHeading = std::atan2(look.x, look.z) / kRad;
    if (camHeading < 0) camHeading += 360;
    r.begin();
    r.drawCourse(camHeading);
    auto cars = vehicleModels(2);
    placeCar(r, road, carSpecs()[static_cast<size_t>(k)], section, 1.0f, cars, 80);
    return r.finish();
}

// The records table: a dark board with a header band, eight course rows and a hint area;
// below the board (rows 480-504) the bar the game copies over the current course's row.
RgbImage recordsBoard(const RgbImage& view) {
    RgbImage img(640, 504, 0);
    for (int y = 0; y < 480; ++y) {
        uint32_t v = static_cast<uint32_t>(10 + y * 22 / 480);
        img.fillRect(0, y, 640, 1, (v / 2) << 16 | (v / 2) << 8 | v);
    }
    // A dim band of the expressway above the table.
    for (int y = 0; y < 88; ++y)
        for (int x = 0; x < 640; ++x) {
            uint32_t p = view.at(x, y + 150);
            img.at(x, y) = (((p >> 16) & 0xFF) / 3) << 16 | (((p >> 8) & 0xFF) / 3) << 8 | ((p & 0xFF) / 3);
        }
    img.fillRect(0, 88, 640, 2, 0xC89A3C);
    img.fillRect(0, 92, 640, 28, 0x1C2A48);
    img.fillRect(0, 120, 640, 2, 0xC89A3C);
    for (int i = 0; i < 8; ++i) img.fillRect(0, 126 + 32 * i, 640, 30, i % 2 ? 0x141C30 : 0x18223A);
    img.fillRect(0, 384, 640, 2, 0xC89A3C);
    for (int x : {214, 360, 504}) img.fillRect(x, 92, 1, 292, 0x3A4A6A);
    // The current-row bar: amber, brighter in the middle.
    for (int y = 480; y < 504; ++y) {
        int d = std::abs(2 * (y - 480) - 23);
        uint32_t r = static_cast<uint32_t>(150 - d * 3), g = static_cast<uint32_t>(96 - d * 2), b = 24;
        img.fillRect(0, y, 640, 1, r << 16 | g << 8 | b);
    }
    return img;
}

// The choice cursor: a right-pointing mark in the top-left 24 x 24, on black (transparent).
RgbImage choiceCursor() {
    RgbImage img(32, 32, 0);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            int dy = std::abs(y - 12);
            if (x >= 3 && x <= 3 + (12 - dy) * 3 / 2 && dy <= 9) img.at(x, y) = dy >= 8 || x >= 1 + (12 - dy) * 3 / 2 ? 0x6A4410 : 0xF0B840;
        }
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

    // Course and car pictures with their thumbnail sheets; the game writes the names and
    // descriptions into the dark panel at (272, 272).
    RgbImage courseSheet(512, 640), carSheet(512, 640), loading, banner;
    for (int n = 0; n < 8; ++n) {
        RgbImage pic = coursePicture(n);
        keepOpaque(pic);
        if (n == 5) loading = pic;
        if (n == 0) banner = pic;
        paste(courseSheet, shrink(pic, 0, 40, 640, 400, 256, 160), (n / 4) * 256, (n % 4) * 160);
        textPanel(pic, 260, 262, 372, 164);
        keepOpaque(pic);
        out.emplace_back("SYS/sys" + std::to_string(20 + n) + ".bmp", encodeBmp24(pic));

        RgbImage car = carPicture(n);
        keepOpaque(car);
        paste(carSheet, shrink(car, 30, 100, 416, 260, 256, 160), (n / 4) * 256, (n % 4) * 160);
        textPanel(car, 260, 262, 372, 164);
        keepOpaque(car);
        out.emplace_back("SYS/sys" + std::to_string(30 + n) + ".bmp", encodeBmp24(car));
    }
    out.emplace_back("SYS/sys16.bmp", encodeBmp24(courseSheet));
    out.emplace_back("SYS/sys17.bmp", encodeBmp24(carSheet));
    {
        // The loading picture: the expressway at night, darker.
        for (uint32_t& p : loading.pixels)
            p = (((p >> 16) & 0xFF) / 2) << 16 | (((p >> 8) & 0xFF) / 2) << 8 | ((p & 0xFF) / 2);
        keepOpaque(loading);
        out.emplace_back("SYS/sys18.bmp", encodeBmp24(loading));
    }
    out.emplace_back("SYS/sys38.bmp", encodeBmp24(recordsBoard(banner)));
    out.emplace_back("SYS/sys07.bmp", encodeBmp24(choiceCursor()));
    // Menus and scenes with their words.
    for (auto& p : menuPictures()) out.push_back(std::move(p));
    for (auto& p : scenePictures()) out.push_back(std::move(p));
    return out;
}

}  // namespace mediagen

namespace mediagen {

std::vector<std::string> generateRendered(const GenerateOptions& options, std::vector<std::string>& errors) {
    std::vector<std::string> files;
    auto write = [&](const std::string& rel, const std::string& bytes) {
        if (writeFileIfChanged(options.outputFolder + "/" + rel, bytes))
            files.push_back(rel);
        else
            errors.push_back("cannot write " + rel);
    };
    for (auto& [rel, bytes] : plainPictures()) write(rel, bytes);
    for (const std::string& text : takeLabelFailures()) errors.push_back("a picture cannot show \"" + text + "\" whole");
    // The opening movie carries the title music.
    std::ifstream in(options.recipeFolder + "/music.txt", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> ignored;
    auto recipes = parseMusicRecipes(text, ignored);
    const MusicRecipe* title = nullptr;
    for (const auto& r : recipes)
        if (r.name == "BGM020") title = &r;
    if (!title) {
        errors.push_back("music.txt has no BGM020 for the opening movie");
        return files;
    }
    MovieOptions movie;
    movie.threads = options.threads;
    write("SYS/OP.avi", openingMovie(*title, movie));
    return files;
}

}  // namespace mediagen

/*
 * Draws the game's menu label sheets, its menu backgrounds and the story's scene pictures, each as
 * 24-bit BMP bytes. sheetLayouts lists every label sheet as cells placed at regions from the core
 * sheet definitions. drawSheet paints those cells, and menuSheetRegions exports the text, pip and
 * highlighted-slot cells of the same layouts, so the pictures and the region list come from one
 * source. Backgrounds and scenes start from a rendered night view of a course, from nightCity, or
 * from flat fills. Shading, frames and labels are then added with small pixel helpers, and
 * keepOpaque runs on every picture before encoding except the headlights overlay.
 */
#include "tools/mediagen/menu_sheets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <functional>

#include "core/menu_sheets.h"
#include "tools/mediagen/bmp_writer.h"
#include "tools/mediagen/label_text.h"
#include "tools/mediagen/rng.h"
#include "tools/mediagen/scene_render.h"
#include "tools/mediagen/scenery.h"

namespace mediagen {

namespace {

// What a cell is drawn as: a plain or highlighted label, a mark, an empty slot the game fills, a
// pip off or on, or the cap beside a list row.
enum class Cell { Normal, High, Mark, Blank, BlankHigh, PipOff, PipOn, Cap };

struct SheetCell {
    int x, y, w, h;
    Cell kind;
    std::string text;
    int textHeight = 16;
    // Stay -1 unless the cell is a highlighted form, and menuSheetRegions passes them on
    // unchanged.
    int normalX = -1, normalY = -1;  // for highlighted forms: where the normal form is
};

struct SheetLayout {
    std::string name;
    int width, height;
    std::vector<SheetCell> cells;
};

// Copies the region's rectangle, and for a highlighted form records the top-left of its normal
// form.
void cell(SheetLayout& s, const sheet::Region& r, Cell kind, const std::string& text = "",
          int height = 16, const sheet::Region* normal = nullptr) {
    SheetCell c{r.x, r.y, r.w, r.h, kind, text, height};
    if (normal) {
        c.normalX = normal->x;
        c.normalY = normal->y;
    }
    s.cells.push_back(c);
}

// Both forms of a label: `normal` and `high` drawn as a plain and a highlighted cell.
void label(SheetLayout& s, const sheet::Label& l, const std::string& text, int height = 16,
           Cell normal = Cell::Normal, Cell high = Cell::High) {
    // The highlighted cell is linked back to the normal one, so the region list can pair them.
    cell(s, l.normal, normal, text, height);
    cell(s, l.high(), high, text, height, &l.normal);
}

// The marks of the slot lists: a row marked once, an empty slot marked, a finished save or
// load. Both the title's label sheet and the system menu's share them.
void slotMarks(SheetLayout& s) {
    cell(s, sheet::kMarkConfirm, Cell::Mark, "再按一次确定", 16);
    cell(s, sheet::kMarkEmptySlot, Cell::Mark, "空白存档", 16);
    cell(s, sheet::kMarkDone, Cell::Mark, "完成！", 20);
}

// The twelve slot rows: the game writes chapter and time on both forms.
void slotRows(SheetLayout& s) {
    // Twelve slot rows with empty text: a Blank normal form and a BlankHigh highlighted form.
    for (int r = 0; r < 12; ++r) label(s, sheet::slotRow(r), "", 16, Cell::Blank, Cell::BlankHigh);
}

// A list sheet: the texts column (the game writes in it) and the cap drawn beside a
// highlighted row.
SheetLayout listSheet(const std::string& name) {
    // Twelve rows, each an empty text cell the game writes into plus a "←" cap at height 20.
    SheetLayout s{name, sheet::kListWidth, sheet::kListHeight, {}};
    for (int r = 0; r < 12; ++r) {
        cell(s, sheet::listText(r), Cell::Blank);
        cell(s, sheet::listCap(r), Cell::Cap, "←", 20);
    }
    return s;
}

// Indexed by row 0..7 in both the car and course lists of the pre-race sheet.
const char* const kCourseNames[8] = {"港湾线", "羽田－大黑", "机场线", "湾岸线", "环状线", "新环状线", "七曲弯1", "七曲弯2"};
const char* const kCarLabels[8] = {"GTA", "R", "HF", "NS", "RSR", "S13", "SL", "WRX"};

// Rebuilt on every call; menuSheetRegions and menuPictures each call it and see the same layout.
std::vector<SheetLayout> sheetLayouts() {
    std::vector<SheetLayout> all;
    {
        // Title menu labels: items, chapters, load rows, extras, marks.
        SheetLayout s{"SYS/sys09.bmp", sheet::kTitleLabelsWidth, sheet::kLabelsHeight, {}};
        const char* items[6] = {"画廊", "章节选择", "读取进度", "自由模式", "特别收录", "退出游戏"};
        for (int i = 0; i < 6; ++i) label(s, sheet::menuItem(i), items[i], 20);
        const char* chapters[6] = {"第一章", "第二章", "第三章", "第四章", "第五章", "第六章"};
        for (int r = 0; r < 6; ++r) label(s, sheet::chapterRow(r), chapters[r]);
        const char* extras[11] = {"回放一", "回放二", "回放三", "回放四", "回放五", "回放六",
                                  "回放七", "回放八", "回放九", "下一首", "上一首"};
        for (int r = 0; r < 11; ++r) label(s, sheet::extrasRow(r), extras[r]);
        slotRows(s);
        slotMarks(s);
        all.push_back(s);
    }
    all.push_back(listSheet("SYS/sys10.bmp"));
    {
        // System menu labels: return, save, load, quit (items 3 and 4 do not exist here).
        SheetLayout s{"SYS/sys04.bmp", sheet::kSystemLabelsWidth, sheet::kLabelsHeight, {}};
        // Index and text pairs, because the system sheet uses menu item indices 0, 1, 2 and 5.
        const std::pair<int, const char*> items[4] = {{0, "返回故事"}, {1, "保存进度"}, {2, "读取进度"}, {5, "返回标题"}};
        for (auto [i, text] : items) label(s, sheet::menuItem(i), text, 20);
        slotRows(s);
        slotMarks(s);
        all.push_back(s);
    }
    all.push_back(listSheet("SYS/sys05.bmp"));
    {
        SheetLayout s{"SYS/sys06.bmp", sheet::kPauseWidth, sheet::kPauseHeight, {}};
        label(s, sheet::pauseItem(0), "继续比赛", 20);
        label(s, sheet::pauseItem(1), "放弃比赛", 20);
        all.push_back(s);
    }
    {
        // Pre-race menu labels, the car and course lists, the two forms of "back".
        SheetLayout s{"SYS/sys14.bmp", sheet::kPreRaceLabelsWidth, sheet::kPreRaceLabelsHeight, {}};
        const char* items[5] = {"开始比赛", "赛道", "赛车", "车辆设定", "练习行驶"};
        for (int i = 0; i < 5; ++i) label(s, sheet::preRaceItem(i), items[i], 20);
        label(s, sheet::kStoryBack, "返回", 20);
        label(s, sheet::kFreeBack, "返回标题", 20);
        for (int n = 0; n < 8; ++n) {
            label(s, sheet::carRow(n), kCarLabels[n], 20);
            label(s, sheet::courseRow(n), kCourseNames[n], 16);
        }
        all.push_back(s);
    }
    {
        // Tuning screen: row labels, engine classes, level and point pips.
        SheetLayout s{"SYS/sys02.bmp", sheet::kTuningWidth, sheet::kTuningHeight, {}};
        const char* rows[6] = {"设定完成", "引擎", "动力", "转向", "刹车", "车身"};
        for (int r = 0; r < 6; ++r) label(s, sheet::tuningRow(r), rows[r], 20);
        const char* classes[3] = {"标准型", "强化型", "竞技型"};
        for (int c = 0; c < 3; ++c) label(s, sheet::engineClass(c), classes[c], 16);
        // Pips carry no text; menuSheetRegions still exports them by their kind.
        label(s, sheet::kLevelPip, "", 16, Cell::PipOff, Cell::PipOn);
        label(s, sheet::kPointPip, "", 16, Cell::PipOff, Cell::PipOn);
        all.push_back(s);
    }
    return all;
}

// Blends each RGB channel linearly by t/n with truncating division, and drops the top byte; for a
// = 0x000000, b = 0xFF0000, t = 1, n = 3 the red channel is 85. n must not be 0.
uint32_t mix(uint32_t a, uint32_t b, int t, int n) {
    auto ch = [&](int s) {
        int ca = static_cast<int>((a >> s) & 0xFF), cb = static_cast<int>((b >> s) & 0xFF);
        return static_cast<uint32_t>(ca + (cb - ca) * t / n) << s;
    };
    return ch(16) | ch(8) | ch(0);
}

void gradient(RgbImage& img, int x, int y, int w, int h, uint32_t top, uint32_t bottom) {
    // max(1, h - 1) keeps a one-row band from dividing by zero; for h > 1 the first row is exactly
    // `top` and the last exactly `bottom`.
    for (int j = 0; j < h; ++j) img.fillRect(x, y + j, w, 1, mix(top, bottom, j, std::max(1, h - 1)));
}

// A one-pixel outline on the rectangle's inner edge.
void frame(RgbImage& img, int x, int y, int w, int h, uint32_t colour) {
    img.fillRect(x, y, w, 1, colour);
    img.fillRect(x, y + h - 1, w, 1, colour);
    img.fillRect(x, y, 1, h, colour);
    img.fillRect(x + w - 1, y, 1, h, colour);
}

constexpr uint32_t kGold = 0xC89A3C;

void drawCell(RgbImage& img, const SheetCell& c) {
    // Text colour and outline are set only for kinds that carry text; the others leave the style
    // at its defaults.
    LabelStyle style;
    style.height = c.textHeight;
    switch (c.kind) {
        case Cell::Normal:
            gradient(img, c.x, c.y, c.w, c.h, 0x26324E, 0x121A2C);
            frame(img, c.x + 1, c.y + 1, c.w - 2, c.h - 2, 0x3A4A6A);
            style.colour = 0xD8E0F0;
            style.outline = 0x000050;
            break;
        case Cell::High:
            gradient(img, c.x, c.y, c.w, c.h, 0xE0A838, 0x8A5410);
            frame(img, c.x + 1, c.y + 1, c.w - 2, c.h - 2, 0xFFE090);
            style.colour = 0xFFFFFF;
            style.outline = 0x502800;
            break;
        case Cell::Mark:
            gradient(img, c.x, c.y, c.w, c.h, 0x3A1010, 0x200808);
            frame(img, c.x + 1, c.y + 1, c.w - 2, c.h - 2, kGold);
            style.colour = 0xFFD060;
            style.outline = 0x300000;
            break;
        case Cell::Blank:
            gradient(img, c.x, c.y, c.w, c.h, 0x1A2238, 0x10162A);
            img.fillRect(c.x, c.y + c.h - 1, c.w, 1, 0x2E3A58);
            break;
        case Cell::BlankHigh:
            gradient(img, c.x, c.y, c.w, c.h, 0x7A5418, 0x4A300C);
            // The highlighted slot is framed on its outer edge, not inset like the labels.
            frame(img, c.x, c.y, c.w, c.h, 0xFFC860);
            break;
        case Cell::Cap:
            gradient(img, c.x, c.y, c.w, c.h, 0xE0A838, 0x8A5410);
            style.colour = 0xFFFFFF;
            style.outline = 0x502800;
            break;
        case Cell::PipOff:
        // A 4-pixel dark margin surrounds the pip's gradient, framed one pixel outside the
        // gradient.
        case Cell::PipOn: {
            bool on = c.kind == Cell::PipOn;
            img.fillRect(c.x, c.y, c.w, c.h, 0x141A28);
            int inset = 4;
            gradient(img, c.x + inset, c.y + inset, c.w - 2 * inset, c.h - 2 * inset, on ? 0xFFE070 : 0x38405A,
                     on ? 0xD07810 : 0x242A3C);
            frame(img, c.x + inset - 1, c.y + inset - 1, c.w - 2 * inset + 2, c.h - 2 * inset + 2, on ? 0xFFF0B0 : 0x505A78);
            break;
        }
    }
    // Text is drawn last, centred over whatever ground the kind painted.
    if (!c.text.empty()) drawLabelCentred(img, c.x, c.y, c.w, c.h, c.text, style);
}

RgbImage drawSheet(const SheetLayout& s) {
    // Room no cell uses stays a plain dark ground (never black: copies may be keyed).
    RgbImage img(s.width, s.height, 0x0C1020);
    // Cells are drawn in list order, so a later cell overlapping an earlier one covers it.
    for (const SheetCell& c : s.cells) drawCell(img, c);
    keepOpaque(img);
    return img;
}

// ---- canvases ----------------------------------------------------------------------

// The expressway at night from the chase position, out in the open.
RgbImage nightView(const char* courseId, float fraction, float lateral, float back, float up, float pitch) {
    // Renders at 640×480 with detail 2, using the chase camera at a fraction of the course's
    // finish section.
    const CourseSpec& course = *findCourse(courseId);
    RoadLayout road = buildRoad(course);
    SceneRender r(640, 480);
    r.loadCourse(road, 2);
    // Fraction 0.42 of a finish of 200 gives section 84.
    float section = static_cast<float>(course.finish) * fraction;
    CourseFeatures features = courseFeatures(road);
    // A section within 6 before to 2 after a tunnel moves to 14 before its start, so with a tunnel
    // at 100..120 a section of 97 becomes 86. Later tunnels are checked against the moved value.
    for (const auto& [first, last] : features.tunnels)
        if (section + 6 >= static_cast<float>(first) && section <= static_cast<float>(last) + 2)
            section = static_cast<float>(first) - 14;
    // Sections below 10 are raised to 10.
    float heading = r.chaseCamera(road, std::max(section, 10.0f), lateral, back, up, pitch);
    r.begin();
    r.drawCourse(heading);
    return r.finish();
}

// Scales each channel by num/den and adds the tint's channel, capped at 255; 0x90 at 1/3 plus 0x10
// gives 0x40. A num above den brightens.
void shade(RgbImage& img, int x, int y, int w, int h, int num, int den, uint32_t tint = 0) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            uint32_t p = img.at(i, j);
            auto ch = [&](int s) {
                uint32_t v = ((p >> s) & 0xFF) * static_cast<uint32_t>(num) / static_cast<uint32_t>(den) + ((tint >> s) & 0xFF);
                return std::min<uint32_t>(v, 255) << s;
            };
            img.at(i, j) = ch(16) | ch(8) | ch(0);
        }
}

// The place every menu opens its pages: (224, 80)-(608, 464), darkened with a gold frame.
void pagePanel(RgbImage& img) {
    // Darkens the 384×384 page area to a third and frames it 2 pixels outside.
    shade(img, 224, 80, 384, 384, 1, 3, 0x040610);
    frame(img, 222, 78, 388, 388, kGold);
}

// The column the menu items sit in.
void itemColumn(RgbImage& img, int top, int bottom) {
    shade(img, 24, top, 176, bottom - top, 1, 2, 0x02030A);
    frame(img, 24, top, 176, bottom - top, 0x3A4A6A);
}

// Headline text in pale gold with a dark outline.
void title(RgbImage& img, int x, int y, const std::string& text, int height = 28) {
    LabelStyle style;
    style.height = height;
    style.colour = 0xFFE6A0;
    style.outline = 0x301800;
    drawLabel(img, x, y, text, style);
}

// Secondary text; only height and colour are set, and the outline stays at its default.
void note(RgbImage& img, int x, int y, const std::string& text, int height = 16) {
    LabelStyle style;
    style.height = height;
    style.colour = 0xC8D0E0;
    drawLabel(img, x, y, text, style);
}

RgbImage titleCanvas() {
    RgbImage img = nightView("A09", 0.42f, -1.5f, 9, 4, 9);
    // Darkens the whole view to 4/5 before the panels, so the panels end up darker still.
    shade(img, 0, 0, 640, 480, 4, 5);
    itemColumn(img, 24, 264);
    itemColumn(img, 424, 472);
    pagePanel(img);
    title(img, 236, 20, "岚屿ＮＯＶＲＡ", 40);
    note(img, 440, 62, "夜之高速公路", 14);
    return img;
}

RgbImage systemCanvas() {
    RgbImage img = nightView("A03", 0.55f, 2.0f, 12, 5, 12);
    shade(img, 0, 0, 640, 480, 1, 2, 0x060810);
    itemColumn(img, 24, 168);
    itemColumn(img, 424, 472);
    pagePanel(img);
    title(img, 236, 28, "系统菜单");
    return img;
}

RgbImage preRaceCanvas(bool story) {
    RgbImage img = nightView(story ? "A02" : "A06", story ? 0.3f : 0.6f, 0.5f, 8, 3, 8);
    shade(img, 0, 0, 640, 480, 3, 5);
    itemColumn(img, 24, 264);
    itemColumn(img, 424, 472);
    pagePanel(img);
    // Frames round the thumbnails the game draws at (352, 80) and (352, 272).
    frame(img, 350, 78, 260, 164, kGold);
    frame(img, 350, 270, 260, 164, kGold);
    note(img, 352, 246, "赛道");
    note(img, 352, 438, "赛车");
    title(img, 236, 28, story ? "比赛准备" : "自由模式");
    return img;
}

RgbImage tuningCanvas() {
    RgbImage img = nightView("A04", 0.5f, 3.0f, 10, 2, 4);
    shade(img, 0, 0, 640, 480, 2, 5, 0x040408);
    // A short column, 48 pixels tall, for the single tuning item at the top.
    itemColumn(img, 24, 24 + 48);
    // Bands behind each row: labels at y 176 .. 368, their values from x 260.
    for (int y : {176, 224, 272, 320, 368}) {
        shade(img, 24, y - 4, 584, 40, 1, 2);
        frame(img, 24, y - 4, 584, 40, 0x3A4A6A);
    }
    // The remaining-points band, set apart by its gold frame.
    shade(img, 24, 412, 584, 40, 1, 2);
    frame(img, 24, 412, 584, 40, kGold);
    note(img, 48, 420, "剩余点数", 20);
    title(img, 236, 28, "车辆设定");
    note(img, 236, 70, "左右键调整数值，在“设定完成”按按钮１结束", 14);
    return img;
}

RgbImage picturePage() {
    RgbImage img = nightView("A01", 0.35f, -2.5f, 14, 6, 10);
    // Only the bottom strip is darkened, behind the title and notes.
    shade(img, 0, 380, 640, 100, 1, 3);
    title(img, 40, 392, "岚屿ＮＯＶＲＡ", 40);
    note(img, 40, 440, "深夜的高速公路上，引擎声从未停歇。", 16);
    note(img, 480, 456, "按按钮１返回", 14);
    return img;
}


// ---- scene pictures ------------------------------------------------------------------

// The city at night seen from across the bay: towers with lit windows, the moon, the
// expressway's lamps along the shore.
// The city across the water: the textured city of A01 seen from beside the expressway,
// its lights mirrored in the bay below.
RgbImage nightCity() {
    const CourseSpec& course = *findCourse("A01");
    RoadLayout road = buildRoad(course);
    SceneRender r(640, 480);
    r.loadCourse(road, 2);
    // Section 300 of A01 is the fixed point the view is built from.
    const size_t k = 300;
    // Degrees to radians for the trigonometry below.
    const float heading = road.heading[k], a = heading * 3.14159265f / 180;
    // Right and forward on the ground plane; with a heading of 0, forward is +z and right is +x.
    Vec3 right{std::cos(a), 0, -std::sin(a)}, fwd{std::sin(a), 0, std::cos(a)};
    // Stands 150 units to the left of the road centre, 40 back and 6 up, so the road and city lie
    // across to the right.
    Vec3 eye = road.centre[k] - right * 150.0f - fwd * 40.0f + Vec3{0, 6, 0};
    // Looks mostly rightwards, a quarter forward and slightly upwards.
    Vec3 look = right + fwd * 0.25f + Vec3{0, 0.06f, 0};
    r.camera()->SetPosition(r.scene(), eye.x, eye.y, eye.z);
    r.camera()->SetOrientation(r.scene(), look.x, look.y, look.z, 0, 1, 0);
    // The camera's heading in degrees from its look direction, moved into 0..360 for drawCourse.
    float camHeading = std::atan2(look.x, look.z) * 180 / 3.14159265f;
    if (camHeading < 0) camHeading += 360;
    r.begin();
    r.drawCourse(camHeading);
    RgbImage img = r.finish();
    // The bay: the city upside down, darker, broken into ripples.
    const int water = 330;
    // Seeded with a fixed value, so the ripple pattern is the same each time.
    Rng rng(8);
    for (int y = water; y < 480; ++y) {
        // Mirrors about row 330: row 330 reads row 329, row 331 reads row 328, and row 479 reads
        // row 180.
        int from = std::max(0, 2 * water - y - 1);
        // A sine sway of up to 3 pixels per row plus a random shift of -1..1.
        int shift = static_cast<int>(3 * std::sin(static_cast<float>(y) * 0.9f)) + rng.between(-1, 1);
        for (int x = 0; x < 640; ++x) {
            uint32_t p = img.at(std::clamp(x + shift, 0, 639), from);
            // Keeps 2/5 of the reflected colour over a near-black blue, so the water is darker
            // than the city.
            img.at(x, y) = mix(0x04060E, p, 2, 5);
        }
    }
    img.fillRect(0, water - 4, 640, 4, 0x3A3A48);
    // Lamps every 32 pixels along the shore, just above the water line.
    for (int x = 8; x < 640; x += 32) img.fillRect(x, water - 12, 3, 8, 0xFFD890);
    return img;
}

// A garage at night: a shutter, a work lamp's cone on the floor, tools on the wall.
RgbImage garage() {
    RgbImage img(640, 480);
    gradient(img, 0, 0, 640, 320, 0x2A2620, 0x1A1814);
    // Shutter slats every 12 rows.
    for (int y = 40; y < 300; y += 12) img.fillRect(120, y, 400, 2, 0x3A342A);
    frame(img, 118, 38, 404, 264, 0x5A5040);
    gradient(img, 0, 320, 640, 160, 0x302A22, 0x100E0C);
    // The lamp and its light on the floor.
    img.fillRect(316, 0, 8, 60, 0x40403A);
    img.fillRect(296, 60, 48, 10, 0xF0E0B0);
    for (int y = 70; y < 480; ++y) {
        // The cone widens by 5/8 pixel per row, from a half-width of 24 at row 70 to 274 at row
        // 470, and is clipped to the picture.
        int half = 24 + (y - 70) * 5 / 8;
        // A factor of 6/5 plus a warm tint brightens the floor under the lamp.
        shade(img, std::max(0, 320 - half), y, std::min(640, 320 + half) - std::max(0, 320 - half), 1, 6, 5, 0x0C0A04);
    }
    // A car's silhouette under the lamp, and the tool board.
    img.fillRect(180, 420, 280, 10, 0x6A6A70);
    img.fillRect(200, 360, 240, 50, 0xD8DCE0);
    img.fillRect(240, 330, 150, 34, 0xC8CCD4);
    img.fillRect(250, 336, 130, 20, 0x5A7090);
    // Two black wheels, centred at x 226 and 414.
    for (int x : {226, 414}) img.fillRect(x - 18, 400, 36, 28, 0x080808);
    img.fillRect(540, 120, 80, 140, 0x3A3024);
    // Six tools with heights and positions that vary by k % 2 and k % 3.
    for (int k = 0; k < 6; ++k) img.fillRect(552 + 10 * k, 140 + 12 * (k % 3), 4, 60 + 10 * (k % 2), 0x8A8A90);
    return img;
}

// A chapter's title card: a view of its course and the chapter's name.
RgbImage titleCard(int chapter) {
    // chapter must be 0..5, since it indexes all three arrays.
    static const char* const courses[6] = {"A02", "A02", "A03", "A04", "A06", "A09"};
    static const char* const names[6] = {"第一章", "第二章", "第三章", "第四章", "第五章", "终章"};
    static const char* const lines[6] = {"夜路", "机场线", "双影", "七曲弯", "信", "夜之王"};
    // The camera swaps sides with each chapter and moves further back as chapters go on; chapter 3
    // uses fraction 0.5, lateral 2.5, back 12 and up 3.
    RgbImage img = nightView(courses[chapter], 0.2f + 0.1f * static_cast<float>(chapter), chapter % 2 ? 2.5f : -2.5f,
                             9 + chapter, 3 + chapter % 3, 8);
    shade(img, 0, 0, 640, 480, 1, 2);
    // The band behind the text is darkened a second time, to a quarter of the view's brightness.
    shade(img, 0, 190, 640, 100, 1, 2);
    img.fillRect(0, 188, 640, 2, kGold);
    img.fillRect(0, 290, 640, 2, kGold);
    LabelStyle big;
    big.height = 48;
    big.colour = 0xFFE6A0;
    big.outline = 0x301800;
    drawLabelCentred(img, 0, 196, 640, 52, names[chapter], big);
    LabelStyle small;
    small.height = 24;
    drawLabelCentred(img, 0, 252, 640, 30, lines[chapter], small);
    return img;
}

// Works on its own copy of the image and darkens it to 2/5. The second line is drawn only when
// `small` is not empty.
RgbImage captionPicture(RgbImage img, const std::string& big, const std::string& small, uint32_t colour) {
    shade(img, 0, 0, 640, 480, 2, 5);
    LabelStyle b;
    b.height = 56;
    b.colour = colour;
    b.outline = 0x100010;
    drawLabelCentred(img, 0, 180, 640, 64, big, b);
    if (!small.empty()) {
        LabelStyle s;
        s.height = 20;
        drawLabelCentred(img, 0, 260, 640, 28, small, s);
    }
    return img;
}

// Night view helpers for the story's scenes.
void tintByDarkness(RgbImage& img, int top, int bottom, uint32_t high, uint32_t low) {
    // Each row's sky colour runs from `high` at `top` to `low` at `bottom`, and bottom must differ
    // from top.
    for (int y = 0; y < img.height; ++y) {
        uint32_t sky = mix(high, low, std::clamp(y - top, 0, bottom - top), bottom - top);
        for (int x = 0; x < img.width; ++x) {
            uint32_t p = img.at(x, y);
            // The average of the three channels.
            int lum = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
            // A pixel with an average of 64 or more keeps its own colour; darker pixels take the
            // sky colour in proportion, so an average of 32 is about half and half.
            img.at(x, y) = mix(sky, p, std::min(lum * 4, 255), 255);
        }
    }
}

RgbImage tunnelView() {
    const CourseSpec& course = *findCourse("A03");
    RoadLayout road = buildRoad(course);
    CourseFeatures features = courseFeatures(road);
    // Five sections inside A03's first tunnel, or section 60 when the course has none.
    float section = features.tunnels.empty() ? 60.0f : static_cast<float>(features.tunnels.front().first + 5);
    SceneRender r(640, 480);
    r.loadCourse(road, 2);
    float heading = r.chaseCamera(road, section, 0, 4, 2, 4);
    r.begin();
    r.drawCourse(heading);
    return r.finish();
}

RgbImage parkingArea() {
    RgbImage img = nightCity();
    shade(img, 0, 0, 640, 480, 1, 2);
    gradient(img, 0, 300, 640, 180, 0x2A2A30, 0x141418);
    // Parking lines every 86 pixels, with the cars centred between them.
    for (int k = 0; k < 7; ++k) img.fillRect(40 + 86 * k, 330, 3, 150, 0xD8D8D8);
    // Fixed seed, so the cars' colours come out the same each time.
    Rng rng(21);
    const uint32_t paint[5] = {0xC0C4CC, 0x8A1C1C, 0x1C3A8A, 0xE0E0E0, 0x202428};
    for (int k = 0; k < 6; ++k) {
        int x = 52 + 86 * k;
        uint32_t c = paint[rng.between(0, 4)];
        img.fillRect(x, 380, 64, 40, c);
        // The roof is the body colour taken a third of the way to black.
        img.fillRect(x + 10, 360, 44, 22, mix(c, 0x000000, 1, 3));
        img.fillRect(x + 14, 364, 36, 14, 0x3A4A60);
        img.fillRect(x + 4, 404, 8, 5, 0xFF3020);
        img.fillRect(x + 52, 404, 8, 5, 0xFF3020);
    }
    // Vending machines glowing on the right.
    for (int k = 0; k < 3; ++k) {
        img.fillRect(470 + 44 * k, 230, 38, 90, 0xE8ECF4);
        img.fillRect(474 + 44 * k, 236, 30, 40, k == 1 ? 0xD04040 : 0x3070D0);
        // A factor of 5/4 plus a tint brightens the ground in front of each machine.
        shade(img, 460 + 44 * k, 320, 58, 30, 5, 4, 0x101418);
    }
    return img;
}

RgbImage bayBridge() {
    RgbImage img(640, 480);
    gradient(img, 0, 0, 640, 260, 0x04081A, 0x18244A);
    gradient(img, 0, 260, 640, 220, 0x0A1230, 0x02040C);
    // Two towers, their cables and the deck with its lamps, mirrored in the water.
    for (int tx : {180, 470}) {
        img.fillRect(tx - 6, 90, 12, 180, 0x3A4460);
        img.fillRect(tx - 14, 120, 28, 6, 0x3A4460);
        for (int k = 1; k <= 8; ++k) {
            for (int s : {-1, 1}) {
                int ex = tx + s * k * 18;
                for (int t = 0; t <= 40; ++t) {
                    // Each cable is plotted as 41 points from the tower at y 100 down to the deck
                    // at y 230, and points off the picture are skipped.
                    int x = tx + (ex - tx) * t / 40, y = 100 + (230 - 100) * t / 40;
                    if (x >= 0 && x < 640) img.at(x, y) = 0x5A6480;
                }
            }
        }
    }
    img.fillRect(0, 230, 640, 8, 0x2A3048);
    for (int x = 6; x < 640; x += 20) {
        img.fillRect(x, 224, 3, 6, 0xFFD890);
        // Lamp reflections sit 6 rows apart, shifting sideways by (y / 6) % 3 and fading into the
        // water colour with depth.
        for (int y = 270; y < 480; y += 6) img.fillRect(x - 1 + (y / 6) % 3, y, 4, 1, mix(0x6A5838, 0x0A1230, y - 270, 210));
    }
    return img;
}

RgbImage rooftop() {
    RgbImage img = nightCity();
    // The roof's edge and its railing in front of the city.
    gradient(img, 0, 380, 640, 100, 0x2A2C34, 0x101014);
    img.fillRect(0, 376, 640, 4, 0x5A5C68);
    img.fillRect(0, 330, 640, 3, 0x6A6C78);
    for (int x = 10; x < 640; x += 40) img.fillRect(x, 330, 3, 48, 0x6A6C78);
    img.fillRect(520, 300, 90, 80, 0x24262E);
    img.fillRect(540, 316, 20, 20, 0xC8A060);
    return img;
}

RgbImage dawn() {
    RgbImage img = nightView("A04", 0.35f, 1.5f, 10, 4, 6);
    // Bright parts keep their colour while the dark sky and shadows take on a blue-to-pink dawn
    // colour.
    tintByDarkness(img, 0, 300, 0x9CB8E0, 0xF0B0B8);
    return img;
}

RgbImage rain() {
    RgbImage img = nightView("A06", 0.4f, -1.5f, 8, 2.5f, 7);
    shade(img, 0, 0, 640, 480, 3, 4, 0x060A14);
    Rng rng(5);
    // 900 streaks, each 8..20 pixels long, slanting one pixel right for every four down and
    // stopping at the picture's edges.
    for (int k = 0; k < 900; ++k) {
        int x = rng.between(0, 639), y = rng.between(0, 460), len = rng.between(8, 20);
        for (int t = 0; t < len && y + t < 480; ++t) {
            int xx = x + t / 4;
            if (xx < 640) img.at(xx, y + t) = mix(img.at(xx, y + t), 0xB0C0D8, 1, 3);
        }
    }
    return img;
}

RgbImage startLine() {
    RgbImage img = nightView("A02", 0.0f, 0, 6, 2.5f, 9);
    // The painted line across the road near the bottom of the picture.
    for (int y = 392; y < 412; ++y) {
        // The line widens by 3 pixels per row towards the viewer, from a half-width of 180.
        int half = 180 + (y - 392) * 3;
        for (int x = std::max(0, 320 - half); x < std::min(640, 320 + half); ++x)
            if ((x / 16 + y / 10) % 2 == 0) img.at(x, y) = 0xE8E8E8;
            else img.at(x, y) = mix(img.at(x, y), 0x202020, 1, 2);
    }
    return img;
}

// An overlay: two pairs of headlights on black (the black stays transparent).
RgbImage headlights() {
    RgbImage img(640, 480, 0);
    for (int pair = 0; pair < 2; ++pair) {
        int cx = pair ? 420 : 220, cy = 300;
        for (int lamp : {-48, 48})
            for (int j = -40; j <= 40; ++j)
                for (int i = -60; i <= 60; ++i) {
                    // Elliptical distance, wider than tall: the edge is reached at |j| = 40
                    // vertically, and the i range of -60..60 cuts it off sideways.
                    int d2 = i * i / 2 + j * j * 2;
                    if (d2 > 3200) continue;
                    // Brightness falls linearly from 255 at the centre to 0 at the edge.
                    int v = 255 - d2 * 255 / 3200;
                    // Blue is raised by 30 so the light leans cool.
                    uint32_t c = static_cast<uint32_t>(v) << 16 | static_cast<uint32_t>(v) << 8 | static_cast<uint32_t>(std::min(255, v + 30));
                    uint32_t& p = img.at(cx + lamp + i, cy + j);
                    // Where lamps overlap, the pixel with the higher blue channel is kept.
                    if ((c & 0xFF) > (p & 0xFF)) p = c;
                }
    }
    // Faint tones would vanish into the key anyway; keep the glow a clean shape.
    for (uint32_t& p : img.pixels)
        if ((p & 0xFF) < 40) p = 0;
    return img;
}
}  // namespace

std::vector<SheetRegion> menuSheetRegions() {
    // Exports the cells that carry text, the pips and the highlighted slot rows; plain Blank cells
    // are left out.
    std::vector<SheetRegion> out;
    for (const SheetLayout& s : sheetLayouts())
        for (const SheetCell& c : s.cells)
            if (!c.text.empty() || c.kind == Cell::PipOn || c.kind == Cell::PipOff || c.kind == Cell::BlankHigh)
                out.push_back({s.name, c.x, c.y, c.w, c.h, c.text, c.normalX, c.normalY});
    return out;
}

std::vector<std::pair<std::string, std::string>> menuPictures() {
    std::vector<std::pair<std::string, std::string>> out;
    // The label sheets come first, each drawn from the same layouts the region list uses.
    for (const SheetLayout& s : sheetLayouts()) out.emplace_back(s.name, encodeBmp24(drawSheet(s)));
    // Every canvas goes through keepOpaque before encoding.
    auto add = [&](const std::string& name, RgbImage img) {
        keepOpaque(img);
        out.emplace_back(name, encodeBmp24(img));
    };
    add("SYS/sys08.bmp", titleCanvas());
    add("SYS/sys03.bmp", systemCanvas());
    add("SYS/sys13.bmp", preRaceCanvas(true));
    add("SYS/sys15.bmp", preRaceCanvas(false));
    add("SYS/sys01.bmp", tuningCanvas());
    add("SYS/sys19.bmp", picturePage());
    return out;
}

}  // namespace mediagen

namespace mediagen {

std::vector<std::pair<std::string, std::string>> scenePictures() {
    std::vector<std::pair<std::string, std::string>> out;
    auto add = [&](const std::string& name, RgbImage img) {
        keepOpaque(img);
        out.emplace_back(name, encodeBmp24(img));
    };
    char name[32];
    for (int c = 0; c < 6; ++c) {
        // Chapter title cards are numbered from 1 with three digits: c = 0 gives "GRP/S001.bmp".
        std::snprintf(name, sizeof(name), "GRP/S%03d.bmp", c + 1);
        add(name, titleCard(c));
    }
    add("GRP/S007.bmp", garage());
    // nightCity renders afresh on each call; S008, S010, GCITY, parkingArea and rooftop each
    // render it again.
    add("GRP/S008.bmp", nightCity());
    add("GRP/S009.bmp", captionPicture(nightView("A09", 0.8f, 0, 16, 8, 14), "完", "感谢游玩", 0xFFE6A0));
    add("GRP/S010.bmp", captionPicture(nightCity(), "未完待续", "", 0xFFE6A0));
    add("GRP/S011.bmp", captionPicture(nightView("A02", 0.5f, 0, 7, 2, 8), "败北", "按按钮重新挑战", 0xFF7060));
    add("GRP/S012.bmp", captionPicture(nightView("A01", 0.3f, 0, 7, 2, 8), "比赛中止", "按按钮继续", 0xC8D0E0));
    add("GRP/GCITY.bmp", nightCity());
    add("GRP/GHWY.bmp", nightView("A01", 0.45f, 0, 6, 2, 5));
    add("GRP/GGARAGE.bmp", garage());
    add("GRP/GPA.bmp", parkingArea());
    add("GRP/GBRIDGE.bmp", bayBridge());
    add("GRP/GTUNNEL.bmp", tunnelView());
    add("GRP/GROOF.bmp", rooftop());
    add("GRP/GDAWN.bmp", dawn());
    add("GRP/GRAIN.bmp", rain());
    add("GRP/GSTART.bmp", startLine());
    // Encoded without keepOpaque, so its black ground is kept for keying.
    out.emplace_back("GRP/HCARS.bmp", encodeBmp24(headlights()));
    return out;
}

}  // namespace mediagen

// The course records in the extras record and the records screen after a free race.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/game_state.h"
#include "platform/process_state.h"
#include "platform/testhost/test_host.h"
#include "race/race_loop.h"
#include "race/race_records.h"
#include "race/race_services.h"
#include "race/race_tables.h"
#include "race/records_screen.h"
#include "render/cross_fade.h"
#include "render/display2d.h"
#include "support/temp_folder.h"

namespace {

// Splits a time in tenths of a second into the four lastTime digits, so 1684 gives 1, 6, 8, 4. The
// first digit is not limited: 12345 tenths would store 12 there.
void setLastTime(int tenths) {
    raceWide.lastTime[0] = tenths / 1000;
    raceWide.lastTime[1] = tenths / 100 % 10;
    raceWide.lastTime[2] = tenths / 10 % 10;
    raceWide.lastTime[3] = tenths % 10;
}

class Records : public ::testing::Test {
protected:
    // Each test starts from a reset process state, with the default records written into the empty
    // table.
    void SetUp() override {
        platform::resetProcessState();
        setDefaultRecords();
    }
    void TearDown() override { platform::resetProcessState(); }
};

// Default entries hold fixed times and cars with zero races. Entry 11's 540 tenths formats as
// "054.0", padded to three digits before the point.
TEST_F(Records, DefaultsFillAnEmptyTableOnly) {
    struct Case {
        int entry, tenths, car;
    };
    const Case cases[] = {{0, 1684, 4}, {2, 2120, 1}, {7, 2715, 1}, {8, 784, 4}, {11, 540, 4}, {15, 1815, 1}};
    for (const Case& c : cases) {
        const int32_t* entry = recordEntry(c.entry);
        EXPECT_EQ(recordTenths(entry), c.tenths) << c.entry;
        EXPECT_EQ(entry[kRecordCar], c.car) << c.entry;
        EXPECT_EQ(entry[kRecordRaces], 0) << c.entry;
    }
    char text[16];
    formatRecordTime(recordEntry(11), text, sizeof(text));
    EXPECT_STREQ(text, "054.0");
    // A table with anything in it is kept as it is.
    recordEntry(3)[0] = 0;
    recordEntry(3)[kRecordRaces] = 5;
    int before = recordTenths(recordEntry(3));
    setDefaultRecords();
    EXPECT_EQ(recordTenths(recordEntry(3)), before);
}

// checkRecord runs on entry 0 with car 6. Only a win strictly faster than the stored 1684 replaces
// the time and car and returns 1. Every outcome, an abort included, adds one race, and entry 1
// must not change.
TEST_F(Records, OnlyAFasterWinBecomesTheRecordButEveryRaceCounts) {
    struct Case {
        const char* what;
        RaceOutcome outcome;
        int tenths;
        bool improved;
    };
    const Case cases[] = {
        {"faster win", RaceOutcome::First, 1500, true},
        {"slower win", RaceOutcome::First, 1700, false},
        {"equal win", RaceOutcome::First, 1684, false},
        {"faster second place", RaceOutcome::NotFirst, 1000, false},
        {"quit", RaceOutcome::Aborted, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setDefaultRecords();
        // The table is zeroed before setDefaultRecords, because defaults are written only into an
        // empty table. Without this, the previous case's record and race count would carry over.
        std::memset(game.extras.raceRecords, 0, sizeof(game.extras.raceRecords));
        setDefaultRecords();
        setLastTime(c.tenths);
        EXPECT_EQ(checkRecord(0, 6, c.outcome), c.improved ? 1 : 0);
        const int32_t* entry = recordEntry(0);
        EXPECT_EQ(recordTenths(entry), c.improved ? c.tenths : 1684);
        EXPECT_EQ(entry[kRecordCar], c.improved ? 6 : 4);
        EXPECT_EQ(entry[kRecordRaces], 1);
        // Nothing else in the table moves.
        EXPECT_EQ(recordTenths(recordEntry(1)), 1657);
        EXPECT_EQ(recordEntry(1)[kRecordRaces], 0);
    }
}

// Indexes below 0, or 16 and above, are refused: checkRecord returns 0 and recordEntry returns
// null. The extras field checked after the table stays zero.
TEST_F(Records, EntriesOutsideTheTableAreRefused) {
    setLastTime(1);
    EXPECT_EQ(checkRecord(-1, 0, RaceOutcome::First), 0);
    EXPECT_EQ(checkRecord(16, 0, RaceOutcome::First), 0);
    EXPECT_EQ(recordEntry(16), nullptr);
    EXPECT_EQ(game.extras.unused200[0], 0);
}

// A damaged extras file holds any values: times and counts saturate instead of overflowing,
// and the screen still formats them within its buffers.
TEST_F(Records, DamagedEntriesSaturate) {
    // The time built from the four stored digits clamps to the int32 range. All maxima give
    // INT32_MAX, all minima give INT32_MIN, and 2147483 hundreds gives 2147483000, which still
    // fits. The race count saturates too: INT32_MAX stays, INT32_MIN becomes INT32_MIN+1, and -1
    // becomes 0.
    struct Case {
        const char* what;
        int32_t digits[4];
        int32_t races;
        int tenths;
        int racesAfter;
    };
    const Case cases[] = {
        {"largest digits", {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}, INT32_MAX, INT32_MAX, INT32_MAX},
        {"smallest digits", {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}, INT32_MIN, INT32_MIN, INT32_MIN + 1},
        {"hundreds only", {2147483, 0, 0, 0}, -1, 2147483000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t* entry = recordEntry(2);
        std::copy(std::begin(c.digits), std::end(c.digits), entry);
        entry[kRecordRaces] = c.races;
        EXPECT_EQ(recordTenths(entry), c.tenths);
        setLastTime(1000);
        // A second place, so only the race count is touched.
        checkRecord(2, 1, RaceOutcome::NotFirst);
        EXPECT_EQ(entry[kRecordRaces], c.racesAfter);
        char text[16];
        formatRecordTime(entry, text, sizeof(text));
        EXPECT_LT(std::strlen(text), sizeof(text));
    }
}

// Car types 0 to 7 have tags, and any other value gives an empty string.
TEST_F(Records, CarTags) {
    EXPECT_STREQ(recordCarTag(0), " /GTA");
    EXPECT_STREQ(recordCarTag(4), " /RSR");
    EXPECT_STREQ(recordCarTag(7), " /WRX");
    // A damaged extras file cannot make the screen read past the table.
    EXPECT_STREQ(recordCarTag(8), "");
    EXPECT_STREQ(recordCarTag(-3), "");
}

// A records board picture: 640 x 504, 24 bits, grey, with an amber strip in rows 480-503.
std::string boardBmp() {
    // The 54-byte header is a 14-byte file header plus a 40-byte info header, with one plane and
    // 24 bits a pixel. Rows of 640*3 bytes are already a multiple of four, so no padding is
    // needed.
    const int w = 640, h = 504;
    const size_t stride = w * 3;
    std::string b(54 + stride * h, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>(v >> (8 * k));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    b[26] = 1;
    b[28] = 24;
    // BMP rows are stored bottom-up, so picture row y goes to file row h-1-y. Each pixel is stored
    // blue, green, red, which makes the strip colour 0xF0B010.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t at = 54 + stride * static_cast<size_t>(h - 1 - y) + 3 * x;
            bool strip = y >= 480;
            b[at] = static_cast<char>(strip ? 0x10 : 0x40);
            b[at + 1] = static_cast<char>(strip ? 0xB0 : 0x40);
            b[at + 2] = static_cast<char>(strip ? 0xF0 : 0x40);
        }
    return b;
}

// Colours on a screen of fewer bits come back rounded.
bool near(uint32_t a, uint32_t b) {
    // Compares blue, green and red separately, allowing a difference of at most 12 in each.
    for (int shift : {0, 8, 16}) {
        int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d < -12 || d > 12) return false;
    }
    return true;
}

class RecordsScreen : public Records {
protected:
    // The board picture is written under SYS before the 2D display starts, and then the blend
    // tables are prepared.
    void SetUp() override {
        Records::SetUp();
        useProgramFolder(folder.path());
        std::filesystem::create_directories(folder.path() + "SYS");
        ASSERT_TRUE(writeFileBytes(folder.path() + "SYS/sys38.bmp", boardBmp()));
        ASSERT_EQ(startDisplay2D(), 1);
        prepareBlends(1);
        setDefaultRecords();  // the program folder set-up starts from a fresh game state
    }
    void TearDown() override {
        releaseDisplay();
        Records::TearDown();
    }
    // Shows the screen with button 1 pressed after a while; the frames presented.
    size_t show(int courseId, int carType, RaceOutcome outcome, int freePlay) {
        // Input script: 5 frames with nothing held, Enter for 2, then 3 released. Returns the
        // number of frames presented during the call, so 0 means the board was never shown.
        host.input().release(5).hold({platform::Key::Enter}, 2).release(3);
        size_t before = host.window().frames().size();
        host.run([&] { showRecordsScreen(courseId, carType, outcome, freePlay); });
        return host.window().frames().size() - before;
    }
    platform::TestHost host;
    TempFolder folder;
};

// A free-race win on course 22 with car 3 in 1500 tenths. Entry 2 takes the time and car and
// counts one race, and the last frame shows the amber strip on that course's row.
TEST_F(RecordsScreen, FreeRaceWinIsStoredAndTheCourseRowMarked) {
    setLastTime(1500);
    ASSERT_GT(show(22, 3, RaceOutcome::First, 1), 0u);
    EXPECT_EQ(recordTenths(recordEntry(2)), 1500);
    EXPECT_EQ(recordEntry(2)[kRecordCar], 3);
    EXPECT_EQ(recordEntry(2)[kRecordRaces], 1);
    const platform::CapturedFrame& last = host.window().frames().back();
    // The amber strip covers the row of course 22 (y 190-213), the other rows stay grey.
    EXPECT_TRUE(near(last.at(600, 200), 0xF0B010u)) << std::hex << last.at(600, 200);
    EXPECT_TRUE(near(last.at(600, 170), 0x404040u)) << std::hex << last.at(600, 170);
    EXPECT_TRUE(near(last.at(600, 230), 0x404040u)) << std::hex << last.at(600, 230);
    if (const char* dir = std::getenv("VELMOR_DEMO_DIR")) platform::writePng(std::string(dir) + "/records.png", last);
}

// Button 2 is "back" on every screen: it leaves the board as button 1 does.
TEST_F(RecordsScreen, ButtonTwoLeavesTheBoard) {
    setLastTime(1500);
    host.input().release(5).hold({platform::Key::X}, 2).release(3);
    // Holding X instead of Enter must end the screen, with host.run returning no value.
    EXPECT_FALSE(host.run([] { showRecordsScreen(22, 3, RaceOutcome::First, 1); }).has_value());
}

TEST_F(RecordsScreen, SecondPlaceAndQuitsOnlyCount) {
    // Second places and aborts on course 20 each add a race to entry 0 but keep its time, even
    // though 100 tenths beats 1684.
    for (RaceOutcome outcome : {RaceOutcome::NotFirst, RaceOutcome::Aborted}) {
        setLastTime(100);
        show(20, 0, outcome, 1);
    }
    EXPECT_EQ(recordTenths(recordEntry(0)), 1684);
    EXPECT_EQ(recordEntry(0)[kRecordRaces], 2);
    // The legend column is never written by races.
    for (int k = 8; k < 16; ++k) EXPECT_EQ(recordEntry(k)[kRecordRaces], 0);
}

// With freePlay 0 no frame is presented, and entry 0 keeps both its time and its race count.
TEST_F(RecordsScreen, StoryRacesShowNothingAndKeepTheRecords) {
    setLastTime(100);
    EXPECT_EQ(show(20, 0, RaceOutcome::First, 0), 0u);
    EXPECT_EQ(recordTenths(recordEntry(0)), 1684);
    EXPECT_EQ(recordEntry(0)[kRecordRaces], 0);
}

// With the picture removed no frame is presented, yet the win on course 21 still sets entry 1 to
// 1000 tenths.
TEST_F(RecordsScreen, WithoutItsPictureTheRecordIsStillKept) {
    std::filesystem::remove(folder.path() + "SYS/sys38.bmp");
    setLastTime(1000);
    EXPECT_EQ(show(21, 2, RaceOutcome::First, 1), 0u);
    EXPECT_EQ(recordTenths(recordEntry(1)), 1000);
}

}  // namespace

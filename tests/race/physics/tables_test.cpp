// Engine curves from the program's bitmaps, the whole-degree tables and the functions on them.
#include <gtest/gtest.h>

#include <cmath>

#include "race/course_math.h"
#include "race/power_bitmaps.h"
#include "race/power_curves.h"
#include "race/race_tables.h"

namespace {

// buildEngineCurves returns 1 when every curve was built; the assert stops a test early, because
// every case reads powerCurves.
class RaceTables : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(buildEngineCurves(), 1);
        buildTrigTables();
    }
};

// Each case reads one step of one curve. The curves rise and then hold flat through step 511:
// curve 0 holds 133 from step 140, curve 1 holds 159 from 239, and curve 2 holds 198 from 375. The
// message prints curve + 1.
TEST_F(RaceTables, CurvesReadBackTheirListedValues) {
    struct Case {
        int curve, step;
        float value;
    };
    const Case cases[] = {
        {0, 0, 0},     {0, 1, 1},     {0, 7, 6},     {0, 84, 126},  {0, 85, 127},  {0, 128, 132},
        {0, 140, 133}, {0, 141, 133}, {0, 511, 133}, {1, 2, 2},     {1, 5, 2},     {1, 6, 3},
        {1, 238, 158}, {1, 239, 159}, {1, 256, 159}, {1, 511, 159}, {2, 1, 1},     {2, 8, 2},
        {2, 345, 196}, {2, 348, 197}, {2, 375, 198}, {2, 376, 198}, {2, 500, 198},
    };
    for (const Case& c : cases)
        EXPECT_EQ(powerCurves[c.curve][c.step], c.value) << "curve " << c.curve + 1 << " step " << c.step;
}

// Input that is cut short, is one byte short of the full bitmap, or is null is rejected, and
// curve[100] stays 0. Only the full size fills the output, which then matches the table built at
// start-up.
TEST_F(RaceTables, CurveBuilderRejectsWhatIsNotAOneBitBitmap) {
    float curve[kCurveLength] = {};
    const ProgramBitmap& good = kPowerBitmaps[1];
    EXPECT_FALSE(curveFromBitmap(good.bytes, 40, curve));          // cut short
    EXPECT_FALSE(curveFromBitmap(good.bytes, good.size - 1, curve));  // pixels missing
    EXPECT_FALSE(curveFromBitmap(nullptr, 0, curve));
    EXPECT_EQ(curve[100], 0.0f);
    EXPECT_TRUE(curveFromBitmap(good.bytes, good.size, curve));
    EXPECT_EQ(curve[100], powerCurves[1][100]);
    EXPECT_GT(curve[100], 0.0f);
}

// Tables are indexed by whole degrees. degreeIndex wraps 360 to 0 and -1.5 to 359, keeps even 1e20
// at index zero or above, and reads NaN as 0.
TEST_F(RaceTables, TablesUseWholeDegrees) {
    EXPECT_FLOAT_EQ(cosTable[0], 1.0f);
    EXPECT_NEAR(sinTable[90], 1.0f, 1e-6);
    EXPECT_NEAR(sinTable[30], 0.5f, 1e-6);
    EXPECT_NEAR(tanTable[45], 1.0f, 1e-6);
    EXPECT_EQ(degreeIndex(359.9f), 359);
    EXPECT_EQ(degreeIndex(360.0f), 0);
    EXPECT_EQ(degreeIndex(-1.5f), 359);
    EXPECT_EQ(degreeIndex(1e20f), degreeIndex(1e20f));  // any index in range, no fault
    EXPECT_GE(degreeIndex(1e20f), 0);
    EXPECT_EQ(degreeIndex(std::nanf("")), 0);
}

// acosDeg returns the searched whole degree whose cosine is nearest the input: 0.5 gives 60, and
// NaN gives 0.
TEST_F(RaceTables, AcosDegTakesTheNearestWholeDegree) {
    EXPECT_EQ(acosDeg(1.0f), 0.0f);
    EXPECT_EQ(acosDeg(0.0f), 90.0f);
    EXPECT_EQ(acosDeg(-1.0f), 179.0f);  // 180 is not in the search
    EXPECT_EQ(acosDeg(0.5f), 60.0f);
    EXPECT_EQ(acosDeg(std::nanf("")), 0.0f);
}

// Headings run clockwise from +z: +x is 90, -z is 180 and -x is 270. Identical points give 0.
TEST_F(RaceTables, HeadingOfPointsAlongTheAxes) {
    struct Case {
        float ax, az, bx, bz, heading;
    };
    const Case cases[] = {
        {0, 0, 0, 10, 0},    {0, 0, 10, 0, 90},  {0, 0, 0, -10, 180}, {0, 0, -10, 0, 270},
        {0, 0, 10, 10, 45},  {0, 0, 10, -10, 135}, {0, 0, -10, -10, 225}, {0, 0, -10, 10, 315},
        {5, 5, 5, 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(headingOf(c.ax, c.az, c.bx, c.bz), c.heading) << c.bx << "," << c.bz;
}

// The result is the first angle minus the second, folded the short way: 10 - 350 gives 20, and 750
// wraps to 30. A difference of exactly 180 folds to 0.
TEST_F(RaceTables, AngleDiffFoldsTheShortWay) {
    EXPECT_EQ(angleDiff(10, 350), 20);
    EXPECT_EQ(angleDiff(350, 10), -20);
    EXPECT_EQ(angleDiff(180, 0), 0);  // exactly opposite counts as no difference
    EXPECT_EQ(angleDiff(0, 180), 0);
    EXPECT_EQ(angleDiff(270, 90), 0);
    EXPECT_EQ(angleDiff(179, 0), 179);
    EXPECT_EQ(angleDiff(720 + 30, 0), 30);
}

// The result is the cosine of the angle at the first point between its sides to the other two. A
// right angle gives 0, 45 degrees gives sqrt(0.5), and a zero-length side gives 0.
TEST_F(RaceTables, CornerCosByTheLawOfCosines) {
    EXPECT_NEAR(cornerCos(0, 0, 10, 0, 0, 10), 0.0f, 1e-6);
    EXPECT_NEAR(cornerCos(0, 0, 10, 0, 10, 10), std::sqrt(0.5f), 1e-5);
    EXPECT_EQ(cornerCos(0, 0, 0, 0, 5, 5), 0.0f);  // a zero side
}

}  // namespace

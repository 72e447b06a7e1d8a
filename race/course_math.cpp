/*
 * Fills whole-degree cosine, sine and tangent tables and answers angle questions from them:
 * wrapping an angle to a table index, a table-based inverse cosine, the heading between two
 * points, the signed difference of two headings and the cosine at a triangle's corner.
 * buildTrigTables must run before any of these, since until then every table entry is zero.
 */
#include "race/course_math.h"

#include <cmath>

#include "race/race_tables.h"

float cosTable[360];
float sinTable[360];
float tanTable[90];

void buildTrigTables() {
    for (int d = 0; d < 360; ++d) {
        // d × pi/180 with pi to eight decimals; the tangent table stops at 89, where the tangent
        // is still finite.
        double radians = d * (3.14159265 / 2) / 90;
        cosTable[d] = static_cast<float>(std::cos(radians));
        sinTable[d] = static_cast<float>(std::sin(radians));
        if (d < 90) tanTable[d] = static_cast<float>(std::tan(radians));
    }
}

// -90 gives 270 and 725.7 gives 5; NaN and infinities give 0.
int degreeIndex(float degrees) {
    if (!std::isfinite(degrees)) return 0;
    float whole = std::trunc(degrees);
    if (whole >= 0.0f && whole < 360.0f) return static_cast<int>(whole);
    double wrapped = std::fmod(static_cast<double>(whole), 360.0);
    if (wrapped < 0) wrapped += 360.0;
    int index = static_cast<int>(wrapped);
    return index >= 360 ? 0 : index;
}

// A linear scan: 0.5 gives 60, and x outside -1..1 gives 0 or 179.
float acosDeg(float x) {
    int best = 0;
    float bestGap = std::fabs(cosTable[0] - x);
    for (int i = 1; i < 180; ++i) {
        float gap = std::fabs(cosTable[i] - x);
        if (gap < bestGap) {
            bestGap = gap;
            best = i;
        }
    }
    return static_cast<float>(best);
}

float distance(float x1, float z1, float x2, float z2) {
    float dx = x2 - x1;
    float dz = z2 - z1;
    return std::sqrt(dx * dx + dz * dz);
}

float headingOf(float ax, float az, float bx, float bz) {
    float g = std::fabs(bx - ax);
    float f = distance(ax, az, bx, bz);
    float e = std::fabs(bz - az);
    float denominator = 2 * g * f;
    // g/f is the cosine of the angle from the x axis; a move with no x change (g 0) gives 0, so
    // acosDeg returns 90 and the heading is 0 or 180.
    float l = denominator == 0.0f ? 0.0f : (f * f + g * g - e * e) / denominator;
    if (ax > bx) return az <= bz ? 270 + acosDeg(l) : 270 - acosDeg(l);
    return az > bz ? acosDeg(l) + 90 : 90 - acosDeg(l);
}

float angleDiff(float a, float b) {
    float d = a - b;
    if (d > 180.0f || d < -180.0f) {
        d = static_cast<float>(std::fmod(static_cast<double>(d), 360.0));
        if (d > 180.0f) d -= 360.0f;
        if (d < -180.0f) d += 360.0f;
    }
    // Exact opposites, such as 90 and 270, count as no difference.
    if (d == 180.0f || d == -180.0f) return 0.0f;
    return d;
}

float cornerCos(float px, float pz, float qx, float qz, float rx, float rz) {
    // Squares of the sides straight from the coordinates, so that a point exactly on an
    // edge gives exactly the edge's own cosine.
    float pq2 = (qx - px) * (qx - px) + (qz - pz) * (qz - pz);
    float pr2 = (rx - px) * (rx - px) + (rz - pz) * (rz - pz);
    float qr2 = (rx - qx) * (rx - qx) + (rz - qz) * (rz - qz);
    float denominator = 2 * std::sqrt(pq2) * std::sqrt(pr2);
    if (denominator == 0.0f) return 0.0f;
    return (pq2 + pr2 - qr2) / denominator;
}

// The table-based geometry of the course: whole-degree trigonometric tables built at
// start-up and the small functions built on them.
#pragma once

extern float cosTable[360];
extern float sinTable[360];
extern float tanTable[90];

// Degrees to radians as the vehicle model does it (deliberately not the exact factor).
constexpr float kDegToRad = 0.01745f;

// Index into the whole-degree tables for an angle in degrees: truncated, then wrapped into
// 0..359 so an angle from a damaged line file can never index outside a table.
int degreeIndex(float degrees);

// The whole degree 0..179 whose cosine is nearest to x (the first wins).
float acosDeg(float x);
float distance(float x1, float z1, float x2, float z2);
// Heading of the direction a -> b in whole degrees (0 along +z, 90 along +x).
float headingOf(float ax, float az, float bx, float bz);
// a - b folded into (-180, 180) the short way; exactly 180 apart gives 0.
float angleDiff(float a, float b);
// Cosine of the angle at P between P->Q and P->R, from the three x-z distances.
float cornerCos(float px, float pz, float qx, float qz, float rx, float rz);

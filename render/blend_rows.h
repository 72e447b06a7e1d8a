// Row kernels of the cross-fade: blend a source row over a destination row at a weight
// a = level x 128 / 100 (0..128), per channel c = (s x a + d x (128 - a)) / 128, for the
// three screen formats (5-6-5 words, B,G,R bytes, 0x00RRGGBB words). The vector forms give
// exactly the scalar results.
#pragma once

#include <cstdint>

namespace blendrows {

// True when the vector kernels are built in and the processor runs them.
bool vectorUnit();
// Switches the vector kernels off (tests compare both forms; the bench measures both).
void useVector(bool on);

void blendRow(int bytesPerPixel, uint8_t* d, const uint8_t* s, int pixels, uint32_t a);
// Blends the pixels first, first + 2, first + 4, ... of the row; the others stay.
void blendAlternate(int bytesPerPixel, uint8_t* d, const uint8_t* s, int pixels, uint32_t a,
                    int first);
void copyAlternate(int bytesPerPixel, uint8_t* d, const uint8_t* s, int pixels, int first);

}  // namespace blendrows

// libFuzzer entry for the BMP reader: any bytes are read or refused, and every pixel of what
// is read lies inside the file (or the unpacked run-length picture).
#include "fuzz/fuzz_support.h"
#include "render/surfaces.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzsupport::inputFile("input.bmp", data, size);
    DibImage* image = loadDib(path.c_str());
    if (!image) return 0;
    // Every pixel of a small picture; of a large one every row's ends and the diagonal.
    volatile uint32_t sink = 0;
    const bool all = int64_t(image->width) * image->height <= 1 << 18;
    for (int y = 0; y < image->height; ++y) {
        if (all) {
            for (int x = 0; x < image->width; ++x) sink = sink + image->colourAt(x, y);
        } else {
            sink = sink + image->colourAt(0, y) + image->colourAt(image->width - 1, y) +
                   image->colourAt(static_cast<int>(int64_t(y) * image->width / image->height), y);
        }
    }
    freeDib(image);
    return 0;
}

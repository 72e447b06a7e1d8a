// MSZIP-compressed data as some file formats store it (the compressed forms of `.x` models):
// blocks of (inflated size, compressed size, "CK", deflate data), each a deflate stream of its
// own whose dictionary is the output of the blocks before it.
#pragma once

#include <cstddef>
#include <vector>

namespace platform {

// Inflates the blocks in `data` into `out`. False when a block is cut short, lacks its "CK",
// does not inflate to its stated size, or the output would pass `maxOut` bytes.
bool inflateMszipBlocks(const char* data, size_t size, size_t maxOut, std::vector<char>& out);

}  // namespace platform

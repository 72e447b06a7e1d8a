// The other forms of `.x` files: the binary token stream and the MSZIP-compressed text or
// binary, each turned into the text form that the scanner reads.
#pragma once

#include <cstddef>
#include <vector>

namespace xforms {

enum class Form { Text, Binary, CompressedText, CompressedBinary, Unknown };

struct Header {
    Form form = Form::Text;
    int floatBytes = 4;  // binary floats: 4 ("0032") or 8 ("0064")
};

// The 16-byte header "xof 0302txt 0032" and its kin: "bin ", "tzip" and "bzip" name the
// other forms; anything else is text, as the game's own reader takes every file. A binary
// form whose float size is neither "0032" nor "0064" is Unknown.
Header readHeader(const std::vector<char>& buffer);

// Largest inflated file accepted; a few bytes of compressed data can claim far more.
constexpr size_t kMaxInflated = 256u << 20;

// Inflates the MSZIP blocks that follow the header of a compressed file: `data` starts at
// the four-byte size of the whole inflated file (header included), then come blocks of
// (inflated size, compressed size, "CK", deflate data), each with the ones before as its
// dictionary. False when a block is cut short or does not inflate.
bool inflateBlocks(const char* data, size_t size, std::vector<char>& out);

// The binary tokens after the header as text, with names and numbers separated so that the
// scanner reads them as it reads a text file. False on an unknown or cut-off token.
bool binaryToText(const char* data, size_t size, int floatBytes, std::vector<char>& out);

}  // namespace xforms

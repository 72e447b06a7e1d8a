// Build-time generator of the engine-curve bitmaps "POWER01".."POWER03": 512 x 256,
// 1 bit per pixel Windows bitmaps in which column x is black from row 256 - value down,
// so the first black row of a column gives the curve value back. Steps after the listed
// ones repeat the last value. Writes a C++ source holding the three files as byte arrays.
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Curve values from step 0; "v*n" stands for n equal entries.
const char* const kCurves[3] = {
    "0 1 1 2 2 3 4 6 7 9 11 13 15 17 19 22 24 27 30 32 35 38 41 44 47 50 53 56 59 62 65 68 71 "
    "73 76 78 81 83 85 87 88 90 92 93 95 97 98 100 101 102 104 105 106 107 108 109 110 110 111 "
    "112 113 114 115 116 116 117 118 118 119 120 120 121 121 122 122 123 123 124 124 124 125 "
    "125 126 126 126 127*4 128*6 129*6 130*9 131*9 132*10 133*12",

    "0 1 2*4 3*4 4 4 5 5 6 6 7 7 8 8 9 10 10 11 11 12 12 13 14 15 15 16 17 17 18 19 20 20 21 22 "
    "23 24 25 26 27 28 29 30 32 33 34 35 36 37 39 40 41 43 44 45 47 48 49 51 53 54 56 58 59 61 "
    "63 64 66 67 69 70 72 74 75 77 78 80 81 83 84 86 87 89 90 92 94 95 97 98 99 100 102 103 104 "
    "105 106 107 108 110 111 112 113 114 115 116 117 118 119 120 121 122 123 124 125 126 127 "
    "128 129 129 130 131 132 133 134 134 135 136 136 137 137 138 138 139 140 140 141 141 142 "
    "142 143 143 143 144 144 144 145 145 145 146 146 146 147 147 147 148 148 148 149*4 150 150 "
    "150 151*4 152*5 153*6 154*6 155*6 156*9 157*14 158*20 159*18",

    "0 1*7 2*12 3*8 4*5 5*4 6*4 7 7 7 8 8 8 9 9 10 10 10 11 11 11 12 12 13 13 14 15 15 16 16 17 "
    "18 18 19 19 20 21 21 22 22 23 24 25 26 27 27 28 29 30 31 32 32 33 34 35 36 37 37 38 39 40 "
    "41 42 43 44 45 46 47 49 50 51 52 53 54 55 57 58 60 61 63 64 66 67 69 70 72 73 75 76 78 79 "
    "81 82 84 85 87 88 90 92 93 95 96 98 99 101 102 104 105 107 108 110 111 112 113 115 116 117 "
    "119 120 121 122 123 124 125 126 127 128 129 130 131 132 133 134 135 136 137 138 139 140 "
    "141 142 143 144 145 146 147 148 149 150 151 152 153 153 154 155 155 156 157 158 158 159 "
    "160 160 161 162 163 163 164 165 166 166 167 168 168 169 170 170 171 171 172 172 172 173 "
    "173 174 174 175 175 176 176 177 177 177 178 178 179 179 180 180 181*4 182*5 183*4 184*4 "
    "185*4 186*4 187*5 188*6 189*8 190*7 191*8 192*7 193*10 194*12 195*12 196*13 197*28 198 "
    "198 198",
};
const int kLastStep[3] = {140, 256, 376};

std::vector<int> expand(const char* text) {
    std::vector<int> values;
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        size_t star = token.find('*');
        int value = std::stoi(token.substr(0, star));
        int count = star == std::string::npos ? 1 : std::stoi(token.substr(star + 1));
        for (int i = 0; i < count; ++i) values.push_back(value);
    }
    return values;
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

std::vector<uint8_t> bitmap(const std::vector<int>& values) {
    const int width = 512, height = 256, stride = width / 8;
    std::vector<uint8_t> out;
    const uint32_t bits = 14 + 40 + 8;
    out.push_back('B');
    out.push_back('M');
    put32(out, bits + stride * height);
    put32(out, 0);
    put32(out, bits);
    put32(out, 40);
    put32(out, width);
    put32(out, height);  // positive: rows stored bottom-up
    put16(out, 1);
    put16(out, 1);
    put32(out, 0);
    put32(out, stride * height);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 2);
    put32(out, 0);
    put32(out, 0x00000000);  // index 0 black
    put32(out, 0x00FFFFFF);  // index 1 white
    for (int storedRow = 0; storedRow < height; ++storedRow) {
        int y = height - 1 - storedRow;  // row counted from the top
        for (int byte = 0; byte < stride; ++byte) {
            uint8_t packed = 0;
            for (int bit = 0; bit < 8; ++bit) {
                int x = byte * 8 + bit;
                int value = values[static_cast<size_t>(x)];
                bool black = value > 0 && y >= height - value;
                if (!black) packed |= static_cast<uint8_t>(0x80 >> bit);
            }
            out.push_back(packed);
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.cpp>\n", argv[0]);
        return 2;
    }
    std::string source =
        "// Generated at build time from the engine curve values; do not edit.\n"
        "#include \"race/power_bitmaps.h\"\n\n";
    for (int c = 0; c < 3; ++c) {
        std::vector<int> values = expand(kCurves[c]);
        if (static_cast<int>(values.size()) != kLastStep[c] + 1) {
            std::fprintf(stderr, "curve %d has %zu values\n", c + 1, values.size());
            return 1;
        }
        while (values.size() < 512) values.push_back(values.back());
        std::vector<uint8_t> file = bitmap(values);
        source += "static const unsigned char kPower" + std::to_string(c + 1) + "[" +
                  std::to_string(file.size()) + "] = {";
        for (size_t i = 0; i < file.size(); ++i) {
            if (i % 24 == 0) source += "\n    ";
            source += std::to_string(file[i]) + ",";
        }
        source += "\n};\n";
    }
    source +=
        "\nconst ProgramBitmap kPowerBitmaps[3] = {\n"
        "    {\"POWER01\", kPower1, sizeof(kPower1)},\n"
        "    {\"POWER02\", kPower2, sizeof(kPower2)},\n"
        "    {\"POWER03\", kPower3, sizeof(kPower3)},\n"
        "};\n";
    FILE* out = std::fopen(argv[1], "wb");
    if (!out) return 1;
    bool ok = std::fwrite(source.data(), 1, source.size(), out) == source.size();
    ok = std::fclose(out) == 0 && ok;
    return ok ? 0 : 1;
}

// The `.x` reader against assimp's X importer on the same generated files (one large model
// and a set of course-sized pieces), and the time to draw one 640 x 480 frame of a
// 20 000-face scene with each 3D device.
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gl/gl_rasterizer.h"
#include "platform/rm/software_rasterizer.h"
#include "render/xfile.h"

namespace {

using Clock = std::chrono::steady_clock;

// Timings here are in seconds as a double; callers multiply by 1e3 to print milliseconds.
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A grid of n x n quads as one mesh with materials, normals and texture coordinates, in the
// layout the game's exporter writes (and valid DirectX text for other readers).
std::string gridMesh(const std::string& name, int n, float size) {
    // Fixed notation with six decimals writes every number as, say, 1.000000, never with an
    // exponent.
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(6);
    // One more vertex than quads along each side: n = 10 gives 121 vertices.
    int verts = (n + 1) * (n + 1);
    s << " Mesh " << name << " {\r\n  " << verts << ";\r\n";
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x) {
            // A small sine and cosine wave gives the grid height; the corner x = 0 lies at height
            // 0.
            float h = std::sin(static_cast<float>(x) * 0.3f) * std::cos(static_cast<float>(y) * 0.2f);
            // Each vertex ends with ',' except the last, which closes the list with ';;'.
            s << "  " << (static_cast<float>(x) * size) << ";" << h << ";" << (static_cast<float>(y) * size) << ";"
              << ((y == n && x == n) ? ";" : ",") << "\r\n";
        }
    // Two triangles per quad: n = 150 gives 45 000 faces.
    s << "  " << n * n * 2 << ";\r\n";
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // a is the quad's corner, b its right neighbour, c the one a row further on, and d the
            // diagonal; for n = 10, x = 0, y = 0 this gives 0, 1, 11, 12.
            int a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            bool last = (y == n - 1 && x == n - 1);
            s << "  3;" << a << "," << c << "," << b << ";,\r\n  3;" << b << "," << c << "," << d << ";" << (last ? ";" : ",")
              << "\r\n";
        }
    int faces = n * n * 2;
    // Two materials, then one material index per face.
    s << "  MeshMaterialList {\r\n   2;\r\n   " << faces << ";\r\n";
    // The material index changes every 64 faces: faces 0 to 63 use material 0, faces 64 to 127 use
    // material 1.
    for (int f = 0; f < faces; ++f) s << "   " << (f / 64) % 2 << (f + 1 == faces ? ";;" : ",") << "\r\n";
    // Material 0 is grey with the texture road.bmp; material 1 is blue without a texture.
    s << "   Material {\r\n    0.800000;0.800000;0.800000;1.000000;;\r\n    5.000000;\r\n    0.000000;0.000000;0.000000;;\r\n"
         "    0.000000;0.000000;0.000000;;\r\n    TextureFilename {\r\n     \"road.bmp\";\r\n    }\r\n   }\r\n"
         "   Material {\r\n    0.200000;0.300000;0.900000;1.000000;;\r\n    5.000000;\r\n    0.000000;0.000000;0.000000;;\r\n"
         "    0.000000;0.000000;0.000000;;\r\n   }\r\n  }\r\n";
    // A single upward normal is shared; every face points all three corners at normal 0.
    s << "  MeshNormals {\r\n   1;\r\n   0.000000;1.000000;0.000000;;\r\n   " << faces << ";\r\n";
    for (int f = 0; f < faces; ++f) s << "   3;0,0,0;" << (f + 1 == faces ? ";" : ",") << "\r\n";
    // Texture coordinates run from 0 to 1 across the grid: x / n.
    s << "  }\r\n  MeshTextureCoords {\r\n   " << verts << ";\r\n";
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            s << "   " << static_cast<float>(x) / static_cast<float>(n) << ";" << static_cast<float>(y) / static_cast<float>(n)
              << ";" << ((y == n && x == n) ? ";" : ",") << "\r\n";
    s << "  }\r\n }\r\n";
    return s.str();
}

// The file starts with the text header, and each piece is a frame holding one grid mesh.
std::string modelFile(int pieces, int n) {
    std::string text = "xof 0303txt 0032\r\n";
    for (int i = 0; i < pieces; ++i) {
        // The translation is in the matrix's last row, so piece i sits i * 10 units along x.
        text += "Frame Piece" + std::to_string(i) +
                " {\r\n FrameTransformMatrix {\r\n  1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0," +
                std::to_string(i * 10) + ".0,0.0,0.0,1.0;;\r\n }\r\n";
        text += gridMesh("Grid" + std::to_string(i), n, 1.0f);
        text += "}\r\n";
    }
    return text;
}

// Best of three rounds, each with a fresh engine and root frame so earlier loads don't pile up;
// reading the file from disk is inside the timed part.
double loadOurs(const std::vector<std::string>& files) {
    double best = 1e30;
    for (int round = 0; round < 3; ++round) {
        rm::Engine engine;
        auto scene = engine.CreateFrame(nullptr);
        auto start = Clock::now();
        for (const auto& path : files) {
            // Opening at the end lets tellg give the file size for the buffer.
            std::ifstream in(path, std::ios::binary | std::ios::ate);
            std::vector<char> buffer(static_cast<size_t>(in.tellg()));
            in.seekg(0);
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            XLoadResult r = loadXBuffer(engine, std::move(buffer), scene.get());
            // A failed load is reported, but the round's time still counts.
            if (!r.success) std::fprintf(stderr, "our reader failed on %s\n", path.c_str());
        }
        best = std::min(best, seconds(start, Clock::now()));
    }
    return best;
}

// A new importer for each file and flags 0, so assimp does no post-processing; like loadOurs, it
// keeps the best of three rounds.
double loadAssimp(const std::vector<std::string>& files) {
    double best = 1e30;
    for (int round = 0; round < 3; ++round) {
        auto start = Clock::now();
        for (const auto& path : files) {
            Assimp::Importer importer;
            const aiScene* s = importer.ReadFile(path, 0);
            if (!s) std::fprintf(stderr, "assimp failed on %s: %s\n", path.c_str(), importer.GetErrorString());
        }
        best = std::min(best, seconds(start, Clock::now()));
    }
    return best;
}

void compare(const char* label, const std::vector<std::string>& files) {
    double bytes = 0;
    for (const auto& f : files) bytes += static_cast<double>(std::filesystem::file_size(f));
    double ours = loadOurs(files), theirs = loadAssimp(files);
    // Decimal megabytes; a ratio above 1 means our reader took less time than assimp.
    double mb = bytes / 1e6;
    std::printf("%-28s %7.2f MB  ours %8.1f ms (%7.1f MB/s)  assimp %8.1f ms (%7.1f MB/s)  ratio %.2fx\n", label, mb,
                ours * 1e3, mb / ours, theirs * 1e3, mb / theirs, theirs / ours);
}

// A null rasterizer means the device can't be made here; the line is printed and nothing is timed.
void renderFrameTime(const char* label, std::unique_ptr<platform::rm::Rasterizer> rasterizer) {
    if (!rasterizer) {
        std::printf("%-28s not available on this machine\n", label);
        return;
    }
    std::vector<uint32_t> pixels(640 * 480);
    rm::Engine engine;
    // 32-bit pixels, so one row is 640 * 4 bytes.
    rm::RenderTarget target{pixels.data(), 640, 480, 640 * 4, platform::PixelFormat::Xrgb8888};
    auto device = engine.CreateDevice(std::move(rasterizer), target);
    auto scene = engine.CreateFrame(nullptr);
    auto camera = engine.CreateFrame(scene.get());
    // The tiles span 0 to 100 in x and z, so the camera is centred in x, 30 units up and 20 behind
    // the first row.
    camera->SetPosition(scene.get(), 50, 30, -20);
    camera->SetOrientation(scene.get(), 0, -0.5f, 1, 0, 1, 0);
    auto viewport = engine.CreateViewport(*device, camera, 0, 0, 639, 479);
    // A far back distance keeps the whole grid of tiles in view.
    viewport->SetBack(9999);
    device->SetRenderMode(platform::rm::kRenderModeBlendedTransparency);
    device->SetTextureQuality(platform::rm::TextureQuality::Linear);
    std::vector<uint32_t> texels(64 * 64);
    // The index times a large odd constant, shifted right by 8, gives varied colours; the top byte
    // is forced to FF.
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    auto texture = engine.CreateTexture(64, 64, texels);
    // 100 tiles of 10 x 10 quads, two triangles each: 20 000 faces.
    auto world = engine.CreateFrame(scene.get());
    int faces = 0;
    for (int t = 0; t < 100; ++t) {
        std::string text = gridMesh("T", 10, 1.0f);
        std::vector<char> buffer(text.begin(), text.end());
        auto tile = engine.CreateFrame(world.get());
        // Tiles form a 10 x 10 layout 10 units apart: t = 23 goes to (30, 0, 20).
        tile->SetPosition(scene.get(), static_cast<float>((t % 10) * 10), 0, static_cast<float>((t / 10) * 10));
        XLoadResult r = loadXBuffer(engine, std::move(buffer), tile.get());
        for (int f = 0; f < r.visual->GetFaceCount(); ++f) {
            rm::Face& face = r.visual->GetFace(f);
            // Every third face is textured, so textured and plain faces alternate in the scene.
            face.SetTexture(f % 3 == 0 ? texture : nullptr);
            // Every 17th face gets alpha 0x80, so the blended transparency mode has some faces to
            // blend.
            face.SetColor(f % 17 == 0 ? 0x80FFFFFFu : 0xFFFFFFFFu);
        }
        r.rootFrame->SetPosition(tile.get(), 0, 0, 0);
        faces += r.visual->GetFaceCount();
    }
    auto frame = [&] {
        viewport->Clear();
        viewport->Render(*world);
        device->Update();
    };
    // The first frame is drawn but not timed.
    frame();  // uploads
    const int frames = 30;
    auto start = Clock::now();
    for (int i = 0; i < frames; ++i) frame();
    // The average time of the 30 timed frames.
    double each = seconds(start, Clock::now()) / frames;
    std::printf("%-28s %d faces at 640 x 480: %.2f ms per frame (%.0f frames/s)\n", label, faces, each * 1e3, 1.0 / each);
}

}  // namespace

int main() {
    auto folder = std::filesystem::temp_directory_path() / "velmor_bench_xfile";
    std::filesystem::create_directories(folder);
    std::string big = (folder / "large.x").string();
    // Four 150 x 150 grids: 4 x 45 000 = 180 000 faces in one file.
    std::ofstream(big, std::ios::binary) << modelFile(4, 150);  // 4 x 45 000 faces
    std::vector<std::string> course;
    for (int i = 0; i < 30; ++i) {
        std::string path = (folder / ("piece" + std::to_string(i) + ".x")).string();
        // Two 40 x 40 grids per file; over 30 files that is 192 000 faces.
        std::ofstream(path, std::ios::binary) << modelFile(2, 40);  // 2 x 3 200 faces
        course.push_back(path);
    }
    std::printf(".x reading: our reader against assimp %s (best of 3)\n", "5.2");
    compare("large model (180 000 faces)", {big});
    compare("30 course pieces", course);
    renderFrameTime("OpenGL device", platform::makeGlRasterizer());
    renderFrameTime("software device", platform::rm::makeSoftwareRasterizer());
    std::filesystem::remove_all(folder);
    return 0;
}

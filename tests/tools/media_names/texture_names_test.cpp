// Every texture of the built model sets is named by a model, and every texture a model
// names is found the way the game finds it: the model's own folder is the working folder and
// the texture search path when the game loads it, names matched exactly or else without
// regard to case. Each model still loads with the game's reader, and its faces get the
// textures it names; every texture is a BMP the game reads, its sides powers of two, larger
// in the high-detail set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "platform/rm/rm.h"
#include "render/scene.h"
#include "render/xfile.h"

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The names inside TextureFilename blocks, as the reader takes them (quotes dropped).
std::vector<std::string> textureNames(const std::string& text) {
    std::vector<std::string> names;
    size_t at = 0;
    while ((at = text.find("TextureFilename", at)) != std::string::npos) {
        size_t open = text.find('"', at), close = open == std::string::npos ? open : text.find('"', open + 1);
        if (close == std::string::npos) break;
        names.push_back(text.substr(open + 1, close - open - 1));
        at = close;
    }
    return names;
}

bool isModel(const fs::path& p) { return lower(p.extension().string()) == ".x"; }
bool isPicture(const fs::path& p) { return lower(p.extension().string()) == ".bmp"; }
bool powerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

int texturedFaces(const rm::Frame& frame) {
    int n = 0;
    for (const auto& mesh : frame.GetVisuals())
        for (const rm::Face& face : mesh->faces()) n += face.texture != nullptr;
    for (const auto& child : frame.children()) n += texturedFaces(*child);
    return n;
}

}  // namespace

TEST(MediaTextures, EveryTextureIsNamedAndEveryNameIsFoundBesideItsModel) {
    const fs::path media = VELMOR_MEDIA_DIR;
    ASSERT_TRUE(fs::is_directory(media / "XXX")) << "no generated media at " << media;
    rm::Engine& engine = engine3d();
    auto root = engine.CreateFrame(nullptr);
    // (set, folder inside it, lower-case name) -> width x height, for the two sets' sizes.
    std::map<std::tuple<std::string, std::string, std::string>, int> area;
    int models = 0, named = 0, pictures = 0;
    for (const char* set : {"XXX", "XXZ"}) {
        for (const auto& folder : fs::directory_iterator(media / set)) {
            if (!folder.is_directory()) continue;
            SCOPED_TRACE(folder.path().string());
            std::set<std::string> namedHere, picturesHere;
            for (const auto& entry : fs::directory_iterator(folder.path()))
                if (isPicture(entry.path())) picturesHere.insert(lower(entry.path().filename().string()));
            // The game enters the model's folder before loading it, and searches textures there.
            engine.SetSearchPath(folder.path().string());
            for (const auto& entry : fs::directory_iterator(folder.path())) {
                if (!isModel(entry.path())) continue;
                ++models;
                std::string text = readFile(entry.path());
                std::vector<std::string> names = textureNames(text);
                for (const std::string& name : names) {
                    ++named;
                    namedHere.insert(lower(name));
                    std::string file = rm::findFileNoCase(folder.path().string(), name);
                    EXPECT_FALSE(file.empty()) << entry.path().filename() << " names " << name << ", not beside it";
                    auto texture = engine.LoadTexture(name);
                    ASSERT_NE(texture, nullptr) << name << " cannot be read as a texture";
                    EXPECT_TRUE(powerOfTwo(texture->width()) && powerOfTwo(texture->height()))
                        << name << " is " << texture->width() << " x " << texture->height();
                    area[{set, folder.path().filename().string(), lower(name)}] = texture->width() * texture->height();
                }
                // The reader still loads it, and its faces show the textures it names.
                XLoadResult loaded = loadXBuffer(engine, std::vector<char>(text.begin(), text.end()), root.get());
                ASSERT_TRUE(loaded.success) << entry.path();
                if (!names.empty()) {
                    EXPECT_GT(texturedFaces(*loaded.rootFrame), 0) << entry.path();
                }
                root->DeleteChild(loaded.rootFrame.get());
            }
            for (const std::string& picture : picturesHere) {
                ++pictures;
                EXPECT_TRUE(namedHere.count(picture)) << picture << " is named by no model of its folder";
            }
        }
    }
    engine.SetSearchPath("");
    EXPECT_GT(models, 300);
    EXPECT_GT(pictures, 400);
    // The high-detail set's textures are larger.
    for (const auto& [key, size] : area) {
        if (std::get<0>(key) != "XXX") continue;
        auto high = area.find({"XXZ", std::get<1>(key), std::get<2>(key)});
        ASSERT_NE(high, area.end()) << std::get<1>(key) << "/" << std::get<2>(key) << " only in the standard set";
        EXPECT_GT(high->second, size) << std::get<1>(key) << "/" << std::get<2>(key);
    }
    std::printf("%d models name %d textures; %d texture files\n", models, named, pictures);
}

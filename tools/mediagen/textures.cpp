/*
 * Paints each named texture on demand, encodes it as an 8-, 16- or 24-bit BMP and keeps the result
 * for the rest of the run. Recipes come from the city and vehicle lists, gathered once.
 * generatedTexture finds the recipe, scales the canvas for the detail level, paints, then calls
 * encodeTexture. Results are cached per name and detail, so later callers get the same object.
 * texturesOf walks a model's frames and meshes to collect the texture names its materials use.
 */
#include "tools/mediagen/textures.h"

#include <map>
#include <memory>
#include <mutex>

#include "tools/mediagen/avi_writer.h"
#include "tools/mediagen/texture_recipes.h"

namespace mediagen {

namespace {

// The list is built on the first call; C++ makes that initialisation run once even when threads
// race.
const std::vector<TextureRecipe>& recipes() {
    static const std::vector<TextureRecipe> all = [] {
        std::vector<TextureRecipe> r;
        addCityTextures(r);
        addVehicleTextures(r);
        return r;
    }();
    return all;
}

// A linear scan; if two recipes share a name, the first one wins.
const TextureRecipe* findRecipe(const std::string& name) {
    for (const TextureRecipe& r : recipes())
        if (r.name == name) return &r;
    return nullptr;
}

// Keeps the top five bits of each channel and repeats their top three bits below them: 0xFF
// becomes 31, then 255. Any channel below 8 becomes 0.
uint32_t widen555(uint32_t p) {
    uint32_t r = (p >> 19) & 31, g = (p >> 11) & 31, b = (p >> 3) & 31;
    return (r << 3 | r >> 2) << 16 | (g << 3 | g >> 2) << 8 | (b << 3 | b >> 2);
}

// A colour table picture. In a cut-out (a name beginning with '0') only pixels that are
// black already may come out black: the game makes black transparent there.
void toIndexed(const RgbImage& image, bool cutOut, GeneratedTexture& out) {
    // Only non-black pixels feed the median cut, as a single row, so black never takes a
    // colour-table entry.
    RgbImage solid(0, 1);
    for (uint32_t p : image.pixels)
        if (p != 0) solid.pixels.push_back(p);
    solid.width = static_cast<int>(solid.pixels.size());
    // A cut-out asks for 255 colours, which leaves room for the black entry added below.
    std::vector<uint32_t> palette = medianCut({solid}, cutOut ? 255 : 256);
    if (cutOut)
        for (uint32_t& c : palette)
            if (c == 0) c = 0x040404;
    IndexedImage indexed;
    indexed.width = image.width;
    indexed.height = image.height;
    // An empty or all-black picture gives an empty table, so it gets one black entry.
    indexed.palette = palette.empty() ? std::vector<uint32_t>{0} : palette;
    Quantizer q(indexed.palette);
    indexed.indices = q.map(image);
    if (cutOut) {
        // Black gets an entry of its own, last in the table.
        uint8_t black = static_cast<uint8_t>(indexed.palette.size());
        indexed.palette.push_back(0);
        for (size_t i = 0; i < image.pixels.size(); ++i)
            if (image.pixels[i] == 0) indexed.indices[i] = black;
    }
    out.bmp = encodeBmp8(indexed);
    // Rebuilt from the table, so it matches what a reader decodes from the file.
    out.image = RgbImage(image.width, image.height);
    for (size_t i = 0; i < indexed.indices.size(); ++i) out.image.pixels[i] = indexed.palette[indexed.indices[i]];
}

GeneratedTexture paint(const TextureRecipe& recipe, int detail) {
    const int scale = detail >= 2 ? 2 : 1;
    Canvas canvas(recipe.width * scale, recipe.height * scale);
    recipe.paint(canvas);
    // A name starting with '0' marks a cut-out.
    return encodeTexture(canvas.image(), recipe.bits, !recipe.name.empty() && recipe.name[0] == '0');
}

// The once_flag cannot be moved, so each Entry sits behind a unique_ptr and keeps its address when
// the map grows.
struct Entry {
    std::once_flag once;
    GeneratedTexture texture;
};

}  // namespace

GeneratedTexture encodeTexture(const RgbImage& image, int bits, bool cutOut) {
    GeneratedTexture t;
    t.bits = bits;
    if (bits == 8) {
        toIndexed(image, cutOut, t);
    } else if (bits == 16) {
        // Five bits a channel turn the darkest colours black: lifted a step in a cut-out.
        RgbImage kept = image;
        if (cutOut)
            for (uint32_t& p : kept.pixels)
                if (p != 0 && widen555(p) == 0) p = 0x080808;
        t.bmp = encodeBmp16(kept);
        t.image = kept;
        for (uint32_t& p : t.image.pixels) p = widen555(p);
    } else {
        // Any bit depth other than 8 or 16 is stored as 24.
        t.bits = 24;
        t.bmp = encodeBmp24(image);
        t.image = image;
    }
    return t;
}

const GeneratedTexture* generatedTexture(const std::string& name, int detail) {
    const TextureRecipe* recipe = findRecipe(name);
    if (!recipe) return nullptr;
    detail = detail >= 2 ? 2 : 1;
    static std::mutex lock;
    static std::map<std::pair<std::string, int>, std::unique_ptr<Entry>> painted;
    Entry* entry;
    {
        // The lock covers only the lookup. Painting happens outside it, so different textures
        // paint in parallel, while callers of the same texture wait on call_once.
        std::lock_guard<std::mutex> hold(lock);
        auto& slot = painted[{name, detail}];
        if (!slot) slot = std::make_unique<Entry>();
        entry = slot.get();
    }
    std::call_once(entry->once, [&] { entry->texture = paint(*recipe, detail); });
    return &entry->texture;
}

std::vector<std::string> textureNames() {
    std::vector<std::string> names;
    for (const TextureRecipe& r : recipes()) names.push_back(r.name);
    return names;
}

namespace {
void collect(const XMesh& mesh, std::set<std::string>& out) {
    for (const XMaterial& m : mesh.materials)
        if (!m.texture.empty()) out.insert(m.texture);
}
// Recurses into child frames, so nested meshes are included.
void collect(const XFrame& frame, std::set<std::string>& out) {
    for (const XMesh& m : frame.meshes) collect(m, out);
    for (const XFrame& c : frame.children) collect(c, out);
}
}  // namespace

std::set<std::string> texturesOf(const XFile& file) {
    std::set<std::string> out;
    for (const XFrame& f : file.frames) collect(f, out);
    for (const XMesh& m : file.meshes) collect(m, out);
    return out;
}

}  // namespace mediagen

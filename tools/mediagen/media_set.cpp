/*
 * Writes the generated media tree under one output folder: course models and their textures for
 * both detail sets, vehicle and HUD models, sound effects, and music rendered from recipes. Every
 * write goes through a Sink, which keeps the relative paths written and the error lines under one
 * mutex, so the parallel jobs can share it. ModelFolder gathers the texture names its models use
 * and writes each texture once, beside them, after the models. generateMedia creates the top
 * folders and runs the model stage. It then deletes every file in XXX and XXZ that this run did
 * not write, and goes on to the camera header, sounds and music. It returns the sorted list of
 * paths.
 */
#include "tools/mediagen/media_set.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

#include "tools/mediagen/camera_tables.h"
#include "tools/mediagen/hud_events.h"
#include "tools/mediagen/label_text.h"
#include "tools/mediagen/music.h"
#include "tools/mediagen/output.h"
#include "tools/mediagen/parallel.h"
#include "tools/mediagen/roads.h"
#include "tools/mediagen/scenery.h"
#include "tools/mediagen/sounds.h"
#include "tools/mediagen/textures.h"
#include "tools/mediagen/vehicles.h"
#include "tools/mediagen/wav_writer.h"

namespace mediagen {

namespace {

// Shared by every job of a run; the file writes themselves run outside the lock, and only the
// lists are serialised.
class Sink {
public:
    // `errors_` refers to the caller's vector, so error lines land there directly and the Sink
    // must not outlive it.
    Sink(const std::string& root, std::vector<std::string>& errors) : root_(root), errors_(errors) {}
    void write(const std::string& rel, const std::string& bytes) {
        // The write happens before taking the lock, so slow disk work in one job does not hold up
        // the others.
        bool ok = writeFileIfChanged(root_ + "/" + rel, bytes);
        std::lock_guard<std::mutex> lock(mutex_);
        if (ok)
            files_.push_back(rel);
        else
            errors_.push_back("cannot write " + root_ + "/" + rel);
    }
    // Sorts in place and returns a copy; the sweep of stale files in generateMedia binary-searches
    // this result and depends on the sorting.
    std::vector<std::string> files() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::sort(files_.begin(), files_.end());
        return files_;
    }
    void error(const std::string& e) {
        std::lock_guard<std::mutex> lock(mutex_);
        errors_.push_back(e);
    }

private:
    std::string root_;
    std::vector<std::string>& errors_;
    std::vector<std::string> files_;
    std::mutex mutex_;
};

// The models of one folder, and beside them every texture they name (the game loads a
// model from its own folder and finds its textures there).
class ModelFolder {
public:
    // `folder` must end in '/', because names are appended to it directly, as in "XXX/A01/" +
    // name.
    ModelFolder(Sink& sink, std::string folder, int detail) : sink_(sink), folder_(std::move(folder)), detail_(detail) {}
    void write(const std::string& name, const XFile& file) {
        sink_.write(folder_ + name, writeXFile(file));
        // The names go into a set, so a texture named by several models of the folder is written
        // only once.
        std::set<std::string> named = texturesOf(file);
        textures_.insert(named.begin(), named.end());
    }
    // Call after the last write(); a name with no generated texture at this detail becomes an
    // error line instead of a file.
    void writeTextures() {
        for (const std::string& name : textures_) {
            const GeneratedTexture* t = generatedTexture(name, detail_);
            if (t)
                sink_.write(folder_ + name, t->bmp);
            else
                sink_.error(folder_ + ": no texture " + name);
        }
    }

private:
    Sink& sink_;
    std::string folder_;
    int detail_;
    std::set<std::string> textures_;
};

// Course folders run in parallel, each job owning its ModelFolder so that only the Sink is shared;
// vehicles and HUD models follow serially per set.
void writeModels(Sink& sink, int threads) {
    const auto& courses = courseSpecs();
    // Roads and everything placed along them, for both model sets.
    mediagen::parallelFor(threads, courses.size() * 2, [&](size_t job) {
        // Two jobs per course: job / 2 picks the course and job % 2 + 1 the detail, so job 5 is
        // course 2 at detail 2, in "XXZ/".
        const CourseSpec& c = courses[job / 2];
        const int detail = job % 2 + 1;
        const std::string set = detail == 1 ? "XXX/" : "XXZ/";
        RoadLayout road = buildRoad(c);
        ModelFolder folder(sink, set + c.id + "/", detail);
        folder.write(c.roadModel, roadModel(road));
        for (auto& [name, file] : sceneryPieces(road, detail)) folder.write(name, file);
        // A sky model is written only for courses that name one.
        if (!c.sky.empty()) folder.write(c.sky, skyModel(road, detail));
        // Only the events whose course id matches this course go into its folder.
        for (const EventSpec& e : eventSpecs())
            if (e.course == c.id) folder.write(e.model, eventModel(e, road, detail));
        folder.writeTextures();
    });
    for (int detail = 1; detail <= 2; ++detail) {
        const std::string set = detail == 1 ? "XXX/" : "XXZ/";
        // One ModelFolder per subfolder of the set, made on first use.
        std::map<std::string, ModelFolder> folders;
        auto folderOf = [&](const std::string& name) -> ModelFolder& {
            // try_emplace builds the folder only the first time a name is seen, and the returned
            // reference stays valid because map nodes do not move.
            return folders.try_emplace(name, sink, set + name + "/", detail).first->second;
        };
        for (auto& [rel, file] : vehicleModels(detail)) {
            // The part before the first '/' names the folder and the rest the file; without a '/',
            // npos makes both parts the whole name.
            size_t slash = rel.find('/');
            folderOf(rel.substr(0, slash)).write(rel.substr(slash + 1), file);
        }
        // HUD models go into the "xxx" subfolder of each set, alongside any vehicle models placed
        // there.
        for (auto& [name, file] : hudModels()) folderOf("xxx").write(name, file);
        // Textures are written once per folder, after all of its models have added their names.
        for (auto& [name, folder] : folders) folder.writeTextures();
    }
    // Runs after both model stages, so it reports every label text collected as not fitting its
    // texture during them.
    for (const std::string& text : takeLabelFailures()) sink.error("a texture cannot show \"" + text + "\" whole");
}

void writeSounds(Sink& sink) {
    // Written serially, one WAV per effect, under SE/ with the effect's name as given.
    for (const SoundEffect& s : soundEffects()) sink.write("SE/" + s.name, encodeWav(s.format, s.samples));
}

void writeMusic(Sink& sink, const std::string& recipeFolder, int threads) {
    // A missing or unreadable music.txt costs one error line and skips all music.
    std::ifstream in(recipeFolder + "/music.txt", std::ios::binary);
    if (!in) {
        sink.error("cannot read " + recipeFolder + "/music.txt");
        return;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> problems;
    // Parse problems are reported, but whatever recipes did parse are still rendered.
    std::vector<MusicRecipe> recipes = parseMusicRecipes(text, problems);
    for (const std::string& p : problems) sink.error("music.txt " + p);
    // One job per recipe, each writing its own BGM file.
    mediagen::parallelFor(threads, recipes.size(), [&](size_t i) {
        const MusicRecipe& r = recipes[i];
        StereoTrack t = renderTrack(r);
        // Interleaves left and right as L0 R0 L1 R1..., so sample k lands at 2k and 2k+1, with
        // length taken from the left channel.
        std::vector<float> interleaved(t.left.size() * 2);
        for (size_t k = 0; k < t.left.size(); ++k) {
            interleaved[2 * k] = t.left[k];
            interleaved[2 * k + 1] = t.right[k];
        }
        sink.write("BGM/" + r.name + ".WAV", encodeWav({t.rate, 2, 16}, interleaved));
    });
}

}  // namespace

std::vector<std::string> generateMedia(const GenerateOptions& options, std::vector<std::string>& errors) {
    Sink sink(options.outputFolder, errors);
    // Filesystem failures below are caught in `ec` and not added to `errors`.
    std::error_code ec;
    // Every folder kind of the media tree exists, even those a later stage fills.
    for (const char* folder : {"SE", "BGM", "XXX", "XXZ", "SYS", "GRP", "PCM"})
        std::filesystem::create_directories(options.outputFolder + "/" + folder, ec);
    if (options.models) {
        writeModels(sink, options.threads);
        // The model sets hold what this run made and nothing else: a model or texture the
        // generator no longer makes would otherwise linger and be packed.
        std::vector<std::string> made = sink.files();
        for (const char* set : {"XXX", "XXZ"}) {
            std::vector<std::filesystem::path> stale;
            // Iteration stops at the first error, which leaves the rest of that set unswept.
            for (auto it = std::filesystem::recursive_directory_iterator(options.outputFolder + "/" + set, ec);
                 !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
                // Only files are considered; directories, even empty ones, stay.
                if (!it->is_regular_file(ec)) continue;
                // Relative to the output folder with '/' separators, so it matches the Sink's
                // paths such as "XXX/A01/name".
                std::string rel = std::filesystem::relative(it->path(), options.outputFolder, ec).generic_string();
                if (!std::binary_search(made.begin(), made.end(), rel)) stale.push_back(it->path());
            }
            // Removal waits until the walk ends so that the iterator is not disturbed.
            for (const auto& path : stale) std::filesystem::remove(path, ec);
        }
    }
    // The header is written outside the Sink, at the path given, so it does not appear in the
    // returned list.
    if (!options.cameraHeader.empty() && !writeFileIfChanged(options.cameraHeader, cameraTablesHeader()))
        errors.push_back("cannot write " + options.cameraHeader);
    if (options.sounds) writeSounds(sink);
    if (options.music) writeMusic(sink, options.recipeFolder, options.threads);
    // Sorted, and it includes sounds and music written after the sweep.
    return sink.files();
}

}  // namespace mediagen

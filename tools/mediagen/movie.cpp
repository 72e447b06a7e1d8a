/*
 * Renders the opening movie by splitting its frames into three shots, the last taking any
 * remainder, and cutting each shot into pieces that worker threads draw with their own
 * SceneRender. Each renderer loads the shot's course, its event model and two cars, and follows a
 * chase camera whose path depends on the shot's index. The finished frames are faded in and out
 * over one second, reduced to a 256-colour palette and RLE8-encoded. The recipe's music is
 * rendered to at least the movie's length, cut, faded and stored as interleaved 16-bit stereo
 * beside the frames.
 */
#include "tools/mediagen/movie.h"

#include <algorithm>
#include <cmath>

#include "tools/mediagen/avi_writer.h"
#include "tools/mediagen/hud_events.h"
#include "tools/mediagen/parallel.h"
#include "tools/mediagen/scene_render.h"
#include "tools/mediagen/vehicles.h"

namespace mediagen {

namespace {

constexpr int kWidth = 480, kHeight = 360;
// pi / 180: multiplying by it turns the road's heading degrees into radians for sin and cos.
constexpr float kRad = 0.01745329f;

struct Shot {
    const char* course;
    int cars[2];  // car types driving in the shot
};

// Each shot names a course id and two indices into carSpecs(); renderShot picks its camera path by
// the shot's index, so the order here matters.
const Shot kShots[3] = {{"A01", {0, 1}}, {"A03", {6, 4}}, {"A09", {7, 5}}};

// Linear search by name; a name not in the list falls back to the first model instead of failing.
const XFile& model(const std::vector<std::pair<std::string, XFile>>& list, const std::string& name) {
    for (const auto& [n, f] : list)
        if (n == name) return f;
    return list.front().second;
}

// Renders frames [first, last) of one shot; t runs 0..1 over the whole shot.
void renderShot(int shot, int first, int last, int shotFrames, int shotStart, std::vector<RgbImage>& out) {
    // Every call builds its own road and SceneRender, so pieces of one shot drawn on different
    // threads share no engine state; each kShots id must name an existing course.
    const CourseSpec& course = *findCourse(kShots[shot].course);
    RoadLayout road = buildRoad(course);
    SceneRender r(kWidth, kHeight);
    r.loadCourse(road, 2);
    rm::AnimationSet* eventAnimation = nullptr;
    std::shared_ptr<rm::Frame> event;
    // Only an event on this shot's course is loaded, the last match winning; eventAnimation stays
    // null unless load sets it, and then the event is not drawn.
    for (const EventSpec& e : eventSpecs())
        if (e.course == course.id) event = r.load(eventModel(e, road, 2), &eventAnimation);
    auto cars = vehicleModels(2);
    struct Car {
        std::shared_ptr<rm::Frame> body, wheels;
        rm::AnimationSet* spin = nullptr;
    };
    Car car[2];
    for (int c = 0; c < 2; ++c) {
        const CarSpec& spec = carSpecs()[static_cast<size_t>(kShots[shot].cars[c])];
        car[c].body = r.load(model(cars, spec.folder + "/" + spec.body));
        car[c].wheels = r.load(model(cars, spec.folder + "/" + spec.wheels), &car[c].spin);
    }
    for (int i = first; i < last; ++i) {
        // t is 0 on the shot's first frame and 1 on its last, whichever piece this call draws;
        // with 60 frames a shot, i = 90 in shot 1 gives 30 / 59 ≈ 0.51.
        float t = static_cast<float>(i - shotStart) / static_cast<float>(shotFrames - 1);
        float section, lateral, back, up, pitch;
        switch (shot) {
            case 0:  // low and fast behind the two cars
                section = 30 + static_cast<float>(i - shotStart) * 0.9f;
                lateral = -2.5f;
                back = 10;
                up = 2.5f;
                pitch = 5;
                break;
            case 1:  // sweeping across the road
                section = 200 + static_cast<float>(i - shotStart) * 0.8f;
                lateral = -4 + 8 * t;
                back = 8 + 4 * t;
                up = 1.5f + 3 * t;
                pitch = 6;
                break;
            default:  // rising above the expressway
                section = 150 + static_cast<float>(i - shotStart) * 0.6f;
                lateral = 0;
                back = 12 + 30 * t;
                up = 3 + 28 * t * t;
                pitch = 4 + 9 * t;
                break;
        }
        // chaseCamera places the camera and returns the heading drawCourse needs; each frame runs
        // chaseCamera, begin, the draws and then finish.
        float heading = r.chaseCamera(road, section, lateral, back, up, pitch);
        r.begin();
        r.drawCourse(heading);
        if (eventAnimation) {
            // Time comes from the frame index, not the piece, so frames from different workers
            // join up; it loops through 0..199, e.g. i = 70 gives (60 + 140) % 200 = 0.
            eventAnimation->SetTime(static_cast<float>((60 + 2 * i) % 200));
            r.draw(event);
        }
        for (int c = 0; c < 2; ++c) {
            // Car 0 sits 0.55 sections ahead of the camera's section; car 1 leads at 1.3 sections,
            // swaying by up to 0.25.
            float s = section + (c == 0 ? 0.55f : 1.3f + 0.25f * std::sin(static_cast<float>(i) * 0.09f));
            // Capping k at edgeCount() - 2 keeps centre[at + 1] in range; f is the fraction
            // between two centre points, e.g. s = 42.3 gives k = 42 and f = 0.3.
            int k = std::clamp(static_cast<int>(s), 0, road.edgeCount() - 2);
            float f = s - static_cast<float>(k);
            size_t at = static_cast<size_t>(k);
            Vec3 centre = road.centre[at] + (road.centre[at + 1] - road.centre[at]) * f;
            float h = road.heading[at] * kRad;
            float lane = c == 0 ? 2.0f : -2.2f + 0.6f * std::sin(static_cast<float>(i) * 0.05f);
            // {cos h, 0, -sin h} is at right angles to the forward vector {sin h, 0, cos h} set
            // below, so lane moves the car sideways: car 0 stays at 2.0, car 1 weaves between -2.8
            // and -1.6.
            Vec3 p = centre + Vec3{std::cos(h), 0, -std::sin(h)} * lane;
            for (auto& frame : {car[c].body, car[c].wheels}) {
                frame->SetPosition(r.scene(), p.x, p.y, p.z);
                frame->SetOrientation(r.scene(), std::sin(h), 0, std::cos(h), 0, 1, 0);
            }
            // Wheel time stays within 1..38; e.g. i = 3, c = 1 gives 1 + 40 % 38 = 3.
            if (car[c].spin) car[c].spin->SetTime(static_cast<float>(1 + (i * 11 + c * 7) % 38));
            r.draw(car[c].body);
            r.draw(car[c].wheels);
        }
        // Each worker writes only its own [first, last), and the vector was sized before the
        // threads started, so no lock is needed.
        out[static_cast<size_t>(i)] = r.finish();
    }
}

}  // namespace

std::string openingMovie(const MusicRecipe& music, const MovieOptions& options) {
    const int total = options.framesPerSecond * options.seconds;
    // The first two shots get perShot frames and the third takes the remainder: 180 frames gives
    // 60, 60, 60, while 181 gives 60, 60, 61.
    const int perShot = total / 3;
    std::vector<RgbImage> frames(static_cast<size_t>(total));
    // Each worker draws a stretch of one shot with its own engine.
    struct Job {
        int shot, first, last;
    };
    std::vector<Job> jobs;
    // Each shot is cut into one piece per thread; with 2 threads, shot 0 becomes [0, 30) and [30,
    // 60), six jobs in all.
    const int pieces = std::max(1, options.threads);
    for (int s = 0; s < 3; ++s) {
        int start = s * perShot, end = s == 2 ? total : start + perShot;
        for (int p = 0; p < pieces; ++p)
            jobs.push_back({s, start + (end - start) * p / pieces, start + (end - start) * (p + 1) / pieces});
    }
    mediagen::parallelFor(pieces, jobs.size(), [&](size_t j) {
        const Job& job = jobs[j];
        int start = job.shot * perShot, end = job.shot == 2 ? total : start + perShot;
        renderShot(job.shot, job.first, job.last, end - start, start, frames);
    });

    // Fade in from black and out to black.
    const int fade = options.framesPerSecond;
    for (int i = 0; i < total; ++i) {
        // g rises from 0 on the first frame to 1 after one second and falls back to 0 on the last;
        // at 12 fps frame 6 gets half brightness.
        float g = std::min({1.0f, static_cast<float>(i) / static_cast<float>(fade),
                            static_cast<float>(total - 1 - i) / static_cast<float>(fade)});
        if (g >= 1.0f) continue;
        for (uint32_t& p : frames[static_cast<size_t>(i)].pixels) {
            uint32_t r = static_cast<uint32_t>(static_cast<float>((p >> 16) & 0xFF) * g);
            uint32_t gg = static_cast<uint32_t>(static_cast<float>((p >> 8) & 0xFF) * g);
            uint32_t b = static_cast<uint32_t>(static_cast<float>(p & 0xFF) * g);
            p = r << 16 | gg << 8 | b;
        }
    }

    AviMovie movie;
    movie.width = kWidth;
    movie.height = kHeight;
    movie.framesPerSecond = options.framesPerSecond;
    std::vector<RgbImage> sample;
    // The palette comes from every third frame, taken after the fades, so dark fading frames also
    // shape the colours.
    for (size_t i = 0; i < frames.size(); i += 3) sample.push_back(frames[i]);
    movie.palette = buildPalette(sample, 256);
    Quantizer q(movie.palette);
    for (const RgbImage& f : frames) movie.frames.push_back(encodeRle8(q.map(f), kWidth, kHeight));

    // The music: enough bars of the recipe, cut to the movie and faded out.
    const size_t length = static_cast<size_t>(options.seconds) * 44100;
    const size_t bar = samplesPerBeat(music.bpm) * 4;
    // Bars are rounded up so the track covers the whole movie: at 120 bpm a bar is 88200 samples,
    // and 15 s (661500 samples) needs 8 bars.
    StereoTrack track = renderTrack(music, static_cast<int>((length + bar - 1) / bar));
    movie.soundRate = 44100;
    movie.sound.resize(length * 2);
    const size_t fadeOut = 44100 * 2;
    for (size_t i = 0; i < length; ++i) {
        // Linear fade over the last two seconds; with length 661500, i = 617400 gives g = 44100 /
        // 88200 = 0.5.
        float g = i + fadeOut > length ? static_cast<float>(length - i) / static_cast<float>(fadeOut) : 1.0f;
        g = std::min(g, static_cast<float>(i) / 2205.0f);  // no click at the very start
        // Samples are interleaved left then right and clamped to ±1 before scaling, so the int16
        // cast cannot wrap.
        movie.sound[2 * i] = static_cast<int16_t>(std::lround(std::clamp(track.left[i] * g, -1.0f, 1.0f) * 32767));
        movie.sound[2 * i + 1] = static_cast<int16_t>(std::lround(std::clamp(track.right[i] * g, -1.0f, 1.0f) * 32767));
    }
    return encodeAvi(movie);
}

}  // namespace mediagen

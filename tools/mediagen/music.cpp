/*
 * Synthesises looping stereo music from text recipes. parseMusicRecipes turns each line into a
 * MusicRecipe, and renderTrack lays pads, bass, a plucked arpeggio and drums on a grid of sixteen
 * steps per bar, the style choosing the patterns. Each voice is rendered to its own Buffer by a
 * small generator and mixed at a sample offset into a dry and a wet Mixer with equal-power
 * panning. The wet pair gets an echo, then both are summed, centred on zero, soft-clipped and
 * scaled to a fixed peak.
 */
#include "tools/mediagen/music.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace mediagen {

namespace {

constexpr int kRate = 44100;

// Note 69 is 440 Hz and every 12 notes doubles, so the default key 57 is 220 Hz.
float midiFreq(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// Semitone offsets from the root; any unlisted quality, an empty one included, gives a minor
// triad.
std::vector<int> chordTones(const std::string& quality) {
    if (quality == "M") return {0, 4, 7};
    if (quality == "m7") return {0, 3, 7, 10};
    if (quality == "M7") return {0, 4, 7, 11};
    if (quality == "s") return {0, 2, 7};
    return {0, 3, 7};  // minor
}

// One-pole low-pass, cheap enough for every voice.
struct OnePole {
    float a = 0, y = 0;
    // a = 1 - exp(-2π·fc / rate) is how far the output moves toward each input, so a higher cutoff
    // means a larger step.
    explicit OnePole(float cutoff) : a(1.0f - std::exp(-kTwoPi * cutoff / kRate)) {}
    float run(float x) { return y += a * (x - y); }
};

// Two sawtooths detuned 0.3% up and down plus a sine an octave below, through two equal low-pass
// stages whose cutoff is 780 Hz at brightness 0.2 and 1140 Hz at 0.6.
Buffer padNote(float freq, size_t hold, float brightness) {
    // The buffer runs 1.2 s past hold, four release constants of 0.3 s, so the tail has fallen to
    // about 2% where it is cut.
    const size_t release = static_cast<size_t>(1.2f * kRate);
    Buffer b(hold + release);
    float p1 = 0, p2 = 0, p3 = 0;
    OnePole lp(600 + 900 * brightness), lp2(600 + 900 * brightness);
    const float attack = 0.5f * kRate;
    for (size_t i = 0; i < b.size(); ++i) {
        p1 += freq * 1.003f / kRate;
        p2 += freq * 0.997f / kRate;
        p3 += freq * 0.5f / kRate;
        // Keeping each phase in [0, 1) keeps float precision over long notes.
        p1 -= std::floor(p1);
        p2 -= std::floor(p2);
        p3 -= std::floor(p3);
        float s = (2 * p1 - 1) + (2 * p2 - 1) + 0.5f * std::sin(kTwoPi * p3);
        float env = std::min(1.0f, static_cast<float>(i) / attack);
        if (i > hold) env *= std::exp(-static_cast<float>(i - hold) / (0.3f * kRate));
        b[i] = lp2.run(lp.run(s)) * env;
    }
    return b;
}

// Saw and square go through a one-pole filter whose cutoff falls from 1150 Hz toward 250 Hz with
// an 80 ms constant; a sine at the same phase adds body.
Buffer bassNote(float freq, size_t length) {
    Buffer b(length + static_cast<size_t>(0.03f * kRate));
    float p = 0, y = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        p += freq / kRate;
        p -= std::floor(p);
        float t = static_cast<float>(i) / kRate;
        float cutoff = 250 + 900 * std::exp(-t / 0.08f);
        float a = 1.0f - std::exp(-kTwoPi * cutoff / kRate);
        float saw = 2 * p - 1, sq = p < 0.5f ? 1.0f : -1.0f;
        y += a * (0.6f * saw + 0.4f * sq - y);
        float env = std::min(1.0f, t / 0.004f);
        // The 30 ms after length ramps linearly to zero, so the note ends without a click.
        if (i >= length) env *= 1.0f - static_cast<float>(i - length) / (0.03f * kRate);
        b[i] = y * env + 0.5f * std::sin(kTwoPi * p) * env;
    }
    return b;
}

// A 30% duty pulse, low-passed at 3200 Hz, with a 2 ms attack; the buffer holds five decay
// constants plus 10 ms, so decay 0.06 gives 13671 samples.
Buffer pluckNote(float freq, float decay) {
    Buffer b(static_cast<size_t>((decay * 5 + 0.01f) * kRate));
    float p = 0;
    OnePole lp(3200);
    for (size_t i = 0; i < b.size(); ++i) {
        p += freq / kRate;
        p -= std::floor(p);
        float t = static_cast<float>(i) / kRate;
        float s = p < 0.3f ? 1.0f : -1.0f;
        float env = std::exp(-t / decay) * std::min(1.0f, t / 0.002f);
        b[i] = lp.run(s) * env;
    }
    // Fade the very end so nothing stops on a step.
    size_t fade = std::min<size_t>(b.size(), 200);
    // i = 0 scales the last sample to zero; 200 samples back the gain reaches 1.
    for (size_t i = 0; i < fade; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    return b;
}

Buffer kick() {
    Buffer b(static_cast<size_t>(0.35f * kRate));
    float phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        // Pitch sweeps from 135 Hz down to 45 Hz; phase is accumulated, not taken from f·t, so the
        // sweep stays continuous.
        float f = 45 + 90 * std::exp(-t / 0.03f);
        phase += kTwoPi * f / kRate;
        b[i] = std::sin(phase) * std::exp(-t / 0.12f) * std::min(1.0f, (0.35f - t) / 0.01f);
    }
    return b;
}

// Band-passed noise plus a 190 Hz tone, each with its own decay; the noise draws from rng, so the
// three snares differ.
Buffer snare(Rng& rng) {
    Buffer b(static_cast<size_t>(0.22f * kRate));
    Biquad bp = Biquad::bandpass(kRate, 2500, 0.7f);
    for (size_t i = 0; i < b.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        float n = bp.run(static_cast<float>(rng.unit() * 2 - 1));
        b[i] = (0.9f * n * std::exp(-t / 0.05f) + 0.5f * std::sin(kTwoPi * 190 * t) * std::exp(-t / 0.04f)) *
               std::min(1.0f, (0.22f - t) / 0.01f);
    }
    return b;
}

// High-passed noise lasting five decay constants, its last 3 ms ramped to zero.
Buffer hat(Rng& rng, float decay) {
    Buffer b(static_cast<size_t>(decay * 5 * kRate));
    Biquad hp = Biquad::highpass(kRate, 7000, 0.7f);
    for (size_t i = 0; i < b.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        b[i] = hp.run(static_cast<float>(rng.unit() * 2 - 1)) * std::exp(-t / decay) *
               std::min(1.0f, (decay * 5 - t) / 0.003f);
    }
    return b;
}

struct Mixer {
    Buffer left, right;
    void add(const Buffer& src, size_t at, float gain, float pan) {
        // Equal-power pan, -1 left .. +1 right.
        float a = (pan + 1) * 0.25f * 3.14159265f;
        mixInto(left, src, at, gain * std::cos(a), true);
        mixInto(right, src, at, gain * std::sin(a), true);
    }
};

}  // namespace

// Truncated samples per beat: 120 bpm gives 22050, 128 bpm gives 20671; bpm below 1 counts as 1.
size_t samplesPerBeat(int bpm) { return static_cast<size_t>(kRate) * 60 / static_cast<size_t>(std::max(1, bpm)); }

std::vector<MusicRecipe> parseMusicRecipes(const std::string& text, std::vector<std::string>& errors) {
    std::vector<MusicRecipe> out;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Blank and comment-only lines still count toward the line number in errors but are skipped
    // silently.
    while (std::getline(lines, line)) {
        ++number;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        MusicRecipe r;
        // The first word is the name; every later word must be key=value, else the line is
        // rejected.
        if (!(words >> r.name)) continue;
        bool ok = true;
        std::string w;
        while (words >> w) {
            size_t eq = w.find('=');
            if (eq == std::string::npos) {
                ok = false;
                break;
            }
            std::string k = w.substr(0, eq), v = w.substr(eq + 1);
            try {
                // std::stoi reads a leading integer and ignores the rest, so bpm=120x reads as
                // 120; a value with no leading digits throws and marks the line bad.
                if (k == "bpm") r.bpm = std::stoi(v);
                else if (k == "key") r.key = std::stoi(v);
                else if (k == "bars") r.bars = std::stoi(v);
                else if (k == "style") r.style = v;
                else if (k == "span") r.span = std::stoi(v);
                else if (k == "seed") r.seed = std::stoi(v);
                else if (k == "chords") {
                    std::istringstream cs(v);
                    std::string c;
                    // Each chord is a signed offset followed by its quality, split by stoi's digit
                    // count: -3m7 gives -3 and m7.
                    while (std::getline(cs, c, ',')) {
                        size_t digits = 0;
                        int off = std::stoi(c, &digits);
                        r.chords.push_back({off, c.substr(digits)});
                    }
                } else ok = false;
            } catch (...) {
                ok = false;
            }
        }
        // The error quotes the line with its comment already removed.
        if (!ok || r.chords.empty() || r.bpm < 40 || r.bpm > 240 || r.bars < 1 || r.bars > 64 || r.span < 1) {
            errors.push_back("line " + std::to_string(number) + ": cannot read \"" + line + "\"");
            continue;
        }
        out.push_back(r);
    }
    return out;
}

StereoTrack renderTrack(const MusicRecipe& rc, int barsOverride) {
    const int bars = barsOverride > 0 ? barsOverride : rc.bars;
    const size_t beat = samplesPerBeat(rc.bpm);
    // step is a sixteenth, 16 per bar; at 120 bpm it is 5512 samples.
    const size_t bar = beat * 4, step = beat / 4;
    const size_t n = bar * static_cast<size_t>(bars);
    Mixer dry{Buffer(n, 0.0f), Buffer(n, 0.0f)};
    Mixer wet{Buffer(n, 0.0f), Buffer(n, 0.0f)};
    // All random draws, snare and hat noise and calm's skipped plucks, come from this one
    // generator in a fixed order.
    Rng rng(static_cast<uint64_t>(rc.seed));
    const bool drive = rc.style == "drive", tense = rc.style == "tense", calm = rc.style == "calm",
               title = rc.style == "title";

    const Buffer kickSound = kick();
    std::vector<Buffer> snares, hats;
    for (int i = 0; i < 3; ++i) {
        snares.push_back(snare(rng));
        hats.push_back(hat(rng, 0.012f + 0.006f * static_cast<float>(i)));
    }

    for (int b = 0; b < bars; ++b) {
        // Chords change every span bars and cycle: with span 2 and three chords, bars 0–1 use
        // chord 0, 2–3 chord 1, 4–5 chord 2, 6–7 chord 0 again.
        const auto& chord = rc.chords[static_cast<size_t>(b / rc.span) % rc.chords.size()];
        const int root = rc.key + chord.first;
        const std::vector<int> tones = chordTones(chord.second);
        const size_t at = bar * static_cast<size_t>(b);
        // The first bars of the loop are lighter, so the track breathes as it goes round.
        const bool light = b < std::max(2, bars / 5);

        // Pads: one chord per span, held to the next one.
        if (b % rc.span == 0) {
            // Each pad note lasts the whole span and its release runs into the next chord; the wet
            // copy goes to the opposite side at half gain.
            size_t hold = bar * static_cast<size_t>(rc.span);
            for (size_t t = 0; t < tones.size(); ++t) {
                float note = static_cast<float>(root + tones[t] + 12);
                Buffer v = padNote(midiFreq(note), hold, tense ? 0.2f : 0.6f);
                float pan = t % 2 ? 0.45f : -0.45f;
                float g = (calm ? 0.10f : 0.07f);
                dry.add(v, at, g, pan);
                wet.add(v, at, g * 0.5f, -pan);
            }
        }
        // Bass.
        for (int s = 0; s < 16; ++s) {
            bool play;
            int note = root - 12;
            // drive plays even steps with an octave jump on 2, 6, 10, 14; tense plays every step
            // with a fifth on 6 and 14; title plays 0, 6, 8, 14; other styles play 0 and 10.
            if (drive) {
                play = s % 2 == 0;
                if (s % 4 == 2) note += 12;
            } else if (tense) {
                play = true;
                if (s % 8 == 6) note += 7;
            } else if (title) {
                play = s == 0 || s == 6 || s == 8 || s == 14;
            } else {
                play = s == 0 || s == 10;
            }
            if (!play) continue;
            // Length is 1.75 steps for drive, 0.75 for tense and five steps otherwise.
            size_t len = drive ? step * 2 - step / 4 : tense ? step - step / 4 : step * 5;
            dry.add(bassNote(midiFreq(static_cast<float>(note)), len), at + step * static_cast<size_t>(s), tense ? 0.18f : 0.22f, 0);
        }
        // Plucked arpeggio.
        if (!tense) {
            const int every = drive ? 1 : 2;
            for (int s = 0; s < 16; s += every) {
                // calm drops each pluck with probability 0.45; light drive bars keep only on-beat
                // steps.
                if (calm && rng.unit() < 0.45) continue;
                if (light && drive && s % 4) continue;
                // idx walks the tones twice, the second pass an octave up: for a triad in drive,
                // steps 0–2 play the tones, 3–5 the same an octave higher, and step 6 starts over.
                int idx = (s / every) % static_cast<int>(tones.size() * 2);
                int octave = idx >= static_cast<int>(tones.size()) ? 12 : 0;
                int note = root + 24 + tones[static_cast<size_t>(idx % static_cast<int>(tones.size()))] + octave;
                Buffer p = pluckNote(midiFreq(static_cast<float>(note)), drive ? 0.06f : 0.14f);
                float pan = (s % 4 < 2) ? -0.3f : 0.3f;
                dry.add(p, at + step * static_cast<size_t>(s), 0.05f, pan);
                wet.add(p, at + step * static_cast<size_t>(s), 0.05f, -pan);
            }
        }
        // Drums.
        for (int s = 0; s < 16; ++s) {
            size_t pos = at + step * static_cast<size_t>(s);
            if (drive) {
                if (s % 4 == 0) dry.add(kickSound, pos, 0.55f, 0);
                // s / 4 % 3 picks snares[1] on step 4 and snares[0] on step 12.
                if (!light && (s == 4 || s == 12)) dry.add(snares[static_cast<size_t>(s / 4) % 3], pos, 0.3f, 0.05f);
                dry.add(hats[static_cast<size_t>(s) % 3], pos, s % 2 ? 0.07f : 0.11f, 0.25f);
            } else if (tense) {
                if (s == 0 || s == 10) dry.add(kickSound, pos, 0.5f, 0);
                if (!light && s == 8) dry.add(snares[0], pos, 0.25f, 0);
                if (s % 2 == 0) dry.add(hats[1], pos, 0.05f, -0.2f);
            } else if (title) {
                if (!light && (s == 0 || s == 8)) dry.add(kickSound, pos, 0.4f, 0);
                if (!light && (s == 4 || s == 12)) dry.add(snares[2], pos, 0.15f, 0);
                if (s % 4 == 2) dry.add(hats[0], pos, 0.07f, 0.2f);
            } else if (!light && s % 4 == 2) {
                dry.add(hats[2], pos, 0.04f, 0.3f);
            }
        }
    }
    // A dotted-eighth echo on the send, different on each side.
    circularEcho(wet.left, step * 3, 0.4f);
    // The left echo repeats every three steps and the right every four.
    circularEcho(wet.right, step * 4, 0.35f);
    StereoTrack out;
    out.left.resize(n);
    out.right.resize(n);
    // Take out any offset the oscillators leave: the mean over the loop, so the loop stays whole.
    double meanL = 0, meanR = 0;
    for (size_t i = 0; i < n; ++i) {
        meanL += dry.left[i] + wet.left[i];
        meanR += dry.right[i] + wet.right[i];
    }
    // Subtracting the mean over the whole loop removes the offset evenly, so the loop's end still
    // meets its start.
    const float offL = static_cast<float>(meanL / static_cast<double>(n)), offR = static_cast<float>(meanR / static_cast<double>(n));
    float peak = 0;
    for (size_t i = 0; i < n; ++i) {
        // tanh with a 1.3 drive rounds off peaks and keeps the sum within ±1.
        out.left[i] = std::tanh(1.3f * (dry.left[i] + wet.left[i] - offL));
        out.right[i] = std::tanh(1.3f * (dry.right[i] + wet.right[i] - offR));
        peak = std::max({peak, std::fabs(out.left[i]), std::fabs(out.right[i])});
    }
    // The loudest sample becomes 0.89; an all-silent track has peak 0 and is left as it is.
    if (peak > 0) {
        float g = 0.89f / peak;
        for (size_t i = 0; i < n; ++i) {
            out.left[i] *= g;
            out.right[i] *= g;
        }
    }
    return out;
}

}  // namespace mediagen

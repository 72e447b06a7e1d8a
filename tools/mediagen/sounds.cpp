/*
 * Synthesises every sound effect as a mono float buffer built from three kinds of material:
 * decaying sine tones, filtered noise bursts and noise loops shaped by band filters. soundEffects
 * builds each effect in turn and hands it to oneShot or loop, which normalise the buffer and set
 * whether the game repeats it. Engines are the exception: they are built from firing pulses at
 * 11025 Hz and are looped as they are. A single Rng with a fixed seed feeds every noise burst and
 * random choice in soundEffects, so output is the same on every run. Adding or moving an effect
 * that draws from it changes every later effect.
 */
#include "tools/mediagen/sounds.h"

#include <algorithm>
#include <cmath>

namespace mediagen {

namespace {

// Truncates to whole samples: 0.07 s at 22050 Hz gives 1543 samples, not 1543.5.
Buffer silence(float seconds, int rate) { return Buffer(static_cast<size_t>(seconds * static_cast<float>(rate))); }

// A decaying sine from f0 sliding to f1.
void addTone(Buffer& b, int rate, float start, float dur, float f0, float f1, float amp, float decay,
             float attack = 0.002f) {
    // Mixes by adding into b, so overlapping tones sum and oneShot or loop later rescales the
    // total. Samples that would fall past the end of b are dropped by the loop condition.
    size_t s = static_cast<size_t>(start * static_cast<float>(rate));
    size_t n = static_cast<size_t>(dur * static_cast<float>(rate));
    float phase = 0;
    for (size_t i = 0; i < n && s + i < b.size(); ++i) {
        float t = static_cast<float>(i) / static_cast<float>(rate);
        // The pitch slides linearly from f0 at the start to f1 at dur.
        float f = f0 + (f1 - f0) * (t / dur);
        // The phase adds up each sample's frequency. Computing sin(2π·f·t) directly would make a
        // sliding tone move at twice the intended rate.
        phase += kTwoPi * f / static_cast<float>(rate);
        // Exponential decay times a linear attack ramp. With the default 2 ms attack at 22050 Hz,
        // the tone reaches full level after about 44 samples.
        float env = std::exp(-t / decay) * std::min(1.0f, t / attack);
        // End every tone softly so that one-shots never stop on a step.
        float tail = std::min(1.0f, (dur - t) / 0.005f);
        // The tail factor fades the last 5 ms. For a 0.07 s tone, the fade begins at 0.065 s.
        b[s + i] += amp * env * tail * std::sin(phase);
    }
}

// Like addTone, but the source is noise drawn from rng and passed through the filter f. The attack
// is fixed at 1 ms and the end fade at 5 ms. f is a by-value parameter, so running it changes only
// this copy.
void addNoiseBurst(Buffer& b, int rate, Rng& rng, float start, float dur, float amp, float decay, Biquad f) {
    size_t s = static_cast<size_t>(start * static_cast<float>(rate));
    size_t n = static_cast<size_t>(dur * static_cast<float>(rate));
    for (size_t i = 0; i < n && s + i < b.size(); ++i) {
        float t = static_cast<float>(i) / static_cast<float>(rate);
        float env = std::exp(-t / decay) * std::min(1.0f, t / 0.001f) * std::min(1.0f, (dur - t) / 0.005f);
        b[s + i] += amp * env * f.run(static_cast<float>(rng.unit() * 2 - 1));
    }
}

SoundEffect oneShot(const std::string& name, int rate, Buffer b) {
    normalise(b, 0.85f);
    // The aggregate follows SoundEffect's member order: name, format, loops flag, samples.
    return {name, {rate, 1, 16}, false, std::move(b)};
}

// Loops default to a lower peak (0.8) than one-shots (0.85). Callers can pass another peak.
SoundEffect loop(const std::string& name, int rate, Buffer b, float peak = 0.8f) {
    normalise(b, peak);
    return {name, {rate, 1, 16}, true, std::move(b)};
}

// At 11025 Hz, a period of 294 samples means 37.5 firings per second at idle.
struct EngineVoice {
    int period;      // samples per firing at the file's own rate (idle)
    int firings;     // firings per loop
    float resonance; // exhaust resonance in Hz
    float decay;     // of one pulse, seconds
    float unevenness;// V-engine lope
    float rasp;      // noise share
    float knock;     // diesel clatter
};

// An engine at idle: firing pulses ringing the exhaust, recorded at 11025 Hz so that the
// race's 11025..50000 Hz playback rates run it from idle to a scream.
Buffer engine(const EngineVoice& v, uint64_t seed) {
    const int rate = 11025;
    // The loop is a whole number of firings, so its end meets its start on the firing rhythm. For
    // example, 294 × 30 = 8820 samples, which is 0.8 s.
    const size_t n = static_cast<size_t>(v.period * v.firings);
    Buffer b(n, 0.0f);
    Rng rng(seed);
    for (int k = 0; k < v.firings; ++k) {
        float amp = 0.8f + 0.2f * static_cast<float>(rng.unit());
        // Every odd firing is weakened by the lope factor. An unevenness of 0.35 leaves those
        // firings at 65% amplitude.
        if (k % 2) amp *= 1.0f - v.unevenness;
        size_t at = static_cast<size_t>(k * v.period + rng.between(0, 3));
        // Each pulse lasts three firing periods, so it is still ringing under the next two
        // firings.
        Buffer pulse(static_cast<size_t>(v.period * 3));
        for (size_t i = 0; i < pulse.size(); ++i) {
            float t = static_cast<float>(i) / rate;
            float e = std::exp(-t / v.decay);
            // Three partials: the exhaust resonance, the resonance an octave below, and the firing
            // frequency itself (rate / period; 11025 / 294 = 37.5 Hz).
            pulse[i] = e * (std::sin(kTwoPi * v.resonance * t) + 0.6f * std::sin(kTwoPi * v.resonance * 0.5f * t) +
                            0.5f * std::sin(kTwoPi * rate / static_cast<float>(v.period) * t));
            // Knock adds noise to the first 40 samples of each pulse (about 3.6 ms at 11025 Hz),
            // fading linearly to nothing.
            if (v.knock > 0 && i < 40) pulse[i] += v.knock * static_cast<float>(rng.unit() * 2 - 1) * (1 - static_cast<float>(i) / 40);
        }
        mixInto(b, pulse, at, amp, true);
    }
    if (v.rasp > 0) {
        Buffer hiss = noise(n, rng);
        filter(hiss, Biquad::bandpass(rate, v.resonance * 1.5f, 1.2f), true);
        // The hiss breathes with the firings.
        for (size_t i = 0; i < n; ++i) {
            // The phase restarts at every firing. The cosine gain is 1 at a firing and 0 halfway
            // between firings.
            float phase = static_cast<float>(i % static_cast<size_t>(v.period)) / static_cast<float>(v.period);
            hiss[i] *= 0.5f + 0.5f * std::cos(kTwoPi * phase);
        }
        mixInto(b, hiss, 0, v.rasp, true);
    }
    // A final 2400 Hz lowpass softens the result, and a 25 Hz highpass removes any offset or
    // rumble below the audible range.
    filter(b, Biquad::lowpass(rate, 2400, 0.7f), true);
    filter(b, Biquad::highpass(rate, 25, 0.7f), true);
    return b;
}

// A looping noise bed through resonances, e.g. tyres or a jet.
Buffer resonantLoop(int rate, float seconds, uint64_t seed, std::initializer_list<std::pair<float, float>> bands) {
    Rng rng(seed);
    size_t n = static_cast<size_t>(seconds * static_cast<float>(rate));
    Buffer src = noise(n, rng);
    Buffer out(n, 0.0f);
    // Each band filters its own copy of the same noise, because filter works in place. The
    // filtered copies are then summed.
    for (auto [freq, q] : bands) {
        Buffer part = src;
        filter(part, Biquad::bandpass(static_cast<float>(rate), freq, q), true);
        mixInto(out, part, 0, 1.0f, true);
    }
    return out;
}

}  // namespace

std::vector<SoundEffect> soundEffects() {
    std::vector<SoundEffect> out;
    // Every effect except the engines is made at 22050 Hz.
    const int r = 22050;
    Rng rng(4242);

    {  // cursor move: a short bright blip
        Buffer b = silence(0.07f, r);
        addTone(b, r, 0, 0.07f, 1900, 2300, 0.7f, 0.018f);
        addTone(b, r, 0, 0.07f, 3800, 4600, 0.2f, 0.01f);
        out.push_back(oneShot("SE10.WAV", r, b));
    }
    {  // refusal: two low buzzes
        Buffer b = silence(0.26f, r);
        for (float t0 : {0.0f, 0.12f}) {
            // Odd harmonics 1, 3, 5 and 7 at amplitude 1/h approximate a square wave on 150 Hz,
            // giving the buzz its hard edge. The second buzz starts at 0.12 s, 20 ms after the
            // first one ends.
            for (int h = 1; h <= 7; h += 2) addTone(b, r, t0, 0.1f, 150.0f * h, 150.0f * h, 0.5f / h, 0.08f);
        }
        out.push_back(oneShot("SE11.WAV", r, b));
    }
    {  // confirm: a rising two-note chime
        Buffer b = silence(0.45f, r);
        addTone(b, r, 0, 0.4f, 1318.5f, 1318.5f, 0.6f, 0.12f);
        // The second note enters 70 ms later. The 3520 Hz tone is exactly twice its frequency and
        // adds brightness on top.
        addTone(b, r, 0.07f, 0.38f, 1760.0f, 1760.0f, 0.6f, 0.14f);
        addTone(b, r, 0.07f, 0.38f, 3520.0f, 3520.0f, 0.15f, 0.06f);
        out.push_back(oneShot("SE12.WAV", r, b));
    }
    {  // backfire: one pop, and a double pop
        for (int variant = 0; variant < 2; ++variant) {
            Buffer b = silence(0.45f, r);
            // Variant 0 makes one pop and variant 1 two pops 0.11 s apart. Each pop is a noise
            // crack over a tone falling an octave, from 110 to 55 Hz.
            for (int p = 0; p <= variant; ++p) {
                float t0 = 0.11f * static_cast<float>(p);
                addNoiseBurst(b, r, rng, t0, 0.2f, 1.0f, 0.03f, Biquad::lowpass(r, 2500, 0.8f));
                addTone(b, r, t0, 0.3f, 110, 55, 0.9f, 0.07f);
            }
            out.push_back(oneShot(variant ? "SE14A.WAV" : "SE14.WAV", r, b));
        }
    }
    {  // chapter start: a deep gong with a shimmer
        Buffer b = silence(3.0f, r);
        const float partials[] = {1.0f, 2.32f, 3.01f, 4.17f, 5.43f, 6.8f};
        for (int i = 0; i < 6; ++i)
            addTone(b, r, 0, 3.0f, 110.0f * partials[i], 110.0f * partials[i] * 0.995f, 0.6f / (1 + static_cast<float>(i) * 0.5f),
                    1.4f / (1 + static_cast<float>(i) * 0.4f), 0.004f);
        addNoiseBurst(b, r, rng, 0, 1.5f, 0.12f, 0.5f, Biquad::bandpass(r, 5000, 2));
        out.push_back(oneShot("SE18.WAV", r, b));
    }
    // Engines: the player cars in three characters, the truck and the van.
    out.push_back(loop("SE20.WAV", 11025, engine({294, 30, 420, 0.012f, 0.0f, 0.25f, 0}, 1)));
    out.push_back(loop("SE20A.WAV", 11025, engine({315, 28, 300, 0.016f, 0.35f, 0.15f, 0}, 2)));
    out.push_back(loop("SE20B.WAV", 11025, engine({245, 36, 650, 0.008f, 0.0f, 0.45f, 0}, 3)));
    out.push_back(loop("SE21.WAV", 11025, engine({441, 20, 220, 0.02f, 0.1f, 0.1f, 0.8f}, 4)));
    out.push_back(loop("SE22.WAV", 11025, engine({350, 25, 340, 0.014f, 0.05f, 0.2f, 0.3f}, 5)));
    {  // course events: jet, helicopter, train
        Buffer jet = resonantLoop(r, 2.0f, 11, {{300, 0.5f}, {900, 0.7f}, {2600, 3.0f}});
        // A turbine whine, whole cycles per loop.
        for (size_t i = 0; i < jet.size(); ++i) jet[i] += 0.01f * std::sin(kTwoPi * 3100.0f * static_cast<float>(i) / r);
        out.push_back(loop("SE27.WAV", r, jet));

        Buffer heli = resonantLoop(r, 1.0f, 12, {{180, 0.8f}, {700, 1.0f}});
        for (size_t i = 0; i < heli.size(); ++i) {
            // Thirteen blade beats per second, so the 1.0 s loop holds exactly 13. At each beat
            // the gain jumps to 1.25, then decays toward 0.25 by the next beat.
            float phase = std::fmod(static_cast<float>(i) * 13.0f / r, 1.0f);
            heli[i] *= 0.25f + std::exp(-phase * 9.0f);
        }
        out.push_back(loop("SE28.WAV", r, heli));

        Buffer train = resonantLoop(r, 2.4f, 13, {{90, 0.7f}, {400, 1.2f}});
        Buffer clack(static_cast<size_t>(0.08f * r));
        for (size_t i = 0; i < clack.size(); ++i) {
            float t = static_cast<float>(i) / r;
            clack[i] = std::exp(-t / 0.012f) * (std::sin(kTwoPi * 900 * t) + 0.6f * std::sin(kTwoPi * 1450 * t));
        }
        // Two pairs of clacks, 0.18 s apart within each pair, start at 0 and 1.2 s. This spaces
        // the pairs evenly around the 2.4 s loop.
        for (float t : {0.0f, 0.18f, 1.2f, 1.38f}) mixInto(train, clack, static_cast<size_t>(t * r), 0.35f, true);
        out.push_back(loop("SE29.WAV", r, train));
    }
    {  // impacts
        Buffer bump = silence(0.35f, r);
        addTone(bump, r, 0, 0.3f, 90, 60, 1.0f, 0.06f);
        addNoiseBurst(bump, r, rng, 0, 0.12f, 0.5f, 0.025f, Biquad::lowpass(r, 1500, 0.7f));
        out.push_back(oneShot("SE30.WAV", r, bump));

        Buffer wall = silence(0.7f, r);
        addNoiseBurst(wall, r, rng, 0, 0.65f, 0.7f, 0.18f, Biquad::bandpass(r, 1100, 1.5f));
        addTone(wall, r, 0, 0.4f, 520, 500, 0.5f, 0.08f);
        addTone(wall, r, 0, 0.4f, 1370, 1350, 0.3f, 0.05f);
        addTone(wall, r, 0, 0.25f, 80, 50, 0.8f, 0.05f);
        out.push_back(oneShot("SE31.WAV", r, wall));

        Buffer crash = silence(1.4f, r);
        addNoiseBurst(crash, r, rng, 0, 1.2f, 1.0f, 0.25f, Biquad::lowpass(r, 4000, 0.7f));
        addTone(crash, r, 0, 0.6f, 70, 40, 1.0f, 0.12f);
        for (float f : {610.0f, 1023.0f, 1577.0f, 2290.0f}) addTone(crash, r, 0.01f, 0.9f, f, f * 0.98f, 0.25f, 0.2f);
        // Fourteen short high pings over the crash. Each start time (0.05 + unit·0.9 s) and pitch
        // (3000 + unit·4000 Hz) is drawn from rng.
        for (int g = 0; g < 14; ++g) {
            float t0 = 0.05f + static_cast<float>(rng.unit()) * 0.9f;
            float f = 3000 + static_cast<float>(rng.unit()) * 4000;
            addTone(crash, r, t0, 0.2f, f, f, 0.15f, 0.03f);
        }
        out.push_back(oneShot("SE32.WAV", r, crash));
    }
    {  // tyre squeal: the race plays it at 16.5..30 kHz
        Buffer skid = resonantLoop(r, 1.0f, 14, {{1250, 9.0f}, {2480, 7.0f}, {3700, 5.0f}});
        for (size_t i = 0; i < skid.size(); ++i)
            skid[i] *= 0.7f + 0.3f * std::sin(kTwoPi * 7.0f * static_cast<float>(i) / r);
        out.push_back(loop("SE33.WAV", r, skid));
    }
    return out;
}

}  // namespace mediagen

#include "SoundBook.h"

#include <cmath>
#include <functional>
#include <map>

namespace soundgen {
namespace {

double t(size_t i) {
    return static_cast<double>(i) / kRate;
}

// A short bright tick: the UI click and the briefing's typing.
Samples click() {
    Samples s = silence(0.045);
    Noise n(7);
    for (size_t i = 0; i < s.size(); ++i) {
        const double x = t(i);
        s[i] = (std::sin(2 * kPi * 1900 * x) * 0.8f + std::sin(2 * kPi * 3100 * x) * 0.35f) *
                   decay(x, 0.006, 0.0005) +
               n.next() * 0.15f * decay(x, 0.002, 0.0002);
    }
    return s;
}

// A gun report: a crack of noise over a short low thump.
Samples gun() {
    Samples s = silence(0.22);
    Noise n(11);
    LowPass lp;
    for (size_t i = 0; i < s.size(); ++i) {
        const double x = t(i);
        const float crack = lp.step(n.next(), static_cast<float>(7000 * std::exp(-x / 0.04) + 400));
        s[i] = crack * decay(x, 0.035, 0.0005) +
               static_cast<float>(std::sin(2 * kPi * (140 - 200 * x) * x)) * 0.8f * decay(x, 0.05);
    }
    return s;
}

// A rocket leaving the launcher: a rising whoosh with a rumble under it.
Samples rocket() {
    Samples s = silence(1.3);
    Noise n(23);
    LowPass band;
    HighPass cut;
    for (size_t i = 0; i < s.size(); ++i) {
        const double x = t(i);
        const float sweep = static_cast<float>(500 + 2500 * std::min(1.0, x / 0.35));
        const float hiss = cut.step(band.step(n.next(), sweep), 250);
        const float env = static_cast<float>(std::min(1.0, x / 0.03) * std::exp(-x / 0.55));
        const float rumble = static_cast<float>(std::sin(2 * kPi * 48 * x)) * 0.35f;
        s[i] = (hiss * 1.6f + rumble) * env;
    }
    return s;
}

// An explosion: a noise blast whose brightness falls away, a sinking thump, a few crackles.
Samples explosion() {
    Samples s = silence(2.2);
    Noise n(31), sparks(37);
    LowPass lp, lp2;
    for (size_t i = 0; i < s.size(); ++i) {
        const double x = t(i);
        const float cutoff = static_cast<float>(200 + 3200 * std::exp(-x / 0.25));
        const float body = lp2.step(lp.step(n.next(), cutoff), cutoff) * decay(x, 0.55, 0.004);
        const double f = 58 * std::exp(-x / 0.6) + 26;
        const float thump = static_cast<float>(std::sin(2 * kPi * f * x)) * decay(x, 0.35, 0.003);
        const float crackle = sparks.next() > 0.997f ? n.next() * decay(x - 0.1, 0.5) : 0.0f;
        s[i] = body * 2.2f + thump * 0.9f + crackle * 0.6f;
    }
    return s;
}

// One step: a soft thud with a scuff of grit.
Samples step(uint32_t seed) {
    Samples s = silence(0.16);
    Noise n(seed);
    LowPass lp;
    for (size_t i = 0; i < s.size(); ++i) {
        const double x = t(i);
        s[i] = lp.step(n.next(), 900) * 1.4f * decay(x, 0.03, 0.002) +
               static_cast<float>(std::sin(2 * kPi * 75 * x)) * 0.7f * decay(x, 0.04, 0.003);
    }
    return s;
}

// Two steps in 0.8 s, silent at both ends, so the loop has no seam.
Samples footsteps() {
    Samples s = silence(0.8);
    mixInto(s, step(41), at(0.04));
    mixInto(s, step(43), at(0.44), 0.9f);
    return s;
}

// The robot changing form: servo whine that climbs and falls, ratchet clicks that speed up,
// and a heavy clunk as the parts lock.
Samples transformation() {
    Samples s = silence(1.7);
    Noise n(53);
    LowPass whineFilter;
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double x = t(i);
        const double f =
            220 + 700 * std::sin(kPi * std::min(1.0, x / 1.3)) + 18 * std::sin(2 * kPi * 7 * x);
        phase += f / kRate;
        const float saw = static_cast<float>(2 * (phase - std::floor(phase)) - 1);
        const float env = static_cast<float>(std::min(1.0, x / 0.05) *
                                             (x < 1.3 ? 1.0 : std::exp(-(x - 1.3) / 0.05)));
        s[i] = whineFilter.step(saw, 2500) * 0.45f * env;
    }
    // Ratchet: clicks closer and closer together.
    double when = 0.05, gap = 0.12;
    while (when < 1.25) {
        Samples tick = silence(0.012);
        for (size_t i = 0; i < tick.size(); ++i)
            tick[i] = n.next() * decay(t(i), 0.002, 0.0002);
        mixInto(s, tick, at(when), 0.5f);
        when += gap;
        gap = std::max(0.035, gap * 0.85);
    }
    Samples clunk = silence(0.3);
    LowPass lp;
    for (size_t i = 0; i < clunk.size(); ++i) {
        const double x = t(i);
        clunk[i] = (lp.step(n.next(), 1200) + static_cast<float>(std::sin(2 * kPi * 90 * x))) *
                   decay(x, 0.06, 0.001);
    }
    mixInto(s, clunk, at(1.35), 1.2f);
    return s;
}

// A running engine, exactly one second long: every part repeats a whole number of times per
// second, so the end runs straight into the start.
Samples engineLoop() {
    Samples s = silence(1.0);
    Noise phases(61);
    std::vector<std::pair<int, float>> grit;  // frequency, phase
    for (int k = 0; k < 40; ++k)
        grit.push_back({150 + k * 47, (phases.next() + 1) * kPi});
    for (size_t i = 0; i < s.size(); ++i) {
        const double x = t(i);
        float v = 0;
        for (int h = 1; h <= 8; ++h)
            v += static_cast<float>(std::sin(2 * kPi * 50 * h * x + h * 0.7)) / float(h);
        // Firing pulses, 25 a second.
        const double pulse = std::pow(0.5 + 0.5 * std::cos(2 * kPi * 25 * x), 6);
        float g = 0;
        for (const auto& [f, p] : grit)
            g += static_cast<float>(std::sin(2 * kPi * f * x + p));
        s[i] = v * static_cast<float>(0.5 + 0.5 * pulse) + g * 0.02f;
    }
    return s;
}

Samples note(double freq, double seconds, double tau) {
    Samples s = silence(seconds);
    for (size_t i = 0; i < s.size(); ++i) {
        const double x = t(i);
        s[i] =
            static_cast<float>(std::sin(2 * kPi * freq * x) + 0.3 * std::sin(4 * kPi * freq * x) +
                               0.1 * std::sin(6 * kPi * freq * x)) *
            decay(x, tau, 0.004);
    }
    return s;
}

// Level complete: a rising major arpeggio ending on a held chord.
Samples success() {
    Samples s = silence(1.5);
    const double c5 = 523.25, e5 = 659.25, g5 = 783.99, c6 = 1046.5;
    mixInto(s, note(c5, 0.4, 0.12), at(0.00), 0.6f);
    mixInto(s, note(e5, 0.4, 0.12), at(0.13), 0.6f);
    mixInto(s, note(g5, 0.4, 0.12), at(0.26), 0.6f);
    for (double f : {c5, e5, g5, c6})
        mixInto(s, note(f, 1.1, 0.35), at(0.39), 0.4f);
    return s;
}

// Level failed: four falling, wobbling brass-like notes.
Samples failure() {
    Samples s = silence(1.8);
    const double notes[] = {392.0, 370.0, 349.2, 329.6};
    for (int k = 0; k < 4; ++k) {
        const double len = k == 3 ? 0.9 : 0.3;
        Samples n = silence(len);
        LowPass lp;
        double phase = 0;
        for (size_t i = 0; i < n.size(); ++i) {
            const double x = t(i);
            const double f = notes[k] * (1 + (k == 3 ? 0.02 * std::sin(2 * kPi * 6 * x) : 0));
            phase += f / kRate;
            const float saw = static_cast<float>(2 * (phase - std::floor(phase)) - 1);
            const double env = std::min(1.0, x / 0.02) * std::min(1.0, (len - x) / 0.05);
            n[i] = lp.step(saw, 1400) * static_cast<float>(env);
        }
        mixInto(s, n, at(k * 0.32), 0.7f);
    }
    return s;
}

// A weapon being reloaded: a magazine out, a magazine in, and a metallic ping.
Samples reload() {
    Samples s = silence(0.6);
    Noise n(71);
    for (double when : {0.04, 0.34}) {
        Samples c = silence(0.05);
        HighPass hp;
        for (size_t i = 0; i < c.size(); ++i)
            c[i] = hp.step(n.next(), 1500) * decay(t(i), 0.008, 0.0005);
        mixInto(s, c, at(when));
    }
    mixInto(s, note(2480, 0.2, 0.05), at(0.36), 0.25f);
    return s;
}

// --- Music and the traffic bed -----------------------------------------------------------
// Loops of whole bars at 120 beats a minute: a beat is exactly half a second, so the length
// in samples is exact, and every note is mixed round the loop (mixLoop), so a tail that rings
// past the end is heard over the start and the join has no click.

constexpr double kBeat = 0.5;

double midiHz(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// A soft pad voice: two detuned saws through a low-pass, slow rise and fall.
Samples padNote(double freq, double seconds, uint32_t seed) {
    const double release = 0.6;
    Samples s = silence(seconds + release);
    LowPass lp, lp2;
    Noise n(seed);
    double p1 = (n.next() + 1) * 0.5, p2 = (n.next() + 1) * 0.5;
    for (size_t i = 0; i < s.size(); ++i) {
        const double x = t(i);
        p1 += freq * 1.003 / kRate;
        p2 += freq * 0.997 / kRate;
        const float saw = static_cast<float>((p1 - std::floor(p1)) + (p2 - std::floor(p2)) - 1);
        const double rise = std::min(1.0, x / 0.35);
        const double fall = x < seconds ? 1.0 : std::max(0.0, 1.0 - (x - seconds) / release);
        s[i] = lp2.step(lp.step(saw, 900), 1400) * static_cast<float>(rise * fall * fall);
    }
    return s;
}

// A plucked, bell-like note for arpeggios and leads.
Samples pluck(double freq, double tau) {
    Samples s = silence(tau * 6);
    for (size_t i = 0; i < s.size(); ++i) {
        const double x = t(i);
        s[i] = static_cast<float>(std::sin(2 * kPi * freq * x) +
                                  0.35 * std::sin(2 * kPi * 2 * freq * x) * std::exp(-x / 0.05) +
                                  0.15 * std::sin(2 * kPi * 3 * freq * x)) *
               decay(x, tau, 0.003);
    }
    return s;
}

// A round bass note: a sine with a little of its octave, fading out before the next.
Samples bassNote(double freq, double seconds, double bite) {
    Samples s = silence(seconds);
    double phase = 0;
    LowPass lp;
    for (size_t i = 0; i < s.size(); ++i) {
        const double x = t(i);
        phase += freq / kRate;
        const float saw = static_cast<float>(2 * (phase - std::floor(phase)) - 1);
        const float sine = static_cast<float>(std::sin(2 * kPi * phase));
        const double env = std::min(1.0, x / 0.006) * std::min(1.0, (seconds - x) / 0.03) *
                           (0.6 + 0.4 * std::exp(-x / 0.12));
        s[i] = (sine + lp.step(saw, 500) * static_cast<float>(bite)) * static_cast<float>(env);
    }
    return s;
}

Samples kick() {
    Samples s = silence(0.3);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double x = t(i);
        phase += (45 + 110 * std::exp(-x / 0.03)) / kRate;
        s[i] = static_cast<float>(std::sin(2 * kPi * phase)) * decay(x, 0.09, 0.001);
    }
    return s;
}

Samples snare(uint32_t seed) {
    Samples s = silence(0.25);
    Noise n(seed);
    HighPass hp;
    LowPass lp;
    for (size_t i = 0; i < s.size(); ++i) {
        const double x = t(i);
        s[i] = lp.step(hp.step(n.next(), 700), 6000) * decay(x, 0.06, 0.001) +
               static_cast<float>(std::sin(2 * kPi * 190 * x)) * 0.5f * decay(x, 0.04, 0.001);
    }
    return s;
}

Samples hat(uint32_t seed) {
    Samples s = silence(0.06);
    Noise n(seed);
    HighPass hp, hp2;
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = hp2.step(hp.step(n.next(), 6000), 6000) * decay(t(i), 0.015, 0.0005);
    return s;
}

// The main menu: calm, four bars of A minor, F, C and G under a slow arpeggio.
Samples musicMenu() {
    Samples s = silence(16 * kBeat);
    const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
    const int roots[4] = {45, 41, 48, 43};
    const int arp[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int bar = 0; bar < 4; ++bar) {
        const double start = bar * 4 * kBeat;
        for (int k = 0; k < 3; ++k)
            mixLoop(s, padNote(midiHz(chords[bar][k]), 4 * kBeat, 101 + bar * 3 + k), at(start),
                    0.22f);
        mixLoop(s, bassNote(midiHz(roots[bar] - 12), 2 * kBeat - 0.02, 0.2), at(start), 0.5f);
        mixLoop(s, bassNote(midiHz(roots[bar] - 12), 2 * kBeat - 0.02, 0.2), at(start + 2 * kBeat),
                0.4f);
        for (int e = 0; e < 8; ++e) {
            const int octave = e >= 4 ? 24 : 12;
            mixLoop(s, pluck(midiHz(chords[bar][arp[e]] + octave), 0.18),
                    at(start + e * kBeat * 0.5), e % 2 ? 0.16f : 0.22f);
        }
        mixLoop(s, kick(), at(start), 0.35f);
    }
    return s;
}

// Play: driving, four bars of D minor, B flat, C and A over kick, snare and hats.
Samples musicPlay() {
    Samples s = silence(16 * kBeat);
    const int chords[4][3] = {{62, 65, 69}, {58, 62, 65}, {60, 64, 67}, {57, 61, 64}};
    const int roots[4] = {38, 34, 36, 33};
    for (int bar = 0; bar < 4; ++bar) {
        const double start = bar * 4 * kBeat;
        for (int beat = 0; beat < 4; ++beat) {
            const double b = start + beat * kBeat;
            mixLoop(s, kick(), at(b), 0.7f);
            if (beat % 2 == 1) mixLoop(s, snare(200 + bar * 4 + beat), at(b), 0.45f);
            mixLoop(s, hat(300 + bar * 8 + beat), at(b + kBeat * 0.5), 0.3f);
            mixLoop(s, hat(400 + bar * 8 + beat), at(b + kBeat * 0.75), 0.12f);
        }
        // Eighth-note bass, the octave jumping on the off-beats.
        for (int e = 0; e < 8; ++e) {
            const int note = roots[bar] + (e % 2 ? 12 : 0);
            mixLoop(s, bassNote(midiHz(note), kBeat * 0.5 - 0.015, 0.6),
                    at(start + e * kBeat * 0.5), 0.45f);
        }
        // Chord stabs on the one and the "and" of two, and a held pad behind them.
        for (double when : {0.0, 1.5, 3.0}) {
            for (int k = 0; k < 3; ++k)
                mixLoop(s, pluck(midiHz(chords[bar][k] + 12), 0.09), at(start + when * kBeat),
                        0.16f);
        }
        for (int k = 0; k < 3; ++k)
            mixLoop(s, padNote(midiHz(chords[bar][k]), 4 * kBeat, 150 + bar * 3 + k), at(start),
                    0.12f);
    }
    return s;
}

// Far-off traffic: a low rumble with swells of passing cars; whole cycles over the loop, and
// the noise folded into itself so that it joins without a seam.
Samples ambienceTraffic() {
    const double seconds = 6.0, fade = 0.5;
    Samples s = silence(seconds + fade);
    Noise n(501), m(503);
    LowPass rumble, rumble2, hissLow;
    HighPass hissHigh;
    for (size_t i = 0; i < s.size(); ++i) {
        const double x = t(i);
        const double swell = 0.55 + 0.25 * std::cos(2 * kPi * x / seconds) +
                             0.2 * std::cos(2 * kPi * 3 * x / seconds + 1.3);
        const float low = rumble2.step(rumble.step(n.next(), 180), 260) * 3.0f;
        const float tyres = hissLow.step(hissHigh.step(m.next(), 500), 1800);
        s[i] = low + tyres * 0.35f * static_cast<float>(swell);
    }
    return foldLoop(s, static_cast<size_t>(fade * kRate));
}

const std::map<std::string, std::function<Samples()>>& book() {
    static const std::map<std::string, std::function<Samples()>> b = {
        {"click", click},
        {"gun", gun},
        {"rocket", rocket},
        {"explosion", explosion},
        {"footsteps", footsteps},
        {"transformation", transformation},
        {"engine_loop", engineLoop},
        {"success", success},
        {"failure", failure},
        {"reload", reload},
        {"music_menu", musicMenu},
        {"music_play", musicPlay},
        {"ambience_traffic", ambienceTraffic},
    };
    return b;
}

}  // namespace

std::vector<std::string> soundNames() {
    std::vector<std::string> names;
    for (const auto& [name, make] : book())
        names.push_back(name);
    return names;
}

std::optional<Samples> makeSound(const std::string& name) {
    auto it = book().find(name);
    if (it == book().end()) return std::nullopt;
    Samples s = it->second();
    if (soundRate(name) != kRate) s = halfRate(s);
    normalize(s);
    return s;
}

int soundRate(const std::string& name) {
    // The long loops at half the rate: they hold little above 5 kHz, and it halves their size.
    return name.starts_with("music_") || name.starts_with("ambience_") ? kRate / 2 : kRate;
}

}  // namespace soundgen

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
    normalize(s);
    return s;
}

}  // namespace soundgen

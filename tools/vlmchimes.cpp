// vlmchimes: writes one of the nine default reminder sounds as a WAV file (16-bit mono,
// 44.1 kHz), synthesised from bell, marimba and glass tones. The build turns each into
// Resource/Music/VLQR_<n>.mp3 with an MP3 encoder, so no recorded sound is kept in the sources.
//
// Usage: vlmchimes <n 1..9> <out.wav>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// A struck tone: partials (ratio to the fundamental, loudness, decay time in seconds).
struct Partial {
    double ratio;
    double gain;
    double decay;
};
using Timbre = std::vector<Partial>;

const Timbre kBell = {{1.0, 1.0, 1.6}, {2.0, 0.55, 0.9}, {2.76, 0.35, 0.6}, {5.4, 0.18, 0.3}, {8.93, 0.08, 0.15}};
const Timbre kMarimba = {{1.0, 1.0, 0.45}, {3.93, 0.35, 0.12}, {10.0, 0.08, 0.04}};
const Timbre kGlass = {{1.0, 1.0, 1.1}, {2.32, 0.3, 0.5}, {4.25, 0.15, 0.25}};
const Timbre kGong = {{1.0, 1.0, 3.0}, {1.48, 0.5, 2.2}, {2.05, 0.35, 1.4}, {3.1, 0.2, 0.8}};

// One note of a chime: when it is struck, its pitch (MIDI number), loudness and timbre.
struct Note {
    double at;
    int midi;
    double gain;
    const Timbre* timbre;
};

double frequency(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

std::vector<Note> chime(int n)
{
    const Timbre* b = &kBell;
    const Timbre* m = &kMarimba;
    const Timbre* g = &kGlass;
    const Timbre* o = &kGong;
    switch (n) {
    case 1: // rising major triad
        return {{0.0, 72, 1, b}, {0.22, 76, 1, b}, {0.44, 79, 1, b}};
    case 2: // falling major triad
        return {{0.0, 79, 1, b}, {0.22, 76, 1, b}, {0.44, 72, 1, b}};
    case 3: // four-note clock tower phrase
        return {{0.0, 76, 1, b}, {0.4, 72, 1, b}, {0.8, 74, 1, b}, {1.2, 67, 1, b}};
    case 4: // door bell, two tones
        return {{0.0, 76, 1, g}, {0.45, 72, 1, g}};
    case 5: // three quick high pings
        return {{0.0, 93, 0.8, g}, {0.16, 93, 0.8, g}, {0.32, 93, 0.8, g}};
    case 6: // pentatonic run on a marimba
        return {{0.0, 72, 1, m}, {0.12, 74, 1, m}, {0.24, 76, 1, m}, {0.36, 79, 1, m}, {0.48, 81, 1, m}, {0.66, 84, 1, m}};
    case 7: // soft gong with its fifth
        return {{0.0, 60, 1, o}, {0.05, 67, 0.5, o}};
    case 8: // rising fifths
        return {{0.0, 72, 1, g}, {0.3, 79, 1, g}, {0.6, 86, 1, g}};
    default: // a chord struck twice
        return {{0.0, 72, 0.7, b}, {0.0, 76, 0.7, b}, {0.0, 79, 0.7, b}, {0.0, 84, 0.5, b},
                {0.7, 72, 0.7, b}, {0.7, 76, 0.7, b}, {0.7, 79, 0.7, b}, {0.7, 84, 0.5, b}};
    }
}

std::vector<double> render(const std::vector<Note>& notes)
{
    double end = 0;
    for (const Note& note : notes) {
        double longest = 0;
        for (const Partial& p : *note.timbre)
            longest = std::max(longest, p.decay);
        end = std::max(end, note.at + 5 * longest);
    }
    end = std::min(end, 4.0);
    std::vector<double> out(size_t(end * kRate) + 1, 0.0);
    for (const Note& note : notes) {
        const double f0 = frequency(note.midi);
        const size_t start = size_t(note.at * kRate);
        for (size_t i = start; i < out.size(); ++i) {
            const double t = double(i - start) / kRate;
            const double attack = std::min(1.0, t / 0.004); // no click at the stroke
            double v = 0;
            for (const Partial& p : *note.timbre) {
                const double f = f0 * p.ratio;
                if (f >= kRate / 2.0)
                    continue;
                v += p.gain * std::exp(-t / p.decay) * std::sin(2 * kPi * f * t);
            }
            out[i] += note.gain * attack * v;
        }
    }
    // A short fade at the very end, then scaled to a comfortable level.
    const size_t fade = std::min(out.size(), size_t(0.05 * kRate));
    for (size_t i = 0; i < fade; ++i)
        out[out.size() - 1 - i] *= double(i) / double(fade);
    double peak = 0;
    for (double v : out)
        peak = std::max(peak, std::abs(v));
    if (peak > 0)
        for (double& v : out)
            v *= 0.7 / peak;
    return out;
}

void put16(std::ofstream& f, std::uint16_t v)
{
    const char b[2] = {char(v & 0xff), char(v >> 8)};
    f.write(b, 2);
}

void put32(std::ofstream& f, std::uint32_t v)
{
    const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
    f.write(b, 4);
}

bool writeWav(const std::string& path, const std::vector<double>& samples)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f)
        return false;
    const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
    f.write("RIFF", 4);
    put32(f, 36 + dataBytes);
    f.write("WAVEfmt ", 8);
    put32(f, 16);
    put16(f, 1); // PCM
    put16(f, 1); // mono
    put32(f, kRate);
    put32(f, kRate * 2);
    put16(f, 2);
    put16(f, 16);
    f.write("data", 4);
    put32(f, dataBytes);
    for (double v : samples)
        put16(f, std::uint16_t(std::int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767))));
    return bool(f);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vlmchimes <1..9> <out.wav>\n");
        return 2;
    }
    const int n = std::atoi(argv[1]);
    if (n < 1 || n > 9) {
        std::fprintf(stderr, "vlmchimes: the chime number must be 1 to 9\n");
        return 2;
    }
    if (!writeWav(argv[2], render(chime(n)))) {
        std::fprintf(stderr, "vlmchimes: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

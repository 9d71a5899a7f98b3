// Writes the program's two default sounds as 16-bit mono WAV files:
// "chord" (a short major chord, for a stopped print) and "tada" (a rising fanfare).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <vector>

namespace {
constexpr int kRate = 22050;

void put16(std::FILE* f, uint16_t v) { std::fputc(v & 0xFF, f), std::fputc(v >> 8, f); }
void put32(std::FILE* f, uint32_t v) { put16(f, v & 0xFFFF), put16(f, v >> 16); }

// One note: a few harmonics under a soft attack and an exponential decay.
void addNote(std::vector<double>& out, double start, double length, double freq, double gain)
{
    const size_t from = size_t(start * kRate), count = size_t(length * kRate);
    if (out.size() < from + count)
        out.resize(from + count, 0.0);
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / kRate;
        const double env = std::min(1.0, t / 0.01) * std::exp(-3.0 * t / length);
        const double w = 2 * M_PI * freq * t;
        out[from + i] += gain * env * (std::sin(w) + 0.4 * std::sin(2 * w) + 0.15 * std::sin(3 * w));
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    std::vector<double> s;
    if (std::strcmp(argv[1], "chord") == 0) {
        for (double f : {261.63, 329.63, 392.00, 523.25})
            addNote(s, 0.0, 1.2, f, 0.18);
    } else if (std::strcmp(argv[1], "tada") == 0) {
        addNote(s, 0.00, 0.25, 392.00, 0.3);
        addNote(s, 0.12, 0.25, 523.25, 0.3);
        for (double f : {523.25, 659.25, 783.99, 1046.50})
            addNote(s, 0.25, 1.1, f, 0.15);
    } else {
        return 2;
    }
    std::FILE* f = std::fopen(argv[2], "wb");
    if (!f)
        return 1;
    const uint32_t bytes = uint32_t(s.size() * 2);
    std::fwrite("RIFF", 1, 4, f), put32(f, 36 + bytes), std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16), put16(f, 1), put16(f, 1), put32(f, kRate), put32(f, kRate * 2), put16(f, 2), put16(f, 16);
    std::fwrite("data", 1, 4, f), put32(f, bytes);
    for (double v : s)
        put16(f, uint16_t(int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32000))));
    return std::fclose(f) == 0 ? 0 : 1;
}

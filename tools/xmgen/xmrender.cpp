// xmrender: renders an XM module to a 16-bit stereo WAV file the way the demo
// hears it (mix::ModulePlayer: libmikmod with the settings SDL_mixer 1.2
// gives it, global volume 96, high-quality mixer, surround; the module played
// once), just faster than real time. Prints the levels of the render.
//   xmrender in.xm out.wav [rate]      rate defaults to 44100
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <vector>

#include "analysis.h"
#include "moduleplayer.h"

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s in.xm out.wav [rate]\n", argv[0]);
        return 2;
    }
    const int rate = argc == 4 ? std::atoi(argv[3]) : 44100;
    if (rate < mix::kMinRate || rate > mix::kMaxRate) {
        std::fprintf(stderr, "xmrender: rate must be %d..%d\n", mix::kMinRate, mix::kMaxRate);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "xmrender: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    try {
        const analysis::Render r = analysis::render(bytes, rate);
        const analysis::Levels l = analysis::levels(r);
        std::printf("length %.3f s, peak %d (%.2f dBFS), rms %.0f (%.2f dBFS), clipped samples %ld\n", r.played,
                    l.peak, l.peakDb, 32768 * std::pow(10.0, l.rmsDb / 20), l.rmsDb, l.clipped);
        if (!analysis::writeWav(argv[2], r)) {
            std::fprintf(stderr, "xmrender: cannot write %s\n", argv[2]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xmrender: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}

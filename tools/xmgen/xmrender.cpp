// xmrender: renders an XM module to a 16-bit stereo WAV file the way the demo
// hears it: libmikmod's software mixer with the settings SDL_mixer 1.2 gives
// it (global volume 96, high-quality mixer, surround, full stereo
// separation, no reverb; the module played once, no wrap, no loop, music
// volume 128), mixed with the same call SDL_mixer makes (VC_WriteBytes),
// just faster than real time. Prints the levels of the render.
//   xmrender in.xm out.wav [rate]      rate defaults to 44100
#include <mikmod.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void put16(std::FILE* f, unsigned v)
{
    std::fputc(v & 0xFF, f);
    std::fputc((v >> 8) & 0xFF, f);
}

void put32(std::FILE* f, unsigned v)
{
    put16(f, v & 0xFFFF);
    put16(f, v >> 16);
}

bool writeWav(const char* path, const std::vector<int16_t>& frames, unsigned rate)
{
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const unsigned bytes = static_cast<unsigned>(frames.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    put32(f, 36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    put16(f, 1);  // PCM
    put16(f, 2);  // stereo
    put32(f, rate);
    put32(f, rate * 4);
    put16(f, 4);
    put16(f, 16);
    std::fwrite("data", 1, 4, f);
    put32(f, bytes);
    for (int16_t s : frames) put16(f, static_cast<uint16_t>(s));
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s in.xm out.wav [rate]\n", argv[0]);
        return 2;
    }
    const unsigned rate = argc == 4 ? static_cast<unsigned>(std::atoi(argv[3])) : 44100;
    if (rate < 8000 || rate > 48000) {
        std::fprintf(stderr, "xmrender: rate must be 8000..48000\n");
        return 2;
    }

    MikMod_RegisterDriver(&drv_nos);
    MikMod_RegisterAllLoaders();
    md_mode = DMODE_16BITS | DMODE_STEREO | DMODE_HQMIXER | DMODE_SOFT_MUSIC | DMODE_SURROUND;
    md_mixfreq = static_cast<UWORD>(rate);
    md_device = 0;
    md_volume = 96;
    md_musicvolume = 128;
    md_sndfxvolume = 128;
    md_pansep = 128;
    md_reverb = 0;
    if (MikMod_Init(nullptr)) {
        std::fprintf(stderr, "xmrender: %s\n", MikMod_strerror(MikMod_errno));
        return 1;
    }
    MODULE* module = Player_Load(argv[1], 64, 0);
    if (!module) {
        std::fprintf(stderr, "xmrender: %s: %s\n", argv[1], MikMod_strerror(MikMod_errno));
        MikMod_Exit();
        return 1;
    }
    module->extspd = 1;
    module->panflag = 1;
    module->wrap = 0;
    module->loop = 0;
    Player_Start(module);
    Player_SetVolume(128);

    // Mix in SDL_mixer's chunks of 1024 frames until the song has ended
    // (with a 10-minute guard against a module that never ends).
    std::vector<int16_t> frames;
    std::vector<int16_t> chunk(1024 * 2);
    while (Player_Active() && frames.size() < 600ull * rate * 2) {
        VC_WriteBytes(reinterpret_cast<SBYTE*>(chunk.data()), static_cast<ULONG>(chunk.size() * 2));
        frames.insert(frames.end(), chunk.begin(), chunk.end());
    }
    const double played = module->sngtime / 1024.0;
    Player_Stop();
    Player_Free(module);
    MikMod_Exit();

    int peak = 0;
    long clipped = 0;
    double sum = 0;
    for (int16_t s : frames) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
        if (s == 32767 || s == -32768) ++clipped;
        sum += static_cast<double>(s) * s;
    }
    const double rms = frames.empty() ? 0 : std::sqrt(sum / frames.size());
    std::printf("length %.3f s, peak %d (%.2f dBFS), rms %.0f (%.2f dBFS), clipped samples %ld\n", played, peak,
                20 * std::log10(std::max(peak, 1) / 32768.0), rms, 20 * std::log10(std::max(rms, 1.0) / 32768.0),
                clipped);
    if (!writeWav(argv[2], frames, rate)) {
        std::fprintf(stderr, "xmrender: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

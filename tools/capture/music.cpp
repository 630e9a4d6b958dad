#include "music.h"

#include <mikmod.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace capture {

namespace {

// Mixed per call; the module is restarted between blocks when it has ended, as
// SDL_mixer restarts it between its mixing chunks.
constexpr long kBlockFrames = 512;

void putLe(std::string& s, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

bool renderModule(const std::string& path, long frames, std::vector<int16_t>* samples, std::string* error)
{
    static bool registered = false;
    if (!registered) {
        MikMod_RegisterDriver(&drv_nos);
        MikMod_RegisterAllLoaders();
        registered = true;
    }
    md_mode = DMODE_SOFT_MUSIC | DMODE_16BITS | DMODE_STEREO | DMODE_HQMIXER;
    md_mixfreq = kAudioRate;
    md_device = 0;
    md_volume = 128;
    md_musicvolume = 128;
    md_pansep = 128;
    md_reverb = 0;
    if (MikMod_Init(const_cast<char*>(""))) {
        *error = std::string("libmikmod: ") + MikMod_strerror(MikMod_errno);
        return false;
    }
    MODULE* module = Player_Load(const_cast<char*>(path.c_str()), 64, 0);
    if (!module) {
        *error = path + ": " + MikMod_strerror(MikMod_errno);
        MikMod_Exit();
        return false;
    }
    // SDL_mixer's settings: no wrap, no backward jumps; it repeats the module
    // itself from position 0 with the module's initial speed and tempo.
    module->extspd = 1;
    module->panflag = 1;
    module->wrap = 0;
    module->loop = 0;
    Player_Start(module);

    samples->assign(static_cast<size_t>(frames) * 2, 0);
    long done = 0;
    while (done < frames) {
        if (!Player_Active()) Player_SetPosition(0);
        const long n = frames - done < kBlockFrames ? frames - done : kBlockFrames;
        VC_WriteBytes(reinterpret_cast<SBYTE*>(samples->data() + done * 2), static_cast<ULONG>(n * 4));
        done += n;
    }
    Player_Stop();
    Player_Free(module);
    MikMod_Exit();
    return true;
}

bool writeWav(const std::string& path, const std::vector<int16_t>& samples, int rate, std::string* error)
{
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string header = "RIFF";
    putLe(header, 36 + dataBytes, 4);
    header += "WAVEfmt ";
    putLe(header, 16, 4);
    putLe(header, 1, 2);  // PCM
    putLe(header, 2, 2);  // stereo
    putLe(header, static_cast<uint32_t>(rate), 4);
    putLe(header, static_cast<uint32_t>(rate) * 4, 4);
    putLe(header, 4, 2);
    putLe(header, 16, 2);
    header += "data";
    putLe(header, dataBytes, 4);

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size();
    // The samples are already little-endian on the machines we build for.
    ok = ok && std::fwrite(samples.data(), 2, samples.size(), f) == samples.size();
    if (std::fclose(f) != 0) ok = false;
    if (!ok) *error = path + ": " + std::strerror(errno);
    return ok;
}

}  // namespace capture

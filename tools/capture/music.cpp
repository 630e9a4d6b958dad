#include "music.h"

#include <mikmod.h>

#include "files.h"

namespace capture {

namespace {

// Mixed per call; the module is restarted between blocks when it has ended, as
// SDL_mixer restarts it between its mixing chunks.
constexpr long kBlockFrames = 512;

// libmikmod set up as SDL_mixer sets it up, with the module loaded; nullptr
// with the reason when it cannot be.
MODULE* load(const std::string& path, std::string* error)
{
    const std::string kind = nonRegularKind(path);
    if (!kind.empty()) {
        *error = path + " is " + kind + ", not a regular file";
        return nullptr;
    }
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
        return nullptr;
    }
    MODULE* module = Player_Load(const_cast<char*>(path.c_str()), 64, 0);
    if (!module) {
        *error = path + ": " + MikMod_strerror(MikMod_errno);
        MikMod_Exit();
        return nullptr;
    }
    return module;
}

void unload(MODULE* module)
{
    Player_Free(module);
    MikMod_Exit();
}

}  // namespace

bool checkModule(const std::string& path, std::string* error)
{
    MODULE* module = load(path, error);
    if (!module) return false;
    unload(module);
    return true;
}

bool renderModule(const std::string& path, long frames, const std::function<bool(const int16_t*, long)>& take,
                  std::string* error)
{
    MODULE* module = load(path, error);
    if (!module) return false;
    // SDL_mixer's settings: no wrap, no backward jumps; it repeats the module
    // itself from position 0 with the module's initial speed and tempo.
    module->extspd = 1;
    module->panflag = 1;
    module->wrap = 0;
    module->loop = 0;
    Player_Start(module);

    int16_t block[kBlockFrames * 2];
    bool taken = true;
    for (long done = 0; taken && done < frames;) {
        if (!Player_Active()) Player_SetPosition(0);
        const long n = frames - done < kBlockFrames ? frames - done : kBlockFrames;
        VC_WriteBytes(reinterpret_cast<SBYTE*>(block), static_cast<ULONG>(n * 4));
        taken = take(block, n);
        done += n;
    }
    Player_Stop();
    unload(module);
    if (!taken) error->clear();
    return taken;
}

bool renderModule(const std::string& path, long frames, std::vector<int16_t>* samples, std::string* error)
{
    samples->clear();
    samples->reserve(static_cast<size_t>(frames) * 2);
    return renderModule(
        path, frames,
        [samples](const int16_t* block, long n) {
            samples->insert(samples->end(), block, block + n * 2);
            return true;
        },
        error);
}

}  // namespace capture

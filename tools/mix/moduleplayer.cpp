#include "moduleplayer.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace mix {

namespace {

// The demo's music volume (Mix_VolumeMusic(128)), which SDL_mixer hands to
// Player_SetVolume whenever it starts the module.
constexpr int kMusicVolume = 128;
constexpr int kMaxVoices = 64;  // SDL_mixer's MikMod_LoadSongRW(rw, 64)

// libmikmod links a driver or loader registered twice to itself, and the
// next search for one never ends: register only what is not there yet (as
// SDL_mixer does; a test may have registered them already).
bool listed(char* info, const char* what)
{
    const bool found = info && std::strstr(info, what);
    MikMod_free(info);
    return found;
}

void registerOnce()
{
    if (!listed(MikMod_InfoDriver(), "Nosound")) MikMod_RegisterDriver(&drv_nos);
    if (!listed(MikMod_InfoLoader(), "FastTracker")) MikMod_RegisterAllLoaders();
}

// SDL_mixer 1.2's MOD_init for 16-bit stereo at `rate`.
void configure(int rate)
{
    md_mode = DMODE_16BITS | DMODE_STEREO | DMODE_HQMIXER | DMODE_SOFT_MUSIC | DMODE_SURROUND;
    md_mixfreq = static_cast<UWORD>(rate);
    md_device = 0;
    md_volume = 96;
    md_musicvolume = 128;
    md_sndfxvolume = 128;
    md_pansep = 128;
    md_reverb = 0;
}

}  // namespace

ModulePlayer::~ModulePlayer() { unload(); }

bool ModulePlayer::load(const std::vector<uint8_t>& module, int rate, std::string* error)
{
    unload();
    if (rate < kMinRate || rate > kMaxRate) {
        *error = "sample rate " + std::to_string(rate) + " Hz is not within " + std::to_string(kMinRate) + ".." +
                 std::to_string(kMaxRate);
        return false;
    }
    registerOnce();
    configure(rate);
    if (MikMod_Init(nullptr)) {
        *error = std::string("libmikmod: ") + MikMod_strerror(MikMod_errno);
        return false;
    }
    song = Player_LoadMem(reinterpret_cast<const char*>(module.data()), static_cast<int>(module.size()), kMaxVoices, 0);
    if (!song) {
        *error = std::string("libmikmod: ") + MikMod_strerror(MikMod_errno);
        MikMod_Exit();
        return false;
    }
    // SDL_mixer's MOD_new_RW: no implicit looping (fadeout stays off there).
    song->extspd = 1;
    song->panflag = 1;
    song->wrap = 0;
    song->loop = 0;
    mixRate = rate;
    mixed = 0;
    start();
    return true;
}

bool ModulePlayer::loadFile(const std::string& path, int rate, std::string* error)
{
    unload();
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    // A pipe or a device would be read until it ends, if ever.
    if (!S_ISREG(st.st_mode)) {
        *error = path + " is not a regular file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) {
        *error = path + ": cannot be read";
        return false;
    }
    if (!load(bytes, rate, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

void ModulePlayer::unload()
{
    if (!song) return;
    Player_Stop();
    Player_Free(song);
    MikMod_Exit();
    song = nullptr;
    mixRate = 0;
    mixed = 0;
}

// Mix_PlayMusic's path through music_internal_play for a module, at the
// first start and at every repeat alike: the module playing before is halted
// (Player_Stop, which also stops the mixer's output), started (which starts
// the output again and resets the mixer's tick count), given the music
// volume, and put at position 0.
void ModulePlayer::start()
{
    Player_Stop();
    Player_Start(song);
    Player_SetVolume(kMusicVolume);
    Player_SetPosition(0);
}

void ModulePlayer::mixChunk(int16_t* out)
{
    // SDL_mixer's music_mixer looks before each chunk whether the module
    // still plays, and restarts it (loops -1) when it does not.
    if (!Player_Active()) start();
    VC_WriteBytes(reinterpret_cast<SBYTE*>(out), static_cast<ULONG>(kChunkFrames * 4));
    mixed += kChunkFrames;
}

bool ModulePlayer::ended() const { return song && !Player_Active(); }

bool renderFrames(const std::vector<uint8_t>& module, int rate, long frames, std::vector<int16_t>* samples,
                  std::string* error)
{
    samples->clear();
    ModulePlayer player;
    if (!player.load(module, rate, error)) return false;
    samples->resize(static_cast<size_t>((frames + kChunkFrames - 1) / kChunkFrames) * kChunkFrames * 2);
    for (long done = 0; done < frames; done += kChunkFrames) player.mixChunk(samples->data() + done * 2);
    samples->resize(static_cast<size_t>(frames) * 2);
    return true;
}

bool renderSong(const std::vector<uint8_t>& module, int rate, std::vector<int16_t>* samples, std::string* error,
                long limit)
{
    samples->clear();
    ModulePlayer player;
    if (!player.load(module, rate, error)) return false;
    int16_t chunk[kChunkFrames * 2];
    do {
        player.mixChunk(chunk);
        samples->insert(samples->end(), chunk, chunk + kChunkFrames * 2);
    } while (!player.ended() && player.frames() < limit);
    return true;
}

}  // namespace mix

/*
 * Plays a module from a buffer rendered in advance. load starts a thread that fills rendered and
 * then raises renderDone; the audio callback swaps the result into samples and reads only from
 * there. place moves the position directly while the output is silent, and otherwise leaves it in
 * pending for mix to take up once the fade has reached zero.
 */
#include "musicplayer.h"

#include <SDL/SDL.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include <fstream>
#include <iterator>

#include "moduleplayer.h"

namespace tool {

MusicPlayer::MusicPlayer(int rate, int fps) : rate(rate), fps(fps) {}

MusicPlayer::~MusicPlayer()
{
    if (opened) SDL_CloseAudio();
    // At the end of the process: a render still going is not waited for.
    if (renderer.joinable()) renderer.detach();
}

void MusicPlayer::join()
{
    if (renderer.joinable()) renderer.join();
}

void MusicPlayer::load(const std::string& path, double seconds)
{
    // One second more than asked for: 10 seconds at 48000 gives 528000 sample frames.
    const long frames = static_cast<long>(seconds * rate) + rate;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A rebuild that left the music as it was: its render (done or on its
    // way) stands, and the replay keeps the cores.
    if (frames == moduleFrames && bytes == module) return;
    // The running thread reads module, so it must end before the bytes are swapped; assigning to a
    // joinable std::thread would also terminate the process.
    join();
    module.swap(bytes);
    moduleFrames = frames;
    renderDone = false;
    renderError.clear();
    renderer = std::thread([this, path, frames]() {
        // Below the renderers, which the coder waits for.
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
        std::string why;
        std::vector<int16_t> out;
        if (!mix::renderFrames(module, rate, frames, &out, &why)) renderError = path + ": " + why;
        rendered.swap(out);
        // Set last: whoever sees the flag may then read rendered and renderError without a lock.
        renderDone = true;
    });
}

bool MusicPlayer::open()
{
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = callback;
    want.userdata = this;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0 || SDL_OpenAudio(&want, nullptr) < 0) return false;
    opened = true;
    SDL_PauseAudio(0);
    return true;
}

void MusicPlayer::place(long frame, bool play)
{
    // Multiplied before dividing, to keep the fraction: frame 90 at 48000 and 60 fps is sample
    // 72000.
    const long sample = static_cast<long>(static_cast<long long>(frame) * rate / fps);
    if (opened) SDL_LockAudio();
    if (gain == 0.0f) {
        at = sample;
        pending = -1;
    } else {
        pending = sample;
    }
    wantSound = play;
    if (opened) SDL_UnlockAudio();
}

void MusicPlayer::play(long frame) { place(frame, true); }
void MusicPlayer::cue(long frame) { place(frame, false); }

long MusicPlayer::position() const
{
    if (opened) SDL_LockAudio();
    // A jump still waiting for its fade already counts as the position.
    const long p = pending >= 0 ? pending : at;
    if (opened) SDL_UnlockAudio();
    return p;
}

std::string MusicPlayer::error() const
{
    return renderDone ? renderError : "";
}

void MusicPlayer::callback(void* self, uint8_t* stream, int bytes)
{
    static_cast<MusicPlayer*>(self)->mix(reinterpret_cast<int16_t*>(stream), bytes / 4);
}

void MusicPlayer::mix(int16_t* out, long frames)
{
    // An empty result leaves the old samples playing. Clearing after the swap keeps the next
    // callback from swapping the old ones back.
    if (renderDone && !rendered.empty()) samples.swap(rendered), rendered.clear();
    const float step = 1.0f / kFadeFrames;
    const long n = static_cast<long>(samples.size() / 2);
    for (long i = 0; i < frames; ++i) {
        const bool audible = wantSound && pending < 0;
        // A pending jump counts as not audible, so gain falls from 1 to 0 over about 240 sample
        // frames, the jump is made below, and gain climbs again from the next one.
        gain = audible ? std::min(1.0f, gain + step) : std::max(0.0f, gain - step);
        if (gain == 0.0f) {
            if (pending >= 0) {
                at = pending;
                pending = -1;
            }
            out[2 * i] = out[2 * i + 1] = 0;
            continue;
        }
        if (at < n) {
            out[2 * i] = static_cast<int16_t>(samples[2 * at] * gain);
            out[2 * i + 1] = static_cast<int16_t>(samples[2 * at + 1] * gain);
        } else {
            out[2 * i] = out[2 * i + 1] = 0;
        }
        // Reached only while gain is above zero, so a paused position stands still; past the end
        // of the samples it still advances.
        ++at;
    }
}

}  // namespace tool

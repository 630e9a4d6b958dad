// The music of demo-tool: the whole module rendered once into memory as the
// demo mixes it (mix::renderFrames: libmikmod with SDL_mixer 1.2's settings,
// the same samples as the capture's videos), on a thread of its own, and played
// through SDL's audio callback from the sample that belongs to a frame. A
// jump fades the old place out and the new one in over kFadeFrames sample
// frames, so a seek makes no click; paused, the callback plays silence.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace tool {

class MusicPlayer {
public:
    static constexpr long kFadeFrames = 240;  // 5 ms at 48 kHz

    // rate: the sample frames per second of the render; fps: the show's.
    MusicPlayer(int rate, int fps);
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Renders `seconds` of the module at path in the background; the music
    // is silent until that is done. Again after a reload: the old render
    // plays until the new one is complete, and a module that has the bytes
    // of the one loaded before is not rendered again.
    void load(const std::string& path, double seconds);
    // Opens SDL's audio device (SDL must be initialised). False when it
    // cannot be opened: the tool runs silent.
    bool open();

    // Plays from the sample of frame (fading over from wherever it was).
    void play(long frame);
    // Moves to the sample of frame, silent (after a short fade): the music
    // starts there on play.
    void cue(long frame);

    // The sample frame the music plays next (or, cued, would start from).
    long position() const;
    // True once the render is done (or has failed).
    bool ready() const { return renderDone; }
    // The render's error, once it has failed; "" otherwise.
    std::string error() const;

private:
    static void callback(void* self, uint8_t* stream, int bytes);
    void mix(int16_t* out, long frames);
    void place(long frame, bool play);
    void join();

    int rate;
    int fps;
    bool opened = false;
    std::thread renderer;
    std::vector<uint8_t> module;        // the bytes of the module loaded last
    long moduleFrames = -1;             // and the sample frames rendered of it
    std::vector<int16_t> samples;       // the audio thread's: swapped in under the audio lock
    std::vector<int16_t> rendered;      // the render thread's
    std::atomic<bool> renderDone{false};
    std::string renderError;
    // Under SDL's audio lock:
    long at = 0;
    long pending = -1;   // the place to jump to once faded out
    bool wantSound = false;
    float gain = 0.0f;
};

}  // namespace tool

// The music object of the browser build. The page's player (web/music.js:
// npm's chiptune3, libopenmpt in an AudioWorklet) plays the XM module; the
// page makes it on the click that starts the demo, as browsers let sound start
// only on a click or a key press. The interface and the warnings are those
// of the desktop's SDL_mixer object; the module bytes come from the data
// package, read through the same path.
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "services/messagemanager.h"
#include "services/shutdownmanager.h"
#include "tio/regularfile.h"
#include "tio/sound.h"
#include "tio/web/webmusic.h"

namespace tio {

namespace {

// clang-format off
EM_JS(int, lindoria_music_open, (), {
    return Module["music"] && Module["music"].open() ? 1 : 0;
});
EM_JS(void, lindoria_music_load, (const void* bytes, int length), {
    Module["music"].load(HEAPU8.slice(bytes, bytes + length));
});
EM_JS(int, lindoria_music_state, (), {
    const music = Module["music"];
    return !music ? 2 : music.ready() ? 1 : music.failed() ? 2 : 0;
});
EM_JS(void, lindoria_music_error, (char* text, int size), {
    stringToUTF8(Module["music"] ? String(Module["music"].failed() || "") : "", text, size);
});
EM_JS(void, lindoria_music_start, (), { Module["music"].start(); });
EM_JS(void, lindoria_music_volume, (double volume), { Module["music"].volume(volume); });
EM_JS(void, lindoria_music_restart, (), { Module["music"].restart(); });
EM_JS(void, lindoria_music_stop, (), { if (Module["music"]) Module["music"].stop(); });
// clang-format on

bool opened = false;   // the page has a player
bool loading = false;  // a module was handed to it

void warn(const std::string& text)
{
    ts::warning.add(text.c_str());
}

void stopMusic()
{
    lindoria_music_stop();
}

}  // namespace

Sound::Sound(bool enabled, int) : music(nullptr), enabled(enabled)
{
    if (!enabled) {
        warn("Sound not used!");
        return;
    }
    opened = lindoria_music_open() != 0;
    if (!opened) {
        warn("Music player: the page has no audio output");
        return;
    }
    ts::shutdown.add(stopMusic);
}

void Sound::play(const char* path)
{
    if (!enabled || !opened) return;
    // Only a regular file, as on the desktop.
    std::FILE* file = openRegularFile(path);
    if (!file) {
        warn(std::string("Could not open ") + path + ", sound disabled.");
        return;
    }
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    lindoria_music_volume(1.0);
    lindoria_music_load(bytes.data(), static_cast<int>(bytes.size()));
    loading = true;
}

void Sound::setVol(int volume)
{
    if (enabled && opened) lindoria_music_volume(volume / 128.0);
}

void Sound::restart()
{
    if (enabled && opened && loading) lindoria_music_restart();
}

namespace web {

bool musicReady()
{
    return !loading || lindoria_music_state() != 0;
}

void startMusic()
{
    if (!loading) return;
    if (lindoria_music_state() == 1) {
        lindoria_music_start();
        return;
    }
    char error[256] = {};
    lindoria_music_error(error, sizeof error);
    warn(std::string("Music player: ") + error);
    loading = false;
}

}  // namespace web

}  // namespace tio

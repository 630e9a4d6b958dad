// scene_frames: plays the four scenes on the generated pictures at 25 frames
// per second (frames 40 ms apart, f = 1) and writes the back buffer as a PNG
// at chosen moments, for looking at frames by eye.
//
//   scene_frames OUTDIR [SCENE:T ...]
//
// SCENE is intro, rollingcube, greets or end (the scene's name in lower case
// without spaces), T the scene time in ms; the
// first frame at or after T is written to OUTDIR/SCENE-T.png. Without moments
// a default set across the whole demo is written.
#include <png.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "main/demo.h"

namespace {

bool writePng(SDL_Surface* s, const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, s->w, s->h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(s->w) * 3);
    const uint32_t* pixels = static_cast<const uint32_t*>(s->pixels);
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            const uint32_t p = pixels[x + y * s->w];
            row[x * 3] = p >> 16 & 0xFF;
            row[x * 3 + 1] = p >> 8 & 0xFF;
            row[x * 3 + 2] = p & 0xFF;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return true;
}

// "Rolling cube" -> "rollingcube".
std::string shortName(const char* name)
{
    std::string s;
    for (const char* c = name; *c; ++c)
        if (*c != ' ') s += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return s;
}

struct Moment {
    int scene;
    long t;
    bool written;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: scene_frames OUTDIR [SCENE:T ...]\n");
        return 2;
    }
    const std::string out = argv[1];
    std::vector<std::string> names;
    for (const demo::Scene& s : demo::kScenes) names.push_back(shortName(s.name.c_str()));
    std::vector<Moment> moments;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t colon = arg.find(':');
        int scene = -1;
        for (int s = 0; s < int(names.size()); ++s)
            if (arg.compare(0, colon, names[s]) == 0) scene = s;
        if (colon == std::string::npos || scene < 0) {
            std::fprintf(stderr, "scene_frames: bad moment %s\n", argv[i]);
            return 2;
        }
        moments.push_back({scene, std::atol(arg.c_str() + colon + 1), false});
    }
    if (moments.empty())
        moments = {{0, 2000, false},  {0, 7000, false},  {0, 10500, false}, {0, 12999, false},
                   {1, 500, false},   {1, 2000, false},  {1, 6000, false},  {1, 11700, false},
                   {1, 25200, false}, {2, 5000, false},  {2, 11500, false}, {2, 13200, false},
                   {2, 20000, false}, {2, 28000, false}, {2, 40000, false}, {2, 50000, false},
                   {3, 1000, false},  {3, 8000, false},  {3, 27000, false}};

    setenv("SDL_VIDEODRIVER", "dummy", 0);
    tdl::config settings = demo::defaultSettings();
    settings.fullscreen = false;
    settings.soundstatus = false;
    tio::Manager dev = demo::openDevices(settings);
    demo::loadAllPictures(dev, LINDORIA_DATA_DIR);

    const demo::Scenes scenes = demo::makeScenes(&dev);
    for (size_t s = 0; s < scenes.size(); ++s) {
        for (long t = 0;; t += 40) {
            if (scenes[s]->draw(t, 1.0f)) break;
            for (Moment& m : moments)
                if (!m.written && m.scene == int(s) && t >= m.t) {
                    const std::string path = out + "/" + names[s] + "-" + std::to_string(m.t) + ".png";
                    if (!writePng(dev.video->backbuffer, path)) {
                        std::fprintf(stderr, "scene_frames: cannot write %s\n", path.c_str());
                        return 1;
                    }
                    m.written = true;
                }
        }
    }
    return 0;
}

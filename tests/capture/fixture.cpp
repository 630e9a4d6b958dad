/*
 * Builds small inputs with known content for the capture tests and turns what the tool writes back
 * into values they can compare. A generated data directory and synthetic scenes stand in for the
 * demo's own, and the same scenes can be stepped directly to get the frames a capture should
 * match. Pictures from PNG files, surfaces and decoded video all become packed 0x00RRGGBB pixels,
 * so any two can be compared directly. Sound is handled as interleaved 16-bit stereo, with lags
 * counted in stereo frames. Most readers report failure through an empty or negative result, which
 * callers have to check.
 */
#include "fixture.h"

#include <dirent.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "pngwriter.h"
#include "scene/show.h"
#include "testsupport.h"

namespace fixture {

namespace {

// Appends the low byte first, as the module format wants: put(m, 0x0104, 2) adds 04 and then 01.
// bytes may be at most 4, the width of v.
void put(std::string& s, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Fills a fixed-width field: "sine" in 22 bytes gets 18 spaces, and a text longer than n is cut.
void text(std::string& s, const std::string& t, size_t n)
{
    std::string padded = t;
    padded.resize(n, ' ');
    s += padded;
}

// One channel, one 16-row pattern at speed 6 / 125 BPM (1.92 s), one looped
// 32-frame sine: C-4 at row 0, E-4 at row 4, G-4 at row 8, C-5 at row 12,
// key off at row 15.
std::string tinyModule()
{
    std::string m = "Extended Module: ";
    text(m, "capture test", 20);
    m.push_back(0x1A);
    text(m, "lindoria tests", 20);
    put(m, 0x0104, 2);
    // The header size counts from this field itself: 4 bytes here, eight 2-byte values and the
    // 256-byte order table make 276. Adding or removing a field means changing it.
    put(m, 276, 4);
    put(m, 1, 2);    // song length
    put(m, 0, 2);    // restart
    put(m, 1, 2);    // channels
    put(m, 1, 2);    // patterns
    put(m, 1, 2);    // instruments
    put(m, 1, 2);    // linear frequencies
    put(m, 6, 2);    // speed
    put(m, 125, 2);  // BPM
    m.append(256, '\0');

    const unsigned char cells[] = {0x87, 0x31, 0x01, 0x50, 0x80, 0x80, 0x80, 0x83, 0x35, 0x01,
                                   0x80, 0x80, 0x80, 0x87, 0x38, 0x01, 0x30, 0x80, 0x80, 0x80,
                                   0x9B, 0x3D, 0x01, 0x0C, 0x40, 0x80, 0x80, 0x81, 0x61};
    // The pattern header's own length: 4 + 1 + 2 + 2 = 9. The packed cells come after it and are
    // counted separately.
    put(m, 9, 4);
    m.push_back(0);
    put(m, 16, 2);
    put(m, sizeof cells, 2);
    m.append(reinterpret_cast<const char*>(cells), sizeof cells);

    // The instrument header's length: 33 bytes up to and including the sample header size, plus
    // the 230 zero bytes below, make 263.
    put(m, 263, 4);
    text(m, "sine", 22);
    m.push_back(0);
    put(m, 1, 2);
    put(m, 40, 4);
    m.append(96 + 48 + 48 + 14 + 2 + 22, '\0');

    const uint32_t length = 2048;
    // Sample length, loop start and loop length: the whole sample loops. 2048 is a multiple of the
    // 32-frame period, so the end joins the start without a jump.
    put(m, length, 4);
    put(m, 0, 4);
    put(m, length, 4);
    m.push_back(64);
    m.push_back(0);
    m.push_back(1);  // 8-bit, forward loop
    m.push_back(static_cast<char>(128));
    m.push_back(0);
    m.push_back(0);
    text(m, "sine", 22);
    // Samples are stored as differences from the one before, starting from 0. The wave begins 0,
    // 20, 38, so the bytes are 0, 20, 18.
    int previous = 0;
    for (uint32_t i = 0; i < length; ++i) {
        const int v = static_cast<int>(std::lround(100.0 * std::sin(2.0 * M_PI * (i % 32) / 32.0)));
        m.push_back(static_cast<char>((v - previous) & 0xFF));
        previous = v;
    }
    return m;
}

}  // namespace

// Parents are made before children because mkdir creates one level only. The four subdirectories
// stay empty; they are the ones startDevices loads from.
void writeDataDirectory(const std::string& dir)
{
    mkdir(dir.c_str(), 0755);
    mkdir((dir + "/textures").c_str(), 0755);
    for (const char* sub : {"flowers", "dancers", "greets", "other"}) mkdir((dir + "/textures/" + sub).c_str(), 0755);

    SDL_Surface* loading = testsupport::makeSurface(200, 100);
    // A gradient that makes a shifted or mirrored picture visible: the pixel at (10, 20) is
    // 0x000A2840. Both ramps stay below 256, so neither spills into the next colour.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            static_cast<uint32_t*>(loading->pixels)[y * 200 + x] = uint32_t(x) << 16 | uint32_t(y * 2) << 8 | 0x40;
    std::string why;
    if (!capture::writePng(loading, dir + "/textures/loading.png", &why)) std::abort();
    SDL_FreeSurface(loading);

    FILE* f = std::fopen((dir + "/" + show::kMusic).c_str(), "wb");
    const std::string module = tinyModule();
    std::fwrite(module.data(), 1, module.size(), f);
    std::fclose(f);
}

PatternScene::PatternScene(tio::Manager* devices, uint32_t seed, long lengthMs)
    : devices(devices), seed(seed), lengthMs(lengthMs)
{
}

// Mixes t so that neighbouring times get very different colours, while the result depends on seed
// and t alone. At t = 0 it is the seed's low 24 bits; seed 0x305070 at t = 1 gives 0xAE6709.
uint32_t PatternScene::topColour(uint32_t seed, long t)
{
    return (seed ^ (static_cast<uint32_t>(t) * 2654435761u >> 8)) & 0x00FFFFFF;
}

int PatternScene::draw(long t, float f)
{
    tio::Video* v = devices->video;
    // Sums f over all the frames drawn, so the bar's place depends on the history: one frame
    // skipped, repeated or given a wrong f moves it in later frames too. The top half shows only
    // t.
    position += f * 7.0f;
    v->fillScreen(topColour(seed, t), 0, 0, 640, 240);
    // Wrapping at 600 keeps the 40-pixel bar inside the 640-pixel width; seed % 150 likewise keeps
    // its lower edge at 479 or less.
    const int x = static_cast<int>(position) % 600;
    v->fillScreen(seed ^ 0x00FFFFFF, x, 250 + static_cast<int>(seed % 150), x + 40, 330 + static_cast<int>(seed % 150));
    // Tested after drawing, so the frame that reaches the length is still shown and a scene of
    // length 0 gets one frame.
    return t >= lengthMs;
}

int RecordingScene::draw(long t, float f)
{
    // Nine significant digits identify a float exactly, so a test can compare f without rounding
    // doubts.
    std::printf("draw %d %ld %.9g\n", id, t, static_cast<double>(f));
    return t >= lengthMs;
}

std::vector<demo::Scene> patternScenes(const std::vector<long>& lengthsMs)
{
    std::vector<demo::Scene> entries;
    for (size_t i = 0; i < lengthsMs.size(); ++i) {
        const long length = lengthsMs[i];
        // Gives each scene its own colours: scene 0 has 0x305070, scene 1 has 0x707080.
        const uint32_t seed = 0x00305070u + static_cast<uint32_t>(i) * 0x00402010u;
        entries.push_back({"Scene " + std::to_string(i), length, [seed, length](tio::Manager* m) -> tdm::Scenebase* {
                             return new PatternScene(m, seed, length);
                         }});
    }
    return entries;
}

std::vector<demo::Scene> recordingScenes(const std::vector<long>& lengthsMs)
{
    std::vector<demo::Scene> scenes;
    for (size_t i = 0; i < lengthsMs.size(); ++i) {
        const int id = static_cast<int>(i);
        const long ms = lengthsMs[i];
        scenes.push_back({"Rec", ms, [id, ms](tio::Manager*) -> tdm::Scenebase* {
                              return new RecordingScene(id, ms);
                          }});
    }
    return scenes;
}

// The 0 in the middle covers a scene that ends on its first frame. At 25 fps the scenes take 16, 1
// and 14 frames, 31 in all.
const std::vector<long> kLengths = {600, 0, 500};

void driveDirectly(const std::vector<tdm::Scenebase*>& scenes, int fps, long maxFrames,
                   const std::function<void(const Step&)>& visit)
{
    // Computed from the frame number instead of adding up steps, so rounding never accumulates. At
    // 60 fps the readings are 0, 16, 33, 50 ms.
    auto reading = [fps](long frame) { return frame * 1000 / fps; };
    long sceneStart = 0;
    float f = 1.0f;
    size_t scene = 0;
    for (long k = 0; scene < scenes.size() && k < maxFrames; ++k) {
        const long t = reading(k) - sceneStart;
        const int finished = scenes[scene]->draw(t, f);
        // Called after the draw and before the scene advances, so the visitor finds the finished
        // frame and the scene that drew it.
        visit({k, static_cast<int>(scene), t, f});
        // The next frame's f is the time up to it in units of 40 ms: at 60 fps 16 ms gives 0.4 and
        // 17 ms gives 0.425. The first frame has nothing before it and uses 1.
        f = static_cast<float>(double(reading(k + 1) - reading(k)) / 40.0);
        if (finished) {
            ++scene;
            // The next scene's clock starts at the next frame's reading, so its first t is exactly
            // 0.
            sceneStart = reading(k + 1);
        }
    }
}

std::vector<Step> expectedSteps(const std::vector<long>& lengths, int fps)
{
    struct Length : tdm::Scenebase {
        explicit Length(long ms) : ms(ms) {}
        int draw(long t, float) override { return t >= ms; }
        long ms;
    };
    std::vector<Length> scenes;
    for (long ms : lengths) scenes.emplace_back(ms);
    // Addresses are taken only once scenes is full, since a growing vector moves its elements.
    std::vector<tdm::Scenebase*> pointers;
    for (auto& s : scenes) pointers.push_back(&s);
    std::vector<Step> steps;
    driveDirectly(pointers, fps, 1000000, [&](const Step& s) { steps.push_back(s); });
    return steps;
}

tio::Manager* startDevices(const std::string& dataDir)
{
    // One manager per process, built by the first call; a later call loads the textures again into
    // the same one.
    static tio::Manager devices(640, 480, 32, false, false, "test", false, 22050, 128);
    const std::string textures = dataDir + "/textures";
    devices.texture->loadAll(textures.c_str());
    devices.video->init();
    devices.video->blitToScreen(devices.texture->get("loading"), 320, 240, 0, 0, -1.0f, true);
    for (const char* sub : {"flowers", "dancers", "greets", "other"})
        devices.texture->loadAll((textures + "/" + sub).c_str());
    return &devices;
}

Picture readPng(const std::string& path)
{
    Picture p;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    // On a little-endian machine these bytes read as 0xAARRGGBB; the mask below drops alpha. Size
    // and pixels are set only after both reads succeed, so a failure returns the picture as
    // constructed.
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return p;
    for (auto& px : pixels) px &= 0x00FFFFFF;
    p.w = static_cast<int>(image.width);
    p.h = static_cast<int>(image.height);
    p.pixels = std::move(pixels);
    return p;
}

Picture fromSurface(SDL_Surface* s)
{
    Picture p;
    p.w = s->w;
    p.h = s->h;
    for (int y = 0; y < s->h; ++y) {
        // Rows are found through pitch, which may be larger than w * 4.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) p.pixels.push_back(row[x] & 0x00FFFFFF);
    }
    return p;
}

std::vector<std::map<std::string, std::string>> probeStreams(const std::string& file)
{
    const auto r = testsupport::runProgram({"ffprobe", "-v", "error", "-show_entries",
                                            "stream=codec_type,codec_name,width,height,nb_frames,duration,"
                                            "start_time,sample_rate,channels,pix_fmt,bit_rate,color_space,color_primaries,"
                                            "color_transfer,color_range",
                                            "-of", "compact=p=0", file});
    std::vector<std::map<std::string, std::string>> streams;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::map<std::string, std::string> fields;
        std::istringstream parts(line);
        std::string part;
        // A line such as codec_type=video|nb_frames=100 becomes two map entries; parts without an
        // equals sign are dropped.
        while (std::getline(parts, part, '|')) {
            const size_t eq = part.find('=');
            if (eq != std::string::npos) fields[part.substr(0, eq)] = part.substr(eq + 1);
        }
        if (!fields.empty()) streams.push_back(fields);
    }
    return streams;
}

Picture decodeFrame(const std::string& file, long n, int w, int h)
{
    const auto r = testsupport::runProgram({"ffmpeg", "-v", "error", "-i", file, "-vf",
                                            "select=eq(n\\," + std::to_string(n) + ")", "-frames:v", "1", "-f",
                                            "rawvideo", "-pix_fmt", "bgr0", "pipe:1"},
                                           {}, "", 120.0);
    Picture p;
    // A frame number past the end yields no output, so the size check also covers that case and
    // returns the picture as constructed.
    if (r.out.size() != static_cast<size_t>(w) * h * 4) return p;
    p.w = w;
    p.h = h;
    p.pixels.resize(static_cast<size_t>(w) * h);
    std::memcpy(p.pixels.data(), r.out.data(), r.out.size());
    for (auto& px : p.pixels) px &= 0x00FFFFFF;
    return p;
}

std::vector<int16_t> decodeAudio(const std::string& file)
{
    const auto r = testsupport::runProgram(
        {"ffmpeg", "-v", "error", "-i", file, "-map", "0:a:0", "-f", "s16le", "-ac", "2", "-ar", "48000", "pipe:1"}, {},
        "", 120.0);
    std::vector<int16_t> samples(r.out.size() / 2);
    std::memcpy(samples.data(), r.out.data(), samples.size() * 2);
    return samples;
}

double correlationAt(const std::vector<int16_t>& reference, const std::vector<int16_t>& track, long lag,
                     size_t begin, size_t end, size_t step)
{
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = begin; i < end && i < reference.size(); i += step) {
        // lag counts stereo frames, hence the factor 2, which keeps left against left: with lag 3,
        // index 10 meets index 16. A positive lag means the track is late.
        const long j = static_cast<long>(i) + 2 * lag;
        if (j < 0 || j >= static_cast<long>(track.size())) continue;
        xy += double(reference[i]) * track[j];
        xx += double(reference[i]) * reference[i];
        yy += double(track[j]) * track[j];
    }
    // The small term avoids 0 / 0, so silence gives 0.
    return xy / std::sqrt(xx * yy + 1e-9);
}

Alignment bestAlignment(const std::vector<int16_t>& reference, const std::vector<int16_t>& track, long maxLag,
                        size_t begin, size_t end, size_t step)
{
    Alignment best;
    for (long lag = -maxLag; lag <= maxLag; ++lag) {
        const double c = correlationAt(reference, track, lag, begin, end, step);
        // Strictly greater, so among equal correlations the lowest lag wins.
        if (c > best.correlation) best = {lag, c};
    }
    return best;
}

long capturedFrames(const std::string& out)
{
    const size_t at = out.find("Captured ");
    if (at == std::string::npos) return -1;
    return std::strtol(out.c_str() + at + 9, nullptr, 10);
}

std::string printedDigest(const std::string& out)
{
    const size_t at = out.find("Digest ");
    return at == std::string::npos ? std::string() : out.substr(at + 7, 16);
}

testsupport::ChildResult capture(const std::vector<std::string>& args, const std::vector<demo::Scene>& scenes,
                                 double timeout)
{
    // Runs the tool's code in a child instead of its program, which lets a test pass its own
    // scenes. Before :: the name capture can only mean the namespace, not this function.
    return testsupport::runInChild([&] { capture::runCapture(args, scenes); }, timeout);
}

std::string timeOfFrame(long k, int fps)
{
    // Rounds up: frame 1 at 60 fps starts at 16666.67 us, so 16666 would still belong to frame 0
    // and 16667 is given.
    const long long us = (static_cast<long long>(k) * 1000000 + fps - 1) / fps;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld.%06llds", us / 1000000, us % 1000000);
    return buffer;
}

// A directory that cannot be opened looks like an empty one, and names starting with a dot are
// left out.
std::set<std::string> listDir(const std::string& dir)
{
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// Describes each entry by relative path, type and, for regular files, size and content hash, so
// equal strings mean an unchanged tree apart from times and permissions. Dot files are included,
// unlike in listDir.
std::string treeOf(const std::string& dir)
{
    std::vector<std::string> lines;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const auto status = it->symlink_status(ec);
        std::string line = it->path().string().substr(dir.size()) + " " + std::to_string(int(status.type()));
        if (status.type() == std::filesystem::file_type::regular) {
            uint64_t hash = 0xcbf29ce484222325ULL;
            for (char c : testsupport::readFile(it->path().string()))
                hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
            line += " " + std::to_string(it->file_size(ec)) + " " + std::to_string(hash);
        }
        lines.push_back(line);
    }
    // Directory iteration has no fixed order, so two listings are comparable only once sorted.
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
}

}  // namespace fixture

// xmgen: composes the demo's music and writes it as an XM module.
//   xmgen out.xm        write the module
//   xmgen out.xm -v     also print the start times of the sections and of the
//                       main section's passages, and the length
//   xmgen --cues out.txt
//                       write the moments of the picture the music answers
//                       (moments.h) as a cue list for xmanalyze --cues
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>

#include "moments.h"
#include "song.h"
#include "xmwriter.h"

namespace {

int writeCues(const char* path)
{
    std::FILE* out = std::fopen(path, "w");
    if (!out) {
        std::fprintf(stderr, "xmgen: cannot write %s\n", path);
        return 1;
    }
    std::fprintf(out, "# seconds kind name: the frames that first show each moment at %d fps\n", moments::kFps);
    for (const moments::Cue& c : moments::kMajor)
        std::fprintf(out, "%.6f %s %s\n", moments::shownMs(c.frame) / 1000, c.silent ? "silent" : "hit", c.name);
    int n = 1;
    for (long frame : moments::kDropOutFrames)
        std::fprintf(out, "%.6f hit flower %d drops out\n", moments::shownMs(frame) / 1000, n++);
    return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--cues") == 0) return writeCues(argv[2]);
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "-v") != 0)) {
        std::fprintf(stderr, "usage: %s out.xm [-v] | --cues out.txt\n", argv[0]);
        return 2;
    }
    try {
        const xm::Module module = song::compose();
        const std::vector<uint8_t> bytes = xm::write(module);
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "xmgen: cannot write %s\n", argv[1]);
            return 1;
        }
        if (argc == 3) {
            const std::vector<double> times = xm::rowTimes(module);
            for (const song::Section& s : song::sections())
                std::printf("%-18s row %4d  %7.3f s\n", s.name.c_str(), s.firstRow, times[s.firstRow]);
            for (const song::Section& s : song::passages())
                std::printf("  main: %-13s row %4d  %7.3f s\n", s.name.c_str(), s.firstRow, times[s.firstRow]);
            std::printf("length %.3f s, %d channels, %zu patterns, %zu orders, %zu instruments, %zu bytes\n",
                        times.back(), module.channels, module.patterns.size(), module.orders.size(),
                        module.instruments.size(), bytes.size());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xmgen: %s\n", e.what());
        return 1;
    }
    return 0;
}

// xmgen: composes the demo's music and writes it as an XM module.
//   xmgen out.xm        write the module
//   xmgen out.xm -v     also print the sections' start times and the length
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>

#include "song.h"
#include "xmwriter.h"

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "-v") != 0)) {
        std::fprintf(stderr, "usage: %s out.xm [-v]\n", argv[0]);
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

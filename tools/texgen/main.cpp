// texgen: draws every picture of the demo and writes them as 8-bit RGB PNG
// files into a textures directory, plus an optional contact sheet.
//
//   texgen <textures-dir> [--sheet <file.png>] [--small-sheet <file.png>]
//
// The output depends on nothing but this source and the library and font
// versions: no clock, no unseeded randomness.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "contactsheet.h"
#include "lettering.h"
#include "pictures.h"

using namespace texgen;

namespace {

// Creates path and its missing parents.
void makeDir(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        struct stat st;
        if (stat(path.substr(0, slash).c_str(), &st) != 0) makeDir(path.substr(0, slash));
    }
    if (mkdir(path.c_str(), 0755) != 0) {
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) fail("cannot create directory " + path);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::string out, sheet, smallSheet;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--sheet") && i + 1 < argc) sheet = argv[++i];
        else if (!std::strcmp(argv[i], "--small-sheet") && i + 1 < argc) smallSheet = argv[++i];
        else if (argv[i][0] != '-' && out.empty()) out = argv[i];
        else fail(std::string("unknown argument ") + argv[i] + "\nusage: texgen <textures-dir> [--sheet file.png] [--small-sheet file.png]");
    }
    if (out.empty()) fail("usage: texgen <textures-dir> [--sheet file.png] [--small-sheet file.png]");

    checkFonts();
    makeDir(out);
    std::vector<SheetEntry> entries;
    for (const Picture& p : allPictures()) {
        const std::string dir = p.dir.empty() ? out : out + "/" + p.dir;
        makeDir(dir);
        Image image = p.paint();
        writePng(image, dir + "/" + p.key + ".png");
        if (!sheet.empty() || !smallSheet.empty()) entries.push_back({p.key, std::move(image)});
    }
    if (!sheet.empty()) writePng(contactSheet(entries, 1320), sheet);
    if (!smallSheet.empty()) writePng(contactSheet(entries, 1320, 0.5), smallSheet);
    return 0;
}
